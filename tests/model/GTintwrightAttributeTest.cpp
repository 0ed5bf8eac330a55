/*
 * Checks the three tintwright attribute forms: the plain one built from six codes, the enhanced
 * form and its version 2. Codes are read and written by object type (0 to 2) and by selector or
 * kind, both through the inherited GetSetting/SetSetting and through each form's own accessors,
 * and refused pairs must leave the output untouched. The later tests cover how Matches and
 * SameSettings compare, how copying differs from assignment, the class identities, the stored byte
 * layout, and round trips through every model form, including a restore whose stored version is
 * not 1.
 */
#include "model/GTintwrightAttribute.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/GFeatureIds.h"
#include "support/shared/ModelRoundTrip.h"
#include "support/shared/RecordingPeripheral.h"
#include "support/shared/MediaTestSupport.h"

namespace {

using qvtest::MediaBytes;
using qvtest::ModelForm;

using GFeatureIds::kTintwrightColorSettings;
using GFeatureIds::kTintwrightShifted;
// A feature id that differs from both tintwright ids, used to show that Matches also compares
// feature ids while SameSettings does not.
const int32_t kOther = 296;

TEST(GTintwrightAttribute, GetSettingReadsTheTwoCodesOfTheThreeObjectTypes) {
  // The six codes go in as one pair per object type: type 0 gets 1 and 2, type 1 gets 3 and 4,
  // type 2 gets 5 and 6. For each accepted case the code is therefore 2*type + which + 1, for
  // example type 1, which 1 gives 4.
  GTintwrightAttribute attribute(&kTintwrightColorSettings, 1, 2, 3, 4, 5, 6);
  const struct {
    int type, which, ok;
    unsigned char code;
  } cases[] = {{0, 0, 1, 1}, {0, 1, 1, 2}, {1, 0, 1, 3}, {1, 1, 1, 4}, {2, 0, 1, 5},  {2, 1, 1, 6},
               {3, 0, 0, 0}, {0, 2, 0, 0}, {-1, 0, 0, 0}, {0, -1, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.which);
    // 0xEE is a sentinel: a refused call, with type outside 0..2 or which outside 0..1, must
    // return 0 and leave it as it was.
    unsigned char out = 0xEE;
    EXPECT_EQ(attribute.GetSetting(c.type, c.which, &out), c.ok);
    EXPECT_EQ(out, c.ok ? c.code : 0xEE);
    // SetSetting accepts and refuses exactly the same pairs as GetSetting, and an accepted write
    // of 77 must read back.
    EXPECT_EQ(attribute.SetSetting(c.type, c.which, 77), c.ok);
    if (c.ok) {
      attribute.GetSetting(c.type, c.which, &out);
      EXPECT_EQ(out, 77);
    }
  }
}

TEST(GTintwrightAttribute, EnhancedSelectorsAndVersion2KindsAndTheirRanges) {
  GTintwrightEnhancedAttribute enhanced(&kTintwrightColorSettings);
  GTintwrightEnhancedAttributeVer2 ver2(&kTintwrightColorSettings);
  const struct {
    int type, code, ok;
    // Both forms share the defaults for selectors or kinds 0 and 1. Kind 2 is one code that can be
    // read under any type from 0 to 3 (each gives 95). Type 3 with kind 0 or 1 is refused, as are
    // type 4, negative values and code 4.
    unsigned char enhanced, ver2;
  } cases[] = {
      {0, 0, 1, 70, 70},  {1, 0, 1, 80, 80},  {2, 0, 1, 91, 91},   {0, 1, 1, 41, 41}, {1, 1, 1, 51, 51},
      {2, 1, 1, 61, 61},  {3, 2, 1, 95, 95},  {0, 2, 1, 95, 95},   {3, 0, 0, 0, 0},   {3, 1, 0, 0, 0},
      {4, 2, 0, 0, 0},    {-1, 2, 0, 0, 0},   {0, 4, 0, 0, 0},     {0, -1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.code);
    unsigned char out = 0xEE;
    EXPECT_EQ(enhanced.GetEnhancedSetting(c.type, c.code, &out), c.ok);
    EXPECT_EQ(out, c.ok ? c.enhanced : 0xEE);
    out = 0xEE;
    EXPECT_EQ(ver2.GetCode(c.type, c.code, &out), c.ok);
    EXPECT_EQ(out, c.ok ? c.ver2 : 0xEE);
  }
  // Selector / kind 3 is the RGB colour of all objects in the enhanced form
  // and the per-type sRGB colour in version 2.
  unsigned char out = 0;
  // Under the enhanced form, type 3 reads 98 and type 1 is accepted as well. Under version 2, type
  // 2 reads 106, type 0 reads 100 and type 3 is refused.
  EXPECT_EQ(enhanced.GetEnhancedSetting(3, 3, &out), 1);
  EXPECT_EQ(out, 98);
  EXPECT_EQ(enhanced.GetEnhancedSetting(1, 3, &out), 1);
  EXPECT_EQ(ver2.GetCode(2, 3, &out), 1);
  EXPECT_EQ(out, 106);
  EXPECT_EQ(ver2.GetCode(0, 3, &out), 1);
  EXPECT_EQ(out, 100);
  EXPECT_EQ(ver2.GetCode(3, 3, &out), 0);

  // Kind 2 written through type 3 reads back as 96 through type 0, so it is a single value
  // whatever type names it. The refusals on write match those on read.
  EXPECT_EQ(enhanced.SetEnhancedSetting(3, 2, 96), 1);
  EXPECT_EQ(enhanced.SetEnhancedSetting(3, 0, 1), 0);
  EXPECT_EQ(ver2.SetCode(1, 3, 104), 1);
  EXPECT_EQ(ver2.SetCode(3, 3, 1), 0);
  enhanced.GetEnhancedSetting(0, 2, &out);
  EXPECT_EQ(out, 96);
  ver2.GetCode(1, 3, &out);
  EXPECT_EQ(out, 104);
}

// The enhanced forms fill their inherited six codes from the feature id. The first codes are 15,
// 21 and 31 under the colour-settings id and 16, 22 and 32 under the shifted id, while the second
// codes are 40, 50 and 62 under both.
TEST(GTintwrightAttribute, TheBasePartOfTheEnhancedFormsDependsOnTheFeatureId) {
  const struct {
    const int32_t* id;
    unsigned char a0, a1, a2;
  } cases[] = {{&kTintwrightColorSettings, 15, 21, 31}, {&kTintwrightShifted, 16, 22, 32}};
  for (const auto& c : cases) {
    GTintwrightEnhancedAttribute enhanced(c.id);
    GTintwrightEnhancedAttributeVer2 ver2(c.id);
    // Reading through the base-class pointer shows that both derived forms expose the same
    // inherited codes.
    for (const GTintwrightAttribute* attribute : {static_cast<const GTintwrightAttribute*>(&enhanced),
                                                  static_cast<const GTintwrightAttribute*>(&ver2)}) {
      unsigned char a[3], b[3];
      for (int type = 0; type < 3; ++type) {
        attribute->GetSetting(type, 0, &a[type]);
        attribute->GetSetting(type, 1, &b[type]);
      }
      EXPECT_EQ(a[0], c.a0);
      EXPECT_EQ(a[1], c.a1);
      EXPECT_EQ(a[2], c.a2);
      EXPECT_EQ(b[0], 40);
      EXPECT_EQ(b[1], 50);
      EXPECT_EQ(b[2], 62);
    }
  }
}

TEST(GTintwrightAttribute, TheEnhancedFormsCompareOnlyTheirOwnCodes) {
  GTintwrightEnhancedAttribute a(&kTintwrightColorSettings);
  GTintwrightEnhancedAttribute b(&kTintwrightColorSettings);
  b.SetSetting(0, 0, 99);  // the inherited code is not the form's
  // Matches and SameSettings therefore ignore the enhanced form's inherited six codes and look
  // only at its own codes.
  EXPECT_TRUE(a.Matches(&b));
  EXPECT_TRUE(a.SameSettings(b));
  b.SetEnhancedSetting(2, 1, 60);
  EXPECT_FALSE(a.Matches(&b));
  EXPECT_FALSE(a.SameSettings(b));
  // CopySettings copies the form's own codes, so the two match again afterwards.
  a.CopySettings(b);
  EXPECT_TRUE(a.Matches(&b));

  GTintwrightEnhancedAttribute elsewhere(&kOther);
  elsewhere.CopySettings(b);
  EXPECT_FALSE(elsewhere.Matches(&b));  // the feature ids differ
  // SameSettings looks at the codes alone, so it still holds across different feature ids.
  EXPECT_TRUE(elsewhere.SameSettings(b));

  GTintwrightEnhancedAttributeVer2 v1(&kTintwrightColorSettings);
  GTintwrightEnhancedAttributeVer2 v2(&kTintwrightColorSettings);
  // Version 2 likewise ignores its inherited codes, but a changed kind-3 code for type 0 is enough
  // to break the match.
  v2.SetSetting(2, 1, 1);
  EXPECT_TRUE(v1.Matches(&v2));
  v2.SetCode(0, 3, 101);
  EXPECT_FALSE(v1.Matches(&v2));
  v1.CopySettings(v2);
  EXPECT_TRUE(v1.SameSettings(v2));

  // Different forms never match.
  GTintwrightAttribute plain(&kTintwrightColorSettings, 15, 40, 21, 50, 31, 62);
  // plain is built with exactly the codes the enhanced form inherits under this id, yet neither
  // matches the other, so the form itself takes part in the comparison.
  EXPECT_FALSE(plain.Matches(&a));
  EXPECT_FALSE(a.Matches(&plain));
  EXPECT_FALSE(a.Matches(&v1));
  EXPECT_FALSE(plain.SameSettings(a));
}

TEST(GTintwrightAttribute, CopiesTakeTheBasePartWhileAssignmentTakesOnlyTheCodes) {
  GTintwrightEnhancedAttribute source(&kTintwrightShifted);
  source.SetEnhancedSetting(0, 0, 1);
  // The flag is cleared on the source first, so the check on the copy shows that copy construction
  // does not mark the copy changed.
  source.changed = 0;
  GTintwrightEnhancedAttribute copy(source);
  unsigned char a = 0;
  copy.GetSetting(0, 0, &a);
  // The copy constructor takes the source's inherited codes: 16 is the shifted id's first code for
  // type 0.
  EXPECT_EQ(a, 16);
  EXPECT_TRUE(copy.Matches(&source));
  EXPECT_EQ(copy.changed, 0);

  GTintwrightEnhancedAttribute assigned(&kTintwrightColorSettings);
  // Assignment takes the feature id and the form's own codes but keeps the target's inherited
  // part. Type 0's first code therefore stays 15, the colour-settings value.
  assigned = source;
  assigned.GetSetting(0, 0, &a);
  EXPECT_EQ(a, 15);  // its own base part stays
  EXPECT_EQ(assigned.FeatureId(), kTintwrightShifted);
  EXPECT_TRUE(assigned.Matches(&source));
}

TEST(GTintwrightAttribute, EachFormHasItsClassAndAppliesNothing) {
  GTintwrightAttribute plain(&kTintwrightColorSettings, 1, 2, 3, 4, 5, 6);
  GTintwrightEnhancedAttribute enhanced(&kTintwrightColorSettings);
  GTintwrightEnhancedAttributeVer2 ver2(&kTintwrightColorSettings);
  qvtest::RecordingPeripheral receiver;
  const struct {
    GTintwrightAttribute* attribute;
    RWClassID id;
  } cases[] = {{&plain, 792}, {&enhanced, 797}, {&ver2, 1201}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.attribute->ClassId(), c.id);
    EXPECT_EQ(c.attribute->GetTypeId(), c.id);
    // All three forms derive from 753 and 751, but the enhanced forms do not derive from the plain
    // form's 792.
    EXPECT_TRUE(c.attribute->DerivesFrom(c.id) && c.attribute->DerivesFrom(753) && c.attribute->DerivesFrom(751));
    // ApplyTo returns 0 for every form and records no call on the receiver.
    EXPECT_EQ(c.attribute->ApplyTo(&receiver), 0);
  }
  EXPECT_FALSE(enhanced.DerivesFrom(792));
  EXPECT_FALSE(ver2.DerivesFrom(792));
  EXPECT_TRUE(receiver.Calls().empty());
}

