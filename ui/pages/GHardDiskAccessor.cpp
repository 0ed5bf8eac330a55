/*
 * Keyed accessor for the printer hard disk. SetValue first moves the dependent settings: the
 * driver work space, taken from the stored with/without-disk pair or the class defaults, and, when
 * kHardDiskCollation is 1, the three collation settings. Then it writes the key. Job retention
 * reads as 0, and writes are dropped, unless the reference view reports retention available as 1.
 */
#include "ui/pages/GHardDiskAccessor.h"

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GValueAttribute.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GDriverWorkSpaceAccessor.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"

using namespace GFeatureIds;

namespace {

// Reads the reference settings view, not the editable one. Without a session the fallback is
// returned.
int16_t ReferenceValue(GUISession* session, int32_t id, int fallback = 0) {
  int value = fallback;
  if (session != nullptr) session->GetReferenceSettingsView().GetInt(&id, &value);
  return static_cast<int16_t>(value);
}

}  // namespace

GHardDiskAccessor::GHardDiskAccessor(GUISession* session) : GKeyedFeatureAccessor(session, &kPrinterHardDisk) {}

int GHardDiskAccessor::SetValue(int16_t disk) {
  if (session_ == nullptr) return 0;
  GSettingsView settings = session_->GetSettingsView();
  int withoutDisk = 0;
  int withDisk = 0;
  int16_t space = disk != 0 ? GDriverWorkSpaceAccessor::kDefaultWithDisk : GDriverWorkSpaceAccessor::kDefaultWorkSpace;
  // Both stored work spaces must be read for either to be used. Otherwise the class defaults for
  // disk or no disk apply.
  if (settings.GetInt(&kDwsWithoutDisk, &withoutDisk) != 0 && settings.GetInt(&kDwsWithDisk, &withDisk) != 0)
    space = static_cast<int16_t>(disk != 0 ? withDisk : withoutDisk);
  settings.SetInt(&kDriverWorkSpace, space);
  // Collation follows the disk: disk 1 sets all three to 1, disk 0 sets them to 0.
  if (pages::SettingValue(session_, kHardDiskCollation) == 1) {
    const int16_t collate = disk != 0 ? 1 : 0;
    for (int32_t id : {kCollationUnit, kCollate, kIgnoreCollationChoice}) settings.SetInt(&id, collate);
  }
  return GKeyedFeatureAccessor::SetValue(disk);
}

// Memory counts as a change because the wrapper's enable rule for retention depends on it.
int GHardDiskAccessor::HasChanged() {
  return pages::SettingChanged(session_, kPrinterHardDisk) || pages::SettingChanged(session_, kJobRetentionAvailable) ||
                 pages::SettingChanged(session_, kMemory)
             ? 1
             : 0;
}

int16_t GHardDiskAccessor::GetRetentionAvailable() { return ReferenceValue(session_, kJobRetentionAvailable); }

int16_t GHardDiskAccessor::GetNeedsDisk() { return ReferenceValue(session_, kJobRetentionNeedsDisk); }

int16_t GHardDiskAccessor::GetMemory() { return pages::SettingValue(session_, kMemory); }

int16_t GHardDiskAccessor::GetAutoJobRetention() { return pages::SettingValue(session_, kAutoJobRetention, 1); }

int16_t GHardDiskAccessor::GetJobRetention() {
  return GetRetentionAvailable() == 1 ? pages::SettingValue(session_, kJobRetention) : 0;
}

void GHardDiskAccessor::SetJobRetention(int16_t value) {
  if (GetRetentionAvailable() == 1) pages::SetSettingValue(session_, kJobRetention, value);
}
