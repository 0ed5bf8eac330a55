/*
 * Binds the halftone group's nine dialog rows to a GHalftoneAccessor. The edits show values in
 * tenths, converted by ParseTenths and FormatTenths. Radio clicks, edit focus loss and arrow
 * presses all go through ReadControlIntoFeature, which writes mode and clamped values. They then
 * go through SetControlFromFeature(1), which redraws the boxes and texts from the stored values.
 * The step sizes are cached when the wrapper is built.
 */
#include "ui/pages/GHalftoneWrapper.h"

#include "model/GAttributeComposite.h"
#include "rw/RWWString.h"
#include "ui/framework/GFeatureTipAccessor.h"
#include "ui/framework/GFeatureTipWrapper.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GHalftoneAccessor.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

// A null accessor gives zero steps, so the arrows then leave the values unchanged.
GHalftoneWrapper::GHalftoneWrapper(GHalftoneAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table),
      frequencyStep_(accessor != nullptr ? accessor->FrequencyStep() : 0),
      angleStep_(accessor != nullptr ? accessor->AngleStep() : 0) {}

int GHalftoneWrapper::ParseTenths(const RWWString& text) {
  const size_t length = text.Length();
  if (length == 0) return -1;
  const WCHAR* chars = text.Data();
  size_t digits = 0;
  for (size_t i = 0; i < length; ++i) {
    // Any character other than a digit or a well-placed point, such as '-' or a space, rejects the
    // text with -1.
    if (chars[i] >= u'0' && chars[i] <= u'9') {
      ++digits;
      continue;
    }
    // The point may stand last or second to last only.
    if (chars[i] != u'.' || i + 2 < length) return -1;
  }
  // A lone "." has no digits and gives -1.
  if (digits == 0) return -1;
  // The number of the first five characters, in tenths.
  int whole = 0;
  int tenths = 0;
  bool afterPoint = false;
  for (size_t i = 0; i < length && i < 5; ++i) {
    if (chars[i] == u'.') {
      afterPoint = true;
    } else if (afterPoint) {
      tenths = chars[i] - u'0';
    } else {
      whole = whole * 10 + (chars[i] - u'0');
    }
  }
  // "12.5" yields whole 12 and tenths 5, so 125. "7" and "7." both yield 70. A sixth digit is
  // never read.
  return whole * 10 + tenths;
}

// 125 has tens 12, so text[1] is '1', text[2] is '2' and text[4] is '5', giving " 12.5". Unused
// leading places stay spaces, keeping five characters.
RWWString GHalftoneWrapper::FormatTenths(int value) {
  if (value <= 0) return RWWString("0.0");
  char text[6] = {' ', ' ', ' ', '.', '0', 0};
  const int tens = value / 10;
  if (tens >= 100) text[0] = static_cast<char>('0' + (tens / 100) % 10);
  if (tens >= 10) text[1] = static_cast<char>('0' + (tens / 10) % 10);
  if (tens >= 1) text[2] = static_cast<char>('0' + tens % 10);
  text[4] = static_cast<char>('0' + value % 10);
  return RWWString(text);
}

// Reads at most nine characters. Text that does not parse gives -1.
int GHalftoneWrapper::ReadTenths(int16_t row) const {
  WCHAR buffer[10] = {};
  GetDlgItemTextW(dialog_, GetControlId(row), buffer, 10);
  return ParseTenths(RWWString(buffer));
}

void GHalftoneWrapper::OnAttach() { SetControlFromFeature(1); }

