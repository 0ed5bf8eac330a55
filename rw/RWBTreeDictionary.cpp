/*
 * Implements the dictionary's pair operations on top of the inherited B-tree, whose elements are
 * RWCollectableAssociation objects. Every walk goes through ApplyToEach with a plain function, and
 * a small struct passed as void* carries its state, because the callback can capture nothing. The
 * heldByDictionary_ flag marks an association as taken by a dictionary: InsertPair, Assign and
 * TakeRestored set it after a successful Add, and TakeRestored refuses an association that already
 * carries it. Restoring clears the dictionary, then hands each element read to TakeOrFail, which
 * turns any refusal into a failed restore.
 */
#include "rw/RWBTreeDictionary.h"

#include "rw/RWBinaryFile.h"
#include "rw/RWError.h"
#include "rw/RWGraphQuestion.h"
#include "rw/RWHashTable.h"
#include "rw/RWReadTable.h"
#include "rw/RWVirtualStream.h"

namespace {

// Null both for a null element and for one that is not an association, so callers test a single
// pointer for both cases.
RWCollectableAssociation* AsAssociation(RWCollectable* element) {
  return dynamic_cast<RWCollectableAssociation*>(element);
}

// Marks the restore in progress on this thread as failed: the stored
// dictionary is damaged. The framing then fails the input and frees what
// the restore created.
void FailRestore() {
  RWReadTableGuard guard;
  guard.Table().Fail(RWToolsMsg_STREAM()->text);
}

}  // namespace

RWBTreeDictionary::RWBTreeDictionary(const RWBTreeDictionary& other) : RWBTree() { Assign(other); }

RWBTreeDictionary::~RWBTreeDictionary() { DeleteAssociations(); }

void RWBTreeDictionary::Assign(const RWBTreeDictionary& other) {
  if (&other == this) return;
  RemoveAll();
  other.ApplyToEach(
      [](RWCollectable* element, void* target) {
        auto* self = static_cast<RWBTreeDictionary*>(target);
        // Cloning a null element, or one whose clone is not an association, gives no pair to add.
        RWCollectableAssociation* clone = AsAssociation(element != nullptr ? element->Clone() : nullptr);
        if (clone == nullptr) return;
        // Add answering with anything but the clone means an equal key is already stored, and the
        // clone would otherwise have no owner.
        if (self->Add(clone) != clone) {
          delete clone;
          return;
        }
        clone->heldByDictionary_ = true;
      },
      this);
}

RW_COLLECTABLE_KIND_DEFINE(RWBTreeDictionary)

bool RWBTreeDictionary::IsEqual(const RWCollectable* other) const {
  if (other == this) return true;
  // The class id test rejects other kinds before the dynamic_cast, and differing pair counts end
  // the comparison without a walk.
  if (other == nullptr || other->ClassId() != RWBTreeDictionaryClassId) return false;
  const auto* dictionary = dynamic_cast<const RWBTreeDictionary*>(other);
  if (dictionary == nullptr || dictionary->Count() != Count()) return false;
  // Comparing dictionaries compares their values, which may be
  // dictionaries in turn: past the question's bounds a dictionary equals
  // only itself.
  if (RWGraphQuestion::Exhausted()) return false;
  const RWGraphQuestion step(Count());
  struct Comparison {
    const RWBTreeDictionary* other;
    bool equal;
  } comparison{dictionary, true};
  ApplyToEach(
      [](RWCollectable* element, void* data) {
        auto& c = *static_cast<Comparison*>(data);
        // ApplyToEach visits every element regardless, so after the first mismatch each remaining
        // call returns at once.
        if (!c.equal) return;
        RWCollectableAssociation* association = AsAssociation(element);
        RWCollectable* theirs = nullptr;
        // A key absent from the other dictionary makes them unequal; the same search also hands
        // over that dictionary's value.
        if (association == nullptr || c.other->FindKeyAndValue(association->Key(), theirs) == nullptr) {
          c.equal = false;
          return;
        }
        const RWCollectable* mine = association->Value();
        // Two null values count as equal, and one null against a non-null as unequal; otherwise
        // the other dictionary's value is asked whether it equals mine.
        c.equal = mine == nullptr || theirs == nullptr ? mine == theirs : theirs->IsEqual(mine);
      },
      &comparison);
  return comparison.equal;
}

