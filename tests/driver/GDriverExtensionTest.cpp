/*
 * Tests GDriverExtension against a fake extension built from plain functions that a scripted
 * module loader exposes as the export QVExt_QueryInterface. The registration side (RegQuery and
 * the Reg* entries) reads its answers from the global g_reg, and the runtime side (RtQuery<N> and
 * the Rt* entries) records what the driver did in g_rt[N], one record per slot. The fixture builds
 * a device model, a settings tree and a GDriverExtension over one test driver instance. Tests then
 * call LoadExtension, RemoveExtension, BeginJob, the page hooks and EndJob, and inspect the
 * registry, the pool, the maps and the stored printer data. Every SetUp resets the module table
 * and both globals, so tests do not see each other's state.
 */
#include "driver/GDriverExtension.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "driver/ExtensionValues.h"
#include "driver/GDriverInstance.h"
#include "model/GBin.h"
#include "model/GCommandComposite.h"
#include "model/GPaperHandlingDevice.h"
#include "model/GPassThroughCommand.h"
#include "model/GResourceMappingList.h"
#include "model/GSelectionString.h"
#include "model/GTray.h"
#include "model/MAssociationList.h"
#include "support/shared/DriverInstanceTestSupport.h"
#include "support/shared/ExtensionTestSupport.h"
#include "support/shared/ScopedUpwardServices.h"
#include "support/shared/ScriptedFactory.h"
#include "win32/Module.h"
#include "w32test/Testing.h"

namespace {

// Deletes a child that was taken out of the model only when its HolderCount is negative; a null
// pointer or any other count leaves the object alone.
void Drop(MPersistentObject* object) {
  if (object != nullptr && object->HolderCount() < 0) delete object;
}

using qvtest::ExtTestCommand;
using qvtest::ExtTestGenerator;
using qvtest::ExtTestPeripheral;
using qvtest::Group;
using qvtest::Text;
using qvtest::Value;

// ---- Tray and bin groups as an extension lays them out ----

struct TrayEntrySpec {
  // Group name as the extension reports it, kept alive by GroupBuffer::Keep while the driver reads
  // the buffer.
  std::string name;
  // The extension's own tray number; the driver maps it to a device code, so 0 becomes 28 and 19
  // becomes 47 in the maps tests, while 20 and -1 are dropped.
  int16_t number;
  // Becomes the value stored under the tray's device code in the PDL tray map, so tray 28 maps to
  // 7.
  int16_t pdlCode;
};
struct BinEntrySpec {
  std::string name;
  int16_t number;
  // Becomes the text of the GSelectionString stored in the PJL bin map.
  std::string pjlName;
};
template <class EntrySpec>
struct GroupSpec {
  std::string name;
  std::vector<EntrySpec> entries;
  // A value of zero or more is written into the header in place of the real entry count, which
  // lets a test claim more entries than the buffer holds.
  int16_t statedCount = -1;  // -1: the number of entries
};

// Builds consecutive groups (header, then its entries) in aligned storage.
class GroupBuffer {
 public:
  // Lays out each tray group as a header followed by its entries, back to back, in the same raw
  // form a real extension would hand to the driver.
  void Build(const std::vector<GroupSpec<TrayEntrySpec>>& groups) {
    Reset(groups.size(), [&] {
      size_t n = 0;
      for (const auto& g : groups) n += g.entries.size();
      return n;
    }());
    for (const auto& g : groups) {
      Header(g.name, g.statedCount >= 0 ? g.statedCount : static_cast<int16_t>(g.entries.size()));
      for (const auto& e : g.entries) {
        // Builds the entry in place at the cursor; the cursor then moves by exactly one entry, so
        // the next header or entry follows with no gap.
        new (cursor_) ExtensionTrayEntry{Keep(e.name), e.number, e.pdlCode};
        cursor_ += sizeof(ExtensionTrayEntry);
      }
    }
  }
  // Same layout as the tray overload, with bin entries; the third field is always 0 here.
  void Build(const std::vector<GroupSpec<BinEntrySpec>>& groups) {
    Reset(groups.size(), [&] {
      size_t n = 0;
      for (const auto& g : groups) n += g.entries.size();
      return n;
    }());
    for (const auto& g : groups) {
      Header(g.name, g.statedCount >= 0 ? g.statedCount : static_cast<int16_t>(g.entries.size()));
      for (const auto& e : g.entries) {
        new (cursor_) ExtensionBinEntry{Keep(e.name), e.number, 0, Keep(e.pjlName)};
        cursor_ += sizeof(ExtensionBinEntry);
      }
    }
  }
  // Gives null until a Build has run, so a Registration whose groups were never built hands the
  // driver a null group pointer.
  void* Data() { return storage_.empty() ? nullptr : storage_.data(); }

