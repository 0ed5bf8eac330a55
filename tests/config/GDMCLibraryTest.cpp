/*
 * Checks GDMCLibrary, which loads the driver's configuration DLL by its full path and forwards
 * each DMC call to it, against a fake module and a record of started processes from
 * ConfigLibraryTest. Each test installs the fake library, or leaves it out, before it constructs
 * GDMCLibrary, because loading and the registration command happen during construction. The tests
 * then call forwarding methods and compare results with what FakeDMC recorded. CallEverything lets
 * one test show that, with no module, every forwarding entry answers 0. Other tests cover the
 * per-call lookup of DMCStartExport, exact text comparison and termination at the buffer end.
 */
#include "config/GDMCLibrary.h"

#include <gtest/gtest.h>

#include "support/shared/ConfigTestSupport.h"
#include "win32/Process.h"
#include "w32test/Testing.h"

namespace {

using qvtest::ConfigLibraryTest;
using qvtest::FakeDMC;

// An empty subclass gives these tests their own suite name while they reuse ConfigLibraryTest's
// setup and records.
class DMCLibraryTest : public ConfigLibraryTest {};

// Calls every forwarding operation once; returns the results in entry order.
std::vector<long> CallEverything(GDMCLibrary& library) {
  // The capacities passed below, 255, 1024 and 32, are these array sizes, so no forwarded call is
  // told it may write past its buffer.
  WCHAR text[255];
  WCHAR list[1024];
  char narrow[32];
  // Fills all but the last element with spaces and puts 0 in the last, so each buffer holds
  // defined, terminated text before any call writes into it. For example, n = 255 gives 254 spaces
  // and a 0 at index 254.
  auto blank = [](WCHAR* b, size_t n) {
    for (size_t i = 0; i + 1 < n; ++i) b[i] = u' ';
    b[n - 1] = 0;
  };
  blank(text, 255);
  blank(list, 1024);
  for (char& c : narrow) c = ' ';
  narrow[31] = 0;
  // One int serves every pointer argument whose value these calls do not check.
  int dummy = 0;
  // Elements of a braced initializer list are evaluated left to right, so the calls run in this
  // order and the results line up with it. DMCCharToWide returns a pointer and is folded to 1 or 0
  // to fit the vector of long.
  return {
      library.DMCStartConfig(u"P", 0, u"DMC_DRIVER", 0),
      library.DMCStartExport(u"P", u"DMC_DRIVER", 1),
      library.DMCSetListSeparator(&dummy),
      library.DMCSetContextRelative(&dummy),
      library.DMCSetContext(u"printing/Copies"),
      library.DMCSetExport(u"printing/Copies", u"2"),
      library.DMCGetOptionAttribute(&dummy, &dummy),
      library.DMCGetNamedOptionAttribute(&dummy, &dummy, &dummy),
      library.DMCGetNamedFeatureAttribute(u"printing/Copies", u"lock", text, 255),
      library.DMCGetListSeparator(&dummy),
      library.DMCGetFeatureAttribute(&dummy, &dummy),
      library.DMCGetContext(&dummy),
      library.DMCGet(u"printing/Copies", text, 255),
      library.DMCGetPRV(&dummy, &dummy),
      library.DMCEnumOptions(&dummy, &dummy),
      library.DMCEnumOptionAttributes(&dummy, &dummy),
      library.DMCEnumListToken(text, 255, list, 1024),
      library.DMCEnumFeatures(u"printing", list, 1024),
      library.DMCEnumFeatureAttributes(&dummy, &dummy),
      library.DMCEndConfig(),
      library.DMCEndExport(),
      library.DMCCharToWide(text, 255, "7") != nullptr ? 1L : 0L,
      library.DMCWideToChar(narrow, 32, u"7"),
  };
}

// InstallLibrary is not called, so the DLL is absent. Construction starts exactly one silent
// regsvr32 for the DLL's full path, shown normally. The object reports neither a load nor resolved
// entries, and each forwarding call then answers 0.
TEST_F(DMCLibraryTest, MissingLibraryStartsRegistrationAndAnswersZeroEverywhere) {
  GDMCLibrary library;
  const auto started = w32test::StartedCommands();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].commandLine, "regsvr32 /s C:\\Drivers\\QVCDMC32.dll");
  EXPECT_EQ(started[0].showCommand, static_cast<UINT>(SW_SHOWNORMAL));
  EXPECT_EQ(library.IsLoaded(), 0);
  EXPECT_EQ(library.EntriesResolved(), 0);
  for (long result : CallEverything(library)) EXPECT_EQ(result, 0);
}

// The library is installed but the WinExec call is made to fail. The object still loads, so a
// registration command that cannot start does not stop loading.
TEST_F(DMCLibraryTest, RegistrationThatCannotStartIsIgnored) {
  InstallLibrary();
  w32test::FailCall("WinExec", 2);
  GDMCLibrary library;
  EXPECT_EQ(library.IsLoaded(), 1);
}

