// The agent's mini-installer launcher: whether the printer's request makes
// it load "QVBMINI.DLL", how it starts and stops the installer, and that it
// gives back exactly what it took (module references, printer handles).
#include "config/GMiniInstallerLauncher.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "support/shared/FakeCompanionModules.h"
#include "support/shared/ScopedUpwardServices.h"
#include "win32/Module.h"
#include "win32/Registry.h"
#include "win32/Spooler.h"
#include "w32test/Testing.h"
#include "winnt40/GNT40OSFactory.h"

namespace {

// The fixture's own module, QVUI.DLL, is installed in this directory, and the tests expect
// GetModulePath to name QVBMINI.DLL in this same directory.
constexpr const char16_t* kMiniInstallerLauncherDriverDirectory = u"C:\\WINNT\\System32\\spool\\DRIVERS\\W32X86\\2";
constexpr const char16_t* kPrinter = u"Front Desk";
// Prefix under HKEY_LOCAL_MACHINE that holds one key per printer; tests add a printer name to it
// to check which key exists.
constexpr const char16_t* kPrintersKey = u"System\\CurrentControlSet\\Control\\Print\\Printers\\";

class MiniInstallerLauncherTest : public ::testing::Test {
 protected:
  // Tests change the upward services through this member: SetUp points its factory at factory_,
  // and one test sets the miniInstaller creator for a single call.
  qvtest::ScopedUpwardServices services_;

  // Each test starts from a reset fake platform holding one module, QVUI.DLL, loaded once. Its
  // handle becomes the factory's module handle after the factory is published in the services. The
  // Front Desk printer is added last.
  void SetUp() override {
    w32test::Reset();
    w32test::ModuleSpec self;
    self.name = std::u16string(kMiniInstallerLauncherDriverDirectory) + u"\\QVUI.DLL";
    self.loadCount = 1;
    const HMODULE module = w32test::InstallModule(self);
    factory_ = new GNT40OSFactory;
    services_.Change([&](GUpwardServices& s) { s.factory = factory_; });
    factory_->SetModuleHandle(reinterpret_cast<HINSTANCE>(module));
    AddPrinter(kPrinter);
  }
  // Handles returned by Open are closed only here, after every launcher that used them is gone.
  // The platform is reset after the factory is deleted.
  void TearDown() override {
    for (HANDLE h : handles_) ClosePrinter(h);
    delete factory_;
    w32test::Reset();
  }

  // Every added printer uses the same driver name; only the printer name differs between tests.
  static void AddPrinter(const std::u16string& name) {
    w32test::PrinterSetup setup;
    setup.name = name;
    setup.driverName = u"quarrin 4700dn series";
    w32test::AddPrinter(setup);
  }
  // The handle is recorded only when the open succeeds, so TearDown never closes null. If the
  // printer cannot be opened, the EXPECT fails the test.
  HANDLE Open(const std::u16string& name = kPrinter) {
    HANDLE handle = nullptr;
    EXPECT_TRUE(OpenPrinterW(name.c_str(), &handle, nullptr));
    if (handle != nullptr) handles_.push_back(handle);
    return handle;
  }
  // The request is written as a four-byte little-endian REG_DWORD built from the low 16 bits of
  // value. For example, 1 gives {1, 0, 0, 0}.
  static void SetRequest(const std::u16string& printer, DWORD value) {
    w32test::WritePrinterData(printer, u"QvrdbUpdateRequest", REG_DWORD,
                              {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), 0, 0});
  }
  // Answers nullopt when the value is absent or is not a four-byte REG_DWORD. Otherwise it
  // rebuilds the little-endian number; byte 3 is widened to DWORD before its 24-bit shift.
  static std::optional<DWORD> Request(const std::u16string& printer) {
    auto value = w32test::ReadPrinterData(printer, u"QvrdbUpdateRequest");
    if (!value || value->type != REG_DWORD || value->data.size() != 4) return std::nullopt;
    return value->data[0] | value->data[1] << 8 | value->data[2] << 16 | static_cast<DWORD>(value->data[3]) << 24;
  }
  // References currently held on the installer's path; 0 means it is not loaded.
  static DWORD Loads() { return w32test::ModuleLoadCount(InstallerPath().c_str()); }
  static std::u16string InstallerPath() { return std::u16string(kMiniInstallerLauncherDriverDirectory) + u"\\QVBMINI.DLL"; }

  GNT40OSFactory* factory_ = nullptr;
  std::vector<HANDLE> handles_;
};

