// The search index answers what the depth-first walk (FindById) answers,
// for every id, on trees of every kind of node, and goes on answering it
// after every kind of change to the tree.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "model/GAttributeComposite.h"
#include "model/GConfiguration.h"
#include "model/GEnumAttribute.h"
#include "model/GSettingQuery.h"
#include "model/GState.h"
#include "model/GValueAttribute.h"
#include "model/MPersistentComposite.h"
#include "model/MSearchIndex.h"
#include "rw/RWBinaryStream.h"
#include "rw/RWPersistence.h"
#include "support/shared/AttributeBuilders.h"
#include "support/shared/ModelTestClasses.h"

namespace {

using qvtest::Group;
using qvtest::Value;

// The ids the trees use; queries go one beyond on both sides.
constexpr int32_t kFirstId = 1;
constexpr int32_t kLastId = 12;

// A value attribute whose FindById also searches objects it keeps out of
// sight of the iterators (as a peripheral searches its own children); it
// does not state itself with QV_PERSISTENT_KIND, so the index must ask it.
class HiddenSearch : public GValueAttribute {
 public:
  explicit HiddenSearch(int32_t id) : GValueAttribute(0, &id) {}
  HiddenSearch* Clone() const override { return new HiddenSearch(FeatureId()); }
  MPersistentObject* FindById(const int32_t& id) override { return hidden_.FindById(id); }
  // What it searches: anything, attributes or not.
  MPersistentComposite& Hidden() { return hidden_; }

 private:
  MPersistentComposite hidden_;
};

// Every answer of the index (built now) and of the query API (through the
// root's own index once it has one) is the walk's.
::testing::AssertionResult AnswersAsTheWalk(MPersistentObject* root) {
  std::unique_ptr<MSearchIndex> index = MSearchIndex::Build(root);
  if (index == nullptr) return ::testing::AssertionFailure() << "no index was built";
  for (int round = 0; round <= static_cast<int>(MSearchIndex::kWalksBeforeIndex); ++round) {
    for (int32_t id = kFirstId - 1; id <= kLastId + 1; ++id) {
      MPersistentObject* walked = root->FindById(id);
      if (index->Lookup(id) != walked) return ::testing::AssertionFailure() << "the index differs for id " << id;
      if (GSettingQuery::Find(root, id) != walked)
        return ::testing::AssertionFailure() << "the query differs for id " << id << " in round " << round;
    }
  }
  return ::testing::AssertionSuccess();
}

// Random trees of every kind of node the index meets: the two walking
// composites and the classes built on them, leaves stated by the macro and
// not, objects with a search of their own (whose hidden objects need not be
// attributes), empty places, ids repeated at every depth, and subtrees
// that sit in two places.
class RandomTree {
 public:
  explicit RandomTree(uint32_t seed) : random_(seed) {}

  MPersistentObject* Make() {
    auto* root = new MPersistentComposite(Id());
    Fill(root, 0);
    return root;
  }

 private:
  int32_t Id() { return kFirstId + static_cast<int32_t>(random_() % (kLastId - kFirstId + 1)); }
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(random_() % n); }

  MPersistentObject* Node(int depth, bool attributesOnly) {
    const uint32_t kind = Below(depth >= 4 ? 4 : 10);
    int32_t id = Id();
    switch (kind) {
      case 0:
      case 1:
        return new GValueAttribute(static_cast<int16_t>(id), &id);
      case 2:
        return attributesOnly ? static_cast<MPersistentObject*>(new GValueAttribute(1, &id)) : new TestLeaf(1, id);
      case 3: {
        auto* hidden = new HiddenSearch(id);
        for (uint32_t i = Below(3); i > 0; --i) {
          int32_t inner = Id();
          if (Below(2) == 0)
            hidden->Hidden().AddChild(new TestLeaf(2, inner));
          else
            hidden->Hidden().AddChild(new GValueAttribute(2, &inner));
        }
        return hidden;
      }
      case 4:
        return Fill(new GAttributeComposite(&id), depth + 1);
      case 5:
        return Fill(new GState(&id), depth + 1);
      case 6:
        return Fill(new GEnumAttribute(&id), depth + 1);
      case 7:
        if (attributesOnly) return Fill(new GAttributeComposite(&id), depth + 1);
        return Fill(new GConfiguration(id), depth + 1);
      default:
        if (attributesOnly || shared_.empty() || Below(2) == 0) {
          if (attributesOnly) return Fill(new GAttributeComposite(&id), depth + 1);
          return Fill(new MPersistentComposite(id), depth + 1);
        }
        return shared_[Below(static_cast<uint32_t>(shared_.size()))].Pointee();
    }
  }

