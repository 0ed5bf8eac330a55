// The attribute container: adding and its ownership rules, depth-first
// finds, detaches and replaces, applying the changed children, merging,
// matching, copying, the iterator, and the stored form.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/GAttributeComposite.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "model/MPersistentComposite.h"
#include "rw/RWBinaryFile.h"
#include "rw/RWPersistence.h"
#include "support/shared/ErrorCapture.h"
#include "support/shared/ModelRoundTrip.h"
#include "support/shared/RecordingPeripheral.h"
#include "support/shared/AttributeTestClasses.h"
#include "support/shared/ModelTestClasses.h"
#include "w32test/Testing.h"

namespace {

using qvtest::ModelForm;
using qvtest::StoredBytes;

// kRoot and kGroup serve as feature ids for the outer and nested containers, and kA, kB and kC for
// leaves; kB is used at two depths so that depth-first order can be seen.
const int32_t kRoot = 360;
const int32_t kGroup = 362;
const int32_t kA = 1;
const int32_t kB = 2;
const int32_t kC = 3;

// Value takes the id by reference so that the address it forwards is that of the caller's
// long-lived constant, not of a parameter copy that dies on return.
GValueAttribute* Value(int16_t v, const int32_t& id) { return new GValueAttribute(v, &id); }
// The cast is to a reference, so a child of another class throws std::bad_cast instead of yielding
// null.
int16_t ValueOf(MPersistentObject* o) { return dynamic_cast<GValueAttribute&>(*o).GetValue(); }

// Live counts of TestLiveValue and TestLeaf are shared by every test, so each test records its own
// baseline; any leak, or any object deleted twice, shows as a mismatch at teardown.
class GAttributeCompositeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    values_ = TestLiveValue::live;
    leaves_ = TestLeaf::live;
  }
  void TearDown() override {
    EXPECT_EQ(TestLiveValue::live, values_) << "attributes leaked or deleted twice";
    EXPECT_EQ(TestLeaf::live, leaves_);
  }

 private:
  int values_ = 0;
  int leaves_ = 0;
};

// Null is ignored and the TestLeaf is refused, which leaves one entry; the fixture's leaf count
// confirms that the refused leaf was deleted.
TEST_F(GAttributeCompositeTest, AddChildTakesAttributesAndDestroysAnythingElseUnlessHeld) {
  GAttributeComposite c(&kRoot);
  c.AddChild(nullptr);
  c.AddChild(new TestLiveValue(1, &kA));
  c.AddChild(new TestLeaf(1, kB));  // not an attribute: destroyed
  EXPECT_EQ(c.GetEntryCount(), 1);

  // A non-attribute that a handle holds is refused but left with its holder.
  GCountedPtr holder(new TestLeaf(2, kB));
  // A HolderCount of 0 means one holder, the handle's: the container took no hold of its own and
  // deleted nothing.
  c.AddChild(holder.Pointee());
  EXPECT_EQ(c.GetEntryCount(), 1);
  EXPECT_EQ(holder.Pointee()->HolderCount(), 0);

  // The container never holds itself, nor a container that holds it.
  c.AddChild(&c);
  // outerHolder owns outer, so outer, the clone and the clone's shared child go when the test
  // ends; inner is the clone, and it refuses outer because outer holds it, keeping its one child.
  auto* outer = new GAttributeComposite(&kGroup);
  GCountedPtr outerHolder(outer);
  outer->AddChild(c.Clone());
  GAttributeComposite* inner = dynamic_cast<GAttributeComposite*>(outer->ChildAt(0));
  inner->AddChild(outer);
  EXPECT_EQ(inner->GetEntryCount(), 1);
}

