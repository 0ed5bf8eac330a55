// GPcl5eOperationCell: the operation cell of the PCL 5e drawing state: the
// raster operation in force (with the extended code a drawing asked for)
// and the pattern transparency, and, on a printer that cannot combine by
// raster operations, what each paint of a shape prints under the
// operation (as it is, in another colour, or not at all). It owns that
// slice of the sent record and alone writes the operation ("MC" in GL/2,
// the PCL escape for an image) and the pattern transparency, each where
// the printer holds another.
#pragma once

#include <cstdint>

#include "pdl/GImageRasterOperation.h"

class GRasterOperation;
class GPcl5eMode;
class GPcl5ePatternCell;
struct GPcl5eContext;
struct GPcl5eSentValues;

class GPcl5eOperationCell {
 public:
  GPcl5eOperationCell(GPcl5eContext& context, GPcl5eSentValues& sent, GPcl5eMode& mode, GPcl5ePatternCell& patterns);

  // The receiver: the operation in force, with its transparency; it goes
  // out before the next graphic (pending in both modes).
  void SetRasterOperation(GRasterOperation* operation);
  // The pattern transparency in force in the printer, written where it
  // holds another (the source transparency: GPcl5eMode).
  void SetPatternTransparency(int32_t value);
  // An operation sent now in GL/2 (a mask pass's, or the one in force
  // again after it).
  void SendOperation(int code);
  // The operation an image's rows combine by, sent in PCL where the
  // printer that takes operations holds another: the stored one goes
  // again with the next graphic.
  void SendImageOperation(uint16_t operation);

  // Whether the operation in force leaves the page as it is, so that a
  // graphic draws nothing: always for what this generator draws with an
  // operation of its own (images go with the source copy), and for what the
  // printer combines by the operation sent only where it cannot.
  bool LeavesThePage(bool printerCombines) const;
  // The raster operation in force as a two-colour image combines by it,
  // with the brush set (its colour as the job prints it), and whether
  // that operation changes such an image (a mask, a transparent copy).
  GImageRasterOperation TwoColourOperation() const;
  bool OperationChangesImages() const;

  // A shape drawn (outside a path under way) on a printer that cannot
  // combine by raster operations: each of its paints prints what the
  // operation in force gives it (GImageRasterOperation::PaintOfShape): as
  // it is, in another colour until EndShapePaints, or not at all. False
  // when neither its pen nor its brush prints anything. EndShapePaints
  // answers whether the pen drew in another colour than its own.
  bool BeginShapePaints();
  bool EndShapePaints();
  // Whether the pen (1) or the brush (2) prints in the colour the
  // operation gives it, and that colour.
  bool Forced(int32_t pen) const;
  const uint8_t* ForcedColour(int32_t pen) const;

 private:
  GPcl5eContext& context_;
  GPcl5eSentValues& sent_;
  GPcl5eMode& mode_;
  GPcl5ePatternCell& patterns_;
  // The colours the operation gives the pen (0) and the brush (1) for the
  // shape being drawn, and the pen and brush flags it was given
  // (BeginShapePaints; -1 outside a shape whose paints changed).
  struct ForcedPaint {
    bool on = false;
    uint8_t rgb[3] = {0, 0, 0};
  };
  ForcedPaint forced_[2];
  int32_t shapeFlags_ = -1;
};
