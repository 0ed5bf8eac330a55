// GCheetah's colours: solid pen and brush sources in RGB or gray, pattern
// sources, and the colour space and palette of images.
#include <vector>

#include "graphics/GColor.h"
#include "graphics/GGrayConversion.h"
#include "graphics/GPaint.h"
#include "graphics/GPaletteTable.h"
#include "graphics/GPatternPaint.h"
#include "pdl/XLOperators.h"
#include "pdl/cheetah.h"
#include "printpath/GJobContext.h"

namespace {

// Colour space codes for XLSetColorSpace; drawn_.colorSpace holds one of them, or -1 when the
// printer's space is unknown.
constexpr uint8_t kColorSpaceGray = 1;
constexpr uint8_t kColorSpaceRGB = 2;
// Depth code sent with every palette: each entry is given in whole bytes.
constexpr uint8_t kPaletteDepth8 = 2;
// Palettes are padded to 2^bits entries; no palette is larger than this.
constexpr uint32_t kMaxPaletteBits = 8;

// The colour of the paint as red, green and blue; false without one.
bool PaintRGB(GColorPaint* paint, GRGBColor& rgb) {
  // A null paint, a paint without a colour, or a colour with no RGB form (GetRGBColor returns
  // null) all give false.
  GColor* color = paint != nullptr ? paint->GetColor() : nullptr;
  return color != nullptr && color->GetRGBColor(&rgb) != nullptr;
}

// The palette's entries, each as its bytes (three for RGB, one gray level
// under the gray function), padded with zero bytes to 2^bits entries.
std::vector<uint8_t> PaletteBytes(const GPaletteTable& palette, uint32_t bits, bool rgb, GGrayFunction gray) {
  // Bits above 8 are capped, so there are at most 256 entries; for example 4 bits give 16 entries,
  // which is 48 bytes in RGB or 16 in gray.
  const uint32_t entries = 1u << (bits > kMaxPaletteBits ? kMaxPaletteBits : bits);
  std::vector<uint8_t> bytes(static_cast<size_t>(entries) * (rgb ? 3 : 1), 0);
  // A longer palette is cut to the entry count, while a shorter one leaves zeroed entries at the
  // end.
  const uint32_t count = palette.GetCount() < entries ? palette.GetCount() : entries;
  for (uint32_t i = 0; i < count; ++i) {
    GRGBColor color;
    GColor* entry = palette.GetEntry(i);
    // An entry without an RGB form stays as zero bytes rather than shifting the later entries.
    if (entry == nullptr || entry->GetRGBColor(&color) == nullptr) continue;
    if (rgb) {
      bytes[i * 3] = color.GetRed();
      bytes[i * 3 + 1] = color.GetGreen();
      bytes[i * 3 + 2] = color.GetBlue();
    } else {
      bytes[i] = GrayByte(gray, color.GetRed(), color.GetGreen(), color.GetBlue());
    }
  }
  return bytes;
}

}  // namespace

void GCheetah::SendColorSpace(uint8_t space) {
  // When the space is already held, nothing is written and the remembered sources stay valid.
  if (drawn_.colorSpace == space) return;
  XLSetColorSpace(S(), space);
  drawn_.colorSpace = space;
  // Sources are sent again in the space now in force.
  drawn_.pen = SentSource();
  drawn_.brush = SentSource();
}

void GCheetah::SendSource(bool pen, const SentSource& source) {
  SentSource& held = pen ? drawn_.pen : drawn_.brush;
  // An unknown source is never taken as a repeat; it writes nothing but marks the held source
  // unknown, so the next real source goes out.
  if (source.kind != SentSource::kUnknown && held == source) return;
  const uint8_t* v = source.level;
  switch (source.kind) {
    case SentSource::kGray:
      if (pen) XLSetPenSourceGray(S(), v[0]);
      else XLSetBrushSourceGray(S(), v[0]);
      break;
    case SentSource::kRGB:
      if (pen) XLSetPenSourceRGB(S(), v[0], v[1], v[2]);
      else XLSetBrushSourceRGB(S(), v[0], v[1], v[2]);
      break;
    case SentSource::kNull:
      if (pen) XLSetPenSourceNull(S());
      else XLSetBrushSourceNull(S());
      break;
    case SentSource::kUnknown:
      break;
  }
  held = source;
}

