// What a user gets on paper from `qvhost print`: a file of numbered pages
// printed with a job's settings, in each of the three printer languages,
// rendered by the interpreters (gpcl6 for PCL 5e and PCL XL, Ghostscript
// for PostScript) and read back sheet by sheet: how many sheets, which page
// each shows (and whether it is turned), the sheet's paper, where the page's
// reference mark lands and whether the watermark inked it. One row is one
// job; every row must give the same sheets in every language.
//
// Page n of a numbered file draws n black squares of 16 points, 24 points
// apart, in a row whose first square's top left corner is the reference
// mark at (72, 72) points from the page's top left corner. A sheet that
// holds several pages is read cell by cell: its pages carry the print
// judge's page mark (support/hostjudge/PageMark.h), a heading and a picture, and each
// cell is read for the pages whose marks say they lie whole in it, and
// for what each shows (its heading's first glyph, each cell of its
// picture), so that a page cut off by the sheet's edge or a picture
// printed as a black box does not pass for a page in place.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/shared/GrayRaster.h"
#include "support/shared/HostSandbox.h"
#include "support/shared/Judge.h"
#include "support/hostjudge/JudgeDocument.h"
#include "support/hostjudge/PageMark.h"
#include "support/shared/PclInterpreter.h"
#include "support/shared/PostScriptInterpreter.h"
#include "support/hostjudge/SideReading.h"

namespace fs = std::filesystem;

namespace {

// Sheets are read at this resolution: one pixel a point.
constexpr int kDpi = 72;

using qvtest::HostRun;
using qvtest::ReadText;

const fs::path& g_root = qvtest::HostSandbox::root;    // this program's scratch directory, unique to the process
const fs::path& g_state = qvtest::HostSandbox::state;  // the state with the installed printer
const HostRun& g_install = qvtest::HostSandbox::install;

HostRun Host(const std::vector<std::string>& args) { return qvtest::HostSandbox::Run(args); }

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new qvtest::HostSandbox("qvhost-sheets"));

// ---- The pages ----

// "page" lines of the file: one per page, e.g. "A4" or "Letter landscape",
// or "" for a bare line (the job's paper and orientation); pages beyond
// the list are Letter.
fs::path NumberedPages(const std::string& name, int count, const std::vector<std::string>& papers) {
  const fs::path file = g_root / (name + ".txt");
  std::ofstream out(file);
  for (int n = 1; n <= count; ++n) {
    const std::string paper = static_cast<size_t>(n - 1) < papers.size() ? papers[n - 1] : "Letter";
    out << "page" << (paper.empty() ? "" : " " + paper) << "\nbrush solid\n";
    for (int i = 0; i < n; ++i) out << "rectangle " << 72 + 24 * i << " 72 16 16\n";
  }
  return file;
}

// The marked pages of a row whose sheets hold several pages: the mark, a
// heading and a 1-bit picture (black and white, no gray for the watermark's
// reading to take).
qvtest::JudgeDocument MarkedPages(int count) {
  std::string text;
  for (int n = 1; n <= count; ++n)
    text += "page\ncolour 0 0 0\nbrush solid\ntext 72 170 Arial 36 Page " + std::to_string(n) +
            "\nimage 72 220 216 144 p-gray1-64x48.png\n";
  return qvtest::JudgeDocument::FromText(text);
}

fs::path WriteMarkedPages(const std::string& name, const qvtest::JudgeDocument& document) {
  const fs::path file = g_root / (name + ".txt");
  std::ofstream(file, std::ios::binary) << document.Text();
  for (const auto& [picture, bytes] : document.Pictures()) std::ofstream(g_root / picture, std::ios::binary) << bytes;
  return file;
}

// ---- Reading a sheet ----

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool Empty() const { return right < 0; }
};

// The dark blobs (8-connected) inside an area of the sheet and the box
// around their ink.
int Blobs(const qvtest::GrayPage& page, int left, int top, int right, int bottom, Box* ink) {
  std::vector<char> seen(static_cast<size_t>(page.width) * page.height, 0);
  int blobs = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      if (!page.Dark(x, y) || seen[static_cast<size_t>(y) * page.width + x]) continue;
      ++blobs;
      std::vector<std::pair<int, int>> stack = {{x, y}};
      seen[static_cast<size_t>(y) * page.width + x] = 1;
      while (!stack.empty()) {
        const auto [px, py] = stack.back();
        stack.pop_back();
        ink->left = std::min(ink->left, px), ink->right = std::max(ink->right, px);
        ink->top = std::min(ink->top, py), ink->bottom = std::max(ink->bottom, py);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = px + dx, ny = py + dy;
            if (nx < left || nx >= right || ny < top || ny >= bottom || !page.Dark(nx, ny)) continue;
            char& mark = seen[static_cast<size_t>(ny) * page.width + nx];
            if (mark == 0) {
              mark = 1;
              stack.emplace_back(nx, ny);
            }
          }
      }
    }
  return blobs;
}

// Ink that is neither paper nor the pages' black: the watermark's grey.
size_t GreyPixels(const qvtest::GrayPage& page) {
  size_t grey = 0;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) {
      const int v = page.At(x, y);
      grey += v > 60 && v < 235 ? 1 : 0;
    }
  return grey;
}

// A sheet rendered wider than high (a language that turns the page
// device for a landscape page) as the sheet is fed: turned a quarter
// clockwise, so that every language's sheet is read the same way up.
qvtest::GrayPage Upright(const qvtest::GrayPage& page) {
  if (page.width <= page.height) return page;
  std::string file = "P5\n" + std::to_string(page.height) + " " + std::to_string(page.width) + "\n255\n";
  const size_t header = file.size();
  file.resize(header + static_cast<size_t>(page.width) * page.height);
  for (int y = 0; y < page.width; ++y)
    for (int x = 0; x < page.height; ++x)
      file[header + static_cast<size_t>(y) * page.height + x] = static_cast<char>(page.At(page.width - 1 - y, x));
  return qvtest::GrayPage(file);
}

// The upright sheet as a landscape page on it is read: turned a quarter
// back.
qvtest::GrayPage Landscape(const qvtest::GrayPage& page) {
  std::string file = "P5\n" + std::to_string(page.height) + " " + std::to_string(page.width) + "\n255\n";
  const size_t header = file.size();
  file.resize(header + static_cast<size_t>(page.width) * page.height);
  for (int v = 0; v < page.width; ++v)
    for (int u = 0; u < page.height; ++u)
      file[header + static_cast<size_t>(v) * page.height + u] = static_cast<char>(page.At(v, page.height - 1 - u));
  return qvtest::GrayPage(file);
}

