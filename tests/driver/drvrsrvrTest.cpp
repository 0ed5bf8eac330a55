/*
 * Exercises GPrinterKey and GDriverServer over the w32test spooler emulation. A key is built from
 * a printer handle or name and fills in the spooler's name, driver and port. The server opens
 * driver instances for a key and hands out integer handles. It keeps one closed instance as a
 * cache, which a later open for the same driver name rebinds instead of rereading the data file.
 * Print-side (render) instances live in a separate table with their own cache. The
 * DriverServerTest fixture supplies the server, a scripted factory that counts data file reads and
 * locks, and CountingInstance objects whose static counters show creation, release and deletion;
 * FatalErrorRecorder captures reports so severity-1 ones do not end the test process.
 */
#include "driver/drvrsrvr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "driver/GDriverInstance.h"
#include "model/GResourceMappingList.h"
#include "support/shared/DriverServerTestSupport.h"
#include "win32/File.h"
#include "win32/Spooler.h"
#include "w32test/Testing.h"

namespace {

using qvtest::CountingInstance;
using qvtest::DriverServerTest;
using qvtest::FatalErrorRecorder;

// Copies the string's characters into a std::u16string so gtest can compare and print them.
std::u16string ServerText(const RWWString& s) { return std::u16string(s.Data(), s.Length()); }

// The server returns instances as void*; the instances opened in these tests are CountingInstance
// objects, so the cast exposes their counters.
CountingInstance* AsCounting(void* object) { return static_cast<CountingInstance*>(object); }

// ---- GPrinterKey ----

class PrinterKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reset clears the emulated spooler so Front Desk is the only printer each case sees.
    w32test::Reset();
    w32test::PrinterSetup setup;
    setup.name = u"Front Desk";
    setup.driverName = u"Quarrin 4700";
    setup.portName = u"IP_10.0.0.7";
    w32test::AddPrinter(setup);
  }
};

TEST_F(PrinterKeyTest, ByNameFillsDriverAndPortAndKeepsNoHandle) {
  // A null handle makes the key look the printer up by name, and the key then holds no handle of
  // its own.
  GPrinterKey key(nullptr, RWWString(u"Front Desk"), 0);
  EXPECT_EQ(key.GetPrinterHandle(), nullptr);
  EXPECT_EQ(ServerText(key.GetPrinterName()), u"Front Desk");
  EXPECT_EQ(ServerText(key.GetDriverName()), u"Quarrin 4700");
  EXPECT_EQ(ServerText(key.GetPortName()), u"IP_10.0.0.7");
  EXPECT_EQ(w32test::OpenPrinterCount(), 0u) << "the printer opened for the query stays open";
}

TEST_F(PrinterKeyTest, ByHandleTakesTheSpoolersNameAndKeepsTheHandle) {
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"Front Desk", &printer, nullptr));
  // Whether the given name is empty or differs in case, a key with a handle takes the name the
  // spooler gives for that handle.
  for (const char16_t* given : {u"", u"front desk"}) {
    GPrinterKey key(printer, RWWString(given), 0);
    EXPECT_EQ(key.GetPrinterHandle(), printer);
    EXPECT_EQ(ServerText(key.GetPrinterName()), u"Front Desk");
    EXPECT_EQ(ServerText(key.GetDriverName()), u"Quarrin 4700");
  }
  ClosePrinter(printer);
}

TEST_F(PrinterKeyTest, UnknownPrinterKeepsTheNameWithoutDriver) {
  // For a name the spooler does not know, the name and flag are kept as given and driver and port
  // stay empty.
  GPrinterKey key(nullptr, RWWString(u"Nowhere"), 3);
  EXPECT_EQ(ServerText(key.GetPrinterName()), u"Nowhere");
  EXPECT_TRUE(key.GetDriverName().IsEmpty());
  EXPECT_TRUE(key.GetPortName().IsEmpty());
  EXPECT_EQ(key.GetFlag(), 3);
}

