#include "support/hostjudge/JudgeDocument.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>

#include "support/hostjudge/JudgePicture.h"
#include "support/hostjudge/JudgeText.h"
#include "support/hostjudge/PageMark.h"

namespace qvtest {

namespace {

std::string Num(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", v);
  std::string s = buffer;
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

// The first n characters of a UTF-8 text.
std::string FirstCharacters(const std::string& text, size_t n) {
  size_t at = 0, count = 0;
  while (at < text.size() && count < n) {
    const auto c = static_cast<unsigned char>(text[at]);
    at += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++count;
  }
  return text.substr(0, std::min(at, text.size()));
}

size_t CharacterCount(const std::string& text) {
  size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

struct Colour {
  int r, g, b;
};

// Colours whose gray prints dark, for what the reader checks; the others
// for the rest.
const std::vector<Colour> kDark = {{0, 0, 0}, {0, 0, 128}, {120, 0, 0}, {0, 80, 0}, {40, 40, 40}};
const std::vector<Colour> kAny = {{0, 0, 0},     {0, 0, 128},     {120, 0, 0},    {200, 30, 30},
                                  {20, 140, 40}, {128, 128, 128}, {230, 230, 250}, {255, 200, 0}};

// The faces a page names: the Liberation faces' names and DejaVu's own.
const std::vector<std::string> kFonts = {"Arial",       "Times New Roman", "Courier New",
                                         "DejaVu Sans", "DejaVu Serif",    "DejaVu Sans Mono"};
// The faces that hold the symbols, subscripts and circles of the system
// fonts.
const std::vector<std::string> kSymbolFonts = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"};

// Runs of text in the scripts a document mixes: Latin-1, Latin Extended
// with composite accented letters, Greek, Cyrillic and symbols, and runs
// that cross from one 256-code block into another.
const std::vector<std::string> kTexts = {
    "Quarterly report 2024",
    "Gr\xC3\xBC\xC3\x9F" "e \xC3\xA0\xC3\xA9\xC3\xAE\xC3\xB5\xC3\xBC \xC3\x86\xC3\xB8 \xC2\xBF\xC2\xA1 \xC2\xA3\xC2\xA9",
    "a\xC4\x85" "a\xC4\x85" "e\xC4\x99" "e\xC4\x99 \xC3\xA9\xC3\xBC \xD0\x99",
    "\xC4\x84\xC4\x86\xC5\x81\xC5\xB4\xC5\xBB \xC4\x8D\xC5\xA1\xC5\xBE \xC5\x91",
    "\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4\xCE\xB5 \xCE\x91\xCE\x92\xCE\x93\xCE\x94 \xCF\x89\xCF\x88",
    "\xD0\xA1\xD1\x8A\xD0\xB5\xD1\x88\xD1\x8C \xD0\xB6\xD0\xB5 \xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C",
    "\xE2\x82\xAC 12 \xE2\x84\xA2 \xE2\x80\xA2 \xE2\x80\xA0 \xE2\x80\xB0 \xE2\x88\x9A \xE2\x88\x9E",
    "Price \xD0\xA6\xD0\xB5\xD0\xBD\xD0\xB0 \xCE\xA4\xCE\xB9\xCE\xBC\xCE\xAE",
    "Z\xC3\xBC" "rich \xC5\x81\xC3\xB3" "d\xC5\xBA \xD0\x99\xD0\xBE\xD1\x80\xD0\xBA",
};

// What users print besides words: subscripts and superscripts, circles,
// bullets and the symbols of the system fonts (many of them outlines
// without an on-curve point: a circle's four quadratic arcs).
const std::vector<std::string> kSymbolTexts = {
    "x₀ + y₁ = z₂ H₂O aₙ",
    "E = mc² 10³ xⁿ 2⁻¹ a⁽ⁱ⁾",
    "● ⊕ ⊗ ⊙ ○ ◯ ◉ ◎",
    "• ◦ ▪ ▫ ‣ ∙ ● ○",
    "★ ☆ ✓ ✗ ♠ ♣ ♥ ♦ ☐ ☑",
    "→ ⇒ ∑ ∫ ≈ ≠ ≤ ≥ ∂ ∆ Ω µ ∞",
    "½ ¼ ¾ ‰ № ℃ ® © ™ §",
};

const std::vector<double> kSizes = {8, 10, 12, 14, 18, 24, 36, 48, 72};

// A font's name as a page line writes it.
std::string FontWord(const std::string& font) { return font.find(' ') != std::string::npos ? "\"" + font + "\"" : font; }

// Where a text's first glyph lies: from its origin, about half the size
// wide and from three quarters of the size above the baseline to a tenth
// below.
JudgeBox FirstGlyphBox(const JudgeItem& text) {
  return {text.x, text.y - 0.75 * text.size, 0.55 * text.size, 0.85 * text.size};
}

class Builder {
 public:
  Builder(JudgeRandom& random, JudgePage& page) : r_(random), page_(page) {}

  Colour Pick(const std::vector<Colour>& colours) { return r_.Pick(colours); }

  std::string ColourLine(const Colour& c) {
    return std::string(r_.Percent(15) ? "color " : "colour ") + std::to_string(c.r) + " " + std::to_string(c.g) + " " +
           std::to_string(c.b) + "\n";
  }

  std::string PenLine() {
    if (r_.Percent(15)) return "pen 0\n";
    return "pen " + Num(r_.Between(1, 8) * 0.5) + "\n";
  }

  void Shape(const JudgeBox& slot) {
    JudgeItem item;
    const int style = r_.Between(0, 2);  // 0 outline, 1 fill, 2 both
    if (style == 0) item.lines += "brush none\n" + ColourLine(Pick(kAny)) + PenLine();
    else if (style == 1) item.lines += "pen none\n" + ColourLine(Pick(kAny)) + "brush solid\n";
    else item.lines += ColourLine(Pick(kAny)) + "brush solid\n" + ColourLine(Pick(kDark)) + PenLine();
    const double w = slot.w * (0.5 + 0.5 * r_.Below(100) / 100.0), h = slot.h * (0.5 + 0.5 * r_.Below(100) / 100.0);
    const double x = slot.x + (slot.w - w) * r_.Below(100) / 100.0, y = slot.y + (slot.h - h) * r_.Below(100) / 100.0;
    switch (r_.Between(0, 2)) {
      case 0: item.lines += "rectangle " + Num(x) + " " + Num(y) + " " + Num(w) + " " + Num(h) + "\n"; break;
      case 1: item.lines += "ellipse " + Num(x) + " " + Num(y) + " " + Num(w) + " " + Num(h) + "\n"; break;
      default: {
        const int points = r_.Between(3, 6);
        item.lines += "polygon";
        for (int i = 0; i < points; ++i) {
          const double a = 6.2831853 * i / points + r_.Below(60) / 100.0;
          item.lines += " " + Num(x + w / 2 + std::cos(a) * w / 2) + " " + Num(y + h / 2 + std::sin(a) * h / 2);
        }
        item.lines += "\n";
      }
    }
    page_.items.push_back(item);
  }

  void Lines(const JudgeBox& slot) {
    JudgeItem item;
    item.lines = ColourLine(Pick(kAny)) + PenLine();
    auto point = [&] {
      return " " + Num(slot.x + slot.w * r_.Below(101) / 100.0) + " " + Num(slot.y + slot.h * r_.Below(101) / 100.0);
    };
    if (r_.Percent(50)) {
      item.lines += "polyline";
      for (int i = r_.Between(2, 6); i > 0; --i) item.lines += point();
    } else {
      item.lines += "bezier" + point();
      for (int i = r_.Between(1, 2) * 3; i > 0; --i) item.lines += point();
    }
    item.lines += "\n";
    page_.items.push_back(item);
  }

  // A run of text in the slot; checked when it starts inside `clip` (or
  // has none) and prints in a dark colour. Now and then a run of symbols,
  // in a face that has them.
  void Text(const JudgeBox& slot, const std::optional<JudgeBox>& clip, bool mayHide = true) {
    JudgeItem item;
    item.kind = JudgeItem::Kind::kText;
    std::vector<double> sizes;
    for (double s : kSizes)
      if (s <= slot.h * 0.75) sizes.push_back(s);
    if (sizes.empty()) sizes.push_back(std::max(6.0, std::floor(slot.h * 0.6)));
    item.size = r_.Pick(sizes);
    std::string text;
    if (r_.Percent(30)) {
      text = r_.Pick(kSymbolTexts);
      item.font = r_.Pick(kSymbolFonts);
    } else {
      text = r_.Pick(kTexts);
      item.font = r_.Pick(kFonts);
      if (!JudgeText::Covers(item.font, text)) item.font = "DejaVu Sans";
    }
    // As many characters as the slot holds.
    for (size_t n = CharacterCount(text); n > 1 && JudgeText::Advance(item.font, text, item.size) > slot.w; --n)
      text = FirstCharacters(text, n - 1);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.empty()) text = "A";
    item.text = text;
    item.advance = JudgeText::Advance(item.font, text, item.size);
    item.x = slot.x;
    item.y = slot.y + item.size * 0.9;
    item.box = FirstGlyphBox(item);
    const bool visible = !mayHide || !r_.Percent(4);
    item.lines = ColourLine(Pick(kDark)) + (visible ? "brush solid\n" : "brush none\n") + "text " + Num(item.x) + " " +
                 Num(item.y) + " " + FontWord(item.font) + " " + Num(item.size) + " " + text + "\n";
    item.clip = clip;
    item.checked = visible && (!clip || item.box.Inside(*clip));
    page_.items.push_back(item);
  }

  // Lines and curves from beyond one edge of the page to beyond the other,
  // their ends up to the job's 16-bit bound: they cross the page below its
  // mark (every point of them, the curves' control points too, lies below
  // kClearBelow), away from a watermark's centre, and before the page's
  // other items, which cover them.
  void LongLines(double width, double height, bool keepCentreClear, double clearHalfHeight, int dpi) {
    // The farthest coordinate, in points: the host counts a page's dots
    // from the printable area's corner, so the bound leaves room for the
    // widest margin below 16 bits.
    const double bound = 32300.0 * 72 / dpi;
    const double top = PageMark::kClearBelow + 10;
    JudgeItem item;
    item.lines = ColourLine(Pick(kDark)) + PenLine();
    // How far past an edge a line runs: up to the bound.
    const auto far = [&](double edge) { return std::max(0.0, (bound - edge) * r_.Between(20, 100) / 100.0); };
    // The heights of the page a line crosses at: below the mark, above the
    // bottom margin, and on one side of a watermark's band (the upper or
    // lower part of the page, the one that has room).
    double low = top, high = height - 40;
    if (keepCentreClear) {
      const double reach = clearHalfHeight + 15;
      const bool upper = height / 2 - reach - top >= high - (height / 2 + reach);
      if (upper) high = height / 2 - reach;
      else low = height / 2 + reach;
    }
    if (high <= low) return;
    const auto across = [&] { return low + (high - low) * r_.Below(101) / 100.0; };
    // With a watermark, the lines run across the page only.
    switch (keepCentreClear ? 0 : r_.Between(0, 2)) {
      case 0:  // across the page, past both side edges
      {
        const double from = across(), to = across();
        item.lines += "polyline " + Num(-far(0)) + " " + Num(from) + " " + Num(width + far(width)) + " " + Num(to) + "\n";
        break;
      }
      case 1: {  // down the page past its bottom edge, and back up into it
        const double x = width * r_.Between(10, 90) / 100.0;
        item.lines += "polyline " + Num(x) + " " + Num(top) + " " + Num(x + r_.Between(-40, 40)) + " " + Num(height + far(height)) +
                      " " + Num(x + r_.Between(-60, 60)) + " " + Num(across()) + "\n";
        break;
      }
      default:  // a curve from beyond the left edge to beyond the right
        item.lines += "bezier " + Num(-far(0)) + " " + Num(across()) + " " + Num(width * 0.3) + " " + Num(height + far(height)) +
                      " " + Num(width * 0.7) + " " + Num(top) + " " + Num(width + far(width)) + " " + Num(across()) + "\n";
        break;
    }
    page_.items.push_back(item);
  }

  void Picture(const JudgeBox& slot, bool clipped) {
    JudgeItem item;
    item.kind = JudgeItem::Kind::kPicture;
    const std::string form = r_.Pick(JudgePicture::Forms());
    static const std::vector<int> sides = {12, 16, 24, 40, 64, 100, 160};
    const int pw = r_.Pick(sides), ph = std::max(8, pw * r_.Between(60, 140) / 100);
    item.file = "p-" + form + "-" + std::to_string(pw) + "x" + std::to_string(ph) + ".png";
    double w = std::min(slot.w, std::max(36.0, slot.w * r_.Between(50, 100) / 100.0));
    double h = std::min(slot.h, w * ph / pw * r_.Between(80, 125) / 100.0);
    w = std::floor(w), h = std::floor(h);
    item.box = {slot.x, slot.y, w, h};
    if (clipped) {
      const JudgeBox clip = {slot.x + w * r_.Between(0, 40) / 100.0, slot.y + h * r_.Between(0, 40) / 100.0,
                             w * r_.Between(40, 60) / 100.0, h * r_.Between(40, 60) / 100.0};
      item.clip = clip;
      item.lines += "clip " + Num(clip.x) + " " + Num(clip.y) + " " + Num(clip.w) + " " + Num(clip.h) + "\n";
    }
    item.lines += "image " + Num(item.box.x) + " " + Num(item.box.y) + " " + Num(w) + " " + Num(h) + " " + item.file + "\n";
    if (clipped) item.lines += "clip none\n";
    item.checked = true;
    page_.items.push_back(item);
  }

  // A clip set, what it cuts, the clip replaced, a text under the new
  // clip, the clip removed.
  void Clips(const JudgeBox& slot) {
    JudgeItem first;
    const JudgeBox a = {slot.x + 4, slot.y + 4, slot.w * 0.5, slot.h * 0.6};
    first.lines = "clip " + Num(a.x) + " " + Num(a.y) + " " + Num(a.w) + " " + Num(a.h) + "\n" + "pen none\n" +
                  ColourLine(Pick(kAny)) + "brush solid\n" + "ellipse " + Num(slot.x) + " " + Num(slot.y) + " " +
                  Num(slot.w * 0.8) + " " + Num(slot.h) + "\n";
    page_.items.push_back(first);
    const JudgeBox b = {slot.x, slot.y + slot.h * 0.25, slot.w, slot.h * 0.75};
    JudgeItem replace;
    replace.lines = "clip " + Num(b.x) + " " + Num(b.y) + " " + Num(b.w) + " " + Num(b.h) + "\n";
    page_.items.push_back(replace);
    Text({b.x, b.y + 2, b.w, b.h - 2}, b, false);
    JudgeItem off;
    off.lines = "clip none\n";
    page_.items.push_back(off);
  }

  void Stack(const JudgeBox& slot) {
    JudgeItem item;
    item.lines = "pen none\n";
    for (int i = r_.Between(2, 4); i > 0; --i) {
      const double w = slot.w * r_.Between(30, 70) / 100.0, h = slot.h * r_.Between(30, 70) / 100.0;
      item.lines += ColourLine(Pick(kAny)) + "brush solid\nrectangle " + Num(slot.x + (slot.w - w) * r_.Below(100) / 100.0) +
                    " " + Num(slot.y + (slot.h - h) * r_.Below(100) / 100.0) + " " + Num(w) + " " + Num(h) + "\n";
    }
    page_.items.push_back(item);
  }

 private:
  JudgeRandom& r_;
  JudgePage& page_;
};

const std::vector<std::string> kPrinterPapers = {"Letter", "Legal", "A4"};
const std::vector<std::string> kStandIns = {"A5", "Executive", "Statement", "B5", "A3", "Tabloid", "Com10"};

}  // namespace

std::optional<JudgePaper> JudgeDocument::PaperOf(const std::string& name) {
  const std::string n = Lower(name);
  if (n == "letter") return JudgePaper{"Letter", 612, 792};
  if (n == "legal") return JudgePaper{"Legal", 612, 1008};
  if (n == "a4") return JudgePaper{"A4", 4960 * 72.0 / 600, 7016 * 72.0 / 600};
  static const std::set<std::string> standIns = {"executive", "statement", "tabloid", "ledger", "folio", "a3", "a5",
                                                  "a6",        "b4",        "b5",      "com10",  "monarch", "dl", "c5"};
  if (standIns.count(n) != 0) return JudgePaper{"Letter", 612, 792};  // the printer's default paper
  return std::nullopt;
}

JudgeDocument JudgeDocument::Generate(JudgeRandom& random, const Limits& limits) {
  JudgeDocument document;
  // Most documents are short; some run to the most pages allowed, their
  // pages sparse (many bare, the others a row of items).
  const int most = std::max(1, limits.pages);
  const int count = most <= 8 || random.Percent(60) ? random.Between(1, std::min(most, 8)) : random.Between(1, most);
  const bool sparse = count > 12;
  for (int i = 0; i < count; ++i) {
    JudgePage page;
    if (!(i == 0 && limits.firstPageAsJob)) {
      const int paper = random.Below(100);
      if (paper < 30) page.paper = random.Pick(kPrinterPapers);
      else if (paper < 38) page.paper = random.Pick(kStandIns);
      const int orientation = random.Below(100);
      if (orientation < 15) page.orientation = "landscape";
      else if (orientation < 30) page.orientation = "portrait";
      if (!page.paper.empty() && random.Percent(20)) page.paper = Lower(page.paper);
    }
    const JudgePaper paper = page.paper.empty() ? limits.jobPaper : PaperOf(page.paper).value_or(JudgePaper{"Letter", 612, 792});
    const bool landscape = page.orientation == "landscape" || (page.orientation.empty() && limits.jobLandscape);
    const double width = landscape ? paper.height : paper.width, height = landscape ? paper.width : paper.height;
    Builder build(random, page);
    const JudgeBox centre = {width / 2 - limits.clearHalfWidth, height / 2 - limits.clearHalfHeight,
                             2 * limits.clearHalfWidth, 2 * limits.clearHalfHeight};
    if (random.Percent(8)) build.LongLines(width, height, limits.keepCentreClear, limits.clearHalfHeight, limits.dpi);
    double y = PageMark::kClearBelow + 6;
    while (!(sparse && random.Percent(40))) {
      const double rowHeight = random.Between(50, 160);
      if (y + rowHeight > height - 42) break;
      const int columns = random.Between(1, 3);
      double x = 42;
      const double rowWidth = width - 84;
      for (int c = 0; c < columns; ++c) {
        const double slotWidth = c + 1 == columns ? width - 42 - x : rowWidth / columns * random.Between(70, 130) / 100.0;
        const JudgeBox slot = {x + 4, y + 4, slotWidth - 8, rowHeight - 8};
        x += slotWidth;
        if (slot.w < 30 || slot.h < 20) continue;
        const bool nearCentre = slot.x < centre.x + centre.w && slot.x + slot.w > centre.x &&
                                slot.y < centre.y + centre.h && slot.y + slot.h > centre.y;
        if (limits.keepCentreClear && nearCentre) continue;
        const int kind = random.Below(100);
        if (kind < 22) build.Shape(slot);
        else if (kind < 32) build.Lines(slot);
        else if (kind < 60) build.Text(slot, std::nullopt);
        else if (kind < 80) build.Picture(slot, random.Percent(25));
        else if (kind < 92) build.Clips(slot);
        else build.Stack(slot);
      }
      y += rowHeight;
      if (sparse || random.Percent(10)) break;
    }
    if (random.Percent(10) && !page.items.empty()) page.items.front().lines = "# " + std::to_string(i + 1) + "\n\n" + page.items.front().lines;
    document.pages_.push_back(page);
  }
  return document;
}

JudgeDocument JudgeDocument::FromText(const std::string& text) {
  JudgeDocument document;
  std::istringstream in(text);
  std::optional<JudgeBox> clip;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string call;
    words >> call;
    const std::string name = Lower(call);
    if (name == "page") {
      JudgePage page;
      std::string word;
      while (words >> word) {
        const std::string w = Lower(word);
        if (w == "portrait" || w == "landscape") page.orientation = w;
        else page.paper = word;
      }
      document.pages_.push_back(page);
      clip.reset();
      continue;
    }
    if (document.pages_.empty()) document.pages_.emplace_back();
    JudgeItem item;
    item.lines = line + "\n";
    if (name == "clip") {
      std::string first;
      words >> first;
      if (first == "none") {
        clip.reset();
      } else {
        JudgeBox b;
        b.x = std::atof(first.c_str());
        words >> b.y >> b.w >> b.h;
        clip = b;
      }
    } else if (name == "text") {
      item.kind = JudgeItem::Kind::kText;
      std::string font;
      words >> item.x >> item.y >> font;
      if (!font.empty() && font[0] == '"')
        while (font.size() < 2 || font.back() != '"') {
          std::string more;
          if (!(words >> more)) break;
          font += " " + more;
        }
      words >> item.size;
      std::getline(words, item.text);
      if (!item.text.empty() && item.text[0] == ' ') item.text.erase(0, 1);
      if (font.size() >= 2 && font.front() == '"' && font.back() == '"') font = font.substr(1, font.size() - 2);
      item.font = font;
      item.advance = JudgeText::Advance(item.font, item.text, item.size);
      item.box = FirstGlyphBox(item);
      item.clip = clip;
      item.checked = !item.text.empty() && item.text[0] != ' ' && (!clip || item.box.Inside(*clip));
    } else if (name == "image") {
      item.kind = JudgeItem::Kind::kPicture;
      words >> item.box.x >> item.box.y >> item.box.w >> item.box.h >> item.file;
      item.clip = clip;
      item.checked = item.file.rfind("p-", 0) == 0;
    }
    document.pages_.back().items.push_back(item);
  }
  return document;
}

std::string JudgeDocument::Text() const {
  std::string text;
  for (size_t i = 0; i < pages_.size(); ++i) {
    const JudgePage& page = pages_[i];
    text += "page";
    if (!page.paper.empty()) text += " " + page.paper;
    if (!page.orientation.empty()) text += " " + page.orientation;
    text += "\n" + PageMark::Lines(static_cast<int>(i + 1));
    for (const JudgeItem& item : page.items) text += item.lines;
  }
  return text;
}

std::string JudgeDocument::Lines() const {
  std::string text;
  for (const JudgePage& page : pages_) {
    text += "page";
    if (!page.paper.empty()) text += " " + page.paper;
    if (!page.orientation.empty()) text += " " + page.orientation;
    text += "\n";
    for (const JudgeItem& item : page.items) text += item.lines;
  }
  return text;
}

std::vector<std::pair<std::string, std::string>> JudgeDocument::Pictures() const {
  std::set<std::string> names;
  for (const JudgePage& page : pages_)
    for (const JudgeItem& item : page.items)
      if (item.kind == JudgeItem::Kind::kPicture && item.file.rfind("p-", 0) == 0) names.insert(item.file);
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& name : names) {
    // p-FORM-WxH.png
    const size_t dash = name.rfind('-'), x = name.rfind('x'), dot = name.rfind('.');
    if (dash == std::string::npos || x == std::string::npos || dot == std::string::npos || dash < 2) continue;
    const std::string form = name.substr(2, dash - 2);
    const int w = std::atoi(name.substr(dash + 1, x - dash - 1).c_str());
    const int h = std::atoi(name.substr(x + 1, dot - x - 1).c_str());
    if (w > 0 && h > 0) files.emplace_back(name, JudgePicture::Png(form, w, h));
  }
  return files;
}

}  // namespace qvtest
