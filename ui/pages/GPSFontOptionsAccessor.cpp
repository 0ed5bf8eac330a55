/*
 * Stores the TrueType download format and the font substitution choice in the session's settings,
 * and keeps the TT-as-bitmap setting in step with the format. Whether the host requires TrueType
 * bitmaps is read once at construction. That flag then overrides the format when reading, and
 * forces the bitmap setting on when writing.
 */
#include "ui/pages/GPSFontOptionsAccessor.h"

#include "driver/GDriverInstance.h"
#include "model/GFeatureIds.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"

namespace {

using namespace GFeatureIds;

}  // namespace

GPSFontOptionsAccessor::GPSFontOptionsAccessor(GUISession* session) : GFeatureAccessor(session) {
  GDriverInstance* host = session != nullptr ? session->GetHost() : nullptr;
  bitmapsRequired_ = host != nullptr && host->IsTrueTypeBitmapRequired() != 0 ? 1 : 0;
}

void GPSFontOptionsAccessor::SetTrueTypeFormat(int16_t value) {
  pages::SetSettingValue(session_, kTrueTypeDownloadChoice, value);
  // The bitmap flag is 1 for kBitmaps or whenever bitmaps are required. On such a host, storing
  // kOutlines still writes 1.
  pages::SetSettingValue(session_, kTTAsBitmapSetting, value == kBitmaps || bitmapsRequired_ != 0 ? 1 : 0);
}

int16_t GPSFontOptionsAccessor::GetTrueTypeFormat() {
  return bitmapsRequired_ != 0 ? kBitmaps : ReadValue(&kTrueTypeDownloadChoice);
}

int16_t GPSFontOptionsAccessor::GetSubstitution() { return ReadValue(&kSecondFontChoice); }

void GPSFontOptionsAccessor::SetSubstitution(int16_t value) { pages::SetSettingValue(session_, kSecondFontChoice, value); }

int GPSFontOptionsAccessor::HasChanged() {
  // A change to the Level 2 fonts setting also counts, although this accessor has no getter for
  // it.
  return pages::SettingChanged(session_, kTrueTypeDownloadChoice) || pages::SettingChanged(session_, kSecondFontChoice) ||
         pages::SettingChanged(session_, kPsLevel2Fonts);
}
