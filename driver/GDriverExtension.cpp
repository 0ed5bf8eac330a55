/*
 * Registers printer-driver extension modules in the document settings, adds and removes the paper
 * trays and output bins they supply, and runs their callbacks during a print job. LoadExtension
 * and RemoveExtension each open the module through OpenSession, which loads it from the driver
 * directory and queries its registration table. They then edit copies of the registry and settings
 * lists, put the copies back only when every check has passed, and hand the tray and bin work to
 * AddDekMaps or RemoveDekMaps. A job must run BeginJob, then the page events, then EndJob.
 * BeginJob rebuilds one record per registry slot, loads the runtime modules and gathers their
 * event data into commands, and EndJob releases them. Every instance enters a process-wide live
 * set, so the exported Driver* functions can check a context pointer before casting it.
 */
#include "driver/GDriverExtension.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <set>

#include "driver/ExtensionValues.h"
#include "driver/GDynamicLibrary.h"
#include "driver/GUpwardServices.h"
#include "driver/osfactry.h"
#include "model/GAttributeComposite.h"
#include "model/GBin.h"
#include "model/GCommand.h"
#include "model/GCommandComposite.h"
#include "model/GConfiguration.h"
#include "model/GCountedPtr.h"
#include "model/GFeatureIds.h"
#include "model/GGeneratorClassIds.h"
#include "model/GPaperHandlingDevice.h"
#include "model/GPassThroughCommand.h"
#include "model/GPeripheral.h"
#include "model/GRangeAttribute.h"
#include "model/GResourceMappingList.h"
#include "model/GSelectionString.h"
#include "model/GSettingQuery.h"
#include "model/GState.h"
#include "model/GStringAttribute.h"
#include "resources/StringIds.h"
#include "model/GStringConversion.h"
#include "model/GTray.h"
#include "model/GValue32Attribute.h"
#include "model/GValueAttribute.h"
#include "model/MAssociationList.h"
#include "model/MPersistentAssociation.h"
#include "win32/Module.h"

using namespace GFeatureIds;

using namespace ExtensionIds;

namespace {

// Feature id 0, given to the unnamed entries, devices, trays, bins and association halves built
// below.
constexpr int32_t kNoId = 0;
// Feature ids in the device model.
// Class ids of the printer's page-description generators.
constexpr RWClassID kGeneratorBaseClass = GGeneratorClassIds::kGenerator;
// Compared with the generator's class id in GetDeviceType and PassThroughTarget.
constexpr RWClassID kExtensionPclXlClass = GGeneratorClassIds::kPclXl;
constexpr RWClassID kExtensionPcl5eClass = GGeneratorClassIds::kPcl5e;

// Number spaces of extension trays and bins.
constexpr int kFirstExtensionTray = 28;
// Tray number n from an extension becomes device code 28 + n; with 47 as the last code, n runs
// from 0 to 19.
constexpr int kLastExtensionTray = 47;
// Source id of tray n is 284 + n; for example tray 3 gets source 287 and device code 31.
constexpr int kTraySourceBase = 284;
// The trays' names: "Extension Tray 1" and the run after it.
constexpr int kTrayResourceBase = StringIds::kExtensionTray1Name;
// A bin number m becomes PJL map code 30 + m, so m runs from 0 to 29.
constexpr int kFirstBinMapCode = 30;
constexpr int kLastBinMapCode = 59;
// The same bin number m becomes pool bin code 41 + m, so bin 0 is 41 in the pool but 30 in the PJL
// map.
constexpr int kFirstPoolBin = 41;
constexpr int kLastPoolBin = 70;

// Names an extension hands over are read to at most this many bytes.
constexpr size_t kMaxExternalName = 255;
// Module file names of extensions, as given to LoadExtension.
constexpr size_t kMaxModuleName = 260;

// Entry point looked up by GetProcAddress, both in registration modules and in runtime modules.
const char kQueryInterfaceEntry[] = "QVExt_QueryInterface";
// Value names under which the pool and the three maps are loaded and stored through the OS factory
// for the owner's instance.
const WCHAR kPoolValue[] = u"DEKBinPool";
const WCHAR kOsTrayMapValue[] = u"DEKOSTrayMap";
const WCHAR kPdlTrayMapValue[] = u"DEKPDLTrayMap";
const WCHAR kPjlBinMapValue[] = u"DEKPJLBinMap";

// The extensions alive. The set is never destroyed: a server still open
// when the process ends is deleted by the static destruction of the
// server's unload record, and the extensions of its instances leave the
// set then, after every static made later than that record is gone. It
// is made in the module's own storage, so that a module unloaded and
// loaded again leaves no allocation behind.
std::mutex g_liveMutex;
std::set<const void*>& LiveExtensions() {
  // Raw static storage, so that no destructor for the set is ever registered.
  alignas(std::set<const void*>) static unsigned char storage[sizeof(std::set<const void*>)];
  // Placement new runs once, under the thread-safe initialisation of function statics, on the
  // first call.
  static auto* live = new (storage) std::set<const void*>;
  return *live;
}

// ---- Small model helpers ----

GAttributeComposite* FindComposite(MPersistentObject* in, int32_t id) {
  // Null when nothing has that id or when the object found is not a composite.
  return dynamic_cast<GAttributeComposite*>(GSettingQuery::Find(in, id));
}

GStringAttribute* FindString(MPersistentObject* in, int32_t id) {
  // Null when nothing has that id or when the object found is not a string attribute.
  return dynamic_cast<GStringAttribute*>(GSettingQuery::Find(in, id));
}

// Deletes an object the caller owns, unless a handle still holds it.
void Dispose(MPersistentObject* object) {
  // A negative holder count means no handle holds the object; a null pointer is ignored, so
  // callers may pass results that might be null.
  if (object != nullptr && object->HolderCount() < 0) delete object;
}

// Text of a fixed record field: up to the first zero, and never more than
// the field less its terminator, whether or not the extension put one.
RWCString FieldText(const char* field, size_t size) { return RWCString(field, strnlen(field, size - 1)); }

// Zero-fills the whole field before copying at most size - 1 bytes, so the field always ends in
// zero; a 50-byte text written into a 40-byte field keeps 39 bytes.
void SetField(char* field, size_t size, const RWCString& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.Data(), std::min(text.Length(), size - 1));
}

// A name an extension points to; empty for a null pointer.
RWCString ExternalName(const char* name) {
  if (name == nullptr) return RWCString();
  // A name with no zero within 255 bytes is cut at 255.
  return RWCString(name, strnlen(name, kMaxExternalName));
}

// Both macros take sizeof of the member, so they bound by the record's declared array size and
// work only on array members.
#define FIELD_TEXT(record, member) FieldText((record).member, sizeof((record).member))
#define SET_FIELD(record, member, text) SetField((record).member, sizeof((record).member), (text))

// ---- The registry lists ----

// A list that holds exactly one entry whose slot is 100 stands for an
// empty list.
bool IsPlaceholder(GAttributeComposite* list) {
  // A null list, or one with any count other than one, is never a placeholder.
  if (list == nullptr || list->GetEntryCount() != 1) return false;
  int32_t slot = 0;
  return GSettingQuery::NumberAt(list->ChildAt(0), GFeatureIds::kExtensionIndex, &slot,
                                 GSettingQuery::kAttributeNumber) &&
         slot == kPlaceholderSlot;
}

int EntryCount(GAttributeComposite* list) {
  // Missing and placeholder lists both count as empty.
  if (list == nullptr || IsPlaceholder(list)) return 0;
  return list->GetEntryCount();
}

