// The Paper page's "Type is:" list: the table's types and up to five names
// the printer reported.
#pragma once

#include "ui/framework/GComboBox.h"
#include "ui/framework/GWrapper.h"

class GMediaTypeAccessor;

class GMediaTypeWrapper : public GWrapper {
 public:
  // Takes the accessor over; row 0 of the table is the combo box.
  GMediaTypeWrapper(GMediaTypeAccessor* accessor, const GControlRow* table);
  ~GMediaTypeWrapper() override;

  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnAttach() override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

  GComboBox& GetComboBox() { return combo_; }

 private:
  GMediaTypeAccessor* Media() const;
  void FillList();

  GComboBox combo_;
};
