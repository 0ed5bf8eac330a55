/*
 * Extends the preview model with the staple mode, which comes from the installed output accessory,
 * and with the paper the page is drawn on.
 */
#include "ui/pages/GStaplePreviewModel.h"

#include "model/GFeatureIds.h"
#include "rw/RWCString.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/pages/GPreviewModel.h"

namespace {

using namespace GFeatureIds;

}  // namespace

int GStaplePreviewModel::HasChanged() {
  // A change of the stapling setting or of the installed output accessory also redraws the
  // preview.
  return GPreviewModel::HasChanged() != 0 || Changed(kStapling) != 0 || Changed(kAccessoryOutputBins) != 0 ? 1 : 0;
}

int16_t GStaplePreviewModel::GetStapleMode() const {
  RWCString accessory;
  if (session_ != nullptr) session_->GetSettingsView().GetNarrowString(&kAccessoryOutputBins, &accessory);
  // Only the first accessory reads the stapling setting; the second always gives the saddle
  // stitch, the third the single staple, and any other accessory 0.
  if (accessory == RWCString("K5206")) return ReadValue(&kStapling);
  if (accessory == RWCString("VXN-62")) return kSaddleStitch;
  if (accessory == RWCString("K5203")) return kSingleStaple;
  return 0;
}

int16_t GStaplePreviewModel::GetPagePaper() const {
  // While fitting to another size is on, the target size is the page's paper.
  return ReadValue(&kFitToOtherSizeChoice) == 1 ? ReadValue(&kTargetSizeChoice) : ReadValue(&kPaperSize);
}
