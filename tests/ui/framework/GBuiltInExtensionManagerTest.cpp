// The built-in host of driver-extension pages, selected by the provider
// name "GExtensionUIManager": it reads the extension records of the
// settings, loads the extensions that have pages from the driver directory
// and copies their pages into the sheet; extension pages reach their
// settings through the manager they are given.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/GUIServices.h"
#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "support/shared/AttributeBuilders.h"
#include "support/shared/ScopedUpwardServices.h"
#include "support/shared/ScriptedFactory.h"
#include "ui/framework/GBuiltInExtensionManager.h"
#include "ui/framework/GCPSOSUI.h"
#include "ui/framework/GExtensionUIManager.h"
#include "ui/framework/QVDrvInterface.h"
#include "w32test/Testing.h"

namespace {

using namespace GFeatureIds;

// The registry records below name only the file QVEXTUI.DLL, while ModuleLoadCount and
// InstalledModule are keyed by this full path, so each check against it shows where the manager
// loaded the extension from.
constexpr char16_t kExtensionPath[] = u"C:\\Drivers\\QVEXTUI.DLL";

using qvtest::Group;
using qvtest::Text;
using qvtest::Value;

// The fake extension: two pages, each with its template; what it saw.
INT_PTR ExtensionPageProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
// Counts calls to Release. SetUp resets it, so each test sees only the releases its own Destroy or
// CloseSheet caused.
int g_releases = 0;
// Holds the five bytes the page function read for "ext.one". It stays empty when that read does
// not answer kResultDone.
std::string g_settingsSeen;
// Every call reports two pages through count. With null records that is all it does, which is the
// announce pass. Otherwise it fetches the UI table through the query entry, reads the settings,
// fills both records and answers 0. It answers 1 when no table can be had.
int Pages(uint16_t* count, ExtensionPageRecord* records, void* queryInterface, void* uiContext) {
  *count = 2;
  // A null record array only asks how many pages there are, so no settings are read and no table
  // is fetched.
  if (records == nullptr) return 0;
  // The page function gets the module's query entry and reads its settings
  // through the UI context it was given.
  QVDrvUITable table{};
  // A null query entry, or a nonzero answer from it, gives 1 with the records left unfilled.
  if (queryInterface == nullptr ||
      reinterpret_cast<int (*)(int16_t, void*)>(queryInterface)(kUIInterfaceId, &table) != 0) {
    return 1;
  }
  char buffer[50] = {};
  // Five bytes match the "ABCDE" stored for slot 0 in SetUp. The context is passed back as
  // received, so the manager can find its own stored record.
  if (table.getExtSettings(buffer, 5, "ext.one", uiContext) == kResultDone) g_settingsSeen.assign(buffer, 5);
  for (int i = 0; i < 2; ++i) {
    records[i].dwFlags = 0x20;
    // The template is a resource id carried in the pointer field. Records 0 and 1 get 100 and 101,
    // which the tests read back as integers.
    records[i].pszTemplate = reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(100 + i));
    records[i].pfnDlgProc = &ExtensionPageProc;
  }
  return 0;
}
// Answers 7 so a test can tell that Destroy's result came from this call.
int Release(void*) {
  ++g_releases;
  return 7;
}
// Only kExtensionPageInterface is answered. Any other id gets 5 and leaves the table untouched.
int16_t QueryInterface(int32_t id, void* table) {
  if (id != kExtensionPageInterface) return 5;
  *static_cast<ExtensionPageTable*>(table) = {&Pages, &Release};
  return 0;
}

// One registry record. The slot goes into kExtensionIndex, the key the stored settings list uses,
// so slot 0 pairs "ext.one" with the "ABCDE" record.
GAttributeComposite* Extension(int16_t slot, const char* id, int16_t flags, const char* module) {
  return Group(0, {Text(kExtensionVendor, "Vendor"), Text(kExtensionId, id), Text(kExtensionVersion, "1.0"),
                   Value(kExtensionFlags, flags), Text(kExtensionUIModuleName, module),
                   Text(kExtensionModuleName, "QVEXTRT.DLL"), Value(kExtensionIndex, slot)});
}

class GBuiltInExtensionManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w32test::Reset();
    g_releases = 0;
    g_settingsSeen.clear();
    // Points the upward services' factory at the scripted one for the length of the test. TearDown
    // restores the previous services.
    services_.Change([&](GUpwardServices& s) { s.factory = &factory_; });
    w32test::ModuleSpec extension;
    extension.name = kExtensionPath;
    extension.exports["QVExt_QueryInterface"] = w32test::Export(&QueryInterface);
    // Only QVEXTUI.DLL is installed, with its query entry. MISSING.DLL is never installed, so the
    // "ext.lost" record's module cannot load.
    w32test::InstallModule(extension);

    // The records are: ext.one (slot 0, has pages), ext.far (slot 5, has pages), ext.quiet (no
    // pages flag) and ext.lost (has pages, module missing). The expected total of 2 equals one
    // extension's worth of pages from Pages.
    auto* registry = Group(987, {Extension(0, "ext.one", kExtensionHasPages, "QVEXTUI.DLL"),
                                 Extension(5, "ext.far", kExtensionHasPages, "QVEXTUI.DLL"),
                                 Extension(1, "ext.quiet", 0, "QVEXTUI.DLL"),
                                 Extension(2, "ext.lost", kExtensionHasPages, "MISSING.DLL")});
    // The stored settings list holds one record: index 0 with the text "ABCDE".
    auto* stored = Group(kExtensionSettingsList,
                         {Group(0, {Value(kExtensionIndex, 0), Text(kExtensionSettingsText, "ABCDE")})});
    // The root group holds the registry group and the settings group side by side. The manager
    // reads the extension records from the first and their stored texts from the second.
    settings_.reset(Group(360, {Group(kExtensionRegistryGroup, {registry}), Group(kExtensionSettingsGroup, {stored})}));
    data_.size = sizeof(GUIData);
    data_.settings = settings_.get();
    // Kind 3 is the sheet that gets extension pages. The third test shows that kinds 4, 7 and 0
    // get none.
    data_.sheetKind = 3;
  }
  void TearDown() override {
    services_.Restore();
    w32test::Reset();
  }

  qvtest::ScriptedFactory factory_;
  qvtest::ScopedUpwardServices services_;
  std::unique_ptr<GAttributeComposite> settings_;
  GUIData data_;
};

TEST_F(GBuiltInExtensionManagerTest, ExtensionPagesAreAnnouncedAndCopiedIntoTheSheet) {
  // Creating the provider under this name gives the built-in manager, with no provider DLL to
  // load.
  GExtensionUIManager provider{RWWString(u"GExtensionUIManager")};
  ASSERT_EQ(provider.IsLoaded(), 1);
  // Only the extension with pages whose module loads adds any; slot 5 is
  // ignored.
  ASSERT_EQ(provider.Initialize(&data_, 0), 2);
  ASSERT_NE(provider.GetBuiltIn(), nullptr);
  EXPECT_EQ(provider.GetBuiltIn()->GetCount(), 3);
  // Three records name QVEXTUI.DLL, yet after the announce pass the module holds a single load
  // reference.
  EXPECT_EQ(w32test::ModuleLoadCount(kExtensionPath), 1u);

  // Four zeroed slots with the start index 1 below. Slots 0 and 3 must stay empty, so pages are
  // written only from the start index and only for as many pages as were announced.
  std::vector<PROPSHEETPAGEW> pages(4, PROPSHEETPAGEW{});
  data_.pages = pages.data();
  data_.pageCount = 4;
  EXPECT_EQ(provider.Initialize(&data_, 1), 2);
  HMODULE extension = w32test::InstalledModule(kExtensionPath);
  EXPECT_EQ(pages[0].hInstance, nullptr);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(pages[i].hInstance, extension);
    // For i = 1 and 2 this gives 100 and 101, the templates Pages wrote into its records 0 and 1,
    // in the same order.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pages[i].pszTemplate), static_cast<uintptr_t>(99 + i));
    EXPECT_EQ(pages[i].pfnDlgProc, &ExtensionPageProc);
    EXPECT_EQ(pages[i].dwFlags, 0x20u);
  }
  EXPECT_EQ(pages[3].hInstance, nullptr);
  EXPECT_EQ(g_settingsSeen, "ABCDE");

  // Destroy releases the extension and unloads it.
  EXPECT_EQ(provider.Destroy(&data_), 7);
  EXPECT_EQ(g_releases, 1);
  EXPECT_EQ(w32test::ModuleLoadCount(kExtensionPath), 0u);
}

