// The Effects page built by the UI provider and run as a dialog: the
// watermark list shows the pool sorted and writes the job's watermark with
// its first-page choice; "&Print Document On:" offers the papers the
// installed trays take and gives the scale fitting to the target paper
// makes; the scale's edit and scroll bar keep "% of &Normal Size" within
// the model's range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/PngFile.h"
#include "model/GMedia.h"
#include "model/GMediaPool.h"
#include "model/GRangeAttribute.h"
#include "resources/BannerPictures.h"
#include "support/shared/MaskedPictureCheck.h"
#include "support/shared/PageFixture.h"
#include "ui/framework/GCPSOSUI.h"
#include "ui/framework/GPropertyPage.h"
#include "w32test/Testing.h"
#include "win32/Window.h"

namespace effects_page_test {

using namespace GFeatureIds;
using qvtest::Group;
using qvtest::Text;
using qvtest::Value;
using w32test::DialogAction;

// Dialog control ids on the Effects page, opened by Run(kEffectsPage, ...); every test reads or
// drives the controls through these ids with the fixture's Enabled, Checked, Selected and Items
// helpers.
constexpr int kEffectsPage = 6000;
constexpr int kBanner = 6019;
constexpr int kWatermarkList = 6011;
constexpr int kFirstPageOnly = 6012;
constexpr int kScaleEdit = 6021;
constexpr int kScaleBar = 6023;
constexpr int kPrintOn = 6024;
constexpr int kTargetList = 6033;
constexpr int kScaleToFit = 6034;
// These paper ids are used three ways: as media ids in the pool, as keys in host_.papers and as
// values of kTargetSizeChoice. The same number ties a list item to the setting it writes, so A4
// chosen in the list is read back as 9.
constexpr int16_t kA4 = 9;
constexpr int16_t k11x17 = 21;

// Each UTF-16 code unit becomes one char, so the result spells the text only when it is ASCII; the
// scale digits compared through it are.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

class EffectsPageTest : public pagetest::PageFixture {
 protected:
  // Builds the printer and job that every Effects test starts from, before any test calls Open.
  // The media pool and scale range go into the configuration. The job gets Letter, portrait, 100 %
  // and no fitting, plus an unnamed watermark group.
  void SetUp() override {
    pagetest::PageFixture::SetUp();
    auto* pool = new GMediaPool(&kPrinterMediaPool);
    // Widths and heights here are what the fit-to-paper test divides: Letter 5100 x 6600 against
    // A4 4960 x 7014.
    pagetest::AddMedium(pool, 1, 5100, 6600);      // Letter
    pagetest::AddMedium(pool, kA4, 4960, 7014);    // A4
    pagetest::AddMedium(pool, k11x17, 6600, 10200);
    // The printer prints from 3 x 5 inches to 11x17.
    pagetest::AddMedium(pool, 17384, 6600, 10200);
    // Neither of these two ids has an entry in host_.papers below, which names only the three
    // papers the target list is expected to show.
    pagetest::AddMedium(pool, 17385, 1800, 3000);
    printer_->GetConfiguration()->AddChild(pool);
    // The scale range runs from 25 to 400 with a step of 1 and a default of 100. The range test
    // reads its clamps from this: "5" becomes 25 and "1000" becomes 400.
    printer_->GetConfiguration()->AddChild(new GRangeAttribute(25, 400, 1, 100, &kScaleRange));
    printer_->GetConfiguration()->AddChild(
        Group(kResolutionList, {Group(0, {Value(kXResolution, 600), Value(kYResolution, 600)})}));
    // The target list shows these names, in this order, for the paper ids it offers.
    host_.papers = {{1, "Letter"}, {kA4, "A4"}, {k11x17, "11x17"}};
    // Each pair writes one job setting as a short. kScaleFromLargePaper starts at 0, which keeps
    // "&Print Document On:" enabled for the default paper.
    for (auto [id, value] : std::initializer_list<std::pair<int32_t, int16_t>>{
             {kPaperSize, 1}, {kOrientation, 0}, {kScaleChoice, 100}, {kFitToOtherSizeChoice, 0},
             {kScalePageChoice, 0}, {kTargetSizeChoice, 1}, {kScaleFromLargePaper, 0}, {kNUpChoice, 1}, {kInputBin, 6}, {kWatermarkEditable, 0}}) {
      SetSetting(id, value);
    }
    // The job's resolution matches the single 600 x 600 entry in the model's resolution list.
    settings_->AddChild(Group(kResolution, {Value(kXResolution, 600), Value(kYResolution, 600)}));
    // This is the "(none)" state the first watermark test reads at its start: no name, built-in 0,
    // first-page choice 2.
    settings_->AddChild(Group(kDocumentSettings2, {Group(kWatermarks, {Text(kSelectedWatermark, ""),
                                                                       Value(kWatermarkBuiltIn, 0),
                                                                       Value(kWMFirstPageOnly, 2)})}));
    // The watermark pool is left empty, so the page fills the list with its default watermarks.
    settings_->AddChild(Group(kDriverPreferences, {Group(kWatermarkPool)}));
  }
  // Reads a short from the job's kWatermarks group, giving -1 when the id is absent from it.
  int16_t Job(int32_t id) { return GSettingQuery::ShortOr(GSettingQuery::Find(settings_.get(), kWatermarks), id, -1); }
  // The name is copied with its explicit length, so an empty name gives "" rather than depending
  // on a terminator.
  std::string SelectedWatermark() {
    RWCString name;
    GSettingQuery::TextAt(GSettingQuery::Find(settings_.get(), kWatermarks), kSelectedWatermark, &name);
    return std::string(name.Data(), name.Length());
  }
  // Reads at most 31 characters plus the terminator, which is plenty for scale values of up to
  // three digits.
  static std::string EditText(HWND dialog, int id) {
    WCHAR text[32] = {};
    GetDlgItemTextW(dialog, id, text, 32);
    return Narrow(text);
  }
  // Only SIF_POS is requested, so this gives the thumb position of the scale bar and nothing else.
  static int ScrollPosition(HWND dialog) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    GetScrollInfo(GetDlgItem(dialog, kScaleBar), SB_CTL, &info);
    return info.nPos;
  }
};

