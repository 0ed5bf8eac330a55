// GPcl5eFonts, soft fonts: a face that no printer font serves goes down as a PCL
// soft font, a TrueType face as a TrueType-based soft font (header format
// 15, or 16 with the text-and-font capability) whose glyphs follow one by
// one, a face with bitmaps only, or one whose TrueType header would not fit
// one header command, as a bitmap soft font (format 20, or 16 with a "BR"
// segment). The header goes down with the font's first use, each character
// with the first text that uses it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/GByteBuffer.h"
#include "graphics/GFontFaceHandle.h"
#include "graphics/GTTFontReader.h"
#include "graphics/GTTSubset.h"
#include "graphics/GTextString.h"
#include "pdl/GMemoryBudget.h"
#include "pdl/pcl5e/GPcl5eContext.h"
#include "pdl/pcl5e/GPcl5eDownloadRecord.h"
#include "pdl/pcl5e/GPcl5eDrawingState.h"
#include "pdl/pcl5e/GPcl5eFonts.h"
#include "pdl/pcl5e/GPcl5eMode.h"
#include "pdl/pcl5e/GPcl5eOutput.h"

namespace {

// The tables of the "GT" segment, in their order: the hinting tables, the
// glyph directory (an entry of no bytes), the font's header and metrics,
// and the vertical metrics of a face that has them.
constexpr GTTSfntTable kSoftFontTables[] = {
    {GTTTable::kCvt, GTTSfntTable::kIfPresent},  {GTTTable::kFpgm, GTTSfntTable::kIfPresent},
    {GTTTable::kGdir, GTTSfntTable::kNoBytes},   {GTTTable::kHead, GTTSfntTable::kRequired},
    {GTTTable::kHhea, GTTSfntTable::kRequired},  {GTTTable::kHmtx, GTTSfntTable::kRequired},
    {GTTTable::kMaxp, GTTSfntTable::kRequired},  {GTTTable::kPrep, GTTSfntTable::kIfPresent},
    {GTTTable::kVmtx, GTTSfntTable::kIfPresent}, {GTTTable::kVhea, GTTSfntTable::kIfPresent}};

// Writes the low 16 bits of value big-endian at at and at + 1, so 0x1234 becomes 0x12 then 0x34;
// the vector must already reach at + 1, because nothing here grows it.
void Put16(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  out[at] = static_cast<uint8_t>(value >> 8);
  out[at + 1] = static_cast<uint8_t>(value);
}

// Passes the table's own size so the reader can bound the read at offset at; the result starts at
// 0 and holds whatever GTTReadU16 stores into it.
uint16_t Read16(const std::vector<uint8_t>& table, uint32_t at) {
  uint16_t value = 0;
  GTTReadU16(table.data(), static_cast<uint32_t>(table.size()), at, value);
  return value;
}

// The stroke weight byte of a font header for a weight class.
uint8_t StrokeWeight(uint16_t weight) {
  // Weight classes 100 to 300 give negative stroke weights, stored as their two's-complement byte
  // (-5 is 0xFB); 400, 500 and any value not listed, such as 650, give 0.
  switch (weight) {
    case 100: return static_cast<uint8_t>(-5);
    case 200: return static_cast<uint8_t>(-4);
    case 300: return static_cast<uint8_t>(-3);
    case 600: return 1;
    case 700: return 3;
    case 800: return 4;
    case 900: return 5;
    default: return 0;
  }
}

// The face's subsetting step over its TrueType reader, locked while the
// holder lives.
class ReaderAccess {
 public:
  // Locks the reader only when Open found a usable subset, and the destructor unlocks under the
  // same test, so each lock is paired with one unlock; copying is deleted so that pair cannot be
  // doubled.
  explicit ReaderAccess(GFontFaceHandle* face) : subset_(Open(face)) {
    if (subset_) subset_.Reader()->Lock();
  }
  ~ReaderAccess() {
    if (subset_) subset_.Reader()->Unlock();
  }
  ReaderAccess(const ReaderAccess&) = delete;
  ReaderAccess& operator=(const ReaderAccess&) = delete;

  // False when GTTSubset reports no reader, as with a null face or one that gives no TrueType
  // reader.
  explicit operator bool() const { return static_cast<bool>(subset_); }
  const GTTSubset& Subset() const { return subset_; }
  // The horizontal advance of one glyph, or 0 when there is no subset or the metrics lookup fails;
  // the side bearing is read and dropped.
  uint16_t Advance(uint16_t glyph) {
    uint16_t advance = 0;
    int16_t bearing = 0;
    if (!subset_ || !subset_.Reader()->GetHorizontalMetrics(subset_.Source(), glyph, &advance, &bearing)) return 0;
    return advance;
  }

