// The tabs of an owner-drawn button: texts, widths and the selection.
#pragma once

#include <cstdint>
#include <vector>

#include "rw/RWWString.h"
#include "win32/Gdi.h"
#include "win32/Window.h"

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
