/*
 * Wraps the Stapling feature and decides from paper size, fitting, pages per sheet and orientation
 * whether one angled staple is allowed. HasChanged also reports orientation changes, so that
 * anything depending on that decision rechecks it.
 */
#include "ui/pages/GStaplingOptionsAccessor.h"

#include "model/GFeatureIds.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"

using namespace GFeatureIds;

namespace {

constexpr int16_t kLegalPaper = 6;

}  // namespace

GStaplingOptionsAccessor::GStaplingOptionsAccessor(GUISession* session) : GKeyedFeatureAccessor(session, &kStapling) {}

int GStaplingOptionsAccessor::HasChanged() {
  if (GKeyedFeatureAccessor::HasChanged() != 0) return 1;
  return session_ != nullptr && session_->GetSettingsView().HasChanged(&kOrientation) != 0 ? 1 : 0;
}

int GStaplingOptionsAccessor::DiagonalStapleAllowed() const {
  const int16_t paper = ReadValue(&kFitToOtherSizeChoice) == 1 ? ReadValue(&kTargetSizeChoice) : ReadValue(&kPaperSize);
  if (paper == kLegalPaper) return 0;
  int16_t orientation = ReadValue(&kOrientation);
  // Two and six pages per sheet turn the sheet.
  const int16_t pages = ReadValue(&kNUpChoice);
  // With 2 or 6 pages per sheet, any nonzero orientation becomes 0 and 0 becomes 90; for example,
  // paper 1 at 90 then counts as 0 and is allowed.
  if (pages == 2 || pages == 6) orientation = orientation == 0 ? 90 : 0;
  const bool portraitPaper = paper == 1 || paper == 23;
  if (orientation == 0) return portraitPaper ? 1 : 0;
  if (orientation == 90 || orientation == 270) return portraitPaper ? 0 : 1;
  return 0;
}
