/*
 * Loads and stores the session's quick-set pool through the OS factory's per-printer data, with a
 * second location in the user's registry for per-user mode. LoadQuickSetPool reads the shared
 * "QuicksetPool" value and, when the user pool applies, lays the user's quick sets over it by
 * name; SaveQuickSetPool writes back either the whole pool or only the quick sets whose owner mark
 * is 1. The helpers below read a quick set as a composite whose name is its kModelEntryName string
 * and whose owner mark is its kQuickSetValue value. A stored object that is not a composite is
 * deleted and counts as nothing stored.
 */
#include "ui/pages/GQuickSetStore.h"

#include <memory>
#include <string>
#include <vector>

#include "driver/GDriverInstance.h"
#include "driver/GDriverInstanceAccess.h"
#include "driver/osfactry.h"
#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GOSVersionInfo.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "model/MPersistentIterator.h"

namespace {

// The shared pool's value name in the printer's data; the user pool goes instead to the location
// UserPoolLocation builds from the root and tail below.
constexpr char16_t kQuickSetPoolValue[] = u"QuicksetPool";
// HKEY_CURRENT_USER as the factory's registry locations write it.
constexpr char16_t kQuickSetUserRoot[] = u"???\\-2147483647\\Software\\Quorvale\\QVMonolithicPrinters\\";
constexpr char16_t kQuickSetUserTail[] = u"\\QuicksetPoolData\\QuicksetPool";

// The vector is a snapshot of the children, so MergeUserQuickSets can remove a child of the pool
// while walking it. A null pool gives an empty list, and null children are skipped.
std::vector<MPersistentObject*> QuickSetsOf(MPersistentObject* pool) {
  std::vector<MPersistentObject*> children;
  if (pool == nullptr) return children;
  std::unique_ptr<MPersistentIterator> it(pool->CreateIterator());
  while (it != nullptr && it->Advance()) {
    if (it->Current() != nullptr) children.push_back(it->Current());
  }
  return children;
}

// Null for a non-composite or for a quick set without a string name; the pointer is borrowed from
// the composite.
const GStringAttribute* QuickSetNameOf(MPersistentObject* quickSet) {
  auto* composite = dynamic_cast<GAttributeComposite*>(quickSet);
  if (composite == nullptr) return nullptr;
  return dynamic_cast<GStringAttribute*>(composite->FindById(GFeatureIds::kModelEntryName));
}

// 0 stands both for "no mark" and for "not a composite", so SaveQuickSetPool counts such quick
// sets as shared.
int16_t QuickSetOwnerOf(MPersistentObject* quickSet) {
  auto* composite = dynamic_cast<GAttributeComposite*>(quickSet);
  auto* mark = composite != nullptr ? dynamic_cast<GValueAttribute*>(composite->FindById(GFeatureIds::kQuickSetValue))
                                    : nullptr;
  return mark != nullptr ? mark->GetValue() : 0;
}

// A stored object is a pool only when it is a composite; anything else
// read from the printer's data or the registry is dropped.
GAttributeComposite* AsQuickSetPool(MPersistentObject* object) {
  // The caller owns the returned pool; a non-composite object is freed here and gives null.
  auto* pool = dynamic_cast<GAttributeComposite*>(object);
  if (pool == nullptr) delete object;
  return pool;
}

}  // namespace

// Per-user storage needs perUser nonzero and the high 16 bits of the factory's OS version at 5 or
// more: a version whose high half is 5 passes, one whose high half is 4 does not. Without a
// factory it is false, so loading and saving use only the shared value.
bool GQuickSetStore::UsesUserPool(int perUser) {
  GOSFactory* factory = GOSFactory::GetInstance();
  return perUser != 0 && factory != nullptr && (factory->GetOSVersion().GetVersion() >> 16) >= 5;
}

