// GDriverInstance: the per-printer base of the driver objects, and
// GUIDriverInstance. Every model part is looked up again on use and checked
// for its class, since the device model comes from the driver's data file.
#include "driver/GDriverInstance.h"

#include <atomic>
#include <memory>
#include <vector>

#include "driver/GCompactSettingsCodec.h"
#include "driver/GDriverExtension.h"
#include "driver/GDriverInstanceAccess.h"
#include "driver/GTrayPapers.h"
#include "driver/GUpwardServices.h"
#include "driver/MExtensionOwner.h"
#include "driver/MassStorageFonts.h"
#include "driver/NumberedValueStore.h"
#include "driver/osfactry.h"
#include "model/GAttributeComposite.h"
#include "model/GCapabilities.h"
#include "model/GConfiguration.h"
#include "model/GCustomMediaSize.h"
#include "model/GDeviceFontList.h"
#include "model/GDeviceFontListComposite.h"
#include "model/GEnumAttribute.h"
#include "model/GFeatureIds.h"
#include "model/GFormToTrayDatabase.h"
#include "model/GLocaleInfo.h"
#include "model/GMedia.h"
#include "model/GMediaPool.h"
#include "model/GPaperHandlingDevice.h"
#include "model/GPaperIds.h"
#include "model/GPeripheral.h"
#include "model/GPersistInStream.h"
#include "model/GPersistOutStream.h"
#include "model/GPersistableLong.h"
#include "model/GRangeAttribute.h"
#include "model/GResourceMapping.h"
#include "model/GResourceMappingList.h"
#include "model/GSettingQuery.h"
#include "model/GStringAttribute.h"
#include "model/GStringConversion.h"
#include "model/GTray.h"
#include "model/GValue32Attribute.h"
#include "model/GValueAttribute.h"
#include "model/MAssociationList.h"
#include "model/MPersistentAssociation.h"
#include "model/MPersistentComposite.h"
#include "resources/StringIds.h"

using namespace GFeatureIds;

namespace {

// Result of the auto-configuration without a session or a configuration.
constexpr int16_t kNoAutoConfiguration = 603;
// RegisterExtension's answer when extensions are not available.
constexpr int16_t kExtensionsUnavailable = 5;
// The services of a bidirectional configuration session.
constexpr int kConfigurationServices = 0x10000;
// Discovered media names become output-bin mappings from these codes on.
constexpr int16_t kFirstDiscoveredSystemCode = 16690;
// AddDiscoveredMediaMappings and DiscoveredMediaName both count from these two codes, one step per
// string child, so the n-th string child (counted from 0) gets device code 50+n and system code
// 16690+n. For example, the third string gets device code 52 and system code 16692.
constexpr int16_t kFirstDiscoveredDeviceCode = 50;
// The room a stored object is re-encoded in.
constexpr size_t kReencodeBufferSize = 4096;
// The codec's 32-bit form: stored ids such as the entry list's do not fit
// in 16 bits.
constexpr int16_t kCodecSelector = 1;

// ---- Untrusted model access ----

// Stores a 16-bit value into an attribute that holds a number (a range
// clamps it); false for anything else.
bool WriteNumber(MPersistentObject* object, int16_t value) {
  // The classes are tried in this order, and the first that matches takes the value. A null object
  // fails every dynamic_cast and so returns false, which callers may ignore.
  if (auto* plain = dynamic_cast<GValueAttribute*>(object)) {
    plain->SetValue(value);
  } else if (auto* range = dynamic_cast<GRangeAttribute*>(object)) {
    range->SetValue(value);
  } else if (auto* value32 = dynamic_cast<GValue32Attribute*>(object)) {
    value32->SetValue(value);
  } else {
    return false;
  }
  return true;
}

// Copies the value of from's fromId to to's toId when both exist.
void CopyValue(MPersistentObject* from, int32_t fromId, MPersistentObject* to, int32_t toId) {
  int16_t value = 0;
  // A missing source value leaves the target untouched. A target that is missing or not numeric
  // quietly drops the value, because WriteNumber's false is not checked.
  if (!GSettingQuery::ShortAt(from, fromId, &value)) return;
  WriteNumber(GSettingQuery::Find(to, toId), value);
}

// Null both when the id is absent and when the object found is not a string attribute; every
// caller treats the two cases alike.
GStringAttribute* FindInstanceString(MPersistentObject* in, int32_t id) {
  return dynamic_cast<GStringAttribute*>(GSettingQuery::Find(in, id));
}

// Deletes an object the caller owns, unless a handle still holds it.
void DisposeInstance(MPersistentObject* object) {
  // Only a negative HolderCount leads to delete. Zero and any positive count leave the object
  // alone, and null is skipped, so setters and the destructor can pass their fields without
  // checking them first.
  if (object != nullptr && object->HolderCount() < 0) delete object;
}

using GSettingQuery::ForEachChild;

// The media pool's reference medium of the paper id, or null.
GMedia* ReferenceMedium(GMediaPool* pool, int16_t paperId, int32_t orientation, const int16_t resolution[2]) {
  // Without a pool there is no reference medium. The resolution shorts are reinterpreted as
  // unsigned, so a negative value becomes a large one; for example, -1 becomes 65535.
  if (pool == nullptr) return nullptr;
  return pool->FindMedia(paperId, orientation, static_cast<uint16_t>(resolution[0]),
                         static_cast<uint16_t>(resolution[1]));
}

// The bounds of the media queries: everything, or the custom-size limits of
// the pool when asked for and present.
void MediaBounds(GMediaPool* pool, int customLimits, int32_t orientation, const int16_t resolution[2],
                 GShortPoint* minimum, GShortPoint* maximum) {
  *minimum = GShortPoint(0, 0);
  *maximum = GShortPoint(32767, 32767);
  // With customLimits 0 the box stays 0..32767 on both axes. When a reference medium is missing,
  // that side keeps its default, so only one bound may tighten.
  if (customLimits == 0) return;
  if (GMedia* smallest = ReferenceMedium(pool, GPaperIds::kSmallestPrintablePaper, orientation, resolution)) {
    *minimum = *smallest->GetSize();
  }
  if (GMedia* largest = ReferenceMedium(pool, GPaperIds::kLargestPrintablePaper, orientation, resolution)) {
    *maximum = *largest->GetSize();
  }
}

bool Within(const GShortPoint& size, const GShortPoint& minimum, const GShortPoint& maximum) {
  // The check is inclusive on both axes, so a size equal to the minimum or the maximum counts as
  // within.
  return size.x >= minimum.x && size.y >= minimum.y && size.x <= maximum.x && size.y <= maximum.y;
}

// A resolution the media and pixel conversions can use.
bool UsableResolution(const int16_t resolution[2]) { return resolution[0] > 0 && resolution[1] > 0; }

// The x and y resolution of the settings' Resolution (249).
void SettingsResolution(MPersistentObject* settings, int16_t resolution[2]) {
  // A missing Resolution group makes both values 0, which UsableResolution then rejects.
  MPersistentObject* group = GSettingQuery::Find(settings, kResolution);
  resolution[0] = GSettingQuery::ShortOr(group, kXResolution, 0);
  resolution[1] = GSettingQuery::ShortOr(group, kYResolution, 0);
}

// The first direct child of group with the id, or null.
GAttribute* DirectChildWithId(const GAttributeComposite& group, int32_t id) {
  // Only direct children are scanned, in order, and null children are skipped. Nested groups are
  // not searched.
  for (int i = 0; i < group.GetEntryCount(); ++i) {
    GAttribute* child = group.ChildAt(static_cast<size_t>(i));
    if (child != nullptr && child->FeatureId() == id) return child;
  }
  return nullptr;
}

// Lays the settings of from over target, group by group: a named group the
// target has takes from's group the same way, a named setting the target
// has is replaced by a copy of from's, anything else is added as a copy.
// Appending from's groups beside the target's own (what Merge does) would
// change nothing: every search of the settings finds the target's groups
// first.
void OverlaySettings(GAttributeComposite& target, const GAttributeComposite& from) {
  for (int i = 0; i < from.GetEntryCount(); ++i) {
    GAttribute* child = from.ChildAt(static_cast<size_t>(i));
    if (child == nullptr) continue;
    // A child whose feature id is 0 is never matched against the target's children, so it is
    // always added as a new copy. Two unnamed groups in from therefore give two new copies in
    // target.
    GAttribute* own = child->FeatureId() != 0 ? DirectChildWithId(target, child->FeatureId()) : nullptr;
    auto* ownGroup = dynamic_cast<GAttributeComposite*>(own);
    auto* childGroup = dynamic_cast<GAttributeComposite*>(child);
    // The walk recurses only when both sides are groups. A group facing a plain setting, or the
    // other way round, falls through to ReplaceChild.
    if (ownGroup != nullptr && childGroup != nullptr) {
      OverlaySettings(*ownGroup, *childGroup);
    } else if (own != nullptr) {
      target.ReplaceChild(own, child);
    } else {
      // Additions are deep copies, so target does not share these added objects with from.
      target.AddChild(child->DeepCopy());
    }
  }
}

}  // namespace

// ---- Seams to the higher layers ----

GUpdateSession::~GUpdateSession() = default;
GDeviceFontCatalog::~GDeviceFontCatalog() = default;

// ---- Construction ----

