/*
 * Tests for the document-event handler `GDocumentEvents`, driven through a fake host and a
 * scripted Win32 test layer. Each test installs document settings on the host's driver instance
 * and fires events through the `DocumentEvent` entry point. It then checks the side effects:
 * escapes recorded on the device context, registry values, calls into the accounting library, and
 * host counters such as the end-of-job sheet count. Some static helpers (user name shaping,
 * character coverage, the next job-storage id) are also called directly with tables of cases.
 * `SetUp` and `TearDown` reset the test layer, so no state carries between tests.
 */
#include "driver/GDocumentEvents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GStringAttribute.h"
#include "model/GStringConversion.h"
#include "model/GValueAttribute.h"
#include "support/shared/DriverInstanceTestSupport.h"
#include "support/shared/RecordingPeripheral.h"
#include "support/shared/FakeCompanionModules.h"
#include "win32/Environment.h"
#include "win32/Registry.h"
#include "win32/Rpc.h"
#include "win32/Spooler.h"
#include "w32test/Testing.h"
#include "win32/Time.h"
#include "win32/Version.h"
#include "win32/VersionInfo.h"

namespace {

using namespace GFeatureIds;

// The driver instance of the events: custom paper ids resolve through a
// table the test fills.
class EventsInstance : public qvtest::TestDriverInstance {
 public:
  // Ids not in the table pass through unchanged, so 0x4001 stays 0x4001 while 0x4005 becomes
  // whatever the test stored for it.
  int16_t ResolvePaperId(GAttributeComposite*, int16_t paperId) override {
    auto found = resolved.find(paperId);
    return found != resolved.end() ? found->second : paperId;
  }
  std::map<int16_t, int16_t> resolved;
};

// The driver object as the document events see it.
class FakeHost : public MDocumentEventHost {
 public:
  GDriverInstance* GetInstance() override { return &instance; }
  // The job settings are the instance's document settings, so whatever `Install` puts on the
  // instance is what the events read.
  GAttributeComposite* GetJobSettings() override { return instance.GetDocumentSettings(); }
  HANDLE GetPrinterHandle() override { return printer; }
  // Records the pointer it was given and returns `loadResult`; a test sets `loadResult` to 0 to
  // make the DEVMODE load, and so the event, fail.
  int LoadDevMode(const void* devMode) override {
    loaded = devMode;
    return loadResult;
  }
  int GetDevModeState() override { return 0; }
  void RebuildDocumentSettings() override { ++rebuilds; }
  // Counts each check and always allows the write; the start-doc test expects exactly one check
  // and one matching `ReleaseAdminHandle`.
  int CanWritePrinterData() override {
    ++writeChecks;
    return 1;
  }
  void ReleaseAdminHandle() override { ++releases; }
  void SetLocalJobStorage(int flag) override { localJobStorage = flag; }
  void SetJobDisplayName(const RWWString& name) override { jobName = name; }
  RWWString GetJobDisplayName() override { return jobName; }
  RWWString GetPrinterLocation() override { return RWWString(u"Room 4"); }
  void OpenPromptSheet() override { ++sheets; }
  // Keeps the texts shown in the job-storage notice; returning `showAgain` as 0 acts as the user
  // turning the notice off.
  int RunJobStorageNotice(const std::vector<RWWString>& texts) override {
    noticeTexts = texts;
    return showAgain;
  }
  // Id 11029 gives the mixed-case "Untitled" and every other id the upper-case form, which lets
  // the tests tell which fallback each path uses.
  RWWString LoadUIString(UINT id) override { return RWWString(id == 11029 ? u"Untitled" : u"UNTITLED"); }
  RWWString LoadResourceString(UINT id) override { return LoadUIString(id); }

  EventsInstance instance;
  HANDLE printer = nullptr;
  const void* loaded = nullptr;
  int loadResult = 1;
  // `localJobStorage` starts at -1 so a test can tell that `SetLocalJobStorage` was never called.
  int rebuilds = 0, writeChecks = 0, releases = 0, localJobStorage = -1, sheets = 0, showAgain = 1;
  RWWString jobName;
  std::vector<RWWString> noticeTexts;
};

// Packs each 32-bit word low byte first, e.g. {1} gives the bytes 01 00 00 00, to match an escape
// payload byte for byte.
std::string Words(std::initializer_list<uint32_t> words) {
  std::string b;
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((w >> (8 * i)) & 0xFF));
  return b;
}

// Copies with the explicit length so the comparison sees every narrowed character, not just the
// text up to a NUL.
std::string Narrow(const RWWString& wide) {
  RWCString narrow;
  ToNarrowString(wide, narrow);
  return std::string(narrow.Data(), narrow.Length());
}