// Drives the watermark list through Draft, the first-page box, (none) and SAMPLE, taking a
// snapshot after each step.
TEST_F(EffectsPageTest, TheWatermarkListWritesTheJobsWatermarkAndItsFirstPageChoice) {
  Open(1);
  struct Seen {
    int selected;
    bool firstPageEnabled;
    bool firstPageChecked;
    int16_t firstPage;
    int16_t builtIn;
    std::string name;
  };
  std::vector<std::u16string> items;
  std::vector<Seen> seen;
  // Each call appends one Seen, so seen[i] holds the page and job after the i-th change: index 0
  // is the start, 1 is Draft, 2 is after the click, 3 is (none) and 4 is SAMPLE.
  auto look = [&](HWND d) {
    seen.push_back({Selected(d, kWatermarkList), Enabled(d, kFirstPageOnly), Checked(d, kFirstPageOnly),
                    Job(kWMFirstPageOnly), Job(kWatermarkBuiltIn), SelectedWatermark()});
  };
  // The items are captured first, before any action can change the list.
  Run(kEffectsPage, {DialogAction::Inspect([&](HWND d) { items = Items(d, kWatermarkList); }),
                     DialogAction::Inspect(look),
                     DialogAction::Select(kWatermarkList, 2),  // Draft
                     DialogAction::Inspect(look),
                     DialogAction::Click(kFirstPageOnly),
                     DialogAction::Inspect(look),
                     DialogAction::Select(kWatermarkList, 0),  // (none)
                     DialogAction::Inspect(look),
                     DialogAction::Select(kWatermarkList, 3),  // SAMPLE
                     DialogAction::Inspect(look),
                     DialogAction::Close(IDOK)});
  // An empty pool gets the default watermarks, listed by their upper-cased names.
  EXPECT_EQ(items, (std::vector<std::u16string>{u" (none)", u"Confidential", u"Draft", u"SAMPLE"}));
  // Five calls to look were scripted; the indexing below relies on all five having run.
  ASSERT_EQ(seen.size(), 5u);
  // At the start nothing is selected beyond "(none)", so the first-page box is disabled and
  // unchecked, and the job keeps its 2.
  EXPECT_EQ(seen[0].selected, 0);
  EXPECT_FALSE(seen[0].firstPageEnabled);
  EXPECT_FALSE(seen[0].firstPageChecked);
  EXPECT_EQ(seen[0].firstPage, 2);

  // Draft is item 2, and the job's built-in number equals that list position. Choosing it also
  // writes 0 for the first-page choice and enables the box unchecked.
  EXPECT_EQ(seen[1].name, "Draft");
  EXPECT_EQ(seen[1].builtIn, 2);
  EXPECT_EQ(seen[1].firstPage, 0);
  EXPECT_TRUE(seen[1].firstPageEnabled);
  EXPECT_FALSE(seen[1].firstPageChecked);

  // Clicking the box turns the first-page choice from 0 to 1.
  EXPECT_EQ(seen[2].firstPage, 1);
  EXPECT_TRUE(seen[2].firstPageChecked);

  // Going back to "(none)" clears the name and restores built-in 0 and first-page 2, the same
  // values the job started with.
  EXPECT_EQ(seen[3].name, "");
  EXPECT_EQ(seen[3].builtIn, 0);
  EXPECT_EQ(seen[3].firstPage, 2);
  EXPECT_FALSE(seen[3].firstPageEnabled);
  EXPECT_FALSE(seen[3].firstPageChecked);

  // From none a watermark starts on every page, not on the first only.
  EXPECT_EQ(seen[4].name, "SAMPLE");
  // SAMPLE is item 3, so its built-in number is 3. It starts at first-page 0 even though the last
  // watermark had the box checked.
  EXPECT_EQ(seen[4].builtIn, 3);
  EXPECT_EQ(seen[4].firstPage, 0);
  EXPECT_EQ(seen[4].selected, 3);

  // The choice survives IDOK, so after the dialog closes the job still names SAMPLE on every page.
  EXPECT_EQ(SelectedWatermark(), "SAMPLE");
  EXPECT_EQ(Job(kWMFirstPageOnly), 0);
}

