// The Paper page's different first page: the check box copies the first
// page's tray and type to the rest, the tab strip's click picks the pages
// the lists edit, and with one paper for all pages the strip has one tab
// and the back cover follows the first page.
#include <vector>

#include "host/PngFile.h"
#include "model/GMediaPool.h"
#include "support/shared/PageFixture.h"
#include "w32test/Testing.h"
#include "ui/pages/GTabStrip.h"
#include "win32/Window.h"

namespace {

using namespace GFeatureIds;
using w32test::DialogAction;

constexpr int kTabs = 2010;
constexpr int kDiffFirstBox = 2022;

class FirstPageTabsTest : public pagetest::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    SetSetting(kPaperSize, 1);
    SetSetting(kInputBin, 2);
    SetSetting(kInputBinRest, 3);
    SetText(kMediaType, "Bond");
    SetText(kMediaTypeRest, "Plain");
    SetSetting(kUseDiffFirstPageChoice, 0);
    SetSetting(kBackCoverChoice, 1);
    SetSetting(kBackCoverTrayChoice, 5);
  }
  int Tab() {
    int tab = -1;
    UIProviderSession(&data_)->GetUIStateView().GetInt(&kPaperPageTab, &tab);
    return tab;
  }
  // Puts the cursor on the middle of the tab of a strip showing these tabs.
  static void PointAtTab(HWND page, std::vector<const char*> labels, int16_t index) {
    GTabStrip strip;
    strip.Bind(page, kTabs);
    for (const char* label : labels) strip.AddTab(RWWString(label));
    RECT tab{};
    strip.GetTabRect(index, &tab);
    RECT frame{};
    GetWindowRect(GetDlgItem(page, kTabs), &frame);
    w32test::SetCursorPosition(POINT{frame.left + (tab.left + tab.right) / 2, frame.top + (tab.top + tab.bottom) / 2});
  }
};

TEST_F(FirstPageTabsTest, WithOnePaperTheRestFollowsTheFirstPageAndTheBackCoverIsReset) {
  Open(1);
  Run(2000, {DialogAction::Close(IDOK)});
  EXPECT_EQ(Setting(kInputBinRest), 2);
  EXPECT_EQ(TextSetting(kMediaTypeRest), "Bond");
  EXPECT_EQ(Setting(kBackCoverChoice), 0);
  // The page's source list moves the first page to a tray the printer has;
  // the back cover comes from that tray.
  EXPECT_EQ(Setting(kBackCoverTrayChoice), Setting(kInputBin));
  EXPECT_NE(Setting(kBackCoverTrayChoice), 5);
  EXPECT_EQ(Tab(), 0);
}

TEST_F(FirstPageTabsTest, AClickOnTheOtherPagesTabSelectsItUntilTheBoxGoesOff) {
  Open(1);
  int tabAfterClick = -1;
  int tabOnFirstClick = -1;
  Run(2000, {DialogAction::Click(kDiffFirstBox),
             DialogAction::Inspect([&](HWND page) { PointAtTab(page, {"First Page", "Other Pages"}, 0); }),
             DialogAction::Click(kTabs),
             DialogAction::Inspect([&](HWND) { tabOnFirstClick = Tab(); }),
             DialogAction::Inspect([&](HWND page) { PointAtTab(page, {"First Page", "Other Pages"}, 1); }),
             DialogAction::Click(kTabs),
             DialogAction::Inspect([&](HWND) { tabAfterClick = Tab(); }),
             DialogAction::Click(kDiffFirstBox), DialogAction::Close(IDOK)});
  EXPECT_EQ(tabOnFirstClick, 0);
  EXPECT_EQ(tabAfterClick, 1);
  EXPECT_EQ(Tab(), 0) << "turning the box off returns to the first tab";
  EXPECT_EQ(Setting(kUseDiffFirstPageChoice), 0);
}

