// The PS page's output options: what the output is optimised for, with
// mirror and negative image.
#pragma once

#include "ui/framework/GComboBox.h"
#include "ui/framework/GWrapper.h"
#include "ui/pages/GPSOptionsAccessor.h"

class GPSOptionsWrapper : public GWrapper {
 public:
  // Rows: 0 label, 1 optimise list, 2 mirror, 3 negative.
  GPSOptionsWrapper(GPSOptionsAccessor* accessor, const GControlRow* table);
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnAttach() override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override {}
  void RefreshAvailability() override;

 private:
  GPSOptionsAccessor* Options() const { return static_cast<GPSOptionsAccessor*>(accessor_); }
  GComboBox optimize_;
};