// A job naming a watermark that neither the pool nor the defaults know is reset to "(none)" as
// soon as the page shows its list.
TEST_F(EffectsPageTest, AWatermarkNameNoRecordHasIsClearedWhenTheListIsShown) {
  auto* job = dynamic_cast<GAttributeComposite*>(GSettingQuery::Find(settings_.get(), kDocumentSettings2));
  ASSERT_NE(job, nullptr);
  // The group handed back by RemoveChildById is deleted before its replacement is added, so Find
  // sees only the new kWatermarks group.
  delete job->RemoveChildById(kWatermarks);
  job->AddChild(Group(kWatermarks, {Text(kSelectedWatermark, "Gone"), Value(kWatermarkBuiltIn, 999),
                                    Value(kWMFirstPageOnly, 1)}));
  Open(1);
  int selected = -1;
  std::string name;
  Run(kEffectsPage, {DialogAction::Inspect([&](HWND d) {
                       selected = Selected(d, kWatermarkList);
                       name = SelectedWatermark();
                     }),
                     DialogAction::Close(IDOK)});
  // The unknown name and built-in 999 select item 0; the job's name and built-in number are
  // cleared while the page is still open.
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(name, "");
  EXPECT_EQ(Job(kWatermarkBuiltIn), 0);
}

// "&Print Document On:" enables the target list and "&Scale to Fit". Fitting shows the smaller of
// the two size ratios, and unfitting shows 100 again.
TEST_F(EffectsPageTest, PrintDocumentOnShowsTheSmallerRatioWithScaleToFitAndAHundredWithout) {
  Open(1);
  // These start opposite to the expected results, so a snapshot that never runs makes the test
  // fail.
  bool listEnabledBefore = true;
  bool listEnabledAfter = false;
  std::vector<std::u16string> papers;
  std::string fitted, unfitted;
  int fittedBar = 0;
  Run(kEffectsPage, {DialogAction::Inspect([&](HWND d) {
                       listEnabledBefore = Enabled(d, kTargetList) || Enabled(d, kScaleToFit);
                       papers = Items(d, kTargetList);
                     }),
                     DialogAction::Click(kPrintOn),
                     DialogAction::Inspect([&](HWND d) {
                       listEnabledAfter = Enabled(d, kTargetList) && Enabled(d, kScaleToFit);
                     }),
                     DialogAction::Select(kTargetList, 1),  // A4
                     DialogAction::Click(kScaleToFit),
                     DialogAction::Inspect([&](HWND d) {
                       fitted = EditText(d, kScaleEdit);
                       fittedBar = ScrollPosition(d);
                     }),
                     DialogAction::Click(kScaleToFit),
                     DialogAction::Inspect([&](HWND d) { unfitted = EditText(d, kScaleEdit); }),
                     DialogAction::Close(IDOK)});
  EXPECT_EQ(papers, (std::vector<std::u16string>{u"Letter", u"A4", u"11x17"}));
  EXPECT_FALSE(listEnabledBefore);
  EXPECT_TRUE(listEnabledAfter);
  // Letter to A4 in portrait: widths 4960 / 5100 (97 %), heights 7014 / 6600 (106 %).
  EXPECT_EQ(fitted, "97");
  // The scroll bar moves to the same 97 as the edit; the integer result of 4960 * 100 / 5100 is
  // 97.
  EXPECT_EQ(fittedBar, 97);
  // Unchecking "&Scale to Fit" puts the edit back to 100, even though A4 stays the target.
  EXPECT_EQ(unfitted, "100");
  // After OK, fitting stays on and the target is A4's id 9. The scale-page choice is 0 because the
  // second click turned fitting off.
  EXPECT_EQ(Setting(kFitToOtherSizeChoice), 1);
  EXPECT_EQ(Setting(kTargetSizeChoice), kA4);
  EXPECT_EQ(Setting(kScalePageChoice), 0);
}

