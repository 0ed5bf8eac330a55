// Turns the items of a judge case (support/pdljudge/PdlCase.h) into the graphics
// objects the print path carries, the same for every printer language, and
// lays each item out for the judge: where it may put ink, where its gray
// can be read plainly and what that gray is, and for a text where each
// character's cell lies along its (turned) baseline. Texts are drawn with
// the host's faces (the system's Liberation and DejaVu files) at 600 dpi,
// each character placed at the advance its font gives. A page placed into
// an n-up cell (support/pdljudge/PdlCasePlacement.h) has its layouts carried onto
// the sheet through the same placement.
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
#include "model/GFeatureIds.h"
#include "model/GGraphicBundle.h"
#include "support/pdljudge/PdlCase.h"
#include "support/pdljudge/PdlCasePlacement.h"
#include "support/pdljudge/PdlFontMetrics.h"
#include "support/pdljudge/PdlRasterRule.h"
#include "support/shared/TestFontReader.h"
#include "support/pdljudge/TilePaint.h"
#include "support/shared/TrueTypeTestFace.h"

namespace qvtest {

// Sheet pixels per inch: the judges render and read sheets at this
// resolution.
inline constexpr int kSheetDpi = 100;
// Dots per sheet pixel.
inline constexpr int kDotsPerPixel = 600 / kSheetDpi;

// What a clip leaves of the page (page dots): the inside of any of its
// rectangles, the outside of one, or the inside of an ellipse.
struct PdlClipModel {
  enum class Kind { kInside, kOutside, kEllipse };
  Kind kind = Kind::kInside;
  std::vector<GRect> rects{GRect(-32768, -32768, 32767, 32767)};

  // Whether it keeps all of the area.
  bool Keeps(const GRect& a) const {
    switch (kind) {
      case Kind::kOutside: return PdlClipModel::Apart(a, rects[0]);
      case Kind::kEllipse: {
        const GRect& e = rects[0];
        const double cx = (e.left + e.right) / 2.0, cy = (e.top + e.bottom) / 2.0;
        const double rx = (e.right - e.left) / 2.0, ry = (e.bottom - e.top) / 2.0;
        if (rx <= 0 || ry <= 0) return false;
        for (double x : {static_cast<double>(a.left), static_cast<double>(a.right)})
          for (double y : {static_cast<double>(a.top), static_cast<double>(a.bottom)})
            if (std::pow((x - cx) / rx, 2) + std::pow((y - cy) / ry, 2) > 1) return false;
        return true;
      }
      default:
        return std::any_of(rects.begin(), rects.end(), [&](const GRect& r) {
          return a.left >= r.left && a.top >= r.top && a.right <= r.right && a.bottom <= r.bottom;
        });
    }
  }
  // Whether it keeps a piece of the area at least `least` dots each way
  // (an outside clip or an ellipse: whether it keeps some of the area
  // shrunk by `least` on every side, which leaves such a piece beside it).
  bool KeepsPartOf(const GRect& a, int least) const {
    switch (kind) {
      case Kind::kOutside: {
        const GRect s(static_cast<int16_t>(a.left + least), static_cast<int16_t>(a.top + least),
                      static_cast<int16_t>(a.right - least), static_cast<int16_t>(a.bottom - least));
        if (s.right <= s.left || s.bottom <= s.top) return false;
        const GRect& r = rects[0];
        return !(s.left >= r.left && s.top >= r.top && s.right <= r.right && s.bottom <= r.bottom);
      }
      case Kind::kEllipse: {
        const double l = a.left + least, t = a.top + least, rt = a.right - least, b = a.bottom - least;
        if (rt <= l || b <= t) return false;
        const GRect& e = rects[0];
        const double cx = (e.left + e.right) / 2.0, cy = (e.top + e.bottom) / 2.0;
        const double rx = (e.right - e.left) / 2.0, ry = (e.bottom - e.top) / 2.0;
        if (rx <= 0 || ry <= 0) return false;
        const double x = std::clamp(cx, l, rt), y = std::clamp(cy, t, b);
        return std::pow((x - cx) / rx, 2) + std::pow((y - cy) / ry, 2) < 1;
      }
      default:
        return std::any_of(rects.begin(), rects.end(), [&](const GRect& r) {
          return std::min(a.right, r.right) - std::max(a.left, r.left) >= least &&
                 std::min(a.bottom, r.bottom) - std::max(a.top, r.top) >= least;
        });
    }
  }
  // The box of what it may keep; everything for an outside clip.
  GRect Bounds() const {
    if (kind == Kind::kOutside) return GRect(-32768, -32768, 32767, 32767);
    GRect b = rects[0];
    for (const GRect& r : rects)
      b = GRect(std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right), std::max(b.bottom, r.bottom));
    return b;
  }
  static bool Apart(const GRect& a, const GRect& b) {
    return a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
  }
};

// What the judge knows of one item before anything is printed. Units are
// dots at 600 dpi on the page (from the imageable origin).
struct PdlItemLayout {
  // Where the item may put ink: its shape grown by its pen, cut by its
  // clip. Empty when the item can put none.
  GRect extent;
  // The black ground an item drawn "over" lies on (its box); empty when
  // none.
  GRect ground{0, 0, 0, 0};
  // What the item's clip leaves (the page's printable area when it has
  // none of its own).
  PdlClipModel clip;
  // Areas whose mean gray the request says plainly, and that gray.
  struct Probe {
    GRect area;
    int gray;
    std::string what;
    int tolerance = 20;
    const char* kind = "gray";  // the finding's kind when the gray is off
    // The side, in device dots, of the tile whose gray the area reads, as
    // a language that lays tiles on device dots lays it whatever the
    // page's scale (PCL 5e; the others shrink the tile with the page): 0
    // for a colour. The part of an area beyond whole tiles may hold any
    // part of the tile's ink, so the judge allows for it (TileGrainSlack).
    int tileDots = 0;
    bool placed = false;
    // The area's pixel nearest the gray asked is read, not its mean: the
    // middle of a pen under 3 sheet pixels wide may lie on a pixel's
    // border, where each pixel beside it holds only part of the pen, and
    // the pixels beside the pen hold what lies under it, darker or lighter.
    bool nearest = false;
    // The gray each language (PdlLanguage's order) is to print there where
    // it differs by language (under a raster operation whose result a
    // language that cannot read the page approximates); -1: `gray`.
    int grays[3] = {-1, -1, -1};
    int GrayFor(int language) const {
      return language >= 0 && language < 3 && grays[language] >= 0 ? grays[language] : gray;
    }
  };
  std::vector<Probe> probes;
  // An outline that lays no ink: without a brush, or with one that fills
  // no area (its figures lie on a line), and without a pen, or with one
  // whose clip keeps none of its ink (a dashed one whose clip keeps only
  // gaps of its pattern, a short one between the rectangles of its clip).
  // A language prints nothing of it or a sliver where the line crosses
  // pixels; either is right, so no ink is asked of it.
  bool inksNothing = false;
  // Areas where a language may rightly print ink or none: the end of a
  // dashed open figure with caps, where the pattern reaches a dash's start
  // within a few dots of the end (each language measures the outline's
  // length along its own flattening of its curves and its own rounding,
  // so one lays a dash of nothing but its caps there and another does
  // not), and a corner whose angle lies within a few degrees of the one
  // its miter limit cuts at (each takes a curve's direction at its end
  // from its own flattening, so one mitres it into a spike and another
  // bevels it). The ink there is left out of the languages' comparison.
  std::vector<GRect> unsure;
  // A polygon or rectangle whose pen, whole and painted over the fill
  // without a raster operation, covers every point of its fill (a tile
  // pen with or without its background alike; by the even-odd rule where
  // no fill rule is given): a figure no wider than the pen shows only the
  // pen, so its fill's ink is not asked for.
  bool penHidesFill = false;
  // An image whose clip (and the page's printable area) keeps no dark
  // pixel of it, or only slivers of one under two sheet pixels across:
  // every language rightly prints no ink of it there, so none is asked.
  bool darkOutsideClip = false;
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
    // Within that range, where the reading can find the start: the
    // leftmost ink of the band with its border moved a dot row at a time
    // from a sheet pixel out to a sheet pixel in (sorted). Where a part of
    // the glyph ends at the border (an accent's tip that enters the band)
    // the start jumps from that part to the next (the capital beside it)
    // and lies nowhere between; where the outline runs out sideways (the
    // hook of a "?") it moves along it.
    std::vector<double> starts;
    double bandTop = 0, bandBottom = 0;
    // How far along the baseline the ink of the glyphs before it reaches
    // in its band (grown by a sheet pixel): an italic letter's arm or a
    // kerned pair runs into the next cell, and that ink is not this
    // glyph's. Below -1e8 where no glyph before it has ink there.
    double neighbourRight = -1e9;
    // The glyph's image as the model draws it (600 dpi, its box as the
    // host gives it: left of the pen, rows above the baseline, width,
    // height; rows of `stride` bytes), empty where the font does not say;
    // `imageScale` the sheet dots one of its dots spans (below 1 on a page
    // placed smaller). The judge lays it on the sheet's pixels to see where
    // the reading can find it (PdlSheets.h:ModelGlyphLeftEdge).
    int16_t box[4] = {0, 0, 0, 0};
    int stride = 0;
    std::vector<uint8_t> bits;
    double imageScale = 1;
  };
  std::vector<Cell> cells;
  // Where a text's glyphs ink within its clip: for each glyph, the box of
  // the dots of its image that the clip keeps with a sheet pixel to spare,
  // grown by two sheet pixels. A text shows ink in one of them; none when
  // the clip keeps no dot of any glyph (a clip of several rectangles may
  // leave only the space between the glyphs' ink and the line's top and
  // bottom). Without the glyphs' images (glyphInkKnown false) the extent
  // says where.
  std::vector<GRect> glyphInk;
  bool glyphInkKnown = false;
};

// The gray of an RGB colour in a job in grays, as every language prints it
// without a print side of its own: the gray rule (PdlRuleGray).
inline int PdlGray(uint32_t rgb) { return PdlRuleGray(rgb); }

