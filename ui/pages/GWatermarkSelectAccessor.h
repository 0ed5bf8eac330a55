// The watermark selection of the job, over the session's pool.
#pragma once

#include <cstdint>

#include "rw/RWWString.h"
#include "ui/framework/GFeatureAccessor.h"
#include "ui/pages/GWatermarkAccessor.h"

class GWatermarkSelectAccessor : public GWatermarkAccessor {
 public:
  explicit GWatermarkSelectAccessor(GUISession* session);
  int16_t GetAvailability() override { return 0; }
  // SelectedWatermark, checked against the pool: a name no record has is
  // cleared first and the answer is empty.
  void GetCheckedSelectedName(RWWString* out);
  void SelectName(const RWWString& name) { SelectByName(name); }
};
