// A case of the in-process print judge: documents with their job settings,
// pages (placed into an n-up cell or not), and on each page the items
// drawn in order (shapes and curves with pens, dashes, caps, joins, fill
// rules and pattern paints, images of every depth with their palettes and
// storage, turned texts in several faces and scripts, each with its clip
// and raster operation). A case is written as lines of text (Text) and
// read back (Parse), so that a generated case is kept as a fixed row of a
// table by pasting its text.
//
//   document [ID=VALUE]... [pjl="LINE"]...      a document and its job settings
//   page [letter|a4] [portrait|landscape] [nup=N/CELL/TURN]
//   rect L T R B [OPTION]...                   coordinates in dots at 600 dpi
//   ellipse L T R B [hole=L,T,R,B] [OPTION]...    a hole: a second ellipse in its path
//   polygon X,Y X,Y X,Y... [OPTION]...
//   polyline X,Y X,Y... [OPTION]...
//   curve X,Y X,Y X,Y X,Y... [| X,Y X,Y X,Y X,Y...]... [closed] [OPTION]...
//        a start, then three points a segment (a line: its control points on
//        its ends); "|" starts another figure of the same path
//   image L T R B bits=WxH:HEX c0=RRGGBB c1=RRGGBB [OPTION]...
//   image L T R B px=DEPTH:WxH:HEX [pal=RRGGBB,...] [store=WORD+...] [src=L,T,R,B]
//        [prescaled] [OPTION]...
//   text X Y font=NAME size=POINTS angle=DEGREES [colour=RRGGBB] [bold] [italic]
//        [damage=loca|noloca] [OPTION]... "UTF-8 TEXT"
//
// A page with nup= is the logical page CELL (from 0) of an N-up sheet,
// turned TURN degrees (0, 90, 180, 270) in its cell: it is drawn through
// the transform and the clip the n-up filter gives such a page
// (PdlNupPlacement), on the sheet that filter lays out.
//
// Options: pen=none|WIDTH/PAINT, brush=none|PAINT, dash=A,B...[@OFFSET],
// cap=round|square|flat, join=round|bevel|none|miter/LIMIT, fill=evenodd|
// winding, clip=L,T,R,B (an inside clip rectangle), clipout=L,T,R,B (an
// outside one), clips=L,T,R,B/L,T,R,B... (inside a list of rectangles),
// clipellipse=L,T,R,B (inside an ellipse's path), rop=HHHH/KIND (code in
// hexadecimal, kind 0 or 1), over (the item's box is first half covered by
// black, drawn without a raster operation, so that the operation has
// something to combine with). A paint is RRGGBB or
// tile:WxH:HEX:C0:C1:SCALED:BACKGROUND, a 1-bit tile whose 0 bits are
// colour C0 and 1 bits C1. HEX holds the rows of a 1-bit picture, each
// padded to whole bytes.
//
// An image's px= gives its pixels as the page shows them, row by row from
// the top: DEPTH 1, 4 or 8 a palette index each (one hexadecimal digit,
// two for 8), 16, 24 or 32 a colour RRGGBB each. Its store= words say how
// the bitmap holds them: bottomup (the last row first), mirror (each row
// stored right to left, delivered turned back), rgb (components red
// first; else blue first), rle (run-length compressed, 4 and 8 bits),
// planes (24 bits as three planes of 8), masks (16 bits 5-6-5, 32 bits
// with masks given). src= draws part of the bitmap (image pixels);
// prescaled sends it as an image already at the device's resolution.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "graphics/GRect.h"
#include "graphics/GShortPoint.h"

namespace qvtest {

// A 1-bit picture with its two colours: a pattern tile or an image.
struct PdlBits {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rows;  // each row (width + 7) / 8 bytes, bit 7 first
  uint32_t colour0 = 0x000000;
  uint32_t colour1 = 0xFFFFFF;

  int RowBytes() const { return (width + 7) / 8; }
  bool Bit(int x, int y) const {
    const size_t at = static_cast<size_t>(y) * RowBytes() + x / 8;
    return at < rows.size() && (rows[at] >> (7 - x % 8) & 1) != 0;
  }
  void Set(int x, int y, bool on) {
    const size_t at = static_cast<size_t>(y) * RowBytes() + x / 8;
    if (at >= rows.size()) return;
    const auto mask = static_cast<uint8_t>(0x80 >> (x % 8));
    rows[at] = on ? static_cast<uint8_t>(rows[at] | mask) : static_cast<uint8_t>(rows[at] & ~mask);
  }
  // Share of the pixels that are 1.
  double OnesShare() const {
    int ones = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) ones += Bit(x, y) ? 1 : 0;
    return width * height > 0 ? static_cast<double>(ones) / (width * height) : 0.0;
  }
};

