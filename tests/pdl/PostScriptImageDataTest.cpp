// The PostScript job's image data in each form the printer takes: as
// hexadecimal, as ASCII85 with run-length rows, as bytes under the tagged
// binary protocol (plain or run-length); a colour photograph goes as
// run-length rows too, never as the DCT stream the procset also knows.
// Ghostscript renders every form, and the pages equal the hexadecimal
// job's exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "graphics/GBitmap.h"
#include "graphics/GRasterGraphic.h"
#include "support/shared/JobDriver.h"

namespace postscript_image_data {

using qvtest::JobDriver;
using qvtest::JobPage;
using qvtest::PdlLanguage;

constexpr int kDpi = 100;

// A w x h bitmap of 24 bits, each pixel's three bytes (blue, green, red)
// set by fill(x, y, pixel).
template <typename Fill>
GBitmap Bitmap24(int16_t w, int16_t h, Fill fill) {
  GBitmapDescription d;
  d.bounds = GRect(0, 0, w, h);
  d.bitsPerPixel = 24;
  d.rowAlignment = 1;
  d.dataLength = w * h * 3;
  d.data = new uint8_t[d.dataLength];
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) fill(x, y, d.data + (y * w + x) * 3);
  return GBitmap(d);
}

// A 24-bit picture of smooth light and shade: a photograph to the
// generator.
GBitmap Photo() {
  constexpr int16_t w = 160, h = 120;
  return Bitmap24(w, h, [](int x, int y, uint8_t* p) {
    p[0] = static_cast<uint8_t>(128 + 100 * std::sin(x / 17.0 + y / 23.0));  // blue
    p[1] = static_cast<uint8_t>(y * 255 / (h - 1));                          // green
    p[2] = static_cast<uint8_t>(x * 255 / (w - 1));                          // red
  });
}

// A 24-bit chart: one-pixel stripes of black and a colour, sharp edges
// that any loss would show.
GBitmap Chart() {
  constexpr int16_t h = 48;
  return Bitmap24(64, h, [](int x, int y, uint8_t* p) {
    const bool ink = (x + (y / 8)) % 2 == 0;
    p[0] = ink ? 0 : 250;
    p[1] = ink ? 0 : 240;
    p[2] = ink ? 0 : (y < h / 2 ? 255 : 20);
  });
}

const GRect kPhotoBox(600, 600, 2200, 1800);
const GRect kChartBox(2600, 600, 3880, 1560);

struct Form {
  const char* name;
  std::vector<std::pair<int32_t, int16_t>> settings;
  // The (compression, decoder) pairs of the job's image blocks: compression
  // 0 none, 1 run-length, 2 DCT; decoder 0 bytes, 1 hexadecimal, 2 ASCII85.
  std::set<std::pair<int, int>> blocks;
};

// The compression and decoder of every image block header, a line of its
// own: "start height compression decoder AQ". Binary image data may hold
// the letters "AQ" anywhere, so only a whole line of four integers and the
// operator counts.
std::set<std::pair<int, int>> BlockForms(const std::string& job) {
  std::set<std::pair<int, int>> forms;
  for (size_t at = job.find("AQ"); at != std::string::npos; at = job.find("AQ", at + 2)) {
    if (at + 2 < job.size() && job[at + 2] != '\r' && job[at + 2] != '\n') continue;
    const size_t lineStart = job.rfind('\n', at);
    const size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
    std::istringstream line(job.substr(from, at - from));
    std::vector<long> numbers;
    std::string word;
    bool integers = true;
    while (line >> word) {
      char* end = nullptr;
      numbers.push_back(std::strtol(word.c_str(), &end, 10));
      integers = integers && *end == '\0';
    }
    if (integers && numbers.size() == 4)
      forms.insert({static_cast<int>(numbers[2]), static_cast<int>(numbers[3])});
  }
  return forms;
}

std::string Print(const Form& form) {
  JobDriver job(PdlLanguage::kPostScript);
  job.SetJobValue(GFeatureIds::kPrintColorAsGray, 0);
  for (const auto& [id, value] : form.settings) job.SetJobValue(id, value);
  EXPECT_EQ(job.PrintDocument({JobPage{}},
                              [](size_t) -> std::vector<GCommand*> {
                                return {new GRasterGraphic(Photo(), new GGraphicBundle, GRect(0, 0, 160, 120),
                                                           kPhotoBox, GBitmap()),
                                        new GRasterGraphic(Chart(), new GGraphicBundle, GRect(0, 0, 64, 48), kChartBox,
                                                           GBitmap())};
                              }),
            0);
  return job.LastJobBytes();
}

