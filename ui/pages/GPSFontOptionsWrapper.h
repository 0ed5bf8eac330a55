// The PS page's TrueType format and font substitution lists.
#pragma once

#include "ui/framework/GComboBox.h"
#include "ui/framework/GWrapper.h"
#include "ui/pages/GPSFontOptionsAccessor.h"

class GPSFontOptionsWrapper : public GWrapper {
 public:
  // Rows: 0 format label, 1 format list, 2 substitution label, 3
  // substitution list, 4 the Level 2 fonts check box (shown only).
  GPSFontOptionsWrapper(GPSFontOptionsAccessor* accessor, const GControlRow* table);
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnAttach() override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override {}
  void RefreshAvailability() override;

 private:
  GPSFontOptionsAccessor* Fonts() const { return static_cast<GPSFontOptionsAccessor*>(accessor_); }
  GComboBox formats_;
  GComboBox substitutions_;
};
