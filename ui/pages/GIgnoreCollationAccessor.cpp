/*
 * Keyed accessor for the ignore-collation choice. Its change test also watches the collation unit,
 * on which the wrapper's enable state depends.
 */
#include "ui/pages/GIgnoreCollationAccessor.h"

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/PageControlHelpers.h"

using namespace GFeatureIds;

GIgnoreCollationAccessor::GIgnoreCollationAccessor(GUISession* session)
    : GKeyedFeatureAccessor(session, &kIgnoreCollationChoice) {}

int GIgnoreCollationAccessor::HasChanged() {
  return GKeyedFeatureAccessor::HasChanged() != 0 || pages::SettingChanged(session_, kCollationUnit) ? 1 : 0;
}

// Only a stored value of exactly 1 counts as on.
int GIgnoreCollationAccessor::IsCollationUnitOn() { return pages::SettingValue(session_, kCollationUnit) == 1 ? 1 : 0; }
