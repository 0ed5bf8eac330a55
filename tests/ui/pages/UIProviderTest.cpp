// The module's own UI provider: how many pages each sheet kind announces,
// which pages pass 2 fills and where, what it refuses to fill, what
// UIDestroy releases, and what UIConfigToSettings takes from the printer's
// discovered configuration into the installable options.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "driver/GUIServices.h"
#include "model/GAttributeComposite.h"
#include "model/GBin.h"
#include "model/GConfiguration.h"
#include "model/GCountedPtr.h"
#include "model/GFeatureIds.h"
#include "model/GPaperHandlingDevice.h"
#include "model/GPeripheral.h"
#include "model/GRangeAttribute.h"
#include "model/GSettingQuery.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "model/MPersistentIterator.h"
#include "resources/DialogIds.h"
#include "resources/StringTable.h"
#include "support/shared/DriverInstanceTestSupport.h"
#include "support/shared/RecordingPeripheral.h"
#include "ui/framework/GCPSOSUI.h"
#include "ui/framework/GPropertyPage.h"
#include "support/shared/AttributeBuilders.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/UIProvider.h"
#include "ui/pages/ValueNameIds.h"
#include "w32test/Testing.h"

namespace {

using namespace GFeatureIds;

// The module name SetUp installs and Host reports by default; the missing-library test only works
// because it renames Host::library to a name that was never installed.
constexpr char16_t kUILibrary[] = u"QVRESUI.DLL";

using qvtest::Group;
using qvtest::Text;
using qvtest::Value;

// A host whose resource library is the test's.
class Host : public qvtest::TestDriverInstance {
 public:
  // Reads library on every call, so a test can change library after SetUp and the next
  // UIInitialize loads from the new path.
  RWWString GetResourceModulePath() override { return RWWString(library.c_str()); }
  std::u16string library = kUILibrary;
};

// ---- Page assembly ----

class UIProviderPagesTest : public ::testing::Test {
 protected:
  // The string table is installed before the model is built because pass 2 loads page titles from
  // it. The printer sits under the kDeviceEntry id, and the settings hold only a paper size. data_
  // points at fixture members, so it is valid only while the fixture lives. The case loops call
  // SetUp again by hand so that each case starts from a fresh model.
  void SetUp() override {
    w32test::Reset();
    w32test::ModuleSpec spec;
    spec.name = kUILibrary;
    spec.strings = ModuleStringTable();
    w32test::InstallModule(spec);

    // The device model: the printer entry whose configuration says whether
    // the PS page is shown.
    auto* model = Group(900);
    const int32_t entry = kDeviceEntry;
    printer_ = new qvtest::RecordingPeripheral;
    printer_->SetFeatureId(entry);
    model->AddChild(printer_);
    host_.SetDeviceModel(model);
    // reset drops any settings group left by an earlier SetUp call in a case loop.
    settings_.reset(Group(360, {Value(kPaperSize, 1)}));

    data_.size = sizeof(GUIData);
    data_.host = &host_;
    data_.settings = settings_.get();
    data_.printer = model;
    data_.accessFlags = GUIAccess::kChangesAllowed;
  }
  void TearDown() override {
    // UIDestroy runs before FreePages and before w32test::Reset, so page objects and the session
    // are released while the module still exists. It also runs for tests that built nothing.
    UIDestroy(&data_);
    FreePages();
    w32test::Reset();
  }

  // Adds the configuration value that the page assembly reads as showing the PS page. Without it,
  // kinds 3 and 7 announce one page fewer.
  void EnablePSPage() { printer_->GetConfiguration()->AddChild(Value(592, 1)); }

