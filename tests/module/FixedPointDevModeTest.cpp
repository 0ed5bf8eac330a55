// Every DEVMODE the module hands out is a fixed point: converted again it
// comes back byte for byte, however damaged the DEVMODE it was made from,
// whether the settings in its private area are written through the framing
// or with the compact settings codec (the sample model with its codec
// preference changed), and whether the damage was in a caller's DEVMODE or
// in the printer's own.
// A table of damaged DEVMODEs, made from the sample printer's real ones by
// a seeded generator, goes through DrvConvertDevMode(CDM_CONVERT) and
// DrvDocumentProperties(DM_IN_BUFFER | DM_COPY); each output goes through
// both once more and must not change. The damage: bits flipped in the
// private area as stored, bits flipped in the settings themselves (inflated,
// flipped and packed again, so that they pass the stream's checks and reach
// the settings), dmFields with bits the driver does not define, and size
// words that lie.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "model/GByteStream.h"
#include "model/GLZWCompressor.h"
#include "support/shared/LoadedModule.h"
#include "support/shared/ModuleExportTypes.h"
#include "support/shared/SampleModelEdit.h"
#include "win32/DevMode.h"
#include "win32/Kernel.h"
#include "win32/Spooler.h"
#include "w32test/Testing.h"

#ifdef QV_SAMPLE_MODEL_FILE

namespace {
namespace fixed_point_dev_mode {

using namespace qvtest::exports;

constexpr const char16_t* kPrinter = u"Front Desk";

constexpr size_t kPublicSize = 220;
constexpr size_t kTotalSize = 1172;
constexpr size_t kFieldsOffset = 72;
constexpr size_t kSettingsLengthOffset = 266;
constexpr size_t kSettingsOffset = 270;
constexpr size_t kSettingsCapacity = 902;
constexpr size_t kVersionOffset = 264;
constexpr uint16_t kPrivateVersion = 50;
// The room the driver reads a private area's settings into.
constexpr size_t kSettingsReadRoom = 4096;



std::string FirstDifference(const Bytes& a, const Bytes& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i])
      return "byte " + std::to_string(i) + ": " + std::to_string(a[i]) + " became " + std::to_string(b[i]);
  }
  return a.size() == b.size() ? "none" : "the sizes";
}

// Whether the settings area of a DEVMODE holds the compact stream: inflated,
// it begins with the codec's 20 header bytes.
bool HoldsCompactSettings(const Bytes& dm) {
  Bytes plain(16384);
  uLongf length = plain.size();
  if (uncompress(plain.data(), &length, dm.data() + kSettingsOffset, Word(dm, kSettingsLengthOffset)) != Z_OK ||
      length < 20)
    return false;
  return std::all_of(plain.begin(), plain.begin() + 20, [](uint8_t b) { return b == 0x73; });
}

::testing::AssertionResult CarriesNoDamage(const Bytes& dm);

struct DamagedCase {
  std::string what;
  Bytes bytes;  // at least as long as the DEVMODE says it is
};

// The damaged DEVMODEs, from a seeded generator over the real ones.
class Damage {
 public:
  Damage(uint32_t seed, std::vector<Bytes> reals) : random_(seed), reals_(std::move(reals)) {}

  std::vector<DamagedCase> Make(size_t count) {
    std::vector<DamagedCase> cases;
    for (size_t i = 0; i < count; ++i) {
      DamagedCase c = MakeOne(i);
      if (!c.bytes.empty()) cases.push_back(std::move(c));
    }
    return cases;
  }

