// The module as its own UI provider: the printers folder and an application
// open the sheets through the module's exports, the bridge loads the
// provider the sample model names ("QVUI.DLL", the module itself, whose
// UI_* exports are the real ones) and the sheets get the module's pages in
// both passes, with their templates in the UI resource library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver/GDriverExtension.h"
#include "model/GFeatureIds.h"
#include "model/GState.h"
#include "support/shared/ModuleSheetFixture.h"
#include "support/shared/SampleModelEdit.h"
#include "support/shared/SheetControlScript.h"
#include "ui/framework/GBuiltInExtensionManager.h"
#include "ui/framework/QVDrvInterface.h"
#include "win32/CompStui.h"
#include "win32/Dialog.h"
#include "win32/Window.h"
#include "win32/DevMode.h"
#include "win32/DriverUI.h"
#include "win32/Module.h"
#include "win32/Spooler.h"
#include "w32test/Testing.h"

#ifdef QV_SAMPLE_MODEL_FILE

namespace {
namespace module_sheet_pages {

class ModuleSheetPagesTest : public qvtest::ModuleSheetFixture {};

TEST_F(ModuleSheetPagesTest, DeviceSheetShowsTheModulesDevicePages) {
  std::vector<w32test::Picture> shown;
  w32host::SetPagePictureSink([&](const w32host::SheetPageRecord&, const w32test::Picture& p) { shown.push_back(p); });
  w32test::QueueSheetResult(CPSUI_OK);
  EXPECT_EQ(loaded_.Symbol<PrinterPropertiesProc>("PrinterProperties")(nullptr, printer_), TRUE);
  EXPECT_EQ(Announced(), std::vector<int>{2});
  EXPECT_EQ(Templates(0), (std::vector<uintptr_t>{12000, 7000}));
  // Both pages ran on their templates from the resource library.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].width, 360);
  EXPECT_EQ(shown[1].height, 400);
}

TEST_F(ModuleSheetPagesTest, DocumentSheetShowsTheModulesDocumentPagesWithTheirTitles) {
  std::vector<uint8_t> out(4096);
  ASSERT_GT(OpenDocumentSheet(&out), 0);
  EXPECT_EQ(Announced(), std::vector<int>{5});
  EXPECT_EQ(Templates(0), (std::vector<uintptr_t>{3000, 6000, 2000, 4000, 1000}));
  std::vector<std::u16string> titles;
  for (const auto& page : w32test::SheetPages()) titles.push_back(page.title);
  EXPECT_EQ(titles, (std::vector<std::u16string>{u"Finishing", u"Effects", u"Paper", u"Destination", u"Basics"}));
}

// A driver extension with one page of its own, installed in the driver
// directory: registration (interface 0) describes it and gives its stored
// settings; its page function (interface 1) reads them back through the
// module's "QVDrv_QueryInterface" and shows them on its page.
constexpr const char16_t* kExtensionPath = u"C:\\WINNT\\System32\\spool\\DRIVERS\\W32X86\\2\\QVEXTUI.DLL";
constexpr uintptr_t kExtensionTemplate = 700;
constexpr int kExtensionLabel = 701;

struct FakeExtensionState {
  void* uiContext = nullptr;
  QVDrvUITable table{};
  std::string settingsSeen;
  int releases = 0;
};
FakeExtensionState g_fakeExtension;

int16_t FakeExtensionInit(ExtensionInfoRecord* record, int16_t) {
  const auto put = [](char* field, size_t size, const char* text) { std::snprintf(field, size, "%s", text); };
  put(record->text0, sizeof record->text0, "Sample Vendor");
  put(record->extensionId, sizeof record->extensionId, "sample.ext");
  put(record->text80, sizeof record->text80, "1.0");
  put(record->text116, sizeof record->text116, "QVEXTUI.DLL");
  put(record->text176, sizeof record->text176, "Support");
  put(record->text216, sizeof record->text216, "Sample extension page");
  record->flags = kExtensionHasPages;
  return 0;
}
int16_t FakeExtensionSettings(void** data, uint16_t* length) {
  static char stored[] = "TONER=ECO";
  *data = stored;
  *length = static_cast<uint16_t>(sizeof stored - 1);
  return 0;
}
INT_PTR FakeExtensionPageProc(HWND page, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return 0;
  const std::u16string shown(g_fakeExtension.settingsSeen.begin(), g_fakeExtension.settingsSeen.end());
  SetDlgItemTextW(page, kExtensionLabel, shown.c_str());
  return 1;
}
int FakeExtensionPages(uint16_t* count, ExtensionPageRecord* records, void* queryInterface, void* uiContext) {
  *count = 1;
  if (records == nullptr) return 0;
  auto query = reinterpret_cast<int (*)(int16_t, void*)>(queryInterface);
  if (query == nullptr || query(kUIInterfaceId, &g_fakeExtension.table) != 0) return 1;
  g_fakeExtension.uiContext = uiContext;
  char buffer[9] = {};
  if (g_fakeExtension.table.getExtSettings(buffer, sizeof buffer, "sample.ext", uiContext) == kResultDone)
    g_fakeExtension.settingsSeen.assign(buffer, sizeof buffer);
  records[0].dwFlags = 0;
  records[0].pszTemplate = reinterpret_cast<LPCWSTR>(kExtensionTemplate);
  records[0].pfnDlgProc = &FakeExtensionPageProc;
  return 0;
}
int FakeExtensionRelease(void*) { return ++g_fakeExtension.releases; }
int16_t FakeExtensionQuery(int32_t id, void* table) {
  if (id == kExtensionRegistrationInterface) {
    ExtensionRegistrationTable registration{};
    registration.init = &FakeExtensionInit;
    registration.settings = &FakeExtensionSettings;
    *static_cast<ExtensionRegistrationTable*>(table) = registration;
    return 0;
  }
  if (id == kExtensionPageInterface) {
    *static_cast<ExtensionPageTable*>(table) = {&FakeExtensionPages, &FakeExtensionRelease};
    return 0;
  }
  return 5;
}

class ExtensionSheetPagesTest : public ModuleSheetPagesTest {
 protected:
  void SetUp() override {
    ModuleSheetPagesTest::SetUp();
    g_fakeExtension = FakeExtensionState{};
    w32test::ModuleSpec extension;
    extension.name = kExtensionPath;
    extension.exports["QVExt_QueryInterface"] = w32test::Export(&FakeExtensionQuery);
    w32test::DialogSpec page;
    page.caption = u"Sample Extension";
    page.width = 360;
    page.height = 400;
    page.controls.push_back({.id = kExtensionLabel, .kind = w32test::ControlKind::kStatic, .text = u"",
                             .x = 20, .y = 20, .width = 200, .height = 16});
    extension.dialogs[kExtensionTemplate] = page;
    w32test::InstallModule(extension);
  }
  DWORD RegisterExtension(int remove) {
    using RegisterProc = DWORD (*)(LPCSTR, LPVOID, LPCSTR, int);
    return loaded_.Symbol<RegisterProc>("QVDrv_RegisterExtension")("Front Desk", nullptr, "QVEXTUI.DLL", remove);
  }
};

TEST_F(ExtensionSheetPagesTest, DocumentSheetShowsARegisteredExtensionsPageAfterTheModulesPages) {
  ASSERT_EQ(RegisterExtension(0), 0u);
  std::vector<w32test::Picture> shown;
  w32host::SetPagePictureSink([&](const w32host::SheetPageRecord&, const w32test::Picture& p) { shown.push_back(p); });
  std::vector<uint8_t> out(8192);
  ASSERT_GT(OpenDocumentSheet(&out), 0);
  // Pass 1 of both providers, then pass 2 filled the announced pages.
  EXPECT_EQ(Announced(), std::vector<int>{5});
  EXPECT_EQ(Templates(0), (std::vector<uintptr_t>{3000, 6000, 2000, 4000, 1000, kExtensionTemplate}));
  const auto& pages = w32test::SheetPages();
  ASSERT_EQ(pages.size(), 6u);
  EXPECT_EQ(pages[5].record.hInstance, w32test::InstalledModule(kExtensionPath));
  // The page read the settings its registration stored, through the
  // module's query entry and the context the sheet gave it.
  EXPECT_EQ(g_fakeExtension.settingsSeen, "TONER=ECO");
  EXPECT_NE(g_fakeExtension.uiContext, nullptr);
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[5].width, 360);
  // The sheet closed: the extension was released and unloaded.
  EXPECT_EQ(g_fakeExtension.releases, 1);
  EXPECT_EQ(w32test::ModuleLoadCount(kExtensionPath), 0u);
}

TEST_F(ExtensionSheetPagesTest, DeviceSheetAndARemovedExtensionShowNoExtensionPage) {
  ASSERT_EQ(RegisterExtension(0), 0u);
  w32test::QueueSheetResult(CPSUI_OK);
  EXPECT_EQ(loaded_.Symbol<PrinterPropertiesProc>("PrinterProperties")(nullptr, printer_), TRUE);
  EXPECT_EQ(Templates(0), (std::vector<uintptr_t>{12000, 7000})) << "extensions have document pages only";
  const size_t before = w32test::SheetPages().size();

  ASSERT_EQ(RegisterExtension(1), 0u);
  std::vector<uint8_t> out(8192);
  ASSERT_GT(OpenDocumentSheet(&out), 0);
  EXPECT_EQ(Templates(before), (std::vector<uintptr_t>{3000, 6000, 2000, 4000, 1000}));
  EXPECT_EQ(g_fakeExtension.settingsSeen, "");
}

// The pages of the running sheet take the user's actions through the
// stand-in; what they set comes back in the DEVMODE the sheet writes.
class ScriptedDocumentSheetTest : public ModuleSheetPagesTest {};

TEST_F(ScriptedDocumentSheetTest, BasicsPageSetsCopiesAndOrientationIntoTheDevMode) {
  bool labelIsPlural = false;
  bool rotateEnabled = false;
  const std::vector<uint8_t> devmode = RunSheet(
      {{1000,
        {w32test::DialogAction::Type(1021, u"5"),
         w32test::DialogAction::Message(WM_COMMAND, MAKEWPARAM(1021, EN_KILLFOCUS), 0),
         w32test::DialogAction::Click(1032),
         w32test::DialogAction::Inspect([&](HWND page) {
           labelIsPlural = IsWindowVisible(GetDlgItem(page, 1023)) && !IsWindowVisible(GetDlgItem(page, 1024));
           rotateEnabled = IsWindowEnabled(GetDlgItem(page, 1033)) != FALSE;
         })}}});
  EXPECT_TRUE(labelIsPlural);
  EXPECT_TRUE(rotateEnabled);
  EXPECT_EQ(Field(devmode, kCopiesOffset), 5);
  EXPECT_EQ(Field(devmode, kOrientationOffset), 2) << "landscape";
}

TEST_F(ScriptedDocumentSheetTest, CopiesBeyondTheRangeAreClampedAndTextChangesNothing) {
  const std::vector<uint8_t> devmode = RunSheet(
      {{1000,
        {w32test::DialogAction::Type(1021, u"5000"),
         w32test::DialogAction::Message(WM_COMMAND, MAKEWPARAM(1021, EN_KILLFOCUS), 0),
         w32test::DialogAction::Type(1021, u"many"),
         w32test::DialogAction::Message(WM_COMMAND, MAKEWPARAM(1021, EN_KILLFOCUS), 0)}}});
  EXPECT_EQ(Field(devmode, kCopiesOffset), 999) << "the model's copies range ends at 999";
}

TEST_F(ScriptedDocumentSheetTest, FinishingPageDuplexesAndABookletFixesTheBindingUntilDuplexGoesOff) {
  bool flipEnabledWithBooklet = true;
  int bookletSelection = -1;
  bool bookletListEnabledWithoutDuplex = true;
  const std::vector<uint8_t> devmode = RunSheet(
      {{3000,
        {w32test::DialogAction::Click(3011), w32test::DialogAction::Select(3025, 1),
         w32test::DialogAction::Inspect([&](HWND page) {
           flipEnabledWithBooklet = IsWindowEnabled(GetDlgItem(page, 3012)) != FALSE;
         }),
         w32test::DialogAction::Click(3011),
         w32test::DialogAction::Inspect([&](HWND page) {
           bookletSelection = static_cast<int>(SendMessageW(GetDlgItem(page, 3025), CB_GETCURSEL, 0, 0));
           bookletListEnabledWithoutDuplex = IsWindowEnabled(GetDlgItem(page, 3025)) != FALSE;
         }),
         w32test::DialogAction::Click(3011), w32test::DialogAction::Click(3012)}}});
  EXPECT_FALSE(flipEnabledWithBooklet) << "a booklet fixes the binding";
  EXPECT_EQ(bookletSelection, 0) << "duplex off turns the booklet off";
  EXPECT_FALSE(bookletListEnabledWithoutDuplex);
  // "Flip Pages Up" in portrait binds at the short edge.
  EXPECT_EQ(Field(devmode, kDuplexOffset), DMDUP_HORIZONTAL);
}

TEST_F(ScriptedDocumentSheetTest, FinishingPageSnapsPagesPerSheetAndGreysScaling) {
  std::u16string shown;
  bool bordersEnabled = false;
  bool scalingTipShown = false;
  RunSheet({{3000,
             {w32test::DialogAction::Type(3015, u"5"),
              w32test::DialogAction::Message(WM_COMMAND, MAKEWPARAM(3015, EN_KILLFOCUS), 0),
              w32test::DialogAction::Inspect([&](HWND page) {
                WCHAR text[8] = {};
                GetDlgItemTextW(page, 3015, text, 8);
                shown = text;
                bordersEnabled = IsWindowEnabled(GetDlgItem(page, 3019)) != FALSE;
              })}},
            {6000, {w32test::DialogAction::Inspect([&](HWND page) {
               scalingTipShown = IsWindowVisible(GetDlgItem(page, 6025)) != FALSE;
             })}}});
  EXPECT_EQ(shown, u"6");
  EXPECT_TRUE(bordersEnabled);
  EXPECT_TRUE(scalingTipShown) << "% of Normal Size is greyed with its reason";
}



// A quick set made on one sheet of the printer: stored in the printer data,
// offered by every later sheet, applied into the DEVMODE the sheet writes,
// deleted so that the next sheet no longer offers it.
TEST_F(ScriptedDocumentSheetTest, AQuickSetSavedOnOneSheetIsAppliedAndDeletedOnTheNextOnes) {
  using Action = w32test::DialogAction;
  constexpr int kList = 1011, kSave = 1012, kDelete = 1014;
  const std::u16string name = u"Landscape Memo";
  auto offered = [](std::vector<std::u16string>* items) {
    return Action::Inspect([items](HWND page) {
      const auto count = static_cast<int>(SendDlgItemMessageW(page, kList, CB_GETCOUNT, 0, 0));
      for (int i = 0; i < count; ++i) {
        WCHAR text[64] = {};
        SendDlgItemMessageW(page, kList, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items->push_back(text);
      }
    });
  };
  auto has = [](const std::vector<std::u16string>& items, const std::u16string& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
  };
  EXPECT_FALSE(w32test::ReadPrinterData(kPrinter, u"QuicksetPool").has_value());
  const std::vector<uint8_t> saved = RunSheet(
      {{1000, {Action::Click(1032), Action::Focus(kList), Action::Type(kList, u" " + name + u" "), Action::Click(kSave)}}});
  EXPECT_EQ(Field(saved, kOrientationOffset), 2);
  EXPECT_TRUE(w32test::ReadPrinterData(kPrinter, u"QuicksetPool").has_value()) << "the pool is in the printer data";

  // The next sheet starts portrait; choosing the quick set on the Paper page
  // turns the DEVMODE landscape.
  std::vector<std::u16string> second;
  const std::vector<uint8_t> applied = RunSheet({{2000, {offered(&second), Action::SelectText(kList, name)}}});
  EXPECT_TRUE(has(second, name));
  EXPECT_EQ(Field(applied, kOrientationOffset), 2);

  std::vector<std::u16string> third;
  const std::vector<uint8_t> plain = RunSheet({{3000, {offered(&third)}}});
  EXPECT_EQ(Field(plain, kOrientationOffset), 1) << "only choosing it applies it";
  EXPECT_TRUE(has(third, name));

  w32test::QueueMessageBoxAnswer(IDOK);
  RunSheet({{1000, {Action::SelectText(kList, name), Action::Click(kDelete)}}});
  std::vector<std::u16string> last;
  RunSheet({{6000, {offered(&last)}}});
  EXPECT_FALSE(has(last, name));
  EXPECT_TRUE(has(last, u" Default Print Settings"));
}

// The Paper page's rules on the sample printer: Tray 1 takes every paper
// type, Tray 2 no transparencies or labels. A tray the user chooses against
// the type is refused with a notice and the choice taken back; a type
// chosen against the tray asks to move the source to Tray 1, and Cancel
// takes the type back.
class PaperPromptSheetTest : public ScriptedDocumentSheetTest {
 protected:
  static constexpr int kSourceList = 2020;
  static constexpr int kTypeList = 2018;
  static constexpr size_t kSourceOffset = 88;
  static constexpr int16_t kTray1 = 6;
  static constexpr int16_t kTray2 = 1;
  // The lists' items on the sample printer.
  static constexpr int kTray1Item = 0, kTray2Item = 1;
  static constexpr int kPlainItem = 1, kTransparencyItem = 4, kLabelsItem = 6;
  static w32test::DialogAction Choose(int list, int item) { return w32test::DialogAction::Select(list, item); }
  static std::u16string Shown(HWND page, int list) {
    WCHAR text[64] = {};
    GetDlgItemTextW(page, list, text, 64);
    return text;
  }
  static std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const auto& box : w32test::MessageBoxes()) texts.push_back(box.text);
    return texts;
  }
  // Tray 2 with plain paper, then labels: the user answers the question.
  void ChooseLabelsOnTray2(int answer, std::u16string* source, std::u16string* type, int16_t* devmodeSource) {
    w32test::QueueMessageBoxAnswer(answer);
    const std::vector<uint8_t> devmode =
        RunSheet({{2000,
                   {Choose(kTypeList, kPlainItem), Choose(kSourceList, kTray2Item), Choose(kTypeList, kLabelsItem),
                    w32test::DialogAction::Inspect([&](HWND page) {
                      *source = Shown(page, kSourceList);
                      *type = Shown(page, kTypeList);
                    })}}});
    EXPECT_EQ(Boxes(), std::vector<std::string>{"The selected paper type cannot be used with the current tray. The "
                                                "paper Source setting will be changed to Tray 1."});
    *devmodeSource = Field(devmode, kSourceOffset);
  }
};

