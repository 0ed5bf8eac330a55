// The update session against a stand-in agent: the requests it leaves in
// the printer's data, the wake, and how the agent's answers change the
// printer configuration. The agent is a "qvnra" window whose procedure
// writes scripted answers into the printer data (tests/support/shared/FakeAgent.h).
#include "config/GNRAUpdateSession.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "config/GNRAProvider.h"
#include "config/GProviderRegistry.h"
#include "model/GAttributeComposite.h"
#include "model/GBin.h"
#include "model/GConfiguration.h"
#include "model/GCountedPtr.h"
#include "model/GPaperHandlingDevice.h"
#include "model/GPeripheral.h"
#include "model/GRangeAttribute.h"
#include "model/GState.h"
#include "model/GStringAttribute.h"
#include "model/GTray.h"
#include "model/GValueAttribute.h"
#include "model/MPersistentComposite.h"
#include "model/MPersistentIterator.h"
#include "support/shared/DriverInstanceTestSupport.h"
#include "support/shared/FakeAgent.h"
#include "support/shared/ScopedUpwardServices.h"
#include "win32/Module.h"
#include "win32/Registry.h"
#include "win32/Spooler.h"
#include "w32test/Testing.h"
#include "win32/Window.h"
#include "winnt40/GNT40OSFactory.h"
#include "support/shared/AttributeBuilders.h"

namespace {

using qvtest::FakeAgent;
using Session = GNRAUpdateSession;

// Every printer-data read and write in this file uses this printer name, and so does every
// FakeAgent. The session made by NewSession and the agent therefore meet on the same printer data.
constexpr const char16_t* kNRAUpdateSessionPrinter = u"Test Printer";  // the test instance's printer
// Passed by address as the id of trays, bins, devices and option groups that no test looks up by
// id.
constexpr int32_t kNoId = 0;

// ---- Building configurations ----

using qvtest::Value;
using qvtest::Text;
// Builds a range with step 1. A value below min is raised to min, so Range(232, 1, 3) starts at 1.
// The session requests one index for each number from min to max.
GRangeAttribute* Range(int32_t id, int16_t min, int16_t max, int16_t value = 0) {
  return new GRangeAttribute(min, max, 1, value < min ? min : value, &id);
}
// Children are added in list order. DeviceAt, BinName and Texts read children by position, so this
// order is what the expectations index.
GAttributeComposite* Group(int32_t id, std::initializer_list<MPersistentObject*> children = {}) {
  auto* group = new GAttributeComposite(&id);
  for (MPersistentObject* child : children) group->AddChild(child);
  return group;
}
// Every tray is named "Tray". Its number picks the input index (see TrayNumbersMapToInputIndices),
// and detection by tray capacities compares its capacity with the answer for that index.
GTray* Tray(int16_t number, int32_t capacity) {
  return new GTray("Tray", number, 0, 0, capacity, 0, nullptr, &kNoId);
}
// BinName reads the name back. In the full run, the type decides whether a mailbox bin's name is
// listed under 314.
GBin* Bin(const char* name, int16_t type) { return new GBin(RWCString(name), type, &kNoId); }

// Fields in the order the GPaperHandlingDevice constructor takes them. mode picks the detection: 0
// fixed, 1 reported model contains the name, 2 reported model equals the name, 3 tray capacities.
// options pairs each option key with its trays or bins, and selected is the key chosen after
// construction.
struct DeviceSpec {
  const char* name;
  int32_t kind;
  int32_t installable;
  int32_t installed;
  int32_t mode;
  int32_t source;
  std::vector<std::pair<int16_t, std::vector<MPersistentObject*>>> options;
  int16_t selected;
};
// Each option becomes an id-less group holding the given entries, stored under its key.
// SetInstalled is called only for installable devices, so fixed devices keep the flag the
// constructor gave them.
GPaperHandlingDevice* Device(const DeviceSpec& spec) {
  auto* device = new GPaperHandlingDevice(RWCString(spec.name), spec.kind, spec.installable, spec.installed,
                                          spec.mode, spec.source, &kNoId);
  for (const auto& [key, entries] : spec.options) {
    GAttributeComposite* option = Group(kNoId);
    for (MPersistentObject* entry : entries) option->AddChild(entry);
    device->SetOption(key, GCountedPtr(option));
  }
  device->SelectOption(spec.selected);
  if (spec.installable) device->SetInstalled(spec.installed);
  return device;
}

constexpr int32_t kInput = GPaperHandlingDevice::kInputDevice;
constexpr int32_t kOutput = GPaperHandlingDevice::kOutputDevice;

// The accessories of the test printer, in list order:
// 0 the standard trays (fixed, one option: skipped by the detection);
// 1 a sheet feeder found by a model containing its name, option from memory;
// 2 an envelope feeder found by its exact name;
// 3 a sheet deck found by tray capacities (its tray 5 is input index 4);
// 4 the standard bins (fixed);
// 5 a mailbox found by its exact name, option from memory.
GAttributeComposite* Devices() {
  // The device list has id 90, which is how DeviceAt and ATrayWithoutAnInputIndexNeverMatches find
  // it inside group 228.
  GAttributeComposite* devices = Group(90);
  // Not installable and has a single option, so detection leaves it installed
  // (DetectionByNameContainsOrEquals checks this).
  devices->AddChild(Device({"Quarrin 4700 Trays", kInput, 0, 1, 0, 0, {{1, {Tray(1, 100), Tray(2, 500)}}}, 1}));
  // Options 1, 3 and 5 are the keys device memory can name. Memory {1, 3, 0} selects 5 and {1, 2,
  // 0} selects 3. Option 5's tray capacity differs from the others.
  devices->AddChild(Device({"Quarrin 550 Sheet Feeder", kInput, 1, 0, 1, 1,
                            {{1, {Tray(3, 500)}}, {3, {Tray(3, 500)}}, {5, {Tray(3, 550)}}}, 1}));
  // Starts installed. A run whose accessory answers never name it exactly clears the flag, as the
  // full run shows. A skipped detection keeps it.
  devices->AddChild(Device({"Quarrin Envelope Feeder", kInput, 1, 1, 2, 0, {{1, {Tray(6, 75)}}}, 1}));
  // Option 1's tray 5 holds 500 and option 2's holds 2000. The answer prtInputMaxCapacity4 picks
  // between them, or neither.
  devices->AddChild(Device({"Quarrin 2000 Sheet Deck", kInput, 1, 0, 3, 0,
                            {{1, {Tray(5, 500)}}, {2, {Tray(5, 2000)}}}, 1}));
  // Two fixed bins. Their names stay "Top" and "Rear" through every run.
  devices->AddChild(Device({"Quarrin 4700 Bins", kOutput, 0, 1, 0, 0, {{1, {Bin("Top", 30), Bin("Rear", 31)}}}, 1}));
  // Option 2 holds three bins of types 4, 19 and 20. The full run renames them from prtOutputName3
  // to prtOutputName5, and only the first two types reach the bin-name list 314.
  devices->AddChild(Device({"Quarrin Three Bin Mailbox", kOutput, 1, 0, 2, 1,
                            {{1, {Bin("Stacker", 32)}},
                             {2, {Bin("Mailbox 1", 4), Bin("Mailbox 2", 19), Bin("Mailbox 3", 20)}}},
                            1}));
  return devices;
}

// Entries of the option list (1208): model to match (1206), target id
// (1207) and the target itself.
GAttributeComposite* OptionEntry(const char* model, int32_t targetId, MPersistentObject* target) {
  // The target id is stored as a 16-bit value, and 1300 to 1303 fit. When the agent reports
  // "Q-ENV", the full run sets the value target of "q-env" to 1 and the text target of "Q-ENV" to
  // "Q-ENV". Case is ignored in the match. The non-matching entries are cleared to 0 or "".
  return Group(kNoId, {Text(1206, model), Value(1207, static_cast<int16_t>(targetId)), target});
}

// The printer configuration: what is discovered (228) and the ranges and
// lists the session consults.
GConfiguration* Configuration() {
  // Group 228 holds what a run discovers. The other children are ranges and lists the session
  // reads but does not fill.
  auto* configuration = new GConfiguration(198);
  // Initial values matter: 202 starts at 800 in a range of 0 to 32767.
  // WithoutTheAgentTheRunFailsWith602AndChangesNothing expects 800 unchanged, and the memory rows
  // clamp to 32767. 701 is the media-name list and 314 the bin-name list.
  configuration->AddChild(Group(228, {Text(229, ""), Value(313, 0), Range(202, 0, 32767, 800), Value(204, 0),
                                      Value(201, 0), Value(231, 0), Value(980, 0), Devices(), Group(701),
                                      Value(226, 0), Value(441, 0), Value(1011, 0), Group(314),
                                      Group(1208, {OptionEntry("q-env", 1300, Value(1300, 0)),
                                                   OptionEntry("Q-STAPLER", 1301, Text(1301, "old")),
                                                   OptionEntry("Q-ENV", 1302, Text(1302, "")),
                                                   OptionEntry("Q-HOLE", 1303, Value(1303, 1))})}));
  // The supported model names. The model check accepts a reported model only if it equals one of
  // these, ignoring case. "Quarrin 4700", a prefix of the first name, is refused.
  configuration->AddChild(Group(230, {Text(kNoId, "Quarrin 4700 Series"), Text(kNoId, "Quarrin 4700dn")}));
  // Asks for PHD1-MODEL to PHD3-MODEL.
  configuration->AddChild(Range(232, 1, 3));  // accessories
  // Asks for prtInputMaxCapacity1 to prtInputMaxCapacity4 and prtInputModel1 to prtInputModel4.
  configuration->AddChild(Range(233, 1, 4));  // input trays
  // Asks for prtOutputName3 to prtOutputName5 only, so prtOutputName2 is never written.
  configuration->AddChild(Range(234, 3, 5));  // output bins: the mailbox's
  // Asks for hrDiskStorageMedia1 to hrDiskStorageMedia3. AHugeIndexRangeIsCappedAndEnds widens
  // this range.
  configuration->AddChild(Range(236, 1, 3));  // storage media
  // Asks for MEDIA1-NAME to MEDIA4-NAME. Which of them are listed depends on the availability
  // mask.
  configuration->AddChild(Range(700, 1, 4));  // media names
  return configuration;
}

// A printer entry for the device model the instance opens on.
class NRAUpdateSessionTestPrinter : public GPeripheral {
 public:
  using GPeripheral::GPeripheral;
  // CreateSameKind and Clone keep the concrete class. ApplyTo does nothing and returns 0, because
  // the tests only need the printer to carry the configuration.
  NRAUpdateSessionTestPrinter* CreateSameKind() const override { return new NRAUpdateSessionTestPrinter; }
  NRAUpdateSessionTestPrinter* Clone() const override { return new NRAUpdateSessionTestPrinter(*this); }
  int16_t ApplyTo(GPeripheral*) override { return 0; }
};

// Puts a printer named like the first supported model, holding the given configuration, under a
// composite with id 353. The only caller releases the configuration from the fixture first, so the
// fixture no longer deletes it.
MPersistentObject* DeviceModel(GConfiguration* configuration) {
  const int32_t printerId = 76, stateId = 243;
  auto* printer = new NRAUpdateSessionTestPrinter(RWCString("Quarrin 4700 Series"), new GState(&stateId), configuration,
                                  &printerId, 64, kAddOnNone, kNoAddOns);
  auto* root = new MPersistentComposite(353);
  root->AddChild(printer);
  return root;
}

// ---- Reading results ----

// The ASCII text of a wide literal, for traces and comparisons.
std::string Ascii(const char16_t* text) {
  // Each character is narrowed by a cast, so the result matches the wide text only for ASCII. That
  // is enough for the names and models used in traces and comparisons here.
  std::string out;
  for (; *text != 0; ++text) out.push_back(static_cast<char>(*text));
  return out;
}

// A failed dynamic_cast, including one on a null pointer, falls through to -9999. A missing id
// then shows up as a failed expectation rather than a crash.
int32_t NumberOf(MPersistentObject* object) {
  if (auto* value = dynamic_cast<GValueAttribute*>(object)) return value->GetValue();
  if (auto* range = dynamic_cast<GRangeAttribute*>(object)) return range->GetValue();
  return -9999;
}
std::string TextOf(MPersistentObject* object) {
  auto* text = dynamic_cast<GStringAttribute*>(object);
  return text != nullptr ? std::string(text->GetString().Data(), text->GetString().Length()) : "<none>";
}
std::vector<std::string> Texts(MPersistentObject* composite) {
  std::vector<std::string> texts;
  // Children are read in iteration order. A null iterator gives an empty vector.
  std::unique_ptr<MPersistentIterator> it(composite->CreateIterator());
  while (it && it->Advance()) texts.push_back(TextOf(it->Current()));
  return texts;
}
GPaperHandlingDevice* DeviceAt(MPersistentObject* configuration, size_t index) {
  // Looks up the device list by its id anywhere under the configuration. A missing list or a child
  // that is not a device gives null.
  auto* devices = dynamic_cast<GAttributeComposite*>(configuration->FindById(90));
  return devices != nullptr ? dynamic_cast<GPaperHandlingDevice*>(devices->ChildAt(index)) : nullptr;
}
std::string BinName(GPaperHandlingDevice* device, size_t index) {
  GAttributeComposite* option = device->GetOption(device->GetSelectedOption());
  return option != nullptr ? std::string(static_cast<GBin*>(option->ChildAt(index))->GetName().Data()) : "<none>";
}

class UpdateSessionTest : public ::testing::Test {
 protected:
  // Changed in SetUp to install the factory, and in the last test to install the session creator
  // and later remove it.
  qvtest::ScopedUpwardServices services_;

