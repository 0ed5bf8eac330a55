// The writer's page-device features: each setter records its value and
// marks the feature; the block writes the marked ones in a fixed order as
// one setpagedevice inside "stopped", so a printer that lacks a feature
// goes on with the job.
#include <cstdio>

#include "pdl/PSLIB.h"

namespace {

const char* PsTrueFalse(bool on) { return on ? "true" : "false"; }

std::string PsPair(int a, int b) {
  char text[32];
  std::snprintf(text, sizeof text, "%d %d", a, b);
  return text;
}

}  // namespace

void PSLIB::Mark(Feature feature) {
  changed_ |= 1u << feature;
  featuresPending_ = 1;
}

template <typename T, typename V>
void PSLIB::Record(T& field, V value, Feature feature) {
  field = value;
  Mark(feature);
}

void PSLIB::SetDeferredMediaSelection(int32_t on) {
  Record(deferredMediaSelection_, on, kDeferredMediaSelection);
}

void PSLIB::SetResolution(int16_t x, int16_t y) {
  xResolution_ = x;
  yResolution_ = y;
  Mark(kResolution);
}

void PSLIB::SetPreRenderingEnhance(int16_t level) {
  Record(preRenderingEnhance_, level, kPreRenderingEnhance);
}

void PSLIB::SetPageSize(int16_t width, int16_t height) {
  const int16_t small = width < height ? width : height;
  const int16_t large = width < height ? height : width;
  // Landscape codes take the long side across, unless the drawing is turned
  // on a portrait page instead.
  const bool across = keepPortrait_ == 0 && (orientation_ == 1 || orientation_ == 3);
  const int16_t w = across ? large : small;
  const int16_t h = across ? small : large;
  if (w == pageWidth_ && h == pageHeight_) return;
  pageWidth_ = w;
  pageHeight_ = h;
  Mark(kPageSize);
}

void PSLIB::SetOrientation(uint8_t code) {
  if (code == orientation_) return;
  orientation_ = code;
  // The stored pair turns with the orientation; without one there is
  // nothing to write yet.
  if (pageWidth_ != 0 || pageHeight_ != 0) {
    const int16_t width = pageWidth_;
    const int16_t height = pageHeight_;
    pageWidth_ = 0;
    pageHeight_ = 0;
    SetPageSize(width, height);
    Mark(kPageSize);
  }
}

void PSLIB::SetMediaType(const RWCString& name) { Record(mediaType_, name, kMediaType); }

void PSLIB::SetManualFeed(int32_t on) { Record(manualFeed_, on, kManualFeed); }

void PSLIB::SetMediaPosition(int16_t position) {
  mediaPosition_ = position;
  if (position != 254 && position != 255) Mark(kMediaPosition);
}

void PSLIB::SetOutputBin(int16_t bin, int16_t kind) {
  outputBin_ = bin;
  outputBinKind_ = kind;
  Mark(kOutputBin);
}

void PSLIB::SetCopyCount(int16_t count) {
  if (count <= 0) return;
  copyCount_ = count;
  Mark(kNumCopies);
}

void PSLIB::SetCollate(int32_t on) { Record(collate_, on, kCollate); }

void PSLIB::SetDuplex(int16_t duplex) { Record(duplex_, duplex, kDuplex); }

void PSLIB::SetPostRenderingEnhance(int16_t level) {
  Record(postRenderingEnhance_, level, kPostRenderingEnhance);
}

void PSLIB::SetSparetone(int16_t on) { Record(sparetone_, on, kSparetone); }

void PSLIB::SetExtendedPrintArea(int32_t on) { Record(extendedPrintArea_, on, kExtendedPrintArea); }

void PSLIB::SetKeepPortrait(int32_t on) {
  keepPortrait_ = on;
}

void PSLIB::SetTumbleFlag() {
  tumbleFlag_ = 1;
}

void PSLIB::SetHalftone(int32_t custom) {
  halftoneArmed_ = 1;
  customScreen_ = custom;
}

void PSLIB::SetScreenFrequency(uint16_t tenths) {
  screenFrequency_ = tenths;
}

void PSLIB::SetScreenAngle(uint16_t tenths) {
  screenAngle_ = tenths;
}

