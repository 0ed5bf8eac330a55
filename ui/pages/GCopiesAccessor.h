// The number of copies of the Basics page, bounded by the model's copies
// range.
#pragma once

#include "ui/framework/GFeatureAccessor.h"

class GCopiesAccessor : public GRangeFeatureAccessor {
 public:
  explicit GCopiesAccessor(GUISession* session);
};
