/*
 * Tests the process-wide class factory, which maps class ids and string ids to create functions.
 * For each key the first registration wins. Removing the last entry destroys the factory and
 * empties the small-block cache, and a later registration builds a new one. The fixture requires
 * that no factory exists when a test starts, and it removes every key the tests add, so each test
 * sees the factory gone again. Other tests cover the library classes under both keys, entry
 * hashing and equality, and concurrent registration and creation.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "support/shared/CollectableTestItems.h"
#include "rw/RWFactory.h"
#include "rw/RWHashTable.h"
#include "rw/RWLibraryClasses.h"
#include "rw/RWSlistCollectables.h"
#include "rw/RWSmallBlockCache.h"

namespace {

using qvtest::Item;

// The two create functions make Items holding 1 or 2, so a test can tell which one ran.
RWCollectable* MakeOne() { return new Item(1); }
RWCollectable* MakeTwo() { return new Item(2); }

// Uses the stored length, not strlen, so a string id is compared in full.
std::string Text(const RWStringID& id) { return std::string(id.Data(), id.String().Length()); }

// Every test leaves the factory as it found it: gone.
class Factory : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(RWFactoryExists()); }
  void TearDown() override {
    // Removes every key any test registers, then the library classes, so the factory has no
    // entries left.
    RWFactoryRemoveClassId(783);
    RWFactoryRemoveStringId("First");
    RWFactoryRemoveStringId("Second");
    RWFactoryRemoveClassId(784);
    RWFactoryRemoveStringId("No_RWStringID");
    RWUnregisterLibraryClasses();
    EXPECT_FALSE(RWFactoryExists());
  }
};

TEST_F(Factory, FirstRegistrationWins) {
  RWFactoryAddClass(&MakeOne, 783, "First");
  // Id 783 is taken, so MakeTwo does not replace it there, but "Second" is new and registers under
  // 783 with MakeTwo.
  RWFactoryAddClass(&MakeTwo, 783, "Second");  // id taken; the string id is new
  std::unique_ptr<RWCollectable> made(RWFactoryCreate(783));
  EXPECT_EQ(qvtest::ValueOf(made.get()), 1);
  EXPECT_EQ(Text(RWFactoryStringIdOf(783)), "First");
  // The new string id did register, with its own create function.
  std::unique_ptr<RWCollectable> second(RWFactoryCreateByStringId("Second"));
  EXPECT_EQ(qvtest::ValueOf(second.get()), 2);
  EXPECT_EQ(RWFactoryClassIdOf("Second"), 783);

  // "First" is taken, so only id 784 registers with MakeTwo.
  RWFactoryAddClass(&MakeTwo, 784, "First");  // string id taken
  std::unique_ptr<RWCollectable> byName(RWFactoryCreateByStringId("First"));
  EXPECT_EQ(qvtest::ValueOf(byName.get()), 1);
  EXPECT_EQ(RWFactoryClassIdOf("First"), 783);
  std::unique_ptr<RWCollectable> byId(RWFactoryCreate(784));
  EXPECT_EQ(qvtest::ValueOf(byId.get()), 2);
}

TEST_F(Factory, UnknownKeysGiveNullAndTheNoClassAnswers) {
  // With no factory at all.
  EXPECT_EQ(RWFactoryCreate(783), nullptr);
  EXPECT_EQ(RWFactoryCreateByStringId("First"), nullptr);
  // With nothing registered, lookups answer "NoID" and class id 0x8000.
  EXPECT_EQ(Text(RWFactoryStringIdOf(783)), "NoID");
  EXPECT_EQ(RWFactoryClassIdOf("First"), 0x8000);
  RWFactoryRemoveClassId(783);  // nothing to remove: harmless
  EXPECT_FALSE(RWFactoryExists());

  RWFactoryAddClass(&MakeOne, 783, "First");
  EXPECT_EQ(RWFactoryCreate(0x8000), nullptr);
  EXPECT_EQ(RWFactoryCreate(782), nullptr);
  // String ids match exactly: the case and the full length must agree.
  EXPECT_EQ(RWFactoryCreateByStringId("first"), nullptr);  // case counts
  EXPECT_EQ(RWFactoryCreateByStringId("Firs"), nullptr);
  EXPECT_EQ(Text(RWFactoryStringIdOf(782)), "NoID");
  EXPECT_EQ(RWFactoryClassIdOf("Other"), 0x8000);
}

TEST_F(Factory, RegistrationWithoutAStringId) {
  RWFactoryAddClassId(&MakeTwo, 784);
  // A registration with no string id is listed under "No_RWStringID" in the process-wide factory.
  EXPECT_EQ(Text(RWFactoryStringIdOf(784)), "No_RWStringID");
  EXPECT_EQ(RWFactoryClassIdOf("No_RWStringID"), 784);

  RWFactory own;
  own.AddClassId(&MakeOne, 9);
  EXPECT_EQ(Text(own.StringIdOf(9)), "NoID");
  EXPECT_EQ(own.CreatorOf(9), &MakeOne);
  // The single AddClassId call leaves two entries in this factory.
  EXPECT_EQ(own.EntryCount(), 2u);
}

// A factory made apart from the process-wide one keeps its classes to
// itself: creating by id asks the process-wide factory alone, before the
// other factory goes and after.
TEST_F(Factory, AFactoryOfItsOwnLeavesTheProcessWideOneAlone) {
  RWFactoryAddClass(&MakeOne, 783, "First");
  {
    RWFactory own;
    own.AddClassId(&MakeTwo, 784);
    own.AddClass(&MakeTwo, 783, "Second");
    EXPECT_EQ(RWFactoryCreate(784), nullptr);
    std::unique_ptr<RWCollectable> made(RWFactoryCreate(783));
    EXPECT_EQ(qvtest::ValueOf(made.get()), 1);
  }
  EXPECT_EQ(RWFactoryCreate(784), nullptr);
  std::unique_ptr<RWCollectable> made(RWFactoryCreate(783));
  EXPECT_EQ(qvtest::ValueOf(made.get()), 1);
}

TEST_F(Factory, RemovingTheLastEntryDestroysTheFactory) {
  RWFactoryAddClass(&MakeOne, 783, "First");
  EXPECT_TRUE(RWFactoryExists());
  // A freed 4-byte small block stays cached, giving a count of 1, until the factory goes.
  void* block = RWSmallBlockAllocate(4);
  RWSmallBlockFree(block, 4);
  EXPECT_EQ(RWSmallBlockCachedCount(4), 1u);

  RWFactoryRemoveClassId(783);
  EXPECT_EQ(RWFactoryCreate(783), nullptr);
  // Each key is its own entry, so removing the id entry leaves the string entry alive.
  EXPECT_TRUE(RWFactoryExists());  // the string entry is still there
  std::unique_ptr<RWCollectable> stillByName(RWFactoryCreateByStringId("First"));
  EXPECT_NE(stillByName, nullptr);
  RWFactoryRemoveStringId("First");
  EXPECT_FALSE(RWFactoryExists());
  EXPECT_EQ(RWSmallBlockCachedCount(4), 0u);  // released with the factory

  // A later registration makes a new factory.
  RWFactoryAddClass(&MakeTwo, 783, "First");
  std::unique_ptr<RWCollectable> made(RWFactoryCreate(783));
  EXPECT_EQ(qvtest::ValueOf(made.get()), 2);
}

TEST_F(Factory, LibraryClassesAreRegisteredUnderBothKeys) {
  RWRegisterLibraryClasses();
  RWRegisterLibraryClasses();  // again: ignored
  struct Case {
    RWClassID id;
    const char* name;
  } cases[] = {
      {0x8007, "RWCollectable"}, {0x8033, "RWSlistCollectables"}, {0x8036, "RWSlistCollectablesStack"},
      {0x805E, "RWHashTable"},   {0x802B, "RWSet"},               {0x8025, "RWIdentitySet"},
      {0x8003, "RWBTree"},       {0x8004, "RWBTreeDictionary"},   {0x8008, "RWCollectableAssociation"},
      {0x805F, "RWCollectableIDAssociation"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<RWCollectable> byId(RWFactoryCreate(c.id));
    std::unique_ptr<RWCollectable> byName(RWFactoryCreateByStringId(c.name));
    ASSERT_NE(byId, nullptr) << c.name;
    ASSERT_NE(byName, nullptr) << c.name;
    EXPECT_EQ(byId->ClassId(), c.id);
    EXPECT_EQ(byName->ClassId(), c.id);
    EXPECT_EQ(Text(RWFactoryStringIdOf(c.id)), c.name);
    EXPECT_EQ(RWFactoryClassIdOf(c.name), c.id);
    // Hash tables made by the factory start with 64 buckets.
    if (auto* table = dynamic_cast<RWHashTable*>(byId.get())) {
      EXPECT_EQ(table->BucketCount(), 64u);
    }
  }
  // The abstract collection id is not registered.
  EXPECT_EQ(RWFactoryCreate(0x801D), nullptr);
  RWUnregisterLibraryClasses();
  EXPECT_FALSE(RWFactoryExists());
}

TEST_F(Factory, EntriesHashAndCompareByTheirKey) {
  RWFactoryIdEntry id(783, &MakeOne, "First");
  RWFactoryIdEntry sameId(783, &MakeTwo, "Second");
  RWFactoryStringEntry name(783, &MakeOne, "First");
  RWFactoryStringEntry sameName(1, nullptr, "First");
  // A 7-byte string id that begins with "First" and a zero byte.
  RWFactoryStringEntry longer(783, nullptr, RWStringID(RWCString("First\0x", 7)));
  // An id entry hashes to its class id, so 783 gives 783.
  EXPECT_EQ(id.Hash(), 783u);
  EXPECT_TRUE(id.IsEqual(&sameId));
  EXPECT_FALSE(id.IsEqual(&name));  // an id entry never equals a string entry
  // A string entry hashes as the RWCString of its text.
  EXPECT_EQ(name.Hash(), RWCString("First").Hash());
  EXPECT_TRUE(name.IsEqual(&sameName));
  EXPECT_FALSE(name.IsEqual(&id));
  EXPECT_FALSE(name.IsEqual(&longer));  // same leading bytes, other length
}

TEST_F(Factory, ConcurrentCreationAndRegistration) {
  RWRegisterLibraryClasses();
  std::vector<std::thread> threads;
  // Four threads each re-register their own id, 1000 + t, 200 times under the shared string id
  // "Extra", while creating library classes by id and by name.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) {
        RWFactoryAddClass(&MakeOne, static_cast<RWClassID>(1000 + t), RWStringID("Extra"));
        delete RWFactoryCreate(0x805E);
        delete RWFactoryCreateByStringId("RWSet");
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Removes the four ids and the one "Extra" entry, which belongs to whichever registration came
  // first, so "Extra" answers the no-class id afterwards.
  for (int t = 0; t < 4; ++t) RWFactoryRemoveClassId(static_cast<RWClassID>(1000 + t));
  RWFactoryRemoveStringId("Extra");
  EXPECT_EQ(RWFactoryClassIdOf("Extra"), 0x8000);
}

}  // namespace
