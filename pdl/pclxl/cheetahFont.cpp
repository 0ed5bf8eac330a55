// GCheetahFonts, the PCL XL generator's font download: a face's outlines as
// a TrueType soft font (its offset table, "head", "hhea", "hmtx", "maxp" and
// the hinting tables in the header, each glyph as a character with its
// metrics), or its glyph images as a bitmap soft font at the page
// resolution. Every character and every glyph goes once per download; fonts
// used longest ago leave the printer when its memory runs short.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/GByteBuffer.h"
#include "graphics/GFontFaceHandle.h"
#include "graphics/GTTFontReader.h"
#include "graphics/GTTSubset.h"
#include "graphics/GTextString.h"
#include "graphics/GTransformAttribute.h"
#include "model/GFeatureIds.h"
#include "model/GState.h"
#include "pdl/pclxl/GCheetahDownloadRecord.h"
#include "pdl/PclSymbolSets.h"
#include "pdl/pclxl/GCheetahContext.h"
#include "pdl/pclxl/GCheetahFonts.h"
#include "pdl/pclxl/GCheetahOutput.h"
#include "pdl/pclxl/XLOperators.h"
#include "pdl/GMemoryBudget.h"
#include "pdl/GDownloadRecord.h"

namespace {

// The tables of the "GT" segment, in their order: the hinting tables, the
// glyph directory (an entry of no bytes), "head", "hhea", "hmtx" and
// "maxp" (the face has them all; one that cannot be read keeps an entry of
// length 0, so that the segment announces only the bytes it carries).
// Characters carry their own metrics, but the printer places a composite
// glyph by the metrics "hmtx" gives it: without the table an accented
// letter built of a letter and an accent stands left of its place by its
// side bearing.
constexpr GTTSfntTable kXlTables[] = {
    {GTTTable::kCvt, GTTSfntTable::kIfPresent}, {GTTTable::kFpgm, GTTSfntTable::kIfPresent},
    {GTTTable::kGdir, GTTSfntTable::kNoBytes},  {GTTTable::kHead, GTTSfntTable::kAlways},
    {GTTTable::kHhea, GTTSfntTable::kAlways},   {GTTTable::kHmtx, GTTSfntTable::kAlways},
    {GTTTable::kMaxp, GTTSfntTable::kAlways},   {GTTTable::kPrep, GTTSfntTable::kIfPresent}};
// A character's record carries at most this many outline bytes.
constexpr uint32_t kMaxCharacterOutline = 0xFFFF - 12;

constexpr uint8_t kTechnologyTrueType = 1;
constexpr uint8_t kTechnologyBitmap = 254;
// Glyph indexes and 16-bit character codes share one sent set, so a glyph is entered offset by
// 65536 and cannot collide with a code; glyph 5 is entered as 65541.
constexpr uint32_t kSentGlyph = 65536;  // glyph indexes are entered as sent above the codes
// Glyph 0 and the components of composites go under this code. DownloadInitialGlyphs enters it as
// sent, so a text character with this code counts as already sent.
constexpr uint16_t kNoCharacter = 0xFFFF;
// The largest piece one ReadFontHeader announces, since its length is passed as 16 bits.
constexpr uint32_t kMaxPiece = 65535;

// Face kind flags.
constexpr int32_t kFaceBitmaps = 1;
// DownloadFont tests this flag before kFaceBitmaps, so a face with both flags goes as a TrueType
// font.
constexpr int32_t kFaceOutlines = 2;
// The last download-extras word asks for bitmaps scaled by the page scale.
constexpr uint32_t kScaleBitmapsByPage = 0x10000;
// The class of the text transform in the graphics state.
constexpr RWClassID kTextTransformClassId = 103;

// A header segment: its two tag bytes and the length of what follows.
void PutSegmentHead(std::vector<uint8_t>& out, char a, char b, uint32_t length) {
  // Six bytes in all: the two tag bytes, then the length as 32 bits via GTTAppend32. The length
  // counts only what follows the head.
  out.push_back(static_cast<uint8_t>(a));
  out.push_back(static_cast<uint8_t>(b));
  GTTAppend32(out, length);
}

// The number of characters a header declares: 1024 at most.
uint16_t DeclaredCharacters(uint16_t first, uint16_t last) {
  // An open range (last of 0xFFFF) declares 1024 characters. The subtraction wraps in 16 bits, so
  // last below first also gives 1024: first 10 and last 5 give 65532. First 32 and last 126 give
  // 95.
  if (last == 0xFFFF) return 1024;
  const uint16_t n = static_cast<uint16_t>(last - first + 1);
  return n >= 1024 ? uint16_t{1024} : n;
}

// Pages of 256 characters and the extra flag of a font of n characters.
void MemoryUnits(uint32_t n, uint32_t* pages, uint32_t* extra) {
  // Fewer than 256 characters take one page and no extra. Otherwise pages round up with extra 1:
  // 300 gives 2 pages and 1, and 1024 gives 4 pages and 1.
  if (n < 256) {
    *pages = 1;
    *extra = 0;
  } else {
    *pages = (n + 255) / 256;
    *extra = 1;
  }
}

// Eight bytes: two zero bytes, the 16-bit symbol set, the technology byte, a zero byte, and the
// 16-bit character count.
std::vector<uint8_t> Descriptor(uint16_t symbolSet, uint8_t technology, uint16_t characters) {
  std::vector<uint8_t> out{0, 0};
  GTTAppend16(out, symbolSet);
  out.push_back(technology);
  out.push_back(0);
  GTTAppend16(out, characters);
  return out;
}

// An inclusive range of codes; a single code has first equal to last.
struct CodeRange {
  uint16_t first;
  uint16_t last;
};

// The vertical substitution ranges of a face encoding and a text encoding.
std::vector<CodeRange> VerticalRanges(int32_t faceEncoding, int32_t textEncoding) {
  static const CodeRange kAscii[] = {{0x0000, 0x007F}};
  static const CodeRange kUnicodeWide[] = {{0x0000, 0x00FF}, {0x20A9, 0x20A9}, {0xFF60, 0xFFDF}, {0xFFE7, 0xFFFF}};
  static const CodeRange kShiftJisUnicode[] = {
      {0x0000, 0x00A6}, {0x00A9, 0x00AF}, {0x00B2, 0x00B3}, {0x00B5, 0x00B5}, {0x00B7, 0x00F6}, {0x00F8, 0x00FF},
      {0x20A9, 0x20A9}, {0x2195, 0x2195}, {0x21B5, 0x21B5}, {0x22A0, 0x22A0}, {0x2550, 0x2551}, {0x2554, 0x2554},
      {0x2557, 0x2557}, {0x255A, 0x255A}, {0x255D, 0x255D}, {0x2560, 0x2560}, {0x2563, 0x2563}, {0x2566, 0x2566},
      {0x2569, 0x2569}, {0x256C, 0x256C}, {0x2591, 0x2592}, {0xFF60, 0xFFDF}, {0xFFE7, 0xFFFF}};
  static const CodeRange k23Unicode[] = {{0x0000, 0x00A1}, {0x00A4, 0x00A4}, {0x00A6, 0x00A6}, {0x00A9, 0x00AF},
                                         {0x00B2, 0x00B3}, {0x00B6, 0x00B6}, {0x00B9, 0x00D6}, {0x00D8, 0x00F6},
                                         {0x00F8, 0x00FF}, {0x20A9, 0x20A9}, {0xFF60, 0xFFDF}, {0xFFE7, 0xFFFF}};
  static const CodeRange k18Unicode[] = {{0x0000, 0x00A6}, {0x00A9, 0x00AF}, {0x00B2, 0x00DF}, {0x00E2, 0x00E7},
                                         {0x00EB, 0x00EB}, {0x00EE, 0x00F1}, {0x00F4, 0x00F6}, {0x00F8, 0x00F8},
                                         {0x00FB, 0x00FB}, {0x00FD, 0x00FF}, {0x20A9, 0x20A9}, {0xFF60, 0xFFDF},
                                         {0xFFE7, 0xFFFF}};
  // Copies one of the static tables into the vector that is returned.
  auto of = [](const auto& table) { return std::vector<CodeRange>(std::begin(table), std::end(table)); };
  const int32_t u = faceEncoding;
  const int32_t t = textEncoding;
  // The range set depends on the face encoding first and then on the text encoding. A pairing not
  // listed gets no ranges, and WriteTrueTypeSegments then writes no VE segment. Face 17 with text
  // 17 gets the single range 0x00 to 0xFF.
  if (u == 17) {
    if (t == 17) return {{0x0000, 0x00FF}};
    if (t == 16) return of(kShiftJisUnicode);
    return {};
  }
  if (u == 23) {
    if (t == 23) return of(kAscii);
    if (t == 16) return of(k23Unicode);
    return {};
  }
  if (u == 18 || u == 19) {
    if (t == 18 || t == 19) return of(kAscii);
    if (t == 16) return of(k18Unicode);
    return {};
  }
  if (u >= 20 && u <= 22) {
    if (t >= 20 && t <= 22) return of(kAscii);
    if (t == 16) return of(kUnicodeWide);
    return {};
  }
  // Face encoding 16 takes the wide table whatever the text encoding. Every face encoding not
  // matched above takes the ASCII range.
  if (u == 16) return of(kUnicodeWide);
  return of(kAscii);
}

GCheetahDownloadHandle* RecordOf(GFontFaceHandle* face) {
  // Null when the face is null or its download info is not a GCheetahDownloadHandle; every caller
  // returns early on null.
  return face != nullptr ? dynamic_cast<GCheetahDownloadHandle*>(face->GetDownloadInfo()) : nullptr;
}

GCheetahDownloadHandle* RecordOf(GScaledFont& face) {
  return dynamic_cast<GCheetahDownloadHandle*>(face.GetDownloadInfo());
}

// How many characters of the text to send: those not yet sent; when they
// would exceed the characters the header declared, the font is released
// (it is sent again with this text's characters only) and all of them.
uint32_t CharactersToSend(GCheetahDownloadHandle* record, const GTextString& sent) {
  // Counts the unsent codes of the text, a repeated unsent code once per occurrence, so "AA"
  // unsent gives 2.
  const uint16_t n = sent.GetLength();
  uint32_t m = 0;
  for (uint32_t k = 0; k < n; ++k)
    if (record->HasSentCode(sent.GetChar(k)) == 0) ++m;
  if (m == 0) return 0;
  // The glyph count is truncated to 16 bits before the test. With capacity 95, 90 glyphs counted
  // and 6 new codes, 96 exceeds 95: the record is released and the whole length of the text is
  // returned. Callers send the header again when the record's memory reads 0.
  if (static_cast<uint32_t>(static_cast<uint16_t>(record->GetGlyphCount())) + m > record->GetCapacity()) {
    record->Release();
    m = n;
  }
  return m;
}

void BeginChars(XLStream* s, const RWCString& name) {
  // Opens a character block under the font name, passed as its raw bytes and length.
  XLBeginChar(s, reinterpret_cast<const uint8_t*>(name.Data()), static_cast<uint32_t>(name.Length()));
}

}  // namespace

