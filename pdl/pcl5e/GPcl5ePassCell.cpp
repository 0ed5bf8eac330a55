// The pass cell: the figures a pen or a brush of two stencils draws in
// two passes, and the mask passes of the monochrome mode's halftoned tiles.
#include "pdl/pcl5e/GPcl5ePassCell.h"

#include "graphics/GRasterOperationCodes.h"
#include "pdl/pcl5e/GPcl5eContext.h"
#include "pdl/pcl5e/GPcl5eFillCell.h"
#include "pdl/pcl5e/GPcl5eLineCell.h"
#include "pdl/pcl5e/GPcl5eOperationCell.h"
#include "pdl/pcl5e/GPcl5eOutput.h"
#include "pdl/pcl5e/GPcl5ePatternCell.h"
#include "pdl/pcl5e/GPcl5eSentState.h"

GPcl5ePassCell::GPcl5ePassCell(GPcl5eContext& context, GPcl5eSentValues& sent, GPcl5eFillCell& fill,
                               GPcl5eLineCell& line, GPcl5eOperationCell& ops, GPcl5ePatternCell& patterns)
    : context_(context), sent_(sent), fill_(fill), line_(line), ops_(ops), patterns_(patterns) {}

bool GPcl5ePassCell::PenInTwoPasses() const {
  // Where fills go black (an operation without the pattern on a printer
  // without raster operations) the pen draws black in one pass.
  if (InMaskPasses(1) && sent_.patterns.penMaskId != 0) return true;
  return (context_.colourMode == 0 || context_.colourMode == 1) && (sent_.drawing.flags & 1) != 0 &&
         (sent_.drawing.penKind == 1 || sent_.drawing.penKind == 2) && sent_.patterns.penSecondId != 0 &&
         !ops_.Forced(1);
}

void GPcl5ePassCell::SelectPenPass(int pass) {
  // Each stencil's 1 bits print pen 1 of its palette (its colour), its 0
  // bits are white: transparent, they leave the page and what the other
  // pass drew. The two stencils' 1 bits share no pixel and together cover
  // the tile, neither of their colours white: each dot of the edge takes
  // the raster operation once, with its own colour as the pattern, as the
  // tile drawn in one pass would give it under either transparency.
  if (InMaskPasses(1) && sent_.patterns.penMaskId != 0) {
    // A mask pass, then the halftone's, each opaque (InMaskPasses).
    fill_.SelectScreen(22, pass == 0 ? sent_.patterns.penMaskId : sent_.patterns.penId);
    fill_.SelectPen(1);
    line_.SendWidth();
    ops_.SetPatternTransparency(0);
    ops_.SendOperation(pass == 0 ? GRasterOperationCodes::kPatternOrPage : GRasterOperationCodes::kPatternAndPage);
    return;
  }
  const int id = pass == 0 ? sent_.patterns.penId : sent_.patterns.penSecondId;
  fill_.SelectScreen(22, id);
  patterns_.SelectPatternPalette(id);
  fill_.SelectPen(1);
  line_.SendWidth();
  ops_.SetPatternTransparency(1);
}

bool GPcl5ePassCell::BrushInTwoPasses() const {
  return (context_.colourMode == 0 || context_.colourMode == 1) &&
         (sent_.drawing.brushKind == 1 || sent_.drawing.brushKind == 2) && sent_.patterns.brushSecondId != 0 &&
         !ops_.Forced(2);
}

void GPcl5ePassCell::SelectBrushPass(int pass) {
  // Each stencil's 1 bits print entry 1 of its palette (its colour) as
  // the GL/2 pen or the PCL foreground; transparent, its 0 bits leave the
  // page and what the other pass drew. The stencils' 1 bits share no
  // pixel and together cover the tile, neither colour white: each dot of
  // the fill takes the raster operation once, with its own colour as the
  // pattern, as the tile in one pass gives it under either transparency.
  brushPass_ = pass == 1 ? 1 : 0;
  sent_.fillPcl = sent_.fillGl2 = 0;
}

