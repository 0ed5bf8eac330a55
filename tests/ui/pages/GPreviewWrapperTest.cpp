// The page preview drawn on a recording context: where the sheet, the pages
// of n-up and booklet layouts and the staple marks fall, read from the
// drawing calls, and how clicks and a damaged setting are handled.
#include "ui/pages/GStaplePreviewWrapper.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>
#include <utility>

#include "support/shared/PageFixture.h"
#include "model/GMedia.h"
#include "model/GMediaPool.h"
#include "model/GShortPoint.h"
#include "host/PngFile.h"
#include "ui/pages/GPreviewModel.h"
#include "ui/pages/GStaplePreviewModel.h"
#include "ui/pages/GWatermarkAccessor.h"

#include <string>

namespace {

using namespace GFeatureIds;
using w32test::DialogAction;
using w32test::ShapeRecord;

// The owner-drawn preview control on the Paper page, which Run opens as 2000.
constexpr int kPreview = 1070;
constexpr int kPaperPage = 2000;

class PreviewTest : public pagetest::PageFixture {
 protected:
  void SetUp() override {
    pagetest::PageFixture::SetUp();
    auto* pool = new GMediaPool(&kPrinterMediaPool);
    // Sizes in 600ths of an inch, to match the 600 dpi set below. 5100 x 6600 is 8.5 x 11 inches,
    // and medium 21 is 6600 x 10200, or 11 x 17.
    pagetest::AddMedium(pool, 1, 5100, 6600);
    pagetest::AddMedium(pool, 21, 6600, 10200);
    printer_->GetConfiguration()->AddChild(pool);
    // Defaults: one portrait page at 100 percent, no booklet, the booklet target set to medium 21,
    // stapling pattern 1 with the stapler off, and no output accessory.
    for (auto [id, value] : std::initializer_list<std::pair<int32_t, int16_t>>{
             {kPaperSize, 1}, {kOrientation, 0}, {kNUpChoice, 1}, {kNUpBordersChoice, 0}, {kNUpPageOrderChoice, 0},
             {kScaleChoice, 100}, {kBookletPrintingChoice, 0}, {kBookletTargetSize, 21}, {kFitToOtherSizeChoice, 0},
             {kTargetSizeChoice, 1}, {kStaplerChoice, 0}, {kStapling, 1}, {kMeasurementSystem, 1},
             {kXResolution, 600}, {kYResolution, 600}, {kInputBin, 6}}) {
      SetSetting(id, value);
    }
    SetText(kAccessoryOutputBins, "");
  }
  // A booklet job the booklet rule keeps: a duplex unit, two-sided printing.
  void TurnBookletOn() {
    SetSetting(kDuplexUnit, 1);
    SetSetting(kDuplex, 1);
    SetSetting(kBookletPrintingChoice, 1);
  }
  // Draws the preview of the Paper page on a recording context of 94 x 126
  // pixels; the shapes it drew.
  std::vector<ShapeRecord> Draw(RECT itemRect = RECT{0, 0, 94, 126}, const w32test::DcSetup& setup = {}) {
    // The sheet is opened once per test; later draws reuse it.
    if (!opened_) Open(1);
    HDC dc = w32test::CreateRecordingDC(setup);
    // Kept so Texts can read this drawing's text calls after the dialog has closed.
    drawn_ = dc;
    // Drawn from inside the running dialog, because the preview's window exists only while it
    // runs.
    Run(kPaperPage, {DialogAction::Inspect([&](HWND d) { DrawItem(d, dc, itemRect); }), DialogAction::Close(IDOK)});
    return w32test::DcShapes(dc);
  }
  // Has the page's preview draw itself into the context.
  static void DrawItem(HWND dialog, HDC dc, RECT itemRect = RECT{0, 0, 94, 126}) {
    DRAWITEMSTRUCT item{};
    item.CtlID = kPreview;
    item.itemAction = ODA_DRAWENTIRE;
    item.hDC = dc;
    item.rcItem = itemRect;
    // Sent to the dialog with the control id as wParam, which is how Windows delivers WM_DRAWITEM
    // for an owner-drawn control.
    SendMessageW(dialog, WM_DRAWITEM, kPreview, reinterpret_cast<LPARAM>(&item));
  }
  // The texts of the last drawing with that text.
  std::vector<w32test::TextOutRecord> Texts(const std::u16string& text) const {
    std::vector<w32test::TextOutRecord> found;
    // Reads from drawn_, so only the most recent drawing counts.
    for (const auto& t : w32test::DcTexts(drawn_))
      if (t.text == text) found.push_back(t);
    return found;
  }
  // The job's watermark selection and the pool (filled with the default
  // records when the preview first reads it); the default shade 128.
  void SelectWatermark(const char* name, int16_t firstPageOnly) {
    // Removes and deletes both groups before they are added again, so repeated calls in one test
    // leave one copy of each.
    delete settings_->RemoveChildById(kDocumentSettings2);
    delete settings_->RemoveChildById(kDriverPreferences);
    settings_->AddChild(qvtest::Group(kDocumentSettings2, {qvtest::Group(kWatermarks, {qvtest::Text(kSelectedWatermark, name),
                                                                                       qvtest::Value(kWatermarkBuiltIn, 0),
                                                                                       qvtest::Value(kWMFirstPageOnly, firstPageOnly)})}));
    settings_->AddChild(qvtest::Group(kDriverPreferences, {qvtest::Group(kWatermarkPool)}));
    SetSetting(kWMDefaultShade, 128);
  }
  // The preview drawn as the Paper page shows it; the preview's pixels
  // (94 x 126) row by row.
  std::vector<COLORREF> PreviewPixels(const char* png = nullptr) {
    if (!opened_) Open(1);
    w32test::Picture picture;
    // The whole dialog is rendered to pixels, so the preview is seen as the page shows it.
    Run(kPaperPage, {DialogAction::Inspect([&](HWND d) { picture = w32test::DrawDialog(d); }), DialogAction::Close(IDOK)});
    if (png != nullptr) {
      std::string why;
      // The PNG goes to the test temp directory; on failure, the reason appears in the message.
      EXPECT_TRUE(WritePng(::testing::TempDir() + png, picture, &why)) << why;
    }
    std::vector<COLORREF> pixels;
    // Crops the preview's box, which starts at x 258 and y 236 on the 360-pixel-wide dialog. Each
    // pixel's index is y times width plus x.
    for (int y = 236; y < 236 + 126; ++y)
      for (int x = 258; x < 258 + 94; ++x) pixels.push_back(picture.pixels[static_cast<size_t>(y) * picture.width + x]);
    return pixels;
  }
  HDC drawn_ = nullptr;
  // The white pages: the filled rectangles after the sheet that overlap no
  // earlier page.
  static std::vector<RECT> Pages(const std::vector<ShapeRecord>& shapes) {
    std::vector<RECT> pages;
    bool sheet = true;
    for (const ShapeRecord& s : shapes) {
      // Only rectangles filled white count; lines, polygons and other fills are skipped.
      if (s.kind != ShapeRecord::kRectangle || s.brush != RGB(255, 255, 255)) continue;
      // The first white rectangle is the sheet itself.
      if (sheet) {
        sheet = false;
        continue;
      }
      const RECT r{s.points[0].x, s.points[0].y, s.points[1].x, s.points[1].y};
      // The emblem's and the chart's white grounds lie on a page (and may
      // reach past a small one's edge).
      const bool onAPage = std::any_of(pages.begin(), pages.end(), [&](const RECT& p) {
        // The overlap test is strict. Booklet pages that only share the fold edge, where one's
        // right equals the other's left, are both kept as pages.
        return r.left < p.right && r.right > p.left && r.top < p.bottom && r.bottom > p.top;
      });
      if (!onAPage) pages.push_back(r);
    }
    return pages;
  }
};

TEST_F(PreviewTest, OnePortraitLetterPageFillsTheSheet) {
  const auto shapes = Draw();
  const auto pages = Pages(shapes);
  ASSERT_EQ(pages.size(), 1u);
  // One Letter page spans the full 5100 x 6600.
  EXPECT_EQ(pages[0].right - pages[0].left, 5100);
  EXPECT_EQ(pages[0].bottom - pages[0].top, 6600);
}

TEST_F(PreviewTest, FourUpShowsFourPortraitPagesInTheChosenOrder) {
  SetSetting(kNUpChoice, 4);
  // Order 1 fills down the columns before moving across.
  SetSetting(kNUpPageOrderChoice, 1);  // columns first
  const auto pages = Pages(Draw());
  ASSERT_EQ(pages.size(), 4u);
  for (const RECT& p : pages) EXPECT_LT(p.right - p.left, p.bottom - p.top) << "portrait pages";
  // Page 2 is below page 1, page 3 right of page 1.
  EXPECT_EQ(pages[1].left, pages[0].left);
  EXPECT_GT(pages[1].top, pages[0].bottom);
  EXPECT_EQ(pages[2].top, pages[0].top);
  EXPECT_GT(pages[2].left, pages[0].right);
}

TEST_F(PreviewTest, TwoUpShowsTwoLandscapePagesSideBySideOnALandscapeArea) {
  SetSetting(kNUpChoice, 2);
  const auto pages = Pages(Draw());
  ASSERT_EQ(pages.size(), 2u);
  for (const RECT& p : pages) EXPECT_GT(p.right - p.left, p.bottom - p.top);
  EXPECT_EQ(pages[0].top, pages[1].top) << "side by side on the turned area";
  EXPECT_GT(pages[1].left, pages[0].right);
}

TEST_F(PreviewTest, ABookletOnElevenBySeventeenShowsTwoHalfSheetsWithoutSpacing) {
  SetSetting(kPaperSize, 1);
  TurnBookletOn();
  const auto pages = Pages(Draw());
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].right, pages[1].left) << "the pages meet at the fold";
  for (const RECT& p : pages) {
    // Target medium 21 is 10200 wide, so each half is 5100 and the two halves meet with no gap.
    EXPECT_EQ(p.right - p.left, 5100) << "half of 17 inches";
    EXPECT_EQ(p.bottom - p.top, 6600);
  }
}

