// The property-sheet bridge: UI providers loaded from the settings, the two
// passes that collect their pages, the pages handed to a host or run in a
// sheet of its own, the start page and the page callbacks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GStringAttribute.h"
#include "resources/DialogIds.h"
#include "ui/framework/GCPSOSUI.h"
#include "ui/framework/GExtensionUIManager.h"
#include "win32/CompStui.h"
#include "win32/Module.h"
#include "w32test/Testing.h"
#include "winnt40/nt40qddi.h"
#include "support/shared/AttributeBuilders.h"

namespace {

// A scripted provider module: pass 1 announces `announce` pages, pass 2
// fills `fill` pages from the start index, titled "<name> <n>".
struct ProviderScript {
  // Titles are written as the name, a space and the page's index within this provider, for example
  // "A 0".
  const char* name = "";
  // Returned by the announce pass, the call made with null pages.
  int16_t announce = 0;
  // The number of pages the fill pass tries to write. It is also that pass's return value, even
  // when fewer fit before pageCount.
  int16_t fill = 0;
  // Returned as-is by ConfigToSettings.
  int16_t configAnswer = 0;
  std::vector<int16_t> starts;  // the start index of every pass-2 call
  // Counts Destroy calls, whether made at CloseSheet or when the bridge drops a provider.
  int destroyed = 0;
  // The GUIData passed to the latest Initialize call, in either pass.
  GUIData* lastData = nullptr;
};
// Index N is the template argument of the entry points installed for that provider.
ProviderScript g_providers[2];

template <int N>
int Version() {
  // The provider interface must answer 2. OldVersion's 1 makes the load fail.
  return 2;
}
template <int N>
int16_t Initialize(GUIData* data, int16_t start) {
  // Null pages marks the announce pass. In the fill pass the start is recorded, titles go into
  // slots from start up to pageCount, and fill is returned regardless. For example, fill 3 at
  // start 6 with pageCount 8 writes slots 6 and 7 but still answers 3.
  ProviderScript& p = g_providers[N];
  p.lastData = data;
  if (data->pages == nullptr) return p.announce;
  p.starts.push_back(start);
  int16_t filled = 0;
  for (int16_t i = 0; i < p.fill && start + i < data->pageCount; ++i) {
    const std::string title = std::string(p.name) + " " + std::to_string(i);
    auto* text = new WCHAR[title.size() + 1];
    // Widens byte by byte, terminator included. This holds for the ASCII names used here.
    for (size_t c = 0; c <= title.size(); ++c) text[c] = static_cast<WCHAR>(title.c_str()[c]);
    data->pages[start + i].pszTitle = text;
    ++filled;
  }
  return p.fill;
}
template <int N>
int16_t Destroy(GUIData*) {
  ++g_providers[N].destroyed;
  return 0;
}
template <int N>
int16_t ConfigToSettings(GUIData*) {
  return g_providers[N].configAnswer;
}
// Shared by both providers. Only a complete install exports it.
int16_t SettingsToConfig(GUIData*) { return 0; }
// An interface version other than 2, which the provider loader rejects.
int OldVersion() { return 1; }

template <int N>
void InstallProvider(const char16_t* path, bool complete = true) {
  w32test::ModuleSpec spec;
  spec.name = path;
  spec.exports["UI_INTERFACEVERSION"] = w32test::Export(&Version<N>);
  spec.exports["UI_INITIALIZE"] = w32test::Export(&Initialize<N>);
  spec.exports["UI_DESTROY"] = w32test::Export(&Destroy<N>);
  spec.exports["UI_CONFIGTOSETTINGS"] = w32test::Export(&ConfigToSettings<N>);
  if (complete) spec.exports["UI_SETTINGSTOCONFIG"] = w32test::Export(&SettingsToConfig);
  w32test::InstallModule(spec);
}

using qvtest::Group;
using qvtest::Text;

class GCPSOSUITest : public ::testing::Test {
 protected:
  void SetUp() override {
    w32test::Reset();
    // The scripts are globals, so each test starts from defaults before the names are set again.
    for (auto& p : g_providers) p = ProviderScript();
    g_providers[0].name = "A";
    g_providers[1].name = "B";
    // Installed in the system directory, while the settings list only file names. The bridge must
    // find the modules there.
    InstallProvider<0>(u"C:\\WINDOWS\\SYSTEM32\\QVPROVA.DLL");
    InstallProvider<1>(u"C:\\WINDOWS\\SYSTEM32\\QVPROVB.DLL");
    // The printer, driver and port names given here are what the first test finds copied into
    // GUIData.
    driver_ = std::make_unique<GNT40Driver>(nullptr, RWWString(u"Front Desk"), RWWString(u"Quarrin 4700"),
                                            RWWString(u"LPT1:"));
    settings_.reset(Group(360));
    GAttributeComposite* providers = Group(GFeatureIds::kUIProviders);
    providers->AddChild(Text(0, "QVPROVA.DLL"));
    providers->AddChild(Text(0, "MISSING.DLL"));  // skipped silently
    providers->AddChild(Text(0, "QVPROVB.DLL"));
    settings_->AddChild(providers);
    request_.size = sizeof(SheetRequest);
    request_.host = driver_.get();
    request_.settings = settings_.get();
    request_.sheetKind = 3;
    // With both host fields set, OpenSheet adds the pages to this host sheet.
    request_.hostHandle = w32test::NewHostSheet();
    request_.hostCallback = w32test::HostFunction();
  }
  void TearDown() override {
    driver_.reset();
    w32test::Reset();
  }