// Escape payloads in these tests carry their terminating NUL, so expected strings get one
// appended.
std::string Z(const std::string& text) { return text + std::string(1, '\0'); }

class DocumentEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w32test::Reset();
    dc = w32test::CreateRecordingDC();
    w32test::SetUserName(u"jsmith");
    // A fresh fake accounting object each test keeps earlier tests' recorded calls out of the
    // checks.
    qvtest::Accounting() = qvtest::FakeAccounting();
  }
  void TearDown() override { w32test::Reset(); }

  // Document settings with the values given in group 362 and the n-up group.
  GAttributeComposite* Install(std::initializer_list<std::pair<const int32_t*, int16_t>> values) {
    // Builds a root composite holding one `kDocumentSettings` group with one value attribute per
    // pair; the group is returned so tests can add string or extra attributes after installing it.
    auto* settings = new GAttributeComposite();
    auto* group = new GAttributeComposite(&kDocumentSettings);
    for (auto& [id, v] : values) group->AddChild(new GValueAttribute(v, id));
    settings->AddChild(group);
    host.instance.InstallSettings(settings);
    return group;
  }

  // Fires one event with no printer handle and an output size of 0; `inSize` is the byte size of
  // the input pointer array.
  INT Event(INT event, void** in = nullptr, ULONG inSize = 0, void* out = nullptr) {
    return events.DocumentEvent(nullptr, dc, event, inSize, in, 0, out);
  }

  // `host` is declared before `events`, so it is constructed first and is already valid when
  // `events` is built with its address.
  FakeHost host;
  GDocumentEvents events{&host};
  HDC dc = nullptr;
};

// With names in the registry, a process image path with version strings and a queued UUID,
// STARTDOC sends nine escapes in a fixed order, each payload NUL-terminated.
TEST_F(DocumentEventsTest, StartDocSendsTheJobInformationInOrder) {
  Install({});
  w32test::SetRegistryString(HKEY_LOCAL_MACHINE, u"System\\CurrentControlSet\\Control\\ComputerName\\ComputerName",
                             u"ComputerName", u"OFFICE7");
  w32test::SetRegistryString(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon",
                             u"DefaultDomainName", u"CORP");
  w32test::SetProcessImagePath(u"C:\\Apps\\Writer.exe");
  w32test::VersionStrings info;
  info.translations = {{0x0409, 0x04B0}};
  info.strings = {{u"\\StringFileInfo\\040904b0\\FileDescription", u"Writer"},
                  {u"\\StringFileInfo\\040904b0\\ProductName", u"Office"},
                  {u"\\StringFileInfo\\040904b0\\ProductVersion", u"2.1"}};
  w32test::SetFileVersionInfo(u"C:\\Apps\\Writer.exe", info);
  // The UUID text is Data1 as 8 hex digits, Data2 and Data3 as 4 each, then Data4's first two
  // bytes and its remaining six, giving 12345678-9abc-4def-8001-020304050607.
  UUID uuid{0x12345678, 0x9abc, 0x4def, {0x80, 1, 2, 3, 4, 5, 6, 7}};
  w32test::QueueUuid(uuid);

  DOCINFOW doc{sizeof(DOCINFOW), u"Letter", nullptr, nullptr, 0};
  void* in[1] = {&doc};
  EXPECT_EQ(Event(DOCUMENTEVENT_STARTDOC, in, sizeof in), DOCUMENTEVENT_SUCCESS);

  auto escapes = w32test::DcEscapes(dc);
  std::vector<std::pair<int, std::string>> got;
  for (auto& e : escapes) got.emplace_back(e.code, e.input);
  // The user name goes out upper-cased, as in `PrepareUserName`'s ASCII form, while the other
  // texts keep their case.
  std::vector<std::pair<int, std::string>> want = {
      {0x303EB8EF, Z("JSMITH")},
      {0x303EB8EC, Z("OFFICE7")},
      {0x303EB8EB, Z("CORP")},
      {0x303EB8F1, Z("12345678-9abc-4def-8001-020304050607")},
      {0x303EB8F0, Z("OS Info: WinNT Kernel;4.0;1381;")},
      {0x303EB8E7, Z("Writer")},
      {0x303EB8E9, Z("Application Info: Writer;Office;2.1;")},
      {0x303EB8F9, Z("Writer.exe")},
      {0x303EB8E8, Z("LPT1:")},
  };
  EXPECT_EQ(got, want);
  EXPECT_EQ(host.writeChecks, 1);
  EXPECT_EQ(host.releases, 1);
}

