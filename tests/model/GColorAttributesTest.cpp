/*
 * Tests the colour-code attribute classes and the functions that map their codes through device
 * settings. A table with one row per class drives the shared checks: class id, default code, base
 * ids, the receiver operation that ApplyTo calls, the stored layout and the mapping list.
 * MakeDeviceSettings builds a composite of association lists, which GetDeviceValue and the Map
 * functions search, first by list id and then by code. The fixture nests a colour-control
 * attribute one level inside a settings composite. The getter tests check which attribute form
 * each requested form number reads, and that absent forms answer -1.
 */
#include "model/GColorAttributes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "model/GAttributeComposite.h"
#include "model/GColorSettingGetters.h"
#include "model/GCountedPtr.h"
#include "model/GFeatureIds.h"
#include "model/GStringAttribute.h"
#include "model/GTintwrightAttribute.h"
#include "model/GValueAttribute.h"
#include "model/MAssociationList.h"
#include "model/MPersistentComposite.h"
#include "model/MPersistentAssociation.h"
#include "rw/RWFactory.h"
#include "support/shared/ModelRoundTrip.h"
#include "support/shared/RecordingPeripheral.h"
#include "support/shared/MediaTestSupport.h"

namespace {

using qvtest::MediaBytes;
using qvtest::ModelForm;

const int32_t kSetting = 300;
const int32_t kOtherSetting = 301;
using GFeatureIds::kTintwrightColorSettings;
const int32_t kNoFeature = 0;
using GFeatureIds::kHalftoneCodes;
using GFeatureIds::kColorMapCodes;
using GFeatureIds::kNeutralGraysCodes;
using GFeatureIds::kEdgeControlCodes;
using GFeatureIds::kSRGBCodes;

// One row per class: how to make one, its class, default code, receiver
// operation and mapping list.
struct ColorClass {
  const char* name;
  std::function<GColorCodeAttribute*()> makeDefault;
  // Builds an instance from a code and a pointer to its feature id.
  std::function<GColorCodeAttribute*(int32_t, const int32_t*)> make;
  RWClassID id;
  int16_t defaultValue;
  const char* operation;
  // The id of the association list in the device settings that this class's codes map through.
  int32_t list;
};

template <typename T>
ColorClass Row(const char* name, RWClassID id, int16_t defaultValue, const char* operation, int32_t list) {
  // The lambdas let a loop make every class either by default or with a code and feature id,
  // without naming the type.
  return {name, [] { return new T; }, [](int32_t v, const int32_t* f) { return new T(v, f); }, id, defaultValue,
          operation, list};
}

// GHalftone and GHalftoneEnhanced share class id 790 and the halftone list. GSRGBExtension and
// GSRGBColor share the sRGB list.
const ColorClass kClasses[] = {
    Row<GSRGBExtension>("GSRGBExtension", 1202, 100, "SetSRGBExtension", kSRGBCodes),
    Row<GEdgeControl>("GEdgeControl", 799, 93, "SetEdgeControl", kEdgeControlCodes),
    Row<GSRGBColor>("GSRGBColor", 800, 98, "SetSRGBColor", kSRGBCodes),
    Row<GHalftoneEnhanced>("GHalftoneEnhanced", 790, 40, "SetHalftoneEnhanced", kHalftoneCodes),
    Row<GHalftone>("GHalftone", 790, 40, "SetHalftone", kHalftoneCodes),
    Row<GNeutralGrays>("GNeutralGrays", 798, 70, "SetNeutralGrays", kNeutralGraysCodes),
    Row<GColorMap>("GColorMap", 791, 15, "SetColorMap", kColorMapCodes),
};

// The device configuration: one list per kind mapping code c to 1000 + c,
// for codes 15, 40, 70, 93, 98 and 100; the sRGB list maps only 98 and 100,
// and 101 to a text.
GCountedPtr MakeDeviceSettings() {
  auto* settings = new MPersistentComposite(kNoFeature);
  // Each of these four lists maps every class's default code. Code 41 is in none of them, so tests
  // use it as the unknown code.
  for (int32_t list : {kHalftoneCodes, kColorMapCodes, kNeutralGraysCodes, kEdgeControlCodes}) {
    auto* associations = new MAssociationList(list);
    for (int16_t code : {15, 40, 70, 93, 98, 100})
      associations->Add(new MPersistentAssociation(new GValueAttribute(code, &kNoFeature),
                                                   new GValueAttribute(static_cast<int16_t>(1000 + code), &kNoFeature),
                                                   kNoFeature));
    settings->AddChild(associations);
  }
  // The sRGB list covers the two sRGB defaults, 98 to 1098 and 100 to 1100. Code 101 maps to a
  // string attribute rather than a value.
  auto* srgb = new MAssociationList(kSRGBCodes);
  srgb->Add(new MPersistentAssociation(new GValueAttribute(98, &kNoFeature), new GValueAttribute(1098, &kNoFeature),
                                       kNoFeature));
  srgb->Add(new MPersistentAssociation(new GValueAttribute(100, &kNoFeature), new GValueAttribute(1100, &kNoFeature),
                                       kNoFeature));
  srgb->Add(new MPersistentAssociation(new GValueAttribute(101, &kNoFeature),
                                       new GStringAttribute("sRGB", &kNoFeature), kNoFeature));
  settings->AddChild(srgb);
  return GCountedPtr(settings);
}

TEST(GColorAttributes, EachClassHasItsIdDefaultAndKind) {
  for (const ColorClass& c : kClasses) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<GColorCodeAttribute> attribute(c.makeDefault());
    EXPECT_EQ(attribute->ClassId(), c.id);
    EXPECT_EQ(attribute->GetTypeId(), c.id);
    EXPECT_EQ(attribute->FeatureId(), 0);
    EXPECT_EQ(attribute->GetValue(), c.defaultValue);
    // 754, 753 and 751 are the ids of the base classes every colour class derives from. 757 is one
    // they do not.
    for (RWClassID id : {c.id, RWClassID(754), RWClassID(753), RWClassID(751)}) EXPECT_TRUE(attribute->DerivesFrom(id));
    EXPECT_FALSE(attribute->DerivesFrom(757));
  }
}