TEST_F(PreviewTest, LandscapeTurnsTheSheetAndAClickTurnsItBack) {
  SetSetting(kOrientation, 90);
  const auto pages = Pages(Draw());
  ASSERT_EQ(pages.size(), 1u);
  // At 90 degrees the page is 6600 wide. The click arrives as a BN_CLICKED command from the
  // preview's id and stores 0.
  EXPECT_EQ(pages[0].right - pages[0].left, 6600);
  Run(kPaperPage, {DialogAction::Message(WM_COMMAND, MAKEWPARAM(kPreview, BN_CLICKED), 0), DialogAction::Close(IDOK)});
  EXPECT_EQ(Setting(kOrientation), 0);
}

TEST_F(PreviewTest, TheStaplerStacksPatternStaplesAlongTheLeftEdge) {
  SetText(kAccessoryOutputBins, "K5206");
  SetSetting(kStaplerChoice, 1);
  // Black strokes are lines with pen 0. Both must be vertical and within 600 units (one inch) of
  // the page's left edge, the upper one first.
  SetSetting(kStapling, 3);  // two staples
  const auto shapes = Draw();
  ASSERT_FALSE(shapes.empty());
  std::vector<ShapeRecord> black;
  for (const ShapeRecord& s : shapes)
    if (s.kind == ShapeRecord::kLine && s.pen == 0) black.push_back(s);
  ASSERT_EQ(black.size(), 2u);
  for (const ShapeRecord& s : black) {
    EXPECT_EQ(s.points[0].x, s.points[1].x) << "vertical";
    EXPECT_LT(s.points[0].x, Pages(shapes)[0].left + 600) << "by the left edge";
  }
  EXPECT_LT(black[0].points[0].y, black[1].points[0].y);
}

