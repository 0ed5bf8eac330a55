/*
 * Implements the settings view on top of Find, which resolves a feature id through the composite's
 * FindById. The typed finders narrow that result by exact class id before casting it. Reads copy
 * the attribute's value into the caller's out parameter and answer 1 or 0. Writes are refused on a
 * read-only view or without a composite, and they compare the new value with the stored one first.
 * A real change goes through LogAndReplace, so the session logs the old attribute before the
 * composite swaps in the replacement. Media look-up sends custom paper ids to the session and all
 * other ids to the model's media pool.
 */
#include "ui/framework/GSettingsView.h"

#include <cstring>

#include "model/GAttributeComposite.h"
#include "model/GEnumAttribute.h"
#include "model/GFeatureIds.h"
#include "model/GMedia.h"
#include "model/GMediaPool.h"
#include "model/GRangeAttribute.h"
#include "model/GStringAttribute.h"
#include "model/GStringConversion.h"
#include "model/GValueAttribute.h"

using namespace GFeatureIds;

// Any non-zero readOnly becomes 1, so IsReadOnly only ever answers 0 or 1.
GSettingsView::GSettingsView(MPersistentObject* composite, MSettingsViewSession* session, int readOnly)
    : composite_(composite), session_(session), readOnly_(readOnly != 0 ? 1 : 0) {}

GAttribute* GSettingsView::Find(const int32_t* id) const {
  // A null composite or id finds nothing instead of being dereferenced, and every finder and
  // writer gets this behaviour through Find.
  if (composite_ == nullptr || id == nullptr) return nullptr;
  return dynamic_cast<GAttribute*>(composite_->FindById(*id));
}

int GSettingsView::Contains(const int32_t* id) const { return Find(id) != nullptr ? 1 : 0; }

GAttribute* GSettingsView::FindOfClass(const int32_t* id, int16_t classId) const {
  GAttribute* attribute = Find(id);
  // Only an exact class-id match passes, so the dynamic_cast in the typed finders only checks the
  // C++ type of an attribute already picked by id.
  if (attribute == nullptr || attribute->ClassId() != static_cast<RWClassID>(classId)) return nullptr;
  return attribute;
}

int GSettingsView::IsOfClass(const int32_t* id, int16_t classId) const {
  return FindOfClass(id, classId) != nullptr ? 1 : 0;
}

GValueAttribute* GSettingsView::FindValueAttribute(const int32_t* id) const {
  return dynamic_cast<GValueAttribute*>(FindOfClass(id, kValueClass));
}

GStringAttribute* GSettingsView::FindStringAttribute(const int32_t* id) const {
  return dynamic_cast<GStringAttribute*>(FindOfClass(id, kStringClass));
}

GRangeAttribute* GSettingsView::FindRangeAttribute(const int32_t* id) const {
  return dynamic_cast<GRangeAttribute*>(FindOfClass(id, kRangeClass));
}

GEnumAttribute* GSettingsView::FindEnumAttribute(const int32_t* id) const {
  return dynamic_cast<GEnumAttribute*>(FindOfClass(id, kEnumClass));
}

GAttributeComposite* GSettingsView::FindComposite(const int32_t* id) const {
  GAttribute* attribute = Find(id);
  if (attribute == nullptr) return nullptr;
  const RWClassID classId = attribute->ClassId();
  // Enumerations count as composites too, so Descend can also move into an enumeration's children.
  if (classId != kCompositeClass && classId != kEnumClass) return nullptr;
  return dynamic_cast<GAttributeComposite*>(attribute);
}

int GSettingsView::Descend(const int32_t* id) {
  GAttributeComposite* composite = FindComposite(id);
  if (composite == nullptr) return 0;
  // Only the composite changes. Session and read-only flag stay as they were, so a writable view
  // is still writable inside the composite it moved to. Because views are values, only this copy
  // moves.
  composite_ = composite;
  return 1;
}

GEnumAttribute* GSettingsView::FindCustomPaperList() const { return FindEnumAttribute(&kCustomPaperList); }

GAttribute* GSettingsView::FindLockedList() const { return Find(&kModelEntryList); }

