// The Configure page's own controls run as a dialog: "&Duplexing Unit"
// turns two-sided printing off with the unit, "&Update Now" reports a
// printer it cannot reach and records the update's bundle, and "M&ore..."
// opens the More Configuration Options dialog, whose hard disk sets the
// work space and whose work space edit reads the locale's separator and
// wraps at its range; Cancel puts everything back.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "model/GRangeAttribute.h"
#include "support/shared/PageFixture.h"
#include "ui/pages/GUpdateNowAccessor.h"
#include "w32test/Testing.h"
#include "win32/Registry.h"
#include "win32/Window.h"

namespace configure_page_test {

using namespace GFeatureIds;
using qvtest::Group;
using qvtest::Text;
using qvtest::Value;
using w32test::DialogAction;

// Template id of the Configure page and ids of the controls the tests click or read, on the page
// itself and in its More Configuration Options dialog.
constexpr int kConfigurePage = 7000;
constexpr int kDuplexUnit7023 = 7023;
constexpr int kMore = 7049;
constexpr int kHardDisk = 7046;
constexpr int kRetention = 7061;
constexpr int kWorkSpace = 7041;
constexpr int kWorkSpaceArrows = 7042;
constexpr int kIgnoreCollation = 7062;

// Gives every test a printer with a work-space range and a fixed set of starting settings, so each
// test changes only what it checks.
class ConfigurePageTest : public pagetest::PageFixture {
 protected:
  void SetUp() override {
    pagetest::PageFixture::SetUp();
    // The wrap test reads this range as 100 to 2000 hundredths, shown as 1.00 to 20.00. 414 is the
    // work space with no disk.
    printer_->GetConfiguration()->AddChild(new GRangeAttribute(100, 2000, 10, 414, &kDriverWorkSpaceSetting));
    // Starting point: duplex unit installed with two-sided printing on, no hard disk, work space
    // 414 (shown 4.14), no collation unit and 16 of memory. The tests compare their results
    // against these values.
    for (auto [id, value] : std::initializer_list<std::pair<int32_t, int16_t>>{
             {kDuplexUnit, 1}, {kDuplex, 1}, {kManualDuplex, 0}, {kPrinterHardDisk, 0}, {kDriverWorkSpace, 414},
             {kCollationUnit, 0}, {kCollate, 0}, {kIgnoreCollationChoice, 0}, {kHardDiskCollation, 1},
             {kJobRetentionAvailable, 0}, {kMemory, 16}, {kAutoConfigurationState, 0}, {kEnvFeeder, 0}}) {
      SetSetting(id, value);
    }
    // Empty lists of output bins and paper sources.
    SetText(kAccessoryOutputBins, "");
    SetText(kOptionalPaperSources, "");
  }
  // Reads at most 31 characters and narrows each one by a plain cast. That is enough for the
  // digits and separators the tests compare.
  static std::string EditText(HWND dialog, int id) {
    WCHAR text[32] = {};
    GetDlgItemTextW(dialog, id, text, 32);
    std::string out;
    for (const WCHAR* c = text; *c != 0; ++c) out += static_cast<char>(*c);
    return out;
  }
  // Writes sDecimal under the current user's International key before the page opens. The byte
  // count includes the terminating null.
  void SetDecimalSeparator(const char16_t* separator) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Control Panel\\International", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string value(separator);
    RegSetValueExW(key, u"sDecimal", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
  }
};

// SetUp had both DuplexUnit and Duplex at 1. Unticking the unit must clear Duplex as well.
TEST_F(ConfigurePageTest, RemovingTheDuplexUnitTurnsTwoSidedPrintingOff) {
  Open(4);
  Run(kConfigurePage, {DialogAction::SetCheck(kDuplexUnit7023, false), DialogAction::Close(IDOK)});
  EXPECT_EQ(Setting(kDuplexUnit), 0);
  EXPECT_EQ(Setting(kDuplex), 0);
}

// The edit and the ignore-collation box are read before and after the disk click, so each vector
// holds two entries.
TEST_F(ConfigurePageTest, TheHardDiskSetsTheWorkSpaceAndCollation) {
  Open(4);
  std::vector<std::string> shown;
  std::vector<bool> ignoreEnabled;
  auto look = [&](HWND d) {
    shown.push_back(EditText(d, kWorkSpace));
    ignoreEnabled.push_back(Enabled(d, kIgnoreCollation));
  };
  // Actions in the first list drive the page. Each inner list drives the next dialog the page
  // opens, here the More dialog.
  Run(kConfigurePage, {DialogAction::Click(kMore), DialogAction::Close(IDOK)},
      {{DialogAction::Inspect(look), DialogAction::Click(kHardDisk), DialogAction::Inspect(look),
        DialogAction::Close(IDOK)}});
  // Without DwsWithDisk in the settings a disk gives 11.57.
  EXPECT_EQ(shown, (std::vector<std::string>{"4.14", "11.57"}));
  // Ignore collation is disabled until there is a disk. The disk then also installs a collation
  // unit and ticks ignore collation.
  EXPECT_EQ(ignoreEnabled, (std::vector<bool>{false, true}));
  EXPECT_EQ(Setting(kPrinterHardDisk), 1);
  EXPECT_EQ(Setting(kDriverWorkSpace), 1157);
  EXPECT_EQ(Setting(kCollationUnit), 1);
  EXPECT_EQ(Setting(kIgnoreCollationChoice), 1);
}

// Ticks "Printer Hard Disk" in the More dialog of a printer that keeps jobs
// on its disk, with AutoJobRetention as given (-1: missing); whether the
// job-retention box shows ticked.
class HardDiskRetentionTest : public ConfigurePageTest {
 protected:
  // Returns whether the retention box is ticked after the disk click. A negative autoRetention
  // leaves AutoJobRetention out of the settings altogether.
  bool TickHardDisk(int16_t autoRetention) {
    SetSetting(kJobRetentionAvailable, 1);
    SetSetting(kJobRetentionNeedsDisk, 1);
    SetSetting(kJobRetention, 0);
    if (autoRetention >= 0) SetSetting(kAutoJobRetention, autoRetention);
    // Group 360 stands for the printer's defaults: it offers job retention, but only with a disk.
    host_.defaults.reset(qvtest::Group(360, {Value(kJobRetentionAvailable, 1), Value(kJobRetentionNeedsDisk, 1)}));
    Open(4);
    bool ticked = false;
    Run(kConfigurePage, {DialogAction::Click(kMore), DialogAction::Close(IDOK)},
        {{DialogAction::Click(kHardDisk), DialogAction::Inspect([&](HWND d) { ticked = Checked(d, kRetention); }),
          DialogAction::Close(IDOK)}});
    // Checked here so that both callers also confirm the disk click was stored.
    EXPECT_EQ(Setting(kPrinterHardDisk), 1);
    return ticked;
  }
};

// AutoJobRetention is absent (-1), so the new disk switches retention on.
TEST_F(HardDiskRetentionTest, WithoutAutoJobRetentionTheDiskTurnsJobRetentionOn) {
  EXPECT_TRUE(TickHardDisk(-1));
  EXPECT_EQ(Setting(kJobRetention), 1);
}

// AutoJobRetention 0 keeps retention off even with the new disk.
TEST_F(HardDiskRetentionTest, AutoJobRetentionOffLeavesJobRetentionOff) {
  EXPECT_FALSE(TickHardDisk(0));
  EXPECT_EQ(Setting(kJobRetention), 0);
}

// The disk click changed the disk, work space and collation unit. Cancel must restore SetUp's 0,
// 414 and 0.
TEST_F(ConfigurePageTest, CancellingTheMoreDialogPutsTheSettingsBack) {
  Open(4);
  Run(kConfigurePage, {DialogAction::Click(kMore), DialogAction::Close(IDOK)},
      {{DialogAction::Click(kHardDisk), DialogAction::Close(IDCANCEL)}});
  EXPECT_EQ(Setting(kPrinterHardDisk), 0);
  EXPECT_EQ(Setting(kDriverWorkSpace), 414);
  EXPECT_EQ(Setting(kCollationUnit), 0);
}

// With a comma separator, "12,5" is stored as 1250 and shown as 12,50. "99" is above the maximum
// of 2000, so it falls back to 414. "1,00" is the minimum of 100, so one step down wraps to 2000
// and one step up from there wraps back to 100.
TEST_F(ConfigurePageTest, TheWorkSpaceReadsTheLocaleSeparatorAndWrapsAtItsRange) {
  SetDecimalSeparator(u",");
  Open(4);
  std::vector<int16_t> stored;
  std::vector<std::string> shown;
  auto look = [&](HWND d) {
    stored.push_back(Setting(kDriverWorkSpace));
    shown.push_back(EditText(d, kWorkSpace));
  };
  // Typed text reaches the setting only when the edit reports losing the focus, so each Type is
  // followed by this message.
  const WPARAM killFocus = MAKEWPARAM(kWorkSpace, EN_KILLFOCUS);
  Run(kConfigurePage, {DialogAction::Click(kMore), DialogAction::Close(IDOK)},
      {{DialogAction::Type(kWorkSpace, u"12,5"), DialogAction::Message(WM_COMMAND, killFocus, 0),
        DialogAction::Inspect(look),
        // Above the maximum: the space without a disk.
        DialogAction::Type(kWorkSpace, u"99"), DialogAction::Message(WM_COMMAND, killFocus, 0),
        DialogAction::Inspect(look),
        DialogAction::Type(kWorkSpace, u"1,00"), DialogAction::Message(WM_COMMAND, killFocus, 0),
        DialogAction::Spin(kWorkSpaceArrows, -1), DialogAction::Inspect(look),
        DialogAction::Spin(kWorkSpaceArrows, 1), DialogAction::Inspect(look), DialogAction::Close(IDOK)}});
  EXPECT_EQ(stored, (std::vector<int16_t>{1250, 414, 2000, 100}));
  EXPECT_EQ(shown, (std::vector<std::string>{"12,50", "4,14", "20,00", "1,00"}));
}

// State 1 lets Update Now (7052) try to reach the printer. The queued IDOK answers the error box
// it shows, so the run is not left waiting.
TEST_F(ConfigurePageTest, UpdateNowReportsAnUnreachablePrinter) {
  SetSetting(kAutoConfigurationState, 1);
  Open(4);
  w32test::QueueMessageBoxAnswer(IDOK);
  Run(kConfigurePage, {DialogAction::Click(7052), DialogAction::Close(IDOK)});
  const auto& boxes = w32test::MessageBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().text.find("printer communication error"), std::string::npos);
}