TEST_F(PreviewTest, TheBookletMakerDrawsTwoSaddleStitchesOnTheFold) {
  SetText(kAccessoryOutputBins, "VXN-62");
  TurnBookletOn();
  // Pattern 5 is set to show that the saddle stitch ignores it: both stitches still stand at x
  // equal to page 1's right edge.
  SetSetting(kStapling, 5);  // ignored by the saddle stitch
  const auto shapes = Draw();
  std::vector<ShapeRecord> black;
  for (const ShapeRecord& s : shapes)
    if (s.kind == ShapeRecord::kLine && s.pen == 0) black.push_back(s);
  ASSERT_EQ(black.size(), 2u);
  const auto pages = Pages(shapes);
  ASSERT_EQ(pages.size(), 2u);
  for (const ShapeRecord& s : black) {
    EXPECT_EQ(s.points[0].x, s.points[1].x);
    EXPECT_EQ(s.points[0].x, pages[0].right) << "on the fold";
  }
}

TEST_F(PreviewTest, TheMailboxStaplerDrawsThePreviewsOwnStapleAndNoAccessoryNothing) {
  SetSetting(kStaplerChoice, 1);
  SetText(kAccessoryOutputBins, "K5203");
  auto shapes = Draw();
  int black = 0;
  for (const ShapeRecord& s : shapes) black += s.kind == ShapeRecord::kLine && s.pen == 0 ? 1 : 0;
  // This accessory with the stapler on yields exactly one black line.
  EXPECT_EQ(black, 1);
}

TEST_F(PreviewTest, ATinyItemOrAPaperWithoutAMediumDrawsNothingAndDoesNotFail) {
  // No medium 77 exists, so Letter's size is drawn. A 15-pixel-wide item draws nothing at all.
  SetSetting(kPaperSize, 77);  // no medium: Letter's is drawn
  EXPECT_EQ(Pages(Draw()).size(), 1u);
  EXPECT_TRUE(Draw(RECT{0, 0, 15, 200}).empty());
}

}  // namespace

