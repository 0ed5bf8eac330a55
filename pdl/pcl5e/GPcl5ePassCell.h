// GPcl5ePassCell: the pass cell of the PCL 5e drawing state: the figures
// a pen or a brush draws in two passes. In the colour modes a tile of two
// colours besides white goes as a stencil of each colour, and the figure
// is edged or filled once with each; in the monochrome mode, on a printer
// that takes raster operations, a tile halftoned with white under a
// transparent pattern copy paints in two mask passes. It keeps the pass in
// force and selects each pass's stencil, screen, pen and operation
// through the cells that write them (fill, line, operation, patterns).
#pragma once

#include <cstdint>
#include <functional>

class GPatternSource;
class GPcl5eFillCell;
class GPcl5eLineCell;
class GPcl5eOperationCell;
class GPcl5ePatternCell;
struct GPcl5eContext;
struct GPcl5eSentValues;

class GPcl5ePassCell {
 public:
  GPcl5ePassCell(GPcl5eContext& context, GPcl5eSentValues& sent, GPcl5eFillCell& fill, GPcl5eLineCell& line,
                 GPcl5eOperationCell& ops, GPcl5ePatternCell& patterns);

  // ---- The pen ----
  // Whether the pen edges in two passes: a pen of a tile of two colours
  // besides white, sent as a stencil of each colour's pixels (the colour
  // modes), while the operation in force paints with the pattern. Each
  // figure's edge is then drawn twice along the same outline, once with
  // each stencil (SelectPenPass).
  bool PenInTwoPasses() const;
  // Selects the stencil of the pen's pass (0 the first colour, 1 the
  // second) for the GL/2 lines: its screen, its palette and pen, the pen's
  // width, and transparent patterns, so that its 0 bits leave what the
  // other pass drew.
  void SelectPenPass(int pass);
  // After a pen's passes: the operation in force again where they were
  // mask passes.
  void EndPenPasses();

  // ---- The brush ----
  // Whether fills go in two passes: a brush of a tile of two colours
  // besides white, sent as a stencil of each colour's pixels (the colour
  // modes), where fills do not go black. Each fill (of the polygon
  // buffer, a rectangle, scan lines, a text, an image stencil of the
  // brush) is then drawn twice over the same area, once with each stencil
  // as the brush's pattern, under pattern transparency so that a
  // stencil's 0 bits leave what the other pass drew.
  bool BrushInTwoPasses() const;
  // The pass the brush's paint is selected for from now on (0 the first
  // colour's stencil, 1 the second's): the next selection of the brush
  // sends the pass's pattern. EndBrushPasses goes back to the first, the
  // brush selected afresh for the next fill.
  void SelectBrushPass(int pass);
  void EndBrushPasses();
  // Writes a fill with the brush: `fill` once, or with a brush of two
  // stencils once with each pass selected (stopping at a write that
  // fails), the first pass selected again after; a GL/2 figure's fill
  // (gl2Figure) also in the mask passes (InMaskPasses).
  void InBrushPasses(const std::function<void()>& fill, bool gl2Figure = false);
  // The brush's pattern for the pass in force, and the pattern
  // transparency a fill with the brush takes: transparent in two passes,
  // opaque for a paint that prints its paper pixels white, else the one
  // the raster operation asks for.
  int BrushPatternId() const;
  int32_t BrushTransparency() const;

  // ---- Mask passes and tiles laid by the generator ----
  // Whether the pen (pen 1) or the brush (2) paints a GL/2 figure in two
  // mask passes: in the monochrome mode, on a printer that takes raster
  // operations, a tile with white halftoned into ink bits under a
  // transparent pattern copy (0xF0, or 0xFC with the figure's black
  // source). Its white is to leave the page and its colour to cover it
  // with the colour's halftone; the printer's pattern transparency leaves
  // out the halftone's paper dots too (a colour over black printed
  // black). The first pass paints the tile's mask (ink where it is white)
  // with the pattern or the page (0xFA), which makes the pixels the tile
  // paints white; the second the halftone with the pattern and the page
  // (0xA0), which lays it there and leaves the page under the tile's
  // white; both opaque. The operation in force goes again after them
  // (EndPenPasses, EndBrushPasses).
  bool InMaskPasses(int32_t pen) const;
  // Downloads the masks of the pen and the brush that paint in mask
  // passes and have none yet: before a figure, so that no pattern goes
  // out while the polygon buffer is open. A tile whose mask cannot be
  // sent is painted as before.
  void ReadyMasks();
  // In a job in grays on a printer without raster operations, under a
  // transparent copy of the pattern (0xA0F0, 0xA0FC), the tile of the
  // pen (1) or the brush (2) set for the figure, whose paper dots the
  // printer would leave out with its white: the generator lays such a
  // tile on the figure's dots itself (GPcl5eTileCover). Null otherwise.
  const GPatternSource* TileOverItsFigure(int32_t pen) const;
  // Whether the paint of kind (pen 1 or brush 2) prints its paper pixels
  // white whatever the pattern transparency.
  bool PaintsOpaque(int32_t kind, int32_t pen) const;

 private:
  GPcl5eContext& context_;
  GPcl5eSentValues& sent_;
  GPcl5eFillCell& fill_;
  GPcl5eLineCell& line_;
  GPcl5eOperationCell& ops_;
  GPcl5ePatternCell& patterns_;
  // The pass of a fill drawn in two (SelectBrushPass), and whether the
  // passes are mask passes (InMaskPasses).
  int brushPass_ = 0;
  bool brushMaskPasses_ = false;
};