// The gray the interpreters show for a colour a job prints in colour:
// their colour management turns the colour to gray by its luminance at
// D50 (the linear components weighted 0.2225, 0.7169 and 0.0606) encoded
// again by the sRGB curve. (Red prints 130, green 220, blue 70.)
inline int PdlColourGray(uint32_t rgb) {
  const auto linear = [](uint32_t c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  const double y = 0.2225 * linear(rgb >> 16 & 0xFF) + 0.7169 * linear(rgb >> 8 & 0xFF) + 0.0606 * linear(rgb & 0xFF);
  const double encoded = y <= 0.0031308 ? 12.92 * y : 1.055 * std::pow(y, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(std::clamp(encoded, 0.0, 1.0) * 255));
}
// The gray of a colour as a job in grays (the print path's conversion) or
// in colour (the interpreters') prints it.
inline int PdlGrayIn(uint32_t rgb, bool colour) { return colour ? PdlColourGray(rgb) : PdlGray(rgb); }

// The mean gray of a 1-bit picture printed in its two colours.
inline int PdlBitsMeanGray(const PdlBits& bits, bool colour = false) {
  const double ones = bits.OnesShare();
  return static_cast<int>(std::lround((1 - ones) * PdlGrayIn(bits.colour0, colour) + ones * PdlGrayIn(bits.colour1, colour)));
}

// The mean gray of a paint over the white page.
inline int PdlPaintGray(const PdlPaint& paint, bool colour = false) {
  if (paint.kind == PdlPaint::Kind::kColour) return PdlGrayIn(paint.colour, colour);
  if (paint.kind == PdlPaint::Kind::kTile) return PdlBitsMeanGray(paint.tile, colour);
  return 255;
}

inline GRect PdlIntersect(const GRect& a, const GRect& b) {
  const GRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
  return r.left < r.right && r.top < r.bottom ? r : GRect(0, 0, 0, 0);
}
// A rectangle grown by `by` on every side, held within 16 bits.
inline GRect PdlGrow(const GRect& r, int by) {
  const auto at = [](int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
  return GRect(at(r.left - by), at(r.top - by), at(r.right + by), at(r.bottom + by));
}
inline bool PdlEmpty(const GRect& r) { return r.left >= r.right || r.top >= r.bottom; }

// Where a page's drawing lands: its printable area (page dots) and, on an
// n-up page, its placement on the sheet.
struct PdlPageFrame {
  GRect area{-32768, -32768, 32767, 32767};
  bool placed = false;
  PdlNupPlacement placement;
  bool colour = false;  // the job prints in colour

  static PdlPageFrame Of(const PdlPage& page, bool colour = false) {
    PdlPageFrame frame;
    frame.colour = colour;
    const PdlMediumGeometry medium = PdlMediumGeometry::Of(page.a4, page.landscape ? 90 : 0);
    frame.area = GRect(0, 0, static_cast<int16_t>(medium.ImageableWidth()), static_cast<int16_t>(medium.ImageableHeight()));
    if (page.nup > 0) {
      frame.placed = true;
      frame.placement = PdlNupPlacement::Of(page.a4, page.landscape ? 90 : 0, page.nup, page.cell, page.turn);
    }
    return frame;
  }
};

class PdlCaseDrawing {
 public:
  // The raster operation a page starts with in every language (pattern
  // or source, opaque), which the items give again after another.
  static constexpr int kPlainRop = 0xB0FC;

  // ---- Paints and bitmaps ----

  static GPaletteTable* TwoColours(uint32_t c0, uint32_t c1) { return Palette({c0, c1}); }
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
  static GPaletteTable* Palette(const std::vector<uint32_t>& colours) {
    std::vector<GRGBColor> kept;
    for (uint32_t c : colours)
      kept.emplace_back(static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 255);
    std::vector<GColor*> entries;
    for (GRGBColor& c : kept) entries.push_back(&c);
    return new GPaletteTable(entries);
  }

  // Run-length data of a picture's stored rows of indices (8 bits a
  // pixel, or 4 when `nibbles`): a run of equal pixels as a count and the
  // pixel, three or more that differ as an absolute run (padded to an even
  // length), each row ended, the picture ended.
  static std::vector<uint8_t> RunLength(const std::vector<std::vector<uint32_t>>& rows, bool nibbles) {
    std::vector<uint8_t> out;
    const auto pair = [](uint32_t v, bool n) { return static_cast<uint8_t>(n ? (v << 4 | v) : v); };
    for (const std::vector<uint32_t>& row : rows) {
      const size_t w = row.size();
      for (size_t i = 0; i < w;) {
        size_t j = i;
        while (j < w && row[j] == row[i] && j - i < 255) ++j;
        size_t k = i;
        while (k < w && k - i < 254 && !(k + 1 < w && row[k] == row[k + 1])) ++k;
        if (j - i >= 2 || k - i < 3) {
          out.push_back(static_cast<uint8_t>(j - i));
          out.push_back(pair(row[i], nibbles));
          i = j;
          continue;
        }
        const size_t length = k - i;
        out.push_back(0);
        out.push_back(static_cast<uint8_t>(length));
        size_t bytes = 0;
        for (size_t m = i; m < k; m += nibbles ? 2 : 1, ++bytes)
          out.push_back(nibbles ? static_cast<uint8_t>(row[m] << 4 | (m + 1 < k ? row[m + 1] : 0))
                                : static_cast<uint8_t>(row[m]));
        if (bytes % 2 != 0) out.push_back(0);
        i = k;
      }
      out.push_back(0);
      out.push_back(0);
    }
    out.push_back(0);
    out.push_back(1);
    return out;
  }

  // The picture as a bitmap stored as its storage words say, so that it
  // delivers the pixels as the page shows them.
  static GBitmap Bitmap(const PdlPixels& p) {
    const int w = p.width, h = p.height;
    // The stored rows, first to last, each left to right, as values.
    std::vector<std::vector<uint32_t>> rows(static_cast<size_t>(h));
    for (int sy = 0; sy < h; ++sy) {
      const int y = p.bottomUp ? h - 1 - sy : sy;
      for (int sx = 0; sx < w; ++sx) rows[static_cast<size_t>(sy)].push_back(p.Value(p.mirror ? w - 1 - sx : sx, y));
    }
    GBitmapDescription d;
    d.rowAlignment = 4;
    d.bounds = GRect(0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h));
    d.bottomUp = p.bottomUp ? 1 : 0;
    d.mirror = p.mirror ? 1 : 0;
    d.componentOrder = p.rgb ? 1 : 0;
    std::vector<uint8_t> bytes;
    if (p.Indexed() && p.rle) {
      bytes = RunLength(rows, p.depth == 4);
      d.compression = p.depth == 4 ? 1 : 2;
      d.bitsPerPixel = static_cast<uint8_t>(p.depth);
    } else {
      const int planes = p.planes ? 3 : 1;
      const int bits = p.planes ? 8 : p.depth;
      const size_t rowBytes = (static_cast<size_t>(bits) * w + 7) / 8;
      const size_t stride = (rowBytes + 3) / 4 * 4;
      bytes.assign(stride * planes * h, 0);
      for (int sy = 0; sy < h; ++sy) {
        uint8_t* row = bytes.data() + stride * planes * sy;
        for (int sx = 0; sx < w; ++sx) {
          const uint32_t v = rows[static_cast<size_t>(sy)][static_cast<size_t>(sx)];
          const uint8_t r = static_cast<uint8_t>(v >> 16), g = static_cast<uint8_t>(v >> 8), b = static_cast<uint8_t>(v);
          // 24-bit components in the stored order: red first or blue first.
          const uint8_t first = p.rgb ? r : b, last = p.rgb ? b : r;
          if (p.Indexed()) {
            const size_t at = static_cast<size_t>(sx) * bits;
            row[at / 8] |= static_cast<uint8_t>(v << (8 - bits - at % 8));
          } else if (p.planes) {
            row[sx] = first, row[stride + sx] = g, row[2 * stride + sx] = last;
          } else if (p.depth == 24) {
            row[3 * sx] = first, row[3 * sx + 1] = g, row[3 * sx + 2] = last;
          } else if (p.depth == 16) {
            const uint32_t value = p.masks ? (r >> 3) << 11 | (g >> 2) << 5 | b >> 3 : (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
            row[2 * sx] = static_cast<uint8_t>(value), row[2 * sx + 1] = static_cast<uint8_t>(value >> 8);
          } else {
            // 32 bits: the masks name red, green and blue in the top three
            // bytes; without them the low three hold blue, green, red.
            const uint32_t value = p.masks ? v << 8 : v;
            for (int k = 0; k < 4; ++k) row[4 * sx + k] = static_cast<uint8_t>(value >> (8 * k));
          }
        }
      }
      d.bitsPerPixel = static_cast<uint8_t>(bits);
      d.planes = static_cast<uint8_t>(planes);
    }
    if (p.masks) {
      d.masksGiven = 1;
      d.redMask = p.depth == 16 ? 0xF800u : 0xFF000000u;
      d.greenMask = p.depth == 16 ? 0x07E0u : 0x00FF0000u;
      d.blueMask = p.depth == 16 ? 0x001Fu : 0x0000FF00u;
    }
    d.dataLength = static_cast<uint32_t>(bytes.size());
    d.data = new uint8_t[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), d.data);
    if (p.Indexed()) d.palette = Palette(p.palette);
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

  // The item's clip; without one, the page's (on an n-up page the clip
  // to its printable area that the n-up filter puts in place of it).
  static GAttribute* Clip(const PdlItem& item, const GRect* pageClip = nullptr) {
    if (item.clipped) return new GClipToSingleRectangle(item.clip, kClipInside, kClipWinding, nullptr);
    switch (item.clipKind) {
      // Leaving out a rectangle fills by the even-odd rule, as the print
      // side gives it when it leaves out a path.
      case PdlClipKind::kOutside: return new GClipToSingleRectangle(item.clipShape, kClipOutside, kClipEvenOdd, nullptr);
      case PdlClipKind::kRectangles: {
        GRectVector rects;
        for (const GRect& r : item.clips) rects.Append(r);
        return new GClipToRectangle(rects, kClipInside, kClipWinding, nullptr);
      }
      case PdlClipKind::kEllipse:
        return new GClipToPath(qvhost::EllipsePath(item.clipShape, nullptr), kClipInside, kClipWinding, nullptr);
      default: break;
    }
    if (pageClip != nullptr) {
      const int32_t id = GFeatureIds::kClip;
      return new GClipToSingleRectangle(*pageClip, kClipInside, kClipEvenOdd, &id);
    }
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
  static GGraphicBundle* ShapeBundle(const PdlItem& item, const GRect* pageClip) {
    auto* bundle = new GGraphicBundle;
    if (item.pen.kind == PdlPaint::Kind::kNone) {
      bundle->SetPen(new GNoPen(nullptr));
    } else if (!item.dashes.empty()) {
      auto* dashes = new int16_t[item.dashes.size()];
      std::copy(item.dashes.begin(), item.dashes.end(), dashes);
      bundle->SetPen(new GDashedPen(dashes, static_cast<uint32_t>(item.dashes.size()), item.penWidth, Paint(item.pen),
                                    static_cast<int16_t>(item.dashOffset), nullptr));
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
    if (item.fillMode >= 0) bundle->SetFillMode(new GFillMode(item.fillMode, nullptr));
    bundle->SetClip(Clip(item, pageClip));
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
    return CurvePath(curve, false, bundle);
  }
  // A path of Bezier curves: a start, then three points a segment;
  // closed when `closed`.
  static GPathGraphic* CurvePath(const std::vector<GShortPoint>& points, bool closed, GGraphicBundle* bundle) {
    return FiguresPath({points}, closed, bundle);
  }
  // A path of several figures, each a run of Bezier curves of its own (a
  // start, then three points a segment).
  static GPathGraphic* FiguresPath(const std::vector<std::vector<GShortPoint>>& figures, bool closed,
                                   GGraphicBundle* bundle) {
    auto* path = new GPathGraphic(bundle, nullptr);
    for (const std::vector<GShortPoint>& points : figures) {
      std::vector<GShortPoint> copy = points;
      GPointList list(copy.data(), static_cast<uint32_t>(copy.size()), false);
      auto* curves = new GPolyBezierGraphic(list, nullptr, nullptr);
      curves->PinResources();
      path->AddChild(curves);
    }
    if (closed) path->Close();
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

  // The font file a text item is drawn from (a damaged face's file before
  // its damage, whose metrics the damage leaves); empty without one.
  static std::string FontPath(const PdlItem& item) {
    std::unique_ptr<qvhost::HostFaceHandle> made(
        qvhost::MakeHostFace(item.font, item.size, 600, 600, 0, 0, item.bold, item.italic));
    return made != nullptr ? made->HostFace()->Path() : std::string();
  }
  // The advance and the left side bearing (where the outline starts) of a
  // character in font units, and the font's units per em, read from the
  // font file with FreeType (PdlFontMetrics); false when they cannot be
  // had.
  static bool Advance(const std::string& path, char16_t code, double& units, double& bearing, double& em) {
    const PdlFontMetrics::Glyph glyph = PdlFontMetrics::Of(path, code);
    if (!glyph.known) return false;
    units = glyph.advance;
    bearing = glyph.bearing;
    em = glyph.unitsPerEm;
    return true;
  }

  // ---- Items ----

  // The graphics of an item in drawing order (the black layer of "over"
  // first), and its layout. The caller owns the graphics. On a page placed
  // into an n-up cell, a drawing without a clip of its own is clipped to
  // the page's printable area, and the layout is carried onto the sheet.
  static std::vector<GCommand*> Graphics(const PdlItem& item, PdlItemLayout* layout,
                                         const PdlPageFrame* frame = nullptr) {
    std::vector<GCommand*> out;
    const PdlNupPlacement* placement = frame != nullptr && frame->placed ? &frame->placement : nullptr;
    const GRect* pageClip = placement != nullptr ? &placement->pageClip : nullptr;
    PdlItemLayout lay = frame != nullptr ? Layout(item, frame->area, frame->colour,
                                                  placement != nullptr ? placement->scale : 1.0)
                                           : Layout(item);
    if (item.over) {
      // Black over the left half of where the item stands, without a
      // raster operation of its own: what the page starts with.
      const GRect whole = Box(item);
      auto* under = new GGraphicBundle;
      under->SetPen(new GNoPen(nullptr));
      under->SetBrush(new GBrush(Paint(PdlPaint::Colour(0)), nullptr));
      under->SetClip(Clip(PdlItem(), pageClip));
      under->SetRasterOperation(new GRasterOperation(static_cast<uint16_t>(kPlainRop), kRopExtended, nullptr));
      out.push_back(new GRectangleGraphic(
          GRect(whole.left, whole.top, static_cast<int16_t>((whole.left + whole.right) / 2), whole.bottom), under,
          nullptr));
      lay.ground = GRect(whole.left, whole.top, static_cast<int16_t>((whole.left + whole.right) / 2), whole.bottom);
    }
    switch (item.kind) {
      case PdlItemKind::kRect: out.push_back(new GRectangleGraphic(item.box, ShapeBundle(item, pageClip), nullptr)); break;
      case PdlItemKind::kEllipse: {
        GPathGraphic* path = qvhost::EllipsePath(item.box, ShapeBundle(item, pageClip));
        // A second figure in the same path: by the even-odd rule a hole.
        if (item.holed) path->AddChild(qvhost::EllipsePath(item.hole, nullptr));
        out.push_back(path);
        break;
      }
      case PdlItemKind::kPolygon: {
        GPointList list(const_cast<GShortPoint*>(item.points.data()), static_cast<uint32_t>(item.points.size()), false);
        auto* polygon = new GPolygonGraphic(list, ShapeBundle(item, pageClip), nullptr);
        polygon->PinResources();
        out.push_back(polygon);
        break;
      }
      case PdlItemKind::kPolyline: out.push_back(PolylinePath(item.points, ShapeBundle(item, pageClip))); break;
      case PdlItemKind::kCurve:
        out.push_back(FiguresPath(PdlCase::Figures(item), item.closed, ShapeBundle(item, pageClip)));
        break;
      case PdlItemKind::kImage: {
        auto* bundle = new GGraphicBundle;
        bundle->SetClip(Clip(item, pageClip));
        // The brush a raster operation combines the image with; without
        // one, the brush the graphics before it left in force.
        if (item.brush.kind != PdlPaint::Kind::kNone) bundle->SetBrush(new GBrush(Paint(item.brush), nullptr));
        GiveRop(bundle, item);
        const bool deep = item.pixels.depth != 0;
        const GBitmap bitmap = deep ? Bitmap(item.pixels) : Bitmap(item.image);
        const GRect source = SourceOf(item);
        if (item.prescaled)
          out.push_back(new GPreScaledRasterGraphic(bitmap, source, item.box, GBitmap(), bundle, nullptr));
        else
          out.push_back(new GRasterGraphic(bitmap, bundle, source, item.box, GBitmap()));
        break;
      }
      case PdlItemKind::kText: {
        GCommand* text = Text(item, lay, pageClip, placement != nullptr ? placement->scale : 1.0);
        if (text != nullptr) out.push_back(text);
        break;
      }
    }
    if (frame != nullptr) {
      lay.extent = PdlIntersect(lay.extent, frame->area);
      for (GRect& r : lay.glyphInk) r = PdlIntersect(r, frame->area);
    }
    if (placement != nullptr) Place(lay, *placement);
    if (layout != nullptr) *layout = lay;
    return out;
  }

  // The printable area of a page (page dots).
  static GRect PageArea(const PdlPage& page) { return PdlPageFrame::Of(page).area; }

  // The colour an image shows at pixel (x, y) of what it draws (from its
  // source's top left): a mirrored bitmap delivers the stored columns of
  // its source turned round, the columns of the picture the mirror of the
  // source's span.
  static uint32_t ShownColour(const PdlItem& item, int x, int y) {
    const GRect source = SourceOf(item);
    const bool deep = item.pixels.depth != 0;
    const int width = deep ? item.pixels.width : item.image.width;
    const int px = deep && item.pixels.mirror ? width - source.right + x : source.left + x, py = source.top + y;
    if (deep) return item.pixels.Colour(px, py);
    return item.image.Bit(px, py) ? item.image.colour1 : item.image.colour0;
  }

  // The part of an image's bitmap it draws (image pixels).
  static GRect SourceOf(const PdlItem& item) {
    if (item.sourceGiven) return item.source;
    const bool deep = item.pixels.depth != 0;
    return GRect(0, 0, static_cast<int16_t>(deep ? item.pixels.width : item.image.width),
                 static_cast<int16_t>(deep ? item.pixels.height : item.image.height));
  }

  // The item's box before pen and clip: the rectangle, or the points' box,
  // or a text's turned line (filled in by Text).
  static GRect Box(const PdlItem& item) {
    if (item.kind != PdlItemKind::kPolygon && item.kind != PdlItemKind::kPolyline && item.kind != PdlItemKind::kCurve)
      return item.box;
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
    std::vector<std::pair<double, double>> points;
    for (const GShortPoint& p : path) points.emplace_back(p.x, p.y);
    AddDashInk(ink, points, std::vector<char>(points.size(), 1), closed, 0, item);
    return ink;
  }
  // Adds the ink of a dashed pen along an outline of points (some of them
  // corners, the others points a curve is flattened to, which the stroke
  // passes round without a join of its own) whose start lies `start` dots
  // into the pattern's run (0 where the pattern starts afresh with it).
  static void AddDashInk(DashInk& ink, const std::vector<std::pair<double, double>>& path,
                         const std::vector<char>& corner, bool closed, double start, const PdlItem& item) {
    const double w = std::max(item.penWidth, 1);
    ink.half = w / 2;
    // How far the ink may run past a dash's end: half the pen, unless it
    // ends flat (a pen without a cap given ends flat in every language,
    // but the judge keeps its paper clear of the end as of a round cap's).
    ink.capReach = item.cap == 2 ? 0 : w / 2;
    double period = 0;
    for (int16_t d : item.dashes) period += d;
    if (period <= 0) return;
    // Whether the pattern is on at `at` along the outline, or within a
    // dot of a dash's end (where rounding may run the dash on).
    const auto on = [&](double at) {
      const double phase = DashPhase(at, item.dashOffset, period);
      double begin = 0;
      for (size_t i = 0; i < item.dashes.size(); begin += item.dashes[i], ++i)
        if (i % 2 == 0 && phase >= begin - 1 && phase <= begin + item.dashes[i] + 1) return true;
      return phase >= period - 1;
    };
    const double limit = item.join == 0 ? item.miterLimit : 10;
    const bool mitred = item.join <= 0;
    double walked = start;
    for (size_t k = 0; k + 1 < path.size(); ++k) {
      const double ax = path[k].first, ay = path[k].second;
      const double length = std::hypot(path[k + 1].first - ax, path[k + 1].second - ay);
      if (length <= 0) continue;
      const double ux = (path[k + 1].first - ax) / length, uy = (path[k + 1].second - ay) / length;
      // The pattern's own positions run `offset` ahead of the outline's.
      const double shift = item.dashOffset;
      for (double cycle = std::floor((walked + shift) / period) * period; cycle < walked + shift + length;
           cycle += period) {
        double begin = cycle;
        for (size_t i = 0; i < item.dashes.size(); begin += item.dashes[i], ++i) {
          if (i % 2 != 0) continue;
          const double from = std::max(begin, walked + shift), to = std::min(begin + item.dashes[i], walked + shift + length);
          // A dash that ends just where the leg starts lays nothing there:
          // the pattern runs on in the gap after it (a dash of no length,
          // a dot of round caps, is laid where it stands).
          const bool endedAtTheStart = from == to && item.dashes[i] > 0 && begin + item.dashes[i] == walked + shift;
          if (from <= to && !endedAtTheStart) ink.stretches.push_back({ax, ay, ux, uy, from - walked - shift, to - walked - shift});
        }
      }
      walked += length;
      // The corner at the leg's end, when a leg follows it.
      const bool last = k + 2 == path.size();
      if (last && !closed) break;
      if (!corner[k + 1] && !last) continue;
      size_t next = last ? 1 : k + 2;
      while (next + 1 < path.size() && std::hypot(path[next].first - path[k + 1].first, path[next].second - path[k + 1].second) <= 0) ++next;
      const double cx = path[k + 1].first, cy = path[k + 1].second;
      const double nl = std::hypot(path[next].first - cx, path[next].second - cy);
      if (nl <= 0 || !(on(walked) || (last && on(start)))) continue;
      const double vx = (path[next].first - cx) / nl, vy = (path[next].second - cy) / nl;
      // Half the angle between the two legs at the corner.
      const double turn = std::acos(std::clamp(-(ux * vx + uy * vy), -1.0, 1.0)) / 2;
      double reach = w / 2 * 1.5;
      if (mitred && std::sin(turn) > 0 && 1 / std::sin(turn) <= limit) reach = std::max(reach, w / 2 / std::sin(turn));
      ink.corners.push_back({cx, cy, reach});
    }
  }

  // Whether an outline lays no ink: its brush, if any, fills no area, and
  // it has no pen or puts no dot of its pen inside its clip (and the
  // page's printable area): each dash sampled every 4 dots
  // along its stretch and its caps, at its middle and both edges, and each
  // corner a dash reaches at its centre and the four points of its reach.
  // A solid pen is read as a pattern of one dash as long as the pattern
  // allows and no gap. Ellipses and arcs are not traced: false. `pixel`
  // is a sheet pixel in the page's dots (SheetPixelDots).
  static bool InksNothing(const PdlItem& dashed, const PdlClipModel& clip, const GRect& pageArea, int pixel) {
    if (dashed.brush.kind != PdlPaint::Kind::kNone && !FillsNoArea(dashed) && FillKept(dashed, clip, pageArea, pixel))
      return false;
    if (dashed.pen.kind == PdlPaint::Kind::kNone) return dashed.brush.kind != PdlPaint::Kind::kNone;
    if (dashed.kind != PdlItemKind::kCurve && dashed.kind != PdlItemKind::kRect &&
        dashed.kind != PdlItemKind::kPolygon && dashed.kind != PdlItemKind::kPolyline)
      return false;
    PdlItem item = dashed;
    if (item.dashes.empty()) item.dashes = {32767, 0}, item.dashOffset = 0;
    DashInk ink;
    if (item.kind == PdlItemKind::kCurve) {
      for (const std::vector<GShortPoint>& figure : PdlCase::Figures(item)) {
        const Traced traced = Trace(figure);
        AddDashInk(ink, traced.points, traced.corner, item.closed, 0, item);
      }
    } else if (item.kind == PdlItemKind::kRect || item.kind == PdlItemKind::kPolygon ||
               item.kind == PdlItemKind::kPolyline) {
      std::vector<GShortPoint> path = CornerPoints(item);
      const bool closed = item.kind != PdlItemKind::kPolyline;
      if (closed) path.push_back(path.front());
      ink = DashInkAlong(path, closed, item);
    } else {
      return false;
    }
    const auto kept = [&](double x, double y) { return PixelKept(clip, pageArea, x, y, pixel); };
    // Past a dash's end a square cap is as wide as the pen; a round one
    // narrows to its tip; a pen without a cap given ends flat, as every
    // language ends it.
    const bool squareCaps = dashed.cap == 1;
    const double capReach = dashed.cap < 0 ? 0 : ink.capReach;
    for (const DashInk::Stretch& s : ink.stretches)
      for (double along = s.from - capReach;; along = std::min(along + 4, s.to + capReach)) {
        const double past = std::max({s.from - along, along - s.to, 0.0});
        const double half =
            squareCaps || past <= 0 ? ink.half : std::sqrt(std::max(capReach * capReach - past * past, 0.0));
        for (double across : {-half, 0.0, half})
          if (kept(s.ax + s.ux * along + s.uy * across, s.ay + s.uy * along - s.ux * across)) return false;
        if (along >= s.to + capReach) break;
      }
    for (const DashInk::Corner& c : ink.corners)
      for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {c.reach, 0.0}, {-c.reach, 0.0}, {0.0, c.reach}, {0.0, -c.reach}})
        if (kept(c.x + dx, c.y + dy)) return false;
    return true;
  }

  // Whether the clip (and the page's printable area) keeps a sheet pixel
  // of an outline's fill: some point inside its figures (by the nonzero
  // rule, which holds every point the even-odd rule fills) whose sheet
  // pixel around it (`pixel` dots each way) the clip keeps, the points
  // taken on a grid of at most about 20,000 over the item's box. An item
  // whose box the clip keeps whole: true.
  static bool FillKept(const PdlItem& item, const PdlClipModel& clip, const GRect& pageArea, int pixel) {
    const GRect box = PdlIntersect(Box(item), pageArea);
    if (PdlEmpty(box)) return false;
    if (clip.Keeps(box)) return true;
    std::vector<Traced> figures = Outlines(item);
    if (figures.empty()) return true;
    const double w = box.right - box.left, h = box.bottom - box.top;
    const double step = std::max(4.0, std::sqrt(w * h / 20000));
    const auto inside = [&](double x, double y) {
      int winding = 0;
      for (const Traced& f : figures) {
        const auto& q = f.points;
        for (size_t k = 0; k < q.size(); ++k) {
          const auto& [ax, ay] = q[k];
          const auto& [bx, by] = q[(k + 1) % q.size()];
          if (ay <= y && by > y && (bx - ax) * (y - ay) - (x - ax) * (by - ay) > 0) ++winding;
          if (ay > y && by <= y && (bx - ax) * (y - ay) - (x - ax) * (by - ay) < 0) --winding;
        }
      }
      return winding != 0;
    };
    for (double y = box.top + step / 2; y < box.bottom; y += step)
      for (double x = box.left + step / 2; x < box.right; x += step)
        if (inside(x, y) && PixelKept(clip, pageArea, x, y, pixel)) return true;
    return false;
  }

  // Whether ink at (x, y) can be read: the point lies in the page's
  // printable area and the clip keeps the sheet pixel around it (`pixel`
  // dots each way, SheetPixelDots). A sliver that enters the clip by less
  // (a cap's tip, a fill's edge) may print too faint to read, or not at
  // all.
  static bool PixelKept(const PdlClipModel& clip, const GRect& pageArea, double x, double y, int pixel) {
    if (x < pageArea.left || x >= pageArea.right || y < pageArea.top || y >= pageArea.bottom) return false;
    const auto at = [](double v) { return static_cast<int16_t>(std::clamp<double>(std::floor(v), -32000, 32000)); };
    return clip.Keeps(GRect(static_cast<int16_t>(at(x) - pixel), static_cast<int16_t>(at(y) - pixel),
                            static_cast<int16_t>(at(x) + pixel + 1), static_cast<int16_t>(at(y) + pixel + 1)));
  }

  // A sheet pixel in the dots of a page placed on its sheet at `sheetScale`
  // (an n-up cell's scale, 1 for a page printed at full size): the judge
  // reads the sheet by pixels of kDotsPerPixel device dots, so a piece of
  // ink that a clip leaves less than that across may fall on several
  // pixels, none of them dark enough to read, whatever the language.
  static int SheetPixelDots(double sheetScale) {
    return std::max(kDotsPerPixel, static_cast<int>(std::ceil(kDotsPerPixel / std::max(sheetScale, 0.01) - 1e-6)));
  }

  // Whether a brush fills nothing of the item: each of its figures (a
  // curve's as traced) lies on one line, to within half a dot, so the
  // area it encloses has no width. A language may paint a sliver of such a
  // fill on the pixels the line crosses or none; either is right.
  static bool FillsNoArea(const PdlItem& item) {
    if (item.kind != PdlItemKind::kCurve && item.kind != PdlItemKind::kRect && item.kind != PdlItemKind::kPolygon &&
        item.kind != PdlItemKind::kPolyline)
      return false;
    std::vector<std::vector<std::pair<double, double>>> figures;
    for (const Traced& figure : Outlines(item)) figures.push_back(figure.points);
    for (const auto& points : figures) {
      if (points.empty()) continue;
      // The line through the first point and the point farthest from it.
      const auto [x0, y0] = points.front();
      double far = 0, fx = x0, fy = y0;
      for (const auto& [x, y] : points)
        if (std::hypot(x - x0, y - y0) > far) far = std::hypot(x - x0, y - y0), fx = x, fy = y;
      if (far < 0.5) continue;
      for (const auto& [x, y] : points)
        if (std::abs((fx - x0) * (y - y0) - (fy - y0) * (x - x0)) / far > 0.5) return false;
    }
    return true;
  }

  // Whether an image's clip and the page's printable area keep no piece
  // two sheet pixels across (2 `pixel` dots each way, SheetPixelDots) of
  // any pixel of it as dark as the judge asks ink of (the gray the judge's
  // ink test reads: under 200 for a picture of two colours, under 160 for
  // one of palette or colour pixels), each pixel where the image's box
  // places it.
  static bool DarkOutsideClip(const PdlItem& item, const PdlClipModel& clip, const GRect& pageArea, bool colour,
                              int pixel) {
    if (item.kind != PdlItemKind::kImage) return false;
    const GRect source = SourceOf(item);
    const GRect box = Box(item);
    const int sw = source.right - source.left, sh = source.bottom - source.top;
    if (sw <= 0 || sh <= 0 || box.right <= box.left || box.bottom <= box.top) return false;
    const int dark = item.pixels.depth == 0 ? 200 : 160;
    const double sx = static_cast<double>(box.right - box.left) / sw;
    const double sy = static_cast<double>(box.bottom - box.top) / sh;
    const auto at = [](double v) { return static_cast<int16_t>(std::clamp<double>(std::lround(v), -32768, 32767)); };
    for (int y = 0; y < sh; ++y)
      for (int x = 0; x < sw; ++x) {
        if (PdlGrayIn(ShownColour(item, x, y), colour) >= dark) continue;
        const GRect cell = PdlIntersect(GRect(at(box.left + sx * x), at(box.top + sy * y), at(box.left + sx * (x + 1)),
                                              at(box.top + sy * (y + 1))),
                                        pageArea);
        if (!PdlEmpty(cell) && clip.KeepsPartOf(cell, 2 * pixel)) return false;
      }
    return true;
  }

  // A curve's figure traced: the points its segments are flattened to (64
  // to a curve, the ends of a line), which of them are a segment's end,
  // and where each segment's points start.
  struct Traced {
    std::vector<std::pair<double, double>> points;
    std::vector<char> corner;
    std::vector<size_t> segments;  // the index of each segment's first point
    double length = 0;
  };
  static Traced Trace(const std::vector<GShortPoint>& figure) {
    Traced t;
    t.points.emplace_back(figure[0].x, figure[0].y);
    t.corner.push_back(1);
    for (size_t k = 0; k + 3 < figure.size(); k += 3) {
      t.segments.push_back(t.points.size() - 1);
      const bool straight = figure[k + 1] == figure[k] && figure[k + 2] == figure[k + 3];
      const int n = straight ? 1 : 64;
      for (int i = 1; i <= n; ++i) {
        double x = figure[k + 3].x, y = figure[k + 3].y;
        if (i < n) OnCurve(&figure[k], static_cast<double>(i) / n, x, y);
        t.length += std::hypot(x - t.points.back().first, y - t.points.back().second);
        t.points.emplace_back(x, y);
        t.corner.push_back(i == n ? 1 : 0);
      }
    }
    t.segments.push_back(t.points.size() - 1);
    return t;
  }

  // The figures of an outline item as the pen runs along them: a curve's
  // traced, a polygon's, polyline's or rectangle's by its points (each a
  // corner). A closed figure (a curve marked closed, a polygon, a
  // rectangle) does not repeat its first point. Other kinds: none.
  static std::vector<Traced> Outlines(const PdlItem& item) {
    std::vector<Traced> out;
    const auto corners = [&out](std::vector<std::pair<double, double>> points) {
      Traced t;
      t.corner.assign(points.size(), 1);
      t.points = std::move(points);
      out.push_back(std::move(t));
    };
    if (item.kind == PdlItemKind::kCurve) {
      for (const std::vector<GShortPoint>& figure : PdlCase::Figures(item)) out.push_back(Trace(figure));
    } else if (item.kind == PdlItemKind::kRect) {
      const GRect box = Box(item);
      corners({{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}});
    } else if (item.kind == PdlItemKind::kPolygon || item.kind == PdlItemKind::kPolyline) {
      std::vector<std::pair<double, double>> points;
      for (const GShortPoint& p : item.points) points.emplace_back(p.x, p.y);
      corners(std::move(points));
    }
    return out;
  }
  // A rectangle's, polygon's or polyline's points: a rectangle's corners
  // clockwise from its top left.
  static std::vector<GShortPoint> CornerPoints(const PdlItem& item) {
    if (item.kind != PdlItemKind::kRect) return item.points;
    const GRect box = Box(item);
    return {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}};
  }
  static bool OutlineClosed(const PdlItem& item) {
    return item.kind == PdlItemKind::kRect || item.kind == PdlItemKind::kPolygon || item.closed;
  }


  // The clip an item draws in: its own, or the page's printable area.
  static PdlClipModel ClipModelOf(const PdlItem& item, const GRect& pageArea) {
    PdlClipModel m;
    m.rects = {pageArea};
    if (item.clipped) {
      m.rects = {item.clip};
    } else if (item.clipKind == PdlClipKind::kRectangles && !item.clips.empty()) {
      m.rects = item.clips;
    } else if (item.clipKind == PdlClipKind::kOutside || item.clipKind == PdlClipKind::kEllipse) {
      m.kind = item.clipKind == PdlClipKind::kOutside ? PdlClipModel::Kind::kOutside : PdlClipModel::Kind::kEllipse;
      m.rects = {item.clipShape};
    }
    return m;
  }

  // Whether the pen covers every point of the fill (PdlItemLayout::
  // penHidesFill): each point inside the outline by its fill rule (every
  // figure closed; by the even-odd rule where no rule is given), taken on a grid of at most about 20,000 over the box,
  // lies within half the pen less a dot of the path the pen runs along. A
  // curve's figures are traced; an open one's ends cover nothing past
  // them but under a round cap, and the fill's closing line is not under
  // the pen.
  static bool PenHidesFill(const PdlItem& item) {
    if (item.pen.kind == PdlPaint::Kind::kNone || item.brush.kind == PdlPaint::Kind::kNone || !item.dashes.empty())
      return false;
    // Only a raster operation makes a pen's pixels let the page through: a
    // tile pen, with its background or without, paints all of its pixels
    // until a transparent operation says otherwise.
    if (item.ropCode >= 0 && item.ropCode != kPlainRop) return false;
    if (item.kind != PdlItemKind::kPolygon && item.kind != PdlItemKind::kRect && item.kind != PdlItemKind::kCurve)
      return false;
    const GRect box = Box(item);
    const std::vector<Traced> figures = Outlines(item);
    const double reach = item.penWidth / 2.0 - 1;
    if (figures.empty() || reach <= 0) return false;
    const bool closed = OutlineClosed(item);
    const double w = box.right - box.left, h = box.bottom - box.top;
    const double step = std::max(2.0, std::sqrt(w * h / 20000));
    for (double y = box.top + step / 2; y < box.bottom; y += step)
      for (double x = box.left + step / 2; x < box.right; x += step) {
        int winding = 0;
        for (const Traced& f : figures) winding += Winding(f.points, x, y);
        // A fill rule not given is the printer's own: only what both rules
        // fill (inside by the even-odd rule) is sure to be filled.
        const bool inside = item.fillMode == 1 ? winding != 0 : winding % 2 != 0;
        if (!inside) continue;
        const bool covered = std::any_of(figures.begin(), figures.end(), [&](const Traced& f) {
          return DistanceAlong(f.points, closed, closed || item.cap == 0, x, y) <= reach;
        });
        if (!covered) return false;
      }
    return true;
  }

  // How many times a closed outline winds round a point (its crossings
  // upwards less those downwards to the right of the point).
  template <typename Point>
  static int Winding(const std::vector<Point>& points, double x, double y) {
    int winding = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      const auto [ax, ay] = XY(points[i]);
      const auto [bx, by] = XY(points[(i + 1) % points.size()]);
      const double cross = (bx - ax) * (y - ay) - (x - ax) * (by - ay);
      if (ay <= y && by > y && cross > 0) ++winding;
      if (ay > y && by <= y && cross < 0) --winding;
    }
    return winding;
  }
  // How far a point lies from the outline.
  static double DistanceToOutline(const std::vector<GShortPoint>& points, double x, double y) {
    return DistanceAlong(points, true, true, x, y);
  }
  // How far a point lies from a path through the points, closed or open;
  // an open path's ends reach past them (as a round cap) only when
  // `pastEnds`, else a point beside the path beyond an end is not near it.
  template <typename Point>
  static double DistanceAlong(const std::vector<Point>& points, bool closed, bool pastEnds, double x, double y) {
    double best = 1e18;
    if (points.empty()) return best;
    const size_t pieces = closed ? points.size() : points.size() - 1;
    for (size_t i = 0; i < pieces; ++i) {
      const auto [ax, ay] = XY(points[i]);
      const auto [bx, by] = XY(points[(i + 1) % points.size()]);
      const double l2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
      const double along = l2 > 0 ? ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / l2 : 0.0;
      if (!closed && !pastEnds && ((i == 0 && along < 0) || (i + 1 == pieces && along > 1))) continue;
      const double t = std::clamp(along, 0.0, 1.0);
      best = std::min(best, std::hypot(x - ax - t * (bx - ax), y - ay - t * (by - ay)));
    }
    return best;
  }
  static std::pair<double, double> XY(const GShortPoint& p) { return {p.x, p.y}; }
  static std::pair<double, double> XY(const std::pair<double, double>& p) { return p; }

  // A point of a cubic Bezier segment at t.
  static void OnCurve(const GShortPoint* p, double t, double& x, double& y) {
    const double u = 1 - t;
    x = u * u * u * p[0].x + 3 * u * u * t * p[1].x + 3 * u * t * t * p[2].x + t * t * t * p[3].x;
    y = u * u * u * p[0].y + 3 * u * u * t * p[1].y + 3 * u * t * t * p[2].y + t * t * t * p[3].y;
  }

  // The mean gray a paint of a shape prints over black under the item's
  // operation, or -1 where the judge does not say: the pattern copy and
  // the source or the pattern (0xF0, 0xFC: a shape's source is its black
  // mask), opaque (0xB0..) or transparent (0xA0..). A colour other than
  // white covers the black; a tile with a background leaves the black
  // under its white pixels when transparent and covers it with its other
  // colours; any other tile covers it with all of its pixels.
  static int OverBlackGray(const PdlItem& item, const PdlPaint& paint, bool colour) {
    const int code = item.ropCode & 0xFF, mode = item.ropCode >> 12;
    if (item.ropKind != 1 || (code != 0xF0 && code != 0xFC) || (mode != 0xA && mode != 0xB)) return -1;
    if (paint.kind == PdlPaint::Kind::kColour) return paint.colour != 0xFFFFFF ? PdlGrayIn(paint.colour, colour) : -1;
    if (paint.kind != PdlPaint::Kind::kTile) return -1;
    if (mode == 0xB || !paint.background) return PdlPaintGray(paint, colour);
    const PdlBits& tile = paint.tile;
    const auto over = [colour](uint32_t rgb) { return rgb == 0xFFFFFF ? 0 : PdlGrayIn(rgb, colour); };
    const double ones = tile.OnesShare();
    return static_cast<int>(std::lround((1 - ones) * over(tile.colour0) + ones * over(tile.colour1)));
  }

  // Whether the judge's model says what an item prints under its raster
  // operation (PdlRasterRule): an extended code, paints of colours (a
  // tile's pixels would each combine with the page), no dashes, and for
  // an image a brush it knows (its own, or the black of its ground).
  static bool Ruled(const PdlItem& item) {
    if (item.ropCode < 0 || item.ropKind != 1 || !item.dashes.empty()) return false;
    if (item.kind == PdlItemKind::kText) return false;
    if (item.kind == PdlItemKind::kImage)
      return item.brush.kind == PdlPaint::Kind::kColour || (item.brush.kind == PdlPaint::Kind::kNone && item.over);
    return item.pen.kind != PdlPaint::Kind::kTile && item.brush.kind != PdlPaint::Kind::kTile;
  }

  // The layout of everything but a text's cells. `pageArea` is the
  // page's printable area (page dots), where the page's clip leaves ink.
  // `sheetScale` is the scale the page is placed at on its sheet (an n-up
  // cell's, 1 at full size).
  static PdlItemLayout Layout(const PdlItem& item, const GRect& pageArea = GRect(-32768, -32768, 32767, 32767),
                              bool colour = false, double sheetScale = 1.0) {
    const auto gray = [colour](uint32_t rgb) { return PdlGrayIn(rgb, colour); };
    const auto paintGray = [colour](const PdlPaint& paint) { return PdlPaintGray(paint, colour); };
    PdlItemLayout lay;
    lay.clip = ClipModelOf(item, pageArea);
    if (item.kind == PdlItemKind::kText) return lay;
    const GRect box = Box(item);
    GRect extent = PdlIntersect(PdlGrow(box, PenReach(item)), pageArea);
    extent = PdlIntersect(extent, lay.clip.Bounds());
    lay.extent = extent;
    const int pixel = SheetPixelDots(sheetScale);
    lay.inksNothing = InksNothing(item, lay.clip, pageArea, pixel);
    lay.unsure = UnsureDashEnds(item);
    for (const GRect& r : UnsureJoins(item)) lay.unsure.push_back(r);
    lay.darkOutsideClip = DarkOutsideClip(item, lay.clip, pageArea, colour, pixel);
    lay.penHidesFill = PenHidesFill(item);
    const bool plain = item.ropCode < 0 || item.ropCode == kPlainRop || (item.ropCode & 0xFF) == 0xFC ||
                       ((item.ropCode & 0xFF) == 0xF0 && item.kind != PdlItemKind::kImage) ||
                       ((item.ropCode & 0xFF) == 0xCC && item.kind == PdlItemKind::kImage);
    // Under any other code each paint and pixel is read for what the
    // code's truth table gives it over the paper and over the black ground
    // (PdlRasterRule), each language for what it is to print: a language
    // that cannot read the page prints the approximation over the ground,
    // so the languages' ink is not compared there.
    const bool ruled = !plain && Ruled(item);
    const GRect ground = item.over ? GRect(box.left, box.top, static_cast<int16_t>((box.left + box.right) / 2), box.bottom)
                                   : GRect(0, 0, 0, 0);
    if (!plain && !PdlEmpty(ground)) lay.unsure.push_back(PdlGrow(ground, 18));
    // In a job in colour PCL XL combines the interpreter's grays of the
    // colours where the others print the colour the code gives: the
    // model's grays judge each language there, not the others' ink.
    if (ruled && colour) lay.unsure.push_back(PdlGrow(lay.extent, 18));
    // An image over a black ground under a copy is not read for its grays.
    if ((!plain && !ruled) || (plain && item.over && item.kind == PdlItemKind::kImage)) return lay;
    // An item drawn over a black ground (the left half of its box, as
    // Graphics lays it): an area read on the paper is read off the ground
    // alone; a paint is read over the ground as well, where the operation
    // says what it prints there (OverBlackGray).
    // An area of at least `least` dots each way (inside the clip and the
    // printable area, 3 sheet pixels from their edges) whose mean gray
    // the judge reads.
    const auto probeOne = [&](const GRect& area, int gray, std::string what, int least = 60, int tolerance = 20,
                              const char* kind = "gray") {
      GRect inside = item.clipped ? PdlIntersect(area, PdlGrow(item.clip, -18)) : area;
      if (!lay.clip.Keeps(PdlGrow(inside, 18)) && !item.clipped) return;
      inside = PdlIntersect(inside, PdlGrow(pageArea, -18));
      if (inside.right - inside.left >= least && inside.bottom - inside.top >= least)
        lay.probes.push_back({inside, gray, std::move(what), tolerance, kind});
    };
    // The parts of an area off the item's black ground (all of it when
    // there is none), 18 dots (3 sheet pixels) clear of the ground's
    // edges, where a sheet pixel of the ground's black blends with the
    // paper's white.
    const auto offGround = [&ground](const GRect& area) {
      if (PdlEmpty(ground)) return std::vector<GRect>{area};
      const GRect near = PdlGrow(ground, 18);
      if (PdlEmpty(PdlIntersect(area, near))) return std::vector<GRect>{area};
      const auto at = [](int v) { return static_cast<int16_t>(v); };
      const int top = std::max<int>(area.top, near.top), bottom = std::min<int>(area.bottom, near.bottom);
      return std::vector<GRect>{GRect(area.left, area.top, area.right, at(top)),
                                GRect(area.left, at(bottom), area.right, area.bottom),
                                GRect(area.left, at(top), at(std::max<int>(area.left, near.left)), at(bottom)),
                                GRect(at(std::min<int>(area.right, near.right)), at(top), area.right, at(bottom))};
    };
    const auto probe = [&](const GRect& area, int gray, const std::string& what, int least = 60, int tolerance = 20,
                           const char* kind = "gray") {
      for (const GRect& part : offGround(area))
        if (!PdlEmpty(part)) probeOne(part, gray, what, least, tolerance, kind);
    };
    // Probes of what a raster operation gives a paint's colour p (a
    // pixel's colour s) over the paper and over the black ground, each
    // language's gray given.
    const auto ext = static_cast<uint16_t>(item.ropCode);
    const auto ruleProbe = [&](const GRect& area, PdlRasterRule::Item what, uint32_t p, uint32_t s,
                               const std::string& name, int least, int tolerance, const char* kind) {
      const auto add = [&](const GRect& part, uint32_t d, const std::string& where) {
        int grays[3];
        bool either = false;
        // PCL XL's job in colour is combined on the interpreter's grays
        // of the colours (it renders gray pages); the others print the
        // colour they work out, which the interpreter then grays.
        for (int l = 0; l < 3; ++l) {
          const bool combinedGrays = colour && l == 1;
          const uint32_t rgb = PdlRasterRule::Expected(what, ext, p, s, d,
                                                       !colour ? &PdlRuleGray : combinedGrays ? &PdlColourGray : nullptr,
                                                       l == 1);
          either = either || rgb == PdlRasterRule::kEither;
          grays[l] = colour && !combinedGrays ? PdlColourGray(rgb) : static_cast<int>(rgb & 0xFF);
        }
        // A pixel a language may print white or leave is not read.
        if (either) return;
        const size_t before = lay.probes.size();
        probeOne(part, grays[1], name + where, least, tolerance, kind);
        for (size_t k = before; k < lay.probes.size(); ++k) std::copy(grays, grays + 3, lay.probes[k].grays);
      };
      for (const GRect& part : offGround(area))
        if (!PdlEmpty(part)) add(part, 0xFFFFFF, "");
      if (!PdlEmpty(ground)) add(PdlIntersect(area, PdlGrow(ground, -18)), 0x000000, " over the black ground");
    };
    // A probe of a paint's gray: a tile's side in device dots goes with it
    // (enlarged 4 times at 600 dpi where the tile asks to be scaled).
    const auto probePaint = [&](const GRect& area, const PdlPaint& paint, const std::string& what, int least = 60,
                                const char* kind = "gray") {
      if (ruled) {
        ruleProbe(area, PdlRasterRule::Item::kShape, paint.colour, 0, what, least, 20, kind);
        return;
      }
      const size_t before = lay.probes.size();
      probe(area, paintGray(paint), what, least, 20, kind);
      const int overBlack = OverBlackGray(item, paint, colour);
      if (!PdlEmpty(ground) && overBlack >= 0)
        probeOne(PdlIntersect(area, PdlGrow(ground, -18)), overBlack, what + " over the black ground", least, 20, kind);
      if (paint.kind == PdlPaint::Kind::kTile)
        for (size_t k = before; k < lay.probes.size(); ++k)
          lay.probes[k].tileDots = std::max(paint.tile.width, paint.tile.height) * (paint.scaled ? 4 : 1);
    };
    const int penInside = item.pen.kind == PdlPaint::Kind::kNone ? 0 : std::max(item.penWidth, 1) / 2 + 24;
    if (item.kind == PdlItemKind::kImage) {
      // Each source pixel big enough to read on its own.
      const GRect source = SourceOf(item);
      const int sw = source.right - source.left, sh = source.bottom - source.top;
      if (sw <= 0 || sh <= 0) return lay;
      const double sx = static_cast<double>(box.right - box.left) / sw;
      const double sy = static_cast<double>(box.bottom - box.top) / sh;
      if (sx < 30 || sy < 30) return lay;
      const bool deep = item.pixels.depth != 0;
      for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
          const auto at = [&](double v) { return static_cast<int16_t>(std::lround(v)); };
          const GRect pixel(at(box.left + sx * x + sx * 0.25), at(box.top + sy * y + sy * 0.25),
                            at(box.left + sx * (x + 1) - sx * 0.25), at(box.top + sy * (y + 1) - sy * 0.25));
          const uint32_t shown = ShownColour(item, x, y);
          const std::string where = "image pixel " + std::to_string(source.left + x) + "," + std::to_string(source.top + y);
          if (ruled) {
            ruleProbe(pixel, deep ? PdlRasterRule::Item::kDeepImage : PdlRasterRule::Item::kTwoColours,
                      item.brush.kind == PdlPaint::Kind::kColour ? item.brush.colour : 0x000000, shown,
                      where + " (" + PdlCase::Rgb(shown) + ")", 15, 20, "gray");
          } else if (deep) {
            probe(pixel, gray(shown), where + " (" + PdlCase::Rgb(shown) + ")", 15);
          } else {
            const bool one = item.image.Bit(source.left + x, source.top + y);
            probe(pixel, gray(shown), where + (one ? " (1)" : " (0)"), 15);
          }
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
      // The middle of an ellipse with a hole lies in the hole: paper by
      // the even-odd rule, filled by the winding rule (both figures run
      // the same way round).
      if (item.holed) {
        if (item.fillMode >= 0) {
          const GRect middle = PdlGrow(GRect(static_cast<int16_t>((item.hole.left + item.hole.right) / 2),
                                             static_cast<int16_t>((item.hole.top + item.hole.bottom) / 2),
                                             static_cast<int16_t>((item.hole.left + item.hole.right) / 2),
                                             static_cast<int16_t>((item.hole.top + item.hole.bottom) / 2)),
                                       std::min(item.hole.right - item.hole.left, item.hole.bottom - item.hole.top) / 4 - penInside);
          if (item.fillMode == 0)
            probe(middle, 255, "the hole");
          else
            probePaint(middle, item.brush, "fill");
        }
      } else {
        probePaint(inner, item.brush, "fill");
      }
    }
    if (item.brush.kind != PdlPaint::Kind::kNone && item.kind == PdlItemKind::kPolygon) {
      // The middle of the polygon's box, inside it or not by the fill rule
      // (a figure that crosses itself leaves its middle out by the
      // even-odd rule): its fill or the paper there.
      const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
      const double half = 30;
      std::vector<GShortPoint> outline = item.points;
      const bool evenOdd = item.fillMode == 0;
      bool agree = DistanceToOutline(outline, cx, cy) > half * 1.5 + penInside;
      int filled = -1;
      for (double dx : {-half, half})
        for (double dy : {-half, half}) {
          const int w = Winding(outline, cx + dx, cy + dy);
          const int in = evenOdd ? (w % 2 != 0) : (w != 0);
          if (filled >= 0 && in != filled) agree = false;
          filled = in;
        }
      if (agree && (item.fillMode >= 0 || filled == 1)) {
        const auto at = [](double v) { return static_cast<int16_t>(std::lround(v)); };
        const GRect middle(at(cx - half), at(cy - half), at(cx + half), at(cy + half));
        if (filled == 1)
          probePaint(middle, item.brush, "fill");
        else
          probe(middle, 255, "the middle left out");
      }
    }
    if (item.kind == PdlItemKind::kRect && item.pen.kind != PdlPaint::Kind::kNone && item.dashes.empty() &&
        item.penWidth >= 90) {
      // The middle of the top edge's band; only its outer half, off the
      // fill, where a tile pen's white would show a brush through it under
      // a transparent operation.
      const int half = item.penWidth / 2 - 15;
      const bool outerHalf =
          (item.pen.kind == PdlPaint::Kind::kTile || ruled) && item.brush.kind != PdlPaint::Kind::kNone;
      const int inner = outerHalf ? -12 : half;
      const int cx = (box.left + box.right) / 2, w = (box.right - box.left) / 4;
      probePaint(GRect(static_cast<int16_t>(cx - w), static_cast<int16_t>(box.top - half),
                       static_cast<int16_t>(cx + w), static_cast<int16_t>(box.top + inner)),
                 item.pen, "pen", outerHalf ? std::min(60, half + inner - 1) : 60);
    }
    // A tile pen wide enough that a square of half its width in the middle
    // of its band holds a tile of it (scaled or not) at 600 dpi, without a
    // brush (a fill under the inner half of the band shows through the
    // tile's white where the operation is transparent).
    const bool tilePen = item.pen.kind == PdlPaint::Kind::kTile && item.dashes.empty() &&
                         item.brush.kind == PdlPaint::Kind::kNone &&
                         item.penWidth / 2 >= std::max(item.pen.tile.width, item.pen.tile.height) *
                                                  (item.pen.scaled ? 4 : 1) + 12;
    if (item.kind == PdlItemKind::kEllipse && tilePen && item.penWidth >= 90 && !item.holed) {
      // The middle of the pen's band at sixteen points round the ellipse,
      // where it bends gently enough (its radius of curvature at least 3
      // pens) that a square half the pen wide sits in the band's middle to
      // a dot or two.
      const double a = (box.right - box.left) / 2.0, b = (box.bottom - box.top) / 2.0;
      const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
      const double w = item.penWidth, side = std::floor(w / 2);
      for (int k = 0; k < 16 && a > 0 && b > 0; ++k) {
        const double t = k * M_PI / 8, c = std::cos(t), s = std::sin(t);
        const double radius = std::pow(a * a * s * s + b * b * c * c, 1.5) / (a * b);
        if (radius < 3 * w) continue;
        const double x = cx + a * c, y = cy + b * s;
        const auto at = [](double v) { return static_cast<int16_t>(std::clamp<double>(std::lround(v), -32000, 32000)); };
        probePaint(GRect(at(x - side / 2), at(y - side / 2), at(x + side / 2), at(y + side / 2)), item.pen,
                   "the pen's stroke at (" + std::to_string(std::lround(x)) + ", " + std::to_string(std::lround(y)) + ")",
                   static_cast<int>(side) - 1, "pen");
      }
    }
    if ((item.kind == PdlItemKind::kPolyline || item.kind == PdlItemKind::kCurve) && item.dashes.empty() &&
        ((item.pen.kind == PdlPaint::Kind::kColour && gray(item.pen.colour) < 160) || tilePen) &&
        item.penWidth >= 36) {
      // The middle of the pen's stroke along the line or curve, away from
      // its ends and corners: the pen's colour (a square half the pen
      // wide, at most 60 points of it).
      std::vector<std::pair<double, double>> along;
      const double w = item.penWidth;
      if (item.kind == PdlItemKind::kPolyline) {
        for (size_t k = 0; k + 1 < item.points.size(); ++k) {
          const double ax = item.points[k].x, ay = item.points[k].y;
          const double bx = item.points[k + 1].x, by = item.points[k + 1].y;
          const double length = std::hypot(bx - ax, by - ay);
          const double step = 120;
          for (double t = w * 1.5 + 18; t < length - w * 1.5 - 18; t += step)
            along.emplace_back(ax + (bx - ax) * t / length, ay + (by - ay) * t / length);
        }
      } else {
        // Away from the ends of its segments by a pen and a half (where
        // one segment turns into the next, the join may leave a corner
        // open), and where it runs on nearly straight for a pen and a half
        // each way (where it turns sharply, its stroke narrows at the
        // turn's inside).
        for (const std::vector<GShortPoint>& figure : PdlCase::Figures(item))
        for (size_t k = 0; k + 3 < figure.size(); k += 3) {
          std::vector<std::pair<double, double>> fine;
          for (int i = 0; i <= 256; ++i) {
            double x = 0, y = 0;
            OnCurve(&figure[k], i / 256.0, x, y);
            fine.emplace_back(x, y);
          }
          // The point a pen and a half before or after fine point i along
          // the curve; none beyond its ends.
          const auto reach = [&](size_t i, int step, size_t& out) {
            double walked = 0;
            for (size_t j = i; j + step < fine.size() && (step > 0 || j > 0); j += step) {
              walked += std::hypot(fine[j + step].first - fine[j].first, fine[j + step].second - fine[j].second);
              if (walked >= w * 1.5 + 18) return out = j + step, true;
            }
            return false;
          };
          for (size_t i = 8; i < fine.size(); i += 16) {
            size_t before = 0, after = 0;
            if (!reach(i, -1, before) || !reach(i, 1, after)) continue;
            const double ax = fine[i].first - fine[before].first, ay = fine[i].second - fine[before].second;
            const double bx = fine[after].first - fine[i].first, by = fine[after].second - fine[i].second;
            const double cosine = (ax * bx + ay * by) / std::max(std::hypot(ax, ay) * std::hypot(bx, by), 1e-9);
            if (cosine > std::cos(25 * 3.14159265 / 180)) along.push_back(fine[i]);
          }
        }
      }
      // A tile pen's square holds a tile: half the pen wide, its gray (and
      // over the black ground what the operation prints there) read as a
      // brush's is.
      const double side = tilePen ? std::floor(w / 2) : std::min(w / 2, 30.0);
      const size_t before = lay.probes.size();
      for (const auto& [x, y] : along) {
        if (lay.probes.size() - before >= 60) break;
        const auto at = [](double v) { return static_cast<int16_t>(std::clamp<double>(std::lround(v), -32000, 32000)); };
        const GRect area(at(x - side / 2), at(y - side / 2), at(x + side / 2), at(y + side / 2));
        const std::string what =
            "the pen's stroke at (" + std::to_string(std::lround(x)) + ", " + std::to_string(std::lround(y)) + ")";
        if (tilePen)
          probePaint(area, item.pen, what, static_cast<int>(side) - 1, "pen");
        else
          if (ruled)
            ruleProbe(area, PdlRasterRule::Item::kShape, item.pen.colour, 0, what, static_cast<int>(side) - 1, 50, "pen");
          else
            probe(area, gray(item.pen.colour), what, static_cast<int>(side) - 1, 50, "pen");
      }
    }
    if (!item.dashes.empty() && item.pen.kind == PdlPaint::Kind::kColour && item.penWidth >= 12 &&
        gray(item.pen.colour) < 160 &&
        (item.kind == PdlItemKind::kRect || item.kind == PdlItemKind::kPolygon || item.kind == PdlItemKind::kPolyline)) {
      // The dashes along the outline, from its first point on (a
      // rectangle's top left corner, clockwise; a polygon's first point,
      // round to it again), the pattern running on
      // across the corners from the pen's dash offset: the middle of each
      // dash is ink, the middle of each gap is paper (unless a brush fills
      // up to the outline, or the pen's ink reaches it from elsewhere: a
      // dash on another leg of a sharp corner, or the join of a corner a
      // dash runs through). Points near a corner, or near a dash's end
      // (where a cap reaches), are not read.
      std::vector<GShortPoint> path = CornerPoints(item);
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
          double at = DashPhase(walked + t, item.dashOffset, period), start = 0;
          size_t dash = 0;
          while (dash + 1 < item.dashes.size() && at >= start + item.dashes[dash]) start += item.dashes[dash++];
          if (at - start < margin || start + item.dashes[dash] - at < margin) continue;
          const bool on = dash % 2 == 0;
          if (!on && item.brush.kind != PdlPaint::Kind::kNone) continue;
          const double px = ax + (bx - ax) * t / length, py = ay + (by - ay) * t / length;
          if (!on && ink.Reaches(px, py, 18)) continue;
          const auto x = static_cast<int16_t>(std::lround(px));
          const auto y = static_cast<int16_t>(std::lround(py));
          // A thin pen's dash: its pixel nearest the pen's gray within a
          // pixel of the point.
          const bool thin = on && w < 3 * kDotsPerPixel;
          const int reach = thin ? 9 : 3;
          const size_t before = lay.probes.size();
          probe(GRect(static_cast<int16_t>(x - reach), static_cast<int16_t>(y - reach),
                      static_cast<int16_t>(x + reach), static_cast<int16_t>(y + reach)),
                on ? gray(item.pen.colour) : 255,
                std::string(on ? "dash" : "gap") + " " + std::to_string(static_cast<int>(walked + t)) +
                    " dots along the outline",
                6, on ? 50 : 40, "dash");
          for (size_t k = before; k < lay.probes.size(); ++k) lay.probes[k].nearest = thin;
        }
        walked += length;
      }
    }
    if (!item.dashes.empty() && item.pen.kind == PdlPaint::Kind::kTile && item.penWidth >= 90 &&
        item.brush.kind == PdlPaint::Kind::kNone &&
        (item.kind == PdlItemKind::kRect || item.kind == PdlItemKind::kPolygon || item.kind == PdlItemKind::kPolyline)) {
      // A dashed tile pen: the middle of each dash long enough to hold a
      // square half the pen wide (turned as the leg runs, a dot of the
      // square within a dash and clear of its ends by 3 sheet pixels),
      // away from the corners by a pen and the square, the pattern run
      // along the outline as for a colour pen's dashes; its gray read as
      // a brush's is, and over the black ground what the operation prints
      // there.
      const double w = item.penWidth, side = std::floor(w / 2);
      const int tile = std::max(item.pen.tile.width, item.pen.tile.height) * (item.pen.scaled ? 4 : 1);
      std::vector<GShortPoint> path = CornerPoints(item);
      if (item.kind != PdlItemKind::kPolyline) path.push_back(path.front());
      double period = 0;
      for (int16_t d : item.dashes) period += d;
      double walked = 0;
      for (size_t k = 0; k + 1 < path.size() && period > 0 && side >= tile + 12; ++k) {
        const double ax = path[k].x, ay = path[k].y, bx = path[k + 1].x, by = path[k + 1].y;
        const double length = std::hypot(bx - ax, by - ay);
        // The middle of each dash that starts along this leg.
        double start = walked - DashPhase(walked, item.dashOffset, period);
        for (; start < walked + length; start += period) {
          double at = start;
          for (size_t dash = 0; dash < item.dashes.size(); at += item.dashes[dash++]) {
            if (dash % 2 != 0 || item.dashes[dash] < side * std::sqrt(2.0) + 36) continue;
            const double t = at + item.dashes[dash] / 2.0 - walked;
            if (t < w + side || t > length - w - side) continue;
            const double px = ax + (bx - ax) * t / length, py = ay + (by - ay) * t / length;
            const auto c = [](double v) { return static_cast<int16_t>(std::clamp<double>(std::lround(v), -32000, 32000)); };
            probePaint(GRect(c(px - side / 2), c(py - side / 2), c(px + side / 2), c(py + side / 2)), item.pen,
                       "the dash " + std::to_string(std::lround(at + item.dashes[dash] / 2.0)) +
                           " dots along the outline",
                       static_cast<int>(side) - 1, "dash");
          }
        }
        walked += length;
      }
    }
    const auto endsOnItsStarts = [](const PdlItem& curve) {
      for (const std::vector<GShortPoint>& figure : PdlCase::Figures(curve))
        if (!(figure.front() == figure.back())) return false;
      return true;
    };
    if (!item.dashes.empty() && item.pen.kind == PdlPaint::Kind::kColour && item.penWidth >= 12 &&
        gray(item.pen.colour) < 160 && item.kind == PdlItemKind::kCurve && (!item.closed || endsOnItsStarts(item))) {
      // A dashed curve's figures: each starts its pattern afresh (every
      // language starts the pattern again where the pen moves to a figure
      // of its own), and runs it on along its segments, curves and lines
      // alike, round its corners. The middle of each dash is ink, the
      // middle of each gap paper where no other ink of the pen reaches it
      // and no brush fills; points within a pen and a little of a segment's
      // ends, or near a dash's end, are not read. (A closed curve whose
      // figures do not end on their starts is closed by each language its
      // own way: not read.)
      const std::vector<std::vector<GShortPoint>> figures = PdlCase::Figures(item);
      std::vector<Traced> traced;
      DashInk ink;
      for (const std::vector<GShortPoint>& figure : figures) {
        traced.push_back(Trace(figure));
        AddDashInk(ink, traced.back().points, traced.back().corner, item.closed, 0, item);
      }
      double period = 0;
      for (int16_t d : item.dashes) period += d;
      const double w = item.penWidth;
      const double margin = (item.cap == 2 ? 0 : w / 2) + 18;
      const size_t before = lay.probes.size();
      for (size_t f = 0; f < traced.size(); ++f) {
        const Traced& t = traced[f];
        // How far the figure turns within a pen's width and a little of a
        // point along it. Round a turn sharper than a few tens of degrees
        // in so short a stretch each language strokes the pieces of its own
        // flattening, and with flat caps inside a dash they fan out into
        // spokes of their own: such a dash's middle is not read.
        std::vector<double> arc{0}, turn{0};
        for (size_t j = 1; j < t.points.size(); ++j) {
          arc.push_back(arc.back() + std::hypot(t.points[j].first - t.points[j - 1].first,
                                                t.points[j].second - t.points[j - 1].second));
          turn.push_back(0);
          if (j + 1 < t.points.size()) {
            const double a = std::atan2(t.points[j].second - t.points[j - 1].second, t.points[j].first - t.points[j - 1].first);
            const double b = std::atan2(t.points[j + 1].second - t.points[j].second, t.points[j + 1].first - t.points[j].first);
            turn.back() = std::fabs(std::remainder(b - a, 2 * M_PI));
          }
        }
        const auto turnsNear = [&](double along) {
          double total = 0;
          for (size_t j = 0; j < arc.size(); ++j)
            if (std::fabs(arc[j] - along) <= w / 2 + 18) total += turn[j];
          return total > M_PI / 4;
        };
        double walked = 0;
        for (size_t g = 0; g + 1 < t.segments.size(); ++g) {
          // The segment's points with the distance along the figure at each.
          std::vector<double> at{walked};
          for (size_t i = t.segments[g]; i < t.segments[g + 1]; ++i)
            at.push_back(at.back() + std::hypot(t.points[i + 1].first - t.points[i].first,
                                                t.points[i + 1].second - t.points[i].second));
          const double length = at.back() - walked;
          size_t i = 0;
          for (double d = w + 18; d < length - w - 18; d += 24) {
            while (i + 2 < at.size() && at[i + 1] < walked + d) ++i;
            const double piece = at[i + 1] - at[i];
            const double u = piece > 0 ? (walked + d - at[i]) / piece : 0;
            const auto& a = t.points[t.segments[g] + i];
            const auto& b = t.points[t.segments[g] + i + 1];
            const double px = a.first + (b.first - a.first) * u, py = a.second + (b.second - a.second) * u;
            double phase = DashPhase(walked + d, item.dashOffset, period), begin = 0;
            size_t dash = 0;
            while (dash + 1 < item.dashes.size() && phase >= begin + item.dashes[dash]) begin += item.dashes[dash++];
            if (phase - begin < margin || begin + item.dashes[dash] - phase < margin) continue;
            const bool on = dash % 2 == 0;
            if (!on && (item.brush.kind != PdlPaint::Kind::kNone || ink.Reaches(px, py, 18))) continue;
            if (on && turnsNear(walked + d)) continue;
            const auto x = static_cast<int16_t>(std::lround(px));
            const auto y = static_cast<int16_t>(std::lround(py));
            // A thin pen's dash, as along an outline: its pixel nearest the
            // pen's gray within a pixel of the point (each sheet pixel a
            // pen under 3 of them wide crosses may hold only part of it).
            const bool thin = on && w < 3 * kDotsPerPixel;
            const int reach = thin ? 9 : 3;
            const size_t first = lay.probes.size();
            probe(GRect(static_cast<int16_t>(x - reach), static_cast<int16_t>(y - reach),
                        static_cast<int16_t>(x + reach), static_cast<int16_t>(y + reach)),
                  on ? gray(item.pen.colour) : 255,
                  std::string(on ? "dash" : "gap") + " " + std::to_string(static_cast<int>(walked + d)) +
                      " dots along figure " + std::to_string(f + 1),
                  6, on ? 50 : 40, "dash");
            for (size_t k = first; k < lay.probes.size(); ++k) lay.probes[k].nearest = thin;
            if (lay.probes.size() - before >= 400) break;
          }
          walked = at.back();
        }
      }
    }
    return lay;
  }

  // How far the languages' lengths of an outline may differ at its end.
  static constexpr double kDashEndSlack = 6;

  // The ends of a dashed pen's figures (with caps) where the pattern at
  // the outline's length lies within kDashEndSlack dots of a dash's start:
  // the area a dash of caps alone would take there. A closed figure ends
  // where it starts, after its closing side.
  static std::vector<GRect> UnsureDashEnds(const PdlItem& item) {
    std::vector<GRect> out;
    if (item.dashes.empty() || item.cap == 2 || item.pen.kind == PdlPaint::Kind::kNone) return out;
    const bool closed = OutlineClosed(item);
    double period = 0;
    for (int16_t d : item.dashes) period += d;
    if (period <= 0) return out;
    const double reach = std::max(item.penWidth, 1) + kDashEndSlack;
    for (const Traced& figure : Outlines(item)) {
      const auto& points = figure.points;
      if (points.size() < 2) continue;
      double length = 0;
      for (size_t k = 0; k + 1 < points.size(); ++k)
        length += std::hypot(points[k + 1].first - points[k].first, points[k + 1].second - points[k].second);
      if (closed)
        length += std::hypot(points.front().first - points.back().first, points.front().second - points.back().second);
      const double phase = DashPhase(length, item.dashOffset, period);
      bool near = false;
      double begin = 0;
      for (size_t i = 0; i < item.dashes.size(); begin += item.dashes[i], ++i) {
        if (i % 2 != 0) continue;
        // The distance, either way round the pattern, to this dash's start.
        const double apart = std::fabs(phase - begin);
        if (std::min(apart, period - apart) <= kDashEndSlack) near = true;
      }
      if (!near) continue;
      const auto at = [](double v) { return static_cast<int16_t>(std::clamp<double>(std::lround(v), -32768, 32767)); };
      const auto& end = closed ? points.front() : points.back();
      const double x = end.first, y = end.second;
      out.push_back(GRect(at(x - reach), at(y - reach), at(x + reach), at(y + reach)));
    }
    return out;
  }

  // How far apart, in degrees, the languages' angles of a corner may lie:
  // each takes a curve's direction at its end from its own flattening.
  static constexpr double kCornerSlackDegrees = 2;

  // Whether a dashed pen's pattern `at` dots along its outline lies within
  // kDashEndSlack dots of a dash's start or end.
  static bool NearDashEdge(const PdlItem& item, double at) {
    double period = 0;
    for (int16_t d : item.dashes) period += d;
    if (period <= 0) return false;
    const double phase = DashPhase(at, item.dashOffset, period);
    double edge = 0;
    for (int16_t d : item.dashes) {
      const double apart = std::fabs(phase - edge);
      if (std::min(apart, period - apart) <= kDashEndSlack) return true;
      edge += d;
    }
    return false;
  }

  // The corners of a mitred pen's outline whose angle lies so near the
  // one its miter limit cuts at that a language may mitre it into a
  // spike or bevel it, and the corners of a dashed pen where a dash
  // starts or ends so near the corner that a language may join the dash
  // round it or end it there: the area the spike would take, or a round
  // or bevelled join's.
  static std::vector<GRect> UnsureJoins(const PdlItem& item) {
    std::vector<GRect> out;
    if (item.pen.kind == PdlPaint::Kind::kNone) return out;
    const bool mitred = item.join <= 0;
    if (!mitred && item.dashes.empty()) return out;
    const double limit = mitred ? (item.join == 0 ? item.miterLimit : 10) : 1;
    if (mitred && limit <= 1) return out;
    const double w = std::max(item.penWidth, 1);
    const double cut = std::asin(1 / limit);  // half the corner's angle where the limit cuts
    const double slack = std::max(kCornerSlackDegrees * M_PI / 180, 0.2 * cut);
    const bool closed = OutlineClosed(item);
    for (const Traced& figure : Outlines(item)) {
      std::vector<std::pair<double, double>> p = figure.points;
      std::vector<char> corner = figure.corner;
      if (closed && p.size() > 1 && p.back() != p.front()) p.push_back(p.front()), corner.push_back(1);
      const size_t n = p.size();
      if (n < 3) continue;
      const bool loop = closed && p.back() == p.front();
      // The next point from i, stepping by `step`, that lies apart from it.
      const auto apart = [&](size_t i, int step) -> long {
        long j = static_cast<long>(i);
        for (size_t tries = 0; tries < n; ++tries) {
          j += step;
          if (loop) j = (j + static_cast<long>(n) - 1) % static_cast<long>(n - 1);
          if (j < 0 || j >= static_cast<long>(n)) return -1;
          if (std::hypot(p[j].first - p[i].first, p[j].second - p[i].second) > 0) return j;
        }
        return -1;
      };
      // How far along the outline each point lies.
      std::vector<double> along(n, 0);
      for (size_t k = 1; k < n; ++k) along[k] = along[k - 1] + std::hypot(p[k].first - p[k - 1].first, p[k].second - p[k - 1].second);
      for (size_t i = loop ? 0 : 1; i + 1 < n; ++i) {
        if (!corner[i]) continue;
        const long a = apart(i, -1), b = apart(i, +1);
        if (a < 0 || b < 0) continue;
        double ix = p[i].first - p[a].first, iy = p[i].second - p[a].second;
        double ox = p[b].first - p[i].first, oy = p[b].second - p[i].second;
        const double il = std::hypot(ix, iy), ol = std::hypot(ox, oy);
        ix /= il, iy /= il, ox /= ol, oy /= ol;
        // Half the angle between the two legs at the corner.
        const double half = std::acos(std::clamp(-(ix * ox + iy * oy), -1.0, 1.0)) / 2;
        // A loop's first corner is its last too, the pattern there the
        // one at its whole length.
        const bool dashEdge = !item.dashes.empty() &&
                              (NearDashEdge(item, along[i]) || (loop && i == 0 && NearDashEdge(item, along[n - 1])));
        // A round or bevelled join lies within half the pen of the corner;
        // a mitre's spike runs out along the bisector, as far as the limit
        // lets it.
        const double x0 = p[i].first, y0 = p[i].second;
        double x1 = x0, y1 = y0;
        if (mitred) {
          if (std::fabs(half - cut) > slack && !(dashEdge && half >= cut - slack)) continue;
          double bx = ix - ox, by = iy - oy;
          const double bl = std::hypot(bx, by);
          if (bl <= 0) continue;
          bx /= bl, by /= bl;
          const double tip = w / 2 * std::min(limit, 1 / std::max(std::sin(half), 1e-3));
          x1 = x0 + bx * tip, y1 = y0 + by * tip;
        } else if (!dashEdge) {
          continue;
        }
        const double grow = w / 2 + kDashEndSlack;
        const auto at = [](double v) { return static_cast<int16_t>(std::clamp<double>(std::lround(v), -32768, 32767)); };
        out.push_back(GRect(at(std::min(x0, x1) - grow), at(std::min(y0, y1) - grow), at(std::max(x0, x1) + grow),
                            at(std::max(y0, y1) + grow)));
      }
    }
    return out;
  }

  // Where along its dash pattern a pen is `at` dots along its outline, the
  // pattern started `offset` dots into it.
  static double DashPhase(double at, int offset, double period) {
    const double phase = std::fmod(at + offset, period);
    return phase < 0 ? phase + period : phase;
  }

  // A layout carried from the page onto the sheet through the page's
  // placement: its areas, its clip, its ground and a text's baseline and
  // cells (their lengths scaled, the baseline turned with the page). An
  // area read for its gray that the placement shrinks below 3 sheet
  // pixels a side is no longer read.
  static void Place(PdlItemLayout& lay, const PdlNupPlacement& placement) {
    const double s = placement.scale;
    if (!PdlEmpty(lay.extent)) lay.extent = PdlGrow(placement.Place(lay.extent), 1);
    if (!PdlEmpty(lay.ground)) lay.ground = placement.Place(lay.ground);
    for (GRect& r : lay.clip.rects) r = placement.Place(r);
    for (GRect& r : lay.glyphInk) r = PdlGrow(placement.Place(r), 1);
    for (GRect& r : lay.unsure) r = PdlGrow(placement.Place(r), 1);
    std::vector<PdlItemLayout::Probe> kept;
    for (PdlItemLayout::Probe probe : lay.probes) {
      probe.area = placement.Place(probe.area);
      probe.placed = true;
      if (probe.area.right - probe.area.left >= 3 * kDotsPerPixel && probe.area.bottom - probe.area.top >= 3 * kDotsPerPixel)
        kept.push_back(probe);
    }
    lay.probes = kept;
    if (!lay.text) return;
    double x = 0, y = 0;
    placement.Place(lay.originX, lay.originY, x, y);
    lay.originX = x, lay.originY = y;
    const double c = lay.cosine, n = lay.sine;
    switch (placement.rotation) {
      case 90: lay.cosine = -n, lay.sine = c; break;
      case 180: lay.cosine = -c, lay.sine = -n; break;
      case 270: lay.cosine = n, lay.sine = -c; break;
      default: break;
    }
    lay.ascent *= s, lay.descent *= s;
    for (PdlItemLayout::Cell& cell : lay.cells) {
      cell.from *= s, cell.to *= s, cell.bandTop *= s, cell.bandBottom *= s;
      if (cell.edge > -1e8) cell.edge *= s, cell.edgeInner *= s;
      for (double& start : cell.starts) start *= s;
      if (cell.neighbourRight > -1e8) cell.neighbourRight *= s;
      cell.imageScale *= s;
    }
  }

  // The box of the dots of a glyph's image (its box as the host gives it,
  // at `along` on the baseline) that the text's clip keeps with a sheet
  // pixel to spare, grown by two sheet pixels, into the layout's glyphInk.
  // `pixel` is a sheet pixel in the page's dots (SheetPixelDots): on a
  // page placed smaller on its sheet a glyph's tip that a clip keeps by a
  // few of the page's dots is a fraction of a sheet pixel, and may read as
  // no ink in any language.
  static void GlyphInkWithinClip(double along, const int16_t box[4], int stride, const uint8_t* bits, int pixel,
                                 PdlItemLayout& lay) {
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (int row = 0; row < box[3]; ++row)
      for (int x = 0; x < box[2]; ++x) {
        if ((bits[static_cast<size_t>(row * stride + x / 8)] >> (7 - x % 8) & 1) == 0) continue;
        const double a = along + box[0] + x + 0.5, b = row - box[1] + 0.5;
        const double px = lay.originX + a * lay.cosine + b * lay.sine, py = lay.originY - a * lay.sine + b * lay.cosine;
        const auto at = [](double v) { return static_cast<int16_t>(std::clamp<double>(std::lround(v), -32000, 32000)); };
        if (!lay.clip.Keeps(GRect(at(px - pixel), at(py - pixel), at(px + pixel), at(py + pixel)))) continue;
        left = std::min(left, px), right = std::max(right, px), top = std::min(top, py), bottom = std::max(bottom, py);
      }
    if (left > right) return;
    lay.glyphInk.push_back(PdlGrow(GRect(static_cast<int16_t>(std::floor(left)), static_cast<int16_t>(std::floor(top)),
                                         static_cast<int16_t>(std::ceil(right)), static_cast<int16_t>(std::ceil(bottom))),
                                   2 * pixel));
  }

  // A text item's graphic, placed character by character at the advances
  // of its face along the turned baseline, with its cells in the layout.
  // `sheetScale` is the scale its page is placed at on the sheet (an n-up
  // cell's): the sheet pixel the reading is made of spans kDotsPerPixel /
  // sheetScale dots of the glyphs' images, drawn at the page's size.
  static GCommand* Text(const PdlItem& item, PdlItemLayout& lay, const GRect* pageClip = nullptr,
                        double sheetScale = 1.0) {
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
    lay.glyphInkKnown = dynamic_cast<qvhost::HostFaceHandle*>(face) != nullptr;
    const std::string path = FontPath(item);
    for (size_t i = 0; i < text.size(); ++i) {
      codes[i] = text[i];
      positions.emplace_back(static_cast<int16_t>(std::lround(item.origin.x + along * lay.cosine)),
                             static_cast<int16_t>(std::lround(item.origin.y - along * lay.sine)));
      double units = 0, bearing = 0, em = 0;
      const bool known = Advance(path, text[i], units, bearing, em);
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
        // A sheet pixel in the image's rows: on a page placed smaller on
        // its sheet a pixel across the band's border reaches further into
        // the glyph (an accent's tip that enters the band by less than a
        // pixel of the sheet is in the reading or not).
        const int pixel = std::max(1, static_cast<int>(std::lround(kDotsPerPixel / sheetScale)));
        // The leftmost ink of the rows from..to, box[2] where they hold none.
        const auto leftmost = [&](int from, int to) {
          int left = box[2];
          for (int row = std::max(from, 0); row <= std::min(to, box[3] - 1); ++row)
            for (int x = 0; x < left; ++x)
              if ((image->GetData()[row * stride + x / 8] >> (7 - x % 8) & 1) != 0) left = x;
          return left;
        };
        const int outer = leftmost(first - pixel, last + pixel);
        const int inner = last - first > 2 * pixel ? leftmost(first + pixel, last - pixel) : leftmost(first, last);
        if (leftmost(first, last) < box[2]) {
          cell.edge = along + box[0] + outer;
          cell.edgeInner = along + box[0] + std::min(inner, box[2] - 1);
          for (int moved = -std::min(pixel, (last - first) / 2); moved <= pixel; ++moved) {
            const int at = leftmost(first - moved, last + moved);
            if (at < box[2]) cell.starts.push_back(along + box[0] + at);
          }
          std::sort(cell.starts.begin(), cell.starts.end());
          cell.starts.erase(std::unique(cell.starts.begin(), cell.starts.end()), cell.starts.end());
          cell.bandTop = first - box[1];
          cell.bandBottom = last + 1 - box[1];
          std::copy(box, box + 4, cell.box);
          cell.stride = stride;
          cell.bits.assign(image->GetData(), image->GetData() + static_cast<size_t>(stride) * box[3]);
          // The rightmost ink of the two inked glyphs before it in its band
          // grown by a sheet pixel (rows as offsets below the baseline),
          // and a printer's dot further: the bitmap inks the dots whose
          // centres the outline holds, and a rasteriser that inks every dot
          // the outline touches (Ghostscript's for Type 1 outlines) reaches
          // one dot past its last.
          for (const Laid& before : laid) {
            for (int offset = static_cast<int>(cell.bandTop) - pixel; offset < static_cast<int>(cell.bandBottom) + pixel;
                 ++offset) {
              const int row = offset + before.box[1];
              if (row < 0 || row >= before.box[3]) continue;
              for (int x = before.box[2] - 1; x >= 0; --x)
                if ((before.bits[static_cast<size_t>(row * before.stride + x / 8)] >> (7 - x % 8) & 1) != 0) {
                  cell.neighbourRight =
                      std::max(cell.neighbourRight, before.along + before.box[0] + x + 1.0 + 1.0 / sheetScale);
                  break;
                }
            }
          }
        }
        const uint8_t* data = image->GetData();
        GlyphInkWithinClip(along, box, stride, data, SheetPixelDots(sheetScale), lay);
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
    lay.extent = PdlIntersect(lay.extent, lay.clip.Bounds());
    auto* bundle = new GGraphicBundle;
    bundle->SetBrush(new GBrush(Paint(PdlPaint::Colour(item.colour)), nullptr));
    bundle->SetClip(Clip(item, pageClip));
    GiveRop(bundle, item);
    return new GTextStringGraphic(face, codes, 1, textenc::kUnicode, positions.data(), 0,
                                  static_cast<uint16_t>(text.size()), bundle);
  }
};

}  // namespace qvtest
