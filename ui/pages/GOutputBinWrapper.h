// The Destination page's output bin group: the bin list and the options
// list.
#pragma once

#include "ui/framework/GComboBox.h"
#include "ui/framework/GWrapper.h"
#include "ui/pages/GOutputBinAccessor.h"

class GOutputBinWrapper : public GWrapper {
 public:
  // Takes the accessor over. Rows: 0 group, 1 bin label, 2 bin list, 3
  // options label, 4 options list.
  GOutputBinWrapper(GOutputBinAccessor* accessor, const GControlRow* table);
  ~GOutputBinWrapper() override;

  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnAttach() override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

 private:
  GOutputBinAccessor* Bins() const { return static_cast<GOutputBinAccessor*>(accessor_); }
  void FillBins();
  void FillOptions();
  void ApplyOption();

  GComboBox bins_;
  GComboBox options_;
};
