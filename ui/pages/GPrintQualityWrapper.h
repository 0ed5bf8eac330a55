// The Finishing page's print-quality presets: the model's "Best Quality" and
// second preset and the user's custom preset, each a set of values of the
// live quality settings (resolution, Zep, Kiv, rendering, halftone, text as
// black, pattern scaling, TrueType as bitmaps and a few model-specific
// ones). The page's three radios show which preset the live settings equal
// and apply one; the "Details..." button opens the Print Quality Details
// dialog, whose OK with custom settings stores them as the custom preset.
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

// Rows: "Best Quality", the second preset, "Custom".
class GPrintQualityWrapper : public GWrapper {
 public:
  GPrintQualityWrapper(GPrintQualityAccessor* accessor, const GControlRow* table);
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  GPrintQualityAccessor* Quality() const { return static_cast<GPrintQualityAccessor*>(accessor_); }
};

// The Print Quality Details dialog's line naming the preset in force.
class GPrintQualityTextWrapper : public GWrapper {
 public:
  GPrintQualityTextWrapper(GPrintQualityAccessor* accessor, const GControlRow* table);
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override {}
  void RefreshAvailability() override;
  int OnMessage(UINT, WPARAM, LPARAM) override { return 0; }
};

// "Details...": runs the Print Quality Details dialog with an undo level;
// its OK with settings of no preset stores them as the custom preset.
class GPrintQualityDetailsButtonWrapper : public GWrapper {
 public:
  GPrintQualityDetailsButtonWrapper(GPrintQualityAccessor* accessor, const GControlRow* table);
  void SetControlFromFeature(int) override {}
  void ReadControlIntoFeature() override {}
  void RefreshAvailability() override { ApplyAvailability(kShownEnabled); }
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  GPrintQualityAccessor* Quality() const { return static_cast<GPrintQualityAccessor*>(accessor_); }
};