namespace {

// What the driver extension of an instance asks of it.
class InstanceAsExtensionOwner final : public MExtensionOwner {
 public:
  // The owner holds a raw pointer back to the instance. It cannot outlive the instance, because
  // the instance's destructor deletes it.
  explicit InstanceAsExtensionOwner(GDriverInstance* instance) : instance_(instance) {}
  GDriverInstance* Instance() override { return instance_; }
  // Each override forwards to the instance at call time, so the extension always sees the current
  // model and stored settings, not a snapshot taken at construction.
  GAttributeComposite* StoredDocumentSettings() override { return instance_->StoredDocumentSettings(); }
  GPeripheral* FindPrinter() override { return instance_->FindPrinter(); }
  GConfiguration* GetPrinterConfiguration() override { return instance_->GetPrinterConfiguration(); }
  GConfiguration* GetPeripheralConfiguration(int32_t peripheralId) override {
    return instance_->GetPeripheralConfiguration(peripheralId);
  }
  GResourceMappingList* GetSourceMappings() override { return instance_->GetSourceMappings(); }

 private:
  GDriverInstance* instance_;
};

}  // namespace

GDriverInstance::GDriverInstance() {
  // The owner is built first because the extension's constructor receives it. The destructor
  // undoes the two steps in reverse order.
  extensionOwner_ = new InstanceAsExtensionOwner(this);
  driverExtension_ = new GDriverExtension(extensionOwner_);
}

GDriverInstance::~GDriverInstance() {
  // Every model part the instance holds goes through DisposeInstance, so a part still held by a
  // handle survives the instance.
  DisposeInstance(deviceModel_);
  DisposeInstance(paperMappings_);
  DisposeInstance(sourceMappings_);
  DisposeInstance(capabilityMappings_);
  DisposeInstance(documentSettings_);
  DisposeInstance(symmetricPool_);
  DisposeInstance(appliedForms_);
  // The extension is deleted before its owner, so it never outlives the object it was constructed
  // with.
  delete driverExtension_;
  driverExtension_ = nullptr;
  delete extensionOwner_;
  extensionOwner_ = nullptr;
}

void GDriverInstance::SetNames(const RWWString& printerName, const RWWString& driverName,
                               const RWWString& portName) {
  printerName_ = printerName;
  driverName_ = driverName;
  portName_ = portName;
}

void GDriverInstance::SetStoredDocumentSettings(GAttributeComposite* settings) {
  // Passing the current pointer is a no-op. Without this check the object would be disposed and
  // then kept as a dangling field.
  if (settings == documentSettings_) return;
  DisposeInstance(documentSettings_);
  documentSettings_ = settings;
}

// ---- Setters of the driver server ----

namespace {
GResourceMappingList* AdoptMappingList(MPersistentObject* list) {
  auto* mappings = dynamic_cast<GResourceMappingList*>(list);
  // An object of another class is disposed and null is returned, so the setter ends up with no
  // mapping list rather than a wrongly typed one.
  if (mappings == nullptr) DisposeInstance(list);
  return mappings;
}
}  // namespace

void GDriverInstance::SetDeviceModel(MPersistentObject* model) {
  // Setting the same model again keeps every cache; any other model drops the colour answer and
  // the symmetric pool.
  if (model == deviceModel_) return;
  DisposeInstance(deviceModel_);
  deviceModel_ = model;
  // Cached answers of the old model are stale.
  colourStale_ = 1;
  // The symmetric pool is derived from the old model's media pool, so it is dropped here;
  // GetMediaPool rebuilds it on first need.
  DisposeInstance(symmetricPool_);
  symmetricPool_ = nullptr;
}

void GDriverInstance::SetPaperMappings(MPersistentObject* list) {
  if (list == paperMappings_) return;
  DisposeInstance(paperMappings_);
  // As with the other mapping setters, the old list is disposed before the new one is checked, so
  // a wrongly typed argument leaves the instance with no paper mappings.
  paperMappings_ = AdoptMappingList(list);
}

void GDriverInstance::SetSourceMappings(MPersistentObject* list) {
  if (list == sourceMappings_) return;
  DisposeInstance(sourceMappings_);
  sourceMappings_ = AdoptMappingList(list);
}

void GDriverInstance::SetCapabilityMappings(MPersistentObject* list) {
  if (list == capabilityMappings_) return;
  DisposeInstance(capabilityMappings_);
  capabilityMappings_ = AdoptMappingList(list);
}

// ---- Model paths ----

GPeripheral* GDriverInstance::FindPrinter() const {
  // Every model path below starts here. A null device model, a missing entry or an entry of
  // another class all give null.
  return dynamic_cast<GPeripheral*>(GSettingQuery::Find(deviceModel_, kDeviceEntry));
}

GConfiguration* GDriverInstance::GetPrinterConfiguration() const {
  GPeripheral* printer = FindPrinter();
  return printer != nullptr ? printer->GetConfiguration() : nullptr;
}

GConfiguration* GDriverInstance::GetPeripheralConfiguration(int32_t peripheralId) const {
  // The peripheral is searched inside the printer entry, so with no printer every peripheral
  // configuration is null.
  auto* peripheral = dynamic_cast<GPeripheral*>(GSettingQuery::Find(FindPrinter(), peripheralId));
  return peripheral != nullptr ? peripheral->GetConfiguration() : nullptr;
}

// The capability set is PrinterCapabilities (135) of the printer
// configuration's capability group (112), where every reader of the set
// looks for it.
GCapabilities* GDriverInstance::GetCapabilitySet() const {
  GConfiguration* configuration = GetPrinterConfiguration();
  MPersistentObject* group = GSettingQuery::Find(configuration, kPrinterCapabilityGroup);
  auto* set = dynamic_cast<GCapabilities*>(GSettingQuery::Find(group, kPrinterCapabilities));
  // As a fallback, a capability set stored directly in the configuration is used when the
  // capability group lacks one or is absent.
  if (set == nullptr) set = dynamic_cast<GCapabilities*>(GSettingQuery::Find(configuration, kPrinterCapabilities));
  return set;
}

GMediaPool* GDriverInstance::GetPrinterMediaPool() const {
  return dynamic_cast<GMediaPool*>(GSettingQuery::Find(GetPrinterConfiguration(), kPrinterMediaPool));
}

GAttributeComposite* GDriverInstance::GetPaperHandlingDevices() const {
  return dynamic_cast<GAttributeComposite*>(GSettingQuery::Find(GetPrinterConfiguration(), kPaperHandlingDevices));
}

int16_t GDriverInstance::IsTrueTypeBitmapRequired() const {
  // Returns 0 when there is no printer configuration or the setting is missing.
  return GSettingQuery::ShortOr(GetPrinterConfiguration(), kTrueTypeAsBitmap, 0);
}

// ---- Virtual operations with a base behaviour ----

int16_t GDriverInstance::RunAutoConfiguration(int) {
  // The session factory comes from the upward services. With no factory, no session or no printer
  // configuration, the answer is kNoAutoConfiguration (603).
  GUpdateSessionSource source = UpwardServices().updateSession;
  GUpdateSession* session = source != nullptr ? source(this, portName_, kConfigurationServices) : nullptr;
  if (session == nullptr) return kNoAutoConfiguration;
  GConfiguration* configuration = GetPrinterConfiguration();
  int16_t result = kNoAutoConfiguration;
  if (configuration != nullptr) result = session->Update(configuration, 1);
  // The session is deleted on every path that created one, including when there was no
  // configuration to update.
  delete session;
  return result;
}

