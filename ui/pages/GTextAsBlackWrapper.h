// The Print Quality Details dialog's "Text as black" check box.
#pragma once

#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"
#include "ui/pages/GQualityCheckWrapper.h"

// "Text as black".
class GTextAsBlackWrapper : public GQualityCheckWrapper {
 public:
  GTextAsBlackWrapper(GUISession* session, const GControlRow* table);
};
