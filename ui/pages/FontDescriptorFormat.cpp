/*
 * Reads and writes little-endian 16- and 32-bit integers in byte buffers, maps numeric codes to
 * symbol-set numbers, and adds or strips the " -Bd" and " -It" style suffixes of font names. Each
 * reader and writer touches exactly 2 or 4 bytes at the pointer, so the caller must supply that
 * many.
 */
#include "ui/pages/FontDescriptorFormat.h"

#include <cstring>
#include <string>

namespace fontdescriptor {

// Byte 0 is the low byte: {0x34, 0x12} reads 0x1234, and {0xFF, 0xFF} reads -1 through the
// uint16_t cast.
int16_t ReadInt16(const uint8_t* at) { return static_cast<int16_t>(static_cast<uint16_t>(at[0] | (at[1] << 8))); }

int32_t ReadInt32(const uint8_t* at) {
  const uint32_t v = static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
                     (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
  return static_cast<int32_t>(v);
}

void WriteInt16(uint8_t* at, int16_t value) {
  const auto v = static_cast<uint16_t>(value);
  at[0] = static_cast<uint8_t>(v);
  // The low byte is written first, mirroring ReadInt16.
  at[1] = static_cast<uint8_t>(v >> 8);
}

void WriteInt32(uint8_t* at, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Several codes share one result, and any code not listed maps to 0.
int32_t SymbolSetOfCode(int code) {
  switch (code) {
    case 5:
      return 3;
    case 6:
      return 53;
    case 7:
      return 55;
    case 8:
      return 54;
    case 51:
    case 52:
    case 53:
    case 54:
    case 58:
    case 214:
      return 9;
    case 55:
    case 153:
    case 211:
      return 7;
    case 56:
    case 215:
      return 12;
    case 57:
    case 213:
      return 8;
    case 101:
    case 102:
    case 106:
    case 107:
    case 210:
      return 4;
    case 103:
    case 208:
      return 5;
    case 105:
    case 152:
    case 212:
      return 6;
    case 108:
    case 151:
    case 209:
      return 14;
    case 201:
      return 15;
    case 202:
      return 17;
    case 203:
      return 18;
    case 204:
      return 19;
    case 205:
      return 21;
    case 206:
      return 23;
    case 207:
      return 16;
    case 216:
      return 22;
    case 217:
      return 20;
    default:
      return 0;
  }
}

RWCString AppendStyleSuffix(const RWCString& name, int weight, int italic) {
  RWCString out = name;
  // The bold suffix comes before the italic one, so a bold italic "Arial" becomes "Arial -Bd -It".
  if (weight >= kBoldWeight) out = RWCString::ConcatText(out, " -Bd");
  if (italic != 0) out = RWCString::ConcatText(out, " -It");
  return out;
}

RWCString StripStyleSuffix(const RWCString& name) {
  // The texts are cut at their first zero, as a C text would be.
  std::string text(name.Data(), std::strlen(name.Data()));
  for (const char* suffix : {" -Bd", " -It"}) {
    // Each suffix cuts the text at its first occurrence, wherever that is. Both "Arial -Bd -It"
    // and "Arial -It" become "Arial", and "A -Bdx" becomes "A".
    const size_t at = text.find(suffix);
    if (at != std::string::npos) text.resize(at);
  }
  return RWCString(text.data(), text.size());
}

}  // namespace fontdescriptor
