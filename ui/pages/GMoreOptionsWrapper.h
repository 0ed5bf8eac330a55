// "M&ore...": the "More Configuration Options" dialog.
#pragma once

#include <cstdint>

#include "resources/DialogIds.h"
#include "resources/HelpIds.h"
#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"
#include "win32/Types.h"

class GMoreOptionsWrapper : public GWrapper {
 public:
  static constexpr int16_t kDialog = DialogIds::kMoreConfigurationDialog;
  static constexpr int16_t kDialogHelp = HelpIds::kMoreConfigurationDialogHelp;
  GMoreOptionsWrapper(GFeatureAccessor* accessor, const GControlRow* table);
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetControlFromFeature(int) override {}
  void ReadControlIntoFeature() override {}
  void RefreshAvailability() override { ApplyAvailability(kShownEnabled); }
  // Runs the dialog with an undo level; the button that ended it.
  int RunDialog();
};