// Equals needs handle, printer name, driver, port and flag all equal; SameDriver compares only the
// driver name; either one against null answers 0.
TEST(PrinterKeyCompare, EqualsNeedsEveryFieldSameDriverOnlyTheDriverName) {
  const RWWString a(u"A"), d(u"Drv"), p(u"P");
  GPrinterKey base(nullptr, a, d, p, 0);
  struct Case {
    GPrinterKey other;
    int equals;
    int sameDriver;
  } cases[] = {
      {GPrinterKey(nullptr, a, d, p, 0), 1, 1},
      {GPrinterKey(reinterpret_cast<HANDLE>(8), a, d, p, 0), 0, 1},
      {GPrinterKey(nullptr, RWWString(u"B"), d, p, 0), 0, 1},
      {GPrinterKey(nullptr, a, d, RWWString(u"Q"), 0), 0, 1},
      {GPrinterKey(nullptr, a, d, p, 1), 0, 1},
      // Exact comparison: no case folding.
      {GPrinterKey(nullptr, a, RWWString(u"DRV"), p, 0), 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base.Equals(&c.other), c.equals) << c.other.GetPrinterName().NarrowAscii().Data();
    EXPECT_EQ(base.SameDriver(&c.other), c.sameDriver) << c.other.GetDriverName().NarrowAscii().Data();
  }
  EXPECT_EQ(base.Equals(nullptr), 0);
  EXPECT_EQ(base.SameDriver(nullptr), 0);
}

// ---- Opening, caching, reuse ----

TEST_F(DriverServerTest, SameDriverReusesTheClosedInstanceWithoutReadingTheFileAgain) {
  int a = 0;
  // Open writes a non-zero handle into a and returns the instance, which FindDriver then finds by
  // that handle.
  void* first = server->OpenDriver(Key(u"A", u"Quarrin"), &a);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(a, 0);
  EXPECT_EQ(server->FindDriver(a), first);
  // Closing releases the instance once and moves it into the cache, so its old handle no longer
  // finds it.
  server->CloseDriver(a);
  EXPECT_EQ(AsCounting(first)->releases, 1);
  EXPECT_EQ(server->FindDriver(a), nullptr);

  int b = 0;
  // Same driver name, Quarrin: the cached instance is rebound to printer B, so there is still one
  // instance created and one data file read.
  void* second = server->OpenDriver(Key(u"B", u"Quarrin"), &b);
  EXPECT_EQ(second, first);
  EXPECT_EQ(AsCounting(second)->rebinds, 1);
  EXPECT_EQ(ServerText(AsCounting(second)->GetPrinterName()), u"B");
  EXPECT_EQ(factory->dataFileReads, 1);
  EXPECT_EQ(CountingInstance::created, 1);
  server->CloseDriver(b);
}

TEST_F(DriverServerTest, OtherDriverCreatesANewInstanceAndTheCachedOneStays) {
  int a = 0;
  void* first = server->OpenDriver(Key(u"A", u"Quarrin"), &a);
  server->CloseDriver(a);

  int c = 0;
  void* other = server->OpenDriver(Key(u"C", u"Other"), &c);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, first);
  // Opening for another driver leaves the cache alone, so A's closed instance and C's open one are
  // both alive, and the data file is read a second time.
  EXPECT_EQ(CountingInstance::live, 2) << "the cached instance is kept";
  EXPECT_EQ(factory->dataFileReads, 2);
  server->CloseDriver(c);  // now the cache, deleting A's instance
  EXPECT_EQ(CountingInstance::live, 1);
}

TEST_F(DriverServerTest, ClosingTwoHandlesKeepsOnlyTheSecondInstance) {
  int a = 0, b = 0;
  server->OpenDriver(Key(u"A", u"Quarrin"), &a);
  void* second = server->OpenDriver(Key(u"B", u"Quarrin"), &b);
  EXPECT_NE(a, b);
  EXPECT_EQ(CountingInstance::live, 2);
  server->CloseDriver(a);
  // The cache holds one instance: closing b replaces a's cached instance and deletes it, and the
  // next open for the same driver gets b's instance back.
  server->CloseDriver(b);
  EXPECT_EQ(CountingInstance::live, 1);
  int again = 0;
  EXPECT_EQ(server->OpenDriver(Key(u"A", u"Quarrin"), &again), second);
  server->CloseDriver(again);
}

TEST_F(DriverServerTest, ManyOpenInstancesGetDistinctNonZeroHandles) {
  std::set<int> handles;
  // Forty instances stay open at once with nothing closed, so none is reused and each gets its own
  // non-zero handle.
  for (int i = 0; i < 40; ++i) {
    int h = 0;
    ASSERT_NE(server->OpenDriver(Key(u"P", u"Quarrin"), &h), nullptr);
    EXPECT_NE(h, 0);
    handles.insert(h);
  }
  EXPECT_EQ(handles.size(), 40u);
  for (int h : handles) {
    int found = 0;
    // GetDriverHandle is the reverse lookup: given an instance it answers 1 and writes back the
    // handle FindDriver used.
    EXPECT_EQ(server->GetDriverHandle(&found, static_cast<GDriverInstance*>(AsCounting(server->FindDriver(h)))), 1);
    EXPECT_EQ(found, h);
  }
  // EmptyTables deletes every open instance without their handles being closed one by one.
  server->EmptyTables();
  EXPECT_EQ(CountingInstance::live, 0);
}