TEST_F(PaperPromptSheetTest, ATrayThatRefusesTheTypeIsRefusedWithANoticeAndTakenBack) {
  std::u16string sourceAfter, typeAfter;
  w32test::QueueMessageBoxAnswer(IDOK);
  const std::vector<uint8_t> devmode =
      RunSheet({{2000,
                 {Choose(kTypeList, kTransparencyItem), Choose(kSourceList, kTray2Item),
                  w32test::DialogAction::Inspect([&](HWND page) {
                    sourceAfter = Shown(page, kSourceList);
                    typeAfter = Shown(page, kTypeList);
                  })}}});
  EXPECT_EQ(Boxes(), std::vector<std::string>{"The selected tray cannot be used with the current paper type."})
      << "Tray 1 takes transparencies without a word";
  EXPECT_EQ(sourceAfter, u"Tray 1");
  EXPECT_EQ(typeAfter, u"Transparency");
  EXPECT_EQ(Field(devmode, kSourceOffset), kTray1);
}

TEST_F(PaperPromptSheetTest, ATypeTheTrayRefusesMovesTheSourceToTray1WhenTheUserAgrees) {
  std::u16string source, type;
  int16_t devmodeSource = 0;
  ChooseLabelsOnTray2(IDOK, &source, &type, &devmodeSource);
  EXPECT_EQ(source, u"Tray 1");
  EXPECT_EQ(type, u"Labels");
  EXPECT_EQ(devmodeSource, kTray1);
}

