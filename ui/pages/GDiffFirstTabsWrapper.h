// The Paper page's owner-drawn tab strip above its lists, whose selected
// tab decides whether the lists edit the first page or the other pages.
#pragma once

#include "ui/framework/GWrapper.h"
#include "ui/pages/GDiffFirstTabsAccessor.h"
#include "ui/pages/GTabStrip.h"
#include "win32/Gdi.h"
#include "win32/Window.h"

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