int GDriverInstance::ApplyDocumentSettings(GAttributeComposite* settings) {
  // A null argument falls back to the stored document settings. With neither, nothing is applied
  // and 0 is returned; every other path returns 1.
  if (settings == nullptr) settings = documentSettings_;
  if (settings == nullptr) return 0;
  // The argument may be the installable-options group itself or contain it. options may still be
  // null, and then every ShortAt below fails and each copy does nothing.
  MPersistentObject* options =
      settings->FeatureId() == kInstallableOptions ? settings : GSettingQuery::Find(settings, kInstallableOptions);
  GConfiguration* configuration = GetPrinterConfiguration();
  MPersistentObject* autoConfiguration = GSettingQuery::Find(configuration, kAutoConfiguration);
  GConfiguration* generator = GetPeripheralConfiguration(kGeneratorPeripheral);
  GConfiguration* pjl = GetPeripheralConfiguration(kPjlPeripheral);

  // 1. The generator's work space, taken from the discovered one when the
  // generator has none.
  MPersistentObject* workSpace = GSettingQuery::Find(generator, kDriverWorkSpaceSetting);
  // The work space is copied from the discovered configuration only when the generator exists and
  // lacks one. The lookup is repeated so that workSpace refers to the generator's own copy, not
  // the discovered original.
  if (workSpace == nullptr && generator != nullptr) {
    if (MPersistentObject* discovered = GSettingQuery::Find(autoConfiguration, kDriverWorkSpaceSetting)) {
      generator->AddChild(discovered->DeepCopy());
      workSpace = GSettingQuery::Find(generator, kDriverWorkSpaceSetting);
    }
  }
  int16_t value = 0;
  if (workSpace != nullptr && GSettingQuery::ShortAt(options, kDriverWorkSpace, &value)) WriteNumber(workSpace, value);

  // 2. Installed options into the configuration.
  CopyValue(options, kMemory, autoConfiguration, kDiscoveredMemory);
  CopyValue(options, kScannerChoice, autoConfiguration, kDiscoveredScanner);
  CopyValue(options, kDuplexUnit, autoConfiguration, kDiscoveredDuplexUnit);
  CopyValue(options, kManualDuplex, configuration, kManualDuplex);
  CopyValue(options, kCollationUnit, autoConfiguration, kDiscoveredPlurexMode);
  CopyValue(options, kStaplerInstalled, configuration, kStaplerInstalled);
  // The hard-disk option is normalised: 1 stays 1, and any other value, such as 0, 2 or -1, is
  // written as 0.
  if (GSettingQuery::ShortAt(options, kPrinterHardDisk, &value))
    WriteNumber(GSettingQuery::Find(autoConfiguration, kDiscoveredHardDisk), value == 1 ? 1 : 0);
  CopyValue(options, kFontDimmsInstalled, generator, kFontDimmsInstalled);

  // 3. Tray and bin maps stored for the printer.
  if (MPersistentObject* binPool = LoadStoredObject(RWWString(GOSFactory::BinPoolValueName()))) {
    // The loaded bin pool replaces the paper-handling devices of the discovered configuration. The
    // loaded object is then handed to DisposeInstance, which deletes it only while no handle holds
    // it.
    if (autoConfiguration != nullptr) autoConfiguration->ReplaceChildById(kPaperHandlingDevices, binPool);
    DisposeInstance(binPool);
  }
  // The tray map goes through SetSourceMappings, which takes it over, or disposes it when it is
  // not a mapping list.
  if (MPersistentObject* trayMap = LoadStoredObject(RWWString(u"DEKOSTrayMap"))) SetSourceMappings(trayMap);
  if (MPersistentObject* pdlMap = LoadStoredObject(RWWString(u"DEKPDLTrayMap"))) {
    // This map goes into the generator's peripheral configuration when there is one, else into the
    // generator itself. With no generator the map is only disposed.
    MPersistentObject* holder = GSettingQuery::Find(generator, kPeripheralConfiguration);
    if (holder == nullptr) holder = generator;
    if (holder != nullptr) holder->ReplaceChildById(kPdlTrayMap, pdlMap);
    DisposeInstance(pdlMap);
  }
  if (MPersistentObject* binMap = LoadStoredObject(RWWString(u"DEKPJLBinMap"))) {
    // The same placement as above, under the pjl peripheral, for the bin map.
    MPersistentObject* holder = GSettingQuery::Find(pjl, kPeripheralConfiguration);
    if (holder == nullptr) holder = pjl;
    if (holder != nullptr) holder->ReplaceChildById(kPjlBinMap, binMap);
    DisposeInstance(binMap);
  }

  // 4. The paper-handling devices.
  GStringAttribute* outputModel = FindInstanceString(options, kAccessoryOutputBins);
  GStringAttribute* inputModel = FindInstanceString(options, kOptionalPaperSources);
  // Both names are kept for EnumerateInputTrays, which gives the input name to
  // GTrayPapers::TakesSomePaper. An absent option string clears the stored name.
  appliedInputAccessory_ = inputModel != nullptr ? inputModel->GetString() : RWCString();
  appliedOutputAccessory_ = outputModel != nullptr ? outputModel->GetString() : RWCString();
  // These flags make sure that only the first installable input device with a matching name is
  // installed by name. They also make sure that only the first one whose first child is tray 5 is
  // installed for the envelope feeder.
  bool inputChoiceUsable = true;
  bool envelopeFeederUsable = true;
  ForEachChild(GSettingQuery::Find(autoConfiguration, kPaperHandlingDevices), [&](MPersistentObject* child) {
    auto* device = dynamic_cast<GPaperHandlingDevice*>(child);
    if (device == nullptr) return true;
    int16_t option = 0;
    // Among installable output devices, the one named by the output-bin option is installed and
    // takes its mode, and every other one is uninstalled.
    if (device->IsInstallable() == 1 && device->GetKind() == GPaperHandlingDevice::kOutputDevice) {
      if (outputModel != nullptr && outputModel->GetString() == device->GetName()) {
        device->SetInstalled(1);
        if (GSettingQuery::ShortAt(options, kOutputAccessoryMode, &option)) device->SelectOption(option);
      } else {
        device->SetInstalled(0);
      }
    } else if (device->IsInstallable() == 1) {
      // Each installable input device starts uninstalled. The name match or the envelope-feeder
      // check below may turn it on again.
      device->SetInstalled(0);
      if (inputChoiceUsable && inputModel != nullptr && inputModel->GetString() == device->GetName()) {
        device->SetInstalled(1);
        // The option is selected only when the device offers more than one option and has this
        // one, so a single-option device keeps its own choice.
        if (GSettingQuery::ShortAt(options, kPaperSourceOption, &option) && device->GetOptionCount() > 1 &&
            device->HasOption(option)) {
          device->SelectOption(option);
        }
        inputChoiceUsable = false;
      }
      if (envelopeFeederUsable && GSettingQuery::ShortOr(options, kEnvFeeder, 0) == 1) {
        GTray* first = nullptr;
        // The inner walk stops after the first child, whatever its class. If that child is not a
        // tray, first stays null and the device is not installed as the feeder.
        ForEachChild(device, [&](MPersistentObject* tray) {
          first = dynamic_cast<GTray*>(tray);
          return false;
        });
        if (first != nullptr && first->GetTrayNumber() == 5) {
          device->SetInstalled(1);
          envelopeFeederUsable = false;
        }
      }
    } else if (GSettingQuery::ShortAt(options, kTray1Mode, &option) && device->GetOptionCount() > 1 &&
               device->HasOption(option)) {
      device->SelectOption(option);
    }
    return true;
  });

  // 5. Further options.
  CopyValue(options, kJobRetentionAvailable, autoConfiguration, kJobRetentionAvailable);
  CopyValue(options, kScaleFromLargePaper, configuration, kScaleFromLargePaper);
  CopyValue(options, kPrintRate, autoConfiguration, kPrintRate);

  // 6. The forms assigned to the trays, kept as the other installed options
  // are: the tray list, the paper list and the check of a job's source
  // answer from them alike.
  if (options != nullptr) {
    auto* forms = dynamic_cast<GFormToTrayDatabase*>(GSettingQuery::Find(options, kFormToTrayDatabase));
    DisposeInstance(appliedForms_);
    MPersistentObject* copy = forms != nullptr ? forms->DeepCopy() : nullptr;
    appliedForms_ = dynamic_cast<GFormToTrayDatabase*>(copy);
    // A copy of an unexpected class is disposed rather than kept, and appliedForms_ stays null.
    if (appliedForms_ == nullptr) DisposeInstance(copy);
  }
  return 1;
}

bool GDriverInstance::ManualDuplexJob() {
  // When the printer has no manual duplex, the answer is false whatever the job asks.
  if (GSettingQuery::NumberOr(GetPrinterConfiguration(), kManualDuplex, 0) == 0) return false;
  MPersistentObject* job = GSettingQuery::Find(GetDocumentSettings(), kDocumentSettings);
  // Settings that do not describe the job leave the printer's word alone.
  if (job == nullptr) return true;
  // Either duplex or booklet printing makes the job need manual duplex; with both at 0 the answer
  // is false.
  return GSettingQuery::NumberOr(job, kDuplex, 0) != 0 || GSettingQuery::NumberOr(job, kBookletPrintingChoice, 0) != 0;
}

bool GDriverInstance::HasFormAssignments() const {
  return appliedForms_ != nullptr && appliedForms_->HasAssignments() != 0;
}

int16_t GDriverInstance::FirstAssignedPaper() const {
  if (!HasFormAssignments()) return 0;
  const int16_t paper = appliedForms_->GetFirstAssignedPaperSize();
  // A first assigned paper equal to the database's default paper is reported as 0, the same as no
  // assignment. For example, with default 1 and first assignment 1 the answer is 0.
  return paper != appliedForms_->GetDefaultPaperSize() ? paper : 0;
}

bool GDriverInstance::IsPaperAssigned(int16_t paperId) const {
  // When FirstAssignedPaper is 0, every paper counts as assigned. Otherwise HasFormAssignments was
  // true, so appliedForms_ is known to be non-null when it is dereferenced.
  return FirstAssignedPaper() == 0 || appliedForms_->IsPaperSizeAssigned(paperId) != 0;
}

void GDriverInstance::Rebind(GPrinterKey*) {
  // Rebinding drops the same caches as a model change: the colour answer and the symmetric media
  // pool.
  colourStale_ = 1;
  DisposeInstance(symmetricPool_);
  symmetricPool_ = nullptr;
}

int GDriverInstance::ReleaseMemory() { return 0; }

int GDriverInstance::GetColorCapability() {
  // The colour answer is read once per model. If the setting is missing, the previous colourValue_
  // stays and the cache is still marked fresh.
  if (colourStale_ != 0) {
    int16_t value = 0;
    if (GSettingQuery::ShortAt(GetPrinterConfiguration(), kColorDevice, &value)) colourValue_ = value;
    colourStale_ = 0;
  }
  return colourValue_;
}

