/*
 * Implements the accessors that bind a control to one feature of the sheet settings. The base
 * reads any feature as a 16-bit value through the session's settings view and tells whether those
 * settings hold it. The keyed accessor copies its id at construction, then reads it, writes it and
 * asks the change log about it. The range accessor adds the members of a model range attribute,
 * read through one shared helper. Without a session every read answers 0 and every write does
 * nothing.
 */
#include "ui/framework/GFeatureAccessor.h"

#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"

// ---- GFeatureAccessor ----

GFeatureAccessor::~GFeatureAccessor() = default;

int16_t GFeatureAccessor::GetAvailability() { return 0; }

int GFeatureAccessor::GetAccess() { return session_ != nullptr ? session_->GetAccessFlags() : 0; }

int16_t GFeatureAccessor::ReadValue(const int32_t* id) const {
  if (session_ == nullptr || id == nullptr) return 0;
  int value = 0;
  session_->GetSettingsView().GetInt(id, &value);
  // The settings hold an int; only its low 16 bits reach the caller.
  return static_cast<int16_t>(value);
}

int GFeatureAccessor::HoldsFeature(int32_t id) const {
  constexpr int32_t kUISessionKeyBit = 0x40000000;
  // Id 0, a key with the UI-session bit set, or a missing session all count as held, so callers
  // never hide a control for them.
  if (session_ == nullptr || id == 0 || (id & kUISessionKeyBit) != 0) return 1;
  return session_->GetSettingsView().Contains(&id) != 0 ? 1 : 0;
}

// ---- GKeyedFeatureAccessor ----

GKeyedFeatureAccessor::GKeyedFeatureAccessor(GUISession* session, const int32_t* id)
    : GFeatureAccessor(session), featureId_(id != nullptr ? *id : 0) {}

GKeyedFeatureAccessor::~GKeyedFeatureAccessor() = default;

int GKeyedFeatureAccessor::SetValue(int16_t value) {
  if (session_ == nullptr) return 0;
  return session_->GetSettingsView().SetInt(&featureId_, value);
}

int GKeyedFeatureAccessor::HasChanged() {
  if (session_ == nullptr) return 0;
  // A null path limits the question to the feature itself, not any of its sub-entries.
  return session_->IsChangeLogged(&featureId_, nullptr);
}

int GKeyedFeatureAccessor::IsFeaturePresent() const { return HoldsFeature(featureId_); }

int16_t GKeyedFeatureAccessor::GetValue() {
  if (session_ == nullptr) return 0;
  int value = 0;
  session_->GetSettingsView().GetInt(&featureId_, &value);
  return static_cast<int16_t>(value);
}

// ---- GRangeFeatureAccessor ----

GRangeFeatureAccessor::GRangeFeatureAccessor(GUISession* session, const int32_t* valueId, const int32_t* rangeId)
    : GKeyedFeatureAccessor(session, valueId), rangeId_(rangeId != nullptr ? *rangeId : 0) {}

GRangeFeatureAccessor::~GRangeFeatureAccessor() = default;

namespace {

// One member of the model's range attribute; 0 when there is none.
template <class Read>
int16_t RangeMember(GUISession* session, const int32_t* rangeId, Read read) {
  if (session == nullptr) return 0;
  const GSettingsView model = session->GetModelView();
  int16_t value = 0;
  // Takes the GSettingsView member to call as a pointer, so the four range getters share this
  // code. It reads the model view, not the settings view. A failed read answers 0, not whatever
  // the output held.
  if ((model.*read)(rangeId, &value) == 0) return 0;
  return value;
}

}  // namespace

int16_t GRangeFeatureAccessor::GetMaximum() const {
  return RangeMember(session_, &rangeId_, &GSettingsView::GetRangeMaximum);
}

int16_t GRangeFeatureAccessor::GetMinimum() const {
  return RangeMember(session_, &rangeId_, &GSettingsView::GetRangeMinimum);
}

int16_t GRangeFeatureAccessor::GetStep() const { return RangeMember(session_, &rangeId_, &GSettingsView::GetRangeStep); }

int GRangeFeatureAccessor::HasRange() const {
  const int16_t maximum = GetMaximum();
  // A missing range reads maximum 0 and fails here. Maximum 5 with minimum 10 also fails. Maximum
  // 5 with minimum 1 passes.
  return maximum >= 1 && maximum >= GetMinimum() ? 1 : 0;
}

int16_t GRangeFeatureAccessor::GetRangeValue() const {
  return RangeMember(session_, &rangeId_, &GSettingsView::GetRangeValue);
}
