#include "support/hostjudge/LanguageComparison.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "support/hostjudge/DecimalText.h"
#include "support/hostjudge/SideReading.h"

namespace qvtest {

namespace {

// A glyph's patch and where it starts along the page's x axis.
struct Glyph {
  InkBlob blob;
  double start;  // pixels, along the page's x axis
};

// The band a text's glyphs are read in, [left, right) by [top, bottom)
// pixels, and where a patch found in it meets the band's edges.
struct BandEdges {
  int left, top, right, bottom;
  // Which of its edges are the text band's own (not the printable area's
  // or a cell's cut, which cut glyphs).
  bool ownLeft = false, ownTop = false, ownRight = false, ownBottom = false;
  bool AtTop(const InkBlob& b) const { return b.top <= top; }
  bool AtBottom(const InkBlob& b) const { return b.bottom >= bottom - 1; }
  bool AtLeft(const InkBlob& b) const { return b.left <= left; }
  bool AtRight(const InkBlob& b) const { return b.right >= right - 1; }
  bool AtSide(const InkBlob& b) const { return AtLeft(b) || AtRight(b); }
};

// A glyph's pixels are darker than this.
constexpr int kGlyphInk = 128 - LanguageComparison::kGrayLevels;

// A gray at the dark threshold is no part of the (dark) text's glyphs: a
// shape of gray 128 beside or under the text is ink in one interpreter and
// paper in another, and would join the glyphs it touches in one only. The
// glyphs are the patches of what is clearly darker; the slivers along
// the band's edge, which are none, are put in `slivers`.
std::vector<Glyph> GlyphsIn(const GrayRaster& side, const BandEdges& band, int turn, int flatTop, int flatBottom,
                            int slant, std::vector<InkBlob>& slivers) {
  std::vector<Glyph> glyphs;
  for (const InkBlob& b : FindInkBlobs(side, band.left, band.top, band.right, band.bottom, 1 << 30, kGlyphInk)) {
    // A sliver along the band's edge is the edge of a shape beyond it, or
    // of a glyph that the edge of a page's cell cuts, cut there a pixel
    // apart in one interpreter and another: no glyph. So is a flat piece
    // that the text band's own top or bottom (not the printable area's or
    // a cell's cut, which cut glyphs) cuts from a shape's curved edge: up
    // to `flatTop` or `flatBottom` pixels high and three times as wide,
    // whose ends one interpreter's curve puts far from another's. A piece
    // the band's left or right edge cuts as well (the corner of a picture
    // or shape that enters the band's corner) has the band's width, not a
    // width of its own: as high as a flat piece, it is one whatever its
    // width. So is a piece of a line or of a shape's edge that enters the band
    // at a slant through the text's own top or bottom (the band's top or
    // bottom on an upright page, its left or right on a page turned a
    // quarter): at least three times as long along the text as it is high
    // across it and up to `slant` pixels high (a sixth of the text's
    // size), where the band's edge cuts its end a pixel higher in one
    // interpreter and many pixels along the line in another. No glyph of
    // the text reaches the band's top or bottom and lies so flat.
    const bool cutAtSide = band.AtSide(b);
    const auto flat = [&b, cutAtSide](int most) {
      return b.Height() <= most && (b.Width() >= 3 * b.Height() || cutAtSide);
    };
    const bool upright = turn % 180 == 0;
    const int across = upright ? b.Height() : b.Width(), along = upright ? b.Width() : b.Height();
    const bool throughOwnEdge = upright ? (band.AtTop(b) && band.ownTop) || (band.AtBottom(b) && band.ownBottom)
                                        : (band.AtLeft(b) && band.ownLeft) || (band.AtRight(b) && band.ownRight);
    const bool slanted = throughOwnEdge && across <= slant && along >= 3 * across;
    // So is a thin line through the text's own top or bottom at any slant
    // (a page's line drawn across the text): a patch no more than three
    // pixels thick on the whole, its pixels at most three for each pixel
    // of its length. Where such a line leaves the band, a slant a pixel
    // apart in two interpreters moves its end by the slant's run, and a
    // colour one interpreter dithers breaks it into specks there; no
    // glyph of the text reaches the band's own top or bottom so thin.
    const bool line = throughOwnEdge && b.pixels <= 3 * std::max(b.Width(), b.Height());
    const bool sliver = ((band.AtTop(b) || band.AtBottom(b)) && b.Height() <= 2) || (band.AtTop(b) && flat(flatTop)) ||
                        (band.AtBottom(b) && flat(flatBottom)) || slanted || line || (cutAtSide && b.Width() <= 2);
    if (sliver) slivers.push_back(b);
    if (b.pixels < 6 || sliver) continue;
    double start = b.left;
    if (turn == 90) start = -(b.bottom + 1.0);
    if (turn == 180) start = -(b.right + 1.0);
    if (turn == 270) start = b.top;
    glyphs.push_back({b, start});
  }
  return glyphs;
}

// Whether two patches' boxes meet, or come within `reach` pixels.
bool Meet(const InkBlob& a, const InkBlob& b, int reach) {
  return a.left <= b.right + reach && b.left <= a.right + reach && a.top <= b.bottom + reach &&
         b.top <= a.bottom + reach;
}

// The largest distance between the starts of matching glyphs, in pixels;
// a glyph without a match counts as far off. Glyphs that touch in one
// language and not in the other are measured where they can be: a patch
// of touching glyphs by its first.
double GlyphDistance(const std::vector<Glyph>& a, const std::vector<Glyph>& b, double sizePx, double allowed) {
  double worst = 0;
  const double reach = std::max(3.0, 0.25 * sizePx);
  for (const Glyph& g : a) {
    const Glyph* best = nullptr;
    double bestDistance = 1e9;
    for (const Glyph& h : b) {
      const double d = std::hypot(g.blob.cx - h.blob.cx, g.blob.cy - h.blob.cy);
      const bool alike = std::abs(g.blob.Width() - h.blob.Width()) <= 2 + 0.2 * g.blob.Width() &&
                         std::abs(g.blob.Height() - h.blob.Height()) <= 2 + 0.2 * g.blob.Height();
      if (d <= reach && alike && d < bestDistance) best = &h, bestDistance = d;
    }
    if (best != nullptr) {
      worst = std::max(worst, std::abs(g.start - best->start));
      continue;
    }
    bool measured = false, inside = false;
    for (const Glyph& h : b) {
      const bool overlap = Meet(g.blob, h.blob, 0);
      measured = measured || (overlap && std::abs(g.start - h.start) <= allowed);
      inside = inside || (g.blob.cx >= h.blob.left && g.blob.cx <= h.blob.right && g.blob.cy >= h.blob.top &&
                          g.blob.cy <= h.blob.bottom);
    }
    if (!measured && !inside) worst = 1e6;
  }
  return worst;
}

// The languages to name when the pairs that differ are known (pair i
// joins languages i and (i + 1) % 3, with its closeness, higher is
// closer): a language that differs from both others; where one pair alone
// differs, the one of the two that the third language is clearly further
// from (by more than `margin`), and none where the third sits between
// them.
std::vector<size_t> Blamed(const bool differs[3], const double closeness[3], double margin) {
  std::vector<size_t> blamed;
  const int count = differs[0] + differs[1] + differs[2];
  if (count == 1) {
    for (size_t i = 0; i < 3; ++i) {
      if (!differs[i]) continue;
      // Pair i joins i and i + 1; the third language is i + 2. Language i
      // meets it in pair (i + 2) % 3, language i + 1 in pair (i + 1) % 3.
      const double first = closeness[(i + 2) % 3], second = closeness[(i + 1) % 3];
      if (first + margin < second) blamed = {i};
      else if (second + margin < first) blamed = {(i + 1) % 3};
    }
    return blamed;
  }
  for (size_t l = 0; l < 3 && count > 1; ++l) {
    // Language l is in pairs l and (l + 2) % 3.
    if (differs[l] && differs[(l + 2) % 3]) blamed.push_back(l);
  }
  return blamed;
}

// A box of a side in pixels: [left, right) x [top, bottom).
struct PixelBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Holds(const InkBlob& b) const { return b.left >= left && b.right < right && b.top >= top && b.bottom < bottom; }
};

// A box of the page, in page points, on the side at k pixels a point.
PixelBox OnSide(const ModelPage& page, const JudgeBox& box, double k) {
  const QuarterPoint a = page.map.Apply(box.x, box.y);
  const QuarterPoint b = page.map.Apply(box.x + box.w, box.y + box.h);
  return {static_cast<int>(std::min(a.x, b.x) * k), static_cast<int>(std::min(a.y, b.y) * k),
          static_cast<int>(std::max(a.x, b.x) * k) + 1, static_cast<int>(std::max(a.y, b.y) * k) + 1};
}

// Where a text's glyphs lie on the side at k pixels a point: from a tenth
// of its size before its origin to a fifth of it past its advance (within
// its page), from its size above the baseline to 0.3 of it below. The
// advance is the text's own, measured in the font that draws it, so that
// a band ends where the text's last glyph ends and holds none of the
// glyphs of another text beside it on the line.
PixelBox TextBand(const JudgeItem& item, const ModelPage& page, double k) {
  return OnSide(page, LanguageComparison::TextBandOf(item, page.width), k);
}

GrayRaster Crop(const GrayRaster& side, int left, int top, int right, int bottom) {
  GrayRaster r(std::max(0, right - left), std::max(0, bottom - top), 255);
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) r.Set(x, y, static_cast<uint8_t>(side.At(left + x, top + y)));
  return r;
}

