// The PCL 5e generator's raster output, printed by the independent PCL
// interpreter at device resolution: a 1-bit image drawn 1:1 prints its
// black and white blocks, and a gray image enlarged by the pipeline prints its grays
// within the dither's tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "graphics/GBitmap.h"
#include "graphics/GClip.h"
#include "graphics/GColor.h"
#include "graphics/GFillMode.h"
#include "graphics/GPaletteTable.h"
#include "graphics/GRasterGraphic.h"
#include "graphics/GShapeGraphic.h"
#include "graphics/GTransformAttribute.h"
#include "model/GByteStream.h"
#include "model/GFeatureIds.h"
#include "model/GGraphicBundle.h"
#include "model/GLZWCompressor.h"
#include "model/GPassThroughCommand.h"
#include "support/shared/Pcl5JobDriver.h"
#include "support/shared/PclInterpreter.h"
#include "support/shared/RasterTestSupport.h"
#include "support/pdljudge/TilePaint.h"

namespace {

using qvtest::Pcl5JobDriver;
using qvtest::Pcl5PageSpec;

// Runs one Letter page of the job (at the resolution given), drawn by draw,
// and renders it at 600 dpi; the page, or an empty one after a failure.
// QV_PCL5_KEEP (a path prefix) keeps the job and a picture of the page to
// look at.
qvtest::GrayPage Pcl5RasterJobPage(Pcl5JobDriver& job, const std::string& name,
                                   const std::function<void(Pcl5JobDriver&)>& draw, GAttribute* transform = nullptr,
                                   int16_t resolution = 600) {
  const std::string interpreter = qvtest::PclInterpreter();
  if (!qvtest::HaveJudge(!interpreter.empty(), qvtest::kNoInterpreter)) return qvtest::GrayPage(std::string());
  EXPECT_EQ(job.StartDocument(0, resolution), 0);
  EXPECT_EQ(job.StartPage(Pcl5PageSpec(), transform), 0);
  draw(job);
  EXPECT_EQ(job.EndPage(), 0);
  EXPECT_EQ(job.EndDocument(), 0);
  if (const char* keep = std::getenv("QV_PCL5_KEEP")) {
    const std::string base = std::string(keep) + name;
    std::ofstream(base + ".pcl", std::ios::binary) << job.Bytes();
    EXPECT_EQ(qvtest::RunInterpreter(interpreter, "-q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=png16m -r100 -o '" + base +
                                                       ".png' '" + base + ".pcl' >/dev/null 2>&1")
                  .status,
              0);
  }
  qvtest::RenderedJob rendered = qvtest::RenderPcl(interpreter, job.Bytes(), name, 600);
  EXPECT_EQ(rendered.errors, "");
  EXPECT_EQ(rendered.pages.size(), 1u);
  return rendered.pages.empty() ? qvtest::GrayPage(std::string()) : rendered.pages[0];
}

// Draws the image on one Letter page, cut by the clip when one is given.
qvtest::GrayPage Pcl5RasterPage(Pcl5JobDriver& job, const GBitmap& bitmap, const GRect& source,
                                const GRect& destination, const std::string& name, const GRect* clip = nullptr) {
  return Pcl5RasterJobPage(job, name, [&](Pcl5JobDriver& j) {
    if (clip != nullptr) {
      GClipToSingleRectangle rectangle(*clip, 0, 0, nullptr);
      EXPECT_EQ(j.generator->ClipToRectangle(&rectangle), 0);
    }
    EXPECT_EQ(j.Draw(new GRasterGraphic(bitmap, nullptr, source, destination, GBitmap())), 0);
  });
}

size_t Pcl5RasterCount(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

const GShortPoint kPcl5RasterOrigin = qvtest::Pcl5ImageableOrigin(qvtest::kPcl5LetterId, 0);

// A 1-bit image of ink bits: its palette is white at 0 and black at 1 (an
// image without a palette reads the other way, 0 black).
GBitmap Pcl5InkBitmap(int16_t width, int16_t height, const rastertest::Bytes& bits) {
  return rastertest::MakeBitmap(1, width, height, bits, 1, new GPaletteTable());
}

TEST(GPcl5eRaster, OneBitImagePrintsItsBlocksOverSeveralBands) {
  // 2000 x 300: blocks of 100 x 50 pixels, black and white in a
  // checkerboard; 250 bytes a row, more than one band of rows.
  const int width = 2000;
  const int height = 300;
  const size_t rowBytes = width / 8;
  rastertest::Bytes bits(rowBytes * height);
  auto white = [](int x, int y) { return (x / 100 + y / 50) % 2 != 0; };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (!white(x, y)) bits[rowBytes * y + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  Pcl5JobDriver job;
  const GRect area(0, 0, width, height);
  const GRect destination(300, 400, 300 + width, 400 + height);
  const qvtest::GrayPage page =
      Pcl5RasterPage(job, Pcl5InkBitmap(width, height, bits), area, destination, "onebit");
  ASSERT_GT(page.width, 0);
  EXPECT_GE(Pcl5RasterCount(job.Bytes(), "\x1B*b"), static_cast<size_t>(height)) << "one transfer a row";
  EXPECT_EQ(Pcl5RasterCount(job.Bytes(), "\x1B*r0F"), 1u);
  int wrong = 0;
  for (int y = 5; y < height; y += 10)
    for (int x = 5; x < width; x += 10) {
      // Away from the blocks' edges.
      if (x % 100 < 3 || x % 100 > 97 || y % 50 < 3 || y % 50 > 47) continue;
      const bool dark = page.Dark(x + destination.left + kPcl5RasterOrigin.x, y + destination.top + kPcl5RasterOrigin.y);
      if (dark == white(x, y) && ++wrong <= 5) ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
    }
  EXPECT_EQ(wrong, 0);
  // Nothing beside the image.
  EXPECT_FALSE(page.Dark(destination.left + kPcl5RasterOrigin.x - 3, destination.top + kPcl5RasterOrigin.y + 10));
  EXPECT_FALSE(page.Dark(destination.right + kPcl5RasterOrigin.x + 2, destination.top + kPcl5RasterOrigin.y + 10));
  EXPECT_FALSE(page.Dark(destination.left + kPcl5RasterOrigin.x + 10, destination.bottom + kPcl5RasterOrigin.y + 2));
}

class GPcl5eRasterDepth : public ::testing::TestWithParam<int> {};

TEST_P(GPcl5eRasterDepth, EnlargedImagePrintsItsGraysWithinTheDithersTolerance) {
  // Eight vertical bands of gray, 0 to 255, each 16 pixels wide, drawn
  // three times as large; as 8-bit gray or as 24-bit colour pixels.
  const int bits = GetParam();
  const int bytes = bits / 8;
  const int width = 128;
  const int height = 40;
  rastertest::Bytes image(static_cast<size_t>(width) * height * bytes);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < bytes; ++c)
        image[(static_cast<size_t>(y) * width + x) * bytes + c] = static_cast<uint8_t>(x / 16 * 255 / 7);
  Pcl5JobDriver job;
  const GRect destination(600, 600, 600 + 3 * width, 600 + 3 * height);
  const qvtest::GrayPage page =
      Pcl5RasterPage(job, rastertest::MakeBitmap(static_cast<uint8_t>(bits), width, height, image),
                     GRect(0, 0, width, height), destination, "gray" + std::to_string(bits));
  ASSERT_GT(page.width, 0);
  // One bit a pixel on the wire, whatever the image's depth.
  EXPECT_NE(job.Bytes().find("\x1B*r384s1A"), std::string::npos);
  for (int band = 0; band < 8; ++band) {
    // The mean of a 32 x 32 block in the middle of the band.
    const int cx = destination.left + kPcl5RasterOrigin.x + band * 48 + 24;
    const int cy = destination.top + kPcl5RasterOrigin.y + 60;
    long sum = 0;
    for (int y = cy - 16; y < cy + 16; ++y)
      for (int x = cx - 16; x < cx + 16; ++x) sum += page.At(x, y);
    const int mean = static_cast<int>(sum / (32 * 32));
    EXPECT_NEAR(mean, band * 255 / 7, 40) << "band " << band;
  }
  // Rows of a 1-bit 384-pixel image: never more than 48 bytes and a count.
  size_t at = 0;
  while ((at = job.Bytes().find("\x1B*b", at)) != std::string::npos) {
    at += 3;
    const int length = std::atoi(job.Bytes().c_str() + at);
    EXPECT_LE(length, 49);
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, GPcl5eRasterDepth, ::testing::Values(8, 24));

TEST(GPcl5eRaster, ClipRectangleCutsTheImage) {
  // A black 1-bit image, 400 x 200, enlarged twice; the clip keeps its
  // left half and its top half.
  const int width = 400;
  const int height = 200;
  const rastertest::Bytes bits(static_cast<size_t>(width / 8) * height, 0xFF);
  Pcl5JobDriver job;
  const GRect destination(600, 600, 600 + 2 * width, 600 + 2 * height);
  const GRect clip(0, 0, 600 + width, 600 + height);
  const qvtest::GrayPage page = Pcl5RasterPage(job, Pcl5InkBitmap(width, height, bits),
                                               GRect(0, 0, width, height), destination, "clipped", &clip);
  ASSERT_GT(page.width, 0);
  auto dark = [&](int x, int y) { return page.Dark(x + kPcl5RasterOrigin.x, y + kPcl5RasterOrigin.y); };
  EXPECT_TRUE(dark(610, 610));
  EXPECT_TRUE(dark(600 + width - 10, 600 + height - 10));
  EXPECT_FALSE(dark(600 + width + 10, 610)) << "right of the clip";
  EXPECT_FALSE(dark(610, 600 + height + 10)) << "below the clip";
  EXPECT_FALSE(dark(600 + 2 * width - 10, 600 + 2 * height - 10));
}

// ---- Colour modes and compression methods ----

struct Pcl5Rgb {
  uint8_t r, g, b;
};
// The colours of the test images' cells.
const Pcl5Rgb kPcl5Colours[8] = {{0, 0, 0},     {255, 255, 255}, {255, 0, 0},   {0, 160, 0},
                                 {0, 0, 255},   {128, 128, 128}, {255, 255, 0}, {0, 255, 255}};

// The gray of a colour by luminance (the generator's own conversion).
int Pcl5Luminance(const Pcl5Rgb& c) { return (c.r * 30 + c.g * 59 + c.b * 11) / 100; }

// The gray the interpreter prints an RGB colour with on a gray page: it
// manages colour, so the gray is the colour's relative luminance (sRGB
// primaries, gamma 2.2) brought back to gamma 2.2.
int Pcl5ManagedGray(const Pcl5Rgb& c) {
  auto linear = [](uint8_t v) { return std::pow(v / 255.0, 2.2); };
  const double y = 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
  return static_cast<int>(std::lround(255.0 * std::pow(y, 1 / 2.2)));
}

// The cell of a pixel: 8 columns and 2 rows of cells, cell (i, j) in
// colour i + 4 j (mod 8); a 1-bit image alternates white and black.
int Pcl5Cell(int x, int y, int width, int height) { return (x * 8 / width + 4 * (y * 2 / height)) % 8; }

// The image of cells at the depth: 24-bit colour; 8- and 4-bit with a
// palette of the colours (the 4-bit one has 16 entries, the last 8 black);
// 8-bit gray (gray) without a palette; 1-bit with the palette of white,
// then black.
GBitmap Pcl5CellImage(int bits, int width, int height, bool gray = false) {
  const size_t rowBytes = (static_cast<size_t>(width) * bits + 7) / 8;
  rastertest::Bytes data(rowBytes * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int cell = Pcl5Cell(x, y, width, height);
      uint8_t* row = data.data() + rowBytes * y;
      switch (bits) {
        case 24:
          row[x * 3] = kPcl5Colours[cell].r;
          row[x * 3 + 1] = kPcl5Colours[cell].g;
          row[x * 3 + 2] = kPcl5Colours[cell].b;
          break;
        case 8:
          row[x] = static_cast<uint8_t>(gray ? Pcl5Luminance(kPcl5Colours[cell]) : cell);
          break;
        case 4:
          row[x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? cell << 4 : cell);
          break;
        default:
          if (cell % 2 == 0) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
          break;
      }
    }
  GPaletteTable* palette = bits == 1 ? new GPaletteTable() : nullptr;
  if ((bits == 8 && !gray) || bits == 4) {
    std::vector<GRGBColor> colours;
    for (int i = 0; i < (bits == 4 ? 16 : 8); ++i) {
      const Pcl5Rgb c = i < 8 ? kPcl5Colours[i] : Pcl5Rgb{0, 0, 0};
      colours.emplace_back(c.r, c.g, c.b, 255);
    }
    std::vector<GColor*> entries;
    for (GRGBColor& c : colours) entries.push_back(&c);
    palette = new GPaletteTable(entries);
  }
  return rastertest::MakeBitmap(static_cast<uint8_t>(bits), static_cast<int16_t>(width), static_cast<int16_t>(height),
                                data, 1, palette);
}

// The gray a cell must print with: black or white in a 1-bit image; in
// the colour mode the colour's as the interpreter sees it, else the
// luminance the generator turns it into.
int Pcl5ExpectedGray(int bits, int colourMode, int cell) {
  if (bits == 1) return cell % 2 == 0 ? 0 : 255;
  return colourMode == 1 ? Pcl5ManagedGray(kPcl5Colours[cell]) : Pcl5Luminance(kPcl5Colours[cell]);
}

// Compares every cell's middle (a block of a third of the cell) with its
// expected gray; answers the number of cells off by more than tolerance.
int Pcl5CellsOff(const qvtest::GrayPage& page, const GRect& destination, int bits, int colourMode, int tolerance) {
  int off = 0;
  const int cw = destination.Width() / 8;
  const int ch = destination.Height() / 2;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 8; ++i) {
      const int cell = (i + 4 * j) % 8;
      const int x0 = destination.left + kPcl5RasterOrigin.x + i * cw + cw / 3;
      const int y0 = destination.top + kPcl5RasterOrigin.y + j * ch + ch / 3;
      long sum = 0;
      long count = 0;
      for (int y = y0; y < y0 + ch / 3; ++y)
        for (int x = x0; x < x0 + cw / 3; ++x, ++count) sum += page.At(x, y);
      const int mean = count > 0 ? static_cast<int>(sum / count) : -1;
      const int expected = Pcl5ExpectedGray(bits, colourMode, cell);
      if (std::abs(mean - expected) > tolerance && ++off <= 4)
        ADD_FAILURE() << "cell " << i << "," << j << ": " << mean << " for " << expected;
    }
  return off;
}

// The transfers of raster data ("*b<n>W") in the job.
size_t Pcl5Transfers(const std::string& bytes) {
  size_t count = 0;
  for (size_t at = bytes.find("\x1B*b"); at != std::string::npos; at = bytes.find("\x1B*b", at + 1)) {
    size_t end = at + 3;
    while (end < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[end]))) ++end;
    if (end > at + 3 && end < bytes.size() && bytes[end] == 'W') ++count;
  }
  return count;
}

