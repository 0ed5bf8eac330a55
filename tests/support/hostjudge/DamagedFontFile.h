// A TrueType file with its glyph offsets ("loca") damaged in one of the
// ways a file is damaged on a disk: the table's length in the directory cut
// to nothing or short of an entry, the offsets zeroed, the offsets in the
// wrong order, the offsets beyond the glyph data. Each leaves the file's
// other tables as they were, so that only the glyph offsets are wrong.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qvtest {

enum class LocaDamage { kLengthZero, kOneEntryShort, kZeros, kBackwards, kPastTheGlyphs };

struct LocaDamageCase {
  const char* what;
  LocaDamage damage;
};
inline constexpr LocaDamageCase kLocaDamages[] = {
    {"a loca of length 0", LocaDamage::kLengthZero},
    {"a loca one entry short", LocaDamage::kOneEntryShort},
    {"a loca of zeros", LocaDamage::kZeros},
    {"a loca whose offsets run backwards", LocaDamage::kBackwards},
    {"a loca beyond the glyph data", LocaDamage::kPastTheGlyphs},
};

inline std::vector<uint8_t> ReadFontFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file with its loca damaged; empty when the file has no loca, glyf or
// head.
inline std::vector<uint8_t> DamageLoca(std::vector<uint8_t> file, LocaDamage damage) {
  const auto u16 = [&](size_t at) { return static_cast<uint32_t>(file[at] << 8 | file[at + 1]); };
  const auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
  const auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  // The directory entry of a table: where it keeps its offset (its length
  // follows).
  const auto entry = [&](const char* tag) -> size_t {
    if (file.size() < 12) return 0;
    const size_t tables = u16(4);
    for (size_t at = 12; at + 16 <= file.size() && at < 12 + 16 * tables; at += 16)
      if (std::memcmp(&file[at], tag, 4) == 0) return at + 8;
    return 0;
  };
  const size_t loca = entry("loca"), glyf = entry("glyf"), head = entry("head");
  if (loca == 0 || glyf == 0 || head == 0) return {};
  const uint32_t at = u32(loca), length = u32(loca + 4), glyfLength = u32(glyf + 4);
  const bool longOffsets = u16(u32(head) + 50) == 1;
  const uint32_t width = longOffsets ? 4 : 2;
  const uint32_t count = length / width;
  const auto offset = [&](uint32_t i) { return longOffsets ? u32(at + 4 * i) : 2 * u16(at + 2 * i); };
  const auto setOffset = [&](uint32_t i, uint32_t v) {
    if (longOffsets) {
      put32(at + 4 * i, v);
    } else {
      file[at + 2 * i] = static_cast<uint8_t>(v / 2 >> 8);
      file[at + 2 * i + 1] = static_cast<uint8_t>(v / 2);
    }
  };
  switch (damage) {
    case LocaDamage::kLengthZero:
      put32(loca + 4, 0);
      break;
    case LocaDamage::kOneEntryShort:
      put32(loca + 4, length - width);
      break;
    case LocaDamage::kZeros:
      std::memset(&file[at], 0, length);
      break;
    case LocaDamage::kBackwards: {
      std::vector<uint32_t> offsets;
      for (uint32_t i = 0; i < count; ++i) offsets.push_back(offset(i));
      for (uint32_t i = 0; i < count; ++i) setOffset(i, offsets[count - 1 - i]);
      break;
    }
    case LocaDamage::kPastTheGlyphs:
      // Every glyph moved past the data by the data's length (the short
      // form holds at most 131070).
      for (uint32_t i = 0; i < count; ++i)
        setOffset(i, longOffsets ? offset(i) + glyfLength : std::min<uint32_t>(offset(i) + glyfLength, 131070));
      break;
  }
  return file;
}

// A TrueType file with one table's bytes damaged, its place and length in
// the directory left as they were: zeroed, or overwritten with random
// bytes (the same bytes for the same seed).
enum class TableDamage { kZeros, kRandom };

struct TableDamageCase {
  const char* what;
  const char* tag;
  TableDamage damage;
};
inline constexpr TableDamageCase kTableDamages[] = {
    {"glyph outlines (glyf) zeroed", "glyf", TableDamage::kZeros},
    {"glyph outlines (glyf) random", "glyf", TableDamage::kRandom},
    {"horizontal metrics (hmtx) zeroed", "hmtx", TableDamage::kZeros},
    {"horizontal metrics (hmtx) random", "hmtx", TableDamage::kRandom},
    {"horizontal header (hhea) zeroed", "hhea", TableDamage::kZeros},
    {"horizontal header (hhea) random", "hhea", TableDamage::kRandom},
};

// The file with the table's bytes damaged; empty when it has no such table.
inline std::vector<uint8_t> DamageTable(std::vector<uint8_t> file, const char* tag, TableDamage damage,
                                        uint32_t seed = 1) {
  const auto u16 = [&](size_t at) { return static_cast<uint32_t>(file[at] << 8 | file[at + 1]); };
  const auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
  if (file.size() < 12) return {};
  const size_t tables = u16(4);
  for (size_t at = 12; at + 16 <= file.size() && at < 12 + 16 * tables; at += 16) {
    if (std::memcmp(&file[at], tag, 4) != 0) continue;
    const size_t from = u32(at + 8), length = u32(at + 12);
    if (from > file.size() || length > file.size() - from) return {};
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = from; i < from + length; ++i) {
      state = state * 1664525u + 1013904223u;
      file[i] = damage == TableDamage::kZeros ? 0 : static_cast<uint8_t>(state >> 24);
    }
    return file;
  }
  return {};
}

}  // namespace qvtest
