// GPcl5eGeometry: the PCL 5e generator's small fixed-point geometry, which
// the paths (arcs), the fonts (the text direction) and the drawing state
// (clip paths) share: the sine and cosine from the generator's table of
// whole degrees, and a point of a cubic curve. It writes nothing.
#pragma once

#include <cstdint>

#include "model/GShortPoint.h"

class GPcl5eGeometry {
 public:
  // The sine and cosine of an angle in tenths of a degree, times 32768,
  // from the generator's table of whole degrees.
  static int32_t Sine(int32_t tenths);
  static int32_t Cosine(int32_t tenths);
  // The point of the cubic curve from `from` through the control points a
  // and b to `to` at t (0 to 1), in drawing units.
  static void CurvePoint(GShortPoint from, GShortPoint a, GShortPoint b, GShortPoint to, double t, double& x,
                         double& y);
};
