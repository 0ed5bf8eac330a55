// Images print alike in every printer language: a table of images of each
// kind the generators read (24-bit colour, 8-, 4- and 1-bit palettes, gray
// ramps, 1- and 8-bit images without a palette, LZW-packed data) goes through the job driver in PCL
// 5e, PCL XL and PostScript, and the interpreters' pages show each image's
// two halves in their place and in the gray the job's conversion gives
// their colours, also when a graphic before the image left another raster
// operation in force.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "graphics/GBitmap.h"
#include "graphics/GBrush.h"
#include "graphics/GColor.h"
#include "graphics/GFillMode.h"
#include "graphics/GGrayConversion.h"
#include "graphics/GPaletteTable.h"
#include "graphics/GPen.h"
#include "graphics/GRasterGraphic.h"
#include "graphics/GRasterOperationCodes.h"
#include "graphics/GTransformAttribute.h"
#include "model/GLZWCompressor.h"
#include "model/GByteStream.h"
#include "model/GGraphicBundle.h"
#include "printpath/GNoCommand.h"
#include "support/shared/JobDriver.h"
#include "support/shared/TransformPlacement.h"

namespace images_across_languages {

using qvtest::JobDriver;
using qvtest::JobPage;
using qvtest::PdlLanguage;

// Dithered grays are judged at the printer's resolution, averaged over a
// square of every dot.
constexpr int kGrayDpi = 600;
constexpr int kDitherTolerance = 14;

// The two colours of every image's halves, whose grays differ under both
// conversions the table runs.
constexpr uint8_t kLeft[3] = {200, 40, 90};
constexpr uint8_t kRight[3] = {40, 160, 230};

constexpr int16_t kWidth = 32, kHeight = 16;

enum class Kind {
  kColour24,
  kColour24RedFirst,
  kPalette8,
  kPalette4,
  kPalette1,
  kGray8,
  kPackedGray8,
  kBare1,
  kBare8,
  kPaletteGrayWhite1,
  kPaletteWhiteGray1
};

struct ImageCase {
  const char* name;
  Kind kind;
};
const ImageCase kCases[] = {
    {"24-bit colour", Kind::kColour24},     {"24-bit colour stored red first", Kind::kColour24RedFirst},
    {"8-bit palette", Kind::kPalette8},
    {"4-bit palette", Kind::kPalette4},     {"1-bit palette, black then white", Kind::kPalette1},
    {"8-bit gray ramp", Kind::kGray8},      {"LZW-packed 8-bit gray", Kind::kPackedGray8},
    // Without a palette a pixel is a gray level of its depth: 0 black, the
    // highest value white.
    {"1-bit without palette", Kind::kBare1}, {"8-bit without palette", Kind::kBare8},
    // A 1-bit palette of a gray and white, either way round: the gray
    // prints as that gray, not as ink.
    {"1-bit palette, gray then white", Kind::kPaletteGrayWhite1},
    {"1-bit palette, white then gray", Kind::kPaletteWhiteGray1},
};

// The gray levels of an 8-bit gray image's halves.
constexpr uint8_t kGrayLeft = 60, kGrayRight = 180;
// The gray beside white of the 1-bit gray palettes.
constexpr uint8_t kPaletteGray = 128;

// Whether the image's halves are its two colours (else two grays, or black
// and white for the 1-bit images: the palette puts the darker first, and
// without a palette 0 is black).
bool Coloured(Kind kind) {
  return kind == Kind::kColour24 || kind == Kind::kColour24RedFirst || kind == Kind::kPalette8 ||
         kind == Kind::kPalette4;
}

GPaletteTable* TwoColours(uint32_t entries) {
  std::vector<GRGBColor> colours(entries, GRGBColor(kRight[0], kRight[1], kRight[2], 0));
  colours[0] = GRGBColor(kLeft[0], kLeft[1], kLeft[2], 0);
  std::vector<GColor*> pointers;
  for (GRGBColor& colour : colours) pointers.push_back(&colour);
  return new GPaletteTable(pointers);
}

// LZW-packed data: the expanded size (32 bits, low byte first) and the
// packed pixels.
std::vector<uint8_t> Packed(const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> packed(pixels.size() * 2 + 64);
  GMemoryByteSource in(pixels.data(), pixels.size());
  GMemoryByteSink out(packed.data(), packed.size());
  GLZWCompressor lzw;
  EXPECT_EQ(lzw.Compress(in, out), 1);
  const auto size = static_cast<uint32_t>(pixels.size());
  std::vector<uint8_t> data = {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                               static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 24)};
  data.insert(data.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(out.Length()));
  return data;
}

