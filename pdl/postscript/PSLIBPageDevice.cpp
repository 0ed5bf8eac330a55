// The writer's page-device features: each setter records its value and
// marks the feature; the block writes the marked ones in a fixed order as
// one setpagedevice inside "stopped", so a printer that lacks a feature
// goes on with the job.
#include "pdl/postscript/PSLIBPageDevice.h"

#include <cstdio>

#include "pdl/postscript/PSLIBStream.h"

namespace {

const char* PsTrueFalse(bool on) { return on ? "true" : "false"; }

std::string PsPair(int a, int b) {
  char text[32];
  std::snprintf(text, sizeof text, "%d %d", a, b);
  return text;
}

}  // namespace

void PSLIBPageDevice::Mark(Feature feature) {
  sent_.changed |= 1u << feature;
  sent_.featuresPending = 1;
}

template <typename T, typename V>
void PSLIBPageDevice::Record(T& field, V value, Feature feature) {
  field = value;
  Mark(feature);
}

void PSLIBPageDevice::SetDeferredMediaSelection(int32_t on) {
  Record(sent_.deferredMediaSelection, on, kDeferredMediaSelection);
}

void PSLIBPageDevice::SetResolution(int16_t x, int16_t y) {
  sent_.xResolution = x;
  sent_.yResolution = y;
  Mark(kResolution);
}

void PSLIBPageDevice::SetPreRenderingEnhance(int16_t level) {
  Record(sent_.preRenderingEnhance, level, kPreRenderingEnhance);
}

void PSLIBPageDevice::SetPageSize(int16_t width, int16_t height) {
  const int16_t small = width < height ? width : height;
  const int16_t large = width < height ? height : width;
  // Landscape codes take the long side across, unless the drawing is turned
  // on a portrait page instead.
  const bool across = keepPortrait_ == 0 && (sent_.orientation == 1 || sent_.orientation == 3);
  const int16_t w = across ? large : small;
  const int16_t h = across ? small : large;
  if (w == sent_.pageWidth && h == sent_.pageHeight) return;
  sent_.pageWidth = w;
  sent_.pageHeight = h;
  Mark(kPageSize);
}

void PSLIBPageDevice::SetOrientation(uint8_t code) {
  if (code == sent_.orientation) return;
  sent_.orientation = code;
  // The stored pair turns with the orientation; without one there is
  // nothing to write yet.
  if (sent_.pageWidth != 0 || sent_.pageHeight != 0) {
    const int16_t width = sent_.pageWidth;
    const int16_t height = sent_.pageHeight;
    sent_.pageWidth = 0;
    sent_.pageHeight = 0;
    SetPageSize(width, height);
    Mark(kPageSize);
  }
}

void PSLIBPageDevice::SetMediaType(const RWCString& name) { Record(sent_.mediaType, name, kMediaType); }

void PSLIBPageDevice::SetManualFeed(int32_t on) { Record(sent_.manualFeed, on, kManualFeed); }

void PSLIBPageDevice::SetMediaPosition(int16_t position) {
  sent_.mediaPosition = position;
  if (position != 254 && position != 255) Mark(kMediaPosition);
}

void PSLIBPageDevice::SetOutputBin(int16_t bin, int16_t kind) {
  sent_.outputBin = bin;
  sent_.outputBinKind = kind;
  Mark(kOutputBin);
}

void PSLIBPageDevice::SetCopyCount(int16_t count) {
  if (count <= 0) return;
  sent_.copyCount = count;
  Mark(kNumCopies);
}

void PSLIBPageDevice::SetCollate(int32_t on) { Record(sent_.collate, on, kCollate); }

void PSLIBPageDevice::SetDuplex(int16_t duplex) { Record(sent_.duplex, duplex, kDuplex); }

void PSLIBPageDevice::SetPostRenderingEnhance(int16_t level) {
  Record(sent_.postRenderingEnhance, level, kPostRenderingEnhance);
}

void PSLIBPageDevice::SetSparetone(int16_t on) { Record(sent_.sparetone, on, kSparetone); }

void PSLIBPageDevice::SetExtendedPrintArea(int32_t on) { Record(sent_.extendedPrintArea, on, kExtendedPrintArea); }

