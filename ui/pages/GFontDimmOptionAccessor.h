// "&Font DIMM(s)": whether the printer has font DIMMs. Switching it on
// enables the DIMM devices that have a descriptor.
#pragma once

#include <cstdint>

#include "ui/framework/GFeatureAccessor.h"

class GFontDimmOptionAccessor : public GKeyedFeatureAccessor {
 public:
  explicit GFontDimmOptionAccessor(GUISession* session);
  // The model's printer takes font DIMMs.
  int IsSupported();
  // The model shows the Fonts group.
  int IsOptionShown();
  int SetValue(int16_t value) override;
  int16_t GetAvailability() override { return 0; }
};
