// The setting of a PS page debugging check box; always hidden.
#pragma once

#include <cstdint>

#include "ui/framework/GFeatureAccessor.h"

// A debugging check box: its accessor is always hidden.
class GPSDebugAccessor : public GKeyedFeatureAccessor {
 public:
  using GKeyedFeatureAccessor::GKeyedFeatureAccessor;
  int16_t GetAvailability() override { return 2; }
};