// The slot of a list entry; false when it has none.
bool EntrySlot(MPersistentObject* entry, int32_t* slot) {
  // Reads the entry's kExtensionIndex number; the slot stays untouched when the entry has none.
  return GSettingQuery::NumberAt(entry, GFeatureIds::kExtensionIndex, slot, GSettingQuery::kAttributeNumber);
}

// Rejects negative and too-large slots read from the settings, which would otherwise index past
// the per-slot arrays.
bool IsJobSlot(int32_t slot) { return slot >= 0 && slot < kMaxExtensions; }

// The group of the settings, created when the settings lack it.
GAttributeComposite* EnsureGroup(GAttributeComposite* settings, int32_t groupId) {
  GAttributeComposite* group = FindComposite(settings, groupId);
  if (group == nullptr) {
    // Like every id handed to a constructor in this file, the group id is passed by address of an
    // object with static storage; any id other than the registry group yields the settings group.
    static const int32_t kRegistryGroupId = kExtensionRegistryGroup;
    static const int32_t kSettingsGroupId = GFeatureIds::kExtensionSettingsGroup;
    group = new GAttributeComposite(groupId == kExtensionRegistryGroup ? &kRegistryGroupId : &kSettingsGroupId);
    settings->AddChild(group);
    // Looked up again after adding, so the caller gets the group as the settings now hold it.
    group = FindComposite(settings, groupId);
  }
  return group;
}

// A working copy of the list of that id in the group (a fresh empty list
// in place of a placeholder or a missing list); the caller owns it.
GAttributeComposite* TakeList(GAttributeComposite* group, const int32_t* listId) {
  GAttributeComposite* existing = FindComposite(group, *listId);
  if (existing != nullptr && !IsPlaceholder(existing)) {
    // The edit goes to a deep copy, so the settings stay as they were until PutList, and stay so
    // if the call fails.
    MPersistentObject* copy = existing->DeepCopy();
    if (auto* list = dynamic_cast<GAttributeComposite*>(copy)) return list;
    // A copy that is not a composite is dropped and a fresh empty list takes its place.
    Dispose(copy);
  }
  return new GAttributeComposite(listId);
}

// Puts the working copy back in place of the group's list; the copy is used up.
void PutList(GAttributeComposite* group, GAttributeComposite* list) {
  // With no group the working copy cannot be put back and is freed.
  if (group == nullptr) {
    Dispose(list);
    return;
  }
  if (GSettingQuery::Find(group, list->FeatureId()) != nullptr) {
    // Dispose afterwards deletes the list only when no handle holds it, that is, only when the
    // group did not keep it.
    group->ReplaceChildById(list->FeatureId(), list);
    Dispose(list);
  } else {
    // A new list is adopted by the group and must not be disposed here.
    group->AddChild(list);
  }
}

// Lowers by one the slot of every entry above the removed slot.
void LowerSlotsAbove(GAttributeComposite* list, int32_t removedSlot) {
  // Keeps slots dense: slots 0, 1, 2, 3 with slot 1 removed leave 0, 2, 3, which become 0, 1, 2,
  // so a new registration can take the entry count as its slot.
  for (int i = 0; i < list->GetEntryCount(); ++i) {
    auto* slotValue =
        dynamic_cast<GValueAttribute*>(GSettingQuery::Find(list->ChildAt(i), GFeatureIds::kExtensionIndex));
    if (slotValue != nullptr && slotValue->GetValue() > removedSlot)
      slotValue->SetValue(static_cast<int16_t>(slotValue->GetValue() - 1));
  }
}

GAttributeComposite* BuildRegistryEntry(const ExtensionInfoRecord& record, int16_t slot) {
  // One attribute per record field, under its feature id, with the slot last; RecordFromEntry
  // reads the same ids back.
  auto* entry = new GAttributeComposite(&kNoId);
  entry->AddChild(new GStringAttribute(FIELD_TEXT(record, text0), &kExtensionVendor));
  entry->AddChild(new GStringAttribute(FIELD_TEXT(record, extensionId), &kExtensionId));
  entry->AddChild(new GStringAttribute(FIELD_TEXT(record, text80), &kExtensionVersion));
  // Flags are stored narrowed to int16 and read back as uint16 in RecordFromEntry.
  entry->AddChild(new GValueAttribute(static_cast<int16_t>(record.flags), &kExtensionFlags));
  entry->AddChild(new GStringAttribute(FIELD_TEXT(record, text116), &kExtensionUIModuleName));
  entry->AddChild(new GStringAttribute(FIELD_TEXT(record, moduleName), &kExtensionModuleName));
  entry->AddChild(new GStringAttribute(FIELD_TEXT(record, text176), &kExtensionSupport));
  entry->AddChild(new GStringAttribute(FIELD_TEXT(record, text216), &kExtensionNote));
  entry->AddChild(new GValueAttribute(slot, &GFeatureIds::kExtensionIndex));
  return entry;
}

RWCString EntryText(MPersistentObject* entry, int32_t id) {
  GStringAttribute* text = FindString(entry, id);
  return text != nullptr ? text->GetString() : RWCString();
}

// A job record filled back from a registry entry.
ExtensionInfoRecord* RecordFromEntry(MPersistentObject* entry) {
  // Value-initialised, so any attribute missing from the entry leaves its field empty and the
  // flags 0; the caller owns the record.
  auto* record = new ExtensionInfoRecord();
  SET_FIELD(*record, text0, EntryText(entry, kExtensionVendor));
  SET_FIELD(*record, extensionId, EntryText(entry, kExtensionId));
  SET_FIELD(*record, text80, EntryText(entry, kExtensionVersion));
  int32_t flags = 0;
  // Flags are read as a 32-bit number and cut to 16 bits.
  if (GSettingQuery::NumberAt(entry, kExtensionFlags, &flags, GSettingQuery::kAttributeNumber))
    record->flags = static_cast<uint16_t>(flags);
  SET_FIELD(*record, text116, EntryText(entry, kExtensionUIModuleName));
  SET_FIELD(*record, moduleName, EntryText(entry, kExtensionModuleName));
  SET_FIELD(*record, text176, EntryText(entry, kExtensionSupport));
  SET_FIELD(*record, text216, EntryText(entry, kExtensionNote));
  return record;
}

bool HasRequiredTexts(const ExtensionInfoRecord& record) {
  // All six of these texts must be non-empty.
  if (record.text0[0] == 0 || record.extensionId[0] == 0 || record.text80[0] == 0 || record.text116[0] == 0 ||
      record.text176[0] == 0 || record.text216[0] == 0)
    return false;
  // A module name is required only when the flags announce a runtime module.
  return (record.flags & kExtensionHasRuntimeModule) == 0 || record.moduleName[0] != 0;
}

// A runtime module is looked for in the driver directory only: a name
// read back from the settings that would lead elsewhere is refused.
bool IsPlainFileName(const RWCString& name) {
  if (name.IsEmpty()) return false;
  for (size_t i = 0; i < name.Length(); ++i) {
    const char c = name.Data()[i];
    // Rejects path separators and drive colons, so "ext.dll" passes while "..\ext.dll" and
    // "C:ext.dll" do not.
    if (c == '\\' || c == '/' || c == ':') return false;
  }
  return !(name == "." || name == "..");
}

RWWString ModulePath(const RWCString& name) {
  // The path is the driver directory, a backslash and the name; without a factory the directory
  // part is empty.
  GOSFactory* factory = GOSFactory::GetInstance();
  RWWString wide;
  ToWideString(name, wide);
  RWWString directory = factory != nullptr ? factory->GetDriverDirectory() : RWWString();
  return RWWString::Concat(RWWString::ConcatText(directory, u"\\"), wide);
}

