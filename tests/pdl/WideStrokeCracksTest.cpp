// A wide pen's long stroke, as the interpreters render it: whole, without
// a hairline crack across it. The printer breaks a GL/2 polyline-encoded
// (PE) run every 101 points and does not join the two pieces there, so
// that PCL 5e's wide curves of more than 100 chords (sent as one PE of
// chords) printed a crack up to 2 dots wide across the outside of the
// bend at their 101st point, and the generator's own long polylines a
// notch at their 101st corner. Open curves with and without a brush, with
// a mitred and a bevelled pen, on a page printed at its size and on one
// printed smaller, at 600 and 300 dpi; dashed pens and closed curves (the
// polygon buffer's outline is stroked whole) did not share the fault and
// are drawn beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "graphics/GBrush.h"
#include "graphics/GPen.h"
#include "graphics/GShapeGraphic.h"
#include "support/shared/JobDriver.h"
#include "support/shared/Pcl5JobDriver.h"
#include "support/shared/PclInterpreter.h"
#include "support/pdljudge/PdlCase.h"
#include "support/pdljudge/PdlCaseJudge.h"
#include "support/pdljudge/PdlCaseRendering.h"

namespace {

using qvtest::GrayPage;
using qvtest::PdlCase;
using qvtest::PdlLanguage;
using qvtest::Pcl5JobDriver;
using qvtest::Pcl5PageSpec;
using qvtest::Pcl5Paint;

// The light pixels of the page deep inside ink: more than 3 pixels from
// any light area 3 pixels wide (a crack is a sliver 1 or 2 pixels wide
// across a stroke; the light in a stroke's outline's notches and corners
// lies next to the paper around it).
std::vector<std::pair<int, int>> StrokeDeepLight(const GrayPage& page) {
  // Light with a light 3 x 3 square round it.
  std::vector<char> open(static_cast<size_t>(page.width) * page.height, 0);
  const auto light3 = [&](int x, int y) {
    for (int v = y - 1; v <= y + 1; ++v)
      for (int u = x - 1; u <= x + 1; ++u)
        if (page.Dark(u, v)) return false;
    return true;
  };
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) open[static_cast<size_t>(y) * page.width + x] = light3(x, y) ? 1 : 0;
  const auto opened = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < page.width && y < page.height && open[static_cast<size_t>(y) * page.width + x] != 0;
  };
  std::vector<std::pair<int, int>> deep;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) {
      if (page.Dark(x, y) || opened(x, y)) continue;
      // The squares within 4 pixels: one of them covers a pixel within 3.
      bool near = false;
      for (int v = y - 4; v <= y + 4 && !near; ++v)
        for (int u = x - 4; u <= x + 4 && !near; ++u) near = opened(u, v);
      if (!near) deep.emplace_back(x, y);
    }
  return deep;
}

// Where the page's strokes crack: each pixel of light deep inside ink
// with at least two more within 4 pixels of it (a line of them across a
// stroke, or a row of dots; the interpreter leaves a lone pinhole in a
// stroke now and then), as "x,y" on the rendered page.
std::vector<std::string> StrokeCracks(const GrayPage& page) {
  const std::vector<std::pair<int, int>> light = StrokeDeepLight(page);
  std::vector<std::pair<int, int>> cracks;
  for (const std::pair<int, int>& point : light) {
    const int x = point.first, y = point.second;
    int near = 0;
    for (const auto& [u, v] : light) near += std::abs(u - x) <= 4 && std::abs(v - y) <= 4 ? 1 : 0;
    // One crack is told once.
    if (near >= 3 && std::none_of(cracks.begin(), cracks.end(), [&](const std::pair<int, int>& c) {
          return std::abs(c.first - x) <= 40 && std::abs(c.second - y) <= 40;
        }))
      cracks.emplace_back(x, y);
  }
  std::vector<std::string> where;
  for (const auto& [x, y] : cracks) where.push_back(std::to_string(x) + "," + std::to_string(y));
  return where;
}