// What a sheet shows.
struct Sheet {
  std::string cells;  // the page of each cell: "3", "-3" turned, "0" blank, "1+2" for two cells
  int width = 0;      // points
  int height = 0;
  Box mark;           // the ink of the first cell, in points from the sheet's top left corner
  bool watermark = false;
};

// The cells of a sheet of `perSheet` pages as a person reads them: two a
// sheet on a turned sheet, the left half being the raster's lower half;
// four, the quadrants left to right, top to bottom. A page is turned when
// its ink lies in the lower half of its cell.
Sheet ReadSheet(const qvtest::GrayPage& rendered, int perSheet, bool landscape) {
  const qvtest::GrayPage page = landscape ? Landscape(Upright(rendered)) : Upright(rendered);
  Sheet sheet;
  sheet.width = static_cast<int>(std::lround(page.width * 72.0 / kDpi));
  sheet.height = static_cast<int>(std::lround(page.height * 72.0 / kDpi));
  const int w = page.width, h = page.height;
  std::vector<std::array<int, 4>> cells;
  if (perSheet == 2) cells = {{0, h / 2, w, h}, {0, 0, w, h / 2}};
  else if (perSheet == 4) cells = {{0, 0, w / 2, h / 2}, {w / 2, 0, w, h / 2}, {0, h / 2, w / 2, h}, {w / 2, h / 2, w, h}};
  else cells = {{0, 0, w, h}};
  for (size_t i = 0; i < cells.size(); ++i) {
    const auto [left, top, right, bottom] = cells[i];
    Box ink;
    const int n = Blobs(page, left, top, right, bottom, &ink);
    const bool turned = perSheet == 1 && n > 0 && ink.top > (top + bottom) / 2;
    if (i > 0) sheet.cells += "+";
    sheet.cells += std::to_string(turned ? -n : n);
    if (i == 0) sheet.mark = ink;
  }
  sheet.watermark = GreyPixels(page) > 200;
  return sheet;
}

// The cells of a sheet of marked pages: each cell lists the pages whose
// centres lie in it ("1.2" for two), a page whose drawing does not lie in
// its cell (cut off, or over another cell) with "!"; what each page shows is
// read where its mark says it landed, and what differs goes to `faults`.
Sheet ReadMarkedSheet(const qvtest::GrayPage& rendered, int perSheet, const qvtest::JudgeDocument& document,
                      int number, std::vector<std::string>& faults) {
  const qvtest::GrayRaster side = qvtest::GrayRaster::From(rendered).Upright();
  Sheet sheet;
  sheet.width = static_cast<int>(std::lround(side.width * 72.0 / kDpi));
  sheet.height = static_cast<int>(std::lround(side.height * 72.0 / kDpi));
  const double w = sheet.width, h = sheet.height;
  std::vector<std::array<double, 4>> cells;
  if (perSheet == 2) cells = {{0, h / 2, w, h}, {0, 0, w, h / 2}};
  else cells = {{0, 0, w / 2, h / 2}, {w / 2, 0, w, h / 2}, {0, h / 2, w / 2, h}, {w / 2, h / 2, w, h}};
  std::vector<std::vector<std::string>> held(cells.size());
  for (const qvtest::ReadMark& mark : qvtest::PageMarkReader::Read(side, kDpi)) {
    const qvtest::QuarterMap map = qvtest::SideReading::MapOf(mark, mark.scale);
    // What the page draws (its mark, heading and picture) must lie in the
    // cell that holds the page's centre.
    const qvtest::QuarterPoint a = map.Apply(30, 30), b = map.Apply(370, 370), centre = map.Apply(306, 396);
    for (size_t c = 0; c < cells.size(); ++c) {
      const auto [left, top, right, bottom] = cells[c];
      if (centre.x < left || centre.x >= right || centre.y < top || centre.y >= bottom) continue;
      const bool whole = std::min(a.x, b.x) >= left - 6 && std::max(a.x, b.x) <= right + 6 &&
                         std::min(a.y, b.y) >= top - 6 && std::max(a.y, b.y) <= bottom + 6;
      held[c].push_back(std::to_string(mark.number) + (whole ? "" : "!"));
    }
    if (mark.number >= 1 && static_cast<size_t>(mark.number) <= document.pages().size())
      qvtest::SideReading::CheckShows(document.pages()[mark.number - 1], map, 612, 792, std::nullopt, side, kDpi,
                                      "sheet " + std::to_string(number) + ", page " + std::to_string(mark.number) + ": ",
                                      faults);
  }
  for (size_t c = 0; c < held.size(); ++c) {
    std::sort(held[c].begin(), held[c].end());
    std::string cell;
    for (const std::string& page : held[c]) cell += (cell.empty() ? "" : ".") + page;
    sheet.cells += (c > 0 ? "+" : "") + (cell.empty() ? std::string("0") : cell);
  }
  size_t grey = 0;
  for (uint8_t v : side.pixels) grey += v > 60 && v < 235 ? 1 : 0;
  sheet.watermark = grey > 200;
  return sheet;
}

// ---- The rows ----

// The sheets that carry the watermark: none, every one, the first, or
// every sheet that shows a page (a blank side, whatever made it, stays
// clean).
enum class Mark { kNone, kEvery, kFirst, kPages };

