// Opens the Advanced PS dialog with an undo level.
#pragma once

#include <cstdint>

#include "resources/DialogIds.h"
#include "resources/HelpIds.h"
#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"

// The button only opens the dialog and keeps no state, so reading and writing features do nothing.
class GPSAdvancedButtonWrapper : public GWrapper {
 public:
  static constexpr int16_t kDialog = DialogIds::kAdvancedPostScriptDialog;
  static constexpr int16_t kDialogHelp = HelpIds::kDetailsDialogHelp;

  GPSAdvancedButtonWrapper(GFeatureAccessor* accessor, const GControlRow* table) : GWrapper(accessor, table) {}
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetControlFromFeature(int) override {}
  void ReadControlIntoFeature() override {}
  // Availability 0 is applied whatever the accessor would report.
  void RefreshAvailability() override { ApplyAvailability(0); }
};