// Four smooth waves from (x, y) to the right, 400 units each (64 chords
// a wave for a wide pen): about 260 points, past the 101st and the 202nd.
// Each wave's first control point is its neighbour's second one mirrored.
std::string CrackWaves(int x, int y) {
  std::string points = std::to_string(x) + "," + std::to_string(y);
  for (int i = 0; i < 4; ++i, x += 400) {
    points += " " + std::to_string(x + 133) + "," + std::to_string(y - 300) + " " + std::to_string(x + 267) + "," +
              std::to_string(y + 300) + " " + std::to_string(x + 400) + "," + std::to_string(y);
  }
  return points;
}

// A smooth closed loop of four curves round the box's centre.
std::string CrackLoop(int left, int top, int right, int bottom) {
  const int cx = (left + right) / 2, cy = (top + bottom) / 2;
  const auto at = [](int x, int y) { return std::to_string(x) + "," + std::to_string(y); };
  const int kx = (right - left) * 28 / 100, ky = (bottom - top) * 28 / 100;
  return at(cx, top) + " " + at(cx + kx, top) + " " + at(right, cy - ky) + " " + at(right, cy) + " " +
         at(right, cy + ky) + " " + at(cx + kx, bottom) + " " + at(cx, bottom) + " " + at(cx - kx, bottom) + " " +
         at(left, cy + ky) + " " + at(left, cy) + " " + at(left, cy - ky) + " " + at(cx - kx, top) + " " + at(cx, top);
}

class WideStrokeCracksTest : public ::testing::TestWithParam<PdlLanguage> {};

