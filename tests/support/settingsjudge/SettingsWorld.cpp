/*
 * Drives the sample printer module through its exports inside the win32 test fakes and records the
 * DEVMODEs the module hands out. Start writes the sample model, with a codec selected if one is
 * asked for, and adds the printer and any library features. It then loads the module, opens the
 * printers and runs the printer's set-up, and Use switches which printer name and handle later
 * calls address. The export wrappers and sheets append results to handedOut_, which TakeHandedOut
 * drains. JobView inside a JobViewScope rebuilds the print path's reading of a DEVMODE from the
 * model file, so settings can be listed, edited, repacked in earlier framing or printed through
 * qvhost.
 */
#include "support/settingsjudge/SettingsWorld.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <fstream>
#include <iterator>

#include "driver/DevmodePrivateArea.h"
#include "driver/GSettingValue.h"
#include "host/HostModule.h"
#include "host/PrintCommand.h"
#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GLZWCompressor.h"
#include "model/GPersistOutStream.h"
#include "rw/RWPersistence.h"
#include "support/shared/StoredPrinterObject.h"
#include "model/GPersistInStream.h"
#include "model/GResourceMappingList.h"
#include "model/GSettingQuery.h"
#include "model/GValueAttribute.h"
#include "pdl/GPrintSide.h"
#include "support/shared/FakeConfigLibrary.h"
#include "support/shared/LoadedModule.h"
#include "support/shared/ModuleExportTypes.h"
#include "support/shared/SampleModelEdit.h"
#include "win32/CompStui.h"
#include "win32/DevMode.h"
#include "win32/DriverUI.h"
#include "win32/Module.h"
#include "win32/Spooler.h"
#include "winnt40/GNT40DriverSettings.h"
#include "winnt40/GNT40OSFactory.h"
#include "winnt40/GNT40PrinterDevMode.h"

namespace qvtest {

using namespace exports;

namespace {

// Each byte is widened to one char16_t, so only ASCII text keeps its meaning.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::string TempPath(const std::string& name) {
  // The process id in the name keeps test processes running side by side from sharing temporary
  // files.
  return ::testing::TempDir() + "qv_settings_judge_" + std::to_string(getpid()) + "_" + name;
}

bool WriteHostFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The stream's state after writing is false when opening or writing failed.
  return static_cast<bool>(out);
}

// The driver's settings base as the print path of a job has it (the host's
// copy of the driver, as qvhost print makes a job's settings): the device
// model of the sample file, the DEVMODE and the printer's data joined.
class JobView : public GNT40DriverSettings {
 public:
  JobView(HANDLE printer, const std::u16string& name) : printer_(printer) {
    // The view answers with the active printer's name, the sample driver's name and the port
    // "FILE:".
    SetNames(RWWString(name.c_str()), RWWString(kSampleDriverName), RWWString(u"FILE:"));
    RefreshAppFlags();
  }
  HANDLE GetPrinterHandle() override { return printer_; }
  void* GetRenderObject() override { return nullptr; }
  void* GetDriverObject() override { return nullptr; }
  void Release() override {}
  GPrinterKey* GetPrinterKey() override { return nullptr; }

  // The device model and the mapping lists of the model file.
  bool LoadModel(const std::string& bytes) {
    // root stays null unless the stream over the model bytes is good and the read gives an object.
    GPersistInStream stream(bytes.data(), bytes.size(), 1);
    MPersistentObject* root = nullptr;
    if (RWVirtualInStream* in = stream.GetStream(); in != nullptr && in->Good())
      MPersistentObject::ReadPersistentObject(*in, root);
    if (root == nullptr) return false;
    // The wanted children are removed from the root and handed to the setters before `owned`
    // deletes the root with whatever is left.
    std::unique_ptr<MPersistentObject> owned(root);
    SetDeviceModel(root->RemoveChildById(GFeatureIds::kDeviceModelRoot));
    SetPaperMappings(root->RemoveChildById(GFeatureIds::kPaperMappingList));
    SetSourceMappings(root->RemoveChildById(GFeatureIds::kSourceMappingList));
    MPersistentObject* capabilities = root->RemoveChildById(GFeatureIds::kDeviceCapabilityMappings);
    // A model without capability mappings gets an empty list carrying that id, so the setter never
    // receives null.
    SetCapabilityMappings(capabilities != nullptr ? capabilities
                                                  : new GResourceMappingList(GFeatureIds::kDeviceCapabilityMappings));
    // The load counts as good only when the joined model lets FindPrinter find a printer.
    return FindPrinter() != nullptr;
  }