// The image of a kind: its left half the first colour (index 0), its right
// half the second (index 1).
GBitmap Image(Kind kind) {
  GBitmapDescription d;
  d.bounds = GRect(0, 0, kWidth, kHeight);
  d.rowAlignment = 1;
  const auto right = [](int x) { return x >= kWidth / 2; };
  std::vector<uint8_t> pixels;
  switch (kind) {
    case Kind::kColour24:
      d.bitsPerPixel = 24;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const uint8_t* c = right(x) ? kRight : kLeft;
          pixels.insert(pixels.end(), {c[2], c[1], c[0]});  // stored blue, green, red
        }
      break;
    case Kind::kColour24RedFirst:
      // As the host's pictures are stored.
      d.bitsPerPixel = 24;
      d.componentOrder = 1;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const uint8_t* c = right(x) ? kRight : kLeft;
          pixels.insert(pixels.end(), {c[0], c[1], c[2]});
        }
      break;
    case Kind::kPalette8:
      d.bitsPerPixel = 8;
      d.palette = TwoColours(256);
      for (int i = 0; i < kWidth * kHeight; ++i) pixels.push_back(right(i % kWidth) ? 1 : 0);
      break;
    case Kind::kPalette4:
      d.bitsPerPixel = 4;
      d.palette = TwoColours(16);
      for (int i = 0; i < kWidth * kHeight / 2; ++i) pixels.push_back(right(i * 2 % kWidth) ? 0x11 : 0x00);
      break;
    case Kind::kPalette1: {
      d.bitsPerPixel = 1;
      GRGBColor black(0, 0, 0, 0), white(255, 255, 255, 0);
      std::vector<GColor*> two = {&black, &white};
      d.palette = new GPaletteTable(two);
      for (int i = 0; i < kWidth * kHeight / 8; ++i) pixels.push_back(right(i * 8 % kWidth) ? 0xFF : 0x00);
      break;
    }
    case Kind::kPaletteGrayWhite1:
    case Kind::kPaletteWhiteGray1: {
      d.bitsPerPixel = 1;
      GRGBColor gray(kPaletteGray, kPaletteGray, kPaletteGray, 0), white(255, 255, 255, 0);
      std::vector<GColor*> two = {&gray, &white};
      if (kind == Kind::kPaletteWhiteGray1) std::swap(two[0], two[1]);
      d.palette = new GPaletteTable(two);
      for (int i = 0; i < kWidth * kHeight / 8; ++i) pixels.push_back(right(i * 8 % kWidth) ? 0xFF : 0x00);
      break;
    }
    case Kind::kBare1:
      d.bitsPerPixel = 1;
      for (int i = 0; i < kWidth * kHeight / 8; ++i) pixels.push_back(right(i * 8 % kWidth) ? 0xFF : 0x00);
      break;
    case Kind::kBare8:
      d.bitsPerPixel = 8;
      for (int i = 0; i < kWidth * kHeight; ++i) pixels.push_back(right(i % kWidth) ? kGrayRight : kGrayLeft);
      break;
    case Kind::kGray8:
    case Kind::kPackedGray8: {
      d.bitsPerPixel = 8;
      for (int i = 0; i < kWidth * kHeight; ++i) pixels.push_back(right(i % kWidth) ? kGrayRight : kGrayLeft);
      std::vector<GColor*> grays;
      std::vector<std::unique_ptr<GRGBColor>> held;
      for (int i = 0; i < 256; ++i) {
        held.push_back(std::make_unique<GRGBColor>(i, i, i, 255));
        grays.push_back(held.back().get());
      }
      d.palette = new GPaletteTable(grays);
      if (kind == Kind::kPackedGray8) {
        pixels = Packed(pixels);
        d.compression = 3;
      }
      break;
    }
  }
  d.dataLength = static_cast<uint32_t>(pixels.size());
  d.data = new uint8_t[d.dataLength];
  std::copy(pixels.begin(), pixels.end(), d.data);
  return GBitmap(d);
}

