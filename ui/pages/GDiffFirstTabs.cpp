/*
 * Implements the Paper page's first-page choice, the strip of tabs that switches between
 * all-pages, first-page and other-pages settings, and the owner-drawn tab control that holds it.
 * GTabStrip keeps the tab texts, their measured widths and the selected index, and lays out and
 * draws the tabs with GDI in the dialog font. GDiffFirstTabsWrapper binds a strip to its control
 * and rebuilds the tabs from the accessor's state. It also subclasses the control window so that
 * arrow keys and focus changes reach it, and copies the strip's selection into the accessor's
 * page-tab value when a tab is clicked or drawn. TabWindowTable maps each subclassed window to its
 * wrapper for the shared window procedure.
 */
#include "ui/pages/GDiffFirstTabs.h"

#include <array>
#include <atomic>
#include <mutex>
#include <utility>

#include "model/GFeatureIds.h"
#include "resources/StringIds.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "win32/Dialog.h"

using namespace GFeatureIds;

namespace {

constexpr int kFirstTabColourShadow = 16;     // COLOR_BTNSHADOW
constexpr int kFirstTabColourHighlight = 20;  // COLOR_BTNHIGHLIGHT
// Narrowest tab width, in the same units as the measured text extents.
constexpr int kMinimumTabWidth = 42;
// The tab labels are loaded into 20-character buffers.
constexpr size_t kTabLabelLimit = 19;

// Labels longer than 19 characters are cut to 19.
RWWString FirstTabLabel(int id) {
  RWWString text;
  LoadUIString(id, &text);
  if (text.Length() > kTabLabelLimit) text = RWWString(text.Data(), kTabLabelLimit);
  return text;
}

void FirstTabLine(HDC dc, int colour, int x0, int y0, int x1, int y1) {
  // Draws one single-pixel line, in black for a negative colour index and otherwise in that system
  // colour. The old pen is selected back before the new one is deleted, because GDI objects should
  // not be deleted while selected into a DC.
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
  // Selects the stock GUI font into the DC for the object's lifetime and restores the previous
  // font on destruction. A null DC selects nothing. Copying is deleted so that the restore happens
  // only once.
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

// The subclassed tab windows and their wrappers, in 64 buckets by window.
class TabWindowTable {
 public:
  static TabWindowTable& Instance() {
    // The table is created on first use and never destroyed; a function-local static is
    // initialised once, even when the first calls are concurrent.
    static TabWindowTable* table = new TabWindowTable;
    return *table;
  }
  // Adding a window that is already present replaces its wrapper, so each window has at most one
  // entry.
  void Add(HWND window, GDiffFirstTabsWrapper* wrapper) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& bucket = buckets_[BucketOf(window)];
    for (auto& entry : bucket) {
      if (entry.first == window) {
        entry.second = wrapper;
        return;
      }
    }
    bucket.emplace_back(window, wrapper);
  }
  // An entry is removed only when both the window and the wrapper match, so a wrapper that was
  // replaced for a window cannot remove the newer entry.
  void Remove(HWND window, const GDiffFirstTabsWrapper* wrapper) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& bucket = buckets_[BucketOf(window)];
    for (size_t i = 0; i < bucket.size(); ++i) {
      if (bucket[i].first == window && bucket[i].second == wrapper) {
        bucket.erase(bucket.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
  }
  GDiffFirstTabsWrapper* Find(HWND window) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& entry : buckets_[BucketOf(window)])
      if (entry.first == window) return entry.second;
    return nullptr;
  }
  // The procedure every tab window had before it was subclassed; all of
  // them are owner-drawn buttons, so one slot serves them all.
  std::atomic<WNDPROC> previous{nullptr};

 private:
  // The bucket is the handle value shifted right by 4, modulo 64; for example 0x1234 gives 0x123 %
  // 64 = 35.
  static size_t BucketOf(HWND window) { return (reinterpret_cast<uintptr_t>(window) >> 4) % 64; }
  std::mutex mutex_;
  std::array<std::vector<std::pair<HWND, GDiffFirstTabsWrapper*>>, 64> buckets_;
};

}  // namespace

// ---- GDiffFirstPageAccessor ----

GDiffFirstPageAccessor::GDiffFirstPageAccessor(GUISession* session)
    : GKeyedFeatureAccessor(session, &kUseDiffFirstPageChoice) {
  // When the choice is off at construction, the rest-of-document settings are brought into line at
  // once.
  if (session_ != nullptr && GetValue() == 0) RestFollowsFirst();
}