 private:
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(random_() % n); }
  const Bytes& Real() { return reals_[Below(static_cast<uint32_t>(reals_.size()))]; }

  DamagedCase MakeOne(size_t i) {
    Bytes b = Real();
    char what[128];
    switch (i % 4) {
      case 0: {  // bits of the private area as stored
        const uint32_t flips = 1 + Below(3);
        std::string where;
        for (uint32_t f = 0; f < flips; ++f) {
          const size_t at = kPublicSize + Below(static_cast<uint32_t>(kTotalSize - kPublicSize));
          b[at] ^= static_cast<uint8_t>(1u << Below(8));
          where += " " + std::to_string(at);
        }
        std::snprintf(what, sizeof what, "private bits flipped at%s", where.c_str());
        return {what, b};
      }
      case 1: {  // bits of the settings, packed again
        Bytes plain(16384);
        uLongf length = plain.size();
        if (uncompress(plain.data(), &length, b.data() + kSettingsOffset, Word(b, kSettingsLengthOffset)) != Z_OK)
          return {};
        const size_t at = Below(static_cast<uint32_t>(length));
        const uint8_t bit = static_cast<uint8_t>(1u << Below(8));
        plain[at] ^= bit;
        Bytes packed(compressBound(length));
        uLongf packedLength = packed.size();
        if (compress(packed.data(), &packedLength, plain.data(), length) != Z_OK || packedLength > kSettingsCapacity)
          return {};
        std::fill(b.begin() + kSettingsOffset, b.end(), 0);
        std::copy(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packedLength),
                  b.begin() + kSettingsOffset);
        PutWord(b, kSettingsLengthOffset, static_cast<uint16_t>(packedLength));
        std::snprintf(what, sizeof what, "settings byte %zu of %lu xor %u", at, static_cast<unsigned long>(length), bit);
        return {what, b};
      }
      case 2: {  // dmFields with bits the driver does not define
        const uint32_t fields = Below(4) == 0 ? 0x47637985u : static_cast<uint32_t>(random_());
        const uint32_t set = Below(2) == 0 ? fields : (Dword(b, kFieldsOffset) | (fields & 0xFFFF0000u));
        PutDword(b, kFieldsOffset, set);
        std::snprintf(what, sizeof what, "dmFields %08x", set);
        return {what, b};
      }
      default: {  // size words that lie, the buffer as long as they say
        static constexpr size_t kWords[] = {68, 70, 220, 222, 266, 268};
        const size_t at = kWords[Below(std::size(kWords))];
        const int delta = static_cast<int>(Below(9)) - 4;
        const uint16_t word = Below(3) == 0 ? static_cast<uint16_t>(random_()) : static_cast<uint16_t>(Word(b, at) + delta);
        PutWord(b, at, word);
        const size_t extent = static_cast<size_t>(Word(b, 68)) + Word(b, 70);
        if (extent > b.size()) b.resize(extent, 0x5A);
        std::snprintf(what, sizeof what, "size word at %zu set to %u", at, word);
        return {what, b};
      }
    }
  }

  std::mt19937 random_;
  std::vector<Bytes> reals_;
};

// The module on the sample printer, its DEVMODEs' settings in the form the
// derived fixture's codec mode selects: 0 the framing (the sample model's
// choice), 1 the compact settings codec (the sample model with its codec
// preference changed).
class FixedPointFixture : public ::testing::Test {
 protected:
  virtual int CodecMode() const = 0;

  void SetUp() override {
    w32test::Reset();
    w32test::ModuleSpec self;
    self.name = qvtest::kSampleModulePath;
    self.loadCount = 1;
    module_ = reinterpret_cast<HINSTANCE>(w32test::InstallModule(self));
    std::string model = qvtest::ReadHostFile(QV_SAMPLE_MODEL_FILE);
    ASSERT_GT(model.size(), 100u);
    if (CodecMode() != 0) { ASSERT_TRUE(qvtest::SelectCodecMode(&model, CodecMode())); }
    ASSERT_TRUE(w32test::PutFile(qvtest::kSampleDataFile, model));
    qvtest::AddSamplePrinter(kPrinter, qvtest::kSampleDriverDirectory, qvtest::kSampleDataFile);
    ASSERT_TRUE(loaded_.Load(QV_MODULE_FILE, module_, qvtest::kSampleModulePath));
    properties_ = loaded_.Symbol<DocumentPropertiesProc>("DrvDocumentProperties");
    convert_ = loaded_.Symbol<ConvertDevModeProc>("DrvConvertDevMode");
    query_ = loaded_.Symbol<DevQueryPrintExProc>("DevQueryPrintEx");
    ASSERT_TRUE(properties_ != nullptr && convert_ != nullptr && query_ != nullptr);
    ASSERT_TRUE(OpenPrinterW(kPrinter, &printer_, nullptr));
    MakeReals();
  }

  void TearDown() override {
    if (printer_ != nullptr) ClosePrinter(printer_);
    loaded_.Release();
  }

  static LPWSTR Name() { return const_cast<LPWSTR>(kPrinter); }

