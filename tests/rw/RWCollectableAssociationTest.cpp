/*
 * Checks that an association and its ID variant act as their key in equality, ordering and
 * hashing, and that both keep working in sorted and hashed collections and through save and
 * restore. Plain associations compare their key's value through the key's own methods, while ID
 * associations compare the key object's address. SortKey from the shared test items supplies
 * ordered keys. A fixture holding an error capture checks the stored byte layout and the round
 * trip through every stored form.
 */
#include "rw/RWCollectableAssociation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "rw/RWBTree.h"
#include "rw/RWHashTable.h"
#include "support/shared/SortedTestItems.h"
#include "support/shared/ErrorCapture.h"

namespace {

using qvtest::Form;
using qvtest::KeyValue;
using qvtest::SortKey;

// An association passes equality, ordering and hashing to its key, so against `equal`, a distinct
// SortKey of the same value 5, it reports equal and orders 0. This lets a bare key find the
// association in a collection.
TEST(RWCollectableAssociation, StandsForItsKeyInComparisonsHashesAndEquality) {
  SortKey key(5), equal(5), above(9), below(1), value(50);
  RWCollectableAssociation a(&key, &value);
  EXPECT_TRUE(a.IsEqual(&equal));
  EXPECT_TRUE(a.IsEqual(&key));
  EXPECT_FALSE(a.IsEqual(&above));
  EXPECT_FALSE(a.IsEqual(nullptr));
  EXPECT_EQ(a.CompareTo(&equal), 0);
  EXPECT_LT(a.CompareTo(&above), 0);
  EXPECT_GT(a.CompareTo(&below), 0);
  EXPECT_EQ(a.Hash(), key.Hash());
  // Two associations order by their keys.
  RWCollectableAssociation b(&above, nullptr);
  // Key 5 against key 9 gives below zero; b's null value plays no part in the order.
  EXPECT_LT(a.CompareTo(&b), 0);
  EXPECT_GT(b.CompareTo(&a), 0);

  // SetValue hands back the value it replaces, here &value, so the caller can still reach the old
  // object.
  EXPECT_EQ(a.SetValue(&above), &value);
  EXPECT_EQ(a.Value(), &above);
  // The clone holds the same key and value pointers as the original, as the address checks below
  // show, so the unique_ptr frees only the association itself.
  std::unique_ptr<RWCollectable> clone(a.Clone());
  auto* copy = dynamic_cast<RWCollectableAssociation*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ClassId(), 0x8008);
  EXPECT_EQ(copy->Key(), &key);
  EXPECT_EQ(copy->Value(), &above);
  // CreateSameKind gives an association of the same class with no key.
  std::unique_ptr<RWCollectable> fresh(a.CreateSameKind());
  EXPECT_EQ(static_cast<RWCollectableAssociation*>(fresh.get())->Key(), nullptr);

  // A null key sorts below everything and equals nothing.
  RWCollectableAssociation none(nullptr, &value);
  EXPECT_LT(none.CompareTo(&below), 0);
  EXPECT_GT(a.CompareTo(&none), 0);
  // With no key to ask, the hash is 0.
  EXPECT_EQ(none.Hash(), 0u);
  EXPECT_FALSE(none.IsEqual(&key));
}

