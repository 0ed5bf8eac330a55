/*
 * Exercises the in-memory composite: depth-first searches, collecting leaves into another
 * composite, removing a child or a copy of it when it is shared, replacing with deep copies,
 * shallow against deep copies, matching and assignment, child list capacity, refusal of cycles,
 * the child iterator with its index errors, and the per-child callbacks. Each fixture test builds
 * one fixed tree through BuildTree, owned by root_, and keeps raw pointers into it. TearDown
 * deletes the tree and then compares the live TestLeaf count with the count taken in SetUp, so any
 * leak or double delete made by a test fails it.
 */
#include "model/MPersistentComposite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/GCountedPtr.h"
#include "model/MPersistentIterator.h"
#include "support/shared/ErrorCapture.h"
#include "support/shared/ModelTestClasses.h"

namespace {

// kCompositeB is given to both b_ and secondB_, so searches show which of the two is reached
// first; kMissing is the id of no node in the tree.
const int32_t kCompositeRoot = 100;
const int32_t kInner = 200;
const int32_t kCompositeA = 1;
const int32_t kCompositeB = 2;
const int32_t kCompositeC = 3;
const int32_t kMissing = 99;

class MPersistentCompositeTest : public ::testing::Test {
 protected:
  // Counted before any leaf of this test exists, so the TearDown comparison sees only this test's
  // leaves.
  void SetUp() override { live_ = TestLeaf::live; }
  void TearDown() override {
    // The tree is deleted before the count is compared, so every leaf it still holds is counted as
    // gone; the raw member pointers dangle from here on.
    root_.reset();
    EXPECT_EQ(TestLeaf::live, live_) << "test leaves leaked or deleted twice";
  }

  // root(100): inner(200){ a(1, value 10), b(2, value 20) }, b'(2, value 30), c(3)
  void BuildTree() {
    root_ = std::make_unique<MPersistentComposite>(kCompositeRoot);
    inner_ = new MPersistentComposite(kInner);
    // TestLeaf takes the value first and the id second: a_ has value 10 and id 1.
    a_ = new TestLeaf(10, kCompositeA);
    b_ = new TestLeaf(20, kCompositeB);
    secondB_ = new TestLeaf(30, kCompositeB);
    c_ = new TestLeaf(40, kCompositeC);
    inner_->AddChild(a_);
    inner_->AddChild(b_);
    root_->AddChild(inner_);
    root_->AddChild(secondB_);
    root_->AddChild(c_);
  }

  // Only root_ owns; the other members point into its tree, and tests clear a pointer once its
  // object has been deleted.
  std::unique_ptr<MPersistentComposite> root_;
  MPersistentComposite* inner_ = nullptr;
  TestLeaf* a_ = nullptr;
  TestLeaf* b_ = nullptr;
  TestLeaf* secondB_ = nullptr;
  TestLeaf* c_ = nullptr;

