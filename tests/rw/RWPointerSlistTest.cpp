/*
 * Exercises RWPointerSlist, a singly linked list of RWCollectable pointers, and
 * RWPointerSlistIterator: insertion at both ends and by index, copies, index errors, equality and
 * identity searches and removals, slot rewriting, and edits around an iterator's cursor. Every
 * check reads the list back through ValuesOf, which walks it with Apply and also confirms that
 * Count agrees with the walk. The PointerSlist fixture builds a five-node list that holds a second
 * reference to one element, so the tests can tell equal elements from the same object and a first
 * hit from a later one. Error paths are seen either as raised text through RaisedText or, under
 * ScopedErrorCapture, as null results that leave the list unchanged.
 */
#include <gtest/gtest.h>

#include <vector>

#include "rw/RWDefs.h"
#include "rw/RWPointerSlist.h"
#include "rw/RWSlistCollectables.h"
#include "support/shared/CollectableTestItems.h"
#include "support/shared/ErrorCapture.h"

namespace {

using qvtest::Item;
using qvtest::ValueOf;
using Order = std::vector<int>;

// The values in list order, checked against the count.
Order ValuesOf(const RWPointerSlist& list) {
  Order values;
  // Apply hands the user pointer back as void*, so the lambda casts it back to Order*; a lambda
  // with no captures converts to the plain function pointer Apply expects.
  list.Apply([](RWCollectable* e, void* out) { static_cast<Order*>(out)->push_back(ValueOf(e)); }, &values);
  // Comparing the walked length with Count catches a stale count in every test that reads the
  // values back.
  EXPECT_EQ(values.size(), list.Count());
  return values;
}

// Matches the predicate shape the match methods take: an element and a user datum, which is
// ignored here and passed as nullptr.
bool PointerSlistIsOdd(const RWCollectable* e, const void*) { return ValueOf(e) % 2 == 1; }

class PointerSlist : public ::testing::Test {
 protected:
  // 0, 1, 2, 3, then a second reference to the element 1.
  void SetUp() override {
    // The list stores the addresses of the fixture's own items, not copies, so the identity checks
    // below compare against items[i].
    for (Item& item : items) list.Append(&item);
    // The result is {0, 1, 2, 3, 1} with a count of 5; the last node is the same object as index
    // 1.
    list.Append(&items[1]);
  }
  // Declared before list, so the items are destroyed after the list's nodes.
  Item items[4] = {Item(0), Item(1), Item(2), Item(3)};
  RWPointerSlist list;
};

TEST(RWPointerSlistBasics, InsertionsKeepTheirPlaces) {
  Item a(1), b(2), c(3), d(4), e(5);
  RWPointerSlist list;
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.Last(), nullptr);
  EXPECT_EQ(list.Append(&b), &b);
  EXPECT_EQ(list.Prepend(&a), &a);
  EXPECT_EQ(list.InsertAt(2, &d), &d);  // i == count appends
  EXPECT_EQ(list.InsertAfterIndex(1, &c), &c);
  EXPECT_EQ(list.InsertAt(0, &e), &e);
  // Traced: Append gives [2], Prepend gives [1,2], InsertAt(2) with count 2 appends to give
  // [1,2,4], InsertAfterIndex(1) gives [1,2,3,4], and InsertAt(0) gives [5,1,2,3,4].
  EXPECT_EQ(ValuesOf(list), (Order{5, 1, 2, 3, 4}));
  EXPECT_EQ(list.First(), &e);
  EXPECT_EQ(list.Last(), &d);
  EXPECT_EQ(list.At(3), &c);

  // At gives the node's own slot.
  list.At(3) = &a;
  EXPECT_EQ(ValuesOf(list), (Order{5, 1, 2, 1, 4}));
}

TEST(RWPointerSlistBasics, CopyAndAssignShareElementsNotNodes) {
  Item a(1), b(2);
  RWPointerSlist list;
  list.Append(&a);
  list.Append(&b);
  // The copy gets its own nodes that point at the same items, so appending to it leaves the
  // original at two elements.
  RWPointerSlist copy(list);
  copy.Append(&a);
  EXPECT_EQ(ValuesOf(list), (Order{1, 2}));
  EXPECT_EQ(ValuesOf(copy), (Order{1, 2, 1}));
  EXPECT_EQ(copy.First(), &a);

  list = copy;
  EXPECT_EQ(ValuesOf(list), (Order{1, 2, 1}));
  // Assigning a list to itself leaves its contents as they were.
  list.Assign(list);
  EXPECT_EQ(ValuesOf(list), (Order{1, 2, 1}));
  list.Clear();
  EXPECT_TRUE(list.IsEmpty());
  // An emptied list's last link is its head link again.
  EXPECT_EQ(list.Links().Last(), list.Links().Head());
  // Clearing the assigned-to list does not touch the nodes of the list it was copied from.
  EXPECT_EQ(ValuesOf(copy), (Order{1, 2, 1}));
}

