/*
 * Binds the accessory combo box. OnAttach fills it with display names and keeps keys_ parallel,
 * using each item's index as its data. SetControlFromFeature selects the item whose key matches
 * the stored name. ReadControlIntoFeature stores the key of the selected item. A selection change
 * commits at once.
 */
#include "ui/pages/GInputAccessoryWrapper.h"

#include "model/GAttributeComposite.h"
#include "ui/framework/GSettingsView.h"
#include "ui/pages/GInputAccessoryAccessor.h"
#include "win32/Dialog.h"

GInputAccessoryWrapper::GInputAccessoryWrapper(GInputAccessoryAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

GInputAccessoryWrapper::~GInputAccessoryWrapper() = default;

void GInputAccessoryWrapper::OnAttach() {
  // The box is attached even when there is no accessor.
  accessories_.Attach(dialog_, static_cast<int16_t>(GetControlId(0)));
  if (Accessories() == nullptr) return;
  std::vector<RWWString> names;
  Accessories()->ListAccessories(&names, &keys_);
  accessories_.ResetContent();
  // Item data holds the index into keys_, so the key lookup survives any reordering of the list.
  for (size_t i = 0; i < names.size(); ++i) accessories_.AddStringWithData(names[i], static_cast<int>(i));
}

void GInputAccessoryWrapper::SetControlFromFeature(int force) {
  if (Accessories() == nullptr || (force == 0 && Accessories()->HasChanged() == 0)) return;
  const RWCString current = Accessories()->GetAccessory();
  // An unknown stored name leaves no selection. With duplicate keys, the last match wins.
  accessories_.SetCurSel(-1);
  for (size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == current) accessories_.SetCurSel(static_cast<int16_t>(i));
  }
}

void GInputAccessoryWrapper::ReadControlIntoFeature() {
  if (Accessories() == nullptr) return;
  const int index = accessories_.GetSelectedItemData();
  // No selection or a stale index writes nothing.
  if (index >= 0 && static_cast<size_t>(index) < keys_.size()) Accessories()->SetAccessory(keys_[index]);
}

int GInputAccessoryWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == GetControlId(0)) {
    // Other notifications from the list return 0 without reaching the base handler.
    if (HIWORD(wParam) != CBN_SELCHANGE) return 0;
    ReadControlIntoFeature();
    return 1;
  }
  return GWrapper::OnMessage(message, wParam, lParam);
}

void GInputAccessoryWrapper::RefreshAvailability() {
  if (Accessories() != nullptr) ApplyAvailability(Accessories()->GetAvailability());
}
