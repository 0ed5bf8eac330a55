/*
 * Builds and persists a printer driver's document settings by joining three sources: the device
 * model's defaults, an application's DEVMODE, and setting groups kept in the printer's data. Those
 * groups are loaded and stored through the settings factory, keyed by the decimal group id.
 * LoadDevMode decides when the DEVMODE object must be made again and re-checks it against the
 * stored installable options, whose raw bytes it remembers. SaveSettings splits the printer-kept
 * groups off and hands the rest to the DEVMODE object. A per-user watermark pool is merged into
 * the preferences group on read and split back out on write. Process-wide application flags, the
 * DEVMODE size the driver reports and registry paths complete it.
 */
#include "winnt40/GNT40DriverSettings.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "driver/GDriverInstanceAccess.h"
#include "driver/osfactry.h"
#include "model/GAttributeComposite.h"
#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GPeripheral.h"
#include "model/GPersistableLong.h"
#include "model/GRangeAttribute.h"
#include "model/GSelectionString.h"
#include "model/GSettingQuery.h"
#include "model/GState.h"
#include "model/GStringAttribute.h"
#include "model/GStringConversion.h"
#include "model/GValue32Attribute.h"
#include "model/GValueAttribute.h"
#include "model/MPersistentAssociation.h"
#include "model/MPersistentIterator.h"
#include "win32/CodePage.h"
#include "win32/DevMode.h"
#include "win32/Module.h"
#include "win32/Registry.h"
#include "win32/Spooler.h"
#include "winnt40/GNT40PrinterDevMode.h"

using namespace GFeatureIds;

namespace {

// Shared by every driver object in the process. It is written by SetProcessAppFlags and read by
// each RefreshAppFlags, and is atomic so a read on another thread never sees a torn value.
std::atomic<uint32_t> g_processAppFlags{0};

// Default passed to printer-data string reads; getting this text back by text comparison means the
// value is absent.
const WCHAR kNoneText[] = u"<none>";
// Prefix joined with PrinterUserKey for the per-printer keys under the user's registry.
const WCHAR kQuorvaleKey[] = u"Software\\Quorvale\\";
// Key opened under both HKCU and HKLM to read EnableDevmodeAppflag.
const WCHAR kDriversKey[] = u"SOFTWARE\\Quorvale\\QV FA Drivers";
// HKEY_CURRENT_USER as a signed number, the root of a registry location.
const WCHAR kUserRoot[] = u"???\\-2147483647\\";

// Copies exactly Length characters, so no terminator is needed in the source.
std::u16string U16(const RWWString& s) { return std::u16string(s.Data(), s.Length()); }
RWWString Wide(const std::u16string& s) { return RWWString(s.data(), s.size()); }

// Group ids become printer-data value names as decimal text, e.g. 42 gives "42"; a negative id
// keeps its minus sign.
RWWString Decimal(int32_t value) {
  const std::string text = std::to_string(value);
  return RWWString(text.c_str());
}

GOSFactory* SettingsFactory() { return GOSFactory::GetInstance(); }

// Snapshots the children into a vector, so callers may remove or delete children while looping
// over the result. Null gives an empty list.
std::vector<MPersistentObject*> ChildrenOf(MPersistentObject* object) {
  std::vector<MPersistentObject*> children;
  if (object == nullptr) return children;
  std::unique_ptr<MPersistentIterator> it(object->CreateIterator());
  while (it != nullptr && it->Advance() != 0) children.push_back(it->Current());
  return children;
}

// Null-tolerant lookup; unlike DirectChild, FindById is not limited to the direct children.
MPersistentObject* Find(MPersistentObject* in, int32_t id) { return in != nullptr ? in->FindById(id) : nullptr; }

// The direct child of that id, not one further down.
MPersistentObject* DirectChild(MPersistentObject* in, int32_t id) {
  for (MPersistentObject* child : ChildrenOf(in))
    if (child != nullptr && child->FeatureId() == id) return child;
  return nullptr;
}

// Deep copy renumbered to id. A copy that is not a composite is deleted and gives null, so the
// caller only ever owns composites.
GAttributeComposite* CompositeCopy(const MPersistentObject* object, int32_t id) {
  if (object == nullptr) return nullptr;
  MPersistentObject* copy = object->DeepCopy();
  auto* composite = dynamic_cast<GAttributeComposite*>(copy);
  if (composite == nullptr) {
    delete copy;
    return nullptr;
  }
  composite->SetFeatureId(id);
  return composite;
}

// An empty composite carrying that id, owned by the caller.
GAttributeComposite* NewGroup(int32_t id) { return new GAttributeComposite(&id); }

// Removes the direct child of that id from the settings; the caller owns it.
MPersistentObject* TakeChild(GAttributeComposite* settings, int32_t id) {
  // RemoveChildById is called only when a direct child has the id; otherwise nothing is removed
  // and null is returned.
  return DirectChild(settings, id) != nullptr ? settings->RemoveChildById(id) : nullptr;
}

// Replaces a direct child of the same id, or adds the group.
void PutGroup(GAttributeComposite* settings, MPersistentObject* group) {
  // A null group (a failed load or copy) is ignored, so callers pass results straight through.
  // Otherwise the settings take ownership of group.
  if (group == nullptr) return;
  if (MPersistentObject* old = TakeChild(settings, group->FeatureId())) delete old;
  settings->AddChild(group);
}

// Sets a 16-bit value attribute of the composite, adding it when missing.
void SetValue(MPersistentObject* in, int32_t id, int16_t value) {
  // A direct child of that id but another type is not replaced; a new value attribute is added
  // beside it.
  if (auto* attribute = dynamic_cast<GValueAttribute*>(DirectChild(in, id))) {
    attribute->SetValue(value);
  } else if (in != nullptr) {
    in->AddChild(new GValueAttribute(value, &id));
  }
}

// The printer's level-2 record, read into an owned buffer; empty on failure.
std::vector<BYTE> PrinterInfo2(HANDLE printer) {
  std::vector<BYTE> buffer;
  if (printer == nullptr) return buffer;
  DWORD needed = 0;
  // The first call, with no buffer, only reports the needed size; anything smaller than one record
  // means the printer could not be read.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return buffer;
  buffer.resize(needed);
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) buffer.clear();
  return buffer;
}

