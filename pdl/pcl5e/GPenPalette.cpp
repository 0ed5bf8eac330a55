/*
 * Keeps the table of downloaded patterns: lookups of a gray pattern by its interval and of a
 * pattern id's palette and colours, and a circular allocator that empties each slot it hands out.
 */
#include "pdl/pcl5e/GPenPalette.h"

GPenPalette::GPenPalette() = default;

int GPenPalette::FindGray(uint8_t gray) const {
  // Scans in index order, so when intervals overlap the lowest index wins.
  for (int i = 0; i < kEntryCount; ++i) {
    const Entry& entry = entries_[i];
    if (entry.kind == kGrayPattern && entry.low <= gray && gray < entry.high) return i;
  }
  return -1;
}

int GPenPalette::Allocate() {
  const int index = next_;
  entries_[index] = Entry();
  // Wraps from 255 back to 0, so the 257th allocation reuses index 0; the high-water mark stops at
  // 256.
  next_ = static_cast<uint16_t>((next_ + 1) % kEntryCount);
  if (highWater_ < kEntryCount) ++highWater_;
  return index;
}

void GPenPalette::SetEntry(int index, const Entry& entry) {
  if (index >= 0 && index < kEntryCount) entries_[index] = entry;
}

const GPaletteTable* GPenPalette::GetColours(int patternId) const {
  // Pattern ids count from 1, so id 1 reads entry 0 and id 256 reads entry 255.
  return patternId >= 1 && patternId <= kEntryCount ? entries_[patternId - 1].colours.get() : nullptr;
}

uint8_t GPenPalette::GetPalette(int patternId) const {
  return patternId >= 1 && patternId <= kEntryCount ? entries_[patternId - 1].palette : 0;
}
