// The Print Quality Details dialog's Kiv memory mode buttons.
#pragma once

#include "ui/framework/GWrapper.h"

class GKivAccessor;

// Rows: "Use QV Kiv", "More memory", the group.
class GKivWrapper : public GWrapper {
 public:
  GKivWrapper(GKivAccessor* accessor, const GControlRow* table);
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};
