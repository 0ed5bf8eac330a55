/*
 * Keeps the form-to-tray entries in a GAttributeComposite and answers every look-up through
 * FindWhere. FindWhere scans linearly in entry order, so when several entries share a value, the
 * first one wins. The Get…For… readers fall back to the defaults (the Unspecified media type and
 * paper size 0) when nothing matches. Editing removes a tray's entry before appending its
 * replacement, which keeps one entry per tray as long as only these methods edit. Persistence
 * stores the class version followed by the entries.
 */
#include "model/GFormToTrayDatabase.h"

#include <new>

#include "model/GMediaTypeNames.h"
#include "model/GStringConversion.h"
#include "model/MPersistentIterator.h"
#include "model/MStoredMembers.h"
#include "resources/StringIds.h"
#include "rw/RWBinaryFile.h"
#include "rw/RWVirtualStream.h"

const int16_t GFormToTrayDatabase::kUnspecifiedMediaType = StringIds::kUnspecifiedType;

GFormToTrayDatabase::GFormToTrayDatabase() = default;

GFormToTrayDatabase::GFormToTrayDatabase(const int32_t* id) : GAttribute(id) {}

GFormToTrayDatabase::GFormToTrayDatabase(const GFormToTrayDatabase& other)
    : GAttribute(other),
      defaultMediaType_(other.defaultMediaType_),
      defaultPaperSize_(other.defaultPaperSize_),
      entries_(other.entries_) {}

GFormToTrayDatabase& GFormToTrayDatabase::operator=(const GFormToTrayDatabase& other) {
  if (this != &other) {
    GAttribute::operator=(other);
    defaultMediaType_ = other.defaultMediaType_;
    defaultPaperSize_ = other.defaultPaperSize_;
    entries_ = other.entries_;
  }
  return *this;
}

GFormToTrayDatabase::~GFormToTrayDatabase() = default;

QV_PERSISTENT_KIND_DEFINE(GFormToTrayDatabase, GAttribute, GFormToTrayDatabaseClassId)

int16_t GFormToTrayDatabase::ApplyTo(GPeripheral*) { return 1; }

// Identity answers 1 at once. Otherwise the class id and GAttribute's own match must agree before
// the entries are compared. The two defaults are never compared.
int GFormToTrayDatabase::Matches(const MPersistentObject* other) const {
  if (other == this) return 1;
  if (other == nullptr || other->ClassId() != ClassId() || !GAttribute::Matches(other)) return 0;
  // The cast can only fail if another class reports the same class id, and then the answer is 0.
  auto* database = dynamic_cast<const GFormToTrayDatabase*>(other);
  return database != nullptr && entries_.Matches(&database->entries_);
}

// ---- Look-ups ----

template <typename Match>
GFormToTrayAssociation* GFormToTrayDatabase::FindWhere(Match match) const {
  // A stored table may hold other attributes among its entries; only the
  // entries count.
  GFormToTrayAssociation* found = nullptr;
  MPersistentIterator* it = entries_.CreateIterator();
  // The scan stops at the first entry for which match is true. A match that always answers false,
  // as in GetTrays, visits every entry.
  while (found == nullptr && it->Advance()) {
    auto* entry = dynamic_cast<GFormToTrayAssociation*>(it->Current());
    if (entry != nullptr && match(*entry)) found = entry;
  }
  delete it;
  return found;
}

GFormToTrayAssociation* GFormToTrayDatabase::FindByTray(int16_t tray) const {
  return FindWhere([&](const GFormToTrayAssociation& e) { return e.GetTray() == tray; });
}

GFormToTrayAssociation* GFormToTrayDatabase::FindByPaperSize(int16_t paperSize) const {
  return FindWhere([&](const GFormToTrayAssociation& e) { return e.GetPaperSize() == paperSize; });
}

GFormToTrayAssociation* GFormToTrayDatabase::FindByMediaType(int16_t mediaType) const {
  return FindWhere([&](const GFormToTrayAssociation& e) { return e.GetMediaType() == mediaType; });
}

// An entry holding exactly the two defaults, such as one made by ResetTray, does not count as an
// assignment.
int GFormToTrayDatabase::HasAssignments() const {
  return FindWhere([&](const GFormToTrayAssociation& e) {
           return e.GetPaperSize() != defaultPaperSize_ || e.GetMediaType() != defaultMediaType_;
         }) != nullptr;
}

// With no entry for tray 3, the answer is defaultPaperSize_ (0 by default). If two entries held
// tray 3, the first one's paper size would be used.
int16_t GFormToTrayDatabase::GetPaperSizeForTray(int16_t tray) const {
  GFormToTrayAssociation* entry = FindByTray(tray);
  return entry != nullptr ? entry->GetPaperSize() : defaultPaperSize_;
}

int16_t GFormToTrayDatabase::GetMediaTypeForTray(int16_t tray) const {
  GFormToTrayAssociation* entry = FindByTray(tray);
  return entry != nullptr ? entry->GetMediaType() : defaultMediaType_;
}

// This looks up by paper size, not by tray: the media type comes from the first entry with that
// size, whatever its tray.
int16_t GFormToTrayDatabase::GetMediaTypeForPaperSize(int16_t paperSize) const {
  GFormToTrayAssociation* entry = FindByPaperSize(paperSize);
  return entry != nullptr ? entry->GetMediaType() : defaultMediaType_;
}

