/*
 * Keeps the dialog's staple controls and the Stapling value in step. On each click the five
 * staple-count buttons are made exclusive here, and then the whole set is read back into one
 * value. Loading maps the value back to one checked radio plus the angled box. The angled box is
 * enabled only for values 1 and 2, and only while the accessor allows a diagonal staple.
 */
#include "ui/pages/GStaplingOptionsWrapper.h"

#include <iterator>

#include "ui/framework/GSettingsView.h"
#include "ui/pages/GStaplingOptionsAccessor.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

namespace {

// The radio of each row (the angled box, row 1, is none) and its value.
constexpr int16_t kStapleRadioRows[] = {0, 2, 3, 4, 5};
constexpr int16_t kStapleRadioValues[] = {1, 3, 4, 5, 6};
constexpr int16_t kAngledRow = 1;

int16_t StapleRadioRow(int16_t value) {
  for (size_t i = 0; i < std::size(kStapleRadioValues); ++i) {
    if (kStapleRadioValues[i] == value) return kStapleRadioRows[i];
  }
  return 0;  // 2 (angled) and anything unknown: one staple
}

}  // namespace

GStaplingOptionsWrapper::GStaplingOptionsWrapper(GStaplingOptionsAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

void GStaplingOptionsWrapper::ReadControlIntoFeature() {
  if (Stapling() == nullptr || dialog_ == nullptr) return;
  int16_t value = GStaplingOptionsAccessor::kOneStaple;
  // The first checked radio in row order wins; with none checked, the value stays one staple.
  for (size_t i = 0; i < std::size(kStapleRadioRows); ++i) {
    if (IsDlgButtonChecked(dialog_, GetControlId(kStapleRadioRows[i])) != BST_CHECKED) continue;
    value = kStapleRadioValues[i];
    break;
  }
  // For example, the one-staple radio and the angled box both checked give 2, while row 3 checked
  // gives 4 whatever the angled box shows.
  if (value == GStaplingOptionsAccessor::kOneStaple &&
      IsDlgButtonChecked(dialog_, GetControlId(kAngledRow)) == BST_CHECKED) {
    value = GStaplingOptionsAccessor::kAngled;
  }
  Stapling()->SetValue(value);
}

// Callers check Stapling() for null before calling; this method does not.
void GStaplingOptionsWrapper::EnableAngled() {
  const int16_t value = Stapling()->GetValue();
  EnableControl(kAngledRow, Stapling()->DiagonalStapleAllowed() != 0 && (value == 1 || value == 2) ? 1 : 0);
}

void GStaplingOptionsWrapper::SetControlFromFeature(int force) {
  if (Stapling() == nullptr || dialog_ == nullptr || (force == 0 && Stapling()->HasChanged() == 0)) return;
  const int16_t value = Stapling()->GetValue();
  const int16_t checked = StapleRadioRow(value);
  for (int16_t row : kStapleRadioRows) CheckDlgButton(dialog_, GetControlId(row), row == checked ? BST_CHECKED : BST_UNCHECKED);
  // A stored 2 shows as angled only while a diagonal staple is still allowed; otherwise only the
  // one-staple radio is checked.
  const bool angled = value == GStaplingOptionsAccessor::kAngled && Stapling()->DiagonalStapleAllowed() != 0;
  CheckDlgButton(dialog_, GetControlId(kAngledRow), angled ? BST_CHECKED : BST_UNCHECKED);
  EnableAngled();
}

void GStaplingOptionsWrapper::RefreshAvailability() {
  if (Stapling() == nullptr) return;
  ApplyAvailability(kShownEnabled);
  EnableAngled();
}

int GStaplingOptionsWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED || dialog_ == nullptr) return 0;
  const int id = LOWORD(wParam);
  if (OwnsControl(static_cast<int16_t>(id)) == 0) return 0;
  if (id != GetControlId(kAngledRow)) {
    // The staple counts act as one radio group.
    for (int16_t row : kStapleRadioRows) {
      CheckDlgButton(dialog_, GetControlId(row), GetControlId(row) == id ? BST_CHECKED : BST_UNCHECKED);
    }
  }
  ReadControlIntoFeature();
  return 1;
}
