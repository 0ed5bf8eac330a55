/*
 * Tests RWSlistCollectables, a list of RWCollectable pointers, along with its stack subclass and
 * its iterator, using qvtest::Item elements that compare by the number they are built with. The
 * list stores the pointers it is given, so the same Item may sit in several positions, and
 * searches find an element by equal value rather than by address. Values turns a collection into
 * the numbers of its elements, read from the head, and each test checks order through it. The
 * stack shares the list's sequence operations but changes what Add, Append and RemoveEqual do.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/shared/CollectableTestItems.h"
#include "rw/RWSlistCollectables.h"
#include "support/shared/ErrorCapture.h"

namespace {

using qvtest::Item;
using qvtest::Values;
using Order = std::vector<int>;

TEST(RWSlistCollectables, ClassIdentity) {
  RWSlistCollectables list;
  RWSlistCollectablesStack stack;
  // Each class id is checked on an instance and through the static accessor, and each way of
  // making a new object below must keep the id of the class it was made from.
  EXPECT_EQ(list.ClassId(), 0x8033);
  EXPECT_EQ(RWSlistCollectables::StaticClassId(), 0x8033);
  EXPECT_EQ(stack.ClassId(), 0x8036);
  EXPECT_EQ(RWSlistCollectablesStack::StaticClassId(), 0x8036);
  // CreateSameKind and the two free Create functions return new heap objects the caller owns,
  // hence the delete after each check.
  RWCollectable* made = list.CreateSameKind();
  EXPECT_EQ(made->ClassId(), 0x8033);
  delete made;
  made = stack.CreateSameKind();
  EXPECT_EQ(made->ClassId(), 0x8036);
  delete made;
  made = RWSlistCollectablesCreate();
  EXPECT_EQ(made->ClassId(), 0x8033);
  delete made;
  made = RWSlistCollectablesStackCreate();
  EXPECT_EQ(made->ClassId(), 0x8036);
  delete made;
}

TEST(RWSlistCollectables, SequenceOperations) {
  Item a(1), b(2), c(3), d(4);
  RWSlistCollectables list;
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.Last(), nullptr);
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.Add(&b), &b);
  EXPECT_EQ(list.Append(&d), &d);
  EXPECT_EQ(list.Prepend(&a), &a);
  // After Prepend, index 1 holds b, so c lands between b and d, giving 1, 2, 3, 4.
  EXPECT_EQ(list.InsertAfterIndex(1, &c), &c);
  EXPECT_EQ(Values(list), (Order{1, 2, 3, 4}));
  EXPECT_EQ(list.InsertAt(4, &a), &a);  // i == count appends
  EXPECT_EQ(Values(list), (Order{1, 2, 3, 4, 1}));
  EXPECT_EQ(list.First(), &a);
  EXPECT_EQ(list.Last(), &a);
  EXPECT_EQ(list.Count(), 5u);

  const RWSlistCollectables& constList = list;
  EXPECT_EQ(constList.At(2), &c);
  // The non-const At gives a reference into the list, so assigning through it replaces the stored
  // pointer without changing the count.
  list.At(4) = &d;
  EXPECT_EQ(Values(list), (Order{1, 2, 3, 4, 4}));

  Item four(4);
  // Lookups compare by value: four is a different object from d but equals it, so IndexOf reports
  // the first of the two 4s, at index 3; the list itself equals no element and gives -1.
  EXPECT_EQ(list.IndexOf(&four), 3);
  EXPECT_EQ(list.IndexOf(&list), -1);
  EXPECT_EQ(list.CountEqual(&four), 2u);
  EXPECT_EQ(list.FindEqual(&four), &d);
  EXPECT_TRUE(list.Contains(&four));
  // RemoveEqual takes out the first match and returns the stored pointer, not its argument, so
  // both removals return &d and the third, with no 4 left, returns null.
  EXPECT_EQ(list.RemoveEqual(&four), &d);
  EXPECT_EQ(list.RemoveEqual(&four), &d);
  EXPECT_EQ(list.RemoveEqual(&four), nullptr);
  EXPECT_FALSE(list.Contains(&four));
  EXPECT_EQ(Values(list), (Order{1, 2, 3}));
  EXPECT_EQ(list.Last(), &c);

  list.RemoveAll();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.Last(), nullptr);
}

TEST(RWSlistCollectables, IndexErrors) {
  Item x(1);
  RWSlistCollectables list;
  list.Add(&x);
  list.Add(&x);
  // The last index is count - 1: inserting after index count is an error,
  // inserting at count appends.
  EXPECT_EQ(qvtest::RaisedText([&] { list.InsertAfterIndex(2, &x); }),
            "[INDEXERR] Illegal Index (2) for collection or string with 2 elements");
  EXPECT_EQ(qvtest::RaisedText([&] { list.InsertAt(3, &x); }),
            "[INDEXERR] Illegal Index (3) for collection or string with 2 elements");
  const RWSlistCollectables& constList = list;
  EXPECT_EQ(qvtest::RaisedText([&] { constList.At(2); }),
            "[INDEXERR] Illegal Index (2) for collection or string with 2 elements");
  // The largest unsigned value gets its own message rather than the range message.
  EXPECT_EQ(qvtest::RaisedText([&] { list.At(0xFFFFFFFFu); }),
            "[NPOSINDEX] The value RW_NPOS cannot be used as an index.");
  EXPECT_EQ(list.Count(), 2u);

  qvtest::ScopedErrorCapture capture;
  // With errors captured, the same bad indexes no longer stop the test; the inserts answer null
  // and the count stays 2.
  EXPECT_EQ(list.InsertAfterIndex(2, &x), nullptr);
  EXPECT_EQ(list.InsertAt(3, &x), nullptr);
  EXPECT_EQ(list.Count(), 2u);
}

TEST(RWSlistCollectables, NullElementsAreStoredButMatchNothing) {
  Item a(1);
  RWSlistCollectables list;
  list.Add(nullptr);
  list.Add(&a);
  Item one(1);
  // Matching skips the null element at index 0 and reaches a at index 1, and a null argument
  // matches nothing even though a null is stored.
  EXPECT_EQ(list.FindEqual(&one), &a);
  EXPECT_EQ(list.IndexOf(&one), 1);
  EXPECT_EQ(list.CountEqual(nullptr), 0u);
  EXPECT_EQ(list.Count(), 2u);

  RWSlistCollectables other;
  other.Add(nullptr);
  other.Add(&one);
  // A null matches a null in the same position, but a null against a non-null does not, so
  // changing index 0 makes the lists unequal.
  EXPECT_TRUE(list.IsEqual(&other));
  other.At(0) = &a;
  EXPECT_FALSE(list.IsEqual(&other));
}

TEST(RWSlistCollectables, StackPushesAndPopsAtTheHead) {
  Item a(1), b(2), c(3), d(4);
  RWSlistCollectablesStack stack;
  // A pop on an empty stack answers null.
  EXPECT_EQ(stack.RemoveEqual(&a), nullptr);  // empty
  stack.Add(&a);
  stack.Add(&b);
  stack.Add(&c);
  EXPECT_EQ(Values(stack), (Order{3, 2, 1}));
  EXPECT_EQ(stack.First(), &c);
  // Append is refused; the stack only grows at its top.
  EXPECT_EQ(stack.Append(&d), nullptr);
  EXPECT_EQ(stack.Count(), 3u);
  // A pop ignores its argument.
  EXPECT_EQ(stack.RemoveEqual(&a), &c);
  EXPECT_EQ(Values(stack), (Order{2, 1}));
  // And so the delete form does nothing rather than delete the top.
  stack.RemoveEqualAndDelete(&a);
  EXPECT_EQ(Values(stack), (Order{2, 1}));
  // The sequence operations of the list still work.
  stack.InsertAt(2, &d);
  stack.Prepend(&c);
  EXPECT_EQ(Values(stack), (Order{3, 2, 1, 4}));
  EXPECT_EQ(stack.Last(), &d);
}

TEST(RWSlistCollectables, EqualityNeedsTheSameClassAndPairwiseEqualElements) {
  Item a(1), b(2), a2(1), b2(2);
  RWSlistCollectables list, other;
  RWSlistCollectablesStack stack;
  list.Add(&a);
  list.Add(&b);
  other.Add(&a2);
  EXPECT_FALSE(list.IsEqual(&other));  // lengths differ
  other.Add(&b2);
  EXPECT_TRUE(list.IsEqual(&other));
  EXPECT_TRUE(other.IsEqual(&list));
  other.At(1) = &a2;
  EXPECT_FALSE(list.IsEqual(&other));
  // Same order from the head, but a stack is another class.
  stack.Add(&b2);
  stack.Add(&a2);
  EXPECT_EQ(Values(stack), (Order{1, 2}));
  // IsEqual requires the same class, so neither direction of comparison is equal, and an Item or a
  // null argument is never equal to a list.
  EXPECT_FALSE(list.IsEqual(&stack));
  EXPECT_FALSE(stack.IsEqual(&list));
  EXPECT_FALSE(list.IsEqual(&a));
  EXPECT_FALSE(list.IsEqual(nullptr));
  RWSlistCollectables empty1, empty2;
  EXPECT_TRUE(empty1.IsEqual(&empty2));
}

TEST(RWSlistCollectables, ClonesAreShallowAndKeepTheClass) {
  Item a(1), b(2);
  RWSlistCollectablesStack stack;
  stack.Add(&a);
  stack.Add(&b);
  RWCollectable* clone = stack.Clone();
  ASSERT_EQ(clone->ClassId(), 0x8036);
  auto* copy = static_cast<RWSlistCollectablesStack*>(clone);
  // The clone holds the same element pointers in the same order, b at the head and a at the tail.
  EXPECT_EQ(copy->First(), &b);
  EXPECT_EQ(copy->Last(), &a);
  EXPECT_TRUE(copy->IsEqual(&stack));
  // On the stack class RemoveEqual pops the head whatever its argument, so this takes b off the
  // copy only.
  copy->RemoveEqual(nullptr);  // the copy has its own nodes
  EXPECT_EQ(stack.Count(), 2u);
  delete clone;

  RWSlistCollectables list;
  list.Add(&a);
  RWCollectable* listClone = list.Clone();
  EXPECT_EQ(listClone->ClassId(), 0x8033);
  EXPECT_TRUE(listClone->IsEqual(&list));
  delete listClone;

  RWSlistCollectables assigned;
  assigned.Add(&b);
  // Assignment replaces the earlier content, so b is gone and only a remains.
  assigned = list;
  EXPECT_EQ(Values(assigned), (Order{1}));
}

TEST(RWSlistCollectables, IteratorFindsNextEqualAndRemoves) {
  Item a(1), b(2), c(1), d(3);
  RWSlistCollectables list;
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  list.Add(&d);
  RWSlistCollectablesIterator it(list);
  // A new iterator stands before the first element, so Key has nothing to give.
  EXPECT_EQ(it.Key(), nullptr);
  Item one(1);
  // FindNext moves the cursor to the next element equal to its argument: a at index 0, then c at
  // index 2, then null once past the end. Past the end Key is null, and Next stays null until
  // Reset.
  EXPECT_EQ(it.FindNext(&one), &a);
  EXPECT_EQ(it.FindNext(&one), &c);
  EXPECT_EQ(it.Key(), &c);
  EXPECT_EQ(it.FindNext(&one), nullptr);
  EXPECT_EQ(it.Key(), nullptr);
  EXPECT_EQ(it.Next(), nullptr);
  it.Reset();
  EXPECT_EQ(it.Next(), &a);
  // RemoveNext searches from after a, removes c and leaves the cursor on the element before it, b.
  // RemoveCurrent then removes b and steps back to a, so Next yields d.
  EXPECT_EQ(it.RemoveNext(&one), &c);  // searching from after the cursor
  EXPECT_EQ(it.Key(), &b);
  EXPECT_EQ(it.RemoveCurrent(), &b);
  EXPECT_EQ(it.Key(), &a);
  EXPECT_EQ(it.Next(), &d);
  EXPECT_EQ(Values(list), (Order{1, 3}));

  // A copied iterator starts at the same position but moves on its own, so advancing the copy past
  // the end leaves the original on d.
  RWSlistCollectablesIterator copy(it);
  EXPECT_EQ(copy.Key(), &d);
  EXPECT_EQ(copy.Next(), nullptr);
  EXPECT_EQ(it.Key(), &d);
}

}  // namespace
