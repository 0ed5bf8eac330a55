// GPatternSource: what a paint that fills with a tiled bitmap tells the
// generators that define it as a printer pattern: the bitmap of one tile,
// whether the tile is to be enlarged with the device's resolution, and
// whether it paints its own background (a tile without one leaves the
// page showing through its white pixels). A pattern paint implements this
// beside GPaint and applies itself through the generator's pattern
// receivers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "graphics/GBitmap.h"

class GPatternSource {
 public:
  virtual ~GPatternSource() = default;
  // The tile; empty when the paint has none.
  virtual GBitmap GetPatternBitmap() const = 0;
  // Non-zero when the tile asks to be scaled to the device's resolution.
  virtual int IsScaledPattern() const = 0;
  // Non-zero when the tile paints its background.
  virtual int HasPatternBackground() const = 0;
};

// A pattern source's tile as it was when copied: a generator keeps it to
// paint with after the paint it came from is gone (a tile's mask drawn in
// a pass of its own).
class GHeldPatternSource final : public GPatternSource {
 public:
  explicit GHeldPatternSource(const GPatternSource& tile)
      : bitmap_(tile.GetPatternBitmap()), scaled_(tile.IsScaledPattern()), background_(tile.HasPatternBackground()) {}
  GBitmap GetPatternBitmap() const override { return bitmap_; }
  int IsScaledPattern() const override { return scaled_; }
  int HasPatternBackground() const override { return background_; }

 private:
  GBitmap bitmap_;
  int scaled_;
  int background_;
};

// The side, in drawing units, at which a square tile `pixels` pixels a side
// enlarged `factor` times is laid where the page's transform maps a drawing
// unit onto `scale` device dots (a page printed smaller or larger: an n-up
// cell, fitting to another paper). Each pixel of the tile then covers a
// whole number of dots, the nearest to factor * scale and at least one: a
// tile shrunk to a fraction of a dot a pixel is resampled unevenly by the
// printer, its thin lines of one colour widened to whole dots, and prints
// another gray than its colours give. Without a transform (scale 1) the
// side is pixels * factor.
inline int32_t PatternSideOnScaledPage(int32_t pixels, int32_t factor, double scale) {
  const int32_t plain = pixels * factor;
  if (!(scale > 0) || std::fabs(scale - 1) < 1e-6) return plain;
  const double dotsPerPixel = std::max(1.0, std::round(factor * scale));
  return static_cast<int32_t>(std::clamp(std::lround(dotsPerPixel * pixels / scale), 1L, 32767L));
}
