// The printer's stored DEVMODE, damaged where a registry value can be, as
// the module hands it out: every DEVMODE handed out converts to itself to
// the byte (DrvConvertDevMode and DrvDocumentProperties give it back as it
// is), and stored for the printer and taken again it is the same.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "driver/DriverClasses.h"
#include "graphics/GraphicsClasses.h"
#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GPersistInStream.h"
#include "model/GPersistOutStream.h"
#include "model/GValueAttribute.h"
#include "model/ModelClasses.h"
#include "pdl/GeneratorClasses.h"
#include "printpath/PrintPathClasses.h"
#include "rw/RWLibraryClasses.h"
#include "rw/RWPersistence.h"
#include "support/shared/LoadedModule.h"
#include "support/shared/ModuleExportTypes.h"
#include "w32test/Testing.h"
#include "win32/DevMode.h"
#include "win32/Module.h"
#include "win32/Spooler.h"

#ifdef QV_SAMPLE_MODEL_FILE

namespace {
namespace stored_dev_mode {

using namespace qvtest::exports;

constexpr const char16_t* kPrinter = u"Front Desk";
// The code keeps a DEVMODE's packed settings starting at kSettingsOffset and their packed length
// as a word at kSettingsLengthOffset. The packed settings may fill at most kSettingsRoom bytes,
// and PutSettings zero-fills that whole room before writing.
constexpr size_t kSettingsOffset = 270, kSettingsLengthOffset = 266, kSettingsRoom = 902;
// The driver tag is a 32-byte field; the test requires every byte after its first zero to be zero.
constexpr size_t kDriverTagOffset = 224, kDriverTagSize = 32;

// The settings of a DEVMODE's private area (the sample's framing form,
// packed), restored; null when they cannot be read.
std::unique_ptr<MPersistentObject> Settings(const Bytes& dm) {
  // Unpacked settings must fit in 64 KiB; if they are larger, uncompress returns a code other than
  // Z_OK and the result is null.
  std::vector<uint8_t> plain(1 << 16);
  uLongf length = plain.size();
  // Exactly Word(dm, kSettingsLengthOffset) packed bytes are read, and length becomes the unpacked
  // size, which then bounds the input stream.
  if (uncompress(plain.data(), &length, dm.data() + kSettingsOffset, Word(dm, kSettingsLengthOffset)) != Z_OK)
    return nullptr;
  GPersistInStream in(plain.data(), length, 1);
  MPersistentObject* root = nullptr;
  // When the stream is missing or not good, root stays null, so a null result means either
  // unpacking or reading failed; the caller owns what is returned.
  if (in.GetStream() != nullptr && in.GetStream()->Good()) MPersistentObject::ReadPersistentObject(*in.GetStream(), root);
  return std::unique_ptr<MPersistentObject>(root);
}

// The DEVMODE with its settings area holding these settings, packed.
bool PutSettings(Bytes& dm, const MPersistentObject& settings) {
  std::vector<unsigned char> plain(1 << 16);
  GPersistOutStream out(plain.data(), plain.size(), 1);
  // The settings are written through a pointer into a 64 KiB buffer; Tell then gives the number of
  // bytes written.
  RWWriteObjectPointer(*out.GetStream(), &settings);
  out.GetStream()->Flush();
  if (!out.GetStream()->Good()) return false;
  // compressBound is the worst case, so compress never runs out of room here; the only real limit
  // is kSettingsRoom.
  std::vector<Bytef> packed(compressBound(static_cast<uLong>(out.Tell())));
  uLongf length = packed.size();
  // Nothing in dm is written before this check, so a false return leaves the DEVMODE as it was.
  if (compress(packed.data(), &length, plain.data(), static_cast<uLong>(out.Tell())) != Z_OK || length > kSettingsRoom)
    return false;
  // Zeroing the whole room removes the tail of a longer earlier packing: old 500 bytes replaced by
  // 480 would otherwise leave 20 stale bytes.
  std::fill(dm.begin() + kSettingsOffset, dm.begin() + kSettingsOffset + kSettingsRoom, 0);
  std::copy(packed.begin(), packed.begin() + length, dm.begin() + kSettingsOffset);
  // length is at most kSettingsRoom (902), so it fits the 16-bit cast.
  PutWord(dm, kSettingsLengthOffset, static_cast<uint16_t>(length));
  return true;
}

class StoredDevModeTest : public ::testing::Test {
 protected:
  // Classes are registered before anything restores persisted objects; the module, model file and
  // printer must exist before the module is loaded, the printer opened and the event sent.
  void SetUp() override {
    RWRegisterLibraryClasses();
    RegisterModelClasses();
    RegisterGraphicsClasses();
    RegisterPrintPathClasses();
    RegisterGeneratorClasses();
    RegisterDriverClasses();
    w32test::Reset();
    w32test::ModuleSpec self;
    self.name = qvtest::kSampleModulePath;
    self.loadCount = 1;
    module_ = reinterpret_cast<HINSTANCE>(w32test::InstallModule(self));
    const std::string model = qvtest::ReadHostFile(QV_SAMPLE_MODEL_FILE);
    ASSERT_GT(model.size(), 100u) << QV_SAMPLE_MODEL_FILE;
    ASSERT_TRUE(w32test::PutFile(qvtest::kSampleDataFile, model));
    qvtest::AddSamplePrinter(kPrinter, qvtest::kSampleDriverDirectory, qvtest::kSampleDataFile);
    ASSERT_TRUE(loaded_.Load(QV_MODULE_FILE, module_, qvtest::kSampleModulePath));
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer_, &all));
    std::u16string name(kPrinter);
    // The name is copied because the export takes a non-const pointer.
    ASSERT_EQ(loaded_.Symbol<PrinterEventProc>("DrvPrinterEvent")(name.data(), 3, 0, 0), TRUE);
  }
  void TearDown() override {
    if (printer_ != nullptr) ClosePrinter(printer_);
    loaded_.Release();
  }

