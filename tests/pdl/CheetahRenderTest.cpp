// The PCL XL generator's jobs judged by an independent interpreter: the job
// parses without error, every page comes out at the size and orientation
// of its medium, and filled shapes, clipped shapes, dashed lines and 1-, 8-
// and 24-bit images (uncompressed, run-length, delta rows, JPEG) put ink
// where they belong and nowhere else; graphics that share a pen or brush
// sent once paint in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics/GBrush.h"
#include "graphics/GClip.h"
#include "graphics/GDitherMatrix.h"
#include "graphics/GFillMode.h"
#include "graphics/GPaint.h"
#include "graphics/GPathGraphic.h"
#include "graphics/GPaletteTable.h"
#include "graphics/GPen.h"
#include "graphics/GRasterGraphic.h"
#include "graphics/GShapeGraphic.h"
#include "model/MPersistentComposite.h"
#include "model/GGraphicBundle.h"
#include "support/shared/GraphicsObjectSamples.h"
#include "support/shared/PclInterpreter.h"
#include "support/pdljudge/XLStreamTestSupport.h"
#include "support/pdljudge/XlJobDriver.h"
#include "w32test/Testing.h"

namespace {

using qvtest::XlJobDriver;
using qvtest::XlPageSettings;

// Rendering resolution of the checks: 1 page pixel = 6 device pixels.
constexpr int kRenderDpi = 100;
constexpr int kRenderScale = 600 / kRenderDpi;

GColorPaint* XlRenderPaint(uint8_t gray) { return new GColorPaint(new GRGBColor(gray, gray, gray, 255)); }

// A bundle that fills with black and strokes nothing.
GGraphicBundle* XlFillBundle() {
  auto* bundle = new GGraphicBundle;
  bundle->SetBrush(new GBrush(XlRenderPaint(0), nullptr));
  bundle->SetPen(new GNoPen(nullptr));
  return bundle;
}

// A bundle that strokes with a black dashed pen of the width and fills
// nothing.
GGraphicBundle* XlDashBundle(int16_t width) {
  auto* bundle = new GGraphicBundle;
  bundle->SetBrush(new GNoBrush(nullptr));
  bundle->SetPen(new GDashedPen(new int16_t[2]{120, 120}, 2, width, XlRenderPaint(0), 0, nullptr));
  return bundle;
}

GRectangleGraphic* XlFilledRect(const GRect& box) { return new GRectangleGraphic(box, XlFillBundle(), nullptr); }

// Whether the page pixel at the point of the logical page (600 dpi) is
// dark. Page coordinates count from the medium's imageable origin (none
// without a medium). The sheet comes out portrait; a landscape page lies on
// it turned, its x running up the sheet from the bottom and its y across
// from the left.
bool XlDarkAt(const qvtest::GrayPage& page, int x, int y, bool landscape = false,
              int origin = qvtest::kXlImageableOrigin) {
  x += origin;
  y += origin;
  if (landscape) return page.Dark(y / kRenderScale, page.height - 1 - x / kRenderScale);
  return page.Dark(x / kRenderScale, y / kRenderScale);
}

class CheetahRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w32test::Reset();
    interpreter = qvtest::PclInterpreter();
    QV_NEED_JUDGE(!interpreter.empty(), qvtest::kNoInterpreter);
  }
  qvtest::RenderedJob Render(const std::string& job, const std::string& name) {
    return qvtest::RenderPcl(interpreter, job, name, kRenderDpi);
  }
  std::string interpreter;
};

