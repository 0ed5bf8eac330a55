// The generative print judge through `qvhost print`: documents and job
// options made from a seed, each printed in PCL 5e, PCL XL and PostScript,
// rendered by the interpreters and read back side by side against a model
// of the sheets the user asked for (support/hostjudge/PrintJudge.h). Every fixed row
// (a case kept because it once failed) runs on every build; then a number
// of generated cases from the run's seed (QV_JUDGE_SEED, printed with the
// shuffle seed; QV_JUDGE_CASES cases, QV_JUDGE_JOBS at a time). A generated
// case that fails is shrunk and printed ready to paste as a fixed row, and
// written with its pages, its findings and a picture of its sides to
// QV_JUDGE_OUT when that is set.
//
// A fault known today is named in the table below with the languages it
// shows in, the kinds of finding it makes and what in a case brings it
// out. A row marked with it must still show it in those languages (a
// marked row that prints right is reported, so that the mark is taken
// off); a finding no mark explains fails the row. A generated case whose
// findings are all explained by known faults that the case brings out is
// reported without failing the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/hostjudge/CaseShrinker.h"
#include "support/hostjudge/DecimalText.h"
#include "support/shared/HostSandbox.h"
#include "support/shared/JobRequests.h"
#include "support/shared/Judge.h"
#include "support/hostjudge/JudgeDocument.h"
#include "support/hostjudge/JudgeOptions.h"
#include "support/hostjudge/JudgePaperPath.h"
#include "support/hostjudge/JudgePicture.h"
#include "support/shared/JudgeRandom.h"
#include "support/hostjudge/JudgeText.h"
#include "support/shared/JudgeRunSettings.h"
#include "support/hostjudge/LanguageComparison.h"
#include "support/hostjudge/PageMark.h"
#include "support/shared/PostScriptInterpreter.h"
#include "support/hostjudge/PrintJudge.h"
#include "support/hostjudge/SheetModel.h"
#include "support/hostjudge/SideBySidePicture.h"

namespace {

namespace fs = std::filesystem;
using namespace qvtest;

// The generated cases a CI run judges: with the fixed rows about five and a
// half minutes of two cores in the sanitizer build (docs/CI.md). The
// generator's cases grew (documents up to 40 pages, copies up to 7): 8 of
// them take the processor time 12 took before.
constexpr int kCiCases = 8;
// Cases judged while shrinking one failing case, and the failing cases a
// run shrinks when it writes no folder (a test run: the rest are printed
// as they failed, so that a run with many findings ends in its time).
constexpr int kShrinkTries = 40;
constexpr int kShrunkInTestRun = 2;

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new HostSandbox("qvhost-judge"));

// ---- What a case holds ----

template <typename Test>
bool AnyItem(const JudgeCase& c, Test test) {
  for (const JudgePage& p : c.document.pages())
    for (const JudgeItem& i : p.items)
      if (test(i)) return true;
  return false;
}

bool Sheets(const JudgeCase& c) { return c.options.nup > 1 || c.options.booklet != 0; }

// A text with symbols, subscripts, superscripts, fractions or circles.
bool HasSymbols(const JudgeItem& i) {
  if (i.kind != JudgeItem::Kind::kText) return false;
  const std::vector<uint32_t> codes = JudgeText::CodePoints(i.text);
  return std::any_of(codes.begin(), codes.end(), [](uint32_t c) {
    return c >= 0x2000 || c == 0xB2 || c == 0xB3 || c == 0xB9 || (c >= 0xBC && c <= 0xBE);
  });
}

// A line whose coordinates reach far past the page.
bool HasLongLine(const JudgeItem& i) {
  std::istringstream words(i.lines);
  for (std::string w; words >> w;) {
    char* end = nullptr;
    const double v = std::strtod(w.c_str(), &end);
    if (end != w.c_str() && *end == '\0' && std::abs(v) > 1500) return true;
  }
  return false;
}

// A picture in colour.
bool ColourPicture(const JudgeItem& i) {
  if (i.kind != JudgeItem::Kind::kPicture) return false;
  for (const char* form : {"p-rgb", "p-palette8", "p-palette-trns", "p-hue8"})
    if (i.file.rfind(form, 0) == 0) return true;
  return false;
}

// Pages that a stage turns on their sheet: n-up, booklets, the Basics
// page's half turn, letterhead and the backs of manual duplex.
bool Turned(const JudgeCase& c) {
  return Sheets(c) || c.options.orientation >= 0 || c.options.manualDuplex || c.options.FirstType() == "Letterhead";
}

bool LetterheadType(const std::string& type) { return type == "Letterhead" || type == "Preprinted"; }

// ---- Faults known today ----

// A fault the judge finds is marked here until it is mended.
enum class Known {
};

struct KnownFault {
  Known id;
  const char* what;
  std::vector<std::string> languages;
  std::vector<std::string> kinds;  // the kinds of finding it makes (CaseShrinker::KindOf)
  std::function<bool(const JudgeCase&)> brings;  // whether a case can bring it out
};

const std::vector<std::string> kAll = {"pcl5e", "pclxl", "postscript"};
const std::vector<std::string> kSheetKinds = {"sides", "pages", "turn", "place", "scale", "text", "picture",
                                              "paper", "watermark", "copies", "duplex", "ink", "glyphs",
                                              "job-sides", "interpreter", "host"};

const std::vector<KnownFault>& KnownFaults() {
  static const std::vector<KnownFault> faults = {
  };
  return faults;
}

const KnownFault& Fault(Known id) {
  for (const KnownFault& f : KnownFaults())
    if (f.id == id) return f;
  return KnownFaults().front();
}

bool Covers(const KnownFault& fault, const JudgeFinding& finding) {
  const std::string kind = CaseShrinker::KindOf(finding);
  return std::find(fault.languages.begin(), fault.languages.end(), finding.language) != fault.languages.end() &&
         std::find(fault.kinds.begin(), fault.kinds.end(), kind) != fault.kinds.end();
}

// ---- The fixed rows ----

struct Row {
  const char* name;
  const char* pages = "";            // the page file without marks (each page gets its mark)
  std::vector<std::string> options = {};  // of qvhost print; "--devmode F=V" for the DEVMODE's fields
  const char* sides = "";                 // the model's sides (SheetModel::Summary)
  std::vector<Known> known = {};          // faults it shows today
  int clipDpi = 0;
};

std::string Pages(int count, const std::string& lines = "", const std::string& page = "page") {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    std::string body = lines;
    for (size_t at; (at = body.find("#N")) != std::string::npos;) body.replace(at, 2, std::to_string(i));
    text += page + "\n" + body;
  }
  return text;
}

// A page of the kind users print: a shape without an outline, a heading
// and a picture.
const std::string kShape = "pen none\ncolour 200 30 30\nbrush solid\nrectangle 450 120 60 40\n";
const std::string kTextAndPicture =
    kShape + "colour 0 0 0\nbrush solid\ntext 72 170 Arial 36 Page #N\nimage 72 220 216 144 p-rgb8-64x48.png\n";
const std::string kPicture = "image 72 160 216 144 p-gray8-48x32.png\n";
// A page number of 220 points and a frame beside it.
const std::string kNumber = "colour 0 0 0\nbrush solid\ntext 90 420 Arial 220 #N\nbrush none\npen 4\nrectangle 380 240 150 100\n";
// A letterhead page of the kinds users print (a shape, a picture, texts
// in two faces, clipped shapes and texts) after a plain page.
const char* const kLetterheadLegal =
    "page Letter\npen none\ncolour 128 128 128\nbrush solid\npolygon 555.5 564.3 386.4 587.3 414 489.8\n"
    "page portrait\nimage 46 110 139 74 p-rgb8-40x53.png\ncolour 40 40 40\nbrush solid\n"
    "text 200.9 119 \"Courier New\" 10 Quarterly report 2024\ncolour 40 40 40\nbrush none\n"
    "text 376.9 142.4 \"Courier New\" 36 Gr\xC3\xBC\xC3\x9F" "e \xC3\xA0\xC3\xA9\nbrush none\ncolour 255 200 0\npen 1.5\n"
    "ellipse 114.8 197 147.9 88.8\nclip 324.6 196 122.7 57.6\npen none\ncolour 120 0 0\nbrush solid\n"
    "ellipse 320.6 192 196.4 96\nclip 320.6 216 245.4 72\ncolour 120 0 0\nbrush solid\n"
    "text 320.6 225.2 \"Times New Roman\" 8 \xE2\x82\xAC 12 \xE2\x84\xA2 \xE2\x80\xA2 \xE2\x80\xA0 \xE2\x80\xB0 "
    "\xE2\x88\x9A \xE2\x88\x9E\nclip none\npen none\ncolour 200 30 30\nbrush solid\n"
    "polygon 535.6 348.4 179.1 382.8 52.9 336.2 347.7 303.6\nclip none\nimage 218.5 809 156 56 p-palette8-24x17.png\n";
// A face at three sizes.
const char* const kThreeSizes =
    "page\ncolour 0 0 0\nbrush solid\ntext 72 150 Arial 10 Size ten\ntext 72 200 Arial 20 Size twenty\n"
    "text 72 300 Arial 30 Size thirty\n";
// Symbols drawn with contours of off-curve points alone: a bullet,
// circles, and the counters of subscript digits.
const char* const kOffCurveSymbols =
    "page\ncolour 0 0 0\nbrush solid\ntext 40 240 \"DejaVu Serif\" 72 \xE2\x97\x8F \xE2\x8A\x95 \xE2\x8A\x97 "
    "\xE2\x8A\x99\ntext 40 400 \"DejaVu Serif\" 72 x\xE2\x82\x80 H\xE2\x82\x82O\n";
// Symbols a face has no glyph for, on the second page, in a sub-font of
// DejaVu Serif the first page defined (the suits) and in Arial's stand-in.
const char* const kMissingGlyphsAcrossPages =
    "page\ncolour 0 0 0\nbrush solid\ntext 46 142.4 \"DejaVu Serif\" 36 \xE2\x99\xA0 \xE2\x99\xA3\n"
    "page\ncolour 0 0 0\nbrush solid\ntext 46 142.4 \"DejaVu Serif\" 36 \xE2\x98\x85 \xE2\x99\xA5 \xE2\x9C\x93 "
    "\xE2\x98\x91\ntext 46 242.4 Arial 36 \xE2\x98\x85 \xE2\x9C\x93 \xE2\x86\x92 x\n";
// Symbols and composite accented letters of a face of 6,000 glyphs.
const char* const kLargeFaceSymbols =
    "page\ncolour 0 0 0\nbrush solid\ntext 46 142.4 \"DejaVu Sans\" 36 \xE2\x98\x85 \xE2\x98\x86 \xE2\x9C\x93 "
    "\xE2\x9C\x97 \xE2\x98\x90 \xE2\x98\x91 \xE2\x99\xA0\ntext 46 242.4 \"DejaVu Sans\" 36 \xC7\xBA \xC7\xBB "
    "\xE1\xB8\x97 \xE1\xB9\x8F \xC7\x96\n";
// Shapes filled and edged in dark colours, one after another, and a text.
const char* const kColourShapes =
    "page\npen none\ncolour 200 30 30\nbrush solid\nrectangle 72 100 100 60\ncolour 30 30 160\nbrush solid\n"
    "rectangle 200 100 100 60\ncolour 0 0 0\npen 4\nbrush none\nrectangle 330 100 100 60\ncolour 20 100 20\n"
    "brush solid\npen none\nellipse 72 200 100 60\ncolour 0 0 120\npen 4\ncolour 120 0 0\nbrush solid\n"
    "polygon 200 200 300 200 250 260\ncolour 0 0 0\nbrush solid\ntext 330 240 Arial 24 Shapes\n";
