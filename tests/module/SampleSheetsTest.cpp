// Both property sheets of the sample printer, run through the module's
// exports on the resource library the host gives them (the family's texts
// and the pictures): every enabled control of every page and dialog keeps
// what the user sets through OK, every control the printer lacks the
// setting of stays out of reach, every greyed group shows its tip, every
// text is whole and every text a page or dialog asks for is in the library.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/HostModule.h"
#include "host/PngFile.h"
#include "resources/ControlIds.h"
#include "resources/DialogIds.h"
#include "resources/DialogTemplates.h"
#include "resources/PictureIds.h"
#include "support/shared/ModuleSheetFixture.h"
#include "support/shared/SheetControlScript.h"
#include "support/shared/TextMeasure.h"
#include "w32test/Testing.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

#ifdef QV_SAMPLE_MODEL_FILE

namespace {
namespace sample_sheets {

using namespace ControlIds;
using Action = w32test::DialogAction;
using qvtest::ChooseListLine;
using qvtest::LeaveEdit;
using K = qvtest::SheetControl::Kind;

constexpr int kFinishing = DialogIds::kFinishingPage;
constexpr int kEffects = DialogIds::kEffectsPage;
constexpr int kPaper = DialogIds::kPaperPage;
constexpr int kDestination = DialogIds::kDestinationPage;
constexpr int kBasics = DialogIds::kBasicsPage;
constexpr int kForms = DialogIds::kFormsPage;
constexpr int kConfigure = DialogIds::kConfigurePage;

// The sheets on the host's own resource library.
class HostLibrarySheetTest : public qvtest::ModuleSheetFixture {
 protected:
  void InstallResourceLibrary() override {
    ASSERT_EQ(HostModule::AddResourceLibrary(HostModule::Resources::kWithPictures), std::u16string(kResourcePath));
  }

