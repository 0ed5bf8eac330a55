// The envelope feeder check box: a change applies the settings to the
// model and drops the assignments of trays that went away.
#pragma once

#include <cstdint>

#include "ui/framework/GFeatureAccessor.h"

class GEnvelopeFeederAccessor : public GKeyedFeatureAccessor {
 public:
  explicit GEnvelopeFeederAccessor(GUISession* session);
  int SetValue(int16_t value) override;
};
