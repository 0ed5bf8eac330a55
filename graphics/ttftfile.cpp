// The TrueType reader (GTTFontReader). The name of this file is the source
// name in the reader's fatal-error reports.
#include <algorithm>
#include <cstring>

#include "driver/GCodePageConverter.h"
#include "driver/GLock.h"
#include "driver/osfactry.h"
#include "graphics/GGlyphCache.h"
#include "graphics/GTTFontReader.h"
#include "graphics/GTTTableCache.h"
#include "model/MStoredMembers.h"

namespace {

// The source name passed with each ReportFatalError call that Lock and Unlock make.
constexpr const char* kReaderSource = "ttftfile";

// The tables a usable font must have.
constexpr GTTTable::Index kRequiredTables[] = {GTTTable::kCmap, GTTTable::kGlyf, GTTTable::kHead, GTTTable::kHhea,
                                                GTTTable::kHmtx, GTTTable::kLoca, GTTTable::kMaxp, GTTTable::kName,
                                                GTTTable::kPost, GTTTable::kOS2};

// The tables Prefetch reads, as tag indexes.
constexpr GTTTable::Index kPrefetchedTables[] = {
    GTTTable::kCmap, GTTTable::kMaxp, GTTTable::kMort, GTTTable::kName, GTTTable::kOS2,  GTTTable::kCvt,  GTTTable::kHead,
    GTTTable::kFpgm, GTTTable::kHhea, GTTTable::kHmtx, GTTTable::kVhea, GTTTable::kVmtx, GTTTable::kGsub, GTTTable::kPrep};

// Platform-3 encodings preferred for an encoding id, most preferred first.
struct CmapPreference {
  // Points at one of CmapPreferenceFor's static arrays; count is that array's length.
  const uint16_t* encodings;
  uint32_t count;
};

CmapPreference CmapPreferenceFor(int32_t encodingId) {
  static constexpr uint16_t kSymbol[] = {0};
  static constexpr uint16_t kShiftJis[] = {2, 1};
  static constexpr uint16_t kChinese[] = {3, 1};
  static constexpr uint16_t kKorean[] = {5, 1};
  static constexpr uint16_t kJohab[] = {6, 1};
  static constexpr uint16_t kBig5[] = {4, 1};
  static constexpr uint16_t kUnicode[] = {1};
  // Each id maps to its own list. For example, 17 maps to kShiftJis, so SelectCmapSubtable ranks
  // platform-3 encoding 2 above 1. Any id not listed prefers encoding 1 alone.
  switch (encodingId) {
    case 3: return {kSymbol, 1};
    case 17: return {kShiftJis, 2};
    case 18:
    case 19: return {kChinese, 2};
    case 20:
    case 21: return {kKorean, 2};
    case 22: return {kJohab, 2};
    case 23: return {kBig5, 2};
    default: return {kUnicode, 1};
  }
}

// The encoding id that Unicode text is converted to for a subtable of
// another platform-3 encoding; 0 when there is no conversion.
int32_t EncodingIdForSubtable(uint16_t encoding) {
  // Reverses CmapPreferenceFor's first choices: subtable encoding 2 gives 17, whose list starts
  // with 2; encoding 3 gives 18, one of the two ids whose list starts with 3.
  switch (encoding) {
    case 2: return 17;
    case 3: return 18;
    case 4: return 23;
    case 5: return 21;
    case 6: return 22;
    default: return 0;
  }
}

bool IsDoubleByteOrGlyphEncoding(int32_t encodingId) {
  // True for 1 and for 16 through 23. ProcessGlyphAt then passes RenderGlyph the glyph rather than
  // the code as its first value.
  return encodingId == 1 || (encodingId >= 16 && encodingId <= 23);
}

}  // namespace

// The tag of each table index, plus one trailing 0 past the last; the static_assert below holds
// the count at 25.
const uint32_t GTTFontReader::kTags[kTagCount + 1] = {
    GTTTable::TagOf(0),  GTTTable::TagOf(1),  GTTTable::TagOf(2),  GTTTable::TagOf(3),  GTTTable::TagOf(4),
    GTTTable::TagOf(5),  GTTTable::TagOf(6),  GTTTable::TagOf(7),  GTTTable::TagOf(8),  GTTTable::TagOf(9),
    GTTTable::TagOf(10), GTTTable::TagOf(11), GTTTable::TagOf(12), GTTTable::TagOf(13), GTTTable::TagOf(14),
    GTTTable::TagOf(15), GTTTable::TagOf(16), GTTTable::TagOf(17), GTTTable::TagOf(18), GTTTable::TagOf(19),
    GTTTable::TagOf(20), GTTTable::TagOf(21), GTTTable::TagOf(22), GTTTable::TagOf(23), GTTTable::TagOf(24),
    0};
static_assert(GTTFontReader::kTagCount == 25);

// ---- Bounded reads ----

bool GTTReadU16(const uint8_t* data, uint32_t length, uint64_t offset, uint16_t& out) {
  // Big-endian. The 64-bit offset keeps offset + 2 from wrapping. On failure out keeps its old
  // value, so a caller's starting 0 stands.
  if (data == nullptr || offset + 2 > length) return false;
  out = static_cast<uint16_t>(data[offset] << 8 | data[offset + 1]);
  return true;
}

bool GTTReadU32(const uint8_t* data, uint32_t length, uint64_t offset, uint32_t& out) {
  if (data == nullptr || offset + 4 > length) return false;
  out = static_cast<uint32_t>(data[offset]) << 24 | static_cast<uint32_t>(data[offset + 1]) << 16 |
        static_cast<uint32_t>(data[offset + 2]) << 8 | data[offset + 3];
  return true;
}