GAttribute* GSettingsView::CloneAttribute(const int32_t* id) const {
  GAttribute* attribute = Find(id);
  return attribute != nullptr ? dynamic_cast<GAttribute*>(attribute->DeepCopy()) : nullptr;
}

int GSettingsView::ReplaceAttribute(const int32_t* id, const GAttribute* attribute) {
  // This goes straight to the composite without LogChange, unlike the Set methods, so the
  // session's change log never sees this replacement.
  if (readOnly_ != 0 || composite_ == nullptr || id == nullptr || attribute == nullptr) return 0;
  return composite_->ReplaceChildById(*id, attribute) != 0 ? 1 : 0;
}

// ---- Reading ----

int GSettingsView::GetInt(const int32_t* id, int* out) const {
  GValueAttribute* attribute = FindValueAttribute(id);
  if (attribute == nullptr) return 0;
  // A missing feature leaves the caller's default in place: a caller that
  // wants 0 presets 0.
  if (out != nullptr) *out = attribute->GetValue();
  return 1;
}

// The null path asks only for a change logged without a path, which is how LogAndReplace records
// every write made through this view.
int GSettingsView::HasChanged(const int32_t* id) const {
  return session_ != nullptr ? session_->IsChangeLogged(id, nullptr) : 0;
}

int GSettingsView::GetString(const int32_t* id, RWWString* out) const {
  GStringAttribute* attribute = FindStringAttribute(id);
  if (out != nullptr) {
    *out = RWWString();
    if (attribute != nullptr) ToWideString(attribute->GetString(), *out);
  }
  return attribute != nullptr ? 1 : 0;
}

int GSettingsView::GetNarrowString(const int32_t* id, RWCString* out) const {
  GStringAttribute* attribute = FindStringAttribute(id);
  if (out != nullptr) *out = attribute != nullptr ? attribute->GetString() : RWCString();
  return attribute != nullptr ? 1 : 0;
}

GRangeAttribute* GSettingsView::RangeFor(const int32_t* id, int16_t* out) const {
  GRangeAttribute* range = FindRangeAttribute(id);
  // The out value is zeroed before anything else, and a null out yields no range. Each GetRange
  // method therefore answers 0 without writing when out is null, and leaves 0 in out when the
  // attribute is missing.
  if (out != nullptr) *out = 0;
  return out != nullptr ? range : nullptr;
}

int GSettingsView::GetRangeMaximum(const int32_t* id, int16_t* out) const {
  GRangeAttribute* range = RangeFor(id, out);
  if (range == nullptr) return 0;
  *out = range->GetMax();
  return 1;
}

int GSettingsView::GetRangeMinimum(const int32_t* id, int16_t* out) const {
  GRangeAttribute* range = RangeFor(id, out);
  if (range == nullptr) return 0;
  *out = range->GetMin();
  return 1;
}

int GSettingsView::GetRangeStep(const int32_t* id, int16_t* out) const {
  GRangeAttribute* range = RangeFor(id, out);
  if (range == nullptr) return 0;
  *out = range->GetStep();
  return 1;
}

int GSettingsView::GetRangeValue(const int32_t* id, int16_t* out) const {
  GRangeAttribute* range = RangeFor(id, out);
  if (range == nullptr) return 0;
  *out = range->GetValue();
  return 1;
}

// ---- Writing ----

void GSettingsView::LogAndReplace(GAttribute* current, const GAttribute& replacement) {
  // The id is taken first because it names the slot that ReplaceChildById fills with the
  // replacement.
  const int32_t id = current->FeatureId();
  // The old value is copied into the log before anything changes: after
  // the replacement current is gone.
  if (session_ != nullptr) session_->LogChange(current, std::unique_ptr<GChangePath>());
  composite_->ReplaceChildById(id, &replacement);
}