 private:
  // Drops the earlier names and zeroes fresh storage, so a second Build fully replaces the first.
  void Reset(size_t groups, size_t entries) {
    names_.clear();
    // Every entry is sized as a bin entry, and the byte total is rounded down to whole 8-byte
    // words plus one more word; the uint64_t elements keep the start 8-byte aligned.
    storage_.assign((groups * sizeof(ExtensionGroupHeader) + entries * sizeof(ExtensionBinEntry)) / 8 + 1, 0);
    cursor_ = reinterpret_cast<unsigned char*>(storage_.data());
  }
  void Header(const std::string& name, int16_t count) {
    new (cursor_) ExtensionGroupHeader{Keep(name), count, 0};
    cursor_ += sizeof(ExtensionGroupHeader);
  }
  // Strings live in a deque because push_back on a deque keeps earlier elements in place, so c_str
  // pointers already written into the buffer stay valid.
  const char* Keep(const std::string& text) {
    names_.push_back(text);
    return names_.back().c_str();
  }
  // Owns the text of every name pointer written into storage_.
  std::deque<std::string> names_;
  std::vector<uint64_t> storage_;
  // Write position inside storage_ during a Build.
  unsigned char* cursor_ = nullptr;
};

// ---- The fake extension's registration side ----

struct Registration {
  // Defaults fill every text that registration requires; a test empties one to see the refusal,
  // and the module name stays empty unless a runtime module is tested.
  std::string text0 = "Stacker";
  std::string id = "ext.stacker";
  std::string text80 = "Fabrikam";
  std::string text116 = "1.0";
  std::string module;
  std::string text176 = "Output stacker";
  std::string text216 = "stacker.hlp";
  // Copied into the record; kExtensionHasRuntimeModule then requires a non-empty module name, and
  // the Supplies flags make the driver ask for trays and bins.
  uint16_t flags = 0;
  // Returned by RegQuery after it has already filled the table.
  int16_t queryAnswer = 0;
  int16_t initAnswer = 0;
  // When false RegQuery leaves the init entry null, so the record stays unfilled.
  bool withInit = true;
  // When false the settings entry is null and the extension has no settings text.
  bool withSettings = false;
  std::string settings;
  // trayCount is the group count handed to the driver and may differ from the groups built;
  // trayAnswer is the status the tray entry returns.
  GroupBuffer trays;
  int16_t trayCount = 0;
  int16_t trayAnswer = 0;
  GroupBuffer bins;
  int16_t binCount = 0;
  int16_t binAnswer = 0;
  // Seen by the entries.
  int16_t deviceType = -1;
  // Counts of calls to the installed and removed notifications.
  int installed = 0;
  int removed = 0;
};
// Global because the driver calls plain function pointers, which cannot carry per-test state.
Registration g_reg;

// Zero-fills the fixed field and copies at most size - 1 bytes, so the field always ends in a NUL
// and longer text is cut short.
void Put(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// Records the device type the driver passes, then fills every field of the record from g_reg.
int16_t RegInit(ExtensionInfoRecord* record, int16_t deviceType) {
  g_reg.deviceType = deviceType;
  Put(record->text0, sizeof record->text0, g_reg.text0);
  Put(record->extensionId, sizeof record->extensionId, g_reg.id);
  Put(record->text80, sizeof record->text80, g_reg.text80);
  record->flags = g_reg.flags;
  Put(record->text116, sizeof record->text116, g_reg.text116);
  Put(record->moduleName, sizeof record->moduleName, g_reg.module);
  Put(record->text176, sizeof record->text176, g_reg.text176);
  Put(record->text216, sizeof record->text216, g_reg.text216);
  return g_reg.initAnswer;
}
// Ignores the third argument and returns the built groups, the stated count and the chosen status.
int16_t RegTrays(void** groups, int16_t* count, int16_t) {
  *groups = g_reg.trays.Data();
  *count = g_reg.trayCount;
  return g_reg.trayAnswer;
}
int16_t RegBins(void** groups, int16_t* count, int16_t) {
  *groups = g_reg.bins.Data();
  *count = g_reg.binCount;
  return g_reg.binAnswer;
}
// Each call counts one notification, so the tests can check that failing registrations notify
// nothing.
void RegInstalled() { ++g_reg.installed; }
void RegRemoved() { ++g_reg.removed; }
// Points the driver at g_reg.settings itself; the length is cut to 16 bits, which is why the
// length test stays well under that.
int16_t RegSettings(void** data, uint16_t* length) {
  *data = g_reg.settings.data();
  *length = static_cast<uint16_t>(g_reg.settings.size());
  return 0;
}

// The fake extension's runtime side: four modules, one per slot it may get.
struct Runtime {
  // Event mask handed back from a successful init.
  int32_t mask = 0;
  // Nonzero makes the init fail.
  int16_t initAnswer = 0;
  std::map<int32_t, std::string> data;  // answered with 0
  // Every event the driver sent, in order.
  std::vector<int32_t> events;
  // The context and entry arguments of the last init, left null when the slot was never started.
  void* contextSeen = nullptr;
  void* entrySeen = nullptr;
  // Calls to the free entry and to the end entry.
  int frees = 0;
  int ends = 0;
  int16_t valueAnswer = -1;  // of a QVDrv_GetValue for the input bin asked at page start
  int16_t value = -1;
};
// One record per slot; RtQuery<N> binds slot N's entries to element N.
Runtime g_rt[4];

// Keeps the arguments for inspection and writes the configured mask only on success.
template <int N>
int16_t RtInit(void* entry, int32_t* mask, void* context) {
  g_rt[N].entrySeen = entry;
  g_rt[N].contextSeen = context;
  if (g_rt[N].initAnswer == 0) *mask = g_rt[N].mask;
  else *mask = 0x7FFF;  // a failing init may leave anything behind
  return g_rt[N].initAnswer;
}
// Counts one end per call; the argument is not read.
template <int N>
void RtEnd(void*) {
  ++g_rt[N].ends;
}
// Logs the event, then answers with a heap copy of the configured data (status 0) or with 1 when
// none is configured.
template <int N>
int16_t RtEvent(int32_t event, void** data, uint16_t* length, void* context) {
  g_rt[N].events.push_back(event);
  // Calls back into the driver's exported DriverGetValue during the event, with the context the
  // driver gave, to show the export works while an event is in progress.
  if (event == ExtensionEvent::kPageStart) g_rt[N].valueAnswer = DriverGetValue(110, &g_rt[N].value, context);
  auto it = g_rt[N].data.find(event);
  if (it == g_rt[N].data.end()) return 1;
  // The copy includes the NUL, but the length reported excludes it; the driver must hand the
  // pointer back to RtFree.
  char* copy = new char[it->second.size() + 1];
  std::memcpy(copy, it->second.data(), it->second.size() + 1);
  *data = copy;
  *length = static_cast<uint16_t>(it->second.size());
  return 0;
}
// Counts and deletes one block from RtEvent, so frees match the number of events that returned
// data.
template <int N>
void RtFree(void* data, void*) {
  ++g_rt[N].frees;
  delete[] static_cast<char*>(data);
}
// Fills the runtime table for slot N; any other interface id answers 5 and leaves the table alone.
template <int N>
int16_t RtQuery(int32_t id, void* table) {
  if (id != kExtensionRuntimeInterface) return 5;
  auto* runtime = static_cast<ExtensionRuntimeTable*>(table);
  runtime->init = &RtInit<N>;
  runtime->end = &RtEnd<N>;
  runtime->event = &RtEvent<N>;
  runtime->free = &RtFree<N>;
  return 0;
}

// Fills the registration table from g_reg's switches, then returns the configured answer even when
// that answer is a failure.
int16_t RegQuery(int32_t id, void* table) {
  if (id != kExtensionRegistrationInterface) return 5;
  auto* registration = static_cast<ExtensionRegistrationTable*>(table);
  registration->init = g_reg.withInit ? &RegInit : nullptr;
  registration->trayEntry = &RegTrays;
  registration->binEntry = &RegBins;
  registration->installed = &RegInstalled;
  registration->removed = &RegRemoved;
  registration->settings = g_reg.withSettings ? &RegSettings : nullptr;
  // A failing query may have filled the table: the driver must not use it.
  return g_reg.queryAnswer;
}

// Registers a fake module under the driver directory; a null query gives a module with no
// QVExt_QueryInterface export.
void InstallModule(const std::u16string& name, FARPROC query) {
  w32test::ModuleSpec spec;
  spec.name = name;
  spec.path = u"C:\\Drivers\\" + name;
  if (query != nullptr) spec.exports["QVExt_QueryInterface"] = query;
  w32test::InstallModule(spec);
}

// ---- The fixture: an instance with a device model and document settings ----

class DriverExtensionTest : public ::testing::Test {
 protected:
  // Builds a fresh model, settings tree and extension for each test.
  void SetUp() override {
    w32test::Reset();
    // Destroys and rebuilds g_reg so every field, including the group buffers, is back at its
    // default.
    g_reg.~Registration();
    new (&g_reg) Registration();
    // Clears every runtime record, including logged events and counters.
    for (Runtime& rt : g_rt) rt = Runtime();
    factory = std::make_unique<qvtest::ScriptedFactory>();
    // The scripted factory serves as the object store behind the upward services, which is where
    // Stored reads the printer data back.
    services_.Change([&](GUpwardServices& s) { s.factory = factory.get(); });

    // Model: root 353 holding printer 76, which carries generator 101 (class 767) and peripheral
    // 106; the tests find these again by id.
    auto* root = new MPersistentComposite(353);
    auto* printer = new ExtTestPeripheral(76);
    generator = new ExtTestGenerator(101, 767);
    auto* pjl = new ExtTestPeripheral(106);
    printer->Add(generator);
    printer->Add(pjl);
    root->AddChild(printer);
    instance.SetDeviceModel(root);
    // The PDL tray map sits in the generator's configuration and the PJL bin map in peripheral
    // 106's; the missing-map tests remove them.
    pdlTrayMap = new MAssociationList(85);
    generator->GetConfiguration()->AddChild(pdlTrayMap);
    pjlBinMap = new MAssociationList(93);
    pjl->GetConfiguration()->AddChild(pjlBinMap);
    // The pool that receives extension trays and bins is group 90 inside group 228 of the printer
    // configuration.
    GAttributeComposite* autoConfiguration = Group(228);
    pool = Group(90);
    autoConfiguration->AddChild(pool);
    printer->GetConfiguration()->AddChild(autoConfiguration);
    // Starts with no source mappings, so every entry seen later came from an extension.
    instance.SetSourceMappings(new GResourceMappingList(84));

    // Settings 360 with options 365 (texts 315 and 316) and empty groups 367 and 368; the registry
    // and settings lists are made under those on demand.
    settings = Group(360);
    options = Group(365);
    options->AddChild(Text(315, ""));
    options->AddChild(Text(316, ""));
    settings->AddChild(options);
    settings->AddChild(Group(367));
    settings->AddChild(Group(368));
    instance.InstallSettings(settings);

    // Five registration modules share one fake, so only g_reg.id tells their registrations apart.
    for (const char16_t* name : {u"ext1.dll", u"ext2.dll", u"ext3.dll", u"ext4.dll", u"ext5.dll"})
      InstallModule(name, w32test::Export(&RegQuery));
    InstallModule(u"rt0.dll", w32test::Export(&RtQuery<0>));
    InstallModule(u"rt1.dll", w32test::Export(&RtQuery<1>));
    InstallModule(u"rt2.dll", w32test::Export(&RtQuery<2>));
    InstallModule(u"rt3.dll", w32test::Export(&RtQuery<3>));
    // Constructed after the modules exist and the services are set, since the extension may read
    // the services when it is built.
    extension = std::make_unique<GDriverExtension>(instance.GetExtensionOwner());
  }
  // The extension goes first, while services and modules still exist, so its teardown can still
  // unload modules.
  void TearDown() override {
    extension.reset();
    services_.Restore();
    w32test::Reset();
  }

  // The registry list 987 under group 368; null until a registration has created it.
  GAttributeComposite* Registry() {
    return dynamic_cast<GAttributeComposite*>(settings->FindById(368)->FindById(987));
  }
  // The settings list 997 under group 367; null until some extension has stored settings.
  GAttributeComposite* SettingsList() {
    return dynamic_cast<GAttributeComposite*>(settings->FindById(367)->FindById(997));
  }
  static RWCString EntryText(MPersistentObject* entry, int32_t id) {
    auto* text = dynamic_cast<GStringAttribute*>(entry->FindById(id));
    return text != nullptr ? text->GetString() : RWCString("<none>");
  }
  // Returns -999 as the not-found marker for the same reason.
  static int16_t EntryValue(MPersistentObject* entry, int32_t id) {
    auto* value = dynamic_cast<GValueAttribute*>(entry->FindById(id));
    return value != nullptr ? value->GetValue() : int16_t(-999);
  }
  // Sets the id the fake will report before loading, since duplicate ids are refused.
  int16_t Register(const char* module, const std::string& id) {
    g_reg.id = id;
    return extension->LoadExtension(module);
  }
  // A registry entry as a registration writes it.
  static GAttributeComposite* Entry(const char* id, int16_t slot, uint16_t flags, const char* module) {
    // Ids 988 to 994 and 996 mirror the fields RegInit fills, and 995 is the slot.
    GAttributeComposite* entry = Group(0);
    entry->AddChild(Text(988, "Stacker"));
    entry->AddChild(Text(989, id));
    entry->AddChild(Text(990, "Fabrikam"));
    entry->AddChild(Value(996, static_cast<int16_t>(flags)));
    entry->AddChild(Text(991, "1.0"));
    entry->AddChild(Text(992, module));
    entry->AddChild(Text(993, "Output stacker"));
    entry->AddChild(Text(994, "stacker.hlp"));
    entry->AddChild(Value(995, slot));
    return entry;
  }
  // A settings entry pairs text 998 with its slot 995.
  static GAttributeComposite* SettingsEntry(const char* text, int16_t slot) {
    GAttributeComposite* entry = Group(0);
    entry->AddChild(Text(998, text));
    entry->AddChild(Value(995, slot));
    return entry;
  }
  // Reads an object the driver stored under this name, deleting it if it is not a T, so a wrong
  // class shows up as null.
  template <class T>
  T* Stored(const char16_t* name) {
    MPersistentObject* object = factory->LoadObject(&instance, RWWString(name), 0);
    T* typed = dynamic_cast<T*>(object);
    if (typed == nullptr) delete object;
    return typed;
  }
  // Keeps the paper handling devices of one kind among the children; a null group gives an empty
  // list.
  std::vector<GPaperHandlingDevice*> Devices(GAttributeComposite* in, int32_t kind) {
    std::vector<GPaperHandlingDevice*> devices;
    for (int i = 0; in != nullptr && i < in->GetEntryCount(); ++i) {
      auto* device = dynamic_cast<GPaperHandlingDevice*>(in->ChildAt(static_cast<size_t>(i)));
      if (device != nullptr && device->GetKind() == kind) devices.push_back(device);
    }
    return devices;
  }

  // Restores the upward services at teardown so one test's changes do not leak.
  qvtest::ScopedUpwardServices services_;
  std::unique_ptr<qvtest::ScriptedFactory> factory;
  qvtest::TestDriverInstance instance;
  ExtTestGenerator* generator = nullptr;
  MAssociationList* pdlTrayMap = nullptr;
  MAssociationList* pjlBinMap = nullptr;
  GAttributeComposite* pool = nullptr;
  GAttributeComposite* settings = nullptr;
  GAttributeComposite* options = nullptr;
  std::unique_ptr<GDriverExtension> extension;
};

// ---- Registration ----

TEST_F(DriverExtensionTest, RegistrationRecordsTheExtensionAndUnloadsItsModule) {
  // Registration runs the whole path: query, init, record, notification and unload.
  ASSERT_EQ(extension->LoadExtension("ext1.dll"), 0);
  EXPECT_EQ(g_reg.deviceType, 12);  // the printer's generator is PCL XL
  EXPECT_EQ(g_reg.installed, 1);
  // The registration module is unloaded again once registration finishes.
  EXPECT_EQ(w32test::ModuleLoadCount(u"C:\\Drivers\\ext1.dll"), 0u);

  GAttributeComposite* registry = Registry();
  ASSERT_NE(registry, nullptr);
  ASSERT_EQ(registry->GetEntryCount(), 1);
  MPersistentObject* entry = registry->ChildAt(0);
  EXPECT_EQ(EntryText(entry, 988), "Stacker");
  EXPECT_EQ(EntryText(entry, 989), "ext.stacker");
  EXPECT_EQ(EntryText(entry, 990), "Fabrikam");
  EXPECT_EQ(EntryText(entry, 991), "1.0");
  // Module text is empty because the default registration has no runtime module.
  EXPECT_EQ(EntryText(entry, 992), "");
  EXPECT_EQ(EntryText(entry, 993), "Output stacker");
  EXPECT_EQ(EntryText(entry, 994), "stacker.hlp");
  EXPECT_EQ(EntryValue(entry, 996), 0);
  // The first registration takes slot 0.
  EXPECT_EQ(EntryValue(entry, 995), 0);

  // A PCL 5e printer gives the extension device type 11.
  auto* root = new MPersistentComposite(353);
  auto* printer = new ExtTestPeripheral(76);
  printer->Add(new ExtTestGenerator(101, 788));
  root->AddChild(printer);
  instance.SetDeviceModel(root);
  // Loaded after the device model is replaced, so the init sees the new device type.
  EXPECT_EQ(Register("ext2.dll", "ext.second"), 0);
  EXPECT_EQ(g_reg.deviceType, 11);
}

TEST_F(DriverExtensionTest, TheInstanceRegistersThroughItsOwnExtension) {
  ASSERT_NE(instance.GetDriverExtension(), nullptr);
  EXPECT_EQ(instance.GetDriverExtension()->GetOwner(), &instance);
  // Extensions are off until the printer configuration enables them.
  EXPECT_EQ(instance.RegisterExtension("ext1.dll", 0), 5);
  auto* model = dynamic_cast<MPersistentComposite*>(instance.GetDeviceModel());
  // Value 984 = 1 in the printer configuration turns extensions on.
  dynamic_cast<GPeripheral*>(model->FindById(76))->GetConfiguration()->AddChild(Value(984, 1));
  // An empty module name answers 1, the same as a missing module.
  EXPECT_EQ(instance.RegisterExtension("", 0), 1);
  EXPECT_EQ(instance.RegisterExtension("ext1.dll", 0), 0);
  // ext2.dll reports the same id as ext1.dll, so it answers 13.
  EXPECT_EQ(instance.RegisterExtension("ext2.dll", 0), 13);
  EXPECT_EQ(instance.RegisterExtension("absent.dll", 0), 1);
  // A second argument of 1 removes instead of registering.
  EXPECT_EQ(instance.RegisterExtension("ext1.dll", 1), 0);
  // Nothing is left to remove, so the answer is 10 and no notification goes out.
  EXPECT_EQ(instance.RegisterExtension("ext1.dll", 1), 10);
  EXPECT_EQ(g_reg.installed, 1);
  EXPECT_EQ(g_reg.removed, 1);
}

TEST_F(DriverExtensionTest, MissingModulesAndFailingEntriesAnswerTheirCodes) {
  // Module present but without the query export.
  InstallModule(u"noentry.dll", nullptr);
  EXPECT_EQ(extension->LoadExtension("absent.dll"), 1);
  EXPECT_EQ(extension->LoadExtension("noentry.dll"), 1);
  // A null name is refused like a missing module.
  EXPECT_EQ(extension->LoadExtension(nullptr), 1);
  EXPECT_EQ(extension->RemoveExtension("absent.dll"), 1);
  // The module without the export is not kept loaded.
  EXPECT_EQ(w32test::ModuleLoadCount(u"C:\\Drivers\\noentry.dll"), 0u);

  // A failing query's status comes back unchanged, though RegQuery had filled the table.
  g_reg.queryAnswer = 6;
  EXPECT_EQ(extension->LoadExtension("ext1.dll"), 6);
  g_reg.queryAnswer = 0;
  // A failing init's status comes back unchanged.
  g_reg.initAnswer = 3;
  EXPECT_EQ(extension->LoadExtension("ext1.dll"), 3);
  g_reg.initAnswer = 0;
  // Without an init entry the record stays empty.
  g_reg.withInit = false;
  // With no init the required texts stay empty, and the answer is 14, as for any missing text.
  EXPECT_EQ(extension->LoadExtension("ext1.dll"), 14);
  EXPECT_EQ(g_reg.installed, 0);
  EXPECT_EQ(Registry(), nullptr);
}

TEST_F(DriverExtensionTest, EveryRequiredTextMustBeGiven) {
  // Member pointers let one loop empty each required text in turn.
  std::string Registration::*const texts[] = {&Registration::text0,   &Registration::id,      &Registration::text80,
                                              &Registration::text116, &Registration::text176, &Registration::text216};
  for (auto text : texts) {
    // Rebuilding g_reg restores the other texts, so each round tests only one empty field.
    g_reg.~Registration();
    new (&g_reg) Registration();
    g_reg.*text = "";
    // Each empty required text answers 14.
    EXPECT_EQ(extension->LoadExtension("ext1.dll"), 14);
  }
  g_reg.~Registration();
  new (&g_reg) Registration();
  // A runtime module flag without a module name is also 14.
  g_reg.flags = kExtensionHasRuntimeModule;
  EXPECT_EQ(extension->LoadExtension("ext1.dll"), 14);
  g_reg.module = "rt0.dll";
  EXPECT_EQ(extension->LoadExtension("ext1.dll"), 0);
}

TEST_F(DriverExtensionTest, RepeatedIdsAndAFifthExtensionAreRefused) {
  EXPECT_EQ(Register("ext1.dll", "a"), 0);
  // A repeated id answers 13, and the slot stays free.
  EXPECT_EQ(Register("ext2.dll", "a"), 13);
  EXPECT_EQ(Register("ext2.dll", "b"), 0);
  EXPECT_EQ(Register("ext3.dll", "c"), 0);
  EXPECT_EQ(Register("ext4.dll", "d"), 0);
  // Four slots are full: a fifth answers 9, and it answers 9 even with a repeated id.
  EXPECT_EQ(Register("ext5.dll", "e"), 9);
  EXPECT_EQ(Register("ext5.dll", "a"), 9);
  GAttributeComposite* registry = Registry();
  ASSERT_EQ(registry->GetEntryCount(), 4);
  // Slots are given in registration order, 0 to 3.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(EntryValue(registry->ChildAt(static_cast<size_t>(i)), 995), i);
  EXPECT_EQ(g_reg.installed, 4);
}

TEST_F(DriverExtensionTest, APlaceholderListCountsAsEmpty) {
  // A registry and a settings list whose only entries carry slot 100 stand for lists with no real
  // entries.
  GAttributeComposite* list = Group(987);
  GAttributeComposite* placeholder = Group(0);
  placeholder->AddChild(Value(995, 100));
  list->AddChild(placeholder);
  settings->FindById(368)->AddChild(list);
  GAttributeComposite* settingsPlaceholder = Group(997);
  settingsPlaceholder->AddChild(SettingsEntry("", 100));
  settings->FindById(367)->AddChild(settingsPlaceholder);

  g_reg.withSettings = true;
  g_reg.settings = "abc";
  // Registration replaces the placeholders rather than appending after them.
  ASSERT_EQ(extension->LoadExtension("ext1.dll"), 0);
  ASSERT_EQ(Registry()->GetEntryCount(), 1);
  EXPECT_EQ(EntryText(Registry()->ChildAt(0), 989), "ext.stacker");
  EXPECT_EQ(EntryValue(Registry()->ChildAt(0), 995), 0);
  ASSERT_EQ(SettingsList()->GetEntryCount(), 1);
  EXPECT_EQ(EntryText(SettingsList()->ChildAt(0), 998), "abc");
}

TEST_F(DriverExtensionTest, SettingsGoUnderTheExtensionsOwnSlot) {
  EXPECT_EQ(Register("ext1.dll", "first"), 0);  // no settings
  g_reg.withSettings = true;
  g_reg.settings = "duplex=on";
  EXPECT_EQ(Register("ext2.dll", "second"), 0);
  ASSERT_NE(SettingsList(), nullptr);
  ASSERT_EQ(SettingsList()->GetEntryCount(), 1);
  EXPECT_EQ(EntryText(SettingsList()->ChildAt(0), 998), "duplex=on");
  // ext1.dll took slot 0 with no settings, so ext2.dll's settings carry slot 1.
  EXPECT_EQ(EntryValue(SettingsList()->ChildAt(0), 995), 1);
}

TEST_F(DriverExtensionTest, TooLongSettingsAreRefusedAndRegisterNothing) {
  g_reg.withSettings = true;
  // Fifty-one characters answers 15, and nothing is registered or notified.
  g_reg.settings = std::string(51, 'x');
  EXPECT_EQ(extension->LoadExtension("ext1.dll"), 15);
  EXPECT_EQ(Registry(), nullptr);
  EXPECT_EQ(g_reg.installed, 0);
  // Fifty characters is accepted and stored in full.
  g_reg.settings = std::string(50, 'x');
  EXPECT_EQ(extension->LoadExtension("ext1.dll"), 0);
  EXPECT_EQ(EntryText(SettingsList()->ChildAt(0), 998).Length(), 50u);
}

// ---- Trays and bins ----

class DriverExtensionMapsTest : public DriverExtensionTest {
 protected:
  // Both flags ask the driver for trays and bins; each group mixes numbers in range with ones out
  // of range.
  void SetUp() override {
    DriverExtensionTest::SetUp();
    g_reg.flags = kExtensionSuppliesTrays | kExtensionSuppliesBins;
    // Tray numbers 0 and 19 are accepted, 20 and -1 are dropped.
    g_reg.trays.Build({{"Big Tray", {{"Upper", 0, 7}, {"Last", 19, 8}, {"Beyond", 20, 9}, {"Negative", -1, 10}}}});
    g_reg.trayCount = 1;
    // Bin numbers 0 and 29 are accepted, 30 and -2 are dropped.
    g_reg.bins.Build({{"Mailbox", {{"Bin A", 0, "OPTIONALOUTBIN1"}, {"Bin Z", 29, "OPTIONALOUTBIN30"},
                                   {"Too far", 30, "X"}, {"Negative", -2, "Y"}}}});
    g_reg.binCount = 1;
  }
  // Tray numbers of the trays under the device's first option.
  static std::vector<int16_t> TrayNumbers(GPaperHandlingDevice* device) {
    std::vector<int16_t> numbers;
    GAttributeComposite* option = device->GetOption(0);
    for (int i = 0; option != nullptr && i < option->GetEntryCount(); ++i)
      numbers.push_back(dynamic_cast<GTray*>(option->ChildAt(static_cast<size_t>(i)))->GetTrayNumber());
    return numbers;
  }
  // Bin types of the bins under the device's first option.
  static std::vector<int16_t> BinNumbers(GPaperHandlingDevice* device) {
    std::vector<int16_t> numbers;
    GAttributeComposite* option = device->GetOption(0);
    for (int i = 0; option != nullptr && i < option->GetEntryCount(); ++i)
      numbers.push_back(dynamic_cast<GBin*>(option->ChildAt(static_cast<size_t>(i)))->GetBinType());
    return numbers;
  }
  // Keys of a map's associations in stored order; a null map gives an empty list.
  static std::vector<int16_t> Keys(MAssociationList* map) {
    std::vector<int16_t> keys;
    for (int i = 0; map != nullptr && i < map->GetEntryCount(); ++i) {
      auto* association = dynamic_cast<MPersistentAssociation*>(map->Children().Data()[i].Pointee());
      keys.push_back(dynamic_cast<GValueAttribute*>(association->GetKey())->GetValue());
    }
    return keys;
  }
  // Text of option 315 or 316, which hold group names.
  RWCString OptionText(int32_t id) { return dynamic_cast<GStringAttribute*>(options->FindById(id))->GetString(); }
};

TEST_F(DriverExtensionMapsTest, TraysAndBinsEnterThePoolAndTheStoredMaps) {
  ASSERT_EQ(extension->LoadExtension("ext1.dll"), 0);

  // The pool of the model got one input and one output device.
  auto inputs = Devices(pool, GPaperHandlingDevice::kInputDevice);
  auto outputs = Devices(pool, GPaperHandlingDevice::kOutputDevice);
  ASSERT_EQ(inputs.size(), 1u);
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(inputs[0]->GetName(), "Big Tray");
  EXPECT_TRUE(inputs[0]->IsInstalled());
  // Tray n becomes device code 28 + n: 0 gives 28 and 19 gives 47.
  EXPECT_EQ(TrayNumbers(inputs[0]), (std::vector<int16_t>{28, 47}));
  EXPECT_EQ(outputs[0]->GetName(), "Mailbox");
  // Bin n becomes bin type 41 + n: 0 gives 41 and 29 gives 70.
  EXPECT_EQ(BinNumbers(outputs[0]), (std::vector<int16_t>{41, 70}));

  // The source mappings and the PDL and PJL maps.
  GResourceMappingList* sources = instance.GetSourceMappings();
  ASSERT_NE(sources->FindByDeviceCode(28), nullptr);
  EXPECT_EQ(sources->FindByDeviceCode(28)->GetResourceId(), 10550);
  // Each system code is the device code plus 256: 28 gives 284 and 47 gives 303.
  EXPECT_EQ(sources->FindByDeviceCode(28)->GetSystemCode(), 284);
  ASSERT_NE(sources->FindByDeviceCode(47), nullptr);
  EXPECT_EQ(sources->FindByDeviceCode(47)->GetSystemCode(), 303);
  EXPECT_EQ(sources->GetEntryCount(), 2);
  EXPECT_EQ(Keys(pdlTrayMap), (std::vector<int16_t>{28, 47}));
  GValueAttribute key28(28, nullptr);
  EXPECT_EQ(dynamic_cast<GValueAttribute*>(pdlTrayMap->GetValueFor(&key28))->GetValue(), 7);
  // PJL keys are 30 + n for bin n: 0 gives 30 and 29 gives 59.
  EXPECT_EQ(Keys(pjlBinMap), (std::vector<int16_t>{30, 59}));
  GValueAttribute key59(59, nullptr);
  auto* pjlName = dynamic_cast<GSelectionString*>(pjlBinMap->GetValueFor(&key59));
  ASSERT_NE(pjlName, nullptr);
  EXPECT_EQ(pjlName->GetText(), "OPTIONALOUTBIN30");
  // The selection value repeats the key.
  EXPECT_EQ(pjlName->GetValue(), 59);

  // The first group's names go into the options.
  EXPECT_EQ(OptionText(315), "Big Tray");
  EXPECT_EQ(OptionText(316), "Mailbox");

  // Everything was stored in printer data, and reads back.
  std::unique_ptr<GAttributeComposite> storedPool(Stored<GAttributeComposite>(u"DEKBinPool"));
  std::unique_ptr<GResourceMappingList> storedSources(Stored<GResourceMappingList>(u"DEKOSTrayMap"));
  std::unique_ptr<MAssociationList> storedPdl(Stored<MAssociationList>(u"DEKPDLTrayMap"));
  std::unique_ptr<MAssociationList> storedPjl(Stored<MAssociationList>(u"DEKPJLBinMap"));
  ASSERT_TRUE(storedPool && storedSources && storedPdl && storedPjl);
  EXPECT_EQ(Devices(storedPool.get(), GPaperHandlingDevice::kInputDevice).size(), 1u);
  EXPECT_EQ(storedSources->GetEntryCount(), 2);
  EXPECT_EQ(Keys(storedPdl.get()), (std::vector<int16_t>{28, 47}));
  EXPECT_EQ(Keys(storedPjl.get()), (std::vector<int16_t>{30, 59}));
}

// A second registration must extend the stored copies, not the model.
TEST_F(DriverExtensionMapsTest, StoredMapsAreReadBackInPlaceOfTheModel) {
  ASSERT_EQ(extension->LoadExtension("ext1.dll"), 0);
  // A second extension with another group: the stored pool and maps are
  // the ones extended, the model's stay as the first registration left them.
  g_reg.trays.Build({{"Side Feeder", {{"Side", 3, 11}}}});
  g_reg.bins.Build({{"Finisher", {{"Top", 5, "FINISHER1"}}}});
  ASSERT_EQ(Register("ext2.dll", "ext.second"), 0);

  // The model's map and pool still hold only the first registration.
  EXPECT_EQ(Keys(pdlTrayMap), (std::vector<int16_t>{28, 47}));
  EXPECT_EQ(Devices(pool, GPaperHandlingDevice::kInputDevice).size(), 1u);
  std::unique_ptr<GAttributeComposite> storedPool(Stored<GAttributeComposite>(u"DEKBinPool"));
  std::unique_ptr<MAssociationList> storedPdl(Stored<MAssociationList>(u"DEKPDLTrayMap"));
  std::unique_ptr<MAssociationList> storedPjl(Stored<MAssociationList>(u"DEKPJLBinMap"));
  std::unique_ptr<GResourceMappingList> storedSources(Stored<GResourceMappingList>(u"DEKOSTrayMap"));
  ASSERT_TRUE(storedPool && storedPdl && storedPjl && storedSources);
  EXPECT_EQ(Devices(storedPool.get(), GPaperHandlingDevice::kInputDevice).size(), 2u);
  EXPECT_EQ(Devices(storedPool.get(), GPaperHandlingDevice::kOutputDevice).size(), 2u);
  // Side tray 3 gives 28 + 3 = 31, and Top bin 5 gives 30 + 5 = 35, appended after the first keys.
  EXPECT_EQ(Keys(storedPdl.get()), (std::vector<int16_t>{28, 47, 31}));
  EXPECT_EQ(Keys(storedPjl.get()), (std::vector<int16_t>{30, 59, 35}));
  EXPECT_NE(storedSources->FindByDeviceCode(31), nullptr);
  // The first group's name stays in the options.
  EXPECT_EQ(OptionText(315), "Big Tray");
}

TEST_F(DriverExtensionMapsTest, DamagedStoredValuesFallBackToTheModel) {
  // An unreadable blob in place of the stored pool.
  factory->blobs[u"DEKBinPool"] = {0xFF, 0x13, 0x00, 0x99, 0x01};
  // A readable object of the wrong class in place of a map.
  factory->StoreObject(&instance, RWWString(u"DEKPJLBinMap"), pool);
  ASSERT_EQ(extension->LoadExtension("ext1.dll"), 0);
  // Registration still succeeds, working from the model's pool and map.
  EXPECT_EQ(Devices(pool, GPaperHandlingDevice::kInputDevice).size(), 1u);
  EXPECT_EQ(Keys(pjlBinMap), (std::vector<int16_t>{30, 59}));
}

// Which flags are set, which maps exist, and the answer expected.
struct MissingMapCase {
  uint16_t flags;
  bool withPdl;
  bool withPjl;
  int16_t answer;
};

class DriverExtensionMissingMapTest : public DriverExtensionMapsTest,
                                      public ::testing::WithParamInterface<MissingMapCase> {};

TEST_P(DriverExtensionMissingMapTest, MissingMapsAnswerSevenAndEight) {
  const MissingMapCase& c = GetParam();
  // Removing map 85 leaves the generator with no PDL tray map.
  if (!c.withPdl) Drop(generator->GetConfiguration()->RemoveChildById(85));
  if (!c.withPjl) {
    auto* model = dynamic_cast<MPersistentComposite*>(instance.GetDeviceModel());
    // Removing map 93 leaves peripheral 106 with no PJL bin map.
    Drop(dynamic_cast<GPeripheral*>(model->FindById(106))->GetConfiguration()->RemoveChildById(93));
  }
  g_reg.flags = c.flags;
  EXPECT_EQ(extension->LoadExtension("ext1.dll"), c.answer);
}

// Trays without a PDL map answer 7 and bins without a PJL map answer 8; with both maps gone 7
// wins, and a missing map is harmless when its kind is not supplied.
INSTANTIATE_TEST_SUITE_P(Maps, DriverExtensionMissingMapTest,
                         ::testing::Values(MissingMapCase{kExtensionSuppliesTrays, false, true, 7},
                                           MissingMapCase{kExtensionSuppliesBins, true, false, 8},
                                           MissingMapCase{kExtensionSuppliesTrays | kExtensionSuppliesBins, false,
                                                          false, 7},
                                           MissingMapCase{kExtensionSuppliesTrays | kExtensionSuppliesBins, true,
                                                          false, 8},
                                           MissingMapCase{kExtensionSuppliesTrays, true, false, 0},
                                           MissingMapCase{0, false, false, 0}));

TEST_F(DriverExtensionMapsTest, AFailingTrayEntryAnswersItsStatus) {
  // The tray entry's failing status is what LoadExtension returns.
  g_reg.trayAnswer = 12;
  EXPECT_EQ(extension->LoadExtension("ext1.dll"), 12);
  EXPECT_TRUE(Devices(pool, GPaperHandlingDevice::kInputDevice).empty());
  // The bins were still added.
  EXPECT_EQ(Devices(pool, GPaperHandlingDevice::kOutputDevice).size(), 1u);
}

TEST_F(DriverExtensionMapsTest, SeveralGroupsFollowOneAnother) {
  // Numbers continue across groups: A1 0 → 28, A2 1 → 29, B1 2 → 30.
  g_reg.trays.Build({{"Deck A", {{"A1", 0, 1}, {"A2", 1, 2}}}, {"Deck B", {{"B1", 2, 3}}}});
  g_reg.trayCount = 2;
  ASSERT_EQ(extension->LoadExtension("ext1.dll"), 0);
  auto inputs = Devices(pool, GPaperHandlingDevice::kInputDevice);
  ASSERT_EQ(inputs.size(), 2u);
  EXPECT_EQ(inputs[0]->GetName(), "Deck A");
  EXPECT_EQ(TrayNumbers(inputs[0]), (std::vector<int16_t>{28, 29}));
  EXPECT_EQ(inputs[1]->GetName(), "Deck B");
  EXPECT_EQ(TrayNumbers(inputs[1]), (std::vector<int16_t>{30}));
}

TEST_F(DriverExtensionMapsTest, UntrustedGroupCountsAreBounded) {
  // A negative group count supplies nothing; a group that claims more
  // entries than the bound is read only as far as the bound, and the walk
  // stops there.
  g_reg.trayCount = -3;
  // binCount is set twice; only the final 100 reaches the driver.
  g_reg.binCount = 1;
  std::vector<BinEntrySpec> many;
  // Bin numbers cycle 0 to 39, so some fall outside the valid 0 to 29.
  for (int i = 0; i < kMaxGroupEntries; ++i) many.push_back({"bin", static_cast<int16_t>(i % 40), "P"});
  GroupSpec<BinEntrySpec> huge{"Huge", many, 30000};
  g_reg.bins.Build({huge});
  // The count claims far more groups than exist, and the walk must end after the first bounded
  // group.
  g_reg.binCount = 100;
  EXPECT_EQ(extension->LoadExtension("ext1.dll"), 0);
  EXPECT_TRUE(Devices(pool, GPaperHandlingDevice::kInputDevice).empty());
  auto outputs = Devices(pool, GPaperHandlingDevice::kOutputDevice);
  ASSERT_EQ(outputs.size(), 1u);
  // 64 entries read: numbers 0-39 (30 of them valid) and 0-23.
  EXPECT_EQ(BinNumbers(outputs[0]).size(), 54u);
}

// ---- Removal ----

TEST_F(DriverExtensionTest, RemovalRenumbersTheLaterSlots) {
  // Three registrations with settings fill slots 0 to 2.
  g_reg.withSettings = true;
  for (int i = 0; i < 3; ++i) {
    g_reg.settings = "settings " + std::to_string(i);
    ASSERT_EQ(Register(("ext" + std::to_string(i + 1) + ".dll").c_str(), "ext" + std::to_string(i)), 0);
  }
  // Makes the fake report what ext2.dll registered.
  g_reg.id = "ext1";
  g_reg.settings = "settings 1";
  ASSERT_EQ(extension->RemoveExtension("ext2.dll"), 0);
  EXPECT_EQ(g_reg.removed, 1);
  GAttributeComposite* registry = Registry();
  ASSERT_EQ(registry->GetEntryCount(), 2);
  // After slot 1 goes, the later entry moves down from slot 2 to slot 1.
  EXPECT_EQ(EntryText(registry->ChildAt(0), 989), "ext0");
  EXPECT_EQ(EntryValue(registry->ChildAt(0), 995), 0);
  EXPECT_EQ(EntryText(registry->ChildAt(1), 989), "ext2");
  EXPECT_EQ(EntryValue(registry->ChildAt(1), 995), 1);
  GAttributeComposite* list = SettingsList();
  ASSERT_EQ(list->GetEntryCount(), 2);
  // The settings of the moved extension follow it to slot 1.
  EXPECT_EQ(EntryText(list->ChildAt(1), 998), "settings 2");
  EXPECT_EQ(EntryValue(list->ChildAt(1), 995), 1);

  // Removing it again finds nothing.
  EXPECT_EQ(extension->RemoveExtension("ext2.dll"), 10);
  EXPECT_EQ(g_reg.removed, 1);
}

TEST_F(DriverExtensionMapsTest, RemovalTakesTheTraysAndBinsOutAgain) {
  ASSERT_EQ(extension->LoadExtension("ext1.dll"), 0);
  ASSERT_EQ(extension->RemoveExtension("ext1.dll"), 0);
  std::unique_ptr<GAttributeComposite> storedPool(Stored<GAttributeComposite>(u"DEKBinPool"));
  std::unique_ptr<MAssociationList> storedPdl(Stored<MAssociationList>(u"DEKPDLTrayMap"));
  std::unique_ptr<MAssociationList> storedPjl(Stored<MAssociationList>(u"DEKPJLBinMap"));
  std::unique_ptr<GResourceMappingList> storedSources(Stored<GResourceMappingList>(u"DEKOSTrayMap"));
  ASSERT_TRUE(storedPool && storedPdl && storedPjl && storedSources);
  // Removal empties every stored list it had filled.
  EXPECT_EQ(storedPool->GetEntryCount(), 0);
  EXPECT_EQ(storedPdl->GetEntryCount(), 0);
  EXPECT_EQ(storedPjl->GetEntryCount(), 0);
  EXPECT_EQ(storedSources->GetEntryCount(), 0);
  // The group names are cleared from the options too.
  EXPECT_EQ(OptionText(315), "");
  EXPECT_EQ(OptionText(316), "");
  EXPECT_EQ(Registry()->GetEntryCount(), 0);
}

// ---- The job ----

class DriverExtensionJobTest : public DriverExtensionTest {
 protected:
  // Empty registry and settings lists are added directly, so tests write entries without going
  // through registration.
  void SetUp() override {
    DriverExtensionTest::SetUp();
    registry = Group(987);
    settings->FindById(368)->AddChild(registry);
    settingsList = Group(997);
    settings->FindById(367)->AddChild(settingsList);
  }
  GAttributeComposite* registry = nullptr;
  GAttributeComposite* settingsList = nullptr;
};

TEST_F(DriverExtensionJobTest, AJobStartReachesEveryRegisteredSlotDespiteGaps) {
  // Slots 0 and 2 registered, with entries whose slots are out of range.
  registry->AddChild(Entry("zero", 0, kExtensionHasRuntimeModule, "rt0.dll"));
  // A slot of -1 and, below, 7 are out of range; those entries must be skipped without stopping
  // the walk.
  registry->AddChild(Entry("bad", -1, kExtensionHasRuntimeModule, "rt1.dll"));
  registry->AddChild(Entry("two", 2, kExtensionHasRuntimeModule, "rt2.dll"));
  registry->AddChild(Entry("seven", 7, kExtensionHasRuntimeModule, "rt3.dll"));
  settingsList->AddChild(SettingsEntry("two's settings", 2));
  // Settings with slot 9 are out of range and ignored.
  settingsList->AddChild(SettingsEntry("out of range", 9));
  g_rt[0].mask = ExtensionEvent::kJobStartPjl | ExtensionEvent::kJobStartPdl;
  g_rt[0].data[ExtensionEvent::kJobStartPjl] = "@PJL SET STACKER=ON";
  g_rt[0].data[ExtensionEvent::kJobStartPdl] = "\x1b%-12345X";
  g_rt[2].mask = ExtensionEvent::kJobStartPjl;
  g_rt[2].data[ExtensionEvent::kJobStartPjl] = "@PJL SET BIN=2";
  int entryMarker = 0;
  // The extension is rebuilt while the services carry an extension interface, so the runtime init
  // receives it as its entry.
  services_.Change([&](GUpwardServices& s) { s.extensionInterface = &entryMarker; });
  extension = std::make_unique<GDriverExtension>(instance.GetExtensionOwner());
  // Cleared again after construction; the extension already holds the pointer.
  services_.Change([](GUpwardServices& s) { s.extensionInterface = nullptr; });

  ExtTestCommand start(705);
  extension->BeginJob(&start);
  // Two slots are live, 0 and 2, with a null record at 1.
  EXPECT_EQ(extension->GetCount(), 2);
  EXPECT_EQ(extension->GetInfoBlock()->count, 2);
  EXPECT_NE(extension->GetInfoBlock()->records[0], nullptr);
  EXPECT_EQ(extension->GetInfoBlock()->records[1], nullptr);
  EXPECT_NE(extension->GetInfoBlock()->records[2], nullptr);
  EXPECT_EQ(extension->GetInfoBlock()->settingsTexts[2], "two's settings");
  EXPECT_EQ(g_rt[1].contextSeen, nullptr);
  EXPECT_EQ(g_rt[3].contextSeen, nullptr);
  for (int slot : {0, 2}) {
    EXPECT_EQ(g_rt[slot].contextSeen, extension.get());
    EXPECT_EQ(g_rt[slot].entrySeen, &entryMarker);
  }
  // Each runtime module is loaded once for the job.
  EXPECT_EQ(w32test::ModuleLoadCount(u"C:\\Drivers\\rt0.dll"), 1u);
  EXPECT_EQ(w32test::ModuleLoadCount(u"C:\\Drivers\\rt2.dll"), 1u);

  // List 985 collects PJL texts in slot order.
  auto* pjl = dynamic_cast<GAttributeComposite*>(start.GetSettings()->FindById(985));
  ASSERT_NE(pjl, nullptr);
  ASSERT_EQ(pjl->GetEntryCount(), 2);
  EXPECT_EQ(dynamic_cast<GStringAttribute*>(pjl->ChildAt(0))->GetString(), "@PJL SET STACKER=ON");
  EXPECT_EQ(dynamic_cast<GStringAttribute*>(pjl->ChildAt(1))->GetString(), "@PJL SET BIN=2");
  // List 986 collects PDL texts; only slot 0 gave one.
  auto* pdl = dynamic_cast<GAttributeComposite*>(start.GetSettings()->FindById(986));
  ASSERT_NE(pdl, nullptr);
  ASSERT_EQ(pdl->GetEntryCount(), 1);
  EXPECT_EQ(dynamic_cast<GStringAttribute*>(pdl->ChildAt(0))->GetString(), "\x1b%-12345X");
  // Each data block is handed back to its own slot's free.
  EXPECT_EQ(g_rt[0].frees, 2);
  EXPECT_EQ(g_rt[2].frees, 1);
  // Slot 2 has no PDL event in its mask and was not asked.
  EXPECT_EQ(g_rt[2].events, (std::vector<int32_t>{ExtensionEvent::kJobStartPjl}));

  ExtTestCommand end(706);
  // The job end calls each end entry and unloads the modules.
  extension->EndJob(&end);
  EXPECT_EQ(g_rt[0].ends, 1);
  EXPECT_EQ(g_rt[2].ends, 1);
  EXPECT_EQ(w32test::ModuleLoadCount(u"C:\\Drivers\\rt0.dll"), 0u);
  EXPECT_EQ(w32test::ModuleLoadCount(u"C:\\Drivers\\rt2.dll"), 0u);
  EXPECT_EQ(extension->GetInfoBlock()->records[0], nullptr);
  // The end command gets no PJL list because no job-end events are in the masks.
  EXPECT_EQ(end.GetSettings()->FindById(985), nullptr);
}

TEST_F(DriverExtensionJobTest, AFailingRuntimeInitKeepsTheDefaultMask) {
  registry->AddChild(Entry("zero", 0, kExtensionHasRuntimeModule, "rt0.dll"));
  // The init fails and writes 0x7FFF into the mask.
  g_rt[0].initAnswer = 4;
  g_rt[0].data[ExtensionEvent::kJobStartPjl] = "ignored";
  ExtTestCommand start(705);
  extension->BeginJob(&start);
  // The slot keeps kDefaultMask rather than the failing init's mask.
  EXPECT_EQ(extension->GetEventMask(0), ExtensionEvent::kDefaultMask);
  // A failed slot gets no events.
  EXPECT_TRUE(g_rt[0].events.empty());
  EXPECT_EQ(start.GetSettings()->FindById(985), nullptr);
  ExtTestCommand end(706);
  extension->EndJob(&end);
}

TEST_F(DriverExtensionJobTest, RuntimeModulesOutsideTheDriverDirectoryAreRefused) {
  w32test::ModuleSpec spec;
  spec.name = u"evil.dll";
  spec.path = u"C:\\Other\\evil.dll";
  spec.exports["QVExt_QueryInterface"] = w32test::Export(&RtQuery<1>);
  w32test::InstallModule(spec);
  // The path climbs out of the driver directory to a module that does export the query.
  registry->AddChild(Entry("zero", 0, kExtensionHasRuntimeModule, "..\\Other\\evil.dll"));
  g_rt[1].mask = ExtensionEvent::kJobStartPjl;
  ExtTestCommand start(705);
  extension->BeginJob(&start);
  // That module was neither loaded nor initialized.
  EXPECT_EQ(g_rt[1].contextSeen, nullptr);
  EXPECT_EQ(w32test::ModuleLoadCount(u"C:\\Other\\evil.dll"), 0u);
  ExtTestCommand end(706);
  extension->EndJob(&end);
}

TEST_F(DriverExtensionJobTest, JobEndDataGoesToTheEndCommand) {
  registry->AddChild(Entry("zero", 0, kExtensionHasRuntimeModule, "rt0.dll"));
  g_rt[0].mask = ExtensionEvent::kJobEndPjl | ExtensionEvent::kJobEndPdl;
  g_rt[0].data[ExtensionEvent::kJobEndPjl] = "@PJL EOJ";
  g_rt[0].data[ExtensionEvent::kJobEndPdl] = "tail";
  ExtTestCommand start(705);
  extension->BeginJob(&start);
  // Job-end data does not appear at the job start.
  EXPECT_EQ(start.GetSettings()->FindById(985), nullptr);
  ExtTestCommand end(706);
  extension->EndJob(&end);
  auto* pjl = dynamic_cast<GAttributeComposite*>(end.GetSettings()->FindById(985));
  auto* pdl = dynamic_cast<GAttributeComposite*>(end.GetSettings()->FindById(986));
  ASSERT_TRUE(pjl != nullptr && pdl != nullptr);
  EXPECT_EQ(dynamic_cast<GStringAttribute*>(pjl->ChildAt(0))->GetString(), "@PJL EOJ");
  EXPECT_EQ(dynamic_cast<GStringAttribute*>(pdl->ChildAt(0))->GetString(), "tail");
  // PJL is asked before PDL.
  EXPECT_EQ(g_rt[0].events,
            (std::vector<int32_t>{ExtensionEvent::kJobEndPjl, ExtensionEvent::kJobEndPdl}));
}

TEST_F(DriverExtensionJobTest, PageStartDataBecomesAPassThroughForTheGenerator) {
  // A PCL 5e printer.
  auto* root = new MPersistentComposite(353);
  auto* printer = new ExtTestPeripheral(76);
  printer->Add(new ExtTestGenerator(101, 788));
  root->AddChild(printer);
  instance.SetDeviceModel(root);
  registry->AddChild(Entry("zero", 0, kExtensionHasRuntimeModule, "rt0.dll"));
  // Page start and second-pass page end only.
  g_rt[0].mask = ExtensionEvent::kPageStart | ExtensionEvent::kPageEndSecondPass;
  // The length is given explicitly, so the data is exactly these five bytes.
  g_rt[0].data[ExtensionEvent::kPageStart] = std::string("\x1b&l1H", 5);
  g_rt[0].data[ExtensionEvent::kPageEndSecondPass] = "end";
  ExtTestCommand start(705);
  extension->BeginJob(&start);

  // Allocated on the heap because the returned composite takes it; sent deletes both.
  auto* page = new ExtTestCommand(709);
  // Value 258 is what the extension later reads through DriverGetValue(110, ...), giving 30.
  page->GetSettings()->AddChild(Value(258, 30));  // an extension tray
  std::unique_ptr<GCommand> sent(extension->OnPageStart(page, 0));
  auto* composite = dynamic_cast<GCommandComposite*>(sent.get());
  ASSERT_NE(composite, nullptr);
  ASSERT_EQ(composite->GetEntryCount(), 2);
  // The page comes first and the extension's data follows it.
  EXPECT_EQ(composite->MemberAt(0), page);
  auto* passThrough = dynamic_cast<GPassThroughCommand*>(composite->MemberAt(1));
  ASSERT_NE(passThrough, nullptr);
  EXPECT_EQ(passThrough->GetTargetClassId(), 788);
  EXPECT_TRUE(passThrough->IsDataOwned());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(passThrough->GetData()), passThrough->GetLength()),
            "\x1b&l1H");
  // The page is pinned once by going into the composite.
  EXPECT_EQ(page->pins, 1);
  EXPECT_EQ(g_rt[0].frees, 1);
  // The extension read a job value through the driver's export during the event.
  EXPECT_EQ(g_rt[0].valueAnswer, 0);
  EXPECT_EQ(g_rt[0].value, 30);