  MPersistentObject* Fill(MPersistentObject* composite, int depth) {
    const bool attributesOnly = dynamic_cast<GAttributeComposite*>(composite) != nullptr;
    for (uint32_t i = 1 + Below(5); i > 0; --i) {
      if (Below(12) == 0) {
        // An empty place, as a stored null child leaves.
        if (auto* list = dynamic_cast<MPersistentComposite*>(composite)) list->EditChildren().Append(GCountedPtr());
        continue;
      }
      // Held across AddChild, which may refuse it (and would then destroy
      // an object nobody holds).
      GCountedPtr child(Node(depth, attributesOnly));
      composite->AddChild(child.Pointee());
      if (child->SearchIndexHolder() != nullptr && !attributesOnly) shared_.push_back(child);
    }
    return composite;
  }

  std::mt19937 random_;
  std::vector<GCountedPtr> shared_;
};

TEST(MSearchIndex, AnswersAsTheWalkOnRandomTrees) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::unique_ptr<MPersistentObject> root(RandomTree(seed).Make());
    ASSERT_TRUE(AnswersAsTheWalk(root.get()));
    // Every composite below is a root of its own as well.
    std::vector<MPersistentObject*> composites;
    std::function<void(MPersistentObject*)> collect = [&](MPersistentObject* object) {
      GSettingQuery::ForEachChild(object, [&](MPersistentObject* child) {
        if (child != nullptr && child->SearchIndexHolder() != nullptr) {
          composites.push_back(child);
          collect(child);
        }
      });
    };
    collect(root.get());
    for (MPersistentObject* composite : composites) ASSERT_TRUE(AnswersAsTheWalk(composite));
  }
}

TEST(MSearchIndex, AContainerOfAttributesPassesOnOnlyAttributes) {
  // A damaged container holding an object that is no attribute, before an
  // attribute with the same id; an object with a search of its own that
  // finds one too.
  std::unique_ptr<GAttributeComposite> root(Group(1, {Value(3, 30)}));
  root->EditChildren().InsertAt(0, GCountedPtr(new TestLeaf(1, 3)));
  auto* hidden = new HiddenSearch(4);
  hidden->Hidden().AddChild(new TestLeaf(2, 5));
  hidden->Hidden().AddChild(new GValueAttribute(6, &kLastId));
  root->AddChild(hidden);
  root->AddChild(Value(5, 50));
  EXPECT_TRUE(AnswersAsTheWalk(root.get()));
  EXPECT_EQ(GSettingQuery::NumberOr(root.get(), 3, 0), 30);
  EXPECT_EQ(GSettingQuery::NumberOr(root.get(), 5, 0), 50);
  EXPECT_EQ(GSettingQuery::NumberOr(root.get(), kLastId, 0), 6);
}

// A tree of ids 1 to 9 and 12, some twice, for the edits below: a list
// holding containers of attributes.
MPersistentComposite* EditedTree() {
  auto* root = new MPersistentComposite(1);
  root->AddChild(Value(2, 20));
  root->AddChild(Group(3, {Value(4, 40), Group(5, {Value(6, 60), Value(7, 70)}), Value(2, 21)}));
  root->AddChild(new GState(&kLastId));
  root->AddChild(Value(8, 80));
  root->AddChild(Group(9, {Value(7, 71)}));
  return root;
}

GAttributeComposite* GroupAt(MPersistentObject* root, int32_t id) {
  return dynamic_cast<GAttributeComposite*>(root->FindById(id));
}

// Queries the root until it indexes its tree as it is now.
void Reindex(MPersistentObject* root) {
  for (uint32_t i = 0; i <= MSearchIndex::kWalksBeforeIndex; ++i) GSettingQuery::Find(root, kFirstId);
}

