// What the fuzz targets of the driver's DEVMODE share: the set-up of the
// libraries for a run (every error reaching the library's handler stops
// it), one zlib deflater for the whole run, the spooler's forms held, a
// DEVMODE the driver wrote, and the layouts of a fuzz input laid into that
// DEVMODE (over its private area, or as its settings area's content).
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "driver/DevmodePrivateArea.h"
#include "driver/DriverClasses.h"
#include "driver/GSpoolerFormServices.h"
#include "model/ModelClasses.h"
#include "rw/RWError.h"
#include "rw/RWLibraryClasses.h"
#include "support/shared/DevModeTestSupport.h"
#include "win32/DevMode.h"

namespace qvtest {

// The libraries' classes the DEVMODE objects restore, registered once for
// the run, with an error handler that stops the run at the first error.
inline void SetUpDevModeFuzzing() {
  RWSetErrorHandler([](const RWLibraryError&) { __builtin_trap(); });
  RWRegisterLibraryClasses();
  RegisterModelClasses();
  RegisterDriverClasses();
}

// zlib's compress on one deflate state for the whole run: setting a state up
// for every input cost more than the rest of the input's work.
inline bool DeflateForRun(const uint8_t* in, size_t length, std::vector<uint8_t>& out) {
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

// The driver instance of a run with the spooler's forms held: they do not
// change during the run, so they are read once, as one operation of the
// driver holds them, instead of for every check of every input.
struct DevModeFuzzDriver {
  explicit DevModeFuzzDriver(int codecMode = 0)
      : instance(std::make_unique<DevModeTestInstance>(codecMode)),
        forms(std::make_unique<GSpoolerFormServices::FormListHold>(*instance)) {}
  std::unique_ptr<DevModeTestInstance> instance;
  std::unique_ptr<GSpoolerFormServices::FormListHold> forms;
};

// The DEVMODE a DEVMODE object writes with the sample settings
// (MakeSettings), at the driver's whole size.
template <class DevMode>
std::vector<uint8_t> WrittenWithSampleSettings(DevMode& devMode) {
  std::unique_ptr<GAttributeComposite> settings(MakeSettings());
  if (devMode.SetSettings(settings.get()) != 1) __builtin_trap();
  std::vector<uint8_t> out(DevmodePrivateArea::kTotalSize, 0);
  if (devMode.CopyTo(reinterpret_cast<DEVMODEW*>(out.data())) != 1) __builtin_trap();
  return out;
}

// A DEVMODE the driver wrote with the bytes laid over its private area.
inline std::vector<uint8_t> OverPrivateArea(std::vector<uint8_t> dm, const uint8_t* bytes, size_t length) {
  using PA = DevmodePrivateArea;
  std::memcpy(dm.data() + PA::kPublicSize, bytes, std::min(length, PA::kDriverExtra));
  return dm;
}

// A DEVMODE the driver wrote with the bytes, compressed by zlib, as its
// settings area's content (zeros after them, as the driver writes it), so
// that the framing is reached. False when they do not fit.
inline bool WithSettingsContent(std::vector<uint8_t>& dm, const uint8_t* content, size_t length) {
  using PA = DevmodePrivateArea;
  std::vector<uint8_t> packed;
  if (!DeflateForRun(content, length, packed) || packed.size() > PA::kSettingsCapacity) return false;
  std::fill(dm.begin() + PA::kSettingsOffset, dm.end(), 0);
  std::memcpy(dm.data() + PA::kSettingsOffset, packed.data(), packed.size());
  PA::SetWord(dm.data(), PA::kSettingsLengthOffset, static_cast<uint16_t>(packed.size()));
  return true;
}

}  // namespace qvtest
