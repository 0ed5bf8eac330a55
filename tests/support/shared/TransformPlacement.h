// Where a transform attribute puts a point of the drawing, as the
// generators place it: scaled, turned (y downwards, a quarter turn takes
// (x, y) to (y, -x)), then moved. Tests compare composed transforms and the
// placements filters send against applying the transforms in turn.
#pragma once

#include "graphics/GTransformAttribute.h"

namespace qvtest {

inline void PlaceByTransform(const GTransformAttribute& t, double x, double y, double* outX, double* outY) {
  GShortPoint offset;
  GRealPair scale;
  t.GetOffset(offset);
  t.GetScale(scale);
  const double sx = x * scale.x, sy = y * scale.y;
  switch (GTransformAttribute::ReduceRotation(t.GetRotation())) {
    case 90: *outX = sy, *outY = -sx; break;
    case 180: *outX = -sx, *outY = -sy; break;
    case 270: *outX = -sy, *outY = sx; break;
    default: *outX = sx, *outY = sy; break;
  }
  *outX += offset.x;
  *outY += offset.y;
}

}  // namespace qvtest