int GSettingsView::SetInt(const int32_t* id, int16_t value) {
  if (readOnly_ != 0 || composite_ == nullptr || id == nullptr) return 0;
  // A UI-state key comes into being with its first value; that is no
  // change of the user's.
  if (composite_->FeatureId() == kUIState && Find(id) == nullptr) {
    composite_->AddChild(new GValueAttribute(value, id));
    // Success is confirmed by finding the new child again rather than by trusting AddChild.
    return Find(id) != nullptr ? 1 : 0;
  }
  GValueAttribute* attribute = FindValueAttribute(id);
  if (attribute == nullptr) return 0;
  // An equal value answers 1 without logging, so rewriting the same number never enters the change
  // log.
  if (attribute->GetValue() == value) return 1;
  // The replacement copies the current attribute and changes only the value, so its id and other
  // fields carry over into the composite.
  GValueAttribute replacement(*attribute);
  replacement.SetValue(value);
  LogAndReplace(attribute, replacement);
  return 1;
}

int GSettingsView::SetNarrowString(const int32_t* id, const RWCString& text) {
  if (readOnly_ != 0 || composite_ == nullptr || id == nullptr) return 0;
  GStringAttribute* attribute = FindStringAttribute(id);
  if (attribute == nullptr) return 0;
  const RWCString& stored = attribute->GetString();
  // Texts compare byte for byte over their length. For example, "ab" against "abc" fails on length
  // before memcmp runs, so an equal prefix never counts as equal.
  const bool same =
      stored.Length() == text.Length() && std::memcmp(stored.Data(), text.Data(), text.Length()) == 0;
  // The replacement is a fresh string attribute built from text and id, not a copy of the stored
  // one.
  if (!same) LogAndReplace(attribute, GStringAttribute(text, id));
  return 1;
}

int GSettingsView::SetString(const int32_t* id, const RWWString& text) {
  if (readOnly_ != 0 || composite_ == nullptr || id == nullptr) return 0;
  // The attribute check runs before conversion, so a missing feature answers 0 without converting
  // anything.
  if (FindStringAttribute(id) == nullptr) return 0;
  // A character the code page cannot hold: the stored text is kept rather
  // than lost to an empty one, and the caller told.
  RWCString narrow;
  if (ToNarrowString(text, narrow) == 0) return 0;
  return SetNarrowString(id, narrow);
}

int GSettingsView::AddIntIfMissing(int16_t value, const int32_t* id) {
  if (readOnly_ != 0 || composite_ == nullptr || id == nullptr) return 0;
  // An existing id answers 1 whatever its class or value, and its stored value is never
  // overwritten here.
  if (Find(id) != nullptr) return 1;
  // The addition is not logged, so a freshly created value leaves no trace in the session's change
  // log.
  composite_->AddChild(new GValueAttribute(value, id));
  return 1;
}

int GSettingsView::LogChange(const GAttribute* attribute, std::unique_ptr<GChangePath> path) {
  if (session_ != nullptr) session_->LogChange(attribute, std::move(path));
  return 1;
}

// ---- Media ----

GMedia* GSettingsView::FindMedia(int16_t paperId, int16_t orientation, int16_t xResolution,
                                 int16_t yResolution) const {
  int16_t poolPaper = paperId;
  // For a paperId in the custom range, the session is asked first. If there is no session or it
  // returns null, the pool is searched for Letter instead, with the same orientation and
  // resolutions.
  if (paperId >= kFirstCustomPaper && paperId <= kLastCustomPaper) {
    if (session_ != nullptr) {
      if (GMedia* custom = session_->MakeCustomMedia(paperId, xResolution, yResolution)) return custom;
    }
    poolPaper = kLetter;
  }
  // The pool must be exactly of the media-pool class; otherwise, or when it is missing, no medium
  // is found.
  auto* pool = dynamic_cast<GMediaPool*>(FindOfClass(&kPrinterMediaPool, kMediaPoolClass));
  if (pool == nullptr) return nullptr;
  // The resolutions are cast to unsigned 16-bit for the pool, so for example -1 arrives as 65535.
  return pool->FindMedia(poolPaper, orientation, static_cast<uint16_t>(xResolution),
                         static_cast<uint16_t>(yResolution));
}

GMedia* GSettingsView::FindMediaForResolution(int16_t paperId, int16_t orientation, int16_t resolution) const {
  // One resolution serves both axes; GUIRule::MeasurePaper passes the smaller of x and y here.
  return FindMedia(paperId, orientation, resolution, resolution);
}