TEST_F(FirstPageTabsTest, TheStripHoldsAtMostFiveTabsAndTheArrowsStopAtItsEnds) {
  Open(1);
  std::vector<int> added;
  std::vector<int> moves;
  Run(2000, {DialogAction::Inspect([&](HWND page) {
               GTabStrip strip;
               strip.Bind(page, kTabs);
               for (int i = 0; i < 6; ++i) added.push_back(strip.AddTab(RWWString("Tab")));
               moves.push_back(strip.SelectPrevious());
               for (int i = 0; i < 5; ++i) moves.push_back(strip.SelectNext());
               moves.push_back(strip.GetSelection());
               RECT selected{};
               RECT other{};
               strip.GetTabRect(4, &selected);
               strip.GetTabRect(3, &other);
               EXPECT_EQ(selected.top, 0);
               EXPECT_EQ(other.top, 2);
               EXPECT_GE(other.right - other.left, 42);
             }),
             DialogAction::Close(IDOK)});
  EXPECT_EQ(added, (std::vector<int>{0, 1, 2, 3, 4, -1}));
  EXPECT_EQ(moves, (std::vector<int>{0, 1, 1, 1, 1, 0, 4}));
}

// The tabs are measured and drawn in the dialog font: both fit the strip,
// and a click on the text "Other Pages" where the strip draws it selects
// that tab and shows its source and type.
TEST_F(FirstPageTabsTest, BothTabsFitTheStripAndAClickOnOtherPagesSelectsIt) {
  SetSetting(kUseDiffFirstPageChoice, 1);
  Open(1);
  RECT first{};
  RECT other{};
  LONG stripWidth = 0;
  int tabAfterClick = -1;
  Run(2000, {DialogAction::Inspect([&](HWND page) {
               GTabStrip strip;
               strip.Bind(page, kTabs);
               strip.AddTab(RWWString("First Page"));
               strip.AddTab(RWWString("Other Pages"));
               strip.GetTabRect(0, &first);
               strip.GetTabRect(1, &other);
               RECT client{};
               GetClientRect(GetDlgItem(page, kTabs), &client);
               stripWidth = client.right;
             }),
             DialogAction::ClickText(kTabs, u"Other Pages"),
             DialogAction::Inspect([&](HWND) { tabAfterClick = Tab(); }), DialogAction::Close(IDOK)});
  EXPECT_GT(first.right, first.left);
  EXPECT_LE(other.right, stripWidth) << "the second tab lies inside the strip";
  EXPECT_LE(other.bottom, 22) << "the tabs fit the strip's height";
  EXPECT_EQ(tabAfterClick, 1);
}

// The strip takes the arrow keys (it asks for them with WM_GETDLGCODE) and
// the next repaint writes the tab they moved to; the focus shows on the
// selected tab.
TEST_F(FirstPageTabsTest, TheArrowKeysMoveBetweenTheTabsAndTheFocusShows) {
  SetSetting(kUseDiffFirstPageChoice, 1);
  Open(1);
  std::vector<int> tabs;
  w32test::Picture focused;
  w32test::Picture unfocused;
  auto drawAndRead = [&](HWND page) {
    w32test::DrawDialog(page);
    tabs.push_back(Tab());
  };
  Run(2000, {DialogAction::Key(kTabs, VK_RIGHT), DialogAction::Inspect(drawAndRead),
             DialogAction::Key(kTabs, VK_RIGHT), DialogAction::Inspect(drawAndRead),
             DialogAction::Key(kTabs, VK_LEFT), DialogAction::Inspect(drawAndRead),
             DialogAction::Key(kTabs, VK_LEFT), DialogAction::Inspect(drawAndRead),
             DialogAction::Inspect([&](HWND page) { focused = w32test::DrawDialog(page); }),
             DialogAction::Focus(kDiffFirstBox),
             DialogAction::Inspect([&](HWND page) { unfocused = w32test::DrawDialog(page); }),
             DialogAction::Close(IDOK)});
  EXPECT_EQ(tabs, (std::vector<int>{1, 1, 0, 0}));
  // The strip (8, 8, 344 x 22) differs by the focus rectangle alone.
  ASSERT_EQ(focused.width, unfocused.width);
  int differing = 0;
  for (int y = 8; y < 30; ++y) {
    for (int x = 8; x < 352; ++x) {
      const size_t at = static_cast<size_t>(y) * focused.width + x;
      differing += focused.pixels[at] != unfocused.pixels[at] ? 1 : 0;
    }
  }
  EXPECT_GT(differing, 10);
}