  // The printer's DEVMODE, the driver's defaults and a few documents'
  // choices over the printer's DEVMODE.
  void MakeReals() {
    Bytes defaults(kTotalSize, 0);
    ASSERT_EQ(properties_(nullptr, printer_, Name(), AsDevMode(defaults), nullptr, DM_COPY), 1);
    ASSERT_EQ(HoldsCompactSettings(defaults), CodecMode() == 1);
    reals_.push_back(defaults);
    Bytes driverDefaults(kTotalSize, 0);
    LONG size = static_cast<LONG>(kTotalSize);
    ASSERT_EQ(convert_(Name(), nullptr, AsDevMode(driverDefaults), &size, CDM_DRIVER_DEFAULT), TRUE);
    reals_.push_back(driverDefaults);
    for (int i = 0; i < 3; ++i) {
      Bytes in = defaults;
      PutWord(in, offsetof(DEVMODEW, dmOrientation), i % 2 == 0 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
      PutWord(in, offsetof(DEVMODEW, dmCopies), static_cast<uint16_t>(2 + i));
      PutWord(in, offsetof(DEVMODEW, dmPaperSize), i == 1 ? DMPAPER_A4 : DMPAPER_LETTER);
      PutDword(in, kFieldsOffset, (Dword(in, kFieldsOffset) | DM_ORIENTATION | DM_COPIES | DM_PAPERSIZE) & ~DM_FORMNAME);
      Bytes out(kTotalSize, 0);
      ASSERT_EQ(properties_(nullptr, printer_, Name(), AsDevMode(out), AsDevMode(in), DM_IN_BUFFER | DM_COPY), 1);
      reals_.push_back(out);
    }
  }

  // DrvConvertDevMode into a DEVMODE of the driver; false when refused.
  bool Convert(Bytes& in, Bytes* out) {
    *out = reals_.front();
    LONG size = static_cast<LONG>(kTotalSize);
    return convert_(Name(), AsDevMode(in), AsDevMode(*out), &size, CDM_CONVERT) == TRUE;
  }

  bool Properties(Bytes& in, Bytes* out) {
    out->assign(kTotalSize, 0);
    return properties_(nullptr, printer_, Name(), AsDevMode(*out), AsDevMode(in), DM_IN_BUFFER | DM_COPY) == 1;
  }

  // A DEVMODE handed out converts to itself through both exports.
  ::testing::AssertionResult IsFixedPoint(const Bytes& handedOut) {
    Bytes in = handedOut;
    Bytes again;
    if (!Convert(in, &again)) return ::testing::AssertionFailure() << "the module refuses its own DEVMODE";
    if (again != handedOut)
      return ::testing::AssertionFailure() << "converted again it changes at " << FirstDifference(handedOut, again);
    in = handedOut;
    if (!Properties(in, &again)) return ::testing::AssertionFailure() << "DrvDocumentProperties refuses it";
    if (again != handedOut)
      return ::testing::AssertionFailure() << "taken by DrvDocumentProperties it changes at "
                                           << FirstDifference(handedOut, again);
    return ::testing::AssertionSuccess();
  }

  // A DEVMODE the driver hands out is valid: DevQueryPrintEx takes it, and
  // the fields it marks that the check does not read lie in their ranges.
  ::testing::AssertionResult IsValid(const Bytes& handedOut) {
    Bytes dm = handedOut;
    std::u16string reason;
    if (!QueryPrint(query_, printer_, dm, &reason))
      return ::testing::AssertionFailure() << "DevQueryPrintEx refuses it: " << std::string(reason.begin(), reason.end());
    const uint32_t fields = Dword(dm, kFieldsOffset);
    const uint32_t method = Dword(dm, offsetof(DEVMODEW, dmICMMethod));
    const uint32_t intent = Dword(dm, offsetof(DEVMODEW, dmICMIntent));
    if ((fields & DM_ICMMETHOD) != 0 && (method < 1 || method > 4))
      return ::testing::AssertionFailure() << "dmICMMethod " << method;
    if ((fields & DM_ICMINTENT) != 0 && (intent < 1 || intent > 4))
      return ::testing::AssertionFailure() << "dmICMIntent " << static_cast<int32_t>(intent);
    if ((fields & DM_YRESOLUTION) != 0 && Short(dm, offsetof(DEVMODEW, dmYResolution)) <= 0)
      return ::testing::AssertionFailure() << "dmYResolution " << Short(dm, offsetof(DEVMODEW, dmYResolution));
    return ::testing::AssertionSuccess();
  }

  // Stores the DEVMODE as the printer's own, as the spooler keeps it.
  void StoreForThePrinter(Bytes stored) {
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE admin = nullptr;
    ASSERT_TRUE(OpenPrinterW(kPrinter, &admin, &all));
    PRINTER_INFO_2W info{};
    info.pDevMode = AsDevMode(stored);
    EXPECT_TRUE(SetPrinterW(admin, 2, reinterpret_cast<LPBYTE>(&info), 0));
    ClosePrinter(admin);
  }

  // The printer's DEVMODE as an application asks for it, and the driver's
  // defaults as DrvConvertDevMode gives them.
  Bytes PrintersDevMode() {
    Bytes out(kTotalSize, 0);
    EXPECT_EQ(properties_(nullptr, printer_, Name(), AsDevMode(out), nullptr, DM_COPY), 1);
    return out;
  }
  Bytes DriverDefaults() {
    Bytes out(kTotalSize, 0);
    LONG size = static_cast<LONG>(kTotalSize);
    EXPECT_EQ(convert_(Name(), nullptr, AsDevMode(out), &size, CDM_DRIVER_DEFAULT), TRUE);
    return out;
  }

  qvtest::LoadedModule loaded_;
  HINSTANCE module_ = nullptr;
  HANDLE printer_ = nullptr;
  DocumentPropertiesProc properties_ = nullptr;
  ConvertDevModeProc convert_ = nullptr;
  DevQueryPrintExProc query_ = nullptr;
  std::vector<Bytes> reals_;
};

class FixedPointDevModeTest : public FixedPointFixture, public ::testing::WithParamInterface<int> {
 protected:
  int CodecMode() const override { return GetParam(); }
};

// The DEVMODEs recorded from the module before, and the old forms of the
// settings, in the framing mode.
class FramingDevModeTest : public FixedPointFixture {
 protected:
  int CodecMode() const override { return 0; }
};

TEST_P(FixedPointDevModeTest, TheRealDevModesAreFixedPoints) {
  for (const Bytes& real : reals_) EXPECT_TRUE(IsFixedPoint(real));
}

// The bytes a DEVMODE is written with depend on its settings alone, not on
// what the module kept of the DEVMODEs it saw before: the settings area is
// what zlib's compress makes of the settings at its default level, and each
// of the printer's DEVMODEs converts to the same bytes right after the
// module is loaded and after the others went through it, in either order.
TEST_P(FixedPointDevModeTest, TheBytesWrittenDependOnTheSettingsAlone) {
  for (const Bytes& real : reals_) {
    Bytes plain(16384);
    uLongf length = plain.size();
    ASSERT_EQ(uncompress(plain.data(), &length, real.data() + kSettingsOffset, Word(real, kSettingsLengthOffset)), Z_OK);
    Bytes packed(compressBound(length));
    uLongf packedLength = packed.size();
    ASSERT_EQ(compress(packed.data(), &packedLength, plain.data(), length), Z_OK);
    ASSERT_EQ(packedLength, Word(real, kSettingsLengthOffset));
    EXPECT_TRUE(std::equal(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packedLength),
                           real.begin() + kSettingsOffset));
  }
  auto convertAll = [&](bool reverse) {
    std::vector<Bytes> outs(reals_.size());
    for (size_t k = 0; k < reals_.size(); ++k) {
      const size_t i = reverse ? reals_.size() - 1 - k : k;
      Bytes in = reals_[i];
      EXPECT_TRUE(Convert(in, &outs[i]));
    }
    return outs;
  };
  const std::vector<Bytes> forward = convertAll(false);
  const std::vector<Bytes> backward = convertAll(true);
  for (size_t i = 0; i < reals_.size(); ++i) {
    EXPECT_EQ(forward[i], backward[i]) << i;
    EXPECT_EQ(forward[i], reals_[i]) << i;
  }
}

