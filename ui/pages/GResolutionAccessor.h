// The Print Quality Details dialog's resolution, a value of the live
// resolution section.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"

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
