// GTTTable: the names of the TrueType tables the font code reads and sends.
// Each table has an index, its slot in a reader's table cache (stored with
// fonts that travel with spooled jobs, so the order never changes), and
// its four-byte tag as the font's table directory holds it. The reader,
// the subsetting step and every language's download path name tables
// only through this vocabulary.
#pragma once

#include <cstdint>

struct GTTTable {
  enum Index : uint32_t {
    kCmap = 0,
    kHead = 1,
    kGlyf = 2,
    kLoca = 3,
    kMaxp = 4,
    kMort = 5,
    kName = 6,
    kOS2 = 7,
    kPost = 8,
    kCvt = 9,
    kEdt0 = 10,
    kEdt1 = 11,
    kCryp = 12,
    kFpgm = 13,
    kGdir = 14,
    kHdmx = 15,
    kHhea = 16,
    kHmtx = 17,
    kVhea = 18,
    kVmtx = 19,
    kKern = 20,
    kLtsh = 21,
    kGsub = 22,
    kPrep = 23,
    kPclt = 24,
  };
  static constexpr uint32_t kCount = 25;

  // The tag of four characters, first character in the high byte.
  static constexpr uint32_t Tag(const char (&name)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(name[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(name[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(name[2])) << 8 | static_cast<uint8_t>(name[3]);
  }
  // The four characters of each table's tag, by index.
  static constexpr char kNames[kCount][5] = {"cmap", "head", "glyf", "loca", "maxp", "mort", "name", "OS/2", "post",
                                             "cvt ", "edt0", "edt1", "cryp", "fpgm", "gdir", "hdmx", "hhea", "hmtx",
                                             "vhea", "vmtx", "kern", "LTSH", "GSUB", "prep", "PCLT"};
  // The table's tag; 0 for an index past the list.
  static constexpr uint32_t TagOf(uint32_t index) { return index < kCount ? Tag(kNames[index]) : 0; }
  // The table's four characters (not terminated in the directory, here
  // terminated); "" for an index past the list.
  static constexpr const char* NameOf(uint32_t index) { return index < kCount ? kNames[index] : ""; }
};
