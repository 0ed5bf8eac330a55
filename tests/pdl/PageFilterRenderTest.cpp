// The watermark and rectangle reducing filters in front of the generators,
// and one page's place on the sheet in every language, judged on the pages
// the interpreters render: gpcl6 for PCL 5e and PCL XL, Ghostscript for
// PostScript.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/GAngle.h"
#include "graphics/GFillMode.h"
#include "graphics/GFontFace.h"
#include "printpath/filters/GNupFilter.h"
#include "printpath/filters/GReducingFilter.h"
#include "graphics/GShapeGraphic.h"
#include "graphics/GTextString.h"
#include "graphics/GTextStringGraphic.h"
#include "printpath/GWatermarkText.h"
#include "model/GAttributeComposite.h"
#include "model/GCommandComposite.h"
#include "model/GGraphicBundle.h"
#include "model/GStringAttribute.h"
#include "printpath/GNoCommand.h"
#include "printpath/filters/GWatermarkFilter.h"
#include "support/shared/FontTestClasses.h"
#include "support/shared/Pcl5JobDriver.h"
#include "support/shared/PclInterpreter.h"
#include "support/shared/PostScriptInterpreter.h"
#include "support/pdljudge/PsJobDriver.h"
#include "support/shared/TestFontReader.h"
#include "support/shared/TrueTypeTestFace.h"
#include "support/pdljudge/XlJobDriver.h"

namespace {

constexpr const char* kWatermarkFontPath = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr int kWatermarkDpi = 60;

// A print side that draws watermarks the way a front end does: a TrueType
// face at the description's height and angle, and the text placed by
// CreateWatermarkText.
class WatermarkingPrintSide : public qvtest::Pcl5PrintSide {
 public:
  explicit WatermarkingPrintSide(std::vector<uint8_t> font) : font_(std::move(font)) {}

  uint32_t CreateWatermarkFace(const GWatermarkDescription& d, GShortPoint) override {
    GFontMetrics m;
    m.verticalResolution = m.horizontalResolution = 600;
    m.height = static_cast<int16_t>(-d.height);
    m.baseline = static_cast<int16_t>(m.height * 9 / 10);
    m.descent = static_cast<int16_t>(m.height / 4);
    m.cellWidth = m.height;
    m.weight = static_cast<int16_t>(d.weight);
    m.metricInt4 = textenc::kUnicode;
    m.metricReal1 = m.metricReal2 = 1.0f;
    m.firstChar = 32;
    m.lastChar = 255;
    m.defaultChar = 32;
    m.name = "Liberation Sans";
    GFontDownloadExtras extras;
    extras.encoding = textenc::kUnicode;
    extras.angle2 = GAngle(static_cast<float>(d.angle));
    auto reader = std::make_shared<qvtest::TestFontReader>(1, font_);
    faces_[++lastFace_] =
        std::make_unique<qvtest::TestTrueTypeFaceHandle>(new qvtest::TestFontFace(m, extras), reader);
    return lastFace_;
  }
  void ReleaseWatermarkFace(uint32_t* face) override {
    faces_.erase(*face);
    *face = 0;
  }
  GCommand* CreateWatermarkCommand(RWWString text, uint32_t face, GShortPoint, const GWatermarkColour& colour,
                                   GMedia* medium, int32_t) override {
    auto found = faces_.find(face);
    if (found == faces_.end() || medium == nullptr) return nullptr;
    GFontFaceHandle* handle = found->second->Clone();
    return CreateWatermarkText(handle, text, *medium, static_cast<int32_t>(handle->GetAngle2().GetDegrees()),
                               colour);
  }