// Capacity starts at 10; the 11th add grows it by 64, to 74.
TEST_F(GAttributeCompositeTest, CapacityGrowsBySixtyFourAndCloneSharesChildren) {
  GAttributeComposite c(&kRoot);
  EXPECT_EQ(c.Children().Capacity(), 10u);
  for (int i = 0; i < 11; ++i) c.AddChild(Value(static_cast<int16_t>(i), kA));
  EXPECT_EQ(c.Children().Capacity(), 74u);
  std::unique_ptr<GAttributeComposite> copy(c.Clone());
  // A clone's capacity equals its entry count, and it shares the children: one child with two
  // holders reports HolderCount 1.
  EXPECT_EQ(copy->Children().Capacity(), 11u);
  EXPECT_EQ(copy->ChildAt(3), c.ChildAt(3));
  EXPECT_EQ(c.ChildAt(3)->HolderCount(), 1);
  EXPECT_EQ(copy->GetSerial(), c.GetSerial());
  // A clone of an empty container has capacity 0, yet it can still grow when a child is added.
  std::unique_ptr<GAttributeComposite> emptyCopy(GAttributeComposite(&kRoot).Clone());
  EXPECT_EQ(emptyCopy->Children().Capacity(), 0u);
  emptyCopy->AddChild(Value(1, kA));
  EXPECT_EQ(emptyCopy->GetEntryCount(), 1);
  // Clearing resets the capacity to 64, and the clone keeps its 11 children because it holds them
  // too.
  c.RemoveAllChildren();
  EXPECT_EQ(c.GetEntryCount(), 0);
  EXPECT_EQ(c.Children().Capacity(), 64u);
  EXPECT_EQ(copy->GetEntryCount(), 11);
}

// root { group { a=1, b=2 }, b=20, c=3 }
std::unique_ptr<GAttributeComposite> MakeTree() {
  // The root is owned by the unique_ptr; each child passed raw to AddChild is taken by its
  // container.
  auto root = std::make_unique<GAttributeComposite>(&kRoot);
  auto* group = new GAttributeComposite(&kGroup);
  group->AddChild(Value(1, kA));
  group->AddChild(Value(2, kB));
  root->AddChild(group);
  root->AddChild(Value(20, kB));
  root->AddChild(Value(3, kC));
  return root;
}

TEST_F(GAttributeCompositeTest, FindsAreDepthFirstInOrderAndNeverTestTheContainerItself) {
  auto root = MakeTree();
  // In depth-first order the group's b=2 is reached before the root's own b=20.
  EXPECT_EQ(ValueOf(root->FindById(kB)), 2);  // the grandchild wins over the later child
  EXPECT_EQ(root->FindById(kRoot), nullptr);
  EXPECT_EQ(root->FindById(kGroup), root->ChildAt(0));
  // The first value attribute, depth first, is a=1 inside the group. 753 is a kind that
  // GAttributeTest shows every attribute class derives from, so FindByKind yields the first child.
  EXPECT_EQ(root->FindByClass(GValueAttributeClassId), root->ChildAt(0)->FindById(kA));
  EXPECT_EQ(root->FindByKind(GAttributeCompositeClassId), root->ChildAt(0));
  EXPECT_EQ(root->FindByKind(753), root->ChildAt(0));

  // A leaf qualifies by matching, a container only by identity.
  GValueAttribute probe(3, &kC);
  EXPECT_EQ(root->FindMatch(&probe), root->ChildAt(2));
  GAttributeComposite groupLookalike(*dynamic_cast<GAttributeComposite*>(root->ChildAt(0)));
  EXPECT_EQ(root->FindMatch(&groupLookalike), nullptr);
  EXPECT_EQ(root->FindMatch(root->ChildAt(0)), root->ChildAt(0));
}

TEST_F(GAttributeCompositeTest, SelectsAndCollectsGatherLeavesOnly) {
  auto root = MakeTree();
  // Both kB leaves are collected into a new container, depth first, so the first is 2; holder
  // counts show that the leaves are shared, not copied.
  std::unique_ptr<MPersistentComposite> both(root->SelectById(kB));
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(both->GetEntryCount(), 2);
  EXPECT_EQ(ValueOf(both->Children().Data()[0].Pointee()), 2);
  EXPECT_EQ(root->FindById(kB)->HolderCount(), 1);  // shared with the selection
  // When nothing qualifies, the result is null rather than an empty container.
  EXPECT_EQ(root->SelectById(999), nullptr);
  EXPECT_EQ(root->SelectByClass(GAttributeCompositeClassId), nullptr);  // containers are never collected
  std::unique_ptr<MPersistentComposite> values(root->SelectByKind(GValueAttributeClassId));
  ASSERT_NE(values, nullptr);
  // The four leaves are a, b, b=20 and c. The node count of 6 adds the root and the group, while
  // the entry count counts direct children only.
  EXPECT_EQ(values->GetEntryCount(), 4);
  EXPECT_EQ(root->GetNodeCount(), 6);
  EXPECT_EQ(root->GetEntryCount(), 3);
}

