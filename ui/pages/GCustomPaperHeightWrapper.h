// The custom paper size's height edit (GCustomPaperSizeWrapper for the
// height).
#pragma once

#include "ui/framework/GWrapper.h"
#include "ui/pages/GCustomPaperSizeWrapper.h"

class GCustomPaperAccessor;

class GCustomPaperHeightWrapper : public GCustomPaperSizeWrapper {
 public:
  GCustomPaperHeightWrapper(GCustomPaperAccessor* accessor, const GControlRow* table);
};
