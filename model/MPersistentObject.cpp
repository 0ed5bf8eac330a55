#include "model/MPersistentObject.h"

#include <atomic>
#include <cstddef>
#include <typeinfo>

#include "rw/RWBinaryFile.h"
#include "rw/RWPersistence.h"
#include "rw/RWVirtualStream.h"

namespace {

std::atomic<uint32_t> g_serialCounter{0};

// The innermost object whose body is being read on this thread.
thread_local MRestoreScope* t_restoreScope = nullptr;

// The classes of the model objects that reads have met, one a slot, each
// one whose objects start with their model object (so the object's
// address is its model object's). A read of an object of such a class
// knows it for a model object without a cast that walks the class
// hierarchy.
constexpr size_t kModelClassSlots = 64;
std::atomic<const std::type_info*> g_modelClasses[kModelClassSlots];

std::atomic<const std::type_info*>& ModelClassSlot(const std::type_info& type) {
  return g_modelClasses[(reinterpret_cast<uintptr_t>(&type) >> 4) % kModelClassSlots];
}

// The object as a model object, or null.
MPersistentObject* AsModelObject(RWCollectable* object) {
  const std::type_info& type = typeid(*object);
  // The object starts where its whole object does: its class's slot may
  // answer for it.
  const bool atStart = dynamic_cast<void*>(object) == object;
  if (atStart && ModelClassSlot(type).load(std::memory_order_acquire) == &type)
    return static_cast<MPersistentObject*>(object);
  auto* model = dynamic_cast<MPersistentObject*>(object);
  if (model != nullptr && atStart && static_cast<void*>(model) == static_cast<void*>(object))
    ModelClassSlot(type).store(&type, std::memory_order_release);
  return model;
}

// What a read may hand out: a model object that is not still being read
// further up and is not a member embedded in another object. The framing
// fails the restore on anything else (as on a bad reference), and its end
// frees everything the restore made: after an outermost read too, where a
// collection read at the top does not own its elements.
bool Acceptable(const RWCollectable* object) {
  const MPersistentObject* model = AsModelObject(const_cast<RWCollectable*>(object));
  return model != nullptr && !model->IsEmbedded() && !MRestoreScope::IsRestoring(model);
}

}  // namespace

// ---- Serials ----

uint32_t MPersistentObject::SerialCounter() { return g_serialCounter.load(); }
void MPersistentObject::SetSerialCounter(uint32_t value) { g_serialCounter.store(value); }

void MPersistentObject::AssignNextSerial() {
  // Serials run 1, 2, 3, ...; 0 is skipped when the counter wraps.
  uint32_t current = g_serialCounter.load();
  uint32_t taken;
  do {
    taken = current == 0 ? 1 : current;
  } while (!g_serialCounter.compare_exchange_weak(current, taken + 1));
  serial_ = taken;
}

// ---- Construction ----

MPersistentObject::MPersistentObject() : holders_(0xFFFFFFFFu), id_(0), serial_(0), embedded_(false) {
  AssignNextSerial();
}

MPersistentObject::MPersistentObject(const int32_t& id)
    : holders_(0xFFFFFFFFu), id_(id), serial_(0), embedded_(false) {
  AssignNextSerial();
}

MPersistentObject::MPersistentObject(const MPersistentObject& other)
    : RWCollectable(other), holders_(0xFFFFFFFFu), id_(other.id_), serial_(other.serial_), embedded_(false) {}

MPersistentObject& MPersistentObject::operator=(const MPersistentObject& other) {
  if (this != &other) {
    if (id_ != other.id_) NoteSearchedChange();
    id_ = other.id_;
    serial_ = other.serial_;
  }
  return *this;
}

MPersistentObject::~MPersistentObject() = default;

// ---- RWCollectable ----

RWClassID MPersistentObject::ClassId() const { return MPersistentObjectClassId; }

int MPersistentObject::CompareTo(const RWCollectable* other) const {
  if (other == this) return 0;
  return reinterpret_cast<uintptr_t>(this) < reinterpret_cast<uintptr_t>(other) ? -1 : 1;
}

bool MPersistentObject::IsEqual(const RWCollectable* other) const {
  if (other == nullptr || other->ClassId() != ClassId()) return false;
  // Same class id: a model class, unless a foreign class took a model id.
  auto* model = dynamic_cast<const MPersistentObject*>(other);
  return model != nullptr && Matches(model) != 0;
}

// The version, the feature id and the serial; a stored serial 0 keeps the
// object's own.
template <typename Archive>
void MPersistentObject::Members(Archive& archive) {
  archive.Version(ClassVersion());
  if constexpr (Archive::kReading) {
    // A read into an object that an index read may change its id.
    const int32_t before = id_;
    archive(rwm::As<uint32_t>(id_));
    if (id_ != before) NoteSearchedChange();
    uint32_t serial = 0;
    archive(serial);
    if (archive.Ok() && serial != 0) serial_ = serial;
  } else {
    archive(rwm::As<uint32_t>(id_));
    archive(serial_);
  }
}

