#include "host/HostFaces.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <utility>

#include "graphics/GAngle.h"
#include "graphics/GByteBuffer.h"
#include "graphics/GTTFontReader.h"
#include "graphics/GTextString.h"
#include "model/MStoredMembers.h"
#include "rw/RWFactory.h"
#include "rw/RWStringID.h"

namespace qvhost {

namespace {

constexpr RWClassID HostTrueTypeReaderClassId = 1984;

// The folders of the system's TrueType files, under the folder that
// QVHOST_FONTS names, else the system's own.
constexpr const char* kLiberation = "/liberation2/";
constexpr const char* kLiberationOld = "/liberation/";
constexpr const char* kDejaVu = "/dejavu/";

std::string HostFontFolder() {
  const char* set = std::getenv("QVHOST_FONTS");
  return set != nullptr && *set != '\0' ? set : "/usr/share/fonts/truetype";
}

std::vector<uint8_t> ReadHostFontFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes of a font file, shared by every face open on it: a page of
// many sizes of one font holds the file once.
std::shared_ptr<const std::vector<uint8_t>> SharedHostFontFile(const std::string& path) {
  static std::mutex lock;
  static std::map<std::string, std::weak_ptr<const std::vector<uint8_t>>> open;
  const std::lock_guard<std::mutex> guard(lock);
  if (auto held = open[path].lock()) return held;
  auto bytes = std::make_shared<const std::vector<uint8_t>>(ReadHostFontFile(path));
  if (bytes->empty()) return nullptr;
  open[path] = bytes;
  return bytes;
}

bool FindHostTable(const std::vector<uint8_t>& file, uint32_t tag, uint32_t& offset, uint32_t& length) {
  return GTTFindSfntTable(file.data(), static_cast<uint32_t>(file.size()), tag, offset, length);
}

// The style bits of a font file's "head" (macStyle): 1 bold, 2 italic.
constexpr uint16_t kBoldStyle = 1, kItalicStyle = 2;
uint16_t FileStyle(const std::vector<uint8_t>& file) {
  uint32_t at = 0, length = 0;
  uint16_t style = 0;
  if (!FindHostTable(file, GTTFontReader::kTags[GTTFontReader::kHead], at, length) || length < 54 ||
      !GTTReadU16(file.data(), static_cast<uint32_t>(file.size()), at + 44, style))
    return 0;
  return style & (kBoldStyle | kItalicStyle);
}

// How a style the file lacks is drawn: bold widens every stroke by this
// share of the em (each glyph one such width wider), italic leans the
// glyphs right by this much for each unit of height (12 degrees).
constexpr double kSimulatedBoldShare = 0.04;
constexpr double kSimulatedSlant = 0.2126;

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v >> 16);
  Put16(out, v & 0xFFFF);
}
void Set16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  if (at + 2 > out.size()) return;
  out[at] = static_cast<uint8_t>(v >> 8);
  out[at + 1] = static_cast<uint8_t>(v);
}
int16_t Clamped16(long v) { return static_cast<int16_t>(std::clamp<long>(v, -32768, 32767)); }

// The glyphs of a font file drawn anew: its "glyf", "loca" and "hmtx"
// tables, and the bounds and counts the other tables say of them.
struct RedrawnGlyphs {
  uint32_t count = 0;
  std::vector<uint8_t> glyf, loca, hmtx;
  long xMin = 32767, yMin = 32767, xMax = -32768, yMax = -32768;
  long widest = 0, leastLeft = 32767, leastRight = 32767, farthest = -32768;
  uint32_t mostPoints = 0, mostContours = 0;
};

// A glyph without an outline: its advance alone.
void AddEmptyGlyph(long advance, RedrawnGlyphs& out) {
  Put16(out.hmtx, static_cast<uint32_t>(std::clamp<long>(advance, 0, 0xFFFF)));
  Put16(out.hmtx, 0);
  out.widest = std::max(out.widest, advance);
}

// A glyph's outline as a simple glyph without instructions, every
// coordinate a 16-bit delta, with its advance and left side bearing.
void AddOutlineGlyph(const FT_Outline& o, long advance, RedrawnGlyphs& out) {
  std::vector<int16_t> xs(o.n_points), ys(o.n_points);
  long gx0 = 32767, gy0 = 32767, gx1 = -32768, gy1 = -32768;
  for (int i = 0; i < o.n_points; ++i) {
    xs[i] = Clamped16(o.points[i].x);
    ys[i] = Clamped16(o.points[i].y);
    gx0 = std::min<long>(gx0, xs[i]), gx1 = std::max<long>(gx1, xs[i]);
    gy0 = std::min<long>(gy0, ys[i]), gy1 = std::max<long>(gy1, ys[i]);
  }
  std::vector<uint8_t>& glyf = out.glyf;
  Put16(glyf, static_cast<uint32_t>(o.n_contours));
  for (const long v : {gx0, gy0, gx1, gy1}) Put16(glyf, static_cast<uint16_t>(v));
  for (int c = 0; c < o.n_contours; ++c) Put16(glyf, static_cast<uint16_t>(o.contours[c]));
  Put16(glyf, 0);  // no instructions
  // Flags: on the curve or off it, every coordinate a 16-bit delta.
  for (int i = 0; i < o.n_points; ++i) glyf.push_back(FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_ON ? 1 : 0);
  for (const std::vector<int16_t>* axis : {&xs, &ys}) {
    int16_t last = 0;
    for (const int16_t v : *axis) {
      Put16(glyf, static_cast<uint16_t>(static_cast<int16_t>(v - last)));
      last = v;
    }
  }
  while (glyf.size() % 4 != 0) glyf.push_back(0);
  Put16(out.hmtx, static_cast<uint32_t>(std::clamp<long>(advance, 0, 0xFFFF)));
  Put16(out.hmtx, static_cast<uint16_t>(gx0));
  out.xMin = std::min(out.xMin, gx0), out.yMin = std::min(out.yMin, gy0);
  out.xMax = std::max(out.xMax, gx1), out.yMax = std::max(out.yMax, gy1);
  out.widest = std::max(out.widest, advance);
  out.leastLeft = std::min(out.leastLeft, gx0);
  out.leastRight = std::min(out.leastRight, advance - gx1);
  out.farthest = std::max(out.farthest, gx1);
  out.mostPoints = std::max<uint32_t>(out.mostPoints, static_cast<uint32_t>(o.n_points));
  out.mostContours = std::max<uint32_t>(out.mostContours, static_cast<uint32_t>(o.n_contours));
}

