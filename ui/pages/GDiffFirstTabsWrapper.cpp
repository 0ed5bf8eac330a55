/*
 * Drives the owner-drawn tab strip. OnAttach binds a GTabStrip to the first control, writes its
 * selection to the feature and subclasses the window. SetControlFromFeature rebuilds the tabs from
 * the accessor. OnMessage draws items and commits clicks. TabProc runs the button's own procedure
 * and then handles the arrows and focus. A process-wide table maps each subclassed window to its
 * live wrapper, so TabProc, a static, can find the instance.
 */
#include "ui/pages/GDiffFirstTabsWrapper.h"

#include <array>
#include <atomic>
#include <mutex>
#include <utility>

#include "resources/StringIds.h"
#include "rw/RWWString.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GDiffFirstTabsAccessor.h"
#include "ui/pages/GTabStrip.h"
#include "win32/Dialog.h"

namespace {

// The tab labels are loaded into 20-character buffers.
constexpr size_t kTabLabelLimit = 19;

// A label longer than the limit keeps its first 19 characters: a 25-character string is cut to 19.
RWWString FirstTabLabel(int id) {
  RWWString text;
  LoadUIString(id, &text);
  if (text.Length() > kTabLabelLimit) text = RWWString(text.Data(), kTabLabelLimit);
  return text;
}

// The subclassed tab windows and their wrappers, in 64 buckets by window.
class TabWindowTable {
 public:
  static TabWindowTable& Instance() {
    // Allocated on first use and never freed here, so every later caller gets the same table.
    static TabWindowTable* table = new TabWindowTable;
    return *table;
  }
  void Add(HWND window, GDiffFirstTabsWrapper* wrapper) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& bucket = buckets_[BucketOf(window)];
    for (auto& entry : bucket) {
      // A window added again points to the newer wrapper rather than getting a second entry.
      if (entry.first == window) {
        entry.second = wrapper;
        return;
      }
    }
    bucket.emplace_back(window, wrapper);
  }
  void Remove(HWND window, const GDiffFirstTabsWrapper* wrapper) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& bucket = buckets_[BucketOf(window)];
    for (size_t i = 0; i < bucket.size(); ++i) {
      // Both the window and the wrapper must match, so an older wrapper's destructor cannot drop
      // the entry a newer wrapper registered for the same window.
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
  static size_t BucketOf(HWND window) { return (reinterpret_cast<uintptr_t>(window) >> 4) % 64; }
  std::mutex mutex_;
  std::array<std::vector<std::pair<HWND, GDiffFirstTabsWrapper*>>, 64> buckets_;
};

}  // namespace

GDiffFirstTabsWrapper::GDiffFirstTabsWrapper(GDiffFirstTabsAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

GDiffFirstTabsWrapper::~GDiffFirstTabsWrapper() { Unsubclass(); }

void GDiffFirstTabsWrapper::OnAttach() {
  // The strip starts as one all-pages tab with selection 0, which is written to the feature before
  // the window is subclassed.
  focus_ = 0;
  strip_.Bind(dialog_, GetControlId(0));
  strip_.AddTab(FirstTabLabel(StringIds::kAllPagesTab));
  ReadControlIntoFeature();
  Subclass();
}

void GDiffFirstTabsWrapper::Subclass() {
  // Drops any earlier registration, so one wrapper owns at most one entry.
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
  // Storing TabProc as the previous procedure would make TabProc call itself.
  if (previous != nullptr && previous != &TabProc) table.previous.store(previous);
}

void GDiffFirstTabsWrapper::Unsubclass() {
  if (tabWindow_ == nullptr) return;
  TabWindowTable::Instance().Remove(tabWindow_, this);
  tabWindow_ = nullptr;
}

LRESULT GDiffFirstTabsWrapper::TabProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TabWindowTable& table = TabWindowTable::Instance();
  // The button's procedure always runs first; windows with no registered wrapper get only its
  // result.
  LRESULT result = CallWindowProcW(table.previous.load(), window, message, wParam, lParam);
  GDiffFirstTabsWrapper* wrapper = table.Find(window);
  if (wrapper == nullptr) return result;
  switch (message) {
    case WM_GETDLGCODE: return result | DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // focus_ decides whether DrawItem marks the selected tab; the repaint shows the change at
      // once.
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
  if (Tabs()->IsDiffFirstPage() == 0) {
    strip_.SetTabText(0, FirstTabLabel(StringIds::kAllPagesTab));
    Tabs()->ResetBackCover();
    return;
  }
  strip_.AddTab(FirstTabLabel(StringIds::kOtherPagesTab));
  if (Tabs()->GetTabMode() == 3) strip_.AddTab(FirstTabLabel(StringIds::kThirdTabLabel));
  strip_.SetTabText(0, FirstTabLabel(StringIds::kFirstPageTab));
  // The tab key from the UI state picks the selection, e.g. 1 selects Other pages.
  strip_.Select(Tabs()->GetValue());
}

void GDiffFirstTabsWrapper::Refresh(int force) {
  RefreshAvailability();
  // Availability is always applied; the tabs are only rebuilt when forced or when the accessor
  // reports a change.
  if (Tabs() == nullptr || (force == 0 && Tabs()->HasChanged() == 0)) return;
  SetControlFromFeature(force);
  InvalidateRect(GetControl(0), nullptr, TRUE);
}

void GDiffFirstTabsWrapper::ReadControlIntoFeature() {
  // Writes only when the selection differs from the stored tab, so an unchanged strip never calls
  // SetValue.
  if (Tabs() != nullptr && strip_.GetSelection() != Tabs()->GetValue()) Tabs()->SetValue(strip_.GetSelection());
}

void GDiffFirstTabsWrapper::RefreshAvailability() { ApplyAvailability(kShownEnabled); }

int GDiffFirstTabsWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (Tabs() == nullptr || dialog_ == nullptr) return 0;
  switch (message) {
    case WM_SETFOCUS: focus_ = 1; return 0;
    case WM_KILLFOCUS: focus_ = 0; return 0;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // The tab flag is 1 only when the item is the strip's own control.
      if (item != nullptr) strip_.DrawItem(*item, static_cast<int>(item->CtlID) == GetControlId(0) ? 1 : 0, focus_);
      // A drawn selection that differs from the feature, as after an arrow key, is committed here
      // and 1 is returned.
      if (strip_.GetSelection() == Tabs()->GetValue()) return 0;
      ReadControlIntoFeature();
      return 1;
    }
    case WM_COMMAND: {
      // Only a click notification (code 0) from the strip is handled.
      if (LOWORD(wParam) != GetControlId(0) || HIWORD(wParam) != 0) return 0;
      const int16_t hit = strip_.HitTest();
      // A click on the tab that is already selected and stored does nothing.
      if (hit == strip_.GetSelection() && hit == Tabs()->GetValue()) return 0;
      strip_.Select(hit);
      ReadControlIntoFeature();
      InvalidateRect(GetControl(0), nullptr, TRUE);
      return 1;
    }
    default: return 0;
  }
}
