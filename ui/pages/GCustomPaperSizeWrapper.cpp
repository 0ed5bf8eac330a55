/*
 * Runs one width or height field of the custom paper dialog: the edit, its up-down arrows and the
 * two unit labels. dimension_ chooses whether the accessor's width or height is read, bounded and
 * written. Values are unsigned integers in the accessor's unit, either hundredths of an inch or
 * micrometres. ParseSize and FormatSize convert between these values and the edit text using the
 * locale decimal separator. Text is read when the edit loses focus or an arrow is clicked, clamped
 * by Store and shown again, so the edit ends up showing the stored value.
 */
#include "ui/pages/GCustomPaperSizeWrapper.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "model/GCustomMediaSize.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GCustomPaperAccessor.h"
#include "ui/pages/GPaperSizeAccessor.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

namespace {

constexpr int kReadLimit = 15;  // characters of the edit that are read

// Each character at or above 0x80 becomes '?', so strtod only ever sees ASCII.
std::string Ascii(const RWWString& text) {
  std::string out;
  for (size_t i = 0; i < text.Length(); ++i) {
    const char16_t c = text.Data()[i];
    out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  }
  return out;
}

RWWString Wide(const std::string& text) { return RWWString(text.c_str()); }

// Reads at most limit characters. The 64-character buffer holds kReadLimit plus the terminator,
// and the copied count sets the string's length.
RWWString WindowText(HWND dialog, int id, int limit) {
  WCHAR buffer[64] = {};
  const UINT copied = GetDlgItemTextW(dialog, id, buffer, limit + 1);
  return RWWString(buffer, copied);
}

}  // namespace

GCustomPaperSizeWrapper::GCustomPaperSizeWrapper(GCustomPaperAccessor* accessor, const GControlRow* table,
                                                 Dimension dimension)
    : GWrapper(accessor, table), dimension_(dimension) {}

GCustomPaperSizeWrapper::~GCustomPaperSizeWrapper() = default;

GCustomPaperAccessor* GCustomPaperSizeWrapper::Papers() const { return static_cast<GCustomPaperAccessor*>(accessor_); }

uint32_t GCustomPaperSizeWrapper::Current() const {
  return dimension_ == kWidth ? Papers()->GetCurrentWidth() : Papers()->GetCurrentHeight();
}

uint32_t GCustomPaperSizeWrapper::Minimum() const {
  return dimension_ == kWidth ? Papers()->GetMinWidth() : Papers()->GetMinHeight();
}

uint32_t GCustomPaperSizeWrapper::Maximum() const {
  return dimension_ == kWidth ? Papers()->GetMaxWidth() : Papers()->GetMaxHeight();
}

// Clamps to the minimum first, then to the maximum when one is given. Example: low 300, high 1400
// and value 1500 store 1400. A maximum below the minimum is ignored, so low 5000, high 3000 and
// value 6000 store 6000.
void GCustomPaperSizeWrapper::Store(uint32_t value) {
  const uint32_t low = Minimum();
  const uint32_t high = Maximum();
  if (value < low) value = low;
  // A printer that names no largest paper bounds nothing from above.
  if (high != 0 && high >= low && value > high) value = high;
  if (dimension_ == kWidth) {
    Papers()->SetCurrentWidth(value);
  } else {
    Papers()->SetCurrentHeight(value);
  }
}

int GCustomPaperSizeWrapper::ParseSize(const RWWString& text, int32_t unit, const RWWString& separator,
                                       uint32_t* value) {
  // Only the first 15 characters are used. For inches, the text goes through
  // GPaperSizeAccessor::WithDecimalPoint with the locale separator before strtod reads it;
  // millimetre text is read as it is.
  std::string number = Ascii(text).substr(0, kReadLimit);
  if (unit != GCustomMediaSize::kMicrometre) number = GPaperSizeAccessor::WithDecimalPoint(number, Ascii(separator));
  // The number is read as a signed figure so that "-3" is a negative
  // number, not a huge unsigned one, and checked before it is converted.
  const char* begin = number.c_str();
  char* end = nullptr;
  const double figure = std::strtod(begin, &end);
  // Text that starts with no number is refused, and so are infinities, NaN and negatives.
  // Characters after the number are ignored, so "8.5in" reads as 8.5.
  if (end == begin || !std::isfinite(figure) || figure < 0) return 0;
  double scaled = 0;
  if (unit == GCustomMediaSize::kMicrometre) {
    // Millimetres lose their fraction before scaling: "210.7" gives 210 * 1000 = 210000
    // micrometres.
    scaled = std::floor(figure) * 1000.0;  // whole millimetres
  } else {
    // Inches round to the nearest hundredth: "8.5" gives floor(850.5) = 850, and "8.506" gives
    // 851.
    scaled = std::floor(figure * 100.0 + 0.5);
  }
  // Values above 4294967295 are refused, so they never wrap around.
  if (scaled > static_cast<double>(std::numeric_limits<uint32_t>::max())) return 0;
  *value = static_cast<uint32_t>(scaled);
  return 1;
}