void PSLIBPageDevice::SetHalftone(int32_t custom) {
  halftoneArmed_ = 1;
  customScreen_ = custom;
}

void PSLIBPageDevice::ResetHalftone() {
  halftoneArmed_ = 0;
  customScreen_ = 0;
  screenFrequency_ = 1060;
  screenAngle_ = 450;
}

// Which edge the sheet turns on. A landscape page under another maker's
// raster processor (its dictionary in userdict) takes the other tumble.
std::string PSLIBPageDevice::DuplexText() const {
  const bool landscape = sent_.orientation == 1 || sent_.orientation == 3;
  if (sent_.duplex == 1) {
    if (landscape)
      return "userdict /FieryXJdict known {/Duplex true /Tumble false}{/Duplex true /Tumble true} ifelse";
    return std::string("/Duplex true /Tumble ") + PsTrueFalse(sent_.tumbleFlag == 0);
  }
  if (sent_.duplex == 2) {
    if (landscape && sent_.tumbleFlag == 0)
      return "userdict /FieryXJdict known {/Duplex true /Tumble true}{/Duplex true /Tumble false} ifelse";
    return "/Duplex true /Tumble false";
  }
  return "/Duplex false";
}

void PSLIBPageDevice::WritePageDeviceBlock() {
  sent_.featuresPending = 0;
  std::string text = "[{\r\n<<";
  for (int feature = 0; feature < kFeatureCount; ++feature) {
    if ((sent_.changed & (1u << feature)) == 0) continue;
    sent_.changed &= ~(1u << feature);
    switch (feature) {
      case kDeferredMediaSelection:
        text += std::string("/DeferredMediaSelection ") + PsTrueFalse(sent_.deferredMediaSelection != 0);
        break;
      case kResolution:
        text += "/HWResolution [" + PsPair(sent_.xResolution, sent_.yResolution) + "]";
        break;
      case kPreRenderingEnhance:
        text += std::string("/PreRenderingEnhance ") + PsTrueFalse(sent_.preRenderingEnhance > 1);
        break;
      case kPageSize:
        text += "/PageSize [" + PsPair(sent_.pageWidth, sent_.pageHeight) + "] /ImagingBBox null";
        break;
      case kMediaType:
        text += "/MediaType ";
        if (sent_.mediaType.Length() == 0) {
          text += "null";
        } else {
          // The name is a PostScript string: its delimiters and
          // backslashes are escaped, control bytes blanked.
          text += '(';
          for (size_t i = 0; i < sent_.mediaType.Length(); ++i) {
            const char c = sent_.mediaType.Data()[i];
            if (c == '(' || c == ')' || c == '\\') text += '\\';
            text += static_cast<unsigned char>(c) < 32 ? ' ' : c;
          }
          text += ')';
        }
        break;
      case kManualFeed:
        text += std::string("/ManualFeed ") + PsTrueFalse(sent_.manualFeed == 1);
        break;
      case kMediaPosition:
        text += "/MediaPosition " + std::to_string(sent_.mediaPosition);
        break;
      case kOutputBin:
        continue;  // recorded only
      case kNumCopies:
        text += "/NumCopies " + std::to_string(sent_.copyCount);
        break;
      case kCollate:
        text += std::string("/Collate ") + PsTrueFalse(sent_.collate == 1);
        break;
      case kDuplex:
        text += DuplexText();
        break;
      case kPostRenderingEnhance:
        text += std::string("/PostRenderingEnhance ") + PsTrueFalse(sent_.postRenderingEnhance != 0);
        break;
      case kSparetone:
        text += std::string("/Sparetone ") + PsTrueFalse(sent_.sparetone == 1);
        break;
      case kExtendedPrintArea:
        text += std::string("/ExtendedPrintArea ") + PsTrueFalse(sent_.extendedPrintArea == 1);
        break;
      default:
        continue;
    }
    text += "\r\n";
  }
  text += ">> setpagedevice\r\n} stopped cleartomark\r\n";
  out_.WriteText(text);
}

void PSLIBPageDevice::WriteHalftoneBlock() {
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
  out_.WriteText(text);
}