 private:
  HANDLE printer_;
};

// The print side of the host composed for one look at the job's settings,
// as qvhost print composes it for a job.
class JobViewScope {
 public:
  // factory_ is declared before scope_, so it is built before the scope takes its address and
  // destroyed after the scope.
  JobViewScope() : scope_(Services(&factory_)) {}
  static GUpwardServices Services(GOSFactory* factory) {
    GUpwardServices services;
    services.factory = factory;
    return services;
  }

 private:
  GNT40OSFactory factory_;
  GPrintSide::Scope scope_;
};

}  // namespace

SettingsWorld::SettingsWorld() {
  pageFile_ = TempPath("page.txt");
  // A one-page drawing file that Print passes as the job's page file.
  WriteHostFile(pageFile_, "page\nrectangle 72 72 144 72\n");
}

SettingsWorld::~SettingsWorld() {
  // The module and handles are released before the temporary files go.
  Stop();
  std::remove(pageFile_.c_str());
  if (!modelFile_.empty()) std::remove(modelFile_.c_str());
}

template <class Proc>
Proc SettingsWorld::Entry(const char* name) const {
  // Null when no module is loaded. Callers invoke the result directly, so they must run only after
  // Start succeeded.
  return module_ != nullptr ? reinterpret_cast<Proc>(GetProcAddress(module_, name)) : nullptr;
}

bool SettingsWorld::Start(int codec, const std::vector<LibraryFeature>& library, std::string* why,
                          const std::u16string& name) {
  Stop();
  // The fakes and the handed-out list are reset so that each sequence starts from an empty world.
  w32test::Reset();
  handedOut_.clear();
  codec_ = codec;
  // One printer, named kPrinter when no name is given; its handle stays null until LoadModule
  // opens it.
  names_ = {name.empty() ? std::u16string(kPrinter) : name};
  handles_ = {nullptr};
  active_ = 0;
  name_ = names_[0];
  std::string model = ReadHostFile(QV_SAMPLE_MODEL_FILE);
  // A file shorter than 100 bytes counts as unreadable. The comma expression sets the reason and
  // returns false.
  if (model.size() < 100) return *why = "cannot read the sample model " + std::string(QV_SAMPLE_MODEL_FILE), false;
  if (codec != 0 && !SelectCodecMode(&model, codec)) return *why = "cannot select the codec in the sample model", false;
  if (modelFile_.empty()) modelFile_ = TempPath("model.dat");
  if (!WriteHostFile(modelFile_, model)) return *why = "cannot write " + modelFile_, false;
  // The model goes both to a host file, which the job view and Print read, and into the fake file
  // system as the printer's data file.
  if (!w32test::PutFile(kSampleDataFile, model)) return *why = "cannot put the sample model", false;
  AddSamplePrinter(name_.c_str(), kSampleDriverDirectory, kSampleDataFile);
  if (!library.empty()) {
    InstallFakeConfigLibrary(kSampleDriverDirectory);
    // A library lists features in both contexts; the printer's job defaults
    // are read only after its installed options.
    bool physical = false, printing = false;
    for (const LibraryFeature& f : library) {
      std::map<std::u16string, std::u16string> attributes;
      if (f.locked) attributes[u"lock"] = u"TRUE";
      SetDMCFeature(Wide(f.path), Wide(f.option), attributes);
      // compare(0, 9, ...) tests the path prefix. A context that none of the features name gets
      // one default feature below.
      physical = physical || f.path.compare(0, 9, "physical/") == 0;
      printing = printing || f.path.compare(0, 9, "printing/") == 0;
    }
    if (!physical) SetDMCFeature(u"physical/DuplexUnit", u"Installed");
    if (!printing) SetDMCFeature(u"printing/Copies", u"1");
  }
  if (!LoadModule(why)) return false;
  // The export takes a non-const name pointer, so a writable copy is passed; the later wrappers do
  // the same.
  std::u16string setUp(name_);
  if (Entry<PrinterEventProc>("DrvPrinterEvent")(setUp.data(), 3, 0, 0) != TRUE) {
    *why = "the printer's set-up failed";
    return false;
  }
  Record("printer after set-up", PrinterDevMode());
  return true;
}