TEST_F(DocumentEventsTest, StartDocWithoutVersionInfoOrNamesSendsTheRest) {
  // An OS version of 5.0 build 2195 gives the short form "OS Info: 5.0;2195;", unlike the kernel
  // form of the previous test.
  w32test::SetOsVersion(w32test::OsVersion{5, 0, 2195, VER_PLATFORM_WIN32_NT, u"", 0, 0, 0, VER_NT_WORKSTATION});
  Event(DOCUMENTEVENT_STARTDOC);
  std::vector<int> codes;
  for (auto& e : w32test::DcEscapes(dc)) codes.push_back(e.code);
  // Without settings the user name is sent as it is.
  EXPECT_EQ(codes, (std::vector<int>{0x303EB8EF, 0x303EB8F1, 0x303EB8F0, 0x303EB8E9, 0x303EB8F9, 0x303EB8E8}));
  // The three escapes that carried the computer name, domain and file description in the previous
  // test are absent. Without an image path the executable name falls back to "SPOOLSV.EXE" and the
  // application text to a fixed notice.
  auto escapes = w32test::DcEscapes(dc);
  EXPECT_EQ(escapes[0].input, Z("jsmith"));
  EXPECT_EQ(escapes[2].input, Z("OS Info: 5.0;2195;"));
  EXPECT_EQ(escapes[3].input, Z("Application Context not Available"));
  EXPECT_EQ(escapes[4].input, Z("SPOOLSV.EXE"));
}

TEST_F(DocumentEventsTest, UserNameAsciiForm) {
  struct Case {
    const char16_t* name;
    const char* sent;
  } cases[] = {
      {u"ab\"cdef", "AB"},
      {u"", "UNTITLED"},
      {u"\u00e9lise", "UNTITLED"},
      {u"averyveryverylongusername", "AVERYVERYVERYLON"},
      {u"Mr. Smith", "MR. SMITH"},
  };
  // The cases show the ASCII form's rules. The name stops at a double quote, is upper-cased and
  // cut to 16 characters. An empty or non-ASCII name falls back to the upper-case "UNTITLED".
  for (const Case& c : cases) {
    EXPECT_EQ(Narrow(events.PrepareUserName(RWWString(c.name), nullptr, 0, false)), c.sent);
  }
}

// A format-4 map from its language field on: one segment 'A'-'Z' and the
// closing segment 0xFFFF.
std::vector<BYTE> UpperCaseMap() {
  // The words are the language field, segCountX2 4 (two segments), search range 4, entry selector
  // 1, range shift 0, the end codes 'Z' and 0xFFFF, a pad of 0, then the start codes 'A' and
  // 0xFFFF, each written low byte first.
  std::vector<uint16_t> words = {0, 4, 4, 1, 0, u'Z', 0xFFFF, 0, u'A', 0xFFFF};
  std::vector<BYTE> bytes;
  for (uint16_t w : words) {
    bytes.push_back(static_cast<BYTE>(w & 0xFF));
    bytes.push_back(static_cast<BYTE>(w >> 8));
  }
  return bytes;
}

TEST_F(DocumentEventsTest, CharacterCoverageFollowsTheSegments) {
  std::vector<BYTE> map = UpperCaseMap();
  // Only characters inside a segment's start-to-end range count: 'A' and 'Z' are covered, 'a' and
  // '@' lie outside 'A'..'Z', and a null map covers nothing.
  EXPECT_EQ(GDocumentEvents::IsCharCovered(u'A', map.data(), map.size()), 1);
  EXPECT_EQ(GDocumentEvents::IsCharCovered(u'Z', map.data(), map.size()), 1);
  EXPECT_EQ(GDocumentEvents::IsCharCovered(u'a', map.data(), map.size()), 0);
  EXPECT_EQ(GDocumentEvents::IsCharCovered(u'@', map.data(), map.size()), 0);
  EXPECT_EQ(GDocumentEvents::IsCharCovered(u'A', nullptr, 0), 0);
  // A segment count beyond the map's length covers nothing and reads nothing
  // past the end.
  map[2] = 0xFE;
  map[3] = 0x7F;
  EXPECT_EQ(GDocumentEvents::IsCharCovered(u'A', map.data(), map.size()), 0);
  std::vector<BYTE> cut = UpperCaseMap();
  // Dropping the last two bytes removes the final start code, so the map is too short for its two
  // segments and even 'A' is reported uncovered.
  cut.resize(cut.size() - 2);
  EXPECT_EQ(GDocumentEvents::IsCharCovered(u'A', cut.data(), cut.size()), 0);
}