 private:
  // A null face gives a subset over a null reader with source 0, which the bool test above then
  // rejects.
  static GTTSubset Open(GFontFaceHandle* face) {
    uint32_t source = 0;
    GTTFontReader* reader = face != nullptr ? face->GetTrueTypeReader(&source) : nullptr;
    return GTTSubset(reader, source);
  }
  GTTSubset subset_;
};

}  // namespace

// The byte that makes the bytes' sum plus itself a multiple of 256: a sum of 300 leaves 44, giving
// 212 (300 + 212 = 512), and a sum of 256 gives 0. If sum wraps past 32 bits the result is still
// right, since 2^32 is a multiple of 256.
uint8_t GPcl5eFonts::ComputeChecksum(const uint8_t* bytes, size_t count) {
  uint32_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum += bytes[i];
  return static_cast<uint8_t>((256 - sum % 256) % 256);
}

// Frees cached downloads one at a time until the budget has needed bytes available; it also stops
// when there is no cache or ReleaseOne frees nothing, so it can return with less than needed
// available.
void GPcl5eFonts::ReleaseUntilAvailable(uint64_t needed) {
  GDownloadCache* cache = base_.DownloadCache();
  while (cache != nullptr && base_.MemoryBudget().GetAvailable() < needed) {
    if (cache->ReleaseOne() == 0) break;
  }
}

// face must be non-null. The name is the next font number, the kind tag and the face name, so
// number 7, tag "TT" and face "Arial" give "7TTArial"; the face is then pointed at the new record
// through SetDownloadInfo.
GPcl5eDownloadHandle* GPcl5eFonts::NewRecord(GFontFaceHandle* face, const char* kindTag, int32_t kind,
                                        int32_t glyphEncoding) {
  auto* record = new GPcl5eDownloadHandle(&base_.DownloadOwner());
  const RWCString& faceName = face->GetName();
  const std::string name =
      std::to_string(base_.NextFontNumber()) + kindTag + std::string(faceName.Data(), faceName.Length());
  record->SetName(RWCString(name.c_str()));
  record->SetKind(kind);
  record->SetGlyphEncoding(glyphEncoding);
  face->SetDownloadInfo(record);
  return record;
}

// A face whose kind has bit value 2 tries a TrueType soft font unless bitmapsOnly is set; bit
// value 1 lets a header that is too large fall back to a bitmap soft font.
GPcl5eDownloadHandle* GPcl5eFonts::CreateSoftFontRecord(GFontFaceHandle* face, int32_t glyphEncoding,
                                                        bool bitmapsOnly) {
  if (face == nullptr) return nullptr;
  const int32_t kind = face->GetFaceKind();
  GPcl5eDownloadHandle* record = nullptr;
  bool tooLarge = false;
  if ((kind & 2) != 0 && !bitmapsOnly) {
    std::vector<uint8_t> header;
    // This build uses id 0 only to learn whether the header can be made and whether it fits;
    // SendTrueTypeFontHeader builds it again with the record's font id.
    const bool built = BuildTrueTypeHeader(face, 0, header, tooLarge);
    // A header that one command cannot carry makes a bitmap soft font of
    // the face instead; the printer would drop a longer one.
    if (built || !tooLarge || (kind & 1) == 0) {
      // An outline record is made when the header built, when it failed for a reason other than
      // its size, or when the face has no bitmaps to fall back on; only a too-large header on a
      // face with bitmaps goes to the bitmap path.
      record = NewRecord(face, "TT", GDownloadRecord::kOutlineFont, glyphEncoding);
      // When the header cannot be sent, capacity 0 makes AddTrueTypeCharacters return at once for
      // this record, so no glyph of it ever goes; the record still gets a use stamp.
      if (SendTrueTypeFontHeader(face, record, 0) != 0) {
        SendInitialTrueTypeCharacters(face, record);
      } else {
        record->SetCapacity(0);
        record->SetUseStamp(base_.NextUseStamp());
      }
    }
  }
  if (record == nullptr) {
    // The bitmap font is rendered at the page transform's scale in x and y.
    record = NewRecord(face, "BM", GDownloadRecord::kBitmapFont, glyphEncoding);
    GScaledFont scaled(face, drawing_.Transform().Page().scaleX, drawing_.Transform().Page().scaleY);
    SendBitmapFontHeader(scaled, record, record->GetFontId());
  }
  // The cache gets a clone of the record along with the face's metrics and download extras; the
  // caller gets the record made here.
  if (base_.DownloadCache() != nullptr)
    base_.DownloadCache()->Add(face->GetMetrics(), face->GetDownloadExtras(), record->Clone());
  return record;
}

