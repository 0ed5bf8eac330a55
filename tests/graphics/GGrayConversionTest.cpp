// The RGB-to-gray functions: worked values, the loaders' length checks, and
// every function over a grid of colours against the same formulas computed
// by Python.
#include "graphics/GGrayConversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/shared/PythonJudge.h"

namespace {

struct Rgb {
  uint8_t r, g, b;
};

// The grid: every 17th level and a few near the ends.
std::vector<Rgb> Grid() {
  // Sixteen levels from 0 to 255 in steps of 17 (255 is 15 × 17, so white is among them), then six
  // more near black, the middle and white: 22 levels and 22³ = 10648 colours.
  std::vector<uint8_t> levels;
  for (int v = 0; v <= 255; v += 17) levels.push_back(static_cast<uint8_t>(v));
  for (int v : {1, 2, 127, 128, 253, 254}) levels.push_back(static_cast<uint8_t>(v));
  std::vector<Rgb> grid;
  for (uint8_t r : levels)
    for (uint8_t g : levels)
      for (uint8_t b : levels) grid.push_back({r, g, b});
  return grid;
}

// Writes the grid as a Python list of tuples; Python accepts the comma after the last tuple, so
// every entry is written the same way.
std::string GridAsPython(const std::vector<Rgb>& grid) {
  std::string text = "grid = [";
  for (const Rgb& c : grid)
    text += "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "),";
  return text + "]\n";
}

// Deterministic tables with every kind of byte.
std::vector<uint8_t> SampleTables() {
  // A fixed-seed generator: the uint32_t products wrap modulo 2^32 and each byte is bits 16 to 23
  // of the new state, so every run loads the same tables and Python is given exactly those bytes.
  std::vector<uint8_t> t(kGrayTablesSize);
  uint32_t x = 12345;
  for (uint8_t& v : t) {
    x = x * 1103515245u + 12345u;
    v = static_cast<uint8_t>(x >> 16);
  }
  return t;
}

// Runs the script (which prints one result per grid entry, in order) and
// compares with ours.
void ExpectPythonAgrees(const std::string& script, const std::vector<Rgb>& grid, GGrayFunction f) {
  std::string output;
  QV_NEED_JUDGE(qvtest::RunPython(script, &output), "python3 could not run the judge");
  const std::vector<std::string> lines = qvtest::Lines(output);
  // The script must print one line per grid entry; ASSERT_EQ leaves this helper at once, so lines
  // is never indexed past its end.
  ASSERT_EQ(lines.size(), grid.size());
  int mismatches = 0;
  for (size_t i = 0; i < grid.size(); ++i) {
    const int ours = f(grid[i].r, grid[i].g, grid[i].b);
    // Results are compared as decimal text, the way Python prints ints; because of the &&, the
    // count grows only on a difference, every difference is counted but only the first five are
    // reported, and the EXPECT_EQ below gives the total.
    if (std::to_string(ours) != lines[i] && ++mismatches <= 5)
      ADD_FAILURE() << "(" << int(grid[i].r) << "," << int(grid[i].g) << "," << int(grid[i].b) << "): ours " << ours
                    << ", python " << lines[i];
  }
  EXPECT_EQ(mismatches, 0);
}

// The weights 76 + 151 + 28 sum to 255, so white gives (255 × 255 + 255) / 256 = 255 and 255 × 257
// = 65535; mid gray gives (255 × 128 + 255) / 256 = 128, hence 128 × 257.
TEST(GGrayConversionTest, LuminanceWorkedValues) {
  struct Case {
    Rgb in;
    int want;
  };
  for (Case c : {Case{{255, 255, 255}, 65535}, Case{{0, 0, 0}, 0}, Case{{255, 0, 0}, 76 * 257},
                 Case{{0, 255, 0}, 151 * 257}, Case{{0, 0, 255}, 28 * 257}, Case{{128, 128, 128}, 128 * 257}})
    EXPECT_EQ(LuminanceGray(c.in.r, c.in.g, c.in.b), c.want) << int(c.in.r) << "," << int(c.in.g) << "," << int(c.in.b);
}

TEST(GGrayConversionTest, LuminanceAgreesWithPython) {
  const std::vector<Rgb> grid = Grid();
  // Python's // floors, which on these non-negative sums is C++ integer division, so both sides do
  // the same arithmetic.
  ExpectPythonAgrees(GridAsPython(grid) +
                         "for r, g, b in grid:\n"
                         "    print(((76 * r + 151 * g + 28 * b + 255) // 256) * 257)\n",
                     grid, &LuminanceGray);
}