 private:
  int live_ = 0;
};

// Walks direct children only and writes -1 for any child that is not a TestLeaf, so the built root
// gives {-1, 30, 40}.
std::vector<int32_t> ValuesOf(MPersistentComposite& composite) {
  std::vector<int32_t> values;
  std::unique_ptr<MPersistentIterator> it(composite.CreateIterator());
  while (it->Advance()) {
    auto* leaf = dynamic_cast<TestLeaf*>(it->Current());
    values.push_back(leaf != nullptr ? leaf->Value() : -1);
  }
  return values;
}

TEST_F(MPersistentCompositeTest, FindsSearchDepthFirstBelowTheComposite) {
  BuildTree();
  // The first child's descendant wins over the later direct child.
  EXPECT_EQ(root_->FindById(kCompositeB), b_);
  EXPECT_EQ(root_->FindById(kCompositeC), c_);
  // The composite does not test itself; a nested composite is found.
  EXPECT_EQ(root_->FindById(kCompositeRoot), nullptr);
  EXPECT_EQ(root_->FindById(kInner), inner_);
  EXPECT_EQ(root_->FindById(kMissing), nullptr);
  // inner_ is the first node visited, so a search by kind that covers composites stops there
  // before any leaf.
  EXPECT_EQ(root_->FindByClass(TestLeafClassId), a_);
  EXPECT_EQ(root_->FindByClass(MPersistentCompositeClassId), inner_);
  EXPECT_EQ(root_->FindByKind(MPersistentObjectClassId), inner_);
  TestLeaf probe(30, kCompositeB);
  // The probe has value 30 and id 2, so b_ (value 20) is passed over and secondB_ is found.
  EXPECT_EQ(root_->FindMatch(&probe), secondB_);
}

TEST_F(MPersistentCompositeTest, CollectsTakeLeavesOnlyAndSelectsLeaveNothingWhenEmpty) {
  BuildTree();
  MPersistentComposite into;
  EXPECT_EQ(root_->CollectById(kCompositeB, &into), &into);
  EXPECT_EQ(ValuesOf(into), (std::vector<int32_t>{20, 30}));
  // HolderCount is the number of holders less one: 1 here for two holders, 0 for one and -1 for
  // none.
  EXPECT_EQ(b_->HolderCount(), 1);  // held by inner and by into

  // Nested composites are never collected.
  std::unique_ptr<MPersistentComposite> none(root_->SelectByClass(MPersistentCompositeClassId));
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(root_->SelectById(kMissing), nullptr);

  // Leaves come in depth-first order, inner's two first, then root's remaining two.
  std::unique_ptr<MPersistentComposite> leaves(root_->SelectByKind(TestLeafClassId));
  ASSERT_NE(leaves, nullptr);
  EXPECT_EQ(ValuesOf(*leaves), (std::vector<int32_t>{10, 20, 30, 40}));
}

TEST_F(MPersistentCompositeTest, CollectingIntoTheTreeItselfEnds) {
  BuildTree();
  // The target is the root: the walk covers the children present at its
  // start and does not chase what it adds.
  root_->CollectById(kCompositeC, root_.get());
  // Root had 3 children and c_ is added once more, giving 4 entries and two holders of c_.
  EXPECT_EQ(root_->GetEntryCount(), 4);
  EXPECT_EQ(c_->HolderCount(), 1);
}

TEST_F(MPersistentCompositeTest, RemoveGivesTheChildItselfOrACopyWhenShared) {
  BuildTree();
  // Held only by the composite: the child itself, now unheld.
  std::unique_ptr<MPersistentObject> removed(root_->RemoveChild(c_));
  EXPECT_EQ(removed.get(), c_);
  // The composite no longer holds c_, so the unique_ptr is its sole owner.
  EXPECT_EQ(c_->HolderCount(), -1);
  EXPECT_EQ(root_->GetEntryCount(), 2);

  // Held elsewhere too: a copy, and the shared child stays with its holder.
  GCountedPtr keeper(b_);
  std::unique_ptr<MPersistentObject> copy(root_->RemoveChildById(kCompositeB));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), b_);
  EXPECT_TRUE(copy->Matches(b_));
  EXPECT_EQ(b_->HolderCount(), 0);
  EXPECT_EQ(inner_->GetEntryCount(), 1);

  // Removal by class looks for the exact class, so the base class id finds neither leaves nor
  // composites.
  EXPECT_EQ(root_->RemoveChildByClass(MPersistentObjectClassId), nullptr);
  EXPECT_EQ(root_->RemoveChildById(kMissing), nullptr);
  std::unique_ptr<MPersistentObject> nested(root_->RemoveChildByClass(MPersistentCompositeClassId));
  EXPECT_EQ(nested.get(), inner_);
  EXPECT_EQ(ValuesOf(*root_), (std::vector<int32_t>{30}));
}

