// A fixture of the module tests that print on a printer of the sample
// family, changed in one point: the sample data file rewritten with the
// test's edit, the printer added to the stand-in, the module loaded with
// dlopen as its own UI provider (whose UI calls do nothing) and the printer
// opened; its DEVMODE as the module hands it out, and a one-page job run
// through the module's document events on a recording context. Needs the
// module tests' QV_SAMPLE_MODEL_FILE and QV_MODULE_FILE.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/GPeripheral.h"
#include "support/shared/LoadedModule.h"
#include "support/shared/SampleModelEdit.h"
#include "win32/DevMode.h"
#include "win32/DriverUI.h"
#include "win32/Gdi.h"
#include "win32/Module.h"
#include "win32/Spooler.h"
#include "w32test/Testing.h"

#if defined(QV_SAMPLE_MODEL_FILE) && defined(QV_MODULE_FILE)

namespace qvtest {

class SampleModuleTest : public ::testing::Test {
 protected:
  static constexpr size_t kDevModeSize = 1172;
  // Document events, as the platform numbers them.
  static constexpr INT kCreateDcPre = 1, kCreateDcPost = 2, kStartDoc = 5, kStartPage = 6, kEndPage = 7,
                       kEndDoc = 8, kDeleteDc = 10, kEndDocPost = 12, kStartDocPost = 13;
  using DocumentPropertiesProc = LONG (*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*, DWORD);
  using DocumentEventProc = INT (*)(HANDLE, HDC, INT, ULONG, LPVOID, ULONG, LPVOID);
  using PrinterEventProc = BOOL (*)(LPWSTR, INT, DWORD, LPARAM);

  explicit SampleModuleTest(const char16_t* printer) : printerName_(printer) {}

  void SetUp() override {
    w32test::Reset();
    module_ = InstallModuleEntry({{"UI_INTERFACEVERSION", w32test::Export(&Version)},
                                  {"UI_INITIALIZE", w32test::Export(&Initialize)},
                                  {"UI_DESTROY", w32test::Export(&NoOp)},
                                  {"UI_CONFIGTOSETTINGS", w32test::Export(&NoOp)},
                                  {"UI_SETTINGSTOCONFIG", w32test::Export(&NoOp)}});
  }
  void TearDown() override {
    if (printer_ != nullptr) ClosePrinter(printer_);
    loaded_.Release();
  }

  // Installs the printer on the sample model, with edit applied to it, and
  // loads the module.
  void Install(const std::function<bool(GPeripheral*)>& edit = {}) {
    std::string model = ReadHostFile(QV_SAMPLE_MODEL_FILE);
    ASSERT_GT(model.size(), 100u) << QV_SAMPLE_MODEL_FILE;
    if (edit) { ASSERT_TRUE(EditSampleModel(&model, edit)); }
    ASSERT_TRUE(w32test::PutFile(kSampleDataFile, model));
    AddSamplePrinter(printerName_, kSampleDriverDirectory, kSampleDataFile);
    ASSERT_TRUE(loaded_.Load(QV_MODULE_FILE, module_, kSampleModulePath));
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(printerName_, &printer_, &all));
  }

  // The spooler's set-up of the new printer.
  BOOL SetUpPrinter() {
    std::u16string name(printerName_);
    return loaded_.Symbol<PrinterEventProc>("DrvPrinterEvent")(name.data(), 3, 0, 0);
  }

  // DrvDocumentProperties on the printer (mode and the DEVMODE given, if
  // any): the DEVMODE it writes.
  std::vector<uint8_t> DevMode(DWORD mode, DEVMODEW* in = nullptr) {
    auto properties = loaded_.Symbol<DocumentPropertiesProc>("DrvDocumentProperties");
    std::vector<uint8_t> out(kDevModeSize, 0);
    LPWSTR name = const_cast<LPWSTR>(printerName_);
    EXPECT_EQ(properties(nullptr, printer_, name, reinterpret_cast<DEVMODEW*>(out.data()), in, mode), 1);
    return out;
  }

  // A one-page job with the DEVMODE through the module's document events
  // on a recording context of a Letter page at 600 dpi; atPageEnd sees the
  // context after the page's end.
  void PrintOnePage(std::vector<uint8_t> devMode, const std::function<void(HDC)>& atPageEnd = {}) {
    auto event = loaded_.Symbol<DocumentEventProc>("DrvDocumentEvent");
    ASSERT_NE(event, nullptr);
    HDC dc = w32test::CreateRecordingDC(w32test::DcSetup{5100, 6600, 600, 600});
    void* create[4] = {nullptr, nullptr, devMode.data(), nullptr};
    void* copy = nullptr;
    EXPECT_EQ(event(printer_, dc, kCreateDcPre, sizeof create, create, sizeof copy, &copy), 1);
    void* post[1] = {copy};
    event(printer_, dc, kCreateDcPost, sizeof post, post, 0, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"Minutes", nullptr, nullptr, 0};
    void* start[1] = {&doc};
    event(printer_, dc, kStartDoc, sizeof start, start, 0, nullptr);
    event(printer_, dc, kStartDocPost, 0, nullptr, 0, nullptr);
    event(printer_, dc, kStartPage, 0, nullptr, 0, nullptr);
    event(printer_, dc, kEndPage, 0, nullptr, 0, nullptr);
    if (atPageEnd) atPageEnd(dc);
    event(printer_, dc, kEndDoc, 0, nullptr, 0, nullptr);
    event(printer_, dc, kEndDocPost, 0, nullptr, 0, nullptr);
    event(printer_, dc, kDeleteDc, 0, nullptr, 0, nullptr);
    DeleteDC(dc);
  }

  LoadedModule loaded_;
  HINSTANCE module_ = nullptr;
  HANDLE printer_ = nullptr;

 private:
  // The module is also the UI provider the sample model names ("QVUI.DLL").
  static int Version() { return 2; }
  static int16_t Initialize(GUIData*, int16_t) { return 1; }
  static int16_t NoOp(GUIData*) { return 0; }

  const char16_t* printerName_;
};

}  // namespace qvtest

#endif  // QV_SAMPLE_MODEL_FILE && QV_MODULE_FILE
