// The Finishing page's "Sparetone (Save Toner)" check box.
#pragma once

#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"
#include "ui/pages/GFeatureCheckWrapper.h"

// "Sparetone (Save Toner)": Sparetone, greyed by the Sparetone rule.
class GSparetoneWrapper : public GFeatureCheckWrapper {
 public:
  GSparetoneWrapper(GUISession* session, const GControlRow* table);
};
