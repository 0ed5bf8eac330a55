// The Finishing page's pages-per-sheet group: the number of pages on a
// sheet (snapped to the layouts the printer path makes), "Print Page
// Borders" and the page order list.
#pragma once

#include <cstdint>

#include "ui/framework/GComboBox.h"
#include "ui/framework/GWrapper.h"

class GPagesPerSheetAccessor;

class GPagesPerSheetWrapper : public GWrapper {
 public:
  // Rows: the edit, the up-down, the label, "Print Page Borders", the order
  // label and the order list.
  GPagesPerSheetWrapper(GPagesPerSheetAccessor* accessor, const GControlRow* table);
  void OnAttach() override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // 1, 2, 4, 6, 9 or 16 for any number typed.
  static int16_t SnapToValid(int64_t n);
  // The next layout up or down, wrapping between 16 and 1.
  static int16_t NextValue(int16_t value, bool up);
  // Reads the edit first, then writes the next layout and shows it.
  void Step(bool up);

 private:
  GPagesPerSheetAccessor* Pages() const;
  void EnableDetails(bool enable);
  GComboBox orders_;
};
