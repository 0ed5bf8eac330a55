// The PostScript generator's downloaded fonts: the numbering of downloaded
// fonts and the table of sub-fonts defined in the printer, Type 3 fonts of
// 1-bit glyph images for faces with bitmaps only, and Type 42 fonts that
// carry a TrueType face's own tables. Fonts go down in sub-fonts of 256
// codes (the high byte of a 16-bit code) and glyph by glyph, the first time
// a text needs them.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "graphics/GByteBuffer.h"
#include "graphics/GDownloadFace.h"
#include "graphics/GFontFaceHandle.h"
#include "graphics/GTTFontReader.h"
#include "graphics/GTTSubset.h"
#include "graphics/GTextString.h"
#include "pdl/postscript/GPostScriptContext.h"
#include "pdl/postscript/GPostScriptDownloadRecord.h"
#include "pdl/postscript/GPostScriptDrawingState.h"
#include "pdl/postscript/GPostScriptFonts.h"
#include "pdl/postscript/GPostScriptOutput.h"
#include "pdl/postscript/PSFontProcSets.h"
#include "pdl/GMemoryBudget.h"
#include "pdl/GDownloadRecord.h"
#include "graphics/GGlyphCodeAllocator.h"

namespace {

constexpr int32_t kType3ProcSetFlag = 1;
constexpr int32_t kType42ProcSetFlag = 2;

// A PostScript string holds at most this many bytes.
constexpr uint32_t kMaxString = 65535;
constexpr size_t kMaxPieces = 256;

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  return n <= 0 ? std::string() : std::string(line, static_cast<size_t>(n < 256 ? n : 255));
}

// Windows code page 1252 to Unicode for codes 0 to 255; 0 for the control
// codes, 127 and the five codes the code page leaves undefined. Explicit
// downloads look glyphs up by it; keepNbsp keeps 160.
uint16_t Cp1252ToUnicode(uint16_t c, bool keepNbsp) {
  static const uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  if (c < 32 || c == 127 || c > 255) return 0;
  if (c >= 128 && c < 160) return kHigh[c - 128];
  if (c == 160 && !keepNbsp) return 0;
  return c;
}

uint16_t ReadU16(const std::vector<uint8_t>& b, size_t at) {
  uint16_t value = 0;
  GTTReadU16(b.data(), static_cast<uint32_t>(b.size()), at, value);
  return value;
}
uint32_t ReadU32(const std::vector<uint8_t>& b, size_t at) {
  return at + 4 <= b.size() ? (static_cast<uint32_t>(ReadU16(b, at)) << 16) | ReadU16(b, at + 2) : 0;
}

// The face's subsetting step; the tables and glyphs it reads stay in the
// reader's caches.
GTTSubset Type42Subset(GTTFontReader* reader, uint32_t source) { return GTTSubset(reader, source, 1); }

}  // namespace

// One Type 42 sub-font's glyph map and the pieces its glyph data is cut
// into (each a string of the sfnts array).
struct PsType42Face {
  struct Entry {
    uint16_t code = 0;
    uint16_t length = 0;
    uint32_t offset = 0;
    uint16_t glyph = 0;
  };
  struct Piece {
    uint32_t length = 0;
    uint32_t start = 0;
    uint32_t end = 0;
  };
  Entry entries[256];
  std::vector<Piece> pieces;
  std::vector<uint32_t> loca;  // byte offsets, numGlyphs + 1 of them
  int32_t subFont = -1;

  // The string of the sfnts array that holds the bytes [offset, offset +
  // length) and the start of its piece; false when no piece holds them
  // all (a damaged loca puts a glyph across pieces or past them).
  bool StringOf(uint32_t offset, uint32_t length, int32_t& number, uint32_t& start) const {
    for (size_t k = 0; k < pieces.size(); ++k)
      if (pieces[k].start <= offset && uint64_t{offset} + length <= pieces[k].end) {
        number = static_cast<int32_t>(k) + 1;
        start = pieces[k].start;
        return true;
      }
    return false;
  }
};