  // The texts the pages and dialogs asked the resource library for that it
  // lacks.
  static std::set<UINT> MissedLibraryStrings() {
    std::set<UINT> ids;
    for (const w32test::MissedString& missed : w32test::MissedStrings()) {
      std::u16string path = missed.module;
      std::u16string wanted = kResourcePath;
      for (auto* text : {&path, &wanted})
        for (char16_t& c : *text) c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
      if (path == wanted) ids.insert(missed.id);
    }
    return ids;
  }
};

// ---- Every control keeps its change ----

class DocumentSheetRoundTripTest : public HostLibrarySheetTest {};

// Every enabled control of the document sheet's pages and of the dialogs
// their buttons open, changed as a user changes it, keeps its new value
// through OK: the sheet opened again on the DEVMODE it wrote (and the
// printer's watermarks and forms) shows the same value. A control whose
// setting the sample printer lacks is not offered.
TEST_F(DocumentSheetRoundTripTest, EveryEnabledControlOfEveryPageAndDialogKeepsItsChange) {
  const std::vector<Action> duplexOn = {Action::SetCheck(kDuplexCheck, true)};
  const std::vector<Action> twoUp = {Action::Type(kPagesPerSheetEdit, u"2"), LeaveEdit(kPagesPerSheetEdit)};
  const std::vector<Action> fitOn = {Action::SetCheck(kPrintDocumentOnCheck, true)};
  const std::vector<Action> draft = ChooseListLine(kWatermarkList, u"Draft");
  std::vector<Action> draftAtAngle = draft;
  draftAtAngle.push_back(Action::SetCheck(kWatermarkAngleCheck, true));
  // A custom size is kept once saved under a name of its own.
  auto saveAs = [](const char16_t* name) {
    return std::vector<Action>{Action::Type(kCustomPaperNameList, name), Action::Click(kCustomPaperSaveButton)};
  };
  // A page drawn as the user sees it, so that its pictures know where they
  // put what they draw.
  const Action drawPage = Action::Inspect([](HWND page) { w32host::DrawDialog(page); });
  // The Paper page's sizes after the preview's caption was clicked: the
  // same paper, upright, in the other unit (a turned sheet would show its
  // sizes the other way round).
  const Action unitSwitched = Action::Inspect([](HWND page) {
    const std::u16string sizes = w32test::ControlStateOf(GetDlgItem(page, kPaperSizeDimensionsLabel)).text;
    EXPECT_TRUE(sizes == u"216 by 279 mm." || sizes == u"8.5 by 11 inches") << qvtest::Narrow(sizes);
  });
  // The printer picture's regions, in the control: the picture is centred
  // in it (200 x 185 in the Paper page's 200 x 176, the Destination page's
  // 200 x 190).
  constexpr int kPaperPictureTop = (176 - 185) / 2, kDestinationPictureTop = (190 - 185) / 2;

  std::vector<qvtest::SheetControl> controls = {
      // Finishing, with the Stapling Options and Print Quality Details dialogs.
      {kFinishing, kDuplexCheck, K::kCheck},
      {.page = kFinishing, .id = kFlipPagesUpCheck, .kind = K::kCheck, .prepare = duplexOn},
      {.page = kFinishing, .id = kBookletChoiceList, .kind = K::kCombo, .prepare = duplexOn},
      {kFinishing, kStapleCheck, K::kCheck},
      {kFinishing, kPagesPerSheetEdit, K::kEdit, u"2"},
      {.page = kFinishing, .id = kPagesPerSheetArrows, .kind = K::kArrows, .shows = kPagesPerSheetEdit},
      {.page = kFinishing, .id = kPageBordersCheck, .kind = K::kCheck, .prepare = twoUp},
      {.page = kFinishing, .id = kPageOrderList, .kind = K::kCombo, .prepare = twoUp},
      {kFinishing, kSecondQualityCheck, K::kRadio},
      {kFinishing, kSparetoneCheck, K::kCheck},
      // Stapling Options belongs to the stapler/stacker (K5206); the
      // sample's mailbox staples without it.
      {.page = kFinishing,
       .id = kTwoStaplesCheck,
       .kind = K::kRadio,
       .opener = kStaplingButton,
       .onPage = {Action::SetCheck(kStapleCheck, true)}},
      {kFinishing, kResolutionChoiceList, K::kCombo, nullptr, kQualityDetailsButton},
      {kFinishing, kRenderVectorCheck, K::kRadio, nullptr, kQualityDetailsButton},
      {kFinishing, kRenderRasterCheck, K::kRadio, nullptr, kQualityDetailsButton},
      {kFinishing, kRenderPageAsRasterCheck, K::kRadio, nullptr, kQualityDetailsButton},
      {kFinishing, kTextAsBlackCheck, K::kCheck, nullptr, kQualityDetailsButton},
      {kFinishing, kScalePatternsCheck, K::kCheck, nullptr, kQualityDetailsButton},
      {kFinishing, kTrueTypeAsBitmapsCheck, K::kCheck, nullptr, kQualityDetailsButton},
      {kFinishing, kQuickSetsList, K::kCombo},
      // Effects, with the Watermark Details dialog on the "Draft" watermark.
      {kEffects, kScalingEdit, K::kEdit, u"50"},
      {.page = kEffects, .id = kScalingBar, .kind = K::kScroll, .shows = kScalingEdit},
      {kEffects, kPrintDocumentOnCheck, K::kCheck},
      {.page = kEffects, .id = kPrintDocumentOnList, .kind = K::kCombo, .prepare = fitOn},
      {.page = kEffects, .id = kScaleToFitCheck, .kind = K::kCheck, .prepare = fitOn},
      {kEffects, kWatermarksList, K::kCombo},
      {.page = kEffects,
       .id = kWatermarkFirstPageCheck,
       .kind = K::kCheck,
       .prepare = {Action::Select(kWatermarksList, 1)}},
      {kEffects, kWatermarkList, K::kList, nullptr, kWatermarkEditButton},
      {.page = kEffects,
       .id = kWatermarkNewButton,
       .kind = K::kClick,
       .opener = kWatermarkEditButton,
       .shows = kWatermarkList},
      {.page = kEffects,
       .id = kWatermarkDeleteButton,
       .kind = K::kClick,
       .opener = kWatermarkEditButton,
       .shows = kWatermarkList,
       .prepare = ChooseListLine(kWatermarkList, u"SAMPLE")},
      {kEffects, kWatermarkTextEdit, K::kEdit, u"Urgent", kWatermarkEditButton},
      {.page = kEffects, .id = kWatermarkFontList, .kind = K::kCombo, .opener = kWatermarkEditButton, .prepare = draft},
      {.page = kEffects,
       .id = kWatermarkShadingList,
       .kind = K::kCombo,
       .opener = kWatermarkEditButton,
       .prepare = draft},
      {.page = kEffects,
       .id = kWatermarkStyleList,
       .kind = K::kCombo,
       .opener = kWatermarkEditButton,
       .prepare = draft},
      {.page = kEffects,
       .id = kWatermarkColorList,
       .kind = K::kCombo,
       .opener = kWatermarkEditButton,
       .prepare = draft},
      {.page = kEffects,
       .id = kWatermarkSizeEdit,
       .kind = K::kEdit,
       .typed = u"100",
       .opener = kWatermarkEditButton,
       .prepare = draft},
      {.page = kEffects,
       .id = kWatermarkSizeArrows,
       .kind = K::kArrows,
       .opener = kWatermarkEditButton,
       .shows = kWatermarkSizeEdit,
       .prepare = draft},
      {.page = kEffects,
       .id = kWatermarkHorizontalCheck,
       .kind = K::kRadio,
       .opener = kWatermarkEditButton,
       .prepare = draft},
      {.page = kEffects,
       .id = kWatermarkAngleCheck,
       .kind = K::kRadio,
       .opener = kWatermarkEditButton,
       .prepare = draft},
      {.page = kEffects,
       .id = kWatermarkAngleEdit,
       .kind = K::kEdit,
       .typed = u"30",
       .opener = kWatermarkEditButton,
       .prepare = draftAtAngle},
      {.page = kEffects,
       .id = kWatermarkAngleArrows,
       .kind = K::kArrows,
       .opener = kWatermarkEditButton,
       .shows = kWatermarkAngleEdit,
       .prepare = draftAtAngle},
      // Paper, with the Custom Paper Size dialog.
      {kPaper, kDiffFirstPageCheck, K::kCheck},
      {kPaper, kPaperSizeList, K::kCombo},
      {kPaper, kPaperSizeDimensionsLabel, K::kPress},
      // The preview's caption, at the foot of its sheet, drawn as the user
      // sees it (a picture not yet drawn has no caption, and a click
      // anywhere turns its sheet): it switches the unit of the sizes.
      {.page = kPaper,
       .id = kPreviewPicture,
       .kind = K::kClickAt,
       .shows = kPaperSizeDimensionsLabel,
       .x = 47,
       .y = 96,
       .prepare = {drawPage},
       .then = {unitSwitched}},
      {kPaper, kMediaTypeList, K::kCombo},
      {kPaper, kPaperSourceList, K::kCombo},
      // Tray 3, the printer's lower drawer.
      {.page = kPaper,
       .id = kPrinterPicture,
       .kind = K::kClickAt,
       .shows = kPaperSourceList,
       .x = 120,
       .y = 100 + kPaperPictureTop},
      // Letter's width is the printer's widest: the arrows start lower.
      {.page = kPaper,
       .id = kCustomPaperWidthEdit,
       .kind = K::kEdit,
       .typed = u"200",
       .opener = kCustomPaperButton,
       .then = saveAs(u"Flyer W"),
       .closeWith = IDCLOSE},
      {.page = kPaper,
       .id = kCustomPaperWidthArrows,
       .kind = K::kArrows,
       .opener = kCustomPaperButton,
       .shows = kCustomPaperWidthEdit,
       .then = saveAs(u"Flyer WA"),
       .first = {Action::Type(kCustomPaperWidthEdit, u"150"), LeaveEdit(kCustomPaperWidthEdit)},
       .closeWith = IDCLOSE},
      {.page = kPaper,
       .id = kCustomPaperHeightEdit,
       .kind = K::kEdit,
       .typed = u"250",
       .opener = kCustomPaperButton,
       .then = saveAs(u"Flyer H"),
       .closeWith = IDCLOSE},
      {.page = kPaper,
       .id = kCustomPaperHeightArrows,
       .kind = K::kArrows,
       .opener = kCustomPaperButton,
       .shows = kCustomPaperHeightEdit,
       .then = saveAs(u"Flyer HA"),
       .closeWith = IDCLOSE},
      {.page = kPaper,
       .id = kCustomPaperUnitsButton,
       .kind = K::kClick,
       .opener = kCustomPaperButton,
       .closeWith = IDCLOSE},
      // Destination: the list and the picture's first mailbox.
      {kDestination, kOutputBinList, K::kCombo},
      {kDestination, kBinOptionsList, K::kCombo},
      {.page = kDestination,
       .id = kPrinterPicture,
       .kind = K::kClickAt,
       .shows = kOutputBinList,
       .x = 40,
       .y = 100 + kDestinationPictureTop},
      // Basics, and the preview's sheet, which turns the page.
      {kBasics, kCopiesEdit, K::kEdit, u"3"},
      {.page = kBasics, .id = kCopiesArrows, .kind = K::kArrows, .shows = kCopiesEdit},
      {kBasics, kLandscapeCheck, K::kRadio},
      {.page = kBasics, .id = kRotate180Check, .kind = K::kCheck, .prepare = {Action::SetCheck(kLandscapeCheck, true)}},
      {.page = kBasics, .id = kPreviewPicture, .kind = K::kClickAt, .shows = kLandscapeCheck, .x = 47, .y = 50},
  };
  // Controls the sample printer must offer enabled: a user of its kind
  // finds them there. The colour of a watermark is "Gray" alone on a
  // printer without colours; the bin options are those of a bin that has
  // some; the staple positions those of the stapler/stacker.
  std::vector<int> mustBeEnabled;
  for (const auto& c : controls) {
    if (c.id != kWatermarkColorList && c.id != kBinOptionsList && c.id != kTwoStaplesCheck)
      mustBeEnabled.push_back(c.id);
  }
  std::vector<uint8_t> devmode;
  qvtest::SheetRoundTrip trip;
  trip.change = [&](const qvtest::PageScripts& scripts) { devmode = RunSheet(scripts); };
  trip.reopen = [&](const qvtest::PageScripts& scripts) {
    std::vector<uint8_t> in = devmode;
    RunSheet(scripts, &in);
  };
  trip.Run(controls, mustBeEnabled);
}

class DeviceSheetRoundTripTest : public HostLibrarySheetTest {};

// Every enabled control of the device sheet's pages and of the dialog its
// "M&ore..." button opens, changed as a user changes it, keeps its new value
// through OK: the printer data the sheet stores is changed, and the sheet
// opened from it by the module loaded again shows the same value.
TEST_F(DeviceSheetRoundTripTest, EveryEnabledControlOfEveryPageAndDialogKeepsItsChange) {
  constexpr int kMore = kMoreOptionsButton;
  // In an order where no change takes an earlier control away: the Plurex
  // unit enables "&Ignore Application Collation", the mailbox its operation
  // mode, and a form assigned to a tray greys "I&nclude Types in
  // Application\nSource List". The NT Forms page's tray list only chooses
  // the tray whose form and type the lists below it show.
  std::vector<qvtest::SheetControl> controls = {
      {kConfigure, kIgnoreCollationCheck, K::kCheck, nullptr, kMore},
      {kConfigure, kAltLetterheadCheck, K::kCheck, nullptr, kMore},
      {kConfigure, kTypesInSourceListCheck, K::kCheck, nullptr, kMore},
      {kConfigure, kFontDimmsCheck, K::kCheck, nullptr, kMore},
      {kConfigure, kWorkSpaceEdit, K::kEdit, u"20.00", kMore},
      {.page = kConfigure, .id = kWorkSpaceArrows, .kind = K::kArrows, .opener = kMore, .shows = kWorkSpaceEdit},
      {kConfigure, kHardDiskCheck, K::kCheck, nullptr, kMore},
      {kConfigure, kJobRetentionCheck, K::kCheck, nullptr, kMore},
      {kConfigure, kEnvelopeFeederCheck, K::kCheck},
      {kConfigure, kOperationModeList, K::kCombo},
      {kConfigure, kOutputAccessoryList, K::kCombo},
      {kConfigure, kInputAccessoryList, K::kCombo},
      {kConfigure, kDuplexUnitCheck, K::kCheck},
      {kConfigure, kPlurexCheck, K::kCheck},
  };
  // The form and type of each tray: Tray 1, Tray 2 and Tray 3 of the
  // printer, the 2000-sheet tray's Tray 4 and the envelope feeder, both
  // installed above. The sample printer has no envelope sizes, so the
  // envelope feeder offers no form.
  constexpr int kEnvelopeFeederItem = 4;
  for (int tray = 0; tray <= kEnvelopeFeederItem; ++tray) {
    if (tray != kEnvelopeFeederItem)
      controls.push_back({kForms, kFormsPaperSizeList, K::kCombo, nullptr, 0, kFormsTrayList, tray});
    controls.push_back({kForms, kFormsMediaTypeList, K::kCombo, nullptr, 0, kFormsTrayList, tray});
  }
  // The font DIMM switch is hidden: the sample printer takes no font DIMMs.
  std::vector<int> mustBeEnabled;
  for (const auto& c : controls) {
    if (c.id != kFontDimmsCheck) mustBeEnabled.push_back(c.id);
  }

  // Opening and closing the sheet unchanged stores the printer as it is.
  RunDeviceSheet({});
  Snapshot before = PrinterData();
  RunDeviceSheet({});
  ASSERT_EQ(Changed(before, PrinterData()), "") << "an OK without a change changes nothing";

  qvtest::SheetRoundTrip trip;
  trip.change = [&](const qvtest::PageScripts& scripts) {
    before = PrinterData();
    RunDeviceSheet(scripts);
  };
  trip.stored = [&](const qvtest::SheetControl&, const qvtest::ControlTrip&) {
    EXPECT_NE(Changed(before, PrinterData()), "") << "the change is in the printer data";
  };
  // The sheet opened again comes from a module loaded afresh, so what it
  // shows came from the printer's data.
  trip.reopen = [&](const qvtest::PageScripts& scripts) {
    ReloadModule();
    RunDeviceSheet(scripts);
  };
  trip.Run(controls, mustBeEnabled);
}

// ---- Every text is whole, and the library has every text asked for ----

// The template of a dialog the module shows.
const IMAGE_RESOURCE_DIALOG* Template(int dialog) {
  size_t count = 0;
  const IMAGE_RESOURCE_DIALOG* dialogs = DialogTemplateEntries(&count);
  for (size_t i = 0; i < count; ++i)
    if (static_cast<int>(dialogs[i].id) == dialog) return &dialogs[i];
  return nullptr;
}

class SheetTextsTest : public HostLibrarySheetTest {
 protected:
  // Measures every text the running dialog shows as the picture draws it:
  // a label, check box or button text on one line in the width its control
  // leaves for it, every item of a combo or list box (the user may pick any)
  // and the text an edit or a combo box holds. A text that does not fit is
  // written to cut_.
  Action MeasureAll(int dialog, const std::string& when) {
    return Action::Inspect([this, dialog, when](HWND window) {
      const IMAGE_RESOURCE_DIALOG* spec = Template(dialog);
      ASSERT_NE(spec, nullptr) << dialog;
      ++measured_[dialog];
      for (DWORD i = 0; i < spec->controlCount; ++i) {
        const int id = static_cast<int>(spec->controls[i].id);
        HWND control = GetDlgItem(window, id);
        const w32test::ControlState state = w32test::ControlStateOf(control);
        RECT r{};
        if (control == nullptr || !state.visible || !GetClientRect(control, &r)) continue;
        const int width = r.right - r.left;
        auto check = [&](std::u16string text, int room) {
          for (char16_t& c : text)
            if (c == u'\n' || c == u'\r' || c == u'\t') c = u' ';
          if (text.empty() || measure_.Width(text) <= room) return;
          cut_.push_back(std::to_string(dialog) + "/" + std::to_string(id) + " " + when + ": \"" +
                         qvtest::Narrow(text) + "\" needs " + std::to_string(measure_.Width(text)) + " of " +
                         std::to_string(room));
        };
        using Kind = w32test::ControlKind;
        switch (state.kind) {
          case Kind::kStatic:
            check(state.text, width);
            break;
          case Kind::kCheckBox:
            check(state.text, width - 17);
            break;
          case Kind::kButton:
            check(state.text, width - 4);
            break;
          case Kind::kEdit:
          case Kind::kRichEdit:
            check(state.text, width - 5);
            break;
          case Kind::kComboBox:
            check(state.text, width - 20);
            for (const std::u16string& item : state.items) check(item, width - 20);
            break;
          case Kind::kListBox:
          case Kind::kMultiSelectListBox:
            for (const std::u16string& item : state.items) check(item, width - 5);
            break;
          default:
            break;
        }
      }
    });
  }
  // The dialog a button opens, measured as it opens, after `then` and
  // cancelled.
  std::vector<Action> MeasureDialog(int button, int dialog, std::vector<Action> then = {}) {
    std::vector<Action> script = {MeasureAll(dialog, "opened")};
    for (const Action& a : then) script.push_back(a);
    if (!then.empty()) script.push_back(MeasureAll(dialog, "changed"));
    script.push_back(Action::Close(IDCANCEL));
    return {Action::Inspect([script, button](HWND page) {
              if (qvtest::IsUsable(page, button)) w32test::QueueDialogScript(script);
            }),
            Action::Click(button)};
  }
  static void Append(std::vector<Action>* to, const std::vector<Action>& more) {
    to->insert(to->end(), more.begin(), more.end());
  }