TEST_F(GAttributeCompositeTest, RemoveGivesTheChildOrACopyWhenItIsStillShared) {
  auto root = MakeTree();
  GAttributeComposite other(&kGroup);
  GAttribute* shared = root->FindById(kC);
  // c is shared with other, so removal gives the caller a copy; other keeps the original, now with
  // one holder (HolderCount 0), and the root drops from 3 entries to 2.
  other.AddChild(shared);
  std::unique_ptr<GAttribute> copy(root->RemoveChildById(kC));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), shared);
  EXPECT_EQ(ValueOf(copy.get()), 3);
  EXPECT_EQ(other.ChildAt(0), shared);
  EXPECT_EQ(shared->HolderCount(), 0);
  EXPECT_EQ(root->GetEntryCount(), 2);

  // Held only here: the child itself, unheld. Removal reaches the grandchild.
  GAttribute* a = root->FindById(kA);
  // Held only by the group, a is handed over itself, unheld (HolderCount -1), and the unique_ptr
  // becomes its owner; the group drops to one entry.
  std::unique_ptr<GAttribute> taken(root->RemoveChildById(kA));
  EXPECT_EQ(taken.get(), a);
  EXPECT_EQ(taken->HolderCount(), -1);
  EXPECT_EQ(root->ChildAt(0)->GetEntryCount(), 1);
  // Removing by the container class takes the group out, which leaves only b=20.
  std::unique_ptr<GAttribute> byClass(root->RemoveChildByClass(GAttributeCompositeClassId));
  ASSERT_NE(byClass, nullptr);
  EXPECT_EQ(root->GetEntryCount(), 1);
  EXPECT_EQ(root->RemoveChild(nullptr), nullptr);
  EXPECT_EQ(root->RemoveChildById(999), nullptr);
}

TEST_F(GAttributeCompositeTest, ReplacePutsADeepCopyInPlaceAndKeepsItsPosition) {
  auto root = MakeTree();
  GValueAttribute replacement(99, &kC);
  // The return value is the number replaced; setting 100 on the original afterwards leaves the
  // stored copy at 99.
  EXPECT_EQ(root->ReplaceChildById(kC, &replacement), 1);
  replacement.SetValue(100);
  EXPECT_EQ(ValueOf(root->ChildAt(2)), 99);
  EXPECT_NE(root->ChildAt(2), &replacement);
  // The first qualifying child, depth first: the grandchild.
  GValueAttribute b(55, &kB);
  // The grandchild b=2 is replaced, and the root's own b=20 stays until it is replaced by pointer.
  EXPECT_EQ(root->ReplaceChildById(kB, &b), 1);
  EXPECT_EQ(ValueOf(root->ChildAt(0)->FindById(kB)), 55);
  EXPECT_EQ(ValueOf(root->ChildAt(1)), 20);
  EXPECT_EQ(root->ReplaceChild(root->ChildAt(1), &b), 1);
  EXPECT_EQ(ValueOf(root->ChildAt(1)), 55);
  // A leaf copy replaces the whole group at index 0.
  EXPECT_EQ(root->ReplaceChildByKind(GAttributeCompositeClassId, &b), 1);
  EXPECT_EQ(ValueOf(root->ChildAt(0)), 55);
  EXPECT_EQ(root->ReplaceChildById(999, &b), 0);
  // Only an attribute takes an attribute's place.
  TestLeaf leaf(1, kC);
  // An id that is found but paired with a non-attribute replacement replaces nothing and returns
  // 0.
  EXPECT_EQ(root->ReplaceChildById(kC, &leaf), 0);
}