int16_t GFormToTrayDatabase::GetPaperSizeForMediaType(int16_t mediaType) const {
  GFormToTrayAssociation* entry = FindByMediaType(mediaType);
  return entry != nullptr ? entry->GetPaperSize() : defaultPaperSize_;
}

// Entries with the default paper size are passed over, so a table of only reset trays answers the
// default.
int16_t GFormToTrayDatabase::GetFirstAssignedPaperSize() const {
  GFormToTrayAssociation* entry =
      FindWhere([&](const GFormToTrayAssociation& e) { return e.GetPaperSize() != defaultPaperSize_; });
  return entry != nullptr ? entry->GetPaperSize() : defaultPaperSize_;
}

int16_t GFormToTrayDatabase::GetFirstAssignedMediaType() const {
  GFormToTrayAssociation* entry =
      FindWhere([&](const GFormToTrayAssociation& e) { return e.GetMediaType() != defaultMediaType_; });
  return entry != nullptr ? entry->GetMediaType() : defaultMediaType_;
}

int GFormToTrayDatabase::IsPaperAndMediaAssigned(int16_t paperSize, int16_t mediaType) const {
  return FindWhere([&](const GFormToTrayAssociation& e) {
           return e.GetPaperSize() == paperSize && e.GetMediaType() == mediaType;
         }) != nullptr;
}

RWCString GFormToTrayDatabase::TypeAsShown(const RWCString& type, int16_t paperSize) const {
  // An empty name (Auto Select) and a table with no assignments both pass the type through
  // unchanged.
  if (type.IsEmpty() || HasAssignments() == 0) return type;
  // A name outside the media table maps to kFirstReportedMediaId. A reported type therefore shows
  // only if some entry pairs the paper with that id.
  const int16_t media = MediaTypeNameToStringId(type);
  if (media == kAutoSelectMediaId || IsPaperAndMediaAssigned(paperSize, media) != 0) return type;
  // The empty string is the stored name of Auto Select, so an unassigned type shows as automatic.
  return RWCString();
}

int GFormToTrayDatabase::IsFormAssigned(int16_t paperSize, const RWWString& formName) const {
  return FindWhere([&](const GFormToTrayAssociation& e) {
           return e.GetPaperSize() == paperSize && e.GetFormName().Length() == formName.Length() &&
                  e.GetFormName() == formName;
         }) != nullptr;
}

// Appends without clearing, so anything already in trays stays in front.
void GFormToTrayDatabase::GetTrays(RWOrderedVector<int16_t>& trays) const {
  FindWhere([&](const GFormToTrayAssociation& e) {
    trays.Append(e.GetTray());
    return false;
  });
}

// ---- Editing ----

int GFormToTrayDatabase::RemoveTray(int16_t tray) {
  // Only the first entry for the tray is removed; a second entry for the same tray would remain.
  GFormToTrayAssociation* entry = FindByTray(tray);
  if (entry == nullptr) return 0;
  // The caller owns what a remove hands back: the entry itself, or a copy
  // when another table shares it.
  delete entries_.RemoveChild(entry);
  return 1;
}

void GFormToTrayDatabase::AssignTray(int16_t tray, int16_t paperSize, int16_t mediaType) {
  // The old entry goes before the new one is built, and the new one lands at the end, so entry
  // order changes. If the nothrow allocation yields null, the tray is left with no entry.
  RemoveTray(tray);
  if (auto* entry = new (std::nothrow) GFormToTrayAssociation(tray, paperSize, mediaType)) entries_.AddChild(entry);
}

void GFormToTrayDatabase::AssignTrayWithForm(int16_t tray, int16_t paperSize, int16_t mediaType,
                                             const char* formName) {
  // A null formName becomes the empty name. The conversion runs before the old entry is removed.
  RWWString wide;
  ToWideString(RWCString(formName != nullptr ? formName : ""), wide);
  RemoveTray(tray);
  if (auto* entry = new (std::nothrow) GFormToTrayAssociation(tray, paperSize, mediaType, wide))
    entries_.AddChild(entry);
}

// The tray keeps an entry holding the defaults, so HasTray stays true while HasAssignments ignores
// the tray.
void GFormToTrayDatabase::ResetTray(int16_t tray) { AssignTray(tray, defaultPaperSize_, defaultMediaType_); }

void GFormToTrayDatabase::Clear() { entries_.RemoveAllChildren(); }

// ---- Persistence ----

// The version, then the entries' members in place.
template <typename Archive>
void GFormToTrayDatabase::Members(Archive& archive) {
  // The scope object lives until Members returns, so it spans both the version and the entries.
  MStored::RestoreScope<Archive> scope(this);
  archive.Version(ClassVersion());
  archive.Body(entries_);
}

RW_STORED_MEMBERS_DEFINE(GFormToTrayDatabase, GAttribute)

RWVirtualInStream& operator>>(RWVirtualInStream& stream, GFormToTrayDatabase*& out) {
  GReadTypedObject(stream, out);
  return stream;
}

RWBinaryFile& operator>>(RWBinaryFile& file, GFormToTrayDatabase*& out) {
  GReadTypedObject(file, out);
  return file;
}

// Returns a new table with no entries and the Unspecified and 0 defaults; the caller holds the
// pointer.
RWCollectable* GFormToTrayDatabaseCreate() { return new GFormToTrayDatabase; }
