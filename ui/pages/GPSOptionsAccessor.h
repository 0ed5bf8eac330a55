// The PS page's output options: PSOptimizeFor, PSMirrorImage and
// PSNegativeImage.
#pragma once

#include <cstdint>

#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"

// PSOptimizeFor, PSMirrorImage and PSNegativeImage.
class GPSOptionsAccessor : public GFeatureAccessor {
 public:
  explicit GPSOptionsAccessor(GUISession* session) : GFeatureAccessor(session) {}
  int16_t Get(int32_t id) const { return ReadValue(&id); }
  void Set(int32_t id, int16_t value);
  int HasChanged();
};
