/*
 * Mirrors the accessor's first-page choice in a check box, which is checked exactly when the value
 * is 1. Each read of the box writes 1 or 0 back through the accessor, which also updates the
 * rest-of-document paper settings.
 */
#include "ui/pages/GDiffFirstPageWrapper.h"

#include "ui/framework/GSettingsView.h"
#include "ui/pages/GDiffFirstPageAccessor.h"
#include "win32/Dialog.h"

GDiffFirstPageWrapper::GDiffFirstPageWrapper(GDiffFirstPageAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

void GDiffFirstPageWrapper::SetControlFromFeature(int force) {
  auto* first = static_cast<GDiffFirstPageAccessor*>(accessor_);
  // Without force, the box is rewritten only after the accessor reports a change.
  if (first == nullptr || dialog_ == nullptr || (force == 0 && first->HasChanged() == 0)) return;
  CheckDlgButton(dialog_, GetControlId(0), first->GetValue() == 1 ? BST_CHECKED : BST_UNCHECKED);
}

void GDiffFirstPageWrapper::ReadControlIntoFeature() {
  auto* first = static_cast<GDiffFirstPageAccessor*>(accessor_);
  if (first != nullptr && dialog_ != nullptr) {
    first->SetValue(IsDlgButtonChecked(dialog_, GetControlId(0)) == BST_CHECKED ? 1 : 0);
  }
}

void GDiffFirstPageWrapper::RefreshAvailability() {
  if (accessor_ != nullptr) ApplyAvailability(accessor_->GetAvailability());
}
