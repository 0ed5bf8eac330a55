// GPcl5eTransformCell: the transform cell of the PCL 5e drawing state: the
// page transform in force (scale, offset and quarter turn of the drawing
// units) and whether its GL/2 scaling went out. It owns that slice of the
// sent record and alone writes the scaling ("SC", with the print
// direction, the label rotation through the font cell, and "IR"); the
// drawers ask it for the transform to place their shapes, texts and
// images.
#pragma once

#include <cstdint>

#include "pdl/pcl5e/GPcl5eGeometry.h"

class GPcl5eFontCell;
class GPcl5eMode;
struct GPcl5eContext;
struct GPcl5eSentValues;

class GPcl5eTransformCell {
 public:
  GPcl5eTransformCell(GPcl5eContext& context, GPcl5eSentValues& sent, GPcl5eMode& mode, GPcl5eFontCell& font);

  // Places the page: drawing units scaled by (scaleX, scaleY) (0 counts
  // as 1) from the offset in device dots, turned by rotation (0, 90, 180
  // or 270): the print direction, the GL/2 scaling, the label rotation
  // and the input relative points, written whatever the printer holds.
  void Place(float scaleX, float scaleY, int16_t offsetX, int16_t offsetY, int rotation);

  // The page transform last placed, and whether its scaling went out
  // (else the drawing units are dots from the imageable origin).
  const GPcl5ePageTransform& Page() const;
  bool Scaled() const;

 private:
  GPcl5eContext& context_;
  GPcl5eSentValues& sent_;
  GPcl5eMode& mode_;
  GPcl5eFontCell& font_;
};
