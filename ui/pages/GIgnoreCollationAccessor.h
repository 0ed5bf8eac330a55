// The Configure page's "&Ignore Application Collation" setting.
#pragma once

#include "ui/framework/GFeatureAccessor.h"

class GIgnoreCollationAccessor : public GKeyedFeatureAccessor {
 public:
  explicit GIgnoreCollationAccessor(GUISession* session);
  int HasChanged() override;
  int IsCollationUnitOn();
};