// The raster with a band `band` pixels wide along its edges left blank.
GrayRaster Blanked(const GrayRaster& r, int band) {
  GrayRaster inner = r;
  for (int y = 0; y < inner.height; ++y) {
    const bool edgeRow = y < band || y >= inner.height - band;
    for (int x = 0; x < inner.width; ++x)
      if (edgeRow || x < band || x >= inner.width - band) inner.Set(x, y, 255);
  }
  return inner;
}

// Calls fn(page, item) for each item of each page on side s.
template <typename Fn>
void ForEachItemOnSide(const ModelJob& model, const JudgeCase& c, size_t s, Fn fn) {
  if (s >= model.sides.size()) return;
  for (const ModelPage& page : model.sides[s].pages) {
    if (page.number < 1 || static_cast<size_t>(page.number) > c.document.pages().size()) continue;
    for (const JudgeItem& item : c.document.pages()[page.number - 1].items) fn(page, item);
  }
}

// The boxes of side s's pictures on the side at k pixels a point, each
// within its clip and its page's cut, a pixel wider each way so that an
// edge one interpreter renders a pixel off lies within it too.
std::vector<PixelBox> PictureBoxes(const ModelJob& model, const JudgeCase& c, size_t s, double k) {
  std::vector<PixelBox> boxes;
  ForEachItemOnSide(model, c, s, [&](const ModelPage& page, const JudgeItem& item) {
    if (item.kind != JudgeItem::Kind::kPicture) return;
    PixelBox b = OnSide(page, item.box, k);
    for (const std::optional<JudgeBox>& cut : {item.clip, page.prints}) {
      if (!cut) continue;
      const PixelBox o = OnSide(page, *cut, k);
      b = {std::max(b.left, o.left), std::max(b.top, o.top), std::min(b.right, o.right), std::min(b.bottom, o.bottom)};
    }
    if (b.right > b.left && b.bottom > b.top) boxes.push_back({b.left - 1, b.top - 1, b.right + 1, b.bottom + 1});
  });
  return boxes;
}