  // Steps run in order: reset the simulated system, install the driver module, create the factory
  // and install it in the services, give it the module handle, add the printer, and only then
  // create the driver instance and a fresh configuration.
  void SetUp() override {
    w32test::Reset();
    w32test::ModuleSpec self;
    self.name = u"C:\\WINNT\\System32\\spool\\DRIVERS\\W32X86\\2\\QVUI.DLL";
    self.loadCount = 1;
    const HMODULE module = w32test::InstallModule(self);
    factory_ = new GNT40OSFactory;
    services_.Change([&](GUpwardServices& s) { s.factory = factory_; });
    factory_->SetModuleHandle(reinterpret_cast<HINSTANCE>(module));
    w32test::PrinterSetup setup;
    setup.name = kNRAUpdateSessionPrinter;
    setup.driverName = u"quarrin 4700dn series";
    w32test::AddPrinter(setup);
    instance_ = std::make_unique<qvtest::TestDriverInstance>();
    configuration_.reset(Configuration());
  }
  // Releases in reverse of SetUp: the instance and configuration go before the factory, and the
  // simulated system is reset last.
  void TearDown() override {
    instance_.reset();
    configuration_.reset();
    delete factory_;
    w32test::Reset();
  }

  // Asks the provider for a session on the port with the registered name "QVNRA 1.0" and services
  // 0x10000. The dynamic_cast gives null for a session of any other class, which the construction
  // test asserts against.
  std::unique_ptr<Session> NewSession() {
    GProviderSession* session =
        provider_.CreateSession(instance_.get(), RWCString("QVNRA 1.0"), 0x10000, RWWString(u"LPT1:"));
    return std::unique_ptr<Session>(dynamic_cast<Session*>(session));
  }
  // Each call builds a new session, so every run starts with the construction steps: announcing
  // the agent and clearing the request. The session is destroyed at the end of the statement,
  // which closes its printer handle. checkModel 1 turns the model check on.
  int16_t Run(int checkModel = 1) { return NewSession()->Run(configuration_.get(), checkModel); }

  // Looks only inside group 228, where the run writes what it discovered.
  MPersistentObject* Discovered(int32_t id) { return configuration_->FindById(228)->FindById(id); }
  int32_t Number(int32_t id) { return NumberOf(Discovered(id)); }

  // Empty when the printer has no value of that name.
  std::optional<w32test::RegistryValue> Data(const std::u16string& name) {
    return w32test::ReadPrinterData(kNRAUpdateSessionPrinter, name);
  }
  // A printer-data value as the session reads it: a DWORD, or -1.
  int64_t DataDword(const std::u16string& name) {
    auto value = Data(name);
    if (!value || value->type != REG_DWORD || value->data.size() != 4) return -1;
    // Bytes are little-endian. The top byte is widened to 64 bits before the shift, so 0xFFFFFFFF
    // gives 4294967295 instead of overflowing an int.
    return value->data[0] | value->data[1] << 8 | value->data[2] << 16 | int64_t{value->data[3]} << 24;
  }