// A request of 0 leaves the installer unloaded and uncalled, yet GetModulePath already names
// QVBMINI.DLL.
TEST_F(MiniInstallerLauncherTest, ARequestOfZeroLoadsNothing) {
  qvtest::InstallMiniInstaller(kMiniInstallerLauncherDriverDirectory);
  SetRequest(kPrinter, 0);
  GMiniInstallerLauncher launcher(kPrinter, Open());
  EXPECT_EQ(launcher.IsLoaded(), 0);
  EXPECT_TRUE(qvtest::MiniInstaller().calls.empty());
  EXPECT_EQ(Loads(), 0u);
  EXPECT_EQ(launcher.GetModulePath(), RWWString(InstallerPath().c_str()));
}

// With no stored request, construction writes one that reads back as 0 and still loads and starts
// the installer. The fake records a null printer name as "<null>".
TEST_F(MiniInstallerLauncherTest, AMissingRequestIsCreatedClearedAndTheInstallerStarts) {
  qvtest::InstallMiniInstaller(kMiniInstallerLauncherDriverDirectory);
  ASSERT_FALSE(Request(kPrinter).has_value());
  const HANDLE printer = Open();
  {
    GMiniInstallerLauncher launcher(kPrinter, printer);
    EXPECT_EQ(Request(kPrinter), std::optional<DWORD>(0));
    EXPECT_EQ(launcher.IsLoaded(), 1);
    EXPECT_EQ(launcher.OwnsPrinterHandle(), 0);
    EXPECT_EQ(Loads(), 1u);
    ASSERT_EQ(qvtest::MiniInstaller().calls.size(), 1u);
    const qvtest::MiniInstallerCall& start = qvtest::MiniInstaller().calls[0];
    EXPECT_EQ(start.entry, "InitializeMiniInstaller");
    EXPECT_EQ(start.printer, printer);
    EXPECT_EQ(start.printerName, u"<null>");
    EXPECT_EQ(start.mode, 1);
  }
  // Deleting it stops the installer with the same handle and unloads it.
  ASSERT_EQ(qvtest::MiniInstaller().calls.size(), 2u);
  // The stop call repeats the start call's handle, name and mode.
  EXPECT_EQ(qvtest::MiniInstaller().calls[1].entry, "KillMiniInstaller");
  EXPECT_EQ(qvtest::MiniInstaller().calls[1].printer, printer);
  EXPECT_EQ(qvtest::MiniInstaller().calls[1].printerName, u"<null>");
  EXPECT_EQ(qvtest::MiniInstaller().calls[1].mode, 1);
  EXPECT_EQ(Loads(), 0u);
}

// The module is freed exactly once and KillMiniInstaller called exactly
// once: a reference the test holds itself survives the launcher.
TEST_F(MiniInstallerLauncherTest, DeletingALoadedLauncherKillsOnceAndFreesOnce) {
  // The test takes its own reference first, so the count is 2 while the launcher lives and falls
  // to 1 after it goes. This shows the launcher released only its own reference.
  qvtest::InstallMiniInstaller(kMiniInstallerLauncherDriverDirectory);
  const HMODULE own = LoadLibraryW(InstallerPath().c_str());
  ASSERT_NE(own, nullptr);
  SetRequest(kPrinter, 1);
  auto launcher = std::make_unique<GMiniInstallerLauncher>(kPrinter, Open());
  ASSERT_EQ(launcher->IsLoaded(), 1);
  EXPECT_EQ(Loads(), 2u);
  launcher.reset();
  EXPECT_EQ(qvtest::MiniInstaller().Count("KillMiniInstaller"), 1u);
  EXPECT_EQ(Loads(), 1u);
  FreeLibrary(own);
}

TEST_F(MiniInstallerLauncherTest, StopUnloadsOnceAndTheDestructorDoesNotStopAgain) {
  qvtest::InstallMiniInstaller(kMiniInstallerLauncherDriverDirectory);
  // The fake's killResult comes back as Stop's return value. A second Stop finds nothing loaded
  // and answers -1, and destruction adds no second kill.
  qvtest::MiniInstaller().killResult = 7;
  SetRequest(kPrinter, 1);
  {
    GMiniInstallerLauncher launcher(kPrinter, Open());
    ASSERT_EQ(launcher.IsLoaded(), 1);
    EXPECT_EQ(launcher.Stop(), 7);
    EXPECT_EQ(launcher.IsLoaded(), 0);
    EXPECT_EQ(launcher.GetModule(), nullptr);
    EXPECT_EQ(Loads(), 0u);
    EXPECT_EQ(launcher.Stop(), -1);
  }
  EXPECT_EQ(qvtest::MiniInstaller().Count("KillMiniInstaller"), 1u);
}

