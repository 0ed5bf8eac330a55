// The PCL 5e generator's arcs, chords, pies and scan lines, the page's
// default graphics state and the colour set-up, judged by the independent
// PCL interpreter where it can render them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/GCap.h"
#include "graphics/GClip.h"
#include "graphics/GFillMode.h"
#include "graphics/GPathGraphic.h"
#include "graphics/GRasterOperationCodes.h"
#include "graphics/GShapeGraphic.h"
#include "graphics/GTransformAttribute.h"
#include "model/GFeatureIds.h"
#include "model/GGraphicBundle.h"
#include "model/GState.h"
#include "support/pdljudge/Pcl5ClipJudge.h"
#include "support/shared/Pcl5JobDriver.h"
#include "support/shared/PclInterpreter.h"

namespace {

using qvtest::Pcl5Bundle;
using qvtest::Pcl5JobDriver;
using qvtest::Pcl5PageSpec;

constexpr int kShapesDpi = 100;

// The gray at a point of the drawing (dots at 600 dpi from the imageable
// origin) of a portrait Letter page rendered at kShapesDpi.
int Pcl5ShapeSample(const qvtest::GrayPage& page, int x, int y) {
  const GShortPoint origin = qvtest::Pcl5ImageableOrigin(qvtest::kPcl5LetterId, 0);
  return page.At((x + origin.x) * kShapesDpi / 600, (y + origin.y) * kShapesDpi / 600);
}

// Sets the pen (width in dots, black; none when negative) and the brush
// (the gray given; none when negative) straight through the peripheral
// interface.
void Pcl5UsePaints(GPcl5e& generator, int penWidth, int brushGray) {
  if (penWidth >= 0) {
    GPen pen(penWidth, qvtest::Pcl5Paint(0, 0, 0), nullptr);
    ASSERT_EQ(generator.SetPen(&pen), 0);
  } else {
    GNoPen pen(nullptr);
    ASSERT_EQ(generator.SetNoPen(&pen), 0);
  }
  if (brushGray >= 0) {
    const auto g = static_cast<uint8_t>(brushGray);
    GBrush brush(qvtest::Pcl5Paint(g, g, g), nullptr);
    ASSERT_EQ(generator.SetBrush(&brush), 0);
  } else {
    GNoBrush brush(nullptr);
    ASSERT_EQ(generator.SetNoBrush(&brush), 0);
  }
}

// A shape of the bounding box with radial start and end points.
std::unique_ptr<GShapeGraphic> Pcl5ArcShape(const GRect& box, GShortPoint start, GShortPoint end) {
  std::unique_ptr<GShapeGraphic> shape = std::make_unique<GRectangleGraphic>(box, nullptr, nullptr);
  shape->SetStartPoint(start);
  shape->SetEndPoint(end);
  shape->SetArcDirection(0);
  return shape;
}

// A scan-line graphic: point 0 carries the row y, the others are runs
// (x1, x2). A poly-Bezier graphic keeps its points after the first (its
// start point) as they are.
std::unique_ptr<GShapeGraphic> Pcl5ScanRow(int16_t y, std::initializer_list<GShortPoint> runs) {
  std::vector<GShortPoint> points{GShortPoint(0, 0), GShortPoint(0, y)};
  points.insert(points.end(), runs.begin(), runs.end());
  auto* data = new GShortPoint[points.size()];
  std::copy(points.begin(), points.end(), data);
  const GPointList list(data, static_cast<uint32_t>(points.size()), true);
  return std::make_unique<GPolyBezierGraphic>(list, nullptr, nullptr);
}

// One page drawn by the callback, rendered; the page, or an empty one
// after a failed assertion.
qvtest::GrayPage Pcl5RenderOnePage(Pcl5JobDriver& job, const std::string& name,
                                   const std::function<void(Pcl5JobDriver&)>& draw) {
  const std::string interpreter = qvtest::PclInterpreter();
  if (!qvtest::HaveJudge(!interpreter.empty(), qvtest::kNoInterpreter)) return qvtest::GrayPage(std::string());
  EXPECT_EQ(job.StartDocument(), 0);
  EXPECT_EQ(job.StartPage(Pcl5PageSpec()), 0);
  draw(job);
  EXPECT_EQ(job.EndPage(), 0);
  EXPECT_EQ(job.EndDocument(), 0);
  qvtest::RenderedJob rendered = qvtest::RenderPcl(interpreter, job.Bytes(), name, kShapesDpi);
  EXPECT_EQ(rendered.errors, "");
  EXPECT_EQ(rendered.pages.size(), 1u);
  return rendered.pages.empty() ? qvtest::GrayPage(std::string()) : rendered.pages[0];
}

// ---- Arcs, chords and pies ----

TEST(GPcl5eArcs, PieChordAndArcRenderTheirQuarters) {
  Pcl5JobDriver job;
  const qvtest::GrayPage page = Pcl5RenderOnePage(job, "arcs", [](Pcl5JobDriver& j) {
    // Filled black, no pen: a pie from the right (0 degrees) to the top
    // (90 degrees), counter-clockwise on the page.
    Pcl5UsePaints(*j.generator, -1, 0);
    auto pie = Pcl5ArcShape(GRect(600, 600, 1800, 1800), GShortPoint(1800, 1200), GShortPoint(1200, 600));
    ASSERT_EQ(j.generator->DrawPie(pie.get()), 0);
    // A chord of the same quarter: the segment between the arc and the
    // line from the right to the top.
    auto chord = Pcl5ArcShape(GRect(2400, 600, 3600, 1800), GShortPoint(3600, 1200), GShortPoint(3000, 600));
    ASSERT_EQ(j.generator->DrawChord(chord.get()), 0);
    // Stroked, no brush: the arc from the top to the left.
    Pcl5UsePaints(*j.generator, 24, -1);
    auto arc = Pcl5ArcShape(GRect(600, 2400, 1800, 3600), GShortPoint(1200, 2400), GShortPoint(600, 3000));
    ASSERT_EQ(j.generator->DrawArc(arc.get()), 0);
  });
  ASSERT_GT(page.width, 0);
  // Pie: inside the upper-right quarter, nothing in the other three.
  EXPECT_LT(Pcl5ShapeSample(page, 1450, 950), 64);
  EXPECT_GT(Pcl5ShapeSample(page, 950, 950), 192);
  EXPECT_GT(Pcl5ShapeSample(page, 950, 1450), 192);
  EXPECT_GT(Pcl5ShapeSample(page, 1450, 1450), 192);
  // Chord: the outer part of the quarter is filled, the part next to the
  // centre (beyond the chord's line) is not.
  EXPECT_LT(Pcl5ShapeSample(page, 3000 + 380, 1200 - 380), 64);
  EXPECT_GT(Pcl5ShapeSample(page, 3000 + 150, 1200 - 150), 192);
  EXPECT_GT(Pcl5ShapeSample(page, 2700, 1500), 192);
  // Arc: its middle (135 degrees) is marked, the opposite side is not, and
  // it is not filled.
  auto darkest = [&page](int x, int y) {
    int value = 255;
    for (int dy = -12; dy <= 12; dy += 6)
      for (int dx = -12; dx <= 12; dx += 6) value = std::min(value, Pcl5ShapeSample(page, x + dx, y + dy));
    return value;
  };
  EXPECT_LT(darkest(1200 - 424, 3000 - 424), 128);
  EXPECT_GT(darkest(1200 + 424, 3000 + 424), 192);
  EXPECT_GT(Pcl5ShapeSample(page, 1000, 2800), 192);
}

// ---- Curves ----

// Curves whose control points lie on their ends are lines, which take the
// pen's joins (the printer mitres the corner between two curves whatever
// the join); a run of lines, a curve and another line goes as lines, a
// curve and a line, each where it stands.
TEST(GPcl5eCurves, StraightCurvesGoAsLinesAndTheOthersAsCurves) {
  Pcl5JobDriver job;
  size_t before = 0;
  const qvtest::GrayPage page = Pcl5RenderOnePage(job, "straight-curves", [&](Pcl5JobDriver& j) {
    // A pen narrow enough that its curves go as curves (a wide one's go as
    // chords).
    Pcl5UsePaints(*j.generator, 10, -1);
    before = j.Bytes().size();
    std::vector<GShortPoint> points = {{600, 600},   {600, 600},   {1800, 600},  {1800, 600}, {2400, 600},
                                       {2400, 1800}, {1800, 1800}, {1800, 1800}, {600, 1800}, {600, 1800}};
    GPolyBezierGraphic curves(GPointList(points.data(), static_cast<uint32_t>(points.size()), false), nullptr,
                              nullptr);
    ASSERT_EQ(j.generator->DrawPolyBezier(&curves), 0);
  });
  ASSERT_GT(page.width, 0);
  const std::string written = job.Bytes().substr(before);
  EXPECT_NE(written.find("PD1800,600BZ2400,600,2400,1800,1800,1800PD600,1800"), std::string::npos)
      << ::testing::PrintToString(written);
  // Both lines, and the curve through its middle, well right of the
  // chord between its ends.
  EXPECT_LT(Pcl5ShapeSample(page, 1200, 600), 128);
  EXPECT_LT(Pcl5ShapeSample(page, 1200, 1800), 128);
  EXPECT_LT(Pcl5ShapeSample(page, 2250, 1200), 128);
  EXPECT_GT(Pcl5ShapeSample(page, 1900, 1200), 192);
}

// ---- Scan lines ----

TEST(GPcl5eScanLines, RunsAreRelativeRectanglesOfTheirRow) {
  Pcl5JobDriver job;
  ASSERT_EQ(job.StartDocument(), 0);
  ASSERT_EQ(job.StartPage(Pcl5PageSpec()), 0);
  Pcl5UsePaints(*job.generator, -1, 0);
  const size_t before = job.Bytes().size();
  ASSERT_EQ(job.generator->BeginScanLines(nullptr), 0);
  auto row = Pcl5ScanRow(700, {{100, 250}, {400, 410}});
  ASSERT_EQ(job.generator->ScanLines(row.get()), 0);
  ASSERT_EQ(job.generator->EndScanLines(nullptr), 0);
  ASSERT_EQ(job.EndPage(), 0);
  const std::string written = job.Bytes().substr(before);
  // Each row is 1.9 dots high at scale 1 (190 / 100), so that rows overlap.
  EXPECT_NE(written.find("PU100,700RR150,1.9PU400,700RR10,1.9"), std::string::npos) << ::testing::PrintToString(written);
}

TEST(GPcl5eScanLines, RenderedRowsFillTheirRunsAndTheClipCutsThem) {
  Pcl5JobDriver job;
  const qvtest::GrayPage page = Pcl5RenderOnePage(job, "scanlines", [](Pcl5JobDriver& j) {
    Pcl5UsePaints(*j.generator, -1, 0);
    GClipToSingleRectangle clip(GRect(0, 0, 1500, 1000), 0, 0, nullptr);
    ASSERT_EQ(j.generator->ClipToRectangle(&clip), 0);
    ASSERT_EQ(j.generator->BeginScanLines(nullptr), 0);
    // Rows 600 to 899: a run wholly inside the clip, one cut by its right
    // edge; rows 1000 on lie below the clip and draw nothing.
    for (int16_t y = 600; y < 1200; ++y) {
      auto row = Pcl5ScanRow(y, {{300, 700}, {1200, 2000}});
      ASSERT_EQ(j.generator->ScanLines(row.get()), 0);
    }
    ASSERT_EQ(j.generator->EndScanLines(nullptr), 0);
  });
  ASSERT_GT(page.width, 0);
  EXPECT_LT(Pcl5ShapeSample(page, 500, 800), 64) << "first run";
  EXPECT_GT(Pcl5ShapeSample(page, 900, 800), 192) << "between the runs";
  EXPECT_LT(Pcl5ShapeSample(page, 1350, 800), 64) << "second run, inside the clip";
  EXPECT_GT(Pcl5ShapeSample(page, 1700, 800), 192) << "second run, cut by the clip";
  EXPECT_GT(Pcl5ShapeSample(page, 500, 1100), 192) << "rows below the clip";
  EXPECT_GT(Pcl5ShapeSample(page, 500, 550), 192) << "above the first row";
}

// ---- Vectors under several clip rectangles or an outside clip ----

namespace {

// A point list the graphic owns.
GPointList Pcl5VClipPoints(const std::vector<GShortPoint>& points) {
  auto* data = new GShortPoint[points.size()];
  std::copy(points.begin(), points.end(), data);
  return GPointList(data, static_cast<uint32_t>(points.size()), true);
}

// An open path that runs to and fro over (left, top, right, bottom) in rows
// 100 dots apart, as straight Bezier segments.
std::unique_ptr<GPathGraphic> Pcl5VClipSerpentine(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  std::vector<GShortPoint> corners;
  bool forward = true;
  for (int16_t y = top; y <= bottom; y = static_cast<int16_t>(y + 100)) {
    corners.emplace_back(forward ? left : right, y);
    corners.emplace_back(forward ? right : left, y);
    forward = !forward;
  }
  std::vector<GShortPoint> points{corners.front()};
  for (size_t i = 1; i < corners.size(); ++i) {
    points.push_back(corners[i - 1]);
    points.push_back(corners[i]);
    points.push_back(corners[i]);
  }
  auto path = std::make_unique<GPathGraphic>(nullptr, nullptr);
  path->AddChild(new GPolyBezierGraphic(Pcl5VClipPoints(points), nullptr, nullptr));
  return path;
}

// The dark pixels in a rectangle (dots from the imageable origin), shrunk
// by the slack.
size_t Pcl5VClipInkIn(const qvtest::GrayPage& page, const GRect& r, int slack) {
  size_t count = 0;
  for (int y = r.top + slack; y < r.bottom - slack; y += 600 / kShapesDpi)
    for (int x = r.left + slack; x < r.right - slack; x += 600 / kShapesDpi)
      count += Pcl5ShapeSample(page, x, y) < 128 ? 1 : 0;
  return count;
}

}  // namespace

// A filled rectangle, a filled polygon, a stroked path and scan lines
// drawn over a clip of several rectangles or an outside clip leave ink
// only where the clip leaves the page visible, and in each visible part
// they cover: they go down once under each visible part's input window (a
// filled rectangle and the scan lines' runs are cut to each part here).
TEST(GPcl5eClippedVectors, SeveralRectanglesAndOutsideClipsCutFillsAndStrokes) {
  QV_NEED_JUDGE(!qvtest::PclInterpreter().empty(), qvtest::kNoInterpreter);
  struct Case {
    const char* name;
    int32_t region;
    std::vector<GRect> rectangles;
    // Visible parts the figures (over 400..2800 by 400..2000) reach into.
    std::vector<GRect> inked;
  };
  const std::vector<Case> cases = {
      {"two", kClipInside, {GRect(600, 600, 1400, 1400), GRect(1800, 900, 2600, 1700)},
       {GRect(600, 600, 1400, 1400), GRect(1800, 900, 2600, 1700)}},
      {"outside", kClipOutside, {GRect(1000, 800, 2000, 1600)},
       {GRect(400, 400, 1000, 2000), GRect(1000, 400, 2000, 800), GRect(1000, 1600, 2000, 2000),
        GRect(2000, 400, 2800, 2000)}},
      {"outside-two", kClipOutside, {GRect(700, 700, 1300, 1900), GRect(1700, 700, 2300, 1300)},
       {GRect(400, 400, 700, 2000), GRect(1300, 700, 1700, 2000), GRect(1700, 1300, 2300, 2000),
        GRect(2300, 400, 2800, 2000), GRect(700, 400, 2300, 700)}},
  };
  struct Figure {
    const char* name;
    std::function<void(GPcl5e&)> draw;
  };
  const std::vector<Figure> figures = {
      {"fill",
       [](GPcl5e& g) {
         Pcl5UsePaints(g, -1, 0);
         GRectangleGraphic rect(GRect(400, 400, 2800, 2000), nullptr, nullptr);
         ASSERT_EQ(g.DrawRectangle(&rect), 0);
       }},
      {"polygon",
       [](GPcl5e& g) {
         Pcl5UsePaints(g, -1, 0);
         GPolygonGraphic polygon(Pcl5VClipPoints({{400, 400}, {2800, 400}, {2800, 2000}, {400, 2000}, {400, 400}}),
                                 nullptr, nullptr);
         ASSERT_EQ(g.DrawPolygon(&polygon), 0);
       }},
      {"stroke",
       [](GPcl5e& g) {
         Pcl5UsePaints(g, 24, -1);
         auto path = Pcl5VClipSerpentine(400, 400, 2800, 2000);
         ASSERT_EQ(g.DrawPath(path.get()), 0);
       }},
      {"scanlines",
       [](GPcl5e& g) {
         Pcl5UsePaints(g, -1, 0);
         ASSERT_EQ(g.BeginScanLines(nullptr), 0);
         for (int16_t y = 400; y < 2000; ++y) {
           auto row = Pcl5ScanRow(y, {{400, 1500}, {1500, 2800}});
           ASSERT_EQ(g.ScanLines(row.get()), 0);
         }
         ASSERT_EQ(g.EndScanLines(nullptr), 0);
       }},
  };
  constexpr int kSlack = 18;  // three dots' rounding and half the pen
  for (const Case& c : cases)
    for (const Figure& f : figures) {
      const std::string name = std::string("pcl5e-vclip-") + c.name + "-" + f.name;
      SCOPED_TRACE(name);
      Pcl5JobDriver job;
      const qvtest::GrayPage page = Pcl5RenderOnePage(job, name, [&](Pcl5JobDriver& j) {
        qvtest::Pcl5ClipTo(*j.generator, c.rectangles, c.region);
        f.draw(*j.generator);
      });
      ASSERT_GT(page.width, 0);
      const std::string png = ::testing::TempDir() + "qv_" + name + "-%d.png";
      EXPECT_TRUE(qvtest::WritePclPng(qvtest::PclInterpreter(), job.Bytes(), png, kShapesDpi));
      RecordProperty(name, png);
      EXPECT_EQ(qvtest::Pcl5InkOutsideTheClip(page, c.rectangles, c.region, kShapesDpi, 0, 2600, kSlack), 0u);
      for (const GRect& r : c.inked)
        EXPECT_GT(Pcl5VClipInkIn(page, r, kSlack), 10u) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

// A clip of many rectangles does not multiply a path by their number:
// past a bound the path goes down once, under the rectangle that bounds
// the visible parts it meets, and leaves no ink beyond that rectangle.
TEST(GPcl5eClippedVectors, APathUnderManyRectanglesGoesDownUnderTheirBounds) {
  std::vector<GRect> stairs;
  for (int k = 0; k < 40; ++k)
    stairs.emplace_back(static_cast<int16_t>(600 + 30 * k), static_cast<int16_t>(600 + 30 * k),
                        static_cast<int16_t>(900 + 30 * k), static_cast<int16_t>(610 + 30 * k));
  const GRect bounds(600, 600, 2070, 1780);
  Pcl5JobDriver job;
  ASSERT_EQ(job.StartDocument(), 0);
  ASSERT_EQ(job.StartPage(Pcl5PageSpec()), 0);
  qvtest::Pcl5ClipTo(*job.generator, stairs, kClipInside);
  Pcl5UsePaints(*job.generator, 24, -1);
  const size_t before = job.Bytes().size();
  auto path = Pcl5VClipSerpentine(400, 400, 2800, 2000);
  ASSERT_EQ(job.generator->DrawPath(path.get()), 0);
  ASSERT_EQ(job.EndPage(), 0);
  ASSERT_EQ(job.EndDocument(), 0);
  const std::string written = job.Bytes().substr(before);
  // The serpentine's straight curves go as lines: its first one once.
  size_t serpentines = 0;
  for (size_t at = written.find("PD2800,400,"); at != std::string::npos; at = written.find("PD2800,400,", at + 1))
    ++serpentines;
  EXPECT_EQ(serpentines, 1u) << ::testing::PrintToString(written);
  // The window of the bounds: its corners the first dots plus one, the last
  // dots less one.
  EXPECT_NE(written.find("IW601,601,2068,1778"), std::string::npos) << ::testing::PrintToString(written);
  QV_NEED_JUDGE(!qvtest::PclInterpreter().empty(), qvtest::kNoInterpreter);
  const qvtest::RenderedJob rendered = qvtest::RenderPcl(qvtest::PclInterpreter(), job.Bytes(), "pcl5e-vclip-many", kShapesDpi);
  ASSERT_EQ(rendered.pages.size(), 1u);
  EXPECT_EQ(qvtest::Pcl5InkOutsideTheClip(rendered.pages[0], {bounds}, kClipInside, kShapesDpi, 0, 2600, 18), 0u);
  EXPECT_GT(Pcl5VClipInkIn(rendered.pages[0], bounds, 18), 10u);
}

// A clip to a path (a diamond here), keeping its inside or its outside:
// a fill over the whole area and a stroke across it leave ink only where
// the path's region is visible, and they cover it (the printer clips to
// one rectangle: the path goes as the bands it covers).
TEST(GPcl5eClippedVectors, AClipToAPathCutsFillsAndStrokesToItsRegion) {
  QV_NEED_JUDGE(!qvtest::PclInterpreter().empty(), qvtest::kNoInterpreter);
  // How far a point lies inside the diamond (1 on its outline).
  const auto diamond = [](int x, int y) { return std::abs(x - 1600) / 1200.0 + std::abs(y - 1200) / 800.0; };
  for (const int32_t region : {kClipInside, kClipOutside})
    for (const bool fill : {true, false}) {
      const std::string name =
          std::string("pcl5e-pathclip-") + (region == kClipInside ? "inside" : "outside") + (fill ? "-fill" : "-stroke");
      SCOPED_TRACE(name);
      Pcl5JobDriver job;
      const qvtest::GrayPage page = Pcl5RenderOnePage(job, name, [&](Pcl5JobDriver& j) {
        auto* shape = new GPathGraphic(nullptr, nullptr);
        shape->AddChild(new GPolygonGraphic(Pcl5VClipPoints({{1600, 400}, {2800, 1200}, {1600, 2000}, {400, 1200}}),
                                            nullptr, nullptr));
        GClipToPath clip(shape, region, kClipWinding, nullptr);
        ASSERT_EQ(j.generator->ClipToPath(&clip), 0);
        if (fill) {
          Pcl5UsePaints(*j.generator, -1, 0);
          GRectangleGraphic rect(GRect(400, 400, 2800, 2000), nullptr, nullptr);
          ASSERT_EQ(j.generator->DrawRectangle(&rect), 0);
        } else {
          Pcl5UsePaints(*j.generator, 24, -1);
          auto path = Pcl5VClipSerpentine(400, 400, 2800, 2000);
          ASSERT_EQ(j.generator->DrawPath(path.get()), 0);
        }
      });
      ASSERT_GT(page.width, 0);
      const std::string png = ::testing::TempDir() + "qv_" + name + "-%d.png";
      EXPECT_TRUE(qvtest::WritePclPng(qvtest::PclInterpreter(), job.Bytes(), png, kShapesDpi));
      RecordProperty(name, png);
      size_t stray = 0, kept = 0, missing = 0;
      // Within the fill, three pixels in from its edges.
      for (int y = 418; y < 1982; y += 600 / kShapesDpi)
        for (int x = 418; x < 2782; x += 600 / kShapesDpi) {
          const double d = diamond(x, y);
          // Points within three pixels of the outline are not read.
          const bool visible = region == kClipInside ? d < 0.97 : d > 1.03;
          const bool hidden = region == kClipInside ? d > 1.03 : d < 0.97;
          const bool ink = Pcl5ShapeSample(page, x, y) < 128;
          if (hidden && ink) ++stray;
          if (visible && ink) ++kept;
          if (visible && !ink && fill) ++missing;
        }
      EXPECT_EQ(stray, 0u);
      EXPECT_GT(kept, 100u);
      EXPECT_EQ(missing, 0u);
    }
}

// ---- Page state ----

TEST(GPcl5ePageState, EachPageStartsFromTheDefaultGraphicsStateAndThePagesTransform) {
  Pcl5JobDriver job;
  auto* defaults = new GState(&GFeatureIds::kGraphicsState);
  defaults->AddChild(new GFillMode(kFillWinding, nullptr));
  job.generator->GetDefaultState()->AddChild(defaults);
  ASSERT_EQ(job.StartDocument(), 0);
  ASSERT_EQ(job.StartPage(Pcl5PageSpec()), 0);
  auto graphics = [&job] { return job.generator->GetStateSection(GFeatureIds::kGraphicsState); };
  auto fillMode = [&] { return dynamic_cast<GFillMode*>(graphics()->FindByClass(GFillModeClassId)); };
  ASSERT_NE(fillMode(), nullptr);
  EXPECT_EQ(fillMode()->GetMode(), kFillWinding);
  // The page leaves its own settings in the current graphics state.
  graphics()->RemoveAllChildren();
  graphics()->AddChild(new GFillMode(kFillEvenOdd, nullptr));
  graphics()->AddChild(new GCap(1, nullptr));
  ASSERT_EQ(job.EndPage(), 0);

  ASSERT_EQ(job.StartPage(Pcl5PageSpec(), new GTransformAttribute(0, GShortPoint(100, 200), GRealPair(0.5f, 0.5f))),
            0);
  ASSERT_NE(fillMode(), nullptr);
  EXPECT_EQ(fillMode()->GetMode(), kFillWinding) << "the default's fill mode again";
  EXPECT_EQ(graphics()->Children().Count(), 2u) << "the default's fill mode and the page's transform";
  EXPECT_NE(graphics()->FindByClass(GTransformAttributeClassId), nullptr);
  ASSERT_EQ(job.EndPage(), 0);
  ASSERT_EQ(job.EndDocument(), 0);
}

// A job starts with the printer's own raster operation, 252 (the source
// or the pattern, whichever inks): a first graphic that asks for another,
// the pattern copy of the n-up filter's frame, sends it; one that asks for
// 252 sends none. With the raster-operation capability (bit 2).
TEST(GPcl5ePageState, TheFirstRasterOperationOfAJobIsSentUnlessItIsThePrintersOwn) {
  struct Case {
    uint16_t code;
    bool sent;
  };
  using namespace GRasterOperationCodes;
  for (const Case c : {Case{kPatternCopy, true}, Case{kSourceOrPattern, false}, Case{kSourceCopy, true}}) {
    SCOPED_TRACE(c.code);
    Pcl5JobDriver job(1u << 2);
    ASSERT_EQ(job.StartDocument(), 0);
    ASSERT_EQ(job.StartPage(Pcl5PageSpec()), 0);
    GGraphicBundle* bundle = Pcl5Bundle(-1, 0);
    bundle->SetRasterOperation(new GRasterOperation(c.code, kRopTernary, nullptr));
    ASSERT_EQ(job.Draw(new GRectangleGraphic(GRect(600, 600, 1200, 1200), bundle, nullptr)), 0);
    ASSERT_EQ(job.EndPage(), 0);
    ASSERT_EQ(job.EndDocument(), 0);
    const std::string code = std::to_string(c.code);
    EXPECT_EQ(job.Bytes().find("MC1," + code) != std::string::npos, c.sent) << "the vectors' merge control";
    EXPECT_EQ(job.Bytes().find("MC1,240") != std::string::npos, c.code == 240);
  }
}

// ---- Colour set-up ----

TEST(GPcl5eColourSetup, ColourJobsSetUpTheNinePalettesAndRenderGrayFills) {
  Pcl5JobDriver job;
  // Print colour as colour: colour mode 1, pen colours in palettes.
  job.extraJobSettings.push_back(qvtest::Value(GFeatureIds::kPrintColorAsGray, 0));
  const qvtest::GrayPage page = Pcl5RenderOnePage(job, "colour", [](Pcl5JobDriver& j) {
    ASSERT_EQ(j.Draw(new GRectangleGraphic(GRect(600, 600, 1200, 1200), Pcl5Bundle(-1, 0), nullptr)), 0);
    ASSERT_EQ(j.Draw(new GRectangleGraphic(GRect(1800, 600, 2400, 1200), Pcl5Bundle(-1, 128), nullptr)), 0);
  });
  EXPECT_EQ(job.generator->ColourMode(), 1);
  const std::string& bytes = job.Bytes();
  for (int id = 1; id <= 9; ++id) {
    const std::string head = "\x1B&p" + std::to_string(id) + "i6c" + std::to_string(id) + "S\x1B*v6W";
    EXPECT_NE(bytes.find(head), std::string::npos) << "palette " << id;
  }
  // Palettes 1 to 3 direct by pixel, 8 bits a primary; 4 to 9 indexed.
  EXPECT_NE(bytes.find(std::string("\x1B*v6W\x02\x03\x08\x08\x08\x08", 11)), std::string::npos);
  EXPECT_NE(bytes.find(std::string("\x1B*v6W\x02\x01\x04\x08\x08\x08", 11)), std::string::npos);
  ASSERT_GT(page.width, 0);
  EXPECT_LT(Pcl5ShapeSample(page, 900, 900), 64) << "black fill";
  const int gray = Pcl5ShapeSample(page, 2100, 900);
  EXPECT_GT(gray, 64) << "gray fill";
  EXPECT_LT(gray, 192) << "gray fill";
  EXPECT_GT(Pcl5ShapeSample(page, 1500, 900), 192) << "between the fills";
}

}  // namespace
