/*
 * Binds the Kiv choice feature to a keyed accessor. The control is shown only when the model's Kiv
 * option value is non-zero.
 */
#include "ui/pages/GKivAccessor.h"

#include "model/GFeatureIds.h"
#include "ui/framework/GFeatureTipAccessor.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/GWrapper.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/PageControlHelpers.h"

using namespace GFeatureIds;

GKivAccessor::GKivAccessor(GUISession* session) : GKeyedFeatureAccessor(session, &kKivChoice) {}

// A zero model value hides the switch rather than disabling it.
int16_t GKivAccessor::GetAvailability() { return pages::ModelValue(session_, kKivOption) != 0 ? GWrapper::kShownEnabled : GWrapper::kHidden; }
