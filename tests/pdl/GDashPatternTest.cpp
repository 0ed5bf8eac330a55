// The dash pattern the generators send for a dashed pen: its lengths as
// lengths, a solid line for a pattern of nothing, and the phase a unit
// ahead of the pen's offset within the pattern's period (twice the lengths
// for an odd pattern, which the languages run twice over).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/GPen.h"
#include "pdl/GDashPattern.h"

namespace {

// The pattern of a pen of the lengths (none: a pen without an array) and
// the offset.
GDashPattern PatternOf(const std::vector<int16_t>& lengths, int16_t offset) {
  int16_t* dashes = lengths.empty() ? nullptr : new int16_t[lengths.size()];  // the pen's own
  std::copy(lengths.begin(), lengths.end(), dashes);
  const GDashedPen pen(dashes, static_cast<uint32_t>(lengths.size()), 10, nullptr, offset, nullptr);
  return GDashPattern(&pen);
}

TEST(GDashPatternTest, LengthsAndPhaseAsTheLanguagesTakeThem) {
  struct Case {
    const char* what;
    std::vector<int16_t> dashes;
    int16_t offset;
    std::vector<int32_t> lengths;  // empty: a solid line
    int32_t phase;
  };
  const Case cases[] = {
      {"a pattern from its start", {185, 181}, 0, {185, 181}, 1},
      {"an offset within the period", {30, 10}, 5, {30, 10}, 6},
      {"an offset at the period's last unit wraps", {30, 10}, 39, {30, 10}, 0},
      {"an offset past the period", {30, 10}, 85, {30, 10}, 6},
      {"a negative offset counts back from the end", {30, 10}, -3, {30, 10}, 38},
      {"an odd pattern runs twice over", {30, 10, 20}, 70, {30, 10, 20}, 71},
      {"negative lengths by their size", {-300, 300, -32768}, 0, {300, 300, 32767}, 1},
      {"all lengths 0", {0, 0}, 4, {}, 0},
      {"no lengths", {}, 0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GDashPattern pattern = PatternOf(c.dashes, c.offset);
    EXPECT_EQ(pattern.Lengths(), c.lengths);
    EXPECT_EQ(pattern.Solid(), c.lengths.empty());
    EXPECT_EQ(pattern.Phase(), c.phase);
  }
  EXPECT_TRUE(GDashPattern(nullptr).Solid());
}

// For a language whose line patterns have no phase (GL/2's user line
// types start with a dash): one period as it runs from the phase, so that
// the dashes fall where the phase puts them in the other languages.
TEST(GDashPatternTest, LengthsFromThePhaseStartWithADash) {
  struct Case {
    const char* what;
    std::vector<int16_t> dashes;
    int16_t offset;
    std::vector<int32_t> fromPhase;
  };
  const Case cases[] = {
      // A dash the phase cuts ends the period, no gap of no length after
      // it: the pattern runs it on into its rest as one dash, where a gap
      // of nothing would end both parts with caps.
      {"a unit into the first dash", {212, 279}, 0, {211, 279, 1}},
      {"at the start of the second dash", {30, 10, 20, 5}, 39, {20, 5, 30, 10}},
      {"within a gap: an empty dash first", {30, 10}, 34, {0, 5, 30, 5}},
      {"at the start of a gap", {30, 10, 20, 5}, 29, {0, 10, 20, 5, 30, 0}},
      {"an odd pattern over its whole period", {30, 10, 20}, 0, {29, 10, 20, 30, 10, 20, 1}},
      {"within the second dash", {30, 10, 20, 5}, 44, {15, 5, 30, 10, 5}},
      {"a dash of nothing at the phase", {0, 10, 30, 10}, -1, {0, 10, 30, 10}},
      {"a solid line", {0, 0}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GDashPattern pattern = PatternOf(c.dashes, c.offset);
    EXPECT_EQ(pattern.LengthsFromPhase(), c.fromPhase);
  }
}

// For a language whose phase is a 16-bit count: a phase past it starts
// the lengths at a later dash, the rest of the phase within them.
TEST(GDashPatternTest, APhasePastTheMostStartsTheLengthsAtALaterDash) {
  struct Case {
    const char* what;
    std::vector<int16_t> dashes;
    int16_t offset;
    std::vector<int32_t> lengths;
    int32_t phase;
  };
  const Case cases[] = {
      {"a phase within the most: the lengths as they are", {30, 10}, 5, {30, 10}, 6},
      {"an odd pattern's second half, past the most", {600, 32767, 32767}, -700,
       {32767, 32767, 600, 32767, 32767, 600}, 131569 - 2 * (600 + 32767)},
      {"an even pattern past the most", {32767, 32767, 100, 32767}, -10, {100, 32767, 32767, 32767}, 98392 - 65534},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GDashPattern pattern = PatternOf(c.dashes, c.offset);
    int32_t phase = -1;
    EXPECT_EQ(pattern.LengthsWithPhaseAtMost(0xFFFF, &phase), c.lengths);
    EXPECT_EQ(phase, c.phase);
    EXPECT_LE(phase, 0xFFFF);
  }
}

// A pen read from a damaged spool file may carry as many lengths as the
// file has room for: their sum outgrows 32 bits, and the pattern still
// gives every length, a total held at the largest and a phase within it.
TEST(GDashPatternTest, APatternLongerThanThirtyTwoBitsStaysBounded) {
  constexpr uint32_t kCount = 70001;  // odd: the period is twice the sum
  for (int16_t offset : {int16_t{0}, int16_t{-5}}) {
    SCOPED_TRACE(offset);
    auto* dashes = new int16_t[kCount];  // the pen's own
    std::fill(dashes, dashes + kCount, int16_t{32767});
    const GDashedPen pen(dashes, kCount, 10, nullptr, offset, nullptr);
    const GDashPattern pattern(&pen);
    EXPECT_EQ(pattern.Lengths().size(), kCount);
    EXPECT_EQ(pattern.Total(), INT32_MAX);
    EXPECT_GE(pattern.Phase(), 0);
    if (offset == 0) {
      EXPECT_EQ(pattern.Phase(), 1);
    }
  }
}

}  // namespace
