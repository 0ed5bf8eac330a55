/*
 * Keeps the copies edit, its up-down and the singular or plural label in step with
 * GCopiesAccessor. The range and step are read once at construction, and the up-down, clamping and
 * stepping all use those cached values. The edit is written back when it loses focus or the page
 * is left, and each arrow click first reads the edit so typed text isn't lost.
 */
#include "ui/pages/GCopiesWrapper.h"

#include <algorithm>
#include <cstdio>

#include "rw/RWWString.h"
#include "ui/framework/GAboutFeature.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GCopiesAccessor.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

namespace {

// Limit handed to ReadDlgItemNumber when reading the edit.
constexpr int kCopiesReadLimit = 15;

}  // namespace

GCopiesWrapper::GCopiesWrapper(GCopiesAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table),
      maximum_(accessor != nullptr ? accessor->GetMaximum() : 0),
      minimum_(accessor != nullptr ? accessor->GetMinimum() : 0),
      step_(accessor != nullptr ? accessor->GetStep() : 0) {}

GCopiesAccessor* GCopiesWrapper::Copies() const { return static_cast<GCopiesAccessor*>(GetAccessor()); }

int16_t GCopiesWrapper::Clamp(int64_t value) const {
  // An inverted range collapses to minimum_. With 1..999, 1200 becomes 999 and 0 becomes 1.
  return static_cast<int16_t>(std::clamp<int64_t>(value, minimum_, std::max(minimum_, maximum_)));
}

void GCopiesWrapper::OnAttach() {
  HWND arrows = GetControl(1);
  if (arrows == nullptr || Copies() == nullptr) return;
  // UDM_SETRANGE takes the upper limit in the low word and the lower limit in the high word.
  SendMessageW(arrows, UDM_SETRANGE, 0, MAKELPARAM(maximum_, minimum_));
  SendMessageW(arrows, UDM_SETPOS, 0, MAKELPARAM(Copies()->GetRangeValue(), 0));
}

void GCopiesWrapper::SetControlFromFeature(int force) {
  // Without force the controls are rewritten only when the copies setting changed.
  if (Copies() == nullptr || dialog_ == nullptr || (force == 0 && Copies()->HasChanged() == 0)) return;
  const int16_t copies = Copies()->GetValue();
  char text[16];
  std::snprintf(text, sizeof text, "%d", copies);
  SetDlgItemTextIfChanged(dialog_, GetControlId(0), RWWString(text).Data());
  // Exactly one label shows: row 2 for one copy, row 3 for any other count.
  ShowControl(2, copies == 1 ? 1 : 0);
  ShowControl(3, copies == 1 ? 0 : 1);
}

void GCopiesWrapper::ReadControlIntoFeature() {
  int64_t value = 0;
  // Without the model's range the copies stay as they are.
  if (Copies() == nullptr || dialog_ == nullptr || Copies()->HasRange() == 0 ||
      ReadDlgItemNumber(dialog_, GetControlId(0), kCopiesReadLimit, &value) == 0)
    return;
  Copies()->SetValue(Clamp(value));
}

void GCopiesWrapper::RefreshAvailability() {
  if (Copies() == nullptr) return;
  const int16_t availability = Copies()->GetAvailability();
  // A model without a copies range shows the control disabled instead of enabled.
  ApplyAvailability(availability == kShownEnabled && Copies()->HasRange() == 0 ? kShownDisabled : availability);
}

void GCopiesWrapper::Step(int delta) {
  if (Copies() == nullptr || Copies()->HasRange() == 0) return;
  ReadControlIntoFeature();
  Copies()->SetValue(Clamp(static_cast<int64_t>(Copies()->GetValue()) + delta));
  SetControlFromFeature(1);
}

int GCopiesWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsPageLeaving(message, lParam) != 0) {
    ReadControlIntoFeature();
    return 1;
  }
  if (const NMUPDOWN* change = UpDownChange(message, lParam, 1)) {
    // A positive delta steps up by step_, and zero or a negative delta steps down. At 999 of
    // 1..999 with step 1, stepping up stays at 999.
    Step(change->iDelta >= 1 ? step_ : -step_);
    return 1;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == GetControlId(0) && HIWORD(wParam) == EN_KILLFOCUS) {
    ReadControlIntoFeature();
    // Unreadable text gives way to the stored value again.
    SetControlFromFeature(1);
    return 1;
  }
  // Scrolling collapses the edit's selection to its start.
  if (message == WM_VSCROLL) SendMessageW(GetControl(0), EM_SETSEL, 0, 0);
  return 0;
}