TEST_F(MPersistentCompositeTest, ReplaceStoresADeepCopyAndTheCallerKeepsTheArgument) {
  BuildTree();
  TestLeaf replacement(77, kCompositeB);
  EXPECT_EQ(root_->ReplaceChildById(kCompositeB, &replacement), 1);
  replacement.SetValue(78);  // the tree holds its own copy
  auto* found = dynamic_cast<TestLeaf*>(root_->FindById(kCompositeB));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Value(), 77);
  EXPECT_EQ(inner_->GetEntryCount(), 2);
  // With no child of that id nothing is replaced and 0 is answered.
  EXPECT_EQ(root_->ReplaceChildById(kMissing, &replacement), 0);

  // Replacing a child by itself: it is copied before it is let go.
  EXPECT_EQ(root_->ReplaceChild(c_, c_), 1);
  // The replace deleted the old c_, so the pointer is cleared before it can be used.
  c_ = nullptr;
  EXPECT_EQ(dynamic_cast<TestLeaf*>(root_->FindById(kCompositeC))->Value(), 40);
  EXPECT_EQ(root_->ReplaceChild(inner_, nullptr), 0);
  // inner_ is replaced by a copy of replacement, which now holds 78 after SetValue above.
  EXPECT_EQ(root_->ReplaceChildByKind(MPersistentCompositeClassId, &replacement), 1);
  EXPECT_EQ(ValuesOf(*root_), (std::vector<int32_t>{78, 30, 40}));
}

TEST_F(MPersistentCompositeTest, CopiesShareChildrenAndDeepCopiesDoNot) {
  BuildTree();
  MPersistentComposite copy(*root_);
  // The copy keeps the serial and holds the very same children, so inner_ gains a second holder.
  EXPECT_EQ(copy.GetSerial(), root_->GetSerial());
  EXPECT_EQ(copy.FindById(kCompositeA), a_);
  a_->SetValue(11);
  EXPECT_EQ(dynamic_cast<TestLeaf*>(copy.FindById(kCompositeA))->Value(), 11);
  EXPECT_EQ(inner_->HolderCount(), 1);

  std::unique_ptr<MPersistentObject> deep(root_->DeepCopy());
  EXPECT_EQ(deep->ClassId(), MPersistentCompositeClassId);
  EXPECT_EQ(deep->FeatureId(), kCompositeRoot);
  // A new serial does not stop a match, so Matches does not compare serials.
  EXPECT_NE(deep->GetSerial(), root_->GetSerial());
  EXPECT_TRUE(deep->Matches(root_.get()));
  EXPECT_NE(deep->FindById(kCompositeA), a_);
  EXPECT_EQ(deep->GetNodeCount(), root_->GetNodeCount());
  // Six nodes are root, inner, a, b, secondB and c; three of them are root's direct children.
  EXPECT_EQ(root_->GetNodeCount(), 6);
  EXPECT_EQ(root_->GetEntryCount(), 3);
}

TEST_F(MPersistentCompositeTest, MatchesComparesIdCountAndChildrenInOrder) {
  BuildTree();
  std::unique_ptr<MPersistentObject> same(root_->DeepCopy());
  EXPECT_TRUE(root_->Matches(same.get()));
  EXPECT_FALSE(root_->DiffersFrom(same.get()));

  std::unique_ptr<MPersistentObject> changed(root_->DeepCopy());
  dynamic_cast<TestLeaf*>(changed->FindById(kCompositeC))->SetValue(0);
  EXPECT_FALSE(root_->Matches(changed.get()));

  std::unique_ptr<MPersistentObject> shorter(root_->DeepCopy());
  // Held only by the copy, the child itself is answered and deleted here.
  delete shorter->RemoveChildById(kCompositeC);
  EXPECT_FALSE(root_->Matches(shorter.get()));

  MPersistentComposite otherId(kMissing);
  MPersistentComposite emptyRoot(kCompositeRoot);
  EXPECT_FALSE(otherId.Matches(&emptyRoot));
  TestRefusingComposite otherClass;
  MPersistentComposite plain;
  // Both ids are 0, so only the class differs and the match fails on it.
  otherClass.SetFeatureId(0);
  EXPECT_FALSE(plain.Matches(&otherClass));
}

TEST_F(MPersistentCompositeTest, AssignmentCopiesOnlyWhenTheSourceDiffers) {
  BuildTree();
  MPersistentComposite target(kMissing);
  target.AddChild(new TestLeaf(1, kCompositeA));
  // The target drops its own child and takes root's id, serial and children.
  target = *root_;
  EXPECT_EQ(target.FeatureId(), kCompositeRoot);
  EXPECT_EQ(target.GetSerial(), root_->GetSerial());
  EXPECT_EQ(target.FindById(kCompositeC), c_);

  MPersistentComposite twin(kCompositeRoot);
  const uint32_t serial = twin.GetSerial();
  MPersistentComposite alike(kCompositeRoot);
  twin = alike;  // they match: nothing changes
  EXPECT_EQ(twin.GetSerial(), serial);
}

