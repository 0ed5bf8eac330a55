/*
 * Takes the Advanced PS options' availability from the PJL job commands rule. Reports a change
 * when any feature listed in pages::kPSAdvancedFeatures changed.
 */
#include "ui/pages/GPSAdvancedAccessor.h"

#include "driver/GDriverInstance.h"
#include "ui/framework/GFeatureTipAccessor.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/pages/GPSOptionsAccessor.h"
#include "ui/pages/PageControlHelpers.h"

int16_t GPSAdvancedAccessor::GetAvailability() { return ReadValue(&GRuleKeys::kPJLJobCommands.availability); }

int GPSAdvancedAccessor::HasChanged() {
  for (int32_t id : pages::kPSAdvancedFeatures) {
    if (pages::SettingChanged(session_, id) != 0) return 1;
  }
  return 0;
}