void GDiffFirstPageAccessor::RestFollowsFirst() {
  GSettingsView settings = session_->GetSettingsView();
  settings.SetInt(&kInputBinRest, ReadValue(&kInputBin));
  RWWString type;
  settings.GetString(&kMediaType, &type);
  settings.SetString(&kMediaTypeRest, type);
}

int16_t GDiffFirstPageAccessor::GetAvailability() {
  return ReadValue(&kTabbedPaperLayout) == 1 && ReadValue(&kPaperPageTab) != 0 ? GWrapper::kHidden
                                                                                : GWrapper::kShownEnabled;
}

int GDiffFirstPageAccessor::SetValue(int16_t value) {
  if (session_ == nullptr) return 0;
  const int result = GKeyedFeatureAccessor::SetValue(value);
  // Outside the tabbed layout, turning the choice off resets the stored page tab to 0; the rest's
  // bin and type are then copied again whatever the value.
  if (ReadValue(&kTabbedPaperLayout) != 1 && value == 0) session_->GetUIStateView().SetInt(&kPaperPageTab, 0);
  RestFollowsFirst();
  return result;
}

// ---- GDiffFirstPageWrapper ----

GDiffFirstPageWrapper::GDiffFirstPageWrapper(GDiffFirstPageAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

void GDiffFirstPageWrapper::SetControlFromFeature(int force) {
  auto* first = static_cast<GDiffFirstPageAccessor*>(accessor_);
  if (first == nullptr || dialog_ == nullptr || (force == 0 && first->HasChanged() == 0)) return;
  CheckDlgButton(dialog_, GetControlId(0), first->GetValue() == 1 ? BST_CHECKED : BST_UNCHECKED);
}

void GDiffFirstPageWrapper::ReadControlIntoFeature() {
  auto* first = static_cast<GDiffFirstPageAccessor*>(accessor_);
  if (first != nullptr && dialog_ != nullptr) {
    first->SetValue(IsDlgButtonChecked(dialog_, GetControlId(0)) == BST_CHECKED ? 1 : 0);
  }
}

void GDiffFirstPageWrapper::RefreshAvailability() {
  if (accessor_ != nullptr) ApplyAvailability(accessor_->GetAvailability());
}

// ---- GDiffFirstTabsAccessor ----

GDiffFirstTabsAccessor::GDiffFirstTabsAccessor(GUISession* session)
    : GKeyedFeatureAccessor(session, &kPaperPageTab), tabMode_(2) {
  // The tab mode defaults to 2 and is replaced by the stored setting when one exists. The page tab
  // is created as 0 in the UI state when it is missing.
  if (session_ == nullptr) return;
  session_->GetUIStateView().AddIntIfMissing(0, &kPaperPageTab);
  int mode = 0;
  if (session_->GetSettingsView().GetInt(&kDiffFirstTabMode, &mode) != 0) tabMode_ = static_cast<int16_t>(mode);
}

int GDiffFirstTabsAccessor::HasChanged() {
  if (session_ == nullptr) return 0;
  // A change to either the first-page choice or the page tab counts, since both decide which tabs
  // exist and which one is selected.
  return session_->GetSettingsView().HasChanged(&kUseDiffFirstPageChoice) != 0 ||
                 session_->GetSettingsView().HasChanged(&kPaperPageTab) != 0
             ? 1
             : 0;
}

int GDiffFirstTabsAccessor::IsDiffFirstPage() const { return ReadValue(&kUseDiffFirstPageChoice) == 1 ? 1 : 0; }

void GDiffFirstTabsAccessor::ResetBackCover() {
  if (session_ == nullptr) return;
  GSettingsView settings = session_->GetSettingsView();
  // Only when the settings hold a back-cover choice is it turned off and its tray set to the first
  // page's input bin.
  if (settings.Contains(&kBackCoverChoice) == 0) return;
  settings.SetInt(&kBackCoverChoice, 0);
  settings.SetInt(&kBackCoverTrayChoice, ReadValue(&kInputBin));
}

// ---- GTabStrip ----

void GTabStrip::Bind(HWND dialog, int controlId) {
  // Binding starts an empty strip with tab 0 selected. It records the control's client rectangle,
  // which DrawTab uses as the right-hand limit.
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
  // The width is the label plus four blanks, and at least kMinimumTabWidth: a 50-pixel label with
  // 12-pixel blanks gives 62, while a 20-pixel label gives 42. Without a DC both extents stay 0,
  // so the minimum is used.
  const int width = textSize.cx + blanks.cx;
  return width < kMinimumTabWidth ? kMinimumTabWidth : width;
}

int GTabStrip::TextHeight() const {
  HWND control = GetDlgItem(dialog_, controlId_);
  HDC dc = GetDC(control);
  SIZE size{};
  if (dc != nullptr) {
    TabFont font(dc);
    // The height of "Ag", which has both an ascender and a descender, sets the tab height; it is 0
    // when no DC is available.
    GetTextExtentPoint32W(dc, u"Ag", 2, &size);
    ReleaseDC(control, dc);
  }
  return static_cast<int>(size.cy);
}

int16_t GTabStrip::AddTab(const RWWString& text) {
  // At most kMaxTabs tabs are kept: one more add returns -1 and changes nothing, and otherwise the
  // new index is returned.
  if (tabs_.size() >= static_cast<size_t>(kMaxTabs)) return -1;
  tabs_.push_back(Tab{text, MeasureTab(text)});
  return static_cast<int16_t>(tabs_.size() - 1);
}

void GTabStrip::RemoveTab(int16_t index) {
  if (index < 0 || index >= GetCount()) return;
  tabs_.erase(tabs_.begin() + index);
  // Keeps the selection in range: removing the selected last tab moves the selection to the new
  // last tab, or to 0 when no tabs remain.
  if (selected_ >= GetCount()) selected_ = static_cast<int16_t>(GetCount() > 0 ? GetCount() - 1 : 0);
}

void GTabStrip::SetTabText(int16_t index, const RWWString& text) {
  if (index < 0 || index >= GetCount()) return;
  tabs_[static_cast<size_t>(index)] = Tab{text, MeasureTab(text)};
}

void GTabStrip::Select(int16_t index) {
  // An index out of range leaves the selection unchanged.
  if (index >= 0 && index < GetCount()) selected_ = index;
}

void GTabStrip::GetTabRect(int16_t index, RECT* out) const {
  if (out == nullptr) return;
  *out = RECT{};
  if (index < 0 || index >= GetCount()) return;
  // Tabs lie left to right by their summed widths. The selected tab starts 2 further left and 2
  // higher than an unselected one would, and is 4 wider. Example: with widths 50 and 60 and tab 1
  // selected, tab 0 spans 2 to 52 at top 2, and tab 1 spans 50 to 114 at top 0. An index out of
  // range gives an empty rectangle.
  int before = 0;
  for (int16_t i = 0; i < index; ++i) before += tabs_[static_cast<size_t>(i)].width;
  const bool selected = index == selected_;
  const int width = tabs_[static_cast<size_t>(index)].width;
  out->left = (selected ? 0 : 2) + before;
  out->top = selected ? 0 : 2;
  out->right = out->left + width + (selected ? 4 : 0);
  out->bottom = TextHeight() * 3 / 2 + 2;
}

int16_t GTabStrip::HitTest() const {
  // Uses the cursor's current position, in the control's client coordinates. A click that hits no
  // tab returns the current selection, so it changes nothing.
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(GetDlgItem(dialog_, controlId_), &cursor);
  for (int16_t i = 0; i < GetCount(); ++i) {
    RECT tab{};
    GetTabRect(i, &tab);
    if (cursor.x >= tab.left && cursor.x < tab.right && cursor.y >= tab.top && cursor.y < tab.bottom) return i;
  }
  return selected_;
}

void GTabStrip::DrawTab(HDC dc, int16_t index, int focus) const {
  if (index < 0 || index >= GetCount()) return;
  RECT tab{};
  GetTabRect(index, &tab);
  const bool selected = index == selected_;
  // The tab is clipped to the control's client width, stopping 2 short for unselected tabs.
  const LONG limit = client_.right - (selected ? 0 : 2);
  if (tab.right > limit) tab.right = limit;
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  FillRect(dc, &tab, face);
  DeleteObject(face);
  // Shadow and black lines on the right and highlight lines on the left and top, with short
  // diagonals at the top corners.
  FirstTabLine(dc, kFirstTabColourShadow, tab.right - 2, tab.top + 2, tab.right - 2, tab.bottom);
  FirstTabLine(dc, -1, tab.right - 2, tab.top + 1, tab.right - 1, tab.top + 2);
  FirstTabLine(dc, -1, tab.right - 1, tab.top + 2, tab.right - 1, tab.bottom);
  FirstTabLine(dc, kFirstTabColourHighlight, tab.left, tab.bottom - 1, tab.left, tab.top + 2);
  FirstTabLine(dc, kFirstTabColourHighlight, tab.left, tab.top + 2, tab.left + 2, tab.top);
  FirstTabLine(dc, kFirstTabColourHighlight, tab.left + 2, tab.top, tab.right - 2, tab.top);
  // Unselected tabs get a bottom highlight line that joins the strip's base line. The selected tab
  // has none, so it opens onto the panel below.
  if (!selected) FirstTabLine(dc, kFirstTabColourHighlight, tab.left, tab.bottom - 1, tab.right, tab.bottom - 1);
  // The text, shortened from its end until it fits.
  TabFont font(dc);
  RWWString text = tabs_[static_cast<size_t>(index)].text;
  // 6 pixels of the tab width are kept free; characters are dropped one at a time, possibly down
  // to an empty text.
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
    // The focus ring sits 3 pixels inside the sides and top of the tab and 2 above its bottom.
    const RECT ring{tab.left + 3, tab.top + 3, tab.right - 3, tab.bottom - 2};
    DrawFocusRect(dc, &ring);
  }
}