int GDriverInstance::IsPaperSupported(const GPaperRequest* request) {
  if (request == nullptr) return 0;
  struct Query {
    int16_t spoolerPaper;
  } query{request->spoolerPaper};
  // The lambda captures nothing, so it converts to the plain callback type, and the spooler paper
  // reaches it through the context pointer. Returning 0 stops the enumeration as soon as found is
  // set.
  auto matches = [](GMedia*, GResourceMapping* mapping, int, void* context, int* found) -> int {
    if (mapping != nullptr && mapping->GetSystemCode() == static_cast<Query*>(context)->spoolerPaper) {
      *found = 1;
      return 0;
    }
    return 1;
  };
  // Filter 1 visits only media that have a paper mapping. A match among the pool's media answers 1
  // without looking at custom sizes.
  if (EnumerateMedia(matches, &query, request->orientation, request->resolution, 1, request->customLimits,
                     nullptr) == 1) {
    return 1;
  }
  // Without document settings there is no custom-size list to check, and the paper is treated as
  // supported.
  if (documentSettings_ == nullptr) return 1;
  MPersistentObject* customSizes = GSettingQuery::Find(documentSettings_, kCustomPaperList);
  if (customSizes == nullptr || !UsableResolution(request->resolution)) return 0;

  GShortPoint minimum;
  GShortPoint maximum;
  // The bounds come from the current media pool only when custom limits are asked for; otherwise
  // MediaBounds keeps the full range.
  MediaBounds(request->customLimits != 0 ? GetMediaPool() : nullptr, request->customLimits,
              request->orientation, request->resolution, &minimum, &maximum);
  int supported = 0;
  ForEachChild(customSizes, [&](MPersistentObject* child) {
    auto* size = dynamic_cast<GCustomMediaSize*>(child);
    if (size == nullptr) return true;
    int16_t spoolerPaper = 0;
    // A custom size counts only if its paper id maps to the same spooler paper. Unmapped custom
    // sizes are skipped.
    if (PaperIdToDmPaper(size->GetPaperId(), &spoolerPaper) == 0 || spoolerPaper != request->spoolerPaper) {
      return true;
    }
    GCustomMediaSize::Pair pixels;
    // Both resolutions are positive here, checked above, so the casts to unsigned keep their
    // values.
    size->GetSizeInPixels(pixels, static_cast<uint32_t>(request->resolution[0]),
                          static_cast<uint32_t>(request->resolution[1]));
    // For example, with minimum 100x100 and maximum 5000x7000, a custom size of 2480x3508 pixels
    // passes, while 6000x3508 fails on width.
    if (pixels.width >= static_cast<uint32_t>(minimum.x) && pixels.height >= static_cast<uint32_t>(minimum.y) &&
        pixels.width <= static_cast<uint32_t>(maximum.x) && pixels.height <= static_cast<uint32_t>(maximum.y)) {
      supported = 1;
      return false;
    }
    return true;
  });
  return supported;
}

int GDriverInstance::IsRemotePrinter() { return 0; }

// The source is the spooler's bin number a DEVMODE names (dmDefaultSource):
// a tray of an installed input device is a source under the system code of
// its source mapping, the number the tray list of the capabilities offers it
// under (the automatic tray, 19, is the spooler's automatic bin, 7).
int GDriverInstance::IsSourceSupported(int16_t source) {
  auto matches = [](GTray*, GResourceMapping* mapping, int, void* context, int* found) -> int {
    if (mapping != nullptr && mapping->GetSystemCode() == *static_cast<int16_t*>(context)) {
      *found = 1;
      return 0;
    }
    return 1;
  };
  // Filter 1 skips trays without a source mapping, so a tray can match only through its system
  // code. The callback's 0 ends the walk after the first match.
  return EnumerateInputTrays(matches, &source, 1, nullptr) == 1 ? 1 : 0;
}

int GDriverInstance::IsResolutionSupported(int16_t x, int16_t y) {
  int supported = 0;
  // Entries missing either resolution are skipped, and a missing resolution list leaves the answer
  // at 0. Only an exact x and y pair matches.
  ForEachChild(GSettingQuery::Find(GetPrinterConfiguration(), kResolutionList), [&](MPersistentObject* entry) {
    int16_t ex = 0;
    int16_t ey = 0;
    if (GSettingQuery::ShortAt(entry, kXResolution, &ex) && GSettingQuery::ShortAt(entry, kYResolution, &ey) &&
        ex == x && ey == y) {
      supported = 1;
      return false;
    }
    return true;
  });
  return supported;
}

int GDriverInstance::DmPaperToPaperId(int16_t spoolerPaper, int16_t* paperId) {
  // The lookup goes from spooler paper to device paper. With no list or no mapping the answer is 0
  // and *paperId is left untouched.
  GResourceMapping* mapping = paperMappings_ != nullptr ? paperMappings_->FindBySystemCode(spoolerPaper) : nullptr;
  if (mapping == nullptr) return 0;
  if (paperId != nullptr) *paperId = mapping->GetDeviceCode();
  return 1;
}

int GDriverInstance::PaperIdToDmPaper(int16_t paperId, int16_t* spoolerPaper) {
  // The reverse lookup, from device paper to system code, with the same rules on a miss.
  GResourceMapping* mapping = paperMappings_ != nullptr ? paperMappings_->FindByDeviceCode(paperId) : nullptr;
  if (mapping == nullptr) return 0;
  if (spoolerPaper != nullptr) *spoolerPaper = mapping->GetSystemCode();
  return 1;
}

int16_t GDriverInstance::GetDefaultPaperId() {
  // The answer is computed once and cached. Since the computed value is either 1 or 23 and never
  // 0, every later call takes this early return.
  if (defaultPaper_ != 0) return defaultPaper_;
  int16_t paper = 1;
  GOSFactory* factory = GOSFactory::GetInstance();
  // Without a factory or locale info the paper stays 1.
  GLocaleInfo* locale = factory != nullptr ? factory->CreateLocaleInfo() : nullptr;
  if (locale != nullptr) {
    const int32_t country = locale->country;
    const bool letterCountry =
        (country >= 0 && country <= 2) || (country >= 50 && country <= 59) || (country >= 500 && country <= 599);
    paper = letterCountry ? 1 : 23;
    // The locale object comes from the factory's Create call and is deleted here.
    delete locale;
  }
  defaultPaper_ = paper;
  return paper;
}

int GDriverInstance::AddCustomForm(GCustomMediaSize* size, GAttributeComposite* list, int) {
  if (size == nullptr || list == nullptr) return 0;
  // There is one flag per id of the inclusive custom-form range. Ids in the list that fall outside
  // the range occupy no slot.
  std::vector<bool> used(GPaperIds::kLastCustomPaper - GPaperIds::kFirstCustomForm + 1, false);
  GCustomMediaSize* sameName = nullptr;
  ForEachChild(list, [&](MPersistentObject* child) {
    auto* entry = dynamic_cast<GCustomMediaSize*>(child);
    if (entry == nullptr) return true;
    const int16_t id = entry->GetPaperId();
    if (id >= GPaperIds::kFirstCustomForm && id <= GPaperIds::kLastCustomPaper) used[id - GPaperIds::kFirstCustomForm] = true;
    // The first other entry with the same name is noted. size itself is excluded, so re-adding a
    // size already in the list does not remove itself.
    if (sameName == nullptr && entry != size && entry->GetName() == size->GetName()) sameName = entry;
    return true;
  });
  int16_t freeId = 0;
  // The lowest unused id is taken. If the first two ids of the range are in use and the third is
  // free, the new form gets the third.
  for (int16_t id = GPaperIds::kFirstCustomForm; id <= GPaperIds::kLastCustomPaper; ++id) {
    if (!used[id - GPaperIds::kFirstCustomForm]) {
      freeId = id;
      break;
    }
  }
  // A full range returns 0 before anything changes: size keeps its id and the list is untouched.
  if (freeId == 0) return 0;
  size->SetPaperId(freeId);
  // The same-named entry is removed only after a free id is found, so the new size replaces it
  // under the freshly chosen id, not the old entry's id.
  if (sameName != nullptr) DisposeInstance(list->RemoveChild(sameName));
  // The size object itself is added, not a copy.
  list->AddChild(size);
  return 1;
}

int GDriverInstance::DeleteCustomForm(GCustomMediaSize* size, GAttributeComposite* list, int) {
  if (size == nullptr || list == nullptr) return 0;
  // Identity is checked first. Otherwise the first child of the same class that Matches size is
  // the one removed.
  MPersistentObject* held = list->IndexOfChild(size) >= 0 ? size : nullptr;
  if (held == nullptr) {
    ForEachChild(list, [&](MPersistentObject* child) {
      if (child != nullptr && child->ClassId() == size->ClassId() && child->Matches(size)) {
        held = child;
        return false;
      }
      return true;
    });
  }
  if (held == nullptr) return 0;
  MPersistentObject* removed = list->RemoveChild(held);
  // Returns 0 when the list refuses the removal; nothing is disposed then.
  if (removed == nullptr) return 0;
  DisposeInstance(removed);
  return 1;
}

int GDriverInstance::EnumeratePaperNames(void*, void*, int, GAttributeComposite*) { return 0; }
int GDriverInstance::EnumerateAllPaperNames(void*, void*, int, GAttributeComposite*) { return 0; }

