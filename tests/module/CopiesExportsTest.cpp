// The copies a job asks for, where the companion libraries meet them: the
// job-accounting library bills a job printed through DrvDocumentEvent, and
// the configuration library sets the copies (locked) at the printer's
// set-up and reads them back at the factory restore of the device sheet.
// The module is loaded with dlopen on the sample data file and keeps the
// copies where its own settings keep them; the tests read only what the
// module wrote (its DEVMODEs, its stored groups).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/GFeatureIds.h"
#include "model/GSettingQuery.h"
#include "support/shared/FakeCompanionModules.h"
#include "support/shared/ModuleExportTypes.h"
#include "support/shared/FakeConfigLibrary.h"
#include "support/shared/SampleModuleTest.h"
#include "support/shared/StoredPrinterObject.h"
#include "win32/CompStui.h"
#include "win32/DevMode.h"
#include "win32/DriverUI.h"
#include "win32/Gdi.h"
#include "win32/Module.h"
#include "win32/Spooler.h"
#include "w32test/Testing.h"

#ifdef QV_SAMPLE_MODEL_FILE

namespace {
namespace copies_exports {

using namespace qvtest::exports;

using namespace GFeatureIds;

using qvtest::kSampleDriverDirectory;
constexpr const char16_t* kPrinter = u"Front Desk";

uint16_t Word(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

class CopiesExportsTest : public qvtest::SampleModuleTest {
 protected:
  CopiesExportsTest() : SampleModuleTest(kPrinter) {}

  void SetUp() override {
    SampleModuleTest::SetUp();
    qvtest::Accounting() = qvtest::FakeAccounting();
  }

  // The printer's DEVMODE as the module hands it out, with the copies asked.
  std::vector<uint8_t> DevModeWithCopies(int16_t copies) {
    std::vector<uint8_t> defaults = DevMode(DM_COPY);
    auto* in = reinterpret_cast<DEVMODEW*>(defaults.data());
    in->dmCopies = copies;
    in->dmFields |= DM_COPIES;
    return DevMode(DM_IN_BUFFER | DM_COPY, in);
  }

  static std::unique_ptr<MPersistentObject> Stored(const std::u16string& name) {
    return qvtest::StoredObject(kPrinter, name);
  }
};

// A job printed with four copies is billed as four copies: the job record
// the accounting library receives carries the copies of the job's DEVMODE.
TEST_F(CopiesExportsTest, TheAccountingLibraryIsToldTheJobsCopies) {
  ASSERT_NO_FATAL_FAILURE(Install());
  qvtest::InstallAccountingLibrary();
  for (const int16_t copies : {4, 1, 17}) {
    SCOPED_TRACE(copies);
    qvtest::Accounting() = qvtest::FakeAccounting();
    std::vector<uint8_t> dm = DevModeWithCopies(copies);
    ASSERT_EQ(Short(dm, offsetof(DEVMODEW, dmCopies)), copies);
    PrintOnePage(dm);

    const auto& calls = qvtest::Accounting().calls;
    ASSERT_FALSE(calls.empty());
    ASSERT_EQ(calls.front().entry, "ksBeginJobEx");
    ASSERT_EQ(calls.front().record.size(), 28u);
    EXPECT_EQ(Word(calls.front().record, 10), static_cast<uint16_t>(copies)) << "the copies billed";
    EXPECT_EQ(calls.back().entry, "ksEndJob");
  }
}

// A printer data text of the sample printer, or "(none)".
std::string PrinterText(const std::u16string& name) {
  const auto value = w32test::ReadPrinterData(kPrinter, name);
  if (!value) return "(none)";
  std::string text;
  for (size_t i = 0; i + 1 < value->data.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(value->data[i] | (value->data[i + 1] << 8));
    if (c == 0) break;
    text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  }
  return text;
}

// The sample printer as it is built takes its defaults from the
// configuration library at its set-up: with the library installed, the
// copies it names are those of the printer's DEVMODE and the date of the
// update is kept for the about box; without it the set-up still succeeds,
// on the model's defaults, and the update is recorded as an error.
struct LibrarySetUpCase {
  bool library;
  int16_t copies;
  bool updated;
};
class SampleLibrarySetUpTest : public CopiesExportsTest, public ::testing::WithParamInterface<LibrarySetUpCase> {};

TEST_P(SampleLibrarySetUpTest, TheSamplePrinterTakesItsDefaultsFromTheConfigurationLibrary) {
  const LibrarySetUpCase c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Install());
  if (c.library) {
    qvtest::InstallFakeConfigLibrary(kSampleDriverDirectory);
    qvtest::SetDMCFeature(u"physical/DuplexUnit", u"Installed");
    qvtest::SetDMCFeature(u"printing/Copies", u"3");
  }
  ASSERT_EQ(SetUpPrinter(), TRUE);
  const std::vector<BYTE> stored = w32test::PrinterDevMode(kPrinter);
  ASSERT_EQ(stored.size(), kDevModeSize);
  EXPECT_EQ(Short(stored, offsetof(DEVMODEW, dmCopies)), c.copies) << "the printer's DEVMODE";
  const std::string updated = PrinterText(u"DMCLastUpdate");
  if (c.updated) {
    EXPECT_NE(updated, "ERROR");
    EXPECT_NE(updated, "(none)");
  } else {
    EXPECT_EQ(updated, "ERROR");
  }
}

INSTANTIATE_TEST_SUITE_P(Library, SampleLibrarySetUpTest,
                         ::testing::Values(LibrarySetUpCase{true, 3, true}, LibrarySetUpCase{false, 1, false}),
                         [](const ::testing::TestParamInfo<LibrarySetUpCase>& info) {
                           return info.param.library ? std::string("Installed") : std::string("Missing");
                         });

// An administrator's copies reach the printer at its set-up, locked: the
// printer's DEVMODE asks for them, the lock is on the locked-features list
// the module stores with its preferences, and the change is kept among the
// administrator's quick-set values. The device sheet's factory restore
// reads them back out of the module's settings.
TEST_F(CopiesExportsTest, TheConfigurationLibrarySetsLocksAndReadsBackTheCopies) {
  ASSERT_NO_FATAL_FAILURE(Install());
  qvtest::InstallFakeConfigLibrary(kSampleDriverDirectory);
  qvtest::SetDMCFeature(u"physical/DuplexUnit", u"Installed");
  qvtest::SetDMCFeature(u"printing/Copies", u"3", {{u"lock", u"TRUE"}});
  ASSERT_EQ(SetUpPrinter(), TRUE);

  const std::vector<BYTE> stored = w32test::PrinterDevMode(kPrinter);
  ASSERT_EQ(stored.size(), kDevModeSize);
  EXPECT_EQ(Short(stored, offsetof(DEVMODEW, dmCopies)), 3) << "the printer's DEVMODE asks for the copies";

  std::unique_ptr<MPersistentObject> preferences = Stored(u"366");
  ASSERT_NE(preferences, nullptr);
  std::vector<int32_t> locked;
  GSettingQuery::ForEachChild(preferences->FindById(kLockedFeatures), [&](MPersistentObject* marker) {
    int32_t id = 0;
    if (GSettingQuery::Number(marker, &id)) locked.push_back(id);
  });
  EXPECT_EQ(locked, (std::vector<int32_t>{kCopies}));

  std::unique_ptr<MPersistentObject> changes = Stored(u"DMCQuickset");
  ASSERT_NE(changes, nullptr);
  EXPECT_EQ(GSettingQuery::NumberOr(changes.get(), kCopies, -1), 3);

  // The device sheet's OK from the printers folder restores the factory
  // contexts: the copies go back to the library as the settings hold them.
  qvtest::SetDMCFeature(u"factory/physical/DuplexUnit", u"Installed");
  qvtest::SetDMCFeature(u"factory/printing/Copies", u"1");
  w32test::SetProcessImagePath(u"C:\\WINNT\\EXPLORER.EXE");
  w32test::QueueSheetResult(CPSUI_OK);
  EXPECT_EQ(loaded_.Symbol<PrinterPropertiesProc>("PrinterProperties")(nullptr, printer_), TRUE);
  std::vector<std::u16string> exported;
  for (const auto& [path, option] : qvtest::FakeDMC().exports) exported.push_back(path + u"=" + option);
  EXPECT_NE(std::find(exported.begin(), exported.end(), u"printing/Copies=3"), exported.end())
      << "the copies are exported";
}

}  // namespace copies_exports
}  // namespace

#endif  // QV_SAMPLE_MODEL_FILE