XLStream* GCheetahFonts::S() const { return context_.output.S(); }

// ---- Encodings ----

uint16_t GCheetahFonts::GetSymbolSet(int32_t encoding) { return PclSymbolSetForEncoding(encoding); }

int32_t GCheetahFonts::GetDownloadEncoding(int32_t encoding) {
  // Glyph-index text and encodings 16 to 23 download as glyph codes; any other encoding downloads
  // as itself.
  return encoding == textenc::kGlyphIndex || (encoding >= 16 && encoding <= 23) ? textenc::kGlyphCode : encoding;
}

// ---- Memory ----

void GCheetahFonts::MakeRoom(uint32_t bytes) {
  // With no cache, nothing is released. Otherwise cached downloads are released one at a time
  // until the budget has the bytes free or ReleaseOne reports nothing released.
  GDownloadCache* cache = context_.base.DownloadCache();
  if (cache == nullptr) return;
  while (context_.base.MemoryBudget().GetAvailable() < bytes) {
    if (cache->ReleaseOne() == 0) break;
  }
}

void GCheetahFonts::NewDownloadState() {
  // The old cache's memory goes back to the budget before a new cache and glyph-code allocator
  // replace it, so the budget does not keep charges for fonts of the old state.
  if (GDownloadCache* cache = context_.base.DownloadCache())
    context_.base.MemoryBudget().Release(cache->TotalMemory());
  context_.base.SetDownloadCache(new GCheetahDownloadCache);
  context_.base.SetGlyphCodes(new GCheetahGlyphCodeAllocator);
}

