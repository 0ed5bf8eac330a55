// The Print Quality Details dialog's Kiv memory mode, hidden unless the
// model offers the switch.
#pragma once

#include <cstdint>

#include "ui/framework/GFeatureAccessor.h"

class GKivAccessor : public GKeyedFeatureAccessor {
 public:
  explicit GKivAccessor(GUISession* session);
  // Hidden unless the model offers the switch.
  int16_t GetAvailability() override;
};