// The directory part (up to and including the last backslash) of a module's
// path; empty when the path cannot be read or has none.
std::u16string ModuleDirectory(HMODULE module) {
  // A length of 260 means the path was truncated, and it is rejected rather than cut. For example,
  // "C:\Drv\res.dll" gives "C:\Drv\".
  WCHAR path[260] = {};
  const DWORD length = GetModuleFileNameW(module, path, 260);
  if (length == 0 || length >= 260) return std::u16string();
  const std::u16string text(path, length);
  const size_t slash = text.find_last_of(u'\\');
  return slash == std::u16string::npos ? std::u16string() : text.substr(0, slash + 1);
}

// The directory of the printer's driver files (its driver path's), where
// the resource module is installed beside them; empty when the spooler
// does not say.
std::u16string DriverDirectory(HANDLE printer) {
  if (printer == nullptr) return std::u16string();
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  // Sizes below one record or above 1 MiB are refused before anything is allocated.
  if (needed < sizeof(DRIVER_INFO_2W) || needed > (1u << 20)) return std::u16string();
  // Aligned for the record at the start of the buffer.
  std::vector<uint64_t> buffer((needed + sizeof(uint64_t) - 1) / sizeof(uint64_t));
  auto* bytes = reinterpret_cast<LPBYTE>(buffer.data());
  if (!GetPrinterDriverW(printer, nullptr, 2, bytes, needed, &needed)) return std::u16string();
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(bytes);
  // The record's strings point into buffer, so the path is copied out before buffer is freed.
  if (info->pDriverPath == nullptr) return std::u16string();
  const std::u16string path(info->pDriverPath);
  const size_t slash = path.find_last_of(u'\\');
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

// Little-endian read that does not depend on alignment or host byte order; e.g. bytes 0x10, 0xFF
// give 0xFF10, which as int16 is -240.
int16_t ReadShortLE(const BYTE* bytes) {
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}

}  // namespace

// Each driver object picks the value up only at its next RefreshAppFlags.
void SetProcessAppFlags(uint32_t flags) { g_processAppFlags.store(flags); }

uint32_t ProcessAppFlags() { return g_processAppFlags.load(); }

GNT40DriverSettings::GNT40DriverSettings() = default;

// devMode_ is owned, so destruction deletes it.
GNT40DriverSettings::~GNT40DriverSettings() { DeleteDevModeObject(); }

void GNT40DriverSettings::DeleteDevModeObject() {
  delete devMode_;
  // Nulled so that a second call, or the destructor after it, does not delete again.
  devMode_ = nullptr;
}

void GNT40DriverSettings::ReplaceDevModeObject(GNT40PrinterDevMode* object) {
  // Passing the current object does nothing; otherwise it would be deleted and then kept.
  if (object == devMode_) return;
  DeleteDevModeObject();
  devMode_ = object;
}

int GNT40DriverSettings::MakeDevModeObject() {
  DeleteDevModeObject();
  // Any previous object has been deleted; the new one is given this object and the current printer
  // handle.
  devMode_ = new GNT40PrinterDevMode(this, GetPrinterHandle());
  return devMode_ != nullptr ? 1 : 0;
}

// ---- DEVMODE ----

