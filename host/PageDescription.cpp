// The page-description reader: one drawing call a line, turned into the
// graphics library's objects in device dots. docs/PAGE-FORMAT.md describes
// the format. A page file is untrusted input: lines, pages, calls, points,
// numbers and images are bounded, and every fault names its line.
#include "host/PageDescription.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <utility>

#include "graphics/GBitmap.h"
#include "graphics/GBrush.h"
#include "graphics/GClip.h"
#include "graphics/GColor.h"
#include "graphics/GPaint.h"
#include "graphics/GPathGraphic.h"
#include "graphics/GPen.h"
#include "graphics/GRasterGraphic.h"
#include "graphics/GShapeGraphic.h"
#include "graphics/GTextStringGraphic.h"
#include "host/HostFaces.h"
#include "host/PngFile.h"
#include "host/PngRows.h"
#include "host/Text.h"
#include "model/GCountedPtr.h"
#include "model/GGraphicBundle.h"

namespace qvhost {

namespace {

constexpr size_t kMostLineBytes = 64 * 1024;
constexpr size_t kMostPageFileBytes = 16u << 20;
constexpr size_t kMostPages = 1000;
// Drawing calls (graphics and texts) of the whole file.
constexpr size_t kMostCalls = 100000;
constexpr size_t kMostPointsInACall = 8192;
constexpr size_t kMostNameBytes = 64;
constexpr double kMostTextPoints = 1000;
// Font and size pairs of the whole file: each is a face of its own.
constexpr size_t kMostFaces = 256;
constexpr int32_t kMostResolution = 9600;
// Decoded image bytes of one page file, all images together (an image
// drawn more than once is read once).
constexpr uint64_t kMostImageBytes = 512u << 20;
// A Bezier quarter of a circle: the control points lie this far along the
// tangents, in radii.
constexpr double kQuarterCircle = 0.5522847498;

// The page file's units are points, 72 to the inch.
constexpr double kPointsPerInch = 72.0;
// A tab in a text advances to the next tab stop, one every half inch from
// the text's start.
constexpr double kTabStopPoints = 36.0;
constexpr char16_t kTab = u'\t';
// The text graphics' encoding of 16-bit UTF-16 codes.
constexpr int32_t kUtf16Encoding = 16;
// A text's codes are UTF-16 units, which the faces and the printer
// languages take one by one: a character beyond U+FFFF (a surrogate pair)
// stands in them as this one code, a noncharacter that no font file maps,
// so that the run's face draws its missing-glyph shape for it, once and
// one advance wide, as for any character no face has.
constexpr char16_t kBeyondBmpStandIn = 0xFFFE;

// Whether the units at i are a surrogate pair, and the character they make.
bool SurrogatePair(const std::u16string& wide, size_t i, uint32_t& code) {
  if (i + 1 >= wide.size() || wide[i] < 0xD800 || wide[i] > 0xDBFF || wide[i + 1] < 0xDC00 || wide[i + 1] > 0xDFFF)
    return false;
  code = 0x10000 + ((static_cast<uint32_t>(wide[i]) - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
  return true;
}

// The codes a text prints: its UTF-16 units, each surrogate pair as the
// stand-in.
std::u16string PrintedCodes(const std::string& utf8) {
  const std::u16string wide = FromUtf8(utf8);
  std::u16string codes;
  for (size_t i = 0; i < wide.size(); ++i) {
    uint32_t code = 0;
    if (SurrogatePair(wide, i, code)) {
      codes.push_back(kBeyondBmpStandIn);
      ++i;
    } else {
      codes.push_back(wide[i]);
    }
  }
  return codes;
}

constexpr const char* kUnclosedQuote = "a quoted word is not closed";

struct Colour {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

// The drawing state of a page: what each graphic carries in its bundle.
struct DrawingState {
  bool pen = true;
  int32_t penWidth = 0;  // dots; set from 1 point when the page starts
  Colour penColour;
  bool brush = false;
  Colour brushColour;
  Colour colour;
  bool clip = false;
  GRect clipRect;
};

// The words of one line: a word runs to the next blank; a word that starts
// with a double quote runs to the next double quote (\" and \\ stand for
// themselves inside it).
class LineReader {
 public:
  explicit LineReader(std::string_view line) : line_(line) {}

  // The next word, or nothing at the end of the line; a quoted word that is
  // not closed sets the fault.
  std::optional<std::string> Word() {
    SkipBlanks();
    if (at_ >= line_.size()) return std::nullopt;
    std::string word;
    if (line_[at_] == '"') {
      ++at_;
      while (at_ < line_.size() && line_[at_] != '"') {
        if (line_[at_] == '\\' && at_ + 1 < line_.size() && (line_[at_ + 1] == '"' || line_[at_ + 1] == '\\')) ++at_;
        word.push_back(line_[at_++]);
      }
      if (at_ >= line_.size()) {
        unclosed_ = true;
        return std::nullopt;
      }
      ++at_;
      return word;
    }
    while (at_ < line_.size() && !IsBlank(line_[at_])) word.push_back(line_[at_++]);
    return word;
  }

  // Every word left.
  std::vector<std::string> Words() {
    std::vector<std::string> words;
    while (auto word = Word()) words.push_back(std::move(*word));
    return words;
  }

  // What is left of the line after the blanks that follow the last word.
  std::string_view Rest() {
    SkipBlanks();
    return line_.substr(at_);
  }

  bool Unclosed() const { return unclosed_; }

 private:
  static bool IsBlank(char c) { return c == ' ' || c == '\t'; }
  void SkipBlanks() {
    while (at_ < line_.size() && IsBlank(line_[at_])) ++at_;
  }

  std::string_view line_;
  size_t at_ = 0;
  bool unclosed_ = false;
};

bool ParseNumber(const std::string& word, double& out) {
  if (word.empty() || word.size() > 32) return false;
  const char* first = word.data();
  const char* last = word.data() + word.size();
  if (*first == '+') ++first;
  auto [end, error] = std::from_chars(first, last, out, std::chars_format::fixed);
  return error == std::errc() && end == last && std::isfinite(out);
}

bool ParseNumbers(const std::vector<std::string>& words, size_t from, size_t count, std::vector<double>& out) {
  out.clear();
  if (words.size() < from + count) return false;
  for (size_t i = from; i < from + count; ++i) {
    double value = 0;
    if (!ParseNumber(words[i], value)) return false;
    out.push_back(value);
  }
  return true;
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// A text as a message quotes it: its first 40 bytes, cut before a
// character's continuation bytes, and "..." when it goes on.
std::string Shortened(const std::string& text) {
  constexpr size_t kQuoted = 40;
  if (text.size() <= kQuoted) return text;
  size_t end = kQuoted;
  while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end) + "...";
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool IsUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<uint8_t>(text[i]);
    size_t more = 0;
    uint32_t code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
      code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      code = c & 0x07;
    } else {
      return false;
    }
    if (i + more >= text.size()) return false;
    for (size_t k = 1; k <= more; ++k) {
      const auto next = static_cast<uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if ((more == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (more == 3 && (code < 0x10000 || code > 0x10FFFF)))
      return false;
    i += more + 1;
  }
  return true;
}

bool IsPaperName(const std::string& word) {
  if (word.empty() || word.size() > 31) return false;
  return std::all_of(word.begin(), word.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
  });
}

class Reader {
 public:
  Reader(const PageDescriptionOptions& options, const PageSink& sink) : options_(options), sink_(sink) {}

  // Before the first line: false with the fault in error.
  bool Begin(std::string& error) const {
    if (options_.xResolution < 1 || options_.xResolution > kMostResolution || options_.yResolution < 1 ||
        options_.yResolution > kMostResolution) {
      error = "the resolution must be 1 to " + std::to_string(kMostResolution) + " dots per inch";
      return false;
    }
    return true;
  }

  // One line (without its line end), numbered from 1; false with the fault
  // in error, which names the line. A page that the line ends goes to the
  // sink first; the sink's refusal stops the reading with error empty.
  bool ReadLine(std::string_view line, size_t number, std::string& error) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string why;
    line_ = number;
    if (line.size() <= kMostLineBytes && Line(line, why)) return true;
    if (stopped_) {
      error.clear();
      return false;
    }
    if (why.empty()) why = "the line is longer than " + std::to_string(kMostLineBytes) + " bytes";
    error = "line " + std::to_string(number) + ": " + why;
    return false;
  }

  // After the last line: a file without pages has one empty page; the last
  // page goes to the sink.
  bool End(std::string& error) {
    if (pageCount_ == 0 && !StartPage(std::string(), 0, error)) return false;
    if (!FlushPage()) {
      error.clear();
      return false;
    }
    return true;
  }

  // Whether the sink stopped the reading.
  bool Stopped() const { return stopped_; }

 private:
  // Hands the page read so far to the sink and lets go of it; the images
  // it drew stay at hand for the next page, the others go.
  bool FlushPage() {
    if (!open_) return true;
    open_ = false;
    DescribedPage page = std::move(current_);
    current_ = DescribedPage();
    for (auto it = images_.begin(); it != images_.end();) {
      const bool held = it->second.keptBytes != 0 ? DrawsLeft(it->first) != 0 : drawnOnPage_.count(it->first) != 0;
      if (held) {
        ++it;
      } else {
        keptBytes_ -= it->second.keptBytes;
        it = images_.erase(it);
      }
    }
    drawnOnPage_.clear();
    if (sink_ && !sink_(page)) {
      stopped_ = true;
      return false;
    }
    return true;
  }

  bool Line(std::string_view line, std::string& why) {
    LineReader reader(line);
    const std::optional<std::string> first = reader.Word();
    if (!first) {
      if (reader.Unclosed()) {
        why = kUnclosedQuote;
        return false;
      }
      return true;  // blank
    }
    if (!first->empty() && (*first)[0] == '#') return true;
    const std::string call = Lower(*first);
    const CallRow* row = FindCall(call);
    if (row == nullptr) {
      why = "unknown drawing call \"" + first->substr(0, kMostNameBytes) + "\"";
      return false;
    }
    if (row->handler != &Reader::PageCall && pageCount_ == 0 && !StartPage(std::string(), 0, why)) return false;
    return (this->*row->handler)(call, reader, why);
  }

  // The calls: each row says how the help shows the call and which of the
  // reader's functions reads its arguments.
  using Handler = bool (Reader::*)(const std::string& call, LineReader& reader, std::string& why);
  struct CallRow {
    PageCallSyntax syntax;
    Handler handler;
  };
  static const CallRow* FindCall(const std::string& call);
  static const CallRow kCalls[];

 public:
  // The calls as the help shows them.
  static std::vector<PageCallSyntax> Calls();

 private:

  // The arguments of a call that takes whole words.
  static bool WordsOf(LineReader& reader, std::vector<std::string>& words, std::string& why) {
    words = reader.Words();
    if (!reader.Unclosed()) return true;
    why = kUnclosedQuote;
    return false;
  }
  template <bool (Reader::*Call)(const std::vector<std::string>&, std::string&)>
  bool WordCall(const std::string&, LineReader& reader, std::string& why) {
    std::vector<std::string> words;
    return WordsOf(reader, words, why) && (this->*Call)(words, why);
  }
  template <bool (Reader::*Call)(const std::string&, const std::vector<std::string>&, std::string&)>
  bool NamedWordCall(const std::string& call, LineReader& reader, std::string& why) {
    std::vector<std::string> words;
    return WordsOf(reader, words, why) && (this->*Call)(call, words, why);
  }
  bool PageCall(const std::string&, LineReader& reader, std::string& why) { return Page(reader, why); }
  bool TextCall(const std::string&, LineReader& reader, std::string& why) { return Text(reader, why); }

  // A new page on the sheet of its paper and orientation; coordinates are
  // measured from that sheet's corner.
  bool StartPage(const std::string& paper, int orientation, std::string& why) {
    PageSheet sheet;
    if (options_.sheet && !options_.sheet(paper, orientation, sheet, why)) return false;
    if (!FlushPage()) return false;
    ++pageCount_;
    open_ = true;
    CurrentPage().paper = paper;
    CurrentPage().orientation = orientation;
    CurrentPage().sheet = sheet;
    state_ = DrawingState();
    state_.penWidth = static_cast<int32_t>(std::lround(static_cast<double>(options_.xResolution) / kPointsPerInch));
    return true;
  }

  DescribedPage& CurrentPage() { return current_; }

  // Counts a drawing call of the file.
  bool RoomForACall(std::string& why) {
    if (calls_ >= kMostCalls) {
      why = "more than " + std::to_string(kMostCalls) + " drawing calls";
      return false;
    }
    ++calls_;
    return true;
  }

  // Points to dots, within the 16-bit coordinates of the graphics.
  bool Dots(double points, int32_t resolution, int16_t& out) const {
    const double dots = std::round(points * resolution / kPointsPerInch);
    if (!(dots >= INT16_MIN && dots <= INT16_MAX)) return false;
    out = static_cast<int16_t>(dots);
    return true;
  }

  // A coordinate from the sheet's corner to dots from the imageable origin.
  bool X(double points, int16_t& out) const {
    return Dots(points - Points(CurrentSheet().originX, options_.xResolution), options_.xResolution, out);
  }
  bool Y(double points, int16_t& out) const {
    return Dots(points - Points(CurrentSheet().originY, options_.yResolution), options_.yResolution, out);
  }
  static double Points(int32_t dots, int32_t resolution) { return dots * kPointsPerInch / resolution; }
  const PageSheet& CurrentSheet() const { return current_.sheet; }

  bool Point(double x, double y, GShortPoint& out, std::string& why) const {
    if (!X(x, out.x) || !Y(y, out.y)) {
      why = OffTheRange();
      return false;
    }
    return true;
  }

  static std::string OffTheRange() { return "a coordinate lies beyond 32767 dots"; }

  // A box from x, y, width and height; width and height not negative.
  bool Box(const std::vector<double>& n, GRect& out, std::string& why) const {
    if (n[2] < 0 || n[3] < 0) {
      why = "the width and height must not be negative";
      return false;
    }
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    if (!X(n[0], left) || !Y(n[1], top) || !X(n[0] + n[2], right) || !Y(n[1] + n[3], bottom)) {
      why = OffTheRange();
      return false;
    }
    out = GRect(left, top, right, bottom);
    return true;
  }

  // The box of a call whose first four words are x, y, width and height,
  // followed by `more` words.
  bool BoxWords(const std::vector<std::string>& words, size_t more, const char* needs, GRect& out,
                std::string& why) const {
    std::vector<double> n;
    if (words.size() != 4 + more || !ParseNumbers(words, 0, 4, n)) {
      why = needs;
      return false;
    }
    return Box(n, out, why);
  }

  static GColorPaint* Paint(const Colour& c) { return new GColorPaint(new GRGBColor(c.red, c.green, c.blue, 255)); }

  // The bundle of the next graphic: every attribute is given, so that no
  // attribute of an earlier graphic stays in force by chance.
  GGraphicBundle* Bundle(bool fill) const {
    auto* bundle = new GGraphicBundle;
    if (state_.pen)
      bundle->SetPen(new GPen(state_.penWidth, Paint(state_.penColour), nullptr));
    else
      bundle->SetPen(new GNoPen(nullptr));
    if (fill && state_.brush)
      bundle->SetBrush(new GBrush(Paint(state_.brushColour), nullptr));
    else
      bundle->SetBrush(new GNoBrush(nullptr));
    bundle->SetClip(Clip());
    return bundle;
  }

  // The clip of the next graphic: the rectangle in force, or the page.
  GAttribute* Clip() const {
    if (state_.clip) return new GClipToSingleRectangle(state_.clipRect, kClipInside, kClipWinding, nullptr);
    return new GClipToPage(nullptr);
  }

  // A checking reader makes no graphics.
  bool Checking() const { return options_.checkOnly; }

  void Add(MPersistentObject* graphic) { CurrentPage().graphics.emplace_back(graphic); }

  // The run as text graphics in drawing order: its UTF-16 codes placed
  // along the baseline from the run's position, in the brush's colour,
  // each character one of its face's advances after the last, a tab a
  // blank up to the next tab stop. A character is drawn by the first of
  // the run's faces (HostGlyphFaces: the system font that stands for the
  // run's font name, then the others in order) that has a glyph for it,
  // at the run's size, and one no face has by the run's own face, as its
  // missing-glyph shape; each stretch of characters of one face is a text
  // graphic of its own. With faces turned off the run is one graphic
  // without a face and each character is six tenths of the size after the
  // last (with them, a run no font file draws is refused before it gets
  // here).
  void AddText(const PageText& run, const std::vector<size_t>& faceOf) {
    const std::u16string wide = PrintedCodes(run.utf8);
    const size_t count = std::min<size_t>(wide.size(), 0xFFFF);
    if (count == 0) return;
    const std::vector<HostGlyphFace>* faces = options_.faces ? &GlyphFaces(run.font) : nullptr;
    const double fixedAdvance = run.points * 0.6 * options_.xResolution / kPointsPerInch;
    const double tabStop = kTabStopPoints * options_.xResolution / kPointsPerInch;
    double along = 0;
    for (size_t first = 0; first < count;) {
      const bool faced = faces != nullptr && !faces->empty() && faceOf.size() >= count;
      const size_t which = faced ? faceOf[first] : 0;
      size_t end = first + 1;
      while (end < count && (!faced || faceOf[end] == which)) ++end;
      HostFaceHandle* face = faced ? Face((*faces)[which].name, run.points) : nullptr;
      HostFontFace* host = face != nullptr ? face->HostFace() : nullptr;
      const uint32_t em = host != nullptr ? host->UnitsPerEm() : 0;
      const double perUnit = em != 0 ? run.points * options_.xResolution / (kPointsPerInch * em) : 0;
      const size_t n = end - first;
      std::vector<GShortPoint> positions(n);
      auto* codes = new uint16_t[n];
      for (size_t i = 0; i < n; ++i) {
        codes[i] = static_cast<uint16_t>(wide[first + i]);
        const long x = std::lround(run.x + along);
        positions[i] = GShortPoint(static_cast<int16_t>(std::clamp<long>(x, -32768, 32767)),
                                   static_cast<int16_t>(run.y));
        if (codes[i] == kTab) {
          // A blank up to the next tab stop.
          codes[i] = u' ';
          along = (std::floor(along / tabStop + 1e-9) + 1) * tabStop;
          continue;
        }
        along += em != 0 ? host->AdvanceUnits(codes[i]) * perUnit : fixedAdvance;
      }
      // A text carries its clip as every graphic does; its colour is the
      // brush's.
      auto* bundle = new GGraphicBundle;
      bundle->SetBrush(new GBrush(Paint(state_.brushColour), nullptr));
      bundle->SetClip(Clip());
      Add(new GTextStringGraphic(face, codes, 1, kUtf16Encoding, positions.data(), 0, static_cast<uint16_t>(n),
                                 bundle));
      first = end;
    }
  }

  static std::pair<std::string, double> FaceKey(const std::string& font, double points) {
    return {Lower(font), points};
  }

  // Why a text cannot be printed when no system font file draws its font.
  std::string NoFace(const PageText& run) const {
    return "text \"" + Shortened(run.utf8) + "\" on page " + std::to_string(pageCount_) +
           ": no system font file draws \"" + run.font + "\"";
  }

  // The faces a run in the font draws its characters in, found once for
  // each font name.
  const std::vector<HostGlyphFace>& GlyphFaces(const std::string& font) {
    auto found = glyphFaces_.find(Lower(font));
    if (found == glyphFaces_.end()) found = glyphFaces_.emplace(Lower(font), HostGlyphFaces(font)).first;
    return found->second;
  }

  // For each code the run prints (PrintedCodes), the first of its faces
  // that has a glyph for the character; a tab goes with the character
  // before it. A character no face has a glyph for, and any beyond U+FFFF
  // (which the faces and the printer languages take no code for), is drawn
  // by the run's own face, as its missing-glyph shape, and is not printed
  // without a word: the options' list of substitutions names the page, the
  // text and those characters (each once, in the order they come). False
  // with why when no system font file draws the run's font.
  bool CharacterFaces(const PageText& run, std::vector<size_t>& faceOf, std::string& why) {
    const std::vector<HostGlyphFace>& faces = GlyphFaces(run.font);
    if (faces.empty()) {
      why = NoFace(run);
      return false;
    }
    const std::u16string wide = FromUtf8(run.utf8);
    faceOf.assign(PrintedCodes(run.utf8).size(), 0);
    std::vector<uint32_t> lacking;
    for (size_t i = 0, printed = 0; i < wide.size(); ++i, ++printed) {
      uint32_t code = wide[i];
      // A character beyond U+FFFF has no glyph of any face: it prints as
      // the stand-in.
      if (SurrogatePair(wide, i, code)) ++i;
      if (code == kTab) {
        faceOf[printed] = printed > 0 ? faceOf[printed - 1] : 0;
        continue;
      }
      size_t which = 0;
      while (which < faces.size() && !HostFontHasGlyph(faces[which].path, code)) ++which;
      if (which == faces.size()) {
        if (std::find(lacking.begin(), lacking.end(), code) == lacking.end()) lacking.push_back(code);
      } else {
        faceOf[printed] = which;
      }
    }
    if (lacking.empty()) return true;
    const auto named = [&](bool wide) {
      std::string names;
      for (const uint32_t code : lacking) {
        if ((code > 0xFFFF) != wide) continue;
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
        names += (names.empty() ? "" : ", ") + std::string(name);
      }
      return names;
    };
    const std::string narrow = named(false), wide16 = named(true);
    std::string note = "line " + std::to_string(line_) + ": text \"" + Shortened(run.utf8) + "\" on page " +
                       std::to_string(pageCount_) + ": ";
    if (!narrow.empty()) note += "no system font file has a glyph for " + narrow + "; ";
    if (!wide16.empty()) note += "no character beyond U+FFFF is printed as itself: " + wide16 + "; ";
    if (options_.substitutions != nullptr)
      options_.substitutions->push_back(note + "printed as the font's missing-glyph shape");
    return true;
  }

  // The face of a font and size, one for each pair in the file.
  HostFaceHandle* Face(const std::string& font, double points) {
    if (!options_.faces) return nullptr;
    const auto key = FaceKey(font, points);
    auto found = faces_.find(key);
    if (found == faces_.end()) {
      HostFaceHandle* made =
          MakeHostFace(font, points, options_.xResolution, options_.yResolution, options_.fontInstance);
      found = faces_.emplace(key, GCountedRef(made)).first;
    }
    return dynamic_cast<HostFaceHandle*>(found->second.Pointee());
  }

  // ---- The calls ----

  bool Page(LineReader& reader, std::string& why) {
    const std::vector<std::string> words = reader.Words();
    if (reader.Unclosed()) {
      why = kUnclosedQuote;
      return false;
    }
    if (pageCount_ >= kMostPages) {
      why = "more than " + std::to_string(kMostPages) + " pages";
      return false;
    }
    std::string paper;
    int orientation = 0;
    for (const std::string& word : words) {
      const std::string lower = Lower(word);
      if (lower == "portrait" || lower == "landscape") {
        if (orientation != 0) {
          why = "page takes one orientation";
          return false;
        }
        orientation = lower == "portrait" ? 1 : 2;
      } else if (paper.empty() && IsPaperName(word)) {
        paper = word;
      } else {
        why = "page takes a paper name and portrait or landscape, not \"" + word.substr(0, kMostNameBytes) + "\"";
        return false;
      }
    }
    return StartPage(paper, orientation, why);
  }

  bool SetColour(const std::string& call, const std::vector<std::string>& words, std::string& why) {
    std::vector<double> n;
    if (words.size() != 3 || !ParseNumbers(words, 0, 3, n) ||
        std::any_of(n.begin(), n.end(), [](double v) { return v < 0 || v > 255 || v != std::floor(v); })) {
      why = call + " needs 3 whole numbers from 0 to 255";
      return false;
    }
    state_.colour = Colour{static_cast<uint8_t>(n[0]), static_cast<uint8_t>(n[1]), static_cast<uint8_t>(n[2])};
    return true;
  }

  bool SetPen(const std::vector<std::string>& words, std::string& why) {
    if (words.size() == 1 && Lower(words[0]) == "none") {
      state_.pen = false;
      return true;
    }
    double width = 0;
    int16_t dots = 0;
    if (words.size() != 1 || !ParseNumber(words[0], width) || width < 0) {
      why = "pen needs a width in points or none";
      return false;
    }
    if (!Dots(width, options_.xResolution, dots)) {
      why = "the pen is wider than 32767 dots";
      return false;
    }
    state_.pen = true;
    state_.penWidth = dots;
    state_.penColour = state_.colour;
    return true;
  }

  bool SetBrush(const std::vector<std::string>& words, std::string& why) {
    const std::string word = words.size() == 1 ? Lower(words[0]) : std::string();
    if (word != "solid" && word != "none") {
      why = "brush needs solid or none";
      return false;
    }
    state_.brush = word == "solid";
    state_.brushColour = state_.colour;
    return true;
  }

  bool SetClip(const std::vector<std::string>& words, std::string& why) {
    if (words.size() == 1 && Lower(words[0]) == "none") {
      state_.clip = false;
      return true;
    }
    GRect rect;
    if (!BoxWords(words, 0, "clip needs 4 numbers or none", rect, why)) return false;
    state_.clip = true;
    state_.clipRect = rect;
    return true;
  }

  bool Rectangle(const std::vector<std::string>& words, std::string& why) {
    GRect rect;
    if (!BoxWords(words, 0, "rectangle needs 4 numbers", rect, why) || !RoomForACall(why)) return false;
    if (Checking()) return true;
    Add(new GRectangleGraphic(rect, Bundle(true), nullptr));
    return true;
  }

  bool Ellipse(const std::vector<std::string>& words, std::string& why) {
    GRect box;
    if (!BoxWords(words, 0, "ellipse needs 4 numbers", box, why) || !RoomForACall(why)) return false;
    if (Checking()) return true;
    Add(EllipsePath(box, Bundle(true)));
    return true;
  }

  // polyline: an open path of straight lines, drawn with the pen alone;
  // polygon: a closed figure, outlined and filled; bezier: a start point
  // and three points for each curve, drawn with the pen alone.
  bool Figure(const std::string& call, const std::vector<std::string>& words, std::string& why) {
    const size_t least = call == "polyline" ? 2 : call == "polygon" ? 3 : 4;
    std::vector<double> n;
    const bool pairs = words.size() % 2 == 0 && ParseNumbers(words, 0, words.size(), n);
    const size_t count = words.size() / 2;
    if (!pairs || count < least || (call == "bezier" && (count - 1) % 3 != 0)) {
      if (call == "polyline")
        why = "polyline needs at least 2 points, as pairs of numbers";
      else if (call == "polygon")
        why = "polygon needs at least 3 points, as pairs of numbers";
      else
        why = "bezier needs a start point and 3 points for each curve, as pairs of numbers";
      return false;
    }
    if (count > kMostPointsInACall) {
      why = call + " has more than " + std::to_string(kMostPointsInACall) + " points";
      return false;
    }
    std::vector<GShortPoint> points(count);
    for (size_t i = 0; i < count; ++i)
      if (!Point(n[2 * i], n[2 * i + 1], points[i], why)) return false;
    if (!RoomForACall(why)) return false;
    if (Checking()) return true;
    if (call == "polygon") {
      GPointList list(points.data(), static_cast<uint32_t>(count), false);
      auto* polygon = new GPolygonGraphic(list, Bundle(true), nullptr);
      polygon->PinResources();
      Add(polygon);
      return true;
    }
    if (call == "bezier") {
      GPointList list(points.data(), static_cast<uint32_t>(count), false);
      auto* curves = new GPolyBezierGraphic(list, Bundle(false), nullptr);
      curves->PinResources();
      Add(curves);
      return true;
    }
    // Each line is a curve whose control points lie on its ends.
    std::vector<GShortPoint> curve{points[0]};
    for (size_t i = 1; i < count; ++i) {
      curve.push_back(points[i - 1]);
      curve.push_back(points[i]);
      curve.push_back(points[i]);
    }
    auto* path = new GPathGraphic(Bundle(false), nullptr);
    GPointList list(curve.data(), static_cast<uint32_t>(curve.size()), false);
    auto* lines = new GPolyBezierGraphic(list, nullptr, nullptr);
    lines->PinResources();
    path->AddChild(lines);
    Add(path);
    return true;
  }

  bool Text(LineReader& reader, std::string& why) {
    const char* needs = "text needs a position, a font name, a size in points and the text";
    std::vector<std::string> words;
    for (int i = 0; i < 4; ++i) {
      std::optional<std::string> word = reader.Word();
      if (!word) {
        why = reader.Unclosed() ? kUnclosedQuote : needs;
        return false;
      }
      words.push_back(std::move(*word));
    }
    std::vector<double> position;
    double points = 0;
    if (!ParseNumbers(words, 0, 2, position) || !ParseNumber(words[3], points)) {
      why = needs;
      return false;
    }
    if (words[2].empty() || words[2].size() > kMostNameBytes || !IsUtf8(words[2])) {
      why = "the font name must be 1 to " + std::to_string(kMostNameBytes) + " bytes of UTF-8";
      return false;
    }
    if (!(points > 0 && points <= kMostTextPoints)) {
      why = "the text size must be above 0 and at most " + std::to_string(static_cast<int>(kMostTextPoints)) +
            " points";
      return false;
    }
    const std::string_view text = reader.Rest();
    if (text.empty()) {
      why = needs;
      return false;
    }
    if (!IsUtf8(text)) {
      why = "the text is not UTF-8";
      return false;
    }
    GShortPoint at;
    if (!Point(position[0], position[1], at, why) || !RoomForACall(why)) return false;
    PageText run;
    run.x = at.x;
    run.y = at.y;
    run.font = words[2];
    run.points = points;
    run.utf8 = std::string(text);
    // The characters' faces: a text whose font no file draws is not
    // printed.
    std::vector<size_t> faceOf;
    if (options_.faces && !CharacterFaces(run, faceOf, why)) return false;
    // The font and size pairs the run uses, each a face of its own.
    if (options_.faces) {
      const std::vector<HostGlyphFace>& faces = GlyphFaces(run.font);
      std::set<size_t> used(faceOf.begin(), faceOf.end());
      used.insert(0);
      size_t added = 0;
      for (const size_t which : used) added += faces_.count(FaceKey(faces[which].name, run.points)) == 0 ? 1 : 0;
      if (faces_.size() + added > kMostFaces) {
        why = "more than " + std::to_string(kMostFaces) + " fonts and sizes";
        return false;
      }
      for (const size_t which : used) {
        // A checking reader counts the face, and makes none.
        if (Checking()) {
          faces_.emplace(FaceKey(faces[which].name, run.points), GCountedRef());
        } else if (Face(faces[which].name, run.points) == nullptr) {
          why = NoFace(run);
          return false;
        }
      }
    }
    if (Checking()) return true;
    AddText(run, faceOf);
    CurrentPage().texts.push_back(std::move(run));
    return true;
  }

  size_t DrawsLeft(const std::string& path) const {
    const auto left = drawsLeft_.find(path);
    return left != drawsLeft_.end() ? left->second : 0;
  }

  // An image at hand, with the source of its rows when they are streamed
  // and the bytes it keeps.
  struct PageImage {
    GBitmap bitmap;
    std::shared_ptr<PngRowSource> rows;
    uint64_t keptBytes = 0;
  };

  // What an image over the budget of the page file's images is told.
  static std::string ImagesTooLarge() {
    return "the images of the page file take more than " + std::to_string(kMostImageBytes >> 20) + " MB";
  }

  // Whether an image of that size fits in the budget of the page file's
  // images, which counts each file once, however often it is decoded.
  bool WithinBudget(const std::string& path, int32_t width, int32_t height) {
    if (counted_.count(path) != 0) return true;
    const uint64_t bytes = static_cast<uint64_t>(width) * height * 3;
    if (imageBytes_ + bytes > kMostImageBytes) return false;
    imageBytes_ += bytes;
    counted_.insert(path);
    return true;
  }

  // A checking reader reads the image's header alone.
  bool CheckImage(const std::string& path, std::string& why) {
    PngImage png;
    std::string reason;
    if (!ReadPngHeader(path, png, &reason)) {
      why = "image: " + reason;
      return false;
    }
    if (!WithinBudget(path, png.width, png.height)) {
      why = ImagesTooLarge();
      return false;
    }
    return true;
  }

  // The image of the file for printing: its rows decoded as they are read,
  // a band at a time, or (a PNG of another form) whole, straight into the
  // bitmap's bytes. Its rows are kept where they take at most keepUpTo
  // bytes.
  bool OpenImage(const std::string& path, uint64_t keepUpTo, PageImage& image, std::string& why) {
    std::string reason;
    int32_t width = 0, height = 0;
    const PngRowSource::Opened opened = PngRowSource::Open(path, image.rows, width, height, &reason);
    if (opened == PngRowSource::Opened::kFailed) {
      why = "image: " + reason;
      return false;
    }
    if (opened == PngRowSource::Opened::kStreamed) {
      if (!WithinBudget(path, width, height)) {
        why = ImagesTooLarge();
        return false;
      }
      image.bitmap = PngRowSource::Bitmap(image.rows);
      const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 3;
      if (bytes <= keepUpTo) image.keptBytes = image.bitmap.GetBody()->KeepRows();
      return true;
    }
    std::unique_ptr<uint8_t[]> rows;
    bool overBudget = false;
    const PngRoom room = [&](int32_t w, int32_t h) -> uint8_t* {
      if (!WithinBudget(path, w, h)) {
        overBudget = true;
        return nullptr;
      }
      width = w;
      height = h;
      rows.reset(new uint8_t[static_cast<size_t>(w) * h * 3]);
      return rows.get();
    };
    if (!ReadPngInto(path, room, &reason)) {
      why = overBudget ? ImagesTooLarge() : "image: " + reason;
      return false;
    }
    image.bitmap = TakenRgbBitmap(width, height, rows.release());
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 3;
    if (bytes <= keepUpTo) image.keptBytes = bytes;
    return true;
  }

  bool Image(const std::vector<std::string>& words, std::string& why) {
    const char* needs = "image needs 4 numbers and a file name";
    GRect destination;
    if (!BoxWords(words, 1, needs, destination, why) || !RoomForACall(why)) return false;
    std::string path = words[4];
    if (path.empty()) {
      why = needs;
      return false;
    }
    if (path[0] != '/' && !options_.baseDirectory.empty()) path = options_.baseDirectory + "/" + path;
    if (Checking() && options_.imageDraws != nullptr) ++(*options_.imageDraws)[path];
    if (Checking() && counted_.count(path) != 0) return true;
    // The drawings of the image still to come, this one among them.
    if (!Checking() && options_.imageDraws != nullptr && drawsLeft_.count(path) == 0) {
      const auto counted = options_.imageDraws->find(path);
      if (counted != options_.imageDraws->end()) drawsLeft_[path] = counted->second;
    }
    auto known = images_.find(path);
    if (known == images_.end()) {
      if (Checking()) return CheckImage(path, why);
      // An image drawn again is kept when its rows fit in what is left of
      // the budget for kept rows.
      const uint64_t keepUpTo = DrawsLeft(path) > 1 ? options_.keptImageBytes - keptBytes_ : 0;
      PageImage image;
      if (!OpenImage(path, keepUpTo, image, why)) return false;
      keptBytes_ += image.keptBytes;
      known = images_.emplace(path, std::move(image)).first;
    }
    if (const auto left = drawsLeft_.find(path); left != drawsLeft_.end() && left->second > 0) --left->second;
    const GBitmap bitmap = known->second.bitmap;
    if (known->second.rows != nullptr) CurrentPage().streamed.push_back({known->second.rows, line_});
    drawnOnPage_.insert(path);
    GRect bounds;
    bitmap.GetBounds(bounds);
    Add(new GRasterGraphic(bitmap, bounds, destination, GBitmap(), Bundle(false), nullptr));
    return true;
  }

 public:
  // A 24-bit bitmap of top-down rows of red, green and blue, owning a copy.
  static GBitmap RgbBitmap(int32_t width, int32_t height, const uint8_t* rgb) {
    const size_t length = static_cast<size_t>(width) * height * 3;
    auto* copy = new uint8_t[length != 0 ? length : 1];
    if (length != 0) std::memcpy(copy, rgb, length);
    return TakenRgbBitmap(width, height, copy);
  }
  // The same over rows allocated with new[], which the bitmap takes.
  static GBitmap TakenRgbBitmap(int32_t width, int32_t height, uint8_t* taken) {
    GBitmapDescription d;
    d.ownsData = 1;
    d.dataLength = static_cast<uint32_t>(static_cast<uint64_t>(width) * height * 3);
    d.data = taken;
    d.rowAlignment = 1;
    d.bounds = GRect(0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height));
    d.bitsPerPixel = 24;
    d.planes = 1;
    d.componentOrder = 1;
    return GBitmap(d);
  }

 private:
  const PageDescriptionOptions& options_;
  const PageSink& sink_;
  // The page being read, whether one is, and how many were started.
  DescribedPage current_;
  bool open_ = false;
  size_t pageCount_ = 0;
  bool stopped_ = false;
  DrawingState state_;
  // The images at hand: those of the page being read and of the page
  // before it (an image drawn on every page is read once; a streamed one
  // is decoded again as each page reads its rows), and the kept ones until
  // their last drawing.
  std::map<std::string, PageImage> images_;
  std::set<std::string> drawnOnPage_;
  // The drawings of each image still to come (with the drawing counts of
  // the checking pass), and the bytes of the images kept.
  std::map<std::string, size_t> drawsLeft_;
  uint64_t keptBytes_ = 0;
  // The image files whose decoded size the budget holds.
  std::set<std::string> counted_;
  // The faces of the file's texts by font name (lower case) and size; an
  // empty handle for a font no file stands for.
  std::map<std::pair<std::string, double>, GCountedRef> faces_;
  // The faces each font name's texts draw their characters in.
  std::map<std::string, std::vector<HostGlyphFace>> glyphFaces_;
  uint64_t imageBytes_ = 0;
  size_t calls_ = 0;
  size_t line_ = 0;  // the line being read
};

// The reader's calls, in the order the help lists them.
const Reader::CallRow Reader::kCalls[] = {
    {{"page", "", "[PAPER] [portrait|landscape]", "starts a page on its paper (Letter, A4, Legal, ...)"},
     &Reader::PageCall},
    {{"colour", "color", "RED GREEN BLUE", "the current colour, 0 to 255 each"},
     &Reader::NamedWordCall<&Reader::SetColour>},
    {{"pen", "", "WIDTH | none", "outlines in the colour, WIDTH points wide"}, &Reader::WordCall<&Reader::SetPen>},
    {{"brush", "", "solid | none", "fills in the colour"}, &Reader::WordCall<&Reader::SetBrush>},
    {{"clip", "", "X Y WIDTH HEIGHT | none", "clips what follows to the box"}, &Reader::WordCall<&Reader::SetClip>},
    {{"rectangle", "", "X Y WIDTH HEIGHT", "a rectangle"}, &Reader::WordCall<&Reader::Rectangle>},
    {{"ellipse", "", "X Y WIDTH HEIGHT", "the ellipse inside the box"}, &Reader::WordCall<&Reader::Ellipse>},
    {{"polygon", "", "X Y X Y X Y ...", "a closed figure"}, &Reader::NamedWordCall<&Reader::Figure>},
    {{"polyline", "", "X Y X Y ...", "straight lines"}, &Reader::NamedWordCall<&Reader::Figure>},
    {{"bezier", "", "X Y X Y X Y X Y ...", "cubic curves: a start, then 3 points a curve"},
     &Reader::NamedWordCall<&Reader::Figure>},
    {{"text", "", "X Y FONT SIZE TEXT...", "a run of text, its baseline at Y"}, &Reader::TextCall},
    {{"image", "", "X Y WIDTH HEIGHT FILE.png", "a PNG image drawn into the box"},
     &Reader::WordCall<&Reader::Image>},
};

std::vector<PageCallSyntax> Reader::Calls() {
  std::vector<PageCallSyntax> calls;
  for (const CallRow& row : kCalls) calls.push_back(row.syntax);
  return calls;
}

const Reader::CallRow* Reader::FindCall(const std::string& call) {
  for (const CallRow& row : kCalls)
    if (call == row.syntax.name || (*row.syntax.alias != '\0' && call == row.syntax.alias)) return &row;
  return nullptr;
}

}  // namespace

bool ReadPageDescription(std::string_view text, const PageDescriptionOptions& options, const PageSink& page,
                         std::string& error) {
  error.clear();
  if (text.size() > kMostPageFileBytes) {
    error = "the page file is larger than " + std::to_string(kMostPageFileBytes >> 20) + " MB";
    return false;
  }
  // A byte-order mark that an editor put before the first line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  Reader reader(options, page);
  if (!reader.Begin(error)) return false;
  size_t start = 0;
  size_t number = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (!reader.ReadLine(text.substr(start, end - start), ++number, error)) return false;
    start = end + 1;
  }
  return reader.End(error);
}

