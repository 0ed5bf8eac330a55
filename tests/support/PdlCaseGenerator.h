// Makes the cases of the in-process print judge from a seed: pages of items
// that the page-file grammar cannot say, each in a cell of its own on the
// page so that the judge can tell them apart, drawn in an order of their
// own so that each meets the state the ones before it left: pattern
// brushes and pens whose 1-bit tiles show an inversion (never half 1 bits),
// with colour palettes, scaled or not, with or without background; pens of
// several widths, dashed, with every cap and join; fills in grays and
// colours; raster operations over a half black ground; 1-bit images with
// two-colour palettes; texts in several faces, sizes, slants and scripts
// (Latin-1, composite accented letters, Greek, Cyrillic), turned; clips that
// cut an item. Now and then a second document follows one with settings of
// its own.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/GFeatureIds.h"
#include "support/JudgeRandom.h"
#include "support/PdlCase.h"
#include "support/PdlCaseDrawing.h"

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
    page.a4 = Chance(20);
    page.landscape = Chance(25);
    // The imageable extent of the sample media (support/Pcl5JobDriver.h).
    const int width = page.landscape ? (page.a4 ? 7016 - 236 : 6600 - 240) : (page.a4 ? 4960 - 284 : 5100 - 300);
    const int height = (page.landscape ? (page.a4 ? 4960 : 5100) : (page.a4 ? 7016 : 6600)) - 200;
    const int columns = width / kCell, rows = height / kCell;
    std::vector<int> cells(static_cast<size_t>(columns * rows));
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<int>(i);
    // A random order of the cells: the first `items` are used.
    for (size_t i = cells.size(); i > 1; --i) std::swap(cells[i - 1], cells[random_.Below(static_cast<uint32_t>(i))]);
    for (int i = 0; i < items && i < static_cast<int>(cells.size()); ++i) {
      const int x = (width - columns * kCell) / 2 + cells[i] % columns * kCell;
      const int y = (height - rows * kCell) / 2 + cells[i] / columns * kCell;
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
  // A clip that cuts into the box from one or two sides.
  void MaybeClip(PdlItem& item, const GRect& box) {
    if (!Chance(25)) return;
    const int w = box.right - box.left, h = box.bottom - box.top;
    GRect clip = PdlGrow(box, 200);
    switch (random_.Below(4)) {
      case 0: clip.left = static_cast<int16_t>(box.left + w * random_.Between(20, 60) / 100); break;
      case 1: clip.right = static_cast<int16_t>(box.right - w * random_.Between(20, 60) / 100); break;
      case 2: clip.top = static_cast<int16_t>(box.top + h * random_.Between(20, 60) / 100); break;
      default:
        clip.bottom = static_cast<int16_t>(box.bottom - h * random_.Between(20, 60) / 100);
        clip.left = static_cast<int16_t>(box.left + w * random_.Between(10, 40) / 100);
        break;
    }
    item.clipped = true;
    item.clip = clip;
  }

  // ---- Items ----

  PdlItem Item(const GRect& cell) {
    const int pick = static_cast<int>(random_.Below(100));
    if (pick < 30) return Text(cell);
    if (pick < 46) return Image(cell);
    PdlItem item;
    item.kind = pick < 66   ? PdlItemKind::kRect
                : pick < 76 ? PdlItemKind::kEllipse
                : pick < 88 ? PdlItemKind::kPolygon
                            : PdlItemKind::kPolyline;
    // Pens reach out from the shape: keep room for them.
    item.penWidth = Chance(30) ? random_.Between(90, 160) : random_.Between(4, 60);
    const GRect inner = PdlGrow(cell, -item.penWidth);
    const GRect box = BoxIn(inner, 450, 1000);
    if (item.kind == PdlItemKind::kPolygon || item.kind == PdlItemKind::kPolyline) {
      const int count = random_.Between(3, item.kind == PdlItemKind::kPolygon ? 6 : 5);
      for (int i = 0; i < count; ++i) {
        // Points around the box's centre, turning one way, so that the
        // polygon does not cross itself.
        const double angle = (i + random_.Between(0, 60) / 100.0) * 2 * 3.14159265 / count;
        const double rx = (box.right - box.left) / 2.0, ry = (box.bottom - box.top) / 2.0;
        const double reach = random_.Between(55, 100) / 100.0;
        item.points.emplace_back(static_cast<int16_t>(std::lround((box.left + box.right) / 2.0 + rx * reach * std::cos(angle))),
                                 static_cast<int16_t>(std::lround((box.top + box.bottom) / 2.0 - ry * reach * std::sin(angle))));
      }
    } else {
      item.box = box;
    }
    const bool open = item.kind == PdlItemKind::kPolyline;
    const int penChoice = static_cast<int>(random_.Below(100));
    if (open || penChoice < 70) {
      item.pen = Paint(true);
      if (item.pen.kind == PdlPaint::Kind::kColour) item.pen.colour = Ink();
      if (Chance(25)) {
        const int dashes = Chance(70) ? 2 : 4;
        for (int i = 0; i < dashes; ++i) item.dashes.push_back(static_cast<int16_t>(random_.Between(30, 300)));
      }
      if (Chance(70)) item.cap = random_.Between(0, 2);
      if (Chance(70)) {
        item.join = random_.Between(0, 3);
        if (item.join == 0) item.miterLimit = random_.Between(2, 10);
      }
    } else {
      item.pen = PdlPaint::None();
    }
    if (!open && (item.pen.kind == PdlPaint::Kind::kNone || Chance(65))) {
      item.brush = Paint(true);
      if (item.brush.kind == PdlPaint::Kind::kColour && item.pen.kind == PdlPaint::Kind::kNone)
        item.brush.colour = Ink();
    }
    MaybeClip(item, PdlCaseDrawing::Box(item));
    if (Chance(12)) {
      // A raster operation over a half black ground.
      static const int kShapeCodes[] = {0xF0, 0xAA, 0xFC};
      item.ropCode = (Chance(50) ? 0xA000 : 0xB000) | Pick(kShapeCodes);
      item.ropKind = 1;
      item.over = true;
    }
    return item;
  }

  PdlItem Image(const GRect& cell) {
    PdlItem item;
    item.kind = PdlItemKind::kImage;
    static const int kSizes[][2] = {{4, 4}, {8, 4}, {8, 8}, {16, 8}, {12, 6}, {32, 16}};
    const auto& size = Pick(kSizes);
    item.image = Bits(size[0], size[1]);
    item.box = BoxIn(cell, 400, 1200);
    MaybeClip(item, item.box);
    if (Chance(20)) {
      // Raster operations that use the image as a mask, and copies, on a
      // black and white image (the mask operations of a colour image are
      // bitwise on its colours, which no language but PCL XL does).
      item.image.colour0 = Chance(50) ? 0x000000 : 0xFFFFFF;
      item.image.colour1 = 0xFFFFFF - item.image.colour0;
      static const int kImageCodes[] = {0xCC, 0x88, 0xB8, 0xE2, 0x22, 0xBA};
      item.ropCode = (Chance(30) ? 0xA000 : 0xB000) | Pick(kImageCodes);
      item.ropKind = 1;
      item.over = true;
    }
    return item;
  }

  PdlItem Text(const GRect& cell) {
    static const char* const kFonts[] = {"Arial", "Arial", "Times New Roman", "Courier New", "DejaVu Sans"};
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
        "Text Текст Κείμενο", "Ab Жж Ωω Éé"};
    static const int kAngles[] = {0, 0, 0, 0, 90, 270, 180, 30, 330};
    PdlItem item;
    item.kind = PdlItemKind::kText;
    item.font = Pick(kFonts);
    static const double kSizes[] = {9, 12, 14, 18, 24, 24, 30, 36, 48};
    item.size = Pick(kSizes);
    item.angle = Pick(kAngles);
    item.bold = Chance(15);
    item.italic = Chance(15);
    item.colour = Chance(75) ? 0x000000 : Ink();
    std::u16string text = PdlCase::Utf16(Pick(kTexts));
    // The line's length at the face's advances, shortened until its turned
    // box fits in the cell.
    std::unique_ptr<qvhost::HostFaceHandle> face(qvhost::MakeHostFace(item.font, item.size, 600, 600, 0));
    const double radians = item.angle * 3.14159265358979 / 180, c = std::cos(radians), s = std::sin(radians);
    const double ascent = item.size * 600 / 72 * 1.15, descent = item.size * 600 / 72 * 0.4;
    double left = 0, top = 0, right = 0, bottom = 0;
    for (;;) {
      double length = 0;
      for (char16_t ch : text) {
        double units = 0, bearing = 0, em = 0;
        length += PdlCaseDrawing::Advance(face.get(), ch, units, bearing, em) ? units * item.size * 600 / (72.0 * em)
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
};

}  // namespace qvtest