int16_t GCheetah::SetColorSource(GColorPaint* paint, bool pen) {
  (pen ? penSource_ : brushSource_) = kSourceSolid;
  GRGBColor rgb;
  if (!PaintRGB(paint, rgb)) return TakeWriteStatus();
  if (colourOutput_ != 0) {
    SendColorSpace(kColorSpaceRGB);
    SendSource(pen, SentSource::Rgb(rgb.GetRed(), rgb.GetGreen(), rgb.GetBlue()));
  } else {
    // Without colour output, the gray level comes from the job's gray function applied to the
    // paint's red, green and blue.
    SendColorSpace(kColorSpaceGray);
    SendSource(pen, SentSource::Gray(GrayByte(GJobContext::GrayFunctionOf(jobContext_), rgb.GetRed(),
                                               rgb.GetGreen(), rgb.GetBlue())));
  }
  return TakeWriteStatus();
}

int16_t GCheetah::SetPenColor(GColorPaint* paint) { return SetColorSource(paint, true); }

int16_t GCheetah::SetBrushColor(GColorPaint* paint) { return SetColorSource(paint, false); }

int16_t GCheetah::SetPatternSource(GPaint* pattern, bool pen) {
  // A paint that is not a GPatternSource counts as a pattern with background.
  const auto* tile = dynamic_cast<const GPatternSource*>(pattern);
  (pen ? penSource_ : brushSource_) =
      tile != nullptr && tile->HasPatternBackground() == 0 ? kSourcePatternNoBackground : kSourcePatternWithBackground;
  // The pen and the brush both use pattern id 1.
  if (DefinePattern(pattern, 1)) {
    if (pen) {
      XLSetPenSourcePattern(S(), 1);
    } else {
      XLSetBrushSourcePattern(S(), 1);
    }
    // A pattern is defined anew each time: its source is not followed.
    (pen ? drawn_.pen : drawn_.brush) = SentSource();
  } else {
    SendSource(pen, SentSource::Null());
  }
  return TakeWriteStatus();
}

int16_t GCheetah::SetPenPattern(GPaint* pattern) { return SetPatternSource(pattern, true); }

int16_t GCheetah::SetBrushPattern(GPaint* pattern) { return SetPatternSource(pattern, false); }

void GCheetah::ForgetColorSpace() {
  // With -1, the next SendColorSpace always writes, whatever space it asks for.
  drawn_.colorSpace = -1;
  drawn_.pen = SentSource();
  drawn_.brush = SentSource();
}

bool GCheetah::SendRGBPalette(const GPaletteTable* palette, uint32_t bitsPerPixel) {
  // At 24 bits or more, or with no palette or an empty one, a plain RGB space is written and false
  // tells the caller that no palette went out.
  if (palette == nullptr || bitsPerPixel >= 24 || palette->GetCount() == 0) {
    SendColorSpace(kColorSpaceRGB);
    return false;
  }
  SendPaletteBytes(true, PaletteBytes(*palette, bitsPerPixel, true, nullptr));
  return true;
}

void GCheetah::SendPaletteBytes(bool rgb, const std::vector<uint8_t>& bytes) {
  XLSetColorSpacePalette(S(), rgb ? kColorSpaceRGB : kColorSpaceGray, kPaletteDepth8, bytes.data(),
                         static_cast<uint32_t>(bytes.size()));
  // A palette space is not a state the sent record follows, so the space and both sources are
  // forgotten.
  ForgetColorSpace();
}

bool GCheetah::SendGrayPalette(const GPaletteTable* palette, uint32_t bitsPerPixel) {
  if (palette == nullptr || palette->GetCount() == 0) {
    SendColorSpace(kColorSpaceGray);
    return false;
  }
  // Gray levels use the same job gray function as solid gray sources; bits above 8 are capped in
  // PaletteBytes.
  SendPaletteBytes(false, PaletteBytes(*palette, bitsPerPixel, false, GJobContext::GrayFunctionOf(jobContext_)));
  return true;
}