namespace {

// The glyph map of sub-font s and the pieces of the glyph data; false when
// the face lacks loca or a cmap subtable to map its codes through. The
// codes are mapped as the other languages map the same text: through the
// subtable the reader chooses, the codes of an explicit download taken as
// code page 1252 and looked up as Unicode, the others in the face's
// encoding.
bool BuildGlyphMap(GTTFontReader* reader, uint32_t source, int32_t faceEncoding, int32_t s, bool explicitDownload,
                   PsType42Face& map) {
  map = PsType42Face();
  const GTTSubset subset = Type42Subset(reader, source);
  const std::vector<uint8_t> loca = subset.Table(GTTTable::kLoca);
  if (loca.empty()) return false;
  const GTTCharacterMap characters = subset.CharacterMap(explicitDownload ? textenc::kUnicode : faceEncoding);
  if (!characters.HasSubtable()) return false;
  const std::vector<uint8_t> head = subset.Table(GTTTable::kHead);
  const std::vector<uint8_t> maxp = subset.Table(GTTTable::kMaxp);
  const bool longOffsets = ReadU16(head, 50) != 0;
  const uint32_t glyphs = ReadU16(maxp, 4);
  const uint32_t glyfLength = subset.Length(GTTTable::kGlyf);
  // Entries past the table's end count as the last one read; offsets past
  // the glyph data as its end.
  uint32_t last = 0;
  for (uint32_t g = 0; g <= glyphs; ++g) {
    const size_t at = longOffsets ? 4u * g : 2u * g;
    if (at + (longOffsets ? 4 : 2) <= loca.size()) last = longOffsets ? ReadU32(loca, at) : 2u * ReadU16(loca, at);
    map.loca.push_back(std::min(last, glyfLength));
  }
  // Pieces of at most 65535 bytes, each cut where a glyph starts. The
  // offsets are taken in order, not glyph by glyph, so that a damaged loca
  // whose entries run backwards or jump about still gives pieces a string
  // can hold; where no glyph starts within reach the piece is cut at the
  // longest string, and a glyph across that cut goes without data.
  std::vector<uint32_t> cuts(map.loca);
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  uint32_t d = 0;
  for (size_t k = 0; k < cuts.size();) {
    if (cuts[k] - d <= kMaxString) {
      ++k;
      continue;
    }
    const uint32_t at = k > 0 && cuts[k - 1] > d ? cuts[k - 1] : d + kMaxString;
    map.pieces.push_back({at - d, d, at});
    d = at;
    if (map.pieces.size() > kMaxPieces) return false;
  }
  const uint32_t largest = cuts.empty() ? 0 : cuts.back();
  map.pieces.push_back({largest - d, d, largest});
  if (map.pieces.size() > kMaxPieces) return false;

  const int32_t first = s == 0 ? 32 : 0;
  for (int32_t i = first; i < 256; ++i) {
    const uint32_t c = 256u * static_cast<uint32_t>(s) + static_cast<uint32_t>(i);
    const uint32_t lookup = explicitDownload ? Cp1252ToUnicode(static_cast<uint16_t>(c), true) : c;
    if (lookup == 0) continue;
    uint32_t glyph = characters.GlyphOf(static_cast<uint16_t>(lookup));
    if (glyph >= glyphs) glyph = 0;
    PsType42Face::Entry& e = map.entries[i];
    e.code = static_cast<uint16_t>(c);
    e.glyph = static_cast<uint16_t>(glyph);
    e.offset = map.loca[glyph];
    e.length = static_cast<uint16_t>(map.loca[glyph + 1] > map.loca[glyph] ? map.loca[glyph + 1] - map.loca[glyph] : 0);
  }
  map.subFont = s;
  return true;
}

// Writes one glyph's bytes into the string of sub-font map.subFont's sfnts
// array that holds its place in the glyph data, and a composite's
// components (down to the innermost) with it.
void PutType42Glyph(PSLIB& w, const GTTSubset& subset, const PsType42Face& map, int32_t f, uint16_t glyph,
                    uint32_t offset, int depth) {
  const std::vector<uint8_t> bytes = subset.Outline(glyph);
  if (bytes.empty()) return;
  int32_t number = 1;
  uint32_t start = 0;
  // A glyph whose bytes no string holds stays without data: the font
  // draws nothing for it, and the rest of the job prints.
  if (!map.StringOf(offset, static_cast<uint32_t>(bytes.size()), number, start)) return;
  w.WriteText(Format("\r\n fontstring%03d%03d %d get<\r\n", f, map.subFont, number));
  w.WriteHex(bytes.data(), static_cast<uint32_t>(bytes.size()));
  w.WriteText(Format("> %ld exch putinterval \r\n", static_cast<long>(offset - start)));
  GTTSubset::ForEachComponent(bytes, depth, [&](uint16_t component) {
    if (component + 1u < map.loca.size() && map.loca[component + 1] > map.loca[component])
      PutType42Glyph(w, subset, map, f, component, map.loca[component], depth + 1);
  });
}

// The tables of a Type 42 font, in the order of its directory: the sfnts
// array's first string holds every one but "glyf", whose bytes follow in
// strings of their own.
constexpr GTTSfntTable kType42Tables[] = {
    {GTTTable::kCvt, GTTSfntTable::kIfPresent},  {GTTTable::kFpgm, GTTSfntTable::kIfPresent},
    {GTTTable::kHead, GTTSfntTable::kAlways},    {GTTTable::kHhea, GTTSfntTable::kAlways},
    {GTTTable::kHmtx, GTTSfntTable::kAlways},    {GTTTable::kMaxp, GTTSfntTable::kAlways},
    {GTTTable::kPrep, GTTSfntTable::kIfPresent}, {GTTTable::kLoca, GTTSfntTable::kIfPresent},
    {GTTTable::kVmtx, GTTSfntTable::kIfPresent}, {GTTTable::kVhea, GTTSfntTable::kIfPresent},
    {GTTTable::kGlyf, GTTSfntTable::kOutside},
};

uint32_t Padded(uint32_t n) { return (n + 3) & ~3u; }

}  // namespace

PSLIB& GPostScriptFonts::W() const { return context_.output.Writer(); }

// ---- Font numbers ----

int32_t GPostScriptFonts::FontNumberOf(const RWCString& name) {
  const char* text = name.Data();
  int32_t value = 0;
  for (int i = 0; i < 31 && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > 99999999) break;
  }
  return value;
}

void GPostScriptFonts::DeleteDownloadedFont(int32_t font, int32_t kind) {
  for (int32_t s = 0; s < 256; ++s) {
    if (!drawing_.SubFontDefined(font, s)) continue;
    if (kind == GDownloadRecord::kBitmapFont)
      W().WriteText(Format("%d %d %d %d DefineNewFont /F%03d%03d /DDL%03d%03d t3mF %%Font Delete \r\n\r\n", font,
                                s, 100, 100, font, s, font, s));
    else if (kind == GDownloadRecord::kType42Font)
      W().WriteText(Format("/F%03d%03d t42newfontname t42mF %%Font Delete \r\n\r\n", font, s));
    else
      W().WriteText(Format("/F%03d%03d /DDL%03d%03d t1mF %%Font Delete \r\n\r\n", font, s, font, s));
  }
  drawing_.ForgetSubFonts(font);
}