  // Every answer of a printer with the sheet feeder, the mailbox and the
  // sheet deck, and with options reported for the first accessory.
  void AnswerEverything() {
    // The reported model equals "Quarrin 4700dn" ignoring case, so the model check passes.
    agent_.AnswerText(u"MODEL_NAME", u"QUARRIN 4700DN");
    // 10485760 bytes become 1000 units in 202.
    agent_.AnswerDword(u"HOST-APPLICATION-AVAILABLE-MEMORY", 10485760);
    agent_.AnswerDword(u"prtMediaPathType2", 1);
    // 65536 becomes 64 in 201.
    agent_.AnswerDword(u"hrMemorySize", 65536);
    // 4 sets 231 to 1. SingleValueRowsTurnAnswersIntoValues shows 3 and 5 also give 1, while 2 and
    // 6 give 0.
    agent_.AnswerDword(u"PLUX_MODE", 4);
    // With all four capacities readable, the detection runs. The fourth, 2000, selects the sheet
    // deck's option 2.
    agent_.AnswerDword(u"prtInputMaxCapacity1", 250);
    agent_.AnswerDword(u"prtInputMaxCapacity2", 500);
    agent_.AnswerDword(u"prtInputMaxCapacity3", 550);
    agent_.AnswerDword(u"prtInputMaxCapacity4", 2000);
    // Contains the feeder's name ignoring case, so the mode-1 feeder is installed even though the
    // report has extra text.
    agent_.AnswerText(u"PHD1-MODEL", u"Quarrin 550 SHEET FEEDER (2)");
    // Memory {1, 3, 0} selects the feeder's option 5.
    agent_.AnswerBinary(u"PHD1-DEVICE-MEMORY", {1, 3, 0});
    // Equals the mailbox name ignoring case, as mode 2 requires. Memory {1, 4, 0, 0} then selects
    // option 2.
    agent_.AnswerText(u"PHD2-MODEL", u"quarrin three bin mailbox");
    agent_.AnswerBinary(u"PHD2-DEVICE-MEMORY", {1, 4, 0, 0});
    // Names for output bins 3 and 4. Bin 5 is left unanswered, and its placeholder becomes an
    // empty name.
    agent_.AnswerText(u"prtOutputName3", u"Alpha");
    agent_.AnswerText(u"prtOutputName4", u"Beta");
    // MEDIA2-NAME is left unanswered and is missing from the full run's list. No mask is given, so
    // the readable names are listed.
    agent_.AnswerText(u"MEDIA1-NAME", u"Plain");
    agent_.AnswerText(u"MEDIA3-NAME", u"Glossy");
    agent_.AnswerText(u"MEDIA4-NAME", u"Labels");
    // Only answers of 3 are counted, so 3, 4, 3 gives 2 in 226.
    agent_.AnswerDword(u"hrDiskStorageMedia1", 3);
    agent_.AnswerDword(u"hrDiskStorageMedia2", 4);
    agent_.AnswerDword(u"hrDiskStorageMedia3", 3);
    // 2 sets 441 to 1. The held-job row turns 1 into 0 and leaves 3 alone.
    agent_.AnswerDword(u"HELD-JOB-ENABLE", 2);
    agent_.AnswerText(u"NOT-READY-SOURCE-SCANNER", u"ADF");
    // Two options are reported for the first accessory, which leads to the second wake. Only
    // option 1's model is answered. Option 2 keeps its text placeholder, which reads as text and
    // does not fail the run.
    agent_.AnswerDword(u"PHD1-NUMBER-OF-OPTIONS", 2);
    agent_.AnswerDword(u"PHD2-NUMBER-OF-OPTIONS", 0);
    agent_.AnswerText(u"PHD1-OPTION1-OPTION_MODEL", u"Q-ENV");
  }

