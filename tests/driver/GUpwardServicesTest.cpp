/*
 * Checks the process-wide GUpwardServices record. InstallUpwardServices swaps in a whole record
 * and returns the previous one. GOSFactory::GetInstance and helpers such as LoadUIStringService
 * and InstancePrinterName read whatever record is current. ScopedUpwardServices objects change the
 * record and later put back what they found. The fixture's outer scope installs an empty record
 * for every case, so each test starts from nulls, and the scopes inside a test restore in reverse
 * order of creation. Constructing factories, driver instances or a driver server is checked to
 * leave the record untouched.
 */
#include "driver/GUpwardServices.h"

#include <gtest/gtest.h>

#include <memory>

#include "driver/GDriverInstanceAccess.h"
#include "driver/GUIServices.h"
#include "driver/drvrsrvr.h"
#include "support/shared/ScopedUpwardServices.h"
#include "support/shared/DriverInstanceTestSupport.h"
#include "support/shared/ScriptedFactory.h"

namespace {

using qvtest::ScopedUpwardServices;

// Answers 7, so a 7 from LoadUIStringService proves the call reached this loader; with no loader
// installed the helper answers 0 instead.
int LoadNothing(int, RWWString*) { return 7; }
// Gives a name unlike the test instance's own, so the result shows whether the accessor or the
// instance answered.
RWWString NameOf(GDriverInstance*) { return RWWString(u"Stand-in"); }

// Whether every member of the record is null.
bool IsEmpty(const GUpwardServices& s) {
  // A member added to GUpwardServices must be listed here too, or the checks for an empty record
  // will not notice it staying set.
  return s.factory == nullptr && s.instance.printerName == nullptr && s.instance.printerConfiguration == nullptr &&
         s.instance.createDefaultSettings == nullptr && s.ui.createSheetBridge == nullptr &&
         s.ui.loadUIString == nullptr && s.ui.createTimedMessage == nullptr && s.ui.applyPaperRules == nullptr &&
         s.extensionInterface == nullptr &&
         s.updateSession == nullptr && s.fontCatalog == nullptr && s.criticalShutdown == nullptr &&
         s.fontPoolReset == nullptr && s.miniInstaller == nullptr &&
         s.documents.countProviders == nullptr && s.documents.update == nullptr &&
         s.documents.restoreFactory == nullptr && s.devicePropertySheets == nullptr &&
         s.uiSession.loadQuickSetPool == nullptr && s.uiSession.saveQuickSetPool == nullptr &&
         s.uiSession.configToSettings == nullptr && s.outputChannel == nullptr;
}

class UpwardServicesTest : public ::testing::Test {
 protected:
  // Every case starts from an empty record and leaves the one it found.
  ScopedUpwardServices outer_{GUpwardServices()};
};

// first is installed over the fixture's empty record, so the returned previous record is empty;
// second sets only printerName, so installing it drops first's factory and loader instead of
// merging with them.
TEST_F(UpwardServicesTest, InstallReplacesTheWholeRecordAndAnswersThePreviousOne) {
  qvtest::ScriptedFactory factory;
  GUpwardServices first;
  first.factory = &factory;
  first.ui.loadUIString = &LoadNothing;
  EXPECT_TRUE(IsEmpty(InstallUpwardServices(first)));
  EXPECT_EQ(GOSFactory::GetInstance(), &factory);
  RWWString text;
  EXPECT_EQ(LoadUIStringService(1, &text), 7);

  GUpwardServices second;
  second.instance.printerName = &NameOf;
  const GUpwardServices previous = InstallUpwardServices(second);
  EXPECT_EQ(previous.factory, &factory);
  EXPECT_EQ(previous.ui.loadUIString, &LoadNothing);
  EXPECT_EQ(GOSFactory::GetInstance(), nullptr) << "members left out of a record are not kept from the one before";
  // With no loader in the current record, LoadUIStringService answers 0 rather than calling
  // anything.
  EXPECT_EQ(LoadUIStringService(1, &text), 0);
}

TEST_F(UpwardServicesTest, ScopesPutBackWhatWasInstalledBeforeThem) {
  qvtest::ScriptedFactory a;
  qvtest::ScriptedFactory b;
  {
    ScopedUpwardServices first;
    // Change edits the record currently installed and keeps every member it does not assign, so
    // first starts from the fixture's empty record.
    first.Change([&](GUpwardServices& s) { s.factory = &a; });
    {
      ScopedUpwardServices second;
      second.Change([&](GUpwardServices& s) { s.factory = &b; });
      // A lambda without captures converts to the plain function pointer the member holds.
      second.Change([](GUpwardServices& s) { s.fontPoolReset = [] {}; });
      EXPECT_EQ(GOSFactory::GetInstance(), &b) << "a change keeps the members it does not touch";
    }
    EXPECT_EQ(GOSFactory::GetInstance(), &a);
    // Leaving second's scope reinstalled the record first had made, so the font pool reset set
    // inside second is gone as well.
    EXPECT_EQ(UpwardServices().fontPoolReset, nullptr);
    // Restore puts back the record first found at construction now; the final check shows the
    // destructor at the closing brace does not install a again.
    first.Restore();
    EXPECT_EQ(GOSFactory::GetInstance(), nullptr);
  }
  EXPECT_TRUE(IsEmpty(UpwardServices()));
}

TEST_F(UpwardServicesTest, ConstructionInstallsNothing) {
  {
    qvtest::ScriptedFactory factory;
    qvtest::TestDriverInstance instance;
    qvtest::TestDriverInstance another;
    EXPECT_TRUE(IsEmpty(UpwardServices())) << "neither a factory nor a driver instance installs anything";
  }
  EXPECT_TRUE(IsEmpty(UpwardServices()));
}

TEST_F(UpwardServicesTest, ADeletedFactoryIsNeverHandedOut) {
  auto installed = std::make_unique<qvtest::ScriptedFactory>();
  auto other = std::make_unique<qvtest::ScriptedFactory>();
  ScopedUpwardServices scope;
  scope.Change([&](GUpwardServices& s) { s.factory = installed.get(); });
  // Deleting a factory that is not installed must not clear the installed one.
  other.reset();
  EXPECT_EQ(GOSFactory::GetInstance(), installed.get());
  installed.reset();
  // Destroying the installed factory clears it from the record before the scope ends, so
  // GetInstance never hands out a deleted object.
  EXPECT_EQ(GOSFactory::GetInstance(), nullptr);
}

TEST_F(UpwardServicesTest, WithoutInstanceAccessorsTheInstanceAnswersItself) {
  qvtest::TestDriverInstance instance;
  // With no printerName accessor the helpers ask the instance itself: TestDriverInstance gives its
  // own name and no configuration or default settings.
  EXPECT_EQ(InstancePrinterName(&instance), RWWString(u"Test Printer"));
  EXPECT_EQ(InstancePrinterConfiguration(&instance), nullptr);
  EXPECT_EQ(InstanceDefaultSettings(&instance), nullptr);
  // A null instance gives an empty name without anything being asked.
  EXPECT_TRUE(InstancePrinterName(nullptr).IsEmpty());

  ScopedUpwardServices scope;
  scope.Change([](GUpwardServices& s) { s.instance.printerName = &NameOf; });
  EXPECT_EQ(InstancePrinterName(&instance), RWWString(u"Stand-in"));
  EXPECT_TRUE(InstancePrinterName(nullptr).IsEmpty()) << "no accessor is asked about no instance";
}

TEST_F(UpwardServicesTest, TheDriverServerInstallsNoCriticalShutDown) {
  qvtest::ScriptedFactory factory;
  ScopedUpwardServices scope;
  scope.Change([&](GUpwardServices& s) { s.factory = &factory; });
  GDriverServer* server = GDriverServer::CreateInstance();
  ASSERT_NE(server, nullptr);
  // Creating the server leaves criticalShutdown null while the server lives.
  EXPECT_EQ(UpwardServices().criticalShutdown, nullptr);
  delete server;
  // Deleting the server clears the process-wide pointer that CreateInstance set.
  EXPECT_EQ(GDriverServer::GetInstance(), nullptr);
  // Run with no server, the module's shut-down does nothing.
  GDriverServer::RunCriticalShutdown();
}

}  // namespace
