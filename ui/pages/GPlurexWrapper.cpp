/*
 * Stores the Plurex box the way any accessory check box is stored, then copies its checked state
 * into collation through the same accessor.
 */
#include "ui/pages/GPlurexWrapper.h"

#include "model/GAttributeComposite.h"
#include "ui/pages/GAccessoryCheckWrapper.h"
#include "ui/pages/GPlurexAccessor.h"
#include "win32/Dialog.h"

void GPlurexWrapper::ReadControlIntoFeature() {
  GAccessoryCheckWrapper::ReadControlIntoFeature();
  // Without an accessor only the base store runs. An indeterminate box is not BST_CHECKED, so it
  // sets collation to 0.
  if (Keyed() != nullptr) {
    static_cast<GPlurexAccessor*>(Keyed())->SetCollate(IsDlgButtonChecked(dialog_, GetControlId(0)) == BST_CHECKED ? 1
                                                                                                                   : 0);
  }
}
