// The check boxes of the PS page's "Advanced..." dialog: Ctrl-D before and
// after the job, PJL job commands, bitmap compression, error information.
#pragma once

#include "ui/framework/GWrapper.h"
#include "ui/pages/GPSAdvancedAccessor.h"

class GPSAdvancedWrapper : public GWrapper {
 public:
  // Rows in feature order: Ctrl-D before, Ctrl-D after, PJL job commands,
  // compress bitmaps, error information.
  GPSAdvancedWrapper(GPSAdvancedAccessor* accessor, const GControlRow* table);
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

 private:
  GPSAdvancedAccessor* Advanced() const { return static_cast<GPSAdvancedAccessor*>(accessor_); }
};