TEST_F(DocumentEventsTest, UserNameCharacterMapForm) {
  std::vector<BYTE> map = UpperCaseMap();
  // In the map form an uncovered character becomes '~', so "ABcD" gives "AB~D". A name with no
  // covered character gives "UNTITLED", an empty name gives the mixed-case "Untitled", and the
  // 16-character limit still holds.
  EXPECT_EQ(Narrow(events.PrepareUserName(RWWString(u"ABcD"), map.data(), map.size(), true)), "AB~D");
  EXPECT_EQ(Narrow(events.PrepareUserName(RWWString(u"abc"), map.data(), map.size(), true)), "UNTITLED");
  EXPECT_EQ(Narrow(events.PrepareUserName(RWWString(u""), map.data(), map.size(), true)), "Untitled");
  EXPECT_EQ(Narrow(events.PrepareUserName(RWWString(u"ABCDEFGHIJKLMNOPQRS"), map.data(), map.size(), true)),
            "ABCDEFGHIJKLMNOP");
}

TEST_F(DocumentEventsTest, NextJobStorageIdWrapsAfter999) {
  struct Case {
    const char16_t* stored;
    const char* next;
  } cases[] = {{u"999", "1"}, {u"1", "2"}, {u"998", "999"}, {u"", "1"},
               {u"32768", "801"},  // read in full, not as a negative 16-bit number
               {u"65535", "601"}, {u"junk", "1"}};
  // The cases fit next = stored mod 999 + 1. 999 gives 1, 998 gives 999, 32768 gives 800 + 1 =
  // 801, and 65535 gives 600 + 1 = 601. Empty or non-numeric text counts as 0 and gives 1.
  for (const Case& c : cases) EXPECT_EQ(Narrow(GDocumentEvents::NextJobStorageId(RWWString(c.stored))), c.next);
}

TEST_F(DocumentEventsTest, StartDocPostNumbersStoredJobs) {
  w32test::PrinterSetup printer;
  printer.name = u"Test Printer";
  w32test::AddPrinter(printer);
  const std::u16string uuid = u"ab-12";
  std::vector<BYTE> bytes;
  for (char16_t c : uuid) {
    bytes.push_back(static_cast<BYTE>(c & 0xFF));
    bytes.push_back(static_cast<BYTE>(c >> 8));
  }
  // The UUID is written with no terminating NUL, so it has to be read by its byte length; the
  // registry key below is named with exactly "ab-12".
  w32test::WritePrinterData(u"Test Printer", u"PrinterUUID", REG_SZ, bytes);  // no terminator
  ASSERT_TRUE(OpenPrinterW(u"Test Printer", &host.printer, nullptr));
  const std::u16string key = u"Software\\Quorvale\\ab-12\\LocalJobStorageData";

  struct Case {
    const char16_t* stored;  // null: no value yet
    const char* next;
  } cases[] = {{nullptr, "2"}, {u"40000", "41"}, {u"999", "1"}};
  for (const Case& c : cases) {
    GAttributeComposite* group = Install({{&kJobStorageOn, 1}});
    auto* id = new GStringAttribute("", &kJobStorageId);
    group->AddChild(id);
    if (c.stored != nullptr) w32test::SetRegistryString(HKEY_CURRENT_USER, key, u"JobStorageUniqueID", c.stored);
    // STARTDOCPOST fills the empty job-storage id attribute with the next number and writes that
    // number back to the registry.
    Event(DOCUMENTEVENT_STARTDOCPOST);
    EXPECT_EQ(std::string(id->GetString().Data()), c.next);
    auto stored = w32test::ReadRegistryValue(HKEY_CURRENT_USER, key, u"JobStorageUniqueID");
    ASSERT_TRUE(stored.has_value());
    // The stored value is UTF-16 with its terminator, so "41" takes (2 + 1) * 2 = 6 bytes.
    EXPECT_EQ(stored->data.size(), (std::strlen(c.next) + 1) * 2);
  }
  // A job whose id is already set keeps it.
  GAttributeComposite* group = Install({{&kJobStorageOn, 1}});
  auto* id = new GStringAttribute("7", &kJobStorageId);
  group->AddChild(id);
  Event(DOCUMENTEVENT_STARTDOCPOST);
  EXPECT_EQ(std::string(id->GetString().Data()), "7");
  ClosePrinter(host.printer);
}

