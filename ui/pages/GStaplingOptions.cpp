/*
 * Builds and runs the Stapling Options dialog from three parts: an accessor over the Stapling
 * feature that also judges whether one angled staple fits, a wrapper that maps five staple radios
 * and an angled check box to and from that value, and a staple preview. The wrapper keeps the
 * radios exclusive by hand, writes the value back on every click, and enables the angled box only
 * for one staple, plain or angled, when paper and orientation allow it. Value 2 has no radio of
 * its own; it shows as the one-staple radio plus the checked angled box.
 */
#include "ui/pages/GStaplingOptions.h"

#include <iterator>

#include "model/GFeatureIds.h"
#include "resources/ControlIds.h"
#include "resources/DialogIds.h"
#include "resources/HelpIds.h"
#include "ui/framework/GModalDialog.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/pages/GStaplePreviewWrapper.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

using namespace GFeatureIds;

namespace {

using namespace ControlIds;
using namespace HelpIds;

// The radio of each row (the angled box, row 1, is none) and its value.
constexpr int16_t kStapleRadioRows[] = {0, 2, 3, 4, 5};
// Parallel to the rows table, index for index; for example, row 4's radio stores 5 and row 5's
// stores 6.
constexpr int16_t kStapleRadioValues[] = {1, 3, 4, 5, 6};
constexpr int16_t kAngledRow = 1;
constexpr int16_t kLegalPaper = 6;

// Searches the values table for the stored value and returns the row at the same index; for
// example, 4 gives row 3.
int16_t StapleRadioRow(int16_t value) {
  for (size_t i = 0; i < std::size(kStapleRadioValues); ++i) {
    if (kStapleRadioValues[i] == value) return kStapleRadioRows[i];
  }
  return 0;  // 2 (angled) and anything unknown: one staple
}

}  // namespace

GStaplingOptionsAccessor::GStaplingOptionsAccessor(GUISession* session) : GKeyedFeatureAccessor(session, &kStapling) {}

int GStaplingOptionsAccessor::HasChanged() {
  if (GKeyedFeatureAccessor::HasChanged() != 0) return 1;
  // Orientation counts too because DiagonalStapleAllowed depends on it, so a change there must
  // refresh the angled box.
  return session_ != nullptr && session_->GetSettingsView().HasChanged(&kOrientation) != 0 ? 1 : 0;
}

int GStaplingOptionsAccessor::DiagonalStapleAllowed() const {
  // When fitting is on (choice 1), the fitted-to size replaces the paper size.
  const int16_t paper = ReadValue(&kFitToOtherSizeChoice) == 1 ? ReadValue(&kTargetSizeChoice) : ReadValue(&kPaperSize);
  if (paper == kLegalPaper) return 0;
  int16_t orientation = ReadValue(&kOrientation);
  // Two and six pages per sheet turn the sheet.
  const int16_t pages = ReadValue(&kNUpChoice);
  // Any nonzero orientation becomes 0 and 0 becomes 90. For example, paper 1 at orientation 0 with
  // two pages per sheet counts as 90, so this returns 0.
  if (pages == 2 || pages == 6) orientation = orientation == 0 ? 90 : 0;
  const bool portraitPaper = paper == 1 || paper == 23;
  if (orientation == 0) return portraitPaper ? 1 : 0;
  if (orientation == 90 || orientation == 270) return portraitPaper ? 0 : 1;
  return 0;
}

GStaplingOptionsWrapper::GStaplingOptionsWrapper(GStaplingOptionsAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

void GStaplingOptionsWrapper::ReadControlIntoFeature() {
  if (Stapling() == nullptr || dialog_ == nullptr) return;
  int16_t value = GStaplingOptionsAccessor::kOneStaple;
  for (size_t i = 0; i < std::size(kStapleRadioRows); ++i) {
    if (IsDlgButtonChecked(dialog_, GetControlId(kStapleRadioRows[i])) != BST_CHECKED) continue;
    value = kStapleRadioValues[i];
    break;
  }
  // The angled box only refines one staple; when any other radio is checked, it is ignored.
  if (value == GStaplingOptionsAccessor::kOneStaple &&
      IsDlgButtonChecked(dialog_, GetControlId(kAngledRow)) == BST_CHECKED) {
    value = GStaplingOptionsAccessor::kAngled;
  }
  Stapling()->SetValue(value);
}

void GStaplingOptionsWrapper::EnableAngled() {
  const int16_t value = Stapling()->GetValue();
  EnableControl(kAngledRow, Stapling()->DiagonalStapleAllowed() != 0 && (value == 1 || value == 2) ? 1 : 0);
}

void GStaplingOptionsWrapper::SetControlFromFeature(int force) {
  if (Stapling() == nullptr || dialog_ == nullptr || (force == 0 && Stapling()->HasChanged() == 0)) return;
  const int16_t value = Stapling()->GetValue();
  const int16_t checked = StapleRadioRow(value);
  for (int16_t row : kStapleRadioRows) CheckDlgButton(dialog_, GetControlId(row), row == checked ? BST_CHECKED : BST_UNCHECKED);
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

int RunStaplingOptionsDialog(GUISession* session, HWND owner) {
  constexpr int16_t kStaplingDialog = DialogIds::kStaplingOptionsDialog;
  // The dialog has no help context of its own; the page's help covers it.
  constexpr int16_t kStaplingHelp = -1;
  // The order matters because each entry's index is the row number the tables above use; the {0,
  // 0} entry ends the table.
  static const GControlRow kRows[] = {{kOneStapleCheck, -1},
                                      {kAngledStapleCheck, -1},
                                      {kTwoStaplesCheck, -1},
                                      {kThreeStaplesCheck, -1},
                                      {kSixStaplesCheck, -1},
                                      {kCustomStaplesCheck, -1},
                                      {0, 0}};
  GModalDialog dialog(kStaplingDialog, session, 1, kStaplingHelp);
  dialog.AddWrapper(new GStaplingOptionsWrapper(new GStaplingOptionsAccessor(session), kRows));
  // The page as it will print, with the staples where the chosen pattern
  // puts them.
  static const GControlRow kPicture[] = {{GPreviewWrapper::kControl, kPreviewHelp}, {0, 0}};
  dialog.AddWrapper(new GStaplePreviewWrapper(new GStaplePreviewModel(session), kPicture));
  // Returns whatever DoModal returns; the Stapling button compares it with GModalDialog::kOk.
  return dialog.DoModal(owner, 1);
}