// Without a factory or host the location is the root followed directly by the tail, with no
// printer key between them.
RWWString GQuickSetStore::UserPoolLocation(GDriverInstance* host) {
  GOSFactory* factory = GOSFactory::GetInstance();
  RWWString location(kQuickSetUserRoot);
  if (factory != nullptr && host != nullptr) {
    // A printer set up before it was given a UUID would leave an empty key
    // name, where nothing can be stored: its name stands in.
    const RWWString uuid = factory->GetPrinterDataString(host, RWWString(u"PrinterUUID"), RWWString(u""));
    location = RWWString::Concat(location, PrinterUserKeyName(uuid, host->GetPrinterName()));
  }
  location.AppendText(kQuickSetUserTail);
  return location;
}

// The shared pool is read first, then the user pool. With both, the user quick sets are merged in
// and the user pool freed; with only the user pool, it becomes the pool; with neither, a new empty
// one is made. The caller must preset *loaded, since success leaves it untouched.
GAttributeComposite* GQuickSetStore::LoadQuickSetPool(GDriverInstance* host, int perUser, int* loaded) {
  GOSFactory* factory = GOSFactory::GetInstance();
  GAttributeComposite* pool = nullptr;
  if (factory != nullptr && host != nullptr) {
    pool = AsQuickSetPool(factory->LoadObject(host, RWWString(kQuickSetPoolValue), 0));
    if (UsesUserPool(perUser)) {
      GAttributeComposite* userPool = AsQuickSetPool(factory->LoadObject(host, UserPoolLocation(host), 0));
      if (userPool != nullptr && pool != nullptr) {
        MergeUserQuickSets(userPool, pool);
        // MergeUserQuickSets adds deep copies, so the loaded user pool is still owned here and
        // freed.
        delete userPool;
      } else if (userPool != nullptr) {
        pool = userPool;
      }
    }
  }
  if (pool == nullptr) {
    // Also reached when the factory or host is null.
    pool = new GAttributeComposite(&GFeatureIds::kQuickSetPool);
    if (loaded != nullptr) *loaded = 0;
  }
  return pool;
}

// The user pool keeps its children; the caller frees it. A user quick set without an owner mark
// stays without one, reads as owner 0 and so is not written back to the user location.
void GQuickSetStore::MergeUserQuickSets(GAttributeComposite* userPool, GAttributeComposite* pool) {
  if (userPool == nullptr || pool == nullptr) return;
  for (MPersistentObject* quickSet : QuickSetsOf(userPool)) {
    auto* composite = dynamic_cast<GAttributeComposite*>(quickSet);
    if (composite == nullptr) continue;
    if (composite->FindById(GFeatureIds::kQuickSetValue) != nullptr) {
      delete composite->RemoveChildById(GFeatureIds::kQuickSetValue);
      composite->AddChild(new GValueAttribute(1, &GFeatureIds::kQuickSetValue));
    }
    if (const GStringAttribute* name = QuickSetNameOf(composite)) {
      // Only the first pool quick set with the same name is removed; a user quick set without a
      // name is added beside whatever the pool holds.
      for (MPersistentObject* existing : QuickSetsOf(pool)) {
        const GStringAttribute* existingName = QuickSetNameOf(existing);
        if (existingName != nullptr && existingName->GetString() == name->GetString()) {
          delete pool->RemoveChild(existing);
          break;
        }
      }
    }
    pool->AddChild(composite->DeepCopy());
  }
}

// Returns 0 without a pool, factory or host.
int GQuickSetStore::SaveQuickSetPool(GAttributeComposite* pool, int perUser, GDriverInstance* host) {
  GOSFactory* factory = GOSFactory::GetInstance();
  if (pool == nullptr || factory == nullptr || host == nullptr) return 0;
  if (UsesUserPool(perUser)) {
    // A temporary pool with the pool's id holding deep copies, so the session's pool is not
    // changed by saving.
    GAttributeComposite own(&GFeatureIds::kQuickSetPool);
    for (MPersistentObject* quickSet : QuickSetsOf(pool)) {
      // Quick sets with owner 0 stay only in the shared value, which this branch does not rewrite.
      if (QuickSetOwnerOf(quickSet) == 1) own.AddChild(quickSet->DeepCopy());
    }
    return factory->StoreObject(host, UserPoolLocation(host), &own) != 0 ? 1 : 0;
  }
  return factory->StoreObject(host, RWWString(kQuickSetPoolValue), pool) != 0 ? 1 : 0;
}
