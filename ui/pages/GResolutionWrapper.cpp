/*
 * Fills the resolution combo box from the model's resolution list and writes the user's pick back.
 * Items carry their index as item data. The accessor's HasVariants picks which setter writes the
 * choice.
 */
#include "ui/pages/GResolutionWrapper.h"

#include "model/GAttributeComposite.h"
#include "rw/RWWString.h"
#include "ui/framework/GFeatureTipWrapper.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GResolutionAccessor.h"
#include "ui/pages/ValueNameIds.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

GResolutionWrapper::GResolutionWrapper(GResolutionAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

void GResolutionWrapper::OnAttach() {
  // The combo box must be attached before the first fill; later calls go through list_.
  list_.Attach(dialog_, static_cast<int16_t>(GetControlId(1)));
  SetControlFromFeature(1);
}

// The force flag is ignored: the list is rebuilt and reselected on every call.
void GResolutionWrapper::SetControlFromFeature(int) {
  if (Resolution() == nullptr || dialog_ == nullptr) return;
  list_.ResetContent();
  for (int16_t index : Resolution()->ListResolutions()) {
    RWWString label;
    // Indexes without a loadable label are left out of the list.
    if (LoadUIString(ResolutionNameId(index), &label) == 0) continue;
    if (list_.SelectByItemData(index) != 0) continue;  // listed already
    list_.AddStringWithData(label, index);
  }
  // Selects the current value last; if the value is not in the list, SelectByItemData finds no
  // item for it.
  list_.SelectByItemData(Resolution()->GetValue());
}

void GResolutionWrapper::ReadControlIntoFeature() {
  // With no selection, nothing is written.
  if (Resolution() == nullptr || list_.GetCurSel() < 0) return;
  const auto index = static_cast<int16_t>(list_.GetSelectedItemData());
  if (Resolution()->HasVariants() != 0) {
    Resolution()->SetResolutionWithVariant(index);
  } else {
    Resolution()->SetResolution(index);
  }
}

void GResolutionWrapper::RefreshAvailability() { ApplyAvailability(kShownEnabled); }

int GResolutionWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  // Only a selection change on the list (row 1) is handled; everything else returns 0 for other
  // wrappers.
  if (message != WM_COMMAND || LOWORD(wParam) != GetControlId(1) || HIWORD(wParam) != CBN_SELCHANGE) return 0;
  ReadControlIntoFeature();
  return 1;
}
