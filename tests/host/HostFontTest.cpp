// qvhost's page texts and watermarks over system font files as a user's
// machine may hold them: styled faces without their own files, files whose
// outlines or metrics are damaged, characters no file has a glyph for and
// tabs. Each job is printed in the three languages and rendered by the
// interpreters (gpcl6, Ghostscript); FreeType says where a face inks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "support/hostjudge/DamagedFontFile.h"
#include "support/shared/HostSandbox.h"
#include "support/shared/PclInterpreter.h"
#include "support/shared/PostScriptInterpreter.h"

namespace fs = std::filesystem;

namespace {

using Result = qvtest::HostRun;
using qvtest::ReadText;

const fs::path& g_root = qvtest::HostSandbox::root;
const fs::path& g_state = qvtest::HostSandbox::state;

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new qvtest::HostSandbox("qvhost-font-test"));

constexpr const char* kSystemFonts = "/usr/share/fonts/truetype";
constexpr const char* kLanguages[] = {"pcl5e", "pclxl", "ps"};

std::string SystemFont(const std::string& relative) { return std::string(kSystemFonts) + "/" + relative; }

// The regular faces of the three families, Liberation's and DejaVu's.
const std::vector<std::string>& RegularFaces() {
  static const std::vector<std::string> faces = {
      "liberation2/LiberationSans-Regular.ttf", "liberation2/LiberationSerif-Regular.ttf",
      "liberation2/LiberationMono-Regular.ttf", "dejavu/DejaVuSans.ttf",
      "dejavu/DejaVuSerif.ttf",                 "dejavu/DejaVuSansMono.ttf"};
  return faces;
}

bool Installed(const std::vector<std::string>& faces) {
  return std::all_of(faces.begin(), faces.end(),
                     [](const std::string& f) { return access(SystemFont(f).c_str(), R_OK) == 0; });
}

