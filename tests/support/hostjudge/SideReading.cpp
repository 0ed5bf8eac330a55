#include "support/hostjudge/SideReading.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>

#include "support/hostjudge/DecimalText.h"
#include "support/hostjudge/JudgePicture.h"
#include "support/hostjudge/JudgeText.h"

namespace qvtest {

namespace {

// The fewest pixels of the side a picture's cell spans each way to be read
// (see CheckShows).
constexpr int kLeastCellPixels = 6;

struct PixelBox {
  int left, top, right, bottom;  // right and bottom excluded
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

PixelBox Mapped(const QuarterMap& map, const JudgeBox& box, int dpi) {
  const QuarterPoint a = map.Apply(box.x, box.y), b = map.Apply(box.x + box.w, box.y + box.h);
  const double k = dpi / 72.0;
  return {static_cast<int>(std::lround(std::min(a.x, b.x) * k)), static_cast<int>(std::lround(std::min(a.y, b.y) * k)),
          static_cast<int>(std::lround(std::max(a.x, b.x) * k)), static_cast<int>(std::lround(std::max(a.y, b.y) * k))};
}

int DarkIn(const GrayRaster& side, const PixelBox& b) {
  int dark = 0;
  for (int y = b.top; y < b.bottom; ++y)
    for (int x = b.left; x < b.right; ++x) dark += side.Dark(x, y) ? 1 : 0;
  return dark;
}

double MeanIn(const GrayRaster& side, const PixelBox& b) {
  double sum = 0;
  int n = 0;
  for (int y = b.top; y < b.bottom; ++y)
    for (int x = b.left; x < b.right; ++x) sum += side.At(x, y), ++n;
  return n == 0 ? 255 : sum / n;
}

// The pixels of the watermark's gray (within 25 levels of it, and not
// the paper's white).
int WatermarkGray(const GrayRaster& side, const PixelBox& b, int gray) {
  int n = 0;
  for (int y = b.top; y < b.bottom; ++y)
    for (int x = b.left; x < b.right; ++x) {
      const int v = side.At(x, y);
      n += v >= gray - 25 && v <= std::min(gray + 25, 249) ? 1 : 0;
    }
  return n;
}

std::string Word(const std::vector<ReadMark>& marks) {
  std::string one;
  for (const ReadMark& m : marks) {
    if (!one.empty()) one += "+";
    one += std::to_string(m.number);
    if (m.turn != 0) one += "@" + std::to_string(m.turn);
  }
  return one.empty() ? "0" : one;
}

std::string Word(const ModelSide& side) { return SheetModel::Word(side); }

// The pages read on a side, less those whose marks the side cuts (the
// model leaves them unjudged).
std::vector<int> Numbers(const std::vector<ReadMark>& marks, const ModelSide& side) {
  std::vector<int> n;
  for (const ReadMark& m : marks)
    if (std::none_of(side.pages.begin(), side.pages.end(),
                     [&](const ModelPage& p) { return p.number == m.number && p.markCut; }))
      n.push_back(m.number);
  std::sort(n.begin(), n.end());
  return n;
}

std::vector<int> Numbers(const ModelSide& side) {
  std::vector<int> n;
  for (const ModelPage& p : side.pages)
    if (p.markSeen) n.push_back(p.number);
  std::sort(n.begin(), n.end());
  return n;
}

// What a page shows where its mark says it landed: each checked text's
// first glyph, each checked picture's cells, and the watermark.
// A job without a watermark lets the page's own content cross its centre:
// the watermark is looked for only in a job that has one.
void CheckContent(const JudgePage& page, const ModelPage& expected, const ReadMark& read, const GrayRaster& side,
                  int dpi, const std::string& where, const ModelJob& model, std::vector<std::string>& faults) {
  const double scale = std::abs(read.scale - expected.map.scale) <= 0.1 * expected.map.scale ? expected.map.scale : read.scale;
  const std::optional<bool> watermark = model.watermarked ? std::optional<bool>(expected.watermark) : std::nullopt;
  SideReading::CheckShows(page, SideReading::MapOf(read, scale), expected.width, expected.height, watermark, side, dpi,
                          where, faults, expected.prints, model.watermarkGray);
}

}  // namespace

void SideReading::CheckShows(const JudgePage& page, const QuarterMap& map, double width, double height,
                             std::optional<bool> watermark, const GrayRaster& side, int dpi, const std::string& where,
                             std::vector<std::string>& faults, const std::optional<JudgeBox>& prints,
                             int watermarkGray) {
  // What lands outside the printable area of the side (a page scaled up,
  // moved by a fit) is not there to be read.
  const int margin = static_cast<int>(14 * dpi / 72.0);
  const auto printable = [&](const PixelBox& b) {
    return b.left >= margin && b.top >= margin && b.right <= side.width - margin && b.bottom <= side.height - margin;
  };
  for (const JudgeItem& item : page.items) {
    if (!item.checked) continue;
    if (!printable(Mapped(map, item.box, dpi))) continue;
    // Nor what a page scaled past its size has beyond its own paper's
    // printable area: n-up cuts it there in its cell.
    if (prints && !item.box.Inside(*prints)) continue;
    if (item.kind == JudgeItem::Kind::kText) {
      const PixelBox b = Mapped(map, item.box, dpi);
      if (b.Width() < 5 || b.Height() < 5) continue;
      if (DarkIn(side, b) < std::max(2, b.Width() * b.Height() / 100))
        faults.push_back(where + "the text \"" + item.text + "\" at (" + Decimal(item.x, 0) + ", " + Decimal(item.y, 0) + ") does not print");
    } else if (item.kind == JudgeItem::Kind::kPicture) {
      // Each cell's mean gray; a cell is dark when it is nearer the darkest
      // cell than the lightest (a picture a language dithers is read by
      // its shades, not by one threshold), or all are alike.
      double means[4][4];
      bool seen[4][4];
      // A cell spans the whole pixels that belong to it (a picture 9
      // pixels high has cells of 3, 2, 2 and 2 rows), so that its middle
      // half shows its own pixels even when a language places the picture
      // a device pixel off. A cell is read where it spans kLeastCellPixels
      // of the side both ways: the interpreters decide an image's edge that
      // falls on a pixel's centre each its own way, and one that renders
      // a dithered image at the side's resolution keeps one device dot of
      // each pixel, so that a dark cell loses a column of pixels where its
      // dither has white dots; in a cell of 4 pixels either reaches its
      // middle half.
      int pw = 4, ph = 4;
      if (!JudgePicture::SizeOf(item.file, pw, ph)) pw = ph = 4;
      double darkest = 255, lightest = 0;
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
          const double x0 = JudgePicture::CellEdge(c, pw), x1 = JudgePicture::CellEdge(c + 1, pw);
          const double y0 = JudgePicture::CellEdge(r, ph), y1 = JudgePicture::CellEdge(r + 1, ph);
          const JudgeBox cell = {item.box.x + item.box.w * x0, item.box.y + item.box.h * y0, item.box.w * (x1 - x0),
                                 item.box.h * (y1 - y0)};
          const JudgeBox inner = {cell.x + cell.w / 4, cell.y + cell.h / 4, cell.w / 2, cell.h / 2};
          const PixelBox b = Mapped(map, inner, dpi);
          const PixelBox whole = Mapped(map, cell, dpi);
          seen[r][c] = (!item.clip || cell.Inside(*item.clip)) && whole.Width() >= kLeastCellPixels &&
                       whole.Height() >= kLeastCellPixels;
          means[r][c] = seen[r][c] ? MeanIn(side, b) : 255;
          if (seen[r][c]) darkest = std::min(darkest, means[r][c]), lightest = std::max(lightest, means[r][c]);
        }
      const double split = lightest - darkest >= 40 ? (darkest + lightest) / 2 : 128;
      // A picture printed at its size and upright is every language's
      // plain raster: its dark cells are dark and its light cells light,
      // not only darker than each other.
      const bool plain = map.scale >= 0.9 && map.turn == 0;
      std::string readCells, wanted;
      bool differs = false, judged = false;
      for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
          bool dark = seen[r][c] && means[r][c] < split;
          if (plain && seen[r][c] && JudgePicture::Dark(r, c) && means[r][c] >= 90) dark = false;
          if (plain && seen[r][c] && !JudgePicture::Dark(r, c) && means[r][c] <= 170) dark = true;
          readCells += !seen[r][c] ? '?' : dark ? '#' : '.';
          wanted += !seen[r][c] ? '?' : JudgePicture::Dark(r, c) ? '#' : '.';
          judged = judged || seen[r][c];
          differs = differs || (seen[r][c] && dark != JudgePicture::Dark(r, c));
        }
        if (r < 3) readCells += '/', wanted += '/';
      }
      if (judged && differs)
        faults.push_back(where + "the picture " + item.file + " at (" + Decimal(item.box.x, 0) + ", " + Decimal(item.box.y, 0) +
                         ") prints " + readCells + ", not " + wanted);
    }
  }
  // The watermark is looked for in a box at the page's centre: 48 points
  // a side, and on a page shrunk small (a scaled page in a cell of 9 or
  // 16) at least 20 pixels of the side each way, so that the box takes in
  // more of a thin face's strokes than the counters and gaps between them;
  // never past the band the thinnest watermark crosses the centre in (the
  // printer's "Confidential", 60 points each way). A page scaled past
  // its size prints only the part its paper's printable area holds (a
  // page at 200 % its top left quarter, cut at the centre): the watermark
  // is looked for only where the page prints.
  const double pixelsPerPoint = map.scale * dpi / 72.0;
  const double half = pixelsPerPoint > 0 ? std::clamp(10 / pixelsPerPoint, 24.0, 55.0) : 24.0;
  const JudgeBox centre = {width / 2 - half, height / 2 - half, 2 * half, 2 * half};
  const PixelBox b = Mapped(map, centre, dpi);
  if (watermark && b.Width() >= 4 && b.Height() >= 4 && printable(b) && (!prints || centre.Inside(*prints))) {
    const int gray = WatermarkGray(side, b, watermarkGray);
    const bool carries = gray * 20 >= b.Width() * b.Height();
    const bool clear = gray * 100 <= b.Width() * b.Height();
    if (*watermark && !carries) faults.push_back(where + "the watermark is missing");
    if (!*watermark && !clear) faults.push_back(where + "a watermark prints on it");
  }
}