// ---- Download state ----

int32_t GPostScriptFonts::MapGlyphEncoding(int32_t encoding) {
  return encoding == textenc::kGlyphIndex || (encoding >= 16 && encoding <= 23) ? textenc::kGlyphCode : encoding;
}

GDownloadHandle* GPostScriptFonts::NewRecord(GFontFaceHandle* face, const RWCString& name, int32_t kind,
                                             int32_t glyphEncoding) {
  EnsureDownloadState();
  auto* handle = new GPostScriptDownloadHandle(&context_.base.DownloadOwner());
  handle->SetName(name);
  handle->SetKind(kind);
  handle->SetGlyphEncoding(glyphEncoding);
  handle->SetFaceFontNumber(face->GetFontNumber());
  auto* faceHandle = static_cast<GPostScriptDownloadHandle*>(handle->Clone());
  if (GFaceDownloadInfo* old = face->DetachDownloadInfo()) delete old;
  face->SetDownloadInfo(faceHandle);
  context_.base.DownloadCache()->Add(face->GetMetrics(), face->GetDownloadExtras(), handle);
  return faceHandle;
}

void GPostScriptFonts::EnsureDownloadState() {
  GPostScriptBase& base = context_.base;
  if (base.DownloadCache() == nullptr) base.SetDownloadCache(new GPostScriptDownloadCache);
  if (base.GlyphCodes() == nullptr) base.SetGlyphCodes(new GPostScriptGlyphCodeAllocator);
  drawing_.EnsureSubFonts();
}

int32_t GPostScriptFonts::WriteFontProcSet(int32_t which) {
  const std::string& text = which == kType3ProcSetFlag ? psfonts::Type3ProcSet() : psfonts::Type42ProcSet();
  W().WriteText(text);
  drawing_.NoteFontProcSets(which);
  return static_cast<int32_t>(text.size());
}

void GPostScriptFonts::WriteFontProcSetsInStandardDictionary(bool withMappings) {
  if ((drawing_.FontProcSets() & (kType3ProcSetFlag | kType42ProcSetFlag)) == (kType3ProcSetFlag | kType42ProcSetFlag))
    return;
  RWCString name;
  PSLIB::GetProcSetName(PSLIB::kStandardProcSet, name);
  W().WriteString(name);
  W().WriteText(" begin\r\n");
  W().WriteText(psfonts::Type3ProcSet());
  W().WriteText(psfonts::Type42ProcSet());
  if (withMappings)
    for (int32_t mapping = 0; mapping <= 5; ++mapping) W().WriteText(psfonts::GlyphMapping(mapping) + "\r\n");
  W().WriteText("\r\n end\r\n");
  drawing_.NoteFontProcSets(kType3ProcSetFlag | kType42ProcSetFlag);
}

void GPostScriptFonts::FreeSpace(uint32_t need) {
  GDownloadCache* cache = context_.base.DownloadCache();
  while (cache != nullptr && context_.base.MemoryBudget().GetAvailable() < need)
    if (cache->ReleaseOne() == 0) break;
}

GDownloadHandle* GPostScriptFonts::ChooseFontFormat(GFontFaceHandle* face, int32_t glyphEncoding) {
  int32_t flags = face->GetFaceKind();
  if (context_.document.forceBitmapFonts != 0) flags = 1;
  if ((flags & 2) != 0) {
    // Type 42 unless the job asks for Type 1; a face whose tables besides
    // glyf do not fit one string, or whose glyph data needs more than 256
    // strings, goes down as Type 1.
    uint32_t source = 0;
    GTTFontReader* reader = face->GetTrueTypeReader(&source);
    const GTTSubset subset = Type42Subset(reader, source);
    const bool fits = reader != nullptr && subset.Choose(kType42Tables).BlockSize() <= kMaxString &&
                      subset.Length(GTTTable::kGlyf) / 32768u < kMaxPieces;
    if (context_.document.trueTypeDownloadKind == 1) context_.document.trueTypeDownloadKind = 2;
    const RWCString name(Format("%dTT%s", context_.base.NextFontNumber(), face->GetName().Data()).c_str());
    return NewRecord(face, name,
                     context_.document.trueTypeDownloadKind == 8 && fits ? GDownloadRecord::kType42Font : GDownloadRecord::kOutlineFont,
                     glyphEncoding);
  }
  if ((flags & 1) != 0) {
    const RWCString name(Format("%dBM%s", context_.base.NextFontNumber(), face->GetName().Data()).c_str());
    return NewRecord(face, name, GDownloadRecord::kBitmapFont, glyphEncoding);
  }
  return nullptr;
}

// ---- Type 3 ----

namespace {

// The size of a Type 3 font: the face's height, at least 1 (its font
// matrix divides by it, and a division by zero would end the job in the
// printer).
int32_t Type3Size(const GFontFaceHandle* face) { return face->GetHeight() > 0 ? face->GetHeight() : 1; }

}  // namespace