// Every glyph of the face's file (a composite one flattened) emboldened
// and leaned as asked; false when FreeType cannot read the file.
bool RedrawGlyphs(const std::vector<uint8_t>& file, bool bold, bool italic, RedrawnGlyphs& out) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) return false;
  if (FT_New_Memory_Face(library, file.data(), static_cast<FT_Long>(file.size()), 0, &face) != 0 ||
      face->num_glyphs <= 0 || face->num_glyphs > 0xFFFF || face->units_per_EM == 0) {
    if (face != nullptr) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return false;
  }
  out.count = static_cast<uint32_t>(face->num_glyphs);
  const long strength = bold ? std::lround(face->units_per_EM * kSimulatedBoldShare) : 0;
  for (uint32_t g = 0; g < out.count; ++g) {
    Put32(out.loca, static_cast<uint32_t>(out.glyf.size()));
    long advance = 0;
    const bool loaded = FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0;
    if (loaded) advance = face->glyph->metrics.horiAdvance + strength;
    FT_Outline* o = loaded && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE ? &face->glyph->outline : nullptr;
    if (o == nullptr || o->n_contours <= 0 || o->n_points <= 0) {
      AddEmptyGlyph(advance, out);
      continue;
    }
    if (strength != 0) {
      FT_Outline_Embolden(o, strength);
      FT_Outline_Translate(o, strength / 2, 0);
    }
    if (italic) {
      FT_Matrix shear = {0x10000, static_cast<FT_Fixed>(std::lround(kSimulatedSlant * 0x10000)), 0, 0x10000};
      FT_Outline_Transform(o, &shear);
    }
    AddOutlineGlyph(*o, advance, out);
  }
  Put32(out.loca, static_cast<uint32_t>(out.glyf.size()));
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  if (out.xMax < out.xMin) out.xMin = out.yMin = out.xMax = out.yMax = 0;
  return true;
}

uint32_t TableTag(const char* t) {
  return static_cast<uint32_t>(t[0]) << 24 | static_cast<uint32_t>(t[1]) << 16 | static_cast<uint32_t>(t[2]) << 8 |
         static_cast<uint32_t>(t[3]);
}

// The file's tables by tag, but those that new outlines make wrong
// (hinting, device metrics, the signature); false when the directory is
// damaged.
bool KeptTables(const std::vector<uint8_t>& file, std::map<uint32_t, std::vector<uint8_t>>& tables) {
  const auto size = static_cast<uint32_t>(file.size());
  uint16_t count = 0;
  if (!GTTReadU16(file.data(), size, 4, count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t t = 0, at = 0, length = 0;
    if (!GTTReadU32(file.data(), size, 12 + 16 * i, t) || !GTTReadU32(file.data(), size, 12 + 16 * i + 8, at) ||
        !GTTReadU32(file.data(), size, 12 + 16 * i + 12, length) || at > size || length > size - at)
      return false;
    if (t == TableTag("fpgm") || t == TableTag("prep") || t == TableTag("cvt ") || t == TableTag("hdmx") ||
        t == TableTag("LTSH") || t == TableTag("VDMX") || t == TableTag("DSIG"))
      continue;
    tables[t].assign(file.begin() + at, file.begin() + at + length);
  }
  return true;
}

// "head", "hhea", "maxp" and "OS/2" saying the new glyphs' bounds and the
// style; false when one of the first three is too short.
bool RestateTables(std::map<uint32_t, std::vector<uint8_t>>& tables, const RedrawnGlyphs& g, bool bold, bool italic) {
  std::vector<uint8_t>& head = tables[TableTag("head")];
  std::vector<uint8_t>& hhea = tables[TableTag("hhea")];
  std::vector<uint8_t>& maxp = tables[TableTag("maxp")];
  if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6) return false;
  Set16(head, 8, 0), Set16(head, 10, 0);  // checkSumAdjustment
  Set16(head, 36, static_cast<uint16_t>(g.xMin)), Set16(head, 38, static_cast<uint16_t>(g.yMin));
  Set16(head, 40, static_cast<uint16_t>(g.xMax)), Set16(head, 42, static_cast<uint16_t>(g.yMax));
  uint16_t style = 0;
  GTTReadU16(head.data(), static_cast<uint32_t>(head.size()), 44, style);
  Set16(head, 44, style | (bold ? kBoldStyle : 0) | (italic ? kItalicStyle : 0));
  Set16(head, 50, 1);  // long offsets
  Set16(hhea, 10, static_cast<uint32_t>(std::clamp<long>(g.widest, 0, 0xFFFF)));
  Set16(hhea, 12, static_cast<uint16_t>(Clamped16(g.leastLeft)));
  Set16(hhea, 14, static_cast<uint16_t>(Clamped16(g.leastRight)));
  Set16(hhea, 16, static_cast<uint16_t>(Clamped16(g.farthest)));
  Set16(hhea, 34, g.count);
  if (maxp.size() >= 32) {
    Set16(maxp, 6, g.mostPoints), Set16(maxp, 8, g.mostContours);
    Set16(maxp, 10, 0), Set16(maxp, 12, 0);  // no composites
    Set16(maxp, 26, 0);                      // no instructions
    Set16(maxp, 28, 0), Set16(maxp, 30, 0);
  }
  std::vector<uint8_t>& os2 = tables[TableTag("OS/2")];
  if (os2.size() >= 64) {
    uint16_t weight = 0, selection = 0;
    GTTReadU16(os2.data(), static_cast<uint32_t>(os2.size()), 4, weight);
    GTTReadU16(os2.data(), static_cast<uint32_t>(os2.size()), 62, selection);
    if (bold) weight = std::max<uint16_t>(weight, 700), selection = static_cast<uint16_t>((selection | 0x20) & ~0x40);
    if (italic) selection = static_cast<uint16_t>((selection | 0x01) & ~0x40);
    Set16(os2, 4, weight), Set16(os2, 62, selection);
  } else if (os2.empty()) {
    tables.erase(TableTag("OS/2"));
  }
  return true;
}

// A font file of the tables, in the order of their tags: the directory,
// then each table padded to 4 bytes.
std::vector<uint8_t> SfntFile(const std::map<uint32_t, std::vector<uint8_t>>& tables) {
  std::vector<uint8_t> result;
  const auto n = static_cast<uint16_t>(tables.size());
  uint16_t power = 1, log2 = 0;
  while (power * 2 <= n) power = static_cast<uint16_t>(power * 2), ++log2;
  Put32(result, 0x00010000);
  Put16(result, n), Put16(result, power * 16u), Put16(result, log2), Put16(result, n * 16u - power * 16u);
  uint32_t at = 12 + 16u * n;
  for (const auto& [t, bytes] : tables) {
    uint32_t sum = 0;
    for (size_t i = 0; i < bytes.size(); i += 4)
      for (size_t k = 0; k < 4; ++k) sum += (i + k < bytes.size() ? bytes[i + k] : 0u) << (24 - 8 * k);
    Put32(result, t), Put32(result, sum), Put32(result, at), Put32(result, static_cast<uint32_t>(bytes.size()));
    at += (static_cast<uint32_t>(bytes.size()) + 3) & ~3u;
  }
  for (const auto& [t, bytes] : tables) {
    result.insert(result.end(), bytes.begin(), bytes.end());
    while (result.size() % 4 != 0) result.push_back(0);
  }
  return result;
}

