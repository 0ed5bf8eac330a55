// qvhost: the command-line host. It plays the spooler and an application
// for the driver's user-interface module on the headless platform stand-in:
// it installs a printer of the sample device model, asks for and converts
// DEVMODEs, lists the device capabilities, runs a print job's document
// events and the property sheets. The module is loaded with dlopen and used
// through its exported entry points only. The platform's state (printers,
// printer data, forms, registry, files) is kept in a state directory
// between runs.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/DevModeView.h"
#include "host/HostModule.h"
#include "host/PngFile.h"
#include "host/PrintCommand.h"
#include "host/JobLeftovers.h"
#include "host/StateLock.h"
#include "host/Text.h"
#include "resources/ControlIds.h"
#include "resources/DialogIds.h"
#include "w32host/Administration.h"
#include "w32host/DialogActions.h"
#include "w32host/Pictures.h"
#include "win32/CompStui.h"
#include "win32/DevMode.h"
#include "win32/Dialog.h"
#include "win32/DriverUI.h"
#include "win32/File.h"
#include "win32/Gdi.h"
#include "win32/Kernel.h"
#include "win32/Module.h"
#include "win32/Spooler.h"
#include "win32/User.h"
#include "win32/Window.h"

#ifndef QV_MODULE_FILE
// Build-time defaults for the module, the sample extension and the device model; at run time the
// QVHOST_MODULE, QVHOST_SAMPLE_EXTENSION and QVHOST_MODEL variables take precedence through Env,
// and for the module and model the global --module and --model options take precedence over both.
#define QV_MODULE_FILE "libqvui.so"
#endif
#ifndef QV_SAMPLE_EXTENSION_FILE
#define QV_SAMPLE_EXTENSION_FILE "libqvsampleext.so"
#endif
#ifndef QV_SAMPLE_MODEL_FILE
#define QV_SAMPLE_MODEL_FILE "quarrin4700.dat"
#endif

namespace {

// Exit statuses.
constexpr int kOk = 0;
// These are the process's exit statuses as Usage lists them. PrintJob compares the status Print
// answers with kOk and kSubstituted, so these two must keep the values 0 and 6 that Print uses.
constexpr int kFailed = 1;       // the module answered a failure
constexpr int kUsage = 2;        // bad arguments
constexpr int kNoPrinter = 3;    // no such printer
constexpr int kFileError = 4;    // a file cannot be read or written
constexpr int kPlatformError = 5;  // the state or the module cannot be loaded
constexpr int kSubstituted = 6;    // printed, with characters no font has as the missing-glyph shape

constexpr const char* kDefaultState = ".qvhost";
// How long a command waits for another that holds its state directory.
constexpr double kDefaultLockTimeout = 60.0;
constexpr const char* kDefaultPrinter = "Quarrin 4700";
constexpr const char16_t* kDriverName = u"Quarrin 4700";
constexpr const char16_t* kDataFileName = u"QUARRIN.DAT";
constexpr const char16_t* kModuleFileName = u"QVUI.DLL";
// The sample driver extension (sheets --sample-extension) and the answer of
// its registration when the printer has it already.
constexpr const char16_t* kSampleExtensionName = u"QVSAMPLE.DLL";
// RegisterSampleExtension takes this answer as success, as it takes 0, and reports the extension
// as already registered.
constexpr DWORD kExtensionAlreadyRegistered = 13;
// The largest files read: a device model, and a DEVMODE (whose two size
// words can announce at most 128 KiB).
constexpr size_t kMaxModelFile = 64u << 20;
constexpr size_t kMaxDevModeFile = 1u << 20;

// DEVMODE modes and conversions, printer events, document events.
constexpr DWORD DM_UPDATE_MODE = 1, DM_COPY_MODE = 2, DM_PROMPT_MODE = 4, DM_IN_BUFFER_MODE = 8;
constexpr DWORD CDM_CONVERT_MODE = 1, CDM_DRIVER_DEFAULT_MODE = 4;
// The printer event Install sends right after it adds the printer.
constexpr INT kPrinterEventInitialize = 3;

using DeviceCapabilitiesProc = LONG (*)(HANDLE, LPWSTR, WORD, LPVOID, DEVMODEW*);
using DocumentPropertiesProc = LONG (*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*, DWORD);
using ConvertDevModeProc = BOOL (*)(LPWSTR, DEVMODEW*, DEVMODEW*, LONG*, DWORD);
using PrinterEventProc = BOOL (*)(LPWSTR, INT, DWORD, LPARAM);
using UpgradePrinterProc = BOOL (*)(DWORD, DRIVER_UPGRADE_INFO_1*);
using DocumentEventProc = INT (*)(HANDLE, HDC, INT, ULONG, LPVOID, ULONG, LPVOID);
using RegisterExtensionProc = DWORD (*)(LPCSTR, LPVOID, LPCSTR, int);

// A usage error, a failure and so on: the message goes to stderr.
struct Failure {
  // The exit status main returns when this Failure reaches it.
  int status;
  std::string message;
};

// The throw unwinds out of the command to the worker thread in Main, which keeps it until the
// state is saved; main then prints the message with a "qvhost: " prefix and exits with the status.
[[noreturn]] void Fail(int status, const std::string& message) { throw Failure{status, message}; }

// An unset variable and one set to the empty string both give the fallback, so QVHOST_STATE=
// behaves as if unset.
std::string Env(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != 0 ? std::string(v) : fallback;
}

// Reads in 64 KiB chunks and checks the size after each one, so a file over the limit fails having
// read at most one chunk past it; with a 1 MiB limit, a file of 1 MiB plus one byte fails on the
// chunk that crosses the limit.
std::vector<uint8_t> ReadHostFile(const std::string& path, const char* what, size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(kFileError, std::string("cannot read ") + what + " " + path);
  std::vector<uint8_t> bytes;
  char buffer[65536];
  // The read of the last, partial chunk fails, but gcount still holds its bytes, so the second
  // test keeps them; the loop ends on the first read that yields nothing.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    if (bytes.size() > limit) Fail(kFileError, std::string(what) + " " + path + " is too large");
  }
  // bad() separates a real read error from the end of the file, which also leaves the stream
  // failed when the loop ends.
  if (in.bad()) Fail(kFileError, std::string("cannot read ") + what + " " + path);
  return bytes;
}

// Any existing file is truncated. A failed open, write or flush each leaves the stream failed, so
// the one test after the flush reports all three.
void WriteHostFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.flush();
  if (!out) Fail(kFileError, "cannot write " + path);
}

// ---- Options of a command ----

struct OptionSpec {
  const char* name;  // "--printer"
  // Whether the option takes a value, either inline after '=' or as the next argument.
  bool takesValue;
};