const std::vector<std::string> kManualDuplex = {"--manual-duplex", "--set", "dmDuplex=2", "--set", "905=1"};

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Row kRows[] = {
    // ---- Lines across a large text ----
    // A thin line drawn across a text on a turned side: where it leaves the
    // text's band at a slant, a pixel of difference across it moved its end
    // along the text by many, and PCL 5e's dithered line broke into specks
    // there; the judge read either as a glyph of the text (seed 523120's
    // case 371, "up to 1.9 points off"; seed 523119's case 2367, a glyph
    // "that the other lacks", on a 6-up sheet at 300 dpi).
    // ---- Large texts grid-fitted by the interpreter ----
    // The interpreter fits PCL 5e's soft-font outlines to its grid with the
    // font's instructions, and not PCL XL's, which carry the same: at 300
    // dpi DejaVu Sans Mono's "l" at 36 points starts 1.4 points before its
    // outline (seed 523119's case 1618). Large texts are looked at again
    // in PCL 5e's job without its fonts' hinting.
    {.name = "pcl5e_hinted_large_text",
     .pages = R"pages(page
colour 0 0 0
brush solid
text 307.4 174.8 "DejaVu Sans Mono" 72 ½ ¼ ¾
colour 120 0 0
brush solid
text 391 328.4 "DejaVu Sans Mono" 36 Quarterl
)pages",
     .sides = "1"},

    // A line across the top of a text that joins the breve of its "Й": the
    // joined patch started where the line crosses the text's band, which a
    // slant a pixel apart moves far along it, and the judge read it as a
    // glyph 1.9 points off (seed 530001's case 213, the page moved by
    // another line's margins). A page's lines are left out of the text's
    // glyphs in every language alike.
    {.name = "line_joining_a_breve_across_a_text",
     .pages = R"pages(page
colour 0 80 0
pen 2
polyline -3565.9 225.6 3843.4 700.6
colour 40 40 40
brush solid
text 46 516.2 Arial 48 aąaąeęeę éü Й
)pages",
     .options = {"--set", "711=1"},
     .sides = "1"},
    // A line along the bowl of the text's "р": the judge blanks the line's
    // ink, and what was left of the bowl past the line was a strip a pixel
    // wide in PostScript and none in PCL 5e, which it read as a glyph PCL
    // 5e lacks (seed 840001's case 1308, its side turned 180 degrees). The
    // same with a 3-point pen set on a line of its own, which holds for the
    // line as on the page: the judge read a fixed row's line with the
    // page's first pen, a point, and blanked a third of it.
    {.name = "line_along_a_bowl_through_a_text",
     .pages = R"pages(page
colour 120 0 0
polyline 190.7 110 227.7 1778.9 219.7 110
color 0 0 0
brush solid
text 46 131.6 Arial 24 Zürich Łódź Йорк
)pages",
     .options = {"--set", "711=1", "--set", "570=0"},
     .sides = "1"},
    {.name = "wide_line_along_a_bowl_through_a_text",
     .pages = R"pages(page
colour 120 0 0
pen 3
polyline 189.7 110 226.7 1778.9 218.7 110
color 0 0 0
brush solid
text 46 131.6 Arial 24 Zürich Łódź Йорк
)pages",
     .options = {"--set", "711=1", "--set", "570=0"},
     .sides = "1"},
    // A polygon's 4-point pen on a page scaled to 200 % at 300 dpi: PCL 5e
    // printed it a quarter as wide as PCL XL and PostScript (its pen widths
    // went out in the job's dots as if they were 600 dpi), 96.3 % of its
    // ink within 2 pixels of theirs (seed 530001's case 1111).
    {.name = "polygon_pen_on_a_page_scaled_200_at_300_dpi",
     .pages = R"pages(page Legal
colour 128 128 128
brush solid
colour 120 0 0
pen 4
polygon 263.4 484.8 179.5 497.2 105.1 490.5 77.6 472.1 127.8 455.2 253.7 461.3
)pages",
     .options = {"--devmode", "dmPrintQuality=300", "--devmode", "dmYResolution=300", "--set", "269=200"},
     .sides = "0"},
    {.name = "line_slanting_out_of_turned_text",
     .pages = R"pages(page portrait
colour 40 40 40
pen 0
polyline -3255.8 199.9 2896.8 732.7
color 120 0 0
brush solid
text 238.7 581.8 "DejaVu Serif" 72 → ⇒ ∑ ∫
)pages",
     .options = {"--set", "279=2"},
     .sides = "1@90 0"},
    {.name = "line_dithered_across_text_at_300_dpi",
     .pages = R"pages(page
page
color 0 80 0
pen 1
polyline 232.6 110 258.6 7404 266.6 187
colour 0 0 0
brush solid
text 46 404.8 "DejaVu Sans Mono" 72 Züric
page
pen none
colour 255 200 0
brush solid
rectangle 108.8 130.3 116.1 45.5
colour 128 128 128
brush solid
rectangle 52.6 148.2 109.5 28
colour 0 0 0
brush solid
rectangle 86 118.7 135.8 42.7
colour 120 0 0
brush solid
rectangle 78.2 147.4 78.9 29.4
clip 327.1 128.2 101.4 40.6
image 273 110 169 70 p-rgb-trns-12x16.png
clip none
colour 0 0 0
brush solid
text 46 231.2 "Courier New" 48 Съешь же Жи
colour 120 0 0
brush solid
text 381.3 195.2 "DejaVu Serif" 8 • ◦ ▪ ▫ ‣ ∙ ● ○
colour 0 0 128
pen 1
polyline 106.2 413.5 113.7 398.8
page landscape
colour 0 80 0
brush solid
text 46 174.8 "DejaVu Sans Mono" 72 Price Цена Τιμή
colour 120 0 0
brush solid
text 46 266.6 Arial 14 Quarterly report 2024
color 0 80 0
brush solid
text 232.4 266.6 "DejaVu Serif" 14 x₀ + y₁ = z₂ H₂O aₙ
pen none
colour 120 0 0
brush solid
polygon 711.2 344.5 639.2 370.9 578.1 331.9 596.6 271.4 672.2 257.9
pen none
colour 0 0 128
brush solid
rectangle 77.7 392.3 189.1 41.6
colour 20 140 40
brush solid
rectangle 74.9 411.3 189.1 26.2
colour 230 230 250
brush solid
rectangle 129.8 387.7 129.8 20.5
image 336.3 386 155 64 p-palette-trns-100x137.png
colour 230 230 250
pen 1
bezier 637.7 413.5 602.4 392.4 677.5 390.5 540.5 434.6
)pages",
     .options = {"--devmode", "dmPrintQuality=300", "--devmode", "dmYResolution=300", "--nup", "6,2,1"},
     .sides = "1@90+4@180+2@90+3@90"},

    // ---- Faults mended: PCL 5e's dither on turned pages ----
    // Pages turned half a turn: the backs of manual duplex on papers that
    // take another's place, and letterhead in duplex. PCL 5e dithered
    // their pictures from the turned page's corner, and its dots met other
    // thresholds than on an upright page (light grays read dark).
    {.name = "pcl5e_manual_duplex_a3",
     .pages = "page Tabloid\npage A3 portrait\nimage 299.4 110 213 151 p-gray8-16x12.png\nclip 50 325 72.6 51\npen none\n"
              "colour 128 128 128\nbrush solid\nellipse 46 321 116.1 85\n",
     .options = {"--set", "dmDuplex=2", "--manual-duplex", "--set", "905=1"}, .sides = "2@180 1"},
    {.name = "pcl5e_letterhead_duplex_legal", .pages = kLetterheadLegal,
     .options = {"--devmode", "dmPaperSize=5", "--set", "dmDuplex=2", "--media-type", "Letterhead"},
     .sides = "2@180 1@180"},

    // ---- Large texts ----
    // Capitals at 72 points, composite accented ones among them, and
    // symbols at 24: at 100 dpi the interpreter fits PCL 5e's glyph
    // outlines to the pixel grid (and not PCL XL's or PostScript's), which
    // widens their strokes by a pixel and joins neighbours; looked at
    // again at 300 dpi, every glyph stands where the others put it.
    {.name = "pcl5e_accented_capitals",
     .pages = "page\ncolour 0 0 0\nbrush solid\ntext 46 227.8 Arial 72 \xC4\x84\xC4\x86\xC5\x81\xC5\xB4\n", .sides = "1"},
    {.name = "pcl5e_capitals_touching",
     .pages = "page\ncolour 0 0 0\nbrush solid\ntext 46 227.8 Arial 72 WAVE\ntext 46 400 Arial 72 W\xC5\xB4W\n",
     .sides = "1"},
    {.name = "pcl5e_symbols",
     .pages = "page\ncolour 0 0 0\nbrush solid\ntext 46 249.6 \"Times New Roman\" 24 \xE2\x82\xAC 12 \xE2\x84\xA2 "
              "\xE2\x80\xA2 \xE2\x80\xA0 \xE2\x80\xB0 \xE2\x88\x9A\n",
     .sides = "1"},
    // A Cyrillic text that runs off the page: PCL 5e cuts it at its
    // logical page, in the strip a printer cannot print; what is judged
    // lies inside it.
    {.name = "pcl5e_cyrillic_to_the_edge",
     .pages = "page\ncolour 0 0 128\nbrush solid\ntext 318.6 142.4 \"DejaVu Sans\" 36 "
              "\xD0\xA1\xD1\x8A\xD0\xB5\xD1\x88\xD1\x8C \xD0\xB6\xD0\xB5 \xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C\n",
     .sides = "1"},

    // ---- The judge's own reading ----
    // A gray fill at the dark threshold, which one interpreter renders a
    // level darker than another: ink in both languages or in neither.
    {.name = "gray_at_the_threshold",
     .pages = "page\ncolour 128 128 128\nbrush solid\ncolour 0 0 0\npen 3\nrectangle 98.3 538.5 174.2 54\n",
     .sides = "1"},
    // A page scaled to 40 % in a 16-up cell: its mark too small to read,
    // the page is judged by what it shows.
    {.name = "nup16_scale40_small_mark", .pages = "page\n", .options = {"--nup", "16,1,0", "--set", "269=40"}, .sides = "0"},
    // Seed 523119's case 2284, the judge's reading, mended: on a 16-up
    // booklet side scaled to 25 % at 300 dpi a 14-point text prints 1.6
    // dots tall and the "+" of a 72-point one under a pixel wide. Read at
    // 100 dpi the PCL interpreter inks the pixels PCL 5e's glyphs touch
    // and Ghostscript leaves them out (94.5 % within 2 pixels); at 300 dpi
    // every language inks them within a dot of the others. A tiny text's
    // band is read from the side rendered at 600 dpi.
    {.name = "nup16_booklet_300dpi_text_1_6_dots_tall",
     .pages = R"pages(page
page Legal
colour 0 80 0
brush solid
text 46 117.2 "Times New Roman" 8 Quarterly report 2024
colour 40 40 40
brush solid
text 46 256.8 "DejaVu Sans" 72 x₀ +
clip 264.7 196 69 81.6
pen none
colour 20 140 40
brush solid
ellipse 260.7 192 110.5 136
clip none
colour 0 0 0
brush solid
text 46 501.6 "DejaVu Sans Mono" 14 Съешь же Жизнь
)pages",
     .options = {"--devmode", "dmPrintQuality=300", "--devmode", "dmYResolution=300", "--nup", "16,2,0", "--set", "279=1",
                 "--set", "288=1", "--set", "269=25"},
     .sides = "0 0"},

    // ---- Faults mended: the page filters in combination ----
    // Manual duplex with reverse order: every page prints once, each pass
    // reversed by itself (the backs turned, then the fronts).
    {.name = "manual_duplex_reverse", .options = With(kManualDuplex, {"--reverse"}),
     .sides = "2@180 4@180 6@180 5 3 1"},
    // Manual duplex with reverse order on a document too short for two
    // passes, or with copies: every page once for each copy, in one job.
    {.name = "manual_duplex_reverse_one_page", .pages = "page\n", .options = With(kManualDuplex, {"--reverse"}),
     .sides = "1"},
    {.name = "manual_duplex_reverse_two_pages", .options = With(kManualDuplex, {"--reverse"}), .sides = "2@180 1"},
    {.name = "manual_duplex_reverse_one_page_copies", .pages = "page\n",
     .options = With(kManualDuplex, {"--reverse", "--set", "dmCopies=2", "--set", "dmCollate=1"}), .sides = "1 1"},
    {.name = "manual_duplex_reverse_three_copies",
     .options = With(kManualDuplex, {"--reverse", "--set", "dmCopies=2", "--set", "dmCollate=1"}),
     .sides = "2@180 0 2@180 0 3 1 3 1"},
    // The driver's uncollated copies of an n-up sheet in duplex, reversed:
    // three lone fronts, each with its blank back, last side first (the
    // copy filter's whole job reached the reverse filter as one page).
    {.name = "reverse_driver_copies_duplex", .pages = "page\n",
     .options = {"--nup", "6,3,0", "--reverse", "--set", "dmCopies=3", "--set", "dmCollate=0", "--set", "dmDuplex=3",
                 "--driver-copies"},
     .sides = "0 1@90 0 1@90 0 1@90"},
    // The driver's uncollated copies of an odd number of duplex n-up
    // sheets: the job prints (a part of the job that an earlier filter
    // sends without its start must go on).
    {.name = "driver_copies_nup2_duplex_one_page", .pages = "page\n",
     .options = {"--nup", "2", "--set", "dmDuplex=3", "--set", "dmCopies=3", "--set", "dmCollate=0", "--driver-copies"},
     .sides = "1@90 0 1@90 0 1@90"},
    // An n-up sheet that is not full, spooled by reverse order or manual
    // duplex, keeps its texts.
    {.name = "reverse_nup2_one_page", .pages = "page\ncolour 0 0 0\nbrush solid\ntext 72 200 Arial 36 Hello\n",
     .options = {"--nup", "2", "--reverse"}, .sides = "1@90"},
    {.name = "manual_duplex_nup4_one_page", .pages = "page\ncolour 0 0 0\nbrush solid\ntext 72 200 Arial 36 Hello\n",
     .options = With({"--nup", "4"}, kManualDuplex), .sides = "1"},
    // Margins of another line, or symmetrical margins, with several pages
    // a sheet or a booklet: every page in its cell at its size.
    {.name = "margins_nup4", .options = {"--set", "711=1", "--nup", "4"}, .sides = "1+2+3+4"},
    {.name = "symmetric_nup4", .options = {"--set", "713=1", "--nup", "4"}, .sides = "1+2+3+4"},
    {.name = "margins_booklet", .options = {"--set", "711=1", "--set", "279=1"}, .sides = "1@90+4@90 3@90+2@90"},
    // The driver's uncollated copies of 2-up sheets: three copies of three
    // sheets, not the last sheet nine times.
    {.name = "driver_copies_nup2_five",
     .options = {"--driver-copies", "--set", "dmCopies=3", "--set", "dmCollate=0", "--nup", "2"},
     .sides = "2@90+1@90 2@90+1@90 2@90+1@90 4@90+3@90 4@90+3@90 4@90+3@90 5@90 5@90 5@90"},
    // Collated copies with manual duplex: the passes once for each copy,
    // and no copies asked of the printer.
    {.name = "manual_duplex_collated_copies", .options = With({"--set", "dmCopies=2", "--set", "dmCollate=1"}, kManualDuplex),
     .sides = "0 2@180 0 2@180 1 3 1 3"},
    // The alternative letterhead mode: every page through the duplex path
    // with a blank back, duplex asked in every language.
    {.name = "alternative_letterhead", .options = {"--set", "1212=1", "--set", "261=Letterhead", "--set", "262=Letterhead"},
     .sides = "1 0 2 0 3 0"},
    // The alternative letterhead mode after a plain first page, reversed:
    // the exact reverse of the forward sides, each letterhead sheet whole
    // (its empty back first), the first page a sheet by itself.
    {.name = "alternative_letterhead_plain_first_page_reverse", .pages = "page\npage\n",
     .options = {"--reverse", "--set", "1212=1", "--set", "264=1", "--set", "261=Plain", "--set", "262=Letterhead"},
     .sides = "0 2 1"},
    {.name = "alternative_letterhead_bond_first_page_preprinted_reverse", .pages = "page\npage\npage\n",
     .options = {"--reverse", "--set", "1212=1", "--set", "264=1", "--set", "261=Bond", "--set", "262=Preprinted"},
     .sides = "0 3 0 2 1"},
    // The empty backs of the alternative letterhead mode stay clean under
    // a watermark; so does reverse order's back of an odd last side.
    {.name = "alternative_letterhead_watermark_backs", .pages = "page\npage\npage\n",
     .options = {"--set", "1212=1", "--set", "261=Letterhead", "--set", "262=Letterhead", "--watermark", "QV"},
     .sides = "1 0 2 0 3 0"},
    {.name = "reverse_duplex_watermark_blank_back", .pages = "page\npage\npage\n", .options = {"--reverse", "--set", "dmDuplex=2", "--watermark", "QV"},
     .sides = "0 3 2 1"},
    // Fit to another paper: a page already on it prints as it is.
    {.name = "fit_letter_legal_letter", .pages = "page Letter\npage Legal\npage Letter\n",
     .options = {"--set", "270=1", "--set", "272=1", "--set", "271=1"}, .sides = "1 2 3"},
    {.name = "fit_centred_on_a4", .pages = "page Legal\npage A4\npage\n",
     .options = {"--set", "270=1", "--set", "272=23", "--set", "271=0"}, .sides = "0 2 3"},
    // A landscape page of an A4 job fitted to A4: on the target once turned,
    // printed as it is (the filter let the turned target go while it still
    // used it).
    {.name = "fit_landscape_page_on_the_target", .pages = "page\npage landscape\n",
     .options = {"--devmode", "dmPaperSize=9", "--set", "270=1", "--set", "272=23", "--set", "271=0"},
     .sides = "1 2@90"},
    // Reverse order in duplex sends the sides whole, last side first: the
    // lone last page gets a blank back, and each sheet keeps its two sides.
    {.name = "reverse_duplex_three", .options = {"--reverse", "--set", "dmDuplex=2"}, .sides = "0 3 2 1"},
    // An A4 page centred on Letter: its mark, cut by the printable area's
    // top edge, is read or not; the page is judged by what the side shows.
    {.name = "fit_a4_centred_on_letter", .pages = "page\ncolour 0 0 0\nbrush solid\ntext 72 200 Arial 36 Centred\n",
     .options = {"--devmode", "dmPaperSize=9", "--set", "270=1", "--set", "272=1", "--set", "271=0"}, .sides = "0"},
    // A page that names no paper or orientation takes the job's.
    {.name = "page_takes_the_jobs", .pages = "page A4\npage Letter landscape\npage\npage Legal\n", .sides = "1 2@90 3 4"},

    // A clipped gray picture whose top enters the lower part of a large
    // Cyrillic text's band.
    {.name = "clipped_picture_in_a_texts_band",
     .pages = "page\ncolour 40 40 40\nbrush solid\ntext 253.7 310.6 \"Courier New\" 24 "
              "\xD0\xA1\xD1\x8A\xD0\xB5\xD1\x88\xD1\x8C \xD0\xB6\xD0\xB5 \xD0\x96\xD0\xB8\xD0\xB7\n"
              "clip 456.7 316.8 59.4 48\nimage 443.8 289 108 96 p-gray8-40x55.png\nclip none\n",
     .sides = "1"},
    // Rectangles whose corners enter the right end of a 72-point text's
    // band, each language's edges a pixel apart (seed 961894 case 2476).
    {.name = "rectangles_in_a_large_texts_band",
     .pages = "page\ncolour 40 40 40\nbrush solid\ntext 46 251.8 \"DejaVu Sans\" 72 Gr\xC3\xBC\xC3\x9F" "e\npen none\n"
              "colour 0 0 0\nbrush solid\nrectangle 425.3 226.6 137.1 28.8\ncolour 128 128 128\nbrush solid\n"
              "rectangle 333 192 181 50.9\ncolour 200 30 30\nbrush solid\nrectangle 312 187 142.3 52.8\n",
     .sides = "1"},
    // Reverse order in duplex on a printer whose manual duplex is on, the
    // duplex unit taking the job (no straight paper path): the printer
    // pairs the sides, and the odd last side gets its blank back.
    {.name = "reverse_duplex_manual_duplex_through_the_unit", .pages = "page Legal\npage landscape\npage B5 portrait\n",
     .options = {"--reverse", "--set", "dmDuplex=2", "--manual-duplex"}, .sides = "0 3 2@90 1"},

    // ---- Manual duplex, reverse order, copies and n-up together ----
    // Manual duplex of the driver's uncollated copies of a 2-up sheet: the
    // copy filter's first part of the job reached manual duplex inside the
    // sheet's last page end, and the document start was lost on the way.
    {.name = "manual_duplex_driver_copies_nup2", .pages = "page\n",
     .options = {"--nup", "2", "--set", "dmCopies=2", "--set", "dmCollate=0", "--set", "dmDuplex=2", "--driver-copies",
                 "--manual-duplex", "--set", "905=1"},
     .sides = "0 0 1@90 1@90"},
    // Manual duplex of n-up sheets turned against the job, and of a
    // booklet: the backs turn as the sheets bind (the sheet's edge, not the
    // job's), short-edge 2-up and 6-up sheets half a turn, a booklet's not.
    {.name = "manual_duplex_nup6_short_edge", .options = With({"--nup", "6", "--set", "dmDuplex=3"}, {"--manual-duplex", "--set", "905=1"}),
     .sides = "7@270 3@90+6@90+2@90+5@90+1@90+4@90"},
    {.name = "manual_duplex_nup2_short_edge", .options = With({"--nup", "2", "--set", "dmDuplex=3"}, {"--manual-duplex", "--set", "905=1"}),
     .sides = "3@270 2@90+1@90"},
    {.name = "manual_duplex_booklet", .options = {"--set", "279=1", "--manual-duplex", "--set", "905=1"},
     .sides = "5@90+4@90 2@90 1@90 3@90"},
    // Reversed duplex with the printer's copies: the blank back that keeps
    // the last sheet whole asks the copies of the side it backs.
    {.name = "reverse_duplex_copies_blank_back", .pages = "page\n",
     .options = {"--reverse", "--set", "dmCopies=2", "--set", "dmCollate=1", "--set", "dmDuplex=3"}, .sides = "0 1"},
    // Manual duplex with the printer's uncollated copies: each side asked
    // in a row (its blank back too), the passes sent once.
    {.name = "manual_duplex_uncollated_copies",
     .options = With({"--set", "dmCopies=2", "--set", "dmCollate=0"}, kManualDuplex), .sides = "0 2@180 1 3"},
    {.name = "manual_duplex_uncollated_copies_one_page", .pages = "page\n",
     .options = With({"--set", "dmCopies=3", "--set", "dmCollate=0"}, kManualDuplex), .sides = "1"},
    // A booklet of the driver's uncollated copies, reversed or in manual
    // duplex: every side of every copy, each sheet's two sides together
    // (the sheets the booklet's n-up pass rewrote were not seen as pages
    // by the filters that spool them again: a side with a blank page was
    // lost, or two sides went as one).
    {.name = "booklet_driver_copies_reverse", .options = {"--set", "279=1", "--set", "dmCopies=2", "--set", "dmCollate=0",
                                                          "--driver-copies", "--reverse"},
     .sides = "5@90+4@90 3@90 5@90+4@90 3@90 2@90 1@90 2@90 1@90"},
    // The driver's uncollated copies of a booklet of 4-up sheets bound at
    // the right: the last n-up sheet, of one page, shares a side with the
    // sheet before it, and keeps its texts (the copy filter recorded the
    // booklet's job again, a side's two sheets as one page with the fonts
    // of its last sheet only).
    {.name = "booklet_nup4_right_driver_copies_texts",
     .pages = "page\npage\npage\npage\npage\npage\npage\npage\npage\ncolour 0 0 0\nbrush solid\n"
              "text 72 200 Arial 36 Ninth\ntext 72 400 \"DejaVu Sans\" 48 Gr\xC3\xBC\xC3\x9F" "e\n",
     .options = {"--nup", "4,1,0", "--set", "279=2", "--set", "dmCopies=2", "--set", "dmCollate=0", "--driver-copies"},
     .sides = "3@90+4@90+1@90+2@90 7@90+8@90+5@90+6@90+9@90 3@90+4@90+1@90+2@90 7@90+8@90+5@90+6@90+9@90"},
    {.name = "booklet_driver_copies_manual_duplex",
     .options = {"--set", "279=1", "--set", "dmCopies=2", "--set", "dmCollate=0", "--driver-copies", "--manual-duplex",
                 "--set", "905=1"},
     .sides = "5@90+4@90 5@90+4@90 2@90 2@90 1@90 1@90 3@90 3@90"},
    // Manual duplex of short-edge 6-up sheets whose pages mix papers (Letter,
    // Tabloid, Legal, Executive, an envelope) and orientations: every page
    // turned and placed as on its sheet's side.
    {.name = "manual_duplex_nup6_mixed_papers",
     .pages = "page\npage Tabloid\npage Legal\npage executive\npage\npage Com10\npage landscape\npage Legal\npage\n"
              "page portrait\n",
     .options = {"--nup", "6,0,1", "--set", "dmDuplex=3", "--manual-duplex", "--set", "905=1"},
     .sides = "10@270+7+8@270+9@270 3@90+6@90+2@90+5@90+1@90+4@90"},
    // Manual duplex of an odd document whose third page is on Legal: the
    // blank back of the last sheet is of the last page's paper.
    {.name = "manual_duplex_blank_back_of_the_last_paper", .pages = "page\npage\npage Legal\npage\npage Letter\n",
     .options = kManualDuplex, .sides = "0 4@180 2@180 1 3 5"},

    // ---- Faults mended: pages with a placement of their own, n-up ----
    // A booklet of 2-up and 6-up sheets: every page whole in its cell, the
    // cells where the booklet puts them (each page landed off by its
    // sheet's printable origin, scaled).
    {.name = "booklet_nup2_four", .options = {"--nup", "2", "--set", "279=1"}, .sides = "2@180+1@180 4@180+3@180"},
    {.name = "booklet_nup2_eight", .options = {"--nup", "2", "--set", "279=1"},
     .sides = "2@180+1@180+8@180+7@180 6@180+5@180+4@180+3@180"},
    {.name = "booklet_nup6_sixteen", .options = {"--nup", "6", "--set", "279=1"},
     .sides = "6@180+5@180+4@180+3@180+2@180+1@180 16@180+15@180+14@180+13@180+12@180+11@180+10@180+9@180+8@180+7@180"},
    // A booklet of 4-up sheets whose last sheet is not full: every page
    // number prints.
    {.name = "booklet_nup4_five_numbers", .options = {"--nup", "4", "--set", "279=1"}, .sides = "2@90+4@90+1@90+3@90 5@90"},
    // A scaled page, and a booklet's 4-up sheet, shrunk into their cells
    // as they would print alone.
    {.name = "scale_nup2", .options = {"--set", "269=50", "--nup", "2"}, .sides = "2@90+1@90"},
    {.name = "booklet_nup4_eight", .options = {"--set", "279=1", "--nup", "4"},
     .sides = "2@90+4@90+1@90+3@90 6@90+8@90+5@90+7@90"},
    // Pages fitted to Legal, four a sheet: each page centred on its Legal
    // page in its cell (n-up dropped the placement).
    {.name = "fit_nup4", .options = {"--set", "270=1", "--set", "272=6", "--set", "271=0", "--nup", "4"},
     .sides = "1+2+3+4"},
    // Margin emulation with 6-up (the pages turned in their cells) and
    // with a landscape page in 16-up: every page where the cell puts it
    // (a scale question for the next page moved the sheet's mapping).
    {.name = "margins_nup6", .pages = "page\npage\n", .options = {"--nup", "6,1,1", "--set", "711=1"},
     .sides = "1@90+2@90"},
    {.name = "margins_nup16_landscape_page", .pages = "page\npage landscape\n", .options = {"--nup", "16,2,0", "--set", "711=1"},
     .sides = "1+2@90"},
    // Pages scaled to 150 %, nine a sheet: each page cut to its cell.
    {.name = "nup9_scale150_spills",
     .pages = "page\nclip none\ncolour 0 0 0\nbrush solid\ntext 328.5 532.2 \"Times New Roman\" 48 Quarter\n"
              "page A4\nclip none\npen none\ncolour 120 0 0\nbrush solid\nrectangle 65 576.1 118.5 54.2\n"
              "colour 0 0 0\nbrush solid\nrectangle 122.5 541 85.4 76.5\n",
     .options = {"--nup", "9,1,1", "--set", "269=150"}, .sides = "1+2"},

    // ---- Fit to another paper with n-up and letterhead ----
    // A Legal page centred on A4 in an n-up cell, turned or upright: cut in
    // its cell where A4's printable area cuts it when it prints alone (its
    // mark among what is cut), its text and picture where the cell puts them.
    {.name = "fit_a4_nup9_legal_landscape",
     .pages = "page\npage Legal landscape\ncolour 0 0 0\nbrush solid\ntext 200 300 Arial 36 Legal\n"
              "image 300 340 216 144 p-rgb8-64x48.png\npage\n",
     .options = {"--nup", "9,0,1", "--set", "270=1", "--set", "272=23", "--set", "271=0"}, .sides = "1+3"},
    {.name = "fit_a4_nup6_legal",
     .pages = "page\npage Legal\ncolour 0 0 0\nbrush solid\ntext 120 400 Arial 36 Legal\n"
              "image 120 450 216 144 p-rgb8-64x48.png\n",
     .options = {"--nup", "6,1,0", "--set", "270=1", "--set", "272=23", "--set", "271=0"}, .sides = "1@90"},
    // Letterhead in duplex fitted to A4 after a landscape page: the A4 page,
    // turned half a turn, is on the target already and prints as it is
    // (the filter laid it on the landscape sheet, off its paper).
    {.name = "fit_a4_letterhead_duplex_after_landscape",
     .pages = "page landscape\npage A4 portrait\ncolour 0 0 0\nbrush solid\ntext 100 200 Arial 36 Letterhead\n"
              "pen none\ncolour 120 0 0\nellipse 200 300 150 80\n",
     .options = {"--set", "dmDuplex=2", "--set", "270=1", "--set", "272=23", "--set", "271=0", "--set", "261=Letterhead",
                 "--set", "262=Letterhead"},
     .sides = "2@180 1@270"},
    // Letterhead in duplex on 4-up sheets, also fitted to A4: each sheet
    // turned half a turn as a whole, its pages upright in it, bound on the
    // long edge (the sheet turned the half-turned pages once more, upright
    // on the paper, and asked for the short edge).
    {.name = "letterhead_duplex_nup4", .pages = "page\npage Legal\npage landscape\npage A4\npage Legal landscape\n",
     .options = {"--nup", "4", "--set", "dmDuplex=2", "--set", "261=Letterhead", "--set", "262=Letterhead"},
     .sides = "5@270 3@270+4@180+1@180+2@180"},
    {.name = "letterhead_duplex_fit_a4_nup4", .pages = "page\npage Legal\npage landscape\npage A4\npage Legal landscape\n",
     .options = {"--nup", "4", "--set", "dmDuplex=2", "--set", "261=Letterhead", "--set", "262=Letterhead", "--set", "270=1",
                 "--set", "272=23", "--set", "271=0"},
     .sides = "0 3@270+4@180+1@180"},
    // The alternative letterhead mode fitted to A4: the blank back is the
    // A4 sheet's other side.
    {.name = "alternative_letterhead_fit_a4", .pages = "page\n",
     .options = {"--set", "270=1", "--set", "272=23", "--set", "271=0", "--set", "1212=1", "--set", "261=Letterhead",
                 "--set", "262=Letterhead"},
     .sides = "1 0"},
    // The duplex unit takes neither transparencies nor labels: with the
    // printer's manual duplex, transparencies print on one side and labels
    // on both by hand, fitted to another size as well (the fit filter
    // named the target paper for the document without its media type, so
    // that the manual duplex filter took it for plain paper and asked the
    // unit for both sides; seed 523121's case 2642).
    {.name = "fit_a4_transparency_manual_duplex", .pages = "page\npage\npage\n",
     .options = {"--set", "dmDuplex=2", "--manual-duplex", "--set", "270=1", "--set", "272=23", "--set", "271=0",
                 "--media-type", "Transparency"},
     .sides = "1 2 3"},
    {.name = "fit_letter_labels_manual_duplex", .pages = "page\npage\npage\n",
     .options = {"--set", "dmDuplex=3", "--manual-duplex", "--set", "270=1", "--set", "272=1", "--set", "271=1",
                 "--media-type", "Labels"},
     .sides = "0 2 1 3"},
    {.name = "fit_a4_transparency_duplex", .pages = "page\npage\npage\n",
     .options = {"--set", "dmDuplex=2", "--set", "270=1", "--set", "272=23", "--set", "271=0", "--media-type",
                 "Transparency"},
     .sides = "1 2 3"},

    // Six-up sheets of Legal lie as the paper stands, so in a job turned
    // half a turn they are a half turn from the job, not a quarter: they
    // bind on the job's own edge, and the backs of manual duplex turn as
    // in the job unturned, every page a half turn more (the n-up filter
    // exchanged the edges and printed each back a half turn from its
    // front's page). Short and long edge, plain pages and the judge's
    // pages of several papers and orientations (seeds 7001 and 61213).
    {.name = "fit_legal_nup6_turned_manual_duplex_short_edge", .pages = "page\npage\npage\npage\npage\npage\npage\n",
     .options = {"--nup", "6", "--set", "dmDuplex=3", "--manual-duplex", "--set", "905=1", "--set", "270=1", "--set", "272=6",
                 "--set", "271=0", "--set", "265=180"},
     .sides = "7@180 6@180+5@180+4@180+3@180+2@180+1@180"},
    {.name = "fit_legal_nup6_turned_manual_duplex_long_edge", .pages = "page\npage\npage\npage\npage\npage\npage\n",
     .options = {"--nup", "6", "--set", "dmDuplex=2", "--manual-duplex", "--set", "905=1", "--set", "270=1", "--set", "272=6",
                 "--set", "271=0", "--set", "265=180"},
     .sides = "7 6@180+5@180+4@180+3@180+2@180+1@180"},
    {.name = "fit_legal_nup6_turned_manual_duplex_mixed_pages",
     .pages = "page\npage portrait\npage\npage A4 landscape\npage Letter\npage Tabloid\npage landscape\n",
     .options = {"--nup", "6,0,0", "--set", "dmDuplex=3", "--manual-duplex", "--set", "905=1", "--set", "270=1", "--set",
                 "272=6", "--set", "271=0", "--set", "265=180"},
     .sides = "7@270 4@270+6@180+5@180+3@180+2@180+1@180"},

    // A landscape page on a square custom paper: PostScript laid it
    // across a page device as square as the paper, so unturned where the
    // other languages turn it a quarter; it now turns the drawing on the
    // page as on a portrait page. A portrait page beside it stays upright.
    {.name = "postscript_square_custom_landscape", .pages = "page\npage landscape\n",
     .options = {"--devmode", "dmPaperSize=256", "--devmode", "dmPaperWidth=1793", "--devmode", "dmPaperLength=1793"},
     .sides = "1 2@90"},
    // The alternative letterhead mode on a printer whose manual duplex is
    // on, in a simplex job (seed 84101's case 317): manual duplex has no
    // part in the job, and each letterhead page asks for duplex as on any
    // printer (the generators asked for none under the printer's manual
    // duplex, and every blank back took a sheet of its own). Also reversed,
    // on preprinted paper for the first page only, and with the straight
    // paper path asked.
    {.name = "alternative_letterhead_manual_duplex_on", .pages = "page\n",
     .options = {"--manual-duplex", "--media-type", "Letterhead", "--set", "1212=1"}, .sides = "1 0"},
    {.name = "alternative_letterhead_manual_duplex_reverse", .pages = "page\npage\npage\n",
     .options = {"--manual-duplex", "--reverse", "--set", "1212=1", "--set", "261=Letterhead", "--set", "262=Letterhead"},
     .sides = "0 3 0 2 0 1"},
    {.name = "alternative_letterhead_manual_duplex_preprinted_first_page", .pages = "page\npage\npage\n",
     .options = {"--manual-duplex", "--set", "1212=1", "--set", "264=1", "--set", "261=Preprinted", "--set", "262=Plain",
                 "--set", "905=1"},
     .sides = "1 0 2 3"},
    // Seed 84101's case 483: pages on a manual-duplex back that the filter
    // turns, with another printer line's margins emulated (2-up, and a
    // half-turned back after a Legal blank). The margin filter gave the
    // pages the printer's own medium, and the print side turned it among
    // the other line's media: PCL 5e framed the back a tenth of an inch
    // off (the half-turned back 0.06 in). Both now come from the printer's
    // own media (GDriverInstance::CreatePrinterMedium). Also at 300 dpi,
    // with copies collated and not, with symmetrical margins, and a back
    // turned a quarter on its own (a landscape page).
    {.name = "pcl5e_emulated_margins_nup2_manual_duplex_back", .pages = "page\npage\npage Legal\n",
     .options = {"--nup", "2,0,0", "--set", "dmDuplex=3", "--manual-duplex", "--set", "905=1", "--set", "711=1", "--set",
                 "293=1"},
     .sides = "3@270 2@90+1@90"},
    {.name = "pcl5e_emulated_margins_nup2_manual_duplex_back_letter", .pages = "page\npage\npage\n",
     .options = {"--nup", "2,0,0", "--set", "dmDuplex=3", "--manual-duplex", "--set", "905=1", "--set", "711=1"},
     .sides = "3@270 2@90+1@90"},
    {.name = "pcl5e_emulated_margins_manual_duplex_half_turned_back", .pages = "page\npage\npage Legal\n",
     .options = {"--set", "dmDuplex=2", "--manual-duplex", "--set", "905=1", "--set", "711=1"}, .sides = "0 2@180 1 3"},
    {.name = "emulated_margins_manual_duplex_back_300dpi", .pages = "page\npage landscape\npage\n",
     .options = {"--devmode", "dmPrintQuality=300", "--devmode", "dmYResolution=300", "--set", "dmDuplex=2",
                 "--manual-duplex", "--set", "905=1", "--set", "711=1"},
     .sides = "0 2@270 1 3"},
    {.name = "emulated_margins_manual_duplex_back_uncollated_copies", .pages = "page\npage\n",
     .options = {"--set", "dmDuplex=2", "--manual-duplex", "--set", "905=1", "--set", "711=1", "--set", "dmCopies=2",
                 "--set", "dmCollate=0"},
     .sides = "2@180 1"},
    {.name = "emulated_margins_manual_duplex_back_collated_copies", .pages = "page\npage\npage\n",
     .options = {"--set", "dmDuplex=2", "--manual-duplex", "--set", "905=1", "--set", "711=1", "--set", "dmCopies=2",
                 "--set", "dmCollate=1"},
     .sides = "0 2@180 0 2@180 1 3 1 3"},
    {.name = "symmetrical_margins_manual_duplex_half_turned_back", .pages = "page\npage\npage Legal\n",
     .options = {"--set", "dmDuplex=2", "--manual-duplex", "--set", "905=1", "--set", "713=1"}, .sides = "0 2@180 1 3"},
    // A booklet's collated copies in manual duplex on the straight path:
    // the passes go once for each copy, each side asked once (the model
    // asked the printer for the copies as if the job were one-sided).
    {.name = "booklet_collated_copies_manual_duplex", .pages = "page\n",
     .options = {"--set", "279=2", "--set", "288=1", "--set", "dmCopies=3", "--set", "dmCollate=1", "--manual-duplex", "--set",
                 "905=1"},
     .sides = "0 0 0 1@90 1@90 1@90"},
    // Manual duplex's passes from a tray and into a bin the printer has or
    // has not installed (seed 84101's case 790): the filter looked the
    // job's OutputBin code up among the bins' types, so the stacker's code
    // 4, which the mailbox mode has no bin for, found the first mailbox
    // (type 4, code 16) and the mailboxes' own codes found nothing. Tray 5
    // (the envelope feeder, not installed) into bin 4: neither is the
    // printer's, the backs go forward; into a mailbox, or from Tray 1 into
    // bin 4, last sheet first. Also reversed, and a booklet.
    {.name = "manual_duplex_tray5_bin4", .pages = "page\npage portrait\npage\n",
     .options = {"--set", "dmDuplex=2", "--manual-duplex", "--set", "905=1", "--set", "258=5", "--set", "248=4"},
     .sides = "2@180 0 1 3"},
    {.name = "manual_duplex_tray5_mailbox", .pages = "page\npage\npage\n",
     .options = {"--set", "dmDuplex=2", "--manual-duplex", "--set", "905=1", "--set", "258=5", "--set", "248=16"},
     .sides = "0 2@180 1 3"},
    {.name = "manual_duplex_tray1_bin4", .pages = "page\npage\npage\n",
     .options = {"--set", "dmDuplex=2", "--manual-duplex", "--set", "905=1", "--set", "258=6", "--set", "248=4"},
     .sides = "0 2@180 1 3"},
    {.name = "manual_duplex_tray5_bin4_reverse", .pages = "page\npage\npage\npage\npage\n",
     .options = {"--set", "dmDuplex=2", "--manual-duplex", "--set", "905=1", "--set", "258=5", "--set", "248=4", "--reverse"},
     .sides = "0 4@180 2@180 5 3 1"},
    {.name = "manual_duplex_booklet_tray5_mailbox", .pages = "page\npage\npage\npage\npage\n",
     .options = {"--set", "279=1", "--manual-duplex", "--set", "905=1", "--set", "258=5", "--set", "248=17"},
     .sides = "5@90+4@90 2@90 1@90 3@90"},
    // Seed 84417's case 630, mended: symbols DejaVu Serif has no glyph for
    // (stars, check marks, ballot boxes) printed the face's own
    // missing-glyph box, which PostScript's Type 42 fonts left out of the
    // downloaded glyph data. The host now draws such characters in the next
    // face that has them (DejaVu Sans), so these rows print them from that
    // face's Type 42 sub-fonts: also other faces (Arial's stand-in), a
    // sub-font defined on an earlier page, and glyphs far into a large
    // face's glyph data (DejaVu Sans, glyph numbers past 3,800 in its fifth
    // and sixth strings) with composite accented letters whose parts lie in
    // other strings. The missing-glyph box itself is judged in every
    // language by tests/pdl/TrueTypeAcrossLanguagesTest.cpp.
    {.name = "postscript_type42_symbols",
     .pages = "page portrait\ncolour 0 0 0\nbrush solid\ntext 46 142.4 \"DejaVu Serif\" 36 \xE2\x98\x85 \xE2\x98\x86 "
              "\xE2\x9C\x93 \xE2\x9C\x97 \xE2\x99\xA0 \xE2\x99\xA3 \xE2\x99\xA5 \xE2\x99\xA6 \xE2\x98\x90 "
              "\xE2\x98\x91\n",
     .options = {"--set", "570=0"}, .sides = "1"},
    {.name = "postscript_type42_missing_glyphs_across_pages", .pages = kMissingGlyphsAcrossPages,
     .options = {"--set", "570=0"}, .sides = "1 2"},
    {.name = "postscript_type42_large_face_symbols_and_composites", .pages = kLargeFaceSymbols,
     .options = {"--set", "570=0"}, .sides = "1"},
    // Seed 84417's case 60, the judge's reading, mended: an A4 page fitted
    // centred onto Letter in a booklet, scaled to 40 %. Its mark lies 15
    // user units (under 4 printer dots) outside the cell's clip, which PCL
    // 5e sends as a GL/2 input window; at the judge's 100 dpi the PCL
    // interpreter holds in that window every pixel its edges touch and
    // about one more, and inks a sliver two pixels wide at the cell's cut
    // edge; at the printer's 600 dpi nothing inks, as in the other
    // languages. A side that differs is read again along its cut edges
    // from the sides rendered at 600 dpi. Case 1417, the judge's reading,
    // mended: the printer's uncollated copies of a page with a picture at
    // 300 dpi; the judge paired rendered side s with the model's side s,
    // so the second copy had no model side and its picture was read as
    // ink apart.
    {.name = "pcl5e_fit_a4_booklet_scaled_cut_edge", .pages = "page A4\n",
     .options = {"--set", "279=2", "--set", "269=40", "--set", "270=1", "--set", "272=1", "--set", "271=0"},
     .sides = "0 0"},
    // Seed 84417's case 1417: the printer's uncollated copies are sides
    // the interpreters make, and the judge compared the languages on the
    // second copy with the model's side after it (none here): its
    // pictures were not averaged down nor its texts read, and PCL 5e's
    // dither at 300 dpi read as other ink. The sides are compared with the
    // model's sides as rendered (SideReading::AsRendered). Also three
    // copies of two pages with texts and pictures.
    {.name = "pcl5e_300dpi_uncollated_copies_picture", .pages = "page\nimage 46 254 404 139 p-palette8-16x19.png\n",
     .options = {"--devmode", "dmPrintQuality=300", "--devmode", "dmYResolution=300", "--set", "dmCopies=2", "--set",
                 "dmCollate=0"},
     .sides = "1"},
    {.name = "uncollated_copies_300dpi_texts_and_pictures",
     .pages = "page\ncolour 0 0 0\nbrush solid\ntext 72 170 Arial 36 Page one\nimage 72 220 216 144 p-rgb8-64x48.png\n"
              "page landscape\ncolour 0 0 0\nbrush solid\ntext 72 170 \"Times New Roman\" 28 Zweite Seite\n"
              "image 300 220 216 144 p-gray8-48x32.png\n",
     .options = {"--devmode", "dmPrintQuality=300", "--devmode", "dmYResolution=300", "--set", "dmCopies=3", "--set",
                 "dmCollate=0"},
     .sides = "1 2@90"},
    // Seed 84417's case 1479, mended in the judge: a 16-up sheet with
    // borders at 300 dpi. Each cell's 2-dot border lies a dot outside the
    // cell, the bottom row's on the printable area's edge; read at 100 dpi
    // the PCL interpreter put that line a pixel inside the edge and
    // Ghostscript a pixel outside (at 300 dpi PostScript and PCL XL print
    // the same dots), and the judge, comparing the area alone, read the
    // PCL languages' line as ink PostScript lacks. The ink inside now meets the other's up to the
    // reach past the edge. Also a plain 16-up sheet with borders at 300
    // dpi (which showed it too) and a 9-up one (which did not).
    {.name = "postscript_nup16_scaled_300dpi_ink",
     .pages = R"pages(page
page
page Legal
page portrait
page landscape
colour 0 80 0
brush solid
text 46 142.4 "DejaVu Sans Mono" 36 ĄĆŁŴŻ čš
image 237.2 110 216 55 p-palette8-12x8.png
clip 472.4 114 138.8 33
pen none
color 20 140 40
brush solid
ellipse 468.4 110 222 55
clip 468.4 123.8 277.6 41.2
colour 0 0 0
brush solid
text 468.4 141.9 Arial 18 aąaąeęeę éü Й
clip none
page
page
page portrait
clip 50 114 141.2 59.4
pen none
colour 0 0 128
brush solid
ellipse 46 110 225.9 99
clip 46 134.8 282.4 74.2
colour 0 0 128
brush solid
text 46 179.9 "Courier New" 48 Grüße àéî
clip none
colour 0 0 128
brush solid
text 336.4 122.6 "DejaVu Serif" 14 → ⇒ ∑ ∫ ≈ ≠ ≤ ≥ ∂ ∆ Ω µ ∞
page A4
page
page
pen none
colour 20 140 40
brush solid
rectangle 129.6 136.2 71.8 50.2
colour 0 0 128
brush solid
rectangle 132.6 133.6 90.8 51.8
color 0 0 128
brush solid
rectangle 83.6 132.3 97.1 40.5
clip 325.6 118.1 121 38.9
image 265.1 110 288 81 p-rgba8-100x135.png
clip none
page
colour 120 0 0
pen 3
bezier -7364.4 482.4 183.6 4689.6 428.4 110 7466.4 392.5
page
clip 50 114 260 46.8
pen none
colour 0 0 0
brush solid
ellipse 46 110 416 78
clip 46 129.5 520 58.5
colour 0 0 0
brush solid
text 46 147.7 "DejaVu Sans" 18 ½ ¼ ¾ ‰ № ℃ ® © ™ §
clip none
page
page portrait
)pages",
     .options = {"--devmode", "dmPrintQuality=300", "--devmode", "dmYResolution=300", "--nup", "16,2,1", "--set", "269=50"},
     .sides = "0"},
    {.name = "nup9_borders_300dpi", .pages = "page\npage\npage\npage\npage\npage\npage\npage\npage\n",
     .options = {"--devmode", "dmPrintQuality=300", "--devmode", "dmYResolution=300", "--nup", "9,0,1"},
     .sides = "1+2+3+4+5+6+7+8+9"},
    {.name = "nup16_borders_300dpi", .pages = "page\npage\npage\npage\npage\npage\npage\npage\npage\npage\npage\npage\npage\npage\npage\npage\n",
     .options = {"--devmode", "dmPrintQuality=300", "--devmode", "dmYResolution=300", "--nup", "16,0,1"},
     .sides = "1+2+3+4+5+6+7+8+9+10+11+12+13+14+15+16"},
    // The watermark is drawn last, over the page (seed 84417's case 585):
    // on a landscape page of a narrow custom paper (99 x 303 mm) the
    // printer's "Draft" at 220 points reaches from the page's centre to its
    // mark and covers half of its squares, in every language. The model
    // read the mark as if nothing covered it; a mark the watermark's band
    // reaches may now be read or not.
    {.name = "watermark_narrow_custom_paper_mark", .pages = "page landscape\n",
     .options = {"--devmode", "dmPaperSize=256", "--devmode", "dmPaperWidth=992", "--devmode", "dmPaperLength=3033",
                 "--watermark", "Draft"},
     .sides = "0"},
    // A page scaled to 200 % prints the part its paper's printable area
    // holds, its top left quarter, cut at its centre, and with it the
    // corner of the watermark there (seed 86666's case 142, a landscape
    // page in a booklet): the judge looked for the watermark in a box
    // about the centre, three quarters of it cut away, and missed it in
    // every language; it now looks only where the page prints.
    {.name = "booklet_scaled_200_watermark_cut_at_centre", .pages = "page\npage\npage landscape\n",
     .options = {"--set", "279=2", "--set", "288=1", "--watermark", "Draft", "--set", "269=200"}, .sides = "0 3@180"},
    // A line that enters a large text's band through its bottom at a
    // slant (seed 86666's case 172, "½ ¼ ¾" in DejaVu Sans on a landscape
    // page): the band's edge cut it where it crossed, a pixel higher in
    // one interpreter and some twenty pixels further along in another,
    // and the piece was read as a glyph that started up to 3.6 points
    // apart; such a piece is no glyph now.
    {.name = "fractions_beside_slanted_line",
     .pages = "page landscape\ncolour 0 80 0\npen 1\npolyline -2441.9 368.7 2087.3 262.5\ncolour 120 0 0\n"
              "brush solid\ntext 260.8 289.2 \"DejaVu Sans\" 48 \xC2\xBD \xC2\xBC \xC2\xBE\n",
     .sides = "1@90"},
    // A watermark on pages scaled small in the cells of 9 and 16 (seed
    // 84101's case 8): the judge looks for it in a box of at least 20 side
    // pixels each way (a 48-point box, 10 pixels here, held more of the
    // italic face's counters than of its strokes, and read none). The
    // printer's thinnest watermark too.
    {.name = "watermark_italic_scaled_nup9_landscape_page", .pages = "page\npage landscape\n",
     .options = {"--nup", "9,0,1", "--watermark", "Draft,italic", "--set", "269=50"}, .sides = "1+2@90"},
    {.name = "watermark_confidential_scaled_nup9", .pages = "page\npage landscape\npage\n",
     .options = {"--nup", "9,1,0", "--watermark", "Confidential", "--set", "269=50"}, .sides = "1+2@90+3"},

    // ---- Faults mended: copies, manual duplex covers and the watermark ----
    // The driver's uncollated copies: a copy played after other pages
    // loads its page's fonts again, and prints its texts, in duplex, in
    // reverse order and on n-up sheets.
    {.name = "driver_copies_duplex_texts",
     .pages = "page\ncolour 0 80 0\nbrush solid\ntext 46 202.2 \"Times New Roman\" 18 Z\xC3\xBCrich \xC5\x81\xC3\xB3" "d\xC5\xBA\n"
              "page portrait\n",
     .options = {"--set", "dmCopies=2", "--set", "dmCollate=0", "--set", "dmDuplex=3", "--driver-copies"},
     .sides = "1 2 1 2"},
    {.name = "driver_copies_reverse_texts",
     .pages = "page\ncolour 0 0 0\nbrush solid\ntext 72 200 Arial 36 First\npage\ncolour 0 0 0\nbrush solid\n"
              "text 72 200 \"Times New Roman\" 36 Second\n",
     .options = {"--set", "dmCopies=2", "--set", "dmCollate=0", "--driver-copies", "--reverse"},
     .sides = "2 2 1 1"},
    {.name = "driver_copies_nup2_duplex_texts",
     .pages = "page\ncolour 0 0 0\nbrush solid\ntext 72 200 Arial 36 First\npage\npage\ncolour 0 0 0\nbrush solid\n"
              "text 72 200 \"Times New Roman\" 36 Third\n",
     .options = {"--nup", "2", "--set", "dmDuplex=3", "--set", "dmCopies=2", "--set", "dmCollate=0", "--driver-copies"},
     .sides = "2@90+1@90 3@90 2@90+1@90 3@90"},
    // Manual duplex with a back cover: the back cover a sheet of its own
    // in the passes, its back blank like the page's; also in reverse
    // order, and where the duplex unit turns the sheets itself.
    {.name = "manual_duplex_back_cover", .pages = "page\n", .options = With(kManualDuplex, {"--set", "920=1"}),
     .sides = "0 0 1 0"},
    {.name = "manual_duplex_back_cover_reverse", .pages = "page\npage\npage\n",
     .options = With(kManualDuplex, {"--set", "920=1", "--reverse"}), .sides = "2@180 0 0 0 3 1"},
    {.name = "manual_duplex_unit_back_cover", .pages = "page\n",
     .options = {"--manual-duplex", "--set", "dmDuplex=2", "--set", "920=1"}, .sides = "1 0 0"},
    // The watermark over a page whose last graphic was clipped: whole, on
    // every page or on the first only, and on n-up sheets.
    {.name = "watermark_after_clip",
     .pages = "page\nclip 450 585 72 66\nimage 420 553 132 121 p-rgb8-24x22.png\nclip none\n",
     .options = {"--watermark", "QV"}, .sides = "1"},
    {.name = "watermark_first_page_after_clip",
     .pages = "page\npen none\ncolour 120 0 0\nbrush solid\nclip 300 300 40 40\nrectangle 290 290 80 80\npage\n",
     .options = {"--watermark", "QV,first"}, .sides = "1 2"},
    {.name = "watermark_nup2_after_clip",
     .pages = "page\npen none\ncolour 120 0 0\nbrush solid\nclip 300 300 40 40\nrectangle 290 290 80 80\npage\n",
     .options = {"--watermark", "QV", "--nup", "2"}, .sides = "2@90+1@90"},

    // ---- Faults mended: the three languages alike ----
    // Pictures in every cell of an n-up sheet (PCL XL painted all but the
    // first black).
    {.name = "nup4_pictures", .options = {"--nup", "4"}, .sides = "1+2+3+4"},
    // PostScript placed a picture or text pass with a line after a
    // pen-less move and stopped with /nocurrentpoint.
    {.name = "ps_picture_clip_picture",
     .pages = "page Letter\npen none\nimage 72 120 144 96 p-gray8-48x32.png\nclip 100 300 100 60\n"
              "image 72 280 144 96 p-gray8-48x32.png\n",
     .sides = "1"},
    {.name = "ps_nup2_text_then_picture", .options = {"--nup", "2"}, .sides = "2@90+1@90"},
    {.name = "ps_nup4_thirty_pages", .options = {"--nup", "4"},
     .sides = "1+2+3+4 5+6+7+8 9+10+11+12 13+14+15+16 17+18+19+20 21+22+23+24 25+26+27+28 29+30"},
    {.name = "ps_rule_under_two_blocks",
     .pages = "page\npen none\ncolour 0 0 0\nbrush solid\nrectangle 450 120 60 40\n"
              "text 72 200 Arial 24 Latin \xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C Latin\n"
              "brush none\npen 1\nrectangle 72 300 200 100\n",
     .sides = "1"},
    // Composite accented letters at 72 points, where the other languages
    // put them.
    {.name = "xl_composite_accents",
     .pages = "page\ncolour 0 0 0\nbrush solid\ntext 72 200 Arial 72 a\xC4\x85" "a\xC4\x85" "e\xC4\x99" "e\xC4\x99\n",
     .sides = "1"},
    // Texts of landscape pages turned into a portrait n-up sheet.
    {.name = "pcl5e_nup2_landscape_text", .options = {"--nup", "2"}, .sides = "2@180+1@90"},
    {.name = "pcl5e_nup4_landscape_text", .options = {"--nup", "4"}, .sides = "1+2@90+4+3@90"},
    // A clipped label over two 256-code blocks keeps each block's first
    // character, and inks nothing outside its clip.
    {.name = "pcl5e_label_block_first",
     .pages = "page\ncolour 0 0 0\nbrush solid\nclip 60 140 400 50\n"
              "text 72 200 Arial 72 \xC4\x82\xC4\x84\xC5\x81\xC5\xB4\xC5\xBB\nclip none\n",
     .sides = "1"},
    {.name = "pcl5e_label_clip_edge",
     .pages = "page\ncolour 0 0 0\nbrush solid\nclip 60 170 400 50\ntext 72 200 Arial 72 AVAVAV\nclip none\n",
     .sides = "1", .clipDpi = 300},
    // One download of a face for all its sizes.
    {.name = "font_each_size", .pages = kThreeSizes, .sides = "1"},
    // A PostScript job of binary bytes says so in its header.
    {.name = "ps_binary_header", .pages = "page\nimage 72 160 216 144 p-rgb8-64x48.png\n", .sides = "1"},

    // ---- Faults mended: pictures in the three languages ----
    // A picture in the lower part of a page that n-up turns in its cell or
    // shrinks from another paper prints whole: PCL XL and PostScript cut it
    // to the medium's extent in the page's own units. A page fitted from
    // Legal to Letter takes the same cut.
    {.name = "nup2_picture_low", .pages = "page\nimage 72 600 150 100 p-rgb8-64x48.png\n", .options = {"--nup", "2"},
     .sides = "1@90"},
    {.name = "nup16_legal_picture_low", .pages = "page\npage legal\nimage 46 785 247 94 p-palette-trns-12x16.png\n",
     .options = {"--nup", "16,3,1"}, .sides = "1+2"},
    {.name = "fit_legal_picture_low", .pages = "page Legal\nimage 72 880 216 100 p-rgb8-64x48.png\n",
     .options = {"--set", "270=1", "--set", "272=1", "--set", "271=1"}, .sides = "1"},
    // 16-bit pictures print as their 8-bit twins, also on a turned page
    // (the host read their samples as linear light).
    {.name = "sixteen_bit_pictures",
     .pages = "page\nimage 72 200 160 120 p-gray16-64x48.png\nimage 300 200 160 120 p-rgb16-64x48.png\n", .sides = "1"},
    {.name = "sixteen_bit_nup2", .pages = "page\nimage 72 200 160 120 p-gray16-64x48.png\n", .options = {"--nup", "2"},
     .sides = "1@90"},

    // ---- Faults mended: the duplex edge of imposed sheets, texts beside a gray ----
    // The sheet turns over on the edge asked of the pages as they stand, in
    // every language: short edge of 4-up sheets (not turned against the
    // pages), a landscape booklet and 2-up of a landscape job (portrait
    // sheets). PostScript turned the edge of every imposed sheet once more.
    {.name = "ps_short_edge_nup4", .pages = "page\n", .options = {"--nup", "4,2,0", "--set", "dmDuplex=3"}, .sides = "1"},
    {.name = "ps_landscape_booklet", .pages = "page\n", .options = {"--devmode", "dmOrientation=landscape", "--set", "279=1"},
     .sides = "1 0"},
    {.name = "ps_landscape_nup2_short_edge", .pages = "page\npage\npage\n",
     .options = {"--devmode", "dmOrientation=landscape", "--nup", "2", "--set", "dmDuplex=3"}, .sides = "1+2 3"},
    // A short text with an umlaut beside a shape of gray 128 that reaches
    // into the text's band: one interpreter inks the gray and the other
    // does not, which is no glyph of the text in either.
    {.name = "gray_at_the_threshold_beside_a_text",
     .pages = "page\ncolour 0 0 128\nbrush solid\ntext 220.2 363.8 \"Times New Roman\" 72 Z\xC3\xBCri\npen none\n"
              "colour 128 128 128\nbrush solid\nrectangle 433.2 305.1 131.5 115.5\n",
     .sides = "1"},
    // A picture 9 pixels high, small in a 4-up cell: its cells are rows 0-2,
    // 3-4, 5-6 and 7-8, and the reader looks at the middle of those rows,
    // not of quarters of the picture (which fall across a row of the cell
    // above and read dark where a language places the picture a pixel up).
    // Collated copies of 2-up sheets in reverse order and manual duplex:
    // the reverse filter's whole job comes nested to the manual-duplex
    // filter, which took it for one page because its pages on disk hold
    // page starts and ends (the job printed nothing, or an error, or every
    // side twice).
    {.name = "reverse_manual_duplex_collated_copies_nup2",
     .pages = "page\n",
     .options = {"--nup", "2,3,0", "--reverse", "--set", "dmCopies=2", "--set", "dmCollate=1", "--set", "dmDuplex=2",
                 "--manual-duplex", "--set", "905=1"},
     .sides = "1@90 1@90"},
    {.name = "small_picture_cells_on_whole_pixels",
     .pages = "page\npage Tabloid landscape\npage legal\nimage 46 698 73 38 p-gray8-16x9.png\n",
     .options = {"--nup", "4,0,1"},
     .sides = "1+2@90+3"},

    // ---- The glyphs of large texts ----
    // A small text in a large text's band, on a page 6-up shrinks and
    // turns: its glyphs, fitted to the grid in PCL 5e, touch there and not
    // in the others, and are none of the large text's glyphs; every glyph
    // of "aąaą" stands where the other languages put it.
    {.name = "glyphs_beside_a_small_text_nup6",
     .pages = "page\ncolour 0 0 0\nbrush solid\ntext 46 395.8 \"Times New Roman\" 72 a\xC4\x85" "a\xC4\x85\n"
              "text 234.3 338.2 \"Times New Roman\" 8 \xD0\xA1\xD1\x8A\xD0\xB5\xD1\x88\xD1\x8C \xD0\xB6\xD0\xB5 "
              "\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C\n",
     .options = {"--nup", "6"}, .sides = "1@90"},
    // A small text on a shape of gray 128 that reaches into a large text's
    // band: the gray is ink in one interpreter and not in another, and
    // joins the small text's glyphs to a patch that is no glyph of the
    // large text's.
    {.name = "glyphs_beside_a_small_text_on_a_gray",
     .pages = "page\ncolour 0 0 128\nbrush solid\ntext 46 259.2 \"DejaVu Sans\" 48 a\xC4\x85" "a\xC4\x85" "e\xC4\x99" "e\n"
              "clip 287.6 220 141.2 76.2\npen none\ncolour 128 128 128\nbrush solid\nellipse 283.6 216 225.9 127\n"
              "colour 120 0 0\nbrush solid\ntext 283.6 258.8 \"DejaVu Sans\" 10 Quarterly report 2024\nclip none\n",
     .sides = "1"},
    // A large text beside a small one on a baseline a little higher: the
    // large text's glyphs that end on the small text's band's lower edge lie
    // wholly within it in one interpreter and a pixel below it in another,
    // and are the large text's glyphs in both or in neither.
    {.name = "glyphs_on_the_edge_of_a_small_texts_band",
     .pages = "page\ncolour 0 0 0\nbrush solid\ntext 46 631.2 \"Courier New\" 18 Z\xC3\xBCrich \xC5\x81\xC3\xB3" "d\xC5\xBA "
              "\xD0\x99\xD0\xBE\xD1\x80\xD0\xBA\ncolor 0 0 128\nbrush solid\n"
              "text 251.9 636.6 \"Times New Roman\" 24 Gr\xC3\xBC\xC3\x9F" "e \xC3\xA0\xC3\xA9\xC3\xAE\xC3\xB5\xC3\xBC "
              "\xC3\x86\xC3\xB8 \xC2\xBF\xC2\xA1 \xC2\xA3\xC2\xA9\n",
     .sides = "1"},
    // Ink of the page's shapes ends on the edge of a large text's band on
    // a 2-up sheet: the sliver a pixel high that two interpreters leave in
    // the band and the third does not is no glyph of the text.
    {.name = "a_shapes_edge_on_a_texts_band_nup2",
     .pages = "page\npage portrait\npage\nbrush none\ncolour 200 30 30\npen 4\nrectangle 87.7 125.3 473.2 79.3\n"
              "color 0 0 128\nbrush solid\ntext 46 284.2 \"DejaVu Sans\" 48 Gr\xC3\xBC\xC3\x9F" "e \xC3\xA0\xC3\xA9\xC3\xAE\xC3\xB5\xC3\xBC \xC3\x86\xC3\xB8 \xC2\xBF\xC2\xA1\n"
              "pen none\ncolour 128 128 128\nbrush solid\npolygon 140.9 430.1 63.8 443.4 75.7 397.5\npen none\n"
              "colour 120 0 0\nbrush solid\nellipse 251.5 398.1 162.2 48\nclip 426.6 397 71.7 49.2\npen none\n"
              "colour 128 128 128\nbrush solid\nellipse 422.6 393 114.7 82\nclip 422.6 413.5 143.4 61.5\n"
              "colour 120 0 0\nbrush solid\ntext 422.6 424.5 \"DejaVu Sans\" 10 a\xC4\x85" "a\xC4\x85" "e\xC4\x99" "e\xC4\x99 \xC3\xA9\xC3\xBC \xD0\x99\n"
              "clip none\ncolour 120 0 0\nbrush solid\ntext 46 526.2 \"Times New Roman\" 48 \xE2\x82\xAC 12 \xE2\x84\xA2 \xE2\x80\xA2 \xE2\x80\xA0 \xE2\x80\xB0 \xE2\x88\x9A \xE2\x88\x9E\n",
     .options = {"--nup", "2,1,1"}, .sides = "2@90+1@90 3@90"},

    // ---- Copies of booklets and n-up sheets; letterhead with copies and reverse order ----
    // The driver's uncollated copies of a booklet of 2-up sheets whose last
    // n-up sheet is not full: each copy asks the printer for one of every
    // side (the last sheet's pages passed their copies on in commands the
    // booklet spooled, and the copy filter never set them back), whether
    // that sheet comes first or second on its side.
    {.name = "booklet_nup2_right_driver_copies_last_side",
     .options = {"--nup", "2,3,1", "--set", "279=2", "--set", "dmCopies=3", "--set", "dmCollate=0", "--driver-copies"},
     .sides = "1@180+2@180 3@180 1@180+2@180 3@180 1@180+2@180 3@180"},
    {.name = "booklet_nup2_left_driver_copies_last_side",
     .options = {"--nup", "2", "--set", "279=1", "--set", "dmCopies=2", "--set", "dmCollate=0", "--driver-copies"},
     .sides = "2@180+1@180 3@180 2@180+1@180 3@180"},
    // The same through reverse order, and a booklet of 4-up sheets
    // innermost sheet first.
    {.name = "booklet_nup2_right_driver_copies_reverse",
     .options = {"--nup", "2,3,1", "--set", "279=2", "--set", "dmCopies=3", "--set", "dmCollate=0", "--driver-copies",
                 "--reverse"},
     .sides = "3@180 1@180+2@180 3@180 1@180+2@180 3@180 1@180+2@180"},
    {.name = "booklet_nup4_innermost_driver_copies",
     .options = {"--nup", "4", "--set", "279=2", "--set", "288=1", "--set", "dmCopies=2", "--set", "dmCollate=0",
                 "--driver-copies"},
     .sides = "2@90+4@90+1@90+3@90 5@90 2@90+4@90+1@90+3@90 5@90"},
    // The printer's uncollated copies of a booklet of 6-up sheets on Legal,
    // innermost sheet first: the printer is asked for the copies of each
    // side, once (the interpreters print a side as often as it is asked).
    {.name = "booklet_nup6_innermost_printer_copies", .pages = "page\npage A4 landscape\npage portrait\n",
     .options = {"--devmode", "dmPaperSize=5", "--devmode", "dmOrientation=landscape", "--nup", "6,0,1", "--set", "279=2",
                 "--set", "288=1", "--set", "dmCopies=2", "--set", "dmCollate=0"},
     .sides = "1@270+3@180+2@270 0"},
    // The alternative letterhead mode with the driver's uncollated copies:
    // every copy of a page on a letterhead sheet of its own, its back blank
    // (the copies of the page went out in a row, then those of its back).
    {.name = "alternative_letterhead_driver_copies",
     .options = {"--set", "dmCopies=3", "--set", "dmCollate=0", "--driver-copies", "--set", "1212=1", "--set",
                 "261=Letterhead", "--set", "262=Letterhead"},
     .sides = "1 0 1 0 1 0 2 0 2 0 2 0"},
    // Letterhead through the duplex unit in reverse order: the pages turned
    // for the letterhead as without it, the sides sent last first once.
    {.name = "letterhead_duplex_reverse",
     .options = {"--media-type", "Letterhead", "--set", "dmDuplex=2", "--reverse"}, .sides = "0 3@180 2@180 1@180"},
    {.name = "letterhead_types_duplex_reverse",
     .options = {"--set", "261=Letterhead", "--set", "262=Letterhead", "--set", "dmDuplex=3", "--reverse"},
     .sides = "0 3@180 2@180 1@180"},
    {.name = "alternative_letterhead_reverse",
     .options = {"--reverse", "--set", "1212=1", "--set", "261=Letterhead", "--set", "262=Letterhead"}, .sides = "0 2 0 1"},

    // ---- Back covers after booklets and letterhead; manual duplex of copies in reverse ----
    // A booklet's cover sheet is one sheet, fed from the first page's tray
    // (a different first page) on both its sides, and the sheet inside it
    // from the second page's: the back cover follows on a sheet of its own,
    // with no blank side before it.
    {.name = "booklet_right_back_cover_first_page", .pages = "page\npage portrait\npage landscape\n",
     .options = {"--set", "279=2", "--set", "dmDuplex=2", "--set", "920=1", "--set", "264=1", "--set", "258=6", "--set",
                 "263=1"},
     .sides = "1@90 2@90+3@180 0"},
    {.name = "booklet_innermost_back_cover_first_page", .pages = "page\npage\npage\npage\npage\n",
     .options = {"--set", "279=1", "--set", "288=1", "--set", "920=1", "--set", "264=1", "--set", "258=6", "--set",
                 "263=1"},
     .sides = "3@90 5@90+4@90 1@90 2@90 0"},
    // The alternative letterhead mode in reverse order with a back cover:
    // the back cover asks for duplex as the letterhead pages do, and gets
    // a blank back, so that reversed each page stays on the letterhead side
    // of its own sheet (the pages went out one side off).
    {.name = "alternative_letterhead_reverse_back_cover", .pages = "page\n",
     .options = {"--reverse", "--set", "920=1", "--set", "1212=1", "--set", "261=Letterhead", "--set", "262=Letterhead"},
     .sides = "0 0 0 1"},
    {.name = "alternative_letterhead_reverse_back_cover_two", .pages = "page\npage\n",
     .options = {"--reverse", "--set", "920=1", "--set", "1212=1", "--set", "261=Letterhead", "--set", "262=Letterhead"},
     .sides = "0 0 0 2 0 1"},
    // The alternative letterhead mode in duplex, an odd number of pages on
    // papers of their own: the last page's blank back is on that page's
    // paper (it went out on the first page's, which on a printer starts a
    // sheet of its own and turns the page onto the wrong face).
    {.name = "alternative_letterhead_duplex_blank_back_on_last_paper", .pages = "page Letter\npage A5\npage A4\n",
     .options = {"--set", "dmDuplex=2", "--set", "1212=1", "--set", "261=Letterhead", "--set", "262=Letterhead"},
     .sides = "0 3@180 2@180 1@180"},
    {.name = "alternative_letterhead_duplex_blank_back_landscape_first",
     .pages = "page landscape\npage A3 portrait\npage A4 portrait\n",
     .options = {"--set", "dmDuplex=2", "--set", "1212=1", "--set", "261=Letterhead", "--set", "262=Letterhead"},
     .sides = "0 3@180 2@180 1@270"},
    {.name = "alternative_letterhead_duplex_blank_back_texts_on_legal",
     .pages = "page A4 landscape\ncolour 0 0 128\nbrush solid\ntext 46 142.4 \"DejaVu Sans\" 36 Gr\xC3\xBC\xC3\x9F"
              "e \xC3\xA0\xC3\xA9\xC3\xAE\xC3\xB5\xC3\xBC \xC3\x86\npage\npage Legal\n",
     .options = {"--set", "dmDuplex=2", "--set", "1212=1", "--set", "261=Letterhead", "--set", "262=Letterhead"},
     .sides = "0 3@180 2@180 1@270"},
    // A booklet of right binding whose cover sheet is fed from the first
    // page's tray with a back cover and a different first page (the model
    // asked a blank side inside the cover sheet).
    {.name = "booklet_right_back_cover_first_page_three",
     .pages = R"pages(page
page
page portrait
)pages",
     .options = {"--set", "279=2", "--set", "288=1", "--set", "920=1", "--set", "264=1", "--set", "258=6", "--set", "263=1"},
     .sides = "1@90 2@90+3@90 0"},
    // Texts the judge read apart: a glyph's tip at a cut of a page scaled
    // to 40 %, and the flat piece of an ellipse's edge the band of a
    // large accented text cuts (its ends 9.4 points apart in two
    // interpreters' curves).
    // A text whose glyphs the printable area's bottom cuts: their tops,
    // flat pieces on the band's cut edge, are glyphs in every language.
    {.name = "text_cut_by_the_printable_bottom",
     .pages = R"pages(page Legal
color 120 0 0
brush solid
text 46 675.2 "Times New Roman" 18 € 12 ™ • † ‰ √ ∞
)pages",
     .options = {"--set", "269=150"},
     .sides = "1"},
    {.name = "text_at_forty_percent",
     .pages = R"pages(page Statement
color 20 140 40
brush solid
colour 120 0 0
pen 3.5
rectangle 344.9 425.8 187.4 77.4
colour 120 0 0
brush solid
text 348.7 576.8 "DejaVu Sans" 72 Quar
)pages",
     .options = {"--set", "269=40"},
     .sides = "1"},
    {.name = "ellipse_edge_in_an_accented_texts_band",
     .pages = R"pages(page
brush none
colour 200 30 30
pen 4
ellipse 95.8 111.8 434.2 51.1
color 0 80 0
brush solid
text 171 235.8 "DejaVu Sans" 72 ĄĆŁ
)pages",
     .options = {},
     .sides = "1"},
    // Manual duplex of the driver's uncollated copies in reverse order:
    // both passes reversed, so that each front meets its own back when the
    // sheets are fed again (the second pass went out in its order, the
    // fronts on the backs of other sheets), with n-up sheets and a back
    // cover too.
    {.name = "manual_duplex_driver_copies_reverse", .pages = "page\npage\npage\n",
     .options = With({"--reverse", "--set", "dmCopies=3", "--set", "dmCollate=0", "--driver-copies"}, kManualDuplex),
     .sides = "2@180 2@180 2@180 0 0 0 3 3 3 1 1 1"},
    {.name = "manual_duplex_driver_copies_reverse_back_cover", .pages = "page\npage\npage\n",
     .options = With({"--reverse", "--set", "dmCopies=3", "--set", "dmCollate=0", "--driver-copies", "--set", "920=1"},
                     kManualDuplex),
     .sides = "2@180 2@180 2@180 0 0 0 0 0 0 0 0 0 3 3 3 1 1 1"},
    {.name = "manual_duplex_driver_copies_reverse_nup4_back_cover",
     .pages = "page\npage\npage\npage portrait\npage\npage\npage landscape\n",
     .options = {"--nup", "4,2,1", "--reverse", "--set", "dmCopies=3", "--set", "dmCollate=0", "--set", "dmDuplex=3",
                 "--driver-copies", "--manual-duplex", "--set", "905=1", "--set", "269=75", "--set", "920=1"},
     .sides = "6+5+7@90 6+5+7@90 6+5+7@90 0 0 0 0 0 0 2+1+4+3 2+1+4+3 2+1+4+3"},

    // ---- Pictures at the side's resolution ----
    // Small pictures whose cells span 3 to 5 pixels of the side at 100
    // dpi: each language prints them where the model says (within a device
    // dot at 600 dpi), but the interpreters round an edge that falls on a
    // pixel's centre each their own way, and the PCL interpreter keeps one
    // device dot of a pixel of a dithered picture, so that a cell read
    // light in one language only.
    {.name = "small_picture_nup16",
     .pages = "page\npage\npage\npage A4\npage Letter landscape\nimage 322.1 500 230 45 p-graya8-40x26.png\n",
     .options = {"--nup", "16,1,0"}, .sides = "1+5@90+2+3+4"},
    {.name = "small_picture_nup16_reverse",
     .pages = "page\npage Legal\nimage 273 771 202 51 p-graya8-160x145.png\n",
     .options = {"--nup", "16,1,1"}, .sides = "1+2"},
    {.name = "scaled_picture_nup6",
     .pages = "page\npage A4\nimage 46 730 251 46 p-graya8-160x100.png\n",
     .options = {"--nup", "6,1,0", "--set", "269=50"}, .sides = "2@90+1@90"},
    // A blue-on-orange picture in a 300-dpi job, four pages to an
    // envelope: PCL 5e dithers its light cells at 300 dpi, whose dots read
    // as scattered ink at 100 dpi where PCL XL prints a flat light gray of
    // the same mean; the pictures are read again at 600 dpi averaged down.
    {.name = "picture_dither_300dpi",
     .pages = "page Com10\nimage 364.6 297 274 134 p-hue8-40x48.png\n",
     .options = {"--devmode", "dmPrintQuality=300", "--devmode", "dmYResolution=300"}, .sides = "1"},
    // Pens at 300 dpi: PCL 5e wrote a pen's width as if its dots were
    // 600-dpi dots, so that every pen printed half as wide as in PCL XL
    // and PostScript (a 4-point pen 2 points wide). The thin dark-green
    // line is seed 523119's case 2367: a 1-point pen on a 6-up sheet is
    // about 1.5 dots wide, which PCL 5e's interpreter prints one dot wide
    // (dithered) and the others three.
    {.name = "pen_widths_300dpi",
     .pages = "page\ncolour 0 0 0\npen 1\npolyline 72 100 540 100\npen 2\npolyline 72 160 540 160\n"
              "pen 4\npolyline 72 220 540 220\npen 8\npolyline 72 300 540 300\ncolour 0 80 0\npen 3\n"
              "polyline 72 380 540 700\ncolour 120 0 0\npen 6\npolyline 540 380 72 700\n",
     .options = {"--devmode", "dmPrintQuality=300", "--devmode", "dmYResolution=300"}, .sides = "1"},
    {.name = "thin_dark_green_pen_nup6_300dpi",
     .pages = "page\npage\ncolour 0 80 0\npen 1\npolyline 232.6 110 258.6 7404 266.6 187\n"
              "colour 0 0 0\npen 4\npolyline 72 400 540 400\n",
     .options = {"--nup", "6", "--devmode", "dmPrintQuality=300", "--devmode", "dmYResolution=300"}, .sides = "2@90+1@90"},
    {.name = "scaled_picture_nup9",
     .pages = "page\npage\npage a4\npage\nimage 46 110 174 53 p-palette1-160x126.png\n",
     .options = {"--nup", "9,2,1", "--set", "269=50"}, .sides = "2+1+4"},

    // ---- Texts on pages scaled past their n-up cells ----
    // A page scaled past its cell is cut at the cell's edge, and so is a
    // text's band: a glyph whose tip the edge leaves within a pixel of it
    // (a sliver PCL 5e's labels ink at 100 and 300 dpi and the others do
    // not), and the frame and the next page's ink beyond the edge (read
    // as glyphs 3 points off), are no glyphs of the text.
    {.name = "text_cut_at_a_scaled_nup6_cell",
     .pages = "page\ncolour 0 80 0\nbrush solid\ntext 213.2 573.8 Arial 72 Quar\n",
     .options = {"--nup", "6,1,0", "--set", "269=150"}, .sides = "1@90"},
    {.name = "text_near_a_scaled_nup2_cells_edge",
     .pages = "page\npage\ncolour 120 0 0\npen 3.5\npolyline 47.2 179.4 51.9 190.1 48.4 141.2 95.9 187.4\nclip none\n"
              "colour 0 80 0\nbrush solid\ntext 329.4 142.4 \"Courier New\" 36 Quarterly\n",
     .options = {"--nup", "2,2,1", "--set", "269=110"}, .sides = "1@90+2@90"},
    // ---- Booklets with copies and manual duplex ----
    // A booklet of the driver's uncollated copies in manual duplex, of
    // every size, of 2-up sheets too: each side of each sheet once for each
    // copy (a side came as two spooled pages, its page start on disk, and
    // manual duplex sent the fronts twice and never the backs).
    {.name = "booklet_driver_copies_manual_duplex_four",
     .options = {"--set", "279=1", "--set", "dmCopies=2", "--set", "dmCollate=0", "--driver-copies", "--manual-duplex",
                 "--set", "905=1"},
     .sides = "3@90+2@90 3@90+2@90 1@90+4@90 1@90+4@90"},
    {.name = "booklet_driver_copies_manual_duplex_eight",
     .options = {"--set", "279=1", "--set", "dmCopies=2", "--set", "dmCollate=0", "--driver-copies", "--manual-duplex",
                 "--set", "905=1"},
     .sides = "5@90+4@90 5@90+4@90 7@90+2@90 7@90+2@90 1@90+8@90 1@90+8@90 3@90+6@90 3@90+6@90"},
    {.name = "booklet_driver_copies_manual_duplex_twelve",
     .options = {"--set", "279=2", "--set", "dmCopies=2", "--set", "dmCollate=0", "--driver-copies", "--manual-duplex",
                 "--set", "905=1"},
     .sides = "6@90+7@90 6@90+7@90 4@90+9@90 4@90+9@90 2@90+11@90 2@90+11@90 12@90+1@90 12@90+1@90 10@90+3@90 10@90+3@90 8@90+5@90 8@90+5@90"},
    {.name = "booklet_nup2_driver_copies_manual_duplex",
     .options = {"--nup", "2", "--set", "279=1", "--set", "dmCopies=2", "--set", "dmCollate=0", "--driver-copies",
                 "--manual-duplex", "--set", "905=1"},
     .sides = "6@180+5@180+4@180+3@180 6@180+5@180+4@180+3@180 2@180+1@180+8@180+7@180 2@180+1@180+8@180+7@180"},
    // A booklet in manual duplex and reverse order, with and without the
    // driver's copies: each pass reversed by itself, the backs first (the
    // job sent no document break for a booklet, and both passes were
    // reversed as one).
    {.name = "booklet_reverse_manual_duplex_eight",
     .options = {"--set", "279=1", "--reverse", "--manual-duplex", "--set", "905=1"},
     .sides = "7@90+2@90 5@90+4@90 3@90+6@90 1@90+8@90"},
    {.name = "booklet_driver_copies_reverse_manual_duplex_eight",
     .options = {"--set", "279=1", "--set", "dmCopies=2", "--set", "dmCollate=0", "--driver-copies", "--reverse",
                 "--manual-duplex", "--set", "905=1"},
     .sides = "7@90+2@90 7@90+2@90 5@90+4@90 5@90+4@90 3@90+6@90 3@90+6@90 1@90+8@90 1@90+8@90"},

    // ---- Faults mended: glyphs, long lines and font downloads ----
    // Symbols drawn with contours of off-curve points alone (the bullet,
    // the circles, the counters of subscript digits): PostScript's Type 1
    // outlines left those contours out (no bullet and no circles, a blob
    // for the zero).
    {.name = "glyphs_of_off_curve_contours", .pages = kOffCurveSymbols, .sides = "1"},
    {.name = "glyphs_of_off_curve_contours_type42", .pages = kOffCurveSymbols, .options = {"--set", "570=0"},
     .sides = "1"},
    // One download of a face for all its sizes as Type 42 too (each size
    // went down as a font of its own).
    {.name = "font_each_size_type42", .pages = kThreeSizes, .options = {"--set", "570=0"}, .sides = "1"},
    // Lines and a curve from far beyond one edge of the page to far beyond
    // the other, each step longer than 16 bits of dots: PCL XL lost them.
    // (The line down is clipped below the page's mark.)
    {.name = "lines_across_the_coordinate_range",
     .pages = "page\ncolour 0 0 0\npen 3\npolyline -3900 300 3900 300\nbezier -3900 500 -1300 420 1300 580 3900 500\n"
              "clip 0 120 612 672\npolyline 400 -3900 400 3900\nclip none\n",
     .sides = "1"},

    // ---- Faults mended: sheets turned three quarters ----
    // Letterhead in duplex turns the pages half a turn; on 2-up and 6-up
    // sheets, which lie a quarter turn across the pages, the sheet turns to
    // 270 degrees. The media pool had no medium at 270: the sheet kept its
    // upright medium, and a booklet of such sheets measured them upright,
    // its pages at 0.30 instead of 0.38, the right page of every 2-up
    // sheet cut through its middle and the third column of every 6-up
    // sheet cut to a sliver. The sheets alone, turned so as well, print
    // whole on the medium at 270 degrees.
    {.name = "letterhead_duplex_booklet_nup2_eight", .options = {"--nup", "2", "--set", "279=1", "--set", "dmDuplex=2",
                                                                 "--set", "261=Letterhead", "--set", "262=Letterhead"},
     .sides = "3+4+5+6 7+8+1+2"},
    {.name = "letterhead_duplex_booklet_nup6_twelve", .options = {"--nup", "6", "--set", "279=1", "--set", "dmDuplex=2",
                                                                  "--set", "261=Letterhead", "--set", "262=Letterhead"},
     .sides = "7+8+9+10+11+12 1+2+3+4+5+6"},
    {.name = "letterhead_duplex_nup2_five", .options = {"--nup", "2", "--set", "dmDuplex=2", "--set", "261=Letterhead",
                                                        "--set", "262=Letterhead"},
     .sides = "0 5@270 3@270+4@270 1@270+2@270"},

    // ---- Faults mended: PCL 5e's colour modes ----
    // Shapes in colour printed as gray and in colour: PCL 5e edged the
    // shapes with a pen of the palette the GL/2 set-up switched to (its
    // default colours, red, and a mid gray as gray) and filled those after
    // the first in its colours.
    {.name = "pcl5e_shapes_printed_as_gray", .pages = kColourShapes, .options = {"--set", "296=1"}, .sides = "1"},
    {.name = "pcl5e_shapes_printed_in_colour", .pages = kColourShapes, .options = {"--set", "296=0"}, .sides = "1"},
    // The page mark's squares beside its anchor, on two pages, as gray.
    {.name = "pcl5e_colour_as_gray_shapes", .options = {"--set", "296=1"}, .sides = "1 2"},

    // ---- Duplex on a custom size the duplex unit does not take ----
    // Under 5 x 7.5 in (here 7.1 x 7.3 in, and 5.0 x 7.9 in, sizes that
    // hold the page mark) the driver's duplex rule takes two-sided printing
    // off, in the DEVMODE the job is handed or the one it carries, and
    // says so: every page on a sheet of its own. A booklet prints on its
    // own paper, two-sided all the same. The generator draws such jobs;
    // the model asks the driver (JudgeOptions::DriverDuplex).
    {.name = "duplex_small_custom_size", .pages = "page\npage\npage\n",
     .options = {"--devmode", "dmPaperSize=256", "--devmode", "dmPaperWidth=1800", "--devmode", "dmPaperLength=1850",
                 "--set", "dmDuplex=2"},
     .sides = "1 2 3"},
    {.name = "duplex_carried_small_custom_size_landscape", .pages = "page\npage\npage\n",
     .options = {"--devmode", "dmPaperSize=256", "--devmode", "dmPaperWidth=1269", "--devmode", "dmPaperLength=2000",
                 "--devmode", "dmOrientation=landscape", "--devmode", "dmDuplex=3"},
     .sides = "1@90 2@90 3@90"},
    {.name = "duplex_small_custom_size_nup2_reverse", .pages = "page\npage\npage\n",
     .options = {"--devmode", "dmPaperSize=256", "--devmode", "dmPaperWidth=1800", "--devmode", "dmPaperLength=1850",
                 "--set", "dmDuplex=2", "--nup", "2", "--reverse"},
     .sides = "3@90 2@90+1@90"},
    {.name = "booklet_small_custom_size", .pages = "page\npage\npage\n",
     .options = {"--devmode", "dmPaperSize=256", "--devmode", "dmPaperWidth=1800", "--devmode", "dmPaperLength=1850",
                 "--set", "279=1"},
     .sides = "1@90 3@90+2@90"},
    // Seed 530006's case 1696: letterhead through the duplex unit (sent
    // back to front) with a back cover of its own tray and media type. A
    // paper change makes the sixth page a front, so a blank backs it
    // before the cover; the cover, on another media type and tray, cannot
    // be that blank's back, and starts a sheet of its own. The model gave
    // the cover the last page's tray and type. Beside it the pages on one
    // paper: the cover is the front of the fourth sheet.
    {.name = "letterhead_duplex_back_cover_own_tray",
     .pages = "page\npage portrait\npage Letter\npage portrait\npage A4\npage portrait\n",
     .options = {"--set", "dmDuplex=2", "--set", "920=2", "--set", "921=6", "--set", "973=Transparency",
                 "--media-type", "Letterhead"},
     .sides = "0 0 0 0 6@180 5@180 4@180 3@180 2@180 1@180"},
    {.name = "letterhead_duplex_back_cover_own_tray_one_paper", .pages = "page\npage\npage\npage\npage\npage\n",
     .options = {"--set", "dmDuplex=2", "--set", "920=2", "--set", "921=6", "--set", "973=Transparency",
                 "--media-type", "Letterhead"},
     .sides = "0 0 6@180 5@180 4@180 3@180 2@180 1@180"},
    {.name = "booklet_duplex_small_custom_size", .pages = "page\npage\npage\n",
     .options = {"--devmode", "dmPaperSize=256", "--devmode", "dmPaperWidth=1800", "--devmode", "dmPaperLength=1850",
                 "--set", "dmDuplex=2", "--set", "279=2"},
     .sides = "1@90 2@90+3@90"},
    // Seed 530010's case 407: letterhead through the duplex unit, a Legal
    // page and a Letter one, and a back cover of its own tray and type.
    // The blank that makes the cover start a sheet of its own is the back
    // of the Letter page's sheet; the reverse filter made it from the
    // first page's settings, on Legal, so that a sheet's two sides asked
    // for two papers.
    {.name = "letterhead_duplex_back_cover_after_legal_and_letter",
     .pages = "page Legal\npage\n",
     .options = {"--set", "dmDuplex=2", "--set", "920=2", "--set", "921=5", "--set", "973=Plain", "--media-type",
                 "Letterhead"},
     .sides = "0 0 0 0 2@180 1@180"},
    // Seed 530008's case 2664: a dark rectangle under a light one, a
    // 3-dot sliver of it left between their edges, which PCL XL and
    // PostScript ink as a line of whole pixels at the judge's 100 dpi and
    // PCL 5e does not; read from the sides at 600 dpi along the
    // rectangles' edges, every language prints it. Case 875: a 2-dot
    // sliver on a page printed at 25 %, which only PCL 5e inks at 100 dpi.
    {.name = "sliver_of_a_rectangle_under_another",
     .pages = R"pages(page A5
pen none
colour 255 200 0
brush solid
rectangle 228.7 111.4 490 35.7
colour 200 30 30
brush solid
rectangle 216.5 124.1 294 31.6
colour 255 200 0
brush solid
rectangle 112.2 128.8 399 26.5
)pages",
     .options = {},
     .sides = "1"},
    {.name = "sliver_of_a_rectangle_on_a_page_at_25_percent",
     .pages = R"pages(page
pen none
colour 120 0 0
brush solid
rectangle 143.8 141.8 348.4 21.3
colour 255 200 0
brush solid
rectangle 65.3 142.8 358.8 28.4
)pages",
     .options = {"--set", "269=25"},
     .sides = "1"},
    // Seed 530008's case 340: on 16 pages a sheet with frames, a custom
    // page hardly wider than its mark, the frame a pixel past the mark's
    // arrowhead at 100 dpi; where an interpreter's rounding joined the two,
    // the mark was not read.
    {.name = "page_mark_beside_a_16up_frame",
     .pages = R"pages(page
page Letter
page
)pages",
     .options = {"--devmode", "dmPaperSize=256", "--devmode", "dmPaperWidth=1294", "--devmode", "dmPaperLength=2941", "--nup", "16,0,1"},
     .sides = "1+3"},
};

