// The PS page's font options: how TrueType fonts go to a PostScript printer
// and which fonts it may substitute.
#pragma once

#include <cstdint>

#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"

class GPSFontOptionsAccessor : public GFeatureAccessor {
 public:
  // TrueType format values.
  static constexpr int16_t kType42 = 0;
  static constexpr int16_t kBitmaps = 1;
  static constexpr int16_t kOutlines = 2;

  explicit GPSFontOptionsAccessor(GUISession* session);
  // Stores the format; TrueType goes as bitmaps for the bitmap format or
  // when the printer requires it.
  void SetTrueTypeFormat(int16_t value);
  // The bitmap format when the printer requires it, else the stored one.
  int16_t GetTrueTypeFormat();
  int16_t GetSubstitution();
  void SetSubstitution(int16_t value);
  int HasChanged();
  int BitmapsRequired() const { return bitmapsRequired_; }

 private:
  int bitmapsRequired_ = 0;
};