struct Row {
  const char* name;
  int pages = 3;                      // numbered pages in the file
  std::vector<std::string> options;   // of qvhost print
  std::string sheets;                 // what each sheet shows, blank-separated
  int perSheet = 1;                   // pages a sheet: 2 and 4 are read by the pages' marks
  bool landscape = false;             // the sheets are read as landscape pages
  std::vector<std::string> papers;    // "page" lines of the file
  std::string paper = "612x792";      // every sheet's size in points, or one a sheet, blank-separated
  std::optional<std::pair<int, int>> mark = std::pair<int, int>{72, 72};  // first sheet's mark
  int markSize = 16;                  // the height in points of the first sheet's row of squares
  Mark watermark = Mark::kNone;
  // Languages in which the row does not print as it should yet, and why:
  // the row runs there and must still differ; one that agrees is
  // reported, so that the note is taken off.
  std::vector<std::pair<std::string, const char*>> open;
  // Text the job must hold in a language, e.g. its tray selection.
  std::vector<std::pair<std::string, std::string>> asks;
  // The command's notes on --set fields the driver took otherwise, whole.
  std::string said;
};

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string Join(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

// Prints the row's job in the language, renders it and says how the sheets
// differ from the row; empty when they agree.
std::vector<std::string> Differences(const Row& row, const std::string& language) {
  std::vector<std::string> faults;
  const std::string name = std::string(row.name) + "-" + language;
  const bool marked = row.perSheet > 1;
  const qvtest::JudgeDocument document = MarkedPages(row.pages);
  const fs::path pages = marked ? WriteMarkedPages(name, document) : NumberedPages(name, row.pages, row.papers);
  const fs::path out = g_root / (name + ".prn");
  std::vector<std::string> args = {"--state", g_state.string(), "print", "--page", pages.string(),
                                   "--language", language, "--out", out.string()};
  args.insert(args.end(), row.options.begin(), row.options.end());
  const HostRun r = Host(args);
  if (r.status != 0) return {"qvhost print exits " + std::to_string(r.status) + ": " + r.err};
  std::string said;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("--set ", 0) == 0) said += line + "\n";
  if (said != row.said) faults.push_back("the command says \"" + said + "\", not \"" + row.said + "\"");
  const std::string job = ReadText(out);
  for (const auto& [where, text] : row.asks)
    if (where == language && job.find(text) == std::string::npos) faults.push_back("the job does not ask \"" + text + "\"");
  const bool ps = language == "postscript";
  const qvtest::RenderedJob rendered =
      ps ? qvtest::RenderPostScript(qvtest::PostScriptInterpreter(), qvtest::UnwrapPostScriptJob(job), name, kDpi)
         : qvtest::RenderPcl(qvtest::PclInterpreter(), job, name, kDpi);
  if (rendered.status != 0) faults.push_back("the interpreter fails: " + rendered.errors);
  std::vector<Sheet> sheets;
  std::vector<std::string> shown, sizes;
  for (const qvtest::GrayPage& page : rendered.pages) {
    sheets.push_back(marked ? ReadMarkedSheet(page, row.perSheet, document, static_cast<int>(sheets.size() + 1), faults)
                            : ReadSheet(page, row.perSheet, row.landscape));
    shown.push_back(sheets.back().cells);
    sizes.push_back(std::to_string(sheets.back().width) + "x" + std::to_string(sheets.back().height));
  }
  if (Join(shown) != Join(Words(row.sheets)))
    faults.push_back("sheets show \"" + Join(shown) + "\", not \"" + Join(Words(row.sheets)) + "\"");
  std::vector<std::string> papers = Words(row.paper);
  if (papers.size() == 1) papers.assign(sheets.size(), papers[0]);
  // Sizes agree within a point (papers in millimetres round either way).
  bool sizesAgree = papers.size() == sizes.size();
  for (size_t i = 0; sizesAgree && i < sizes.size(); ++i) {
    int w = 0, h = 0, ew = 0, eh = 0;
    std::sscanf(sizes[i].c_str(), "%dx%d", &w, &h);
    std::sscanf(papers[i].c_str(), "%dx%d", &ew, &eh);
    sizesAgree = std::abs(w - ew) <= 1 && std::abs(h - eh) <= 1;
  }
  if (!sizesAgree) faults.push_back("sheets are " + Join(sizes) + " points, not " + Join(papers));
  if (row.mark && !sheets.empty()) {
    const Box& m = sheets[0].mark;
    const int x = static_cast<int>(std::lround(m.left * 72.0 / kDpi));
    const int y = static_cast<int>(std::lround(m.top * 72.0 / kDpi));
    const bool misplaced = m.Empty() || std::abs(x - row.mark->first) > 2 || std::abs(y - row.mark->second) > 2;
    const int h = static_cast<int>(std::lround((m.bottom - m.top + 1) * 72.0 / kDpi));
    if (!m.Empty() && std::abs(h - row.markSize) > 2)
      faults.push_back("the first sheet's squares are " + std::to_string(h) + " points high, not " +
                       std::to_string(row.markSize));
    if (misplaced)
      faults.push_back("the first sheet's mark is at (" + std::to_string(x) + ", " + std::to_string(y) +
                       ") points, not (" + std::to_string(row.mark->first) + ", " +
                       std::to_string(row.mark->second) + ")");
  }
  for (size_t i = 0; i < sheets.size(); ++i) {
    const bool shows = sheets[i].cells.find_first_of("123456789") != std::string::npos;
    const bool wanted = row.watermark == Mark::kEvery || (row.watermark == Mark::kFirst && i == 0) ||
                        (row.watermark == Mark::kPages && shows);
    if (sheets[i].watermark != wanted)
      faults.push_back("sheet " + std::to_string(i + 1) + (wanted ? " lacks the watermark" : " carries a watermark"));
  }
  return faults;
}

// Letter asked for by name: in the PJL header, and in PCL 5e's page size.
const std::vector<std::pair<std::string, std::string>> kLetterAsked = {{"pcl5e", "@PJL SET PAPER=LETTER"},
                                                                      {"pcl5e", "\x1b&l2A"},
                                                                      {"pclxl", "@PJL SET PAPER=LETTER"},
                                                                      {"postscript", "@PJL SET PAPER=LETTER"}};