// The pages of the rows that are made rather than written out.
std::string RowPages(const Row& row) {
  const std::string name = row.name;
  if (name == "manual_duplex_reverse") return Pages(6);
  if (name == "manual_duplex_nup6_short_edge") return Pages(7);
  if (name == "manual_duplex_nup2_short_edge") return Pages(3);
  if (name == "manual_duplex_booklet") return Pages(5);
  if (name == "manual_duplex_uncollated_copies") return Pages(3);
  if (name == "booklet_driver_copies_reverse" || name == "booklet_driver_copies_manual_duplex") return Pages(5);
  if (name == "manual_duplex_reverse_two_pages") return Pages(2);
  if (name == "manual_duplex_reverse_three_copies") return Pages(3);
  if (name == "pcl5e_colour_as_gray_shapes") return Pages(2, kTextAndPicture);
  if (name == "booklet_nup2_four" || name == "margins_booklet") return Pages(4);
  if (name == "booklet_nup2_eight" || name == "booklet_nup4_eight") return Pages(8);
  if (name == "booklet_nup6_sixteen") return Pages(16);
  if (name == "booklet_driver_copies_manual_duplex_four") return Pages(4);
  if (name == "booklet_driver_copies_manual_duplex_eight" ||
      name == "booklet_driver_copies_reverse_manual_duplex_eight" || name == "booklet_reverse_manual_duplex_eight" ||
      name == "booklet_nup2_driver_copies_manual_duplex")
    return Pages(8);
  if (name == "booklet_driver_copies_manual_duplex_twelve") return Pages(12);
  if (name == "booklet_nup4_five_numbers") return Pages(5, kNumber);
  if (name == "letterhead_duplex_booklet_nup2_eight") return Pages(8, kNumber);
  if (name == "letterhead_duplex_booklet_nup6_twelve") return Pages(12, kNumber);
  if (name == "letterhead_duplex_nup2_five") return Pages(5, kNumber);
  if (name == "margins_nup4" || name == "symmetric_nup4") return Pages(4, kTextAndPicture);
  if (name == "driver_copies_nup2_five") return Pages(5);
  if (name == "manual_duplex_collated_copies" || name == "alternative_letterhead" || name == "reverse_duplex_three")
    return Pages(3);
  if (name == "scale_nup2") return Pages(2);
  if (name == "booklet_nup2_right_driver_copies_last_side" || name == "booklet_nup2_left_driver_copies_last_side" ||
      name == "booklet_nup2_right_driver_copies_reverse" || name == "letterhead_duplex_reverse" ||
      name == "letterhead_types_duplex_reverse")
    return Pages(3);
  if (name == "alternative_letterhead_driver_copies" || name == "alternative_letterhead_reverse") return Pages(2);
  if (name == "booklet_nup4_innermost_driver_copies") return Pages(5);
  if (name == "fit_nup4") return Pages(4);
  if (name == "nup4_pictures") return Pages(4, kPicture);
  if (name == "ps_nup2_text_then_picture")
    return Pages(2, kShape + "colour 0 0 0\nbrush solid\ntext 72 130 Arial 18 Text first\n" + kPicture);
  if (name == "ps_nup4_thirty_pages") return Pages(30, kTextAndPicture);
  if (name == "pcl5e_nup2_landscape_text")
    return "page\npage landscape\ncolour 0 0 0\nbrush solid\ntext 72 150 Arial 36 First line\n"
           "text 72 220 Arial 36 Second line\ntext 72 290 Arial 36 Third line\n";
  if (name == "pcl5e_nup4_landscape_text")
    return "page\n" + Pages(2, "colour 0 0 0\nbrush solid\ntext 72 150 Arial 36 Landscape #N\n", "page landscape") +
           "page portrait\n";
  return row.pages;
}

