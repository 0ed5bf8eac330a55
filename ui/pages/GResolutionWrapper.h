// The Print Quality Details dialog's resolution list.
#pragma once

#include "ui/framework/GComboBox.h"
#include "ui/framework/GWrapper.h"
#include "ui/pages/GResolutionAccessor.h"

// Rows: the label, the list.
class GResolutionWrapper : public GWrapper {
 public:
  GResolutionWrapper(GResolutionAccessor* accessor, const GControlRow* table);
  void OnAttach() override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The cast holds because the constructor takes only a GResolutionAccessor.
  GResolutionAccessor* Resolution() const { return static_cast<GResolutionAccessor*>(accessor_); }
  // Stays unattached until OnAttach; the list's item data are resolution indexes.
  GComboBox list_;
};
