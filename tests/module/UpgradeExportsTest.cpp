// The driver upgrade as the spooler runs it: DrvUpgradePrinter of the loaded
// module over a printer of the sample device model whose stored state an
// older driver left in the portable form. Stored objects are read and
// written as the module keeps them in printer data: a count, then chunks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/GraphicsClasses.h"
#include "model/GAttributeComposite.h"
#include "model/GConfiguration.h"
#include "model/GPeripheral.h"
#include "model/GFeatureIds.h"
#include "model/GPersistInStream.h"
#include "model/GPersistOutStream.h"
#include "model/GStringAttribute.h"
#include "model/GSettingQuery.h"
#include "model/GValueAttribute.h"
#include "model/ModelClasses.h"
#include "pdl/GeneratorClasses.h"
#include "printpath/PrintPathClasses.h"
#include "rw/RWLibraryClasses.h"
#include "rw/RWPersistence.h"
#include "rw/RWVirtualStream.h"
#include "resources/ControlIds.h"
#include "resources/DialogIds.h"
#include "support/shared/LoadedModule.h"
#include "support/shared/ModuleExportTypes.h"
#include "support/shared/ModuleSheetFixture.h"
#include "support/shared/SheetControlScript.h"
#include "support/shared/StoredPrinterObject.h"
#include "win32/Dialog.h"
#include "win32/DriverUI.h"
#include "win32/File.h"
#include "win32/Kernel.h"
#include "win32/Module.h"
#include "win32/Spooler.h"
#include "win32/Window.h"
#include "w32test/Testing.h"

#ifdef QV_SAMPLE_MODEL_FILE

namespace {
namespace upgrade_exports {

using namespace qvtest::exports;

using namespace GFeatureIds;

constexpr const char16_t* kPrinter = u"Front Desk";
// The bytes of one printer-data chunk of a stored object.
constexpr size_t kChunk = 248;
constexpr int kPortable = 0, kBinary = 1;


GValueAttribute* Value(int32_t id, int16_t value) { return new GValueAttribute(value, &id); }
GStringAttribute* Text(int32_t id, const char* text) { return new GStringAttribute(text, &id); }
GAttributeComposite* Group(int32_t id, std::initializer_list<GAttribute*> children) {
  auto* group = new GAttributeComposite(&id);
  for (GAttribute* child : children) group->AddChild(child);
  return group;
}

// Stores object under name in a printer's data in the given form, in chunks,
// as a driver leaves it (an older one: the portable form).
void StoreInPrinterData(HANDLE printer, const std::u16string& name, const MPersistentObject& object, int form) {
  std::vector<unsigned char> buffer(16384);
  GPersistOutStream out(buffer.data(), buffer.size(), form);
  RWWriteObjectPointer(*out.GetStream(), &object);
  out.GetStream()->Flush();
  ASSERT_TRUE(out.GetStream()->Good());
  const size_t size = static_cast<size_t>(out.Tell());
  DWORD count = 0;
  for (size_t at = 0; at < size || count == 0; at += kChunk, ++count) {
    const std::u16string chunk = qvtest::StoredChunkName(name, count);
    const DWORD n = static_cast<DWORD>(std::min(kChunk, size - at));
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(chunk.c_str()), REG_BINARY, buffer.data() + at, n),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(name.c_str()), REG_DWORD, reinterpret_cast<BYTE*>(&count),
                            sizeof count),
            static_cast<DWORD>(ERROR_SUCCESS));
}

class UpgradeExportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RWRegisterLibraryClasses();
    RegisterModelClasses();
    RegisterGraphicsClasses();
    RegisterPrintPathClasses();
    RegisterGeneratorClasses();
    w32test::Reset();
    w32test::ModuleSpec self;
    self.name = qvtest::kSampleModulePath;
    self.loadCount = 1;
    module_ = reinterpret_cast<HINSTANCE>(w32test::InstallModule(self));
    ASSERT_NO_FATAL_FAILURE(InstallModelWithQuickSetTemplate());
    qvtest::AddSamplePrinter(kPrinter, qvtest::kSampleDriverDirectory, qvtest::kSampleDataFile);
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer_, &all));
    ASSERT_TRUE(loaded_.Load(QV_MODULE_FILE, module_, qvtest::kSampleModulePath));
    upgrade_ = loaded_.Symbol<UpgradePrinterProc>("DrvUpgradePrinter");
    ASSERT_NE(upgrade_, nullptr);
  }

  void TearDown() override {
    if (printer_ != nullptr) ClosePrinter(printer_);
    loaded_.Release();
  }

  // The sample device model, its configuration's template 375 made a
  // quick-set template as a model with quick sets has it (the settings a
  // quick set restores: PaperSize, Duplex and Orientation), written
  // as the driver's data file.
  void InstallModelWithQuickSetTemplate() {
    const std::string file = qvtest::ReadHostFile(QV_SAMPLE_MODEL_FILE);
    ASSERT_GT(file.size(), 100u) << QV_SAMPLE_MODEL_FILE;
    MPersistentObject* restored = nullptr;
    {
      GPersistInStream in(file.data(), file.size(), kBinary);
      ASSERT_NE(in.GetStream(), nullptr);
      MPersistentObject::ReadPersistentObject(*in.GetStream(), restored);
    }
    std::unique_ptr<MPersistentObject> model(restored);
    ASSERT_NE(model, nullptr);
    auto* printer = dynamic_cast<GPeripheral*>(GSettingQuery::FindPath(model.get(), {kDeviceModelRoot, kDeviceEntry}));
    ASSERT_NE(printer, nullptr);
    GConfiguration* configuration = printer->GetConfiguration();
    ASSERT_NE(configuration, nullptr);
    std::unique_ptr<GAttributeComposite> quickSetTemplate(
        Group(kModelEntryList, {Value(kPaperSize, 1), Value(kDuplex, 0), Value(kOrientation, 90)}));
    ASSERT_TRUE(configuration->ReplaceChildById(kModelEntryList, quickSetTemplate.get()));
    std::vector<unsigned char> buffer(file.size() * 2);
    GPersistOutStream out(buffer.data(), buffer.size(), kBinary);
    RWWriteObjectPointer(*out.GetStream(), model.get());
    out.GetStream()->Flush();
    ASSERT_TRUE(out.GetStream()->Good());
    ASSERT_TRUE(w32test::PutFile(qvtest::kSampleDataFile, std::string(buffer.begin(), buffer.begin() + out.Tell())));
  }

  // Stores object under name as an older driver did: the portable form.
  void StorePortable(const std::u16string& name, const MPersistentObject& object) {
    StoreInForm(name, object, kPortable);
  }
  void StoreInForm(const std::u16string& name, const MPersistentObject& object, int form) {
    StoreInPrinterData(printer_, name, object, form);
  }

  // The object stored under name, read back through the framing (the sample
  // model stores its objects that way); null when missing or unreadable.
  std::unique_ptr<MPersistentObject> Stored(const std::u16string& name) { return qvtest::StoredObject(kPrinter, name); }

  // The spooler's set-up of the new printer (PRINTER_EVENT_INITIALIZE): it
  // stores the printer's DEVMODE and its setting groups.
  BOOL SetUpPrinter() {
    auto event = loaded_.Symbol<PrinterEventProc>("DrvPrinterEvent");
    if (event == nullptr) return FALSE;
    std::u16string name(kPrinter);
    return event(name.data(), 3, 0, 0);
  }

  BOOL Upgrade() {
    std::u16string name(kPrinter), old(u"C:\\OLD");
    DRIVER_UPGRADE_INFO_1 info{name.data(), old.data()};
    return upgrade_(1, &info);
  }

  qvtest::LoadedModule loaded_;
  HINSTANCE module_ = nullptr;
  HANDLE printer_ = nullptr;
  UpgradePrinterProc upgrade_ = nullptr;
};

int16_t ValueOf(MPersistentObject* group, int32_t id) {
  auto* value = dynamic_cast<GValueAttribute*>(group != nullptr ? group->FindById(id) : nullptr);
  return value != nullptr ? value->GetValue() : int16_t{-1};
}