// The paper checked is the settings' PaperSize (260), or the given id when
// the settings have none; the orientation slot carries the settings'
// Orientation (265).
int GDriverInstance::CheckPaperForSettings(GAttributeComposite* settings, int16_t paperId) {
  const int16_t paper = GSettingQuery::ShortOr(settings, kPaperSize, paperId);
  int16_t resolution[2];
  SettingsResolution(settings, resolution);
  // The resolution is read and passed on, but the base CheckPaperId ignores the settings,
  // orientation and resolution.
  return CheckPaperId(settings, paper, GSettingQuery::ShortOr(settings, kOrientation, 0), resolution[0], resolution[1]);
}

int GDriverInstance::CheckPaperId(GAttributeComposite*, int16_t paperId, int32_t, int16_t, int16_t) {
  // The id is read as unsigned, so negative ids also land here and answer 2; for example, -1
  // becomes 65535.
  if (static_cast<uint16_t>(paperId) > GPaperIds::kLastStandardPaper) return 2;
  MPersistentObject* list = GSettingQuery::Find(GetPrinterConfiguration(), kPaperList);
  // With no paper list, every standard id is accepted with 1.
  if (list == nullptr) return 1;
  int present = 0;
  ForEachChild(list, [&](MPersistentObject* entry) {
    int32_t key = 0;
    auto* association = dynamic_cast<MPersistentAssociation*>(entry);
    // Entries are either associations keyed by paper id or plain numbers. The key is truncated to
    // 16 bits before the compare.
    const bool keyed = association != nullptr ? GSettingQuery::Number(association->GetKey(), &key)
                                              : GSettingQuery::Number(entry, &key);
    if (keyed && static_cast<int16_t>(key) == paperId) {
      present = 1;
      return false;
    }
    return true;
  });
  // 1 means the paper is listed, and 2 means it is not listed or lies beyond the standard range.
  return present != 0 ? 1 : 2;
}

GAttributeComposite* GDriverInstance::JoinPrinterParts(const GAttributeComposite* settings) {
  // The base form only deep-copies the settings, and a null argument gives null.
  return settings != nullptr ? dynamic_cast<GAttributeComposite*>(settings->DeepCopy()) : nullptr;
}

RWWString GDriverInstance::GetResourceModulePath() {
  RWWString path;
  // The path is empty when the configuration has no resource-module name string.
  if (GStringAttribute* name = FindInstanceString(GetPrinterConfiguration(), kResourceModuleName))
    ToWideString(name->GetString(), path);
  return path;
}

int GDriverInstance::ApplyNamedModelEntry(const RWWString& name, GAttribute* target) {
  int applied = 0;
  // Only the first entry whose name compares equal is used. The walk stops there, and 1 is
  // returned even when that entry carries no settings.
  ForEachChild(GSettingQuery::Find(GetPrinterConfiguration(), kModelEntryList), [&](MPersistentObject* entry) {
    GStringAttribute* entryName = FindInstanceString(entry, kModelEntryName);
    if (entryName == nullptr) return true;
    RWWString wide;
    ToWideString(entryName->GetString(), wide);
    if (wide.Compare(name, 1) != 0) return true;
    auto* settings = dynamic_cast<GAttribute*>(GSettingQuery::Find(entry, kSettingsRoot));
    auto* group = dynamic_cast<GAttributeComposite*>(target);
    auto* settingsGroup = dynamic_cast<GAttributeComposite*>(settings);
    // The overlay runs only when both are groups with the same feature id; otherwise, when both
    // exist, the target merges the settings.
    if (group != nullptr && settingsGroup != nullptr && group->FeatureId() == settingsGroup->FeatureId()) {
      // The variant's settings take the place of the target's own.
      OverlaySettings(*group, *settingsGroup);
    } else if (settings != nullptr && target != nullptr) {
      target->Merge(settings);
    }
    applied = 1;
    return false;
  });
  return applied;
}

int GDriverInstance::ApplyModelBundle(const RWWString& modelName, GAttribute* settings) {
  int found = 0;
  // As with named model entries, the first matching name ends the walk and reports 1, whether or
  // not a bundle was merged.
  ForEachChild(GSettingQuery::Find(GetPrinterConfiguration(), kModelList), [&](MPersistentObject* entry) {
    GStringAttribute* entryName = FindInstanceString(entry, kModelListEntry);
    if (entryName == nullptr) return true;
    RWWString wide;
    ToWideString(entryName->GetString(), wide);
    if (wide.Compare(modelName, 1) != 0) return true;
    auto* bundle = dynamic_cast<GAttribute*>(GSettingQuery::Find(entry, kSettingsRoot));
    if (bundle != nullptr && settings != nullptr) settings->Merge(bundle);
    found = 1;
    return false;
  });
  return found;
}

int16_t GDriverInstance::ResolvePaperId(GAttributeComposite*, int16_t paperId) { return paperId; }

int16_t GDriverInstance::RegisterExtension(const char* name, int remove) {
  const int16_t value = GSettingQuery::ShortOr(GetPrinterConfiguration(), kDEKVersion2, 0);
  // With no name, the call only reports the configuration's value, which is 0 when the setting is
  // absent.
  if (name == nullptr || name[0] == '\0') return value;
  // A zero value means extensions are off for this printer and gives kExtensionsUnavailable (5)
  // without touching the extension.
  if (value == 0 || driverExtension_ == nullptr) return kExtensionsUnavailable;
  return remove != 0 ? driverExtension_->RemoveExtension(name) : driverExtension_->LoadExtension(name);
}

int GDriverInstance::EnumerateBuiltinForms(void*, void*) { return 0; }
int GDriverInstance::IsBuiltinForm(GCustomMediaSize*) { return 0; }
int GDriverInstance::MatchPaperByName(int16_t, int16_t*) { return 0; }

// ---- Media ----

GMediaPool* GDriverInstance::GetMediaPool() {
  // Both margin switches come from the stored document settings, and a missing setting reads as 0.
  const int16_t emulateMargins = GSettingQuery::ShortOr(documentSettings_, kQVEmulateSTMargins, 0);
  const int16_t symmetricMargins = GSettingQuery::ShortOr(documentSettings_, kQVSymmetricalMargins, 0);
  GConfiguration* configuration = GetPrinterConfiguration();
  if (configuration == nullptr) return nullptr;
  // Emulated margins win over symmetric margins: when both are set, the emulated pool is returned,
  // and it may be null.
  if (emulateMargins != 0)
    return dynamic_cast<GMediaPool*>(GSettingQuery::Find(configuration, kEmulatedMarginsMediaPool));
  GMediaPool* pool = dynamic_cast<GMediaPool*>(GSettingQuery::Find(configuration, kPrinterMediaPool));
  if (symmetricMargins == 0 || pool == nullptr) return pool;
  // The symmetric pool is built once and kept until the model changes or the instance is rebound.
  // The instance owns it and disposes it in its destructor.
  if (symmetricPool_ == nullptr) symmetricPool_ = BuildSymmetricMediaPool(pool);
  return symmetricPool_;
}

GMedia* GDriverInstance::CreatePrinterMedium(const GMedia& medium, int32_t orientation) const {
  GMediaPool* pool = GetPrinterMediaPool();
  if (pool == nullptr) return nullptr;
  const uint16_t xr = medium.GetXResolution(), yr = medium.GetYResolution();
  // Standard papers are copied from the pool's own medium for the same paper, orientation and
  // resolution, or give null when there is none.
  if (medium.GetPaperId() < GPaperIds::kFirstCustomPaper) {
    GMedia* own = pool->FindMedia(medium.GetPaperId(), orientation, xr, yr);
    return own != nullptr ? new GMedia(*own) : nullptr;
  }
  // Custom papers take their margins from the largest printable paper: the extent is the custom
  // size less the reference's total margins.
  GMedia* reference = pool->FindMedia(GPaperIds::kLargestPrintablePaper, orientation, xr, yr);
  if (reference == nullptr) return nullptr;
  GShortPoint size = *medium.GetSize();
  // The size is swapped when the orientations differ by 90 or 270 degrees. The double modulo keeps
  // the difference non-negative: with 0 and 270, -270 % 180 gives -90, then +180 and % 180 give
  // 90.
  if (((orientation - medium.GetOrientation()) % 180 + 180) % 180 == 90) size = GShortPoint(size.y, size.x);
  const GShortPoint rs = *reference->GetSize(), re = *reference->GetImageableExtent();
  // For example, a reference of 5100x6600 with extent 4900x6400 and a custom size of 3000x4000
  // give an extent of 2800x3800, the same 200-unit margin in each direction.
  const GShortPoint extent{static_cast<int16_t>(size.x - rs.x + re.x), static_cast<int16_t>(size.y - rs.y + re.y)};
  const int32_t id = medium.FeatureId();
  return new GMedia(medium.GetPaperName().Data(), &size, &extent, reference->GetImageableOrigin(), orientation,
                    medium.GetPaperId(), xr, yr, &id, medium.GetExtraCode(), medium.GetSecondName().Data(),
                    medium.GetMediaTypeName().Data());
}

