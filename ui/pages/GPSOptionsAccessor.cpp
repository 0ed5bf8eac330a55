/*
 * Writes PS option settings by feature id. Reports a change when binary transfer off, mirror or
 * negative changed.
 */
#include "ui/pages/GPSOptionsAccessor.h"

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

// Stores the value under whatever id is passed, through pages::SetSettingValue.
void GPSOptionsAccessor::Set(int32_t id, int16_t value) { pages::SetSettingValue(session_, id, value); }

int GPSOptionsAccessor::HasChanged() {
  return pages::SettingChanged(session_, kPsBinaryTransferOff) || pages::SettingChanged(session_, kPsMirror) ||
         pages::SettingChanged(session_, kPsNegative);
}
