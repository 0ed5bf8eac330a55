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

// A page transform as the GL/2 scaling carries it: its scale, its offset
// in text points, its offset (page dots) and rotation.
struct GPcl5ePageTransform {
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  int16_t textOffsetX = 0;
  int16_t textOffsetY = 0;
  int16_t offsetX = 0;
  int16_t offsetY = 0;
  int rotation = 0;
  // The quarter turn of the transform (0 for any other angle).
  int QuarterTurn() const { return rotation == 90 || rotation == 180 || rotation == 270 ? rotation : 0; }
  // The page point of a text point: the transform undone.
  void FromTextPoint(double tx, double ty, double& x, double& y) const;
};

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
  // along the curve's own tangent there. With `sweptHalfWidth`, half the
  // width of a pen whose join is not round (in drawing units), a turn
  // whose inside that pen would leave bare is swept round as well
  // (SweepRoundTightTurns).
  static std::vector<std::pair<double, double>> CurveChords(GShortPoint from, GShortPoint a, GShortPoint b,
                                                            GShortPoint to, double sweptHalfWidth = 0);
  // The unit direction in which that curve leaves `from` (toward the
  // first of a, b and `to` that differs from it) and in which it comes
  // into `to` (from the last of `from`, a and b that differs from it);
  // false for a curve that stays on one point.
  static bool CurveTangents(GShortPoint from, GShortPoint a, GShortPoint b, GShortPoint to, double& startX,
                            double& startY, double& endX, double& endY);
  // A corner of a figure sent in sixteenths of a unit, mitred up to
  // `limit`: `before`, `at` and `after` are the points of the pieces that
  // meet there, `in` and `out` the directions the figure's own segments
  // meet by (the tangents of its curves). Where the pieces, rounded to
  // sixteenths, put the corner on the other side of the limit (or within
  // a hair of it) than those directions do, the far ends that may move
  // are moved by a few sixteenths so that the printer mitres or bevels the
  // corner as the segments ask.
  struct Corner {
    std::pair<long, long>* before;
    std::pair<long, long> at;
    std::pair<long, long>* after;
    bool moveBefore, moveAfter;
    double inX, inY, outX, outY;
  };
  static void KeepMitreChoice(const Corner& corner, int32_t limit);

 private:
  // The chord points of a curve (its start first, its end last) with each
  // sharp turn between its ends rounded by a fan of short pieces.
  static std::vector<std::pair<double, double>> RoundSharpTurns(const std::vector<std::pair<double, double>>& path);
  // The same points with a small closed loop laid at each turn whose
  // inside a pen of that half width joined otherwise than round would
  // leave bare: the loop sweeps the pen round the turn's point.
  static std::vector<std::pair<double, double>> SweepRoundTightTurns(const std::vector<std::pair<double, double>>& path,
                                                                     double halfWidth);
};