// ---- Tray and bin groups ----

// Calls f(header, entries, count) for each group, within the bounds: a
// group whose entry count is out of bounds is taken as far as the bound
// and ends the walk, since the next header's place is then unknown.
template <class Entry, class F>
void WalkGroups(void* groups, int16_t groupCount, F f) {
  // Groups lie back to back: each header is followed by its entryCount entries of type Entry, and
  // at most kMaxExtensionGroups groups are visited.
  if (groups == nullptr || groupCount <= 0) return;
  const int count = std::min<int>(groupCount, kMaxExtensionGroups);
  const auto* cursor = static_cast<const unsigned char*>(groups);
  for (int g = 0; g < count; ++g) {
    const auto* header = reinterpret_cast<const ExtensionGroupHeader*>(cursor);
    const int stated = header->entryCount;
    // A stated count of -2 gives 0 entries; f still sees the group, and the walk then stops
    // because the stated and clamped counts differ.
    const int entries = std::clamp(stated, 0, kMaxGroupEntries);
    const auto* first = reinterpret_cast<const Entry*>(cursor + sizeof(ExtensionGroupHeader));
    f(*header, first, entries);
    if (stated != entries) return;
    // The next header starts right after this group's entries.
    cursor += sizeof(ExtensionGroupHeader) + static_cast<size_t>(entries) * sizeof(Entry);
  }
}

// IsExtensionTray(19) holds, since 28 + 19 = 47; 20 and every negative number fail.
bool IsExtensionTray(int n) { return n >= 0 && kFirstExtensionTray + n <= kLastExtensionTray; }
bool IsExtensionBinCode(int m) { return m >= 0 && kFirstBinMapCode + m <= kLastBinMapCode; }
bool IsExtensionPoolBin(int m) { return m >= 0 && kFirstPoolBin + m <= kLastPoolBin; }

// Name of the first group header, empty when there are no groups; the later groups are walked but
// ignored.
RWCString FirstGroupName(void* groups, int16_t groupCount) {
  RWCString name;
  bool first = true;
  WalkGroups<ExtensionTrayEntry>(groups, groupCount, [&](const ExtensionGroupHeader& header, const void*, int) {
    if (first) name = ExternalName(header.name);
    first = false;
  });
  return name;
}

bool IsGroupName(void* groups, int16_t groupCount, const RWCString& name, bool bins) {
  bool found = false;
  auto test = [&](const ExtensionGroupHeader& header, const void*, int) {
    if (ExternalName(header.name) == name) found = true;
  };
  // The flag picks the entry type, so the walk steps over entries of the right size to find each
  // header.
  if (bins) {
    WalkGroups<ExtensionBinEntry>(groups, groupCount, test);
  } else {
    WalkGroups<ExtensionTrayEntry>(groups, groupCount, test);
  }
  return found;
}

void SetWhenEmpty(GAttributeComposite* options, int32_t id, const RWCString& name) {
  GStringAttribute* text = FindString(options, id);
  // Only an existing empty option is filled; a non-empty value is left alone.
  if (text != nullptr && text->GetString().IsEmpty()) text->SetString(name);
}

void ClearWhenEqual(GAttributeComposite* options, int32_t id, const RWCString& name) {
  GStringAttribute* text = FindString(options, id);
  // Only a value still equal to the group name is cleared.
  if (text != nullptr && text->GetString() == name) text->SetString(RWCString());
}

// Removes from the pool every device of the kind, installed as the
// extension devices are, whose name is one of the groups'.
void RemoveDevices(GAttributeComposite* pool, int32_t kind, void* groups, int16_t groupCount) {
  if (pool == nullptr) return;
  // Walks backwards, so removing a child does not shift the entries still to be visited.
  for (int i = pool->GetEntryCount() - 1; i >= 0; --i) {
    auto* device = dynamic_cast<GPaperHandlingDevice*>(pool->ChildAt(static_cast<size_t>(i)));
    if (device == nullptr || device->GetKind() != kind || !device->IsInstalled()) continue;
    // Input devices are matched against tray groups, output devices against bin groups.
    if (!IsGroupName(groups, groupCount, device->GetName(), kind == GPaperHandlingDevice::kOutputDevice)) continue;
    Dispose(pool->RemoveChild(device));
  }
}

int16_t StatusAnswer(uint16_t flags, int16_t trays, int16_t bins) {
  // With both flags the tray answer wins unless it is 0: trays 0 and bins 5 give 5, trays 7 and
  // bins 5 give 7; with neither flag the answer is 0.
  const bool withTrays = (flags & kExtensionSuppliesTrays) != 0;
  const bool withBins = (flags & kExtensionSuppliesBins) != 0;
  if (withTrays && withBins) return trays != 0 ? trays : bins;
  if (withTrays) return trays;
  if (withBins) return bins;
  return 0;
}

template <class T>
T* LoadStored(MExtensionOwner* owner, const WCHAR* name) {
  GOSFactory* factory = GOSFactory::GetInstance();
  if (factory == nullptr) return nullptr;
  GDriverInstance* instance = owner != nullptr ? owner->Instance() : nullptr;
  // The caller owns what comes back, which is why Maps tracks which objects were loaded.
  MPersistentObject* object = factory->LoadObject(instance, RWWString(name), 0);
  T* typed = dynamic_cast<T*>(object);
  // An object of the wrong type is freed and reported as null.
  if (typed == nullptr) Dispose(object);
  return typed;
}

void Store(MExtensionOwner* owner, const WCHAR* name, const MPersistentObject* object) {
  GOSFactory* factory = GOSFactory::GetInstance();
  // Nothing is stored when either the factory or the object is missing.
  if (factory != nullptr && object != nullptr)
    factory->StoreObject(owner != nullptr ? owner->Instance() : nullptr, RWWString(name), object);
}

MPersistentAssociation* TrayAssociation(int n, int16_t pdlCode) {
  // Key is the device code 28 + n and value the PDL tray code: tray 2 with PDL code 5 maps 30 to
  // 5, and RemoveDekMaps builds the same key to remove it.
  return new MPersistentAssociation(new GValueAttribute(static_cast<int16_t>(kFirstExtensionTray + n), &kNoId),
                                    new GValueAttribute(pdlCode, &kNoId), kNoId);
}

}  // namespace

// ---- One registration call ----

struct GDriverExtension::Session {
  // The module stays loaded for the whole registration call, so the table's function pointers stay
  // callable until the session is destroyed.
  HMODULE module = nullptr;
  // Zeroed, so a callback the module did not supply is null and is skipped.
  ExtensionRegistrationTable table{};
  ExtensionInfoRecord record{};
  ~Session() {
    if (module != nullptr) FreeLibrary(module);
  }
};

// The pool and maps, and which of them were read from printer data (and
// so belong to this call).
struct GDriverExtension::Maps {
  GAttributeComposite* pool = nullptr;
  bool poolLoaded = false;
  GAttributeComposite* options = nullptr;
  GResourceMappingList* osTrayMap = nullptr;
  bool osTrayMapLoaded = false;
  MAssociationList* pdlTrayMap = nullptr;
  bool pdlTrayMapLoaded = false;
  MAssociationList* pjlBinMap = nullptr;
  bool pjlBinMapLoaded = false;
  ~Maps() {
    // Objects found in the configuration or the generator belong to those and are never disposed
    // here.
    if (poolLoaded) Dispose(pool);
    if (osTrayMapLoaded) Dispose(osTrayMap);
    if (pdlTrayMapLoaded) Dispose(pdlTrayMap);
    if (pjlBinMapLoaded) Dispose(pjlBinMap);
  }
};

// ---- Construction ----

