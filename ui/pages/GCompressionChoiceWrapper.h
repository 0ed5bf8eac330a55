// The Debug page's image compression choice: two radio buttons, "No
// Compression" and "RLE Compression", bound to the raster compression
// setting (0 none, 1 run-length). The page has a builder of its own but no
// sheet shows it.
#pragma once

#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"

class GCompressionChoiceAccessor : public GKeyedFeatureAccessor {
 public:
  static constexpr int16_t kNone = 0;
  static constexpr int16_t kRunLength = 1;
  explicit GCompressionChoiceAccessor(GUISession* session);
};

class GCompressionChoiceWrapper : public GWrapper {
 public:
  // Rows: "No Compression", "RLE Compression".
  GCompressionChoiceWrapper(GCompressionChoiceAccessor* accessor, const GControlRow* table)
      : GWrapper(accessor, table) {}
  void SetControlFromFeature(int force) override;
  // "No Compression" checked writes 0, anything else 1.
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
  // A click checks the clicked button and clears the other.
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  GCompressionChoiceAccessor* Choice() const { return static_cast<GCompressionChoiceAccessor*>(accessor_); }
};