TEST_F(MPersistentCompositeTest, CapacityGrowsBy64AndResetsTo64) {
  MPersistentComposite composite;
  // The list starts with room for 10; the eleventh child grows it by 64 to 74, and emptying it
  // leaves 64.
  EXPECT_EQ(composite.Children().Capacity(), 10u);
  for (int i = 0; i < 10; ++i) composite.AddChild(new TestLeaf(i, kCompositeA));
  EXPECT_EQ(composite.Children().Capacity(), 10u);
  composite.AddChild(new TestLeaf(10, kCompositeA));
  EXPECT_EQ(composite.Children().Capacity(), 74u);

  MPersistentComposite prepended;
  for (int i = 0; i < 10; ++i) prepended.PrependChild(new TestLeaf(i, kCompositeA));
  prepended.PrependChild(new TestLeaf(10, kCompositeA));
  EXPECT_EQ(prepended.Children().Capacity(), 74u);
  // PrependChild puts each new child at the front, so the last one added is first.
  EXPECT_EQ(ValuesOf(prepended).front(), 10);

  composite.RemoveAllChildren();
  EXPECT_EQ(composite.GetEntryCount(), 0);
  EXPECT_EQ(composite.Children().Capacity(), 64u);
}

TEST_F(MPersistentCompositeTest, ATreeNeverHoldsItself) {
  BuildTree();
  // Self-adoption, adopting an ancestor, and an iterator replacement that
  // would close a loop are refused; nothing is deleted.
  root_->AddChild(root_.get());
  inner_->AddChild(root_.get());
  inner_->PrependChild(inner_);
  EXPECT_EQ(root_->GetEntryCount(), 3);
  EXPECT_EQ(inner_->GetEntryCount(), 2);
  // The refused adds left no extra holder: root_ still has none and inner_ one.
  EXPECT_EQ(root_->HolderCount(), -1);
  EXPECT_EQ(inner_->HolderCount(), 0);

  std::unique_ptr<MPersistentIterator> it(inner_->CreateIterator());
  ASSERT_TRUE(it->Advance());
  it->ReplaceCurrent(root_.get());
  EXPECT_EQ(it->Current(), a_);

  // Assigning an ancestor's children to a composite below it would make the
  // composite its own child.
  MPersistentComposite* target = inner_;
  *target = *root_;
  // The whole assignment is refused, so inner_ keeps its own id and the tree its six nodes.
  EXPECT_EQ(inner_->FeatureId(), kInner);
  EXPECT_EQ(root_->GetNodeCount(), 6);
}

TEST_F(MPersistentCompositeTest, AddingAChildTwiceHoldsItTwice) {
  BuildTree();
  root_->AddChild(c_);
  EXPECT_EQ(root_->GetEntryCount(), 4);
  // The same list holding c_ twice counts as two holders.
  EXPECT_EQ(c_->HolderCount(), 1);
  // Removing one place leaves the other: the caller gets a copy.
  std::unique_ptr<MPersistentObject> removed(root_->RemoveChild(c_));
  EXPECT_NE(removed.get(), c_);
  EXPECT_EQ(c_->HolderCount(), 0);
}

TEST_F(MPersistentCompositeTest, IteratorWalksRestartsAndReplaces) {
  BuildTree();
  std::unique_ptr<MPersistentIterator> it(root_->CreateIterator());
  std::vector<MPersistentObject*> seen;
  while (it->Advance()) seen.push_back(it->Current());
  EXPECT_EQ(seen, (std::vector<MPersistentObject*>{inner_, secondB_, c_}));
  // After answering 0 it starts again at the first child.
  ASSERT_EQ(it->Advance(), 1);
  EXPECT_EQ(it->Current(), inner_);
  ASSERT_EQ(it->Advance(), 1);
  auto* fresh = new TestLeaf(50, kCompositeA);
  it->ReplaceCurrent(fresh);  // secondB_ was held only here: it goes
  secondB_ = nullptr;
  EXPECT_EQ(it->Current(), fresh);
  // The nested composite shows as -1 and the replacement 50 stands where 30 was.
  EXPECT_EQ(ValuesOf(*root_), (std::vector<int32_t>{-1, 50, 40}));
  it->Reset();
  EXPECT_EQ(it->Advance(), 1);
  EXPECT_EQ(it->Current(), inner_);

  // On an empty composite the replacement is appended.
  MPersistentComposite empty;
  std::unique_ptr<MPersistentIterator> onEmpty(empty.CreateIterator());
  onEmpty->ReplaceCurrent(new TestLeaf(1, kCompositeA));
  EXPECT_EQ(empty.GetEntryCount(), 1);
}