// ---- Faces ----

RWCString GCheetahFonts::NextFontName(const char* kind, const RWCString& faceName) {
  // The next font number in decimal, the kind tag, then the face name: number 7, "TT" and face
  // "Face" give "7TTFace".
  const std::string name = std::to_string(static_cast<uint32_t>(context_.base.NextFontNumber())) + kind +
                           std::string(faceName.Data(), faceName.Length());
  return RWCString(name.data(), name.size());
}

GDownloadHandle* GCheetahFonts::DownloadFont(GFontFaceHandle* face, int32_t glyphEncoding, int32_t textEncoding) {
  if (face == nullptr) return nullptr;
  const int32_t kind = face->GetFaceKind();
  GCheetahDownloadHandle* handle = nullptr;
  if ((kind & kFaceOutlines) != 0) {
    handle = new GCheetahDownloadHandle(&context_.base.DownloadOwner());
    handle->SetKind(GDownloadRecord::kOutlineFont);
    handle->SetName(NextFontName("TT", face->GetName()));
    handle->SetGlyphEncoding(glyphEncoding);
    // Must come before the header, since DownloadTrueTypeHeader and DownloadInitialGlyphs find the
    // record through the face.
    face->SetDownloadInfo(handle);
    // Initial glyphs go only after a header that succeeded (returned 1).
    if (DownloadTrueTypeHeader(face, textEncoding) == 1) {
      DownloadInitialGlyphs(face);
    } else {
      // Capacity 0 makes DownloadTrueTypeChars return at once, so no characters go to a font whose
      // header failed; the stamp is still set.
      handle->SetCapacity(0);
      handle->SetUseStamp(context_.base.NextUseStamp());
    }
  } else if ((kind & kFaceBitmaps) != 0) {
    handle = new GCheetahDownloadHandle(&context_.base.DownloadOwner());
    handle->SetKind(GDownloadRecord::kBitmapFont);
    handle->SetName(NextFontName("BM", face->GetName()));
    handle->SetGlyphEncoding(glyphEncoding);
    face->SetDownloadInfo(handle);
    float sx = 1.0f;
    float sy = 1.0f;
    // The page scale applies only when the extras word has the scale flag; otherwise the scaled
    // face stays at 1 by 1.
    if ((face->GetDownloadExtras().extrasWord & kScaleBitmapsByPage) != 0) GetPageScale(&sx, &sy);
    GScaledFont scaled(face, sx, sy);
    DownloadBitmapHeader(scaled);
  } else {
    return nullptr;
  }
  if (GDownloadCache* cache = context_.base.DownloadCache())
    cache->Add(face->GetMetrics(), face->GetDownloadExtras(), handle->Clone());
  return handle;
}

