/*
 * Settles the output bin from a BinAsked snapshot. BinHeld keeps a built-in bin, and otherwise
 * falls back to the top bin on the PJL flag or on the accessory refusing the type or the paper.
 * JobCommandsReason answers the first reason in a fixed order.
 */
#include "model/GOutputBinChoice.h"

#include "model/GFinishingChoices.h"
#include "resources/StringIds.h"

namespace GOutputBinChoice {

bool IsBuiltIn(int bin) { return bin == kTopBin || bin == kSecondBin; }

bool RefusesType(const BinAsked& asked) {
  // Both refusals need LimitsBins to be true, so an accessory that limits nothing never moves the
  // job.
  return GAccessoryStapling::LimitsBins(asked.accessory) && GFinishingChoices::RefusesFinishing(asked.mediaType);
}

bool RefusesPaper(const BinAsked& asked, const GAccessoryStapling::PaperMeasure& measure) {
  return GAccessoryStapling::LimitsBins(asked.accessory) &&
         !GAccessoryStapling::BinsTakePaper(asked.accessory, static_cast<int16_t>(asked.paper), measure);
}

int BinHeld(const BinAsked& asked, const GAccessoryStapling::PaperMeasure& measure) {
  if (IsBuiltIn(asked.bin)) return asked.bin;
  // Bin 5 with Transparency on a limiting accessory becomes kTopBin. Bin 2 with the same paper
  // stays 2 because of the check above.
  if (asked.pjlJobCommandsOff || RefusesType(asked) || RefusesPaper(asked, measure)) return kTopBin;
  return asked.bin;
}

int JobCommandsReason(int sparetone, int zep, int retention, int bin) {
  if (sparetone == 1) return StringIds::kSparetoneOn;
  if (zep == 0) return StringIds::kZepOff;
  if (retention != 0) return StringIds::kRetentionOn;
  if (bin != kTopBin) return StringIds::kBinNotTop;
  return 0;
}

}  // namespace GOutputBinChoice