  // The titles of pages added to this request's host sheet, in the order they were added.
  std::vector<std::u16string> HostTitles() {
    std::vector<std::u16string> titles;
    for (const auto& page : w32test::SheetPages())
      if (page.sheet == request_.hostHandle) titles.push_back(page.title);
    return titles;
  }

  std::unique_ptr<GNT40Driver> driver_;
  std::unique_ptr<GAttributeComposite> settings_;
  SheetRequest request_;
};

TEST_F(GCPSOSUITest, ProvidersFillTheirPagesInOrderAndTheHostGetsThem) {
  g_providers[0].announce = g_providers[0].fill = 6;
  g_providers[1].announce = g_providers[1].fill = 2;
  GCPSOSUI bridge;
  // 6 + 2 pages. The count is sized by the announce pass, then filled by the second pass.
  EXPECT_EQ(bridge.OpenSheet(&request_, 0), 8);
  EXPECT_EQ(bridge.GetProviderCount(), 2);
  ASSERT_NE(request_.uiData, nullptr);
  GUIData* data = request_.uiData;
  EXPECT_EQ(data->size, static_cast<int>(sizeof(GUIData)));
  EXPECT_EQ(data->host, driver_.get());
  EXPECT_EQ(data->settings, settings_.get());
  EXPECT_EQ(data->request, &request_);
  EXPECT_EQ(data->sheetKind, 3);
  EXPECT_EQ(data->pageCount, 8);
  EXPECT_EQ(std::u16string(data->printerName), u"Front Desk");
  EXPECT_EQ(std::u16string(data->driverName), u"Quarrin 4700");
  EXPECT_EQ(std::u16string(data->portName), u"LPT1:");
  // The first provider fills from 0, and the second starts right after the six slots the first
  // announced.
  EXPECT_EQ(g_providers[0].starts, std::vector<int16_t>{0});
  EXPECT_EQ(g_providers[1].starts, std::vector<int16_t>{6});
  const std::vector<std::u16string> expected = {u"A 0", u"A 1", u"A 2", u"A 3", u"A 4", u"A 5", u"B 0", u"B 1"};
  EXPECT_EQ(HostTitles(), expected);
  // Every page carries its link and the bridge's page callback.
  for (int i = 0; i < data->pageCount; ++i) {
    const PROPSHEETPAGEW& page = data->pages[i];
    EXPECT_EQ(page.dwSize, sizeof(PROPSHEETPAGEW));
    EXPECT_NE(page.dwFlags & PSP_USECALLBACK, 0u);
    EXPECT_EQ(page.pfnCallback, &GCPSOSUI::PropPageCallback);
    auto* link = reinterpret_cast<PageLink*>(page.lParam);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->data, data);
    // Each page's link holds the handle the host gave the page at the same index, so pages reach
    // the host in array order.
    EXPECT_EQ(link->pageHandle, w32test::SheetPages()[static_cast<size_t>(i)].page);
  }
  EXPECT_EQ(bridge.CloseSheet(&request_), 0);
  // CloseSheet frees the page data and clears uiData. Each provider is destroyed exactly once.
  EXPECT_EQ(request_.uiData, nullptr);
  EXPECT_EQ(g_providers[0].destroyed, 1);
  EXPECT_EQ(g_providers[1].destroyed, 1);
}