bool SettingsWorld::AddPrinter(const std::u16string& name, std::string* why) {
  if (module_ == nullptr || name.empty()) return *why = "no module to set the second printer up with", false;
  AddSamplePrinter(name.c_str(), kSampleDriverDirectory, kSampleDataFile);
  names_.push_back(name);
  handles_.push_back(nullptr);
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(name.c_str(), &handles_.back(), &all)) return *why = "cannot open the second printer", false;
  const int was = active_;
  // The new printer is made active during its set-up so that Record tags its DEVMODE with its
  // name. The previous printer is restored whether or not set-up succeeded.
  Use(static_cast<int>(names_.size()) - 1);
  std::u16string setUp(name);
  const bool set = Entry<PrinterEventProc>("DrvPrinterEvent")(setUp.data(), 3, 0, 0) == TRUE;
  if (set) Record("printer after set-up", PrinterDevMode());
  Use(was);
  if (!set) *why = "the second printer's set-up failed";
  return set;
}

void SettingsWorld::Use(int which) {
  // An index out of range is ignored and leaves the active printer as it was.
  if (which < 0 || static_cast<size_t>(which) >= names_.size()) return;
  active_ = which;
  name_ = names_[static_cast<size_t>(which)];
  printer_ = handles_[static_cast<size_t>(which)];
}

