// The pieces of a PNG file the judges' pictures are written with: a 32-bit
// big-endian number, a chunk (its length, type, data and CRC), and the
// file's end: its filtered rows deflated as its data, then its end chunk.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>

namespace qvtest {

inline void PngPut32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

inline void PngChunk(std::string& png, const char* type, const std::string& data) {
  PngPut32(png, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  png += body;
  PngPut32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

inline void PngDataAndEnd(std::string& png, const std::string& rows) {
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
            static_cast<uLong>(rows.size()), 6);
  packed.resize(size);
  PngChunk(png, "IDAT", packed);
  PngChunk(png, "IEND", "");
}

}  // namespace qvtest