bool ParsePageDescription(std::string_view text, const PageDescriptionOptions& options,
                          std::vector<DescribedPage>& pages, std::string& error) {
  pages.clear();
  const PageSink keep = [&pages](DescribedPage& page) {
    pages.push_back(std::move(page));
    return true;
  };
  if (!ReadPageDescription(text, options, keep, error)) {
    pages.clear();
    return false;
  }
  return true;
}

bool StreamPageDescriptionFile(const std::string& path, const PageDescriptionOptions& options, const PageSink& page,
                               std::string& error) {
  error.clear();
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) {
    error = "cannot read " + path;
    return false;
  }
  PageDescriptionOptions beside = options;
  if (beside.baseDirectory.empty()) {
    const size_t slash = path.find_last_of('/');
    beside.baseDirectory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  }
  Reader reader(beside, page);
  auto fault = [&] {
    if (!error.empty()) error = path + ": " + error;
    return false;
  };
  if (!reader.Begin(error)) return fault();
  // The file is read a buffer at a time; a line is held until its end,
  // and no longer than one byte past the longest a line may be (that
  // line's fault is then reported without reading the rest of it).
  std::vector<char> buffer(64 * 1024);
  std::string line;
  bool longLine = false;
  size_t number = 0;
  size_t total = 0;
  bool first = true;
  auto take = [&](std::string_view whole) {
    if (first) {
      first = false;
      if (whole.substr(0, 3) == "\xEF\xBB\xBF") whole.remove_prefix(3);
    }
    return reader.ReadLine(whole, ++number, error);
  };
  for (;;) {
    const size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
    if (got == 0) break;
    total += got;
    if (total > kMostPageFileBytes) {
      error = path + " is larger than " + std::to_string(kMostPageFileBytes >> 20) + " MB";
      return false;
    }
    std::string_view chunk(buffer.data(), got);
    while (!chunk.empty()) {
      const size_t newline = chunk.find('\n');
      const std::string_view part = chunk.substr(0, newline);
      if (!longLine) {
        // A line ending in a carriage return may be one byte longer.
        const size_t room = kMostLineBytes + 2 - line.size();
        line.append(part.substr(0, room));
        longLine = part.size() > room;
      }
      if (newline == std::string_view::npos) break;
      chunk.remove_prefix(newline + 1);
      if (longLine && !take(std::string_view(line.data(), kMostLineBytes + 2))) return fault();
      if (!longLine && !take(line)) return fault();
      line.clear();
      longLine = false;
    }
  }
  if (std::ferror(file.get()) != 0) {
    error = "cannot read " + path;
    return false;
  }
  if (!line.empty() || longLine) {
    if (!take(line)) return fault();
  }
  if (!reader.End(error)) return fault();
  return true;
}