int GNT40DriverSettings::LoadDevMode(const DEVMODEW* in) {
  // Three paths. The same DEVMODE as last loaded is taken again only if the stored options
  // changed. A null DEVMODE after defaults were already loaded remakes the object against the
  // current options and returns early. Everything else falls to the full rebuild below.
  if (devMode_ != nullptr) {
    if (in != nullptr) {
      // The caller's DEVMODE is the one loaded last: it stands as it was
      // taken while the printer's installed options are those it was taken
      // against. Options stored since (the device sheet of this or another
      // process) judge it anew, as they judge any other DEVMODE.
      if (devMode_->IsEqual(in) != 0) {
        std::vector<uint8_t> options = StoredOptionsBytes();
        // Unchanged stored option bytes mean nothing the DEVMODE was judged against has moved, so
        // the object is kept as is.
        if (options == loadedOptions_) return 1;
        // Taken again against the options stored now, in place.
        loadedOptions_ = std::move(options);
        ApplyStoredOptions();
        devMode_->LoadFrom(in);
        return 1;
      }
      // A different DEVMODE than last time: the full rebuild below runs with the defaults flag
      // cleared.
      defaultsLoaded_ = 0;
    } else {
      if (defaultsLoaded_ != 0) {
        // What the printer has installed may have changed since (another
        // handle's device sheet): the printer's DEVMODE is taken again
        // against what is stored now.
        loadedOptions_ = StoredOptionsBytes();
        const int optionsStored = ApplyStoredOptions();
        if (MakeDevModeObject() == 0) return 0;
        // Collate policy is applied only when options are stored and the object read the printer's
        // own DEVMODE.
        if (optionsStored != 0 && devMode_->IsLoadedFromPrinter() != 0) devMode_->ApplyCollatePolicy();
        // Marks the paper list for rebuild and keeps the other state bits.
        devModeState_ |= kRebuildPaperList;
        // A fresh object of a printer without a usable DEVMODE of its own
        // holds the bare defaults: its public fields are not filled and its
        // settings area is empty. The defaults are handed to it as on the
        // first load, but the groups the printer keeps (options,
        // preferences, extensions) are left as they are stored.
        if (devMode_->IsLoadedFromPrinter() == 0) {
          if (GAttributeComposite* defaults = DefaultsWithInstalledOptions()) {
            // store 0 hands the defaults to the DEVMODE object without overwriting the groups kept
            // in the printer's data.
            SaveSettings(defaults, 0);
            delete defaults;
          }
        }
        return 1;
      }
      // The first null load on an existing object records that defaults are in use, then rebuilds
      // fully.
      defaultsLoaded_ = 1;
    }
  } else {
    // No object yet, so the defaults flag simply follows whether a DEVMODE was passed.
    defaultsLoaded_ = in == nullptr ? 1 : 0;
  }

  // -1 sets every state bit, so both the settings and the paper list count as needing a rebuild.
  devModeState_ = -1;
  // The printer's DEVMODE is taken (and checked) against what the printer
  // has installed, not against what the last caller's settings said.
  loadedOptions_ = StoredOptionsBytes();
  // Options are applied to the device model before the object is made, so its take of the DEVMODE
  // is checked against them.
  const int optionsStored = ApplyStoredOptions();
  if (MakeDevModeObject() == 0) return 0;

  const int fromPrinter = devMode_->IsLoadedFromPrinter();
  if (fromPrinter != 0) {
    if (optionsStored != 0) devMode_->ApplyCollatePolicy();
  } else if (GAttributeComposite* defaults = DefaultsWithInstalledOptions()) {
    // store 1: on this full load, the default groups are also written into the printer's data.
    SaveSettings(defaults, 1);
    delete defaults;
  }

  // The caller's DEVMODE is loaded last, over the printer's own or the default settings.
  if (in != nullptr) devMode_->LoadFrom(in);

  if (GOSFactory* factory = SettingsFactory()) {
    if (const DEVMODEW* buffer = devMode_->GetBuffer()) {
      // The bias is a little-endian 16-bit value kTimeBiasOffset bytes into the DEVMODE buffer. It
      // is read byte by byte because that position need not be aligned.
      factory->SetTimeOffset(ReadShortLE(reinterpret_cast<const BYTE*>(buffer) + kTimeBiasOffset));
    }
  }

  // Updated only when a caller's DEVMODE was loaded over the printer's own; IsEmfDatatype must
  // return exactly 1.
  if (fromPrinter != 0 && in != nullptr) datatypeFlag_ = devMode_->IsEmfDatatype() == 1 ? 1 : 0;
  return 1;
}

std::vector<uint8_t> GNT40DriverSettings::StoredOptionsBytes() {
  std::vector<uint8_t> bytes;
  GOSFactory* factory = SettingsFactory();
  if (factory == nullptr) return bytes;
  const RWWString name = Decimal(kInstallableOptions);
  DWORD size = 0;
  // Size query with no buffer first. No factory or a zero size gives empty, which compares equal
  // to an empty loadedOptions_.
  factory->ReadBlob(this, name, nullptr, 0, &size);
  if (size == 0) return bytes;
  bytes.resize(size);
  // A failed read, or a size that grew past the buffer between the two calls, gives empty rather
  // than partial bytes.
  if (factory->ReadBlob(this, name, bytes.data(), size, &size) == 0 || size > bytes.size()) return {};
  bytes.resize(size);
  return bytes;
}

