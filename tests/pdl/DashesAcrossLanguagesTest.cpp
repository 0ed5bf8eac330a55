// Dashed outlines as the interpreters render them, the same in every
// printer language and at every resolution: a dash that starts on a corner
// runs round it and one that ends on a corner stops short of it (the
// interpreters decided such ties by their rounding, so that a corner was
// mitred in one language, or at one resolution, and open in another), and
// a pen whose lengths are negative or all 0 still prints (PostScript
// stopped the job in setdash, the PCL XL interpreter gave up).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/GBrush.h"
#include "graphics/GCap.h"
#include "graphics/GPen.h"
#include "support/shared/JobDriver.h"

namespace {

using qvtest::JobDriver;
using qvtest::JobPage;
using qvtest::PdlLanguage;

// A rectangle outlined by a black dashed pen with flat caps, no brush.
GCommand* DashedRectangle(const GRect& box, std::vector<int16_t> dashes, int width, int16_t offset = 0) {
  return qvtest::JobRectangle(box, qvtest::Pcl5OutlineBundle(width, dashes, offset));
}

class DashesTest : public ::testing::TestWithParam<PdlLanguage> {};

TEST_P(DashesTest, ADashThatStartsOnACornerRunsRoundItAndOneThatEndsThereStopsShort) {
  // 366 by 185 dots, dashes of 185 and gaps of 181 from the top left
  // corner: the first dash ends 181 dots before the top right corner and
  // the second starts on it, runs down the right side and ends on the
  // bottom right corner; the bottom side's dash ends on the bottom left
  // corner; the last dash runs into the first at the top left.
  JobDriver job(GetParam());
  const std::vector<JobPage> pages(1);
  ASSERT_EQ(job.PrintDocument(pages, [](size_t) {
    return std::vector<GCommand*>{DashedRectangle(GRect(600, 600, 966, 785), {185, 181}, 120)};
  }), 0);
  struct Corner {
    const char* what;
    int x, y;  // a point of the corner's mitre, outside both sides' bands
    bool mitred;
  };
  const Corner corners[] = {
      {"top left, where the last dash meets the first", 570, 570, true},
      {"top right, where a dash starts", 996, 570, true},
      {"bottom right, where a dash ends", 996, 815, false},
      {"bottom left, where a dash ends", 570, 815, false},
  };
  for (const int dpi : {100, 600}) {
    const qvtest::RenderedJob rendered = job.Render(job.LastJobBytes(), "dash_corners_" + std::to_string(dpi), dpi);
    ASSERT_EQ(rendered.pages.size(), 1u);
    for (const Corner& corner : corners)
      EXPECT_EQ(JobDriver::DarkAt(rendered.pages[0], pages[0], dpi, corner.x, corner.y), corner.mitred)
          << corner.what << " at " << dpi << " dpi";
  }
}

TEST_P(DashesTest, NegativeLengthsCountByTheirSizeAndLengthsOfNothingDrawASolidLine) {
  JobDriver job(GetParam());
  const std::vector<JobPage> pages(1);
  ASSERT_EQ(job.PrintDocument(pages, [](size_t) {
    return std::vector<GCommand*>{DashedRectangle(GRect(600, 1200, 2400, 1500), {-300, 300}, 40),
                                  DashedRectangle(GRect(600, 1800, 2400, 2100), {0, 0}, 40)};
  }), 0);
  const qvtest::RenderedJob rendered = job.Render(job.LastJobBytes(), "dash_lengths", 100);
  ASSERT_EQ(rendered.pages.size(), 1u);
  EXPECT_TRUE(JobDriver::DarkAt(rendered.pages[0], pages[0], 100, 750, 1200)) << "the negative pattern's first dash";
  EXPECT_FALSE(JobDriver::DarkAt(rendered.pages[0], pages[0], 100, 1050, 1200)) << "its first gap";
  EXPECT_TRUE(JobDriver::DarkAt(rendered.pages[0], pages[0], 100, 1350, 1200)) << "its second dash";
  for (const int x : {750, 1050, 1350})
    EXPECT_TRUE(JobDriver::DarkAt(rendered.pages[0], pages[0], 100, x, 1800)) << "the solid line at " << x;
}

TEST_P(DashesTest, APhaseFarIntoALongPatternStartsItsDashesWhereThePhaseSays) {
  // Lengths 600, 32767 and 32767, run twice over (dashes and gaps
  // swapped): a period of 132268 units, past a 16-bit offset. From the
  // offset -700 the outline starts 699 units before the end of the
  // period's last gap: a gap of 699, one dash of 600, then a gap that
  // outruns the outline.
  JobDriver job(GetParam());
  const std::vector<JobPage> pages(1);
  ASSERT_EQ(job.PrintDocument(pages, [](size_t) {
    return std::vector<GCommand*>{DashedRectangle(GRect(600, 1200, 2400, 1500), {600, 32767, 32767}, 40, -700)};
  }), 0);
  const qvtest::RenderedJob rendered = job.Render(job.LastJobBytes(), "dash_long_phase", 100);
  ASSERT_EQ(rendered.pages.size(), 1u);
  const qvtest::GrayPage& page = rendered.pages[0];
  EXPECT_FALSE(JobDriver::DarkAt(page, pages[0], 100, 900, 1200)) << "the gap the outline starts in";
  EXPECT_TRUE(JobDriver::DarkAt(page, pages[0], 100, 1600, 1200)) << "the one dash";
  EXPECT_FALSE(JobDriver::DarkAt(page, pages[0], 100, 2100, 1200)) << "the gap after it";
  EXPECT_FALSE(JobDriver::DarkAt(page, pages[0], 100, 2400, 1350)) << "the right side";
}

INSTANTIATE_TEST_SUITE_P(Languages, DashesTest, ::testing::ValuesIn(qvtest::kAllLanguages),
                         [](const ::testing::TestParamInfo<PdlLanguage>& info) {
                           return std::string(qvtest::LanguageName(info.param));
                         });

}  // namespace
