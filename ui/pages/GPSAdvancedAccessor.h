// The job-control options of the PS page's "Advanced..." dialog.
#pragma once

#include <cstdint>

#include "ui/pages/GPSOptionsAccessor.h"

// The job-control options of the Advanced PS dialog, 577 to 581.
class GPSAdvancedAccessor : public GPSOptionsAccessor {
 public:
  using GPSOptionsAccessor::GPSOptionsAccessor;
  // The PJL job commands rule's availability.
  int16_t GetAvailability() override;
  int HasChanged();
};
