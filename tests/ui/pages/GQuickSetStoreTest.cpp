// Where the quick-set pool lives between sheets: the printer's shared value,
// the user's own per-printer key in per-user mode on NT 5 and later, the
// merge of the two and what a damaged value gives.
#include "ui/pages/GQuickSetStore.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "model/MPersistentIterator.h"
#include "support/shared/AttributeBuilders.h"
#include "support/shared/NT40DriverFixture.h"
#include "w32test/Testing.h"

namespace quick_set_store_test {

using namespace GFeatureIds;
using qvtest::Group;
using qvtest::Text;
using qvtest::Value;

// A quick set: its name, owner mark (-1 for none) and one setting.
GAttributeComposite* QuickSet(const char* name, int owner, int16_t duplex) {
  // Contents reads only the children, so the group's own feature id 0 plays no part in any
  // comparison below.
  GAttributeComposite* quickSet = Group(0, {Value(kDuplex, duplex), Text(kModelEntryName, name)});
  // A negative owner leaves the mark out entirely, and Contents then reports -1: QuickSet("Mine",
  // -1, 1) reads back as {1, -1}.
  if (owner >= 0) quickSet->AddChild(Value(kQuickSetValue, static_cast<int16_t>(owner)));
  return quickSet;
}

// Name -> (duplex, owner mark or -1) of every quick set of a pool.
std::map<std::string, std::pair<int, int>> Contents(MPersistentObject* pool) {
  std::map<std::string, std::pair<int, int>> out;
  // The iterator is owned here and walks the pool's children until Advance returns false.
  std::unique_ptr<MPersistentIterator> it(pool->CreateIterator());
  while (it->Advance()) {
    auto* quickSet = dynamic_cast<GAttributeComposite*>(it->Current());
    // Children that are not composites are skipped, not counted.
    if (quickSet == nullptr) continue;
    auto* name = dynamic_cast<GStringAttribute*>(quickSet->FindById(kModelEntryName));
    auto* duplex = dynamic_cast<GValueAttribute*>(quickSet->FindById(kDuplex));
    auto* owner = dynamic_cast<GValueAttribute*>(quickSet->FindById(kQuickSetValue));
    // A set without a name is keyed "?", so two unnamed sets would collapse into one entry. A
    // missing duplex or owner reads -1, the same as an absent owner mark.
    out[name != nullptr ? std::string(name->GetString().Data()) : "?"] = {
        duplex != nullptr ? duplex->GetValue() : -1, owner != nullptr ? owner->GetValue() : -1};
  }
  return out;
}

class QuickSetStoreTest : public qvtest::NT40DriverTest {
 protected:
  void Store(const RWWString& name, GAttributeComposite* pool) {
    // Ownership is taken before the assert, so the pool is freed whether or not the store
    // succeeds.
    std::unique_ptr<GAttributeComposite> owned(pool);
    ASSERT_NE(factory_->StoreObject(driver_, name, owned.get()), 0);
  }
  std::unique_ptr<MPersistentObject> Stored(const RWWString& name) {
    // The result may be null, and callers check it before reading.
    return std::unique_ptr<MPersistentObject>(factory_->LoadObject(driver_, name, 0));
  }
  // The shared value's name. Outside per-user mode it is the only location read, as the
  // damaged-value test shows by writing raw data under it.
  static RWWString Shared() { return RWWString(u"QuicksetPool"); }
};

TEST_F(QuickSetStoreTest, NothingStoredGivesAnEmptyPoolThatSurvivesASaveAndLoad) {
  // loaded starts at 1 so the test can see LoadQuickSetPool write 0 when nothing is stored.
  int loaded = 1;
  // The second argument is the per-user flag; 0 reads the shared value alone.
  std::unique_ptr<GAttributeComposite> pool(GQuickSetStore::LoadQuickSetPool(driver_, 0, &loaded));
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(pool->FeatureId(), kQuickSetPool);
  EXPECT_EQ(pool->GetEntryCount(), 0);

  pool->AddChild(QuickSet("Two-sided", 0, 1));
  pool->AddChild(QuickSet("Plain", 0, 0));
  // A save with per-user 0 returns 1 and writes the shared value, which the next load reads back
  // with loaded 1.
  ASSERT_EQ(GQuickSetStore::SaveQuickSetPool(pool.get(), 0, driver_), 1);
  loaded = 1;
  std::unique_ptr<GAttributeComposite> again(GQuickSetStore::LoadQuickSetPool(driver_, 0, &loaded));
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(again->FeatureId(), kQuickSetPool);
  // The reloaded pool must hold the same names, duplex values and owner marks, and Matches must
  // agree with that comparison.
  EXPECT_EQ(Contents(again.get()), Contents(pool.get()));
  EXPECT_EQ(again->Matches(pool.get()), 1);
}

TEST_F(QuickSetStoreTest, PerUserModeOnNT5MergesTheUsersQuickSetsAndStoresOnlyThem) {
  // Per-user mode takes effect only on NT 5 or later. Without this call the same calls keep to the
  // shared value, as PerUserModeOnNT4KeepsToTheSharedValue shows.
  UseWindows2000();
  PutPrinterString(u"PrinterUUID", u"{77}");
  // The printer's UUID set just above appears in the user's location, and the test pins the whole
  // path.
  EXPECT_EQ(std::u16string(GQuickSetStore::UserPoolLocation(driver_).Data()),
            u"???\\-2147483647\\Software\\Quorvale\\QVMonolithicPrinters\\{77}\\QuicksetPoolData\\QuicksetPool");
  Store(Shared(), Group(kQuickSetPool, {QuickSet("Office", 0, 0), QuickSet("Draft", 0, 0)}));
  // The user's "Draft" replaces the shared one; a user's quick set without
  // an owner mark keeps none.
  Store(GQuickSetStore::UserPoolLocation(driver_),
        Group(kQuickSetPool, {QuickSet("Draft", 0, 1), QuickSet("Mine", -1, 1)}));

  int loaded = 1;
  std::unique_ptr<GAttributeComposite> pool(GQuickSetStore::LoadQuickSetPool(driver_, 1, &loaded));
  EXPECT_EQ(loaded, 1);
  // Traced merge: the shared Office stays {0,0}, the shared Draft {0,0} gives way to the user's
  // {1,1}, and Mine keeps no owner mark, {1,-1}.
  const std::map<std::string, std::pair<int, int>> merged{
      {"Office", {0, 0}}, {"Draft", {1, 1}}, {"Mine", {1, -1}}};
  EXPECT_EQ(Contents(pool.get()), merged);

  // Only sets with owner mark 1 reach the user's key: Draft and New go there, Office (mark 0) and
  // Mine (no mark) do not.
  pool->AddChild(QuickSet("New", 1, 0));
  ASSERT_EQ(GQuickSetStore::SaveQuickSetPool(pool.get(), 1, driver_), 1);
  std::unique_ptr<MPersistentObject> user = Stored(GQuickSetStore::UserPoolLocation(driver_));
  ASSERT_NE(user, nullptr);
  const std::map<std::string, std::pair<int, int>> own{{"Draft", {1, 1}}, {"New", {0, 1}}};
  EXPECT_EQ(Contents(user.get()), own);
  std::unique_ptr<MPersistentObject> shared = Stored(Shared());
  // The shared value still has its own Draft {0,0}, so a per-user save on NT 5 leaves it
  // unwritten.
  const std::map<std::string, std::pair<int, int>> untouched{{"Office", {0, 0}}, {"Draft", {0, 0}}};
  EXPECT_EQ(Contents(shared.get()), untouched);
}

TEST_F(QuickSetStoreTest, TheUsersPoolStandsAloneWithoutASharedOne) {
  UseWindows2000();
  PutPrinterString(u"PrinterUUID", u"{78}");
  // Only the user's key holds a pool here; nothing is stored under the shared name.
  Store(GQuickSetStore::UserPoolLocation(driver_), Group(kQuickSetPool, {QuickSet("Mine", 1, 1)}));
  int loaded = 1;
  std::unique_ptr<GAttributeComposite> pool(GQuickSetStore::LoadQuickSetPool(driver_, 1, &loaded));
  EXPECT_EQ(loaded, 1);
  // loaded is 1 although no shared pool exists, so the user's pool alone counts as loaded.
  EXPECT_EQ(Contents(pool.get()).count("Mine"), 1u);
  // Not in per-user mode the user's key is not read at all.
  std::unique_ptr<GAttributeComposite> shared(GQuickSetStore::LoadQuickSetPool(driver_, 0, &loaded));
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(shared->GetEntryCount(), 0);
}

TEST_F(QuickSetStoreTest, PerUserModeOnNT4KeepsToTheSharedValue) {
  // No UseWindows2000 call here, so the fixture's NT 4 platform stays in force.
  PutPrinterString(u"PrinterUUID", u"{78}");
  Store(GQuickSetStore::UserPoolLocation(driver_), Group(kQuickSetPool, {QuickSet("Mine", 1, 1)}));
  int loaded = 1;
  std::unique_ptr<GAttributeComposite> pool(GQuickSetStore::LoadQuickSetPool(driver_, 1, &loaded));
  // On NT 4 the user's key is ignored even with per-user 1, so nothing counts as loaded.
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(pool->GetEntryCount(), 0);
  pool->AddChild(QuickSet("Shared", 1, 0));
  // The per-user save lands in the shared value on this platform.
  ASSERT_EQ(GQuickSetStore::SaveQuickSetPool(pool.get(), 1, driver_), 1);
  std::unique_ptr<MPersistentObject> shared = Stored(Shared());
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(Contents(shared.get()).count("Shared"), 1u);
}

TEST_F(QuickSetStoreTest, ADamagedOrForeignValueGivesAnEmptyPool) {
  // Byte values of sizes 0, 1, 8 and 64, each written raw as REG_BINARY under the shared name.
  // Each must load as an empty pool with loaded 0, never as a null pool.
  const std::vector<std::vector<BYTE>> values{{}, {0x01}, {0xff, 0xff, 0xff, 0xff, 0x10, 0x00, 0x00, 0x00},
                                               std::vector<BYTE>(64, 0x5a)};
  for (const auto& bytes : values) {
    w32test::WritePrinterData(kPrinter, u"QuicksetPool", REG_BINARY, bytes);
    int loaded = 1;
    std::unique_ptr<GAttributeComposite> pool(GQuickSetStore::LoadQuickSetPool(driver_, 0, &loaded));
    ASSERT_NE(pool, nullptr);
    // The size is streamed so that a failure names the value that caused it.
    EXPECT_EQ(loaded, 0) << bytes.size();
    EXPECT_EQ(pool->GetEntryCount(), 0);
  }
  // A stored object that is not a composite is no pool either.
  std::unique_ptr<GValueAttribute> single(Value(kDuplex, 1));
  ASSERT_NE(factory_->StoreObject(driver_, Shared(), single.get()), 0);
  int loaded = 1;
  std::unique_ptr<GAttributeComposite> pool(GQuickSetStore::LoadQuickSetPool(driver_, 0, &loaded));
  EXPECT_EQ(loaded, 0);
  // Even the fallback pool carries the pool feature id.
  EXPECT_EQ(pool->FeatureId(), kQuickSetPool);
}

TEST_F(QuickSetStoreTest, NoHostMeansNothingStored) {
  std::unique_ptr<GAttributeComposite> pool(qvtest::Group(kQuickSetPool, {QuickSet("A", 0, 0)}));
  // A null host and a null pool each give 0, and nothing is stored.
  EXPECT_EQ(GQuickSetStore::SaveQuickSetPool(pool.get(), 0, nullptr), 0);
  EXPECT_EQ(GQuickSetStore::SaveQuickSetPool(nullptr, 0, driver_), 0);
}

}  // namespace quick_set_store_test