// The upgrade re-encodes the stored installable options and rebuilds the
// shared quick-set pool over the model's template: every user's quick set
// is still there afterwards, in its order, with its own id, its name, its
// owner mark and its values.
TEST_F(UpgradeExportsTest, UsersQuickSetsSurviveTheUpgrade) {
  std::unique_ptr<GAttributeComposite> options(Group(kInstallableOptions, {Value(kDuplexUnit, 1)}));
  StorePortable(u"365", *options);
  struct QuickSet {
    const char* name;
    int16_t paper, duplex, owner;
  } const quickSets[] = {{"Letterhead", 5, 1, 1}, {"Envelopes", 9, 0, 0}, {"Board minutes", 1, 2, 1}};
  std::unique_ptr<GAttributeComposite> pool(Group(kQuickSetPool, {}));
  for (const QuickSet& q : quickSets) {
    pool->AddChild(Group(0, {Value(kPaperSize, q.paper), Value(kDuplex, q.duplex), Text(kModelEntryName, q.name),
                             Value(kQuickSetValue, q.owner)}));
  }
  StorePortable(u"QuicksetPool", *pool);

  // Only the options are stored, so the upgrade does not count as migrated
  // (its answer); the quick-set pool is re-encoded all the same.
  Upgrade();

  std::unique_ptr<MPersistentObject> stored = Stored(u"QuicksetPool");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->FeatureId(), kQuickSetPool);
  auto* converted = dynamic_cast<GAttributeComposite*>(stored.get());
  ASSERT_NE(converted, nullptr);
  ASSERT_EQ(converted->GetEntryCount(), 3) << "a quick set was dropped";
  for (size_t index = 0; index < std::size(quickSets); ++index) {
    const QuickSet& q = quickSets[index];
    SCOPED_TRACE(q.name);
    GAttribute* quickSet = converted->ChildAt(index);
    ASSERT_NE(quickSet, nullptr);
    EXPECT_EQ(quickSet->FeatureId(), 0);
    // The name, owner mark and values are the quick set's own children, not
    // something found deeper in what the template brought.
    auto* label = dynamic_cast<GStringAttribute*>(quickSet->FindById(kModelEntryName));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetString(), RWCString(q.name));
    EXPECT_EQ(ValueOf(quickSet, kQuickSetValue), q.owner);
    EXPECT_EQ(ValueOf(quickSet, kPaperSize), q.paper);
    EXPECT_EQ(ValueOf(quickSet, kDuplex), q.duplex);
    EXPECT_EQ(ValueOf(quickSet, kOrientation), 90) << "what the quick set lacked comes from the template";
  }
}

// An upgrade of a printer the current driver set up (nothing in the old
// forms to migrate): the printer's stored DEVMODE is the driver's own, so
// the upgrade succeeds and leaves the stored groups as they are, among
// them a print rate the printer reported in place of the model's default.
TEST_F(UpgradeExportsTest, AnUpgradeKeepsWhatThePrinterStored) {
  ASSERT_EQ(SetUpPrinter(), TRUE);
  std::unique_ptr<MPersistentObject> options = Stored(u"365");
  ASSERT_NE(options, nullptr);
  auto* rate = dynamic_cast<GValueAttribute*>(options->FindById(kPrintRate));
  ASSERT_NE(rate, nullptr);
  ASSERT_NE(rate->GetValue(), 77) << "the reported rate differs from the model's";
  rate->SetValue(77);
  ASSERT_NO_FATAL_FAILURE(StoreInForm(u"365", *options, kBinary));
  const std::vector<unsigned char> preferences = qvtest::StoredObjectBytes(kPrinter, u"366");
  ASSERT_FALSE(preferences.empty());

  EXPECT_EQ(Upgrade(), TRUE);

  std::unique_ptr<MPersistentObject> kept = Stored(u"365");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(ValueOf(kept.get(), kPrintRate), 77) << "the stored options were rewritten from the defaults";
  EXPECT_EQ(qvtest::StoredObjectBytes(kPrinter, u"366"), preferences) << "the stored preferences were rewritten";
}

// ---- The installed options an administrator set, through an upgrade ----


// The user's device sheet (duplex unit off, envelope feeder on) left by an
// older driver: every group the printer keeps (the installable options,
// the preferences, the empty extension registry, the quick sets) in the
// old form. After DrvUpgradePrinter the sheets, the capabilities and
// DevQueryPrintEx all answer from what the administrator set, and an OK
// on the untouched device sheet keeps it.
class UpgradedPrinterTest : public qvtest::ModuleSheetFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ModuleSheetFixture::SetUp();
    if (HasFatalFailure()) return;
    RWRegisterLibraryClasses();
    RegisterModelClasses();
    RegisterGraphicsClasses();
    RegisterPrintPathClasses();
    RegisterGeneratorClasses();
    std::u16string name(kPrinter);
    ASSERT_EQ(loaded_.Symbol<PrinterEventProc>("DrvPrinterEvent")(name.data(), 3, 0, 0), TRUE);
  }

  // What a control of a sheet shows (with " (greyed)" when the user cannot
  // change it).
  std::string Shows(bool device, int page, int id) {
    std::u16string shown = u"(not shown)";
    bool usable = false;
    const qvtest::PageScripts scripts = {{static_cast<uintptr_t>(page), {w32test::DialogAction::Inspect([&](HWND w) {
                                                                            shown = qvtest::ShownState(GetDlgItem(w, id));
                                                                            usable = qvtest::IsUsable(w, id);
                                                                          })}}};
    if (device) {
      RunDeviceSheet(scripts);
    } else {
      RunSheet(scripts);
    }
    return qvtest::Narrow(shown) + (usable ? "" : " (greyed)");
  }
  LONG Capability(WORD index, void* output = nullptr) {
    std::u16string name(kPrinter);
    return loaded_.Symbol<DeviceCapabilitiesProc>("DrvDeviceCapabilities")(printer_, name.data(), index, output,
                                                                            nullptr);
  }
  BOOL Upgrade() {
    std::u16string name(kPrinter), old(u"C:\\OLD");
    DRIVER_UPGRADE_INFO_1 info{name.data(), old.data()};
    return loaded_.Symbol<UpgradePrinterProc>("DrvUpgradePrinter")(1, &info);
  }
};

