/*
 * Each call looks the control up by id in its dialog at that moment and sends it the matching
 * combo-box message, so a GComboBox holds no handle of its own and can be attached before the
 * control exists. Item texts go through ReadBoxItemText, which sizes a buffer from the length
 * message before copying. The lookups by data and by text walk the items from index 0 and select
 * the first match. Wide and narrow texts pass through the model's string conversion.
 */
#include "ui/framework/GComboBox.h"

#include <algorithm>
#include <vector>

#include "model/GStringConversion.h"
#include "ui/framework/UIResources.h"
#include "win32/Dialog.h"
#include "win32/Gdi.h"
#include "win32/Window.h"

// Returns 0 before any message for a negative index, a missing dialog or a missing control; an
// error length is negative and fails the range check below. Example: a 12-character item gives
// length 12 and a zeroed 13-WCHAR buffer.
int ReadBoxItemText(HWND dialog, int controlId, UINT lengthMessage, UINT textMessage, int16_t index, RWWString* out) {
  if (index < 0 || dialog == nullptr || GetDlgItem(dialog, controlId) == nullptr) return 0;
  const LRESULT length = SendDlgItemMessageW(dialog, controlId, lengthMessage, static_cast<WPARAM>(index), 0);
  if (length < 0 || length > kMaxItemText) return 0;
  std::vector<WCHAR> buffer(static_cast<size_t>(length) + 1, 0);
  const LRESULT copied = SendDlgItemMessageW(dialog, controlId, textMessage, static_cast<WPARAM>(index),
                                             reinterpret_cast<LPARAM>(buffer.data()));
  if (copied < 0) return 0;
  // The copy count is capped at the measured length, so the result never reaches past the
  // characters the length message reported.
  if (out != nullptr) *out = RWWString(buffer.data(), static_cast<size_t>(std::min(copied, length)));
  return 1;
}

bool SameItemText(const RWWString& a, const RWWString& b) {
  // Lengths are compared first so std::equal never reads past the shorter text; two empty texts
  // match without touching Data().
  if (a.Length() != b.Length()) return false;
  return a.Length() == 0 || std::equal(a.Data(), a.Data() + a.Length(), b.Data());
}

void GComboBox::Attach(HWND dialog, int16_t controlId) {
  dialog_ = dialog;
  controlId_ = controlId;
}

LRESULT GComboBox::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
  // Without the control (no dialog, an id the dialog lacks) every answer is
  // the error value: the window manager's 0 would read as item 0.
  HWND control = dialog_ != nullptr ? GetDlgItem(dialog_, static_cast<uint16_t>(controlId_)) : nullptr;
  if (control == nullptr) return -1;
  return SendMessageW(control, message, wParam, lParam);
}

void GComboBox::ResetContent() { Send(CB_RESETCONTENT, 0, 0); }

int16_t GComboBox::GetCurSel() const { return static_cast<int16_t>(Send(CB_GETCURSEL, 0, 0)); }

int16_t GComboBox::SetCurSel(int16_t index) {
  // -1 travels as the all-ones WPARAM, as the window manager expects.
  return static_cast<int16_t>(Send(CB_SETCURSEL, static_cast<WPARAM>(static_cast<LONG_PTR>(index)), 0));
}

// A negative n is sent as 0.
void GComboBox::LimitText(int n) { Send(CB_LIMITTEXT, static_cast<WPARAM>(n > 0 ? n : 0), 0); }