  // Second pass: no page-start data; the page itself goes on.
  ExtTestCommand secondPage(709);
  // Pass 1 gives no page-start data, and the page itself comes back.
  EXPECT_EQ(extension->OnPageStart(&secondPage, 1), &secondPage);

  // Page end, second pass: the extension's data first, the page last.
  auto* pageEnd = new ExtTestCommand(710);
  std::unique_ptr<GCommand> endSent(extension->OnPageEnd(pageEnd, 1));
  auto* endComposite = dynamic_cast<GCommandComposite*>(endSent.get());
  ASSERT_NE(endComposite, nullptr);
  ASSERT_EQ(endComposite->GetEntryCount(), 2);
  EXPECT_NE(dynamic_cast<GPassThroughCommand*>(endComposite->MemberAt(0)), nullptr);
  // At page end the data comes first and the page last.
  EXPECT_EQ(endComposite->MemberAt(1), pageEnd);
  EXPECT_EQ(pageEnd->pins, 1);
  ExtTestCommand firstPassEnd(710);
  // First pass: the command comes back unchanged and unpinned.
  EXPECT_EQ(extension->OnPageEnd(&firstPassEnd, 0), &firstPassEnd);
  EXPECT_EQ(firstPassEnd.pins, 0);

  ExtTestCommand end(706);
  extension->EndJob(&end);
}

