// The Print Quality Details dialog's halftone group: the printer's
// settings or a custom frequency and angle.
#pragma once

#include <cstdint>

#include "ui/framework/GWrapper.h"
#include "ui/pages/GHalftoneAccessor.h"

// Rows: "Use Printer Settings", custom, the frequency label, edit and
// arrows, the angle label, edit and arrows, the group.
class GHalftoneWrapper : public GWrapper {
 public:
  GHalftoneWrapper(GHalftoneAccessor* accessor, const GControlRow* table);
  void OnAttach() override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Tenths of the text: digits with at most one decimal; -1 otherwise.
  static int ParseTenths(const RWWString& text);
  // Five characters: the tens of the value right-aligned, the point and the
  // units digit ("0.0" for 0 and below).
  static RWWString FormatTenths(int value);
  void StepFrequency(bool up);
  void StepAngle(bool up);

 private:
  GHalftoneAccessor* Halftone() const { return static_cast<GHalftoneAccessor*>(accessor_); }
  int ReadTenths(int16_t row) const;
  int16_t frequencyStep_;
  int16_t angleStep_;
};
