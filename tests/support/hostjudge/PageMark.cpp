#include "support/hostjudge/PageMark.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace qvtest {

namespace {

std::string Number(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// The number's bits, lowest first, then the parity that makes the count
// of ones even.
std::vector<int> Bits(int number) {
  std::vector<int> bits;
  int ones = 0;
  for (int i = 0; i + 1 < PageMark::kBits; ++i) {
    bits.push_back((number >> i) & 1);
    ones += bits.back();
  }
  bits.push_back(ones & 1);
  return bits;
}

struct Direction {
  int turn;
  double dx, dy;  // the page's x axis on the side
  double ex, ey;  // its y axis
};

constexpr Direction kDirections[] = {
    {0, 1, 0, 0, 1}, {90, 0, -1, 1, 0}, {180, -1, 0, 0, -1}, {270, 0, 1, -1, 0}};

// Whether the side is dark through most of a patch across the row, where
// the arrowhead's base lies: 3 to 9 points past its base edge (the arrow
// is 34 to 22 points high there) and 8 points either side of the row's
// middle line, in page points scaled by `unit` (side pixels a point) from
// `along` past the anchor's centre (cx, cy).
bool ArrowInk(const GrayRaster& side, double cx, double cy, const Direction& d, double along, double unit) {
  const double halfAlong = 3 * unit, halfAcross = 8 * unit;
  const double px = cx + along * d.dx, py = cy + along * d.dy;
  const double halfX = d.dx != 0 ? halfAlong : halfAcross, halfY = d.dx != 0 ? halfAcross : halfAlong;
  int dark = 0, all = 0;
  for (int y = static_cast<int>(std::ceil(py - halfY)); y <= static_cast<int>(std::floor(py + halfY)); ++y)
    for (int x = static_cast<int>(std::ceil(px - halfX)); x <= static_cast<int>(std::floor(px + halfX)); ++x)
      ++all, dark += side.Dark(x, y) ? 1 : 0;
  return all > 0 && dark * 5 >= all * 4;
}

// The blob read as a mark's anchor, in one direction; false when the row
// is not there.
bool ReadRow(const GrayRaster& side, const InkBlob& anchor, const std::vector<InkBlob>& blobs, const Direction& d,
             int* number, double* spacing) {
  const double a = (anchor.Width() + anchor.Height()) / 2.0;
  const double cx = (anchor.left + anchor.right) / 2.0, cy = (anchor.top + anchor.bottom) / 2.0;
  struct Near {
    double along, perp;
    const InkBlob* blob;
  };
  std::vector<Near> row;
  const double reach = (PageMark::kArrowX + PageMark::kArrowLength + 10 - PageMark::kX - PageMark::kAnchor / 2) /
                       PageMark::kAnchor * a;
  for (const InkBlob& b : blobs) {
    if (&b == &anchor) continue;
    const double bx = (b.left + b.right) / 2.0 - cx, by = (b.top + b.bottom) / 2.0 - cy;
    const double along = bx * d.dx + by * d.dy, perp = bx * d.ex + by * d.ey;
    if (along > 0.5 * a && along <= reach && std::abs(perp) <= 0.75 * a) row.push_back({along, perp, &b});
  }
  if (static_cast<int>(row.size()) < PageMark::kBits) return false;
  std::sort(row.begin(), row.end(), [](const Near& l, const Near& r) { return l.along < r.along; });
  const double pitch = PageMark::kPitch / PageMark::kAnchor * a;
  const double first = (PageMark::kFirstBit + PageMark::kBitWidth / 2 - PageMark::kX - PageMark::kAnchor / 2) /
                       PageMark::kAnchor * a;
  int value = 0, ones = 0;
  for (int i = 0; i < PageMark::kBits; ++i) {
    const Near& n = row[i];
    const double expected = i == 0 ? first : row[i - 1].along + pitch;
    if (std::abs(n.along - expected) > 0.35 * a) return false;
    const double lengthAlong = d.dx != 0 ? n.blob->Width() : n.blob->Height();
    const double lengthAcross = d.dx != 0 ? n.blob->Height() : n.blob->Width();
    if (lengthAlong < 0.12 * a || lengthAlong > 0.7 * a || lengthAcross < 0.15 * a || lengthAcross > 0.75 * a)
      return false;
    if (std::abs(n.perp) < 0.1 * a) return false;
    const int bit = n.perp < 0 ? 1 : 0;
    ones += bit;
    if (i + 1 < PageMark::kBits) value |= bit << i;
  }
  if ((ones & 1) != 0 || value == 0) return false;
  // The squares' spacing, which neither an outline nor the rounding of one
  // patch's edges changes much.
  const double measured = (row[PageMark::kBits - 1].along - row[0].along) / (PageMark::kBits - 1);
  // The row ends in the arrowhead: a patch of its own one pitch past the
  // last square, or, where other ink touches its tip (an n-up frame round
  // a page hardly wider than its mark, a pixel past the tip when the page
  // is shrunk), the arrow's ink where the squares' spacing puts its base.
  bool arrow = false;
  if (static_cast<int>(row.size()) > PageMark::kBits) {
    const Near& next = row[PageMark::kBits];
    const double across = d.dx != 0 ? next.blob->Height() : next.blob->Width();
    arrow = across >= 0.6 * a && std::abs(next.along - row[PageMark::kBits - 1].along - pitch) <= 0.5 * a;
  }
  if (!arrow) {
    const double unit = measured / PageMark::kPitch;
    const double lastBit = PageMark::kFirstBit + (PageMark::kBits - 1) * PageMark::kPitch + PageMark::kBitWidth / 2;
    const double base = PageMark::kArrowX + 6;
    arrow = ArrowInk(side, cx, cy, d, row[PageMark::kBits - 1].along + (base - lastBit) * unit, unit);
  }
  if (!arrow) return false;
  *number = value;
  *spacing = measured;
  return true;
}

}  // namespace

std::string PageMark::Lines(int number) {
  std::string lines = "colour 0 0 0\npen 0\nbrush solid\nclip none\n";
  lines += "rectangle " + Number(kX) + " " + Number(kY) + " " + Number(kAnchor) + " " + Number(kAnchor) + "\n";
  const std::vector<int> bits = Bits(number);
  for (int i = 0; i < kBits; ++i)
    lines += "rectangle " + Number(kFirstBit + i * kPitch) + " " + Number(bits[i] ? kY : kY + kAnchor - kBitHeight) +
             " " + Number(kBitWidth) + " " + Number(kBitHeight) + "\n";
  lines += "polygon " + Number(kArrowX) + " " + Number(kY) + " " + Number(kArrowX + kArrowLength) + " " +
           Number(kY + kAnchor / 2) + " " + Number(kArrowX) + " " + Number(kY + kAnchor) + "\n";
  return lines;
}

std::vector<ReadMark> PageMarkReader::Read(const GrayRaster& side, int dpi) {
  // The largest anchor read is that of a page printed at about four times
  // its size; larger patches (pictures, filled shapes) are left out.
  const int largest = static_cast<int>(std::pow(PageMark::kAnchor * 4 * dpi / 72.0, 2));
  const std::vector<InkBlob> blobs = FindInkBlobs(side, 0, 0, side.width, side.height, largest);
  std::vector<ReadMark> marks;
  for (const InkBlob& b : blobs) {
    const int w = b.Width(), h = b.Height();
    if (w < 4 || h < 4 || std::abs(w - h) > std::max(2.0, 0.2 * std::max(w, h))) continue;
    if (b.pixels < 0.8 * w * h) continue;
    for (const Direction& d : kDirections) {
      int number = 0;
      double pitch = 0;
      if (!ReadRow(side, b, blobs, d, &number, &pitch)) continue;
      ReadMark mark;
      mark.number = number;
      mark.turn = d.turn;
      const double points = 72.0 / dpi;
      // The anchor's corner that stands for the page's (kX, kY).
      const double left = b.left, right = b.right + 1.0, top = b.top, bottom = b.bottom + 1.0;
      const double x = d.turn == 0 || d.turn == 90 ? left : right;
      const double y = d.turn == 0 || d.turn == 270 ? top : bottom;
      mark.x = x * points;
      mark.y = y * points;
      mark.scale = pitch * points / PageMark::kPitch;
      marks.push_back(mark);
      break;
    }
  }
  std::sort(marks.begin(), marks.end(), [](const ReadMark& l, const ReadMark& r) {
    return std::abs(l.y - r.y) > 4 ? l.y < r.y : l.x < r.x;
  });
  return marks;
}

}  // namespace qvtest
