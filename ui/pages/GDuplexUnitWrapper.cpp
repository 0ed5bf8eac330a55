/*
 * Binds the duplexing unit accessor to the shared Configure check box behaviour, adding nothing of
 * its own.
 */
#include "ui/pages/GDuplexUnitWrapper.h"

#include "ui/pages/GConfigureCheckWrapper.h"
#include "ui/pages/GDuplexUnitAccessor.h"

GDuplexUnitWrapper::GDuplexUnitWrapper(GDuplexUnitAccessor* accessor, const GControlRow* table)
    : GConfigureCheckWrapper(accessor, table) {}