 private:
  std::vector<uint8_t> font_;
  std::map<uint32_t, std::unique_ptr<qvtest::TestTrueTypeFaceHandle>> faces_;
  uint32_t lastFace_ = 0;
};

// The watermark record: dark grey "DRAFT", 72 points, at the angle.
GAttributeComposite* DraftWatermark(int16_t firstPageOnly, int16_t angle) {
  using namespace GFeatureIds;
  auto* group = new GAttributeComposite(&kWatermarks);
  const std::pair<int32_t, int16_t> values[] = {
      {kWMFirstPageOnly, firstPageOnly}, {kWatermarkSource, 0}, {kWMFontCharSet, 0}, {kWMFontStyle, 0},
      {kWMFontWidth, 0}, {kWMFontSize, 72}, {kWMFontEscapement, 0}, {kWMCustomAngle, angle},
      {kWMRed, 255}, {kWMGreen, 255}, {kWMBlue, 255}, {kWMShadeLevel, 60}};
  for (const auto& [id, value] : values) group->AddChild(new GValueAttribute(value, &id));
  group->AddChild(new GStringAttribute("DRAFT", &kWatermarkText));
  group->AddChild(new GStringAttribute("Arial", &kWMFont));
  return group;
}

// Sends a command through the filter and what comes out to next (each
// member of a composite in turn; what the filter swallowed, nothing).
void ThroughFilter(GPeripheral& filter, GCommand* command, const std::function<void(GCommand*)>& next) {
  GCountedPtr held(command);
  const GCountedPtr out = filter.Send(command);
  MPersistentObject* object = out.Pointee();
  if (object == nullptr || object->ClassId() == GNoCommandClassId) return;
  if (auto* composite = dynamic_cast<GCommandComposite*>(object)) {
    MPersistentIterator* it = composite->CreateIterator();
    while (it->Advance()) next(static_cast<GCommand*>(it->Current()));
    delete it;
    return;
  }
  next(static_cast<GCommand*>(object));
}

// The box of the pixels darker than mid grey, in pixels of the rendering.
struct WatermarkInk {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  size_t count = 0;
  // Ink in the box's upper-left and lower-left quarter.
  size_t upperLeft = 0, lowerLeft = 0;
};

WatermarkInk InkOf(const qvtest::GrayPage& page) {
  WatermarkInk ink;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) {
      if (page.At(x, y) >= 160) continue;
      ++ink.count;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  if (ink.count == 0) return ink;
  const int midX = (ink.left + ink.right) / 2, midY = (ink.top + ink.bottom) / 2;
  for (int y = ink.top; y <= ink.bottom; ++y)
    for (int x = ink.left; x < midX; ++x) {
      if (page.At(x, y) >= 160) continue;
      (y < midY ? ink.upperLeft : ink.lowerLeft) += 1;
    }
  return ink;
}

// A Letter page's watermark: centred on the page, as wide as "DRAFT" at 72
// points (about 3 inches) along the angle, rising to the right.
void ExpectWatermark(const qvtest::GrayPage& page, int angle) {
  const WatermarkInk ink = InkOf(page);
  ASSERT_GT(ink.count, 200u);
  const double centreX = (ink.left + ink.right) / 2.0, centreY = (ink.top + ink.bottom) / 2.0;
  EXPECT_NEAR(centreX, page.width / 2.0, kWatermarkDpi * 0.4);
  EXPECT_NEAR(centreY, page.height / 2.0, kWatermarkDpi * 0.4);
  const int width = ink.right - ink.left, height = ink.bottom - ink.top;
  if (angle == 0) {
    EXPECT_NEAR(width, kWatermarkDpi * 3.1, kWatermarkDpi * 0.6);
    EXPECT_NEAR(height, kWatermarkDpi * 0.72, kWatermarkDpi * 0.3);
  } else {
    // At 45 degrees the text's box is about as high as it is wide, and its
    // left half is low: the text rises to the right.
    EXPECT_NEAR(static_cast<double>(height) / width, 1.0, 0.3);
    EXPECT_GT(width, kWatermarkDpi * 2);
    EXPECT_GT(ink.lowerLeft, 3 * ink.upperLeft);
  }
}

bool HaveWatermarkFont() { return std::ifstream(kWatermarkFontPath).good(); }

// A two-page PCL 5e job through the watermark filter.
std::string Pcl5WatermarkJob(WatermarkingPrintSide& side, int16_t firstPageOnly, int16_t angle) {
  using namespace GFeatureIds;
  qvtest::Pcl5JobDriver job;
  GWatermarkFilter filter;
  filter.RebuildCurrentState();
  const auto toGenerator = [&job](GCommand* c) { job.generator->Send(c); };
  auto* settings = new GState(&kJobSettings);
  settings->AddChild(qvtest::Group(kResolution, {qvtest::Value(kXResolution, 600), qvtest::Value(kYResolution, 600)}));
  settings->AddChild(DraftWatermark(firstPageOnly, angle));
  job.channel.Open(RWWString(u"Watermark"));
  EXPECT_EQ(job.channel.BeginDocument(), 0);
  auto* start = new GDocumentStart(RWWString(u"Watermark"), RWCString(), RWWString(u"LPT1:"), &side, &side, settings);
  start->SetOutputChannel(&job.channel);
  ThroughFilter(filter, start, toGenerator);
  for (int page = 0; page < 2; ++page) {
    auto* pageSettings = new GState(&kPageState);
    pageSettings->AddChild(qvtest::Pcl5Medium(qvtest::kPcl5LetterId));
    pageSettings->AddChild(qvtest::Value(kOrientation, 0));
    ThroughFilter(filter, new GPageStart(pageSettings), toGenerator);
    ThroughFilter(filter, new GPageEnd, toGenerator);
  }
  ThroughFilter(filter, new GDocumentEnd, toGenerator);
  return job.Bytes();
}

TEST(WatermarkRender, Pcl5ePagesCarryTheWatermarkAtItsAngleOnThePagesAsked) {
  QV_NEED_JUDGE(HaveWatermarkFont(), "Liberation Sans is not installed");
  const std::string gpcl6 = qvtest::PclInterpreter();
  QV_NEED_JUDGE(!gpcl6.empty(), qvtest::kNoInterpreter);
  WatermarkingPrintSide side(qvtest::ReadFontFile(kWatermarkFontPath));
  struct Case {
    int16_t firstPageOnly;
    int16_t angle;
    bool secondPage;
  } cases[] = {{0, 45, true}, {1, 0, false}, {1, 45, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.firstPageOnly) + " at " + std::to_string(c.angle));
    const std::string job = Pcl5WatermarkJob(side, c.firstPageOnly, c.angle);
    const qvtest::RenderedJob rendered = qvtest::RenderPcl(gpcl6, job, "watermark-pcl5e", kWatermarkDpi);
    if (c.firstPageOnly == 0) {
      // The pages to look at.
      const std::string png = ::testing::TempDir() + "qv_watermark_pcl5e-%d.png";
      EXPECT_TRUE(qvtest::WritePclPng(gpcl6, job, png, kWatermarkDpi));
      RecordProperty("pages", png);
    }
    ASSERT_EQ(rendered.pages.size(), 2u) << rendered.errors;
    ExpectWatermark(rendered.pages[0], c.angle);
    if (c.secondPage) ExpectWatermark(rendered.pages[1], c.angle);
    else EXPECT_EQ(InkOf(rendered.pages[1]).count, 0u);
  }
}