TEST_F(GAttributeCompositeTest, ApplyToSendsOnlyChangedChildrenInOrderAndKeepsTheLastNonZeroResult) {
  GAttributeComposite c(&kRoot);
  c.AddChild(Value(1, kA));
  c.AddChild(new GStringAttribute("x", &kB));
  c.AddChild(Value(3, kC));
  // With the string child marked unchanged, only kA and kC reach the receiver.
  c.ChildAt(1)->changed = 0;
  qvtest::RecordingPeripheral receiver;
  receiver.SetResult("SetValue", 4);
  // Both SetValue calls return 4, so the result is 4; the container clears its own flag.
  EXPECT_EQ(c.ApplyTo(&receiver), 4);
  EXPECT_EQ(receiver.FeatureIds(), (std::vector<int32_t>{kA, kC}));
  EXPECT_EQ(c.changed, 0);
  // Scalar children keep their flags; the owner clears them.
  EXPECT_EQ(c.ChildAt(0)->changed, 1);
  c.MarkAllUnchanged();
  receiver.Clear();
  c.changed = 1;
  // With every child unchanged, nothing is called and the result is 0, even though the container
  // itself was marked changed.
  EXPECT_EQ(c.ApplyTo(&receiver), 0);
  EXPECT_TRUE(receiver.Calls().empty());
  EXPECT_EQ(c.changed, 0);
  c.MarkAllChanged();
  EXPECT_EQ(c.changed, 1);
  EXPECT_EQ(c.ChildAt(1)->changed, 1);
  receiver.SetResult("SetString", 8);
  receiver.SetResult("SetValue", 0);
  // MarkAllChanged sets the flags of the container and every child. The calls return 0, then 8,
  // then 0; the last non-zero value, 8, is kept although the final call returned 0.
  EXPECT_EQ(c.ApplyTo(&receiver), 8);
}

TEST_F(GAttributeCompositeTest, MergeAddsACopyOfAnotherContainerOrCopiesOfTheSameOnesChildren) {
  GAttributeComposite c(&kRoot);
  c.AddChild(Value(1, kA));
  GAttributeComposite same(&kRoot);
  same.AddChild(Value(2, kB));
  same.AddChild(Value(3, kC));
  // Same feature id (kRoot): copies of both children are appended, taking the count from 1 to 3.
  c.Merge(&same);
  ASSERT_EQ(c.GetEntryCount(), 3);
  EXPECT_EQ(ValueOf(c.ChildAt(1)), 2);
  EXPECT_NE(c.ChildAt(1), same.ChildAt(0));  // copies, not shared
  GAttributeComposite other(&kGroup);
  other.AddChild(Value(4, kA));
  // Different feature id: a copy of the whole container is appended as a single fourth child.
  c.Merge(&other);
  ASSERT_EQ(c.GetEntryCount(), 4);
  EXPECT_EQ(c.ChildAt(3)->FeatureId(), kGroup);
  EXPECT_EQ(c.ChildAt(3)->GetEntryCount(), 1);
  // Merging with itself doubles its own children without looping.
  c.Merge(&c);
  EXPECT_EQ(c.GetEntryCount(), 8);
}

TEST_F(GAttributeCompositeTest, MatchesComparesChildrenInOrder) {
  GAttributeComposite a(&kRoot);
  a.AddChild(Value(1, kA));
  a.AddChild(Value(2, kB));
  GAttributeComposite b(&kRoot);
  b.AddChild(Value(2, kB));
  b.AddChild(Value(1, kA));
  // The same children in another order do not match.
  EXPECT_FALSE(a.Matches(&b));
  std::unique_ptr<MPersistentObject> copy(a.DeepCopy());
  EXPECT_TRUE(a.Matches(copy.get()));
  // A deep copy matches but gets a new serial, whereas Clone keeps it.
  EXPECT_NE(copy->GetSerial(), a.GetSerial());
  GAttributeComposite otherId(&kGroup);
  // Even empty containers fail to match when their feature ids differ.
  EXPECT_FALSE(GAttributeComposite(&kRoot).Matches(&otherId));
}