TEST_P(WideStrokeCracksTest, AWideCurveOfManyChordsIsWhole) {
  // Page 1, printed at its size: on the left a mitred pen of 60 dots, a
  // bevelled one of 160, the pen of 60 over a brush; on the right a dashed
  // pen of 60 with gaps of 120, a closed loop, and a pen of 60 in blue.
  // Page 2, a 4-up sheet's second page: pens of 160 and 60 printed at
  // half their size.
  const std::string text = "document 296=0\npage letter portrait\n"
                           "curve " + CrackWaves(400, 700) + " pen=60/000000 brush=none cap=flat join=miter/10\n"
                           "curve " + CrackWaves(400, 2000) + " pen=160/000000 brush=none cap=flat join=bevel\n"
                           "curve " + CrackWaves(400, 3400) + " pen=60/000000 brush=C8C8C8 cap=flat\n"
                           "curve " + CrackWaves(2600, 700) + " pen=60/000000 brush=none dash=300,120 cap=flat\n"
                           "curve " + CrackLoop(3000, 1700, 4300, 2800) + " closed pen=60/000000 brush=none\n"
                           "curve " + CrackWaves(2600, 3400) + " pen=60/2040C0 brush=none cap=flat\n"
                           "page letter portrait nup=4/1/0\n"
                           "curve " + CrackWaves(400, 1000) + " pen=160/000000 brush=none cap=flat\n"
                           "curve " + CrackWaves(400, 3000) + " pen=60/000000 brush=none cap=flat join=bevel\n";
  const qvtest::RenderedJob rendered = qvtest::RenderPdlCase(text, GetParam(), "wide_stroke_cracks", 600);
  ASSERT_EQ(rendered.pages.size(), 2u);
  for (size_t p = 0; p < rendered.pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    const GrayPage& page = rendered.pages[p];
    // The strokes are there: a wave's 1600 units 60 dots wide on the
    // sheet (30 on the smaller page) are over 100,000 dots of ink.
    EXPECT_GT(page.DarkPixels(), 100000u);
    const std::vector<std::string> cracks = StrokeCracks(page);
    EXPECT_TRUE(cracks.empty()) << "cracks at " << ::testing::PrintToString(cracks);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, WideStrokeCracksTest, ::testing::ValuesIn(qvtest::kAllLanguages),
                         [](const ::testing::TestParamInfo<PdlLanguage>& info) {
                           return std::string(qvtest::LanguageName(info.param));
                         });

// An open run of points, as a line shape carries them (a polygon would
// close itself).
class CrackLineShape : public GRectangleGraphic {
 public:
  explicit CrackLineShape(const std::vector<GShortPoint>& points) : GRectangleGraphic(GRect(), nullptr, nullptr) {
    auto* copy = new GShortPoint[points.size()];
    std::copy(points.begin(), points.end(), copy);
    Points().Reset(copy, static_cast<uint32_t>(points.size()), true);
  }
};

// The generator's own figures at 300 and 600 dpi: a wide curve of many
// chords, and a polyline of 120 points with a solid wide pen (which goes
// as a PE instruction of relative moves when it is short).
TEST(WideStrokeCracksPcl5e, ALongCurveAndALongPolylineAreWholeAtEitherResolution) {
  const std::string gpcl6 = qvtest::PclInterpreter();
  if (!qvtest::HaveJudge(!gpcl6.empty(), qvtest::kNoInterpreter)) return;
  for (const int16_t resolution : {300, 600}) {
    SCOPED_TRACE(std::to_string(resolution) + " dpi");
    const int scale = 600 / resolution;  // drawing units are dots
    std::vector<GShortPoint> waves{{static_cast<int16_t>(200 / scale), static_cast<int16_t>(1000 / scale)}};
    for (int i = 0; i < 4; ++i) {
      const int x = (200 + 400 * i) / scale, y = 1000 / scale, up = 300 / scale;
      waves.emplace_back(static_cast<int16_t>(x + 133 / scale), static_cast<int16_t>(y - up));
      waves.emplace_back(static_cast<int16_t>(x + 267 / scale), static_cast<int16_t>(y + up));
      waves.emplace_back(static_cast<int16_t>(x + 400 / scale), static_cast<int16_t>(y));
    }
    // Steps of 30 units turning by 8 degrees at each corner, 20 corners
    // one way, then 20 the other.
    std::vector<GShortPoint> polyline;
    double x = 200, y = 2400, direction = -0.8;
    for (int i = 0; i < 120; ++i) {
      polyline.emplace_back(static_cast<int16_t>(std::lround(x / scale)), static_cast<int16_t>(std::lround(y / scale)));
      x += 30 * std::cos(direction);
      y += 30 * std::sin(direction);
      direction += (i / 20 % 2 == 0 ? 8 : -8) * 3.141592653589793 / 180;
    }
    Pcl5JobDriver job;
    ASSERT_EQ(job.StartDocument(0, resolution), 0);
    ASSERT_EQ(job.StartPage(Pcl5PageSpec()), 0);
    GNoBrush noBrush(nullptr);
    ASSERT_EQ(job.generator->SetNoBrush(&noBrush), 0);
    // 60 dots at 600 dpi, 30 at 300: a pen of a tenth of an inch.
    GPen pen(static_cast<int16_t>(60 / scale), Pcl5Paint(0, 0, 0), nullptr);
    ASSERT_EQ(job.generator->SetPen(&pen), 0);
    auto* points = new GShortPoint[waves.size()];
    std::copy(waves.begin(), waves.end(), points);
    GPolyBezierGraphic curve(GPointList(points, static_cast<uint32_t>(waves.size()), true), nullptr, nullptr);
    ASSERT_EQ(job.generator->DrawPolyBezier(&curve), 0);
    CrackLineShape line(polyline);
    ASSERT_EQ(job.generator->DrawPolyline(&line), 0);
    ASSERT_EQ(job.EndPage(), 0);
    ASSERT_EQ(job.EndDocument(), 0);
    const qvtest::RenderedJob rendered =
        qvtest::RenderPcl(gpcl6, job.Bytes(), "wide_strokes_" + std::to_string(resolution), resolution);
    ASSERT_EQ(rendered.pages.size(), 1u) << rendered.errors;
    const GrayPage& page = rendered.pages[0];
    EXPECT_GT(page.DarkPixels(), 300000u / static_cast<size_t>(scale * scale));
    const std::vector<std::string> cracks = StrokeCracks(page);
    EXPECT_TRUE(cracks.empty()) << "cracks at " << ::testing::PrintToString(cracks);
  }
}

}  // namespace
