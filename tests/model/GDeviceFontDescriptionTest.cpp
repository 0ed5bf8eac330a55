/*
 * Checks the device font description: its default and copied state, matching field by field, the
 * search and removal by value on its symbol-set vector, and its stored form. Fonts are built by
 * MakeFont through SymbolSets, which fills a vector made with capacity 64. Stored bodies are put
 * together by hand with StoredBody, so that each stored version, a version 0 body, and cut-short
 * or oversized input can be restored and checked against the fields the model reports.
 */
#include "model/GDeviceFontDescription.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/shared/ModelRoundTrip.h"
#include "support/shared/StoredBody.h"
#include "w32test/Testing.h"

namespace {

using qvtest::ModelForm;
using qvtest::StoredBody;

// The vector starts with capacity 64, the same capacity a default description reports, and the
// values are appended in the order given.
GDeviceFontDescription::SymbolSetVector SymbolSets(std::initializer_list<int32_t> values) {
  GDeviceFontDescription::SymbolSetVector v(64);
  for (int32_t x : values) v.Append(x);
  return v;
}

// Every numeric argument is non-zero, so a round trip that drops a field shows up in Matches; the
// last argument, 4, is what GetLocation later answers, as the version 0 check relies on.
GDeviceFontDescription MakeFont(std::initializer_list<int32_t> sets = {277, 14, 53}) {
  return GDeviceFontDescription(RWCString("Courier Bold"), RWCString("\x1b(s#HEIGHTV"), 277, SymbolSets(sets), 700,
                                1, 16, 1, 5, 12, 9, 4);
}

// The stored body of a description (after its class tag) for the given
// version: name "F", select "S", symbol sets {1, 2}.
StoredBody DescriptionBody(uint32_t version) {
  StoredBody body;
  // The symbol-set count 2 is followed by exactly two values, 1 and 2, so a restored description
  // should report Count() == 2.
  body.Base(3, 44).U32(version).Str("F").Str("S").I32(21).U32(2).I32(1).I32(2);
  // The final U16, 10, is what GetHeight answers after the restore.
  body.U16(400).I32(1).I32(32).I32(0).I32(2).U16(10);
  // Only version 2 and later carry these two fields: 77 comes back as the font id and 5 as the
  // location, and a version 1 body ends before them, so both read as 0.
  if (version >= 2) body.U16(77).I32(5);
  return body;
}

TEST(GDeviceFontDescription, DefaultsAreEmpty) {
  GDeviceFontDescription font;
  EXPECT_EQ(font.FeatureId(), 0);
  EXPECT_TRUE(font.GetName().Length() == 0 && font.GetSelectString().Length() == 0);
  EXPECT_EQ(font.GetSymbolSets().Count(), 0u);
  // Even an empty vector reports a capacity of 64, which copies keep as well.
  EXPECT_EQ(font.GetSymbolSets().Capacity(), 64u);
  EXPECT_EQ(font.GetWeight(), 0);
  EXPECT_EQ(font.GetLocation(), 0);
  EXPECT_TRUE(font.DerivesFrom(855) && font.DerivesFrom(751));
  EXPECT_FALSE(font.DerivesFrom(856));
}

TEST(GDeviceFontDescription, CopiesCarryIdSerialAndEveryField) {
  GDeviceFontDescription font = MakeFont();
  font.SetFeatureId(12);
  GDeviceFontDescription copy(font);
  // A copy keeps the serial of its source instead of taking a new one.
  EXPECT_EQ(copy.GetSerial(), font.GetSerial());
  EXPECT_TRUE(copy.Matches(&font));
  EXPECT_EQ(copy.GetSymbolSets().Capacity(), 64u);

  GDeviceFontDescription assigned;
  assigned = font;
  EXPECT_TRUE(assigned.Matches(&font));
  EXPECT_EQ(assigned.GetSerial(), font.GetSerial());
  const GDeviceFontDescription& itself = assigned;
  // Self-assignment must leave every field intact, so the copy must not clear the target before it
  // reads the source.
  assigned = itself;  // to itself: unchanged
  EXPECT_TRUE(assigned.Matches(&font));
}

TEST(GDeviceFontDescription, MatchesComparesEveryFieldAndTheSymbolSetOrder) {
  GDeviceFontDescription font = MakeFont({1, 2});
  GDeviceFontDescription reordered = MakeFont({2, 1});
  // The order of symbol sets matters: {1, 2} and {2, 1} hold the same values but do not match.
  EXPECT_FALSE(font.Matches(&reordered));
  GDeviceFontDescription shorter = MakeFont({1});
  EXPECT_FALSE(font.Matches(&shorter));
  GDeviceFontDescription otherCase(RWCString("courier bold"), font.GetSelectString(), 277, SymbolSets({1, 2}), 700,
                                   1, 16, 1, 5, 12, 9, 4);
  // Name comparison is case-sensitive.
  EXPECT_FALSE(font.Matches(&otherCase));
  // Only the last argument differs (7 against 4), which shows that the location takes part in
  // Matches.
  GDeviceFontDescription otherLocation(font.GetName(), font.GetSelectString(), 277, SymbolSets({1, 2}), 700, 1, 16,
                                       1, 5, 12, 9, 7);
  EXPECT_FALSE(font.Matches(&otherLocation));
  GDeviceFontDescription same = MakeFont({1, 2});
  EXPECT_TRUE(font.Matches(&same));
  same.SetFeatureId(1);
  // The feature id is compared as well, so two otherwise equal fonts stop matching once one of
  // them gets id 1.
  EXPECT_FALSE(font.Matches(&same));
}

// The symbol sets are searched and thinned by value: positions count from
// 0 and -1 is "absent"; a removal keeps the order of what is left.
TEST(GDeviceFontDescription, SymbolSetsAreFoundCountedAndRemovedByValue) {
  GDeviceFontDescription::SymbolSetVector sets(64);
  EXPECT_EQ(sets.IndexOfValue(277), -1) << "empty";
  EXPECT_EQ(sets.CountOfValue(277), 0u);
  // RemoveValue answers 0 or 1 for whether it removed anything, while RemoveAllValues answers how
  // many it removed.
  EXPECT_EQ(sets.RemoveValue(277), 0);
  EXPECT_EQ(sets.RemoveAllValues(277), 0u);

  // 277 goes in at positions 1, 3 and 5, so the first-match and remove-all behaviour can be told
  // apart.
  for (int32_t value : {14, 277, 53, 277, 590, 277}) sets.AppendValue(value);
  const auto values = [&sets] {
    std::vector<int32_t> out;
    for (size_t i = 0; i < sets.Count(); ++i) out.push_back(*sets.At(i));
    return out;
  };
  EXPECT_EQ(sets.IndexOfValue(14), 0);
  EXPECT_EQ(sets.IndexOfValue(277), 1) << "the first of three";
  EXPECT_EQ(sets.IndexOfValue(590), 4);
  EXPECT_EQ(sets.IndexOfValue(8), -1);
  EXPECT_EQ(sets.CountOfValue(277), 3u);

  EXPECT_EQ(sets.RemoveValue(8), 0) << "absent: nothing changes";
  EXPECT_EQ(values(), (std::vector<int32_t>{14, 277, 53, 277, 590, 277}));
  // Only index 1 goes: {14, 277, 53, 277, 590, 277} becomes {14, 53, 277, 590, 277}.
  EXPECT_EQ(sets.RemoveValue(277), 1) << "the first occurrence, the rest moved down";
  EXPECT_EQ(values(), (std::vector<int32_t>{14, 53, 277, 590, 277}));
  // The two 277s left, at positions 2 and 4, are removed, so 590 moves down to index 2.
  EXPECT_EQ(sets.RemoveAllValues(277), 2u);
  EXPECT_EQ(values(), (std::vector<int32_t>{14, 53, 590}));
  EXPECT_EQ(sets.IndexOfValue(590), 2);

  // An append that finds the vector full grows it by 64.
  GDeviceFontDescription::SymbolSetVector full(64);
  // This fills exactly 64 slots, and capacity stays 64 until the 65th append.
  for (int32_t i = 0; i < 64; ++i) full.AppendValue(i);
  EXPECT_EQ(full.Capacity(), 64u);
  full.AppendValue(64);
  EXPECT_EQ(full.Capacity(), 128u);
  EXPECT_EQ(full.IndexOfValue(64), 64);
}

TEST(GDeviceFontDescription, RoundTripsAndItsSizeIsWhatItWrites) {
  GDeviceFontDescription font = MakeFont();
  qvtest::ExpectRoundTripsInAllForms(font);
  qvtest::ExpectStoredByteCountIsWritten(font);
  // The expected size for MakeFont's three symbol sets totals 93 bytes, kept as five summed
  // groups, so a change to any stored field has to change this total.
  EXPECT_EQ(font.MembersStoreSize(), 12u + 46 + 12 + 11 + 12);

  // Seventy symbol sets come back, in order.
  GDeviceFontDescription::SymbolSetVector many(64);
  // Seventy values are more than the initial capacity of 64, so the restore has to grow the
  // vector; the descending values 1000 to 931 make any reordering visible.
  for (int32_t i = 0; i < 70; ++i) many.Append(1000 - i);
  GDeviceFontDescription big(RWCString("B"), RWCString(), 0, many, 0, 0, 0, 0, 0, 0, 0, 0);
  for (ModelForm form : qvtest::kAllModelForms) {
    SCOPED_TRACE(qvtest::ModelFormName(form));
    qvtest::ModelRead read = qvtest::RestoreFromForm(qvtest::SaveInForm(&big, form), form);
    std::unique_ptr<MPersistentObject> copy(read.object);
    auto* restored = dynamic_cast<GDeviceFontDescription*>(copy.get());
    ASSERT_NE(restored, nullptr);
    ASSERT_EQ(restored->GetSymbolSets().Count(), 70u);
    for (int32_t i = 0; i < 70; ++i) EXPECT_EQ(restored->GetSymbolSets().Data()[i], 1000 - i) << i;
  }
}

TEST(GDeviceFontDescription, StoredVersionsOneAndTwoRestoreAndVersionZeroReadsNothingMore) {
  // Version 3 is not special-cased, so it restores like version 2, with font id 77 and location 5.
  for (uint32_t version : {1u, 2u, 3u}) {
    SCOPED_TRACE(version);
    StoredBody bytes;
    // Top(855) adds the header the restore uses to pick the type, followed by the body.
    bytes.Top(855).Raw(DescriptionBody(version).Bytes());
    qvtest::ModelRead read = qvtest::RestoreFromForm(bytes.Bytes(), ModelForm::kFile);
    std::unique_ptr<MPersistentObject> copy(read.object);
    auto* font = dynamic_cast<GDeviceFontDescription*>(copy.get());
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(read.failed);
    EXPECT_EQ(font->GetName(), RWCString("F"));
    EXPECT_EQ(font->GetSymbolSets().Count(), 2u);
    EXPECT_EQ(font->GetHeight(), 10);
    EXPECT_EQ(font->GetFontId(), version >= 2 ? 77 : 0);
    EXPECT_EQ(font->GetLocation(), version >= 2 ? 5 : 0);
  }

  // Version 0: the object keeps its values, the reading stops after it.
  w32test::MakeDirectories(u"C:\\ModelTests");
  // A version 0 body followed by the word 0xABCD, which acts as a marker: if nothing past the
  // version is read, the next read returns the marker.
  w32test::PutFile(qvtest::ModelTestFilePathW(), StoredBody().Base(3, 44).U32(0).U32(0xABCD).Bytes());
  RWBinaryFile file(qvtest::ModelTestFilePath(), "rb");
  GDeviceFontDescription font = MakeFont();
  // Called on an existing populated object, version 0 leaves all of MakeFont's fields in place.
  font.RestoreMembersFromFile(file);
  EXPECT_EQ(font.GetName(), RWCString("Courier Bold"));
  EXPECT_EQ(font.GetLocation(), 4);
  uint32_t next = 0;
  EXPECT_TRUE(file.ReadULong(next));
  EXPECT_EQ(next, 0xABCDu);
}

TEST(GDeviceFontDescription, DamagedInputFailsCleanly) {
  GDeviceFontDescription font = MakeFont();
  for (ModelForm form : qvtest::kAllModelForms) {
    SCOPED_TRACE(qvtest::ModelFormName(form));
    const std::string bytes = qvtest::SaveInForm(&font, form);
    // Every prefix shorter than the full stream is tried; a read may return nothing, but any
    // object it does return must match the original, so no half-filled object may come back.
    for (size_t length = 0; length < bytes.size(); ++length) {
      qvtest::ModelRead read = qvtest::RestoreFromForm(bytes.substr(0, length), form);
      if (read.object != nullptr) {
        EXPECT_TRUE(font.Matches(read.object));
      }
      delete read.object;
    }
  }
  // A symbol-set count far beyond the data reserves nothing and fails.
  StoredBody bytes;
  // A count of 0xFFFFFFF0 followed by only two values must make the restore fail with no object,
  // without reserving space for that count.
  bytes.Top(855).Base(3, 44).U32(2).Str("F").Str("S").I32(21).U32(0xFFFFFFF0u).I32(1).I32(2);
  qvtest::ModelRead read = qvtest::RestoreFromForm(bytes.Bytes(), ModelForm::kFile);
  EXPECT_EQ(read.object, nullptr);
  EXPECT_TRUE(read.failed);
}

}  // namespace