// ---- Bitmap soft fonts ----

int GPcl5eFonts::SendBitmapFontHeader(GScaledFont& scaled, GPcl5eDownloadHandle* record, int32_t id) {
  // Capacity is the count of codes from the first to the last character, kept in 0..1024. For
  // codes 32 to 300 that is 269, giving 2 pages of 256 and 1 extra, so the estimate is (overhead
  // KB + 3) * 1024; 255 codes or fewer give 1 page and no extra.
  const bool extended = (context_.capabilities & GPcl5eCapability::kCapText) != 0;
  uint32_t n = static_cast<uint32_t>(std::max(0, scaled.GetLastChar() - scaled.GetFirstChar() + 1));
  n = std::min<uint32_t>(n, 1024);
  record->SetCapacity(static_cast<uint16_t>(n));
  const uint32_t pages = n > 255 ? (n + 255) / 256 : 1;
  const uint32_t extra = n > 255 ? 1 : 0;
  const uint32_t estimate = (base_.MemoryBudget().GetOverheadKB() + pages + extra) * 1024;
  ReleaseUntilAvailable(uint64_t{estimate} + 658);

  const GFontMetrics metrics = scaled.GetMetrics();
  // With the text-and-font capability the header is 90 bytes: a descriptor whose first word says
  // 72, followed by the "BR" segment from offset 72. Without it the header is the 68-byte
  // format-20 descriptor.
  std::vector<uint8_t> h(extended ? 90 : 68, 0);
  Put16(h, 0, extended ? 72 : 68);
  h[2] = extended ? 16 : 20;
  h[3] = extended ? 3 : 2;
  Put16(h, 6, static_cast<uint16_t>(metrics.baseline));
  Put16(h, 8, static_cast<uint16_t>(metrics.cellWidth));
  // The text-and-font header's cell is the height and the descent; the
  // plain one's is the descent and the ascent, in the Windows 3.0 Latin 1
  // symbol set.
  Put16(h, 10, static_cast<uint16_t>(extended ? metrics.height + metrics.descent : metrics.baseline + metrics.descent));
  h[13] = 1;
  Put16(h, 14, extended ? 21 : 0x0135);
  Put16(h, 16, 108);
  const int vertical = metrics.verticalResolution > 0 ? metrics.verticalResolution : 600;
  // Point size from the cell height at the vertical resolution, or 600 when the metrics give none.
  // Height 100 at 600 gives (7200 + 72) / 600 = 12 in integer division, and 12 * 1200 / 72 = 200
  // goes in at offset 18.
  const int points = (metrics.height * 72 + 72) / vertical;
  Put16(h, 18, static_cast<uint16_t>(points * 1200 / 72));
  h[24] = StrokeWeight(metrics.weight);
  h[25] = extended ? static_cast<uint8_t>(id) : 0xFE;
  h[26] = 0xF0;
  h[28] = 2;
  h[30] = static_cast<uint8_t>(-7);
  // The last code: a plain header holds codes 0 to 255.
  Put16(h, 38, extended ? 65535 : 255);
  const RWCString& name = scaled.GetName();
  // At most 16 bytes of the name are copied; a shorter name leaves the rest of the field zero.
  std::memcpy(h.data() + 48, name.Data(), std::min<size_t>(name.Length(), 16));
  if (extended) {
    h[70] = 254;
    const uint8_t segment[] = {'B', 'R', 0, 0, 0, 4};
    std::memcpy(h.data() + 72, segment, sizeof segment);
    Put16(h, 78, static_cast<uint16_t>(metrics.horizontalResolution));
    Put16(h, 80, static_cast<uint16_t>(metrics.verticalResolution));
    const uint8_t null[] = {0xFF, 0xFF, 0, 0, 0, 0};
    std::memcpy(h.data() + 82, null, sizeof null);
    // The extended header's checksum covers bytes 64 to 88 and goes in the last byte, 89.
    h[89] = ComputeChecksum(h.data() + 64, 25);
  } else {
    Put16(h, 64, static_cast<uint16_t>(metrics.horizontalResolution));
    Put16(h, 66, static_cast<uint16_t>(metrics.verticalResolution));
  }
  // Font commands are PCL, so GL/2 is left first. Then the font id command and the header command
  // with its byte count, followed by exactly that many raw bytes.
  drawing_.Mode().EnterPclMode(0, false);
  context_.output.Emit("#1B*c%fA%A0D", id);
  context_.output.Emit("#1B)s%fA%A0W", static_cast<int32_t>(h.size()));
  context_.output.EmitRaw(h.data(), static_cast<int32_t>(h.size()));
  record->ChargeMemory(static_cast<uint32_t>(h.size()) + estimate + 650);
  record->SetUseStamp(base_.NextUseStamp());
  return 1;
}