namespace {

std::string Duplex(int d) { return d == 0 ? "none" : d == 1 ? "short" : "long"; }

// Ink of a clipped text or picture in pixels wholly outside its clip, at
// the fine resolution: where the model places the page.
void CheckClips(const JudgePage& page, const ModelPage& placed, const GrayRaster& fine, int dpi, const std::string& where,
                std::vector<std::string>& faults) {
  const double k = dpi / 72.0;
  for (const JudgeItem& item : page.items) {
    if (!item.clip || (item.kind != JudgeItem::Kind::kText && item.kind != JudgeItem::Kind::kPicture)) continue;
    const JudgeBox extent = item.kind == JudgeItem::Kind::kPicture
                                ? item.box
                                : JudgeBox{item.x - 0.2 * item.size, item.y - 1.1 * item.size,
                                           item.advance + 0.5 * item.size, 1.5 * item.size};
    const QuarterPoint c0 = placed.map.Apply(item.clip->x, item.clip->y);
    const QuarterPoint c1 = placed.map.Apply(item.clip->x + item.clip->w, item.clip->y + item.clip->h);
    const double cl = std::min(c0.x, c1.x) * k, cr = std::max(c0.x, c1.x) * k;
    const double ct = std::min(c0.y, c1.y) * k, cb = std::max(c0.y, c1.y) * k;
    const PixelBox e = Mapped(placed.map, extent, dpi);
    int outside = 0;
    for (int y = e.top; y < e.bottom; ++y)
      for (int x = e.left; x < e.right; ++x)
        if (fine.Dark(x, y) && (x + 1 <= cl || x >= cr || y + 1 <= ct || y >= cb)) ++outside;
    if (outside > 0)
      faults.push_back(where + std::to_string(outside) + " pixels at " + std::to_string(dpi) + " dpi ink outside the clip of " +
                       (item.kind == JudgeItem::Kind::kText ? "the text \"" + item.text + "\"" : "the picture " + item.file));
  }
}

// The fonts a job needs at most: one a font file for each block of 256
// codes its texts use (each character in the file that draws it), and the
// watermark's.
int FontsNeeded(const JudgeCase& c) {
  std::set<std::pair<std::string, int>> needed;
  for (const JudgePage& page : c.document.pages())
    for (const JudgeItem& item : page.items) {
      if (item.kind != JudgeItem::Kind::kText) continue;
      for (const uint32_t code : JudgeText::CodePoints(item.text)) {
        std::string face = JudgeText::FaceFile(item.font, code);
        if (face.empty()) face = item.font;
        needed.insert({face, static_cast<int>(code >> 8)});
        needed.insert({face, 0});
      }
    }
  return static_cast<int>(needed.size()) + (c.options.watermark != 0 ? 1 : 0);
}

}  // namespace

