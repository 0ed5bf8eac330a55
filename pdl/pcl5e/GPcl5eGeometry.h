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
  // finer where the curve turns sharply, and at each end a short piece
  // along the curve's own tangent there.
  static std::vector<std::pair<double, double>> CurveChords(GShortPoint from, GShortPoint a, GShortPoint b,
                                                            GShortPoint to);

 private:
  // Halves the steps (values of t from 0 to 1) about each chord point
  // where the chords turn sharply.
  static void FinerWhereTurning(GShortPoint from, GShortPoint a, GShortPoint b, GShortPoint to,
                                std::vector<double>& steps);
};
