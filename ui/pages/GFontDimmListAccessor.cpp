/*
 * Keeps the dialog's working list of font DIMMs. LoadDimms builds one GFontDeviceEntry per enabled
 * DIMM device from its descriptor. AddDimm and RemoveDimm change the list and the device states at
 * once; ApplyDimms deletes the removed descriptors and writes the font switches of modified
 * entries, and RevertDimms undoes the state changes made since the last apply. The accessor owns
 * every entry in dimms_ and removed_ and deletes each one when it leaves the lists. applied_ holds
 * the names listed at the last apply, so a revert disables only DIMMs added afterwards.
 */
#include "ui/pages/GFontDimmListAccessor.h"

#include <algorithm>
#include <string>

#include "driver/GDriverInstance.h"
#include "driver/MassStorageFonts.h"
#include "driver/osfactry.h"
#include "model/GConfiguration.h"
#include "model/GDeviceFontListComposite.h"
#include "model/GFeatureIds.h"
#include "model/GSettingQuery.h"
#include "model/GStringConversion.h"
#include "model/MPersistentObject.h"
#include "rw/RWCString.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GFontCatalogReader.h"
#include "ui/pages/GFontDescriptorHeader.h"
#include "ui/pages/GFontDeviceEntry.h"
#include "ui/pages/GFontDimm.h"
#include "ui/pages/GFontDimmInstaller.h"
#include "ui/pages/GFontEntryFixedPart.h"
#include "win32/Dialog.h"
#include "win32/File.h"

namespace {

// The device state values passed to GetFontDeviceState and SetFontDeviceState.
constexpr int kDimmEnabledState = 1;
constexpr int kDimmDisabledState = 2;
// The name under which ApplyDimms stores an empty font list.
const WCHAR kAddedFontsName[] = u"AddedFonts";

RWWString DimmWiden(const RWCString& text) {
  RWWString out;
  ToWideString(text, out);
  return out;
}

RWCString DimmNarrow(const RWWString& text) {
  RWCString out;
  ToNarrowString(text, out);
  return out;
}

// Catalog callback: lists each font as enabled unless its fixed part is marked disabled, and
// returns 1 for every font.
int AddCatalogFont(const RWCString& name, const RWCString&, const GFontEntryFixedPart& fixed, void* data) {
  static_cast<GFontDeviceEntry*>(data)->AddFont(DimmWiden(name), fixed.IsDisabled() ? 0 : 1);
  return 1;
}

}  // namespace

GFontDimmListAccessor::GFontDimmListAccessor(GUISession* session) : GFeatureAccessor(session) {}

GFontDimmListAccessor::~GFontDimmListAccessor() {
  for (GFontDeviceEntry* entry : dimms_) delete entry;
  for (GFontDeviceEntry* entry : removed_) delete entry;
}

GDriverInstance* GFontDimmListAccessor::Instance() const {
  return session_ != nullptr ? session_->GetHost() : nullptr;
}

// Walks the list, so the cost grows with the index.
GFontDeviceEntry* GFontDimmListAccessor::GetDimm(int index) const {
  if (index < 0 || index >= GetDimmCount()) return nullptr;
  auto it = dimms_.begin();
  std::advance(it, index);
  return *it;
}

GFontDeviceEntry* GFontDimmListAccessor::FindDimm(const RWWString& name) const {
  for (GFontDeviceEntry* entry : dimms_)
    if (entry->GetName() == name) return entry;
  return nullptr;
}

int GFontDimmListAccessor::GetFreeDevice() {
  return FindFreeFontDevice(Instance(), GFontDimmInstaller::kFirstDimmDevice, GFontDimmInstaller::kLastDimmDevice);
}

void GFontDimmListAccessor::LoadDimms() {
  // What was switched and not yet applied goes back onto the DIMM when it
  // is listed again.
  std::list<GFontDeviceEntry*> previous;
  // Old entries are moved aside, so AddDimm's duplicate check sees only the DIMMs of this load.
  previous.swap(dimms_);
  for (int device = GFontDimmInstaller::kFirstDimmDevice; device <= GFontDimmInstaller::kLastDimmDevice; ++device) {
    // Devices that are not enabled, or that lack a readable descriptor, header or DIMM name, are
    // skipped.
    if (GetFontDeviceState(Instance(), device) != kDimmEnabledState) continue;
    GFontCatalogReader reader(device, Instance());
    if (reader.Open(nullptr) == nullptr) continue;
    const GFontDescriptorHeader* header = reader.ReadHeader(nullptr);
    std::string name;
    if (header == nullptr || !header->DimmName(&name)) continue;
    auto* entry = new GFontDeviceEntry(DimmWiden(RWCString(name.c_str())), reader.GetPath(), device);
    reader.ForEachFont(&AddCatalogFont, entry);
    // Reading the fonts must not count as a change; only later switches do.
    entry->SetModified(0);
    // For a modified old entry of the same device, each font's switch is copied onto the new entry
    // where that font still exists; fonts no longer in the descriptor are dropped.
    for (GFontDeviceEntry* old : previous) {
      if (old->GetDeviceKind() != device || old->GetModified() == 0) continue;
      RWWString font;
      for (int i = 0; i < old->GetFontCount(); ++i) {
        const int enabled = old->GetFontAt(i, &font);
        if (entry->HasFont(font) != 0 && entry->IsFontEnabled(font) != enabled) entry->SetFontEnabled(font, enabled);
      }
    }
    AddDimm(entry);
  }
  // Old entries are deleted only after all devices have been read.
  for (GFontDeviceEntry* old : previous) delete old;
}

