/*
 * Puts together the sfnt block of a TrueType download from one reader and source. Choose turns a
 * language's table list into a plan of entries and lengths without reading any bytes. Assemble
 * then reads each planned table whole through Table, drops or rejects the ones it cannot read, and
 * writes the offset table and directory. GTTSfnt::Block joins the directory with the padded bytes
 * of every table not sent outside. GlyphOf and Outline reach glyph indices and outline bytes
 * through the same reader and source.
 */
#include "graphics/GTTSubset.h"

#include <algorithm>
#include <memory>

#include "graphics/GByteBuffer.h"

namespace {

// Rounds up to a multiple of 4, for example 13 to 16, while 16 stays 16.
uint32_t SubsetPadded(uint64_t length) { return static_cast<uint32_t>((length + 3) & ~uint64_t{3}); }

}  // namespace

void GTTAppend16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void GTTAppend32(std::vector<uint8_t>& out, uint32_t value) {
  GTTAppend16(out, value >> 16);
  GTTAppend16(out, value & 0xFFFF);
}

// ---- GTTSfntPlan, GTTSfnt ----

uint64_t GTTSfntPlan::BlockSize() const {
  // The 12-byte offset table plus one 16-byte entry per table; kNoBytes and kOutside entries add
  // no data to the block.
  uint64_t size = 12 + 16ull * entries.size();
  for (const Entry& e : entries)
    if (e.table.use != GTTSfntTable::kOutside && e.table.use != GTTSfntTable::kNoBytes) size += SubsetPadded(e.length);
  return size;
}

uint32_t GTTSfntPlan::LongestTable() const {
  uint32_t longest = 0;
  // Entries sent outside count here too.
  for (const Entry& e : entries) longest = std::max(longest, e.length);
  return longest;
}

std::vector<uint8_t> GTTSfnt::Block() const {
  std::vector<uint8_t> block = directory;
  for (const Table& t : tables) {
    if (t.outside) continue;
    block.insert(block.end(), t.bytes.begin(), t.bytes.end());
    // Zero padding keeps the next table 4-aligned, so a 5-byte table gets 3 zeros.
    block.insert(block.end(), SubsetPadded(t.bytes.size()) - t.bytes.size(), 0);
  }
  return block;
}

uint64_t GTTSfnt::BlockSize() const {
  uint64_t size = directory.size();
  for (const Table& t : tables)
    if (!t.outside) size += SubsetPadded(t.bytes.size());
  return size;
}

const std::vector<uint8_t>& GTTSfnt::BytesOf(GTTTable::Index table) const {
  // A static empty vector keeps the returned reference valid after the call.
  static const std::vector<uint8_t> kNone;
  for (const Table& t : tables)
    if (t.table == table) return t.bytes;
  return kNone;
}

// ---- Tables ----

uint32_t GTTSubset::Length(GTTTable::Index table) const {
  return reader_ != nullptr ? reader_->GetTableSize(source_, table) : 0;
}

bool GTTSubset::HasAll(std::initializer_list<GTTTable::Index> tables) const {
  for (GTTTable::Index table : tables)
    if (Length(table) == 0) return false;
  return true;
}

std::vector<uint8_t> GTTSubset::Table(GTTTable::Index table) const {
  if (reader_ == nullptr) return {};
  std::unique_ptr<GByteBuffer> buffer;
  const uint32_t n = reader_->GetTable(source_, table, cacheFlag_, buffer);
  // A buffer shorter than the count the reader reported is treated as unreadable and gives an
  // empty result.
  if (n == 0 || buffer == nullptr || buffer->GetData() == nullptr || buffer->GetLength() < n) return {};
  return std::vector<uint8_t>(buffer->GetData(), buffer->GetData() + n);
}

GTTSfntPlan GTTSubset::Choose(std::span<const GTTSfntTable> list) const {
  GTTSfntPlan plan;
  for (const GTTSfntTable& t : list) {
    if (t.use == GTTSfntTable::kNoBytes) {
      plan.entries.push_back({t, 0});
      continue;
    }
    const uint32_t length = Length(t.table);
    // Only kIfPresent tables drop out here; kRequired and kAlways stay with length 0 and are
    // settled in Assemble.
    if (length == 0 && t.use == GTTSfntTable::kIfPresent) continue;
    plan.entries.push_back({t, length});
  }
  return plan;
}

