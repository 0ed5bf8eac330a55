// The Print Quality Details dialog's controls: the resolution list, the Zep
// switch, the Kiv memory mode, the rendering mode, the halftone frequency and
// angle, text as black, pattern scaling and TrueType as bitmaps. Each writes
// a live quality setting, so the Finishing page's quality radios follow.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/framework/GComboBox.h"
#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"

class GModalDialog;
class GPrintQualityAccessor;

// Resolution indexes: 0 600 dpi at 2 bits, 1 1200 dpi, 2 600 dpi (and
// anything unknown), 3 300 dpi, 4-6 the 1200 dpi variants 141, 180, 212.
class GResolutionAccessor : public GFeatureAccessor {
 public:
  explicit GResolutionAccessor(GUISession* session);
  static int16_t ClassifyResolution(int x, int y, int bits, int variant, int withVariants);
  int16_t GetValue();
  int HasChanged();
  void SetResolution(int16_t index);
  void SetResolutionWithVariant(int16_t index);
  // The index of every entry of the model's resolution list, in its order.
  std::vector<int16_t> ListResolutions();
  int HasVariants() const { return withVariants_; }

 private:
  void Write(int16_t x, int16_t bits, int16_t variant);
  int withVariants_ = 0;
};

// Rows: the label, the list.
class GResolutionWrapper : public GWrapper {
 public:
  GResolutionWrapper(GResolutionAccessor* accessor, const GControlRow* table);
  void OnAttach() override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  GResolutionAccessor* Resolution() const { return static_cast<GResolutionAccessor*>(accessor_); }
  GComboBox list_;
};

class GZepAccessor : public GKeyedFeatureAccessor {
 public:
  explicit GZepAccessor(GUISession* session);
  int16_t GetAvailability() override;
  int HasChanged() override;
  int16_t GetResolutionIndex() const;
};

// Rows: "On", "Off".
class GZepWrapper : public GWrapper {
 public:
  GZepWrapper(GZepAccessor* accessor, const GControlRow* table);
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class GKivAccessor : public GKeyedFeatureAccessor {
 public:
  explicit GKivAccessor(GUISession* session);
  // Hidden unless the model offers the switch.
  int16_t GetAvailability() override;
};

// Rows: "Use QV Kiv", "More memory", the group.
class GKivWrapper : public GWrapper {
 public:
  GKivWrapper(GKivAccessor* accessor, const GControlRow* table);
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class GRenderingModeAccessor : public GKeyedFeatureAccessor {
 public:
  explicit GRenderingModeAccessor(GUISession* session);
  int IsOffered() const;
};

// Rows: the group, automatic, vector, graphics as raster, page as raster.
class GRenderingModeWrapper : public GWrapper {
 public:
  GRenderingModeWrapper(GRenderingModeAccessor* accessor, const GControlRow* table);
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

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

// Rows: "Use Printer Settings", custom, the frequency label, edit and
// arrows, the angle label, edit and arrows, the group.
class GHalftoneWrapper : public GWrapper {
 public:
  GHalftoneWrapper(GHalftoneAccessor* accessor, const GControlRow* table);
  void OnAttach() override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Tenths of the text: digits with at most one decimal; -1 otherwise.
  static int ParseTenths(const RWWString& text);
  // Five characters: the tens of the value right-aligned, the point and the
  // units digit ("0.0" for 0 and below).
  static RWWString FormatTenths(int value);
  void StepFrequency(bool up);
  void StepAngle(bool up);

 private:
  GHalftoneAccessor* Halftone() const { return static_cast<GHalftoneAccessor*>(accessor_); }
  int ReadTenths(int16_t row) const;
  int16_t frequencyStep_;
  int16_t angleStep_;
};

// A check box over a 0/1 quality setting; row checkRow is the box, the rows
// before it are shown and hidden with it.
class GQualityCheckWrapper : public GWrapper {
 public:
  GQualityCheckWrapper(GKeyedFeatureAccessor* accessor, const GControlRow* table, int16_t checkRow = 0);
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

 protected:
  int16_t checkRow_;
};

// "Text as black".
class GTextAsBlackWrapper : public GQualityCheckWrapper {
 public:
  GTextAsBlackWrapper(GUISession* session, const GControlRow* table);
};

// "Scale Patterns (WYSIWYG)".
class GPatternScalingWrapper : public GQualityCheckWrapper {
 public:
  GPatternScalingWrapper(GUISession* session, const GControlRow* table);
};

// "Send TrueType as Bitmaps" with its group: hidden when the model does not
// offer it, greyed by the TrueType rule.
class GTTAsBitmapWrapper : public GQualityCheckWrapper {
 public:
  GTTAsBitmapWrapper(GUISession* session, const GControlRow* table);
  void SetControlFromFeature(int force) override;
  void RefreshAvailability() override;
};

// Adds the Print Quality Details dialog's wrappers, in their order.
void AddPrintQualityDetailsWrappers(GModalDialog& dialog, GUISession* session);
