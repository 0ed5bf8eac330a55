// The custom paper size's width edit (GCustomPaperSizeWrapper for the
// width).
#pragma once

#include "ui/framework/GWrapper.h"
#include "ui/pages/GCustomPaperSizeWrapper.h"

class GCustomPaperAccessor;

class GCustomPaperWidthWrapper : public GCustomPaperSizeWrapper {
 public:
  GCustomPaperWidthWrapper(GCustomPaperAccessor* accessor, const GControlRow* table);
};
