// The Print Quality Details dialog's halftone mode (1 the printer's, 0
// custom), frequency and angle in tenths.
#pragma once

#include <cstdint>

#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"

// Halftone mode (1 the printer's, 0 custom), frequency and angle in tenths.
class GHalftoneAccessor : public GFeatureAccessor {
 public:
  explicit GHalftoneAccessor(GUISession* session);
  int16_t GetAvailability() override;
  // The model offers the halftone group.
  int Exists() const;
  int HasChanged();
  int16_t GetMode() const;
  void SetMode(int16_t mode);
  int16_t GetFrequency() const;
  int16_t GetAngle() const;
  // Both clamp to the model's range (0..0 without one).
  void SetFrequency(int value);
  void SetAngle(int value);
  // The model's default frequency and angle.
  void Reset();
  int16_t FrequencyStep() const;
  int16_t AngleStep() const;
};