// The Stapling Options dialog shows the page preview with the staples.
TEST_F(FirstPageTabsTest, TheStaplingOptionsDialogShowsThePagePreview) {
  SetText(kAccessoryOutputBins, "K5206");
  SetSetting(kStaplerChoice, 1);
  SetSetting(kStapling, 1);
  // Letter at 600 dpi, so that the preview has a sheet to draw.
  auto* pool = new GMediaPool(&kPrinterMediaPool);
  pagetest::AddMedium(pool, 1, 5100, 6600);
  printer_->GetConfiguration()->AddChild(pool);
  printer_->GetConfiguration()->AddChild(qvtest::Group(
      kResolutionList, {qvtest::Group(0, {qvtest::Value(kXResolution, 600), qvtest::Value(kYResolution, 600)})}));
  settings_->AddChild(qvtest::Group(kResolution, {qvtest::Value(kXResolution, 600), qvtest::Value(kYResolution, 600)}));
  for (int32_t id : {kOrientation, kScaleChoice, kNUpChoice, kFitToOtherSizeChoice, kDuplex})
    SetSetting(id, id == kScaleChoice ? 100 : id == kNUpChoice ? 1 : 0);
  Open(1);
  bool hasPreview = false;
  int drawn = 0;
  Run(3000, {DialogAction::Click(3029), DialogAction::Close(IDOK)},
      {{DialogAction::Inspect([&](HWND d) {
          HWND preview = GetDlgItem(d, 1070);
          hasPreview = preview != nullptr && IsWindowVisible(preview);
          RECT frame{};
          RECT dialog{};
          GetWindowRect(preview, &frame);
          GetWindowRect(d, &dialog);
          const w32test::Picture picture = w32test::DrawDialog(d);
          const COLORREF face = picture.pixels[0];
          for (LONG y = frame.top - dialog.top; y < frame.bottom - dialog.top && y < picture.height; ++y)
            for (LONG x = frame.left - dialog.left; x < frame.right - dialog.left && x < picture.width; ++x)
              drawn += picture.pixels[static_cast<size_t>(y) * picture.width + x] != face ? 1 : 0;
        }),
        DialogAction::Close(IDCANCEL)}});
  EXPECT_TRUE(hasPreview);
  EXPECT_GT(drawn, 500) << "the preview draws the sheet";
}

// The Paper page with a different first page, and the Finishing page's two
// dialogs, drawn as the user sees them and written as PNGs to look at.
TEST_F(FirstPageTabsTest, ThePagesTabsAndTheFinishingDialogsAreDrawn) {
  SetSetting(kUseDiffFirstPageChoice, 1);
  SetText(kAccessoryOutputBins, "K5206");
  SetSetting(kStaplerChoice, 1);
  SetSetting(kStapling, 2);
  SetSetting(kOrientation, 0);
  Open(1);
  w32test::Picture paper;
  Run(2000, {DialogAction::Inspect([&](HWND d) { paper = w32test::DrawDialog(d); }), DialogAction::Close(IDOK)});
  w32test::Picture stapling;
  w32test::Picture details;
  Run(3000, {DialogAction::Click(3029), DialogAction::Click(3034), DialogAction::Close(IDOK)},
      {{DialogAction::Inspect([&](HWND d) { stapling = w32test::DrawDialog(d); }), DialogAction::Close(IDCANCEL)},
       {DialogAction::Inspect([&](HWND d) { details = w32test::DrawDialog(d); }), DialogAction::Close(IDCANCEL)}});
  const std::vector<std::pair<const char*, const w32test::Picture*>> pictures = {
      {"qv_paper_first_page_tabs.png", &paper},
      {"qv_stapling_options.png", &stapling},
      {"qv_print_quality_details.png", &details}};
  for (const auto& [name, picture] : pictures) {
    std::string why;
    EXPECT_TRUE(WritePng(::testing::TempDir() + name, *picture, &why)) << name << ": " << why;
  }
  EXPECT_EQ(stapling.width, 284);
  EXPECT_EQ(details.width, 356);
  // The tab strip (8, 8, 344 x 22) draws its tabs' black edges.
  ASSERT_EQ(paper.width, 360);
  int black = 0;
  for (int y = 8; y < 30; ++y) {
    for (int x = 8; x < 352; ++x) black += paper.pixels[static_cast<size_t>(y) * paper.width + x] == 0 ? 1 : 0;
  }
  EXPECT_GT(black, 20);
}

}  // namespace
