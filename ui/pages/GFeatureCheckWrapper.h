// A check box over a 0/1 feature, its availability from a UI key (or always
// shown when the key is 0).
#pragma once

#include <cstdint>

#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"

class GFeatureCheckWrapper : public GWrapper {
 public:
  GFeatureCheckWrapper(GUISession* session, int32_t featureId, int32_t availabilityKey, const GControlRow* table);
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

 private:
  int32_t availabilityKey_;
};