  // A text value of the printer's data.
  static void WriteTextData(const std::u16string& name, const std::u16string& text) {
    std::vector<BYTE> bytes;
    for (char16_t c : text + u'\0') {
      bytes.push_back(static_cast<BYTE>(c & 0xFF));
      bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    w32test::WritePrinterData(kPrinter, name, REG_SZ, bytes);
  }

  qvtest::TextMeasure measure_;
  std::vector<std::string> cut_;
  std::map<int, int> measured_;
};

TEST_F(SheetTextsTest, EveryTextOfEveryPageAndDialogIsWholeAndInTheLibrary) {
  ASSERT_TRUE(measure_.Ready()) << "fonts-dejavu-core";
  // The document sheet: each page as it opens and after a change (the
  // quick-set box then asks for a name), each dialog its buttons open (the
  // sample's mailbox staples without the Stapling Options of the
  // stapler/stacker), the Paper page with different paper for the first
  // page on its other tab, and the watermark text that stands for none
  // refused with its message.
  std::vector<Action> finishing = {MeasureAll(kFinishing, "opened"), Action::Click(kDuplexCheck),
                                   Action::SetCheck(kStapleCheck, true), MeasureAll(kFinishing, "changed")};
  Append(&finishing, MeasureDialog(kQualityDetailsButton, DialogIds::kPrintQualityDetailsDialog,
                                   {Action::Select(kResolutionChoiceList, 1)}));
  Append(&finishing, MeasureDialog(kAboutButton, DialogIds::kAboutDialog));
  std::vector<Action> effects = {MeasureAll(kEffects, "opened"), Action::SetCheck(kPrintDocumentOnCheck, true),
                                 MeasureAll(kEffects, "changed")};
  Append(&effects,
         MeasureDialog(kWatermarkEditButton, DialogIds::kWatermarkDetailsDialog,
                       {ChooseListLine(kWatermarkList, u"Confidential")[0], Action::Type(kWatermarkTextEdit, u" (none)"),
                        LeaveEdit(kWatermarkTextEdit), Action::Click(kWatermarkNewButton)}));
  std::vector<Action> paper = {MeasureAll(kPaper, "opened")};
  Append(&paper,
         MeasureDialog(kCustomPaperButton, DialogIds::kCustomPaperDialog, {Action::Click(kCustomPaperUnitsButton)}));
  Append(&paper, {Action::SetCheck(kDiffFirstPageCheck, true), Action::ClickText(kFirstPageTabs, u"Other Pages"),
                  MeasureAll(kPaper, "other pages")});
  std::vector<Action> destination = {MeasureAll(kDestination, "opened"), Action::Select(kOutputBinList, 1),
                                     MeasureAll(kDestination, "changed")};
  std::vector<Action> basics = {MeasureAll(kBasics, "opened"), Action::SetCheck(kLandscapeCheck, true),
                                MeasureAll(kBasics, "changed")};
  Append(&basics, MeasureDialog(kAboutLinkButton, DialogIds::kAboutDialog));
  RunSheet(
      {{kFinishing, finishing}, {kEffects, effects}, {kPaper, paper}, {kDestination, destination}, {kBasics, basics}});

  // The device sheet: its pages, the More Configuration Options dialog, and
  // the Configure page with each accessory it offers (their names and
  // operation modes).
  std::vector<Action> configure = {MeasureAll(kConfigure, "opened")};
  for (int list : {kOutputAccessoryList, kInputAccessoryList}) {
    for (int item = 0; item < 3; ++item) {
      configure.push_back(Action::Inspect([list, item](HWND page) {
        HWND control = GetDlgItem(page, list);
        if (item >= SendMessageW(control, CB_GETCOUNT, 0, 0)) return;
        SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), reinterpret_cast<LPARAM>(control));
      }));
      configure.push_back(MeasureAll(kConfigure, "accessory " + std::to_string(item)));
    }
  }
  Append(&configure, MeasureDialog(kMoreOptionsButton, DialogIds::kMoreConfigurationDialog));
  RunDeviceSheet({{kForms, {MeasureAll(kForms, "opened")}}, {kConfigure, configure}});

