// Makes the cases of the in-process print judge from a seed: pages of items
// that the page-file grammar cannot say, each in a cell of its own on the
// page so that the judge can tell them apart, drawn in an order of their
// own so that each meets the state the ones before it left: pattern
// brushes and pens whose 1-bit tiles show an inversion (never half 1 bits),
// with colour palettes, scaled or not, with or without background; pens of
// several widths, dashed (from an offset into the pattern or not), with
// every cap and join; fills in grays and colours, polygons that cross
// themselves and ellipses with a hole under either fill rule, curves open
// and closed (some of several figures in one path, some with lines among
// their curves, some dashed, some open ones filled); raster
// operations over a half black ground; images of every depth (1-bit in two
// colours, 4- and 8-bit palettes of colours or grays, 16-, 24- and 32-bit
// colour) stored every way a bitmap can hold them, all of them or a part,
// with the operations that copy them; texts in several faces, sizes,
// slants and scripts (Latin-1, composite accented letters, Greek,
// Cyrillic, subscripts, superscripts, circles, bullets and symbols), turned;
// clips inside or outside a rectangle, a list of rectangles or an
// ellipse's path that cut an item. A page now and then holds a line or
// curve in a lane of its own that runs from beyond one edge of the page to
// beyond the other, with coordinates out to the 16-bit bounds and
// segments longer than 16 bits can step. A page may be one of the pages of
// an n-up sheet (2, 4, 6 or 9 up), turned by 0, 90, 180 or 270 degrees in
// its cell. A document prints in colour or in grays, and now and then a
// second document follows one with settings of its own.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/GFeatureIds.h"
#include "support/shared/JudgeRandom.h"
#include "support/pdljudge/PdlCase.h"
#include "support/pdljudge/PdlCaseDrawing.h"

namespace qvtest {

class PdlCaseGenerator {
 public:
  // The side of a cell and the margin kept inside it (dots).
  static constexpr int kCell = 1500;
  static constexpr int kMargin = 150;

  explicit PdlCaseGenerator(uint64_t seed) : random_(seed) {}

  PdlCase Make() {
    PdlCase c;
    if (Chance(12)) {
      // A document with settings of its own before a plain one.
      PdlDocument first;
      static const int32_t kOwn[] = {GFeatureIds::kPsNegative, GFeatureIds::kPsMirror, GFeatureIds::kPsErrorHandler,
                                     GFeatureIds::kPsKeepPortrait, GFeatureIds::kPsAscii85};
      for (int32_t id : kOwn)
        if (Chance(40)) first.settings.emplace_back(id, 1);
      if (Chance(30)) first.pjl.push_back("@PJL SET HOLD=OFF");
      DownloadChoice(first);
      first.pages.push_back(Page(random_.Between(1, 4)));
      c.documents.push_back(first);
    }
    PdlDocument document;
    DownloadChoice(document);
    // In colour or in grays, or as the printer starts.
    const int colour = random_.Between(-1, 1);
    if (colour >= 0) document.settings.emplace_back(GFeatureIds::kPrintColorAsGray, static_cast<int16_t>(colour));
    const int pages = Chance(15) ? 2 : 1;
    for (int p = 0; p < pages; ++p) document.pages.push_back(Page(random_.Between(3, 9)));
    c.documents.push_back(document);
    return c;
  }

 private:
  void DownloadChoice(PdlDocument& document) {
    const int choice = random_.Between(-1, 1);
    if (choice >= 0) document.settings.emplace_back(GFeatureIds::kTrueTypeDownloadChoice, static_cast<int16_t>(choice));
  }

