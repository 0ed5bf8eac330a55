/*
 * Decides what rules out a booklet, finishing or two-sided printing. BookletReason runs a fixed
 * chain of checks and answers the string id of the first one that fails. TrueTypeBitmapsConflict
 * computes the flag that BookletAsked carries, so callers work it out before asking BookletReason.
 * The two media tests compare the stored paper-type name with fixed names.
 */
#include "model/GFinishingChoices.h"

#include "model/GAccessoryStapling.h"
#include "model/GCapabilities.h"
#include "model/GPaperIds.h"
#include "resources/StringIds.h"

namespace GFinishingChoices {

int BookletReason(const BookletAsked& asked) {
  using namespace GPaperIds;
  // The order matters: with duplex 0 and scale 50, the answer is kDisabledWithoutTip, not
  // kScaleNot100.
  if (asked.duplex == 0) return StringIds::kDisabledWithoutTip;
  if (asked.scale != 100) return StringIds::kScaleNot100;
  // The accessory name is compared exactly, so any accessory other than the booklet maker with
  // staplerChoice 1 blocks the booklet.
  if (asked.accessory != RWCString(GAccessoryStapling::kBookletMaker) && asked.staplerChoice == 1)
    return StringIds::kStapleOn;
  if (asked.pagesPerSheet != 1) return StringIds::kPagesPerSheetNot1;
  if (asked.trueTypeBitmapsConflict) return StringIds::kTrueTypeBitmapsOn;
  if (asked.fitToOtherSize == 1) return StringIds::kPrintDocumentOnOn;
  if (asked.paperSize != kLetter && asked.paperSize != kLegal && asked.paperSize != kA4)
    return StringIds::kLetterOrA4Only;
  return 0;
}

bool TrueTypeBitmapsConflict(int trueTypeAsBitmaps, const GCapabilities* printerCapabilities) {
  // Without a capability set, non-zero trueTypeAsBitmaps counts as a conflict, just as when bit 0
  // is missing.
  return trueTypeAsBitmaps != 0 && (printerCapabilities == nullptr || printerCapabilities->Has(0) == 0);
}

bool RefusesFinishing(const RWCString& mediaType) {
  // The comparison is exact and case-sensitive, against stored names such as "Card Stock" with its
  // space.
  return mediaType == RWCString("Transparency") || mediaType == RWCString("Card Stock") ||
         mediaType == RWCString("Labels");
}

bool RefusesTwoSided(const RWCString& mediaType) {
  return mediaType == RWCString("Transparency") || mediaType == RWCString("Labels");
}

}  // namespace GFinishingChoices
