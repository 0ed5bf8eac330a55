/*
 * Works out, without the page, what an image colour, a deep image's pixels or a shape prints under
 * a ternary raster operation. Ternary applies the code bit by bit. PaintWithBrush runs it on a
 * white and a black page to tell whether the page matters, and PaintOf and PaintOfShape build on
 * that. MapDeepImage applies it pixel by pixel on a white page into a new 24-bit bitmap. The code,
 * transparency and brush are fixed at construction, so no call order is needed.
 */
#include "pdl/GImageRasterOperation.h"

#include <vector>

#include "graphics/GBitmap.h"
#include "graphics/GBitmapImp.h"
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

// The low byte is the ternary code and the top four bits mark transparency: 0xA0CC gives code
// 0xCC, transparent, and 0x00CC the same code, opaque. The brush colour is kept only for a colour
// brush given one; otherwise it is zeros.
GImageRasterOperation::GImageRasterOperation(uint16_t extendedCode, Brush brush, const uint8_t brushRgb[3])
    : code_(static_cast<uint8_t>(extendedCode & 0xFF)),
      transparent_((extendedCode >> 12) == 0xA),
      brush_(brush) {
  for (int i = 0; i < 3; ++i) brushRgb_[i] = brush == Brush::kColour && brushRgb != nullptr ? brushRgb[i] : 0;
}

