// GTTSubset: a TrueType face cut down for a download to the printer, the
// step that every printer language's TrueType download shares. It chooses
// the tables a download carries and puts them together as an sfnt (offset
// table, table directory, table data), gives the outline bytes of each
// glyph the text needs, and walks a composite glyph down to the components
// that must go with it. A glyph the font cannot give whole (its offsets
// outside the glyph data, its bytes cut short, or longer than the language
// can carry) goes without outline: a damaged glyph costs that glyph alone.
// Each language keeps only its framing: the segments of a PCL soft font
// header, the font header pieces of PCL XL, the strings of a Type 42 font.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "graphics/GTTFontReader.h"
#include "graphics/GTTTable.h"

// Big-endian words appended to bytes, as an sfnt and the languages'
// download headers carry them.
void GTTAppend16(std::vector<uint8_t>& out, uint32_t value);
void GTTAppend32(std::vector<uint8_t>& out, uint32_t value);

// The tables of a download, as the language lists them: the table and how
// it is carried.
struct GTTSfntTable {
  // How a listed table is carried.
  enum Use : uint8_t {
    kIfPresent = 0,  // an entry when the font has the table
    kRequired = 1,   // an entry; the sfnt cannot be made without the table
    kAlways = 2,     // an entry even when the font lacks the table (length 0)
    kNoBytes = 3,    // an entry without bytes: offset, length and checksum 0
    kOutside = 4,    // an entry whose bytes the language sends elsewhere,
                     // after the block (listed last)
  };
  GTTTable::Index table;
  Use use;
};

// How the table directory is written.
struct GTTSfntOptions {
  bool checksums = true;       // each entry's checksum, or 0
  bool paddedLengths = false;  // each entry's length rounded up to 4
};

// The tables chosen from a list, with the lengths the font gives them,
// before any is read.
struct GTTSfntPlan {
  struct Entry {
    GTTSfntTable table;
    uint32_t length = 0;
  };
  std::vector<Entry> entries;
  // The bytes of the block: offset table, directory and the padded data of
  // every table not sent outside.
  uint64_t BlockSize() const;
  // The longest table of the plan.
  uint32_t LongestTable() const;
};

// The tables put together: the offset table and directory, then each
// table's bytes in directory order (entries without bytes not among them).
struct GTTSfnt {
  struct Table {
    GTTTable::Index table;
    bool outside = false;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> directory;  // offset table (12 bytes) and entries
  std::vector<Table> tables;
  // The block: directory, then each table not sent outside, padded to 4.
  std::vector<uint8_t> Block() const;
  uint64_t BlockSize() const;
  // A table's bytes (empty when it is not among them).
  const std::vector<uint8_t>& BytesOf(GTTTable::Index table) const;
};

class GTTSubset {
 public:
  // Reads through the reader (the caller locks it where it shares it);
  // cacheFlag is handed to the reader's table and glyph reads.
  GTTSubset(GTTFontReader* reader, uint32_t source, int32_t cacheFlag = 0)
      : reader_(reader), source_(source), cacheFlag_(cacheFlag) {}

  explicit operator bool() const { return reader_ != nullptr; }
  GTTFontReader* Reader() const { return reader_; }
  uint32_t Source() const { return source_; }

  // ---- Tables ----
  // The table's length; 0 when the font lacks it.
  uint32_t Length(GTTTable::Index table) const;
  // Whether the font has every one of the tables.
  bool HasAll(std::initializer_list<GTTTable::Index> tables) const;
  // The whole table; empty when the font lacks it or cannot give it whole.
  std::vector<uint8_t> Table(GTTTable::Index table) const;
  // The listed tables the download carries and their lengths.
  GTTSfntPlan Choose(std::span<const GTTSfntTable> list) const;
  // Reads the plan's tables and writes the directory: a table that cannot
  // be read whole counts as missing (no entry, or an entry of length 0 for
  // one carried always); false, with out emptied, when a required one is
  // missing.
  bool Assemble(const GTTSfntPlan& plan, const GTTSfntOptions& options, GTTSfnt& out) const;
  // The checksum of a table's bytes (big-endian words, zeros after the end).
  static uint32_t Checksum(const uint8_t* bytes, size_t length);
  // The checksum a directory entry gives the table: for "head", with the
  // font's checksum adjustment taken as 0.
  static uint32_t TableChecksum(GTTTable::Index table, const std::vector<uint8_t>& bytes);

  // ---- Glyphs ----
  // The glyph of a character code in the encoding; 0 when it has none.
  uint16_t GlyphOf(uint16_t code, int32_t encoding) const;
  // The face's codes of the encoding mapped to glyphs, the subtable chosen
  // once for many codes; GlyphOf gives the same glyph code by code.
  GTTCharacterMap CharacterMap(int32_t encoding) const { return GTTCharacterMap(reader_, source_, encoding); }
  // The glyph's outline bytes: empty for a glyph without outline, one the
  // font cannot give whole, or one longer than limit bytes.
  std::vector<uint8_t> Outline(uint16_t glyph, uint32_t limit = UINT32_MAX) const;
  // For a composite outline, visit(component) for each of its components
  // in order; nothing for a simple glyph, for a record past the bytes' end
  // or at depth kMaxComponentDepth (how deep the reader follows nested
  // composites), so that a self-referring composite ends. The caller
  // sends a component's own components at depth + 1.
  template <typename Visit>
  static void ForEachComponent(const std::vector<uint8_t>& outline, int depth, Visit&& visit);

 private:
  GTTFontReader* reader_;
  uint32_t source_;
  int32_t cacheFlag_;
};

template <typename Visit>
void GTTSubset::ForEachComponent(const std::vector<uint8_t>& outline, int depth, Visit&& visit) {
  uint16_t contours = 0;
  const uint32_t length = static_cast<uint32_t>(outline.size());
  if (depth >= GTTFontReader::kMaxComponentDepth || !GTTReadU16(outline.data(), length, 0, contours) ||
      static_cast<int16_t>(contours) >= 0)
    return;
  GTTFontReader::ForEachComponent(outline.data(), length, [&visit](uint16_t component) {
    visit(component);
    return true;
  });
}
