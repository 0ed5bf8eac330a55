// The module as its own UI provider, for tests that run the property sheets
// through the module's exports on the sample printer: the module is loaded
// from its file and attached, the printers folder's and an application's
// calls open the sheets, the bridge loads the provider the sample model
// names ("QVUI.DLL", the module itself, whose UI_* exports are the real
// ones), and the pages come from the UI resource library the sample model
// names: by default one with the module's own texts and the pages'
// templates; a fixture may install another (the host's own library).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "driver/GUIServices.h"
#include "resources/DialogTemplates.h"
#include "resources/StringTable.h"
#include "support/shared/LoadedModule.h"
#include "support/shared/SheetControlScript.h"
#include "w32test/Testing.h"
#include "win32/CompStui.h"
#include "win32/DevMode.h"
#include "win32/DriverUI.h"
#include "win32/Module.h"
#include "win32/Spooler.h"

#ifdef QV_SAMPLE_MODEL_FILE

namespace qvtest {

class ModuleSheetFixture : public ::testing::Test {
 protected:
  static constexpr const char16_t* kDirectory = u"C:\\WINNT\\System32\\spool\\DRIVERS\\W32X86\\2";
  static constexpr const char16_t* kModulePath = u"C:\\WINNT\\System32\\spool\\DRIVERS\\W32X86\\2\\QVUI.DLL";
  static constexpr const char16_t* kResourcePath = u"C:\\WINNT\\System32\\spool\\DRIVERS\\W32X86\\2\\QVRS4700.DLL";
  static constexpr const char16_t* kDataFile = u"C:\\WINNT\\System32\\spool\\DRIVERS\\W32X86\\2\\QUARRIN.DAT";
  static constexpr const char16_t* kPrinter = u"Front Desk";

  // The DEVMODE's public fields the sheets write.
  static constexpr size_t kOrientationOffset = 76;
  static constexpr size_t kPaperSizeOffset = 78;
  static constexpr size_t kPaperLengthOffset = 80;
  static constexpr size_t kPaperWidthOffset = 82;
  static constexpr size_t kCopiesOffset = 86;
  static constexpr size_t kDuplexOffset = 94;

  using PrinterPropertiesProc = BOOL (*)(HWND, HANDLE);
  using PropertySheetsProc = LONG (*)(PROPSHEETUI_INFO*, LPARAM);

  void SetUp() override {
    w32test::Reset();
    Announced().clear();
    w32test::ModuleSpec self;
    self.name = kModulePath;
    self.loadCount = 1;
    self.exports["UI_INTERFACEVERSION"] = w32test::Export(&Version);
    self.exports["UI_INITIALIZE"] = w32test::Export(&Initialize);
    self.exports["UI_DESTROY"] = w32test::Export(&Destroy);
    self.exports["UI_CONFIGTOSETTINGS"] = w32test::Export(&ConfigToSettings);
    self.exports["UI_SETTINGSTOCONFIG"] = w32test::Export(&SettingsToConfig);
    module_ = reinterpret_cast<HINSTANCE>(w32test::InstallModule(self));
    ASSERT_NO_FATAL_FAILURE(InstallResourceLibrary());

    std::string model = ReadHostFile(QV_SAMPLE_MODEL_FILE);
    ASSERT_GT(model.size(), 100u) << QV_SAMPLE_MODEL_FILE;
    ASSERT_NO_FATAL_FAILURE(ChangeModel(&model));
    ASSERT_TRUE(w32test::PutFile(kDataFile, model));
    AddSamplePrinter(kPrinter, kDirectory, kDataFile);
    ASSERT_NO_FATAL_FAILURE(LoadModule());
  }

  void TearDown() override {
    w32host::SetPagePictureSink(nullptr);
    w32test::SetSheetAction({});
    if (printer_ != nullptr) ClosePrinter(printer_);
    printer_ = nullptr;
    loaded_.Release();
  }

