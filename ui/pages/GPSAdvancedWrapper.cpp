/*
 * Binds five check boxes of the Advanced PS dialog to the features in pages::kPSAdvancedFeatures
 * through a GPSAdvancedAccessor. Row i always maps to feature i, so the control table must keep
 * the same order. Every row gets availability 0, and then only the PJL job commands row follows
 * its rule.
 */
#include "ui/pages/GPSAdvancedWrapper.h"

#include "driver/GDriverInstance.h"
#include "ui/framework/GFeatureTipAccessor.h"
#include "ui/framework/GFeatureTipWrapper.h"
#include "ui/framework/GSettingsView.h"
#include "ui/pages/GPSAdvancedAccessor.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"

namespace {

constexpr int16_t kPjlJobCommandsRow = 2;

}  // namespace

GPSAdvancedWrapper::GPSAdvancedWrapper(GPSAdvancedAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

void GPSAdvancedWrapper::SetControlFromFeature(int force) {
  if (Advanced() == nullptr || (force == 0 && Advanced()->HasChanged() == 0)) return;
  // Without force, the boxes are updated only after HasChanged reports a change.
  for (int16_t row = 0; row < 5; ++row) pages::CheckIfOne(dialog_, GetControlId(row), Advanced()->Get(pages::kPSAdvancedFeatures[row]));
}

void GPSAdvancedWrapper::ReadControlIntoFeature() {
  if (Advanced() == nullptr) return;
  for (int16_t row = 0; row < 5; ++row) Advanced()->Set(pages::kPSAdvancedFeatures[row], pages::CheckedValue(dialog_, GetControlId(row)));
}

void GPSAdvancedWrapper::RefreshAvailability() {
  if (Advanced() == nullptr) return;
  // Every row is first marked available, so the PJL row can then be switched on its own: rule
  // availability 1 disables it, and any other value enables it.
  ApplyAvailability(0);
  // Only the PJL job commands follow the rule.
  EnableControl(kPjlJobCommandsRow, Advanced()->GetAvailability() == 1 ? 0 : 1);
}