TEST_F(DriverServerTest, InstanceTakesTheModelAndMappingsOfTheDataFile) {
  int h = 0;
  auto* instance = AsCounting(server->OpenDriver(Key(u"A", u"Quarrin"), &h));
  ASSERT_NE(instance, nullptr);
  // The opened instance receives the device model and the paper, source and capability mapping
  // lists read from the data file, each checked by its feature id.
  ASSERT_NE(instance->GetDeviceModel(), nullptr);
  EXPECT_EQ(instance->GetDeviceModel()->FeatureId(), 353);
  ASSERT_NE(instance->GetPaperMappings(), nullptr);
  EXPECT_EQ(instance->GetPaperMappings()->FeatureId(), 191);
  ASSERT_NE(instance->GetSourceMappings(), nullptr);
  EXPECT_EQ(instance->GetSourceMappings()->FeatureId(), 84);
  ASSERT_NE(instance->GetCapabilityMappings(), nullptr);
  EXPECT_EQ(instance->GetCapabilityMappings()->FeatureId(), 194);
  server->CloseDriver(h);
}

TEST_F(DriverServerTest, DataFileWithoutCapabilityMappingsGivesAnEmptyList) {
  // WriteDataFile with false rewrites the data file without capability mappings.
  qvtest::WriteDataFile(factory->dataFile, false);
  int h = 0;
  auto* instance = AsCounting(server->OpenDriver(Key(u"A", u"Quarrin"), &h));
  ASSERT_NE(instance, nullptr);
  // The instance still gets a capability list with the usual feature id, only empty, so callers
  // need no null check.
  ASSERT_NE(instance->GetCapabilityMappings(), nullptr);
  EXPECT_EQ(instance->GetCapabilityMappings()->FeatureId(), 194);
  EXPECT_EQ(instance->GetCapabilityMappings()->GetEntryCount(), 0);
  server->CloseDriver(h);
}