namespace {
// One dimension of a centred imageable area: the larger margin on both
// sides; an extent that would turn negative becomes 0.
void CentreDimension(int size, int extent, int origin, int16_t* newOrigin, int16_t* newExtent) {
  // opposite is the margin on the far side. For example, size 100, extent 80 and origin 5 give
  // opposite 15, so the margin is 15, the new origin 15 and the new extent 70.
  const int opposite = size - extent - origin;
  int margin = origin > opposite ? origin : opposite;
  if (margin < 0) margin = 0;
  int centred = size - 2 * margin;
  // A margin over half the size would give a negative extent, so it is clamped to 0.
  if (centred < 0) centred = 0;
  *newOrigin = static_cast<int16_t>(margin);
  *newExtent = static_cast<int16_t>(centred);
}
}  // namespace

GMediaPool* GDriverInstance::BuildSymmetricMediaPool(GMediaPool* pool) {
  const int32_t noId = 0;
  // A fresh pool with feature id 0, owned by the caller; GetMediaPool keeps it in symmetricPool_.
  auto* symmetric = new GMediaPool(&noId);
  ForEachChild(pool, [&](MPersistentObject* child) {
    auto* medium = dynamic_cast<GMedia*>(child);
    if (medium == nullptr) return true;
    const GShortPoint& size = *medium->GetSize();
    const GShortPoint& extent = *medium->GetImageableExtent();
    const GShortPoint& origin = *medium->GetImageableOrigin();
    GShortPoint newOrigin;
    GShortPoint newExtent;
    CentreDimension(size.x, extent.x, origin.x, &newOrigin.x, &newExtent.x);
    CentreDimension(size.y, extent.y, origin.y, &newOrigin.y, &newExtent.y);
    const int32_t featureId = medium->FeatureId();
    auto* copy = new GMedia(medium->GetPaperName().Data(), &size, &newExtent, &newOrigin, medium->GetOrientation(),
                            medium->GetPaperId(), medium->GetXResolution(), medium->GetYResolution(), &featureId,
                            medium->GetExtraCode(), medium->GetSecondName().Data(),
                            medium->GetMediaTypeName().Data());
    // The changed flag is carried over, so the copy reports the same state as its source medium.
    copy->changed = medium->changed;
    symmetric->AddChild(copy);
    return true;
  });
  return symmetric;
}

int GDriverInstance::IsMediaSizeWithinLimits(int16_t customPaperId, GAttributeComposite* settings) {
  // The custom size is always looked up in the instance's own settings. Orientation and resolution
  // come from the given settings, or from the own ones when none are given.
  GAttributeComposite* own = GetDocumentSettings();
  if (settings == nullptr) settings = own;
  if (settings == nullptr || own == nullptr) return 0;
  const int32_t orientation = GSettingQuery::ShortOr(settings, kOrientation, 0);
  int16_t resolution[2];
  SettingsResolution(settings, resolution);
  if (!UsableResolution(resolution)) return 0;

  GCustomMediaSize* size = nullptr;
  ForEachChild(GSettingQuery::Find(own, kCustomPaperList), [&](MPersistentObject* child) {
    auto* entry = dynamic_cast<GCustomMediaSize*>(child);
    if (entry != nullptr && entry->GetPaperId() == customPaperId) {
      size = entry;
      return false;
    }
    return true;
  });
  if (size == nullptr) return 0;
  GConfiguration* configuration = GetPrinterConfiguration();
  GMediaPool* pool = dynamic_cast<GMediaPool*>(GSettingQuery::Find(configuration, kPrinterMediaPool));
  if (pool == nullptr) return 0;
  // The two-sided limits come from the printer's own media pool, not GetMediaPool, so margin
  // options do not affect them.
  GMedia* largest = ReferenceMedium(pool, GPaperIds::kLargestTwoSidedPaper, orientation, resolution);
  GMedia* smallest = ReferenceMedium(pool, GPaperIds::kSmallestTwoSidedPaper, orientation, resolution);
  if (largest == nullptr || smallest == nullptr) return 0;
  // CreateMediaFromSettings returns a new medium, which is deleted after the bounds check.
  GMedia* medium = CreateMediaFromSettings(*size, settings, configuration);
  if (medium == nullptr) return 0;
  const int result = Within(*medium->GetSize(), *smallest->GetSize(), *largest->GetSize()) ? 1 : 0;
  delete medium;
  return result;
}

int GDriverInstance::IsMediaTypeAllowed(const RWCString& mediaTypeName) const {
  int allowed = 1;
  // Returns 1 unless the name is in the not-allowed list, and an absent list allows every type.
  // The compare is exact string equality.
  ForEachChild(GSettingQuery::Find(GetPrinterConfiguration(), kMediaTypesNotAllowed), [&](MPersistentObject* child) {
    auto* text = dynamic_cast<GStringAttribute*>(child);
    if (text != nullptr && text->GetString() == mediaTypeName) {
      allowed = 0;
      return false;
    }
    return true;
  });
  return allowed;
}

// ---- Enumerators ----

int GDriverInstance::EnumerateMedia(GMediaCallback callback, void* context, int32_t orientation,
                                    const int16_t resolution[2], int mappingFilter, int customLimits, int* counter) {
  // The counter is reset first, so callers see 0 even when the walk fails early.
  if (counter != nullptr) *counter = 0;
  GMediaPool* pool = GetMediaPool();
  // -1 serves both as the failure answer and as the not-found answer.
  if (pool == nullptr || resolution == nullptr) return -1;
  GShortPoint minimum;
  GShortPoint maximum;
  MediaBounds(pool, customLimits, orientation, resolution, &minimum, &maximum);
  GMediaQueryIterator* query = pool->CreateMediaQuery(orientation, static_cast<uint16_t>(resolution[0]),
                                                      static_cast<uint16_t>(resolution[1]), minimum, maximum);
  if (query == nullptr) return -1;
  int index = 0;
  int found = 0;
  while (query->Advance()) {
    GMedia* medium = query->CurrentMedia();
    if (medium == nullptr) continue;
    GResourceMapping* mapping =
        paperMappings_ != nullptr ? paperMappings_->FindByDeviceCode(medium->GetPaperId()) : nullptr;
    // Unmapped media are skipped before they get a position, so positions count only the media
    // that are visited.
    if (mappingFilter != 0 && mapping == nullptr) continue;
    const int position = index++;
    // Without a context or callback the walk only counts: found becomes 1 at the first medium, and
    // every medium is counted.
    if (context == nullptr || callback == nullptr) {
      found = 1;
      continue;
    }
    // Any callback answer other than 1 stops the walk. found is whatever the callback left in it.
    if (callback(medium, mapping, position, context, &found) != 1) break;
  }
  delete query;
  if (counter != nullptr) *counter = index;
  return found != 0 ? 1 : -1;
}

int GDriverInstance::EnumerateInputTrays(GTrayCallback callback, void* context, int mappingFilter, int* counter) {
  if (counter != nullptr) *counter = 0;
  GConfiguration* configuration = GetPrinterConfiguration();
  MPersistentObject* devices = GSettingQuery::Find(configuration, kPaperHandlingDevices);
  // With list 1114 the trays come in its order: one walk per entry, visiting
  // only the trays of that code.
  std::vector<int16_t> order;
  // The presence of the order list, not its length, chooses the mode, so an empty list gives zero
  // passes and no trays at all.
  MPersistentObject* trayOrder = GSettingQuery::Find(configuration, kSourceOrder);
  ForEachChild(trayOrder, [&](MPersistentObject* entry) {
    int32_t code = 0;
    if (GSettingQuery::Number(entry, &code)) order.push_back(static_cast<int16_t>(code));
    return true;
  });
  const bool ordered = trayOrder != nullptr;
  const size_t passes = ordered ? order.size() : 1;
  // A tray that takes none of the printer's papers is no source: no job
  // could print from it.
  const std::vector<int16_t> papers = GTrayPapers::ListedPapers(configuration);

  int index = 0;
  int found = 0;
  bool stopped = false;
  // For example, with order 3,1 the first pass visits only trays numbered 3 across all devices,
  // and the second those numbered 1. A number listed twice is visited twice.
  for (size_t pass = 0; pass < passes && !stopped; ++pass) {
    ForEachChild(devices, [&](MPersistentObject* child) {
      auto* device = dynamic_cast<GPaperHandlingDevice*>(child);
      // Only installed input devices are walked.
      if (device == nullptr || device->IsInstalled() == 0 || device->GetKind() != GPaperHandlingDevice::kInputDevice) {
        return true;
      }
      ForEachChild(device, [&](MPersistentObject* item) {
        auto* tray = dynamic_cast<GTray*>(item);
        if (tray == nullptr) return true;
        if (ordered && tray->GetTrayNumber() != order[pass]) return true;
        // The paper check is given the accessory name that ApplyDocumentSettings last recorded,
        // which is empty before it has run.
        if (!GTrayPapers::TakesSomePaper(tray->GetTrayNumber(), papers, appliedInputAccessory_)) return true;
        GResourceMapping* mapping =
            sourceMappings_ != nullptr ? sourceMappings_->FindByDeviceCode(tray->GetTrayNumber()) : nullptr;
        if (mappingFilter != 0 && mapping == nullptr) return true;
        const int position = index++;
        if (context == nullptr || callback == nullptr) {
          found = 1;
          return true;
        }
        // Stopping ends the tray walk, then the device walk and the pass loop.
        if (callback(tray, mapping, position, context, &found) != 1) stopped = true;
        return !stopped;
      });
      return !stopped;
    });
  }
  if (counter != nullptr) *counter = index;
  return found != 0 ? 1 : -1;
}