// fresh counts each code not yet sent, a repeated code once per occurrence. When the total would
// pass the capacity the record is released and every character of the text counts as fresh.
void GPcl5eFonts::AddBitmapCharacters(GScaledFont& scaled, GPcl5eDownloadHandle* record, const GTextString& text,
                                 const GTextString& codes) {
  const uint32_t length = std::min(text.GetLength(), codes.GetLength());
  uint32_t fresh = 0;
  for (uint32_t k = 0; k < length; ++k) fresh += record->HasSentCode(codes.GetChar(k)) ? 0 : 1;
  if (fresh == 0) return;
  if (record->GetGlyphCount() + fresh > record->GetCapacity()) {
    record->Release();
    fresh = length;
  }
  const int32_t height = std::max<int32_t>(scaled.GetHeight(), 0);
  // Asks for fresh * (height / 8) * height bytes; the division is integer, so height 40 asks for
  // 200 bytes per glyph and a height under 8 asks for nothing.
  ReleaseUntilAvailable(uint64_t{fresh} * static_cast<uint64_t>(height / 8) * static_cast<uint64_t>(height));
  // A record that holds no memory charge gets its header sent again before any character.
  if (record->GetMemory() == 0) SendBitmapFontHeader(scaled, record, record->GetFontId());

  int32_t assigned = 0;
  uint32_t total = 0;
  for (uint32_t k = 0; k < length; ++k) {
    const uint16_t c = codes.GetChar(k);
    if (record->HasSentCode(c)) continue;
    uint16_t inFont = c;
    // A code that lands in a block font sends that block's header once, as MarkBlock records. That
    // header already selected the block's id, so assigned is set to avoid a second id command.
    const int32_t id = BlockFontIdOf(record, c, &inFont);
    if (inFont != c && record->IsBlockMarked(c) == 0) {
      SendBitmapFontHeader(scaled, record, id);
      record->MarkBlock(c);
      assigned = id;
    }
    // assigned starts at 0, so the first character sends the font id command unless its id is 0 or
    // a block header just selected it; after that the command goes only when the id changes.
    if (id != assigned) {
      drawing_.Mode().EnterPclMode(0, false);
      context_.output.Emit("#1B*c%fA%A0D", id);
      assigned = id;
    }
    // The count rises before the bitmap is checked. A character skipped below is not added as
    // sent, so a later text tries it again.
    record->AddGlyphCount(1);
    int16_t box[4] = {0, 0, 0, 0};
    GByteBuffer* raw = nullptr;
    const uint32_t size = scaled.GetGlyphBitmap(text.GetChar(k), 0, box, &raw);
    // Taking ownership of the buffer here frees it on every continue below as well as at the end
    // of the pass.
    const std::unique_ptr<GByteBuffer> image(raw);
    if (size == 0 || image == nullptr || image->GetLength() < size || box[2] <= 0 || box[3] <= 0) continue;
    // Rows are padded to 32 bits: the character is as wide as its rows.
    const uint32_t rowBytes = size / static_cast<uint32_t>(box[3]);
    // The width in dots, rowBytes * 8, must fit 15 bits; a zero row width is skipped too.
    if (rowBytes == 0 || rowBytes * 8 > 32767) continue;
    uint8_t descriptor[16] = {4, 0, 14, 1, 0, 0};
    // Writes big-endian words into the 16-byte descriptor in the same way as Put16.
    const auto put = [&descriptor](int at, int32_t value) {
      descriptor[at] = static_cast<uint8_t>(value >> 8);
      descriptor[at + 1] = static_cast<uint8_t>(value);
    };
    put(6, box[0]);
    put(8, box[1]);
    put(10, static_cast<int32_t>(rowBytes * 8));
    put(12, box[3]);
    put(14, 4 * box[2]);
    context_.output.Emit("#1B*c%fA%A0E", inFont);
    const uint32_t t = 16 + size;
    const uint8_t* bytes = image->GetData();
    // A character of under 32768 bytes goes in one command. A larger one sends 16400 bytes first
    // (the descriptor and 16384 of data), then continuation commands of a 2-byte header and up to
    // 16400 data bytes each: 40000 data bytes go as 16384, 16400 and 7216.
    if (t < 32768) {
      context_.output.Emit("#1B(s%fA%A0W", static_cast<int32_t>(t));
      context_.output.EmitRaw(descriptor, 16);
      context_.output.EmitRaw(bytes, static_cast<int32_t>(size));
    } else {
      context_.output.Emit("#1B(s%fA%A0W", 16400);
      context_.output.EmitRaw(descriptor, 16);
      context_.output.EmitRaw(bytes, 16384);
      const uint8_t continuation[2] = {4, 1};
      for (uint32_t at = 16384; at < size;) {
        const uint32_t r = std::min<uint32_t>(size - at, 16400);
        context_.output.Emit("#1B(s%fA%A0W", static_cast<int32_t>(r + 2));
        context_.output.EmitRaw(continuation, 2);
        context_.output.EmitRaw(bytes + at, static_cast<int32_t>(r));
        at += r;
      }
    }
    record->AddSentCode(c);
    // The charge counts the descriptor and data bytes, not the continuation headers, and is made
    // once for the whole text after the loop.
    total += t;
  }
  record->ChargeMemory(total);
}

