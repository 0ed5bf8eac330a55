// "Details...": runs the Print Quality Details dialog with an undo level;
// its OK with settings of no preset stores them as the custom preset.
#pragma once

#include "ui/framework/GWrapper.h"
#include "ui/pages/GPrintQualityAccessor.h"

class GPrintQualityDetailsButtonWrapper : public GWrapper {
 public:
  GPrintQualityDetailsButtonWrapper(GPrintQualityAccessor* accessor, const GControlRow* table);
  void SetControlFromFeature(int) override {}
  void ReadControlIntoFeature() override {}
  void RefreshAvailability() override { ApplyAvailability(kShownEnabled); }
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  GPrintQualityAccessor* Quality() const { return static_cast<GPrintQualityAccessor*>(accessor_); }
};
