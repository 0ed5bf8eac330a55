/*
 * Reads the driver work space range and the two inputs its wrapper checks: the fallback default
 * and whether the printer hard disk setting changed.
 */
#include "ui/pages/GDriverWorkSpaceAccessor.h"

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GSettingQuery.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/PageControlHelpers.h"

using namespace GFeatureIds;

GDriverWorkSpaceAccessor::GDriverWorkSpaceAccessor(GUISession* session)
    : GRangeFeatureAccessor(session, &kDriverWorkSpace, &kDriverWorkSpaceSetting) {}

int16_t GDriverWorkSpaceAccessor::GetDefaultWorkSpace() {
  int value = 0;
  // Without a kDwsWithoutDisk setting the default is 414.
  if (session_ == nullptr || session_->GetSettingsView().GetInt(&kDwsWithoutDisk, &value) == 0)
    return kDefaultWorkSpace;
  return static_cast<int16_t>(value);
}

int GDriverWorkSpaceAccessor::HardDiskChanged() { return pages::SettingChanged(session_, kPrinterHardDisk) ? 1 : 0; }
