// The mark every page of a judged document carries, and its reader. Near
// the page's top left corner, inside every language's printable area, a
// solid anchor square; from it along the page's x axis a row of small
// squares, each flush with the anchor's top (a 1 bit) or its bottom (a 0
// bit), giving the page number (8 bits, lowest first) and an even parity
// bit; the row ends in an arrowhead. On a rendered side the row's direction
// gives the page's turn, the squares' spacing its scale and the anchor's
// corner its position. It is drawn with the thinnest pen and a solid
// brush, in black. It reads on a 100-dpi rendering of 16 pages a sheet
// and of a booklet of them, also where an n-up frame runs against the
// arrowhead's tip; the document's own content keeps out of its zone (y
// above kClearBelow points on the page).
#pragma once

#include <string>
#include <vector>

#include "support/shared/GrayRaster.h"

namespace qvtest {

struct PageMark {
  // Page points.
  static constexpr double kX = 36, kY = 36;  // the anchor's top left corner
  static constexpr double kAnchor = 40;
  static constexpr double kBitWidth = 14, kBitHeight = 16;
  static constexpr double kPitch = 28;
  static constexpr double kFirstBit = kX + kAnchor + 14;
  static constexpr int kBits = 9;  // 8 of the number and the parity
  static constexpr double kArrowX = kFirstBit + kBits * kPitch;
  static constexpr double kArrowLength = 20;
  // The content of a page stays below this line.
  static constexpr double kClearBelow = 100;
  static constexpr int kLargestNumber = 255;

  // The page-file lines that draw the mark of page `number` (1-255): black,
  // solid, outlined with the thinnest pen, without clip.
  static std::string Lines(int number);
};

// A mark read from a side: the page, its turn (0, 90, 180, 270 as
// QuarterMap turns), the point of the sheet where the page's anchor corner
// (kX, kY) landed and the scale, in points of the upright side.
struct ReadMark {
  int number = 0;
  int turn = 0;
  double x = 0, y = 0;
  double scale = 0;
};

class PageMarkReader {
 public:
  // The marks of a side rendered at `dpi`, in the order of their anchors
  // (top to bottom, left to right).
  static std::vector<ReadMark> Read(const GrayRaster& side, int dpi);
};

}  // namespace qvtest