// While the object lives the module holds one load reference. A preset startConfigResult of 5
// comes back unchanged, which shows that results pass straight through. The printer path and type
// argument reach the fake as given.
TEST_F(DMCLibraryTest, LoadsByFullPathAndForwardsArgumentsAndResults) {
  InstallLibrary();
  qvtest::SetDMCFeature(u"printing/Copies", u"3");
  {
    GDMCLibrary library;
    EXPECT_EQ(library.IsLoaded(), 1);
    EXPECT_EQ(library.EntriesResolved(), 1);
    EXPECT_EQ(qvtest::Text(library.GetPath()), u"C:\\Drivers\\QVCDMC32.dll");
    EXPECT_EQ(w32test::ModuleLoadCount(u"C:\\Drivers\\QVCDMC32.dll"), 1u);

    FakeDMC().startConfigResult = 5;
    EXPECT_EQ(library.DMCStartConfig(u"\\\\srv\\p", 2, GDMCLibrary::kClientName, 0), 5);
    EXPECT_EQ(FakeDMC().startConfig.back(), u"\\\\srv\\p");
    EXPECT_EQ(FakeDMC().startConfigTypes.back(), 2);
    // The fake answers 0 for a path it has no feature for and 1 for the path set by SetDMCFeature
    // above.
    EXPECT_EQ(library.DMCSetContext(u"printing/Nothing"), 0);
    EXPECT_EQ(library.DMCSetContext(u"printing/Copies"), 1);
    EXPECT_EQ(library.DMCSetExport(u"printing/Copies", u"9"), 1);
    EXPECT_EQ(FakeDMC().exports.back().second, u"9");
  }
  // The destructor frees the library.
  EXPECT_EQ(w32test::ModuleLoadCount(u"C:\\Drivers\\QVCDMC32.dll"), 0u);
}

// DMCStartExport is left out of the module, so both calls answer 0 and nothing reaches the fake.
// The module is then reinstalled with the entry under the same handle, and the next call succeeds.
// This shows the entry is looked up on each call rather than once at load.
TEST_F(DMCLibraryTest, StartExportIsLookedUpAtEveryCall) {
  auto entries = qvtest::AllDMCEntries();
  entries.erase(std::find(entries.begin(), entries.end(), "DMCStartExport"));
  InstallLibrary(entries);
  GDMCLibrary library;
  ASSERT_EQ(library.IsLoaded(), 1);
  EXPECT_EQ(library.DMCStartExport(u"P", u"DMC_DRIVER", 1), 0);
  EXPECT_EQ(library.DMCStartExport(u"P", u"DMC_DRIVER", 1), 0);
  EXPECT_TRUE(FakeDMC().startExport.empty());

  // The entry appears in the library later: the next call finds it.
  const HMODULE before = w32test::InstalledModule(u"C:\\Drivers\\QVCDMC32.dll");
  w32test::ModuleSpec spec = qvtest::FakeConfigLibrarySpec(qvtest::kDriverDirectory);
  spec.loadCount = 1;  // the reference the library object holds
  // The handle must stay the same, so the module handle the object already holds now refers to the
  // module that has the entry.
  ASSERT_EQ(w32test::InstallModule(spec), before);
  EXPECT_EQ(library.DMCStartExport(u"P", u"DMC_DRIVER", 1), 1);
}

// Null counts as the empty text. Any difference in case or length, including one text being a
// prefix of the other, makes the texts different.
TEST_F(DMCLibraryTest, IsSameTextIsExactAndCaseSensitive) {
  struct Case {
    const WCHAR* a;
    const WCHAR* b;
    int same;
  } cases[] = {
      {u"", u"", 1},        {nullptr, u"", 1},          {u"TRUE", u"TRUE", 1}, {u"TRUE", u"true", 0},
      {u"TRUE", u"TRUEX", 0}, {u"TRUEX", u"TRUE", 0},    {u"", u"A", 0},         {u"Duplex", u"DuplexUnit", 0},
  };
  for (const Case& c : cases) {
    // Each case is checked in both argument orders, so the comparison must be symmetric.
    EXPECT_EQ(GDMCLibrary::IsSameText(c.a, c.b) != 0, c.same != 0);
    EXPECT_EQ(GDMCLibrary::IsSameText(c.b, c.a) != 0, c.same != 0);
  }
}

// The fake writes 400-character texts with no terminator into a 255-unit buffer. The last element
// must still be 0 after each call.
TEST_F(DMCLibraryTest, TextsWithoutTerminatorAreCutAtTheBufferEnd) {
  InstallLibrary();
  qvtest::SetDMCFeature(u"printing/Copies", std::u16string(400, u'A'), {{u"lock", std::u16string(400, u'B')}});
  FakeDMC().noTerminators = true;
  GDMCLibrary library;
  WCHAR text[255];
  for (WCHAR& c : text) c = u' ';
  text[254] = 0;
  library.DMCGet(u"printing/Copies", text, 255);
  EXPECT_EQ(text[254], 0);
  // A length of 254 means no 0 was written before the last element, so the text fills the buffer
  // up to its final slot.
  EXPECT_EQ(RWWString(text).Length(), 254u);
  library.DMCGetNamedFeatureAttribute(u"printing/Copies", u"lock", text, 255);
  EXPECT_EQ(text[254], 0);
  char narrow[64];
  for (char& c : narrow) c = ' ';
  narrow[63] = 0;
  // The narrow conversion also keeps the last of its 64 bytes as 0.
  library.DMCWideToChar(narrow, 64, u"123");
  EXPECT_EQ(narrow[63], 0);
}

}  // namespace
