// The Effects page's "&First Page Only" check box.
#pragma once

#include "driver/GSpoolerFormServices.h"
#include "ui/framework/GWrapper.h"

// Declared here only for the pointer type; its definition is in the accessor's own header.
class GWMFirstPageAccessor;

// The value moves through the accessor; this class holds no state of its own.
class GWMFirstPageWrapper : public GWrapper {
 public:
  GWMFirstPageWrapper(GWMFirstPageAccessor* accessor, const GControlRow* table);
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

 private:
  // The constructor's accessor, cast back.
  GWMFirstPageAccessor* FirstPage() const;
};
