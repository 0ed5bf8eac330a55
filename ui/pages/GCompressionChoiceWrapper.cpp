/*
 * Maps the compression value onto two radio buttons. Row 0 checked means value 0, and row 1
 * checked means any other value. SetControlFromFeature writes the value to both buttons. A click
 * on either button sets both buttons explicitly and then reads them back into the setting.
 */
#include "ui/pages/GCompressionChoiceWrapper.h"

#include "ui/pages/GCompressionChoiceAccessor.h"
#include "win32/Dialog.h"

void GCompressionChoiceWrapper::SetControlFromFeature(int force) {
  if (Choice() == nullptr || dialog_ == nullptr || (force == 0 && Choice()->HasChanged() == 0)) return;
  const bool none = Choice()->GetValue() == GCompressionChoiceAccessor::kNone;
  CheckDlgButton(dialog_, GetControlId(0), none ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog_, GetControlId(1), none ? BST_UNCHECKED : BST_CHECKED);
}

void GCompressionChoiceWrapper::ReadControlIntoFeature() {
  if (Choice() == nullptr || dialog_ == nullptr) return;
  const bool none = IsDlgButtonChecked(dialog_, GetControlId(0)) == BST_CHECKED;
  Choice()->SetValue(none ? GCompressionChoiceAccessor::kNone : GCompressionChoiceAccessor::kRunLength);
}

void GCompressionChoiceWrapper::RefreshAvailability() {
  if (Choice() != nullptr) ApplyAvailability(Choice()->GetAvailability());
}

int GCompressionChoiceWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED || dialog_ == nullptr) return 0;
  const int id = LOWORD(wParam);
  if (id != GetControlId(0) && id != GetControlId(1)) return 0;
  // Both buttons are set from the clicked id rather than left to the dialog, so the read that
  // follows sees exactly one of them checked.
  CheckDlgButton(dialog_, GetControlId(0), id == GetControlId(0) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog_, GetControlId(1), id == GetControlId(1) ? BST_CHECKED : BST_UNCHECKED);
  ReadControlIntoFeature();
  return 1;
}
