/*
 * Keeps an ordered list of child attributes through counted handles and gives the persistent
 * model's container operations on it: appending with a check that the container never holds
 * itself, removal, replacement, finds, collections and selections. Most of these hand MChildSearch
 * a match on the direct child and a recursion into that child. Changes made directly to the list
 * call NoteSearchedChange first; the replacements report through NoteReplaced instead. ApplyTo
 * applies only the children marked changed. Members saves and restores the list through
 * GStoredChildren, and the iterator walks the same list with an index cursor that starts at -1.
 */
#include "model/GAttributeComposite.h"

#include "model/GStoredChildren.h"
#include "model/MChildSearch.h"
#include "model/MPersistentComposite.h"
#include "rw/RWBinaryFile.h"
#include "rw/RWError.h"
#include "rw/RWMembers.h"
#include "rw/RWPersistence.h"
#include "rw/RWReadTable.h"
#include "rw/RWStoreTable.h"
#include "rw/RWVirtualStream.h"

namespace {

// The capacity of a new, empty container.
constexpr uint32_t kInitialCapacity = 10;
// The capacity used after ResetChildren and when restored children are appended.
constexpr uint32_t kResetCapacity = 64;

// Tells MChildSearch::Reaches which objects to descend into when looking for a cycle.
bool IsContainer(MPersistentObject* object) {
  return object->AsComposite() != nullptr || object->DerivesFrom(GAttributeCompositeClassId);
}

GAttribute* ToAttribute(MPersistentObject* object) { return object != nullptr ? object->AsAttribute() : nullptr; }

}  // namespace

// ---- Construction ----

GAttributeComposite::GAttributeComposite() : children_(kInitialCapacity) {}

GAttributeComposite::GAttributeComposite(const int32_t* id) : GAttribute(id), children_(kInitialCapacity) {}

GAttributeComposite::GAttributeComposite(const GAttributeComposite& other)
    : GAttribute(other), children_(other.children_) {
  // The handle list is copied, then its capacity is trimmed to the count; for example, 3 children
  // give capacity 3.
  children_.SetCapacity(children_.Count());
}

GAttributeComposite& GAttributeComposite::operator=(const GAttributeComposite& other) {
  if (&other == this) return *this;
  // If any child of other could reach this container, the assignment leaves this container
  // unchanged, because it would otherwise hold itself.
  for (size_t i = 0; i < other.children_.Count(); ++i) {
    if (WouldHoldItself(other.children_.Data()[i].Pointee())) return *this;
  }
  GAttribute::operator=(other);
  NoteSearchedChange();
  children_ = other.children_;
  return *this;
}

GAttributeComposite::~GAttributeComposite() = default;

QV_PERSISTENT_KIND_DEFINE(GAttributeComposite, GAttribute, GAttributeCompositeClassId)

int GAttributeComposite::Matches(const MPersistentObject* other) const {
  // The same object matches without its children being compared.
  if (other == this) return 1;
  // The class ids and the base feature ids must be equal before the children are compared.
  if (other == nullptr || other->ClassId() != ClassId() || !GAttribute::Matches(other)) return 0;
  auto* composite = dynamic_cast<const GAttributeComposite*>(other);
  return composite != nullptr && MChildSearch::SameChildren(children_, composite->children_) ? 1 : 0;
}

// ---- Children ----

GAttribute* GAttributeComposite::ChildAt(size_t index) const {
  // An index out of range gives null, and so does a child that is not an attribute.
  if (index >= children_.Count()) return nullptr;
  return ToAttribute(children_.Data()[index].Pointee());
}

// Compares by identity and returns the first position that holds the object. A null object, or one
// that is not a direct child, gives -1.
long GAttributeComposite::IndexOfChild(const MPersistentObject* object) const {
  if (object == nullptr) return -1;
  for (size_t i = 0; i < children_.Count(); ++i)
    if (children_.Data()[i].Pointee() == object) return static_cast<long>(i);
  return -1;
}

bool GAttributeComposite::WouldHoldItself(const MPersistentObject* object) const {
  if (object == nullptr) return false;
  // Asks whether this container can be reached from object, descending only into objects that
  // IsContainer accepts.
  return MChildSearch::Reaches(const_cast<MPersistentObject*>(object), this, IsContainer);
}

