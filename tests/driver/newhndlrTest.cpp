/*
 * Tests MemoryReserve, which installs NewHandler as the C++ new handler and sets aside a reserve
 * block. When an allocation fails, the handler first drops the driver server's caches, then asks
 * open instances to free memory, and rebuilds the reserve. When nothing can be freed, it gives the
 * reserve back, reports fatal error 101 and throws std::bad_alloc. The fixture installs
 * OtherHandler as the handler found before the install. It also installs a fatal handler that
 * records, at each report, whether the reserve is held and how many instances live.
 */
#include "driver/newhndlr.h"

#include <gtest/gtest.h>

#include <new>

#include "driver/gbnewhnd.h"
#include "support/shared/DriverServerTestSupport.h"
#include "support/shared/ScopedUpwardServices.h"

namespace {

using qvtest::CountingInstance;
using qvtest::DriverServerTest;

// A distinct handler, so Remove can be seen restoring the one found at the first install.
void OtherHandler() {}

// What the fatal-error handler saw of the reserve when the report came.
struct ReportSnapshot {
  // Defaults differ from what the tests expect a report to record, so a field left unset shows up.
  int errorId = 0;
  std::string source;
  bool reserveHeld = true;
  int liveInstances = -1;
};
std::vector<ReportSnapshot>& Snapshots() {
  static std::vector<ReportSnapshot> snapshots;
  return snapshots;
}
void Snapshot(const GFatalErrorReport& report) {
  Snapshots().push_back(
      {report.errorId, report.sourceFile.Data(), MemoryReserve::HasBlock(), CountingInstance::live});
}

class MemoryReserveTest : public DriverServerTest {
 protected:
  void SetUp() override {
    DriverServerTest::SetUp();
    // set_new_handler returns the handler it replaces, kept for TearDown.
    previous_ = std::set_new_handler(&OtherHandler);
    Snapshots().clear();
    previousFatal_ = SetFatalErrorHandler(&Snapshot);
  }
  void TearDown() override {
    // Remove first puts back OtherHandler; only then is the handler from before the test restored.
    MemoryReserve::Remove();
    SetFatalErrorHandler(previousFatal_);
    std::set_new_handler(previous_);
    DriverServerTest::TearDown();
  }
  // Runs the installed handler as the allocator does after a failed
  // allocation. (The sanitizers' allocator reports a failure itself instead
  // of calling the handler, so the failure is played here.)
  static void FailAllocation() { std::get_new_handler()(); }

  std::new_handler previous_ = nullptr;
  GFatalErrorHandler previousFatal_ = nullptr;
};

TEST_F(MemoryReserveTest, InstallAndRemoveSwapTheHandlersAndHoldABlock) {
  MemoryReserve::Install(0);
  EXPECT_EQ(std::get_new_handler(), &NewHandler);
  EXPECT_TRUE(MemoryReserve::HasBlock());
  EXPECT_EQ(MemoryReserve::Size(), 1024u) << "a size of 0 keeps the default";
  MemoryReserve::Install(4096);
  EXPECT_EQ(MemoryReserve::Size(), 4096u);
  // A later install with 0 keeps the size set before rather than returning to 1024.
  MemoryReserve::Install(0);
  EXPECT_EQ(MemoryReserve::Size(), 4096u);
  MemoryReserve::Remove();
  EXPECT_EQ(std::get_new_handler(), &OtherHandler) << "the handler found at the first install comes back";
  EXPECT_FALSE(MemoryReserve::HasBlock());
}

TEST_F(MemoryReserveTest, ReinstallAfterRemoveRestoresANullHandler) {
  std::set_new_handler(nullptr);
  MemoryReserve::Install(1024);
  // The second install finds NewHandler already in place and must keep null as the handler to
  // restore.
  MemoryReserve::Install(1024);
  MemoryReserve::Remove();
  EXPECT_EQ(std::get_new_handler(), nullptr) << "the second install must not record our own handler";
}

TEST_F(MemoryReserveTest, FailedAllocationFreesTheCacheAndRebuildsTheReserve) {
  MemoryReserve::Install(1024);
  int h = 0;
  server->OpenDriver(Key(u"A", u"Quarrin"), &h);
  server->CloseDriver(h);
  ASSERT_EQ(CountingInstance::live, 1);

  // Dropping the cache frees something, so no report is made and the reserve is set aside again.
  FailAllocation();
  EXPECT_EQ(CountingInstance::live, 0) << "the cached instance was freed";
  EXPECT_TRUE(MemoryReserve::HasBlock()) << "a new reserve was set aside";
  EXPECT_TRUE(Snapshots().empty());
}

TEST_F(MemoryReserveTest, NothingToFreeShutsDownAndReportsError101AfterFreeingTheReserve) {
  MemoryReserve::Install(1024);
  int h = 0;
  auto* open = static_cast<CountingInstance*>(server->OpenDriver(Key(u"A", u"Quarrin"), &h));
  server->CloseDriver(h);  // cached
  server->OpenDriver(Key(u"C", u"Other"), &h);

  // The first failure frees the cache; the second finds nothing to free.
  FailAllocation();
  EXPECT_EQ(CountingInstance::live, 1);
  (void)open;
  // Nothing is cached now and the open instance answers 0, so the handler gives up: it frees the
  // reserve, reports 101 from gbnewhnd and throws.
  EXPECT_THROW(FailAllocation(), std::bad_alloc);
  ASSERT_EQ(Snapshots().size(), 1u);
  EXPECT_EQ(Snapshots()[0].errorId, 101);
  EXPECT_EQ(Snapshots()[0].source, "gbnewhnd");
  EXPECT_FALSE(Snapshots()[0].reserveHeld) << "the reserve is given back before the report";
  EXPECT_EQ(Snapshots()[0].liveInstances, 1) << "the open instance stays until the process ends";

  // After the shut-down the open instance is deleted when it is closed.
  server->CloseDriver(h);
  EXPECT_EQ(CountingInstance::live, 0);

  // No reserve left at all: the handler reports at once.
  EXPECT_THROW(FailAllocation(), std::bad_alloc);
  ASSERT_EQ(Snapshots().size(), 2u);
  EXPECT_EQ(Snapshots()[1].errorId, 101);
  EXPECT_EQ(Snapshots()[1].source, "newhndlr");
}

TEST_F(MemoryReserveTest, OpenInstancesAreAskedWhenNothingIsCached) {
  MemoryReserve::Install(1024);
  int h = 0;
  auto* open = static_cast<CountingInstance*>(server->OpenDriver(Key(u"A", u"Quarrin"), &h));
  // Nothing is cached, so the open instance is asked, and its answer of 1 counts as memory freed.
  open->memoryAnswer = 1;
  FailAllocation();
  EXPECT_EQ(open->memoryAsked, 1);
  EXPECT_TRUE(Snapshots().empty());
  EXPECT_TRUE(MemoryReserve::HasBlock());
  server->CloseDriver(h);
}

TEST(MemoryReserveWithoutFactory, InstallsNothing) {
  qvtest::ScopedUpwardServices services;
  // With no factory, Install leaves the new handler as it was and sets no reserve.
  services.Change([](GUpwardServices& s) { s.factory = nullptr; });
  std::new_handler before = std::get_new_handler();
  MemoryReserve::Install(1024);
  EXPECT_EQ(std::get_new_handler(), before);
  EXPECT_FALSE(MemoryReserve::HasBlock());
}

}  // namespace
