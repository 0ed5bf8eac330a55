/*
 * Binds three check boxes, which act as one radio group, to the print-quality accessor.
 * SetControlFromFeature checks the row whose index equals the accessor's value and relabels the
 * second row. A click on any row unchecks the others and applies the matching preset at once
 * through ReadControlIntoFeature.
 */
#include "ui/pages/GPrintQualityWrapper.h"

#include "model/GAttributeComposite.h"
#include "rw/RWWString.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GPrintQualityAccessor.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

namespace {

// Double clicks count as well, so a quick second click on a box still selects it.
bool IsQualityRadioClick(UINT message, WPARAM wParam) {
  return message == WM_COMMAND && (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == BN_DOUBLECLICKED);
}

}  // namespace

GPrintQualityWrapper::GPrintQualityWrapper(GPrintQualityAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

void GPrintQualityWrapper::ReadControlIntoFeature() {
  if (Quality() == nullptr || dialog_ == nullptr) return;
  // When neither of the first two boxes is checked, the preset falls to kCustom whatever the third
  // box shows.
  int16_t preset = GPrintQualityAccessor::kCustom;
  if (IsDlgButtonChecked(dialog_, GetControlId(0)) == BST_CHECKED) {
    preset = GPrintQualityAccessor::kBest;
  } else if (IsDlgButtonChecked(dialog_, GetControlId(1)) == BST_CHECKED) {
    preset = GPrintQualityAccessor::kSecond;
  }
  Quality()->ApplyPreset(preset);
}

void GPrintQualityWrapper::SetControlFromFeature(int force) {
  if (Quality() == nullptr || dialog_ == nullptr) return;
  if (force != 0 || Quality()->HasChanged() != 0) {
    const int16_t value = Quality()->GetValue();
    for (int16_t row = 0; row < 3; ++row) {
      CheckDlgButton(dialog_, GetControlId(row), row == value ? BST_CHECKED : BST_UNCHECKED);
    }
  }
  // The second row's label is reloaded on every call, even when the checks are left alone, and is
  // cut to 127 characters like the tip text.
  RWWString label;
  LoadUIString(Quality()->GetPreset2LabelId(), &label);
  if (label.Length() > 127) label = RWWString(label.Data(), 127);
  SetDlgItemTextIfChanged(dialog_, GetControlId(1), label.Data());
}

void GPrintQualityWrapper::RefreshAvailability() { ApplyAvailability(kShownEnabled); }

int GPrintQualityWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (!IsQualityRadioClick(message, wParam) || dialog_ == nullptr) return 0;
  const int id = LOWORD(wParam);
  // Clicks on controls this wrapper does not own are left unhandled, so the checks change only
  // within its three rows.
  if (OwnsControl(static_cast<int16_t>(id)) == 0) return 0;
  // The three boxes act as one radio group.
  for (int16_t row = 0; row < 3; ++row) {
    CheckDlgButton(dialog_, GetControlId(row), GetControlId(row) == id ? BST_CHECKED : BST_UNCHECKED);
  }
  // Checking the boxes first matters, because ReadControlIntoFeature reads the preset back from
  // their states.
  ReadControlIntoFeature();
  return 1;
}
