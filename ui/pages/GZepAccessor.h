// The Print Quality Details dialog's Zep switch, a value of the live
// resolution section.
#pragma once

#include <cstdint>

#include "ui/framework/GFeatureAccessor.h"

class GZepAccessor : public GKeyedFeatureAccessor {
 public:
  explicit GZepAccessor(GUISession* session);
  int16_t GetAvailability() override;
  int HasChanged() override;
  int16_t GetResolutionIndex() const;
};
