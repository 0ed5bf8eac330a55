// The Configure page's Plurex check box.
#pragma once

#include "ui/framework/GWrapper.h"
#include "ui/pages/GAccessoryCheckWrapper.h"
#include "ui/pages/GPlurexAccessor.h"

// An accessory check box whose store also sets collation; it is built only from a GPlurexAccessor,
// which the store casts back to.
class GPlurexWrapper : public GAccessoryCheckWrapper {
 public:
  GPlurexWrapper(GPlurexAccessor* accessor, const GControlRow* table) : GAccessoryCheckWrapper(accessor, table) {}
  void ReadControlIntoFeature() override;
};
