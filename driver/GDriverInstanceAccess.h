// How the platform factory and the services built on it reach the driver
// instance they work for: through the instance members of the upward
// services (GUpwardServices) where a test installed its own, else through
// the instance itself.
#pragma once

#include "driver/GUpwardServices.h"
#include "rw/RWWString.h"

class GDriverInstance;
class MPersistentObject;

// Empty or null without an instance. Defined beside the instance's members
// (GDriverInstance.cpp), which they ask when no accessor is installed.
RWWString InstancePrinterName(GDriverInstance* instance);
MPersistentObject* InstancePrinterConfiguration(GDriverInstance* instance);
// A new document settings composite with the instance's defaults (the
// caller owns it), or null.
MPersistentObject* InstanceDefaultSettings(GDriverInstance* instance);

// The name of a printer's own key under the user's registry (its per-user
// quick sets, watermarks and job-storage data): the printer's "PrinterUUID",
// or, for a printer set up before it was given one, its name with a network
// name's backslashes written as commas. An empty key name would store
// nothing.
RWWString PrinterUserKeyName(const RWWString& uuid, const RWWString& printerName);
