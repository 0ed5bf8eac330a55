// A case of the in-process print judge: documents with their job settings,
// pages, and on each page the items drawn in order (shapes with pens,
// dashes, caps, joins and pattern paints, 1-bit images with colour
// palettes, turned texts in several faces and scripts, each with its clip
// and raster operation). A case is written as lines of text (Text) and read
// back (Parse), so that a generated case is kept as a fixed row of a table
// by pasting its text.
//
//   document [ID=VALUE]... [pjl="LINE"]...      a document and its job settings
//   page [letter|a4] [portrait|landscape]
//   rect L T R B [OPTION]...                   coordinates in dots at 600 dpi
//   ellipse L T R B [OPTION]...
//   polygon X,Y X,Y X,Y... [OPTION]...
//   polyline X,Y X,Y... [OPTION]...
//   image L T R B bits=WxH:HEX c0=RRGGBB c1=RRGGBB [OPTION]...
//   text X Y font=NAME size=POINTS angle=DEGREES [colour=RRGGBB] [bold] [italic]
//        [damage=loca|noloca] [OPTION]... "UTF-8 TEXT"
//
// Options: pen=none|WIDTH/PAINT, brush=none|PAINT, dash=A,B..., cap=round|
// square|flat, join=round|bevel|none|miter/LIMIT, clip=L,T,R,B (an inside
// clip rectangle), rop=HHHH/KIND (code in hexadecimal, kind 0 or 1), over
// (the item's box is first half covered by black, drawn without a raster
// operation, so that the operation has something to combine with). A
// paint is RRGGBB or tile:WxH:HEX:C0:C1:SCALED:BACKGROUND, a 1-bit tile
// whose 0 bits are colour C0 and 1 bits C1. HEX holds the rows of a 1-bit
// picture, each padded to whole bytes.
#pragma once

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
  // Parse keeps both sizes between 1 and 256; the defaults of 0 mark a picture that was never
  // given.
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rows;  // each row (width + 7) / 8 bytes, bit 7 first
  uint32_t colour0 = 0x000000;
  uint32_t colour1 = 0xFFFFFF;

  // Rows are padded to whole bytes: a width of 10 takes 2 bytes a row.
  int RowBytes() const { return (width + 7) / 8; }
  // x 0 is bit 7 of its row's first byte. A position past the stored bytes reads as 0; an x past
  // the width but inside the row reads a padding bit.
  bool Bit(int x, int y) const {
    const size_t at = static_cast<size_t>(y) * RowBytes() + x / 8;
    return at < rows.size() && (rows[at] >> (7 - x % 8) & 1) != 0;
  }
  // Writes outside the stored bytes are dropped silently. For x 10 the mask is 0x80 >> 2 = 0x20,
  // in the row's second byte.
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

struct PdlPaint {
  enum class Kind { kNone, kColour, kTile };
  Kind kind = Kind::kNone;
  uint32_t colour = 0;  // 0xRRGGBB
  PdlBits tile;
  bool scaled = false;      // the tile grows with the device's resolution
  bool background = true;   // the tile paints its 1 and 0 pixels alike

  // The default paint is kNone, which ItemText writes as "none".
  static PdlPaint None() { return {}; }
  static PdlPaint Colour(uint32_t rgb) {
    PdlPaint p;
    p.kind = Kind::kColour;
    p.colour = rgb;
    return p;
  }
};

// kKinds in ItemText is indexed by this order, so a reordering here must be matched there.
enum class PdlItemKind { kRect, kEllipse, kPolygon, kPolyline, kImage, kText };

// One record serves every kind. The fields a kind does not use keep their defaults, and ItemText
// writes only what applies.
struct PdlItem {
  PdlItemKind kind = PdlItemKind::kRect;
  GRect box;                        // rectangles, ellipses, image destinations
  std::vector<GShortPoint> points;  // polygons and polylines
  // Graphic state.
  int penWidth = 0;
  PdlPaint pen;
  PdlPaint brush;
  std::vector<int16_t> dashes;
  int cap = -1;         // -1 not given, else 0 round, 1 square, 2 flat
  int join = -1;        // -1 not given, else 0 miter, 1 round, 2 bevel, 3 none
  int miterLimit = 0;   // with join 0
  int ropCode = -1;     // -1 not given
  // Written and read only together with ropCode, as "CODE/KIND".
  int ropKind = 1;
  // clip means something only while clipped is set; ItemText writes it then alone.
  bool clipped = false;
  GRect clip;
  bool over = false;
  // Images.
  PdlBits image;
  // Texts.
  GShortPoint origin;
  std::string font;
  double size = 0;  // points
  int angle = 0;    // degrees, counter-clockwise
  // Black (0) is the default, so it is not written out.
  uint32_t colour = 0;
  bool bold = false;
  bool italic = false;
  std::string damage;  // "loca": the glyph offsets run backwards; "noloca": none are found
  std::string utf8;
};

