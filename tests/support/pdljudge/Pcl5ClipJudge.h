// Clips of several rectangles or of their outside, given to the PCL 5e
// generator as the print path gives them, and the judge of a rendered
// page against such a clip: the dark pixels that lie where the clip
// leaves nothing visible.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/GClip.h"
#include "graphics/GRect.h"
#include "graphics/GShortPoint.h"
#include "pdl/pcl5e/GPcl5e.h"
#include "support/shared/Pcl5JobDriver.h"
#include "support/shared/PclInterpreter.h"

namespace qvtest {

// One rectangle as a single-rectangle clip, more as a list.
inline void Pcl5ClipTo(GPcl5e& generator, const std::vector<GRect>& rectangles, int32_t region) {
  if (rectangles.size() > 1) {
    GRectVector list;
    for (const GRect& r : rectangles) list.Append(r);
    GClipToRectangle several(list, region, kClipWinding, nullptr);
    ASSERT_EQ(generator.ClipToRectangles(&several), 0);
  } else {
    GClipToSingleRectangle single(rectangles[0], region, kClipWinding, nullptr);
    ASSERT_EQ(generator.ClipToRectangle(&single), 0);
  }
}

// The dark pixels between the rows y0 and y1 (dots from the imageable
// origin of a portrait Letter page rendered at dpi) farther than the slack
// from what the clip leaves: in one of its rectangles, or with an outside
// clip in none of them.
inline size_t Pcl5InkOutsideTheClip(const GrayPage& page, const std::vector<GRect>& rectangles, int32_t region,
                                    int dpi, int y0, int y1, int slack) {
  const GShortPoint origin = Pcl5ImageableOrigin(kPcl5LetterId, 0);
  size_t stray = 0;
  for (int y = (y0 + origin.y) * dpi / 600; y < (y1 + origin.y) * dpi / 600; ++y)
    for (int x = origin.x * dpi / 600; x < (4700 + origin.x) * dpi / 600; ++x) {
      if (!page.Dark(x, y)) continue;
      const int dx = x * 600 / dpi - origin.x, dy = y * 600 / dpi - origin.y;
      bool near = false, deep = false;
      for (const GRect& r : rectangles) {
        near = near ||
               (dx >= r.left - slack && dx < r.right + slack && dy >= r.top - slack && dy < r.bottom + slack);
        deep = deep ||
               (dx >= r.left + slack && dx < r.right - slack && dy >= r.top + slack && dy < r.bottom - slack);
      }
      if (region == kClipInside ? !near : deep) ++stray;
    }
  return stray;
}

}  // namespace qvtest