TEST_F(PointerSlist, IndexErrorsRaiseTheLibraryTexts) {
  Item x(9);
  // With 5 elements InsertAt accepts 0 through 5, where 5 appends, so 6 is out of range;
  // InsertAfterIndex accepts only 0 through 4, so 5 fails.
  EXPECT_EQ(qvtest::RaisedText([&] { list.InsertAt(6, &x); }),
            "[INDEXERR] Illegal Index (6) for collection or string with 5 elements");
  EXPECT_EQ(qvtest::RaisedText([&] { list.InsertAfterIndex(5, &x); }),
            "[INDEXERR] Illegal Index (5) for collection or string with 5 elements");
  // RW_NPOS raises its own NPOSINDEX error instead of the INDEXERR range message.
  EXPECT_EQ(qvtest::RaisedText([&] { list.At(RW_NPOS); }),
            "[NPOSINDEX] The value RW_NPOS cannot be used as an index.");
  EXPECT_EQ(qvtest::RaisedText([&] { list.InsertAt(RW_NPOS, &x); }),
            "[NPOSINDEX] The value RW_NPOS cannot be used as an index.");
}

TEST_F(PointerSlist, AfterAReturningHandlerIndexErrorsChangeNothing) {
  // The capture's handler returns instead of raising, so each bad call comes back with a null
  // result.
  qvtest::ScopedErrorCapture capture;
  Item x(9);
  EXPECT_EQ(list.InsertAt(6, &x), nullptr);
  EXPECT_EQ(list.InsertAfterIndex(5, &x), nullptr);
  const RWPointerSlist& constList = list;
  EXPECT_EQ(constList.At(7), nullptr);
  // A write through the slot of a bad index lands in the spare slot.
  list.At(7) = &x;
  // Reading the bad index again gives nullptr, so the earlier write through the spare slot is not
  // kept.
  EXPECT_EQ(list.At(7), nullptr);
  // Five errors were reported: the two insertions, the const At, and the two non-const At calls.
  EXPECT_EQ(capture.Texts().size(), 5u);
  EXPECT_EQ(ValuesOf(list), (Order{0, 1, 2, 3, 1}));
}

TEST_F(PointerSlist, MatchAndReferenceSearches) {
  Item one(1);  // equal to items[1], another object
  // FindMatch compares by equality and returns the stored pointer, which is items[1], not the
  // probe &one.
  EXPECT_EQ(list.FindMatch(&RWCollectableIsEqual, &one), &items[1]);
  EXPECT_EQ(list.IndexOfMatch(&RWCollectableIsEqual, &one), 1);
  EXPECT_EQ(list.CountMatches(&RWCollectableIsEqual, &one), 2u);
  // The odd values are 1, 3 and the repeated 1, which makes 3.
  EXPECT_EQ(list.CountMatches(&PointerSlistIsOdd, nullptr), 3u);
  // FindReference compares addresses, so an equal but distinct object is not found.
  EXPECT_EQ(list.FindReference(&one), nullptr);
  EXPECT_EQ(list.CountReferences(&items[1]), 2u);
  Item seven(7);
  EXPECT_EQ(list.IndexOfMatch(&RWCollectableIsEqual, &seven), -1);

  // Only the first match goes: index 1 is the first odd element, which leaves the second reference
  // at the tail.
  EXPECT_EQ(list.RemoveMatch(&PointerSlistIsOdd, nullptr), &items[1]);
  EXPECT_EQ(ValuesOf(list), (Order{0, 2, 3, 1}));
  EXPECT_EQ(list.RemoveReference(&items[1]), &items[1]);
  EXPECT_EQ(ValuesOf(list), (Order{0, 2, 3}));
  // Removing the tail node moves Last back to the node before it.
  EXPECT_EQ(list.Last(), &items[3]);
  EXPECT_EQ(list.RemoveReference(&items[1]), nullptr);
  EXPECT_EQ(list.RemoveMatch(&RWCollectableIsEqual, &one), nullptr);
  EXPECT_EQ(list.RemoveFirst(), &items[0]);
  EXPECT_EQ(ValuesOf(list), (Order{2, 3}));
}

