// Turns the items of a judge case (support/PdlCase.h) into the graphics
// objects the print path carries, the same for every printer language, and
// lays each item out for the judge: where it may put ink, where its gray
// can be read plainly and what that gray is, and for a text where each
// character's cell lies along its (turned) baseline. Texts are drawn with
// the host's faces (the system's Liberation and DejaVu files) at 600 dpi,
// each character placed at the advance its font gives.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphics/GBitmap.h"
#include "graphics/GBrush.h"
#include "graphics/GByteBuffer.h"
#include "graphics/GCap.h"
#include "graphics/GClip.h"
#include "graphics/GColor.h"
#include "graphics/GFillMode.h"
#include "graphics/GGrayConversion.h"
#include "graphics/GPaint.h"
#include "graphics/GPaletteTable.h"
#include "graphics/GPathGraphic.h"
#include "graphics/GPen.h"
#include "graphics/GRasterGraphic.h"
#include "graphics/GShapeGraphic.h"
#include "graphics/GTTFontReader.h"
#include "graphics/GTextString.h"
#include "graphics/GTextStringGraphic.h"
#include "host/HostFaces.h"
#include "host/PageDescription.h"
#include "model/GCountedPtr.h"
#include "model/GGraphicBundle.h"
#include "support/PdlCase.h"
#include "support/TestFontReader.h"
#include "support/TilePaint.h"
#include "support/TrueTypeTestFace.h"