void GTabStrip::DrawStrip(HDC dc, const RECT& rect, int focus) const {
  // The base line is drawn first, then the unselected tabs, then the selected tab last so it
  // overlaps its neighbours. Only the selected tab can show the focus ring.
  const int bottom = TextHeight() * 3 / 2 + 2;
  FirstTabLine(dc, kFirstTabColourHighlight, rect.left, bottom - 1, rect.right, bottom - 1);
  for (int16_t i = 0; i < GetCount(); ++i) {
    if (i != selected_) DrawTab(dc, i, 0);
  }
  DrawTab(dc, selected_, focus);
}

void GTabStrip::DrawItem(const DRAWITEMSTRUCT& item, int isTab, int focus) const {
  // isTab selects the strip. Any other owner-drawn item is drawn as the panel frame: shadow and
  // black lines on the right and bottom and a highlight on the left, with no top line, so the
  // frame meets the tabs.
  if (isTab != 0) {
    DrawStrip(item.hDC, item.rcItem, focus);
    return;
  }
  // The panel under the tabs.
  SetMapMode(item.hDC, MM_TEXT);
  const LONG width = item.rcItem.right - item.rcItem.left;
  const LONG height = item.rcItem.bottom - item.rcItem.top;
  FirstTabLine(item.hDC, kFirstTabColourShadow, width - 2, 0, width - 2, height - 2);
  FirstTabLine(item.hDC, kFirstTabColourShadow, 0, height - 2, width - 2, height - 2);
  FirstTabLine(item.hDC, -1, width - 1, 0, width - 1, height - 1);
  FirstTabLine(item.hDC, -1, 0, height - 1, width, height - 1);
  FirstTabLine(item.hDC, kFirstTabColourHighlight, 0, 0, 0, height - 1);
}

