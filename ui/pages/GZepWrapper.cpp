/*
 * Shows the Zep value as an On/Off pair of check boxes and writes the pair back to the accessor on
 * each click.
 */
#include "ui/pages/GZepWrapper.h"

#include "model/GAttributeComposite.h"
#include "ui/framework/GFeatureTipAccessor.h"
#include "ui/framework/GFeatureTipWrapper.h"
#include "ui/framework/GSettingsView.h"
#include "ui/pages/GZepAccessor.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

GZepWrapper::GZepWrapper(GZepAccessor* accessor, const GControlRow* table) : GWrapper(accessor, table) {}

// An unforced call does nothing when neither the Zep value nor the resolution changed. On is shown
// only when the value is kDetailsZepOn and the resolution index is not 1, so at index 1 Off is
// checked even when the stored value is on.
void GZepWrapper::SetControlFromFeature(int force) {
  auto* zep = static_cast<GZepAccessor*>(accessor_);
  if (zep == nullptr || dialog_ == nullptr || (force == 0 && zep->HasChanged() == 0)) return;
  const bool on = zep->GetValue() == pages::kDetailsZepOn && zep->GetResolutionIndex() != 1;
  pages::SetBox(dialog_, GetControlId(0), on);
  pages::SetBox(dialog_, GetControlId(1), !on);
}

void GZepWrapper::ReadControlIntoFeature() {
  auto* zep = static_cast<GZepAccessor*>(accessor_);
  // Writes kDetailsZepOn when On is checked and 0 otherwise; there is no third value.
  if (zep != nullptr && dialog_ != nullptr) zep->SetValue(pages::BoxChecked(dialog_, GetControlId(0)) ? pages::kDetailsZepOn : 0);
}

void GZepWrapper::RefreshAvailability() {
  if (accessor_ != nullptr) ApplyAvailability(accessor_->GetAvailability());
}

// Only clicks on this wrapper's own rows count. The clicked box is checked, the other is cleared,
// and the value is written at once.
int GZepWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (!pages::IsClick(message, wParam) || OwnsControl(static_cast<int16_t>(LOWORD(wParam))) == 0) return 0;
  // "On" and "Off" act as radios.
  pages::SetBox(dialog_, GetControlId(0), LOWORD(wParam) == GetControlId(0));
  pages::SetBox(dialog_, GetControlId(1), LOWORD(wParam) == GetControlId(1));
  ReadControlIntoFeature();
  return 1;
}