// The font file with the styles it lacks drawn into its glyphs: every
// glyph's outline (a composite one flattened) emboldened and leaned as
// asked, without hinting instructions, in new "glyf", "loca" and "hmtx"
// tables, with "head", "hhea", "maxp" and "OS/2" saying the new bounds and
// the style; the tables the new outlines make wrong (hinting, device
// metrics) left out, the others kept. So every printer language prints
// the same bold or italic, whatever it can simulate itself (PCL 5e
// simulates none for a turned text). Empty when FreeType cannot read the
// file.
std::vector<uint8_t> SimulatedStyleFile(const std::vector<uint8_t>& file, bool bold, bool italic) {
  RedrawnGlyphs glyphs;
  std::map<uint32_t, std::vector<uint8_t>> tables;
  if (!RedrawGlyphs(file, bold, italic, glyphs) || !KeptTables(file, tables) ||
      !RestateTables(tables, glyphs, bold, italic))
    return {};
  tables[TableTag("glyf")] = std::move(glyphs.glyf);
  tables[TableTag("loca")] = std::move(glyphs.loca);
  tables[TableTag("hmtx")] = std::move(glyphs.hmtx);
  return SfntFile(tables);
}

// The bytes a face of the file in the style asked draws from: the file's
// own when it has the style, else the file with the style drawn into its
// glyphs (SimulatedStyleFile), made once for each file and style while a
// face holds it.
std::shared_ptr<const std::vector<uint8_t>> StyledHostFontFile(std::shared_ptr<const std::vector<uint8_t>> file,
                                                                const std::string& path, bool bold, bool italic) {
  if (file == nullptr) return nullptr;
  const uint16_t has = FileStyle(*file);
  const bool embolden = bold && (has & kBoldStyle) == 0, lean = italic && (has & kItalicStyle) == 0;
  if (!embolden && !lean) return file;
  static std::mutex lock;
  static std::map<std::string, std::weak_ptr<const std::vector<uint8_t>>> made;
  const std::lock_guard<std::mutex> guard(lock);
  std::weak_ptr<const std::vector<uint8_t>>& slot = made[path + (embolden ? "|bold" : "") + (lean ? "|italic" : "")];
  if (auto held = slot.lock()) return held;
  auto bytes = std::make_shared<const std::vector<uint8_t>>(SimulatedStyleFile(*file, embolden, lean));
  if (bytes->empty()) return nullptr;
  slot = bytes;
  return bytes;
}

// Whether the file's glyph offsets place every glyph: "glyf" present and
// "loca" holding an offset for each glyph and one past the last, in the
// size "head" names, each offset at or past the one before, a glyph's
// bytes at least its header (10 bytes) when it has any, and the last
// offset at the end of "glyf" (within its padding to 4 bytes). A file
// without them has no outline to give for the glyphs whose offsets are
// missing or wrong: FreeType would open a short "loca" and draw the glyphs
// past its end empty, and one of zeros and draw every glyph empty.
bool HostGlyphOffsetsWhole(const std::vector<uint8_t>& file) {
  const auto size = static_cast<uint32_t>(file.size());
  uint32_t headAt = 0, headLength = 0, maxpAt = 0, maxpLength = 0, locaAt = 0, locaLength = 0, glyfAt = 0,
           glyfLength = 0;
  uint16_t format = 0, glyphs = 0;
  if (!FindHostTable(file, GTTFontReader::kTags[GTTFontReader::kHead], headAt, headLength) || headLength < 54 ||
      !FindHostTable(file, GTTFontReader::kTags[GTTFontReader::kMaxp], maxpAt, maxpLength) || maxpLength < 6 ||
      !FindHostTable(file, GTTFontReader::kTags[GTTFontReader::kLoca], locaAt, locaLength) ||
      !FindHostTable(file, GTTFontReader::kTags[GTTFontReader::kGlyf], glyfAt, glyfLength) ||
      !GTTReadU16(file.data(), size, headAt + 50, format) || !GTTReadU16(file.data(), size, maxpAt + 4, glyphs) ||
      glyphs == 0)
    return false;
  // The reader takes the low byte of indexToLocFormat: 1 long offsets.
  const bool longOffsets = (format & 0xFF) == 1;
  const uint32_t entry = longOffsets ? 4 : 2;
  if (locaLength < (uint64_t{glyphs} + 1) * entry) return false;
  uint64_t previous = 0;
  for (uint32_t g = 0; g <= glyphs; ++g) {
    const uint32_t at = locaAt + g * entry;
    uint16_t high = 0, low = 0;
    if (!GTTReadU16(file.data(), size, at, high) || (longOffsets && !GTTReadU16(file.data(), size, at + 2, low)))
      return false;
    const uint64_t offset = longOffsets ? (uint64_t{high} << 16 | low) : 2 * uint64_t{high};
    if (offset > glyfLength || (g > 0 && (offset < previous || (offset > previous && offset - previous < 10))))
      return false;
    previous = offset;
  }
  return glyfLength - previous < 4;
}

// The TrueType reader over a font file held in memory.
class HostTrueTypeReader : public GTTFontReader {
 public:
  HostTrueTypeReader() = default;
  explicit HostTrueTypeReader(std::shared_ptr<const std::vector<uint8_t>> file) : GTTFontReader(1), file_(std::move(file)) {}

  RWClassID ClassId() const override { return HostTrueTypeReaderClassId; }
  int DerivesFrom(RWClassID id) const override { return id == HostTrueTypeReaderClassId || GTTFontReader::DerivesFrom(id); }
  HostTrueTypeReader* CreateSameKind() const override { return new HostTrueTypeReader; }
  HostTrueTypeReader* Clone() const override {
    auto* copy = new HostTrueTypeReader(file_);
    copy->AssignFrom(const_cast<HostTrueTypeReader&>(*this));
    return copy;
  }

  uint32_t SourceOperation1(uint32_t, uint32_t, uint32_t, uint32_t) override { return 0; }
  uint32_t SourceOperation2(uint32_t, uint32_t, uint32_t, uint32_t) override { return 0; }
  uint32_t ReadTable(uint32_t, uint32_t tag, std::unique_ptr<GByteBuffer>& out, uint32_t) override {
    out.reset();
    uint32_t offset = 0, length = 0;
    if (file_ == nullptr || !FindHostTable(*file_, tag, offset, length) || length == 0) return 0;
    auto* bytes = new uint8_t[length];
    std::memcpy(bytes, file_->data() + offset, length);
    out = std::make_unique<GByteBuffer>(bytes, length, 1);
    return length;
  }
  uint32_t ReadTablePart(uint32_t, uint32_t tag, uint32_t at, uint8_t* destination, uint32_t count) override {
    uint32_t offset = 0, length = 0;
    if (file_ == nullptr || !FindHostTable(*file_, tag, offset, length) || uint64_t{at} + count > length) return 0;
    std::memcpy(destination, file_->data() + offset + at, count);
    return count;
  }
  uint32_t GetTableLength(uint32_t, uint32_t tag) override {
    uint32_t offset = 0, length = 0;
    return file_ != nullptr && FindHostTable(*file_, tag, offset, length) ? length : 0;
  }
  int CanCacheTables() override { return 1; }
  // The generators read outlines and draw glyph images through the face;
  // the reader renders nothing itself.
  int RenderGlyph(uint32_t, int32_t, uint16_t, uint16_t, std::unique_ptr<GByteBuffer>& out, int32_t, int32_t,
                  const GFontMetrics&) override {
    out.reset();
    return 0;
  }
  int32_t SourceOperation3(uint32_t, uint16_t, int16_t, int32_t, const GFontMetrics&) override { return 0; }

