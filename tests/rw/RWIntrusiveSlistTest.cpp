/*
 * Tests a singly linked intrusive list with head and tail sentinels that keeps a Last() pointer,
 * the head when the list is empty. Links only point forward, so removal goes through a
 * predecessor, given (RemoveAfter) or searched for (Remove, FindPrevious). Most tests check that
 * Last() steps back when the final element leaves and that the tail's self-link survives. Index
 * tests mirror the doubly linked ones, with errors raised or, under ScopedErrorCapture, returned.
 * Iterator tests cover the cursor starting on the head, parking on the tail, and RemoveAtPoint and
 * InsertAfterPoint.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rw/RWDefs.h"
#include "rw/RWIntrusiveSlist.h"
#include "support/shared/ErrorCapture.h"

namespace {

// Ids casts every link between the sentinels to SlistItem, so only SlistItem objects may be linked
// into lists these tests read.
struct SlistItem : RWSlistLink {
  explicit SlistItem(int i) : id(i) {}
  int id;
};

// Walks the list and checks every invariant: following next from the head
// reaches the tail after Count() links, Last() is the final element (the head
// when empty), and the tail's next points to itself. Returns the ids in order.
std::vector<int> Ids(const RWIntrusiveSlist& list) {
  std::vector<int> ids;
  const RWSlistLink* previous = list.Head();
  const RWSlistLink* p = list.First();
  // The size bound stops the walk on a cycle, so a broken chain fails the checks below instead of
  // hanging.
  while (p != list.Tail() && ids.size() <= list.Count()) {
    ids.push_back(static_cast<const SlistItem*>(p)->id);
    previous = p;
    p = p->next;
  }
  EXPECT_EQ(p, list.Tail());
  EXPECT_EQ(ids.size(), list.Count());
  EXPECT_EQ(list.Last(), previous);
  EXPECT_EQ(list.Tail()->next, list.Tail());
  return ids;
}

using Order = std::vector<int>;

class SlistOfFour : public ::testing::Test {
 protected:
  void SetUp() override {
    // Appending after Last() each time yields 0, 1, 2, 3; the first append goes after the head,
    // which is Last() while the list is empty.
    for (SlistItem& item : items) list.InsertAfter(list.Last(), &item);
  }
  // Members are destroyed in reverse order, so list goes before the items it links.
  SlistItem items[4] = {SlistItem(0), SlistItem(1), SlistItem(2), SlistItem(3)};
  RWIntrusiveSlist list;
};

TEST(RWIntrusiveSlist, EmptyListShapeAndFirstInsertion) {
  RWIntrusiveSlist list;
  EXPECT_EQ(list.Head()->next, list.Tail());
  EXPECT_EQ(list.Tail()->next, list.Tail());
  EXPECT_EQ(list.Last(), list.Head());
  EXPECT_EQ(list.Count(), 0u);

  SlistItem a(1);
  // Last() must move to the new link here, or the next InsertAfter(Last()) would put its link at
  // the front instead of the end.
  list.InsertAfter(list.Head(), &a);
  EXPECT_EQ(list.Last(), &a);
  EXPECT_EQ(a.next, list.Tail());
  EXPECT_EQ(Ids(list), Order{1});
}

TEST(RWIntrusiveSlist, OneLinkConstructorAndInit) {
  SlistItem a(7);
  RWIntrusiveSlist list(&a);
  EXPECT_EQ(list.Head()->next, &a);
  EXPECT_EQ(list.Last(), &a);
  EXPECT_EQ(Ids(list), Order{7});

  // Init returns the sentinels to the empty shape, so Last() goes back to the head.
  list.Init();
  EXPECT_EQ(list.Head()->next, list.Tail());
  EXPECT_EQ(list.Last(), list.Head());
  EXPECT_EQ(list.Count(), 0u);
}

TEST_F(SlistOfFour, InsertAfterMiddleKeepsLast) {
  SlistItem x(9);
  // The order becomes {0,1,9,2,3}, so items[3] stays the final element.
  list.InsertAfter(&items[1], &x);
  EXPECT_EQ(Ids(list), (Order{0, 1, 9, 2, 3}));
  EXPECT_EQ(list.Last(), &items[3]);
}

TEST_F(SlistOfFour, RemoveAfterTheLastLinkMovesLastBack) {
  // RemoveAfter(p) unlinks p's successor and returns it; here that successor was the final
  // element, so Last() moves back to p.
  EXPECT_EQ(list.RemoveAfter(&items[2]), &items[3]);
  EXPECT_EQ(list.Last(), &items[2]);
  EXPECT_EQ(Ids(list), (Order{0, 1, 2}));
  // Removing after the head three times takes the front each time (0, then 1, then 2) until Last()
  // is the head again.
  EXPECT_EQ(list.RemoveAfter(list.Head()), &items[0]);
  EXPECT_EQ(list.RemoveAfter(list.Head()), &items[1]);
  EXPECT_EQ(list.RemoveAfter(list.Head()), &items[2]);
  EXPECT_EQ(list.Last(), list.Head());
  EXPECT_TRUE(Ids(list).empty());
}

TEST_F(SlistOfFour, RemoveAfterWithoutSuccessorRemovesNothing) {
  EXPECT_EQ(list.RemoveAfter(nullptr), nullptr);
  // After the last element comes the tail sentinel, which is not an element.
  EXPECT_EQ(list.RemoveAfter(&items[3]), nullptr);
  // The tail's next is the tail itself, so removing after it must not take the tail out.
  EXPECT_EQ(list.RemoveAfter(list.Tail()), nullptr);
  EXPECT_EQ(Ids(list), (Order{0, 1, 2, 3}));
}

TEST_F(SlistOfFour, RemoveUnlinksWhereverTheLinkIs) {
  // Remove searches for the predecessor and clears the removed link's next, unlike the doubly
  // linked Unlink, which leaves the pointers in place.
  EXPECT_EQ(list.Remove(&items[1]), &items[1]);
  EXPECT_EQ(items[1].next, nullptr);
  EXPECT_EQ(Ids(list), (Order{0, 2, 3}));
  EXPECT_EQ(list.Remove(&items[3]), &items[3]);
  EXPECT_EQ(list.Last(), &items[2]);
  EXPECT_EQ(list.Remove(&items[0]), &items[0]);
  EXPECT_EQ(Ids(list), Order{2});
  EXPECT_EQ(list.Remove(&items[2]), &items[2]);
  EXPECT_EQ(list.Last(), list.Head());
  EXPECT_EQ(list.Head()->next, list.Tail());
}

TEST_F(SlistOfFour, RemoveOfAForeignLinkLeavesListAndTailIntact) {
  SlistItem foreign(5);
  RWSlistLink elsewhere;
  // Pointing foreign at another link shows whether Remove writes to a link that is not in the
  // list.
  foreign.next = &elsewhere;
  // The search does not find the link, so Remove returns null without touching foreign.next or the
  // tail's self-link.
  EXPECT_EQ(list.Remove(&foreign), nullptr);
  EXPECT_EQ(foreign.next, &elsewhere);
  EXPECT_EQ(list.Tail()->next, list.Tail());
  EXPECT_EQ(Ids(list), (Order{0, 1, 2, 3}));

  EXPECT_EQ(list.Remove(nullptr), nullptr);
  // The sentinels cannot be removed.
  EXPECT_EQ(list.Remove(list.Tail()), nullptr);
  EXPECT_EQ(list.Remove(list.Head()), nullptr);
  EXPECT_EQ(Ids(list), (Order{0, 1, 2, 3}));

  RWIntrusiveSlist empty;
  // On an empty list the search ends at once, and Last() stays on the head.
  EXPECT_EQ(empty.Remove(&foreign), nullptr);
  EXPECT_EQ(empty.Tail()->next, empty.Tail());
  EXPECT_EQ(empty.Last(), empty.Head());
}

TEST_F(SlistOfFour, ContainsAndFindPrevious) {
  SlistItem foreign(5);
  EXPECT_TRUE(list.Contains(&items[3]));
  EXPECT_FALSE(list.Contains(&foreign));
  EXPECT_FALSE(list.Contains(nullptr));
  // The tail sentinel is not an element, so Contains reports false for it.
  EXPECT_FALSE(list.Contains(list.Tail()));
  // FindPrevious returns the link whose next is the argument, the head for the first element, and
  // null for null or a link not in the list.
  EXPECT_EQ(list.FindPrevious(&items[0]), list.Head());
  EXPECT_EQ(list.FindPrevious(&items[3]), &items[2]);
  EXPECT_EQ(list.FindPrevious(&foreign), nullptr);
  EXPECT_EQ(list.FindPrevious(nullptr), nullptr);
}

TEST_F(SlistOfFour, IndexedAccess) {
  EXPECT_EQ(list.LinkAt(0), &items[0]);
  EXPECT_EQ(list.LinkAt(3), &items[3]);

  SlistItem front(10), middle(11), back(12);
  // {10,0,1,2,3}, then index 3 gives {10,0,1,11,2,3}, and Count() (6) appends 12, which becomes
  // Last().
  list.InsertAt(0, &front);
  list.InsertAt(3, &middle);
  list.InsertAt(list.Count(), &back);  // the count itself appends
  EXPECT_EQ(Ids(list), (Order{10, 0, 1, 11, 2, 3, 12}));
  EXPECT_EQ(list.Last(), &back);

  // Index 6 is Count()-1, the final element, so Last() returns to items[3].
  EXPECT_EQ(list.RemoveAt(6), &back);
  EXPECT_EQ(list.Last(), &items[3]);
  EXPECT_EQ(list.RemoveAt(0), &front);
  // After removing back and front the list is {0,1,11,2,3}, which puts middle at index 2.
  EXPECT_EQ(list.RemoveAt(2), &middle);
  EXPECT_EQ(Ids(list), (Order{0, 1, 2, 3}));
}

TEST_F(SlistOfFour, IndexErrorsCarryTheIndexAndCount) {
  SlistItem x(9);
  // The text carries the bad index and the element count; InsertAt fails only from Count()+1.
  EXPECT_EQ(qvtest::RaisedText([&] { list.LinkAt(4); }),
            "[INDEXERR] Illegal Index (4) for collection or string with 4 elements");
  EXPECT_EQ(qvtest::RaisedText([&] { list.LinkAt(RW_NPOS); }),
            "[NPOSINDEX] The value RW_NPOS cannot be used as an index.");
  EXPECT_EQ(qvtest::RaisedText([&] { list.InsertAt(5, &x); }),
            "[INDEXERR] Illegal Index (5) for collection or string with 4 elements");
  EXPECT_EQ(qvtest::RaisedText([&] { list.RemoveAt(4); }),
            "[INDEXERR] Illegal Index (4) for collection or string with 4 elements");
  EXPECT_EQ(qvtest::RaisedText([&] { list.RemoveAt(RW_NPOS); }),
            "[NPOSINDEX] The value RW_NPOS cannot be used as an index.");
  RWIntrusiveSlist empty;
  // An empty list has no valid index for RemoveAt, not even 0.
  EXPECT_EQ(qvtest::RaisedText([&] { empty.RemoveAt(0); }),
            "[INDEXERR] Illegal Index (0) for collection or string with 0 elements");
}

TEST_F(SlistOfFour, AfterAReturningHandlerIndexErrorsChangeNothing) {
  // Under the capture each failing call records one text and returns: three calls, three texts,
  // null results, and no change to the list.
  qvtest::ScopedErrorCapture capture;
  SlistItem x(9);
  EXPECT_EQ(list.LinkAt(4), nullptr);
  list.InsertAt(5, &x);
  EXPECT_EQ(list.RemoveAt(RW_NPOS), nullptr);
  EXPECT_EQ(qvtest::ScopedErrorCapture::Texts().size(), 3u);
  EXPECT_EQ(Ids(list), (Order{0, 1, 2, 3}));
}

TEST(RWIntrusiveSlistIterator, FreshIteratorStandsOnTheHead) {
  RWIntrusiveSlist empty;
  // A fresh iterator stands on the head; Advance(0) there returns null, and Advance(1) on an empty
  // list moves straight to the tail.
  RWIntrusiveSlistIterator onEmpty(empty);
  EXPECT_EQ(onEmpty.Cursor(), empty.Head());
  EXPECT_EQ(onEmpty.Advance(0), nullptr);
  EXPECT_EQ(onEmpty.Advance(1), nullptr);
  EXPECT_EQ(onEmpty.Cursor(), empty.Tail());

  SlistItem a(1), b(2);
  RWIntrusiveSlist list;
  list.InsertAfter(list.Last(), &a);
  list.InsertAfter(list.Last(), &b);
  RWIntrusiveSlistIterator it(list);
  EXPECT_EQ(it.Advance(0), nullptr);
  EXPECT_FALSE(it.IsAtFirst());
  EXPECT_EQ(it.Advance(1), &a);
  EXPECT_TRUE(it.IsAtFirst());
  EXPECT_FALSE(it.IsAtLast());
  // Advance(0) returns the cursor once it is on an element.
  EXPECT_EQ(it.Advance(0), &a);
  EXPECT_EQ(it.Advance(1), &b);
  EXPECT_TRUE(it.IsAtLast());
  // Past the end the cursor stays on the tail.
  EXPECT_EQ(it.Advance(1), nullptr);
  EXPECT_EQ(it.Advance(RW_NPOS), nullptr);
  EXPECT_EQ(it.Cursor(), list.Tail());
  EXPECT_FALSE(it.IsAtLast());

  // AttachTo puts the cursor back on the head; Advance(5) over two elements stops on the tail.
  it.AttachTo(list);
  EXPECT_EQ(it.Advance(5), nullptr);
  EXPECT_EQ(it.Cursor(), list.Tail());
}

TEST(RWIntrusiveSlistIterator, ToFirstAndToLast) {
  RWIntrusiveSlist list;
  RWIntrusiveSlistIterator it(list);
  // On an empty list ToFirst and ToLast both land on the tail, not the head.
  it.ToFirst();
  EXPECT_EQ(it.Cursor(), list.Tail());
  it.ToLast();
  EXPECT_EQ(it.Cursor(), list.Tail());

  SlistItem a(1), b(2);
  list.InsertAfter(list.Last(), &a);
  list.InsertAfter(list.Last(), &b);
  it.ToLast();
  EXPECT_EQ(it.Cursor(), &b);
  it.ToFirst();
  EXPECT_EQ(it.Cursor(), &a);
}

TEST_F(SlistOfFour, RemoveAtPointOnTheFirstElementLeavesCursorOnHead) {
  RWIntrusiveSlistIterator it(list);
  EXPECT_EQ(it.RemoveAtPoint(), nullptr);  // on the head
  it.Advance(1);
  EXPECT_EQ(it.RemoveAtPoint(), &items[0]);
  // The cursor steps back to the removed link's predecessor, here the head, so Advance(1) reaches
  // the next element.
  EXPECT_EQ(it.Cursor(), list.Head());
  EXPECT_EQ(it.Advance(1), &items[1]);
  EXPECT_EQ(Ids(list), (Order{1, 2, 3}));

  it.ToLast();
  // Removing the final element moves both the cursor and Last() back to items[2].
  EXPECT_EQ(it.RemoveAtPoint(), &items[3]);
  EXPECT_EQ(it.Cursor(), &items[2]);
  EXPECT_EQ(list.Last(), &items[2]);
  it.Advance(1);
  EXPECT_EQ(it.RemoveAtPoint(), nullptr);  // on the tail
  EXPECT_EQ(Ids(list), (Order{1, 2}));
}

TEST_F(SlistOfFour, InsertAfterPoint) {
  SlistItem front(10), inner(11);
  RWIntrusiveSlistIterator it(list);
  // Insertion does not move the cursor: Advance(2) from the head passes 10 and stops on 0, so
  // inner follows 0.
  it.InsertAfterPoint(&front);  // on the head: becomes the first
  it.Advance(2);
  it.InsertAfterPoint(&inner);
  EXPECT_EQ(it.Cursor(), &items[0]);
  EXPECT_EQ(Ids(list), (Order{10, 0, 11, 1, 2, 3}));
}

TEST(RWIntrusiveSlistIterator, InsertAfterPointPastTheEndAppends) {
  // ToLast of an empty list leaves the cursor on the tail; an insertion
  // there must still leave a sound list.
  RWIntrusiveSlist list;
  RWIntrusiveSlistIterator it(list);
  SlistItem a(1), b(2);
  it.ToLast();
  // With the cursor on the tail the link is appended after Last().
  it.InsertAfterPoint(&a);
  EXPECT_EQ(Ids(list), Order{1});
  // Advance(3) ends on the tail wherever the cursor stood, so b is appended after a.
  it.Advance(3);
  it.InsertAfterPoint(&b);
  EXPECT_EQ(Ids(list), (Order{1, 2}));
  EXPECT_EQ(list.Last(), &b);
}

}  // namespace
