/*
 * Mirrors the Kiv value onto two boxes that exclude each other: value 1 checks the first box, and
 * any other value checks the second. A click on either box checks it, clears the other and writes
 * the first box's state back, so the feature only ever receives 0 or 1 from this wrapper.
 */
#include "ui/pages/GKivWrapper.h"

#include "model/GAttributeComposite.h"
#include "ui/framework/GFeatureTipAccessor.h"
#include "ui/framework/GFeatureTipWrapper.h"
#include "ui/framework/GSettingsView.h"
#include "ui/pages/GKivAccessor.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

GKivWrapper::GKivWrapper(GKivAccessor* accessor, const GControlRow* table) : GWrapper(accessor, table) {}

void GKivWrapper::SetControlFromFeature(int force) {
  auto* kiv = static_cast<GKivAccessor*>(accessor_);
  // Without force, an unchanged value leaves the boxes as they are.
  if (kiv == nullptr || dialog_ == nullptr || (force == 0 && kiv->HasChanged() == 0)) return;
  pages::SetBox(dialog_, GetControlId(0), kiv->GetValue() == 1);
  pages::SetBox(dialog_, GetControlId(1), kiv->GetValue() != 1);
}

void GKivWrapper::ReadControlIntoFeature() {
  auto* kiv = static_cast<GKivAccessor*>(accessor_);
  if (kiv != nullptr && dialog_ != nullptr) kiv->SetValue(pages::BoxChecked(dialog_, GetControlId(0)) ? 1 : 0);
}

void GKivWrapper::RefreshAvailability() {
  if (accessor_ != nullptr) ApplyAvailability(accessor_->GetAvailability());
}

int GKivWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  const int id = LOWORD(wParam);
  // Anything other than a click on one of the two boxes returns 0 and changes nothing.
  if (!pages::IsClick(message, wParam) || (id != GetControlId(0) && id != GetControlId(1))) return 0;
  pages::SetBox(dialog_, GetControlId(0), id == GetControlId(0));
  pages::SetBox(dialog_, GetControlId(1), id == GetControlId(1));
  ReadControlIntoFeature();
  return 1;
}
