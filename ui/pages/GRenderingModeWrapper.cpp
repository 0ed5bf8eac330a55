/*
 * Drives the rendering mode radio group: rows 1 to 4 are the buttons for values 0 to 3 and row 0
 * is the group. Feature values are pushed into the buttons by SetControlFromFeature, and clicks
 * are read back through ReadControlIntoFeature, which writes the accessor. The accessor's
 * IsOffered decides whether the rows are shown at all.
 */
#include "ui/pages/GRenderingModeWrapper.h"

#include "model/GAttributeComposite.h"
#include "ui/framework/GFeatureTipWrapper.h"
#include "ui/framework/GSettingsView.h"
#include "ui/pages/GRenderingModeAccessor.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

GRenderingModeWrapper::GRenderingModeWrapper(GRenderingModeAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

void GRenderingModeWrapper::SetControlFromFeature(int force) {
  auto* mode = static_cast<GRenderingModeAccessor*>(accessor_);
  // Without force, nothing is redrawn unless the accessor reports a change.
  if (mode == nullptr || dialog_ == nullptr || (force == 0 && mode->HasChanged() == 0)) return;
  // When the mode is not offered, all five rows are hidden, but the buttons below are still set so
  // they match the value.
  if (mode->IsOffered() == 0) {
    for (int16_t row = 0; row < 5; ++row) ShowControl(row, 0);
  }
  int16_t value = mode->GetValue();
  // Any value outside 0 to 3 shows as the last button; for example, -1 or 7 checks row 4.
  if (value < 0 || value > 3) value = 3;
  for (int16_t radio = 0; radio < 4; ++radio) pages::SetBox(dialog_, GetControlId(static_cast<int16_t>(radio + 1)), radio == value);
}

void GRenderingModeWrapper::ReadControlIntoFeature() {
  auto* mode = static_cast<GRenderingModeAccessor*>(accessor_);
  if (mode == nullptr || dialog_ == nullptr) return;
  // Only the first three buttons are tested; when none of them is checked, the value falls back to
  // 3, the fourth button.
  int16_t value = 3;
  for (int16_t radio = 0; radio < 3; ++radio) {
    if (pages::BoxChecked(dialog_, GetControlId(static_cast<int16_t>(radio + 1)))) {
      value = radio;
      break;
    }
  }
  mode->SetValue(value);
}

void GRenderingModeWrapper::RefreshAvailability() {
  auto* mode = static_cast<GRenderingModeAccessor*>(accessor_);
  if (mode == nullptr) return;
  ApplyAvailability(mode->IsOffered() != 0 ? kShownEnabled : kHidden);
}

int GRenderingModeWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  const int id = LOWORD(wParam);
  // Only clicks on the group's buttons count; the group frame itself (row 0) and foreign controls
  // pass through with 0.
  if (!pages::IsClick(message, wParam) || id == GetControlId(0) || OwnsControl(static_cast<int16_t>(id)) == 0) return 0;
  // Unchecks every other button by hand so exactly the clicked one stays checked before it is
  // read.
  for (int16_t row = 1; row < 5; ++row) pages::SetBox(dialog_, GetControlId(row), GetControlId(row) == id);
  ReadControlIntoFeature();
  return 1;
}