// Without the capability, code 0x1234 goes into its block's font as 0x34 under
// record->GetBlockFontId(0x1234). With the capability, or for a code up to 255, the code is
// unchanged and the id is the record's own.
int32_t GPcl5eFonts::BlockFontIdOf(GPcl5eDownloadHandle* record, uint16_t code, uint16_t* inFont) {
  // A header holds codes 0 to 255 without the text-and-font capability:
  // each further block of 256 codes is a soft font of its own (bitmap or
  // TrueType, as the record's), whose header goes down with its first
  // character.
  const bool ownBlock = (context_.capabilities & GPcl5eCapability::kCapText) == 0 && code > 255;
  *inFont = ownBlock ? static_cast<uint16_t>(code & 0xFF) : code;
  return ownBlock ? record->GetBlockFontId(code) : record->GetFontId();
}

// ---- TrueType soft fonts ----

namespace {

// The 72 bytes of a TrueType soft font's descriptor (format 15, or 16
// with the text-and-font capability): its cell from the font's head
// table, its pitch, height and typeface from the PCLT table where it has
// one, its weight, id and name.
void PutTrueTypeDescriptor(std::vector<uint8_t>& h, bool extended, const std::vector<uint8_t>& head,
                           const std::vector<uint8_t>& pclt, uint16_t pitch, const GFontMetrics& metrics,
                           int32_t id) {
  // Starts from 72 zero bytes. The cell width is the signed difference of the head table's words
  // at 40 and 36, and the height that of those at 42 and 38: 2000 and -500 give 2500.
  h.assign(72, 0);
  Put16(h, 0, 72);
  h[2] = extended ? 16 : 15;
  h[3] = extended ? 3 : 2;
  h[4] = 3;
  Put16(h, 8, static_cast<uint16_t>(static_cast<int16_t>(Read16(head, 40)) -
                                    static_cast<int16_t>(Read16(head, 36))));
  Put16(h, 10, static_cast<uint16_t>(static_cast<int16_t>(Read16(head, 42)) -
                                     static_cast<int16_t>(Read16(head, 38))));
  h[13] = 1;
  h[14] = 0x02;
  h[15] = 0x01;
  Put16(h, 16, pitch);
  Put16(h, 20, Read16(pclt, 10));
  h[23] = 0xE0;
  h[24] = StrokeWeight(metrics.weight);
  h[25] = static_cast<uint8_t>(id);
  h[26] = 0xF0;
  h[28] = 2;
  Put16(h, 38, extended ? 65535 : 255);
  Put16(h, 42, Read16(pclt, 16));
  // The name is cut at 16 bytes, as in the bitmap header.
  std::memcpy(h.data() + 48, metrics.name.Data(), std::min<size_t>(metrics.name.Length(), 16));
  Put16(h, 64, Read16(head, 18));
  h[70] = 1;
}

}  // namespace