uint32_t GPostScriptFonts::WriteBitmapGlyph(GFontFaceHandle* face, int32_t font, uint16_t lookup, uint16_t code,
                                       int32_t subFont, bool standard) {
  int16_t box[4] = {0, 0, 0, 0};
  GByteBuffer* raw = nullptr;
  const uint32_t size = face->GetGlyphBitmap(lookup, 0, box, &raw);
  std::unique_ptr<GByteBuffer> image(raw);
  int16_t advance = 0;
  if (face->GetWidthRange(lookup, lookup, &advance) == 0) advance = box[2];
  const int32_t width = box[2] > 0 ? box[2] : 0;
  const int32_t height = box[3] > 0 ? box[3] : 0;
  const uint32_t stride = width > 0 ? 4u * ((static_cast<uint32_t>(width) - 1) / 32 + 1) : 0;
  const uint32_t rowBytes = (static_cast<uint32_t>(width) + 7) / 8;
  const bool hasImage = size != 0 && image != nullptr && image->GetData() != nullptr && width > 0 && height > 0 &&
                        uint64_t{stride} * static_cast<uint32_t>(height) <= image->GetLength();
  const char* op = standard ? "AddImgStd" : "AddImg";
  const int32_t last = standard ? 0 : subFont;
  if (!hasImage) {
    const std::string line = Format("[%d %d %d 0 %d %d %d %d %d] %s \r\n\r\n", font, code & 255, advance, box[0],
                                    -box[1], 0, 0, last, op);
    W().WriteText(line);
    return static_cast<uint32_t>(line.size());
  }
  const std::string line = Format("[%d %d %d 0 %d %d %d %d %d] %s\r\n", font, code & 255, advance, box[0], -box[1],
                                  width, height, last, op);
  W().WriteText(line);
  static const char kDigits[] = "0123456789ABCDEF";
  std::string rows;
  rows.reserve((rowBytes * 2 + 2) * static_cast<uint32_t>(height) + 2);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = image->GetData() + static_cast<size_t>(y) * stride;
    for (uint32_t b = 0; b < rowBytes; ++b) {
      rows += kDigits[row[b] >> 4];
      rows += kDigits[row[b] & 15];
    }
    rows += "\r\n";
  }
  rows += "\r\n";
  W().WriteText(rows);
  return static_cast<uint32_t>(line.size() + rows.size() - 2);
}

void GPostScriptFonts::DefineBitmapSubFont(GFontFaceHandle* face, GDownloadHandle* record, int32_t subFont) {
  const int32_t size = Type3Size(face);
  int32_t procset = 0;
  if ((drawing_.FontProcSets() & kType3ProcSetFlag) == 0) procset = WriteFontProcSet(kType3ProcSetFlag);
  const int32_t f = FontNumberOf(record->GetName());
  if (drawing_.SubFontDefined(f, subFont)) return;
  drawing_.NoteSubFontDefined(f, subFont);
  const std::string line = Format("%d %d %d %d DefineNewFont /F%03d%03d /DDL%03d%03d t3mF \r\n\r\n", f, subFont,
                                  size, size, f, subFont, f, subFont);
  W().WriteText(line);
  record->ChargeMemory(2u * (static_cast<uint32_t>(line.size()) + static_cast<uint32_t>(procset)));
  record->SetUseStamp(context_.base.NextUseStamp());
}

void GPostScriptFonts::AddBitmapGlyphs(GFontFaceHandle* face, GDownloadHandle* record, const uint16_t* text,
                                  const uint16_t* codes, uint32_t count) {
  uint32_t fresh = 0;
  {
    GCodeSet seen;
    for (uint32_t k = 0; k < count; ++k)
      if (record->HasSentCode(codes[k]) == 0 && seen.Contains(codes[k]) == 0) {
        seen.Add(codes[k]);
        ++fresh;
      }
  }
  if (fresh == 0) return;
  if (static_cast<uint32_t>(record->GetGlyphCount()) + fresh > record->GetCapacity()) record->Release();
  const uint32_t h = face->GetHeight() > 0 ? static_cast<uint32_t>(face->GetHeight()) : 0;
  FreeSpace(h * (h / 8) * fresh);
  const int32_t f = FontNumberOf(record->GetName());
  uint32_t total = 0;
  for (uint32_t k = 0; k < count; ++k) {
    const uint16_t c = codes[k];
    const int32_t s = c >> 8;
    DefineBitmapSubFont(face, record, s);
    if (record->HasSentCode(c) != 0) continue;
    record->AddGlyphCount(1);
    total += WriteBitmapGlyph(face, f, text[k], c, s, false);
    record->AddSentCode(c);
  }
  record->ChargeMemory(total);
}

void GPostScriptFonts::DownloadFace(GDownloadFace* command) {
  GFontFaceHandle* face = command != nullptr ? command->GetFace() : nullptr;
  if (face == nullptr || face->GetFace() == nullptr) return;
  const int32_t encoding = face->GetDownloadExtras().encoding;
  const int32_t glyphEncoding = MapGlyphEncoding(encoding);
  const int32_t flags = face->GetFaceKind();
  if ((flags & 3) == 0) return;
  context_.output.EnsureStreamStarted(1);
  const int32_t id = face->GetGeneratorShort();
  const int32_t kind = (flags & 2) != 0 ? GDownloadRecord::kType42Font : GDownloadRecord::kBitmapFont;
  auto* record = dynamic_cast<GDownloadHandle*>(face->GetDownloadInfo());
  if (record == nullptr || record->IsValid() == 0 || record->GetRecord()->GetGenerator() != &context_.base.DownloadOwner())
    record = NewRecord(face, RWCString(Format("%dTT%s", id, face->GetName().Data()).c_str()), kind, glyphEncoding);
  drawing_.EnsureSubFonts();
  if (kind == GDownloadRecord::kType42Font) {
    DefineType42SubFont(face, record, 0, true);
    return;
  }
  const int32_t size = Type3Size(face);
  int32_t procset = 0;
  if ((drawing_.FontProcSets() & kType3ProcSetFlag) == 0 && context_.document.applicationMode == 0)
    procset = WriteFontProcSet(kType3ProcSetFlag);
  if (!drawing_.SubFontDefined(id, 0)) {
    drawing_.NoteSubFontDefined(id, 0);
    const std::string line =
        Format("%d 0 %d %d DefineNewFont /F%03d000 /DDL%03d000 t3mF \r\n\r\n", id, size, size, id, id);
    W().WriteText(line);
    const uint32_t n = static_cast<uint32_t>(line.size()) + static_cast<uint32_t>(procset);
    record->ChargeMemory(n);
    record->ChargeMemory(2 * n);
    record->SetUseStamp(context_.base.NextUseStamp());
  }
  if (static_cast<uint32_t>(record->GetGlyphCount()) + 256 > record->GetCapacity()) record->Release();
  uint32_t rows = 0;
  for (uint16_t i = 0; i < 256; ++i) {
    const uint16_t lookup = encoding == textenc::kUnicode ? Cp1252ToUnicode(i, false) : i;
    record->AddGlyphCount(1);
    rows += WriteBitmapGlyph(face, id, lookup, i, 0, true);
  }
  record->ChargeMemory(rows);
}