// With two slots and start 1, the extension's second page would fall at index 2, past pageCount,
// so it is not written. Initialize still answers 2.
TEST_F(GBuiltInExtensionManagerTest, PagesPastThePageArrayAreNotCopied) {
  GBuiltInExtensionManager manager;
  ASSERT_EQ(manager.Initialize(&data_, 0), 2);
  std::vector<PROPSHEETPAGEW> pages(2, PROPSHEETPAGEW{});
  data_.pages = pages.data();
  data_.pageCount = 2;
  EXPECT_EQ(manager.Initialize(&data_, 1), 2);
  EXPECT_EQ(pages[0].hInstance, nullptr);
  EXPECT_NE(pages[1].hInstance, nullptr);
  manager.Destroy(&data_);
}

// Each loop pass uses a fresh manager. For any kind other than 3, Initialize answers 0 and never
// loads the extension module.
TEST_F(GBuiltInExtensionManagerTest, DeviceSheetsAndOtherSheetsGetNoExtensionPages) {
  for (int kind : {4, 7, 0}) {
    data_.sheetKind = kind;
    GBuiltInExtensionManager manager;
    EXPECT_EQ(manager.Initialize(&data_, 0), 0) << kind;
    EXPECT_EQ(w32test::ModuleLoadCount(kExtensionPath), 0u);
  }
}

// The module installed here has no QVExt_QueryInterface, so it yields no pages. Destroy then
// answers 1 because there is no Release to call, and the module is still unloaded.
TEST_F(GBuiltInExtensionManagerTest, ExtensionWithoutItsEntryAddsNoPagesAndDestroyReportsNoRelease) {
  w32test::ModuleSpec bare;
  bare.name = kExtensionPath;
  // Installed under the same path as SetUp's module; the expectations below take it to replace
  // that module.
  w32test::InstallModule(bare);
  GBuiltInExtensionManager manager;
  EXPECT_EQ(manager.Initialize(&data_, 0), 0);
  EXPECT_EQ(manager.Destroy(&data_), 1);
  EXPECT_EQ(w32test::ModuleLoadCount(kExtensionPath), 0u);
}

TEST_F(GBuiltInExtensionManagerTest, SettingsWrittenByAPageReachTheStoredRecordAndTheContext) {
  GBuiltInExtensionManager manager;
  ASSERT_EQ(manager.Initialize(&data_, 0), 2);
  // The manager's own address serves as the UI context. A write through it reaches slot 0's stored
  // record, and a read of exactly three bytes gets the text back.
  EXPECT_EQ(QVDrv_UISetExtSettings("XYZ", 3, "ext.one", &manager), kResultDone);
  char buffer[3] = {};
  EXPECT_EQ(QVDrv_UIGetExtSettings(buffer, 3, "ext.one", &manager), kResultDone);
  EXPECT_EQ(std::string(buffer, 3), "XYZ");
  // Slot 0's stored text is replaced with the 1-byte "Q", so the 3-byte read below answers
  // kResultBufferLong rather than kResultDone.
  manager.SetExtensionSettings(0, RWCString("Q"));
  EXPECT_EQ(QVDrv_UIGetExtSettings(buffer, 3, "ext.one", &manager), kResultBufferLong);
  manager.Destroy(&data_);
}

TEST_F(GBuiltInExtensionManagerTest, ABridgeNamingTheBuiltInProviderHandsTheExtensionPagesToTheHost) {
  // Naming "GExtensionUIManager" among the UI providers makes the bridge build the built-in
  // manager in place of loading a DLL.
  settings_->AddChild(Group(kUIProviders, {Text(0, "GExtensionUIManager")}));
  SheetRequest request;
  request.size = sizeof(SheetRequest);
  request.settings = settings_.get();
  request.sheetKind = 3;
  // A host handle and a host callback make the bridge hand its pages to the host instead of
  // running a sheet of its own.
  request.hostHandle = w32test::NewHostSheet();
  request.hostCallback = w32test::HostFunction();
  GCPSOSUI bridge;
  EXPECT_EQ(bridge.OpenSheet(&request, 0), 2);
  HMODULE extension = w32test::InstalledModule(kExtensionPath);
  std::vector<uintptr_t> templates;
  for (const auto& page : w32test::SheetPages()) {
    EXPECT_EQ(page.record.hInstance, extension);
    templates.push_back(reinterpret_cast<uintptr_t>(page.record.pszTemplate));
  }
  // The host received exactly the extension's two pages, in record order.
  EXPECT_EQ(templates, (std::vector<uintptr_t>{100, 101}));
  // CloseSheet destroys the built-in manager, which releases the extension once and unloads it.
  EXPECT_EQ(bridge.CloseSheet(&request), 0);
  EXPECT_EQ(g_releases, 1);
  EXPECT_EQ(w32test::ModuleLoadCount(kExtensionPath), 0u);
}

}  // namespace