// False with tooLarge clear when there is no reader, a required table is missing, assembly fails
// or the bytes written differ from the length worked out; tooLarge is set only when a table or the
// whole header would pass kMaxFontHeader.
bool GPcl5eFonts::BuildTrueTypeHeader(GFontFaceHandle* face, int32_t id, std::vector<uint8_t>& h, bool& tooLarge) {
  tooLarge = false;
  h.clear();
  ReaderAccess reader(face);
  if (!reader) return false;
  const GTTSubset& subset = reader.Subset();
  if (!subset.HasAll({GTTTable::kHead, GTTTable::kHhea, GTTTable::kHmtx, GTTTable::kMaxp})) return false;
  const bool extended = (context_.capabilities & GPcl5eCapability::kCapText) != 0;

  const GTTSfntPlan plan = subset.Choose(kSoftFontTables);
  // A table longer than a header can be makes the header too large
  // without reading it.
  if (plan.LongestTable() > kMaxFontHeader) {
    tooLarge = true;
    return false;
  }
  GTTSfnt sfnt;
  if (!subset.Assemble(plan, {}, sfnt)) return false;
  const uint64_t gtSize = sfnt.BlockSize();
  const std::vector<uint8_t> os2 = subset.Table(GTTTable::kOS2);
  const bool panose = os2.size() >= 42;
  const uint32_t sizeBytes = extended ? 4 : 2;
  // Example without the capability or a PANOSE segment, with a 1000-byte "GT" block: 72 + (2 + 2 +
  // 1000) + (2 + 2 + 2) = 1082. The extended header adds three segments with 4-byte sizes,
  // carrying 8, 8 and 12 bytes of data.
  uint64_t length = 72;
  if (extended) length += 3 * (2 + sizeBytes) + 8 + 8 + 12;
  if (panose) length += 2 + sizeBytes + 10;
  length += 2 + sizeBytes + gtSize;
  length += 2 + sizeBytes + 2;
  if (length > kMaxFontHeader) {
    tooLarge = true;
    return false;
  }

  const std::vector<uint8_t> head = subset.Table(GTTTable::kHead);
  const std::vector<uint8_t> pclt = subset.Table(GTTTable::kPclt);
  const GFontMetrics& metrics = face->GetMetrics();
  // The pitch is the PCLT word at 8. A face without PCLT uses the advance of the glyph for code 32
  // in the face's metricInt4 encoding, or in encoding 16 when that is 0.
  uint16_t pitch = Read16(pclt, 8);
  if (pclt.empty()) pitch = reader.Advance(subset.GlyphOf(32, metrics.metricInt4 != 0 ? metrics.metricInt4 : 16));
  PutTrueTypeDescriptor(h, extended, head, pclt, pitch, metrics, id);

  // Each segment is a two-letter tag and its size, 32-bit with the capability and 16-bit without;
  // the size fields counted above depend on this.
  const auto segment = [&h, extended](char a, char b, uint32_t size) {
    h.push_back(static_cast<uint8_t>(a));
    h.push_back(static_cast<uint8_t>(b));
    if (extended)
      GTTAppend32(h, size);
    else
      GTTAppend16(h, size);
  };
  if (extended) {
    segment('C', 'E', 8);
    h.insert(h.end(), {0, 0, 0, 2, 0xFF, 0xFF, 0, 0});
    segment('C', 'C', 8);
    h.insert(h.end(), {0, 0, 0xFF, 0xFE, 0, 0, 0xFF, 0xFE});
    segment('G', 'C', 12);
    h.insert(h.end(), {0, 0, 0xFF, 0xFF, 0, 1, 0, 0, 0xFF, 0xFE, 0xFF, 0xFF});
  }
  if (panose) {
    segment('P', 'A', 10);
    // The "PA" segment carries OS/2 bytes 32 to 41, which the size test of at least 42 guarantees
    // exist.
    h.insert(h.end(), os2.begin() + 32, os2.begin() + 42);
  }
  segment('G', 'T', static_cast<uint32_t>(gtSize));
  const std::vector<uint8_t> block = sfnt.Block();
  h.insert(h.end(), block.begin(), block.end());
  // The closing segment: tag 0xFFFF, a zero size of the mode's width, then a zero byte and the
  // checksum over everything from offset 64.
  h.insert(h.end(), {0xFF, 0xFF});
  if (extended) h.insert(h.end(), {0, 0});
  h.insert(h.end(), {0, 0});
  h.push_back(0);
  h.push_back(ComputeChecksum(h.data() + 64, h.size() - 64));
  // A result whose size differs from the length worked out above is not used; tooLarge stays clear
  // in that case.
  return h.size() == length;
}