TEST_F(DriverExtensionJobTest, ExtensionsReadTheirSettingsThroughTheExport) {
  // Entries with no runtime module still give their settings to the export.
  registry->AddChild(Entry("zero", 0, 0, ""));
  registry->AddChild(Entry("one", 1, 0, ""));
  settingsList->AddChild(SettingsEntry("abcdef", 1));
  ExtTestCommand start(705);
  extension->BeginJob(&start);
  // The context the exports take is the extension itself.
  void* context = extension.get();

  char buffer[16];
  std::memset(buffer, '#', sizeof buffer);
  // Six bytes fill the buffer exactly, with no terminator written after them.
  EXPECT_EQ(DriverGetExtSettings(buffer, 6, "one", context), 0);
  EXPECT_EQ(std::string(buffer, 7), "abcdef#");
  std::memset(buffer, '#', sizeof buffer);
  // A larger length copies the same six bytes and answers 11.
  EXPECT_EQ(DriverGetExtSettings(buffer, 10, "one", context), 11);
  EXPECT_EQ(std::string(buffer, 7), "abcdef#");
  std::memset(buffer, '#', sizeof buffer);
  // A shorter length copies three bytes and answers 2.
  EXPECT_EQ(DriverGetExtSettings(buffer, 3, "one", context), 2);
  EXPECT_EQ(std::string(buffer, 4), "abc#");
  // The length is taken as 16 bits: 65536 + 6 is 6.
  EXPECT_EQ(DriverGetExtSettings(buffer, 0x10006, "one", context), 0);
  // No settings, an unknown id or a null id all answer 10.
  EXPECT_EQ(DriverGetExtSettings(buffer, 6, "zero", context), 10);  // no text
  EXPECT_EQ(DriverGetExtSettings(buffer, 6, "none", context), 10);
  EXPECT_EQ(DriverGetExtSettings(buffer, 6, nullptr, context), 10);
  // Setting settings through the export answers 5.
  EXPECT_EQ(DriverSetExtSettings(buffer, 6, "one", context), 5);

  // A context that is no live extension is not followed.
  int bogus = 0;
  // An address that is not a live extension is refused with 10.
  EXPECT_EQ(DriverGetExtSettings(buffer, 6, "one", &bogus), 10);
  int16_t value = -1;
  EXPECT_EQ(DriverGetValue(10, &value, &bogus), 1);
  // A null output pointer answers 1.
  EXPECT_EQ(DriverGetValue(10, nullptr, context), 1);
  EXPECT_EQ(DriverGetValue(10, &value, context), 0);
  EXPECT_EQ(value, 12);
  ExtTestCommand end(706);
  extension->EndJob(&end);
  // After the job end the extension no longer answers as a context.
  EXPECT_EQ(DriverGetExtSettings(buffer, 6, "one", context), 10);
}

