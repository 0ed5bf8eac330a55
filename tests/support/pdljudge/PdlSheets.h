// The sheets of a judge case as the interpreters print them: a job is
// rendered by the PCL interpreter (PCL 5e and PCL XL) or by Ghostscript
// (PostScript, given what a printer runs: the PJL wrapper and the tagged
// binary protocol undone) at the printer's 600 dpi and averaged down to
// 100 dpi, so that the dots of a dither or a pattern read as their mean
// gray. A sheet is turned to the page's own orientation, so that page
// points (dots at 600 dpi from the imageable origin) fall on the same
// pixel in every language. The measures the judge takes: ink near ink,
// mean gray, the left edge of a glyph along its baseline.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/PngFile.h"
#include "support/shared/JobDriver.h"
#include "support/shared/PclInterpreter.h"
#include "support/pdljudge/PdlCaseDrawing.h"
#include "support/shared/PostScriptInterpreter.h"

namespace qvtest {

// A pixel darker than this holds ink.
inline constexpr int kInkLevel = 160;
// A pixel darker than this holds some ink, light or a part of a pixel.
inline constexpr int kLightInkLevel = 224;

struct SheetImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> gray;  // rows top down, 0 black

  int At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 255;
    return gray[static_cast<size_t>(y) * width + x];
  }
  bool Ink(int x, int y) const { return At(x, y) < kInkLevel; }
};

// What an interpreter made of a job: its exit status, what it said, and
// each page turned to the page's orientation.
struct RenderedSheets {
  bool judged = false;  // the interpreter was there
  int status = -1;
  bool timedOut = false;  // the time limit ended the interpreter
  std::string messages;
  std::vector<SheetImage> pages;
};

// Where the page's imageable origin lies on the sheet, in pixels.
inline void SheetOrigin(const JobPage& page, double& x, double& y) {
  const GShortPoint origin = Pcl5ImageableOrigin(page.paperId, page.orientation);
  x = static_cast<double>(origin.x) / kDotsPerPixel;
  y = static_cast<double>(origin.y) / kDotsPerPixel;
}
// The sheet pixel of a page point (dots), and back.
inline int SheetX(const JobPage& page, double dots) {
  double x = 0, y = 0;
  SheetOrigin(page, x, y);
  return static_cast<int>(std::floor(dots / kDotsPerPixel + x));
}
inline int SheetY(const JobPage& page, double dots) {
  double x = 0, y = 0;
  SheetOrigin(page, x, y);
  return static_cast<int>(std::floor(dots / kDotsPerPixel + y));
}
// A page rectangle (dots) in sheet pixels, the pixels wholly or partly in it.
inline GRect SheetRect(const JobPage& page, const GRect& dots) {
  return GRect(static_cast<int16_t>(SheetX(page, dots.left)), static_cast<int16_t>(SheetY(page, dots.top)),
               static_cast<int16_t>(SheetX(page, dots.right - 1) + 1),
               static_cast<int16_t>(SheetY(page, dots.bottom - 1) + 1));
}

// The lines an interpreter wrote that are not the job's own: a PostScript
// job reports its pages ("%%[Page: 1]%%", "%%[LastPage]%%") as a printer's
// status, which is not a complaint.
inline std::string InterpreterMessages(const std::string& said) {
  std::string kept;
  std::istringstream lines(said);
  for (std::string line; std::getline(lines, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty()) continue;
    if (line.rfind("%%[Page: ", 0) == 0 || line == "%%[LastPage]%%") continue;
    kept += line + "\n";
  }
  return kept;
}

// The sheet of a rendered page turned to the page's orientation: the
// interpreters lay a turned page out in the paper's portrait layout or
// across, and either is read (JobDriver::Sample's rule).
inline SheetImage TurnToPage(const SheetImage& rendered, const JobPage& page) {
  const bool turned = page.orientation == 90 || page.orientation == 270;
  const bool across = rendered.width > rendered.height;
  if (!turned || across) return rendered;
  SheetImage out;
  out.width = rendered.height;
  out.height = rendered.width;
  out.gray.resize(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      // Portrait layout of a page turned by 90 degrees: the page's x runs
      // up the sheet, its y across.
      const int value = page.orientation == 90 ? rendered.At(y, rendered.height - 1 - x)
                                               : rendered.At(rendered.width - 1 - y, x);
      out.gray[static_cast<size_t>(y) * out.width + x] = static_cast<uint8_t>(value);
    }
  return out;
}