TEST_F(MPersistentCompositeTest, AnIteratorOffTheListRaisesTheIndexErrorAndReadsNothing) {
  BuildTree();
  std::unique_ptr<MPersistentIterator> it(root_->CreateIterator());
  // Before the first Advance the cursor is on no child; rfind at 0 checks that the raised text
  // begins with the tag.
  EXPECT_EQ(qvtest::RaisedText([&] { it->Current(); }).rfind("[INDEXERR]", 0), 0u);

  // Children removed under the cursor: the cursor is past the end now.
  it->Advance();
  it->Advance();
  it->Advance();
  delete root_->RemoveChild(c_);
  c_ = nullptr;
  delete root_->RemoveChild(secondB_);
  secondB_ = nullptr;
  qvtest::ScopedErrorCapture capture;
  EXPECT_EQ(it->Current(), nullptr);
  auto* replacement = new TestLeaf(1, kCompositeA);
  it->ReplaceCurrent(replacement);  // refused at the insertion: the object goes
  // One text comes from Current and one from the refused insertion, the Current one first.
  ASSERT_EQ(capture.Texts().size(), 2u);
  EXPECT_EQ(capture.Texts()[0], "[INDEXERR] Illegal Index (2) for collection or string with 1 elements");
  EXPECT_EQ(root_->GetEntryCount(), 1);
  EXPECT_EQ(it->Advance(), 0);
}

TEST_F(MPersistentCompositeTest, ForEachChildStopsWhenTheFunctionShrinksTheList) {
  BuildTree();
  // The callbacks take no captures, so they reach the seen values and target through statics.
  static std::vector<int32_t> seen;
  seen.clear();
  root_->ForEachChild([](GCountedPtr* child, int add) { seen.push_back(child->Pointee()->FeatureId() + add); }, 1000);
  // Each id plus 1000: 200 gives 1200, 2 gives 1002 and 3 gives 1003.
  EXPECT_EQ(seen, (std::vector<int32_t>{1200, 1002, 1003}));

  static MPersistentComposite* target;
  target = root_.get();
  seen.clear();
  qvtest::ScopedErrorCapture capture;
  root_->ForEachChild(
      [](GCountedPtr* child, int) {
        seen.push_back(child->Pointee()->FeatureId());
        // On the first call there are 3 entries, so c_ is removed; the list of 2 then fails at
        // index 2 and the walk stops after two calls.
        if (target->GetEntryCount() == 3) delete target->RemoveChildById(kCompositeC);
      },
      0);
  EXPECT_EQ(seen, (std::vector<int32_t>{kInner, kCompositeB}));
  ASSERT_EQ(capture.Texts().size(), 1u);
  EXPECT_EQ(capture.Texts()[0], "[INDEXERR] Illegal Index (2) for collection or string with 2 elements");
  c_ = nullptr;
}

TEST_F(MPersistentCompositeTest, FindChildWhereAnswersTheFirstAcceptedChild) {
  BuildTree();
  // Accepts a child only when it is a TestLeaf holding the given value.
  auto byValue = [](const GCountedPtr* child, int value) {
    auto* leaf = dynamic_cast<TestLeaf*>(child->Pointee());
    return leaf != nullptr && leaf->Value() == value ? 1 : 0;
  };
  EXPECT_EQ(root_->FindChildWhere(byValue, 40), c_);
  EXPECT_EQ(root_->FindChildWhere(byValue, 10), nullptr);  // direct children only
}

}  // namespace
