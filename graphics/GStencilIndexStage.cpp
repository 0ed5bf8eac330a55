/*
 * Turns the 1-bit rows of a source into rows of 4- or 8-bit palette indices, one index per pixel.
 * Start checks the source, sizes a scratch row for its bits and works out the output row size.
 * ReadRow then fills that scratch row from the source and expands it into the caller's buffer.
 * ReadRow yields length 0 until Start has succeeded once.
 */
#include "graphics/GStencilIndexStage.h"

#include <algorithm>
#include <cstring>

GStencilIndexStage::GStencilIndexStage(uint8_t bits, uint8_t setIndex, uint8_t clearIndex)
    : bits_(bits),
      set_(static_cast<uint8_t>(bits == 4 ? setIndex & 0x0F : setIndex)),
      clear_(static_cast<uint8_t>(bits == 4 ? clearIndex & 0x0F : clearIndex)) {}

int32_t GStencilIndexStage::Start() {
  started_ = 0;
  if (source_ == nullptr || (bits_ != 4 && bits_ != 8) || source_->GetBitsPerPixel() != 1) return 0;
  GRect bounds;
  source_->GetBounds(bounds);
  if (bounds.Width() <= 0) return 0;
  width_ = static_cast<uint32_t>(bounds.Width());
  // The scratch row is at least as wide as the source's rows and as the pixel count needs, for
  // example 2 bytes for a width of 10.
  bitRowBytes_ = std::max<uint32_t>(source_->GetRowBytes(), (width_ + 7) / 8);
  bitRow_ = std::make_unique<uint8_t[]>(bitRowBytes_);
  // Computed in 64 bits so that width times depth cannot overflow; a width of 5 at 4 bits gives
  // (20 + 7) / 8 = 3 bytes.
  rowBytes_ = static_cast<uint32_t>((static_cast<uint64_t>(width_) * bits_ + 7) / 8);
  started_ = 1;
  return 1;
}

void GStencilIndexStage::GetBounds(GRect& out) {
  if (source_ != nullptr)
    source_->GetBounds(out);
  else
    out = GRect();
}

int32_t GStencilIndexStage::ReadRow(uint8_t* buffer, int16_t& row, uint32_t& length, uint8_t& repeat,
                                    uint8_t& rowsCovered) {
  if (source_ == nullptr || bitRow_ == nullptr) {
    length = 0;
    return 0;
  }
  // Zeroing first makes bytes the source leaves unwritten read as clear pixels.
  std::memset(bitRow_.get(), 0, bitRowBytes_);
  const int32_t status = source_->ReadRow(bitRow_.get(), row, length, repeat, rowsCovered);
  if (length == 0) return status;
  // Pixels past the row's delivered bytes count as clear.
  const uint32_t pixels = std::min<uint32_t>(width_, length * 8);
  const auto bit = [&](uint32_t x) { return x < pixels && ((bitRow_[x / 8] >> (7 - x % 8)) & 1) != 0; };
  if (bits_ == 8) {
    for (uint32_t x = 0; x < width_; ++x) buffer[x] = bit(x) ? set_ : clear_;
  } else {
    std::memset(buffer, 0, rowBytes_);
    for (uint32_t x = 0; x < width_; ++x) {
      const uint8_t index = bit(x) ? set_ : clear_;
      // Even pixels go in the high nibble and odd pixels in the low one: pixel 0 set with index 3
      // and pixel 1 clear with index 5 give 0x35.
      buffer[x / 2] |= x % 2 == 0 ? static_cast<uint8_t>(index << 4) : index;
    }
  }
  length = rowBytes_;
  return status;
}
