// Downloaded TrueType faces through the three printer languages: the same
// text in the same face goes down as a PCL 5e TrueType soft font, a PCL XL
// TrueType font and a PostScript Type 42 font, and each job is rendered by
// its interpreter. Every character must come out with the same glyph in
// all three: ink in its cell in every language, and about as much ink in
// each. The cases cover plain glyphs, composite glyphs (an accented letter
// built from a letter and an accent) and composites whose components are
// composites themselves, characters the face has no glyph for, in faces
// with and without hinting tables, and faces whose "cmap" leads with
// subtables that are not the ones to use.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "graphics/GTextString.h"
#include "graphics/GTextStringGraphic.h"
#include "support/shared/FontTestClasses.h"
#include "support/shared/JobDriver.h"
#include "support/shared/Judge.h"
#include "support/shared/TrueTypeTestFace.h"

namespace {

using qvtest::JobDriver;
using qvtest::JobPage;
using qvtest::PdlLanguage;

constexpr int kTrueTypeDpi = 150;
constexpr int16_t kTrueTypeHeight = 240;  // the face's height in dots at 600 dpi
constexpr int16_t kTrueTypeLeft = 600;
constexpr int16_t kTrueTypeBaseline = 1200;

// How a case's face has its "cmap".
enum class Cmap {
  kAsInstalled,
  // A Macintosh Roman subtable and a symbol one that map every character
  // of the text to the blank glyph of the space, before the Unicode one.
  kDecoysFirst,
  // A symbol face: a Macintosh Roman subtable that maps the text to the
  // blank glyph, then the symbol subtable of the face's glyphs at 0xF000
  // plus the code (its first character 0xF020), and no Unicode one.
  kSymbolAfterDecoy,
  // The face as installed without its "OS/2" table, as some older faces
  // come: its codes map through the Unicode subtable all the same.
  kNoOs2,
};

struct TrueTypeFontCase {
  const char* name;
  const char* path;
  const char* faceName;
  std::u16string text;
  Cmap cmap = Cmap::kAsInstalled;
};

const TrueTypeFontCase kTrueTypeCases[] = {
    // Simple glyphs, in a face with hinting tables.
    {"plain", qvtest::kLiberationSerif, "Liberation Serif", u"HIHxbg"},
    // Accented letters: composites of a letter and an accent.
    {"composite", qvtest::kDejaVuSans, "DejaVu Sans", u"\u00e9\u00c5\u00f1"},
    // Composites of composites: Dz with caron is D and Z-caron (itself Z
    // and a caron), a-ring-acute is a-ring (a and a ring) and an acute;
    // neither plain letter is in the text, so only the composites bring
    // the innermost outlines along.
    {"nested_composite", qvtest::kDejaVuSans, "DejaVu Sans", u"\u01c4\u01fb"},
    // Characters the face has no glyph for (a Han character and a
    // private-use one, each in a PostScript sub-font of its own) print its
    // missing-glyph box, in Type 42 too.
    {"missing_glyph", qvtest::kDejaVuSans, "DejaVu Sans", u"\u4e2d\u00e9\ue000"},
    // Every language maps the text through the subtable the font reader
    // chooses, whichever comes first in the table.
    {"decoy_subtables_first", qvtest::kLiberationSerif, "Liberation Serif", u"HIHxbg", Cmap::kDecoysFirst},
    {"symbol_after_decoy", qvtest::kLiberationSerif, "Liberation Serif", u"HIHxbg", Cmap::kSymbolAfterDecoy},
    {"no_os2_table", qvtest::kLiberationSerif, "Liberation Serif", u"HIHxbg", Cmap::kNoOs2},
};

// The font file of the case, its "cmap" (and for a symbol face its first
// and last characters) rewritten as the case asks.
std::vector<uint8_t> TrueTypeFontFile(const TrueTypeFontCase& c) {
  std::vector<uint8_t> file = qvtest::ReadFontFile(c.path);
  if (c.cmap == Cmap::kAsInstalled || file.empty()) return file;
  using qvtest::PutU16;
  using qvtest::SfntTag;
  if (c.cmap == Cmap::kNoOs2) {
    auto tables = qvtest::SfntTables(file);
    std::erase_if(tables, [](const auto& table) { return table.first == SfntTag("OS/2"); });
    return qvtest::BuildSfnt(tables);
  }
  qvtest::TestFontReader installed(1, file);
  const uint16_t blank = installed.GetGlyphIndex(0, 0, u' ', textenc::kUnicode);
  // Format 0: every code to the blank glyph.
  std::vector<uint8_t> roman;
  PutU16(roman, 0);
  PutU16(roman, 6 + 256);
  PutU16(roman, 0);
  roman.insert(roman.end(), 256, static_cast<uint8_t>(blank));
  // Format 4: a segment for each character of the text at base plus its
  // code, to the blank glyph or to its own, and the closing segment.
  const auto characters = [&](uint16_t base, bool own) {
    std::u16string sorted = c.text;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<std::array<uint16_t, 3>> segments;
    for (char16_t ch : sorted) {
      const auto code = static_cast<uint16_t>(base + ch);
      const uint16_t glyph = own ? installed.GetGlyphIndex(0, 0, ch, textenc::kUnicode) : blank;
      segments.push_back({code, code, static_cast<uint16_t>(glyph - code)});
    }
    segments.push_back({0xFFFF, 0xFFFF, 1});
    return qvtest::CmapFormat4(segments);
  };
  std::vector<std::tuple<uint16_t, uint16_t, std::vector<uint8_t>>> records;
  if (c.cmap == Cmap::kDecoysFirst) {
    uint32_t offset = 0, length = 0;
    if (!qvtest::FindSfntTable(file, SfntTag("cmap"), offset, length)) return {};
    GCmapSelection unicode;
    if (installed.SelectCmapSubtable(file.data() + offset, length, textenc::kUnicode, unicode) == 0) return {};
    // The installed Unicode subtable, to the end of the table.
    const std::vector<uint8_t> own(file.begin() + offset + unicode.offset, file.begin() + offset + length);
    records = {{1, 0, roman}, {3, 0, characters(0xF000, false)}, {3, 1, own}};
  } else {
    records = {{1, 0, roman}, {3, 0, characters(0xF000, true)}};
  }
  auto tables = qvtest::SfntTables(file);
  for (auto& [tag, bytes] : tables) {
    if (tag == SfntTag("cmap")) bytes = qvtest::CmapTable(records);
    if (tag == SfntTag("OS/2") && c.cmap == Cmap::kSymbolAfterDecoy && bytes.size() >= 68) {
      bytes[64] = 0xF0, bytes[65] = 0x20;
      bytes[66] = 0xF0, bytes[67] = 0xFF;
    }
  }
  return qvtest::BuildSfnt(tables);
}

std::string TrueTypeCaseName(const ::testing::TestParamInfo<TrueTypeFontCase>& info) { return info.param.name; }
void PrintTo(const TrueTypeFontCase& c, std::ostream* os) { *os << c.name; }

class TrueTypeAcrossLanguagesTest : public ::testing::TestWithParam<TrueTypeFontCase> {
 protected:
  void SetUp() override {
    w32test::Reset();
    qvtest::RegisterFontTestClasses();
  }
  void TearDown() override { qvtest::UnregisterFontTestClasses(); }
};

// One language's page of the text in the face (kind 2: outlines, encoding
// Unicode) at its height, from the left and baseline given with the
// advances given, rendered at dpi; none (after a failure) when the job
// does not print one page.
std::vector<qvtest::GrayPage> RenderTrueTypeText(PdlLanguage language, std::vector<uint8_t> file, const char* faceName,
                                                 int16_t height, const std::u16string& text,
                                                 const std::vector<int16_t>& advances, GShortPoint origin, int dpi,
                                                 const std::string& name) {
  GFontDownloadExtras extras;
  extras.encoding = textenc::kUnicode;
  std::unique_ptr<qvtest::TestTrueTypeFaceHandle> face(
      qvtest::MakeTrueTypeFace(std::move(file), faceName, height, extras));
  if (face == nullptr) return {};
  JobDriver job(language);
  // Outlines download as TrueType (PostScript: Type 42).
  job.SetJobValue(GFeatureIds::kTrueTypeDownloadChoice, 0);
  const int16_t status = job.PrintDocument({JobPage{}}, [&](size_t) {
    return std::vector<GCommand*>{new GTextStringGraphic(
        new qvtest::TestTrueTypeFaceHandle(*face), textenc::kUnicode, text.data(), advances.data(), 0,
        static_cast<uint16_t>(text.size()), origin, nullptr, qvtest::JobBundle(-1, 0))};
  });
  EXPECT_EQ(status, 0);
  if (job.JobCount() != 1) return {};
  qvtest::RenderedJob rendered = job.Render(job.JobBytes(0), name, dpi);
  if (rendered.pages.size() != 1) {
    ADD_FAILURE() << qvtest::LanguageName(language) << ": " << rendered.errors;
    return {};
  }
  return std::move(rendered.pages);
}

// The ink in each character's cell (its advance wide, from above the
// capitals to below the descenders) of one language's page, in samples.
std::vector<int> TrueTypeInkPerCell(PdlLanguage language, const TrueTypeFontCase& c, const std::vector<int16_t>& advances) {
  const std::vector<qvtest::GrayPage> pages =
      RenderTrueTypeText(language, TrueTypeFontFile(c), c.faceName, kTrueTypeHeight, c.text, advances,
                         GShortPoint(kTrueTypeLeft, kTrueTypeBaseline), kTrueTypeDpi, std::string("truetype_") + c.name);
  if (pages.size() != 1) return {};
  const JobPage settings;
  std::vector<int> ink;
  int x0 = kTrueTypeLeft;
  constexpr int kStep = 600 / kTrueTypeDpi;
  for (int16_t advance : advances) {
    int dark = 0;
    for (int y = kTrueTypeBaseline - kTrueTypeHeight; y < kTrueTypeBaseline + kTrueTypeHeight / 3; y += kStep)
      for (int x = x0; x < x0 + advance; x += kStep)
        dark += JobDriver::DarkAt(pages[0], settings, kTrueTypeDpi, x, y) ? 1 : 0;
    ink.push_back(dark);
    x0 += advance;
  }
  return ink;
}

TEST_P(TrueTypeAcrossLanguagesTest, EachCharacterHasTheSameGlyphInEveryLanguage) {
  const TrueTypeFontCase& c = GetParam();
  std::unique_ptr<qvtest::TestTrueTypeFaceHandle> face(
      qvtest::MakeTrueTypeFace(TrueTypeFontFile(c), c.faceName, kTrueTypeHeight));
  QV_NEED_JUDGE(face != nullptr, std::string(c.path) + " is not installed");
  // Each character a little wider than its advance, so that neighbours
  // do not share a cell.
  std::vector<int16_t> advances;
  for (char16_t ch : c.text) advances.push_back(static_cast<int16_t>(face->AdvanceOf(ch) + 24));

  std::array<std::vector<int>, 3> ink;
  for (size_t l = 0; l < 3; ++l) {
    SCOPED_TRACE(qvtest::LanguageName(qvtest::kAllLanguages[l]));
    ink[l] = TrueTypeInkPerCell(qvtest::kAllLanguages[l], c, advances);
    ASSERT_EQ(ink[l].size(), c.text.size());
  }
  for (size_t k = 0; k < c.text.size(); ++k) {
    const int least = std::min({ink[0][k], ink[1][k], ink[2][k]});
    const int most = std::max({ink[0][k], ink[1][k], ink[2][k]});
    // A glyph missing a part (a component left behind) has far less ink
    // than the whole glyph; the rasterisers differ by a few edge samples.
    EXPECT_GT(least, 40) << "character " << k;
    EXPECT_GE(least * 10, most * 7) << "character " << k << ": PCL 5e " << ink[0][k] << ", PCL XL " << ink[1][k]
                                    << ", PostScript " << ink[2][k];
  }
}

INSTANTIATE_TEST_SUITE_P(Faces, TrueTypeAcrossLanguagesTest, ::testing::ValuesIn(kTrueTypeCases), TrueTypeCaseName);

// Where each character stands: accented letters, which most faces build as
// composites of the letter and the accent, begin and end where the plain
// letters beside them put them, in every language. (A composite placed by
// its own side bearing instead of the one its metrics give stands a few
// dots off.) Judged at 300 dpi on 72-point letters, each edge within two
// pixels of PostScript's.
class TrueTypeGlyphPositions : public ::testing::Test {
 protected:
  void SetUp() override {
    w32test::Reset();
    qvtest::RegisterFontTestClasses();
  }
  void TearDown() override { qvtest::UnregisterFontTestClasses(); }
};

TEST_F(TrueTypeGlyphPositions, AccentedLettersStandWhereEveryLanguagePutsThem) {
  constexpr const char* kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
  constexpr int kDpi = 300;
  constexpr int16_t kHeight = 600;  // 72 points at 600 dpi
  constexpr int16_t kLeft = 300, kBaseline = 1200;
  constexpr int kStep = 600 / kDpi;  // dots a pixel
  const std::vector<uint8_t> file = qvtest::ReadFontFile(kSans);
  std::unique_ptr<qvtest::TestTrueTypeFaceHandle> face(qvtest::MakeTrueTypeFace(file, "Liberation Sans", kHeight));
  QV_NEED_JUDGE(face != nullptr, std::string(kSans) + " is not installed");
  const std::u16string text = u"a\u0105a\u0105e\u0119e\u0119\u00e9";
  std::vector<int16_t> advances;
  for (char16_t ch : text) advances.push_back(static_cast<int16_t>(face->AdvanceOf(ch) + 40));

  // Each character's first and last inked column in its cell, in dots
  // from the imageable origin (-1 for none).
  std::array<std::vector<std::pair<int, int>>, 3> spans;
  for (size_t l = 0; l < 3; ++l) {
    const PdlLanguage language = qvtest::kAllLanguages[l];
    SCOPED_TRACE(qvtest::LanguageName(language));
    const std::vector<qvtest::GrayPage> pages = RenderTrueTypeText(
        language, file, "Liberation Sans", kHeight, text, advances, GShortPoint(kLeft, kBaseline), kDpi, "accents");
    ASSERT_EQ(pages.size(), 1u);
    int x0 = kLeft;
    for (int16_t advance : advances) {
      std::pair<int, int> span(-1, -1);
      for (int x = x0; x < x0 + advance; x += kStep)
        for (int y = kBaseline - kHeight; y < kBaseline + kHeight / 3; y += kStep)
          if (JobDriver::DarkAt(pages[0], JobPage{}, kDpi, x, y)) {
            if (span.first < 0) span.first = x;
            span.second = x;
            break;
          }
      spans[l].push_back(span);
      x0 += advance;
    }
  }
  const size_t postScript = 2;
  for (size_t k = 0; k < text.size(); ++k) {
    SCOPED_TRACE("character " + std::to_string(k));
    ASSERT_GE(spans[postScript][k].first, 0) << "PostScript prints it";
    for (size_t l = 0; l < 2; ++l) {
      SCOPED_TRACE(qvtest::LanguageName(qvtest::kAllLanguages[l]));
      EXPECT_NEAR(spans[l][k].first, spans[postScript][k].first, 2 * kStep) << "its left edge";
      EXPECT_NEAR(spans[l][k].second, spans[postScript][k].second, 2 * kStep) << "its right edge";
    }
  }
}

// Where each glyph stands on pages that are turned, shrunk or laid
// across, as n-up cells and landscape pages put them: a line of composite
// accented capitals in a fixed-pitch face and a line of plain and
// accented small letters in a proportional one, each glyph's leading edge
// along its line (where its ink starts) within half a point of
// PostScript's, in PCL 5e and PCL XL. A cursor rounded otherwise in one
// language, or an advance taken from another place, moves the glyphs of
// a line apart from the others'.
struct GlyphFrame {
  const char* name;
  int16_t orientation;  // the page's
  int16_t rotation;     // the page transform's quarter turn (no transform: scale 0)
  GShortPoint origin;   // the sheet point, dots from its corner, the page's origin lands on
  float scale;
};

const GlyphFrame kGlyphFrames[] = {
    {"landscape", 90, 0, GShortPoint(0, 0), 0.0f},
    {"upright_scaled", 0, 0, GShortPoint(700, 900), 0.647f},
    {"nup6_turned", 0, 90, GShortPoint(700, 5900), 0.386f},
    {"turned_half", 0, 180, GShortPoint(4500, 5300), 0.73f},
    {"turned_three_quarters", 0, 270, GShortPoint(4300, 700), 0.5f},
};

void PrintTo(const GlyphFrame& frame, std::ostream* out) { *out << frame.name; }

class GlyphPositionsOnFramedPages : public TrueTypeGlyphPositions, public ::testing::WithParamInterface<GlyphFrame> {};

TEST_P(GlyphPositionsOnFramedPages, EachGlyphStartsWherePostScriptStartsIt) {
  const GlyphFrame& frame = GetParam();
  constexpr int kDpi = 300;
  constexpr int16_t kHeight = 600;  // 72 points at 600 dpi
  constexpr int16_t kLeft = 300;
  struct Line {
    const char* path;
    const char* faceName;
    int16_t baseline;
    std::u16string text;
  };
  const Line lines[] = {
      {"/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf", "Liberation Mono", 900,
       u"\u0104\u0106\u0141\u0174\u017b\u00c0\u00c9"},
      {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", "Liberation Serif", 1800,
       u"a\u0105a\u0105e\u0119\u00e9"},
  };
  GFontDownloadExtras extras;
  extras.encoding = textenc::kUnicode;
  std::vector<std::unique_ptr<qvtest::TestTrueTypeFaceHandle>> faces;
  std::vector<std::vector<int16_t>> advances;
  for (const Line& line : lines) {
    faces.emplace_back(qvtest::MakeTrueTypeFace(std::string(line.path), line.faceName, kHeight, extras));
    QV_NEED_JUDGE(faces.back() != nullptr, std::string(line.path) + " is not installed");
    advances.emplace_back();
    // Each glyph a little further on than its advance, so that its cell
    // holds its ink alone.
    for (char16_t ch : line.text) advances.back().push_back(static_cast<int16_t>(faces.back()->AdvanceOf(ch) + 40));
  }
  JobPage page;
  page.orientation = frame.orientation;
  page.transformRotation = frame.rotation;
  page.transformOrigin = frame.origin;
  page.transformScale = frame.scale;
  const double scale = frame.scale != 0.0f ? frame.scale : 1.0;
  // A page point in the rendered page's dots from its imageable origin:
  // through the transform to the sheet, whose corner lies before the
  // imageable origin.
  const auto place = [&](double x, double y, int& px, int& py) {
    if (frame.scale == 0.0f) {
      px = static_cast<int>(std::lround(x)), py = static_cast<int>(std::lround(y));
      return;
    }
    const double c = frame.rotation == 0 ? 1 : frame.rotation == 180 ? -1 : 0;
    const double s = frame.rotation == 90 ? 1 : frame.rotation == 270 ? -1 : 0;
    const GShortPoint origin = qvtest::Pcl5ImageableOrigin(page.paperId, 0);
    px = static_cast<int>(std::lround(frame.origin.x + scale * (c * x + s * y) - origin.x));
    py = static_cast<int>(std::lround(frame.origin.y + scale * (-s * x + c * y) - origin.y));
  };

  // Each glyph's leading edge, in the sheet's dots along its line from
  // the line's origin (-1 for a glyph without ink).
  std::array<std::vector<std::vector<double>>, 3> edges;
  for (size_t l = 0; l < 3; ++l) {
    const PdlLanguage language = qvtest::kAllLanguages[l];
    SCOPED_TRACE(qvtest::LanguageName(language));
    JobDriver job(language);
    job.SetJobValue(GFeatureIds::kTrueTypeDownloadChoice, 0);
    ASSERT_EQ(job.PrintDocument({page},
                                [&](size_t) {
                                  std::vector<GCommand*> commands;
                                  for (size_t i = 0; i < std::size(lines); ++i)
                                    commands.push_back(new GTextStringGraphic(
                                        new qvtest::TestTrueTypeFaceHandle(*faces[i]), textenc::kUnicode,
                                        lines[i].text.data(), advances[i].data(), 0,
                                        static_cast<uint16_t>(lines[i].text.size()),
                                        GShortPoint(kLeft, lines[i].baseline), nullptr, qvtest::JobBundle(-1, 0)));
                                  return commands;
                                }),
              0);
    const qvtest::RenderedJob rendered = job.Render(job.LastJobBytes(), std::string("glyph_edges_") + frame.name, kDpi);
    ASSERT_EQ(rendered.pages.size(), 1u) << rendered.errors;
    // A rendered pixel's width in the page's dots.
    const double step = 600.0 / kDpi / scale;
    for (size_t i = 0; i < std::size(lines); ++i) {
      edges[l].emplace_back();
      double x0 = kLeft;
      for (int16_t advance : advances[i]) {
        double edge = -1;
        for (double u = x0; u < x0 + advance && edge < 0; u += step)
          for (double v = lines[i].baseline - kHeight; v < lines[i].baseline + kHeight / 3; v += step) {
            int px = 0, py = 0;
            place(u, v, px, py);
            if (JobDriver::DarkAt(rendered.pages[0], page, kDpi, px, py)) {
              edge = (u - kLeft) * scale;
              break;
            }
          }
        edges[l].back().push_back(edge);
        x0 += advance;
      }
    }
  }
  constexpr size_t kPostScript = 2;
  constexpr double kHalfPoint = 600.0 / 72 / 2;
  for (size_t i = 0; i < std::size(lines); ++i) {
    for (size_t k = 0; k < lines[i].text.size(); ++k) {
      SCOPED_TRACE(std::string(lines[i].faceName) + ", character " + std::to_string(k));
      ASSERT_GE(edges[kPostScript][i][k], 0) << "PostScript prints it";
      for (size_t l = 0; l < 2; ++l)
        EXPECT_NEAR(edges[l][i][k], edges[kPostScript][i][k], kHalfPoint)
            << qvtest::LanguageName(qvtest::kAllLanguages[l]) << ": its leading edge, sheet dots from the line's origin";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, GlyphPositionsOnFramedPages, ::testing::ValuesIn(kGlyphFrames),
                         [](const ::testing::TestParamInfo<GlyphFrame>& info) { return std::string(info.param.name); });

}  // namespace
