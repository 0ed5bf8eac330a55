// An image on a landscape page prints whole in every printer language, as
// far across the page as the page reaches, as the interpreters render it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/GBitmap.h"
#include "graphics/GColor.h"
#include "graphics/GPaletteTable.h"
#include "graphics/GRasterGraphic.h"
#include "support/JobDriver.h"

namespace {

using qvtest::JobDriver;
using qvtest::JobPage;
using qvtest::PdlLanguage;

constexpr int kLandscapeDpi = 100;

// A black image of 64 x 64 pixels, 24 bits a pixel.
GBitmap BlackImage() {
  GBitmapDescription d;
  d.dataLength = 64 * 64 * 3;
  d.data = new uint8_t[d.dataLength]();
  d.bounds = GRect(0, 0, 64, 64);
  d.bitsPerPixel = 24;
  return GBitmap(d);
}

class LandscapeImageTest : public ::testing::TestWithParam<PdlLanguage> {};

TEST_P(LandscapeImageTest, AnImageFarAcrossALandscapePagePrintsWhole) {
  // 200 points wide from 500 points across: past the width of the page
  // upright, well inside it turned.
  const GRect destination(4167, 1000, 5833, 2667);
  JobDriver job(GetParam());
  const JobPage page{qvtest::kPcl5LetterId, 90};
  ASSERT_EQ(job.PrintDocument({page},
                              [&](size_t) {
                                return std::vector<GCommand*>{new GRasterGraphic(
                                    BlackImage(), new GGraphicBundle, GRect(0, 0, 64, 64), destination, GBitmap())};
                              }),
            0);
  const qvtest::RenderedJob rendered = job.Render(job.LastJobBytes(), "landscape_image", kLandscapeDpi);
  ASSERT_EQ(rendered.pages.size(), 1u);
  for (int x : {4250, 5000, 5750}) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(JobDriver::DarkAt(rendered.pages[0], page, kLandscapeDpi, x, 1800));
  }
  EXPECT_FALSE(JobDriver::DarkAt(rendered.pages[0], page, kLandscapeDpi, 5950, 1800));
}

INSTANTIATE_TEST_SUITE_P(Languages, LandscapeImageTest, ::testing::ValuesIn(qvtest::kAllLanguages),
                         [](const ::testing::TestParamInfo<PdlLanguage>& info) {
                           return std::string(qvtest::LanguageName(info.param));
                         });

}  // namespace