GAttributeComposite* GNT40DriverSettings::DefaultsWithStoredGroups() {
  GAttributeComposite* defaults = CreateDefaultSettings();
  if (defaults == nullptr) return nullptr;
  // Each stored group replaces the model's. A group that cannot be loaded comes back null, and
  // PutGroup then leaves the default in place.
  for (const int32_t id : {kInstallableOptions, kDriverPreferences, kExtensionRegistryGroup})
    PutGroup(defaults, LoadSettingsGroup(&id));
  return defaults;
}

GAttributeComposite* GNT40DriverSettings::DefaultsWithInstalledOptions() {
  GAttributeComposite* defaults = CreateDefaultSettings();
  const int32_t id = kInstallableOptions;
  // Only the options group is swapped; the preferences and extension groups stay the model's.
  if (defaults != nullptr) PutGroup(defaults, LoadSettingsGroup(&id));
  return defaults;
}

int GNT40DriverSettings::KeepStoredOptions(GAttributeComposite* settings) {
  const int32_t id = kInstallableOptions;
  // Null settings skip the load, so nothing is applied and 0 is returned.
  GAttributeComposite* options = settings != nullptr ? LoadSettingsGroup(&id) : nullptr;
  if (options == nullptr) return 0;
  // settings take ownership of options, which stays alive inside settings for the apply that
  // follows.
  PutGroup(settings, options);
  ApplyDocumentSettings(options);
  return 1;
}

int GNT40DriverSettings::ApplyStoredOptions() {
  const int32_t id = kInstallableOptions;
  GAttributeComposite* options = LoadSettingsGroup(&id);
  if (options == nullptr) return 0;
  ApplyDocumentSettings(options);
  // Once applied to the device model, the loaded copy is no longer needed; the result only says
  // whether options were stored.
  delete options;
  return 1;
}

GAttributeComposite* GNT40DriverSettings::GetDevModeSettings() {
  return devMode_ != nullptr ? devMode_->GetSettings() : nullptr;
}

// ---- Settings ----

RWWString GNT40DriverSettings::ModelVariantFromDriverName(const RWWString& driverName) {
  std::u16string name = U16(driverName);
  std::u16string folded = name;
  // The lower-cased copy is only for searching; the result is cut from the original, so its case
  // is kept.
  for (auto& c : folded) c = RWWStringTraits::Lower(c);
  size_t match = folded.find(u"series");
  // "series" is preferred; "pcl" is searched only when "series" is absent.
  if (match == std::u16string::npos) match = folded.find(u"pcl");
  // The variant is the text before the character that precedes the match;
  // a match at the very start has no such character, and then no variant
  // applies.
  if (match == std::u16string::npos || match == 0) return RWWString();
  // E.g. "Model X Series": "series" is found at 8, and the first 7 characters give "Model X".
  return Wide(name.substr(0, match - 1));
}

GAttributeComposite* GNT40DriverSettings::CreateDefaultSettings() {
  // Either may be null; each step below copes with a missing source.
  GPeripheral* device = FindPrinter();
  GConfiguration* configuration = GetPrinterConfiguration();

  // 1. The device's configuration group becomes the settings root. Without a
  // device entry or group the root starts empty.
  MPersistentObject* group = Find(configuration, kDriverConfiguration);
  // The printer's configuration group wins over the one in the device entry.
  if (group == nullptr) group = Find(device, kDriverConfiguration);
  GAttributeComposite* settings = CompositeCopy(group, kSettingsRoot);
  if (settings == nullptr) settings = NewGroup(kSettingsRoot);

  // 2. Job and page settings from the device's default state; the page
  // medium gives way to the paper id of the user's country.
  GState* state = device != nullptr ? device->GetDefaultState() : nullptr;
  GAttributeComposite* job = CompositeCopy(Find(state, kJobSettings), kDocumentSettings);
  if (job == nullptr) job = NewGroup(kDocumentSettings);
  if (MPersistentObject* medium = TakeChild(job, kPageMedia)) delete medium;
  // Both medium and size are dropped, so the paper id added next alone selects the page.
  if (MPersistentObject* paper = TakeChild(job, kPaperSize)) delete paper;
  const int32_t paperId = kPaperSize;
  job->AddChild(new GValueAttribute(GetDefaultPaperId(), &paperId));
  PutGroup(settings, job);
  // A missing page state gives null, which PutGroup ignores.
  PutGroup(settings, CompositeCopy(Find(state, kPageState), kPageSettings));

  // 3. The model variant: named in printer data, or taken from the driver
  // name when the configuration asks for it.
  GOSFactory* factory = SettingsFactory();
  const RWWString base =
      factory != nullptr ? factory->GetPrinterDataString(this, RWWString(u"Base"), RWWString(kNoneText))
                         : RWWString(kNoneText);
  // A Base value in the printer data names the variant directly. The driver name is used only when
  // Base is absent and the switch reads exactly 1.
  if (!RWWString::EqualsText(base, kNoneText)) {
    ApplyNamedModelEntry(base, settings);
  } else {
    int32_t variantSwitch = 0;
    if (GSettingQuery::Number(Find(configuration, kModelVariantSwitch), &variantSwitch,
                              GSettingQuery::kNumberNoRange) &&
        variantSwitch == 1) {
      const RWWString variant = ModelVariantFromDriverName(GetDriverName());
      if (!variant.IsEmpty()) ApplyNamedModelEntry(variant, settings);
    }
  }

  // 4. Options bound to printer data, then the custom media list.
  ApplyPrinterDataOptions(settings);
  RebuildCustomMediaList(settings);
  return settings;
}