GDriverExtension::GDriverExtension() {
  info_ = new GExtensionInfoBlock();
  std::lock_guard<std::mutex> guard(g_liveMutex);
  // Enters the live set, so the exports accept this object as a context.
  LiveExtensions().insert(this);
}

GDriverExtension::GDriverExtension(MExtensionOwner* owner)
    : owner_(owner), interfaceEntry_(UpwardServices().extensionInterface) {
  info_ = new GExtensionInfoBlock();
  info_->owner = GetOwner();
  std::lock_guard<std::mutex> guard(g_liveMutex);
  LiveExtensions().insert(this);
}

GDriverExtension::~GDriverExtension() {
  {
    std::lock_guard<std::mutex> guard(g_liveMutex);
    // Leaves the live set first, so exports called during teardown are refused.
    LiveExtensions().erase(this);
  }
  // ReleaseJob writes into info_, so it runs before info_ is deleted.
  ReleaseJob();
  owner_ = nullptr;
  interfaceEntry_ = nullptr;
  delete info_;
  info_ = nullptr;
}

// The same upward entry the owner-taking constructor stores in interfaceEntry_.
void* GDriverExtension::GetInterfaceEntry() { return UpwardServices().extensionInterface; }

bool GDriverExtension::IsLive(const void* extension) {
  // Membership is checked under the mutex; a pointer that is not in the set is never dereferenced.
  if (extension == nullptr) return false;
  std::lock_guard<std::mutex> guard(g_liveMutex);
  return LiveExtensions().count(extension) != 0;
}

// A slot outside the job range reads as an empty mask.
int32_t GDriverExtension::GetEventMask(int slot) const { return IsJobSlot(slot) ? eventMasks_[slot] : 0; }

// The settings the owner holds for the operation: registration writes the
// extension into them and the owner saves them, a job reads them. (The
// owner's GetDocumentSettings may build a new set each time it is asked,
// which nobody would save or free.)
GAttributeComposite* GDriverExtension::DocumentSettings() const {
  return owner_ != nullptr ? owner_->StoredDocumentSettings() : nullptr;
}

MPersistentObject* GDriverExtension::FindGenerator() const {
  GPeripheral* printer = owner_ != nullptr ? owner_->FindPrinter() : nullptr;
  // The generator is whatever object of the generator base class the printer holds.
  return printer != nullptr ? printer->FindByKind(kGeneratorBaseClass) : nullptr;
}

int16_t GDriverExtension::GetDeviceType() const {
  MPersistentObject* generator = FindGenerator();
  if (generator == nullptr) return 0;
  // Returns 12 for a PCL XL generator, 11 for PCL 5e, and 0 otherwise or when there is no
  // generator; the result is passed to the extension's init and to its tray and bin entries.
  if (generator->ClassId() == kExtensionPclXlClass) return 12;
  if (generator->ClassId() == kExtensionPcl5eClass) return 11;
  return 0;
}

int16_t GDriverExtension::PassThroughTarget() const {
  MPersistentObject* generator = FindGenerator();
  if (generator == nullptr) return 0;
  const RWClassID id = generator->ClassId();
  // The generator's own class id, narrowed to int16, becomes the pass-through target; any other
  // generator gives 0.
  return id == kExtensionPclXlClass || id == kExtensionPcl5eClass ? static_cast<int16_t>(id) : 0;
}

// ---- Registration ----

int16_t GDriverExtension::OpenSession(Session& session, const char* moduleName, int16_t initial) {
  int16_t a = initial;
  if (moduleName == nullptr) return ExtensionResult::kModuleMissing;
  // The module name is read to at most 260 bytes and resolved in the driver directory.
  const RWCString name(moduleName, strnlen(moduleName, kMaxModuleName));
  const RWWString path = ModulePath(name);
  session.module = LoadLibraryW(reinterpret_cast<LPCWSTR>(path.Data()));
  auto query = session.module != nullptr
                   ? reinterpret_cast<ExtensionQueryInterface>(GetProcAddress(session.module, kQueryInterfaceEntry))
                   : nullptr;
  if (query == nullptr) {
    a = ExtensionResult::kModuleMissing;
  } else {
    // A nonzero query answer wipes the table, so no pointer from a failed query is ever called.
    a = query(kExtensionRegistrationInterface, &session.table);
    if (a != 0) session.table = ExtensionRegistrationTable{};
  }
  // init runs only when the query succeeded and supplied it; its answer replaces the query's.
  if (session.table.init != nullptr) a = session.table.init(&session.record, GetDeviceType());
  return a;
}

int16_t GDriverExtension::LoadExtension(const char* moduleName) {
  Session session;
  int16_t a = OpenSession(session, moduleName, 0);
  // Even an accepted module is refused when its record lacks a required text.
  if (a == 0 && !HasRequiredTexts(session.record)) a = ExtensionResult::kTextMissing;

  // Settings are fetched only while the call is still succeeding, so a failed session changes
  // nothing.
  GAttributeComposite* settings = a == 0 ? DocumentSettings() : nullptr;
  GAttributeComposite* registry = nullptr;
  int16_t slot = 0;
  if (settings != nullptr) {
    registry = TakeList(FindComposite(settings, kExtensionRegistryGroup), &kRegisteredExtensions);
    const int c = EntryCount(registry);
    const RWCString id = FIELD_TEXT(session.record, extensionId);
    // Refused once the list already holds kMaxExtensions entries.
    if (c > kMaxExtensions - 1) {
      a = ExtensionResult::kTooManyExtensions;
    } else {
      // Any existing entry with the same id refuses the registration.
      for (int i = 0; i < registry->GetEntryCount(); ++i) {
        if (EntryText(registry->ChildAt(static_cast<size_t>(i)), kExtensionId) == id)
          a = ExtensionResult::kIdRegistered;
      }
    }
    // The new entry takes the entry count as its slot; the dense slots kept by LowerSlotsAbove
    // make it the first free one.
    slot = static_cast<int16_t>(c);
    if (a == 0) registry->AddChild(BuildRegistryEntry(session.record, slot));
  }

  // The extension's default settings, under the extension's own slot so
  // that a job hands each extension its own text.
  GAttributeComposite* settingsList = nullptr;
  if (a == 0 && session.table.settings != nullptr) {
    void* data = nullptr;
    uint16_t length = 0;
    session.table.settings(&data, &length);
    // A null data pointer counts as no settings.
    if (data == nullptr) length = 0;
    if (settings != nullptr) {
      // Settings text that is too long refuses the whole registration, and the registry copy is
      // dropped below.
      if (length > kMaxExtensionSettings) {
        a = ExtensionResult::kSettingsTooLong;
      } else {
        settingsList = TakeList(FindComposite(settings, GFeatureIds::kExtensionSettingsGroup),
                                &GFeatureIds::kExtensionSettingsList);
        // When the settings list is already full the text is skipped while the registration goes
        // on.
        if (EntryCount(settingsList) < kMaxExtensions) {
          auto* entry = new GAttributeComposite(&kNoId);
          entry->AddChild(
              new GStringAttribute(RWCString(static_cast<const char*>(data), length), &kExtensionSettingsText));
          entry->AddChild(new GValueAttribute(slot, &GFeatureIds::kExtensionIndex));
          settingsList->AddChild(entry);
        }
      }
    }
  }

  // The registry changes only when the whole registration is accepted.
  if (a == 0 && registry != nullptr) {
    // The group is created when missing; the settings list goes back only together with the
    // registry.
    PutList(EnsureGroup(settings, kExtensionRegistryGroup), registry);
    registry = nullptr;
    if (settingsList != nullptr) {
      PutList(EnsureGroup(settings, GFeatureIds::kExtensionSettingsGroup), settingsList);
      settingsList = nullptr;
    }
  }
  // Frees whichever working copies were not handed over; null ones are ignored.
  Dispose(registry);
  Dispose(settingsList);

  // Trays and bins come after the registry is written, and the installed callback runs only when
  // they succeed too.
  if (a == 0) a = AddDekMaps(session.table, session.record.flags);
  if (a == 0 && session.table.installed != nullptr) session.table.installed();
  return a;
}

