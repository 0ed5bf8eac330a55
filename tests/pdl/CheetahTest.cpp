// The PCL XL generator's bytes: the session around a job, the page set-up
// (medium, orientation, source, type, duplex, copies), the relative point
// runs of lines and curves, clips, pens, raster operations and the page
// transform, the drawing state sent once for the graphics that share it,
// and the job's failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/GBrush.h"
#include "graphics/GCap.h"
#include "graphics/GClip.h"
#include "graphics/GFillMode.h"
#include "graphics/GGrayConversion.h"
#include "graphics/GPaint.h"
#include "graphics/GPaletteTable.h"
#include "graphics/GPathGraphic.h"
#include "graphics/GPen.h"
#include "graphics/GRasterOperationCodes.h"
#include "graphics/GShapeGraphic.h"
#include "graphics/GTransformAttribute.h"
#include "model/GAttributeComposite.h"
#include "model/GGraphicBundle.h"
#include "model/GMedia.h"
#include "model/GPassThroughCommand.h"
#include "model/GState.h"
#include "model/GTintwrightAttribute.h"
#include "pdl/pclxl/XLOperators.h"
#include "printpath/GJobAbort.h"
#include "support/shared/GeneratorTestClasses.h"
#include "support/shared/GraphicsObjectSamples.h"
#include "support/shared/RecordingPeripheral.h"
#include "support/pdljudge/XLStreamTestSupport.h"
#include "support/pdljudge/XlJobDriver.h"
#include "w32test/Testing.h"

namespace {

using qvtest::FromHex;
using qvtest::SpacedHex;
using qvtest::XlJobDriver;
using qvtest::XlPageSettings;

const std::string kXlSession = "D1 58 02 58 02 F8 89 C0 00 F8 86 C0 03 F8 8F 41 C0 00 F8 88 C0 01 F8 82 48";
const std::string kXlEndSession = "49 42";
// After BeginPage: SetClipMode 0, then SetFillMode 1, even-odd, the fill
// rule of a graphic that names none.
const std::string kXlClipModeAfterBeginPage = "C0 00 F8 54 7F C0 01 F8 46 6E";
// A page without a transform of its own counts its coordinates from the
// medium's imageable origin: SetPageOrigin (100, 100) ends its set-up.
const std::string kXlImageableOriginAfterClipMode = "D3 64 00 64 00 F8 2A 75";

std::string XlHexOf(const std::string& text) {
  return SpacedHex(text);
}

// The bytes the writers give, for comparisons of sequences.
template <typename Write>
std::string XlWritten(Write write) {
  qvtest::XLFixture fixture;
  write(*fixture);
  return fixture.Bytes();
}

// The rectangle (0, 0)-(10, 10) as a path painted; with `opaqueAround`, the
// paint wrapped in opaque transparency modes, as a solid paint under a
// transparent raster operation goes.
std::string XlSquarePainted(bool opaqueAround) {
  return XlWritten([opaqueAround](XLStream* s) {
    XLNewPath(s);
    XLRectanglePathS16(s, 0, 0, 10, 10);
    if (opaqueAround) {
      XLSetPatternTxMode(s, 0);
      XLSetSourceTxMode(s, 0);
    }
    XLPaintPath(s);
    if (opaqueAround) {
      XLSetPatternTxMode(s, 1);
      XLSetSourceTxMode(s, 1);
    }
  });
}

// An open run of points, as a line shape carries them (a polygon would
// close itself).
class XlLineShape : public GRectangleGraphic {
 public:
  explicit XlLineShape(const std::vector<GShortPoint>& points) : GRectangleGraphic(GRect(), nullptr, nullptr) {
    auto* copy = new GShortPoint[points.size()];
    std::copy(points.begin(), points.end(), copy);
    Points().Reset(copy, static_cast<uint32_t>(points.size()), true);
  }
};

class CheetahTest : public ::testing::Test {
 protected:
  void SetUp() override { w32test::Reset(); }

  // Everything the generator wrote since the last call, its buffer flushed.
  std::string Since(XlJobDriver& job) {
    qvtest::TestCheetah::OutputOf(job.generator).Flush();
    const std::string all = job.StreamBytes();
    std::string fresh = all.substr(std::min(seen_, all.size()));
    seen_ = all.size();
    return fresh;
  }
  // The current point the relative lines start from, as the printer reads
  // it: a line drawn from it to the origin goes out as one relative step,
  // the point's negative (bytes or words).
  GShortPoint CurrentPoint(XlJobDriver& job) {
    Since(job);
    XlLineShape origin({{0, 0}});
    EXPECT_EQ(job.generator.DrawPolylineTo(&origin), 0);
    const std::string bytes = Since(job);
    // NumberOfPoints 1, PointType, then LineRelPath and its data.
    const size_t type = bytes.find(FromHex("C1 01 00 F8 4D C0"));
    const size_t data = type == std::string::npos ? type : bytes.find(FromHex("9D FB"), type);
    const auto at = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
    const bool words = data != std::string::npos && at(type + 6) == 3;
    if (data == std::string::npos || data + 3 + (words ? 4 : 2) > bytes.size()) {
      ADD_FAILURE() << "no relative step in " << XlHexOf(bytes);
      return GShortPoint();
    }
    const size_t d = data + 3;
    const int dx = words ? static_cast<int16_t>(at(d) | at(d + 1) << 8) : static_cast<int8_t>(at(d));
    const int dy = words ? static_cast<int16_t>(at(d + 2) | at(d + 3) << 8) : static_cast<int8_t>(at(d + 1));
    return GShortPoint(static_cast<int16_t>(-dx), static_cast<int16_t>(-dy));
  }
  // A job in its first page, everything so far taken.
  void InPage(XlJobDriver& job) {
    ASSERT_EQ(job.Start(), 0);
    ASSERT_EQ(job.StartPage(), 0);
    Since(job);
  }