// ---- Headers ----

void GCheetahFonts::WriteFontHeaderData(const uint8_t* bytes, uint32_t length, bool pad) {
  static const uint8_t kZeros[3] = {0, 0, 0};
  // Padding rounds the data up to a multiple of 4: length 5 gives 3, length 8 gives 0, and length
  // 1 gives 3. A zero length skips the formula, whose length - 1 would wrap.
  const uint32_t padding = pad && length != 0 ? 3 - ((length - 1) % 4) : 0;
  uint32_t at = 0;
  // Data over kMaxPiece goes in full pieces of 65535 bytes. A last piece that fits alone but not
  // with its pad goes first, and the pad follows as a piece of its own: 65534 bytes with pad 2
  // become pieces of 65534 and 2. Otherwise data and pad share one piece.
  while (at < length) {
    const uint32_t rest = length - at;
    if (rest > kMaxPiece) {
      XLReadFontHeader(S(), static_cast<uint16_t>(kMaxPiece));
      XLWriteEmbeddedBytes(S(), bytes + at, kMaxPiece);
      at += kMaxPiece;
    } else if (rest + padding > kMaxPiece) {
      XLReadFontHeader(S(), static_cast<uint16_t>(rest));
      XLWriteEmbeddedBytes(S(), bytes + at, rest);
      if (padding != 0) {
        XLReadFontHeader(S(), static_cast<uint16_t>(padding));
        XLWriteEmbeddedBytes(S(), kZeros, padding);
      }
      at = length;
    } else {
      XLReadFontHeader(S(), static_cast<uint16_t>(rest + padding));
      XLWriteEmbeddedLength(S(), rest + padding);
      XLWriteRawBytes(S(), bytes + at, rest);
      XLWriteRawBytes(S(), kZeros, padding);
      at = length;
    }
  }
}

void GCheetahFonts::DownloadBitmapHeader(GScaledFont& face) {
  GCheetahDownloadHandle* record = RecordOf(face);
  if (record == nullptr) return;
  const uint16_t n = DeclaredCharacters(face.GetFirstChar(), face.GetLastChar());
  record->SetCapacity(n);
  uint32_t pages = 0, extra = 0;
  MemoryUnits(n, &pages, &extra);
  // The estimate is whole kilobytes of overhead, pages and extra: overhead 2 with 95 characters
  // gives (2 + 1 + 0) * 1024 = 3072, and room for 3730 bytes is made.
  const uint32_t estimate = (context_.base.MemoryBudget().GetOverheadKB() + pages + extra) * 1024;
  // Room is made before any header byte goes, since releasing fonts also writes to the printer's
  // memory budget.
  MakeRoom(estimate + 658);

  const RWCString& name = record->GetName();
  XLBeginFontHeader(S(), reinterpret_cast<const uint8_t*>(name.Data()), static_cast<uint32_t>(name.Length()), 0);
  const std::vector<uint8_t> descriptor =
      Descriptor(GetSymbolSet(record->GetGlyphEncoding()), kTechnologyBitmap, n);
  WriteFontHeaderData(descriptor.data(), static_cast<uint32_t>(descriptor.size()), false);
  std::vector<uint8_t> resolution;
  // The BR segment carries the page resolution, x then y, as 16-bit values: 4 bytes after the
  // head.
  PutSegmentHead(resolution, 'B', 'R', 4);
  GTTAppend16(resolution, context_.xResolution);
  GTTAppend16(resolution, context_.yResolution);
  WriteFontHeaderData(resolution.data(), static_cast<uint32_t>(resolution.size()), false);
  std::vector<uint8_t> end;
  // The end segment: tag bytes 0xFF 0xFF and length 0.
  PutSegmentHead(end, '\xFF', '\xFF', 0);
  WriteFontHeaderData(end.data(), static_cast<uint32_t>(end.size()), false);
  XLEndFontHeader(S());

  // Charges the record only after the header is written; the new use stamp marks the font as the
  // one used last.
  record->ChargeMemory(24);
  record->ChargeMemory(estimate + 650);
  record->SetUseStamp(context_.base.NextUseStamp());
}