// Renders a job (as the printer gets it, PJL and all) in the language's
// interpreter; pages turned to the orientation of the job page given for
// each (the last one for any more).
inline RenderedSheets RenderSheets(PdlLanguage language, const std::string& job, const std::string& base,
                                   const std::vector<JobPage>& pages) {
  RenderedSheets out;
  const bool postscript = language == PdlLanguage::kPostScript;
  const std::string interpreter = postscript ? PostScriptInterpreter() : PclInterpreter();
  if (interpreter.empty()) return out;
  out.judged = true;
  const std::string jobPath = base + (postscript ? ".ps" : ".prn");
  const std::string errorPath = base + ".said";
  const std::string sent = postscript ? UnwrapPostScriptJob(job) : job;
  // As JobDriver::Render: with QV_JOB_PNG naming a directory the job also
  // goes there, for a person to render and look at.
  if (const char* directory = std::getenv("QV_JOB_PNG"); directory != nullptr && *directory != '\0')
    std::ofstream(std::string(directory) + "/" + jobPath.substr(jobPath.find_last_of('/') + 1), std::ios::binary)
        << sent;
  const int seconds = InterpreterSeconds();
  const InterpreterRun run =
      RunInterpreterOnJob(interpreter, sent, jobPath, !postscript,
                     "-q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pnggray -r600 -dDownScaleFactor=" +
                         std::to_string(kDotsPerPixel) + " -o '" + base + "-%d.png' '" + jobPath + "' >'" + errorPath +
                         "' 2>&1",
                     seconds);
  out.status = run.status;
  out.timedOut = run.timedOut;
  out.messages = InterpreterMessages(ReadWholeFile(errorPath));
  if (run.timedOut) out.messages = DidNotFinish(seconds) + "\n" + out.messages;
  for (int index = 1;; ++index) {
    const std::string path = base + "-" + std::to_string(index) + ".png";
    if (access(path.c_str(), R_OK) != 0) break;
    const std::string bytes = ReadWholeFile(path);
    std::remove(path.c_str());
    PngImage png;
    std::string why;
    if (!DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), png, &why)) {
      out.messages += "page " + std::to_string(index) + " cannot be read: " + why + "\n";
      continue;
    }
    SheetImage sheet;
    sheet.width = png.width;
    sheet.height = png.height;
    sheet.gray.resize(static_cast<size_t>(png.width) * png.height);
    for (size_t i = 0; i < sheet.gray.size(); ++i) sheet.gray[i] = png.rgb[3 * i];
    const JobPage& page = pages.empty() ? JobPage{} : pages[std::min(out.pages.size(), pages.size() - 1)];
    out.pages.push_back(TurnToPage(sheet, page));
  }
  std::remove(jobPath.c_str());
  std::remove(errorPath.c_str());
  return out;
}

// Writes the sheets side by side, left to right, as one PNG file for a
// person to look at, each framed in a hairline; a missing sheet is left
// blank. False with the reason when the file cannot be written.
inline bool WriteSideBySide(const std::string& path, const std::vector<const SheetImage*>& sheets, std::string* why) {
  constexpr int kGap = 12;
  int width = kGap, height = 0;
  for (const SheetImage* s : sheets) {
    width += (s != nullptr ? s->width : 850) + kGap;
    height = std::max(height, s != nullptr ? s->height : 1100);
  }
  w32host::Picture picture;
  picture.width = width;
  picture.height = height + 2 * kGap;
  picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height, 0x00C0C0C0);
  int left = kGap;
  for (const SheetImage* s : sheets) {
    const int w = s != nullptr ? s->width : 850, h = s != nullptr ? s->height : 1100;
    for (int y = -1; y <= h; ++y)
      for (int x = -1; x <= w; ++x) {
        const bool frame = x < 0 || y < 0 || x == w || y == h;
        const int g = frame ? 96 : s != nullptr ? s->At(x, y) : 255;
        picture.pixels[static_cast<size_t>(y + kGap) * picture.width + x + left] =
            static_cast<COLORREF>(g | g << 8 | g << 16);
      }
    left += w + kGap;
  }
  return WritePng(path, picture, why);
}

