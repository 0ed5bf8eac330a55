/*
 * Keeps a check box in step with a keyed 0/1 setting: a value of 1 checks the box, any other value
 * clears it, and reading back writes 1 for a checked box and 0 otherwise.
 */
#include "ui/pages/GQualityCheckWrapper.h"

#include "model/GAttributeComposite.h"
#include "ui/framework/GFeatureTipWrapper.h"
#include "ui/framework/GSettingsView.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"

GQualityCheckWrapper::GQualityCheckWrapper(GKeyedFeatureAccessor* accessor, const GControlRow* table, int16_t checkRow)
    : GWrapper(accessor, table), checkRow_(checkRow) {}

void GQualityCheckWrapper::SetControlFromFeature(int force) {
  auto* keyed = static_cast<GKeyedFeatureAccessor*>(accessor_);
  // With force 0 the box is touched only when the accessor reports a change, so an unforced
  // refresh leaves the user's click in place.
  if (keyed == nullptr || dialog_ == nullptr || (force == 0 && keyed->HasChanged() == 0)) return;
  pages::SetBox(dialog_, GetControlId(checkRow_), keyed->GetValue() == 1);
}

void GQualityCheckWrapper::ReadControlIntoFeature() {
  auto* keyed = static_cast<GKeyedFeatureAccessor*>(accessor_);
  if (keyed != nullptr && dialog_ != nullptr) keyed->SetValue(pages::BoxChecked(dialog_, GetControlId(checkRow_)) ? 1 : 0);
}

// Every refresh shows and enables the control, whatever the setting's state.
void GQualityCheckWrapper::RefreshAvailability() { ApplyAvailability(kShownEnabled); }
