// An administrator's configuration library at the sample printer's set-up,
// where the settings land: the features the driver takes from it show on
// the property sheets the module opens on the host's resource library and
// reach the job the printer's DEVMODE prints, an administrator's lock holds
// the quick sets to the locked value, and the device sheet's factory
// restore gives every feature back to the library as the module's settings
// hold it. The module runs on its own settings (the sample data file), not
// on settings laid out as the library's tables describe them.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "driver/GSettingValue.h"
#include "host/HostModule.h"
#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GPeripheral.h"
#include "model/GState.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "resources/ControlIds.h"
#include "resources/DialogIds.h"
#include "support/shared/FakeConfigLibrary.h"
#include "support/shared/ModuleSheetFixture.h"
#include "support/shared/SampleModelEdit.h"
#include "support/shared/SheetControlScript.h"
#include "w32test/Testing.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

#ifdef QVHOST_FILE
#include "support/shared/HostSandbox.h"
#endif

#ifdef QV_SAMPLE_MODEL_FILE

namespace {
namespace configuration_features {

using namespace ControlIds;
using Action = w32test::DialogAction;
using qvtest::SheetControl;

constexpr int kFinishing = DialogIds::kFinishingPage;
constexpr int kPaper = DialogIds::kPaperPage;
constexpr int kConfigure = DialogIds::kConfigurePage;

class ConfigurationFeaturesTest : public qvtest::ModuleSheetFixture {
 protected:
  using PrinterEventProc = BOOL (*)(LPWSTR, INT, DWORD, LPARAM);

  void InstallResourceLibrary() override {
    ASSERT_EQ(HostModule::AddResourceLibrary(HostModule::Resources::kWithPictures), std::u16string(kResourcePath));
  }

  // The configuration library in the driver's directory, with the
  // printer's one physical feature (the context must list one for the
  // printing context to be read).
  static void InstallLibrary() {
    qvtest::InstallFakeConfigLibrary(kDirectory);
    qvtest::SetDMCFeature(u"physical/DuplexUnit", u"Installed");
  }

  // The spooler's set-up of the printer, which takes the library's settings.
  BOOL SetUpPrinter() {
    std::u16string name(kPrinter);
    return loaded_.Symbol<PrinterEventProc>("DrvPrinterEvent")(name.data(), 3, 0, 0);
  }

  // What a control shows on the document sheet (opener: the button of the
  // page that opens its dialog; prepare: what the user does first), or on
  // the device sheet.
  std::u16string Shows(bool device, int page, int id, int opener, std::vector<Action> prepare) {
    std::u16string shown = u"(not shown)";
    SheetControl c{.page = page, .id = id, .opener = opener, .prepare = std::move(prepare)};
    const qvtest::PageScripts scripts = {
        {static_cast<uintptr_t>(page),
         qvtest::ScriptOnControl(c, {Action::Inspect([&](HWND window) { shown = qvtest::ShownValue(window, c); })},
                                 IDCANCEL, false)}};
    if (device) {
      RunDeviceSheet(scripts);
    } else {
      RunSheet(scripts);
    }
    return shown;
  }
  std::u16string DocumentShows(int page, int id, int opener = 0, std::vector<Action> prepare = {}) {
    return Shows(false, page, id, opener, std::move(prepare));
  }
  std::u16string DeviceShows(int page, int id, int opener = 0) { return Shows(true, page, id, opener, {}); }
  // The items of a list on the document sheet's page.
  std::vector<std::u16string> DocumentItems(int page, int id) {
    std::vector<std::u16string> items;
    RunSheet({{static_cast<uintptr_t>(page), {Action::Inspect([&](HWND window) {
                                                 items = w32test::ControlStateOf(GetDlgItem(window, id)).items;
                                               })}}});
    return items;
  }

  // The device sheet's OK from the printers folder: the library gets its
  // factory contexts back, as the module's settings hold them. The
  // exported "path=option" pairs.
  std::vector<std::u16string> RestoreFactory() {
    qvtest::FakeDMC().exports.clear();
    w32test::SetProcessImagePath(u"C:\\WINNT\\EXPLORER.EXE");
    EXPECT_GT(OpenDeviceSheet(), 0);
    std::vector<std::u16string> exported;
    for (const auto& [path, option] : qvtest::FakeDMC().exports) exported.push_back(path + u"=" + option);
    return exported;
  }
  static bool Has(const std::vector<std::u16string>& exported, const std::u16string& pair) {
    return std::find(exported.begin(), exported.end(), pair) != exported.end();
  }