// A two-page job through the watermark filter in front of the PCL XL or
// PostScript generator (first page only, at 45 degrees); its bytes.
std::string OtherLanguageWatermarkJob(WatermarkingPrintSide& side, bool postScript) {
  using namespace GFeatureIds;
  GWatermarkFilter filter;
  filter.RebuildCurrentState();
  qvtest::XlJobDriver xl;
  qvtest::PsJobDriver ps;
  const auto next = [&](GCommand* c) {
    if (postScript) {
      ps.generator.Send(c);
    } else if (c->ClassId() == GDocumentStartClassId || c->ClassId() == GDocumentEndClassId) {
      // The PJL wrapper frames the job and hands its channel on.
      const GCountedPtr framed = xl.pjl.Send(c);
      if (c->ClassId() == GDocumentStartClassId) xl.generator.Send(CommandOf(framed));
      else xl.generator.Send(c);
    } else {
      xl.generator.Send(c);
    }
  };
  auto* settings = new GState(&kJobSettings);
  settings->AddChild(DraftWatermark(1, 45));
  auto* start = new GDocumentStart(RWWString(u"Watermark"), RWCString(), RWWString(u"LPT1:"), &side, &side, settings);
  if (postScript) {
    // TrueType faces go down as Type 42 fonts.
    ps.SetValue(kTrueTypeDownloadChoice, 0);
    ps.channel.Open(RWWString(u"Watermark"));
    EXPECT_EQ(ps.channel.BeginDocument(), 0);
    start->SetOutputChannel(&ps.channel);
  }
  ThroughFilter(filter, start, next);
  for (int page = 0; page < 2; ++page) {
    GState* pageSettings = postScript ? qvtest::PsPageSettings(qvtest::PsLetter()) : qvtest::XlPageSettings{}.Build();
    ThroughFilter(filter, new GPageStart(pageSettings), next);
    ThroughFilter(filter, new GPageEnd, next);
  }
  ThroughFilter(filter, new GDocumentEnd, next);
  return postScript ? ps.Output() : xl.Bytes();
}