  PdlPage Page(int items) {
    PdlPage page;
    // Each choice as often as the others.
    page.a4 = Chance(50);
    page.landscape = Chance(50);
    if (Chance(25)) {
      // A page of an n-up sheet, turned in its cell.
      static const int kUp[] = {2, 4, 6, 9};
      page.nup = Pick(kUp);
      page.cell = random_.Between(0, page.nup - 1);
      page.turn = 90 * random_.Between(0, 3);
    }
    nup_ = page.nup > 0;
    // The imageable extent of the sample media (support/shared/Pcl5JobDriver.h).
    const int width = page.landscape ? (page.a4 ? 7016 - 236 : 6600 - 240) : (page.a4 ? 4960 - 284 : 5100 - 300);
    const int height = (page.landscape ? (page.a4 ? 4960 : 5100) : (page.a4 ? 7016 : 6600)) - 200;
    const int columns = width / kCell, rows = height / kCell;
    const int left = (width - columns * kCell) / 2, top = (height - rows * kCell) / 2;
    // A lane across the page: a row of cells (or a column) left to a line
    // or curve that runs past both edges.
    int laneRow = -1, laneColumn = -1;
    if (Chance(20) && items > 1) {
      if (Chance(60)) laneRow = random_.Between(0, rows - 1);
      else laneColumn = random_.Between(0, columns - 1);
    }
    std::vector<int> cells;
    for (int i = 0; i < columns * rows; ++i)
      if (i / columns != laneRow && i % columns != laneColumn) cells.push_back(i);
    // A random order of the cells: the first `items` are used.
    for (size_t i = cells.size(); i > 1; --i) std::swap(cells[i - 1], cells[random_.Below(static_cast<uint32_t>(i))]);
    const int lanePlace = laneRow >= 0 || laneColumn >= 0 ? random_.Between(0, items - 1) : -1;
    int taken = 0;
    for (int i = 0; i < items; ++i) {
      if (i == lanePlace) {
        page.items.push_back(laneRow >= 0 ? Lane(true, top + laneRow * kCell, width)
                                          : Lane(false, left + laneColumn * kCell, height));
        continue;
      }
      if (taken >= static_cast<int>(cells.size())) break;
      const int cell = cells[static_cast<size_t>(taken++)];
      const int x = left + cell % columns * kCell;
      const int y = top + cell / columns * kCell;
      PdlItem item = Item(GRect(static_cast<int16_t>(x + kMargin), static_cast<int16_t>(y + kMargin),
                                static_cast<int16_t>(x + kCell - kMargin), static_cast<int16_t>(y + kCell - kMargin)));
      page.items.push_back(item);
    }
    return page;
  }

  // ---- Values ----

