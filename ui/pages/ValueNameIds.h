// The display names of setting values the pages and dialogs show: the
// string id of each value, 0xFFFF for a value without a name.
#pragma once

#include <cstdint>

#include "rw/RWCString.h"

class GUISession;

// An output or input accessory's model name ("K5203", ...); the empty
// name is "no accessory".
uint16_t OutputAccessoryNameId(const RWCString& name);
uint16_t InputAccessoryNameId(const RWCString& name);

// A paper source code of the session's printer.
uint16_t LookupSourceNameId(int16_t code, GUISession* session);
// An output accessory's operation mode (its kind).
uint16_t OutputDeviceKindNameId(int kind);
// A resolution choice of the Print Quality Details dialog.
uint16_t ResolutionNameId(int choice);
// A booklet choice of the Finishing page.
uint16_t BookletNameId(int choice);
// A page order of the pages-per-sheet group.
uint16_t PageOrderNameId(int order);