  static std::string Narrow(const std::u16string& text) { return qvtest::Narrow(text); }
};

// TrueType as bitmaps, the application's collation ignored and a different
// first page with the other pages' paper type and source, from the
// library: each shows where the user sets it, and each goes back to the
// library at the factory restore.
TEST_F(ConfigurationFeaturesTest, TheLibrarysJobOptionsShowOnTheSheetsAndGoBack) {
  const std::u16string before = DocumentShows(kPaper, kDiffFirstPageCheck);
  ASSERT_EQ(Narrow(before), "0") << "the sample printer starts with the same paper for every page";

  InstallLibrary();
  qvtest::SetDMCFeature(u"printing/TTAsBitmapSetting", u"TTModeBitmap");
  qvtest::SetDMCFeature(u"printing/IgnoreCollationChoice", u"ON");
  qvtest::SetDMCFeature(u"printing/UseDiffFirstPageChoice", u"DifferentFirstPage");
  qvtest::SetDMCFeature(u"printing/UseDiffFirstPageChoice/MediaTypeRest", u"BOND");
  qvtest::SetDMCFeature(u"printing/UseDiffFirstPageChoice/InputBinRest", u"Tray2");
  ASSERT_EQ(SetUpPrinter(), TRUE);

  EXPECT_EQ(Narrow(DocumentShows(kFinishing, kTrueTypeAsBitmapsCheck, kQualityDetailsButton)), "1")
      << "Send TrueType as Bitmaps";
  EXPECT_EQ(Narrow(DocumentShows(kPaper, kDiffFirstPageCheck)), "1") << "different paper for the first page";
  const std::vector<Action> otherPages = {Action::ClickText(kFirstPageTabs, u"Other Pages")};
  EXPECT_EQ(Narrow(DocumentShows(kPaper, kPaperSourceList, 0, otherPages)), "Tray 2") << "the other pages' source";
  EXPECT_EQ(Narrow(DocumentShows(kPaper, kMediaTypeList, 0, otherPages)), "Bond") << "the other pages' type";
  EXPECT_EQ(Narrow(DeviceShows(kConfigure, kIgnoreCollationCheck, kMoreOptionsButton)), "1")
      << "Ignore Application Collation";

  // The factory restore exports the factory contexts' features.
  qvtest::SetDMCFeature(u"factory/physical/DuplexUnit", u"Installed");
  for (const char16_t* feature : {u"TTAsBitmapSetting", u"IgnoreCollationChoice", u"UseDiffFirstPageChoice"})
    qvtest::SetDMCFeature(std::u16string(u"factory/printing/") + feature, u"");
  const std::vector<std::u16string> exported = RestoreFactory();
  for (const char16_t* pair : {u"printing/TTAsBitmapSetting=TTModeBitmap", u"printing/IgnoreCollationChoice=ON",
                               u"printing/UseDiffFirstPageChoice=DifferentFirstPage",
                               u"printing/UseDiffFirstPageChoice/MediaTypeRest=BOND",
                               u"printing/UseDiffFirstPageChoice/InputBinRest=Tray2"}) {
    EXPECT_TRUE(Has(exported, pair)) << Narrow(pair);
  }
}

#ifdef QVHOST_FILE
// The printer's DEVMODE after the library's different first page, printed
// by the host's print side in PCL 5e: the first page comes from the first
// page's tray (Tray 1, "ESC&l4H"), the second from the other pages' (Tray 2,
// "ESC&l1H").
TEST_F(ConfigurationFeaturesTest, TheLibrarysOtherPagesSourceFeedsTheJobsSecondPage) {
  InstallLibrary();
  qvtest::SetDMCFeature(u"printing/UseDiffFirstPageChoice", u"DifferentFirstPage");
  qvtest::SetDMCFeature(u"printing/UseDiffFirstPageChoice/InputBinRest", u"Tray2");
  ASSERT_EQ(SetUpPrinter(), TRUE);
  const std::vector<BYTE> devmode = w32test::PrinterDevMode(kPrinter);
  ASSERT_FALSE(devmode.empty());

  std::string pattern = (std::filesystem::temp_directory_path() / "qv-config-job-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  std::ofstream(dir / "printer.dm", std::ios::binary)
      .write(reinterpret_cast<const char*>(devmode.data()), static_cast<std::streamsize>(devmode.size()));
  std::ofstream(dir / "pages.txt") << "page Letter\nbrush solid\nrectangle 72 72 16 16\n"
                                      "page Letter\nbrush solid\nrectangle 72 72 16 16\nrectangle 96 72 16 16\n";
  const std::string host = std::string("cd ") + qvtest::ShellQuote(dir.string()) + " && env -u QVHOST_STATE " +
                           QVHOST_FILE + " --state state";
  ASSERT_EQ(std::system((host + " install >install.txt 2>&1").c_str()), 0);
  ASSERT_EQ(std::system((host + " print --in printer.dm --page pages.txt --language pcl5e --out job.pcl >print.txt 2>&1")
                            .c_str()),
            0)
      << qvtest::ReadText(dir / "print.txt");
  const std::string job = qvtest::ReadText(dir / "job.pcl");
  std::vector<std::string> sources;
  for (size_t at = job.find("\x1b&l"); at != std::string::npos; at = job.find("\x1b&l", at + 1)) {
    size_t end = at + 3;
    while (end < job.size() && job[end] >= '0' && job[end] <= '9') ++end;
    if (end < job.size() && job[end] == 'H' && end > at + 3) sources.push_back(job.substr(at + 3, end - at - 3));
  }
  EXPECT_EQ(sources, (std::vector<std::string>{"4", "1"})) << "each page's paper source";
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
#endif

// The same first page for the whole document keeps the other pages' paper
// as it was, and exports no sub-feature.
TEST_F(ConfigurationFeaturesTest, TheSameFirstPageLeavesTheOtherPagesAlone) {
  InstallLibrary();
  qvtest::SetDMCFeature(u"printing/UseDiffFirstPageChoice", u"SameFirstPage");
  qvtest::SetDMCFeature(u"printing/UseDiffFirstPageChoice/InputBinRest", u"Tray3");
  ASSERT_EQ(SetUpPrinter(), TRUE);
  EXPECT_EQ(Narrow(DocumentShows(kPaper, kDiffFirstPageCheck)), "0");

  qvtest::SetDMCFeature(u"factory/physical/DuplexUnit", u"Installed");
  qvtest::SetDMCFeature(u"factory/printing/UseDiffFirstPageChoice", u"");
  const std::vector<std::u16string> exported = RestoreFactory();
  EXPECT_TRUE(Has(exported, u"printing/UseDiffFirstPageChoice=SameFirstPage"));
  for (const std::u16string& pair : exported)
    EXPECT_EQ(pair.find(u"InputBinRest"), std::u16string::npos) << Narrow(pair);
}

// A member of the family with a back cover: the library's back cover from
// another source takes that tray for the document's last sheet, shown on
// the Paper page's third tab, and goes back to the library.
class BackCoverFeaturesTest : public ConfigurationFeaturesTest {
 protected:
  void ChangeModel(std::string* model) override {
    ASSERT_TRUE(qvtest::EditSampleModel(model, [](GPeripheral* printer) {
      auto* job = dynamic_cast<GAttributeComposite*>(GSettingValue::Find(printer->GetDefaultState(),
                                                                          GFeatureIds::kJobSettings));
      auto* group = dynamic_cast<GAttributeComposite*>(
          GSettingValue::Find(printer->GetConfiguration(), GFeatureIds::kDriverConfiguration));
      if (job == nullptr || group == nullptr) return false;
      job->AddChild(new GValueAttribute(0, &GFeatureIds::kBackCoverChoice));
      job->AddChild(new GValueAttribute(6, &GFeatureIds::kBackCoverTrayChoice));
      job->AddChild(new GStringAttribute(RWCString(""), &GFeatureIds::kBackCoverMediaTypeSetting));
      // The Paper page's tabs: first page, other pages and back cover.
      group->AddChild(new GValueAttribute(3, &GFeatureIds::kDiffFirstTabMode));
      return true;
    }));
  }
};

TEST_F(BackCoverFeaturesTest, TheLibrarysBackCoverSourceShowsOnItsTabAndGoesBack) {
  InstallLibrary();
  qvtest::SetDMCFeature(u"printing/UseDiffFirstPageChoice", u"DifferentFirstPage");
  qvtest::SetDMCFeature(u"printing/UseDiffFirstPageChoice/BackCoverChoice", u"UseAlternateSource");
  qvtest::SetDMCFeature(u"printing/UseDiffFirstPageChoice/BackCoverChoice/BackCoverTrayChoice", u"Tray3");
  ASSERT_EQ(SetUpPrinter(), TRUE);

  const std::vector<Action> backCover = {Action::ClickText(kFirstPageTabs, u"Back Cover")};
  EXPECT_EQ(Narrow(DocumentShows(kPaper, kPaperSourceList, 0, backCover)), "Tray 3") << "the back cover's source";

  qvtest::SetDMCFeature(u"factory/physical/DuplexUnit", u"Installed");
  qvtest::SetDMCFeature(u"factory/printing/UseDiffFirstPageChoice", u"");
  const std::vector<std::u16string> exported = RestoreFactory();
  EXPECT_TRUE(Has(exported, u"printing/UseDiffFirstPageChoice/BackCoverChoice=UseAlternateSource"));
  EXPECT_TRUE(Has(exported, u"printing/UseDiffFirstPageChoice/BackCoverChoice/BackCoverTrayChoice=Tray3"));
}

// An administrator's lock: the library's duplex off, locked, holds the
// quick sets to it; the sample's own "Two-Sided Printing" is not offered
// then. Without the lock it is.
class LockedFeatureTest : public ConfigurationFeaturesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LockedFeatureTest, ALockedFeatureKeepsTheQuickSetsThatChangeItOffTheSheet) {
  const bool locked = GetParam();
  InstallLibrary();
  std::map<std::u16string, std::u16string> lock;
  if (locked) lock[u"lock"] = u"TRUE";
  qvtest::SetDMCFeature(u"printing/Duplex", u"FALSE", lock);
  ASSERT_EQ(SetUpPrinter(), TRUE);
  const std::vector<std::u16string> items = DocumentItems(kFinishing, kQuickSetsList);
  ASSERT_FALSE(items.empty());
  const bool offered = std::find(items.begin(), items.end(), u"Two-Sided Printing") != items.end();
  EXPECT_EQ(offered, !locked);
}

INSTANTIATE_TEST_SUITE_P(Lock, LockedFeatureTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Locked") : std::string("Free");
                         });

}  // namespace configuration_features
}  // namespace

#endif  // QV_SAMPLE_MODEL_FILE
