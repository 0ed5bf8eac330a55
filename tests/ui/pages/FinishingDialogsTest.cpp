// The Finishing page's dialogs run as a user meets them: the Stapling
// Options dialog behind "Stapling...", the Print Quality Details dialog
// behind "Details..." (its halftone screen, rendering mode, TrueType and
// resolution groups as the model offers them), the booklet list the model
// gives per paper and the Document Options group's place.
#include <algorithm>
#include <string>
#include <utility>
#include <tuple>
#include <vector>

#include "model/GBookletComposite.h"
#include "model/GRangeAttribute.h"
#include "support/shared/PageFixture.h"
#include "ui/pages/GDocumentOptionsAccessor.h"
#include "ui/pages/GDuplexWrapper.h"
#include "ui/pages/GHalftoneWrapper.h"
#include "ui/pages/GStaplingOptionsAccessor.h"
#include "win32/Window.h"

namespace {

using namespace GFeatureIds;
using w32test::DialogAction;

// Control ids: on the Finishing page, the buttons that open the Stapling Options and Print Quality
// Details dialogs; in the stapling dialog, the choices between one staple, an angled staple and
// two staples.
constexpr int kStaplingButton = 3029;
constexpr int kOneStaple = 3502;
constexpr int kAngled = 3503;
constexpr int kTwoStaples = 3504;
constexpr int kDetailsButton = 3034;

class FinishingDialogsTest : public pagetest::PageFixture {
 protected:
  // The job starts on Letter, portrait, one page per sheet and unfitted. The stapler is installed
  // with one staple chosen, and the duplex unit is installed with duplex off.
  void SetUp() override {
    PageFixture::SetUp();
    SetSetting(kPaperSize, 1);
    SetSetting(kOrientation, 0);
    SetSetting(kNUpChoice, 1);
    SetSetting(kFitToOtherSizeChoice, 0);
    SetSetting(kTargetSizeChoice, 1);
    SetSetting(kStaplerInstalled, 1);
    SetSetting(kStaplerChoice, 1);
    SetSetting(kStapling, 1);
    SetSetting(kDuplexUnit, 1);
    SetSetting(kDuplex, 0);
    SetSetting(kBookletPrintingChoice, 0);
    SetSetting(kBookletTargetSize, 1);
    SetText(kAccessoryOutputBins, "K5206");
  }
  MPersistentObject* Model() { return printer_->GetConfiguration(); }
  void AddToModel(MPersistentObject* attribute) { printer_->GetConfiguration()->AddChild(attribute); }
  GUISession* Session() { return UIProviderSession(&data_); }
  // Clicks the page's button and runs the dialog it opens with the script.
  void RunDialog(int button, std::vector<DialogAction> script) {
    // The script runs in the nested dialog the click opens. The page is then closed with IDOK, so
    // the settings the dialog kept are written and read back by Setting.
    Run(3000, {DialogAction::Click(button), DialogAction::Close(IDOK)}, {std::move(script)});
  }
  // Reads at most 31 characters of a control's text, enough for the halftone values the tests
  // compare.
  static std::u16string Text(HWND dialog, int id) {
    WCHAR text[32] = {};
    GetDlgItemTextW(dialog, id, text, 32);
    return text;
  }
  static bool Visible(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }
};

// ---- Stapling Options ----

TEST_F(FinishingDialogsTest, StaplingOptionsOfferTheAngledStapleOnLetterAndWriteTheChoice) {
  // On Letter the angled staple is offered and writes kStapling 2. Choosing two staples then
  // writes 3 and turns the angled choice off.
  Open(1);
  bool angledEnabled = false;
  RunDialog(kStaplingButton, {DialogAction::Inspect([&](HWND d) { angledEnabled = Enabled(d, kAngled); }),
                              DialogAction::Click(kAngled), DialogAction::Close(IDOK)});
  EXPECT_TRUE(angledEnabled);
  EXPECT_EQ(Setting(kStapling), 2);

  bool angledAfterTwo = true;
  RunDialog(kStaplingButton, {DialogAction::Click(kTwoStaples),
                              DialogAction::Inspect([&](HWND d) { angledAfterTwo = Enabled(d, kAngled) || Checked(d, kAngled); }),
                              DialogAction::Close(IDOK)});
  EXPECT_FALSE(angledAfterTwo) << "the angled staple belongs to one staple";
  EXPECT_EQ(Setting(kStapling), 3);
}

// Read on paper 6, a stored angled staple shows as one staple with the angled box off and
// unchecked, and clicking one staple writes 1.
TEST_F(FinishingDialogsTest, OnLegalTheAngledStapleIsOffAndReadingGivesOneStaple) {
  SetSetting(kPaperSize, 6);
  SetSetting(kStapling, 2);
  Open(1);
  bool angledEnabled = true;
  bool angledChecked = true;
  bool oneChecked = false;
  RunDialog(kStaplingButton, {DialogAction::Inspect([&](HWND d) {
                                angledEnabled = Enabled(d, kAngled);
                                angledChecked = Checked(d, kAngled);
                                oneChecked = Checked(d, kOneStaple);
                              }),
                              DialogAction::Click(kOneStaple), DialogAction::Close(IDOK)});
  EXPECT_FALSE(angledEnabled);
  EXPECT_FALSE(angledChecked);
  EXPECT_TRUE(oneChecked);
  EXPECT_EQ(Setting(kStapling), 1);
}

// Cancelling drops the two-staples click, so the earlier pattern 4 stays.
TEST_F(FinishingDialogsTest, CancellingStaplingOptionsKeepsThePatternOfBefore) {
  SetSetting(kStapling, 4);
  Open(1);
  RunDialog(kStaplingButton, {DialogAction::Click(kTwoStaples), DialogAction::Close(IDCANCEL)});
  EXPECT_EQ(Setting(kStapling), 4);
}

// Asks the accessor directly, without a dialog, while each case rewrites paper, orientation, pages
// per sheet and fitting in the session's settings.
TEST_F(FinishingDialogsTest, TheAngledStapleFollowsPaperOrientationAndTurnedSheets) {
  Open(1);
  GStaplingOptionsAccessor stapling(Session());
  // paper, orientation, pages per sheet, fitted to (0: not fitted), allowed
  const std::vector<std::tuple<int16_t, int16_t, int16_t, int16_t, int>> cases = {
      {1, 0, 1, 0, 1},   {23, 0, 1, 0, 1},  {1, 90, 1, 0, 0},  {5, 90, 1, 0, 1},  {5, 270, 1, 0, 1},
      {5, 0, 1, 0, 0},   {6, 0, 1, 0, 0},   {6, 90, 1, 0, 0},  {1, 0, 2, 0, 0},   {1, 90, 6, 0, 1},
      {6, 0, 1, 1, 1},   {1, 0, 1, 6, 0},   {1, 180, 1, 0, 0},
  };
  // A fitted value of 0 writes fitting off with target 1. Any other value turns fitting on with
  // that value as the target, so {1, 0, 1, 6, 0} fits Letter to paper 6 and disallows the angled
  // staple.
  for (const auto& [paper, orientation, pages, fitted, allowed] : cases) {
    int32_t id = kPaperSize;
    GSettingsView settings = Session()->GetSettingsView();
    settings.SetInt(&id, paper);
    id = kOrientation;
    settings.SetInt(&id, orientation);
    id = kNUpChoice;
    settings.SetInt(&id, pages);
    id = kFitToOtherSizeChoice;
    settings.SetInt(&id, fitted != 0 ? 1 : 0);
    id = kTargetSizeChoice;
    settings.SetInt(&id, fitted != 0 ? fitted : 1);
    EXPECT_EQ(stapling.DiagonalStapleAllowed(), allowed)
        << paper << " at " << orientation << ", " << pages << " up, fitted to " << fitted;
  }
}

// ---- Print Quality Details ----

TEST(HalftoneText, ReadsTenthsAndShowsThemRightAligned) {
  // One decimal is accepted, and a trailing dot is too. Two decimals, letters, empty text, a lone
  // dot and a second dot each give -1.
  const std::vector<std::pair<std::u16string, int>> parsed = {
      {u"85.5", 855}, {u"60", 600}, {u"60.", 600}, {u"85.55", -1}, {u"8a", -1},
      {u"", -1},      {u".", -1},   {u"1.5.", -1}, {u"123456", 123450}};
  for (const auto& [text, tenths] : parsed) {
    EXPECT_EQ(GHalftoneWrapper::ParseTenths(RWWString(text.c_str())), tenths) << std::string(text.begin(), text.end());
  }
  // The output is padded on the left to five characters: 855 gives " 85.5" and 5 gives "   .5"
  // with no leading zero. Zero and negative tenths both give "0.0".
  const std::vector<std::pair<int, std::u16string>> shown = {{855, u" 85.5"}, {5, u"   .5"}, {0, u"0.0"},
                                                             {-3, u"0.0"},    {1060, u"106.0"}};
  for (const auto& [tenths, text] : shown) {
    const RWWString formatted = GHalftoneWrapper::FormatTenths(tenths);
    EXPECT_EQ(std::u16string(formatted.Data(), formatted.Length()), text) << tenths;
  }
}

// The printer's screen leaves the frequency edit disabled. Clicking 9036 switches to a custom
// screen, and then typed values are stored as tenths clamped to the ranges added here.
TEST_F(FinishingDialogsTest, ACustomHalftoneStoresTenthsWithinTheModelsRangeAndIgnoresBadText) {
  SetSetting(kQualitySetting582, 1);
  SetSetting(kQualitySetting583, 1060);
  SetSetting(kQualitySetting584, 450);
  // These locals exist so that their addresses can be passed to GRangeAttribute as ids.
  const int32_t frequency = kHalftoneFrequencyRange, angle = kHalftoneAngleRange;
  AddToModel(qvtest::Value(kPresetCondition, 1));
  // Frequency runs 300..1200 in steps of 10, and angle runs 0..900 in steps of 50, both in tenths.
  AddToModel(new GRangeAttribute(300, 1200, 10, 1060, &frequency));
  AddToModel(new GRangeAttribute(0, 900, 50, 450, &angle));
  Open(1);
  bool editEnabledForPrinter = true;
  std::u16string shownAfterBadText;
  int afterBadText = 0;
  int afterGood = 0;
  RunDialog(kDetailsButton,
            {DialogAction::Inspect([&](HWND d) { editEnabledForPrinter = Enabled(d, 9028); }),
             DialogAction::Click(9036),
             DialogAction::Type(9028, u"85.5"),
             DialogAction::Message(WM_COMMAND, MAKEWPARAM(9028, EN_KILLFOCUS), 0),
             DialogAction::Inspect([&](HWND) { afterGood = Setting(kQualitySetting583); }),
             DialogAction::Type(9028, u"85.55"),
             DialogAction::Message(WM_COMMAND, MAKEWPARAM(9028, EN_KILLFOCUS), 0),
             DialogAction::Inspect([&](HWND d) {
               afterBadText = Setting(kQualitySetting583);
               shownAfterBadText = Text(d, 9028);
             }),
             DialogAction::Type(9029, u"95"),
             DialogAction::Message(WM_COMMAND, MAKEWPARAM(9029, EN_KILLFOCUS), 0),
             DialogAction::Spin(9031, 1),
             DialogAction::Close(IDOK)});
  EXPECT_FALSE(editEnabledForPrinter) << "the printer's screen has no numbers to edit";
  EXPECT_EQ(afterGood, 855);
  EXPECT_EQ(afterBadText, 855);
  EXPECT_EQ(shownAfterBadText, u" 85.5");
  EXPECT_EQ(Setting(kQualitySetting582), 0);
  // A typed 95 becomes 950 tenths, over the 900 maximum, so the angle is clamped to 900.
  EXPECT_EQ(Setting(kQualitySetting584), 900) << "95 degrees is clamped to the model's 90";
  // One spin step takes the stored 855 down by the range's 10, giving 845.
  EXPECT_EQ(Setting(kQualitySetting583), 845) << "the down arrow steps by the model's step";
}

// With no halftone ranges in the model, those groups are hidden, and text typed into the hidden
// frequency edit leaves the stored 1060 alone.
TEST_F(FinishingDialogsTest, GroupsTheModelDoesNotOfferAreHiddenAndWriteNothing) {
  SetSetting(kQualitySetting583, 1060);
  SetSetting(kTextAsBlack, 0);
  AddToModel(qvtest::Value(kTTBitmapOption, 0));
  Open(1);
  std::vector<bool> visible;
  RunDialog(kDetailsButton, {DialogAction::Inspect([&](HWND d) {
                               // The control ids are read in a fixed order, so visible[i] pairs
                               // with the i-th id in the expected vector.
                               for (int id : {9035, 9028, 9037, 9021, 9024, 9003, 3021, 9005, 9030, 9009})
                                 visible.push_back(Visible(d, id));
                             }),
                             DialogAction::Type(9028, u"70"),
                             DialogAction::Message(WM_COMMAND, MAKEWPARAM(9028, EN_KILLFOCUS), 0),
                             DialogAction::Close(IDOK)});
  // Halftone, rendering mode, TrueType and Kiv hidden; text as black and the
  // resolution shown.
  EXPECT_EQ(visible, (std::vector<bool>{false, false, false, false, false, false, false, false, true, true}));
  EXPECT_EQ(Setting(kQualitySetting583), 1060);
}

TEST_F(FinishingDialogsTest, TheEnhancedResolutionListSetsZepWithTheResolution) {
  // The model's list has three entries, 600, 1200 and 300 dpi, each with one bit per pixel. The
  // job starts at 600 x 600 with kZepChoice 4.
  auto* list = qvtest::Group(kResolutionList);
  for (const auto& [dpi, bits] : std::vector<std::pair<int16_t, int16_t>>{{600, 1}, {1200, 1}, {300, 1}}) {
    list->AddChild(qvtest::Group(0, {qvtest::Value(kXResolution, dpi), qvtest::Value(kYResolution, dpi),
                                     qvtest::Value(kBitsPerPixel, bits)}));
  }
  AddToModel(list);
  auto* resolution = qvtest::Group(kResolution, {qvtest::Value(kXResolution, 600), qvtest::Value(kYResolution, 600),
                                                 qvtest::Value(kBitsPerPixel, 1), qvtest::Value(kQualitySetting911, 0)});
  settings_->AddChild(resolution);
  SetSetting(kQualitySetting910, 1);
  SetSetting(kZepChoice, 4);
  Open(1);
  std::vector<std::u16string> labels;
  bool offChecked = false;
  int zepWithCrispa = -1;
  RunDialog(kDetailsButton, {DialogAction::Inspect([&](HWND d) { labels = Items(d, 9009); }),
                             DialogAction::Select(9009, 1),
                             DialogAction::Inspect([&](HWND d) {
                               offChecked = Checked(d, 9015) && !Checked(d, 9014);
                               zepWithCrispa = Setting(kZepChoice);
                             }),
                             DialogAction::Select(9009, 0), DialogAction::Close(IDOK)});
  // The second entry is labelled "Crispa 1200" rather than "1200 dpi".
  EXPECT_EQ(labels, (std::vector<std::u16string>{u"600 dpi", u"Crispa 1200", u"300 dpi"}));
  // Choosing 1200 writes kZepChoice 0 and checks 9015 instead of 9014. Going back to 600 restores
  // 4, and the resolution is written with it.
  EXPECT_EQ(zepWithCrispa, 0);
  EXPECT_TRUE(offChecked);
  EXPECT_EQ(Setting(kZepChoice), 4) << "600 dpi in the enhanced list turns Zep on";
  EXPECT_EQ(Setting(kXResolution), 600);
}

// ---- The booklet list and the group's place ----

TEST_F(FinishingDialogsTest, TheModelsBookletListGivesTheItemsForThePaperUpToItsEnd) {
  SetSetting(kDuplex, 1);
  auto* booklets = qvtest::Group(kBookletList);
  auto* legal = new GBookletComposite(6, 0);
  legal->AddOptionPair(10, 9);
  booklets->AddChild(legal);
  auto* letter = new GBookletComposite(1, 0);
  letter->AddOptionPair(1, 2);  // 2 needs large paper, which the model lacks
  letter->AddOptionPair(5, 9);
  letter->AddOptionPair(-1, 3);  // the list ends before 3
  booklets->AddChild(letter);
  AddToModel(booklets);
  Open(1);
  std::vector<std::u16string> items;
  Run(3000, {DialogAction::Inspect([&](HWND d) { items = Items(d, 3025); }), DialogAction::Close(IDOK)});
  // Letter's items come before Legal's even though Legal's composite was added first, and "Off"
  // always leads the list.
  EXPECT_EQ(items, (std::vector<std::u16string>{u"Off", u"Letter (Left Binding)", u"Letter (Right Binding)",
                                                u"Legal (Left Binding)"}));
}

TEST_F(FinishingDialogsTest, TheDocumentOptionsGroupStartsBelowWhatThePrinterCannotDo) {
  Open(1);
  GDocumentOptionsAccessor options(Session());
  // The group's top is given in dialog units for each installed combination: 46 with a duplex
  // unit, 118 with only a stapler, and 157 with nothing. A manual-duplex value in the model brings
  // it back to 46.
  EXPECT_EQ(options.GetGroupTop(), 46) << "a duplex unit";
  GSettingsView settings = Session()->GetSettingsView();
  settings.SetInt(&kDuplexUnit, 0);
  EXPECT_EQ(options.GetGroupTop(), 118) << "a stapler, no duplex unit";
  settings.SetInt(&kStaplerInstalled, 0);
  EXPECT_EQ(options.GetGroupTop(), 157) << "nothing installed";
  AddToModel(qvtest::Value(kManualDuplex, 1));
  EXPECT_EQ(options.GetGroupTop(), 46) << "two-sided by hand";

  // The manual-duplex value added above stays in the model while the duplex unit is turned back on
  // for the layout check.
  settings.SetInt(&kDuplexUnit, 1);
  long top = -1;
  Run(3000, {DialogAction::Inspect([&](HWND d) {
               RECT frame{};
               GetWindowRect(GetDlgItem(d, 3010), &frame);
               POINT corner{frame.left, frame.top};
               ScreenToClient(d, &corner);
               top = corner.y;
             }),
             DialogAction::Close(IDOK)});
  // Dialog units become pixels here with a vertical base of 13 per 8 units, rounded: (46 * 13 + 4)
  // / 8 = 602 / 8 = 75.
  EXPECT_EQ(top, (46 * 13 + 4) / 8) << "46 dialog units in pixels";
}

// What "What's This?" on a control of the running dialog gives: the help
// table WinHelp receives (empty when no help is shown).
std::vector<std::pair<int, int>> HelpTableFor(HWND dialog, int control) {
  // The number of help calls is noted first, so that a WM_HELP which calls no help is recognised
  // and gives an empty table.
  const size_t before = w32test::HelpCalls().size();
  HELPINFO info{};
  info.cbSize = sizeof info;
  info.iContextType = HELPINFO_WINDOW;
  info.iCtrlId = control;
  info.hItemHandle = GetDlgItem(dialog, control);
  SendMessageW(dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  const auto calls = w32test::HelpCalls();
  std::vector<std::pair<int, int>> rows;
  if (calls.size() == before) return rows;
  // The rows are walked from the newest help call's data up to the row whose controlId is 0; null
  // data yields no rows.
  for (const auto* row = reinterpret_cast<const GControlRow*>(calls.back().data); row != nullptr && row->controlId != 0;
       ++row)
    rows.emplace_back(row->controlId, row->helpId);
  return rows;
}

bool Holds(const std::vector<std::pair<int, int>>& rows, std::pair<int, int> row) {
  return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// Help reaches the Destination page's picture, and the Print Quality
// Details and Watermark Details dialogs answer for every control from their
// own help tables (their OK buttons included).
TEST_F(FinishingDialogsTest, HelpReachesThePictureAndTheDialogsHelpTables) {
  // For each case, the page to run, the button that opens the dialog to ask (0 for the page
  // itself), the control asked about and the row its help table must hold.
  struct Case {
    const char* what;
    int page;
    int button;  // opens the dialog asked; 0: the page itself
    int control;
    std::pair<int, int> row;
  };
  const Case cases[] = {
      {"Destination picture", 4000, 0, 2021, {2021, 401}},
      {"Print Quality Details", 3000, kDetailsButton, IDOK, {3021, 313}},
      {"Watermark Details", 6000, 6013, IDOK, {5012, 515}},
  };
  Open(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<int, int>> rows;
    auto ask = [&](HWND d) { rows = HelpTableFor(d, c.control); };
    // For a nested dialog the question is asked inside it, and that dialog closes with IDCANCEL
    // while the page closes with IDOK.
    if (c.button == 0) {
      Run(c.page, {DialogAction::Inspect(ask), DialogAction::Close(IDOK)});
    } else {
      Run(c.page, {DialogAction::Click(c.button), DialogAction::Close(IDOK)},
          {{DialogAction::Inspect(ask), DialogAction::Close(IDCANCEL)}});
    }
    EXPECT_TRUE(Holds(rows, c.row)) << rows.size();
  }
}

// The Configure page's picture has its help as well.
TEST_F(FinishingDialogsTest, HelpReachesTheConfigurePagesPicture) {
  Open(4);
  std::vector<std::pair<int, int>> rows;
  Run(7000, {DialogAction::Inspect([&](HWND d) { rows = HelpTableFor(d, 2021); }), DialogAction::Close(IDOK)});
  // Page 7000 is opened with Open(4) rather than 1; control 2021 must map to help id 606 there.
  EXPECT_TRUE(Holds(rows, {2021, 606})) << rows.size();
}

}  // namespace
