/*
 * Keeps a check box in step with its keyed setting after the user toggles it. When the setting
 * does not take the value the box shows, the box is reset to what was stored.
 */
#include "ui/pages/GSettledCheckWrapper.h"

#include "model/GAttributeComposite.h"
#include "model/GValueAttribute.h"
#include "ui/framework/GFeatureTipWrapper.h"
#include "ui/pages/GConfigureCheckWrapper.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"

GSettledCheckWrapper::GSettledCheckWrapper(GKeyedFeatureAccessor* accessor, const GControlRow* table)
    : GConfigureCheckWrapper(accessor, table) {}

void GSettledCheckWrapper::ReadControlIntoFeature() {
  const int checked = IsBoxChecked();
  Keyed()->SetValue(static_cast<int16_t>(checked));
  // Compares the stored value, seen as checked only when it is 1, against the box; when they
  // differ, the box is set from the stored value.
  if ((Keyed()->GetValue() == 1 ? 1 : 0) != checked) pages::SetBox(dialog_, GetControlId(0), Keyed()->GetValue() == 1);
}
