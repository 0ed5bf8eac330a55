// qv_module_start: a process that starts the module and does nothing else,
// the figure a `qvhost` command's whole-process time is compared with. It
// puts the sample model and a printer into the stand-in, loads and attaches
// the module as the host does, asks one question that opens the printer's
// driver object (which reads the model), and lets the module go. Measured
// from outside (hyperfine, or /usr/bin/time in a loop); it prints nothing.
#include <fstream>
#include <iterator>
#include <string>

#include "w32host/Administration.h"
#include "win32/DevMode.h"
#include "win32/File.h"
#include "win32/Module.h"
#include "win32/Spooler.h"

namespace {

constexpr const char16_t* kDirectory = u"C:\\WINNT\\System32\\spool\\DRIVERS\\W32X86\\2";
constexpr const char16_t* kModulePath = u"C:\\WINNT\\System32\\spool\\DRIVERS\\W32X86\\2\\QVUI.DLL";
constexpr const char16_t* kDataFile = u"C:\\WINNT\\System32\\spool\\DRIVERS\\W32X86\\2\\QUARRIN.DAT";
constexpr const char16_t* kPrinter = u"Quarrin 4700";
constexpr WORD kDcVersion = 10;

using DeviceCapabilitiesProc = LONG (*)(HANDLE, LPWSTR, WORD, LPVOID, DEVMODEW*);

}  // namespace

int main() {
  std::ifstream file(QV_SAMPLE_MODEL_FILE, std::ios::binary);
  const std::string model((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (model.empty() || !w32host::PutFile(kDataFile, model)) return 1;
  w32host::PrinterSetup setup;
  setup.name = kPrinter;
  setup.driverName = kPrinter;
  setup.driverDirectory = kDirectory;
  setup.dataFile = kDataFile;
  w32host::AddPrinter(setup);
  w32host::SetModuleImage(kModulePath, QV_MODULE_FILE);
  HMODULE library = LoadLibraryW(kModulePath);
  if (library == nullptr) return 1;
  auto capabilities = reinterpret_cast<DeviceCapabilitiesProc>(GetProcAddress(library, "DrvDeviceCapabilities"));
  HANDLE printer = nullptr;
  if (capabilities == nullptr || !OpenPrinterW(kPrinter, &printer, nullptr)) return 1;
  const LONG version = capabilities(printer, const_cast<LPWSTR>(kPrinter), kDcVersion, nullptr, nullptr);
  ClosePrinter(printer);
  FreeLibrary(library);
  return version > 0 ? 0 : 1;
}
