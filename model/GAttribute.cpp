/*
 * Builds, copies and merges the base attribute, carrying its changed flag alongside the persistent
 * object's own fields. It stores its members as the class version followed by that flag. The typed
 * reads turn an object read from a stream or binary file into a GAttribute, or refuse it.
 * GFailRestore and GRefuseRead ask the read table guard whether the read is the outermost one, and
 * so decide whether a bad object fails the enclosing restore or is dealt with on the spot.
 */
#include "model/GAttribute.h"

#include "model/MPersistentIterator.h"
#include "rw/RWBinaryFile.h"
#include "rw/RWError.h"
#include "rw/RWReadTable.h"
#include "rw/RWVirtualStream.h"

namespace {

// A null id gives feature id 0.
int32_t IdOrZero(const int32_t* id) { return id != nullptr ? *id : 0; }

}  // namespace

GAttribute::GAttribute() : changed(1) {}

GAttribute::GAttribute(const int32_t* id) : MPersistentObject(IdOrZero(id)), changed(1) {}

GAttribute::GAttribute(const GAttribute& other) : MPersistentObject(other), changed(other.changed) {}

GAttribute& GAttribute::operator=(const GAttribute& other) {
  if (this != &other) {
    MPersistentObject::operator=(other);
    changed = other.changed;
  }
  return *this;
}

GAttribute::~GAttribute() = default;

template <typename Archive>
void GAttribute::Members(Archive& archive) {
  // The version is handled before the flag, so the stored order is version, then changed.
  archive.Version(ClassVersion());
  archive(changed);
}

RW_STORED_MEMBERS_DEFINE(GAttribute, MPersistentObject)

int GAttribute::DerivesFrom(RWClassID classId) const {
  return classId == GAttributeClassId || MPersistentObject::DerivesFrom(classId);
}

int GAttribute::Matches(const MPersistentObject* other) const { return MPersistentObject::Matches(other); }

MPersistentIterator* GAttribute::CreateIterator() { return new MPersistentNullIterator; }

GAttribute* GAttribute::AsAttribute() { return this; }

void GAttribute::Merge(GAttribute* other) {
  // Nothing happens for a null attribute or one that does not differ. The assignment of the base
  // part is what moves the feature id and serial.
  if (other == nullptr || !DiffersFrom(other)) return;
  MPersistentObject::operator=(*other);
  changed = other->changed;
}

// ---- Typed reads ----

void GFailRestore() {
  RWReadTableGuard guard;
  // An outermost read has no restore to fail, so nothing happens.
  if (guard.IsTopLevel()) return;
  RWMessageText text(RWToolsMsg_STREAM());
  RWRaiseExternalDataError(RWExternalDataError(text));
}

void GRefuseRead(MPersistentObject* object) {
  if (object == nullptr) return;
  RWReadTableGuard guard;
  if (guard.IsTopLevel()) {
    // The object is deleted only when HolderCount is -1; with any other count it is left to those
    // who hold it.
    if (object->HolderCount() == -1) delete object;
    return;
  }
  // Inside a restore the refusal raises an internal logic error, and the restore's end frees what
  // it created.
  RWMessageText text(RWToolsMsg_REF());
  RWRaiseInternalLogicError(RWInternalLogicError(text));
}

RWVirtualInStream& operator>>(RWVirtualInStream& stream, GAttribute*& out) {
  GReadTypedObject(stream, out);
  return stream;
}

RWBinaryFile& operator>>(RWBinaryFile& file, GAttribute*& out) {
  GReadTypedObject(file, out);
  return file;
}