TEST_F(PaperPromptSheetTest, ATypeTheTrayRefusesIsTakenBackWhenTheUserCancels) {
  std::u16string source, type;
  int16_t devmodeSource = 0;
  ChooseLabelsOnTray2(IDCANCEL, &source, &type, &devmodeSource);
  EXPECT_EQ(source, u"Tray 2");
  EXPECT_EQ(type, u"Plain");
  EXPECT_EQ(devmodeSource, kTray2);
}

// The quality radios: the sample printer's best preset prints at 600 dpi,
// its second ("300 dpi") at 300 dpi.
constexpr size_t kPrintQualityOffset = 90;

struct QualityRadios {
  bool best = false, second = false, custom = false;
  std::u16string secondLabel;
};
QualityRadios ReadQualityRadios(HWND page) {
  QualityRadios radios;
  radios.best = IsDlgButtonChecked(page, 3031) == BST_CHECKED;
  radios.second = IsDlgButtonChecked(page, 3032) == BST_CHECKED;
  radios.custom = IsDlgButtonChecked(page, 3033) == BST_CHECKED;
  WCHAR text[64] = {};
  GetDlgItemTextW(page, 3032, text, 64);
  radios.secondLabel = text;
  return radios;
}

TEST_F(ScriptedDocumentSheetTest, QualityRadiosApplyThePresetsAndShowTheSecondPresetsLabel) {
  QualityRadios before;
  QualityRadios after;
  const std::vector<uint8_t> devmode = RunSheet(
      {{3000,
        {w32test::DialogAction::Inspect([&](HWND page) { before = ReadQualityRadios(page); }),
         w32test::DialogAction::Click(3032),
         w32test::DialogAction::Inspect([&](HWND page) { after = ReadQualityRadios(page); })}}});
  EXPECT_TRUE(before.best && !before.second && !before.custom);
  EXPECT_EQ(before.secondLabel, u"300 dpi");
  EXPECT_TRUE(!after.best && after.second && !after.custom);
  EXPECT_EQ(Field(devmode, kPrintQualityOffset), 300);
}