int GTabStrip::SelectNext() {
  // There is no wrap-around: at the last tab this returns 0 and keeps the selection. With no tabs,
  // GetCount() - 1 is -1, so it also returns 0.
  if (selected_ >= GetCount() - 1) return 0;
  ++selected_;
  return 1;
}

int GTabStrip::SelectPrevious() {
  if (selected_ <= 0) return 0;
  --selected_;
  return 1;
}

// ---- GDiffFirstTabsWrapper ----

GDiffFirstTabsWrapper::GDiffFirstTabsWrapper(GDiffFirstTabsAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

// Removing the table entry means TabProc finds no wrapper for the window once this wrapper is
// gone.
GDiffFirstTabsWrapper::~GDiffFirstTabsWrapper() { Unsubclass(); }

void GDiffFirstTabsWrapper::OnAttach() {
  // The strip starts with a single all-pages tab. ReadControlIntoFeature then writes selection 0
  // to the accessor if the stored tab differs, and the control is subclassed last.
  focus_ = 0;
  strip_.Bind(dialog_, GetControlId(0));
  strip_.AddTab(FirstTabLabel(StringIds::kAllPagesTab));
  ReadControlIntoFeature();
  Subclass();
}

void GDiffFirstTabsWrapper::Subclass() {
  // Any earlier table entry of this wrapper is dropped first.
  Unsubclass();
  HWND window = GetControl(0);
  if (window == nullptr) return;
  TabWindowTable& table = TabWindowTable::Instance();
  table.Add(window, this);
  tabWindow_ = window;
  // A window attached again keeps its one subclassing.
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)) == &TabProc) return;
  const auto previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&GDiffFirstTabsWrapper::TabProc)));
  // The replaced procedure is kept as the one TabProc forwards to, and TabProc itself is never
  // stored there.
  if (previous != nullptr && previous != &TabProc) table.previous.store(previous);
}

void GDiffFirstTabsWrapper::Unsubclass() {
  // Only the table entry is removed; the window keeps TabProc, which from then on just forwards
  // messages because Find returns no wrapper.
  if (tabWindow_ == nullptr) return;
  TabWindowTable::Instance().Remove(tabWindow_, this);
  tabWindow_ = nullptr;
}

