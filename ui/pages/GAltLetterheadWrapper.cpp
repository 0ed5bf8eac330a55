/*
 * Shows the alternative letterhead setting with the settled check box's behaviour and adds nothing
 * of its own.
 */
#include "ui/pages/GAltLetterheadWrapper.h"

#include "ui/pages/GAltLetterheadAccessor.h"
#include "ui/pages/GSettledCheckWrapper.h"

GAltLetterheadWrapper::GAltLetterheadWrapper(GAltLetterheadAccessor* accessor, const GControlRow* table)
    : GSettledCheckWrapper(accessor, table) {}
