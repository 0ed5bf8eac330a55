/*
 * Implements the base control wrapper: a copy of a zero-terminated control table, a dialog handle
 * set by Attach, and cached visible and enabled states that gate the Win32 ShowWindow and
 * EnableWindow calls for each row. Attach resets the cached states. Refresh then runs the
 * subclass's RefreshAvailability and SetControlFromFeature, and the message handlers call
 * ReadControlIntoFeature. ApplyAvailability turns an availability value into ShowAll and
 * EnableAll. Those skip work when the same flag is already applied, and each row's call also
 * checks the accessor's access bit and the row's own feature. Until Attach stores a dialog,
 * GetControl yields null and every per-row call does nothing.
 */
#include "ui/framework/GWrapper.h"

#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/UIResources.h"
#include "win32/CompStui.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

GWrapper::GWrapper(GFeatureAccessor* accessor, const GControlRow* table) : accessor_(accessor) {
  if (table != nullptr) {
    // Copying stops at the first row whose control id is 0, so any rows after it are dropped.
    for (const GControlRow* row = table; row->controlId != 0; ++row) table_.push_back(*row);
  }
  // This end row is appended in every case, a null table included, so table_ always has at least
  // one entry and GetRowCount's size() - 1 cannot wrap below zero.
  table_.push_back(GControlRow{0, 0});
}

GWrapper::~GWrapper() { delete accessor_; }

void GWrapper::Attach(HWND dialog) {
  dialog_ = dialog;
  visible_ = 1;
  enabled_ = 1;
  showApplied_ = 0;
  enableApplied_ = 0;
  // OnAttach runs last, so a subclass already finds dialog_ set and the cached states reset.
  OnAttach();
}

void GWrapper::OnAttach() {}

void GWrapper::Refresh(int force) {
  RefreshAvailability();
  SetControlFromFeature(force);
}

int GWrapper::OnMessage(UINT message, WPARAM, LPARAM) {
  if (message != WM_COMMAND) return 0;
  ReadControlIntoFeature();
  return 1;
}

int GWrapper::OnComboSelectionChange(UINT message, WPARAM wParam) {
  if (message != WM_COMMAND || HIWORD(wParam) != CBN_SELCHANGE ||
      static_cast<int16_t>(LOWORD(wParam)) != static_cast<int16_t>(GetControlId(0))) {
    return 0;
  }
  ReadControlIntoFeature();
  return 1;
}

int16_t GWrapper::GetRowCount() const {
  // Rows are numbered with 16 bits.
  const size_t rows = table_.size() - 1;
  // Example: three rows plus the end row give size 4 and a count of 3. The clamp keeps the int16_t
  // row loops from overflowing.
  return static_cast<int16_t>(rows < 0x7FFF ? rows : 0x7FFF);
}

int GWrapper::GetControlId(int16_t row) const {
  // An out-of-range row yields 0, which GetControl treats as no control.
  if (row < 0 || row >= GetRowCount()) return 0;
  return table_[static_cast<size_t>(row)].controlId;
}

HWND GWrapper::GetControl(int16_t row) const {
  const int id = GetControlId(row);
  if (id == 0 || dialog_ == nullptr) return nullptr;
  return GetDlgItem(dialog_, id);
}

int GWrapper::OwnsWindow(HWND window) {
  // GetDlgItem gives null for a control the dialog lacks: a null window
  // must not pass for one of those.
  if (window == nullptr) return 0;
  for (int16_t row = 0; row < GetRowCount(); ++row) {
    if (GetControl(row) == window) return 1;
  }
  return 0;
}

int GWrapper::OwnsControl(int16_t controlId) {
  for (int16_t row = 0; row < GetRowCount(); ++row) {
    // Table ids are cut to 16 bits before comparing, as in OnComboSelectionChange.
    if (static_cast<int16_t>(table_[static_cast<size_t>(row)].controlId) == controlId) return 1;
  }
  return 0;
}

int GWrapper::IsSame(GWrapper* other) { return other == this ? 1 : 0; }

const GControlRow* GWrapper::GetControlTable() { return table_.data(); }

