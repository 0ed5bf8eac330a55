// GPcl5eCoverage: the dots of the device a figure covers, found by the
// generator itself: outlines filled by the even-odd or the winding rule,
// and a pen's band along an outline (its pieces, the joins between them
// mitred, bevelled or round, the ends of an open one flat, square or
// round), each dot taken where its centre
// lies inside. Used where the printer has no way to paint on a figure's
// dots alone (GPcl5eTileCover).
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/GRect.h"

class GPcl5eCoverage {
 public:
  struct Point {
    double x, y;
  };
  // One figure's outline, its points in device dots.
  struct Figure {
    std::vector<Point> points;
    bool closed = false;
  };

  // The dots within `limit` (device dots) that may be covered.
  explicit GPcl5eCoverage(const GRect& limit);

  // Covers the inside of the figures (each closed for the fill) by the
  // even-odd rule, or by the winding rule.
  void Fill(const std::vector<Figure>& figures, bool evenOdd);
  // Covers a pen's band of `width` dots along each figure: `cap` the ends
  // of an open figure as GL/2 ends a line (2 square, 4 round, else flat),
  // `join` 4 round, 5 bevel, else a mitre up to `miterLimit` (then a
  // bevel); `roundAt`, if not empty, marks the points (by index) joined
  // round whatever the join (the chords of a curve).
  void Stroke(const Figure& figure, double width, int cap, int join, double miterLimit,
              const std::vector<bool>& roundAt);
  // Keeps only the dots inside the union of the rectangles; or removes
  // those inside the rectangle.
  void KeepInside(const std::vector<GRect>& rects);
  void Remove(const GRect& rect);

  // The covered dots' bounds (empty when none).
  GRect Bounds() const;
  bool At(int32_t x, int32_t y) const {
    return x >= limit_.left && x < limit_.right && y >= limit_.top && y < limit_.bottom &&
           dots_[static_cast<size_t>(y - limit_.top) * width_ + (x - limit_.left)] != 0;
  }

 private:
  // Covers the inside of closed outlines by the winding rule (or even-odd).
  void FillContours(const std::vector<std::vector<Point>>& contours, bool evenOdd);
  void Disc(Point centre, double radius);
  // The cap at the end `end` of a band `half` dots each side of it, the
  // band running from `from` to `end`.
  void Cap(Point from, Point end, double half, int cap);

  GRect limit_;
  int32_t width_ = 0, height_ = 0;
  std::vector<uint8_t> dots_;
};
