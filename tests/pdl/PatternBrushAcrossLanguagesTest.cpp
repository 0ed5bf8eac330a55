// Pattern brushes on one page each fill with their own tile, in every
// printer language: a light tile, a dark one and the light one again, one
// after the other, as the interpreters render the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/GBitmap.h"
#include "graphics/GBrush.h"
#include "graphics/GColor.h"
#include "graphics/GPaletteTable.h"
#include "graphics/GPen.h"
#include "graphics/GShapeGraphic.h"
#include "model/GGraphicBundle.h"
#include "support/shared/JobDriver.h"
#include "support/pdljudge/TilePaint.h"

namespace pattern_brush_across_languages {

using qvtest::JobDriver;
using qvtest::JobPage;
using qvtest::PdlLanguage;

constexpr int kPatternDpi = 600;

// An 8 x 8 tile of one bit a pixel whose 1-bits are black (its palette
// white, then black), the rows given.
GBitmap Tile(const std::vector<uint8_t>& rows) {
  GBitmapDescription d;
  d.bounds = GRect(0, 0, 8, 8);
  d.bitsPerPixel = 1;
  d.rowAlignment = 1;
  GRGBColor white(255, 255, 255, 0), black(0, 0, 0, 0);
  std::vector<GColor*> two = {&white, &black};
  d.palette = new GPaletteTable(two);
  d.dataLength = static_cast<uint32_t>(rows.size());
  d.data = new uint8_t[d.dataLength];
  std::copy(rows.begin(), rows.end(), d.data);
  return GBitmap(d);
}

// A quarter of the light tile is black, three quarters of the dark one.
const std::vector<uint8_t> kLight = {0xF0, 0xF0, 0xF0, 0xF0, 0x00, 0x00, 0x00, 0x00};
const std::vector<uint8_t> kDark = {0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0xF0, 0xF0, 0xF0};

struct Fill {
  const std::vector<uint8_t>* rows;
  int gray;  // the mean gray of the tile
};
const Fill kFills[] = {{&kLight, 191}, {&kDark, 64}, {&kLight, 191}};

GRect FillBox(size_t i) {
  const auto top = static_cast<int16_t>(300 + i * 900);
  return GRect(300, top, 1500, static_cast<int16_t>(top + 600));
}

class PatternBrushAcrossLanguagesTest : public ::testing::TestWithParam<PdlLanguage> {};

TEST_P(PatternBrushAcrossLanguagesTest, EachPatternBrushFillsWithItsOwnTile) {
  JobDriver job(GetParam());
  const JobPage sheet;
  ASSERT_EQ(job.PrintDocument({sheet},
                              [](size_t) {
                                std::vector<GCommand*> commands;
                                for (size_t i = 0; i < std::size(kFills); ++i) {
                                  auto* bundle = new GGraphicBundle;
                                  bundle->SetPen(new GNoPen(nullptr));
                                  bundle->SetBrush(
                                      new GBrush(new qvtest::TilePaint(Tile(*kFills[i].rows), 0, 1), nullptr));
                                  commands.push_back(new GRectangleGraphic(FillBox(i), bundle, nullptr));
                                }
                                return commands;
                              }),
            0);
  const qvtest::RenderedJob rendered = job.Render(job.LastJobBytes(), "pattern_brushes", kPatternDpi);
  ASSERT_EQ(rendered.pages.size(), 1u);
  for (size_t i = 0; i < std::size(kFills); ++i) {
    SCOPED_TRACE("fill " + std::to_string(i + 1));
    const GRect box = FillBox(i);
    long sum = 0, count = 0;
    for (int y = box.top + 100; y < box.bottom - 100; ++y)
      for (int x = box.left + 100; x < box.right - 100; ++x, ++count)
        sum += JobDriver::Sample(rendered.pages[0], sheet, kPatternDpi, x, y);
    EXPECT_NEAR(sum / count, kFills[i].gray, 16);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, PatternBrushAcrossLanguagesTest, ::testing::ValuesIn(qvtest::kAllLanguages),
                         [](const ::testing::TestParamInfo<PdlLanguage>& info) {
                           return std::string(qvtest::LanguageName(info.param));
                         });

}  // namespace pattern_brush_across_languages
