// One colour prints as one gray in every printer language: the render
// instance's gray conversion of the job (luminance, the printer's weights,
// the printer's tables) gives the gray of a fill, a pen, a palette entry
// and an image pixel alike, in PCL 5e, PCL XL and PostScript, as the
// interpreters render the pages; a two-colour tile paints each of its
// pixels in the colour its palette gives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "graphics/GBitmap.h"
#include "graphics/GColor.h"
#include "graphics/GPaletteTable.h"
#include "graphics/GRasterGraphic.h"
#include "support/shared/JobDriver.h"
#include "support/pdljudge/TilePaint.h"

namespace {

using qvtest::JobDriver;
using qvtest::JobPage;
using qvtest::PdlLanguage;

// Dithered grays are judged at the printer's resolution, averaged over a
// square of every dot (a lower resolution or a sampling step would beat
// with the dither's period).
constexpr int kGrayDpi = 600;
// How far the mean of a dithered or halftoned area may lie from the gray.
constexpr int kDitherTolerance = 14;

// The colour of every drawing: its grays differ under the three
// conversions.
constexpr uint8_t kRed = 200, kGreen = 40, kBlue = 90;

enum class Conversion { kLuminance, kWeighted, kTables };

const char* ConversionName(Conversion conversion) {
  switch (conversion) {
    case Conversion::kLuminance: return "Luminance";
    case Conversion::kWeighted: return "Weighted";
    default: return "Tables";
  }
}

// The printer's tables: each channel by a third, the linear gray turned
// over, and the turned gray used in full for any colourful input.
std::vector<uint8_t> SampleTables() {
  std::vector<uint8_t> tables(1280);
  for (int i = 0; i < 256; ++i) {
    tables[i] = tables[256 + i] = tables[512 + i] = static_cast<uint8_t>(i / 3);
    tables[768 + i] = static_cast<uint8_t>(255 - i);
    tables[1024 + i] = i == 0 ? 0 : 255;
  }
  return tables;
}

// The gray of the colour under each conversion, worked out by hand.
int ExpectedGray(Conversion conversion) {
  switch (conversion) {
    case Conversion::kLuminance: return (30 * kRed + 59 * kGreen + 11 * kBlue) / 100;  // 93
    case Conversion::kWeighted: return (255 * kGreen) >> 8;                                 // 39
    default: {
      const int m = kRed / 3 + kGreen / 3 + kBlue / 3;  // 109; the colour is colourful
      return ((255 - m) * 255 + 255) / 256;             // 146
    }
  }
}

// A print side whose job uses the conversion.
void Configure(qvtest::Pcl5PrintSide& side, Conversion conversion) {
  if (conversion == Conversion::kWeighted) side.UseWeightedGray(8, 0, 255, 0);
  if (conversion == Conversion::kTables) side.UseTableGray(SampleTables());
}

GColorPaint* Paint() { return qvtest::Pcl5Paint(kRed, kGreen, kBlue); }

// A 32 x 32 image of the colour: 24 bits a pixel (stored blue, green,
// red), or 8 bits a pixel indexing a palette whose entries are the colour.
GBitmap ColourImage(bool indexed) {
  GBitmapDescription d;
  d.bounds = GRect(0, 0, 32, 32);
  if (indexed) {
    d.bitsPerPixel = 8;
    d.dataLength = 32 * 32;
    d.data = new uint8_t[d.dataLength];
    for (uint32_t i = 0; i < d.dataLength; ++i) d.data[i] = static_cast<uint8_t>(i % 7);
    std::vector<GRGBColor> colours(256, GRGBColor(kRed, kGreen, kBlue, 0));
    std::vector<GColor*> entries;
    for (GRGBColor& colour : colours) entries.push_back(&colour);
    d.palette = new GPaletteTable(entries);
  } else {
    d.bitsPerPixel = 24;
    d.dataLength = 32 * 32 * 3;
    d.data = new uint8_t[d.dataLength];
    for (uint32_t i = 0; i < d.dataLength; i += 3) {
      d.data[i] = kBlue;
      d.data[i + 1] = kGreen;
      d.data[i + 2] = kRed;
    }
  }
  return GBitmap(d);
}

// The four drawings of the colour on the page, and where each is judged
// (page points at 600 dpi: the centre and half the side of a square).
struct Drawing {
  const char* what;
  int x, y, half;
};
const Drawing kDrawings[] = {
    {"fill", 750, 750, 150},
    {"pen", 1950, 300, 40},
    {"palette entry", 750, 1950, 150},
    {"image pixel", 1950, 1950, 150},
};

std::vector<GCommand*> DrawColour() {
  auto* fill = new GGraphicBundle;
  fill->SetPen(new GNoPen(nullptr));
  fill->SetBrush(new GBrush(Paint(), nullptr));
  auto* outline = new GGraphicBundle;
  outline->SetPen(new GPen(160, Paint(), nullptr));
  outline->SetBrush(new GNoBrush(nullptr));
  return {
      qvtest::JobRectangle(GRect(300, 300, 1200, 1200), fill),
      qvtest::JobPolygon({{1500, 300}, {2400, 300}, {2400, 1200}, {1500, 1200}}, outline),
      new GRasterGraphic(ColourImage(true), new GGraphicBundle, GRect(0, 0, 32, 32), GRect(300, 1500, 1200, 2400),
                         GBitmap()),
      new GRasterGraphic(ColourImage(false), new GGraphicBundle, GRect(0, 0, 32, 32), GRect(1500, 1500, 2400, 2400),
                         GBitmap()),
  };
}

int MeanAround(const qvtest::GrayPage& page, const JobPage& sheet, const Drawing& at) {
  long sum = 0;
  long count = 0;
  for (int dy = -at.half; dy < at.half; ++dy)
    for (int dx = -at.half; dx < at.half; ++dx, ++count)
      sum += JobDriver::Sample(page, sheet, kGrayDpi, at.x + dx, at.y + dy);
  return static_cast<int>(sum / count);
}

class GrayAcrossLanguagesTest : public ::testing::TestWithParam<std::tuple<Conversion, PdlLanguage>> {};

TEST_P(GrayAcrossLanguagesTest, AColourPrintsAsTheJobsGrayAsFillPenPaletteEntryAndImagePixel) {
  const auto [conversion, language] = GetParam();
  qvtest::Pcl5PrintSide side;
  Configure(side, conversion);
  JobDriver job(language);
  job.instance = &side;
  job.context = &side;
  const JobPage sheet;
  ASSERT_EQ(job.PrintDocument({sheet}, [](size_t) { return DrawColour(); }), 0);
  const qvtest::RenderedJob rendered =
      job.Render(job.LastJobBytes(), std::string("gray_") + ConversionName(conversion), kGrayDpi);
  ASSERT_EQ(rendered.pages.size(), 1u);
  const int expected = ExpectedGray(conversion);
  for (const Drawing& drawing : kDrawings) {
    SCOPED_TRACE(drawing.what);
    EXPECT_NEAR(MeanAround(rendered.pages[0], sheet, drawing), expected, kDitherTolerance);
  }
  // Paper around the drawings stays white.
  EXPECT_EQ(JobDriver::Sample(rendered.pages[0], sheet, kGrayDpi, 2800, 2800), 255);
}

// ---- Two-colour tiles ----

// How the job treats colour: as the printer's default (no setting, gray)
// or as colour.
enum class Treatment { kDefault, kColour };

const char* TreatmentName(Treatment treatment) {
  switch (treatment) {
    case Treatment::kColour: return "Colour";
    default: return "Default";
  }
}

class TileAcrossLanguagesTest : public ::testing::TestWithParam<std::tuple<Treatment, PdlLanguage>> {};

TEST_P(TileAcrossLanguagesTest, ATwoColourTilePaintsEachPixelInItsPalettesColour) {
  const GRGBColor black(0, 0, 0, 255), white(255, 255, 255, 255);
  struct Case {
    const char* what;
    const GRGBColor* zero;  // null: no palette
    const GRGBColor* one;
    int gray;  // the mean of a whole number of tiles
  };
  // A sixteenth of the tile is the corner block.
  const Case cases[] = {
      {"palette black, white: a black corner", &black, &white, 255 * 15 / 16},
      {"palette white, black: a white corner", &white, &black, 255 / 16},
      {"no palette: 0 is black", nullptr, nullptr, 255 * 15 / 16},
  };
  // Each case fills a square and outlines another with a wide pen.
  const JobPage sheet;
  const auto [treatment, language] = GetParam();
  JobDriver job(language);
  if (treatment == Treatment::kColour) job.SetJobValue(GFeatureIds::kPrintColorAsGray, 0);
  ASSERT_EQ(job.PrintDocument({sheet},
                              [&](size_t) {
                                std::vector<GCommand*> commands;
                                for (size_t i = 0; i < std::size(cases); ++i) {
                                  const auto top = static_cast<int16_t>(300 + 1200 * i);
                                  const GBitmap tile = qvtest::CornerTile(cases[i].zero, cases[i].one);
                                  auto* fill = new GGraphicBundle;
                                  fill->SetPen(new GNoPen(nullptr));
                                  fill->SetBrush(new GBrush(new qvtest::TilePaint(tile, 0, 1), nullptr));
                                  commands.push_back(qvtest::JobRectangle(
                                      GRect(300, top, 1200, static_cast<int16_t>(top + 900)), fill));
                                  auto* outline = new GGraphicBundle;
                                  outline->SetPen(new GPen(320, new qvtest::TilePaint(tile, 0, 1), nullptr));
                                  outline->SetBrush(new GNoBrush(nullptr));
                                  commands.push_back(qvtest::JobRectangle(
                                      GRect(1800, top, 2700, static_cast<int16_t>(top + 900)), outline));
                                }
                                return commands;
                              }),
            0);
  const qvtest::RenderedJob rendered = job.Render(job.LastJobBytes(), std::string("two_colour_tiles_") + TreatmentName(treatment), kGrayDpi);
  ASSERT_EQ(rendered.pages.size(), 1u);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    const int top = 300 + 1200 * static_cast<int>(i);
    // Squares of 128 dots: whole tiles at any tile size of 1 to 16 dots a pixel.
    EXPECT_NEAR(MeanAround(rendered.pages[0], sheet, {"fill", 750, top + 450, 64}), cases[i].gray, 8);
    EXPECT_NEAR(MeanAround(rendered.pages[0], sheet, {"pen", 1800, top + 450, 64}), cases[i].gray, 8);
    // The pen's band is the tile up to its edges: no column of it, the
    // outer edge's included, is darker than a column through the corner
    // blocks (three quarters of the paper's white).
    if (cases[i].gray > 128) {
      int darkest = 255;
      for (int x = 1800 - 160 + 2; x < 1800 + 160 - 2; ++x) {
        long sum = 0;
        for (int y = top + 200; y < top + 700; ++y) sum += JobDriver::Sample(rendered.pages[0], sheet, kGrayDpi, x, y);
        darkest = std::min(darkest, static_cast<int>(sum / 500));
      }
      EXPECT_GE(darkest, 255 * 3 / 4 - 8) << "the darkest column of the pen's band";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Treatments, TileAcrossLanguagesTest,
    ::testing::Combine(::testing::Values(Treatment::kDefault, Treatment::kColour),
                       ::testing::ValuesIn(qvtest::kAllLanguages)),
    [](const ::testing::TestParamInfo<std::tuple<Treatment, PdlLanguage>>& info) {
      return std::string(TreatmentName(std::get<0>(info.param))) + "_" +
             qvtest::LanguageName(std::get<1>(info.param));
    });

INSTANTIATE_TEST_SUITE_P(
    Conversions, GrayAcrossLanguagesTest,
    ::testing::Combine(::testing::Values(Conversion::kLuminance, Conversion::kWeighted, Conversion::kTables),
                       ::testing::ValuesIn(qvtest::kAllLanguages)),
    [](const ::testing::TestParamInfo<std::tuple<Conversion, PdlLanguage>>& info) {
      return std::string(ConversionName(std::get<0>(info.param))) + "_" +
             qvtest::LanguageName(std::get<1>(info.param));
    });

}  // namespace
