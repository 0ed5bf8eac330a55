// An image on a landscape page prints whole in every printer language, as
// far across the page as the page reaches, as the interpreters render it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/GBitmap.h"
#include "graphics/GColor.h"
#include "graphics/GPaletteTable.h"
#include "graphics/GRasterGraphic.h"
#include "support/shared/GrayRaster.h"
#include "support/shared/JobDriver.h"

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

namespace {

// ---- An image over the whole page, on a sheet of unequal margins ----
//
// The printers lay a page turned a quarter with its top along the sheet's
// left edge (and turned three quarters with its top along the right edge),
// as the interpreters render it. An image larger than the page is cut
// where the sheet stops printing, whichever way the page lies and whether
// the page's medium comes upright or already turned for the page. PCL 5e
// is not judged here: its page is the printer's logical page, and the
// generator leaves an image's cut to the printer.

// Letter upright at 600 dpi whose margins all differ: 150 left, 100 at the
// top, 600 right and 900 at the bottom.
constexpr int16_t kSheetWidth = 5100, kSheetHeight = 6600;
const GRect kPrintable(150, 100, kSheetWidth - 600, kSheetHeight - 900);

// The medium of that sheet as a page at the orientation sees it: the
// sheet's margins (left, top, right, bottom) come round with the page.
GMedia UnequalMarginsLetter(int16_t orientation) {
  const int16_t left = kPrintable.left, top = kPrintable.top;
  const auto right = static_cast<int16_t>(kSheetWidth - kPrintable.right);
  const auto bottom = static_cast<int16_t>(kSheetHeight - kPrintable.bottom);
  struct Margins {
    int16_t left, top, right, bottom;
  };
  const Margins m = orientation == 90    ? Margins{bottom, left, top, right}
                    : orientation == 180 ? Margins{right, bottom, left, top}
                    : orientation == 270 ? Margins{top, right, bottom, left}
                                         : Margins{left, top, right, bottom};
  const bool across = orientation == 90 || orientation == 270;
  const GShortPoint size(across ? kSheetHeight : kSheetWidth, across ? kSheetWidth : kSheetHeight);
  const GShortPoint origin(m.left, m.top);
  const GShortPoint extent(static_cast<int16_t>(size.x - m.left - m.right),
                           static_cast<int16_t>(size.y - m.top - m.bottom));
  const int32_t id = GFeatureIds::kPageMedia;
  return GMedia("Letter", &size, &extent, &origin, orientation, qvtest::kPcl5LetterId, 600, 600, &id, 0, nullptr,
                nullptr);
}

// A black image of 1216 x 1312 pixels, one bit each, six dots a pixel on
// the page from 600 dots before the page's corner: far past the page
// whichever way it lies.
GRasterGraphic* PageCoveringImage() {
  constexpr int kWide = 1216, kHigh = 1312;
  GBitmapDescription d;
  d.dataLength = kWide / 8 * kHigh;
  d.data = new uint8_t[d.dataLength]();
  d.bounds = GRect(0, 0, kWide, kHigh);
  d.bitsPerPixel = 1;
  return new GRasterGraphic(GBitmap(d), new GGraphicBundle, GRect(0, 0, kWide, kHigh),
                            GRect(-600, -600, -600 + 6 * kWide, -600 + 6 * kHigh), GBitmap());
}

// The box of dark pixels on the sheet as fed (a page rendered across is
// turned upright first), in dots at 600 dpi; empty when there are none.
GRect InkOnSheet(const qvtest::GrayPage& page, int dpi) {
  const qvtest::GrayRaster sheet = qvtest::GrayRaster::From(page).Upright();
  int left = sheet.width, top = sheet.height, right = -1, bottom = -1;
  for (int y = 0; y < sheet.height; ++y)
    for (int x = 0; x < sheet.width; ++x)
      if (sheet.Dark(x, y)) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right < 0) return GRect();
  const auto dots = [dpi](int pixels) { return static_cast<int16_t>(pixels * 600 / dpi); };
  return GRect(dots(left), dots(top), dots(right + 1), dots(bottom + 1));
}

struct CutCase {
  PdlLanguage language;
  int16_t orientation;
  bool mediumTurned;  // the page's medium comes turned for the page (else upright)
};

class ImageCutAtThePrintableAreaTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(ImageCutAtThePrintableAreaTest, AnImageOverThePageIsCutWhereTheSheetStopsPrinting) {
  const CutCase& c = GetParam();
  const GMedia medium = UnequalMarginsLetter(c.mediumTurned ? c.orientation : 0);
  JobPage page{qvtest::kPcl5LetterId, c.orientation};
  page.medium = &medium;
  JobDriver job(c.language);
  ASSERT_EQ(job.PrintDocument({page}, [](size_t) { return std::vector<GCommand*>{PageCoveringImage()}; }), 0);
  constexpr int kDpi = 100;
  const qvtest::RenderedJob rendered = job.Render(job.LastJobBytes(), "image_cut", kDpi);
  ASSERT_EQ(rendered.pages.size(), 1u);
  const GRect ink = InkOnSheet(rendered.pages[0], kDpi);
  // Within a pixel of the rendering, and the image's own pixels are six
  // dots: each edge within twelve dots.
  constexpr int kSlack = 12;
  EXPECT_NEAR(ink.left, kPrintable.left, kSlack);
  EXPECT_NEAR(ink.top, kPrintable.top, kSlack);
  EXPECT_NEAR(ink.right, kPrintable.right, kSlack);
  EXPECT_NEAR(ink.bottom, kPrintable.bottom, kSlack);
}

std::vector<CutCase> CutCases() {
  std::vector<CutCase> cases;
  for (PdlLanguage language : {PdlLanguage::kPclXl, PdlLanguage::kPostScript})
    for (int16_t orientation : {0, 90, 180, 270})
      for (bool turned : {false, true})
        if (orientation != 0 || !turned) cases.push_back({language, orientation, turned});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndTurns, ImageCutAtThePrintableAreaTest, ::testing::ValuesIn(CutCases()),
                         [](const ::testing::TestParamInfo<CutCase>& info) {
                           return std::string(qvtest::LanguageName(info.param.language)) + "_" +
                                  std::to_string(info.param.orientation) +
                                  (info.param.mediumTurned ? "_MediumTurned" : "_MediumUpright");
                         });

}  // namespace