TEST_F(GCPSOSUITest, ProviderThatFillsMoreThanItAnnouncedLosesItsPages) {
  g_providers[0].announce = g_providers[0].fill = 6;
  g_providers[1].announce = 2;
  g_providers[1].fill = 3;
  GCPSOSUI bridge;
  // The second provider's fill of 3 overruns its announced 2, so all its pages are dropped and it
  // is destroyed at once. Only the first provider's 6 remain.
  EXPECT_EQ(bridge.OpenSheet(&request_, 0), 6);
  EXPECT_EQ(g_providers[1].destroyed, 1);
  EXPECT_EQ(HostTitles().size(), 6u);
  bridge.CloseSheet(&request_);
}

TEST_F(GCPSOSUITest, RequestOfAnotherSizeOrWithoutPagesOpensNothing) {
  GCPSOSUI bridge;
  // Any size other than sizeof(SheetRequest) is refused before any GUIData is made.
  request_.size = 56;
  EXPECT_EQ(bridge.OpenSheet(&request_, 0), 0);
  EXPECT_EQ(request_.uiData, nullptr);
  request_.size = sizeof(SheetRequest);
  EXPECT_EQ(bridge.OpenSheet(&request_, 0), 0);  // the providers announce no pages
  EXPECT_TRUE(w32test::SheetPages().empty());
  // Closing after an open that produced no pages is allowed and leaves uiData null.
  bridge.CloseSheet(&request_);
  EXPECT_EQ(request_.uiData, nullptr);
}

TEST_F(GCPSOSUITest, LastPageTitleChoosesTheStartPage) {
  g_providers[0].announce = g_providers[0].fill = 3;
  GAttributeComposite* last = Group(GFeatureIds::kDocumentSettings2);
  // The stored last-page title is matched against the filled titles. "A 2" is the third page, so
  // the host starts on page index 2.
  last->AddChild(Text(GFeatureIds::kLastPageTitle, "A 2"));
  settings_->AddChild(last);
  GCPSOSUI bridge;
  ASSERT_EQ(bridge.OpenSheet(&request_, 0), 3);
  ASSERT_EQ(w32test::SheetPages().size(), 3u);
  EXPECT_EQ(w32test::SheetStartPage(request_.hostHandle), w32test::SheetPages()[2].page);
  bridge.CloseSheet(&request_);
}

TEST_F(GCPSOSUITest, PageCallbackMarksCreationAndHandsReplacedSettingsBack) {
  g_providers[0].announce = g_providers[0].fill = 1;
  GCPSOSUI bridge;
  ASSERT_EQ(bridge.OpenSheet(&request_, 0), 1);
  PROPSHEETPAGEW* page = &request_.uiData->pages[0];
  auto* link = reinterpret_cast<PageLink*>(page->lParam);
  // PSPCB_CREATE answers 1 and marks the page's link as created.
  EXPECT_EQ(GCPSOSUI::PropPageCallback(nullptr, PSPCB_CREATE, page), 1u);
  EXPECT_EQ(link->created, 1);
  // The session replaced the settings during the sheet.
  std::unique_ptr<GAttributeComposite> replaced(Group(360));
  request_.uiData->settings = replaced.get();
  // PSPCB_RELEASE answers 0, marks the link as released, and copies the settings pointer in uiData
  // back into the request. The request then points at the replacement tree.
  EXPECT_EQ(GCPSOSUI::PropPageCallback(nullptr, PSPCB_RELEASE, page), 0u);
  EXPECT_EQ(link->released, 1);
  EXPECT_EQ(request_.settings, replaced.get());
  bridge.CloseSheet(&request_);
}

TEST_F(GCPSOSUITest, SinglePageModeAsksTheFirstProviderWithTheMode) {
  g_providers[0].fill = 1;
  GCPSOSUI bridge;
  // The mode value goes to the first provider in place of a start index, and the page array has a
  // single slot. The second provider is never called.
  EXPECT_EQ(bridge.OpenSheet(&request_, DialogIds::kPromptPageMode), 1);
  EXPECT_EQ(request_.uiData->pageCount, 1);
  EXPECT_EQ(g_providers[0].starts, std::vector<int16_t>{DialogIds::kPromptPageMode});
  EXPECT_TRUE(g_providers[1].starts.empty());
  bridge.CloseSheet(&request_);
}

