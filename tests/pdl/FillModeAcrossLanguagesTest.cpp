// The fill rule of a self-intersecting figure, the same in every printer
// language as the interpreters render it: even-odd (the platform's
// alternate rule) where a graphic names none, non-zero winding where it
// asks for it, and a page's rule not carried into the next page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/shared/JobDriver.h"

namespace {

using qvtest::JobDriver;
using qvtest::JobPage;
using qvtest::PdlLanguage;

constexpr int kFillDpi = 100;

// A five-pointed star drawn in one stroke (its centre is inside the
// figure twice over), filled black without an outline.
GCommand* Star(int32_t fillMode) {
  return qvtest::JobPolygon({{1040, 480}, {1512, 1920}, {288, 1032}, {1792, 1032}, {568, 1920}},
                            qvtest::JobBundle(-1, 0, fillMode));
}
// The star's centre, and a spot in its top point.
constexpr int kCentreX = 1040, kCentreY = 1300;
constexpr int kPointX = 1040, kPointY = 700;

class FillModeTest : public ::testing::TestWithParam<PdlLanguage> {};

TEST_P(FillModeTest, AStarFillsByTheRuleItsGraphicNamesAndElseByEvenOdd) {
  struct Case {
    const char* what;
    int32_t fillMode;
    bool centreFilled;
  };
  // The third page follows a page that filled by winding and names no
  // rule of its own.
  const Case cases[] = {
      {"no rule", kFillNotGiven, false},
      {"non-zero winding", kFillWinding, true},
      {"no rule after a winding page", kFillNotGiven, false},
      {"even-odd", kFillEvenOdd, false},
  };
  JobDriver job(GetParam());
  const std::vector<JobPage> pages(std::size(cases));
  ASSERT_EQ(job.PrintDocument(pages, [&](size_t i) { return std::vector<GCommand*>{Star(cases[i].fillMode)}; }), 0);
  const qvtest::RenderedJob rendered = job.Render(job.LastJobBytes(), "star", kFillDpi);
  ASSERT_EQ(rendered.pages.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_TRUE(JobDriver::DarkAt(rendered.pages[i], pages[i], kFillDpi, kPointX, kPointY));
    EXPECT_EQ(JobDriver::DarkAt(rendered.pages[i], pages[i], kFillDpi, kCentreX, kCentreY), cases[i].centreFilled);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, FillModeTest, ::testing::ValuesIn(qvtest::kAllLanguages),
                         [](const ::testing::TestParamInfo<PdlLanguage>& info) {
                           return std::string(qvtest::LanguageName(info.param));
                         });

}  // namespace
