// The Print Quality Details dialog's "Scale Patterns (WYSIWYG)" check box.
#pragma once

#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"
#include "ui/pages/GQualityCheckWrapper.h"

// "Scale Patterns (WYSIWYG)".
class GPatternScalingWrapper : public GQualityCheckWrapper {
 public:
  GPatternScalingWrapper(GUISession* session, const GControlRow* table);
};