// id 0 means the record's own font id; a block font passes its block's id. The budget asks for
// twice the header plus 6 bytes, and the record is charged twice the header.
int GPcl5eFonts::SendTrueTypeFontHeader(GFontFaceHandle* face, GPcl5eDownloadHandle* record, int32_t id) {
  std::vector<uint8_t> header;
  bool tooLarge = false;
  if (id == 0) id = record->GetFontId();
  if (!BuildTrueTypeHeader(face, id, header, tooLarge)) return 0;
  ReleaseUntilAvailable(2ull * header.size() + 6);
  drawing_.Mode().EnterPclMode(0, false);
  context_.output.Emit("#1B*c%fA%A0D", id);
  context_.output.Emit("#1B)s%fA%A0W", static_cast<int32_t>(header.size()));
  context_.output.EmitRaw(header.data(), static_cast<int32_t>(header.size()));
  record->ChargeMemory(static_cast<uint32_t>(2 * header.size()));
  record->SetUseStamp(base_.NextUseStamp());
  return 1;
}

void GPcl5eFonts::SendInitialTrueTypeCharacters(GFontFaceHandle* face, GPcl5eDownloadHandle* record) {
  uint32_t total = 0;
  // With the text-and-font capability, glyph 0 goes first under code 65535, and that code is
  // marked as sent.
  if ((context_.capabilities & GPcl5eCapability::kCapText) != 0) {
    drawing_.Mode().EnterPclMode(0, false);
    context_.output.Emit("#1B*c%fA%A0D", record->GetFontId());
    record->AddSentCode(65535);
    total += SendTrueTypeGlyph(face, record, 0, 65535, 0, 65536u);
  }
  // A Shift-JIS face also gets one character at once: code 165 when the record's glyphs are
  // Shift-JIS or glyph codes, 0xFF65 when they are Unicode, and none for any other encoding.
  if (face->GetMetrics().metricInt4 == textenc::kShiftJis) {
    const int32_t g = record->GetGlyphEncoding();
    uint16_t code = 0;
    int32_t encoding = 0;
    if (g == textenc::kShiftJis || g == textenc::kGlyphCode) {
      code = 165;
      encoding = textenc::kShiftJis;
    } else if (g == textenc::kUnicode) {
      code = 0xFF65;
      encoding = textenc::kUnicode;
    }
    if (code != 0) {
      // The code counts as sent even if no glyph is found, so a later text will not try it again;
      // only a glyph actually sent adds to the count.
      record->AddSentCode(code);
      uint16_t glyph = 0;
      {
        ReaderAccess reader(face);
        glyph = reader.Subset().GlyphOf(code, encoding);
      }
      if (glyph != 0) {
        total += SendTrueTypeGlyph(face, record, glyph, code, 0, 65536u);
        record->AddGlyphCount(1);
      }
    }
  }
  record->ChargeMemory(total);
}

void GPcl5eFonts::AddTrueTypeCharacters(GFontFaceHandle* face, GPcl5eDownloadHandle* record, const GTextString& text,
                                   const GTextString& codes) {
  const uint32_t length = std::min(text.GetLength(), codes.GetLength());
  uint32_t fresh = 0;
  for (uint32_t k = 0; k < length; ++k) fresh += record->HasSentCode(codes.GetChar(k)) ? 0 : 1;
  // Capacity 0 marks a TrueType record whose header never went, and nothing is sent into it.
  if (fresh == 0 || record->GetCapacity() == 0) return;
  if (record->GetGlyphCount() + fresh > record->GetCapacity()) {
    record->Release();
    fresh = length;
  }
  // 250 bytes are asked for per fresh glyph before the header is resent to a record that holds no
  // memory charge.
  ReleaseUntilAvailable(250ull * fresh);
  if (record->GetMemory() == 0) SendTrueTypeFontHeader(face, record, 0);
  const bool extended = (context_.capabilities & GPcl5eCapability::kCapText) != 0;
  uint32_t total = 0;
  int32_t assigned = 0;
  for (uint32_t k = 0; k < length; ++k) {
    const uint16_t h = codes.GetChar(k);
    if (record->HasSentCode(h)) continue;
    record->AddGlyphCount(1);
    // The code is marked sent before its glyph is looked up, so a code without a glyph is not
    // tried again.
    record->AddSentCode(h);
    uint16_t glyph = 0;
    {
      ReaderAccess reader(face);
      glyph = reader.Subset().GlyphOf(text.GetChar(k), text.GetEncoding());
    }
    // With the capability a code whose glyph is 0 sends nothing; without it glyph 0 goes under
    // that code.
    if (glyph == 0 && extended) continue;
    // A code past the header's last one goes into its block's font, whose
    // header goes down first.
    uint16_t inFont = h;
    const int32_t id = BlockFontIdOf(record, h, &inFont);
    if (inFont != h && record->IsBlockMarked(h) == 0) {
      SendTrueTypeFontHeader(face, record, id);
      record->MarkBlock(h);
      assigned = id;
    }
    if (id != assigned) {
      drawing_.Mode().EnterPclMode(0, false);
      context_.output.Emit("#1B*c%fA%A0D", id);
      assigned = id;
    }
    // The key keeps each block font's glyphs apart, so a component already sent into one block's
    // font goes again into another's.
    total += SendTrueTypeGlyph(face, record, glyph, inFont, 0, GlyphKey(h));
  }
  record->ChargeMemory(total);
}