  // The pages and links the bridge allocates for pass 2.
  void AllocatePages(int16_t count) {
    // assign discards earlier pages and links, so the prompt-mode loop can allocate again. Each
    // link points back at data_ and is reached through its page's lParam, which is where the
    // provider stores the page object it builds.
    pages_.assign(count, PROPSHEETPAGEW{});
    links_.assign(count, PageLink{});
    for (int16_t i = 0; i < count; ++i) {
      pages_[i].dwSize = sizeof(PROPSHEETPAGEW);
      links_[i].size = sizeof(PageLink);
      links_[i].data = &data_;
      pages_[i].lParam = reinterpret_cast<LPARAM>(&links_[i]);
    }
    // pageCount is the size a start index is checked against. A test may lower it afterwards to
    // say the array has no room.
    data_.pages = pages_.data();
    data_.pageCount = count;
  }
  void FreePages() {
    for (PROPSHEETPAGEW& page : pages_) {
      // delete[] is applied only to real string pointers, never to an integer resource id. Nulling
      // the title lets FreePages run a second time, as the prompt loop and TearDown both do,
      // without deleting twice.
      if (page.pszTitle != nullptr && !IS_INTRESOURCE(page.pszTitle)) delete[] page.pszTitle;
      page.pszTitle = nullptr;
    }
  }
  // The dialog ids of the filled pages, 0 for a page left alone.
  std::vector<int> Templates() const {
    std::vector<int> ids;
    // pszTemplate holds the dialog id as an integer resource, so casting the pointer back gives
    // the id, for example 3000 for Finishing. A page left alone keeps 0.
    for (const PROPSHEETPAGEW& page : pages_) ids.push_back(static_cast<int>(reinterpret_cast<uintptr_t>(page.pszTemplate)));
    return ids;
  }
  std::vector<std::u16string> Titles() const {
    std::vector<std::u16string> titles;
    // A page without a title reads "-", so a whole array compares as one vector.
    for (const PROPSHEETPAGEW& page : pages_) titles.push_back(page.pszTitle != nullptr ? page.pszTitle : u"-");
    return titles;
  }

  Host host_;
  GPeripheral* printer_ = nullptr;
  std::unique_ptr<GAttributeComposite> settings_;
  GUIData data_;
  std::vector<PROPSHEETPAGEW> pages_;
  std::vector<PageLink> links_;
};

// The rows trace the counts: kind 3 gives 5 pages, or 6 with the PS value. Kind 1 gives 5, and
// kind 4 gives 2 either way. Kind 7 gives 7 or 8, and kinds 0 and 8 give none. No row leaves a
// session behind.
TEST_F(UIProviderPagesTest, FirstPassAnnouncesThePagesOfTheSheetKind) {
  struct Case {
    int sheetKind;
    bool psPage;
    int16_t pages;
  };
  const Case cases[] = {{3, false, 5}, {3, true, 6}, {1, false, 5}, {4, false, 2}, {4, true, 2},
                        {7, false, 7}, {7, true, 8}, {0, false, 0}, {8, false, 0}};
  for (const Case& c : cases) {
    SetUp();
    if (c.psPage) EnablePSPage();
    data_.sheetKind = c.sheetKind;
    EXPECT_EQ(UIInitialize(&data_, 0), c.pages) << "kind " << c.sheetKind << " ps " << c.psPage;
    // The first pass builds nothing.
    EXPECT_EQ(data_.providerData, nullptr);
  }
}

// With the PS value and kind 7, filling from index 1 of ten pages puts the eight pages at indices
// 1 to 8. Indices 0 and 9 keep template 0, and only five of the eight pages carry a title.
TEST_F(UIProviderPagesTest, SecondPassFillsDocumentPagesBeforeDevicePagesFromTheStartIndex) {
  EnablePSPage();
  data_.sheetKind = 7;
  AllocatePages(10);
  ASSERT_EQ(UIInitialize(&data_, 1), 8);
  EXPECT_EQ(Templates(), (std::vector<int>{0, 3000, 6000, 2000, 4000, 6500, 1000, 12000, 7000, 0}));
  EXPECT_EQ(Titles(), (std::vector<std::u16string>{u"-", u"Finishing", u"Effects", u"Paper", u"Destination", u"-",
                                                    u"Basics", u"-", u"-", u"-"}));
  // Pass 2 loaded the resource module. Each filled page uses that instance, gets a page object
  // through its link and shares PropertyPageProc, while index 0, outside the range, gets no
  // object.
  HINSTANCE resources = GetUIResourceInstance();
  ASSERT_NE(resources, nullptr);
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(pages_[i].hInstance, resources) << i;
    EXPECT_NE(links_[i].pageObject, nullptr) << i;
    EXPECT_EQ(pages_[i].pfnDlgProc, &GPropertyPage::PropertyPageProc) << i;
  }
  EXPECT_EQ(links_[0].pageObject, nullptr);
  ASSERT_NE(UIProviderSession(&data_), nullptr);

  // Destroy releases the page objects and the session, and the library.
  EXPECT_EQ(UIDestroy(&data_), 0);
  for (const PageLink& link : links_) EXPECT_EQ(link.pageObject, nullptr);
  EXPECT_EQ(data_.providerData, nullptr);
  EXPECT_EQ(GetUIResourceInstance(), nullptr);
}