// ---- Measures ----

// The share of a's ink in the area (sheet pixels) that has ink of b within
// `reach` pixels; 1 when a has none there. Also the count of a's ink.
inline double InkNearInk(const SheetImage& a, const SheetImage& b, const GRect& area, int reach, int* inkCount = nullptr) {
  int ink = 0, near = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      if (!a.Ink(x, y)) continue;
      ++ink;
      bool found = false;
      for (int dy = -reach; dy <= reach && !found; ++dy)
        for (int dx = -reach; dx <= reach && !found; ++dx) found = b.Ink(x + dx, y + dy);
      near += found ? 1 : 0;
    }
  if (inkCount != nullptr) *inkCount = ink;
  return ink == 0 ? 1.0 : static_cast<double>(near) / ink;
}

// The ink pixels in the area.
inline int InkIn(const SheetImage& sheet, const GRect& area) {
  int ink = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) ink += sheet.Ink(x, y) ? 1 : 0;
  return ink;
}

// The mean gray of the area.
inline double MeanGray(const SheetImage& sheet, const GRect& area) {
  long sum = 0, count = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x, ++count) sum += sheet.At(x, y);
  return count == 0 ? 255 : static_cast<double>(sum) / count;
}

// The gray of the area's pixel nearest the given gray (white when the area
// is empty): whether some pixel there holds that gray.
inline int NearestGray(const SheetImage& sheet, const GRect& area, int gray) {
  int nearest = 255;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (std::abs(sheet.At(x, y) - gray) < std::abs(nearest - gray)) nearest = sheet.At(x, y);
  return nearest;
}

// The left edge of a text's character: how far along the baseline (dots
// from the text's origin) its first ink lies within its cell, or a
// negative number when the cell holds no ink. The cell runs from its
// start along the baseline to the next character's, and across the
// baseline over the glyph's band (the text's ascent and descent where the
// font does not say). The edge is read to a part
// of a pixel: a pixel that ink covers only in part is lighter, and its
// white share is taken as the part of it before the ink. `ink` counts the
// cell's pixels of ink, `light` those of some ink (lighter ones too: a
// glyph in a light colour dithered, or a sliver a clip leaves).
// Where a text's character is read: along its baseline from `from` to
// `to` (dots from the text's origin), across it from `above` over the
// baseline to `below` under it, and the page box (dots) that holds it.
struct GlyphCell {
  double from = 0, to = 0, above = 0, below = 0;
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
};

inline GlyphCell GlyphCellOf(const PdlItemLayout& text, size_t index) {
  const PdlItemLayout::Cell& cell = text.cells[index];
  GlyphCell g;
  // The glyph's own band where the font says it; else the text's.
  const bool own = cell.edge > -1e8;
  g.above = own ? -cell.bandTop : text.ascent;
  g.below = own ? cell.bandBottom : text.descent;
  // A glyph may start before its cell (a negative side bearing).
  g.from = own && cell.edge < cell.from ? cell.edge - 12 : cell.from;
  g.to = cell.to;
  for (double a : {g.from, g.to})
    for (double b : {-g.above, g.below}) {
      const double x = text.originX + a * text.cosine + b * text.sine;
      const double y = text.originY - a * text.sine + b * text.cosine;
      g.left = std::min(g.left, x), g.right = std::max(g.right, x), g.top = std::min(g.top, y);
      g.bottom = std::max(g.bottom, y);
    }
  return g;
}

