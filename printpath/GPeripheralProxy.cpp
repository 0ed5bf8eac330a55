/*
 * Maps an add-on kind to the names of its module's create and destroy exports, and wraps one
 * module's peripheral object so that commands sent to the proxy reach it. CreateAddOn loads the
 * library, resolves the create export and keeps its answer in the counted pointer addOn_.
 * ReleaseAddOn takes that pointer out, hands it to the destroy export (or deletes it when there is
 * none) and unloads the library. The mode decides when an add-on exists: at construction, around
 * each Send, or only when CreateAddOn or a restore asks for one.
 */
#include "printpath/GPeripheralProxy.h"

#include <string>

#include "model/GCommand.h"
#include "model/MStoredMembers.h"
#include "rw/RWBinaryFile.h"
#include "rw/RWVirtualStream.h"
#include "win32/Module.h"

namespace {

// Entry names by add-on kind; a kind outside the table selects none.
struct AddOnEntryNames {
  int32_t kind;
  const char16_t* create;
  const char16_t* destroy;
};

constexpr AddOnEntryNames kAddOnEntryNames[] = {
    {kAddOnGeneric, u"_C_GENERIC_ADDON", u"_D_GENERIC_ADDON"},
    {kAddOnPclXl, u"_C_PCLXL_ADDON", u"_D_PCLXL_ADDON"},
    {kAddOnPcl, u"_C_PCL_ADDON", u"_D_PCL_ADDON"},
    {kAddOnPostScript, u"_C_PS_ADDON", u"_D_PS_ADDON"},
    {kAddOnPjl, u"_C_PJL_ADDON", u"_D_PJL_ADDON"},
};

// Linear search over the five rows; an unknown kind yields nullptr, which CreateEntryName and
// DestroyEntryName turn into empty names.
const AddOnEntryNames* EntryNamesOf(int32_t kind) {
  for (const AddOnEntryNames& names : kAddOnEntryNames)
    if (names.kind == kind) return &names;
  return nullptr;
}

// The entry names are ASCII; anything else can name no export.
std::string NarrowEntryName(const RWWString& name) {
  std::string narrow;
  for (size_t i = 0; i < name.Length(); ++i) {
    const char16_t c = name.Data()[i];
    // A NUL or non-ASCII unit makes the whole name empty, which CreateAddOn and ReleaseAddOn treat
    // as no entry and so skip GetProcAddress; u"_C_PCL_ADDON" narrows unit for unit to
    // "_C_PCL_ADDON".
    if (c == 0 || c > 0x7F) return std::string();
    narrow.push_back(static_cast<char>(c));
  }
  return narrow;
}

}  // namespace

RWWString GPeripheralProxy::CreateEntryName(int32_t kind) {
  const AddOnEntryNames* names = EntryNamesOf(kind);
  return names != nullptr ? RWWString(names->create) : RWWString();
}

RWWString GPeripheralProxy::DestroyEntryName(int32_t kind) {
  const AddOnEntryNames* names = EntryNamesOf(kind);
  return names != nullptr ? RWWString(names->destroy) : RWWString();
}

GPeripheralProxy::GPeripheralProxy() = default;

GPeripheralProxy::GPeripheralProxy(const RWWString& moduleName, int32_t kind, int32_t mode)
    : createEntry_(CreateEntryName(kind)),
      destroyEntry_(DestroyEntryName(kind)),
      kind_(kind),
      mode_(mode),
      library_(moduleName) {
  // Only this mode creates the add-on at once; in per-command mode Send creates it, otherwise only
  // an explicit CreateAddOn or a restore does.
  if (mode_ == kAddOnsWhenCreated) CreateAddOn();
}

GPeripheralProxy::GPeripheralProxy(const GPeripheralProxy& other)
    : GPeripheral(other),
      addOn_(other.addOn_),
      createEntry_(other.createEntry_),
      destroyEntry_(other.destroyEntry_),
      kind_(other.kind_),
      mode_(other.mode_),
      library_(other.library_) {}

GPeripheralProxy& GPeripheralProxy::operator=(const GPeripheralProxy& other) {
  if (this == &other) return *this;
  // The held add-on goes back to its own module's destroy entry, and that module unloads, before
  // the other proxy's add-on and library replace them.
  ReleaseAddOn();
  GPeripheral::operator=(other);
  addOn_ = other.addOn_;
  createEntry_ = other.createEntry_;
  destroyEntry_ = other.destroyEntry_;
  kind_ = other.kind_;
  mode_ = other.mode_;
  library_ = other.library_;
  return *this;
}

GPeripheralProxy::~GPeripheralProxy() { ReleaseAddOn(); }

QV_PERSISTENT_KIND_DEFINE(GPeripheralProxy, GPeripheral, GPeripheralProxyClassId)