TEST(GTintwrightAttribute, StoredBodiesHoldEveryCodeAsAShort) {
  // Version 2 takes ten codes. The last one, 200, shows that a value above 127 is still written as
  // one 16-bit field.
  GTintwrightEnhancedAttributeVer2 ver2(&kTintwrightColorSettings, 1, 2, 3, 4, 5, 6, 7, 8, 9, 200);
  ver2.SetSerial(3);
  const std::string expected = MediaBytes()
                                   .Marker()
                                   .U16(1201)
                                   .Attribute(kTintwrightColorSettings, 3)
                                   .U32(1)
                                   .U16(1).U16(2).U16(3).U16(4).U16(5).U16(6).U16(7).U16(8).U16(9).U16(200)
                                   .Bytes();
  // After the marker, the class tag and the attribute header with serial 3, the body is version 1
  // as 32 bits, followed by each code widened to 16 bits.
  EXPECT_EQ(qvtest::SaveInForm(&ver2, ModelForm::kFile), expected);
  // The body size is 4 bytes for the version plus 2 per code: 4 + 10*2 = 24 for version 2, and 4 +
  // 8*2 = 20 for the enhanced form, on top of a common 20.
  EXPECT_EQ(ver2.MembersStoreSize(), 20u + 24u);

  // The eight arguments follow the defaults' order: selectors 0 and 1 for types 0, 1 and 2, then
  // the kind-2 code and the kind-3 colour. The restore test below confirms this by reading 99 back
  // as kind 3.
  GTintwrightEnhancedAttribute enhanced(&kTintwrightColorSettings, 70, 41, 80, 51, 91, 61, 94, 97);
  enhanced.SetSerial(3);
  const std::string enhancedBytes = MediaBytes()
                                        .Marker()
                                        .U16(797)
                                        .Attribute(kTintwrightColorSettings, 3)
                                        .U32(1)
                                        .U16(70).U16(41).U16(80).U16(51).U16(91).U16(61).U16(94).U16(97)
                                        .Bytes();
  EXPECT_EQ(qvtest::SaveInForm(&enhanced, ModelForm::kFile), enhancedBytes);
  EXPECT_EQ(enhanced.MembersStoreSize(), 20u + 20u);
  EXPECT_EQ(GTintwrightAttribute(&kTintwrightColorSettings, 1, 2, 3, 4, 5, 6).MembersStoreSize(), 20u + 16u);
}

