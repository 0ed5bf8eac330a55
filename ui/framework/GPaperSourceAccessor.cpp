/*
 * Gives the Paper page's source list its value, availability and choices, switching by the page's
 * tab (0 first or all pages, 1 other pages, otherwise back cover) between the InputBin,
 * InputBinRest and back-cover tray features. Reads go through the base accessor's ReadValue, and
 * writes go through the session's settings view. Every writer is a no-op without a session.
 * EnumerateSources walks the model's present paper-handling devices and their trays to build the
 * choosable list.
 */
#include "ui/framework/GPaperSourceAccessor.h"

#include "driver/GTrayPapers.h"
#include "model/GAttributeComposite.h"
#include "model/GDisplayString.h"
#include "model/GFeatureIds.h"
#include "model/GFormToTrayDatabase.h"
#include "model/GPaperHandlingDevice.h"
#include "model/GResourceMapping.h"
#include "model/GResourceMappingList.h"
#include "model/GSettingQuery.h"
#include "model/GStringConversion.h"
#include "model/GTray.h"
#include "model/GValueAttribute.h"
#include "model/GMediaTypeNames.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"

namespace {

using namespace GFeatureIds;

// Tray ids a SetValue value must fall within to be stored as a tray rather than ignored.
constexpr int16_t kFirstTrayId = 1;
constexpr int16_t kLastTrayId = 47;
// Paper types are named by string ids up to this one.
constexpr int16_t kLastMediaTypeId = 11143;

// The trays of a device's selected configuration.
template <class Visit>
void ForEachTray(GPaperHandlingDevice* device, Visit visit) {
  // Returning true keeps the walk going, so every child of the device is seen.
  GSettingQuery::ForEachChild(device, [&](MPersistentObject* item) {
    if (auto* tray = dynamic_cast<GTray*>(item)) visit(tray);
    return true;
  });
}

// A device counts only if it is an input device, and it must also be installed when it can be
// installed at all.
bool IsPresent(const GPaperHandlingDevice* device) {
  return device->GetKind() == GPaperHandlingDevice::kInputDevice &&
         (device->IsInstallable() == 0 || device->IsInstalled() != 0);
}

}  // namespace

GPaperSourceAccessor::GPaperSourceAccessor(GUISession* session) : GKeyedFeatureAccessor(session, &kInputBin) {}

GPaperSourceAccessor::~GPaperSourceAccessor() = default;

int16_t GPaperSourceAccessor::Tab() const { return ReadValue(&kPaperPageTab); }

// Reports 0 without a session, so HasChanged is 0 then.
int GPaperSourceAccessor::Changed(int32_t id) const {
  return session_ != nullptr && session_->GetSettingsView().HasChanged(&id) != 0 ? 1 : 0;
}

void GPaperSourceAccessor::Write(int32_t id, int16_t value) {
  if (session_ != nullptr) session_->GetSettingsView().SetInt(&id, value);
}

int16_t GPaperSourceAccessor::GetAvailability() {
  switch (Tab()) {
    case 0:
      return ReadValue(&GRuleKeys::kPaperSource.availability);
    case 1:
      return ReadValue(&GRuleKeys::kPaperSourceRest.availability);
    // Back-cover tab: disabled only when the back cover choice is 2 and no form-to-tray
    // assignments exist; any other case leaves it enabled.
    default: {
      GAttributeComposite* settings = session_ != nullptr ? session_->GetSettings() : nullptr;
      auto* forms = dynamic_cast<GFormToTrayDatabase*>(GSettingQuery::Find(settings, kFormToTrayDatabase));
      const bool assigned = forms != nullptr && forms->HasAssignments() != 0;
      return ReadValue(&kBackCoverChoice) == 2 && !assigned ? 0 : 1;
    }
  }
}

int16_t GPaperSourceAccessor::GetValue() {
  switch (Tab()) {
    case 0:
      return ReadValue(&kInputBin);
    case 1:
      return ReadValue(&kInputBinRest);
    default:
      // With back cover choice 1 the back-cover tray follows InputBin, so this read also writes:
      // InputBin 3 and back-cover tray 5 store 3 and return 3.
      if (ReadValue(&kBackCoverChoice) == 1 && ReadValue(&kBackCoverTrayChoice) != ReadValue(&kInputBin)) {
        Write(kBackCoverTrayChoice, ReadValue(&kInputBin));
      }
      return ReadValue(&kBackCoverTrayChoice);
  }
}

