/*
 * Maps the orientation angle (0, 90, 180 or 270) onto the Portrait, Landscape and Rotate boxes.
 * Reading combines the checked orientation with the Rotate box into an angle, and flips the duplex
 * edge when the page turns between portrait and landscape. Setting checks the boxes from the angle
 * and enables Rotate only where it applies. Whether the model supports 180 degrees decides both
 * how a rotated portrait is read and whether Rotate stays enabled in portrait.
 */
#include "ui/pages/GOrientationWrapper.h"

#include "ui/framework/GAboutFeature.h"
#include "ui/framework/GSettingsView.h"
#include "ui/pages/GOrientationAccessor.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

namespace {

// Angles 0 and 180 count as portrait; every other angle counts as landscape.
bool IsPortrait(int angle) { return angle == 0 || angle == 180; }

}  // namespace

GOrientationWrapper::GOrientationWrapper(GOrientationAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

GOrientationAccessor* GOrientationWrapper::Orientation() const {
  return static_cast<GOrientationAccessor*>(GetAccessor());
}

void GOrientationWrapper::ReadControlIntoFeature() {
  if (Orientation() == nullptr || dialog_ == nullptr) return;
  const int16_t before = Orientation()->GetValue();
  const bool rotated = IsDlgButtonChecked(dialog_, GetControlId(2)) == BST_CHECKED;
  int16_t after = before;
  if (IsDlgButtonChecked(dialog_, GetControlId(1)) == BST_CHECKED) {
    // Landscape is 90, or 270 when Rotate is checked.
    after = rotated ? 270 : 90;
  } else if (IsDlgButtonChecked(dialog_, GetControlId(0)) == BST_CHECKED) {
    // A rotated portrait becomes 180 only if the model has media at 180; otherwise it is 0.
    after = rotated && Orientation()->IsOrientationAvailable(180) != 0 ? 180 : 0;
  }
  // Turning between portrait and landscape starts unrotated.
  if (before == 270 && after == 180) after = 0;
  // Example: going from 180 to Landscape with Rotate still checked gives 270, which becomes 90;
  // going from 270 to a rotated portrait gives 180, which becomes 0.
  if (before == 180 && after == 270) after = 90;
  if (after == before) return;
  Orientation()->SetValue(after);
  // The binding edge is swapped only when the page turns between portrait and landscape, not when
  // it is only rotated.
  if (IsPortrait(before) != IsPortrait(after)) Orientation()->SwapDuplexEdge();
}

void GOrientationWrapper::SetControlFromFeature(int force) {
  if (Orientation() == nullptr || dialog_ == nullptr || (force == 0 && Orientation()->HasChanged() == 0)) return;
  const int16_t angle = Orientation()->GetValue();
  const int portrait = GetControlId(0);
  const int landscape = GetControlId(1);
  const int rotate = GetControlId(2);
  // When 180 is available, Rotate stays enabled in both orientations.
  if (Orientation()->IsOrientationAvailable(180) != 0) {
    CheckDlgButton(dialog_, portrait, IsPortrait(angle) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog_, landscape, IsPortrait(angle) ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(dialog_, rotate, angle == 180 || angle == 270 ? BST_CHECKED : BST_UNCHECKED);
    EnableControl(2, 1);
  } else if (angle == 0) {
    CheckDlgButton(dialog_, portrait, BST_CHECKED);
    CheckDlgButton(dialog_, landscape, BST_UNCHECKED);
    CheckDlgButton(dialog_, rotate, BST_UNCHECKED);
    // Without 180, a portrait page at 0 cannot rotate, so Rotate is cleared and disabled.
    EnableControl(2, 0);
  } else {
    CheckDlgButton(dialog_, portrait, BST_UNCHECKED);
    CheckDlgButton(dialog_, landscape, BST_CHECKED);
    // Landscape keeps Rotate enabled even without 180, and it is checked only for 270.
    EnableControl(2, 1);
    CheckDlgButton(dialog_, rotate, angle == 270 ? BST_CHECKED : BST_UNCHECKED);
  }
}

int GOrientationWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND || dialog_ == nullptr || HIWORD(wParam) != BN_CLICKED) return 0;
  const int id = LOWORD(wParam);
  if (id == GetControlId(0) || id == GetControlId(1)) {
    CheckDlgButton(dialog_, GetControlId(0), id == GetControlId(0) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog_, GetControlId(1), id == GetControlId(1) ? BST_CHECKED : BST_UNCHECKED);
  } else if (id != GetControlId(2)) {
    // Clicks on other controls are not handled; a click on Rotate goes straight to reading the
    // controls.
    return 0;
  }
  ReadControlIntoFeature();
  return 1;
}

void GOrientationWrapper::RefreshAvailability() {
  if (Orientation() != nullptr) ApplyAvailability(Orientation()->GetAvailability());
}
