#include "driver/GUIServices.h"

// The calls through the installed services are the record's
// (GUpwardServices.h).

GSheetBridge::~GSheetBridge() = default;

GTimedMessage::~GTimedMessage() = default;
