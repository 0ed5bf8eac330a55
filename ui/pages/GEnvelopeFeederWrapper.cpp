#include "ui/pages/GEnvelopeFeederWrapper.h"

#include "ui/pages/GAccessoryCheckWrapper.h"
#include "ui/pages/GEnvelopeFeederAccessor.h"
