// GFinishingChoices: what rules two-sided printing, a booklet or stapling
// out. The Finishing page's rules take their reasons from here, and the
// validation of a DEVMODE takes back the same choices for the same reasons
// in the same order, so that the sheets, the job and the DEVMODE an
// application is handed back agree on what is printed.
#pragma once

#include <cstdint>

#include "rw/RWCString.h"

class GCapabilities;

namespace GFinishingChoices {

// What a booklet is weighed against, each value as the settings hold it.
struct BookletAsked {
  int duplex = 0;                        // Duplex: 0 one-sided
  int scale = 100;                       // ScaleChoice, "% of Normal Size"
  RWCString accessory;                   // AccessoryOutputBins, the output accessory
  int staplerChoice = 0;                 // StaplerChoice
  int pagesPerSheet = 1;                 // NUpChoice
  bool trueTypeBitmapsConflict = false;  // see TrueTypeBitmapsConflict
  int fitToOtherSize = 0;                // FitToOtherSizeChoice ("Print Document On")
  int paperSize = 0;                     // PaperSize, the document's paper
};

// The first reason that rules a booklet out, in the Finishing page's order,
// as the string id of the reason its tip shows (one-sided printing greys
// the booklet list without a tip); 0 when none does. Stapling rules a
// booklet out except on the booklet maker, which staples the booklet.
int BookletReason(const BookletAsked& asked);

// TrueType sent as bitmaps conflicts with the layouts that scale the page
// (a booklet among them) on a printer whose capability set lacks bit 0.
bool TrueTypeBitmapsConflict(int trueTypeAsBitmaps, const GCapabilities* printerCapabilities);

// The paper types no finishing takes: no stapler staples them and no
// accessory's bin takes them.
bool RefusesFinishing(const RWCString& mediaType);
// The paper types the duplex unit does not print on both sides.
bool RefusesTwoSided(const RWCString& mediaType);

}  // namespace GFinishingChoices
