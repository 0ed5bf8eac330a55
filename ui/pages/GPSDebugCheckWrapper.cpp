/*
 * Binds one check box to a keyed feature. The box is checked from the value, written back from the
 * box, and given whatever availability the accessor reports, which for GPSDebugAccessor is always
 * 2.
 */
#include "ui/pages/GPSDebugCheckWrapper.h"

#include "driver/GDriverInstance.h"
#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GFeatureTipAccessor.h"
#include "ui/framework/GFeatureTipWrapper.h"
#include "ui/framework/GSettingsView.h"
#include "ui/pages/GPSDebugAccessor.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"

void GPSDebugCheckWrapper::SetControlFromFeature(int force) {
  auto* keyed = static_cast<GKeyedFeatureAccessor*>(accessor_);
  // Without force, the box is updated only after HasChanged reports a change.
  if (keyed == nullptr || (force == 0 && keyed->HasChanged() == 0)) return;
  pages::CheckIfOne(dialog_, GetControlId(0), keyed->GetValue());
}

void GPSDebugCheckWrapper::ReadControlIntoFeature() {
  auto* keyed = static_cast<GKeyedFeatureAccessor*>(accessor_);
  if (keyed != nullptr) keyed->SetValue(pages::CheckedValue(dialog_, GetControlId(0)));
}

void GPSDebugCheckWrapper::RefreshAvailability() {
  if (accessor_ != nullptr) ApplyAvailability(accessor_->GetAvailability());
}
