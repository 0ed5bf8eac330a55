// A document the print judge prints: pages of the page-file grammar
// (docs/PAGE-FORMAT.md), each with its page mark and its content, made from
// a seed or written out by hand for a fixed case. Besides the page file's
// lines it keeps what a side's reader checks on each page: where each text
// begins (its first glyph must print) and where each picture lies (each of
// its cells must print as dark or light as the picture's), and which texts
// are large enough for their glyphs to be compared between languages. It
// can drop a page or an item, for the shrinker.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/shared/JudgeRandom.h"

namespace qvtest {

struct JudgeBox {
  double x = 0, y = 0, w = 0, h = 0;
  bool Inside(const JudgeBox& outer) const {
    return x >= outer.x && y >= outer.y && x + w <= outer.x + outer.w && y + h <= outer.y + outer.h;
  }
};

// One item of a page: its lines and what can be read back of it.
struct JudgeItem {
  enum class Kind { kDrawing, kText, kPicture };
  Kind kind = Kind::kDrawing;
  std::string lines;
  // A text: its baseline origin and size, its font (as the page file
  // names it, unquoted), its characters and how far they reach along the
  // baseline (JudgeText::Advance), in points.
  double x = 0, y = 0, size = 0;
  std::string font;
  std::string text;
  double advance = 0;
  // A picture: its file (see JudgePicture).
  std::string file;
  // A picture's box; a text's first glyph's box.
  JudgeBox box;
  // The clip the item is drawn under, when it has one.
  std::optional<JudgeBox> clip;
  // Whether the reader checks it (a picture's cells, a text's first glyph).
  bool checked = false;
};

struct JudgePage {
  std::string paper;        // as the page line names it; "" for the job's
  std::string orientation;  // "portrait", "landscape" or ""
  std::vector<JudgeItem> items;
};

// A paper's size in points, portrait.
struct JudgePaper {
  std::string name;  // the printer's paper it prints on
  double width = 0, height = 0;
};

class JudgeDocument {
 public:
  // What the generator may do.
  struct Limits {
    int pages = 6;                 // at most
    bool keepCentreClear = false;  // a watermark will cross the page's centre
    // How far the watermark reaches from the centre, each way, in points.
    double clearHalfWidth = 95, clearHalfHeight = 95;
    JudgePaper jobPaper{"Letter", 612, 792};  // portrait
    bool jobLandscape = false;     // the job's pages lie across (90 or 270)
    bool firstPageAsJob = false;   // page 1 takes the job's paper and orientation
    int dpi = 600;                 // the job's resolution: every coordinate stays within its 16 bits
  };

  static JudgeDocument Generate(JudgeRandom& random, const Limits& limits);

  // A document of the given page lines as written (a fixed case): "page"
  // lines start pages; each page gets its mark after its page line.
  static JudgeDocument FromText(const std::string& text);

  // The page file.
  std::string Text() const;
  // The page file without the marks, as FromText reads it back.
  std::string Lines() const;
  // The picture files the page file names: file name and PNG bytes.
  std::vector<std::pair<std::string, std::string>> Pictures() const;

  std::vector<JudgePage>& pages() { return pages_; }
  const std::vector<JudgePage>& pages() const { return pages_; }

  // The printer's paper a page name prints on ("" and unknown names: the
  // job's), and a known paper's size.
  static std::optional<JudgePaper> PaperOf(const std::string& name);

 private:
  std::vector<JudgePage> pages_;
};

}  // namespace qvtest
