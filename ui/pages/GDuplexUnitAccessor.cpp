/*
 * Stores the duplexing unit setting. When the unit is removed while manual two-sided printing is
 * off, it also stores duplex as 0.
 */
#include "ui/pages/GDuplexUnitAccessor.h"

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GValueAttribute.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/PageControlHelpers.h"

using namespace GFeatureIds;

GDuplexUnitAccessor::GDuplexUnitAccessor(GUISession* session) : GKeyedFeatureAccessor(session, &kDuplexUnit) {}

int GDuplexUnitAccessor::SetValue(int16_t value) {
  // The unit setting is written first, and its result is returned whatever happens to duplex.
  // Removing the unit with manual duplex on leaves duplex as it is.
  const int result = GKeyedFeatureAccessor::SetValue(value);
  if (value == 0 && pages::SettingValue(session_, kManualDuplex) == 0) pages::SetSettingValue(session_, kDuplex, 0);
  return result;
}