TEST(WatermarkRender, PclXlAndPostScriptPagesCarryTheWatermarkOnTheFirstPage) {
  QV_NEED_JUDGE(HaveWatermarkFont(), "Liberation Sans is not installed");
  const std::string gpcl6 = qvtest::PclInterpreter();
  const std::string gs = qvtest::PostScriptInterpreter();
  WatermarkingPrintSide side(qvtest::ReadFontFile(kWatermarkFontPath));
  for (const bool postScript : {false, true}) {
    SCOPED_TRACE(postScript ? "PostScript" : "PCL XL");
    const std::string& interpreter = postScript ? gs : gpcl6;
    if (!qvtest::HaveJudge(!interpreter.empty(),
                           postScript ? qvtest::kNoPostScriptInterpreter : qvtest::kNoInterpreter))
      continue;
    const std::string job = OtherLanguageWatermarkJob(side, postScript);
    const qvtest::RenderedJob rendered =
        postScript ? qvtest::RenderPostScript(gs, job, "watermark-ps", kWatermarkDpi)
                   : qvtest::RenderPcl(gpcl6, job, "watermark-xl", kWatermarkDpi);
    ASSERT_EQ(rendered.pages.size(), 2u) << rendered.errors;
    ExpectWatermark(rendered.pages[0], 45);
    EXPECT_EQ(InkOf(rendered.pages[1]).count, 0u);
  }
}

