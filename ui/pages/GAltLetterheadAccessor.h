// The "&Alternative letterhead mode" setting of the Configure page, whose
// tip explains the mode.
#pragma once

#include <cstdint>

#include "model/GFeatureIds.h"
#include "resources/StringIds.h"
#include "ui/framework/GFeatureAccessor.h"

class GAltLetterheadAccessor : public GKeyedFeatureAccessor {
 public:
  static constexpr int32_t kTipAvailability = GFeatureIds::kConfigureTipAvailability;
  static constexpr int32_t kTipReason = GFeatureIds::kConfigureTipReason;
  static constexpr int kExplanation = StringIds::kAltLetterheadExplanation;
  explicit GAltLetterheadAccessor(GUISession* session);
  // Puts the mode's explanation into the tip; 0.
  int16_t GetAvailability() override;
};
