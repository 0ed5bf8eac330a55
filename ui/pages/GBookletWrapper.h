// The Finishing page's booklet list over GBookletAccessor.
#pragma once

#include "ui/framework/GComboBox.h"
#include "ui/framework/GWrapper.h"

class GBookletAccessor;

class GBookletWrapper : public GWrapper {
 public:
  // Rows: the label, the list.
  GBookletWrapper(GBookletAccessor* accessor, const GControlRow* table);
  void OnAttach() override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Fill();
  GBookletAccessor* Booklet() const;
  GComboBox list_;
};
