/*
 * Binds the shared width-or-height field logic to the paper's width by passing kWidth to its base.
 */
#include "ui/pages/GCustomPaperWidthWrapper.h"

#include "ui/pages/GCustomPaperAccessor.h"
#include "ui/pages/GCustomPaperSizeWrapper.h"

GCustomPaperWidthWrapper::GCustomPaperWidthWrapper(GCustomPaperAccessor* accessor, const GControlRow* table)
    : GCustomPaperSizeWrapper(accessor, table, kWidth) {}
