// Where a logical page of an n-up sheet lands, as the n-up filter places
// it: the grid it lays on the sheet, the cell's rectangle, the transform
// that shrinks the page into its cell turned by a quarter turn or more, and
// the clip to the page's own printable area that the filter gives its
// drawing. The in-process judge draws such a page through that transform
// and clip, on the sheet the filter would start, and reads where its ink
// lands through the same map.
//
// This repeats the filter's arithmetic (its layout: the grid's shape and the
// sheet's orientation chosen by the candidate nearest the sheet's aspect;
// its cells; its placement of a page in a cell, truncations included) so
// that the judge need not run the filter; the judge's tests pin it by a
// table of values worked out by hand.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "graphics/GRect.h"
#include "graphics/GShortPoint.h"
#include "support/shared/Pcl5JobDriver.h"

namespace qvtest {

// The sample media (support/shared/Pcl5JobDriver.h) by paper and orientation.
struct PdlMediumGeometry {
  int width = 0, height = 0;  // the paper in this orientation
  int originX = 0, originY = 0;  // its imageable origin
  int ImageableWidth() const { return width - 2 * originX; }
  int ImageableHeight() const { return height - 2 * originY; }

  static PdlMediumGeometry Of(bool a4, int orientation) {
    const int16_t paper = a4 ? kPcl5A4Id : kPcl5LetterId;
    const bool turned = orientation == 90 || orientation == 270;
    PdlMediumGeometry g;
    g.width = turned ? (a4 ? 7016 : 6600) : (a4 ? 4960 : 5100);
    g.height = turned ? (a4 ? 4960 : 5100) : (a4 ? 7016 : 6600);
    const GShortPoint origin = Pcl5ImageableOrigin(paper, orientation);
    g.originX = origin.x, g.originY = origin.y;
    return g;
  }
};

struct PdlNupPlacement {
  // The sheet: its orientation (the page the printer starts), the grid.
  int sheetOrientation = 0;
  int rows = 0, columns = 0;
  // The cell (sheet dots from the sheet's corner).
  int cellX = 0, cellY = 0, cellWidth = 0, cellHeight = 0;
  // The transform: the page turned `rotation` degrees, scaled by `scale`,
  // its origin (its imageable origin) on the sheet point (x, y).
  int rotation = 0;
  int x = 0, y = 0;
  float scale = 1.0f;
  // The page's printable area in its own dots: the clip its drawing gets.
  GRect pageClip;
  // The sheet's imageable origin (sheet dots).
  int sheetOriginX = 0, sheetOriginY = 0;