GAttributeComposite* GNT40DriverSettings::GetDocumentSettings() {
  // Clears only the rebuild-settings bit; the paper-list bit stays as it was.
  devModeState_ &= ~kRebuildSettings;
  GAttributeComposite* joined = WithStoredGroups(nullptr, true);
  // When the DEVMODE object or a stored group is unavailable, the model's defaults are returned
  // instead; either way the caller owns the result.
  return joined != nullptr ? joined : CreateDefaultSettings();
}

GAttributeComposite* GNT40DriverSettings::JoinPrinterParts(const GAttributeComposite* settings) {
  if (settings == nullptr) return nullptr;
  GAttributeComposite* joined = WithStoredGroups(settings, false);
  // Falls back to the base class join when a group cannot be read.
  return joined != nullptr ? joined : GDriverInstance::JoinPrinterParts(settings);
}

GAttributeComposite* GNT40DriverSettings::WithStoredGroups(const GAttributeComposite* settings, bool applyOptions) {
  const int32_t optionsId = kInstallableOptions;
  const int32_t preferencesId = kDriverPreferences;
  const int32_t registryId = kExtensionRegistryGroup;

  const GAttributeComposite* current = settings != nullptr ? settings : GetDevModeSettings();
  // Null settings means the DEVMODE object's. Without either, CompositeCopy gives null, and so
  // does this call.
  GAttributeComposite* copy = CompositeCopy(current, current != nullptr ? current->FeatureId() : kSettingsRoot);
  if (copy == nullptr) return nullptr;
  GAttributeComposite* options = LoadSettingsGroup(&optionsId);
  GAttributeComposite* preferences = LoadSettingsGroup(&preferencesId);
  GAttributeComposite* registry = LoadSettingsGroup(&registryId);
  // A group the printer's data does not hold readably (never stored, or
  // left by an older driver in a form this one does not read) is the
  // model's default group: it costs that group, never the others the
  // printer keeps.
  if (options == nullptr || preferences == nullptr || registry == nullptr) {
    // Defaults are built once for all missing groups and freed at the end of the block; only
    // copies of its groups escape.
    std::unique_ptr<GAttributeComposite> defaults(CreateDefaultSettings());
    if (options == nullptr) options = CompositeCopy(DirectChild(defaults.get(), optionsId), optionsId);
    if (preferences == nullptr) preferences = CompositeCopy(DirectChild(defaults.get(), preferencesId), preferencesId);
    if (registry == nullptr) registry = CompositeCopy(DirectChild(defaults.get(), registryId), registryId);
  }
  // A group still missing after the defaults: everything loaded so far is freed and null returned.
  if (options == nullptr || preferences == nullptr || registry == nullptr) {
    delete copy;
    delete options;
    delete preferences;
    delete registry;
    return nullptr;
  }
  // Options reach the device model before any group is joined.
  if (applyOptions) ApplyDocumentSettings(options);
  PutGroup(copy, options);
  // Only per-user printers mix the user's watermarks into the preferences.
  if (perUser_ != 0) MergeUserWatermarks(preferences);
  PutGroup(copy, preferences);
  PutGroup(copy, registry);
  // Custom papers are rebuilt after all three groups are in place.
  RebuildCustomMediaList(copy);
  return copy;
}