  // Store takes its own copy, since AsDevMode hands out a pointer into the bytes and SetPrinterW
  // may use that pointer.
  void Store(Bytes dm) {
    PRINTER_INFO_2W info{};
    info.pDevMode = AsDevMode(dm);
    ASSERT_TRUE(SetPrinterW(printer_, 2, reinterpret_cast<LPBYTE>(&info), 0));
  }
  // DrvDocumentProperties: the printer's DEVMODE (in null), or in taken.
  Bytes Properties(Bytes* in = nullptr) {
    // With in null, only DM_COPY is passed and the printer's DEVMODE comes back; with in,
    // DM_IN_BUFFER merges it. Either way the call must return 1.
    Bytes out(kDevModeSize, 0);
    std::u16string name(kPrinter);
    EXPECT_EQ(loaded_.Symbol<DocumentPropertiesProc>("DrvDocumentProperties")(
                  nullptr, printer_, name.data(), AsDevMode(out), in != nullptr ? AsDevMode(*in) : nullptr,
                  DM_COPY | (in != nullptr ? DM_IN_BUFFER : 0)),
              1);
    return out;
  }
  // DrvConvertDevMode(CDM_CONVERT) of the DEVMODE into the driver's defaults.
  Bytes Convert(const Bytes& in) {
    return ConvertIntoDefaults(loaded_.Symbol<ConvertDevModeProc>("DrvConvertDevMode"), kPrinter, in);
  }

  // Only the common length is compared, so buffers of different sizes with equal prefixes report
  // "same".
  static std::string FirstDifference(const Bytes& a, const Bytes& b) {
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
      if (a[i] != b[i]) return "first at byte " + std::to_string(i);
    return "same";
  }

  qvtest::LoadedModule loaded_;
  HINSTANCE module_ = nullptr;
  HANDLE printer_ = nullptr;
};

// apply returns false when the damage cannot be made on this DEVMODE, which fails the test through
// ASSERT_TRUE.
struct Damage {
  const char* name;
  std::function<bool(Bytes&)> apply;
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class StoredDamageTest : public StoredDevModeTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(StoredDamageTest, WhatIsHandedOutConvertsToItselfToTheByte) {
  Bytes stored = w32test::PrinterDevMode(kPrinter);
  ASSERT_EQ(stored.size(), kDevModeSize);
  ASSERT_TRUE(GetParam().apply(stored));
  Store(stored);

  const Bytes out = Properties();
  // The driver's tag is its name and zeros.
  size_t end = kDriverTagOffset;
  while (end < kDriverTagOffset + kDriverTagSize && out[end] != 0) ++end;
  EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(end),
                          out.begin() + static_cast<std::ptrdiff_t>(kDriverTagOffset + kDriverTagSize),
                          [](uint8_t b) { return b == 0; }))
      << "bytes after the driver tag's end are handed out";
  // The converted output is recomputed for the message only when the check fails.
  EXPECT_EQ(Convert(out), out) << FirstDifference(Convert(out), out);
  // A copy is taken because Properties needs a non-const buffer.
  Bytes again = out;
  const Bytes taken = Properties(&again);
  EXPECT_EQ(taken, out) << FirstDifference(taken, out);
  // Stored for the printer and taken again, it is the same.
  Store(out);
  const Bytes retaken = Properties();
  EXPECT_EQ(retaken, out) << FirstDifference(retaken, out);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, StoredDamageTest,
    ::testing::Values(
        // Letters after the driver tag's terminator.
        Damage{"JunkAfterTheDriverTag",
               [](Bytes& dm) {
                 size_t end = kDriverTagOffset;
                 while (end < kDriverTagOffset + kDriverTagSize && dm[end] != 0) ++end;
                 // At least one byte must follow the terminator. A terminator at 254 leaves only
                 // byte 255 to damage; a terminator at 255 gives end + 1 = 256, so this returns
                 // false.
                 if (end + 1 >= kDriverTagOffset + kDriverTagSize) return false;
                 for (size_t i = end + 1; i < kDriverTagOffset + kDriverTagSize; ++i)
                   dm[i] = static_cast<uint8_t>('A' + i % 26);
                 return true;
               }},
        // The settings' collation entry lost (its id damaged).
        Damage{"CollationEntryLost",
               [](Bytes& dm) {
                 std::unique_ptr<MPersistentObject> settings = Settings(dm);
                 MPersistentObject* collate = settings != nullptr ? settings->FindById(GFeatureIds::kCollate) : nullptr;
                 if (collate == nullptr) return false;
                 // The entry stays in the settings but under another id, so looking it up by
                 // kCollate no longer finds it.
                 collate->SetFeatureId(29200);
                 // Repacking returns false if the changed settings no longer fit kSettingsRoom.
                 return PutSettings(dm, *settings);
               }}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

}  // namespace stored_dev_mode
}  // namespace

#endif  // QV_SAMPLE_MODEL_FILE
