// Dither matrices: threshold access, cyclic row reading, block copies, the
// search by resolution, depth, kind and id, and the stored form in its
// versions, with damaged sizes.
#include "graphics/GDitherMatrix.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/GColor.h"
#include "rw/RWFactory.h"
#include "support/shared/ModelRoundTrip.h"

namespace {

using qvtest::ModelForm;
using qvtest::StoredBytes;

// This is the feature id passed by pointer to the matrices below.
const int32_t kId = 330;

// The 4 x 2 matrix with rows (1, 2, 3, 4) and (5, 6, 7, 8) at 600 dpi.
GDitherMatrix FourByTwo() {
  const uint8_t t[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The short constructor sets the y resolution equal to the x resolution and sets depth, kind and
  // matrix id to 0, as the next test reads back.
  return GDitherMatrix(4, 2, t, 600, &kId);
}

// The buffer is one byte longer than the width and filled with 0xEE. A write past the width would
// show as a changed last byte.
std::vector<uint8_t> Row(GDitherMatrix& m, uint8_t column, uint8_t row) {
  std::vector<uint8_t> out(m.GetWidth() + 1, 0xEE);
  m.CopyRow(out.data(), column, row);
  return out;
}

// A factory-made matrix has zero sizes, resolutions, flag and matrix id. It reports type 774.
TEST(GDitherMatrixTest, IsRegisteredWithEverythingZero) {
  std::unique_ptr<RWCollectable> made(RWFactoryCreate(GDitherMatrixClassId));
  auto* m = dynamic_cast<GDitherMatrix*>(made.get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetWidth(), 0);
  EXPECT_EQ(m->GetHeight(), 0);
  EXPECT_EQ(m->GetResolution(), 0);
  EXPECT_EQ(m->GetYResolution(), 0);
  EXPECT_EQ(m->GetFlag(), 0);
  EXPECT_EQ(m->GetMatrixId(), 0);
  for (RWClassID id : {774, 751}) EXPECT_TRUE(m->DerivesFrom(id)) << id;
  EXPECT_EQ(m->GetTypeId(), 774);
}

TEST(GDitherMatrixTest, ConstructorsStoreTheirValues) {
  GDitherMatrix m = FourByTwo();
  EXPECT_EQ(m.FeatureId(), kId);
  EXPECT_EQ(m.GetWidth(), 4);
  EXPECT_EQ(m.GetHeight(), 2);
  EXPECT_EQ(m.GetResolution(), 600);
  EXPECT_EQ(m.GetYResolution(), 600);
  EXPECT_EQ(m.GetDepth(), 0);
  EXPECT_EQ(m.GetKind(), 0);
  EXPECT_EQ(m.GetMatrixId(), 0);

  const uint8_t t[2] = {9, 10};
  // In the long form the arguments are width, height, thresholds, x and y resolution, depth, kind,
  // matrix id and feature-id pointer. Thresholds are row-major, so t[1] = 10 is row 0, column 1.
  GDitherMatrix full(2, 1, t, 300, 1200, 2, 5, -1, nullptr);
  EXPECT_EQ(full.FeatureId(), 0);
  EXPECT_EQ(full.GetResolution(), 300);
  EXPECT_EQ(full.GetYResolution(), 1200);
  EXPECT_EQ(full.GetDepth(), 2);
  EXPECT_EQ(full.GetKind(), 5);
  EXPECT_EQ(full.GetMatrixId(), -1);
  EXPECT_EQ(full.GetFlag(), 0);
  EXPECT_EQ(full.GetThreshold(0, 1), 10);

  // No thresholds given: a block of zeros of the given size.
  GDitherMatrix zeros(3, 3, nullptr, 600, nullptr);
  EXPECT_EQ(zeros.GetThreshold(2, 2), 0);
  zeros.SetThreshold(2, 2, 77);
  EXPECT_EQ(zeros.GetThreshold(2, 2), 77);
}

// GetThreshold takes the row first. Case (1, 2) gives 7, the third entry of row (5, 6, 7, 8).
TEST(GDitherMatrixTest, ThresholdsOutsideTheMatrixReadAsZeroAndAreNotWritten) {
  GDitherMatrix m = FourByTwo();
  struct Case {
    uint8_t row, column, want;
  };
  for (Case c : {Case{1, 2, 7}, Case{0, 0, 1}, Case{1, 3, 8}, Case{2, 0, 0}, Case{0, 4, 0}, Case{255, 255, 0}})
    EXPECT_EQ(m.GetThreshold(c.row, c.column), c.want) << int(c.row) << "," << int(c.column);
  // Row 2 and column 4 are outside the 2 × 4 block, so these writes are dropped. After (1, 0) is
  // put back to 5 the matrix matches an untouched one, which proves nothing else changed.
  m.SetThreshold(2, 0, 99);
  m.SetThreshold(0, 4, 99);
  m.SetThreshold(1, 0, 50);
  const GDitherMatrix original = FourByTwo();
  EXPECT_EQ(m.GetThreshold(1, 0), 50);
  m.SetThreshold(1, 0, 5);
  EXPECT_TRUE(m.Matches(&original));
}

TEST(GDitherMatrixTest, RowsAreReadCyclicallyFromTheStartColumn) {
  GDitherMatrix m = FourByTwo();
  // StartRow takes the column first, the reverse of GetThreshold. Starting at column 3 of row 0,
  // NextThreshold gives 4 and then wraps to the row's start: 4, 1, 2, 3, 4, 1.
  m.StartRow(3, 0);
  std::vector<int> got;
  for (int i = 0; i < 6; ++i) got.push_back(m.NextThreshold());
  EXPECT_EQ(got, (std::vector<int>{4, 1, 2, 3, 4, 1}));

  struct Case {
    uint8_t column, row;
    std::vector<uint8_t> want;  // width bytes, then the untouched guard byte
  };
  // CopyRow writes width bytes from the start column, wrapping cyclically. Column 1 of row 1 gives
  // 6, 7, 8, 5. A start outside the matrix still writes width zeros and nothing beyond them.
  const Case cases[] = {
      {1, 1, {6, 7, 8, 5, 0xEE}},
      {0, 0, {1, 2, 3, 4, 0xEE}},
      {3, 1, {8, 5, 6, 7, 0xEE}},
      // A start outside the matrix reads zeros, never past the block.
      {0, 2, {0, 0, 0, 0, 0xEE}},
      {4, 0, {0, 0, 0, 0, 0xEE}},
  };
  for (const Case& c : cases) EXPECT_EQ(Row(m, c.column, c.row), c.want) << int(c.column) << "," << int(c.row);

  // An empty matrix has no row to read.
  GDitherMatrix empty;
  // With no thresholds NextThreshold gives 0. A zero width means CopyRow writes nothing, so the
  // guard byte stays 0xEE.
  empty.StartRow(0, 0);
  EXPECT_EQ(empty.NextThreshold(), 0);
  uint8_t guard = 0xEE;
  empty.CopyRow(&guard, 0, 0);
  EXPECT_EQ(guard, 0xEE);
  // Width 5 with height 0 has no rows, yet CopyRow still writes five zeros.
  GDitherMatrix flat(5, 0, nullptr, 600, nullptr);
  EXPECT_EQ(Row(flat, 0, 0), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0xEE}));
}