// The reading over any sheet of grays: `grayAt(x, y)` a sheet pixel's.
// `centre`: where along the baseline the cell's ink lies on the whole,
// each pixel weighed by its share of ink (a sliver at the band's border
// moves it by a part of a dot, the glyph moved moves it as far).
template <typename GrayAt>
double GlyphLeftEdgeOf(const GrayAt& grayAt, const JobPage& page, const PdlItemLayout& text, size_t index,
                       double* ink = nullptr, double* light = nullptr, double* centre = nullptr) {
  const GlyphCell g = GlyphCellOf(text, index);
  const double from = g.from, above = g.above, below = g.below;
  const double left = g.left, top = g.top, right = g.right, bottom = g.bottom;
  const PdlItemLayout::Cell& cell = text.cells[index];
  double originPx = 0, originPy = 0;
  SheetOrigin(page, originPx, originPy);
  // A pixel's reach along the baseline.
  const double reach = kDotsPerPixel * (std::abs(text.cosine) + std::abs(text.sine));
  double edge = 1e9, weight = 0, weighed = 0;
  int count = 0, any = 0;
  for (int y = SheetY(page, top); y <= SheetY(page, bottom); ++y)
    for (int x = SheetX(page, left); x <= SheetX(page, right); ++x) {
      const int gray = grayAt(x, y);
      if (gray >= 250) continue;
      // The pixel's centre in dots, in the text's own frame.
      const double dx = (x + 0.5 - originPx) * kDotsPerPixel - text.originX;
      const double dy = (y + 0.5 - originPy) * kDotsPerPixel - text.originY;
      const double along = dx * text.cosine - dy * text.sine;
      const double across = dx * text.sine + dy * text.cosine;
      if (along < from || along >= cell.to || across < -above || across > below) continue;
      // A pixel that may hold the glyph before it (its arm or its tail run
      // into this cell) is not this glyph's.
      if (along - reach / 2 < cell.neighbourRight) continue;
      count += gray < kInkLevel ? 1 : 0;
      any += gray < kLightInkLevel ? 1 : 0;
      edge = std::min(edge, along - reach / 2 + reach * gray / 255.0);
      weight += (255 - gray) / 255.0;
      weighed += (255 - gray) / 255.0 * along;
    }
  if (ink != nullptr) *ink = count;
  if (light != nullptr) *light = any;
  if (centre != nullptr) *centre = weight > 0 ? weighed / weight : -1;
  return count == 0 ? -1 : edge;
}

inline double GlyphLeftEdge(const SheetImage& sheet, const JobPage& page, const PdlItemLayout& text, size_t index,
                            double* ink = nullptr, double* light = nullptr, double* centre = nullptr) {
  return GlyphLeftEdgeOf([&sheet](int x, int y) { return sheet.At(x, y); }, page, text, index, ink, light, centre);
}

// A character's glyph image laid on the sheet's pixels as the model
// places it: each pixel as gray as the share of its dots the image inks
// (a dot of the sheet is taken at its centre), the image grown by `grow`
// dots first (a rasteriser that inks every dot its outline touches, or
// turns the outline before it fills it, prints a dot or two more around
// it than the image turned), or thinned by -`grow` dots where it is
// negative (one that inks only the dots whose centres the outline holds
// prints a dot less of a straight edge that the image rounds outward).
// Empty where the font does not say.
class ModelGlyphOnSheet {
 public:
  ModelGlyphOnSheet(const JobPage& page, const PdlItemLayout& text, size_t index, int grow)
      : text_(text), cell_(text.cells[index]), margin_(std::max(grow, 0)) {
    if (cell_.edge < -1e8 || cell_.bits.empty() || cell_.box[2] <= 0 || cell_.box[3] <= 0) return;
    width_ = cell_.box[2] + 2 * margin_;
    height_ = cell_.box[3] + 2 * margin_;
    dots_.assign(static_cast<size_t>(width_) * height_, 0);
    const auto inked = [this](int row, int x) {
      return row >= 0 && row < cell_.box[3] && x >= 0 && x < cell_.box[2] &&
             (cell_.bits[static_cast<size_t>(row * cell_.stride + x / 8)] >> (7 - x % 8) & 1) != 0;
    };
    const int thin = std::max(-grow, 0);
    for (int row = 0; row < cell_.box[3]; ++row)
      for (int x = 0; x < cell_.box[2]; ++x) {
        if (!inked(row, x)) continue;
        if (thin > 0) {
          // Kept only where every dot within `thin` of it is inked.
          bool inside = true;
          for (int dy = -thin; dy <= thin && inside; ++dy)
            for (int dx = -thin; dx <= thin && inside; ++dx) inside = inked(row + dy, x + dx);
          if (inside) dots_[static_cast<size_t>(row) * width_ + x] = 1;
          continue;
        }
        for (int dy = 0; dy <= 2 * margin_; ++dy)
          for (int dx = 0; dx <= 2 * margin_; ++dx) dots_[static_cast<size_t>(row + dy) * width_ + x + dx] = 1;
      }
    SheetOrigin(page, originPx_, originPy_);
  }