// The descriptor is the shift, then the red, green and blue weights; the standard weights sum to
// 256, so white gives 255 × 256 >> 8 = 255.
TEST(GGrayConversionTest, WeightedGrayUsesTheLoadedShiftAndWeights) {
  const uint8_t standard[4] = {8, 77, 150, 29};
  ASSERT_EQ(LoadGrayWeights(standard, 4), 1);
  EXPECT_EQ(WeightedGray(255, 255, 255), 255);
  EXPECT_EQ(WeightedGray(0, 0, 0), 0);
  EXPECT_EQ(WeightedGray(255, 0, 0), (255 * 77) >> 8);
  // The shift is taken modulo 32.
  const uint8_t wrapped[4] = {32 + 1, 1, 0, 0};
  ASSERT_EQ(LoadGrayWeights(wrapped, 4), 1);
  EXPECT_EQ(WeightedGray(200, 9, 9), 100);
  // Weights a little over one never turn white into black.
  const uint8_t heavy[4] = {8, 80, 150, 30};
  ASSERT_EQ(LoadGrayWeights(heavy, 4), 1);
  // 255 × 260 >> 8 is 258, which as a byte would be 2; the expected 255 shows the result is held
  // at 255, while 200 × 260 >> 8 = 203 is below that and passes unchanged.
  EXPECT_EQ(WeightedGray(255, 255, 255), 255);
  EXPECT_EQ(WeightedGray(200, 200, 200), (200 * 260) >> 8);
}

TEST(GGrayConversionTest, WeightedGrayAgreesWithPython) {
  const std::vector<Rgb> grid = Grid();
  // Each descriptor keeps white at or below 255 (the second: 255 × 511 >> 10 = 127), so the Python
  // formula needs no cap here; 512 - 256 - 1 is 255.
  for (const std::vector<uint8_t>& d :
       {std::vector<uint8_t>{8, 77, 150, 29}, std::vector<uint8_t>{10, 255, 512 - 256 - 1, 1},
        std::vector<uint8_t>{2, 1, 2, 1}, std::vector<uint8_t>{0, 0, 1, 0}}) {
    // The shifts 8, 10, 2 and 0 all differ, so the trace names the failing descriptor.
    SCOPED_TRACE(int(d[0]));
    ASSERT_EQ(LoadGrayWeights(d.data(), 4), 1);
    ExpectPythonAgrees(GridAsPython(grid) + "d = [" + std::to_string(d[0]) + "," + std::to_string(d[1]) + "," +
                           std::to_string(d[2]) + "," + std::to_string(d[3]) +
                           "]\n"
                           "for r, g, b in grid:\n"
                           "    print((r * d[1] + g * d[2] + b * d[3]) >> (d[0] % 32))\n",
                       grid, &WeightedGray);
  }
}

TEST(GGrayConversionTest, TableGrayBlendsByColourfulness) {
  std::vector<uint8_t> t = SampleTables();
  // T4 all 0: the linear gray m itself.
  std::fill(t.begin() + 1024, t.end(), 0);
  ASSERT_EQ(LoadGrayTables(t.data(), kGrayTablesSize), 1);
  // T0, T1 and T2 are indexed by red, green and blue, and the sum is taken modulo 256; with k = 0
  // the blend is (255m + 255) / 256, which equals m for every m from 0 to 255.
  const int m = (t[10] + t[256 + 20] + t[512 + 30]) % 256;
  EXPECT_EQ(TableGray(10, 20, 30), m);
  // T4 all 255: the mapped gray, (T3[m] x 255 + 255) div 256.
  std::fill(t.begin() + 1024, t.end(), 255);
  ASSERT_EQ(LoadGrayTables(t.data(), kGrayTablesSize), 1);
  EXPECT_EQ(TableGray(10, 20, 30), (t[768 + m] * 255 + 255) / 256);
}

