// The writer's page-device features: each setter records its value and
// marks the feature; the block writes the marked ones in a fixed order as
// one setpagedevice inside "stopped", so a printer that lacks a feature
// goes on with the job.
#include <cstdio>

#include "pdl/PSLIB.h"

namespace {

// Spells a flag as a PostScript boolean name for the dictionary entries below.
const char* PsTrueFalse(bool on) { return on ? "true" : "false"; }

// Formats two integers as "a b", the body of a PostScript array. Two ints of up to eleven
// characters each, the space and the terminator fit in 32 bytes.
std::string PsPair(int a, int b) {
  char text[32];
  std::snprintf(text, sizeof text, "%d %d", a, b);
  return text;
}

}  // namespace

// The shift is done on an unsigned int, so each Feature value must stay below its bit count. The
// pending flag tells the caller that a block is due.
void PSLIB::Mark(Feature feature) {
  sent_.pageDevice.changed |= 1u << feature;
  sent_.pageDevice.featuresPending = 1;
}

// Stores and marks without comparing, so a setter built on this writes its feature in the next
// block even when the value repeats.
template <typename T, typename V>
void PSLIB::Record(T& field, V value, Feature feature) {
  field = value;
  Mark(feature);
}

void PSLIB::SetDeferredMediaSelection(int32_t on) {
  Record(sent_.pageDevice.deferredMediaSelection, on, kDeferredMediaSelection);
}

void PSLIB::SetResolution(int16_t x, int16_t y) {
  sent_.pageDevice.xResolution = x;
  sent_.pageDevice.yResolution = y;
  Mark(kResolution);
}

void PSLIB::SetPreRenderingEnhance(int16_t level) {
  Record(sent_.pageDevice.preRenderingEnhance, level, kPreRenderingEnhance);
}

// The caller's order of the pair does not matter; the orientation decides which side is the width.
// For 612 by 792, orientation 1 with keepPortrait_ 0 stores 792 by 612, while orientation 0 stores
// 612 by 792.
void PSLIB::SetPageSize(int16_t width, int16_t height) {
  const int16_t small = width < height ? width : height;
  const int16_t large = width < height ? height : width;
  // Landscape codes take the long side across, unless the drawing is turned
  // on a portrait page instead.
  const bool across = keepPortrait_ == 0 && (sent_.pageDevice.orientation == 1 || sent_.pageDevice.orientation == 3);
  const int16_t w = across ? large : small;
  const int16_t h = across ? small : large;
  // A size equal to the stored one is not marked, so repeating it adds nothing to the next block.
  if (w == sent_.pageDevice.pageWidth && h == sent_.pageDevice.pageHeight) return;
  sent_.pageDevice.pageWidth = w;
  sent_.pageDevice.pageHeight = h;
  Mark(kPageSize);
}

void PSLIB::SetOrientation(uint8_t code) {
  // A repeated code changes nothing and marks nothing.
  if (code == sent_.pageDevice.orientation) return;
  sent_.pageDevice.orientation = code;
  // The stored pair turns with the orientation; without one there is
  // nothing to write yet.
  if (sent_.pageDevice.pageWidth != 0 || sent_.pageDevice.pageHeight != 0) {
    const int16_t width = sent_.pageDevice.pageWidth;
    const int16_t height = sent_.pageDevice.pageHeight;
    // Zeroing the stored pair first defeats SetPageSize's equal-size test, so the turned pair is
    // always stored and marked.
    sent_.pageDevice.pageWidth = 0;
    sent_.pageDevice.pageHeight = 0;
    SetPageSize(width, height);
    Mark(kPageSize);
  }
}

void PSLIB::SetMediaType(const RWCString& name) { Record(sent_.pageDevice.mediaType, name, kMediaType); }

void PSLIB::SetManualFeed(int32_t on) { Record(sent_.pageDevice.manualFeed, on, kManualFeed); }

void PSLIB::SetMediaPosition(int16_t position) {
  sent_.pageDevice.mediaPosition = position;
  // Positions 254 and 255 are stored but not marked, so they write no /MediaPosition entry.
  if (position != 254 && position != 255) Mark(kMediaPosition);
}

void PSLIB::SetOutputBin(int16_t bin, int16_t kind) {
  // The bin is marked, but the block clears its bit without writing anything.
  sent_.pageDevice.outputBin = bin;
  sent_.pageDevice.outputBinKind = kind;
  Mark(kOutputBin);
}

void PSLIB::SetCopyCount(int16_t count) {
  // A zero or negative count is ignored, so the last count stays and nothing is marked.
  if (count <= 0) return;
  sent_.pageDevice.copyCount = count;
  Mark(kNumCopies);
}

void PSLIB::SetCollate(int32_t on) { Record(sent_.pageDevice.collate, on, kCollate); }

void PSLIB::SetDuplex(int16_t duplex) { Record(sent_.pageDevice.duplex, duplex, kDuplex); }

void PSLIB::SetPostRenderingEnhance(int16_t level) {
  Record(sent_.pageDevice.postRenderingEnhance, level, kPostRenderingEnhance);
}

void PSLIB::SetSparetone(int16_t on) { Record(sent_.pageDevice.sparetone, on, kSparetone); }

void PSLIB::SetExtendedPrintArea(int32_t on) { Record(sent_.pageDevice.extendedPrintArea, on, kExtendedPrintArea); }

void PSLIB::SetKeepPortrait(int32_t on) {
  // This only affects later SetPageSize calls; a size already stored is not turned again.
  keepPortrait_ = on;
}

