/*
 * Binds the alternative letterhead mode to the letterhead duplex setting, and uses its
 * availability query to fill the Configure page's tip.
 */
#include "ui/pages/GAltLetterheadAccessor.h"

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GSettingQuery.h"
#include "resources/StringIds.h"
#include "ui/framework/GFeatureTipAccessor.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"

using namespace GFeatureIds;

GAltLetterheadAccessor::GAltLetterheadAccessor(GUISession* session)
    : GKeyedFeatureAccessor(session, &kLetterheadDuplex) {}

int16_t GAltLetterheadAccessor::GetAvailability() {
  // Each availability query stores the explanation's string id as the tip reason and returns 0,
  // whatever the setting holds.
  if (session_ != nullptr) session_->GetUIStateView().SetInt(&kTipReason, static_cast<int16_t>(kExplanation));
  return 0;
}
