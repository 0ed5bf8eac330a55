/*
 * Keeps the ignore-collation box enabled only while the collation unit is on. Otherwise it
 * disables the box and writes 0 to the choice during the redraw.
 */
#include "ui/pages/GIgnoreCollationWrapper.h"

#include "model/GAttributeComposite.h"
#include "model/GValueAttribute.h"
#include "ui/framework/GFeatureTipWrapper.h"
#include "ui/framework/GSettingsView.h"
#include "ui/pages/GConfigureCheckWrapper.h"
#include "ui/pages/GIgnoreCollationAccessor.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"

GIgnoreCollationWrapper::GIgnoreCollationWrapper(GIgnoreCollationAccessor* accessor, const GControlRow* table)
    : GConfigureCheckWrapper(accessor, table) {}

void GIgnoreCollationWrapper::SetControlFromFeature(int force) {
  if (force == 0 && Keyed()->HasChanged() == 0) return;
  auto* ignore = static_cast<GIgnoreCollationAccessor*>(Keyed());
  if (ignore->IsCollationUnitOn() != 0) {
    EnableControl(0, 1);
  } else {
    EnableControl(0, 0);
    // Clearing happens in the model, so turning the unit back on later shows the box unchecked.
    ignore->SetValue(0);
  }
  pages::SetBox(dialog_, GetControlId(0), ignore->GetValue() == 1);
}