int GNT40DriverSettings::SaveSettings(GAttributeComposite* settings, int store) {
  if (settings == nullptr) return 0;
  int ok = 1;

  // Emptied before saving; WithStoredGroups and CreateDefaultSettings rebuild it through
  // RebuildCustomMediaList.
  if (MPersistentObject* customList = DirectChild(settings, kCustomPaperList)) customList->RemoveAllChildren();
  ApplyDocumentSettings(settings);

  // UI state is detached so the DEVMODE object does not receive it, and is reattached at the end.
  MPersistentObject* uiState = TakeChild(settings, kUIState);

  // Detaches a group. Anything missing or not a composite is replaced by an empty group of that
  // id, so every store and reattach has an object.
  auto takeGroup = [&](int32_t id) {
    MPersistentObject* taken = TakeChild(settings, id);
    auto* group = dynamic_cast<GAttributeComposite*>(taken);
    if (group == nullptr) {
      delete taken;
      group = NewGroup(id);
    }
    return group;
  };

  GAttributeComposite* registry = takeGroup(kExtensionRegistryGroup);
  // store 0 leaves the printer's data untouched. A failure only lowers the result; every later
  // step still runs.
  if (store == 1 && StoreSettingsGroup(registry) == 0) ok = 0;

  GAttributeComposite* preferences = takeGroup(kDriverPreferences);
  // User watermarks are saved for per-user printers even when store is 0.
  if (perUser_ != 0 && SaveUserWatermarks(preferences) == 0) ok = 0;
  if (store == 1 && StoreSettingsGroup(preferences) == 0) ok = 0;

  GAttributeComposite* options = takeGroup(kInstallableOptions);
  if (store == 1 && StoreSettingsGroup(options) == 0) ok = 0;

  settings->ClearSerials();
  // Made on demand, so SaveSettings also works before any LoadDevMode.
  if (devMode_ == nullptr) MakeDevModeObject();
  if (devMode_ == nullptr || devMode_->SetSettings(settings) == 0) ok = 0;

  // Reattached so the caller gets its settings back whole; the three groups now follow the other
  // children in this order.
  if (uiState != nullptr) settings->AddChild(uiState);
  settings->AddChild(options);
  settings->AddChild(preferences);
  settings->AddChild(registry);
  return ok;
}

GAttributeComposite* GNT40DriverSettings::LoadSettingsGroup(const int32_t* id) {
  GOSFactory* factory = SettingsFactory();
  if (id == nullptr || factory == nullptr) return nullptr;
  // Loaded from the printer-data value named by the decimal id, e.g. id 42 reads value "42".
  MPersistentObject* object = factory->LoadObject(this, Decimal(*id), 0);
  auto* group = dynamic_cast<GAttributeComposite*>(object);
  // A non-composite object is deleted and null is returned.
  if (group == nullptr) delete object;
  return group;
}

int GNT40DriverSettings::StoreSettingsGroup(GAttributeComposite* group) {
  GOSFactory* factory = SettingsFactory();
  if (group == nullptr || factory == nullptr) return 0;
  // The group's own id names the value, so a group renumbered by CompositeCopy stores under its
  // new id.
  return factory->StoreObject(this, Decimal(group->FeatureId()), group) != 0 ? 1 : 0;
}

void GNT40DriverSettings::ApplyPrinterDataOptions(GAttributeComposite* settings) {
  MPersistentObject* options = Find(settings, kInstallableOptions);
  GConfiguration* configuration = GetPrinterConfiguration();
  GOSFactory* factory = SettingsFactory();
  // Without the options group, the configuration or the factory, nothing changes, including the
  // TrueType flag below.
  if (options == nullptr || configuration == nullptr || factory == nullptr) return;

  // Each configuration entry pairs an option id (its key) with a printer-data value name (its
  // value); entries that do not read as such are skipped.
  for (MPersistentObject* entry : ChildrenOf(Find(configuration, kPrinterDataOptions))) {
    auto* association = dynamic_cast<MPersistentAssociation*>(entry);
    if (association == nullptr) continue;
    int32_t optionId = 0;
    RWCString valueName;
    if (!GSettingQuery::Number(association->GetKey(), &optionId, GSettingQuery::kNumberNoRange) ||
        !GSettingQuery::Text(association->GetValue(), &valueName))
      continue;
    RWWString name;
    ToWideString(valueName, name);
    MPersistentObject* option = Find(options, optionId);
    if (auto* range = dynamic_cast<GRangeAttribute*>(option)) {
      // 0xFFFFFFFF is the default returned when the value is absent, so that value itself can
      // never be applied.
      const DWORD value = factory->GetPrinterDataDword(this, name, 0xFFFFFFFFu);
      // Read as signed before the range check. E.g. DWORD 3 with a range of 1..5 sets 3, while
      // 0xFFFFFFFE becomes -2 and is rejected.
      const int64_t number = static_cast<int32_t>(value);
      if (value != 0xFFFFFFFFu && number >= range->GetMin() && number <= range->GetMax()) {
        range->SetValue(static_cast<int16_t>(number));
      }
    } else if (auto* value = dynamic_cast<GValueAttribute*>(option)) {
      const DWORD number = factory->GetPrinterDataDword(this, name, 0xFFFFFFFFu);
      // Not range-checked and truncated to 16 bits, e.g. 0x10005 sets 5.
      if (number != 0xFFFFFFFFu) value->SetValue(static_cast<int16_t>(number));
    } else if (auto* text = dynamic_cast<GStringAttribute*>(option)) {
      const RWWString read = factory->GetPrinterDataString(this, name, RWWString(kNoneText));
      // An absent string returns kNoneText and is skipped; others are narrowed before being set.
      if (!RWWString::EqualsText(read, kNoneText)) {
        RWCString narrow;
        ToNarrowString(read, narrow);
        text->SetString(narrow);
      }
    }
  }

  // Set on the configuration's attribute, not in settings, from the OEM code page alone; any code
  // page not listed clears it.
  if (auto* trueType = dynamic_cast<GValueAttribute*>(Find(configuration, kTrueTypeAsBitmap))) {
    const UINT oem = GetOEMCP();
    const bool farEast = oem == 932 || oem == 936 || oem == 949 || oem == 950 || oem == 1361;
    trueType->SetValue(farEast ? 1 : 0);
  }
}