// Which edge the sheet turns on. A landscape page under another maker's
// raster processor (its dictionary in userdict) takes the other tumble.
std::string PSLIB::DuplexText() const {
  const bool landscape = orientation_ == 1 || orientation_ == 3;
  if (duplex_ == 1) {
    if (landscape)
      return "userdict /FieryXJdict known {/Duplex true /Tumble false}{/Duplex true /Tumble true} ifelse";
    return std::string("/Duplex true /Tumble ") + PsTrueFalse(tumbleFlag_ == 0);
  }
  if (duplex_ == 2) {
    if (landscape && tumbleFlag_ == 0)
      return "userdict /FieryXJdict known {/Duplex true /Tumble true}{/Duplex true /Tumble false} ifelse";
    return "/Duplex true /Tumble false";
  }
  return "/Duplex false";
}

void PSLIB::WritePageDeviceBlock() {
  featuresPending_ = 0;
  std::string text = "[{\r\n<<";
  for (int feature = 0; feature < kFeatureCount; ++feature) {
    if ((changed_ & (1u << feature)) == 0) continue;
    changed_ &= ~(1u << feature);
    switch (feature) {
      case kDeferredMediaSelection:
        text += std::string("/DeferredMediaSelection ") + PsTrueFalse(deferredMediaSelection_ != 0);
        break;
      case kResolution:
        text += "/HWResolution [" + PsPair(xResolution_, yResolution_) + "]";
        break;
      case kPreRenderingEnhance:
        text += std::string("/PreRenderingEnhance ") + PsTrueFalse(preRenderingEnhance_ > 1);
        break;
      case kPageSize:
        text += "/PageSize [" + PsPair(pageWidth_, pageHeight_) + "] /ImagingBBox null";
        break;
      case kMediaType:
        text += "/MediaType ";
        if (mediaType_.Length() == 0) {
          text += "null";
        } else {
          // The name is a PostScript string: its delimiters and
          // backslashes are escaped, control bytes blanked.
          text += '(';
          for (size_t i = 0; i < mediaType_.Length(); ++i) {
            const char c = mediaType_.Data()[i];
            if (c == '(' || c == ')' || c == '\\') text += '\\';
            text += static_cast<unsigned char>(c) < 32 ? ' ' : c;
          }
          text += ')';
        }
        break;
      case kManualFeed:
        text += std::string("/ManualFeed ") + PsTrueFalse(manualFeed_ == 1);
        break;
      case kMediaPosition:
        text += "/MediaPosition " + std::to_string(mediaPosition_);
        break;
      case kOutputBin:
        continue;  // recorded only
      case kNumCopies:
        text += "/NumCopies " + std::to_string(copyCount_);
        break;
      case kCollate:
        text += std::string("/Collate ") + PsTrueFalse(collate_ == 1);
        break;
      case kDuplex:
        text += DuplexText();
        break;
      case kPostRenderingEnhance:
        text += std::string("/PostRenderingEnhance ") + PsTrueFalse(postRenderingEnhance_ != 0);
        break;
      case kSparetone:
        text += std::string("/Sparetone ") + PsTrueFalse(sparetone_ == 1);
        break;
      case kExtendedPrintArea:
        text += std::string("/ExtendedPrintArea ") + PsTrueFalse(extendedPrintArea_ == 1);
        break;
      default:
        continue;
    }
    text += "\r\n";
  }
  text += ">> setpagedevice\r\n} stopped cleartomark\r\n";
  WriteText(text);
}

void PSLIB::WriteHalftoneBlock() {
  if (halftoneArmed_ == 0 || customScreen_ == 0) return;
  halftoneArmed_ = 0;
  char screen[64];
  std::snprintf(screen, sizeof screen, "%u.%u %u.%u ", screenFrequency_ / 10u, screenFrequency_ % 10u,
                screenAngle_ / 10u, screenAngle_ % 10u);
  const std::string text = std::string(
                               "[{\r\n"
                               "<</PostRenderingEnhance false\r\n"
                               "/Install\r\n"
                               "{\r\n"
                               "/DefaultColorRendering600 /ColorRendering findresource setcolorrendering\r\n"
                               "/DefaultHalftone600 /Halftone findresource sethalftone\r\n"
                               "{} settransfer false setstrokeadjust\r\n"
                               "}\r\n"
                               ">> setpagedevice\r\n"
                               "} stopped cleartomark\r\n") +
                           screen + "currentscreen exch pop exch pop setscreen\r\n";
  WriteText(text);
}
