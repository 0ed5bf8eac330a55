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
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "support/shared/DevModeFuzzing.h"
#include "winnt40/GNT40PrinterDevMode.h"
#include "w32test/Testing.h"

namespace {

using PA = DevmodePrivateArea;

constexpr const char16_t* kPrinter = u"QV Test Printer";

struct World {
  qvtest::DevModeFuzzDriver driver;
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
  auto devMode = std::make_unique<GNT40PrinterDevMode>(world.driver.instance.get(), admin);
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
  GNT40PrinterDevMode again(world.driver.instance.get(), nullptr);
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
    qvtest::SetUpDevModeFuzzing();
    auto* made = new World;
    GNT40PrinterDevMode source(made->driver.instance.get(), nullptr);
    made->valid = qvtest::WrittenWithSampleSettings(source);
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
      stored = qvtest::OverPrivateArea(world->valid, rest, length);
      break;
    default:
      // The settings content, compressed by zlib into the settings area.
      stored = world->valid;
      if (!qvtest::WithSettingsContent(stored, rest, length)) return 0;
      break;
  }
  Judge(*world, stored);
  return 0;
}
