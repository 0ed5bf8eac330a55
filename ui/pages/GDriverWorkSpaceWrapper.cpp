/*
 * Edits the driver work space, stored in hundredths, through an edit box and an up-down control:
 * Show writes the value as units, separator and two digits, ReadControlIntoFeature parses the text
 * back, and the spin buttons step it with wrap-around.
 */
#include "ui/pages/GDriverWorkSpaceWrapper.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "model/GAttributeComposite.h"
#include "model/GSettingQuery.h"
#include "model/GStringConversion.h"
#include "model/GValueAttribute.h"
#include "rw/RWCString.h"
#include "rw/RWWString.h"
#include "ui/framework/GFeatureTipWrapper.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GDriverWorkSpaceAccessor.h"
#include "ui/pages/GPaperSizeAccessor.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

GDriverWorkSpaceWrapper::GDriverWorkSpaceWrapper(GDriverWorkSpaceAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table),
      maximum_(accessor->GetMaximum()),
      minimum_(accessor->GetMinimum() != 0 ? accessor->GetMinimum() : static_cast<int16_t>(100)),
      step_(accessor->GetStep()) {}

void GDriverWorkSpaceWrapper::OnAttach() {
  // UDM_SETRANGE takes the upper limit in the low word and the lower limit in the high word.
  SendDlgItemMessageW(dialog_, GetControlId(1), UDM_SETRANGE, 0, MAKELPARAM(maximum_, minimum_));
  SendDlgItemMessageW(dialog_, GetControlId(0), EM_LIMITTEXT, kEditChars, 0);
}

void GDriverWorkSpaceWrapper::Show() {
  const int value = Space()->GetValue();
  RWCString separator;
  ToNarrowString(GPaperSizeAccessor::LocaleDecimalSeparator(), separator);
  char text[48];
  // For example 414 is shown as 4, the locale separator, then 14.
  std::snprintf(text, sizeof text, "%d%s%02d", value / 100, separator.Data(), value % 100);
  SetDlgItemTextIfChanged(dialog_, GetControlId(0), RWWString(text));
}

void GDriverWorkSpaceWrapper::SetControlFromFeature(int force) {
  // A hard disk change redraws too, since it can change the value shown.
  if (force == 0 && Space()->HasChanged() == 0 && Space()->HardDiskChanged() == 0) return;
  Show();
}

void GDriverWorkSpaceWrapper::ReadControlIntoFeature() {
  RWCString text;
  ToNarrowString(GetDlgItemTextLimited(dialog_, GetControlId(0), kEditChars), text);
  RWCString separator;
  ToNarrowString(GPaperSizeAccessor::LocaleDecimalSeparator(), separator);
  const std::string number = GPaperSizeAccessor::WithDecimalPoint(
      std::string(text.Data() != nullptr ? text.Data() : "", text.Length()),
      std::string(separator.Data() != nullptr ? separator.Data() : "", separator.Length()));
  // With a comma separator, "4,14" becomes 4.14, which scales to 414.5 and truncates to 414.
  const double x = std::strtod(number.c_str(), nullptr);
  const double scaled = x * 100.0 + 0.5;
  int value = scaled > 0 && scaled < 0x7FFF ? static_cast<int>(scaled) : -1;
  // Unparsable or out-of-range text falls back to the default.
  if (value < minimum_ || value > maximum_) value = Space()->GetDefaultWorkSpace();
  Space()->SetValue(static_cast<int16_t>(value));
}

int GDriverWorkSpaceWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == GetControlId(0)) {
    // Only losing focus commits the typed text; Show then rewrites it in the standard form.
    if (HIWORD(wParam) != EN_KILLFOCUS) return 0;
    ReadControlIntoFeature();
    Show();
    return 1;
  }
  if (const NMUPDOWN* change = UpDownChange(message, lParam, 1)) {
    // Typed text is committed first so the step starts from what the user sees.
    ReadControlIntoFeature();
    int value = Space()->GetValue() + (change->iDelta < 1 ? -step_ : step_);
    // Stepping past either end wraps to the other, e.g. below the minimum goes to the maximum.
    if (value < minimum_) value = maximum_;
    else if (value > maximum_) value = minimum_;
    Space()->SetValue(static_cast<int16_t>(value));
    Show();
    return 1;
  }
  if (message == WM_VSCROLL) {
    // A start of -1 clears the edit box's selection after a scroll.
    SendDlgItemMessageW(dialog_, GetControlId(0), EM_SETSEL, static_cast<WPARAM>(-1), 0);
    return 0;
  }
  return 0;
}
