// The Effects page's watermark list: the pool's names sorted, the job's
// watermark selected.
#pragma once

#include "driver/GSpoolerFormServices.h"
#include "ui/framework/GComboBox.h"
#include "ui/framework/GWrapper.h"

class GWatermarkSelectAccessor;

class GWatermarkComboWrapper : public GWrapper {
 public:
  // Row 0: the combo box.
  GWatermarkComboWrapper(GWatermarkSelectAccessor* accessor, const GControlRow* table);
  void OnAttach() override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
  // " (none)" first, then the pool's non-empty names sorted without regard
  // to case.
  virtual void FillWatermarkList();

 private:
  GWatermarkSelectAccessor* Marks() const;
  GComboBox combo_;
};