void GFontDimmListAccessor::AddDimm(GFontDeviceEntry* entry) {
  if (entry == nullptr) return;
  // On a duplicate name, the new entry's descriptor file is removed and the entry deleted, so the
  // caller must not use the pointer afterwards.
  if (FindDimm(entry->GetName()) != nullptr) {
    RemoveFontDeviceFile(Instance(), entry->GetDeviceKind(), entry->GetFileName());
    delete entry;
    return;
  }
  dimms_.push_back(entry);
}

void GFontDimmListAccessor::RemoveDimm(const RWWString& name) {
  for (auto it = dimms_.begin(); it != dimms_.end(); ++it) {
    if ((*it)->GetName() != name) continue;
    // The device is disabled at once, and the entry is kept so that an apply removes its file or a
    // revert enables it again.
    SetFontDeviceState(Instance(), (*it)->GetDeviceKind(), kDimmDisabledState);
    removed_.push_back(*it);
    // Returns right after erase, because the iterator is no longer valid; only the first match is
    // removed.
    dimms_.erase(it);
    return;
  }
}

// The model's setting wins over the printer configuration; with neither, the part is empty.
RWWString GFontDimmListAccessor::ProtectedPart() const {
  RWCString text;
  MPersistentObject* model = session_ != nullptr ? session_->GetModel() : nullptr;
  if (model != nullptr && GSettingQuery::TextAt(model, GFeatureIds::kProtectedFontFilePart, &text))
    return DimmWiden(text);
  GDriverInstance* instance = Instance();
  MPersistentObject* configuration = instance != nullptr ? instance->GetPrinterConfiguration() : nullptr;
  if (configuration != nullptr && GSettingQuery::TextAt(configuration, GFeatureIds::kProtectedFontFilePart, &text))
    return DimmWiden(text);
  return RWWString();
}

void GFontDimmListAccessor::ApplyDimms() {
  applied_.clear();
  if (!removed_.empty()) {
    const RWWString protectedPart = ProtectedPart();
    for (GFontDeviceEntry* entry : removed_) {
      // A descriptor whose file name contains the protected part is enabled again instead of
      // removed; an empty part removes all of them.
      if (protectedPart.IsEmpty() || !entry->GetFileName().Contains(protectedPart.Data(), 0))
        RemoveFontDeviceFile(Instance(), entry->GetDeviceKind(), entry->GetFileName());
      else
        SetFontDeviceState(Instance(), entry->GetDeviceKind(), kDimmEnabledState);
      delete entry;
    }
    removed_.clear();
    // An empty list makes the driver core read the devices' fonts anew.
    GOSFactory* factory = GOSFactory::GetInstance();
    if (factory != nullptr) {
      const GDeviceFontListComposite empty;
      factory->StoreObject(Instance(), RWWString(kAddedFontsName), &empty);
    }
  }
  // Every listed name is recorded, modified or not.
  for (GFontDeviceEntry* entry : dimms_) {
    applied_.push_back(entry->GetName());
    if (entry->GetModified() == 0) continue;
    GFontDimm dimm(entry->GetDeviceKind(), Instance());
    RWWString font;
    for (int i = 0; i < entry->GetFontCount(); ++i) {
      const int enabled = entry->GetFontAt(i, &font);
      dimm.SetFontEnabled(DimmNarrow(font), enabled);
    }
    dimm.Flush();
    entry->SetModified(0);
  }
}

void GFontDimmListAccessor::RevertDimms() {
  for (GFontDeviceEntry* entry : dimms_) {
    // A name missing from applied_ was added after the last apply: with A and B applied and C
    // added, only C's device is disabled.
    if (std::find(applied_.begin(), applied_.end(), entry->GetName()) == applied_.end())
      SetFontDeviceState(Instance(), entry->GetDeviceKind(), kDimmDisabledState);
    // All entries are deleted, so the list must be loaded again before use.
    delete entry;
  }
  dimms_.clear();
  for (GFontDeviceEntry* entry : removed_) {
    SetFontDeviceState(Instance(), entry->GetDeviceKind(), kDimmEnabledState);
    delete entry;
  }
  removed_.clear();
}

// A flag of 1 sets the hidden attribute and any other value clears it; the file's other attributes
// are kept.
void GFontDimmListAccessor::HideDimmFiles(int flag) {
  for (int device = GFontDimmInstaller::kFirstDimmDevice; device <= GFontDimmInstaller::kLastDimmDevice; ++device) {
    if (GetFontDeviceState(Instance(), device) != kDimmEnabledState) continue;
    RWWString path;
    GetFontDeviceFilePath(&path, Instance(), device);
    // Devices without a file path or with unreadable attributes are left alone.
    if (path.IsEmpty()) continue;
    const DWORD attributes = GetFileAttributesW(path.Data());
    if (attributes == INVALID_FILE_ATTRIBUTES) continue;
    SetFileAttributesW(path.Data(), flag == 1 ? (attributes | FILE_ATTRIBUTE_HIDDEN)
                                              : (attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN)));
  }
}