  for (int dialog : {kFinishing, kEffects, kPaper, kDestination, kBasics, kForms, kConfigure,
                     DialogIds::kPrintQualityDetailsDialog, DialogIds::kWatermarkDetailsDialog,
                     DialogIds::kCustomPaperDialog, DialogIds::kAboutDialog, DialogIds::kMoreConfigurationDialog})
    EXPECT_GT(measured_[dialog], 0) << "dialog " << dialog << " was shown";
  std::string cut;
  for (const std::string& line : cut_) cut += line + "\n";
  EXPECT_EQ(cut, "") << "texts cut";

  // Every message shown had its text and caption.
  bool refused = false;
  for (const auto& box : w32test::MessageBoxes()) {
    EXPECT_NE(box.text, "") << box.caption;
    EXPECT_NE(box.caption, "") << box.text;
    refused = refused || box.text.find("(none)") != std::string::npos;
  }
  EXPECT_TRUE(refused) << "the text of no watermark is refused with its message";
  std::string missed;
  for (UINT id : MissedLibraryStrings()) missed += std::to_string(id) + " ";
  EXPECT_EQ(missed, "") << "texts the pages asked the resource library for";
}

// The about box of the sample printer: its version and product lines, and
// its update lines for each state of the printer's last updates, all with
// their texts and whole in the box.
TEST_F(SheetTextsTest, TheAboutBoxShowsTheProductAndEveryUpdateLine) {
  ASSERT_TRUE(measure_.Ready()) << "fonts-dejavu-core";
  // The sample printer works with the agent and with the configuration
  // library: the box has a line for each.
  struct Updates {
    const char16_t* agent;    // EACLastUpdate: nothing written reads as "FAILED"
    const char16_t* library;  // DMCLastUpdate
    const char16_t* kind;     // LastUpdateType
    const char* libraryLine;
  };
  const Updates cases[] = {
      {nullptr, nullptr, nullptr, "Configuration library update failed"},
      {u"ERROR", u"FAILED", u"User", "Configuration library update failed"},
      {u"12/12/2026 10:00", u"12/ 12/ 2026", u"Auto", "Configuration library update 12/ 12/ 2026"},
      {u"FAILED", u"ERROR", u"Admin", "Configuration library update: error"}};
  for (const Updates& c : cases) {
    SCOPED_TRACE(c.agent != nullptr ? qvtest::Narrow(c.agent) : std::string("(nothing)"));
    if (c.agent != nullptr) WriteTextData(u"EACLastUpdate", c.agent);
    if (c.library != nullptr) WriteTextData(u"DMCLastUpdate", c.library);
    if (c.kind != nullptr) WriteTextData(u"LastUpdateType", c.kind);
    std::vector<std::u16string> lines, updates;
    int listWidth = 0;
    const std::vector<Action> about = {
        Action::Inspect([&](HWND dialog) {
          for (int id : {kAboutVersionLabel, kAboutSecondVersionLabel, kAboutProductLabel1, kAboutProductLabel2})
            lines.push_back(w32test::ControlStateOf(GetDlgItem(dialog, id)).text);
          updates = w32test::ControlStateOf(GetDlgItem(dialog, kAboutUpdateList)).items;
          RECT r{};
          GetClientRect(GetDlgItem(dialog, kAboutUpdateList), &r);
          listWidth = r.right - r.left;
        }),
        MeasureAll(DialogIds::kAboutDialog, "opened"), Action::Close(IDOK)};
    RunSheet(
        {{kBasics,
          {Action::Inspect([about](HWND) { w32test::QueueDialogScript(about); }), Action::Click(kAboutLinkButton)}}});
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(qvtest::Narrow(lines[2]), "Quarrin 4700 Series Printer Driver");
    EXPECT_EQ(qvtest::Narrow(lines[3]), "For Windows NT 4.0 - English");
    for (const std::u16string& line : lines) EXPECT_NE(line, u"");
    ASSERT_EQ(updates.size(), 4u) << "the agent's update, the library's, the last update and its kind";
    EXPECT_EQ(qvtest::Narrow(updates[1]), c.libraryLine);
    for (const std::u16string& line : updates) {
      EXPECT_NE(line, u"");
      EXPECT_NE(line[0], u' ') << qvtest::Narrow(line) << ": the line's own text is there";
    }
    EXPECT_GT(listWidth, 0);
  }
  std::string cut;
  for (const std::string& line : cut_) cut += line + "\n";
  EXPECT_EQ(cut, "") << "texts cut";
  EXPECT_EQ(measured_[DialogIds::kAboutDialog], 4);
}

// ---- Greyed groups show their tips, drawn from the library's pictures ----

// The tip beside each group a rule greys, and a control of the group; a
// group the rule greys only because another check box is off (booklets
// without two-sided printing) has no tip then, by its rule's design.
struct TipOfGroup {
  int dialog;
  int tip;
  int control;
  int unlessOff = 0;
};
constexpr TipOfGroup kTips[] = {
    {kFinishing, kDuplexTip, kDuplexCheck},
    {kFinishing, kPagesPerSheetTip, kPagesPerSheetEdit},
    {kFinishing, kBookletTip, kBookletChoiceList, kDuplexCheck},
    {kFinishing, kStapleTip, kStapleCheck},
    {kFinishing, kSparetoneTip, kSparetoneCheck},
    {kEffects, kScalingTip, kScalingEdit},
    {kEffects, kPrintDocumentOnTip, kPrintDocumentOnCheck},
    {kPaper, kPaperSizeTip, kPaperSizeList},
    {kPaper, kCustomPaperTip, kCustomPaperButton},
    {kDestination, kOutputBinTip, kOutputBinList},
    {kConfigure, kUpdateNowTip, kUpdateNowButton},
    {DialogIds::kPrintQualityDetailsDialog, kTrueTypeAsBitmapsTip, kTrueTypeAsBitmapsCheck},
    {DialogIds::kMoreConfigurationDialog, kTypesInSourceListTip, kTypesInSourceListCheck},
};

class SheetTipsTest : public HostLibrarySheetTest {
 protected:
  // Checks the running dialog: each group of the table that is shown
  // greyed has its tip, and each tip shown carries its picture (a bulb or
  // a note, not the bare button face).
  Action CheckTips(int dialog, const std::string& when) {
    return Action::Inspect([this, dialog, when](HWND window) {
      const w32host::Picture picture = w32host::DrawDialog(window);
      // For a person to look at: the page with its tips.
      std::string name = "qv_sheet_tips_" + std::to_string(dialog) + "_" + when + ".png";
      std::replace(name.begin(), name.end(), ' ', '_');
      std::string why;
      EXPECT_TRUE(WritePng(::testing::TempDir() + name, picture, &why)) << why;
      for (const TipOfGroup& t : kTips) {
        if (t.dialog != dialog) continue;
        HWND control = GetDlgItem(window, t.control);
        HWND tip = GetDlgItem(window, t.tip);
        if (control == nullptr || tip == nullptr) continue;
        const std::string where = std::to_string(dialog) + "/" + std::to_string(t.tip) + " " + when;
        const bool meant = t.unlessOff != 0 && IsDlgButtonChecked(window, t.unlessOff) != BST_CHECKED;
        const bool greyed = IsWindowVisible(control) && !IsWindowEnabled(control) && !meant;
        if (greyed) {
          ++greyed_;
          EXPECT_TRUE(IsWindowVisible(tip)) << where << ": a greyed group shows its tip";
        }
        if (!IsWindowVisible(tip)) continue;
        ++shown_;
        RECT r{};
        GetWindowRect(tip, &r);
        POINT topLeft{r.left, r.top};
        ScreenToClient(window, &topLeft);
        int inked = 0;
        for (int y = topLeft.y; y < topLeft.y + (r.bottom - r.top); ++y) {
          for (int x = topLeft.x; x < topLeft.x + (r.right - r.left); ++x) {
            if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) continue;
            const COLORREF c = picture.pixels[static_cast<size_t>(y) * picture.width + x];
            // The bulb's yellow or the note's blue.
            if ((GetRValue(c) > 200 && GetGValue(c) > 150 && GetBValue(c) < 120) || (GetBValue(c) > GetRValue(c) + 80))
              ++inked;
          }
        }
        EXPECT_GT(inked, 20) << where << ": the tip draws its picture";
      }
    });
  }
  std::vector<Action> CheckDialog(int button, int dialog, const std::string& when) {
    std::vector<Action> script = {CheckTips(dialog, when), Action::Close(IDCANCEL)};
    return {Action::Inspect([script, button](HWND page) {
              if (qvtest::IsUsable(page, button)) w32test::QueueDialogScript(script);
            }),
            Action::Click(button)};
  }
  int greyed_ = 0;
  int shown_ = 0;
};

