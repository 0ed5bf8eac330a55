// The judge's own model of a raster operation: what a code asks of one
// pixel, from the code's truth table, and what each printer language is
// expected to print there. Bit (4 P + 2 S + D) of a ternary code is its
// result for brush bit P, source bit S and page bit D, channel by channel,
// 1 being white. A shape's source is black (its mask); an image's is its
// pixel. Under a transparent code (0xA000 to 0xAFFF) a white source pixel
// and a white brush leave the page as it is. An image under a copy (the
// source copy, the pattern copy, the source or the pattern) prints its own
// pixels: the codes a page and its frames leave in force draw an image as
// it is. In a job in grays the brush and the source are their grays first,
// by the gray rule (30 red + 59 green + 11 blue) / 100, as the printers
// that combine take them; in a job in colour the rule works on the colours
// (an interpreter that renders gray pages combines its grays of them).
//
// PCL XL combines with the page itself and prints the rule. A language that
// cannot read the page (PCL 5e on a printer without raster operations,
// PostScript) prints the rule where its result does not depend on the
// page, and else the one chosen approximation: the colour the code gives
// on white paper; a shape's paint or a two-colour image's colour that
// gives white there leaves the page as it is. A deeper image is drawn as
// one picture of those colours, where such a pixel prints white or leaves
// the page (kEither: the writers may leave white out).
#pragma once

#include <cstdint>

namespace qvtest {

// The gray of a colour by the gray rule of a job in grays.
inline int PdlRuleGray(uint32_t rgb) {
  return static_cast<int>((30u * (rgb >> 16 & 0xFF) + 59u * (rgb >> 8 & 0xFF) + 11u * (rgb & 0xFF)) / 100);
}

class PdlRasterRule {
 public:
  enum class Item { kShape, kTwoColours, kDeepImage };

  // The code's result on one 8-bit channel.
  static uint8_t Channel(uint8_t code, uint8_t p, uint8_t s, uint8_t d) {
    uint8_t out = 0;
    for (int bit = 0; bit < 8; ++bit) {
      const int index = ((p >> bit & 1) << 2) | ((s >> bit & 1) << 1) | (d >> bit & 1);
      out = static_cast<uint8_t>(out | ((code >> index & 1) << bit));
    }
    return out;
  }
  static uint32_t Colour(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0})
      out |= static_cast<uint32_t>(Channel(code, static_cast<uint8_t>(p >> shift), static_cast<uint8_t>(s >> shift),
                                           static_cast<uint8_t>(d >> shift)))
             << shift;
    return out;
  }
  // Whether an image prints its own pixels under the code.
  static bool ImageCopy(uint8_t code) { return code == 0xCC || code == 0xF0 || code == 0xFC; }

  using GrayOf = int (*)(uint32_t rgb);
  // What Expected answers where a language may print either white or the
  // page.
  static constexpr uint32_t kEither = 0xFF000000u;

  // What the code asks at a pixel (0xRRGGBB; combined on grays a gray
  // repeated): brush p, source s (a shape's: black), page d; `combines`
  // for a language that reads the page, else the approximation. With
  // `gray` (a job in grays: PdlRuleGray) the colours are its grays first.
  static uint32_t Expected(Item item, uint16_t extended, uint32_t p, uint32_t s, uint32_t d, GrayOf gray,
                           bool combines) {
    const auto code = static_cast<uint8_t>(extended & 0xFF);
    const bool transparent = (extended >> 12) == 0xA;
    if (item == Item::kShape) s = 0x000000;
    if (gray != nullptr) {
      const auto grayed = [gray](uint32_t rgb) {
        const auto g = static_cast<uint32_t>(gray(rgb));
        return g << 16 | g << 8 | g;
      };
      p = grayed(p), s = grayed(s), d = grayed(d);
    }
    if (item != Item::kShape && ImageCopy(code)) {
      // A deeper image's copy is opaque in every language.
      if (transparent && item == Item::kTwoColours && s == 0xFFFFFF) return d;
      return s;
    }
    if (item == Item::kShape && (code == 0xF0 || code == 0xFC) && !(transparent && p == 0xFFFFFF)) return p;
    if (item != Item::kDeepImage && transparent && (s == 0xFFFFFF || p == 0xFFFFFF)) return d;
    if (combines) return Colour(code, p, s, d);
    const uint32_t onWhite = Colour(code, p, s, 0xFFFFFF), onBlack = Colour(code, p, s, 0x000000);
    if (onWhite == onBlack) return onWhite;
    if (onWhite != 0xFFFFFF) return onWhite;
    return item == Item::kDeepImage && d != 0xFFFFFF ? kEither : d;
  }

  // Whether the code's result at the pixel depends on the page.
  static bool DependsOnPage(Item item, uint16_t extended, uint32_t p, uint32_t s, GrayOf gray) {
    return Expected(item, extended, p, s, 0xFFFFFF, gray, true) != Expected(item, extended, p, s, 0, gray, true);
  }
};

}  // namespace qvtest