  // Deleted in TearDown after the instance and the configuration.
  GNT40OSFactory* factory_ = nullptr;
  std::unique_ptr<qvtest::TestDriverInstance> instance_;
  std::unique_ptr<GConfiguration> configuration_;
  GNRAProvider provider_;
  // Made with the fixture but silent until Start(). Tests that never start it see no agent and get
  // 602.
  FakeAgent agent_{kNRAUpdateSessionPrinter};
};

// ---- Construction ----

TEST_F(UpdateSessionTest, ConstructionAnnouncesTheAgentAndClearsTheRequest) {
  // A set request proves construction clears it. The stored model "Q47" proves the session reads
  // the model name while it is built.
  w32test::WritePrinterData(kNRAUpdateSessionPrinter, u"QvrdbUpdateRequest", REG_DWORD, {1, 0, 0, 0});
  w32test::WritePrinterData(kNRAUpdateSessionPrinter, u"MODEL_NAME", REG_SZ, {'Q', 0, '4', 0, '7', 0, 0, 0});
  // The count before the session is opened, so the handle it opens and the one its destructor
  // closes can both be seen.
  const size_t open = w32test::OpenPrinterCount();
  {
    std::unique_ptr<Session> session = NewSession();
    ASSERT_NE(session, nullptr);
    EXPECT_NE(session->GetPrinterHandle(), nullptr);
    EXPECT_EQ(w32test::OpenPrinterCount(), open + 1);
    EXPECT_EQ(session->GetRegisteredName(), RWCString("QVNRA 1.0"));
    EXPECT_EQ(session->GetDriverInstance(), instance_.get());
    EXPECT_EQ(session->HasModelName(), 1);
    EXPECT_EQ(session->GetReportedModel(), RWCString("Q47"));
    EXPECT_EQ(session->GetText(), RWCString());
  }
  EXPECT_EQ(w32test::OpenPrinterCount(), open);  // closed by the destructor
  EXPECT_EQ(DataDword(u"QvrdbUpdateRequest"), 0);
  auto name = Data(u"RegistryAgentName");
  ASSERT_TRUE(name.has_value());
  EXPECT_EQ(name->type, static_cast<DWORD>(REG_SZ));
  // The name is 10 bytes: five UTF-16 characters with no terminating zero.
  EXPECT_EQ(name->data, (std::vector<BYTE>{'Q', 0, 'V', 0, 'N', 0, 'R', 0, 'A', 0}));  // no terminator
}

// ---- A whole run ----

TEST_F(UpdateSessionTest, AFullRunFillsTheConfigurationFromTheAgentsAnswers) {
  // The agent must be running before Run, since the wake happens inside it.
  agent_.Start();
  AnswerEverything();
  ASSERT_EQ(Run(), 0);

  // The wake: code 6 then code 1, with the request set; twice, the second
  // for the accessory options; the agent is forgotten afterwards.
  EXPECT_EQ(agent_.requests, (std::vector<LPARAM>{6, 1, 6, 1}));
  // The agent saw the request set at each of the four messages.
  EXPECT_EQ(agent_.updateRequestSeen, (std::vector<int64_t>{1, 1, 1, 1}));
  EXPECT_EQ(agent_.wakes, 2);
  EXPECT_EQ(provider_.IsAgentKnown(), 0);
  // Failed runs leave the request at 0, as the 602 tests show.
  EXPECT_EQ(DataDword(u"QvrdbUpdateRequest"), 1);  // stays set after a success

  // 313 is the run state: 2 after a complete run, 1 when a row could not read its answer or the
  // model was refused, 0 when no run took place.
  EXPECT_EQ(Number(313), 2);
  EXPECT_EQ(TextOf(Discovered(229)), "QUARRIN 4700DN");
  // From 10485760 bytes: see AvailableMemoryCountsUnitsOfTheSinglePrecisionFactor.
  EXPECT_EQ(Number(202), 1000);
  EXPECT_EQ(Number(204), 1);
  EXPECT_EQ(Number(201), 64);
  EXPECT_EQ(Number(231), 1);
  EXPECT_EQ(Number(980), 1);
  EXPECT_EQ(Number(226), 2);
  EXPECT_EQ(Number(441), 1);
  EXPECT_EQ(Number(1011), 1);
  EXPECT_EQ(Texts(Discovered(701)), (std::vector<std::string>{"Plain", "Glossy", "Labels"}));

  // Accessories.
  GPaperHandlingDevice* feeder = DeviceAt(configuration_.get(), 1);
  EXPECT_EQ(feeder->IsInstalled(), 1);
  // The feeder's option keys are 1, 3 and 5, and the memory answer names the last.
  EXPECT_EQ(feeder->GetSelectedOption(), 5);  // memory 1, 3 names option 5
  GPaperHandlingDevice* envelopes = DeviceAt(configuration_.get(), 2);
  // Installed before the run. It is cleared because no reported model equals its name.
  EXPECT_EQ(envelopes->IsInstalled(), 0);  // not reported
  GPaperHandlingDevice* deck = DeviceAt(configuration_.get(), 3);
  EXPECT_EQ(deck->IsInstalled(), 1);
  // Tray 5 is input index 4, and the answer for that index is 2000.
  EXPECT_EQ(deck->GetSelectedOption(), 2);  // the option whose capacity is 2000
  GPaperHandlingDevice* mailbox = DeviceAt(configuration_.get(), 5);
  EXPECT_EQ(mailbox->IsInstalled(), 1);
  EXPECT_EQ(mailbox->GetSelectedOption(), 2);  // memory 1, 4 names option 2

  // Bins counted 1-2 (the standard bins) keep their names; 3-5 take the
  // reported names, the placeholder as an empty one; the mailbox's bins of
  // types 4-19 are the discovered bin names.
  GPaperHandlingDevice* bins = DeviceAt(configuration_.get(), 4);
  // These bins belong to the fixed standard-bin device, whose names are not replaced.
  EXPECT_EQ(BinName(bins, 0), "Top");
  EXPECT_EQ(BinName(bins, 1), "Rear");
  EXPECT_EQ(BinName(mailbox, 0), "Alpha");
  EXPECT_EQ(BinName(mailbox, 1), "Beta");
  // prtOutputName5 was never answered, so the space placeholder became an empty name.
  EXPECT_EQ(BinName(mailbox, 2), "");
  // The mailbox's third bin, of type 20, is outside types 4 to 19, and the empty name is not
  // listed.
  EXPECT_EQ(Texts(configuration_->FindById(314)), (std::vector<std::string>{"Alpha", "Beta"}));

  // Options: one reported model ("Q-ENV"), matched ignoring case.
  EXPECT_EQ(Number(1300), 1);
  // "Q-STAPLER" was not reported, so its text is cleared.
  EXPECT_EQ(TextOf(Discovered(1301)), "");
  EXPECT_EQ(TextOf(Discovered(1302)), "Q-ENV");
  // "Q-HOLE" was not reported, so its value drops from 1 to 0.
  EXPECT_EQ(Number(1303), 0);
}

// The requests as the agent finds them: placeholders of the right types.
TEST_F(UpdateSessionTest, TheRequestsHoldTheirPlaceholders) {
  agent_.Start();
  // A refusing agent writes no answers, so every request still holds the placeholder the session
  // wrote before the wake.
  agent_.reply = 1;  // the agent refuses: the requests stay as written
  ASSERT_EQ(Run(), 602);
  // A text placeholder is a single space of two bytes with no terminator. A DWORD placeholder is
  // this fixed four-byte number. A binary placeholder is empty.
  const std::vector<BYTE> blank = {' ', 0};
  // The same number for every DWORD request in the table.
  const std::vector<BYTE> number = {0x00, 0x19, 0, 0};
  const struct {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> data;
  } expected[] = {
      {u"MODEL_NAME", REG_SZ, blank},
      {u"HOST-APPLICATION-AVAILABLE-MEMORY", REG_DWORD, number},
      {u"prtMediaPathType2", REG_DWORD, number},
      {u"hrMemorySize", REG_DWORD, number},
      {u"PLUX_MODE", REG_DWORD, number},
      {u"prtInputMaxCapacity1", REG_DWORD, number},
      {u"PHD3-MODEL", REG_SZ, blank},
      {u"PHD1-DEVICE-MEMORY", REG_BINARY, {}},
      {u"prtOutputName5", REG_SZ, blank},
      {u"prtInputModel4", REG_SZ, blank},
      {u"prtInputMaxCapacity4", REG_DWORD, number},
      {u"MEDIA4-NAME", REG_SZ, blank},
      {u"Media-Names-Available", REG_DWORD, number},
      {u"hrDiskStorageMedia3", REG_DWORD, number},
      {u"HELD-JOB-ENABLE", REG_DWORD, number},
      {u"NOT-READY-SOURCE-SCANNER", REG_SZ, blank},
      {u"PHD2-NUMBER-OF-OPTIONS", REG_DWORD, number},
  };
  // The trace names the request, so a failure says which one differs.
  for (const auto& e : expected) {
    SCOPED_TRACE(Ascii(e.name));
    auto value = Data(e.name);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->type, e.type);
    EXPECT_EQ(value->data, e.data);
  }
  // Only the indices of the ranges are asked for.
  EXPECT_FALSE(Data(u"prtOutputName2").has_value());
  EXPECT_FALSE(Data(u"PHD4-MODEL").has_value());
  EXPECT_FALSE(Data(u"MEDIA5-NAME").has_value());
}

// ---- The model check ----

TEST_F(UpdateSessionTest, TheReportedModelMustBeSupportedWhenTheCheckIsOn) {
  // check is passed to Run. withList false removes the supported-model list. result is the Run
  // result, and state is the value expected in 313.
  struct Case {
    const char* what;
    const char16_t* model;
    int check;
    bool withList;
    int16_t result;
    int32_t state;
  };
  const Case cases[] = {
      {"supported, other case", u"quarrin 4700 SERIES", 1, true, 0, 2},
      {"not supported", u"Quarrin 9000", 1, true, 8, 1},
      {"not supported, check off", u"Quarrin 9000", 0, true, 0, 2},
      {"no list", u"Quarrin 4700dn", 1, false, 8, 1},
      {"no list, check off", u"Quarrin 4700dn", 0, false, 0, 2},
      {"a part of a supported name", u"Quarrin 4700", 1, true, 8, 1},
  };
  // Each case starts from a fresh configuration and its own agent, so one case's answers and
  // changes cannot reach the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    configuration_.reset(Configuration());
    // RemoveChildById hands the list over, so it is deleted here.
    if (!c.withList) delete configuration_->RemoveChildById(230);
    FakeAgent agent(kNRAUpdateSessionPrinter);
    agent.Start();
    agent.AnswerText(u"MODEL_NAME", c.model);
    // These answers make the other rows readable, so a supported model gives 0 and not 1.
    agent.AnswerDword(u"hrMemorySize", 65536);
    agent.AnswerDword(u"prtMediaPathType2", 1);
    agent.AnswerDword(u"PLUX_MODE", 3);
    agent.AnswerDword(u"prtInputMaxCapacity1", 1);
    agent.AnswerText(u"NOT-READY-SOURCE-SCANNER", u"x");
    // With the check on, an unsupported model or a missing list gives 8 and state 1. With the
    // check off, neither matters.
    EXPECT_EQ(Run(c.check), c.result);
    EXPECT_EQ(Number(313), c.state);
    // Only a supported model lets the other rows read their answers.
    EXPECT_EQ(Number(201), c.result == 0 ? 64 : 0);
    EXPECT_EQ(TextOf(Discovered(229)), c.result == 0 ? Ascii(c.model) : "");
  }
}

TEST_F(UpdateSessionTest, AnAgentThatAnswersNothingLeavesTheRunIncomplete) {
  agent_.Start();
  // An agent that answers nothing leaves every placeholder, and the run reports 1 after a single
  // wake.
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Number(313), 1);
  EXPECT_EQ(agent_.wakes, 1);
  EXPECT_EQ(TextOf(Discovered(229)), "");
}

// ---- The wake ----

TEST_F(UpdateSessionTest, WithoutTheAgentTheRunFailsWith602AndChangesNothing) {
  // No agent is running, so the wake fails. The run returns 602, sends no window message and
  // leaves the configuration as built.
  EXPECT_EQ(Run(), 602);
  EXPECT_EQ(DataDword(u"QvrdbUpdateRequest"), 0);
  EXPECT_EQ(Number(313), 0);
  EXPECT_EQ(Number(202), 800);
  EXPECT_TRUE(w32test::SentMessages().empty());
}

