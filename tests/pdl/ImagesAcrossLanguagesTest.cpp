// Images print alike in every printer language: a table of images of each
// kind the generators read (24-bit colour, 8-, 4- and 1-bit palettes, gray
// ramps, 1- and 8-bit images without a palette, LZW-packed data) goes through the job driver in PCL
// 5e, PCL XL and PostScript, and the interpreters' pages show each image's
// two halves in their place and in the gray the job's conversion gives
// their colours, also when a graphic before the image left another raster
// operation in force.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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
#include "model/GLZWCompressor.h"
#include "model/GByteStream.h"
#include "model/GGraphicBundle.h"
#include "printpath/GNoCommand.h"
#include "support/JobDriver.h"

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
    {"24-bit colour", Kind::kColour24},     {"8-bit palette", Kind::kPalette8},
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
bool Coloured(Kind kind) { return kind == Kind::kColour24 || kind == Kind::kPalette8 || kind == Kind::kPalette4; }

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
    {"pattern copy", 0xF0, kRopTernary},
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