TEST(GColorAttributes, ApplyToCallsTheClassesOwnReceiverOperation) {
  for (const ColorClass& c : kClasses) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<GColorCodeAttribute> attribute(c.make(41, &kSetting));
    qvtest::RecordingPeripheral receiver;
    // Setting the recorder's return value to 6 shows that ApplyTo passes the receiver's result
    // through.
    receiver.SetResult(c.operation, 6);
    EXPECT_EQ(attribute->ApplyTo(&receiver), 6);
    ASSERT_EQ(receiver.Calls().size(), 1u);
    EXPECT_EQ(receiver.Calls()[0].operation, c.operation);
    // The receiver gets the attribute itself as the argument, not a copy.
    EXPECT_EQ(receiver.Calls()[0].argument, attribute.get());
  }
}

TEST(GColorAttributes, MatchCompareClassAndCodeButNotFeatureIds) {
  GNeutralGrays a(71, &kSetting);
  GNeutralGrays b(71, &kOtherSetting);
  // The two feature ids differ, yet Matches succeeds, so it ignores the feature id.
  EXPECT_TRUE(a.Matches(&b));
  GNeutralGrays c(72, &kSetting);
  EXPECT_FALSE(a.Matches(&c));
  GEdgeControl d(71, &kSetting);
  // The same code in another class does not match.
  EXPECT_FALSE(a.Matches(&d));
  // Both halftone classes carry id 790: equal codes match.
  GHalftone halftone(40, &kSetting);
  GHalftoneEnhanced enhanced(40, &kSetting);
  // The match compares class ids, so the two classes that share 790 match.
  EXPECT_TRUE(halftone.Matches(&enhanced));
}