// The grays an image's halves print in under the conversion.
std::pair<int, int> ExpectedGrays(Kind kind, GGrayFunction gray) {
  if (Coloured(kind))
    return {GrayByte(gray, kLeft[0], kLeft[1], kLeft[2]), GrayByte(gray, kRight[0], kRight[1], kRight[2])};
  if (kind == Kind::kPalette1 || kind == Kind::kBare1) return {0, 255};
  const int paletteGray = GrayByte(gray, kPaletteGray, kPaletteGray, kPaletteGray);
  if (kind == Kind::kPaletteGrayWhite1) return {paletteGray, 255};
  if (kind == Kind::kPaletteWhiteGray1) return {255, paletteGray};
  return {kGrayLeft, kGrayRight};
}

// Where case i lies on the page (dots at 600 dpi from the imageable
// origin): two columns of boxes 1800 x 600.
GRect Box(size_t i) {
  const auto left = static_cast<int16_t>(300 + (i % 2) * 2400);
  const auto top = static_cast<int16_t>(300 + (i / 2) * 900);
  return GRect(left, top, static_cast<int16_t>(left + 1800), static_cast<int16_t>(top + 600));
}

int MeanIn(const qvtest::GrayPage& page, const JobPage& sheet, int cx, int cy, int half) {
  long sum = 0;
  long count = 0;
  for (int dy = -half; dy < half; ++dy)
    for (int dx = -half; dx < half; ++dx, ++count) sum += JobDriver::Sample(page, sheet, kGrayDpi, cx + dx, cy + dy);
  return static_cast<int>(sum / count);
}

enum class Conversion { kLuminance, kWeighted };

class ImagesAcrossLanguagesTest : public ::testing::TestWithParam<std::tuple<Conversion, PdlLanguage>> {};

