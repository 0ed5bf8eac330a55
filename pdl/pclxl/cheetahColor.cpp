// GCheetahDrawingState's colours: solid pen and brush sources in RGB or
// gray, pattern sources, and the colour space and palette of images.
#include <vector>

#include "graphics/GColor.h"
#include "graphics/GGrayConversion.h"
#include "graphics/GPaint.h"
#include "graphics/GPaletteTable.h"
#include "graphics/GPatternPaint.h"
#include "pdl/pclxl/GCheetahContext.h"
#include "pdl/pclxl/GCheetahDrawingState.h"
#include "pdl/pclxl/GCheetahOutput.h"
#include "pdl/GPdlGenerator.h"
#include "pdl/pclxl/XLOperators.h"
#include "printpath/GJobContext.h"

namespace {

constexpr uint8_t kColorSpaceGray = 1;
constexpr uint8_t kColorSpaceRGB = 2;
constexpr uint8_t kPaletteDepth8 = 2;
// Palettes are padded to 2^bits entries; no palette is larger than this.
constexpr uint32_t kMaxPaletteBits = 8;

// The colour of the paint as red, green and blue; false without one.
bool PaintRGB(GColorPaint* paint, GRGBColor& rgb) {
  GColor* color = paint != nullptr ? paint->GetColor() : nullptr;
  return color != nullptr && color->GetRGBColor(&rgb) != nullptr;
}

// The palette's entries, each as its bytes (three for RGB, one gray level
// under the gray function), padded with zero bytes to 2^bits entries.
std::vector<uint8_t> PaletteBytes(const GPaletteTable& palette, uint32_t bits, bool rgb, GGrayFunction gray) {
  const uint32_t entries = 1u << (bits > kMaxPaletteBits ? kMaxPaletteBits : bits);
  std::vector<uint8_t> bytes(static_cast<size_t>(entries) * (rgb ? 3 : 1), 0);
  const uint32_t count = palette.GetCount() < entries ? palette.GetCount() : entries;
  for (uint32_t i = 0; i < count; ++i) {
    GRGBColor color;
    GColor* entry = palette.GetEntry(i);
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

void GCheetahDrawingState::SendColorSpace(uint8_t space) {
  GCheetahSentState::Drawing& drawn = context_.sent.drawing;
  if (drawn.colorSpace == space) return;
  XLSetColorSpace(context_.output.S(), space);
  drawn.colorSpace = space;
  // Sources are sent again in the space now in force.
  drawn.pen = Source();
  drawn.brush = Source();
}

void GCheetahDrawingState::SendSource(bool pen, const Source& source) {
  Source& held = pen ? context_.sent.drawing.pen : context_.sent.drawing.brush;
  if (source.kind != Source::kUnknown && held == source) return;
  XLStream* s = context_.output.S();
  const uint8_t* v = source.level;
  switch (source.kind) {
    case Source::kGray:
      if (pen) XLSetPenSourceGray(s, v[0]);
      else XLSetBrushSourceGray(s, v[0]);
      break;
    case Source::kRGB:
      if (pen) XLSetPenSourceRGB(s, v[0], v[1], v[2]);
      else XLSetBrushSourceRGB(s, v[0], v[1], v[2]);
      break;
    case Source::kNull:
      if (pen) XLSetPenSourceNull(s);
      else XLSetBrushSourceNull(s);
      break;
    case Source::kUnknown:
      break;
  }
  held = source;
}

int16_t GCheetahDrawingState::SetColorSource(GColorPaint* paint, bool pen) {
  (pen ? context_.sent.penSource : context_.sent.brushSource) = GCheetahSentState::kSourceSolid;
  GRGBColor rgb;
  if (!PaintRGB(paint, rgb)) return context_.output.TakeWriteStatus();
  if (context_.colourOutput != 0) {
    SendColorSpace(kColorSpaceRGB);
    SendSource(pen, Source::Rgb(rgb.GetRed(), rgb.GetGreen(), rgb.GetBlue()));
  } else {
    SendColorSpace(kColorSpaceGray);
    SendSource(pen, Source::Gray(GrayByte(GJobContext::GrayFunctionOf(context_.generator.GetJobContext()),
                                          rgb.GetRed(), rgb.GetGreen(), rgb.GetBlue())));
  }
  return context_.output.TakeWriteStatus();
}

bool GCheetahDrawingState::SendRGBPalette(const GPaletteTable* palette, uint32_t bitsPerPixel) {
  if (palette == nullptr || bitsPerPixel >= 24 || palette->GetCount() == 0) {
    SendColorSpace(kColorSpaceRGB);
    return false;
  }
  SendPaletteBytes(true, PaletteBytes(*palette, bitsPerPixel, true, nullptr));
  return true;
}

void GCheetahDrawingState::SendPaletteBytes(bool rgb, const std::vector<uint8_t>& bytes) {
  XLSetColorSpacePalette(context_.output.S(), rgb ? kColorSpaceRGB : kColorSpaceGray, kPaletteDepth8, bytes.data(),
                         static_cast<uint32_t>(bytes.size()));
  context_.sent.ForgetColorSpace();
}

bool GCheetahDrawingState::SendGrayPalette(const GPaletteTable* palette, uint32_t bitsPerPixel) {
  if (palette == nullptr || palette->GetCount() == 0) {
    SendColorSpace(kColorSpaceGray);
    return false;
  }
  SendPaletteBytes(false, PaletteBytes(*palette, bitsPerPixel, false,
                                       GJobContext::GrayFunctionOf(context_.generator.GetJobContext())));
  return true;
}

int16_t GCheetahDrawingState::SetPatternSource(GPaint* pattern, bool pen) {
  const auto* tile = dynamic_cast<const GPatternSource*>(pattern);
  (pen ? context_.sent.penSource : context_.sent.brushSource) =
      tile != nullptr && tile->HasPatternBackground() == 0 ? GCheetahSentState::kSourcePatternNoBackground
                                                          : GCheetahSentState::kSourcePatternWithBackground;
  if (context_.tiles.DefinePattern(pattern, 1)) {
    if (pen) {
      XLSetPenSourcePattern(context_.output.S(), 1);
    } else {
      XLSetBrushSourcePattern(context_.output.S(), 1);
    }
    // A pattern is defined anew each time: its source is not followed.
    (pen ? context_.sent.drawing.pen : context_.sent.drawing.brush) = Source();
  } else {
    SendSource(pen, Source::Null());
  }
  return context_.output.TakeWriteStatus();
}
