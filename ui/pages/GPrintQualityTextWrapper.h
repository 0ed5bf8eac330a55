// The Print Quality Details dialog's line naming the preset in force.
#pragma once

#include "ui/framework/GWrapper.h"

class GPrintQualityAccessor;

// The Print Quality Details dialog's line naming the preset in force.
class GPrintQualityTextWrapper : public GWrapper {
 public:
  GPrintQualityTextWrapper(GPrintQualityAccessor* accessor, const GControlRow* table);
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override {}
  void RefreshAvailability() override;
  int OnMessage(UINT, WPARAM, LPARAM) override { return 0; }
};
