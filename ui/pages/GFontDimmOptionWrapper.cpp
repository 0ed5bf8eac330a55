/*
 * Binds the three rows of the font DIMM switch to GFontDimmOptionAccessor. Every message reads the
 * checkbox into the feature, and the feature in turn sets the checkbox and the Configure button's
 * enabled state. Clicking either control can open the Configure Font DIMMs dialog, and the model's
 * support value shows or hides all three rows together.
 */
#include "ui/pages/GFontDimmOptionWrapper.h"

#include "model/GAttributeComposite.h"
#include "model/GValueAttribute.h"
#include "ui/framework/GFeatureTipAccessor.h"
#include "ui/framework/GFeatureTipWrapper.h"
#include "ui/framework/GSettingsView.h"
#include "ui/pages/GFontDimmOptionAccessor.h"
#include "ui/pages/GFontDimmsDialogWrapper.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

GFontDimmOptionWrapper::GFontDimmOptionWrapper(GFontDimmOptionAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

void GFontDimmOptionWrapper::OnAttach() {
  const bool supported = Dimms()->IsSupported() != 0;
  // Armed only when DIMMs are supported but switched off at attach time, so the next check opens
  // the configure dialog once.
  configureAtFirstCheck_ = supported && Dimms()->GetValue() == 0 ? 1 : 0;
  ShowControl(0, supported ? 1 : 0);
  ShowControl(1, supported ? 1 : 0);
  ShowControl(2, supported ? 1 : 0);
}

void GFontDimmOptionWrapper::ReadControlIntoFeature() {
  const bool supported = Dimms()->IsSupported() != 0;
  // An unsupported model always stores 0, whatever the box shows.
  Dimms()->SetValue(supported && pages::BoxChecked(dialog_, GetControlId(1)) ? 1 : 0);
}

void GFontDimmOptionWrapper::SetControlFromFeature(int force) {
  // Without force, nothing is redrawn unless the feature reports a change.
  if (force == 0 && Dimms()->HasChanged() == 0) return;
  if (Dimms()->IsOptionShown() == 0) {
    for (int16_t row = 0; row < 3; ++row) ShowControl(row, 0);
    return;
  }
  // When the group is shown but unsupported, the rows keep what OnAttach set.
  if (Dimms()->IsSupported() == 0) return;
  const bool installed = Dimms()->GetValue() == 1;
  pages::SetBox(dialog_, GetControlId(1), installed);
  EnableControl(2, installed ? 1 : 0);
}

void GFontDimmOptionWrapper::RefreshAvailability() {
  if (Dimms()->IsSupported() == 0) {
    ApplyAvailability(kHidden);
    return;
  }
  ApplyAvailability(Dimms()->GetAvailability());
  // Here Configure follows the stored value, not the checkbox.
  EnableControl(2, Dimms()->GetValue() == 1 ? 1 : 0);
}

void GFontDimmOptionWrapper::RunConfigureDialog() {
  GFontDimmsDialogWrapper::RunDialog(Dimms()->GetSession(), dialog_);
}

int GFontDimmOptionWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  // The box is read into the feature before any filtering, so every message, not just clicks,
  // keeps the feature in step with the checkbox.
  ReadControlIntoFeature();
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return 0;
  const int id = LOWORD(wParam);
  if (id == GetControlId(1)) {
    const bool checked = pages::BoxChecked(dialog_, GetControlId(1));
    EnableControl(2, checked ? 1 : 0);
    // The flag is cleared before the dialog runs, so later checks only enable Configure.
    if (checked && configureAtFirstCheck_ != 0) {
      configureAtFirstCheck_ = 0;
      RunConfigureDialog();
    }
  } else if (id == GetControlId(2)) {
    RunConfigureDialog();
  } else {
    return 0;
  }
  return 1;
}
