// The Configure page's "I&nclude Types in Application\nSource List" check
// box.
#pragma once

#include "ui/framework/GWrapper.h"
#include "ui/pages/GSettledCheckWrapper.h"

class GTypesInSourceListAccessor;

class GTypesInSourceListWrapper : public GSettledCheckWrapper {
 public:
  GTypesInSourceListWrapper(GTypesInSourceListAccessor* accessor, const GControlRow* table);
};
