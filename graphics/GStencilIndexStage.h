// GStencilIndexStage: the raster stage that turns the 1-bit rows of a
// stencil into rows of palette indices of 4 or 8 bits: each set bit becomes
// one index and each clear bit another, so that a stencil can index a
// palette larger than two entries (one that also holds a pattern's colours).
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/GRasterSource.h"

class GStencilIndexStage : public GRasterSource {
 public:
  // bits is 4 or 8; the indices are cut to it.
  GStencilIndexStage(uint8_t bits, uint8_t setIndex, uint8_t clearIndex);

  // Fails without a source, for a source that does not deliver 1-bit rows
  // and for another depth than 4 or 8.
  int32_t Start() override;
  int32_t ReadRow(uint8_t* buffer, int16_t& row, uint32_t& length, uint8_t& repeat, uint8_t& rowsCovered) override;
  uint32_t GetRowBytes() override { return rowBytes_; }
  void GetBounds(GRect& out) override;
  uint8_t GetBitsPerPixel() override { return bits_; }
  GPaletteTable* GetPalette() override { return nullptr; }

 private:
  uint8_t bits_;
  uint8_t set_;
  uint8_t clear_;
  uint32_t width_ = 0;
  std::unique_ptr<uint8_t[]> bitRow_;
  uint32_t bitRowBytes_ = 0;
};