// Four pages a sheet: two watermarked pages in the sheet's upper cells,
// each page's watermark shrunk with its page.
TEST(WatermarkRender, WatermarkedPagesLaidFourToASheetKeepTheirWatermarks) {
  QV_NEED_JUDGE(HaveWatermarkFont(), "Liberation Sans is not installed");
  const std::string gpcl6 = qvtest::PclInterpreter();
  QV_NEED_JUDGE(!gpcl6.empty(), qvtest::kNoInterpreter);
  using namespace GFeatureIds;
  WatermarkingPrintSide side(qvtest::ReadFontFile(kWatermarkFontPath));
  qvtest::Pcl5JobDriver job;
  GWatermarkFilter watermark;
  watermark.RebuildCurrentState();
  GNupFilter nup;
  nup.RebuildCurrentState();
  const auto toGenerator = [&job](GCommand* c) { job.generator->Send(c); };
  const auto toNup = [&](GCommand* c) {
    c->PinResources();
    GCountedPtr held(c);
    ThroughFilter(nup, c, toGenerator);
  };
  auto* settings = new GState(&kJobSettings);
  settings->AddChild(qvtest::Group(kResolution, {qvtest::Value(kXResolution, 600), qvtest::Value(kYResolution, 600)}));
  settings->AddChild(DraftWatermark(0, 0));
  settings->AddChild(qvtest::Group(kNUpLayout, {qvtest::Value(kNUpChoice, 4), qvtest::Value(kNUpPageOrderChoice, 0),
                                                qvtest::Value(kNUpBordersChoice, 0)}));
  settings->AddChild(qvtest::Pcl5Medium(qvtest::kPcl5LetterId));
  settings->AddChild(qvtest::Value(kOrientation, 0));
  job.channel.Open(RWWString(u"Watermark"));
  EXPECT_EQ(job.channel.BeginDocument(), 0);
  auto* start = new GDocumentStart(RWWString(u"Watermark"), RWCString(), RWWString(u"LPT1:"), &side, &side, settings);
  start->SetOutputChannel(&job.channel);
  ThroughFilter(watermark, start, toNup);
  for (int page = 0; page < 2; ++page) {
    auto* pageSettings = new GState(&kPageState);
    pageSettings->AddChild(qvtest::Pcl5Medium(qvtest::kPcl5LetterId));
    pageSettings->AddChild(qvtest::Value(kOrientation, 0));
    ThroughFilter(watermark, new GPageStart(pageSettings), toNup);
    ThroughFilter(watermark, new GPageEnd, toNup);
  }
  ThroughFilter(watermark, new GDocumentEnd, toNup);
  const qvtest::RenderedJob rendered = qvtest::RenderPcl(gpcl6, job.Bytes(), "watermark-nup", kWatermarkDpi);
  ASSERT_EQ(rendered.pages.size(), 1u) << rendered.errors;
  const qvtest::GrayPage& sheet = rendered.pages[0];
  // Ink in each upper quarter, none in the lower half.
  size_t quarters[4] = {0, 0, 0, 0};
  for (int y = 0; y < sheet.height; ++y)
    for (int x = 0; x < sheet.width; ++x)
      if (sheet.At(x, y) < 160) ++quarters[(y < sheet.height / 2 ? 0 : 2) + (x < sheet.width / 2 ? 0 : 1)];
  EXPECT_GT(quarters[0], 50u);
  EXPECT_GT(quarters[1], 50u);
  EXPECT_EQ(quarters[2] + quarters[3], 0u);
  // Half the width of the page's own watermark (about 3 inches).
  int left = sheet.width, right = -1;
  for (int y = 0; y < sheet.height / 2; ++y)
    for (int x = 0; x < sheet.width / 2; ++x)
      if (sheet.At(x, y) < 160) left = std::min(left, x), right = std::max(right, x);
  EXPECT_NEAR(right - left, kWatermarkDpi * 1.55, kWatermarkDpi * 0.35);
  const std::string png = ::testing::TempDir() + "qv_watermark_nup-%d.png";
  EXPECT_TRUE(qvtest::WritePclPng(gpcl6, job.Bytes(), png, kWatermarkDpi));
  RecordProperty("sheet", png);
}

// ---- Rectangle reducing ----

// A filled rectangle without an outline, in a grey, drawn with the raster
// operation given (0xF0 copies, 0x5A exclusive-ors the pattern).
GRectangleGraphic* ReducingRender(int16_t l, int16_t t, int16_t r, int16_t b, int gray, uint16_t code) {
  GGraphicBundle* bundle = qvtest::Pcl5Bundle(-1, gray);
  bundle->SetRasterOperation(new GRasterOperation(code, kRopTernary, nullptr));
  return new GRectangleGraphic(GRect(l, t, r, b), bundle, nullptr);
}

