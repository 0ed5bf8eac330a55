// Two-colour images under the raster operations that combine them with the
// page and the brush print alike in every printer language, as the
// interpreters render them: each image lies half over a black ground, its
// top half of value 0 and its bottom half of value 1, and each quarter
// shows the gray the operation gives it there. A gray pixel of a
// transparent copy covers black with its gray; an image without a palette
// paints black and white whatever gray conversion the job uses; a stencil
// of a pattern brush paints the pattern's own colours.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "graphics/GBitmap.h"
#include "graphics/GBrush.h"
#include "graphics/GColor.h"
#include "graphics/GFillMode.h"
#include "graphics/GPaletteTable.h"
#include "graphics/GPen.h"
#include "graphics/GRasterGraphic.h"
#include "model/GFeatureIds.h"
#include "model/GGraphicBundle.h"
#include "support/shared/JobDriver.h"
#include "support/pdljudge/TilePaint.h"

namespace two_colour_images_across_languages {

using qvtest::JobDriver;
using qvtest::JobPage;
using qvtest::PdlLanguage;

// Dithered grays are judged at the printer's resolution, averaged over
// squares of whole dither periods.
constexpr int kGrayDpi = 600;
constexpr int kTolerance = 20;

// How the job turns colours into what it prints: grays in the monochrome
// mode, by the printer's weights, grays on a colour printer (PCL 5e's
// colour mode printing grays), or colours.
enum class Job { kGray, kGrayByWeights, kGrayOnColourPrinter, kColour };

const char* JobName(Job job) {
  switch (job) {
    case Job::kGrayByWeights: return "GrayByWeights";
    case Job::kGrayOnColourPrinter: return "GrayOnColourPrinter";
    case Job::kColour: return "Colour";
    default: return "Gray";
  }
}

// A 2 x 2 image: its top row 0, its bottom row 1, the palette given (none
// when null).
GBitmap HalvesImage(const GRGBColor* zero, const GRGBColor* one) {
  GBitmapDescription d;
  d.bounds = GRect(0, 0, 2, 2);
  d.bitsPerPixel = 1;
  d.rowAlignment = 1;
  d.dataLength = 2;
  d.data = new uint8_t[2]{0x00, 0xC0};
  if (zero != nullptr && one != nullptr) {
    GRGBColor first = *zero, second = *one;
    std::vector<GColor*> two = {&first, &second};
    d.palette = new GPaletteTable(two);
  }
  return GBitmap(d);
}

const GRGBColor kBlack(0, 0, 0, 255), kWhite(255, 255, 255, 255), kGray(128, 128, 128, 255);
// The brush tile's colour: gray 140 on any conversion's luminance.
const GRGBColor kOchre(192, 128, 64, 255);

// What the image's quarters print: value 0 over black and over paper,
// value 1 over black and over paper.
struct Quarters {
  int zeroOverBlack, zeroOverPaper, oneOverBlack, oneOverPaper;
};

struct ImageCase {
  const char* what;
  const GRGBColor* zero;  // null: no palette (0 black, 1 white)
  const GRGBColor* one;
  uint16_t operation;  // extended code
  bool patternBrush;   // the brush in force is CornerTile(white, ochre), else black
  Job job;
  Quarters quarters;
};

// The pattern brush's mean: a sixteenth white, the rest ochre.
constexpr int kTileMean = (255 + 15 * 140) / 16;

const ImageCase kCases[] = {
    // White leaves the page and gray covers it, black ground included.
    {"gray and white under the transparent copy", &kGray, &kWhite, 0xA0CC, false, Job::kGray, {128, 128, 0, 255}},
    {"gray and white under the transparent copy", &kGray, &kWhite, 0xA0CC, false, Job::kColour, {128, 128, 0, 255}},
    // 0 is black and 1 white, not colours of the job's conversion.
    {"no palette under the transparent copy", nullptr, nullptr, 0xA0CC, false, Job::kGray, {0, 0, 0, 255}},
    // The printer's weights take the green channel at 255/256: white would
    // be 254, which no transparency leaves out.
    {"no palette under the transparent copy", nullptr, nullptr, 0xA0CC, false, Job::kGrayByWeights, {0, 0, 0, 255}},
    // The image's black paints the brush's pattern in its own colours.
    {"black and white under the brush where black", &kBlack, &kWhite, 0xB0B8, true, Job::kGray,
     {kTileMean, kTileMean, 0, 255}},
    {"black and white under the brush where black", &kBlack, &kWhite, 0xB0B8, true, Job::kColour,
     {kTileMean, kTileMean, 0, 255}},
    // A code that makes the black pixels white (0x33, the source
    // inverted) covers the black ground with white: the white a stencil
    // paints is no paper of its own, opaque or transparent.
    {"black and white inverted, opaque", &kBlack, &kWhite, 0xB033, false, Job::kGray, {255, 255, 0, 0}},
    {"black and white inverted, opaque", &kBlack, &kWhite, 0xB033, false, Job::kGrayOnColourPrinter,
     {255, 255, 0, 0}},
    {"black and white inverted, opaque", &kBlack, &kWhite, 0xB033, false, Job::kColour, {255, 255, 0, 0}},
    {"black and white inverted, transparent", &kBlack, &kWhite, 0xA033, false, Job::kGray, {255, 255, 0, 255}},
    {"black and white inverted, transparent", &kBlack, &kWhite, 0xA033, false, Job::kGrayOnColourPrinter,
     {255, 255, 0, 255}},
    {"black and white inverted, transparent", &kBlack, &kWhite, 0xA033, false, Job::kColour, {255, 255, 0, 255}},
};

// Case i's image on the page (dots at 600 dpi from the imageable origin):
// two columns of boxes 1200 x 1200, the left half of each over black.
GRect ImageBox(size_t i) {
  const auto left = static_cast<int16_t>(300 + (i % 2) * 1800);
  const auto top = static_cast<int16_t>(300 + (i / 2) * 1500);
  return GRect(left, top, static_cast<int16_t>(left + 1200), static_cast<int16_t>(top + 1200));
}

GGraphicBundle* Fill(GPaint* paint) {
  auto* bundle = new GGraphicBundle;
  bundle->SetPen(new GNoPen(nullptr));
  bundle->SetBrush(new GBrush(paint, nullptr));
  return bundle;
}

// The black ground (under the opaque pattern copy, whatever the case
// before left in force), the brush the case leaves in force (a small square
// of it below the image, out of the quarters), then the image under the
// operation.
std::vector<GCommand*> Draw(const ImageCase& c, size_t i) {
  const GRect box = ImageBox(i);
  std::vector<GCommand*> commands;
  GGraphicBundle* ground = Fill(qvtest::Pcl5Paint(0, 0, 0));
  ground->SetRasterOperation(new GRasterOperation(0xB0F0, kRopExtended, nullptr));
  commands.push_back(
      qvtest::JobRectangle(GRect(box.left, box.top, static_cast<int16_t>(box.left + 600), box.bottom), ground));
  if (c.patternBrush)
    commands.push_back(qvtest::JobRectangle(
        GRect(box.left, static_cast<int16_t>(box.bottom + 60), static_cast<int16_t>(box.left + 120),
              static_cast<int16_t>(box.bottom + 180)),
        Fill(new qvtest::TilePaint(qvtest::CornerTile(&kWhite, &kOchre), 0, 1))));
  auto* bundle = new GGraphicBundle;
  bundle->SetRasterOperation(new GRasterOperation(c.operation, kRopExtended, nullptr));
  commands.push_back(new GRasterGraphic(HalvesImage(c.zero, c.one), bundle, GRect(0, 0, 2, 2), box, GBitmap()));
  return commands;
}

int MeanOf(const qvtest::GrayPage& page, const JobPage& sheet, int left, int top) {
  // 256 dots square in the middle of a quarter of 600: whole periods of
  // any dither matrix up to 16 dots and of the tile at any size.
  long sum = 0, count = 0;
  for (int y = top + 172; y < top + 428; ++y)
    for (int x = left + 172; x < left + 428; ++x, ++count) sum += JobDriver::Sample(page, sheet, kGrayDpi, x, y);
  return static_cast<int>(sum / count);
}

class TwoColourImagesAcrossLanguagesTest : public ::testing::TestWithParam<std::tuple<Job, PdlLanguage>> {};

TEST_P(TwoColourImagesAcrossLanguagesTest, EachQuarterPrintsTheGrayTheOperationGivesIt) {
  const auto [kind, language] = GetParam();
  std::vector<const ImageCase*> cases;
  for (const ImageCase& c : kCases)
    if (c.job == kind) cases.push_back(&c);
  qvtest::Pcl5PrintSide side;
  if (kind == Job::kGrayByWeights) side.UseWeightedGray(8, 0, 255, 0);
  if (kind == Job::kGrayOnColourPrinter) side.SetColourDevice(1);
  JobDriver job(language);
  job.instance = &side;
  if (kind == Job::kColour) job.SetJobValue(GFeatureIds::kPrintColorAsGray, 0);
  if (kind == Job::kGrayOnColourPrinter) job.SetJobValue(GFeatureIds::kPrintColorAsGray, 1);
  const JobPage sheet;
  ASSERT_EQ(job.PrintDocument({sheet},
                              [&](size_t) {
                                std::vector<GCommand*> commands;
                                for (size_t i = 0; i < cases.size(); ++i)
                                  for (GCommand* command : Draw(*cases[i], i)) commands.push_back(command);
                                return commands;
                              }),
            0);
  const qvtest::RenderedJob rendered =
      job.Render(job.LastJobBytes(), std::string("two_colour_images_") + JobName(kind), kGrayDpi);
  ASSERT_EQ(rendered.pages.size(), 1u);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i]->what);
    const GRect box = ImageBox(i);
    const Quarters& q = cases[i]->quarters;
    const qvtest::GrayPage& page = rendered.pages[0];
    EXPECT_NEAR(MeanOf(page, sheet, box.left, box.top), q.zeroOverBlack, kTolerance) << "0 over black";
    EXPECT_NEAR(MeanOf(page, sheet, box.left + 600, box.top), q.zeroOverPaper, kTolerance) << "0 over paper";
    EXPECT_NEAR(MeanOf(page, sheet, box.left, box.top + 600), q.oneOverBlack, kTolerance) << "1 over black";
    EXPECT_NEAR(MeanOf(page, sheet, box.left + 600, box.top + 600), q.oneOverPaper, kTolerance) << "1 over paper";
  }
}

INSTANTIATE_TEST_SUITE_P(Jobs, TwoColourImagesAcrossLanguagesTest,
                         ::testing::Combine(::testing::Values(Job::kGray, Job::kGrayByWeights, Job::kGrayOnColourPrinter, Job::kColour),
                                            ::testing::ValuesIn(qvtest::kAllLanguages)),
                         [](const ::testing::TestParamInfo<std::tuple<Job, PdlLanguage>>& info) {
                           return std::string(JobName(std::get<0>(info.param))) + "_" +
                                  qvtest::LanguageName(std::get<1>(info.param));
                         });

}  // namespace two_colour_images_across_languages
