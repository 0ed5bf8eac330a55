// The Effects page's scaling edit with its label and scroll bar.
#pragma once

#include <cstdint>

#include "driver/GSpoolerFormServices.h"
#include "ui/framework/GWrapper.h"

class GScalingAccessor;

class GScalingWrapper : public GWrapper {
 public:
  static constexpr int kEditChars = 15;
  // Rows: 0 the edit, 1 the label, 2 the scroll bar.
  GScalingWrapper(GScalingAccessor* accessor, const GControlRow* table);
  void OnAttach() override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

 private:
  GScalingAccessor* Scaling() const;
  void Store(int value);
  int16_t maximum_;
  int16_t minimum_;
  int16_t step_;
  int16_t page_;
};
