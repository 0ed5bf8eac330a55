/*
 * Reads and edits the settings' form-to-tray database and the model's trays for the forms page.
 * Assign and ClearAll copy the current database, change the copy and hand it to Replace, which
 * logs the current database before swapping. PruneAssignments instead removes entries from the
 * stored database itself. Tray lists come from walking the model's paper-handling devices, and the
 * paper and type checks go through GPaperSourceRule.
 */
#include "ui/pages/GFormToTrayAccessor.h"

#include <algorithm>

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GFormToTrayDatabase.h"
#include "model/GPaperHandlingDevice.h"
#include "model/GSettingQuery.h"
#include "model/GStringAttribute.h"
#include "model/GStringConversion.h"
#include "model/GTray.h"
#include "model/MPersistentObject.h"
#include "resources/StringIds.h"
#include "rw/RWCString.h"
#include "rw/RWOrderedVector.h"
#include "model/GMediaTypeNames.h"
#include "ui/framework/GPaperSourceAccessor.h"
#include "ui/framework/GPaperSourceRule.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/DisplayStringText.h"
#include "win32/Dialog.h"

namespace {

using namespace GFeatureIds;

// An input device counts when it cannot be installed at all or when it is installed.
bool IsInstalledInput(const GPaperHandlingDevice* device) {
  return device->GetKind() == GPaperHandlingDevice::kInputDevice &&
         (device->IsInstallable() == 0 || device->IsInstalled() != 0);
}

}  // namespace

GFormToTrayAccessor::GFormToTrayAccessor(GUISession* session) : GFeatureAccessor(session) {}

GFormToTrayAccessor::~GFormToTrayAccessor() = default;

GFormToTrayDatabase* GFormToTrayAccessor::Database() const {
  if (session_ == nullptr) return nullptr;
  // Looked up by id and class; anything that is not a GFormToTrayDatabase gives null.
  return dynamic_cast<GFormToTrayDatabase*>(
      session_->GetSettingsView().FindOfClass(&kFormToTrayDatabase, GSettingsView::kFormToTrayClass));
}

void GFormToTrayAccessor::Replace(const GFormToTrayDatabase& copy) {
  GFormToTrayDatabase* current = Database();
  if (current == nullptr) return;
  GSettingsView view = session_->GetSettingsView();
  view.LogChange(current, nullptr);
  view.ReplaceAttribute(&kFormToTrayDatabase, &copy);
}

int GFormToTrayAccessor::ListTrays(std::vector<int16_t>* codes, std::vector<RWWString>* names) {
  // Both outputs are cleared first, so a 0 return leaves them empty.
  codes->clear();
  if (names != nullptr) names->clear();
  MPersistentObject* devices =
      session_ != nullptr ? GSettingQuery::Find(session_->GetModel(), kPaperHandlingDevices) : nullptr;
  if (devices == nullptr) return 0;
  // Every callback returns true, including for the children it skips.
  GSettingQuery::ForEachChild(devices, [&](MPersistentObject* child) {
    auto* device = dynamic_cast<GPaperHandlingDevice*>(child);
    if (device == nullptr || !IsInstalledInput(device)) return true;
    GSettingQuery::ForEachChild(device, [&](MPersistentObject* item) {
      auto* tray = dynamic_cast<GTray*>(item);
      if (tray == nullptr) return true;
      // Codes and names each get one entry per tray, so index i in both describes the same tray.
      codes->push_back(tray->GetTrayNumber());
      if (names != nullptr) {
        RWWString name = DisplayStringText(tray->GetDisplayString());
        // A tray without display text takes the source name for its number, which may also be
        // empty.
        if (name.Length() == 0) name = UIStringOrEmpty(GPaperSourceAccessor::SourceNameId(tray->GetTrayNumber(), session_));
        names->push_back(name);
      }
      return true;
    });
    return true;
  });
  return 1;
}

