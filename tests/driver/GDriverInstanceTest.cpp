// GDriverInstance: model look-ups with their defaults on a missing or
// damaged model, the paper and form operations, the installable options,
// the media pools, the enumerators and the stored objects.
#include "driver/GDriverInstance.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/GFeatureIds.h"
#include "support/shared/DriverInstanceTestSupport.h"
#include "driver/MassStorageFonts.h"
#include "support/shared/ScriptedFactory.h"
#include "model/GAttributeComposite.h"
#include "model/GCapabilities.h"
#include "model/GConfiguration.h"
#include "model/GCountedPtr.h"
#include "model/GCustomMediaSize.h"
#include "model/GDeviceFontList.h"
#include "model/GDeviceFontListComposite.h"
#include "model/GEnumAttribute.h"
#include "model/GLocaleInfo.h"
#include "model/GMedia.h"
#include "model/GMediaPool.h"
#include "model/GPaperHandlingDevice.h"
#include "model/GPeripheral.h"
#include "model/GPersistOutStream.h"
#include "model/GRangeAttribute.h"
#include "model/GResourceMapping.h"
#include "model/GResourceMappingList.h"
#include "model/GStringAttribute.h"
#include "model/GTray.h"
#include "model/GValueAttribute.h"
#include "model/MAssociationList.h"
#include "model/MPersistentAssociation.h"
#include "model/MPersistentComposite.h"
#include "rw/RWPersistence.h"
#include "support/shared/ScopedUpwardServices.h"
#include "support/shared/AttributeBuilders.h"

namespace {

using qvtest::TestDriverInstance;

// Zero is passed wherever an entry needs no feature id of its own: list entries, anonymous groups
// and the last id argument of the model constructors.
constexpr int32_t kNoId = 0;

using qvtest::Value;
using qvtest::Text;
using qvtest::Group;

// A peripheral with child peripherals, found by id as the printer's are.
class TestPeripheral : public GPeripheral {
 public:
  explicit TestPeripheral(int32_t id) : GPeripheral(&id) {}
  TestPeripheral* CreateSameKind() const override { return new TestPeripheral(0); }
  TestPeripheral* Clone() const override { return new TestPeripheral(FeatureId()); }
  void Add(GPeripheral* child) { children_.emplace_back(child); }
  // Searches depth first in insertion order. Each child's own id is checked before the search goes
  // inside it, so the first match wins, and nullptr means no child at any depth has the id. The
  // peripheral's own id is never compared, so the printer (76) finds 101 and 106 but not itself.
  MPersistentObject* FindById(const int32_t& id) override {
    for (GCountedPtr& child : children_) {
      if (child->FeatureId() == id) return child.Pointee();
      if (MPersistentObject* found = child->FindById(id)) return found;
    }
    return nullptr;
  }

 private:
  // Children are kept in the order Add was called, which is the order FindById searches them.
  std::vector<GCountedPtr> children_;
};

// The platform: printer data in memory and a settable country.
class Factory : public qvtest::ScriptedFactory {
 public:
  // Any negative value makes CreateLocaleInfo return nullptr, so the instance has to fall back to
  // its own default paper.
  int country = -1;  // -1: no locale record
  // Counts every call, including those that return nullptr, so a test can see whether the instance
  // asked for the locale a second time.
  int localesMade = 0;
  // Printer data is keyed by the name converted with qvtest::Text, so a test reads back what the
  // instance wrote under the same name.
  std::map<std::u16string, DWORD> dwords;
  std::map<std::u16string, std::u16string> strings;

  GLocaleInfo* CreateLocaleInfo() override {
    ++localesMade;
    if (country < 0) return nullptr;
    auto* locale = new GLocaleInfo;
    locale->country = country;
    return locale;
  }
  // Records the value and always reports success, so writes by the instance never fail here.
  int SetPrinterDataDword(GDriverInstance*, const RWWString& name, DWORD value) override {
    dwords[qvtest::Text(name)] = value;
    return 1;
  }
  // A name that was never set gives back the caller's fallback, as an empty registry would.
  DWORD GetPrinterDataDword(GDriverInstance*, const RWWString& name, DWORD fallback) override {
    auto it = dwords.find(qvtest::Text(name));
    return it != dwords.end() ? it->second : fallback;
  }
  // Only names a test put into strings are answered; any other name yields the caller's fallback.
  RWWString GetPrinterDataString(GDriverInstance*, const RWWString& name, const RWWString& fallback) override {
    auto it = strings.find(qvtest::Text(name));
    return it != strings.end() ? RWWString(it->second.c_str()) : fallback;
  }
};

// A small device model: the printer entry (76) with its generator (101) and
// PJL peripheral (106) inside the model root (353).
class DriverInstanceTest : public ::testing::Test {
 protected:
  // The factory goes into the upward services before anything else, so every later platform call
  // made by the instance reaches this in-memory data. The pointers kept below point into the bound
  // model, so tests change the model through them after SetDeviceModel.
  void SetUp() override {
    factory = std::make_unique<Factory>();
    services_.Change([&](GUpwardServices& s) { s.factory = factory.get(); });
    auto* root = new MPersistentComposite(353);
    printer = new TestPeripheral(76);
    generator = new TestPeripheral(101);
    pjl = new TestPeripheral(106);
    printer->Add(generator);
    printer->Add(pjl);
    root->AddChild(printer);
    instance.SetDeviceModel(root);
    configuration = printer->GetConfiguration();
    // The group 228 placed in the printer configuration is where the tests put what
    // auto-configuration would have discovered: paper handling devices, media names and ranges.
    autoConfiguration = Group(228);
    configuration->AddChild(autoConfiguration);
  }
  // Restores the services changed in SetUp and by Change calls inside tests, so the next test does
  // not see this test's factory or hooks.
  void TearDown() override { services_.Restore(); }

  GMediaPool* AddPool(int32_t id) {
    auto* pool = new GMediaPool(&id);
    configuration->AddChild(pool);
    return pool;
  }
  // Margins are subtracted from the size to give the imageable extent, and the origin is the left
  // and top margins. For example, 5100 x 6600 with margins 100, 150, 200, 50 gives an extent of
  // 4800 x 6400 at origin (100, 150).
  static GMedia* Medium(int16_t paperId, int16_t width, int16_t height, int16_t left, int16_t top, int16_t right,
                        int16_t bottom, uint16_t dpi = 600) {
    const GShortPoint size(width, height);
    const GShortPoint extent(static_cast<int16_t>(width - left - right), static_cast<int16_t>(height - top - bottom));
    const GShortPoint origin(left, top);
    return new GMedia("paper", &size, &extent, &origin, 0, paperId, dpi, dpi, &GFeatureIds::kCustomMedia);
  }
  void AddPaperMapping(int16_t spoolerPaper, int16_t paperId) {
    // The list with id 191 is created on first use, so a test that adds no mapping leaves the
    // instance with no paper mappings at all.
    if (instance.GetPaperMappings() == nullptr) instance.SetPaperMappings(new GResourceMappingList(191));
    // The second argument of GResourceMapping is the system code (the spooler's paper) and the
    // third is the device code (the model's paper id). The mapping id 1000 + paperId keeps ids
    // apart between papers.
    instance.GetPaperMappings()->AddIfNew(new GResourceMapping(1000 + paperId, spoolerPaper, paperId, kNoId));
  }

