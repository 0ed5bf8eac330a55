// The Effects page's "% of &Normal Size": while fitting is on, the scale
// fitting to the target paper gives.
#pragma once

#include <cstdint>

#include "driver/GSpoolerFormServices.h"
#include "ui/framework/GFeatureAccessor.h"

class GScalingAccessor : public GRangeFeatureAccessor {
 public:
  explicit GScalingAccessor(GUISession* session);
  int16_t GetAvailability() override;
  int HasChanged() override;
  int IsFitOn();
  // With "&Scale to Fit" the smaller of the target-to-paper ratios of
  // height and width in percent, else 100.
  int16_t GetEffectiveScale();
};