// A paper id, the kScaleFromLargePaper value, and whether "&Print Document On:" should be enabled
// for that pair.
struct LargePaperCase {
  int16_t paper;
  int16_t scaleFromLarge;
  bool enabled;
};

class EffectsLargePaperTest : public EffectsPageTest, public testing::WithParamInterface<LargePaperCase> {};

TEST_P(EffectsLargePaperTest, PrintDocumentOnIsDisabledForLargePapersScaledDown) {
  const LargePaperCase c = GetParam();
  SetSetting(kPaperSize, c.paper);
  SetSetting(kScaleFromLargePaper, c.scaleFromLarge);
  Open(1);
  // This starts opposite to the expected value, so a skipped snapshot cannot pass.
  bool enabled = !c.enabled;
  Run(kEffectsPage, {DialogAction::Inspect([&](HWND d) { enabled = Enabled(d, kPrintOn); }),
                     DialogAction::Close(IDCANCEL)});
  EXPECT_EQ(enabled, c.enabled);
}

// Paper ids 21 and 22 with scaling from large paper set to 1 disable the option. 11x17 without
// that scaling, and Letter with it, leave the option enabled.
INSTANTIATE_TEST_SUITE_P(Papers, EffectsLargePaperTest,
                         testing::Values(LargePaperCase{k11x17, 1, false}, LargePaperCase{22, 1, false},
                                         LargePaperCase{k11x17, 0, true}, LargePaperCase{1, 1, true}));