// ---- Type 42 ----

// The font's strings (fontstringFFFSSS): string 0 the offset table, the
// directory and every table but glyf; the glyph data after it, in the
// download's pieces where it is longer than a string holds, written out on
// an explicit download, else left as empty strings the glyphs fill. The
// bytes the printer keeps.
uint32_t GPostScriptFonts::WriteType42Strings(GTTFontReader* reader, uint32_t source, int32_t f, int32_t subFont,
                                              const PsType42Face& map, bool explicitDownload) {
  const GTTSubset subset = Type42Subset(reader, source);
  GTTSfnt sfnt;
  subset.Assemble(subset.Choose(kType42Tables), {}, sfnt);
  const std::vector<uint8_t> string0 = sfnt.Block();
  const uint32_t headerSize = static_cast<uint32_t>(string0.size());
  const std::vector<uint8_t>& glyf = sfnt.BytesOf(GTTTable::kGlyf);
  const uint32_t glyfLength = static_cast<uint32_t>(glyf.size());
  FreeSpace(headerSize + Padded(glyfLength));
  W().WriteText(Format("/fontstring%03d%03d [<", f, subFont));
  W().WriteText("\r\n");
  W().WriteHex(string0.data(), static_cast<uint32_t>(string0.size()));
  const bool split = glyfLength > kMaxString - 1;
  if (split && explicitDownload) {
    W().WriteText(">\r\n");
    for (const auto& piece : map.pieces) {
      if (piece.length == 0) continue;
      // The pieces come from loca: a damaged one may reach past the glyph
      // data, which is written only as far as it goes.
      const uint32_t start = std::min(piece.start, glyfLength);
      W().WriteText("<\r\n");
      W().WriteHex(glyf.data() + start, std::min(piece.length, glyfLength - start));
      W().WriteText(">\r\n");
    }
    W().WriteText(" ] def\r\n\r\n");
  } else if (split) {
    W().WriteText("> ");
    for (const auto& piece : map.pieces)
      if (piece.length != 0) W().WriteText(Format("%ld string ", static_cast<long>(piece.length)));
    W().WriteText("] def\r\n\r\n");
  } else if (explicitDownload) {
    W().WriteText(">\r\n<\r\n");
    W().WriteHex(glyf.data(), glyfLength);
    W().WriteText("> ] def\r\n\r\n");
  } else {
    W().WriteText(Format("> %ld string] def\r\n\r\n", static_cast<long>(glyfLength)));
  }
  return headerSize + Padded(glyfLength);
}

// The sub-font's dictionary over its strings: the encoding of its codes to
// glyphs, defined under the sub-font's name.
void GPostScriptFonts::WriteType42Font(int32_t f, int32_t subFont, const PsType42Face& map) {
  W().WriteText(Format("%d %d initFont\r\n", f, subFont));
  W().WriteText("25 dict begin\r\n/FontName t42newfontname def\r\n");
  int32_t mapped = 0;
  for (const auto& e : map.entries)
    if (e.glyph != 0) ++mapped;
  W().WriteText(Format("t42CSB %d t42BBC\r\n", mapped));
  std::string pairs;
  int32_t onLine = 0;
  for (int32_t i = 0; i < 256; ++i) {
    if (map.entries[i].glyph == 0) continue;
    pairs += Format("/G%d %d ", i, map.entries[i].glyph);
    if (++onLine == 10) {
      pairs += "\r\n";
      onLine = 0;
    }
  }
  if (onLine != 0) pairs += "\r\n";
  W().WriteText(pairs);
  W().WriteText("t42EBC\r\n");
  W().WriteText("Type42Encoding\r\n");
  W().WriteText(Format("Type42DictBegin fontstring%03d%03d def\r\n", f, subFont));
  W().WriteText("currentdict dup\r\n/FontName get exch definefont pop end\r\n");
  W().WriteText(Format("/F%03d%03d t42newfontname t42mF\r\n", f, subFont));
}

