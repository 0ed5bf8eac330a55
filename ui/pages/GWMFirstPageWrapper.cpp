/*
 * Ties the "First Page Only" check box to its accessor. Value 1 means checked, 0 means unchecked,
 * and 2 is written when no watermark is selected.
 */
#include "ui/pages/GWMFirstPageWrapper.h"

#include "driver/GSpoolerFormServices.h"
#include "model/GAttributeComposite.h"
#include "model/GValueAttribute.h"
#include "ui/framework/GSettingsView.h"
#include "ui/pages/GWMFirstPageAccessor.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"

GWMFirstPageWrapper::GWMFirstPageWrapper(GWMFirstPageAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

GWMFirstPageAccessor* GWMFirstPageWrapper::FirstPage() const { return static_cast<GWMFirstPageAccessor*>(accessor_); }

void GWMFirstPageWrapper::ReadControlIntoFeature() {
  // With no watermark selected, 2 is stored whatever the box shows.
  if (FirstPage()->IsWatermarkSelected() == 0) {
    FirstPage()->SetValue(2);
    return;
  }
  FirstPage()->SetValue(pages::BoxChecked(dialog_, GetControlId(0)) ? 1 : 0);
}

void GWMFirstPageWrapper::SetControlFromFeature(int force) {
  if (force == 0 && FirstPage()->HasChanged() == 0) return;
  // Values 0 and 2 both leave the box unchecked.
  CheckDlgButton(dialog_, GetControlId(0), FirstPage()->GetValue() == 1 ? BST_CHECKED : BST_UNCHECKED);
}

void GWMFirstPageWrapper::RefreshAvailability() {
  // A selection forces a re-sync from the stored value. Without one, the box is cleared and greyed
  // but the stored value is not rewritten.
  if (FirstPage()->IsWatermarkSelected() != 0) {
    SetControlFromFeature(1);
    ApplyAvailability(kShownEnabled);
    return;
  }
  CheckDlgButton(dialog_, GetControlId(0), BST_UNCHECKED);
  ApplyAvailability(kShownDisabled);
}