TEST_F(UpdateSessionTest, AnAgentRefusingTheFirstRequestGetsNoSecond) {
  agent_.Start();
  // Any reply other than the one the agent gives by default counts as a refusal. Here 5 refuses
  // the first code-6 message, so code 1 is never sent.
  agent_.reply = 5;
  EXPECT_EQ(Run(), 602);
  EXPECT_EQ(agent_.requests, (std::vector<LPARAM>{6}));
  EXPECT_EQ(DataDword(u"QvrdbUpdateRequest"), 0);
  // The provider forgets the agent after a failed wake as well as after a successful one.
  EXPECT_EQ(provider_.IsAgentKnown(), 0);
  EXPECT_EQ(Number(313), 0);
}

TEST_F(UpdateSessionTest, APrinterThatCannotBeOpenedFailsBeforeAnyWake) {
  agent_.Start();
  // Opening the printer fails, so the session has no handle. Announcing returns 0 and Run returns
  // 1 without contacting the agent.
  w32test::RefuseAccess(kNRAUpdateSessionPrinter);
  std::unique_ptr<Session> session = NewSession();
  EXPECT_EQ(session->GetPrinterHandle(), nullptr);
  EXPECT_EQ(session->AnnounceToAgent(), 0);
  EXPECT_EQ(session->Run(configuration_.get(), 1), 1);
  EXPECT_TRUE(agent_.requests.empty());
  EXPECT_EQ(Number(313), 0);
}

TEST_F(UpdateSessionTest, AConfigurationWithoutAutoConfigurationGivesOne) {
  agent_.Start();
  // No discovered group 228, so there is nothing to fill. Like a null configuration, it returns 1
  // before any request is written.
  GConfiguration empty(198);
  EXPECT_EQ(NewSession()->Run(&empty, 1), 1);
  EXPECT_EQ(NewSession()->Run(nullptr, 1), 1);
  EXPECT_TRUE(agent_.requests.empty());
}

// ---- Rows with one value ----

// The memory factor is the single-precision value nearest 1/10485, so some
// byte counts come out one unit lower than an exact division would give.
// The expected units were computed with Python's fractions from the float's
// exact value (0x38C803B6).
TEST_F(UpdateSessionTest, AvailableMemoryCountsUnitsOfTheSinglePrecisionFactor) {
  const struct {
    DWORD bytes;
    int32_t units;
  } cases[] = {{10485760, 1000}, {10485, 0},         {10486, 1},          {20970, 1},
               {20971, 2},       {1048576, 100},     {314572800, 30002},  {0x7FFFFFFF, 204814},
               {0xFFFFFFFF, 409629}, {1, 0}};
  // MemoryUnits is called directly, without a run: 10485 bytes gives 0 units and 10486 gives 1.
  for (const auto& c : cases) EXPECT_EQ(Session::MemoryUnits(c.bytes), c.units) << c.bytes;

  // In the configuration the units are clamped into the range; 6400 is no
  // answer and leaves the value.
  const struct {
    DWORD answer;
    int32_t value;
  } runs[] = {{10485760, 1000}, {0xFFFFFFFF, 32767}, {6400, 800}, {0, 0}};
  // 0xFFFFFFFF gives 409629 units, which is clamped to the range's maximum of 32767. 0 gives 0.
  for (const auto& r : runs) {
    SCOPED_TRACE(r.answer);
    configuration_.reset(Configuration());
    FakeAgent agent(kNRAUpdateSessionPrinter);
    agent.Start();
    agent.AnswerText(u"MODEL_NAME", u"Quarrin 4700dn");
    agent.AnswerDword(u"HOST-APPLICATION-AVAILABLE-MEMORY", r.answer);
    // The result is not checked, because the other rows have no answers and report 1. Only 202 is
    // compared.
    Run();
    EXPECT_EQ(Number(202), r.value);
  }
}

TEST_F(UpdateSessionTest, SingleValueRowsTurnAnswersIntoValues) {
  struct Case {
    const char16_t* name;
    DWORD answer;
    int32_t id;
    int32_t before;
    int32_t after;
  };
  const Case cases[] = {
      {u"prtMediaPathType2", 6400, 204, 1, 0},   {u"prtMediaPathType2", 2, 204, 0, 1},
      {u"hrMemorySize", 65536, 201, 0, 64},      {u"hrMemorySize", 6400, 201, 7, 7},
      {u"hrMemorySize", 0xFFFFFFFF, 201, 0, 32767},
      {u"PLUX_MODE", 3, 231, 0, 1},              {u"PLUX_MODE", 5, 231, 0, 1},
      {u"PLUX_MODE", 6, 231, 1, 0},              {u"PLUX_MODE", 2, 231, 1, 0},
      {u"prtInputMaxCapacity1", 6400, 980, 1, 0}, {u"prtInputMaxCapacity1", 0, 980, 0, 1},
      {u"HELD-JOB-ENABLE", 1, 441, 1, 0},        {u"HELD-JOB-ENABLE", 2, 441, 0, 1},
      {u"HELD-JOB-ENABLE", 3, 441, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Ascii(c.name) + " " + std::to_string(c.answer));
    configuration_.reset(Configuration());
    // The targets here are value attributes, and SetValue takes a 16-bit value.
    static_cast<GValueAttribute*>(Discovered(c.id))->SetValue(static_cast<int16_t>(c.before));
    FakeAgent agent(kNRAUpdateSessionPrinter);
    agent.Start();
    agent.AnswerText(u"MODEL_NAME", u"Quarrin 4700dn");
    // Baseline answers make every checked row readable, so Run returns 0 whatever the case
    // changes.
    agent.AnswerDword(u"prtMediaPathType2", 6400);
    agent.AnswerDword(u"hrMemorySize", 6400);
    agent.AnswerDword(u"PLUX_MODE", 0);
    agent.AnswerDword(u"prtInputMaxCapacity1", 6400);
    agent.AnswerText(u"NOT-READY-SOURCE-SCANNER", u" ");
    // Written last, so this case's answer is the one its row reads.
    agent.AnswerDword(c.name, c.answer);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Number(c.id), c.after);
  }
}

// A value the agent leaves unreadable (removed, or of another type) makes
// its row report 1, which reaches the state; held jobs never report.
TEST_F(UpdateSessionTest, AnUnreadableAnswerReportsOne) {
  // HELD-JOB-ENABLE is absent because that row never reports 1.
  const char16_t* names[] = {u"prtMediaPathType2", u"hrMemorySize", u"PLUX_MODE", u"prtInputMaxCapacity1",
                             u"NOT-READY-SOURCE-SCANNER"};
  for (const char16_t* name : names) {
    SCOPED_TRACE(Ascii(name));
    configuration_.reset(Configuration());
    FakeAgent agent(kNRAUpdateSessionPrinter);
    agent.Start();
    agent.AnswerText(u"MODEL_NAME", u"Quarrin 4700dn");
    // A four-byte binary value has the wrong type for every listed row.
    agent.AnswerRaw(name, REG_BINARY, {1, 2, 3, 4});
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Number(313), 1);
  }
}

TEST_F(UpdateSessionTest, TheDiskCountCountsHardDisksOnly) {
  const struct {
    std::vector<DWORD> answers;
    int32_t disks;
  } cases[] = {{{3, 4, 3}, 2}, {{3, 3, 3}, 3}, {{6400, 6400, 6400}, 0}, {{4, 2, 1}, 0}};
  for (const auto& c : cases) {
    configuration_.reset(Configuration());
    // A non-zero start shows that the row writes 0 when it counts no disks.
    static_cast<GValueAttribute*>(Discovered(226))->SetValue(9);
    FakeAgent agent(kNRAUpdateSessionPrinter);
    agent.Start();
    agent.AnswerText(u"MODEL_NAME", u"Quarrin 4700dn");
    for (size_t i = 0; i < c.answers.size(); ++i)
      agent.AnswerDword(u"hrDiskStorageMedia" + std::u16string(1, static_cast<char16_t>(u'1' + i)), c.answers[i]);
    Run();
    EXPECT_EQ(Number(226), c.disks);
  }
}

// ---- Media names ----