struct EditCase {
  const char* name;
  std::function<void(MPersistentComposite* root)> edit;
};

class MSearchIndexEdits : public ::testing::TestWithParam<EditCase> {};

TEST_P(MSearchIndexEdits, TheQueriesAnswerAsTheWalkAfterTheEdit) {
  std::unique_ptr<MPersistentComposite> root(EditedTree());
  // The root is indexed before the edit, and so is a group below it.
  ASSERT_TRUE(AnswersAsTheWalk(root.get()));
  ASSERT_TRUE(AnswersAsTheWalk(GroupAt(root.get(), 3)));
  std::vector<MPersistentObject*> before;
  for (int32_t id = kFirstId; id <= kLastId; ++id) before.push_back(root->FindById(id));

  GetParam().edit(root.get());

  bool changed = false;
  for (int32_t id = kFirstId; id <= kLastId; ++id) changed = changed || root->FindById(id) != before[id - kFirstId];
  EXPECT_TRUE(changed) << "the edit changes no answer";
  for (int32_t id = kFirstId - 1; id <= kLastId + 1; ++id) {
    EXPECT_EQ(GSettingQuery::Find(root.get(), id), root->FindById(id)) << id;
    EXPECT_EQ(GSettingQuery::Find(GroupAt(root.get(), 3), id), GroupAt(root.get(), 3)->FindById(id)) << id;
  }
  EXPECT_TRUE(AnswersAsTheWalk(root.get()));
}

const EditCase kEdits[] = {
    {"AddChild", [](MPersistentComposite* root) { GroupAt(root, 5)->AddChild(Value(11, 110)); }},
    {"AddChildBelowAnEnumeration", [](MPersistentComposite* root) {
       int32_t id = 11;
       auto* choices = new GEnumAttribute(&id);
       root->AddChild(choices);
       Reindex(root);
       choices->AddChild(Value(10, 100));
     }},
    {"PrependChild", [](MPersistentComposite* root) { root->PrependChild(Value(4, 41)); }},
    {"EditChildrenInsert", [](MPersistentComposite* root) {
       GroupAt(root, 5)->EditChildren().InsertAt(0, GCountedPtr(Value(6, 61)));
     }},
    {"RemoveChildById", [](MPersistentComposite* root) { delete root->RemoveChildById(2); }},
    {"RemoveChild", [](MPersistentComposite* root) { delete root->RemoveChild(root->FindById(6)); }},
    {"ReplaceChildById", [](MPersistentComposite* root) {
       std::unique_ptr<GValueAttribute> with(Value(7, 77));
       root->ReplaceChildById(7, with.get());
     }},
    {"SetFeatureIdDeepDown", [](MPersistentComposite* root) { root->FindById(6)->SetFeatureId(10); }},
    {"SetFeatureIdOfTheRootsOwnChild",
     [](MPersistentComposite* root) { root->Children().Data()[3].Pointee()->SetFeatureId(2); }},
    {"AssignAnotherAttribute", [](MPersistentComposite* root) {
       auto* value = dynamic_cast<GValueAttribute*>(root->FindById(4));
       *value = GValueAttribute(1, &kLastId);
     }},
    {"MergeAnotherAttribute", [](MPersistentComposite* root) {
       std::unique_ptr<GValueAttribute> other(Value(11, 1));
       root->FindById(8)->AsAttribute()->Merge(other.get());
     }},
    {"IteratorReplaceCurrent", [](MPersistentComposite* root) {
       std::unique_ptr<MPersistentIterator> it(GroupAt(root, 5)->CreateIterator());
       ASSERT_TRUE(it->Advance());
       it->ReplaceCurrent(Value(11, 110));
     }},
    {"EditChildrenAppend", [](MPersistentComposite* root) {
       GroupAt(root, 9)->EditChildren().Append(GCountedPtr(Value(10, 100)));
     }},
    {"ForEachChildAssigns", [](MPersistentComposite* root) {
       GroupAt(root, 9)->ForEachChild([](GCountedPtr* child, int) { *child = GCountedPtr(Value(10, 100)); }, 0);
     }},
    {"RemoveAllChildren", [](MPersistentComposite* root) { GroupAt(root, 5)->RemoveAllChildren(); }},
    {"ContainerAssignment", [](MPersistentComposite* root) {
       std::unique_ptr<GAttributeComposite> other(Group(5, {Value(11, 1)}));
       *GroupAt(root, 5) = *other;
     }},
    {"StateReplacesItsMember", [](MPersistentComposite* root) {
       auto* state = dynamic_cast<GState*>(root->FindById(kLastId));
       state->AddChild(Value(10, 1));
       Reindex(root);
       state->AddChild(Value(10, 2));  // same kind and id: takes the place
     }},
    {"RestoreIntoAGroup", [](MPersistentComposite* root) {
       std::unique_ptr<GAttributeComposite> stored(Group(5, {Value(11, 1), Value(4, 2)}));
       std::stringbuf bytes(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
       RWBinaryOutStream out(&bytes);
       stored->SaveMembers(out);
       RWBinaryInStream in(&bytes);
       GroupAt(root, 5)->RestoreMembers(in);
     }},
};

INSTANTIATE_TEST_SUITE_P(Edits, MSearchIndexEdits, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; });

