/*
 * Reads the Zep switch's value and availability from the settings, reports whether it or the
 * resolution values it depends on changed, and classifies the live resolution.
 */
#include "ui/pages/GZepAccessor.h"

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "ui/framework/GFeatureTipAccessor.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GResolutionAccessor.h"
#include "ui/pages/PageControlHelpers.h"

using namespace GFeatureIds;

GZepAccessor::GZepAccessor(GUISession* session) : GKeyedFeatureAccessor(session, &kZepChoice) {}

int16_t GZepAccessor::GetAvailability() { return ReadValue(&GRuleKeys::kZep.availability); }

// A change to any one of the four settings counts, since the shown switch depends on both the Zep
// value and the resolution index.
int GZepAccessor::HasChanged() {
  return pages::SettingChanged(session_, kZepChoice) || pages::SettingChanged(session_, kXResolution) ||
                 pages::SettingChanged(session_, kYResolution) || pages::SettingChanged(session_, kBitsPerPixel)
             ? 1
             : 0;
}

// Reads from the resolution section. A missing section or value falls back to 600 by 600 at 1 bit
// per pixel, and the index comes from ClassifyResolution with 0 for its last two arguments.
int16_t GZepAccessor::GetResolutionIndex() const {
  const GSettingsView view = pages::DetailsResolutionView(session_);
  return GResolutionAccessor::ClassifyResolution(pages::DetailsReadIn(view, kXResolution, 600),
                                                 pages::DetailsReadIn(view, kYResolution, 600),
                                                 pages::DetailsReadIn(view, kBitsPerPixel, 1), 0, 0);
}