// Walks the sfnt table directory: the record count sits at byte 4, and 16-byte records start at
// byte 12 with tag, offset and length at +0, +8 and +12. The first record with the tag decides: if
// its range runs past the file, the search fails without trying later records.
bool GTTFindSfntTable(const uint8_t* file, uint32_t size, uint32_t tag, uint32_t& offset, uint32_t& length) {
  uint16_t count = 0;
  if (!GTTReadU16(file, size, 4, count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t record = 12 + 16u * i;
    uint32_t t = 0, o = 0, l = 0;
    if (!GTTReadU32(file, size, record, t) || !GTTReadU32(file, size, record + 8, o) ||
        !GTTReadU32(file, size, record + 12, l))
      return false;
    if (t != tag) continue;
    if (uint64_t{o} + l > size) return false;
    offset = o;
    length = l;
    return true;
  }
  return false;
}

// ---- Look-ups ----

// The first segment whose end is at least the code, narrowed first by
// halving and then found by a short linear scan; no final 0xFFFF segment
// is relied on: a code beyond every segment maps to nothing.
uint16_t GTTCmapFormat4Lookup(const uint8_t* cmap, uint32_t length, uint32_t offset, uint16_t code) {
  uint16_t segCountX2 = 0;
  // The segment count is stored doubled at +6; a table with 0 segments maps nothing.
  if (!GTTReadU16(cmap, length, uint64_t{offset} + 6, segCountX2)) return 0;
  const uint32_t segCount = segCountX2 / 2u;
  if (segCount == 0) return 0;
  const uint64_t ends = uint64_t{offset} + 14;
  // The starts follow the ends after a 2-byte gap, and each array is segCountX2 bytes long. With
  // segCountX2 8 and offset 0: ends at 14, starts at 24, deltas at 32 and range offsets at 40, all
  // within 48 bytes.
  const uint64_t starts = uint64_t{offset} + 16 + segCountX2;
  const uint64_t deltas = starts + segCountX2;
  const uint64_t rangeOffsets = deltas + segCountX2;
  // The four arrays must lie inside the table.
  if (rangeOffsets + segCountX2 > length) return 0;
  // Reads here stay inside the range checked above, so the result is not tested.
  auto endAt = [&](uint32_t i) {
    uint16_t v = 0;
    GTTReadU16(cmap, length, ends + 2u * i, v);
    return v;
  };
  uint32_t first = 0;
  // Halving is used only from 8 segments on, and half becomes the largest power of two not above
  // segCount. With 10 segments and a code above end[7], first moves to 2; then to 6 if end[5] is
  // below the code; then to 8 if end[7] is; the scan goes on from 8.
  if (segCountX2 >= 16) {
    uint32_t half = 1;
    while (half * 2 <= segCount) half *= 2;
    if (endAt(half - 1) < code) first = segCount - half;
    while (half > 1) {
      half /= 2;
      if (first + half - 1 < segCount && endAt(first + half - 1) < code) first += half;
    }
  }
  uint32_t i = first;
  while (i < segCount && endAt(i) < code) ++i;
  // No segment ends at or past the code, so it maps to nothing.
  if (i == segCount) return 0;
  uint16_t start = 0, delta = 0, rangeOffset = 0;
  GTTReadU16(cmap, length, starts + 2u * i, start);
  GTTReadU16(cmap, length, deltas + 2u * i, delta);
  GTTReadU16(cmap, length, rangeOffsets + 2u * i, rangeOffset);
  // A code before its segment's start falls in a gap between segments.
  if (code < start) return 0;
  // The delta is added modulo 65536, since the uint16_t cast wraps the sum.
  if (rangeOffset == 0) return static_cast<uint16_t>(code + delta);
  uint16_t glyph = 0;
  // The range offset counts from its own slot in the range-offset array: with the slot at 100, an
  // offset of 10 and a code 3 past the start, the read is at 116. A 0 from the array stays 0,
  // without the delta.
  const uint64_t at = rangeOffsets + 2u * i + rangeOffset + 2u * (code - start);
  if (!GTTReadU16(cmap, length, at, glyph) || glyph == 0) return 0;
  return static_cast<uint16_t>(glyph + delta);
}

uint16_t GTTCmapFormat2Lookup(const uint8_t* cmap, uint32_t length, uint32_t offset, uint16_t code) {
  uint16_t key = 0;
  // The sub-header keys are 256 words from +6, indexed by the high byte. Key 0 marks a single-byte
  // code: codes below 256 use their low byte, and larger ones fall back to their high byte.
  if (!GTTReadU16(cmap, length, uint64_t{offset} + 6 + 2u * (code >> 8), key)) return 0;
  const uint16_t byte = (key != 0 || code < 256) ? (code & 0xFF) : (code >> 8);
  // The sub-headers begin after the key array, at +518; the key is a byte offset into them.
  const uint64_t header = uint64_t{offset} + 518 + key;
  uint16_t firstCode = 0, entryCount = 0, idDelta = 0, idRangeOffset = 0;
  if (!GTTReadU16(cmap, length, header, firstCode) || !GTTReadU16(cmap, length, header + 2, entryCount) ||
      !GTTReadU16(cmap, length, header + 4, idDelta) || !GTTReadU16(cmap, length, header + 6, idRangeOffset))
    return 0;
  // A byte below firstCode wraps to a large value and fails the range test: byte 0x30 with
  // firstCode 0x40 gives 0xFFF0.
  const uint16_t d = static_cast<uint16_t>(byte - firstCode);
  if (d >= entryCount) return 0;
  uint16_t glyph = 0;
  // idRangeOffset counts from its own field at header + 6. A 0 from the array stays 0.
  if (!GTTReadU16(cmap, length, header + 6 + idRangeOffset + 2u * d, glyph) || glyph == 0) return 0;
  return static_cast<uint16_t>(glyph + idDelta);
}

uint16_t GTTCmapFormat0Lookup(const uint8_t* cmap, uint32_t length, uint32_t offset, uint16_t code) {
  // Past the format, length and language words, one glyph byte a code.
  const uint64_t at = uint64_t{offset} + 6 + code;
  // Codes past 0xFF, or a byte past the table, map to 0.
  if (code > 0xFF || cmap == nullptr || at >= length) return 0;
  return cmap[at];
}

uint16_t GTTMortVerticalForm(const uint8_t* mort, uint32_t length, uint16_t glyph) {
  static constexpr struct {
    uint32_t offset;
    uint8_t bytes[12];
    uint32_t count;
  } kExpected[] = {
      {0, {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01}, 12},
      {16, {0x00, 0x03, 0x00, 0x01}, 4},
      {20, {0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}, 12},
      {32, {0x00, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFE}, 12},
      {44, {0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 12},
      {58, {0x80, 0x04}, 2},
      {60, {0x00, 0x00, 0x00, 0x01, 0x00, 0x06, 0x00, 0x04}, 8},
  };
  // The mapping is used only when the fixed byte runs of kExpected match the start of the table
  // exactly. Otherwise, or when the table or its pair list is too short, the glyph comes back
  // unchanged.
  if (mort == nullptr || length < 77) return glyph;
  uint16_t units = 0;
  GTTReadU16(mort, length, 68, units);
  // Pairs of from and to glyphs, 4 bytes each, start at 76, so with 3 units the table must hold 88
  // bytes. The first pair whose from equals the glyph gives the replacement.
  if (76 + 4u * units > length) return glyph;
  for (const auto& run : kExpected)
    if (std::memcmp(mort + run.offset, run.bytes, run.count) != 0) return glyph;
  for (uint32_t i = 0; i < units; ++i) {
    uint16_t from = 0, to = 0;
    GTTReadU16(mort, length, 76 + 4u * i, from);
    GTTReadU16(mort, length, 78 + 4u * i, to);
    if (from == glyph) return to;
  }
  return glyph;
}

uint16_t GTTGsubVerticalForm(const uint8_t* gsub, uint32_t length, uint16_t glyph) {
  uint32_t version = 0;
  uint16_t featureList = 0, lookupList = 0, featureCount = 0, lookupCount = 0;
  if (length < 10 || !GTTReadU32(gsub, length, 0, version)) return glyph;
  // Only the two accepted version words go on. Any failed read below also returns the glyph
  // unchanged.
  if (version != 0x00010000 && version != 0x00001000) return glyph;
  if (!GTTReadU16(gsub, length, 6, featureList) || !GTTReadU16(gsub, length, 8, lookupList)) return glyph;
  if (!GTTReadU16(gsub, length, featureList, featureCount) || !GTTReadU16(gsub, length, lookupList, lookupCount))
    return glyph;
  // The first feature tagged "vert".
  uint64_t feature = 0;
  bool found = false;
  // Feature records are 6 bytes each from featureList + 2: a tag, then an offset relative to the
  // feature list. The loop stops at the first vert feature.
  for (uint32_t i = 0; i < featureCount && !found; ++i) {
    uint32_t tag = 0;
    uint16_t at = 0;
    const uint64_t record = uint64_t{featureList} + 2 + 6u * i;
    if (!GTTReadU32(gsub, length, record, tag) || !GTTReadU16(gsub, length, record + 4, at)) return glyph;
    if (tag == GTTTable::Tag("vert")) {
      feature = uint64_t{featureList} + at;
      found = true;
    }
  }
  if (!found) return glyph;
  uint16_t indexCount = 0;
  if (!GTTReadU16(gsub, length, feature + 2, indexCount)) return glyph;
  for (uint32_t i = 0; i < indexCount; ++i) {
    uint16_t index = 0, lookupAt = 0, type = 0, subCount = 0;
    // Each lookup index of the feature must name an existing lookup of type 1. Any other type ends
    // the search with the glyph unchanged instead of being skipped.
    if (!GTTReadU16(gsub, length, feature + 4 + 2u * i, index) || index >= lookupCount) return glyph;
    if (!GTTReadU16(gsub, length, uint64_t{lookupList} + 2 + 2u * index, lookupAt)) return glyph;
    const uint64_t lookup = uint64_t{lookupList} + lookupAt;
    if (!GTTReadU16(gsub, length, lookup, type) || type != 1) return glyph;
    if (!GTTReadU16(gsub, length, lookup + 4, subCount)) return glyph;
    for (uint32_t s = 0; s < subCount; ++s) {
      uint16_t subAt = 0, format = 0, coverageAt = 0, coverageFormat = 0, count = 0;
      if (!GTTReadU16(gsub, length, lookup + 6 + 2u * s, subAt)) return glyph;
      const uint64_t sub = lookup + subAt;
      if (!GTTReadU16(gsub, length, sub, format) || (format != 1 && format != 2)) return glyph;
      if (!GTTReadU16(gsub, length, sub + 2, coverageAt)) return glyph;
      const uint64_t coverage = sub + coverageAt;
      if (!GTTReadU16(gsub, length, coverage, coverageFormat) || !GTTReadU16(gsub, length, coverage + 2, count))
        return glyph;
      int64_t coverageIndex = -1;
      // Coverage format 1 lists glyphs, and a glyph's position is its index. Format 2 lists
      // ranges: first 100, last 110 and start index 20 give glyph 105 the index 25. An unknown
      // format leaves the glyph uncovered.
      for (uint32_t c = 0; c < count && coverageIndex < 0; ++c) {
        if (coverageFormat == 1) {
          uint16_t g = 0;
          if (!GTTReadU16(gsub, length, coverage + 4 + 2u * c, g)) return glyph;
          if (g == glyph) coverageIndex = c;
        } else if (coverageFormat == 2) {
          uint16_t first = 0, last = 0, startIndex = 0;
          const uint64_t range = coverage + 4 + 6u * c;
          if (!GTTReadU16(gsub, length, range, first) || !GTTReadU16(gsub, length, range + 2, last) ||
              !GTTReadU16(gsub, length, range + 4, startIndex))
            return glyph;
          if (first <= glyph && glyph <= last) coverageIndex = int64_t{startIndex} + glyph - first;
        } else {
          break;
        }
      }
      // A glyph this subtable does not cover moves on to the next subtable, and then to the next
      // lookup.
      if (coverageIndex < 0) continue;
      if (format == 1) {
        uint16_t delta = 0;
        if (!GTTReadU16(gsub, length, sub + 4, delta)) return glyph;
        // Format 1 adds one delta to every covered glyph, modulo 65536.
        return static_cast<uint16_t>(glyph + delta);
      }
      uint16_t substitutes = 0, substitute = 0;
      // Format 2 takes the substitute at the coverage index. An index past the substitute count
      // leaves the glyph unchanged.
      if (!GTTReadU16(gsub, length, sub + 4, substitutes) || coverageIndex >= substitutes) return glyph;
      if (!GTTReadU16(gsub, length, sub + 6 + 2u * static_cast<uint64_t>(coverageIndex), substitute)) return glyph;
      return substitute;
    }
  }
  return glyph;
}

// ---- GTTFontReader ----

GTTFontReader::GTTFontReader(uint32_t key) : key_(key) {
  // Lock and Unlock use lock_ only when it is not null.
  if (GOSFactory* factory = GOSFactory::GetInstance()) factory->EnsureLock(&lock_);
}

GTTFontReader::~GTTFontReader() {
  delete lock_;
  lock_ = nullptr;
}

QV_PERSISTENT_ID_DEFINE(GTTFontReader, MPersistentObject, GTTFontReaderClassId)

GTTTableCache* GTTFontReader::GetTableCache() const { return static_cast<GTTTableCache*>(tableCache_.Pointee()); }
GGlyphCache* GTTFontReader::GetGlyphCache() const { return static_cast<GGlyphCache*>(glyphCache_.Pointee()); }

void GTTFontReader::Lock() {
  // locked_ is set even without a lock. A nonzero result from Lock is reported as fatal.
  if (lock_ != nullptr && lock_->Lock() != 0) ReportFatalError(2, kLockErrorId, kReaderSource, __LINE__, "");
  locked_ = 1;
}

void GTTFontReader::Unlock() {
  // locked_ is cleared before unlocking, and only a -2 from Unlock is reported.
  locked_ = 0;
  if (lock_ != nullptr && lock_->Unlock() == -2) ReportFatalError(2, kUnlockErrorId, kReaderSource, __LINE__, "");
}

int GTTFontReader::Matches(const MPersistentObject* other) const {
  if (other == this) return 1;
  if (other == nullptr || other->ClassId() != ClassId() || !MPersistentObject::Matches(other)) return 0;
  auto* font = dynamic_cast<const GTTFontReader*>(other);
  if (font == nullptr) return 0;
  // The cached scalars compare with their own operator==. The two caches then compare deeply: both
  // absent counts as equal, and one absent as different.
  if (locaFormat_ != font->locaFormat_ || !(record1_ == font->record1_) || !(record2_ == font->record2_) ||
      !(glyphCount_ == font->glyphCount_) || !(typoDescender_ == font->typoDescender_) ||
      !(horizontalMetricCount_ == font->horizontalMetricCount_) ||
      !(verticalMetricCount_ == font->verticalMetricCount_))
    return 0;
  auto same = [](const MPersistentObject* a, const MPersistentObject* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return a->Matches(b) != 0;
  };
  return same(tableCache_.Pointee(), font->tableCache_.Pointee()) &&
         same(glyphCache_.Pointee(), font->glyphCache_.Pointee());
}

void GTTFontReader::AssignFrom(GTTFontReader& other) {
  if (&other == this) return;
  // A cache of other's is copied into this reader's own, which is made first when missing; the two
  // readers do not share it. When both refer to one cache nothing is copied, and a cache other
  // lacks leaves this reader's as it was. Save requesters and owners are not copied.
  if (GTTTableCache* theirs = other.GetTableCache()) {
    if (tableCache_.IsEmpty()) tableCache_ = GCountedRef(new GTTTableCache);
    if (GetTableCache() != theirs) GetTableCache()->AssignFrom(*theirs);
  }
  if (GGlyphCache* theirs = other.GetGlyphCache()) {
    if (glyphCache_.IsEmpty()) glyphCache_ = GCountedRef(new GGlyphCache);
    if (GetGlyphCache() != theirs) GetGlyphCache()->AssignFrom(*theirs);
  }
  locaFormat_ = other.locaFormat_;
  record1_ = other.record1_;
  record2_ = other.record2_;
  glyphCount_ = other.glyphCount_;
  typoDescender_ = other.typoDescender_;
  horizontalMetricCount_ = other.horizontalMetricCount_;
  verticalMetricCount_ = other.verticalMetricCount_;
}

// ---- Tables ----

int GTTFontReader::HasRequiredTables(uint32_t source) {
  for (GTTTable::Index table : kRequiredTables)
    if (GetTableLength(source, GTTTable::TagOf(table)) == 0) return 0;
  return 1;
}

uint32_t GTTFontReader::GetTableSize(uint32_t source, uint32_t tagIndex) {
  if (tagIndex >= kTagCount) return 0;
  const GTTTableCache* cache = GetTableCache();
  // A table the cache holds answers from the cache; any other table is measured in the source.
  if (cache != nullptr && cache->IsPresent(tagIndex)) return cache->GetLength(tagIndex);
  return GetTableLength(source, kTags[tagIndex]);
}

uint32_t GTTFontReader::ReadCachedTableBytes(uint32_t tagIndex, uint32_t offset, uint8_t* destination,
                                             uint32_t length) const {
  const GTTTableCache* cache = GetTableCache();
  if (cache == nullptr || !cache->IsPresent(tagIndex)) return 0;
  // The whole range must lie within the cached table, and a zero length reads nothing.
  if (uint64_t{offset} + length > cache->GetLength(tagIndex) || length == 0) return 0;
  std::unique_ptr<GByteBuffer> view(cache->FindTable(tagIndex));
  if (view == nullptr || view->GetData() == nullptr) return 0;
  std::memcpy(destination, view->GetData() + offset, length);
  return length;
}

uint32_t GTTFontReader::ReadTableBytes(uint32_t source, uint32_t tagIndex, uint32_t offset, int32_t cacheFlag,
                                       uint8_t* destination, uint32_t length) {
  if (tagIndex >= kTagCount || destination == nullptr) return 0;
  // A zero-length request goes past the cache to the source path below.
  if (ReadCachedTableBytes(tagIndex, offset, destination, length) == length && length != 0) return length;
  const uint32_t tag = kTags[tagIndex];
  // With caching on, a missing table is recorded as absent, and a table of kCacheLimit or more is
  // read only in part. A smaller table is read whole, copied from and handed to the cache, so
  // later reads of any part come from memory. Without caching, only the asked part is read each
  // time.
  if (cacheFlag != 0 && CanCacheTables()) {
    const uint32_t size = GetTableLength(source, tag);
    if (size == 0) {
      CacheTable(tagIndex, nullptr);
      return 0;
    }
    if (uint64_t{offset} + length > size) return 0;
    if (size >= kCacheLimit) return ReadTablePart(source, tag, offset, destination, length);
    std::unique_ptr<GByteBuffer> whole;
    if (ReadTable(source, tag, whole, size) != size || whole == nullptr || whole->GetLength() != size) return 0;
    std::memcpy(destination, whole->GetData() + offset, length);
    CacheTable(tagIndex, whole.release());
    return length;
  }
  return ReadTablePart(source, tag, offset, destination, length);
}

uint32_t GTTFontReader::GetTable(uint32_t source, uint32_t tagIndex, int32_t cacheFlag,
                                 std::unique_ptr<GByteBuffer>& out) {
  out.reset();
  if (tagIndex >= kTagCount) return 0;
  // A cached entry is handed out as a view. A cached entry with no bytes gives 0 and leaves out
  // empty.
  if (const GTTTableCache* cache = GetTableCache(); cache != nullptr && cache->IsPresent(tagIndex)) {
    std::unique_ptr<GByteBuffer> view(cache->FindTable(tagIndex));
    const uint32_t length = view != nullptr ? view->GetLength() : 0;
    if (length != 0) out = std::move(view);
    return length;
  }
  const uint32_t tag = kTags[tagIndex];
  const uint32_t size = GetTableLength(source, tag);
  const bool caching = cacheFlag != 0 && CanCacheTables();
  // A table absent from the source is recorded as absent only when caching is on.
  if (size == 0) {
    if (caching) CacheTable(tagIndex, nullptr);
    return 0;
  }
  std::unique_ptr<GByteBuffer> read;
  // A short or failed read gives 0. Tables of kCacheLimit or more are returned but not cached.
  if (ReadTable(source, tag, read, size) != size || read == nullptr || read->GetLength() != size) return 0;
  // The cache takes the bytes; the caller keeps a view of them.
  if (caching && size < kCacheLimit) CacheTable(tagIndex, read->Detach());
  out = std::move(read);
  return size;
}

uint32_t GTTFontReader::FindCachedTable(uint32_t tagIndex, std::unique_ptr<GByteBuffer>& out) const {
  out.reset();
  const GTTTableCache* cache = GetTableCache();
  if (cache == nullptr) return 0;
  out.reset(cache->FindTable(tagIndex));
  return out != nullptr ? out->GetLength() : 0;
}

int GTTFontReader::CacheTable(uint32_t tagIndex, GByteBuffer* buffer) {
  if (tableCache_.IsEmpty()) tableCache_ = GCountedRef(new GTTTableCache);
  GTTTableCache* cache = GetTableCache();
  // The stamp advances only when the entry count grows; the new count is returned.
  const int before = cache->GetEntryCount();
  cache->AddTable(tagIndex, buffer);
  if (cache->GetEntryCount() > before) IncrementStamp();
  return cache->GetEntryCount();
}

// ---- Glyphs ----

int GTTFontReader::CacheGlyph(uint16_t glyph, GByteBuffer* glyphData, GByteBuffer* rendering) {
  // The glyph cache is made on first use, and as with tables only a new entry advances the stamp.
  if (glyphCache_.IsEmpty()) glyphCache_ = GCountedRef(new GGlyphCache);
  GGlyphCache* cache = GetGlyphCache();
  const int before = cache->GetEntryCount();
  cache->AddNode(glyph, new GGlyphCacheNode(glyphData, rendering));
  if (cache->GetEntryCount() > before) IncrementStamp();
  return cache->GetEntryCount();
}

int GTTFontReader::FindCachedGlyphData(uint16_t glyph, std::unique_ptr<GByteBuffer>& out) const {
  out.reset();
  const GGlyphCache* cache = GetGlyphCache();
  const GGlyphCacheNode* node = cache != nullptr ? cache->FindNode(glyph) : nullptr;
  // A node with no outline counts as not cached, so GetGlyphData reads the glyph again.
  if (node == nullptr || node->GetOutlineLength() == 0) return 0;
  out.reset(node->GetOutline());
  return 1;
}

int GTTFontReader::FindCachedRendering(uint16_t glyph, std::unique_ptr<GByteBuffer>& out) const {
  out.reset();
  const GGlyphCache* cache = GetGlyphCache();
  const GGlyphCacheNode* node = cache != nullptr ? cache->FindNode(glyph) : nullptr;
  if (node == nullptr || node->GetRenderingLength() == 0) return 0;
  out.reset(node->GetRendering());
  return 1;
}

int GTTFontReader::ReadLocaFormat(uint32_t source) {
  // 255 means not yet read. The index-to-location format is the low byte of the big-endian word at
  // offset 50 of head, read once without caching.
  if (locaFormat_ != 255) return 1;
  uint8_t bytes[2] = {0, 0};
  if (ReadTableBytes(source, kHead, 50, 0, bytes, 2) != 2) return 0;
  locaFormat_ = bytes[1];
  return 1;
}

uint32_t GTTFontReader::GetGlyphOffset(uint32_t source, uint16_t glyph) {
  if (!ReadLocaFormat(source)) return 0;
  uint8_t bytes[4] = {0, 0, 0, 0};
  // Long format uses 32-bit entries at 4 × glyph. Short format stores half the offset: glyph 3
  // reads loca bytes 6-7, and 0x0010 there gives 32.
  if (locaFormat_ == 1) {
    uint32_t offset = 0;
    if (ReadTableBytes(source, kLoca, 4u * glyph, 1, bytes, 4) != 4) return 0;
    GTTReadU32(bytes, 4, 0, offset);
    return offset;
  }
  uint16_t offset = 0;
  if (ReadTableBytes(source, kLoca, 2u * glyph, 1, bytes, 2) != 2) return 0;
  GTTReadU16(bytes, 2, 0, offset);
  return 2u * offset;
}

uint32_t GTTFontReader::GetGlyphData(uint32_t source, int32_t cacheFlag, uint16_t glyph,
                                     std::unique_ptr<GByteBuffer>& out) {
  out.reset();
  if (FindCachedGlyphData(glyph, out)) return out->GetLength();
  if (!ReadLocaFormat(source)) return 0;
  uint32_t start = 0, end = 0;
  // This glyph's entry and the next are read together, and their difference is the length. Short
  // entries 0x0010 and 0x0018 give start 32, end 48, and 16 bytes.
  uint8_t bytes[8] = {};
  if (locaFormat_ == 1) {
    if (ReadTableBytes(source, kLoca, 4u * glyph, 1, bytes, 8) != 8) return 0;
    GTTReadU32(bytes, 8, 0, start);
    GTTReadU32(bytes, 8, 4, end);
  } else {
    uint16_t a = 0, b = 0;
    if (ReadTableBytes(source, kLoca, 2u * glyph, 1, bytes, 4) != 4) return 0;
    GTTReadU16(bytes, 4, 0, a);
    GTTReadU16(bytes, 4, 2, b);
    start = 2u * a;
    end = 2u * b;
  }
  const uint32_t length = end > start ? end - start : 0;
  // An empty glyph, or an end not past the start, returns 0 with an empty buffer in out.
  // ProcessGlyphAt reads this as done rather than as failed.
  if (length == 0) {
    out = std::make_unique<GByteBuffer>(nullptr, 0, 1);
    return 0;
  }
  // A damaged "loca" may claim more than "glyf" holds: nothing is
  // allocated for bytes the table does not have.
  if (uint64_t{start} + length > GetTableSize(source, kGlyf)) return 0;
  std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[length]);
  if (data == nullptr || ReadTableBytes(source, kGlyf, start, 1, data.get(), length) != length) return 0;
  out = std::make_unique<GByteBuffer>(data.release(), length, 1);
  // With caching, the bytes are detached into the glyph cache, and out keeps a view of them.
  if (cacheFlag != 0) CacheGlyph(glyph, out->Detach(), nullptr);
  return length;
}

int GTTFontReader::ProcessGlyph(const GGlyphRequest& request) { return ProcessGlyphAt(request, 0); }

int GTTFontReader::ProcessGlyphAt(const GGlyphRequest& request, int depth) {
  // The depth cap stops a composite whose components lead back to it from recursing without end.
  if (depth > kMaxComponentDepth) return 0;
  std::unique_ptr<GByteBuffer> data;
  // A failed read gives 0; an empty glyph (out set, no bytes) counts as done.
  if (GetGlyphData(request.source, 1, request.glyph, data) == 0) return data != nullptr ? 1 : 0;
  uint16_t contours = 0;
  GTTReadU16(data->GetData(), data->GetLength(), 0, contours);
  // A negative contour count marks a composite. Each component is processed as a part, with
  // component set to 1 and one level deeper, and any failing part fails the whole glyph.
  if (static_cast<int16_t>(contours) < 0) {
    // The component records are copied first: walking them caches further
    // glyphs, and the walk keeps no view into the cache meanwhile.
    std::vector<uint8_t> bytes(data->GetData(), data->GetData() + data->GetLength());
    data.reset();
    const uint32_t length = static_cast<uint32_t>(bytes.size());
    const bool whole = ForEachComponent(bytes.data(), length, [&](uint16_t component) {
      GGlyphRequest part = request;
      part.glyph = component;
      part.component = 1;
      return ProcessGlyphAt(part, depth + 1) != 0;
    });
    if (!whole) return 0;
  }
  data.reset();
  // Only the top glyph of a render request is rendered; parts and non-render requests end here
  // with 1.
  if (request.component != 0 || request.render == 0) return 1;
  // For glyph-index and double-byte encoding ids the glyph is passed first; otherwise the code is.
  // Success depends on whether a rendering came back.
  const uint16_t first = IsDoubleByteOrGlyphEncoding(request.encodingId) ? request.glyph : request.code;
  std::unique_ptr<GByteBuffer> rendering;
  RenderGlyph(request.source, 1, first, request.code, rendering, 0, request.encodingId, request.parameters);
  return rendering != nullptr ? 1 : 0;
}

int GTTFontReader::Prefetch(uint32_t source, int32_t encodingId) {
  // Runs once per reader and always returns 1, even when reads fail.
  if (prefetched_ != 0) return 1;
  for (uint32_t tagIndex : kPrefetchedTables) {
    // Tables already cached are skipped, and absent ones are recorded as absent. A read that
    // returns 0 leaves the table uncached, so later reads try the source again.
    if (const GTTTableCache* cache = GetTableCache(); cache != nullptr && cache->IsPresent(tagIndex)) continue;
    const uint32_t size = GetTableLength(source, kTags[tagIndex]);
    if (size == 0) {
      CacheTable(tagIndex, nullptr);
      continue;
    }
    std::unique_ptr<GByteBuffer> whole;
    if (ReadTable(source, kTags[tagIndex], whole, size) != 0 && whole != nullptr) CacheTable(tagIndex, whole.release());
  }
  // A default request is processed, and for encoding id 17 also the glyph of code 0xA5.
  GGlyphRequest request;
  request.source = source;
  ProcessGlyph(request);
  if (encodingId == 17) {
    request.glyph = GetGlyphIndex(source, 0, 0xA5, 17);
    request.code = 0xA5;
    ProcessGlyph(request);
  }
  prefetched_ = 1;
  return 1;
}

// ---- Character codes ----

int GTTFontReader::SelectCmapSubtable(const uint8_t* cmap, uint32_t length, int32_t encodingId, GCmapSelection& out) {
  out = GCmapSelection();
  uint16_t tables = 0;
  // Encoding records are 8 bytes each from byte 4: the platform, the encoding, then the subtable's
  // offset from the start of cmap.
  if (!GTTReadU16(cmap, length, 2, tables)) return 0;
  const CmapPreference preference = CmapPreferenceFor(encodingId);
  // An encoding's rank is its position in the preference list. Every unlisted encoding ranks equal
  // to the count, so among those the first record wins.
  auto rank = [&preference](uint16_t encoding) {
    for (uint32_t i = 0; i < preference.count; ++i)
      if (preference.encodings[i] == encoding) return i;
    return preference.count;
  };
  // The Macintosh Roman subtable serves a face without any of platform 3.
  GCmapSelection roman;
  for (uint32_t i = 0; i < tables; ++i) {
    const uint64_t record = 4 + 8u * i;
    uint16_t platform = 0, encoding = 0, format = 0;
    uint32_t offset = 0;
    // A record, or its subtable's format, outside the table ends the walk.
    if (!GTTReadU16(cmap, length, record, platform) || !GTTReadU16(cmap, length, record + 2, encoding) ||
        !GTTReadU32(cmap, length, record + 4, offset))
      break;
    if (platform == 1 && encoding == 0 && roman.found == 0 && GTTReadU16(cmap, length, offset, format)) {
      roman.found = 1;
      roman.format = format;
      roman.offset = offset;
      roman.platform = platform;
      roman.encoding = encoding;
    }
    if (platform != 3) continue;
    if (!GTTReadU16(cmap, length, offset, format)) continue;
    // A better rank replaces the choice, and rank 0 ends the walk. For encoding id 17 with records
    // (3,1) then (3,2), (3,1) is kept at rank 1, then (3,2) replaces it and stops the walk.
    if (out.found == 0 || rank(encoding) < rank(out.encoding)) {
      out.found = 1;
      out.format = format;
      out.offset = offset;
      out.platform = platform;
      out.encoding = encoding;
      if (rank(encoding) == 0) break;
    }
  }
  // With no platform-3 subtable, the first platform 1, encoding 0 subtable is used; without that,
  // nothing is found.
  if (out.found == 0) out = roman;
  return out.found;
}

uint16_t GTTFontReader::GetGlyphIndex(uint32_t source, int32_t vertical, uint16_t code, int32_t encodingId) {
  bool asGlyphIndex = false;
  // A character map is built on each call, and its tables come through GetTable, which caches
  // them. A code taken as a glyph index gets no vertical form.
  uint16_t glyph = GTTCharacterMap(this, source, encodingId).GlyphOf(code, &asGlyphIndex);
  if (vertical != 0 && !asGlyphIndex) glyph = VerticalForm(source, glyph);
  return glyph;
}

// ---- The character map ----

GTTCharacterMap::GTTCharacterMap(GTTFontReader* reader, uint32_t source, int32_t encodingId)
    : encodingId_(reader != nullptr ? encodingId : 0) {
  // Without a reader, the encoding id is 0 and nothing is selected, so GlyphOf returns 0 for every
  // code.
  if (reader == nullptr) return;
  if (encodingId == 1) {
    // Glyph-index text: codes below the glyph count are glyphs already.
    std::unique_ptr<GByteBuffer> maxp;
    // counted_ is false when maxp cannot be read, and GlyphOf then takes every code as a glyph
    // index.
    counted_ = reader->GetTable(source, GTTTable::kMaxp, 1, maxp) != 0 &&
               GTTReadU16(maxp->GetData(), maxp->GetLength(), 4, glyphCount_);
  }
  if (reader->GetTable(source, GTTTable::kCmap, 1, cmap_) == 0 ||
      !reader->SelectCmapSubtable(cmap_->GetData(), cmap_->GetLength(), encodingId, selection_)) {
    selection_ = GCmapSelection();
    return;
  }
  // The face's character range tells how codes meet the subtable. A face
  // without "OS/2" (or with one too short to hold the range) has its codes
  // mapped all the same, as one whose range is unknown: first 0, last
  // 0xFFFF.
  std::unique_ptr<GByteBuffer> os2;
  uint16_t firstChar = 0;
  uint16_t lastChar = 0;
  if (reader->GetTable(source, GTTTable::kOS2, 1, os2) != 0 &&
      GTTReadU16(os2->GetData(), os2->GetLength(), 64, firstChar) &&
      GTTReadU16(os2->GetData(), os2->GetLength(), 66, lastChar)) {
    // The first and last character indexes sit at 64 and 66 of OS/2. high_ keeps the top four bits
    // of the first: 0xF020 gives 0xF000.
    lastChar_ = lastChar;
  } else {
    firstChar = 0;
    lastChar_ = 0xFFFF;
  }
  high_ = firstChar & 0xF000;
  // keepSymbolCodes_ is set only for a (3,0) subtable with high_ 0 under encoding id 3, and only
  // when the top 16 bits of the factory's OS version are 4 or less.
  if (selection_.platform == 3 && selection_.encoding == 0 && high_ == 0 && encodingId == 3) {
    int major = 0;
    if (GOSFactory* factory = GOSFactory::GetInstance())
      major = static_cast<int>(factory->GetOSVersion().GetVersion() >> 16);
    keepSymbolCodes_ = major <= 4;
  }
}

uint16_t GTTCharacterMap::GlyphOf(uint16_t code, bool* asGlyphIndex) const {
  if (asGlyphIndex != nullptr) *asGlyphIndex = false;
  // Glyph-index text whose code is below the glyph count, or that has no count, is returned as the
  // glyph.
  if (encodingId_ == 1 && (!counted_ || code < glyphCount_)) {
    if (asGlyphIndex != nullptr) *asGlyphIndex = true;
    return code;
  }
  if (selection_.found == 0) return 0;
  GCodePageConverter* converter = GetCodePageConverter();
  // Without a converter, codes pass through unchanged.
  auto toUnicode = [&](uint16_t c) {
    return converter != nullptr ? static_cast<uint16_t>(converter->ToUnicode(c, encodingId_)) : c;
  };
  if (selection_.platform != 3) {
    // The Macintosh Roman subtable: the code as it is.
  } else if (selection_.encoding == 0) {
    // For (3,0) with high_ set, single-byte codes take it: 0x41 with high_ 0xF000 becomes 0xF041.
    // With high_ 0, the code is converted to Unicode unless lastChar_ is below 0x100, the id is
    // 16, or keepSymbolCodes_ is set.
    if (high_ != 0) {
      if (code < 0x100) code |= high_;
    } else if (!(lastChar_ < 0x100 || encodingId_ == 16 || keepSymbolCodes_)) {
      code = toUnicode(code);
    }
  } else if (selection_.encoding == 1) {
    // For (3,1), ids 16 and 3 pass as they are. Otherwise, with high_ exactly 0xF000 only
    // single-byte codes change, taking 0xF000; with any other high_ the code is converted to
    // Unicode.
    if (encodingId_ != 16 && encodingId_ != 3) {
      if (high_ == 0xF000) {
        if (code < 0x100) code |= 0xF000;
      } else {
        code = toUnicode(code);
      }
    }
  } else if (encodingId_ == 16) {
    // For other platform-3 encodings, Unicode text (id 16) is converted to the subtable's
    // encoding, and an encoding with no matching id maps to 0. Other ids keep their code.
    const int32_t target = EncodingIdForSubtable(selection_.encoding);
    if (target == 0) return 0;
    if (converter != nullptr) code = static_cast<uint16_t>(converter->FromUnicode(code, target));
  }
  const uint8_t* cmap = cmap_->GetData();
  const uint32_t length = cmap_->GetLength();
  // Only formats 4, 2 and 0 are read; any other gives glyph 0.
  switch (selection_.format) {
    case 4: return GTTCmapFormat4Lookup(cmap, length, selection_.offset, code);
    case 2: return GTTCmapFormat2Lookup(cmap, length, selection_.offset, code);
    case 0: return GTTCmapFormat0Lookup(cmap, length, selection_.offset, code);
    default: return 0;
  }
}

uint16_t GTTFontReader::VerticalForm(uint32_t source, uint16_t glyph) {
  // A mort table that is present decides alone, even when its pattern does not match; GSUB is used
  // only when there is no mort.
  std::unique_ptr<GByteBuffer> table;
  if (GetTable(source, kMort, 1, table) != 0) return GTTMortVerticalForm(table->GetData(), table->GetLength(), glyph);
  if (GetTable(source, kGsub, 1, table) != 0) return GTTGsubVerticalForm(table->GetData(), table->GetLength(), glyph);
  return glyph;
}

// ---- Metrics ----

template <typename T>
int GTTFontReader::ReadScalarOnce(uint32_t source, uint32_t tagIndex, uint32_t offset, GTTCachedValue<T>& cached,
                                  T* out) {
  // Each value is read once as a big-endian 16-bit word, without caching the table, and then kept
  // with its flag set. The stamp advances because the stored state changed.
  if (cached.flag == 0) {
    uint8_t bytes[2] = {0, 0};
    if (ReadTableBytes(source, tagIndex, offset, 0, bytes, 2) != 2) return 0;
    cached.value = static_cast<T>(bytes[0] << 8 | bytes[1]);
    cached.flag = 1;
    IncrementStamp();
  }
  if (out != nullptr) *out = cached.value;
  return 1;
}

int GTTFontReader::GetGlyphCount(uint32_t source, uint16_t* out) {
  return ReadScalarOnce(source, kMaxp, 4, glyphCount_, out);
}

int GTTFontReader::GetTypoDescender(uint32_t source, int16_t* out) {
  return ReadScalarOnce(source, kOS2, 70, typoDescender_, out);
}

int GTTFontReader::GetFontBBox(uint32_t source, int16_t* xMin, int16_t* yMin, int16_t* xMax, int16_t* yMax) {
  uint8_t bytes[8] = {};
  // The bounding box is the four words from offset 36 of head and is not kept. Null outputs are
  // skipped, and 8 is returned on success.
  if (ReadTableBytes(source, kHead, 36, 0, bytes, 8) != 8) return 0;
  int16_t* outs[] = {xMin, yMin, xMax, yMax};
  for (int i = 0; i < 4; ++i)
    if (outs[i] != nullptr) *outs[i] = static_cast<int16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
  return 8;
}

int GTTFontReader::ReadMetrics(uint32_t source, uint32_t headerTag, uint32_t metricsTag,
                               GTTCachedValue<uint16_t>& count, uint16_t glyph, uint16_t* advance,
                               int16_t* sideBearing) {
  uint16_t n = 0;
  // The count of long metric records, at offset 34 of hhea or vhea, is read once; a count of 0
  // fails.
  if (!ReadScalarOnce(source, headerTag, 34, count, &n) || n == 0) return 0;
  uint8_t bytes[2] = {0, 0};
  // Glyphs past n share the last record's advance. Their bearings follow the n 4-byte records as
  // 2-byte words at 2 × (n + glyph): with n 10 and glyph 12, the advance is read at 36 and the
  // bearing at 44.
  const uint32_t advanceAt = glyph < n ? 4u * glyph : 4u * (n - 1u);
  if (ReadTableBytes(source, metricsTag, advanceAt, 1, bytes, 2) != 2) return 0;
  const uint16_t width = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
  const uint32_t bearingAt = glyph < n ? 4u * glyph + 2 : 2u * (uint32_t{n} + glyph);
  if (ReadTableBytes(source, metricsTag, bearingAt, 0, bytes, 2) != 2) return 0;
  if (advance != nullptr) *advance = width;
  if (sideBearing != nullptr) *sideBearing = static_cast<int16_t>(bytes[0] << 8 | bytes[1]);
  return 1;
}

int GTTFontReader::GetHorizontalMetrics(uint32_t source, uint16_t glyph, uint16_t* advance, int16_t* sideBearing) {
  return ReadMetrics(source, kHhea, kHmtx, horizontalMetricCount_, glyph, advance, sideBearing);
}

int GTTFontReader::GetVerticalMetrics(uint32_t source, uint16_t glyph, uint16_t* advance, int16_t* sideBearing) {
  return ReadMetrics(source, kVhea, kVmtx, verticalMetricCount_, glyph, advance, sideBearing);
}

// ---- Ids ----

namespace {

void AddId(std::vector<int32_t>& ids, int32_t id) {
  // Ids stay unique: adding one already present does nothing.
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

void RemoveId(std::vector<int32_t>& ids, int32_t id) { ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end()); }

}  // namespace

void GTTFontReader::AddSaveRequester(int32_t id) { AddId(saveRequesters_, id); }
void GTTFontReader::RemoveSaveRequester(int32_t id) { RemoveId(saveRequesters_, id); }
int GTTFontReader::HasSaveRequester(int32_t id) const {
  return std::find(saveRequesters_.begin(), saveRequesters_.end(), id) != saveRequesters_.end();
}
void GTTFontReader::AddOwner(int32_t id) { AddId(owners_, id); }
void GTTFontReader::RemoveOwner(int32_t id) { RemoveId(owners_, id); }

// ---- Persistence ----

template <typename Archive>
void GTTFontReader::Members(Archive& archive) {
  // Writing and reading share this order: version, stamp, key, loca format, both records, each
  // cached scalar's flag and value, then the two caches as typed references. The requester and
  // owner lists, prefetched_ and locked_ are not stored.
  archive.Version(ClassVersion());
  archive(stamp_, key_, locaFormat_);
  archive(record1_.flag, record1_.first, record1_.second, record1_.third);
  archive(record2_.flag, record2_.first, record2_.second, record2_.third);
  archive(glyphCount_.flag, glyphCount_.value, typoDescender_.flag, typoDescender_.value);
  archive(horizontalMetricCount_.flag, horizontalMetricCount_.value, verticalMetricCount_.flag,
          verticalMetricCount_.value);
  MStored::TypedRef<GTTTableCache>(archive, tableCache_);
  MStored::TypedRef<GGlyphCache>(archive, glyphCache_);
}

RW_STORED_MEMBERS_DEFINE(GTTFontReader, MPersistentObject)
