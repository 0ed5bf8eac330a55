// The Basics page's orientation: which angles the model has a medium for,
// keeping the binding edge the user sees when the page turns.
#pragma once

#include <cstdint>

#include "ui/framework/GFeatureAccessor.h"

class GOrientationAccessor : public GKeyedFeatureAccessor {
 public:
  explicit GOrientationAccessor(GUISession* session);
  int16_t GetAvailability() override;
  // 1 when the model has a medium for the paper at that angle and the
  // session's uniform resolution.
  int IsOrientationAvailable(int16_t angle);
  // Short-edge binding becomes long-edge and the other way round.
  void SwapDuplexEdge();
};