  // Members are destroyed in reverse order: the instance goes first, then the factory, then the
  // services guard.
  qvtest::ScopedUpwardServices services_;
  std::unique_ptr<Factory> factory;
  TestDriverInstance instance;
  TestPeripheral* printer = nullptr;
  TestPeripheral* generator = nullptr;
  TestPeripheral* pjl = nullptr;
  GConfiguration* configuration = nullptr;
  GAttributeComposite* autoConfiguration = nullptr;
};

// ---- Missing and damaged models ----

TEST(DriverInstanceWithoutModel, EveryQueryGivesItsDefault) {
  TestDriverInstance instance;
  EXPECT_EQ(instance.FindPrinter(), nullptr);
  EXPECT_EQ(instance.GetPrinterConfiguration(), nullptr);
  EXPECT_EQ(instance.GetCapabilitySet(), nullptr);
  EXPECT_EQ(instance.GetMediaPool(), nullptr);
  // With no printer, auto-configuration gives 603, the same code the tests expect when no session
  // provider is set.
  EXPECT_EQ(instance.RunAutoConfiguration(0), 603);
  EXPECT_EQ(instance.ApplyDocumentSettings(nullptr), 0);
  EXPECT_EQ(instance.GetColorCapability(), 0);
  EXPECT_EQ(instance.IsResolutionSupported(600, 600), 0);
  // A paper id is accepted (1) when there is no paper list to check it against.
  EXPECT_EQ(instance.CheckPaperId(nullptr, 1, 0, 600, 600), 1);
  EXPECT_EQ(instance.IsMediaTypeAllowed(RWCString("Plain")), 1);
  EXPECT_EQ(instance.IsTrueTypeBitmapRequired(), 0);
  EXPECT_EQ(instance.GetResourceModulePath().Length(), 0u);
  EXPECT_EQ(instance.RegisterExtension("", 0), 0);
  EXPECT_EQ(instance.IsSourceSupported(1), 0);
  const int16_t resolution[2] = {600, 600};
  // Each enumerator reports -1 when it has nothing to walk.
  EXPECT_EQ(instance.EnumerateMedia(nullptr, nullptr, 0, resolution, 0, 0, nullptr), -1);
  EXPECT_EQ(instance.EnumerateInputTrays(nullptr, nullptr, 0, nullptr), -1);
  EXPECT_EQ(instance.EnumerateOutputBins(nullptr, nullptr, nullptr), -1);
  int16_t out = 7;
  // The conversion fails and the output is left untouched, which the sentinel 7 shows.
  EXPECT_EQ(instance.DmPaperToPaperId(1, &out), 0);
  EXPECT_EQ(out, 7);
  GPaperRequest request;
  EXPECT_EQ(instance.IsPaperSupported(&request), 1);  // no settings to refuse it
  EXPECT_EQ(instance.IsPaperSupported(nullptr), 0);
  // 16385 lies in the custom size range, but without installed settings there is no custom list to
  // look it up in.
  EXPECT_EQ(instance.IsMediaSizeWithinLimits(16385, nullptr), 0);
  EXPECT_EQ(instance.ApplyNamedModelEntry(RWWString(u"x"), nullptr), 0);
}

TEST(DriverInstanceWithoutModel, ADeviceEntryOfAnotherClassIsNoPrinter) {
  TestDriverInstance instance;
  auto* root = new MPersistentComposite(353);
  // The entry has the printer's id 76 but is a plain value, so the look-up checks the class as
  // well as the id.
  root->AddChild(Value(76, 1));
  instance.SetDeviceModel(root);
  EXPECT_EQ(instance.FindPrinter(), nullptr);
  EXPECT_EQ(instance.GetPrinterConfiguration(), nullptr);
  EXPECT_EQ(instance.GetColorCapability(), 0);
}

TEST(DriverInstanceWithoutModel, MappingListsOfAnotherClassAreDropped) {
  TestDriverInstance instance;
  // A mapping list must be of the list class. Any other object with the right id is stored as
  // nullptr, and a later wrong one replaces an earlier good list, as the source mappings below
  // show.
  instance.SetPaperMappings(new MPersistentComposite(191));
  EXPECT_EQ(instance.GetPaperMappings(), nullptr);
  instance.SetSourceMappings(new GResourceMappingList(84));
  ASSERT_NE(instance.GetSourceMappings(), nullptr);
  instance.SetSourceMappings(Value(84, 3));
  EXPECT_EQ(instance.GetSourceMappings(), nullptr);
}

TEST_F(DriverInstanceTest, CapabilitySetIsPrinterCapabilitiesInTheCapabilityGroup) {
  auto* group = new MPersistentComposite(112);
  // Only the entry with id 135 counts as the printer's capability set. The 136 entry holds the 3
  // that is then not found by QueryCapabilitySet.
  group->AddChild(new GCapabilities(136, 8, 3));
  group->AddChild(new GCapabilities(135, 8, 1));
  configuration->AddChild(group);
  ASSERT_NE(instance.GetCapabilitySet(), nullptr);
  EXPECT_EQ(instance.GetCapabilitySet()->FeatureId(), 135);
  EXPECT_EQ(instance.QueryCapabilitySet(1), 1);
  EXPECT_EQ(instance.QueryCapabilitySet(3), 0);
}

TEST_F(DriverInstanceTest, ACapabilityIdOfAnotherClassIsNoSet) {
  auto* group = new MPersistentComposite(112);
  group->AddChild(Value(135, 1));
  configuration->AddChild(group);
  EXPECT_EQ(instance.GetCapabilitySet(), nullptr);
  EXPECT_EQ(instance.QueryCapabilitySet(0), 0);
}

TEST_F(DriverInstanceTest, ColourValueIsCachedUntilRebind) {
  configuration->AddChild(Value(339, 1));
  EXPECT_EQ(instance.GetColorCapability(), 1);
  // The model value changes to 0, but the instance keeps answering 1 until Rebind drops what it
  // read earlier.
  static_cast<GValueAttribute*>(configuration->FindById(339))->SetValue(0);
  EXPECT_EQ(instance.GetColorCapability(), 1);
  instance.Rebind(nullptr);
  EXPECT_EQ(instance.GetColorCapability(), 0);
}

// ---- Paper ids ----

TEST_F(DriverInstanceTest, DefaultPaperFollowsTheCountry) {
  // A fresh instance is made for each case because the default is cached per instance. The pairs
  // 2/3, 59/60 and 599/600 pin the edges where the answer changes.
  const struct {
    int country;
    int16_t paper;
  } cases[] = {{49, 23}, {1, 1}, {55, 1}, {0, 1}, {2, 1}, {3, 23}, {59, 1}, {60, 23}, {500, 1}, {599, 1}, {600, 23}};
  for (const auto& c : cases) {
    TestDriverInstance fresh;
    factory->country = c.country;
    EXPECT_EQ(fresh.GetDefaultPaperId(), c.paper) << c.country;
  }
  TestDriverInstance noLocale;
  factory->country = -1;
  EXPECT_EQ(noLocale.GetDefaultPaperId(), 1);
  // With no locale record the answer is still cached: the second call does not ask the factory
  // again.
  const int made = factory->localesMade;
  EXPECT_EQ(noLocale.GetDefaultPaperId(), 1);
  EXPECT_EQ(factory->localesMade, made);  // cached
}

TEST_F(DriverInstanceTest, CheckPaperIdUsesThePaperList) {
  // 16384 is refused (2) even before any paper list exists, while an ordinary id is accepted (1).
  EXPECT_EQ(instance.CheckPaperId(nullptr, 16384, 0, 600, 600), 2);
  EXPECT_EQ(instance.CheckPaperId(nullptr, 5, 0, 600, 600), 1);  // no list
  auto* list = new MAssociationList(192);
  // The list pairs paper ids with names, here 1 with "LETTER" and 23 with "A4". Once it exists,
  // only ids it holds pass: 5, 16383 and -1 are refused.
  list->Add(new MPersistentAssociation(Value(kNoId, 1), Text(kNoId, "LETTER"), kNoId));
  list->Add(new MPersistentAssociation(Value(kNoId, 23), Text(kNoId, "A4"), kNoId));
  configuration->AddChild(list);
  EXPECT_EQ(instance.CheckPaperId(nullptr, 23, 0, 600, 600), 1);
  EXPECT_EQ(instance.CheckPaperId(nullptr, 5, 0, 600, 600), 2);
  EXPECT_EQ(instance.CheckPaperId(nullptr, 16383, 0, 600, 600), 2);
  EXPECT_EQ(instance.CheckPaperId(nullptr, -1, 0, 600, 600), 2);

  // These settings are never installed, so the test deletes them itself. The paper value 260 = 23
  // in them makes the check of id 5 pass.
  GAttributeComposite* settings = Group(360);
  settings->AddChild(Value(260, 23));
  EXPECT_EQ(instance.CheckPaperForSettings(settings, 5), 1);
  delete settings;
}

TEST_F(DriverInstanceTest, PaperMappingsConvertBothWays) {
  AddPaperMapping(9, 23);
  int16_t out = 0;
  EXPECT_EQ(instance.DmPaperToPaperId(9, &out), 1);
  EXPECT_EQ(out, 23);
  EXPECT_EQ(instance.PaperIdToDmPaper(23, &out), 1);
  EXPECT_EQ(out, 9);
  // Paper 1 has no mapping, so the reverse conversion fails.
  EXPECT_EQ(instance.PaperIdToDmPaper(1, &out), 0);
}

TEST_F(DriverInstanceTest, AddCustomFormTakesTheFirstFreeIdAndReplacesTheSameName) {
  const int32_t listId = 276;
  GEnumAttribute list(&listId);
  // Both existing forms use the first two custom ids, 16385 and 16386.
  list.AddChild(new GCustomMediaSize(16385, "Card", 3, 100000, 150000, &kNoId));
  list.AddChild(new GCustomMediaSize(16386, "Strip", 3, 80000, 250000, &kNoId));
  auto* size = new GCustomMediaSize(0, "Card", 3, 120000, 160000, &kNoId);
  EXPECT_EQ(instance.AddCustomForm(size, &list, 0), 1);
  // The new form gets 16387, not the 16385 of the "Card" it replaces, and the entry count stays at
  // 2 because the old "Card" is dropped.
  EXPECT_EQ(size->GetPaperId(), 16387);
  EXPECT_EQ(list.GetEntryCount(), 2);
  EXPECT_GE(list.IndexOfChild(size), 0);

  EXPECT_EQ(instance.DeleteCustomForm(size, &list, 0), 1);
  EXPECT_EQ(list.GetEntryCount(), 1);
  GCustomMediaSize absent(0, "None", 3, 1, 1, &kNoId);
  EXPECT_EQ(instance.DeleteCustomForm(&absent, &list, 0), 0);
}

TEST_F(DriverInstanceTest, AddCustomFormRefusesWhenEveryIdIsUsed) {
  const int32_t listId = 276;
  GEnumAttribute list(&listId);
  // Fills every id from 16385 through 17383, 999 forms, so no free id is left for another form.
  for (int id = 16385; id <= 17383; ++id) {
    list.AddChild(new GCustomMediaSize(static_cast<int16_t>(id), "", 3, static_cast<uint32_t>(id), 1, &kNoId));
  }
  GCustomMediaSize size(0, "Last", 3, 1, 1, &kNoId);
  EXPECT_EQ(instance.AddCustomForm(&size, &list, 0), 0);
  // A refused form keeps the id it came with.
  EXPECT_EQ(size.GetPaperId(), 0);
}

// ---- Media ----

TEST_F(DriverInstanceTest, MediaPoolFollowsTheMarginChoices) {
  GMediaPool* printerPool = AddPool(189);
  printerPool->AddChild(Medium(1, 5100, 6600, 100, 150, 200, 50));
  GMediaPool* emulated = AddPool(195);
  GAttributeComposite* settings = Group(360);
  settings->AddChild(Value(711, 0));
  settings->AddChild(Value(713, 0));
  // The instance reads these values each time it is asked. Changing them after InstallSettings
  // changes the pool it returns, without installing the settings again.
  instance.InstallSettings(settings);
  EXPECT_EQ(instance.GetMediaPool(), printerPool);

  static_cast<GValueAttribute*>(settings->FindById(711))->SetValue(1);
  EXPECT_EQ(instance.GetMediaPool(), emulated);

  static_cast<GValueAttribute*>(settings->FindById(711))->SetValue(0);
  static_cast<GValueAttribute*>(settings->FindById(713))->SetValue(1);
  // With 713 set, a pool is derived in which each axis uses its larger margin on both sides. For
  // the medium above: left 100 and right 200 give 200 on each side, so 5100 - 400 = 4700; top 150
  // and bottom 50 give 150 on each side, so 6600 - 300 = 6300. The origin is (200, 150).
  GMediaPool* symmetric = instance.GetMediaPool();
  ASSERT_NE(symmetric, nullptr);
  EXPECT_NE(symmetric, printerPool);
  EXPECT_EQ(symmetric->FeatureId(), 0);
  EXPECT_EQ(instance.GetMediaPool(), symmetric);  // cached
  GMedia* medium = symmetric->FindMedia(1, 0, 600, 600);
  ASSERT_NE(medium, nullptr);
  EXPECT_EQ(*medium->GetSize(), GShortPoint(5100, 6600));
  EXPECT_EQ(*medium->GetImageableOrigin(), GShortPoint(200, 150));
  EXPECT_EQ(*medium->GetImageableExtent(), GShortPoint(4700, 6300));
}

TEST_F(DriverInstanceTest, SymmetricPoolOfDamagedMediaStaysWithinThePaper) {
  GMediaPool* pool = AddPool(189);
  // The left margin of 300 exceeds the width of 100 and the top margin is negative, so Medium
  // builds an extent of -200 x 150. The derived pool must still give no negative extent.
  pool->AddChild(Medium(1, 100, 100, 300, -50, 0, 0));
  GAttributeComposite* settings = Group(360);
  settings->AddChild(Value(713, 1));
  instance.InstallSettings(settings);
  GMedia* medium = instance.GetMediaPool()->FindMedia(1, 0, 600, 600);
  ASSERT_NE(medium, nullptr);
  EXPECT_GE(medium->GetImageableExtent()->x, 0);
  EXPECT_GE(medium->GetImageableExtent()->y, 0);
}

TEST_F(DriverInstanceTest, EnumerateMediaFiltersByMappingAndCountsWhatItPasses) {
  GMediaPool* pool = AddPool(189);
  pool->AddChild(Medium(1, 5100, 6600, 100, 100, 100, 100));
  pool->AddChild(Medium(23, 4960, 7016, 100, 100, 100, 100));
  pool->AddChild(Medium(6, 5100, 8400, 100, 100, 100, 100));
  // A second paper 1 at 300 dpi, which a 600 dpi walk skips.
  pool->AddChild(Medium(1, 2550, 3300, 50, 50, 50, 50, 300));
  AddPaperMapping(1, 1);
  AddPaperMapping(9, 23);
  const int16_t resolution[2] = {600, 600};
  int counter = 0;
  // At 600 dpi the walk passes papers 1, 23 and 6, so the counter is 3. With the fifth argument 1,
  // paper 6, which has no mapping, is also dropped, leaving 2.
  EXPECT_EQ(instance.EnumerateMedia(nullptr, nullptr, 0, resolution, 0, 0, &counter), 1);
  EXPECT_EQ(counter, 3);
  EXPECT_EQ(instance.EnumerateMedia(nullptr, nullptr, 0, resolution, 1, 0, &counter), 1);
  EXPECT_EQ(counter, 2);

  struct Seen {
    std::vector<int16_t> papers;
    std::vector<int> indexes;
  } seen;
  // The callback gets each passing medium with its mapping and a running index, and sets *found
  // when it meets the mapping with system code 9 (paper 23).
  auto record = [](GMedia* medium, GResourceMapping* mapping, int index, void* context, int* found) -> int {
    auto* s = static_cast<Seen*>(context);
    s->papers.push_back(medium->GetPaperId());
    s->indexes.push_back(index);
    if (mapping != nullptr && mapping->GetSystemCode() == 9) *found = 1;
    return 1;
  };
  EXPECT_EQ(instance.EnumerateMedia(record, &seen, 0, resolution, 1, 0, nullptr), 1);
  EXPECT_EQ(seen.papers, (std::vector<int16_t>{1, 23}));
  // The indexes count only the media that pass, so they run 0, 1 with no gaps.
  EXPECT_EQ(seen.indexes, (std::vector<int>{0, 1}));

  const int16_t none[2] = {1200, 1200};
  // No medium has 1200 dpi, so nothing passes: the walk gives -1 and resets the counter to 0.
  EXPECT_EQ(instance.EnumerateMedia(nullptr, nullptr, 0, none, 0, 0, &counter), -1);
  EXPECT_EQ(counter, 0);
}

TEST_F(DriverInstanceTest, PaperSupportComesFromMediaThenCustomSizes) {
  GMediaPool* pool = AddPool(189);
  pool->AddChild(Medium(1, 5100, 6600, 100, 100, 100, 100));
  AddPaperMapping(1, 1);
  // Spooler paper 256 maps to the first custom id, 16385, so its support is decided by the custom
  // size list in the settings.
  AddPaperMapping(256, 16385);
  GPaperRequest request;
  request.resolution[0] = 600;
  request.resolution[1] = 600;
  request.spoolerPaper = 1;
  EXPECT_EQ(instance.IsPaperSupported(&request), 1);

  request.spoolerPaper = 256;
  EXPECT_EQ(instance.IsPaperSupported(&request), 1);  // no settings
  GAttributeComposite* settings = Group(360);
  instance.InstallSettings(settings);
  // Once settings are installed, a custom paper needs a matching entry in the custom list 276;
  // without the list it is refused.
  EXPECT_EQ(instance.IsPaperSupported(&request), 0);  // no custom list
  const int32_t listId = 276;
  auto* list = new GEnumAttribute(&listId);
  // 4 x 6 inches in micrometres: 2400 x 3600 pixels at 600 dpi.
  list->AddChild(new GCustomMediaSize(16385, "Card", 3, 101600, 152400, &kNoId));
  settings->AddChild(list);
  EXPECT_EQ(instance.IsPaperSupported(&request), 1);

  // With the custom limits, the pool's smallest and largest custom sizes.
  pool->AddChild(Medium(17385, 3000, 4000, 0, 0, 0, 0));
  pool->AddChild(Medium(17384, 5100, 8400, 0, 0, 0, 0));
  request.customLimits = 1;
  EXPECT_EQ(instance.IsPaperSupported(&request), 0);
  request.customLimits = 0;
  EXPECT_EQ(instance.IsPaperSupported(&request), 1);

  // A resolution of 0 supports no custom size and divides by nothing.
  request.resolution[0] = 0;
  // The size in micrometres is turned into pixels at the request's resolution, so a resolution of
  // 0 can match no custom size.
  EXPECT_EQ(instance.IsPaperSupported(&request), 0);
}

TEST_F(DriverInstanceTest, CustomSizesAreCheckedAgainstThePoolsLimits) {
  GMediaPool* pool = AddPool(189);
  pool->AddChild(Medium(17388, 5100, 8400, 0, 0, 0, 0));
  GAttributeComposite* settings = Group(360);
  settings->AddChild(Value(265, 0));
  GAttributeComposite* resolution = Group(249);
  // The resolution comes from the settings group 249, 323 and 324 giving 600 x 600. The custom
  // sizes are converted to pixels with it.
  resolution->AddChild(Value(323, 600));
  resolution->AddChild(Value(324, 600));
  settings->AddChild(resolution);
  const int32_t listId = 276;
  auto* list = new GEnumAttribute(&listId);
  list->AddChild(new GCustomMediaSize(16385, "Card", 3, 101600, 152400, &kNoId));   // 2400 x 3600
  list->AddChild(new GCustomMediaSize(16386, "Banner", 3, 101600, 457200, &kNoId));  // 2400 x 10800
  settings->AddChild(list);
  instance.InstallSettings(settings);
  EXPECT_EQ(instance.IsMediaSizeWithinLimits(16385, nullptr), 0);  // no minimum medium
  pool->AddChild(Medium(17389, 1800, 3000, 0, 0, 0, 0));
  // Card is 2400 x 3600, within 1800 x 3000 and 5100 x 8400. Banner is 10800 high, above 8400, so
  // it fails.
  EXPECT_EQ(instance.IsMediaSizeWithinLimits(16385, nullptr), 1);
  EXPECT_EQ(instance.IsMediaSizeWithinLimits(16386, nullptr), 0);
  EXPECT_EQ(instance.IsMediaSizeWithinLimits(16390, nullptr), 0);  // no such size
  static_cast<GValueAttribute*>(resolution->FindById(323))->SetValue(0);
  EXPECT_EQ(instance.IsMediaSizeWithinLimits(16385, nullptr), 0);  // resolution 0
}

// ---- Fonts on mass storage ----

// A descriptor reader that answers from a table of devices.
struct Catalogue {
  // Per device: whether the reader can open its catalogue and which stamp the catalogue carries.
  bool readable = false;
  int32_t stamp = 0;
};
// Global because the reader factory is a plain function pointer that cannot capture test state.
// Each test that uses it clears it first.
std::map<int, Catalogue> g_catalogues;

class TableReader : public GDeviceFontCatalog {
 public:
  explicit TableReader(int device) : device_(device) {}
  bool Open() override { return g_catalogues[device_].readable; }
  bool ReadDescriptor() override { return true; }
  int32_t GetStamp() override { return g_catalogues[device_].stamp; }
  // Each read builds an empty list with id 0. The tests find it under 416, so the list is filed
  // under its device's id whatever id the reader gave it.
  MPersistentObject* BuildFontList() override { return new GDeviceFontList(0); }