// The segments after a TrueType font's tables: the character ranges (GC)
// of the face's and the glyphs' encodings, the vertical ranges (VE) and
// the vertical descender (VR) of a vertical face, and the end segment; the
// bytes of the segments before the end one.
uint32_t GCheetahFonts::WriteTrueTypeSegments(int32_t faceEncoding, int32_t glyphEncoding, int32_t textEncoding,
                                              bool vertical, int16_t descender) {
  // Returns the bytes of the GC, VE and VR segments written, heads included, but not the end
  // segment.
  uint32_t segments = 0;
  std::vector<uint8_t> characters;
  // Faces other than 17 get one six-byte GC body: 0, 0xFFFF, 0. Face 17 gets the 12-byte body for
  // glyph encoding 17 or glyph codes, or the 24-byte body for Unicode. Any other glyph encoding
  // gets no GC segment.
  if (faceEncoding != 17) {
    PutSegmentHead(characters, 'G', 'C', 6);
    GTTAppend16(characters, 0);
    GTTAppend16(characters, 0xFFFF);
    GTTAppend16(characters, 0);
  } else if (glyphEncoding == 17 || glyphEncoding == textenc::kGlyphCode) {
    PutSegmentHead(characters, 'G', 'C', 12);
    for (uint16_t v : {0, 0xFFFF, 1, 0x0000, 0x00FF, 0x00A5}) GTTAppend16(characters, v);
  } else if (glyphEncoding == textenc::kUnicode) {
    PutSegmentHead(characters, 'G', 'C', 24);
    for (uint16_t v : {0, 0xFFFF, 3, 0x0020, 0x007D, 0xFF65, 0x203E, 0x203E, 0xFF65, 0xFF61, 0xFF9F, 0xFF65})
      GTTAppend16(characters, v);
  }
  if (!characters.empty()) {
    WriteFontHeaderData(characters.data(), static_cast<uint32_t>(characters.size()), false);
    segments += static_cast<uint32_t>(characters.size());
  }
  if (vertical) {
    const std::vector<CodeRange> ranges = VerticalRanges(faceEncoding, textEncoding);
    if (!ranges.empty()) {
      std::vector<uint8_t> ve;
      // The length is 2 for the count plus 4 per range: the single ASCII range gives 6, so 12
      // bytes with the head.
      PutSegmentHead(ve, 'V', 'E', 2 + 4 * static_cast<uint32_t>(ranges.size()));
      GTTAppend16(ve, static_cast<uint16_t>(ranges.size()));
      for (const CodeRange& r : ranges) {
        GTTAppend16(ve, r.first);
        GTTAppend16(ve, r.last);
      }
      WriteFontHeaderData(ve.data(), static_cast<uint32_t>(ve.size()), false);
      segments += static_cast<uint32_t>(ve.size());
    }
    // A VR segment goes only for a descender other than -36. It is written as a 0 word followed by
    // the descender's 16 bits.
    if (descender != -36) {
      std::vector<uint8_t> vr;
      PutSegmentHead(vr, 'V', 'R', 4);
      GTTAppend16(vr, 0);
      GTTAppend16(vr, static_cast<uint16_t>(descender));
      WriteFontHeaderData(vr.data(), static_cast<uint32_t>(vr.size()), false);
      segments += static_cast<uint32_t>(vr.size());
    }
  }
  std::vector<uint8_t> end;
  PutSegmentHead(end, '\xFF', '\xFF', 0);
  WriteFontHeaderData(end.data(), static_cast<uint32_t>(end.size()), false);
  return segments;
}

