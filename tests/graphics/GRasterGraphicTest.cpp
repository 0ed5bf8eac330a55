// Raster graphics: cutting the source and destination rectangles down to
// the visible part of a clip, the one drawing call, shared bitmap bodies,
// matching, pinning borrowed pixels, the pre-scaled kind and its stored
// form, and a stored body of another version.
#include "graphics/GRasterGraphic.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/GClip.h"
#include "model/GGraphicBundle.h"
#include "support/shared/GraphicsObjectSamples.h"
#include "support/shared/ModelRoundTrip.h"
#include "support/shared/RasterTestSupport.h"
#include "support/shared/RecordingPeripheral.h"

namespace {

// A bitmap framed inside a graph: its class tag and its body.
uint32_t FramedSize(const GBitmap& bitmap) { return 2 + bitmap.MembersStoreSize(); }

// Rectangles as text, so a failing EXPECT_EQ prints all four edges.
std::string RectText(const GRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Each row's expected rectangles are the source and destination scaled to each other and cut to
// the clip bounds; the result is 1 in every row except the one whose destination has to go past
// the clip.
TEST(GRasterGraphicTest, ClipRectsCutsBothRectanglesToTheVisiblePart) {
  struct Case {
    const char* what;
    GRect source, destination;
    bool clipGiven;
    GRect clipBounds;
    int32_t region;
    GRect wantSource, wantDestination;
    int wantResult;
  } cases[] = {
      {"a quarter of a doubled image", {0, 0, 100, 100}, {0, 0, 200, 200}, true, {50, 50, 150, 150}, kClipInside,
       {25, 25, 75, 75}, {50, 50, 150, 150}, 1},
      {"whole pixels widen the picture", {0, 0, 3, 3}, {0, 0, 10, 10}, true, {0, 0, 5, 10}, kClipInside,
       {0, 0, 2, 3}, {0, 0, 6, 10}, 0},
      {"a source with an origin", {10, 20, 110, 120}, {0, 0, 100, 100}, true, {0, 0, 50, 100}, kClipInside,
       {10, 20, 60, 120}, {0, 0, 50, 100}, 1},
      {"keeping the outside leaves both", {0, 0, 100, 100}, {0, 0, 200, 200}, true, {50, 50, 150, 150},
       kClipOutside, {0, 0, 100, 100}, {0, 0, 200, 200}, 1},
      {"a region not given leaves both", {0, 0, 100, 100}, {0, 0, 200, 200}, true, {50, 50, 150, 150},
       kClipRegionNotGiven, {0, 0, 100, 100}, {0, 0, 200, 200}, 1},
      {"bounds that miss the destination", {0, 0, 100, 100}, {0, 0, 200, 200}, true, {300, 300, 400, 400},
       kClipInside, {}, {}, 1},
      {"an empty source whatever the clip", {5, 5, 5, 50}, {0, 0, 200, 200}, true, {50, 50, 150, 150},
       kClipInside, {}, {}, 1},
      {"an empty destination", {0, 0, 10, 10}, {7, 7, 20, 7}, false, {}, kClipInside, {}, {}, 1},
      {"no clip", {1, 2, 3, 4}, {5, 6, 7, 8}, false, {}, kClipInside, {1, 2, 3, 4}, {5, 6, 7, 8}, 1},
      {"bounds around the whole destination", {0, 0, 10, 10}, {20, 20, 40, 40}, true, {0, 0, 500, 500},
       kClipInside, {0, 0, 10, 10}, {20, 20, 40, 40}, 1},
      {"a destination off the page's corner", {0, 0, 100, 50}, {-100, -50, 100, 50}, true, {0, 0, 1000, 1000},
       kClipInside, {50, 25, 100, 50}, {0, 0, 100, 50}, 1},
      // An A3 page at 600 dpi: the products go far beyond 16 bits.
      {"a page-sized image", {0, 0, 7016, 9921}, {0, 0, 7016, 9921}, true, {100, 200, 7000, 9900}, kClipInside,
       {100, 200, 7000, 9900}, {100, 200, 7000, 9900}, 1},
      {"a small image on a whole page", {0, 0, 30000, 20}, {0, 0, 32000, 32000}, true, {0, 16000, 32000, 32000},
       kClipInside, {0, 10, 30000, 20}, {0, 16000, 32000, 32000}, 1},
  };
  // In "whole pixels", the clip's 5 of 10 destination units is 1.5 source pixels, so the source
  // widens to 2 and the destination to 2 × 10 / 3 = 6 rounded down, past the clip's 5, giving 0;
  // in "off the page's corner", 200 by 100 destination units show 100 by 50 pixels, so cutting at
  // 0 leaves source 50..100 by 25..50.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GRasterGraphic raster(GBitmap(), c.source, c.destination, GBitmap(), nullptr, nullptr);
    GClipToSingleRectangle clip(c.clipBounds, c.region, kClipEvenOdd, nullptr);
    // Both outputs start as 9s, so every row also shows they are written on each path, with {}
    // meaning nothing is visible.
    GRect source(9, 9, 9, 9), destination(9, 9, 9, 9);
    // With clipGiven false a null clip is passed; that leaves both rectangles whole unless one of
    // them is empty.
    EXPECT_EQ(raster.ClipRects(c.clipGiven ? &clip : nullptr, source, destination), c.wantResult);
    EXPECT_EQ(RectText(source), RectText(c.wantSource));
    EXPECT_EQ(RectText(destination), RectText(c.wantDestination));
  }
}

// A mirrored image shows its source's columns right to left, so the part a
// clip leaves on the right is the source's left-hand end: cut as though it
// were not mirrored, what is left shows the pixels of the other side.
TEST(GRasterGraphicTest, ClipRectsCutsAMirroredSourceFromItsOtherEnd) {
  struct Case {
    const char* what;
    GRect source, clipBounds, wantSource, wantDestination;
  } cases[] = {
      {"the right half", {0, 0, 8, 1}, {400, 0, 900, 100}, {0, 0, 4, 1}, {400, 0, 800, 100}},
      {"the left quarter", {0, 0, 8, 1}, {-50, 0, 200, 100}, {6, 0, 8, 1}, {0, 0, 200, 100}},
      {"a middle part of a source with an origin", {2, 0, 6, 2}, {200, 0, 400, 100}, {4, 0, 5, 2},
       {200, 0, 400, 100}},
  };
  // An 8 by 2 mirrored bitmap over a destination 800 wide, so each column takes 100 units: the
  // right half 400..800 would be columns 4..8 unmirrored and is 0..4 here; the left quarter is
  // 6..8; for source 2..6 each column takes 200, so 200..400 is the second column shown, source
  // column 4.
  GBitmapDescription d;
  d.bounds = GRect(0, 0, 8, 2);
  d.bitsPerPixel = 8;
  d.rowAlignment = 4;
  d.mirror = 1;
  // 16 zeroed bytes: two rows of eight 8-bit pixels, already a multiple of the 4-byte row
  // alignment.
  d.dataLength = 16;
  d.data = new uint8_t[16]();
  const GBitmap mirrored(d);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GRasterGraphic raster(mirrored, c.source, GRect(0, 0, 800, 100), GBitmap(), nullptr, nullptr);
    GClipToSingleRectangle clip(c.clipBounds, kClipInside, kClipEvenOdd, nullptr);
    GRect source, destination;
    raster.ClipRects(&clip, source, destination);
    EXPECT_EQ(RectText(source), RectText(c.wantSource));
    EXPECT_EQ(RectText(destination), RectText(c.wantDestination));
  }
}