TEST_F(SheetTipsTest, EveryGreyedGroupShowsItsTipWithItsPicture) {
  // Four pages per sheet grey % of Normal Size and Print Document On on
  // the Effects page; scaling to 50 greys pages per sheet; the sample
  // printer, which cannot be asked for its configuration, greys Update Now.
  std::vector<Action> finishing = {CheckTips(kFinishing, "opened"), Action::Type(kPagesPerSheetEdit, u"4"),
                                   LeaveEdit(kPagesPerSheetEdit), CheckTips(kFinishing, "4 up")};
  const std::vector<Action> details = CheckDialog(kQualityDetailsButton, DialogIds::kPrintQualityDetailsDialog, "4 up");
  finishing.insert(finishing.end(), details.begin(), details.end());
  RunSheet({{kFinishing, finishing},
            {kEffects, {CheckTips(kEffects, "4 up"), Action::Type(kScalingEdit, u"100"), LeaveEdit(kScalingEdit)}},
            {kPaper, {CheckTips(kPaper, "4 up")}},
            {kDestination, {CheckTips(kDestination, "4 up")}}});
  // The pages come in the sheet's order: the scale set on the Effects page
  // greys the Finishing page's group when the sheet is opened again.
  std::vector<uint8_t> scaled = RunSheet({{kEffects, {Action::Type(kScalingEdit, u"50"), LeaveEdit(kScalingEdit)}}});
  std::vector<Action> finishingScaled = {CheckTips(kFinishing, "scaled")};
  const std::vector<Action> scaledDetails =
      CheckDialog(kQualityDetailsButton, DialogIds::kPrintQualityDetailsDialog, "scaled");
  finishingScaled.insert(finishingScaled.end(), scaledDetails.begin(), scaledDetails.end());
  RunSheet({{kFinishing, finishingScaled}, {kEffects, {CheckTips(kEffects, "scaled")}}}, &scaled);
  std::vector<Action> configure = {CheckTips(kConfigure, "opened")};
  const std::vector<Action> more = CheckDialog(kMoreOptionsButton, DialogIds::kMoreConfigurationDialog, "opened");
  configure.insert(configure.end(), more.begin(), more.end());
  RunDeviceSheet({{kConfigure, configure}});
  EXPECT_GE(greyed_, 5) << "groups greyed on the way";
  EXPECT_GE(shown_, 5) << "tips shown on the way";
}