 private:
  std::shared_ptr<const std::vector<uint8_t>> file_;
};

int16_t S16(const std::vector<uint8_t>& file, uint64_t at) {
  uint16_t v = 0;
  GTTReadU16(file.data(), static_cast<uint32_t>(file.size()), at, v);
  return static_cast<int16_t>(v);
}

// What a font file says of its glyphs' sizes and places, read whole from
// "head", "maxp", "hhea", "hmtx", "loca" and "glyf" (HostFontFacts).
struct HostFontFacts {
  uint32_t glyphs = 0, metrics = 0, hmtxAt = 0, locaAt = 0, glyfAt = 0, glyfLength = 0;
  bool longOffsets = false, sidebearingIsLeftEdge = false;
  int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0, em = 0, widest = 0;
};

// The file's facts when they are sound: a units-per-em of 16 to 16384, a
// bounding box that is one, a horizontal header of its version with an
// ascent above the baseline, a descent not above it, a widest advance and
// between 1 and every glyph's metrics, and horizontal metrics as long as
// the header says. A zeroed or random "hhea" stacks or misplaces every
// glyph (and a zeroed one gives no metrics at all).
bool ReadHostFontFacts(const std::vector<uint8_t>& file, HostFontFacts& f) {
  const auto size = static_cast<uint32_t>(file.size());
  uint32_t headAt = 0, headLength = 0, maxpAt = 0, maxpLength = 0, hheaAt = 0, hheaLength = 0, hmtxLength = 0,
           locaLength = 0, version = 0;
  uint16_t glyphs = 0, metrics = 0, widest = 0, em = 0, flags = 0;
  if (!FindHostTable(file, GTTFontReader::kTags[GTTFontReader::kHead], headAt, headLength) || headLength < 54 ||
      !FindHostTable(file, GTTFontReader::kTags[GTTFontReader::kMaxp], maxpAt, maxpLength) || maxpLength < 6 ||
      !FindHostTable(file, GTTFontReader::kTags[GTTFontReader::kHhea], hheaAt, hheaLength) || hheaLength < 36 ||
      !FindHostTable(file, GTTFontReader::kTags[GTTFontReader::kHmtx], f.hmtxAt, hmtxLength) ||
      !FindHostTable(file, GTTFontReader::kTags[GTTFontReader::kLoca], f.locaAt, locaLength) ||
      !FindHostTable(file, GTTFontReader::kTags[GTTFontReader::kGlyf], f.glyfAt, f.glyfLength) ||
      !GTTReadU16(file.data(), size, maxpAt + 4, glyphs) || !GTTReadU16(file.data(), size, headAt + 18, em) ||
      !GTTReadU16(file.data(), size, headAt + 16, flags) || !GTTReadU32(file.data(), size, hheaAt, version) ||
      !GTTReadU16(file.data(), size, hheaAt + 10, widest) || !GTTReadU16(file.data(), size, hheaAt + 34, metrics))
    return false;
  f.glyphs = glyphs;
  f.metrics = metrics;
  f.em = em;
  f.widest = widest;
  f.longOffsets = (S16(file, headAt + 50) & 0xFF) == 1;
  f.sidebearingIsLeftEdge = (flags & 2) != 0;
  f.xMin = S16(file, headAt + 36), f.yMin = S16(file, headAt + 38);
  f.xMax = S16(file, headAt + 40), f.yMax = S16(file, headAt + 42);
  const int32_t ascent = S16(file, hheaAt + 4), descent = S16(file, hheaAt + 6);
  return em >= 16 && em <= 16384 && f.xMin < f.xMax && f.yMin < f.yMax && version == 0x00010000 && ascent > 0 &&
         descent <= 0 && widest > 0 && metrics >= 1 && metrics <= glyphs &&
         hmtxLength >= 4ull * metrics + 2ull * (glyphs - metrics);
}

// The glyph's bytes within "glyf" by its glyph offsets: [from, to).
bool HostGlyphPlace(const std::vector<uint8_t>& file, const HostFontFacts& f, uint32_t glyph, uint64_t& from,
                    uint64_t& to) {
  const auto size = static_cast<uint32_t>(file.size());
  if (glyph >= f.glyphs) return false;
  if (f.longOffsets) {
    uint32_t a = 0, b = 0;
    if (!GTTReadU32(file.data(), size, f.locaAt + 4ull * glyph, a) ||
        !GTTReadU32(file.data(), size, f.locaAt + 4ull * glyph + 4, b))
      return false;
    from = a, to = b;
  } else {
    uint16_t a = 0, b = 0;
    if (!GTTReadU16(file.data(), size, f.locaAt + 2ull * glyph, a) ||
        !GTTReadU16(file.data(), size, f.locaAt + 2ull * glyph + 2, b))
      return false;
    from = 2ull * a, to = 2ull * b;
  }
  return from <= to && to <= f.glyfLength;
}