TEST(GRasterGraphicTest, AClipWithoutBoundsLeavesBothRectangles) {
  // A rectangle list with no rectangles reports no bounds.
  GClipToRectangle clip(GRectVector(), kClipInside, kClipEvenOdd, nullptr);
  GRasterGraphic raster(GBitmap(), GRect(0, 0, 4, 4), GRect(10, 10, 50, 50), GBitmap(), nullptr, nullptr);
  GRect source, destination;
  // Without bounds there is nothing to cut by: the result is 1 and both rectangles are the ones
  // the graphic holds.
  EXPECT_EQ(raster.ClipRects(&clip, source, destination), 1);
  EXPECT_EQ(RectText(source), "0,0,4,4");
  EXPECT_EQ(RectText(destination), "10,10,50,50");
}

TEST(GRasterGraphicTest, DrawsThroughTheRasterCallAndSharesItsBitmaps) {
  GBitmap image = qvtest::SampleBitmap(8, 4, 2, 0, true);
  GBitmap second = qvtest::SampleBitmap(1, 8, 1, 0, false);
  // The graphic holds the very bodies of both bitmaps, not copies of their data.
  GRasterGraphic raster(image, qvtest::SampleBundle(), GRect(0, 0, 4, 2), GRect(0, 0, 40, 20), second);
  EXPECT_EQ(raster.FeatureId(), 0);
  EXPECT_EQ(raster.GetBitmap().GetBody(), image.GetBody());
  EXPECT_EQ(raster.GetSecondBitmap().GetBody(), second.GetBody());

  qvtest::RecordingPeripheral peripheral;
  // Dispatch with a peripheral makes exactly one DrawRaster call and answers 0; with no peripheral
  // it answers kNoReceiver.
  EXPECT_EQ(raster.Dispatch(&peripheral), 0);
  ASSERT_EQ(peripheral.Calls().size(), 1u);
  EXPECT_EQ(peripheral.Calls()[0].operation, "DrawRaster");
  EXPECT_EQ(raster.Dispatch(nullptr), GCommand::kNoReceiver);

  // A copy shares the settings and both bodies.
  const int32_t shares = image.GetShareCount();
  std::unique_ptr<GRasterGraphic> copy(raster.Clone());
  EXPECT_EQ(copy->GetSettings(), raster.GetSettings());
  EXPECT_EQ(copy->GetBitmap().GetBody(), image.GetBody());
  // The clone adds one share to the image body and destroying it removes that share, so bodies are
  // counted, not duplicated.
  EXPECT_EQ(image.GetShareCount(), shares + 1);
  EXPECT_TRUE(copy->Matches(&raster));
  copy.reset();
  EXPECT_EQ(image.GetShareCount(), shares);
}