// A picture of 1, 4, 8, 16, 24 or 32 bits a pixel: its pixels as the page
// shows them, its palette and how its bitmap stores them.
struct PdlPixels {
  int depth = 0;  // 0: none
  int width = 0;
  int height = 0;
  std::vector<uint32_t> values;   // row by row from the top: an index (1, 4, 8 bits) or 0xRRGGBB
  std::vector<uint32_t> palette;  // 0xRRGGBB
  bool bottomUp = false;
  bool mirror = false;
  bool rgb = false;
  bool rle = false;
  bool planes = false;
  bool masks = false;

  bool Indexed() const { return depth <= 8; }
  uint32_t Value(int x, int y) const {
    const size_t at = static_cast<size_t>(y) * width + x;
    return at < values.size() ? values[at] : 0;
  }
  // The colour of a pixel as the bitmap keeps it: the palette's, or the
  // colour itself with what a 16-bit pixel loses (5 bits a component, 6
  // for green with masks; a component of n bits comes back as it times
  // 255 / (2^n - 1) truncated, 8 for 5 bits and 4 for 6: the bitmap's own
  // scaling, repeated here and pinned by the judge's tests).
  uint32_t Colour(int x, int y) const {
    const uint32_t v = Value(x, y);
    if (Indexed()) return v < palette.size() ? palette[v] : 0;
    if (depth != 16) return v & 0xFFFFFF;
    const auto keep = [](uint32_t c, int bits) { return (c >> (8 - bits)) * (255 / ((1u << bits) - 1)) & 0xFF; };
    return keep(v >> 16 & 0xFF, 5) << 16 | keep(v >> 8 & 0xFF, masks ? 6 : 5) << 8 | keep(v & 0xFF, 5);
  }
  // Hexadecimal digits a pixel takes in the case's text.
  int Digits() const { return depth <= 4 ? 1 : depth == 8 ? 2 : 6; }
};

struct PdlPaint {
  enum class Kind { kNone, kColour, kTile };
  Kind kind = Kind::kNone;
  uint32_t colour = 0;  // 0xRRGGBB
  PdlBits tile;
  bool scaled = false;      // the tile grows with the device's resolution
  bool background = true;   // the tile paints its 1 and 0 pixels alike

  static PdlPaint None() { return {}; }
  static PdlPaint Colour(uint32_t rgb) {
    PdlPaint p;
    p.kind = Kind::kColour;
    p.colour = rgb;
    return p;
  }
};

enum class PdlItemKind { kRect, kEllipse, kPolygon, kPolyline, kImage, kText, kCurve };

// A clip of an item other than an inside rectangle: outside a rectangle,
// inside a list of rectangles, inside an ellipse's path.
enum class PdlClipKind { kNone, kOutside, kRectangles, kEllipse };

struct PdlItem {
  PdlItemKind kind = PdlItemKind::kRect;
  GRect box;                        // rectangles, ellipses, image destinations
  std::vector<GShortPoint> points;  // polygons, polylines and curves
  // A curve's figures after its first: the index in `points` where each
  // starts (a figure of its own in the same path, the pen moved up to it).
  std::vector<size_t> figureStarts;
  bool closed = false;              // a curve closed and filled
  bool holed = false;               // an ellipse whose path holds a second one
  GRect hole;
  // Graphic state.
  int penWidth = 0;
  PdlPaint pen;
  PdlPaint brush;
  std::vector<int16_t> dashes;
  int dashOffset = 0;
  int cap = -1;         // -1 not given, else 0 round, 1 square, 2 flat
  int join = -1;        // -1 not given, else 0 miter, 1 round, 2 bevel, 3 none
  int miterLimit = 0;   // with join 0
  int ropCode = -1;     // -1 not given
  int ropKind = 1;
  int fillMode = -1;    // -1 not given, else 0 even-odd, 1 winding
  bool clipped = false;  // an inside clip rectangle
  GRect clip;
  PdlClipKind clipKind = PdlClipKind::kNone;  // or another clip
  GRect clipShape;           // the rectangle of kOutside, the ellipse's box of kEllipse
  std::vector<GRect> clips;  // kRectangles
  bool over = false;
  // Images: a 1-bit picture in two colours, or any other.
  PdlBits image;
  PdlPixels pixels;
  bool sourceGiven = false;
  GRect source;  // image pixels
  bool prescaled = false;
  // Texts.
  GShortPoint origin;
  std::string font;
  double size = 0;  // points
  int angle = 0;    // degrees, counter-clockwise
  uint32_t colour = 0;
  bool bold = false;
  bool italic = false;
  std::string damage;  // "loca": the glyph offsets run backwards; "noloca": none are found
  std::string utf8;
};