TEST(GColorAttributes, CopyAndAssignmentTakeFeatureSerialFlagAndCode) {
  GSRGBColor source(101, &kSetting);
  // The flag is cleared so the check can tell a copied flag from one a fresh object sets.
  source.changed = 0;
  GSRGBColor copy(source);
  EXPECT_EQ(copy.GetValue(), 101);
  EXPECT_EQ(copy.FeatureId(), kSetting);
  EXPECT_EQ(copy.GetSerial(), source.GetSerial());
  EXPECT_EQ(copy.changed, 0);
  GSRGBColor assigned;
  assigned = source;
  EXPECT_EQ(assigned.GetValue(), 101);
  EXPECT_EQ(assigned.FeatureId(), kSetting);
  EXPECT_EQ(assigned.changed, 0);
}

TEST(GColorAttributes, EveryClassRoundTripsAndStoresItsCodeAfterTheRenderBody) {
  for (const ColorClass& c : kClasses) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<GColorCodeAttribute> attribute(c.make(-7, &kSetting));
    // GHalftone is left out of the round trip because it restores as GHalftoneEnhanced.
    if (std::string(c.name) != "GHalftone") qvtest::ExpectRoundTripsInAllForms(*attribute);
    qvtest::ExpectStoredByteCountIsWritten(*attribute);
    attribute->SetSerial(2);
    const std::string expected = MediaBytes()
                                     .Marker()
                                     .U16(c.id)
                                     .Attribute(kSetting, 2)
                                     .U32(1)  // render version
                                     .U32(1)  // own version
                                     .U32(static_cast<uint32_t>(-7))
                                     .Bytes();
    EXPECT_EQ(qvtest::SaveInForm(attribute.get(), ModelForm::kFile), expected);
  }
}

TEST(GColorAttributes, AStoredHalftoneComesBackAsAnEnhancedHalftone) {
  GHalftone halftone(42, &kSetting);
  for (ModelForm form : qvtest::kAllModelForms) {
    SCOPED_TRACE(qvtest::ModelFormName(form));
    // The saved class id 790 restores as the enhanced class in every form. Its ApplyTo then calls
    // the enhanced operation.
    qvtest::ModelRead read = qvtest::RestoreFromForm(qvtest::SaveInForm(&halftone, form), form);
    std::unique_ptr<MPersistentObject> object(read.object);
    auto* restored = dynamic_cast<GHalftoneEnhanced*>(object.get());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetValue(), 42);
    EXPECT_EQ(restored->FeatureId(), kSetting);
    qvtest::RecordingPeripheral receiver;
    restored->ApplyTo(&receiver);
    ASSERT_EQ(receiver.Calls().size(), 1u);
    EXPECT_EQ(receiver.Calls()[0].operation, "SetHalftoneEnhanced");
  }
  // A GHalftone is still made by its name.
  std::unique_ptr<RWCollectable> byName(RWFactoryCreateByStringId(RWStringID("GHalftone")));
  EXPECT_NE(dynamic_cast<GHalftone*>(byName.get()), nullptr);
}

TEST(GColorAttributes, AnotherStoredVersionLeavesTheCode) {
  // Class 799 is GEdgeControl. Its own version here is 2, so the stored 5 is not taken and the
  // default 93 remains.
  const std::string bytes = MediaBytes().Marker().U16(799).Attribute(kSetting, 2).U32(1).U32(2).U32(5).Bytes();
  qvtest::ModelRead read = qvtest::RestoreFromForm(bytes, ModelForm::kFile);
  std::unique_ptr<MPersistentObject> object(read.object);
  auto* restored = dynamic_cast<GEdgeControl*>(object.get());
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->GetValue(), 93);
}