namespace qvtest {

// Sheet pixels per inch: the judges render and read sheets at this
// resolution.
inline constexpr int kSheetDpi = 100;
// Dots per sheet pixel.
inline constexpr int kDotsPerPixel = 600 / kSheetDpi;

// What the judge knows of one item before anything is printed. Units are
// dots at 600 dpi on the page (from the imageable origin).
struct PdlItemLayout {
  // Where the item may put ink: its shape grown by its pen, cut by its
  // clip. Empty when the item can put none.
  GRect extent;
  // Areas whose mean gray the request says plainly, and that gray.
  struct Probe {
    GRect area;
    int gray;
    std::string what;
    int tolerance = 20;
    const char* kind = "gray";  // the finding's kind when the gray is off
  };
  std::vector<Probe> probes;
  // A text: its baseline from the origin along (cos, -sin) of its angle,
  // and each character's cell along it (from, to), with the space above
  // and below the baseline that its glyphs may take.
  bool text = false;
  double originX = 0, originY = 0, cosine = 1, sine = 0;
  double ascent = 0, descent = 0;
  struct Cell {
    double from = 0, to = 0;
    char16_t code = 0;
    // The band across the baseline where the glyph is read (the middle of
    // its image, from 20 % to 80 % of its height: a neighbour's accent or
    // tail stays out of it), as offsets below the baseline, and where the
    // glyph's ink starts in that band along the baseline (its position and
    // its image's left edge there); edge below -1e8 when the font does not
    // say, and then the cell runs from the text's ascent to its descent.
    // A sheet pixel across the band's border holds ink from either side of
    // it, so the edge is a range: `edge` the leftmost ink of the band grown
    // by a sheet pixel, `edgeInner` that of the band shrunk by one. They
    // differ where the glyph's outline runs out sideways at the border (the
    // hook of a "?").
    double edge = -1e9, edgeInner = -1e9;
    double bandTop = 0, bandBottom = 0;
    // How far along the baseline the ink of the glyphs before it reaches
    // in its band (grown by a sheet pixel): an italic letter's arm or a
    // kerned pair runs into the next cell, and that ink is not this
    // glyph's. Below -1e8 where no glyph before it has ink there.
    double neighbourRight = -1e9;
  };
  std::vector<Cell> cells;
};

// The gray of an RGB colour, as every language prints it without a print
// side of its own (the luminance conversion).
inline int PdlGray(uint32_t rgb) {
  return GrayByte(nullptr, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

// The mean gray of a 1-bit picture printed in its two colours.
inline int PdlBitsMeanGray(const PdlBits& bits) {
  const double ones = bits.OnesShare();
  return static_cast<int>(std::lround((1 - ones) * PdlGray(bits.colour0) + ones * PdlGray(bits.colour1)));
}

// The mean gray of a paint over the white page.
inline int PdlPaintGray(const PdlPaint& paint) {
  if (paint.kind == PdlPaint::Kind::kColour) return PdlGray(paint.colour);
  if (paint.kind == PdlPaint::Kind::kTile) return PdlBitsMeanGray(paint.tile);
  return 255;
}

inline GRect PdlIntersect(const GRect& a, const GRect& b) {
  const GRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
  return r.left < r.right && r.top < r.bottom ? r : GRect(0, 0, 0, 0);
}
inline GRect PdlGrow(const GRect& r, int by) {
  return GRect(static_cast<int16_t>(r.left - by), static_cast<int16_t>(r.top - by), static_cast<int16_t>(r.right + by),
               static_cast<int16_t>(r.bottom + by));
}
inline bool PdlEmpty(const GRect& r) { return r.left >= r.right || r.top >= r.bottom; }

class PdlCaseDrawing {
 public:
  // The raster operation a page starts with in every language (pattern
  // or source, opaque), which the items give again after another.
  static constexpr int kPlainRop = 0xB0FC;

  // ---- Paints and bitmaps ----

  static GPaletteTable* TwoColours(uint32_t c0, uint32_t c1) {
    GRGBColor first(static_cast<uint8_t>(c0 >> 16), static_cast<uint8_t>(c0 >> 8), static_cast<uint8_t>(c0), 255);
    GRGBColor second(static_cast<uint8_t>(c1 >> 16), static_cast<uint8_t>(c1 >> 8), static_cast<uint8_t>(c1), 255);
    std::vector<GColor*> entries = {&first, &second};
    return new GPaletteTable(entries);
  }
  // The picture as a 1-bit bitmap with its two colours as palette.
  static GBitmap Bitmap(const PdlBits& bits) {
    GBitmapDescription d;
    d.rowAlignment = 1;
    d.bounds = GRect(0, 0, static_cast<int16_t>(bits.width), static_cast<int16_t>(bits.height));
    d.bitsPerPixel = 1;
    d.dataLength = static_cast<uint32_t>(bits.rows.size());
    d.data = new uint8_t[d.dataLength];
    std::copy(bits.rows.begin(), bits.rows.end(), d.data);
    d.palette = TwoColours(bits.colour0, bits.colour1);
    return GBitmap(d);
  }
  static GPaint* Paint(const PdlPaint& paint) {
    if (paint.kind == PdlPaint::Kind::kTile)
      return new TilePaint(Bitmap(paint.tile), paint.scaled ? 1 : 0, paint.background ? 1 : 0);
    const uint32_t c = paint.colour;
    return new GColorPaint(new GRGBColor(static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                         static_cast<uint8_t>(c), 255));
  }

  // ---- Graphic states ----

  static GAttribute* Clip(const PdlItem& item) {
    if (item.clipped) return new GClipToSingleRectangle(item.clip, kClipInside, kClipWinding, nullptr);
    return new GClipToPage(nullptr);
  }
  static void GiveRop(GGraphicBundle* bundle, const PdlItem& item) {
    if (item.ropCode >= 0)
      bundle->SetRasterOperation(
          new GRasterOperation(static_cast<uint16_t>(item.ropCode), item.ropKind == 0 ? kRopTernary : kRopExtended,
                               nullptr));
  }
  // A shape's state: every attribute it asks for; a clip always (the page
  // when it has none).
  static GGraphicBundle* ShapeBundle(const PdlItem& item) {
    auto* bundle = new GGraphicBundle;
    if (item.pen.kind == PdlPaint::Kind::kNone) {
      bundle->SetPen(new GNoPen(nullptr));
    } else if (!item.dashes.empty()) {
      auto* dashes = new int16_t[item.dashes.size()];
      std::copy(item.dashes.begin(), item.dashes.end(), dashes);
      bundle->SetPen(new GDashedPen(dashes, static_cast<uint32_t>(item.dashes.size()), item.penWidth, Paint(item.pen),
                                    0, nullptr));
    } else {
      bundle->SetPen(new GPen(item.penWidth, Paint(item.pen), nullptr));
    }
    if (item.brush.kind == PdlPaint::Kind::kNone)
      bundle->SetBrush(new GNoBrush(nullptr));
    else
      bundle->SetBrush(new GBrush(Paint(item.brush), nullptr));
    if (item.cap >= 0) bundle->SetLineCap(new GCap(item.cap, nullptr));
    if (item.join == 0) bundle->SetLineJoin(new GMiterJoint(static_cast<float>(item.miterLimit), nullptr));
    if (item.join > 0) bundle->SetLineJoin(new GJoint(item.join, nullptr));
    bundle->SetClip(Clip(item));
    GiveRop(bundle, item);
    return bundle;
  }

  // ---- Shapes ----

  // An open path of straight lines, each a curve whose control points lie
  // on its ends (as the host draws a polyline).
  static GPathGraphic* PolylinePath(const std::vector<GShortPoint>& points, GGraphicBundle* bundle) {
    std::vector<GShortPoint> curve{points[0]};
    for (size_t i = 1; i < points.size(); ++i) {
      curve.push_back(points[i - 1]);
      curve.push_back(points[i]);
      curve.push_back(points[i]);
    }
    auto* path = new GPathGraphic(bundle, nullptr);
    GPointList list(curve.data(), static_cast<uint32_t>(curve.size()), false);
    auto* lines = new GPolyBezierGraphic(list, nullptr, nullptr);
    lines->PinResources();
    path->AddChild(lines);
    return path;
  }

  // ---- Texts ----

  // Every glyph offset mirrored within "glyf", so that each glyph would end
  // before it starts (the damage a reader must survive).
  static void RunLocaBackwards(std::vector<uint8_t>& file) {
    uint32_t head = 0, headLength = 0, loca = 0, locaLength = 0, glyf = 0, glyfLength = 0;
    if (!FindSfntTable(file, GTTFontReader::kTags[GTTFontReader::kHead], head, headLength) || headLength < 54 ||
        !FindSfntTable(file, SfntTag("loca"), loca, locaLength) || !FindSfntTable(file, SfntTag("glyf"), glyf, glyfLength))
      return;
    const bool longOffsets = file[head + 51] != 0;
    const size_t step = longOffsets ? 4 : 2;
    for (uint32_t at = 0; at + step <= locaLength; at += static_cast<uint32_t>(step)) {
      uint32_t value = 0;
      for (size_t i = 0; i < step; ++i) value = value << 8 | file[loca + at + i];
      const uint32_t whole = longOffsets ? glyfLength : glyfLength / 2;
      const uint32_t mirrored = whole > value ? whole - value : 0;
      for (size_t i = 0; i < step; ++i) file[loca + at + i] = static_cast<uint8_t>(mirrored >> (8 * (step - 1 - i)));
    }
  }

  // The glyph offsets' table said to be empty in the table directory: the
  // bytes stay, no reader finds them.
  static void CutLoca(std::vector<uint8_t>& file) {
    const uint32_t tag = SfntTag("loca");
    const size_t tables = file.size() >= 6 ? static_cast<size_t>(file[4]) << 8 | file[5] : 0;
    for (size_t at = 12; at + 16 <= file.size() && at < 12 + 16 * tables; at += 16) {
      const uint32_t entry = static_cast<uint32_t>(file[at]) << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
      if (entry == tag) std::fill(file.begin() + static_cast<std::ptrdiff_t>(at + 12), file.begin() + static_cast<std::ptrdiff_t>(at + 16), 0);
    }
  }

  // The face of a text item (a new handle the caller owns); null when the
  // system has no file for the font. A damaged face is the fonts' tests'
  // face over the damaged bytes of the same file, with the host face's
  // metrics.
  static GFontFaceHandle* Face(const PdlItem& item) {
    qvhost::HostFaceHandle* made =
        qvhost::MakeHostFace(item.font, item.size, 600, 600, 0, item.angle, item.bold, item.italic);
    if (made == nullptr || item.damage.empty()) return made;
    std::unique_ptr<qvhost::HostFaceHandle> whole(made);
    std::vector<uint8_t> file = ReadFontFile(whole->HostFace()->Path());
    if (item.damage == "noloca")
      CutLoca(file);
    else
      RunLocaBackwards(file);
    GFontDownloadExtras extras = whole->HostFace()->GetDownloadExtras();
    extras.flags = 0;
    auto* face = new TestFontFace(whole->HostFace()->GetMetrics(), extras);
    face->kind = 2;
    return new TestTrueTypeFaceHandle(face, std::make_shared<TestFontReader>(1, std::move(file)));
  }

  // The advance and the left side bearing (where the outline starts) of a
  // character in font units, and the font's units per em, from the font
  // file's own tables; false when they cannot be had.
  static bool Advance(GFontFaceHandle* face, char16_t code, double& units, double& bearing, double& em) {
    GTTFontReader* reader = nullptr;
    if (auto* host = dynamic_cast<qvhost::HostFaceHandle*>(face)) {
      em = host->HostFace()->UnitsPerEm();
      reader = host->HostFace()->Reader();
    } else if (auto* test = dynamic_cast<TestTrueTypeFaceHandle*>(face)) {
      em = test->UnitsPerEm();
      reader = &test->Reader();
    }
    uint16_t advance = 0;
    int16_t lsb = 0;
    if (reader == nullptr || em == 0 ||
        reader->GetHorizontalMetrics(0, reader->GetGlyphIndex(0, 0, code, 16), &advance, &lsb) == 0)
      return false;
    units = advance;
    bearing = lsb;
    return true;
  }

  // ---- Items ----

  // The graphics of an item in drawing order (the black layer of "over"
  // first), and its layout. The caller owns the graphics.
  static std::vector<GCommand*> Graphics(const PdlItem& item, PdlItemLayout* layout) {
    std::vector<GCommand*> out;
    PdlItemLayout lay = Layout(item);
    if (item.over) {
      // Black over the left half of where the item stands, without a
      // raster operation of its own: what the page starts with.
      const GRect whole = Box(item);
      auto* under = new GGraphicBundle;
      under->SetPen(new GNoPen(nullptr));
      under->SetBrush(new GBrush(Paint(PdlPaint::Colour(0)), nullptr));
      under->SetClip(new GClipToPage(nullptr));
      under->SetRasterOperation(new GRasterOperation(static_cast<uint16_t>(kPlainRop), kRopExtended, nullptr));
      out.push_back(new GRectangleGraphic(
          GRect(whole.left, whole.top, static_cast<int16_t>((whole.left + whole.right) / 2), whole.bottom), under,
          nullptr));
    }
    switch (item.kind) {
      case PdlItemKind::kRect: out.push_back(new GRectangleGraphic(item.box, ShapeBundle(item), nullptr)); break;
      case PdlItemKind::kEllipse: out.push_back(qvhost::EllipsePath(item.box, ShapeBundle(item))); break;
      case PdlItemKind::kPolygon: {
        GPointList list(const_cast<GShortPoint*>(item.points.data()), static_cast<uint32_t>(item.points.size()), false);
        auto* polygon = new GPolygonGraphic(list, ShapeBundle(item), nullptr);
        polygon->PinResources();
        out.push_back(polygon);
        break;
      }
      case PdlItemKind::kPolyline: out.push_back(PolylinePath(item.points, ShapeBundle(item))); break;
      case PdlItemKind::kImage: {
        auto* bundle = new GGraphicBundle;
        bundle->SetClip(Clip(item));
        GiveRop(bundle, item);
        out.push_back(new GRasterGraphic(Bitmap(item.image), bundle,
                                         GRect(0, 0, static_cast<int16_t>(item.image.width),
                                               static_cast<int16_t>(item.image.height)),
                                         item.box, GBitmap()));
        break;
      }
      case PdlItemKind::kText: {
        GCommand* text = Text(item, lay);
        if (text != nullptr) out.push_back(text);
        break;
      }
    }
    if (layout != nullptr) *layout = lay;
    return out;
  }

  // The item's box before pen and clip: the rectangle, or the points' box,
  // or a text's turned line (filled in by Text).
  static GRect Box(const PdlItem& item) {
    if (item.kind != PdlItemKind::kPolygon && item.kind != PdlItemKind::kPolyline) return item.box;
    GRect box(item.points[0].x, item.points[0].y, item.points[0].x, item.points[0].y);
    for (const GShortPoint& p : item.points) {
      box.left = std::min(box.left, p.x);
      box.top = std::min(box.top, p.y);
      box.right = std::max(box.right, p.x);
      box.bottom = std::max(box.bottom, p.y);
    }
    return box;
  }

  // How far a pen's ink may reach beyond the shape's outline.
  static int PenReach(const PdlItem& item) {
    if (item.pen.kind == PdlPaint::Kind::kNone) return 0;
    const double half = std::max(item.penWidth, 1) / 2.0;
    double factor = 1.5;  // square caps and round or bevelled corners
    if (item.join == 0 || item.join < 0) factor = std::max(factor, static_cast<double>(std::max(item.miterLimit, 10)));
    if (item.kind == PdlItemKind::kRect || item.kind == PdlItemKind::kEllipse) factor = 1.5;
    return static_cast<int>(std::ceil(half * factor)) + 6;
  }

  // Where a dashed pen puts ink along an outline: each dash's stretch of
  // each leg, grown by the reach of its caps past its ends and by half the
  // pen across, and each corner a dash runs into or through, with the
  // reach of its join (a mitre's point, up to the limit: 10 when the item
  // gives none).
  struct DashInk {
    struct Stretch {
      double ax, ay, ux, uy, from, to;  // the leg's start and direction; where along it
    };
    struct Corner {
      double x, y, reach;
    };
    std::vector<Stretch> stretches;
    std::vector<Corner> corners;
    double half = 0, capReach = 0;
    // Whether that ink comes within `margin` of (x, y).
    bool Reaches(double x, double y, double margin) const {
      for (const Stretch& s : stretches) {
        const double along = (x - s.ax) * s.ux + (y - s.ay) * s.uy;
        const double across = std::fabs((x - s.ax) * s.uy - (y - s.ay) * s.ux);
        const double beyond = std::max({s.from - capReach - along, along - s.to - capReach, 0.0});
        if (std::hypot(beyond, std::max(across - half, 0.0)) < margin) return true;
      }
      for (const Corner& c : corners)
        if (std::hypot(x - c.x, y - c.y) < c.reach + margin) return true;
      return false;
    }
  };
  static DashInk DashInkAlong(const std::vector<GShortPoint>& path, bool closed, const PdlItem& item) {
    DashInk ink;
    const double w = std::max(item.penWidth, 1);
    ink.half = w / 2;
    ink.capReach = item.cap == 2 ? 0 : w / 2;
    double period = 0;
    for (int16_t d : item.dashes) period += d;
    if (period <= 0) return ink;
    // Whether the pattern is on at `at` along the outline, or within a
    // dot of a dash's end (where rounding may run the dash on).
    const auto on = [&](double at) {
      const double phase = std::fmod(at, period);
      double start = 0;
      for (size_t i = 0; i < item.dashes.size(); start += item.dashes[i], ++i)
        if (i % 2 == 0 && phase >= start - 1 && phase <= start + item.dashes[i] + 1) return true;
      return phase >= period - 1;
    };
    const double limit = item.join == 0 ? item.miterLimit : 10;
    const bool mitred = item.join <= 0;
    double walked = 0;
    for (size_t k = 0; k + 1 < path.size(); ++k) {
      const double ax = path[k].x, ay = path[k].y;
      const double length = std::hypot(path[k + 1].x - ax, path[k + 1].y - ay);
      if (length <= 0) continue;
      const double ux = (path[k + 1].x - ax) / length, uy = (path[k + 1].y - ay) / length;
      for (double cycle = std::floor(walked / period) * period; cycle < walked + length; cycle += period) {
        double start = cycle;
        for (size_t i = 0; i < item.dashes.size(); start += item.dashes[i], ++i) {
          if (i % 2 != 0) continue;
          const double from = std::max(start, walked), to = std::min(start + item.dashes[i], walked + length);
          if (from <= to) ink.stretches.push_back({ax, ay, ux, uy, from - walked, to - walked});
        }
      }
      walked += length;
      // The corner at the leg's end, when a leg follows it.
      const bool last = k + 2 == path.size();
      if (last && !closed) break;
      const size_t next = last ? 1 : k + 2;
      const GShortPoint corner = path[k + 1];
      const double nl = std::hypot(path[next].x - corner.x, path[next].y - corner.y);
      if (nl <= 0 || !(on(walked) || (last && on(0)))) continue;
      const double vx = (path[next].x - corner.x) / nl, vy = (path[next].y - corner.y) / nl;
      // Half the angle between the two legs at the corner.
      const double turn = std::acos(std::clamp(-(ux * vx + uy * vy), -1.0, 1.0)) / 2;
      double reach = w / 2 * 1.5;
      if (mitred && std::sin(turn) > 0 && 1 / std::sin(turn) <= limit) reach = std::max(reach, w / 2 / std::sin(turn));
      ink.corners.push_back({static_cast<double>(corner.x), static_cast<double>(corner.y), reach});
    }
    return ink;
  }

  // The layout of everything but a text's cells.
  static PdlItemLayout Layout(const PdlItem& item) {
    PdlItemLayout lay;
    if (item.kind == PdlItemKind::kText) return lay;
    const GRect box = Box(item);
    GRect extent = PdlGrow(box, PenReach(item));
    if (item.clipped) extent = PdlIntersect(extent, item.clip);
    lay.extent = extent;
    const bool plain = item.ropCode < 0 || item.ropCode == kPlainRop || (item.ropCode & 0xFF) == 0xFC ||
                       ((item.ropCode & 0xFF) == 0xF0 && item.kind != PdlItemKind::kImage) ||
                       ((item.ropCode & 0xFF) == 0xCC && item.kind == PdlItemKind::kImage);
    if (!plain || item.over) return lay;
    // An area of at least `least` dots each way (inside the clip) whose
    // mean gray the judge reads.
    const auto probe = [&](const GRect& area, int gray, std::string what, int least = 60, int tolerance = 20,
                           const char* kind = "gray") {
      const GRect inside = item.clipped ? PdlIntersect(area, PdlGrow(item.clip, -18)) : area;
      if (inside.right - inside.left >= least && inside.bottom - inside.top >= least)
        lay.probes.push_back({inside, gray, std::move(what), tolerance, kind});
    };
    const int penInside = item.pen.kind == PdlPaint::Kind::kNone ? 0 : std::max(item.penWidth, 1) / 2 + 24;
    if (item.kind == PdlItemKind::kImage) {
      // Each source pixel big enough to read on its own.
      const double sx = static_cast<double>(box.right - box.left) / item.image.width;
      const double sy = static_cast<double>(box.bottom - box.top) / item.image.height;
      if (sx < 30 || sy < 30) return lay;
      for (int y = 0; y < item.image.height; ++y)
        for (int x = 0; x < item.image.width; ++x) {
          const auto at = [&](double v) { return static_cast<int16_t>(std::lround(v)); };
          const GRect pixel(at(box.left + sx * x + sx * 0.25), at(box.top + sy * y + sy * 0.25),
                            at(box.left + sx * (x + 1) - sx * 0.25), at(box.top + sy * (y + 1) - sy * 0.25));
          const bool one = item.image.Bit(x, y);
          probe(pixel, PdlGray(one ? item.image.colour1 : item.image.colour0),
                "image pixel " + std::to_string(x) + "," + std::to_string(y) + (one ? " (1)" : " (0)"), 15);
        }
      return lay;
    }
    if (item.brush.kind != PdlPaint::Kind::kNone &&
        (item.kind == PdlItemKind::kRect || item.kind == PdlItemKind::kEllipse)) {
      // The middle of the fill: for an ellipse the square inside it.
      GRect inner = PdlGrow(box, -penInside - 24);
      if (item.kind == PdlItemKind::kEllipse) {
        const int w = (box.right - box.left) * 29 / 100, h = (box.bottom - box.top) * 29 / 100;
        inner = PdlGrow(GRect(static_cast<int16_t>(box.left + w), static_cast<int16_t>(box.top + h),
                              static_cast<int16_t>(box.right - w), static_cast<int16_t>(box.bottom - h)),
                        -penInside);
      }
      probe(inner, PdlPaintGray(item.brush), "fill");
    }
    if (item.kind == PdlItemKind::kRect && item.pen.kind != PdlPaint::Kind::kNone && item.dashes.empty() &&
        item.penWidth >= 90) {
      // The middle of the top edge's band.
      const int half = item.penWidth / 2 - 15;
      const int cx = (box.left + box.right) / 2, w = (box.right - box.left) / 4;
      probe(GRect(static_cast<int16_t>(cx - w), static_cast<int16_t>(box.top - half), static_cast<int16_t>(cx + w),
                  static_cast<int16_t>(box.top + half)),
            PdlPaintGray(item.pen), "pen");
    }
    if (!item.dashes.empty() && item.pen.kind == PdlPaint::Kind::kColour && item.penWidth >= 12 &&
        PdlGray(item.pen.colour) < 160 &&
        (item.kind == PdlItemKind::kRect || item.kind == PdlItemKind::kPolygon || item.kind == PdlItemKind::kPolyline)) {
      // The dashes along the outline, from its first point on (a
      // rectangle's top left corner, clockwise; a polygon's first point,
      // round to it again), the pattern running on
      // across the corners: the middle of each dash is ink, the middle of
      // each gap is paper (unless a brush fills up to the outline, or the
      // pen's ink reaches it from elsewhere: a dash on another leg of a
      // sharp corner, or the join of a corner a dash runs through). Points
      // near a corner, or near a dash's end (where a cap reaches), are not
      // read.
      std::vector<GShortPoint> path = item.points;
      if (item.kind == PdlItemKind::kRect)
        path = {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}};
      const bool closed = item.kind != PdlItemKind::kPolyline;
      if (closed) path.push_back(path.front());
      const DashInk ink = DashInkAlong(path, closed, item);
      double period = 0;
      for (int16_t d : item.dashes) period += d;
      const double w = item.penWidth;
      const double margin = (item.cap == 2 ? 0 : w / 2) + 18;
      double walked = 0;
      for (size_t k = 0; k + 1 < path.size(); ++k) {
        const double ax = path[k].x, ay = path[k].y, bx = path[k + 1].x, by = path[k + 1].y;
        const double length = std::hypot(bx - ax, by - ay);
        for (double t = w + 18; t < length - w - 18; t += 24) {
          double at = std::fmod(walked + t, period), start = 0;
          size_t dash = 0;
          while (dash + 1 < item.dashes.size() && at >= start + item.dashes[dash]) start += item.dashes[dash++];
          if (at - start < margin || start + item.dashes[dash] - at < margin) continue;
          const bool on = dash % 2 == 0;
          if (!on && item.brush.kind != PdlPaint::Kind::kNone) continue;
          const double px = ax + (bx - ax) * t / length, py = ay + (by - ay) * t / length;
          if (!on && ink.Reaches(px, py, 18)) continue;
          const auto x = static_cast<int16_t>(std::lround(px));
          const auto y = static_cast<int16_t>(std::lround(py));
          probe(GRect(static_cast<int16_t>(x - 3), static_cast<int16_t>(y - 3), static_cast<int16_t>(x + 3),
                      static_cast<int16_t>(y + 3)),
                on ? PdlGray(item.pen.colour) : 255,
                std::string(on ? "dash" : "gap") + " " + std::to_string(static_cast<int>(walked + t)) +
                    " dots along the outline",
                6, on ? 50 : 40, "dash");
        }
        walked += length;
      }
    }
    return lay;
  }

  // A text item's graphic, placed character by character at the advances
  // of its face along the turned baseline, with its cells in the layout.
  static GCommand* Text(const PdlItem& item, PdlItemLayout& lay) {
    GFontFaceHandle* face = Face(item);
    if (face == nullptr) return nullptr;
    const std::u16string text = PdlCase::Utf16(item.utf8);
    const double radians = item.angle * 3.14159265358979 / 180;
    lay.text = true;
    lay.originX = item.origin.x;
    lay.originY = item.origin.y;
    lay.cosine = std::cos(radians);
    lay.sine = std::sin(radians);
    lay.ascent = item.size * 600 / 72 * 1.15;
    lay.descent = item.size * 600 / 72 * 0.4;
    std::vector<GShortPoint> positions;
    auto* codes = new uint16_t[text.size()];
    double along = 0;
    // The last two inked glyphs laid: where each starts along the baseline,
    // its box and its image's rows.
    struct Laid {
      double along;
      int16_t box[4];
      int stride;
      std::vector<uint8_t> bits;
    };
    std::vector<Laid> laid;
    for (size_t i = 0; i < text.size(); ++i) {
      codes[i] = text[i];
      positions.emplace_back(static_cast<int16_t>(std::lround(item.origin.x + along * lay.cosine)),
                             static_cast<int16_t>(std::lround(item.origin.y - along * lay.sine)));
      double units = 0, bearing = 0, em = 0;
      const bool known = Advance(face, text[i], units, bearing, em);
      const double advance = known ? units * item.size * 600 / (72.0 * em) : item.size * 600 / 72 * 0.6;
      PdlItemLayout::Cell cell{along, along + advance, text[i]};
      // The glyph's image at the face's size (600 dpi): where its ink
      // starts, and its reach above and below the baseline.
      int16_t box[4] = {0, 0, 0, 0};
      GByteBuffer* image = nullptr;
      auto* host = dynamic_cast<qvhost::HostFaceHandle*>(face);
      if (host != nullptr && host->HostFace()->GlyphBitmap(text[i], box, &image) != 0 && box[2] > 0 && box[3] > 0) {
        const int stride = (box[2] + 31) / 32 * 4;
        const int first = box[3] / 5, last = box[3] - 1 - box[3] / 5;
        // The leftmost ink of the rows from..to, box[2] where they hold none.
        const auto leftmost = [&](int from, int to) {
          int left = box[2];
          for (int row = std::max(from, 0); row <= std::min(to, box[3] - 1); ++row)
            for (int x = 0; x < left; ++x)
              if ((image->GetData()[row * stride + x / 8] >> (7 - x % 8) & 1) != 0) left = x;
          return left;
        };
        const int outer = leftmost(first - kDotsPerPixel, last + kDotsPerPixel);
        const int inner = last - first > 2 * kDotsPerPixel ? leftmost(first + kDotsPerPixel, last - kDotsPerPixel)
                                                         : leftmost(first, last);
        if (leftmost(first, last) < box[2]) {
          cell.edge = along + box[0] + outer;
          cell.edgeInner = along + box[0] + std::min(inner, box[2] - 1);
          cell.bandTop = first - box[1];
          cell.bandBottom = last + 1 - box[1];
          // The rightmost ink of the two inked glyphs before it in its band
          // grown by a sheet pixel (rows as offsets below the baseline),
          // and a dot further: the bitmap inks the dots whose centres the
          // outline holds, and a rasteriser that inks every dot the
          // outline touches (Ghostscript's for Type 1 outlines) reaches one
          // dot past its last.
          for (const Laid& before : laid) {
            for (int offset = static_cast<int>(cell.bandTop) - kDotsPerPixel;
                 offset < static_cast<int>(cell.bandBottom) + kDotsPerPixel; ++offset) {
              const int row = offset + before.box[1];
              if (row < 0 || row >= before.box[3]) continue;
              for (int x = before.box[2] - 1; x >= 0; --x)
                if ((before.bits[static_cast<size_t>(row * before.stride + x / 8)] >> (7 - x % 8) & 1) != 0) {
                  cell.neighbourRight = std::max(cell.neighbourRight, before.along + before.box[0] + x + 2.0);
                  break;
                }
            }
          }
        }
        const uint8_t* data = image->GetData();
        laid.push_back({along, {box[0], box[1], box[2], box[3]}, stride,
                        std::vector<uint8_t>(data, data + static_cast<size_t>(stride) * box[3])});
        if (laid.size() > 2) laid.erase(laid.begin());
      }
      delete image;
      lay.cells.push_back(cell);
      along += advance;
    }
    // The extent: the turned box of the line.
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (double a : {0.0, along})
      for (double b : {-lay.ascent, lay.descent}) {
        const double x = item.origin.x + a * lay.cosine + b * lay.sine;
        const double y = item.origin.y - a * lay.sine + b * lay.cosine;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    const auto at = [](double v) { return static_cast<int16_t>(std::clamp<double>(std::lround(v), -32000, 32000)); };
    lay.extent = PdlGrow(GRect(at(left), at(top), at(right), at(bottom)), 12);
    if (item.clipped) lay.extent = PdlIntersect(lay.extent, item.clip);
    auto* bundle = new GGraphicBundle;
    bundle->SetBrush(new GBrush(Paint(PdlPaint::Colour(item.colour)), nullptr));
    bundle->SetClip(Clip(item));
    GiveRop(bundle, item);
    return new GTextStringGraphic(face, codes, 1, textenc::kUnicode, positions.data(), 0,
                                  static_cast<uint16_t>(text.size()), bundle);
  }
};

}  // namespace qvtest