TEST(ReducingRender, TheReducedRunPrintsTheSamePageAsTheRectanglesThemselves) {
  const std::string gpcl6 = qvtest::PclInterpreter();
  QV_NEED_JUDGE(!gpcl6.empty(), qvtest::kNoInterpreter);
  // Overlapping copies in several greys, a copy within another, exclusive-or
  // over black and over white, and two exclusive-or that cancel.
  const auto run = [] {
    return std::vector<GRectangleGraphic*>{
        ReducingRender(300, 300, 1500, 1200, 0, 0xF0),     ReducingRender(900, 600, 2100, 1800, 128, 0xF0),
        ReducingRender(1200, 900, 1500, 1100, 200, 0xF0),  ReducingRender(300, 1500, 1500, 2400, 0, 0xF0),
        ReducingRender(900, 2100, 2400, 3000, 0, 0x5A),    ReducingRender(2700, 300, 3600, 1200, 64, 0x5A),
        ReducingRender(3000, 600, 3900, 1500, 64, 0x5A),   ReducingRender(2700, 2700, 3600, 3600, 0, 0xF0),
    };
  };
  // A printer that applies raster operations.
  qvtest::Pcl5JobDriver job(GPcl5e::kCapRasterOperations);
  ASSERT_EQ(job.StartDocument(), 0);
  // The first page draws the rectangles as they are; the second through
  // the filter.
  ASSERT_EQ(job.StartPage(qvtest::Pcl5PageSpec()), 0);
  for (GRectangleGraphic* rectangle : run()) ASSERT_EQ(job.Draw(rectangle), 0);
  ASSERT_EQ(job.EndPage(), 0);
  ASSERT_EQ(job.StartPage(qvtest::Pcl5PageSpec()), 0);
  GReducingFilter filter;
  filter.RebuildCurrentState();
  size_t sent = 0;
  const auto next = [&](GCommand* c) {
    if (c->ClassId() == GRectangleGraphicClassId) {
      ++sent;
      job.generator->Send(c);
    }
  };
  for (GRectangleGraphic* rectangle : run()) ThroughFilter(filter, rectangle, next);
  ThroughFilter(filter, new GNullCommand, next);
  ASSERT_EQ(job.EndPage(), 0);
  ASSERT_EQ(job.EndDocument(), 0);
  EXPECT_GT(sent, 8u);  // the overlaps were cut apart

  const qvtest::RenderedJob rendered = qvtest::RenderPcl(gpcl6, job.Bytes(), "reducing", 75);
  ASSERT_EQ(rendered.pages.size(), 2u) << rendered.errors;
  const qvtest::GrayPage& direct = rendered.pages[0];
  const qvtest::GrayPage& reduced = rendered.pages[1];
  ASSERT_EQ(direct.width, reduced.width);
  size_t differing = 0;
  for (int y = 0; y < direct.height; ++y)
    for (int x = 0; x < direct.width; ++x) differing += direct.At(x, y) != reduced.At(x, y) ? 1 : 0;
  EXPECT_EQ(differing, 0u);
  EXPECT_GT(direct.DarkPixels(), 1000u);
}

// ---- One page in every language ----

// The box of the dark pixels of a rendered page, in the page's own frame:
// a landscape page on a portrait sheet lies turned, its x running up the
// sheet from the bottom and its y across from the left.
WatermarkInk OriginInkOf(const qvtest::GrayPage& page, bool turnedOnSheet) {
  WatermarkInk ink;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) {
      if (!page.Dark(x, y)) continue;
      const int px = turnedOnSheet ? page.height - 1 - y : x;
      const int py = turnedOnSheet ? x : y;
      ++ink.count;
      ink.left = std::min(ink.left, px);
      ink.right = std::max(ink.right, px);
      ink.top = std::min(ink.top, py);
      ink.bottom = std::max(ink.bottom, py);
    }
  return ink;
}

// A black rectangle of the page, without an outline (its own bundle).
GRectangleGraphic* OriginBlackBox() {
  return new GRectangleGraphic(GRect(600, 600, 1800, 1200), qvtest::Pcl5Bundle(-1, 0), nullptr);
}

// Page settings for a Letter page of the sample medium in the orientation,
// whose imageable origin lies off the sheet's corner.
GState* OriginLetterPage(int16_t orientation) {
  auto* page = new GState(&GFeatureIds::kPageState);
  page->AddChild(qvtest::Pcl5Medium(qvtest::kPcl5LetterId, orientation));
  page->AddChild(qvtest::Value(GFeatureIds::kOrientation, orientation));
  return page;
}

