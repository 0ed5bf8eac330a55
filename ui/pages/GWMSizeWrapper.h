// The Watermark Details dialog's size edit with its arrows.
#pragma once

#include <cstdint>

#include "ui/framework/GWrapper.h"
#include "win32/Gdi.h"

class GWatermarkAccessor;

// Rows: 0 the edit, 1 the up-down.
class GWMSizeWrapper : public GWrapper {
 public:
  GWMSizeWrapper(GWatermarkAccessor* accessor, const GControlRow* table);
  ~GWMSizeWrapper() override;

  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnAttach() override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

 private:
  GWatermarkAccessor* Marks() const;
  // 1 when the model gives the printer's range of sizes (a maximum of at
  // least 1, not below the minimum). Without one nothing says which size
  // the printer prints: the field shows the size, greyed, and no input or
  // arrow changes it.
  int HasRange() const;
  void Step(int delta);
  void Show();

  int16_t minimum_;
  int16_t maximum_;
};
