// Where each glyph of a text that mixes accented letters with plain ones
// stands, in PCL 5e, PCL XL and PostScript: most accented letters of the
// host's faces are composites of the letter and the accent, which go down
// with their components and are placed by the metrics of the composite.
// Texts upright and turned (PCL 5e prints a turned text as GL/2 labels),
// bold and regular, in proportional and fixed-pitch faces, on a portrait
// and a landscape page, with the faces downloaded as PostScript Type 1
// and as Type 42 fonts. Each glyph must be printed, and its left edge
// (where its ink starts along the baseline) must lie within a point of
// where its position and its side bearing put it, and of PostScript's.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "host/HostFaces.h"
#include "support/shared/Judge.h"
#include "support/shared/PclInterpreter.h"
#include "support/pdljudge/PdlCase.h"
#include "support/pdljudge/PdlCaseJudge.h"
#include "support/pdljudge/PdlSheets.h"
#include "support/shared/PostScriptInterpreter.h"

namespace {

using qvtest::PdlCase;
using qvtest::PdlLanguage;

struct AccentedTextCase {
  const char* name;
  const char* text;  // a case of the in-process judge (support/pdljudge/PdlCase.h)
};

void PrintTo(const AccentedTextCase& c, std::ostream* os) { *os << c.name; }

// The pages: accented letters next to their plain letters and after them,
// an accent on a letter cut into a sliver never in the way.
constexpr const char* kPortrait = R"(page letter portrait
text 600 900 font=Arial size=36 angle=0 "aąaąeęeę Café"
text 600 1500 font=Arial size=18 angle=0 bold "Café crème naïve"
text 600 2100 font="Times New Roman" size=24 angle=0 "naïve Łódź Ążę"
text 900 5600 font="Times New Roman" size=24 angle=90 "naïve ąę Łódź"
text 3200 1800 font=Arial size=24 angle=270 bold "Ążę naïve"
text 4200 4600 font="Courier New" size=24 angle=180 "ĄĆŁŻÀÉ"
text 1800 3800 font=Arial size=24 angle=30 "aąeęéè"
)";
constexpr const char* kLandscape = R"(page letter landscape
text 600 900 font="Times New Roman" size=24 angle=0 "naïve Ążę"
text 3957 1929 font="Times New Roman" size=18 angle=270 "naïve ąę"
text 2400 3200 font=Arial size=24 angle=90 bold "Café crème"
)";

const AccentedTextCase kCases[] = {
    {"portrait_type1", "document\n"},
    {"portrait_type42", "document 570=0\n"},
    {"landscape_type1", "document\n"},
    {"landscape_type42", "document 570=0\n"},
};

std::string CaseText(const AccentedTextCase& c) {
  return std::string(c.text) + (std::string(c.name).rfind("portrait", 0) == 0 ? kPortrait : kLandscape);
}

class AccentedTextAcrossLanguages : public ::testing::TestWithParam<AccentedTextCase> {};

TEST_P(AccentedTextAcrossLanguages, EachGlyphStartsWhereItsPositionAndSideBearingPutIt) {
  QV_NEED_JUDGE(!qvtest::PclInterpreter().empty(), qvtest::kNoInterpreter);
  QV_NEED_JUDGE(!qvtest::PostScriptInterpreter().empty(), qvtest::kNoPostScriptInterpreter);
  QV_NEED_JUDGE(!qvhost::HostFontFile("Arial").empty(), "the Liberation or DejaVu fonts are not installed");
  PdlCase c;
  std::string why;
  ASSERT_TRUE(PdlCase::Parse(CaseText(GetParam()), c, &why)) << why;
  const std::vector<qvtest::JobPage> pages = qvtest::PdlCaseJudge::PagesOf(c.documents[0]);

  std::vector<std::vector<std::vector<qvtest::PdlItemLayout>>> layouts;
  std::array<qvtest::RenderedSheets, 3> sheets;
  for (size_t l = 0; l < 3; ++l) {
    const PdlLanguage language = qvtest::kAllLanguages[l];
    std::vector<int16_t> statuses;
    const std::vector<std::string> jobs =
        qvtest::PdlCaseJudge::Print(c, language, &statuses, l == 0 ? &layouts : nullptr);
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(statuses, std::vector<int16_t>{0}) << qvtest::LanguageName(language);
    sheets[l] = qvtest::RenderSheets(language, jobs[0],
                                     ::testing::TempDir() + "accented_" + std::to_string(getpid()) + "_" +
                                         GetParam().name + "_" + qvtest::LanguageName(language),
                                     pages);
    ASSERT_EQ(sheets[l].pages.size(), 1u) << qvtest::LanguageName(language) << ": " << sheets[l].messages;
    EXPECT_EQ(sheets[l].messages, "") << qvtest::LanguageName(language);
  }
  ASSERT_EQ(layouts.size(), 1u);
  ASSERT_EQ(layouts[0].size(), 1u);
  const std::vector<qvtest::PdlItemLayout>& items = layouts[0][0];
  ASSERT_EQ(items.size(), c.documents[0].pages[0].items.size());

  constexpr double kPoint = 600.0 / 72;
  constexpr size_t kPostScript = 2;
  int glyphs = 0, judged = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const qvtest::PdlItemLayout& text = items[i];
    for (size_t k = 0; k < text.cells.size(); ++k) {
      const qvtest::PdlItemLayout::Cell& cell = text.cells[k];
      if (cell.code == u' ') continue;
      ++glyphs;
      SCOPED_TRACE("item " + std::to_string(i + 1) + " (" + c.documents[0].pages[0].items[i].utf8 + "), character " +
                   std::to_string(k + 1));
      std::array<double, 3> edge{};
      for (size_t l = 0; l < 3; ++l) {
        edge[l] = qvtest::GlyphLeftEdge(sheets[l].pages[0], pages[0], text, k);
        EXPECT_GE(edge[l], 0) << qvtest::LanguageName(qvtest::kAllLanguages[l]) << " prints it";
      }
      if (std::any_of(edge.begin(), edge.end(), [](double e) { return e < 0; })) continue;
      // Where the glyph before it reaches to within two sheet pixels of
      // its start, its edge cannot be told from its neighbour's ink.
      const bool modelled = cell.edge > -1e8;
      if (modelled && cell.neighbourRight + 2 * qvtest::kDotsPerPixel > cell.edge) continue;
      ++judged;
      for (size_t l = 0; l < 3; ++l) {
        SCOPED_TRACE(qvtest::LanguageName(qvtest::kAllLanguages[l]));
        EXPECT_NEAR(edge[l], edge[kPostScript], kPoint) << "its left edge against PostScript's, dots";
        if (!modelled) continue;
        EXPECT_GE(edge[l], cell.edge - kPoint) << "its left edge against the font's, dots";
        EXPECT_LE(edge[l], std::max(cell.edge, cell.edgeInner) + kPoint) << "its left edge against the font's, dots";
      }
    }
  }
  EXPECT_GT(2 * judged, glyphs) << "glyphs whose edges were read, of " << glyphs;
}

INSTANTIATE_TEST_SUITE_P(Pages, AccentedTextAcrossLanguages, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<AccentedTextCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