TEST(GTintwrightAttribute, EveryFormRoundTripsAndARestoredEnhancedFormKeepsItsCodesOnly) {
  GTintwrightAttribute plain(&kTintwrightColorSettings, 1, 2, 3, 4, 5, 6);
  GTintwrightEnhancedAttribute enhanced(&kTintwrightColorSettings, 71, 42, 81, 52, 90, 60, 96, 99);
  // The inherited code is changed before saving so that the restore can show the stored body does
  // not carry it.
  enhanced.SetSetting(1, 1, 7);
  GTintwrightEnhancedAttributeVer2 ver2(&kTintwrightShifted, 1, 2, 3, 4, 5, 6, 7, 8, 9, 93);
  for (const MPersistentObject* object : {static_cast<const MPersistentObject*>(&plain),
                                          static_cast<const MPersistentObject*>(&enhanced),
                                          static_cast<const MPersistentObject*>(&ver2)}) {
    // Each form must round-trip in every model form, and the byte count it reports must equal what
    // is written.
    qvtest::ExpectRoundTripsInAllForms(*object);
    qvtest::ExpectStoredByteCountIsWritten(*object);
  }
  // Restoring builds a fresh enhanced object, so its inherited part comes from the class while its
  // own codes come from the stream.
  qvtest::ModelRead read = qvtest::RestoreFromForm(qvtest::SaveInForm(&enhanced, ModelForm::kFile), ModelForm::kFile);
  std::unique_ptr<MPersistentObject> object(read.object);
  auto* restored = dynamic_cast<GTintwrightEnhancedAttribute*>(object.get());
  ASSERT_NE(restored, nullptr);
  unsigned char code = 0;
  restored->GetEnhancedSetting(3, 3, &code);
  EXPECT_EQ(code, 99);
  restored->GetSetting(1, 1, &code);
  EXPECT_EQ(code, 50);  // the class's base part, not the stored object's 7
}

TEST(GTintwrightAttribute, AnotherStoredVersionLeavesTheCodesAlone) {
  // A version-2 body followed by one short. The header is still read, so the feature id comes
  // back, but every code stays at its default, as the SameSettings check against a fresh object
  // shows.
  const std::string bytes = MediaBytes().Marker().U16(1201).Attribute(kTintwrightColorSettings, 3).U32(2).U16(1).Bytes();
  qvtest::ModelRead read = qvtest::RestoreFromForm(bytes, ModelForm::kFile);
  std::unique_ptr<MPersistentObject> object(read.object);
  auto* restored = dynamic_cast<GTintwrightEnhancedAttributeVer2*>(object.get());
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->FeatureId(), kTintwrightColorSettings);
  EXPECT_TRUE(restored->SameSettings(GTintwrightEnhancedAttributeVer2(&kTintwrightColorSettings)));
}

}  // namespace