TEST_F(ScriptedDocumentSheetTest, QualityDetailsOkStoresACustomPresetThatTheCustomRadioBringsBack) {
  std::u16string presetLine;
  std::vector<std::u16string> resolutions;
  QualityRadios afterDetails;
  QualityRadios afterBest;
  std::u16string customLine;
  const std::vector<w32test::DialogAction> details = {
      w32test::DialogAction::Inspect([&](HWND dialog) {
        WCHAR text[96] = {};
        GetDlgItemTextW(dialog, 9002, text, 96);
        presetLine = text;
        HWND list = GetDlgItem(dialog, 9009);
        const auto count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
          WCHAR item[32] = {};
          SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
          resolutions.push_back(item);
        }
      }),
      // 300 dpi with text as black is neither preset.
      w32test::DialogAction::Select(9009, 1),
      w32test::DialogAction::Click(9030),
      w32test::DialogAction::Inspect([&](HWND dialog) {
        WCHAR text[96] = {};
        GetDlgItemTextW(dialog, 9002, text, 96);
        customLine = text;
      }),
      w32test::DialogAction::Close(1)};
  const std::vector<uint8_t> devmode = RunSheet(
      {{3000,
        {w32test::DialogAction::Inspect([&](HWND) { w32test::QueueDialogScript(details); }),
         w32test::DialogAction::Click(3034),
         w32test::DialogAction::Inspect([&](HWND page) { afterDetails = ReadQualityRadios(page); }),
         w32test::DialogAction::Click(3031),
         w32test::DialogAction::Inspect([&](HWND page) { afterBest = ReadQualityRadios(page); }),
         w32test::DialogAction::Click(3033)}}});
  EXPECT_EQ(presetLine, u"This is the \"Best Quality\" setting");
  EXPECT_EQ(resolutions, (std::vector<std::u16string>{u"600 dpi", u"300 dpi"}));
  EXPECT_EQ(customLine, u"This is a \"Custom\" setting");
  EXPECT_TRUE(afterDetails.custom && !afterDetails.best && !afterDetails.second);
  EXPECT_TRUE(afterBest.best && !afterBest.custom);
  // The custom radio puts the saved 300 dpi back.
  EXPECT_EQ(Field(devmode, kPrintQualityOffset), 300);
}