int GPaperSourceAccessor::SetValue(int16_t value) {
  if (session_ == nullptr) return 0;
  GSettingsView view = session_->GetSettingsView();
  const int16_t tab = Tab();
  const bool differentFirst = ReadValue(&kUseDiffFirstPageChoice) != 0;
  const int16_t backCover = ReadValue(&kBackCoverChoice);
  // The paper-type range is tested before the tray range; a value in neither still reaches the
  // source-list write below.
  if (value >= kAutoSelectMediaId && value <= kLastMediaTypeId) {
    // A paper type: stored by the printer's name for it (which the type
    // checks compare: "Card Stock" where the list shows "Cardstock"), with
    // the automatic source. A type the name table does not hold keeps the
    // text of its string.
    RWWString shown;
    LoadUIString(value, &shown);
    RWCString name;
    ToNarrowString(shown, name);
    MediaTypeStringIdToName(value, name);
    if (tab == 0) {
      if (view.Contains(&kTray1Temp2)) Write(kTray1Temp2, value);
      view.SetNarrowString(&kMediaType, name);
      Write(kInputBin, kTypeChosen);
      // Without a different first page, the type and the automatic source apply to the other pages
      // too.
      if (!differentFirst) {
        view.SetNarrowString(&kMediaTypeRest, name);
        Write(kInputBinRest, kTypeChosen);
      }
    } else {
      view.SetNarrowString(&kMediaTypeRest, name);
      Write(tab == 1 ? kInputBinRest : kBackCoverTrayChoice, kTypeChosen);
    }
  } else if (value >= kFirstTrayId && value <= kLastTrayId) {
    if (tab == 0) {
      if (view.Contains(&kTray1Temp2)) Write(kTray1Temp2, value);
      Write(kInputBin, value);
      if (!differentFirst) {
        Write(kInputBinRest, value);
        // Without a different first page, the back cover follows the chosen tray as well.
        Write(kBackCoverTrayChoice, value);
      }
    } else if (tab == 1) {
      Write(kInputBinRest, value);
    } else {
      // Back cover choices 0 and 1 ignore the value: GetValue returns the stored tray, or under
      // choice 1 re-syncs to InputBin, so with InputBin 3 choosing 5 stores 3.
      Write(kBackCoverTrayChoice, backCover != 0 && backCover != 1 ? value : GetValue());
    }
  }
  // Stored for every value, including one matching neither range.
  Write(kSourceListChoice, value);
  return 1;
}

int GPaperSourceAccessor::HasChanged() {
  return Changed(kInputBin) || Changed(kInputBinRest) || Changed(kUseDiffFirstPageChoice) ||
                 Changed(kBackCoverChoice) || Changed(kOptionalPaperSources) || Changed(kPaperSourceOption) ||
                 Changed(kPaperPageTab)
             ? 1
             : 0;
}

int GPaperSourceAccessor::EnumerateSources(std::vector<int16_t>* ids, std::vector<RWWString>* names) {
  MPersistentObject* devices = session_ != nullptr ? GSettingQuery::Find(session_->GetModel(), kPaperHandlingDevices)
                                                   : nullptr;
  // A null devices object also covers a missing session, so session_ is non-null from here on.
  if (devices == nullptr) return 0;
  auto take = [&](GTray* tray) {
    if (ids != nullptr) ids->push_back(tray->GetTrayNumber());
    if (names == nullptr) return;
    RWWString name;
    const GDisplayString& display = tray->GetDisplayString();
    // Name fallback order: resource string, then the display text, then the session's source
    // mapping. The pushed name can stay empty, which keeps names aligned with ids.
    if (display.GetResourceId() != 0) LoadUIString(display.GetResourceId(), &name);
    if (name.Length() == 0 && !display.GetText().IsEmpty()) name = RWWString(display.GetText().Data());
    if (name.Length() == 0) {
      const uint16_t id = SourceNameId(tray->GetTrayNumber(), session_);
      if (id != 0xFFFF) LoadUIString(id, &name);
    }
    names->push_back(name);
  };
  // The model's source order, when it gives one, picks the trays entry by
  // entry; else every tray in the devices' order.
  std::vector<int16_t> order;
  // Only GValueAttribute children of the source order become entries; other children are skipped.
  GSettingQuery::ForEachChild(GSettingQuery::Find(session_->GetModel(), kSourceOrder), [&](MPersistentObject* entry) {
    if (auto* value = dynamic_cast<GValueAttribute*>(entry)) order.push_back(value->GetValue());
    return true;
  });
  // A tray that takes none of the printer's papers is not offered, as the
  // driver's tray list does not offer it.
  const std::vector<int16_t> papers = GTrayPapers::ListedPapers(session_->GetModel());
  RWCString accessory;
  session_->GetSettingsView().GetNarrowString(&kOptionalPaperSources, &accessory);
  auto walk = [&](auto keep) {
    GSettingQuery::ForEachChild(devices, [&](MPersistentObject* child) {
      auto* device = dynamic_cast<GPaperHandlingDevice*>(child);
      if (device != nullptr && IsPresent(device)) {
        ForEachTray(device, [&](GTray* tray) {
          // Listed papers and the optional-sources text are read once, before the walk, and reused
          // for every tray.
          if (keep(tray) && GTrayPapers::TakesSomePaper(tray->GetTrayNumber(), papers, accessory)) take(tray);
        });
      }
      return true;
    });
  };
  if (order.empty()) {
    walk([](GTray*) { return true; });
  } else {
    // Each order entry walks every device again, so order {3, 1} lists tray 3 then tray 1. Trays
    // missing from the order are left out, and a repeated entry lists its tray twice.
    for (int16_t entry : order) walk([&](GTray* tray) { return tray->GetTrayNumber() == entry; });
  }
  return 1;
}

uint16_t GPaperSourceAccessor::SourceNameId(int16_t code, GUISession* session) {
  GResourceMappingList* list = session != nullptr ? session->GetSourceMappingList() : nullptr;
  GResourceMapping* mapping = list != nullptr ? list->FindByDeviceCode(code) : nullptr;
  // The resource id is narrowed to 16 bits; 0xFFFF marks no session, no list or no mapping for the
  // code.
  return mapping != nullptr ? static_cast<uint16_t>(mapping->GetResourceId()) : 0xFFFF;
}