TEST_F(UIProviderPagesTest, PagesThatDoNotFitThePageArrayAreNotFilled) {
  data_.sheetKind = 3;
  struct Case {
    int16_t pageCount;
    int16_t start;
  };
  // A start near the end or before the array is refused.
  const Case cases[] = {{1, 0}, {5, 1}, {6, 2}, {5, -1}};
  for (const Case& c : cases) {
    AllocatePages(c.pageCount);
    EXPECT_EQ(UIInitialize(&data_, c.start), 0) << c.pageCount << " " << c.start;
    for (const PROPSHEETPAGEW& page : pages_) EXPECT_EQ(page.hInstance, nullptr);
    EXPECT_EQ(data_.providerData, nullptr);
  }
}

// The prompt modes of manual two-sided printing give the one instruction
// page; without a page, or asked again before UIDestroy, none.
TEST_F(UIProviderPagesTest, ThePromptModesFillTheInstructionPage) {
  data_.sheetKind = 3;
  // Each prompt mode fills exactly one page, with template 11545, even though kind 3 would
  // otherwise give five. A second fill before UIDestroy returns 0, and UIDestroy frees the module
  // so the next mode starts clean.
  for (int16_t mode : {DialogIds::kPromptPageMode, DialogIds::kSecondPromptPageMode}) {
    SCOPED_TRACE(mode);
    AllocatePages(1);
    ASSERT_EQ(UIInitialize(&data_, mode), 1);
    EXPECT_EQ(Templates(), std::vector<int>{11545});
    EXPECT_NE(pages_[0].pfnDlgProc, nullptr);
    EXPECT_EQ(pages_[0].hInstance, GetUIResourceInstance());
    EXPECT_EQ(UIInitialize(&data_, mode), 0) << "a second fill before UIDestroy";
    EXPECT_EQ(UIDestroy(&data_), 0);
    EXPECT_EQ(GetUIResourceInstance(), nullptr);
    FreePages();
  }
  AllocatePages(1);
  // The page exists in memory, but a pageCount of 0 declares no room, so the prompt mode fills
  // nothing and the template stays 0.
  data_.pageCount = 0;
  EXPECT_EQ(UIInitialize(&data_, DialogIds::kPromptPageMode), 0);
  EXPECT_EQ(Templates(), std::vector<int>{0});
}

TEST_F(UIProviderPagesTest, WithoutTheResourceLibraryNothingIsBuilt) {
  // The new name was never installed with w32test, so loading fails: UIInitialize returns 0,
  // touches no page and keeps no session.
  host_.library = u"MISSING.DLL";
  data_.sheetKind = 3;
  AllocatePages(5);
  EXPECT_EQ(UIInitialize(&data_, 0), 0);
  EXPECT_EQ(Templates(), std::vector<int>(5, 0));
  EXPECT_EQ(data_.providerData, nullptr);
}

// Each table answers 0xFFFF for a key it lacks, whether a gap such as output kind 1, a key past
// the end, or a negative key. LookupSourceNameId gives 0xFFFF for source 6 with a null second
// argument.
TEST_F(UIProviderPagesTest, ValueNamesOfTheSharedMaps) {
  EXPECT_EQ(OutputDeviceKindNameId(0), 11150);
  EXPECT_EQ(OutputDeviceKindNameId(5), 11157);
  EXPECT_EQ(OutputDeviceKindNameId(1), 0xFFFF);
  EXPECT_EQ(ResolutionNameId(2), 12122);
  EXPECT_EQ(ResolutionNameId(7), 0xFFFF);
  EXPECT_EQ(ResolutionNameId(-1), 0xFFFF);
  EXPECT_EQ(BookletNameId(0), 11032);
  EXPECT_EQ(BookletNameId(10), 13525);
  EXPECT_EQ(BookletNameId(14), 13624);
  EXPECT_EQ(BookletNameId(15), 0xFFFF);
  EXPECT_EQ(PageOrderNameId(3), 11050);
  EXPECT_EQ(PageOrderNameId(4), 0xFFFF);
  EXPECT_EQ(LookupSourceNameId(6, nullptr), 0xFFFF);
}

// ---- Taking the discovered configuration ----

GPaperHandlingDevice* Device(const char* name, int32_t kind, int32_t installable, int32_t installed) {
  const int32_t id = 91;
  auto* device = new GPaperHandlingDevice(RWCString(name), kind, installable, installed, 0, 0, &id);
  return device;
}

GBin* Bin(const char* name, int16_t type) {
  const int32_t id = 92;
  return new GBin(RWCString(name), type, &id);
}

