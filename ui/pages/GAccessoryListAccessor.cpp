/*
 * Lists the model's installable paper handling devices of one kind for a list control, and finds a
 * device by its model name; both walk the children of the paper handling devices setting.
 * Subclasses choose through Listed which names appear and through NameId which string names them.
 * Text and Write read and write settings by id through the session's settings view. Without a
 * session every method does nothing, and the list holds only "(None)".
 */
#include "ui/pages/GAccessoryListAccessor.h"

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GPaperHandlingDevice.h"
#include "model/GSettingQuery.h"
#include "model/MPersistentObject.h"
#include "resources/StringIds.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/DisplayStringText.h"
#include "win32/Dialog.h"

namespace {

using namespace GFeatureIds;

}  // namespace

GAccessoryListAccessor::GAccessoryListAccessor(GUISession* session, int32_t kind)
    : GFeatureAccessor(session), kind_(kind) {}

GAccessoryListAccessor::~GAccessoryListAccessor() = default;

RWCString GAccessoryListAccessor::Text(int32_t id) const {
  RWCString text;
  if (session_ != nullptr) session_->GetSettingsView().GetNarrowString(&id, &text);
  return text;
}

void GAccessoryListAccessor::Write(int32_t id, int16_t value) {
  if (session_ != nullptr) session_->GetSettingsView().SetInt(&id, value);
}

void GAccessoryListAccessor::ListAccessories(std::vector<RWWString>* names, std::vector<RWCString>* keys) {
  names->clear();
  keys->clear();
  // Index 0 is always the no-accessory entry with an empty key. Names and keys are pushed in
  // pairs, so one index names the same device in both.
  names->push_back(UIStringOrEmpty(StringIds::kNoAccessory));
  keys->push_back(RWCString());
  if (session_ == nullptr) return;
  GSettingQuery::ForEachChild(GSettingQuery::Find(session_->GetModel(), kPaperHandlingDevices),
                              [&](MPersistentObject* child) {
                                auto* device = dynamic_cast<GPaperHandlingDevice*>(child);
                                // Returning true goes on to the next child. Devices that are not
                                // installable, are of another kind or are refused by Listed are
                                // skipped.
                                if (device == nullptr || device->IsInstallable() == 0 || device->GetKind() != kind_ ||
                                    !Listed(device->GetName())) {
                                  return true;
                                }
                                // The label is the string table's name for the model when NameId
                                // yields a non-empty one, else the device's display string, else
                                // its model name.
                                RWWString name = DisplayStringText(device->GetDisplayString());
                                if (name.Length() == 0) name = RWWString(device->GetName().Data());
                                const RWWString known = UIStringOrEmpty(NameId(device->GetName()));
                                if (known.Length() != 0) name = known;
                                names->push_back(name);
                                keys->push_back(device->GetName());
                                return true;
                              });
}

GPaperHandlingDevice* GAccessoryListAccessor::FindDevice(const RWCString& name) const {
  GPaperHandlingDevice* found = nullptr;
  if (session_ == nullptr) return nullptr;
  GSettingQuery::ForEachChild(GSettingQuery::Find(session_->GetModel(), kPaperHandlingDevices),
                              [&](MPersistentObject* child) {
                                auto* device = dynamic_cast<GPaperHandlingDevice*>(child);
                                if (device != nullptr && device->GetName() == name) found = device;
                                // The walk stops at the first match, so with duplicate names the
                                // first device wins.
                                return found == nullptr;
                              });
  return found;
}
