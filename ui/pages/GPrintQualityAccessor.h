// The Finishing page's print-quality presets: the model's "Best Quality"
// and second preset and the user's custom preset, each a set of values of
// the live quality settings (resolution, Zep, Kiv, rendering, halftone,
// text as black, pattern scaling, TrueType as bitmaps and a few
// model-specific ones).
#pragma once

#include <cstdint>

#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"

class GPrintQualityAccessor : public GFeatureAccessor {
 public:
  static constexpr int16_t kBest = 0;
  static constexpr int16_t kSecond = 1;
  static constexpr int16_t kCustom = 2;

  explicit GPrintQualityAccessor(GUISession* session);
  // 0 when the live settings equal the best preset, 1 the second, else 2.
  int16_t GetValue();
  // Copies preset 0 (best), 1 (second) or 2 (the custom one of the
  // settings) into the live settings.
  void ApplyPreset(int16_t preset);
  // Copies the live settings into the custom preset.
  void SaveCustom();
  // Any live setting a preset covers changed.
  int HasChanged();
  // The string id the second preset names for its label (0 when none).
  int GetPreset2LabelId();
  // The settings hold the enhanced resolution list's variant switch.
  int HasEnhancedResolutions() const { return enhanced_; }

 private:
  int enhanced_ = 0;
};
