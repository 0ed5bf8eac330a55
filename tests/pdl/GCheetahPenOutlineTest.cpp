// The band a pen paints, as the outlines PCL XL fills in its place under a
// raster operation: which points the outlines cover by the winding rule,
// with each end and join.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pdl/pclxl/GCheetahPenOutline.h"

namespace {

using Outline = GCheetahPenOutline::Outline;

// The winding number of the outlines round the point.
int Winding(const std::vector<Outline>& outlines, double x, double y) {
  int winding = 0;
  for (const Outline& o : outlines) {
    for (size_t i = 0; i < o.size(); ++i) {
      const GShortPoint& a = o[i];
      const GShortPoint& b = o[(i + 1) % o.size()];
      const double cross = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
      if (a.y <= y && b.y > y && cross > 0) ++winding;
      if (b.y <= y && a.y > y && cross < 0) --winding;
    }
  }
  return winding;
}

struct Probe {
  double x, y;
  bool covered;
};

struct PenCase {
  const char* name;
  int cap, join;
  std::vector<Probe> probes;
};

// An open corner: right along y = 0 to (1000, 0), then down to (1000,
// 1000), a pen 100 wide.
TEST(GCheetahPenOutlineTest, AnOpenCornerIsCoveredAsItsEndsAndJoinSay) {
  const PenCase cases[] = {
      {"flat ends, mitred", 0, 0,
       {{500, 40, true}, {500, -40, true}, {500, 60, false}, {-10, 0, false}, {1000, 1010, false},
        {1045, -45, true}, {1000, 500, true}, {960, 500, true}, {1060, 500, false}}},
      {"square ends, bevelled", 2, 2,
       {{-40, 0, true}, {-60, 0, false}, {1000, 1040, true}, {1045, -45, false}, {1020, -20, true}}},
      {"round ends and join", 1, 1,
       {{-40, 0, true}, {-40, -40, false}, {1035, -35, true}, {1045, -45, false}, {1000, 1045, true}}},
      {"triangular ends, no join", 3, 3,
       {{-40, 0, true}, {-40, 30, false}, {1045, -45, false}, {1030, -30, false}}},
      // Without joins each piece ends as the caps say.
      {"square ends, no join", 2, 3, {{1045, -45, true}, {1000, -45, true}}},
      {"flat ends, no join", 0, 3, {{1045, -45, false}, {1000, -45, false}, {1045, 0, true}}},
  };
  for (const PenCase& c : cases) {
    SCOPED_TRACE(c.name);
    GCheetahPenOutline figure;
    figure.MoveTo(0, 0);
    figure.LineTo(1000, 0, 0, 0);
    figure.LineTo(1000, 1000, 1000, 0);
    GCheetahPenOutline::Pen pen;
    pen.width = 100;
    pen.cap = c.cap;
    pen.join = c.join;
    const std::vector<Outline> outlines = figure.Stroke(pen);
    for (const Probe& p : c.probes)
      EXPECT_EQ(Winding(outlines, p.x, p.y) != 0, p.covered) << "at " << p.x << ", " << p.y;
  }
}

// Every outline runs the same way round, so that where pieces overlap
// (a turn back, the joins over the pieces) the winding rule still covers
// the point: no winding number is negative, and none is 0 on the line.
TEST(GCheetahPenOutlineTest, OverlappingPiecesAddUp) {
  GCheetahPenOutline figure;
  figure.MoveTo(0, 0);
  figure.LineTo(1000, 0, 0, 0);
  figure.LineTo(0, 60, 1000, 0);  // back, almost over the first piece
  figure.LineTo(500, 900, 0, 60);
  GCheetahPenOutline::Pen pen;
  pen.width = 80;
  pen.join = 1;
  const std::vector<Outline> outlines = figure.Stroke(pen);
  for (double x = -100; x <= 1100; x += 7)
    for (double y = -100; y <= 1000; y += 7) ASSERT_GE(Winding(outlines, x, y), 0) << x << ", " << y;
  for (double x = 10; x < 990; x += 10) EXPECT_NE(Winding(outlines, x, 0), 0) << x;
}

// A closed figure has no ends: its first point is joined like the others;
// curves and ellipses are covered along their line and not inside.
TEST(GCheetahPenOutlineTest, ClosedFiguresCurvesAndEllipses) {
  GCheetahPenOutline::Pen pen;
  pen.width = 60;
  {
    GCheetahPenOutline rect;
    rect.Rectangle(GRect(0, 0, 1000, 500));
    const std::vector<Outline> outlines = rect.Stroke(pen);
    EXPECT_NE(Winding(outlines, -25, -25), 0);  // the mitred first corner
    EXPECT_NE(Winding(outlines, 1025, 525), 0);
    EXPECT_EQ(Winding(outlines, 500, 250), 0);
    EXPECT_EQ(Winding(outlines, -40, 250), 0);
  }
  {
    GCheetahPenOutline curve;
    curve.MoveTo(0, 0);
    curve.CurveTo({0, 400}, {800, 400}, {800, 0}, 0, 0);
    const std::vector<Outline> outlines = curve.Stroke(pen);
    EXPECT_NE(Winding(outlines, 400, 300), 0);  // the curve's middle
    EXPECT_EQ(Winding(outlines, 400, 200), 0);
    EXPECT_EQ(Winding(outlines, 400, 340), 0);
  }
  {
    GCheetahPenOutline ellipse;
    ellipse.Ellipse(GRect(0, 0, 1000, 600));
    const std::vector<Outline> outlines = ellipse.Stroke(pen);
    for (const Probe& p : {Probe{1000, 300, true}, Probe{500, 0, true}, Probe{0, 300, true}, Probe{500, 600, true},
                           Probe{500, 300, false}, Probe{1040, 300, false}, Probe{500, 50, false}})
      EXPECT_EQ(Winding(outlines, p.x, p.y) != 0, p.covered) << "at " << p.x << ", " << p.y;
  }
}

// A dashed pen's band lies along its dashes alone, the pattern taken from
// its offset on, an odd count of lengths turning dashes into gaps each
// time round, and afresh at each figure.
TEST(GCheetahPenOutlineTest, ADashedPenCoversItsDashesAlone) {
  struct DashCase {
    const char* name;
    std::vector<double> dashes;
    double phase;
    std::vector<double> on, off;
  };
  const DashCase cases[] = {
      {"dash and gap", {200, 100}, 0, {100, 350, 650}, {250, 550, 850}},
      {"from an offset", {200, 100}, 50, {100, 300, 600}, {200, 500, 800}},
      {"one length", {100}, 0, {50, 250, 450}, {150, 350, 550}},
  };
  for (const DashCase& c : cases) {
    SCOPED_TRACE(c.name);
    GCheetahPenOutline figures;
    figures.MoveTo(0, 0);
    figures.LineTo(1000, 0, 0, 0);
    figures.MoveTo(0, 500);
    figures.LineTo(1000, 500, 0, 500);
    GCheetahPenOutline::Pen pen;
    pen.width = 20;
    pen.dashes = c.dashes;
    pen.dashPhase = c.phase;
    const std::vector<Outline> outlines = figures.Stroke(pen);
    for (double y : {0.0, 500.0}) {
      for (double x : c.on) EXPECT_NE(Winding(outlines, x, y), 0) << x << ", " << y;
      for (double x : c.off) EXPECT_EQ(Winding(outlines, x, y), 0) << x << ", " << y;
    }
  }
}

}  // namespace
