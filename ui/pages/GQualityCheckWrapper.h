// A check box over a 0/1 quality setting; row checkRow is the box, the rows
// before it are shown and hidden with it.
#pragma once

#include <cstdint>

#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"

class GQualityCheckWrapper : public GWrapper {
 public:
  GQualityCheckWrapper(GKeyedFeatureAccessor* accessor, const GControlRow* table, int16_t checkRow = 0);
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

 protected:
  int16_t checkRow_;
};