uint8_t GImageRasterOperation::Ternary(uint8_t code, uint8_t page, uint8_t image, uint8_t brush) {
  uint8_t result = 0;
  for (int term = 0; term < 8; ++term) {
    // Each set bit is one minterm: the term's bits take each operand as it is or inverted, and
    // their AND marks where the term holds. Code 0xF0 sets terms 4 to 7, ORing the brush with
    // every image and page combination, and so gives the brush.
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
    // Channel bits are worked on independently, so equal results on an all-ones and an all-zeros
    // page mean that no page bit changes the result.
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
  // Transparency is tested before the copy codes, so under them a white pixel still leaves the
  // page.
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
  // The pattern prints as itself only when black stays black and white stays white or leaves the
  // page; any other split has no single paint and leaves the page.
  if (withBlack == black && (withWhite.kind == Paint::Kind::kLeave || withWhite == ColourPaint(kWhite))) return brush;
  return {};
}

GImageRasterOperation::Paint GImageRasterOperation::PaintOfShape() const {
  Paint asGiven;
  asGiven.kind = Paint::Kind::kBrush;
  // A shape's source is black, so an absent brush and the brush-printing codes give the brush
  // untouched.
  if (brush_ == Brush::kNone || ShapePrintsBrush(code_)) return asGiven;
  if (brush_ == Brush::kColour) {
    const Paint paint = PaintWithBrush(kBlack, brushRgb_);
    // A result equal to the brush's own colour is answered as the brush, so the fill is kept as it
    // is.
    return paint == ColourPaint(brushRgb_) ? asGiven : paint;
  }
  const Paint withBlack = PaintWithBrush(kBlack, kBlack);
  const Paint withWhite = PaintWithBrush(kBlack, kWhite);
  if (withBlack == withWhite) return withBlack;
  return asGiven;
}

bool GImageRasterOperation::MapDeepImage(const GBitmap& given, GGrayFunction gray, bool grayJob, GBitmap& out) const {
  if (given.IsEmpty() != 0) return false;
  GRect bounds;
  given.GetBounds(bounds);
  const int32_t width = bounds.Width(), height = bounds.Height();
  const uint32_t depth = given.GetBitsPerPixel();
  // Sizes must fit the 16-bit arguments of GetRow. The whole picture, at three bytes a pixel, must
  // stay within 64 MB: 32767 by 32767 passes this test but needs about 3 GB, and is refused below.
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return false;
  uint8_t brush[3] = {brushRgb_[0], brushRgb_[1], brushRgb_[2]};
  if (brush_ != Brush::kColour) brush[0] = brush[1] = brush[2] = 0;
  // The brush becomes its gray once, so every channel of the mapping sees the same value.
  if (grayJob) brush[0] = brush[1] = brush[2] = GrayByte(gray, brush[0], brush[1], brush[2]);
  const auto map = [&](const uint8_t in[3], uint8_t* to) {
    uint8_t s[3] = {in[0], in[1], in[2]};
    if (grayJob) s[0] = s[1] = s[2] = GrayByte(gray, s[0], s[1], s[2]);
    // The page is always 255, so a page-dependent result gives its white-paper colour, and a pixel
    // that would leave the page comes out white.
    for (int i = 0; i < 3; ++i) to[i] = Ternary(code_, 255, s[i], brush[i]);
  };
  const GPaletteTable* palette = given.GetPalette();
  const auto rowBytes = static_cast<uint32_t>(width) * 3;
  const uint64_t total = static_cast<uint64_t>(rowBytes) * static_cast<uint32_t>(height);
  if (total > 64u * 1024 * 1024) return false;
  std::vector<uint8_t> row(static_cast<size_t>(width) * 4 + 8);
  const bool mirrored = given.IsMirrored() != 0;
  auto* data = new uint8_t[total];
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* to = data + static_cast<uint64_t>(y) * rowBytes;
    // Depths up to 8 are read as packed indices, and deeper images as three bytes a pixel.
    const bool indexed = depth <= 8;
    if (given.GetRow(row.data(), 0, static_cast<int16_t>(width), static_cast<int16_t>(y),
                     indexed ? kBitmapRowColor : kBitmapRowSwapped) == 0) {
      delete[] data;
      return false;
    }
    for (int32_t x = 0; x < width; ++x) {
      uint8_t rgb[3];
      if (indexed) {
        const uint32_t bit = static_cast<uint32_t>(x) * depth;
        // Pixels are packed from the high bit. At depth 4, x 3 starts at bit 12, so byte 1 with
        // shift 8 - 4 - 4 = 0 and mask 15 gives that byte's low nibble.
        const uint32_t value = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
        // A palette's entry; without one, the value's gray.
        if (!ColourOf(palette, value, rgb) || palette == nullptr)
          rgb[0] = rgb[1] = rgb[2] = static_cast<uint8_t>(value * 255 / ((1u << depth) - 1));
      } else {
        for (int i = 0; i < 3; ++i) rgb[i] = row[static_cast<size_t>(x) * 3 + static_cast<size_t>(i)];
      }
      // A mirrored bitmap delivers its rows right to left: the picture
      // keeps the stored order and the mirror, so that a part of it cut by
      // a source rectangle is the same part as in the given bitmap.
      map(rgb, to + static_cast<ptrdiff_t>(mirrored ? width - 1 - x : x) * 3);
    }
  }
  GBitmapDescription d;
  d.data = data;
  d.dataLength = static_cast<uint32_t>(total);
  d.rowAlignment = 1;
  d.bounds = bounds;
  d.bitsPerPixel = 24;
  d.componentOrder = 1;
  d.mirror = mirrored ? 1 : 0;
  out = GBitmap(d);
  return true;
}

bool GImageRasterOperation::ColourOf(const GPaletteTable* palette, uint32_t value, uint8_t rgb[3]) {
  // Black for 0 and white for 1 are set before the lookup, so they stand when it answers false. A
  // value past the palette's count, or an entry without an RGB colour, answers false.
  rgb[0] = rgb[1] = rgb[2] = value == 1 ? 255 : 0;
  GRGBColor colour;
  GColor* entry = palette != nullptr && value < palette->GetCount() ? palette->GetEntry(value) : nullptr;
  if (entry == nullptr || entry->GetRGBColor(&colour) == nullptr) return false;
  rgb[0] = colour.GetRed();
  rgb[1] = colour.GetGreen();
  rgb[2] = colour.GetBlue();
  return true;
}
