// The print side's fonts as the module's start-up and the host's print
// command compose them: the process-wide font pool registered after the
// record is installed, and the driver server's close of its last
// print-side instance resetting that pool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/GUpwardServices.h"
#include "graphics/GTTFontPool.h"
#include "model/ModelClasses.h"
#include "model/MPersistentComposite.h"
#include "pdl/GPJL.h"
#include "pdl/GPrintSide.h"
#include "rw/RWFactory.h"
#include "rw/RWLibraryClasses.h"
#include "support/shared/DriverServerTestSupport.h"
#include "support/shared/ScriptedFactory.h"
#include "support/shared/TestFontReader.h"

namespace {
namespace print_side {

class PrintSideFontsTest : public qvtest::DriverServerTest {
 protected:
  void SetUp() override {
    // The server reads the data file with the model's classes.
    RWRegisterLibraryClasses();
    RegisterModelClasses();
    qvtest::DriverServerTest::SetUp();
    services_.Change([](GUpwardServices& s) { GPrintSide::AddServices(&s); });
    GPrintSide::StartFonts();
  }
  void TearDown() override {
    GPrintSide::StopFonts();
    qvtest::DriverServerTest::TearDown();
  }
};

TEST_F(PrintSideFontsTest, StartUpRegistersThePoolThatTheLastPrintSideCloseResets) {
  GTTFontPool* pool = GTTFontPool::GetInstance();
  ASSERT_NE(pool, nullptr);
  const GUpwardServices services = UpwardServices();
  EXPECT_NE(services.fontPoolReset, nullptr);

  pool->NextKey();
  pool->NextKey();
  pool->AddEntry(1);
  // A font that only the pool holds goes at the reset (the sanitizers would
  // report it leaked otherwise).
  const std::vector<uint8_t> bytes = qvtest::ReadFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (!bytes.empty()) pool->AddFont(new qvtest::TestFontReader(7, bytes));

  int first = 0, second = 0;
  ASSERT_NE(server->OpenRenderInstance(Key(u"A", u"Quarrin"), &first), nullptr);
  ASSERT_NE(server->OpenRenderInstance(Key(u"B", u"Quarrin"), &second), nullptr);
  server->CloseRenderInstance(first);
  EXPECT_EQ(pool->GetEntryCount(), 1u) << "a print-side instance is still open";
  server->CloseRenderInstance(second);
  EXPECT_EQ(pool->GetEntryCount(), 0u);
  EXPECT_EQ(pool->GetFontCount(), 0u);
  EXPECT_EQ(pool->NextKey(), 0u);
  EXPECT_EQ(GTTFontPool::GetInstance(), pool);

  GPrintSide::StopFonts();
  EXPECT_EQ(GTTFontPool::GetInstance(), nullptr);
}

// A host's scope: the pool lives while it does, the record it installed
// carries the reset, and the record before it comes back at its end.
TEST(PrintSideScopeTest, TheScopeInstallsTheRecordAndAPoolForItsLength) {
  qvtest::ScriptedFactory factory;
  const GUpwardServices before = UpwardServices();
  {
    GUpwardServices services;
    services.factory = &factory;
    GPrintSide::Scope scope(services);
    EXPECT_EQ(UpwardServices().factory, &factory);
    GTTFontPool* pool = GTTFontPool::GetInstance();
    ASSERT_NE(pool, nullptr);
    pool->NextKey();
    ASSERT_NE(UpwardServices().fontPoolReset, nullptr);
    UpwardServices().fontPoolReset();
    EXPECT_EQ(pool->NextKey(), 0u) << "the reset reaches the scope's pool";
  }
  EXPECT_EQ(GTTFontPool::GetInstance(), nullptr);
  EXPECT_EQ(UpwardServices().factory, before.factory);
  EXPECT_EQ(UpwardServices().fontPoolReset, before.fontPoolReset);
}

// A program that registered the print side's classes itself (a test
// program's environment, a host's start-up) keeps them after a scope ends;
// a program that had none is left with none.
bool IsRegistered(RWClassID id) { return std::string(RWFactoryStringIdOf(id).Data()) != "NoID"; }

TEST(PrintSideScopeTest, TheScopeLeavesTheClassesRegisteredBeforeIt) {
  // What ran before in this program (a test that reads the sample model)
  // may have registered the classes; they are registered again at the end.
  const bool registeredAtStart = IsRegistered(GPJLClassId);
  struct Case {
    const char* what;
    bool registeredBefore;
  } cases[] = {{"registered before", true}, {"not registered before", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.registeredBefore) GPrintSide::RegisterClasses();
    // Generators are the last to register: their class tells.
    const bool before = IsRegistered(GPJLClassId);
    {
      GPrintSide::Scope scope(UpwardServices());
      EXPECT_TRUE(IsRegistered(GPJLClassId)) << "registered within the scope";
      EXPECT_TRUE(IsRegistered(MPersistentCompositeClassId));
    }
    EXPECT_EQ(IsRegistered(GPJLClassId), before);
    if (c.registeredBefore) { EXPECT_TRUE(IsRegistered(MPersistentCompositeClassId)); }
    if (c.registeredBefore) GPrintSide::UnregisterClasses();
  }
  if (registeredAtStart) GPrintSide::RegisterClasses();
}

}  // namespace print_side
}  // namespace
