// The Watermark Details dialog's escapement: diagonal, horizontal or an
// angle.
#pragma once

#include <cstdint>

#include "ui/framework/GWrapper.h"
#include "win32/Gdi.h"

class GWatermarkAccessor;

// Rows: 0 "Dia&gonal", 1 "&Horizontal", 2 "Ang&le:", 3 the edit, 4 the
// up-down.
class GWMAngleWrapper : public GWrapper {
 public:
  static constexpr int16_t kMinimum = 0;
  static constexpr int16_t kMaximum = 360;

  GWMAngleWrapper(GWatermarkAccessor* accessor, const GControlRow* table);
  ~GWMAngleWrapper() override;

  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnAttach() override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

  // The angle of a page's diagonal in whole degrees (truncated); 0 for a
  // page without width.
  static int16_t DiagonalAngle(int width, int height);
  // The diagonal of the current paper at the current orientation.
  int16_t CurrentDiagonal() const;

 private:
  GWatermarkAccessor* Marks() const;
};