// Comparing the parsed text with the stored value leaves the user's spelling alone when it already
// means the same number, as "12.5" against " 12.5".
void GHalftoneWrapper::SetControlFromFeature(int force) {
  if (Halftone() == nullptr || dialog_ == nullptr || (force == 0 && Halftone()->HasChanged() == 0)) return;
  if (Halftone()->Exists() == 0) {
    for (int16_t row = 0; row < 9; ++row) ShowControl(row, 0);
    return;
  }
  // Mode 1 checks the printer box, disables rows 2..7 (labels, edits, arrows) and clears the
  // custom box.
  const bool printer = Halftone()->GetMode() == 1;
  pages::SetBox(dialog_, GetControlId(0), printer);
  pages::SetBox(dialog_, GetControlId(1), !printer);
  for (int16_t row = 2; row < 8; ++row) EnableControl(row, printer ? 0 : 1);
  if (ReadTenths(3) != Halftone()->GetFrequency()) {
    SetDlgItemTextIfChanged(dialog_, GetControlId(3), FormatTenths(Halftone()->GetFrequency()).Data());
  }
  if (ReadTenths(6) != Halftone()->GetAngle()) {
    SetDlgItemTextIfChanged(dialog_, GetControlId(6), FormatTenths(Halftone()->GetAngle()).Data());
  }
}

// Choosing the printer's settings resets the values and redraws the edits before they are read.
// The reads below then write the defaults back through the clamp. In custom mode, text that gives
// -1 leaves the stored value as it was.
void GHalftoneWrapper::ReadControlIntoFeature() {
  if (Halftone() == nullptr || dialog_ == nullptr || Halftone()->Exists() == 0) return;
  if (pages::BoxChecked(dialog_, GetControlId(0))) {
    Halftone()->SetMode(1);
    Halftone()->Reset();
    SetControlFromFeature(1);
  } else {
    Halftone()->SetMode(0);
  }
  const int frequency = ReadTenths(3);
  if (frequency != -1) Halftone()->SetFrequency(frequency);
  const int angle = ReadTenths(6);
  if (angle != -1) Halftone()->SetAngle(angle);
}

void GHalftoneWrapper::RefreshAvailability() {
  if (Halftone() != nullptr) ApplyAvailability(Halftone()->GetAvailability());
}

// Reading the controls first makes typed but uncommitted text the base of the step. SetFrequency
// then clamps, so stepping past an end stays at that end.
void GHalftoneWrapper::StepFrequency(bool up) {
  ReadControlIntoFeature();
  Halftone()->SetFrequency(Halftone()->GetFrequency() + (up ? frequencyStep_ : -frequencyStep_));
  SetControlFromFeature(1);
}

void GHalftoneWrapper::StepAngle(bool up) {
  ReadControlIntoFeature();
  Halftone()->SetAngle(Halftone()->GetAngle() + (up ? angleStep_ : -angleStep_));
  SetControlFromFeature(1);
}

// Rows 4 and 7 are the arrows. A negative iDelta counts as up. WM_VSCROLL only clears the edits'
// selections and returns 0, so other handling still runs. In WM_COMMAND, radio buttons act on code
// 0 (BN_CLICKED) and edits act on EN_KILLFOCUS. A radio click checks its box and clears the other
// by hand before the round trip.
int GHalftoneWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (Halftone() == nullptr || dialog_ == nullptr) return 0;
  if (const NMUPDOWN* change = UpDownChange(message, lParam, 4)) {
    StepFrequency(change->iDelta < 0);
    return 1;
  }
  if (const NMUPDOWN* change = UpDownChange(message, lParam, 7)) {
    StepAngle(change->iDelta < 0);
    return 1;
  }
  if (message == WM_VSCROLL) {
    SendMessageW(GetControl(3), EM_SETSEL, 0, 0);
    SendMessageW(GetControl(6), EM_SETSEL, 0, 0);
    return 0;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  const bool radio = id == GetControlId(0) || id == GetControlId(1);
  const bool edit = id == GetControlId(3) || id == GetControlId(6);
  if (!radio && !edit) return 0;
  if (code != 0 && code != EN_KILLFOCUS) return 0;
  if (radio && code == 0) {
    pages::SetBox(dialog_, GetControlId(0), id == GetControlId(0));
    pages::SetBox(dialog_, GetControlId(1), id == GetControlId(1));
  }
  ReadControlIntoFeature();
  SetControlFromFeature(1);
  return 1;
}