bool SettingsWorld::LoadModule(std::string* why) {
  // The module path is mapped to the built module file and the resources are added before
  // LoadLibraryW runs.
  w32host::SetModuleImage(kSampleModulePath, QV_MODULE_FILE);
  HostModule::AddResourceLibrary(HostModule::Resources::kWithPictures);
  module_ = LoadLibraryW(kSampleModulePath);
  if (module_ == nullptr) {
    *why = "cannot load the module (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  // Every known printer is reopened, so after Reload both printers' handles are fresh and printer_
  // follows active_.
  for (size_t i = 0; i < names_.size(); ++i) {
    if (!OpenPrinterW(names_[i].c_str(), &handles_[i], &all)) {
      *why = "cannot open the printer";
      return false;
    }
  }
  printer_ = handles_[static_cast<size_t>(active_)];
  return true;
}

void SettingsWorld::ClosePrinters() {
  for (HANDLE& h : handles_) {
    if (h != nullptr) ClosePrinter(h);
    // Handles are nulled so that a later Stop or the destructor does not close them a second time.
    h = nullptr;
  }
  printer_ = nullptr;
}

bool SettingsWorld::Reload(std::string* why) {
  ClosePrinters();
  if (module_ != nullptr) FreeLibrary(module_);
  module_ = nullptr;
  LetKeeperGo(kSampleModulePath, 0);
  return LoadModule(why);
}

void SettingsWorld::Stop() {
  ClosePrinters();
  if (module_ != nullptr) {
    FreeLibrary(module_);
    LetKeeperGo(kSampleModulePath, 0);
  }
  module_ = nullptr;
}

// ---- The exports ----

LONG SettingsWorld::DocumentProperties(SettingsBytes* out, SettingsBytes* in, DWORD mode) {
  // The output is a zeroed buffer of kDevModeSize bytes, replaced on each call.
  out->assign(kDevModeSize, 0);
  std::u16string name(name_);
  const LONG r = Entry<DocumentPropertiesProc>("DrvDocumentProperties")(
      nullptr, printer_, name.data(), AsDevMode(*out), in != nullptr ? AsDevMode(*in) : nullptr, mode);
  // Only a call that returns 1 and copies or updates a DEVMODE is recorded.
  if (r == 1 && (mode & (DM_COPY | DM_UPDATE)) != 0) Record("DrvDocumentProperties", *out);
  return r;
}

bool SettingsWorld::DriverDefaults(SettingsBytes* out) {
  out->assign(kDevModeSize, 0);
  LONG size = static_cast<LONG>(kDevModeSize);
  std::u16string name(name_);
  // A null input with CDM_DRIVER_DEFAULT asks for the driver's defaults; size carries the buffer
  // length in and the needed length out.
  if (Entry<ConvertDevModeProc>("DrvConvertDevMode")(name.data(), nullptr, AsDevMode(*out), &size,
                                                       CDM_DRIVER_DEFAULT) != TRUE)
    return false;
  Record("DrvConvertDevMode(CDM_DRIVER_DEFAULT)", *out);
  return true;
}

bool SettingsWorld::Convert(SettingsBytes in, SettingsBytes* out) {
  SettingsBytes defaults;
  if (!DriverDefaults(&defaults)) return false;
  handedOut_.pop_back();  // the buffer converted into, not a DEVMODE of the case
  *out = defaults;
  LONG size = static_cast<LONG>(kDevModeSize);
  std::u16string name(name_);
  // A short input is padded with zeros up to kDevModeSize.
  in.resize(std::max(in.size(), kDevModeSize), 0);
  if (Entry<ConvertDevModeProc>("DrvConvertDevMode")(name.data(), AsDevMode(in), AsDevMode(*out), &size,
                                                       CDM_CONVERT) != TRUE)
    return false;
  Record("DrvConvertDevMode(CDM_CONVERT)", *out);
  return true;
}

SettingsWorld::ShortConversion SettingsWorld::ConvertShort(SettingsBytes in, LONG given) {
  ShortConversion c;
  constexpr uint8_t kGuard = 0xA5;
  // The output is 64 bytes longer than a DEVMODE and filled with the guard byte. Any changed byte
  // at or after `given` marks an overrun: given 100 checks bytes 100 onward, and a negative size
  // checks from 0.
  SettingsBytes out(kDevModeSize + 64, kGuard);
  LONG size = given;
  std::u16string name(name_);
  in.resize(std::max(in.size(), kDevModeSize), 0);
  // Clearing the last error first makes c.error reflect only this call.
  SetLastError(0);
  c.answer = Entry<ConvertDevModeProc>("DrvConvertDevMode")(name.data(), AsDevMode(in), AsDevMode(out), &size, CDM_CONVERT) == TRUE;
  c.error = GetLastError();
  c.needed = size;
  for (size_t i = static_cast<size_t>(std::max<LONG>(given, 0)); i < out.size(); ++i) c.overrun = c.overrun || out[i] != kGuard;
  return c;
}

LONG SettingsWorld::Capability(WORD index, SettingsBytes* dm, std::vector<uint8_t>* output) {
  std::u16string name(name_);
  auto capabilities = Entry<DeviceCapabilitiesProc>("DrvDeviceCapabilities");
  DEVMODEW* devMode = dm != nullptr ? AsDevMode(*dm) : nullptr;
  // With no output buffer the export is asked only for the count of entries.
  return capabilities(printer_, name.data(), index, output != nullptr ? output->data() : nullptr, devMode);
}

std::vector<int> SettingsWorld::Words(WORD index, SettingsBytes* dm) {
  const LONG count = Capability(index, dm);
  // Counts of zero or less, or above 4096, give an empty list. Each entry is a 16-bit word, so the
  // buffer holds count*2 bytes.
  if (count <= 0 || count > 4096) return {};
  std::vector<uint8_t> output(static_cast<size_t>(count) * 2, 0);
  Capability(index, dm, &output);
  std::vector<int> words;
  for (LONG i = 0; i < count; ++i) words.push_back(Word(output.data(), static_cast<size_t>(i) * 2));
  return words;
}

std::vector<std::u16string> SettingsWorld::Names(WORD index, size_t width, SettingsBytes* dm) {
  const LONG count = Capability(index, dm);
  if (count <= 0 || count > 4096) return {};
  // Each name takes `width` 16-bit characters, so width 64 and count 3 need 384 bytes. A name ends
  // at its first zero or after `width` characters.
  std::vector<uint8_t> output(static_cast<size_t>(count) * width * 2, 0);
  Capability(index, dm, &output);
  std::vector<std::u16string> names;
  for (LONG i = 0; i < count; ++i) {
    std::u16string text;
    for (size_t c = 0; c < width; ++c) {
      const char16_t ch = Word(output.data(), (static_cast<size_t>(i) * width + c) * 2);
      if (ch == 0) break;
      text.push_back(ch);
    }
    names.push_back(text);
  }
  return names;
}

std::vector<std::pair<int, int>> SettingsWorld::Resolutions(SettingsBytes* dm) {
  const LONG count = Capability(DC_ENUMRESOLUTIONS, dm);
  if (count <= 0 || count > 4096) return {};
  // Each entry is two 32-bit little-endian values in 8 bytes. The dword lambda assembles them low
  // byte first, so 2C 01 00 00 gives 300.
  std::vector<uint8_t> output(static_cast<size_t>(count) * 8, 0);
  Capability(DC_ENUMRESOLUTIONS, dm, &output);
  std::vector<std::pair<int, int>> pairs;
  for (LONG i = 0; i < count; ++i) {
    const uint8_t* entry = output.data() + static_cast<size_t>(i) * 8;
    auto dword = [](const uint8_t* p) { return static_cast<int>(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24); };
    pairs.emplace_back(dword(entry), dword(entry + 4));
  }
  return pairs;
}

bool SettingsWorld::Query(const SettingsBytes& dm, std::u16string* reason) {
  return QueryPrint(Entry<DevQueryPrintExProc>("DevQueryPrintEx"), printer_, dm, reason);
}

LONG SettingsWorld::DocumentSheet(SettingsBytes* in, std::map<UINT, std::vector<w32test::DialogAction>> pages, bool ok,
                                  SettingsBytes* out) {
  // An application opens it, not the printers folder.
  w32test::SetProcessImagePath(u"C:\\Program Files\\Writer\\WRITER.EXE");
  // The page actions and the sheet's result are queued before the export opens the sheet, which
  // consumes them.
  w32host::QueueSheetPageActions(std::move(pages));
  w32test::QueueSheetResult(ok ? CPSUI_OK : CPSUI_CANCEL);
  SettingsBytes written(kDevModeSize, 0);
  std::u16string name(name_);
  // DM_IN_BUFFER is set only when an input DEVMODE is given. The result is kept and recorded only
  // when the export returns 1.
  const DWORD mode = DM_PROMPT | DM_COPY | (in != nullptr ? DM_IN_BUFFER : 0);
  const LONG r = Entry<DocumentPropertiesProc>("DrvDocumentProperties")(
      nullptr, printer_, name.data(), AsDevMode(written), in != nullptr ? AsDevMode(*in) : nullptr, mode);
  if (r == 1) {
    *out = written;
    Record("document sheet OK", written);
  }
  return r;
}

BOOL SettingsWorld::DeviceSheet(std::map<UINT, std::vector<w32test::DialogAction>> pages, bool ok) {
  // The printers folder opens it.
  w32test::SetProcessImagePath(u"C:\\WINNT\\EXPLORER.EXE");
  w32host::QueueSheetPageActions(std::move(pages));
  w32test::QueueSheetResult(ok ? CPSUI_OK : CPSUI_CANCEL);
  const BOOL r = Entry<PrinterPropertiesProc>("PrinterProperties")(nullptr, printer_);
  // The printer's stored DEVMODE is recorded whatever the sheet's result and the export's answer.
  Record("printer after the device sheet", PrinterDevMode());
  return r;
}

SettingsBytes SettingsWorld::PrinterDevMode() const {
  // A copy of the DEVMODE the fake spooler stores for the active printer.
  const std::vector<BYTE> stored = w32test::PrinterDevMode(name_.c_str());
  return SettingsBytes(stored.begin(), stored.end());
}

bool SettingsWorld::StorePrinterDevMode(SettingsBytes dm) {
  PRINTER_INFO_2W info{};
  info.pDevMode = AsDevMode(dm);
  // dm is taken by value, so pDevMode points into this copy; only pDevMode is set in the level-2
  // info.
  return SetPrinterW(printer_, 2, reinterpret_cast<LPBYTE>(&info), 0) == TRUE;
}

size_t SettingsWorld::MessageCount() const { return w32test::MessageBoxes().size(); }

// ---- The print path's side ----

std::unique_ptr<MPersistentObject> SettingsWorld::JobSettings(const SettingsBytes* dm) {
  // Each print-path call builds a fresh scope and view and rereads the model file, so nothing
  // carries over between calls.
  JobViewScope scope;
  JobView view(printer_, name_);
  if (!view.LoadModel(ReadHostFile(modelFile_.c_str()))) return nullptr;
  // With a null dm the view loads no DEVMODE. A load that answers 0 gives null, and otherwise the
  // caller owns the returned settings.
  SettingsBytes copy = dm != nullptr ? *dm : SettingsBytes();
  if (view.LoadDevMode(dm != nullptr ? AsDevMode(copy) : nullptr) == 0) return nullptr;
  return std::unique_ptr<MPersistentObject>(view.GetDocumentSettings());
}

std::vector<int32_t> SettingsWorld::PrivateSettingIds(const SettingsBytes& dm) {
  JobViewScope scope;
  JobView view(printer_, name_);
  if (!view.LoadModel(ReadHostFile(modelFile_.c_str()))) return {};
  SettingsBytes copy = dm;
  if (view.LoadDevMode(AsDevMode(copy)) == 0 || view.GetDevModeObject() == nullptr) return {};
  std::vector<int32_t> ids;
  // std::function lets the lambda recurse. It gathers the ids of value attributes with a positive
  // feature id at any depth, which are then sorted and deduplicated.
  std::function<void(MPersistentObject*)> walk = [&](MPersistentObject* object) {
    GSettingQuery::ForEachChild(object, [&](MPersistentObject* child) {
      if (dynamic_cast<GValueAttribute*>(child) != nullptr && child->FeatureId() > 0) ids.push_back(child->FeatureId());
      walk(child);
    });
  };
  walk(view.GetDevModeObject()->GetSettings());
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

SettingsBytes SettingsWorld::WithPrivateSetting(const SettingsBytes& dm, int32_t id, int16_t value, bool raw) {
  return WithPrivateEdit(dm, raw, [&](MPersistentObject* settings) {
    auto* setting = dynamic_cast<GValueAttribute*>(GSettingValue::Find(settings, id));
    // An id that is not found, or a setting that is not a value attribute, makes the edit fail, so
    // the result is empty.
    if (setting == nullptr) return false;
    setting->SetValue(value);
    return true;
  });
}

SettingsBytes SettingsWorld::WithPrivateEdit(const SettingsBytes& dm, bool raw,
                                             const std::function<bool(MPersistentObject*)>& edit) {
  JobViewScope scope;
  JobView view(printer_, name_);
  if (!view.LoadModel(ReadHostFile(modelFile_.c_str()))) return {};
  SettingsBytes copy = dm;
  if (view.LoadDevMode(AsDevMode(copy)) == 0 || view.GetDevModeObject() == nullptr) return {};
  GNT40PrinterDevMode* object = view.GetDevModeObject();
  // An edit that answers false gives empty bytes, just as a failed model or DEVMODE load does.
  if (!edit(object->GetSettings())) return {};
  if (raw) {
    // Packed as it is into a copy of dm: no settling, no check.
    SettingsBytes out = dm;
    out.resize(std::max(out.size(), kDevModeSize), 0);
    const int length = object->WritePrivate(AsDevMode(out), object->GetSettings());
    if (length <= 0) return {};
    // WritePrivate's length is stored as a word at the settings-length offset of the copy.
    PutWord(out, DevmodePrivateArea::kSettingsLengthOffset, static_cast<uint16_t>(length));
    return out;
  }
  // Without raw the object repacks its settings, and the answer is the first kDevModeSize bytes of
  // its buffer.
  if (object->SetSettings(nullptr) == 0) return {};
  const auto* bytes = reinterpret_cast<const uint8_t*>(object->GetBuffer());
  return SettingsBytes(bytes, bytes + kDevModeSize);
}

PrintedJob SettingsWorld::Print(const SettingsBytes& dm, const std::string& language) {
  PrintedJob job;
  job.language = language;
  const std::string out = TempPath("job." + language);
  // The output file is removed before the job, so a stale file cannot be read back, and again
  // after its bytes are read.
  std::remove(out.c_str());
  qvhost::PrintRequest request;
  request.printerName = name_;
  request.driverName = kSampleDriverName;
  request.printer = printer_;
  request.devMode = dm;
  request.modelFile = modelFile_;
  request.pageFile = pageFile_;
  request.language = language;
  request.document = "Settings judge";
  request.out = out;
  // The job uses the same model file, page file and active printer handle as the rest of the
  // world.
  const qvhost::PrintStatus status = qvhost::Print(request);
  job.status = status.status;
  job.message = status.message;
  job.bytes = ReadHostFile(out.c_str());
  std::remove(out.c_str());
  return job;
}

bool SettingsWorld::ChangeLibrary(const LibraryFeature& feature, bool install) {
  if (install) {
    // Unlike Start, the given feature is set after the default of a missing context.
    if (InstallFakeConfigLibrary(kSampleDriverDirectory) == nullptr) return false;
    // A library lists features in both contexts.
    if (feature.path.compare(0, 9, "physical/") != 0) SetDMCFeature(u"physical/DuplexUnit", u"Installed");
    if (feature.path.compare(0, 9, "printing/") != 0) SetDMCFeature(u"printing/Copies", u"1");
  }
  std::map<std::u16string, std::u16string> attributes;
  if (feature.locked) attributes[u"lock"] = u"TRUE";
  SetDMCFeature(Wide(feature.path), Wide(feature.option), attributes);
  return true;
}

bool SettingsWorld::SetUpAgain() {
  std::u16string setUp(name_);
  // Repeats Start's set-up on the active printer without reloading the module.
  if (Entry<PrinterEventProc>("DrvPrinterEvent")(setUp.data(), 3, 0, 0) != TRUE) return false;
  Record("printer after set-up", PrinterDevMode());
  return true;
}

SettingsBytes SettingsWorld::InEarlierForm(const SettingsBytes& dm, bool lzw) {
  JobViewScope scope;
  JobView view(printer_, name_);
  if (!view.LoadModel(ReadHostFile(modelFile_.c_str()))) return {};
  SettingsBytes copy = dm;
  if (view.LoadDevMode(AsDevMode(copy)) == 0 || view.GetDevModeObject() == nullptr) return {};
  const MPersistentObject* settings = view.GetDevModeObject()->GetSettings();
  if (settings == nullptr) return {};
  // The framing, as every driver before the compact codec wrote it.
  std::vector<uint8_t> plain(4096);
  GPersistOutStream holder(plain.data(), plain.size(), 1);
  if (holder.GetStream() == nullptr) return {};
  RWWriteObjectPointer(*holder.GetStream(), settings);
  holder.GetStream()->Flush();
  if (!holder.GetStream()->Good() || holder.Tell() <= 0) return {};
  const size_t length = static_cast<size_t>(holder.Tell());
  // The packed settings are copied at offset kArea after kRoom bytes there are cleared, so
  // leftovers past the new length read as zero; the packed length goes as a word at 266.
  constexpr size_t kArea = 270, kRoom = 902;
  // Packed output must fit kRoom bytes, and the serialised settings must fit the 4096-byte plain
  // buffer, or the result is empty.
  std::vector<uint8_t> packed(kRoom);
  size_t packedLength = 0;
  if (lzw) {
    GLZWCompressor coder;
    GMemoryByteSource source(plain.data(), length);
    GMemoryByteSink sink(packed.data(), packed.size());
    // The LZW coder must answer 1 and its sink must not have failed.
    if (coder.Compress(source, sink) != 1 || sink.Failed()) return {};
    packedLength = sink.Length();
  } else {
    uLongf room = static_cast<uLongf>(packed.size());
    // room carries the space in and the packed length out; output that does not fit makes compress
    // fail, giving empty bytes.
    if (compress(packed.data(), &room, plain.data(), static_cast<uLong>(length)) != Z_OK) return {};
    packedLength = room;
  }
  SettingsBytes out = dm;
  out.resize(std::max(out.size(), kDevModeSize), 0);
  std::fill(out.begin() + kArea, out.begin() + kArea + kRoom, 0);
  std::copy(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packedLength), out.begin() + kArea);
  PutWord(out, 266, static_cast<uint16_t>(packedLength));
  return out;
}

int SettingsWorld::StoreGroupsInPortableForm() {
  // Each group is serialised and written as REG_BINARY chunks of at most 248 bytes, then its chunk
  // count goes under the group's own name. A 600-byte group makes chunks of 248, 248 and 104 and a
  // count of 3.
  constexpr size_t kChunk = 248;
  int stored = 0;
  for (const char16_t* name : {u"365", u"366", u"368", u"QuicksetPool"}) {
    std::unique_ptr<MPersistentObject> object = StoredObject(name_, name);
    // Groups with no stored object, or whose serialisation fails, are skipped, and the return
    // counts only the groups written.
    if (object == nullptr) continue;
    std::vector<unsigned char> buffer(65536);
    GPersistOutStream out(buffer.data(), buffer.size(), 0);
    if (out.GetStream() == nullptr) continue;
    RWWriteObjectPointer(*out.GetStream(), object.get());
    out.GetStream()->Flush();
    if (!out.GetStream()->Good() || out.Tell() <= 0) continue;
    const size_t size = static_cast<size_t>(out.Tell());
    DWORD count = 0;
    for (size_t at = 0; at < size; at += kChunk, ++count) {
      const std::u16string chunk = StoredChunkName(name, count);
      SetPrinterDataW(printer_, const_cast<LPWSTR>(chunk.c_str()), REG_BINARY, buffer.data() + at,
                      static_cast<DWORD>(std::min(kChunk, size - at)));
    }
    SetPrinterDataW(printer_, const_cast<LPWSTR>(name), REG_DWORD, reinterpret_cast<BYTE*>(&count), sizeof count);
    ++stored;
  }
  return stored;
}

BOOL SettingsWorld::UpgradePrinter() {
  std::u16string name(name_), old(u"C:\\WINNT\\system32\\spool\\drivers\\w32x86\\2\\OLD");
  // The level-1 upgrade info points at writable copies of the printer's name and the old driver
  // directory.
  DRIVER_UPGRADE_INFO_1 info{name.data(), old.data()};
  return Entry<UpgradePrinterProc>("DrvUpgradePrinter")(1, &info);
}

std::vector<HandedOut> SettingsWorld::TakeHandedOut() {
  std::vector<HandedOut> taken;
  // The swap hands over the records and leaves the list empty for the next case.
  taken.swap(handedOut_);
  return taken;
}

void SettingsWorld::Record(const std::string& path, const SettingsBytes& bytes) {
  // Each record keeps its label, its bytes and the name of the printer active at the time.
  handedOut_.push_back({path, bytes, name_});
}

std::vector<std::string> SettingsWorld::LibraryExports() const {
  std::vector<std::string> exported;
  // Each export of the fake library is given as "path=option" in UTF-8.
  for (const auto& [path, option] : FakeDMC().exports)
    exported.push_back(w32test::Utf16ToUtf8(path.data(), path.size()) + "=" +
                       w32test::Utf16ToUtf8(option.data(), option.size()));
  return exported;
}

void SettingsWorld::OfferFactoryContexts(const std::vector<LibraryFeature>& features) {
  // A library lists features in both contexts: the export of the printing
  // context follows that of the physical one.
  bool physical = false, printing = false;
  for (const LibraryFeature& f : features) {
    // Features are set under the "factory/" prefix, and a missing context gets its default with
    // the same prefix.
    SetDMCFeature(Wide("factory/" + f.path), Wide(f.option));
    physical = physical || f.path.compare(0, 9, "physical/") == 0;
    printing = printing || f.path.compare(0, 9, "printing/") == 0;
  }
  if (!physical) SetDMCFeature(u"factory/physical/DuplexUnit", u"Installed");
  if (!printing) SetDMCFeature(u"factory/printing/Copies", u"1");
}

}  // namespace qvtest