TEST(MSearchIndex, AChangeMakesStaleOnlyTheIndexesThatReadTheChangedObject) {
  std::unique_ptr<MPersistentComposite> a(EditedTree());
  std::unique_ptr<MPersistentComposite> b(EditedTree());
  std::unique_ptr<MSearchIndex> ofA = MSearchIndex::Build(a.get());
  std::unique_ptr<MSearchIndex> ofB = MSearchIndex::Build(b.get());
  GroupAt(b.get(), 5)->AddChild(Value(11, 1));
  EXPECT_TRUE(ofA->IsCurrent());
  EXPECT_FALSE(ofB->IsCurrent());

  // A subtree that two trees hold: a change of it reaches both indexes.
  GAttributeComposite* shared = Group(10, {Value(11, 1)});
  a->AddChild(shared);
  b->AddChild(shared);
  ofA = MSearchIndex::Build(a.get());
  ofB = MSearchIndex::Build(b.get());
  ASSERT_TRUE(ofA->IsCurrent() && ofB->IsCurrent());
  shared->FindById(11)->SetFeatureId(4);
  EXPECT_FALSE(ofA->IsCurrent());
  EXPECT_FALSE(ofB->IsCurrent());
  EXPECT_TRUE(AnswersAsTheWalk(a.get()));
  EXPECT_TRUE(AnswersAsTheWalk(b.get()));
}

TEST(MSearchIndex, ATreeTooLargeToIndexIsWalked) {
  // A list of lists, each the same list: more places than an index reads.
  auto* inner = new MPersistentComposite(2);
  for (int i = 0; i < 300; ++i) inner->AddChild(new GValueAttribute(1, &kLastId));
  inner->AddChild(new GValueAttribute(1, &kFirstId));
  MPersistentComposite root(3);
  for (int i = 0; i < 300; ++i) root.AddChild(inner);
  EXPECT_EQ(MSearchIndex::Build(&root), nullptr);
  for (int round = 0; round <= static_cast<int>(MSearchIndex::kWalksBeforeIndex); ++round) {
    EXPECT_EQ(GSettingQuery::Find(&root, kFirstId), root.FindById(kFirstId));
    EXPECT_EQ(GSettingQuery::Find(&root, 99), nullptr);
  }
}

TEST(MSearchIndex, ReadersOnManyThreadsGetTheWalksAnswers) {
  std::unique_ptr<MPersistentObject> root(RandomTree(7).Make());
  std::vector<MPersistentObject*> expected;
  for (int32_t id = kFirstId - 1; id <= kLastId + 1; ++id) expected.push_back(root->FindById(id));
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> readers;
  for (size_t t = 0; t < wrong.size(); ++t) {
    readers.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round)
        for (int32_t id = kFirstId - 1; id <= kLastId + 1; ++id)
          if (GSettingQuery::Find(root.get(), id) != expected[id - kFirstId + 1]) ++wrong[t];
    });
  }
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(wrong, std::vector<int>(wrong.size(), 0));
}

}  // namespace