// An output device whose option 3 holds bins of the types 1 to 5 and 17,
// 18.
GPaperHandlingDevice* Mailbox(const char* name) {
  // Installable and installed are both 1, so the mailbox counts as an installed accessory; its
  // bins hang under option 3.
  GPaperHandlingDevice* device = Device(name, GPaperHandlingDevice::kOutputDevice, 1, 1);
  const int32_t option = 93;
  auto* bins = new GAttributeComposite(&option);
  const char* names[] = {"Top", "Rear", "Stapler", "Bin 1", "Bin 2"};
  for (int16_t i = 0; i < 5; ++i) bins->AddChild(Bin(names[i], static_cast<int16_t>(i + 1)));
  bins->AddChild(Bin("Bin 14", 17));
  bins->AddChild(Bin("Bin 15", 18));
  device->SetOption(3, GCountedPtr(bins));
  return device;
}

class UIConfigToSettingsTest : public ::testing::Test {
 public:
  // The same model shape as the pages fixture, but model_ owns it. The discovered group carries
  // state 2 and values that all differ from the starting options, so any copy shows. devices_
  // starts empty.
  void SetUp() override {
    const int32_t entry = kDeviceEntry;
    auto* model = Group(900);
    printer_ = new qvtest::RecordingPeripheral;
    printer_->SetFeatureId(entry);
    model->AddChild(printer_);
    model_.reset(model);
    discovered_ = Group(kAutoConfiguration, {Value(kAutoConfigurationState, 2), Value(kDiscoveredDuplexUnit, 1),
                                             Value(kDiscoveredPlurexMode, 1), Value(kDiscoveredHardDisk, 3)});
    const int32_t workSpace = kDriverWorkSpaceSetting;
    discovered_->AddChild(new GRangeAttribute(100, 3200, 50, 1600, &workSpace));
    discovered_->AddChild(Group(kDiscoveredMediaNames, {Text(0, "Glossy"), Text(0, "Bond")}));
    devices_ = Group(kPaperHandlingDevices);
    discovered_->AddChild(devices_);
    printer_->GetConfiguration()->AddChild(discovered_);

    options_ = Group(kInstallableOptions, {Value(kAutoConfigurationState, 0), Value(kDriverWorkSpace, 800),
                                           Value(kDuplexUnit, 0), Value(kCollationUnit, 0),
                                           Value(kPrinterHardDisk, 0), Text(kOptionalPaperSources, "K5202"),
                                           Value(kEnvFeeder, 1), Text(kAccessoryOutputBins, "K5203"),
                                           Group(kDiscoveredMediaNames, {Text(0, "Old")})});
    settings_.reset(Group(360, {options_}));
    data_.size = sizeof(GUIData);
    data_.settings = settings_.get();
    data_.printer = model_.get();
  }

  // -999 marks an absent id, so it cannot be confused with a stored 0.
  int Number(int32_t id) { return GSettingQuery::ShortOr(options_, id, -999); }
  std::string String(int32_t id) {
    RWCString text("<none>");
    GSettingQuery::TextAt(options_, id, &text);
    return std::string(text.Data(), text.Length());
  }
  std::vector<std::string> Names(int32_t id) {
    std::vector<std::string> names;
    MPersistentObject* list = GSettingQuery::Find(options_, id);
    if (list == nullptr) return names;
    // The caller owns and deletes the iterator. Children that are not text are skipped.
    MPersistentIterator* it = list->CreateIterator();
    while (it != nullptr && it->Advance()) {
      RWCString text;
      if (GSettingQuery::Text(it->Current(), &text)) names.emplace_back(text.Data(), text.Length());
    }
    delete it;
    return names;
  }

  std::unique_ptr<GAttributeComposite> model_;
  GPeripheral* printer_ = nullptr;
  GAttributeComposite* discovered_ = nullptr;
  GAttributeComposite* devices_ = nullptr;
  GAttributeComposite* options_ = nullptr;
  std::unique_ptr<GAttributeComposite> settings_;
  GUIData data_;
};