GResourceMappingList* GDriverInstance::AddDiscoveredMediaMappings() {
  const int32_t noId = 0;
  // Returns a new list with id 0, which the caller owns and disposes.
  auto* list = new GResourceMappingList(noId);
  int16_t systemCode = kFirstDiscoveredSystemCode;
  int16_t deviceCode = kFirstDiscoveredDeviceCode;
  ForEachChild(GSettingQuery::Find(GetPrinterConfiguration(), kDiscoveredMediaNames), [&](MPersistentObject* child) {
    if (dynamic_cast<GStringAttribute*>(child) == nullptr) return true;
    // A device code the capability mappings already have gets no discovered mapping, but both
    // counters still advance, so later names keep their numbers.
    const bool known = capabilityMappings_ != nullptr && capabilityMappings_->FindByDeviceCode(deviceCode) != nullptr;
    if (!known) {
      auto* mapping = new GResourceMapping(0, systemCode, deviceCode, noId);
      // When AddIfNewDeviceCode answers 0 the list did not take the mapping, so it is deleted
      // here.
      if (list->AddIfNewDeviceCode(mapping) == 0) delete mapping;
    }
    ++systemCode;
    ++deviceCode;
    return true;
  });
  return list;
}

bool GDriverInstance::DiscoveredMediaName(int16_t deviceCode, RWCString* name) {
  // Numbered as AddDiscoveredMediaMappings numbers them.
  int16_t code = kFirstDiscoveredDeviceCode;
  bool found = false;
  ForEachChild(GSettingQuery::Find(GetPrinterConfiguration(), kDiscoveredMediaNames), [&](MPersistentObject* child) {
    auto* text = dynamic_cast<GStringAttribute*>(child);
    if (text == nullptr) return true;
    // Only string children are numbered, matching AddDiscoveredMediaMappings, which skips the same
    // children without advancing.
    if (code == deviceCode) {
      if (name != nullptr) *name = text->GetString();
      found = true;
      return false;
    }
    ++code;
    return true;
  });
  return found;
}

int GDriverInstance::EnumerateOutputBins(GBinCallback callback, void* context, int* counter) {
  if (counter != nullptr) *counter = 0;
  int index = 0;
  int found = 0;
  bool stopped = false;
  auto visit = [&](MPersistentObject* child) {
    auto* mapping = dynamic_cast<GResourceMapping*>(child);
    if (mapping == nullptr) return true;
    const int position = index++;
    if (context == nullptr || callback == nullptr) {
      found = 1;
      return true;
    }
    // Each mapping is passed as both the first and the second argument of the callback.
    if (callback(mapping, mapping, position, context, &found) != 1) stopped = true;
    return !stopped;
  };
  // Capability mappings come first and discovered ones after, so positions continue across both
  // lists; with three capability mappings the first discovered one gets position 3.
  ForEachChild(capabilityMappings_, visit);
  if (!stopped) {
    // The discovered list is built for this walk and disposed after it, and a stop in the first
    // list skips building it.
    GResourceMappingList* discovered = AddDiscoveredMediaMappings();
    ForEachChild(discovered, visit);
    DisposeInstance(discovered);
  }
  if (counter != nullptr) *counter = index;
  return found != 0 ? 1 : -1;
}

// The code is a DEVMODE's source, a system code, as the output-bin walk
// offers it.
int GDriverInstance::IsSourceMapped(int16_t code) {
  if (capabilityMappings_ != nullptr && capabilityMappings_->FindBySystemCode(code) != nullptr) return 1;
  // Capability mappings are checked first. Only on a miss is the discovered list built, searched
  // by system code and disposed.
  GResourceMappingList* discovered = AddDiscoveredMediaMappings();
  const int known = discovered->FindBySystemCode(code) != nullptr ? 1 : 0;
  DisposeInstance(discovered);
  return known;
}

// ---- Stored objects ----

MPersistentObject* GDriverInstance::LoadStoredObject(const RWWString& name) {
  GOSFactory* factory = GOSFactory::GetInstance();
  // Returns null without a factory. The caller owns what is loaded and releases it with
  // DisposeInstance.
  return factory != nullptr ? factory->LoadObject(this, name, 0) : nullptr;
}

int GDriverInstance::StoreStoredObject(const RWWString& name, const MPersistentObject* object) {
  GOSFactory* factory = GOSFactory::GetInstance();
  return factory != nullptr ? factory->StoreObject(this, name, object) : 0;
}

MPersistentObject* GDriverInstance::LoadAddedFonts() {
  // The same value name is read here and written back below when anything changed.
  const RWWString valueName(u"AddedFonts");
  MPersistentObject* stored = LoadStoredObject(valueName);
  auto* list = dynamic_cast<GDeviceFontListComposite*>(stored);
  // A stored object of another class is disposed and treated as no list.
  if (list == nullptr) DisposeInstance(stored);
  RefreshMassStorageFontsFlag(this);
  // With no mass-storage fonts present and no stored fonts, the device walk is skipped and the
  // list, possibly null, is returned.
  if (IsMassStorageFontsPresent(this) == 0 && (list == nullptr || list->GetCount() == 0)) return list;

  bool changed = false;
  GFontCatalogReaderSource source = UpwardServices().fontCatalog;
  for (int device = 0; device < kFontDeviceCount; ++device) {
    const int32_t listId = FontDeviceId(device);
    GDeviceFontCatalog* reader = source != nullptr ? source(device, this) : nullptr;
    // ReadDescriptor runs only after a successful Open, and neither runs without a reader.
    const bool readable = reader != nullptr && reader->Open() && reader->ReadDescriptor();
    const int state = GetFontDeviceState(this, device);
    // A readable device is used when its state is 1, or when its state is 0 and its index is below
    // 6; any other state leaves it unused.
    if (readable && (state == 1 || (state == 0 && device < 6))) {
      SetFontDeviceState(this, device, 1);
      // The list is created only when the first usable device is found.
      if (list == nullptr) list = new GDeviceFontListComposite;
      MPersistentObject* catalogue = reader->BuildFontList();
      if (auto* fonts = dynamic_cast<GDeviceFontList*>(catalogue)) {
        fonts->SetFeatureId(listId);
        const int32_t stamp = reader->GetStamp();
        fonts->SetStamp(static_cast<uint32_t>(stamp));
        auto* present = dynamic_cast<GDeviceFontList*>(list->FindListById(listId));
        if (present == nullptr) {
          list->Add(fonts);
          // Clearing the catalogue pointer keeps the DisposeInstance below from freeing the list
          // the composite now holds.
          catalogue = nullptr;
          changed = true;
        } else if (static_cast<int64_t>(present->GetStamp()) < static_cast<int64_t>(stamp)) {
          list->ReplaceById(listId, fonts);
          changed = true;
        }
      }
      DisposeInstance(catalogue);
    } else {
      // Only an unreadable device is reset to state 0. A readable device in another state keeps
      // that state.
      if (!readable) SetFontDeviceState(this, device, 0);
      // Remote printers keep the lists of devices they do not use; local printers drop them and
      // record a change.
      if (IsRemotePrinter() == 0 && list != nullptr && list->FindListById(listId) != nullptr) {
        DisposeInstance(list->RemoveById(listId));
        changed = true;
      }
    }
    // The reader is deleted on each pass, and deleting null does nothing.
    delete reader;
  }
  if (changed && list != nullptr) {
    // Only a change writes back: the presence flag follows whether any list remains, and the list
    // is stored under the name it was read from.
    SetMassStorageFontsPresent(list->GetCount() > 0 ? 1 : 0, this);
    StoreStoredObject(valueName, list);
  }
  return list;
}

int GDriverInstance::IsPhySettingCurrent(MPersistentObject* options) {
  MPersistentObject* stored = LoadStoredObject(RWWString(u"PhySetting"));
  // With nothing stored or no options to compare, the settings count as current.
  if (stored == nullptr || options == nullptr) {
    DisposeInstance(stored);
    return 1;
  }
  int result = 1;
  GOSFactory* factory = GOSFactory::GetInstance();
  const RWWString last = factory != nullptr
                             ? factory->GetPrinterDataString(this, RWWString(u"LastUpdateType"), RWWString(u"FAILED"))
                             : RWWString(u"FAILED");
  int16_t bundle = 0;
  // The bundles an automatic and an administrator's update record, named
  // by their strings.
  if ((last == u"Admin" || last == u"Auto") && GSettingQuery::ShortAt(options, kBundles, &bundle) &&
      bundle != StringIds::kAutomaticUpdate && bundle != StringIds::kUpdateKindAdmin) {
    result = 0;
  }
  static constexpr int32_t kNumbers[] = {kDriverWorkSpace,
                                         kMemory,
                                         kIgnoreCollationChoice,
                                         kScannerChoice,
                                         kDuplexUnit,
                                         kManualDuplex,
                                         kCollationUnit,
                                         kStaplerInstalled,
                                         kPrinterHardDisk,
                                         kEnvFeeder,
                                         kJobRetention,
                                         kScaleFromLargePaper,
                                         kIncludeTypesInSourceList};
  for (int32_t id : kNumbers) {
    int16_t now = 0;
    int16_t then = 0;
    // A value counts as changed only when both sides have it; a setting missing on either side is
    // ignored.
    if (GSettingQuery::ShortAt(options, id, &now) && GSettingQuery::ShortAt(stored, id, &then) && now != then) {
      DisposeInstance(stored);
      return 0;
    }
  }
  for (int32_t id : {kAccessoryOutputBins, kOptionalPaperSources}) {
    GStringAttribute* now = FindInstanceString(options, id);
    GStringAttribute* then = FindInstanceString(stored, id);
    // The two accessory strings follow the same rule: a change is seen only when both sides carry
    // a string.
    if (now != nullptr && then != nullptr && !(now->GetString() == then->GetString())) {
      DisposeInstance(stored);
      return 0;
    }
  }
  DisposeInstance(stored);
  return result;
}