struct PdlPage {
  bool a4 = false;
  bool landscape = false;
  // An n-up page: the sheet of `nup` pages, its cell and its turn in it.
  int nup = 0;
  int cell = 0;
  int turn = 0;
  std::vector<PdlItem> items;
};

struct PdlDocument {
  std::vector<std::pair<int32_t, int16_t>> settings;  // job settings by feature id
  std::vector<std::string> pjl;                       // extension PJL lines
  std::vector<PdlPage> pages;
};

struct PdlCase {
  std::vector<PdlDocument> documents;

  // A curve's figures, each a start and three points a segment.
  static std::vector<std::vector<GShortPoint>> Figures(const PdlItem& item) {
    std::vector<std::vector<GShortPoint>> out;
    size_t from = 0;
    for (size_t k = 0; k <= item.figureStarts.size(); ++k) {
      const size_t to = k < item.figureStarts.size() ? std::min(item.figureStarts[k], item.points.size()) : item.points.size();
      if (to > from) out.emplace_back(item.points.begin() + static_cast<std::ptrdiff_t>(from),
                                      item.points.begin() + static_cast<std::ptrdiff_t>(to));
      from = std::max(from, to);
    }
    return out;
  }

  size_t ItemCount() const {
    size_t n = 0;
    for (const PdlDocument& d : documents)
      for (const PdlPage& p : d.pages) n += p.items.size();
    return n;
  }

  // ---- Text ----