TEST_F(GAttributeCompositeTest, DeepCopyCopiesEveryLevel) {
  auto root = MakeTree();
  std::unique_ptr<GAttributeComposite> copy(dynamic_cast<GAttributeComposite*>(root->DeepCopy()));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->Matches(root.get()));
  EXPECT_NE(copy->ChildAt(0), root->ChildAt(0));
  EXPECT_NE(copy->FindById(kA), root->FindById(kA));
  // A change to the copy's a leaves the root's a at 1, which shows that the leaves are distinct
  // objects.
  dynamic_cast<GValueAttribute*>(copy->FindById(kA))->SetValue(50);
  EXPECT_EQ(ValueOf(root->FindById(kA)), 1);
}

TEST_F(GAttributeCompositeTest, ClearSerialsClearsTheWholeAttributeTree) {
  auto root = MakeTree();
  MPersistentComposite holder;
  // The holder holds only a clone, yet the root's children are cleared too, because the clone
  // shares them.
  holder.AddChild(root->Clone());
  holder.ClearSerials();
  EXPECT_EQ(root->FindById(kA)->GetSerial(), 0u);
  EXPECT_EQ(root->ChildAt(0)->GetSerial(), 0u);
  EXPECT_EQ(root->ChildAt(2)->GetSerial(), 0u);
}

TEST_F(GAttributeCompositeTest, ForEachChildAndFindChildWhere) {
  auto root = MakeTree();
  // seen is static so that the captureless lambdas can reach it; it is cleared first because a
  // static outlives one run.
  static std::vector<int32_t> seen;
  seen.clear();
  root->ForEachChild([](GCountedPtr* child, int data) { seen.push_back(child->Pointee()->FeatureId() + data); },
                     1000);
  // Only direct children are visited, in order, each with the extra argument 1000 added to its id.
  EXPECT_EQ(seen, (std::vector<int32_t>{1000 + kGroup, 1000 + kB, 1000 + kC}));
  GAttribute* found = root->FindChildWhere(
      [](const GCountedPtr* child, int id) { return child->Pointee()->FeatureId() == id ? 1 : 0; }, kC);
  EXPECT_EQ(found, root->ChildAt(2));
  EXPECT_EQ(root->FindChildWhere([](const GCountedPtr*, int) { return 0; }, 0), nullptr);
}

TEST_F(GAttributeCompositeTest, TheIteratorWalksReplacesAndStartsOver) {
  GAttributeComposite c(&kRoot);
  c.AddChild(Value(1, kA));
  c.AddChild(Value(2, kB));
  std::unique_ptr<MPersistentIterator> it(c.CreateIterator());
  // A new iterator stands before the first child, so Current raises an index error.
  EXPECT_NE(qvtest::RaisedText([&] { it->Current(); }).find("[INDEXERR]"), std::string::npos);
  ASSERT_TRUE(it->Advance());
  ASSERT_TRUE(it->Advance());
  // Replacing the current child (b) keeps the count at 2; the replaced child's release is checked
  // by the fixture.
  it->ReplaceCurrent(new TestLiveValue(9, &kC));
  EXPECT_EQ(ValueOf(it->Current()), 9);
  EXPECT_EQ(c.GetEntryCount(), 2);
  EXPECT_FALSE(it->Advance());
  // Off the list (-1) with children left: the index error for that index,
  // and the object given is not kept (nor leaked).
  EXPECT_NE(qvtest::RaisedText([&] { it->ReplaceCurrent(new TestLiveValue(8, &kC)); }).find("[NPOSINDEX]"),
            std::string::npos);
  EXPECT_EQ(c.GetEntryCount(), 2);
  // Advancing from the off-list position starts over at the first child, a=1.
  ASSERT_TRUE(it->Advance());
  EXPECT_EQ(ValueOf(it->Current()), 1);
  // A non-attribute is not taken.
  it->ReplaceCurrent(new TestLeaf(1, kA));
  EXPECT_EQ(ValueOf(it->Current()), 1);
  // An empty container takes the object by appending it.
  GAttributeComposite empty;
  std::unique_ptr<MPersistentIterator> onEmpty(empty.CreateIterator());
  // With no current child on an empty container, the object is appended instead.
  onEmpty->ReplaceCurrent(Value(5, kA));
  EXPECT_EQ(empty.GetEntryCount(), 1);
}

