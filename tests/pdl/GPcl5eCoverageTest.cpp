// GPcl5eCoverage: the dots a figure covers, each taken where its centre
// lies inside: a fill by the even-odd and the winding rule, a pen's band
// with its joins, and the cut to a clip's rectangles.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/GRect.h"
#include "pdl/pcl5e/GPcl5eCoverage.h"

namespace {

using Figure = GPcl5eCoverage::Figure;

Figure Square(double left, double top, double right, double bottom, bool clockwise = true) {
  Figure f;
  f.closed = true;
  if (clockwise)
    f.points = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  else
    f.points = {{left, top}, {left, bottom}, {right, bottom}, {right, top}};
  return f;
}

int Count(const GPcl5eCoverage& cover, const GRect& area) {
  int n = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) n += cover.At(x, y) ? 1 : 0;
  return n;
}

TEST(GPcl5eCoverageTest, ARectangleCoversItsOwnDotsAndNoOthers) {
  GPcl5eCoverage cover(GRect(-10, -10, 100, 100));
  cover.Fill({Square(10, 20, 30, 25)}, true);
  EXPECT_EQ(Count(cover, GRect(-10, -10, 100, 100)), 20 * 5);
  EXPECT_EQ(Count(cover, GRect(10, 20, 30, 25)), 20 * 5);
  const GRect bounds = cover.Bounds();
  EXPECT_EQ(bounds.left, 10);
  EXPECT_EQ(bounds.top, 20);
  EXPECT_EQ(bounds.right, 30);
  EXPECT_EQ(bounds.bottom, 25);
  // Cut to the limit.
  GPcl5eCoverage cut(GRect(0, 0, 15, 22));
  cut.Fill({Square(10, 20, 30, 25)}, false);
  EXPECT_EQ(Count(cut, GRect(-10, -10, 100, 100)), 5 * 2);
}

TEST(GPcl5eCoverageTest, AnInnerFigureIsAHoleByTheEvenOddRuleAndByTheWindingRuleWhenItRunsBack) {
  struct Case {
    bool evenOdd;
    bool innerClockwise;
    int inner;
  };
  for (const Case& c : {Case{true, true, 0}, Case{true, false, 0}, Case{false, true, 100}, Case{false, false, 0}}) {
    GPcl5eCoverage cover(GRect(0, 0, 60, 60));
    cover.Fill({Square(0, 0, 50, 50), Square(20, 20, 30, 30, c.innerClockwise)}, c.evenOdd);
    EXPECT_EQ(Count(cover, GRect(20, 20, 30, 30)), c.inner) << c.evenOdd << c.innerClockwise;
    EXPECT_EQ(Count(cover, GRect(0, 0, 50, 20)), 50 * 20);
  }
}

TEST(GPcl5eCoverageTest, APensBandRunsHalfEachSideWithItsCornersAndEndsAsThePenAsks) {
  const Figure box = Square(20, 20, 60, 60);
  const GRect corner(14, 14, 20, 20);
  const std::vector<bool> none;
  // Mitred: the band and its square corners.
  GPcl5eCoverage mitred(GRect(0, 0, 80, 80));
  mitred.Stroke(box, 12, 1, 1, 10, none);
  EXPECT_EQ(Count(mitred, GRect(0, 0, 80, 80)), 52 * 52 - 28 * 28);
  EXPECT_EQ(Count(mitred, corner), 36);
  // Bevelled and round corners cover less of the corner, round more than
  // bevelled; the band along the sides alike.
  GPcl5eCoverage bevelled(GRect(0, 0, 80, 80)), round(GRect(0, 0, 80, 80));
  bevelled.Stroke(box, 12, 1, 5, 10, none);
  round.Stroke(box, 12, 1, 4, 10, none);
  EXPECT_LT(Count(bevelled, corner), Count(round, corner));
  EXPECT_LT(Count(round, corner), 36);
  EXPECT_EQ(Count(bevelled, GRect(30, 14, 50, 26)), 20 * 12);
  EXPECT_EQ(Count(round, GRect(30, 14, 50, 26)), 20 * 12);
  // An open line has no join at its ends and the pen's ends there: flat,
  // square (half the pen on past each end) or round (a half disc).
  Figure line;
  line.points = {{10, 40}, {70, 40}};
  struct Ends {
    int cap;
    int dots;
  };
  for (const Ends& e : {Ends{1, 60 * 8}, Ends{2, 68 * 8}, Ends{3, 60 * 8}}) {
    GPcl5eCoverage open(GRect(0, 0, 80, 80));
    open.Stroke(line, 8, e.cap, 1, 10, none);
    EXPECT_EQ(Count(open, GRect(0, 0, 80, 80)), e.dots) << e.cap;
  }
  GPcl5eCoverage rounded(GRect(0, 0, 80, 80));
  rounded.Stroke(line, 8, 4, 1, 10, none);
  EXPECT_EQ(Count(rounded, GRect(10, 36, 70, 44)), 60 * 8);
  EXPECT_NEAR(Count(rounded, GRect(0, 0, 10, 80)), 3.14159 * 16 / 2, 4);
  EXPECT_NEAR(Count(rounded, GRect(70, 0, 80, 80)), 3.14159 * 16 / 2, 4);
}

TEST(GPcl5eCoverageTest, TheClipKeepsTheDotsInsideItsRectanglesOrTakesOneAway) {
  GPcl5eCoverage cover(GRect(0, 0, 50, 50));
  cover.Fill({Square(0, 0, 50, 50)}, true);
  cover.KeepInside({GRect(0, 0, 10, 10), GRect(40, 40, 60, 60)});
  EXPECT_EQ(Count(cover, GRect(0, 0, 50, 50)), 200);
  cover.Remove(GRect(0, 0, 5, 10));
  EXPECT_EQ(Count(cover, GRect(0, 0, 50, 50)), 150);
  cover.KeepInside({});
  EXPECT_EQ(Count(cover, GRect(0, 0, 50, 50)), 0);
  EXPECT_TRUE(cover.Bounds().IsEmpty());
}

}  // namespace
