// The DEVMODE round trip through the module's exports, as the spooler and an
// application make it: DrvConvertDevMode(CDM_CONVERT) and
// DrvDocumentProperties(DM_IN_BUFFER | DM_COPY). Each runs on two inputs:
// - "rotation": 16 distinct DEVMODEs of the driver passed in turn (copies
//   1 to 16, the orientation alternating, each asking for A4), as the
//   varied DEVMODEs of applications come; no DEVMODE comes twice in a row,
//   so nothing the module keeps of the last DEVMODE it saw serves the next;
// - "same": the driver's own DEVMODE on every call.
// Each is reported as a ratio (counter "x_zlib") to the floor of the same
// work: zlib compressing and uncompressing the same settings bytes (those of
// the DEVMODEs passed, in the same turn) with compress and uncompress; and
// ("x_zlib_reused") to zlib doing it on states set up once and reset, the
// stricter floor.
//
// The process keeps the memory it frees (no trimming of the heap, no
// mapping of large blocks): compress sets up about 256 KiB of state on
// every call, and giving that back to the system each time makes the floor
// a measure of the kernel's page faults, which vary many times over with
// the machine's load, rather than of zlib's work.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/BenchFloor.h"
#include "w32host/Administration.h"
#include "win32/DevMode.h"
#include "win32/File.h"
#include "win32/Module.h"
#include "win32/Spooler.h"