  uint32_t Colour() {
    static const uint32_t kColours[] = {0x000000, 0x000000, 0x404040, 0x808080, 0xA0A0A0, 0xC8C8C8,
                                        0xC02020, 0x208020, 0x2040C0, 0xC08040, 0x602080, 0xFFFFFF};
    return Pick(kColours);
  }
  // A colour that shows on white paper.
  uint32_t Ink() {
    for (;;) {
      const uint32_t c = Colour();
      if (PdlGray(c) < 200) return c;
    }
  }
  // Two colours of a 1-bit picture that differ by a gray step the judge sees.
  void TwoColours(PdlBits& bits) {
    do {
      bits.colour0 = Colour();
      bits.colour1 = Colour();
    } while (std::abs(PdlGray(bits.colour0) - PdlGray(bits.colour1)) < 60);
  }
  // A 1-bit picture whose 1 bits are a share of it far from a half, so that
  // an inverted picture shows.
  PdlBits Bits(int width, int height) {
    PdlBits bits;
    bits.width = width;
    bits.height = height;
    bits.rows.assign(static_cast<size_t>(bits.RowBytes() * height), 0);
    static const int kEighths[] = {1, 2, 3, 5, 6, 7};
    const int eighths = Pick(kEighths);
    const int total = width * height, ones = std::max(1, total * eighths / 8);
    std::vector<int> order(static_cast<size_t>(total));
    for (int i = 0; i < total; ++i) order[static_cast<size_t>(i)] = i;
    for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[random_.Below(static_cast<uint32_t>(i))]);
    for (int i = 0; i < ones; ++i) bits.Set(order[static_cast<size_t>(i)] % width, order[static_cast<size_t>(i)] / width, true);
    TwoColours(bits);
    return bits;
  }
  PdlPaint Paint(bool tileAllowed) {
    if (tileAllowed && Chance(35)) {
      PdlPaint paint;
      paint.kind = PdlPaint::Kind::kTile;
      static const int kSides[] = {8, 8, 8, 4, 16};
      const int side = Pick(kSides);
      paint.tile = Bits(side, side);
      paint.scaled = Chance(50);
      paint.background = Chance(75);
      return paint;
    }
    return PdlPaint::Colour(Colour());
  }
  GRect BoxIn(const GRect& cell, int least, int most) {
    const int w = random_.Between(least, std::min<int>(most, cell.right - cell.left));
    const int h = random_.Between(least * 3 / 4, std::min<int>(most, cell.bottom - cell.top));
    const int x = random_.Between(cell.left, cell.right - w), y = random_.Between(cell.top, cell.bottom - h);
    return GRect(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + w),
                 static_cast<int16_t>(y + h));
  }
  // A clip that cuts into the box: an inside rectangle from one or two
  // sides, an outside one over a corner, two rectangles with a gap
  // between, or an ellipse round the box that cuts its corners.
  void MaybeClip(PdlItem& item, const GRect& box) {
    if (!Chance(25)) return;
    const int w = box.right - box.left, h = box.bottom - box.top;
    const auto at = [](int v) { return static_cast<int16_t>(v); };
    GRect clip = PdlGrow(box, 200);
    const int kind = static_cast<int>(random_.Below(100));
    if (kind < 15) {
      item.clipKind = PdlClipKind::kOutside;
      item.clipShape = clip;
      if (Chance(50)) item.clipShape.right = at(box.left + w * random_.Between(30, 60) / 100);
      else item.clipShape.left = at(box.right - w * random_.Between(30, 60) / 100);
      if (Chance(50)) item.clipShape.bottom = at(box.top + h * random_.Between(30, 60) / 100);
      else item.clipShape.top = at(box.bottom - h * random_.Between(30, 60) / 100);
      return;
    }
    if (kind < 30) {
      item.clipKind = PdlClipKind::kRectangles;
      GRect first = clip, second = clip;
      if (Chance(50)) {
        first.right = at(box.left + w * random_.Between(25, 45) / 100);
        second.left = at(box.left + w * random_.Between(55, 75) / 100);
      } else {
        first.bottom = at(box.top + h * random_.Between(25, 45) / 100);
        second.top = at(box.top + h * random_.Between(55, 75) / 100);
      }
      item.clips = {first, second};
      return;
    }
    if (kind < 40) {
      item.clipKind = PdlClipKind::kEllipse;
      item.clipShape = PdlGrow(box, std::min(w, h) * random_.Between(5, 15) / 100);
      return;
    }
    switch (random_.Below(4)) {
      case 0: clip.left = at(box.left + w * random_.Between(20, 60) / 100); break;
      case 1: clip.right = at(box.right - w * random_.Between(20, 60) / 100); break;
      case 2: clip.top = at(box.top + h * random_.Between(20, 60) / 100); break;
      default:
        clip.bottom = at(box.bottom - h * random_.Between(20, 60) / 100);
        clip.left = at(box.left + w * random_.Between(10, 40) / 100);
        break;
    }
    item.clipped = true;
    item.clip = clip;
  }

  // ---- Items ----

  PdlItem Item(const GRect& cell) {
    const int pick = static_cast<int>(random_.Below(100));
    if (pick < 30) return Text(cell);
    if (pick < 48) return Image(cell);
    PdlItem item;
    item.kind = pick < 64   ? PdlItemKind::kRect
                : pick < 72 ? PdlItemKind::kEllipse
                : pick < 82 ? PdlItemKind::kPolygon
                : pick < 91 ? PdlItemKind::kPolyline
                            : PdlItemKind::kCurve;
    // Pens reach out from the shape: keep room for them.
    item.penWidth = Chance(30) ? random_.Between(90, 160) : random_.Between(4, 60);
    const GRect inner = PdlGrow(cell, -item.penWidth);
    const GRect box = BoxIn(inner, 450, 1000);
    const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    const double rx = (box.right - box.left) / 2.0, ry = (box.bottom - box.top) / 2.0;
    const auto point = [&](double angle, double reach) {
      return GShortPoint(static_cast<int16_t>(std::lround(cx + rx * reach * std::cos(angle))),
                         static_cast<int16_t>(std::lround(cy - ry * reach * std::sin(angle))));
    };
    if (item.kind == PdlItemKind::kPolygon && Chance(35)) {
      // A star that crosses itself: every second point of five or seven
      // round the box, filled by one rule or the other.
      const int count = Chance(70) ? 5 : 7;
      for (int i = 0; i < count; ++i) item.points.push_back(point(i * 2 * (count == 5 ? 2 : 3) * 3.14159265 / count, 1));
      item.fillMode = random_.Between(0, 1);
    } else if (item.kind == PdlItemKind::kPolygon || item.kind == PdlItemKind::kPolyline) {
      const int count = random_.Between(3, item.kind == PdlItemKind::kPolygon ? 6 : 5);
      // Points around the box's centre, turning one way, so that the
      // polygon does not cross itself.
      for (int i = 0; i < count; ++i)
        item.points.push_back(
            point((i + random_.Between(0, 60) / 100.0) * 2 * 3.14159265 / count, random_.Between(55, 100) / 100.0));
      if (item.kind == PdlItemKind::kPolygon && Chance(20)) item.fillMode = random_.Between(0, 1);
    } else if (item.kind == PdlItemKind::kCurve) {
      // Open: one to three segments wandering through the box; closed: a
      // loop of three or four segments round its centre.
      item.closed = Chance(50);
      const int segments = item.closed ? random_.Between(3, 4) : random_.Between(1, 3);
      const double turn = random_.Between(0, 359) * 3.14159265 / 180;
      for (int i = 0; i <= 3 * segments; ++i) {
        if (item.closed && i == 3 * segments) {
          item.points.push_back(item.points.front());
          break;
        }
        const double angle =
            item.closed ? turn + i * 2 * 3.14159265 / (3 * segments) : random_.Between(0, 359) * 3.14159265 / 180;
        item.points.push_back(point(angle, random_.Between(item.closed ? 50 : 0, 100) / 100.0));
      }
    } else {
      item.box = box;
    }
    const bool open = item.kind == PdlItemKind::kPolyline || (item.kind == PdlItemKind::kCurve && !item.closed);
    const int penChoice = static_cast<int>(random_.Below(100));
    if (open || penChoice < 70) {
      item.pen = Paint(true);
      if (item.pen.kind == PdlPaint::Kind::kColour) item.pen.colour = Ink();
      if (Chance(25) && item.kind != PdlItemKind::kCurve) {
        Dashes(item);
      }
      if (Chance(70)) item.cap = random_.Between(0, 2);
      if (Chance(70)) {
        item.join = random_.Between(0, 3);
        if (item.join == 0) item.miterLimit = random_.Between(2, 10);
      }
    } else {
      item.pen = PdlPaint::None();
    }
    // An open curve now and then with a brush too: its fill closes each
    // figure, its pen strokes only the segments given.
    const bool fillable = !open || (item.kind == PdlItemKind::kCurve && Chance(25));
    if (fillable && (item.pen.kind == PdlPaint::Kind::kNone || Chance(65))) {
      item.brush = Paint(true);
      if (item.brush.kind == PdlPaint::Kind::kColour && item.pen.kind == PdlPaint::Kind::kNone)
        item.brush.colour = Ink();
    }
    if (item.kind == PdlItemKind::kEllipse && item.brush.kind != PdlPaint::Kind::kNone && Chance(30)) {
      // A second ellipse inside it in the same path, filled by one rule
      // or the other.
      const int w = box.right - box.left, h = box.bottom - box.top;
      item.holed = true;
      item.hole = GRect(static_cast<int16_t>(box.left + w * random_.Between(25, 35) / 100),
                        static_cast<int16_t>(box.top + h * random_.Between(25, 35) / 100),
                        static_cast<int16_t>(box.right - w * random_.Between(25, 35) / 100),
                        static_cast<int16_t>(box.bottom - h * random_.Between(25, 35) / 100));
      item.fillMode = random_.Between(0, 1);
    }
    MaybeClip(item, PdlCaseDrawing::Box(item));
    const bool rop = Chance(12);
    if (rop) {
      // A raster operation over a half black ground: any of the 256 codes,
      // opaque or transparent.
      item.ropCode = (Chance(50) ? 0xA000 : 0xB000) | static_cast<int>(random_.Below(256));
      item.ropKind = 1;
      item.over = true;
    }
    if (item.kind == PdlItemKind::kCurve) MoreOfACurve(item, box);
    if (rop) Combining(item);
    return item;
  }

  // An item under a code other than the copies of its paint combines each
  // pixel of its paint with the page: its paints are colours (a white one
  // only where the code is opaque), a pen or a brush (the pen's inner half
  // would combine with the fill), without dashes.
  void Combining(PdlItem& item) {
    const int code = item.ropCode & 0xFF;
    if (code == 0xF0 || code == 0xFC || code == 0xAA) return;
    const bool transparent = (item.ropCode >> 12) == 0xA;
    const auto colour = [&]() {
      const uint32_t c = Colour();
      return PdlPaint::Colour(transparent && c == 0xFFFFFF ? 0x000000 : c);
    };
    const bool open = item.kind == PdlItemKind::kPolyline || (item.kind == PdlItemKind::kCurve && !item.closed);
    if (item.pen.kind != PdlPaint::Kind::kNone && item.brush.kind != PdlPaint::Kind::kNone) {
      if (open || Chance(50))
        item.brush = PdlPaint::None();
      else
        item.pen = PdlPaint::None();
    }
    if (item.pen.kind != PdlPaint::Kind::kNone) item.pen = colour();
    if (item.brush.kind != PdlPaint::Kind::kNone) item.brush = colour();
    item.dashes.clear();
    item.dashOffset = 0;
  }

  // A curve's figure: open, one to three segments wandering through the
  // box from `start` (or from a point of its own); closed, a loop of three
  // or four round a centre in the box.
  // A dash pattern of two or four lengths, now and then from an offset.
  void Dashes(PdlItem& item) {
    const int dashes = Chance(70) ? 2 : 4;
    int period = 0;
    for (int i = 0; i < dashes; ++i) {
      item.dashes.push_back(static_cast<int16_t>(random_.Between(30, 300)));
      period += item.dashes.back();
    }
    if (Chance(40)) item.dashOffset = random_.Between(1, period - 1);
  }

  std::vector<GShortPoint> Figure(const GRect& box, bool closed, const GShortPoint* start) {
    const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    const double rx = (box.right - box.left) / 2.0, ry = (box.bottom - box.top) / 2.0;
    const auto point = [&](double angle, double reach) {
      return GShortPoint(static_cast<int16_t>(std::lround(cx + rx * reach * std::cos(angle))),
                         static_cast<int16_t>(std::lround(cy - ry * reach * std::sin(angle))));
    };
    std::vector<GShortPoint> points;
    const int segments = closed ? random_.Between(3, 4) : random_.Between(1, 3);
    const double turn = random_.Between(0, 359) * 3.14159265 / 180;
    if (start != nullptr) points.push_back(*start);
    for (int i = start != nullptr ? 1 : 0; i <= 3 * segments; ++i) {
      if (closed && i == 3 * segments) {
        points.push_back(points.front());
        break;
      }
      const double angle = closed ? turn + i * 2 * 3.14159265 / (3 * segments) : random_.Between(0, 359) * 3.14159265 / 180;
      points.push_back(point(angle, random_.Between(closed ? 50 : 0, 100) / 100.0));
    }
    return points;
  }

  // What a curve may have besides: lines among its segments (a line is a
  // segment whose control points lie on its ends), further figures in its
  // path (open ones now and then from where the figure before ended), and
  // a dashed pen.
  void MoreOfACurve(PdlItem& item, const GRect& box) {
    if (Chance(35)) {
      // One or two more figures, each in a part of the box.
      const int more = random_.Between(1, 2);
      for (int f = 0; f < more; ++f) {
        const GRect part = BoxIn(box, std::min(300, box.right - box.left), box.right - box.left);
        const GShortPoint end = item.points.back();
        const bool onward = !item.closed && Chance(40);
        item.figureStarts.push_back(item.points.size());
        const std::vector<GShortPoint> figure = Figure(part, item.closed, onward ? &end : nullptr);
        item.points.insert(item.points.end(), figure.begin(), figure.end());
      }
    }
    if (Chance(45)) {
      // Lines among the curves.
      std::vector<size_t> starts{0};
      starts.insert(starts.end(), item.figureStarts.begin(), item.figureStarts.end());
      starts.push_back(item.points.size());
      for (size_t f = 0; f + 1 < starts.size(); ++f)
        for (size_t k = starts[f]; k + 3 < starts[f + 1]; k += 3)
          if (Chance(45)) {
            item.points[k + 1] = item.points[k];
            item.points[k + 2] = item.points[k + 3];
          }
    }
    if (item.pen.kind != PdlPaint::Kind::kNone && Chance(35)) {
      Dashes(item);
    }
  }

  // A line or curve along a lane of the page (a row of cells from `at`
  // down, across the page's `length`; or a column across and down) that
  // starts and ends beyond the page's edges: just past them, more than 16
  // bits apart, or out at the 16-bit bounds.
  PdlItem Lane(bool across, int at, int length) {
    PdlItem item;
    item.kind = Chance(60) ? PdlItemKind::kPolyline : PdlItemKind::kCurve;
    item.penWidth = random_.Between(36, 90);
    item.pen = PdlPaint::Colour(Ink());
    if (PdlGray(item.pen.colour) >= 160) item.pen.colour = 0x000000;
    item.join = 1;
    if (Chance(50)) item.cap = random_.Between(0, 2);
    int from = 0, to = 0;
    switch (random_.Below(3)) {
      case 0: from = -random_.Between(100, 600), to = length + random_.Between(100, 600); break;
      case 1: from = -random_.Between(2000, 9000), to = from + random_.Between(32800, 40000); break;
      default: from = -random_.Between(31000, 32000), to = random_.Between(31000, 32000); break;
    }
    const int band = kCell / 2 - kMargin;
    const int middle = at + kCell / 2;
    const auto place = [&](int along, int off) {
      const int a = std::clamp(along, -32000, 32000), o = std::clamp(middle + off, -32000, 32000);
      return across ? GShortPoint(static_cast<int16_t>(a), static_cast<int16_t>(o))
                    : GShortPoint(static_cast<int16_t>(o), static_cast<int16_t>(a));
    };
    const int reach = band - item.penWidth;
    if (item.kind == PdlItemKind::kPolyline) {
      item.points.push_back(place(from, random_.Between(-reach, reach)));
      // Now and then a corner on the page, so that one leg is long and
      // the other short.
      if (Chance(30)) item.points.push_back(place(random_.Between(length / 4, 3 * length / 4), random_.Between(-reach, reach)));
      item.points.push_back(place(to, random_.Between(-reach, reach)));
    } else {
      // The curve's controls far out beyond its ends, so that it crosses
      // the page within the lane: a cubic strays from its ends' line by
      // at most three quarters of its controls' offset.
      const int swing = reach * 4 / 3;
      item.points.push_back(place(from, random_.Between(-reach / 4, reach / 4)));
      item.points.push_back(place(from + (to - from) / 3, random_.Between(-swing, swing)));
      item.points.push_back(place(to - (to - from) / 3, random_.Between(-swing, swing)));
      item.points.push_back(place(to, random_.Between(-reach / 4, reach / 4)));
    }
    return item;
  }

  PdlItem Image(const GRect& cell) {
    PdlItem item;
    item.kind = PdlItemKind::kImage;
    static const int kSizes[][2] = {{4, 4}, {8, 4}, {8, 8}, {16, 8}, {12, 6}, {32, 16}};
    static const int kDeepSizes[][2] = {{2, 2}, {4, 2}, {4, 4}, {6, 3}, {8, 4}, {8, 6}, {12, 6}};
    const bool deep = Chance(65);
    if (deep) {
      const auto& size = Pick(kDeepSizes);
      item.pixels = Pixels(size[0], size[1]);
    } else {
      const auto& size = Pick(kSizes);
      item.image = Bits(size[0], size[1]);
    }
    // On an n-up page the picture shrinks with the page: its pixels are
    // kept large enough to read.
    item.box = BoxIn(cell, nup_ ? 800 : 400, 1200);
    const int width = deep ? item.pixels.width : item.image.width, height = deep ? item.pixels.height : item.image.height;
    if (Chance(15) && width >= 2 && height >= 2) {
      // A part of the bitmap.
      const int l = random_.Between(0, width / 2), t = random_.Between(0, height / 2);
      item.sourceGiven = true;
      item.source = GRect(static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(random_.Between(l + 1, width)),
                          static_cast<int16_t>(random_.Between(t + 1, height)));
    }
    if (!nup_ && Chance(10)) item.prescaled = true;
    MaybeClip(item, item.box);
    if (!deep && Chance(50)) {
      // Any of the 256 codes on a two-colour image, opaque or transparent,
      // with a brush of its own, over a half black ground; now and then in
      // black and white, the colours of the mask operations.
      if (Chance(30)) {
        item.image.colour0 = Chance(50) ? 0x000000 : 0xFFFFFF;
        item.image.colour1 = 0xFFFFFF - item.image.colour0;
      }
      item.ropCode = (Chance(30) ? 0xA000 : 0xB000) | static_cast<int>(random_.Below(256));
      item.ropKind = 1;
      item.brush = PdlPaint::Colour(Ink());
      item.over = true;
    } else if (deep && Chance(30)) {
      if (Chance(25)) {
        // A copy of a picture of any depth, plain or by the extended code,
        // opaque or with its white left out, over a half black ground.
        static const int kCopies[][2] = {{0xCC, 0}, {0xB0CC, 1}, {0xA0CC, 1}};
        const auto& copy = Pick(kCopies);
        item.ropCode = copy[0];
        item.ropKind = copy[1];
      } else {
        // Any of the 256 codes, opaque, with a brush of its own.
        item.ropCode = 0xB000 | static_cast<int>(random_.Below(256));
        item.ropKind = 1;
        item.brush = PdlPaint::Colour(Ink());
      }
      item.over = true;
    }
    return item;
  }

  // A picture of 1, 4, 8 (palettes of colours or of grays), 16, 24 or 32
  // bits (colours, or grays), stored in one of the ways its depth allows.
  PdlPixels Pixels(int width, int height) {
    PdlPixels p;
    static const int kDepths[] = {1, 4, 4, 8, 8, 16, 24, 24, 24, 32};
    p.depth = Pick(kDepths);
    p.width = width;
    p.height = height;
    const bool grays = Chance(25);
    static const uint32_t kColours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xC02020,
                                        0x2040C0, 0x208020, 0xC08040, 0x602080, 0x000000, 0xFFFFFF, 0x808080};
    const auto colour = [&]() -> uint32_t {
      if (grays) {
        const auto g = static_cast<uint32_t>(random_.Between(0, 255));
        return g << 16 | g << 8 | g;
      }
      return Pick(kColours);
    };
    if (p.Indexed()) {
      const int most = 1 << p.depth;
      const int entries = std::min(most, random_.Between(2, p.depth == 1 ? 2 : p.depth == 4 ? 16 : 40));
      for (int i = 0; i < entries; ++i) p.palette.push_back(colour());
      for (int i = 0; i < width * height; ++i) p.values.push_back(static_cast<uint32_t>(random_.Between(0, entries - 1)));
      // Runs of one pixel, as the run-length data holds them.
      if (Chance(30))
        for (size_t i = 1; i < p.values.size(); ++i)
          if (Chance(50)) p.values[i] = p.values[i - 1];
    } else {
      for (int i = 0; i < width * height; ++i) p.values.push_back(colour());
    }
    p.bottomUp = Chance(25);
    p.mirror = Chance(20);
    p.rgb = p.depth == 24 && Chance(50);
    p.rle = (p.depth == 4 || p.depth == 8) && Chance(40);
    p.planes = p.depth == 24 && Chance(20);
    p.masks = (p.depth == 16 || p.depth == 32) && Chance(40);
    return p;
  }

  PdlItem Text(const GRect& cell) {
    // Faces with their styled files and faces without some (DejaVu's
    // italics), whose styles the generators simulate.
    static const char* const kFonts[] = {"Arial",       "Times New Roman", "Courier New",
                                         "DejaVu Sans", "DejaVu Serif",    "DejaVu Sans Mono"};
    static const char* const kTexts[] = {
        // Latin-1
        "Größe 10 €",      "Café crème",     "Señor Muñoz",     "Ça va? Où?",    "Ærø ½ ¼ ©",      "naïve façade",
        // Latin Extended: letters the fonts build from a letter and an accent
        "Łódź żółć",       "Şişli ğüç",      "Ărad Ţară",       "Ostrava ĚŠČŘŽ", "Dvořák ů",       "aąeę ő ű",
        // Greek
        "Ελληνικά",        "Ωμέγα αβγ",      "ΣΊΣΥΦΟΣ",         "λόγος ψυχή",
        // Cyrillic
        "Привет мир",      "Жук Щука Й",     "Ёлка ёж",         "Київ Їжак",
        // Scripts together
        "Text Текст Κείμενο", "Ab Жж Ωω Éé",
        // Subscripts and superscripts, circles, bullets and symbols
        "x₀ x₁ H₂O CO₂",  "E = mc² x³ ¹",  "a² + b² = c²",    "● ○ ◯ • ◦",      "⊕ ⊗ ⊙ ⊖ ∘",      "• item ◦ sub",
        "∑ √ ∞ ≈ ≠ ≤ ≥",  "± × ÷ ½ ¾ °",   "€ ™ © ® § ¶",     "→ ← ↑ ↓ ↔",      "★ ☆ ♠ ♣ ♥ ♦",    "✓ ✗ ■ □ ▲ ◆"};
    static const int kAngles[] = {0, 90, 270, 180, 30, 330};
    PdlItem item;
    item.kind = PdlItemKind::kText;
    item.font = Pick(kFonts);
    static const double kSizes[] = {9, 12, 14, 18, 24, 24, 30, 36, 48};
    // On an n-up page the text shrinks with the page: at most to a third.
    static const double kPlacedSizes[] = {24, 30, 36, 48, 60};
    item.size = nup_ ? Pick(kPlacedSizes) : Pick(kSizes);
    item.angle = Pick(kAngles);
    // Regular, bold, italic and bold italic as often as each other.
    item.bold = Chance(50);
    item.italic = Chance(50);
    item.colour = Chance(75) ? 0x000000 : Ink();
    std::u16string text = PdlCase::Utf16(Pick(kTexts));
    // The characters the face's file has, as FreeType reads it (a missing
    // one prints as the face's empty box, or as nothing).
    const std::string path = PdlCaseDrawing::FontPath(item);
    if (!path.empty()) {
      std::u16string kept;
      for (char16_t ch : text)
        if (ch == u' ' || PdlFontMetrics::Has(path, ch)) kept += ch;
      while (!kept.empty() && kept.front() == u' ') kept.erase(kept.begin());
      if (kept.find_first_not_of(u' ') != std::u16string::npos) text = kept;
      else text = u"Text";
    }
    // The line's length at the face's advances, shortened until its turned
    // box fits in the cell.
    const double radians = item.angle * 3.14159265358979 / 180, c = std::cos(radians), s = std::sin(radians);
    const double ascent = item.size * 600 / 72 * 1.15, descent = item.size * 600 / 72 * 0.4;
    double left = 0, top = 0, right = 0, bottom = 0;
    for (;;) {
      double length = 0;
      for (char16_t ch : text) {
        double units = 0, bearing = 0, em = 0;
        length += PdlCaseDrawing::Advance(path, ch, units, bearing, em) ? units * item.size * 600 / (72.0 * em)
                                                                             : item.size * 600 / 72 * 0.6;
      }
      left = top = 1e9, right = bottom = -1e9;
      for (double a : {0.0, length})
        for (double b : {-ascent, descent}) {
          const double x = a * c + b * s, y = -a * s + b * c;
          left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
      if ((right - left <= cell.right - cell.left && bottom - top <= cell.bottom - cell.top) || text.size() <= 2) break;
      text.pop_back();
      while (!text.empty() && text.back() == u' ') text.pop_back();
    }
    const int x = random_.Between(static_cast<int>(cell.left - left),
                                  std::max<int>(static_cast<int>(cell.left - left), static_cast<int>(cell.right - right)));
    const int y = random_.Between(static_cast<int>(cell.top - top),
                                  std::max<int>(static_cast<int>(cell.top - top), static_cast<int>(cell.bottom - bottom)));
    item.origin = GShortPoint(static_cast<int16_t>(x), static_cast<int16_t>(y));
    item.utf8 = PdlCase::Utf8(text);
    const GRect box(static_cast<int16_t>(x + left), static_cast<int16_t>(y + top), static_cast<int16_t>(x + right),
                    static_cast<int16_t>(y + bottom));
    MaybeClip(item, box);
    return item;
  }

  bool Chance(int percent) { return random_.Percent(percent); }
  template <typename T, size_t N>
  const T& Pick(const T (&options)[N]) {
    return options[random_.Below(static_cast<uint32_t>(N))];
  }

  JudgeRandom random_;
  bool nup_ = false;  // the page being made is placed on an n-up sheet
};

}  // namespace qvtest