// "&Scale to Fit" keeps a setting of its own (ScalePageChoice): on a printer
// whose settings lack it, the box is not shown beside "&Print Document On:"
// and a click that reaches it writes nothing; with the setting it is offered
// and keeps the click.
class ScaleToFitTest : public EffectsPageTest, public testing::WithParamInterface<bool> {};

TEST_P(ScaleToFitTest, IsOfferedOnlyWhereTheSettingsKeepIt) {
  const bool present = GetParam();
  // Fitting is turned on so that "&Print Document On:" is checked; otherwise the box would not be
  // offered even where its setting exists.
  SetSetting(kFitToOtherSizeChoice, 1);
  if (!present) delete settings_->RemoveChildById(kScalePageChoice);
  Open(1);
  bool shown = !present, usable = !present;
  Run(kEffectsPage, {DialogAction::Inspect([&](HWND d) {
                       shown = IsWindowVisible(GetDlgItem(d, kScaleToFit)) != FALSE;
                       usable = shown && Enabled(d, kScaleToFit);
                       // The box is checked and BN_CLICKED is sent by hand, so the page's handler
                       // gets the click even when the box is hidden or disabled.
                       CheckDlgButton(d, kScaleToFit, BST_CHECKED);
                       SendMessageW(d, WM_COMMAND, MAKEWPARAM(kScaleToFit, BN_CLICKED),
                                    reinterpret_cast<LPARAM>(GetDlgItem(d, kScaleToFit)));
                     }),
                     DialogAction::Close(IDOK)});
  EXPECT_EQ(shown, present);
  EXPECT_EQ(usable, present);
  EXPECT_EQ(Setting(kScalePageChoice), present ? 1 : -1);
  EXPECT_EQ(Setting(kFitToOtherSizeChoice), 1) << "Print Document On stays";
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutItsSetting, ScaleToFitTest, testing::Bool());

// The target list holds only papers listed for a tray on an installed device, plus the host's own
// papers.
TEST_F(EffectsPageTest, OnlyPapersAnInstalledTrayTakesAreOffered) {
  // The upper tray and the feeder's tray get feature ids 501 and 502, and those ids key the groups
  // in kTrayPaperLists added below.
  auto* trays = pagetest::Device("Trays", GPaperHandlingDevice::kInputDevice, 0, 1);
  GTray* upper = pagetest::Tray("Upper Tray", 1);
  upper->SetFeatureId(501);
  pagetest::AddOption(trays, 1, {upper});
  devices_->AddChild(trays);
  auto* feeder = pagetest::Device("K5202", GPaperHandlingDevice::kInputDevice, 1, 0);
  GTray* lower = pagetest::Tray("Tray 4", 13);
  lower->SetFeatureId(502);
  pagetest::AddOption(feeder, 1, {lower});
  devices_->AddChild(feeder);
  // The upper tray takes Letter and A4; the feeder, not installed, 11x17.
  printer_->GetConfiguration()->AddChild(
      Group(kTrayPaperLists, {Group(501, {Value(0, 1), Value(0, kA4)}), Group(502, {Value(0, k11x17)})}));
  host_.papers.push_back({0x4001, "My Paper"});
  Open(1);
  std::vector<std::u16string> papers;
  Run(kEffectsPage, {DialogAction::Inspect([&](HWND d) { papers = Items(d, kTargetList); }),
                     DialogAction::Close(IDCANCEL)});
  // 11x17 is left out because only tray 502, on the feeder that is not installed, lists it.
  EXPECT_EQ(papers, (std::vector<std::u16string>{u"Letter", u"A4", u"My Paper"}));
}