TEST_F(DocumentEventsTest, StoredJobsOfAPrinterWithoutAUuidAreNumberedOnUnderItsName) {
  // The count lives under the printer's name, so each job gets the next
  // number, never the same one again.
  w32test::PrinterSetup printer;
  printer.name = u"Test Printer";
  w32test::AddPrinter(printer);
  ASSERT_TRUE(OpenPrinterW(u"Test Printer", &host.printer, nullptr));
  const std::u16string key = u"Software\\Quorvale\\Test Printer\\LocalJobStorageData";
  // Each STARTDOCPOST reads the count the previous one stored, so three jobs get 2, 3 and 4.
  for (const char* next : {"2", "3", "4"}) {
    GAttributeComposite* group = Install({{&kJobStorageOn, 1}});
    auto* id = new GStringAttribute("", &kJobStorageId);
    group->AddChild(id);
    Event(DOCUMENTEVENT_STARTDOCPOST);
    EXPECT_EQ(std::string(id->GetString().Data()), next);
  }
  auto stored = w32test::ReadRegistryValue(HKEY_CURRENT_USER, key, u"JobStorageUniqueID");
  ASSERT_TRUE(stored.has_value());
  // The final count "4" is stored as one UTF-16 character plus terminator, 4 bytes.
  EXPECT_EQ(stored->data.size(), 4u);
  ClosePrinter(host.printer);
}

TEST_F(DocumentEventsTest, CreateDcPreStampsA264ByteCopy) {
  std::vector<BYTE> devMode(220, 0xAB);
  // Bytes 68 to 71 of a DEVMODEW are dmSize and dmDriverExtra, so this DEVMODE says it is 220
  // bytes with no driver-private part.
  devMode[68] = 220;
  devMode[69] = 0;
  devMode[70] = 0;
  devMode[71] = 0;
  SYSTEMTIME now{2026, 12, 4, 10, 12, 0, 0, 0};
  w32test::SetClock(now, -60);
  // Index 2 of the input array is the application's DEVMODE and index 3 flags an information
  // context; the copy comes back through `out`.
  void* in[4] = {nullptr, nullptr, devMode.data(), nullptr};
  void* out = nullptr;
  EXPECT_EQ(Event(DOCUMENTEVENT_CREATEDCPRE, in, sizeof in, &out), DOCUMENTEVENT_SUCCESS);
  ASSERT_NE(out, nullptr);
  const BYTE* copy = static_cast<const BYTE*>(out);
  EXPECT_EQ(std::memcmp(copy, devMode.data(), 220), 0);
  // The copy is 264 bytes: the 220 original bytes are kept, the 32-bit field at 256 reads 0, and
  // the 16-bit field at 260 holds the -60 given to `SetClock`.
  EXPECT_EQ(copy[256] | copy[257] << 8 | copy[258] << 16 | copy[259] << 24, 0);
  EXPECT_EQ(static_cast<int16_t>(copy[260] | copy[261] << 8), -60);
  // An information context gets no stamp; without a DEVMODE the answer is null.
  in[3] = reinterpret_cast<void*>(1);
  Event(DOCUMENTEVENT_CREATEDCPRE, in, sizeof in, &out);
  EXPECT_EQ(static_cast<const BYTE*>(out)[260], 0);
  in[2] = nullptr;
  EXPECT_EQ(Event(DOCUMENTEVENT_CREATEDCPRE, in, sizeof in, &out), DOCUMENTEVENT_SUCCESS);
  EXPECT_EQ(out, nullptr);
  // The POST event loads the application's DEVMODE; a failed load fails.
  void* post[1] = {devMode.data()};
  Install({});
  // CREATEDCPOST and RESETDCPOST hand the DEVMODE pointer straight to the host's `LoadDevMode`;
  // the second call fails because `loadResult` was set to 0.
  EXPECT_EQ(Event(DOCUMENTEVENT_CREATEDCPOST, post, sizeof post), DOCUMENTEVENT_SUCCESS);
  EXPECT_EQ(host.loaded, devMode.data());
  host.loadResult = 0;
  EXPECT_EQ(Event(DOCUMENTEVENT_RESETDCPOST, post, sizeof post), DOCUMENTEVENT_FAILURE);
}

