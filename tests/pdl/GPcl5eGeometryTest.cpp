// The PCL 5e generator's geometry: the corner between a curve's piece along
// its tangent and the next segment, rounded to sixteenths of a unit, keeps
// the mitre or bevel that the segments' own directions ask for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "pdl/pcl5e/GPcl5eGeometry.h"

namespace {

using Point = std::pair<long, long>;

// A mitre's length over the pen's width where a figure comes in along u
// and goes on along v.
double MitreRatio(double ux, double uy, double vx, double vy) {
  const double cosine = -(ux * vx + uy * vy) / (std::hypot(ux, uy) * std::hypot(vx, vy));
  return 1 / std::sqrt((1 - cosine) / 2);
}

double PiecesRatio(const Point& before, const Point& at, const Point& after) {
  return MitreRatio(static_cast<double>(at.first - before.first), static_cast<double>(at.second - before.second),
                    static_cast<double>(after.first - at.first), static_cast<double>(after.second - at.second));
}

TEST(GPcl5eGeometryTest, ACornerNearTheMitreLimitKeepsTheSegmentsChoice) {
  struct Case {
    const char* what;
    double inX, inY, outX, outY;  // the segments' directions
    Point before, after;          // the pieces' far ends, relative to the corner
    bool moveBefore, moveAfter;
    int32_t limit;
  };
  constexpr double kPi = 3.14159265358979323846;
  // Coming in along x, going on at 141.19 degrees: a mitre 3.01 times the
  // width, bevelled under a limit of 3; the piece after it a degree off,
  // which would mitre it.
  const double bevelOut = 141.19 * kPi / 180, offOut = 140.19 * kPi / 180;
  const Point offAfter(std::lround(64 * std::cos(offOut)), std::lround(64 * std::sin(offOut)));
  const Case cases[] = {
      // Two curves meeting a hair inside the limit (2.9998): the pieces
      // rounded to sixteenths made it 3.024, bevelled.
      {"mitred, both pieces free", -238, -300, 424, 95, {40, 50}, {62, 14}, true, true, 3},
      {"mitred, the piece before fixed (a line's end)", -238, -300, 424, 95, {40, 50}, {62, 14}, false, true, 3},
      {"bevelled, both pieces free", 1, 0, std::cos(bevelOut), std::sin(bevelOut), {-64, 0}, offAfter, true, true, 3},
      {"bevelled, the piece after fixed", 1, 0, std::cos(bevelOut), std::sin(bevelOut), {-64, 0}, offAfter, true,
       false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Point at(801 * 16, 2227 * 16);
    Point before(at.first + c.before.first, at.second + c.before.second);
    Point after(at.first + c.after.first, at.second + c.after.second);
    const Point wasBefore = before, wasAfter = after;
    const bool mitred = MitreRatio(c.inX, c.inY, c.outX, c.outY) <= c.limit;
    ASSERT_NE(PiecesRatio(before, at, after) <= c.limit, mitred);  // the rounding turned it over
    GPcl5eGeometry::KeepMitreChoice({&before, at, &after, c.moveBefore, c.moveAfter, c.inX, c.inY, c.outX, c.outY},
                                    c.limit);
    const double ratio = PiecesRatio(before, at, after);
    if (mitred) {
      EXPECT_LE(ratio, c.limit * 0.995);
    } else {
      EXPECT_GE(ratio, c.limit * 1.005);
    }
    // A fixed end stays; a free one moves by a few sixteenths at most.
    if (!c.moveBefore) {
      EXPECT_EQ(before, wasBefore);
    }
    if (!c.moveAfter) {
      EXPECT_EQ(after, wasAfter);
    }
    EXPECT_LE(std::labs(before.first - wasBefore.first) + std::labs(before.second - wasBefore.second), 8);
    EXPECT_LE(std::labs(after.first - wasAfter.first) + std::labs(after.second - wasAfter.second), 8);
  }
}

TEST(GPcl5eGeometryTest, ACornerWhosePiecesAgreeOrThatCannotMoveStays) {
  const Point at(1000 * 16, 1000 * 16);
  // Pieces along the segments exactly, well inside the limit.
  Point before(at.first - 64, at.second), after(at.first, at.second + 64);
  GPcl5eGeometry::KeepMitreChoice({&before, at, &after, true, true, 1, 0, 0, 1}, 3);
  EXPECT_EQ(before, Point(at.first - 64, at.second));
  EXPECT_EQ(after, Point(at.first, at.second + 64));
  // The two-curve corner above with neither piece free: left as it is.
  before = Point(at.first + 40, at.second + 50);
  after = Point(at.first + 62, at.second + 14);
  GPcl5eGeometry::KeepMitreChoice({&before, at, &after, false, false, -238, -300, 424, 95}, 3);
  EXPECT_EQ(before, Point(at.first + 40, at.second + 50));
  EXPECT_EQ(after, Point(at.first + 62, at.second + 14));
}

// A wide pen's curve goes as chords that the printer joins with the pen's
// join: no two of them may meet at a turn sharp enough for a mitre to jut
// out, and the last keeps the curve's tangent at its end, by which the
// pen's join meets the next segment. Curves that turn back just before
// their end: the chords turn sharply onto the piece along the tangent and
// again off its start, and the fan laid at the first turn left the one
// laid back from the second no room (a join of 150 degrees, a spike).
TEST(GPcl5eGeometryTest, ACurveHookedAtItsEndGoesAsChordsWithoutASharpJoin) {
  struct Case {
    const char* what;
    GShortPoint from, a, b, to;
  };
  const Case cases[] = {
      {"seed 760002's case 1647, the last curve", {833, 3640}, {976, 3812}, {903, 3944}, {878, 3928}},
      {"seed 750002's case 795, the last curve", {844, 2198}, {835, 2302}, {888, 2267}, {869, 2236}},
  };
  constexpr double kSharp = 1.0;  // radians: the turn a fan rounds
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::pair<double, double>> chords = GPcl5eGeometry::CurveChords(c.from, c.a, c.b, c.to);
    ASSERT_GE(chords.size(), 2u);
    double x = c.from.x, y = c.from.y, dx = 0, dy = 0;
    for (size_t i = 0; i < chords.size(); ++i) {
      const double nx = chords[i].first - x, ny = chords[i].second - y;
      ASSERT_GT(std::hypot(nx, ny), 0) << "chord " << i;
      if (i > 0) {
        EXPECT_LE(std::abs(std::atan2(dx * ny - dy * nx, dx * nx + dy * ny)), kSharp) << "chord " << i;
      }
      dx = nx, dy = ny, x = chords[i].first, y = chords[i].second;
    }
    EXPECT_EQ(chords.back(), std::make_pair(static_cast<double>(c.to.x), static_cast<double>(c.to.y)));
    // The last chord: 4 units along the tangent from b.
    double sx = 0, sy = 0, ex = 0, ey = 0;
    ASSERT_TRUE(GPcl5eGeometry::CurveTangents(c.from, c.a, c.b, c.to, sx, sy, ex, ey));
    EXPECT_NEAR(std::hypot(dx, dy), 4.0, 1e-9);
    EXPECT_NEAR(dx / std::hypot(dx, dy), ex, 1e-9);
    EXPECT_NEAR(dy / std::hypot(dx, dy), ey, 1e-9);
  }
}

// A pen whose join is not round sweeps round a turn its chords would
// leave bare on the inside by a closed loop laid at the turn's point; a
// turn the chords fill, or one of a thinner pen, goes as it did, point for
// point. Every chord of the loop meets the next gently, the loop ends
// where it started and the chords after it keep their places.
TEST(GPcl5eGeometryTest, AWidePenSweepsRoundOnlyATurnItsChordsLeaveBare) {
  struct Case {
    const char* what;
    GShortPoint from, a, b, to;
    double halfWidth;
    bool looped;
  };
  const Case cases[] = {
      {"a hook tighter than half the pen", {945, 729}, {1013, 699}, {1014, 710}, {681, 754}, 73.5, true},
      {"a cusp (a fan of short pieces)", {2000, 2000}, {2080, 1960}, {2080, 1975}, {2000, 1985}, 70.5, true},
      {"the hook with a thin pen", {945, 729}, {1013, 699}, {1014, 710}, {681, 754}, 6.5, false},
      {"a wide bend", {600, 1000}, {600, 1500}, {2100, 1500}, {2100, 1000}, 80.5, false},
  };
  constexpr double kSharp = 1.0;  // radians: the turn a fan rounds
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::pair<double, double>> plain = GPcl5eGeometry::CurveChords(c.from, c.a, c.b, c.to);
    const std::vector<std::pair<double, double>> swept =
        GPcl5eGeometry::CurveChords(c.from, c.a, c.b, c.to, c.halfWidth);
    if (!c.looped) {
      EXPECT_EQ(swept, plain);
      continue;
    }
    ASSERT_GT(swept.size(), plain.size());
    // The points of the plain chords, in order, each where it was; what
    // lies between two of them is a loop back to the first.
    size_t k = 0;
    for (size_t i = 0; i < swept.size() && k < plain.size(); ++i) {
      if (swept[i] != plain[k]) continue;
      // Just before it, the point before it (or a loop back to that).
      if (i > 0 && k > 0) EXPECT_EQ(swept[i - 1], plain[k - 1]) << "point " << i;
      ++k;
    }
    EXPECT_EQ(k, plain.size());
    double x = c.from.x, y = c.from.y, dx = 0, dy = 0;
    for (size_t i = 0; i < swept.size(); ++i) {
      const double nx = swept[i].first - x, ny = swept[i].second - y;
      if (nx == 0 && ny == 0) continue;
      if (i > 0 && (dx != 0 || dy != 0)) {
        EXPECT_LE(std::abs(std::atan2(dx * ny - dy * nx, dx * nx + dy * ny)), kSharp) << "chord " << i;
      }
      dx = nx, dy = ny, x = swept[i].first, y = swept[i].second;
    }
    EXPECT_EQ(swept.back(), plain.back());
  }
}

}  // namespace
