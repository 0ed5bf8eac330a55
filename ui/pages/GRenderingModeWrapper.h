// The Print Quality Details dialog's rendering mode buttons.
#pragma once

#include "ui/framework/GWrapper.h"

class GRenderingModeAccessor;

// Rows: the group, automatic, vector, graphics as raster, page as raster.
class GRenderingModeWrapper : public GWrapper {
 public:
  GRenderingModeWrapper(GRenderingModeAccessor* accessor, const GControlRow* table);
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};
