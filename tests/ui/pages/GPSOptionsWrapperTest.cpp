// The PS page run as a dialog: the TrueType format list follows what the
// printer requires, the format and output options write their settings, and
// the Advanced PS dialog writes the job-control options on OK, puts them
// back on Cancel and greys the PJL job commands while the rule says so.
#include "ui/pages/GPSOptionsWrapper.h"

#include "support/shared/PageFixture.h"
#include "model/GConfiguration.h"
#include "ui/framework/GPropertyPage.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"

namespace {

using namespace GFeatureIds;
using w32test::DialogAction;

// The first six ids are on the PS page (6500). kAdvanced opens the Advanced PS dialog, and the
// last three are inside that dialog, driven by the inner scripts.
constexpr int kFormats = 6514;
constexpr int kSubstitutions = 6515;
constexpr int kOptimize = 6523;
constexpr int kMirror = 6531;
constexpr int kNegative = 6532;
constexpr int kDebugBox = 6525;
constexpr int kAdvanced = 6530;
constexpr int kControlDBefore = 6704;
constexpr int kJobCommands = 6706;
constexpr int kErrorInformation = 6702;

class PSPageTest : public pagetest::PageFixture {
 protected:
  void SetUp() override {
    pagetest::PageFixture::SetUp();
    printer_->GetConfiguration()->AddChild(qvtest::Value(592, 1));  // the printer speaks PostScript
    // Every option the tests read starts at 0, so each expectation shows a write made by the
    // dialog.
    for (int32_t id : {kTrueTypeDownloadChoice, kSecondFontChoice, kPsLevel2Fonts, kPsBinaryTransferOff, kPsMirror,
                       kPsNegative, kPsLeadingControlD, kPsTrailingControlD, kPjlJobCommands, kPsAscii85,
                       kPsErrorHandler, kTTAsBitmapSetting, kPsReportAsPsDriver, kPsReturnPassThrough}) {
      SetSetting(id, 0);
    }
    // Stored choice 2, which the format list shows as index 0, "Outlines (Type 1)".
    SetSetting(kTrueTypeDownloadChoice, 2);
  }
  // Adds a printer configuration value; after it, the format list holds only Bitmaps.
  void RequireBitmaps() { printer_->GetConfiguration()->AddChild(qvtest::Value(kTrueTypeAsBitmap, 1)); }
  // Each inner list scripts one dialog the page opens, in order; the Advanced tests pass one for
  // the Advanced dialog.
  void RunPS(std::vector<DialogAction> script, std::vector<std::vector<DialogAction>> inner = {}) {
    Run(6500, std::move(script), std::move(inner));
  }
};

TEST_F(PSPageTest, TheFormatListOffersOutlinesType42AndBitmapsAndWritesTheBitmapFlag) {
  Open(1);
  std::vector<std::u16string> formats, substitutions;
  int shown = -1;
  bool debugVisible = true;
  RunPS({DialogAction::Inspect([&](HWND d) {
           formats = Items(d, kFormats);
           substitutions = Items(d, kSubstitutions);
           shown = Selected(d, kFormats);
           // The debug box is present on the dialog but must stay hidden.
           debugVisible = IsWindowVisible(GetDlgItem(d, kDebugBox)) != 0;
         }),
         DialogAction::Select(kFormats, 2), DialogAction::Close(IDOK)});
  EXPECT_EQ(formats, (std::vector<std::u16string>{u"Outlines (Type 1)", u"TrueType (Type 42)", u"Bitmaps (Type 3)"}));
  EXPECT_EQ(substitutions, (std::vector<std::u16string>{u"This Printer (all Fonts)", u"PS Level 2 (35 fonts)",
                                                        u"No Substitutions"}));
  EXPECT_EQ(shown, 0);
  EXPECT_FALSE(debugVisible);
  // List index and stored choice differ. Index 2 (Bitmaps) stores 1 and sets the bitmap flag,
  // index 1 stores 0, and the stored 2 shows as index 0.
  EXPECT_EQ(Setting(kTrueTypeDownloadChoice), 1);
  EXPECT_EQ(Setting(kTTAsBitmapSetting), 1);

  // Type 42 (index 1) stores 0 and clears the bitmap flag. Substitution index 1, "PS Level 2",
  // stores 2.
  RunPS({DialogAction::Select(kFormats, 1), DialogAction::Select(kSubstitutions, 1), DialogAction::Close(IDOK)});
  EXPECT_EQ(Setting(kTrueTypeDownloadChoice), 0);
  EXPECT_EQ(Setting(kTTAsBitmapSetting), 0);
  EXPECT_EQ(Setting(kSecondFontChoice), 2);
}

TEST_F(PSPageTest, APrinterThatRequiresBitmapsOffersOnlyBitmaps) {
  RequireBitmaps();
  Open(1);
  std::vector<std::u16string> formats;
  int shown = -1;
  RunPS({DialogAction::Inspect([&](HWND d) {
           formats = Items(d, kFormats);
           shown = Selected(d, kFormats);
         }),
         DialogAction::Select(kFormats, 0), DialogAction::Close(IDOK)});
  EXPECT_EQ(formats, (std::vector<std::u16string>{u"Bitmaps (Type 3)"}));
  EXPECT_EQ(shown, 0) << "shown as bitmaps whatever is stored";
  // Choosing the only entry writes the bitmap flag 1.
  EXPECT_EQ(Setting(kTTAsBitmapSetting), 1);
}

TEST_F(PSPageTest, TheOutputOptionsWriteTheirSettings) {
  Open(1);
  RunPS({DialogAction::Select(kOptimize, 1), DialogAction::Click(kMirror), DialogAction::Click(kNegative),
         DialogAction::Close(IDOK)});
  // Optimize index 1 turns binary transfer off.
  EXPECT_EQ(Setting(kPsBinaryTransferOff), 1);
  EXPECT_EQ(Setting(kPsMirror), 1);
  EXPECT_EQ(Setting(kPsNegative), 1);
  bool mirror = false;
  // Reopened, the mirror box reads back checked from the stored 1.
  RunPS({DialogAction::Inspect([&](HWND d) { mirror = Checked(d, kMirror); }), DialogAction::Close(IDOK)});
  EXPECT_TRUE(mirror);
}

TEST_F(PSPageTest, TheAdvancedDialogWritesOnOkAndPutsBackOnCancel) {
  Open(1);
  RunPS({DialogAction::Click(kAdvanced), DialogAction::Close(IDOK)},
        {{DialogAction::Click(kControlDBefore), DialogAction::Click(kErrorInformation), DialogAction::Close(IDOK)}});
  EXPECT_EQ(Setting(kPsLeadingControlD), 1);
  EXPECT_EQ(Setting(kPsErrorHandler), 1);
  EXPECT_EQ(Setting(kPsTrailingControlD), 0);

  RunPS({DialogAction::Click(kAdvanced), DialogAction::Close(IDOK)},
        {{DialogAction::Click(kControlDBefore), DialogAction::Click(kJobCommands), DialogAction::Close(IDCANCEL)}});
  EXPECT_EQ(Setting(kPsLeadingControlD), 1);
  EXPECT_EQ(Setting(kPjlJobCommands), 0);
}

TEST_F(PSPageTest, TheJobCommandsAreGreyedWhileTheRuleSaysSo) {
  // A printer that needs the job commands for Sparetone, with Sparetone on:
  // the job-commands rule turns them on and greys them.
  printer_->GetConfiguration()->AddChild(qvtest::Value(kPJLJobCommandsNeeded, 1));
  // With kSparetone on as well, only the job-commands box must be greyed; the two other boxes stay
  // enabled.
  SetSetting(kSparetone, 1);
  Open(1);
  bool jobCommands = true;
  bool others = false;
  RunPS({DialogAction::Click(kAdvanced), DialogAction::Close(IDOK)},
        {{DialogAction::Inspect([&](HWND d) {
            jobCommands = Enabled(d, kJobCommands);
            others = Enabled(d, kControlDBefore) && Enabled(d, kErrorInformation);
          }),
          DialogAction::Close(IDOK)}});
  EXPECT_FALSE(jobCommands);
  EXPECT_TRUE(others);
}

}  // namespace