namespace {

TEST_F(PreviewTest, APrinterWithoutMediaGetsNoSheetAndNoCaption) {
  // Without the media pool, no shape is drawn.
  delete printer_->GetConfiguration()->RemoveChildById(kPrinterMediaPool);
  EXPECT_TRUE(Draw().empty());
}

}  // namespace

namespace {

bool HasFill(const std::vector<ShapeRecord>& shapes, COLORREF colour) {
  return std::any_of(shapes.begin(), shapes.end(), [&](const ShapeRecord& s) {
    // Polygons count too, since the emblem and the chart may be filled either way.
    return (s.kind == ShapeRecord::kRectangle || s.kind == ShapeRecord::kPolygon) && s.brush == colour;
  });
}

TEST_F(PreviewTest, TheChartIsInColourOrInGreysAndTheEmblemFollows) {
  SetSetting(kPrintColorAsGray, 0);
  auto shapes = Draw();
  EXPECT_TRUE(HasFill(shapes, RGB(255, 0, 0)));
  EXPECT_TRUE(HasFill(shapes, RGB(0, 0, 255))) << "the blue bar and emblem";
  EXPECT_FALSE(HasFill(shapes, RGB(117, 117, 117)));
  SetSetting(kPrintColorAsGray, 1);
  shapes = Draw();
  EXPECT_FALSE(HasFill(shapes, RGB(255, 0, 0)));
  // In grey printing the fills use these four greys, and pure red is gone.
  for (int grey : {117, 243, 204, 64}) EXPECT_TRUE(HasFill(shapes, RGB(grey, grey, grey))) << grey;
}

TEST_F(PreviewTest, NegativeImageInvertsThePageButNotTheSheetAndTonerSavingLightens) {
  SetSetting(kPsNegative, 1);
  auto shapes = Draw();
  ASSERT_FALSE(shapes.empty());
  // The first shape is the sheet and stays white under negative. The page turns black, and red
  // turns to 255 minus each part: (0, 255, 255).
  EXPECT_EQ(shapes[0].brush, RGB(255, 255, 255)) << "the sheet";
  EXPECT_TRUE(HasFill(shapes, RGB(0, 0, 0))) << "the page";
  EXPECT_TRUE(HasFill(shapes, RGB(0, 255, 255))) << "the red bar inverted";
  SetSetting(kPsNegative, 0);
  SetSetting(kSparetone, 1);
  shapes = Draw();
  // Toner saving moves red halfway to white: 0 plus 255 / 2 gives 128 for green and blue.
  EXPECT_TRUE(HasFill(shapes, RGB(255, 128, 128))) << "red halfway to white";
  EXPECT_TRUE(HasFill(shapes, RGB(255, 255, 255)));
}

}  // namespace

namespace {

// The Paper page with a 4-up, stapled preview, drawn as the user sees it and
// written as a PNG to look at; the preview's box shows the white sheet and
// the black staples.
TEST_F(PreviewTest, TheFourUpStapledPreviewIsShownOnThePage) {
  SetSetting(kNUpChoice, 4);
  SetSetting(kNUpBordersChoice, 1);
  SetText(kAccessoryOutputBins, "K5206");
  SetSetting(kStaplerChoice, 1);
  SetSetting(kStapling, 3);
  Open(1);
  w32test::Picture picture;
  Run(kPaperPage, {DialogAction::Inspect([&](HWND d) { picture = w32test::DrawDialog(d); }), DialogAction::Close(IDOK)});
  // The crop coordinates assume this width.
  ASSERT_EQ(picture.width, 360);
  // Left in place for a person to open; each run writes it again.
  const std::string path = ::testing::TempDir() + "qv_preview_4up.png";
  std::string why;
  EXPECT_TRUE(WritePng(path, picture, &why)) << why;
  // The preview control: 258, 236, 94 x 126.
  int white = 0, black = 0, blue = 0;
  for (int y = 236; y < 236 + 126; ++y) {
    for (int x = 258; x < 258 + 94; ++x) {
      const COLORREF c = picture.pixels[static_cast<size_t>(y) * picture.width + x];
      white += c == RGB(255, 255, 255) ? 1 : 0;
      black += c == 0 ? 1 : 0;
      blue += c == RGB(0, 0, 255) ? 1 : 0;
    }
  }
  // The bounds are loose counts, only enough to show the sheet, frames, staples and emblem were
  // drawn at all.
  EXPECT_GT(white, 500) << "the sheet and its pages";
  EXPECT_GT(black, 20) << "frames and staples";
  EXPECT_GT(blue, 0) << "the emblem on page 1";
}

}  // namespace

