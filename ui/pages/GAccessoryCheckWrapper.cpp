/*
 * Mirrors a keyed accessor's value in a check box: checked for 1 and unchecked for any other
 * value, while reading the box back stores 1 or 0.
 */
#include "ui/pages/GAccessoryCheckWrapper.h"

#include "model/GAttributeComposite.h"
#include "ui/framework/GSettingsView.h"
#include "win32/Dialog.h"

GAccessoryCheckWrapper::GAccessoryCheckWrapper(GKeyedFeatureAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

void GAccessoryCheckWrapper::SetControlFromFeature(int force) {
  // Without force the box is left alone unless the accessor reports a change.
  if (Keyed() == nullptr || (force == 0 && Keyed()->HasChanged() == 0)) return;
  CheckDlgButton(dialog_, GetControlId(0), Keyed()->GetValue() == 1 ? BST_CHECKED : BST_UNCHECKED);
}

void GAccessoryCheckWrapper::ReadControlIntoFeature() {
  if (Keyed() != nullptr) Keyed()->SetValue(IsDlgButtonChecked(dialog_, GetControlId(0)) == BST_CHECKED ? 1 : 0);
}

void GAccessoryCheckWrapper::RefreshAvailability() {
  if (Keyed() != nullptr) ApplyAvailability(Keyed()->GetAvailability());
}
