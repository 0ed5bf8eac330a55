#include "pdl/GImageRasterOperation.h"

#include "graphics/GColor.h"
#include "graphics/GPaletteTable.h"

namespace {

constexpr uint8_t kWhite[3] = {255, 255, 255};
constexpr uint8_t kBlack[3] = {0, 0, 0};

bool IsWhite(const uint8_t rgb[3]) { return rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255; }

GImageRasterOperation::Paint ColourPaint(const uint8_t rgb[3]) {
  GImageRasterOperation::Paint paint;
  paint.kind = GImageRasterOperation::Paint::Kind::kColour;
  for (int i = 0; i < 3; ++i) paint.rgb[i] = rgb[i];
  return paint;
}

}  // namespace

GImageRasterOperation::GImageRasterOperation(uint16_t extendedCode, Brush brush, const uint8_t brushRgb[3])
    : code_(static_cast<uint8_t>(extendedCode & 0xFF)),
      transparent_((extendedCode >> 12) == 0xA),
      brush_(brush) {
  for (int i = 0; i < 3; ++i) brushRgb_[i] = brush == Brush::kColour && brushRgb != nullptr ? brushRgb[i] : 0;
}

uint8_t GImageRasterOperation::Ternary(uint8_t code, uint8_t page, uint8_t image, uint8_t brush) {
  uint8_t result = 0;
  for (int term = 0; term < 8; ++term) {
    if ((code >> term & 1) == 0) continue;
    const uint8_t p = (term & 4) != 0 ? brush : static_cast<uint8_t>(~brush);
    const uint8_t s = (term & 2) != 0 ? image : static_cast<uint8_t>(~image);
    const uint8_t d = (term & 1) != 0 ? page : static_cast<uint8_t>(~page);
    result = static_cast<uint8_t>(result | (p & s & d));
  }
  return result;
}

GImageRasterOperation::Paint GImageRasterOperation::PaintWithBrush(const uint8_t rgb[3], const uint8_t brush[3]) const {
  if (transparent_ && IsWhite(brush)) return {};
  uint8_t onWhite[3];
  uint8_t onBlack[3];
  for (int i = 0; i < 3; ++i) {
    onWhite[i] = Ternary(code_, 255, rgb[i], brush[i]);
    onBlack[i] = Ternary(code_, 0, rgb[i], brush[i]);
  }
  const bool same = onWhite[0] == onBlack[0] && onWhite[1] == onBlack[1] && onWhite[2] == onBlack[2];
  // Not the same on both: it depends on the page (it is the page where
  // white stays white and black black); taken as on white paper, where
  // only a colour other than white shows.
  if (!same && IsWhite(onWhite)) return {};
  return ColourPaint(onWhite);
}

GImageRasterOperation::Paint GImageRasterOperation::PaintOf(const uint8_t rgb[3]) const {
  if (transparent_ && IsWhite(rgb)) return {};
  if (IsCopy(code_)) return ColourPaint(rgb);
  if (brush_ != Brush::kPattern) return PaintWithBrush(rgb, brush_ == Brush::kColour ? brushRgb_ : kBlack);
  // A pattern's pixels are told by what its black and its white give:
  // the same for both, or the brush itself where black gives black and
  // white gives white.
  const Paint withBlack = PaintWithBrush(rgb, kBlack);
  const Paint withWhite = PaintWithBrush(rgb, kWhite);
  if (withBlack == withWhite) return withBlack;
  const Paint black = ColourPaint(kBlack);
  Paint brush;
  brush.kind = Paint::Kind::kBrush;
  if (withBlack == black && (withWhite.kind == Paint::Kind::kLeave || withWhite == ColourPaint(kWhite))) return brush;
  return {};
}

bool GImageRasterOperation::ColourOf(const GPaletteTable* palette, uint32_t value, uint8_t rgb[3]) {
  rgb[0] = rgb[1] = rgb[2] = value == 1 ? 255 : 0;
  GRGBColor colour;
  GColor* entry = palette != nullptr && value < palette->GetCount() ? palette->GetEntry(value) : nullptr;
  if (entry == nullptr || entry->GetRGBColor(&colour) == nullptr) return false;
  rgb[0] = colour.GetRed();
  rgb[1] = colour.GetGreen();
  rgb[2] = colour.GetBlue();
  return true;
}