// Code 0x1234 without the capability gives 65536 * (1 + 0x12) = 1245184. Each glyph plus key then
// lies in its own 65536-wide range, above every character code and apart from every other block's.
uint32_t GPcl5eFonts::GlyphKey(uint16_t code) const {
  // Glyphs are kept in the record from 65536 up, those of each block's
  // font 65536 further on.
  return (context_.capabilities & GPcl5eCapability::kCapText) == 0 && code > 255 ? 65536u * (1u + (code >> 8))
                                                                                      : 65536u;
}

// The glyph is marked sent under its key before anything goes, so a composite that names the same
// component twice sends it once. The outline is kept within kMaxFontHeader - 10 bytes.
uint32_t GPcl5eFonts::SendTrueTypeGlyph(GFontFaceHandle* face, GPcl5eDownloadHandle* record, uint16_t glyph,
                                        uint16_t code, int depth, uint32_t key) {
  record->AddSentCode(glyph + key);
  std::vector<uint8_t> outline;
  {
    ReaderAccess reader(face);
    // The data size field is 16-bit and the block must fit one command.
    outline = reader.Subset().Outline(glyph, kMaxFontHeader - 10);
  }
  const uint32_t n = static_cast<uint32_t>(outline.size());
  // The block is 4 fixed bytes, the word n + 4, the glyph id, the outline, a zero byte and a
  // checksum over all bytes after the first 4: n + 10 bytes in all.
  std::vector<uint8_t> character{15, 0, 2, 15};
  GTTAppend16(character, n + 4);
  GTTAppend16(character, glyph);
  character.insert(character.end(), outline.begin(), outline.end());
  character.push_back(0);
  character.push_back(ComputeChecksum(character.data() + 4, character.size() - 4));
  // Nothing here enters PCL mode; the callers do it before their first character.
  context_.output.Emit("#1B*c%fA%A0E", code);
  context_.output.Emit("#1B(s%fA%A0W", static_cast<int32_t>(character.size()));
  context_.output.EmitRaw(character.data(), static_cast<int32_t>(character.size()));
  uint32_t written = n;
  // A composite: its components go down as characters of the reserved
  // code, each once per font.
  GTTSubset::ForEachComponent(outline, depth, [&](uint16_t component) {
    if (!record->HasSentCode(component + key))
      written += SendTrueTypeGlyph(face, record, component, 65535, depth + 1, key);
  });
  // The return is this character's bytes, n + 10 (an outline of 100 bytes gives 110), plus those
  // of every component sent for it.
  return written + 10;
}

void GPcl5eFonts::DeleteSoftFont(int32_t id) {
  // Deleting a soft font is left to the drawing state's font part.
  drawing_.Font().DeleteSoftFont(id);
}

void GPcl5eFonts::RemoveDownloadedFont(const RWCString& fontName) {
  char* end = nullptr;
  const long id = std::strtol(fontName.Data(), &end, 10);
  // Only a name that is wholly a decimal number in 1..kLastFontId deletes a font: "12" deletes
  // font 12, while "0", or "7TTArial" with text after its number as NewRecord makes names, is
  // ignored.
  if (end == fontName.Data() || *end != '\0' || id <= 0 || id > GPcl5eDownloadRecord::kLastFontId) return;
  DeleteSoftFont(static_cast<int32_t>(id));
}