MPersistentObject* GDriverInstance::CopyNUpSettings(MPersistentObject* source, MPersistentObject* destination) {
  // The N-up values are read from the source's document-settings group and written into the
  // destination's layout group. A missing side copies nothing, and destination is returned either
  // way.
  MPersistentObject* from = GSettingQuery::Find(source, kDocumentSettings);
  MPersistentObject* to = GSettingQuery::Find(destination, kNUpLayout);
  if (from != nullptr && to != nullptr) {
    for (int32_t id : {kNUpChoice, kNUpBordersChoice, kNUpPageOrderChoice}) CopyValue(from, id, to, id);
  }
  return destination;
}

// ---- Re-encoding ----

int GDriverInstance::ReencodeNamedObject(const RWWString& name) {
  GOSFactory* factory = GOSFactory::GetInstance();
  MPersistentObject* object = factory != nullptr ? factory->LoadObject(this, name, 1) : nullptr;
  if (object == nullptr) return 0;
  // ReencodeObject takes over the loaded object on every path, including failure.
  return ReencodeObject(object, name);
}

int GDriverInstance::ReencodeNumberedObject(uint32_t number) {
  NumberedValueStore store(this);
  const int key = static_cast<int>(number);
  MPersistentObject* object = store.LoadObjectByNumber(&key, 1);
  if (object == nullptr) return 0;
  // The empty name makes ReencodeObject store the value under NumberedValueStore's name for the
  // decoded object's feature id.
  return ReencodeObject(object, RWWString());
}

MPersistentObject* GDriverInstance::ConvertEntryList(MPersistentObject* list) {
  // The unique_ptr frees the template copy on return. Without a template, the list is returned
  // unchanged and stays the caller's.
  std::unique_ptr<MPersistentObject> entryTemplate(GSettingQuery::QuickSetTemplateCopy(GetPrinterConfiguration()));
  if (entryTemplate == nullptr) return list;
  const int32_t listId = list->FeatureId();
  auto* converted = new GAttributeComposite(&listId);
  ForEachChild(list, [&](MPersistentObject* old) {
    MPersistentObject* entry = entryTemplate->DeepCopy();
    // Carry over the children the old entry has of the template's ids.
    std::vector<MPersistentObject*> parts;
    // The children are collected first, because ReplaceChildById changes the entry's children
    // while the walk would still be running.
    ForEachChild(entry, [&](MPersistentObject* part) {
      parts.push_back(part);
      return true;
    });
    for (MPersistentObject* part : parts) {
      if (part == nullptr) continue;
      // A match that is old itself is skipped, so an entry never receives the whole old entry as
      // one of its parts.
      MPersistentObject* kept = GSettingQuery::Find(old, part->FeatureId());
      if (kept != nullptr && kept != old) entry->ReplaceChildById(part->FeatureId(), kept);
    }
    // The template names only the settings; the entry keeps its own id and
    // what it carries beside them (a quick set's name, owner mark and
    // custom paper name), or a user's quick set would lose its name.
    entry->SetFeatureId(old->FeatureId());
    ForEachChild(old, [&](MPersistentObject* own) {
      // Children the template lacks are deep-copied in after the template's parts, so for ids both
      // have, the template slot filled above wins.
      if (own != nullptr && GSettingQuery::Find(entry, own->FeatureId()) == nullptr) entry->AddChild(own->DeepCopy());
      return true;
    });
    converted->AddChild(entry);
    return true;
  });
  // The old list is disposed, and the converted list takes its place for the caller.
  DisposeInstance(list);
  return converted;
}

int GDriverInstance::ReencodeObject(MPersistentObject* object, const RWWString& name) {
  if (object == nullptr) return 0;
  // The encoded form must fit this fixed buffer. When Encode does not answer 1, nothing is decoded
  // and the object is stored as read.
  std::vector<unsigned char> buffer(kReencodeBufferSize);
  GCompactSettingsCodec codec;
  int written = -1;
  {
    GPersistOutStream out(buffer.data(), buffer.size(), kBinaryStreamFormat);
    // The out stream closes at the end of this block, before the buffer is read back.
    if (out.GetStream() != nullptr && codec.Encode(object, out.GetStream(), &out, kCodecSelector) == 1) written = out.Tell();
  }
  MPersistentObject* decoded = nullptr;
  // Only a positive written length is decoded; 0 or -1 goes straight to storing the original.
  if (written > 0) {
    GPersistInStream in(buffer.data(), static_cast<size_t>(written), kBinaryStreamFormat);
    if (in.GetStream() != nullptr) decoded = codec.Decode(in.GetStream(), &in, this, kCodecSelector);
  }
  // What the codec cannot carry (an empty group, say) is stored as it was
  // read: the store writes it in a form the driver reads back, so that the
  // value does not stay in the old form that no read of the current driver
  // takes.
  if (decoded == nullptr) {
    decoded = object;
  } else {
    // When decoding succeeds, the original is disposed and the decoded copy is what gets stored.
    DisposeInstance(object);
  }
  // Quick-set pools also have their entries rebuilt from the current template.
  if (decoded->FeatureId() == kQuickSetPool) decoded = ConvertEntryList(decoded);
  RWWString valueName = name;
  if (valueName.Length() == 0) valueName = NumberedValueStore::NumberName(decoded->FeatureId());
  // Any store answer other than 1 gives 0, and the decoded object is disposed either way.
  const int stored = StoreStoredObject(valueName, decoded) == 1 ? 1 : 0;
  DisposeInstance(decoded);
  return stored;
}

// ---- GUIDriverInstance ----

GUIDriverInstance::GUIDriverInstance() = default;
GUIDriverInstance::~GUIDriverInstance() = default;

void* GUIDriverInstance::GetRenderObject() { return nullptr; }
// A dynamic_cast to void* gives the address of the most-derived object.
void* GUIDriverInstance::GetDriverObject() { return dynamic_cast<void*>(this); }
void GUIDriverInstance::Rebind(GPrinterKey* key) { GDriverInstance::Rebind(key); }
void GUIDriverInstance::Release() {}

void GUIDriverInstance::GetPrinterLocation(RWWString& out) { out = RWWString(); }
RWWString GUIDriverInstance::GetJobDisplayName() { return RWWString(); }

int GUIDriverInstance::QueryCapabilitySet(uint32_t bit) {
  GCapabilities* set = GetCapabilitySet();
  // Returns 0 when the configuration has no capability set.
  return set != nullptr ? set->Has(bit) : 0;
}

namespace {
// A configuration flag read once per process: -1 until read.
int ReadProcessFlag(std::atomic<int>& cache, GDriverInstance* instance, int32_t id) {
  // The first call in the process decides for every later call, whichever instance makes it.
  int value = cache.load();
  if (value < 0) {
    // Only a stored value of exactly 1 counts; any other value, or a missing setting, reads as 0.
    value = GSettingQuery::ShortOr(instance->GetPrinterConfiguration(), id, 0) == 1 ? 1 : 0;
    cache.store(value);
  }
  return value;
}
std::atomic<int> g_flag1025{-1};
std::atomic<int> g_flag1100{-1};
}  // namespace

int GUIDriverInstance::IsConfigurationFlag1025Set() { return ReadProcessFlag(g_flag1025, this, kAgentUpdate); }
int GUIDriverInstance::IsConfigurationFlag1100Set() { return ReadProcessFlag(g_flag1100, this, kConfigurationLibrary); }

// ---- How the platform factory and the settings codec reach the instance
// (GDriverInstanceAccess.h) ----

RWWString InstancePrinterName(GDriverInstance* instance) {
  if (instance == nullptr) return RWWString();
  // An upward accessor, when installed, takes precedence over the instance's own answer.
  const auto accessor = UpwardServices().instance.printerName;
  return accessor != nullptr ? accessor(instance) : instance->GetPrinterName();
}

MPersistentObject* InstancePrinterConfiguration(GDriverInstance* instance) {
  if (instance == nullptr) return nullptr;
  const auto accessor = UpwardServices().instance.printerConfiguration;
  // The same precedence applies here: the installed accessor first, the instance's configuration
  // otherwise.
  if (accessor != nullptr) return accessor(instance);
  return instance->GetPrinterConfiguration();
}

MPersistentObject* InstanceDefaultSettings(GDriverInstance* instance) {
  if (instance == nullptr) return nullptr;
  const auto accessor = UpwardServices().instance.createDefaultSettings;
  // The defaults come from the accessor when one is installed, else from the instance's own
  // CreateDefaultSettings.
  if (accessor != nullptr) return accessor(instance);
  return instance->CreateDefaultSettings();
}
