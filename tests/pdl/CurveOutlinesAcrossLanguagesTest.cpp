// The outlines of curves as the interpreters render them, alike in every
// printer language: a closed path strokes the segment that closes each of
// its figures (solid, or dashed with the pattern running on along it) and
// joins it to the figure's start, and a wide pen's curves meet at a sharp
// corner with the pen's join (a mitre's point within the limit), as the
// curves' tangents meet there.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphics/GBrush.h"
#include "graphics/GCap.h"
#include "graphics/GPathGraphic.h"
#include "graphics/GPen.h"
#include "graphics/GShapeGraphic.h"
#include "support/shared/JobDriver.h"

namespace {

using qvtest::JobDriver;
using qvtest::JobPage;
using qvtest::PdlLanguage;

// A black pen (dashed when `dashes` holds lengths, from `offset` into the
// pattern) with flat caps and the join, no brush.
GGraphicBundle* OutlineBundle(int width, std::vector<int16_t> dashes, GJoint* join, int16_t offset = 0) {
  GGraphicBundle* bundle = qvtest::Pcl5OutlineBundle(width, dashes, offset);
  bundle->SetLineJoin(join);
  return bundle;
}

// A path of figures of curves (each a start, then three points a curve),
// closed or not.
GPathGraphic* CurvesPath(const std::vector<std::vector<GShortPoint>>& figures, bool closed, GGraphicBundle* bundle) {
  auto* path = new GPathGraphic(bundle, nullptr);
  for (const std::vector<GShortPoint>& figure : figures) {
    std::vector<GShortPoint> points = figure;
    auto* curves = new GPolyBezierGraphic(GPointList(points.data(), static_cast<uint32_t>(points.size()), false),
                                          nullptr, nullptr);
    curves->PinResources();
    path->AddChild(curves);
  }
  if (closed) path->Close();
  return path;
}

// The three sides of a U from its bottom left corner up, across and down
// (straight curves: their control points lie on their ends), shifted by
// dx; the closing segment is its bottom, 1200 dots from right to left,
// after 2800 dots of the other sides.
std::vector<GShortPoint> OpenBox(int16_t dx) {
  const GShortPoint a(static_cast<int16_t>(600 + dx), 1400), b(static_cast<int16_t>(600 + dx), 600),
      c(static_cast<int16_t>(1800 + dx), 600), d(static_cast<int16_t>(1800 + dx), 1400);
  return {a, a, b, b, b, c, c, c, d, d};
}

class CurveOutlinesTest : public ::testing::TestWithParam<PdlLanguage> {};

TEST_P(CurveOutlinesTest, AClosedPathStrokesTheSegmentThatClosesEachFigure) {
  // Top: the U with a solid pen, closed; the same dashed (200 on, 100
  // off), closed. Right: two figures of bent curves in one closed path,
  // neither ending on its start, and below them such a figure with a thin
  // dashed pen (whose curves PCL 5e sends as curves, not chords). Below: the U
  // left open, and the dashed U closed with its pattern starting 250 dots
  // in, in a gap (the pen goes up over its rest).
  JobDriver job(GetParam());
  const std::vector<JobPage> pages(1);
  const std::vector<GShortPoint> bent = {{3600, 2800}, {4400, 2600}, {4600, 3300}, {3800, 3400}};
  const std::vector<GShortPoint> bent2 = {{3600, 3700}, {4400, 3500}, {4600, 4200}, {3800, 4300}};
  const std::vector<GShortPoint> thin = {{3600, 4700}, {4400, 4500}, {4600, 5200}, {3800, 5300}};
  const auto lower = [](std::vector<GShortPoint> points) {
    for (GShortPoint& p : points) p.y = static_cast<int16_t>(p.y + 2400);
    return points;
  };
  ASSERT_EQ(job.PrintDocument(pages, [&](size_t) {
    const auto mitre = [] { return new GMiterJoint(10, nullptr); };
    std::vector<GCommand*> drawn;
    drawn.push_back(CurvesPath({thin}, true, OutlineBundle(10, {200, 100}, mitre())));
    drawn.push_back(CurvesPath({OpenBox(0)}, true, OutlineBundle(60, {}, mitre())));
    drawn.push_back(CurvesPath({OpenBox(1800)}, true, OutlineBundle(40, {200, 100}, mitre())));
    drawn.push_back(CurvesPath({bent, bent2}, true, OutlineBundle(60, {}, mitre())));
    drawn.push_back(CurvesPath({lower(OpenBox(0))}, false, OutlineBundle(60, {}, mitre())));
    drawn.push_back(CurvesPath({lower(OpenBox(1800))}, true, OutlineBundle(40, {200, 100}, mitre(), 250)));
    return drawn;
  }), 0);
  const qvtest::RenderedJob rendered = job.Render(job.LastJobBytes(), "closed_paths", 600);
  ASSERT_EQ(rendered.pages.size(), 1u);
  const qvtest::GrayPage& page = rendered.pages[0];
  const struct {
    const char* what;
    int x, y;
    bool dark;
  } points[] = {
      {"the solid U's closing segment", 1200, 1400, true},
      {"the mitre where it meets the start", 585, 1415, true},
      {"the mitre where it leaves the last side", 1815, 1415, true},
      // The pattern runs on from 2800 dots: the dash of 100 dots left
      // when the closing starts, a gap, a dash, a gap.
      {"the dash the last side's runs on into", 1800 + 1750, 1400, true},
      {"the gap after it", 1800 + 1650, 1400, false},
      {"the next dash", 1800 + 1500, 1400, true},
      {"the gap after that", 1800 + 1350, 1400, false},
      {"the closing of the first bent figure", 3700, 3100, true},
      {"the closing of the second", 3700, 4000, true},
      {"the open U's bottom, left open", 1200, 3800, false},
      {"its start, ended by a flat cap", 585, 3815, false},
      // From 250 dots in, the closing starts 50 dots into a dash: 150 of
      // it, a gap, a dash, a gap.
      {"the closing's first dash, from a gap", 1800 + 1725, 3800, true},
      {"the gap after it, from a gap", 1800 + 1600, 3800, false},
      {"the next dash, from a gap", 1800 + 1450, 3800, true},
      {"the gap after that, from a gap", 1800 + 1300, 3800, false},
  };
  for (const auto& p : points) EXPECT_EQ(JobDriver::DarkAt(page, pages[0], 600, p.x, p.y), p.dark) << p.what;
  // The thin pen's closing, 632 dots from (3800, 5300) to (3600, 4700):
  // where its dashes fall depends on the curve's length before it, but
  // two thirds of it are dashes.
  int dark = 0, read = 0;
  for (double t = 0.1; t < 0.9; t += 0.02, ++read)
    dark += JobDriver::DarkAt(page, pages[0], 600, static_cast<int>(3800 - 200 * t), static_cast<int>(5300 - 600 * t)) ? 1 : 0;
  EXPECT_GT(dark, read / 3) << "the closing of the thin pen's figure, dashed";
}

TEST_P(CurveOutlinesTest, AWidePensCurvesMeetAtASharpCornerWithThePensJoin) {
  // Two curves meeting where the path turns back on itself: the first
  // ends heading up and a little left, the second starts down and to the
  // right, 12.8 degrees apart. A mitre (ratio 9, within the limit of 10)
  // points up and to the left, 404 dots from the corner at (2407, 793);
  // a bevel or round join has no point there. (PCL 5e sent the ends of
  // wide pens' curves as chords a few degrees off the curves' tangents,
  // which bevelled the corner.)
  const std::vector<GShortPoint> curve = {{2396, 934}, {2429, 571}, {2413, 819}, {2407, 793},
                                          {2605, 1199}, {2123, 563}, {2327, 951}};
  const struct {
    const char* what;
    int16_t dx;
    GJoint* join;
    bool point;
  } joins[] = {
      {"mitred", 0, new GMiterJoint(10, nullptr), true},
      {"bevelled", 1000, new GJoint(2, nullptr), false},
      {"round", 2000, new GJoint(1, nullptr), false},
  };
  JobDriver job(GetParam());
  const std::vector<JobPage> pages(1);
  ASSERT_EQ(job.PrintDocument(pages, [&](size_t) {
    std::vector<GCommand*> drawn;
    for (const auto& j : joins) {
      std::vector<GShortPoint> moved = curve;
      for (GShortPoint& p : moved) p.x = static_cast<int16_t>(p.x + j.dx);
      drawn.push_back(CurvesPath({moved}, false, OutlineBundle(90, {}, j.join)));
    }
    return drawn;
  }), 0);
  const qvtest::RenderedJob rendered = job.Render(job.LastJobBytes(), "curve_corner", 100);
  ASSERT_EQ(rendered.pages.size(), 1u);
  for (const auto& j : joins) {
    // Points along the mitre from the corner toward its tip, (2272, 412):
    // well inside it, and past the tip.
    EXPECT_EQ(JobDriver::DarkAt(rendered.pages[0], pages[0], 100, 2333 + j.dx, 583), j.point) << j.what;
    EXPECT_EQ(JobDriver::DarkAt(rendered.pages[0], pages[0], 100, 2300 + j.dx, 490), j.point) << j.what;
    EXPECT_FALSE(JobDriver::DarkAt(rendered.pages[0], pages[0], 100, 2255 + j.dx, 365)) << j.what << ", past the tip";
  }
}

TEST_P(CurveOutlinesTest, AWidePenSweepsRoundWhereACurveTurnsBack) {
  // Curves that turn back within a segment far tighter than half the pen,
  // with less than half the pen's width of stroke on either side of the
  // turn: a hook round (1981, 712.6) whose one dash of 76 dots starts 36
  // dots before the turn and ends 36 past it, mitred and bevelled, and a
  // short hook round (1981, 1712.5) 20 and 29 dots long either side of
  // its turn. The other languages stroke the pieces of a curve joined
  // round, so the pen's width sweeps round the turn: a disc of its half
  // width about the turn's point is ink, on the inside of the turn as on
  // the outside. (PCL 5e joined its chords with the pen's join, which
  // left the inside of the turn bare in spokes.)
  const std::vector<GShortPoint> hook = {{1945, 729}, {2013, 699}, {2014, 710}, {1681, 754}};
  const std::vector<GShortPoint> shortHook = {{1963, 1721}, {1986, 1711}, {1991, 1710}, {1952, 1715}};
  const struct {
    const char* what;
    const std::vector<GShortPoint>* curve;
    int16_t dx;
    std::vector<int16_t> dashes;
    GJoint* join;
    double x, y;  // the point the curve turns back round
  } strokes[] = {
      {"the mitred dash", &hook, 0, {76, 260}, new GMiterJoint(10, nullptr), 1981, 712.6},
      {"the bevelled dash", &hook, 1000, {76, 260}, new GJoint(2, nullptr), 2981, 712.6},
      {"the short hook", &shortHook, 0, {}, new GMiterJoint(10, nullptr), 1980.8, 1712.5},
  };
  const int width = 146;
  JobDriver job(GetParam());
  const std::vector<JobPage> pages(1);
  ASSERT_EQ(job.PrintDocument(pages, [&](size_t) {
    std::vector<GCommand*> drawn;
    for (const auto& s : strokes) {
      std::vector<GShortPoint> moved = *s.curve;
      for (GShortPoint& p : moved) p.x = static_cast<int16_t>(p.x + s.dx);
      drawn.push_back(CurvesPath({moved}, false, OutlineBundle(width, s.dashes, s.join)));
    }
    return drawn;
  }), 0);
  const qvtest::RenderedJob rendered = job.Render(job.LastJobBytes(), "curve_turning_back", 600);
  ASSERT_EQ(rendered.pages.size(), 1u);
  for (const auto& s : strokes) {
    const double r = width / 2.0;
    // All round the turn's point, within the pen's reach.
    for (int degrees = 0; degrees < 360; degrees += 30) {
      const double a = degrees * 3.141592653589793 / 180;
      EXPECT_TRUE(JobDriver::DarkAt(rendered.pages[0], pages[0], 600, static_cast<int>(s.x + 0.8 * r * std::cos(a)),
                                    static_cast<int>(s.y + 0.8 * r * std::sin(a))))
          << s.what << ", " << degrees << " degrees round the turn";
    }
    // Beyond the pen's reach on the outside of the turn (its legs lie to
    // the left).
    for (int degrees : {-45, 0, 45}) {
      const double a = degrees * 3.141592653589793 / 180;
      EXPECT_FALSE(JobDriver::DarkAt(rendered.pages[0], pages[0], 600, static_cast<int>(s.x + 1.2 * r * std::cos(a)),
                                     static_cast<int>(s.y + 1.2 * r * std::sin(a))))
          << s.what << ", past the pen " << degrees << " degrees round the turn";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, CurveOutlinesTest, ::testing::ValuesIn(qvtest::kAllLanguages),
                         [](const ::testing::TestParamInfo<PdlLanguage>& info) {
                           return std::string(qvtest::LanguageName(info.param));
                         });

}  // namespace