// A font folder of the machine's layout under the scratch directory: each
// system file named copied whole, each given file with its bytes.
fs::path FontFolder(const std::string& name, const std::vector<std::string>& copied,
                    const std::map<std::string, std::vector<uint8_t>>& written = {}) {
  const fs::path root = g_root / name;
  fs::remove_all(root);
  for (const std::string& f : copied) {
    fs::create_directories((root / f).parent_path());
    fs::copy_file(SystemFont(f), root / f);
  }
  for (const auto& [f, bytes] : written) {
    fs::create_directories((root / f).parent_path());
    std::ofstream(root / f, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  return root;
}

// Prints the page file in the language over the font folder; the job is
// at the output path.
Result PrintOver(const fs::path& fonts, const fs::path& pages, const std::string& language, const fs::path& out,
                 const std::vector<std::string>& options = {}) {
  std::vector<std::string> args = {"--state", g_state.string(), "print", "--page", pages.string(), "--language",
                                   language, "--out", out.string()};
  args.insert(args.end(), options.begin(), options.end());
  return qvtest::HostSandbox::Run(args, "QVHOST_FONTS=" + qvtest::ShellQuote(fonts.string()));
}

// Renders the job of the language ("ps" for PostScript) at the resolution.
qvtest::RenderedJob RenderJob(const std::string& language, const std::string& job, const std::string& name, int dpi) {
  if (language == "ps")
    return qvtest::RenderPostScript(qvtest::PostScriptInterpreter(), qvtest::UnwrapPostScriptJob(job), name, dpi);
  return qvtest::RenderPcl(qvtest::PclInterpreter(), job, name, dpi);
}

// The pixels a page inks (the watermark's grey included).
std::vector<std::pair<int, int>> Ink(const qvtest::GrayPage& page) {
  std::vector<std::pair<int, int>> ink;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      if (page.At(x, y) < 215) ink.emplace_back(x, y);
  return ink;
}

// How far a text's ink leans, in the text's own frame: the watermark's
// baseline rises to the right at 45 degrees, its glyphs' up is up-left.
// The least-squares slope of the distance along the baseline against the
// height above it; a slant of the glyphs by k adds k to it.
double Lean(const std::vector<std::pair<int, int>>& ink) {
  if (ink.empty()) return 0;
  double su = 0, sv = 0;
  for (const auto& [x, y] : ink) {
    su += (x - y) / std::sqrt(2.0);
    sv += -(x + y) / std::sqrt(2.0);
  }
  const double n = static_cast<double>(ink.size()), mu = su / n, mv = sv / n;
  double cov = 0, var = 0;
  for (const auto& [x, y] : ink) {
    const double u = (x - y) / std::sqrt(2.0) - mu, v = -(x + y) / std::sqrt(2.0) - mv;
    cov += u * v;
    var += v * v;
  }
  return var > 0 ? cov / var : 0;
}

// A face whose file has no bold or italic of its own prints bold and italic
// all the same: with only the regular files of the families on the machine,
// a bold watermark puts clearly more ink on the page than a regular one,
// and an italic one leans its glyphs to the right by about the slant of an
// italic, in every language (PCL 5e included, which simulates no style for
// a turned text). The job printed the regular face upright for
// every style and said nothing.
TEST(HostFonts, AStyleWithoutItsOwnFileIsSimulatedInEveryLanguage) {
  QV_NEED_JUDGE(Installed(RegularFaces()), "the Liberation and DejaVu regular faces are not installed");
  QV_NEED_JUDGE(!qvtest::PostScriptInterpreter().empty(), qvtest::kNoPostScriptInterpreter);
  QV_NEED_JUDGE(!qvtest::PclInterpreter().empty(), qvtest::kNoInterpreter);
  constexpr int kDpi = 60;
  const fs::path fonts = FontFolder("fonts-regular", RegularFaces());
  const fs::path pages = g_root / "styled.txt";
  std::ofstream(pages) << "page Letter\n";
  for (const std::string language : kLanguages) {
    SCOPED_TRACE(language);
    const auto render = [&](const std::vector<std::string>& options, const std::string& name) {
      const fs::path out = g_root / ("styled-" + name + "-" + language + ".prn");
      const Result r = PrintOver(fonts, pages, language, out, options);
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      return RenderJob(language, ReadText(out), "styled-" + name, kDpi);
    };
    std::map<std::string, std::vector<std::pair<int, int>>> ink;
    for (const std::string style : {"regular", "bold", "italic", "bold-italic"}) {
      const qvtest::RenderedJob marked = render({"--watermark", "HIH," + style}, style);
      ASSERT_EQ(marked.pages.size(), 1u) << marked.errors;
      ink[style] = Ink(marked.pages[0]);
    }
    const size_t regular = ink["regular"].size();
    ASSERT_GT(regular, 500u);
    EXPECT_GT(ink["bold"].size() * 10, regular * 12) << ink["bold"].size() << " against " << regular;
    EXPECT_GT(ink["bold-italic"].size() * 10, ink["italic"].size() * 12)
        << ink["bold-italic"].size() << " against " << ink["italic"].size();
    // "HIH" is upright strokes: upright it leans by nothing, italic by
    // the slant of an italic (about a fifth).
    for (const std::string style : {"regular", "bold"}) EXPECT_NEAR(Lean(ink[style]), 0, 0.1) << style;
    for (const std::string style : {"italic", "bold-italic"}) EXPECT_NEAR(Lean(ink[style]), 0.22, 0.08) << style;
  }
}

// The ink of a rendered page inside a box (pixels): its leftmost and
// rightmost dark columns and its bottom row, -1 when the box holds none.
struct InkColumns {
  int left = -1;
  int right = -1;
  int bottom = -1;
};
InkColumns InkIn(const qvtest::GrayPage& page, int x0, int y0, int x1, int y1) {
  InkColumns ink;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (page.Dark(x, y)) {
        if (ink.left < 0 || x < ink.left) ink.left = x;
        ink.right = std::max(ink.right, x);
        ink.bottom = y;
      }
  return ink;
}

// Where a run of text in a font file inks a page at the resolution given,
// drawn from x points: from the first glyph's left bearing to the last
// glyph's right edge, along the font's advances; a character the file
// does not map is its missing glyph (glyph 0).
InkColumns ExpectedInk(const std::string& path, const std::u32string& text, double x, double points, int resolution) {
  InkColumns ink;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) return ink;
  if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
    const double scale = points * resolution / (72.0 * face->units_per_EM);
    double along = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (FT_Load_Glyph(face, FT_Get_Char_Index(face, text[i]), FT_LOAD_NO_SCALE) != 0) break;
      const FT_Glyph_Metrics& m = face->glyph->metrics;
      if (i == 0) ink.left = static_cast<int>(std::lround(x * resolution / 72.0 + m.horiBearingX * scale));
      if (i + 1 == text.size())
        ink.right = static_cast<int>(std::lround(x * resolution / 72.0 + (along + m.horiBearingX + m.width) * scale));
      along += static_cast<double>(m.horiAdvance);
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return ink;
}

int Pixels(double points, int dpi) { return static_cast<int>(std::lround(points * dpi / 72.0)); }

// Lines of text printed over the font folder in the language and
// rendered: where each line inks (by its baseline and size), measured
// from the page's marker square (a 20-point square at 500, 40), so that
// the printer's unprintable margin does not count.
struct PrintedLines {
  Result run;
  qvtest::RenderedJob rendered;
  std::vector<InkColumns> ink;
  // The ink of the line between two x positions in points.
  InkColumns Between(size_t line, double from, double to, int dpi) const;
  int dx = 0, dy = 0;
  std::vector<std::pair<double, double>> lines;
};
InkColumns PrintedLines::Between(size_t line, double from, double to, int dpi) const {
  if (rendered.pages.size() != 1 || line >= lines.size()) return {};
  const auto [baseline, size] = lines[line];
  InkColumns ink = InkIn(rendered.pages[0], Pixels(from, dpi) + dx, Pixels(baseline - size, dpi) + dy,
                         Pixels(to, dpi) + dx, Pixels(baseline + size / 3, dpi) + dy);
  if (ink.left >= 0) ink.left -= dx, ink.right -= dx;
  return ink;
}
PrintedLines PrintLines(const fs::path& fonts, const std::string& name, const std::vector<std::string>& texts,
                        const std::vector<std::pair<double, double>>& lines, const std::string& language, int dpi) {
  PrintedLines printed;
  printed.lines = lines;
  const fs::path pages = g_root / (name + ".txt");
  std::ofstream file(pages);
  file << "page Letter\npen none\nbrush solid\nrectangle 500 40 20 20\n";
  for (const std::string& text : texts) file << text << "\n";
  file.close();
  const fs::path out = g_root / (name + "-" + language + ".prn");
  fs::remove(out);
  printed.run = PrintOver(fonts, pages, language, out);
  if (!fs::exists(out)) return printed;
  printed.rendered = RenderJob(language, ReadText(out), name + "-" + language, dpi);
  if (printed.rendered.pages.size() != 1) return printed;
  const qvtest::GrayPage& page = printed.rendered.pages[0];
  const InkColumns mark = InkIn(page, Pixels(470, dpi), 0, Pixels(560, dpi), Pixels(90, dpi));
  if (mark.left < 0) return printed;
  printed.dx = mark.left - Pixels(500, dpi), printed.dy = mark.bottom + 1 - Pixels(60, dpi);
  for (size_t i = 0; i < lines.size(); ++i) printed.ink.push_back(printed.Between(i, -72, 612, dpi));
  return printed;
}

// A system font file whose glyph outlines or metrics are damaged (its
// glyph offsets whole) does not draw the text: Liberation Sans damaged,
// Helvetica prints in DejaVu Sans, where FreeType puts its ink, in every
// language. The job printed every text in the damaged face as nothing, or
// its glyphs stacked at the line's start, and said it had printed the
// page; with random outlines the PCL 5e job could not be rendered and
// PCL XL's page was the interpreter's error page. Without another file
// for the font the command prints nothing and names the font.
TEST(HostFonts, AFontFileWithDamagedOutlinesOrMetricsGivesWayToTheNext) {
  const std::string sans = "liberation2/LiberationSans-Regular.ttf", dejavu = "dejavu/DejaVuSans.ttf";
  QV_NEED_JUDGE(Installed({sans, dejavu}), "Liberation Sans or DejaVu Sans is not installed");
  QV_NEED_JUDGE(!qvtest::PostScriptInterpreter().empty(), qvtest::kNoPostScriptInterpreter);
  QV_NEED_JUDGE(!qvtest::PclInterpreter().empty(), qvtest::kNoInterpreter);
  constexpr int kDpi = 72;
  constexpr double kSize = 36, kBaseline = 200;
  const std::u32string text = U"Hamburgefonstiv";
  const InkColumns expected = ExpectedInk(SystemFont(dejavu), text, 72, kSize, kDpi);
  ASSERT_GT(expected.right, expected.left);
  const std::vector<uint8_t> whole = qvtest::ReadFontFile(SystemFont(sans));
  for (const qvtest::TableDamageCase& c : qvtest::kTableDamages) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> damaged = qvtest::DamageTable(whole, c.tag, c.damage);
    ASSERT_FALSE(damaged.empty());
    const fs::path fonts = FontFolder("fonts-damaged", {dejavu}, {{sans, damaged}});
    for (const std::string language : kLanguages) {
      SCOPED_TRACE(language);
      const PrintedLines printed = PrintLines(fonts, "damaged", {"text 72 200 Helvetica 36 Hamburgefonstiv"},
                                              {{kBaseline, kSize}}, language, kDpi);
      ASSERT_EQ(printed.run.status, 0) << printed.run.out << printed.run.err;
      ASSERT_EQ(printed.rendered.pages.size(), 1u) << printed.rendered.errors;
      EXPECT_EQ(printed.rendered.errors.find("rror"), std::string::npos) << printed.rendered.errors;
      ASSERT_EQ(printed.ink.size(), 1u);
      ASSERT_GE(printed.ink[0].left, 0) << "the text prints";
      EXPECT_NEAR(printed.ink[0].left, expected.left, 2) << "in DejaVu Sans";
      EXPECT_NEAR(printed.ink[0].right, expected.right, 2) << "in DejaVu Sans";
    }
  }
  // No other file: nothing goes out, and the font is named.
  const fs::path alone = FontFolder(
      "fonts-damaged-alone", {},
      {{sans, qvtest::DamageTable(whole, "glyf", qvtest::TableDamage::kRandom)}});
  const fs::path out = g_root / "damaged-alone.prn";
  const fs::path pages = g_root / "damaged-alone.txt";
  std::ofstream(pages) << "page Letter\ntext 72 200 Helvetica 36 Hamburgefonstiv\n";
  const Result r = PrintOver(alone, pages, "pclxl", out);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("Helvetica"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(out));
}