// Whether the glyph's bytes are whole as the printer reads them (it reads
// the bytes, not FreeType's outline): none, or a simple glyph with at
// least one contour, its contours' end points rising, its instructions,
// flags (with their repeats) and coordinates within its bytes, or a
// composite whose parts, each with its arguments and scale within its
// bytes, are whole glyphs of the font, nested no deeper than the reader
// follows, and made of at most kMostGlyphParts parts in all (parts that
// name parts that name parts would have the printer and every reader walk
// each of them again and again). FreeType draws a part of bytes without
// contours as nothing, where the printer reads on past the part's end.
constexpr int kMostGlyphParts = 64;
bool HostGlyphRecordWhole(const std::vector<uint8_t>& file, const HostFontFacts& f, uint32_t glyph, int depth,
                          int& parts) {
  uint64_t from = 0, to = 0;
  if (depth > GTTFontReader::kMaxComponentDepth || ++parts > kMostGlyphParts ||
      !HostGlyphPlace(file, f, glyph, from, to))
    return false;
  if (from == to) return true;
  if (to - from < 10) return false;
  const uint64_t end = f.glyfAt + to;
  const auto u16 = [&](uint64_t at) { return static_cast<uint32_t>(static_cast<uint16_t>(S16(file, at))); };
  const int32_t contours = S16(file, f.glyfAt + from);
  uint64_t at = f.glyfAt + from + 10;
  if (contours == 0) return false;
  if (contours > 0) {
    int64_t last = -1;
    for (int32_t c = 0; c < contours; ++c, at += 2) {
      if (at + 2 > end || static_cast<int64_t>(u16(at)) <= last) return false;
      last = u16(at);
    }
    if (at + 2 > end) return false;
    at += 2 + u16(at);
    const auto points = static_cast<uint64_t>(last + 1);
    uint64_t coordinates = 0;
    for (uint64_t p = 0; p < points;) {
      if (at >= end) return false;
      const uint8_t flag = file[at++];
      uint64_t repeat = 1;
      if ((flag & 8) != 0) {
        if (at >= end) return false;
        repeat += file[at++];
      }
      if (p + repeat > points) return false;
      coordinates += repeat * (((flag & 2) != 0 ? 1 : (flag & 16) != 0 ? 0 : 2) + ((flag & 4) != 0 ? 1 : (flag & 32) != 0 ? 0 : 2));
      p += repeat;
    }
    return at + coordinates <= end;
  }
  for (;;) {
    if (at + 4 > end) return false;
    const uint32_t flags = u16(at), part = u16(at + 2);
    at += 4 + ((flags & 1) != 0 ? 4 : 2);
    at += (flags & 8) != 0 ? 2 : (flags & 0x40) != 0 ? 4 : (flags & 0x80) != 0 ? 8 : 0;
    if (at > end || part == glyph || !HostGlyphRecordWhole(file, f, part, depth + 1, parts)) return false;
    if ((flags & 0x20) == 0) return true;
  }
}

// Whether the glyph is one the printer can be given and draws where the
// text puts it: FreeType loads it as an outline whose points lie within
// the glyph's own box and the font's, its advance is no wider than the
// font's widest, and, where the font says a glyph's left side bearing is
// its left edge, so it is; a glyph with bytes has contours (or is made of
// other glyphs). A letter's or a digit's has ink and an advance. A zeroed
// "glyf" gives glyphs of bytes without contours, a random one glyphs
// FreeType refuses or draws as scribbles far out of their box, a zeroed
// or random "hmtx" advances of nothing or of pages and glyphs placed
// beside their ink.
bool HostGlyphSound(const std::vector<uint8_t>& file, const HostFontFacts& f, FT_Face face, uint32_t glyph,
                    bool letter) {
  if (glyph >= f.glyphs) return false;
  const auto size = static_cast<uint32_t>(file.size());
  const uint32_t metric = std::min(glyph, f.metrics - 1);
  uint16_t advance = 0;
  if (!GTTReadU16(file.data(), size, f.hmtxAt + 4ull * metric, advance)) return false;
  const int32_t bearing = glyph < f.metrics ? S16(file, f.hmtxAt + 4ull * glyph + 2)
                                            : S16(file, f.hmtxAt + 4ull * f.metrics + 2ull * (glyph - f.metrics));
  if (advance > f.widest || (letter && advance == 0)) return false;
  // The glyph's bytes, whole, and the box its header gives.
  uint64_t from = 0, to = 0;
  int parts = 0;
  if (!HostGlyphPlace(file, f, glyph, from, to) || !HostGlyphRecordWhole(file, f, glyph, 0, parts)) return false;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || FT_Outline_Check(&face->glyph->outline) != 0)
    return false;
  const FT_Outline& o = face->glyph->outline;
  if (to == from) return !letter && o.n_points == 0;
  if (to - from < 10) return false;
  const uint64_t at = f.glyfAt + from;
  const int32_t contours = S16(file, at), x0 = S16(file, at + 2), y0 = S16(file, at + 4), x1 = S16(file, at + 6),
                y1 = S16(file, at + 8);
  if (contours == 0 || (letter && o.n_contours <= 0)) return false;
  // The glyph's box within the font's, its points on the curve within its
  // box, by a sixteenth of the em (rounding of a composite's scaled parts,
  // a bearing a unit off), and its control points off the curve (which a
  // box of the curve's own extent leaves out) within half an em of it.
  const int32_t slack = f.em / 16, far = f.em / 2;
  if (x0 > x1 || y0 > y1 || x0 < f.xMin - slack || x1 > f.xMax + slack || y0 < f.yMin - slack ||
      y1 > f.yMax + slack)
    return false;
  for (int i = 0; i < o.n_points; ++i) {
    const FT_Vector& p = o.points[i];
    const int32_t by = FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_ON ? slack : far;
    if (p.x < x0 - by || p.x > x1 + by || p.y < y0 - by || p.y > y1 + by) return false;
  }
  return contours < 0 || !f.sidebearingIsLeftEdge || std::abs(bearing - x0) <= slack;
}

// Whether the file's missing glyph is whole, the glyphs of the printable
// ASCII characters it maps are sound, the letters' and digits' inked, and
// it maps at least one: a file whose outlines or metrics are damaged
// throughout fails here.
bool HostSampleGlyphsSound(const std::vector<uint8_t>& file, const HostFontFacts& f, FT_Face face) {
  // The missing glyph goes down with every font the generators download.
  int parts = 0;
  if (!HostGlyphRecordWhole(file, f, 0, 0, parts)) return false;
  int checked = 0;
  for (uint32_t code = 0x21; code < 0x7F; ++code) {
    const FT_UInt glyph = FT_Get_Char_Index(face, code);
    if (glyph == 0) continue;
    if (!HostGlyphSound(file, f, face, glyph, std::isalnum(static_cast<int>(code)) != 0)) return false;
    ++checked;
  }
  return checked > 0;
}

// Whether the font file draws texts: it reads, its glyph offsets place
// every glyph, its "head", "maxp", "hhea" and "hmtx" give sound metrics
// (HostFontFacts), FreeType opens it, and the glyphs of its letters and
// digits are sound (HostGlyphSound). A file that fails gives way to the
// next that stands for its font, as a missing one does. Each path's
// verdict is kept for the process.
bool HostFontServes(const std::string& path) {
  static std::mutex lock;
  static std::map<std::string, bool> verdicts;
  {
    const std::lock_guard<std::mutex> guard(lock);
    const auto known = verdicts.find(path);
    if (known != verdicts.end()) return known->second;
  }
  const bool serves = HostFontCheck(SharedHostFontFile(path)).Serves();
  const std::lock_guard<std::mutex> guard(lock);
  verdicts[path] = serves;
  return serves;
}

