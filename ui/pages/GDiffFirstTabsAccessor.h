// The Paper page's tab state: the selected tab (a UI-state key) decides
// whether the source and type lists edit the first page or the other pages.
#pragma once

#include <cstdint>

#include "ui/framework/GFeatureAccessor.h"
#include "win32/Gdi.h"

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
