// The colour-control filter: which attributes each kind of drawing and each
// page start receives in each mode, when the filter stays out of a
// document, and its stored form.
#include "printpath/filters/GTintwrightFilter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graphics/GGraphic.h"
#include "graphics/GPathGraphic.h"
#include "graphics/GRasterGraphic.h"
#include "graphics/GShapeGraphic.h"
#include "graphics/GTextStringGraphic.h"
#include "model/GColorAttributes.h"
#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GState.h"
#include "model/GTintwrightAttribute.h"
#include "model/GValueAttribute.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GPageCommand.h"
#include "support/shared/ExtensionTestSupport.h"
#include "support/shared/ModelRoundTrip.h"
#include "support/shared/PrinterInstanceTestSupport.h"
#include "support/shared/StoredBody.h"

namespace {

using qvtest::ExtTestCommand;

GConfiguration* ColourDevice(int16_t value) {
  auto* configuration = new GConfiguration(GFeatureIds::kPeripheralConfiguration);
  const int32_t id = GFeatureIds::kColorDevice;
  configuration->AddChild(new GValueAttribute(value, &id));
  return configuration;
}

// Document settings whose colour-control attribute is the one given (none
// when null).
GState* DocumentSettings(GAttribute* colourControl) {
  const int32_t id = GFeatureIds::kJobSettings;
  auto* settings = new GState(&id);
  if (colourControl != nullptr) settings->AddChild(colourControl);
  return settings;
}

// Colour-map codes 11, 12, 13 and halftone codes 21, 22, 23 for text,
// graphics and images.
GTintwrightAttribute* BasicCodes() {
  return new GTintwrightAttribute(&GFeatureIds::kTintwrightColorSettings, 11, 21, 12, 22, 13, 23);
}

int CodeOf(GState* settings, RWClassID classId) {
  auto* attribute = dynamic_cast<GColorCodeAttribute*>(settings != nullptr ? settings->FindByClass(classId) : nullptr);
  return attribute != nullptr ? attribute->GetValue() : -999;
}

class TintwrightJobTest : public ::testing::Test {
 protected:
  void Start(GTintwrightFilter& filter, GAttribute* colourControl, int16_t colourDevice = 0) {
    instance_ = std::make_unique<qvtest::PrinterConfiguredInstance>(ColourDevice(colourDevice));
    filter.RebuildCurrentState();
    GCountedPtr start(new GDocumentStart(RWWString(u"doc"), RWCString(), RWWString(u"FILE:"), instance_.get(),
                                         DocumentSettings(colourControl)));
    filter.Send(static_cast<GCommand*>(start.Pointee()));
  }
  // A command of the class through the filter; its settings afterwards.
  GState* Through(GTintwrightFilter& filter, RWClassID classId, GAttribute* brought = nullptr) {
    auto* command = new ExtTestCommand(classId);
    if (brought != nullptr) command->GetSettings()->AddChild(brought);
    kept_ = filter.Send(command);
    return static_cast<GCommand*>(kept_.Pointee())->GetSettings();
  }
  std::unique_ptr<qvtest::PrinterConfiguredInstance> instance_;
  GCountedPtr kept_;
};

TEST_F(TintwrightJobTest, EachKindOfDrawingGetsTheCodesOfItsObjectType) {
  GTintwrightFilter filter(GTintwrightFilter::kPerGraphic);
  Start(filter, BasicCodes());
  ASSERT_EQ(filter.IsActive(), 1);
  ASSERT_TRUE(filter.HasCodes());
  struct Case {
    RWClassID classId;
    int halftone;
    int colorMap;
  } cases[] = {
      {GRectangleGraphicClassId, 22, 12}, {GPathGraphicClassId, 22, 12}, {GGraphicCompositeClassId, 22, 12},
      {651, 22, 12},  {663, 22, 12},   {702, 22, 12},
      {GRasterGraphicClassId, 23, 13},
      {GTextStringGraphicClassId, 21, 11}, {801, 21, 11},
      // A pre-scaled raster, a page end and classes next to the shape
      // range get nothing.
      {GPreScaledRasterGraphicClassId, -999, -999}, {GPageEndClassId, -999, -999}, {650, -999, -999},
      {664, -999, -999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.classId);
    GState* settings = Through(filter, c.classId);
    EXPECT_EQ(CodeOf(settings, GHalftoneClassId), c.halftone);
    EXPECT_EQ(CodeOf(settings, GColorMapClassId), c.colorMap);
  }
  // What a drawing brought along wins; the missing half is added.
  const int32_t noId = 0;
  GState* settings = Through(filter, GRectangleGraphicClassId, new GHalftoneEnhanced(5, &noId));
  EXPECT_EQ(CodeOf(settings, GHalftoneClassId), 5);
  EXPECT_EQ(CodeOf(settings, GColorMapClassId), 12);
  // A drawing without settings passes as it is.
  GCountedPtr bare(new ExtTestCommand(GRectangleGraphicClassId, false));
  GCountedPtr out = filter.Send(static_cast<GCommand*>(bare.Pointee()));
  EXPECT_EQ(out.Pointee(), bare.Pointee());
  EXPECT_EQ(static_cast<GCommand*>(out.Pointee())->GetSettings(), nullptr);
}

TEST_F(TintwrightJobTest, EnhancedModesGiveEveryPageStartAFreshCopyOfTheDocumentsCodes) {
  {
    GTintwrightFilter filter(GTintwrightFilter::kEnhanced);
    const int32_t id = GFeatureIds::kTintwrightColorSettings;
    Start(filter, new GTintwrightEnhancedAttribute(&id, 1, 2, 3, 4, 5, 6, 7, 8));
    // The page's own attribute is replaced.
    GState* settings = Through(filter, GPageStartClassId, new GTintwrightEnhancedAttribute(&id));
    auto* attribute = dynamic_cast<GTintwrightEnhancedAttribute*>(settings->FindById(id));
    ASSERT_NE(attribute, nullptr);
    EXPECT_EQ(settings->GetEntryCount(), 1);
    unsigned char code = 0;
    const int expected[4][3] = {{1, 3, 5}, {2, 4, 6}, {7, 7, 7}, {8, 8, 8}};
    for (int selector = 0; selector < 4; ++selector)
      for (int type = 0; type < 3; ++type) {
        const int asked = selector < 2 ? type : 3;
        ASSERT_EQ(attribute->GetEnhancedSetting(asked, selector, &code), 1);
        EXPECT_EQ(code, expected[selector][type]) << selector << " " << type;
      }
    // Drawings are left to the page's attribute.
    EXPECT_EQ(CodeOf(Through(filter, GRectangleGraphicClassId), GHalftoneClassId), -999);
  }
  {
    GTintwrightFilter filter(GTintwrightFilter::kEnhancedSecondForm);
    const int32_t id = GFeatureIds::kTintwrightColorSettings;
    Start(filter, new GTintwrightEnhancedAttributeVer2(&id, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10));
    auto* attribute =
        dynamic_cast<GTintwrightEnhancedAttributeVer2*>(Through(filter, GPageStartClassId)->FindById(id));
    ASSERT_NE(attribute, nullptr);
    unsigned char code = 0;
    const int expected[4][3] = {{1, 4, 7}, {2, 5, 8}, {10, 10, 10}, {3, 6, 9}};
    for (int kind = 0; kind < 4; ++kind)
      for (int type = 0; type < 3; ++type) {
        ASSERT_EQ(attribute->GetCode(kind == 2 ? 3 : type, kind, &code), 1);
        EXPECT_EQ(code, expected[kind][type]) << kind << " " << type;
      }
  }
  {
    // No colour-control setting at all: every code is the missing value.
    GTintwrightFilter filter(GTintwrightFilter::kEnhanced);
    Start(filter, nullptr);
    auto* attribute = dynamic_cast<GTintwrightEnhancedAttribute*>(
        Through(filter, GPageStartClassId)->FindById(GFeatureIds::kTintwrightColorSettings));
    ASSERT_NE(attribute, nullptr);
    unsigned char code = 0;
    attribute->GetEnhancedSetting(3, 2, &code);
    EXPECT_EQ(code, 0xFF);
  }
}

TEST_F(TintwrightJobTest, ADocumentWhoseCodesCannotBeReadIsLeftAlone) {
  // Mode 0 stays out of every document.
  GTintwrightFilter inactive;
  Start(inactive, BasicCodes());
  EXPECT_EQ(inactive.IsActive(), 0);
  // A printer whose colour-device value is neither 0 nor 1: nothing is
  // read, and nothing is added on codes that nothing set.
  GTintwrightFilter filter(GTintwrightFilter::kPerGraphic);
  Start(filter, BasicCodes(), 2);
  EXPECT_FALSE(filter.HasCodes());
  EXPECT_EQ(filter.IsConfigured(), 1);
  EXPECT_EQ(filter.IsActive(), 0);
  // The next document on a printer that can says its codes again.
  Start(filter, BasicCodes(), 1);
  EXPECT_EQ(filter.IsActive(), 1);
  EXPECT_EQ(CodeOf(Through(filter, GRasterGraphicClassId), GHalftoneClassId), 23);
  GCountedPtr end(new GDocumentEnd);
  filter.Send(static_cast<GCommand*>(end.Pointee()));
  EXPECT_EQ(filter.IsConfigured(), 0);
}

TEST(GTintwrightFilterTest, TheStoredFormIsVersionThreeAndTheModeAsAShort) {
  GTintwrightFilter filter(GTintwrightFilter::kEnhanced);
  qvtest::ExpectStoredByteCountIsWritten(filter);
  // The peripheral part, then 4 + 2 bytes.
  qvtest::ExtTestPeripheral peripheral(0);
  EXPECT_EQ(filter.StoredByteCount(), peripheral.StoredByteCount() + 6);
  qvtest::ExpectRoundTripsInAllForms(filter);
  qvtest::ModelRead restored = qvtest::RestoreFromForm(qvtest::SaveInForm(&filter, qvtest::ModelForm::kNativeBinary),
                                                       qvtest::ModelForm::kNativeBinary);
  GCountedPtr copy(restored.object);
  auto* read = dynamic_cast<GTintwrightFilter*>(copy.Pointee());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetModeValue(), GTintwrightFilter::kEnhanced);
  // A copy keeps the mode and starts unconfigured.
  GTintwrightFilter clone(*read);
  EXPECT_EQ(clone.GetModeValue(), GTintwrightFilter::kEnhanced);
  EXPECT_EQ(clone.IsConfigured(), 0);
  // A body of another version leaves the mode as it was.
  std::string bytes = qvtest::SaveInForm(&filter, qvtest::ModelForm::kFile);
  const std::string tail = qvtest::StoredBody().U32(3).U16(3).Bytes();
  ASSERT_EQ(bytes.compare(bytes.size() - tail.size(), tail.size(), tail), 0);
  bytes.replace(bytes.size() - tail.size(), tail.size(), qvtest::StoredBody().U32(2).U16(1).Bytes());
  qvtest::ModelRead older = qvtest::RestoreFromForm(bytes, qvtest::ModelForm::kFile);
  GCountedPtr olderCopy(older.object);
  auto* olderRead = dynamic_cast<GTintwrightFilter*>(olderCopy.Pointee());
  ASSERT_NE(olderRead, nullptr);
  EXPECT_EQ(olderRead->GetModeValue(), GTintwrightFilter::kInactive);
}

}  // namespace