TEST(GColorAttributes, GetDeviceValueMapsTheCodeThroughTheClassesList) {
  GCountedPtr device = MakeDeviceSettings();
  for (const ColorClass& c : kClasses) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<GColorCodeAttribute> known(c.makeDefault());
    // Each default code is in its list, so GEdgeControl's 93 maps to 1093.
    EXPECT_EQ(known->GetDeviceValue(device), 1000 + c.defaultValue);
    std::unique_ptr<GColorCodeAttribute> unknown(c.make(41, &kSetting));
    // Code 41 is in no list, and an empty settings pointer has no lists, so both give 0.
    EXPECT_EQ(unknown->GetDeviceValue(device), 0);
    EXPECT_EQ(known->GetDeviceValue(GCountedPtr()), 0);
  }
  // Without list 545 at all.
  GCountedPtr bare(new MPersistentComposite(kNoFeature));
  EXPECT_EQ(GEdgeControl().GetDeviceValue(bare), 0);
}

TEST(GColorSettingGetters, MapFeatureValueAndStringFollowTheMappingLists) {
  GCountedPtr device = MakeDeviceSettings();
  EXPECT_EQ(MapHalftoneCode(device, 40), 1040);
  EXPECT_EQ(MapColorMapCode(device, 15), 1015);
  EXPECT_EQ(MapNeutralGraysCode(device, 70), 1070);
  EXPECT_EQ(MapEdgeControlCode(device, 93), 1093);
  EXPECT_EQ(MapSRGBCode(device, 98), 1098);
  // 101 maps to a string, and the numeric mapping answers 0 for it.
  EXPECT_EQ(MapSRGBCode(device, 101), 0);  // the value is a text
  EXPECT_EQ(MapHalftoneCode(device, 41), 0);
  // 599 is a list id the device settings lack.
  const int32_t missing = 599;
  EXPECT_EQ(MapFeatureValue(&missing, device, 40), 0);

  RWCString text("stale");
  // The string getter overwrites "stale" with the mapped text. For a numeric value or a missing
  // list, it leaves the string empty.
  GetMappedFeatureString(&text, &kSRGBCodes, device, 101);
  EXPECT_EQ(text, "sRGB");
  GetMappedFeatureString(&text, &kSRGBCodes, device, 98);  // a value, not a text
  EXPECT_EQ(text.Length(), 0u);
  text = "stale";
  GetMappedFeatureString(&text, &missing, device, 101);
  EXPECT_EQ(text.Length(), 0u);
}

// Document settings holding the colour-control attribute in one form,
// nested one level down as the settings tree has it.
class ColorSettingsTest : public ::testing::Test {
 protected:
  // Wraps the attribute in a group composite and adds the group to the root settings, so getters
  // must search one level down.
  GAttributeComposite* With(GTintwrightAttribute* attribute) {
    auto* group = new GAttributeComposite(&kOtherSetting);
    group->AddChild(attribute);
    settings_.AddChild(group);
    return &settings_;
  }
  GAttributeComposite settings_{&kNoFeature};
};

TEST_F(ColorSettingsTest, TheCodeGettersAnswerMinusOneWithoutTheAttribute) {
  // Only a plain value attribute sits in the settings, so every colour-control getter answers -1,
  // as they do for null settings.
  settings_.AddChild(new GValueAttribute(3, &kSetting));
  EXPECT_EQ(GetTintwrightSetting(0, 0, &settings_), -1);
  EXPECT_EQ(GetTintwrightEnhancedSetting(0, 0, &settings_), -1);
  EXPECT_EQ(GetTintwrightCode(0, 0, &settings_), -1);
  EXPECT_EQ(GetEdgeControlSetting(3, &settings_), -1);
  EXPECT_EQ(GetTextSettingA(nullptr), -1);
}

