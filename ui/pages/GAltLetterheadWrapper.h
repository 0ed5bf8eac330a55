// The "&Alternative letterhead mode" check box of the Configure page.
#pragma once

#include "ui/framework/GWrapper.h"
#include "ui/pages/GSettledCheckWrapper.h"

class GAltLetterheadAccessor;

class GAltLetterheadWrapper : public GSettledCheckWrapper {
 public:
  GAltLetterheadWrapper(GAltLetterheadAccessor* accessor, const GControlRow* table);
};