bool GPostScriptFonts::DefineType42SubFont(GFontFaceHandle* face, GDownloadHandle* record, int32_t subFont,
                                      bool explicitDownload) {
  if ((drawing_.FontProcSets() & kType42ProcSetFlag) == 0 && (!explicitDownload || context_.document.applicationMode == 0))
    WriteFontProcSet(kType42ProcSetFlag);
  const int32_t f = FontNumberOf(record->GetName());
  if (drawing_.SubFontDefined(f, subFont)) return true;
  drawing_.NoteSubFontDefined(f, subFont);
  uint32_t source = 0;
  GTTFontReader* reader = face->GetTrueTypeReader(&source);
  PsType42Face map;
  if (reader == nullptr ||
      !BuildGlyphMap(reader, source, face->GetDownloadExtras().encoding, subFont, explicitDownload, map)) {
    // Nothing is defined under the sub-font's name: a text selecting it
    // would print in whatever font the printer puts in its place.
    drawing_.NoteSubFontRefused(f, subFont);
    return false;
  }

  record->ChargeMemory(WriteType42Strings(reader, source, f, subFont, map, explicitDownload));
  WriteType42Font(f, subFont, map);
  // The glyph of the codes the face has none for (its .notdef, glyph 0):
  // those codes print it, as in Type 1 and the other languages, and not
  // an empty string's nothing.
  if (!explicitDownload) PutType42Glyph(W(), Type42Subset(reader, source), map, f, 0, map.loca[0], 0);
  record->SetUseStamp(context_.base.NextUseStamp());
  return true;
}

void GPostScriptFonts::AddType42Glyphs(GFontFaceHandle* face, GDownloadHandle* record, const uint16_t* codes,
                                  uint32_t count, int32_t encoding) {
  bool any = false;
  for (uint32_t k = 0; k < count && !any; ++k) any = record->HasSentCode(codes[k]) == 0;
  if (!any) return;
  uint32_t source = 0;
  GTTFontReader* reader = face->GetTrueTypeReader(&source);
  if (reader == nullptr) return;
  const int32_t f = FontNumberOf(record->GetName());
  PsType42Face map;
  bool built = false;
  const GTTSubset subset = Type42Subset(reader, source);
  for (uint32_t k = 0; k < count; ++k) {
    const uint16_t g = codes[k];
    if (record->HasSentCode(g) != 0) continue;
    const int32_t s = g >> 8;
    if (!built || map.subFont != s) {
      built = BuildGlyphMap(reader, source, face->GetDownloadExtras().encoding, s, false, map);
      DefineType42SubFont(face, record, s, false);
      if (!built) continue;
    }
    record->AddGlyphCount(1);
    const PsType42Face::Entry* entry = nullptr;
    for (const auto& e : map.entries)
      if ((encoding == textenc::kGlyphIndex ? e.glyph == g : e.code == g) && e.code != 0) {
        entry = &e;
        break;
      }
    if (entry == nullptr) continue;
    // The data of the glyph the map put at this place: a different glyph's
    // bytes at this offset would corrupt the neighbouring glyphs.
    if (entry->glyph != 0) PutType42Glyph(W(), subset, map, f, entry->glyph, entry->offset, 0);
    record->AddSentCode(g);
  }
}

// ---- Type 1 ----

namespace {

constexpr uint16_t kEexecKey = 55665;
constexpr uint16_t kCharstringKey = 4330;
constexpr uint32_t kBatchLimit = 31500;
const char kLeadingBytes[] = "\x47\x24\xB5\xCA";
constexpr int32_t kType1ProcSetFlag = 4;

// Little-endian reads inside the outline; false past its end.
bool OutlineU16(const uint8_t* b, uint32_t size, uint32_t at, uint16_t& out) {
  if (uint64_t{at} + 2 > size) return false;
  out = static_cast<uint16_t>(b[at] | b[at + 1] << 8);
  return true;
}
bool OutlineU32(const uint8_t* b, uint32_t size, uint32_t at, uint32_t& out) {
  uint16_t low = 0;
  uint16_t high = 0;
  if (!OutlineU16(b, size, at, low) || !OutlineU16(b, size, at + 2, high)) return false;
  out = static_cast<uint32_t>(low) | static_cast<uint32_t>(high) << 16;
  return true;
}
// The integer part of a fixed value (fraction first, then the part).
bool OutlineFixed(const uint8_t* b, uint32_t size, uint32_t at, int32_t& out) {
  uint16_t whole = 0;
  if (!OutlineU16(b, size, at + 2, whole)) return false;
  out = static_cast<int16_t>(whole);
  return true;
}

// The points of one run of a contour.
using OutlinePoints = std::vector<std::pair<int32_t, int32_t>>;

// Writes numbers and commands of one charstring and keeps the current
// point.
struct CharstringWriter {
  std::string text;
  int32_t x = 0;
  int32_t y = 0;

  void Number(int32_t v) { text += GPostScriptFonts::EncodeCharstringNumber(v); }
  void Command(uint8_t c) { text += static_cast<char>(c); }
  // A move or line to (px, py) by the shortest of its three forms.
  void To(int32_t px, int32_t py, uint8_t vertical, uint8_t horizontal, uint8_t both) {
    if (px == x) {
      Number(py - y);
      Command(vertical);
    } else if (py == y) {
      Number(px - x);
      Command(horizontal);
    } else {
      Number(px - x);
      Number(py - y);
      Command(both);
    }
    x = px;
    y = py;
  }
  void Curve(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
    Number(x1 - x);
    Number(y1 - y);
    Number(x2 - x1);
    Number(y2 - y1);
    Number(x3 - x2);
    Number(y3 - y2);
    Command(8);
    x = x3;
    y = y3;
  }