TEST_F(UpdateSessionTest, MediaNamesFollowTheAvailabilityMask) {
  struct Case {
    const char* what;
    // removeMask replaces the mask with text, making it unreadable.
    std::optional<DWORD> mask;  // none: the agent does not touch it
    bool removeMask;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"no mask given", std::nullopt, false, {"Plain", "Bond", "Glossy", "Labels"}},
      {"bits 0 and 2", 5, false, {"Plain", "Glossy"}},
      {"bit 3 only", 8, false, {"Labels"}},
      {"empty mask", 0, false, {}},
      {"mask unreadable", std::nullopt, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    configuration_.reset(Configuration());
    // A stale entry shows the list is rebuilt on each run and not appended to.
    Discovered(701)->AddChild(Text(0, "stale"));
    FakeAgent agent(kNRAUpdateSessionPrinter);
    agent.Start();
    agent.AnswerText(u"MODEL_NAME", u"Quarrin 4700dn");
    agent.AnswerText(u"MEDIA1-NAME", u"Plain");
    // "Bond" with no terminator is still read, as the "no mask given" case lists it.
    agent.AnswerText(u"MEDIA2-NAME", u"Bond", false);  // without a terminator
    agent.AnswerText(u"MEDIA3-NAME", u"Glossy");
    agent.AnswerText(u"MEDIA4-NAME", u"Labels");
    // Bit 0 stands for MEDIA1, so mask 5 keeps media 1 and 3.
    if (c.mask) agent.AnswerDword(u"Media-Names-Available", *c.mask);
    if (c.removeMask) agent.AnswerRaw(u"Media-Names-Available", REG_SZ, {'5', 0});
    Run();
    EXPECT_EQ(Texts(Discovered(701)), c.names);
  }
}

// Names the printer reports with characters outside the code page: a
// medium is chosen by its name, and the empty name one would become stands
// for the automatic choice, so it is not listed; a bin keeps the rest of
// its name, each such character marked '?'.
TEST_F(UpdateSessionTest, ReportedNamesOutsideTheCodePageAreLeftOutOrMarked) {
  agent_.Start();
  AnswerEverything();
  // Every character of this name lies outside the code page. The name would become empty, so
  // Glossy's slot is missing from the list.
  agent_.AnswerText(u"MEDIA3-NAME", u"\u0411\u0443\u043C\u0430\u0433\u0430");
  agent_.AnswerText(u"prtOutputName3", u"Alpha \u041F\u043E\u0447\u0442\u0430");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Texts(Discovered(701)), (std::vector<std::string>{"Plain", "Labels"}));
  // "Alpha " keeps its ASCII part, and each of the five other characters becomes '?'.
  EXPECT_EQ(BinName(DeviceAt(configuration_.get(), 5), 0), "Alpha ?????");
}

// A mask only has bits for indices 1 to 32: other indices of the range
// are never listed by it.
TEST_F(UpdateSessionTest, MediaIndicesOutsideTheMaskBitsAreNotListed) {
  delete configuration_->RemoveChildById(700);
  // The range now covers -1 to 40, so names outside mask bits 1 to 32 are requested too.
  configuration_->AddChild(Range(700, -1, 40));
  agent_.Start();
  agent_.AnswerText(u"MODEL_NAME", u"Quarrin 4700dn");
  agent_.AnswerDword(u"Media-Names-Available", 0xFFFFFFFF);
  agent_.AnswerText(u"MEDIA0-NAME", u"Zero");
  agent_.AnswerText(u"MEDIA-1-NAME", u"Minus");
  agent_.AnswerText(u"MEDIA32-NAME", u"Last");
  agent_.AnswerText(u"MEDIA33-NAME", u"Beyond");
  Run();
  // Media 1 to 4 are unanswered, and 0, -1 and 33 have no mask bit. Of the indices answered, only
  // 32 is listed.
  EXPECT_EQ(Texts(Discovered(701)), (std::vector<std::string>{"Last"}));
}

// ---- Paper-handling accessories ----

TEST_F(UpdateSessionTest, DeviceMemoryAnswersChooseTheOption) {
  struct Case {
    std::vector<BYTE> memory;
    int16_t option;
  };
  // A first byte other than 1, a short answer or an empty answer names no option. Those cases, and
  // {1, 1, 0}, whose key the feeder lacks, expect option 0.
  const Case cases[] = {{{1, 3, 0}, 5}, {{1, 2, 0}, 3}, {{1, 1, 0}, 0}, {{1, 3}, 0}, {{2, 3, 0}, 0}, {{}, 0}};
  for (const Case& c : cases) {
    configuration_.reset(Configuration());
    FakeAgent agent(kNRAUpdateSessionPrinter);
    agent.Start();
    agent.AnswerText(u"MODEL_NAME", u"Quarrin 4700dn");
    // The feeder is reported at the second accessory slot. Any slot in the range is matched
    // against the devices.
    agent.AnswerText(u"PHD2-MODEL", u"Quarrin 550 Sheet Feeder");
    agent.AnswerBinary(u"PHD2-DEVICE-MEMORY", c.memory);
    Run();
    GPaperHandlingDevice* feeder = DeviceAt(configuration_.get(), 1);
    EXPECT_EQ(feeder->IsInstalled(), 1);
    // Without a key the feeder has, option 0 is asked for; the feeder has
    // no option 0 either, so its selection stays.
    const int16_t expected = c.option != 0 ? c.option : 1;
    EXPECT_EQ(feeder->GetSelectedOption(), expected) << int(c.memory.size());
  }
  // Called directly: {1, 4} gives key 2, {1, 1} gives 4 and {1, 5} gives none.
  EXPECT_EQ(Session::DecodeDeviceMemory({1, 4, 9}), 2);
  EXPECT_EQ(Session::DecodeDeviceMemory({1, 1, 9}), 4);
  EXPECT_EQ(Session::DecodeDeviceMemory({1, 5, 9}), 0);
}