bool LoadPageDescriptionFile(const std::string& path, const PageDescriptionOptions& options,
                             std::vector<DescribedPage>& pages, std::string& error) {
  pages.clear();
  const PageSink keep = [&pages](DescribedPage& page) {
    pages.push_back(std::move(page));
    return true;
  };
  if (!StreamPageDescriptionFile(path, options, keep, error)) {
    pages.clear();
    return false;
  }
  return true;
}

std::vector<PageCallSyntax> PageCalls() { return Reader::Calls(); }

GPathGraphic* EllipsePath(const GRect& box, GGraphicBundle* bundle) {
  const double cx = (static_cast<double>(box.left) + box.right) / 2;
  const double cy = (static_cast<double>(box.top) + box.bottom) / 2;
  const double rx = (static_cast<double>(box.right) - box.left) / 2;
  const double ry = (static_cast<double>(box.bottom) - box.top) / 2;
  const double kx = rx * kQuarterCircle;
  const double ky = ry * kQuarterCircle;
  const double xy[13][2] = {
      {cx + rx, cy},      {cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry},      {cx - kx, cy + ry},
      {cx - rx, cy + ky}, {cx - rx, cy},      {cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry},
      {cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy},
  };
  // Every point lies inside the box, so it fits in 16 bits.
  std::vector<GShortPoint> points;
  for (const auto& p : xy)
    points.emplace_back(static_cast<int16_t>(std::lround(p[0])), static_cast<int16_t>(std::lround(p[1])));
  auto* path = new GPathGraphic(bundle, nullptr);
  GPointList list(points.data(), static_cast<uint32_t>(points.size()), false);
  auto* curves = new GPolyBezierGraphic(list, nullptr, nullptr);
  curves->PinResources();
  path->AddChild(curves);
  path->Close();
  return path;
}