// A page without a transform of its own counts its coordinates from the
// imageable origin in every language: the same rectangle lands at the same
// place on the sheet from PCL 5e, PCL XL and PostScript, upright and
// turned, as gpcl6 and Ghostscript render them.
TEST(OriginRender, OnePageLandsInOnePlaceInEveryLanguage) {
  const std::string gpcl6 = qvtest::PclInterpreter();
  const std::string gs = qvtest::PostScriptInterpreter();
  QV_NEED_JUDGE(!gpcl6.empty(), qvtest::kNoInterpreter);
  QV_NEED_JUDGE(!gs.empty(), qvtest::kNoPostScriptInterpreter);
  constexpr int kDpi = 100;
  for (const int16_t orientation : {int16_t{0}, int16_t{90}}) {
    SCOPED_TRACE(orientation);
    // Each job's bytes are taken before the next job starts: the drivers'
    // recording channels are not shared.
    std::string pcl5Job, xlJob, psJob;
    {
      qvtest::Pcl5JobDriver pcl5;
      ASSERT_EQ(pcl5.StartDocument(), 0);
      qvtest::Pcl5PageSpec spec;
      spec.orientation = orientation;
      ASSERT_EQ(pcl5.StartPage(spec), 0);
      ASSERT_EQ(pcl5.Draw(OriginBlackBox()), 0);
      ASSERT_EQ(pcl5.EndPage(), 0);
      ASSERT_EQ(pcl5.EndDocument(), 0);
      pcl5Job = pcl5.Bytes();
    }
    {
      qvtest::XlJobDriver xl;
      ASSERT_EQ(xl.Start(), 0);
      ASSERT_EQ(xl.StartPage(OriginLetterPage(orientation)), 0);
      ASSERT_EQ(xl.Draw(OriginBlackBox()), 0);
      ASSERT_EQ(xl.EndPage(), 0);
      ASSERT_EQ(xl.End(), 0);
      xlJob = xl.Bytes();
    }
    {
      qvtest::PsJobDriver ps;
      ASSERT_EQ(ps.Start(), 0);
      ASSERT_EQ(ps.PageStart(OriginLetterPage(orientation)), 0);
      GCountedPtr box(OriginBlackBox());
      ps.generator.Send(static_cast<GCommand*>(box.Pointee()));
      ASSERT_EQ(ps.PageEnd(), 0);
      ASSERT_EQ(ps.End(), 0);
      psJob = qvtest::UnwrapPostScriptJob(ps.Output());
    }

    // The pages to look at.
    const std::string png = ::testing::TempDir() + "qv_origin_" + std::to_string(orientation) + "-%d.png";
    EXPECT_TRUE(qvtest::WritePclPng(gpcl6, pcl5Job + xlJob, png, kDpi));
    RecordProperty("pages" + std::to_string(orientation), png);

    // The PCL interpreter turns a landscape page on a portrait sheet; the
    // PostScript page device takes the landscape size itself.
    const bool turned = orientation == 90;
    const struct {
      const char* language;
      qvtest::RenderedJob rendered;
      bool turnedOnSheet;
    } pages[] = {
        {"PCL 5e", qvtest::RenderPcl(gpcl6, pcl5Job, "origin-pcl5e", kDpi), turned},
        {"PCL XL", qvtest::RenderPcl(gpcl6, xlJob, "origin-xl", kDpi), turned},
        {"PostScript", qvtest::RenderPostScript(gs, psJob, "origin-ps", kDpi), false},
    };
    // The sheet's pixels of the rectangle: page coordinates plus the
    // imageable origin.
    const GShortPoint origin = qvtest::Pcl5ImageableOrigin(qvtest::kPcl5LetterId, orientation);
    const double left = (600 + origin.x) * kDpi / 600.0, top = (600 + origin.y) * kDpi / 600.0;
    const double right = (1800 + origin.x) * kDpi / 600.0, bottom = (1200 + origin.y) * kDpi / 600.0;
    for (const auto& page : pages) {
      SCOPED_TRACE(page.language);
      ASSERT_EQ(page.rendered.pages.size(), 1u) << page.rendered.errors;
      const WatermarkInk ink = OriginInkOf(page.rendered.pages[0], page.turnedOnSheet);
      ASSERT_GT(ink.count, 0u);
      EXPECT_NEAR(ink.left, left, 1.5);
      EXPECT_NEAR(ink.top, top, 1.5);
      EXPECT_NEAR(ink.right + 1, right, 1.5);
      EXPECT_NEAR(ink.bottom + 1, bottom, 1.5);
    }
  }
}

}  // namespace
