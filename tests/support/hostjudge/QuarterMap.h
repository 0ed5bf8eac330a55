// Where a point of a page lands on a sheet: a turn by a quarter or more, a
// scale and a shift, the only maps the page filters make. A turn of 90
// degrees takes the page's x axis up the sheet and its y axis to the right
// (as a landscape page lies on a portrait sheet); units are the caller's.
#pragma once

#include <cmath>

namespace qvtest {

struct QuarterPoint {
  double x = 0, y = 0;
};

struct QuarterMap {
  int turn = 0;  // 0, 90, 180 or 270
  double scale = 1;
  double x = 0, y = 0;

  static QuarterPoint Turned(int turn, double px, double py) {
    switch (((turn % 360) + 360) % 360) {
      case 90: return {py, -px};
      case 180: return {-px, -py};
      case 270: return {-py, px};
      default: return {px, py};
    }
  }

  QuarterPoint Apply(double px, double py) const {
    const QuarterPoint t = Turned(turn, px * scale, py * scale);
    return {x + t.x, y + t.y};
  }

  // This map after `inner`: a point goes through inner first.
  QuarterMap After(const QuarterMap& inner) const {
    const QuarterPoint shift = Apply(inner.x, inner.y);
    return {(turn + inner.turn) % 360, scale * inner.scale, shift.x, shift.y};
  }

  static QuarterMap Shift(double dx, double dy) { return {0, 1, dx, dy}; }
  static QuarterMap Scaled(double s) { return {0, s, 0, 0}; }
};

}  // namespace qvtest