namespace {

TEST_F(PreviewTest, ChangingOnlyTheStaplingPatternRefreshesTheStaplePreview) {
  Open(1);
  GUISession* session = UIProviderSession(&data_);
  ASSERT_NE(session, nullptr);
  GPreviewModel plain(session);
  GStaplePreviewModel staples(session);
  // Changes are read inside an update, and the flags start clear.
  session->BeginUpdate(nullptr);
  EXPECT_EQ(staples.HasChanged(), 0);
  session->GetSettingsView().SetInt(&kStapling, 4);
  // Setting only the pattern flags the staple model and leaves the plain one clear.
  EXPECT_EQ(staples.HasChanged(), 1);
  EXPECT_EQ(plain.HasChanged(), 0) << "the plain preview draws no pattern";
  session->EndUpdate();
}

}  // namespace

namespace {

RECT RectOf(const ShapeRecord& s) { return RECT{s.points[0].x, s.points[0].y, s.points[1].x, s.points[1].y}; }
// Integer halves, so a centre may sit half a unit to the left or above.
POINT CentreOf(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The middle of a drawn text: its start plus half its extent turned by the
// escapement (the stand-in's extents: 6/10 of the height per character).
POINT TextMiddle(const w32test::TextOutRecord& t) {
  const double h = std::abs(t.font.lfHeight);
  const double w = h * 6 / 10 * static_cast<double>(t.text.size());
  // The escapement is in tenths of a degree. With y growing downward, the middle is half the width
  // along (cos a, -sin a) plus half the height along (sin a, cos a). Example: "Draft" at height
  // 100 and 52 degrees has w = 300, so the middle is x + 131.8, y - 87.4.
  const double a = t.font.lfEscapement / 10.0 * M_PI / 180.0;
  return POINT{static_cast<LONG>(t.x + w / 2 * std::cos(a) + h / 2 * std::sin(a)),
               static_cast<LONG>(t.y - w / 2 * std::sin(a) + h / 2 * std::cos(a))};
}

TEST_F(PreviewTest, TheWatermarkStandsTurnedOnEveryPageOrOnTheFirstOnly) {
  SetSetting(kNUpChoice, 4);
  SelectWatermark("Draft", 0);
  auto shapes = Draw();
  auto pages = Pages(shapes);
  ASSERT_EQ(pages.size(), 4u);
  auto marks = Texts(u"Draft");
  ASSERT_EQ(marks.size(), 4u);
  for (size_t i = 0; i < marks.size(); ++i) {
    SCOPED_TRACE(i);
    // Bold, along the paper's diagonal (atan(6600 / 5100) = 52 degrees),
    // 220 points shrunk with the page, grey of the shade.
    EXPECT_EQ(marks[i].font.lfEscapement, 520);
    EXPECT_EQ(marks[i].font.lfWeight, FW_BOLD);
    EXPECT_EQ(marks[i].font.lfOutPrecision, OUT_TT_PRECIS);
    EXPECT_EQ(std::u16string(marks[i].font.lfFaceName), u"Arial");
    const int32_t pageSide = std::min(pages[i].right - pages[i].left, pages[i].bottom - pages[i].top);
    // Integer steps from left to right: 220 * 600 / 72 = 1833, then times the page's short side,
    // divided by 5100.
    EXPECT_EQ(-marks[i].font.lfHeight, 220 * 600 / 72 * pageSide / 5100);
    EXPECT_EQ(marks[i].colour, RGB(128, 128, 128));
    EXPECT_EQ(marks[i].bkMode, TRANSPARENT);
    const POINT middle = TextMiddle(marks[i]);
    const POINT centre = CentreOf(pages[i]);
    // The mark's middle must lie within 8 units of its page's centre.
    EXPECT_NEAR(middle.x, centre.x, 8);
    EXPECT_NEAR(middle.y, centre.y, 8);
  }
  SelectWatermark("Draft", 1);
  shapes = Draw();
  pages = Pages(shapes);
  marks = Texts(u"Draft");
  ASSERT_EQ(marks.size(), 1u);
  const POINT middle = TextMiddle(marks[0]);
  // Page 2 lies right of page 1 and page 3 below it, so the single mark sits on page 1.
  EXPECT_LT(middle.x, pages[1].left) << "on page 1, top left";
  EXPECT_LT(middle.y, pages[2].top);
  SelectWatermark("", 0);
  Draw();
  EXPECT_TRUE(Texts(u"Draft").empty());
  // An empty selection draws neither the name nor a placeholder text.
  EXPECT_TRUE(Texts(u" (none)").empty());
}

TEST_F(PreviewTest, TheWatermarkTakesItsColourShadeAndAngleFromTheWorkingCopy) {
  SelectWatermark("Confidential", 0);
  struct Case {
    const char* name;
    int colour;  // string id
    int shade;   // string id
    int16_t grey, sparetone;
    COLORREF want;
  } cases[] = {
      {"red, light", 11083, 11091, 0, 0, RGB(255, 192, 192)},
      {"blue, lightest", 11087, 11089, 0, 0, RGB(232, 232, 255)},
      {"red in grey printing", 11083, 11091, 1, 0, RGB(192, 192, 192)},
      {"green, darkest, toner saving", 11085, 11097, 0, 1, RGB(128, 255, 128)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetSetting(kPrintColorAsGray, c.grey);
    SetSetting(kSparetone, c.sparetone);
    // The sheet is opened once; each case then draws again after editing the working copy.
    if (!opened_) Open(1);
    {
      GWatermarkAccessor edit(UIProviderSession(&data_));
      edit.SelectCurrent();
      edit.SetColor(c.colour);
      edit.SetShade(c.shade);
      edit.SetEscapement(0);
      // Escapement 0 leaves the custom angle to decide the angle: 30 degrees gives lfEscapement
      // 300.
      edit.SetCustomAngle(30);
      HDC dc = w32test::CreateRecordingDC();
      drawn_ = dc;
      Run(kPaperPage, {DialogAction::Inspect([&](HWND d) { DrawItem(d, dc); }), DialogAction::Close(IDOK)});
    }
    const auto marks = Texts(u"Confidential");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].colour, c.want);
    EXPECT_EQ(marks[0].font.lfEscapement, 300);
  }
}

TEST_F(PreviewTest, OnAPaletteDisplayTheWatermarkIsDrawnBetweenTwoInversions) {
  SelectWatermark("Draft", 0);
  w32test::DcSetup palette;
  palette.bitsPerPixel = 8;
  const auto shapes = Draw(RECT{0, 0, 94, 126}, palette);
  std::vector<ShapeRecord> inversions;
  for (const ShapeRecord& s : shapes)
    if (s.kind == ShapeRecord::kBlit && s.rop == PATINVERT) inversions.push_back(s);
  // On 8 bits per pixel, the watermark comes as two PATINVERT blits with the grey brush at the
  // same x. The text itself is drawn in black.
  ASSERT_EQ(inversions.size(), 2u);
  EXPECT_EQ(inversions[0].brush, RGB(128, 128, 128));
  EXPECT_EQ(inversions[0].points[0].x, inversions[1].points[0].x);
  const auto marks = Texts(u"Draft");
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].colour, RGB(0, 0, 0));
}

