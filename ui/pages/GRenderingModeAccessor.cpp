/*
 * Gives the rendering mode setting its feature key and says whether the printer's model offers the
 * setting at all.
 */
#include "ui/pages/GRenderingModeAccessor.h"

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/PageControlHelpers.h"

using namespace GFeatureIds;

GRenderingModeAccessor::GRenderingModeAccessor(GUISession* session)
    : GKeyedFeatureAccessor(session, &kRasterizationChoice) {}

// Offered only when the model's rendering mode option reads nonzero; the wrappers hide the group
// otherwise.
int GRenderingModeAccessor::IsOffered() const { return pages::ModelValue(session_, kRenderingModeOption) != 0 ? 1 : 0; }