// ---- Per-user watermark pool ----

RWWString GNT40DriverSettings::PrinterUserKey() {
  GOSFactory* factory = SettingsFactory();
  // An absent PrinterUUID reads as an empty string; PrinterUserKeyName chooses the key from it and
  // the printer name.
  const RWWString uuid =
      factory != nullptr ? factory->GetPrinterDataString(this, RWWString(u"PrinterUUID"), RWWString(u"")) : RWWString();
  return PrinterUserKeyName(uuid, GetPrinterName());
}

RWWString GNT40DriverSettings::UserWatermarkPoolLocation() {
  // Starts at kUserRoot, unlike GetJobStorageKeyPath, which starts at the bare prefix.
  return Wide(std::u16string(kUserRoot) + kQuorvaleKey + U16(PrinterUserKey()) +
              u"\\LocalWatermarkPoolData\\LocalWatermarkPool");
}

namespace {

// False when the record has no direct name child or that child does not read as text.
bool WatermarkName(MPersistentObject* record, RWCString* name) {
  return GSettingQuery::Text(DirectChild(record, GFeatureIds::kWatermarkName), name);
}

bool SameName(const RWCString& a, const RWCString& b) {
  // Lengths are compared first, so only names of equal length reach Compare.
  return a.Length() == b.Length() && a.Compare(b, 0) == 0;
}

}  // namespace

void GNT40DriverSettings::MergeUserWatermarks(GAttributeComposite* preferences) {
  if (preferences == nullptr) return;
  // Records already in the pool without an origin are marked as the printer's, so
  // SaveUserWatermarks later leaves them out.
  MPersistentObject* pool = DirectChild(preferences, kWatermarkPool);
  for (MPersistentObject* record : ChildrenOf(pool)) {
    if (record != nullptr && DirectChild(record, kWatermarkOrigin) == nullptr) {
      SetValue(record, kWatermarkOrigin, kPrinterPool);
    }
  }

  GOSFactory* factory = SettingsFactory();
  if (factory == nullptr) return;
  // Owned here; only deep copies of its records enter the pool.
  std::unique_ptr<MPersistentObject> stored(factory->LoadObject(this, UserWatermarkPoolLocation(), 0));
  const std::vector<MPersistentObject*> userRecords = ChildrenOf(stored.get());
  // With no user records, no pool is created and the existing one keeps only the marks set above.
  if (userRecords.empty()) return;
  if (pool == nullptr) {
    pool = NewGroup(kWatermarkPool);
    preferences->AddChild(pool);
  }
  for (MPersistentObject* record : userRecords) {
    if (record == nullptr) continue;
    RWCString name;
    if (WatermarkName(record, &name)) {
      // A user record replaces every pool record of the same name, whatever its origin; the
      // snapshot lets removal happen inside the loop.
      for (MPersistentObject* existing : ChildrenOf(pool)) {
        RWCString existingName;
        if (existing != nullptr && WatermarkName(existing, &existingName) && SameName(name, existingName)) {
          delete pool->RemoveChild(existing);
        }
      }
    }
    // Marked on the loaded record before copying, so the copy carries the user origin. Nameless
    // records are added without replacing any.
    SetValue(record, kWatermarkOrigin, kUserPool);
    pool->AddChild(record->DeepCopy());
  }
}

int GNT40DriverSettings::SaveUserWatermarks(GAttributeComposite* preferences) {
  GOSFactory* factory = SettingsFactory();
  if (factory == nullptr) return 0;
  // Rebuilt from scratch on each save, so a user record removed from the preferences also
  // disappears from the store.
  std::unique_ptr<GAttributeComposite> userPool(NewGroup(kWatermarkPool));
  for (MPersistentObject* record : ChildrenOf(DirectChild(preferences, kWatermarkPool))) {
    int32_t origin = 0;
    if (record != nullptr &&
        GSettingQuery::Number(DirectChild(record, kWatermarkOrigin), &origin, GSettingQuery::kNumberNoRange) &&
        origin == kUserPool) {
      userPool->AddChild(record->DeepCopy());
    }
  }
  // Null preferences or an empty pool still store an empty pool, clearing the user's.
  return factory->StoreObject(this, UserWatermarkPoolLocation(), userPool.get()) != 0 ? 1 : 0;
}