// Parses a command's arguments against its option table. Every option keeps a list of its values,
// so a repeated option such as --set accumulates (All), while a single one answers its last value
// (Get).
class Options {
 public:
  Options(const std::string& command, const std::vector<std::string>& args, const std::vector<OptionSpec>& specs) {
    for (size_t i = 0; i < args.size(); ++i) {
      const std::string& a = args[i];
      std::string name = a, value;
      bool inlineValue = false;
      // Only an argument that begins with "--" splits, and only at its first '=';
      // "--set=dmCopies=3" gives the name --set and the value dmCopies=3.
      if (const size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
        name = a.substr(0, eq);
        value = a.substr(eq + 1);
        inlineValue = true;
      }
      const OptionSpec* spec = nullptr;
      for (const OptionSpec& s : specs)
        if (name == s.name) spec = &s;
      if (spec == nullptr) {
        // An argument that matches no spec is reported as an unknown option when it begins with
        // '-', else as an unexpected argument; no command takes positional arguments.
        Fail(kUsage, (a.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") + a + " (see qvhost " +
                         command + " --help)");
      }
      // A value option without '=' consumes the next argument whatever it is, so "--printer --in"
      // names a printer "--in".
      if (spec->takesValue && !inlineValue) {
        if (i + 1 >= args.size()) Fail(kUsage, name + " needs a value (see qvhost " + command + " --help)");
        value = args[++i];
      } else if (!spec->takesValue && inlineValue) {
        Fail(kUsage, name + " takes no value");
      }
      // A flag is recorded with an empty value, so Has works the same for flags and for value
      // options.
      values_[name].push_back(value);
    }
  }
  bool Has(const std::string& name) const { return values_.count(name) != 0; }
  // A repeated option answers its last value; an absent one answers the fallback, while one given
  // with an empty value ("--out=") answers the empty string.
  std::string Get(const std::string& name, const std::string& fallback = std::string()) const {
    auto it = values_.find(name);
    return it == values_.end() ? fallback : it->second.back();
  }
  std::vector<std::string> All(const std::string& name) const {
    auto it = values_.find(name);
    return it == values_.end() ? std::vector<std::string>{} : it->second;
  }

 private:
  std::map<std::string, std::vector<std::string>> values_;
};

// ---- The session: the platform's state, the printer, the module ----

struct Globals {
  // The state directory, module and device model paths: the global options if given, else the
  // QVHOST_* variables, else the built-in defaults.
  std::string state;
  std::string module;
  std::string model;
};

// Owns what one command touches: the state lock, the loaded module and the open printer. The
// constructor takes the lock, then loads the state; Finish closes the printer and the module, then
// saves. Both orders keep the state file under the lock for as long as the module can change it.
class Session {
 public:
  // Holds the state directory for the whole command: from before the state
  // is read until after it is saved.
  explicit Session(const Globals& g) : globals_(g) {
    std::string why;
    // The lock is taken before the state is read, so another qvhost cannot save over state this
    // command has read; a timeout fails with kPlatformError and the reason the lock gives.
    if (!lock_.Acquire(g.state, LockTimeout(), &why)) Fail(kPlatformError, why);
    if (!w32host::LoadPlatformState(g.state, &why)) Fail(kPlatformError, why);
    // What a job of an earlier command that was killed left goes first.
    JobLeftovers::RemoveLeft(g.state);
  }
  // Cleanup for a command that never reached Finish; Detach and Finish null printer_, so the
  // handle is not closed a second time here.
  ~Session() {
    if (printer_ != nullptr) ClosePrinter(printer_);
    module_.Close();
  }

  // Ends the module's use on the calling thread.
  void Detach() {
    // Runs on the worker thread as it ends, so the printer handle is closed on the thread that
    // used it; Finish closes the module later on the main thread.
    if (printer_ != nullptr) ClosePrinter(printer_);
    printer_ = nullptr;
    module_.Detach();
  }

  // Saves the platform's state after the module has let go of it.
  void Finish() {
    // Runs on the main thread after the worker has joined. Main calls it even when the command
    // failed, so whatever the module wrote to the platform's state before the failure is saved.
    if (printer_ != nullptr) ClosePrinter(printer_);
    printer_ = nullptr;
    module_.Close();
    std::string why;
    if (!w32host::SavePlatformState(globals_.state, &why)) Fail(kPlatformError, why);
  }

  // QVHOST_LOCK_TIMEOUT in seconds (a non-negative number), else the default.
  static double LockTimeout() {
    const std::string text = Env("QVHOST_LOCK_TIMEOUT", "");
    if (text.empty()) return kDefaultLockTimeout;
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // The whole text must be a number from 0 to 86400: "30" and "0.5" pass, while "30s", "-1" and
    // "nan" fail with kUsage. Writing the test as !(seconds >= 0) makes NaN fail too.
    if (end == text.c_str() || *end != 0 || !(seconds >= 0) || seconds > 86400)
      Fail(kUsage, "QVHOST_LOCK_TIMEOUT must be a number of seconds, not \"" + text + "\"");
    return seconds;
  }

  // Loads the module; the sheets' pictures only for a command that shows
  // the property sheets.
  void LoadModule(HostModule::Resources resources = HostModule::Resources::kWithoutPictures) {
    std::string why;
    // Every command reads and checks its own input files before it calls this, so a bad file fails
    // before the module loads.
    if (!module_.Open(globals_.module, resources, &why)) Fail(kPlatformError, why);
  }

  // Opens the printer the command works on; it must be installed.
  void UsePrinter(const std::string& name) {
    name_ = FromUtf8(name);
    // The name is kept in UTF-16 because the entry points take it through Name() as an LPWSTR; an
    // unknown printer fails with kNoPrinter.
    if (!OpenPrinterW(name_.c_str(), &printer_, nullptr))
      Fail(kNoPrinter, "no printer named \"" + name + "\" is installed (install one with: qvhost install)");
  }

  template <class Proc>
  Proc Entry(const char* name) {
    // Looks up an export by name and casts it to Proc; a missing export ends the command with
    // kPlatformError instead of calling through a null pointer.
    Proc p = module_.Entry<Proc>(name);
    if (p == nullptr) Fail(kPlatformError, std::string("the module does not export ") + name);
    return p;
  }

  HANDLE Printer() const { return printer_; }
  // Points into name_ and stays valid until the next UsePrinter; the entry points take a non-const
  // pointer.
  LPWSTR Name() { return name_.data(); }
  const Globals& globals() const { return globals_; }

 private:
  // Declared first: given back last, after the module and the printer.
  StateLock lock_;
  Globals globals_;
  HostModule module_;
  HANDLE printer_ = nullptr;
  std::u16string name_;
};

// FormName is passed to DevModeView::Print as a plain function pointer with no captures, so
// PrintDevMode stores the printer here before each print.
HANDLE g_formPrinter = nullptr;

// The spooler's name of paper number n: form n of the printer's server.
std::string FormName(int paper) {
  // Enumerates the forms twice, first with no buffer to learn the size. Paper n is the n-th form,
  // counted from 1, and only a built-in form among the first 41 gives a name: paper 9 names the
  // ninth form if it is built in, while paper 0 or 42 gives an empty string.
  if (paper < 1 || g_formPrinter == nullptr) return std::string();
  DWORD needed = 0, returned = 0;
  EnumFormsW(g_formPrinter, 1, nullptr, 0, &needed, &returned);
  std::vector<BYTE> buffer(needed);
  if (needed == 0 || !EnumFormsW(g_formPrinter, 1, buffer.data(), needed, &needed, &returned)) return std::string();
  // Checked before indexing, so a paper number past the forms enumerated never reads past the
  // buffer.
  if (static_cast<DWORD>(paper) > returned) return std::string();
  const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
  if (paper > 41 || forms[paper - 1].Flags != FORM_BUILTIN) return std::string();
  return ToUtf8(forms[paper - 1].pName);
}

void PrintDevMode(Session& s, const std::vector<uint8_t>& bytes) {
  g_formPrinter = s.Printer();
  DevModeView(bytes).Print(std::cout, &FormName);
}

// A DEVMODE read from a file, checked before the module sees it.
std::vector<uint8_t> ReadDevModeFile(const std::string& path) {
  // Every command that takes --in reads it through this before the module loads, so a malformed
  // DEVMODE fails with kFileError and the module never sees it.
  std::vector<uint8_t> bytes = ReadHostFile(path, "the DEVMODE file", kMaxDevModeFile);
  std::string why;
  if (!DevModeView::Check(bytes, &why)) Fail(kFileError, "the DEVMODE in " + path + " is unusable: " + why);
  return bytes;
}

// DrvDocumentProperties as an application asks for the printer's DEVMODE.
std::vector<uint8_t> DefaultDevMode(Session& s) {
  // The two calls an application makes: with no buffers and mode 0 the answer is the DEVMODE's
  // size; then DM_COPY fills a zeroed buffer of that size and answers 1 on success.
  auto properties = s.Entry<DocumentPropertiesProc>("DrvDocumentProperties");
  const LONG size = properties(nullptr, s.Printer(), s.Name(), nullptr, nullptr, 0);
  // Sizes below the public record or above 64 KiB are refused before the buffer is allocated; an
  // answer of -1 or 0 fails here with kFailed.
  if (size < static_cast<LONG>(sizeof(DEVMODEW)) || size > 65536)
    Fail(kFailed, "DrvDocumentProperties answered " + std::to_string(size) + " for the DEVMODE's size");
  std::vector<uint8_t> dm(static_cast<size_t>(size), 0);
  const LONG r = properties(nullptr, s.Printer(), s.Name(), reinterpret_cast<DEVMODEW*>(dm.data()), nullptr,
                            DM_COPY_MODE);
  if (r != 1) Fail(kFailed, "DrvDocumentProperties(DM_COPY) answered " + std::to_string(r));
  return dm;
}

// Names two error codes; any other is shown as its decimal number.
std::string ErrorText(DWORD error) {
  switch (error) {
    case ERROR_INSUFFICIENT_BUFFER: return "ERROR_INSUFFICIENT_BUFFER";
    case ERROR_INVALID_PARAMETER: return "ERROR_INVALID_PARAMETER";
    default: return std::to_string(error);
  }
}

// ---- Commands ----

struct Command {
  // One entry per command. options is the full list Options accepts, help is printed for --help or
  // -h, and run gets a session whose state is loaded but whose module is not.
  const char* name;
  const char* summary;
  const char* help;
  std::vector<OptionSpec> options;
  std::function<int(Session&, const Options&)> run;
};

// Puts the model into the driver directory and adds the printer before UsePrinter, which needs the
// printer installed. The answer is kFailed when the default DEVMODE or the initialise event fails;
// the upgrade's answer is only printed.
int Install(Session& s, const Options& o) {
  const std::string name = o.Get("--printer", kDefaultPrinter);
  const std::string port = o.Get("--port", "LPT1:");
  if (name.empty() || name.size() > 200) Fail(kUsage, "a printer name has 1 to 200 characters");
  const std::vector<uint8_t> model = ReadHostFile(s.globals().model, "the device model", kMaxModelFile);
  // The model goes into the driver directory under the same name the setup gives as the printer's
  // data file.
  const std::u16string dataFile = std::u16string(HostModule::kDriverDirectory) + u"\\" + kDataFileName;
  if (!w32host::PutFile(dataFile.c_str(), std::string(model.begin(), model.end())))
    Fail(kFileError, "cannot put the device model into the driver directory");

  w32host::PrinterSetup setup;
  setup.name = FromUtf8(name);
  setup.portName = FromUtf8(port);
  setup.driverName = kDriverName;
  setup.driverDirectory = HostModule::kDriverDirectory;
  setup.driverPath = kModuleFileName;
  setup.configFile = kModuleFileName;
  setup.dataFile = kDataFileName;
  HANDLE existing = nullptr;
  // Opening the printer here only chooses between "Installed" and "Reinstalled"; AddPrinter runs
  // either way.
  const bool replacing = OpenPrinterW(setup.name.c_str(), &existing, nullptr);
  if (replacing) ClosePrinter(existing);
  w32host::AddPrinter(setup);
  std::cout << (replacing ? "Reinstalled" : "Installed") << " printer \"" << name << "\"\n"
            << "  driver      " << ToUtf8(kDriverName) << "\n"
            << "  port        " << port << "\n"
            << "  data file   " << ToUtf8(dataFile) << " (" << model.size() << " bytes)\n";

  s.LoadModule();
  s.UsePrinter(name);
  // The spooler asks the driver for the new printer's default DEVMODE,
  // initialises the printer, then lets the driver bring the printer's
  // stored settings up to date.
  auto convert = s.Entry<ConvertDevModeProc>("DrvConvertDevMode");
  // The first call has size 0 and a buffer holding only the public record, so it sets size to what
  // the driver needs; the second call fills a buffer of that size. A size outside the public
  // record to 64 KiB leaves defaulted FALSE.
  LONG size = 0;
  std::vector<uint8_t> probe(sizeof(DEVMODEW), 0);
  convert(s.Name(), nullptr, reinterpret_cast<DEVMODEW*>(probe.data()), &size, CDM_DRIVER_DEFAULT_MODE);
  BOOL defaulted = FALSE;
  if (size >= static_cast<LONG>(sizeof(DEVMODEW)) && size <= 65536) {
    std::vector<uint8_t> dm(static_cast<size_t>(size), 0);
    defaulted = convert(s.Name(), nullptr, reinterpret_cast<DEVMODEW*>(dm.data()), &size, CDM_DRIVER_DEFAULT_MODE);
  }
  std::cout << "DrvConvertDevMode(CDM_DRIVER_DEFAULT): " << (defaulted ? "TRUE" : "FALSE") << "\n";
  const BOOL initialised = s.Entry<PrinterEventProc>("DrvPrinterEvent")(s.Name(), kPrinterEventInitialize, 0, 0);
  std::cout << "DrvPrinterEvent(PRINTER_EVENT_INITIALIZE): " << (initialised ? "TRUE" : "FALSE") << "\n";
  std::u16string oldDirectory = HostModule::kDriverDirectory;
  // The old directory is the same driver directory; a copy is made so that the record gets a
  // non-const pointer.
  DRIVER_UPGRADE_INFO_1 upgrade{s.Name(), oldDirectory.data()};
  const BOOL upgraded = s.Entry<UpgradePrinterProc>("DrvUpgradePrinter")(1, &upgrade);
  std::cout << "DrvUpgradePrinter(1): " << (upgraded ? "TRUE" : "FALSE") << "\n";
  (void)upgraded;  // a printer with nothing to upgrade may answer FALSE; the spooler goes on

  std::cout << "Printer data\n";
  // Shows what the module stored as printer data during the three calls above.
  for (const w32host::PrinterDataValue& value : w32host::PrinterData(setup.name)) {
    std::cout << "  " << std::left << std::setw(28) << ToUtf8(value.name) << " type " << value.type << ", "
              << value.data.size() << " bytes\n";
  }
  return defaulted && initialised ? kOk : kFailed;
}

// The input DEVMODE is the file's, else the printer's default when --set is given, else none. With
// an input, the --set edits are applied in order and DM_IN_BUFFER is added, so the module merges
// them: --set dmCopies=3 alone gives the default DEVMODE with 3 copies, sent with DM_COPY |
// DM_IN_BUFFER.
int DevMode(Session& s, const Options& o) {
  const std::string modeName = o.Get("--mode", "copy");
  DWORD mode = 0;
  if (modeName == "copy") mode = DM_COPY_MODE;
  else if (modeName == "update") mode = DM_UPDATE_MODE;
  else Fail(kUsage, "--mode is copy or update, not \"" + modeName + "\"");
  std::vector<uint8_t> in;
  if (o.Has("--in")) in = ReadDevModeFile(o.Get("--in"));
  s.LoadModule();
  s.UsePrinter(o.Get("--printer", kDefaultPrinter));
  // DefaultDevMode needs the open printer, so this comes after UsePrinter, while the file is read
  // before the module loads.
  if (in.empty() && o.Has("--set")) in = DefaultDevMode(s);
  if (!in.empty()) {
    DevModeView view(std::move(in));
    for (const std::string& assignment : o.All("--set")) {
      std::string why;
      if (!view.Set(assignment, &why)) Fail(kUsage, why);
    }
    in = std::move(view.Bytes());
    // Without an input buffer the mode stays plain DM_COPY or DM_UPDATE and in.data() is not
    // passed.
    mode |= DM_IN_BUFFER_MODE;
  }

  auto properties = s.Entry<DocumentPropertiesProc>("DrvDocumentProperties");
  const LONG size = properties(nullptr, s.Printer(), s.Name(), nullptr, nullptr, 0);
  if (size < static_cast<LONG>(sizeof(DEVMODEW)) || size > 65536)
    Fail(kFailed, "DrvDocumentProperties answered " + std::to_string(size) + " for the DEVMODE's size");
  std::vector<uint8_t> out(static_cast<size_t>(size), 0);
  const LONG r = properties(nullptr, s.Printer(), s.Name(), reinterpret_cast<DEVMODEW*>(out.data()),
                            in.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(in.data()), mode);
  std::cout << "DrvDocumentProperties(" << (mode & DM_COPY_MODE ? "DM_COPY" : "DM_UPDATE")
            << (mode & DM_IN_BUFFER_MODE ? " | DM_IN_BUFFER" : "") << "): " << r << "\n";
  if (r != 1) Fail(kFailed, "DrvDocumentProperties did not give a DEVMODE");
  PrintDevMode(s, out);
  if (o.Has("--out")) {
    // Only Extent() bytes are written (the help text gives dmSize + dmDriverExtra), which can be
    // fewer than the buffer the size answer made.
    WriteHostFile(o.Get("--out"), out.data(), DevModeView(out).Extent());
    std::cout << "Wrote " << DevModeView(out).Extent() << " bytes to " << o.Get("--out") << "\n";
  }
  return kOk;
}

int Convert(Session& s, const Options& o) {
  // The mode defaults to convert with --in and to default without it; convert without --in is a
  // usage error.
  const std::string modeName = o.Get("--mode", o.Has("--in") ? "convert" : "default");
  if (modeName != "convert" && modeName != "default")
    Fail(kUsage, "--mode is convert or default, not \"" + modeName + "\"");
  if (modeName == "convert" && !o.Has("--in")) Fail(kUsage, "--mode convert needs --in FILE");
  std::vector<uint8_t> in;
  if (o.Has("--in")) in = ReadDevModeFile(o.Get("--in"));
  s.LoadModule();
  s.UsePrinter(o.Get("--printer", kDefaultPrinter));

  auto convert = s.Entry<ConvertDevModeProc>("DrvConvertDevMode");
  // Asked with no room, the conversion says how much it needs.
  LONG size = 0;
  std::vector<uint8_t> out(sizeof(DEVMODEW), 0);
  // Cleared so that the error shown after a bad size comes from this call alone.
  SetLastError(0);
  // size is 0 here, so this call only reports the size it needs, as in Install.
  convert(s.Name(), nullptr, reinterpret_cast<DEVMODEW*>(out.data()), &size, CDM_DRIVER_DEFAULT_MODE);
  if (size < static_cast<LONG>(sizeof(DEVMODEW)) || size > 65536)
    Fail(kFailed, "DrvConvertDevMode answered a size of " + std::to_string(size) + " (error " +
                      ErrorText(GetLastError()) + ")");
  // The buffer is remade zeroed at the exact size the driver asked for.
  out.assign(static_cast<size_t>(size), 0);
  // The driver's defaults, then the caller's DEVMODE converted over them.
  BOOL ok = convert(s.Name(), nullptr, reinterpret_cast<DEVMODEW*>(out.data()), &size, CDM_DRIVER_DEFAULT_MODE);
  std::cout << "DrvConvertDevMode(CDM_DRIVER_DEFAULT): " << (ok ? "TRUE" : "FALSE") << ", " << size << " bytes\n";
  if (ok && modeName == "convert") {
    SetLastError(0);
    // The input is converted onto the driver's defaults already in out; size carries out's length
    // from the call before.
    ok = convert(s.Name(), reinterpret_cast<DEVMODEW*>(in.data()), reinterpret_cast<DEVMODEW*>(out.data()), &size,
                 CDM_CONVERT_MODE);
    std::cout << "DrvConvertDevMode(CDM_CONVERT): " << (ok ? "TRUE" : "FALSE");
    if (!ok) std::cout << " (error " << ErrorText(GetLastError()) << ")";
    std::cout << "\n";
  }
  if (!ok) Fail(kFailed, "the conversion failed");
  PrintDevMode(s, out);
  if (o.Has("--out")) {
    WriteHostFile(o.Get("--out"), out.data(), DevModeView(out).Extent());
    std::cout << "Wrote " << DevModeView(out).Extent() << " bytes to " << o.Get("--out") << "\n";
  }
  return kOk;
}

// ---- Capabilities ----

struct Capability {
  WORD index;
  const char* name;
  // index is the DrvDeviceCapabilities index, and shape decides how the answer is shown: kNamesNN
  // are arrays of fixed-width UTF-16 names NN characters wide, kPairs two LONGs per entry, kExtent
  // a packed width and height, kRecord a byte count.
  enum Shape { kNumber, kHexNumber, kExtent, kWords, kNames64, kNames24, kNames32, kPairs, kDwords, kRecord } shape;
};

// Caps queries in this order; DC_PAPERS, DC_PAPERSIZE and DC_PAPERNAMES (2, 3, 16) are also
// gathered into the Papers list.
constexpr Capability kCapabilities[] = {
    {1, "DC_FIELDS", Capability::kHexNumber},
    {2, "DC_PAPERS", Capability::kWords},
    {3, "DC_PAPERSIZE", Capability::kPairs},
    {4, "DC_MINEXTENT", Capability::kExtent},
    {5, "DC_MAXEXTENT", Capability::kExtent},
    {6, "DC_BINS", Capability::kWords},
    {7, "DC_DUPLEX", Capability::kNumber},
    {8, "DC_SIZE", Capability::kNumber},
    {9, "DC_EXTRA", Capability::kNumber},
    {10, "DC_VERSION", Capability::kHexNumber},
    {11, "DC_DRIVER", Capability::kNumber},
    {12, "DC_BINNAMES", Capability::kNames24},
    {13, "DC_ENUMRESOLUTIONS", Capability::kPairs},
    {14, "DC_FILEDEPENDENCIES", Capability::kNames64},
    {15, "DC_TRUETYPE", Capability::kHexNumber},
    {16, "DC_PAPERNAMES", Capability::kNames64},
    {17, "DC_ORIENTATION", Capability::kNumber},
    {18, "DC_COPIES", Capability::kNumber},
    {22, "DC_COLLATE", Capability::kNumber},
    {25, "DC_PERSONALITY", Capability::kNames32},
    {26, "DC_PRINTRATE", Capability::kNumber},
    {27, "DC_PRINTRATEUNIT", Capability::kNumber},
    {28, "DC_PRINTERMEM", Capability::kNumber},
    {29, "DC_MEDIAREADY", Capability::kNames64},
    {30, "DC_STAPLE", Capability::kNumber},
    {31, "DC_PRINTRATEPPM", Capability::kNumber},
    {32, "DC_COLORDEVICE", Capability::kNumber},
    {33, "DC_NUP", Capability::kDwords},
    {22097, "DC_PRIVATE", Capability::kRecord},
};

// The values of an array capability, one text each.
std::vector<std::string> CapabilityValues(Session& s, const Capability& c, LONG count, DEVMODEW* dm) {
  // Asks the capability again, now with a buffer sized from the count it answered without one.
  // Counts outside 1 to 4096 give no values, and that range also covers the -1 failure answer.
  // Every buffer has one spare entry beyond the count.
  std::vector<std::string> values;
  if (count <= 0 || count > 4096) return values;
  const size_t n = static_cast<size_t>(count);
  auto caps = s.Entry<DeviceCapabilitiesProc>("DrvDeviceCapabilities");
  auto names = [&](size_t length) {
    // A name is read up to its first zero or its full width, so a name that fills all its
    // characters is kept whole; bin names are 24 wide, for example.
    std::vector<char16_t> buffer((n + 1) * length, 0);
    caps(s.Printer(), s.Name(), c.index, buffer.data(), dm);
    for (size_t i = 0; i < n; ++i) {
      std::u16string name;
      for (size_t k = 0; k < length && buffer[i * length + k] != 0; ++k) name += buffer[i * length + k];
      values.push_back(ToUtf8(name));
    }
  };
  switch (c.shape) {
    case Capability::kWords: {
      std::vector<WORD> buffer(n + 1, 0);
      caps(s.Printer(), s.Name(), c.index, buffer.data(), dm);
      for (size_t i = 0; i < n; ++i) values.push_back(std::to_string(buffer[i]));
      break;
    }
    case Capability::kDwords: {
      std::vector<DWORD> buffer(n + 1, 0);
      caps(s.Printer(), s.Name(), c.index, buffer.data(), dm);
      for (size_t i = 0; i < n; ++i) values.push_back(std::to_string(buffer[i]));
      break;
    }
    case Capability::kPairs: {
      // Two LONGs per entry, shown as "AxB": width and height for DC_PAPERSIZE, the two
      // resolutions for DC_ENUMRESOLUTIONS.
      std::vector<LONG> buffer(2 * (n + 1), 0);
      caps(s.Printer(), s.Name(), c.index, buffer.data(), dm);
      for (size_t i = 0; i < n; ++i)
        values.push_back(std::to_string(buffer[2 * i]) + "x" + std::to_string(buffer[2 * i + 1]));
      break;
    }
    case Capability::kNames64: names(64); break;
    case Capability::kNames32: names(32); break;
    case Capability::kNames24: names(24); break;
    // kNumber, kHexNumber, kExtent and kRecord have no array, so they give no values.
    default: break;
  }
  return values;
}

// The printer's driver data file (the device model the module reads), as
// the platform names it; empty when the driver cannot be read.
std::string DriverDataFile(Session& s) {
  // The same two-call pattern: the size first, then the filled DRIVER_INFO_2W. Only Caps's failure
  // message uses the result.
  DWORD needed = 0;
  GetPrinterDriverW(s.Printer(), nullptr, 2, nullptr, 0, &needed);
  if (needed < sizeof(DRIVER_INFO_2W)) return std::string();
  std::vector<BYTE> info(needed);
  if (!GetPrinterDriverW(s.Printer(), nullptr, 2, info.data(), needed, &needed)) return std::string();
  const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
  return driver->pDataFile != nullptr ? ToUtf8(driver->pDataFile) : std::string();
}

int Caps(Session& s, const Options& o) {
  std::vector<uint8_t> dm;
  if (o.Has("--in")) dm = ReadDevModeFile(o.Get("--in"));
  s.LoadModule();
  s.UsePrinter(o.Get("--printer", kDefaultPrinter));
  // Null when --in is not given, so the module answers for the printer's defaults.
  DEVMODEW* devMode = dm.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(dm.data());
  auto caps = s.Entry<DeviceCapabilitiesProc>("DrvDeviceCapabilities");
  // Every driver's DEVMODE has at least the public record: a module that
  // answers no size for it has no device model to answer from (its data
  // file is damaged or missing), and its other answers would all be
  // failures shown as answers.
  const LONG size = caps(s.Printer(), s.Name(), 8, nullptr, nullptr);
  if (size < static_cast<LONG>(sizeof(DEVMODEW))) {
    Fail(kFailed, "the module cannot read the driver data file " + DriverDataFile(s) + " of printer \"" +
                      o.Get("--printer", kDefaultPrinter) + "\" (DrvDeviceCapabilities answered " +
                      std::to_string(size) + " for DC_SIZE)");
  }

  std::cout << std::right << std::setw(5) << "Index" << "  " << std::left << std::setw(20) << "Capability"
            << std::right << std::setw(10) << "Answer" << "  Values\n";
  std::map<WORD, std::vector<std::string>> lists;
  for (const Capability& c : kCapabilities) {
    // Each index is asked first without a buffer, which gives its count for an array or its value
    // for a number.
    const LONG answer = caps(s.Printer(), s.Name(), c.index, nullptr, devMode);
    std::string shown = std::to_string(answer), detail;
    // -1 stays a signed decimal, so a failed answer is visible instead of showing as FFFFFFFF.
    if (c.shape == Capability::kHexNumber && answer != -1) shown = Hex(static_cast<uint32_t>(answer), 8);
    if (c.shape == Capability::kExtent && answer != -1) {
      // Low 16 bits width, high 16 bits height: 0x0BB80834 gives "2100 x 3000 (0.1 mm)".
      const auto packed = static_cast<uint32_t>(answer);
      detail = std::to_string(packed & 0xFFFF) + " x " + std::to_string(packed >> 16) + " (0.1 mm)";
    }
    if (c.shape == Capability::kRecord && answer > 0) detail = "a record of " + std::to_string(answer) + " bytes";
    const std::vector<std::string> values = CapabilityValues(s, c, answer, devMode);
    lists[c.index] = values;
    // The three paper lists are left out of their rows and shown in the Papers table; bin names
    // are quoted, and other lists are joined with commas.
    for (size_t i = 0; i < values.size() && c.index != 2 && c.index != 3 && c.index != 16; ++i)
      detail += (i == 0 ? "" : ", ") + (c.shape == Capability::kNames24 ? "\"" + values[i] + "\"" : values[i]);
    if (c.index == 2 || c.index == 3 || c.index == 16) detail = "(see Papers)";
    // A failed or empty paper answer leaves its row's detail blank instead of pointing to the
    // table.
    if (answer <= 0 && c.index != 0 && (c.index == 2 || c.index == 3 || c.index == 16)) detail.clear();
    std::cout << std::right << std::setw(5) << c.index << "  " << std::left << std::setw(20) << c.name << std::right
              << std::setw(10) << shown << "  " << detail << "\n";
  }

  // The paper list: numbers, names and sizes agree entry by entry.
  const auto& numbers = lists[2];
  const auto& names = lists[16];
  const auto& sizes = lists[3];
  // Printed only when DC_PAPERS gave numbers; a paper with no name or size at its position prints
  // blanks there, so the three lists may differ in length.
  if (!numbers.empty()) {
    std::cout << "Papers\n";
    for (size_t i = 0; i < numbers.size(); ++i) {
      std::cout << "  " << std::right << std::setw(5) << numbers[i] << "  " << std::left << std::setw(34)
                << (i < names.size() ? names[i] : std::string()) << (i < sizes.size() ? sizes[i] : std::string())
                << (i < sizes.size() ? " (0.1 mm)" : "") << "\n";
    }
  }
  return kOk;
}

// ---- The document events of a print job ----

std::string EscapeName(int code) {
  // Names the escape codes listed by name; any other code gets an empty name and is shown by its
  // hex value alone.
  switch (static_cast<uint32_t>(code)) {
    case 0x303EB8E7: return "description";
    case 0x303EB8E8: return "port";
    case 0x303EB8E9: return "application";
    case 0x303EB8EB: return "domain";
    case 0x303EB8EC: return "computer";
    case 0x303EB8EE: return "prompt";
    case 0x303EB8EF: return "user";
    case 0x303EB8F0: return "os";
    case 0x303EB8F1: return "uuid";
    case 0x303EB8F9: return "executable";
    default: return "";
  }
}

// Trailing NULs are dropped first, so a zero-terminated string prints without them; any other byte
// outside printable ASCII shows as \xNN, a tab as \x09 and an embedded NUL as \x00.
std::string Printable(const std::string& bytes) {
  std::string text = bytes;
  while (!text.empty() && text.back() == '\0') text.pop_back();
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

// Sends the document events in spooler order to a recording DC, then lists the escapes the module
// sent to it. The event numbers are passed as literals, and the report labels name them.
int Job(Session& s, const Options& o) {
  long pages = 1;
  // 0 is allowed: the job then runs the document events with no page events between STARTDOCPOST
  // and ENDDOC.
  if (o.Has("--pages") && (!ParseNumber(o.Get("--pages"), &pages) || pages < 0 || pages > 100))
    Fail(kUsage, "--pages is a number from 0 to 100");
  const std::u16string document = FromUtf8(o.Get("--document", "qvhost test page"));
  std::vector<uint8_t> dm;
  if (o.Has("--in")) dm = ReadDevModeFile(o.Get("--in"));
  s.LoadModule();
  s.UsePrinter(o.Get("--printer", kDefaultPrinter));
  if (dm.empty()) dm = DefaultDevMode(s);

  auto event = s.Entry<DocumentEventProc>("DrvDocumentEvent");
  HDC dc = w32host::CreateRecordingDC();
  std::u16string driver = kDriverName;
  auto report = [](const char* name, INT result) {
    std::cout << "  " << std::left << std::setw(24) << name << result << "\n";
  };
  std::cout << "Document events\n";
  // The create-DC input is an array of pointers: driver name, printer name, DEVMODE, then a null;
  // the module may answer its own DEVMODE copy through copy.
  void* createIn[4] = {driver.data(), s.Name(), dm.data(), nullptr};
  void* copy = nullptr;
  // Only a positive answer lets the job go on; any other stops it with kFailed.
  const INT created = event(s.Printer(), dc, 1, sizeof createIn, createIn, sizeof copy, &copy);
  report("CREATEDCPRE", created);
  if (created <= 0) Fail(kFailed, "the module refused the device context");
  // The post event gets the module's copy when it made one, else the DEVMODE handed in.
  void* postIn[1] = {copy != nullptr ? copy : dm.data()};
  report("CREATEDCPOST", event(s.Printer(), dc, 2, sizeof postIn, postIn, 0, nullptr));
  DOCINFOW doc{sizeof(DOCINFOW), document.c_str(), nullptr, nullptr, 0};
  void* startIn[1] = {&doc};
  report("STARTDOC", event(s.Printer(), dc, 5, sizeof startIn, startIn, 0, nullptr));
  report("STARTDOCPOST", event(s.Printer(), dc, 13, 0, nullptr, 0, nullptr));
  // One STARTPAGE and ENDPAGE pair per page; nothing is drawn between them.
  for (long page = 0; page < pages; ++page) {
    report("STARTPAGE", event(s.Printer(), dc, 6, 0, nullptr, 0, nullptr));
    report("ENDPAGE", event(s.Printer(), dc, 7, 0, nullptr, 0, nullptr));
  }
  report("ENDDOC", event(s.Printer(), dc, 8, 0, nullptr, 0, nullptr));
  report("ENDDOCPOST", event(s.Printer(), dc, 12, 0, nullptr, 0, nullptr));
  report("DELETEDC", event(s.Printer(), dc, 10, 0, nullptr, 0, nullptr));

  std::cout << "Escapes received by the device context\n";
  for (const w32host::EscapeRecord& e : w32host::DcEscapes(dc)) {
    std::cout << "  " << Hex(static_cast<uint32_t>(e.code), 8) << "  " << std::left << std::setw(12)
              << EscapeName(e.code) << Printable(e.input) << "\n";
  }
  // The count of text outputs the recording DC received, shown only when it is not zero.
  const size_t texts = w32host::DcTextCount(dc);
  if (texts != 0) std::cout << "Text outputs: " << texts << "\n";
  return kOk;
}

// ---- Property sheets ----

void ListPages(size_t from) {
  // The platform's page list grows across sheets; from is its length before this sheet ran, so
  // only this sheet's pages are shown, numbered from 1. A page with no title is shown by its
  // template value.
  const auto& pages = w32host::SheetPages();
  if (pages.size() == from) {
    std::cout << "  no pages added\n";
    return;
  }
  for (size_t i = from; i < pages.size(); ++i) {
    const auto& p = pages[i];
    std::cout << "  page " << (i - from + 1) << ": ";
    if (!p.title.empty()) std::cout << "\"" << ToUtf8(p.title) << "\"";
    else std::cout << "dialog " << reinterpret_cast<uintptr_t>(p.record.pszTemplate);
    std::cout << "\n";
  }
}

// With --png DIR, every page a sheet shows is written to DIR as
// "<sheet>-<n>.png"; the sheet's name is set before each run.
struct PagePictures {
  // Where and under which sheet name the pictures go.
  std::string directory;
  std::string sheet;
  // Numbers the pages written for the current sheet; RunSheet sets it back to 0.
  int count = 0;
  // PNG write errors are collected so one bad write does not stop the sheet; Sheets fails with the
  // first once both sheets have run.
  std::vector<std::string> failures;
};

// Writes a picture the user asked for as DIR/<sheet>-<name>.png.
void WritePagePicture(PagePictures* pictures, const std::string& name, const w32host::Picture& picture) {
  // With --png out and sheet "document", the name "about" gives out/document-about.png.
  const std::string path = pictures->directory + "/" + pictures->sheet + "-" + name + ".png";
  std::string why;
  if (!WritePng(path, picture, &why)) pictures->failures.push_back(why);
  else std::cout << "  wrote " << path << " (" << picture.width << " x " << picture.height << ")\n";
}

// A dialog a page's button opens, drawn as it opens and cancelled; `inner`
// are the dialogs its own buttons open.
struct PageDialog {
  // button is the control id on the page that opens the dialog, and name is the picture's name.
  int button;
  std::string name;
  std::vector<PageDialog> inner;
};

// The user's clicks that open the dialogs, each drawn. A button the page
// greys or hides is left alone (the dialog's script is queued only for a
// click that can be made).
void AddDialogActions(std::vector<w32host::DialogAction>* actions, const std::vector<PageDialog>& dialogs,
                      PagePictures* pictures) {
  using Action = w32host::DialogAction;
  // Each dialog becomes two actions on the page: an Inspect that queues the dialog's script when
  // its button is enabled and visible, then the click. The script is queued before the click so
  // that it is waiting when the dialog opens.
  for (const PageDialog& d : dialogs) {
    actions->push_back(Action::Inspect([d, pictures](HWND page) {
      HWND button = GetDlgItem(page, d.button);
      if (button == nullptr || !IsWindowEnabled(button) || !IsWindowVisible(button)) return;
      std::vector<Action> script;
      // Inside the dialog: draw it, open its inner dialogs the same way (the recursion goes to any
      // depth), then close with Cancel so no choice made there is kept.
      script.push_back(Action::Inspect([d, pictures](HWND dialog) {
        WritePagePicture(pictures, d.name, w32host::DrawDialog(dialog));
      }));
      AddDialogActions(&script, d.inner, pictures);
      script.push_back(Action::Close(IDCANCEL));
      w32host::QueueDialogScript(std::move(script));
    }));
    actions->push_back(Action::Click(d.button));
  }
}

// The Paper page as the user sees it with different paper for the first
// page: both tabs, then the "Other Pages" tab clicked, with its source and
// type. The page's check box is put back as it was.
std::vector<w32host::DialogAction> PaperTabActions(PagePictures* pictures) {
  using Action = w32host::DialogAction;
  constexpr int kDiffFirstBox = ControlIds::kDiffFirstPageCheck;
  constexpr int kTabs = ControlIds::kFirstPageTabs;
  // Shared by the first and last actions, which run later; it lives on the heap so both lambdas
  // see the same flag.
  auto wasChecked = std::make_shared<bool>(false);
  return {Action::Inspect([wasChecked](HWND page) { *wasChecked = IsDlgButtonChecked(page, kDiffFirstBox) == BST_CHECKED; }),
          Action::SetCheck(kDiffFirstBox, true),
          Action::Inspect([pictures](HWND page) { WritePagePicture(pictures, "paper-first-page", w32host::DrawDialog(page)); }),
          Action::ClickText(kTabs, u"Other Pages"),
          Action::Inspect([pictures](HWND page) { WritePagePicture(pictures, "paper-other-pages", w32host::DrawDialog(page)); }),
          Action::Inspect([wasChecked](HWND page) {
            // When the box was on to begin with it is left on. Otherwise it is unchecked and
            // BN_CLICKED is sent, because CheckDlgButton alone sends the page no notification.
            if (*wasChecked) return;
            CheckDlgButton(page, kDiffFirstBox, BST_UNCHECKED);
            SendMessageW(page, WM_COMMAND, MAKEWPARAM(kDiffFirstBox, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(page, kDiffFirstBox)));
          })};
}

// The quick-set group every document page carries (the Basics page's is
// used): its combo box, Save and Delete.
constexpr UINT kBasicsPage = DialogIds::kBasicsPage;
constexpr int kQuickSetList = ControlIds::kQuickSetsList;
constexpr int kQuickSetSave = ControlIds::kQuickSetsSaveButton;
constexpr int kQuickSetDelete = ControlIds::kQuickSetsDeleteButton;

// The items of a combo box of a running page, and the text it shows.
std::vector<std::u16string> ComboItems(HWND page, int id) {
  // At most 1000 items are read. An item whose length is negative (CB_ERR) or above 4096 is
  // skipped; the buffer has one extra character for the terminator, which resize removes again.
  std::vector<std::u16string> items;
  const LRESULT count = SendDlgItemMessageW(page, id, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count && i < 1000; ++i) {
    const LRESULT length = SendDlgItemMessageW(page, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    if (length < 0 || length > 4096) continue;
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    SendDlgItemMessageW(page, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    items.push_back(text);
  }
  return items;
}

std::u16string ControlText(HWND page, int id) {
  // Text longer than 255 characters is cut there.
  WCHAR text[256] = {};
  GetDlgItemTextW(page, id, text, 256);
  return text;
}

bool Holds(const std::vector<std::u16string>& items, const std::u16string& name) {
  for (const std::u16string& item : items)
    if (item == name) return true;
  return false;
}

// What the user does with the quick sets of the document sheet: applies one,
// saves the sheet's settings under a name, deletes one (in that order). The
// answers are checked on the page once the user is done.
struct QuickSetRequest {
  // The option values, each empty when not given; the other fields are filled in on the page while
  // the sheet runs.
  std::string apply, save, remove;
  std::vector<std::u16string> offered;  // when the page opened
  std::vector<std::u16string> after;    // when the user was done
  std::u16string shown;                 // what the combo box showed then
  bool Any() const { return !apply.empty() || !save.empty() || !remove.empty(); }
};

// Runs on the Basics page in order: record the list, apply, type a name and save, select and
// delete, record the list again. The actions write into r during the sheet's run, so r must
// outlive it.
std::vector<w32host::DialogAction> QuickSetActions(QuickSetRequest* r) {
  using Action = w32host::DialogAction;
  std::vector<Action> actions;
  actions.push_back(Action::Inspect([r](HWND page) { r->offered = ComboItems(page, kQuickSetList); }));
  if (!r->apply.empty()) actions.push_back(Action::SelectText(kQuickSetList, FromUtf8(r->apply)));
  if (!r->save.empty()) {
    // The name is typed into the combo box and Save pressed, as a user would.
    actions.push_back(Action::Focus(kQuickSetList));
    actions.push_back(Action::Type(kQuickSetList, FromUtf8(r->save)));
    actions.push_back(Action::Click(kQuickSetSave));
  }
  if (!r->remove.empty()) {
    actions.push_back(Action::SelectText(kQuickSetList, FromUtf8(r->remove)));
    actions.push_back(Action::Click(kQuickSetDelete));
  }
  actions.push_back(Action::Inspect([r](HWND page) {
    r->after = ComboItems(page, kQuickSetList);
    r->shown = ControlText(page, kQuickSetList);
  }));
  return actions;
}

// Says what became of the request; false when something the user asked for
// did not happen.
bool ReportQuickSets(const QuickSetRequest& r, std::string* why) {
  // Judges from the lists caught before and after. Applying needs the name offered at the start;
  // saving needs the trimmed name in the list after and, unless a delete followed, shown in the
  // combo box; deleting needs the name at the start or just saved, and gone after.
  std::cout << "Quick sets offered:";
  if (r.offered.empty()) std::cout << " none";
  std::cout << "\n";
  for (const std::u16string& name : r.offered) std::cout << "  \"" << ToUtf8(name) << "\"\n";
  if (!r.apply.empty()) {
    if (!Holds(r.offered, FromUtf8(r.apply))) {
      *why = "the document sheet offers no quick set named \"" + r.apply + "\"";
      return false;
    }
    std::cout << "Applied quick set \"" << r.apply << "\"\n";
  }
  if (!r.save.empty()) {
    // The name is saved without blanks at its ends.
    std::string name = r.save;
    // Only spaces are trimmed: " Draft " is checked as "Draft". An all-blank name cannot reach
    // here, because CheckQuickSetOptions refuses it.
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    // With a delete in the same run the combo box may show something else, so only the list is
    // checked then.
    if (!Holds(r.after, FromUtf8(name)) || (r.remove.empty() && r.shown != FromUtf8(name))) {
      *why = "the quick set \"" + r.save + "\" was not saved";
      return false;
    }
    std::cout << "Saved quick set \"" << name << "\"\n";
  }
  if (!r.remove.empty()) {
    // A name saved and deleted in the same run counts as offered, compared by the untrimmed option
    // texts.
    if (!Holds(r.offered, FromUtf8(r.remove)) && r.save != r.remove) {
      *why = "the document sheet offers no quick set named \"" + r.remove + "\"";
      return false;
    }
    if (Holds(r.after, FromUtf8(r.remove))) {
      *why = "the quick set \"" + r.remove + "\" was not deleted";
      return false;
    }
    std::cout << "Deleted quick set \"" << r.remove << "\"\n";
  }
  return true;
}

// The quick-set options' names: present where given, at most 40
// characters; and only with the document sheet, as --set.
void CheckQuickSetOptions(const Options& o, const QuickSetRequest& quickSets, bool document) {
  // An absent option's Get is empty, so it passes the length check; the length is the UTF-8 byte
  // count of the value.
  for (const char* option : {"--apply-quick-set", "--save-quick-set", "--delete-quick-set"}) {
    if (o.Has(option) && o.Get(option).find_first_not_of(' ') == std::string::npos)
      Fail(kUsage, std::string(option) + " needs a name");
    if (o.Get(option).size() > 40) Fail(kUsage, std::string(option) + ": a quick set's name has at most 40 characters");
  }
  // document is false only when --device is given without --document, so these options fail in
  // that case alone.
  if ((quickSets.Any() || o.Has("--set")) && !document) Fail(kUsage, "quick sets and --set need the document sheet");
}

// With --png, the directory made and every page a sheet shows written to
// it as it shows.
void StartPagePictures(const Options& o, PagePictures& pictures) {
  // The sink captures pictures by reference, so Sheets clears it (SinkReset) before pictures
  // leaves scope. Each page shown gets the next count: document-1.png, document-2.png, and so on.
  pictures.directory = o.Get("--png");
  if (!o.Has("--png")) return;
  if (pictures.directory.empty()) Fail(kUsage, "--png needs a directory");
  std::error_code error;
  // An existing directory is no error; only a failure to create one is.
  std::filesystem::create_directories(pictures.directory, error);
  if (error) Fail(kFailed, "cannot create " + pictures.directory + ": " + error.message());
  w32host::SetPagePictureSink([&pictures](const w32host::SheetPageRecord&, const w32host::Picture& picture) {
    const std::string path =
        pictures.directory + "/" + pictures.sheet + "-" + std::to_string(++pictures.count) + ".png";
    std::string why;
    if (!WritePng(path, picture, &why)) pictures.failures.push_back(why);
    else std::cout << "  wrote " << path << " (" << picture.width << " x " << picture.height << ")\n";
  });
}

// The sample extension registered with the printer, as an installer does.
void RegisterSampleExtension(Session& s, const Options& o) {
  // The printer name goes as narrow UTF-8, unlike the other entry points. 0 means newly
  // registered, kExtensionAlreadyRegistered is accepted too, and any other answer fails with
  // kFailed.
  const std::string printer = o.Get("--printer", kDefaultPrinter);
  const DWORD answer = s.Entry<RegisterExtensionProc>("QVDrv_RegisterExtension")(printer.c_str(), nullptr,
                                                                                 "QVSAMPLE.DLL", 0);
  if (answer != 0 && answer != kExtensionAlreadyRegistered)
    Fail(kFailed, "the printer did not register the sample extension (answered " + std::to_string(answer) + ")");
  std::cout << "Sample extension QVSAMPLE.DLL: " << (answer == 0 ? "registered" : "already registered") << "\n";
}

// The application's DEVMODE the document sheet opens with: the printer's,
// changed as --set says; empty without --set.
std::vector<uint8_t> SheetDevMode(Session& s, const Options& o) {
  // Without --set the answer is empty, and RunDocumentSheet then passes no pdmIn and no
  // DM_IN_BUFFER.
  if (!o.Has("--set")) return {};
  DevModeView view(DefaultDevMode(s));
  for (const std::string& assignment : o.All("--set")) {
    std::string why;
    if (!view.Set(assignment, &why)) Fail(kUsage, why);
  }
  return std::move(view.Bytes());
}

// What the user does on the document sheet's pages: the quick sets, and
// with --png every dialog the pages open and the Paper page's tabs.
std::map<UINT, std::vector<w32host::DialogAction>> DocumentPageActions(const Options& o, QuickSetRequest* quickSets,
                                                                       PagePictures* pictures) {
  // Keyed by each page's dialog id. The Basics page always gets the quick-set actions, even with
  // none asked for; then they only record the list that ReportQuickSets prints.
  std::map<UINT, std::vector<w32host::DialogAction>> pageActions{{kBasicsPage, QuickSetActions(quickSets)}};
  if (!o.Has("--png")) return pageActions;
  // With --png, page 2000 gets the Paper tab actions first, then its button clicks are appended
  // after them.
  pageActions[2000] = PaperTabActions(pictures);
  AddDialogActions(&pageActions[2000], {{2016, "custom-paper", {}}, {11525, "about", {}}}, pictures);
  AddDialogActions(&pageActions[3000], {{3029, "stapling-options", {}}, {3034, "print-quality-details", {}}},
                   pictures);
  AddDialogActions(&pageActions[6000], {{6013, "watermark-details", {}}}, pictures);
  AddDialogActions(&pageActions[6500], {{6530, "advanced-postscript", {}}}, pictures);
  return pageActions;
}

// Runs a property sheet through the common property-sheet UI, the user
// answering OK, and says how it closed ("<title>: closed with OK", or
// that it did not open). The sheet's run answer.
LONG RunSheet(const char* title, const char* unopened, PFNPROPSHEETUI entry, LPARAM header, PagePictures& pictures,
              const char* sheet) {
  // The sheet's name and count are set before the run, because the page sink names its files while
  // the sheet shows.
  pictures.sheet = sheet;
  pictures.count = 0;
  // Queued so that the platform's UI closes the sheet with OK.
  w32host::QueueSheetResult(CPSUI_OK);
  DWORD result = 0;
  const LONG run = CommonPropertySheetUIW(nullptr, entry, header, &result);
  std::cout << title << ": ";
  // A negative run answer means the sheet did not open; the caller then skips what depends on it.
  if (run < 0) std::cout << unopened << " (answered " << run << ")\n";
  else std::cout << "closed with " << (result == CPSUI_OK ? "OK" : "Cancel") << "\n";
  return run;
}

// The document sheet over the printer's DEVMODE (or the one --set makes),
// its pages listed, the quick sets it was asked for reported and, with
// any of them or --set, the settings it gave back printed.
void RunDocumentSheet(Session& s, const Options& o, QuickSetRequest& quickSets, PagePictures& pictures) {
  auto entry = s.Entry<PFNPROPSHEETUI>("DrvDocumentPropertySheets");
  // out holds the printer's default DEVMODE at the size the module gave, and the sheet writes its
  // result there (DM_COPY); in carries the --set version when there is one.
  std::vector<uint8_t> out = DefaultDevMode(s);
  std::vector<uint8_t> in = SheetDevMode(s, o);
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.hPrinter = s.Printer();
  header.pszPrinterName = s.Name();
  header.pdmIn = in.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(in.data());
  header.pdmOut = reinterpret_cast<DEVMODEW*>(out.data());
  header.cbOut = static_cast<DWORD>(out.size());
  // DM_PROMPT makes it the interactive sheet; DM_IN_BUFFER is added only when in holds a DEVMODE.
  header.fMode = DM_COPY_MODE | DM_PROMPT_MODE | (in.empty() ? 0 : DM_IN_BUFFER_MODE);
  w32host::QueueSheetPageActions(DocumentPageActions(o, &quickSets, &pictures));
  // Taken before the run, so that ListPages shows only this sheet's pages.
  const size_t before = w32host::SheetPages().size();
  const LONG run = RunSheet("Document property sheet", "did not open", entry, reinterpret_cast<LPARAM>(&header),
                            pictures, "document");
  ListPages(before);
  std::string why;
  if (run >= 0 && !ReportQuickSets(quickSets, &why)) Fail(kFailed, why);
  if (run >= 0 && (quickSets.Any() || o.Has("--set"))) {
    std::cout << "Document settings the sheet gave back:\n";
    PrintDevMode(s, out);
  }
}

// The device sheet, its pages listed; with --png the dialogs of the
// Configure page, down to the font DIMMs, drawn.
void RunDeviceSheet(Session& s, const Options& o, PagePictures& pictures) {
  auto entry = s.Entry<PFNPROPSHEETUI>("DrvDevicePropertySheets");
  DEVICEPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.hPrinter = s.Printer();
  header.pszPrinterName = s.Name();
  // With --png, the Configure page gets a chain three dialogs deep: each dialog's button opens the
  // next, and each is drawn and then cancelled.
  if (o.Has("--png")) {
    std::vector<w32host::DialogAction> configure;
    AddDialogActions(&configure,
                     {{7049, "more-configuration", {{7048, "font-dimms", {{7110, "add-font-dimm", {}}}}}}},
                     &pictures);
    w32host::QueueSheetPageActions({{7000, std::move(configure)}});
  }
  const size_t before = w32host::SheetPages().size();
  if (RunSheet("Device property sheet", "not available", entry, reinterpret_cast<LPARAM>(&header), pictures,
               "device") >= 0)
    ListPages(before);
}

int Sheets(Session& s, const Options& o) {
  // Neither flag or both run both sheets; one flag alone runs only that sheet.
  const bool document = o.Has("--document") || !o.Has("--device");
  const bool device = o.Has("--device") || !o.Has("--document");
  QuickSetRequest quickSets{o.Get("--apply-quick-set"), o.Get("--save-quick-set"), o.Get("--delete-quick-set")};
  CheckQuickSetOptions(o, quickSets, document);
  PagePictures pictures;
  StartPagePictures(o, pictures);
  // Clears the page sink on every way out, a thrown Failure included, because the sink refers to
  // pictures in this frame.
  struct SinkReset {
    ~SinkReset() { w32host::SetPagePictureSink(nullptr); }
  } sinkReset;
  if (o.Has("--sample-extension")) {
    // The extension's image lives beside the driver for this run; the
    // printer keeps its registration in its settings between runs.
    const std::u16string path = std::u16string(HostModule::kDriverDirectory) + u"\\" + kSampleExtensionName;
    // Maps the built extension into the driver directory under the QVSAMPLE.DLL name that
    // RegisterSampleExtension registers, before the module loads.
    w32host::SetModuleImage(path.c_str(), Env("QVHOST_SAMPLE_EXTENSION", QV_SAMPLE_EXTENSION_FILE));
  }
  s.LoadModule(HostModule::Resources::kWithPictures);
  s.UsePrinter(o.Get("--printer", kDefaultPrinter));
  if (o.Has("--sample-extension")) RegisterSampleExtension(s, o);
  if (document) RunDocumentSheet(s, o, quickSets, pictures);
  if (device) RunDeviceSheet(s, o, pictures);
  // PNG failures stop neither sheet; the first one fails the command once both have run.
  if (!pictures.failures.empty()) Fail(kFailed, pictures.failures.front());
  return kOk;
}

// ---- The print command ----

// The job's DEVMODE as an application hands it to the job: the file's or
// the printer's, its public fields changed as --set says, merged by the
// module. The --set assignments that name a document setting by its
// feature id go to the request instead.
void MergeJobDevMode(Session& s, const Options& o, qvhost::PrintRequest& r) {
  // The file is read before the module loads; the printer's default DEVMODE is used only without
  // --in.
  std::vector<uint8_t> in = o.Has("--in") ? ReadDevModeFile(o.Get("--in")) : std::vector<uint8_t>();
  s.LoadModule();
  s.UsePrinter(o.Get("--printer", kDefaultPrinter));
  DevModeView view(in.empty() ? DefaultDevMode(s) : std::move(in));
  for (const std::string& assignment : o.All("--set")) {
    std::string why;
    // Assignments by feature id bypass the public view and go to r.settings in their order; all
    // others edit the view, and a bad one is a usage error.
    if (qvhost::IsSettingAssignment(assignment)) r.settings.push_back(assignment);
    else if (!view.Set(assignment, &why)) Fail(kUsage, why);
  }
  auto properties = s.Entry<DocumentPropertiesProc>("DrvDocumentProperties");
  // At least 64 KiB, more when the view is larger, so the merged DEVMODE has room: a 2 KiB input
  // gets a 65536-byte buffer, whose unused tail stays zero.
  r.devMode.assign(view.Bytes().size() < 65536 ? 65536 : view.Bytes().size(), 0);
  // DM_COPY | DM_IN_BUFFER makes the module validate and merge the input into r.devMode; any
  // answer but 1 fails before anything is printed.
  if (properties(nullptr, s.Printer(), s.Name(), reinterpret_cast<DEVMODEW*>(r.devMode.data()),
                 reinterpret_cast<DEVMODEW*>(view.Bytes().data()), DM_COPY_MODE | DM_IN_BUFFER_MODE) != 1)
    Fail(kFailed, "DrvDocumentProperties did not take the job's DEVMODE");
}

// A public field the driver does not take as it was set (a value beyond
// the printer's, a field it has no use for) is said, not dropped in
// silence: a line for each such --set, judged by the field's last value.
std::string FieldsNotTaken(const Options& o, const std::vector<uint8_t>& merged) {
  std::string unlike;
  // Each --set of a field is judged only at its last occurrence, since that is the value the view
  // kept: --set dmCopies=2 --set dmCopies=5 checks 5 alone. An assignment FieldOf finds no field
  // for is skipped.
  const DevModeView taken(std::vector<uint8_t>(merged.begin(), merged.end()));
  const std::vector<std::string> assignments = o.All("--set");
  for (size_t i = 0; i < assignments.size(); ++i) {
    const std::string& assignment = assignments[i];
    const std::string field = DevModeView::FieldOf(assignment);
    if (field.empty() || std::any_of(assignments.begin() + i + 1, assignments.end(), [&](const std::string& later) {
          return DevModeView::FieldOf(later) == field;
        }))
      continue;
    if (const std::string note = taken.Unlike(assignment); !note.empty())
      unlike += "--set " + assignment + ": " + note + "\n";
  }
  return unlike;
}

int PrintJob(Session& s, const Options& o) {
  // The fields that need the printer (the settings, the DEVMODE, the printer itself) are filled
  // after MergeJobDevMode, which opens it.
  qvhost::PrintRequest r{.driverName = kDriverName, .modelFile = s.globals().model, .pageFile = o.Get("--page"),
                         .sample = o.Has("--sample"), .language = o.Get("--language"),
                         .document = o.Get("--document", "qvhost print"), .out = o.Get("--out"),
                         .reverse = o.Has("--reverse"), .manualDuplex = o.Has("--manual-duplex"),
                         .driverCopies = o.Has("--driver-copies"), .nup = o.Get("--nup"),
                         .mediaType = o.Get("--media-type"), .watermark = o.Get("--watermark")};
  // Loads the module and opens the printer as well, so it must come before printerName and printer
  // are read.
  MergeJobDevMode(s, o, r);
  const std::string unlike = FieldsNotTaken(o, r.devMode);
  r.printerName = s.Name();
  r.printer = s.Printer();
  const qvhost::PrintStatus done = qvhost::Print(r);
  // Any status but 0 and 6 becomes the command's failure, with Print's own status and message.
  if (done.status != kOk && done.status != kSubstituted) Fail(done.status, done.message);
  std::cout << unlike << done.report;
  if (done.status == kSubstituted) {
    // stdout is flushed before the notes go to stderr, so the report comes first when both share a
    // terminal; the command then exits with status 6.
    std::cout.flush();
    std::istringstream notes(done.message);
    for (std::string note; std::getline(notes, note);) std::cerr << "qvhost: " << note << "\n";
  }
  return done.status;
}

// ---- The command table and the help texts ----

const char kInstallHelp[] =
    "Usage: qvhost install [--printer NAME] [--port PORT]\n"
    "\n"
    "Installs a printer of the sample device model as the spooler does: the\n"
    "driver's files (the module and the device model as its data file) in the\n"
    "driver directory, the printer with its port, then the printer event\n"
    "PRINTER_EVENT_INITIALIZE (DrvPrinterEvent) and the upgrade\n"
    "(DrvUpgradePrinter). An installed printer of the same name is replaced;\n"
    "its printer data stays.\n"
    "\n"
    "  --printer NAME  the printer's name (default \"Quarrin 4700\")\n"
    "  --port PORT     the printer's port (default LPT1:)\n";

const char kDevModeHelp[] =
    "Usage: qvhost devmode [--printer NAME] [--in FILE] [--set FIELD=VALUE]...\n"
    "                      [--mode copy|update] [--out FILE]\n"
    "\n"
    "Asks the module for a DEVMODE as an application does (DrvDocumentProperties)\n"
    "and shows its public fields by name and the document settings of its\n"
    "private part. With --in or --set, the input DEVMODE (the file's, else the\n"
    "printer's default) is given with DM_IN_BUFFER, so the module validates\n"
    "and merges it.\n"
    "\n"
    "  --printer NAME     the printer (default \"Quarrin 4700\")\n"
    "  --in FILE          the application's DEVMODE, as written by --out\n"
    "  --set FIELD=VALUE  changes a public field of the input and sets its\n"
    "                     dmFields bit; e.g. dmCopies=3, orientation=landscape,\n"
    "                     dmPaperSize=9, dmFormName=A4 (repeatable)\n"
    "  --mode copy|update DM_COPY (default) or DM_UPDATE\n"
    "  --out FILE         writes the resulting DEVMODE (dmSize + dmDriverExtra bytes)\n";

const char kConvertHelp[] =
    "Usage: qvhost convert [--printer NAME] [--in FILE] [--mode convert|default]\n"
    "                      [--out FILE]\n"
    "\n"
    "Converts as the spooler does: asks for the size the driver needs, fills\n"
    "the buffer with the driver's defaults (CDM_DRIVER_DEFAULT) and, with --in,\n"
    "converts the given DEVMODE over them (CDM_CONVERT).\n"
    "\n"
    "  --printer NAME          the printer (default \"Quarrin 4700\")\n"
    "  --in FILE               the DEVMODE to convert\n"
    "  --mode convert|default  convert (the default with --in) or the driver's\n"
    "                          defaults alone (the default without)\n"
    "  --out FILE              writes the resulting DEVMODE\n";

const char kCapsHelp[] =
    "Usage: qvhost caps [--printer NAME] [--in FILE]\n"
    "\n"
    "Asks DrvDeviceCapabilities for every index the module answers and shows\n"
    "the answers as a table, with the lists (papers, bins, resolutions, ...)\n"
    "the indexes describe.\n"
    "\n"
    "  --printer NAME  the printer (default \"Quarrin 4700\")\n"
    "  --in FILE       a DEVMODE the queries are made for\n";

const char kJobHelp[] =
    "Usage: qvhost job [--printer NAME] [--pages N] [--document NAME] [--in FILE]\n"
    "\n"
    "Runs the document events of a print job (DrvDocumentEvent) on a recording\n"
    "printer device context: create-DC, start of the document, N pages, end of\n"
    "the document, delete-DC; then shows the job-information escapes the\n"
    "device context received.\n"
    "\n"
    "  --printer NAME   the printer (default \"Quarrin 4700\")\n"
    "  --pages N        pages of the job, 0 to 100 (default 1)\n"
    "  --document NAME  the document's name (default \"qvhost test page\")\n"
    "  --in FILE        the job's DEVMODE (default: the printer's)\n";

const char kSheetsHelp[] =
    "Usage: qvhost sheets [--printer NAME] [--document] [--device] [--png DIR]\n"
    "                     [--sample-extension] [--set FIELD=VALUE]...\n"
    "                     [--apply-quick-set NAME] [--save-quick-set NAME]\n"
    "                     [--delete-quick-set NAME]\n"
    "\n"
    "Runs the property sheets through the platform's common property-sheet UI\n"
    "(DrvDocumentPropertySheets, DrvDevicePropertySheets); the user answers\n"
    "OK. Lists the pages each sheet added and the quick sets (named sets of\n"
    "document settings, kept with the printer) the document sheet offers.\n"
    "\n"
    "  --printer NAME  the printer (default \"Quarrin 4700\")\n"
    "  --document      only the document sheet\n"
    "  --device        only the device sheet\n"
    "  --png DIR       shows every page and writes what it shows to DIR as\n"
    "                  document-N.png and device-N.png, every dialog the pages\n"
    "                  open by its name (document-stapling-options.png, ...) and\n"
    "                  the Paper page's tabs (document-paper-first-page.png,\n"
    "                  document-paper-other-pages.png); DIR is created\n"
    "  --sample-extension\n"
    "                  maps the sample driver extension built with qvhost (or\n"
    "                  $QVHOST_SAMPLE_EXTENSION) as QVSAMPLE.DLL in the driver\n"
    "                  directory and registers it with the printer, whose\n"
    "                  document sheet then shows the extension's page\n"
    "  --set FIELD=VALUE\n"
    "                  opens the document sheet with the printer's DEVMODE\n"
    "                  changed so (as for qvhost devmode)\n"
    "  --apply-quick-set NAME\n"
    "                  the user picks the quick set NAME on the Basics page\n"
    "  --save-quick-set NAME\n"
    "                  the user types NAME as a quick set's name and saves the\n"
    "                  sheet's settings under it (replacing one of that name)\n"
    "  --delete-quick-set NAME\n"
    "                  the user picks the quick set NAME and deletes it\n"
    "                  With any of these or --set, the document settings the\n"
    "                  sheet gave back are printed; applying comes first, then\n"
    "                  saving, then deleting.\n";

// Built on the first call; Usage lists the commands in this order, and Main searches it by name.
const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"install", "install a printer of the sample device model", kInstallHelp,
       {{"--printer", true}, {"--port", true}},
       Install},
      {"devmode", "show, change and save the printer's DEVMODE (DrvDocumentProperties)", kDevModeHelp,
       {{"--printer", true}, {"--in", true}, {"--set", true}, {"--mode", true}, {"--out", true}},
       DevMode},
      {"convert", "convert a DEVMODE for the printer (DrvConvertDevMode)", kConvertHelp,
       {{"--printer", true}, {"--in", true}, {"--mode", true}, {"--out", true}},
       Convert},
      {"caps", "list the device capabilities (DrvDeviceCapabilities)", kCapsHelp,
       {{"--printer", true}, {"--in", true}},
       Caps},
      {"job", "run the document events of a print job and show the escapes", kJobHelp,
       {{"--printer", true}, {"--pages", true}, {"--document", true}, {"--in", true}},
       Job},
      {"sheets", "run the document and device property sheets", kSheetsHelp,
       {{"--printer", true}, {"--document", false}, {"--device", false}, {"--png", true},
        {"--sample-extension", false}, {"--set", true}, {"--apply-quick-set", true}, {"--save-quick-set", true},
        {"--delete-quick-set", true}},
       Sheets},
      {"print", qvhost::kPrintSummary, qvhost::PrintHelp(),
       {{"--printer", true}, {"--in", true}, {"--set", true}, {"--page", true}, {"--sample", false},
        {"--language", true}, {"--document", true}, {"--out", true}, {"--reverse", false},
        {"--manual-duplex", false}, {"--driver-copies", false}, {"--nup", true}, {"--media-type", true},
        {"--watermark", true}},
       PrintJob},
  };
  return commands;
}

// Goes to stdout for --help and to stderr, with status 2, when no command is given.
void Usage(std::ostream& out) {
  out << "Usage: qvhost [--state DIR] [--module FILE] [--model FILE] COMMAND [OPTIONS]\n"
         "\n"
         "Plays the spooler and an application for the printer driver's user-interface\n"
         "module on the headless platform stand-in. The platform's printers, printer\n"
         "data, forms, registry and files are kept in a state directory between runs.\n"
         "\n"
         "Commands:\n";
  for (const Command& c : Commands()) out << "  " << std::left << std::setw(10) << c.name << c.summary << "\n";
  out << "\n"
         "Options:\n"
         "  --state DIR    the state directory (default: $QVHOST_STATE, else ./" << kDefaultState << ")\n"
         "  --module FILE  the module (default: $QVHOST_MODULE, else the one built with qvhost)\n"
         "  --model FILE   the sample device model (default: $QVHOST_MODEL, else the one built)\n"
         "  --help         this text; \"qvhost COMMAND --help\" describes a command\n"
         "\n"
         "Exit status: 0 success, 1 the module reported a failure, 2 bad arguments,\n"
         "3 no such printer, 4 a file cannot be read or written, 5 the state or the\n"
         "module cannot be loaded, 6 printed with characters no system font has a\n"
         "glyph for as the missing-glyph shape (named on standard error).\n";
}

int Main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Globals globals{Env("QVHOST_STATE", kDefaultState), Env("QVHOST_MODULE", QV_MODULE_FILE),
                  Env("QVHOST_MODEL", QV_SAMPLE_MODEL_FILE)};
  size_t i = 0;
  // Global options come only before the command name and take their value as the next argument,
  // with no '=' form: "qvhost --state=/x caps" fails as an unknown option. The first argument not
  // starting with "--" is the command.
  for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
    const std::string& a = args[i];
    if (a == "--help") {
      Usage(std::cout);
      return kOk;
    }
    // Picks the field the option sets; any other "--" word before the command is unknown.
    std::string* target = a == "--state" ? &globals.state : a == "--module" ? &globals.module
                                                          : a == "--model"  ? &globals.model
                                                                            : nullptr;
    if (target == nullptr) Fail(kUsage, "unknown option " + a + " (see qvhost --help)");
    if (i + 1 >= args.size()) Fail(kUsage, a + " needs a value");
    *target = args[++i];
    // An empty value is refused, so a state, module or model path is never empty.
    if (target->empty()) Fail(kUsage, a + " needs a value");
  }
  if (i >= args.size()) {
    Usage(std::cerr);
    return kUsage;
  }
  const std::string name = args[i++];
  const Command* command = nullptr;
  for (const Command& c : Commands())
    if (name == c.name) command = &c;
  if (command == nullptr) Fail(kUsage, "unknown command \"" + name + "\" (see qvhost --help)");
  const std::vector<std::string> rest(args.begin() + static_cast<long>(i), args.end());
  // --help or -h anywhere after the command prints its help before the options are parsed, so an
  // invalid option cannot hide it.
  for (const std::string& a : rest)
    if (a == "--help" || a == "-h") {
      std::cout << command->help;
      return kOk;
    }
  const Options options(name, rest, command->options);