const std::vector<std::string> kUncollated = {"--driver-copies", "--set", "copies=2", "--set", "collate=0"};
const std::vector<std::string> kManualDuplex = {"--manual-duplex", "--set", "duplex=2", "--set", "905=1"};

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Row kRows[] = {
    {.name = "plain", .sheets = "1 2 3"},
    {.name = "reverse", .options = {"--reverse"}, .sheets = "3 2 1", .mark = std::pair{72, 72}},
    {.name = "copies_uncollated", .options = kUncollated, .sheets = "1 1 2 2 3 3"},
    // Collated copies are the printer's: the job holds each page once.
    {.name = "copies_collated", .options = {"--driver-copies", "--set", "copies=2", "--set", "collate=1"},
     .sheets = "1 2 3"},
    {.name = "duplex", .options = {"--set", "duplex=2"}, .sheets = "1 2 3"},
    // Uncollated copies of a duplex job repeat sheets, not pages: the last
    // sheet's copies each have a blank back.
    {.name = "duplex_copies_uncollated", .options = With(kUncollated, {"--set", "duplex=2"}), .sheets = "1 2 1 2 3 0 3"},
    {.name = "duplex_copies_uncollated_even", .pages = 4, .options = With(kUncollated, {"--set", "duplex=2"}),
     .sheets = "1 2 1 2 3 4 3 4"},
    // The first pass prints the backs turned, and a blank back for the
    // odd count, last sheet first; then the fronts.
    {.name = "manual_duplex", .pages = 5, .options = kManualDuplex, .sheets = "0 -4 -2 1 3 5", .mark = std::nullopt},
    // A document of one page goes out once, whatever the passes: with the
    // sample printer's bins and trays, and with a bin and tray that turn
    // the passes about.
    {.name = "manual_duplex_one_page", .pages = 1, .options = kManualDuplex, .sheets = "1", .mark = std::nullopt},
    {.name = "manual_duplex_one_page_stacker", .pages = 1,
     .options = With(kManualDuplex, {"--set", "248=21", "--set", "258=3"}), .sheets = "1", .mark = std::nullopt},
    {.name = "manual_duplex_one_page_top_bin", .pages = 1,
     .options = With(kManualDuplex, {"--set", "248=1", "--set", "258=1"}), .sheets = "1", .mark = std::nullopt},
    // Several pages a sheet: each page whole in its cell, its heading and
    // its picture printed.
    {.name = "nup2", .pages = 4, .options = {"--nup", "2"}, .sheets = "1+2 3+4", .perSheet = 2,
     .mark = std::nullopt},
    {.name = "nup4", .pages = 5, .options = {"--nup", "4"}, .sheets = "1+2+3+4 5+0+0+0", .perSheet = 4,
     .mark = std::nullopt},
    // The page's scale keeps the page in its place: it is scaled about the
    // printable area's corner (18, 14.4) points, so the mark at (72, 72)
    // moves by the scale's part of its distance from there.
    {.name = "scale_99", .options = {"--set", "269=99"}, .sheets = "1 2 3", .mark = std::pair{71, 71}},
    {.name = "scale_50", .options = {"--set", "269=50"}, .sheets = "1 2 3", .mark = std::pair{45, 43},
     .markSize = 8},
    {.name = "scale_200", .options = {"--set", "269=200"}, .sheets = "1 2 3", .mark = std::pair{126, 130},
     .markSize = 34},  // the 16-point squares doubled, with their outline doubled too
    {.name = "back_cover", .options = {"--set", "920=1"}, .sheets = "1 2 3 0"},
    // Reverse order holds with copies and a back cover: the copies of the
    // back cover come first.
    {.name = "reverse_copies_back_cover", .options = With(kUncollated, {"--reverse", "--set", "920=1"}),
     .sheets = "0 0 3 3 2 2 1 1", .mark = std::nullopt},
    // A booklet's sheet, copied by the driver and reversed: the copies of
    // the sheet, last side first, so each sheet keeps its two sides and
    // comes back side first.
    {.name = "booklet_reverse_copies", .pages = 4, .options = With(kUncollated, {"--reverse", "--set", "279=1"}),
     .sheets = "2+3 4+1 2+3 4+1", .perSheet = 2, .mark = std::nullopt},

    // The back cover follows a booklet's sheet; reversed, it comes first.
    {.name = "booklet_back_cover", .pages = 4, .options = {"--set", "279=1", "--set", "920=1"},
     .sheets = "4+1 2+3 0+0", .perSheet = 2, .mark = std::nullopt},
    // Reversed, the back cover's sheet (with its blank back) comes first;
    // each sheet keeps its two sides, sent back side first as every
    // reversed duplex sheet is.
    {.name = "booklet_reverse_back_cover", .pages = 4, .options = {"--reverse", "--set", "279=1", "--set", "920=1"},
     .sheets = "0+0 0+0 2+3 4+1", .perSheet = 2, .mark = std::nullopt},
    {.name = "nup_reverse_back_cover", .pages = 5, .options = {"--nup", "4", "--reverse", "--set", "920=1"},
     .sheets = "0+0+0+0 5+0+0+0 1+2+3+4", .perSheet = 4, .mark = std::nullopt},
    // The driver's copies of a booklet repeat its sheet, and the back
    // cover, a sheet of its own, has a blank back between its copies.
    {.name = "booklet_copies_back_cover", .pages = 4,
     .options = With(kUncollated, {"--set", "279=1", "--set", "920=1"}),
     .sheets = "4+1 2+3 4+1 2+3 0+0 0+0 0+0", .perSheet = 2, .mark = std::nullopt},
    // The same with two pages on each of the booklet's pages: the first
    // side holds a blank page and pages 1 and 2, the second pages 3 and 4
    // and a blank page.
    {.name = "booklet_nup_copies_back_cover", .pages = 4,
     .options = With(kUncollated, {"--nup", "2", "--set", "279=1", "--set", "920=1"}),
     .sheets = "0+1.2 3.4+0 0+1.2 3.4+0 0+0 0+0 0+0", .perSheet = 2, .mark = std::nullopt},
    // The alternative letterhead mode with a booklet, with and without a
    // different first page: the booklet's sheet is printed on both sides
    // already, and no blank side follows a page.
    {.name = "alternative_letterhead_booklet", .pages = 4,
     .options = {"--set", "1212=1", "--set", "261=Letterhead", "--set", "262=Letterhead", "--set", "279=1"},
     .sheets = "4+1 2+3", .perSheet = 2, .mark = std::nullopt},
    {.name = "alternative_letterhead_booklet_first_page", .pages = 4,
     .options = {"--set", "1212=1", "--set", "261=Letterhead", "--set", "262=Letterhead", "--set", "279=1", "--set",
                 "264=1"},
     .sheets = "4+1 2+3", .perSheet = 2, .mark = std::nullopt},
    {.name = "watermark", .options = {"--watermark", "DRAFT"}, .sheets = "1 2 3", .watermark = Mark::kEvery},
    // Pages spooled by the filters keep their watermark.
    {.name = "watermark_reverse", .options = {"--watermark", "DRAFT", "--reverse"}, .sheets = "3 2 1",
     .watermark = Mark::kEvery},
    {.name = "watermark_copies", .options = With(kUncollated, {"--watermark", "DRAFT"}), .sheets = "1 1 2 2 3 3",
     .watermark = Mark::kEvery},
    {.name = "watermark_booklet", .pages = 4, .options = {"--watermark", "DRAFT", "--set", "279=1"},
     .sheets = "4+1 2+3", .perSheet = 2, .mark = std::nullopt, .watermark = Mark::kEvery},
    {.name = "watermark_first", .options = {"--watermark", "DRAFT,first"}, .sheets = "1 2 3",
     .watermark = Mark::kFirst},
    // Blank sides carry no watermark: the empty back of each page of the
    // alternative letterhead mode, reverse order's back of an odd last
    // side, the back cover (and its sheet's other side), manual duplex's
    // back of an odd count.
    {.name = "watermark_alternative_letterhead_backs",
     .options = {"--set", "1212=1", "--set", "261=Letterhead", "--set", "262=Letterhead", "--watermark", "QV"},
     .sheets = "1 0 2 0 3 0", .watermark = Mark::kPages},
    {.name = "watermark_alternative_letterhead_backs_first_page",
     .options = {"--set", "1212=1", "--set", "264=1", "--set", "261=Letterhead", "--set", "262=Plain", "--watermark",
                 "QV"},
     .sheets = "1 0 2 3", .watermark = Mark::kPages},
    {.name = "watermark_alternative_letterhead_backs_reverse",
     .options = {"--set", "1212=1", "--set", "261=Preprinted", "--set", "262=Preprinted", "--watermark", "QV",
                 "--reverse"},
     .sheets = "0 3 0 2 0 1", .mark = std::nullopt, .watermark = Mark::kPages},
    {.name = "watermark_reverse_duplex_odd_back", .options = {"--set", "duplex=2", "--watermark", "QV", "--reverse"},
     .sheets = "0 3 2 1", .mark = std::nullopt, .watermark = Mark::kPages},
    {.name = "watermark_back_cover", .options = {"--set", "920=1", "--watermark", "QV"}, .sheets = "1 2 3 0",
     .watermark = Mark::kPages},
    {.name = "watermark_booklet_back_cover", .pages = 4,
     .options = {"--set", "279=1", "--set", "920=1", "--watermark", "QV"}, .sheets = "4+1 2+3 0+0", .perSheet = 2,
     .mark = std::nullopt, .watermark = Mark::kPages},
    {.name = "watermark_manual_duplex_odd_back", .pages = 3, .options = With(kManualDuplex, {"--watermark", "QV"}),
     .sheets = "0 -2 1 3", .mark = std::nullopt, .watermark = Mark::kPages},
    // The alternative letterhead mode with a different first page, in
    // reverse order: the exact reverse of the forward sides. The first
    // page, printed alone, is a sheet by itself; each letterhead page has
    // its empty back, and no blank is added for the count of all sides.
    {.name = "alternative_letterhead_first_page_plain_reverse_two", .pages = 2,
     .options = {"--set", "1212=1", "--set", "264=1", "--set", "261=Plain", "--set", "262=Letterhead", "--reverse"},
     .sheets = "0 2 1", .mark = std::nullopt},
    {.name = "alternative_letterhead_first_page_plain_reverse_three",
     .options = {"--set", "1212=1", "--set", "264=1", "--set", "261=Plain", "--set", "262=Letterhead", "--reverse"},
     .sheets = "0 3 0 2 1", .mark = std::nullopt},
    {.name = "alternative_letterhead_first_page_plain_reverse_four", .pages = 4,
     .options = {"--set", "1212=1", "--set", "264=1", "--set", "261=Plain", "--set", "262=Letterhead", "--reverse"},
     .sheets = "0 4 0 3 0 2 1", .mark = std::nullopt},
    {.name = "alternative_letterhead_first_page_plain_preprinted_reverse",
     .options = {"--set", "1212=1", "--set", "264=1", "--set", "261=Plain", "--set", "262=Preprinted", "--reverse"},
     .sheets = "0 3 0 2 1", .mark = std::nullopt},
    {.name = "alternative_letterhead_first_page_bond_preprinted_reverse",
     .options = {"--set", "1212=1", "--set", "264=1", "--set", "261=Bond", "--set", "262=Preprinted", "--reverse"},
     .sheets = "0 3 0 2 1", .mark = std::nullopt},
    // The first page on letterhead and the rest plain: the forward sides
    // "1 0 2 3", reversed. With a back cover after letterhead pages the
    // cover asks for duplex as the page before it did, and its sheet's
    // empty back comes first.
    {.name = "alternative_letterhead_first_page_letterhead_reverse",
     .options = {"--set", "1212=1", "--set", "264=1", "--set", "261=Letterhead", "--set", "262=Plain", "--reverse"},
     .sheets = "3 2 0 1", .mark = std::nullopt},
    {.name = "alternative_letterhead_first_page_plain_reverse_back_cover",
     .options = {"--set", "1212=1", "--set", "264=1", "--set", "261=Plain", "--set", "262=Letterhead", "--set", "920=1",
                 "--reverse"},
     .sheets = "0 0 0 3 0 2 1", .mark = std::nullopt},
    {.name = "letterhead_duplex", .options = {"--media-type", "Letterhead", "--set", "duplex=2"}, .sheets = "0 -3 -2 -1",
     .mark = std::nullopt},
    {.name = "letterhead_simplex", .options = {"--media-type", "Letterhead", "--set", "duplex=1"},
     .sheets = "1 2 3"},
    // The paper source of settings made from a DEVMODE: the tray is asked
    // for in every language (Tray 2 is source 1, Tray 3 source 3).
    {.name = "paper_source_tray2", .options = {"--set", "dmDefaultSource=1"}, .sheets = "1 2 3",
     .asks = {{"pcl5e", "\x1b&l1H"}, {"pclxl", std::string("\xc0\x01\xf8\x26", 4)}, {"postscript", "/MediaPosition 1"}}},
    {.name = "paper_source_tray3", .options = {"--set", "dmDefaultSource=3"}, .sheets = "1 2 3",
     .asks = {{"pcl5e", "\x1b&l5H"}, {"pclxl", std::string("\xc0\x05\xf8\x26", 4)}, {"postscript", "/MediaPosition 5"}}},
    // Collated copies of the DEVMODE are the printer's, asked for once: the
    // interpreters, which leave PJL aside, print each page once.
    {.name = "copies_devmode_collated", .options = {"--set", "dmCopies=2", "--set", "dmCollate=1"},
     .sheets = "1 2 3", .asks = {{"pcl5e", "@PJL SET QTY=2"}, {"pclxl", "@PJL SET QTY=2"}, {"postscript", "@PJL SET QTY=2"}}},
    // Letterhead of settings made from a DEVMODE through the duplex unit:
    // back to front, every page turned, a blank keeping the count even.
    {.name = "letterhead_from_settings", .options = {"--set", "261=Letterhead", "--set", "262=Letterhead", "--set", "duplex=2"},
     .sheets = "0 -3 -2 -1", .mark = std::nullopt},
    // Each page on its own paper: A4 and Legal sheets, the mark measured
    // from their corner.
    {.name = "paper_a4_legal", .pages = 2, .sheets = "1 2", .papers = {"A4", "Legal"}, .paper = "595x842 612x1008"},
    // A paper that comes back after another is asked for again.
    {.name = "paper_a4_letter_a4", .pages = 3, .sheets = "1 2 3", .papers = {"A4", "Letter", "A4"},
     .paper = "595x842 612x792 595x842"},
    // The public fields of the DEVMODE reach the job as the module takes
    // them: dmScale is no field the driver takes, so the page prints at
    // full size and the command says so; the scale is the driver's own
    // scale setting. dmPrintQuality with dmYResolution is a resolution the
    // printer lists.
    {.name = "scale_devmode", .options = {"--set", "dmScale=50"}, .sheets = "1 2 3",
     .said = "--set dmScale=50: the driver does not take dmScale\n"},
    {.name = "scale_setting", .options = {"--set", "269=50"}, .sheets = "1 2 3", .mark = std::pair{45, 43},
     .markSize = 8},
    {.name = "resolution_devmode", .options = {"--set", "dmPrintQuality=300", "--set", "dmYResolution=300"},
     .sheets = "1 2 3",
     .asks = {{"pcl5e", "RESOLUTION=300"}, {"pclxl", "RESOLUTION=300"}, {"postscript", "RESOLUTION=300"}}},
    // Landscape pages, by name and by orientation alone: read with the
    // sheet turned, the mark at (72, 72) from its corner.
    {.name = "paper_landscape", .pages = 2, .sheets = "1 2", .landscape = true, .papers = {"Letter landscape", "landscape"},
     .paper = "792x612"},
    // The Basics page's "Rotate by 180 degrees", portrait and landscape,
    // on pages that take the job's paper and orientation: every page
    // turned half a turn on its Letter sheet, its mark where the turn
    // puts it, and the paper asked for by name (the pages had no medium:
    // PCL 5e printed no text, the pages landed off, the page size went
    // out as a custom size and no language asked for the paper).
    {.name = "rotated_portrait", .options = {"--set", "265=180"}, .sheets = "-1 -2 -3", .papers = {"", "", ""},
     .mark = std::pair{524, 704}, .asks = kLetterAsked},
    {.name = "rotated_landscape", .options = {"--set", "265=270"}, .sheets = "-1 -2 -3", .landscape = true,
     .papers = {"", "", ""}, .paper = "792x612", .mark = std::pair{704, 524}, .asks = kLetterAsked},
    // Pages that name their paper or orientation in a job so turned stay
    // turned, as an application's page whose DEVMODE asks for portrait or
    // landscape does (the page named "portrait" or "landscape" came out
    // upright).
    {.name = "rotated_portrait_named", .options = {"--set", "265=180"}, .sheets = "-1 -2 -3",
     .papers = {"Letter portrait", "portrait", "Letter"}, .mark = std::pair{524, 704}, .asks = kLetterAsked},
    {.name = "rotated_landscape_named", .options = {"--set", "265=270"}, .sheets = "-1 -2 -3", .landscape = true,
     .papers = {"Letter landscape", "landscape", "Letter"}, .paper = "792x612", .mark = std::pair{704, 524},
     .asks = kLetterAsked},
};