uint32_t GTTSubset::Checksum(const uint8_t* bytes, size_t length) {
  uint32_t sum = 0;
  for (size_t at = 0; at < length; at += 4) {
    uint32_t word = 0;
    // A short last word is padded with zeros, so bytes 01 02 03 give 0x01020300; the sum wraps
    // modulo 2^32.
    for (size_t k = 0; k < 4; ++k) word = word << 8 | (at + k < length ? bytes[at + k] : 0);
    sum += word;
  }
  return sum;
}

uint32_t GTTSubset::TableChecksum(GTTTable::Index table, const std::vector<uint8_t>& bytes) {
  if (table != GTTTable::kHead || bytes.size() < 12) return Checksum(bytes.data(), bytes.size());
  // The font's checksum adjustment (head bytes 8 to 11) counts as 0 in
  // the checksum of "head".
  std::vector<uint8_t> zeroed = bytes;
  std::fill(zeroed.begin() + 8, zeroed.begin() + 12, 0);
  return Checksum(zeroed.data(), zeroed.size());
}

bool GTTSubset::Assemble(const GTTSfntPlan& plan, const GTTSfntOptions& options, GTTSfnt& out) const {
  out = GTTSfnt();
  // The entries that stay, with their bytes: a table the font cannot give
  // whole is missing.
  struct Chosen {
    GTTSfntTable table;
    std::vector<uint8_t> bytes;
  };
  std::vector<Chosen> chosen;
  for (const GTTSfntPlan::Entry& e : plan.entries) {
    std::vector<uint8_t> bytes;
    // A kAlways table with no bytes stays in the list and gets a directory entry of length 0 at
    // the current offset.
    if (e.table.use != GTTSfntTable::kNoBytes && e.length != 0) bytes = Table(e.table.table);
    if (bytes.empty()) {
      if (e.table.use == GTTSfntTable::kRequired) return false;
      if (e.table.use == GTTSfntTable::kIfPresent) continue;
    }
    chosen.push_back({e.table, std::move(bytes)});
  }
  const uint32_t count = static_cast<uint32_t>(chosen.size());
  uint32_t power = 0;
  while ((2u << power) <= count) ++power;
  const uint32_t searchRange = 16u << power;
  std::vector<uint8_t>& d = out.directory;
  GTTAppend32(d, 0x00010000);
  GTTAppend16(d, count);
  GTTAppend16(d, searchRange);
  GTTAppend16(d, power);
  GTTAppend16(d, 16 * count - searchRange);
  // Table data starts right after the directory, and each table's offset advances by its padded
  // length. Tables sent outside, which are listed last, get offsets that follow the block.
  uint32_t offset = 12 + 16 * count;
  for (const Chosen& c : chosen) {
    GTTAppend32(d, GTTTable::TagOf(c.table.table));
    if (c.table.use == GTTSfntTable::kNoBytes) {
      GTTAppend32(d, 0);
      GTTAppend32(d, 0);
      GTTAppend32(d, 0);
      continue;
    }
    const uint32_t n = static_cast<uint32_t>(c.bytes.size());
    GTTAppend32(d, options.checksums ? TableChecksum(c.table.table, c.bytes) : 0);
    GTTAppend32(d, offset);
    GTTAppend32(d, options.paddedLengths ? SubsetPadded(n) : n);
    offset += SubsetPadded(n);
  }
  for (Chosen& c : chosen) {
    if (c.table.use == GTTSfntTable::kNoBytes) continue;
    // kNoBytes entries are left out here; the outside flag marks the tables that Block skips.
    out.tables.push_back({c.table.table, c.table.use == GTTSfntTable::kOutside, std::move(c.bytes)});
  }
  return true;
}

// ---- Glyphs ----

uint16_t GTTSubset::GlyphOf(uint16_t code, int32_t encoding) const {
  return reader_ != nullptr ? reader_->GetGlyphIndex(source_, 0, code, encoding) : 0;
}

std::vector<uint8_t> GTTSubset::Outline(uint16_t glyph, uint32_t limit) const {
  if (reader_ == nullptr) return {};
  std::unique_ptr<GByteBuffer> data;
  const uint32_t n = reader_->GetGlyphData(source_, cacheFlag_, glyph, data);
  // An outline longer than limit, or one the reader reports longer than its buffer holds, gives an
  // empty result, so only that glyph goes without an outline.
  if (n == 0 || n > limit || data == nullptr || data->GetData() == nullptr || data->GetLength() < n) return {};
  return std::vector<uint8_t>(data->GetData(), data->GetData() + n);
}
