// The PCL 5e generator's geometry: the corner between a curve's piece along
// its tangent and the next segment, rounded to sixteenths of a unit, keeps
// the mitre or bevel that the segments' own directions ask for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>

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

}  // namespace