struct Pcl5MethodCase {
  const char* name;
  int colourMode;  // 2 monochrome, 1 colour, 0 colour printed as gray
  int bits;
  bool gray;  // an 8-bit image of grays without a palette
  int width, height, scale;
  int raster;  // -1 no print side, 0 a print side, 1 one that renders the job as raster
  int method;  // the compression method expected
  bool printerScales;
  int tolerance;
};

class GPcl5eRasterMethod : public ::testing::TestWithParam<Pcl5MethodCase> {};

TEST_P(GPcl5eRasterMethod, PrintsTheImageWithinTheTolerance) {
  const Pcl5MethodCase& c = GetParam();
  Pcl5JobDriver job;
  qvtest::Pcl5PrintSide side;
  // Colour printed as gray is colour mode 0 on a printer that takes gray
  // colours (colour device 0): without a print side of the job's own, a
  // print side that only says so (it hands the job no context).
  if (c.colourMode == 0) {
    side.SetColourDevice(0);
    job.instance = &side;
  }
  if (c.raster >= 0) {
    side.Rasterize(c.raster == 1);
    job.instance = &side;
    job.context = &side;
  }
  // Colour printed in colour (1) or as gray (0); monochrome (2) is the
  // generator's own.
  if (c.colourMode != 2)
    job.extraJobSettings.push_back(qvtest::Value(GFeatureIds::kPrintColorAsGray, c.colourMode == 1 ? 0 : 1));
  const GBitmap image = Pcl5CellImage(c.bits, c.width, c.height, c.gray);
  const GRect source(0, 0, static_cast<int16_t>(c.width), static_cast<int16_t>(c.height));
  const GRect destination(300, 400, static_cast<int16_t>(300 + c.scale * c.width),
                          static_cast<int16_t>(400 + c.scale * c.height));
  const qvtest::GrayPage page = Pcl5RasterPage(job, image, source, destination, c.name);
  ASSERT_GT(page.width, 0);
  EXPECT_EQ(job.generator->ColourMode(), c.colourMode);
  const std::string& bytes = job.Bytes();
  EXPECT_NE(bytes.find("\x1B*b" + std::to_string(c.method) + "M"), std::string::npos) << "method " << c.method;
  const std::string start = c.printerScales ? "t3A" : (c.colourMode == 2 ? "s1A" : "t1A");
  EXPECT_NE(bytes.find(start), std::string::npos) << start;
  if (c.printerScales) {
    // The destination in decipoints, with one decimal.
    const std::string size = "\x1B*t" + std::to_string(c.scale * c.width * 720 / 600) + ".";
    EXPECT_NE(bytes.find(size), std::string::npos) << "destination width";
  }
  const size_t rows = static_cast<size_t>(c.printerScales ? c.height : c.height * c.scale);
  if (c.method == 5) {
    EXPECT_LE(Pcl5Transfers(bytes), 1 + rows * c.width * 3 / 32000) << "one transfer a band";
  } else {
    EXPECT_GE(Pcl5Transfers(bytes), rows) << "one transfer a row";
  }
  EXPECT_EQ(Pcl5CellsOff(page, destination, c.bits, c.gray ? 0 : c.colourMode, c.tolerance), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, GPcl5eRasterMethod,
    ::testing::Values(
        Pcl5MethodCase{"Colour24Adaptive", 1, 24, false, 96, 40, 3, -1, 5, true, 24},
        Pcl5MethodCase{"GrayJob24Adaptive", 0, 24, false, 96, 40, 3, 0, 5, true, 24},
        Pcl5MethodCase{"Palette4Adaptive", 1, 4, false, 96, 40, 3, -1, 5, true, 24},
        Pcl5MethodCase{"Gray8Adaptive", 1, 8, true, 96, 40, 3, -1, 5, true, 24},
        Pcl5MethodCase{"Palette8RasterDelta", 1, 8, false, 96, 40, 3, 1, 3, true, 24},
        Pcl5MethodCase{"OneBitRasterRunLength", 1, 1, false, 96, 40, 3, 1, 2, true, 24},
        Pcl5MethodCase{"OneBitGrayJobAdaptive", 0, 1, false, 800, 400, 1, -1, 5, true, 24},
        Pcl5MethodCase{"Colour24LongRowsDelta", 1, 24, false, 3616, 24, 1, -1, 3, true, 24},
        Pcl5MethodCase{"MonochromeRunLength", 2, 24, false, 96, 40, 3, -1, 2, false, 48}),
    [](const ::testing::TestParamInfo<Pcl5MethodCase>& info) { return std::string(info.param.name); });

TEST(GPcl5eRaster, AColourImageThatAClipCutsIsSentAtDeviceResolution) {
  // Drawn three times as large; the clip keeps its left half and its top
  // row of cells: the printer may not scale it, the pipeline does and
  // crops it at device resolution.
  const int width = 96;
  const int height = 40;
  Pcl5JobDriver job;
  job.extraJobSettings.push_back(qvtest::Value(GFeatureIds::kPrintColorAsGray, 0));
  const GRect destination(300, 400, 300 + 3 * width, 400 + 3 * height);
  const GRect clip(0, 0, 300 + 3 * width / 2, 400 + 3 * height / 2);
  const qvtest::GrayPage page = Pcl5RasterPage(job, Pcl5CellImage(24, width, height), GRect(0, 0, width, height),
                                               destination, "colourclipped", &clip);
  ASSERT_GT(page.width, 0);
  const std::string& bytes = job.Bytes();
  EXPECT_EQ(bytes.find("t3A"), std::string::npos) << "no printer scaling";
  EXPECT_NE(bytes.find("\x1B*r144s60t1A"), std::string::npos) << "the clipped size at device resolution";
  auto at = [&](int x, int y) { return page.At(x + kPcl5RasterOrigin.x, y + kPcl5RasterOrigin.y); };
  // Cells 0 (black) and 2 (red) are in, cell 4 (blue) and the lower row
  // are cut away.
  EXPECT_LT(at(310, 410), 32);
  EXPECT_NEAR(at(300 + 2 * 36 + 18, 430), Pcl5ManagedGray(kPcl5Colours[2]), 24);
  EXPECT_GT(at(300 + 4 * 36 + 18, 430), 240) << "right of the clip";
  EXPECT_GT(at(310, 400 + 3 * height - 10), 240) << "below the clip";
}

TEST(GPcl5eRaster, SeveralClipRectanglesDrawTheImageInsideEach) {
  // A black image over two clip rectangles with a gap between them.
  const int width = 200;
  const int height = 100;
  const rastertest::Bytes bits(static_cast<size_t>(width / 8) * height, 0xFF);
  Pcl5JobDriver job;
  const GRect destination(600, 600, 600 + 2 * width, 600 + 2 * height);
  const qvtest::GrayPage page = Pcl5RasterJobPage(job, "tworects", [&](Pcl5JobDriver& j) {
    GRectVector rectangles;
    rectangles.Append(GRect(0, 0, 700, 2000));
    rectangles.Append(GRect(900, 0, 2000, 2000));
    GClipToRectangle clip(rectangles, kClipInside, 0, nullptr);
    EXPECT_EQ(j.generator->ClipToRectangles(&clip), 0);
    EXPECT_EQ(j.Draw(new GRasterGraphic(Pcl5InkBitmap(width, height, bits), nullptr,
                                        GRect(0, 0, width, height), destination, GBitmap())),
              0);
  });
  ASSERT_GT(page.width, 0);
  EXPECT_EQ(Pcl5RasterCount(job.Bytes(), "\x1B*rC"), 2u) << "two images";
  EXPECT_EQ(Pcl5RasterCount(job.Bytes(), "\x1B*r0F"), 1u) << "presentation once";
  auto dark = [&](int x, int y) { return page.Dark(x + kPcl5RasterOrigin.x, y + kPcl5RasterOrigin.y); };
  EXPECT_TRUE(dark(650, 700));
  EXPECT_FALSE(dark(800, 700)) << "between the rectangles";
  EXPECT_TRUE(dark(950, 700));
  EXPECT_FALSE(dark(1050, 700)) << "right of the image";
}

TEST(GPcl5eRaster, AOneBitImageWithBlackAtZeroIsInvertedInMonochrome) {
  // The same picture four ways: a palette of white then black (1 black), a
  // palette of black then white with the bits inverted, the inverted bits
  // without a palette (0 is black), and the inverted bits drawn with the
  // palette flag.
  const int width = 160;
  const int height = 80;
  const size_t rowBytes = width / 8;
  rastertest::Bytes ink(rowBytes * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((x / 40 + y / 40) % 2 == 0) ink[rowBytes * y + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  rastertest::Bytes inverted(ink);
  for (uint8_t& b : inverted) b = static_cast<uint8_t>(~b);
  GRGBColor black(0, 0, 0, 255);
  GRGBColor white(255, 255, 255, 255);
  const GBitmap plain = Pcl5InkBitmap(width, height, ink);
  const GBitmap blackFirst =
      rastertest::MakeBitmap(1, width, height, inverted, 1, new GPaletteTable(std::vector<GColor*>{&black, &white}));
  const GBitmap bare = rastertest::MakeBitmap(1, width, height, inverted);
  Pcl5JobDriver job;
  const GRect area(0, 0, width, height);
  const qvtest::GrayPage page = Pcl5RasterJobPage(job, "onebitpalette", [&](Pcl5JobDriver& j) {
    EXPECT_EQ(j.Draw(new GRasterGraphic(plain, nullptr, area, GRect(300, 300, 300 + width, 300 + height), GBitmap())),
              0);
    EXPECT_EQ(j.Draw(new GRasterGraphic(blackFirst, nullptr, area, GRect(300, 600, 300 + width, 600 + height),
                                        GBitmap())),
              0);
    EXPECT_EQ(j.Draw(new GRasterGraphic(bare, nullptr, area, GRect(300, 900, 300 + width, 900 + height), GBitmap())),
              0);
    EXPECT_EQ(j.generator->DrawImage(bare, 0, 0, area, GRect(300, 1200, 300 + width, 1200 + height), nullptr, 1), 0);
  });
  ASSERT_GT(page.width, 0);
  int wrong = 0;
  for (int top : {300, 600, 900, 1200})
    for (int y = 5; y < height; y += 10)
      for (int x = 5; x < width; x += 10) {
        const bool expected = (x / 40 + y / 40) % 2 == 0;
        if (page.Dark(300 + x + kPcl5RasterOrigin.x, top + y + kPcl5RasterOrigin.y) != expected && ++wrong <= 4)
          ADD_FAILURE() << "image at " << top << ", pixel (" << x << ", " << y << ")";
      }
  EXPECT_EQ(wrong, 0);
}

TEST(GPcl5eRaster, APackedBitmapIsExpandedBeforeItIsDrawn) {
  const int width = 64;
  const int height = 64;
  rastertest::Bytes ink(static_cast<size_t>(width / 8) * height, 0);
  for (int y = 0; y < height / 2; ++y)
    for (int x = 0; x < width / 8; ++x) ink[static_cast<size_t>(y) * (width / 8) + x] = 0xFF;
  // The packed form: the expanded size, low byte first, then the packed
  // bytes.
  std::vector<uint8_t> packed(ink.size() * 2 + 64);
  GMemoryByteSource in(ink.data(), ink.size());
  GMemoryByteSink out(packed.data() + 4, packed.size() - 4);
  GLZWCompressor lzw;
  ASSERT_NE(lzw.Compress(in, out), 0);
  const uint32_t size = static_cast<uint32_t>(ink.size());
  for (int i = 0; i < 4; ++i) packed[i] = static_cast<uint8_t>(size >> (8 * i));
  packed.resize(out.Length() + 4);
  GBitmapDescription d;
  d.ownsData = 1;
  d.data = new uint8_t[packed.size()];
  std::copy(packed.begin(), packed.end(), d.data);
  d.dataLength = static_cast<uint32_t>(packed.size());
  d.rowAlignment = 1;
  d.bounds = GRect(0, 0, width, height);
  d.bitsPerPixel = 1;
  d.compression = 3;
  d.palette = new GPaletteTable();  // white, then black
  const GBitmap bitmap(d);
  ASSERT_NE(bitmap.IsCompressed(), 0);
  Pcl5JobDriver job;
  const GRect destination(600, 600, 600 + 4 * width, 600 + 4 * height);
  const qvtest::GrayPage page =
      Pcl5RasterPage(job, bitmap, GRect(0, 0, width, height), destination, "packed");
  ASSERT_GT(page.width, 0);
  auto dark = [&](int x, int y) { return page.Dark(x + kPcl5RasterOrigin.x, y + kPcl5RasterOrigin.y); };
  EXPECT_TRUE(dark(600 + 2 * width, 600 + width));
  EXPECT_FALSE(dark(600 + 2 * width, 600 + 3 * height));
}

TEST(GPcl5eRaster, ARowLargerThanTheBandGoesStraightToTheStream) {
  // A colour image 12000 pixels wide: 36000 bytes a row, every byte
  // changing, so that each delta row is larger than the band buffer. The
  // printer scales it down to 2 inches.
  const int width = 12000;
  const int height = 4;
  rastertest::Bytes pixels(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(64 + (i * 7 + i / 3) % 128);
  Pcl5JobDriver job;
  job.extraJobSettings.push_back(qvtest::Value(GFeatureIds::kPrintColorAsGray, 0));
  const GRect destination(600, 600, 1800, 1000);
  const qvtest::GrayPage page = Pcl5RasterPage(job, rastertest::MakeBitmap(24, width, height, pixels),
                                               GRect(0, 0, width, height), destination, "widerows");
  ASSERT_GT(page.width, 0);
  const std::string& bytes = job.Bytes();
  EXPECT_NE(bytes.find("\x1B*b3M"), std::string::npos) << "delta rows";
  // Each row in one transfer of more than the band's 32512 bytes.
  size_t large = 0;
  for (size_t at = bytes.find("\x1B*b"); at != std::string::npos; at = bytes.find("\x1B*b", at + 1)) {
    const long length = std::atol(bytes.c_str() + at + 3);
    if (length > 32512 && bytes.find('W', at) < at + 10) ++large;
  }
  EXPECT_EQ(large, static_cast<size_t>(height));
  // The image prints as a mid gray across its destination.
  const int y = destination.top + kPcl5RasterOrigin.y + 200;
  for (int x = destination.left + 100; x < destination.right - 100; x += 200) {
    const int gray = page.At(x + kPcl5RasterOrigin.x, y);
    EXPECT_GT(gray, 40) << x;
    EXPECT_LT(gray, 230) << x;
  }
}

TEST(GPcl5eRaster, ThePagesTransformPlacesAndScalesTheImage) {
  // The page twice as large, its offset on the imageable origin: an image
  // drawn at (300, 300) to (500, 500) prints at (600, 600) to (1000, 1000),
  // cut by a clip that the transform scales as well.
  const int width = 200;
  const rastertest::Bytes bits(static_cast<size_t>(width / 8) * width, 0xFF);
  Pcl5JobDriver job;
  const qvtest::GrayPage page = Pcl5RasterJobPage(
      job, "transformed",
      [&](Pcl5JobDriver& j) {
        GClipToSingleRectangle clip(GRect(0, 0, 450, 2000), kClipInside, 0, nullptr);
        EXPECT_EQ(j.generator->ClipToRectangle(&clip), 0);
        // A graphic with a bundle: the page's transform is applied with it.
        EXPECT_EQ(j.Draw(new GRasterGraphic(Pcl5InkBitmap(width, width, bits), new GGraphicBundle,
                                            GRect(0, 0, width, width), GRect(300, 300, 500, 500), GBitmap())),
                  0);
      },
      new GTransformAttribute(0, kPcl5RasterOrigin, GRealPair(2.0f, 2.0f)));
  ASSERT_GT(page.width, 0);
  auto dark = [&](int x, int y) { return page.Dark(x + kPcl5RasterOrigin.x, y + kPcl5RasterOrigin.y); };
  EXPECT_TRUE(dark(620, 620));
  EXPECT_TRUE(dark(880, 980));
  EXPECT_FALSE(dark(580, 620)) << "left of the image";
  EXPECT_FALSE(dark(620, 1020)) << "below the image";
  EXPECT_FALSE(dark(920, 620)) << "right of the clip";
}

// A page turned by 90, 180 or 270 degrees about the transform's offset
// turns its images with it: the image lands where the same transform puts
// a GL/2 rectangle drawn at its destination, and its black left half lies
// on the side the turn carries it to.
TEST(GPcl5eRaster, ATurnedPagesTransformTurnsAndPlacesTheImage) {
  const int width = 200;
  rastertest::Bytes bits(static_cast<size_t>(width / 8) * width, 0);
  for (int y = 0; y < width; ++y)
    for (int x = 0; x < width / 2; ++x) bits[static_cast<size_t>(y) * (width / 8) + x / 8] |= 0x80 >> (x % 8);
  const struct {
    int16_t rotation;
    GShortPoint offset;  // page dots from the page's corner
    GRect placed;        // where the image lands, from the page's corner
    GRect black;         // where its left half lands
  } cases[] = {
      {90, GShortPoint(1000, 2000), GRect(1300, 1500, 1500, 1700), GRect(1300, 1600, 1500, 1700)},
      {180, GShortPoint(2000, 2000), GRect(1500, 1500, 1700, 1700), GRect(1600, 1500, 1700, 1700)},
      {270, GShortPoint(2000, 1000), GRect(1500, 1300, 1700, 1500), GRect(1500, 1300, 1700, 1400)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotation);
    Pcl5JobDriver job;
    const qvtest::GrayPage page = Pcl5RasterJobPage(
        job, "turned-" + std::to_string(c.rotation),
        [&](Pcl5JobDriver& j) {
          EXPECT_EQ(j.Draw(new GRasterGraphic(Pcl5InkBitmap(width, width, bits), new GGraphicBundle,
                                              GRect(0, 0, width, width), GRect(300, 300, 500, 500), GBitmap())),
                    0);
          // A gray rectangle at the same place, 1000 dots to the right
          // before the turn.
          EXPECT_EQ(j.Draw(new GRectangleGraphic(GRect(1300, 300, 1500, 500), qvtest::Pcl5Bundle(-1, 128), nullptr)),
                    0);
        },
        new GTransformAttribute(c.rotation, c.offset, GRealPair(1.0f, 1.0f)));
    ASSERT_GT(page.width, 0);
    const auto ink = [&](const GRect& r, bool dark) {
      int count = 0, all = 0;
      for (int y = r.top + 10; y < r.bottom - 10; y += 5)
        for (int x = r.left + 10; x < r.right - 10; x += 5, ++all) count += page.Dark(x, y) == dark ? 1 : 0;
      return all > 0 && count == all;
    };
    EXPECT_TRUE(ink(c.black, true)) << "the image's black half";
    const GRect white = c.black.left == c.placed.left && c.black.right == c.placed.right
                            ? GRect(c.placed.left, c.black.top == c.placed.top ? c.black.bottom : c.placed.top,
                                    c.placed.right, c.black.top == c.placed.top ? c.placed.bottom : c.black.top)
                            : GRect(c.black.left == c.placed.left ? c.black.right : c.placed.left, c.placed.top,
                                    c.black.left == c.placed.left ? c.placed.right : c.black.left, c.placed.bottom);
    EXPECT_TRUE(ink(white, false)) << "its white half";
    // The rectangle: the image's place moved by the turned 1000 dots.
    const int dx = c.rotation == 180 ? -1000 : 0, dy = c.rotation == 90 ? -1000 : c.rotation == 270 ? 1000 : 0;
    const GRect rectangle(static_cast<int16_t>(c.placed.left + dx), static_cast<int16_t>(c.placed.top + dy),
                          static_cast<int16_t>(c.placed.right + dx), static_cast<int16_t>(c.placed.bottom + dy));
    // Its gray is a halftone: about half its dots are dark.
    int dark = 0, dots = 0;
    for (int y = rectangle.top + 10; y < rectangle.bottom - 10; ++y)
      for (int x = rectangle.left + 10; x < rectangle.right - 10; ++x, ++dots) dark += page.Dark(x, y) ? 1 : 0;
    EXPECT_GT(dark, dots / 4) << "the rectangle lies where the transform puts it";
  }
}

// ---- Patterns ----

struct Pcl5PatternCase {
  const char* name;
  int colourMode;
  int bits;
  int scaled;
  int palette;  // the palette the pattern's cells index
  int light;    // the gray of the tile's light half (white or gray)
  int format;   // the pattern's format: 20 with its resolution, 1 without
};

class GPcl5ePatternDefinition : public ::testing::TestWithParam<Pcl5PatternCase> {};

TEST_P(GPcl5ePatternDefinition, APatternFillsARectangleWithItsTile) {
  // A tile of 8 x 8 pixels: its left half black, its right half white
  // (1-bit) or the cell colours of an 8-bit palette image, black and white
  // or black and a light gray. The test fills a rectangle with the defined
  // pattern by its own escapes.
  const Pcl5PatternCase& c = GetParam();
  const int tile = 8;
  GBitmap bitmap;
  if (c.bits == 1) {
    bitmap = rastertest::MakeBitmap(1, tile, tile, rastertest::Bytes(tile, 0xF0));
  } else {
    GRGBColor black(0, 0, 0, 255);
    const auto light = static_cast<uint8_t>(c.light);
    GRGBColor white(light, light, light, 255);
    rastertest::Bytes cells(tile * tile);
    for (int i = 0; i < tile * tile; ++i) cells[i] = i % tile < tile / 2 ? 0 : 1;
    bitmap = rastertest::MakeBitmap(8, tile, tile, cells, 1, new GPaletteTable(std::vector<GColor*>{&black, &white}));
  }
  Pcl5JobDriver job;
  if (c.colourMode == 1) job.extraJobSettings.push_back(qvtest::Value(GFeatureIds::kPrintColorAsGray, 0));
  qvtest::TilePaint paint(bitmap, c.scaled, 1);
  const int side = c.scaled != 0 ? tile * 4 : tile;
  const qvtest::GrayPage page = Pcl5RasterJobPage(job, c.name, [&](Pcl5JobDriver& j) {
    int32_t palette = -1;
    EXPECT_EQ(j.generator->DefinePattern(&paint, 7, &palette), 1);
    EXPECT_EQ(palette, c.palette);
    // The rectangle: 40 pattern widths wide, at (600, 600).
    std::string fill = "\x1B*p600x700Y\x1B*c" + std::to_string(40 * side) + "a" + std::to_string(8 * side) +
                       "b7g4P";
    auto* pass = new GPassThroughCommand(reinterpret_cast<const uint8_t*>(fill.data()),
                                         static_cast<uint16_t>(fill.size()), GPcl5eClassId, nullptr);
    GCountedPtr held(pass);
    EXPECT_EQ(j.generator->PassThrough(pass), 0);
  });
  ASSERT_GT(page.width, 0);
  const std::string header =
      c.format == 20 ? std::string("\x14\x00\x01\x00", 4) : std::string("\x01\x00\x08\x00", 4);
  EXPECT_NE(job.Bytes().find("\x1b*c7G"), std::string::npos);
  EXPECT_NE(job.Bytes().find(header), std::string::npos) << "pattern format";
  // Whatever the pattern's reference point, the fill repeats the tile: at
  // one phase every sampled pixel is dark in the tile's left half and light
  // in its right half (pixels next to a half's edge are not judged). A
  // pattern of palette indices carries no resolution: the printer takes it
  // at 300 dpi.
  const int period = c.format == 20 ? side : side * 2;
  int best = -1;
  for (int offset = 0; offset < period; ++offset) {
    int wrong = 0;
    for (int y = 705; y < 700 + 8 * side - 5; y += 7)
      for (int x = 600 + kPcl5RasterOrigin.x; x < 600 + kPcl5RasterOrigin.x + 40 * side; x += 3) {
        const int phase = ((x - offset) % period + period) % period;
        if (phase <= 1 || std::abs(phase - period / 2) <= 1 || phase >= period - 2) continue;
        if (page.Dark(x, y) != (phase < period / 2)) ++wrong;
      }
    if (best < 0 || wrong < best) best = wrong;
  }
  EXPECT_EQ(best, 0);
  // Nothing outside the rectangle.
  EXPECT_FALSE(page.Dark(600 + kPcl5RasterOrigin.x + 40 * side + 4, 710));
}

INSTANTIATE_TEST_SUITE_P(Patterns, GPcl5ePatternDefinition,
                         ::testing::Values(Pcl5PatternCase{"MonochromeOneBit", 2, 1, 0, 1, 255, 20},
                                           Pcl5PatternCase{"MonochromeScaled", 2, 8, 1, 1, 255, 20},
                                           Pcl5PatternCase{"ColourOneBit", 1, 1, 0, 7, 255, 20},
                                           Pcl5PatternCase{"ColourPalette", 1, 8, 1, 7, 255, 20},
                                           Pcl5PatternCase{"ColourPaletteOfTwoColours", 1, 8, 1, 9, 192, 1}),
                         [](const ::testing::TestParamInfo<Pcl5PatternCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

// An outside clip (of one rectangle or of several) keeps the image out of
// its rectangles and lets it print everywhere else.
TEST(GPcl5eRaster, AnOutsideClipKeepsTheImageOutOfItsRectangles) {
  const int width = 200;
  const int height = 100;
  const rastertest::Bytes bits(static_cast<size_t>(width / 8) * height, 0xFF);
  const GRect destination(600, 600, 600 + 4 * width, 600 + 4 * height);
  const struct {
    const char* name;
    std::vector<GRect> holes;
  } cases[] = {{"outside-one", {GRect(700, 700, 900, 900)}},
               {"outside-two", {GRect(700, 700, 900, 900), GRect(1100, 700, 1300, 900)}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pcl5JobDriver job;
    const qvtest::GrayPage page = Pcl5RasterJobPage(job, c.name, [&](Pcl5JobDriver& j) {
      GRectVector rectangles;
      for (const GRect& hole : c.holes) rectangles.Append(hole);
      GClipToRectangle clip(rectangles, kClipOutside, 0, nullptr);
      EXPECT_EQ(j.generator->ClipToRectangles(&clip), 0);
      EXPECT_EQ(j.Draw(new GRasterGraphic(Pcl5InkBitmap(width, height, bits), nullptr,
                                          GRect(0, 0, width, height), destination, GBitmap())),
                0);
    });
    ASSERT_GT(page.width, 0);
    auto dark = [&](int x, int y) { return page.Dark(x + kPcl5RasterOrigin.x, y + kPcl5RasterOrigin.y); };
    for (const GRect& hole : c.holes) {
      EXPECT_FALSE(dark((hole.left + hole.right) / 2, (hole.top + hole.bottom) / 2)) << "inside a hole";
      EXPECT_FALSE(dark(hole.left + 10, hole.top + 10)) << "inside a hole";
    }
    EXPECT_TRUE(dark(650, 650));
    EXPECT_TRUE(dark(1000, 800)) << "between the holes";
    EXPECT_TRUE(dark(1350, 950));
    EXPECT_FALSE(dark(1450, 700)) << "right of the image";
  }
}

// A pattern paint fills a brush's shapes and edges a pen's lines with its
// tile, selected at drawing time: after a black fill, a rectangle filled
// with a tile half black is half covered, and a wide pattern pen's line
// is too; a tile without a background prints the same in black.
TEST(GPcl5ePatternPaint, PatternBrushesAndPensPrintTheirTile) {
  const int tile = 8;
  for (int background : {1, 0}) {
    SCOPED_TRACE(background);
    Pcl5JobDriver job;
    const qvtest::GrayPage page = Pcl5RasterJobPage(job, "pattern-paint", [&](Pcl5JobDriver& j) {
      const GBitmap bitmap = rastertest::MakeBitmap(1, tile, tile, rastertest::Bytes(tile, 0xF0));
      auto* black = new GGraphicBundle;
      black->SetPen(new GNoPen(nullptr));
      black->SetBrush(new GBrush(qvtest::Pcl5Paint(0, 0, 0), nullptr));
      EXPECT_EQ(j.Draw(new GRectangleGraphic(GRect(600, 600, 1400, 1000), black, nullptr)), 0);
      auto* patterned = new GGraphicBundle;
      patterned->SetPen(new GNoPen(nullptr));
      patterned->SetBrush(new GBrush(new qvtest::TilePaint(bitmap, 0, background), nullptr));
      EXPECT_EQ(j.Draw(new GRectangleGraphic(GRect(600, 1200, 1400, 1600), patterned, nullptr)), 0);
      auto* pen = new GGraphicBundle;
      pen->SetPen(new GPen(200, new qvtest::TilePaint(bitmap, 0, background), nullptr));
      pen->SetBrush(new GNoBrush(nullptr));
      EXPECT_EQ(j.Draw(new GRectangleGraphic(GRect(600, 2000, 1400, 2800), pen, nullptr)), 0);
    });
    ASSERT_GT(page.width, 0);
    const auto share = [&](int x0, int y0, int x1, int y1) {
      size_t dark = 0, all = 0;
      for (int y = y0 + kPcl5RasterOrigin.y; y < y1 + kPcl5RasterOrigin.y; ++y)
        for (int x = x0 + kPcl5RasterOrigin.x; x < x1 + kPcl5RasterOrigin.x; ++x, ++all) dark += page.Dark(x, y);
      return static_cast<double>(dark) / static_cast<double>(all);
    };
    EXPECT_GT(share(650, 650, 1350, 950), 0.98) << "the black fill";
    EXPECT_NEAR(share(650, 1250, 1350, 1550), 0.5, 0.1) << "the pattern fill";
    EXPECT_NEAR(share(750, 1940, 1250, 2060), 0.5, 0.1) << "the pattern pen's top edge";
    EXPECT_LT(share(800, 2200, 1200, 2600), 0.01) << "inside the edges";
    EXPECT_EQ(Pcl5RasterCount(job.Bytes(), "SV22,"), 1u) << "the pen selects its pattern";
  }
}

// In the colour modes the printer reads a tile's indices through the
// palette in force when it paints: a pen's tile and a brush's tile of other
// colours, defined one after the other into the same palette, each paint in
// their own colours, the fill black and the edge gray.
TEST(GPcl5ePatternPaint, PenAndBrushTilesKeepTheirColoursInTheColourModes) {
  // A tile of 1-bits only, its palette white and the gray given.
  const auto tile = [](uint8_t one) {
    GRGBColor white(255, 255, 255, 255), gray(one, one, one, 255);
    return rastertest::MakeBitmap(1, 8, 8, rastertest::Bytes(8, 0xFF), 1,
                                  new GPaletteTable(std::vector<GColor*>{&white, &gray}));
  };
  for (int colourMode : {1, 0}) {
    SCOPED_TRACE(colourMode);
    Pcl5JobDriver job;
    // Colour printed in colour (mode 1), or as gray (mode 0) on a printer
    // that takes gray colours (colour device 0), which a print side says
    // (it hands the job no context).
    qvtest::Pcl5PrintSide side;
    if (colourMode == 0) {
      side.SetColourDevice(0);
      job.instance = &side;
    }
    job.extraJobSettings.push_back(qvtest::Value(GFeatureIds::kPrintColorAsGray, colourMode == 1 ? 0 : 1));
    const qvtest::GrayPage page = Pcl5RasterJobPage(job, "pen-and-brush-tiles", [&](Pcl5JobDriver& j) {
      auto* bundle = new GGraphicBundle;
      bundle->SetPen(new GPen(200, new qvtest::TilePaint(tile(160), 0, 1), nullptr));
      bundle->SetBrush(new GBrush(new qvtest::TilePaint(tile(0), 0, 1), nullptr));
      EXPECT_EQ(j.Draw(new GRectangleGraphic(GRect(600, 600, 1400, 1400), bundle, nullptr)), 0);
    });
    ASSERT_GT(page.width, 0);
    const auto mean = [&](int x0, int y0, int x1, int y1) {
      long sum = 0, all = 0;
      for (int y = y0 + kPcl5RasterOrigin.y; y < y1 + kPcl5RasterOrigin.y; ++y)
        for (int x = x0 + kPcl5RasterOrigin.x; x < x1 + kPcl5RasterOrigin.x; ++x, ++all) sum += page.At(x, y);
      return static_cast<int>(sum / all);
    };
    EXPECT_NEAR(mean(800, 800, 1200, 1200), 0, 12) << "the fill";
    EXPECT_NEAR(mean(520, 800, 580, 1200), 160, 12) << "the edge outside the fill";
  }
}

// ---- Pattern tiles at their size ----

namespace {

// The first user-defined pattern a job downloads: its format, bits a
// pixel, width, height and stated resolution (0 for none).
struct Pcl5PatternHeader {
  int format = -1;
  int bits = 0;
  int width = 0;
  int height = 0;
  int resolution = 0;
};

Pcl5PatternHeader Pcl5FirstTilePattern(const std::string& bytes) {
  Pcl5PatternHeader found;
  for (size_t at = bytes.find("\x1b*c"); at != std::string::npos; at = bytes.find("\x1b*c", at + 1)) {
    size_t end = at + 3;
    while (end < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[end])) != 0) ++end;
    if (end == at + 3 || end >= bytes.size() || bytes[end] != 'W' || end + 8 >= bytes.size()) continue;
    const auto byte = [&](size_t i) { return static_cast<int>(static_cast<unsigned char>(bytes[end + 1 + i])); };
    if ((byte(0) != 1 && byte(0) != 20) || byte(1) != 0) continue;
    found.format = byte(0);
    found.bits = byte(2);
    found.height = byte(4) << 8 | byte(5);
    found.width = byte(6) << 8 | byte(7);
    if (found.format == 20 && end + 12 < bytes.size()) found.resolution = byte(8) << 8 | byte(9);
    return found;
  }
  return found;
}

// The smallest period (up to most dots) that the dark dots of a run of
// samples repeat with: 0 when the run is all dark or all light, -1 when
// they repeat with none.
int Pcl5DarkPeriod(const std::function<bool(int)>& dark, int from, int to, int most) {
  int count = 0;
  for (int i = from; i < to; ++i) count += dark(i) ? 1 : 0;
  if (count == 0 || count == to - from) return 0;
  for (int period = 1; period <= most; ++period) {
    bool repeats = true;
    for (int i = from; i + period < to && repeats; ++i) repeats = dark(i) == dark(i + period);
    if (repeats) return period;
  }
  return -1;
}

struct Pcl5TileSizeCase {
  const char* name;
  int16_t resolution;  // the job's
  uint32_t colour0;    // 0xRRGGBB of the tile's 0 bits
  uint32_t colour1;    // and of its 1 bits
  int scaled;
  int format;       // the pattern format the brush's tile goes as
  int fillDots;     // the dots a tile pixel prints across at 600 dpi in a fill
  int penDots;      // and in a pen's line
  int inkGray;      // the gray the tile's dark pixels print
};

class GPcl5eTileSize : public ::testing::TestWithParam<Pcl5TileSizeCase> {};

// In the colour modes a tile of one colour on white goes as a one-bit
// pattern at the job's resolution (format 20), its 1 bits printing the
// pen's or the foreground's colour: a brush's fill and a wide pen's edge
// repeat it every tile width, a scaled tile four times that at 600 dpi. A
// tile of two colours besides white has no such pattern (a pattern of
// palette indices, format 1, the printer draws at 300 dpi, twice its
// width): it goes as a stencil of each colour, the fill and the pen's
// edge drawn once with each, at its width. In a job at 300 dpi format 1
// is the tile's size, and every tile goes so.
TEST_P(GPcl5eTileSize, ATilePrintsAtItsSizeInItsColour) {
  const Pcl5TileSizeCase& c = GetParam();
  // 8 x 8 pixels: a square of 2 x 2 pixels of 1 bits in the corner.
  const rastertest::Bytes rows = {0xC0, 0xC0, 0, 0, 0, 0, 0, 0};
  const auto rgb = [](uint32_t v) {
    return GRGBColor(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v), 255);
  };
  GRGBColor zero = rgb(c.colour0), one = rgb(c.colour1);
  const GBitmap tile = rastertest::MakeBitmap(1, 8, 8, rows, 1, new GPaletteTable(std::vector<GColor*>{&zero, &one}));
  // Device dots at the job's resolution from 600-dpi ones.
  const int k = 600 / c.resolution;
  const auto at = [k](int x0, int y0, int x1, int y1) {
    return GRect(static_cast<int16_t>(x0 / k), static_cast<int16_t>(y0 / k), static_cast<int16_t>(x1 / k),
                 static_cast<int16_t>(y1 / k));
  };
  Pcl5JobDriver job;
  job.extraJobSettings.push_back(qvtest::Value(GFeatureIds::kPrintColorAsGray, 0));
  const qvtest::GrayPage page = Pcl5RasterJobPage(
      job, c.name,
      [&](Pcl5JobDriver& j) {
        auto* brush = new GGraphicBundle;
        brush->SetPen(new GNoPen(nullptr));
        brush->SetBrush(new GBrush(new qvtest::TilePaint(tile, c.scaled, 1), nullptr));
        EXPECT_EQ(j.Draw(new GRectangleGraphic(at(600, 600, 1800, 1400), brush, nullptr)), 0);
        auto* pen = new GGraphicBundle;
        pen->SetPen(new GPen(240 / k, new qvtest::TilePaint(tile, c.scaled, 1), nullptr));
        pen->SetBrush(new GNoBrush(nullptr));
        EXPECT_EQ(j.Draw(new GRectangleGraphic(at(600, 2000, 1800, 3000), pen, nullptr)), 0);
      },
      nullptr, c.resolution);
  ASSERT_GT(page.width, 0);

  const Pcl5PatternHeader header = Pcl5FirstTilePattern(job.Bytes());
  EXPECT_EQ(header.format, c.format);
  const int factor = c.scaled != 0 ? c.resolution / 150 : 1;
  EXPECT_EQ(header.width, 8 * factor);
  EXPECT_EQ(header.height, 8 * factor);
  if (c.format == 20) {
    EXPECT_EQ(header.bits, 1);
    EXPECT_EQ(header.resolution, c.resolution);
  }

  // The fill (above y 1800 of the sheet at 600 dpi) and the pen's frame
  // (below it), each found as the box of its dark dots; read along rows
  // and down columns inside the fill and inside the frame's top edge.
  const auto box = [&](int y0, int y1) {
    int left = page.width, top = y1, right = -1, bottom = -1;
    for (int y = y0; y < y1 && y < page.height; ++y)
      for (int x = 0; x < page.width; ++x)
        if (page.Dark(x, y)) {
          left = std::min(left, x), top = std::min(top, y);
          right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
        }
    return GRect(static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                 static_cast<int16_t>(bottom));
  };
  const GRect fill = box(0, 1800), frame = box(1800, 4000);
  ASSERT_GT(fill.Width(), 600);
  ASSERT_GT(frame.Width(), 600);
  const std::pair<GRect, int> areas[] = {
      {GRect(static_cast<int16_t>(fill.left + 40), static_cast<int16_t>(fill.top + 40),
             static_cast<int16_t>(fill.right - 40), static_cast<int16_t>(fill.bottom - 40)),
       8 * c.fillDots},
      {GRect(static_cast<int16_t>(frame.left + 200), static_cast<int16_t>(frame.top + 10),
             static_cast<int16_t>(frame.right - 200), static_cast<int16_t>(frame.top + 100)),
       8 * c.penDots}};
  for (const auto& [area, period] : areas) {
    SCOPED_TRACE(area.top);
    int rowsRead = 0, columnsRead = 0;
    for (int y = area.top; y < area.top + period; ++y) {
      const int p = Pcl5DarkPeriod([&](int x) { return page.Dark(x, y); }, area.left, area.right, 64);
      if (p == 0) continue;
      EXPECT_EQ(p, period) << "across, at y " << y;
      ++rowsRead;
    }
    for (int x = area.left; x < area.left + period; ++x) {
      const int p = Pcl5DarkPeriod([&](int y) { return page.Dark(x, y); }, area.top, area.bottom, 64);
      if (p == 0) continue;
      EXPECT_EQ(p, period) << "down, at x " << x;
      ++columnsRead;
    }
    EXPECT_GT(rowsRead, 0);
    EXPECT_GT(columnsRead, 0);
    // The dark dots print the tile's colour.
    long sum = 0, dark = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x)
        if (page.Dark(x, y)) sum += page.At(x, y), ++dark;
    ASSERT_GT(dark, 0);
    EXPECT_NEAR(sum / dark, c.inkGray, 12);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tiles, GPcl5eTileSize,
    ::testing::Values(Pcl5TileSizeCase{"RedOnWhite", 600, 0xFFFFFF, 0xC02020, 0, 20, 1, 1, 100},
                      Pcl5TileSizeCase{"WhiteOnBlue", 600, 0x2040C0, 0xFFFFFF, 0, 20, 1, 1, 68},
                      Pcl5TileSizeCase{"ScaledBlackOnWhite", 600, 0xFFFFFF, 0x000000, 1, 20, 4, 4, 0},
                      Pcl5TileSizeCase{"TwoColours", 600, 0xA0A0A0, 0x000000, 0, 20, 1, 1, 0},
                      Pcl5TileSizeCase{"RedOnWhiteAt300Dpi", 300, 0xFFFFFF, 0xC02020, 0, 1, 2, 2, 100}),
    [](const ::testing::TestParamInfo<Pcl5TileSizeCase>& info) { return std::string(info.param.name); });

// In a job whose colours print as grays (colour mode 0) a colour whose
// gray is white prints white: a pen's tile of it and black is a tile of
// one colour on white, one stencil at the job's resolution, whose 0 bits
// an opaque operation prints white over a black ground. Taken as a second
// colour, its stencil under the transparency the two passes need would
// leave the ground black there.
TEST(GPcl5ePatternPaint, AColourThatPrintsWhiteInGraysIsTheTilesWhite) {
  const rastertest::Bytes rows = {0xC0, 0xC0, 0, 0, 0, 0, 0, 0};
  // Green, which a conversion that takes green alone prints white.
  GRGBColor green(0, 255, 0, 255), black(0, 0, 0, 255);
  const GBitmap tile =
      rastertest::MakeBitmap(1, 8, 8, rows, 1, new GPaletteTable(std::vector<GColor*>{&green, &black}));
  Pcl5JobDriver job;
  qvtest::Pcl5PrintSide side;
  side.UseWeightedGray(1, 0, 2, 0);
  side.SetColourDevice(0);
  job.instance = &side;
  job.context = &side;
  job.extraJobSettings.push_back(qvtest::Value(GFeatureIds::kPrintColorAsGray, 1));
  const qvtest::GrayPage page = Pcl5RasterJobPage(job, "near-white-tile", [&](Pcl5JobDriver& j) {
    auto* ground = new GGraphicBundle;
    ground->SetPen(new GNoPen(nullptr));
    ground->SetBrush(new GBrush(qvtest::Pcl5Paint(0, 0, 0), nullptr));
    EXPECT_EQ(j.Draw(new GRectangleGraphic(GRect(500, 500, 1900, 900), ground, nullptr)), 0);
    auto* pen = new GGraphicBundle;
    pen->SetPen(new GPen(240, new qvtest::TilePaint(tile, 0, 1), nullptr));
    pen->SetBrush(new GNoBrush(nullptr));
    pen->SetRasterOperation(new GRasterOperation(0xB0FC, kRopExtended, nullptr));
    EXPECT_EQ(j.Draw(new GRectangleGraphic(GRect(600, 700, 1800, 1600), pen, nullptr)), 0);
  });
  ASSERT_GT(page.width, 0);
  const Pcl5PatternHeader header = Pcl5FirstTilePattern(job.Bytes());
  EXPECT_EQ(header.format, 20);
  EXPECT_EQ(Pcl5RasterCount(job.Bytes(), "SV22,"), 1u) << "one stencil";
  // The pen's top edge over the ground: 60 of the tile's 64 pixels white.
  size_t light = 0, all = 0;
  for (int y = 680 + kPcl5RasterOrigin.y; y < 720 + kPcl5RasterOrigin.y; ++y)
    for (int x = 800 + kPcl5RasterOrigin.x; x < 1600 + kPcl5RasterOrigin.x; ++x, ++all) light += page.Dark(x, y) ? 0 : 1;
  EXPECT_NEAR(static_cast<double>(light) / static_cast<double>(all), 60.0 / 64, 0.05);
}

}  // namespace

// ---- The dither on turned pages ----

// A gray image dithered by the generator prints the same dots of the
// sheet whichever way the page is turned (portrait, landscape, and each
// upside down: manual duplex backs, letterhead in duplex): the printer
// turns the rows with the page, so the matrix is laid turned with it.
// Read at 600 dpi, dot for dot, where each turned page's image covers the
// upright page's.
TEST(GPcl5eRaster, AGrayImageCarriesTheSameDotsOnEveryTurnOfThePage) {
  const std::string interpreter = qvtest::PclInterpreter();
  if (!qvtest::HaveJudge(!interpreter.empty(), qvtest::kNoInterpreter)) return;
  constexpr int16_t kSide = 64;
  const GBitmap gray = rastertest::MakeBitmap(8, kSide, kSide, rastertest::Bytes(kSide * kSide, 200));
  const int16_t turns[] = {0, 90, 180, 270};
  Pcl5JobDriver job;
  qvtest::Pcl5PrintSide side;
  job.instance = &side;
  job.context = &side;
  ASSERT_EQ(job.StartDocument(), 0);
  for (int16_t turn : turns) {
    Pcl5PageSpec spec;
    spec.orientation = turn;
    ASSERT_EQ(job.StartPage(spec), 0);
    EXPECT_EQ(job.Draw(new GRasterGraphic(gray, new GGraphicBundle, GRect(0, 0, kSide, kSide),
                                          GRect(600, 600, 3600, 3600), GBitmap())),
              0);
    ASSERT_EQ(job.EndPage(), 0);
  }
  ASSERT_EQ(job.EndDocument(), 0);
  const std::string& bytes = job.Bytes();
  for (const char* orientation : {"\x1b&l1O", "\x1b&l2O", "\x1b&l3O"})
    EXPECT_NE(bytes.find(orientation), std::string::npos) << "the page turned by the printer";
  const qvtest::RenderedJob rendered = qvtest::RenderPcl(interpreter, bytes, "dither-on-turned-pages", 600);
  EXPECT_EQ(rendered.errors, "");
  ASSERT_EQ(rendered.pages.size(), std::size(turns));
  // The image's area on each sheet: the box of its dark dots.
  const auto box = [](const qvtest::GrayPage& page) {
    GRect r(32767, 32767, -1, -1);
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x)
        if (page.Dark(x, y))
          r = GRect(std::min<int16_t>(r.left, x), std::min<int16_t>(r.top, y), std::max<int16_t>(r.right, x + 1),
                    std::max<int16_t>(r.bottom, y + 1));
    return r;
  };
  const qvtest::GrayPage& upright = rendered.pages[0];
  const GRect uprightBox = box(upright);
  for (size_t i = 1; i < std::size(turns); ++i) {
    SCOPED_TRACE(turns[i]);
    const qvtest::GrayPage& turned = rendered.pages[i];
    ASSERT_EQ(turned.width, upright.width);
    const GRect turnedBox = box(turned);
    // Both inside, past a matrix's width from the edges.
    const GRect common(static_cast<int16_t>(std::max(uprightBox.left, turnedBox.left) + 32),
                       static_cast<int16_t>(std::max(uprightBox.top, turnedBox.top) + 32),
                       static_cast<int16_t>(std::min(uprightBox.right, turnedBox.right) - 32),
                       static_cast<int16_t>(std::min(uprightBox.bottom, turnedBox.bottom) - 32));
    ASSERT_GT(common.Width(), 200);
    ASSERT_GT(common.Height(), 200);
    size_t differ = 0, dark = 0;
    for (int y = common.top; y < common.bottom; ++y) {
      for (int x = common.left; x < common.right; ++x) {
        differ += upright.Dark(x, y) != turned.Dark(x, y) ? 1 : 0;
        dark += turned.Dark(x, y) ? 1 : 0;
      }
    }
    EXPECT_GT(dark, 0u);
    EXPECT_EQ(differ, 0u) << "dots that differ from the upright page's, of " << common.Width() * common.Height();
  }
}