int GPeripheralProxy::Matches(const MPersistentObject* other) const {
  if (other == this) return 1;
  // The class ids must be equal, so a derived class with its own id never matches a plain proxy.
  if (other == nullptr || other->ClassId() != ClassId() || !GPeripheral::Matches(other)) return 0;
  auto* proxy = dynamic_cast<const GPeripheralProxy*>(other);
  if (proxy == nullptr) return 0;
  // The add-ons compare by identity: two proxies match only when they share the very same object.
  return library_.Matches(&proxy->library_) != 0 && createEntry_ == proxy->createEntry_ &&
                 destroyEntry_ == proxy->destroyEntry_ && kind_ == proxy->kind_ && mode_ == proxy->mode_ &&
                 addOn_.Pointee() == proxy->addOn_.Pointee()
             ? 1
             : 0;
}

void GPeripheralProxy::CreateAddOn() {
  // An existing add-on is kept, so calling this again neither loads the module nor creates a
  // second object.
  if (addOn_.Pointee() != nullptr) return;
  const std::string entry = NarrowEntryName(createEntry_);
  if (entry.empty() || library_.Load() == 0) return;
  FARPROC proc = GetProcAddress(library_.GetModule(), entry.c_str());
  if (proc == nullptr) return;
  const uint32_t words[2] = {0, 0};
  GPeripheral* created = reinterpret_cast<GAddOnCreateEntry>(proc)(words);
  // A null answer leaves addOn_ empty, so IsLoaded stays 0 and Send answers the command itself.
  if (created != nullptr) addOn_ = GCountedPtr(created);
}

void GPeripheralProxy::ReleaseAddOn() {
  if (addOn_.Pointee() == nullptr) return;
  // The object itself when the proxy was its last holder, else a clone
  // for the module to destroy while the others keep theirs.
  auto* taken = static_cast<GPeripheral*>(addOn_.TakePointee(nullptr));
  const std::string entry = NarrowEntryName(destroyEntry_);
  FARPROC proc = nullptr;
  // IsLoaded, not Load: a release never loads a module just to find its destroy entry.
  if (!entry.empty() && library_.IsLoaded() != 0) proc = GetProcAddress(library_.GetModule(), entry.c_str());
  if (proc != nullptr) {
    GPeripheral* const slot = taken;
    reinterpret_cast<GAddOnDestroyEntry>(proc)(&slot);
  } else {
    // A module without a destroy entry cannot take the object back; it is
    // deleted here so that nothing leaks.
    delete taken;
  }
  // Runs on both paths, pairing the Load that CreateAddOn made.
  library_.Unload();
}

GCountedPtr GPeripheralProxy::Send(GCommand* command) {
  if (GPeripheral* addOn = GetAddOn(); addOn != nullptr && library_.IsLoaded() != 0) {
    // The extra reference keeps the add-on alive if the command makes the proxy release or replace
    // it during Send.
    GCountedPtr keep(addOn_);
    return addOn->Send(command);
  }
  // Outside per-command mode, with no live add-on, the answer is the command itself.
  if (mode_ != kAddOnsPerCommand) return GCountedPtr(command);
  // Starts as the command, so a failed create still answers it; ReleaseAddOn then returns at once
  // when nothing was created.
  GCountedPtr result(command);
  CreateAddOn();
  if (GPeripheral* addOn = GetAddOn(); addOn != nullptr && library_.IsLoaded() != 0) result = addOn->Send(command);
  ReleaseAddOn();
  return result;
}

// A read releases the current add-on first and creates a new one from the
// restored module and names; the stored add-on reference is read and kept
// aside (storedAddOn_): only an object the module made can go back to its
// destroy entry.
template <typename Archive>
void GPeripheralProxy::Members(Archive& archive) {
  if (!MStored::Going(archive)) return;
  archive.Version(ClassVersion());
  if constexpr (Archive::kReading) {
    if (!archive.Ok()) return;
    ReleaseAddOn();
    if (!MStored::Into(archive, library_)) return;
    int32_t mode = kNoAddOns;
    int32_t kind = kAddOnNone;
    // Mode and kind go into locals so that a failed read leaves mode_ and kind_ as they were.
    archive(createEntry_, destroyEntry_, mode, kind);
    if (!archive.Ok()) return;
    mode_ = mode;
    kind_ = kind;
    // Drops the previous restore's reference before the new one is read.
    storedAddOn_.Assign(GCountedPtr());
    MStored::Held<GPeripheral>(archive, storedAddOn_);
    CreateAddOn();
  } else {
    archive.Embedded(library_);
    archive(createEntry_, destroyEntry_, mode_, kind_);
    // The written reference is null when the proxy holds no add-on.
    archive.Pointer(addOn_.Pointee());
  }
}

RW_STORED_MEMBERS_DEFINE(GPeripheralProxy, GPeripheral)

RWCollectable* GPeripheralProxyCreate() { return new GPeripheralProxy; }