// The strips `half` pixels either side of each edge of a box on a side.
void AddEdgeStrips(std::vector<PixelBox>& strips, const PixelBox& b, int half) {
  // The box's last pixels inside are right - 1 and bottom - 1.
  strips.push_back({b.left - half, b.top - half, b.left + half + 1, b.bottom + half});
  strips.push_back({b.right - 1 - half, b.top - half, b.right + half, b.bottom + half});
  strips.push_back({b.left - half, b.top - half, b.right + half, b.top + half + 1});
  strips.push_back({b.left - half, b.bottom - 1 - half, b.right + half, b.bottom + half});
}

// The strips along the cut edges of side s's pages on the side at k
// pixels a point, `half` pixels either side of each edge: where a page's
// cell (what of it prints in an n-up cell or a booklet) and each item's
// clip cut what is drawn.
std::vector<PixelBox> CutEdgeStrips(const ModelJob& model, const JudgeCase& c, size_t s, double k, int half) {
  std::vector<PixelBox> strips;
  if (s >= model.sides.size()) return strips;
  const auto edgesOf = [&strips, half](const PixelBox& b) { AddEdgeStrips(strips, b, half); };
  for (const ModelPage& page : model.sides[s].pages) {
    if (page.prints) edgesOf(OnSide(page, *page.prints, k));
    if (page.number < 1 || static_cast<size_t>(page.number) > c.document.pages().size()) continue;
    for (const JudgeItem& item : c.document.pages()[page.number - 1].items)
      if (item.clip) edgesOf(OnSide(page, *item.clip, k));
  }
  return strips;
}

// The strips along the edges of side s's rectangles (each "rectangle"
// line of a drawing) on the side at k pixels a point, `half` pixels
// either side of each edge.
std::vector<PixelBox> RectangleEdgeStrips(const ModelJob& model, const JudgeCase& c, size_t s, double k, int half) {
  std::vector<PixelBox> strips;
  ForEachItemOnSide(model, c, s, [&](const ModelPage& page, const JudgeItem& item) {
    if (item.kind != JudgeItem::Kind::kDrawing) return;
    std::istringstream lines(item.lines);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string verb;
      JudgeBox box;
      if (words >> verb >> box.x >> box.y >> box.w >> box.h && verb == "rectangle")
        AddEdgeStrips(strips, OnSide(page, box, k), half);
    }
  });
  return strips;
}

// The bands of side s's tiny texts (LanguageComparison::kTinyText) on the
// side at k pixels a point, each a pixel wider each way, so that a stroke
// one interpreter inks a pixel off lies within it too.
std::vector<PixelBox> TinyTextBands(const ModelJob& model, const JudgeCase& c, size_t s, double k) {
  std::vector<PixelBox> bands;
  ForEachItemOnSide(model, c, s, [&](const ModelPage& page, const JudgeItem& item) {
    if (item.kind != JudgeItem::Kind::kText || item.size * page.map.scale * k >= LanguageComparison::kTinyText) return;
    const PixelBox b = TextBand(item, page, k);
    bands.push_back({b.left - 1, b.top - 1, b.right + 1, b.bottom + 1});
  });
  return bands;
}

}  // namespace

JudgeBox LanguageComparison::TextBandOf(const JudgeItem& item, double pageWidth) {
  const double right = std::min(item.x + item.advance + 0.2 * item.size, pageWidth);
  return {item.x - 0.1 * item.size, item.y - 1.0 * item.size, right - (item.x - 0.1 * item.size), 1.3 * item.size};
}

double LanguageComparison::InkAgreement(const GrayRaster& a, const GrayRaster& b, int reach) {
  const int w = std::min(a.width, b.width), h = std::min(a.height, b.height);
  // b's ink, a few gray levels past the dark threshold: a gray near it
  // (128, which one interpreter renders 127 and another 128) is ink in
  // both or in neither, not in one only.
  const auto inked = [](uint8_t gray) { return gray < 128 + kGrayLevels ? 1 : 0; };
  // b's ink spread by `reach` pixels along the rows: rows[y * w + x] is 1
  // where row y has ink within reach of x (a count of the ink in the
  // window [x - reach, x + reach], slid along the row). Both rasters are
  // read straight from their rows: this runs over every pixel of every
  // side judged.
  std::vector<uint8_t> rows(static_cast<size_t>(w) * h, 0);
  if (reach >= 0) {
    for (int y = 0; y < h; ++y) {
      const uint8_t* const in = b.pixels.data() + static_cast<size_t>(y) * b.width;
      uint8_t* const out = rows.data() + static_cast<size_t>(y) * w;
      int count = 0;
      for (int x = 0; x < std::min(reach, w); ++x) count += inked(in[x]);
      for (int x = 0; x < w; ++x) {
        if (x + reach < w) count += inked(in[x + reach]);
        if (x - reach - 1 >= 0) count -= inked(in[x - reach - 1]);
        out[x] = count > 0 ? 1 : 0;
      }
    }
  }
  // Then along the columns, row by row: within[x] counts the spread rows
  // in [y - reach, y + reach] inked at x, and a's dark pixels are met
  // where it is not 0.
  std::vector<int> within(static_cast<size_t>(w), 0);
  const auto add = [&](int y, int sign) {
    const uint8_t* const spread = rows.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) within[x] += sign * spread[x];
  };
  if (reach >= 0)
    for (int y = 0; y < std::min(reach, h); ++y) add(y, 1);
  long dark = 0, met = 0;
  for (int y = 0; y < a.height; ++y) {
    if (y < h && reach >= 0) {
      if (y + reach < h) add(y + reach, 1);
      if (y - reach - 1 >= 0) add(y - reach - 1, -1);
    }
    const uint8_t* const row = a.pixels.data() + static_cast<size_t>(y) * a.width;
    for (int x = 0; x < a.width; ++x) {
      if (row[x] >= 128) continue;
      ++dark;
      if (x < w && y < h && within[x] > 0) ++met;
    }
  }
  return dark == 0 ? 1.0 : static_cast<double>(met) / static_cast<double>(dark);
}

