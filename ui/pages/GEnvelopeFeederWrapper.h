// The Configure page's envelope feeder check box.
#pragma once

#include "ui/framework/GWrapper.h"
#include "ui/pages/GAccessoryCheckWrapper.h"
#include "ui/pages/GEnvelopeFeederAccessor.h"

class GEnvelopeFeederWrapper : public GAccessoryCheckWrapper {
 public:
  // The accessor and control table go straight to GAccessoryCheckWrapper; this class adds no
  // behaviour of its own.
  GEnvelopeFeederWrapper(GEnvelopeFeederAccessor* accessor, const GControlRow* table)
      : GAccessoryCheckWrapper(accessor, table) {}
};
