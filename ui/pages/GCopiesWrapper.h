// The Basics page's number of copies: the edit with its up-down and the
// "&Copy"/"&Copies" label that follows the number.
#pragma once

#include <cstdint>

#include "ui/framework/GWrapper.h"

class GCopiesAccessor;

class GCopiesWrapper : public GWrapper {
 public:
  // Rows: the edit, the up-down, "&Copy" and "&Copies".
  GCopiesWrapper(GCopiesAccessor* accessor, const GControlRow* table);
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnAttach() override;

  // Reads the edit, then writes the value moved by delta within the range.
  void Step(int delta);

 private:
  GCopiesAccessor* Copies() const;
  int16_t Clamp(int64_t value) const;
  int16_t maximum_;
  int16_t minimum_;
  int16_t step_;
};
