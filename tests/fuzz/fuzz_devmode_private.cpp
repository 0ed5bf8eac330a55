// Fuzz target: arbitrary bytes handed to the DEVMODE object as a DEVMODE
// from an application (public part and private area), in both codec modes.
// The first byte chooses the mode and how the rest is laid out: as the whole
// DEVMODE (in a buffer exactly as long as it says it is), over the private
// area of a valid driver DEVMODE, or as the content of the settings area
// (compressed with zlib first, so that the framing and compact readers are
// reached). Nothing may crash, over-read, leak or reach the error handler,
// and the object must keep usable settings.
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
#include "support/DevModeTestSupport.h"

namespace {

using PA = DevmodePrivateArea;

void OnError(const RWLibraryError&) { __builtin_trap(); }

struct Device {
  std::unique_ptr<qvtest::DevModeTestInstance> instance;
  // The spooler's forms do not change during the run: they are read once
  // and held, as one operation of the driver holds them, instead of for
  // every check of every input.
  std::unique_ptr<GSpoolerFormServices::FormListHold> forms;
  std::unique_ptr<qvtest::TestDevMode> devMode;
  std::vector<uint8_t> valid;  // a DEVMODE the driver wrote
};

// zlib's compress on one deflate state for the whole run: setting a state up
// for every input cost more than the rest of the input's work.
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

Device* MakeDevice(int codecMode) {
  auto* device = new Device;
  device->instance = std::make_unique<qvtest::DevModeTestInstance>(codecMode);
  device->forms = std::make_unique<GSpoolerFormServices::FormListHold>(*device->instance);
  device->devMode = std::make_unique<qvtest::TestDevMode>(device->instance.get());
  device->devMode->SetDefaults();
  std::unique_ptr<GAttributeComposite> settings(qvtest::MakeSettings());
  if (device->devMode->SetSettings(settings.get()) != 1) __builtin_trap();
  device->valid.resize(PA::kTotalSize);
  device->devMode->CopyTo(reinterpret_cast<DEVMODEW*>(device->valid.data()));
  return device;
}

void Exercise(Device& device, std::vector<uint8_t>& dm) {
  auto* in = reinterpret_cast<DEVMODEW*>(dm.data());
  GNT40DevMode& devMode = *device.devMode;
  devMode.IsCompatible(in);
  // The current form is read by LoadFrom below; the old forms here.
  for (int flags : {1, 5}) delete devMode.ReadPrivate(in, flags);
  uint32_t bad = 0;
  devMode.Validate(nullptr, in, 1, &bad);
  devMode.IsEqual(in);
  if (devMode.LoadFrom(in) != 1 || devMode.GetSettings() == nullptr) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Device** devices = [] {
    RWSetErrorHandler(&OnError);
    RWRegisterLibraryClasses();
    RegisterModelClasses();
    RegisterDriverClasses();
    static Device* made[2] = {MakeDevice(0), MakeDevice(1)};
    return made;
  }();
  if (size == 0) return 0;
  const uint8_t control = data[0];
  const uint8_t* rest = data + 1;
  const size_t length = size - 1;
  Device& device = *devices[control & 1];

  std::vector<uint8_t> dm;
  switch ((control >> 1) % 3) {
    case 0: {
      // The whole DEVMODE: the buffer ends where dmSize + dmDriverExtra say.
      std::vector<uint8_t> head(PA::kHeadSize, 0);
      std::memcpy(head.data(), rest, std::min(length, head.size()));
      const size_t extent = std::max(PA::kHeadSize, PA::Extent(head.data()));
      dm.assign(extent, 0);
      std::memcpy(dm.data(), rest, std::min(length, extent));
      break;
    }
    case 1: {
      // Over the private part of a valid DEVMODE.
      dm = device.valid;
      std::memcpy(dm.data() + PA::kPublicSize, rest, std::min(length, PA::kDriverExtra));
      break;
    }
    default: {
      // The settings content, compressed by zlib into the settings area.
      dm = device.valid;
      std::vector<uint8_t> out;
      if (!Compress(rest, length, out) || out.size() > PA::kSettingsCapacity) return 0;
      std::memcpy(dm.data() + PA::kSettingsOffset, out.data(), out.size());
      PA::SetWord(dm.data(), PA::kSettingsLengthOffset, static_cast<uint16_t>(out.size()));
      break;
    }
  }
  Exercise(device, dm);
  return 0;
}