// An ID association matches on the key's address. `equal` has the same value as `key` but is
// another object, so only `key` itself, or another ID association holding `key`, counts as equal.
TEST(RWCollectableIDAssociation, StandsForItsKeyObjectOnly) {
  SortKey key(5), equal(5);
  RWCollectableIDAssociation a(&key, nullptr);
  RWCollectableIDAssociation sameKey(&key, &equal);
  RWCollectableIDAssociation otherKey(&equal, nullptr);
  RWCollectableAssociation byValue(&key, nullptr);
  EXPECT_EQ(a.ClassId(), 0x805F);
  EXPECT_TRUE(a.IsEqual(&key));
  EXPECT_FALSE(a.IsEqual(&equal));  // equal, but another object
  EXPECT_TRUE(a.IsEqual(&sameKey));
  EXPECT_FALSE(a.IsEqual(&otherKey));
  EXPECT_FALSE(a.IsEqual(&byValue));  // not an ID association, not the key
  EXPECT_EQ(a.CompareTo(&key), 0);
  // Stack objects have no fixed address order, so the expected sign is worked out from the two
  // addresses at run time.
  const bool keyBelow = reinterpret_cast<uintptr_t>(&key) < reinterpret_cast<uintptr_t>(&equal);
  EXPECT_EQ(a.CompareTo(&equal), keyBelow ? -1 : 1);
  // Another ID association compares by its key, as equality does.
  EXPECT_EQ(a.CompareTo(&sameKey), 0);
  EXPECT_EQ(a.CompareTo(&otherKey), keyBelow ? -1 : 1);
  // The hash folds the address, cut to 32 bits, with itself shifted right by three: an address of
  // 0x1000 gives 0x1000 ^ 0x200 = 0x1200.
  const auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&key));
  EXPECT_EQ(a.Hash(), address ^ (address >> 3));
  std::unique_ptr<RWCollectable> clone(a.Clone());
  EXPECT_EQ(clone->ClassId(), 0x805F);
  EXPECT_TRUE(clone->IsEqual(&a));

  // A sorted collection of ID associations finds them by key object and by
  // another ID association with the same key.
  RWBTree tree;
  // Three hundred keys all equal by value leave the tree only their addresses to order and tell
  // them apart. Both vectors own the objects the tree points to and outlive it.
  std::vector<std::unique_ptr<SortKey>> keys;
  std::vector<std::unique_ptr<RWCollectableIDAssociation>> pairs;
  for (int i = 0; i < 300; ++i) {
    keys.push_back(std::make_unique<SortKey>(0));  // all equal by value
    pairs.push_back(std::make_unique<RWCollectableIDAssociation>(keys.back().get(), nullptr));
    // Add returns the object it stored; every add succeeds because every key object is new.
    ASSERT_EQ(tree.Add(pairs.back().get()), pairs.back().get());
  }
  qvtest::ExpectValidTree(tree);
  RWCollectableIDAssociation probe(keys[123].get(), nullptr);
  EXPECT_EQ(tree.FindEqual(keys[123].get()), pairs[123].get());
  EXPECT_EQ(tree.FindEqual(&probe), pairs[123].get());
  // Adding a probe whose key object is already present returns the stored pair instead of the
  // probe, so the tree keeps one entry per key object.
  EXPECT_EQ(tree.Add(&probe), pairs[123].get());
  // RemoveEqual returns the stored pair, and afterwards a search by that key object finds nothing.
  EXPECT_EQ(tree.RemoveEqual(&probe), pairs[123].get());
  EXPECT_EQ(tree.FindEqual(keys[123].get()), nullptr);
}

TEST(RWCollectableAssociation, KeysThatLeadBackToTheAssociationStillGiveAnAnswer) {
  // Associations whose keys lead back to themselves, as a graph read from
  // outside can hold: comparing, hashing and testing them ends, and a tree
  // of them keeps its structure.
  RWCollectableAssociation self(&self, nullptr);
  // a is default-built first because b needs a's address as its key; the assignment then closes
  // the loop a to b to a.
  RWCollectableAssociation a;
  RWCollectableAssociation b(&a, nullptr);
  a = RWCollectableAssociation(&b, nullptr);
  SortKey plain(1);
  for (RWCollectableAssociation* x : {&self, &a, &b}) {
    for (const RWCollectable* y : {static_cast<const RWCollectable*>(&self), static_cast<const RWCollectable*>(&a),
                                   static_cast<const RWCollectable*>(&b), static_cast<const RWCollectable*>(&plain)}) {
      // Whatever the cycle, CompareTo stays within -1..1. IsEqual and Hash are called only to show
      // that they return.
      const int order = x->CompareTo(y);
      EXPECT_TRUE(order >= -1 && order <= 1);
      (void)x->IsEqual(y);
    }
    (void)x->Hash();
  }
  RWBTree tree;
  for (RWCollectable* x : {static_cast<RWCollectable*>(&a), static_cast<RWCollectable*>(&b),
                           static_cast<RWCollectable*>(&self), static_cast<RWCollectable*>(&plain)})
    tree.Add(x);
  // The tree is checked for structure only, since comparisons among cyclic keys need not form a
  // consistent order.
  qvtest::ExpectValidTree(tree, /*ordered=*/false);
  tree.RemoveEqual(&self);
  qvtest::ExpectValidTree(tree, /*ordered=*/false);
  tree.RemoveAll();
  RWSet set;
  set.Add(&a);
  set.Add(&self);
  // Only one entry is required, since the set may treat the two cyclic associations as equal.
  EXPECT_GE(set.Count(), 1u);
  set.RemoveAll();
}

