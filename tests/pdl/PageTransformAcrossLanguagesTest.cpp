// A page's own transform holds for that page alone: a page whose start
// carries a transform is drawn through it, and the next page, whose start
// carries none, is drawn as its points say, in every printer language,
// as the interpreters render the pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/shared/JobDriver.h"

namespace page_transform_across_languages {

using qvtest::JobDriver;
using qvtest::JobPage;
using qvtest::PdlLanguage;

constexpr int kDpi = 100;
// The box every page draws, in page dots.
const GRect kBox(600, 600, 1200, 1200);

// A page transform: half size, its origin on the sheet point (2000, 3000),
// upright or turned a quarter.
JobPage TransformedPage(int16_t rotation) {
  JobPage page;
  page.transformRotation = rotation;
  page.transformOrigin = GShortPoint(2000, 3000);
  page.transformScale = 0.5f;
  return page;
}

// The box's centre as the page's transform places it, in dots from the
// imageable origin.
GShortPoint PlacedCentre(const JobPage& page) {
  const double x = (kBox.left + kBox.right) / 2.0, y = (kBox.top + kBox.bottom) / 2.0;
  const double c = page.transformRotation == 0 ? 1 : 0, s = page.transformRotation == 90 ? 1 : 0;
  const double sx = page.transformOrigin.x + page.transformScale * (c * x + s * y);
  const double sy = page.transformOrigin.y + page.transformScale * (-s * x + c * y);
  const GShortPoint origin = qvtest::Pcl5ImageableOrigin(qvtest::kPcl5LetterId, 0);
  return GShortPoint(static_cast<int16_t>(sx - origin.x), static_cast<int16_t>(sy - origin.y));
}

class PageTransformTest : public ::testing::TestWithParam<PdlLanguage> {};

TEST_P(PageTransformTest, APageWithoutATransformAfterOneWithIsDrawnAsItsPointsSay) {
  const std::vector<JobPage> pages{TransformedPage(0), JobPage{}, TransformedPage(90), JobPage{}};
  JobDriver job(GetParam());
  ASSERT_EQ(job.PrintDocument(pages,
                              [](size_t) {
                                return std::vector<GCommand*>{qvtest::JobRectangle(kBox, qvtest::JobBundle(-1, 0))};
                              }),
            0);
  const qvtest::RenderedJob rendered = job.Render(job.LastJobBytes(), "page_transform", kDpi);
  ASSERT_EQ(rendered.pages.size(), pages.size());
  const GShortPoint centre((kBox.left + kBox.right) / 2, (kBox.top + kBox.bottom) / 2);
  for (size_t i = 0; i < pages.size(); i += 2) {
    SCOPED_TRACE("the transform turned " + std::to_string(pages[i].transformRotation));
    const GShortPoint placed = PlacedCentre(pages[i]);
    SCOPED_TRACE("page " + std::to_string(i + 1) + ", with the transform");
    EXPECT_TRUE(JobDriver::DarkAt(rendered.pages[i], pages[i], kDpi, placed.x, placed.y));
    EXPECT_FALSE(JobDriver::DarkAt(rendered.pages[i], pages[i], kDpi, centre.x, centre.y));
    SCOPED_TRACE("page " + std::to_string(i + 2) + ", without one");
    EXPECT_TRUE(JobDriver::DarkAt(rendered.pages[i + 1], pages[i + 1], kDpi, centre.x, centre.y));
    EXPECT_FALSE(JobDriver::DarkAt(rendered.pages[i + 1], pages[i + 1], kDpi, placed.x, placed.y));
    // The box's corners, to a pixel: the page is not scaled either.
    EXPECT_TRUE(JobDriver::DarkAt(rendered.pages[i + 1], pages[i + 1], kDpi, kBox.left + 12, kBox.top + 12));
    EXPECT_TRUE(JobDriver::DarkAt(rendered.pages[i + 1], pages[i + 1], kDpi, kBox.right - 12, kBox.bottom - 12));
    EXPECT_FALSE(JobDriver::DarkAt(rendered.pages[i + 1], pages[i + 1], kDpi, kBox.right + 12, kBox.bottom + 12));
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, PageTransformTest, ::testing::ValuesIn(qvtest::kAllLanguages),
                         [](const ::testing::TestParamInfo<PdlLanguage>& info) {
                           return std::string(qvtest::LanguageName(info.param));
                         });

}  // namespace page_transform_across_languages