void GFormToTrayAccessor::GetAssignment(int16_t tray, int16_t& paper, int16_t& type) {
  // Without a database, both come back unspecified.
  paper = kUnspecifiedPaper;
  type = kUnspecifiedType;
  if (GFormToTrayDatabase* database = Database()) {
    // A tray without an entry holds the database's defaults.
    paper = database->GetPaperSizeForTray(tray);
    type = database->GetMediaTypeForTray(tray);
  }
}

void GFormToTrayAccessor::Assign(int16_t tray, int16_t paper, int16_t type) {
  GFormToTrayDatabase* database = Database();
  if (database == nullptr) return;
  // The stored database is copied rather than edited, so Replace logs it unchanged.
  GFormToTrayDatabase copy(*database);
  copy.AssignTray(tray, paper, type);
  Replace(copy);
}

void GFormToTrayAccessor::ClearAll() {
  GFormToTrayDatabase* database = Database();
  if (database == nullptr) return;
  GFormToTrayDatabase copy(*database);
  copy.Clear();
  Replace(copy);
}

void GFormToTrayAccessor::PruneAssignments(std::vector<int16_t>* codes) {
  std::vector<int16_t> installed;
  // A null codes uses a local list, so the caller does not have to take the installed trays.
  if (codes == nullptr) codes = &installed;
  ListTrays(codes, nullptr);
  GFormToTrayDatabase* database = Database();
  if (database == nullptr) return;
  RWOrderedVector<int16_t> assigned;
  database->GetTrays(assigned);
  std::vector<int16_t> gone;
  for (size_t i = 0; i < assigned.Count(); ++i) {
    const int16_t tray = *assigned.At(i);
    // Trays missing from the installed codes are collected first and removed afterwards.
    if (std::find(codes->begin(), codes->end(), tray) == codes->end()) gone.push_back(tray);
  }
  for (int16_t tray : gone) {
    // RemoveTray is repeated until it reports 0, so every entry for the tray goes, duplicates
    // included.
    while (database->RemoveTray(tray) != 0) {
    }
  }
}

int GFormToTrayAccessor::EnumeratePapers(int (*callback)(int, int16_t, const RWWString&, void*), void* context) {
  if (session_ == nullptr) return 0;
  // The last argument is 1 when kScaleFromLargePaper reads 0, and 0 otherwise.
  return session_->EnumerateAllPapers(callback, context, ReadValue(&kScaleFromLargePaper) == 0 ? 1 : 0);
}

// Without a session the default paper is 1.
int16_t GFormToTrayAccessor::GetDefaultPaper() { return session_ != nullptr ? session_->GetDefaultPaperSize() : 1; }

int16_t GFormToTrayAccessor::GetSelectedTray() { return ReadValue(&kFormToTraySelectedTray); }

void GFormToTrayAccessor::SetSelectedTray(int16_t tray) {
  if (session_ != nullptr) session_->GetSettingsView().SetInt(&kFormToTraySelectedTray, tray);
}

int GFormToTrayAccessor::TrayRefusesPaper(int16_t paper, int16_t tray) {
  // The unspecified paper is never refused, and neither is anything when there is no session.
  if (paper == kUnspecifiedPaper || session_ == nullptr) return 0;
  GPaperSourceRule sizes(session_);
  return sizes.PaperFitsSource(paper, tray) != 0 ? 0 : 1;
}

int GFormToTrayAccessor::TrayRefusesType(int16_t typeId, int16_t tray) {
  RWCString name;
  // The type's string id is turned into a media name before the source check.
  MediaTypeStringIdToName(typeId, name);
  return GPaperSourceRule::MediaFitsSource(name, tray) != 0 ? 0 : 1;
}

std::vector<RWWString> GFormToTrayAccessor::ReportedMediaNames() {
  std::vector<RWWString> names;
  if (session_ == nullptr) return names;
  // Only string attributes count, and each is widened in the composite's order.
  GSettingQuery::ForEachChild(session_->GetSettingsView().FindComposite(&kDiscoveredMediaNames),
                              [&](MPersistentObject* child) {
                                if (auto* name = dynamic_cast<GStringAttribute*>(child)) {
                                  RWWString wide;
                                  ToWideString(name->GetString(), wide);
                                  names.push_back(wide);
                                }
                                return true;
                              });
  return names;
}