class PrintedSheets : public ::testing::TestWithParam<Row> {};

TEST_P(PrintedSheets, EveryLanguagePrintsTheRowsSheets) {
  ASSERT_EQ(g_install.status, 0) << g_install.out << g_install.err;
  QV_NEED_JUDGE(!qvtest::PclInterpreter().empty(), qvtest::kNoInterpreter);
  QV_NEED_JUDGE(!qvtest::PostScriptInterpreter().empty(), qvtest::kNoPostScriptInterpreter);
  const Row& row = GetParam();
  for (const std::string language : {"pcl5e", "pclxl", "postscript"}) {
    const std::vector<std::string> faults = Differences(row, language);
    const auto open = std::find_if(row.open.begin(), row.open.end(), [&](const auto& o) { return o.first == language; });
    if (open == row.open.end())
      for (const std::string& fault : faults) ADD_FAILURE() << language << ": " << fault;
    else if (faults.empty())
      ADD_FAILURE() << language << ": the row prints as it should now: take off its note (" << open->second << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, PrintedSheets, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// A DEVMODE an application hands over, two-sided, printed on letterhead:
// back to front with every page turned, as from the printer's own settings.
TEST(PrintedSheetsFromDevMode, LetterheadDuplexIsTurnedInEveryLanguage) {
  ASSERT_EQ(g_install.status, 0) << g_install.out << g_install.err;
  const fs::path devmode = g_root / "letterhead-duplex.dm";
  const HostRun made = Host({"--state", g_state.string(), "devmode", "--set", "dmDuplex=2", "--out", devmode.string()});
  ASSERT_EQ(made.status, 0) << made.err;
  const Row row = {.name = "letterhead_devmode",
                   .options = {"--in", devmode.string(), "--set", "261=Letterhead", "--set", "262=Letterhead"},
                   .sheets = "0 -3 -2 -1",
                   .mark = std::nullopt};
  for (const std::string language : {"pcl5e", "pclxl", "postscript"})
    for (const std::string& fault : Differences(row, language)) ADD_FAILURE() << language << ": " << fault;
}

// ---- Page files ----

// Prints a page file of the text in the language; the job goes to
// <name>.prn.
HostRun PrintText(const std::string& name, const std::string& text, const std::vector<std::string>& options = {}) {
  const fs::path file = g_root / (name + ".txt");
  std::ofstream(file, std::ios::binary) << text;
  std::vector<std::string> args = {"--state", g_state.string(), "print", "--page", file.string(),
                                   "--out", (g_root / (name + ".prn")).string()};
  args.insert(args.end(), options.begin(), options.end());
  return Host(args);
}

qvtest::RenderedJob Render(const std::string& name, const std::string& language) {
  const std::string job = ReadText(g_root / (name + ".prn"));
  if (language == "postscript")
    return qvtest::RenderPostScript(qvtest::PostScriptInterpreter(), qvtest::UnwrapPostScriptJob(job), name, kDpi);
  return qvtest::RenderPcl(qvtest::PclInterpreter(), job, name, kDpi);
}

// A 2 x 2 grey PNG, written from the format's definition.
void WritePng(const fs::path& path) {
  auto put32 = [](std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
  };
  auto chunk = [&](std::string& out, const char* type, const std::string& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    put32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
  };
  std::string png("\x89PNG\r\n\x1a\n", 8), header;
  put32(header, 2);
  put32(header, 2);
  header += std::string("\x08\x00\x00\x00\x00", 5);
  chunk(png, "IHDR", header);
  const std::string rows("\x00\x80\x80\x00\x80\x80", 6);
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
           static_cast<uLong>(rows.size()));
  packed.resize(size);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", "");
  std::ofstream(path, std::ios::binary) << png;
}

// Every call the help lists, in each of its forms, with its placeholders
// filled in, is a call the reader takes.
TEST(PageFiles, EveryCallTheHelpListsIsTakenByTheReader) {
  ASSERT_EQ(g_install.status, 0) << g_install.err;
  const HostRun help = Host({"print", "--help"});
  ASSERT_EQ(help.status, 0) << help.err;
  const fs::path png = g_root / "grey.png";
  WritePng(png);
  const std::map<std::string, std::string> filled = {
      {"X", "100"},    {"Y", "100"},   {"WIDTH", "50"},        {"HEIGHT", "40"}, {"RED", "10"},
      {"GREEN", "20"}, {"BLUE", "30"}, {"FONT", "Arial"},      {"SIZE", "12"},   {"TEXT...", "Hello"},
      {"[PAPER]", "A4"}, {"[portrait|landscape]", "landscape"}, {"FILE.png", png.string()}, {"...", ""}};
  std::istringstream lines(help.out.substr(help.out.find("Page files:")));
  int calls = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.size() < 3 || line.compare(0, 2, "  ") != 0 || !std::islower(static_cast<unsigned char>(line[2]))) continue;
    std::istringstream words(line.substr(0, 40));
    std::string call;
    words >> call;
    std::string form;
    std::vector<std::string> forms;
    for (std::string word; words >> word;) {
      if (word == "|") {
        forms.push_back(form);
        form.clear();
        continue;
      }
      const auto known = filled.find(word);
      form += " " + (known != filled.end() ? known->second : word);
    }
    forms.push_back(form);
    for (const std::string& arguments : forms) {
      SCOPED_TRACE(call + arguments);
      ++calls;
      const HostRun r = PrintText("help-call", "page\n" + call + arguments + "\nrectangle 72 72 10 10\n");
      EXPECT_EQ(r.status, 0) << r.err;
    }
  }
  EXPECT_GE(calls, 14) << help.out;
}

