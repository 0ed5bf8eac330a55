/*
 * Owner-drawn tab strip. Bind attaches it to a dialog control and records that control's client
 * rectangle; Bind must come before any tab is added, since measuring reads the bound control. Each
 * label is measured once, in the GUI font, when added or renamed, and GetTabRect lays the tabs out
 * from those stored widths. Drawing and hit-testing both start from GetTabRect, where the selected
 * tab is raised and widened so that it overlaps its neighbours.
 */
#include "ui/pages/GTabStrip.h"

#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "win32/Dialog.h"

namespace {

constexpr int kFirstTabColourShadow = 16;     // COLOR_BTNSHADOW

constexpr int kFirstTabColourHighlight = 20;  // COLOR_BTNHIGHLIGHT

constexpr int kMinimumTabWidth = 42;

void FirstTabLine(HDC dc, int colour, int x0, int y0, int x1, int y1) {
  // A negative colour means black rather than a system colour. The old object is reselected before
  // the pen is deleted, so the DC never holds a deleted pen.
  HPEN pen = CreatePen(0, 1, colour < 0 ? RGB(0, 0, 0) : GetSysColor(colour));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// The tabs are measured and drawn in the dialog font.
class TabFont {
 public:
  // Restores the previous font on destruction; copying is deleted so that the restore happens
  // exactly once.
  explicit TabFont(HDC dc) : dc_(dc), old_(dc != nullptr ? SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT)) : nullptr) {}
  ~TabFont() {
    if (old_ != nullptr) SelectObject(dc_, old_);
  }
  TabFont(const TabFont&) = delete;
  TabFont& operator=(const TabFont&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

}  // namespace

void GTabStrip::Bind(HWND dialog, int controlId) {
  dialog_ = dialog;
  controlId_ = controlId;
  tabs_.clear();
  selected_ = 0;
  client_ = RECT{};
  GetClientRect(GetDlgItem(dialog, controlId), &client_);
}

int GTabStrip::MeasureTab(const RWWString& text) const {
  HWND control = GetDlgItem(dialog_, controlId_);
  HDC dc = GetDC(control);
  SIZE textSize{};
  SIZE blanks{};
  if (dc != nullptr) {
    TabFont font(dc);
    GetTextExtentPoint32W(dc, text.Data(), static_cast<int>(text.Length()), &textSize);
    GetTextExtentPoint32W(dc, u"    ", 4, &blanks);
    ReleaseDC(control, dc);
  }
  // Adds four blanks of padding with a floor of 42. For example, text 30 wide plus blanks 16 gives
  // 46, while text 20 wide gives 42. With no DC both widths are 0, so the floor applies.
  const int width = textSize.cx + blanks.cx;
  return width < kMinimumTabWidth ? kMinimumTabWidth : width;
}

int GTabStrip::TextHeight() const {
  HWND control = GetDlgItem(dialog_, controlId_);
  HDC dc = GetDC(control);
  SIZE size{};
  if (dc != nullptr) {
    TabFont font(dc);
    GetTextExtentPoint32W(dc, u"Ag", 2, &size);
    ReleaseDC(control, dc);
  }
  return static_cast<int>(size.cy);
}

int16_t GTabStrip::AddTab(const RWWString& text) {
  if (tabs_.size() >= static_cast<size_t>(kMaxTabs)) return -1;
  tabs_.push_back(Tab{text, MeasureTab(text)});
  return static_cast<int16_t>(tabs_.size() - 1);
}

void GTabStrip::RemoveTab(int16_t index) {
  if (index < 0 || index >= GetCount()) return;
  tabs_.erase(tabs_.begin() + index);
  // Clamps only when the selection falls past the end; for example, with three tabs and selection
  // 2, removing any tab leaves selection 1.
  if (selected_ >= GetCount()) selected_ = static_cast<int16_t>(GetCount() > 0 ? GetCount() - 1 : 0);
}

void GTabStrip::SetTabText(int16_t index, const RWWString& text) {
  if (index < 0 || index >= GetCount()) return;
  tabs_[static_cast<size_t>(index)] = Tab{text, MeasureTab(text)};
}

void GTabStrip::Select(int16_t index) {
  if (index >= 0 && index < GetCount()) selected_ = index;
}

void GTabStrip::GetTabRect(int16_t index, RECT* out) const {
  if (out == nullptr) return;
  *out = RECT{};
  if (index < 0 || index >= GetCount()) return;
  int before = 0;
  for (int16_t i = 0; i < index; ++i) before += tabs_[static_cast<size_t>(i)].width;
  const bool selected = index == selected_;
  const int width = tabs_[static_cast<size_t>(index)].width;
  // Unselected tabs sit 2 right and 2 down; the selected tab starts at the unshifted offset and is
  // 4 wider. For example, with widths 50 and 60 and tab 1 selected, tab 0 spans 2 to 52 and tab 1
  // spans 50 to 114.
  out->left = (selected ? 0 : 2) + before;
  out->top = selected ? 0 : 2;
  out->right = out->left + width + (selected ? 4 : 0);
  // All tabs share one bottom of 1.5 text heights plus 2; for example, text 16 high gives 26.
  out->bottom = TextHeight() * 3 / 2 + 2;
}

int16_t GTabStrip::HitTest() const {
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(GetDlgItem(dialog_, controlId_), &cursor);
  for (int16_t i = 0; i < GetCount(); ++i) {
    RECT tab{};
    GetTabRect(i, &tab);
    // Indices are tried in order, so where two tabs overlap the lower index wins.
    if (cursor.x >= tab.left && cursor.x < tab.right && cursor.y >= tab.top && cursor.y < tab.bottom) return i;
  }
  return selected_;
}

void GTabStrip::DrawTab(HDC dc, int16_t index, int focus) const {
  if (index < 0 || index >= GetCount()) return;
  RECT tab{};
  GetTabRect(index, &tab);
  const bool selected = index == selected_;
  // Clips to the control so that the last tab cannot draw past its right edge; unselected tabs
  // stop 2 short of it.
  const LONG limit = client_.right - (selected ? 0 : 2);
  if (tab.right > limit) tab.right = limit;
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  FillRect(dc, &tab, face);
  DeleteObject(face);
  FirstTabLine(dc, kFirstTabColourShadow, tab.right - 2, tab.top + 2, tab.right - 2, tab.bottom);
  FirstTabLine(dc, -1, tab.right - 2, tab.top + 1, tab.right - 1, tab.top + 2);
  FirstTabLine(dc, -1, tab.right - 1, tab.top + 2, tab.right - 1, tab.bottom);
  FirstTabLine(dc, kFirstTabColourHighlight, tab.left, tab.bottom - 1, tab.left, tab.top + 2);
  FirstTabLine(dc, kFirstTabColourHighlight, tab.left, tab.top + 2, tab.left + 2, tab.top);
  FirstTabLine(dc, kFirstTabColourHighlight, tab.left + 2, tab.top, tab.right - 2, tab.top);
  // Only unselected tabs draw a bottom edge. The selected tab's fill covers the strip's baseline
  // beneath it, which leaves that tab open to the panel.
  if (!selected) FirstTabLine(dc, kFirstTabColourHighlight, tab.left, tab.bottom - 1, tab.right, tab.bottom - 1);
  // The text, shortened from its end until it fits.
  TabFont font(dc);
  RWWString text = tabs_[static_cast<size_t>(index)].text;
  const LONG room = tab.right - tab.left - 6;
  SIZE size{};
  while (text.Length() > 0) {
    GetTextExtentPoint32W(dc, text.Data(), static_cast<int>(text.Length()), &size);
    if (size.cx <= room) break;
    text = RWWString(text.Data(), text.Length() - 1);
  }
  const int x = static_cast<int>(tab.left + (tab.right - tab.left - size.cx) / 2);
  ExtTextOutW(dc, x, tab.top + 3, 0, nullptr, text.Data(), static_cast<UINT>(text.Length()), nullptr);
  if (focus != 0) {
    const RECT ring{tab.left + 3, tab.top + 3, tab.right - 3, tab.bottom - 2};
    DrawFocusRect(dc, &ring);
  }
}

void GTabStrip::DrawStrip(HDC dc, const RECT& rect, int focus) const {
  const int bottom = TextHeight() * 3 / 2 + 2;
  FirstTabLine(dc, kFirstTabColourHighlight, rect.left, bottom - 1, rect.right, bottom - 1);
  for (int16_t i = 0; i < GetCount(); ++i) {
    if (i != selected_) DrawTab(dc, i, 0);
  }
  // Drawn last so that its wider rectangle covers the overlapping edges of its neighbours.
  DrawTab(dc, selected_, focus);
}

void GTabStrip::DrawItem(const DRAWITEMSTRUCT& item, int isTab, int focus) const {
  if (isTab != 0) {
    DrawStrip(item.hDC, item.rcItem, focus);
    return;
  }
  // The panel under the tabs.
  SetMapMode(item.hDC, MM_TEXT);
  // Draws the frame from 0,0 using only the item's size: shadow lines inside, black lines
  // outermost on the right and bottom, a highlight on the left, and no top line.
  const LONG width = item.rcItem.right - item.rcItem.left;
  const LONG height = item.rcItem.bottom - item.rcItem.top;
  FirstTabLine(item.hDC, kFirstTabColourShadow, width - 2, 0, width - 2, height - 2);
  FirstTabLine(item.hDC, kFirstTabColourShadow, 0, height - 2, width - 2, height - 2);
  FirstTabLine(item.hDC, -1, width - 1, 0, width - 1, height - 1);
  FirstTabLine(item.hDC, -1, 0, height - 1, width, height - 1);
  FirstTabLine(item.hDC, kFirstTabColourHighlight, 0, 0, 0, height - 1);
}

int GTabStrip::SelectNext() {
  // With no tabs the count less one is -1, so this returns 0.
  if (selected_ >= GetCount() - 1) return 0;
  ++selected_;
  return 1;
}

int GTabStrip::SelectPrevious() {
  if (selected_ <= 0) return 0;
  --selected_;
  return 1;
}
