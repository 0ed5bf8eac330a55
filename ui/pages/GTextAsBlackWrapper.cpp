/*
 * Binds the Text as black check box to the TextAsBlack feature; everything else comes from
 * GQualityCheckWrapper, since nothing is overridden.
 */
#include "ui/pages/GTextAsBlackWrapper.h"

#include "model/GFeatureIds.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GQualityCheckWrapper.h"

using namespace GFeatureIds;

GTextAsBlackWrapper::GTextAsBlackWrapper(GUISession* session, const GControlRow* table)
    : GQualityCheckWrapper(new GKeyedFeatureAccessor(session, &kTextAsBlack), table) {}
