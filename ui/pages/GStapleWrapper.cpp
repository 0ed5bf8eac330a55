/*
 * Binds the Finishing page's Staple check box to the StaplerChoice feature, with the staple rule's
 * availability deciding whether it is greyed or hidden.
 */
#include "ui/pages/GStapleWrapper.h"

#include "model/GFeatureIds.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GFeatureCheckWrapper.h"

using namespace GFeatureIds;

GStapleWrapper::GStapleWrapper(GUISession* session, const GControlRow* table)
    : GFeatureCheckWrapper(session, kStaplerChoice, GRuleKeys::kStaple.availability, table) {}