void RWBTreeDictionary::DeleteAssociations() {
  // The B-tree still points at the freed associations until its own RemoveAll or destructor runs,
  // so nothing may search it in between.
  ApplyToEach([](RWCollectable* element, void*) { delete element; }, nullptr);
}

void RWBTreeDictionary::RemoveAll() {
  // The associations must be deleted while the tree still reaches them; after RWBTree::RemoveAll
  // they could no longer be found.
  DeleteAssociations();
  RWBTree::RemoveAll();
}

void RWBTreeDictionary::RemoveAndDeleteAll() {
  // Each key and value once, by identity. The dictionary itself and its own
  // associations (which a graph read from outside can hold as keys or
  // values) are not among them: they are freed by RemoveAll, or are the
  // object being worked on.
  RWIdentitySet distinct(Count() / 4);
  RWIdentitySet associations(Count() / 4);
  struct Sets {
    RWIdentitySet* distinct;
    RWIdentitySet* associations;
  } sets{&distinct, &associations};
  ApplyToEach(
      [](RWCollectable* element, void* data) {
        auto& s = *static_cast<Sets*>(data);
        s.associations->Add(element);
        if (RWCollectableAssociation* association = AsAssociation(element)) {
          // An identity set holds each object once, so a key that is also its own value, or a
          // value shared by several keys, is deleted a single time.
          s.distinct->Add(association->Key());
          s.distinct->Add(association->Value());
        }
      },
      &sets);
  distinct.RemoveAllOf(associations);
  // Drops the dictionary itself, should it hold itself as a key or value, so that it does not
  // delete itself mid-call.
  distinct.RemoveEqual(this);
  distinct.RemoveAndDeleteAll();
  // RemoveAll comes last because the walk above read the keys and values through the associations
  // that it deletes.
  RemoveAll();
}

RWCollectable* RWBTreeDictionary::FindEqual(const RWCollectable* x) const {
  RWCollectableAssociation* association = FindAssociation(x);
  // The stored key, not the probe: x may be a different object that merely compares equal.
  return association != nullptr ? association->Key() : nullptr;
}

RWCollectable* RWBTreeDictionary::RemoveEqual(const RWCollectable* x) {
  RWCollectable* value = nullptr;
  // The value is dropped from the dictionary, never deleted; the caller still owns it.
  return RemoveKeyAndValue(x, value);
}

void RWBTreeDictionary::RemoveEqualAndDelete(const RWCollectable* x) {
  RWCollectable* removed = RWBTree::RemoveEqual(x);
  if (removed == nullptr) return;
  RWCollectableAssociation* association = AsAssociation(removed);
  RWCollectable* key = association != nullptr ? association->Key() : nullptr;
  RWCollectable* value = association != nullptr ? association->Value() : nullptr;
  // Each object once; the dictionary itself is never deleted from inside.
  if (key != removed && key != this) delete key;
  // For example, a pair whose key and value are one object deletes that object once, through key,
  // and skips it here.
  if (value != key && value != removed && value != this) delete value;
  delete removed;
}

// ---- Stored form ----

bool RWBTreeDictionary::TakeRestored(RWCollectable* element) {
  RWCollectableAssociation* association = AsAssociation(element);
  // A non-association, a null key, or an association whose flag is already set (held by another
  // dictionary of the graph) is refused.
  if (association == nullptr || association->Key() == nullptr || association->heldByDictionary_) return false;
  // Add refusing it means its key is stored already, a second damaged case.
  if (Add(association) != association) return false;
  association->heldByDictionary_ = true;
  // The dictionary deletes it from now on, also when the restore fails.
  RWReadTableGuard::Adopt(association);
  return true;
}

bool RWBTreeDictionary::TakeOrFail(RWObjectCollection& collection, RWCollectable* element) {
  if (static_cast<RWBTreeDictionary&>(collection).TakeRestored(element)) return true;
  // Any refusal fails the whole restore rather than skipping the element.
  FailRestore();
  return false;
}

void RWBTreeDictionary::RestoreMembers(RWVirtualInStream& stream) {
  // Clearing first makes the stored pairs replace what the dictionary held instead of joining it.
  RemoveAll();
  RestoreElements(stream, &TakeOrFail);
}