TEST_F(DriverExtensionJobTest, TheUserInterfaceAsksWithItsOwnSettings) {
  GAttributeComposite uiSettings;
  // UI settings hold value 260 = 23, and the query reads it instead of job settings.
  uiSettings.AddChild(Value(260, 23));
  int16_t value = -1;
  // Value 30 gives 33 with these settings.
  EXPECT_EQ(extension->GetUIValue(30, &value, &uiSettings), 0);
  EXPECT_EQ(value, 33);
  // Value 10 gives 12, as DriverGetValue did for the same printer.
  EXPECT_EQ(extension->GetUIValue(10, &value, &uiSettings), 0);
  EXPECT_EQ(value, 12);
}

TEST_F(DriverExtensionJobTest, AnotherJobStartReleasesWhatTheLastLeft) {
  registry->AddChild(Entry("zero", 0, kExtensionHasRuntimeModule, "rt0.dll"));
  ExtTestCommand start(705);
  extension->BeginJob(&start);
  // A second job start without a job end.
  extension->BeginJob(&start);
  // What the first start left was released, so the module is loaded once, not twice.
  EXPECT_EQ(w32test::ModuleLoadCount(u"C:\\Drivers\\rt0.dll"), 1u);
  extension.reset();
  // Destroying the extension unloads a job's modules even without EndJob.
  EXPECT_EQ(w32test::ModuleLoadCount(u"C:\\Drivers\\rt0.dll"), 0u);
}

}  // namespace