// Returns 1 once the header is sent. It returns 0 without writing anything when the record or
// reader is missing, a required table is absent, the glyph count or (for a vertical face) the
// descender cannot be read, or assembly fails. Every one of those checks precedes
// XLBeginFontHeader.
int GCheetahFonts::DownloadTrueTypeHeader(GFontFaceHandle* face, int32_t textEncoding) {
  GCheetahDownloadHandle* record = RecordOf(face);
  uint32_t source = 0;
  GTTFontReader* reader = face->GetTrueTypeReader(&source);
  if (record == nullptr || reader == nullptr) return 0;
  const int32_t glyphEncoding = record->GetGlyphEncoding();
  // The face encoding comes from metricInt4, and the face is vertical when metricInt7 is 1.
  const int32_t faceEncoding = face->GetMetrics().metricInt4;
  const bool vertical = face->GetMetrics().metricInt7 == 1;

  const GTTSubset subset(reader, source);
  if (!subset.HasAll({GTTTable::kHead, GTTTable::kMaxp, GTTTable::kHhea, GTTTable::kHmtx})) return 0;
  uint16_t glyphs = 0;
  if (reader->GetGlyphCount(source, &glyphs) == 0) return 0;
  int16_t descender = 0;
  if (vertical) {
    if (reader->GetTypoDescender(source, &descender) == 0) return 0;
    // Only with both vertical tables does the record get vertical metrics, which DownloadGlyph
    // needs to send class 2 characters.
    if (subset.HasAll({GTTTable::kVhea, GTTTable::kVmtx})) record->SetVerticalMetrics(1);
  }
  // The font's tables as the printer reads them: checksums 0, each length
  // rounded up to the table's padded size.
  GTTSfnt sfnt;
  if (!subset.Assemble(subset.Choose(kXlTables), {.checksums = false, .paddedLengths = true}, sfnt)) return 0;
  // The assembled block's size is the GT segment's length.
  const uint32_t dataLength = static_cast<uint32_t>(sfnt.BlockSize());

  const uint16_t n = DeclaredCharacters(face->GetFirstChar(), face->GetLastChar());
  record->SetCapacity(n);
  uint32_t pages = 0, extra = 0;
  MemoryUnits(n, &pages, &extra);
  // The estimate counts 4 bytes per entry: 256 per page unit plus one per glyph. Overhead 2, 95
  // characters and 500 glyphs give ((2 + 1 + 0) * 256 + 500) * 4 = 5072.
  const uint32_t estimate = ((context_.base.MemoryBudget().GetOverheadKB() + pages + extra) * 256 + glyphs) * 4;
  MakeRoom(dataLength + estimate + 682);

  const RWCString& name = record->GetName();
  XLBeginFontHeader(S(), reinterpret_cast<const uint8_t*>(name.Data()), static_cast<uint32_t>(name.Length()), 0);
  const std::vector<uint8_t> descriptor = Descriptor(GetSymbolSet(glyphEncoding), kTechnologyTrueType, n);
  WriteFontHeaderData(descriptor.data(), static_cast<uint32_t>(descriptor.size()), false);
  std::vector<uint8_t> segment;
  PutSegmentHead(segment, 'G', 'T', dataLength);
  WriteFontHeaderData(segment.data(), static_cast<uint32_t>(segment.size()), false);

  // The offset table, the directory, then each table with its pad.
  WriteFontHeaderData(sfnt.directory.data(), 12, false);
  // The offset table's 12 bytes go first, then the rest of the directory. Only the tables are
  // padded to 4 bytes.
  WriteFontHeaderData(sfnt.directory.data() + 12, static_cast<uint32_t>(sfnt.directory.size() - 12), false);
  for (const GTTSfnt::Table& table : sfnt.tables)
    WriteFontHeaderData(table.bytes.data(), static_cast<uint32_t>(table.bytes.size()), true);

  const uint32_t segments = WriteTrueTypeSegments(faceEncoding, glyphEncoding, textEncoding, vertical, descender);
  XLEndFontHeader(S());

  // Charges the 8-byte descriptor, the table data, the segments and 6 more, then the estimate with
  // 650 more, matching the room made before sending.
  record->ChargeMemory(8 + dataLength + segments + 6);
  record->ChargeMemory(estimate + 650);
  record->SetUseStamp(context_.base.NextUseStamp());
  return 1;
}

// ---- Characters ----

void GCheetahFonts::DownloadInitialGlyphs(GFontFaceHandle* face) {
  GCheetahDownloadHandle* record = RecordOf(face);
  uint32_t source = 0;
  GTTFontReader* reader = face->GetTrueTypeReader(&source);
  if (record == nullptr || reader == nullptr) return;
  const int32_t glyphEncoding = record->GetGlyphEncoding();
  BeginChars(S(), record->GetName());
  // Glyph 0 goes under kNoCharacter, and neither it nor the code counts toward the glyph count.
  record->AddSentCode(kNoCharacter);
  uint32_t written = DownloadGlyph(face, record, 0, kNoCharacter);
  if (face->GetMetrics().metricInt4 == 17) {
    uint16_t code = 0;
    int32_t lookup = 0;
    if (glyphEncoding == 17 || glyphEncoding == textenc::kGlyphCode) {
      code = 0xA5;
      lookup = 17;
    } else if (glyphEncoding == textenc::kUnicode) {
      code = 0xFF65;
      lookup = textenc::kUnicode;
    }
    // Face encoding 17 also sends 0xA5 (glyph encoding 17 or glyph codes) or 0xFF65 (Unicode). The
    // code is entered as sent even when it has no glyph, so it is never looked up again.
    if (code != 0) {
      record->AddSentCode(code);
      const uint16_t glyph = GTTSubset(reader, source).GlyphOf(code, lookup);
      if (glyph != 0) {
        written += DownloadGlyph(face, record, glyph, code);
        record->AddGlyphCount(1);
      }
    }
  }
  XLEndChar(S());
  record->ChargeMemory(written);
}

