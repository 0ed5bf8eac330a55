/*
 * Backs the font DIMM switch with a keyed feature, and reads two model integers to decide whether
 * the switch applies and whether its group is shown. Turning the switch on first resets the DIMM
 * devices' states, and then the keyed base stores the new value.
 */
#include "ui/pages/GFontDimmOptionAccessor.h"

#include "driver/GDriverInstance.h"
#include "driver/MassStorageFonts.h"
#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GValueAttribute.h"
#include "rw/RWWString.h"
#include "ui/framework/GFeatureTipAccessor.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GFontDimmInstaller.h"

using namespace GFeatureIds;

GFontDimmOptionAccessor::GFontDimmOptionAccessor(GUISession* session)
    : GKeyedFeatureAccessor(session, &kFontDimmsInstalled) {}

int GFontDimmOptionAccessor::IsSupported() {
  int value = 0;
  if (session_ != nullptr) session_->GetModelView().GetInt(&kFontDimmSupport, &value);
  // Only a stored 1 counts as support. Any other value, or no session, gives 0, whereas
  // IsOptionShown accepts any nonzero value.
  return value == 1 ? 1 : 0;
}

int GFontDimmOptionAccessor::IsOptionShown() {
  int value = 0;
  if (session_ != nullptr) session_->GetModelView().GetInt(&kFontDimmOption, &value);
  return value != 0 ? 1 : 0;
}

int GFontDimmOptionAccessor::SetValue(int16_t value) {
  GDriverInstance* printer = session_ != nullptr ? session_->GetHost() : nullptr;
  // The devices are touched only when the value changes to 1 and there is a host printer. Turning
  // off, or setting the same value again, only stores it.
  if (value != GetValue() && value == 1 && printer != nullptr) {
    // The DIMMs with a descriptor come back unless the user removed them.
    SetMassStorageFontsPresent(1, printer);
    for (int device = GFontDimmInstaller::kFirstDimmDevice; device <= GFontDimmInstaller::kLastDimmDevice; ++device) {
      RWWString path;
      GetFontDeviceFilePath(&path, printer, device);
      // An empty descriptor path puts the device in state 0 whatever its state was, including 2.
      if (path.IsEmpty())
        SetFontDeviceState(printer, device, 0);
      else if (GetFontDeviceState(printer, device) != 2)
        SetFontDeviceState(printer, device, 1);
    }
  }
  // The base stores the value in every case, after the device loop.
  return GKeyedFeatureAccessor::SetValue(value);
}
