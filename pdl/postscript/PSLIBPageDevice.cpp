// The writer's page-device features: each setter records its value and
// marks the feature; the block writes the marked ones in a fixed order as
// one setpagedevice inside "stopped", so a printer that lacks a feature
// goes on with the job.
#include "pdl/postscript/PSLIBPageDevice.h"

#include <cstdio>

#include "pdl/postscript/PSLIBStream.h"

namespace {

// Gives the PostScript boolean literal that each flag entry of the block ends with.
const char* PsTrueFalse(bool on) { return on ? "true" : "false"; }

// Formats two integers as "a b" for the bracketed pairs of the block; e.g. 600 and 600 give "600
// 600". Two 32-bit ints and a blank take at most 23 characters, so the 32-byte buffer holds any
// pair.
std::string PsPair(int a, int b) {
  char text[32];
  std::snprintf(text, sizeof text, "%d %d", a, b);
  return text;
}

}  // namespace

// Bits 0 to 13 of `changed` follow the Feature order, so they fit in 32 bits. `featuresPending`
// tells the writer a block is due even before anything is written.
void PSLIBPageDevice::Mark(Feature feature) {
  features_.changed |= 1u << feature;
  features_.featuresPending = 1;
}

// Shared by the setters whose entry depends on one field: they store and mark the value even when
// it equals the old one.
template <typename T, typename V>
void PSLIBPageDevice::Record(T& field, V value, Feature feature) {
  field = value;
  Mark(feature);
}

void PSLIBPageDevice::SetDeferredMediaSelection(int32_t on) {
  Record(features_.deferredMediaSelection, on, kDeferredMediaSelection);
}

// Marked on every call, so the same resolution set twice is written again.
void PSLIBPageDevice::SetResolution(int16_t x, int16_t y) {
  features_.xResolution = x;
  features_.yResolution = y;
  Mark(kResolution);
}

void PSLIBPageDevice::SetPreRenderingEnhance(int16_t level) {
  Record(features_.preRenderingEnhance, level, kPreRenderingEnhance);
}

// Takes the pair in either order and keeps only its short and long side. Example: 612 by 792 with
// orientation 1 and keepPortrait_ 0 gives across, so 792 by 612 is stored; with keepPortrait_ set
// it stays 612 by 792.
void PSLIBPageDevice::SetPageSize(int16_t width, int16_t height) {
  const int16_t small = width < height ? width : height;
  const int16_t large = width < height ? height : width;
  // Landscape codes take the long side across, unless the drawing is turned
  // on a portrait page instead.
  const bool across = keepPortrait_ == 0 && (features_.orientation == 1 || features_.orientation == 3);
  const int16_t w = across ? large : small;
  const int16_t h = across ? small : large;
  // An unchanged pair leaves its mark as it was, so repeating a size per page writes nothing new.
  if (w == features_.pageWidth && h == features_.pageHeight) return;
  features_.pageWidth = w;
  features_.pageHeight = h;
  Mark(kPageSize);
}

// A repeated code returns at once and keeps the stored pair in its current order.
void PSLIBPageDevice::SetOrientation(uint8_t code) {
  if (code == features_.orientation) return;
  features_.orientation = code;
  // The stored pair turns with the orientation; without one there is
  // nothing to write yet.
  if (features_.pageWidth != 0 || features_.pageHeight != 0) {
    const int16_t width = features_.pageWidth;
    const int16_t height = features_.pageHeight;
    // Zeroing the stored pair first keeps SetPageSize's equality check from returning, so it
    // re-lays the pair for the new code.
    features_.pageWidth = 0;
    features_.pageHeight = 0;
    SetPageSize(width, height);
    Mark(kPageSize);
  }
}

void PSLIBPageDevice::SetMediaType(const RWCString& name) { Record(features_.mediaType, name, kMediaType); }

void PSLIBPageDevice::SetManualFeed(int32_t on) { Record(features_.manualFeed, on, kManualFeed); }

void PSLIBPageDevice::SetMediaPosition(int16_t position) {
  features_.mediaPosition = position;
  if (position != 254 && position != 255) Mark(kMediaPosition);
}

void PSLIBPageDevice::SetOutputBin(int16_t bin, int16_t kind) {
  features_.outputBin = bin;
  features_.outputBinKind = kind;
  Mark(kOutputBin);
}

void PSLIBPageDevice::SetCopyCount(int16_t count) {
  if (count <= 0) return;
  features_.copyCount = count;
  Mark(kNumCopies);
}

void PSLIBPageDevice::SetCollate(int32_t on) { Record(features_.collate, on, kCollate); }

void PSLIBPageDevice::SetDuplex(int16_t duplex) { Record(features_.duplex, duplex, kDuplex); }

void PSLIBPageDevice::SetPostRenderingEnhance(int16_t level) {
  Record(features_.postRenderingEnhance, level, kPostRenderingEnhance);
}

void PSLIBPageDevice::SetSparetone(int16_t on) { Record(features_.sparetone, on, kSparetone); }

void PSLIBPageDevice::SetExtendedPrintArea(int32_t on) { Record(features_.extendedPrintArea, on, kExtendedPrintArea); }

// Only arms the block: WriteHalftoneBlock writes nothing when custom is 0, and then leaves it
// armed.
void PSLIBPageDevice::SetHalftone(int32_t custom) {
  halftoneArmed_ = 1;
  customScreen_ = custom;
}

