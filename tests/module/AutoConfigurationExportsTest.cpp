// The auto-configuration of a new printer as the spooler runs it: the module
// is loaded as the host loads it, through the platform's loader from its
// image (so that the UI provider the sample model names, "QVUI.DLL", is the
// module itself with its exports), and the printer's set-up asks the agent
// for the printer's options. What the agent reported reaches the printer's
// stored installable options through the provider's UI_CONFIGTOSETTINGS.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/GSettingQuery.h"
#include "support/shared/FakeAgent.h"
#include "support/shared/FakeCompanionModules.h"
#include "support/shared/LoadedModule.h"
#include "support/shared/ModuleExportTypes.h"
#include "support/shared/StoredPrinterObject.h"
#include "model/GFeatureIds.h"
#include "win32/DevMode.h"
#include "win32/Module.h"
#include "win32/Spooler.h"
#include "w32test/Testing.h"

#ifdef QV_SAMPLE_MODEL_FILE

namespace {
namespace auto_configuration_exports {

using namespace qvtest::exports;

using namespace GFeatureIds;

using qvtest::kSampleDataFile;
using qvtest::kSampleDriverDirectory;
using qvtest::kSampleModulePath;
constexpr const char16_t* kPrinter = u"Front Desk";

constexpr WORD DC_BINS = 6, DC_BINNAMES = 12;
constexpr size_t kBinNameLength = 24;

class AutoConfigurationExportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w32test::Reset();
    const std::string model = qvtest::ReadHostFile(QV_SAMPLE_MODEL_FILE);
    ASSERT_GT(model.size(), 100u) << QV_SAMPLE_MODEL_FILE;
    ASSERT_TRUE(w32test::PutFile(kSampleDataFile, model));
    qvtest::AddSamplePrinter(kPrinter, kSampleDriverDirectory, kSampleDataFile);
    w32host::SetModuleImage(kSampleModulePath, QV_MODULE_FILE);
  }
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
    EXPECT_TRUE(qvtest::LetKeeperGo(kSampleModulePath, 0)) << "the module is not let go";
    w32test::Reset();
  }

  HMODULE module_ = nullptr;
};

TEST_F(AutoConfigurationExportsTest, WhatTheAgentReportsReachesTheStoredOptions) {
  qvtest::InstallMiniInstaller(kSampleDriverDirectory);
  qvtest::FakeAgent agent(kPrinter);
  agent.Start();
  agent.AnswerText(u"MODEL_NAME", u"QUARRIN 4700DN");
  agent.AnswerDword(u"HOST-APPLICATION-AVAILABLE-MEMORY", 20975000);  // 2000 units of 10485 bytes
  agent.AnswerDword(u"hrDiskStorageMedia1", 3);                       // a hard disk
  agent.AnswerText(u"PHD1-MODEL", u"K5201");  // the 2000-sheet tray
  agent.AnswerText(u"PHD2-MODEL", u"K5203");  // the mailbox
  agent.AnswerText(u"MEDIA1-NAME", u"Bond");
  agent.AnswerText(u"MEDIA2-NAME", u"Recycled Blue");

  module_ = LoadLibraryW(kSampleModulePath);
  ASSERT_NE(module_, nullptr) << GetLastError();
  auto event = reinterpret_cast<PrinterEventProc>(GetProcAddress(module_, "DrvPrinterEvent"));
  ASSERT_NE(event, nullptr);
  std::u16string name(kPrinter);
  EXPECT_EQ(event(name.data(), 3, 0, 0), TRUE);
  EXPECT_EQ(agent.wakes, 1);

  std::unique_ptr<MPersistentObject> options = qvtest::StoredObject(kPrinter, u"365");
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(GSettingQuery::NumberOr(options.get(), kAutoConfigurationState, -1), 2);
  EXPECT_EQ(GSettingQuery::NumberOr(options.get(), kDriverWorkSpace, -1), 2000);
  EXPECT_EQ(GSettingQuery::NumberOr(options.get(), kPrinterHardDisk, -1), 1);
  RWCString text;
  EXPECT_TRUE(GSettingQuery::TextAt(options.get(), kOptionalPaperSources, &text));
  EXPECT_EQ(text, RWCString("K5201"));
  EXPECT_TRUE(GSettingQuery::TextAt(options.get(), kAccessoryOutputBins, &text));
  EXPECT_EQ(text, RWCString("K5203"));
  std::vector<std::string> media;
  GSettingQuery::ForEachChild(GSettingQuery::Find(options.get(), kDiscoveredMediaNames), [&](MPersistentObject* entry) {
    RWCString medium;
    if (GSettingQuery::Text(entry, &medium)) media.emplace_back(medium.Data());
  });
  EXPECT_EQ(media, (std::vector<std::string>{"Bond", "Recycled Blue"}));

  // The reported media are sources of the bin list (the sample offers its
  // types there), each under the name the printer gave it.
  auto capabilities = reinterpret_cast<DeviceCapabilitiesProc>(GetProcAddress(module_, "DrvDeviceCapabilities"));
  ASSERT_NE(capabilities, nullptr);
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(kPrinter, &printer, nullptr));
  const LONG bins = capabilities(printer, name.data(), DC_BINS, nullptr, nullptr);
  ASSERT_GT(bins, 2);
  std::vector<WORD> codes(static_cast<size_t>(bins));
  EXPECT_EQ(capabilities(printer, name.data(), DC_BINS, codes.data(), nullptr), bins);
  ASSERT_EQ(capabilities(printer, name.data(), DC_BINNAMES, nullptr, nullptr), bins);
  std::vector<char16_t> names(static_cast<size_t>(bins) * kBinNameLength);
  EXPECT_EQ(capabilities(printer, name.data(), DC_BINNAMES, names.data(), nullptr), bins);
  ClosePrinter(printer);
  std::vector<std::u16string> listed;
  for (LONG i = 0; i < bins; ++i) listed.emplace_back(&names[static_cast<size_t>(i) * kBinNameLength]);
  EXPECT_EQ(listed[static_cast<size_t>(bins) - 2], u"Bond");
  EXPECT_EQ(listed[static_cast<size_t>(bins) - 1], u"Recycled Blue");
  EXPECT_EQ(codes[static_cast<size_t>(bins) - 2] + 1, codes[static_cast<size_t>(bins) - 1]);
}

}  // namespace auto_configuration_exports
}  // namespace

#endif  // QV_SAMPLE_MODEL_FILE