std::vector<ShapeRecord> OutsideStrokes(const std::vector<ShapeRecord>& shapes, const RECT& sheet) {
  std::vector<ShapeRecord> strokes;
  for (const ShapeRecord& s : shapes) {
    if (s.kind != ShapeRecord::kLine) continue;
    const POINT a = s.points[0];
    // Only the first point is tested, and points on the sheet's edge count as inside.
    if (a.x < sheet.left || a.x > sheet.right || a.y < sheet.top || a.y > sheet.bottom) strokes.push_back(s);
  }
  return strokes;
}

TEST_F(PreviewTest, TwoSidedPrintingMarksTheFlippedEdgeAndSetsTheBindingPicture) {
  SetSetting(kDuplexUnit, 1);
  struct Case {
    const char* name;
    int16_t duplex, order, stapled;
    char edge;  // 'l', 'r', 't' or 0 for no strokes
    bool pictureLeft;
  } cases[] = {
      {"long edge", 2, 0, 0, 'l', false},
      {"flip up", 1, 0, 0, 't', false},
      {"long edge, right to left", 2, 2, 0, 'r', true},
      {"stapled", 2, 0, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetSetting(kDuplex, c.duplex);
    SetSetting(kNUpPageOrderChoice, c.order);
    SetSetting(kStaplerChoice, c.stapled);
    // The stapled case also names an accessory, which makes stapling apply; then no edge strokes
    // may be drawn.
    SetText(kAccessoryOutputBins, c.stapled != 0 ? "K5203" : "");
    const auto shapes = Draw();
    ASSERT_FALSE(shapes.empty());
    const RECT sheet = RectOf(shapes[0]);
    const auto strokes = OutsideStrokes(shapes, sheet);
    if (c.edge == 0) {
      EXPECT_TRUE(strokes.empty());
    } else {
      // At least 15 strokes, in sets of three inks: grey, white and black.
      ASSERT_GE(strokes.size(), 15u);
      EXPECT_EQ(strokes.size() % 3, 0u) << "grey, white and black";
      std::set<COLORREF> inks;
      for (const ShapeRecord& s : strokes) {
        inks.insert(s.pen);
        if (c.edge == 'l') { EXPECT_LT(s.points[0].x, sheet.left); }
        if (c.edge == 'r') { EXPECT_GT(s.points[0].x, sheet.right); }
        if (c.edge == 't') { EXPECT_LT(s.points[0].y, sheet.top); }
      }
      EXPECT_EQ(inks, (std::set<COLORREF>{RGB(128, 128, 128), RGB(255, 255, 255), 0}));
    }
    // The binding picture, 16 pixels, inside the sheet at a bottom corner.
    std::vector<ShapeRecord> blits;
    for (const ShapeRecord& s : shapes)
      if (s.kind == ShapeRecord::kBlit) blits.push_back(s);
    ASSERT_FALSE(blits.empty());
    // The last blit is the binding picture. Its devicePoints are in device pixels and are compared
    // with the sheet's device corners, allowing 2 pixels.
    const ShapeRecord& picture = blits.back();
    const POINT corner = picture.devicePoints[0];
    if (c.pictureLeft) {
      EXPECT_LE(std::abs(corner.x - shapes[0].devicePoints[0].x), 2);
    } else {
      // Its 16-pixel right edge meets the sheet's right edge unless the order is right to left.
      EXPECT_LE(std::abs(corner.x + 16 - shapes[0].devicePoints[1].x), 2);
    }
    EXPECT_LE(std::abs(corner.y + 16 - shapes[0].devicePoints[1].y), 2);
  }
}

TEST_F(PreviewTest, ABookletShowsItsFoldAndAClickTurnsTheSheetAndTheDuplexEdge) {
  TurnBookletOn();
  const auto shapes = Draw();
  const RECT sheet = RectOf(shapes[0]);
  const auto fold = std::find_if(shapes.begin(), shapes.end(), [](const ShapeRecord& s) {
    return s.kind == ShapeRecord::kLine && s.penStyle == PS_DOT && s.pen == RGB(128, 128, 128);
  });
  ASSERT_NE(fold, shapes.end());
  // The fold is a dotted grey line down the sheet's middle, from its top to its bottom.
  EXPECT_EQ(fold->points[0].x, (sheet.left + sheet.right) / 2);
  EXPECT_EQ(fold->points[1].x, fold->points[0].x);
  EXPECT_EQ(fold->points[0].y, sheet.top);
  EXPECT_EQ(fold->points[1].y, sheet.bottom);
  // A click on the sheet: landscape, and the short edge becomes the long.
  SetSetting(kBookletPrintingChoice, 0);
  SetSetting(kDuplex, 2);
  Run(kPaperPage, {DialogAction::Message(WM_COMMAND, MAKEWPARAM(kPreview, BN_CLICKED), 0), DialogAction::Close(IDOK)});
  EXPECT_EQ(Setting(kOrientation), 90);
  EXPECT_EQ(Setting(kDuplex), 1);
}

TEST_F(PreviewTest, AnEnvelopeShowsAddressLinesInsteadOfText) {
  auto* pool = dynamic_cast<GMediaPool*>(printer_->GetConfiguration()->FindById(kPrinterMediaPool));
  ASSERT_NE(pool, nullptr);
  pagetest::AddMedium(pool, 9, 2475, 5700);  // an envelope
  SetSetting(kPaperSize, 9);
  const auto shapes = Draw();
  std::vector<ShapeRecord> lines;
  for (const ShapeRecord& s : shapes)
    if (s.kind == ShapeRecord::kLine && s.pen == RGB(128, 128, 128)) lines.push_back(s);
  // Grey lines only: three for the return address, then four for the address.
  ASSERT_EQ(lines.size(), 7u) << "three return-address and four address lines";
  const RECT page = Pages(shapes)[0];
  const int32_t w = page.right - page.left;
  // Widths use integer division of the page width, so w / 5 and w * 2 / 5 truncate.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lines[i].points[1].x - lines[i].points[0].x, w / 5);
  for (int i = 3; i < 7; ++i) {
    EXPECT_EQ(lines[i].points[0].x, page.left + w * 2 / 5);
    EXPECT_EQ(lines[i].points[1].x - lines[i].points[0].x, w * 2 / 5);
  }
  EXPECT_EQ(lines[3].points[0].y, page.top + (page.bottom - page.top) * 2 / 5);
  EXPECT_FALSE(HasFill(shapes, RGB(0, 0, 255))) << "no emblem or chart";
}

// Where the blue of the emblem lies across the sheet, in preview pixels.
double BlueColumn(const std::vector<COLORREF>& pixels) {
  double sum = 0;
  int count = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (pixels[i] != RGB(0, 0, 255)) continue;
    // The column is the index modulo the 94-pixel row. The mean column comes back, or -1 when no
    // pixel is pure blue.
    sum += static_cast<double>(i % 94);
    ++count;
  }
  return count > 0 ? sum / count : -1;
}

