// GRasterOperationCodes: the ternary raster-operation codes the page
// filters and the generators name, each named once here. Bit
// (4 P + 2 S + D) of a code is its result for pattern (brush) bit P,
// source (image) bit S and destination (page) bit D.
#pragma once

#include <cstdint>

namespace GRasterOperationCodes {

// The source replaces the page: how images are drawn, and the operation a
// PostScript procset starts with.
inline constexpr uint8_t kSourceCopy = 0xCC;  // 204
// The page stays as it is: nothing is drawn.
inline constexpr uint8_t kLeaveThePage = 0xAA;  // 170
// The pattern alone: a frame's.
inline constexpr uint8_t kPatternCopy = 0xF0;  // 240
// The source or the pattern, whichever inks: the printer's own after its
// reset, in force at a page's start.
inline constexpr uint8_t kSourceOrPattern = 0xFC;  // 252
// The source or the page, and the source and the page: a two-colour image
// drawn in two passes (white where it paints, then its colours there).
inline constexpr uint8_t kSourceOrPage = 0xEE;   // 238
inline constexpr uint8_t kSourceAndPage = 0x88;  // 136
// The pattern or the page, and the pattern and the page: a tile with white
// under a transparent pattern copy painted in two passes (its mask turns
// the painted pixels white, then its colours go there).
inline constexpr uint8_t kPatternOrPage = 0xFA;   // 250
inline constexpr uint8_t kPatternAndPage = 0xA0;  // 160

}  // namespace GRasterOperationCodes