void GWrapper::SetRowFeature(int16_t row, int32_t featureId) {
  // A second call for the same row replaces its feature instead of adding a duplicate, so
  // RowFeatureMissing sees one entry per row.
  for (auto& entry : rowFeatures_) {
    if (entry.first == row) {
      entry.second = featureId;
      return;
    }
  }
  rowFeatures_.emplace_back(row, featureId);
}

int GWrapper::RowFeatureMissing(int16_t row) const {
  // Without an accessor no row counts as missing, and only the wrapper's flags decide.
  if (accessor_ == nullptr) return 0;
  for (const auto& entry : rowFeatures_) {
    if (entry.first == row) return accessor_->HoldsFeature(entry.second) == 0 ? 1 : 0;
  }
  return 0;
}

void GWrapper::ApplyAvailability(int16_t value) {
  // A control whose feature the settings lack would take a click and drop
  // it, and no rule gives a reason for it: the printer has no such setting,
  // so its controls are not shown.
  if (value == kShownEnabled || value == kShownDisabled) {
    // Accessors that are not keyed skip the presence check and keep the given value.
    const auto* keyed = dynamic_cast<const GKeyedFeatureAccessor*>(accessor_);
    if (keyed != nullptr && keyed->IsFeaturePresent() == 0) value = kHidden;
  }
  switch (value) {
    case kShownEnabled:
      ShowAll(1);
      EnableAll(1);
      break;
    case kShownDisabled:
      ShowAll(1);
      EnableAll(0);
      break;
    case kHidden:
      ShowAll(0);
      EnableAll(0);
      break;
    default:
      break;
  }
}

void GWrapper::EnableAll(int flag) {
  // The first call after Attach always goes through, because the applied flag is still clear.
  if (enableApplied_ != 0 && flag == enabled_) return;
  enableApplied_ = 1;
  // enabled_ is stored before the loop because EnableControl enables only while enabled_ is 1.
  // Otherwise EnableAll(1) after EnableAll(0) would leave every control disabled.
  enabled_ = flag;
  for (int16_t row = 0; row < GetRowCount(); ++row) EnableControl(row, flag);
}

void GWrapper::EnableControl(int16_t row, int flag) {
  // A user without permission to change the setting never gets the control.
  if (flag != 0 && accessor_ != nullptr && (accessor_->GetAccess() & 1) != 0) flag = 0;
  if (flag != 0 && RowFeatureMissing(row) != 0) flag = 0;
  HWND control = GetControl(row);
  if (control == nullptr) return;
  if (flag == 0) {
    EnableWindow(control, FALSE);
  } else if (enabled_ == 1) {
    EnableWindow(control, TRUE);
  }
}

void GWrapper::ShowAll(int flag) {
  if (showApplied_ != 0 && flag == visible_) return;
  showApplied_ = 1;
  // visible_ is stored before the loop for the same reason as enabled_ in EnableAll.
  visible_ = flag;
  for (int16_t row = 0; row < GetRowCount(); ++row) ShowControl(row, flag);
}

void GWrapper::ShowControl(int16_t row, int flag) {
  HWND control = GetControl(row);
  if (control == nullptr) return;
  // A missing row feature forces hiding, even on a visible wrapper.
  if (RowFeatureMissing(row) != 0) flag = 0;
  if (flag == 0) {
    ShowWindow(control, SW_HIDE);
  } else if (visible_ == 1) {
    ShowWindow(control, SW_SHOW);
  }
}

HWND GWrapper::GetDialogHwnd() { return dialog_; }

int GWrapper::ShowMessageBox(HWND owner, const RWWString& text, const RWWString& caption, int flags) {
  return UIMessageBox(owner, text, caption, flags);
}

const NMUPDOWN* GWrapper::UpDownChange(UINT message, LPARAM lParam, int16_t arrowsRow) const {
  if (message != WM_NOTIFY) return nullptr;
  // The cast is done only for WM_NOTIFY. An NMUPDOWN begins with its NMHDR, so hdr is valid to
  // read.
  const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
  if (change == nullptr || change->hdr.code != UDN_DELTAPOS || change->hdr.hwndFrom != GetControl(arrowsRow))
    return nullptr;
  return change;
}

int GWrapper::IsPageLeaving(UINT message, LPARAM lParam) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // The && order checks the message first, so the lParam of other messages is never read.
  return message == WM_NOTIFY && header != nullptr && header->code == PSN_KILLACTIVE ? 1 : 0;
}
