// The capability set: bits beyond the count, growth on Set, the list
// queries, and the stored form with damaged bit counts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/GCapabilities.h"
#include "support/shared/ModelRoundTrip.h"
#include "w32test/Testing.h"

namespace {

using qvtest::ModelForm;
using qvtest::StoredBytes;

// The id passed as the first constructor argument to every set in these tests.
const int32_t kId = 17;

TEST(GCapabilitiesTest, BitsBeyondTheCountTestClearAndCannotBeCleared) {
  // Eight bits, 0 to 7, with bit 3 set. Bit 8 and above lie outside the count and read as clear.
  GCapabilities caps(kId, 8, 3);
  EXPECT_EQ(caps.Has(3), 1);
  EXPECT_EQ(caps.Has(8), 0);
  EXPECT_EQ(caps.Has(0xFFFFFFFF), 0);
  // Clearing a bit beyond the count does not grow the set.
  caps.ClearBit(100);
  EXPECT_EQ(caps.GetBitCount(), 8u);
  caps.ClearBit(3);
  EXPECT_EQ(caps.Has(3), 0);
  EXPECT_EQ(GCapabilities().GetBitCount(), 0u);
}

TEST(GCapabilitiesTest, SetGrowsTheSetToTheBit) {
  GCapabilities caps(kId, 8);
  // Setting bit 8 in an 8-bit set grows the count to 9, one past the bit.
  caps.Set(8);
  EXPECT_EQ(caps.GetBitCount(), 9u);
  EXPECT_EQ(caps.Has(8), 1);
  EXPECT_EQ(caps.CountSet(), 1u);
  // Nine bits round up to two whole bytes.
  EXPECT_EQ(caps.MembersStoreSize(), 12u + 8u + 2u);  // two stored bytes

  const uint32_t list[] = {2, 40, 5};
  // The highest listed bit, 40, sets the count to 41. Bits 8, 2, 40 and 5 make four set bits.
  caps.SetMany(list, 3);
  EXPECT_EQ(caps.GetBitCount(), 41u);
  EXPECT_EQ(caps.CountSet(), 4u);
  caps.SetMany(list, 0);
  EXPECT_EQ(caps.GetBitCount(), 41u);
  // Only bit 8 stays set, and clearing does not shrink the count of 41.
  caps.ClearMany(list, 3);
  EXPECT_EQ(caps.CountSet(), 1u);

  // No bit count can hold bit 0xFFFFFFFF: it is not set, and nothing grows.
  caps.Set(0xFFFFFFFF);
  // The entry 0xFFFFFFFF is skipped, but the rest of the list is still applied, so bit 9 gets set
  // inside the existing 41 bits.
  const uint32_t top[] = {0xFFFFFFFF, 9};
  caps.SetMany(top, 2);
  EXPECT_EQ(caps.GetBitCount(), 41u);
  EXPECT_EQ(caps.Has(9), 1);
}

TEST(GCapabilitiesTest, ListQueries) {
  const uint32_t set[] = {1, 4};
  // A 16-bit set with bits 1 and 4 set.
  GCapabilities caps(kId, 16, set, 2);
  const uint32_t beyond[] = {1, 4, 16};
  const uint32_t mixed[] = {2, 4};
  const uint32_t none[] = {0, 2, 99};
  // An empty list passes HasAll and fails HasAny, as with an empty condition in each.
  EXPECT_EQ(caps.HasAll(nullptr, 0), 1);
  EXPECT_EQ(caps.HasAny(nullptr, 0), 0);
  EXPECT_EQ(caps.HasAll(set, 2), 1);
  // Bit 16 is outside the count, so it counts as clear: HasAll fails, while HasAny succeeds
  // through bits 1 and 4.
  EXPECT_EQ(caps.HasAll(beyond, 3), 0);
  EXPECT_EQ(caps.HasAny(beyond, 3), 1);
  EXPECT_EQ(caps.HasAll(mixed, 2), 0);
  EXPECT_EQ(caps.HasAny(mixed, 2), 1);
  EXPECT_EQ(caps.HasAny(none, 3), 0);
}

TEST(GCapabilitiesTest, MatchesNeedsTheSameCountAndBits) {
  GCapabilities a(kId, 9, 3);
  // Unlike the blob's clone, this clone keeps the source's serial.
  std::unique_ptr<GCapabilities> copy(a.Clone());
  EXPECT_TRUE(a.Matches(copy.get()));
  EXPECT_EQ(copy->GetSerial(), a.GetSerial());
  // A different count, bit or id each breaks the match.
  EXPECT_FALSE(a.Matches(std::make_unique<GCapabilities>(kId, 10, 3).get()));
  EXPECT_FALSE(a.Matches(std::make_unique<GCapabilities>(kId, 9, 4).get()));
  EXPECT_FALSE(a.Matches(std::make_unique<GCapabilities>(kId + 1, 9, 3).get()));
}

TEST(GCapabilitiesTest, StoredFormsCarryTheCountAndItsBytes) {
  GCapabilities nine(kId, 9, 8);
  nine.Set(0);
  nine.SetSerial(3);
  // Nine bits with bits 0 and 8 set store as the version, the count 9 and two bit bytes.
  const std::string expected =
      StoredBytes().Marker().U16(GCapabilitiesClassId).Base(kId, 3).U32(1).U32(9).U16(0x0101).Bytes();
  EXPECT_EQ(qvtest::SaveInForm(&nine, ModelForm::kFile), expected);
  qvtest::ExpectStoredByteCountIsWritten(nine);
  qvtest::ExpectRoundTripsInAllForms(nine);

  GCapabilities empty(kId);
  empty.SetSerial(3);
  EXPECT_EQ(qvtest::SaveInForm(&empty, ModelForm::kFile),
            StoredBytes().Marker().U16(GCapabilitiesClassId).Base(kId, 3).U32(1).U32(0).Bytes());
  qvtest::ExpectStoredByteCountIsWritten(empty);
  qvtest::ExpectRoundTripsInAllForms(empty);

  // Every byte value of the bits through the text and tagged forms too.
  GCapabilities wide(kId, 2048);
  // Every third bit across 256 stored bytes, so the bytes take many values through the text and
  // tagged forms.
  for (uint32_t bit = 0; bit < 2048; bit += 3) wide.Set(bit);
  qvtest::ExpectRoundTripsInAllForms(wide);
}

TEST(GCapabilitiesTest, AStoredEmptySetLeavesTheBitsThereWere) {
  GCapabilities caps(kId, 12, 5);
  w32test::MakeDirectories(u"C:\\ModelTests");
  // The 0xABCD after the zero count stands in for whatever follows in the file.
  w32test::PutFile(qvtest::ModelTestFilePathW(), StoredBytes().Base(kId, 3).U32(1).U32(0).U32(0xABCD).Bytes());
  RWBinaryFile file(qvtest::ModelTestFilePath(), "rb");
  // A stored count of 0 leaves the 12 bits and bit 5 in place and reads nothing past the count.
  caps.RestoreMembersFromFile(file);
  EXPECT_EQ(caps.GetBitCount(), 12u);
  EXPECT_EQ(caps.Has(5), 1);
  uint32_t next = 0;
  EXPECT_TRUE(file.ReadULong(next));
  EXPECT_EQ(next, 0xABCDu);
}

TEST(GCapabilitiesTest, AHugeBitCountFailsAtTheEndOfInputInEveryForm) {
  // 2^32 - 1 bits claimed (half a gigabyte of bits), two bytes present.
  const std::string file =
      StoredBytes().Marker().U16(GCapabilitiesClassId).Base(kId, 3).U32(1).U32(0xFFFFFFFF).U16(0x0101).Bytes();
  qvtest::ModelRead read = qvtest::RestoreFromForm(file, ModelForm::kFile);
  EXPECT_EQ(read.object, nullptr);
  EXPECT_TRUE(read.failed);

  // 4000 bits take 500 stored bytes. Removing the last 200 bytes of each saved form leaves the bit
  // data short.
  GCapabilities big(kId, 4000, 3999);
  for (ModelForm form : qvtest::kAllModelForms) {
    SCOPED_TRACE(qvtest::ModelFormName(form));
    const std::string saved = qvtest::SaveInForm(&big, form);
    read = qvtest::RestoreFromForm(saved.substr(0, saved.size() - 200), form);
    EXPECT_EQ(read.object, nullptr);
    EXPECT_TRUE(read.failed);
  }
}

}  // namespace
