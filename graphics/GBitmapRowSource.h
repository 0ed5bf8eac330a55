// GBitmapRowSource: the rows of an image that is decoded as it is read
// instead of being held whole. A streamed bitmap body (GBitmapImp) asks it
// for its rows a band at a time, top to bottom, and keeps only the band it
// is reading; a row asked above the band starts the decoding again from the
// top. Whoever makes the source (the host's PNG reader) learns from it of
// damage found in the pixels; rows from the damage on are never delivered.
#pragma once

#include <cstdint>

class GBitmapRowSource {
 public:
  // Rows first to first + count - 1 of the image, each pitch bytes after the
  // one before, in the layout of the body's description.
  struct Band {
    const uint8_t* rows = nullptr;
    uint64_t pitch = 0;
    int32_t first = 0;
    int32_t count = 0;  // 0: no more rows (the image's end, or damage)
  };

  GBitmapRowSource() = default;
  GBitmapRowSource(const GBitmapRowSource&) = delete;
  GBitmapRowSource& operator=(const GBitmapRowSource&) = delete;
  virtual ~GBitmapRowSource();

  // The band after the last one, the first after Restart. It stays valid
  // until the next call of either.
  virtual Band NextBand() = 0;
  // Starts again at the image's top row.
  virtual void Restart() = 0;
};