// The DEVMODEs of the benchmark's rotation (the printer's own, each asking
// for A4 with copies 1 to 16 and the orientation alternating) come out of
// DrvDocumentProperties and DrvConvertDevMode as they always have: the
// CRC-32 of each 1172-byte DEVMODE, recorded from the module before the
// settings' search index and the faster restore. A change in the sample
// model's settings changes them too; then they are recorded afresh from the
// module as it was before the change under test. The third was recorded
// again when the room behind the packed settings came to be cleared: its
// settings pack shorter than the printer's own, whose last bytes it kept.
TEST_F(FramingDevModeTest, TheRotationConvertsToTheSameBytesAsBefore) {
  static constexpr uLong kDefaults = 0x27130a73;
  static constexpr uLong kRotation[16] = {0xaae8ec10, 0x8403c9a8, 0x8852abcc, 0xd8986e7f, 0x11d56b76, 0x257d8746,
                                          0xd5eded0a, 0x02003dab, 0x5ac529b2, 0x1b5fa5ea, 0x88a97d4c, 0x3d89b95e,
                                          0x100159aa, 0x6b76fdbb, 0x644775c9, 0xcfb6fa87};
  const Bytes defaults = reals_.front();
  for (uint16_t i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    Bytes in = defaults;
    PutDword(in, kFieldsOffset, Dword(in, kFieldsOffset) | DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_FORMNAME);
    PutWord(in, offsetof(DEVMODEW, dmOrientation), i % 2 == 0 ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE);
    PutWord(in, offsetof(DEVMODEW, dmPaperSize), DMPAPER_A4);
    PutWord(in, offsetof(DEVMODEW, dmCopies), static_cast<uint16_t>(i + 1));
    const char16_t form[] = u"A4";
    for (size_t c = 0; c < CCHFORMNAME; ++c) PutWord(in, offsetof(DEVMODEW, dmFormName) + 2 * c, c < 2 ? form[c] : 0);
    Bytes taken;
    ASSERT_TRUE(Properties(in, &taken));
    Bytes converted;
    ASSERT_TRUE(Convert(in, &converted));
    EXPECT_EQ(crc32(0, taken.data(), kTotalSize), kRotation[i]);
    EXPECT_EQ(converted, taken);
  }
  EXPECT_EQ(crc32(0, defaults.data(), kTotalSize), kDefaults);
}

