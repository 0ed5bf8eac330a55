// The Configure page's "I&nclude Types in Application\nSource List"
// setting.
#pragma once

#include <cstdint>

#include "ui/framework/GFeatureAccessor.h"

class GTypesInSourceListAccessor : public GKeyedFeatureAccessor {
 public:
  explicit GTypesInSourceListAccessor(GUISession* session);
  int16_t GetAvailability() override;
};