// CopyAll returns width × height and copies that many bytes contiguously from the block's start,
// not row by row. 3 × 1 gives 1, 2, 3. 5 × 2 gives all eight thresholds followed by two zeros. A
// null destination gives 0.
TEST(GDitherMatrixTest, CopyAllCopiesTheBlockFromItsStartAndZerosWhatLiesBeyond) {
  GDitherMatrix m = FourByTwo();
  std::vector<uint8_t> out(20, 0xEE);
  EXPECT_EQ(m.CopyAll(out.data(), 4, 2), 8u);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 9), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 0xEE}));
  std::fill(out.begin(), out.end(), 0xEE);
  EXPECT_EQ(m.CopyAll(out.data(), 3, 1), 3u);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 4), (std::vector<uint8_t>{1, 2, 3, 0xEE}));
  std::fill(out.begin(), out.end(), 0xEE);
  EXPECT_EQ(m.CopyAll(out.data(), 5, 2), 10u);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 11),
            (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0xEE}));
  EXPECT_EQ(m.CopyAll(nullptr, 4, 2), 0u);
}

// A copy owns its thresholds, so changing the copy leaves the source at 1. Matching compares every
// field, including the flag, and never matches a colour.
TEST(GDitherMatrixTest, CopiesTakeThresholdsOfTheirOwnAndMatchingComparesEveryField) {
  GDitherMatrix m = FourByTwo();
  m.SetFlag(3);
  GDitherMatrix copy(m);
  EXPECT_TRUE(copy.Matches(&m));
  copy.SetThreshold(0, 0, 200);
  EXPECT_EQ(m.GetThreshold(0, 0), 1);
  EXPECT_FALSE(copy.Matches(&m));

  GDitherMatrix assigned;
  assigned = m;
  EXPECT_TRUE(assigned.Matches(&m));
  // Assigning an empty matrix clears the width and the thresholds.
  assigned = GDitherMatrix();
  EXPECT_EQ(assigned.GetWidth(), 0);
  EXPECT_EQ(assigned.GetThreshold(0, 0), 0);

  const uint8_t t[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Each variant differs from FourByTwo in exactly the one field its comment names.
  const GDitherMatrix variants[] = {
      GDitherMatrix(4, 2, t, 600, 600, 0, 0, 0, nullptr),   // another feature id
      GDitherMatrix(2, 4, t, 600, 600, 0, 0, 0, &kId),      // other sizes
      GDitherMatrix(4, 2, t, 300, 600, 0, 0, 0, &kId),      // x resolution
      GDitherMatrix(4, 2, t, 600, 1200, 0, 0, 0, &kId),     // y resolution
      GDitherMatrix(4, 2, t, 600, 600, 1, 0, 0, &kId),      // depth
      GDitherMatrix(4, 2, t, 600, 600, 0, 1, 0, &kId),      // kind
      GDitherMatrix(4, 2, t, 600, 600, 0, 0, -1, &kId),     // matrix id
  };
  const GDitherMatrix plain = FourByTwo();
  for (const GDitherMatrix& v : variants) EXPECT_FALSE(v.Matches(&plain));
  GDitherMatrix flagged = FourByTwo();
  flagged.SetFlag(1);
  EXPECT_FALSE(flagged.Matches(&plain));
  GRGBColor color;
  EXPECT_FALSE(plain.Matches(&color));
}

// ---- Search ----

class FindDitherMatrixTest : public ::testing::Test {
 protected:
  // Each matrix added is 1 × 1, and its single threshold is its position in the list. Find can
  // then report which entry was chosen by reading threshold (0, 0).
  void Add(uint16_t x, uint16_t y, uint8_t depth, uint8_t kind, int16_t id) {
    const uint8_t t[1] = {static_cast<uint8_t>(list_.Count())};
    list_.Append(GCountedPtr(new GDitherMatrix(1, 1, t, x, y, depth, kind, id, nullptr)));
  }
  // The position of the matrix found, or -1.
  int Find(uint16_t x, uint16_t y, uint8_t depth, uint8_t kind, int16_t id, int32_t after, int deviceOnly) {
    // The search looks only after the index given, so -1 means the whole list.
    GCountedPtr found = FindDitherMatrix(x, y, depth, kind, id, list_, after, deviceOnly);
    if (found.IsEmpty()) return -1;
    return static_cast<GDitherMatrix*>(found.Pointee())->GetThreshold(0, 0);
  }
  GCountedPtrVector list_{64};
};

TEST_F(FindDitherMatrixTest, FindsTheFirstMatchAfterTheIndex) {
  Add(300, 300, 1, 1, 0);    // 0
  Add(600, 600, 1, 2, 5);    // 1
  Add(600, 1200, 0, 0, 0);   // 2
  Add(600, 600, 0, 0, -1);   // 3
  Add(600, 600, 2, 3, 7);    // 4
  // The colour at position 5 is skipped by the search but still takes a position.
  list_.Append(GCountedPtr(new GRGBColor(1, 1, 1, 255)));  // 5: not a matrix
  Add(600, 600, 0, 0, 0);    // 6

  struct Case {
    uint16_t x, y;
    uint8_t depth, kind;
    int16_t id;
    int32_t after;
    int deviceOnly;
    int want;
  };
  // The search starts after the given index. After 1 it finds 3, because 2's y resolution is 1200,
  // and after 4 it finds 6, past the colour. Any negative index starts at 0. Asking depth 2 passes
  // over 1 (depth 1) and stops at 3, where 0 matches anything. The request (2, 3, 7) passes over
  // 3, whose id -1 is not 0 and so is not "any".
  const Case cases[] = {
      // Any depth, kind and id: the first 600 x 600 matrix after the index.
      {600, 600, 0, 0, 0, -1, 0, 1},
      {600, 600, 0, 0, 0, 1, 0, 3},
      {600, 600, 0, 0, 0, 4, 0, 6},
      {600, 600, 0, 0, 0, 6, 0, -1},
      {600, 600, 0, 0, 0, 100, 0, -1},
      {600, 600, 0, 0, 0, -50, 0, 1},
      // Both resolutions must be equal.
      {600, 1200, 0, 0, 0, -1, 0, 2},
      {1200, 600, 0, 0, 0, -1, 0, -1},
      // Depth, kind and id equal or 0 on either side.
      {600, 600, 2, 0, 0, -1, 0, 3},
      {600, 600, 1, 2, 5, -1, 0, 1},
      {600, 600, 1, 3, 0, -1, 0, 3},
      {600, 600, 2, 3, 7, -1, 0, 4},  // the device-only matrix (-1) is not "any"
      {600, 600, 2, 3, 7, 3, 0, 4},
      {600, 600, 2, 3, 8, 3, 0, 6},
      {300, 300, 2, 0, 0, -1, 0, -1},
      // Device-only: the matrix id must be -1 whatever was asked.
      {600, 600, 0, 0, 0, -1, 1, 3},
      {600, 600, 0, 0, 5, -1, 1, 3},
      {600, 600, 0, 0, 0, 3, 1, -1},
      {300, 300, 0, 0, 0, -1, 1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Find(c.x, c.y, c.depth, c.kind, c.id, c.after, c.deviceOnly), c.want)
        << c.x << "x" << c.y << " depth " << int(c.depth) << " kind " << int(c.kind) << " id " << c.id << " after "
        << c.after << " device " << c.deviceOnly;
  }
}

// The handle found shares ownership of the matrix. Replacing the list leaves it alive but gives
// the search nothing to find.
TEST_F(FindDitherMatrixTest, TheHandleFoundKeepsTheMatrixAlive) {
  Add(600, 600, 0, 0, 0);
  GCountedPtr found = FindDitherMatrix(600, 600, 0, 0, 0, list_, -1, 0);
  ASSERT_FALSE(found.IsEmpty());
  list_ = GCountedPtrVector(64);
  EXPECT_EQ(static_cast<GDitherMatrix*>(found.Pointee())->GetResolution(), 600);
  EXPECT_TRUE(FindDitherMatrix(600, 600, 0, 0, 0, list_, -1, 0).IsEmpty());
}

// ---- Stored form ----

TEST(GDitherMatrixTest, StoredFormIsVersionThreeWithEveryField) {
  const uint8_t t[6] = {10, 20, 30, 40, 50, 60};
  // Version 3 stores, after the base and version word, width and height as U16s, the thresholds
  // row-major, then x resolution, flag as U32, y resolution, depth, kind and matrix id. The id -1
  // goes out as 0xFFFF. The 22 counts 4 for the version, four bytes for width, height, x and y
  // resolution, 4 for the flag and six for depth, kind and id.
  GDitherMatrix m(3, 2, t, 600, 1200, 2, 4, -1, &kId);
  m.SetFlag(-7);
  qvtest::ExpectRoundTripsInAllForms(m);
  qvtest::ExpectStoredByteCountIsWritten(m);
  EXPECT_EQ(m.MembersStoreSize(), 12u + 6u + 22u);

  const std::string bytes = qvtest::SaveInForm(&m, ModelForm::kFile);
  const std::string want = StoredBytes().Marker().U16(GDitherMatrixClassId).Base(kId, m.GetSerial()).U32(3).U16(3).U16(2).Bytes() +
                           std::string("\x0A\x14\x1E\x28\x32\x3C", 6) +
                           StoredBytes().U16(600).U32(static_cast<uint32_t>(-7)).U16(1200).U16(2).U16(4).U16(0xFFFF).Bytes();
  EXPECT_EQ(bytes, want);

  GDitherMatrix empty;
  qvtest::ExpectRoundTripsInAllForms(empty);
  qvtest::ExpectStoredByteCountIsWritten(empty);
  // 255 × 255 is the largest block. Threshold (254, 254) is set so that the last byte carries a
  // non-zero value.
  GDitherMatrix largest(255, 255, nullptr, 600, &kId);
  largest.SetThreshold(254, 254, 9);
  qvtest::ExpectRoundTripsInAllForms(largest);
  qvtest::ExpectStoredByteCountIsWritten(largest);
}

// A stored matrix of the given version: 2 x 1, thresholds (7, 9), x
// resolution 300, then what the version adds.
std::string StoredMatrix(uint32_t version) {
  StoredBytes b;
  // Version 0 stores nothing after the version word. Version 1 adds sizes, both threshold bytes
  // packed in one U16, and x resolution. Version 2 adds the flag, and version 3 adds y resolution,
  // depth, kind and id.
  b.Marker().U16(GDitherMatrixClassId).Base(kId, 5).U32(version);
  if (version >= 1) b.U16(2).U16(1).U16(0x0907).U16(300);
  if (version >= 2) b.U32(4);
  if (version >= 3) b.U16(150).U16(1).U16(2).U16(3);
  return b.Bytes();
}

TEST(GDitherMatrixTest, OlderVersionsAreReadWithWhatTheyHold) {
  struct Case {
    uint32_t version;
    int width, x, y, flag, depth, kind, id;
  };
  // Before version 3 the y resolution reads as the x resolution, 300. Depth, kind and matrix id
  // stay 0, and the flag stays 0 before version 2.
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, 0, 0},
      {1, 2, 300, 300, 0, 0, 0, 0},
      {2, 2, 300, 300, 4, 0, 0, 0},
      {3, 2, 300, 150, 4, 1, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    qvtest::ModelRead read = qvtest::RestoreFromForm(StoredMatrix(c.version), ModelForm::kFile);
    EXPECT_FALSE(read.failed);
    std::unique_ptr<MPersistentObject> owned(read.object);
    auto* m = dynamic_cast<GDitherMatrix*>(read.object);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->FeatureId(), kId);
    EXPECT_EQ(m->GetWidth(), c.width);
    EXPECT_EQ(m->GetThreshold(0, 1), c.width != 0 ? 9 : 0);
    EXPECT_EQ(m->GetResolution(), c.x);
    EXPECT_EQ(m->GetYResolution(), c.y);
    EXPECT_EQ(m->GetFlag(), c.flag);
    EXPECT_EQ(m->GetDepth(), c.depth);
    EXPECT_EQ(m->GetKind(), c.kind);
    EXPECT_EQ(m->GetMatrixId(), c.id);
    // Stored again, it is a version 3 matrix.
    qvtest::ExpectRoundTripsInAllForms(*m);
  }
}