namespace {

// A page's line on the side: a straight piece of a polyline, or of a Bezier
// curve flattened, and half the width of its pen, in pixels.
struct LinePiece {
  double ax, ay, bx, by, half;
};

// The pieces of the page's lines (polylines and Bezier curves drawn with a
// pen) on the side at k pixels a point, each a pixel and a half wider on
// either side than its pen, so that a line one interpreter renders a pixel
// off lies within it too.
std::vector<LinePiece> LinePieces(const std::vector<JudgeItem>& items, const ModelPage& page, double k) {
  std::vector<LinePiece> pieces;
  // The pen holds from its line to the page's next pen line, whichever
  // item holds either (a fixed case's page is read an item a line).
  double pen = 1;  // a page's default pen
  bool drawn = true;
  for (const JudgeItem& item : items) {
    if (item.kind != JudgeItem::Kind::kDrawing) continue;
    std::istringstream lines(item.lines);
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      std::string call;
      words >> call;
      if (call == "pen") {
        std::string width;
        words >> width;
        drawn = width != "none";
        if (drawn) pen = std::atof(width.c_str());
        continue;
      }
      if ((call != "polyline" && call != "bezier") || !drawn) continue;
      std::vector<QuarterPoint> at;
      for (double x, y; words >> x >> y;) {
        const QuarterPoint p = page.map.Apply(x, y);
        at.push_back({p.x * k, p.y * k});
      }
      std::vector<QuarterPoint> path;
      if (call == "polyline") {
        path = at;
      } else if (!at.empty()) {
        path.push_back(at[0]);
        for (size_t i = 1; i + 2 < at.size(); i += 3)
          for (int step = 1; step <= 24; ++step) {
            const double t = step / 24.0, u = 1 - t;
            const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            path.push_back({a * at[i - 1].x + b * at[i].x + c * at[i + 1].x + d * at[i + 2].x,
                            a * at[i - 1].y + b * at[i].y + c * at[i + 1].y + d * at[i + 2].y});
          }
      }
      const double half = pen * page.map.scale * k / 2 + 1.5;
      for (size_t i = 1; i < path.size(); ++i)
        pieces.push_back({path[i - 1].x, path[i - 1].y, path[i].x, path[i].y, half});
    }
  }
  return pieces;
}

// How far the centre of pixel (x, y) lies beyond the piece's width
// (at most 0 within it).
double Beyond(const LinePiece& piece, int x, int y) {
  const double dx = piece.bx - piece.ax, dy = piece.by - piece.ay, length2 = dx * dx + dy * dy;
  const double px = x + 0.5 - piece.ax, py = y + 0.5 - piece.ay;
  const double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(px - t * dx, py - t * dy) - piece.half;
}

// The raster with the ink of the line pieces blanked within the box
// [left, right) x [top, bottom).
void BlankLines(GrayRaster& r, const std::vector<LinePiece>& pieces, int left, int top, int right, int bottom) {
  for (const LinePiece& piece : pieces) {
    const int x0 = std::max(left, static_cast<int>(std::floor(std::min(piece.ax, piece.bx) - piece.half)));
    const int x1 = std::min(right - 1, static_cast<int>(std::ceil(std::max(piece.ax, piece.bx) + piece.half)));
    const int y0 = std::max(top, static_cast<int>(std::floor(std::min(piece.ay, piece.by) - piece.half)));
    const int y1 = std::min(bottom - 1, static_cast<int>(std::ceil(std::max(piece.ay, piece.by) + piece.half)));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (Beyond(piece, x, y) <= 0) r.Set(x, y, 255);
  }
}

// Whether every dark pixel in the patch's box (as GlyphsIn reads them)
// lies within `reach` pixels beyond the width of one of the line pieces.
bool AlongLines(const GrayRaster& r, const InkBlob& b, const std::vector<LinePiece>& pieces, int reach) {
  for (int y = b.top; y <= b.bottom; ++y)
    for (int x = b.left; x <= b.right; ++x) {
      if (r.At(x, y) >= kGlyphInk) continue;
      if (std::none_of(pieces.begin(), pieces.end(), [&](const LinePiece& p) { return Beyond(p, x, y) <= reach; }))
        return false;
    }
  return true;
}