TEST_F(ScriptedDocumentSheetTest, QualityDetailsCancelPutsTheValuesOfBeforeBack) {
  QualityRadios after;
  const std::vector<w32test::DialogAction> details = {w32test::DialogAction::Select(9009, 1),
                                                      w32test::DialogAction::Click(9030),
                                                      w32test::DialogAction::Close(2)};
  const std::vector<uint8_t> devmode = RunSheet(
      {{3000,
        {w32test::DialogAction::Inspect([&](HWND) { w32test::QueueDialogScript(details); }),
         w32test::DialogAction::Click(3034),
         w32test::DialogAction::Inspect([&](HWND page) { after = ReadQualityRadios(page); })}}});
  EXPECT_TRUE(after.best && !after.custom);
  EXPECT_EQ(Field(devmode, kPrintQualityOffset), 600);
}

// A custom size entered through the Paper page's Custom... dialog is saved
// as a form of the printer's spooler and becomes the paper of the DEVMODE.
TEST_F(ScriptedDocumentSheetTest, ACustomSizeSavedInTheDialogBecomesTheDevModesPaper) {
  auto leave = [](int id) { return w32test::DialogAction::Message(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), 0); };
  std::u16string unit;
  std::u16string paperShown;
  const std::vector<w32test::DialogAction> custom = {
      w32test::DialogAction::Inspect([&](HWND dialog) {
        WCHAR text[32] = {};
        GetDlgItemTextW(dialog, 2052, text, 32);
        unit = text;
      }),
      w32test::DialogAction::Type(11411, u"200"), leave(11411),
      w32test::DialogAction::Type(11421, u"250"), leave(11421),
      w32test::DialogAction::Type(2050, u"Flyer"), w32test::DialogAction::Click(2051),
      w32test::DialogAction::Close(8)};
  const std::vector<uint8_t> devmode = RunSheet(
      {{2000,
        {w32test::DialogAction::Inspect([&](HWND) { w32test::QueueDialogScript(custom); }),
         w32test::DialogAction::Click(2016),
         w32test::DialogAction::Inspect([&](HWND page) {
           WCHAR text[64] = {};
           GetDlgItemTextW(page, 2015, text, 64);
           paperShown = text;
         })}}});
  EXPECT_EQ(paperShown, u"Flyer");
  ASSERT_EQ(unit, u"&Use Inches") << "the dialog edits in millimetres";
  // The spooler has the form, 200 x 250 mm in micrometres.
  std::vector<uint8_t> form(512);
  DWORD needed = 0;
  ASSERT_TRUE(GetFormW(printer_, u"Flyer", 1, form.data(), static_cast<DWORD>(form.size()), &needed));
  const auto* info = reinterpret_cast<const FORM_INFO_1W*>(form.data());
  EXPECT_EQ(info->Size.cx, 200000);
  EXPECT_EQ(info->Size.cy, 250000);
  // The DEVMODE's paper is the form's number: its place among the
  // spooler's forms.
  DWORD count = 0;
  EnumFormsW(printer_, 1, nullptr, 0, &needed, &count);
  std::vector<uint8_t> forms(needed);
  ASSERT_TRUE(EnumFormsW(printer_, 1, forms.data(), needed, &needed, &count));
  int position = 0;
  for (DWORD i = 0; i < count; ++i) {
    if (std::u16string(reinterpret_cast<const FORM_INFO_1W*>(forms.data())[i].pName) == u"Flyer") position = static_cast<int>(i + 1);
  }
  ASSERT_GT(position, 0);
  EXPECT_EQ(Field(devmode, kPaperSizeOffset), position);
  // The form is named by its number alone: the name field is not claimed
  // (it names a form only for jobs that take the paper by form), and the
  // width and length, which would override the form's size, are not set.
  EXPECT_EQ(Fields(devmode) & (DM_PAPERSIZE | DM_FORMNAME | DM_PAPERWIDTH | DM_PAPERLENGTH), DM_PAPERSIZE);
}