void GAttributeComposite::DropHandedOver(MPersistentObject* object) {
  // Deletes only an object whose HolderCount is -1; any other object is left to its holders.
  if (object != nullptr && object->HolderCount() == -1) delete object;
}

bool GAttributeComposite::AppendChild(GAttribute* child) {
  // A null child, or one whose subtree reaches this container, is refused with false and changes
  // nothing.
  if (child == nullptr || WouldHoldItself(child)) return false;
  NoteSearchedChange();
  children_.Append(GCountedPtr(child));
  return true;
}

void GAttributeComposite::HoldAt(size_t index, GAttribute* child) {
  // Held before the old child is let go: it may be the old child itself.
  GCountedPtr held(child);
  NoteSearchedChange();
  // An index out of range leaves the list as it was.
  if (GCountedPtr* element = children_.At(index)) *element = held;
}

void GAttributeComposite::AddChild(MPersistentObject* child) {
  if (child == nullptr) return;
  GAttribute* attribute = ToAttribute(child);
  // Anything that is not an attribute goes to DropHandedOver instead of the list. AddChild returns
  // nothing, so the caller cannot tell a drop from an append.
  if (attribute == nullptr || !attribute->DerivesFrom(GAttributeClassId)) {
    DropHandedOver(child);
    return;
  }
  AppendChild(attribute);
}

// Does nothing here. TakeAt calls it after the removal with the former index.
void GAttributeComposite::ChildRemovedAt(size_t) {}

GAttribute* GAttributeComposite::TakeAt(size_t index) {
  NoteSearchedChange();
  GCountedPtr taken = children_.RemoveAt(index);
  ChildRemovedAt(index);
  // The child itself when this container was its only holder, else a copy.
  return ToAttribute(taken.TakePointee(nullptr));
}

void GAttributeComposite::ResetChildren() {
  // The old array goes only after the new one is in place, so a child that
  // is destroyed now sees a consistent (empty) container.
  // The fresh array takes the place of the old by a swap: assigning it
  // would copy every place of the new array in.
  NoteSearchedChange();
  GCountedPtrVector old(kResetCapacity);
  children_.Swap(old);
}

void GAttributeComposite::RemoveAllChildren() { ResetChildren(); }

GAttribute* GAttributeComposite::RemoveChild(const MPersistentObject* target) {
  if (target == nullptr) return nullptr;
  // The first direct child that is target itself is taken out through TakeAt. Otherwise each child
  // is asked to remove it from below. The result is the removed attribute, or null.
  return MChildSearch::Remove(
      children_, [&](MPersistentObject* c) { return c == target; }, [this](size_t i) { return TakeAt(i); },
      [&](MPersistentObject* c) { return ToAttribute(c->RemoveChild(target)); });
}

GAttribute* GAttributeComposite::RemoveChildById(const int32_t& id) {
  // Has the same shape as RemoveChild, with equality of feature id as the match.
  return MChildSearch::Remove(
      children_, [&](MPersistentObject* c) { return c->FeatureId() == id; }, [this](size_t i) { return TakeAt(i); },
      [&](MPersistentObject* c) { return ToAttribute(c->RemoveChildById(id)); });
}

GAttribute* GAttributeComposite::RemoveChildByClass(const RWClassID& classId) {
  return MChildSearch::Remove(
      children_, [&](MPersistentObject* c) { return c->ClassId() == classId; }, [this](size_t i) { return TakeAt(i); },
      [&](MPersistentObject* c) { return ToAttribute(c->RemoveChildByClass(classId)); });
}

namespace {

// Replaces the first qualifying direct child by a deep copy of with, else
// asks each child in turn. Only an attribute can take a child's place.
template <typename Match, typename Recurse>
int ReplaceWhere(GCountedPtrVector& children, const MPersistentObject* with, const Match& match,
                 const Recurse& recurse) {
  // A replacement that is not an attribute gives 0 and leaves the children untouched.
  if (dynamic_cast<const GAttribute*>(with) == nullptr) return 0;
  return MChildSearch::Replace(children, with, match, recurse);
}

}  // namespace

int GAttributeComposite::ReplaceChildById(const int32_t& id, const MPersistentObject* with) {
  // The result of ReplaceWhere goes through NoteReplaced, and whatever NoteReplaced gives is
  // returned.
  return NoteReplaced(ReplaceWhere(
      children_, with, [&](MPersistentObject* c) { return c->FeatureId() == id; },
      [&](MPersistentObject* c) { return c->ReplaceChildById(id, with); }));
}