// The bundle list has one entry for bundle 14113: no model name, DuplexUnit 0 and a Memory of
// -101.
TEST_F(ConfigurePageTest, RecordBundleNamesOnceAndTakesTheSnapshotAsTheStateAsks) {
  auto* list = Group(kBundleList, {Group(0, {Value(kBundles, 14113), Text(kModelListEntry, ""),
                                             Value(kDuplexUnit, 0), Value(kMemory, -101)})});
  settings_->AddChild(list);
  SetSetting(kMemory, 64);
  SetText(kAccessoryOutputBins, "K5205");
  Open(4);
  // Calls the Update Now accessor directly on the session, without the dialog.
  GUISession session(&data_);
  GUpdateNowAccessor update(&session);
  int recorded = -1;
  // The return value is 1 only when a bundle entry is first recorded. recorded tells whether the
  // snapshot was taken.
  EXPECT_EQ(update.RecordBundle(14119, &recorded), 0);  // no entry of that id
  EXPECT_EQ(recorded, 0);
  EXPECT_EQ(update.RecordBundle(14113, &recorded), 1);
  EXPECT_EQ(recorded, 1);
  auto* entry = dynamic_cast<GAttributeComposite*>(list->ChildAt(0));
  EXPECT_EQ(GSettingQuery::ShortOr(entry, kDuplexUnit, -1), 1);
  // The snapshot copies DuplexUnit 1 and the bins text from the settings, but Memory keeps the
  // entry's -101.
  EXPECT_EQ(GSettingQuery::ShortOr(entry, kMemory, 0), -101);  // skipped
  RWCString bins;
  GSettingQuery::TextAt(entry, kAccessoryOutputBins, &bins);
  EXPECT_EQ(std::string(bins.Data()), "K5205");
  // A second update takes the snapshot only after a discovery.
  SetSetting(kDuplexUnit, 0);
  // With the state still 0, a second call takes no snapshot and the entry keeps DuplexUnit 1.
  EXPECT_EQ(update.RecordBundle(14113, &recorded), 0);
  EXPECT_EQ(recorded, 0);
  EXPECT_EQ(GSettingQuery::ShortOr(entry, kDuplexUnit, -1), 1);
  // State 2 marks a discovery. The next call then copies the new DuplexUnit 0, although it still
  // returns 0.
  SetSetting(kAutoConfigurationState, 2);
  EXPECT_EQ(update.RecordBundle(14113, &recorded), 0);
  EXPECT_EQ(recorded, 1);
  EXPECT_EQ(GSettingQuery::ShortOr(entry, kDuplexUnit, -1), 0);
}

