// The Effects page's "&First Page Only" setting of the watermark.
#pragma once

#include "driver/GSpoolerFormServices.h"
#include "ui/framework/GFeatureAccessor.h"

class GWMFirstPageAccessor : public GKeyedFeatureAccessor {
 public:
  explicit GWMFirstPageAccessor(GUISession* session);
  int HasChanged() override;
  // 1 when the job has a watermark selected.
  int IsWatermarkSelected();
};
