// The side at which PCL XL and PostScript lay a tile on a page printed
// smaller or larger (graphics/GPatternPaint.h:PatternSideOnScaledPage):
// each pixel of the tile on a whole number of device dots.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/GPatternPaint.h"

namespace {

struct SideCase {
  int32_t pixels;
  int32_t factor;
  double scale;
  int32_t side;  // drawing units
};

TEST(PatternSideOnScaledPage, LaysEachPixelOnWholeDots) {
  const SideCase cases[] = {
      // No transform: the tile enlarged as it asks.
      {8, 4, 1.0, 32},
      {8, 1, 1.0, 8},
      // A 9-up cell (about a third): a scaled tile of 4 pixels on 4 dots,
      // not on the 5 its 16 units shrink to.
      {4, 4, 0.31, 13},
      // A tile that is not scaled keeps a dot a pixel.
      {8, 1, 0.31, 26},
      // A 2-up cell: 3 dots a pixel.
      {8, 4, 0.647, 37},
      // Enlarged: a pixel of a tile that is not scaled stays one dot.
      {8, 1, 1.3, 6},
      {8, 4, 2.0, 32},
  };
  for (const SideCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pixels << " pixels, factor " << c.factor << ", scale " << c.scale);
    EXPECT_EQ(PatternSideOnScaledPage(c.pixels, c.factor, c.scale), c.side);
  }
}

TEST(PatternSideOnScaledPage, EveryNupScaleGivesWholeDotsAPixel) {
  // The side lands within half a drawing unit of whole dots a pixel, the
  // nearest to the enlargement, and never below one dot a pixel.
  for (const int32_t pixels : {4, 8, 16})
    for (const int32_t factor : {1, 4})
      for (double scale = 0.2; scale < 2.5; scale += 0.013) {
        SCOPED_TRACE(testing::Message() << pixels << " pixels, factor " << factor << ", scale " << scale);
        const double dots = PatternSideOnScaledPage(pixels, factor, scale) * scale;
        const double perPixel = std::max(1.0, std::round(factor * scale));
        EXPECT_NEAR(dots, perPixel * pixels, scale / 2 + 1e-9);
      }
}

}  // namespace
