// The Stapling Options dialog's buttons: one staple, angled, two, three,
// six staples, custom.
#pragma once

#include "ui/framework/GWrapper.h"
#include "ui/pages/GStaplingOptionsAccessor.h"

// Rows: one staple, angled, two, three, six staples, custom.
class GStaplingOptionsWrapper : public GWrapper {
 public:
  GStaplingOptionsWrapper(GStaplingOptionsAccessor* accessor, const GControlRow* table);
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  GStaplingOptionsAccessor* Stapling() const { return static_cast<GStaplingOptionsAccessor*>(accessor_); }
  void EnableAngled();
};
