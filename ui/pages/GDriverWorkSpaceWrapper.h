// The Configure page's driver work space edit with its up-down, shown in
// units with two decimals.
#pragma once

#include <cstdint>

#include "ui/framework/GWrapper.h"
#include "ui/pages/GDriverWorkSpaceAccessor.h"
#include "win32/Types.h"

class GDriverWorkSpaceWrapper : public GWrapper {
 public:
  static constexpr int kEditChars = 7;
  // Rows: 0 the edit, 1 the up-down.
  GDriverWorkSpaceWrapper(GDriverWorkSpaceAccessor* accessor, const GControlRow* table);
  void OnAttach() override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override { ApplyAvailability(kShownEnabled); }

 private:
  GDriverWorkSpaceAccessor* Space() const { return static_cast<GDriverWorkSpaceAccessor*>(accessor_); }
  void Show();
  int16_t maximum_;
  int16_t minimum_;
  int16_t step_;
};