TEST_F(UpdateSessionTest, DetectionByNameContainsOrEquals) {
  struct Case {
    const char* what;
    const char16_t* reported;
    int32_t feeder;     // mode 1: contains
    int32_t envelopes;  // mode 2: equals
  };
  const Case cases[] = {
      {"feeder inside a longer name", u"HCI: quarrin 550 sheet feeder rev B", 1, 0},
      {"envelope feeder exactly", u"QUARRIN ENVELOPE FEEDER", 0, 1},
      {"envelope feeder inside a longer name", u"Quarrin Envelope Feeder 2", 0, 0},
      {"nothing reported", u" ", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    configuration_.reset(Configuration());
    FakeAgent agent(kNRAUpdateSessionPrinter);
    agent.Start();
    agent.AnswerText(u"MODEL_NAME", u"Quarrin 4700dn");
    // Only the third accessory slot reports a model. The other slots keep their placeholder.
    agent.AnswerText(u"PHD3-MODEL", c.reported);
    Run();
    EXPECT_EQ(DeviceAt(configuration_.get(), 1)->IsInstalled(), c.feeder);
    EXPECT_EQ(DeviceAt(configuration_.get(), 2)->IsInstalled(), c.envelopes);
    // Fixed devices are skipped by the detection, so the standard trays stay installed.
    EXPECT_EQ(DeviceAt(configuration_.get(), 0)->IsInstalled(), 1);  // fixed devices stay
  }
}

TEST_F(UpdateSessionTest, DetectionByTrayCapacities) {
  struct Case {
    const char* what;
    DWORD capacity4;
    int32_t installed;
    int16_t option;
  };
  const Case cases[] = {
      {"the second option's capacity", 2000, 1, 2},
      {"the first option's capacity", 500, 1, 1},
      {"no option matches", 1500, 0, 1},
      {"no answer reads as 0", 6400, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    configuration_.reset(Configuration());
    FakeAgent agent(kNRAUpdateSessionPrinter);
    agent.Start();
    agent.AnswerText(u"MODEL_NAME", u"Quarrin 4700dn");
    // Capacities 1 to 3 are readable but match no deck option. Only the fourth decides.
    for (int i = 1; i <= 3; ++i)
      agent.AnswerDword(u"prtInputMaxCapacity" + std::u16string(1, static_cast<char16_t>(u'0' + i)), 100);
    // 2000 matches option 2's tray and 500 matches option 1's. 1500 matches neither, which
    // uninstalls the optional deck and leaves option 1 selected.
    agent.AnswerDword(u"prtInputMaxCapacity4", c.capacity4);
    Run();
    GPaperHandlingDevice* deck = DeviceAt(configuration_.get(), 3);
    EXPECT_EQ(deck->IsInstalled(), c.installed);
    EXPECT_EQ(deck->GetSelectedOption(), c.option);
  }
}

TEST_F(UpdateSessionTest, TrayNumbersMapToInputIndices) {
  const struct {
    int16_t number;
    int32_t index;
  } cases[] = {{1, 2}, {2, 2}, {3, 3}, {4, 5},   {5, 4},   {6, 1},  {13, 5}, {20, 6},
               {21, 7}, {26, 12}, {7, 0}, {27, 0}, {0, 0}, {-1, 0}, {12, 0}};
  // Numbers with no input index (7, 12, 27, 0 and -1) map to 0.
  for (const auto& c : cases) EXPECT_EQ(Session::InputIndexOfTray(c.number), c.index) << c.number;

  // One record: input index 4 holds 500. Tray 5 maps to index 4, so the first check matches.
  std::vector<Session::TrayRecord> records = {{4, 500}};
  auto option = [](std::initializer_list<MPersistentObject*> trays) {
    return std::unique_ptr<GAttributeComposite>(Group(0, trays));
  };
  EXPECT_EQ(Session::TraysMatchCapacities(option({Tray(5, 500)}).get(), records), 1);
  EXPECT_EQ(Session::TraysMatchCapacities(option({Tray(5, 501)}).get(), records), 0);
  // Tray 3 maps to index 3, which has no record, so the tray passes.
  EXPECT_EQ(Session::TraysMatchCapacities(option({Tray(3, 1)}).get(), records), 1);  // no record: passes
  // Tray 7 has no input index, so the whole option fails even though tray 5 matches.
  EXPECT_EQ(Session::TraysMatchCapacities(option({Tray(5, 500), Tray(7, 500)}).get(), records), 0);
  // An empty option and a null option never match.
  EXPECT_EQ(Session::TraysMatchCapacities(option({}).get(), records), 0);
  EXPECT_EQ(Session::TraysMatchCapacities(nullptr, records), 0);
}

// A mode-3 input accessory whose only trays have no input index never
// matches: it keeps its option and, being optional, is not installed.
TEST_F(UpdateSessionTest, ATrayWithoutAnInputIndexNeverMatches) {
  auto* devices = dynamic_cast<GAttributeComposite*>(Discovered(90));
  // Selected option 2 and installed. Both options hold only tray 7, which has no input index.
  devices->AddChild(Device({"Odd Feeder", kInput, 1, 1, 3, 0, {{1, {Tray(7, 0)}}, {2, {Tray(7, 0)}}}, 2}));
  agent_.Start();
  agent_.AnswerText(u"MODEL_NAME", u"Quarrin 4700dn");
  for (const char16_t* name : {u"prtInputMaxCapacity1", u"prtInputMaxCapacity2", u"prtInputMaxCapacity3",
                               u"prtInputMaxCapacity4"})
    agent_.AnswerDword(name, 0);
  Run();
  // Appended after the six built-in devices, so it is at position 6.
  GPaperHandlingDevice* odd = DeviceAt(configuration_.get(), 6);
  EXPECT_EQ(odd->GetSelectedOption(), 2);
  EXPECT_EQ(odd->IsInstalled(), 0);
}

// Without every tray capacity nothing is detected: the accessories keep
// their flags and options, and the bin names are still read.
TEST_F(UpdateSessionTest, AnUnreadableCapacitySkipsTheDetection) {
  agent_.Start();
  AnswerEverything();
  // Text where a DWORD is expected makes the third capacity unreadable.
  agent_.AnswerRaw(u"prtInputMaxCapacity3", REG_SZ, {'5', 0, 0, 0});
  Run();
  // Only installable devices are checked here. Each keeps the flag it was built with.
  EXPECT_EQ(DeviceAt(configuration_.get(), 1)->IsInstalled(), 0);
  EXPECT_EQ(DeviceAt(configuration_.get(), 2)->IsInstalled(), 1);
  EXPECT_EQ(DeviceAt(configuration_.get(), 5)->IsInstalled(), 0);
  EXPECT_EQ(DeviceAt(configuration_.get(), 3)->GetSelectedOption(), 1);
  // Bins 1-2 are the standard bins; the mailbox is not installed, so 3-5
  // count nothing.
  EXPECT_EQ(BinName(DeviceAt(configuration_.get(), 4), 0), "Top");
  EXPECT_TRUE(Texts(configuration_->FindById(314)).empty());
}

TEST_F(UpdateSessionTest, AnUnreadableBinNameReportsOneAndLeavesTheNames) {
  agent_.Start();
  AnswerEverything();
  // A name already in the list shows that a failed bin-name read leaves the list as it was.
  configuration_->FindById(314)->AddChild(Text(0, "kept"));
  // A DWORD where a name is expected makes bin 4's name unreadable.
  agent_.AnswerRaw(u"prtOutputName4", REG_DWORD, {1, 0, 0, 0});
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Number(313), 1);
  EXPECT_EQ(BinName(DeviceAt(configuration_.get(), 5), 0), "Mailbox 1");
  EXPECT_EQ(Texts(configuration_->FindById(314)), (std::vector<std::string>{"kept"}));
}

// ---- Accessory options ----

TEST_F(UpdateSessionTest, WithoutReportedOptionsTheTargetsKeepTheirValues) {
  agent_.Start();
  AnswerEverything();
  // Replaces the earlier count of 2.
  agent_.AnswerDword(u"PHD1-NUMBER-OF-OPTIONS", 0);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Number(1300), 0);
  EXPECT_EQ(TextOf(Discovered(1301)), "old");
  EXPECT_EQ(Number(1303), 1);
  // The second wake still happens, and the targets keep their values.
  EXPECT_EQ(agent_.wakes, 2);  // the second wake happens all the same
}

TEST_F(UpdateSessionTest, AnUnreadableOptionModelStopsBeforeAnyTargetChanges) {
  agent_.Start();
  AnswerEverything();
  // Option 2's model must be text. The DWORD makes it unreadable, so the run reports 1 and no
  // target changes, including option 1's match.
  agent_.AnswerRaw(u"PHD1-OPTION2-OPTION_MODEL", REG_DWORD, {0, 0, 0, 0});
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Number(1300), 0);
  EXPECT_EQ(TextOf(Discovered(1301)), "old");
  EXPECT_EQ(Number(1303), 1);
  // The option requests were asked for before the second wake.
  auto description = Data(u"PHD1-OPTION2-DESCRIPTION");
  ASSERT_TRUE(description.has_value());
  // The description request still holds the one-space placeholder, since the agent answers only
  // what it was given.
  EXPECT_EQ(description->data, (std::vector<BYTE>{' ', 0}));
}

TEST_F(UpdateSessionTest, TheSecondWakeFailingGives602) {
  agent_.Start();
  AnswerEverything();
  // The agent answers the first wake only, so the second code-6 message is refused.
  agent_.wakesToAnswer = 1;
  EXPECT_EQ(Run(), 602);
  EXPECT_EQ(agent_.requests, (std::vector<LPARAM>{6, 1, 6}));
  EXPECT_EQ(DataDword(u"QvrdbUpdateRequest"), 0);
  EXPECT_EQ(Number(1300), 0);  // the option targets are not touched
  EXPECT_EQ(Number(313), 1);
  // 201 was filled before the options step failed, so a late failure keeps the earlier rows'
  // results.
  EXPECT_EQ(Number(201), 64);  // rows before the options were read
}

// ---- Bounds on what the agent and the data file can make the session do ----

TEST_F(UpdateSessionTest, AHugeIndexRangeIsCappedAndEnds) {
  delete configuration_->RemoveChildById(236);
  // This range asks for 65536 indices unless it is capped.
  configuration_->AddChild(Range(236, -32768, 32767));
  agent_.Start();
  // The agent refuses, so the requests stay in the printer data and can be counted.
  agent_.reply = 1;
  EXPECT_EQ(Run(), 602);
  size_t disks = 0;
  for (const std::u16string& name : w32test::PrinterDataNames(kNRAUpdateSessionPrinter))
    if (name.rfind(u"hrDiskStorageMedia", 0) == 0) ++disks;
  EXPECT_EQ(disks, static_cast<size_t>(Session::kMaxIndexCount));
  // The cap counts from the lower bound, so the first index is requested and the last is not.
  EXPECT_TRUE(Data(u"hrDiskStorageMedia-32768").has_value());
  EXPECT_FALSE(Data(u"hrDiskStorageMedia32767").has_value());
}