  // A printer of the family that differs from the sample: its fixture
  // changes the driver data file here.
  virtual void ChangeModel(std::string*) {}
  // Installs the UI resource library at kResourcePath: here with the
  // module's texts and the pages' templates.
  virtual void InstallResourceLibrary() {
    w32test::ModuleSpec resources;
    resources.name = kResourcePath;
    resources.strings = ModuleStringTable();
    size_t count = 0;
    const IMAGE_RESOURCE_DIALOG* templates = DialogTemplateEntries(&count);
    resources.dialogs = w32test::DialogTemplates(templates, count);
    w32test::InstallModule(resources);
  }

  // Loads and attaches the module, takes its provider entries and opens the
  // printer.
  void LoadModule() {
    ASSERT_TRUE(loaded_.Load(QV_MODULE_FILE, module_, kModulePath));
    Entries() = {loaded_.Symbol<VersionProc>("UI_INTERFACEVERSION"), loaded_.Symbol<InitializeProc>("UI_INITIALIZE"),
                 loaded_.Symbol<DataProc>("UI_DESTROY"), loaded_.Symbol<DataProc>("UI_CONFIGTOSETTINGS"),
                 loaded_.Symbol<DataProc>("UI_SETTINGSTOCONFIG")};
    const ProviderEntries& e = Entries();
    ASSERT_TRUE(e.version && e.initialize && e.destroy && e.configToSettings && e.settingsToConfig);
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(kPrinter, &printer_, &all));
  }
  // The spooler lets the module go and loads it again: nothing of the
  // module's memory outlives this, only what the stand-in keeps.
  void ReloadModule() {
    if (printer_ != nullptr) ClosePrinter(printer_);
    printer_ = nullptr;
    loaded_.Release();
    ASSERT_NO_FATAL_FAILURE(LoadModule());
  }

  // Opens the document sheet as an application does, copying the result
  // into out and prompting the user, who answers OK; the bridge's answer.
  // With in, the sheet starts from that DEVMODE.
  LONG OpenDocumentSheet(std::vector<uint8_t>* out, std::vector<uint8_t>* in = nullptr) {
    auto sheets = loaded_.Symbol<PropertySheetsProc>("DrvDocumentPropertySheets");
    DOCUMENTPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.hPrinter = printer_;
    header.pszPrinterName = const_cast<LPWSTR>(kPrinter);
    header.pdmOut = reinterpret_cast<DEVMODEW*>(out->data());
    header.cbOut = static_cast<DWORD>(out->size());
    header.fMode = 2 | 4;  // copy the result out, prompt the user
    if (in != nullptr) {
      header.pdmIn = reinterpret_cast<DEVMODEW*>(in->data());
      header.fMode |= 8;
    }
    w32test::QueueSheetResult(CPSUI_OK);
    DWORD result = 0;
    return CommonPropertySheetUIW(nullptr, sheets, reinterpret_cast<LPARAM>(&header), &result);
  }

  // Opens the device sheet as the printers folder does, with the right to
  // change the printer; the user answers OK. The bridge's answer.
  LONG OpenDeviceSheet() {
    auto sheets = loaded_.Symbol<PropertySheetsProc>("DrvDevicePropertySheets");
    DEVICEPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.hPrinter = printer_;
    header.pszPrinterName = const_cast<LPWSTR>(kPrinter);
    w32test::QueueSheetResult(CPSUI_OK);
    DWORD result = 0;
    return CommonPropertySheetUIW(nullptr, sheets, reinterpret_cast<LPARAM>(&header), &result);
  }

