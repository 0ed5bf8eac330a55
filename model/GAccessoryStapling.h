// GAccessoryStapling: which papers an output accessory staples. The sheets'
// stapling rule asks it of the paper the user chose, and the validation of
// a DEVMODE of the paper its settings hold, so that the Finishing page and
// the job take stapling away on the same papers.
#pragma once

#include <cstdint>
#include <functional>

#include "rw/RWCString.h"

namespace GAccessoryStapling {

// The output accessories (values of AccessoryOutputBins) that staple.
inline constexpr const char* kStapler20 = "K5203";
inline constexpr const char* kStapler50 = "K5206";
inline constexpr const char* kBookletMaker = "VXN-62";

// Whether the accessory is one that staples.
bool Staples(const RWCString& accessory);
// The envelopes: 8 to 16, 50, 52, 59, 60 and 73.
bool IsEnvelope(int paperId);

// The paper's short and long side in inches; false when the printer has
// no medium for it.
using PaperMeasure = std::function<bool(int16_t paperId, double* shortSide, double* longSide)>;
// Whether the accessory staples the paper: the 20-sheet stapler Letter and
// A4 alone; the 50-sheet stapler and the booklet maker no envelope and not
// the double postcard, their papers by name, others by their sides (a
// paper that cannot be measured is not stapled). An accessory that does
// not staple holds no paper back.
bool StaplesPaper(const RWCString& accessory, int16_t paperId, const PaperMeasure& measure);

}  // namespace GAccessoryStapling
