// The Print Quality Details dialog's Zep switch, "On" and "Off".
#pragma once

#include "ui/framework/GWrapper.h"

class GZepAccessor;

// Rows: "On", "Off".
class GZepWrapper : public GWrapper {
 public:
  GZepWrapper(GZepAccessor* accessor, const GControlRow* table);
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};