TEST_F(UpdateSessionTest, AHugeOptionCountIsCapped) {
  agent_.Start();
  AnswerEverything();
  // Read as a count, this would ask for about four billion options if it were not capped.
  agent_.AnswerDword(u"PHD1-NUMBER-OF-OPTIONS", 0xFFFFFFFF);
  for (DWORD j = 1; j <= Session::kMaxOptionsPerDevice; ++j) {
    const std::string digits = std::to_string(j);
    // Every option up to the cap has a readable model, so only the cap limits the loop.
    agent_.AnswerText(u"PHD1-OPTION" + std::u16string(digits.begin(), digits.end()) + u"-OPTION_MODEL", u"m");
  }
  // Overwrites option 1's "m" with the model that sets target 1300.
  agent_.AnswerText(u"PHD1-OPTION1-OPTION_MODEL", u"Q-ENV");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Number(1300), 1);
  const std::string last = std::to_string(Session::kMaxOptionsPerDevice);
  EXPECT_TRUE(Data(u"PHD1-OPTION" + std::u16string(last.begin(), last.end()) + u"-DESCRIPTION").has_value());
  const std::string beyond = std::to_string(Session::kMaxOptionsPerDevice + 1);
  EXPECT_FALSE(Data(u"PHD1-OPTION" + std::u16string(beyond.begin(), beyond.end()) + u"-DESCRIPTION").has_value());
}

TEST_F(UpdateSessionTest, OversizedOrOddTextAnswersAreReadSafely) {
  // Reads the printer data through the session's helpers directly, without a run.
  std::unique_ptr<Session> session = NewSession();
  std::u16string text;
  // Too large to be an answer: unreadable.
  w32test::WritePrinterData(kNRAUpdateSessionPrinter, u"big", REG_SZ, std::vector<BYTE>(Session::kMaxAnswerBytes + 2, 'A'));
  EXPECT_EQ(session->ReadString(u"big", &text), 0);
  // An odd byte count: the whole characters only.
  w32test::WritePrinterData(kNRAUpdateSessionPrinter, u"odd", REG_SZ, {'a', 0, 'b', 0, 'c'});
  ASSERT_EQ(session->ReadString(u"odd", &text), 1);
  EXPECT_EQ(text, u"ab");
  // The text ends at the first zero character.
  w32test::WritePrinterData(kNRAUpdateSessionPrinter, u"zero", REG_SZ, {'a', 0, 0, 0, 'b', 0});
  ASSERT_EQ(session->ReadString(u"zero", &text), 1);
  EXPECT_EQ(text, u"a");
  // Empty and of another type: unreadable.
  w32test::WritePrinterData(kNRAUpdateSessionPrinter, u"empty", REG_SZ, {});
  EXPECT_EQ(session->ReadString(u"empty", &text), 0);
  w32test::WritePrinterData(kNRAUpdateSessionPrinter, u"number", REG_DWORD, {1, 0, 0, 0});
  EXPECT_EQ(session->ReadString(u"number", &text), 0);
  DWORD value = 0;
  // Five bytes of text do not form a DWORD. A five-byte DWORD value is refused too, because only
  // exactly four bytes are read.
  EXPECT_EQ(session->ReadDword(u"odd", &value), 0);
  w32test::WritePrinterData(kNRAUpdateSessionPrinter, u"long", REG_DWORD, {1, 0, 0, 0, 5});
  EXPECT_EQ(session->ReadDword(u"long", &value), 0);
  std::vector<BYTE> bytes;
  // One byte over the cap, so it is refused. Three bytes at or under the cap are returned as they
  // are.
  w32test::WritePrinterData(kNRAUpdateSessionPrinter, u"blob", REG_BINARY, std::vector<BYTE>(Session::kMaxAnswerBytes + 1, 1));
  EXPECT_EQ(session->ReadBinary(u"blob", &bytes), 0);
  w32test::WritePrinterData(kNRAUpdateSessionPrinter, u"blob", REG_BINARY, {1, 2, 3});
  ASSERT_EQ(session->ReadBinary(u"blob", &bytes), 1);
  EXPECT_EQ(bytes, (std::vector<BYTE>{1, 2, 3}));
}

// ---- The handler table ----

TEST_F(UpdateSessionTest, AnAttributeOfAnotherClassHasNoHandlerAndIsHidden) {
  std::unique_ptr<Session> session = NewSession();
  std::unique_ptr<GValueAttribute> notAList(Value(90, 1));
  // A value attribute with the device list's id is not of the class its handler expects. It gets
  // 6, like a null object.
  EXPECT_EQ(session->HandleObject(notAList.get(), 0), 6);
  EXPECT_EQ(session->HandleObject(nullptr, 0), 6);
  // 6 only when nothing else was reported.
  std::unique_ptr<GAttributeComposite> onlyUnknown(Group(0, {Value(90, 1), Value(5000, 1)}));
  // Ids 90 and 5000 find no handler, so the group reports 6.
  EXPECT_EQ(session->HandleChildren(onlyUnknown.get(), 0), 6);
  // A child that did its work (0) does not hide the 6; a real result does:
  // in pass 1 the duplex row finds no readable answer and reports 1.
  std::unique_ptr<GAttributeComposite> mixed(Group(0, {Value(90, 1), Value(204, 0)}));
  // Pass 0 of the duplex row returns 0, which does not replace the 6.
  EXPECT_EQ(session->HandleChildren(mixed.get(), 0), 6);
  // Text where the duplex row expects a DWORD, so pass 1 reports 1, and that replaces the 6.
  w32test::WritePrinterData(kNRAUpdateSessionPrinter, u"prtMediaPathType2", REG_SZ, {'1', 0});
  EXPECT_EQ(session->HandleChildren(mixed.get(), 1), 1);
  std::unique_ptr<GAttributeComposite> none(Group(0));
  // An empty group reports 0.
  EXPECT_EQ(session->HandleChildren(none.get(), 0), 0);
}

// ---- The whole path from the driver instance ----

GUpdateSession* SessionFromRegistry(GDriverInstance* instance, const RWWString& portName, int services) {
  // Matches the services' updateSession signature and forwards to the process-wide provider
  // registry.
  return GProviderRegistry::GetInstance()->CreateSession(instance, portName, services);
}

TEST_F(UpdateSessionTest, TheDriverInstancesAutoConfigurationRunsTheSession) {
  // The configuration is released from the fixture, so only the device model holds it from here
  // on.
  instance_->SetDeviceModel(DeviceModel(configuration_.release()));
  GConfiguration* configuration = instance_->GetPrinterConfiguration();
  ASSERT_NE(configuration, nullptr);
  auto number = [&](int32_t id) { return NumberOf(configuration->FindById(228)->FindById(id)); };

  services_.Change([](GUpwardServices& s) { s.updateSession = &SessionFromRegistry; });
  // With no provider registered under the name, the registry gives 603.
  EXPECT_EQ(instance_->RunAutoConfiguration(0), 603);  // no provider registered
  ASSERT_EQ(GProviderRegistry::GetInstance()->Register(&provider_, RWCString("QVNRA 1.0")), 0);

  // Registered, but the agent is not running yet, so the wake fails.
  EXPECT_EQ(instance_->RunAutoConfiguration(0), 602);  // no agent
  agent_.Start();
  AnswerEverything();
  EXPECT_EQ(instance_->RunAutoConfiguration(0), 0);
  EXPECT_EQ(number(313), 2);
  EXPECT_EQ(number(201), 64);

  // The model check is on: an unsupported model is refused.
  agent_.AnswerText(u"MODEL_NAME", u"Quarrin 9000");
  // RunAutoConfiguration(0) still checks the model, so the refused model gives 8 and state 1.
  EXPECT_EQ(instance_->RunAutoConfiguration(0), 8);
  EXPECT_EQ(number(313), 1);

  // The registry is process-wide while provider_ dies with the fixture, so the registration and
  // the services hook are removed before the test ends.
  GProviderRegistry::GetInstance()->Unregister(RWCString("QVNRA 1.0"));
  services_.Change([](GUpwardServices& s) { s.updateSession = nullptr; });
}

}  // namespace
