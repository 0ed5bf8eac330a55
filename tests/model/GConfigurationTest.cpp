// The configuration root: the duplicate test of AddChild, and that it never
// destroys an object that something still holds; restores keep what was
// stored.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/GConfiguration.h"
#include "support/shared/ModelRoundTrip.h"
#include "support/shared/ModelTestClasses.h"

namespace {

using qvtest::ModelForm;
using qvtest::StoredBytes;

// These ids are passed to the configurations and leaves built below. Every leaf uses kOption, so
// leaves with equal values count as duplicates.
const int32_t kConfigurationRoot = 359;
const int32_t kOption = 21;

class GConfigurationTest : public ::testing::Test {
 protected:
  // Takes a snapshot of TestLeaf::live before each test for TearDown to compare against.
  void SetUp() override { live_ = TestLeaf::live; }
  void TearDown() override { EXPECT_EQ(TestLeaf::live, live_) << "test leaves leaked or deleted twice"; }

 private:
  int live_ = 0;
};

TEST_F(GConfigurationTest, AMatchingUnheldObjectIsDestroyedAndNotAdded) {
  GConfiguration config(kConfigurationRoot);
  config.AddChild(new TestLeaf(1, kOption));
  const int live = TestLeaf::live;
  config.AddChild(new TestLeaf(1, kOption));
  EXPECT_EQ(config.GetEntryCount(), 1);
  // The second leaf was constructed and then destroyed inside AddChild, so the live count is back
  // where it was before it.
  EXPECT_EQ(TestLeaf::live, live);
  // Another value is no duplicate.
  config.AddChild(new TestLeaf(2, kOption));
  EXPECT_EQ(config.GetEntryCount(), 2);
  // A null child is ignored, and the count stays at 2.
  config.AddChild(nullptr);
  EXPECT_EQ(config.GetEntryCount(), 2);
}

TEST_F(GConfigurationTest, AddingAChildAgainKeepsIt) {
  GConfiguration config(kConfigurationRoot);
  auto* leaf = new TestLeaf(1, kOption);
  config.AddChild(leaf);
  // Adding the held leaf again neither appends it nor deletes it. HolderCount 0 below shows that
  // the leaf still has exactly one holder.
  config.AddChild(leaf);
  EXPECT_EQ(config.GetEntryCount(), 1);
  EXPECT_EQ(config.FindById(kOption), leaf);
  EXPECT_EQ(leaf->Value(), 1);
  EXPECT_EQ(leaf->HolderCount(), 0);
}

TEST_F(GConfigurationTest, AMatchingObjectHeldByAnotherTreeStaysWithIt) {
  GConfiguration config(kConfigurationRoot);
  config.AddChild(new TestLeaf(1, kOption));
  MPersistentComposite other;
  auto* shared = new TestLeaf(1, kOption);
  other.AddChild(shared);
  // The leaf matches the first child, but another tree holds it, so the configuration neither adds
  // it nor destroys it.
  config.AddChild(shared);
  EXPECT_EQ(config.GetEntryCount(), 1);
  EXPECT_EQ(other.FindById(kOption), shared);
  EXPECT_EQ(shared->HolderCount(), 0);
  EXPECT_EQ(shared->Value(), 1);
}

TEST_F(GConfigurationTest, OnlyDirectChildrenAreCompared) {
  GConfiguration config(kConfigurationRoot);
  auto* nested = new MPersistentComposite(5);
  nested->AddChild(new TestLeaf(1, kOption));
  // The nested composite hides its leaf from the duplicate test, so the top-level leaf is
  // appended.
  config.AddChild(nested);
  config.AddChild(new TestLeaf(1, kOption));
  EXPECT_EQ(config.GetEntryCount(), 2);
}

TEST_F(GConfigurationTest, NestedConfigurationsAreAlwaysAppended) {
  GConfiguration config(kConfigurationRoot);
  // Two configurations with the same id are both kept, because configuration children are not
  // filtered as duplicates.
  config.AddChild(new GConfiguration(kOption));
  config.AddChild(new GConfiguration(kOption));
  EXPECT_EQ(config.GetEntryCount(), 2);
  // The configuration itself is refused as its own child, and survives.
  config.AddChild(&config);
  EXPECT_EQ(config.GetEntryCount(), 2);
  EXPECT_TRUE(config.DerivesFrom(GConfigurationClassId));
  EXPECT_TRUE(config.DerivesFrom(MPersistentCompositeClassId));
}

TEST_F(GConfigurationTest, ARestoredConfigurationKeepsMatchingChildren) {
  StoredBytes b;
  // This hand-built file form holds a configuration with two leaves under kOption. The deep copy
  // below shows that these leaves match under AddChild's rule.
  b.Marker().U16(GConfigurationClassId).Base(kConfigurationRoot, 1).U32(1).U32(2);
  b.U16(TestLeafClassId).Base(kOption, 2).U32(1).U32(1);
  b.U16(TestLeafClassId).Base(kOption, 3).U32(1).U32(1);
  b.U32(1);  // the configuration's own version
  qvtest::ModelRead read = qvtest::RestoreFromForm(b.Bytes(), ModelForm::kFile);
  ASSERT_NE(read.object, nullptr);
  EXPECT_FALSE(read.failed);
  std::unique_ptr<MPersistentObject> restored(read.object);
  EXPECT_EQ(restored->ClassId(), GConfigurationClassId);
  // The restore kept both matching leaves, so this path does not run AddChild's duplicate filter.
  EXPECT_EQ(restored->GetEntryCount(), 2);
  qvtest::ExpectRoundTripsInAllForms(*restored);
  // Saved again it is the same bytes.
  EXPECT_EQ(qvtest::SaveInForm(restored.get(), ModelForm::kFile), b.Bytes());
  // A deep copy goes through AddChild, which filters the duplicate.
  std::unique_ptr<MPersistentObject> deep(restored->DeepCopy());
  EXPECT_EQ(deep->GetEntryCount(), 1);
}

TEST_F(GConfigurationTest, RoundTripsAndCountsItsStoredSize) {
  GConfiguration config(kConfigurationRoot);
  config.AddChild(new TestLeaf(1, kOption));
  auto* nested = new GConfiguration(kOption);
  nested->AddChild(new TestLeaf(2, kOption));
  config.AddChild(nested);
  qvtest::ExpectRoundTripsInAllForms(config);
  qvtest::ExpectStoredByteCountIsWritten(config);
  // A configuration stores 4 bytes more than a plain composite.
  EXPECT_EQ(GConfiguration().MembersStoreSize(), MPersistentComposite().MembersStoreSize() + 4);
}

}  // namespace