int16_t GDriverExtension::RemoveExtension(const char* moduleName) {
  Session session;
  int16_t a = OpenSession(session, moduleName, ExtensionResult::kModuleMissing);

  GAttributeComposite* settings = a == 0 ? DocumentSettings() : nullptr;
  GAttributeComposite* registry = nullptr;
  GAttributeComposite* settingsList = nullptr;
  int32_t removedSlot = -1;
  if (settings != nullptr) {
    registry = TakeList(FindComposite(settings, kExtensionRegistryGroup), &kRegisteredExtensions);
    // The registry entry must match both text0, stored as the vendor text, and the id.
    const RWCString text0 = FIELD_TEXT(session.record, text0);
    const RWCString id = FIELD_TEXT(session.record, extensionId);
    MPersistentObject* found = nullptr;
    // EntryCount makes a placeholder list match nothing.
    for (int i = 0; i < EntryCount(registry) && found == nullptr; ++i) {
      MPersistentObject* entry = registry->ChildAt(static_cast<size_t>(i));
      if (EntryText(entry, kExtensionVendor) == text0 && EntryText(entry, kExtensionId) == id) found = entry;
    }
    // An entry without a slot counts as not found.
    if (found == nullptr || !EntrySlot(found, &removedSlot)) {
      a = ExtensionResult::kNotFound;
    } else {
      Dispose(registry->RemoveChild(found));
      // Slots above the removed one move down, so the next registration's slot stays free.
      LowerSlotsAbove(registry, removedSlot);
    }
  }

  if (a == 0 && session.table.settings != nullptr) {
    void* data = nullptr;
    uint16_t length = 0;
    session.table.settings(&data, &length);
    // Only the length of the settings is used here; too long a text fails the removal, even
    // without document settings.
    if (length > kMaxExtensionSettings) {
      a = ExtensionResult::kSettingsTooLong;
    } else if (settings != nullptr) {
      settingsList =
          TakeList(FindComposite(settings, GFeatureIds::kExtensionSettingsGroup), &GFeatureIds::kExtensionSettingsList);
      // Every settings entry of the removed slot goes; walking backwards keeps the indexes valid
      // while removing.
      for (int i = settingsList->GetEntryCount() - 1; i >= 0; --i) {
        MPersistentObject* entry = settingsList->ChildAt(static_cast<size_t>(i));
        int32_t slot = 0;
        if (EntrySlot(entry, &slot) && slot == removedSlot) Dispose(settingsList->RemoveChild(entry));
      }
      // The settings slots move down as well, staying aligned with the registry.
      LowerSlotsAbove(settingsList, removedSlot);
    }
  }

  if (a == 0 && registry != nullptr) {
    PutList(EnsureGroup(settings, kExtensionRegistryGroup), registry);
    registry = nullptr;
    if (settingsList != nullptr) {
      PutList(EnsureGroup(settings, GFeatureIds::kExtensionSettingsGroup), settingsList);
      settingsList = nullptr;
    }
  }
  Dispose(registry);
  Dispose(settingsList);

  // Trays and bins are removed last, and the removed callback runs only when everything succeeded.
  if (a == 0) a = RemoveDekMaps(session.table, session.record.flags);
  if (a == 0 && session.table.removed != nullptr) session.table.removed();
  return a;
}

// ---- The tray and bin maps ----

void GDriverExtension::LookUpMaps(Maps& maps, bool needPool) {
  // Without a pool request every pointer stays null, so no device is built and nothing is stored.
  if (needPool) {
    // A stored pool is preferred; it is loaded, so Maps frees it.
    maps.pool = LoadStored<GAttributeComposite>(owner_, kPoolValue);
    maps.poolLoaded = maps.pool != nullptr;
    if (maps.pool == nullptr) {
      MPersistentObject* configuration = owner_ != nullptr ? owner_->GetPrinterConfiguration() : nullptr;
      // Otherwise the pool is the paper-handling list inside the printer configuration, which the
      // configuration keeps owning.
      maps.pool = FindComposite(GSettingQuery::Find(configuration, kAutoConfiguration), kPaperHandlingDevices);
    }
    maps.options = FindComposite(DocumentSettings(), kInstallableOptions);
  }
}

void GDriverExtension::StoreMaps(Maps& maps) {
  // The pool is always stored; the two tray maps are stored only as a pair, and the bin map on its
  // own.
  Store(owner_, kPoolValue, maps.pool);
  if (maps.osTrayMap != nullptr && maps.pdlTrayMap != nullptr) {
    Store(owner_, kOsTrayMapValue, maps.osTrayMap);
    Store(owner_, kPdlTrayMapValue, maps.pdlTrayMap);
  }
  if (maps.pjlBinMap != nullptr) Store(owner_, kPjlBinMapValue, maps.pjlBinMap);
}

namespace {

// The tray maps: the stored ones, else the instance's source mappings and
// the generator's PDL tray map.
void LookUpTrayMaps(MExtensionOwner* owner, GResourceMappingList*& os, bool& osLoaded, MAssociationList*& pdl,
                    bool& pdlLoaded) {
  // Each map is taken from storage first; the fallbacks belong to the owner or generator and are
  // not marked as loaded.
  os = LoadStored<GResourceMappingList>(owner, kOsTrayMapValue);
  osLoaded = os != nullptr;
  if (os == nullptr && owner != nullptr) os = owner->GetSourceMappings();
  pdl = LoadStored<MAssociationList>(owner, kPdlTrayMapValue);
  pdlLoaded = pdl != nullptr;
  // The PDL tray map is looked up in the generator peripheral's configuration.
  if (pdl == nullptr && owner != nullptr)
    pdl = dynamic_cast<MAssociationList*>(
        GSettingQuery::Find(owner->GetPeripheralConfiguration(kGeneratorPeripheral), kPdlTrayMap));
}

void LookUpBinMap(MExtensionOwner* owner, MAssociationList*& pjl, bool& pjlLoaded) {
  pjl = LoadStored<MAssociationList>(owner, kPjlBinMapValue);
  pjlLoaded = pjl != nullptr;
  // The PJL bin map is looked up in the PJL peripheral's configuration.
  if (pjl == nullptr && owner != nullptr)
    pjl = dynamic_cast<MAssociationList*>(
        GSettingQuery::Find(owner->GetPeripheralConfiguration(kPjlPeripheral), kPjlBinMap));
}

// The tray and bin groups an extension supplies, as its entries hand them
// over: t and b are the entries' answers (1 when not asked); a group count
// stays 0 unless its entry answered 0.
struct SuppliedGroups {
  int16_t t = 1;
  int16_t b = 1;
  void* trayGroups = nullptr;
  int16_t trayCount = 0;
  void* binGroups = nullptr;
  int16_t binCount = 0;

  // An entry is asked only when its flag is set and the table supplies it; deviceType is passed
  // through to it.
  SuppliedGroups(const ExtensionRegistrationTable& table, uint16_t flags, int16_t deviceType) {
    if ((flags & kExtensionSuppliesTrays) != 0 && table.trayEntry != nullptr) {
      t = table.trayEntry(&trayGroups, &trayCount, deviceType);
      // A nonzero answer zeroes the count, so the groups returned with it are ignored.
      if (t != 0) trayCount = 0;
    }
    if ((flags & kExtensionSuppliesBins) != 0 && table.binEntry != nullptr) {
      b = table.binEntry(&binGroups, &binCount, deviceType);
      if (b != 0) binCount = 0;
    }
  }
};

}  // namespace