LRESULT GDiffFirstTabsWrapper::TabProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TabWindowTable& table = TabWindowTable::Instance();
  // Every message goes to the earlier procedure first; the wrapper only adds to its effect or its
  // result.
  LRESULT result = CallWindowProcW(table.previous.load(), window, message, wParam, lParam);
  GDiffFirstTabsWrapper* wrapper = table.Find(window);
  if (wrapper == nullptr) return result;
  switch (message) {
    // Asking for the arrow keys stops the dialog from using them to move focus, so WM_KEYDOWN
    // below receives them.
    case WM_GETDLGCODE: return result | DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The focus flag decides whether the next repaint draws the focus ring.
      wrapper->focus_ = message == WM_SETFOCUS ? 1 : 0;
      InvalidateRect(window, nullptr, TRUE);
      return result;
    case WM_KEYDOWN: {
      // The next WM_DRAWITEM writes the tab the arrows moved to.
      const int moved = wParam == VK_LEFT    ? wrapper->strip_.SelectPrevious()
                        : wParam == VK_RIGHT ? wrapper->strip_.SelectNext()
                                             : 0;
      if (moved != 0) InvalidateRect(window, nullptr, TRUE);
      return result;
    }
    default: return result;
  }
}

void GDiffFirstTabsWrapper::SetControlFromFeature(int) {
  if (Tabs() == nullptr || dialog_ == nullptr) return;
  while (strip_.GetCount() > 1) strip_.RemoveTab(static_cast<int16_t>(strip_.GetCount() - 1));
  // Without a different first page, the single tab reads all pages and the back cover is reset.
  if (Tabs()->IsDiffFirstPage() == 0) {
    strip_.SetTabText(0, FirstTabLabel(StringIds::kAllPagesTab));
    Tabs()->ResetBackCover();
    return;
  }
  // With a different first page, the tabs are the first page and the other pages, plus a third tab
  // when the tab mode is 3. A stored tab beyond the new count leaves the selection as it was.
  strip_.AddTab(FirstTabLabel(StringIds::kOtherPagesTab));
  if (Tabs()->GetTabMode() == 3) strip_.AddTab(FirstTabLabel(StringIds::kThirdTabLabel));
  strip_.SetTabText(0, FirstTabLabel(StringIds::kFirstPageTab));
  strip_.Select(Tabs()->GetValue());
}

void GDiffFirstTabsWrapper::Refresh(int force) {
  // Availability is always refreshed; the tabs are rebuilt and repainted only when forced or when
  // the choice or the tab has changed.
  RefreshAvailability();
  if (Tabs() == nullptr || (force == 0 && Tabs()->HasChanged() == 0)) return;
  SetControlFromFeature(force);
  InvalidateRect(GetControl(0), nullptr, TRUE);
}

void GDiffFirstTabsWrapper::ReadControlIntoFeature() {
  // The value is written only when it differs, so repeated draws do not rewrite an unchanged
  // value.
  if (Tabs() != nullptr && strip_.GetSelection() != Tabs()->GetValue()) Tabs()->SetValue(strip_.GetSelection());
}

// The strip is always shown and enabled, whatever the accessor's availability.
void GDiffFirstTabsWrapper::RefreshAvailability() { ApplyAvailability(kShownEnabled); }

int GDiffFirstTabsWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (Tabs() == nullptr || dialog_ == nullptr) return 0;
  switch (message) {
    case WM_SETFOCUS: focus_ = 1; return 0;
    case WM_KILLFOCUS: focus_ = 0; return 0;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // Drawing also reports a selection moved by the arrow keys: when the strip's selection
      // differs from the stored tab, it is written and the message counts as handled.
      if (item != nullptr) strip_.DrawItem(*item, static_cast<int>(item->CtlID) == GetControlId(0) ? 1 : 0, focus_);
      if (strip_.GetSelection() == Tabs()->GetValue()) return 0;
      ReadControlIntoFeature();
      return 1;
    }
    case WM_COMMAND: {
      // Notification code 0 is BN_CLICKED, a click on the owner-drawn tab control.
      if (LOWORD(wParam) != GetControlId(0) || HIWORD(wParam) != 0) return 0;
      const int16_t hit = strip_.HitTest();
      // A click on the tab that is already both selected and stored does nothing.
      if (hit == strip_.GetSelection() && hit == Tabs()->GetValue()) return 0;
      strip_.Select(hit);
      ReadControlIntoFeature();
      InvalidateRect(GetControl(0), nullptr, TRUE);
      return 1;
    }
    default: return 0;
  }
}
