// The Configure page's "&Update Now" button.
#pragma once

#include "ui/framework/GWrapper.h"
#include "ui/pages/GUpdateNowAccessor.h"
#include "win32/Types.h"

// The button holds no feature value, so moving values between the control and the feature does
// nothing. Only clicks and availability matter.
class GUpdateNowWrapper : public GWrapper {
 public:
  // The RunUpdate result that shows the model-mismatch text rather than the communication error.
  static constexpr int kModelMismatch = 8;
  GUpdateNowWrapper(GUpdateNowAccessor* accessor, const GControlRow* table);
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetControlFromFeature(int) override {}
  void ReadControlIntoFeature() override {}
  void RefreshAvailability() override;

 private:
  // The accessor given to the constructor, cast back to its real type.
  GUpdateNowAccessor* Update() const { return static_cast<GUpdateNowAccessor*>(accessor_); }
};