JudgeCase CaseOf(const Row& row, std::string* error = nullptr) {
  JudgeCase c;
  c.name = row.name;
  c.document = JudgeDocument::FromText(RowPages(row));
  std::string problem;
  c.options = JudgeOptions::FromArgs(row.options, &problem);
  if (error != nullptr) *error = problem;
  c.clipDpi = row.clipDpi;
  return c;
}

// ---- The run ----

const JudgeRunSettings& Settings() {
  static const JudgeRunSettings settings(kCiCases);
  return settings;
}

const PrintJudge& Judge() {
  static const PrintJudge judge(QVHOST_FILE, HostSandbox::state.string(), (HostSandbox::root / "judge").string());
  return judge;
}

bool JudgesPresent() { return !PclInterpreter().empty() && !PostScriptInterpreter().empty(); }

// Runs `work` for every index, `Settings().jobs()` at a time; the worker's
// number is its slot of state copies.
void ForEachCase(size_t count, const std::function<void(size_t index, int slot)>& work) {
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  const int jobs = std::max(1, std::min<int>(Settings().jobs(), static_cast<int>(count)));
  for (int w = 0; w < jobs; ++w)
    workers.emplace_back([&, w] {
      for (size_t i; (i = next++) < count;) work(i, w);
    });
  for (std::thread& t : workers) t.join();
}