int16_t GDriverExtension::AddDekMaps(const ExtensionRegistrationTable& table, uint16_t flags) {
  const SuppliedGroups supplied(table, flags, GetDeviceType());
  int16_t t = supplied.t;
  int16_t b = supplied.b;
  void* const trayGroups = supplied.trayGroups;
  const int16_t trayCount = supplied.trayCount;
  void* const binGroups = supplied.binGroups;
  const int16_t binCount = supplied.binCount;

  Maps maps;
  // The pool is looked up only when at least one entry answered 0.
  LookUpMaps(maps, t == 0 || b == 0);

  if (trayCount > 0 && trayGroups != nullptr) {
    WalkGroups<ExtensionTrayEntry>(
        trayGroups, trayCount, [&](const ExtensionGroupHeader& header, const ExtensionTrayEntry* entries, int count) {
          // Without a pool no device is built; the maps below are still edited, but StoreMaps is
          // skipped at the end.
          if (maps.pool == nullptr) return;
          auto* device = new GPaperHandlingDevice(ExternalName(header.name), GPaperHandlingDevice::kInputDevice, 1,
                                                  1, 0, 0, &kNoId);
          auto* option = new GAttributeComposite(&kNoId);
          for (int i = 0; i < count; ++i) {
            // Trays numbered outside 0 to 19 are skipped; the device is added even when none of
            // its trays is valid.
            if (!IsExtensionTray(entries[i].trayNumber)) continue;
            const RWCString name = ExternalName(entries[i].name);
            // Device code 28 + n; tray number 0 becomes tray 28.
            option->AddChild(new GTray(name.Data(), static_cast<int16_t>(kFirstExtensionTray + entries[i].trayNumber),
                                       0, 0, -1, -1, nullptr, &kExtensionTray));
          }
          // The tray list becomes option 0 of the device, held by a counted pointer.
          device->SetOption(0, GCountedPtr(option));
          maps.pool->AddChild(device);
        });
    LookUpTrayMaps(owner_, maps.osTrayMap, maps.osTrayMapLoaded, maps.pdlTrayMap, maps.pdlTrayMapLoaded);
    if (maps.osTrayMap != nullptr && maps.pdlTrayMap != nullptr) {
      WalkGroups<ExtensionTrayEntry>(
          trayGroups, trayCount, [&](const ExtensionGroupHeader&, const ExtensionTrayEntry* entries, int count) {
            for (int i = 0; i < count; ++i) {
              const int n = entries[i].trayNumber;
              if (!IsExtensionTray(n)) continue;
              // Tray 3 gets resource kTrayResourceBase + 3, source 287 and device code 31.
              auto* mapping = new GResourceMapping(kTrayResourceBase + n, static_cast<int16_t>(kTraySourceBase + n),
                                                   static_cast<int16_t>(kFirstExtensionTray + n), kNoId);
              // A mapping the list already has is deleted instead of being added twice.
              if (!maps.osTrayMap->AddIfNew(mapping)) delete mapping;
              maps.pdlTrayMap->Add(TrayAssociation(n, entries[i].pdlTrayCode));
            }
          });
      // Sets the optional-paper-sources option to the first group's name only when the option is
      // still empty.
      SetWhenEmpty(maps.options, kOptionalPaperSources, FirstGroupName(trayGroups, trayCount));
    } else {
      // Without both tray maps the tray part fails; StatusAnswer reports it when trays are
      // supplied.
      t = ExtensionResult::kTrayMapsMissing;
    }
  }

  if (binCount > 0 && binGroups != nullptr) {
    WalkGroups<ExtensionBinEntry>(
        binGroups, binCount, [&](const ExtensionGroupHeader& header, const ExtensionBinEntry* entries, int count) {
          if (maps.pool == nullptr) return;
          auto* device = new GPaperHandlingDevice(ExternalName(header.name), GPaperHandlingDevice::kOutputDevice, 1,
                                                  1, 0, 0, &kNoId);
          auto* option = new GAttributeComposite(&kNoId);
          for (int i = 0; i < count; ++i) {
            // Bins numbered outside 0 to 29 are skipped; bin m becomes pool bin 41 + m.
            if (!IsExtensionPoolBin(entries[i].binNumber)) continue;
            option->AddChild(new GBin(ExternalName(entries[i].name),
                                      static_cast<int16_t>(kFirstPoolBin + entries[i].binNumber), &kExtensionBin));
          }
          device->SetOption(0, GCountedPtr(option));
          maps.pool->AddChild(device);
        });
    LookUpBinMap(owner_, maps.pjlBinMap, maps.pjlBinMapLoaded);
    if (maps.pjlBinMap != nullptr) {
      WalkGroups<ExtensionBinEntry>(
          binGroups, binCount, [&](const ExtensionGroupHeader&, const ExtensionBinEntry* entries, int count) {
            for (int i = 0; i < count; ++i) {
              const int m = entries[i].binNumber;
              if (!IsExtensionBinCode(m)) continue;
              // The same bin m becomes map code 30 + m, which keys the bin's PJL name.
              const auto code = static_cast<int16_t>(kFirstBinMapCode + m);
              maps.pjlBinMap->Add(new MPersistentAssociation(
                  new GValueAttribute(code, &kNoId),
                  new GSelectionString(ExternalName(entries[i].pjlBinName), code, kNoId), kNoId));
            }
          });
      RWCString first;
      bool seen = false;
      // The walk uses the bin entry size, so each header is found in its place.
      WalkGroups<ExtensionBinEntry>(binGroups, binCount, [&](const ExtensionGroupHeader& header, const void*, int) {
        if (!seen) first = ExternalName(header.name);
        seen = true;
      });
      SetWhenEmpty(maps.options, kAccessoryOutputBins, first);
    } else {
      // Without the PJL map the bin part fails.
      b = ExtensionResult::kBinMapMissing;
    }
  }

  // The maps are stored only when a pool was found.
  if (maps.pool != nullptr) StoreMaps(maps);
  return StatusAnswer(flags, t, b);
}

