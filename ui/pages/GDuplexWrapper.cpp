/*
 * Maps two check boxes onto GDuplexAccessor's three values. An unchecked row 0 gives 0; otherwise
 * row 1 picks 2 when checked and 1 when not. Repainting unchecks and disables row 1 while duplex
 * is off or a booklet is chosen. Availability comes from the accessor.
 */
#include "ui/pages/GDuplexWrapper.h"

#include "model/GAttributeComposite.h"
#include "ui/framework/GSettingsView.h"
#include "ui/pages/GDuplexAccessor.h"
#include "win32/Dialog.h"

GDuplexWrapper::GDuplexWrapper(GDuplexAccessor* accessor, const GControlRow* table) : GWrapper(accessor, table) {}

GDuplexAccessor* GDuplexWrapper::Duplex() const { return static_cast<GDuplexAccessor*>(GetAccessor()); }

void GDuplexWrapper::ReadControlIntoFeature() {
  // Nothing is read or written without both an accessor and a dialog.
  if (Duplex() == nullptr || dialog_ == nullptr) return;
  if (IsDlgButtonChecked(dialog_, GetControlId(0)) != BST_CHECKED) {
    Duplex()->SetValue(0);
    return;
  }
  Duplex()->SetValue(IsDlgButtonChecked(dialog_, GetControlId(1)) == BST_CHECKED ? 2 : 1);
}

void GDuplexWrapper::SetControlFromFeature(int force) {
  // Unless forced, the controls are repainted only when duplex or the booklet choice has changed.
  if (Duplex() == nullptr || dialog_ == nullptr || (force == 0 && Duplex()->HasChanged() == 0)) return;
  const int16_t value = Duplex()->GetValue();
  CheckDlgButton(dialog_, GetControlId(0), value != 0 ? BST_CHECKED : BST_UNCHECKED);
  // A booklet fixes the binding: "Flip Pages Up" is left off then.
  const bool flipAllowed = value != 0 && Duplex()->Booklet().GetValue() == 0;
  CheckDlgButton(dialog_, GetControlId(1), flipAllowed && value == 2 ? BST_CHECKED : BST_UNCHECKED);
  // With row 1 disabled and unchecked, a later read stores 1 whenever row 0 is checked.
  EnableControl(1, flipAllowed ? 1 : 0);
}

void GDuplexWrapper::RefreshAvailability() {
  if (Duplex() != nullptr) ApplyAvailability(Duplex()->GetAvailability());
}