int GComboBox::GetItemData(int16_t index) const {
  // A negative index is refused here so it is not widened into a huge WPARAM.
  if (index < 0) return CB_ERR;
  return static_cast<int>(Send(CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

int GComboBox::SetItemData(int16_t index, int data) {
  if (index < 0) return CB_ERR;
  // Every success result is folded into 0, so callers compare only against CB_ERR.
  return Send(CB_SETITEMDATA, static_cast<WPARAM>(index), data) == CB_ERR ? CB_ERR : 0;
}

int16_t GComboBox::GetCount() const {
  const LRESULT count = Send(CB_GETCOUNT, 0, 0);
  // An error (-1) reads as an empty box, and a count above 32767 cannot turn negative in 16 bits,
  // so index loops never run on a failed query.
  return static_cast<int16_t>(std::clamp<LRESULT>(count, 0, 0x7FFF));
}

int16_t GComboBox::AddString(const RWWString& text) {
  return static_cast<int16_t>(Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.Data())));
}

int16_t GComboBox::AddStringWithData(const RWWString& text, int data) {
  const int16_t index = AddString(text);
  // A negative result (CB_ERR, CB_ERRSPACE) means nothing was added, so no data lands on another
  // item.
  if (index >= 0) SetItemData(index, data);
  return index;
}

int GComboBox::SelectByItemData(int data) {
  const int16_t count = GetCount();
  // Linear scan from index 0; with duplicate data the lowest index wins.
  for (int16_t i = 0; i < count; ++i) {
    if (Send(CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) {
      SetCurSel(i);
      return 1;
    }
  }
  return 0;
}

int GComboBox::GetItemText(int16_t index, RWWString* out) const {
  return ReadBoxItemText(dialog_, static_cast<uint16_t>(controlId_), CB_GETLBTEXTLEN, CB_GETLBTEXT, index, out);
}

int GComboBox::SelectByText(const RWCString& text) {
  RWWString wanted;
  ToWideString(text, wanted);
  const int16_t count = GetCount();
  for (int16_t i = 0; i < count; ++i) {
    RWWString item;
    // An unreadable item ends the search with 0, so the items after it are never compared.
    if (GetItemText(i, &item) == 0) return 0;
    if (SameItemText(item, wanted)) {
      SetCurSel(i);
      return 1;
    }
  }
  return 0;
}

int GComboBox::GetSelectedItemData() const {
  const int16_t selected = GetCurSel();
  if (selected < 0) return -1;
  return GetItemData(selected);
}

int GComboBox::GetSelectedText(RWCString* out) const {
  const int16_t selected = GetCurSel();
  RWWString text;
  if (selected < 0 || GetItemText(selected, &text) == 0) return 0;
  if (out != nullptr) ToNarrowString(text, *out);
  return 1;
}

int GComboBox::GetEditText(RWWString* out) const {
  // Emptied first, so every failure path leaves an empty text.
  if (out != nullptr) *out = RWWString();
  HWND control = GetDlgItem(dialog_, static_cast<uint16_t>(controlId_));
  if (control == nullptr) return 0;
  const LRESULT length = SendMessageW(control, WM_GETTEXTLENGTH, 0, 0);
  // An empty edit field counts as failure, as does a length beyond kMaxItemText.
  if (length <= 0 || length > kMaxItemText) return 0;
  std::vector<WCHAR> buffer(static_cast<size_t>(length) + 1, 0);
  const int copied = GetWindowTextW(control, buffer.data(), static_cast<int>(buffer.size()));
  if (copied <= 0) return 0;
  if (out != nullptr) *out = RWWString(buffer.data(), static_cast<size_t>(copied));
  return 1;
}

int GComboBox::GetEditText(RWCString* out) const {
  if (out != nullptr) *out = RWCString();
  RWWString text;
  if (GetEditText(&text) == 0) return 0;
  RWCString narrow;
  // A failed conversion leaves *out empty rather than partly narrowed.
  if (ToNarrowString(text, narrow) == 0) return 0;
  if (out != nullptr) *out = narrow;
  return 1;
}

void GComboBox::SetEditText(const RWWString& text) { SetDlgItemTextIfChanged(dialog_, static_cast<uint16_t>(controlId_), text.Data()); }

void GComboBox::FitDropDownWidth() {
  HWND control = GetDlgItem(dialog_, static_cast<uint16_t>(controlId_));
  if (control == nullptr) return;
  HDC dc = GetDC(control);
  if (dc == nullptr) return;
  // Measured in the font the list shows its items in.
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0));
  // WM_GETFONT can answer null; the DC then keeps its default font and nothing is reselected.
  HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
  LONG widest = 0;
  const int16_t count = GetCount();
  for (int16_t i = 0; i < count; ++i) {
    RWWString text;
    // Unreadable items are skipped; with no readable item the width sent is 0.
    if (GetItemText(i, &text) == 0) continue;
    SIZE extent{};
    if (GetTextExtentPoint32W(dc, text.Data(), static_cast<int>(text.Length()), &extent) != FALSE)
      widest = std::max(widest, extent.cx);
  }
  // The previous font goes back into the DC before it is released.
  if (font != nullptr) SelectObject(dc, previous);
  ReleaseDC(control, dc);
  Send(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(widest), 0);
}