namespace {

// The Debug page no sheet shows, built on its own over the document sheet's
// session: its radio pair reads and writes the compression setting.
class DebugPageTest : public pagetest::PageFixture {};

TEST_F(DebugPageTest, TheCompressionPairShowsAndWritesTheSetting) {
  SetSetting(kXLRenderMode, 1);
  // The sheet is opened first; the page is then built over the session UIProviderSession returns
  // for data_.
  Open(1);
  PageLink link{};
  link.size = sizeof(PageLink);
  // The link carries its own size and points at data_. The record's lParam then carries the link
  // to the page builder.
  link.data = &data_;
  PROPSHEETPAGEW record{};
  record.dwSize = sizeof(PROPSHEETPAGEW);
  record.lParam = reinterpret_cast<LPARAM>(&link);
  std::unique_ptr<GPropertyPage> page(BuildDebugPage(&record, UIProviderSession(&data_)));
  ASSERT_NE(page, nullptr);
  // The template comes back as an integer resource id (the MAKEINTRESOURCE form), so it is
  // compared as a number.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(record.pszTemplate), 10000u);
  bool none = true, runLength = false;
  w32test::QueueDialogScript({w32test::DialogAction::Inspect([&](HWND d) {
                                none = Checked(d, 10021);
                                runLength = Checked(d, 10022);
                              }),
                              w32test::DialogAction::Click(10021), w32test::DialogAction::Close(IDOK)});
  // Runs the page's template and dialog procedure as a modal dialog. The record is the init
  // parameter, just as a property sheet hands its PROPSHEETPAGE to WM_INITDIALOG, and the queued
  // script runs inside it.
  DialogBoxParamW(record.hInstance, record.pszTemplate, nullptr, record.pfnDlgProc, reinterpret_cast<LPARAM>(&record));
  EXPECT_FALSE(none);
  // 10021 and 10022 are a radio pair: No Compression and RLE Compression.
  EXPECT_TRUE(runLength) << "1 checks RLE Compression";
  EXPECT_EQ(Setting(kXLRenderMode), 0) << "No Compression writes 0";
  // Without a session, no page is built.
  EXPECT_EQ(BuildDebugPage(&record, nullptr), nullptr);
}

}  // namespace