int GAttributeComposite::ReplaceChildByClass(const RWClassID& classId, const MPersistentObject* with) {
  return NoteReplaced(ReplaceWhere(
      children_, with, [&](MPersistentObject* c) { return c->ClassId() == classId; },
      [&](MPersistentObject* c) { return c->ReplaceChildByClass(classId, with); }));
}

int GAttributeComposite::ReplaceChild(const MPersistentObject* old, const MPersistentObject* with) {
  // A null old child gives 0 without any search.
  if (old == nullptr) return 0;
  return NoteReplaced(ReplaceWhere(
      children_, with, [&](MPersistentObject* c) { return c == old; },
      [&](MPersistentObject* c) { return c->ReplaceChild(old, with); }));
}

int GAttributeComposite::ReplaceChildByKind(const RWClassID& classId, const MPersistentObject* with) {
  // DerivesFrom lets a subclass match, where ReplaceChildByClass needs the exact class id.
  return NoteReplaced(ReplaceWhere(
      children_, with, [&](MPersistentObject* c) { return c->DerivesFrom(classId) != 0; },
      [&](MPersistentObject* c) { return c->ReplaceChildByKind(classId, with); }));
}

// ---- Finds, collects, selects ----

GAttribute* GAttributeComposite::FindById(const int32_t& id) {
  return MChildSearch::Find(
      children_, [&](MPersistentObject* c) { return c->FeatureId() == id; },
      [&](MPersistentObject* c) { return c->FindById(id); }, ToAttribute);
}

GAttribute* GAttributeComposite::FindByClass(const RWClassID& classId) {
  return MChildSearch::Find(
      children_, [&](MPersistentObject* c) { return c->ClassId() == classId; },
      [&](MPersistentObject* c) { return c->FindByClass(classId); }, ToAttribute);
}

GAttribute* GAttributeComposite::FindMatch(const MPersistentObject* other) {
  if (other == nullptr) return nullptr;
  // A leaf's own find answers it when it matches; a container's searches
  // below it, so a container qualifies only by identity.
  return MChildSearch::Find(
      children_, [&](MPersistentObject* c) { return c == other; },
      [&](MPersistentObject* c) { return c->FindMatch(other); }, ToAttribute);
}

GAttribute* GAttributeComposite::FindByKind(const RWClassID& classId) {
  // Matches by DerivesFrom, so the first child of the class or of any subclass is found.
  return MChildSearch::Find(
      children_, [&](MPersistentObject* c) { return c->DerivesFrom(classId) != 0; },
      [&](MPersistentObject* c) { return c->FindByKind(classId); }, ToAttribute);
}

MPersistentComposite* GAttributeComposite::CollectByClass(const RWClassID& classId, MPersistentComposite* into) {
  // Each child adds its own matches to into; this container itself is never added here.
  return MChildSearch::Collect(
      children_, into, [&](MPersistentObject* c, MPersistentComposite* t) { return c->CollectByClass(classId, t); });
}

MPersistentComposite* GAttributeComposite::CollectById(const int32_t& id, MPersistentComposite* into) {
  return MChildSearch::Collect(
      children_, into, [&](MPersistentObject* c, MPersistentComposite* t) { return c->CollectById(id, t); });
}

MPersistentComposite* GAttributeComposite::CollectByKind(const RWClassID& classId, MPersistentComposite* into) {
  return MChildSearch::Collect(
      children_, into, [&](MPersistentObject* c, MPersistentComposite* t) { return c->CollectByKind(classId, t); });
}

MPersistentComposite* GAttributeComposite::SelectById(const int32_t& id) {
  // MChildSearch::Select supplies the target composite that the collect fills, and the selection
  // returns it.
  return MChildSearch::Select([&](MPersistentComposite* t) { CollectById(id, t); });
}

MPersistentComposite* GAttributeComposite::SelectByClass(const RWClassID& classId) {
  return MChildSearch::Select([&](MPersistentComposite* t) { CollectByClass(classId, t); });
}

MPersistentComposite* GAttributeComposite::SelectByKind(const RWClassID& classId) {
  return MChildSearch::Select([&](MPersistentComposite* t) { CollectByKind(classId, t); });
}

// ---- Shape ----

MSearchIndexHolder* GAttributeComposite::SearchIndexHolder() { return &searchIndex_; }

