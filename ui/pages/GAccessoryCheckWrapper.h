// A check box over a keyed accessor: checked for the value 1.
#pragma once

#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"

class GAccessoryCheckWrapper : public GWrapper {
 public:
  GAccessoryCheckWrapper(GKeyedFeatureAccessor* accessor, const GControlRow* table);
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

 protected:
  GKeyedFeatureAccessor* Keyed() const { return static_cast<GKeyedFeatureAccessor*>(accessor_); }
};