TEST_P(ImagesAcrossLanguagesTest, EveryKindOfImagePrintsItsHalvesInPlaceInTheJobsGray) {
  const auto [conversion, language] = GetParam();
  qvtest::Pcl5PrintSide side;
  if (conversion == Conversion::kWeighted) side.UseWeightedGray(8, 0, 255, 0);
  JobDriver job(language);
  job.instance = &side;
  job.context = &side;
  const JobPage sheet;
  ASSERT_EQ(job.PrintDocument({sheet},
                              [](size_t) {
                                std::vector<GCommand*> commands;
                                for (size_t i = 0; i < std::size(kCases); ++i)
                                  commands.push_back(new GRasterGraphic(Image(kCases[i].kind), new GGraphicBundle,
                                                                        GRect(0, 0, kWidth, kHeight), Box(i),
                                                                        GBitmap()));
                                return commands;
                              }),
            0);
  const qvtest::RenderedJob rendered = job.Render(
      job.LastJobBytes(), conversion == Conversion::kWeighted ? "images_weighted" : "images_luminance", kGrayDpi);
  ASSERT_EQ(rendered.pages.size(), 1u);
  const qvtest::GrayPage& page = rendered.pages[0];
  for (size_t i = 0; i < std::size(kCases); ++i) {
    SCOPED_TRACE(kCases[i].name);
    const GRect box = Box(i);
    const auto [left, right] = ExpectedGrays(kCases[i].kind, side.GetGrayConversion());
    const int cy = (box.top + box.bottom) / 2;
    EXPECT_NEAR(MeanIn(page, sheet, box.left + 450, cy, 200), left, kDitherTolerance) << "left half";
    EXPECT_NEAR(MeanIn(page, sheet, box.right - 450, cy, 200), right, kDitherTolerance) << "right half";
    // Nothing of the image beyond its box.
    EXPECT_EQ(JobDriver::Sample(page, sheet, kGrayDpi, box.left - 60, cy), 255) << "left of the box";
    EXPECT_EQ(JobDriver::Sample(page, sheet, kGrayDpi, box.right + 60, cy), 255) << "right of the box";
    EXPECT_EQ(JobDriver::Sample(page, sheet, kGrayDpi, (box.left + box.right) / 2, box.bottom + 60), 255)
        << "below the box";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, ImagesAcrossLanguagesTest,
    ::testing::Combine(::testing::Values(Conversion::kLuminance, Conversion::kWeighted),
                       ::testing::ValuesIn(qvtest::kAllLanguages)),
    [](const ::testing::TestParamInfo<std::tuple<Conversion, PdlLanguage>>& info) {
      return std::string(std::get<0>(info.param) == Conversion::kWeighted ? "Weighted" : "Luminance") + "_" +
             qvtest::LanguageName(std::get<1>(info.param));
    });

// ---- Images on turned pages ----

// Pages turned by their transform, as n-up cells, booklet sheets and the
// backs of letterhead in duplex are: each half of a colour image keeps its
// colour, whichever order the image stores its components in and whoever
// turns it (PCL 5e turns the image itself, the others leave the turn to
// the printer). Read in the job's gray in every language, and in PCL 5e's
// colour mode as the colours the interpreter prints.
const Kind kTurnedKinds[] = {Kind::kColour24, Kind::kColour24RedFirst, Kind::kPalette8, Kind::kGray8};
constexpr int16_t kTurns[] = {0, 90, 180, 270};

// The images of a turned page lie in the square of 2400 dots from the
// page's origin.
GRect TurnedBox(size_t i) {
  const auto top = static_cast<int16_t>(100 + i * 600);
  return GRect(300, top, 2100, static_cast<int16_t>(top + 300));
}

// The page turned by the quarter turns, its origin where its square lands
// on the Letter sheet.
JobPage TurnedPage(int16_t turn) {
  JobPage page;
  page.transformRotation = turn;
  page.transformScale = 1.0f;
  page.transformOrigin = turn == 0    ? GShortPoint(1000, 1000)
                         : turn == 90 ? GShortPoint(1000, 4000)
                         : turn == 180 ? GShortPoint(4000, 4000)
                                       : GShortPoint(4000, 1000);
  return page;
}

// Where a point of the turned page lands, in dots from the sheet's corner.
GShortPoint OnTheSheet(const JobPage& page, double x, double y) {
  const GTransformAttribute transform(page.transformRotation, page.transformOrigin,
                                      GRealPair(page.transformScale, page.transformScale));
  double sx = 0, sy = 0;
  qvtest::PlaceByTransform(transform, x, y, &sx, &sy);
  return GShortPoint(static_cast<int16_t>(std::lround(sx)), static_cast<int16_t>(std::lround(sy)));
}

// The pages of a PCL job in colour, as the interpreter prints them: red,
// green and blue bytes a pixel.
struct ColourPage {
  int width = 0, height = 0;
  std::string rgb;
  // The mean of each colour over the square of `half` pixels about (x, y).
  std::array<int, 3> Mean(int x, int y, int half) const {
    std::array<long, 3> sum = {0, 0, 0};
    long count = 0;
    for (int py = y - half; py < y + half; ++py)
      for (int px = x - half; px < x + half; ++px, ++count)
        for (int c = 0; c < 3; ++c)
          sum[c] += px >= 0 && py >= 0 && px < width && py < height
                        ? static_cast<uint8_t>(rgb[(static_cast<size_t>(py) * width + px) * 3 + c])
                        : 255;
    return {static_cast<int>(sum[0] / count), static_cast<int>(sum[1] / count), static_cast<int>(sum[2] / count)};
  }
};

std::vector<ColourPage> RenderPclInColour(const std::string& job, const std::string& name, int dpi) {
  const std::string gpcl6 = qvtest::PclInterpreter();
  if (!qvtest::HaveJudge(!gpcl6.empty(), qvtest::kNoInterpreter)) return {};
  const std::string base = ::testing::TempDir() + "qv_colour_" + std::to_string(getpid()) + "_" + name;
  std::ofstream(base + ".prn", std::ios::binary) << job;
  EXPECT_EQ(qvtest::RunInterpreter(gpcl6, "-q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=ppmraw -r" + std::to_string(dpi) +
                                               " -o '" + base + "-%d.ppm' '" + base + ".prn' >/dev/null 2>&1")
                .status,
            0);
  std::vector<ColourPage> pages;
  for (int n = 1;; ++n) {
    const std::string path = base + "-" + std::to_string(n) + ".ppm";
    std::ifstream in(path, std::ios::binary);
    if (!in) break;
    // "P6", then width, height and the largest value, each after blanks
    // and comment lines.
    const auto field = [&in]() {
      std::string word;
      while (in >> word && word[0] == '#') std::getline(in, word);
      return word;
    };
    const std::string magic = field();
    ColourPage page;
    page.width = std::atoi(field().c_str());
    page.height = std::atoi(field().c_str());
    const int maximum = std::atoi(field().c_str());
    in.get();
    EXPECT_EQ(maximum, 255);
    page.rgb.resize(static_cast<size_t>(page.width) * page.height * 3);
    in.read(page.rgb.data(), static_cast<std::streamsize>(page.rgb.size()));
    EXPECT_EQ(magic, "P6");
    pages.push_back(std::move(page));
    std::remove(path.c_str());
  }
  std::remove((base + ".prn").c_str());
  return pages;
}

struct TurnedRendering {
  PdlLanguage language;
  bool colour;  // PCL 5e's colour mode
};
const TurnedRendering kTurnedRenderings[] = {{PdlLanguage::kPcl5e, false},
                                             {PdlLanguage::kPclXl, false},
                                             {PdlLanguage::kPostScript, false},
                                             {PdlLanguage::kPcl5e, true}};

class TurnedImagesTest : public ::testing::TestWithParam<TurnedRendering> {};

TEST_P(TurnedImagesTest, EachHalfOfAnImageKeepsItsColourOnEveryTurnOfThePage) {
  const auto [language, colour] = GetParam();
  qvtest::Pcl5PrintSide side;
  JobDriver job(language);
  job.instance = &side;
  job.context = &side;
  if (colour) {
    job.SetJobValue(GFeatureIds::kPrintColorAsGray, 0);
  }
  std::vector<JobPage> pages;
  for (int16_t turn : kTurns) pages.push_back(TurnedPage(turn));
  ASSERT_EQ(job.PrintDocument(pages,
                              [](size_t) {
                                std::vector<GCommand*> commands;
                                for (size_t i = 0; i < std::size(kTurnedKinds); ++i)
                                  commands.push_back(new GRasterGraphic(Image(kTurnedKinds[i]), new GGraphicBundle,
                                                                        GRect(0, 0, kWidth, kHeight), TurnedBox(i),
                                                                        GBitmap()));
                                return commands;
                              }),
            0);
  // Colours are read at a tenth of the dots: the interpreter prints them
  // whole.
  constexpr int kColourDpi = 60;
  const qvtest::RenderedJob gray = colour ? qvtest::RenderedJob{} : job.Render(job.LastJobBytes(), "turned_images", kGrayDpi);
  const std::vector<ColourPage> coloured =
      colour ? RenderPclInColour(job.LastJobBytes(), "turned_images", kColourDpi) : std::vector<ColourPage>{};
  ASSERT_EQ(colour ? coloured.size() : gray.pages.size(), pages.size());
  const GShortPoint origin = qvtest::Pcl5ImageableOrigin(qvtest::kPcl5LetterId, 0);
  const JobPage upright;
  for (size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE("the page turned " + std::to_string(pages[p].transformRotation));
    for (size_t i = 0; i < std::size(kTurnedKinds); ++i) {
      const auto named = std::find_if(std::begin(kCases), std::end(kCases),
                                      [&](const ImageCase& c) { return c.kind == kTurnedKinds[i]; });
      SCOPED_TRACE(named->name);
      const GRect box = TurnedBox(i);
      const double cy = (box.top + box.bottom) / 2.0;
      const GShortPoint halves[2] = {OnTheSheet(pages[p], box.left + 450, cy), OnTheSheet(pages[p], box.right - 450, cy)};
      const auto [leftGray, rightGray] = ExpectedGrays(kTurnedKinds[i], side.GetGrayConversion());
      for (int h = 0; h < 2; ++h) {
        SCOPED_TRACE(h == 0 ? "left half" : "right half");
        if (!colour) {
          EXPECT_NEAR(MeanIn(gray.pages[p], upright, halves[h].x - origin.x, halves[h].y - origin.y, 100),
                      h == 0 ? leftGray : rightGray, kDitherTolerance);
          continue;
        }
        // The half's colour (a gray's level in each).
        const std::array<int, 3> read = coloured[p].Mean(halves[h].x * kColourDpi / 600, halves[h].y * kColourDpi / 600, 6);
        const uint8_t level = h == 0 ? kGrayLeft : kGrayRight;
        const uint8_t* wanted = kTurnedKinds[i] == Kind::kGray8 ? nullptr : h == 0 ? kLeft : kRight;
        for (int c = 0; c < 3; ++c)
          EXPECT_NEAR(read[c], wanted != nullptr ? wanted[c] : level, 10)
              << "red, green and blue " << read[0] << " " << read[1] << " " << read[2];
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Renderings, TurnedImagesTest, ::testing::ValuesIn(kTurnedRenderings),
                         [](const ::testing::TestParamInfo<TurnedRendering>& info) {
                           return std::string(qvtest::LanguageName(info.param.language)) +
                                  (info.param.colour ? "_Colour" : "_Gray");
                         });

// Raster operations a graphic before an image may leave in force: the
// pattern copy of the n-up filter's frame around each cell (and of the
// rectangle reducing filter's runs), its transparent form, the pattern
// inverted.
struct LeftOperation {
  const char* name;
  uint16_t code;
  int32_t kind;
};
const LeftOperation kLeftOperations[] = {
    {"pattern copy", GRasterOperationCodes::kPatternCopy, kRopTernary},
    {"transparent pattern copy", 0xA0F0, kRopExtended},
    {"pattern inverted", 0x0F, kRopTernary},
};

// Each after a colour image and a black and white one.
const Kind kLeftKinds[] = {Kind::kColour24, Kind::kPalette1};

class ImageAfterRasterOperationTest : public ::testing::TestWithParam<PdlLanguage> {};

TEST_P(ImageAfterRasterOperationTest, AnImagePrintsItsPixelsWhateverOperationCameBefore) {
  JobDriver job(GetParam());
  const JobPage sheet;
  ASSERT_EQ(job.PrintDocument({sheet},
                              [](size_t) {
                                std::vector<GCommand*> commands;
                                for (size_t i = 0; i < 2 * std::size(kLeftOperations); ++i) {
                                  // Settings without a drawing, as the n-up
                                  // filter frames a cell.
                                  auto* frame = new GNullCommand;
                                  auto* bundle = new GGraphicBundle;
                                  bundle->SetRasterOperation(new GRasterOperation(
                                      kLeftOperations[i / 2].code, kLeftOperations[i / 2].kind, nullptr));
                                  bundle->SetBrush(new GNoBrush(nullptr));
                                  bundle->SetPen(new GNoPen(nullptr));
                                  frame->SetSettings(bundle);
                                  commands.push_back(frame);
                                  commands.push_back(new GRasterGraphic(Image(kLeftKinds[i % 2]), new GGraphicBundle,
                                                                        GRect(0, 0, kWidth, kHeight), Box(i),
                                                                        GBitmap()));
                                }
                                return commands;
                              }),
            0);
  const qvtest::RenderedJob rendered = job.Render(job.LastJobBytes(), "image_after_rop", kGrayDpi);
  ASSERT_EQ(rendered.pages.size(), 1u);
  for (size_t i = 0; i < 2 * std::size(kLeftOperations); ++i) {
    SCOPED_TRACE(std::string(kLeftOperations[i / 2].name) + (i % 2 == 0 ? ", colour image" : ", 1-bit image"));
    const auto [left, right] = ExpectedGrays(kLeftKinds[i % 2], LuminanceGray);
    const GRect box = Box(i);
    const int cy = (box.top + box.bottom) / 2;
    EXPECT_NEAR(MeanIn(rendered.pages[0], sheet, box.left + 450, cy, 200), left, kDitherTolerance) << "left half";
    EXPECT_NEAR(MeanIn(rendered.pages[0], sheet, box.right - 450, cy, 200), right, kDitherTolerance)
        << "right half";
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, ImageAfterRasterOperationTest, ::testing::ValuesIn(qvtest::kAllLanguages),
                         [](const ::testing::TestParamInfo<PdlLanguage>& info) {
                           return std::string(qvtest::LanguageName(info.param));
                         });

}  // namespace images_across_languages