// Counts direct children only; GetNodeCount below counts through MChildSearch::NodeCount.
int GAttributeComposite::GetEntryCount() const { return static_cast<int>(children_.Count()); }

int GAttributeComposite::GetNodeCount() const { return MChildSearch::NodeCount(children_); }

MPersistentIterator* GAttributeComposite::CreateIterator() { return new GAttributeCompositeIterator(this); }

MPersistentObject* GAttributeComposite::DeepCopy() const {
  // Only the feature id is set on the copy; the changed flag is not copied.
  MPersistentObject* copy = CreateSameKind();
  copy->SetFeatureId(FeatureId());
  const size_t count = children_.Count();
  // The bound also re-reads Count, so the loop stops early if the list shrinks during a child's
  // copy. Null handles are skipped.
  for (size_t i = 0; i < count && i < children_.Count(); ++i) {
    // Copies go in through AddChild, so the copy drops anything that is not an attribute.
    if (const MPersistentObject* child = children_.Data()[i].Pointee()) copy->AddChild(child->DeepCopy());
  }
  return copy;
}

// ---- Applying, flags, merging ----

int16_t GAttributeComposite::ApplyTo(GPeripheral* receiver) {
  // Keeps the last nonzero result; for example, children answering 0, 3, 0 and 7 give 7.
  int16_t result = 0;
  const size_t count = children_.Count();
  for (size_t i = 0; i < count; ++i) {
    // The index error when the receiver shrank the list.
    GCountedPtr* element = children_.At(i);
    // A null element means the list is now shorter than index i, so the walk stops.
    if (element == nullptr) break;
    GAttribute* child = ToAttribute(element->Pointee());
    // Children that are unchanged, or are not attributes, are skipped.
    if (child == nullptr || child->changed == 0) continue;
    // Held for the call, so a receiver that lets go of it cannot delete it
    // under its own ApplyTo.
    GCountedPtr held(child);
    const int16_t r = child->ApplyTo(receiver);
    if (r != 0) result = r;
  }
  // Clears only this container's flag, even when no child was applied. Each child's flag is left
  // to that child's own ApplyTo.
  changed = 0;
  return result;
}

void GAttributeComposite::MarkAllChanged() {
  // Touches direct children only: a nested container's own children keep their flags.
  for (size_t i = 0; i < children_.Count(); ++i)
    if (GAttribute* child = ChildAt(i)) child->changed = 1;
  changed = 1;
}

void GAttributeComposite::MarkAllUnchanged() {
  for (size_t i = 0; i < children_.Count(); ++i)
    if (GAttribute* child = ChildAt(i)) child->changed = 0;
  changed = 0;
}

void GAttributeComposite::Merge(GAttribute* other) {
  if (other == nullptr) return;
  // An attribute of another type or feature id is not merged into this one; a clone of it is added
  // as a single child.
  if (other->GetTypeId() != GetTypeId() || other->FeatureId() != FeatureId()) {
    AddChild(other->Clone());
    return;
  }
  // The other's children are taken first: other may be this container.
  GCountedPtrVector theirs;
  MPersistentIterator* it = other->CreateIterator();
  // The iterator may be null. Advance must come before Current, since the cursor starts before the
  // first child.
  while (it != nullptr && it->Advance()) {
    if (MPersistentObject* child = it->Current()) theirs.Append(GCountedPtr(child));
  }
  delete it;
  // Each clone goes through AddChild, so non-attributes and cycles are refused there.
  for (size_t i = 0; i < theirs.Count(); ++i) AddChild(theirs.Data()[i].Pointee()->Clone());
}

void GAttributeComposite::ForEachChild(ChildFunction function, int userData) {
  // The function may change the handles it is given.
  NoteSearchedChange();
  MChildSearch::ForEach(children_, function, userData);
}

GAttribute* GAttributeComposite::FindChildWhere(ChildPredicate predicate, int userData) {
  return MChildSearch::FindPlace(children_, predicate, userData, ToAttribute);
}

// ---- Persistence ----

// The version, then the children (count and each child as an object
// reference, a stored null child too). Asked on its own, the size is that
// of the body inside one save. A read of the class's own version replaces
// the children and answers true.
template <typename Archive>
bool GAttributeComposite::Members(Archive& archive) {
  archive.Version(ClassVersion());
  // A bad archive is noticed before the children are cleared, so a failed version read keeps the
  // existing list.
  if constexpr (Archive::kReading) {
    if (!archive.Ok()) return false;
    ResetChildren();
  }
  // Each restored child comes back through AppendRestored, which applies the attribute check.
  GStoredChildren::Members(archive, children_, [this](MPersistentObject* child) { AppendRestored(child); });
  return true;
}

