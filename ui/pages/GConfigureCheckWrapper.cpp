/*
 * A check box bound to one keyed setting: it is checked only when the value is exactly 1, and
 * reading it back writes 1 or 0. Unless forced, a refresh is skipped when the setting has not
 * changed.
 */
#include "ui/pages/GConfigureCheckWrapper.h"

#include "model/GAttributeComposite.h"
#include "model/GValueAttribute.h"
#include "ui/framework/GFeatureTipAccessor.h"
#include "ui/framework/GFeatureTipWrapper.h"
#include "ui/framework/GSettingsView.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"

GConfigureCheckWrapper::GConfigureCheckWrapper(GKeyedFeatureAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

// Returns 1 or 0 so the result can be written as the setting value directly.
int GConfigureCheckWrapper::IsBoxChecked() const { return pages::BoxChecked(dialog_, GetControlId(0)) ? 1 : 0; }

void GConfigureCheckWrapper::SetControlFromFeature(int force) {
  if (force == 0 && Keyed()->HasChanged() == 0) return;
  pages::SetBox(dialog_, GetControlId(0), Keyed()->GetValue() == 1);
}

void GConfigureCheckWrapper::ReadControlIntoFeature() { Keyed()->SetValue(static_cast<int16_t>(IsBoxChecked())); }

void GConfigureCheckWrapper::RefreshAvailability() { ApplyAvailability(Keyed()->GetAvailability()); }
