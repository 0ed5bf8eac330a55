/*
 * Binds the Sparetone check box to the Sparetone feature and to its availability rule.
 */
#include "ui/pages/GSparetoneWrapper.h"

#include "model/GFeatureIds.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GFeatureCheckWrapper.h"

using namespace GFeatureIds;

// Passes the feature key and the rule's availability key to the generic check box wrapper.
GSparetoneWrapper::GSparetoneWrapper(GUISession* session, const GControlRow* table)
    : GFeatureCheckWrapper(session, kSparetone, GRuleKeys::kSparetone.availability, table) {}