// The large texts of side s compared in the three sides given (the
// languages' sides at dpi): each language's faults in `out`. A text's own
// ink is held within a pixel at the sheets' resolution, the same distance
// at a finer one.
void CompareTexts(const ModelJob& model, const JudgeCase& c, const std::vector<PrintedJob>& jobs, size_t s,
                  const std::array<const GrayRaster*, 3>& sides, int dpi, std::vector<std::string> out[3]) {
  const int reach = std::max(1, static_cast<int>(std::lround(LanguageComparison::kGlyphReach * dpi /
                                                               static_cast<double>(PrintJudge::kDpi))));
  const std::string within = std::to_string(reach) + (reach == 1 ? " pixel" : " pixels") +
                             (dpi == PrintJudge::kDpi ? "" : " at " + std::to_string(dpi) + " dpi");
  const int margin = static_cast<int>(std::lround(LanguageComparison::kUnprintable * dpi / 72.0));
  const int sideWidth = sides[0]->width, sideHeight = sides[0]->height;
  for (const ModelPage& page : model.sides[s].pages) {
    if (page.number < 1 || static_cast<size_t>(page.number) > c.document.pages().size()) continue;
    bool placed = true;
    for (const PrintedJob& job : jobs) {
      bool found = false;
      const QuarterPoint anchor = page.map.Apply(PageMark::kX, PageMark::kY);
      for (const ReadMark& mark : job.marks[s])
        found = found || (mark.number == page.number && mark.turn == page.map.turn &&
                          std::abs(mark.x - anchor.x) <= 3.5 && std::abs(mark.y - anchor.y) <= 3.5);
      placed = placed && found;
    }
    if (!placed) continue;
    const std::vector<JudgeItem>& items = c.document.pages()[page.number - 1].items;
    const double k = dpi / 72.0;
    const std::vector<LinePiece> linePieces = LinePieces(items, page, k);
    const auto small = [&page](const JudgeItem& i) {
      return i.kind == JudgeItem::Kind::kText && i.size * page.map.scale < LanguageComparison::kLargeText;
    };
    for (const JudgeItem& item : items) {
      if (item.kind != JudgeItem::Kind::kText || !item.checked || item.clip || small(item)) continue;
      // A page scaled past its cell is cut at the cell's edge: the band
      // ends there too, so that a glyph cut to a sliver there (which one
      // interpreter inks and another does not) lies on its edge, and the
      // cells' frame and the next page beyond it are none of the text.
      const PixelBox textBand = TextBand(item, page, k);
      PixelBox band = textBand;
      if (page.prints) {
        const PixelBox cut = OnSide(page, *page.prints, k);
        band = {std::max(band.left, cut.left), std::max(band.top, cut.top), std::min(band.right, cut.right),
                std::min(band.bottom, cut.bottom)};
      }
      // Within the printable area, as the sides are compared: a language
      // may cut its text at the edge of its own page there (PCL 5e at its
      // logical page's).
      const int left = std::max(margin, band.left), right = std::min(sideWidth - margin, band.right);
      const int top = std::max(margin, band.top), bottom = std::min(sideHeight - margin, band.bottom);
      if (right <= left || bottom <= top) continue;
      // The band may hold a small text of the page too, whose glyphs each
      // interpreter fits to the grid its own way (touching in one, apart
      // in another): a patch wholly within such a text's band is none of
      // this text's glyphs.
      std::vector<PixelBox> others;
      for (const JudgeItem& other : items)
        if (&other != &item && small(other)) others.push_back(TextBand(other, page, k));
      // A glyph of this text that ends on such a band's edge lies within it
      // in one interpreter and a pixel outside in another: what one
      // language leaves out is left out of each language where it stands.
      std::vector<std::vector<Glyph>> glyphs;
      std::vector<InkBlob> leftOut;
      // A point and a half of the page, where the band ends as the text's
      // own.
      const int flat = std::max(2, static_cast<int>(std::lround(1.5 * k * page.map.scale)));
      const int flatTop = top == textBand.top ? flat : 0, flatBottom = bottom == textBand.bottom ? flat : 0;
      const BandEdges edges{left, top, right, bottom, left == textBand.left, top == textBand.top,
                            right == textBand.right, bottom == textBand.bottom};
      const double sizePx = item.size * page.map.scale * k;
      const int slant = std::max(flat, static_cast<int>(sizePx / 6));
      // A page's line drawn across the text is none of its glyphs: where it
      // joins a glyph (an accent at the text's top), a slant a pixel apart
      // in two interpreters moves the joined patch's start far along the
      // line. Its ink within the band is blanked in every language alike.
      std::array<const GrayRaster*, 3> view = sides;
      std::array<GrayRaster, 3> unlined;
      const bool crossed = std::any_of(linePieces.begin(), linePieces.end(), [&](const LinePiece& l) {
        return std::max(l.ax, l.bx) + l.half >= left && std::min(l.ax, l.bx) - l.half < right &&
               std::max(l.ay, l.by) + l.half >= top && std::min(l.ay, l.by) - l.half < bottom;
      });
      if (crossed)
        for (size_t j = 0; j < 3; ++j) {
          unlined[j] = *sides[j];
          BlankLines(unlined[j], linePieces, left, top, right, bottom);
          view[j] = &unlined[j];
        }
      std::vector<std::vector<InkBlob>> slivers(3);
      for (size_t j = 0; j < 3; ++j) {
        std::vector<Glyph> own = GlyphsIn(*view[j], edges, page.map.turn, flatTop, flatBottom, slant, slivers[j]);
        // A glyph that the line crosses is cut where its ink is blanked, and
        // what is left of it within the reach a text's ink is held to (a
        // pixel at 100 dpi) past the blanked width is the edge of a stroke
        // that one interpreter draws a pixel further out than another: a
        // strip of a bowl that the line runs along, left in one language
        // only. Such a patch is no glyph in any language; a glyph beside the
        // line, or a stroke that reaches further past it, still is one.
        if (crossed)
          std::erase_if(own, [&](const Glyph& g) {
            const bool along = AlongLines(*view[j], g.blob, linePieces, reach);
            if (along) slivers[j].push_back(g.blob);
            return along;
          });
        std::erase_if(own, [&others, &leftOut](const Glyph& g) {
          const bool within =
              std::any_of(others.begin(), others.end(), [&g](const PixelBox& o) { return o.Holds(g.blob); });
          if (within) leftOut.push_back(g.blob);
          return within;
        });
        glyphs.push_back(std::move(own));
      }
      // A piece on the band's edge that one interpreter makes a pixel
      // higher or wider than another crosses the bounds of a sliver in one
      // language only: a patch on the same edge of the band, where another
      // language has a sliver and within a pixel of its height (its width,
      // on the left or right edge), is a sliver too.
      const auto sliverElsewhere = [&](size_t j, const InkBlob& g) {
        for (size_t o = 0; o < 3; ++o) {
          if (o == j) continue;
          for (const InkBlob& b : slivers[o]) {
            if (!Meet(g, b, reach)) continue;
            const bool acrossTop = edges.AtTop(b) && edges.AtTop(g), acrossBottom = edges.AtBottom(b) && edges.AtBottom(g);
            const bool alongSide = (edges.AtLeft(b) && edges.AtLeft(g)) || (edges.AtRight(b) && edges.AtRight(g));
            if ((acrossTop || acrossBottom) && g.Height() <= b.Height() + reach) return true;
            if (alongSide && g.Width() <= b.Width() + reach) return true;
          }
        }
        return false;
      };
      std::vector<std::vector<InkBlob>> notText = slivers;
      for (size_t j = 0; j < 3; ++j)
        std::erase_if(glyphs[j], [&](const Glyph& g) {
          const bool edge = sliverElsewhere(j, g.blob);
          if (edge) notText[j].push_back(g.blob);
          return edge;
        });
      std::vector<GrayRaster> bands;
      for (size_t j = 0; j < 3; ++j) {
        // Nor is a sliver any of the text's ink.
        GrayRaster band = Crop(*view[j], left, top, right, bottom);
        for (const InkBlob& b : notText[j])
          for (int y = b.top; y <= b.bottom; ++y)
            for (int x = b.left; x <= b.right; ++x) band.Set(x - left, y - top, 255);
        bands.push_back(std::move(band));
      }
      for (std::vector<Glyph>& own : glyphs)
        std::erase_if(own, [&leftOut, reach](const Glyph& g) {
          return std::any_of(leftOut.begin(), leftOut.end(),
                             [&g, reach](const InkBlob& b) { return Meet(g.blob, b, reach); });
        });
      // A point, and the pixel each reading rounds to.
      const double allowed = k * 1.0 + 1.0;
      bool glyphDiffers[3];
      double distance[3];
      // The text's own ink, where the side's other ink cannot hide a
      // difference.
      bool bandDiffers[3];
      double bandAgreement[3];
      for (size_t p = 0; p < 3; ++p) {
        bandAgreement[p] = std::min(LanguageComparison::InkAgreement(bands[p], bands[(p + 1) % 3], reach),
                                    LanguageComparison::InkAgreement(bands[(p + 1) % 3], bands[p], reach));
        bandDiffers[p] = bandAgreement[p] < LanguageComparison::kInkShare;
      }
      for (size_t l : Blamed(bandDiffers, bandAgreement, 0.005)) {
        const size_t other = bandDiffers[l] ? (l + 1) % 3 : (l + 2) % 3;
        const size_t pair = bandDiffers[l] ? l : (l + 2) % 3;
        out[l].push_back("side " + std::to_string(s + 1) + ", page " + std::to_string(page.number) + ": the text \"" +
                         item.text + "\" has glyphs that ink differently from " + jobs[other].language + "'s (" +
                         Decimal(bandAgreement[pair] * 100, 1) + " % within " + within + ")");
      }
      for (size_t p = 0; p < 3; ++p) {
        distance[p] = std::max(GlyphDistance(glyphs[p], glyphs[(p + 1) % 3], sizePx, allowed),
                               GlyphDistance(glyphs[(p + 1) % 3], glyphs[p], sizePx, allowed));
        glyphDiffers[p] = distance[p] > allowed;
      }
      const double closeness[3] = {-distance[0], -distance[1], -distance[2]};
      for (size_t l : Blamed(glyphDiffers, closeness, 0.5)) {
        const size_t other = glyphDiffers[l] ? (l + 1) % 3 : (l + 2) % 3;
        const size_t pair = glyphDiffers[l] ? l : (l + 2) % 3;
        out[l].push_back("side " + std::to_string(s + 1) + ", page " + std::to_string(page.number) + ": the text \"" +
                         item.text + "\" has glyphs " +
                         (distance[pair] >= 1e5 ? std::string("that the other lacks")
                                                : "up to " + Decimal(distance[pair] / k, 1) + " points off") +
                         " against " + jobs[other].language + "'s");
      }
    }
  }
}

}  // namespace