RW_STORED_MEMBERS_DEFINE_SIZE_AND_WRITES(GAttributeComposite, GAttribute)

void GAttributeComposite::AppendRestored(MPersistentObject* child) {
  // Only attributes stand in a container of attributes; anything else is
  // damaged input.
  if (child != nullptr && ToAttribute(child) == nullptr) {
    GRefuseRead(child);
    return;
  }
  NoteSearchedChange();
  GStoredChildren::AppendRestored(children_, child, kResetCapacity);
}

bool GAttributeComposite::RestoreCompositeBody(RWVirtualInStream& stream) {
  // The scope lasts for the whole restore of the body.
  MRestoreScope scope(this);
  // The base members are read before this container's version and children.
  GAttribute::RestoreMembers(stream);
  rwm::StreamReader archive(stream);
  return Members(archive);
}

bool GAttributeComposite::RestoreCompositeBodyFromFile(RWBinaryFile& file) {
  MRestoreScope scope(this);
  GAttribute::RestoreMembersFromFile(file);
  rwm::FileReader archive(file);
  return Members(archive);
}

// The bool that RestoreCompositeBody returns is dropped here.
void GAttributeComposite::RestoreMembers(RWVirtualInStream& stream) { RestoreCompositeBody(stream); }

void GAttributeComposite::RestoreMembersFromFile(RWBinaryFile& file) { RestoreCompositeBodyFromFile(file); }

// ---- Iterator ----

GAttributeCompositeIterator::GAttributeCompositeIterator(GAttributeComposite* composite)
    : composite_(composite), children_(&composite->Children()), cursor_(-1) {}

GAttributeCompositeIterator::~GAttributeCompositeIterator() = default;

MPersistentObject* GAttributeCompositeIterator::Current() {
  // Before the first Advance the cursor is -1, which becomes a huge index once cast, so At gives
  // null and so does Current.
  const GCountedPtr* element = children_->At(static_cast<size_t>(cursor_));
  return element != nullptr ? element->Pointee() : nullptr;
}

void GAttributeCompositeIterator::ReplaceCurrent(MPersistentObject* object) {
  if (object == nullptr) return;
  if (dynamic_cast<GAttribute*>(object) == nullptr) {
    // A non-attribute is deleted only when its HolderCount is -1; otherwise it is ignored.
    if (object->HolderCount() == -1) delete object;
    return;
  }
  // A replacement that would reach this container is ignored without notice.
  if (composite_->WouldHoldItself(object)) return;
  // Held first: the object may be the child it replaces.
  GCountedPtr held(object);
  GCountedPtrVector& children = composite_->EditChildren();
  const size_t count = children.Count();
  if (cursor_ >= 0 && static_cast<size_t>(cursor_) < count) {
    // Taking the old child out and putting the new one at its place is one
    // assignment of the handle there.
    *children.At(static_cast<size_t>(cursor_)) = held;
  } else if (count == 0) {
    // An empty list takes the object as its first child, whatever the cursor.
    children.Append(held);
  } else {
    // A non-empty list with the cursor outside it raises an index error, and nothing is replaced.
    RWRaiseIndexOutOfRange(static_cast<uint32_t>(cursor_), static_cast<uint32_t>(count));
  }
}

int GAttributeCompositeIterator::Advance() {
  ++cursor_;
  // Past the end, the cursor returns to -1, so the next Advance starts again at index 0.
  if (cursor_ >= 0 && static_cast<size_t>(cursor_) < children_->Count()) return 1;
  cursor_ = -1;
  return 0;
}

void GAttributeCompositeIterator::Reset() { cursor_ = -1; }

// ---- Reads ----

RWVirtualInStream& operator>>(RWVirtualInStream& stream, GAttributeComposite*& out) {
  GReadTypedObject(stream, out);
  return stream;
}

RWBinaryFile& operator>>(RWBinaryFile& file, GAttributeComposite*& out) {
  GReadTypedObject(file, out);
  return file;
}

// Builds an empty container with the default capacity for the class's factory.
RWCollectable* GAttributeCompositeCreate() { return new GAttributeComposite; }
