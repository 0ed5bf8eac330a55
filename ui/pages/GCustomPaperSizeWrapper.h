// A custom paper size's width or height field: the edit with its up-down
// and the "in."/"mm." unit labels.
#pragma once

#include <cstdint>

#include "rw/RWWString.h"
#include "ui/framework/GWrapper.h"

class GCustomPaperAccessor;

// The width or height field. Rows: 0 the edit, 1 the up-down, 2 "in.", 3
// "mm.".
class GCustomPaperSizeWrapper : public GWrapper {
 public:
  enum Dimension { kWidth, kHeight };
  GCustomPaperSizeWrapper(GCustomPaperAccessor* accessor, const GControlRow* table, Dimension dimension);
  ~GCustomPaperSizeWrapper() override;

  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnAttach() override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

  // The value of the text in the unit (0 1/100 inch, 3 micrometres): 1 and
  // the value when the text holds a usable number; 0 for text that holds
  // none, a negative number, or one too large for the unit's 32 bits.
  static int ParseSize(const RWWString& text, int32_t unit, const RWWString& separator, uint32_t* value);
  // The value as the field shows it in the unit.
  static RWWString FormatSize(uint32_t value, int32_t unit, const RWWString& separator);

 private:
  GCustomPaperAccessor* Papers() const;
  uint32_t Current() const;
  uint32_t Minimum() const;
  uint32_t Maximum() const;
  void Store(uint32_t value);
  void Display();
  // Reads the edit: a usable number is clamped and stored; the field shows
  // the stored value again either way.
  void ParseEdit();

  Dimension dimension_;
};
