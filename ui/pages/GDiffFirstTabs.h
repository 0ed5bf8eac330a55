// The Paper page's different first page: the "Use different paper for first
// page" check box and the owner-drawn tab strip above the page's lists,
// whose selected tab (a UI-state key) decides whether the source and type
// lists edit the first page or the other pages.
#pragma once

#include <cstdint>
#include <vector>

#include "rw/RWWString.h"
#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"
#include "win32/Gdi.h"
#include "win32/Window.h"

class GDiffFirstPageAccessor : public GKeyedFeatureAccessor {
 public:
  // With the same paper for every page the rest follows the first page.
  explicit GDiffFirstPageAccessor(GUISession* session);
  // Hidden on the later tabs of the tabbed layout.
  int16_t GetAvailability() override;
  // Writes the choice; turning it off returns to the first tab (outside the
  // tabbed layout); the rest's tray and type follow the first page's.
  int SetValue(int16_t value) override;

 private:
  void RestFollowsFirst();
};

// Rows: the check box, the line under it.
class GDiffFirstPageWrapper : public GWrapper {
 public:
  GDiffFirstPageWrapper(GDiffFirstPageAccessor* accessor, const GControlRow* table);
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
};

class GDiffFirstTabsAccessor : public GKeyedFeatureAccessor {
 public:
  // Adds the selected-tab key (0) to the UI state when it is missing.
  explicit GDiffFirstTabsAccessor(GUISession* session);
  int HasChanged() override;
  int IsDiffFirstPage() const;
  // The back cover goes off and its tray follows the first page's.
  void ResetBackCover();
  int16_t GetTabMode() const { return tabMode_; }

 private:
  int16_t tabMode_;
};

// The tabs of an owner-drawn button: texts, widths and the selection.
class GTabStrip {
 public:
  static constexpr int16_t kMaxTabs = 5;

  void Bind(HWND dialog, int controlId);
  // The new tab's index; -1 when five tabs exist.
  int16_t AddTab(const RWWString& text);
  void RemoveTab(int16_t index);
  void SetTabText(int16_t index, const RWWString& text);
  void Select(int16_t index);
  int16_t GetSelection() const { return selected_; }
  int16_t GetCount() const { return static_cast<int16_t>(tabs_.size()); }
  // The tab under the cursor, or the selection when none is.
  int16_t HitTest() const;
  // In the control's client coordinates.
  void GetTabRect(int16_t index, RECT* out) const;
  int MeasureTab(const RWWString& text) const;
  void DrawTab(HDC dc, int16_t index, int focus) const;
  void DrawStrip(HDC dc, const RECT& rect, int focus) const;
  void DrawItem(const DRAWITEMSTRUCT& item, int isTab, int focus) const;
  // Keyboard moves; 1 when the selection moved.
  int SelectNext();
  int SelectPrevious();

 private:
  struct Tab {
    RWWString text;
    int width;
  };
  int TextHeight() const;
  HWND dialog_ = nullptr;
  int controlId_ = 0;
  int16_t selected_ = 0;
  RECT client_{};
  std::vector<Tab> tabs_;
};

// Rows: the tab strip, the panel under it. The strip's window is subclassed
// with TabProc, which takes the arrow keys and follows the focus.
class GDiffFirstTabsWrapper : public GWrapper {
 public:
  GDiffFirstTabsWrapper(GDiffFirstTabsAccessor* accessor, const GControlRow* table);
  ~GDiffFirstTabsWrapper() override;
  void OnAttach() override;
  void Refresh(int force) override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  const GTabStrip& Strip() const { return strip_; }
  // The tab window's procedure: the button's own first, then the arrows
  // move the selection (the next repaint writes it), the focus shows on the
  // selected tab, and WM_GETDLGCODE asks for the arrows.
  static LRESULT TabProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  void Subclass();
  void Unsubclass();
  HWND tabWindow_ = nullptr;
  GDiffFirstTabsAccessor* Tabs() const { return static_cast<GDiffFirstTabsAccessor*>(accessor_); }
  GTabStrip strip_;
  int focus_ = 0;
};
