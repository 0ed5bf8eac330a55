// The transform attribute: the identity default, composition of an outer
// and an inner transform, matching, and applying itself.
#include "graphics/GTransformAttribute.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "support/shared/RecordingPeripheral.h"
#include "support/shared/TransformPlacement.h"

namespace {

struct Parts {
  int16_t rotation;
  GShortPoint offset;
  GRealPair scale;
};

GTransformAttribute Make(const Parts& p) { return GTransformAttribute(p.rotation, p.offset, p.scale); }

void ExpectParts(const GTransformAttribute& t, const Parts& p) {
  GShortPoint offset;
  GRealPair scale;
  t.GetOffset(offset);
  t.GetScale(scale);
  EXPECT_EQ(t.GetRotation(), p.rotation);
  EXPECT_EQ(offset, p.offset) << offset.x << "," << offset.y;
  EXPECT_EQ(scale, p.scale) << scale.x << "," << scale.y;
}

TEST(GTransformAttributeTest, TheDefaultIsTheIdentity) {
  GTransformAttribute identity;
  ExpectParts(identity, {0, {0, 0}, {1.0f, 1.0f}});
  EXPECT_EQ(identity.FeatureId(), 0);
  EXPECT_EQ(identity.changed, 1);
  for (RWClassID id : {103, 753, 751}) EXPECT_TRUE(identity.DerivesFrom(id));
  EXPECT_FALSE(identity.DerivesFrom(754));
  EXPECT_EQ(identity.GetTypeId(), 103);
}

TEST(GTransformAttributeTest, ComposeAppliesTheInnerFirstAndTruncatesScaledOffsets) {
  const Parts identity{0, {0, 0}, {1.0f, 1.0f}};
  const Parts some{270, {-7, 9}, {0.25f, 3.0f}};
  struct Case {
    Parts outer, inner, expected;
  } cases[] = {
      {identity, some, some},
      {some, identity, some},
      {{0, {100, 200}, {0.5f, 0.5f}}, {90, {50, -30}, {2.0f, 1.0f}}, {90, {125, 185}, {1.0f, 0.5f}}},
      {{0, {0, 0}, {0.5f, 0.5f}}, {0, {3, -3}, {1.0f, 1.0f}}, {0, {1, -1}, {0.5f, 0.5f}}},
      // Rotations add within a turn.
      {{180, {0, 0}, {1.0f, 1.0f}}, {180, {0, 0}, {1.0f, 1.0f}}, {0, {0, 0}, {1.0f, 1.0f}}},
      {{270, {0, 0}, {1.0f, 1.0f}}, {270, {0, 0}, {1.0f, 1.0f}}, {180, {0, 0}, {1.0f, 1.0f}}},
      {{-90, {0, 0}, {1.0f, 1.0f}}, {90, {0, 0}, {1.0f, 1.0f}}, {0, {0, 0}, {1.0f, 1.0f}}},
      // A scaled offset beyond 16 bits is held at the end of the range,
      // not wrapped to the other side of the page.
      {{0, {0, 0}, {1000.0f, -1000.0f}}, {0, {1000, 1000}, {1.0f, 1.0f}}, {0, {32767, -32768}, {1000.0f, -1000.0f}}},
  };
  for (const Case& c : cases) {
    GTransformAttribute result(5, GShortPoint(1, 1), GRealPair(9.0f, 9.0f));
    const int32_t id = 44;
    result.SetFeatureId(id);
    result.changed = 0;
    GTransformAttribute& returned = ComposeTransforms(result, Make(c.outer), Make(c.inner));
    EXPECT_EQ(&returned, &result);
    ExpectParts(result, c.expected);
    EXPECT_EQ(result.FeatureId(), 0);
    EXPECT_EQ(result.changed, 1);
  }
}

void Place(const Parts& t, double x, double y, double* outX, double* outY) {
  qvtest::PlaceByTransform(Make(t), x, y, outX, outY);
}

Parts PartsOf(const GTransformAttribute& t) {
  Parts p;
  p.rotation = t.GetRotation();
  t.GetOffset(p.offset);
  t.GetScale(p.scale);
  return p;
}

// The composed transform puts every point where the inner transform and
// then the outer one put it, whatever each turns: a page placed in the cell
// of an n-up sheet that is itself placed, turned, in a booklet's cell.
TEST(GTransformAttributeTest, ComposedPlacesAPointAsTheTwoInTurn) {
  const Parts transforms[] = {
      {0, {0, 0}, {1.0f, 1.0f}},
      {0, {150, 120}, {1.0213f, 1.0213f}},
      // The cells of a 2-up Letter sheet, turned a quarter.
      {90, {2656, 6330}, {0.4668f, 0.4668f}},
      {90, {2656, 3180}, {0.4668f, 0.4668f}},
      {180, {5000, 6400}, {0.5f, 0.5f}},
      {270, {4980, 120}, {0.62f, 0.62f}},
      // Unequal scales: each axis of the drawing keeps its own.
      {90, {-300, 900}, {0.5f, 2.0f}},
      {270, {1200, -40}, {3.0f, 0.25f}},
      {0, {-7, 9}, {0.25f, 3.0f}},
  };
  const double points[][2] = {{0, 0}, {5100, 0}, {0, 6600}, {5100, 6600}, {1234, 567}, {-200, 3000}};
  for (const Parts& outer : transforms) {
    for (const Parts& inner : transforms) {
      GTransformAttribute composed;
      ComposeTransforms(composed, Make(outer), Make(inner));
      const Parts c = PartsOf(composed);
      for (const auto& p : points) {
        double ix = 0, iy = 0, x = 0, y = 0, cx = 0, cy = 0;
        Place(inner, p[0], p[1], &ix, &iy);
        Place(outer, ix, iy, &x, &y);
        Place(c, p[0], p[1], &cx, &cy);
        // The composed offset is whole dots: within a dot of the exact place.
        EXPECT_NEAR(cx, x, 1.01) << "outer " << outer.rotation << " inner " << inner.rotation << " point (" << p[0]
                                 << ", " << p[1] << ")";
        EXPECT_NEAR(cy, y, 1.01) << "outer " << outer.rotation << " inner " << inner.rotation << " point (" << p[0]
                                 << ", " << p[1] << ")";
      }
    }
  }
}

// Undoing a transform on a rectangle gives the rectangle of the drawing
// that the transform puts onto it: its corners placed again land on the
// rectangle's corners (within the rounding to whole units).
TEST(GTransformAttributeTest, UnmappingARectangleGivesTheDrawingThatLandsOnIt) {
  const Parts transforms[] = {
      {0, {0, 0}, {1.0f, 1.0f}},
      {0, {120, 120}, {1.5f, 1.5f}},
      {90, {2656, 6330}, {0.4668f, 0.4668f}},
      {180, {5000, 6400}, {0.5f, 0.5f}},
      {270, {4980, 120}, {0.62f, 0.62f}},
      {90, {-300, 900}, {0.5f, 2.0f}},
  };
  const GRect rect(120, 120, 4980, 6480);
  for (const Parts& t : transforms) {
    const GRect back = UnmapRectangle(Make(t), rect);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Place(t, back.left, back.top, &x0, &y0);
    Place(t, back.right, back.bottom, &x1, &y1);
    // A unit of the drawing is at most two dots on the sheet.
    EXPECT_NEAR(std::min(x0, x1), rect.left, 1.01) << t.rotation;
    EXPECT_NEAR(std::max(x0, x1), rect.right, 1.01) << t.rotation;
    EXPECT_NEAR(std::min(y0, y1), rect.top, 1.01) << t.rotation;
    EXPECT_NEAR(std::max(y0, y1), rect.bottom, 1.01) << t.rotation;
    EXPECT_LT(back.left, back.right);
    EXPECT_LT(back.top, back.bottom);
  }
  // A scale of 0 has nothing to undo: the rectangle comes back as it is.
  EXPECT_TRUE(UnmapRectangle(Make({0, {5, 5}, {0.0f, 1.0f}}), rect).Equals(rect));
}

TEST(GTransformAttributeTest, MatchingIgnoresTheChangedFlagButNotTheFeatureId) {
  GTransformAttribute a(90, GShortPoint(1, 2), GRealPair(0.5f, 2.0f));
  GTransformAttribute b(a);
  b.changed = 0;
  EXPECT_TRUE(a.Matches(&b));
  b.SetFeatureId(7);
  EXPECT_FALSE(a.Matches(&b));
  GTransformAttribute c(a);
  c.SetScale(GRealPair(0.5f, 2.0001f));
  EXPECT_FALSE(a.Matches(&c));
  GTransformAttribute d(a);
  d.SetOffset(GShortPoint(1, 3));
  EXPECT_FALSE(a.Matches(&d));
  GTransformAttribute e(a);
  e.SetRotation(91);
  EXPECT_FALSE(a.Matches(&e));
  EXPECT_EQ(e.changed, 1) << "setters leave the changed flag alone";
}

TEST(GTransformAttributeTest, AppliesItselfThroughSetTransform) {
  qvtest::RecordingPeripheral peripheral;
  peripheral.SetResult("SetTransform", 9);
  GTransformAttribute t;
  EXPECT_EQ(t.ApplyTo(&peripheral), 9);
  ASSERT_EQ(peripheral.Calls().size(), 1u);
  EXPECT_EQ(peripheral.Calls()[0].operation, "SetTransform");
  EXPECT_EQ(peripheral.Calls()[0].argument, &t);
  EXPECT_EQ(t.ApplyTo(nullptr), 0);
}

}  // namespace
