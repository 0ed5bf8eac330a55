/*
 * Shows the booklet setting as a drop-down list whose entries carry item numbers as their data.
 * OnAttach binds the list to the control of the second row and fills it. SetControlFromFeature
 * refills it when the booklet setting or the paper size has changed. A selection change writes the
 * chosen item back through the accessor.
 */
#include "ui/pages/GBookletWrapper.h"

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "rw/RWWString.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GBookletAccessor.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

using namespace GFeatureIds;

GBookletWrapper::GBookletWrapper(GBookletAccessor* accessor, const GControlRow* table) : GWrapper(accessor, table) {}

GBookletAccessor* GBookletWrapper::Booklet() const { return static_cast<GBookletAccessor*>(GetAccessor()); }

void GBookletWrapper::OnAttach() {
  list_.Attach(dialog_, static_cast<int16_t>(GetControlId(1)));
  Fill();
}

// Rebuilds the list from ListItems and skips any item whose label string fails to load. It then
// selects the entry whose data matches the current value.
void GBookletWrapper::Fill() {
  if (Booklet() == nullptr || dialog_ == nullptr) return;
  list_.ResetContent();
  for (int16_t item : Booklet()->ListItems()) {
    RWWString label;
    if (LoadUIString(GBookletAccessor::LabelId(item), &label) == 0) continue;
    list_.AddStringWithData(label, item);
  }
  list_.SelectByItemData(Booklet()->GetValue());
}

void GBookletWrapper::SetControlFromFeature(int force) {
  // The list depends on the paper as well as on the booklet setting.
  if (Booklet() == nullptr ||
      (force == 0 && Booklet()->HasChanged() == 0 && pages::SettingChanged(Booklet()->GetSession(), kPaperSize) == 0)) {
    return;
  }
  Fill();
}

void GBookletWrapper::ReadControlIntoFeature() {
  if (Booklet() == nullptr) return;
  // With no selection the value written is 0, which turns booklet printing off.
  const int data = list_.GetCurSel() >= 0 ? list_.GetSelectedItemData() : 0;
  Booklet()->SetValue(static_cast<int16_t>(data));
}

void GBookletWrapper::RefreshAvailability() {
  if (Booklet() != nullptr) ApplyAvailability(Booklet()->GetAvailability());
}

int GBookletWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  // Only a selection change on the list control is handled; every other message returns 0.
  if (message != WM_COMMAND || LOWORD(wParam) != GetControlId(1) || HIWORD(wParam) != CBN_SELCHANGE) return 0;
  ReadControlIntoFeature();
  return 1;
}