  bool empty() const { return dots_.empty(); }

  // The gray of sheet pixel (x, y).
  int operator()(int x, int y) const {
    if (dots_.empty()) return 255;
    int inked = 0;
    for (int j = 0; j < kDotsPerPixel; ++j)
      for (int i = 0; i < kDotsPerPixel; ++i) {
        // The sheet dot's centre in the text's frame, then in the image's
        // dots.
        const double dx = (x - originPx_) * kDotsPerPixel + i + 0.5 - text_.originX;
        const double dy = (y - originPy_) * kDotsPerPixel + j + 0.5 - text_.originY;
        const double along = dx * text_.cosine - dy * text_.sine;
        const double across = dx * text_.sine + dy * text_.cosine;
        const int column = static_cast<int>(std::floor((along - cell_.from) / cell_.imageScale - cell_.box[0])) + margin_;
        const int row = static_cast<int>(std::floor(across / cell_.imageScale + cell_.box[1])) + margin_;
        if (column >= 0 && column < width_ && row >= 0 && row < height_)
          inked += dots_[static_cast<size_t>(row) * width_ + column];
      }
    return static_cast<int>(std::lround(255.0 * (1 - static_cast<double>(inked) / (kDotsPerPixel * kDotsPerPixel))));
  }

 private:
  const PdlItemLayout& text_;
  const PdlItemLayout::Cell& cell_;
  int margin_ = 0;
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> dots_;
  double originPx_ = 0, originPy_ = 0;
};

// The left edge the reading finds in a character's own glyph image on the
// sheet (ModelGlyphOnSheet), with the two glyphs before it and the one
// after it laid too (ink of theirs may reach into its cell), or a negative
// number where the font does not say or no ink is read; `centre` as the
// reading's. On a text turned from the sheet's rows a pixel at the band's
// border lies turned across it: it holds ink from beyond the border at
// its own place along the baseline only, and its gray says how much ink
// it holds, not where in it. Where a part of the glyph ends just
// beyond the border (a serif's tip), the edge read there lies anywhere
// along that part and anywhere in the pixel; the glyph laid on the same
// pixels tells where.
inline double ModelGlyphLeftEdge(const JobPage& page, const PdlItemLayout& text, size_t index, int grow,
                                 double* centre = nullptr) {
  const PdlItemLayout::Cell& cell = text.cells[index];
  if (cell.edge < -1e8 || cell.bits.empty()) return -1;
  std::vector<ModelGlyphOnSheet> glyphs;
  for (size_t c = index < 2 ? 0 : index - 2; c < text.cells.size() && c <= index + 1; ++c)
    glyphs.emplace_back(page, text, c, grow);
  const auto grayAt = [&glyphs](int x, int y) {
    int gray = 255;
    for (const ModelGlyphOnSheet& glyph : glyphs) gray = std::min(gray, glyph(x, y));
    return gray;
  };
  return GlyphLeftEdgeOf(grayAt, page, text, index, nullptr, nullptr, centre);
}

}  // namespace qvtest
