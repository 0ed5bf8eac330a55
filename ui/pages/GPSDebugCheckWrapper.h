// A debugging check box of the PS page: bound but always hidden.
#pragma once

#include "ui/framework/GWrapper.h"
#include "ui/pages/GPSDebugAccessor.h"

class GPSDebugCheckWrapper : public GWrapper {
 public:
  GPSDebugCheckWrapper(GPSDebugAccessor* accessor, const GControlRow* table) : GWrapper(accessor, table) {}
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
};