// The advance of a character in a font file, in points at the size.
double AdvancePoints(const std::string& path, char32_t code, double points) {
  double advance = 0;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) return advance;
  if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_NO_SCALE) == 0)
      advance = static_cast<double>(face->glyph->metrics.horiAdvance) * points / face->units_per_EM;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return advance;
}

// Whether any of the system's font files maps the character.
bool AnySystemFontMaps(char32_t code) {
  bool mapped = false;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return true;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(kSystemFonts, error)) {
    FT_Face face = nullptr;
    if (entry.path().extension() != ".ttf" || FT_New_Face(library, entry.path().c_str(), 0, &face) != 0) continue;
    mapped = mapped || FT_Get_Char_Index(face, code) != 0;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return mapped;
}

// A tab in a text is a tab, and a character no system font has does not
// stop the page: "A<tab>B" puts B at the first tab stop (half an inch from
// the text's start) and "A<tab><tab>B" at the second; "A中B한C" prints the
// font's missing-glyph shape (Liberation Sans's box) for each of the two
// characters, one of its advances each, between the letters, in every
// language. The command names the characters on standard error and ends
// with its own status (6), after printing the page. The page was refused
// whole, nothing printed, exit 2 ("no system font file has a glyph for
// U+0009").
TEST(HostFonts, ATabAdvancesToATabStopAndACharacterNoFontHasPrintsAsTheMissingGlyph) {
  const std::string sans = "liberation2/LiberationSans-Regular.ttf";
  QV_NEED_JUDGE(Installed({sans}), "Liberation Sans is not installed");
  QV_NEED_JUDGE(!AnySystemFontMaps(U'\u4E2D') && !AnySystemFontMaps(U'\uD55C'),
                "a system font has a glyph for U+4E2D or U+D55C");
  QV_NEED_JUDGE(!qvtest::PostScriptInterpreter().empty(), qvtest::kNoPostScriptInterpreter);
  QV_NEED_JUDGE(!qvtest::PclInterpreter().empty(), qvtest::kNoInterpreter);
  constexpr int kDpi = 72;
  constexpr double kSize = 30;
  const std::string path = SystemFont(sans);
  const double a = AdvancePoints(path, U'A', kSize), b = AdvancePoints(path, U'B', kSize);
  const double missing = AdvancePoints(path, U'\u4E2D', kSize);
  ASSERT_GT(missing, 0);
  ASSERT_LT(a, 36);
  const InkColumns tabbed = ExpectedInk(path, U"B", 72 + 36, kSize, kDpi);
  const InkColumns twice = ExpectedInk(path, U"B", 72 + 72, kSize, kDpi);
  const InkColumns substituted = ExpectedInk(path, U"A\u4E2DB\uD55CC", 72, kSize, kDpi);
  const InkColumns box = ExpectedInk(path, U"\u4E2D", 72 + a, kSize, kDpi);
  const InkColumns second = ExpectedInk(path, U"\uD55C", 72 + a + missing + b, kSize, kDpi);
  ASSERT_GT(box.right, box.left);
  for (const std::string language : kLanguages) {
    SCOPED_TRACE(language);
    const PrintedLines printed =
        PrintLines(kSystemFonts, "tabs",
                   {"text 72 100 Helvetica 30 A\tB", "text 72 160 Helvetica 30 A\t\tB",
                    "text 72 220 Helvetica 30 A\u4E2DB\uD55CC"},
                   {{100, kSize}, {160, kSize}, {220, kSize}}, language, kDpi);
    EXPECT_EQ(printed.run.status, 6) << printed.run.out << printed.run.err;
    EXPECT_NE(printed.run.out.find("Printed 1 page"), std::string::npos) << printed.run.out;
    EXPECT_NE(printed.run.err.find("line 7: text \"A\u4E2DB\uD55CC\" on page 1: no system font file has a glyph for "
                                   "U+4E2D, U+D55C"),
              std::string::npos)
        << printed.run.err;
    EXPECT_EQ(printed.run.err.find("U+0009"), std::string::npos) << printed.run.err;
    ASSERT_EQ(printed.rendered.pages.size(), 1u) << printed.rendered.errors;
    ASSERT_EQ(printed.ink.size(), 3u);
    EXPECT_NEAR(printed.ink[0].right, tabbed.right, 2) << "B at the first tab stop";
    EXPECT_NEAR(printed.ink[1].right, twice.right, 2) << "B at the second tab stop";
    EXPECT_NEAR(printed.ink[2].left, substituted.left, 2);
    EXPECT_NEAR(printed.ink[2].right, substituted.right, 2) << "each missing glyph one advance wide";
    // The missing-glyph box inks where FreeType puts it.
    for (const InkColumns& shape : {box, second}) {
      const InkColumns drawn = printed.Between(2, (shape.left - 1) * 72.0 / kDpi, (shape.right + 2) * 72.0 / kDpi, kDpi);
      ASSERT_GE(drawn.left, 0) << "the missing-glyph shape prints";
      EXPECT_NEAR(drawn.left, shape.left, 2);
      EXPECT_NEAR(drawn.right, shape.right, 2);
    }
  }
}

}  // namespace
