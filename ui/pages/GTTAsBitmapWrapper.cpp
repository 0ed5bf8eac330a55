/*
 * Check box for sending TrueType as bitmaps. Its two controls are hidden whenever the model's
 * TTBitmapOption value is 0; otherwise they follow the TrueType rule's availability.
 */
#include "ui/pages/GTTAsBitmapWrapper.h"

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "ui/framework/GFeatureTipWrapper.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GQualityCheckWrapper.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"

using namespace GFeatureIds;

GTTAsBitmapWrapper::GTTAsBitmapWrapper(GUISession* session, const GControlRow* table)
    : GQualityCheckWrapper(new GKeyedFeatureAccessor(session, &kTTAsBitmapSetting), table, 1) {}

void GTTAsBitmapWrapper::SetControlFromFeature(int force) {
  if (accessor_ == nullptr || dialog_ == nullptr) return;
  // Both controls are hidden first, and the base class then loads the check state as usual.
  if (pages::ModelValue(accessor_->GetSession(), kTTBitmapOption) == 0) {
    ShowControl(0, 0);
    ShowControl(1, 0);
  }
  GQualityCheckWrapper::SetControlFromFeature(force);
}

void GTTAsBitmapWrapper::RefreshAvailability() {
  if (accessor_ == nullptr) return;
  int16_t availability = accessor_->ReadValue(&GRuleKeys::kTrueTypeAsBitmaps.availability);
  // The model's lack of the option overrides whatever availability the rule gives.
  if (pages::ModelValue(accessor_->GetSession(), kTTBitmapOption) == 0) availability = kHidden;
  ApplyAvailability(availability);
}
