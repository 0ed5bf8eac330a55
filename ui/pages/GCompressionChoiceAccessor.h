// The raster compression setting of the Debug page (0 none, 1 run-length).
#pragma once

#include "ui/framework/GFeatureAccessor.h"

class GCompressionChoiceAccessor : public GKeyedFeatureAccessor {
 public:
  static constexpr int16_t kNone = 0;
  static constexpr int16_t kRunLength = 1;
  explicit GCompressionChoiceAccessor(GUISession* session);
};