// Whether the run's filter selects the test.
bool Selected(const std::string& suite, const std::string& name) {
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const ::testing::TestSuite& ts = *unit.GetTestSuite(s);
    if (ts.name() != suite) continue;
    for (int t = 0; t < ts.total_test_count(); ++t)
      if (ts.GetTestInfo(t)->name() == name) return ts.GetTestInfo(t)->should_run();
  }
  return false;
}

std::string OutDirectory() {
  if (Settings().out().empty()) return std::string();
  std::error_code ec;
  fs::create_directories(Settings().out(), ec);
  return Settings().out();
}

// A failing case written out for a person: its pages and pictures, its
// options, what the judge found and a picture of its sides.
void WriteOut(const std::string& directory, const JudgeCase& c, const JudgeVerdict& verdict, const std::string& extra) {
  std::error_code ec;
  fs::create_directories(directory, ec);
  std::ofstream(fs::path(directory) / "pages.txt", std::ios::binary) << c.document.Text();
  for (const auto& [name, bytes] : c.document.Pictures()) std::ofstream(fs::path(directory) / name, std::ios::binary) << bytes;
  // The options as `qvhost print` takes them, one a line: a DEVMODE the
  // job uses is written beside them (job.dm, by `qvhost devmode` with the
  // fields in devmode.txt) and named with --in.
  std::string options;
  for (const std::string& a : c.options.PrintArgs("job.dm")) options += a + "\n";
  std::ofstream(fs::path(directory) / "options.txt") << options;
  if (c.options.UsesDevmode()) {
    std::vector<std::string> words = {"--state", HostSandbox::state.string(), "devmode"};
    std::string fields;
    for (const std::string& field : c.options.DevmodeSets()) {
      words.push_back("--set"), words.push_back(field);
      fields += "--set\n" + field + "\n";
    }
    words.push_back("--out"), words.push_back((fs::path(directory) / "job.dm").string());
    std::ofstream(fs::path(directory) / "devmode.txt") << fields;
    (void)HostSandbox::Run(words);
  }
  std::ofstream(fs::path(directory) / "findings.txt") << verdict.Report() << extra;
  SideBySidePicture::Write(SheetModel::Expect(c.document, c.options), verdict, (fs::path(directory) / "sides.png").string());
}

// The verdicts of the rows the run selects, judged together on first use.
const std::vector<JudgeVerdict>& RowVerdicts() {
  static const std::vector<JudgeVerdict> verdicts = [] {
    std::vector<size_t> rows;
    for (size_t i = 0; i < std::size(kRows); ++i)
      if (Selected("Rows/FixedRows", std::string("PrintAsTheModelSays/") + kRows[i].name)) rows.push_back(i);
    std::vector<JudgeVerdict> all(std::size(kRows));
    ForEachCase(rows.size(), [&](size_t i, int slot) {
      const JudgeCase c = CaseOf(kRows[rows[i]]);
      JudgeVerdict verdict = Judge().Judge(c, slot);
      if (!OutDirectory().empty() && !verdict.findings.empty())
        WriteOut(OutDirectory() + "/row-" + c.name, c, verdict, "");
      for (PrintedJob& job : verdict.jobs) job.sides.clear(), job.fineSides.clear();
      all[rows[i]] = verdict;
    });
    return all;
  }();
  return verdicts;
}

class FixedRows : public ::testing::TestWithParam<size_t> {};