// Faults of a page file name the file once and the line; a byte-order
// mark is no call; a paper the printer lacks prints on its default paper
// and says so.
TEST(PageFiles, FaultsNameTheFileOnceAndTheLine) {
  ASSERT_EQ(g_install.status, 0) << g_install.err;
  struct Case {
    const char* name;
    std::string text;
    int status;
    std::string err;  // whole, "F" standing for the file's path
    std::string out;  // a line of the report
  } cases[] = {
      {"bom", "\xEF\xBB\xBFpage A4\nrectangle 72 72 10 10\n", 0, "", "Printed 1 page to "},
      {"no_paper", "page Letter\npage Foo\n", 2, "qvhost: F: line 2: \"Foo\" is no paper\n", ""},
      {"unknown_call", "page\nrect 72 72 10 10\n", 2, "qvhost: F: line 2: unknown drawing call \"rect\"\n", ""},
      {"lacking_paper", "page Letter\npage a3 landscape\n", 0, "",
       "Page 2: the printer has no a3 paper; the page is printed on Letter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string("fault-") + c.name;
    const HostRun r = PrintText(name, c.text);
    EXPECT_EQ(r.status, c.status) << r.err;
    std::string err = c.err;
    if (const size_t f = err.find(": F:"); f != std::string::npos) err.replace(f + 2, 1, (g_root / (name + ".txt")).string());
    EXPECT_EQ(r.err, err);
    if (!c.out.empty()) { EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out; }
  }
}

// A text prints under its own clip, never under the clip a graphic before
// it left: whole where no clip is set, cut to the clip's box where one is.
TEST(PageFiles, TextKeepsItsClipInEveryLanguage) {
  ASSERT_EQ(g_install.status, 0) << g_install.err;
  const std::string text =
      "page\n"
      "clip 400 400 100 100\n"
      "brush solid\n"
      "rectangle 400 400 50 50\n"
      "clip none\n"
      "text 72 100 Arial 24 HHHHHHHH\n"
      "clip 72 200 60 60\n"
      "text 72 240 Arial 36 HHHHHHHH\n"
      "clip none\n"
      "rectangle 72 300 60 20\n";
  for (const std::string language : {"pcl5e", "pclxl", "postscript"}) {
    SCOPED_TRACE(language);
    const std::string name = "text-clip-" + language;
    const HostRun r = PrintText(name, text, {"--language", language});
    ASSERT_EQ(r.status, 0) << r.err;
    const qvtest::RenderedJob rendered = Render(name, language);
    ASSERT_EQ(rendered.pages.size(), 1u) << rendered.errors;
    const qvtest::GrayPage& page = rendered.pages[0];
    // Measured from the frame from 72 to 132 points below them, as wide as
    // the second text's clip.
    Box free, clipped, frame;
    Blobs(page, 0, 70, page.width, 110, &free);      // the first text's line
    Blobs(page, 0, 190, page.width, 270, &clipped);  // the second's
    Blobs(page, 0, 290, page.width, 330, &frame);
    ASSERT_FALSE(frame.Empty()) << rendered.errors;
    ASSERT_FALSE(free.Empty()) << "the unclipped text is lost";
    EXPECT_NEAR(free.left, frame.left, 3);
    EXPECT_GT(free.right, frame.left + 100);  // 8 letters of 24 points
    ASSERT_FALSE(clipped.Empty()) << "the clipped text is lost";
    EXPECT_GE(clipped.left, frame.left - 1);
    EXPECT_LE(clipped.right, frame.right + 1);
  }
}

// ---- The DEVMODE's public fields ----

// The public fields an application sets reach the job as the driver takes
// them, in every language: dmScale, under any name and at any value, is no
// field the driver takes, so the page keeps its size (the mark's size says
// it) and the command says so; a resolution the printer lists is the
// job's; a value the printer cannot honour is taken as the driver's rule
// says, and the command says what it took.
TEST(DevModeFields, ReachTheJobAsTheDriverTakesThem) {
  ASSERT_EQ(g_install.status, 0) << g_install.out << g_install.err;
  QV_NEED_JUDGE(!qvtest::PclInterpreter().empty(), qvtest::kNoInterpreter);
  QV_NEED_JUDGE(!qvtest::PostScriptInterpreter().empty(), qvtest::kNoPostScriptInterpreter);
  struct Case {
    const char* name;
    std::vector<std::string> sets;
    int markSize;            // points
    const char* resolution;  // the job's PJL
    std::string said;        // the command's notes, whole
  } cases[] = {
      {"scale50", {"dmScale=50"}, 16, "RESOLUTION=600", "--set dmScale=50: the driver does not take dmScale\n"},
      {"scale_below_range", {"dmScale=10"}, 16, "RESOLUTION=600", "--set dmScale=10: the driver does not take dmScale\n"},
      {"scale_above_range", {"scale=900"}, 16, "RESOLUTION=600", "--set scale=900: the driver does not take dmScale\n"},
      {"resolution300", {"dmPrintQuality=300", "dmYResolution=300"}, 16, "RESOLUTION=300", ""},
      {"quality_draft", {"dmPrintQuality=draft"}, 16, "RESOLUTION=300", ""},
      {"resolution_unlisted", {"dmPrintQuality=1200", "dmYResolution=1200"}, 16, "RESOLUTION=600",
       "--set dmPrintQuality=1200: the driver takes dmPrintQuality 600\n"
       "--set dmYResolution=1200: the driver takes dmYResolution 600\n"},
      {"field_not_taken", {"dmTTOption=bitmap"}, 16, "RESOLUTION=600",
       "--set dmTTOption=bitmap: the driver does not take dmTTOption\n"},
  };
  const std::string page = "page\nbrush solid\nrectangle 72 72 16 16\n";
  for (const Case& c : cases)
    for (const std::string language : {"pcl5e", "pclxl", "postscript"}) {
      SCOPED_TRACE(std::string(c.name) + " " + language);
      const std::string name = std::string("devmode-") + c.name + "-" + language;
      std::vector<std::string> options = {"--language", language};
      for (const std::string& set : c.sets) options.insert(options.end(), {"--set", set});
      const HostRun r = PrintText(name, page, options);
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out.substr(0, r.out.find("Printed ")), c.said);
      EXPECT_NE(ReadText(g_root / (name + ".prn")).find(c.resolution), std::string::npos);
      const qvtest::RenderedJob rendered = Render(name, language);
      ASSERT_EQ(rendered.pages.size(), 1u) << rendered.errors;
      const qvtest::GrayPage& sheet = rendered.pages[0];
      Box mark;
      ASSERT_EQ(Blobs(sheet, 0, 0, sheet.width, sheet.height, &mark), 1);
      EXPECT_NEAR(mark.right - mark.left + 1, c.markSize, 2);
      EXPECT_NEAR(mark.bottom - mark.top + 1, c.markSize, 2);
    }
}

