// The cross-language job driver: a page point lands on the same spot of the
// sheet in PCL 5e, PCL XL and PostScript, on each paper and orientation, as
// the interpreters render the jobs; each channel document the printer opens
// is one logged job.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/shared/JobDriver.h"

namespace {

using qvtest::JobDriver;
using qvtest::JobPage;
using qvtest::PdlLanguage;

constexpr int kSpotDpi = 100;

class JobDriverTest : public ::testing::TestWithParam<PdlLanguage> {};

TEST_P(JobDriverTest, APagePointLandsOnTheSameSpotInEveryLanguage) {
  struct Case {
    const char* what;
    JobPage page;
  };
  const Case cases[] = {
      {"Letter", JobPage{}},
      {"A4", JobPage{qvtest::kPcl5A4Id}},
      {"Letter landscape", JobPage{qvtest::kPcl5LetterId, 90}},
  };
  JobDriver job(GetParam());
  std::vector<JobPage> pages;
  for (const Case& c : cases) pages.push_back(c.page);
  // A black square near the page's top left corner, and a small one far to
  // the right: a page turned the wrong way or moved shows at the probes.
  ASSERT_EQ(job.PrintDocument(pages,
                              [](size_t) {
                                return std::vector<GCommand*>{
                                    qvtest::JobRectangle(GRect(600, 600, 1200, 1200), qvtest::JobBundle(-1, 0)),
                                    qvtest::JobRectangle(GRect(4000, 300, 4300, 600), qvtest::JobBundle(-1, 0))};
                              }),
            0);
  ASSERT_EQ(job.LoggedJobs().size(), 1u);
  EXPECT_TRUE(job.LoggedJobs()[0].closed);
  const qvtest::RenderedJob rendered = job.Render(job.LastJobBytes(), "spots", kSpotDpi);
  ASSERT_EQ(rendered.pages.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    const qvtest::GrayPage& page = rendered.pages[i];
    EXPECT_TRUE(JobDriver::DarkAt(page, pages[i], kSpotDpi, 620, 620));
    EXPECT_TRUE(JobDriver::DarkAt(page, pages[i], kSpotDpi, 1180, 1180));
    EXPECT_FALSE(JobDriver::DarkAt(page, pages[i], kSpotDpi, 580, 900));
    EXPECT_FALSE(JobDriver::DarkAt(page, pages[i], kSpotDpi, 900, 580));
    EXPECT_FALSE(JobDriver::DarkAt(page, pages[i], kSpotDpi, 1220, 900));
    EXPECT_FALSE(JobDriver::DarkAt(page, pages[i], kSpotDpi, 900, 1220));
    EXPECT_TRUE(JobDriver::DarkAt(page, pages[i], kSpotDpi, 4150, 450));
    EXPECT_FALSE(JobDriver::DarkAt(page, pages[i], kSpotDpi, 4150, 700));
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, JobDriverTest, ::testing::ValuesIn(qvtest::kAllLanguages),
                         [](const ::testing::TestParamInfo<PdlLanguage>& info) {
                           return std::string(qvtest::LanguageName(info.param));
                         });

}  // namespace
