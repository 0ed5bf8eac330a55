// GExtensionInfoBlock: what the value providers of the driver-extension
// interface (ExtensionValues.h) and the callbacks of a job read. The
// driver's side of the interface (GDriverExtension) keeps one and fills it
// for each job.
#pragma once

#include <cstdint>

#include "rw/RWCString.h"

class GAttributeComposite;
class GCommand;
class GDriverInstance;
class MPersistentObject;
struct ExtensionInfoRecord;

// At most this many extensions take part in a job.
constexpr int kMaxExtensions = 4;

struct GExtensionInfoBlock {
  GDriverInstance* owner = nullptr;
  GAttributeComposite* documentSettings = nullptr;
  GCommand* command = nullptr;
  // The printer's page-description generator, borrowed from the device model.
  MPersistentObject* generator = nullptr;
  ExtensionInfoRecord* records[kMaxExtensions] = {};
  RWCString settingsTexts[kMaxExtensions];
  uint16_t count = 0;
};