// Draws, on one page of the driver, a filled rectangle, a clipped filled
// rectangle (only its part inside the clip shows), a polygon path, and a
// dashed horizontal line; the positions lie inside the smaller of Letter
// and A4 in either orientation.
void DrawXlSampleShapes(XlJobDriver& job) {
  EXPECT_EQ(job.Draw(XlFilledRect(GRect(600, 600, 1200, 1200))), 0);

  // A rectangle of 1800..2400 by 600..1200, clipped to 1800..2100.
  auto* clipped = XlFilledRect(GRect(1800, 600, 2400, 1200));
  clipped->GetSettings()->AddChild(new GClipToSingleRectangle(GRect(1800, 0, 2100, 3000), kClipInside, kClipEvenOdd, nullptr));
  EXPECT_EQ(job.Draw(clipped), 0);
  // Back to the whole page for what follows.
  auto* whole = XlFilledRect(GRect(600, 1800, 1200, 2400));
  whole->GetSettings()->AddChild(new GClipToPage(nullptr));
  EXPECT_EQ(job.Draw(whole), 0);

  // A closed triangle as a path of a polygon: (1800,1800) (2400,1800)
  // (1800,2400).
  auto* path = new GPathGraphic(XlFillBundle(), nullptr);
  std::unique_ptr<GPointList> points(qvtest::OwnedPoints({{1800, 1800}, {2400, 1800}, {1800, 2400}}));
  path->AddChild(new GPolygonGraphic(*points, nullptr, nullptr));
  path->Close();
  path->GetSettings()->AddChild(new GClipToPage(nullptr));
  EXPECT_EQ(job.Draw(path), 0);

  // A dashed line at y 3000 from x 600 to 3000: dashes of 120 on, 120 off.
  std::unique_ptr<GPointList> line(qvtest::OwnedPoints({{600, 3000}, {1400, 3000}, {2200, 3000}, {3000, 3000}}));
  auto* polyline = new GPolyBezierGraphic(*line, XlDashBundle(24), nullptr);
  polyline->GetSettings()->AddChild(new GClipToPage(nullptr));
  EXPECT_EQ(job.Draw(polyline), 0);
}

// A black 64 x 64 image of the depth: 1 bit (two-colour palette), 8 bits
// (gray palette) or 24 bits.
GBitmap XlBlackImage(uint8_t bits) {
  const uint32_t rowBytes = (bits * 64u + 7) / 8;
  GBitmapDescription d;
  d.dataLength = rowBytes * 64;
  d.data = new uint8_t[d.dataLength]();
  d.bounds = GRect(0, 0, 64, 64);
  d.bitsPerPixel = bits;
  if (bits != 24) {
    std::vector<GColor*> colours{new GRGBColor(0, 0, 0, 255), new GRGBColor(255, 255, 255, 255)};
    d.palette = new GPaletteTable(colours);
    for (GColor* c : colours) delete c;
  }
  return GBitmap(d);
}

// Three images, 1, 8 and 24 bits, side by side below the shapes: at x 600,
// 1800 and 3000, y 3600 to 4200.
void DrawXlSampleImages(XlJobDriver& job) {
  const uint8_t depths[3] = {1, 8, 24};
  for (int i = 0; i < 3; ++i) {
    const auto left = static_cast<int16_t>(600 + i * 1200);
    auto* image = new GRasterGraphic(XlBlackImage(depths[i]), new GGraphicBundle, GRect(0, 0, 64, 64),
                                     GRect(left, 3600, static_cast<int16_t>(left + 600), 4200), GBitmap());
    image->GetSettings()->AddChild(new GClipToPage(nullptr));
    EXPECT_EQ(job.Draw(image), 0);
  }
}

void CheckXlSampleImages(const qvtest::GrayPage& page, const std::string& which, bool landscape) {
  SCOPED_TRACE(which);
  auto dark = [&](int x, int y) { return XlDarkAt(page, x, y, landscape); };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const int left = 600 + i * 1200;
    EXPECT_TRUE(dark(left + 300, 3900)) << "inside the image";
    EXPECT_TRUE(dark(left + 60, 3660)) << "near its top left corner";
    EXPECT_FALSE(dark(left - 120, 3900)) << "left of it";
    EXPECT_FALSE(dark(left + 720, 3900)) << "right of it";
    EXPECT_FALSE(dark(left + 300, 4320)) << "below it";
  }
}

void CheckXlSampleShapes(const qvtest::GrayPage& page, const std::string& which, bool landscape) {
  SCOPED_TRACE(which);
  auto dark = [&](int x, int y) { return XlDarkAt(page, x, y, landscape); };
  EXPECT_TRUE(dark(900, 900)) << "inside the filled rectangle";
  EXPECT_FALSE(dark(450, 900)) << "left of the filled rectangle";
  EXPECT_FALSE(dark(1350, 900)) << "right of the filled rectangle";
  EXPECT_TRUE(dark(1950, 900)) << "inside the clip";
  EXPECT_FALSE(dark(2250, 900)) << "clipped away";
  EXPECT_TRUE(dark(900, 2100)) << "after the clip went back to the page";
  EXPECT_TRUE(dark(1900, 1900)) << "inside the triangle";
  EXPECT_FALSE(dark(2300, 2300)) << "outside the triangle's slanted side";
  // The dashes: on at 600..720, off at 720..840, on at 840..960.
  EXPECT_TRUE(dark(660, 3000)) << "first dash";
  EXPECT_FALSE(dark(780, 3000)) << "first gap";
  EXPECT_TRUE(dark(900, 3000)) << "second dash";
  EXPECT_FALSE(dark(660, 3100)) << "below the line";
}

