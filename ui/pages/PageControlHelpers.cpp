/*
 * Thin helpers that read and write session settings through its views and wrap dialog check box
 * calls. Each one treats a null session as a missing value. Readers start from their fallback or 0
 * and keep it when there is no session.
 */
#include "ui/pages/PageControlHelpers.h"

#include <cstdio>

#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "win32/Dialog.h"
#include "win32/User.h"
#include "win32/Window.h"

namespace pages {

int16_t SettingValue(GUISession* session, int32_t id, int fallback) {
  int value = fallback;
  if (session != nullptr) session->GetSettingsView().GetInt(&id, &value);
  // The int read from the view is cast to int16_t on return.
  return static_cast<int16_t>(value);
}

void SetSettingValue(GUISession* session, int32_t id, int16_t value) {
  if (session != nullptr) session->GetSettingsView().SetInt(&id, value);
}

bool SettingChanged(GUISession* session, int32_t id) {
  return session != nullptr && session->GetSettingsView().HasChanged(&id) != 0;
}

int16_t UIStateValue(GUISession* session, int32_t id) {
  int value = 0;
  if (session != nullptr) session->GetUIStateView().GetInt(&id, &value);
  return static_cast<int16_t>(value);
}

int ModelValue(GUISession* session, int32_t id) {
  int value = 0;
  if (session != nullptr) session->GetModelView().GetInt(&id, &value);
  return value;
}

// Returns a view descended into the resolution section, or an empty view when there is no session
// or the descent fails.
GSettingsView DetailsResolutionView(GUISession* session) {
  if (session == nullptr) return GSettingsView();
  GSettingsView view = session->GetSettingsView();
  if (view.Descend(&GFeatureIds::kResolution) == 0) return GSettingsView();
  return view;
}

int DetailsReadIn(const GSettingsView& view, int32_t id, int fallback) {
  int value = fallback;
  // Whatever GetInt may have written on a failed read is replaced by the fallback.
  if (view.GetInt(&id, &value) == 0) value = fallback;
  return value;
}

bool BoxChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void SetBox(HWND dialog, int id, bool checked) { CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED); }

int16_t CheckedValue(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0; }

void CheckIfOne(HWND dialog, int id, int16_t value) {
  // Only exactly 1 checks the box; 2 or -1 leave it unchecked.
  CheckDlgButton(dialog, id, value == 1 ? BST_CHECKED : BST_UNCHECKED);
}

bool IsCheckCommand(UINT message, WPARAM wParam, int id) {
  return message == WM_COMMAND && LOWORD(wParam) == id && HIWORD(wParam) == BN_CLICKED;
}

bool IsClick(UINT message, WPARAM wParam) { return message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED; }

RWWString Text(int id) {
  RWWString text;
  LoadUIString(id, &text);
  return text;
}

// 16 chars hold any 32-bit int with its sign and terminator; -2147483648 needs 11.
RWWString Decimal(int value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", value);
  return RWWString(digits);
}

// Accepts digits only, so a sign, a blank or empty text gives 0, and *value is written only on
// success. The running value is capped at 0xFFFF after each digit, so "70000" gives 65535 and long
// digit strings cannot overflow.
int ParseUnsigned(const RWWString& text, long* value) {
  if (text.IsEmpty()) return 0;
  long v = 0;
  for (size_t i = 0; i < text.Length(); ++i) {
    const char16_t c = text.Data()[i];
    if (c < u'0' || c > u'9') return 0;
    v = v * 10 + (c - u'0');
    if (v > 0xFFFF) v = 0xFFFF;
  }
  *value = v;
  return 1;
}

}  // namespace pages
