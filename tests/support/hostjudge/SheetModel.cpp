#include "support/hostjudge/SheetModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "support/hostjudge/JudgePaperPath.h"
#include "support/hostjudge/JudgeText.h"
#include "support/hostjudge/PageMark.h"

namespace qvtest {

namespace {

// The sample printer's papers at 600 dpi, portrait, with the unprintable
// strips along their long and short edges (tools/mkmodel.cpp); the other
// printer line whose margins are emulated leaves 200 pixels on every side.
// At 300 dpi every size and strip is half as many pixels. A custom size
// has no strips (the model gives custom sizes no margins).
struct PaperSpec {
  int id;
  int width, height;
  int longEdges, shortEdges;
};
constexpr PaperSpec kPapers[] = {{1, 5100, 6600, 150, 120}, {6, 5100, 8400, 150, 120}, {23, 4960, 7016, 142, 118}};
constexpr int kEmulatedMargin = 200;
constexpr int kCustomPaper = 16384;

// The job's media: its resolution, its custom size and whether the margins
// of the other line are emulated.
struct Media {
  int dpi = 600;
  bool emulated = false;
  PaperSpec custom{kCustomPaper, 0, 0, 0, 0};

  explicit Media(const JudgeOptions& o) : dpi(o.JobResolution()), emulated(o.emulateMargins) {
    // Tenths of a millimetre to ten-thousandths of an inch (nearest), then
    // to pixels (truncated), as the custom-size builder makes its sheet.
    const auto pixels = [&](int tenths) {
      const long long inch = (static_cast<long long>(tenths) * 10000 + 127) / 254;
      return static_cast<int>(inch * dpi / 10000);
    };
    if (o.devmodePaper == 256) custom = {kCustomPaper, pixels(o.paperWidth), pixels(o.paperLength), 0, 0};
  }
  // The printer's own media, for what the emulation maps to.
  Media Native() const {
    Media m = *this;
    m.emulated = false;
    return m;
  }
  double PxPerPoint() const { return dpi / 72.0; }
  PaperSpec Spec(int id) const {
    if (id == kCustomPaper) return custom;
    for (const PaperSpec& p : kPapers)
      if (p.id == id) {
        const int k = 600 / dpi;
        return {p.id, p.width / k, p.height / k, p.longEdges / k, p.shortEdges / k};
      }
    return Spec(1);
  }
  int Margin() const { return kEmulatedMargin * dpi / 600; }
};

int PaperId(const std::string& name) {
  if (name == "Legal") return 6;
  if (name == "A4") return 23;
  return 1;
}

bool Across(int orientation) { return orientation == 90 || orientation == 270; }

struct Medium {
  int paper = 1;
  int orientation = 0;
  int w = 0, h = 0;
  int ox = 0, oy = 0;
  int ex = 0, ey = 0;
  std::string type;
};

Medium MediumOf(int paper, int orientation, const Media& media) {
  const PaperSpec p = media.Spec(paper);
  Medium m;
  m.paper = paper;
  m.orientation = ((orientation % 360) + 360) % 360;
  // Custom sizes come from the custom-size builder, not from a media pool.
  const bool emulated = media.emulated && paper != kCustomPaper;
  int mx = emulated ? media.Margin() : p.longEdges, my = emulated ? media.Margin() : p.shortEdges;
  m.w = p.width, m.h = p.height;
  if (Across(m.orientation)) std::swap(m.w, m.h), std::swap(mx, my);
  m.ox = mx, m.oy = my;
  m.ex = m.w - 2 * mx, m.ey = m.h - 2 * my;
  return m;
}

Medium Reoriented(const Medium& m, int orientation, const Media& media) {
  Medium r = MediumOf(m.paper, orientation, media);
  r.type = m.type;
  return r;
}

// One page of the document as it lies on a sheet being made.
struct Placed {
  int number = 0;
  QuarterMap map;  // page pixels (its own frame) to sheet pixels (the sheet's frame)
  bool watermark = false;
  double width = 0, height = 0;  // the page's own size, pixels
  double ox = 0, oy = 0;         // and its own printable origin
  double ex = 0, ey = 0;         // and extent
  double grown = 1;              // its own scale, when past its size
  // Fitted onto another paper: the part of the page that paper's printable
  // area holds, page pixels (n-up cuts the page there in its cell).
  std::optional<JudgeBox> fitted;
};

// A sheet side as one stage hands it to the next.
struct Sheet {
  Medium medium;
  std::vector<Placed> pages;
  int duplex = 0;  // settings' terms: 0 off, 1 short edge, 2 long edge
  int tray = 6;
  int copies = 1;
  std::string what;
};

// The DEVMODE's duplex as the binding edge of the paper: flipped on the
// page's vertical axis is the long edge of a portrait page and the short
// edge of a landscape one.
int DuplexSetting(int devmodeDuplex, bool landscape) {
  if (devmodeDuplex == 2) return landscape ? 1 : 2;
  if (devmodeDuplex == 3) return landscape ? 2 : 1;
  return 0;
}

int Trunc(double v) { return static_cast<int>(v); }

// The part of box `a` that box `b` holds (no width or height: none).
JudgeBox Intersection(const JudgeBox& a, const JudgeBox& b) {
  const double x = std::max(a.x, b.x), y = std::max(a.y, b.y);
  return {x, y, std::max(0.0, std::min(a.x + a.w, b.x + b.w) - x), std::max(0.0, std::min(a.y + a.h, b.y + b.h) - y)};
}

// ---- Several pages a sheet ----

struct Cell {
  int x, y, w, h;
};

struct Layout {
  int sheetOrientation = 0;
  Medium sheet;
  std::vector<Cell> cells;
};

// The grid of n cells on the document's medium, turned where the pages
// fill it better, as the n-up layout's rules define it.
Layout LayOut(int n, int order, const Medium& document, const Media& media) {
  constexpr int gap = 30;
  int rows = static_cast<int>(std::floor(std::sqrt(static_cast<double>(n))));
  while ((rows + 1) * (rows + 1) <= n) ++rows;
  while (rows * rows > n) --rows;
  const int p = rows;
  const int q = n / p + (n % p != 0 ? 1 : 0);
  const int sw = document.w, sh = document.h;
  const int left = document.ox, top = document.oy;
  const int right = sw - document.ex - document.ox, bottom = sh - document.ey - document.oy;
  const int w = sw - left - right, h = sh - top - bottom;
  const int a0 = sw * 1000 / sh;
  const long long c[4] = {
      static_cast<long long>(q) * (w + (1 - p) * gap) * 1000 / (static_cast<long long>(p) * (h + (1 - q) * gap)),
      static_cast<long long>(q) * (w + (1 - q) * gap) * 1000 / (static_cast<long long>(p) * (h + (1 - p) * gap)),
      static_cast<long long>(q) * (h + (1 - p) * gap) * 1000 / (static_cast<long long>(p) * (w + (1 - q) * gap)),
      static_cast<long long>(p) * (h + (1 - q) * gap) * 1000 / (static_cast<long long>(q) * (w + (1 - p) * gap))};
  int best = 0;
  for (int i = 1; i < 4; ++i)
    if (std::llabs(c[i] - a0) < std::llabs(c[best] - a0)) best = i;
  Layout layout;
  int gridRows = p, gridColumns = q;
  switch (best) {
    case 0: layout.sheetOrientation = document.orientation % 180; std::swap(gridRows, gridColumns); break;
    case 1: layout.sheetOrientation = document.orientation % 180; break;
    case 2: layout.sheetOrientation = 0; std::swap(gridRows, gridColumns); break;
    default: layout.sheetOrientation = 90; break;
  }
  layout.sheet = document.orientation != layout.sheetOrientation ? Reoriented(document, layout.sheetOrientation, media)
                                                                   : document;
  const Medium& s = layout.sheet;
  const int sl = s.ox, st = s.oy, sr = s.w - s.ex - s.ox, sb = s.h - s.ey - s.oy;
  const int cw = (s.w + gap * (1 - gridColumns) - sl - sr) / gridColumns - 4;
  const int ch = (s.h + gap * (1 - gridRows) - sb - st) / gridRows - 4;
  auto add = [&](int r, int col) { layout.cells.push_back({col * (cw + gap) + sl + 2, r * (ch + gap) + st + 2, cw, ch}); };
  switch (order) {
    case 1:
      for (int col = 0; col < gridColumns; ++col)
        for (int r = 0; r < gridRows; ++r) add(r, col);
      break;
    case 2:
      for (int r = 0; r < gridRows; ++r)
        for (int col = gridColumns - 1; col >= 0; --col) add(r, col);
      break;
    case 3:
      for (int col = gridColumns - 1; col >= 0; --col)
        for (int r = 0; r < gridRows; ++r) add(r, col);
      break;
    default:
      for (int r = 0; r < gridRows; ++r)
        for (int col = 0; col < gridColumns; ++col) add(r, col);
      break;
  }
  return layout;
}

// Where a page of the medium, turned by `turn` against the sheet, lands in
// the cell: its printable origin-relative pixels to the sheet's.
QuarterMap PlacePage(const Cell& cell, const Medium& page, int turn) {
  const int a = ((turn % 360) + 360) % 360;
  int x = cell.x, y = cell.y;
  double l = page.w, h = page.h;
  if (a == 90 || a == 270) std::swap(l, h);
  if (a == 90) y = cell.y + cell.h;
  if (a == 180) x = cell.x + cell.w, y = cell.y + cell.h;
  if (a == 270) x = cell.x + cell.w;
  const float s = std::min(static_cast<float>(cell.w / l), static_cast<float>(cell.h / h));
  const double dx = (cell.w - l * s) * 0.5, dyp = (cell.h - h * s) * 0.5, dyn = -dyp;
  const double ox = page.ox * s, oy = page.oy * s;
  switch (a) {
    case 90: x += Trunc(dx + oy), y += Trunc(dyn - ox); break;
    case 180: x -= Trunc(dx + ox), y += Trunc(dyn - oy); break;
    case 270: x -= Trunc(dx + oy), y += Trunc(dyp + ox); break;
    default: x += Trunc(dx + ox), y += Trunc(dyp + oy); break;
  }
  return {a, s, static_cast<double>(x), static_cast<double>(y)};
}

// The sheets of several pages: each page shrunk into its cell as it would
// print alone.
std::vector<Sheet> Impose(const std::vector<Sheet>& pages, int n, int order, const Medium& document, const Media& media) {
  const Layout layout = LayOut(n, order, document, media);
  std::vector<Sheet> sheets;
  int sheetOrientation = layout.sheetOrientation;
  for (size_t k = 0; k < pages.size(); ++k) {
    const Sheet& page = pages[k];
    const size_t at = k % static_cast<size_t>(n);
    if (at == 0) {
      const int v = page.medium.orientation;
      if (sheetOrientation == 90 && (v == 270 || v == 180)) sheetOrientation = 270;
      if (sheetOrientation == 0 && (v == 270 || v == 180)) sheetOrientation = 180;
      Sheet sheet;
      sheet.medium = Reoriented(document, sheetOrientation, media);
      sheet.medium.type = page.medium.type;
      sheet.tray = page.tray;
      sheet.duplex = page.duplex;
      // A sheet a quarter turn against the document binds on the pages'
      // other edge; a half turn keeps the edge (as the n-up filter does).
      if ((sheetOrientation - document.orientation + 360) % 180 != 0 && sheet.duplex != 0) sheet.duplex = 3 - sheet.duplex;
      sheets.push_back(sheet);
    }
    if (at >= layout.cells.size()) continue;
    const int turn = (page.medium.orientation - document.orientation + 360) % 360;
    const QuarterMap cell = PlacePage(layout.cells[at], page.medium, turn);
    const QuarterMap toCell = cell.After(QuarterMap::Shift(-page.medium.ox, -page.medium.oy));
    for (Placed placed : page.pages) {
      placed.map = toCell.After(placed.map);
      sheets.back().pages.push_back(placed);
    }
  }
  return sheets;
}

// ---- The stages ----

// Fit to another paper: the page on the target, centred, or scaled to fit
// its printable area into the target's.
QuarterMap FitMap(const Medium& target, const Medium& page, bool scaleToFit) {
  if (!scaleToFit) {
    const double x = (target.w - page.w) / 2 - target.ox + page.ox;
    const double y = (target.h - page.h) / 2 - target.oy + page.oy;
    return QuarterMap::Shift(x, y);
  }
  float s;
  int ox, oy;
  if (static_cast<long long>(target.ex) * page.ey > static_cast<long long>(target.ey) * page.ex) {
    s = static_cast<float>(target.ey) / static_cast<float>(page.ey);
    ox = std::min((target.w - Trunc(page.w * s)) >> 1, target.ex - Trunc(page.ex * s)) - Trunc(page.ox * s) + target.ox;
    oy = target.oy - Trunc(page.oy * s);
  } else {
    s = static_cast<float>(target.ex) / static_cast<float>(page.ex);
    ox = target.ox - Trunc(page.ox * s);
    oy = std::min((target.h - Trunc(page.h * s)) >> 1, target.ey - Trunc(page.ey * s)) - Trunc(page.oy * s) + target.oy;
  }
  // The filter's shift, with the page's own placement folded in, takes
  // the page's absolute pixels.
  return {0, s, static_cast<double>(ox), static_cast<double>(oy)};
}

// Margin emulation: the printable area of the other line's medium scaled
// into this printer's, never shifted into the margin it cannot print.
QuarterMap EmulationMap(const Medium& m, const Medium& native) {
  const int nx = std::max(native.ox, native.w - native.ex - native.ox);
  const int ny = std::max(native.oy, native.h - native.ey - native.oy);
  const int aw = m.ex, ah = m.ey;
  const int bw = native.w - 2 * nx, bh = native.h - 2 * ny;
  float s;
  int x, y;
  if (static_cast<long long>(aw) * bh < static_cast<long long>(ah) * bw) {
    s = static_cast<float>(bh) / static_cast<float>(ah);
    x = std::max(0, std::min((m.w - Trunc(m.w * s)) >> 1, bw - Trunc(aw * s))) - Trunc(m.ox * s) + nx;
    y = ny - Trunc(m.oy * s);
  } else {
    s = static_cast<float>(bw) / static_cast<float>(aw);
    x = nx - Trunc(m.ox * s);
    y = ny - Trunc(m.oy * s) + std::max(0, std::min((m.h - Trunc(m.h * s)) >> 1, bh - Trunc(ah * s)));
  }
  return {0, s, static_cast<double>(x), static_cast<double>(y)};
}

Sheet Blank(const Sheet& like, const std::string& what = "blank") {
  Sheet b = like;
  b.pages.clear();
  b.copies = 1;
  b.what = what;
  return b;
}

// Groups of sides that make one sheet: a side asking duplex takes the next
// as its back.
std::vector<std::vector<Sheet>> SheetsOf(const std::vector<Sheet>& sides) {
  std::vector<std::vector<Sheet>> sheets;
  for (size_t i = 0; i < sides.size(); ++i) {
    std::vector<Sheet> sheet = {sides[i]};
    if (sides[i].duplex != 0 && i + 1 < sides.size()) sheet.push_back(sides[++i]);
    sheets.push_back(sheet);
  }
  return sheets;
}

// From the sheet's frame (the side's orientation) to the upright side.
QuarterMap Upright(const Medium& m) {
  const double wp = Across(m.orientation) ? m.h : m.w, hp = Across(m.orientation) ? m.w : m.h;
  switch (m.orientation) {
    case 90: return QuarterMap{90, 1, 0, hp};
    case 180: return QuarterMap{180, 1, wp, hp};
    case 270: return QuarterMap{270, 1, wp, 0};
    default: return QuarterMap{};
  }
}

}  // namespace

ModelJob SheetModel::Expect(const JudgeDocument& document, const JudgeOptions& o) {
  const Media media(o);
  const double pxPerPoint = media.PxPerPoint();
  // The DEVMODE's duplex is an edge of the paper as its own orientation
  // field lies (the Basics page's half turn does not change the edge). It
  // is the duplex the driver takes: its duplex rule takes two-sided
  // printing off a paper the duplex unit does not take (a custom size under
  // 5 x 7.5 in), and such a job prints one-sided.
  const int duplex = DuplexSetting(o.DriverDuplex(), o.devmodeLandscape);
  const int jobPaper = o.devmodePaper == 256 ? kCustomPaper : PaperId(o.JobPaper());
  const int jobOrientation = o.JobOrientation();
  // The pages of the first sheet take the first tray and media type, the
  // others those of the rest when the first page differs.
  const int firstSheet = duplex != 0 && o.booklet == 0 ? 2 * std::max(1, o.nup) : 1;
  const auto rest = [&](size_t page) { return o.firstPage && static_cast<int>(page) >= firstSheet; };
  const auto typeOf = [&](size_t page) { return rest(page) ? o.RestType() : o.FirstType(); };
  const auto trayOf = [&](size_t page) {
    const int tray = rest(page) ? o.restTray : o.tray;
    return tray != 0 ? tray : 6;
  };
  // Letterhead through the duplex unit: the pages turned half a turn and
  // sent back to front (the paper path turns them over the letterhead).
  const bool letterheadTurn = o.FirstType() == "Letterhead" && duplex != 0 && !o.straightPath;
  // The alternative letterhead mode: a letterhead or preprinted page
  // printed alone on its sheet goes through the duplex unit with a blank
  // back. A booklet's sheets are printed on both sides already: its pages
  // get no blank backs.
  const auto letterheadBack = [&](size_t page) {
    const std::string type = typeOf(page);
    return o.altLetterhead && duplex == 0 && o.nup <= 1 && o.booklet == 0 &&
           (type == "Letterhead" || type == "Preprinted");
  };
  // The printer's manual duplex (the job's --manual-duplex) decides at the
  // document's start, on the first page's media type, what the duplex unit
  // cannot do: it takes the job over on the straight paper path and for
  // paper types the printer refuses (labels); the unit turns the sheets
  // otherwise, save those of a type it does not take (transparencies),
  // which print on one side.
  const int duplexAtManual = o.booklet != 0 ? 2 : duplex;
  const bool manualTakesOver = o.manualDuplex && duplexAtManual != 0 && (o.straightPath || o.FirstType() == "Labels");
  const bool oneSided = o.manualDuplex && duplexAtManual != 0 && !manualTakesOver && o.FirstType() == "Transparency";
  const bool manualPasses = manualTakesOver;
  // The order of the passes, from the first page's tray and the output bin
  // (the job's default bin is the top bin), among the trays and bins the
  // sample printer has installed. The
  // first pass sends the backs, last sheet first, or forward when neither
  // the tray nor the bin is one of the printer's; the second the fronts,
  // forward unless the bin stacks face up.
  const JudgePaperPath::Passes passOrder =
      JudgePaperPath::Sample().ChoosePasses(trayOf(0), o.outputBin != 0 ? o.outputBin : 1);
  const bool backsForward = passOrder.first == 2;
  const bool frontsBackward = passOrder.second == 1;

  // The pages, each on its own medium.
  std::vector<Sheet> sides;
  for (size_t i = 0; i < document.pages().size(); ++i) {
    const JudgePage& page = document.pages()[i];
    const std::optional<JudgePaper> paper = JudgeDocument::PaperOf(page.paper);
    const int id = page.paper.empty() || !paper ? jobPaper : PaperId(paper->name);
    // A page naming portrait or landscape in a job turned half a turn
    // stays turned (as the host and the driver keep it).
    const int halfTurn = jobOrientation == 180 || jobOrientation == 270 ? 180 : 0;
    const int orientation = page.orientation == "landscape" ? 90 + halfTurn
                            : page.orientation == "portrait" ? halfTurn
                                                             : jobOrientation;
    Sheet sheet;
    sheet.medium = MediumOf(id, orientation, media);
    sheet.medium.type = typeOf(i);
    sheet.duplex = duplex;
    sheet.tray = trayOf(i);
    Placed placed;
    placed.number = static_cast<int>(i + 1);
    placed.watermark = o.watermark == 1 || (o.watermark == 2 && i == 0);
    placed.width = sheet.medium.w, placed.height = sheet.medium.h;
    placed.ox = sheet.medium.ox, placed.oy = sheet.medium.oy;
    placed.ex = sheet.medium.ex, placed.ey = sheet.medium.ey;
    sheet.pages.push_back(placed);
    if (letterheadTurn) sheet.medium = Reoriented(sheet.medium, sheet.medium.orientation + 180, media);
    if (letterheadBack(i)) sheet.duplex = 2;
    sides.push_back(sheet);
    if (letterheadBack(i)) sides.push_back(Blank(sheet));
  }
  const Medium firstMedium = sides.empty() ? MediumOf(jobPaper, jobOrientation, media) : sides.front().medium;

  // Fit to another paper, then the page's own scale about its printable
  // corner.
  if (o.fitPaper != 0) {
    // A blank back (the alternative letterhead mode's) is the other side
    // of its page's sheet: on the target too.
    for (Sheet& s : sides) {
      if (s.medium.paper == o.fitPaper) continue;
      const Medium target = MediumOf(o.fitPaper, s.medium.orientation, media);
      const QuarterMap fit = FitMap(target, s.medium, o.fitScale != 0);
      for (Placed& p : s.pages) {
        p.map = fit.After(p.map);
        if (p.map.turn == 0 && p.map.scale > 0)
          p.fitted = JudgeBox{(target.ox - p.map.x) / p.map.scale, (target.oy - p.map.y) / p.map.scale,
                              target.ex / p.map.scale, target.ey / p.map.scale};
      }
      const std::string type = s.medium.type;
      s.medium = target;
      s.medium.type = type;
    }
  }
  if (o.scale != 100) {
    const double f = static_cast<float>(o.scale * 0.01f);
    for (Sheet& s : sides)
      for (Placed& p : s.pages) {
        const QuarterMap about =
            QuarterMap::Shift(p.ox, p.oy).After(QuarterMap::Scaled(f)).After(QuarterMap::Shift(-p.ox, -p.oy));
        p.map = p.map.After(about);
        if (f > 1) p.grown = f;
        if (p.fitted)
          p.fitted = JudgeBox{p.ox + (p.fitted->x - p.ox) / f, p.oy + (p.fitted->y - p.oy) / f, p.fitted->w / f,
                              p.fitted->h / f};
      }
  }

  // The document's medium: the first page's, or the fit's target.
  Medium documentMedium = firstMedium;
  if (o.fitPaper != 0) {
    documentMedium = MediumOf(o.fitPaper, firstMedium.orientation, media);
    documentMedium.type = firstMedium.type;
  }
  if (o.nup > 1) sides = Impose(sides, o.nup, o.nupOrder, documentMedium, media);

  // A booklet: the sheets padded to a multiple of four and laid two a side
  // in the order that folds, on the booklet's paper (Letter).
  if (o.booklet != 0 && !sides.empty()) {
    while (sides.size() % 4 != 0) sides.push_back(Blank(sides.front()));
    const size_t n = sides.size();
    // The cover sheet (pages 1, 2, n - 1 and n) is one sheet: fed from the
    // first page's tray on its media. When the second page's differ, the
    // sheet inside it (pages 3 and n - 2) takes the second page's.
    const Sheet cover = sides[0], inner = sides[1];
    const bool differ = inner.tray != cover.tray || inner.medium.type != cover.medium.type;
    for (size_t e = 1; e <= n; ++e) {
      Sheet& s = sides[e - 1];
      const Sheet* from = e <= 2 || e + 1 >= n ? &cover : differ && (e == 3 || e + 2 == n) ? &inner : nullptr;
      if (from != nullptr) s.tray = from->tray, s.medium.type = from->medium.type;
    }
    std::vector<std::pair<size_t, size_t>> pairs;  // entries from 1
    if (o.bookletOrder == 1) {
      for (size_t j = 0; j < n / 4; ++j) {
        const size_t a = n / 2 - 2 * j, b = n / 2 + 1 + 2 * j, c = n / 2 - 1 - 2 * j, d = n / 2 + 2 + 2 * j;
        if (o.booklet == 2) pairs.push_back({c, d}), pairs.push_back({b, a});
        else pairs.push_back({d, c}), pairs.push_back({a, b});
      }
    } else {
      for (size_t i = 0; i < n / 2; ++i) {
        const size_t f = i + 1, b = n - i;
        const bool even = i % 2 == 0;
        if ((o.booklet == 2) == even) pairs.push_back({f, b});
        else pairs.push_back({b, f});
      }
    }
    Medium target = MediumOf(1, documentMedium.orientation, media);
    target.type = documentMedium.type;
    std::vector<Sheet> ordered;
    for (const auto& [l, r] : pairs) {
      Sheet left = sides[l - 1], right = sides[r - 1];
      left.duplex = right.duplex = 2;
      ordered.push_back(left);
      ordered.push_back(right);
    }
    sides = Impose(ordered, 2, 0, target, media);
  }

  // Margins of another printer line brought into this printer's.
  if (o.emulateMargins || o.symmetricMargins) {
    for (Sheet& s : sides) {
      const Medium native = MediumOf(s.medium.paper, s.medium.orientation, media.Native());
      if (o.emulateMargins) {
        const QuarterMap e = EmulationMap(s.medium, native);
        for (Placed& p : s.pages) p.map = e.After(p.map);
      }
      const std::string type = s.medium.type;
      s.medium = native;
      s.medium.type = type;
    }
  }

  // The back cover, on a sheet of its own.
  if (o.backCover != 0 && !sides.empty()) {
    int counter = 0, lastPaper = 0, lastTray = 0;
    std::string lastType;
    for (const Sheet& s : sides) {
      ++counter;
      if (s.medium.paper != lastPaper) counter |= 1, lastPaper = s.medium.paper;
      if (s.medium.type != lastType) counter |= 1, lastType = s.medium.type;
      if (s.tray != lastTray) counter |= 1, lastTray = s.tray;
    }
    const int documentDuplex = o.booklet != 0 ? 2 : duplex;
    const Sheet last = sides.back();
    if ((counter & 1) != 0 && documentDuplex != 0) sides.push_back(Blank(last));
    // The cover comes from the first page's tray and media type, or from
    // the cover's own.
    Sheet cover = Blank(last, "back cover");
    cover.tray = o.backCover == 2 ? o.backCoverTray : sides.front().tray;
    cover.medium.type = o.backCover == 2 ? o.backCoverType : sides.front().medium.type;
    sides.push_back(cover);
  }

  // Copies: the driver's repeat each sheet (a lone front with a blank back
  // between its copies); the printer's are asked for each side.
  if (o.copies > 1) {
    if (o.driverCopies && !o.collate) {
      std::vector<Sheet> copied;
      for (const std::vector<Sheet>& sheet : SheetsOf(sides))
        for (int c = 0; c < o.copies; ++c) {
          for (const Sheet& s : sheet) copied.push_back(s);
          if (sheet.size() == 1 && sheet[0].duplex != 0 && c + 1 < o.copies) copied.push_back(Blank(sheet[0]));
        }
      sides = copied;
    } else if (!manualPasses || duplexAtManual == 0 || !o.collate) {
      // Uncollated, the printer makes each side's copies in a row, with
      // manual duplex too: each sheet's copies get their backs in the order
      // the fronts come back.
      for (Sheet& s : sides) s.copies = o.copies;
    }
  }

  // Transparencies the duplex unit does not take print on one side.
  if (oneSided)
    for (Sheet& s : sides) s.duplex = 0;

  // Manual duplex: the backs first, last sheet first and turned, a blank
  // back for an odd count; then the fronts. The printer is asked for no
  // duplex; the passes are sent once for each collated copy.
  const bool manual = manualPasses && !sides.empty();
  if (manual) {
    // The edge the sheets bind on decides whether their backs are turned:
    // sheets of several pages turned against the job (n-up, a booklet)
    // bind on the paper's other edge.
    const int documentDuplex = sides.front().duplex;
    std::vector<Sheet> entries = sides;
    for (Sheet& s : entries) s.duplex = 0;
    std::vector<Sheet> out;
    const int passes = o.copies > 1 && o.collate ? o.copies : 1;
    if (entries.size() == 1) {
      for (int c = 0; c < passes; ++c) out.push_back(entries[0]);
    } else {
      if (entries.size() % 2 != 0) {
        // The blank back of the last sheet: of its front's paper, and made
        // as often as its front.
        Sheet back = Blank(entries.back());
        back.copies = entries.back().copies;
        entries.push_back(back);
      }
      for (int c = 0; c < passes; ++c)
        for (size_t k = 0; k < entries.size() / 2; ++k) {
          const size_t e = backsForward ? 2 * (k + 1) : entries.size() - 2 * k;
          Sheet back = entries[e - 1];
          if (documentDuplex != 1) back.medium = Reoriented(back.medium, back.medium.orientation + 180, media);
          out.push_back(back);
        }
      const size_t backs = out.size();
      for (int c = 0; c < passes; ++c)
        for (size_t k = 0; k < entries.size() / 2; ++k)
          out.push_back(entries[frontsBackward ? entries.size() - 2 * k - 2 : 2 * k]);
      // Reverse order takes each pass by itself: the document break
      // between them sends the backs before the fronts come.
      if (o.reverse) {
        std::reverse(out.begin(), out.begin() + static_cast<long>(backs));
        std::reverse(out.begin() + static_cast<long>(backs), out.end());
      }
    }
    sides = out;
  }

  // Reverse order sends the sides whole, last side first. A duplex
  // document of an odd number of sides gets a blank back after its last
  // side, so that every sheet keeps its two sides and comes back side
  // first (face-up delivery); letterhead through the duplex unit reverses
  // its sides the same way.
  const bool duplexed = std::any_of(sides.begin(), sides.end(), [](const Sheet& s) { return s.duplex != 0; });
  // Letterhead reversed through the duplex unit: a second side whose tray,
  // or whose media type other than letterhead, differs from the side
  // before starts a sheet of its own (a blank goes before it).
  const bool letterheadMode = letterheadTurn && !manual && duplexed;
  if (letterheadMode) {
    std::vector<Sheet> spaced;
    int lastTray = 0;
    std::string lastType;
    for (const Sheet& s : sides) {
      const bool second = spaced.size() % 2 != 0;
      const bool newSheet = second && ((lastTray != 0 && s.tray != lastTray) ||
                                       (!s.medium.type.empty() && s.medium.type != "Letterhead" && s.medium.type != lastType));
      if (newSheet) spaced.push_back(Blank(spaced.back()));
      if (!s.medium.type.empty()) lastType = s.medium.type;
      lastTray = s.tray;
      spaced.push_back(s);
    }
    sides = spaced;
  }
  // Reversed, the sheets come back whole: the sides are the exact reverse
  // of the sides as they print forward, where a side that asks for duplex
  // without a next side that does too is a sheet by itself with an empty
  // back. That back is printed, so that reversed it comes first on its
  // sheet: the printer makes as many copies of it as of the side it backs.
  if (letterheadTurn || (o.reverse && duplexed && !manual)) {
    std::vector<Sheet> whole;
    for (size_t i = 0; i < sides.size(); ++i) {
      whole.push_back(sides[i]);
      if (sides[i].duplex == 0) continue;
      if (i + 1 < sides.size() && sides[i + 1].duplex != 0) {
        whole.push_back(sides[++i]);
        continue;
      }
      Sheet back = Blank(sides[i]);
      back.copies = sides[i].copies;
      whole.push_back(back);
    }
    sides = whole;
  }
  if (letterheadTurn || (o.reverse && !manual)) std::reverse(sides.begin(), sides.end());

  ModelJob job;
  job.watermarked = o.watermark != 0;
  // The printer's own watermarks print in their light shade.
  static const char* const kPrinterWatermarks[] = {"Confidential", "SAMPLE", "Draft"};
  for (const char* name : kPrinterWatermarks)
    if (o.watermarkText == name) job.watermarkGray = 224;
  bool nextIsBack = false;
  for (const Sheet& s : sides) {
    ModelSide side;
    const bool across = Across(s.medium.orientation);
    side.width = (across ? s.medium.h : s.medium.w) / pxPerPoint;
    side.height = (across ? s.medium.w : s.medium.h) / pxPerPoint;
    side.front = !nextIsBack;
    nextIsBack = side.front && s.duplex != 0;
    side.duplex = s.duplex;
    side.copies = s.copies;
    side.what = s.what;
    const QuarterMap upright = Upright(s.medium);
    for (const Placed& p : s.pages) {
      ModelPage page;
      page.number = p.number;
      page.watermark = p.watermark;
      page.width = p.width / pxPerPoint, page.height = p.height / pxPerPoint;
      if (p.grown > 1)
        page.prints = JudgeBox{p.ox / pxPerPoint, p.oy / pxPerPoint, p.ex / p.grown / pxPerPoint,
                               p.ey / p.grown / pxPerPoint};
      if (p.fitted && (o.nup > 1 || o.booklet != 0)) {
        const JudgeBox fitted{p.fitted->x / pxPerPoint, p.fitted->y / pxPerPoint, p.fitted->w / pxPerPoint,
                              p.fitted->h / pxPerPoint};
        page.prints = page.prints ? Intersection(*page.prints, fitted) : fitted;
      }
      // In its cell a page is cut at its own printable area: a page
      // narrower than its mark (a custom size) loses the mark's end.
      if (o.nup > 1 || o.booklet != 0) {
        const JudgeBox own{p.ox / pxPerPoint, p.oy / pxPerPoint, p.ex / pxPerPoint, p.ey / pxPerPoint};
        page.prints = page.prints ? Intersection(*page.prints, own) : own;
      }
      page.map = QuarterMap::Scaled(1 / pxPerPoint).After(upright).After(p.map).After(QuarterMap::Scaled(pxPerPoint));
      // A mark outside what the printer prints is cut off (the printable
      // strips are at least 14 points wide on every paper of the printer;
      // a custom size has none).
      const double strip = s.medium.paper == kCustomPaper ? 0 : 14;
      const QuarterPoint a = page.map.Apply(PageMark::kX - 2, PageMark::kY - 2);
      const QuarterPoint b = page.map.Apply(PageMark::kArrowX + PageMark::kArrowLength + 2, PageMark::kY + PageMark::kAnchor + 2);
      // A mark shrunk below an anchor of 6 points (8 pixels at 100 dpi)
      // is too small to read for sure.
      const bool readable = page.map.scale * PageMark::kAnchor >= 6;
      page.markSeen = readable && std::min(a.x, b.x) >= strip && std::max(a.x, b.x) <= side.width - strip &&
                      std::min(a.y, b.y) >= strip && std::max(a.y, b.y) <= side.height - strip;
      page.markCut = !page.markSeen && std::max(a.x, b.x) > strip && std::min(a.x, b.x) < side.width - strip &&
                     std::max(a.y, b.y) > strip && std::min(a.y, b.y) < side.height - strip;
      // The watermark, drawn over the page, hides what of the mark it
      // covers: a mark it reaches may be read or not.
      const JudgeBox markBox{PageMark::kX - 2, PageMark::kY - 2,
                             PageMark::kArrowX + PageMark::kArrowLength - PageMark::kX + 4, PageMark::kAnchor + 4};
      if (page.watermark && page.markSeen && WatermarkReaches(o, page.width, page.height, markBox)) {
        page.markSeen = false;
        page.markCut = true;
      }
      // A page cut in its cell at its own printable area loses the part of
      // its mark outside it.
      if (page.prints) {
        if (!markBox.Inside(*page.prints)) {
          const JudgeBox held = Intersection(markBox, *page.prints);
          page.markCut = page.markCut || (page.markSeen && held.w > 0 && held.h > 0);
          page.markSeen = false;
        }
      }
      side.pages.push_back(page);
    }
    job.sides.push_back(side);
  }
  return job;
}

bool SheetModel::WatermarkReaches(const JudgeOptions& o, double w, double h, const JudgeBox& box) {
  if (o.watermark == 0) return false;
  static const std::pair<const char*, double> kPrinterWatermarks[] = {{"Confidential", 90}, {"SAMPLE", 140}, {"Draft", 220}};
  double size = 72, degrees = 45;
  for (const auto& [name, points] : kPrinterWatermarks)
    if (o.watermarkText == name) size = points, degrees = 0;
  const double length = 1.1 * JudgeText::Advance("Arial", o.watermarkText, size);
  // Page points, y down: the baseline runs along (cos a, -sin a), "below"
  // it is (sin a, cos a).
  const double a = degrees * 3.14159265358979323846 / 180;
  const double along[2] = {std::cos(a), -std::sin(a)}, below[2] = {std::sin(a), std::cos(a)};
  const double start[2] = {w / 2 - along[0] * length / 2 + below[0] * size / 3,
                           h / 2 - along[1] * length / 2 + below[1] * size / 3};
  double band[4][2];
  const double ts[4] = {0, length, length, 0}, us[4] = {-0.8 * size, -0.8 * size, 0.25 * size, 0.25 * size};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 2; ++k) band[i][k] = start[k] + along[k] * ts[i] + below[k] * us[i];
  const double corners[4][2] = {{box.x, box.y}, {box.x + box.w, box.y}, {box.x + box.w, box.y + box.h}, {box.x, box.y + box.h}};
  // Two convex quadrilaterals meet unless one of their edges' directions
  // separates them.
  const double axes[4][2] = {{1, 0}, {0, 1}, {along[0], along[1]}, {below[0], below[1]}};
  for (const auto& axis : axes) {
    double lowBand = 1e18, highBand = -1e18, lowBox = 1e18, highBox = -1e18;
    for (int i = 0; i < 4; ++i) {
      const double p = band[i][0] * axis[0] + band[i][1] * axis[1], q = corners[i][0] * axis[0] + corners[i][1] * axis[1];
      lowBand = std::min(lowBand, p), highBand = std::max(highBand, p);
      lowBox = std::min(lowBox, q), highBox = std::max(highBox, q);
    }
    if (highBand < lowBox || highBox < lowBand) return false;
  }
  return true;
}

std::string SheetModel::Summary(const ModelJob& job) {
  std::string text;
  for (const ModelSide& side : job.sides) text += (text.empty() ? "" : " ") + Word(side);
  return text;
}

std::string SheetModel::Word(const ModelSide& side) {
  // In the order a reader meets the marks: top to bottom, left to right.
  std::vector<const ModelPage*> pages;
  for (const ModelPage& p : side.pages)
    if (p.markSeen) pages.push_back(&p);
  std::sort(pages.begin(), pages.end(), [](const ModelPage* l, const ModelPage* r) {
    const QuarterPoint a = l->map.Apply(PageMark::kX, PageMark::kY), b = r->map.Apply(PageMark::kX, PageMark::kY);
    return std::abs(a.y - b.y) > 4 ? a.y < b.y : a.x < b.x;
  });
  std::string one;
  for (const ModelPage* p : pages) {
    if (!one.empty()) one += "+";
    one += std::to_string(p->number);
    if (p->map.turn != 0) one += "@" + std::to_string(p->map.turn);
  }
  return one.empty() ? "0" : one;
}

}  // namespace qvtest
