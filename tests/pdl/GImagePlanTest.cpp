#include "pdl/GImagePlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "graphics/GTransformAttribute.h"

namespace {

// Where a drawing point lands on the sheet through a page transform: scaled,
// turned (a quarter turn takes (x, y) to (y, -x)) and moved by the offset.
void Land(int16_t rotation, const GShortPoint& offset, const GRealPair& scale, double x, double y, double& outX,
          double& outY) {
  const double sx = x * scale.x, sy = y * scale.y;
  switch (GTransformAttribute::ReduceRotation(rotation)) {
    case 90: outX = sy, outY = -sx; break;
    case 180: outX = -sx, outY = -sy; break;
    case 270: outX = -sy, outY = sx; break;
    default: outX = sx, outY = sy; break;
  }
  outX += offset.x;
  outY += offset.y;
}

// The part of a drawing an image can show on a page that a transform places
// is the sheet taken back through it: the box landed again covers the sheet,
// and a unit less on any side would leave part of it out.
TEST(GImagePlanTest, TheSheetTakenBackThroughThePageTransformCoversTheSheetAndNoMore) {
  constexpr int32_t kWidth = 6600, kHeight = 5100;
  struct Case {
    int16_t rotation;
    GShortPoint offset;
    GRealPair scale;
  } cases[] = {
      {0, {0, 0}, {1.0f, 1.0f}},
      // An n-up cell: a portrait page turned a quarter into the lower half.
      {90, {150, 6480}, {0.6470f, 0.6470f}},
      {270, {3400, 120}, {0.5f, 0.5f}},
      {180, {5100, 6600}, {1.0f, 1.0f}},
      // A page shrunk from another paper, and sixteen a sheet.
      {0, {312, 0}, {0.7857f, 0.7857f}},
      {90, {1200, 1650}, {0.2305f, 0.2305f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << ", offset " << c.offset.x << "," << c.offset.y
                                    << ", scale " << c.scale.x);
    const GRect drawn = GImagePlan::SheetInDrawing(GTransformAttribute(c.rotation, c.offset, c.scale), GRect(0, 0, kWidth, kHeight));
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (const double x : {static_cast<double>(drawn.left), static_cast<double>(drawn.right)})
      for (const double y : {static_cast<double>(drawn.top), static_cast<double>(drawn.bottom)}) {
        double u = 0, v = 0;
        Land(c.rotation, c.offset, c.scale, x, y, u, v);
        left = std::min(left, u), right = std::max(right, u), top = std::min(top, v), bottom = std::max(bottom, v);
      }
    const double unit = std::max(c.scale.x, c.scale.y);
    EXPECT_LE(left, 0.0);
    EXPECT_LE(top, 0.0);
    EXPECT_GE(right, kWidth);
    EXPECT_GE(bottom, kHeight);
    EXPECT_GT(left, -unit - 1e-6);
    EXPECT_GT(top, -unit - 1e-6);
    EXPECT_LT(right, kWidth + unit + 1e-6);
    EXPECT_LT(bottom, kHeight + unit + 1e-6);
  }
}

}  // namespace