// A whole job through the events; the accounting library sees its calls and
// manual two-sided printing sends its escape at the end.
TEST_F(DocumentEventsTest, AJobFromCreateToEndWithAccounting) {
  qvtest::InstallAccountingLibrary();
  Install({{&kDuplex, 1}, {&kManualDuplex, 1}});
  // The scripted reply of 1 to the prompt escape is what leads to the end-of-job sheet being
  // opened once.
  w32test::ScriptEscape(dc, GDocumentEvents::kEscPrompt, 1);
  DOCINFOW doc{sizeof(DOCINFOW), u"Report", nullptr, nullptr, 0};
  void* in[1] = {&doc};
  Event(DOCUMENTEVENT_STARTDOC, in, sizeof in);
  Event(DOCUMENTEVENT_STARTDOCPOST);
  for (int page = 0; page < 3; ++page) {
    EXPECT_EQ(Event(DOCUMENTEVENT_STARTPAGE), DOCUMENTEVENT_SUCCESS);
    EXPECT_EQ(Event(DOCUMENTEVENT_ENDPAGE), DOCUMENTEVENT_SUCCESS);
  }
  EXPECT_EQ(GDocumentEvents::GetJobPageCount(), 3);
  // ENDDOC reports unsupported, yet the prompt escape is sent on it as three little-endian words.
  EXPECT_EQ(Event(DOCUMENTEVENT_ENDDOC), DOCUMENTEVENT_UNSUPPORTED);
  auto escapes = w32test::DcEscapes(dc);
  ASSERT_FALSE(escapes.empty());
  EXPECT_EQ(escapes.back().code, GDocumentEvents::kEscPrompt);
  EXPECT_EQ(escapes.back().input, Words({0xCFC14711, 1, 0}));
  EXPECT_EQ(host.sheets, 1);  // the printer side asked for the sheet
  Event(DOCUMENTEVENT_ENDDOCPOST);
  std::vector<std::string> entries;
  for (auto& c : qvtest::Accounting().calls) entries.push_back(c.entry);
  // The accounting library sees one begin call with the document name as its second text, one
  // end-page call per page, and an end call with aborted 0; ENDDOCPOST also resets the page count
  // to 0.
  EXPECT_EQ(entries, (std::vector<std::string>{"ksBeginJobEx", "ksEndPage", "ksEndPage", "ksEndPage", "ksEndJob"}));
  EXPECT_EQ(qvtest::Accounting().calls[0].texts[1], u"Report");
  EXPECT_EQ(qvtest::Accounting().calls.back().aborted, 0);
  EXPECT_EQ(GDocumentEvents::GetJobPageCount(), 0);
}

// Without the accounting library every event still returns normally, no accounting calls are
// recorded, and an unknown event number such as 99 is reported unsupported.
TEST_F(DocumentEventsTest, AJobWithoutTheAccountingLibraryAndAnAbortBreaksNothing) {
  Install({});
  Event(DOCUMENTEVENT_STARTDOC);
  Event(DOCUMENTEVENT_STARTPAGE);
  Event(DOCUMENTEVENT_ENDPAGE);
  EXPECT_EQ(Event(DOCUMENTEVENT_ABORTDOC), DOCUMENTEVENT_UNSUPPORTED);
  EXPECT_EQ(Event(DOCUMENTEVENT_ENDDOCPOST), DOCUMENTEVENT_UNSUPPORTED);
  EXPECT_EQ(Event(DOCUMENTEVENT_DELETEDC), DOCUMENTEVENT_UNSUPPORTED);
  EXPECT_EQ(Event(99), DOCUMENTEVENT_UNSUPPORTED);
  EXPECT_TRUE(qvtest::Accounting().calls.empty());
}

TEST_F(DocumentEventsTest, EndOfJobSheetWithoutPagesPerSheetDoesNotDivideByZero) {
  Install({{&kDriverDecidesSheet, 1}, {&kDuplex, 1}, {&kManualDuplex, 1}});
  Event(DOCUMENTEVENT_STARTDOC);
  Event(DOCUMENTEVENT_STARTDOCPOST);  // no n-up value: pages per sheet stays 0
  EXPECT_EQ(GDocumentEvents::GetPagesPerSheet(), 0);
  for (int page = 0; page < 3; ++page) Event(DOCUMENTEVENT_ENDPAGE);
  Event(DOCUMENTEVENT_ENDDOCPOST);
  EXPECT_EQ(host.sheets, 1);  // three sheets: the sheet is shown
}

TEST_F(DocumentEventsTest, NUpDecidesWhetherTheJobFillsMoreThanOneSheet) {
  struct Case {
    int16_t nup;
    int pages;
    int sheets;
  } cases[] = {{4, 4, 0}, {4, 5, 1}, {2, 1, 0}, {1, 2, 1}};
  for (const Case& c : cases) {
    host.sheets = 0;
    auto* settings = new GAttributeComposite();
    auto* group = new GAttributeComposite(&kDocumentSettings);
    for (const int32_t* id : {&kDriverDecidesSheet, &kDuplex, &kManualDuplex}) group->AddChild(new GValueAttribute(1, id));
    settings->AddChild(group);
    auto* nupGroup = new GAttributeComposite(&kNUpLayout);
    nupGroup->AddChild(new GValueAttribute(c.nup, &kNUpChoice));
    settings->AddChild(nupGroup);
    host.instance.InstallSettings(settings);
    Event(DOCUMENTEVENT_STARTDOC);
    Event(DOCUMENTEVENT_STARTDOCPOST);
    // The pages-per-sheet value is read from the n-up group's choice during STARTDOCPOST, so it
    // equals the case's nup.
    EXPECT_EQ(GDocumentEvents::GetPagesPerSheet(), c.nup);
    for (int p = 0; p < c.pages; ++p) Event(DOCUMENTEVENT_ENDPAGE);
    Event(DOCUMENTEVENT_ENDDOCPOST);
    EXPECT_EQ(host.sheets, c.sheets) << c.nup << " " << c.pages;
  }
}