// ---- Application flags, DEVMODE size, registry paths ----

int GNT40DriverSettings::IsDevmodeAppflagEnabled() {
  // HKCU is checked first, so a user value overrides the machine one.
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, kDriversKey, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    DWORD type = 0;
    BYTE data[4] = {};
    DWORD size = sizeof(data);
    const LONG status = RegQueryValueExW(key, u"EnableDevmodeAppflag", nullptr, &type, data, &size);
    RegCloseKey(key);
    // A value that is missing, not REG_DWORD or not 4 bytes falls through to the next root.
    if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(data)) continue;
    // Assembled little-endian, the byte order of REG_DWORD data.
    const DWORD value = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<DWORD>(data[3]) << 24);
    return value != 0 ? 1 : 0;
  }
  // Neither root has a usable value, so the flag counts as enabled.
  return 1;
}

void GNT40DriverSettings::RefreshAppFlags() {
  uint32_t flags = ProcessAppFlags();
  // The public-DEVMODE flags are dropped when the registry disables them; all other flags pass
  // through.
  if ((flags & kPublicDevModeFlags) != 0 && IsDevmodeAppflagEnabled() == 0) flags &= ~kPublicDevModeFlags;
  SetAppFlags(flags);
}

int GNT40DriverSettings::GetDevModeSize(int fixUserDevMode) {
  // Without the public flags, the full private DEVMODE size is reported.
  if ((GetAppFlags() & kPublicDevModeFlags) == 0) return kFullDevModeSize;
  if (fixUserDevMode == 0) return kPublicDevModeSize;

  HKEY key = nullptr;
  // Write access is needed to cut the stored DEVMODE; if the key cannot be opened, the size is
  // still the public one.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Printers\\DevModes2", 0, KEY_READ | KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
    return kPublicDevModeSize;
  }
  const std::u16string name = U16(GetPrinterName());
  std::vector<BYTE> data(kFullDevModeSize);
  DWORD type = 0;
  DWORD size = static_cast<DWORD>(data.size());
  // A value longer than the full size fails the query and is left alone; only values larger than
  // the public size are cut.
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size) == ERROR_SUCCESS &&
      type == REG_BINARY && size > static_cast<DWORD>(kPublicDevModeSize)) {
    // dmSize becomes the public size, little-endian (220 gives 0xDC, 0x00), and dmDriverExtra is
    // zeroed, so the rewritten DEVMODE claims no private part.
    data[offsetof(DEVMODEW, dmSize)] = kPublicDevModeSize & 0xFF;
    data[offsetof(DEVMODEW, dmSize) + 1] = kPublicDevModeSize >> 8;
    data[offsetof(DEVMODEW, dmDriverExtra)] = 0;
    data[offsetof(DEVMODEW, dmDriverExtra) + 1] = 0;
    // Only the first kPublicDevModeSize bytes are written back; the result of the write is not
    // checked.
    RegSetValueExW(key, name.c_str(), 0, REG_BINARY, data.data(), kPublicDevModeSize);
  }
  RegCloseKey(key);
  return kPublicDevModeSize;
}

RWWString GNT40DriverSettings::GetJobStorageKeyPath() {
  // Built from the same per-printer key as the watermark pool, but without the user root.
  return Wide(std::u16string(kQuorvaleKey) + U16(PrinterUserKey()) + u"\\LocalJobStorageData");
}

void GNT40DriverSettings::SetLocalJobStorage(int flag) {
  if (GOSFactory* factory = SettingsFactory()) {
    // Without a factory, nothing is written.
    factory->WriteUserDword(GetJobStorageKeyPath(), RWWString(u"LocalJobStorage"), static_cast<DWORD>(flag));
  }
}

int GNT40DriverSettings::IsRemotePrinter() {
  const std::vector<BYTE> buffer = PrinterInfo2(GetPrinterHandle());
  if (buffer.empty()) return 0;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  // A printer whose level-2 record names a server is remote; an unreadable record counts as local.
  return info->pServerName != nullptr && info->pServerName[0] != 0 ? 1 : 0;
}

RWWString GNT40DriverSettings::GetResourceModulePath() {
  const RWWString name = GDriverInstance::GetResourceModulePath();
  // Beside the module when the factory knows it; a print side composed
  // without a module handle (whose module would be the process's own) finds
  // it beside the printer's driver files, where it is installed with them.
  GOSFactory* factory = SettingsFactory();
  HMODULE module = factory != nullptr ? factory->GetModuleHandle() : nullptr;
  std::u16string directory = module != nullptr ? ModuleDirectory(module) : std::u16string();
  if (directory.empty()) directory = DriverDirectory(GetPrinterHandle());
  // With neither directory, the name is returned unchanged.
  if (directory.empty()) return name;
  // Both directory helpers keep the trailing backslash, so the name is appended directly.
  return Wide(directory + U16(name));
}
