// A path filled and stroked but not closed, as the interpreters render it
// at 600 dpi, alike in every printer language: the fill closes each
// figure, and the pen strokes only the segments given, none from a
// figure's end back to its start (PCL 5e edged the polygon buffer it
// filled, each figure's closing with it). Narrow pens (whose curves PCL 5e
// sends as curves) and wide ones (as chords), figures of lines and of
// curves, two figures in a path, and a dashed pen whose pattern runs on
// round the figure's corners from its start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/GRect.h"
#include "support/shared/JobDriver.h"
#include "support/pdljudge/PdlCase.h"
#include "support/pdljudge/PdlCaseJudge.h"
#include "support/pdljudge/PdlCaseRendering.h"
#include "support/pdljudge/TileGrain.h"

namespace {

using qvtest::PdlCase;
using qvtest::PdlLanguage;

// What an area of the rendered page shows.
enum class Shows { kInk, kPaper, kFill };

class OpenFilledPathsTest : public ::testing::TestWithParam<PdlLanguage> {};

TEST_P(OpenFilledPathsTest, TheFillClosesEachFigureAndThePenStrokesOnlyItsSegments) {
  // Each figure ends straight above its start, its closing segment along
  // the top of its fill; black pens with flat caps over a gray brush.
  // Top left: a U of lines, a pen of 8 dots. Top right: two figures of a
  // curve each, a pen of 10. Below: the U, a pen of 60 dashed 200 on, 100
  // off; and a curve with a pen of 60, round caps and joins.
  const std::string text =
      "document 296=0\npage letter portrait\n"
      "curve 600,600 600,600 600,1400 600,1400 600,1400 1800,1400 1800,1400 1800,1400 1800,600 1800,600"
      " pen=8/000000 brush=C0C0C0 cap=flat join=miter/10\n"
      "curve 2400,600 2400,1400 3600,1400 3600,600 | 3900,600 3900,1400 4700,1400 4700,600"
      " pen=10/000000 brush=C0C0C0 cap=flat\n"
      "curve 600,2000 600,2000 600,2800 600,2800 600,2800 1800,2800 1800,2800 1800,2800 1800,2000 1800,2000"
      " pen=60/000000 brush=C0C0C0 dash=200,100 cap=flat join=miter/10\n"
      "curve 2400,2000 2400,2800 3600,2800 3600,2000 pen=60/000000 brush=C0C0C0 cap=round join=round\n";
  const qvtest::RenderedJob rendered = qvtest::RenderPdlCase(text, GetParam(), "open_filled_paths", 600);
  ASSERT_EQ(rendered.pages.size(), 1u);
  const qvtest::GrayPage& page = rendered.pages[0];
  // Areas of the page (dots at 600 dpi), each wholly ink, paper or fill.
  const struct {
    const char* what;
    GRect area;
    Shows shows;
  } areas[] = {
      {"the narrow U's closing, left out", GRect(700, 597, 1700, 600), Shows::kPaper},
      {"its left side", GRect(597, 800, 603, 1200), Shows::kInk},
      {"its fill", GRect(800, 800, 1600, 1200), Shows::kFill},
      {"the first curve's closing, left out", GRect(2600, 596, 3400, 600), Shows::kPaper},
      {"the second curve's closing, left out", GRect(4100, 596, 4500, 600), Shows::kPaper},
      {"the first curve's fill", GRect(2800, 700, 3200, 1000), Shows::kFill},
      {"the second curve's fill", GRect(4150, 700, 4450, 1000), Shows::kFill},
      {"the dashed U's closing, left out", GRect(700, 1972, 1700, 2000), Shows::kPaper},
      // Down the left side from the start, outside the fill: a dash to
      // 200 dots, a gap to 300, a dash to 500; along the bottom, 800
      // dots on at its corner, a dash from 900 to 1100, a gap to 1200.
      {"the first dash", GRect(572, 2040, 598, 2160), Shows::kInk},
      {"the first gap", GRect(572, 2220, 598, 2280), Shows::kPaper},
      {"the second dash", GRect(572, 2340, 598, 2460), Shows::kInk},
      {"the dash along the bottom", GRect(730, 2802, 870, 2828), Shows::kInk},
      {"the gap after it", GRect(915, 2802, 985, 2828), Shows::kPaper},
      {"the dashed U's fill", GRect(800, 2200, 1600, 2600), Shows::kFill},
      {"the wide curve's closing, left out", GRect(2600, 1972, 3400, 2000), Shows::kPaper},
      {"the wide curve's fill", GRect(2800, 2100, 3200, 2400), Shows::kFill},
  };
  for (const auto& a : areas) {
    const int gray = qvtest::LetterMeanGray(page, a.area);
    switch (a.shows) {
      case Shows::kInk: EXPECT_LT(gray, 80) << a.what; break;
      case Shows::kPaper: EXPECT_GT(gray, 240) << a.what; break;
      case Shows::kFill:
        EXPECT_GT(gray, 150) << a.what;
        EXPECT_LT(gray, 235) << a.what;
        break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, OpenFilledPathsTest, ::testing::ValuesIn(qvtest::kAllLanguages),
                         [](const ::testing::TestParamInfo<PdlLanguage>& info) {
                           return std::string(qvtest::LanguageName(info.param));
                         });

}  // namespace
