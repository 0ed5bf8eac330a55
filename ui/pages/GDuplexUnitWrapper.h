// The Configure page's "&Duplexing Unit" check box.
#pragma once

#include "ui/framework/GWrapper.h"
#include "ui/pages/GConfigureCheckWrapper.h"

class GDuplexUnitAccessor;

class GDuplexUnitWrapper : public GConfigureCheckWrapper {
 public:
  GDuplexUnitWrapper(GDuplexUnitAccessor* accessor, const GControlRow* table);
};