std::string Lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The family that stands for a font name (lower case): Courier and mono
// names are mono, Times and serif names serif, the rest sans.
enum class HostFamily { kSans, kSerif, kMono };
HostFamily FamilyOf(const std::string& lower) {
  if (Has(lower, "courier") || Has(lower, "mono")) return HostFamily::kMono;
  if (Has(lower, "times") || Has(lower, "roman") || Has(lower, "georgia") ||
      (Has(lower, "serif") && !Has(lower, "sans")))
    return HostFamily::kSerif;
  return HostFamily::kSans;
}

}  // namespace

// The opened file: its bytes, the reader over them and FreeType's face at
// the face's height.
struct HostFontFace::OpenFile {
  ~OpenFile() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  std::unique_ptr<HostTrueTypeReader> reader;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

std::string HostFontFile(const std::string& name, bool bold, bool italic) {
  const std::string lower = Lowered(name);
  const HostFamily family = FamilyOf(lower);
  const bool mono = family == HostFamily::kMono;
  const bool serif = family == HostFamily::kSerif;
  const std::string liberation = mono ? "LiberationMono" : serif ? "LiberationSerif" : "LiberationSans";
  const std::string dejavu = mono ? "DejaVuSansMono" : serif ? "DejaVuSerif" : "DejaVuSans";
  // Liberation names every style; DejaVu's sans faces slant as "Oblique"
  // and its plain face has no suffix.
  const std::string liberationStyle = bold && italic ? "-BoldItalic" : bold ? "-Bold" : italic ? "-Italic" : "-Regular";
  const std::string slant = serif ? "Italic" : "Oblique";
  const std::string dejavuStyle = bold && italic ? "-Bold" + slant : bold ? "-Bold" : italic ? "-" + slant : "";
  const bool dejavuNamed = Has(lower, "dejavu");
  // The face of the weight and slant asked for, Liberation's before
  // DejaVu's; then the regular face.
  std::vector<std::string> candidates;
  const std::string folder = HostFontFolder();
  const auto add = [&](const std::string& liberationFace, const std::string& dejavuFace) {
    if (!dejavuNamed) {
      candidates.push_back(folder + kLiberation + liberationFace + ".ttf");
      candidates.push_back(folder + kLiberationOld + liberationFace + ".ttf");
    }
    candidates.push_back(folder + kDejaVu + dejavuFace + ".ttf");
  };
  add(liberation + liberationStyle, dejavu + dejavuStyle);
  // A bold italic face lacking its file is drawn from the bold or the
  // italic face, else the regular one, with what they lack simulated.
  if (bold && italic) {
    add(liberation + "-Bold", dejavu + "-Bold");
    add(liberation + "-Italic", dejavu + "-" + slant);
  }
  if (bold || italic) add(liberation + "-Regular", dejavu);
  for (const std::string& path : candidates)
    if (HostFontServes(path)) return path;
  return {};
}

std::vector<HostGlyphFace> HostGlyphFaces(const std::string& name) {
  std::vector<HostGlyphFace> faces;
  const std::string own = HostFontFile(name);
  if (own.empty()) return faces;
  faces.push_back({name, own});
  // Each family by names that HostFontFile takes to its Liberation file
  // and its DejaVu relative; the named font's family first.
  const int family = static_cast<int>(FamilyOf(Lowered(name)));
  static const char* const kFamilies[3][2] = {
      {"Liberation Sans", "DejaVu Sans"}, {"Liberation Serif", "DejaVu Serif"}, {"Liberation Mono", "DejaVu Sans Mono"}};
  std::vector<int> order = {family};
  for (int f = 0; f < 3; ++f)
    if (f != family) order.push_back(f);
  for (const int f : order)
    for (const char* member : kFamilies[f]) {
      const std::string path = HostFontFile(member);
      if (path.empty() || std::any_of(faces.begin(), faces.end(), [&](const HostGlyphFace& face) { return face.path == path; }))
        continue;
      faces.push_back({member, path});
    }
  return faces;
}

struct HostFontCheck::Open {
  ~Open() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  HostFontFacts facts;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  bool serves = false;
  std::vector<bool> mapped;
  // Once asked, whether each character's glyph is sound: 0 not asked, 1
  // sound, 2 not.
  std::vector<uint8_t> sound;
};

HostFontCheck::HostFontCheck(std::shared_ptr<const std::vector<uint8_t>> file) : open_(std::make_unique<Open>()) {
  Open& o = *open_;
  o.bytes = std::move(file);
  if (o.bytes == nullptr || o.bytes->empty() || o.bytes->size() > 0xFFFFFFFFu || !HostGlyphOffsetsWhole(*o.bytes) ||
      !ReadHostFontFacts(*o.bytes, o.facts) || FT_Init_FreeType(&o.library) != 0) {
    o.library = nullptr;
    return;
  }
  if (FT_New_Memory_Face(o.library, o.bytes->data(), static_cast<FT_Long>(o.bytes->size()), 0, &o.face) != 0) {
    o.face = nullptr;
    return;
  }
  o.serves = HostSampleGlyphsSound(*o.bytes, o.facts, o.face);
}

HostFontCheck::~HostFontCheck() = default;

bool HostFontCheck::Serves() const { return open_->serves; }

bool HostFontCheck::HasGlyph(uint32_t code) {
  Open& o = *open_;
  if (!o.serves || code > 0xFFFF) return false;
  if (o.mapped.empty()) {
    o.mapped.assign(0x10000, false);
    o.sound.assign(0x10000, 0);
    FT_UInt glyph = 0;
    for (FT_ULong c = FT_Get_First_Char(o.face, &glyph); glyph != 0; c = FT_Get_Next_Char(o.face, c, &glyph))
      if (c <= 0xFFFF) o.mapped[c] = true;
  }
  if (!o.mapped[code]) return false;
  // A character whose own glyph is damaged is drawn by the next face
  // that has a sound one.
  if (o.sound[code] == 0)
    o.sound[code] = HostGlyphSound(*o.bytes, o.facts, o.face, FT_Get_Char_Index(o.face, code), false) ? 1 : 2;
  return o.sound[code] == 1;
}

bool HostFontHasGlyph(const std::string& path, uint32_t code) {
  if (code > 0xFFFF) return false;
  // Each file's check, kept for the process: its characters with a glyph,
  // read once from its character map, and the verdict on each glyph asked
  // for.
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<HostFontCheck>> checks;
  const std::lock_guard<std::mutex> guard(lock);
  auto found = checks.find(path);
  if (found == checks.end())
    found = checks
                .emplace(path, std::make_unique<HostFontCheck>(HostFontServes(path) ? SharedHostFontFile(path)
                                                                                      : nullptr))
                .first;
  return found->second->HasGlyph(code);
}

// ---- HostFontFace ----

HostFontFace::HostFontFace() = default;

HostFontFace::HostFontFace(const GFontMetrics& metrics, const GFontDownloadExtras& extras, const std::string& path,
                           std::shared_ptr<const std::vector<uint8_t>> file)
    : GFontFace(0, metrics, extras), path_(path) {
  auto open = std::make_shared<OpenFile>();
  open->bytes = std::move(file);
  open_ = std::move(open);
  if (!Open()) open_.reset();
}

HostFontFace::HostFontFace(const HostFontFace& other) : GFontFace(other), path_(other.path_), open_(other.open_) {}

HostFontFace::~HostFontFace() = default;

QV_PERSISTENT_KIND_DEFINE(HostFontFace, GFontFace, HostFontFaceClassId)

template <typename Archive>
void HostFontFace::Members(Archive& archive) {
  archive.Version(ClassVersion());
  RWCString path(path_.c_str());
  archive(path);
  if constexpr (Archive::kReading) {
    if (!archive.Ok()) return;
    path_ = std::string(path.Data(), path.Length());
    open_.reset();
  }
}

RW_STORED_MEMBERS_DEFINE(HostFontFace, GFontFace)

bool HostFontFace::Open() {
  if (open_ != nullptr && open_->face != nullptr) return true;
  if (open_ == nullptr) {
    std::shared_ptr<const std::vector<uint8_t>> file =
        StyledHostFontFile(SharedHostFontFile(path_), path_, GetMetrics().weight >= 600, GetMetrics().metricInt1 != 0);
    if (file == nullptr) return false;
    open_ = std::make_shared<OpenFile>();
    open_->bytes = std::move(file);
  }
  OpenFile& open = *open_;
  if (open.bytes == nullptr || !HostGlyphOffsetsWhole(*open.bytes)) return false;
  if (FT_Init_FreeType(&open.library) != 0) {
    open.library = nullptr;
    return false;
  }
  if (FT_New_Memory_Face(open.library, open.bytes->data(), static_cast<FT_Long>(open.bytes->size()), 0, &open.face) !=
      0) {
    open.face = nullptr;
    return false;
  }
  FT_Set_Pixel_Sizes(open.face, 0, static_cast<FT_UInt>(std::max<int16_t>(GetHeight(), 1)));
  open.reader = std::make_unique<HostTrueTypeReader>(open.bytes);
  return true;
}

GTTFontReader* HostFontFace::Reader() {
  if (!Open()) {
    open_.reset();
    return nullptr;
  }
  return open_->reader.get();
}

uint32_t HostFontFace::GlyphBitmap(uint16_t code, int16_t box[4], GByteBuffer** out) {
  *out = nullptr;
  box[0] = box[1] = box[2] = box[3] = 0;
  // Control codes have no glyph image.
  if (code < 32 || Reader() == nullptr) return 0;
  FT_Face face = open_->face;
  if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return 0;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& b = slot->bitmap;
  box[0] = static_cast<int16_t>(slot->bitmap_left);
  box[1] = static_cast<int16_t>(slot->bitmap_top);
  box[2] = static_cast<int16_t>(b.width);
  box[3] = static_cast<int16_t>(b.rows);
  if (b.width == 0 || b.rows == 0 || b.pixel_mode != FT_PIXEL_MODE_MONO) return 0;
  const uint32_t stride = ((b.width + 31) / 32) * 4;
  const uint32_t size = stride * b.rows;
  auto* bits = new uint8_t[size]();
  for (uint32_t y = 0; y < b.rows; ++y) {
    const uint8_t* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
    std::copy(row, row + (b.width + 7) / 8, bits + y * stride);
  }
  *out = new GByteBuffer(bits, size, 1);
  return size;
}

std::vector<uint8_t> FreeTypeGlyphOutline(FT_FaceRec_* face, uint32_t glyph) {
  std::vector<uint8_t> bytes;
  if (face == nullptr || FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return bytes;
  const FT_Outline& o = face->glyph->outline;
  if (o.n_contours <= 0) return bytes;
  auto put16 = [&bytes](int32_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
  };
  // A 16.16 value, the fraction first; a point is two, x then y.
  auto putFixed = [&](int32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  auto putPoint = [&](const FT_Vector& p) {
    putFixed(static_cast<int32_t>(p.x * 65536));
    putFixed(static_cast<int32_t>(p.y * 65536));
  };
  put16(0);
  put16(static_cast<int32_t>(face->glyph->metrics.horiBearingX));
  put16(static_cast<int32_t>(face->glyph->metrics.horiAdvance));
  put16(0);
  put16(0);
  int first = 0;
  for (int c = 0; c < o.n_contours; ++c) {
    const int last = o.contours[c];
    const int n = last - first + 1;
    if (n <= 0) break;
    auto on = [&](int i) { return FT_CURVE_TAG(o.tags[first + (i % n)]) == FT_CURVE_TAG_ON; };
    auto at = [&](int i) { return o.points[first + (i % n)]; };
    int start = 0;
    while (start < n && !on(start)) ++start;
    // The contour: its length and type, its start, then lines and
    // quadratic splines (off-curve points up to the next point on it).
    const size_t header = bytes.size();
    for (int k = 0; k < 4; ++k) put16(0);
    if (start == n) {
      // Off-curve points only (a circle of four such points): the curve
      // passes midway between each two, so it starts midway between the
      // last and the first, and one spline runs through every point and
      // back there.
      const auto midway = [&](FT_Pos a, FT_Pos b) { putFixed(static_cast<int32_t>((a + b) * 32768)); };
      const auto putBegin = [&] {
        midway(at(n - 1).x, at(0).x);
        midway(at(n - 1).y, at(0).y);
      };
      putBegin();
      put16(2);
      put16(n + 1);
      for (int i = 0; i < n; ++i) putPoint(at(i));
      putBegin();
    } else {
      putPoint(at(start));
      for (int i = start + 1; i <= start + n;) {
        if (on(i)) {
          put16(1);
          put16(1);
          putPoint(at(i));
          ++i;
          continue;
        }
        std::vector<FT_Vector> spline;
        while (!on(i)) spline.push_back(at(i++));
        spline.push_back(at(i++));
        put16(2);
        put16(static_cast<int32_t>(spline.size()));
        for (const FT_Vector& p : spline) putPoint(p);
      }
    }
    const auto length = static_cast<uint32_t>(bytes.size() - header);
    for (int k = 0; k < 4; ++k) bytes[header + k] = static_cast<uint8_t>(length >> (8 * k));
    bytes[header + 4] = 24;
    first = last + 1;
  }
  return bytes;
}

uint32_t HostFontFace::GlyphOutline(uint16_t glyphOrCode, bool byGlyphIndex, GByteBuffer** out) {
  *out = nullptr;
  if (Reader() == nullptr) return 0;
  FT_Face face = open_->face;
  const FT_UInt glyph = byGlyphIndex ? glyphOrCode : FT_Get_Char_Index(face, glyphOrCode);
  const std::vector<uint8_t> bytes = FreeTypeGlyphOutline(face, glyph);
  if (bytes.empty()) return 0;
  auto* copy = new uint8_t[bytes.size()];
  std::copy(bytes.begin(), bytes.end(), copy);
  *out = new GByteBuffer(copy, static_cast<uint32_t>(bytes.size()), 1);
  return static_cast<uint32_t>(bytes.size());
}

uint32_t HostFontFace::AdvanceUnits(uint32_t code) {
  if (Reader() == nullptr) return 0;
  FT_Fixed advance = 0;
  const FT_UInt glyph = FT_Get_Char_Index(open_->face, code);
  if (FT_Get_Advance(open_->face, glyph, FT_LOAD_NO_SCALE, &advance) != 0) return 0;
  return static_cast<uint32_t>(std::max<FT_Fixed>(advance, 0));
}

uint32_t HostFontFace::UnitsPerEm() { return Reader() != nullptr ? open_->face->units_per_EM : 0; }

// ---- HostFaceHandle ----

QV_PERSISTENT_KIND_DEFINE(HostFaceHandle, GFontFaceHandle, HostFaceHandleClassId)

HostFontFace* HostFaceHandle::HostFace() const { return dynamic_cast<HostFontFace*>(GetFace()); }

int32_t HostFaceHandle::GetFaceKind() const { return GetFace() != nullptr ? GetFace()->GetFaceKind() : 0; }

uint32_t HostFaceHandle::GetGlyphBitmap(uint16_t code, int32_t, int16_t box[4], GByteBuffer** out) {
  HostFontFace* face = HostFace();
  if (face == nullptr) {
    *out = nullptr;
    box[0] = box[1] = box[2] = box[3] = 0;
    return 0;
  }
  return face->GlyphBitmap(code, box, out);
}

GTTFontReader* HostFaceHandle::GetTrueTypeReader(uint32_t* source) const {
  if (source != nullptr) *source = 0;
  HostFontFace* face = HostFace();
  return face != nullptr ? face->Reader() : nullptr;
}

uint32_t HostFaceHandle::GetGlyphOutline(uint16_t glyphOrCode, int byGlyphIndex, GByteBuffer** out) {
  HostFontFace* face = HostFace();
  if (face == nullptr) {
    if (out != nullptr) *out = nullptr;
    return 0;
  }
  return face->GlyphOutline(glyphOrCode, byGlyphIndex != 0, out);
}

HostFaceHandle* MakeHostFace(const std::string& name, double points, int32_t xResolution, int32_t yResolution,
                             uint32_t instance, double angleDegrees, bool bold, bool italic) {
  const std::string path = HostFontFile(name, bold, italic);
  if (path.empty()) return nullptr;
  return MakeHostFaceOfFile(name, path, SharedHostFontFile(path), points, xResolution, yResolution, instance,
                            angleDegrees, bold, italic);
}

HostFaceHandle* MakeHostFaceOfFile(const std::string& name, const std::string& path,
                                   std::shared_ptr<const std::vector<uint8_t>> shared, double points,
                                   int32_t xResolution, int32_t yResolution, uint32_t instance, double angleDegrees,
                                   bool bold, bool italic) {
  if (shared == nullptr || !(points > 0) || xResolution <= 0 || yResolution <= 0) return nullptr;
  const std::vector<uint8_t>& file = *shared;
  const long pixels = std::lround(points * yResolution / 72.0);
  if (pixels < 1 || pixels > 32767) return nullptr;

  // The cell: ascent and descent from the font's horizontal header, the
  // width of its bounding box, at the face's height.
  uint32_t headAt = 0, headLength = 0, hheaAt = 0, hheaLength = 0;
  uint16_t em = 0, ascent = 0, descent = 0, xMin = 0, xMax = 0;
  const auto size = static_cast<uint32_t>(file.size());
  if (!FindHostTable(file, GTTFontReader::kTags[GTTFontReader::kHead], headAt, headLength) ||
      !FindHostTable(file, GTTFontReader::kTags[GTTFontReader::kHhea], hheaAt, hheaLength) || headLength < 54 ||
      hheaLength < 36 || !GTTReadU16(file.data(), size, headAt + 18, em) ||
      !GTTReadU16(file.data(), size, headAt + 36, xMin) || !GTTReadU16(file.data(), size, headAt + 40, xMax) ||
      !GTTReadU16(file.data(), size, hheaAt + 4, ascent) || !GTTReadU16(file.data(), size, hheaAt + 6, descent) ||
      em == 0)
    return nullptr;
  const auto scaled = [&](int32_t units, int32_t resolution) {
    return static_cast<int16_t>(std::clamp<long>(std::lround(units * points * resolution / (72.0 * em)), -32768, 32767));
  };

  GFontMetrics m;
  m.verticalResolution = static_cast<int16_t>(std::min(yResolution, 32767));
  m.horizontalResolution = static_cast<int16_t>(std::min(xResolution, 32767));
  m.height = static_cast<int16_t>(pixels);
  m.baseline = scaled(static_cast<int16_t>(ascent), yResolution);
  m.descent = scaled(-static_cast<int16_t>(descent), yResolution);
  m.cellWidth = scaled(static_cast<int16_t>(xMax) - static_cast<int16_t>(xMin), xResolution);
  // The weight and slant asked for: the face draws them from a file that
  // has them, or from one with them drawn into its glyphs (HostFontFace),
  // so that the generators simulate neither again.
  m.weight = static_cast<uint16_t>(bold ? 700 : 400);
  m.metricInt1 = italic ? 1 : 0;
  m.metricInt4 = textenc::kUnicode;
  m.metricReal1 = 1.0f;
  m.metricReal2 = 1.0f;
  m.firstChar = 32;
  m.lastChar = 0xFFFF;
  m.defaultChar = 63;
  m.name = RWCString(name.c_str());
  // No flags: the face is a file of the host's that the generators
  // download, not a face the printer holds (which the flag of value 2 would
  // say, and which each size would look for in the printer's fonts anew).
  // Its data is at hand all the same: the face prepares nothing.
  GFontDownloadExtras extras;
  extras.encoding = textenc::kUnicode;
  extras.angle2 = GAngle(static_cast<float>(angleDegrees));
  auto* face = new HostFontFace(m, extras, path, StyledHostFontFile(shared, path, bold, italic));
  if (face->Reader() == nullptr) {
    delete face;
    return nullptr;
  }
  return new HostFaceHandle(face, instance);
}

void RegisterHostFaceClasses() {
  RWFactoryAddClass([]() -> RWCollectable* { return new HostFontFace; }, HostFontFaceClassId,
                    RWStringID("HostFontFace"));
  RWFactoryAddClass([]() -> RWCollectable* { return new HostFaceHandle; }, HostFaceHandleClassId,
                    RWStringID("HostFaceHandle"));
}

void UnregisterHostFaceClasses() {
  for (RWClassID id : {HostFontFaceClassId, HostFaceHandleClassId}) RWFactoryRemoveClassId(id);
  for (const char* name : {"HostFontFace", "HostFaceHandle"}) RWFactoryRemoveStringId(RWStringID(name));
}

}  // namespace qvhost