// ---- The source list names what the rules and the device sheet choose ----

class PaperSourceSheetTest : public HostLibrarySheetTest {
 protected:
  // What the Paper page's source list of a new document shows, and whether
  // the shown item is one of its items.
  std::u16string NewDocumentsSource() {
    std::u16string shown;
    RunSheet({{kPaper,
               {Action::Inspect([&](HWND page) { shown = qvtest::ShownState(GetDlgItem(page, kPaperSourceList)); })}}});
    return shown;
  }
};

TEST_F(PaperSourceSheetTest, TheAutomaticSourceIsListedWhereverTheRulesAndTheDeviceSheetChooseIt) {
  // Forms assigned to a tray: the source is automatic (and fixed so).
  RunDeviceSheet({{kForms,
                   {Action::Select(kFormsTrayList, 1), Action::Select(kFormsPaperSizeList, 2),
                    Action::Select(kFormsMediaTypeList, 1)}}});
  EXPECT_EQ(qvtest::Narrow(NewDocumentsSource()), "Auto Select") << "with a form assigned to Tray 2";
  // All assignments cleared: the source stays automatic, and the user may
  // choose it and any tray.
  RunDeviceSheet({{kForms, {Action::Click(kFormsClearAllButton)}}});
  EXPECT_EQ(qvtest::Narrow(NewDocumentsSource()), "Auto Select") << "after Clear All";
  // An input accessory installed on the Configure page.
  RunDeviceSheet({{kConfigure, {Action::Select(kInputAccessoryList, 1)}}});
  EXPECT_EQ(qvtest::Narrow(NewDocumentsSource()), "Auto Select") << "with the 2000-sheet tray";

  std::u16string chosen, reopened;
  std::vector<uint8_t> devmode = RunSheet(
      {{kPaper,
        {Action::SelectText(kPaperSourceList, u"Tray 4"), Action::SelectText(kPaperSourceList, u"Auto Select"),
         Action::Inspect([&](HWND page) { chosen = qvtest::ShownState(GetDlgItem(page, kPaperSourceList)); })}}});
  RunSheet({{kPaper,
             {Action::Inspect([&](HWND page) { reopened = qvtest::ShownState(GetDlgItem(page, kPaperSourceList)); })}}},
           &devmode);
  EXPECT_EQ(qvtest::Narrow(chosen), "Auto Select");
  EXPECT_EQ(qvtest::Narrow(reopened), "Auto Select");
}

