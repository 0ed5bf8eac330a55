// The Plurex check box, which also sets collation in the printer.
#pragma once

#include <cstdint>

#include "ui/framework/GFeatureAccessor.h"

class GPlurexAccessor : public GKeyedFeatureAccessor {
 public:
  explicit GPlurexAccessor(GUISession* session);
  void SetCollate(int16_t value);
};
