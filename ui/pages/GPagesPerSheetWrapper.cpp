/*
 * Drives the pages-per-sheet edit, its up-down arrows, the borders check box and the order list.
 * Typed numbers are snapped to one of the layouts in kLayouts before they are stored, and the
 * arrows step through that table instead of counting. At one page per sheet the details are
 * unchecked and disabled, and the stored order is reset to 0.
 */
#include "ui/pages/GPagesPerSheetWrapper.h"

#include <cstdio>

#include "resources/StringIds.h"
#include "rw/RWWString.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GPagesPerSheetAccessor.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

namespace {

// SnapToValid and NextValue both rely on this ascending order.
constexpr int16_t kLayouts[] = {1, 2, 4, 6, 9, 16};
constexpr int kReadLimit = 15;

}  // namespace

GPagesPerSheetWrapper::GPagesPerSheetWrapper(GPagesPerSheetAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

GPagesPerSheetAccessor* GPagesPerSheetWrapper::Pages() const {
  return static_cast<GPagesPerSheetAccessor*>(GetAccessor());
}

int16_t GPagesPerSheetWrapper::SnapToValid(int64_t n) {
  for (int16_t layout : kLayouts) {
    if (n == layout) return layout;
  }
  // A number between layouts rounds to a neighbour: 3 gives 4, 5 and 7 give 6, 8 to 12 give 9, and
  // 13 and up give 16. Zero and negatives give 1.
  if (n <= 0) return 1;
  if (n < 4) return 4;
  if (n < 8) return 6;
  if (n > 12) return 16;
  return 9;
}

int16_t GPagesPerSheetWrapper::NextValue(int16_t value, bool up) {
  constexpr int count = sizeof(kLayouts) / sizeof(kLayouts[0]);
  for (int i = 0; i < count; ++i) {
    if (kLayouts[i] != value) continue;
    // Wraps at both ends, so up from 16 gives 1 and down from 1 gives 16. A value not in the table
    // comes back unchanged.
    return kLayouts[up ? (i + 1) % count : (i + count - 1) % count];
  }
  return value;
}

void GPagesPerSheetWrapper::OnAttach() {
  if (HWND arrows = GetControl(1)) {
    SendMessageW(arrows, UDM_SETRANGE, 0, MAKELPARAM(16, 1));
    SendMessageW(arrows, UDM_SETPOS, 0, MAKELPARAM(1, 0));
  }
  orders_.Attach(dialog_, static_cast<int16_t>(GetControlId(5)));
  orders_.ResetContent();
  for (int16_t order : GPagesPerSheetAccessor::ListOrders()) {
    RWWString label;
    // Order labels sit at consecutive string ids starting from kRightThenDown, and an order whose
    // label does not load is left out of the list.
    if (LoadUIString(StringIds::kRightThenDown + order, &label) != 0) orders_.AddStringWithData(label, order);
  }
}

void GPagesPerSheetWrapper::EnableDetails(bool enable) {
  EnableControl(3, enable ? 1 : 0);
  EnableControl(4, enable ? 1 : 0);
  EnableControl(5, enable ? 1 : 0);
}

void GPagesPerSheetWrapper::SetControlFromFeature(int force) {
  if (Pages() == nullptr || dialog_ == nullptr || (force == 0 && Pages()->HasChanged() == 0)) return;
  const int16_t value = Pages()->GetValue();
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  SetDlgItemTextIfChanged(dialog_, GetControlId(0), RWWString(text).Data());
  if (value == 1) {
    CheckDlgButton(dialog_, GetControlId(3), BST_UNCHECKED);
    EnableDetails(false);
    // One page per sheet writes order 0 back to the settings, not only to the list.
    if (Pages()->GetOrder() != 0) Pages()->SetOrder(0);
  } else {
    EnableDetails(true);
    CheckDlgButton(dialog_, GetControlId(3), Pages()->GetBorders() == 1 ? BST_CHECKED : BST_UNCHECKED);
  }
  orders_.SelectByItemData(value == 1 ? 0 : Pages()->GetOrder());
}

void GPagesPerSheetWrapper::ReadControlIntoFeature() {
  if (Pages() == nullptr || dialog_ == nullptr) return;
  int64_t typed = 0;
  if (ReadDlgItemNumber(dialog_, GetControlId(0), kReadLimit, &typed) == 0) return;
  Pages()->SetValue(SnapToValid(typed));
  // When the typed number is 0 or 1, borders and order stay as stored, because
  // SetControlFromFeature disables them for a single page.
  if (typed > 1) {
    Pages()->SetBorders(IsDlgButtonChecked(dialog_, GetControlId(3)) == BST_CHECKED ? 1 : 0);
    Pages()->SetOrder(static_cast<int16_t>(orders_.GetCurSel() >= 0 ? orders_.GetSelectedItemData() : 0));
  }
}

void GPagesPerSheetWrapper::Step(bool up) {
  if (Pages() == nullptr) return;
  // Reading first keeps a number that was typed but not yet committed, so the step starts from its
  // snapped value.
  ReadControlIntoFeature();
  Pages()->SetValue(NextValue(Pages()->GetValue(), up));
  SetControlFromFeature(1);
}

void GPagesPerSheetWrapper::RefreshAvailability() {
  if (Pages() == nullptr) return;
  const int16_t availability = Pages()->GetAvailability();
  ApplyAvailability(availability);
  if (availability == 0) EnableDetails(Pages()->GetValue() != 1);
}

int GPagesPerSheetWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsPageLeaving(message, lParam) != 0) {
    ReadControlIntoFeature();
    return 1;
  }
  if (const NMUPDOWN* change = UpDownChange(message, lParam, 1)) {
    Step(change->iDelta > 0);
    return 1;
  }
  if (message == WM_VSCROLL) {
    SendMessageW(GetControl(0), EM_SETSEL, 0, 0);
    return 0;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == GetControlId(0)) {
    // EN_CHANGE stores without redrawing, so the text being typed is not replaced. EN_KILLFOCUS
    // also redraws, so a typed 5 shows as 6 once focus leaves.
    if (code == EN_CHANGE) {
      ReadControlIntoFeature();
      return 1;
    }
    if (code == EN_KILLFOCUS) {
      ReadControlIntoFeature();
      SetControlFromFeature(1);
      return 1;
    }
    return 0;
  }
  if (id == GetControlId(3) || id == GetControlId(5)) {
    if (code == BN_DOUBLECLICKED) {
      int64_t typed = 0;
      if (ReadDlgItemNumber(dialog_, GetControlId(0), kReadLimit, &typed) != 0 && typed == 1) EnableDetails(false);
      return 0;
    }
    // Codes 0 and 1 are BN_CLICKED from the check box and CBN_SELCHANGE from the list.
    if (code < 2) {
      ReadControlIntoFeature();
      return 1;
    }
  }
  return 0;
}