// What counts as a started installer, and what is given back when it does
// not start.
TEST_F(MiniInstallerLauncherTest, OnlyAStartAnsweringZeroOrOneKeepsTheInstaller) {
  // loaded is the expected IsLoaded value and starts the expected number of
  // InitializeMiniInstaller calls. Answers of 0 and 1 keep the installer, while 2 and -1 release
  // it after one start. A missing entry or module means no start at all.
  struct Case {
    const char* what;
    bool installed;
    std::vector<std::string> entries;
    int initializeResult;
    int loaded;
    size_t starts;
  };
  const std::vector<std::string> both = {"InitializeMiniInstaller", "KillMiniInstaller"};
  const Case cases[] = {
      {"answers 1", true, both, 1, 1, 1},
      {"answers 0", true, both, 0, 1, 1},
      {"answers 2", true, both, 2, 0, 1},
      {"answers -1", true, both, -1, 0, 1},
      {"no start entry", true, {"KillMiniInstaller"}, 1, 0, 0},
      {"no module", false, both, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The module and the fake's state are cleared each round so counts do not carry over between
    // cases. When installed is false, no installer exists to load.
    w32test::RemoveModule(InstallerPath().c_str());
    if (c.installed) qvtest::InstallMiniInstaller(kMiniInstallerLauncherDriverDirectory, c.entries);
    qvtest::MiniInstaller() = qvtest::FakeMiniInstallerState();
    qvtest::MiniInstaller().initializeResult = c.initializeResult;
    // The request is rewritten each round, so every case starts at 1 whatever the previous
    // launcher left.
    SetRequest(kPrinter, 1);
    {
      GMiniInstallerLauncher launcher(kPrinter, Open());
      EXPECT_EQ(launcher.IsLoaded(), c.loaded);
      EXPECT_EQ(qvtest::MiniInstaller().Count("InitializeMiniInstaller"), c.starts);
      EXPECT_EQ(Loads(), static_cast<DWORD>(c.loaded));
    }
    // A launcher that never loaded never stops anything.
    EXPECT_EQ(qvtest::MiniInstaller().Count("KillMiniInstaller"), static_cast<size_t>(c.loaded));
    // Even the kept cases end with no reference once the launcher is destroyed.
    EXPECT_EQ(Loads(), 0u);
  }
}

TEST_F(MiniInstallerLauncherTest, WithoutAStopEntryTheModuleIsStillFreed) {
  // The fake has only the start entry. Destruction must still free the module although no stop
  // call can be made.
  qvtest::InstallMiniInstaller(kMiniInstallerLauncherDriverDirectory, {"InitializeMiniInstaller"});
  SetRequest(kPrinter, 1);
  {
    GMiniInstallerLauncher launcher(kPrinter, Open());
    ASSERT_EQ(launcher.IsLoaded(), 1);
    EXPECT_EQ(Loads(), 1u);
  }
  EXPECT_EQ(Loads(), 0u);
}

// Without a handle the launcher opens the printer itself, starts the
// installer with that handle, and closes it again.
TEST_F(MiniInstallerLauncherTest, WithoutAHandleItOpensAndClosesThePrinterItself) {
  qvtest::InstallMiniInstaller(kMiniInstallerLauncherDriverDirectory);
  SetRequest(kPrinter, 1);
  // Baseline count of open printers. The launcher's own handle adds one while it lives, and
  // destruction brings the count back.
  const size_t open = w32test::OpenPrinterCount();
  {
    GMiniInstallerLauncher launcher(kPrinter, nullptr);
    EXPECT_EQ(launcher.OwnsPrinterHandle(), 1);
    EXPECT_NE(launcher.GetPrinterHandle(), nullptr);
    EXPECT_EQ(launcher.IsLoaded(), 1);
    EXPECT_EQ(w32test::OpenPrinterCount(), open + 1);
    ASSERT_EQ(qvtest::MiniInstaller().calls.size(), 1u);
    EXPECT_EQ(qvtest::MiniInstaller().calls[0].printer, launcher.GetPrinterHandle());
  }
  EXPECT_EQ(w32test::OpenPrinterCount(), open);
  EXPECT_EQ(qvtest::MiniInstaller().Count("KillMiniInstaller"), 1u);
}

TEST_F(MiniInstallerLauncherTest, APrinterThatCannotBeOpenedLoadsNothing) {
  qvtest::InstallMiniInstaller(kMiniInstallerLauncherDriverDirectory);
  // With no handle and an unknown name, the open fails. Nothing loads and the module path stays
  // empty, unlike the request-of-0 case, where the path is set.
  GMiniInstallerLauncher launcher(u"No Such Printer", nullptr);
  EXPECT_EQ(launcher.IsLoaded(), 0);
  EXPECT_EQ(launcher.GetPrinterHandle(), nullptr);
  EXPECT_TRUE(launcher.GetModulePath().IsEmpty());
  EXPECT_TRUE(qvtest::MiniInstaller().calls.empty());
}

// A connection ("\\server\printer") has no key of its own name: its data
// lives under the name with every backslash turned into a comma.
TEST_F(MiniInstallerLauncherTest, AConnectionIsLookedUpUnderItsNameWithCommas) {
  // A connection name starting with two backslashes. The asserts below confirm the fake registry
  // stores it under the comma form before any launcher is tested.
  const std::u16string connection = u"\\\\print-01\\Shared Laser";
  AddPrinter(connection);
  ASSERT_FALSE(w32test::RegistryKeyExists(HKEY_LOCAL_MACHINE, kPrintersKey + connection));
  ASSERT_TRUE(w32test::RegistryKeyExists(HKEY_LOCAL_MACHINE, std::u16string(kPrintersKey) + u",,print-01,Shared Laser"));
  qvtest::InstallMiniInstaller(kMiniInstallerLauncherDriverDirectory);

  SetRequest(connection, 0);
  // Each temporary launcher is destroyed at the end of its statement, releasing the module before
  // the next request is written. Request 0 loads nothing and 1 loads, so the request was read
  // under the comma key.
  EXPECT_EQ(GMiniInstallerLauncher(RWWString(connection.c_str()), Open(connection)).IsLoaded(), 0);
  SetRequest(connection, 1);
  EXPECT_EQ(GMiniInstallerLauncher(RWWString(connection.c_str()), Open(connection)).IsLoaded(), 1);
  EXPECT_EQ(GAgentLauncher::PrinterDataKey(RWWString(connection.c_str())),
            RWWString((std::u16string(kPrintersKey) + u",,print-01,Shared Laser\\PrinterDriverData").c_str()));
}

TEST_F(MiniInstallerLauncherTest, APrinterWithoutARegistryKeyLoadsNothing) {
  qvtest::InstallMiniInstaller(kMiniInstallerLauncherDriverDirectory);
  // An unknown name has no data key. The Front Desk handle passed in does not make it load, and
  // unlike a missing request value, no key is created for the name.
  EXPECT_TRUE(GAgentLauncher::PrinterDataKey(RWWString(u"Unknown")).IsEmpty());
  // A handle of another printer does not make the unknown name's request.
  GMiniInstallerLauncher launcher(u"Unknown", Open());
  EXPECT_EQ(launcher.IsLoaded(), 0);
  EXPECT_TRUE(qvtest::MiniInstaller().calls.empty());
  EXPECT_FALSE(w32test::RegistryKeyExists(HKEY_LOCAL_MACHINE, std::u16string(kPrintersKey) + u"Unknown"));
}

// The platform factory hands the launcher out through the creator the
// module installs; the driver core sees only the companion-module base.
TEST_F(MiniInstallerLauncherTest, TheFactoryHandsOutTheLauncherThroughTheInstalledCreator) {
  qvtest::InstallMiniInstaller(kMiniInstallerLauncherDriverDirectory);
  SetRequest(kPrinter, 1);
  // The creator is set only around the factory call and cleared right after, so the returned
  // launcher must stay valid without it. The dynamic_cast checks that the GExternalModule handed
  // out is a GMiniInstallerLauncher.
  services_.Change([](GUpwardServices& s) { s.miniInstaller = &NewMiniInstallerLauncher; });
  std::unique_ptr<GExternalModule> launcher(factory_->CreateMiniInstallerLauncher(kPrinter, Open(), nullptr));
  services_.Change([](GUpwardServices& s) { s.miniInstaller = nullptr; });
  ASSERT_NE(launcher, nullptr);
  EXPECT_NE(dynamic_cast<GMiniInstallerLauncher*>(launcher.get()), nullptr);
  EXPECT_EQ(launcher->IsLoaded(), 1);
  launcher.reset();
  EXPECT_EQ(qvtest::MiniInstaller().Count("KillMiniInstaller"), 1u);
  EXPECT_EQ(Loads(), 0u);
}

}  // namespace
