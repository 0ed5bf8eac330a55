// The Finishing page's three print-quality radios: they show which preset
// the live settings equal and apply one.
#pragma once

#include "ui/framework/GWrapper.h"
#include "ui/pages/GPrintQualityAccessor.h"

// Rows: "Best Quality", the second preset, "Custom".
class GPrintQualityWrapper : public GWrapper {
 public:
  GPrintQualityWrapper(GPrintQualityAccessor* accessor, const GControlRow* table);
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  GPrintQualityAccessor* Quality() const { return static_cast<GPrintQualityAccessor*>(accessor_); }
};