struct Difference {
  long total = 0;
  int most = 0;
  long count = 0;
  double Mean() const { return count == 0 ? 0.0 : static_cast<double>(total) / count; }
};

Difference Compare(const qvtest::GrayPage& a, const qvtest::GrayPage& b, const JobPage& sheet, const GRect& box) {
  Difference d;
  for (int y = box.top; y < box.bottom; y += 600 / kDpi)
    for (int x = box.left; x < box.right; x += 600 / kDpi) {
      const int diff =
          std::abs(JobDriver::Sample(a, sheet, kDpi, x, y) - JobDriver::Sample(b, sheet, kDpi, x, y));
      d.total += diff;
      d.most = std::max(d.most, diff);
      ++d.count;
    }
  return d;
}

TEST(PostScriptImageDataTest, EveryFormOfImageDataRendersAsTheHexadecimalJobDoes) {
  using namespace GFeatureIds;
  const Form hexadecimal{"Hexadecimal", {{kPsAscii85, 0}}, {{0, 1}}};
  const Form forms[] = {
      {"Ascii85RunLength", {{kPsAscii85, 1}}, {{1, 2}}},
      {"BinaryUncompressed", {{kPsBinaryTransferOff, 0}, {kPsAscii85, 0}}, {{0, 0}}},
      {"BinaryRunLength", {{kPsBinaryTransferOff, 0}, {kPsAscii85, 1}}, {{1, 0}}},
      // Any non-zero value compresses; only 1 asks for ASCII85.
      {"HexadecimalRunLength", {{kPsAscii85, 2}}, {{1, 1}}},
  };
  const JobPage sheet;
  const std::string reference = Print(hexadecimal);
  EXPECT_EQ(BlockForms(reference), hexadecimal.blocks);
  const qvtest::RenderedJob expected = qvtest::RenderPostScriptJob(reference, "image_data_hex", kDpi);
  ASSERT_EQ(expected.pages.size(), 1u);
  // The reference shows both images.
  EXPECT_LT(JobDriver::Sample(expected.pages[0], sheet, kDpi, 2200 - 30, 1800 - 30), 250) << "the photo's corner";
  EXPECT_EQ(JobDriver::Sample(expected.pages[0], sheet, kDpi, 2200 + 30, 1800 + 30), 255) << "beyond the photo";
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    const std::string bytes = Print(form);
    EXPECT_EQ(BlockForms(bytes), form.blocks);
    const qvtest::RenderedJob rendered =
        qvtest::RenderPostScriptJob(bytes, std::string("image_data_") + form.name, kDpi);
    ASSERT_EQ(rendered.pages.size(), 1u);
    const Difference chart = Compare(rendered.pages[0], expected.pages[0], sheet, kChartBox);
    EXPECT_EQ(chart.most, 0) << "the chart is coded without loss";
    const Difference photo = Compare(rendered.pages[0], expected.pages[0], sheet, kPhotoBox);
    EXPECT_EQ(photo.most, 0) << "the photograph is coded without loss";
  }
}

// A gray job dithers its images to ink dots: compressed, they go as
// run-length rows and print as the hexadecimal job does.
TEST(PostScriptImageDataTest, AGrayJobsCompressedPhotographGoesAsRunLengthRows) {
  using namespace GFeatureIds;
  const JobPage sheet;
  auto print = [](int16_t ascii85) {
    JobDriver job(PdlLanguage::kPostScript);
    job.SetJobValue(kPrintColorAsGray, 1);
    job.SetJobValue(kPsAscii85, ascii85);
    EXPECT_EQ(job.PrintDocument({JobPage{}},
                                [](size_t) -> std::vector<GCommand*> {
                                  return {new GRasterGraphic(Photo(), new GGraphicBundle, GRect(0, 0, 160, 120),
                                                             kPhotoBox, GBitmap())};
                                }),
              0);
    return job.LastJobBytes();
  };
  const std::string hex = print(0);
  const std::string compressed = print(1);
  EXPECT_EQ(BlockForms(compressed), (std::set<std::pair<int, int>>{{1, 2}}));
  const qvtest::RenderedJob a = qvtest::RenderPostScriptJob(hex, "image_data_gray_hex", kDpi);
  const qvtest::RenderedJob b = qvtest::RenderPostScriptJob(compressed, "image_data_gray_a85", kDpi);
  ASSERT_EQ(a.pages.size(), 1u);
  ASSERT_EQ(b.pages.size(), 1u);
  EXPECT_EQ(Compare(a.pages[0], b.pages[0], sheet, kPhotoBox).most, 0);
}

}  // namespace postscript_image_data
