// The search index on the sample printer's configuration answers what the
// depth-first walk answers: from the configuration and from every composite
// in it, for every id the configuration holds and for ids it does not, and
// again after the configuration is changed.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/GConfiguration.h"
#include "model/GPeripheral.h"
#include "model/GSettingQuery.h"
#include "model/GValueAttribute.h"
#include "model/MSearchIndex.h"
#include "support/shared/SampleModelEdit.h"

#ifdef QV_SAMPLE_MODEL_FILE

namespace {

// Every object below root, each place once, in the iterators' order.
void Collect(MPersistentObject* root, std::vector<MPersistentObject*>* objects) {
  GSettingQuery::ForEachChild(root, [&](MPersistentObject* child) {
    if (child == nullptr) return;
    objects->push_back(child);
    Collect(child, objects);
  });
}

class SampleConfigurationSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream file(QV_SAMPLE_MODEL_FILE, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    model_ = qvtest::ReadSampleModel(bytes);
    ASSERT_NE(model_, nullptr);
    GPeripheral* printer = qvtest::SamplePrinter(model_.get());
    ASSERT_NE(printer, nullptr);
    configuration_ = printer->GetConfiguration();
    ASSERT_NE(configuration_, nullptr);
  }

  // The ids of the configuration, and a few it does not hold.
  std::set<int32_t> Ids() {
    std::vector<MPersistentObject*> objects;
    Collect(configuration_, &objects);
    std::set<int32_t> ids{-1, 0, 0x7FFFFFFF};
    for (MPersistentObject* object : objects) ids.insert(object->FeatureId());
    ids.insert(*ids.rbegin() - 1);
    return ids;
  }

  // The index built now, and the query API once it indexes root, answer as
  // the walk for every id.
  ::testing::AssertionResult AnswersAsTheWalk(MPersistentObject* root, const std::set<int32_t>& ids) {
    std::unique_ptr<MSearchIndex> index = MSearchIndex::Build(root);
    if (index == nullptr) return ::testing::AssertionFailure() << "no index of " << root->FeatureId();
    for (uint32_t round = 0; round <= MSearchIndex::kWalksBeforeIndex; ++round) {
      for (int32_t id : ids) {
        MPersistentObject* walked = root->FindById(id);
        if (index->Lookup(id) != walked || GSettingQuery::Find(root, id) != walked)
          return ::testing::AssertionFailure() << "below " << root->FeatureId() << ", id " << id;
      }
    }
    return ::testing::AssertionSuccess();
  }

  std::unique_ptr<MPersistentObject> model_;
  GConfiguration* configuration_ = nullptr;
};

TEST_F(SampleConfigurationSearch, EveryCompositeAnswersAsTheWalk) {
  const std::set<int32_t> ids = Ids();
  ASSERT_GT(ids.size(), 100u);
  ASSERT_TRUE(AnswersAsTheWalk(configuration_, ids));
  std::vector<MPersistentObject*> objects;
  Collect(configuration_, &objects);
  size_t composites = 0;
  for (MPersistentObject* object : objects) {
    if (object->SearchIndexHolder() == nullptr) continue;
    ++composites;
    EXPECT_TRUE(AnswersAsTheWalk(object, ids));
  }
  EXPECT_GT(composites, 40u);
}

TEST_F(SampleConfigurationSearch, ChangesOfTheConfigurationAreAnswered) {
  const std::set<int32_t> ids = Ids();
  ASSERT_TRUE(AnswersAsTheWalk(configuration_, ids));
  // A group deep down loses its first child; an id changes; a value is
  // added in front of everything; a whole subtree goes.
  std::vector<MPersistentObject*> objects;
  Collect(configuration_, &objects);
  MPersistentObject* deepGroup = nullptr;
  for (MPersistentObject* object : objects)
    if (deepGroup == nullptr && object->SearchIndexHolder() != nullptr && object->GetEntryCount() > 2)
      deepGroup = object;
  ASSERT_NE(deepGroup, nullptr);
  MPersistentIterator* it = deepGroup->CreateIterator();
  ASSERT_TRUE(it->Advance());
  MPersistentObject* first = it->Current();
  delete it;
  delete deepGroup->RemoveChild(first);
  EXPECT_TRUE(AnswersAsTheWalk(configuration_, ids));

  // The last leaf that the walk finds by its id.
  MPersistentObject* deepLeaf = nullptr;
  for (int32_t id : ids) {
    MPersistentObject* found = configuration_->FindById(id);
    if (found != nullptr && found->SearchIndexHolder() == nullptr) deepLeaf = found;
  }
  ASSERT_NE(deepLeaf, nullptr);
  deepLeaf->SetFeatureId(*ids.begin() + 1);
  EXPECT_TRUE(AnswersAsTheWalk(configuration_, ids));

  const int32_t present = *std::next(ids.begin(), static_cast<long>(ids.size() / 2));
  configuration_->PrependChild(new GValueAttribute(1, &present));
  EXPECT_TRUE(AnswersAsTheWalk(configuration_, ids));

  delete configuration_->RemoveChild(configuration_->Children().Data()[2].Pointee());
  EXPECT_TRUE(AnswersAsTheWalk(configuration_, ids));
}

}  // namespace

#endif  // QV_SAMPLE_MODEL_FILE