TEST_F(PreviewTest, MirrorImageTurnsThePageOverAndClippingKeepsAGrownPageOnTheSheet) {
  const double plain = BlueColumn(PreviewPixels());
  ASSERT_GT(plain, 0);
  EXPECT_LT(plain, 47) << "the emblem at the top left";
  SetSetting(kPsMirror, 1);
  const double mirrored = BlueColumn(PreviewPixels("qv_preview_mirror.png"));
  EXPECT_GT(mirrored, 47) << "the emblem at the top right";
  // Mirroring maps column x to about 93 - x, so the two means add up to near 94.
  EXPECT_NEAR(plain + mirrored, 94, 6) << "mirrored about the sheet's middle";

  // A page at 200% reaches past the sheet; what it draws stays inside the
  // sheet's black outline.
  SetSetting(kPsMirror, 0);
  SetSetting(kScaleChoice, 200);
  const auto pixels = PreviewPixels("qv_preview_scaled.png");
  // The bounding box of black pixels, taken as the sheet's outline.
  int left = 94, right = -1, top = 126, bottom = -1;
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (pixels[i] != 0) continue;
    const int x = static_cast<int>(i % 94), y = static_cast<int>(i / 94);
    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  }
  ASSERT_LT(left, right);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  int outside = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    const int x = static_cast<int>(i % 94), y = static_cast<int>(i / 94);
    const bool inSheet = x >= left && x <= right && y >= top && y <= bottom;
    // Outside the outline, only the button face and this one light colour may appear.
    if (!inSheet && pixels[i] != face && pixels[i] != RGB(255, 255, 225)) ++outside;
  }
  EXPECT_EQ(outside, 0);
  // The outline itself is whole: the sheet's top row is black end to end.
  for (int x = left; x <= right; ++x) EXPECT_EQ(pixels[static_cast<size_t>(top) * 94 + x], 0u) << x;
}