 private:
  int device_;
};

// Installed as the font catalogue hook; the device number alone chooses the table entry.
GDeviceFontCatalog* MakeReader(int device, GDriverInstance*) { return new TableReader(device); }

TEST_F(DriverInstanceTest, AddedFontsFollowTheDevicesCatalogues) {
  services_.Change([](GUpwardServices& s) { s.fontCatalog = &MakeReader; });
  g_catalogues.clear();
  // Without fonts on mass storage and nothing stored there is nothing to do.
  EXPECT_EQ(instance.LoadAddedFonts(), nullptr);

  // Setting this string is the only change between the first and second LoadAddedFonts calls,
  // before the stored fonts and catalogues are set up.
  factory->strings[u"ROMAddOnFonts1"] = u"rom1.fdf";
  g_catalogues[0] = {true, 5};   // device 0: readable, state not known yet
  g_catalogues[6] = {true, 9};   // a DIMM must be enabled first
  auto* stored = new GDeviceFontListComposite;
  // 417 is the list id for device 1, whose catalogue has no entry in the table; device 0 uses 416
  // and device 6 uses 422.
  stored->Add(new GDeviceFontList(417));  // device 1, whose catalogue is gone
  ASSERT_EQ(factory->StoreObject(&instance, RWWString(u"AddedFonts"), stored), 1);
  delete stored;
  const size_t writesBefore = factory->blobWrites.size();

  std::unique_ptr<MPersistentObject> loaded(instance.LoadAddedFonts());
  auto* fonts = dynamic_cast<GDeviceFontListComposite*>(loaded.get());
  ASSERT_NE(fonts, nullptr);
  // Only device 0's list survives. Device 1's stored list is dropped because its catalogue is
  // gone, and device 6's readable catalogue is not taken.
  EXPECT_EQ(fonts->GetCount(), 1);
  auto* device0 = dynamic_cast<GDeviceFontList*>(fonts->FindListById(416));
  ASSERT_NE(device0, nullptr);
  EXPECT_EQ(device0->GetStamp(), 5u);
  EXPECT_EQ(fonts->FindListById(417), nullptr);
  EXPECT_EQ(fonts->FindListById(422), nullptr);
  EXPECT_EQ(GetFontDeviceState(&instance, 0), 1);
  EXPECT_EQ(GetFontDeviceState(&instance, 1), 0);
  // Loading records in the printer data that fonts were found on mass storage and writes the
  // merged result back once.
  EXPECT_EQ(factory->dwords[u"MassStorageFonts"], 1u);
  EXPECT_EQ(factory->blobWrites.size(), writesBefore + 1);

  // Nothing newer: nothing is stored again. A newer catalogue replaces.
  loaded.reset(instance.LoadAddedFonts());
  // The stamps are unchanged, so the second load writes nothing. After device 0's stamp goes from
  // 5 to 6, its list is rebuilt and stored again.
  EXPECT_EQ(factory->blobWrites.size(), writesBefore + 1);
  g_catalogues[0].stamp = 6;
  loaded.reset(instance.LoadAddedFonts());
  fonts = dynamic_cast<GDeviceFontListComposite*>(loaded.get());
  ASSERT_NE(fonts, nullptr);
  EXPECT_EQ(static_cast<GDeviceFontList*>(fonts->FindListById(416))->GetStamp(), 6u);
  EXPECT_EQ(factory->blobWrites.size(), writesBefore + 2);
}

TEST_F(DriverInstanceTest, MediaTypesOnTheExclusionListAreNotAllowed) {
  EXPECT_EQ(instance.IsMediaTypeAllowed(RWCString("Labels")), 1);
  GAttributeComposite* list = Group(1132);
  list->AddChild(Text(kNoId, "Labels"));
  configuration->AddChild(list);
  // The names are compared exactly: "labels" in lower case is not on the list.
  EXPECT_EQ(instance.IsMediaTypeAllowed(RWCString("Labels")), 0);
  EXPECT_EQ(instance.IsMediaTypeAllowed(RWCString("labels")), 1);
}

// ---- Resolutions, sources and bins ----

TEST_F(DriverInstanceTest, ResolutionsComeFromTheResolutionList) {
  GAttributeComposite* list = Group(206);
  GAttributeComposite* entry = Group(kNoId);
  // In each entry, 323 pairs with the first argument of IsResolutionSupported and 324 with the
  // second, so this entry stands for 600 x 300.
  entry->AddChild(Value(323, 600));
  entry->AddChild(Value(324, 300));
  list->AddChild(entry);
  // Children of the list that are not groups are skipped rather than read as a resolution.
  list->AddChild(Value(kNoId, 5));  // not an entry
  configuration->AddChild(list);
  EXPECT_EQ(instance.IsResolutionSupported(600, 300), 1);
  EXPECT_EQ(instance.IsResolutionSupported(600, 600), 0);
}

GPaperHandlingDevice* InputDevice(const char* name, int installable, std::vector<int16_t> trays) {
  // A device that is not installable is built as installed, and an installable one as not
  // installed. Option 1 holds the trays and is selected.
  auto* device = new GPaperHandlingDevice(RWCString(name), GPaperHandlingDevice::kInputDevice, installable,
                                          installable == 0 ? 1 : 0, 2, 0, &kNoId);
  GAttributeComposite* option = Group(kNoId);
  for (int16_t number : trays) option->AddChild(new GTray("tray", number, &kNoId));
  device->SetOption(1, GCountedPtr(option));
  device->SelectOption(1);
  return device;
}

TEST_F(DriverInstanceTest, InputTraysComeFromInstalledDevicesInTheListedOrder) {
  GAttributeComposite* devices = Group(90);
  devices->AddChild(InputDevice("Main", 0, {1, 2}));
  devices->AddChild(InputDevice("Feeder", 1, {3}));
  devices->AddChild(InputDevice("Lower", 0, {4}));
  autoConfiguration->AddChild(devices);
  auto* sources = new GResourceMappingList(84);
  sources->AddIfNew(new GResourceMapping(1, 257, 1, kNoId));
  sources->AddIfNew(new GResourceMapping(2, 258, 2, kNoId));
  sources->AddIfNew(new GResourceMapping(4, 260, 4, kNoId));
  instance.SetSourceMappings(sources);

  auto record = [](GTray* tray, GResourceMapping*, int, void* context, int*) -> int {
    static_cast<std::vector<int16_t>*>(context)->push_back(tray->GetTrayNumber());
    return 1;
  };
  std::vector<int16_t> seen;
  int counter = 0;
  // The callback never sets *found, so the walk ends with -1. It still visits trays 1, 2 and 4 and
  // counts 3. Tray 3 belongs to the Feeder, which is installable and not installed.
  EXPECT_EQ(instance.EnumerateInputTrays(record, &seen, 0, &counter), -1);  // nobody set the flag
  EXPECT_EQ(seen, (std::vector<int16_t>{1, 2, 4}));
  EXPECT_EQ(counter, 3);
  // A source is a tray's spooler bin (its mapping's system code), not its
  // tray number.
  EXPECT_EQ(instance.IsSourceSupported(260), 1);
  EXPECT_EQ(instance.IsSourceSupported(4), 0);
  EXPECT_EQ(instance.IsSourceSupported(3), 0);  // no mapping

  // With the order group 1114 present, only the trays it lists are offered, in its order. Tray 2
  // is not listed and is left out.
  GAttributeComposite* order = Group(1114);
  order->AddChild(Value(kNoId, 4));
  order->AddChild(Value(kNoId, 1));
  configuration->AddChild(order);
  seen.clear();
  instance.EnumerateInputTrays(record, &seen, 1, &counter);
  EXPECT_EQ(seen, (std::vector<int16_t>{4, 1}));
}

TEST_F(DriverInstanceTest, OutputBinsAddDiscoveredMediaNames) {
  auto* bins = new GResourceMappingList(194);
  bins->AddIfNew(new GResourceMapping(10, 16680, 30, kNoId));
  bins->AddIfNew(new GResourceMapping(11, 16681, 51, kNoId));
  instance.SetCapabilityMappings(bins);
  GAttributeComposite* names = Group(701);
  names->AddChild(Text(kNoId, "Glossy"));
  names->AddChild(Text(kNoId, "Heavy"));
  names->AddChild(Text(kNoId, "Bond"));
  autoConfiguration->AddChild(names);

  std::vector<std::pair<int16_t, int16_t>> seen;
  // The callback records each bin's system and device codes and sets *found, so the walk returns
  // 1.
  auto record = [](GResourceMapping* bin, GResourceMapping*, int, void* context, int* found) -> int {
    static_cast<std::vector<std::pair<int16_t, int16_t>>*>(context)->push_back(
        {bin->GetSystemCode(), bin->GetDeviceCode()});
    *found = 1;
    return 1;
  };
  EXPECT_EQ(instance.EnumerateOutputBins(record, &seen, nullptr), 1);
  // Device code 51 is a known bin: the second name adds nothing.
  const std::vector<std::pair<int16_t, int16_t>> expected = {
      {16680, 30}, {16681, 51}, {16690, 50}, {16692, 52}};
  EXPECT_EQ(seen, expected);
  // A source is a system code, as the walk offers it; a device code is none.
  EXPECT_EQ(instance.IsSourceMapped(16680), 1);
  EXPECT_EQ(instance.IsSourceMapped(16692), 1);
  EXPECT_EQ(instance.IsSourceMapped(16693), 0);
  EXPECT_EQ(instance.IsSourceMapped(30), 0);
  EXPECT_EQ(instance.IsSourceMapped(52), 0);
}

// ---- Installable options ----

class ApplySettingsTest : public DriverInstanceTest {
 protected:
  // Settings 360 holding an options group 365 are installed in every test.
  // ApplyDocumentSettings(nullptr) then works from these installed settings.
  void SetUp() override {
    DriverInstanceTest::SetUp();
    options = Group(365);
    settings = Group(360);
    settings->AddChild(options);
    instance.InstallSettings(settings);
  }
  // Reads plain values and ranges alike, since options may land in either. Any other object or a
  // missing id fails the test and gives -1.
  int16_t ValueIn(MPersistentObject* in, int32_t id) {
    MPersistentObject* found = in->FindById(id);
    if (auto* value = dynamic_cast<GValueAttribute*>(found)) return value->GetValue();
    if (auto* range = dynamic_cast<GRangeAttribute*>(found)) return range->GetValue();
    ADD_FAILURE() << "no value " << id;
    return -1;
  }
  GAttributeComposite* settings = nullptr;
  GAttributeComposite* options = nullptr;
};

TEST_F(ApplySettingsTest, CopiesInstalledOptionsWhereBothExist) {
  const struct {
    int32_t from;
    int16_t value;
    int32_t to;
    bool inAuto;
    int16_t expected;
  } cases[] = {
      {925, 128, 201, true, 128}, {918, 1, 1011, true, 1},  {308, 1, 204, true, 1},  {245, 1, 245, false, 1},
      {310, 1, 231, true, 1},     {311, 1, 311, false, 1},  {239, 2, 226, true, 0},  {239, 1, 226, true, 1},
      {441, 1, 441, true, 1},     {915, 0, 915, false, 0},  {976, 3, 976, true, 3},
  };
  for (const auto& c : cases) {
    MPersistentObject* target = c.inAuto ? static_cast<MPersistentObject*>(autoConfiguration) : configuration;
    // Earlier rows' entries are removed first so each row runs alone. The target starts at 99 so a
    // copy that did not happen shows.
    delete target->RemoveChildById(c.to);
    target->AddChild(Value(c.to, 99));
    delete options->RemoveChildById(c.from);
    options->AddChild(Value(c.from, c.value));
    EXPECT_EQ(instance.ApplyDocumentSettings(nullptr), 1);
    EXPECT_EQ(ValueIn(target, c.to), c.expected) << c.from;
  }
  // 317 goes to the generator's configuration.
  generator->GetConfiguration()->AddChild(Value(317, 0));
  options->AddChild(Value(317, 4));
  instance.ApplyDocumentSettings(nullptr);
  EXPECT_EQ(ValueIn(generator->GetConfiguration(), 317), 4);
}

TEST_F(ApplySettingsTest, WorkSpaceIsTakenFromTheDiscoveredOneAndClamped) {
  const int32_t id = 202;
  // The discovered range runs from 100 to 1600. The requested 3000 lands in the generator's
  // configuration clamped to 1600.
  autoConfiguration->AddChild(new GRangeAttribute(100, 1600, 100, 800, &id));
  options->AddChild(Value(307, 3000));
  EXPECT_EQ(instance.ApplyDocumentSettings(settings), 1);
  EXPECT_EQ(ValueIn(generator->GetConfiguration(), 202), 1600);
  EXPECT_EQ(ValueIn(autoConfiguration, 202), 800);  // the discovered value stays
}

TEST_F(ApplySettingsTest, SettingsThatAreTheOptionsGroupItselfWork) {
  configuration->AddChild(Value(311, 0));
  // The options group itself, not settings holding it, is accepted as the source.
  GAttributeComposite* own = Group(365);
  own->AddChild(Value(311, 1));
  EXPECT_EQ(instance.ApplyDocumentSettings(own), 1);
  EXPECT_EQ(ValueIn(configuration, 311), 1);
  delete own;
}

GPaperHandlingDevice* OutputDevice(const char* name) {
  // Installable and not installed, with two empty options and option 1 selected.
  auto* device =
      new GPaperHandlingDevice(RWCString(name), GPaperHandlingDevice::kOutputDevice, 1, 0, 2, 0, &kNoId);
  device->SetOption(1, GCountedPtr(Group(kNoId)));
  device->SetOption(2, GCountedPtr(Group(kNoId)));
  device->SelectOption(1);
  return device;
}

TEST_F(ApplySettingsTest, PaperHandlingDevicesFollowTheOptions) {
  GAttributeComposite* devices = Group(90);
  GPaperHandlingDevice* mailbox = OutputDevice("Mailbox");
  GPaperHandlingDevice* stacker = OutputDevice("Stacker");
  stacker->SetInstalled(1);
  GPaperHandlingDevice* feeder = InputDevice("Feeder", 1, {3});
  feeder->SetOption(2, GCountedPtr(Group(kNoId)));
  GPaperHandlingDevice* second = InputDevice("Feeder", 1, {6});
  GPaperHandlingDevice* envelopes = InputDevice("Envelopes", 1, {5});
  GPaperHandlingDevice* fixed = InputDevice("Main", 0, {1});
  fixed->SetOption(2, GCountedPtr(Group(kNoId)));
  for (GPaperHandlingDevice* d : {mailbox, stacker, feeder, second, envelopes, fixed}) devices->AddChild(d);
  autoConfiguration->AddChild(devices);

  // A device is chosen by name: 316 names the output device and 213 picks its option, 315 names
  // the input device and 318 picks its option.
  options->AddChild(Text(316, "Mailbox"));
  options->AddChild(Value(213, 2));
  options->AddChild(Text(315, "Feeder"));
  options->AddChild(Value(318, 2));
  options->AddChild(Value(275, 1));
  options->AddChild(Value(274, 2));
  EXPECT_EQ(instance.ApplyDocumentSettings(nullptr), 1);

  EXPECT_EQ(mailbox->IsInstalled(), 1);
  EXPECT_EQ(mailbox->GetSelectedOption(), 2);
  // The Stacker was installed and ends uninstalled once the Mailbox is chosen.
  EXPECT_EQ(stacker->IsInstalled(), 0);
  EXPECT_EQ(feeder->IsInstalled(), 1);
  EXPECT_EQ(feeder->GetSelectedOption(), 2);
  EXPECT_EQ(second->IsInstalled(), 0);  // the choice is used once
  EXPECT_EQ(envelopes->IsInstalled(), 1);
  // Main is not installable, yet it still takes option 2.
  EXPECT_EQ(fixed->GetSelectedOption(), 2);
}

TEST_F(ApplySettingsTest, StoredMapsReplaceTheModelsMaps) {
  auto* trays = new GResourceMappingList(84);
  trays->AddIfNew(new GResourceMapping(7, 300, 9, kNoId));
  // Each named object stored in the printer data replaces the matching part of the model on apply:
  // the tray map becomes the source mappings, the PDL tray map replaces the generator's list 85,
  // and the bin pool replaces the discovered group 90.
  ASSERT_EQ(factory->StoreObject(&instance, RWWString(u"DEKOSTrayMap"), trays), 1);
  delete trays;
  auto* pdlMap = new MAssociationList(85);
  pdlMap->Add(new MPersistentAssociation(Value(kNoId, 9), Value(kNoId, 7), kNoId));
  ASSERT_EQ(factory->StoreObject(&instance, RWWString(u"DEKPDLTrayMap"), pdlMap), 1);
  delete pdlMap;
  generator->GetConfiguration()->AddChild(new MAssociationList(85));
  GAttributeComposite* binPool = Group(90);
  binPool->AddChild(InputDevice("Stored", 0, {8}));
  ASSERT_EQ(factory->StoreObject(&instance, RWWString(u"DEKBinPool"), binPool), 1);
  delete binPool;
  autoConfiguration->AddChild(Group(90));

  EXPECT_EQ(instance.ApplyDocumentSettings(nullptr), 1);
  ASSERT_NE(instance.GetSourceMappings(), nullptr);
  EXPECT_NE(instance.GetSourceMappings()->FindByDeviceCode(9), nullptr);
  EXPECT_EQ(generator->GetConfiguration()->FindById(85)->GetEntryCount(), 1);
  EXPECT_EQ(autoConfiguration->FindById(90)->GetEntryCount(), 1);
  // The stored bin pool's tray 8 has no source mapping, so no source is offered for it.
  EXPECT_EQ(instance.IsSourceSupported(8), 0);  // tray 8 has no source mapping
}

// ---- Auto-configuration ----

struct RecordingSession : GUpdateSession {
  // Statics let the test see, after the instance is done, which configuration was updated and
  // whether every session was deleted.
  static inline int live = 0;
  static inline MPersistentObject* updated = nullptr;
  RecordingSession() { ++live; }
  ~RecordingSession() override { --live; }
  int16_t Update(MPersistentObject* configuration, int modelCheck) override {
    updated = configuration;
    // Returns 42 only for a model check of 1, so the 42 seen by the test shows both that the
    // session ran and the check it was given.
    return static_cast<int16_t>(modelCheck == 1 ? 42 : 0);
  }
};

GUpdateSession* MakeSession(GDriverInstance*, const RWWString& port, int services) {
  // A session is made only for the 0x10000 services on port "LPT1:". Any other request yields
  // none, and the instance then reports 603.
  if (services != 0x10000 || !(port == u"LPT1:")) return nullptr;
  return new RecordingSession;
}

TEST_F(DriverInstanceTest, AutoConfigurationRunsOneSessionOnThePrinterConfiguration) {
  EXPECT_EQ(instance.RunAutoConfiguration(0), 603);  // no provider
  services_.Change([](GUpwardServices& s) { s.updateSession = &MakeSession; });
  EXPECT_EQ(instance.RunAutoConfiguration(0), 42);
  EXPECT_EQ(RecordingSession::updated, configuration);
  // The session is gone after the run, and an instance without a model never makes one.
  EXPECT_EQ(RecordingSession::live, 0);
  TestDriverInstance bare;
  EXPECT_EQ(bare.RunAutoConfiguration(0), 603);
  EXPECT_EQ(RecordingSession::live, 0);
}

// ---- Extensions and named entries ----

TEST_F(DriverInstanceTest, RegisterExtensionAnswersFromTheConfiguration) {
  // An empty or null name gives 0 when the configuration has no 984 value, and any other name
  // gives 5. Once 984 is present, its value 3 is returned even for an empty name.
  EXPECT_EQ(instance.RegisterExtension("", 0), 0);
  EXPECT_EQ(instance.RegisterExtension(nullptr, 0), 0);
  EXPECT_EQ(instance.RegisterExtension("ext.dll", 0), 5);
  configuration->AddChild(Value(984, 3));
  EXPECT_EQ(instance.RegisterExtension("", 0), 3);
}

TEST_F(DriverInstanceTest, NamedModelEntryMergesItsSettings) {
  GAttributeComposite* list = Group(375);
  GAttributeComposite* entry = Group(kNoId);
  entry->AddChild(Text(376, "quarrin 4700dn"));
  GAttributeComposite* entrySettings = Group(360);
  entrySettings->AddChild(Value(308, 1));
  entry->AddChild(entrySettings);
  list->AddChild(entry);
  configuration->AddChild(list);

  const int32_t rootId = 360;
  GAttributeComposite settings(&rootId);
  // Names match regardless of case, but the whole name must match: "Quarrin 4700" is refused. The
  // entry's settings are merged into the caller's.
  EXPECT_EQ(instance.ApplyNamedModelEntry(RWWString(u"Quarrin 4700DN"), &settings), 1);
  EXPECT_NE(settings.FindById(308), nullptr);
  EXPECT_EQ(instance.ApplyNamedModelEntry(RWWString(u"Quarrin 4700"), &settings), 0);
}

// A variant's settings take the place of the settings' own, however deep:
// its installable options replace those the settings already have, in
// place, and what the settings lack is added. Nothing else changes.
TEST_F(DriverInstanceTest, NamedModelEntryReplacesNestedSettings) {
  GAttributeComposite* list = Group(375);
  GAttributeComposite* entry = Group(kNoId);
  entry->AddChild(Text(376, "quarrin 4700m"));
  GAttributeComposite* entrySettings = Group(360);
  GAttributeComposite* entryOptions = Group(365);
  entryOptions->AddChild(Value(308, 0));
  entryOptions->AddChild(Value(245, 1));
  entryOptions->AddChild(Value(930, 2));
  entrySettings->AddChild(entryOptions);
  entrySettings->AddChild(Value(291, 4));
  entry->AddChild(entrySettings);
  list->AddChild(entry);
  configuration->AddChild(list);

  const int32_t rootId = 360;
  GAttributeComposite settings(&rootId);
  GAttributeComposite* options = Group(365);
  options->AddChild(Value(308, 1));
  options->AddChild(Value(245, 0));
  options->AddChild(Value(236, 7));
  settings.AddChild(options);
  GAttributeComposite* job = Group(357);
  job->AddChild(Value(291, 1));
  settings.AddChild(job);
  // Worked result: options keep their place as child 0. 308 becomes 0 and 245 becomes 1 in place,
  // 236 = 7 stays, and 930 = 2 is appended. 291 = 4 is added at the top level after the job group,
  // and the job group's own 291 stays 1.
  ASSERT_EQ(instance.ApplyNamedModelEntry(RWWString(u"quarrin 4700m"), &settings), 1);

  ASSERT_EQ(settings.GetEntryCount(), 3) << "the options group is taken over, not added a second time";
  ASSERT_EQ(settings.ChildAt(0), options);
  ASSERT_EQ(options->GetEntryCount(), 4);
  const struct {
    int32_t id;
    int16_t value;
  } expected[] = {{308, 0}, {245, 1}, {236, 7}, {930, 2}};
  for (size_t i = 0; i < std::size(expected); ++i) {
    auto* value = dynamic_cast<GValueAttribute*>(options->ChildAt(i));
    ASSERT_NE(value, nullptr) << i;
    EXPECT_EQ(value->FeatureId(), expected[i].id) << i;
    EXPECT_EQ(value->GetValue(), expected[i].value) << expected[i].id;
  }
  // A setting of the variant the settings lack at its level is added there;
  // the job group's own copies are left alone.
  auto* copies = dynamic_cast<GValueAttribute*>(settings.ChildAt(2));
  ASSERT_NE(copies, nullptr);
  EXPECT_EQ(copies->FeatureId(), 291);
  EXPECT_EQ(copies->GetValue(), 4);
  auto* jobCopies = dynamic_cast<GValueAttribute*>(job->FindById(291));
  ASSERT_NE(jobCopies, nullptr);
  EXPECT_EQ(jobCopies->GetValue(), 1);
  // The variant itself is not changed by being applied.
  EXPECT_EQ(entryOptions->GetEntryCount(), 3);
}

// ---- Stored physical settings ----

TEST_F(DriverInstanceTest, PhysicalSettingsAreCurrentUnlessAStoredValueDiffers) {
  GAttributeComposite current(nullptr);
  current.AddChild(Value(925, 64));
  current.AddChild(Text(316, "Mailbox"));
  current.AddChild(Value(927, 1));
  // With nothing stored, the settings count as current.
  EXPECT_EQ(instance.IsPhySettingCurrent(&current), 1);  // nothing stored

  GAttributeComposite stored(nullptr);
  stored.AddChild(Value(925, 64));
  stored.AddChild(Text(316, "Mailbox"));
  ASSERT_EQ(factory->StoreObject(&instance, RWWString(u"PhySetting"), &stored), 1);
  // Without LastUpdateType the factory gives the fallback, and the stored values are not compared;
  // "User" behaves the same. Only "Admin" makes the values count.
  EXPECT_EQ(instance.IsPhySettingCurrent(&current), 1);  // "FAILED": bundles not looked at
  factory->strings[u"LastUpdateType"] = u"User";
  EXPECT_EQ(instance.IsPhySettingCurrent(&current), 1);
  factory->strings[u"LastUpdateType"] = u"Admin";
  // With "Admin", 925 and 316 match the stored ones, yet 927 = 1 makes the settings not current,
  // while 927 = 14119 makes them current.
  EXPECT_EQ(instance.IsPhySettingCurrent(&current), 0);
  static_cast<GValueAttribute*>(current.FindById(927))->SetValue(14119);
  EXPECT_EQ(instance.IsPhySettingCurrent(&current), 1);

  static_cast<GValueAttribute*>(current.FindById(925))->SetValue(128);
  // A differing stored number or string makes the settings not current. Null settings count as
  // current.
  EXPECT_EQ(instance.IsPhySettingCurrent(&current), 0);
  static_cast<GValueAttribute*>(current.FindById(925))->SetValue(64);
  static_cast<GStringAttribute*>(current.FindById(316))->SetString("Stacker");
  EXPECT_EQ(instance.IsPhySettingCurrent(&current), 0);
  EXPECT_EQ(instance.IsPhySettingCurrent(nullptr), 1);
}

TEST_F(DriverInstanceTest, CopyNUpSettingsCopiesTheValuesBothHave) {
  GAttributeComposite source(nullptr);
  GAttributeComposite* document = Group(362);
  document->AddChild(Value(266, 4));
  document->AddChild(Value(268, 2));
  source.AddChild(document);
  GAttributeComposite destination(nullptr);
  GAttributeComposite* layout = Group(329);
  layout->AddChild(Value(266, 1));
  layout->AddChild(Value(267, 1));
  destination.AddChild(layout);
  // Only ids present in both groups are copied: 266 takes 4, 267 keeps 1, and 268 is not added.
  // The destination pointer is returned.
  EXPECT_EQ(instance.CopyNUpSettings(&source, &destination), &destination);
  EXPECT_EQ(static_cast<GValueAttribute*>(layout->FindById(266))->GetValue(), 4);
  EXPECT_EQ(static_cast<GValueAttribute*>(layout->FindById(267))->GetValue(), 1);
  EXPECT_EQ(layout->FindById(268), nullptr);
}

// ---- Re-encoding ----

class DefaultsInstance : public TestDriverInstance {
 public:
  // Supplies the defaults that re-encoding fills in: options 925 = 64 and 308 = 0.
  GAttributeComposite* CreateDefaultSettings() override {
    GAttributeComposite* root = Group(360);
    GAttributeComposite* options = Group(365);
    options->AddChild(Value(925, 64));
    options->AddChild(Value(308, 0));
    root->AddChild(options);
    return root;
  }
};

// Stores the object in the portable form, as an older driver left it.
void StorePortable(Factory& factory, const std::u16string& name, const MPersistentObject& object) {
  // The object must fit in 4096 bytes. Good() catches a failed write, and only the bytes up to
  // Tell() are stored under the name. ASSERT_TRUE here returns only from this helper.
  std::vector<unsigned char> buffer(4096);
  GPersistOutStream out(buffer.data(), buffer.size(), 0);
  RWWriteObjectPointer(*out.GetStream(), &object);
  out.GetStream()->Flush();
  ASSERT_TRUE(out.GetStream()->Good());
  factory.blobs[name] = std::vector<BYTE>(buffer.begin(), buffer.begin() + out.Tell());
}

TEST_F(DriverInstanceTest, ReencodingRewritesAStoredObjectInTheCurrentForm) {
  DefaultsInstance reencoder;
  GAttributeComposite* options = Group(365);
  options->AddChild(Value(925, 128));
  StorePortable(*factory, u"365", *options);
  delete options;

  // The stored options held only 925 = 128. After re-encoding, 925 keeps 128 and 308 comes from
  // the defaults.
  EXPECT_EQ(reencoder.ReencodeNamedObject(RWWString(u"365")), 1);
  std::unique_ptr<MPersistentObject> reloaded(reencoder.LoadStoredObject(RWWString(u"365")));
  ASSERT_NE(reloaded, nullptr);
  EXPECT_EQ(reloaded->FeatureId(), 365);
  auto* memory = dynamic_cast<GValueAttribute*>(reloaded->FindById(925));
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(memory->GetValue(), 128);
  // The codec fills in what the stored object lacked.
  EXPECT_NE(reloaded->FindById(308), nullptr);

  // A name with no stored object and a five-byte blob that cannot be read both give 0.
  EXPECT_EQ(reencoder.ReencodeNamedObject(RWWString(u"missing")), 0);
  factory->blobs[u"damaged"] = std::vector<BYTE>{1, 2, 3, 4, 5};
  EXPECT_EQ(reencoder.ReencodeNamedObject(RWWString(u"damaged")), 0);
}

}  // namespace
