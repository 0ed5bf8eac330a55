/*
 * Reads and writes the Effects page scale. GetEffectiveScale computes the percent that fitting to
 * a target paper gives, using the paper extents at the session's uniform resolution. HasChanged
 * watches every setting that can move the shown scale.
 */
#include "ui/pages/GScalingAccessor.h"

#include <algorithm>

#include "driver/GSpoolerFormServices.h"
#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GMedia.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/PageControlHelpers.h"

using namespace GFeatureIds;

namespace {

// A paper's extent at the orientation and the session's uniform
// resolution; false when the printer has no medium for it.
bool PaperExtent(GUISession* session, int16_t paper, int16_t orientation, int32_t* width, int32_t* height) {
  // The medium is looked up in the model view first and, failing that, in the settings view,
  // always at the session's uniform resolution.
  const int16_t resolution = session->GetUniformResolution();
  GMedia* medium = session->GetModelView().FindMediaForResolution(paper, orientation, resolution);
  if (medium == nullptr) medium = session->GetSettingsView().FindMediaForResolution(paper, orientation, resolution);
  if (medium == nullptr) return false;
  *width = medium->GetSize()->x;
  *height = medium->GetSize()->y;
  // A zero or negative extent counts as no medium, which also keeps the callers' divisions from
  // dividing by zero.
  return *width > 0 && *height > 0;
}

}  // namespace

GScalingAccessor::GScalingAccessor(GUISession* session) : GRangeFeatureAccessor(session, &kScaleChoice, &kScaleRange) {}

int16_t GScalingAccessor::GetAvailability() { return ReadValue(&GRuleKeys::kScaling.availability); }

int GScalingAccessor::HasChanged() {
  // The shown scale depends on all four settings, so a change to any of them reports a change.
  for (int32_t id : {kScaleChoice, kTargetSizeChoice, kScalePageChoice, kFitToOtherSizeChoice}) {
    if (pages::SettingChanged(session_, id)) return 1;
  }
  return 0;
}

int GScalingAccessor::IsFitOn() { return ReadValue(&kFitToOtherSizeChoice) == 1 ? 1 : 0; }

int16_t GScalingAccessor::GetEffectiveScale() {
  // Fitting is off, or there is no session, so the effective scale is 100.
  if (session_ == nullptr || ReadValue(&kScalePageChoice) != 1) return 100;
  const int16_t orientation = ReadValue(&kOrientation);
  int32_t paperWidth = 0, paperHeight = 0, targetWidth = 0, targetHeight = 0;
  if (!PaperExtent(session_, ReadValue(&kPaperSize), orientation, &paperWidth, &paperHeight) ||
      !PaperExtent(session_, ReadValue(&kTargetSizeChoice), orientation, &targetWidth, &targetHeight))
    return 100;
  // 64-bit products keep extent times 100 from overflowing. Example: paper 2000x3000, target
  // 1000x1400 gives a height of 46 and a width of 50 percent, so 46.
  const int64_t heightPercent = static_cast<int64_t>(targetHeight) * 100 / paperHeight;
  const int64_t widthPercent = static_cast<int64_t>(targetWidth) * 100 / paperWidth;
  // Capped at 0x7FFF so the cast to int16_t stays positive.
  return static_cast<int16_t>(std::min<int64_t>(std::min(heightPercent, widthPercent), 0x7FFF));
}
