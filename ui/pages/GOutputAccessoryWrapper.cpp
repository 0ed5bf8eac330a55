/*
 * Binds two combo boxes of a dialog to a GOutputAccessoryAccessor: one lists the output
 * accessories and the other lists their modes. OnAttach fills the accessory list once. It keeps
 * the matching keys in keys_, and each item's data is its index into keys_. SetControlFromFeature
 * selects the item whose key matches the current accessory, refills the modes and enables the mode
 * rows. A selection change writes the accessory or the mode straight back through the accessor.
 * RefreshAvailability disables rows on top of the shared availability handling.
 */
#include "ui/pages/GOutputAccessoryWrapper.h"

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GPaperHandlingDevice.h"
#include "model/GSettingQuery.h"
#include "resources/StringIds.h"
#include "ui/pages/DisplayStringText.h"
#include "ui/pages/GOutputAccessoryAccessor.h"
#include "ui/pages/ValueNameIds.h"
#include "win32/Dialog.h"

namespace {

using namespace GFeatureIds;

// The auto-configuration state value that locks the mode; ModeChangeable compares against it.
constexpr int16_t kAutoConfigured = 2;

}  // namespace

GOutputAccessoryWrapper::GOutputAccessoryWrapper(GOutputAccessoryAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

GOutputAccessoryWrapper::~GOutputAccessoryWrapper() = default;

// Rebuilds the mode list from the accessor's option keys, and offers key 0 when there are none. A
// key whose name string is empty is skipped, so the list can be shorter than the keys or even
// empty.
void GOutputAccessoryWrapper::FillModes() {
  modes_.ResetContent();
  std::vector<int16_t> keys;
  Accessories()->GetOptionKeys(&keys);
  if (keys.empty()) keys.push_back(0);
  for (int16_t key : keys) {
    const RWWString name = UIStringOrEmpty(OutputDeviceKindNameId(key));
    if (name.Length() != 0) modes_.AddStringWithData(name, key);
  }
}

void GOutputAccessoryWrapper::OnAttach() {
  accessories_.Attach(dialog_, static_cast<int16_t>(GetControlId(0)));
  modes_.Attach(dialog_, static_cast<int16_t>(GetControlId(2)));
  if (Accessories() == nullptr) return;
  std::vector<RWWString> names;
  Accessories()->ListAccessories(&names, &keys_);
  accessories_.ResetContent();
  // Item data is the position in names, which ListAccessories fills alongside keys_.
  // ReadControlIntoFeature maps it back through keys_.
  for (size_t i = 0; i < names.size(); ++i) accessories_.AddStringWithData(names[i], static_cast<int>(i));
  FillModes();
}

// The mode may change only while the accessor has the mailbox-mode option and the
// auto-configuration state is not kAutoConfigured.
bool GOutputAccessoryWrapper::ModeChangeable() const {
  return Accessories()->HasOption(GOutputAccessoryAccessor::kMailboxMode) != 0 &&
         Accessories()->ReadValue(&kAutoConfigurationState) != kAutoConfigured;
}

void GOutputAccessoryWrapper::SetControlFromFeature(int force) {
  // Without force, nothing is redone unless the accessor reports that a refresh is needed.
  if (Accessories() == nullptr || (force == 0 && Accessories()->NeedsRefresh() == 0)) return;
  const RWCString current = Accessories()->GetAccessory();
  // Clearing the selection first leaves nothing selected when no key matches. With duplicate keys,
  // the last match wins.
  accessories_.SetCurSel(-1);
  for (size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == current) accessories_.SetCurSel(static_cast<int16_t>(i));
  }
  FillModes();
  modes_.SelectByItemData(Accessories()->GetMode());
  // Row 1 follows ModeChangeable alone. Row 2 also needs availability 0 and at least two options,
  // so a list with a single mode stays disabled.
  EnableControl(1, ModeChangeable() ? 1 : 0);
  EnableControl(2, ModeChangeable() && Accessories()->GetAvailability() == 0 &&
                           Accessories()->GetOptionCount() >= 2
                       ? 1
                       : 0);
}

void GOutputAccessoryWrapper::ReadControlIntoFeature() {
  if (Accessories() == nullptr) return;
  // A missing or out-of-range index stores an empty key: -1 from no selection, or 5 with four
  // keys, both store an empty RWCString.
  const int index = accessories_.GetSelectedItemData();
  Accessories()->SetAccessory(index >= 0 && static_cast<size_t>(index) < keys_.size() ? keys_[index] : RWCString());
}

int GOutputAccessoryWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Only combo box selection changes are handled here; every other message goes to GWrapper.
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE && Accessories() != nullptr) {
    if (LOWORD(wParam) == GetControlId(0)) {
      ReadControlIntoFeature();
      return 1;
    }
    if (LOWORD(wParam) == GetControlId(2)) {
      const int key = modes_.GetSelectedItemData();
      // With no item selected, the mode falls back to kMailboxMode.
      Accessories()->SetMode(static_cast<int16_t>(key >= 0 ? key : GOutputAccessoryAccessor::kMailboxMode));
      return 1;
    }
  }
  return GWrapper::OnMessage(message, wParam, lParam);
}

// After the shared handling, any nonzero availability disables the accessory and mode lists. With
// availability 0, the mode list is still disabled when there are fewer than two options.
void GOutputAccessoryWrapper::RefreshAvailability() {
  if (Accessories() == nullptr) return;
  const int16_t availability = Accessories()->GetAvailability();
  ApplyAvailability(availability);
  if (availability != 0) {
    EnableControl(0, 0);
    EnableControl(2, 0);
  } else if (Accessories()->GetOptionCount() < 2) {
    EnableControl(2, 0);
  }
}