TEST_P(FixedRows, PrintAsTheModelSays) {
  ASSERT_EQ(HostSandbox::install.status, 0) << HostSandbox::install.err;
  QV_NEED_JUDGE(JudgesPresent(), std::string(kNoInterpreter) + "; " + kNoPostScriptInterpreter);
  const Row& row = kRows[GetParam()];
  std::string error;
  const JudgeCase c = CaseOf(row, &error);
  ASSERT_EQ(error, "") << "the row's options";
  EXPECT_EQ(SheetModel::Summary(SheetModel::Expect(c.document, c.options)), row.sides) << "the model of the row";
  const JudgeVerdict& verdict = RowVerdicts()[GetParam()];
  if (std::getenv("QV_JUDGE_VERBOSE") != nullptr) std::cout << row.name << ":\n" << verdict.Report();
  std::vector<const KnownFault*> marks;
  for (Known k : row.known) marks.push_back(&Fault(k));
  std::string unexplained;
  for (const JudgeFinding& finding : verdict.findings)
    if (std::none_of(marks.begin(), marks.end(), [&](const KnownFault* f) { return Covers(*f, finding); }))
      unexplained += "\n  " + (finding.language.empty() ? std::string("every language") : finding.language) + ": " + finding.what;
  // The row's name first: a CI log often keeps only the first lines of a failure.
  if (!unexplained.empty())
    ADD_FAILURE() << "row " << row.name << ", what no mark of the row explains:" << unexplained << "\n" << verdict.Report();
  for (Known k : row.known) {
    const KnownFault& fault = Fault(k);
    for (const std::string& language : fault.languages) {
      const bool seen = std::any_of(verdict.findings.begin(), verdict.findings.end(), [&](const JudgeFinding& f) {
        return f.language == language && Covers(fault, f);
      });
      EXPECT_TRUE(seen) << language << " prints the row as the model says now: take off its mark \"" << fault.what << "\"";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, FixedRows, ::testing::Range<size_t>(0, std::size(kRows)),
                         [](const ::testing::TestParamInfo<size_t>& info) { return std::string(kRows[info.param].name); });

// ---- The paper path the sheet model reads ----

// The sample printer's installed trays and bins, read from its device
// model as the driver instance installs them, and the manual-duplex
// filter's passes from them, worked by hand: the envelope feeder (5) and
// the optional tray (13) are not installed, the mailbox accessory is, in
// its mailbox mode (the stapler's bin 3 and the mailboxes 16 to 20; no bin
// of the stacker's code 4); every bin stacks face down.
TEST(JudgePaperPathReading, TheSamplePrintersTraysBinsAndPasses) {
  const JudgePaperPath& path = JudgePaperPath::Sample();
  EXPECT_EQ(path.Trays(), (std::set<int>{1, 3, 6, 19}));
  EXPECT_EQ(path.Bins(), (std::map<int, int>{{1, 2}, {2, 2}, {3, 2}, {16, 2}, {17, 2}, {18, 2}, {19, 2}, {20, 2}}));
  const struct {
    int tray, bin, first, second;
  } cases[] = {
      {6, 1, 3, 0},   // Tray 1 into the top bin: backs last sheet first, fronts forward
      {5, 4, 2, 0},   // neither installed: backs forward
      {5, 16, 3, 0},  // a mailbox
      {6, 4, 3, 0},   // Tray 1 into no bin
      {13, 3, 3, 0},  // the stapler's bin
  };
  for (const auto& c : cases) {
    const JudgePaperPath::Passes p = path.ChoosePasses(c.tray, c.bin);
    EXPECT_EQ(p.first, c.first) << c.tray << " into " << c.bin;
    EXPECT_EQ(p.second, c.second) << c.tray << " into " << c.bin;
  }
}

// ---- What the printer offers ----

// The public fields the generator draws come from what the sample
// printer's driver offers: its papers with their sizes, resolutions, most
// copies and custom sizes' limits as `qvhost caps` answers.
TEST(JudgeOffersReading, TheSamplePrinterOffersWhatItsDriverSays) {
  ASSERT_EQ(HostSandbox::install.status, 0) << HostSandbox::install.err;
  const HostRun caps = HostSandbox::Run({"--state", HostSandbox::state.string(), "caps"});
  ASSERT_EQ(caps.status, 0) << caps.err;
  const JudgeOffers said = JudgeOffers::FromCaps(caps.out), & sample = JudgeOffers::Sample();
  ASSERT_EQ(said.papers.size(), sample.papers.size()) << caps.out;
  for (size_t i = 0; i < said.papers.size(); ++i) {
    EXPECT_EQ(said.papers[i].number, sample.papers[i].number);
    EXPECT_EQ(said.papers[i].name, sample.papers[i].name);
    // The answer is in tenths of a millimetre.
    EXPECT_NEAR(said.papers[i].width, sample.papers[i].width, 0.3) << said.papers[i].name;
    EXPECT_NEAR(said.papers[i].height, sample.papers[i].height, 0.3) << said.papers[i].name;
  }
  EXPECT_EQ(said.resolutions, sample.resolutions);
  EXPECT_EQ(said.mostCopies, sample.mostCopies);
  EXPECT_EQ(said.customMinWidth, sample.customMinWidth);
  EXPECT_EQ(said.customMinLength, sample.customMinLength);
  EXPECT_EQ(said.customMaxWidth, sample.customMaxWidth);
  EXPECT_EQ(said.customMaxLength, sample.customMaxLength);
}

// A public field the driver takes otherwise than the case sets it is a
// finding: a paper the printer does not offer, a resolution whose
// vertical half is missing.
TEST(JudgeOffersReading, AFieldTheDriverTakesOtherwiseIsFound) {
  ASSERT_EQ(HostSandbox::install.status, 0) << HostSandbox::install.err;
  QV_NEED_JUDGE(JudgesPresent(), std::string(kNoInterpreter) + "; " + kNoPostScriptInterpreter);
  struct Case {
    std::vector<std::string> options;
    const char* said;  // "" none
  } const cases[] = {
      {{"--devmode", "dmPaperSize=9"}, ""},
      {{"--devmode", "dmPaperSize=8"}, "qvhost devmode: --set dmPaperSize=8: the driver takes dmPaperSize 1"},
      {{"--set", "dmPrintQuality=300"}, "qvhost: --set dmPrintQuality=300: the driver takes dmPrintQuality 600"},
  };
  for (const Case& t : cases) {
    JudgeCase c;
    c.name = "offers";
    c.document = JudgeDocument::FromText("page\n");
    std::string error;
    c.options = JudgeOptions::FromArgs(t.options, &error);
    const JudgeVerdict verdict = Judge().Judge(c, 0);
    const bool found = std::any_of(verdict.findings.begin(), verdict.findings.end(),
                                   [&](const JudgeFinding& f) { return f.what == t.said; });
    EXPECT_TRUE(*t.said == '\0' ? verdict.findings.empty() : found) << t.options.back() << "\n" << verdict.Report();
  }
}

// The duplex the driver takes is asked of its settings rules, as the
// judge asks what it makes of a job's DEVMODE: the duplex rule takes
// two-sided printing off a custom size under 5 x 7.5 in, whichever way
// the paper lies, and keeps it on the printer's papers and on larger
// custom sizes; what the commands then say is the note the model expects.
TEST(JudgeOffersReading, TheDriverTakesDuplexOffASizeItsUnitDoesNotTake) {
  ASSERT_EQ(HostSandbox::install.status, 0) << HostSandbox::install.err;
  const auto custom = [](int width, int length) {
    return std::vector<std::string>{"--devmode", "dmPaperSize=256", "--devmode", "dmPaperWidth=" + std::to_string(width),
                                    "--devmode", "dmPaperLength=" + std::to_string(length)};
  };
  const auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    std::vector<std::string> options;
    int taken;
  } const cases[] = {
      {{"--set", "dmDuplex=2"}, 2},
      {{"--devmode", "dmPaperSize=9", "--devmode", "dmOrientation=landscape", "--devmode", "dmDuplex=3"}, 3},
      {with(custom(1270, 1905), {"--set", "dmDuplex=2"}), 2},
      {with(custom(2159, 1270), {"--set", "dmDuplex=3"}), 3},
      {with(custom(1269, 1905), {"--set", "dmDuplex=2"}), 1},
      {with(custom(1270, 1904), {"--set", "dmDuplex=2"}), 1},
      {with(custom(1000, 1500), {"--devmode", "dmOrientation=landscape", "--devmode", "dmDuplex=3"}), 1},
      {custom(1000, 1500), 0},
  };
  for (const Case& t : cases) {
    std::string error, args;
    const JudgeOptions o = JudgeOptions::FromArgs(t.options, &error);
    for (const std::string& a : t.options) args += " " + a;
    SCOPED_TRACE(args);
    ASSERT_EQ(error, "");
    EXPECT_EQ(o.DriverDuplex(), t.taken);
    EXPECT_EQ(o.DriverDuplexNote(), t.taken == o.duplex ? std::string()
                                                         : "--set dmDuplex=" + std::to_string(o.duplex) +
                                                               ": the driver takes dmDuplex " + std::to_string(t.taken));
  }
}

// ---- The sheet model's own arithmetic ----

// Where the model must lay pages out as a filter does, it repeats the
// filter's integer and single-precision arithmetic: these values are
// worked out by hand from the layouts' definitions (Letter at 600 dpi:
// 5100 x 6600 pixels, strips of 150 along the long edges and 120 along
// the short ones; the other line's margins 200 all round), each page's
// map from its points to the upright side's.
TEST(SheetModelArithmetic, PagesLandWhereTheLayoutsPutThem) {
  struct Case {
    const char* what;
    const char* pages;
    std::vector<std::string> options;
    int turn;
    double scale, x, y;  // page 1 on side 1
  } const cases[] = {
      // Two a sheet: the sheet turned (candidate c3), cells of 3161 x 4796
      // from (122, 152); s = min(3161 / 5100, 4796 / 6600) = 0.6198039;
      // the page's printable origin lands at (122 + trunc(0 + 92.97), 152
      // + trunc(352.65 + 74.38)) = (214, 579), its corner at (121.03,
      // 504.62) of the turned sheet: (504.62, 6600 - 121.03) upright.
      {"2-up", "page\n", {"--nup", "2"}, 90, 0.6198039, 60.5548, 777.4765},
      // Legal scaled to fit Letter: the target relatively wider, s = 6360
      // / 8160 = 0.7794118; x = min((5100 - 3975) >> 1, 4800 - 3741) -
      // trunc(150 s) + 150 = 562 - 116 + 150 = 596, y = 120 - trunc(120 s)
      // = 27.
      {"fit scaled", "page Legal\n", {"--set", "270=1", "--set", "272=1", "--set", "271=1"}, 0, 0.7794118, 71.52, 3.24},
      // The other line's margins on this printer's: A 4700 x 6200 into B
      // 4800 x 6360, A.w B.h not below A.h B.w, so s = 4800 / 4700 =
      // 1.0212766; x = 150 - trunc(200 s) = -54, y = 120 - 204 + max(0,
      // min((6600 - 6740) >> 1, 6360 - 6331)) = -84.
      {"margins emulated", "page\n", {"--set", "711=1"}, 0, 1.0212766, -6.48, -10.08},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    std::string error;
    const ModelJob job =
        SheetModel::Expect(JudgeDocument::FromText(t.pages), JudgeOptions::FromArgs(t.options, &error));
    ASSERT_EQ(error, "");
    ASSERT_FALSE(job.sides.empty());
    ASSERT_FALSE(job.sides[0].pages.empty());
    const QuarterMap& map = job.sides[0].pages[0].map;
    EXPECT_EQ(map.turn, t.turn);
    EXPECT_NEAR(map.scale, t.scale, 1e-6);
    EXPECT_NEAR(map.x, t.x, 0.01);
    EXPECT_NEAR(map.y, t.y, 0.01);
  }
}

// The order the booklet and manual duplex send the sides in, by hand:
// eight pages outermost sheet first are (8, 1), (2, 7), (6, 3), (4, 5),
// innermost first (6, 3), (4, 5), (8, 1), (2, 7) (the right page of a
// side turned onto a portrait sheet reads first); manual duplex sends the
// backs last sheet first, and first sheet first when neither the first
// page's tray nor the output bin is one the printer has installed (the
// envelope feeder is not; the mailbox accessory's stapler bin is, and in
// its mailbox mode no bin is the stacker's).
// The watermark's band, as the host draws it, worked by hand with the
// regular face's advances (Liberation Sans: D 0.722, r 0.333, a 0.556, f
// and t 0.278, Q 0.778, V 0.667 of the size), held a tenth longer.
// Every grid (2, 4, 6, 9 and 16 a sheet) in each placement order, on
// portrait and landscape documents, on Legal and A4, on a custom size and
// at 300 dpi: where the first and the last cell's page lands on the
// upright side (its turn, scale and the corner of its page in points),
// worked out apart from the judge's model from the n-up rules: the grid of
// P x Q cells (P the integer square root of n), the sheet turned by the
// candidate ratio nearest the sheet's own (A0 = Sw x 1000 / Sh), cells of
// (S + 30 (1 - columns) - margins) / columns - 4 pixels from the margins
// plus 2, 30 pixels apart, each page shrunk by min(cell / page) in single
// precision and centred, its imageable origin's shift truncated. The
// comment of each row gives its cell (x, y, width, height) in pixels of the
// sheet as the grid lays it.
TEST(SheetModelArithmetic, EveryGridLandsAsItsRulesSay) {
  struct Case {
    const char* what;
    const char* page;
    int pages;
    std::vector<std::string> options;
    size_t cell;
    int turn;
    double scale, x, y;
  } const cases[] = {
      {"2-up, order 0, portrait, cell 1", "page", 2, {"--nup", "2,0,0"}, 0, 90, 0.6198039, 60.5548, 777.4765},  // cell (122, 152, 3161, 4796)
      {"2-up, order 0, portrait, cell 2", "page", 2, {"--nup", "2,0,0"}, 1, 90, 0.6198039, 60.5548, 394.5565},  // cell (3313, 152, 3161, 4796)
      {"2-up, order 0, landscape, cell 1", "page landscape", 2, {"--nup", "2,0,0"}, 0, 0, 0.6198039, 60.5548, 14.5235},  // cell (152, 122, 4796, 3161)
      {"2-up, order 0, landscape, cell 2", "page landscape", 2, {"--nup", "2,0,0"}, 1, 0, 0.6198039, 60.5548, 397.4435},  // cell (152, 3313, 4796, 3161)
      {"2-up, order 1, portrait, cell 1", "page", 2, {"--nup", "2,1,0"}, 0, 90, 0.6198039, 60.5548, 777.4765},  // cell (122, 152, 3161, 4796)
      {"2-up, order 1, portrait, cell 2", "page", 2, {"--nup", "2,1,0"}, 1, 90, 0.6198039, 60.5548, 394.5565},  // cell (3313, 152, 3161, 4796)
      {"2-up, order 1, landscape, cell 1", "page landscape", 2, {"--nup", "2,1,0"}, 0, 0, 0.6198039, 60.5548, 14.5235},  // cell (152, 122, 4796, 3161)
      {"2-up, order 1, landscape, cell 2", "page landscape", 2, {"--nup", "2,1,0"}, 1, 0, 0.6198039, 60.5548, 397.4435},  // cell (152, 3313, 4796, 3161)
      {"2-up, order 2, portrait, cell 1", "page", 2, {"--nup", "2,2,0"}, 0, 90, 0.6198039, 60.5548, 394.5565},  // cell (3313, 152, 3161, 4796)
      {"2-up, order 2, portrait, cell 2", "page", 2, {"--nup", "2,2,0"}, 1, 90, 0.6198039, 60.5548, 777.4765},  // cell (122, 152, 3161, 4796)
      {"2-up, order 2, landscape, cell 1", "page landscape", 2, {"--nup", "2,2,0"}, 0, 0, 0.6198039, 60.5548, 14.5235},  // cell (152, 122, 4796, 3161)
      {"2-up, order 2, landscape, cell 2", "page landscape", 2, {"--nup", "2,2,0"}, 1, 0, 0.6198039, 60.5548, 397.4435},  // cell (152, 3313, 4796, 3161)
      {"2-up, order 3, portrait, cell 1", "page", 2, {"--nup", "2,3,0"}, 0, 90, 0.6198039, 60.5548, 394.5565},  // cell (3313, 152, 3161, 4796)
      {"2-up, order 3, portrait, cell 2", "page", 2, {"--nup", "2,3,0"}, 1, 90, 0.6198039, 60.5548, 777.4765},  // cell (122, 152, 3161, 4796)
      {"2-up, order 3, landscape, cell 1", "page landscape", 2, {"--nup", "2,3,0"}, 0, 0, 0.6198039, 60.5548, 14.5235},  // cell (152, 122, 4796, 3161)
      {"2-up, order 3, landscape, cell 2", "page landscape", 2, {"--nup", "2,3,0"}, 1, 0, 0.6198039, 60.5548, 397.4435},  // cell (152, 3313, 4796, 3161)
      {"4-up, order 0, portrait, cell 1", "page", 4, {"--nup", "4,0,0"}, 0, 0, 0.4668627, 18.2365, 19.3172},  // cell (152, 122, 2381, 3161)
      {"4-up, order 0, portrait, cell 4", "page", 4, {"--nup", "4,0,0"}, 3, 0, 0.4668627, 307.5565, 402.2372},  // cell (2563, 3313, 2381, 3161)
      {"4-up, order 0, landscape, cell 1", "page landscape", 4, {"--nup", "4,0,0"}, 0, 90, 0.4668627, 18.2365, 772.6828},  // cell (122, 152, 3161, 2381)
      {"4-up, order 0, landscape, cell 4", "page landscape", 4, {"--nup", "4,0,0"}, 3, 90, 0.4668627, 307.5565, 389.7628},  // cell (3313, 2563, 3161, 2381)
      {"4-up, order 1, portrait, cell 1", "page", 4, {"--nup", "4,1,0"}, 0, 0, 0.4668627, 18.2365, 19.3172},  // cell (152, 122, 2381, 3161)
      {"4-up, order 1, portrait, cell 4", "page", 4, {"--nup", "4,1,0"}, 3, 0, 0.4668627, 307.5565, 402.2372},  // cell (2563, 3313, 2381, 3161)
      {"4-up, order 1, landscape, cell 1", "page landscape", 4, {"--nup", "4,1,0"}, 0, 90, 0.4668627, 18.2365, 772.6828},  // cell (122, 152, 3161, 2381)
      {"4-up, order 1, landscape, cell 4", "page landscape", 4, {"--nup", "4,1,0"}, 3, 90, 0.4668627, 307.5565, 389.7628},  // cell (3313, 2563, 3161, 2381)
      {"4-up, order 2, portrait, cell 1", "page", 4, {"--nup", "4,2,0"}, 0, 0, 0.4668627, 307.5565, 19.3172},  // cell (2563, 122, 2381, 3161)
      {"4-up, order 2, portrait, cell 4", "page", 4, {"--nup", "4,2,0"}, 3, 0, 0.4668627, 18.2365, 402.2372},  // cell (152, 3313, 2381, 3161)
      {"4-up, order 2, landscape, cell 1", "page landscape", 4, {"--nup", "4,2,0"}, 0, 90, 0.4668627, 18.2365, 389.7628},  // cell (3313, 152, 3161, 2381)
      {"4-up, order 2, landscape, cell 4", "page landscape", 4, {"--nup", "4,2,0"}, 3, 90, 0.4668627, 307.5565, 772.6828},  // cell (122, 2563, 3161, 2381)
      {"4-up, order 3, portrait, cell 1", "page", 4, {"--nup", "4,3,0"}, 0, 0, 0.4668627, 307.5565, 19.3172},  // cell (2563, 122, 2381, 3161)
      {"4-up, order 3, portrait, cell 4", "page", 4, {"--nup", "4,3,0"}, 3, 0, 0.4668627, 18.2365, 402.2372},  // cell (152, 3313, 2381, 3161)
      {"4-up, order 3, landscape, cell 1", "page landscape", 4, {"--nup", "4,3,0"}, 0, 90, 0.4668627, 18.2365, 389.7628},  // cell (3313, 152, 3161, 2381)
      {"4-up, order 3, landscape, cell 4", "page landscape", 4, {"--nup", "4,3,0"}, 3, 90, 0.4668627, 307.5565, 772.6828},  // cell (122, 2563, 3161, 2381)
      {"6-up, order 0, portrait, cell 1", "page", 6, {"--nup", "6,0,0"}, 0, 90, 0.3607576, 18.2051, 762.0136},  // cell (122, 152, 2096, 2381)
      {"6-up, order 0, portrait, cell 6", "page", 6, {"--nup", "6,0,0"}, 5, 90, 0.3607576, 307.5251, 251.7736},  // cell (4374, 2563, 2096, 2381)
      {"6-up, order 0, landscape, cell 1", "page landscape", 6, {"--nup", "6,0,0"}, 0, 0, 0.3607576, 18.2051, 29.9864},  // cell (152, 122, 2381, 2096)
      {"6-up, order 0, landscape, cell 6", "page landscape", 6, {"--nup", "6,0,0"}, 5, 0, 0.3607576, 307.5251, 540.2264},  // cell (2563, 4374, 2381, 2096)
      {"6-up, order 1, portrait, cell 1", "page", 6, {"--nup", "6,1,0"}, 0, 90, 0.3607576, 18.2051, 762.0136},  // cell (122, 152, 2096, 2381)
      {"6-up, order 1, portrait, cell 6", "page", 6, {"--nup", "6,1,0"}, 5, 90, 0.3607576, 307.5251, 251.7736},  // cell (4374, 2563, 2096, 2381)
      {"6-up, order 1, landscape, cell 1", "page landscape", 6, {"--nup", "6,1,0"}, 0, 0, 0.3607576, 18.2051, 29.9864},  // cell (152, 122, 2381, 2096)
      {"6-up, order 1, landscape, cell 6", "page landscape", 6, {"--nup", "6,1,0"}, 5, 0, 0.3607576, 307.5251, 540.2264},  // cell (2563, 4374, 2381, 2096)
      {"6-up, order 2, portrait, cell 1", "page", 6, {"--nup", "6,2,0"}, 0, 90, 0.3607576, 18.2051, 251.7736},  // cell (4374, 152, 2096, 2381)
      {"6-up, order 2, portrait, cell 6", "page", 6, {"--nup", "6,2,0"}, 5, 90, 0.3607576, 307.5251, 762.0136},  // cell (122, 2563, 2096, 2381)
      {"6-up, order 2, landscape, cell 1", "page landscape", 6, {"--nup", "6,2,0"}, 0, 0, 0.3607576, 307.5251, 29.9864},  // cell (2563, 122, 2381, 2096)
      {"6-up, order 2, landscape, cell 6", "page landscape", 6, {"--nup", "6,2,0"}, 5, 0, 0.3607576, 18.2051, 540.2264},  // cell (152, 4374, 2381, 2096)
      {"6-up, order 3, portrait, cell 1", "page", 6, {"--nup", "6,3,0"}, 0, 90, 0.3607576, 18.2051, 251.7736},  // cell (4374, 152, 2096, 2381)
      {"6-up, order 3, portrait, cell 6", "page", 6, {"--nup", "6,3,0"}, 5, 90, 0.3607576, 307.5251, 762.0136},  // cell (122, 2563, 2096, 2381)
      {"6-up, order 3, landscape, cell 1", "page landscape", 6, {"--nup", "6,3,0"}, 0, 0, 0.3607576, 307.5251, 29.9864},  // cell (2563, 122, 2381, 2096)
      {"6-up, order 3, landscape, cell 6", "page landscape", 6, {"--nup", "6,3,0"}, 5, 0, 0.3607576, 18.2051, 540.2264},  // cell (152, 4374, 2381, 2096)
      {"9-up, order 0, portrait, cell 1", "page", 9, {"--nup", "9,0,0"}, 0, 0, 0.3090196, 18.1976, 17.9901},  // cell (152, 122, 1576, 2096)
      {"9-up, order 0, portrait, cell 9", "page", 9, {"--nup", "9,0,0"}, 8, 0, 0.3090196, 403.6376, 528.2301},  // cell (3364, 4374, 1576, 2096)
      {"9-up, order 0, landscape, cell 1", "page landscape", 9, {"--nup", "9,0,0"}, 0, 90, 0.3090196, 18.1976, 774.0099},  // cell (122, 152, 2096, 1576)
      {"9-up, order 0, landscape, cell 9", "page landscape", 9, {"--nup", "9,0,0"}, 8, 90, 0.3090196, 403.6376, 263.7699},  // cell (4374, 3364, 2096, 1576)
      {"9-up, order 1, portrait, cell 1", "page", 9, {"--nup", "9,1,0"}, 0, 0, 0.3090196, 18.1976, 17.9901},  // cell (152, 122, 1576, 2096)
      {"9-up, order 1, portrait, cell 9", "page", 9, {"--nup", "9,1,0"}, 8, 0, 0.3090196, 403.6376, 528.2301},  // cell (3364, 4374, 1576, 2096)
      {"9-up, order 1, landscape, cell 1", "page landscape", 9, {"--nup", "9,1,0"}, 0, 90, 0.3090196, 18.1976, 774.0099},  // cell (122, 152, 2096, 1576)
      {"9-up, order 1, landscape, cell 9", "page landscape", 9, {"--nup", "9,1,0"}, 8, 90, 0.3090196, 403.6376, 263.7699},  // cell (4374, 3364, 2096, 1576)
      {"9-up, order 2, portrait, cell 1", "page", 9, {"--nup", "9,2,0"}, 0, 0, 0.3090196, 403.6376, 17.9901},  // cell (3364, 122, 1576, 2096)
      {"9-up, order 2, portrait, cell 9", "page", 9, {"--nup", "9,2,0"}, 8, 0, 0.3090196, 18.1976, 528.2301},  // cell (152, 4374, 1576, 2096)
      {"9-up, order 2, landscape, cell 1", "page landscape", 9, {"--nup", "9,2,0"}, 0, 90, 0.3090196, 18.1976, 263.7699},  // cell (4374, 152, 2096, 1576)
      {"9-up, order 2, landscape, cell 9", "page landscape", 9, {"--nup", "9,2,0"}, 8, 90, 0.3090196, 403.6376, 774.0099},  // cell (122, 3364, 2096, 1576)
      {"9-up, order 3, portrait, cell 1", "page", 9, {"--nup", "9,3,0"}, 0, 0, 0.3090196, 403.6376, 17.9901},  // cell (3364, 122, 1576, 2096)
      {"9-up, order 3, portrait, cell 9", "page", 9, {"--nup", "9,3,0"}, 8, 0, 0.3090196, 18.1976, 528.2301},  // cell (152, 4374, 1576, 2096)
      {"9-up, order 3, landscape, cell 1", "page landscape", 9, {"--nup", "9,3,0"}, 0, 90, 0.3090196, 18.1976, 263.7699},  // cell (4374, 152, 2096, 1576)
      {"9-up, order 3, landscape, cell 9", "page landscape", 9, {"--nup", "9,3,0"}, 8, 90, 0.3090196, 403.6376, 774.0099},  // cell (122, 3364, 2096, 1576)
      {"16-up, order 0, portrait, cell 1", "page", 16, {"--nup", "16,0,0"}, 0, 0, 0.2300000, 18.1800, 17.3280},  // cell (152, 122, 1173, 1563)
      {"16-up, order 0, portrait, cell 16", "page", 16, {"--nup", "16,0,0"}, 15, 0, 0.2300000, 451.2600, 590.8080},  // cell (3761, 4901, 1173, 1563)
      {"16-up, order 0, landscape, cell 1", "page landscape", 16, {"--nup", "16,0,0"}, 0, 90, 0.2300000, 18.1800, 774.6720},  // cell (122, 152, 1563, 1173)
      {"16-up, order 0, landscape, cell 16", "page landscape", 16, {"--nup", "16,0,0"}, 15, 90, 0.2300000, 451.2600, 201.1920},  // cell (4901, 3761, 1563, 1173)
      {"16-up, order 1, portrait, cell 1", "page", 16, {"--nup", "16,1,0"}, 0, 0, 0.2300000, 18.1800, 17.3280},  // cell (152, 122, 1173, 1563)
      {"16-up, order 1, portrait, cell 16", "page", 16, {"--nup", "16,1,0"}, 15, 0, 0.2300000, 451.2600, 590.8080},  // cell (3761, 4901, 1173, 1563)
      {"16-up, order 1, landscape, cell 1", "page landscape", 16, {"--nup", "16,1,0"}, 0, 90, 0.2300000, 18.1800, 774.6720},  // cell (122, 152, 1563, 1173)
      {"16-up, order 1, landscape, cell 16", "page landscape", 16, {"--nup", "16,1,0"}, 15, 90, 0.2300000, 451.2600, 201.1920},  // cell (4901, 3761, 1563, 1173)
      {"16-up, order 2, portrait, cell 1", "page", 16, {"--nup", "16,2,0"}, 0, 0, 0.2300000, 451.2600, 17.3280},  // cell (3761, 122, 1173, 1563)
      {"16-up, order 2, portrait, cell 16", "page", 16, {"--nup", "16,2,0"}, 15, 0, 0.2300000, 18.1800, 590.8080},  // cell (152, 4901, 1173, 1563)
      {"16-up, order 2, landscape, cell 1", "page landscape", 16, {"--nup", "16,2,0"}, 0, 90, 0.2300000, 18.1800, 201.1920},  // cell (4901, 152, 1563, 1173)
      {"16-up, order 2, landscape, cell 16", "page landscape", 16, {"--nup", "16,2,0"}, 15, 90, 0.2300000, 451.2600, 774.6720},  // cell (122, 3761, 1563, 1173)
      {"16-up, order 3, portrait, cell 1", "page", 16, {"--nup", "16,3,0"}, 0, 0, 0.2300000, 451.2600, 17.3280},  // cell (3761, 122, 1173, 1563)
      {"16-up, order 3, portrait, cell 16", "page", 16, {"--nup", "16,3,0"}, 15, 0, 0.2300000, 18.1800, 590.8080},  // cell (152, 4901, 1173, 1563)
      {"16-up, order 3, landscape, cell 1", "page landscape", 16, {"--nup", "16,3,0"}, 0, 90, 0.2300000, 18.1800, 201.1920},  // cell (4901, 152, 1563, 1173)
      {"16-up, order 3, landscape, cell 16", "page landscape", 16, {"--nup", "16,3,0"}, 15, 90, 0.2300000, 451.2600, 774.6720},  // cell (122, 3761, 1563, 1173)
      {"2-up on Legal, portrait, cell 2", "page Legal", 2, {"--nup", "2,0,0"}, 1, 90, 0.5709524, 18.1783, 433.5171},  // cell (4213, 152, 4061, 4796)
      {"2-up on Legal, landscape, cell 2", "page Legal landscape", 2, {"--nup", "2,0,0"}, 1, 0, 0.5709524, 18.1783, 574.4829},  // cell (152, 4213, 4796, 4061)
      {"6-up on Legal, portrait, cell 6", "page Legal", 6, {"--nup", "6,0,0"}, 5, 0, 0.3090196, 403.6376, 593.3901},  // cell (3364, 4213, 1576, 4061)
      {"6-up on Legal, landscape, cell 6", "page Legal landscape", 6, {"--nup", "6,0,0"}, 5, 0, 0.2834524, 307.5583, 743.8179},  // cell (2563, 5574, 2381, 2696)
      {"16-up on Legal, portrait, cell 16", "page Legal", 16, {"--nup", "16,0,0"}, 15, 0, 0.2300000, 451.2600, 754.9680},  // cell (3761, 6251, 1173, 2013)
      {"16-up on Legal, landscape, cell 16", "page Legal landscape", 16, {"--nup", "16,0,0"}, 15, 90, 0.2300000, 451.2600, 253.0320},  // cell (6251, 3761, 2013, 1173)
      {"2-up on A4, portrait, cell 2", "page A4", 2, {"--nup", "2,0,0"}, 1, 90, 0.6659065, 17.2108, 415.3870},  // cell (3521, 144, 3371, 4672)
      {"2-up on A4, landscape, cell 2", "page A4 landscape", 2, {"--nup", "2,0,0"}, 1, 0, 0.6659065, 17.2108, 426.5330},  // cell (144, 3521, 4672, 3371)
      {"6-up on A4, portrait, cell 6", "page A4", 6, {"--nup", "6,0,0"}, 5, 90, 0.3305302, 299.1597, 247.9122},  // cell (4652, 2493, 2236, 2319)
      {"6-up on A4, landscape, cell 6", "page A4 landscape", 6, {"--nup", "6,0,0"}, 5, 0, 0.3305302, 299.1597, 594.0078},  // cell (2493, 4652, 2319, 2236)
      {"16-up on A4, portrait, cell 16", "page A4", 16, {"--nup", "16,0,0"}, 15, 0, 0.2302419, 439.1167, 628.7798},  // cell (3660, 5214, 1142, 1668)
      {"16-up on A4, landscape, cell 16", "page A4 landscape", 16, {"--nup", "16,0,0"}, 15, 90, 0.2302419, 439.1167, 213.1402},  // cell (5214, 3660, 1668, 1142)
      {"2-up, order 1, on a custom 180 x 240 mm, cell 2", "page", 2, {"--nup", "2,1,0", "--devmode", "dmPaperSize=256", "--devmode", "dmPaperWidth=1800", "--devmode", "dmPaperLength=2400"}, 1, 90, 0.6621971, 29.7600, 338.6400},  // cell (2847, 2, 2815, 4247)
      {"4-up, order 1, on a custom 180 x 240 mm, cell 4", "page", 4, {"--nup", "4,1,0", "--devmode", "dmPaperSize=256", "--devmode", "dmPaperWidth=1800", "--devmode", "dmPaperLength=2400"}, 3, 0, 0.4954129, 256.5600, 342.0000},  // cell (2138, 2847, 2106, 2815)
      {"6-up, order 1, on a custom 180 x 240 mm, cell 6", "page", 6, {"--nup", "6,1,0", "--devmode", "dmPaperSize=256", "--devmode", "dmPaperWidth=1800", "--devmode", "dmPaperLength=2400"}, 5, 90, 0.3714941, 256.5600, 208.2000},  // cell (3792, 2138, 1865, 2106)
      {"9-up, order 1, on a custom 180 x 240 mm, cell 9", "page", 9, {"--nup", "9,1,0", "--devmode", "dmPaperSize=256", "--devmode", "dmPaperWidth=1800", "--devmode", "dmPaperLength=2400"}, 8, 0, 0.3276876, 341.7600, 455.4000},  // cell (2848, 3792, 1393, 1865)
      {"16-up, order 1, on a custom 180 x 240 mm, cell 16", "page", 16, {"--nup", "16,1,0", "--devmode", "dmPaperSize=256", "--devmode", "dmPaperWidth=1800", "--devmode", "dmPaperLength=2400"}, 15, 0, 0.2437074, 384.0000, 511.9200},  // cell (3200, 4262, 1036, 1390)
      {"2-up, order 2, at 300 dpi, cell 2", "page", 2, {"--nup", "2,2,0", "--devmode", "dmPrintQuality=300", "--devmode", "dmYResolution=300"}, 1, 90, 0.6160784, 61.9285, 777.1694},  // cell (62, 77, 1571, 2396)
      {"4-up, order 2, at 300 dpi, cell 4", "page", 4, {"--nup", "4,2,0", "--devmode", "dmPrintQuality=300", "--devmode", "dmYResolution=300"}, 3, 0, 0.4631373, 18.3035, 404.2108},  // cell (77, 1663, 1181, 1571)
      {"6-up, order 2, at 300 dpi, cell 6", "page", 6, {"--nup", "6,2,0", "--devmode", "dmPrintQuality=300", "--devmode", "dmYResolution=300"}, 5, 90, 0.3578788, 309.0065, 762.4418},  // cell (62, 1288, 1036, 1181)
      {"9-up, order 2, at 300 dpi, cell 9", "page", 9, {"--nup", "9,2,0", "--devmode", "dmPrintQuality=300", "--devmode", "dmYResolution=300"}, 8, 0, 0.3043137, 18.2824, 530.3379},  // cell (77, 2194, 776, 1036)
      {"16-up, order 2, at 300 dpi, cell 16", "page", 16, {"--nup", "16,2,0", "--devmode", "dmPrintQuality=300", "--devmode", "dmYResolution=300"}, 15, 0, 0.2247059, 18.2753, 592.4442},  // cell (77, 2456, 573, 768)
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    std::string error, text;
    for (int n = 0; n < t.pages; ++n) text += std::string(t.page) + "\n";
    const ModelJob job = SheetModel::Expect(JudgeDocument::FromText(text), JudgeOptions::FromArgs(t.options, &error));
    ASSERT_EQ(error, "");
    ASSERT_FALSE(job.sides.empty());
    ASSERT_GT(job.sides[0].pages.size(), t.cell);
    const QuarterMap& map = job.sides[0].pages[t.cell].map;
    EXPECT_EQ(map.turn, t.turn);
    EXPECT_NEAR(map.scale, t.scale, 1e-6);
    EXPECT_NEAR(map.x, t.x, 0.01);
    EXPECT_NEAR(map.y, t.y, 0.01);
  }
}

TEST(SheetModelArithmetic, TheWatermarkReachesAMarkOnlyWhereItsBandLies) {
  const JudgeBox mark{PageMark::kX - 2, PageMark::kY - 2, PageMark::kArrowX + PageMark::kArrowLength - PageMark::kX + 4,
                      PageMark::kAnchor + 4};
  struct Case {
    const char* what;
    const char* watermark;
    double width, height;
    JudgeBox box;
    bool reaches;
  } const cases[] = {
      // "Draft", 220 points upright: 476.7 long (524.4 held), the baseline
      // 73.3 below the centre, the band from 176 above it to 55 below. On
      // a landscape page of 99 x 303 mm (859.7 x 281.2) the band runs from
      // y 37.9 to 268.9 and x 167.6 to 692.1: over the mark's squares.
      {"Draft, narrow landscape", "Draft", 859.7, 281.2, mark, true},
      // On Letter landscape its top is at 306 + 73.3 - 176 = 203.3.
      {"Draft, Letter landscape", "Draft", 792, 612, mark, false},
      // On the narrow paper upright: 430 + 73.3 - 176 = 327.1.
      {"Draft, narrow upright", "Draft", 281.2, 859.7, mark, false},
      // "QV", 72 points at 45 degrees on 76.2 x 127 mm (216 x 360): 104.0
      // long (114.4 held); it starts at (84.6, 237.4), its far top corner
      // at (124.8, 115.8): a box over that corner is reached, one whose
      // nearest corner (150, 110) lies 136.3 along the baseline is not.
      {"QV, its far corner", "QV", 216, 360, {120, 110, 10, 10}, true},
      {"QV, past its end", "QV", 216, 360, {150, 100, 10, 10}, false},
      {"QV, the mark", "QV", 216, 360, mark, false},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    std::string error;
    const JudgeOptions options = JudgeOptions::FromArgs({"--watermark", t.watermark}, &error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(SheetModel::WatermarkReaches(options, t.width, t.height, t.box), t.reaches);
  }
  EXPECT_FALSE(SheetModel::WatermarkReaches(JudgeOptions(), 859.7, 281.2, mark)) << "a job without a watermark";
}

TEST(SheetModelArithmetic, SidesComeInTheOrderTheStagesSendThem) {
  struct Case {
    const char* what;
    int pages;
    std::vector<std::string> options;
    const char* sides;
  } const cases[] = {
      {"booklet outermost first", 8, {"--set", "279=1"}, "1@90+8@90 7@90+2@90 3@90+6@90 5@90+4@90"},
      {"booklet innermost first", 8, {"--set", "279=1", "--set", "288=1"}, "3@90+6@90 5@90+4@90 1@90+8@90 7@90+2@90"},
      {"manual duplex", 4, {"--set", "dmDuplex=2", "--manual-duplex", "--set", "905=1"}, "4@180 2@180 1 3"},
      {"manual duplex, the envelope feeder to the stacker's bin", 4,
       {"--set", "dmDuplex=2", "--manual-duplex", "--set", "905=1", "--set", "258=5", "--set", "248=4"},
       "2@180 4@180 1 3"},
      {"manual duplex, the envelope feeder to the stapler's bin", 4,
       {"--set", "dmDuplex=2", "--manual-duplex", "--set", "905=1", "--set", "258=5", "--set", "248=3"},
       "4@180 2@180 1 3"},
      {"manual duplex of transparencies through the unit", 3,
       {"--set", "dmDuplex=2", "--manual-duplex", "--media-type", "Transparency"}, "1 2 3"},
      // Reversed, the sides are the exact reverse of the forward ones: a
      // lone first page is a sheet by itself and does not count towards
      // the empty back that keeps a sheet whole.
      {"reverse, duplex, odd", 3, {"--reverse", "--set", "dmDuplex=2"}, "0 3 2 1"},
      {"reverse, duplex, even", 4, {"--reverse", "--set", "dmDuplex=2"}, "4 3 2 1"},
      {"reverse, alternative letterhead after a plain first page", 2,
       {"--reverse", "--set", "1212=1", "--set", "264=1", "--set", "261=Plain", "--set", "262=Letterhead"}, "0 2 1"},
      {"reverse, alternative letterhead after a plain first page, three", 3,
       {"--reverse", "--set", "1212=1", "--set", "264=1", "--set", "261=Plain", "--set", "262=Letterhead"},
       "0 3 0 2 1"},
      {"reverse, alternative letterhead on the first page only", 3,
       {"--reverse", "--set", "1212=1", "--set", "264=1", "--set", "261=Letterhead", "--set", "262=Plain"},
       "3 2 0 1"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    std::string error;
    const JudgeOptions options = JudgeOptions::FromArgs(t.options, &error);
    ASSERT_EQ(error, "");
    const ModelJob job = SheetModel::Expect(JudgeDocument::FromText(Pages(t.pages)), options);
    EXPECT_EQ(SheetModel::Summary(job), t.sides);
    if (std::string(t.what).find("transparencies") != std::string::npos) {
      for (const ModelSide& side : job.sides) {
        EXPECT_EQ(side.duplex, 0) << "no duplex asked";
      }
    }
  }
}

// ---- Reading page marks ----

// A side of `width` x `height` points at `dpi` with page `number`'s mark
// painted where `map` (page points to side points) puts it, a pixel dark
// where its centre lies in a shape of the mark; without its arrowhead when
// `arrow` is false; and, when `frame` is set, a frame of lines `line`
// points wide (on the side) round the page box (0, 0)-(frame->x, frame->y),
// as n-up draws round a cell.
GrayRaster PaintedMark(int number, const QuarterMap& map, double width, double height, int dpi, bool arrow,
                       std::optional<QuarterPoint> frame, double line) {
  struct Shape {
    std::vector<double> v;
    bool rectangle;
  };
  std::vector<Shape> shapes;
  std::istringstream lines(PageMark::Lines(number));
  for (std::string word; lines >> word;) {
    if (word != "rectangle" && word != "polygon") continue;
    Shape shape{{}, word == "rectangle"};
    for (int i = 0; i < (shape.rectangle ? 4 : 6); ++i) {
      double v = 0;
      lines >> v;
      shape.v.push_back(v);
    }
    if (shape.rectangle || arrow) shapes.push_back(shape);
  }
  const auto inside = [&](double px, double py) {
    for (const Shape& s : shapes) {
      const std::vector<double>& v = s.v;
      if (s.rectangle) {
        if (px >= v[0] && px < v[0] + v[2] && py >= v[1] && py < v[1] + v[3]) return true;
        continue;
      }
      double sign[3];
      for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        sign[i] = (v[2 * j] - v[2 * i]) * (py - v[2 * i + 1]) - (v[2 * j + 1] - v[2 * i + 1]) * (px - v[2 * i]);
      }
      if ((sign[0] >= 0 && sign[1] >= 0 && sign[2] >= 0) || (sign[0] <= 0 && sign[1] <= 0 && sign[2] <= 0)) return true;
    }
    return false;
  };
  GrayRaster side(static_cast<int>(width * dpi / 72), static_cast<int>(height * dpi / 72));
  const double lineOnPage = line / map.scale;
  for (int y = 0; y < side.height; ++y)
    for (int x = 0; x < side.width; ++x) {
      // The pixel's centre back on the page.
      const QuarterPoint t = QuarterMap::Turned(360 - map.turn, (x + 0.5) * 72 / dpi - map.x, (y + 0.5) * 72 / dpi - map.y);
      const double px = t.x / map.scale, py = t.y / map.scale;
      bool dark = inside(px, py);
      if (frame) {
        const bool across = px > -lineOnPage && px < frame->x + lineOnPage;
        const bool down = py > -lineOnPage && py < frame->y + lineOnPage;
        const bool onX = std::abs(px) < lineOnPage / 2 || std::abs(px - frame->x) < lineOnPage / 2;
        const bool onY = std::abs(py) < lineOnPage / 2 || std::abs(py - frame->y) < lineOnPage / 2;
        dark = dark || (onX && down) || (onY && across);
      }
      if (dark) side.Set(x, y, 0);
    }
  return side;
}

// A mark is read in every turn, shrunk as on 16 pages a sheet, and also
// where a page hardly wider than its mark has its n-up frame run against
// the arrowhead's tip (the frame and the arrow are one patch of ink); a
// row without its arrowhead is not a mark, with the frame or without.
TEST(PageMarkReading, AMarkIsReadWithAFrameAgainstItsArrowAndNotWithoutItsArrow) {
  constexpr int kDpi = PrintJudge::kDpi;
  // The arrowhead's tip is at x 362 of the page: a frame at 361 crosses it.
  const double tip = PageMark::kArrowX + PageMark::kArrowLength;
  struct Case {
    const char* what;
    int turn;
    double scale;
    bool arrow;
    std::optional<double> frameX;
    bool read;
  } const cases[] = {
      {"upright, no frame", 0, 0.25, true, std::nullopt, true},
      {"upright, frame against the tip", 0, 0.25, true, tip - 1, true},
      {"upright, frame against the tip, full size", 0, 1, true, tip - 1, true},
      {"turned 90, frame against the tip", 90, 0.25, true, tip - 1, true},
      {"turned 180, frame against the tip", 180, 0.25, true, tip - 1, true},
      {"turned 270, frame against the tip", 270, 0.25, true, tip - 1, true},
      {"upright, no arrow", 0, 0.25, false, std::nullopt, false},
      {"upright, no arrow, frame where its tip would be", 0, 0.25, false, tip - 1, false},
      {"turned 90, no arrow, frame where its tip would be", 90, 0.25, false, tip - 1, false},
  };
  constexpr int kNumber = 3;
  constexpr double kPageHeight = 200;
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    // The page box (-10, -10)-(tip + 10, kPageHeight + 10) on a side with
    // its corner at (10, 10) points.
    QuarterMap map{t.turn, t.scale, 0, 0};
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const double px : {-10.0, tip + 10})
      for (const double py : {-10.0, kPageHeight + 10}) {
        const QuarterPoint q = map.Apply(px, py);
        minX = std::min(minX, q.x), minY = std::min(minY, q.y), maxX = std::max(maxX, q.x), maxY = std::max(maxY, q.y);
      }
    map.x = 10 - minX, map.y = 10 - minY;
    std::optional<QuarterPoint> frame;
    if (t.frameX) frame = QuarterPoint{*t.frameX, kPageHeight};
    // The frame one pixel of the side wide.
    const GrayRaster side =
        PaintedMark(kNumber, map, maxX - minX + 20, maxY - minY + 20, kDpi, t.arrow, frame, 72.0 / kDpi);
    const std::vector<ReadMark> marks = PageMarkReader::Read(side, kDpi);
    if (!t.read) {
      EXPECT_TRUE(marks.empty());
      continue;
    }
    EXPECT_EQ(marks.size(), 1u);
    if (marks.size() != 1) continue;
    EXPECT_EQ(marks[0].number, kNumber);
    EXPECT_EQ(marks[0].turn, t.turn);
    const QuarterPoint anchor = map.Apply(PageMark::kX, PageMark::kY);
    EXPECT_NEAR(marks[0].x, anchor.x, 1.5);
    EXPECT_NEAR(marks[0].y, anchor.y, 1.5);
    EXPECT_NEAR(marks[0].scale, t.scale, 0.03 * t.scale);
  }
}

