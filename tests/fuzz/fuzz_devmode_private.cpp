// Fuzz target: arbitrary bytes handed to the DEVMODE object as a DEVMODE
// from an application (public part and private area), in both codec modes.
// The first byte chooses the mode and how the rest is laid out: as the whole
// DEVMODE (in a buffer exactly as long as it says it is), over the private
// area of a valid driver DEVMODE, or as the content of the settings area
// (compressed with zlib first, so that the framing and compact readers are
// reached). Nothing may crash, over-read, leak or reach the error handler,
// and the object must keep usable settings. The device and its DEVMODE
// object are made once for the run; each input starts from the same state
// of the object (see Device::kept), so that it is judged alone.
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "support/shared/DevModeFuzzing.h"

namespace {

using PA = DevmodePrivateArea;

struct Device {
  explicit Device(int codecMode) : driver(codecMode) {}
  qvtest::DevModeFuzzDriver driver;
  std::unique_ptr<qvtest::TestDevMode> devMode;
  // The object's state once it is set up, put back after every input.
  qvtest::TestDevMode::Kept kept;
  std::vector<uint8_t> valid;  // a DEVMODE the driver wrote
};

// The room for a whole DEVMODE from outside, made once for the run: its two
// 16-bit sizes reach 128 KB, and clearing and mapping that much for every
// input cost more than the input's own work. Each DEVMODE lies at the front
// of the room and everything after its stated end is poisoned while the
// input runs, so a read past that end is caught as it is on a buffer of
// exactly that size.
class WholeRoom {
 public:
  static constexpr size_t kSize = 2 * 0xFFFF + PA::kHeadSize;
  WholeRoom() : bytes_(new uint8_t[kSize]) {}
  // The DEVMODE of extent bytes: the given bytes, then zeros.
  uint8_t* Fill(const uint8_t* from, size_t length, size_t extent) {
    std::memcpy(bytes_.get(), from, std::min(length, extent));
    if (length < extent) std::memset(bytes_.get() + length, 0, extent - length);
    ASAN_POISON_MEMORY_REGION(bytes_.get() + extent, kSize - extent);
    return bytes_.get();
  }
  void Release() { ASAN_UNPOISON_MEMORY_REGION(bytes_.get(), kSize); }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
};

Device* MakeDevice(int codecMode) {
  auto* device = new Device(codecMode);
  device->devMode = std::make_unique<qvtest::TestDevMode>(device->driver.instance.get());
  device->devMode->SetDefaults();
  device->valid = qvtest::WrittenWithSampleSettings(*device->devMode);
  device->kept = device->devMode->Keep();
  return device;
}

void Exercise(Device& device, uint8_t* dm) {
  auto* in = reinterpret_cast<DEVMODEW*>(dm);
  qvtest::TestDevMode& devMode = *device.devMode;
  // LoadFrom below reads the private area of a DEVMODE that carries this
  // driver's (in the current form, then in the old ones when that fails);
  // the old forms of any other DEVMODE are read here, as ReadPrivate reads
  // them for any caller. Reading them twice for every input doubled the
  // cost of the commonest inputs for no path of their own.
  if (devMode.IsCompatible(in) == 0)
    for (int flags : {1, 5}) delete devMode.ReadPrivate(in, flags);
  uint32_t bad = 0;
  devMode.Validate(nullptr, in, 1, &bad);
  devMode.IsEqual(in);
  if (devMode.LoadFrom(in) != 1 || devMode.GetSettings() == nullptr) __builtin_trap();
  devMode.Restore(device.kept);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Device** devices = [] {
    qvtest::SetUpDevModeFuzzing();
    static Device* made[2] = {MakeDevice(0), MakeDevice(1)};
    return made;
  }();
  if (size == 0) return 0;
  const uint8_t control = data[0];
  const uint8_t* rest = data + 1;
  const size_t length = size - 1;
  Device& device = *devices[control & 1];

  switch ((control >> 1) % 3) {
    case 0: {
      // The whole DEVMODE: the buffer ends where dmSize + dmDriverExtra say.
      static WholeRoom& room = *new WholeRoom;
      uint8_t head[PA::kHeadSize] = {};
      std::memcpy(head, rest, std::min(length, sizeof head));
      const size_t extent = std::max(PA::kHeadSize, PA::Extent(head));
      Exercise(device, room.Fill(rest, length, extent));
      room.Release();
      break;
    }
    case 1: {
      // Over the private part of a valid DEVMODE.
      std::vector<uint8_t> dm = qvtest::OverPrivateArea(device.valid, rest, length);
      Exercise(device, dm.data());
      break;
    }
    default: {
      // The settings content, compressed by zlib into the settings area.
      std::vector<uint8_t> dm = device.valid;
      if (!qvtest::WithSettingsContent(dm, rest, length)) return 0;
      Exercise(device, dm.data());
      break;
    }
  }
  return 0;
}