// Each damaged DEVMODE that a conversion takes gives a fixed point, and so
// does every one DrvDocumentProperties hands out for it.
TEST_P(FixedPointDevModeTest, DamagedDevModesConvertToFixedPoints) {
  const std::vector<DamagedCase> cases = Damage(57, reals_).Make(400);
  ASSERT_GT(cases.size(), 300u);
  int failures = 0;
  size_t converted = 0;
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes in = c.bytes;
    Bytes out;
    if (Convert(in, &out)) {
      ++converted;
      const ::testing::AssertionResult fixed = IsFixedPoint(out);
      EXPECT_TRUE(fixed) << "through DrvConvertDevMode";
      failures += fixed ? 0 : 1;
    }
    in = c.bytes;
    ASSERT_TRUE(Properties(in, &out));
    const ::testing::AssertionResult fixed = IsFixedPoint(out);
    EXPECT_TRUE(fixed) << "through DrvDocumentProperties";
    failures += fixed ? 0 : 1;
    if (failures >= 10) break;
  }
  // Most of the damage leaves the layout the conversion takes.
  EXPECT_GT(converted, cases.size() / 2);
}

// A DEVMODE of an older driver, its settings (the framing) packed with the
// model's LZW coder: converted, it keeps its document choices and comes out
// in the current form, a fixed point, with as much room to spare in the
// private area as the module's own DEVMODE of the same choices. It carries
// neither the groups the printer keeps nor the codec's templates, so a
// model with more defaults still converts old DEVMODEs.
TEST_F(FramingDevModeTest, AnOldLzwPackedDevModeConvertsWithRoomToSpare) {
  const Bytes& own = reals_[3];  // A4, portrait, three copies
  ASSERT_EQ(Word(own, offsetof(DEVMODEW, dmPaperSize)), DMPAPER_A4);
  ASSERT_EQ(Word(own, offsetof(DEVMODEW, dmCopies)), 3);
  Bytes plain(16384);
  uLongf plainLength = plain.size();
  ASSERT_EQ(uncompress(plain.data(), &plainLength, own.data() + kSettingsOffset, Word(own, kSettingsLengthOffset)), Z_OK);
  Bytes packed(kSettingsCapacity);
  GMemoryByteSource source(plain.data(), plainLength);
  GMemoryByteSink sink(packed.data(), packed.size());
  ASSERT_EQ(GLZWCompressor().Compress(source, sink), 1);
  Bytes old = own;
  std::fill(old.begin() + kSettingsOffset, old.end(), 0);
  std::copy(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(sink.Length()), old.begin() + kSettingsOffset);
  PutWord(old, kSettingsLengthOffset, static_cast<uint16_t>(sink.Length()));

  Bytes converted;
  ASSERT_TRUE(Convert(old, &converted));
  EXPECT_EQ(Word(converted, offsetof(DEVMODEW, dmPaperSize)), DMPAPER_A4);
  EXPECT_EQ(Word(converted, offsetof(DEVMODEW, dmCopies)), 3);
  EXPECT_TRUE(IsFixedPoint(converted));
  EXPECT_TRUE(CarriesNoDamage(converted));
  // The room it takes: what the module's own DEVMODE takes, give or take a
  // few bytes for the choices the rebuild could not carry over.
  EXPECT_LE(Word(converted, kSettingsLengthOffset), Word(own, kSettingsLengthOffset) + 16);
}