// ---- Reading what a job asks ----

// The sides a PCL 5e job ends are its form feeds, and only those: a byte
// 0x0C inside an escape's data, or the second byte of a two-byte
// character under a two-byte text parsing method, ends nothing.
TEST(JobRequestsReading, Pcl5eSidesAreItsFormFeeds) {
  const std::string head = "\x1b%-12345X@PJL ENTER LANGUAGE=PCL\n\x1b" "E";
  struct Case {
    const char* what;
    std::string stream;
    size_t sides;
  };
  const Case cases[] = {
      {"two form feeds", "A\x0c" "B\x0c", 2},
      {"a font header's data", "\x1b)s3W\x0c\x0c\x0c\x0c", 1},
      {"transparent print data", "\x1b&p2X\x0c\x0c\x0c", 1},
      {"a two-byte character under method 38", "\x1b&t38P\x80\x0c\x0c", 1},
      {"a one-byte character after a reset", "\x1b&t38P\x1b" "E\x0c\x0c", 2},
      {"one-byte characters under method 0", "\x1b&t0P\x80\x0c\x0c", 2},
  };
  for (const Case& c : cases) {
    const JobRequests read = JobRequests::Read("pcl5e", head + c.stream + "\x1b%-12345X");
    EXPECT_EQ(read.problem, "") << c.what;
    EXPECT_EQ(read.sides.size(), c.sides) << c.what;
  }
}

// ---- Comparing large texts ----

// A large text's glyphs as a side shows them at a resolution: dark boxes,
// one a glyph, each `widen` pixels wider on both sides, and the second
// glyph `shift` points further right. Below them, inside the large text's
// band, the two glyphs of a small text, apart or (`touching`) joined as
// an interpreter's fitting to the grid joins them.
GrayRaster GlyphBoxes(const ModelJob& model, int dpi, int widen, double shift, bool touching = false) {
  const double k = dpi / 72.0;
  GrayRaster side(static_cast<int>(model.sides[0].width * k), static_cast<int>(model.sides[0].height * k));
  const auto box = [&](double left, double top, double right, double bottom, int wider) {
    for (int y = static_cast<int>(top * k); y < static_cast<int>(bottom * k); ++y)
      for (int x = static_cast<int>(left * k) - wider; x < static_cast<int>(right * k) + wider; ++x) side.Set(x, y, 0);
  };
  // Four glyphs of 40 by 50 points along the baseline at y 200, from x 72.
  for (int g = 0; g < 4; ++g) {
    const double from = 72 + g * 50 + (g == 1 ? shift : 0);
    box(from, 150, from + 40, 200, widen);
  }
  // The small text's glyphs, 1.2 and 3.4 points wide and 5 high, a
  // quarter point apart, on the baseline at y 214: joined, they look like
  // a glyph as wide as the second that stands where the first does.
  box(120, 209, 121.2, 214, 0);
  box(touching ? 121.2 : 121.44, 209, 124.8, 214, 0);
  return side;
}

// The page the glyph boxes stand for: "WAVES" at 60 points (whose band
// holds the four boxes whole) and a small text below it, with the model of
// its one side and its mark's place.
struct GlyphBoxesPage {
  JudgeCase c;
  ModelJob model;
  QuarterPoint anchor;
};

void MakeGlyphBoxesPage(GlyphBoxesPage& page) {
  page.c.document =
      JudgeDocument::FromText("page\ncolour 0 0 0\nbrush solid\ntext 72 200 Arial 60 WAVES\ntext 120 214 Arial 6 ab\n");
  page.model = SheetModel::Expect(page.c.document, page.c.options);
  ASSERT_EQ(page.model.sides.size(), 1u);
  ASSERT_EQ(page.model.sides[0].pages.size(), 1u);
  page.anchor = page.model.sides[0].pages[0].map.Apply(PageMark::kX, PageMark::kY);
}

// What the comparison said: nothing where `expected` is empty, else
// `expected` of `language` alone.
void ExpectSaid(const std::vector<JudgeFinding>& findings, const std::string& language, const std::string& expected) {
  std::string said;
  for (const JudgeFinding& f : findings) said += f.language + ": " + f.what + "\n";
  if (expected.empty()) {
    EXPECT_EQ(said, "");
    return;
  }
  EXPECT_TRUE(std::all_of(findings.begin(), findings.end(), [&](const JudgeFinding& f) { return f.language == language; }))
      << said;
  EXPECT_NE(said.find(expected), std::string::npos) << said;
}

// Compares the three languages' sides as `draw` draws their first side
// (for PCL 5e or another language), at 100 dpi and at 600 dpi averaged
// down, every side after it blank, the sides at 600 dpi offered where
// `haveFiner`; and expects `expected` of PCL 5e alone.
void ExpectSaidOfFirstSides(const ModelJob& model, const JudgeCase& c, bool haveFiner,
                            const std::function<void(bool pcl5e, GrayRaster& side, GrayRaster& fine)>& draw,
                            const std::string& expected) {
  constexpr double k = PrintJudge::kDpi / 72.0;
  const int width = static_cast<int>(model.sides[0].width * k), height = static_cast<int>(model.sides[0].height * k);
  std::vector<PrintedJob> jobs(3);
  std::vector<std::vector<GrayRaster>> finer(3);
  for (size_t l = 0; l < 3; ++l) {
    jobs[l].language = PrintJudge::Languages()[l];
    GrayRaster side(width, height), fine(width, height);
    draw(jobs[l].language == "pcl5e", side, fine);
    for (size_t s = 0; s < model.sides.size(); ++s) {
      jobs[l].sides.push_back(s == 0 ? side : GrayRaster(width, height));
      finer[l].push_back(s == 0 ? fine : GrayRaster(width, height));
      jobs[l].marks.push_back({});
    }
  }
  std::vector<JudgeFinding> findings;
  LanguageComparison::Compare(model, c, jobs, PrintJudge::kDpi, findings, {},
                              [&](size_t j) { return haveFiner ? &finer[j] : nullptr; });
  ExpectSaid(findings, "pcl5e", expected);
}

// How much of one side's ink the other side has within reach: a dark pixel
// of a is met by ink of b within `reach` pixels along the row, the column or
// both (a square around it), by a gray of b a few levels past the dark
// threshold, and never beyond b's extent.
TEST(LanguageComparisonInk, InkWithinReachMeetsAndInkBeyondItDoesNot) {
  constexpr int kReach = LanguageComparison::kInkReach;
  constexpr int kInk = 128 + LanguageComparison::kGrayLevels - 1;  // the lightest gray of b that is ink
  struct Row {
    const char* what;
    int ax, ay;     // a's dark pixel
    int bx;         // the column of b's pixel in row 20
    int bGray;      // its gray
    int bWidth;     // b's width (b is 40 high)
    double agreement;
  } const rows[] = {
      {"the same pixel", 20, 20, 20, 0, 40, 1.0},
      {"reach along the row", 20 + kReach, 20, 20, 0, 40, 1.0},
      {"reach back along the row", 20 - kReach, 20, 20, 0, 40, 1.0},
      {"past reach along the row", 20 + kReach + 1, 20, 20, 0, 40, 0.0},
      {"reach along the column", 20, 20 + kReach, 20, 0, 40, 1.0},
      {"past reach up the column", 20, 20 - kReach - 1, 20, 0, 40, 0.0},
      {"reach along both", 20 - kReach, 20 + kReach, 20, 0, 40, 1.0},
      {"past reach along one of both", 20 + kReach + 1, 20 + kReach, 20, 0, 40, 0.0},
      {"a gray just past the threshold is ink", 20, 20, 20, kInk, 40, 1.0},
      {"a gray lighter than that is not", 20, 20, 20, kInk + 1, 40, 0.0},
      // b's ink at its last column, within reach of a's pixel past b's edge
      {"beyond b's extent", 45, 20, 43, 0, 44, 0.0},
  };
  for (const Row& row : rows) {
    GrayRaster a(50, 40), b(row.bWidth, 40);
    a.Set(row.ax, row.ay, 0);
    a.Set(1, 1, 0);  // a second dark pixel, met by b's ink at (0, 0)
    b.Set(0, 0, 0);
    b.Set(row.bx, 20, static_cast<uint8_t>(row.bGray));
    EXPECT_DOUBLE_EQ(LanguageComparison::InkAgreement(a, b, kReach), (1.0 + row.agreement) / 2) << row.what;
  }
  EXPECT_DOUBLE_EQ(LanguageComparison::InkAgreement(GrayRaster(30, 30), GrayRaster(30, 30, 0), kReach), 1.0)
      << "a side without ink agrees with anything";
}

TEST(LanguageComparisonTexts, AGlyphFittedToTheGridIsLookedAtAgainFinerAndAGlyphOutOfPlaceStillFound) {
  GlyphBoxesPage page;
  ASSERT_NO_FATAL_FAILURE(MakeGlyphBoxesPage(page));
  const JudgeCase& c = page.c;
  const ModelJob& model = page.model;
  const QuarterPoint anchor = page.anchor;
  struct Case {
    const char* what;
    int widen;             // PCL 5e's strokes at 100 dpi, pixels each side
    double shift;          // PCL 5e's second glyph, points right, at both resolutions
    bool finer;            // the finer sides can be had
    const char* expected;  // what is said of PCL 5e, "" nothing
    bool touching = false;  // PCL 5e joins the small text's glyphs
  };
  const Case cases[] = {
      {"strokes widened by two pixels at 100 dpi", 2, 0, true, ""},
      {"the same without a finer look", 2, 0, false, "ink differently"},
      {"a glyph 3 points right", 0, 3, true, "points off"},
      {"a glyph 3 points right with widened strokes", 2, 3, true, "points off"},
      // A small text's glyphs are no glyphs of the large text's, however
      // they touch.
      {"a small text's glyphs joined in the band", 2, 0, true, "", true},
      {"a small text's glyphs joined and a glyph 3 points right", 2, 3, true, "points off", true},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    std::vector<PrintedJob> jobs(3);
    std::vector<std::vector<GrayRaster>> fine(3);
    for (size_t l = 0; l < 3; ++l) {
      jobs[l].language = PrintJudge::Languages()[l];
      const bool pcl5e = jobs[l].language == "pcl5e";
      jobs[l].sides.push_back(
          GlyphBoxes(model, PrintJudge::kDpi, pcl5e ? t.widen : 0, pcl5e ? t.shift : 0, pcl5e && t.touching));
      jobs[l].marks.push_back({ReadMark{1, 0, anchor.x, anchor.y, 1}});
      fine[l].push_back(GlyphBoxes(model, LanguageComparison::kTextDpi, 0, pcl5e ? t.shift : 0, pcl5e && t.touching));
    }
    std::vector<JudgeFinding> findings;
    LanguageComparison::Compare(model, c, jobs, PrintJudge::kDpi, findings,
                                [&](size_t j) { return t.finer ? &fine[j] : nullptr; });
    // PCL 5e alone, and for what it does.
    ExpectSaid(findings, "pcl5e", t.expected);
  }
}

