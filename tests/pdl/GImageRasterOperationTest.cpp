/*
 * Checks GImageRasterOperation against hand-written expectations. Ternary is compared bit by bit
 * with one lambda per three-operand code, over every page, image and brush byte drawn from five
 * samples. PaintOf is checked for the black and the white pixel of a two-colour image under each
 * pairing of a 16-bit code, a brush kind and a brush gray, and then for a coloured pixel mixed
 * channel by channel. ExpectPaint turns a gray into an RGB triple and compares the resulting kind
 * and, for colours, each channel with one gray.
 */
#include "pdl/GImageRasterOperation.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "graphics/GRasterOperationCodes.h"

namespace {

using Brush = GImageRasterOperation::Brush;
using Kind = GImageRasterOperation::Paint::Kind;

TEST(GImageRasterOperationTest, TernaryCodesCombinePageImageAndBrushBitByBit) {
  using namespace GRasterOperationCodes;
  struct Case {
    uint8_t code;
    // A plain function pointer: the lambdas in the table capture nothing, so each converts to it.
    uint8_t (*expected)(uint8_t d, uint8_t s, uint8_t p);
  };
  const Case cases[] = {
      {kSourceCopy, [](uint8_t, uint8_t s, uint8_t) { return s; }},
      {kPatternCopy, [](uint8_t, uint8_t, uint8_t p) { return p; }},
      {kLeaveThePage, [](uint8_t d, uint8_t, uint8_t) { return d; }},
      {kSourceAndPage, [](uint8_t d, uint8_t s, uint8_t) { return static_cast<uint8_t>(d & s); }},
      {0x22, [](uint8_t d, uint8_t s, uint8_t) { return static_cast<uint8_t>(d & ~s); }},
      {0x66, [](uint8_t d, uint8_t s, uint8_t) { return static_cast<uint8_t>(d ^ s); }},
      {0x33, [](uint8_t, uint8_t s, uint8_t) { return static_cast<uint8_t>(~s); }},
      {0xB8, [](uint8_t d, uint8_t s, uint8_t p) { return static_cast<uint8_t>((s & d) | (~s & p)); }},
      {0xE2, [](uint8_t d, uint8_t s, uint8_t p) { return static_cast<uint8_t>((s & p) | (~s & d)); }},
      {0xBA, [](uint8_t d, uint8_t s, uint8_t p) { return static_cast<uint8_t>(d | (p & ~s)); }},
      {kSourceOrPattern, [](uint8_t, uint8_t s, uint8_t p) { return static_cast<uint8_t>(s | p); }},
      {kSourceOrPage, [](uint8_t d, uint8_t s, uint8_t) { return static_cast<uint8_t>(s | d); }},
  };
  // 0x5A, 0xC3 and 0x80 mix set and clear bits, so every bit position meets both 0 and 1 in each
  // operand; that gives 125 triples per code.
  const uint8_t values[] = {0x00, 0xFF, 0x5A, 0xC3, 0x80};
  for (const Case& c : cases)
    for (uint8_t d : values)
      for (uint8_t s : values)
        for (uint8_t p : values)
          EXPECT_EQ(GImageRasterOperation::Ternary(c.code, d, s, p), c.expected(d, s, p))
              << std::hex << "code " << +c.code << " page " << +d << " image " << +s << " brush " << +p;
}

// What the black and the white pixels of an image paint: left as the page
// is, a colour (given as one gray), or the brush.
struct Expect {
  Kind kind;
  // -1 goes with the kinds other than kColour; it is compared only when the expected and the
  // actual kind are both kColour.
  int gray = -1;
};

void ExpectPaint(const GImageRasterOperation& operation, uint8_t pixel, const Expect& expected) {
  const uint8_t rgb[3] = {pixel, pixel, pixel};
  const GImageRasterOperation::Paint paint = operation.PaintOf(rgb);
  EXPECT_EQ(paint.kind, expected.kind) << "pixel " << +pixel;
  // Channels are compared only when both kinds are colours, so a kind mismatch fails once above
  // instead of adding three channel failures.
  if (expected.kind == Kind::kColour && paint.kind == Kind::kColour) {
    for (uint8_t c : paint.rgb) EXPECT_EQ(c, expected.gray) << "pixel " << +pixel;
  }
}

TEST(GImageRasterOperationTest, EachColourOfATwoColourImageLeavesThePagePaintsAColourOrTheBrush) {
  struct Case {
    const char* name;
    // The low byte is a ternary code as in the first test; the cases put 0xB0 in the high byte, or
    // 0xA0 for the transparent ones.
    uint16_t code;
    Brush brush;
    // Fills all three brush channels; the pattern and no-brush cases still pass a value, and the
    // no-brush case expects black whatever it is.
    uint8_t brushGray;
    Expect black;  // what the image's black pixels do
    Expect white;
  };
  const Expect leave{Kind::kLeave};
  const Expect brush{Kind::kBrush};
  const auto colour = [](int gray) { return Expect{Kind::kColour, gray}; };
  const Case cases[] = {
      {"copy", 0xB0CC, Brush::kColour, 128, colour(0), colour(255)},
      {"copy left by a page or a shape", 0xB0FC, Brush::kColour, 128, colour(0), colour(255)},
      {"transparent copy", 0xA0CC, Brush::kColour, 128, colour(0), leave},
      {"0x22 blackens where white", 0xB022, Brush::kColour, 128, leave, colour(0)},
      {"0x88 blackens where black", 0xB088, Brush::kColour, 128, colour(0), leave},
      {"0xB8 the brush where black", 0xB0B8, Brush::kColour, 128, colour(128), leave},
      {"0xE2 the brush where white", 0xB0E2, Brush::kColour, 128, leave, colour(128)},
      {"0xE2 transparent", 0xA0E2, Brush::kColour, 128, leave, leave},
      {"0xB8 under a white transparent brush", 0xA0B8, Brush::kColour, 255, leave, leave},
      // A gray merged into the page (0xBA) is white on white paper.
      {"0xBA a gray brush", 0xB0BA, Brush::kColour, 128, leave, leave},
      {"0xBA a white brush", 0xB0BA, Brush::kColour, 255, colour(255), leave},
      {"no brush counts as black", 0xB0B8, Brush::kNone, 200, colour(0), leave},
      {"0xB8 a pattern", 0xB0B8, Brush::kPattern, 0, brush, leave},
      {"0xE2 a pattern", 0xB0E2, Brush::kPattern, 0, leave, brush},
      {"0x88 ignores a pattern", 0xB088, Brush::kPattern, 0, colour(0), leave},
      {"inverted copy", 0xB033, Brush::kNone, 0, colour(255), colour(0)},
      // The page's inverse is taken on white paper.
      {"0x66 inverts white paper", 0xB066, Brush::kNone, 0, leave, colour(0)},
      {"leave the page", 0xB0AA, Brush::kColour, 0, leave, leave},
  };
  // Each case is checked at pixel 0 for the black expectation and at 255 for the white one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint8_t rgb[3] = {c.brushGray, c.brushGray, c.brushGray};
    const GImageRasterOperation operation(c.code, c.brush, rgb);
    ExpectPaint(operation, 0, c.black);
    ExpectPaint(operation, 255, c.white);
  }
}

TEST(GImageRasterOperationTest, ColoursAreCombinedChannelByChannel) {
  // A red image pixel under 0x88 stays red on white paper; under 0xE2 it
  // takes the brush's bits where its own are set (blue has no red) and the
  // page's elsewhere: cyan on white paper.
  struct Case {
    uint16_t code;
    uint8_t expected[3];
  };
  const uint8_t blue[3] = {0, 0, 255};
  const uint8_t red[3] = {255, 0, 0};
  // Traced with 0xE2 as (s & p) | (~s & d), red s, blue p and white page d = 255: red
  // (255&0)|(0&255) = 0, green (0&0)|(255&255) = 255, blue (0&255)|(255&255) = 255, giving (0,
  // 255, 255).
  for (const Case& c : {Case{0xB088, {255, 0, 0}}, Case{0xB0E2, {0, 255, 255}}}) {
    SCOPED_TRACE(c.code);
    const GImageRasterOperation::Paint paint = GImageRasterOperation(c.code, Brush::kColour, blue).PaintOf(red);
    ASSERT_EQ(paint.kind, Kind::kColour);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(paint.rgb[i], c.expected[i]) << "channel " << i;
  }
}

}  // namespace