// s is half the sum of the pairwise differences, that is max minus min: (10, 20, 30) gives (10 +
// 20 + 10) / 2 = 20; then k = T4[s] weighs T3[m] against m out of 256.
TEST(GGrayConversionTest, TableGrayAgreesWithPython) {
  const std::vector<uint8_t> t = SampleTables();
  ASSERT_EQ(LoadGrayTables(t.data(), kGrayTablesSize), 1);
  std::string tables(reinterpret_cast<const char*>(t.data()), t.size());
  const std::vector<Rgb> grid = Grid();
  ExpectPythonAgrees(GridAsPython(grid) + "t = bytes.fromhex('" + qvtest::Hex(tables) +
                         "')\n"
                         "T0, T1, T2, T3, T4 = (t[i * 256:(i + 1) * 256] for i in range(5))\n"
                         "for r, g, b in grid:\n"
                         "    m = (T0[r] + T1[g] + T2[b]) % 256\n"
                         "    s = ((abs(g - b) + abs(b - r) + abs(r - g)) // 2) % 256\n"
                         "    k = T4[s]\n"
                         "    print(((T3[m] * k + (255 - k) * m + 255) // 256) % 256)\n",
                     grid, &TableGray);
}

// Weights {0, 1, 0, 0} give red unshifted, 9; had the refused {0, 0, 1, 0} been loaded, green's 8
// would show.
TEST(GGrayConversionTest, ShortOrMissingDescriptorsAreRefusedAndChangeNothing) {
  const uint8_t weights[4] = {0, 1, 0, 0};
  ASSERT_EQ(LoadGrayWeights(weights, 4), 1);
  EXPECT_EQ(WeightedGray(9, 8, 7), 9);
  const uint8_t other[4] = {0, 0, 1, 0};
  EXPECT_EQ(LoadGrayWeights(other, 3), 0);
  EXPECT_EQ(LoadGrayWeights(nullptr, 4), 0);
  EXPECT_EQ(WeightedGray(9, 8, 7), 9);

  std::vector<uint8_t> t(kGrayTablesSize, 0);
  ASSERT_EQ(LoadGrayTables(t.data(), kGrayTablesSize), 1);
  EXPECT_EQ(TableGray(200, 100, 50), 0);
  std::vector<uint8_t> other_tables(kGrayTablesSize, 7);
  // All-zero tables give 0 for (200, 100, 50); tables of 7 would give m = 21, k = 7 and (49 + 248
  // × 21 + 255) / 256 = 21, so a 0 here shows the short and null loads left the old tables.
  EXPECT_EQ(LoadGrayTables(other_tables.data(), kGrayTablesSize - 1), 0);
  EXPECT_EQ(LoadGrayTables(nullptr, kGrayTablesSize), 0);
  EXPECT_EQ(TableGray(200, 100, 50), 0);
}

// GGrayFunction holds plain function addresses, and the three functions are expected to have
// distinct ones.
TEST(GGrayConversionTest, TheFunctionsAreDistinguishableByIdentity) {
  GGrayFunction chosen = &LuminanceGray;
  EXPECT_EQ(chosen, &LuminanceGray);
  chosen = &WeightedGray;
  EXPECT_NE(chosen, &LuminanceGray);
  EXPECT_NE(static_cast<GGrayFunction>(&TableGray), &LuminanceGray);
}

}  // namespace

namespace {
// A gray function of its own that answers as LuminanceGray does (gray x
// 257) but is not it.
int DoubledByteGray(uint8_t red, uint8_t, uint8_t) { return red * 257; }
}  // namespace

// GrayByte is expected to weigh LuminanceGray, and a null function, at 30/59/11 percent: (6000 +
// 2360 + 990) / 100 = 93; WeightedGray's byte passes through as (255 × 40) >> 8 = 39; another
// function's gray × 257 answer, 23901, comes back as 93 and is not capped at 255.
TEST(GGrayConversionTest, GrayByteGivesEveryFunctionsEightBitGray) {
  const uint8_t weights[4] = {8, 0, 255, 0};
  ASSERT_EQ(LoadGrayWeights(weights, sizeof weights), 1);
  struct Case {
    const char* what;
    GGrayFunction function;
    uint8_t r, g, b;
    int want;
  } cases[] = {
      {"luminance by its weights", &LuminanceGray, 200, 40, 90, (30 * 200 + 59 * 40 + 11 * 90) / 100},
      {"no function as luminance", nullptr, 200, 40, 90, (30 * 200 + 59 * 40 + 11 * 90) / 100},
      {"luminance white", &LuminanceGray, 255, 255, 255, 255},
      {"weighted", &WeightedGray, 200, 40, 90, (255 * 40) >> 8},
      {"gray x 257 not cut to white", &DoubledByteGray, 93, 0, 0, 93},
      {"gray x 257 black", &DoubledByteGray, 0, 0, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GrayByte(c.function, c.r, c.g, c.b), c.want) << c.what;
}