void PSLIB::SetTumbleFlag() {
  // Once set, the flag stays set. It flips the portrait long-edge Tumble in DuplexText from true
  // to false.
  sent_.pageDevice.tumbleFlag = 1;
}

void PSLIB::SetHalftone(int32_t custom) {
  // Arms one halftone block. WriteHalftoneBlock disarms after writing, so each call here yields at
  // most one block.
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
  const bool landscape = sent_.pageDevice.orientation == 1 || sent_.pageDevice.orientation == 3;
  // Duplex 1 on a landscape page leaves the Tumble choice to the printer, which tests userdict for
  // the dictionary. Values other than 1 and 2, including 0, give simplex.
  if (sent_.pageDevice.duplex == 1) {
    if (landscape)
      return "userdict /FieryXJdict known {/Duplex true /Tumble false}{/Duplex true /Tumble true} ifelse";
    return std::string("/Duplex true /Tumble ") + PsTrueFalse(sent_.pageDevice.tumbleFlag == 0);
  }
  if (sent_.pageDevice.duplex == 2) {
    if (landscape && sent_.pageDevice.tumbleFlag == 0)
      return "userdict /FieryXJdict known {/Duplex true /Tumble true}{/Duplex true /Tumble false} ifelse";
    return "/Duplex true /Tumble false";
  }
  return "/Duplex false";
}

void PSLIB::WritePageDeviceBlock() {
  // Each bit is cleared as its entry is written. A second call with no setter in between therefore
  // writes an empty dictionary.
  sent_.pageDevice.featuresPending = 0;
  // The mark "[" and the closing "stopped cleartomark" drop whatever a failed setpagedevice leaves
  // on the stack, so the job continues.
  std::string text = "[{\r\n<<";
  // Entries come out in feature order, not in the order the setters were called.
  for (int feature = 0; feature < kFeatureCount; ++feature) {
    if ((sent_.pageDevice.changed & (1u << feature)) == 0) continue;
    sent_.pageDevice.changed &= ~(1u << feature);
    switch (feature) {
      case kDeferredMediaSelection:
        text += std::string("/DeferredMediaSelection ") + PsTrueFalse(sent_.pageDevice.deferredMediaSelection != 0);
        break;
      case kResolution:
        text += "/HWResolution [" + PsPair(sent_.pageDevice.xResolution, sent_.pageDevice.yResolution) + "]";
        break;
      case kPreRenderingEnhance:
        // Levels 0 and 1 both write false; only a level above 1 writes true.
        text += std::string("/PreRenderingEnhance ") + PsTrueFalse(sent_.pageDevice.preRenderingEnhance > 1);
        break;
      case kPageSize:
        // A null ImagingBBox makes the device use its default imaging area for the new size.
        text += "/PageSize [" + PsPair(sent_.pageDevice.pageWidth, sent_.pageDevice.pageHeight) + "] /ImagingBBox null";
        break;
      case kMediaType:
        text += "/MediaType ";
        // An empty name writes null instead of an empty string.
        if (sent_.pageDevice.mediaType.Length() == 0) {
          text += "null";
        } else {
          // The name is a PostScript string: its delimiters and
          // backslashes are escaped, control bytes blanked.
          text += '(';
          for (size_t i = 0; i < sent_.pageDevice.mediaType.Length(); ++i) {
            const char c = sent_.pageDevice.mediaType.Data()[i];
            // For example, the name A(4) is written as (A\(4\)).
            if (c == '(' || c == ')' || c == '\\') text += '\\';
            text += static_cast<unsigned char>(c) < 32 ? ' ' : c;
          }
          text += ')';
        }
        break;
      case kManualFeed:
        // Manual feed, collate, sparetone and extended print area are true only for exactly 1.
        // Deferred selection and post-rendering enhance are true for any nonzero value.
        text += std::string("/ManualFeed ") + PsTrueFalse(sent_.pageDevice.manualFeed == 1);
        break;
      case kMediaPosition:
        text += "/MediaPosition " + std::to_string(sent_.pageDevice.mediaPosition);
        break;
      case kOutputBin:
        // Using continue rather than break also skips the line break, so the bin leaves no trace
        // in the output.
        continue;  // recorded only
      case kNumCopies:
        text += "/NumCopies " + std::to_string(sent_.pageDevice.copyCount);
        break;
      case kCollate:
        text += std::string("/Collate ") + PsTrueFalse(sent_.pageDevice.collate == 1);
        break;
      case kDuplex:
        text += DuplexText();
        break;
      case kPostRenderingEnhance:
        text += std::string("/PostRenderingEnhance ") + PsTrueFalse(sent_.pageDevice.postRenderingEnhance != 0);
        break;
      case kSparetone:
        text += std::string("/Sparetone ") + PsTrueFalse(sent_.pageDevice.sparetone == 1);
        break;
      case kExtendedPrintArea:
        text += std::string("/ExtendedPrintArea ") + PsTrueFalse(sent_.pageDevice.extendedPrintArea == 1);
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
  // A zero custom value returns without disarming, so the block stays armed for a later
  // SetHalftone call.
  if (halftoneArmed_ == 0 || customScreen_ == 0) return;
  halftoneArmed_ = 0;
  char screen[64];
  // Tenths are written as a whole part and one decimal digit; frequency 1065 and angle 450 give
  // "106.5 45.0 ".
  std::snprintf(screen, sizeof screen, "%u.%u %u.%u ", screenFrequency_ / 10u, screenFrequency_ % 10u,
                screenAngle_ / 10u, screenAngle_ % 10u);
  // After the guarded block, currentscreen followed by the two exch pop pairs leaves only the
  // current spot function. setscreen then takes it together with the new frequency and angle.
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