// ---- A page turned half a turn is on the paper it was on ----

class RotatedPaperSheetTest : public HostLibrarySheetTest {
 protected:
  // The dark pixels the Paper page's preview draws.
  static int PreviewInk(HWND page, const w32host::Picture& picture) {
    RECT r{};
    GetWindowRect(GetDlgItem(page, kPreviewPicture), &r);
    POINT topLeft{r.left, r.top};
    ScreenToClient(page, &topLeft);
    const int left = std::max(0, static_cast<int>(topLeft.x)), top = std::max(0, static_cast<int>(topLeft.y));
    const int right = std::min<int>(picture.width, topLeft.x + (r.right - r.left));
    const int bottom = std::min<int>(picture.height, topLeft.y + (r.bottom - r.top));
    int ink = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        const COLORREF c = picture.pixels[static_cast<size_t>(y) * picture.width + x];
        ink += GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 96 ? 1 : 0;
      }
    return ink;
  }
};

// The Basics page's "Rotate by 180 degrees", with portrait or landscape,
// leaves the paper what it was: the Paper page measures Legal (the
// printer's largest) as it does unturned and shows its preview, choosing
// it keeps two pages a sheet without a warning and prints on Legal, not
// fitted to Letter.
TEST_F(RotatedPaperSheetTest, EveryOrientationMeasuresAndKeepsThePaper) {
  struct Turn {
    const char* what;
    bool landscape;
    bool rotated;
  };
  const Turn turns[] = {{"portrait", false, false},
                        {"landscape", true, false},
                        {"rotated portrait", false, true},
                        {"rotated landscape", true, true}};
  std::map<std::string, std::u16string> sizeTexts;
  for (const Turn& t : turns) {
    SCOPED_TRACE(t.what);
    std::vector<uint8_t> devmode =
        RunSheet({{kFinishing, {Action::Type(kPagesPerSheetEdit, u"2"), LeaveEdit(kPagesPerSheetEdit)}},
                  {kBasics,
                   {Action::SetCheck(t.landscape ? kLandscapeCheck : kPortraitCheck, true),
                    Action::SetCheck(kRotate180Check, t.rotated)}}});
    const size_t boxes = w32test::MessageBoxes().size();
    std::u16string sizeText;
    int previewInk = 0;
    devmode = RunSheet({{kPaper,
                         {Action::SelectText(kPaperSizeList, u"Legal"), Action::Inspect([&](HWND page) {
                            sizeText = qvtest::ShownState(GetDlgItem(page, kPaperSizeDimensionsLabel));
                            const w32host::Picture picture = w32host::DrawDialog(page);
                            previewInk = PreviewInk(page, picture);
                            // For a person to look at: the Paper page of each turn.
                            std::string name = std::string("qv_paper_page_legal_") + t.what + ".png";
                            std::replace(name.begin(), name.end(), ' ', '_');
                            std::string why;
                            EXPECT_TRUE(WritePng(::testing::TempDir() + name, picture, &why)) << why;
                          })}}},
                       &devmode);
    EXPECT_EQ(w32test::MessageBoxes().size(), boxes) << "choosing Legal warns of nothing";
    EXPECT_NE(qvtest::Narrow(sizeText), "") << "the size text";
    EXPECT_GT(previewInk, 50) << "the preview";
    sizeTexts[t.what] = sizeText;
    EXPECT_EQ(Field(devmode, kPaperSizeOffset), 5) << "Legal";
    EXPECT_EQ(Field(devmode, kOrientationOffset), t.landscape ? 2 : 1);
    std::u16string perSheet, documentOn, paper, landscape, rotated;
    const auto shown = [](int id, std::u16string* text) {
      return Action::Inspect([id, text](HWND page) { *text = qvtest::ShownState(GetDlgItem(page, id)); });
    };
    RunSheet({{kFinishing, {shown(kPagesPerSheetEdit, &perSheet)}},
              {kEffects, {shown(kPrintDocumentOnCheck, &documentOn)}},
              {kPaper, {shown(kPaperSizeList, &paper)}},
              {kBasics, {shown(kLandscapeCheck, &landscape), shown(kRotate180Check, &rotated)}}},
             &devmode);
    EXPECT_EQ(qvtest::Narrow(perSheet), "2") << "pages per sheet";
    EXPECT_EQ(qvtest::Narrow(documentOn), "0") << "Print Document On";
    EXPECT_EQ(qvtest::Narrow(paper), "Legal");
    EXPECT_EQ(qvtest::Narrow(landscape), t.landscape ? "1" : "0");
    EXPECT_EQ(qvtest::Narrow(rotated), t.rotated ? "1" : "0");
  }
  EXPECT_EQ(sizeTexts["rotated portrait"], sizeTexts["portrait"]);
  EXPECT_EQ(sizeTexts["rotated landscape"], sizeTexts["landscape"]);
}

}  // namespace sample_sheets
}  // namespace

#endif  // QV_SAMPLE_MODEL_FILE