TEST_F(ColorSettingsTest, TheEnhancedFormAnswersTheFormThreeGetters) {
  // The enhanced form with its default codes.
  GAttributeComposite* settings = With(new GTintwrightEnhancedAttribute(&kTintwrightColorSettings));
  const struct {
    const char* name;
    int16_t (*getter)(int, GAttributeComposite*);
    int16_t expected;
  } cases[] = {
      {"text halftone", &GetTextHalftone, 41},           {"graphics halftone", &GetGraphicsHalftone, 51},
      {"photo halftone", &GetPhotoHalftone, 61},         {"text grays", &GetTextNeutralGrays, 70},
      {"graphics grays", &GetGraphicsNeutralGrays, 80},  {"photo grays", &GetPhotoNeutralGrays, 91},
      {"edge control", &GetEdgeControlSetting, 95},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Form 3 reads the enhanced attribute.
    EXPECT_EQ(c.getter(3, settings), c.expected);
    // Any other form asks for the version-2 form, which is not there.
    EXPECT_EQ(c.getter(4, settings), -1);
  }
  // Only the enhanced form carries the RGB colour setting, and only the version-2 form carries the
  // per-kind sRGB codes.
  EXPECT_EQ(GetRGBColorSetting(settings), 98);
  EXPECT_EQ(GetTextSRGBColor(settings), -1);
  // The first two codes come from the base part of the enhanced form.
  EXPECT_EQ(GetTextSettingA(settings), 15);
  EXPECT_EQ(GetGraphicsSettingA(settings), 21);
  EXPECT_EQ(GetPhotoSettingA(settings), 31);
  EXPECT_EQ(GetTextSettingB(settings), 40);
  EXPECT_EQ(GetGraphicsSettingB(settings), 50);
  EXPECT_EQ(GetPhotoSettingB(settings), 62);
}

TEST_F(ColorSettingsTest, TheVersion2FormAnswersTheOtherFormsGetters) {
  GAttributeComposite* settings =
      With(new GTintwrightEnhancedAttributeVer2(&kTintwrightColorSettings, 71, 42, 101, 81, 52, 104, 90, 60, 107, 96));
  const struct {
    const char* name;
    int16_t (*getter)(int, GAttributeComposite*);
    int16_t expected;
  } cases[] = {
      {"text halftone", &GetTextHalftone, 42},           {"graphics halftone", &GetGraphicsHalftone, 52},
      {"photo halftone", &GetPhotoHalftone, 60},         {"text grays", &GetTextNeutralGrays, 71},
      {"graphics grays", &GetGraphicsNeutralGrays, 81},  {"photo grays", &GetPhotoNeutralGrays, 90},
      {"edge control", &GetEdgeControlSetting, 96},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.getter(4, settings), c.expected);
    // Form 0 reads the version-2 attribute just as form 4 does.
    EXPECT_EQ(c.getter(0, settings), c.expected);
    // Form 3 asks for the enhanced form, which is not there.
    EXPECT_EQ(c.getter(3, settings), -1);
  }
  EXPECT_EQ(GetTextSRGBColor(settings), 101);
  EXPECT_EQ(GetGraphicsSRGBColor(settings), 104);
  EXPECT_EQ(GetPhotoSRGBColor(settings), 107);
  EXPECT_EQ(GetRGBColorSetting(settings), -1);
}

TEST_F(ColorSettingsTest, TheDefaultVersion2PhotoHalftoneIs61) {
  GAttributeComposite* settings = With(new GTintwrightEnhancedAttributeVer2(&kTintwrightColorSettings));
  // With no codes given, the version-2 photo halftone defaults to 61.
  EXPECT_EQ(GetPhotoHalftone(4, settings), 61);
  EXPECT_EQ(GetTintwrightCode(2, 3, settings), 106);
  EXPECT_EQ(GetTintwrightCode(0, 4, settings), -1);
}

TEST_F(ColorSettingsTest, TheFirstFormAnswersOnlyItsTwoCodes) {
  // The first form carries the six A and B codes for text, graphics and photo.
  GAttributeComposite* settings = With(new GTintwrightAttribute(&kTintwrightColorSettings, 1, 2, 3, 4, 5, 200));
  EXPECT_EQ(GetTextSettingA(settings), 1);
  EXPECT_EQ(GetGraphicsSettingB(settings), 4);
  EXPECT_EQ(GetPhotoSettingB(settings), 200);
  // The first form has none of the enhanced codes, so the form-specific getters answer -1.
  EXPECT_EQ(GetTintwrightSetting(3, 0, settings), -1);
  EXPECT_EQ(GetEdgeControlSetting(3, settings), -1);
  EXPECT_EQ(GetPhotoHalftone(4, settings), -1);
}

}  // namespace