TEST_P(UpgradedPrinterTest, TheAdministratorsOptionsSurviveTheUpgrade) {
  const bool earlierDevMode = GetParam();
  // The administrator's options, as the current driver keeps them, put back
  // in the old form with every other group.
  std::unique_ptr<MPersistentObject> options = qvtest::StoredObject(kPrinter, u"365");
  ASSERT_NE(options, nullptr);
  auto set = [&](int32_t id, int16_t value) {
    auto* attribute = dynamic_cast<GValueAttribute*>(options->FindById(id));
    ASSERT_NE(attribute, nullptr) << id;
    attribute->SetValue(value);
  };
  set(kDuplexUnit, 0);
  set(kEnvFeeder, 1);
  ASSERT_NO_FATAL_FAILURE(StoreInPrinterData(printer_, u"365", *options, kPortable));
  std::unique_ptr<MPersistentObject> preferences = qvtest::StoredObject(kPrinter, u"366");
  ASSERT_NE(preferences, nullptr);
  ASSERT_NO_FATAL_FAILURE(StoreInPrinterData(printer_, u"366", *preferences, kPortable));
  std::unique_ptr<GAttributeComposite> registry(Group(kExtensionRegistryGroup, {}));
  ASSERT_NO_FATAL_FAILURE(StoreInPrinterData(printer_, u"368", *registry, kPortable));
  std::unique_ptr<GAttributeComposite> pool(Group(kQuickSetPool, {Group(0, {Value(kPaperSize, 5), Text(kModelEntryName, "Legal")})}));
  ASSERT_NO_FATAL_FAILURE(StoreInPrinterData(printer_, u"QuicksetPool", *pool, kPortable));
  if (earlierDevMode) {
    // The printer's DEVMODE as an earlier driver wrote it: the public
    // record of an earlier layout and no private area of this driver's.
    std::vector<BYTE> old = w32test::PrinterDevMode(kPrinter);
    ASSERT_GE(old.size(), 220u);
    old.resize(156);
    old[64] = 0x20;  // dmSpecVersion 0x0320
    old[65] = 0x03;
    old[68] = 156;  // dmSize
    old[69] = 0;
    old[70] = 0;  // dmDriverExtra
    old[71] = 0;
    PRINTER_INFO_2W info{};
    info.pDevMode = reinterpret_cast<DEVMODEW*>(old.data());
    ASSERT_TRUE(SetPrinterW(printer_, 2, reinterpret_cast<LPBYTE>(&info), 0));
  }

  EXPECT_EQ(Upgrade(), TRUE);

  EXPECT_EQ(Capability(DC_DUPLEX), 0) << "the duplex unit came back";
  // The envelope feeder stays installed (the device sheet and the stored
  // options below show it); it takes none of the sample's papers, so no
  // tray list offers it.
  EXPECT_EQ(Shows(true, DialogIds::kConfigurePage, ControlIds::kDuplexUnitCheck), "0");
  EXPECT_EQ(Shows(true, DialogIds::kConfigurePage, ControlIds::kEnvelopeFeederCheck), "1");
  EXPECT_EQ(Shows(false, DialogIds::kFinishingPage, ControlIds::kDuplexCheck), "0 (greyed)");
  // A job asking for two sides is refused for the missing unit.
  std::vector<uint8_t> dm(8192);
  ASSERT_GT(OpenDocumentSheet(&dm), 0);
  dm.resize(kDevModeSize);
  PutWord(dm, kDuplexOffset, DMDUP_VERTICAL);
  std::u16string reason;
  EXPECT_FALSE(QueryPrint(loaded_.Symbol<DevQueryPrintExProc>("DevQueryPrintEx"), printer_, dm, &reason));
  // The untouched device sheet's OK keeps what the administrator set.
  RunDeviceSheet({});
  std::unique_ptr<MPersistentObject> kept = qvtest::StoredObject(kPrinter, u"365");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(ValueOf(kept.get(), kDuplexUnit), 0);
  EXPECT_EQ(ValueOf(kept.get(), kEnvFeeder), 1);
}

INSTANTIATE_TEST_SUITE_P(PrinterDevMode, UpgradedPrinterTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "OfAnEarlierLayout" : "OfThisDriver");
                         });

}  // namespace upgrade_exports
}  // namespace

#endif  // QV_SAMPLE_MODEL_FILE