// The end-of-job sheet of a manual two-sided job: shown when the job
// fills more than one sheet or is a booklet, and left out where the
// printer's duplex unit takes the paper itself (a size of its list, with
// the straight paper path off and a medium type it allows).
struct EndSheetCase {
  const char* what;
  int pages;
  int16_t booklet;          // BookletPrintingChoice
  int16_t straightPath;     // 905, -1 when absent
  const char* mediaType;    // MediaType text
  int16_t paperSize;        // PaperSize
  int16_t fitToOther;       // FitToOtherSizeChoice
  int16_t target;           // TargetSizeChoice, -1 when absent
  int16_t duplexUnit;       // DuplexUnit
  int sheets;               // end-of-job sheets shown
};

// In these cases the duplex-unit exemption applies only when the straight-path value is present
// and 0. "three pages" on size 1 with no straight-path value still shows the sheet, and a booklet
// shows it even for a single page.
const EndSheetCase kEndSheetCases[] = {
    {"one page", 1, 0, 0, "Plain", 7, 0, -1, 1, 0},
    {"one page of a booklet", 1, 1, -1, "Plain", 7, 0, -1, 1, 1},
    {"three pages", 3, 0, -1, "Plain", 1, 0, -1, 1, 1},
    {"a size the duplex unit takes", 3, 0, 0, "Plain", 1, 0, -1, 1, 0},
    {"a booklet on a size the duplex unit takes", 1, 1, 0, "Plain", 5, 0, -1, 1, 0},
    {"the straight paper path", 3, 0, 1, "Plain", 1, 0, -1, 1, 1},
    {"no duplex unit", 3, 0, 0, "Plain", 1, 0, -1, 0, 1},
    {"a size the unit does not take", 3, 0, 0, "Plain", 7, 0, -1, 1, 1},
    {"a medium type the printer refuses", 3, 0, 0, "Transparency", 1, 0, -1, 1, 1},
    {"11x17 printed on the target size", 3, 0, 0, "Plain", 21, 0, 5, 1, 0},
    {"A3 printed on the target size", 3, 0, 0, "Plain", 22, 0, 7, 1, 1},
    {"11x17 without a target size", 3, 0, 0, "Plain", 21, 0, -1, 1, 1},
    {"fitted to a size the unit takes", 3, 0, 0, "Plain", 7, 1, 1, 1, 0},
    {"fitted to a size the unit does not take", 3, 0, 0, "Plain", 1, 1, 7, 1, 1},
    {"a custom paper resolving to a size the unit takes", 3, 0, 0, "Plain", 0x4005, 0, -1, 1, 0},
    {"a custom paper the printer does not know", 3, 0, 0, "Plain", 0x4001, 0, -1, 1, 1},
};

