// Fuzz target: arbitrary bytes read as a system font file the host may
// choose for a page text, then, when the host's check lets the file serve,
// drawn as a text of the characters it says the file has glyphs for
// through every download from outlines: PCL 5e TrueType soft fonts, PCL XL
// downloaded fonts, PostScript Type 42 and Type 1 fonts. The judgement:
// every glyph the check takes is whole and well-formed by a reading of
// the TrueType glyph format of this file's own (its contours, flags and
// coordinates within its bytes, its parts glyphs of the font, nested no
// deeper than the format allows), so that what goes down is a glyph the
// printer can read, and every job the face goes into completes; a file or
// glyph that is not so is refused by the check. Nothing may read outside
// the file, recurse without end or leak.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "graphics/GTextString.h"
#include "graphics/GTextStringGraphic.h"
#include "host/HostFaces.h"
#include "model/GFeatureIds.h"
#include "support/shared/FontTestClasses.h"
#include "support/shared/JobDriver.h"

namespace {

uint32_t U16(const std::vector<uint8_t>& f, uint64_t at) {
  return at + 2 <= f.size() ? static_cast<uint32_t>(f[at] << 8 | f[at + 1]) : 0;
}
uint32_t U32(const std::vector<uint8_t>& f, uint64_t at) { return U16(f, at) << 16 | U16(f, at + 2); }

// The table's place in the file; false when the directory has no such
// table within the file.
bool Table(const std::vector<uint8_t>& f, const char* tag, uint32_t& at, uint32_t& length) {
  const uint32_t count = U16(f, 4);
  for (uint32_t i = 0; i < count && 12 + 16ull * i + 16 <= f.size(); ++i) {
    if (std::memcmp(&f[12 + 16 * i], tag, 4) != 0) continue;
    at = U32(f, 12 + 16ull * i + 8);
    length = U32(f, 12 + 16ull * i + 12);
    return uint64_t{at} + length <= f.size();
  }
  return false;
}

struct Glyphs {
  const std::vector<uint8_t>& f;
  uint32_t glyfAt = 0, glyfLength = 0, locaAt = 0, locaLength = 0, count = 0;
  bool longOffsets = false;

  // The glyph's bytes within "glyf": [from, to); false when loca does not
  // place it there.
  bool Place(uint32_t glyph, uint64_t& from, uint64_t& to) const {
    const uint32_t entry = longOffsets ? 4 : 2;
    if (glyph >= count || (uint64_t{glyph} + 2) * entry > locaLength) return false;
    from = longOffsets ? U32(f, locaAt + 4ull * glyph) : 2ull * U16(f, locaAt + 2ull * glyph);
    to = longOffsets ? U32(f, locaAt + 4ull * glyph + 4) : 2ull * U16(f, locaAt + 2ull * glyph + 2);
    return from <= to && to <= glyfLength;
  }