// With state 2 the discovered values replace the options: work space 1600 replaces 800, and duplex
// and collation become 1. Hard disk 3 is stored as 1, and the media names replace "Old". Because
// devices_ is empty, every accessory option is cleared.
TEST_F(UIConfigToSettingsTest, DiscoveredStateTwoIsCopiedIntoTheOptions) {
  EXPECT_EQ(UIConfigToSettings(&data_), 0);
  EXPECT_EQ(Number(kAutoConfigurationState), 2);
  EXPECT_EQ(Number(kDriverWorkSpace), 1600);
  EXPECT_EQ(Number(kDuplexUnit), 1);
  EXPECT_EQ(Number(kCollationUnit), 1);
  EXPECT_EQ(Number(kPrinterHardDisk), 1);
  EXPECT_EQ(Names(kDiscoveredMediaNames), (std::vector<std::string>{"Glossy", "Bond"}));
  // No installed accessory: the accessories are cleared.
  EXPECT_EQ(String(kOptionalPaperSources), "");
  EXPECT_EQ(Number(kEnvFeeder), 0);
  EXPECT_EQ(String(kAccessoryOutputBins), "");
}

TEST_F(UIConfigToSettingsTest, AnotherStateCopiesOnlyTheState) {
  // With state 1, the options keep 800, K5203 and feeder 1, and only the state is copied.
  static_cast<GValueAttribute*>(discovered_->FindById(kAutoConfigurationState))->SetValue(1);
  EXPECT_EQ(UIConfigToSettings(&data_), 0);
  EXPECT_EQ(Number(kAutoConfigurationState), 1);
  EXPECT_EQ(Number(kDriverWorkSpace), 800);
  EXPECT_EQ(String(kAccessoryOutputBins), "K5203");
  EXPECT_EQ(Number(kEnvFeeder), 1);
}

// The devices are taken in order. K5205 is not installed and is skipped. K5204 is the first
// installed output device, so it wins over K5206 and gives mode 3. Its bins of types 4, 5 and 17
// become the names, while types 1 to 3 and 18 are dropped. Tray 1 has installable 0.
TEST_F(UIConfigToSettingsTest, InstalledAccessoriesBecomeTheOptionsFirstOutputDeviceWins) {
  devices_->AddChild(Device("K5205", GPaperHandlingDevice::kOutputDevice, 1, 0));  // not installed
  devices_->AddChild(Mailbox("K5204"));
  devices_->AddChild(Device("K5206", GPaperHandlingDevice::kOutputDevice, 1, 1));
  devices_->AddChild(Device("K5209", GPaperHandlingDevice::kInputDevice, 1, 1));
  devices_->AddChild(Device("Tray 1", GPaperHandlingDevice::kInputDevice, 0, 1));  // built in
  devices_->AddChild(Device("K5208", GPaperHandlingDevice::kInputDevice, 1, 1));
  devices_->AddChild(Device("K5202", GPaperHandlingDevice::kInputDevice, 1, 1));
  EXPECT_EQ(UIConfigToSettings(&data_), 0);
  EXPECT_EQ(String(kAccessoryOutputBins), "K5204");
  EXPECT_EQ(Number(kOutputAccessoryMode), 3);
  EXPECT_EQ(Names(kDiscoveredBinNames), (std::vector<std::string>{"Bin 1", "Bin 2", "Bin 14"}));
  EXPECT_EQ(Number(kEnvFeeder), 1);
  // The envelope feeder is never the optional source; K5208 stands for K5201.
  EXPECT_EQ(String(kOptionalPaperSources), "K5201");
}

TEST_F(UIConfigToSettingsTest, MissingPiecesCopyNothing) {
  struct Case {
    const char* what;
    std::function<void(UIConfigToSettingsTest&)> damage;
  };
  // Each case breaks one link of the chain from printer through device entry and auto
  // configuration to the options. The call still returns 0 and the options keep state 0 and K5203.
  // With settings null, options_ still points into settings_, so the checks can read it.
  const Case cases[] = {
      {"no printer", [](UIConfigToSettingsTest& t) { t.data_.printer = nullptr; }},
      {"no device entry",
       [](UIConfigToSettingsTest& t) { delete t.model_->RemoveChild(t.printer_); }},
      {"no auto-configuration",
       [](UIConfigToSettingsTest& t) { delete t.printer_->GetConfiguration()->RemoveChild(t.discovered_); }},
      {"no installable options", [](UIConfigToSettingsTest& t) { t.data_.settings = nullptr; }},
  };
  for (const Case& c : cases) {
    // SetUp rebuilds model_, discovered_ and options_, so each case damages a fresh copy. The
    // damage deletes what RemoveChild returns.
    SetUp();
    c.damage(*this);
    EXPECT_EQ(UIConfigToSettings(&data_), 0) << c.what;
    EXPECT_EQ(Number(kAutoConfigurationState), 0) << c.what;
    EXPECT_EQ(String(kAccessoryOutputBins), "K5203") << c.what;
  }
  EXPECT_EQ(UIConfigToSettings(nullptr), 0);
}

}  // namespace