// Scroll actions and typed text each move kScaleChoice and the edit together, and both are kept
// within 25..400.
TEST_F(EffectsPageTest, TheScrollBarAndTheEditKeepTheScaleInItsRange) {
  Open(1);
  std::vector<int16_t> scales;
  std::vector<std::string> shown;
  auto look = [&](HWND d) {
    scales.push_back(Setting(kScaleChoice));
    shown.push_back(EditText(d, kScaleEdit));
  };
  // Typed text is only taken when the edit loses focus, so each Type below is followed by this
  // EN_KILLFOCUS notification.
  const WPARAM killFocus = MAKEWPARAM(kScaleEdit, EN_KILLFOCUS);
  Run(kEffectsPage, {DialogAction::Scroll(kScaleBar, SB_LINERIGHT),
                     DialogAction::Inspect(look),
                     DialogAction::Scroll(kScaleBar, SB_PAGELEFT),
                     DialogAction::Inspect(look),
                     // The thumb stops at 391 of 25..400 with a page of 10.
                     DialogAction::Scroll(kScaleBar, SB_THUMBPOSITION, 400),
                     DialogAction::Inspect(look),
                     DialogAction::Scroll(kScaleBar, SB_THUMBTRACK, 150),
                     DialogAction::Inspect(look),
                     DialogAction::Type(kScaleEdit, u"5"),
                     DialogAction::Message(WM_COMMAND, killFocus, 0),
                     DialogAction::Inspect(look),
                     DialogAction::Type(kScaleEdit, u"1000"),
                     DialogAction::Message(WM_COMMAND, killFocus, 0),
                     DialogAction::Inspect(look),
                     DialogAction::Type(kScaleEdit, u"abc"),
                     DialogAction::Message(WM_COMMAND, killFocus, 0),
                     DialogAction::Inspect(look),
                     DialogAction::Close(IDOK)});
  // The trace runs 100 + 1 = 101, then 101 - 10 = 91, then the thumb to 400, the tracked 150, "5"
  // raised to 25, "1000" lowered to 400, and "abc" ignored, which leaves 400.
  EXPECT_EQ(scales, (std::vector<int16_t>{101, 91, 400, 150, 25, 400, 400}));
  EXPECT_EQ(shown, (std::vector<std::string>{"101", "91", "400", "150", "25", "400", "400"}));
  EXPECT_EQ(Setting(kScaleChoice), 400);
}

// The page as the user sees it shows the banner at the left of its control,
// centred in the control's height: the banner's own pixels where its mask
// is black, the page's face where it is white. Written as a PNG to look at.
TEST_F(EffectsPageTest, ThePagesPictureShowsTheBannerThroughItsMask) {
  Open(1);
  w32test::Picture page;
  RECT client{};
  POINT origin{};
  Run(kEffectsPage, {DialogAction::Inspect([&](HWND d) {
                       // The page is drawn to a picture while it is open, and the banner control's
                       // origin and client size are taken in the same snapshot.
                       page = w32test::DrawDialog(d);
                       qvtest::ControlArea(d, kBanner, &origin, &client);
                     }),
                     DialogAction::Close(IDOK)});
  std::string why;
  // The PNG is written for a person to look at. A failed write only fails the expectation, with
  // the reason streamed, and the pixel checks still run.
  EXPECT_TRUE(WritePng(::testing::TempDir() + "qv_effects_page.png", page, &why)) << why;
  size_t count = 0;
  const IMAGE_RESOURCE_BITMAP* pictures = BannerPictureEntries(&count);
  // There are exactly two entries, and the id checks make sure entry 0 is the picture and entry 1
  // its mask.
  ASSERT_EQ(count, 2u);
  const IMAGE_RESOURCE_BITMAP& banner = pictures[0];
  const IMAGE_RESOURCE_BITMAP& mask = pictures[1];
  ASSERT_EQ(banner.id, 11253u);
  ASSERT_EQ(mask.id, 11254u);
  ASSERT_GE(client.right, banner.width);
  ASSERT_GE(client.bottom, banner.height);
  // The banner is centred vertically: with a client height of 40 and a banner 30 high, it starts 5
  // pixels below the control's origin.
  const int top = origin.y + (client.bottom - banner.height) / 2;
  const COLORREF face = page.pixels[0];  // the page's corner, outside every control
  const qvtest::MaskedPictureSeen seen = qvtest::SeeMaskedPicture(page, origin.x, top, banner, mask, face);
  // Every banner pixel must be classified, so a picture drawn partly outside the captured page
  // fails here.
  ASSERT_EQ(seen.total, banner.width * banner.height);
  // Where the mask is opaque the banner's pixels show; everywhere else the page's face must show
  // through.
  EXPECT_EQ(seen.shown, seen.opaque);
  EXPECT_EQ(seen.through, seen.total - seen.opaque);
  // Nearly all of the banner is drawn; its rounded ends let the page through.
  EXPECT_GT(seen.opaque, seen.total * 3 / 4);
  EXPECT_LT(seen.opaque, seen.total);
}