// A job that came with a custom size and leaves the sheet on Letter names
// Letter alone: the custom width and length, which would override the
// paper's size for whoever reads the DEVMODE, are no longer claimed.
TEST_F(ScriptedDocumentSheetTest, APaperChosenAfterACustomSizeDropsTheCustomWidthAndLength) {
  std::vector<uint8_t> in = RunSheet({});
  SetField(&in, kPaperSizeOffset, DMPAPER_USER);
  SetField(&in, kPaperWidthOffset, 1500);
  SetField(&in, kPaperLengthOffset, 2000);
  const uint32_t fields = Fields(in) | DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
  for (int i = 0; i < 4; ++i) in[72 + i] = static_cast<uint8_t>(fields >> (8 * i));

  // Unchanged, the custom size comes back as it went in.
  const std::vector<uint8_t> kept = RunSheet({}, &in);
  EXPECT_EQ(Field(kept, kPaperSizeOffset), DMPAPER_USER);
  EXPECT_EQ(Fields(kept) & (DM_PAPERWIDTH | DM_PAPERLENGTH), static_cast<uint32_t>(DM_PAPERWIDTH | DM_PAPERLENGTH));
  EXPECT_EQ(Field(kept, kPaperWidthOffset), 1500);
  EXPECT_EQ(Field(kept, kPaperLengthOffset), 2000);

  const std::vector<uint8_t> letter = RunSheet(
      {{2000, {w32test::DialogAction::Inspect([&](HWND page) {
                 // The user picks Letter from the paper list.
                 const LRESULT count = SendDlgItemMessageW(page, 2015, CB_GETCOUNT, 0, 0);
                 LRESULT index = -1;
                 for (LRESULT i = 0; i < count && index < 0; ++i) {
                   WCHAR text[64] = {};
                   SendDlgItemMessageW(page, 2015, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                   if (std::u16string(text) == u"Letter") index = i;
                 }
                 ASSERT_GE(index, 0);
                 SendDlgItemMessageW(page, 2015, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
                 SendMessageW(page, WM_COMMAND, MAKEWPARAM(2015, CBN_SELCHANGE),
                              reinterpret_cast<LPARAM>(GetDlgItem(page, 2015)));
               })}}},
      &in);
  EXPECT_EQ(Field(letter, kPaperSizeOffset), DMPAPER_LETTER);
  EXPECT_EQ(Fields(letter) & (DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH), static_cast<uint32_t>(DM_PAPERSIZE));
  EXPECT_EQ(Field(letter, kPaperWidthOffset), 0);
  EXPECT_EQ(Field(letter, kPaperLengthOffset), 0);
}

// A printer whose document settings lack pages per sheet: the Finishing
// page shows one page per sheet, and what one page per sheet allows
// (booklets, % of Normal Size) is not greyed for pages per sheet.
class SettingsWithoutPagesPerSheetTest : public ScriptedDocumentSheetTest {
 protected:
  void ChangeModel(std::string* model) override {
    ASSERT_TRUE(qvtest::EditSampleModel(model, [](GPeripheral* printer) {
      // The job settings of the default state, which the document settings
      // start from, hold it in their n-up layout.
      MPersistentObject* settings = printer->GetDefaultState();
      int removed = 0;
      while (settings != nullptr) {
        std::unique_ptr<MPersistentObject> gone(settings->RemoveChildById(GFeatureIds::kNUpChoice));
        if (gone == nullptr) break;
        ++removed;
      }
      return removed > 0;
    }));
  }
};

TEST_F(SettingsWithoutPagesPerSheetTest, TheFinishingPageShowsOnePagePerSheetAndScalingStaysFree) {
  std::u16string pagesShown;
  bool scalingEnabled = false, scalingTipShown = true, bookletEnabled = false;
  // Two-sided printing on, the booklet list is offered.
  RunSheet({{3000, {w32test::DialogAction::Click(3011), w32test::DialogAction::Inspect([&](HWND page) {
               WCHAR text[8] = {};
               GetDlgItemTextW(page, 3015, text, 8);
               pagesShown = text;
               bookletEnabled = IsWindowEnabled(GetDlgItem(page, 3025)) != FALSE;
             })}},
            {6000, {w32test::DialogAction::Inspect([&](HWND page) {
               scalingEnabled = IsWindowEnabled(GetDlgItem(page, 6021)) != FALSE;
               scalingTipShown = IsWindowVisible(GetDlgItem(page, 6025)) != FALSE;
             })}}});
  EXPECT_EQ(qvtest::Narrow(pagesShown), "1");
  EXPECT_TRUE(bookletEnabled) << "booklet printing";
  EXPECT_TRUE(scalingEnabled) << "% of Normal Size";
  EXPECT_FALSE(scalingTipShown) << "no reason to grey % of Normal Size";
}

}  // namespace module_sheet_pages
}  // namespace

#endif  // QV_SAMPLE_MODEL_FILE