  // The page of paper `a4`, its own orientation `orientation` (0 or 90),
  // the `cell`th of `n` on its sheet, turned `turn` degrees in the cell
  // (its document's orientation is then `orientation` - `turn`).
  static PdlNupPlacement Of(bool a4, int orientation, int n, int cell, int turn) {
    PdlNupPlacement p;
    const int document = ((orientation - turn) % 360 + 360) % 360;
    PdlMediumGeometry sheet = PdlMediumGeometry::Of(a4, document);
    // The grid: P rows of Q, or Q of P, whichever shape and sheet
    // orientation bring the sheet's aspect (in thousandths) nearest.
    const int rowGap = 30, columnGap = 30;
    int rows = 1;
    while ((rows + 1) * (rows + 1) <= n) ++rows;
    int columns = n / rows + (n % rows != 0 ? 1 : 0);
    const int P = rows, Q = columns;
    const int left = sheet.originX, top = sheet.originY;
    int W = sheet.width - 2 * left, H = sheet.height - 2 * top;
    const int aspect = sheet.width * 1000 / sheet.height;
    const int gR = rowGap, gC = columnGap;
    const int candidates[4] = {
        Q * (W + (1 - P) * gC) * 1000 / (P * (H + (1 - Q) * gR)),
        Q * (W + (1 - Q) * gC) * 1000 / (P * (H + (1 - P) * gR)),
        Q * (H + (1 - P) * gC) * 1000 / (P * (W + (1 - Q) * gR)),
        P * (H + (1 - Q) * gC) * 1000 / (Q * (W + (1 - P) * gR)),
    };
    int nearest = 0;
    for (int i = 1; i < 4; ++i)
      if (std::abs(candidates[i] - aspect) < std::abs(candidates[nearest] - aspect)) nearest = i;
    switch (nearest) {
      case 0: p.sheetOrientation = document % 180, std::swap(rows, columns); break;
      case 1: p.sheetOrientation = document % 180; break;
      case 2: p.sheetOrientation = 0, std::swap(W, H), std::swap(rows, columns); break;
      default: p.sheetOrientation = 90, std::swap(W, H); break;
    }
    p.rows = rows, p.columns = columns;
    // The cells on the sheet as it stands (its medium turned to the
    // sheet's orientation), row by row from the top left.
    sheet = PdlMediumGeometry::Of(a4, p.sheetOrientation);
    p.sheetOriginX = sheet.originX, p.sheetOriginY = sheet.originY;
    p.cellWidth = (sheet.width + gC * (1 - columns) - 2 * sheet.originX) / columns - 4;
    p.cellHeight = (sheet.height + gR * (1 - rows) - 2 * sheet.originY) / rows - 4;
    const int r = cell / columns, c = cell % columns;
    p.cellX = c * (p.cellWidth + gC) + sheet.originX + 2;
    p.cellY = r * (p.cellHeight + gR) + sheet.originY + 2;
    // The page shrunk into the cell and centred, turned.
    const PdlMediumGeometry page = PdlMediumGeometry::Of(a4, orientation);
    const int a = ((turn % 360) + 360) % 360;
    int x = p.cellX, y = p.cellY;
    float l = static_cast<float>(page.width), h = static_cast<float>(page.height);
    if (a == 90 || a == 270) std::swap(l, h);
    if (a == 90) y = p.cellY + p.cellHeight;
    if (a == 180) x = p.cellX + p.cellWidth, y = p.cellY + p.cellHeight;
    if (a == 270) x = p.cellX + p.cellWidth;
    const float s = std::min(static_cast<float>(p.cellWidth) / l, static_cast<float>(p.cellHeight) / h);
    const float dx = (static_cast<float>(p.cellWidth) - l * s) * 0.5f;
    const float dyp = (static_cast<float>(p.cellHeight) - h * s) * 0.5f;
    const float dyn = (static_cast<float>(p.cellHeight) - h * s) * -0.5f;
    const float ox = static_cast<float>(page.originX) * s, oy = static_cast<float>(page.originY) * s;
    switch (a) {
      case 90: x += static_cast<int>(dx + oy), y += static_cast<int>(dyn - ox); break;
      case 180: x -= static_cast<int>(dx + ox), y += static_cast<int>(dyn - oy); break;
      case 270: x -= static_cast<int>(dx + oy), y += static_cast<int>(dyp + ox); break;
      default: x += static_cast<int>(dx + ox), y += static_cast<int>(dyp + oy); break;
    }
    p.rotation = a, p.x = x, p.y = y, p.scale = s;
    p.pageClip = GRect(0, 0, static_cast<int16_t>(page.ImageableWidth()), static_cast<int16_t>(page.ImageableHeight()));
    return p;
  }

  // A page point (dots from the page's imageable origin) on the sheet, in
  // dots from the sheet's imageable origin: scaled, turned (y downwards, a
  // quarter turn takes (x, y) to (y, -x)), moved.
  void Place(double px, double py, double& sx, double& sy) const {
    const double u = px * scale, v = py * scale;
    double tx = u, ty = v;
    if (rotation == 90) tx = v, ty = -u;
    if (rotation == 180) tx = -u, ty = -v;
    if (rotation == 270) tx = -v, ty = u;
    sx = tx + x - sheetOriginX;
    sy = ty + y - sheetOriginY;
  }
  // A page rectangle on the sheet (the box of its turned corners).
  GRect Place(const GRect& r) const {
    double ax = 0, ay = 0, bx = 0, by = 0;
    Place(r.left, r.top, ax, ay);
    Place(r.right, r.bottom, bx, by);
    const auto at = [](double v) { return static_cast<int16_t>(std::clamp<double>(std::lround(v), -32000, 32000)); };
    return GRect(at(std::min(ax, bx)), at(std::min(ay, by)), at(std::max(ax, bx)), at(std::max(ay, by)));
  }
};

}  // namespace qvtest
