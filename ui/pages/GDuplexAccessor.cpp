/*
 * Translates the stored two-sided printing setting to and from the page's terms. In portrait,
 * values 1 and 2 are swapped by `3 - value` on both read and write, while landscape values pass
 * through unchanged. Turning duplex off also clears the booklet choice held by the owned booklet
 * accessor. The change check watches both duplex and booklet settings.
 */
#include "ui/pages/GDuplexAccessor.h"

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GBookletAccessor.h"
#include "ui/pages/PageControlHelpers.h"

using namespace GFeatureIds;

GDuplexAccessor::GDuplexAccessor(GUISession* session)
    : GKeyedFeatureAccessor(session, &kDuplex), booklet_(std::make_unique<GBookletAccessor>(session)) {}

int16_t GDuplexAccessor::GetAvailability() { return pages::UIStateValue(session_, GRuleKeys::kDuplex.availability); }

int GDuplexAccessor::HasChanged() {
  return pages::SettingChanged(session_, kDuplex) || pages::SettingChanged(session_, kBookletPrintingChoice) ? 1 : 0;
}

// Orientation 0 or 180 counts as portrait. Any other value, for example 90, counts as landscape.
int GDuplexAccessor::IsPortrait() const {
  const int16_t orientation = pages::SettingValue(session_, kOrientation);
  return orientation == 0 || orientation == 180 ? 1 : 0;
}

int16_t GDuplexAccessor::GetValue() {
  const int16_t duplex = pages::SettingValue(session_, kDuplex);
  // For example, in portrait a stored 1 reads as 2 and a stored 2 reads as 1. A stored 0, or any
  // other value, is returned as stored.
  if (IsPortrait() != 0 && (duplex == 1 || duplex == 2)) return static_cast<int16_t>(3 - duplex);
  return duplex;
}

int GDuplexAccessor::SetValue(int16_t value) {
  if (value == 0) {
    // The booklet is cleared before duplex is stored as off, and the booklet write's result is not
    // returned.
    booklet_->SetValue(0);
    return GKeyedFeatureAccessor::SetValue(0);
  }
  // This is the same swap as GetValue, so a value written and read back in the same orientation
  // comes out unchanged. Only 1 and 2 are swapped; any other nonzero value is stored as given.
  const int16_t stored = IsPortrait() != 0 ? static_cast<int16_t>(3 - value) : value;
  return GKeyedFeatureAccessor::SetValue(value == 1 || value == 2 ? stored : value);
}
