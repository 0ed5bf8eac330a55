/*
 * Keeps a composite list of resource mappings that are found by system code, device code or
 * resource id, each look-up taking the first child that a predicate accepts. The class's own
 * AddChild ignores what it is given, so the add operations reach the base composite's AddChild
 * through Append, which reports success by whether the entry count grew. AddIfNew and
 * AddIfNewDeviceCode check for duplicates before appending, and each Remove variant finds a
 * mapping first and then removes it. DeepCopy gives an empty list of the same kind with only the
 * feature id carried over.
 */
#include "model/GResourceMappingList.h"

#include "model/MPersistentRead.h"
#include "model/MStoredMembers.h"
#include "rw/RWBinaryFile.h"
#include "rw/RWVirtualStream.h"

namespace {

// A restored list may hold empty places and objects of other classes; the
// look-ups pass over them.
const GResourceMapping* MappingOf(const GCountedPtr* element) {
  // A null element, an empty place and a child of another class all give null here, so each
  // predicate below answers 0 for them.
  return element != nullptr ? dynamic_cast<const GResourceMapping*>(element->Pointee()) : nullptr;
}

int HasSystemCode(const GCountedPtr* element, int code) {
  const GResourceMapping* mapping = MappingOf(element);
  return mapping != nullptr && mapping->GetSystemCode() == code;
}

int HasDeviceCode(const GCountedPtr* element, int code) {
  const GResourceMapping* mapping = MappingOf(element);
  return mapping != nullptr && mapping->GetDeviceCode() == code;
}

int HasResourceId(const GCountedPtr* element, int resourceId) {
  const GResourceMapping* mapping = MappingOf(element);
  return mapping != nullptr && mapping->GetResourceId() == resourceId;
}

}  // namespace

GResourceMappingList::GResourceMappingList() = default;
GResourceMappingList::GResourceMappingList(const int32_t& id) : MPersistentComposite(id) {}
GResourceMappingList::GResourceMappingList(const GResourceMappingList& other) = default;

GResourceMappingList& GResourceMappingList::operator=(const GResourceMappingList& other) {
  MPersistentComposite::operator=(other);
  return *this;
}

GResourceMappingList::~GResourceMappingList() = default;

QV_PERSISTENT_KIND_DEFINE(GResourceMappingList, MPersistentComposite, GResourceMappingListClassId)

int GResourceMappingList::Matches(const MPersistentObject* other) const {
  // Identity answers at once; a different class id answers 0 before the base comparison runs.
  if (other == this) return 1;
  if (other == nullptr || other->ClassId() != ClassId()) return 0;
  return MPersistentComposite::Matches(other);
}

// Ignores every child handed to it, so a generic add does nothing on this list.
void GResourceMappingList::AddChild(MPersistentObject*) {}

MPersistentObject* GResourceMappingList::DeepCopy() const {
  // The generic walk would copy every mapping only for AddChild to leave
  // the copies to nobody.
  GResourceMappingList* copy = CreateSameKind();
  copy->SetFeatureId(FeatureId());
  return copy;
}

// ---- Adding, finding, removing ----

int GResourceMappingList::Append(GResourceMapping* mapping) {
  // Success is judged by the count: with 3 entries before and 4 after, the result is 1. An
  // unchanged count gives 0.
  const int before = GetEntryCount();
  MPersistentComposite::AddChild(mapping);
  return GetEntryCount() > before ? 1 : 0;
}

int GResourceMappingList::AddIfNew(GResourceMapping* mapping) {
  // A mapping is refused when either its device code or its resource id is already present; the
  // system code is not checked. For example, with device 5 and resource 100 already listed, a
  // mapping with device 6 and resource 100 gives 0.
  if (mapping == nullptr || FindByDeviceCode(mapping->GetDeviceCode()) != nullptr ||
      FindByResourceId(mapping->GetResourceId()) != nullptr)
    return 0;
  return Append(mapping);
}

int GResourceMappingList::AddIfNewDeviceCode(GResourceMapping* mapping) {
  // Only the device code is checked here, so two mappings may share a resource id.
  if (mapping == nullptr || FindByDeviceCode(mapping->GetDeviceCode()) != nullptr) return 0;
  return Append(mapping);
}

GResourceMapping* GResourceMappingList::FindBySystemCode(int16_t code) {
  // The cast is sound because the predicate accepts only GResourceMapping children.
  return static_cast<GResourceMapping*>(FindChildWhere(&HasSystemCode, code));
}

GResourceMapping* GResourceMappingList::FindByDeviceCode(int16_t code) {
  return static_cast<GResourceMapping*>(FindChildWhere(&HasDeviceCode, code));
}

GResourceMapping* GResourceMappingList::FindByResourceId(int32_t resourceId) {
  return static_cast<GResourceMapping*>(FindChildWhere(&HasResourceId, resourceId));
}

GResourceMapping* GResourceMappingList::Remove(GResourceMapping* found) {
  // The removal hands back the mapping or a Clone of it: the same class.
  return found != nullptr ? static_cast<GResourceMapping*>(MPersistentComposite::RemoveChild(found)) : nullptr;
}

// Only the first match is removed; any later mapping with the same code stays in the list.
GResourceMapping* GResourceMappingList::RemoveBySystemCode(int16_t code) { return Remove(FindBySystemCode(code)); }
GResourceMapping* GResourceMappingList::RemoveByDeviceCode(int16_t code) { return Remove(FindByDeviceCode(code)); }
GResourceMapping* GResourceMappingList::RemoveByResourceId(int32_t resourceId) {
  return Remove(FindByResourceId(resourceId));
}

// ---- Persistence ----

// The children are appended as stored: the uniqueness tests of the add
// operations do not apply. The version follows them and is not checked.
template <typename Archive>
void GResourceMappingList::Members(Archive& archive) {
  // Nothing is read after a failed input, and any stored version is accepted.
  if (MStored::InputGood(archive)) archive.AnyVersion(ClassVersion());
}

RW_STORED_MEMBERS_DEFINE(GResourceMappingList, MPersistentComposite)

RWVirtualInStream& operator>>(RWVirtualInStream& stream, GResourceMappingList*& out) {
  return MReadPersistentAs(stream, out);
}

RWBinaryFile& operator>>(RWBinaryFile& file, GResourceMappingList*& out) { return MReadPersistentAs(file, out); }

RWCollectable* GResourceMappingListCreate() { return new GResourceMappingList; }