  // Runs the document sheet with OK; each page of the sheet whose template
  // has a script runs it while the sheet is open. The DEVMODE out.
  std::vector<uint8_t> RunSheet(const PageScripts& scripts, std::vector<uint8_t>* in = nullptr) {
    w32test::SetSheetAction(PlayPageScripts(scripts));
    std::vector<uint8_t> out(8192);
    EXPECT_GT(OpenDocumentSheet(&out, in), 0);
    w32test::SetSheetAction({});
    return out;
  }
  // Runs the device sheet with OK and the page scripts.
  void RunDeviceSheet(const PageScripts& scripts) {
    w32test::SetSheetAction(PlayPageScripts(scripts));
    EXPECT_GT(OpenDeviceSheet(), 0);
    w32test::SetSheetAction({});
  }

  // The templates of the pages the sheets added, from the one at `from`.
  static std::vector<uintptr_t> Templates(size_t from) {
    std::vector<uintptr_t> ids;
    const auto& pages = w32test::SheetPages();
    for (size_t i = from; i < pages.size(); ++i)
      ids.push_back(reinterpret_cast<uintptr_t>(pages[i].record.pszTemplate));
    return ids;
  }

  static int16_t Field(const std::vector<uint8_t>& devmode, size_t offset) {
    return static_cast<int16_t>(devmode[offset] | (devmode[offset + 1] << 8));
  }
  static uint32_t Fields(const std::vector<uint8_t>& devmode) {
    return static_cast<uint32_t>(devmode[72] | (devmode[73] << 8) | (devmode[74] << 16) | (devmode[75] << 24));
  }
  static void SetField(std::vector<uint8_t>* devmode, size_t offset, int16_t value) {
    (*devmode)[offset] = static_cast<uint8_t>(value & 0xFF);
    (*devmode)[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
  }

  // The printer's data and its DEVMODE, as the spooler keeps them.
  using Snapshot = std::map<std::u16string, std::vector<BYTE>>;
  static Snapshot PrinterData() {
    Snapshot data;
    for (const std::u16string& name : w32test::PrinterDataNames(kPrinter)) {
      if (auto value = w32test::ReadPrinterData(kPrinter, name)) data[name] = value->data;
    }
    data[u"(DEVMODE)"] = w32test::PrinterDevMode(kPrinter);
    return data;
  }
  // The names of the values that differ between two snapshots.
  static std::string Changed(const Snapshot& before, const Snapshot& after) {
    std::string names;
    for (const auto& [name, bytes] : after) {
      const auto old = before.find(name);
      if (old == before.end() || old->second != bytes) names += Narrow(name) + " ";
    }
    for (const auto& [name, bytes] : before) {
      if (after.find(name) == after.end()) names += Narrow(name) + "(gone) ";
    }
    return names;
  }

  // What each first pass of the module's UI_INITIALIZE answered.
  static std::vector<int>& Announced() {
    static std::vector<int> announced;
    return announced;
  }

  LoadedModule loaded_;
  HINSTANCE module_ = nullptr;
  HANDLE printer_ = nullptr;

 private:
  // The module's own provider entries, reached through its exports once it
  // is loaded; the entry of the module table forwards to them.
  using InitializeProc = SHORT (*)(GUIData*, SHORT);
  using DataProc = SHORT (*)(GUIData*);
  using VersionProc = int (*)();
  struct ProviderEntries {
    VersionProc version = nullptr;
    InitializeProc initialize = nullptr;
    DataProc destroy = nullptr, configToSettings = nullptr, settingsToConfig = nullptr;
  };
  static ProviderEntries& Entries() {
    static ProviderEntries entries;
    return entries;
  }
  static int Version() { return Entries().version(); }
  static int16_t Initialize(GUIData* data, int16_t start) {
    const int16_t count = Entries().initialize(data, start);
    if (data->pages == nullptr) Announced().push_back(count);
    return count;
  }
  static int16_t Destroy(GUIData* data) { return Entries().destroy(data); }
  static int16_t ConfigToSettings(GUIData* data) { return Entries().configToSettings(data); }
  static int16_t SettingsToConfig(GUIData* data) { return Entries().settingsToConfig(data); }
};

}  // namespace qvtest

#endif  // QV_SAMPLE_MODEL_FILE
