// Reading a pattern tile's grain on a Letter page in portrait that the PCL
// interpreter printed at 600 dpi: the 16 x 16 tile the two-colour tile
// tests paint with, the dots a dot of the page is read as, and the share of
// an area that shows the tile at its own size.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "graphics/GRect.h"
#include "support/shared/Pcl5JobDriver.h"
#include "support/shared/PclInterpreter.h"

namespace qvtest {

// A 16 x 16 tile, a quarter of its pixels 1 and in no regular order, so
// that its grain enlarged twice matches no phase of it.
inline constexpr const char* kGrainTileHex = "2040100000008001080A16522000082030408000081080000440C14000008200";

// Whether the tile's pixel (x, y) is 1.
inline bool GrainTileBit(int x, int y) {
  const char c = kGrainTileHex[y * 4 + x / 4];
  const int nibble = c <= '9' ? c - '0' : c - 'A' + 10;
  return (nibble >> (3 - x % 4) & 1) != 0;
}

// The dots a dot of the page is read as: white (paper), black, or a mid
// gray (the red the tests paint with prints one).
enum class GrainDot { kWhite, kBlack, kMid };
inline GrainDot GrainDotOf(int gray) {
  return gray > 200 ? GrainDot::kWhite : gray < 50 ? GrainDot::kBlack : GrainDot::kMid;
}

// The dot of the Letter page in portrait at (x, y), dots at 600 dpi from
// the printable area's corner.
inline int LetterPageGray(const GrayPage& page, int x, int y) {
  return Pcl5LogicalSample(page, kPcl5LetterId, 0, 600, x, y);
}

// The share of the area's dots that show the tile at its size, its 0 bits
// as `zero` and its 1 bits as `one`, at the phase that shows it best.
inline double GrainTileShare(const GrayPage& page, const GRect& area, GrainDot zero, GrainDot one) {
  std::vector<GrainDot> dots;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) dots.push_back(GrainDotOf(LetterPageGray(page, x, y)));
  const int width = area.right - area.left;
  size_t best = 0;
  for (int py = 0; py < 16; ++py)
    for (int px = 0; px < 16; ++px) {
      size_t same = 0;
      for (size_t i = 0; i < dots.size(); ++i) {
        const int x = static_cast<int>(i) % width + px, y = static_cast<int>(i) / width + py;
        same += dots[i] == (GrainTileBit(x % 16, y % 16) ? one : zero) ? 1 : 0;
      }
      best = std::max(best, same);
    }
  return dots.empty() ? 0.0 : static_cast<double>(best) / static_cast<double>(dots.size());
}

// The mean gray of the area of the Letter page (-1 for an empty area).
inline int LetterMeanGray(const GrayPage& page, const GRect& area) {
  long sum = 0, count = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x, ++count) sum += LetterPageGray(page, x, y);
  return count > 0 ? static_cast<int>(sum / count) : -1;
}

}  // namespace qvtest