// ---- Pages turned half a turn ----

// The share of b's dark pixels that a's dark pixels, turned half a turn,
// meet within a pixel; 1 when b has none.
double TurnedInkShare(const qvtest::GrayPage& a, const qvtest::GrayPage& b) {
  int dark = 0, met = 0;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      if (b.At(x, y) >= 128) continue;
      ++dark;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) near = a.At(a.width - 1 - x + dx, a.height - 1 - y + dy) < 128;
      met += near ? 1 : 0;
    }
  return dark == 0 ? 1.0 : static_cast<double>(met) / dark;
}

// A job whose pages are turned half a turn (the Basics page's "Rotate by
// 180 degrees", with portrait or landscape) prints the sides of the job
// unturned, turned half a turn, with the page filters too: the same paper,
// each page's mark, heading and picture where the turn puts them, in
// every language. (Without a medium for the turned paper, PCL 5e printed
// no text and every language placed the pages by other margins.)
TEST(PagesTurnedHalfATurn, EverySideIsTheUnturnedSideTurned) {
  ASSERT_EQ(g_install.status, 0) << g_install.out << g_install.err;
  QV_NEED_JUDGE(!qvtest::PclInterpreter().empty(), qvtest::kNoInterpreter);
  QV_NEED_JUDGE(!qvtest::PostScriptInterpreter().empty(), qvtest::kNoPostScriptInterpreter);
  const fs::path pages = WriteMarkedPages("turned-half", MarkedPages(4));
  struct Case {
    const char* name;
    int degrees;  // the unturned orientation: 0 or 90
    std::vector<std::string> options;
  };
  const Case cases[] = {
      {"nup2", 0, {"--nup", "2"}},
      {"nup6", 90, {"--nup", "6"}},
      {"booklet", 0, {"--set", "279=1"}},
      {"letterhead_duplex_nup2", 90,
       {"--nup", "2", "--set", "duplex=2", "--set", "261=Letterhead", "--set", "262=Letterhead"}},
      {"watermark", 0, {"--watermark", "DRAFT"}},
      {"scale", 90, {"--set", "269=50"}},
      {"fit_legal", 0, {"--set", "270=1", "--set", "272=5", "--set", "271=1"}},
  };
  // The sides of the case in the language at the orientation; false (with
  // the failure said) when the job or its rendering fails.
  const auto print = [&](const Case& c, const std::string& language, int degrees,
                         std::vector<qvtest::GrayPage>* sides) {
    const std::string name = std::string("turned-") + c.name + "-" + std::to_string(degrees) + "-" + language;
    std::vector<std::string> args = {"--state", g_state.string(), "print", "--page", pages.string(), "--language",
                                     language, "--out", (g_root / (name + ".prn")).string(), "--set",
                                     "265=" + std::to_string(degrees)};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const HostRun r = Host(args);
    if (r.status != 0) {
      ADD_FAILURE() << name << ": " << r.err;
      return false;
    }
    qvtest::RenderedJob rendered = Render(name, language);
    if (rendered.status != 0) ADD_FAILURE() << name << ": " << rendered.errors;
    *sides = std::move(rendered.pages);
    return rendered.status == 0;
  };
  for (const Case& c : cases)
    for (const std::string language : {"pcl5e", "pclxl", "postscript"}) {
      const std::string what = std::string(c.name) + " at " + std::to_string(c.degrees) + ", " + language;
      std::vector<qvtest::GrayPage> unturned, halfTurned;
      if (!print(c, language, c.degrees, &unturned) || !print(c, language, c.degrees + 180, &halfTurned)) continue;
      EXPECT_EQ(halfTurned.size(), unturned.size()) << what << ": sides";
      for (size_t i = 0; i < std::min(unturned.size(), halfTurned.size()); ++i) {
        const qvtest::GrayPage &upright = unturned[i], &turned = halfTurned[i];
        const std::string side = what + ", side " + std::to_string(i + 1);
        if (turned.width != upright.width || turned.height != upright.height) {
          ADD_FAILURE() << side << ": " << turned.width << " x " << turned.height << " pixels, not " << upright.width
                        << " x " << upright.height;
          continue;
        }
        EXPECT_GE(TurnedInkShare(upright, turned), 0.98) << side << ": the turned side's ink where the turn puts it";
        EXPECT_GE(TurnedInkShare(turned, upright), 0.98) << side << ": the unturned side's ink on the turned side";
      }
    }
}

}  // namespace