void LanguageComparison::Compare(const ModelJob& model, const JudgeCase& c, const std::vector<PrintedJob>& jobs,
                                 int dpi, std::vector<JudgeFinding>& findings, const FinerSides& finer,
                                 const FinerSides& averaged) {
  if (jobs.size() != 3) return;
  for (const PrintedJob& job : jobs)
    if (!job.hostError.empty() || job.sides.size() != jobs[0].sides.size()) return;
  std::vector<std::vector<std::string>> faults(3);
  // A side the model already finds wrong in some language is not judged
  // again here: the languages differ there for a reason already told.
  std::set<int> told;
  for (const JudgeFinding& f : findings) told.insert(f.side);
  for (size_t s = 0; s < jobs[0].sides.size(); ++s) {
    if (told.count(static_cast<int>(s + 1)) != 0) continue;
    bool sameSize = true;
    for (const PrintedJob& job : jobs)
      sameSize = sameSize && job.sides[s].width == jobs[0].sides[s].width && job.sides[s].height == jobs[0].sides[s].height;
    if (!sameSize) continue;
    bool differs[3] = {false, false, false};
    double agreement[3] = {1, 1, 1};
    // The side within its printable area: what an interpreter inks in the
    // strips a printer cannot print (a page scaled past them) is no part
    // of the sheet. The ink inside is met by the other language's within
    // reach, also just past the area's edge: a line on the edge that one
    // interpreter rasterises a pixel inside and another a pixel outside
    // (a 2-dot border of a 300-dpi job read at 100 dpi) is one line.
    const int margin = static_cast<int>(std::lround(kUnprintable * dpi / 72.0));
    const int outer = std::max(0, margin - kInkReach);
    std::vector<GrayRaster> printable;
    for (const PrintedJob& job : jobs) {
      const GrayRaster& side = job.sides[s];
      printable.push_back(Crop(side, outer, outer, side.width - outer, side.height - outer));
    }
    const auto agree = [&](const std::vector<GrayRaster>& read) {
      std::vector<GrayRaster> inside;
      for (const GrayRaster& near : read) inside.push_back(Blanked(near, margin - outer));
      for (size_t p = 0; p < 3; ++p) {
        const size_t q = (p + 1) % 3;
        agreement[p] = std::min(InkAgreement(inside[p], read[q], kInkReach), InkAgreement(inside[q], read[p], kInkReach));
        differs[p] = agreement[p] < kInkShare;
      }
    };
    agree(printable);
    // A side that differs with pictures on it is read again with each
    // picture's pixels taken from the side rendered at kPictureDpi and
    // averaged down: at the sides' resolution an interpreter keeps one
    // device dot of each pixel's many, so that the dither of a light cell
    // (PCL 5e's, where a job's resolution is below the printer's finest)
    // reads as scattered ink where another language prints a flat light
    // gray of the same mean. A picture printed wrong (missing, out of
    // place, its colours swapped) differs in its mean gray as well.
    const std::vector<PixelBox> pictures =
        differs[0] || differs[1] || differs[2] ? PictureBoxes(model, c, s, dpi / 72.0) : std::vector<PixelBox>{};
    // Language l's side s rendered at kPictureDpi and averaged down, or
    // null. Averaged down from a page whose size in dots the factor does
    // not divide, a side may be a pixel narrower.
    const auto averagedSide = [&](size_t l) -> const GrayRaster* {
      const std::vector<GrayRaster>* sides = averaged ? averaged(l) : nullptr;
      return sides != nullptr && s < sides->size() && std::abs((*sides)[s].width - jobs[l].sides[s].width) <= 1 &&
                     std::abs((*sides)[s].height - jobs[l].sides[s].height) <= 1
                 ? &(*sides)[s]
                 : nullptr;
    };
    std::array<const GrayRaster*, 3> mean{};
    for (size_t l = 0; l < 3 && averaged && !pictures.empty(); ++l) mean[l] = averagedSide(l);
    if (mean[0] != nullptr && mean[1] != nullptr && mean[2] != nullptr) {
      for (size_t l = 0; l < 3; ++l)
        for (const PixelBox& b : pictures)
          for (int y = std::max(b.top, outer); y < std::min(b.bottom, jobs[l].sides[s].height - outer); ++y)
            for (int x = std::max(b.left, outer); x < std::min(b.right, jobs[l].sides[s].width - outer); ++x)
              printable[l].Set(x - outer, y - outer, static_cast<uint8_t>(mean[l]->At(x, y)));
      agree(printable);
    }
    // A side that still differs is read again along its cut edges (a
    // page's cell, an item's clip) from the sides rendered at kPictureDpi:
    // at the sides' resolution an interpreter may hold in a clip every
    // pixel its edges touch and more (PCL 5e's clip of a page in its cell,
    // a GL/2 input window), and so ink a sliver beyond the edge where the
    // printer, at its finest, inks no dot. A pixel there is paper where
    // the finer side's dots under it hold less than half a black dot's
    // worth of ink; ink the printer prints at its finest, a dot's worth
    // or more, is kept and still differs.
    if ((differs[0] || differs[1] || differs[2]) && averaged) {
      const int factor = kPictureDpi / dpi;
      const int half = kInkReach + 1;
      const std::vector<PixelBox> strips = CutEdgeStrips(model, c, s, dpi / 72.0, half);
      std::array<const GrayRaster*, 3> fine{};
      for (size_t l = 0; l < 3 && !strips.empty(); ++l) fine[l] = averagedSide(l);
      if (factor > 1 && fine[0] != nullptr && fine[1] != nullptr && fine[2] != nullptr) {
        bool cleared = false;
        for (size_t l = 0; l < 3; ++l)
          for (const PixelBox& b : strips)
            for (int y = std::max(b.top, outer); y < std::min(b.bottom, jobs[l].sides[s].height - outer); ++y)
              for (int x = std::max(b.left, outer); x < std::min(b.right, jobs[l].sides[s].width - outer); ++x)
                if ((255 - fine[l]->At(x, y)) * factor * factor < 128 && printable[l].At(x - outer, y - outer) < 255) {
                  printable[l].Set(x - outer, y - outer, 255);
                  cleared = true;
                }
        if (cleared) agree(printable);
      }
    }
    // A side that still differs is read again in the bands of its tiny
    // texts (printed under kTinyText pixels to the em) from the sides
    // rendered at kPictureDpi: a text's strokes are about a tenth of its
    // size, under half a pixel wide here, and whether a pixel that such a
    // stroke crosses is ink is each interpreter's own rule (the PCL
    // interpreter inks every pixel PCL 5e's soft-font glyphs touch,
    // Ghostscript leaves out those whose centre they miss: a 14-point
    // text on a 16-up booklet side scaled to 25 %, 1.6 dots tall at 300
    // dpi, inks a column of pixels in PCL 5e only, while at 300 dpi every
    // language inks it within a dot of the others). In those bands a
    // pixel is ink in every language where the printer at its finest
    // inks its dots, half a black dot's worth or more of the 36 under
    // it, and paper where it does not: a tiny text one language leaves
    // out, or prints more than the reach away, still differs, at the
    // same reach and share as the rest of the side. So too along the
    // edges of its rectangles: where one rectangle's edge lies within a
    // pixel of another's, the sliver of the one beneath between them is a
    // fraction of a pixel, which one interpreter inks as a whole pixel
    // (every pixel a fill touches) and another leaves out (pixels whose
    // centre it misses): a 3-dot sliver of a dark rectangle under a light
    // one, printed in every language at 600 dpi, is a line at 100 dpi in
    // PCL XL and PostScript and none in PCL 5e, and a 2-dot one the
    // other way round.
    if ((differs[0] || differs[1] || differs[2]) && averaged) {
      const int factor = kPictureDpi / dpi;
      std::vector<PixelBox> bands = TinyTextBands(model, c, s, dpi / 72.0);
      for (const PixelBox& strip : RectangleEdgeStrips(model, c, s, dpi / 72.0, kInkReach + 1)) bands.push_back(strip);
      std::array<const GrayRaster*, 3> fine{};
      for (size_t l = 0; l < 3 && !bands.empty(); ++l) fine[l] = averagedSide(l);
      if (factor > 1 && fine[0] != nullptr && fine[1] != nullptr && fine[2] != nullptr) {
        for (size_t l = 0; l < 3; ++l)
          for (const PixelBox& b : bands)
            for (int y = std::max(b.top, outer); y < std::min(b.bottom, jobs[l].sides[s].height - outer); ++y)
              for (int x = std::max(b.left, outer); x < std::min(b.right, jobs[l].sides[s].width - outer); ++x)
                printable[l].Set(x - outer, y - outer, (255 - fine[l]->At(x, y)) * factor * factor < 128 ? 255 : 0);
        agree(printable);
      }
    }
    for (size_t l : Blamed(differs, agreement, 0.005)) {
      const size_t other = differs[l] ? (l + 1) % 3 : (l + 2) % 3;
      const size_t pair = differs[l] ? l : (l + 2) % 3;
      faults[l].push_back("side " + std::to_string(s + 1) + ": its ink differs from " + jobs[other].language + "'s (" +
                          Decimal(agreement[pair] * 100, 1) + " % within " + std::to_string(kInkReach) + " pixels)");
    }
    // The glyphs of large texts, on pages every language placed where the
    // model does. Where they differ at the sheets' resolution, they are
    // looked at again finer: at 100 dpi an interpreter that fits a glyph's
    // outline to the pixel grid (one does for PCL 5e soft fonts, the
    // others do not) widens its strokes by a pixel and lets neighbours
    // touch, which says nothing of where the glyph stands.
    if (s >= model.sides.size()) continue;
    std::vector<std::string> coarse[3];
    CompareTexts(model, c, jobs, s, {&jobs[0].sides[s], &jobs[1].sides[s], &jobs[2].sides[s]}, dpi, coarse);
    if (coarse[0].empty() && coarse[1].empty() && coarse[2].empty()) continue;
    std::array<const GrayRaster*, 3> fine{};
    for (size_t l = 0; l < 3 && finer; ++l) {
      const std::vector<GrayRaster>* sides = finer(l);
      fine[l] = sides != nullptr && s < sides->size() ? &(*sides)[s] : nullptr;
    }
    const bool again = fine[0] != nullptr && fine[1] != nullptr && fine[2] != nullptr &&
                       fine[0]->width == fine[1]->width && fine[0]->width == fine[2]->width &&
                       fine[0]->height == fine[1]->height && fine[0]->height == fine[2]->height;
    std::vector<std::string> looked[3];
    if (again) CompareTexts(model, c, jobs, s, fine, kTextDpi, looked);
    for (size_t l = 0; l < 3; ++l)
      for (const std::string& f : again ? looked[l] : coarse[l]) faults[l].push_back(f);
  }
  for (size_t l = 0; l < 3; ++l)
    for (const std::string& f : faults[l]) findings.push_back({jobs[l].language, f, SideReading::SideOf(f)});
}

}  // namespace qvtest