// A picture whose corner enters the band of a large text at its lower
// right: the band's bottom and right edges cut a piece of it a few pixels
// high, whose width is the band's and not the picture's. One interpreter
// starts the picture's top a row higher than another (a clip edge that
// falls on a pixel's boundary): the piece is no glyph of the text in
// either. A glyph the piece's language lacks, or one it moves, is still
// found.
TEST(LanguageComparisonTexts, APicturesCornerInATextsBandIsNoGlyph) {
  GlyphBoxesPage page;
  ASSERT_NO_FATAL_FAILURE(MakeGlyphBoxesPage(page));
  const QuarterPoint anchor = page.anchor;
  constexpr int dpi = LanguageComparison::kTextDpi;
  constexpr double k = dpi / 72.0;
  // The text's band ends a fifth of the size past its advance and 0.3 of
  // the size below the baseline: its last column and row of pixels.
  const JudgeItem& text = page.c.document.pages()[0].items[2];
  ASSERT_EQ(text.text, "WAVES");
  const JudgeBox band = LanguageComparison::TextBandOf(text, 612);
  const int bandRight = static_cast<int>((band.x + band.w) * k), bandBottom = static_cast<int>((band.y + band.h) * k);
  ASSERT_EQ(bandBottom, 908);
  struct Case {
    const char* what;
    int rows;              // PCL XL's picture rows in the band
    int otherRows = 5;     // the other languages'
    bool missing = false;  // PCL XL lacks the second glyph
    double shift = 0;      // PCL XL's second glyph, points right
    const char* expected = "";
  };
  const Case cases[] = {
      {"a row more in one language", 6},
      {"a row fewer in one language", 4},
      // A point and a half (6 rows at 300 dpi) is as high as a sliver is.
      {"a row more past a sliver's height", 7, 6},
      {"a glyph missing beside it", 6, 5, true, 0, "that the other lacks"},
      {"a glyph moved beside it", 6, 5, false, 3, "points off"},
      {"a glyph missing beside a piece past a sliver's height", 7, 6, true, 0, "that the other lacks"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    std::vector<PrintedJob> jobs(3);
    for (size_t l = 0; l < 3; ++l) {
      jobs[l].language = PrintJudge::Languages()[l];
      const bool xl = jobs[l].language == "pclxl";
      GrayRaster side = GlyphBoxes(page.model, dpi, 0, xl ? t.shift : 0);
      if (xl && t.missing)
        for (int y = static_cast<int>(150 * k); y < static_cast<int>(200 * k); ++y)
          for (int x = static_cast<int>(122 * k); x < static_cast<int>(162 * k); ++x) side.Set(x, y, 255);
      // The picture: 15 pixels of it across the band's right edge, from a
      // few rows above its bottom edge down.
      const int rows = xl ? t.rows : t.otherRows;
      for (int y = bandBottom + 1 - rows; y < bandBottom + 200; ++y)
        for (int x = bandRight - 14; x < bandRight + 200; ++x) side.Set(x, y, 30);
      jobs[l].sides.push_back(std::move(side));
      jobs[l].marks.push_back({ReadMark{1, 0, anchor.x, anchor.y, 1}});
    }
    std::vector<JudgeFinding> findings;
    LanguageComparison::Compare(page.model, page.c, jobs, dpi, findings);
    ExpectSaid(findings, "pclxl", t.expected);
  }
}

// A page's line drawn down through a large text, its pen set on a line of
// its own as a page's pen is (it holds until the next pen line). Its ink is
// none of the text's glyphs in any language: not the edges of a wide pen's
// line (PCL 5e prints a dark colour's line as a screen of dots, the others
// solid), nor the edge of a glyph's stroke that the line runs along, which
// one interpreter draws a pixel past the line where another does not. A
// stroke that reaches further past the line, or a glyph missing beside it,
// is still found.
TEST(LanguageComparisonTexts, ALineDrawnThroughATextIsNoneOfItsGlyphs) {
  constexpr int dpi = LanguageComparison::kTextDpi;
  constexpr double k = dpi / 72.0;
  struct Case {
    const char* what;
    double lineX;      // the line's x in points, from above the text to below it
    int pen;           // its pen in points
    int past = 0;      // PCL XL's second glyph, pixels wider on its right
    bool dotted = false;   // PCL 5e prints the line as a screen of dots
    bool missing = false;  // PCL XL lacks the third glyph
    const char* expected = "";
  };
  // The second glyph's right edge is at 162 points, the third's left at 172.
  const Case cases[] = {
      {"a wide pen's line between two glyphs, dotted in PCL 5e", 167, 6, 0, true},
      {"the same with a glyph missing beside it", 167, 6, 0, true, true, "that the other lacks"},
      {"a stroke's edge a pixel past the line in one language", 160, 4, 4},
      {"the same with a glyph missing beside it", 160, 4, 4, false, true, "that the other lacks"},
      {"a stroke three points past the line in one language", 160, 4, 14, false, false, "that the other lacks"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    GlyphBoxesPage page;
    page.c.document = JudgeDocument::FromText(
        "page\ncolour 0 0 0\nbrush solid\ntext 72 200 Arial 60 WAVES\ntext 120 214 Arial 6 ab\ncolour 120 0 0\npen " +
        std::to_string(t.pen) + "\npolyline " + Decimal(t.lineX, 1) + " 100 " + Decimal(t.lineX, 1) + " 300\n");
    page.model = SheetModel::Expect(page.c.document, page.c.options);
    ASSERT_EQ(page.model.sides.size(), 1u);
    const QuarterPoint anchor = page.model.sides[0].pages[0].map.Apply(PageMark::kX, PageMark::kY);
    std::vector<PrintedJob> jobs(3);
    for (size_t l = 0; l < 3; ++l) {
      jobs[l].language = PrintJudge::Languages()[l];
      const bool xl = jobs[l].language == "pclxl", pcl5e = jobs[l].language == "pcl5e";
      GrayRaster side = GlyphBoxes(page.model, dpi, 0, 0);
      for (int y = static_cast<int>(150 * k); y < static_cast<int>(200 * k) && xl; ++y) {
        for (int x = static_cast<int>(162 * k); x < static_cast<int>(162 * k) + t.past; ++x) side.Set(x, y, 0);
        if (t.missing)
          for (int x = static_cast<int>(172 * k); x < static_cast<int>(212 * k); ++x) side.Set(x, y, 255);
      }
      // The line, the pixels whose centre its pen covers.
      for (int y = static_cast<int>(100 * k); y < static_cast<int>(300 * k); ++y)
        for (int x = static_cast<int>((t.lineX - t.pen) * k); x < static_cast<int>((t.lineX + t.pen) * k); ++x)
          if (std::abs(x + 0.5 - t.lineX * k) <= t.pen * k / 2 && (!(pcl5e && t.dotted) || (x % 3 == 0 && y % 3 == 0)))
            side.Set(x, y, 40);
      jobs[l].sides.push_back(std::move(side));
      jobs[l].marks.push_back({ReadMark{1, 0, anchor.x, anchor.y, 1}});
    }
    std::vector<JudgeFinding> findings;
    LanguageComparison::Compare(page.model, page.c, jobs, dpi, findings);
    ExpectSaid(findings, "pclxl", t.expected);
  }
}

// ---- Comparing pictures ----

// A blue-on-orange picture as the sides show it: its dark cells gray 30,
// its light ones 195, or (`dither`) a checker of black and white pixels
// as the dots of a 300-dpi dither read at 100 dpi; `light` is the gray of
// the light cells, `shift` moves the picture right in points, and
// `missing` leaves it out.
struct PictureLook {
  int light = 195;
  bool dither = false;
  double shift = 0;
  bool missing = false;
};

GrayRaster PictureSide(const ModelJob& model, const JudgeItem& picture, int dpi, const PictureLook& look) {
  const double k = dpi / 72.0;
  GrayRaster side(static_cast<int>(model.sides[0].width * k), static_cast<int>(model.sides[0].height * k));
  if (look.missing) return side;
  const QuarterMap& map = model.sides[0].pages[0].map;
  const QuarterPoint a = map.Apply(picture.box.x + look.shift, picture.box.y);
  const QuarterPoint b = map.Apply(picture.box.x + look.shift + picture.box.w, picture.box.y + picture.box.h);
  const int left = static_cast<int>(std::min(a.x, b.x) * k), right = static_cast<int>(std::max(a.x, b.x) * k);
  const int top = static_cast<int>(std::min(a.y, b.y) * k), bottom = static_cast<int>(std::max(a.y, b.y) * k);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const bool dark = JudgePicture::Dark((y - top) * 4 / (bottom - top), (x - left) * 4 / (right - left));
      const int gray = dark ? 30 : look.dither ? ((x + y) % 2 == 0 ? 0 : 255) : look.light;
      side.Set(x, y, static_cast<uint8_t>(gray));
    }
  return side;
}

// Seed 7001's case 0: PCL 5e dithers a picture's light cells in a 300-dpi
// job, whose dots read as ink at 100 dpi where the other languages print
// a flat light gray; averaged down from 600 dpi all print the same gray.
// A picture printed wrong (its light cells dark, as swapped red and blue
// print them, missing, out of place) still differs, dithered or not.
TEST(LanguageComparisonPictures, ADitherReadsAsItsMeanGrayAndAPictureFaultStillDiffers) {
  JudgeCase c;
  c.document = JudgeDocument::FromText("page\nimage 144 200 216 144 p-hue8-40x48.png\n");
  const ModelJob model = SheetModel::Expect(c.document, c.options);
  ASSERT_EQ(model.sides.size(), 1u);
  ASSERT_EQ(model.sides[0].pages.size(), 1u);
  const JudgeItem* picture = nullptr;
  for (const JudgeItem& i : c.document.pages()[0].items)
    if (i.kind == JudgeItem::Kind::kPicture) picture = &i;
  ASSERT_NE(picture, nullptr);
  const QuarterPoint anchor = model.sides[0].pages[0].map.Apply(PageMark::kX, PageMark::kY);
  struct Case {
    const char* what;
    PictureLook coarse;    // PCL 5e's side at 100 dpi
    PictureLook averaged;  // its side averaged down from 600 dpi
    bool haveAveraged;     // the averaged sides can be had
    const char* expected;  // what is said of PCL 5e, "" nothing
  };
  const Case cases[] = {
      {"light cells dithered", {.dither = true}, {}, true, ""},
      {"the same without averaged sides", {.dither = true}, {}, false, "ink differs"},
      {"light cells dark", {.light = 40}, {.light = 40}, true, "ink differs"},
      {"light cells dithered, dark on average", {.dither = true}, {.light = 60}, true, "ink differs"},
      {"the picture missing", {.missing = true}, {.missing = true}, true, "ink differs"},
      {"the picture 20 points right", {.dither = true, .shift = 20}, {.shift = 20}, true, "ink differs"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    std::vector<PrintedJob> jobs(3);
    std::vector<std::vector<GrayRaster>> averaged(3);
    for (size_t l = 0; l < 3; ++l) {
      jobs[l].language = PrintJudge::Languages()[l];
      const bool pcl5e = jobs[l].language == "pcl5e";
      jobs[l].sides.push_back(PictureSide(model, *picture, PrintJudge::kDpi, pcl5e ? t.coarse : PictureLook{}));
      averaged[l].push_back(PictureSide(model, *picture, PrintJudge::kDpi, pcl5e ? t.averaged : PictureLook{}));
      jobs[l].marks.push_back({ReadMark{1, 0, anchor.x, anchor.y, 1}});
    }
    std::vector<JudgeFinding> findings;
    LanguageComparison::Compare(model, c, jobs, PrintJudge::kDpi, findings, {},
                                [&](size_t j) { return t.haveAveraged ? &averaged[j] : nullptr; });
    ExpectSaid(findings, "pcl5e", t.expected);
  }
}

// ---- Comparing at the printable area's edge ----

// Seed 84417's case 1479: a 16-up sheet's borders at 300 dpi lie on the
// printable area's edge, and read at 100 dpi the PCL interpreter draws the
// bottom ones a pixel inside the edge and Ghostscript a pixel outside. The
// ink inside meets the other language's within reach past the edge: a
// line a pixel or two either side of it is one line, one farther off is
// not; along the right edge too.
TEST(LanguageComparisonEdges, ALineOnThePrintableEdgeIsMetPastIt) {
  JudgeCase c;
  c.document = JudgeDocument::FromText("page\n");
  const ModelJob model = SheetModel::Expect(c.document, c.options);
  ASSERT_EQ(model.sides.size(), 1u);
  const QuarterPoint anchor = model.sides[0].pages[0].map.Apply(PageMark::kX, PageMark::kY);
  constexpr double k = PrintJudge::kDpi / 72.0;
  const int width = static_cast<int>(model.sides[0].width * k), height = static_cast<int>(model.sides[0].height * k);
  const int margin = static_cast<int>(std::lround(LanguageComparison::kUnprintable * k));
  struct Case {
    const char* what;
    bool down;         // a line along the bottom edge, else along the right
    int postscript;    // PostScript's line past the edge's last pixel inside (the others' line), in pixels
    const char* expected;  // what is said of PostScript, "" nothing
  };
  const Case cases[] = {
      {"bottom, a pixel outside", true, 1, ""},
      {"bottom, two pixels outside", true, 2, ""},
      {"bottom, three pixels outside", true, 3, "ink differs"},
      {"bottom, three pixels inside", true, -3, "ink differs"},
      {"right, a pixel outside", false, 1, ""},
      {"right, three pixels outside", false, 3, "ink differs"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    std::vector<PrintedJob> jobs(3);
    for (size_t l = 0; l < 3; ++l) {
      jobs[l].language = PrintJudge::Languages()[l];
      GrayRaster side(width, height);
      const int at = (t.down ? height : width) - margin - 1 + (jobs[l].language == "postscript" ? t.postscript : 0);
      for (int i = margin + 20; i < (t.down ? width : height) - margin - 20; ++i)
        t.down ? side.Set(i, at, 0) : side.Set(at, i, 0);
      jobs[l].sides.push_back(std::move(side));
      jobs[l].marks.push_back({ReadMark{1, 0, anchor.x, anchor.y, 1}});
    }
    std::vector<JudgeFinding> findings;
    LanguageComparison::Compare(model, c, jobs, PrintJudge::kDpi, findings);
    ExpectSaid(findings, "postscript", t.expected);
  }
}

// Seed 84417's case 60: an A4 page fitted onto Letter in a booklet at
// 40 %, whose mark lies just outside its cell's clip. Read at 100 dpi, PCL
// 5e's clip (a GL/2 input window) holds a pixel more and inks a sliver
// two pixels wide at the cell's cut edge that the printer, at 600 dpi,
// does not print. A side that differs is read again along its cut edges
// from its sides rendered at 600 dpi and averaged down: ink there that
// the printer prints at all (a dot's worth of the 36 under a pixel) still
// differs, and so does ink apart away from the cut edges.
TEST(LanguageComparisonEdges, ASliverAtACellsCutEdgeIsReadAsThePrinterPrintsIt) {
  JudgeCase c;
  c.document = JudgeDocument::FromText("page A4\n");
  std::string error;
  c.options = JudgeOptions::FromArgs({"--set", "279=2", "--set", "269=40", "--set", "270=1", "--set", "272=1", "--set",
                                      "271=0"},
                                     &error);
  ASSERT_EQ(error, "");
  const ModelJob model = SheetModel::Expect(c.document, c.options);
  ASSERT_FALSE(model.sides.empty());
  ASSERT_EQ(model.sides[0].pages.size(), 1u);
  const ModelPage& page = model.sides[0].pages[0];
  ASSERT_TRUE(page.prints.has_value()) << "the page is cut in its cell";
  constexpr double k = PrintJudge::kDpi / 72.0;
  const QuarterPoint a = page.map.Apply(page.prints->x, page.prints->y);
  const QuarterPoint b = page.map.Apply(page.prints->x + page.prints->w, page.prints->y + page.prints->h);
  // The cell's right edge (its last pixel inside) and its rows on the side.
  const int edge = static_cast<int>(std::max(a.x, b.x) * k);
  const int top = static_cast<int>(std::min(a.y, b.y) * k) + 10, bottom = static_cast<int>(std::max(a.y, b.y) * k) - 10;
  const int width = static_cast<int>(model.sides[0].width * k);
  ASSERT_LT(edge + 20, width - 25) << "the cell's edge lies inside the printable area";
  ASSERT_LT(top + 40, bottom);
  struct Case {
    const char* what;
    int from;            // the sliver's first column past the cell's edge, pixels
    int finerGray;       // its pixels' gray averaged down from 600 dpi
    bool haveFiner;      // the sides at 600 dpi can be had
    const char* expected;  // what is said of PCL 5e, "" nothing
  };
  const Case cases[] = {
      {"a sliver the printer does not print", 1, 255, true, ""},
      {"less than half a dot of the 36 under each pixel", 1, 253, true, ""},
      {"the same without the sides at 600 dpi", 1, 255, false, "ink differs"},
      {"a sliver the printer prints", 1, 0, true, "ink differs"},
      {"a sliver of one printer dot", 1, 255 * 30 / 36, true, "ink differs"},
      {"ink apart beyond the cut edge's strip", 8, 255, true, "ink differs"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    ExpectSaidOfFirstSides(
        model, c, t.haveFiner,
        [&](bool pcl5e, GrayRaster& side, GrayRaster& fine) {
          if (pcl5e)
            for (int y = top; y < top + 40; ++y)
              for (int x = edge + t.from; x < edge + t.from + 2; ++x)
                side.Set(x, y, 0), fine.Set(x, y, static_cast<uint8_t>(t.finerGray));
        },
        t.expected);
  }
}

// Seed 523119's case 2284: a 14-point text on a 16-up sheet scaled to
// 25 % at 300 dpi prints 1.6 dots tall, half a pixel at 100 dpi. There
// the PCL interpreter inks every pixel PCL 5e's glyphs touch and
// Ghostscript none; at the printer's finest every language inks it. A
// side that differs reads a tiny text's band from its sides rendered at
// 600 dpi, in every language alike: a tiny text one language alone
// prints still differs, and so does a text large enough to fill its
// pixels, read at 100 dpi as before.
TEST(LanguageComparisonTexts, ATinyTextIsReadAsThePrinterPrintsIt) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    bool haveFiner;        // the sides at 600 dpi can be had
    int finerGray;         // the text's pixels averaged down from 600 dpi, in PCL XL and PostScript
    const char* expected;  // what is said of PCL 5e, "" nothing
  };
  const std::vector<std::string> tiny = {"--nup", "16,2,0", "--set", "269=25"};
  const Case cases[] = {
      {"every language prints it at 600 dpi", tiny, true, 200, ""},
      {"the same without the sides at 600 dpi", tiny, false, 200, "ink differs"},
      {"PCL 5e alone prints it at 600 dpi", tiny, true, 255, "ink differs"},
      {"less than half a dot of the 36 under each pixel in the others", tiny, true, 253, "ink differs"},
      {"a text of 10 pixels to the em", {"--nup", "4"}, true, 200, "ink differs"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    JudgeCase c;
    c.document = JudgeDocument::FromText("page\ncolour 0 0 0\nbrush solid\ntext 46 501.6 \"DejaVu Sans Mono\" 14 Съешь же Жизнь\n");
    std::string error;
    c.options = JudgeOptions::FromArgs(t.options, &error);
    ASSERT_EQ(error, "");
    const ModelJob model = SheetModel::Expect(c.document, c.options);
    ASSERT_FALSE(model.sides.empty());
    ASSERT_EQ(model.sides[0].pages.size(), 1u);
    const ModelPage& page = model.sides[0].pages[0];
    const JudgeItem& text = c.document.pages()[0].items.back();
    ASSERT_EQ(text.kind, JudgeItem::Kind::kText);
    constexpr double k = PrintJudge::kDpi / 72.0;
    const JudgeBox band = LanguageComparison::TextBandOf(text, page.width);
    const QuarterPoint a = page.map.Apply(band.x, band.y), b = page.map.Apply(band.x + band.w, band.y + band.h);
    // The pixels the text's strokes touch: a line through its band's middle.
    const int left = static_cast<int>(std::min(a.x, b.x) * k), right = static_cast<int>(std::max(a.x, b.x) * k);
    const int top = static_cast<int>(std::min(a.y, b.y) * k), bottom = static_cast<int>(std::max(a.y, b.y) * k);
    const bool across = right - left >= bottom - top;
    ExpectSaidOfFirstSides(
        model, c, t.haveFiner,
        [&](bool pcl5e, GrayRaster& side, GrayRaster& fine) {
          for (int i = across ? left + 1 : top + 1; i < (across ? right : bottom); ++i) {
            const int x = across ? i : (left + right) / 2, y = across ? (top + bottom) / 2 : i;
            if (pcl5e) side.Set(x, y, 0);
            fine.Set(x, y, static_cast<uint8_t>(pcl5e ? 200 : t.finerGray));
          }
        },
        t.expected);
  }
}

// A large text beside a smaller one on the same baseline (seed 551177's
// case 7: 18 points, then larger): the smaller text's band ends where its
// own advance ends, so that each glyph of the larger text is compared, and
// one that a language moves by 2 points (too little to change the band's
// ink by 3 %) is found. A band of a fixed width a character ran over the
// larger text's lower-case glyphs and left them out.
TEST(LanguageComparisonTexts, EveryGlyphOfATextBesideASmallerOneIsCompared) {
  const std::string small = "Quarterly report";
  const double smallEnd = 46 + JudgeText::Advance("Arial", small, 18);
  JudgeCase c;
  c.document = JudgeDocument::FromText("page\ncolour 0 0 0\nbrush solid\ntext 46 400 Arial 18 " + small +
                                       "\ntext " + Decimal(smallEnd + 6, 1) + " 400 Arial 36 acorn\n");
  const ModelJob model = SheetModel::Expect(c.document, c.options);
  ASSERT_EQ(model.sides.size(), 1u);
  const QuarterPoint anchor = model.sides[0].pages[0].map.Apply(PageMark::kX, PageMark::kY);
  // Lower-case glyphs of the 36-point text, 14 by 17 points on the
  // baseline (within the 18-point text's height); those of the 18-point
  // text, 7 by 9, before them.
  const auto side = [&](double shift) {
    constexpr double k = PrintJudge::kDpi / 72.0;
    GrayRaster raster(static_cast<int>(model.sides[0].width * k), static_cast<int>(model.sides[0].height * k));
    const auto box = [&](double left, double top, double w, double h) {
      for (int y = static_cast<int>(top * k); y < static_cast<int>((top + h) * k); ++y)
        for (int x = static_cast<int>(left * k); x < static_cast<int>((left + w) * k); ++x) raster.Set(x, y, 0);
    };
    for (double x = 47; x + 7 < smallEnd; x += 8.5) box(x, 391, 7, 9);
    for (int g = 0; g < 5; ++g) box(smallEnd + 7 + g * 18 + (g == 2 ? shift : 0), 383, 14, 17);
    return raster;
  };
  for (const double shift : {0.0, 2.0}) {
    SCOPED_TRACE(shift);
    std::vector<PrintedJob> jobs(3);
    for (size_t l = 0; l < 3; ++l) {
      jobs[l].language = PrintJudge::Languages()[l];
      jobs[l].sides.push_back(side(jobs[l].language == "pclxl" ? shift : 0));
      jobs[l].marks.push_back({ReadMark{1, 0, anchor.x, anchor.y, 1}});
    }
    std::vector<JudgeFinding> findings;
    LanguageComparison::Compare(model, c, jobs, PrintJudge::kDpi, findings);
    ExpectSaid(findings, "pclxl", shift == 0 ? "" : "points off");
  }
}

// ---- The generated cases ----

JudgeCase Generated(uint64_t seed, size_t index) {
  JudgeRandom random(JudgeRandom::Derive(seed, index));
  JudgeCase c;
  c.name = "case-" + std::to_string(seed) + "-" + std::to_string(index);
  c.options = JudgeOptions::Generate(random);
  JudgeDocument::Limits limits;
  // Documents of up to 40 pages: a booklet of any number of sheets up to
  // ten, n-up sheets of every fill.
  limits.pages = 40;
  limits.keepCentreClear = c.options.watermark != 0;
  // The printer's watermarks lie across the page in a band as high as
  // their size; the job's own text (72 points at 45 degrees) reaches
  // further from the centre the longer it is.
  static const std::map<std::string, double> kPrinterWatermarkHeights = {
      {"Draft", 125}, {"SAMPLE", 85}, {"Confidential", 60}};
  if (const auto found = kPrinterWatermarkHeights.find(c.options.watermarkText); found != kPrinterWatermarkHeights.end()) {
    limits.clearHalfWidth = 320;
    limits.clearHalfHeight = found->second;
  } else {
    limits.clearHalfWidth = limits.clearHalfHeight = std::max(95.0, 45 + 24.0 * JudgeText::CodePoints(c.options.watermarkText).size());
  }
  limits.jobPaper = {c.options.JobPaper(), c.options.JobPaperWidth(), c.options.JobPaperHeight()};
  limits.jobLandscape = c.options.JobLandscape();
  limits.firstPageAsJob = Sheets(c);
  limits.dpi = c.options.JobResolution();
  c.document = JudgeDocument::Generate(random, limits);
  return c;
}

// What the generator draws, over the cases of the fixed seed (made, not
// printed): every job option and value, every page kind, and a case that
// brings out each fault known today. The reach is held on the fixed seed
// alone: a rare draw (a booklet of 13 pages) may be missing from a fresh
// seed's 4000 cases without the generator being any narrower. The first
// case of the run's own seed that brings each known fault is printed, to
// judge it alone (QV_JUDGE_FROM).
// The options, values and page kinds a case draws, one word each.
std::set<std::string> Draws(const JudgeCase& c) {
  std::set<std::string> seen;
  const auto saw = [&](const std::string& what) { seen.insert(what); };
  const JudgeOptions& o = c.options;
  for (const std::string& f : o.Features()) saw(f.rfind("extra", 0) == 0 ? "extra" : f);
  for (const std::string& e : o.extra) saw("set " + e);
  saw("nup " + std::to_string(o.nup));
  saw("copies " + std::to_string(o.copies));
  if (!o.FirstType().empty()) saw("type " + o.FirstType());
  if (!o.RestType().empty()) saw("type " + o.RestType());
  if (o.backCover != 0) saw("back cover " + std::to_string(o.backCover));
  if (o.watermark != 0) saw("watermark " + o.watermarkText + " " + std::to_string(o.watermarkStyle));
  if (o.outputBin != 0) saw("bin " + std::to_string(o.outputBin));
  if (o.tray != 0) saw("tray " + std::to_string(o.tray));
  saw("orientation " + std::to_string(o.JobOrientation()));
  saw("resolution " + std::to_string(o.JobResolution()));
  saw("paper " + o.JobPaper());
  // A custom size the duplex unit does not take (under 5 x 7.5 in either
  // way), with duplex or a booklet.
  if (o.devmodePaper == 256 && (std::min(o.paperWidth, o.paperLength) < 1270 || std::max(o.paperWidth, o.paperLength) < 1905)) {
    if (o.duplex != 0) saw("duplex on a small custom size");
    if (o.booklet != 0) saw("booklet on a small custom size");
  }
  if (o.booklet != 0) {
    saw("booklet with nup " + std::to_string(o.nup));
    if (o.scale != 100) saw("booklet scaled");
    if (o.fitPaper != 0) saw("booklet fitted");
    if (o.manualDuplex) saw("booklet in manual duplex");
    saw("booklet of " + std::to_string(c.document.pages().size()) + " pages");
  }
  if (LetterheadType(o.FirstType())) {
    if (o.nup > 1) saw("letterhead with nup");
    if (o.booklet != 0) saw("letterhead in a booklet");
    if (o.manualDuplex) saw("letterhead in manual duplex");
  }
  saw("pages " + std::to_string(std::min<size_t>(c.document.pages().size(), 40) / 10));
  std::set<std::string> papers, orientations;
  for (const JudgePage& page : c.document.pages()) papers.insert(page.paper), orientations.insert(page.orientation);
  if (papers.size() > 2 && orientations.size() > 1) saw("mixed papers and orientations");
  if (AnyItem(c, HasSymbols)) saw("symbols");
  if (AnyItem(c, HasLongLine)) saw("long lines");
  if (Turned(c) && AnyItem(c, [](const JudgeItem& i) { return i.file.rfind("p-hue8", 0) == 0; })) saw("hues turned");
  // Colour and gray pictures in the cells of every n-up count, the
  // cells of 2 and 6 a sheet turned a quarter.
  if (o.nup > 1 && AnyItem(c, ColourPicture)) saw("colour pictures on nup " + std::to_string(o.nup));
  if (o.nup > 1 && AnyItem(c, [](const JudgeItem& i) { return i.file.rfind("p-gray", 0) == 0; }))
    saw("gray pictures on nup " + std::to_string(o.nup));
  return seen;
}

// Every option, value and page kind the generator is there to draw.
std::vector<std::string> Wanted() {
  std::vector<std::string> wanted = {
      "nup", "booklet", "reverse", "copies", "driver-copies", "duplex", "manual-duplex", "straight-path", "watermark",
      "watermark-style", "scale", "fit", "margins", "symmetric", "back-cover", "media-type", "first-type", "rest-type",
      "alt-letterhead", "first-page", "trays", "output-bin", "orientation", "devmode-paper", "devmode-landscape",
      "resolution", "devmode-carries", "extra", "set 570=0", "set 255=3", "set 293=1", "nup 9", "nup 16", "copies 7",
      "back cover 2", "watermark Confidential -1", "watermark Draft 3", "watermark Entwurf 2", "bin 20", "tray 5",
      "orientation 180", "orientation 270", "resolution 300", "paper Custom", "paper A4", "paper Legal",
      "booklet with nup 9", "booklet with nup 16", "booklet scaled", "booklet fitted", "booklet in manual duplex",
      "letterhead with nup", "letterhead in a booklet", "letterhead in manual duplex", "pages 4",
      "mixed papers and orientations", "symbols", "long lines", "hues turned", "duplex on a small custom size",
      "booklet on a small custom size"};
  for (const char* type : {"Plain", "Preprinted", "Letterhead", "Transparency", "Prepunched", "Labels", "Bond",
                           "Recycled", "Color", "Card Stock", "Rough"})
    wanted.push_back(std::string("type ") + type);
  for (int pages = 1; pages <= 17; ++pages) wanted.push_back("booklet of " + std::to_string(pages) + " pages");
  for (const char* nup : {"2", "4", "6", "9", "16"})
    wanted.push_back(std::string("colour pictures on nup ") + nup), wanted.push_back(std::string("gray pictures on nup ") + nup);
  return wanted;
}

TEST(GeneratedCases, DrawEveryOptionAndPageKind) {
  constexpr size_t kCases = 4000;
  std::set<std::string> seen;
  std::map<std::string, size_t> firstBringing;
  std::map<size_t, std::string> optionsOf;
  const uint64_t seed = JudgeRunSettings::kDefaultSeed;
  const uint64_t runSeed = Settings().seedGiven() ? Settings().seed() : seed;
  for (size_t index = 0; index < kCases; ++index) {
    const std::set<std::string> drawn = Draws(Generated(seed, index));
    seen.insert(drawn.begin(), drawn.end());
  }
  // The first case of the run's seed that brings out each known fault and
  // no other.
  for (size_t index = 0; index < kCases && !KnownFaults().empty(); ++index) {
    const JudgeCase c = Generated(runSeed, index);
    const JudgeOptions& o = c.options;
    for (const KnownFault& k : KnownFaults()) {
      const bool alone = std::none_of(KnownFaults().begin(), KnownFaults().end(), [&](const KnownFault& other) {
        return other.id != k.id && other.brings(c);
      });
      if (k.brings(c) && alone && firstBringing.count(k.what) == 0) {
        firstBringing[k.what] = index;
        if (optionsOf.count(index) != 0) continue;
        for (const std::string& a : o.Args()) optionsOf[index] += " " + a;
        optionsOf[index] += " (" + std::to_string(c.document.pages().size()) + " pages)";
      }
    }
  }
  const std::vector<std::string> wanted = Wanted();
  for (const std::string& w : wanted) EXPECT_TRUE(seen.count(w) != 0) << "the generator never draws " << w;
  for (const KnownFault& k : KnownFaults()) {
    // A known fault needs a rare combination: the fixed seed's cases are
    // held to bring out each one; a run's own seed (CI's is fresh each
    // time) tells the cases it found, as a way to show the fault again.
    if (runSeed == seed) {
      EXPECT_TRUE(firstBringing.count(k.what) != 0) << "no case brings out " << k.what;
    }
    if (firstBringing.count(k.what) != 0)
      std::cout << "  seed " << runSeed << ", case " << firstBringing[k.what] << " brings out: " << k.what << ":"
                << optionsOf[firstBringing[k.what]] << "\n";
  }
}

// The findings of a case that no known fault the case brings out explains.
std::vector<JudgeFinding> Unexplained(const JudgeCase& c, const JudgeVerdict& verdict) {
  std::vector<JudgeFinding> left;
  for (const JudgeFinding& f : verdict.findings) {
    const bool explained = std::any_of(KnownFaults().begin(), KnownFaults().end(),
                                       [&](const KnownFault& k) { return Covers(k, f) && k.brings(c); });
    if (!explained) left.push_back(f);
  }
  return left;
}

// What judges one generated case alone, as a line of environment.
std::string Replay(uint64_t seed, size_t index) {
  return "QV_JUDGE_SEED=" + std::to_string(seed) + " QV_JUDGE_FROM=" + std::to_string(index) +
         " QV_JUDGE_CASES=1 judges it alone";
}

TEST(GeneratedCases, PrintAsTheModelSays) {
  ASSERT_EQ(HostSandbox::install.status, 0) << HostSandbox::install.err;
  QV_NEED_JUDGE(JudgesPresent(), std::string(kNoInterpreter) + "; " + kNoPostScriptInterpreter);
  const JudgeRunSettings& run = Settings();
  std::cout << "print judge: seed " << run.seed() << ", " << run.cases() << " cases, " << run.jobs()
            << " at a time (the same cases again: QV_JUDGE_SEED=" << run.seed() << ")" << std::endl;
  std::mutex lock;
  std::vector<std::string> failures, known;
  int shrinking = 0;
  // What the run's own cases draw, and its progress a tenth at a time.
  std::map<std::string, int> drawn;
  for (int n = 0; n < run.cases(); ++n)
    for (const std::string& d : Draws(Generated(run.seed(), static_cast<size_t>(n + run.from())))) ++drawn[d];
  std::string missing;
  int covered = 0;
  const std::vector<std::string> wanted = Wanted();
  for (const std::string& w : wanted) {
    if (drawn.count(w) != 0) ++covered;
    else missing += (missing.empty() ? "" : ", ") + w;
  }
  std::cout << "print judge: the run's cases draw " << covered << " of the " << wanted.size()
            << " options, values and page kinds" << (missing.empty() ? "" : "; not: " + missing) << std::endl;
  std::atomic<int> done{0};
  const int tenth = std::max(1, run.cases() / 10);
  ForEachCase(static_cast<size_t>(run.cases()), [&](size_t n, int slot) {
    const size_t index = n + static_cast<size_t>(run.from());
    const JudgeCase c = Generated(run.seed(), index);
    JudgeVerdict verdict = Judge().Judge(c, slot);
    if (const int now = ++done; run.cases() >= 20 && now % tenth == 0) {
      std::lock_guard<std::mutex> hold(lock);
      std::cout << "print judge: " << now << " of " << run.cases() << " cases judged, " << failures.size()
                << " failed" << std::endl;
    }
    if (verdict.findings.empty()) return;
    const std::vector<JudgeFinding> left = Unexplained(c, verdict);
    std::string options;
    for (const std::string& a : c.options.Args()) options += " " + a;
    const std::string out = OutDirectory();
    if (left.empty()) {
      std::string which;
      for (const KnownFault& k : KnownFaults())
        if (k.brings(c) && std::any_of(verdict.findings.begin(), verdict.findings.end(),
                                       [&](const JudgeFinding& f) { return Covers(k, f); }))
          which += std::string(which.empty() ? "" : "; ") + k.what;
      std::lock_guard<std::mutex> hold(lock);
      known.push_back(c.name + " (" + Replay(run.seed(), index) + "):" + options + ": only faults known today (" + which + ")");
      if (!out.empty()) WriteOut(out + "/known/" + c.name, c, verdict, "");
      return;
    }
    // Shrunk to what still fails the same way, for a fixed row.
    {
      std::lock_guard<std::mutex> hold(lock);
      if (out.empty() && ++shrinking > kShrunkInTestRun) {
        failures.push_back(c.name + " (" + Replay(run.seed(), index) + "):" + options + "\n" + verdict.Report() +
                           "  the pages:\n" + c.document.Text() +
                           "  (not shrunk: scripts/judge.sh shrinks every case)\n");
        return;
      }
    }
    const auto judge = [&](const JudgeCase& smaller) {
      JudgeVerdict v = Judge().Judge(smaller, slot);
      v.findings = Unexplained(smaller, v);
      return v;
    };
    JudgeVerdict unexplained = verdict;
    unexplained.findings = left;
    JudgeCase shrunk = CaseShrinker::Shrink(c, unexplained, judge, kShrinkTries);
    shrunk.name = c.name + "-shrunk";
    const std::string row = CaseShrinker::AsRow(shrunk, SheetModel::Summary(SheetModel::Expect(shrunk.document, shrunk.options)));
    std::string text = c.name + " (" + Replay(run.seed(), index) + "):" + options + "\n" + verdict.Report() +
                       "  the pages:\n" + c.document.Text() +
                       "  shrunk, as a fixed row:\n" + row;
    if (!out.empty()) WriteOut(out + "/" + c.name, c, verdict, "\nshrunk, as a fixed row:\n" + row);
    std::lock_guard<std::mutex> hold(lock);
    failures.push_back(text);
  });
  for (const std::string& k : known) std::cout << "  " << k << "\n";
  for (const std::string& f : failures) ADD_FAILURE() << f;
  if (!failures.empty())
    std::cout << "print judge: " << failures.size() << " of " << run.cases() << " cases failed with seed " << run.seed()
              << std::endl;
}

}  // namespace
