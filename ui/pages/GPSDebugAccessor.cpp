#include "ui/pages/GPSDebugAccessor.h"

#include "ui/framework/GFeatureTipAccessor.h"
