// The Configure page's font DIMM switch with its "&Configure..." button,
// which opens the "Configure Font DIMMs" dialog.
#pragma once

#include "ui/framework/GWrapper.h"
#include "ui/pages/GFontDimmOptionAccessor.h"
#include "win32/Types.h"

class GFontDimmOptionWrapper : public GWrapper {
 public:
  // Rows: 0 the "Fonts" group, 1 "&Font DIMM(s)", 2 "&Configure...".
  GFontDimmOptionWrapper(GFontDimmOptionAccessor* accessor, const GControlRow* table);
  void OnAttach() override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

 private:
  GFontDimmOptionAccessor* Dimms() const { return static_cast<GFontDimmOptionAccessor*>(accessor_); }
  void RunConfigureDialog();
  // The first check opens the Configure Font DIMMs dialog.
  int configureAtFirstCheck_ = 0;
};