  // Whether the glyph is well-formed: empty, or a simple glyph whose end
  // points rise, whose flags (with their repeats) and coordinates lie
  // within its bytes, or a composite whose parts are well-formed glyphs of
  // the font, with their arguments and scales within its bytes.
  bool WellFormed(uint32_t glyph, int depth) const {
    uint64_t from = 0, to = 0;
    if (depth > 16 || !Place(glyph, from, to)) return false;
    if (from == to) return true;
    if (to - from < 10) return false;
    const uint64_t base = glyfAt + from, end = glyfAt + to;
    const auto contours = static_cast<int16_t>(U16(f, base));
    uint64_t at = base + 10;
    if (contours >= 0) {
      int32_t last = -1;
      for (int c = 0; c < contours; ++c, at += 2) {
        if (at + 2 > end) return false;
        const auto point = static_cast<int32_t>(U16(f, at));
        if (point <= last) return false;
        last = point;
      }
      const uint32_t points = static_cast<uint32_t>(last + 1);
      if (at + 2 > end) return false;
      at += 2 + U16(f, at);
      uint64_t xBytes = 0, yBytes = 0;
      for (uint32_t p = 0; p < points;) {
        if (at >= end) return false;
        const uint8_t flag = f[at++];
        uint32_t repeat = 1;
        if ((flag & 8) != 0) {
          if (at >= end) return false;
          repeat += f[at++];
        }
        if (p + repeat > points) return false;
        xBytes += uint64_t{repeat} * ((flag & 2) != 0 ? 1 : (flag & 16) != 0 ? 0 : 2);
        yBytes += uint64_t{repeat} * ((flag & 4) != 0 ? 1 : (flag & 32) != 0 ? 0 : 2);
        p += repeat;
      }
      return at + xBytes + yBytes <= end;
    }
    for (;;) {
      if (at + 4 > end) return false;
      const uint32_t flags = U16(f, at), part = U16(f, at + 2);
      at += 4 + ((flags & 1) != 0 ? 4 : 2);
      at += (flags & 8) != 0 ? 2 : (flags & 0x40) != 0 ? 4 : (flags & 0x80) != 0 ? 8 : 0;
      if (at > end || !WellFormed(part, depth + 1)) return false;
      if ((flags & 0x20) == 0) return true;
    }
  }
};

// The characters tried: letters, digits, a space and a few beyond ASCII.
constexpr char16_t kTried[] = u"AHIOo01 .Hello\u00C4\u00E9\u20AC\u3042";

void DrawEveryWay(const std::vector<uint8_t>& bytes, const std::u16string& text) {
  const auto file = std::make_shared<const std::vector<uint8_t>>(bytes);
  // Each download from outlines: PCL 5e and PCL XL download the TrueType
  // data, PostScript a Type 42 (choice 0) or a Type 1 font (choice 1).
  const struct {
    qvtest::PdlLanguage language;
    int16_t choice;
  } ways[] = {{qvtest::PdlLanguage::kPcl5e, 0},
              {qvtest::PdlLanguage::kPclXl, 0},
              {qvtest::PdlLanguage::kPostScript, 0},
              {qvtest::PdlLanguage::kPostScript, 1}};
  for (const auto& way : ways) {
    std::unique_ptr<qvhost::HostFaceHandle> face(
        qvhost::MakeHostFaceOfFile("Fuzzed", "fuzzed.ttf", file, 24, 600, 600, 0));
    // A file the check lets serve makes a face.
    if (face == nullptr) __builtin_trap();
    std::vector<int16_t> advances(text.size(), 120);
    qvtest::JobDriver job(way.language);
    job.SetJobValue(GFeatureIds::kTrueTypeDownloadChoice, way.choice);
    const int16_t status = job.PrintDocument({qvtest::JobPage{}}, [&](size_t) {
      return std::vector<GCommand*>{new GTextStringGraphic(static_cast<GFontFaceHandle*>(face->Clone()),
                                                           textenc::kUnicode, reinterpret_cast<const uint16_t*>(text.data()),
                                                           advances.data(), 0, static_cast<uint16_t>(text.size()),
                                                           GShortPoint(600, 1000), nullptr, qvtest::JobBundle(-1, 0))};
    });
    // The job a serving face goes into completes.
    if (status != 0 || job.JobCount() != 1 || job.JobBytes(0).empty()) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    qvtest::RegisterFontTestClasses();
    qvhost::RegisterHostFaceClasses();
    return true;
  }();
  if (!ready || size > (1u << 20)) return 0;
  const std::vector<uint8_t> bytes(data, data + size);
  qvhost::HostFontCheck check(std::make_shared<const std::vector<uint8_t>>(bytes));
  if (!check.Serves()) return 0;
  // The file's glyphs as the format places them.
  uint32_t headAt = 0, headLength = 0, maxpAt = 0, maxpLength = 0;
  Glyphs glyphs{bytes};
  if (!Table(bytes, "head", headAt, headLength) || headLength < 54 || !Table(bytes, "maxp", maxpAt, maxpLength) ||
      maxpLength < 6 || !Table(bytes, "glyf", glyphs.glyfAt, glyphs.glyfLength) ||
      !Table(bytes, "loca", glyphs.locaAt, glyphs.locaLength))
    __builtin_trap();
  glyphs.longOffsets = (U16(bytes, headAt + 50) & 0xFF) == 1;
  glyphs.count = U16(bytes, maxpAt + 4);
  // Every glyph of a serving file has its place, and the glyph of each
  // character the check says the file has (found through the character
  // map by FreeType) is well-formed.
  for (uint32_t g = 0; g < glyphs.count; ++g) {
    uint64_t from = 0, to = 0;
    if (!glyphs.Place(g, from, to)) __builtin_trap();
  }
  static FT_Library library = [] {
    FT_Library made = nullptr;
    return FT_Init_FreeType(&made) == 0 ? made : nullptr;
  }();
  FT_Face face = nullptr;
  if (library == nullptr ||
      FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0)
    __builtin_trap();
  std::u16string text;
  for (const char16_t c : std::u16string(kTried)) {
    if (!check.HasGlyph(c)) continue;
    if (!glyphs.WellFormed(FT_Get_Char_Index(face, c), 0)) __builtin_trap();
    text.push_back(c);
  }
  FT_Done_Face(face);
  if (!text.empty()) DrawEveryWay(bytes, text);
  return 0;
}
