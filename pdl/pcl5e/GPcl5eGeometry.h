// GPcl5eGeometry: the PCL 5e generator's small fixed-point geometry, which
// the paths (arcs), the fonts (the text direction) and the drawing state
// (clip paths) share: the sine and cosine from the generator's table of
// whole degrees, a point of a cubic curve, and the chords a wide pen's
// curve goes as. It writes nothing.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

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
  // The points the chords of that curve pass after `from`, the last one
  // `to`: a chord for every 4 units of the control polygon (at most 64),
  // a sharp turn between its ends rounded, and at each end a short piece
  // along the curve's own tangent there.
  static std::vector<std::pair<double, double>> CurveChords(GShortPoint from, GShortPoint a, GShortPoint b,
                                                            GShortPoint to);

 private:
  // The chord points of a curve (its start first, its end last) with each
  // sharp turn between its ends rounded by a fan of short pieces.
  static std::vector<std::pair<double, double>> RoundSharpTurns(const std::vector<std::pair<double, double>>& path);
};