// Bitmaps are compared by content, so equal bytes in another body match; any other differing field
// makes the match fail.
TEST(GRasterGraphicTest, MatchesComparesEveryField) {
  const GBitmap image = qvtest::SampleBitmap(8, 4, 2, 0, false);
  const GBitmap sameBytes = qvtest::SampleBitmap(8, 4, 2, 0, false);
  const GBitmap otherBytes = qvtest::SampleBitmap(8, 4, 2, 1, false);
  const GRect s(0, 0, 4, 2), d(0, 0, 8, 4);
  GRasterGraphic base(image, s, d, GBitmap(), nullptr, nullptr);
  struct Case {
    const char* what;
    GRasterGraphic other;
    int expected;
  };
  const Case cases[] = {
      {"same bytes in another body", GRasterGraphic(sameBytes, s, d, GBitmap(), nullptr, nullptr), 1},
      {"other pixels", GRasterGraphic(otherBytes, s, d, GBitmap(), nullptr, nullptr), 0},
      {"another source", GRasterGraphic(image, GRect(0, 0, 4, 1), d, GBitmap(), nullptr, nullptr), 0},
      {"another destination", GRasterGraphic(image, s, GRect(0, 0, 8, 5), GBitmap(), nullptr, nullptr), 0},
      {"a second bitmap", GRasterGraphic(image, s, d, sameBytes, nullptr, nullptr), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(base.Matches(&c.other), c.expected);
  }
  GPreScaledRasterGraphic preScaled(image, s, d, GBitmap(), nullptr, nullptr);
  // A pre-scaled graphic with the same fields is another kind and does not match.
  EXPECT_EQ(base.Matches(&preScaled), 0);
  EXPECT_EQ(base.Matches(&base), 1);
}

TEST(GRasterGraphicTest, PinningCopiesBorrowedPixelsOfTheImageOnly) {
  std::vector<uint8_t> pixels{1, 2, 3, 4};
  GBitmapDescription d;
  // ownsData 0 makes the bitmap borrow the vector's bytes; the same description is then reused for
  // the one-pixel second bitmap.
  d.ownsData = 0;
  d.data = pixels.data();
  d.dataLength = 4;
  d.bounds = GRect(0, 0, 4, 1);
  d.bitsPerPixel = 8;
  GBitmap borrowed(d);
  std::vector<uint8_t> secondPixels{9};
  d.data = secondPixels.data();
  d.dataLength = 1;
  d.bounds = GRect(0, 0, 1, 1);
  GBitmap secondBorrowed(d);
  GRasterGraphic raster(borrowed, GRect(0, 0, 4, 1), GRect(0, 0, 4, 1), secondBorrowed, nullptr, nullptr);
  // After PinResources the image owns a copy of its pixels, so zeroing the vector leaves rows of
  // 1, 2, 3, 4, while the second bitmap still points into secondPixels.
  raster.PinResources();
  EXPECT_EQ(raster.GetBitmap().GetBody()->OwnsData(), 1);
  EXPECT_NE(raster.GetBitmap().GetBits(), pixels.data());
  pixels.assign(4, 0);  // the creator's buffer may change or go
  uint8_t row[4] = {};
  ASSERT_EQ(raster.GetBitmap().GetRow(row, 0, 4, 0, kBitmapRowColor), 4u);
  EXPECT_EQ(std::vector<uint8_t>(row, row + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(raster.GetSecondBitmap().GetBits(), secondPixels.data());
}

TEST(GRasterGraphicTest, KindsAndThePreScaledMarkSurviveTheStoredForm) {
  GPreScaledRasterGraphic preScaled(qvtest::SampleBitmap(24, 3, 3, 5, false), GRect(0, 0, 3, 3),
                                    GRect(10, 10, 13, 13), GBitmap(), nullptr, nullptr);
  // The pre-scaled kind accepts id 609 as well as the four ids the plain graphic accepts; the
  // plain one refuses 609.
  for (RWClassID kind : {609, 604, 602, 601, 751}) EXPECT_EQ(preScaled.DerivesFrom(kind), 1) << kind;
  GRasterGraphic plain;
  for (RWClassID kind : {604, 602, 601, 751}) EXPECT_EQ(plain.DerivesFrom(kind), 1) << kind;
  EXPECT_EQ(plain.DerivesFrom(609), 0);
  EXPECT_EQ(plain.IsPreScaled(), 0);
  for (qvtest::ModelForm form : qvtest::kAllModelForms) {
    SCOPED_TRACE(qvtest::ModelFormName(form));
    qvtest::ModelRead read = qvtest::RestoreFromForm(qvtest::SaveInForm(&preScaled, form), form);
    std::unique_ptr<MPersistentObject> owned(read.object);
    auto* back = dynamic_cast<GRasterGraphic*>(read.object);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->IsPreScaled(), 1);
    GRect destination;
    back->GetDestRect(destination);
    EXPECT_EQ(RectText(destination), "10,10,13,13");
    uint8_t row[9] = {};
    // Reading 3 pixels of row 2 at 24 bits each answers 9 bytes, so the pixel data came back as
    // well.
    EXPECT_EQ(back->GetBitmap().GetRow(row, 0, 3, 2, kBitmapRowColor), 9u);
  }
}

TEST(GRasterGraphicTest, AStoredSizeIsTheGraphicPartTwentyBytesAndTheFramedBitmaps) {
  const GBitmap image = qvtest::SampleBitmap(8, 5, 5, 0, true);
  GRasterGraphic raster(image, GRect(), GRect(), GBitmap(), nullptr, nullptr);
  // A rectangle is the graphic part + 40.
  const uint32_t graphicPart = GRectangleGraphic().MembersStoreSize() - 40;
  // The image and the empty second bitmap are each counted framed, with the 2-byte class tag that
  // FramedSize adds.
  EXPECT_EQ(raster.MembersStoreSize(), graphicPart + 20 + FramedSize(image) + FramedSize(GBitmap()));
  qvtest::ExpectStoredByteCountIsWritten(raster);
}

TEST(GRasterGraphicTest, AnotherStoredVersionReadsBackEmpty) {
  const GRect source(0x1111, 0x2222, 0x3333, 0x4444);
  GRasterGraphic raster(GBitmap(), source, GRect(1, 1, 2, 2), GBitmap(), nullptr, nullptr);
  std::string bytes = qvtest::SaveInForm(&raster, qvtest::ModelForm::kFile);
  // Each 16-bit edge is two equal bytes, so the pattern is found whatever the byte order.
  const std::string rect = "\x11\x11\x22\x22\x33\x33\x44\x44";
  const size_t rectAt = bytes.find(rect);
  ASSERT_NE(rectAt, std::string::npos);
  // In the stored form the 4-byte version sits just before a framed empty bitmap that precedes the
  // source rectangle; the ASSERT checks that it holds 1 before it is set to 2.
  const size_t versionAt = rectAt - FramedSize(GBitmap()) - 4;
  ASSERT_EQ(bytes.substr(versionAt, 4), std::string("\x01\x00\x00\x00", 4));
  bytes[versionAt] = 2;
  qvtest::ModelRead read = qvtest::RestoreFromForm(bytes, qvtest::ModelForm::kFile);
  std::unique_ptr<MPersistentObject> owned(read.object);
  EXPECT_FALSE(read.failed);
  auto* back = dynamic_cast<GRasterGraphic*>(read.object);
  ASSERT_NE(back, nullptr);
  GRect got(9, 9, 9, 9);
  back->GetSourceRect(got);
  // No failure, yet neither the stored source nor the bitmap is taken: the rectangle is all zeros
  // and the bitmap empty.
  EXPECT_EQ(RectText(got), "0,0,0,0");
  EXPECT_EQ(back->GetBitmap().IsEmpty(), 1);
}

TEST(GRasterGraphicTest, RowsOfAnImageWhoseDataEndsEarlyReadAsZerosPastTheEnd) {
  // Four rows of five 8-bit pixels, but the data stops two bytes into the
  // last row: the last row reads those two and zeros, never past the end
  // (the sanitizer sees a read beyond the exact allocation).
  std::vector<uint8_t> data(17);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i + 1);
  // Rows of five bytes start at 0, 5, 10 and 15, so 17 bytes end two bytes into row 3; each value
  // is its index + 1.
  GBitmap image = rastertest::MakeBitmap(8, 5, 4, data);
  GRasterGraphic raster(image, GRect(0, 0, 5, 4), GRect(0, 0, 5, 4), GBitmap(), nullptr, nullptr);
  uint8_t row[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  ASSERT_EQ(raster.GetBitmap().GetRow(row, 0, 5, 3, kBitmapRowColor), 5u);
  // Row 3 holds 16 and 17 (indexes 15 and 16) and then zeros; row 4 is past the height, so GetRow
  // answers 0 bytes.
  EXPECT_EQ(std::vector<uint8_t>(row, row + 5), (std::vector<uint8_t>{16, 17, 0, 0, 0}));
  EXPECT_EQ(raster.GetBitmap().GetRow(row, 0, 5, 4, kBitmapRowColor), 0u);
}

}  // namespace
