// Fuzz target: arbitrary bytes stored as the printer's own DEVMODE, which the
// driver takes when it makes its DEVMODE object for the printer, repairs
// when it fails the check and stores back. The first byte chooses the
// layout: the bytes as the whole stored DEVMODE, over the private area of a
// DEVMODE the driver wrote, or as the content of its settings area
// (compressed with zlib first, so that the framing is reached). Whatever
// was stored, what the object hands out must be valid (the driver's own
// layout, every field passing the driver's check) and must convert to
// itself to the byte, as a DEVMODE an application takes in again does; and
// a repaired DEVMODE the printer keeps must be taken again as it is, not
// repaired again.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "driver/DriverClasses.h"
#include "model/ModelClasses.h"
#include "rw/RWError.h"
#include "rw/RWLibraryClasses.h"
#include "support/shared/DevModeTestSupport.h"
#include "winnt40/GNT40PrinterDevMode.h"
#include "w32test/Testing.h"

namespace {

using PA = DevmodePrivateArea;

constexpr const char16_t* kPrinter = u"QV Test Printer";

void OnError(const RWLibraryError&) { __builtin_trap(); }

bool Compress(const uint8_t* in, size_t length, std::vector<uint8_t>& out) {
  static z_stream* deflater = [] {
    auto* z = new z_stream{};
    if (deflateInit(z, Z_DEFAULT_COMPRESSION) != Z_OK) __builtin_trap();
    return z;
  }();
  if (deflateReset(deflater) != Z_OK) return false;
  out.resize(deflateBound(deflater, length));
  deflater->next_in = const_cast<Bytef*>(in);
  deflater->avail_in = static_cast<uInt>(length);
  deflater->next_out = out.data();
  deflater->avail_out = static_cast<uInt>(out.size());
  if (deflate(deflater, Z_FINISH) != Z_STREAM_END) return false;
  out.resize(deflater->total_out);
  return true;
}

struct World {
  std::unique_ptr<qvtest::DevModeTestInstance> instance;
  // The spooler's forms do not change during the run: read once and held,
  // as one operation of the driver holds them.
  std::unique_ptr<GSpoolerFormServices::FormListHold> forms;
  std::vector<uint8_t> valid;  // a DEVMODE the driver wrote
};

void StorePrinterDevMode(const std::vector<uint8_t>& bytes) {
  w32test::PrinterSetup setup;
  setup.name = kPrinter;
  setup.driverName = u"QV Office Laser 4100 Series";
  setup.devMode = bytes;
  w32test::AddPrinter(setup);
}

// What the object hands out, as an application asks for it.
std::vector<uint8_t> HandedOut(GNT40PrinterDevMode& devMode) {
  std::vector<uint8_t> out(PA::kTotalSize, 0);
  if (devMode.CopyTo(reinterpret_cast<DEVMODEW*>(out.data())) != 1) __builtin_trap();
  return out;
}

// The object the driver makes for the printer, with a handle that may
// store the repaired DEVMODE back.
std::unique_ptr<GNT40PrinterDevMode> TakeFromPrinter(World& world) {
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE admin = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &admin, &all)) __builtin_trap();
  auto devMode = std::make_unique<GNT40PrinterDevMode>(world.instance.get(), admin);
  ClosePrinter(admin);
  return devMode;
}

void Judge(World& world, const std::vector<uint8_t>& stored) {
  StorePrinterDevMode(stored);
  std::unique_ptr<GNT40PrinterDevMode> devMode = TakeFromPrinter(world);
  if (devMode->GetSettings() == nullptr) __builtin_trap();
  // Bytes that are not this driver's DEVMODE are not taken: the object
  // holds the bare defaults, which the driver fills from its default
  // settings before it hands anything out.
  if (devMode->IsLoadedFromPrinter() == 0) return;
  const std::vector<uint8_t> handed = HandedOut(*devMode);
  auto* dm = reinterpret_cast<const DEVMODEW*>(handed.data());
  // Valid: the driver's own layout, and every field passes its check.
  if (devMode->IsDriverDevmode(dm) != 1) __builtin_trap();
  uint32_t bad = 0;
  if (devMode->Validate(nullptr, dm, 1, &bad) != 1 || bad != 0) __builtin_trap();
  // Converts to itself: taken in by another object and handed out again,
  // the same bytes.
  GNT40PrinterDevMode again(world.instance.get(), nullptr);
  if (again.LoadFrom(dm) != 1 || HandedOut(again) != handed) __builtin_trap();
  if (devMode->WasRepaired() == 0) return;
  // The printer keeps the repaired copy, and that copy is taken as it is.
  const std::vector<uint8_t> kept = w32test::PrinterDevMode(kPrinter);
  if (kept.size() < PA::kTotalSize || !std::equal(handed.begin(), handed.end(), kept.begin())) __builtin_trap();
  std::unique_ptr<GNT40PrinterDevMode> retaken = TakeFromPrinter(world);
  if (retaken->WasRepaired() != 0 || HandedOut(*retaken) != handed) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World* world = [] {
    RWSetErrorHandler(&OnError);
    RWRegisterLibraryClasses();
    RegisterModelClasses();
    RegisterDriverClasses();
    auto* made = new World;
    made->instance = std::make_unique<qvtest::DevModeTestInstance>();
    made->forms = std::make_unique<GSpoolerFormServices::FormListHold>(*made->instance);
    GNT40PrinterDevMode source(made->instance.get(), nullptr);
    std::unique_ptr<GAttributeComposite> settings(qvtest::MakeSettings());
    if (source.SetSettings(settings.get()) != 1) __builtin_trap();
    made->valid = HandedOut(source);
    return made;
  }();
  if (size == 0) return 0;
  const uint8_t control = data[0];
  const uint8_t* rest = data + 1;
  const size_t length = size - 1;
  std::vector<uint8_t> stored;
  switch (control % 3) {
    case 0:
      // The whole stored DEVMODE, of any length.
      stored.assign(rest, rest + std::min<size_t>(length, 2 * PA::kTotalSize));
      break;
    case 1:
      // Over the private part of a DEVMODE the driver wrote.
      stored = world->valid;
      std::memcpy(stored.data() + PA::kPublicSize, rest, std::min(length, PA::kDriverExtra));
      break;
    default: {
      // The settings content, compressed by zlib into the settings area.
      stored = world->valid;
      std::vector<uint8_t> out;
      if (!Compress(rest, length, out) || out.size() > PA::kSettingsCapacity) return 0;
      std::fill(stored.begin() + PA::kSettingsOffset, stored.end(), 0);
      std::memcpy(stored.data() + PA::kSettingsOffset, out.data(), out.size());
      PA::SetWord(stored.data(), PA::kSettingsLengthOffset, static_cast<uint16_t>(out.size()));
      break;
    }
  }
  Judge(*world, stored);
  return 0;
}
