/*
 * Reads and writes the halftone mode, frequency and angle through the session's settings view, and
 * reports the group only while the model's kPresetCondition value is nonzero. Frequency and angle
 * writes are clamped to ranges the model view supplies, and Reset loads each range's own value.
 * The two step getters read the same ranges' steps. Without a session the helpers return 0 and the
 * setters write nothing.
 */
#include "ui/pages/GHalftoneAccessor.h"

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "ui/framework/GFeatureTipAccessor.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"

using namespace GFeatureIds;

namespace {

// Without a session, low and high both stay 0, so every value clamps to 0. With a range of
// 50..200, 250 becomes 200 and 10 becomes 50. The clamp runs on the int before narrowing, so large
// inputs are clamped rather than wrapped.
int16_t ClampToDetailsRange(GUISession* session, int32_t rangeId, int value) {
  int16_t low = 0;
  int16_t high = 0;
  if (session != nullptr) {
    const GSettingsView model = session->GetModelView();
    model.GetRangeMinimum(&rangeId, &low);
    model.GetRangeMaximum(&rangeId, &high);
  }
  if (value > high) value = high;
  if (value < low) value = low;
  return static_cast<int16_t>(value);
}

// step true reads the range's step and false reads its value. Reset uses the value as the default
// and the wrapper uses the step for its arrows. Without a session, both give 0.
int16_t DetailsRangeMember(GUISession* session, int32_t rangeId, bool step) {
  int16_t value = 0;
  if (session != nullptr) {
    const GSettingsView model = session->GetModelView();
    if (step) {
      model.GetRangeStep(&rangeId, &value);
    } else {
      model.GetRangeValue(&rangeId, &value);
    }
  }
  return value;
}

}  // namespace

GHalftoneAccessor::GHalftoneAccessor(GUISession* session) : GFeatureAccessor(session) {}

int GHalftoneAccessor::Exists() const { return pages::ModelValue(session_, kPresetCondition) != 0 ? 1 : 0; }

int16_t GHalftoneAccessor::GetAvailability() { return Exists() != 0 ? GWrapper::kShownEnabled : GWrapper::kHidden; }

// An absent group never reports a change, even when its three settings moved.
int GHalftoneAccessor::HasChanged() {
  if (Exists() == 0) return 0;
  return pages::SettingChanged(session_, kQualitySetting582) || pages::SettingChanged(session_, kQualitySetting583) ||
                 pages::SettingChanged(session_, kQualitySetting584)
             ? 1
             : 0;
}

int16_t GHalftoneAccessor::GetMode() const { return ReadValue(&kQualitySetting582); }

int16_t GHalftoneAccessor::GetFrequency() const { return ReadValue(&kQualitySetting583); }

int16_t GHalftoneAccessor::GetAngle() const { return ReadValue(&kQualitySetting584); }

void GHalftoneAccessor::SetMode(int16_t mode) {
  if (session_ != nullptr) session_->GetSettingsView().SetInt(&kQualitySetting582, mode);
}

// Out-of-range input is clamped here rather than refused, so the arrows and typed text both stop
// at the model's ends.
void GHalftoneAccessor::SetFrequency(int value) {
  if (session_ != nullptr) {
    session_->GetSettingsView().SetInt(&kQualitySetting583, ClampToDetailsRange(session_, kHalftoneFrequencyRange, value));
  }
}

void GHalftoneAccessor::SetAngle(int value) {
  if (session_ != nullptr) {
    session_->GetSettingsView().SetInt(&kQualitySetting584, ClampToDetailsRange(session_, kHalftoneAngleRange, value));
  }
}

// Only frequency and angle are reset; the mode is left as the caller set it.
void GHalftoneAccessor::Reset() {
  if (session_ == nullptr) return;
  GSettingsView settings = session_->GetSettingsView();
  settings.SetInt(&kQualitySetting583, DetailsRangeMember(session_, kHalftoneFrequencyRange, false));
  settings.SetInt(&kQualitySetting584, DetailsRangeMember(session_, kHalftoneAngleRange, false));
}

// The wrapper reads both steps once, at construction.
int16_t GHalftoneAccessor::FrequencyStep() const { return DetailsRangeMember(session_, kHalftoneFrequencyRange, true); }

int16_t GHalftoneAccessor::AngleStep() const { return DetailsRangeMember(session_, kHalftoneAngleRange, true); }
