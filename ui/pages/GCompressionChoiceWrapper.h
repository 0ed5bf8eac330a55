// The Debug page's image compression choice: two radio buttons, "No
// Compression" and "RLE Compression". The page has a builder of its own but
// no sheet shows it.
#pragma once

#include "ui/framework/GWrapper.h"
#include "ui/pages/GCompressionChoiceAccessor.h"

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
