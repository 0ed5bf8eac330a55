/*
 * Binds the shared width-or-height field logic to the paper's height by passing kHeight to its
 * base.
 */
#include "ui/pages/GCustomPaperHeightWrapper.h"

#include "ui/pages/GCustomPaperAccessor.h"
#include "ui/pages/GCustomPaperSizeWrapper.h"

GCustomPaperHeightWrapper::GCustomPaperHeightWrapper(GCustomPaperAccessor* accessor, const GControlRow* table)
    : GCustomPaperSizeWrapper(accessor, table, kHeight) {}