int16_t GDriverExtension::RemoveDekMaps(const ExtensionRegistrationTable& table, uint16_t flags) {
  const SuppliedGroups supplied(table, flags, GetDeviceType());
  int16_t t = supplied.t;
  int16_t b = supplied.b;
  void* const trayGroups = supplied.trayGroups;
  const int16_t trayCount = supplied.trayCount;
  void* const binGroups = supplied.binGroups;
  const int16_t binCount = supplied.binCount;

  Maps maps;
  LookUpMaps(maps, t == 0 || b == 0);

  if (trayCount > 0 && trayGroups != nullptr) {
    // Pool devices are removed by group name before the tray maps are looked up.
    RemoveDevices(maps.pool, GPaperHandlingDevice::kInputDevice, trayGroups, trayCount);
    LookUpTrayMaps(owner_, maps.osTrayMap, maps.osTrayMapLoaded, maps.pdlTrayMap, maps.pdlTrayMapLoaded);
    if (maps.osTrayMap != nullptr && maps.pdlTrayMap != nullptr) {
      WalkGroups<ExtensionTrayEntry>(
          trayGroups, trayCount, [&](const ExtensionGroupHeader&, const ExtensionTrayEntry* entries, int count) {
            for (int i = 0; i < count; ++i) {
              const int n = entries[i].trayNumber;
              if (!IsExtensionTray(n)) continue;
              const auto code = static_cast<int16_t>(kFirstExtensionTray + n);
              // Both removals return the removed object, or null, which Dispose ignores.
              Dispose(maps.osTrayMap->RemoveByDeviceCode(code));
              // A temporary key equal to the one TrayAssociation built, 28 + n.
              GValueAttribute key(code, &kNoId);
              Dispose(maps.pdlTrayMap->RemoveKey(&key));
            }
          });
      // The option is cleared only if it still holds the first group's name.
      ClearWhenEqual(maps.options, kOptionalPaperSources, FirstGroupName(trayGroups, trayCount));
    } else {
      t = ExtensionResult::kTrayMapsMissing;
    }
  }

  if (binCount > 0 && binGroups != nullptr) {
    RemoveDevices(maps.pool, GPaperHandlingDevice::kOutputDevice, binGroups, binCount);
    LookUpBinMap(owner_, maps.pjlBinMap, maps.pjlBinMapLoaded);
    if (maps.pjlBinMap != nullptr) {
      RWCString first;
      bool seen = false;
      WalkGroups<ExtensionBinEntry>(
          binGroups, binCount, [&](const ExtensionGroupHeader& header, const ExtensionBinEntry* entries, int count) {
            // The first group's name is captured in the same walk that removes the map entries.
            if (!seen) first = ExternalName(header.name);
            seen = true;
            for (int i = 0; i < count; ++i) {
              const int m = entries[i].binNumber;
              if (!IsExtensionBinCode(m)) continue;
              // Same key as in AddDekMaps, 30 + m.
              GValueAttribute key(static_cast<int16_t>(kFirstBinMapCode + m), &kNoId);
              Dispose(maps.pjlBinMap->RemoveKey(&key));
            }
          });
      ClearWhenEqual(maps.options, kAccessoryOutputBins, first);
    } else {
      b = ExtensionResult::kBinMapMissing;
    }
  }

  // Unlike AddDekMaps, storing also needs the installable-options group.
  if (maps.options != nullptr && maps.pool != nullptr) StoreMaps(maps);
  return StatusAnswer(flags, t, b);
}

// ---- The job ----

void GDriverExtension::ReleaseJob() {
  for (int i = 0; i < kMaxExtensions; ++i) {
    // Each runtime table is deleted before the library that supplied its function pointers.
    delete runtimeTables_[i];
    runtimeTables_[i] = nullptr;
    delete records_[i];
    records_[i] = nullptr;
    // Clears the info block's copy too, so extensions reading it never see a freed record.
    if (info_ != nullptr) info_->records[i] = nullptr;
    // Destroying the library record frees the module it loaded.
    delete libraries_[i];
    libraries_[i] = nullptr;
  }
  // Every pointer is nulled, so ReleaseJob may run any number of times.
  count_ = 0;
  if (info_ != nullptr) info_->count = 0;
}

void GDriverExtension::BeginJob(GCommand* documentStart) {
  // A BeginJob without an EndJob first frees the previous job.
  ReleaseJob();
  jobState_ = 0;
  for (int i = 0; i < kMaxExtensions; ++i) {
    // A zeroed table for every slot, so slots without a runtime module have null callbacks and are
    // skipped.
    runtimeTables_[i] = new ExtensionRuntimeTable{};
    eventMasks_[i] = 0;
    info_->records[i] = nullptr;
    info_->settingsTexts[i] = RWCString();
  }
  info_->count = 0;
  info_->owner = GetOwner();
  info_->generator = FindGenerator();
  info_->command = documentStart;
  // The info block is what the value queries and GetExtSettings read during the job.
  info_->documentSettings = DocumentSettings();

  GAttributeComposite* settings = info_->documentSettings;
  if (settings != nullptr) {
    // A record per registered slot. The registry comes from the settings
    // and may be damaged: entries without a slot of 0-3 are passed over,
    // and only the records actually built are counted.
    GAttributeComposite* registry = FindComposite(FindComposite(settings, kExtensionRegistryGroup),
                                                  kRegisteredExtensions);
    for (int i = 0; i < EntryCount(registry); ++i) {
      MPersistentObject* entry = registry->ChildAt(static_cast<size_t>(i));
      int32_t slot = -1;
      if (!EntrySlot(entry, &slot) || !IsJobSlot(slot)) continue;
      // When two entries claim the same slot, the later one wins.
      delete records_[slot];
      records_[slot] = RecordFromEntry(entry);
    }
    GAttributeComposite* settingsList = FindComposite(FindComposite(settings, GFeatureIds::kExtensionSettingsGroup),
                                                      GFeatureIds::kExtensionSettingsList);
    for (int i = 0; i < EntryCount(settingsList); ++i) {
      MPersistentObject* entry = settingsList->ChildAt(static_cast<size_t>(i));
      int32_t slot = -1;
      if (!EntrySlot(entry, &slot) || !IsJobSlot(slot)) continue;
      RWCString text = EntryText(entry, kExtensionSettingsText);
      // A stored text longer than kMaxExtensionSettings is cut to that length.
      if (text.Length() > kMaxExtensionSettings) text = RWCString(text.Data(), kMaxExtensionSettings);
      info_->settingsTexts[slot] = text;
    }
  }
  count_ = 0;
  for (int i = 0; i < kMaxExtensions; ++i) {
    // count_ counts only the records actually built, not the registry's length.
    info_->records[i] = records_[i];
    if (records_[i] != nullptr) ++count_;
  }
  info_->count = count_;

  // The runtime modules.
  for (int i = 0; i < kMaxExtensions; ++i) {
    if (records_[i] == nullptr || (records_[i]->flags & kExtensionHasRuntimeModule) == 0) continue;
    const RWCString name = FIELD_TEXT(*records_[i], moduleName);
    // A name that would lead out of the driver directory is passed over.
    if (!IsPlainFileName(name)) continue;
    // The library record is kept even when loading fails; ReleaseJob deletes it.
    libraries_[i] = new GDynamicLibrary(ModulePath(name));
    if (!libraries_[i]->Load()) continue;
    auto query = reinterpret_cast<ExtensionQueryInterface>(
        GetProcAddress(libraries_[i]->GetModule(), kQueryInterfaceEntry));
    if (query == nullptr) continue;
    // A nonzero answer wipes the table, leaving the slot without callbacks.
    if (query(kExtensionRuntimeInterface, runtimeTables_[i]) != 0) *runtimeTables_[i] = ExtensionRuntimeTable{};
  }
  for (int i = 0; i < kMaxExtensions; ++i) {
    if (records_[i] == nullptr || runtimeTables_[i]->init == nullptr) continue;
    eventMasks_[i] = ExtensionEvent::kDefaultMask;
    // init gets the upward entry, the slot's mask and this object as the context the exports
    // check; on a nonzero answer the default mask is put back.
    if (runtimeTables_[i]->init(interfaceEntry_, &eventMasks_[i], this) != 0)
      eventMasks_[i] = ExtensionEvent::kDefaultMask;
  }

  // Job-start PJL lines, then PDL data, are attached to the document-start command's settings.
  AddToSettings(documentStart, CollectJobData(ExtensionEvent::kJobStartPjl, kExtensionPjlLines));
  AddToSettings(documentStart, CollectJobData(ExtensionEvent::kJobStartPdl, kExtensionPdlData));
}