void GPcl5ePassCell::EndBrushPasses() {
  brushPass_ = 0;
  sent_.fillPcl = sent_.fillGl2 = 0;
  if (brushMaskPasses_) ops_.SendOperation(sent_.rasterOperation);
  brushMaskPasses_ = false;
}

void GPcl5ePassCell::InBrushPasses(const std::function<void()>& fill, bool gl2Figure) {
  if (gl2Figure && InMaskPasses(2) && patterns_.MaskPatternId(2) != 0) {
    // A mask pass, then the halftone's (InMaskPasses).
    brushMaskPasses_ = true;
    for (int pass = 0; pass < 2 && context_.output.Status() == 0; ++pass) {
      SelectBrushPass(pass);
      ops_.SendOperation(pass == 0 ? GRasterOperationCodes::kPatternOrPage : GRasterOperationCodes::kPatternAndPage);
      fill();
    }
    EndBrushPasses();
    return;
  }
  if (!BrushInTwoPasses()) {
    fill();
    return;
  }
  for (int pass = 0; pass < 2 && context_.output.Status() == 0; ++pass) {
    SelectBrushPass(pass);
    fill();
  }
  EndBrushPasses();
}

int GPcl5ePassCell::BrushPatternId() const {
  if (brushMaskPasses_) return brushPass_ == 0 ? sent_.patterns.brushMaskId : sent_.patterns.brushId;
  return brushPass_ == 1 && BrushInTwoPasses() ? sent_.patterns.brushSecondId : sent_.patterns.brushId;
}

int32_t GPcl5ePassCell::BrushTransparency() const {
  if (brushMaskPasses_) return 0;
  if (BrushInTwoPasses()) return 1;
  return PaintsOpaque(sent_.drawing.brushKind, 2) ? 0 : sent_.patternTransparency;
}

bool GPcl5ePassCell::PaintsOpaque(int32_t kind, int32_t pen) const {
  // A colour, and a pattern without a background, print opaque; a pattern
  // with one as the raster operation says, unless its tile was halftoned
  // from grays (its paper dots are no white of its own).
  if (kind == 0 || kind == 2) return true;
  return kind == 1 && (pen == 1 ? sent_.patterns.penOpaque : sent_.patterns.brushOpaque);
}

void GPcl5ePassCell::ReadyMasks() {
  for (int32_t pen : {1, 2})
    if (InMaskPasses(pen)) patterns_.MaskPatternId(pen);
}

bool GPcl5ePassCell::InMaskPasses(int32_t pen) const {
  if (context_.colourMode != 2 || (context_.capabilities & GPcl5eCapability::kCapRasterOperations) == 0 ||
      ops_.Forced(pen) || sent_.patternTransparency != 1 ||
      (sent_.rasterOperation != GRasterOperationCodes::kPatternCopy &&
       sent_.rasterOperation != GRasterOperationCodes::kSourceOrPattern))
    return false;
  if (pen == 1) return (sent_.drawing.flags & 1) != 0 && sent_.drawing.penKind == 1 && patterns_.HeldTile(1) != nullptr;
  return (sent_.drawing.flags & 2) != 0 && sent_.drawing.brushKind == 1 && patterns_.HeldTile(2) != nullptr;
}

const GPatternSource* GPcl5ePassCell::TileOverItsFigure(int32_t pen) const {
  if (context_.colourMode != 2 || (context_.capabilities & GPcl5eCapability::kCapRasterOperations) != 0 ||
      ops_.Forced(pen) || sent_.patternTransparency != 1 ||
      (sent_.rasterOperation != GRasterOperationCodes::kPatternCopy &&
       sent_.rasterOperation != GRasterOperationCodes::kSourceOrPattern))
    return nullptr;
  const int32_t kind = pen == 1 ? sent_.drawing.penKind : sent_.drawing.brushKind;
  if ((sent_.drawing.flags & (pen == 1 ? 1 : 2)) == 0 || kind != 1 || PaintsOpaque(kind, pen)) return nullptr;
  return patterns_.HeldTile(pen);
}

void GPcl5ePassCell::EndPenPasses() {
  if (!InMaskPasses(1) || sent_.patterns.penMaskId == 0) return;
  ops_.SendOperation(sent_.rasterOperation);
}

