// Lines and curves from far beyond one edge of the page to far beyond the
// other print where they run, in every printer language: a step of more
// than 32767 dots (about 54.6 inches at 600 dpi) between two points of a
// polyline, a polygon's edge or a curve, across the whole of the 16-bit
// range, is as much a part of the drawing as a short one. Read on the page
// where the line crosses it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphics/GPathGraphic.h"
#include "graphics/GShapeGraphic.h"
#include "support/shared/JobDriver.h"

namespace long_steps_across_languages {

using qvtest::JobDriver;
using qvtest::JobPage;
using qvtest::PdlLanguage;

constexpr int kDpi = 100;
constexpr int16_t kFar = 30000;  // dots beyond the page on either side
constexpr int16_t kPen = 24;

// The curve of the page: from far left to far right, its control points a
// third of the way along each, so that x runs evenly with the curve's
// parameter, and y swings 600 dots about its line.
constexpr int16_t kCurveY = 3600;
double CurveY(double x) {
  const double t = (x + kFar) / (2.0 * kFar);
  const double y1 = kCurveY - 600, y2 = kCurveY + 600;
  return (1 - t) * (1 - t) * (1 - t) * kCurveY + 3 * (1 - t) * (1 - t) * t * y1 + 3 * (1 - t) * t * t * y2 +
         t * t * t * kCurveY;
}

// A path of straight curves, as a page file's polyline is drawn.
GCommand* StraightPath(std::initializer_list<GShortPoint> points) {
  std::vector<GShortPoint> curve{*points.begin()};
  for (auto p = points.begin() + 1; p != points.end(); ++p) curve.insert(curve.end(), {*(p - 1), *p, *p});
  GPointList list(curve.data(), static_cast<uint32_t>(curve.size()), false);
  auto* path = new GPathGraphic(qvtest::JobBundle(kPen, -1), nullptr);
  auto* lines = new GPolyBezierGraphic(list, nullptr, nullptr);
  lines->PinResources();
  path->AddChild(lines);
  return path;
}

std::vector<GCommand*> LongSteps() {
  std::vector<GCommand*> commands;
  // Across and down the page, each a single step.
  commands.push_back(StraightPath({{static_cast<int16_t>(-kFar), 1200}, {kFar, 1200}}));
  commands.push_back(StraightPath({{1000, static_cast<int16_t>(-kFar)}, {1000, kFar}}));
  // A thin band whose long edges are single steps, filled.
  commands.push_back(qvtest::JobPolygon(
      {{static_cast<int16_t>(-kFar), 2200}, {kFar, 2200}, {kFar, 2300}, {static_cast<int16_t>(-kFar), 2300}},
      qvtest::JobBundle(-1, 0)));
  // The curve.
  std::vector<GShortPoint> curve = {{static_cast<int16_t>(-kFar), kCurveY},
                                    {static_cast<int16_t>(-kFar / 3), kCurveY - 600},
                                    {static_cast<int16_t>(kFar / 3), kCurveY + 600},
                                    {kFar, kCurveY}};
  GPointList list(curve.data(), static_cast<uint32_t>(curve.size()), false);
  auto* curves = new GPolyBezierGraphic(list, qvtest::JobBundle(kPen, -1), nullptr);
  curves->PinResources();
  commands.push_back(curves);
  return commands;
}

class LongStepsTest : public ::testing::TestWithParam<PdlLanguage> {};

TEST_P(LongStepsTest, ALineLongerThanSixteenBitsOfDotsPrintsAcrossThePage) {
  JobDriver job(GetParam());
  const JobPage sheet;
  ASSERT_EQ(job.PrintDocument({sheet}, [](size_t) { return LongSteps(); }), 0);
  const qvtest::RenderedJob rendered = job.Render(job.LastJobBytes(), "long_steps", kDpi);
  ASSERT_EQ(rendered.pages.size(), 1u);
  const qvtest::GrayPage& page = rendered.pages[0];
  // Dark somewhere within a pen's width of the point, across the line.
  const auto inkNear = [&](int x, double y, bool across) {
    for (int d = -kPen; d <= kPen; d += 6)
      if (JobDriver::DarkAt(page, sheet, kDpi, across ? x + d : x, static_cast<int>(std::lround(y)) + (across ? 0 : d)))
        return true;
    return false;
  };
  for (int x = 300; x <= 4500; x += 600) {
    SCOPED_TRACE("at x " + std::to_string(x));
    EXPECT_TRUE(inkNear(x, 1200, false)) << "the line across";
    EXPECT_TRUE(JobDriver::DarkAt(page, sheet, kDpi, x, 2250)) << "the band";
    EXPECT_TRUE(inkNear(x, CurveY(x), false)) << "the curve";
    EXPECT_FALSE(JobDriver::DarkAt(page, sheet, kDpi, x, 1700)) << "between the line and the band";
  }
  for (int y = 300; y <= 6000; y += 600) {
    if (std::abs(y - 1200) < 100 || std::abs(y - 2250) < 100 || std::abs(y - kCurveY) < 700) continue;
    SCOPED_TRACE("at y " + std::to_string(y));
    EXPECT_TRUE(inkNear(1000, y, true)) << "the line down";
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, LongStepsTest, ::testing::ValuesIn(qvtest::kAllLanguages),
                         [](const ::testing::TestParamInfo<PdlLanguage>& info) {
                           return std::string(qvtest::LanguageName(info.param));
                         });

}  // namespace long_steps_across_languages