TEST(GDitherMatrixTest, SizesNoMatrixCanHaveOrACutBlockFailTheRestore) {
  // The stored sizes are followed by blockBytes bytes of 0x11, not width × height bytes, so a
  // short block can be set up. The version 3 tail follows.
  auto withSizes = [](uint16_t width, uint16_t height, uint32_t blockBytes) {
    StoredBytes b;
    b.Marker().U16(GDitherMatrixClassId).Base(kId, 5).U32(3).U16(width).U16(height);
    std::string bytes = b.Bytes() + std::string(blockBytes, '\x11');
    return bytes + StoredBytes().U16(600).U32(0).U16(600).U16(0).U16(0).U16(0).Bytes();
  };
  // Width 0xFFFF or height 0x8000 reads as negative. A width of 256 exceeds 255. 32767 × 32767
  // claims about a gigabyte with only 100 bytes present, and 255 × 255 needs 65025 bytes but is
  // given 1000.
  const std::string cases[] = {
      withSizes(0xFFFF, 1, 0),       // negative width
      withSizes(1, 0x8000, 0),       // negative height
      withSizes(256, 1, 256),        // wider than a byte
      withSizes(32767, 32767, 100),  // a gigabyte claimed, a hundred bytes there
      withSizes(255, 255, 1000),     // a full-size block cut short
  };
  for (const std::string& bytes : cases) {
    for (ModelForm form : {ModelForm::kFile}) {
      qvtest::ModelRead read = qvtest::RestoreFromForm(bytes, form);
      EXPECT_TRUE(read.failed);
      EXPECT_EQ(read.object, nullptr);
      delete read.object;
    }
  }
  // Width 0 with a height is an empty matrix, and reads back as one.
  qvtest::ModelRead read = qvtest::RestoreFromForm(withSizes(0, 9, 0), ModelForm::kFile);
  EXPECT_FALSE(read.failed);
  std::unique_ptr<MPersistentObject> owned(read.object);
  auto* m = dynamic_cast<GDitherMatrix*>(read.object);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetHeight(), 9);
  EXPECT_EQ(m->GetThreshold(0, 0), 0);
  EXPECT_EQ(Row(*m, 0, 0), (std::vector<uint8_t>{0xEE}));
}

}  // namespace
