// GAccessoryStapling: which papers an output accessory staples, and which
// its bins take. The sheets' stapling and output-bin rules ask it of the
// paper the user chose, and the validation of a DEVMODE of the paper its
// settings hold, so that the Finishing and Destination pages and the job
// take stapling and the accessory's bins away on the same papers.
#pragma once

#include <cstdint>
#include <functional>

#include "rw/RWCString.h"

class MPersistentObject;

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

// Whether the accessory's bins are held to the paper and its type (the
// mailboxes, staplers, stacker and booklet maker; not the plain stacker).
bool LimitsBins(const RWCString& accessory);
// Whether the accessory's bins take the paper (a driver paper id; a custom
// size named as an Asian size counts as that size, which the caller
// resolves): Letter, Legal and A4 always; the large papers not into the
// 8-bin mailbox; the Asian sizes only into the mailboxes; others, into the
// booklet maker only, by their sides. The paper types no accessory bin
// takes are those no finishing takes (GFinishingChoices::RefusesFinishing).
bool BinsTakePaper(const RWCString& accessory, int16_t paperId, const PaperMeasure& measure);
// The paper the accessories' bins weigh: a custom paper of the list (the
// settings' custom papers) named as one of the Asian sizes they know
// ("Executive (JIS)", "8K", "16K", in the names `nameOf` gives for those
// string ids) counts as that size; any other paper is itself.
int16_t SizeForBins(int16_t paperId, MPersistentObject* customPapers, const std::function<RWCString(int)>& nameOf);

}  // namespace GAccessoryStapling