// What a damaged DEVMODE leaves in one the module hands out: the module's
// own private version, names that end inside their fields, and settings
// that unpack into the 4,096 bytes the driver reads them into.
::testing::AssertionResult CarriesNoDamage(const Bytes& dm) {
  if (Word(dm, kVersionOffset) != kPrivateVersion)
    return ::testing::AssertionFailure() << "private version " << Word(dm, kVersionOffset);
  for (size_t field : {offsetof(DEVMODEW, dmDeviceName), offsetof(DEVMODEW, dmFormName)}) {
    bool terminated = false;
    for (size_t c = 0; c < CCHFORMNAME && !terminated; ++c) terminated = Word(dm, field + 2 * c) == 0;
    if (!terminated) return ::testing::AssertionFailure() << "the name at " << field << " has no terminator";
  }
  Bytes plain(16384);
  uLongf length = plain.size();
  if (uncompress(plain.data(), &length, dm.data() + kSettingsOffset, Word(dm, kSettingsLengthOffset)) != Z_OK)
    return ::testing::AssertionFailure() << "the settings do not unpack";
  if (length > kSettingsReadRoom) return ::testing::AssertionFailure() << "the settings unpack to " << length << " bytes";
  return ::testing::AssertionSuccess();
}

// The printer's own DEVMODE, damaged where the spooler keeps it: what the
// module hands out for it, as the document defaults an application asks
// for and as the driver's defaults, is a fixed point of conversion and
// carries none of the damage. Besides generated damage: a settings length
// past the stream, a private version the driver never wrote, a form name
// that fills its field.
TEST_P(FixedPointDevModeTest, DamagedPrinterDevModesGiveFixedPoints) {
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE admin = nullptr;
  ASSERT_TRUE(OpenPrinterW(kPrinter, &admin, &all));
  std::vector<DamagedCase> cases;
  for (const Bytes& real : {reals_[0], reals_[3]}) {
    Bytes longer = real;
    PutWord(longer, kSettingsLengthOffset, static_cast<uint16_t>(Word(real, kSettingsLengthOffset) + 100));
    cases.push_back({"settings length 100 past the stream", longer});
    Bytes version = real;
    PutWord(version, kVersionOffset, 32767);
    cases.push_back({"private version 32767", version});
    Bytes form = real;
    const char16_t name[] = u"Envelope #10 Envelope #10 Envelo";
    for (size_t c = 0; c < CCHFORMNAME; ++c) PutWord(form, offsetof(DEVMODEW, dmFormName) + 2 * c, name[c]);
    cases.push_back({"form name without terminator", form});
  }
  for (DamagedCase& c : Damage(91, reals_).Make(160)) cases.push_back(std::move(c));
  int failures = 0;
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes stored = c.bytes;
    PRINTER_INFO_2W info{};
    info.pDevMode = AsDevMode(stored);
    ASSERT_TRUE(SetPrinterW(admin, 2, reinterpret_cast<LPBYTE>(&info), 0));
    Bytes out(kTotalSize, 0);
    ASSERT_EQ(properties_(nullptr, printer_, Name(), AsDevMode(out), nullptr, DM_COPY), 1);
    Bytes defaults(kTotalSize, 0);
    LONG size = static_cast<LONG>(kTotalSize);
    ASSERT_EQ(convert_(Name(), nullptr, AsDevMode(defaults), &size, CDM_DRIVER_DEFAULT), TRUE);
    for (const Bytes* handedOut : {&out, &defaults}) {
      const ::testing::AssertionResult fixed = IsFixedPoint(*handedOut);
      const ::testing::AssertionResult clean = CarriesNoDamage(*handedOut);
      const ::testing::AssertionResult valid = IsValid(*handedOut);
      EXPECT_TRUE(fixed);
      EXPECT_TRUE(clean);
      EXPECT_TRUE(valid);
      failures += fixed && clean && valid ? 0 : 1;
    }
    if (failures >= 10) break;
  }
  ClosePrinter(admin);
}