struct PdlPage {
  bool a4 = false;
  bool landscape = false;
  std::vector<PdlItem> items;
};

struct PdlDocument {
  // Values are 16-bit because Parse reads them through Short.
  std::vector<std::pair<int32_t, int16_t>> settings;  // job settings by feature id
  std::vector<std::string> pjl;                       // extension PJL lines
  std::vector<PdlPage> pages;
};

struct PdlCase {
  std::vector<PdlDocument> documents;

  // Counts the items on all pages of all documents.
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
  // Each UTF-16 unit is encoded on its own, in one, two or three bytes, so the BMP text Utf16
  // makes comes back as it went in.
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

  // Two upper-case digits per byte, high nibble first; no bytes give an empty text.
  static std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t b : bytes) {
      text += kDigits[b >> 4];
      text += kDigits[b & 15];
    }
    return text;
  }
  // Only the low 24 bits are used, always as six digits: 0xFF gives "0000FF".
  static std::string Rgb(uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
  }
  // Gives "WxH:HEX", for example "8x2:FF00" for two rows of one byte each.
  static std::string BitsText(const PdlBits& bits) {
    return std::to_string(bits.width) + "x" + std::to_string(bits.height) + ":" + Hex(bits.rows);
  }
  // Gives the form ParsePaint reads back: "none", RRGGBB, or the seven-field tile form with its
  // two colours and the scaled and background flags.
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

  // A line in the form Parse reads. Shapes always carry pen and brush, "none" included; images and
  // texts never do. The quoted text comes last.
  static std::string ItemText(const PdlItem& item) {
    static const char* const kKinds[] = {"rect", "ellipse", "polygon", "polyline", "image", "text"};
    std::string line = kKinds[static_cast<int>(item.kind)];
    switch (item.kind) {
      case PdlItemKind::kPolygon:
      case PdlItemKind::kPolyline:
        for (const GShortPoint& p : item.points) line += " " + std::to_string(p.x) + "," + std::to_string(p.y);
        break;
      case PdlItemKind::kText:
        // A font name with a blank is quoted so that Words keeps it as one word.
        line += " " + std::to_string(item.origin.x) + " " + std::to_string(item.origin.y) + " font=" + (item.font.find(' ') != std::string::npos ? "\"" + item.font + "\"" : item.font) +
                " size=" + SizeText(item.size) + " angle=" + std::to_string(item.angle);
        if (item.colour != 0) line += " colour=" + Rgb(item.colour);
        if (item.bold) line += " bold";
        if (item.italic) line += " italic";
        if (!item.damage.empty()) line += " damage=" + item.damage;
        break;
      default: line += " " + BoxText(item.box);
    }
    if (item.kind == PdlItemKind::kImage) {
      line += " bits=" + BitsText(item.image) + " c0=" + Rgb(item.image.colour0) + " c1=" + Rgb(item.image.colour1);
    }
    if (item.kind != PdlItemKind::kImage && item.kind != PdlItemKind::kText) {
      line += " pen=" + (item.pen.kind == PdlPaint::Kind::kNone ? std::string("none")
                                                                : std::to_string(item.penWidth) + "/" + PaintText(item.pen));
      line += " brush=" + PaintText(item.brush);
    }
    if (!item.dashes.empty()) {
      line += " dash=";
      for (size_t i = 0; i < item.dashes.size(); ++i) line += (i > 0 ? "," : "") + std::to_string(item.dashes[i]);
    }
    static const char* const kCaps[] = {"round", "square", "flat"};
    // Only the values 0 to 2 are written; -1 means the cap was not given.
    if (item.cap >= 0 && item.cap <= 2) line += std::string(" cap=") + kCaps[item.cap];
    static const char* const kJoins[] = {"miter", "round", "bevel", "none"};
    // Miter joins carry their limit; the other joins are written by name.
    if (item.join == 0) line += " join=miter/" + std::to_string(item.miterLimit);
    if (item.join >= 1 && item.join <= 3) line += std::string(" join=") + kJoins[item.join];
    if (item.clipped) {
      line += " clip=" + std::to_string(item.clip.left) + "," + std::to_string(item.clip.top) + "," +
              std::to_string(item.clip.right) + "," + std::to_string(item.clip.bottom);
    }
    if (item.ropCode >= 0) {
      char rop[16];
      // Code 0xCC of kind 1 is written "00CC/1", which ParseOption reads back as hexadecimal.
      std::snprintf(rop, sizeof rop, "%04X/%d", static_cast<unsigned>(item.ropCode), item.ropKind);
      line += std::string(" rop=") + rop;
    }
    if (item.over) line += " over";
    if (item.kind == PdlItemKind::kText) line += " \"" + item.utf8 + "\"";
    return line;
  }

  // %g writes 12 as "12" and 10.5 as "10.5", with at most six significant digits.
  static std::string SizeText(double size) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", size);
    return text;
  }

  // Each document writes its line even without settings, so Parse rebuilds the same number of
  // documents. Each page writes both its paper and its orientation.
  std::string Text() const {
    std::string text;
    for (const PdlDocument& document : documents) {
      text += "document";
      for (const auto& [id, value] : document.settings) text += " " + std::to_string(id) + "=" + std::to_string(value);
      for (const std::string& line : document.pjl) text += " pjl=\"" + line + "\"";
      text += "\n";
      for (const PdlPage& page : document.pages) {
        text += std::string("page ") + (page.a4 ? "a4" : "letter") + (page.landscape ? " landscape" : " portrait") + "\n";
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
  // The quotes are stripped only when the word both begins and ends with one.
  static std::string Unquoted(const std::string& word) {
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"') return word.substr(1, word.size() - 2);
    return word;
  }
  // strtol must consume the whole text; an empty text fails. Base 16 serves colours, bits and
  // raster codes.
  static bool Number(const std::string& text, long& out, int base = 10) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtol(text.c_str(), &end, base);
    return end != nullptr && *end == '\0';
  }
  // Accepts only whole numbers from -32768 to 32767.
  static bool Short(const std::string& text, int16_t& out) {
    long n = 0;
    if (!Number(text, n) || n < -32768 || n > 32767) return false;
    out = static_cast<int16_t>(n);
    return true;
  }
  // Always gives at least one part: "a,,b" gives "a", "" and "b", and an empty text gives one
  // empty part.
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
  // Exactly six characters, read as hexadecimal.
  static bool ParseRgb(const std::string& text, uint32_t& out) {
    long n = 0;
    if (text.size() != 6 || !Number(text, n, 16)) return false;
    out = static_cast<uint32_t>(n);
    return true;
  }
  // Sizes from 1 to 256 each, and the hex length must be RowBytes × height × 2: 10x3 needs 2 × 3 ×
  // 2 = 12 digits.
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
  // Anything other than "none" that does not begin with "tile:" is read as a colour.
  static bool ParsePaint(const std::string& text, PdlPaint& paint) {
    if (text == "none") {
      paint = PdlPaint::None();
      return true;
    }
    if (text.compare(0, 5, "tile:") != 0) {
      paint.kind = PdlPaint::Kind::kColour;
      return ParseRgb(text, paint.colour);
    }
    // A tile splits into seven fields: "tile", WxH, HEX, C0, C1, SCALED, BACKGROUND. Only "1" sets
    // a flag.
    const std::vector<std::string> f = Split(text, ':');
    if (f.size() != 7) return false;
    paint.kind = PdlPaint::Kind::kTile;
    paint.scaled = f[5] == "1";
    paint.background = f[6] == "1";
    return ParseBits(f[1], f[2], paint.tile) && ParseRgb(f[3], paint.tile.colour0) &&
           ParseRgb(f[4], paint.tile.colour1);
  }
  // Reads four 16-bit words from position `from`, in the order L T R B.
  static bool ParseBox(const std::vector<std::string>& words, size_t from, GRect& box) {
    int16_t v[4];
    for (int i = 0; i < 4; ++i)
      if (from + i >= words.size() || !Short(words[from + i], v[i])) return false;
    box = GRect(v[0], v[1], v[2], v[3]);
    return true;
  }

  // One option word of an item; false when it is not one.
  static bool ParseOption(const std::string& word, PdlItem& item) {
    const size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    const std::string value = equals == std::string::npos ? std::string() : word.substr(equals + 1);
    // The assignment sets the flag and yields true.
    if (word == "over") return item.over = true;
    if (word == "bold") return item.bold = true;
    if (word == "italic") return item.italic = true;
    if (name == "pen") {
      if (value == "none") {
        item.pen = PdlPaint::None();
        return true;
      }
      const size_t slash = value.find('/');
      long width = 0;
      // Widths from 0 to 1999. The comma expression stores the width before the paint is read.
      return slash != std::string::npos && Number(value.substr(0, slash), width) && width >= 0 && width < 2000 &&
             (item.penWidth = static_cast<int>(width), ParsePaint(value.substr(slash + 1), item.pen));
    }
    if (name == "brush") return ParsePaint(value, item.brush);
    if (name == "dash") {
      item.dashes.clear();
      for (const std::string& d : Split(value, ',')) {
        int16_t n = 0;
        // Every dash must be positive; "dash=" alone splits into one empty part and fails.
        if (!Short(d, n) || n <= 0) return false;
        item.dashes.push_back(n);
      }
      return !item.dashes.empty();
    }
    if (name == "cap") {
      // -2 marks an unknown value so that the option fails, since -1 is kept for a cap that was
      // not given.
      item.cap = value == "round" ? 0 : value == "square" ? 1 : value == "flat" ? 2 : -2;
      return item.cap >= 0;
    }
    if (name == "join") {
      if (value.compare(0, 6, "miter/") == 0) {
        long limit = 0;
        item.join = 0;
        // Limits from 1 to 99.
        return Number(value.substr(6), limit) && limit >= 1 && limit < 100 && (item.miterLimit = static_cast<int>(limit), true);
      }
      item.join = value == "round" ? 1 : value == "bevel" ? 2 : value == "none" ? 3 : -2;
      return item.join >= 1;
    }
    if (name == "clip") {
      const std::vector<std::string> v = Split(value, ',');
      item.clipped = true;
      // Needs exactly four comma-separated 16-bit values.
      return v.size() == 4 && ParseBox(v, 0, item.clip);
    }
    if (name == "rop") {
      const std::vector<std::string> v = Split(value, '/');
      long code = 0, kind = 0;
      // Codes from 0 to FFFF and kinds 0 or 1 only.
      if (v.size() != 2 || !Number(v[0], code, 16) || !Number(v[1], kind) || code < 0 || code > 0xFFFF || kind < 0 ||
          kind > 1)
        return false;
      item.ropCode = static_cast<int>(code);
      item.ropKind = static_cast<int>(kind);
      return true;
    }
    // The name may be quoted; an empty name fails.
    if (name == "font") return !(item.font = Unquoted(value)).empty();
    if (name == "size") {
      // strtod reads the leading number and ignores what follows, so "12pt" reads as 12; only
      // sizes from 1 to 400 pass.
      item.size = std::strtod(value.c_str(), nullptr);
      return item.size >= 1 && item.size <= 400;
    }
    if (name == "angle") {
      long a = 0;
      // Folded into 0 to 359: -90 gives ((-90 % 360) + 360) % 360 = 270, and 720 gives 0.
      return Number(value, a) && (item.angle = static_cast<int>(((a % 360) + 360) % 360), true);
    }
    if (name == "colour") return ParseRgb(value, item.colour);
    // Only "loca" and "noloca" pass, although any other value is still stored.
    if (name == "damage") return (item.damage = value) == "loca" || value == "noloca";
    // Needs both "WxH" and HEX.
    if (name == "bits") {
      const std::vector<std::string> v = Split(value, ':');
      return v.size() == 2 && ParseBits(v[0], v[1], item.image);
    }
    // ParseBits leaves the colours alone, so c0= and c1= may come before or after bits=.
    if (name == "c0") return ParseRgb(value, item.image.colour0);
    if (name == "c1") return ParseRgb(value, item.image.colour1);
    return false;
  }

  // Reads a case from its text; false with the reason (and the line) when
  // the text is not one.
  static bool Parse(const std::string& text, PdlCase& out, std::string* why) {
    // out is reset first, so a failed parse never leaves half of an earlier case. fail gives the
    // reason as "line N: reason".
    out = PdlCase();
    int lineNumber = 0;
    const auto fail = [&](const std::string& reason) {
      if (why != nullptr) *why = "line " + std::to_string(lineNumber) + ": " + reason;
      return false;
    };
    for (const std::string& line : Split(text, '\n')) {
      ++lineNumber;
      const std::vector<std::string> words = Words(line);
      // A word is never empty, so words[0][0] can always be read. Only a '#' that starts the first
      // word makes a comment line.
      if (words.empty() || words[0][0] == '#') continue;
      const std::string& call = words[0];
      // Each document line starts a new document. pjl values lose their quotes, and every other
      // setting needs a numeric id and a 16-bit value.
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
      // Lines before any document line open a document without settings.
      if (out.documents.empty()) out.documents.emplace_back();
      PdlDocument& document = out.documents.back();
      if (call == "page") {
        PdlPage page;
        for (size_t i = 1; i < words.size(); ++i) {
          if (words[i] == "a4") page.a4 = true;
          else if (words[i] == "landscape") page.landscape = true;
          else if (words[i] != "letter" && words[i] != "portrait") return fail("bad page word " + words[i]);
        }
        document.pages.push_back(page);
        continue;
      }
      // Items before any page line open a letter portrait page.
      if (document.pages.empty()) document.pages.emplace_back();
      PdlItem item;
      size_t next = 1;
      if (call == "rect" || call == "ellipse" || call == "image") {
        item.kind = call == "rect" ? PdlItemKind::kRect : call == "ellipse" ? PdlItemKind::kEllipse : PdlItemKind::kImage;
        if (!ParseBox(words, 1, item.box)) return fail(call + " needs L T R B");
        // The options start after the four box words.
        next = 5;
      } else if (call == "polygon" || call == "polyline") {
        item.kind = call == "polygon" ? PdlItemKind::kPolygon : PdlItemKind::kPolyline;
        // Points are read until a word contains '='. A word that is not X,Y ends the points and is
        // then read as an option.
        for (; next < words.size() && words[next].find('=') == std::string::npos; ++next) {
          const std::vector<std::string> xy = Split(words[next], ',');
          int16_t x = 0, y = 0;
          if (xy.size() != 2 || !Short(xy[0], x) || !Short(xy[1], y)) break;
          item.points.emplace_back(x, y);
        }
        // A polygon or polyline needs at least two points.
        if (item.points.size() < 2) return fail(call + " needs points X,Y");
      } else if (call == "text") {
        item.kind = PdlItemKind::kText;
        // The check for four words demands something after X and Y before the item is read.
        if (words.size() < 4 || !Short(words[1], item.origin.x) || !Short(words[2], item.origin.y))
          return fail("text needs X Y");
        next = 3;
      } else {
        return fail("unknown call " + call);
      }
      for (; next < words.size(); ++next) {
        const std::string& word = words[next];
        // For a text, a quoted word is the string; a later quoted word replaces an earlier one.
        if (item.kind == PdlItemKind::kText && word.size() >= 2 && word.front() == '"') {
          item.utf8 = Unquoted(word);
          continue;
        }
        if (!ParseOption(word, item)) return fail("bad option " + word);
      }
      // size stays 0 when no size= came, so this check catches a missing size as well.
      if (item.kind == PdlItemKind::kText && (item.font.empty() || item.size <= 0 || item.utf8.empty()))
        return fail("text needs font=, size= and a quoted text");
      // An image without bits= still has width 0. Its colours default to PdlBits' black and white.
      if (item.kind == PdlItemKind::kImage && item.image.width == 0) return fail("image needs bits=");
      document.pages.back().items.push_back(item);
    }
    // A text with no calls, only blank or comment lines, gives no document and fails, with the
    // last line's number.
    if (out.documents.empty()) return fail("no document");
    return true;
  }
};

}  // namespace qvtest
