/*
 * Exercises GMarginPool as a store of fixed records of 16 int32 values. Add copies each record in
 * and returns its index, and Get answers the stored values or null when the index is out of range.
 * Copies, assignment and every stored form carry records of their own. The stored-form tests fill
 * pools with Add, save them through the shared round-trip helpers and restore them, checking both
 * the count and single values. A restore into a filled pool first empties it, and damaged or cut
 * input must either fail or give back a pool that matches the original.
 */
#include "model/GMarginPool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/shared/ModelRoundTrip.h"
#include "support/shared/StoredBody.h"
#include "w32test/Testing.h"

namespace {

using qvtest::ModelForm;
using qvtest::StoredBody;

// Holds exactly the 16 values one pool record takes; MakeRecord fills them with base, base+1 up to
// base+15, so MakeRecord(-5) ends at 10 and MakeRecord(6350) at 6365.
struct Record {
  int32_t values[16];
};

Record MakeRecord(int32_t base) {
  Record r{};
  for (int i = 0; i < 16; ++i) r.values[i] = base + i;
  return r;
}

TEST(GMarginPool, AddCopiesRecordsAndGetIsBounded) {
  GMarginPool pool;
  EXPECT_EQ(pool.FeatureId(), 959);
  EXPECT_EQ(pool.Get(0), nullptr);
  Record a = MakeRecord(100);
  Record b = MakeRecord(-5);
  // Add answers the index the record lands at, and -1 for a null record, which is not counted.
  EXPECT_EQ(pool.Add(a.values), 0);
  EXPECT_EQ(pool.Add(b.values), 1);
  EXPECT_EQ(pool.Add(nullptr), -1);
  EXPECT_EQ(pool.GetCount(), 2u);
  a.values[0] = 0;  // the pool has its own copy
  ASSERT_NE(pool.Get(0), nullptr);
  EXPECT_EQ(pool.Get(0)[0], 100);
  EXPECT_EQ(pool.Get(1)[15], 10);
  EXPECT_EQ(pool.Get(2), nullptr);
  // Get takes an unsigned index, so the largest value is just another out-of-range index and
  // answers null.
  EXPECT_EQ(pool.Get(0xFFFFFFFFu), nullptr);
}

TEST(GMarginPool, CopiesOwnTheirRecords) {
  GMarginPool pool;
  Record a = MakeRecord(1);
  pool.Add(a.values);
  GMarginPool copy(pool);
  // assigned starts from another constructor argument, yet after assignment it carries the
  // source's feature id 959.
  GMarginPool assigned(5);
  assigned = pool;
  // Adding to the source after copying must leave both copies at one record, and the copy's record
  // sits at a different address from the source's.
  pool.Add(a.values);
  EXPECT_EQ(copy.GetCount(), 1u);
  EXPECT_EQ(assigned.GetCount(), 1u);
  EXPECT_EQ(assigned.FeatureId(), 959);
  EXPECT_NE(copy.Get(0), pool.Get(0));
  GMarginPool empty;
  GMarginPool fromEmpty(empty);
  EXPECT_EQ(fromEmpty.GetCount(), 0u);
  EXPECT_EQ(fromEmpty.Get(0), nullptr);
}

TEST(GMarginPool, RoundTripsWithItsRecords) {
  GMarginPool pool;
  Record a = MakeRecord(6350);
  Record b = MakeRecord(-7);
  pool.Add(a.values);
  pool.Add(b.values);
  qvtest::ExpectRoundTripsInAllForms(pool);
  qvtest::ExpectStoredByteCountIsWritten(pool);
  // The 128 bytes are the two records of 16 four-byte values each; the 12 and 8 cover what is
  // stored ahead of them.
  EXPECT_EQ(pool.MembersStoreSize(), 12u + 8 + 128);
  for (ModelForm form : qvtest::kAllModelForms) {
    SCOPED_TRACE(qvtest::ModelFormName(form));
    qvtest::ModelRead read = qvtest::RestoreFromForm(qvtest::SaveInForm(&pool, form), form);
    std::unique_ptr<MPersistentObject> copy(read.object);
    auto* restored = dynamic_cast<GMarginPool*>(copy.get());
    ASSERT_NE(restored, nullptr);
    ASSERT_EQ(restored->GetCount(), 2u);
    EXPECT_EQ(restored->Get(1)[0], -7);
    EXPECT_EQ(restored->Get(0)[15], 6365);
  }
}

TEST(GMarginPool, RestoreEmptiesThePoolAndAnotherVersionLeavesItEmpty) {
  GMarginPool pool;
  Record a = MakeRecord(1);
  pool.Add(a.values);
  w32test::MakeDirectories(u"C:\\ModelTests");
  // After the base comes version 2, which the pool does not read, then a count of 1; the restore
  // drops the record added above and reads none.
  w32test::PutFile(qvtest::ModelTestFilePathW(), StoredBody().Base(959, 4).U32(2).U32(1).Bytes());
  RWBinaryFile file(qvtest::ModelTestFilePath(), "rb");
  pool.RestoreMembersFromFile(file);
  EXPECT_EQ(pool.GetCount(), 0u);
  EXPECT_EQ(pool.Get(0), nullptr);
}

TEST(GMarginPool, DamagedInputFailsCleanly) {
  // A huge count with one record behind it.
  StoredBody bytes;
  // Reading must fail with no object rather than read or allocate for the whole count.
  bytes.Top(1014).Base(959, 1).U32(1).U32(0xFFFFFFFFu);
  for (int i = 0; i < 16; ++i) bytes.I32(i);
  qvtest::ModelRead read = qvtest::RestoreFromForm(bytes.Bytes(), ModelForm::kFile);
  EXPECT_EQ(read.object, nullptr);
  EXPECT_TRUE(read.failed);

  GMarginPool pool;
  Record a = MakeRecord(3);
  pool.Add(a.values);
  pool.Add(a.values);
  for (ModelForm form : qvtest::kAllModelForms) {
    SCOPED_TRACE(qvtest::ModelFormName(form));
    const std::string stored = qvtest::SaveInForm(&pool, form);
    // Every prefix of a saved two-record pool is restored; any object that comes back must match
    // the full pool, and deleting a null result is harmless.
    for (size_t length = 0; length < stored.size(); ++length) {
      qvtest::ModelRead cut = qvtest::RestoreFromForm(stored.substr(0, length), form);
      if (cut.object != nullptr) {
        EXPECT_TRUE(pool.Matches(cut.object));
      }
      delete cut.object;
    }
  }
}

}  // namespace