// The single page reaches the host only when the provider filled it: a
// provider that refuses the mode shows nothing, and nothing is counted.
TEST_F(GCPSOSUITest, SinglePageModeCountsThePageOnlyWhenTheProviderFilledIt) {
  struct Case {
    int16_t fill;
    int16_t opened;
    size_t hostPages;
  };
  // Filling 1 page opens 1 and shows it. A fill of 0 or -1 opens nothing and adds no host page.
  for (const Case c : {Case{1, 1, 1}, Case{0, 0, 0}, Case{-1, 0, 0}}) {
    SCOPED_TRACE(c.fill);
    // Host pages accumulate over the loop, because the reset happens only in SetUp, so each pass
    // counts from its own starting size.
    const size_t before = w32test::SheetPages().size();
    g_providers[0].fill = c.fill;
    GCPSOSUI bridge;
    EXPECT_EQ(bridge.OpenSheet(&request_, DialogIds::kSecondPromptPageMode), c.opened);
    EXPECT_EQ(w32test::SheetPages().size() - before, c.hostPages);
    bridge.CloseSheet(&request_);
  }
}

// Counts the INIT calls the sheet function receives, which is one for each run of a sheet of the
// bridge's own.
LONG g_runs = 0;
LONG CountingSheet(PROPSHEETUI_INFO* info, LPARAM) {
  if (info->Reason == PROPSHEETUI_REASON_INIT) ++g_runs;
  return 1;
}

TEST_F(GCPSOSUITest, WithoutHostTheBridgeRunsASheetOfItsOwn) {
  g_providers[0].announce = g_providers[0].fill = 1;
  // With no host callback, OpenSheet runs the request's sheet function itself and answers that
  // sheet's result.
  request_.hostCallback = nullptr;
  request_.sheetFunction = &CountingSheet;
  g_runs = 0;
  GCPSOSUI bridge;
  EXPECT_EQ(bridge.OpenSheet(&request_, 0), CPSUI_OK);
  EXPECT_EQ(g_runs, 1);
  // With CPSUI_CANCEL queued as the next sheet result, the OpenSheet that follows answers 0.
  w32test::QueueSheetResult(CPSUI_CANCEL);
  bridge.CloseSheet(&request_);
  EXPECT_EQ(bridge.OpenSheet(&request_, 0), 0);
  bridge.CloseSheet(&request_);
}

TEST_F(GCPSOSUITest, ConfigToSettingsAnswersTheLastNonZeroResult) {
  // No sheet is opened. ConfigToSettings reaches the providers named in data.settings by itself.
  GUIData data;
  data.size = sizeof(GUIData);
  data.settings = settings_.get();
  GCPSOSUI bridge;
  // Providers answer in list order and the last nonzero answer wins: 0 and 0 give 0, 3 and 0 give
  // 3, 3 and 4 give 4.
  EXPECT_EQ(bridge.ConfigToSettings(&data), 0);
  g_providers[0].configAnswer = 3;
  EXPECT_EQ(bridge.ConfigToSettings(&data), 3);
  g_providers[1].configAnswer = 4;
  EXPECT_EQ(bridge.ConfigToSettings(&data), 4);
}

TEST(GExtensionUIManagerTest, ProviderMustAnswerVersionTwoAndExportEveryEntry) {
  w32test::Reset();
  InstallProvider<0>(u"C:\\WINDOWS\\SYSTEM32\\GOOD.DLL");
  // PARTIAL.DLL lacks UI_SETTINGSTOCONFIG. OLD.DLL exports only the version entry, and that
  // answers 1.
  InstallProvider<0>(u"C:\\WINDOWS\\SYSTEM32\\PARTIAL.DLL", false);
  w32test::ModuleSpec old;
  old.name = u"C:\\WINDOWS\\SYSTEM32\\OLD.DLL";
  old.exports["UI_INTERFACEVERSION"] = w32test::Export(&OldVersion);
  w32test::InstallModule(old);
  EXPECT_EQ(GExtensionUIManager(RWWString(u"GOOD.DLL")).IsLoaded(), 1);
  EXPECT_EQ(GExtensionUIManager(RWWString(u"PARTIAL.DLL")).IsLoaded(), 0);
  GExtensionUIManager oldProvider{RWWString(u"OLD.DLL")};
  EXPECT_EQ(oldProvider.IsLoaded(), 0);
  // An unloaded provider's Initialize answers 0, even with null data.
  EXPECT_EQ(oldProvider.Initialize(nullptr, 0), 0);
  // A provider that fails to load leaves no reference behind.
  EXPECT_EQ(w32test::ModuleLoadCount(u"C:\\WINDOWS\\SYSTEM32\\OLD.DLL"), 0u);
  // The built-in host of extension pages loads by its name alone.
  EXPECT_EQ(GExtensionUIManager(RWWString(u"GExtensionUIManager")).IsLoaded(), 1);
  // This test has no fixture, so it resets the installed modules itself.
  w32test::Reset();
}

}  // namespace