TEST_F(PointerSlist, ApplyToSlotsCanReplaceElements) {
  Item nine(9);
  list.ApplyToSlots(
      [](RWCollectable** slot, void* user) {
        // The slot is the node's own storage, so writing through it replaces the element in place;
        // both references to items[1] become &nine.
        if (ValueOf(*slot) == 1) *slot = static_cast<RWCollectable*>(user);
      },
      &nine);
  EXPECT_EQ(ValuesOf(list), (Order{0, 9, 2, 3, 9}));
}

TEST_F(PointerSlist, IteratorWalksAndStaysOnTheTail) {
  RWPointerSlistIterator it(list);
  // A new iterator sits on the head, before the first element, so Key is null.
  EXPECT_EQ(it.Key(), nullptr);  // on the head
  EXPECT_EQ(it.Next(), &items[0]);
  EXPECT_EQ(it.Key(), &items[0]);
  // Advance(3) from items[0] steps over 1 and 2 and lands on 3.
  EXPECT_EQ(it.Advance(3), &items[3]);
  EXPECT_EQ(it.Next(), &items[1]);
  // Stepping past the last element returns null and keeps returning null on further calls.
  EXPECT_EQ(it.Next(), nullptr);
  EXPECT_EQ(it.Next(), nullptr);
  EXPECT_EQ(it.Key(), nullptr);
  it.Reset();
  // Each FindNextReference call searches on from the cursor, so the two calls find index 1 and
  // then index 4.
  EXPECT_EQ(it.FindNextReference(&items[1]), &items[1]);
  EXPECT_EQ(it.FindNextReference(&items[1]), &items[1]);
  EXPECT_EQ(it.Key(), &items[1]);
  EXPECT_EQ(it.FindNextReference(&items[1]), nullptr);
  it.Reset();
  // FindNextMatch likewise moves on from its last hit: first the 1 at index 1, then the 3.
  EXPECT_EQ(it.FindNextMatch(&PointerSlistIsOdd, nullptr), &items[1]);
  EXPECT_EQ(it.FindNextMatch(&PointerSlistIsOdd, nullptr), &items[3]);
}

TEST_F(PointerSlist, IteratorInsertsAndRemovesAroundTheCursor) {
  Item x(7);
  RWPointerSlistIterator it(list);
  // Two steps from the head land on items[0] and then items[1].
  it.Advance(2);  // on 1
  EXPECT_EQ(it.InsertAfterPoint(&x), &x);
  EXPECT_EQ(ValuesOf(list), (Order{0, 1, 7, 2, 3, 1}));

  // The current element goes; the cursor steps back to 0.
  EXPECT_EQ(it.RemoveCurrent(), &items[1]);
  EXPECT_EQ(it.Key(), &items[0]);
  EXPECT_EQ(it.Next(), &x);

  // Removing the next odd element (3) two links on leaves the cursor on 2.
  EXPECT_EQ(it.RemoveNextMatch(&PointerSlistIsOdd, nullptr), &items[3]);
  EXPECT_EQ(it.Key(), &items[2]);
  EXPECT_EQ(ValuesOf(list), (Order{0, 7, 2, 1}));
  EXPECT_EQ(it.RemoveNextReference(&items[0]), nullptr);  // only before the cursor
  EXPECT_EQ(it.Key(), &items[2]);
  // The later reference to items[1] at the tail goes; the cursor stays put and Last becomes
  // items[2].
  EXPECT_EQ(it.RemoveNextReference(&items[1]), &items[1]);
  EXPECT_EQ(it.Key(), &items[2]);
  EXPECT_EQ(list.Last(), &items[2]);
  // From the last element Next moves onto the tail and returns null.
  EXPECT_EQ(it.Next(), nullptr);
  EXPECT_EQ(it.RemoveCurrent(), nullptr);  // on the tail
  // Inserting from the tail appends.
  EXPECT_EQ(it.InsertAfterPoint(&items[3]), &items[3]);
  EXPECT_EQ(ValuesOf(list), (Order{0, 7, 2, 3}));
}

}  // namespace
