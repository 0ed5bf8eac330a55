// The Print Quality Details dialog's rendering mode setting.
#pragma once

#include "ui/framework/GFeatureAccessor.h"

class GRenderingModeAccessor : public GKeyedFeatureAccessor {
 public:
  explicit GRenderingModeAccessor(GUISession* session);
  int IsOffered() const;
};