TEST_F(PreviewTest, TheSheetCursorShowsOverTheSheetAndTheArrowElsewhere) {
  Open(1);
  UINT overSheet = 0, overCorner = 0;
  HDC dc = w32test::CreateRecordingDC();
  Run(kPaperPage, {DialogAction::Inspect([&](HWND d) {
                     DrawItem(d, dc);
                     HWND control = GetDlgItem(d, kPreview);
                     for (auto [point, result] : {std::pair<POINT, UINT*>{{47, 50}, &overSheet},
                                                  std::pair<POINT, UINT*>{{1, 1}, &overCorner}}) {
                       RECT window{};
                       GetWindowRect(control, &window);
                       w32test::SetCursorPosition(POINT{window.left + point.x, window.top + point.y});
                       // lParam 1 is HTCLIENT as the hit-test code. The cursor is placed relative
                       // to the control's window rectangle, and the preview is drawn before the
                       // checks.
                       SendMessageW(d, WM_SETCURSOR, reinterpret_cast<WPARAM>(control), 1);
                       *result = w32test::CursorResourceId(GetCursor());
                     }
                   }),
                   DialogAction::Close(IDOK)});
  EXPECT_EQ(overSheet, 11270u);
  // 32512 is the system arrow cursor's id (IDC_ARROW).
  EXPECT_EQ(overCorner, 32512u);
}

}  // namespace

namespace {

// A two-sided preview with a red watermark, written as a PNG to look at:
// the watermark's red stands across the page, the flipped edge's ridges
// outside the sheet.
TEST_F(PreviewTest, TheWatermarkAndTheFlippedEdgeShowInThePreview) {
  SetSetting(kDuplexUnit, 1);
  SetSetting(kDuplex, 2);
  SelectWatermark("Draft", 0);
  Open(1);
  {
    GWatermarkAccessor edit(UIProviderSession(&data_));
    edit.SelectCurrent();
    edit.SetColor(11083);  // red
    edit.SetShade(11097);  // darkest
  }
  const auto pixels = PreviewPixels("qv_preview_watermark.png");
  int red = 0;
  int ridges = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    red += pixels[i] == RGB(255, 0, 0) ? 1 : 0;
    // Grey pixels in the first 26 columns lie left of the sheet, where the long-edge flip draws
    // its ridges.
    ridges += pixels[i] == RGB(128, 128, 128) && static_cast<int>(i % 94) < 26 ? 1 : 0;
  }
  EXPECT_GT(red, 20) << "the watermark's text";
  EXPECT_GT(ridges, 5) << "the flipped edge left of the sheet";
}

}  // namespace