RW_STORED_MEMBERS_DEFINE(MPersistentObject, RWCollectable)

// ---- The leaf behaviour of the model's interface ----
// The answers that build on what stands above the root, the counted handles,
// the composite and the iterators (the handle answers, the collects and
// selects, CreateIterator, DeepCopy and ClearSerials), are defined beside
// the composite (model/MPersistentComposite.cpp); the change of a search
// watch beside the search index (model/MSearchIndex.cpp). So the root's
// source includes nothing of the model above the root.

int MPersistentObject::DerivesFrom(RWClassID classId) const { return classId == MPersistentObjectClassId; }

int MPersistentObject::Matches(const MPersistentObject* other) const {
  return other != nullptr && other->id_ == id_;
}

int MPersistentObject::DiffersFrom(const MPersistentObject* other) const { return !Matches(other); }

void MPersistentObject::AddChild(MPersistentObject*) {}
void MPersistentObject::PrependChild(MPersistentObject*) {}
MPersistentObject* MPersistentObject::RemoveChild(const MPersistentObject*) { return nullptr; }
MPersistentObject* MPersistentObject::RemoveChildById(const int32_t&) { return nullptr; }
MPersistentObject* MPersistentObject::RemoveChildByClass(const RWClassID&) { return nullptr; }
int MPersistentObject::ReplaceChildById(const int32_t&, const MPersistentObject*) { return 0; }
int MPersistentObject::ReplaceChildByClass(const RWClassID&, const MPersistentObject*) { return 0; }
int MPersistentObject::ReplaceChild(const MPersistentObject*, const MPersistentObject*) { return 0; }
int MPersistentObject::ReplaceChildByKind(const RWClassID&, const MPersistentObject*) { return 0; }
void MPersistentObject::AddChildHandle(const GCountedRef&) {}
void MPersistentObject::InsertChildHandle(const GCountedRef&) {}
int MPersistentObject::ReplaceChildHandleById(const int32_t&, const GCountedRef&) { return 0; }
int MPersistentObject::ReplaceChildHandleByClass(const RWClassID&, const GCountedRef&) { return 0; }
void MPersistentObject::RemoveAllChildren() {}

MPersistentObject* MPersistentObject::FindById(const int32_t& id) { return id_ == id ? this : nullptr; }
MPersistentObject* MPersistentObject::FindByClass(const RWClassID& classId) {
  return ClassId() == classId ? this : nullptr;
}
MPersistentObject* MPersistentObject::FindMatch(const MPersistentObject* other) {
  return Matches(other) ? this : nullptr;
}
MPersistentObject* MPersistentObject::FindByKind(const RWClassID& classId) {
  return DerivesFrom(classId) ? this : nullptr;
}

MPersistentComposite* MPersistentObject::AsComposite() { return nullptr; }
GAttribute* MPersistentObject::AsAttribute() { return nullptr; }
MSearchIndexHolder* MPersistentObject::SearchIndexHolder() { return nullptr; }
uint32_t MPersistentObject::WalkTraits() const { return 0; }
uint32_t MPersistentObject::GetSerial() const { return serial_; }
int MPersistentObject::GetEntryCount() const { return 1; }
int MPersistentObject::GetNodeCount() const { return 1; }
RWClassID MPersistentObject::GetTypeId() const { return ClassId(); }

// ---- Reading one object ----

MRestoreScope::MRestoreScope(const MPersistentObject* object) : object_(object), outer_(t_restoreScope) {
  t_restoreScope = this;
}

MRestoreScope::~MRestoreScope() { t_restoreScope = outer_; }

bool MRestoreScope::IsRestoring(const MPersistentObject* object) {
  for (MRestoreScope* s = t_restoreScope; s != nullptr; s = s->outer_)
    if (s->object_ == object) return true;
  return false;
}

void MPersistentObject::ReadPersistentObject(RWVirtualInStream& stream, MPersistentObject*& out) {
  RWCollectable* object = nullptr;
  RWReadObjectPointer(stream, object, &Acceptable);
  out = object != nullptr ? AsModelObject(object) : nullptr;
}

void MPersistentObject::ReadPersistentObject(RWBinaryFile& file, MPersistentObject*& out) {
  RWCollectable* object = nullptr;
  RWReadObjectPointerFromFile(file, object, &Acceptable);
  out = object != nullptr ? AsModelObject(object) : nullptr;
}

RWVirtualInStream& operator>>(RWVirtualInStream& stream, MPersistentObject*& out) {
  MPersistentObject::ReadPersistentObject(stream, out);
  return stream;
}

RWBinaryFile& operator>>(RWBinaryFile& file, MPersistentObject*& out) {
  MPersistentObject::ReadPersistentObject(file, out);
  return file;
}