// source and sent hold the same characters at the same index: source in its own encoding for the
// glyph lookup, sent as the codes the characters go under.
void GCheetahFonts::DownloadTrueTypeChars(GFontFaceHandle* face, const GTextString& source, const GTextString& sent) {
  GCheetahDownloadHandle* record = RecordOf(face);
  uint32_t fontSource = 0;
  GTTFontReader* reader = face->GetTrueTypeReader(&fontSource);
  if (record == nullptr || reader == nullptr) return;
  if (record->GetCapacity() == 0) return;
  const uint32_t m = CharactersToSend(record, sent);
  if (m == 0) return;
  // Room of 250 bytes is estimated per character to send.
  MakeRoom(250 * m);
  // A record whose memory reads 0 (for example after CharactersToSend released it) gets its header
  // and initial glyphs again before any character. The text's encoding is used for the vertical
  // ranges.
  if (record->GetMemory() == 0 && DownloadTrueTypeHeader(face, source.GetEncoding()) == 1)
    DownloadInitialGlyphs(face);

  bool begun = false;
  uint32_t written = 0;
  for (uint32_t k = 0; k < sent.GetLength(); ++k) {
    const uint16_t c = sent.GetChar(k);
    if (record->HasSentCode(c) != 0) continue;
    // The code is counted and entered as sent before the lookup, so a character without a glyph is
    // not tried again.
    record->AddGlyphCount(1);
    record->AddSentCode(c);
    const uint16_t glyph = GTTSubset(reader, fontSource).GlyphOf(source.GetChar(k), source.GetEncoding());
    if (glyph == 0) continue;
    // The character block opens only when a first glyph actually goes, so text with no glyphs
    // writes no empty block.
    if (!begun) {
      BeginChars(S(), record->GetName());
      begun = true;
    }
    written += DownloadGlyph(face, record, glyph, c);
  }
  if (begun) XLEndChar(S());
  record->ChargeMemory(written);
}

uint32_t GCheetahFonts::DownloadGlyph(GFontFaceHandle* face, GCheetahDownloadHandle* record, uint16_t glyph,
                                 uint16_t code, int depth) {
  uint32_t source = 0;
  GTTFontReader* reader = face->GetTrueTypeReader(&source);
  if (reader == nullptr || record == nullptr) return 0;
  // The glyph is entered as sent before its components are visited, so a component already sent,
  // or one naming this glyph, does not go twice.
  record->AddSentCode(glyph + kSentGlyph);
  const GTTSubset subset(reader, source);
  std::vector<uint8_t> outline = subset.Outline(glyph, kMaxCharacterOutline);
  uint16_t advance = 0;
  int16_t sideBearing = 0;
  // Without its metrics a glyph goes without outline: the character then
  // announces only the bytes that follow.
  if (reader->GetHorizontalMetrics(source, glyph, &advance, &sideBearing) == 0) outline.clear();
  // Class 2, with a top bearing, applies only to a vertical face whose record has the vertical
  // tables.
  const bool classTwo = face->GetMetrics().metricInt7 == 1 && record->HasVerticalMetrics() != 0;
  uint16_t verticalAdvance = 0;
  int16_t topBearing = 0;
  if (classTwo && reader->GetVerticalMetrics(source, glyph, &verticalAdvance, &topBearing) != 1) outline.clear();
  const uint32_t length = static_cast<uint32_t>(outline.size());

  // The head is format 1 and class 1 or 2, then the length word, side bearing, advance, top
  // bearing (class 2 only) and glyph index. A 100-byte class 1 outline gives a 10-byte head, a
  // length word of 108 and a 110-byte character; class 2 gives 12, 110 and 112.
  std::vector<uint8_t> head{1, static_cast<uint8_t>(classTwo ? 2 : 1)};
  GTTAppend16(head, static_cast<uint16_t>(length + (classTwo ? 10 : 8)));
  GTTAppend16(head, static_cast<uint16_t>(sideBearing));
  GTTAppend16(head, advance);
  if (classTwo) GTTAppend16(head, static_cast<uint16_t>(topBearing));
  GTTAppend16(head, glyph);
  const uint32_t size = static_cast<uint32_t>(head.size()) + length;
  XLReadChar(S(), code, size);
  XLWriteEmbeddedLength(S(), size);
  XLWriteRawBytes(S(), head.data(), static_cast<uint32_t>(head.size()));
  if (length != 0) XLWriteRawBytes(S(), outline.data(), length);
  uint32_t written = size;

  // A composite glyph: its components not yet sent go too, under no
  // character code.
  GTTSubset::ForEachComponent(outline, depth, [&](uint16_t component) {
    if (record->HasSentCode(component + kSentGlyph) == 0)
      written += DownloadGlyph(face, record, component, kNoCharacter, depth + 1);
  });
  return written;
}

