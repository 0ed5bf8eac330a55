// The persistable 32-bit integers: value order, equality without ids,
// matching with ids, copies and stored forms.
#include <gtest/gtest.h>

#include <memory>

#include "model/GPersistableLong.h"
#include "model/GPersistableULong.h"
#include "support/shared/ModelRoundTrip.h"

namespace {

TEST(GPersistableLongTest, CompareToOrdersByValueWithTheRightSign) {
  // A GPersistableULong compares 0xFFFFFFFF above 1, so unsigned values are compared as unsigned;
  // the next line shows that GPersistableLong compares -1 below 1 as a signed value.
  EXPECT_EQ(GPersistableULong(0xFFFFFFFF).CompareTo(std::make_unique<GPersistableULong>(1).get()), 1);
  EXPECT_EQ(GPersistableLong(-1).CompareTo(std::make_unique<GPersistableLong>(1).get()), -1);
  EXPECT_EQ(GPersistableLong(4).CompareTo(std::make_unique<GPersistableLong>(4).get()), 0);
  EXPECT_EQ(GPersistableULong(1).CompareTo(std::make_unique<GPersistableULong>(2).get()), -1);
  // Another class: identity order, never 0.
  GPersistableLong signedOne(1);
  GPersistableULong unsignedOne(1);
  EXPECT_NE(signedOne.CompareTo(&unsignedOne), 0);
  // With the classes differing, the two directions give opposite signs, so the cross-class order
  // stays consistent whichever side makes the call.
  EXPECT_EQ(signedOne.CompareTo(&unsignedOne), -unsignedOne.CompareTo(&signedOne));
}

TEST(GPersistableLongTest, IsEqualIgnoresIdsAndMatchesDoesNot) {
  GPersistableULong a(7);
  GPersistableULong b(7);
  // Only b gets a feature id, so the two objects differ in id alone while keeping the same value.
  b.SetFeatureId(2);
  EXPECT_TRUE(a.IsEqual(&b));
  EXPECT_FALSE(a.Matches(&b));
  EXPECT_FALSE(a.IsEqual(std::make_unique<GPersistableLong>(7).get()));
  EXPECT_FALSE(a.Matches(std::make_unique<GPersistableLong>(7).get()));
  // a was never given an id, so putting b's id back to 0 leaves the two objects alike in every
  // field Matches compares.
  b.SetFeatureId(0);
  EXPECT_TRUE(a.Matches(&b));
}

TEST(GPersistableLongTest, ACopyTakesTheValueOnly) {
  GPersistableLong source(-5);
  source.SetFeatureId(3);
  // The copy constructor takes the value only: the feature id goes back to 0 and a new serial is
  // drawn.
  GPersistableLong copy(source);
  EXPECT_EQ(copy.GetValue(), -5);
  EXPECT_EQ(copy.FeatureId(), 0);
  EXPECT_NE(copy.GetSerial(), source.GetSerial());
  // Clone behaves the same as the copy constructor and drops the feature id.
  std::unique_ptr<GPersistableLong> clone(source.Clone());
  EXPECT_EQ(clone->FeatureId(), 0);
}

TEST(GPersistableLongTest, ExtremeValuesRoundTripInEveryForm) {
  for (int32_t v : {INT32_MIN, -1, 0, INT32_MAX}) {
    GPersistableLong number(v);
    // A non-zero feature id makes the stored base carry an id as well as the value.
    number.SetFeatureId(6);
    qvtest::ExpectRoundTripsInAllForms(number);
    qvtest::ExpectStoredByteCountIsWritten(number);
  }
  for (uint32_t v : {0u, 0x80000000u, 0xFFFFFFFFu}) {
    GPersistableULong number(v);
    qvtest::ExpectRoundTripsInAllForms(number);
    qvtest::ExpectStoredByteCountIsWritten(number);
  }
}

}  // namespace