std::vector<uint8_t> PhotoLikeRows(int32_t width, int32_t height) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  uint32_t noise = 2463534242u;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      const double dx = (x - width * 0.65) / width;
      const double dy = (y - height * 0.35) / height;
      const double light = std::exp(-(dx * dx + dy * dy) * 12.0);
      const double sky = static_cast<double>(y) / height;
      const int grain = static_cast<int>(noise % 13) - 6;
      auto channel = [&](double value) {
        return static_cast<uint8_t>(std::clamp(static_cast<int>(value) + grain, 0, 255));
      };
      uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = channel(60 + 120 * sky + 75 * light);
      p[1] = channel(90 + 80 * (1 - sky) + 85 * light);
      p[2] = channel(150 + 60 * std::sin(x * 0.004) + 45 * light);
    }
  }
  return rgb;
}

std::vector<DescribedPage> SamplePages(const PageDescriptionOptions& options) {
  // The page in the file format, at the job's resolution; the photo is
  // made here and drawn at 600 dots per inch.
  static const char kVectors[] =
      "page\n"
      "text 72 90 Arial 24 Reference page\n"
      "text 72 120 \"Times New Roman\" 12 Text, vectors and a photo-like image at 600 dots per inch.\n"
      "colour 0 0 0\n"
      "pen 2\n"
      "rectangle 72 144 216 108\n"
      "colour 200 30 30\n"
      "brush solid\n"
      "colour 0 0 160\n"
      "pen 1\n"
      "ellipse 324 144 216 108\n"
      "colour 20 140 40\n"
      "brush solid\n"
      "pen none\n"
      "polygon 72 396 180 288 288 396\n"
      "colour 0 0 0\n"
      "pen 0.5\n"
      "polyline 324 396 360 300 396 396 432 300 468 396 504 300 540 396\n"
      "pen 3\n"
      "bezier 72 432 150 380 210 500 288 432\n"
      "clip 324 420 108 72\n"
      "colour 255 200 0\n"
      "brush solid\n"
      "rectangle 300 400 216 108\n"
      "clip none\n";
  std::vector<DescribedPage> pages;
  std::string error;
  PageDescriptionOptions own = options;
  own.baseDirectory.clear();
  if (!ParsePageDescription(kVectors, own, pages, error)) {
    // Only a resolution the reader refuses lands here: one empty page.
    return std::vector<DescribedPage>(1);
  }
  // A 3 by 2 inch photo-like image, 1800 x 1200 pixels.
  constexpr int32_t kWidth = 1800;
  constexpr int32_t kHeight = 1200;
  const std::vector<uint8_t> rgb = PhotoLikeRows(kWidth, kHeight);
  const GBitmap photo = Reader::RgbBitmap(kWidth, kHeight, rgb.data());
  // At 600 dpi the photo is 3 by 2 inches: 216 by 144 points at 72, 468.
  auto dots = [](double points, int32_t resolution) {
    return static_cast<int16_t>(std::lround(points * resolution / kPointsPerInch));
  };
  const PageSheet& sheet = pages.front().sheet;
  const GRect destination(static_cast<int16_t>(dots(72, options.xResolution) - sheet.originX),
                          static_cast<int16_t>(dots(468, options.yResolution) - sheet.originY),
                          static_cast<int16_t>(dots(72 + 216, options.xResolution) - sheet.originX),
                          static_cast<int16_t>(dots(468 + 144, options.yResolution) - sheet.originY));
  auto* bundle = new GGraphicBundle;
  bundle->SetPen(new GNoPen(nullptr));
  bundle->SetBrush(new GNoBrush(nullptr));
  bundle->SetClip(new GClipToPage(nullptr));
  pages.front().graphics.emplace_back(
      new GRasterGraphic(photo, GRect(0, 0, kWidth, kHeight), destination, GBitmap(), bundle, nullptr));
  return pages;
}

}  // namespace qvhost