void GCheetahFonts::DownloadBitmapChars(GScaledFont& face, const GTextString& source, const GTextString& sent) {
  GCheetahDownloadHandle* record = RecordOf(face);
  if (record == nullptr) return;
  const uint32_t m = CharactersToSend(record, sent);
  if (m == 0) return;
  const int16_t height = face.GetHeight();
  // Room is estimated as height / 8 bytes per row times height rows per character: height 24 and 5
  // characters give 5 * 3 * 24 = 360. Heights under 8 estimate nothing.
  MakeRoom(static_cast<uint32_t>(static_cast<int32_t>(m) * (height / 8) * height));
  // A released record (memory 0) gets its bitmap header again before any character.
  if (record->GetMemory() == 0) DownloadBitmapHeader(face);

  bool begun = false;
  uint32_t written = 0;
  for (uint32_t k = 0; k < sent.GetLength(); ++k) {
    const uint16_t c = sent.GetChar(k);
    if (record->HasSentCode(c) != 0) continue;
    record->AddGlyphCount(1);
    int16_t box[4] = {0, 0, 0, 0};
    GByteBuffer* raw = nullptr;
    // Unlike the TrueType path, the code is entered as sent only after its image goes, so a
    // skipped character is tried again with later text.
    const uint32_t size = face.GetGlyphBitmap(source.GetChar(k), 0, box, &raw);
    // The unique_ptr takes ownership of the returned buffer, so it is freed on every path through
    // the loop, including the continue.
    std::unique_ptr<GByteBuffer> image(raw);
    // The face's rows are padded to 32 bits; the printer reads rows padded
    // to whole bytes. An image shorter than its box claims is not sent.
    const uint32_t width = box[2] > 0 ? static_cast<uint32_t>(box[2]) : 0;
    const uint32_t rows = box[3] > 0 ? static_cast<uint32_t>(box[3]) : 0;
    // Width 10 gives face rows of 4 bytes and printer rows of 2. With 12 rows, 24 bytes go, and
    // the face image must hold at least 48.
    const uint32_t faceRow = (width + 31) / 32 * 4;
    const uint32_t printerRow = (width + 7) / 8;
    const uint32_t have = image != nullptr && image->GetData() != nullptr ? std::min(size, image->GetLength()) : 0;
    const uint32_t length = printerRow * rows;
    // Skips an empty image, one too long for a character record (length + 10 must fit 16 bits),
    // and one shorter than its box claims. The 64-bit product keeps the size test from
    // overflowing.
    if (length == 0 || length > 0xFFFF - 10 || static_cast<uint64_t>(faceRow) * rows > have) continue;
    std::vector<uint8_t> packed(length);
    for (uint32_t y = 0; y < rows; ++y)
      std::memcpy(packed.data() + y * printerRow, image->GetData() + y * faceRow, printerRow);
    if (!begun) {
      BeginChars(S(), record->GetName());
      begun = true;
    }
    // Ten bytes: two zero bytes, then the four box values as 16-bit words.
    std::vector<uint8_t> head{0, 0};
    for (int16_t v : box) GTTAppend16(head, static_cast<uint16_t>(v));
    XLReadChar(S(), c, length + 10);
    XLWriteEmbeddedLength(S(), length + 10);
    XLWriteRawBytes(S(), head.data(), static_cast<uint32_t>(head.size()));
    XLWriteRawBytes(S(), packed.data(), length);
    written += length + 10;
    record->AddSentCode(c);
  }
  if (begun) XLEndChar(S());
  record->ChargeMemory(written);
}

// Defaults to 1 by 1.
void GCheetahFonts::GetPageScale(float* x, float* y) {
  *x = 1.0f;
  *y = 1.0f;
  GState* current = context_.base.CurrentState();
  // The current state's graphics state is looked up by id, and the text transform within it by
  // class.
  auto* graphics = current != nullptr ? dynamic_cast<GState*>(current->FindById(GFeatureIds::kGraphicsState)) : nullptr;
  auto* transform =
      graphics != nullptr ? dynamic_cast<GTransformAttribute*>(graphics->FindByClass(kTextTransformClassId)) : nullptr;
  if (transform == nullptr) return;
  GRealPair scale;
  transform->GetScale(scale);
  // A zero scale component keeps its default of 1, so a degenerate transform never scales bitmaps
  // to nothing.
  if (scale.x != 0.0f) *x = scale.x;
  if (scale.y != 0.0f) *y = scale.y;
}
