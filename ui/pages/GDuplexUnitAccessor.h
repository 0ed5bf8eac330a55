// The Configure page's duplexing unit: without it (and without manual
// two-sided printing) the job is printed one-sided.
#pragma once

#include <cstdint>

#include "ui/framework/GFeatureAccessor.h"

class GDuplexUnitAccessor : public GKeyedFeatureAccessor {
 public:
  explicit GDuplexUnitAccessor(GUISession* session);
  // Without the unit (and without manual two-sided printing) the job is
  // printed one-sided.
  int SetValue(int16_t value) override;
};