namespace {

constexpr const char16_t* kDirectory = u"C:\\WINNT\\System32\\spool\\DRIVERS\\W32X86\\2";
constexpr const char16_t* kModulePath = u"C:\\WINNT\\System32\\spool\\DRIVERS\\W32X86\\2\\QVUI.DLL";
constexpr const char16_t* kDataFile = u"C:\\WINNT\\System32\\spool\\DRIVERS\\W32X86\\2\\QUARRIN.DAT";
constexpr const char16_t* kPrinter = u"Front Desk";
constexpr const char16_t* kDriver = u"Quarrin 4700";
constexpr size_t kTotalSize = 1172;
constexpr size_t kSettingsOffset = 270;
constexpr size_t kSettingsLengthOffset = 266;
constexpr DWORD DM_COPY = 2, DM_IN_BUFFER = 8;
constexpr DWORD CDM_CONVERT = 1;
constexpr size_t kRotation = 16;

using Bytes = std::vector<uint8_t>;
using DocumentPropertiesProc = LONG (*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*, DWORD);
using ConvertDevModeProc = BOOL (*)(LPWSTR, DEVMODEW*, DEVMODEW*, LONG*, DWORD);

void PutWord(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
uint16_t Word(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// The settings bytes of a DEVMODE of the driver: its private area's
// settings, inflated. Empty when they do not inflate.
Bytes SettingsOf(const Bytes& dm) {
  Bytes settings(8192);
  uLongf size = settings.size();
  if (uncompress(settings.data(), &size, dm.data() + kSettingsOffset, Word(dm, kSettingsLengthOffset)) != Z_OK)
    return {};
  settings.resize(size);
  return settings;
}

// The module loaded once for the whole run on the sample model, with one
// printer, the driver's default DEVMODE and the rotation of distinct ones.
struct LoadedDriver {
  LoadedDriver() {
    // Freed memory stays with the process (see the top of the file).
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    std::ifstream file(QV_SAMPLE_MODEL_FILE, std::ios::binary);
    const std::string model((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (model.empty() || !w32host::PutFile(kDataFile, model)) return;
    w32host::PrinterSetup setup;
    setup.name = kPrinter;
    setup.driverName = kDriver;
    setup.driverDirectory = kDirectory;
    setup.dataFile = kDataFile;
    w32host::AddPrinter(setup);
    // Loaded as the spooler loads it: the platform maps the image with the
    // resources it carries and attaches it.
    w32host::SetModuleImage(kModulePath, QV_MODULE_FILE);
    library = LoadLibraryW(kModulePath);
    if (library == nullptr) return;
    properties = reinterpret_cast<DocumentPropertiesProc>(GetProcAddress(library, "DrvDocumentProperties"));
    convert = reinterpret_cast<ConvertDevModeProc>(GetProcAddress(library, "DrvConvertDevMode"));
    if (properties == nullptr || convert == nullptr || !OpenPrinterW(kPrinter, &printer, nullptr)) return;
    defaults.assign(kTotalSize, 0);
    if (properties(nullptr, printer, Name(), Dm(defaults), nullptr, DM_COPY) != 1) return;
    if (!MakeRotation()) return;
    ready = true;
  }
  static LPWSTR Name() { return const_cast<LPWSTR>(kPrinter); }
  static DEVMODEW* Dm(Bytes& b) { return reinterpret_cast<DEVMODEW*>(b.data()); }

  // The 16 DEVMODEs an application would hand in: the driver's own, each
  // with other copies and orientation and A4, as the module writes them.
  bool MakeRotation() {
    for (size_t i = 0; i < kRotation; ++i) {
      Bytes in = defaults;
      const size_t fieldsOffset = offsetof(DEVMODEW, dmFields);
      uint32_t fields = static_cast<uint32_t>(Word(in, fieldsOffset)) | (Word(in, fieldsOffset + 2) << 16);
      fields |= DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_FORMNAME;
      PutWord(in, fieldsOffset, static_cast<uint16_t>(fields));
      PutWord(in, fieldsOffset + 2, static_cast<uint16_t>(fields >> 16));
      PutWord(in, offsetof(DEVMODEW, dmOrientation), i % 2 == 0 ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE);
      PutWord(in, offsetof(DEVMODEW, dmPaperSize), DMPAPER_A4);
      PutWord(in, offsetof(DEVMODEW, dmCopies), static_cast<uint16_t>(i + 1));
      const char16_t form[] = u"A4";
      for (size_t c = 0; c < CCHFORMNAME; ++c)
        PutWord(in, offsetof(DEVMODEW, dmFormName) + 2 * c, c < 2 ? form[c] : 0);
      Bytes out(kTotalSize, 0);
      if (properties(nullptr, printer, Name(), Dm(out), Dm(in), DM_IN_BUFFER | DM_COPY) != 1) return false;
      if (Word(out, offsetof(DEVMODEW, dmPaperSize)) != DMPAPER_A4 ||
          Word(out, offsetof(DEVMODEW, dmCopies)) != i + 1)
        return false;
      Bytes settings = SettingsOf(out);
      if (settings.empty()) return false;
      rotation.push_back(std::move(out));
      rotationSettings.push_back(std::move(settings));
    }
    // Distinct settings bytes, or the rotation would measure what the
    // module keeps of the last DEVMODE it saw.
    for (size_t i = 1; i < kRotation; ++i)
      if (rotationSettings[i] == rotationSettings[i - 1]) return false;
    sameSettings.push_back(SettingsOf(defaults));
    return !sameSettings.front().empty();
  }

  // zlib's compress and uncompress of each of the settings in turn: the floor.
  static double ZlibFloor(const std::vector<Bytes>& settings) {
    Bytes packed(compressBound(16384)), back(16384);
    size_t turn = 0;
    return qvbench::FloorSeconds([&] {
      const Bytes& plain = settings[turn++ % settings.size()];
      uLongf packedSize = packed.size();
      compress(packed.data(), &packedSize, plain.data(), plain.size());
      uLongf backSize = back.size();
      uncompress(back.data(), &backSize, packed.data(), packedSize);
      benchmark::DoNotOptimize(back.data());
    });
  }

  // The same with one deflate and one inflate state reset between calls:
  // zlib's own work, without setting a state up.
  static double ZlibReusedFloor(const std::vector<Bytes>& settings) {
    Bytes packed(compressBound(16384)), back(16384);
    z_stream deflater{}, inflater{};
    deflateInit(&deflater, Z_DEFAULT_COMPRESSION);
    inflateInit(&inflater);
    size_t turn = 0;
    const double floor = qvbench::FloorSeconds([&] {
      const Bytes& plain = settings[turn++ % settings.size()];
      deflateReset(&deflater);
      deflater.next_in = const_cast<Bytef*>(plain.data());
      deflater.avail_in = static_cast<uInt>(plain.size());
      deflater.next_out = packed.data();
      deflater.avail_out = static_cast<uInt>(packed.size());
      deflate(&deflater, Z_FINISH);
      inflateReset(&inflater);
      inflater.next_in = packed.data();
      inflater.avail_in = static_cast<uInt>(deflater.total_out);
      inflater.next_out = back.data();
      inflater.avail_out = static_cast<uInt>(back.size());
      inflate(&inflater, Z_FINISH);
      benchmark::DoNotOptimize(back.data());
    });
    deflateEnd(&deflater);
    inflateEnd(&inflater);
    return floor;
  }

  HMODULE library = nullptr;
  HANDLE printer = nullptr;
  DocumentPropertiesProc properties = nullptr;
  ConvertDevModeProc convert = nullptr;
  Bytes defaults;
  std::vector<Bytes> rotation, rotationSettings, sameSettings;
  bool ready = false;
};

LoadedDriver& Driver() {
  static LoadedDriver* driver = new LoadedDriver;  // kept loaded until the process ends
  return *driver;
}

// The inputs of a row: the rotation (state.range(0) == 1) or the driver's
// own DEVMODE.
template <typename Call>
void RunAgainstZlib(benchmark::State& state, Call call) {
  LoadedDriver& driver = Driver();
  if (!driver.ready) {
    state.SkipWithError("the module could not be loaded on the sample model");
    return;
  }
  const bool rotating = state.range(0) == 1;
  state.SetLabel(rotating ? "rotation of 16" : "same DEVMODE");
  std::vector<Bytes> inputs = rotating ? driver.rotation : std::vector<Bytes>{driver.defaults};
  const std::vector<Bytes>& settings = rotating ? driver.rotationSettings : driver.sameSettings;
  const double floor = LoadedDriver::ZlibFloor(settings);
  const double reusedFloor = LoadedDriver::ZlibReusedFloor(settings);
  // The output starts as a DEVMODE of the driver's (CDM_CONVERT writes only
  // into one of its own layout).
  Bytes out = driver.defaults;
  uint64_t calls = 0;
  const auto start = qvbench::Clock::now();
  for (auto _ : state) {
    if (!call(driver, inputs[calls % inputs.size()], out)) {
      state.SkipWithError("the call failed");
      return;
    }
    ++calls;
  }
  const double each = qvbench::SecondsSince(start) / static_cast<double>(calls ? calls : 1);
  state.counters["settings_bytes"] = static_cast<double>(settings.front().size());
  state.counters["zlib_us"] = floor * 1e6;
  state.counters["x_zlib"] = each / floor;
  state.counters["zlib_reused_us"] = reusedFloor * 1e6;
  state.counters["x_zlib_reused"] = each / reusedFloor;
}

void BM_DevModeConvert(benchmark::State& state) {
  RunAgainstZlib(state, [](LoadedDriver& d, Bytes& in, Bytes& out) {
    LONG size = static_cast<LONG>(out.size());
    return d.convert(LoadedDriver::Name(), LoadedDriver::Dm(in), LoadedDriver::Dm(out), &size, CDM_CONVERT) == TRUE;
  });
}
BENCHMARK(BM_DevModeConvert)->ArgName("rotation")->Arg(1)->Arg(0);

void BM_DevModeDocumentProperties(benchmark::State& state) {
  RunAgainstZlib(state, [](LoadedDriver& d, Bytes& in, Bytes& out) {
    return d.properties(nullptr, d.printer, LoadedDriver::Name(), LoadedDriver::Dm(out), LoadedDriver::Dm(in),
                        DM_IN_BUFFER | DM_COPY) == 1;
  });
}
BENCHMARK(BM_DevModeDocumentProperties)->ArgName("rotation")->Arg(1)->Arg(0);

}  // namespace
