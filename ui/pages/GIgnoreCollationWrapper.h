// The Configure page's "&Ignore Application Collation" check box, checked
// and disabled while the collation unit is on.
#pragma once

#include "ui/framework/GWrapper.h"
#include "ui/pages/GConfigureCheckWrapper.h"

class GIgnoreCollationAccessor;

class GIgnoreCollationWrapper : public GConfigureCheckWrapper {
 public:
  GIgnoreCollationWrapper(GIgnoreCollationAccessor* accessor, const GControlRow* table);
  void SetControlFromFeature(int force) override;
};