 private:
  size_t seen_ = 0;
};

TEST_F(CheetahTest, AJobIsItsHeaderSessionAndPages) {
  XlJobDriver job;
  job.Job()->AddChild(new GStringAttribute("Quarrin 4700;4700dn", &GFeatureIds::kProductModelNumber));
  ASSERT_EQ(job.Start(), 0);
  XlPageSettings page;
  page.inputBin = 1;
  page.copies = 2;
  ASSERT_EQ(job.StartPage(page), 0);
  ASSERT_EQ(job.EndPage(), 0);
  ASSERT_EQ(job.StartPage(page), 0);
  ASSERT_EQ(job.EndPage(), 0);
  ASSERT_EQ(job.End(), 0);

  const std::string header = ") QV-PCL XL;2;0;Comment QV PCL XL generator ;4700dn\n";
  const std::string letter = "C8 C1 06 00 4C 45 54 54 45 52 F8 25";
  // The tray's code (3) goes out on the first page only.
  const std::string first =
      "C0 00 F8 28 C0 03 F8 26 " + letter + " 43 " + kXlClipModeAfterBeginPage + kXlImageableOriginAfterClipMode;
  const std::string second = "C0 00 F8 28 " + letter + " 43 " + kXlClipModeAfterBeginPage + kXlImageableOriginAfterClipMode;
  const std::string endPage = "C1 02 00 F8 31 44";
  EXPECT_EQ(XlHexOf(job.StreamBytes()),
            XlHexOf(header + FromHex(kXlSession + first + endPage + second + endPage + kXlEndSession)));
}

TEST_F(CheetahTest, PageSetUpNamesItsMediumOrientationTypeAndSource) {
  const std::string letter = "C8 C1 06 00 4C 45 54 54 45 52 F8 25";
  struct Case {
    const char* name;
    XlPageSettings page;
    bool paperNames;
    std::string bytes;  // from Orientation to BeginPage
  } cases[] = {
      {"named paper", {}, true, "C0 00 F8 28 " + letter + " 43"},
      {"A4 landscape", {&qvtest::kXlA4, 90}, true, "C0 01 F8 28 C8 C1 02 00 41 34 F8 25 43"},
      {"orientation 45 is portrait", {&qvtest::kXlLetter, 45}, true, "C0 00 F8 28 " + letter + " 43"},
      {"orientation 270", {&qvtest::kXlLetter, 270}, true, "C0 03 F8 28 " + letter + " 43"},
      // A page without a medium keeps a default one rather than none.
      {"no medium", {nullptr}, true, "C0 00 F8 28 " + letter + " 43"},
      // Without the paper names the medium goes out by its size in inches.
      {"no paper names", {}, false, "C0 00 F8 28 D5 00 00 08 41 00 00 30 41 F8 2F C0 00 F8 30 43"},
      // A custom size has no name, and its tray goes out on every page.
      {"custom size", {&qvtest::kXlLegalCustom}, true,
       "C0 00 F8 28 C0 00 F8 26 D5 00 00 08 41 00 00 60 41 F8 2F C0 00 F8 30 43"},
      {"media type", {&qvtest::kXlLetter, 0, 1, -1, -1, "Glossy"}, true,
       "C0 00 F8 28 C8 C1 06 00 47 6C 6F 73 73 79 F8 27 " + letter + " 43"},
      {"tray without a code", {&qvtest::kXlLetter, 0, 1, 5}, true, "C0 00 F8 28 C0 00 F8 26 " + letter + " 43"},
      {"mapped tray", {&qvtest::kXlLetter, 0, 1, 7}, true, "C0 00 F8 28 C0 01 F8 26 " + letter + " 43"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XlJobDriver job(qvtest::XlConfiguration(c.paperNames));
    ASSERT_EQ(job.Start(), 0);
    const size_t before = (qvtest::TestCheetah::OutputOf(job.generator).Flush(), job.StreamBytes().size());
    ASSERT_EQ(job.StartPage(c.page), 0);
    qvtest::TestCheetah::OutputOf(job.generator).Flush();
    // A page without a medium has no imageable origin to move to.
    const std::string origin = c.page.paper != nullptr ? kXlImageableOriginAfterClipMode : "";
    EXPECT_EQ(XlHexOf(job.StreamBytes().substr(before)),
              XlHexOf(FromHex(c.bytes + kXlClipModeAfterBeginPage + origin)));
    ASSERT_EQ(job.EndPage(), 0);
    ASSERT_EQ(job.End(), 0);
  }
}

// A page without a transform of its own counts from its medium's imageable
// origin, whatever it is; a medium without margins needs no move.
TEST_F(CheetahTest, APageWithoutATransformStartsAtItsMediumsImageableOrigin) {
  struct Case {
    GShortPoint origin;
    std::string bytes;  // after SetClipMode and SetFillMode
  } cases[] = {
      {GShortPoint(37, 250), "D3 25 00 FA 00 F8 2A 75"},
      {GShortPoint(0, 0), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    XlJobDriver job;
    InPage(job);
    ASSERT_EQ(job.EndPage(), 0);
    Since(job);
    const GShortPoint size(5100, 6600);
    const GShortPoint extent(static_cast<int16_t>(size.x - 2 * c.origin.x),
                             static_cast<int16_t>(size.y - 2 * c.origin.y));
    auto* page = new GState(&GFeatureIds::kPageState);
    page->AddChild(new GMedia("Letter", &size, &extent, &c.origin, 0, 1, 600, 600, &GFeatureIds::kPageMedia, 0,
                              nullptr, nullptr));
    ASSERT_EQ(job.StartPage(page), 0);
    const std::string started = Since(job);
    const std::string clipMode = FromHex(kXlClipModeAfterBeginPage);
    ASSERT_NE(started.find(clipMode), std::string::npos);
    EXPECT_EQ(XlHexOf(started.substr(started.find(clipMode) + clipMode.size())), XlHexOf(FromHex(c.bytes)));
    ASSERT_EQ(job.EndPage(), 0);
    ASSERT_EQ(job.End(), 0);
  }
}

TEST_F(CheetahTest, DuplexChangesWaitForAFrontSideButSimplexDoesNot) {
  XlJobDriver job;
  ASSERT_EQ(job.Start(), 0);
  std::vector<std::string> pages;
  const int16_t sequence[] = {2, 1, 1, 0, 2};
  for (int16_t duplex : sequence) {
    XlPageSettings page;
    page.duplex = duplex;
    Since(job);
    ASSERT_EQ(job.StartPage(page), 0);
    pages.push_back(XlHexOf(Since(job)));
    ASSERT_EQ(job.EndPage(), 0);
  }
  ASSERT_EQ(job.End(), 0);
  const std::string longEdge = "C0 01 F8 35";
  const std::string shortEdge = "C0 00 F8 35";
  const std::string simplex = "C0 00 F8 34";
  EXPECT_NE(pages[0].find(longEdge), std::string::npos) << "a duplex change on the first sheet";
  EXPECT_EQ(pages[1].find("F8 35"), std::string::npos) << "a change of binding waits for a front side";
  EXPECT_NE(pages[2].find(shortEdge), std::string::npos) << "the next front side takes it";
  EXPECT_NE(pages[3].find(simplex), std::string::npos) << "simplex goes out at once, on a back side too";
  EXPECT_NE(pages[4].find(longEdge), std::string::npos) << "after simplex the next sheet may turn duplex";
}

TEST_F(CheetahTest, LinesGoAsRunsOfByteOrWordDeltas) {
  struct Case {
    const char* name;
    std::vector<GShortPoint> points;
    bool to;  // DrawPolylineTo from the current point (0, 0)
    std::string bytes;
  } cases[] = {
      {"large deltas stay words", {{10, 10}, {20, 10}, {400, 10}, {401, 11}}, false,
       "85 D3 0A 00 0A 00 F8 4C 6B C1 04 00 F8 4D C0 03 F8 50 9D FB 10 "
       "00 00 00 00 0A 00 00 00 7C 01 00 00 01 00 01 00 86"},
      {"seven small deltas are bytes", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}, false,
       "85 D3 00 00 00 00 F8 4C 6B C1 07 00 F8 4D C0 01 F8 50 9D FB 0E 00 00 01 01 01 01 01 01 01 01 01 01 01 01 86"},
      {"a streak of six small deltas between large ones",
       {{200, 0}, {201, 0}, {202, 0}, {203, 0}, {204, 0}, {205, 0}, {206, 0}, {506, 0}}, true,
       "C1 01 00 F8 4D C0 03 F8 50 9D FB 04 C8 00 00 00 "
       "C1 06 00 F8 4D C0 01 F8 50 9D FB 0C 01 00 01 00 01 00 01 00 01 00 01 00 "
       "C1 01 00 F8 4D C0 03 F8 50 9D FB 04 2C 01 00 00 86"},
      {"-128 is large, -127 and 127 small", {{0, 0}, {-128, 0}, {-1, 127}}, true,
       "C1 03 00 F8 4D C0 03 F8 50 9D FB 0C 00 00 00 00 80 FF 00 00 7F 00 7F 00 86"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XlJobDriver job;
    InPage(job);
    XlLineShape shape(c.points);
    EXPECT_EQ(c.to ? job.generator.DrawPolylineTo(&shape) : job.generator.DrawPolyline(&shape), 0);
    EXPECT_EQ(XlHexOf(Since(job)), XlHexOf(FromHex(c.bytes)));
    EXPECT_EQ(CurrentPoint(job), c.points.back());
  }
}

// Curves as a polyline of the host comes: each line a curve whose control
// points lie on its ends.
TEST_F(CheetahTest, CurvesWhoseControlPointsLieOnTheirEndsGoAsLines) {
  struct Case {
    const char* name;
    std::vector<GShortPoint> points;  // the start point, then three for each segment
    std::string bytes;                // after NewPath and SetCursor to the start point
  } cases[] = {
      {"two lines: one line run of bytes",
       {{0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 0}, {10, 5}, {10, 5}},
       "C1 02 00 F8 4D C0 01 F8 50 9D FB 04 0A 00 00 05"},
      {"a line, a curve and a long line: each run in its own kind",
       {{0, 0}, {0, 0}, {3, 0}, {3, 0}, {4, 1}, {5, 2}, {6, 0}, {6, 0}, {306, 0}, {306, 0}},
       "C1 01 00 F8 4D C0 01 F8 50 9D FB 02 03 00 "
       "C1 03 00 F8 4D C0 01 F8 50 95 FB 06 01 01 02 02 03 00 "
       "C1 01 00 F8 4D C0 03 F8 50 9D FB 04 2C 01 00 00"},
      {"control points between the ends, or a segment of no length, stay curves",
       {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {6, 0}, {6, 0}, {6, 0}},
       "C1 06 00 F8 4D C0 01 F8 50 95 FB 0C 02 00 04 00 06 00 00 00 00 00 00 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XlJobDriver job;
    InPage(job);
    auto* copy = new GShortPoint[c.points.size()];
    std::copy(c.points.begin(), c.points.end(), copy);
    GPointList list(copy, static_cast<uint32_t>(c.points.size()), true);
    GPolyBezierGraphic curves(list, nullptr, nullptr);
    EXPECT_EQ(job.generator.DrawPolyBezier(&curves), 0);
    EXPECT_EQ(XlHexOf(Since(job)), XlHexOf(FromHex("85 D3 00 00 00 00 F8 4C 6B " + c.bytes + " 86")));
    EXPECT_EQ(CurrentPoint(job), c.points.back());
  }
}

// Under NoJoin the printer still joins the pieces it flattens a curve into
// round (a wide pen's tight turn bulges): a curve stroked under it goes as
// chords, a line run whose points lie on the curve and end on its end; a
// curve under another join, or only filled, stays a curve.
TEST_F(CheetahTest, CurvesStrokedWithoutJoinsGoAsChords) {
  const std::vector<GShortPoint> points = {{4086, 3931}, {3594, 4131}, {3865, 3883}, {4048, 4160}};
  struct Case {
    const char* name;
    int32_t join;  // GJoint's: 1 round, 3 none
    bool pen;
    bool chords;
  } cases[] = {
      {"no join, a pen: chords", 3, true, true},
      {"round joins: a curve", 1, true, false},
      {"no join, no pen: a curve", 3, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XlJobDriver job;
    InPage(job);
    GJoint join(c.join, nullptr);
    EXPECT_EQ(job.generator.SetLineJoin(&join), 0);
    GPen pen(129, qvtest::SamplePaint(9), nullptr);
    GNoPen noPen(nullptr);
    EXPECT_EQ(c.pen ? job.generator.SetPen(&pen) : job.generator.SetNoPen(&noPen), 0);
    Since(job);
    auto* copy = new GShortPoint[points.size()];
    std::copy(points.begin(), points.end(), copy);
    GPointList list(copy, static_cast<uint32_t>(points.size()), true);
    GPolyBezierGraphic curve(list, nullptr, nullptr);
    EXPECT_EQ(job.generator.DrawPolyBezier(&curve), 0);
    const std::string bytes = Since(job);
    // BezierRelPath and LineRelPath after their data's length tag.
    const bool bezier = bytes.find(FromHex("95 FB")) != std::string::npos;
    const bool lines = bytes.find(FromHex("9D FB")) != std::string::npos;
    EXPECT_EQ(bezier, !c.chords) << XlHexOf(bytes);
    EXPECT_EQ(lines, c.chords) << XlHexOf(bytes);
    EXPECT_EQ(CurrentPoint(job), points.back());
    if (!c.chords) continue;
    // The chords' points, read back from the line runs (bytes or words),
    // lie within a unit of the curve.
    std::vector<GShortPoint> chordPoints;
    int x = points[0].x, y = points[0].y;
    for (size_t at = bytes.find(FromHex("F8 4D C0")); at != std::string::npos; at = bytes.find(FromHex("F8 4D C0"), at + 1)) {
      const auto u8 = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
      // NumberOfPoints (uint16), PointType, LineRelPath, then the data's
      // length: a byte after FB, four after FA.
      const int count = u8(at - 2) | u8(at - 1) << 8;
      const bool words = u8(at + 3) == 3;
      ASSERT_EQ(u8(at + 6), 0x9D);
      size_t d = at + (u8(at + 7) == 0xFB ? 9 : 12);
      for (int k = 0; k < count; ++k) {
        x += words ? static_cast<int16_t>(u8(d) | u8(d + 1) << 8) : static_cast<int8_t>(u8(d));
        d += words ? 2 : 1;
        y += words ? static_cast<int16_t>(u8(d) | u8(d + 1) << 8) : static_cast<int8_t>(u8(d));
        d += words ? 2 : 1;
        chordPoints.push_back(GShortPoint(static_cast<int16_t>(x), static_cast<int16_t>(y)));
      }
    }
    ASSERT_GT(chordPoints.size(), 10u);
    EXPECT_EQ(chordPoints.back(), points.back());
    for (const GShortPoint& p : chordPoints) {
      double nearest = 1e9;
      for (int i = 0; i <= 1000; ++i) {
        const double t = i / 1000.0, u = 1 - t;
        const double cx = u * u * u * points[0].x + 3 * u * u * t * points[1].x + 3 * u * t * t * points[2].x +
                          t * t * t * points[3].x;
        const double cy = u * u * u * points[0].y + 3 * u * u * t * points[1].y + 3 * u * t * t * points[2].y +
                          t * t * t * points[3].y;
        nearest = std::min(nearest, std::hypot(cx - p.x, cy - p.y));
      }
      EXPECT_LE(nearest, 1.0) << p.x << "," << p.y;
    }
  }
}

// Every graphic brings its pen, brush and clip, as a page file's graphics
// do, and the graphics state applies all of them when any differs: what
// the printer already holds is not sent again, and what it may have lost
// goes out again. The two rectangles differ in their brush alone.
TEST_F(CheetahTest, TheDrawingStateGoesOutOnlyWhereThePrinterDoesNotHoldIt) {
  auto rectangle = [](uint8_t brushRed) {
    auto* bundle = new GGraphicBundle;
    bundle->SetPen(new GPen(2, qvtest::SamplePaint(9), nullptr));
    bundle->SetBrush(new GBrush(qvtest::SamplePaint(brushRed), nullptr));
    bundle->SetClip(new GClipToPage(nullptr));
    return new GRectangleGraphic(GRect(0, 0, 10, 10), bundle, nullptr);
  };
  auto gray = [](uint8_t red) { return LuminanceByte(red, 2, 3); };
  auto path = [](XLStream* s) {
    XLNewPath(s);
    XLRectanglePathS16(s, 0, 0, 10, 10);
    XLPaintPath(s);
  };
  auto solidLine = [](XLStream* s) { XLSetLineDashSolid(s); };
  auto width = [](XLStream* s) { XLSetPenWidth(s, 2); };
  // The second rectangle's brush, with or without the colour space and
  // the pen before it.
  auto brush = [&](XLStream* s) { XLSetBrushSourceGray(s, gray(100)); };
  auto colours = [&](XLStream* s) {
    XLSetColorSpace(s, 1);
    XLSetPenSourceGray(s, gray(9));
    brush(s);
  };
  auto clip = [](XLStream* s) { XLSetClipToPage(s); };
  using Writer = std::function<void(XLStream*)>;
  struct Case {
    const char* name;
    std::function<void(XlJobDriver&)> between;
    std::vector<Writer> second;  // what the second rectangle sends before its path
  } cases[] = {
      {"nothing between: the brush that changed", [](XlJobDriver&) {}, {brush}},
      {"a new page: everything",
       [](XlJobDriver& job) {
         ASSERT_EQ(job.EndPage(), 0);
         ASSERT_EQ(job.StartPage(), 0);
       },
       {solidLine, width, colours, clip}},
      {"data passed through: everything",
       [](XlJobDriver& job) {
         const uint8_t data[] = {0x1B, 'E'};
         GPassThroughCommand raw(data, 2, GCheetahClassId, nullptr);
         EXPECT_EQ(job.generator.PassThrough(&raw), 0);
       },
       {solidLine, width, colours, clip}},
      {"an image's palette: the colour space and both sources",
       [](XlJobDriver& job) {
         GPaletteTable palette(std::vector<GColor*>{});
         palette.AddEntry(new GRGBColor(0, 0, 0, 255));
         palette.AddEntry(new GRGBColor(255, 255, 255, 255));
         EXPECT_TRUE(qvtest::TestCheetah::DrawingOf(job.generator).SendGrayPalette(&palette, 1));
       },
       {colours}},
      {"a page transform: the width and the clip, in its units",
       [](XlJobDriver& job) {
         GTransformAttribute transform(0, GShortPoint(0, 0), GRealPair(2.0f, 2.0f));
         EXPECT_EQ(job.generator.SetTransform(&transform), 0);
       },
       {width, brush, clip}},
      {"a clip of two rectangles: the clip",
       [](XlJobDriver& job) {
         GRectVector two;
         two.Append(GRect(0, 0, 5, 5));
         two.Append(GRect(10, 10, 20, 20));
         GClipToRectangle rects(two, kClipInside, kClipWinding, nullptr);
         EXPECT_EQ(job.generator.ClipToRectangles(&rects), 0);
       },
       {brush, clip}},
      {"a dashed pen of the same width and colour: the solid line",
       [](XlJobDriver& job) {
         GDashedPen dashed(new int16_t[2]{30, 10}, 2, 2, qvtest::SamplePaint(9), 0, nullptr);
         EXPECT_EQ(job.generator.SetDashedPen(&dashed), 0);
       },
       {solidLine, brush}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XlJobDriver job;
    InPage(job);
    ASSERT_EQ(job.Draw(rectangle(200)), 0);
    EXPECT_EQ(XlHexOf(Since(job)), XlHexOf(XlWritten([&](XLStream* s) {
                solidLine(s);
                width(s);
                XLSetColorSpace(s, 1);
                XLSetPenSourceGray(s, gray(9));
                XLSetBrushSourceGray(s, gray(200));
                clip(s);
                path(s);
              })))
        << "the first graphic sends its whole state";
    c.between(job);
    Since(job);
    ASSERT_EQ(job.Draw(rectangle(100)), 0);
    EXPECT_EQ(XlHexOf(Since(job)), XlHexOf(XlWritten([&](XLStream* s) {
                for (const Writer& write : c.second) write(s);
                path(s);
              })));
  }
}

// A setting that differs goes out alone; a clip rectangle, a fill rule or a
// line end sent again unchanged is not.
TEST_F(CheetahTest, OnlyTheSettingThatChangedGoesOut) {
  XlJobDriver job;
  InPage(job);
  GPen pen(2, qvtest::SamplePaint(9), nullptr);
  EXPECT_EQ(job.generator.SetPen(&pen), 0);
  Since(job);
  GPen wider(3, qvtest::SamplePaint(9), nullptr);
  EXPECT_EQ(job.generator.SetPen(&wider), 0);
  EXPECT_EQ(Since(job), XlWritten([](XLStream* s) { XLSetPenWidth(s, 3); }));
  GPen redder(3, qvtest::SamplePaint(90), nullptr);
  EXPECT_EQ(job.generator.SetPen(&redder), 0);
  EXPECT_EQ(Since(job), XlWritten([](XLStream* s) { XLSetPenSourceGray(s, LuminanceByte(90, 2, 3)); }));
  GNoBrush none(nullptr);
  EXPECT_EQ(job.generator.SetNoBrush(&none), 0);
  EXPECT_EQ(job.generator.SetNoBrush(&none), 0);
  EXPECT_EQ(Since(job), XlWritten([](XLStream* s) { XLSetBrushSourceNull(s); }));

  GClipToSingleRectangle box(GRect(1, 2, 3, 4), kClipInside, kClipWinding, nullptr);
  GClipToSingleRectangle outside(GRect(1, 2, 3, 4), kClipOutside, kClipWinding, nullptr);
  EXPECT_EQ(job.generator.ClipToRectangle(&box), 0);
  EXPECT_EQ(job.generator.ClipToRectangle(&box), 0);
  EXPECT_EQ(job.generator.ClipToRectangle(&outside), 0);
  EXPECT_EQ(Since(job), XlWritten([](XLStream* s) {
              XLSetClipRectangleS16(s, 1, 2, 3, 4, 0);
              XLSetClipRectangleS16(s, 1, 2, 3, 4, 1);
            })) << "the page set-up's clip mode holds";
  GFillMode evenOdd(kFillEvenOdd, nullptr);
  EXPECT_EQ(job.generator.SetFillMode(&evenOdd), 0);
  GCap round(1, nullptr);
  EXPECT_EQ(job.generator.SetLineCap(&round), 0);
  EXPECT_EQ(job.generator.SetLineCap(&round), 0);
  EXPECT_EQ(Since(job), XlWritten([](XLStream* s) { XLSetLineCap(s, 2); }))
      << "even-odd is the page's rule already";
}

TEST_F(CheetahTest, PathsPaintOnceAndNestedClosedPathsCloseTheirSubpath) {
  XlJobDriver job;
  InPage(job);
  // Outer closed path: painted, no CloseSubPath.
  std::unique_ptr<GPathGraphic> outer(new GPathGraphic(nullptr, nullptr));
  outer->AddChild(new GRectangleGraphic(GRect(0, 0, 10, 10), nullptr, nullptr));
  outer->Close();
  EXPECT_EQ(job.generator.DrawPath(outer.get()), 0);
  const std::string rect = "E3 00 00 00 00 0A 00 0A 00 F8 42 A1";
  EXPECT_EQ(XlHexOf(Since(job)), XlHexOf(FromHex("85 " + rect + " 86")))
      << "one NewPath, no CloseSubPath, one PaintPath";

  // The same closed path inside another: CloseSubPath and no paint of its own.
  std::unique_ptr<GPathGraphic> wrapper(new GPathGraphic(nullptr, nullptr));
  auto* inner = new GPathGraphic(nullptr, nullptr);
  inner->AddChild(new GRectangleGraphic(GRect(0, 0, 10, 10), nullptr, nullptr));
  inner->Close();
  wrapper->AddChild(inner);
  EXPECT_EQ(job.generator.DrawPath(wrapper.get()), 0);
  EXPECT_EQ(XlHexOf(Since(job)), XlHexOf(FromHex("85 " + rect + " 84 86")));

  // A flat rectangle writes its NewPath only.
  GRectangleGraphic flat(GRect(5, 5, 5, 20), nullptr, nullptr);
  EXPECT_EQ(job.generator.DrawRectangle(&flat), 0);
  EXPECT_EQ(XlHexOf(Since(job)), "85");
}

TEST_F(CheetahTest, AnArcLeavesTheCursorOnTheEllipseAtItsEndPoint) {
  XlJobDriver job;
  InPage(job);
  // Centre (50, 100), radii 50 and 100; the end point lies straight below
  // the centre, so the cursor ends at the bottom of the ellipse.
  GRectangleGraphic arc(GRect(0, 0, 100, 200), nullptr, nullptr);
  arc.SetStartPoint(GShortPoint(100, 100));
  arc.SetEndPoint(GShortPoint(50, 300));
  EXPECT_EQ(job.generator.DrawArc(&arc), 0);
  EXPECT_EQ(CurrentPoint(job), GShortPoint(50, 200));
  // To the right of the centre: angle 0, the right end of the ellipse.
  arc.SetEndPoint(GShortPoint(400, 100));
  EXPECT_EQ(job.generator.DrawArc(&arc), 0);
  EXPECT_EQ(CurrentPoint(job), GShortPoint(100, 100));
}

TEST_F(CheetahTest, ATransparentRasterOperationWrapsSolidPaintsInOpaqueModes) {
  XlJobDriver job;
  InPage(job);
  GRasterOperation rop(0xA0CA, kRopExtended, nullptr);
  EXPECT_EQ(job.generator.SetRasterOperation(&rop), 0);
  EXPECT_EQ(Since(job), XlWritten([](XLStream* s) {
              XLSetPatternTxMode(s, 1);
              XLSetSourceTxMode(s, 1);
              XLSetROP(s, 0xCA);
            }));
  GRectangleGraphic box(GRect(0, 0, 10, 10), nullptr, nullptr);
  EXPECT_EQ(job.generator.DrawRectangle(&box), 0);
  EXPECT_EQ(Since(job), XlSquarePainted(true));
  GRasterOperation plain(GRasterOperationCodes::kSourceCopy, kRopExtended, nullptr);
  EXPECT_EQ(job.generator.SetRasterOperation(&plain), 0);
  Since(job);
  EXPECT_EQ(job.generator.DrawRectangle(&box), 0);
  EXPECT_EQ(Since(job), XlSquarePainted(false));
}

TEST_F(CheetahTest, ClipsPensAndModesWriteTheirOperators) {
  XlJobDriver job;
  InPage(job);
  GClipToSingleRectangle single(GRect(1, 2, 3, 4), kClipOutside, kClipEvenOdd, nullptr);
  EXPECT_EQ(job.generator.ClipToRectangle(&single), 0);
  EXPECT_EQ(Since(job), XlWritten([](XLStream* s) {
              XLSetClipMode(s, 1);
              XLSetClipRectangleS16(s, 1, 2, 3, 4, 1);
            }));
  GRectVector two;
  two.Append(GRect(0, 0, 5, 5));
  two.Append(GRect(10, 10, 20, 20));
  GClipToRectangle rects(two, kClipInside, kClipWinding, nullptr);
  EXPECT_EQ(job.generator.ClipToRectangles(&rects), 0);
  EXPECT_EQ(Since(job), XlWritten([](XLStream* s) {
              XLSetClipMode(s, 0);
              XLNewPath(s);
              XLRectanglePathS16(s, 0, 0, 5, 5);
              XLRectanglePathS16(s, 10, 10, 20, 20);
              XLSetClipReplace(s, 0);
            }));
  // A clip to a path builds the path without painting it.
  auto* outline = new GPathGraphic(nullptr, nullptr);
  outline->AddChild(new GRectangleGraphic(GRect(0, 0, 8, 8), nullptr, nullptr));
  GClipToPath toPath(outline, kClipInside, kClipEvenOdd, nullptr);
  EXPECT_EQ(job.generator.ClipToPath(&toPath), 0);
  EXPECT_EQ(Since(job), XlWritten([](XLStream* s) {
              XLSetClipMode(s, 1);
              XLNewPath(s);
              XLRectanglePathS16(s, 0, 0, 8, 8);
              XLSetClipReplace(s, 0);
            }));

  GDashedPen dashed(new int16_t[2]{30, 10}, 2, 4, qvtest::SamplePaint(255), 5, nullptr);
  EXPECT_EQ(job.generator.SetDashedPen(&dashed), 0);
  const uint16_t dashes[] = {30, 10};
  const uint8_t gray = static_cast<uint8_t>((76 * 255 + 151 * 2 + 28 * 3 + 255) / 256);
  // The phase goes a unit ahead of the pen's offset (see GDashPattern).
  EXPECT_EQ(Since(job), XlWritten([&](XLStream* s) {
              XLSetLineDashOffset(s, dashes, 2, 6);
              XLSetPenWidth(s, 4);
              XLSetColorSpace(s, 1);
              XLSetPenSourceGray(s, gray);
            }));
  GMiterJoint miter(7.9f, nullptr);
  EXPECT_EQ(job.generator.SetMiterJoin(&miter), 0);
  // Winding is FillMode 0, even-odd 1.
  GFillMode winding(kFillWinding, nullptr);
  EXPECT_EQ(job.generator.SetFillMode(&winding), 0);
  GFillMode evenOdd(kFillEvenOdd, nullptr);
  EXPECT_EQ(job.generator.SetFillMode(&evenOdd), 0);
  EXPECT_EQ(Since(job), XlWritten([](XLStream* s) {
              XLSetMiterLimit(s, 7);
              XLSetLineJoin(s, 0);
              XLSetFillMode(s, 0);
              XLSetFillMode(s, 1);
            }));
}

TEST_F(CheetahTest, ColourOutputSendsRGBAndGrayOutputALevel) {
  for (int16_t asGray : {0, 1}) {
    SCOPED_TRACE(asGray);
    XlJobDriver job;
    job.SetJobValue(GFeatureIds::kPrintColorAsGray, asGray);
    InPage(job);
    GColorPaint paint(new GRGBColor(200, 100, 50, 255));
    EXPECT_EQ(job.generator.SetBrushColor(&paint), 0);
    const uint8_t gray = static_cast<uint8_t>((76 * 200 + 151 * 100 + 28 * 50 + 255) / 256);
    EXPECT_EQ(Since(job), XlWritten([&](XLStream* s) {
                if (asGray == 0) {
                  XLSetColorSpace(s, 2);
                  XLSetBrushSourceRGB(s, 200, 100, 50);
                } else {
                  XLSetColorSpace(s, 1);
                  XLSetBrushSourceGray(s, gray);
                }
              }));
    GColorPaint none;
    EXPECT_EQ(job.generator.SetPenColor(&none), 0);
    EXPECT_EQ(Since(job), "") << "a paint without a colour writes nothing";
  }
}

TEST_F(CheetahTest, TheTransformGoesOutOnlyInsideAPage) {
  XlJobDriver job;
  ASSERT_EQ(job.Start(), 0);
  Since(job);
  GTransformAttribute transform(90, GShortPoint(-3, 4), GRealPair(0.5f, 2.0f));
  transform.changed = 1;
  EXPECT_EQ(job.generator.SetTransform(&transform), 0);
  EXPECT_EQ(Since(job), "");
  EXPECT_EQ(transform.changed, 1) << "kept for the page";
  ASSERT_EQ(job.StartPage(), 0);
  Since(job);
  EXPECT_EQ(job.generator.SetTransform(&transform), 0);
  EXPECT_EQ(Since(job), XlWritten([](XLStream* s) {
              XLSetPageDefaultCTM(s);
              XLSetPageOriginS16(s, -3, 4);
              XLSetPageRotation(s, 90);
              XLSetPageScale(s, 0.5f, 2.0f);
            }));
  EXPECT_EQ(transform.changed, 0);
}

TEST_F(CheetahTest, PalettesArePaddedToTheirDepth) {
  XlJobDriver job;
  InPage(job);
  GPaletteTable palette(std::vector<GColor*>{});
  for (int i = 0; i < 16; ++i) palette.AddEntry(new GRGBColor(static_cast<uint8_t>(i), 1, 2, 0));
  EXPECT_TRUE(qvtest::TestCheetah::DrawingOf(job.generator).SendRGBPalette(&palette, 8));
  std::vector<uint8_t> table(256 * 3, 0);
  for (int i = 0; i < 16; ++i) {
    table[i * 3] = static_cast<uint8_t>(i);
    table[i * 3 + 1] = 1;
    table[i * 3 + 2] = 2;
  }
  EXPECT_EQ(Since(job), XlWritten([&](XLStream* s) { XLSetColorSpacePalette(s, 2, 2, table.data(), 768); }));
  EXPECT_FALSE(qvtest::TestCheetah::DrawingOf(job.generator).SendRGBPalette(&palette, 24));
  EXPECT_FALSE(qvtest::TestCheetah::DrawingOf(job.generator).SendGrayPalette(nullptr, 8));
  EXPECT_EQ(Since(job), XlWritten([](XLStream* s) {
              XLSetColorSpace(s, 2);
              XLSetColorSpace(s, 1);
            }));
}

TEST_F(CheetahTest, AFailingChannelStopsTheOutputAndItsStatusIsAnsweredOnce) {
  XlJobDriver job;
  ASSERT_EQ(job.Start(), 0);
  ASSERT_NE(qvtest::RecordingSource::last, nullptr);
  qvtest::RecordingSource::last->writeStatus = 77;
  // The page end flushes the stream into the refusing channel.
  ASSERT_EQ(job.StartPage(), 0);
  EXPECT_EQ(job.EndPage(), 77);
  qvtest::RecordingSource::last->writeStatus = 0;
  // The job ended there; the generator alone is sent the rest.
  ASSERT_EQ(job.Send(new GPageStart(qvtest::XlPageSettings{}.Build())), 0);
  EXPECT_EQ(job.Send(new GPageEnd), 0) << "later operations answer 0";
  EXPECT_EQ(job.Send(new GDocumentEnd), 0);
  EXPECT_EQ(job.StreamBytes(), "") << "nothing of the generator's reached the channel";
}

TEST_F(CheetahTest, DocumentBreakIsACommentOfTheLetterH) {
  XlJobDriver job;
  InPage(job);
  ASSERT_EQ(job.EndPage(), 0);
  Since(job);
  GCountedPtr command(new GDocumentEnd);
  EXPECT_EQ(job.generator.DocumentBreak(CommandOf(command)), 0);
  const std::string bytes = Since(job);
  EXPECT_EQ(bytes, FromHex("C8 C0 78") + std::string(120, 'H') + FromHex("F8 81 47"));
  EXPECT_EQ(bytes.size(), 126u);
}

TEST_F(CheetahTest, EscapeTextsNeedAnExclamationMarkOrTheNewerProtocol) {
  struct Case {
    bool check;
    int16_t protocolClass;
    const char* text;
    int32_t answer;
  } cases[] = {
      {false, 2, "!R!", 1}, {false, 2, "\x1b(s3T", 0}, {true, 2, "!R!", 0},
      {true, 3, "!R!", 1},  {true, 3, "\x1b(s3T", 1},   {true, 3, "plain", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto* configuration = new GConfiguration;
    if (c.check) configuration->AddChild(new GValueAttribute(1, &GFeatureIds::kTextEscapeCheck));
    configuration->AddChild(new GValueAttribute(c.protocolClass, &GFeatureIds::kXLProtocolClass));
    configuration->AddChild(new GValueAttribute(0, &GFeatureIds::kXLProtocolRevision));
    GCheetah generator(RWCString("PCLXL"), nullptr, configuration, &GFeatureIds::kGeneratorPeripheral, 0,
                       kAddOnNone, kNoAddOns);
    EXPECT_EQ(generator.CheckEscapeText(RWCString(c.text)), c.answer);
  }
}

TEST_F(CheetahTest, JobSettingsChooseResolutionAndRenderMode) {
  struct Case {
    const char* name;
    int16_t preset;  // -1: none
    int16_t mode;    // -1: none
    int16_t renderMode;
  } cases[] = {
      {"no preset", -1, -1, 1}, {"preset 1", 1, -1, 4},  {"preset 0 mode 1", 0, 1, 512},
      {"preset 0 default", 0, -1, 4}, {"preset 2", 2, -1, 512}, {"preset 0 mode 7", 0, 7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XlJobDriver job;
    if (c.preset >= 0) job.SetJobValue(GFeatureIds::kQualitySetting405, c.preset);
    if (c.mode >= 0) job.SetJobValue(GFeatureIds::kPortKind, c.mode);
    auto* resolution = new GState(&GFeatureIds::kResolution);
    resolution->AddChild(new GValueAttribute(1200, &GFeatureIds::kXResolution));
    resolution->AddChild(new GValueAttribute(1200, &GFeatureIds::kYResolution));
    job.Job()->AddChild(resolution);
    ASSERT_EQ(job.Start(), 0);
    EXPECT_EQ(job.generator.GetJobSetUp().renderMode, c.renderMode);
    qvtest::TestCheetah::OutputOf(job.generator).Flush();
    EXPECT_NE(job.StreamBytes().find(FromHex("D1 B0 04 B0 04 F8 89")), std::string::npos)
        << "BeginSession at 1200 dpi";
    ASSERT_EQ(job.End(), 0);
  }
}

TEST_F(CheetahTest, PageAndJobEndsReachTheChildrenFirstAndOtherCommandsLast) {
  XlJobDriver job;
  auto* child = new qvtest::RecordingPeripheral;
  job.generator.AddChild(child);
  ASSERT_EQ(job.Start(), 0);
  // A child that refuses the page start sees it after the generator began
  // the page.
  child->SetResult("PageStart", 9);
  Since(job);
  EXPECT_EQ(job.StartPage(), 9);
  EXPECT_NE(Since(job).find('\x43'), std::string::npos) << "BeginPage was written before the child refused";
  // A child that refuses the page end stops it before the generator ends
  // the page.
  // The job ended at the refused page start: the generator alone is sent
  // the rest.
  child->SetResult("PageEnd", 8);
  EXPECT_EQ(job.Send(new GPageEnd), 8);
  EXPECT_EQ(Since(job), "") << "no EndPage after the child refused";
  child->SetResult("PageEnd", 0);
  EXPECT_EQ(job.Send(new GPageEnd), 0);
  EXPECT_EQ(XlHexOf(Since(job)), "C1 01 00 F8 31 44");
  ASSERT_EQ(job.Send(new GDocumentEnd), 0);
}

TEST_F(CheetahTest, AJobAbortInADocumentClosesTheSession) {
  XlJobDriver job;
  InPage(job);
  GCountedPtr abort(new GJobAbort);
  EXPECT_EQ(job.generator.JobAbort(static_cast<GJobAbort*>(CommandOf(abort))), 0);
  EXPECT_EQ(XlHexOf(Since(job)), kXlEndSession);
  EXPECT_EQ(job.generator.GetInDocumentFlag(), 0);
  EXPECT_EQ(job.generator.IsInDocument(), 0);
  EXPECT_EQ(job.generator.JobAbort(static_cast<GJobAbort*>(CommandOf(abort))), 0);
  EXPECT_EQ(Since(job), "") << "outside a document there is no session to close";
}

// The transparency and the raster operation a drawing set stay in force
// until the printer takes its own again: a page starts with both
// transparency modes opaque and the printer's operation, and so does every
// job, after a document end or an abort. Raw data passed through leaves
// what the drawing set, which the next solid paint still wraps in opaque
// modes. What each point forgets of the drawing state itself goes out
// again (TheDrawingStateGoesOutOnlyWhereThePrinterDoesNotHoldIt).
TEST_F(CheetahTest, TheTransparencyInForceIsThePrintersAgainAtEachPageAndJob) {
  struct Case {
    const char* name;
    std::function<void(XlJobDriver&)> point;
    bool kept;
  } cases[] = {
      {"a page start",
       [](XlJobDriver& job) {
         ASSERT_EQ(job.EndPage(), 0);
         ASSERT_EQ(job.StartPage(), 0);
       },
       false},
      {"a document start",
       [](XlJobDriver& job) {
         ASSERT_EQ(job.EndPage(), 0);
         ASSERT_EQ(job.End(), 0);
         ASSERT_EQ(job.Start(), 0);
         ASSERT_EQ(job.StartPage(), 0);
       },
       false},
      {"an abort, then the next job",
       [](XlJobDriver& job) {
         GCountedPtr abort(new GJobAbort);
         ASSERT_EQ(job.generator.JobAbort(static_cast<GJobAbort*>(CommandOf(abort))), 0);
         ASSERT_EQ(job.Start(), 0);
         ASSERT_EQ(job.StartPage(), 0);
       },
       false},
      {"data passed through",
       [](XlJobDriver& job) {
         const uint8_t data[] = {0x1B, 'E'};
         GPassThroughCommand raw(data, 2, GCheetahClassId, nullptr);
         ASSERT_EQ(job.generator.PassThrough(&raw), 0);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XlJobDriver job;
    InPage(job);
    GRasterOperation rop(0xA0CA, kRopExtended, nullptr);
    ASSERT_EQ(job.generator.SetRasterOperation(&rop), 0);
    c.point(job);
    Since(job);
    GRectangleGraphic box(GRect(0, 0, 10, 10), nullptr, nullptr);
    EXPECT_EQ(job.generator.DrawRectangle(&box), 0);
    EXPECT_EQ(XlHexOf(Since(job)), XlHexOf(XlSquarePainted(c.kept)));
  }
}

TEST_F(CheetahTest, RawInsertsGoStraightToTheChannelAroundTheSession) {
  XlJobDriver job;
  auto* inserts = new GAttributeComposite(&GFeatureIds::kExtensionPdlData);
  const int32_t noId = 0;
  inserts->AddChild(new GStringAttribute("<first>", &noId));
  inserts->AddChild(new GStringAttribute("<second>", &noId));
  job.Job()->AddChild(inserts);
  job.SetJobValue(GFeatureIds::kPclPrintQuality, 3);
  ASSERT_EQ(job.Start(), 0);
  const std::string start = job.StreamBytes();
  EXPECT_EQ(start.substr(start.size() - 15), "<first><second>") << "flushed stream first, then the texts";
  EXPECT_NE(XlHexOf(start).find("C2 02 20 76 71 F8 91 C0 03 F8 93 46"), std::string::npos)
      << "the print quality as a vendor-unique setting";
  ASSERT_EQ(job.StartPage(), 0);
  ASSERT_EQ(job.EndPage(), 0);
  ASSERT_EQ(job.End(), 0);
  const std::string all = job.StreamBytes();
  EXPECT_EQ(all.substr(all.size() - 17), "<first><second>" + FromHex(kXlEndSession));
}

TEST_F(CheetahTest, ColourControlsOfThePageGoOutAsTheDevicesValues) {
  const int32_t noId = 0;
  auto* configuration = qvtest::XlConfiguration();
  // The device model maps edge control 95 to 2; the other codes have no
  // value of the device's and go out as 0.
  const int32_t edgeList = 545;
  auto* edges = new MAssociationList(edgeList);
  edges->Add(new MPersistentAssociation(new GValueAttribute(95, &noId), new GValueAttribute(2, &noId), noId));
  configuration->AddChild(edges);
  XlJobDriver job(configuration);
  ASSERT_EQ(job.Start(), 0);
  Since(job);
  GState* page = XlPageSettings{}.Build();
  page->AddChild(new GTintwrightEnhancedAttribute(&GFeatureIds::kTintwrightColorSettings));
  ASSERT_EQ(job.StartPage(page), 0);
  const std::string bytes = Since(job);
  const std::string controls = XlWritten([](XLStream* s) {
    XLSetNeutralAxisObjects(s, 0, 0, 0);
    XLSetHalftoneMethodObjects(s, 0, 0, 0);
    XLSetAdaptiveHalftoningObjects(s, 1, 1, 1);
    XLSetColorTrapping(s, 2);
    XLSetColorTreatment(s, 0);
  });
  const size_t beginPage = bytes.find(FromHex("F8 25 43"));
  ASSERT_NE(beginPage, std::string::npos);
  EXPECT_EQ(XlHexOf(bytes.substr(beginPage + 3, controls.size())), XlHexOf(controls)) << "right after BeginPage";
  ASSERT_EQ(job.EndPage(), 0);
  ASSERT_EQ(job.End(), 0);
}

TEST_F(CheetahTest, EachPageStartsFromTheDefaultGraphicsStateAndThePagesTransform) {
  XlJobDriver job;
  auto* defaults = new GState(&GFeatureIds::kGraphicsState);
  defaults->AddChild(new GFillMode(kFillWinding, nullptr));
  job.generator.GetDefaultState()->AddChild(defaults);
  ASSERT_EQ(job.Start(), 0);
  ASSERT_EQ(job.StartPage(), 0);
  // A graphic of the page changes the fill mode of the current state.
  auto* box = new GRectangleGraphic(GRect(0, 0, 10, 10), new GGraphicBundle, nullptr);
  static_cast<GGraphicBundle*>(box->GetSettings())->SetFillMode(new GFillMode(kFillEvenOdd, nullptr));
  ASSERT_EQ(job.Draw(box), 0);
  // The graphic's bundle joins the current graphics state.
  auto graphics = [&job] { return job.generator.GetStateSection(GFeatureIds::kGraphicsState); };
  EXPECT_EQ(graphics()->Children().Count(), 2u);
  ASSERT_EQ(job.EndPage(), 0);

  // The next page starts from the default state again, and its transform
  // goes out with its first graphic.
  Since(job);
  GState* page = XlPageSettings{}.Build();
  page->AddChild(new GTransformAttribute(0, GShortPoint(100, 200), GRealPair(0.5f, 0.5f)));
  ASSERT_EQ(job.StartPage(page), 0);
  ASSERT_EQ(graphics()->Children().Count(), 2u) << "the default's fill mode and the page's transform";
  EXPECT_NE(graphics()->FindByClass(GFillModeClassId), nullptr);
  EXPECT_EQ(dynamic_cast<GFillMode*>(graphics()->FindByClass(GFillModeClassId))->GetMode(), kFillWinding);
  const std::string pageStart = Since(job);
  ASSERT_EQ(job.Draw(new GRectangleGraphic(GRect(0, 0, 10, 10), new GGraphicBundle, nullptr)), 0);
  const std::string origin = XlWritten([](XLStream* s) {
    XLSetPageDefaultCTM(s);
    XLSetPageOriginS16(s, 100, 200);
    XLSetPageRotation(s, 0);
    XLSetPageScale(s, 0.5f, 0.5f);
  });
  const std::string drawn = Since(job);
  EXPECT_NE(drawn.find(origin), std::string::npos);
  const std::string secondPage = pageStart + drawn;
  // The transform starts from the default CTM and places the page itself:
  // its page is not also moved to the imageable origin.
  size_t origins = 0;
  const std::string pageOrigin = "\xF8\x2A\x75";
  for (size_t at = secondPage.find(pageOrigin); at != std::string::npos; at = secondPage.find(pageOrigin, at + 1))
    ++origins;
  EXPECT_EQ(origins, 1u) << SpacedHex(secondPage);
  ASSERT_EQ(job.EndPage(), 0);
  ASSERT_EQ(job.End(), 0);
}

TEST_F(CheetahTest, TheHeaderStaysOneLineWhateverTheModelText) {
  XlJobDriver job;
  job.Job()->AddChild(new GStringAttribute("Q;47\n00\r\x1b", &GFeatureIds::kProductModelNumber));
  ASSERT_EQ(job.Start(), 0);
  qvtest::TestCheetah::OutputOf(job.generator).Flush();
  const std::string bytes = job.StreamBytes();
  EXPECT_EQ(bytes.substr(0, bytes.find('\n') + 1), ") QV-PCL XL;2;0;Comment QV PCL XL generator ;4700\n");
  EXPECT_EQ(bytes.substr(bytes.find('\n') + 1, 5), FromHex("D1 58 02 58 02")) << "BeginSession right after it";
  ASSERT_EQ(job.End(), 0);
}

}  // namespace