// The zeroed page size makes the next SetPageSize mark any non-zero pair, even one equal to the
// last job's.
void PSLIBPageDevice::ForgetJob() {
  features_.changed = 0;
  features_.featuresPending = 0;
  features_.pageWidth = 0;
  features_.pageHeight = 0;
  features_.orientation = 0;
  features_.tumbleFlag = 0;
}

void PSLIBPageDevice::ResetHalftone() {
  halftoneArmed_ = 0;
  customScreen_ = 0;
  // In tenths, so the halftone block writes them as "106.0 45.0 ".
  screenFrequency_ = 1060;
  screenAngle_ = 450;
}

// Which edge the sheet turns on. A landscape page under another maker's
// raster processor (its dictionary in userdict) takes the other tumble.
std::string PSLIBPageDevice::DuplexText() const {
  // Duplex 1 in portrait with no tumble flag gives "/Duplex true /Tumble true"; duplex 2 in
  // portrait gives "/Tumble false"; any other value gives "/Duplex false".
  const bool landscape = features_.orientation == 1 || features_.orientation == 3;
  if (features_.duplex == 1) {
    if (landscape)
      return "userdict /FieryXJdict known {/Duplex true /Tumble false}{/Duplex true /Tumble true} ifelse";
    return std::string("/Duplex true /Tumble ") + PsTrueFalse(features_.tumbleFlag == 0);
  }
  if (features_.duplex == 2) {
    if (landscape && features_.tumbleFlag == 0)
      return "userdict /FieryXJdict known {/Duplex true /Tumble true}{/Duplex true /Tumble false} ifelse";
    return "/Duplex true /Tumble false";
  }
  return "/Duplex false";
}

// Walks the features in enum order and clears each bit it visits, so a feature is written once per
// change. An output bin's bit is cleared with no entry. With no bits set it still writes an empty
// dictionary. The "[" mark is removed by cleartomark whether or not setpagedevice stops.
void PSLIBPageDevice::WritePageDeviceBlock() {
  features_.featuresPending = 0;
  std::string text = "[{\r\n<<";
  for (int feature = 0; feature < kFeatureCount; ++feature) {
    if ((features_.changed & (1u << feature)) == 0) continue;
    features_.changed &= ~(1u << feature);
    const std::string entry = FeatureEntry(static_cast<Feature>(feature));
    if (!entry.empty()) text += entry + "\r\n";
  }
  text += ">> setpagedevice\r\n} stopped cleartomark\r\n";
  out_.WriteText(text);
}

std::string PSLIBPageDevice::MediaTypeEntry() const {
  // An empty name asks the printer for no particular media type.
  if (features_.mediaType.Length() == 0) return "/MediaType null";
  // The name is a PostScript string: its delimiters and backslashes are
  // escaped, control bytes blanked.
  std::string text = "/MediaType (";
  for (size_t i = 0; i < features_.mediaType.Length(); ++i) {
    const char c = features_.mediaType.Data()[i];
    // Example: "A(4)" becomes "/MediaType (A\(4\))". Bytes from 128 up pass unchanged because of
    // the unsigned cast.
    if (c == '(' || c == ')' || c == '\\') text += '\\';
    text += static_cast<unsigned char>(c) < 32 ? ' ' : c;
  }
  return text + ')';
}

std::string PSLIBPageDevice::FeatureEntry(Feature feature) const {
  const Features& f = features_;
  switch (feature) {
    case kDeferredMediaSelection:
      return std::string("/DeferredMediaSelection ") + PsTrueFalse(f.deferredMediaSelection != 0);
    case kResolution:
      return "/HWResolution [" + PsPair(f.xResolution, f.yResolution) + "]";
    case kPreRenderingEnhance:
      // Only a level above 1 turns it on; for the post-rendering entry any non-zero level does,
      // and the other flags need exactly 1.
      return std::string("/PreRenderingEnhance ") + PsTrueFalse(f.preRenderingEnhance > 1);
    case kPageSize:
      return "/PageSize [" + PsPair(f.pageWidth, f.pageHeight) + "] /ImagingBBox null";
    case kMediaType:
      return MediaTypeEntry();
    case kManualFeed:
      return std::string("/ManualFeed ") + PsTrueFalse(f.manualFeed == 1);
    case kMediaPosition:
      return "/MediaPosition " + std::to_string(f.mediaPosition);
    case kNumCopies:
      return "/NumCopies " + std::to_string(f.copyCount);
    case kCollate:
      return std::string("/Collate ") + PsTrueFalse(f.collate == 1);
    case kDuplex:
      return DuplexText();
    case kPostRenderingEnhance:
      return std::string("/PostRenderingEnhance ") + PsTrueFalse(f.postRenderingEnhance != 0);
    case kSparetone:
      return std::string("/Sparetone ") + PsTrueFalse(f.sparetone == 1);
    case kExtendedPrintArea:
      return std::string("/ExtendedPrintArea ") + PsTrueFalse(f.extendedPrintArea == 1);
    case kOutputBin:  // recorded only
    default:
      return std::string();
  }
}

void PSLIBPageDevice::WriteHalftoneBlock() {
  // Writes nothing unless armed with a custom screen; only a written block disarms it.
  if (halftoneArmed_ == 0 || customScreen_ == 0) return;
  halftoneArmed_ = 0;
  char screen[64];
  // E.g. 1060 and 450 print as "106.0 45.0 ".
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