GAttributeComposite* GDriverExtension::CollectJobData(int32_t event, int32_t compositeId) {
  static const int32_t kPjlLinesId = kExtensionPjlLines;
  static const int32_t kPdlDataId = kExtensionPdlData;
  GAttributeComposite* data = nullptr;
  for (int i = 0; i < kMaxExtensions; ++i) {
    ExtensionRuntimeTable* table = runtimeTables_[i];
    // Only slots whose mask holds the event are asked, in slot order.
    if (table == nullptr || table->event == nullptr || (eventMasks_[i] & event) == 0) continue;
    void* bytes = nullptr;
    uint16_t length = 0;
    // On a nonzero answer the slot's data and its free callback are both skipped.
    if (table->event(event, &bytes, &length, this) != 0) continue;
    if (bytes != nullptr) {
      if (data == nullptr)
        data = new GAttributeComposite(compositeId == kExtensionPjlLines ? &kPjlLinesId : &kPdlDataId);
      // The bytes are copied by length before the extension's free is called, so the extension can
      // release its buffer.
      data->AddChild(new GStringAttribute(RWCString(static_cast<const char*>(bytes), length), &kNoId));
    }
    if (table->free != nullptr) table->free(bytes, this);
  }
  // Null when no extension produced data.
  return data;
}

void GDriverExtension::AddToSettings(GCommand* command, GAttributeComposite* data) {
  // Takes ownership of the data: it joins the command's settings or is freed.
  if (data == nullptr) return;
  GState* settings = command != nullptr ? command->GetSettings() : nullptr;
  if (settings != nullptr) {
    settings->AddChild(data);
  } else {
    Dispose(data);
  }
}

void GDriverExtension::EndJob(GCommand* documentEnd) {
  info_->command = documentEnd;
  AddToSettings(documentEnd, CollectJobData(ExtensionEvent::kJobEndPjl, kExtensionPjlLines));
  AddToSettings(documentEnd, CollectJobData(ExtensionEvent::kJobEndPdl, kExtensionPdlData));
  for (int i = 0; i < kMaxExtensions; ++i) {
    // end runs after the job-end data is collected and before ReleaseJob frees the modules.
    if (runtimeTables_[i] != nullptr && runtimeTables_[i]->end != nullptr) runtimeTables_[i]->end(this);
  }
  ReleaseJob();
}

GCommand* GDriverExtension::OnPageStart(GCommand* page, int secondPass) {
  info_->command = page;
  const int32_t event = secondPass ? ExtensionEvent::kPageStartSecondPass : ExtensionEvent::kPageStart;
  // The page's resources are pinned whether or not it gets wrapped.
  if (page != nullptr) page->PinResources();
  const auto target = static_cast<uint16_t>(PassThroughTarget());
  GCommandComposite* composite = nullptr;
  for (int i = 0; i < kMaxExtensions; ++i) {
    ExtensionRuntimeTable* table = runtimeTables_[i];
    if (table == nullptr || table->event == nullptr || (eventMasks_[i] & event) == 0) continue;
    void* bytes = nullptr;
    uint16_t length = 0;
    if (table->event(event, &bytes, &length, this) != 0) continue;
    if (bytes != nullptr) {
      auto* command = new GPassThroughCommand(static_cast<const uint8_t*>(bytes), length, target, &kNoId);
      // The bytes are copied into the command, so the extension's free can release them; a command
      // that cannot copy is dropped.
      if (command->MakeDataOwned()) {
        if (composite == nullptr) {
          composite = new GCommandComposite();
          // The page goes first, followed by the extensions' commands in slot order.
          composite->AddChild(page);
        }
        composite->AddChild(command);
      } else {
        delete command;
      }
    }
    if (table->free != nullptr) table->free(bytes, this);
  }
  // With no data the page itself comes back unchanged.
  return composite != nullptr ? composite : page;
}

GCommand* GDriverExtension::OnPageEnd(GCommand* page, int secondPass) {
  info_->command = page;
  const int32_t event = secondPass ? ExtensionEvent::kPageEndSecondPass : ExtensionEvent::kPageEnd;
  const auto target = static_cast<uint16_t>(PassThroughTarget());
  GCommandComposite* composite = nullptr;
  for (int i = 0; i < kMaxExtensions; ++i) {
    ExtensionRuntimeTable* table = runtimeTables_[i];
    if (table == nullptr || table->event == nullptr || (eventMasks_[i] & event) == 0) continue;
    void* bytes = nullptr;
    uint16_t length = 0;
    if (table->event(event, &bytes, &length, this) != 0) continue;
    if (bytes != nullptr) {
      auto* command = new GPassThroughCommand(static_cast<const uint8_t*>(bytes), length, target, &kNoId);
      if (command->MakeDataOwned()) {
        if (composite == nullptr) composite = new GCommandComposite();
        // Page-end commands are collected first and the page is appended after them.
        composite->AddChild(command);
      } else {
        delete command;
      }
    }
    if (table->free != nullptr) table->free(bytes, this);
  }
  if (composite == nullptr) return page;
  if (page != nullptr) {
    // Pinned only when the page is wrapped in the composite.
    page->PinResources();
    composite->AddChild(page);
  }
  return composite;
}

// ---- Values and settings for extensions ----

int16_t GDriverExtension::GetUIValue(int32_t valueId, int16_t* out, GAttributeComposite* settings) {
  // The generator is refreshed, since the printer may have changed since the job began.
  info_->generator = FindGenerator();
  return GetExtensionValue(static_cast<uint16_t>(valueId), out, settings, info_);
}

int16_t GDriverExtension::GetExtSettings(char* buffer, uint32_t length, const char* extensionId) {
  // The length is cut to 16 bits: 70000 becomes 4464.
  const auto wanted = static_cast<uint16_t>(length);
  if (extensionId == nullptr) return ExtensionResult::kNotFound;
  // The id is read to at most the record field's size.
  const RWCString id(extensionId, strnlen(extensionId, sizeof(ExtensionInfoRecord::extensionId)));
  int match = -1;
  for (int i = 0; i < kMaxExtensions; ++i) {
    const ExtensionInfoRecord* record = info_->records[i];
    // The last matching slot wins.
    if (record != nullptr && FIELD_TEXT(*record, extensionId) == id) match = i;
  }
  if (match < 0) return ExtensionResult::kNotFound;
  const RWCString& text = info_->settingsTexts[match];
  // A registered extension without settings text counts as not found.
  if (text.IsEmpty()) return ExtensionResult::kNotFound;
  const size_t copied = std::min<size_t>(wanted, text.Length());
  if (buffer != nullptr && copied != 0) std::memcpy(buffer, text.Data(), copied);
  // No zero is appended; with a 10-byte text, length 4 copies 4 bytes and returns 2, length 16
  // copies 10 bytes and returns 11, and length 10 returns 0.
  if (wanted < text.Length()) return 2;
  if (wanted > text.Length()) return 11;
  return 0;
}

// ---- Exports ----

int16_t DriverGetValue(int32_t valueId, int16_t* out, void* context) {
  // The context is checked against the live set before it is cast; a null out pointer also gives
  // 1.
  if (out == nullptr || !GDriverExtension::IsLive(context)) return 1;
  // Unlike GetUIValue, no settings are passed and the generator is not refreshed.
  return GetExtensionValue(static_cast<uint16_t>(valueId), out, nullptr,
                           static_cast<GDriverExtension*>(context)->GetInfoBlock());
}

int16_t DriverGetExtSettings(char* buffer, uint32_t length, const char* extensionId, void* context) {
  // A context not in the live set is answered as not found.
  if (!GDriverExtension::IsLive(context)) return ExtensionResult::kNotFound;
  return static_cast<GDriverExtension*>(context)->GetExtSettings(buffer, length, extensionId);
}

// Every call is refused as not supported.
int16_t DriverSetExtSettings(const char*, uint32_t, const char*, void*) { return ExtensionResult::kNotSupported; }