  // The session is made only after parsing, so a usage error never takes the lock or loads the
  // state.
  Session session(globals);
  // The module is used on a thread of its own, as the spooler's threads use
  // it: when that thread has ended, the module's keeper thread gives its
  // reference back at once instead of a period after the last call.
  int status = kOk;
  std::optional<Failure> failure;
  // The worker catches only Failure. status and failure are written on the worker and read after
  // join, which orders those accesses.
  std::thread worker([&] {
    try {
      status = command->run(session, options);
    } catch (const Failure& f) {
      failure = f;
    }
    // Reached after a Failure too, since the catch has already ended the try.
    session.Detach();
  });
  worker.join();
  // What the module wrote before a failure is kept, as on a machine.
  try {
    // Saves even after a failed command; a save failure is reported only when the command itself
    // succeeded, so the command's own failure wins.
    session.Finish();
  } catch (const Failure& f) {
    if (!failure) failure = f;
  }
  // Rethrown on the main thread for main to print and exit with.
  if (failure) throw *failure;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  JobLeftovers::CatchStops();
  try {
    return Main(argc, argv);
  } catch (const Failure& f) {
    // stdout is flushed first, so the command's partial output comes before the error line.
    std::cout.flush();
    std::cerr << "qvhost: " << f.message << "\n";
    return f.status;
  }
}
