/*
 * Edits the watermark's size through a text field and arrows. The model's size range, read once at
 * construction, bounds what the edit and the arrows may set. Every path ends by rewriting the
 * field from the stored size, so the field always shows what was kept.
 */
#include "ui/pages/GWMSizeWrapper.h"

#include <algorithm>

#include "model/GMedia.h"
#include "ui/framework/GFeatureTipWrapper.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GWatermarkAccessor.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

namespace {

constexpr int kSizeChars = 15;

}  // namespace

GWMSizeWrapper::GWMSizeWrapper(GWatermarkAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table), minimum_(accessor->GetSizeMinimum()), maximum_(accessor->GetSizeMaximum()) {}

GWMSizeWrapper::~GWMSizeWrapper() = default;

GWatermarkAccessor* GWMSizeWrapper::Marks() const { return static_cast<GWatermarkAccessor*>(accessor_); }

void GWMSizeWrapper::OnAttach() {
  // The wrapper steps the value itself; the arrows only report a direction.
  SendDlgItemMessageW(dialog_, GetControlId(1), UDM_SETRANGE, 0, MAKELPARAM(1, 0));
}

void GWMSizeWrapper::Show() {
  // Shown as unsigned 16-bit.
  SetDlgItemTextIfChanged(dialog_, GetControlId(0), pages::Decimal(static_cast<uint16_t>(Marks()->GetSize())));
}

void GWMSizeWrapper::SetControlFromFeature(int force) {
  if (force != 0 || Marks()->HasChanged() != 0) Show();
}

int GWMSizeWrapper::HasRange() const { return maximum_ >= 1 && maximum_ >= minimum_ ? 1 : 0; }

// Without a range, typed text is discarded by redisplaying the stored size.
void GWMSizeWrapper::ReadControlIntoFeature() {
  if (HasRange() == 0) {
    Show();
    return;
  }
  long value = 0;
  // A value outside 1 to maximum_ is rejected, not clamped; one below minimum_ is raised to it.
  // With minimum 8 and maximum 144, typing 5 stores 8, while typing 0 or 200 keeps the old size.
  if (pages::ParseUnsigned(GetDlgItemTextLimited(dialog_, GetControlId(0), kSizeChars), &value) != 0 && value >= 1 &&
      value <= maximum_)
    Marks()->SetSize(static_cast<int16_t>(std::max<long>(value, minimum_)));
  Show();
}

void GWMSizeWrapper::Step(int delta) {
  // Reads the edit first, so a typed value not yet committed is stepped from rather than lost.
  ReadControlIntoFeature();
  if (HasRange() == 0) return;
  const int v = Marks()->GetSize() + delta;
  // Kept within minimum_ to maximum_. For example, size 144 stepped up with maximum 144 stays 144.
  Marks()->SetSize(static_cast<int16_t>(v < minimum_ ? minimum_ : std::min<int>(v, maximum_)));
  Show();
}

int GWMSizeWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == GetControlId(0)) {
    if (HIWORD(wParam) != EN_KILLFOCUS) return 0;
    ReadControlIntoFeature();
    return 1;
  }
  if (message == WM_VSCROLL) {
    const int request = LOWORD(wParam);
    // SB_LINEUP (the up arrow) increases the size by one, and SB_LINEDOWN decreases it.
    if (request == SB_LINEUP) Step(1);
    else if (request == SB_LINEDOWN) Step(-1);
    else return 0;
    return 1;
  }
  if (message == WM_NOTIFY) {
    const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
    if (change == nullptr || change->hdr.code != UDN_DELTAPOS) return 0;
    // Only the sign of iDelta is used, so each notification steps by exactly one.
    Step(change->iDelta > 0 ? 1 : -1);
    return 1;
  }
  return 0;
}

void GWMSizeWrapper::RefreshAvailability() {
  const int16_t availability = Marks()->GetDetailsAvailability();
  // A shown-enabled row is greyed when there is no range; every other availability passes through
  // unchanged.
  ApplyAvailability(availability == kShownEnabled && HasRange() == 0 ? kShownDisabled : availability);
}