int SideReading::SideOf(const std::string& what) {
  return what.rfind("side ", 0) == 0 ? std::atoi(what.c_str() + 5) : 0;
}

QuarterMap SideReading::MapOf(const ReadMark& mark, double scale) {
  // (kX, kY) of the page lands on (x, y).
  const QuarterPoint anchor = QuarterMap::Turned(mark.turn, PageMark::kX * scale, PageMark::kY * scale);
  return {mark.turn, scale, mark.x - anchor.x, mark.y - anchor.y};
}

std::string SideReading::Summary(const std::vector<std::vector<ReadMark>>& marks) {
  std::string text;
  for (const auto& side : marks) text += (text.empty() ? "" : " ") + Word(side);
  return text;
}

ModelJob SideReading::AsRendered(const ModelJob& model, const JobRequests& requests) {
  // The interpreters make the copies a job asks for in its stream (not
  // those of its PJL header).
  ModelJob rendered = model;
  rendered.sides.clear();
  for (size_t i = 0; i < model.sides.size(); ++i) {
    const int copies = i < requests.sides.size() ? std::clamp(requests.sides[i].copies, 1, 9) : 1;
    for (int k = 0; k < copies; ++k) rendered.sides.push_back(model.sides[i]);
  }
  return rendered;
}

void SideReading::Check(const ModelJob& model, const JudgeCase& c, const PrintedJob& job, const JobRequests& requests,
                        int dpi, std::vector<JudgeFinding>& findings, bool readSides) {
  std::vector<std::string> faults;
  const ModelJob asRendered = AsRendered(model, requests);
  const std::vector<ModelSide>& rendered = asRendered.sides;
  const size_t n = job.sides.size(), m = rendered.size();
  if (n != m) faults.push_back("prints " + std::to_string(n) + " sides, not " + std::to_string(m));
  for (size_t i = 0; i < (readSides ? std::min(n, m) : 0); ++i) {
    const ModelSide& expected = rendered[i];
    const GrayRaster& side = job.sides[i];
    const std::string at = "side " + std::to_string(i + 1) + ": ";
    const double w = side.width * 72.0 / dpi, h = side.height * 72.0 / dpi;
    if (std::abs(w - expected.width) > 2 || std::abs(h - expected.height) > 2)
      faults.push_back(at + "the paper is " + Decimal(w, 0) + "x" + Decimal(h, 0) + " points, not " + Decimal(expected.width, 0) + "x" +
                       Decimal(expected.height, 0));
    // A side the model holds blank (padding, a back, a cover) carries no
    // ink at all: no page, no watermark, no mark of the printer's.
    if (expected.pages.empty()) {
      int ink = 0;
      for (uint8_t v : side.pixels) ink += v < 240 ? 1 : 0;
      if (ink > 2) faults.push_back(at + "a blank side carries ink (" + std::to_string(ink) + " pixels)");
    }
    if (Numbers(job.marks[i], expected) != Numbers(expected)) {
      faults.push_back(at + "shows " + Word(job.marks[i]) + ", not " + Word(expected));
    }
    for (const ModelPage& p : expected.pages) {
      if (!p.markSeen) continue;
      const ReadMark* read = nullptr;
      const QuarterPoint anchor = p.map.Apply(PageMark::kX, PageMark::kY);
      for (const ReadMark& mark : job.marks[i])
        if (mark.number == p.number &&
            (read == nullptr || std::hypot(mark.x - anchor.x, mark.y - anchor.y) < std::hypot(read->x - anchor.x, read->y - anchor.y)))
          read = &mark;
      if (read == nullptr) continue;
      const std::string page = at + "page " + std::to_string(p.number) + " ";
      if (read->turn != p.map.turn)
        faults.push_back(page + "is turned " + std::to_string(read->turn) + ", not " + std::to_string(p.map.turn));
      if (std::abs(read->x - anchor.x) > 3.5 || std::abs(read->y - anchor.y) > 3.5)
        faults.push_back(page + "lands at (" + Decimal(read->x, 0) + ", " + Decimal(read->y, 0) + "), not (" + Decimal(anchor.x, 0) +
                         ", " + Decimal(anchor.y, 0) + ")");
      if (std::abs(read->scale - p.map.scale) > 0.06 * p.map.scale + 0.015)
        faults.push_back(page + "prints at " + Decimal(read->scale, 2) + ", not " + Decimal(p.map.scale, 2));
      if (p.number >= 1 && static_cast<size_t>(p.number) <= c.document.pages().size()) {
        CheckContent(c.document.pages()[p.number - 1], p, *read, side, dpi, page + ": ", model, faults);
        if (i < job.fineSides.size() && std::abs(read->x - anchor.x) <= 3.5 && std::abs(read->y - anchor.y) <= 3.5)
          CheckClips(c.document.pages()[p.number - 1], p, job.fineSides[i], c.clipDpi, page + ": ", faults);
      }
    }
  }
  // What the job asks of the printer.
  const int fonts = FontsNeeded(c);
  if (requests.fonts > fonts)
    faults.push_back("the job downloads " + std::to_string(requests.fonts) + " fonts, more than the " + std::to_string(fonts) +
                     " its faces need");
  if (requests.documentData == "Clean8Bit" && requests.binary)
    faults.push_back("the header says %%DocumentData: Clean8Bit, but the job carries binary bytes");
  if (!requests.problem.empty()) {
    faults.push_back(requests.problem);
  } else {
    bool twice = false;
    for (const SideRequest& s : requests.sides) twice = twice || (requests.pjlCopies > 1 && s.copies > 1);
    if (twice) faults.push_back("copies are asked twice: in the PJL header (" + std::to_string(requests.pjlCopies) + ") and in the stream");
    int made = 0;
    for (const SideRequest& side : requests.sides) made += std::clamp(side.copies, 1, 9);
    if (static_cast<size_t>(made) != n)
      faults.push_back("the job ends " + std::to_string(requests.sides.size()) + " sides, asking " + std::to_string(made) +
                       " in all, the interpreter renders " + std::to_string(n));
    const size_t m2 = model.sides.size();
    std::string readCopies, wantedCopies, readDuplex, wantedDuplex;
    bool copiesDiffer = false, duplexDiffers = false;
    for (size_t i = 0; i < std::min(requests.sides.size(), m2); ++i) {
      const int copies = requests.pjlCopies * requests.sides[i].copies;
      readCopies += " " + std::to_string(copies);
      wantedCopies += " " + std::to_string(model.sides[i].copies);
      copiesDiffer = copiesDiffer || copies != model.sides[i].copies;
      const bool front = model.sides[i].front;
      readDuplex += " " + (front ? Duplex(requests.sides[i].duplex) : std::string("."));
      wantedDuplex += " " + (front ? Duplex(model.sides[i].duplex) : std::string("."));
      duplexDiffers = duplexDiffers || (front && requests.sides[i].duplex != model.sides[i].duplex);
    }
    if (copiesDiffer) faults.push_back("the copies asked for each side are" + readCopies + ", not" + wantedCopies);
    if (duplexDiffers) faults.push_back("the duplex asked for each sheet is" + readDuplex + ", not" + wantedDuplex);
  }
  for (const std::string& f : faults) findings.push_back({job.language, f, SideOf(f)});
}

}  // namespace qvtest