  // UTF-8 and UTF-16 of the texts (the Basic Multilingual Plane; anything
  // beyond becomes U+FFFD).
  static std::u16string Utf16(const std::string& utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
      const auto b = static_cast<unsigned char>(utf8[i]);
      const size_t more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
      uint32_t code = more == 3 ? b & 0x07 : more == 2 ? b & 0x0F : more == 1 ? b & 0x1F : b;
      ++i;
      for (size_t k = 0; k < more && i < utf8.size(); ++k, ++i)
        code = code << 6 | (static_cast<unsigned char>(utf8[i]) & 0x3F);
      out += static_cast<char16_t>(code <= 0xFFFF ? code : 0xFFFD);
    }
    return out;
  }
  static std::string Utf8(const std::u16string& text) {
    std::string out;
    for (char16_t ch : text) {
      if (ch < 0x80) {
        out += static_cast<char>(ch);
      } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | ch >> 6);
        out += static_cast<char>(0x80 | (ch & 0x3F));
      } else {
        out += static_cast<char>(0xE0 | ch >> 12);
        out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
      }
    }
    return out;
  }

  static std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t b : bytes) {
      text += kDigits[b >> 4];
      text += kDigits[b & 15];
    }
    return text;
  }
  static std::string Rgb(uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
  }
  static std::string BitsText(const PdlBits& bits) {
    return std::to_string(bits.width) + "x" + std::to_string(bits.height) + ":" + Hex(bits.rows);
  }
  static std::string PaintText(const PdlPaint& paint) {
    switch (paint.kind) {
      case PdlPaint::Kind::kNone: return "none";
      case PdlPaint::Kind::kColour: return Rgb(paint.colour);
      default:
        return "tile:" + BitsText(paint.tile) + ":" + Rgb(paint.tile.colour0) + ":" + Rgb(paint.tile.colour1) + ":" +
               (paint.scaled ? "1" : "0") + ":" + (paint.background ? "1" : "0");
    }
  }
  static std::string BoxText(const GRect& r) {
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom);
  }

  static std::string ItemText(const PdlItem& item) {
    static const char* const kKinds[] = {"rect", "ellipse", "polygon", "polyline", "image", "text", "curve"};
    std::string line = kKinds[static_cast<int>(item.kind)];
    switch (item.kind) {
      case PdlItemKind::kPolygon:
      case PdlItemKind::kPolyline:
      case PdlItemKind::kCurve:
        for (size_t i = 0; i < item.points.size(); ++i) {
          if (std::find(item.figureStarts.begin(), item.figureStarts.end(), i) != item.figureStarts.end()) line += " |";
          line += " " + std::to_string(item.points[i].x) + "," + std::to_string(item.points[i].y);
        }
        if (item.closed) line += " closed";
        break;
      case PdlItemKind::kText:
        line += " " + std::to_string(item.origin.x) + " " + std::to_string(item.origin.y) + " font=" + (item.font.find(' ') != std::string::npos ? "\"" + item.font + "\"" : item.font) +
                " size=" + SizeText(item.size) + " angle=" + std::to_string(item.angle);
        if (item.colour != 0) line += " colour=" + Rgb(item.colour);
        if (item.bold) line += " bold";
        if (item.italic) line += " italic";
        if (!item.damage.empty()) line += " damage=" + item.damage;
        break;
      default: line += " " + BoxText(item.box);
    }
    if (item.kind == PdlItemKind::kImage && item.pixels.depth == 0) {
      line += " bits=" + BitsText(item.image) + " c0=" + Rgb(item.image.colour0) + " c1=" + Rgb(item.image.colour1);
    }
    if (item.kind == PdlItemKind::kImage && item.pixels.depth != 0) line += PixelsText(item.pixels);
    if (item.holed) line += " hole=" + CommaBox(item.hole);
    if (item.sourceGiven) line += " src=" + CommaBox(item.source);
    if (item.prescaled) line += " prescaled";
    if (item.kind != PdlItemKind::kImage && item.kind != PdlItemKind::kText) {
      line += " pen=" + (item.pen.kind == PdlPaint::Kind::kNone ? std::string("none")
                                                                : std::to_string(item.penWidth) + "/" + PaintText(item.pen));
      line += " brush=" + PaintText(item.brush);
    }
    // An image's brush is the one its raster operation combines it with.
    if (item.kind == PdlItemKind::kImage && item.brush.kind != PdlPaint::Kind::kNone)
      line += " brush=" + PaintText(item.brush);
    if (!item.dashes.empty()) {
      line += " dash=";
      for (size_t i = 0; i < item.dashes.size(); ++i) line += (i > 0 ? "," : "") + std::to_string(item.dashes[i]);
      if (item.dashOffset != 0) line += "@" + std::to_string(item.dashOffset);
    }
    if (item.fillMode >= 0) line += item.fillMode == 0 ? " fill=evenodd" : " fill=winding";
    static const char* const kCaps[] = {"round", "square", "flat"};
    if (item.cap >= 0 && item.cap <= 2) line += std::string(" cap=") + kCaps[item.cap];
    static const char* const kJoins[] = {"miter", "round", "bevel", "none"};
    if (item.join == 0) line += " join=miter/" + std::to_string(item.miterLimit);
    if (item.join >= 1 && item.join <= 3) line += std::string(" join=") + kJoins[item.join];
    if (item.clipped) line += " clip=" + CommaBox(item.clip);
    if (item.clipKind == PdlClipKind::kOutside) line += " clipout=" + CommaBox(item.clipShape);
    if (item.clipKind == PdlClipKind::kEllipse) line += " clipellipse=" + CommaBox(item.clipShape);
    if (item.clipKind == PdlClipKind::kRectangles) {
      line += " clips=";
      for (size_t i = 0; i < item.clips.size(); ++i) line += (i > 0 ? "/" : "") + CommaBox(item.clips[i]);
    }
    if (item.ropCode >= 0) {
      char rop[16];
      std::snprintf(rop, sizeof rop, "%04X/%d", static_cast<unsigned>(item.ropCode), item.ropKind);
      line += std::string(" rop=") + rop;
    }
    if (item.over) line += " over";
    if (item.kind == PdlItemKind::kText) line += " \"" + item.utf8 + "\"";
    return line;
  }

  static std::string CommaBox(const GRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  }
  static std::string PixelsText(const PdlPixels& pixels) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string line = " px=" + std::to_string(pixels.depth) + ":" + std::to_string(pixels.width) + "x" +
                       std::to_string(pixels.height) + ":";
    for (uint32_t v : pixels.values)
      for (int d = pixels.Digits() - 1; d >= 0; --d) line += kDigits[v >> (4 * d) & 15];
    if (!pixels.palette.empty()) {
      line += " pal=";
      for (size_t i = 0; i < pixels.palette.size(); ++i) line += (i > 0 ? "," : "") + Rgb(pixels.palette[i]);
    }
    std::string store;
    const std::pair<bool, const char*> words[] = {{pixels.bottomUp, "bottomup"}, {pixels.mirror, "mirror"},
                                                  {pixels.rgb, "rgb"},           {pixels.rle, "rle"},
                                                  {pixels.planes, "planes"},     {pixels.masks, "masks"}};
    for (const auto& [on, word] : words)
      if (on) store += (store.empty() ? "" : "+") + std::string(word);
    if (!store.empty()) line += " store=" + store;
    return line;
  }

  static std::string SizeText(double size) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", size);
    return text;
  }

  std::string Text() const {
    std::string text;
    for (const PdlDocument& document : documents) {
      text += "document";
      for (const auto& [id, value] : document.settings) text += " " + std::to_string(id) + "=" + std::to_string(value);
      for (const std::string& line : document.pjl) text += " pjl=\"" + line + "\"";
      text += "\n";
      for (const PdlPage& page : document.pages) {
        text += std::string("page ") + (page.a4 ? "a4" : "letter") + (page.landscape ? " landscape" : " portrait");
        if (page.nup > 0)
          text += " nup=" + std::to_string(page.nup) + "/" + std::to_string(page.cell) + "/" + std::to_string(page.turn);
        text += "\n";
        for (const PdlItem& item : page.items) text += ItemText(item) + "\n";
      }
    }
    return text;
  }

  // ---- Reading ----

  // The words of a line: blank-separated, a double-quoted stretch kept
  // whole (with its quotes) whether it stands alone or after "name=".
  static std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool any = false;
    for (char c : line) {
      if (c == '"') quoted = !quoted;
      if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
        if (any) words.push_back(word);
        word.clear();
        any = false;
        continue;
      }
      word += c;
      any = true;
    }
    if (any) words.push_back(word);
    return words;
  }
  static std::string Unquoted(const std::string& word) {
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"') return word.substr(1, word.size() - 2);
    return word;
  }
  static bool Number(const std::string& text, long& out, int base = 10) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtol(text.c_str(), &end, base);
    return end != nullptr && *end == '\0';
  }
  static bool Short(const std::string& text, int16_t& out) {
    long n = 0;
    if (!Number(text, n) || n < -32768 || n > 32767) return false;
    out = static_cast<int16_t>(n);
    return true;
  }
  static std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
      parts.push_back(text.substr(from, at - from));
      from = at + 1;
    }
    parts.push_back(text.substr(from));
    return parts;
  }
  static bool ParseRgb(const std::string& text, uint32_t& out) {
    long n = 0;
    if (text.size() != 6 || !Number(text, n, 16)) return false;
    out = static_cast<uint32_t>(n);
    return true;
  }
  static bool ParseBits(const std::string& size, const std::string& hex, PdlBits& bits) {
    const std::vector<std::string> wh = Split(size, 'x');
    long w = 0, h = 0;
    if (wh.size() != 2 || !Number(wh[0], w) || !Number(wh[1], h) || w < 1 || h < 1 || w > 256 || h > 256) return false;
    bits.width = static_cast<int>(w);
    bits.height = static_cast<int>(h);
    if (hex.size() != static_cast<size_t>(bits.RowBytes() * bits.height * 2)) return false;
    bits.rows.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
      long b = 0;
      if (!Number(hex.substr(i, 2), b, 16)) return false;
      bits.rows.push_back(static_cast<uint8_t>(b));
    }
    return true;
  }
  static bool ParsePaint(const std::string& text, PdlPaint& paint) {
    if (text == "none") {
      paint = PdlPaint::None();
      return true;
    }
    if (text.compare(0, 5, "tile:") != 0) {
      paint.kind = PdlPaint::Kind::kColour;
      return ParseRgb(text, paint.colour);
    }
    const std::vector<std::string> f = Split(text, ':');
    if (f.size() != 7) return false;
    paint.kind = PdlPaint::Kind::kTile;
    paint.scaled = f[5] == "1";
    paint.background = f[6] == "1";
    return ParseBits(f[1], f[2], paint.tile) && ParseRgb(f[3], paint.tile.colour0) &&
           ParseRgb(f[4], paint.tile.colour1);
  }
  static bool ParseBox(const std::vector<std::string>& words, size_t from, GRect& box) {
    int16_t v[4];
    for (int i = 0; i < 4; ++i)
      if (from + i >= words.size() || !Short(words[from + i], v[i])) return false;
    box = GRect(v[0], v[1], v[2], v[3]);
    return true;
  }

  // DEPTH:WxH:HEX, the pixels of an image.
  static bool ParsePixels(const std::string& text, PdlPixels& pixels) {
    const std::vector<std::string> f = Split(text, ':');
    long depth = 0;
    if (f.size() != 3 || !Number(f[0], depth)) return false;
    const std::vector<std::string> wh = Split(f[1], 'x');
    long w = 0, h = 0;
    if (wh.size() != 2 || !Number(wh[0], w) || !Number(wh[1], h) || w < 1 || h < 1 || w > 256 || h > 256) return false;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32) return false;
    pixels.depth = static_cast<int>(depth);
    pixels.width = static_cast<int>(w);
    pixels.height = static_cast<int>(h);
    const size_t digits = static_cast<size_t>(pixels.Digits());
    if (f[2].size() != digits * static_cast<size_t>(w * h)) return false;
    pixels.values.clear();
    for (size_t i = 0; i < f[2].size(); i += digits) {
      long v = 0;
      if (!Number(f[2].substr(i, digits), v, 16)) return false;
      if (pixels.Indexed() && v >= (1L << pixels.depth)) return false;
      pixels.values.push_back(static_cast<uint32_t>(v));
    }
    return true;
  }
  // Why an image's pixels and storage do not go together; empty when they do.
  static std::string PixelsProblem(const PdlPixels& p) {
    if (p.depth == 0) return p.palette.empty() && !p.bottomUp && !p.mirror && !p.rgb && !p.rle && !p.planes && !p.masks
                                ? ""
                                : "pal= and store= need px=";
    if (p.Indexed()) {
      if (p.palette.empty()) return "an image of palette indices needs pal=";
      for (uint32_t v : p.values)
        if (v >= p.palette.size()) return "a pixel's index lies beyond the palette";
    } else if (!p.palette.empty()) {
      return "an image of colours takes no pal=";
    }
    if (p.rle && p.depth != 4 && p.depth != 8) return "store=rle needs 4 or 8 bits";
    if (p.rgb && p.depth != 24) return "store=rgb needs 24 bits";
    if (p.planes && p.depth != 24) return "store=planes needs 24 bits";
    if (p.masks && p.depth != 16 && p.depth != 32) return "store=masks needs 16 or 32 bits";
    return "";
  }

  // One option word of an item; false when it is not one.
  static bool ParseOption(const std::string& word, PdlItem& item) {
    const size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    const std::string value = equals == std::string::npos ? std::string() : word.substr(equals + 1);
    if (word == "over") return item.over = true;
    if (word == "closed") return item.closed = true;
    if (word == "prescaled") return item.prescaled = true;
    if (word == "bold") return item.bold = true;
    if (word == "italic") return item.italic = true;
    if (name == "pen") {
      if (value == "none") {
        item.pen = PdlPaint::None();
        return true;
      }
      const size_t slash = value.find('/');
      long width = 0;
      return slash != std::string::npos && Number(value.substr(0, slash), width) && width >= 0 && width < 2000 &&
             (item.penWidth = static_cast<int>(width), ParsePaint(value.substr(slash + 1), item.pen));
    }
    if (name == "brush") return ParsePaint(value, item.brush);
    if (name == "dash") {
      item.dashes.clear();
      const size_t at = value.find('@');
      long offset = 0;
      if (at != std::string::npos && (!Number(value.substr(at + 1), offset) || offset < -30000 || offset > 30000))
        return false;
      item.dashOffset = static_cast<int>(offset);
      for (const std::string& d : Split(value.substr(0, at), ',')) {
        int16_t n = 0;
        if (!Short(d, n) || n <= 0) return false;
        item.dashes.push_back(n);
      }
      return !item.dashes.empty();
    }
    if (name == "cap") {
      item.cap = value == "round" ? 0 : value == "square" ? 1 : value == "flat" ? 2 : -2;
      return item.cap >= 0;
    }
    if (name == "join") {
      if (value.compare(0, 6, "miter/") == 0) {
        long limit = 0;
        item.join = 0;
        return Number(value.substr(6), limit) && limit >= 1 && limit < 100 && (item.miterLimit = static_cast<int>(limit), true);
      }
      item.join = value == "round" ? 1 : value == "bevel" ? 2 : value == "none" ? 3 : -2;
      return item.join >= 1;
    }
    if (name == "clip") {
      const std::vector<std::string> v = Split(value, ',');
      item.clipped = true;
      return v.size() == 4 && ParseBox(v, 0, item.clip);
    }
    if (name == "clipout" || name == "clipellipse") {
      const std::vector<std::string> v = Split(value, ',');
      item.clipKind = name == "clipout" ? PdlClipKind::kOutside : PdlClipKind::kEllipse;
      return v.size() == 4 && ParseBox(v, 0, item.clipShape);
    }
    if (name == "clips") {
      item.clipKind = PdlClipKind::kRectangles;
      item.clips.clear();
      for (const std::string& box : Split(value, '/')) {
        const std::vector<std::string> v = Split(box, ',');
        GRect r;
        if (v.size() != 4 || !ParseBox(v, 0, r)) return false;
        item.clips.push_back(r);
      }
      return true;
    }
    if (name == "fill") {
      item.fillMode = value == "evenodd" ? 0 : value == "winding" ? 1 : -2;
      return item.fillMode >= 0;
    }
    if (name == "hole") {
      const std::vector<std::string> v = Split(value, ',');
      item.holed = true;
      return v.size() == 4 && ParseBox(v, 0, item.hole);
    }
    if (name == "src") {
      const std::vector<std::string> v = Split(value, ',');
      item.sourceGiven = true;
      return v.size() == 4 && ParseBox(v, 0, item.source);
    }
    if (name == "px") return ParsePixels(value, item.pixels);
    if (name == "pal") {
      item.pixels.palette.clear();
      for (const std::string& c : Split(value, ',')) {
        uint32_t rgb = 0;
        if (!ParseRgb(c, rgb)) return false;
        item.pixels.palette.push_back(rgb);
      }
      return item.pixels.palette.size() <= 256;
    }
    if (name == "store") {
      for (const std::string& w : Split(value, '+')) {
        bool* flag = w == "bottomup" ? &item.pixels.bottomUp
                     : w == "mirror" ? &item.pixels.mirror
                     : w == "rgb"    ? &item.pixels.rgb
                     : w == "rle"    ? &item.pixels.rle
                     : w == "planes" ? &item.pixels.planes
                     : w == "masks"  ? &item.pixels.masks
                                     : nullptr;
        if (flag == nullptr) return false;
        *flag = true;
      }
      return true;
    }
    if (name == "rop") {
      const std::vector<std::string> v = Split(value, '/');
      long code = 0, kind = 0;
      if (v.size() != 2 || !Number(v[0], code, 16) || !Number(v[1], kind) || code < 0 || code > 0xFFFF || kind < 0 ||
          kind > 1)
        return false;
      item.ropCode = static_cast<int>(code);
      item.ropKind = static_cast<int>(kind);
      return true;
    }
    if (name == "font") return !(item.font = Unquoted(value)).empty();
    if (name == "size") {
      item.size = std::strtod(value.c_str(), nullptr);
      return item.size >= 1 && item.size <= 400;
    }
    if (name == "angle") {
      long a = 0;
      return Number(value, a) && (item.angle = static_cast<int>(((a % 360) + 360) % 360), true);
    }
    if (name == "colour") return ParseRgb(value, item.colour);
    if (name == "damage") return (item.damage = value) == "loca" || value == "noloca";
    if (name == "bits") {
      const std::vector<std::string> v = Split(value, ':');
      return v.size() == 2 && ParseBits(v[0], v[1], item.image);
    }
    if (name == "c0") return ParseRgb(value, item.image.colour0);
    if (name == "c1") return ParseRgb(value, item.image.colour1);
    return false;
  }

  // Reads a case from its text; false with the reason (and the line) when
  // the text is not one.
  static bool Parse(const std::string& text, PdlCase& out, std::string* why) {
    out = PdlCase();
    int lineNumber = 0;
    const auto fail = [&](const std::string& reason) {
      if (why != nullptr) *why = "line " + std::to_string(lineNumber) + ": " + reason;
      return false;
    };
    for (const std::string& line : Split(text, '\n')) {
      ++lineNumber;
      const std::vector<std::string> words = Words(line);
      if (words.empty() || words[0][0] == '#') continue;
      const std::string& call = words[0];
      if (call == "document") {
        PdlDocument document;
        for (size_t i = 1; i < words.size(); ++i) {
          const size_t equals = words[i].find('=');
          if (equals == std::string::npos) return fail("a document takes ID=VALUE and pjl=\"LINE\"");
          const std::string name = words[i].substr(0, equals);
          const std::string value = Unquoted(words[i].substr(equals + 1));
          long id = 0;
          int16_t v = 0;
          if (name == "pjl") {
            document.pjl.push_back(value);
          } else if (Number(name, id) && Short(value, v)) {
            document.settings.emplace_back(static_cast<int32_t>(id), v);
          } else {
            return fail("bad setting " + words[i]);
          }
        }
        out.documents.push_back(document);
        continue;
      }
      if (out.documents.empty()) out.documents.emplace_back();
      PdlDocument& document = out.documents.back();
      if (call == "page") {
        PdlPage page;
        for (size_t i = 1; i < words.size(); ++i) {
          if (words[i] == "a4") {
            page.a4 = true;
          } else if (words[i] == "landscape") {
            page.landscape = true;
          } else if (words[i].compare(0, 4, "nup=") == 0) {
            const std::vector<std::string> v = Split(words[i].substr(4), '/');
            long n = 0, cell = 0, turn = 0;
            if (v.size() != 3 || !Number(v[0], n) || !Number(v[1], cell) || !Number(v[2], turn) || n < 2 || n > 16 ||
                cell < 0 || cell >= n || turn < 0 || turn >= 360 || turn % 90 != 0)
              return fail("bad page word " + words[i]);
            page.nup = static_cast<int>(n), page.cell = static_cast<int>(cell), page.turn = static_cast<int>(turn);
          } else if (words[i] != "letter" && words[i] != "portrait") {
            return fail("bad page word " + words[i]);
          }
        }
        document.pages.push_back(page);
        continue;
      }
      if (document.pages.empty()) document.pages.emplace_back();
      PdlItem item;
      size_t next = 1;
      if (call == "rect" || call == "ellipse" || call == "image") {
        item.kind = call == "rect" ? PdlItemKind::kRect : call == "ellipse" ? PdlItemKind::kEllipse : PdlItemKind::kImage;
        if (!ParseBox(words, 1, item.box)) return fail(call + " needs L T R B");
        next = 5;
      } else if (call == "polygon" || call == "polyline" || call == "curve") {
        item.kind = call == "polygon" ? PdlItemKind::kPolygon : call == "curve" ? PdlItemKind::kCurve : PdlItemKind::kPolyline;
        for (; next < words.size() && words[next].find('=') == std::string::npos; ++next) {
          if (words[next] == "|" && call == "curve") {
            item.figureStarts.push_back(item.points.size());
            continue;
          }
          const std::vector<std::string> xy = Split(words[next], ',');
          int16_t x = 0, y = 0;
          if (xy.size() != 2 || !Short(xy[0], x) || !Short(xy[1], y)) break;
          item.points.emplace_back(x, y);
        }
        if (item.points.size() < 2) return fail(call + " needs points X,Y");
      } else if (call == "text") {
        item.kind = PdlItemKind::kText;
        if (words.size() < 4 || !Short(words[1], item.origin.x) || !Short(words[2], item.origin.y))
          return fail("text needs X Y");
        next = 3;
      } else {
        return fail("unknown call " + call);
      }
      for (; next < words.size(); ++next) {
        const std::string& word = words[next];
        if (item.kind == PdlItemKind::kText && word.size() >= 2 && word.front() == '"') {
          item.utf8 = Unquoted(word);
          continue;
        }
        if (!ParseOption(word, item)) return fail("bad option " + word);
      }
      if (item.kind == PdlItemKind::kText && (item.font.empty() || item.size <= 0 || item.utf8.empty()))
        return fail("text needs font=, size= and a quoted text");
      if (item.kind == PdlItemKind::kImage && item.image.width == 0 && item.pixels.depth == 0)
        return fail("image needs bits= or px=");
      if (const std::string problem = PixelsProblem(item.pixels); !problem.empty()) return fail(problem);
      if (item.kind == PdlItemKind::kCurve) {
        for (size_t k = 0; k < item.figureStarts.size(); ++k)
          if (item.figureStarts[k] == 0 || item.figureStarts[k] >= item.points.size() ||
              (k > 0 && item.figureStarts[k] <= item.figureStarts[k - 1]))
            return fail("\"|\" stands between two figures");
        for (const std::vector<GShortPoint>& figure : Figures(item))
          if (figure.size() < 4 || (figure.size() - 1) % 3 != 0)
            return fail("a curve needs a start and three points a segment");
      }
      if (item.closed && item.kind != PdlItemKind::kCurve) return fail("only a curve is closed");
      if (item.holed && item.kind != PdlItemKind::kEllipse) return fail("only an ellipse has a hole");
      document.pages.back().items.push_back(item);
    }
    if (out.documents.empty()) return fail("no document");
    return true;
  }
};

}  // namespace qvtest