TEST_F(DriverServerTest, MissingOrDamagedDataFileOpensNothing) {
  // The intact data file's bytes, used to build the damaged cases and to restore the file at the
  // end.
  const std::string sound = *w32test::FileContents(factory->dataFile.c_str());
  struct Case {
    const char* what;
    bool present;
    std::string bytes;
  } cases[] = {
      {"missing", false, ""},
      {"empty", true, ""},
      {"cut in half", true, sound.substr(0, sound.size() / 2)},
      {"cut after the header", true, sound.substr(0, 6)},
      {"not an object stream", true, std::string(64, '\xEE')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with no file, so only the present cases write their own bytes.
    DeleteFileW(factory->dataFile.c_str());
    if (c.present) {
      ASSERT_TRUE(w32test::PutFile(factory->dataFile.c_str(), c.bytes));
    }
    // A sentinel: a failed open must not write to the handle.
    int h = 12345;
    EXPECT_EQ(server->OpenDriver(Key(u"A", u"Quarrin"), &h), nullptr);
    EXPECT_EQ(h, 12345) << "the handle is left alone";
    EXPECT_EQ(CountingInstance::live, 0);
  }
  // Nothing was cached for the failed key: the next open reads the file.
  ASSERT_TRUE(w32test::PutFile(factory->dataFile.c_str(), sound));
  int h = 0;
  // The open after restoring the file succeeds, so no failure was remembered for the key.
  EXPECT_NE(server->OpenDriver(Key(u"A", u"Quarrin"), &h), nullptr);
  server->CloseDriver(h);
}

TEST_F(DriverServerTest, FactoryWithoutDriverOpensNothing) {
  // refuseCreate makes the factory create no instance; the zero read count shows the server asks
  // for the instance before it reads the data file.
  factory->refuseCreate = true;
  int h = 0;
  EXPECT_EQ(server->OpenDriver(Key(u"A", u"Quarrin"), &h), nullptr);
  EXPECT_EQ(factory->dataFileReads, 0);
}

// ---- Unknown handles and the critical shut-down ----

TEST_F(DriverServerTest, ClosingAnUnknownHandleIsFatalError501) {
  // The recorder captures the report; a severity-1 report with no handler ends the process.
  FatalErrorRecorder recorder;
  // 77 was never handed out, so closing it is reported as fatal error 501 with severity 1 from
  // drvrsrvr.
  server->CloseDriver(77);
  ASSERT_EQ(FatalErrorRecorder::Reports().size(), 1u);
  EXPECT_EQ(FatalErrorRecorder::Reports()[0].severity, 1);
  EXPECT_EQ(FatalErrorRecorder::Reports()[0].errorId, 501);
  EXPECT_EQ(std::string(FatalErrorRecorder::Reports()[0].sourceFile.Data()), "drvrsrvr");
}

TEST_F(DriverServerTest, AfterCriticalShutdownClosedInstancesAreDeletedAndUnknownHandlesIgnored) {
  FatalErrorRecorder recorder;
  int a = 0, b = 0;
  server->OpenDriver(Key(u"A", u"Quarrin"), &a);
  server->CloseDriver(a);  // cached
  server->OpenDriver(Key(u"C", u"Other"), &b);
  // CriticalShutdown deletes the cached instance for A and leaves C's open one in place.
  server->CriticalShutdown();
  EXPECT_EQ(CountingInstance::live, 1) << "the cache is dropped";
  // During the shut-down a closed instance is deleted instead of cached, and an unknown handle is
  // not reported.
  server->CloseDriver(b);
  EXPECT_EQ(CountingInstance::live, 0) << "a closed instance is deleted, not cached";
  server->CloseDriver(4242);
  EXPECT_TRUE(FatalErrorRecorder::Reports().empty());
}

TEST_F(DriverServerTest, ShutDownFlagClearsWhenThePrintSideTableEmpties) {
  FatalErrorRecorder recorder;
  // An unknown print-side handle after a shut-down is ignored, and the
  // print-side table is then empty, which ends the shut-down.
  server->CriticalShutdown();
  server->CloseRenderInstance(9);
  EXPECT_TRUE(FatalErrorRecorder::Reports().empty());
  server->CloseDriver(9);
  EXPECT_EQ(FatalErrorRecorder::Reports().size(), 1u) << "unknown handles are reported again";
}

// ---- Print-side table ----

TEST_F(DriverServerTest, PrintSideInstancesLiveInTheirOwnTableAndCache) {
  // A static counter, reset on each run, because the captureless lambda stored as fontPoolReset
  // cannot capture a local.
  static int resets = 0;
  resets = 0;
  services_.Change([](GUpwardServices& s) { s.fontPoolReset = [] { ++resets; }; });
  int r = 0, d = 0;
  // A render handle is found only through FindRenderInstance; FindDriver looks in the other table
  // and misses it.
  void* render = server->OpenRenderInstance(Key(u"A", u"Quarrin"), &r);
  ASSERT_NE(render, nullptr);
  EXPECT_EQ(server->FindRenderInstance(r), render);
  EXPECT_EQ(server->FindDriver(r), nullptr);
  server->OpenDriver(Key(u"A", u"Quarrin"), &d);
  server->CloseRenderInstance(r);
  EXPECT_EQ(resets, 1) << "the last print-side close resets the font pool";
  // The closed render instance sits in its own cache while d's driver instance stays open, so both
  // are alive.
  EXPECT_EQ(CountingInstance::live, 2);
  server->CloseDriver(d);
  // Closing d fills the driver cache as well; DropCaches deletes both cached instances and answers
  // 1, and once the caches are empty it answers 0.
  EXPECT_EQ(server->DropCaches(), 1);
  EXPECT_EQ(CountingInstance::live, 0);
  EXPECT_EQ(server->DropCaches(), 0);
}

TEST_F(DriverServerTest, EmptyTablesReleasesOnlyPrintSideInstancesBeforeDeletingThem) {
  int r = 0, d = 0;
  ASSERT_NE(server->OpenRenderInstance(Key(u"A", u"Quarrin"), &r), nullptr);
  CountingInstance::releasesAtDeath.clear();
  server->EmptyTables();
  // releasesAtDeath records each instance's release count as it is destroyed: EmptyTables released
  // the print-side instance once before deleting it.
  EXPECT_EQ(CountingInstance::releasesAtDeath, std::vector<int>{1});
  EXPECT_EQ(server->FindRenderInstance(r), nullptr);

  ASSERT_NE(server->OpenDriver(Key(u"A", u"Quarrin"), &d), nullptr);
  CountingInstance::releasesAtDeath.clear();
  server->EmptyTables();
  // A driver-side instance is deleted by EmptyTables without a release.
  EXPECT_EQ(CountingInstance::releasesAtDeath, std::vector<int>{0});
  EXPECT_EQ(CountingInstance::live, 0);
}

// ---- Releasing memory ----

TEST_F(DriverServerTest, ReleaseMemoryDropsTheCachesFirstWithoutAskingOpenInstances) {
  int a = 0, b = 0;
  server->OpenDriver(Key(u"A", u"Quarrin"), &a);
  server->CloseDriver(a);
  auto* open = AsCounting(server->OpenDriver(Key(u"C", u"Other"), &b));
  // With a cached instance, ReleaseMemory frees that and answers 1 without asking the open
  // instance.
  EXPECT_EQ(server->ReleaseMemory(), 1);
  EXPECT_EQ(open->memoryAsked, 0);
  EXPECT_EQ(CountingInstance::live, 1);

  // Nothing cached: the open instances are asked.
  EXPECT_EQ(server->ReleaseMemory(), 0);
  EXPECT_EQ(open->memoryAsked, 1);
  // Now the open instance answers 1, and ReleaseMemory passes that answer on.
  open->memoryAnswer = 1;
  EXPECT_EQ(server->ReleaseMemory(), 1);
  server->CloseDriver(b);
}

// ---- Locks ----

TEST_F(DriverServerTest, TableLocksAreTakenAndGivenBack) {
  // The server's two table locks come from the factory; after an open and a close each has been
  // unlocked as often as it was locked.
  ASSERT_EQ(factory->locks.size(), 2u);
  int h = 0;
  server->OpenDriver(Key(u"A", u"Quarrin"), &h);
  server->CloseDriver(h);
  for (qvtest::FakeLock* lock : factory->locks) EXPECT_EQ(lock->locks, lock->unlocks);
  EXPECT_GT(factory->locks[0]->locks, 0);
}

TEST_F(DriverServerTest, LockFailuresAreCriticalErrors301And302) {
  FatalErrorRecorder recorder;
  // A failing lock gives critical error 301 and a failing unlock 302, both severity 2 from
  // drvrsrvr; FindDriver still answers null for the unopened handle 1.
  factory->locks[0]->failLock = true;
  EXPECT_EQ(server->FindDriver(1), nullptr);
  factory->locks[0]->failLock = false;
  factory->locks[0]->failUnlock = true;
  EXPECT_EQ(server->FindDriver(1), nullptr);
  factory->locks[0]->failUnlock = false;
  ASSERT_EQ(FatalErrorRecorder::Reports().size(), 2u);
  EXPECT_EQ(FatalErrorRecorder::Reports()[0].errorId, 301);
  EXPECT_EQ(FatalErrorRecorder::Reports()[1].errorId, 302);
  for (const GFatalErrorReport& r : FatalErrorRecorder::Reports()) {
    EXPECT_EQ(r.severity, 2);
    EXPECT_EQ(std::string(r.sourceFile.Data()), "drvrsrvr");
  }
}

// ---- Life of the server ----

TEST_F(DriverServerTest, CreateInstanceKeepsTheOneServer) {
  // A second CreateInstance returns the existing server instead of making another.
  EXPECT_EQ(GDriverServer::CreateInstance(), server);
  EXPECT_EQ(GDriverServer::GetInstance(), server);
}

// A server still open when the process ends is deleted by the module's
// static destruction, instances and extensions with it: nothing it uses
// then may be gone already (under the sanitizers a use after free ends the
// process with another code).
using DriverServerDeathTest = DriverServerTest;
TEST_F(DriverServerDeathTest, AServerLeftOpenWhenTheProcessEndsIsDeletedCleanly) {
  // EXPECT_EXIT runs the block in a child process, so the exit there leaves this process's server
  // as the fixture set it up.
  EXPECT_EXIT(
      {
        int a = 0;
        int r = 0;
        server->OpenDriver(Key(u"A", u"Quarrin"), &a);
        server->OpenRenderInstance(Key(u"B", u"Quarrin"), &r);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(DriverServerTest, DestroyingTheServerDeletesEveryInstance) {
  int a = 0, b = 0, r = 0;
  server->OpenDriver(Key(u"A", u"Quarrin"), &a);
  server->OpenDriver(Key(u"B", u"Quarrin"), &b);
  server->CloseDriver(a);
  server->OpenRenderInstance(Key(u"A", u"Quarrin"), &r);
  // One open driver instance, one cached instance and one render instance are alive when the
  // server is deleted.
  EXPECT_EQ(CountingInstance::live, 3);
  delete server;
  EXPECT_EQ(GDriverServer::GetInstance(), nullptr);
  // The destructor deleted every instance in both tables and both caches.
  EXPECT_EQ(CountingInstance::live, 0);
}

}  // namespace
