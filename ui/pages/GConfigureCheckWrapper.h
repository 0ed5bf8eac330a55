// A check box over one keyed setting: checked when the value is 1.
#pragma once

#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"

class GConfigureCheckWrapper : public GWrapper {
 public:
  GConfigureCheckWrapper(GKeyedFeatureAccessor* accessor, const GControlRow* table);
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

 protected:
  GKeyedFeatureAccessor* Keyed() const { return static_cast<GKeyedFeatureAccessor*>(accessor_); }
  int IsBoxChecked() const;
};