// Bytes of the printer's DEVMODE that the driver does not read (a field
// whose dmFields bit is clear, a field it does not handle, what follows a
// name's terminator, what follows the settings in their area, an ICM intent
// no DEVMODE may carry) are not handed on: the DEVMODE handed out is the one
// the driver writes for the printer's settings, byte for byte the same as
// for the undamaged DEVMODE, and valid. Before, each was handed out as
// stored, and so did not convert to itself (an ICM intent of -1 was handed
// out as -1).
TEST_P(FixedPointDevModeTest, BytesOfThePrintersDevModeTheDriverDoesNotReadAreNotHandedOut) {
  const Bytes undamaged = reals_.front();
  StoreForThePrinter(undamaged);
  ASSERT_EQ(PrintersDevMode(), undamaged);
  const Bytes driverDefaults = DriverDefaults();
  auto field = [](size_t offset) { return offset; };
  const size_t formName = offsetof(DEVMODEW, dmFormName);
  const size_t length = Word(undamaged, kSettingsLengthOffset);
  const struct {
    const char* what;
    std::function<void(Bytes&)> damage;
  } rows[] = {
      {"ICM intent -1, marked",
       [](Bytes& b) {
         PutDword(b, offsetof(DEVMODEW, dmICMIntent), 0xFFFFFFFFu);
         PutDword(b, kFieldsOffset, Dword(b, kFieldsOffset) | DM_ICMINTENT);
       }},
      {"ICM method 77, not marked", [](Bytes& b) { PutDword(b, offsetof(DEVMODEW, dmICMMethod), 77); }},
      {"scale 7 and dither 5, fields the driver does not handle",
       [](Bytes& b) {
         PutWord(b, offsetof(DEVMODEW, dmScale), 7);
         PutDword(b, offsetof(DEVMODEW, dmDitherType), 5);
         PutDword(b, kFieldsOffset, Dword(b, kFieldsOffset) | DM_SCALE);
       }},
      {"paper width and length, not marked",
       [&](Bytes& b) {
         PutWord(b, field(offsetof(DEVMODEW, dmPaperWidth)), 1234);
         PutWord(b, field(offsetof(DEVMODEW, dmPaperLength)), 4321);
       }},
      {"junk past the form name's terminator",
       [&](Bytes& b) {
         size_t end = 0;
         while (end < CCHFORMNAME && Word(b, formName + 2 * end) != 0) ++end;
         for (size_t c = end + 1; c < CCHFORMNAME; ++c) PutWord(b, formName + 2 * c, u'x');
       }},
      {"junk past the device name's terminator",
       [](Bytes& b) { PutWord(b, 2 * (CCHDEVICENAME - 2), u'y'); }},
      {"junk past the settings in their area",
       [&](Bytes& b) {
         for (size_t at = kSettingsOffset + length; at < kTotalSize; ++at) b[at] = static_cast<uint8_t>(at * 7);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Bytes damaged = undamaged;
    row.damage(damaged);
    ASSERT_NE(damaged, undamaged);
    StoreForThePrinter(damaged);
    const Bytes out = PrintersDevMode();
    EXPECT_TRUE(out == undamaged) << "changed at " << FirstDifference(undamaged, out);
    EXPECT_TRUE(IsValid(out));
    EXPECT_TRUE(IsFixedPoint(out));
    EXPECT_TRUE(DriverDefaults() == driverDefaults);
  }
}

// Settings that the private area of the printer's DEVMODE holds out of
// every range (the Y resolution -15828, as a damaged compact stream gives
// it) are not handed out: the DEVMODE handed out names a resolution the
// printer has, and converts to itself. Before, dmYResolution -15828 was
// handed out, and DevQueryPrintEx refused the printer's own DEVMODE.
TEST_P(FixedPointDevModeTest, AResolutionOutOfRangeInThePrintersSettingsIsNotHandedOut) {
  const Bytes undamaged = reals_.front();
  Bytes plain(16384);
  uLongf plainLength = plain.size();
  ASSERT_EQ(uncompress(plain.data(), &plainLength, undamaged.data() + kSettingsOffset,
                       Word(undamaged, kSettingsLengthOffset)),
            Z_OK);
  plain.resize(plainLength);
  // The Y resolution, 600: in the compact stream a value record (tag 3,
  // id 324, the value); in the framing the attribute's 32-bit id and three
  // words of its base before the value's 16 bits. Every occurrence is
  // changed.
  const std::vector<std::vector<uint8_t>> patterns = {
      {0x03, 0x44, 0x01, 0x58, 0x02},
      {0x44, 0x01, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0x01, 0, 0, 0, 0x01, 0, 0, 0, 0x58, 0x02}};
  size_t changed = 0;
  for (const auto& pattern : patterns) {
    for (auto it = std::search(plain.begin(), plain.end(), pattern.begin(), pattern.end()); it != plain.end();
         it = std::search(it + 1, plain.end(), pattern.begin(), pattern.end())) {
      *(it + static_cast<std::ptrdiff_t>(pattern.size()) - 2) = 0x2C;  // -15828, 0xC22C
      *(it + static_cast<std::ptrdiff_t>(pattern.size()) - 1) = 0xC2;
      ++changed;
    }
  }
  ASSERT_GT(changed, 0u) << "the Y resolution's record is where this test looks for it";
  Bytes packed(compressBound(plain.size()));
  uLongf packedLength = packed.size();
  ASSERT_EQ(compress(packed.data(), &packedLength, plain.data(), plain.size()), Z_OK);
  ASSERT_LE(packedLength, kSettingsCapacity);
  Bytes damaged = undamaged;
  std::fill(damaged.begin() + kSettingsOffset, damaged.end(), 0);
  std::copy(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packedLength),
            damaged.begin() + kSettingsOffset);
  PutWord(damaged, kSettingsLengthOffset, static_cast<uint16_t>(packedLength));
  StoreForThePrinter(damaged);
  for (const Bytes& out : {PrintersDevMode(), DriverDefaults()}) {
    EXPECT_TRUE(IsValid(out));
    EXPECT_TRUE(IsFixedPoint(out));
    EXPECT_EQ(Short(out, offsetof(DEVMODEW, dmYResolution)), 600);
  }
}

// The same settings give the same DEVMODE, whichever DEVMODE the printer
// stored before (its settings area longer or shorter): each of the printer's
// DEVMODEs converted, with each of them stored for the printer, gives the
// same bytes. Before, a DEVMODE whose settings pack shorter than the
// printer's kept the printer's last bytes behind its own.
TEST_P(FixedPointDevModeTest, TheSameSettingsGiveTheSameBytesWhateverThePrinterStored) {
  std::vector<Bytes> first;
  for (size_t stored = 0; stored < reals_.size(); ++stored) {
    StoreForThePrinter(reals_[stored]);
    for (size_t i = 0; i < reals_.size(); ++i) {
      SCOPED_TRACE("DEVMODE " + std::to_string(i) + " with DEVMODE " + std::to_string(stored) + " stored");
      Bytes in = reals_[i];
      Bytes converted;
      ASSERT_TRUE(Convert(in, &converted));
      in = reals_[i];
      Bytes taken;
      ASSERT_TRUE(Properties(in, &taken));
      EXPECT_TRUE(taken == converted) << FirstDifference(converted, taken);
      if (stored == 0) {
        first.push_back(converted);
      } else {
        EXPECT_TRUE(converted == first[i]) << FirstDifference(first[i], converted);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(CodecModes, FixedPointDevModeTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == 1 ? "Compact" : "Framing");
                         });

}  // namespace fixed_point_dev_mode
}  // namespace

#endif  // QV_SAMPLE_MODEL_FILE