TEST_F(DocumentEventsTest, TheEndOfJobSheetIsLeftOutWhereTheDuplexUnitTakesThePaper) {
  // The printer: its duplex unit takes letter (1) and 5; it refuses
  // transparencies; custom paper 0x4005 is size 5.
  auto* model = new GAttributeComposite();
  auto* printer = new qvtest::RecordingPeripheral();
  printer->SetFeatureId(kDeviceEntry);
  model->AddChild(printer);
  const int32_t none = 0;
  auto* duplexSizes = new GAttributeComposite(&kDuplexUnitPaperSizes);
  for (int16_t size : {1, 5}) duplexSizes->AddChild(new GValueAttribute(size, &none));
  printer->GetConfiguration()->AddChild(duplexSizes);
  auto* refused = new GAttributeComposite(&kMediaTypesNotAllowed);
  refused->AddChild(new GStringAttribute(RWCString("Transparency"), &none));
  printer->GetConfiguration()->AddChild(refused);
  host.instance.SetDeviceModel(model);
  // Custom paper 0x4005 resolves to size 5, which the duplex unit takes; 0x4001 has no entry and
  // stays unknown, so its case shows the sheet.
  host.instance.resolved[0x4005] = 5;

  for (const EndSheetCase& c : kEndSheetCases) {
    SCOPED_TRACE(c.what);
    host.sheets = 0;
    GAttributeComposite* group = Install({{&kDriverDecidesSheet, 1},
                                          {&kDuplex, 1},
                                          {&kManualDuplex, 1},
                                          {&kBookletPrintingChoice, c.booklet},
                                          {&kPaperSize, c.paperSize},
                                          {&kFitToOtherSizeChoice, c.fitToOther},
                                          {&kDuplexUnit, c.duplexUnit}});
    // A negative field means the attribute is left out of the group entirely rather than set to a
    // value.
    if (c.straightPath >= 0) group->AddChild(new GValueAttribute(c.straightPath, &kStraightPaperPath));
    if (c.target >= 0) group->AddChild(new GValueAttribute(c.target, &kTargetSizeChoice));
    group->AddChild(new GStringAttribute(RWCString(c.mediaType), &kMediaType));
    Event(DOCUMENTEVENT_STARTDOC);
    Event(DOCUMENTEVENT_STARTDOCPOST);
    for (int p = 0; p < c.pages; ++p) Event(DOCUMENTEVENT_ENDPAGE);
    Event(DOCUMENTEVENT_ENDDOCPOST);
    EXPECT_EQ(host.sheets, c.sheets);
  }
}

TEST_F(DocumentEventsTest, NoEndOfJobSheetUnlessTheDriverDecides) {
  // A booklet of a manual two-sided job whose settings leave the sheet to
  // the application.
  Install({{&kDuplex, 1}, {&kManualDuplex, 1}, {&kBookletPrintingChoice, 1}});
  Event(DOCUMENTEVENT_STARTDOC);
  Event(DOCUMENTEVENT_STARTDOCPOST);
  for (int p = 0; p < 4; ++p) Event(DOCUMENTEVENT_ENDPAGE);
  Event(DOCUMENTEVENT_ENDDOCPOST);
  // `kDriverDecidesSheet` is missing, so even a four-page booklet of a manual two-sided job opens
  // no sheet.
  EXPECT_EQ(host.sheets, 0);
}

TEST_F(DocumentEventsTest, TheJobNameAnswerIsBoundedWithoutATerminator) {
  Install({{&kJobRetentionModeChoice, 1}, {&kJobNameSource, 0}, {&kUserNameSource, 0}});
  // The printer answers the description escape with 600 bytes and no terminator; the job name and
  // notice text are both cut to 512 characters.
  w32test::ScriptEscape(dc, GDocumentEvents::kEscDescription, 1, std::string(600, 'J'));
  host.showAgain = 0;
  Event(DOCUMENTEVENT_STARTDOCPOST);
  // ENDDOCPOST waits for the notice thread, so `noticeTexts` is complete when it is checked.
  Event(DOCUMENTEVENT_ENDDOCPOST);  // joins the notice thread
  EXPECT_EQ(host.jobName.Length(), 512u);
  ASSERT_EQ(host.noticeTexts.size(), 5u);
  // The notice gets five texts: the printer name, the user name as given (not upper-cased), the
  // job name and the printer location; the second text is not checked.
  EXPECT_EQ(Narrow(host.noticeTexts[0]), "Test Printer");
  EXPECT_EQ(Narrow(host.noticeTexts[2]), "jsmith");
  EXPECT_EQ(host.noticeTexts[3].Length(), 512u);
  EXPECT_EQ(Narrow(host.noticeTexts[4]), "Room 4");
  // The notice was turned off: the event value is set and job storage told.
  EXPECT_EQ(host.instance.GetEventValue(), 1);
  EXPECT_EQ(host.localJobStorage, 1);
}

TEST_F(DocumentEventsTest, TheJobNameComesFromTheSettingsWhenAsked) {
  // With `kJobNameSource` 1 the job name is taken from the `kJobName` attribute rather than asked
  // from the printer.
  GAttributeComposite* group = Install({{&kJobRetentionModeChoice, 1}, {&kJobNameSource, 1}});
  group->AddChild(new GStringAttribute("Payroll", &kJobName));
  Event(DOCUMENTEVENT_STARTDOCPOST);
  Event(DOCUMENTEVENT_ENDDOCPOST);
  EXPECT_EQ(Narrow(host.jobName), "Payroll");
  // `showAgain` keeps its default of 1, so the notice is not turned off: the event value stays 0
  // and job storage is never told, leaving -1.
  EXPECT_EQ(host.instance.GetEventValue(), 0);
  EXPECT_EQ(host.localJobStorage, -1);
}

}  // namespace