  // The charstring's lead-in: the leading bytes, then the side bearing
  // and the advance (sbw), which the pen starts at.
  void Start(int16_t sbx, int16_t sby, int16_t advance) {
    text.assign(kLeadingBytes, 4);
    Number(sbx);
    Number(sby);
    Number(advance);
    Number(0);
    Command(12);
    Command(7);
    x = sbx;
    y = sby;
  }
  // Straight lines through the points.
  void Lines(const OutlinePoints& points) {
    for (const auto& p : points) To(p.first, p.second, 7, 6, 5);
  }
  // Cubic pieces, three points each; two points left over make a piece
  // whose first control point is the pen.
  void Cubics(const OutlinePoints& points) {
    size_t k = 0;
    for (; k + 3 <= points.size(); k += 3)
      Curve(points[k].first, points[k].second, points[k + 1].first, points[k + 1].second, points[k + 2].first,
            points[k + 2].second);
    if (points.size() - k == 2)
      Curve(x, y, points[k].first, points[k].second, points[k + 1].first, points[k + 1].second);
  }
  // Quadratic pieces: consecutive off-curve points imply an on-curve point
  // midway; each quadratic piece becomes the cubic with the same curve.
  void Quadratics(const OutlinePoints& points) {
    const size_t n = points.size();
    for (size_t i = 0; i + 1 < n; ++i) {
      const int32_t bx = points[i].first;
      const int32_t by = points[i].second;
      int32_t ex = points[n - 1].first;
      int32_t ey = points[n - 1].second;
      if (i + 2 < n) {
        ex = (points[i].first + points[i + 1].first) >> 1;
        ey = (points[i].second + points[i + 1].second) >> 1;
      }
      const int32_t c1x = (2 * bx + x) / 3;
      const int32_t c1y = (2 * by + y) / 3;
      const int32_t c2x = (2 * bx + ex) / 3;
      const int32_t c2y = (2 * by + ey) / 3;
      Curve(c1x, c1y, c2x, c2y, ex, ey);
    }
  }
};

// One run of a contour at r (its type and its points) into the writer;
// r moves past it. False where the run passes the contour's end.
bool WriteContourRun(const uint8_t* b, uint32_t size, uint32_t end, uint32_t& r, CharstringWriter& w) {
  uint16_t type = 0;
  uint16_t count = 0;
  OutlineU16(b, size, r, type);
  OutlineU16(b, size, r + 2, count);
  if (uint64_t{r} + 4 + 8u * count > end) return false;
  OutlinePoints points(count);
  for (uint16_t k = 0; k < count; ++k) {
    OutlineFixed(b, size, r + 4 + 8u * k, points[k].first);
    OutlineFixed(b, size, r + 8 + 8u * k, points[k].second);
  }
  if (type == 1) w.Lines(points);
  else if ((type & 0x80) != 0) w.Cubics(points);
  else w.Quadratics(points);
  r += 4 + 8u * count;
  return true;
}

// One contour at `at` (its length, its start point, its runs), closed;
// `at` moves past it. False for a damaged contour.
bool WriteContour(const uint8_t* b, uint32_t size, uint32_t& at, CharstringWriter& w) {
  uint32_t length = 0;
  int32_t sx = 0;
  int32_t sy = 0;
  if (!OutlineU32(b, size, at, length) || length < 16 || uint64_t{at} + length > size ||
      !OutlineFixed(b, size, at + 8, sx) || !OutlineFixed(b, size, at + 12, sy))
    return false;
  const uint32_t end = at + length;
  w.To(sx, sy, 4, 22, 21);
  for (uint32_t r = at + 16; r + 4 <= end;) {
    if (!WriteContourRun(b, size, end, r, w)) return false;
  }
  w.Command(9);
  at = end;
  return true;
}

}  // namespace

std::string GPostScriptFonts::EncodeCharstringNumber(int32_t v) {
  std::string out;
  if (v >= -107 && v <= 107) {
    out += static_cast<char>(v + 139);
  } else if (v >= 108 && v <= 1131) {
    out += static_cast<char>((v - 108) / 256 + 247);
    out += static_cast<char>((v - 108) % 256);
  } else if (v >= -1131 && v <= -108) {
    out += static_cast<char>((-v - 108) / 256 + 251);
    out += static_cast<char>((-v - 108) % 256);
  } else {
    const uint32_t u = static_cast<uint32_t>(v);
    out += static_cast<char>(255);
    out += static_cast<char>(u >> 24);
    out += static_cast<char>(u >> 16);
    out += static_cast<char>(u >> 8);
    out += static_cast<char>(u);
  }
  return out;
}

std::string GPostScriptFonts::Type1Encrypt(const std::string& plain, uint16_t key) {
  std::string out(plain.size(), '\0');
  uint16_t r = key;
  for (size_t i = 0; i < plain.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(static_cast<uint8_t>(plain[i]) ^ (r >> 8));
    r = static_cast<uint16_t>((c + r) * 52845u + 22719u);
    out[i] = static_cast<char>(c);
  }
  return out;
}

bool GPostScriptFonts::BuildCharstring(const uint8_t* b, uint32_t size, std::string& plain) {
  uint16_t sbx = 0;
  uint16_t advance = 0;
  uint16_t sby = 0;
  if (b == nullptr || !OutlineU16(b, size, 2, sbx) || !OutlineU16(b, size, 4, advance) ||
      !OutlineU16(b, size, 8, sby) || size <= 10)
    return false;
  CharstringWriter w;
  w.Start(static_cast<int16_t>(sbx), static_cast<int16_t>(sby), static_cast<int16_t>(advance));
  for (uint32_t at = 10; at < size;) {
    if (!WriteContour(b, size, at, w)) return false;
  }
  w.Command(14);
  plain = w.text;
  return true;
}

void GPostScriptFonts::WriteEexecSection(const std::string& plain, bool withHeader) {
  static const char kDigits[] = "0123456789ABCDEF";
  const std::string cipher = Type1Encrypt(plain, kEexecKey);
  std::string text = withHeader ? "currentfile eexec\r\n" : "";
  size_t column = 0;
  for (unsigned char c : cipher) {
    text += kDigits[c >> 4];
    text += kDigits[c & 15];
    column += 2;
    if (column == 64) {
      text += "\r\n";
      column = 0;
    }
  }
  if (column != 0) text += "\r\n";
  for (int i = 0; i < 8; ++i) text += std::string(64, '0') + "\r\n";
  text += "cleartomark\r\n";
  W().WriteText(text);
}