void RWBTreeDictionary::RestoreMembersFromFile(RWBinaryFile& file) {
  RemoveAll();
  RestoreElementsFromFile(file, &TakeOrFail);
}

// ---- Pairs ----

RWCollectableAssociation* RWBTreeDictionary::FindAssociation(const RWCollectable* key) const {
  return AsAssociation(RWBTree::FindEqual(key));
}

RWCollectable* RWBTreeDictionary::InsertPair(RWCollectable* key, RWCollectable* value) {
  // A null key is refused before any association is allocated.
  if (key == nullptr) return nullptr;
  auto* association = new RWCollectableAssociation(key, value);
  // When an equal key is already stored, the new association is deleted; key and value stay with
  // the caller.
  if (Add(association) != association) {
    delete association;
    return nullptr;
  }
  association->heldByDictionary_ = true;
  return key;
}

RWCollectable* RWBTreeDictionary::FindValue(const RWCollectable* key) const {
  RWCollectableAssociation* association = FindAssociation(key);
  return association != nullptr ? association->Value() : nullptr;
}

RWCollectable* RWBTreeDictionary::FindKeyAndValue(const RWCollectable* key, RWCollectable*& value) const {
  RWCollectableAssociation* association = FindAssociation(key);
  // Both outputs are set on every path, so value is null rather than stale when the key is absent.
  value = association != nullptr ? association->Value() : nullptr;
  return association != nullptr ? association->Key() : nullptr;
}

RWCollectable* RWBTreeDictionary::SetValue(const RWCollectable* key, RWCollectable* value) {
  RWCollectableAssociation* association = FindAssociation(key);
  // The association swaps in the new value and hands back the old one, which is the caller's to
  // free.
  return association != nullptr ? association->SetValue(value) : nullptr;
}

RWCollectable* RWBTreeDictionary::RemoveKeyAndValue(const RWCollectable* key, RWCollectable*& value) {
  // Cleared first so that an absent key leaves value null, not whatever the caller passed in.
  value = nullptr;
  RWCollectable* removed = RWBTree::RemoveEqual(key);
  if (removed == nullptr) return nullptr;
  RWCollectableAssociation* association = AsAssociation(removed);
  RWCollectable* storedKey = association != nullptr ? association->Key() : nullptr;
  if (association != nullptr) value = association->Value();
  // Only the association is deleted; the returned key and value are the caller's to free.
  delete removed;
  return storedKey;
}

void RWBTreeDictionary::ApplyToPairs(RWApplyKeyAndValue function, void* userData) const {
  struct Call {
    RWApplyKeyAndValue function;
    void* userData;
  } call{function, userData};
  ApplyToEach(
      [](RWCollectable* element, void* data) {
        auto& c = *static_cast<Call*>(data);
        // Elements that are not associations are skipped rather than passed on with null
        // arguments.
        if (RWCollectableAssociation* association = AsAssociation(element))
          c.function(association->Key(), association->Value(), c.userData);
      },
      &call);
}

RWBTreeDictionary* RWBTreeDictionary::SelectKeys(RWTestKey predicate, const void* userData) const {
  struct Selection {
    RWTestKey predicate;
    const void* userData;
    RWBTreeDictionary* result;
  } selection{predicate, userData, new RWBTreeDictionary};
  ApplyToPairs(
      [](RWCollectable* key, RWCollectable* value, void* data) {
        auto& s = *static_cast<Selection*>(data);
        // InsertPair makes fresh associations in the new dictionary that share this one's keys and
        // values, so freeing the result must not delete them.
        if (s.predicate(key, s.userData)) s.result->InsertPair(key, value);
      },
      &selection);
  return selection.result;
}

RWBTreeDictionary* RWBTreeDictionary::SelectPairs(RWTestKeyAndValue predicate, const void* userData) const {
  struct Selection {
    RWTestKeyAndValue predicate;
    const void* userData;
    RWBTreeDictionary* result;
  } selection{predicate, userData, new RWBTreeDictionary};
  ApplyToPairs(
      [](RWCollectable* key, RWCollectable* value, void* data) {
        auto& s = *static_cast<Selection*>(data);
        if (s.predicate(key, value, s.userData)) s.result->InsertPair(key, value);
      },
      &selection);
  return selection.result;
}

RWCollectable* RWBTreeDictionaryCreate() { return new RWBTreeDictionary; }
