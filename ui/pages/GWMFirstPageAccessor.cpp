/*
 * Reads and writes the job's "first page only" value, and answers whether any watermark is
 * selected at all.
 */
#include "ui/pages/GWMFirstPageAccessor.h"

#include "driver/GSpoolerFormServices.h"
#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "rw/RWWString.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/PageControlHelpers.h"

using namespace GFeatureIds;

GWMFirstPageAccessor::GWMFirstPageAccessor(GUISession* session) : GKeyedFeatureAccessor(session, &kWMFirstPageOnly) {}

int GWMFirstPageAccessor::HasChanged() {
  // Also reports a change of the selected watermark, so the check box is re-synced when the
  // selection alone changes.
  return GKeyedFeatureAccessor::HasChanged() != 0 || pages::SettingChanged(session_, kSelectedWatermark) ? 1 : 0;
}

int GWMFirstPageAccessor::IsWatermarkSelected() {
  RWWString name;
  // With no session, or no selected-watermark string, the name stays empty and the result is 0.
  if (session_ != nullptr) session_->GetSettingsView().GetString(&kSelectedWatermark, &name);
  return name.IsEmpty() ? 0 : 1;
}