TEST_F(GAttributeCompositeTest, ANestedTreeWithASharedChildRoundTripsInEveryForm) {
  auto root = MakeTree();
  GAttribute* shared = root->FindById(kC);
  // c becomes shared by the root and the group, and b=20 is marked unchanged, so both sharing and
  // flags must survive storage.
  dynamic_cast<GAttributeComposite*>(root->ChildAt(0))->AddChild(shared);
  root->ChildAt(1)->changed = 0;
  qvtest::ExpectRoundTripsInAllForms(*root);
  qvtest::ExpectStoredByteCountIsWritten(*root);
  for (ModelForm form : qvtest::kAllModelForms) {
    SCOPED_TRACE(qvtest::ModelFormName(form));
    qvtest::ModelRead read = qvtest::RestoreFromForm(qvtest::SaveInForm(root.get(), form), form);
    std::unique_ptr<MPersistentObject> copy(read.object);
    auto* restored = dynamic_cast<GAttributeComposite*>(copy.get());
    ASSERT_NE(restored, nullptr);
    // Sharing is restored: the group's c is the very object at the root's third position.
    EXPECT_EQ(restored->ChildAt(0)->FindById(kC), restored->ChildAt(2));
    EXPECT_EQ(restored->ChildAt(1)->changed, 0);
    // A restored container has capacity 64 whatever its child count.
    EXPECT_EQ(restored->Children().Capacity(), 64u);
  }
}

TEST_F(GAttributeCompositeTest, RestoringDropsThePreviousChildren) {
  GAttributeComposite stored(&kRoot);
  stored.AddChild(Value(7, kB));
  const std::string bytes = qvtest::SaveInForm(&stored, ModelForm::kFile);

  GAttributeComposite target(&kGroup);
  // The TestLiveValue is the previous child that the restore must drop; the fixture's count
  // catches it if it leaks.
  target.AddChild(new TestLiveValue(1, &kA));
  w32test::PutFile(qvtest::ModelTestFilePathW(), bytes);
  {
    // The file is closed at the end of this block, before the checks below run.
    RWBinaryFile file(qvtest::ModelTestFilePath(), "rb");
    EXPECT_EQ(RWReadObjectIntoFromFile(file, &target), &target);
  }
  ASSERT_EQ(target.GetEntryCount(), 1);
  EXPECT_EQ(ValueOf(target.ChildAt(0)), 7);
  // The restore also takes the stored feature id, replacing the target's kGroup.
  EXPECT_EQ(target.FeatureId(), kRoot);
}

TEST_F(GAttributeCompositeTest, AStoredChildThatIsNoAttributeFailsTheRestore) {
  // Layout: marker, class id, base (id, serial), attribute version, flag, container version,
  // count, then one TestLeaf child, which is not an attribute.
  const std::string bytes = StoredBytes()
                                .Marker()
                                .U16(GAttributeCompositeClassId)
                                .Base(kRoot, 1)
                                .U32(1)
                                .U32(1)  // changed
                                .U32(1)  // container version
                                .U32(1)  // one child
                                .U16(TestLeafClassId)
                                .Base(kA, 2)
                                .U32(1)
                                .U32(5)
                                .Bytes();
  for (ModelForm form : {ModelForm::kFile}) {
    qvtest::ModelRead read = qvtest::RestoreFromForm(bytes, form);
    EXPECT_TRUE(read.failed);
    EXPECT_EQ(read.object, nullptr);
  }
  // A huge stored count reserves nothing: the restore stops at the end.
  const std::string huge = StoredBytes()
                               .Marker()
                               .U16(GAttributeCompositeClassId)
                               .Base(kRoot, 1)
                               .U32(1)
                               .U32(1)
                               .U32(1)
                               .U32(0xFFFFFFF0u)
                               .Bytes();
  // The count of 0xFFFFFFF0 has no child data behind it, so reading runs off the end and the
  // restore fails with no object.
  qvtest::ModelRead read = qvtest::RestoreFromForm(huge, ModelForm::kFile);
  EXPECT_TRUE(read.failed);
  EXPECT_EQ(read.object, nullptr);
}

}  // namespace
