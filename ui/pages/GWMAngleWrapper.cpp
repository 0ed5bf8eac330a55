/*
 * Maps the watermark's escapement onto three radio buttons, an angle edit and an up-down.
 * Escapement 1 means diagonal, 0 means horizontal, and any other value means a custom angle, which
 * the control writes as 4. The diagonal angle comes from the preview model's paper extent, so it
 * follows the current medium and orientation. Radio clicks, edit focus loss, up-down scrolling and
 * notifications each write straight back to the accessor.
 */
#include "ui/pages/GWMAngleWrapper.h"

#include <algorithm>
#include <cmath>

#include "ui/framework/GFeatureTipWrapper.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GPreviewModel.h"
#include "ui/pages/GWatermarkAccessor.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

namespace {

// The most characters read from the angle edit before parsing.
constexpr int kAngleChars = 15;

bool IsChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

}  // namespace

GWMAngleWrapper::GWMAngleWrapper(GWatermarkAccessor* accessor, const GControlRow* table) : GWrapper(accessor, table) {}

GWMAngleWrapper::~GWMAngleWrapper() = default;

GWatermarkAccessor* GWMAngleWrapper::Marks() const { return static_cast<GWatermarkAccessor*>(accessor_); }

// The result is atan(height / width) in degrees, truncated toward zero. For example, 8500 by 11000
// gives atan(1.294), about 52.3 degrees, so 52. A width of zero or less returns 0, which also
// avoids dividing by zero.
int16_t GWMAngleWrapper::DiagonalAngle(int width, int height) {
  if (width <= 0) return 0;
  constexpr double kPi = 3.14159265358979323846;
  return static_cast<int16_t>(std::atan(static_cast<double>(height) / width) * 180.0 / kPi);
}

int16_t GWMAngleWrapper::CurrentDiagonal() const {
  // The page as the preview draws it: its medium at the orientation.
  const GPreviewModel preview(Marks()->GetSession());
  int32_t width = 0;
  int32_t height = 0;
  preview.GetPaperExtent(width, height);
  return DiagonalAngle(width, height);
}

void GWMAngleWrapper::OnAttach() {
  // UDM_SETRANGE takes the upper limit in the low word and the lower limit in the high word. This
  // sets a range of 0 to 360 in which the up arrow increases the angle.
  SendDlgItemMessageW(dialog_, GetControlId(4), UDM_SETRANGE, 0, MAKELPARAM(kMaximum, kMinimum));
}

void GWMAngleWrapper::SetControlFromFeature(int force) {
  GWatermarkAccessor* marks = Marks();
  // Unless forced, the controls are rewritten only when a watermark member or the selection has
  // changed.
  if (force == 0 && marks->HasChanged() == 0) return;
  const int16_t escapement = marks->GetEscapement();
  CheckDlgButton(dialog_, GetControlId(0), escapement == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog_, GetControlId(1), escapement == 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog_, GetControlId(2), escapement != 0 && escapement != 1 ? BST_CHECKED : BST_UNCHECKED);
  // For diagonal or horizontal, the edit and the arrows are greyed. The edit shows the computed
  // diagonal or 0 rather than the stored custom angle.
  if (escapement == 1 || escapement == 0) {
    EnableControl(3, 0);
    EnableControl(4, 0);
    SetDlgItemTextIfChanged(dialog_, GetControlId(3), pages::Decimal(escapement == 1 ? CurrentDiagonal() : 0));
    return;
  }
  EnableControl(3, 1);
  EnableControl(4, 1);
  SendDlgItemMessageW(dialog_, GetControlId(4), UDM_SETPOS, 0, MAKELPARAM(marks->GetCustomAngle(), 0));
  SetDlgItemTextIfChanged(dialog_, GetControlId(3), pages::Decimal(marks->GetCustomAngle()));
}

void GWMAngleWrapper::ReadControlIntoFeature() {
  GWatermarkAccessor* marks = Marks();
  // Starts as the custom escapement (4), which applies when neither fixed choice is checked.
  int16_t escapement = 4;
  int16_t angle = marks->GetCustomAngle();
  if (IsChecked(dialog_, GetControlId(0))) {
    escapement = 1;
    angle = CurrentDiagonal();
  } else if (IsChecked(dialog_, GetControlId(1))) {
    escapement = 0;
    angle = 0;
  } else {
    // If the edit does not parse, the stored custom angle is kept. A parsed value is capped at
    // kMaximum, so typing 500 stores 360.
    long value = 0;
    if (pages::ParseUnsigned(GetDlgItemTextLimited(dialog_, GetControlId(3), kAngleChars), &value) != 0)
      angle = static_cast<int16_t>(std::min<long>(value, kMaximum));
  }
  marks->SetEscapement(escapement);
  marks->SetCustomAngle(angle);
}

int GWMAngleWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_VSCROLL) {
    if (reinterpret_cast<HWND>(lParam) != GetDlgItem(dialog_, GetControlId(4))) return 0;
    // Clears the edit's selection before the angle is read from the arrows.
    SendDlgItemMessageW(dialog_, GetControlId(3), EM_SETSEL, static_cast<WPARAM>(-1), 0);
    const LRESULT position = SendDlgItemMessageW(dialog_, GetControlId(4), UDM_GETPOS, 0, 0);
    // UDM_GETPOS returns the position in its low word. This is read as signed and kept within 0 to
    // 360.
    const int angle = std::clamp(static_cast<int>(static_cast<int16_t>(LOWORD(position))), 0, 360);
    Marks()->SetCustomAngle(static_cast<int16_t>(angle));
    // Any use of the arrows switches the escapement to custom.
    Marks()->SetEscapement(4);
    return 1;
  }
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Notifications from any control other than the up-down are left to other wrappers.
    if (header == nullptr || static_cast<int>(header->idFrom) != GetControlId(4)) return 0;
    ReadControlIntoFeature();
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (code == BN_CLICKED && (id == GetControlId(0) || id == GetControlId(1) || id == GetControlId(2))) {
    // The three choices act as one group of radio buttons.
    for (int16_t row = 0; row < 3; ++row)
      CheckDlgButton(dialog_, GetControlId(row), GetControlId(row) == id ? BST_CHECKED : BST_UNCHECKED);
    ReadControlIntoFeature();
    return 1;
  }
  if (id == GetControlId(3) && code == EN_KILLFOCUS) {
    ReadControlIntoFeature();
    return 1;
  }
  return 0;
}

void GWMAngleWrapper::RefreshAvailability() { ApplyAvailability(Marks()->GetDetailsAvailability()); }
