/*
 * Binds the scale edit (row 0) and its scroll bar (row 2) to the scaling accessor. The range and
 * steps are copied from the accessor at construction, and OnAttach sets up the bar. The edit's
 * focus loss, scroll bar moves and notifications all write through Store, which clamps to the
 * range. Refresh then shows the result in both controls.
 */
#include "ui/pages/GScalingWrapper.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "driver/GSpoolerFormServices.h"
#include "model/GAttributeComposite.h"
#include "model/GSettingQuery.h"
#include "model/GValueAttribute.h"
#include "rw/RWWString.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GScalingAccessor.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

namespace {

// The thumb cannot reach the end of the scale's bar: a drop beyond this
// position means the user dragged it all the way.
constexpr int kThumbEnd = 390;

}  // namespace

// The page step is ten line steps; for example, a step of 1 moves the bar 10 per page click.
GScalingWrapper::GScalingWrapper(GScalingAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table),
      maximum_(accessor->GetMaximum()),
      minimum_(accessor->GetMinimum()),
      step_(accessor->GetStep()),
      page_(static_cast<int16_t>(accessor->GetStep() * 10)) {}

GScalingAccessor* GScalingWrapper::Scaling() const { return static_cast<GScalingAccessor*>(accessor_); }

void GScalingWrapper::OnAttach() {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  // SIF_DISABLENOSCROLL keeps the bar shown but disabled when the range cannot scroll.
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  info.nMin = minimum_;
  info.nMax = maximum_;
  info.nPage = static_cast<UINT>(page_);
  info.nPos = Scaling()->GetRangeValue();
  SetScrollInfo(GetControl(2), SB_CTL, &info, TRUE);
}

void GScalingWrapper::SetControlFromFeature(int force) {
  if (force == 0 && Scaling()->HasChanged() == 0) return;
  // While fitting is on, the edit shows the computed scale instead of the stored one.
  const int value = Scaling()->IsFitOn() != 0 ? Scaling()->GetEffectiveScale() : Scaling()->GetValue();
  int64_t shown = -1;
  // The edit is rewritten only when its text does not already read as the value.
  if (ReadDlgItemNumber(dialog_, GetControlId(0), kEditChars, &shown) == 0 || shown != value) {
    char digits[16];
    // Only the low 16 bits are formatted, as an unsigned number.
    std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(value) & 0xFFFFu);
    const RWWString text(digits);
    const std::u16string copy(text.Data(), text.Length());
    SetDlgItemTextW(dialog_, GetControlId(0), copy.c_str());
  }
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_POS;
  info.nPos = value;
  // The bar is redrawn at once only when the accessor's availability reads 0.
  SetScrollInfo(GetControl(2), SB_CTL, &info, Scaling()->GetAvailability() == 0 ? TRUE : FALSE);
}

void GScalingWrapper::Store(int value) {
  // Without the model's range the scale stays as it is.
  if (Scaling()->HasRange() == 0) return;
  // Example: with a range of 25 to 400, a typed 500 is stored as 400 and a typed 10 as 25.
  Scaling()->SetValue(static_cast<int16_t>(std::clamp(value, static_cast<int>(minimum_), static_cast<int>(maximum_))));
}

void GScalingWrapper::ReadControlIntoFeature() {
  HWND edit = GetControl(0);
  // A disabled edit is not read, so text left in it does not overwrite the scale.
  if (edit == nullptr || IsWindowEnabled(edit) == 0) return;
  int64_t value = 0;
  // Text that does not read as a number leaves the scale unchanged.
  if (ReadDlgItemNumber(dialog_, GetControlId(0), kEditChars, &value) == 0) return;
  // Huge numbers are cut to 0x7FFF before the narrowing cast, and Store then clamps them into
  // range.
  Store(static_cast<int>(std::min<int64_t>(value, 0x7FFF)));
}

void GScalingWrapper::RefreshAvailability() {
  const int16_t availability = Scaling()->GetAvailability();
  // A control that would be enabled is shown disabled while the model gives no range.
  ApplyAvailability(availability == kShownEnabled && Scaling()->HasRange() == 0 ? kShownDisabled : availability);
}

int GScalingWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == GetControlId(0)) {
    // The edit is read only when it loses focus, not on every keystroke.
    if (HIWORD(wParam) != EN_KILLFOCUS) return 0;
    ReadControlIntoFeature();
    Refresh(1);
    return 1;
  }
  if (message == WM_HSCROLL) {
    if (reinterpret_cast<HWND>(lParam) != GetControl(2) || GetControl(2) == nullptr) return 0;
    // Clears the edit's selection before the scroll changes its text.
    SendDlgItemMessageW(dialog_, GetControlId(0), EM_SETSEL, static_cast<WPARAM>(-1), 0);
    const int current = Scaling()->GetValue();
    // The thumb position is sign-extended from 16 bits.
    const int thumb = static_cast<int16_t>(HIWORD(wParam));
    int value = current;
    switch (LOWORD(wParam)) {
      // Line and page steps start from the stored value and may leave the range; Store clamps
      // them.
      case SB_LINELEFT: value = current - step_; break;
      case SB_LINERIGHT: value = current + step_; break;
      case SB_PAGELEFT: value = current - page_; break;
      case SB_PAGERIGHT: value = current + page_; break;
      // A drop past kThumbEnd snaps to the maximum; a drop anywhere else takes the thumb position
      // as is.
      case SB_THUMBPOSITION: value = thumb > kThumbEnd ? maximum_ : thumb; break;
      case SB_THUMBTRACK: value = thumb; break;
      // Any other scroll code, such as end-scroll, is not handled and returns 0.
      default: return 0;
    }
    Store(value);
    Refresh(1);
    return 1;
  }
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Only notifications from the wrapper's own controls are read.
    if (header == nullptr || !OwnsControl(static_cast<int16_t>(header->idFrom))) return 0;
    ReadControlIntoFeature();
    return 1;
  }
  return 0;
}
