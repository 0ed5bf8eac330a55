// "&Alternative letterhead mode" and "I&nclude Types in Application\nSource
// List": a read that leaves the value other than the box shows puts the box
// right.
#pragma once

#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"
#include "ui/pages/GConfigureCheckWrapper.h"

class GSettledCheckWrapper : public GConfigureCheckWrapper {
 public:
  GSettledCheckWrapper(GKeyedFeatureAccessor* accessor, const GControlRow* table);
  void ReadControlIntoFeature() override;
};
