// The Finishing page's "Staple" check box.
#pragma once

#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"
#include "ui/pages/GFeatureCheckWrapper.h"

// "Staple": StaplerChoice, greyed or hidden by the staple rule.
class GStapleWrapper : public GFeatureCheckWrapper {
 public:
  GStapleWrapper(GUISession* session, const GControlRow* table);
};
