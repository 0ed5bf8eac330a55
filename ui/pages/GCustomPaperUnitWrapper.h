// The custom paper dialog's unit switch, "&Use Millimeters" / "&Use
// Inches".
#pragma once

#include "ui/framework/GWrapper.h"

class GCustomPaperAccessor;

// "&Use Millimeters" / "&Use Inches".
class GCustomPaperUnitWrapper : public GWrapper {
 public:
  GCustomPaperUnitWrapper(GCustomPaperAccessor* accessor, const GControlRow* table);
  ~GCustomPaperUnitWrapper() override;

  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
};