// The printer supports Font DIMMs and has the option, but none are installed yet. Configure (7048)
// starts disabled.
TEST_F(ConfigurePageTest, TheFirstFontDimmCheckOpensTheDimmDialogAndConfigureAlwaysDoes) {
  printer_->GetConfiguration()->AddChild(Value(kFontDimmSupport, 1));
  printer_->GetConfiguration()->AddChild(Value(kFontDimmOption, 1));
  SetSetting(kFontDimmsInstalled, 0);
  Open(4);
  std::vector<bool> configureEnabled;
  auto look = [&](HWND d) { configureEnabled.push_back(Enabled(d, 7048)); };
  // The check (7047) is clicked three times: on, off, on again. Then Configure is clicked. The two
  // lists that follow cancel the two Font DIMM dialogs that open.
  Run(kConfigurePage, {DialogAction::Click(kMore), DialogAction::Close(IDOK)},
      {{DialogAction::Inspect(look), DialogAction::Click(7047), DialogAction::Inspect(look),
        DialogAction::Click(7047), DialogAction::Inspect(look), DialogAction::Click(7047),
        DialogAction::Click(7048), DialogAction::Close(IDOK)},
       {DialogAction::Close(IDCANCEL)},
       {DialogAction::Close(IDCANCEL)}});
  // Template ids of every dialog that ran, in order.
  std::vector<unsigned> templates;
  for (const w32test::DialogRun& run : w32test::DialogRuns()) templates.push_back(run.templateId);
  // The first check and the button open Configure Font DIMMs; the second check does not.
  EXPECT_EQ(std::count(templates.begin(), templates.end(), 7100u), 2);
  // Configure is enabled only while the check is ticked.
  EXPECT_EQ(configureEnabled, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(Setting(kFontDimmsInstalled), 1);
}

// The parameter is the printer's FontDimmSupport and FontDimmOption. Each case sets one of the two
// to 0.
class FontsGroupTest : public ConfigurePageTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

// With either value at 0, the group (7071), its check (7047) and its Configure button (7048) all
// stay hidden, even with DIMMs installed.
TEST_P(FontsGroupTest, IsHiddenWithoutTheOptionOrSupport) {
  printer_->GetConfiguration()->AddChild(Value(kFontDimmSupport, static_cast<int16_t>(GetParam().first)));
  printer_->GetConfiguration()->AddChild(Value(kFontDimmOption, static_cast<int16_t>(GetParam().second)));
  SetSetting(kFontDimmsInstalled, 1);
  Open(4);
  std::vector<bool> shown;
  auto look = [&](HWND d) {
    for (int id : {7071, 7047, 7048}) shown.push_back(IsWindowVisible(GetDlgItem(d, id)) != 0);
  };
  Run(kConfigurePage, {DialogAction::Click(kMore), DialogAction::Close(IDOK)},
      {{DialogAction::Inspect(look), DialogAction::Close(IDOK)}});
  EXPECT_EQ(shown, (std::vector<bool>{false, false, false}));
}

INSTANTIATE_TEST_SUITE_P(SupportAndOption, FontsGroupTest,
                         ::testing::Values(std::pair<int, int>{1, 0}, std::pair<int, int>{0, 1}));

// Job retention beside the hard disk, where the printer offers it (its
// defaults say whether it does and whether it needs the disk): what the
// More dialog shows when it opens and after the user clicks one of the two
// boxes, and what is stored on OK.
struct RetentionCase {
  const char* what;
  int16_t available;  // JobRetentionAvailable of the printer's defaults
  int16_t needsDisk;  // JobRetentionNeedsDisk of the printer's defaults
  // 16 counts as too little memory to retain jobs without a disk, and 64 as enough.
  int16_t memory;
  int16_t disk;
  int16_t retention;      // JobRetention before the dialog opens
  int16_t autoRetention;  // AutoJobRetention, -1 when the settings lack it
  int click;              // 0, kHardDisk or kRetention
  bool shown, enabled, checked;  // the retention box at the end
  int16_t stored;                // JobRetention after OK
};

// Makes gtest print a case by its name instead of its bytes.
void PrintTo(const RetentionCase& c, std::ostream* out) { *out << c.what; }

class JobRetentionTest : public ConfigurePageTest, public ::testing::WithParamInterface<RetentionCase> {};

TEST_P(JobRetentionTest, FollowsTheDiskAndTheMemory) {
  const RetentionCase& c = GetParam();
  // The defaults tell whether the printer offers retention and whether it needs the disk.
  host_.defaults.reset(Group(360, {Value(kJobRetentionAvailable, c.available), Value(kJobRetentionNeedsDisk, c.needsDisk)}));
  SetSetting(kMemory, c.memory);
  SetSetting(kPrinterHardDisk, c.disk);
  SetSetting(kJobRetention, c.retention);
  if (c.autoRetention >= 0) SetSetting(kAutoJobRetention, c.autoRetention);
  Open(4);
  bool shown = false;
  bool enabled = false;
  bool checked = false;
  auto look = [&](HWND d) {
    shown = IsWindowVisible(GetDlgItem(d, kRetention)) != 0;
    enabled = Enabled(d, kRetention);
    checked = Checked(d, kRetention);
  };
  // With no click, the More dialog is only inspected as it opens.
  std::vector<DialogAction> more;
  if (c.click != 0) more.push_back(DialogAction::Click(c.click));
  more.push_back(DialogAction::Inspect(look));
  more.push_back(DialogAction::Close(IDOK));
  Run(kConfigurePage, {DialogAction::Click(kMore), DialogAction::Close(IDOK)}, {more});
  EXPECT_EQ(shown, c.shown);
  // Enabled and checked are compared only when the box is shown. A hidden box is not compared.
  if (c.shown) {
    EXPECT_EQ(enabled, c.enabled);
    EXPECT_EQ(checked, c.checked);
  }
  EXPECT_EQ(Setting(kJobRetention), c.stored);
}

// For example, NeedsDiskWithoutDiskOrMemoryIsOffAndDisabled is offered, needs a disk, and has
// memory 16 and no disk. Its stored retention of 1 shows disabled and unticked, and OK stores 0.
const RetentionCase kRetentionCases[] = {
    // Opening the dialog.
    {"NotOfferedIsHiddenAndKept", 0, 1, 16, 0, 1, -1, 0, false, false, false, 1},
    {"NeedsDiskWithoutDiskOrMemoryIsOffAndDisabled", 1, 1, 16, 0, 1, -1, 0, true, false, false, 0},
    {"NeedsDiskWithDiskShowsIt", 1, 1, 16, 1, 1, -1, 0, true, true, true, 1},
    {"NeedsDiskWithDiskShowsItOff", 1, 1, 16, 1, 0, -1, 0, true, true, false, 0},
    {"NeedsDiskEnoughMemoryWithoutDisk", 1, 1, 64, 0, 1, -1, 0, true, true, true, 1},
    {"NoDiskNeededKeepsItWithoutDiskOrMemory", 1, 0, 16, 0, 1, -1, 0, true, true, true, 1},
    {"NoDiskNeededWithDisk", 1, 0, 16, 1, 1, -1, 0, true, true, true, 1},
    // Clicking the disk box.
    {"NewDiskTurnsItOn", 1, 1, 16, 0, 0, -1, kHardDisk, true, true, true, 1},
    {"NewDiskLeavesItOffWithoutAutomaticRetention", 1, 1, 16, 0, 0, 0, kHardDisk, true, true, false, 0},
    {"NewDiskWithoutTheOfferChangesNothing", 0, 1, 16, 0, 0, 1, kHardDisk, false, false, false, 0},
    {"RemovedDiskWithLittleMemoryTurnsItOff", 1, 1, 16, 1, 1, 0, kHardDisk, true, false, false, 0},
    {"RemovedDiskWithEnoughMemoryKeepsIt", 1, 1, 64, 1, 1, 0, kHardDisk, true, true, true, 1},
    {"NoDiskNeededRemovedDiskWithEnoughMemoryKeepsIt", 1, 0, 64, 1, 1, 0, kHardDisk, true, true, true, 1},
    {"NoDiskNeededRemovedDiskWithLittleMemoryKeepsIt", 1, 0, 16, 1, 1, 0, kHardDisk, true, true, true, 1},
    // Clicking the retention box.
    {"OnWithTheDisk", 1, 1, 16, 1, 0, -1, kRetention, true, true, true, 1},
    {"OffWithTheDisk", 1, 1, 16, 1, 1, -1, kRetention, true, true, false, 0},
    {"OnWithEnoughMemory", 1, 1, 64, 0, 0, -1, kRetention, true, true, true, 1},
    {"OnWithoutNeedingTheDisk", 1, 0, 16, 0, 0, -1, kRetention, true, true, true, 1},
    {"OffWithoutNeedingTheDisk", 1, 0, 16, 0, 1, -1, kRetention, true, true, false, 0},
};

// Each case is named by its what field, so each name must be a valid unique test name.
INSTANTIATE_TEST_SUITE_P(Cases, JobRetentionTest, ::testing::ValuesIn(kRetentionCases),
                         [](const ::testing::TestParamInfo<RetentionCase>& info) { return std::string(info.param.what); });

}  // namespace configure_page_test