RWWString GCustomPaperSizeWrapper::FormatSize(uint32_t value, int32_t unit, const RWWString& separator) {
  char text[48];
  if (unit == GCustomMediaSize::kMicrometre) {
    // Micrometres are rounded to the nearest millimetre, widened to 64 bits so that adding 500
    // cannot overflow: 210499 shows as 210 and 210500 as 211.
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>((static_cast<uint64_t>(value) + 500) / 1000));
    return Wide(text);
  }
  // Hundredths show as the whole part, the separator and two digits: 850 with "," shows as 8,50,
  // and 5 shows as 0,05.
  std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(value / 100));
  RWWString out = Wide(text);
  out.AppendText(separator.Data());
  std::snprintf(text, sizeof text, "%02lu", static_cast<unsigned long>(value % 100));
  out.AppendText(Wide(text).Data());
  return out;
}

void GCustomPaperSizeWrapper::Display() {
  if (dialog_ == nullptr || Papers() == nullptr) return;
  const int32_t unit = Papers()->GetUnit();
  const RWWString text = FormatSize(Current(), unit, GPaperSizeAccessor::LocaleDecimalSeparator());
  SetDlgItemTextIfChanged(dialog_, GetControlId(0), text.Data());
}

void GCustomPaperSizeWrapper::ParseEdit() {
  if (dialog_ == nullptr || Papers() == nullptr) return;
  const int32_t unit = Papers()->GetUnit();
  uint32_t value = 0;
  if (ParseSize(WindowText(dialog_, GetControlId(0), kReadLimit), unit, GPaperSizeAccessor::LocaleDecimalSeparator(),
                &value) != 0)
    Store(value);
  Display();
}

void GCustomPaperSizeWrapper::OnAttach() {
  HWND arrows = GetControl(1);
  // The up-down gets the range 0 to 1, so its own position is not the value. Clicks are handled
  // through UDN_DELTAPOS in OnMessage, which steps the stored value.
  if (arrows != nullptr) SendMessageW(arrows, UDM_SETRANGE, 0, 1);
  // Attaching always forces a full refresh.
  SetControlFromFeature(1);
}

void GCustomPaperSizeWrapper::SetControlFromFeature(int force) {
  if (Papers() == nullptr || (force == 0 && Papers()->HasChanged() == 0)) return;
  // The dialog works in 1/100 inch or in micrometres.
  int32_t unit = Papers()->GetUnit();
  if (unit == GCustomMediaSize::kTenThousandthInch) Papers()->SetUnit(GCustomMediaSize::kHundredthInch);
  if (unit == GCustomMediaSize::kMillimetre) Papers()->SetUnit(GCustomMediaSize::kMicrometre);
  unit = Papers()->GetUnit();
  // Rows 2 and 3 are the in. and mm. labels; exactly one of them is shown.
  ShowControl(2, unit != GCustomMediaSize::kMicrometre ? 1 : 0);
  ShowControl(3, unit == GCustomMediaSize::kMicrometre ? 1 : 0);
  Display();
}

void GCustomPaperSizeWrapper::ReadControlIntoFeature() {}

void GCustomPaperSizeWrapper::RefreshAvailability() {}

int GCustomPaperSizeWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (Papers() == nullptr) return 0;
  if (message == WM_COMMAND && LOWORD(wParam) == GetControlId(0)) {
    switch (HIWORD(wParam)) {
      // Text is taken only on leaving the edit, so a half-typed number is not clamped while the
      // user is typing.
      case EN_KILLFOCUS:
        ParseEdit();
        return 1;
      case EN_SETFOCUS:
        // Entering the edit selects all of its text.
        SendMessageW(GetControl(0), EM_SETSEL, 0, -1);
        return 0;
      default:
        return 0;
    }
  }
  if (message == WM_NOTIFY) {
    const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
    // Only a position change from this field's own up-down is handled.
    if (change == nullptr || change->hdr.code != UDN_DELTAPOS || change->hdr.hwndFrom != GetControl(1)) return 0;
    // Text typed but not yet taken is parsed first, so the step starts from it.
    ParseEdit();
    const int64_t step = change->iDelta > 0 ? 1 : -1;
    const int32_t unit = Papers()->GetUnit();
    int64_t value = static_cast<int64_t>(Current());
    if (unit == GCustomMediaSize::kMicrometre) {
      value += step * 1000;
    } else {
      // Inch fields step by 10 hundredths and then snap down to a tenth: 853 up gives 863 and then
      // 860; 853 down gives 843 and then 840.
      value += step * 10;
      value -= value % 10;  // the arrows move to whole tenths of an inch
    }
    // Working in int64_t lets a step below 0 or past the 32-bit maximum be clamped before Store
    // applies the printer's limits.
    if (value < 0) value = 0;
    if (value > static_cast<int64_t>(std::numeric_limits<uint32_t>::max())) value = std::numeric_limits<uint32_t>::max();
    Store(static_cast<uint32_t>(value));
    Display();
    return 1;
  }
  if (message == WM_VSCROLL) {
    // A scroll from the arrows collapses the edit's selection to its start.
    SendMessageW(GetControl(0), EM_SETSEL, 0, 0);
    return 0;
  }
  return 0;
}
