/*
 * Builds a damaged copy of the printer's DEVMODE for one named kind, with every random choice
 * drawn from a JudgeRandom seeded by the caller's number. DamageDevMode cuts its input to
 * SettingsWorld::kDevModeSize, edits words and dwords in place through
 * Word/PutWord/Dword/PutDword, and writes a one-line account of the change into *what. The packed
 * settings stream starts at offset 270, and the word at 266 gives its length. The stream kind
 * inflates and repacks it with zlib, falling back to FlipPackedSettings when the stream does not
 * inflate or the repacked bytes do not fit.
 */
#include "support/settingsjudge/SettingsDamage.h"

#include <zlib.h>

#include <algorithm>

#include "support/shared/JudgeRandom.h"
#include "support/shared/ModuleExportTypes.h"
#include "support/settingsjudge/SettingsChecks.h"

namespace qvtest {

using namespace exports;

namespace {

// Public fields with a value the driver would never write for them.
struct FieldDamage {
  // Byte offset of the field inside the DEVMODE; offsets of 188 and above are written as dwords.
  size_t offset;
  // The field's dmFields bit, set or cleared according to the kind.
  uint32_t bit;
  // Candidate values, one drawn per damage; negative ones become large unsigned words when stored.
  int16_t values[3];
};
constexpr FieldDamage kFieldDamage[] = {
    {76, 0x1, {0, 3, -1}},          // dmOrientation
    {78, 0x2, {0, -5, 500}},        // dmPaperSize
    {86, 0x100, {0, -3, 32000}},    // dmCopies
    {88, 0x200, {0, -1, 20000}},    // dmDefaultSource
    {90, 0x400, {0, -7, 4000}},     // dmPrintQuality
    {92, 0x800, {0, 3, -2}},        // dmColor
    {94, 0x1000, {0, 4, -1}},       // dmDuplex
    {96, 0x2000, {0, -15828, 7}},   // dmYResolution
    {98, 0x4000, {0, 5, -1}},       // dmTTOption
    {100, 0x8000, {2, 7, -1}},      // dmCollate
    {188, 0x800000, {0, -1, 5}},    // dmICMMethod
    {192, 0x1000000, {0, -1, 5}},   // dmICMIntent
};

// Flips one bit of the packed stream without repacking it.
void FlipPackedSettings(SettingsBytes& b, JudgeRandom& r, std::string* what) {
  // A length word of 0 still gives one byte to choose from, so the flip lands at offset 270.
  const size_t length = std::max<size_t>(1, Word(b, 266));
  // The length is capped at 902. A length word of 1000 therefore keeps the flip within offsets 270
  // to 1171.
  const size_t at = 270 + r.Below(static_cast<uint32_t>(std::min<size_t>(length, 902)));
  b[at] ^= static_cast<uint8_t>(1u << r.Below(8));
  *what = "packed settings byte " + std::to_string(at) + " changed";
}

}  // namespace

// The order of this list is the order the generator picks from.
const std::vector<std::string>& SettingsDamageKinds() {
  static const std::vector<std::string> kinds = {"length",    "version",       "stream",      "unterminated", "junk-name",
                                                 "junk-settings", "clear-field", "field",       "fields"};
  return kinds;
}

// Anything in dm past kDevModeSize is dropped, because b copies only that many bytes.
SettingsBytes DamageDevMode(const SettingsBytes& dm, const std::string& kind, uint32_t number, std::string* what) {
  if (dm.size() < SettingsWorld::kDevModeSize) return {};
  SettingsBytes b(dm.begin(), dm.begin() + static_cast<std::ptrdiff_t>(SettingsWorld::kDevModeSize));
  JudgeRandom r(number);
  if (kind == "length") {
    static constexpr size_t kWords[] = {68, 70, 220, 266};
    const size_t at = kWords[r.Below(4)];
    const uint16_t was = Word(b, at);
    // In 30% of cases the word gets an arbitrary value; otherwise it is nudged by at most 6 either
    // way.
    const uint16_t word = r.Percent(30) ? static_cast<uint16_t>(r.Next()) : static_cast<uint16_t>(was + r.Between(-6, 6));
    PutWord(b, at, word);
    // The spooler keeps as many bytes as the DEVMODE says it has.
    const size_t extent = static_cast<size_t>(Word(b, 68)) + Word(b, 70);
    // Only a change to the word at 68 or 70 resizes the buffer, and it never drops below 76 bytes.
    // For example, words of 220 and 952 give 1172 bytes, and a dmSize cut by 6 to 214 leaves 1166
    // bytes.
    if (at <= 70) b.resize(std::max<size_t>(extent, 76), 0);
    *what = "the word at " + std::to_string(at) + " " + std::to_string(was) + " became " + std::to_string(word);
  } else if (kind == "version") {
    static constexpr size_t kWords[] = {64, 66, 262, 264};
    static constexpr uint16_t kValues[] = {0x0300, 0x030A, 0x0320, 0x0400, 0, 1, 49, 51, 0xFFFF};
    const size_t at = kWords[r.Below(4)];
    const uint16_t word = kValues[r.Below(static_cast<uint32_t>(std::size(kValues)))];
    PutWord(b, at, word);
    *what = "the version word at " + std::to_string(at) + " became " + std::to_string(word);
  } else if (kind == "stream") {
    std::vector<uint8_t> plain(4096);
    uLongf length = plain.size();
    // The stream is inflated only when its stated length fits the 902-byte area. On success,
    // length becomes the inflated size, at most 4096.
    const bool inflated = Word(b, 266) <= 902 && uncompress(plain.data(), &length, b.data() + 270, Word(b, 266)) == Z_OK;
    if (!inflated || r.Percent(40)) {
      FlipPackedSettings(b, r, what);
    } else {
      // The flipped bit lies within the inflated bytes, which are then packed again.
      const size_t at = r.Below(static_cast<uint32_t>(length));
      plain[at] ^= static_cast<uint8_t>(1u << r.Below(8));
      std::vector<uint8_t> packed(compressBound(length));
      uLongf packedLength = packed.size();
      // A repacked stream longer than 902 bytes would overrun the area, so a packed byte is
      // flipped instead.
      if (compress(packed.data(), &packedLength, plain.data(), length) != Z_OK || packedLength > 902) {
        FlipPackedSettings(b, r, what);
      } else {
        // The area is zeroed first so that no tail of a longer old stream is left after a shorter
        // new one.
        std::fill(b.begin() + 270, b.end(), 0);
        std::copy(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packedLength), b.begin() + 270);
        PutWord(b, 266, static_cast<uint16_t>(packedLength));
        *what = "settings byte " + std::to_string(at) + " of " + std::to_string(length) + " changed and packed again";
      }
    }
  } else if (kind == "unterminated" || kind == "junk-name") {
    const size_t field = r.Percent(50) ? 0 : 102;  // dmDeviceName or dmFormName
    size_t end = 0;
    while (end < 32 && Word(b, field + 2 * end) != 0) ++end;
    // For a name "Letter" (end 6), unterminated fills characters 6 to 31, leaving no zero.
    // Junk-name fills 7 to 31 and keeps the terminator at 6.
    const size_t from = kind == "unterminated" ? end : std::min<size_t>(end + 1, 31);
    for (size_t c = from; c < 32; ++c) PutWord(b, field + 2 * c, static_cast<uint16_t>(u'A' + r.Below(26)));
    *what = std::string(field == 0 ? "dmDeviceName" : "dmFormName") +
            (kind == "unterminated" ? " without its terminator" : " with letters after its terminator");
  } else if (kind == "junk-settings") {
    // Junk starts right after the stream's last byte; with no room left there, the damage cannot
    // be done and the result is empty.
    const size_t from = 270 + std::min<size_t>(Word(b, 266), 902);
    if (from >= b.size()) return {};
    const size_t count = 1 + r.Below(static_cast<uint32_t>(b.size() - from));
    // Junk bytes are drawn from 1 to 255, so none can be mistaken for zero padding.
    for (size_t i = from; i < from + count; ++i) b[i] = static_cast<uint8_t>(1 + r.Below(255));
    *what = std::to_string(count) + " bytes after the settings stream";
  } else if (kind == "clear-field" || kind == "field") {
    const FieldDamage& f = kFieldDamage[r.Below(static_cast<uint32_t>(std::size(kFieldDamage)))];
    const int16_t value = f.values[r.Below(3)];
    // The ICM fields are sign-extended dwords, so -1 is stored as 0xFFFFFFFF.
    if (f.offset >= 188) PutDword(b, f.offset, static_cast<uint32_t>(static_cast<int32_t>(value)));  // the 32-bit ICM fields
    else PutWord(b, f.offset, static_cast<uint16_t>(value));
    const uint32_t fields = Dword(b, 72);
    // Field sets the bit beside the bad value, while clear-field clears it.
    PutDword(b, 72, kind == "field" ? (fields | f.bit) : (fields & ~f.bit));
    *what = PublicFieldName(f.offset) + " " + std::to_string(value) + (kind == "field" ? " with" : " without") +
            " its dmFields bit";
  } else if (kind == "fields") {
    // The extra bits are ORed in, so the driver's own bits stay set.
    const uint32_t extra = r.Percent(30) ? static_cast<uint32_t>(r.Next()) : (1u << r.Below(32));
    PutDword(b, 72, Dword(b, 72) | extra);
    *what = "dmFields " + std::to_string(Dword(b, 72));
  } else {
    // An unknown kind gives an empty result, the same as a DEVMODE that is too short.
    return {};
  }
  return b;
}

}  // namespace qvtest
