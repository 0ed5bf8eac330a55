// The job's options where settings made from a DEVMODE keep them, with the
// job's own settings: text as black changes the colour of the watermark the
// document events draw on each page, and the configuration library's
// administrator sets print colour as gray and the quality preset's text as
// black on the printer at its set-up. The module is loaded with dlopen on
// the sample data file, changed in one point per test; the tests read only
// what the module drew or wrote.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "driver/GSettingValue.h"
#include "model/GAttributeComposite.h"
#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GPeripheral.h"
#include "model/GSettingQuery.h"
#include "model/GState.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "support/shared/FakeConfigLibrary.h"
#include "support/shared/ModuleExportTypes.h"
#include "support/shared/SampleModuleTest.h"
#include "support/shared/StoredPrinterObject.h"
#include "win32/DevMode.h"
#include "win32/DriverUI.h"
#include "win32/Gdi.h"
#include "win32/Module.h"
#include "win32/Spooler.h"
#include "w32test/Testing.h"

#ifdef QV_SAMPLE_MODEL_FILE

namespace {
namespace job_options_exports {

using namespace qvtest::exports;

using namespace GFeatureIds;

constexpr const char16_t* kPrinter = u"Print Room";

// The entry of a group (or state) with that id, found or added as a value.
bool SetValue(MPersistentObject* group, int32_t id, int16_t value) {
  auto* composite = dynamic_cast<GAttributeComposite*>(group);
  if (composite == nullptr) return false;
  if (auto* held = dynamic_cast<GValueAttribute*>(composite->FindById(id))) {
    held->SetValue(value);
    return true;
  }
  composite->AddChild(new GValueAttribute(value, &id));
  return true;
}

// The default job settings of the sample printer, which settings made from
// its DEVMODE copy into their job group.
MPersistentObject* DefaultJobSettings(GPeripheral* printer) {
  return GSettingValue::Find(printer->GetDefaultState(), kJobSettings);
}

class JobOptionsExportsTest : public qvtest::SampleModuleTest {
 protected:
  JobOptionsExportsTest() : SampleModuleTest(kPrinter) {}
};

// The sample printer with its "Draft" watermark chosen for every page, in
// red at shade 100, and text as black as the job's setting says.
std::function<bool(GPeripheral*)> RedDraftWithTextAsBlack(int16_t textAsBlack) {
  return [textAsBlack](GPeripheral* printer) {
    GConfiguration* configuration = printer->GetConfiguration();
    MPersistentObject* driver = GSettingValue::Find(configuration, kDriverConfiguration);
    MPersistentObject* selection = GSettingValue::Find(GSettingValue::Find(driver, kDocumentSettings2), kWatermarks);
    auto* chosen = dynamic_cast<GStringAttribute*>(GSettingValue::Find(selection, kSelectedWatermark));
    MPersistentObject* pool = GSettingValue::Find(GSettingValue::Find(driver, kDriverPreferences), kWatermarkPool);
    MPersistentObject* draft = nullptr;
    GSettingQuery::ForEachChild(pool, [&](MPersistentObject* record) {
      RWCString name;
      if (GSettingQuery::TextAt(record, kWatermarkName, &name) && name == RWCString("Draft")) draft = record;
      return draft == nullptr;
    });
    if (chosen == nullptr || draft == nullptr) return false;
    chosen->SetString(RWCString("Draft"));
    return SetValue(selection, kWMFirstPageOnly, 0) && SetValue(draft, kWMRed, 1) && SetValue(draft, kWMGreen, 0) &&
           SetValue(draft, kWMBlue, 0) && SetValue(draft, kWMShadeLevel, 100) &&
           SetValue(DefaultJobSettings(printer), kTextAsBlack, textAsBlack);
  };
}

// Text as black, kept with the job's own settings as the DEVMODE brings
// it, prints the red watermark in the gray of its shade.
struct WatermarkColourCase {
  int16_t textAsBlack;
  COLORREF colour;
};

class WatermarkColourTest : public JobOptionsExportsTest,
                            public ::testing::WithParamInterface<WatermarkColourCase> {};

TEST_P(WatermarkColourTest, TextAsBlackPrintsTheWatermarkInGray) {
  ASSERT_NO_FATAL_FAILURE(Install(RedDraftWithTextAsBlack(GetParam().textAsBlack)));
  std::vector<w32test::TextOutRecord> texts;
  PrintOnePage(DevMode(DM_COPY), [&texts](HDC dc) { texts = w32test::DcTexts(dc); });
  ASSERT_EQ(texts.size(), 1u) << "the watermark";
  EXPECT_EQ(texts[0].text, u"Draft");
  EXPECT_EQ(texts[0].colour, GetParam().colour);
}

INSTANTIATE_TEST_SUITE_P(TextAsBlack, WatermarkColourTest,
                         ::testing::Values(WatermarkColourCase{0, RGB(255, 100, 100)},
                                           WatermarkColourCase{1, RGB(100, 100, 100)}),
                         [](const ::testing::TestParamInfo<WatermarkColourCase>& info) {
                           return info.param.textAsBlack != 0 ? std::string("On") : std::string("Off");
                         });

// The sample printer, made to take its defaults from the configuration
// library, with print colour as gray among its job settings (off) and its
// best quality preset printing text as black.
bool LibraryDefaultsWithColourAsGray(GPeripheral* printer) {
  GConfiguration* configuration = printer->GetConfiguration();
  return SetValue(GSettingValue::Find(configuration, kDriverConfiguration), kConfigurationLibrary, 1) &&
         SetValue(DefaultJobSettings(printer), kPrintColorAsGray, 0) &&
         SetValue(GSettingValue::Find(configuration, kPrintQualityPresetBest), kPresetTextAsBlack, 1);
}

// The administrator's print colour as gray and best quality reach the
// printer at its set-up: the settings the module keeps for the printer
// take them, and the device sheet's factory restore gives them back.
TEST_F(JobOptionsExportsTest, TheConfigurationLibrarySetsColourAsGrayAndTheQualityPreset) {
  ASSERT_NO_FATAL_FAILURE(Install(&LibraryDefaultsWithColourAsGray));
  qvtest::InstallFakeConfigLibrary(qvtest::kSampleDriverDirectory);
  qvtest::SetDMCFeature(u"physical/DuplexUnit", u"Installed");
  qvtest::SetDMCFeature(u"printing/PrintColorAsGray", u"Enable");
  qvtest::SetDMCFeature(u"printing/PrintQuality", u"Best");
  ASSERT_EQ(SetUpPrinter(), TRUE);

  std::unique_ptr<MPersistentObject> changes = qvtest::StoredObject(kPrinter, u"DMCQuickset");
  ASSERT_NE(changes, nullptr);
  EXPECT_EQ(GSettingQuery::NumberOr(changes.get(), kPrintColorAsGray, -1), 1);
  EXPECT_EQ(GSettingQuery::NumberOr(changes.get(), kTextAsBlack, -1), 1) << "the best preset's text as black";
}

}  // namespace job_options_exports
}  // namespace

#endif  // QV_SAMPLE_MODEL_FILE
