/*
 * Check box for including types in the source list, driven entirely by GSettledCheckWrapper over
 * the given accessor.
 */
#include "ui/pages/GTypesInSourceListWrapper.h"

#include "ui/pages/GSettledCheckWrapper.h"
#include "ui/pages/GTypesInSourceListAccessor.h"

GTypesInSourceListWrapper::GTypesInSourceListWrapper(GTypesInSourceListAccessor* accessor, const GControlRow* table)
    : GSettledCheckWrapper(accessor, table) {}