// ---- Stored form ----

class RWCollectableAssociationStoredTest : public qvtest::StoredFormTest {
 protected:
  // Collects the errors raised during each test so the round trip can require that none occurred.
  qvtest::ScopedErrorCapture errors_;
};

TEST_F(RWCollectableAssociationStoredTest, TheKeyThenTheValueEachWithIdentity) {
  using qvtest::Bytes;
  using qvtest::Int32;
  SortKey key(4);
  RWCollectableAssociation nullValue(&key, nullptr);
  RWCollectableAssociation selfValued(&key, &key);
  RWCollectableIDAssociation id(&key, nullptr);
  // keyBytes is the SortKey's stored record and null is the record a null pointer gets. Each
  // expected stream below is the association's header, then its key, then its value.
  const std::string keyBytes = Bytes({0x17, 0x03}) + Int32(4);
  const std::string null = Bytes({0xFF, 0xFF}) + Int32(0);
  const struct {
    const char* name;
    const RWCollectable* object;
    std::string bytes;
  } cases[] = {
      {"null value", &nullValue, Bytes({0x88, 0x88, 0, 0, 0x08, 0x80}) + keyBytes + null},
      // The association takes index 1 and the key index 2: the value is a
      // back reference to 2.
      {"value is the key", &selfValued, Bytes({0x88, 0x88, 0, 0, 0x08, 0x80}) + keyBytes + Bytes({0xFF, 0xFF}) + Int32(2)},
      {"ID association", &id, Bytes({0x88, 0x88, 0, 0, 0x5F, 0x80}) + keyBytes + null},
  };
  // For each case the saved file form must match byte for byte, and StoredByteCount must predict
  // exactly that length.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(qvtest::SaveGraph(Form::File, c.object), c.bytes);
    EXPECT_EQ(c.object->StoredByteCount(), c.bytes.size());
  }
}

TEST_F(RWCollectableAssociationStoredTest, AssociationsSurviveEveryForm) {
  SortKey key(4), value(40);
  RWCollectableAssociation plain(&key, &value);
  RWCollectableAssociation selfValued(&key, &key);
  RWCollectableIDAssociation id(&key, nullptr);
  // The ID association is cast to its base so all three fit one list.
  for (const RWCollectableAssociation* original : {&plain, &selfValued, static_cast<RWCollectableAssociation*>(&id)}) {
    for (Form form : qvtest::kAllForms) {
      SCOPED_TRACE(qvtest::FormName(form));
      // Each restore builds new objects, which the test then deletes itself.
      qvtest::RestoredGraph r = qvtest::RestoreGraph(form, qvtest::SaveGraph(form, original));
      auto* restored = dynamic_cast<RWCollectableAssociation*>(r.object);
      ASSERT_NE(restored, nullptr);
      EXPECT_EQ(restored->ClassId(), original->ClassId());
      EXPECT_EQ(KeyValue(restored->Key()), 4);
      if (original->Value() == nullptr) {
        EXPECT_EQ(restored->Value(), nullptr);
      } else if (original->Value() == original->Key()) {
        // When the value was the key, identity survives: the restored value is the restored key
        // object, so only the key is deleted.
        EXPECT_EQ(restored->Value(), restored->Key());
      } else {
        EXPECT_EQ(KeyValue(restored->Value()), 40);
        // A distinct value is a separate restored object and is freed on its own.
        delete restored->Value();
      }
      delete restored->Key();
      delete restored;
    }
  }
  EXPECT_TRUE(errors_.Texts().empty());
}

}  // namespace
