/*
 * Connects a dialog check box to a keyed feature that holds 0 or 1. The wrapper builds its own
 * accessor from the feature id and the session. Values go to the box through SetControlFromFeature
 * and back through ReadControlIntoFeature. Availability comes from a UI state key.
 */
#include "ui/pages/GFeatureCheckWrapper.h"

#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"

GFeatureCheckWrapper::GFeatureCheckWrapper(GUISession* session, int32_t featureId, int32_t availabilityKey,
                                           const GControlRow* table)
    : GWrapper(new GKeyedFeatureAccessor(session, &featureId), table), availabilityKey_(availabilityKey) {}

void GFeatureCheckWrapper::SetControlFromFeature(int force) {
  auto* feature = static_cast<GKeyedFeatureAccessor*>(GetAccessor());
  // When force is 0 and the feature has not changed, the box is left as it is. A missing accessor
  // or dialog also skips the update.
  if (feature == nullptr || dialog_ == nullptr || (force == 0 && feature->HasChanged() == 0)) return;
  CheckDlgButton(dialog_, GetControlId(0), feature->GetValue() == 1 ? BST_CHECKED : BST_UNCHECKED);
}

void GFeatureCheckWrapper::ReadControlIntoFeature() {
  auto* feature = static_cast<GKeyedFeatureAccessor*>(GetAccessor());
  if (feature == nullptr || dialog_ == nullptr) return;
  // Any button state other than checked, indeterminate included, is stored as 0.
  feature->SetValue(IsDlgButtonChecked(dialog_, GetControlId(0)) == BST_CHECKED ? 1 : 0);
}

void GFeatureCheckWrapper::RefreshAvailability() {
  // A key of 0 applies availability 0 without asking the session, the same value a UI state of 0
  // gives.
  ApplyAvailability(availabilityKey_ != 0 && GetAccessor() != nullptr ? pages::UIStateValue(GetAccessor()->GetSession(), availabilityKey_)
                                                                      : 0);
}
