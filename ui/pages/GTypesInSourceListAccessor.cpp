/*
 * Accessor for the IncludeTypesInSourceList feature. Its availability is whatever the
 * TypesInSourceList rule's availability key holds.
 */
#include "ui/pages/GTypesInSourceListAccessor.h"

#include "model/GFeatureIds.h"
#include "ui/framework/GFeatureTipAccessor.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"

using namespace GFeatureIds;

GTypesInSourceListAccessor::GTypesInSourceListAccessor(GUISession* session)
    : GKeyedFeatureAccessor(session, &kIncludeTypesInSourceList) {}

int16_t GTypesInSourceListAccessor::GetAvailability() {
  return ReadValue(&GRuleKeys::kTypesInSourceList.availability);
}