// Drawing changes no setting: the banner, the page preview and the about
// button answer their WM_DRAWITEM with "no change", so that a repaint does
// not make the page run its rules and refresh every control; and repainting
// the page invalidates no control again.
TEST_F(EffectsPageTest, DrawingReportsNoChange) {
  Open(1);
  std::vector<int> answers;
  std::vector<int> before;
  std::vector<int> after;
  // Collects the invalidation counts of the three owner-drawn controls and three ordinary ones, in
  // a fixed order, so two calls can be compared element by element.
  auto count = [](HWND d) {
    std::vector<int> counts;
    for (int id : {kBanner, 1070, 11525, kWatermarkList, kScaleEdit, kTargetList})
      counts.push_back(w32test::InvalidationCount(GetDlgItem(d, id)));
    return counts;
  };
  Run(kEffectsPage, {DialogAction::Inspect([&](HWND d) {
                       // The page object is reached through the PROPSHEETPAGEW stored at DWL_USER,
                       // whose lParam points to the PageLink holding it.
                       auto* record = reinterpret_cast<PROPSHEETPAGEW*>(GetWindowLongPtrW(d, DWL_USER));
                       ASSERT_NE(record, nullptr);
                       auto* page = reinterpret_cast<PageLink*>(record->lParam)->pageObject;
                       ASSERT_NE(page, nullptr);
                       for (int id : {kBanner, 1070, 11525}) {
                         HWND control = GetDlgItem(d, id);
                         GWrapper* wrapper = page->FindWrapperByWindow(control);
                         ASSERT_NE(wrapper, nullptr) << id;
                         // A whole-item draw request is built by hand for each control. The DC
                         // comes from GetDC and is released after the wrapper answers.
                         DRAWITEMSTRUCT item{};
                         item.CtlType = ODT_BUTTON;
                         item.CtlID = static_cast<UINT>(id);
                         item.itemAction = ODA_DRAWENTIRE;
                         item.hwndItem = control;
                         item.hDC = GetDC(control);
                         GetClientRect(control, &item.rcItem);
                         answers.push_back(
                             wrapper->OnMessage(WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&item)));
                         ReleaseDC(control, item.hDC);
                       }
                       // One draw comes first so that the baseline counts include the first paint;
                       // three more draws must then leave every count unchanged.
                       w32test::DrawDialog(d);
                       before = count(d);
                       for (int i = 0; i < 3; ++i) w32test::DrawDialog(d);
                       after = count(d);
                     }),
                     DialogAction::Close(IDOK)});
  // Each of the three wrappers must answer 0, the "no change" result.
  EXPECT_EQ(answers, (std::vector<int>{0, 0, 0}));
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(after, before);
}

}  // namespace effects_page_test