void GPostScriptFonts::DefineType1SubFont(GFontFaceHandle* face, GDownloadHandle* record, int32_t subFont) {
  if ((drawing_.FontProcSets() & kType1ProcSetFlag) == 0) {
    W().WriteText(psfonts::Type1ProcSet());
    drawing_.NoteFontProcSets(kType1ProcSetFlag);
  }
  const int32_t f = FontNumberOf(record->GetName());
  if (drawing_.SubFontDefined(f, subFont)) return;
  drawing_.NoteSubFontDefined(f, subFont);
  // The private section with the .notdef charstring (stored encrypted).
  std::string plain(kLeadingBytes, 4);
  plain += "dup/Private 8 dict dup begin/RD{string currentfile exch readstring pop}def/ND{\r\n";
  plain += "def}def/NP{put}def/BlueValues[-250 0 2200 2200]def/MinFeature{16 16}def\r\n";
  plain += "/password 5839 def/Subrs 43 array def 2 index/CharStrings 256 dict dup begin\r\n";
  plain += "/.notdef 8 RD ";
  plain += std::string("\x57\xDB\x2D\x3A\x54\xCF\x70\x11", 8);
  plain += " ND end end put put dup/FontName get exch definefont pop mark currentfile\r\n";
  plain += "closefile ";
  const uint32_t hexLength = static_cast<uint32_t>(plain.size()) * 2;
  FreeSpace(hexLength + 768);
  // The outline units per em scale the font: the face's TrueType head
  // gives them, 2048 without one.
  int32_t unitsPerEm = 2048;
  uint32_t source = 0;
  if (GTTFontReader* reader = face->GetTrueTypeReader(&source)) {
    const std::vector<uint8_t> head = Type42Subset(reader, source).Table(GTTTable::kHead);
    if (ReadU16(head, 18) != 0) unitsPerEm = ReadU16(head, 18);
  }
  W().WriteText("\r\n\r\n");
  W().WriteText(Format("%d %d %d %d DefineNewType1Font\r\n", face->GetFontNumber(), unitsPerEm, subFont, f));
  WriteEexecSection(plain, false);
  W().WriteText(Format("/F%03d%03d /DDL%03d%03d t1mF \r\n", f, subFont, f, subFont));
  record->ChargeMemory(hexLength + 768);
  record->SetUseStamp(context_.base.NextUseStamp());
}

void GPostScriptFonts::AddType1Glyphs(GFontFaceHandle* face, GDownloadHandle* record, const uint16_t* text,
                                 const uint16_t* codes, uint32_t count, int32_t encoding) {
  // The new glyphs, grouped by sub-font in the order the sub-fonts occur.
  std::vector<std::pair<uint16_t, uint16_t>> pairs;
  for (uint32_t k = 0; k < count; ++k) {
    if (record->HasSentCode(codes[k]) != 0) continue;
    record->AddSentCode(codes[k]);
    record->AddGlyphCount(1);
    if (codes[k] != 0) pairs.emplace_back(codes[k], text[k]);
  }
  if (pairs.empty()) return;
  std::stable_sort(pairs.begin(), pairs.end(), [&pairs](const auto& a, const auto& b) {
    auto firstOf = [&pairs](int s) {
      for (size_t i = 0; i < pairs.size(); ++i)
        if ((pairs[i].first >> 8) == s) return i;
      return pairs.size();
    };
    return firstOf(a.first >> 8) < firstOf(b.first >> 8);
  });
  const int32_t f = FontNumberOf(record->GetName());
  const bool byGlyph = encoding == textenc::kGlyphIndex || (encoding >= 16 && encoding <= 23);
  uint32_t source = 0;
  GTTFontReader* reader = face->GetTrueTypeReader(&source);
  size_t i = 0;
  while (i < pairs.size()) {
    const int32_t s = pairs[i].first >> 8;
    DefineType1SubFont(face, record, s);
    std::string batch;
    auto send = [&]() {
      if (batch.empty()) return;
      batch += "end end mark currentfile closefile ";
      WriteEexecSection(batch, true);
      batch.clear();
    };
    for (; i < pairs.size() && (pairs[i].first >> 8) == s; ++i) {
      uint16_t lookup = pairs[i].second;
      if (byGlyph && encoding != textenc::kGlyphIndex)
        lookup = reader != nullptr ? reader->GetGlyphIndex(source, 0, pairs[i].second, encoding) : 0;
      GByteBuffer* raw = nullptr;
      const uint32_t size = face->GetGlyphOutline(lookup, byGlyph ? 1 : 0, &raw);
      std::unique_ptr<GByteBuffer> outline(raw);
      std::string plain;
      if (size == 0 || outline == nullptr ||
          !BuildCharstring(outline->GetData(), std::min(size, outline->GetLength()), plain))
        continue;
      const std::string cipher = Type1Encrypt(plain, kCharstringKey);
      if (batch.empty()) {
        batch.assign(kLeadingBytes, 4);
        batch += Format("/DDL%03d%03d findfont dup /Private get begin /CharStrings get begin", f, s);
      }
      batch += Format("/G%02X %d RD ", pairs[i].first & 0xFF, static_cast<int>(cipher.size()));
      batch += cipher;
      batch += " ND ";
      if (batch.size() > kBatchLimit) send();
    }
    send();
  }
}
