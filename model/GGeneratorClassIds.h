// GGeneratorClassIds: the class ids of the printer-language generators, by
// name. The generators define their classes with them; the print path and
// the driver core, which sit below the generators, tell one generator from
// another by them. The ids are stored with the generators in the device
// model, so they never change.
#pragma once

#include "rw/RWCollectable.h"

namespace GGeneratorClassIds {

// The kind every generator answers to (the generators' common base).
inline constexpr RWClassID kGenerator = 765;
inline constexpr RWClassID kPclXl = 767;
inline constexpr RWClassID kPostScript = 768;
inline constexpr RWClassID kPjl = 769;
inline constexpr RWClassID kPcl5e = 788;

}  // namespace GGeneratorClassIds