TEST_F(CheetahRenderTest, TwoPagesOnLetterAndA4InBothOrientationsRenderWhereTheyBelong) {
  // Each job in another render mode, so that the images go out in every
  // compression: none, run-length, delta rows and (the 24-bit image in
  // colour) JPEG.
  struct Case {
    const char* name;
    const qvtest::XlPaper* paper;
    int16_t orientation;
    int16_t renderMode;
    bool colour;
    uint8_t compression;  // of the 24-bit image
  } cases[] = {
      {"letter_portrait", &qvtest::kXlLetter, 0, 0, false, 0},
      {"letter_landscape", &qvtest::kXlLetter, 90, 1, false, 1},
      {"a4_portrait", &qvtest::kXlA4, 0, 4, true, 3},
      {"a4_landscape", &qvtest::kXlA4, 90, 512, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* configuration = qvtest::XlConfiguration();
    configuration->AddChild(new GValueAttribute(2, &GFeatureIds::kXLProtocolClass));
    configuration->AddChild(new GValueAttribute(1, &GFeatureIds::kXLProtocolRevision));
    XlJobDriver job(configuration);
    job.SetJobValue(GFeatureIds::kXLRenderMode, c.renderMode);
    job.SetJobValue(GFeatureIds::kPrintColorAsGray, c.colour ? 0 : 1);
    ASSERT_EQ(job.Start(), 0);
    XlPageSettings settings;
    settings.paper = c.paper;
    settings.orientation = c.orientation;
    for (int page = 0; page < 2; ++page) {
      ASSERT_EQ(job.StartPage(settings), 0);
      DrawXlSampleShapes(job);
      DrawXlSampleImages(job);
      ASSERT_EQ(job.EndPage(), 0);
    }
    ASSERT_EQ(job.End(), 0);

    // ReadImage with the compression: CompressMode ubyte, then the operator.
    const std::string readImage = std::string("\xC0", 1) + static_cast<char>(c.compression) + "\xF8\x65\xB1";
    EXPECT_NE(job.StreamBytes().find(readImage), std::string::npos);

    const qvtest::RenderedJob rendered = Render(job.Bytes(), c.name);
    EXPECT_EQ(rendered.status, 0) << rendered.errors;
    EXPECT_EQ(rendered.errors.find("rror"), std::string::npos) << rendered.errors;
    ASSERT_EQ(rendered.pages.size(), 2u) << rendered.errors;
    // The sheet is the medium's, portrait; the orientation turns the
    // drawing on it.
    for (const qvtest::GrayPage& page : rendered.pages) {
      EXPECT_NEAR(page.width, c.paper->width / kRenderScale, 2);
      EXPECT_NEAR(page.height, c.paper->height / kRenderScale, 2);
      CheckXlSampleShapes(page, c.name, c.orientation == 90);
      CheckXlSampleImages(page, c.name, c.orientation == 90);
    }
  }
}

// The mean gray of the page pixels around a point of the logical page
// (600 dpi), over a square of 21 by 21 page pixels.
int XlMeanGrayAt(const qvtest::GrayPage& page, int x, int y) {
  const int cx = (x + qvtest::kXlImageableOrigin) / kRenderScale;
  const int cy = (y + qvtest::kXlImageableOrigin) / kRenderScale;
  int sum = 0;
  for (int dy = -10; dy <= 10; ++dy)
    for (int dx = -10; dx <= 10; ++dx) sum += page.At(cx + dx, cy + dy);
  return sum / (21 * 21);
}

// Each graphic brings its whole state, as the page files' graphics do; the
// generator sends only what the printer does not hold. Graphics after one
// that shares their brush, after an image's palette and on the next page
// still paint in their own gray, and a polyline of curves whose control
// points lie on their ends (sent as lines) draws its lines.
TEST_F(CheetahRenderTest, GraphicsThatShareTheirStatePaintInIt) {
  auto rectangle = [](const GRect& box, uint8_t level) {
    auto* bundle = new GGraphicBundle;
    bundle->SetPen(new GNoPen(nullptr));
    bundle->SetBrush(new GBrush(XlRenderPaint(level), nullptr));
    bundle->SetClip(new GClipToPage(nullptr));
    return new GRectangleGraphic(box, bundle, nullptr);
  };
  XlJobDriver job;
  ASSERT_EQ(job.Start(), 0);
  ASSERT_EQ(job.StartPage(), 0);
  EXPECT_EQ(job.Draw(rectangle(GRect(600, 600, 1200, 1200), 100)), 0);
  EXPECT_EQ(job.Draw(rectangle(GRect(1800, 600, 2400, 1200), 100)), 0);
  // A two-colour image sets a palette, then a brush of another gray.
  auto* image = new GRasterGraphic(XlBlackImage(1), new GGraphicBundle, GRect(0, 0, 64, 64),
                                   GRect(600, 1800, 1200, 2400), GBitmap());
  EXPECT_EQ(job.Draw(image), 0);
  EXPECT_EQ(job.Draw(rectangle(GRect(1800, 1800, 2400, 2400), 160)), 0);
  EXPECT_EQ(job.Draw(rectangle(GRect(600, 3000, 1200, 3600), 100)), 0);
  // A polyline from (600, 4200) right to (3000, 4200) and down to (3000,
  // 4800), a black pen 24 dots wide.
  std::unique_ptr<GPointList> corner(qvtest::OwnedPoints(
      {{600, 4200}, {600, 4200}, {3000, 4200}, {3000, 4200}, {3000, 4200}, {3000, 4800}, {3000, 4800}}));
  auto* lineBundle = new GGraphicBundle;
  lineBundle->SetPen(new GPen(24, XlRenderPaint(0), nullptr));
  lineBundle->SetBrush(new GNoBrush(nullptr));
  lineBundle->SetClip(new GClipToPage(nullptr));
  auto* polyline = new GPathGraphic(lineBundle, nullptr);
  polyline->AddChild(new GPolyBezierGraphic(*corner, nullptr, nullptr));
  EXPECT_EQ(job.Draw(polyline), 0);
  ASSERT_EQ(job.EndPage(), 0);
  ASSERT_EQ(job.StartPage(), 0);
  EXPECT_EQ(job.Draw(rectangle(GRect(600, 600, 1200, 1200), 100)), 0);
  ASSERT_EQ(job.EndPage(), 0);
  ASSERT_EQ(job.End(), 0);

  const std::string bytes = job.StreamBytes();
  const std::string brush100 = qvtest::FromHex("C0 64 F8 09 63");
  size_t brushes = 0;
  for (size_t at = bytes.find(brush100); at != std::string::npos; at = bytes.find(brush100, at + 1)) ++brushes;
  EXPECT_EQ(brushes, 3u) << "once on the first page, after the palette, and on the second page";

  const qvtest::RenderedJob rendered = Render(job.Bytes(), "shared_state");
  EXPECT_EQ(rendered.status, 0) << rendered.errors;
  EXPECT_EQ(rendered.errors.find("rror"), std::string::npos) << rendered.errors;
  ASSERT_EQ(rendered.pages.size(), 2u) << rendered.errors;
  const qvtest::GrayPage& first = rendered.pages[0];
  EXPECT_NEAR(XlMeanGrayAt(first, 900, 900), 100, 12);
  EXPECT_NEAR(XlMeanGrayAt(first, 2100, 900), 100, 12) << "the brush sent once";
  EXPECT_LT(XlMeanGrayAt(first, 900, 2100), 12) << "the image";
  EXPECT_NEAR(XlMeanGrayAt(first, 2100, 2100), 160, 12) << "after the palette";
  EXPECT_NEAR(XlMeanGrayAt(first, 900, 3300), 100, 12);
  EXPECT_TRUE(XlDarkAt(first, 1800, 4200)) << "the polyline's first line";
  EXPECT_TRUE(XlDarkAt(first, 3000, 4500)) << "its second line";
  EXPECT_FALSE(XlDarkAt(first, 1800, 4500)) << "between them";
  EXPECT_FALSE(XlDarkAt(first, 1800, 4300)) << "below the first";
  EXPECT_NEAR(XlMeanGrayAt(rendered.pages[1], 900, 900), 100, 12) << "the next page's first graphic";
}

// The generator's memory of the drawing state forgotten, as at a page
// start or after data passed through, without writing anything: every
// setting of the next graphic goes out, as before the memory was kept.
void ForgetDrawingState(GCheetah& generator) {
  struct Opener : GCheetah {
    using GCheetah::sentState_;
  };
  (generator.*(&Opener::sentState_)).Forget(GSentMemory::Point::kPassThrough);
}

// A page of 96 figures as page files make them, 8 across and 12 down:
// rectangles, ellipses (four curves), star polygons, polylines (lines as
// curves whose control points lie on their ends) and Bezier curves in turn,
// each with its whole bundle (pen, brush, clip) of seeded grays and widths,
// some without a pen or brush, some with a dashed pen, some clipped to a
// rectangle; a two-colour image (a palette) after every twentieth. With
// `forget`, the generator forgets what it sent before each figure.
void DrawXlFigurePage(XlJobDriver& job, bool forget) {
  std::mt19937 random(71);
  auto below = [&](uint32_t n) { return static_cast<int>(random() % n); };
  for (int figure = 0; figure < 96; ++figure) {
    const int x0 = 300 + figure % 8 * 560;
    const int y0 = 300 + figure / 8 * 500;
    const int w = 200 + below(300);
    const int h = 150 + below(300);
    const int kind = figure % 5;
    auto* bundle = new GGraphicBundle;
    const bool brush = kind < 3 && below(10) < 7;
    const bool pen = !brush || kind >= 3 || below(10) < 8;
    if (brush) bundle->SetBrush(new GBrush(XlRenderPaint(static_cast<uint8_t>(below(256))), nullptr));
    else bundle->SetBrush(new GNoBrush(nullptr));
    const int width = below(4) * 6;
    if (!pen) bundle->SetPen(new GNoPen(nullptr));
    else if (below(8) == 0)
      bundle->SetPen(new GDashedPen(new int16_t[2]{40, 20}, 2, width, XlRenderPaint(static_cast<uint8_t>(below(256))),
                                    0, nullptr));
    else bundle->SetPen(new GPen(width, XlRenderPaint(static_cast<uint8_t>(below(256))), nullptr));
    if (below(6) == 0)
      bundle->SetClip(new GClipToSingleRectangle(GRect(static_cast<int16_t>(x0), static_cast<int16_t>(y0),
                                                       static_cast<int16_t>(x0 + w / 2), static_cast<int16_t>(y0 + h)),
                                                 kClipInside, kClipEvenOdd, nullptr));
    else bundle->SetClip(new GClipToPage(nullptr));

    auto at = [&](double x, double y) {
      return GShortPoint(static_cast<int16_t>(std::lround(x)), static_cast<int16_t>(std::lround(y)));
    };
    std::vector<GShortPoint> points;
    GCommand* graphic = nullptr;
    if (kind == 0) {
      graphic = new GRectangleGraphic(GRect(static_cast<int16_t>(x0), static_cast<int16_t>(y0),
                                            static_cast<int16_t>(x0 + w), static_cast<int16_t>(y0 + h)),
                                      bundle, nullptr);
    } else if (kind == 1) {
      const double cx = x0 + w / 2.0, cy = y0 + h / 2.0, rx = w / 2.0, ry = h / 2.0;
      const double kx = rx * 0.5522847498, ky = ry * 0.5522847498;
      points = {at(cx + rx, cy),      at(cx + rx, cy + ky), at(cx + kx, cy + ry), at(cx, cy + ry),
                at(cx - kx, cy + ry), at(cx - rx, cy + ky), at(cx - rx, cy),      at(cx - rx, cy - ky),
                at(cx - kx, cy - ry), at(cx, cy - ry),      at(cx + kx, cy - ry), at(cx + rx, cy - ky),
                at(cx + rx, cy)};
      auto* path = new GPathGraphic(bundle, nullptr);
      path->AddChild(new GPolyBezierGraphic(GPointList(points.data(), static_cast<uint32_t>(points.size()), false),
                                            nullptr, nullptr));
      path->Close();
      graphic = path;
    } else if (kind == 2) {
      const int n = 10 + 2 * below(4);
      for (int k = 0; k < n; ++k) {
        const double angle = 6.283185307 * k / n;
        const double r = (k % 2 != 0 ? 0.5 : 1.0) * std::min(w, h) / 2.0;
        points.push_back(at(x0 + w / 2.0 + r * std::cos(angle), y0 + h / 2.0 + r * std::sin(angle)));
      }
      graphic = new GPolygonGraphic(GPointList(points.data(), static_cast<uint32_t>(points.size()), false), bundle,
                                    nullptr);
    } else if (kind == 3) {
      const int n = 8 + below(30);
      points.push_back(at(x0, y0 + h / 2.0));
      for (int k = 1; k < n; ++k) {
        const GShortPoint end = at(x0 + w * k / (n - 1.0), y0 + h / 2.0 + h / 2.0 * std::sin(k * 0.7 + figure));
        const GShortPoint start = points.back();
        points.insert(points.end(), {start, end, end});
      }
      auto* path = new GPathGraphic(bundle, nullptr);
      path->AddChild(new GPolyBezierGraphic(GPointList(points.data(), static_cast<uint32_t>(points.size()), false),
                                            nullptr, nullptr));
      graphic = path;
    } else {
      points.push_back(at(x0, y0 + h));
      for (int k = 0; k < 9; ++k) points.push_back(at(x0 + below(static_cast<uint32_t>(w)), y0 + below(static_cast<uint32_t>(h))));
      graphic = new GPolyBezierGraphic(GPointList(points.data(), static_cast<uint32_t>(points.size()), false), bundle,
                                       nullptr);
    }
    if (forget) ForgetDrawingState(job.generator);
    EXPECT_EQ(job.Draw(graphic), 0);
    if (figure % 20 == 19) {
      const auto left = static_cast<int16_t>(x0 + 100);
      const auto top = static_cast<int16_t>(y0 + 100);
      auto* image = new GRasterGraphic(XlBlackImage(1), new GGraphicBundle, GRect(0, 0, 64, 64),
                                       GRect(left, top, static_cast<int16_t>(left + 120), static_cast<int16_t>(top + 120)),
                                       GBitmap());
      if (forget) ForgetDrawingState(job.generator);
      EXPECT_EQ(job.Draw(image), 0);
    }
  }
}

// The page of figures prints pixel for pixel as it does when every figure
// sends its whole drawing state, in fewer bytes; the sizes of both are
// pinned, so that a change to what the drawing state costs shows here.
TEST_F(CheetahRenderTest, SettingsSentOnlyWhereTheyChangePrintAsTheWholeStateDoes) {
  std::string streams[2];
  std::vector<qvtest::GrayPage> pages[2];
  for (int forget = 0; forget < 2; ++forget) {
    SCOPED_TRACE(forget != 0 ? "every figure's whole state" : "what changed");
    XlJobDriver job;
    ASSERT_EQ(job.Start(), 0);
    ASSERT_EQ(job.StartPage(), 0);
    DrawXlFigurePage(job, forget != 0);
    ASSERT_EQ(job.EndPage(), 0);
    ASSERT_EQ(job.End(), 0);
    streams[forget] = job.StreamBytes();
    const qvtest::RenderedJob rendered = Render(job.Bytes(), forget != 0 ? "figures_whole_state" : "figures");
    EXPECT_EQ(rendered.status, 0) << rendered.errors;
    EXPECT_EQ(rendered.errors.find("rror"), std::string::npos) << rendered.errors;
    ASSERT_EQ(rendered.pages.size(), 1u) << rendered.errors;
    pages[forget] = rendered.pages;
  }
  // The page's stream as sent, and as it is when every figure sends its
  // whole state (polylines as lines in both; a dashed rectangle as its
  // outline from the top left corner, so that its dashes fall as in the
  // other languages; each ellipse's closed path with its figure closed).
  EXPECT_EQ(streams[0].size(), 7860u);
  EXPECT_EQ(streams[1].size(), 9159u);
  const qvtest::GrayPage& ours = pages[0][0];
  const qvtest::GrayPage& whole = pages[1][0];
  ASSERT_EQ(ours.width, whole.width);
  ASSERT_EQ(ours.height, whole.height);
  int differ = 0, inked = 0;
  for (int y = 0; y < ours.height; ++y)
    for (int x = 0; x < ours.width; ++x) {
      differ += ours.At(x, y) != whole.At(x, y) ? 1 : 0;
      inked += ours.At(x, y) < 250 ? 1 : 0;
    }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(inked, ours.width * ours.height / 10) << "the figures cover the page";
}

// Every page has a medium: one without PageMedia comes out on Letter, a
// custom size by its size in inches (the interpreter reads the real32 pair),
// also when the device model cannot name the paper.
TEST_F(CheetahRenderTest, PagesWithoutANamedMediumStillComeOutAtTheirSize) {
  struct Case {
    const char* name;
    bool paperNames;
    const qvtest::XlPaper* paper;  // null: no PageMedia
    int16_t orientation;
    int width;  // the sheet at 100 dpi
    int height;
  } cases[] = {
      {"no_medium", true, nullptr, 0, 850, 1100},
      {"custom_portrait", true, &qvtest::kXlLegalCustom, 0, 850, 1400},
      {"custom_landscape", true, &qvtest::kXlLegalCustom, 90, 850, 1400},
      {"unnamed_letter", false, &qvtest::kXlLetter, 0, 850, 1100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XlJobDriver job(qvtest::XlConfiguration(c.paperNames));
    ASSERT_EQ(job.Start(), 0);
    XlPageSettings settings;
    settings.paper = c.paper;
    settings.orientation = c.orientation;
    ASSERT_EQ(job.StartPage(settings), 0);
    EXPECT_EQ(job.Draw(XlFilledRect(GRect(600, 600, 1200, 1200))), 0);
    // Near the far corner of the logical page.
    const bool turned = c.orientation == 90;
    const int16_t farX = static_cast<int16_t>((turned ? c.height : c.width) * kRenderScale - 600);
    const int16_t farY = static_cast<int16_t>((turned ? c.width : c.height) * kRenderScale - 600);
    EXPECT_EQ(job.Draw(XlFilledRect(GRect(static_cast<int16_t>(farX - 300), static_cast<int16_t>(farY - 300), farX, farY))), 0);
    ASSERT_EQ(job.EndPage(), 0);
    ASSERT_EQ(job.End(), 0);

    const qvtest::RenderedJob rendered = Render(job.Bytes(), c.name);
    EXPECT_EQ(rendered.status, 0) << rendered.errors;
    ASSERT_EQ(rendered.pages.size(), 1u) << rendered.errors;
    const qvtest::GrayPage& page = rendered.pages[0];
    EXPECT_NEAR(page.width, c.width, 2);
    EXPECT_NEAR(page.height, c.height, 2);
    const int origin = c.paper != nullptr ? qvtest::kXlImageableOrigin : 0;
    EXPECT_TRUE(XlDarkAt(page, 900, 900, turned, origin));
    EXPECT_TRUE(XlDarkAt(page, farX - 150, farY - 150, turned, origin)) << "the far corner is on the sheet";
    EXPECT_FALSE(XlDarkAt(page, farX + 150, farY + 150, turned, origin));
  }
}

// A dither matrix of the device model for the job's resolution is sent
// with every page as the page's halftone, and the interpreter takes it.
TEST_F(CheetahRenderTest, ADownloadedDitherMatrixIsTakenByTheInterpreter) {
  auto* configuration = qvtest::XlConfiguration();
  auto* matrices = new MPersistentComposite(GFeatureIds::kDitherMatrixList);
  const uint8_t thresholds[16] = {0, 128, 32, 160, 192, 64, 224, 96, 48, 176, 16, 144, 240, 112, 208, 80};
  matrices->AddChild(new GDitherMatrix(4, 4, thresholds, 600, nullptr));
  configuration->AddChild(matrices);
  XlJobDriver job(configuration);
  ASSERT_EQ(job.Start(), 0);
  ASSERT_EQ(job.StartPage(), 0);
  auto* gray = new GRectangleGraphic(GRect(600, 600, 1800, 1800), new GGraphicBundle, nullptr);
  static_cast<GGraphicBundle*>(gray->GetSettings())->SetBrush(new GBrush(XlRenderPaint(128), nullptr));
  static_cast<GGraphicBundle*>(gray->GetSettings())->SetPen(new GNoPen(nullptr));
  EXPECT_EQ(job.Draw(gray), 0);
  ASSERT_EQ(job.EndPage(), 0);
  ASSERT_EQ(job.End(), 0);
  const std::string bytes = job.StreamBytes();
  const std::string method = qvtest::FromHex("D1 04 00 04 00 F8 32 C0 02 F8 33 C0 00 F8 22 6D FA 10 00 00 00") +
                             std::string(reinterpret_cast<const char*>(thresholds), 16);
  EXPECT_NE(bytes.find(method), std::string::npos) << "SetHalftoneMethod and the thresholds";

  const qvtest::RenderedJob rendered = Render(job.Bytes(), "dither");
  EXPECT_EQ(rendered.status, 0) << rendered.errors;
  EXPECT_EQ(rendered.errors.find("rror"), std::string::npos) << rendered.errors;
  ASSERT_EQ(rendered.pages.size(), 1u);
}

}  // namespace

namespace {

// Under a code that combines, the interpreter strokes a pen as the pattern
// copy; the generator sends the pen's band as a fill instead. A white pen
// under the pen XOR the page prints black on white paper just where the
// band lies: each shape so drawn lies beside the same shape stroked in
// black under the page's own code, and the two prints match but for a
// pixel here and there along the band's edges.
TEST_F(CheetahRenderTest, APenUnderACombiningCodeCoversTheBandThePrinterStrokes) {
  struct Shape {
    const char* name;
    int16_t (GCheetah::*draw)(GGraphic*);
    GRect box;
    GShortPoint start, end;
    int32_t direction;
  };
  const auto box = [](int column, int row) {
    const auto l = static_cast<int16_t>(200 + column * 2400), t = static_cast<int16_t>(300 + row * 1000);
    return GRect(l, t, static_cast<int16_t>(l + 800), static_cast<int16_t>(t + 700));
  };
  const Shape shapes[] = {
      {"rectangle", &GCheetah::DrawRectangle, box(0, 0), {}, {}, 0},
      {"ellipse", &GCheetah::DrawEllipse, box(1, 0), {}, {}, 0},
      {"arc one way", &GCheetah::DrawArc, box(0, 1), {1200, 300}, {200, 1300}, 0},
      {"arc the other", &GCheetah::DrawArc, box(1, 1), {3600, 1300}, {2600, 1000}, 1},
      {"chord", &GCheetah::DrawChord, box(0, 2), {1200, 2300}, {200, 2000}, 1},
      {"pie one way", &GCheetah::DrawPie, box(1, 2), {3600, 2300}, {2600, 2000}, 1},
      {"pie the other", &GCheetah::DrawPie, box(0, 3), {1200, 3300}, {200, 3000}, 0},
      {"round rectangle", &GCheetah::DrawRoundRectangle, box(1, 3), {}, {}, 0},
  };
  constexpr int16_t kBeside = 1100;
  XlJobDriver job;
  ASSERT_EQ(job.Start(), 0);
  ASSERT_EQ(job.StartPage(), 0);
  GNoBrush noBrush(nullptr);
  ASSERT_EQ(job.generator.SetNoBrush(&noBrush), 0);
  for (int pass = 0; pass < 2; ++pass) {
    GPen pen(36, XlRenderPaint(pass == 0 ? 0 : 255), nullptr);
    ASSERT_EQ(job.generator.SetPen(&pen), 0);
    GRasterOperation code(0xB05A, kRopExtended, nullptr);
    if (pass == 1) ASSERT_EQ(job.generator.SetRasterOperation(&code), 0);
    const int16_t dx = pass == 0 ? 0 : kBeside;
    for (const Shape& s : shapes) {
      const GRect at(static_cast<int16_t>(s.box.left + dx), s.box.top, static_cast<int16_t>(s.box.right + dx),
                     s.box.bottom);
      GRectangleGraphic shape(at, nullptr, nullptr);
      shape.SetStartPoint(GShortPoint(static_cast<int16_t>(s.start.x + dx), s.start.y));
      shape.SetEndPoint(GShortPoint(static_cast<int16_t>(s.end.x + dx), s.end.y));
      shape.SetArcDirection(s.direction);
      shape.SetCornerSize(GShortPoint(300, 200));
      ASSERT_EQ((job.generator.*s.draw)(&shape), 0) << s.name;
    }
  }
  ASSERT_EQ(job.EndPage(), 0);
  ASSERT_EQ(job.End(), 0);
  const qvtest::RenderedJob rendered = Render(job.Bytes(), "pen_band_under_a_code");
  EXPECT_EQ(rendered.errors.find("rror"), std::string::npos) << rendered.errors;
  ASSERT_EQ(rendered.pages.size(), 1u) << rendered.errors;
  const qvtest::GrayPage& page = rendered.pages[0];
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    int stroked = 0, banded = 0, differ = 0;
    for (int y = s.box.top - 60; y <= s.box.bottom + 60; y += kRenderScale)
      for (int x = s.box.left - 60; x <= s.box.right + 60; x += kRenderScale) {
        const bool a = XlDarkAt(page, x, y), b = XlDarkAt(page, x + kBeside, y);
        stroked += a ? 1 : 0;
        banded += b ? 1 : 0;
        differ += a != b ? 1 : 0;
      }
    EXPECT_GT(stroked, 100);
    EXPECT_NEAR(banded, stroked, stroked / 20);
    EXPECT_LT(differ, stroked / 8) << stroked << " stroked, " << banded << " in the band";
  }
}

}  // namespace
