// GPcl5eDrawingState: the drawing state of a PCL 5e page, the state part:
// the only holder of the sent record (GPcl5eSentState), which it cuts into
// cells, each owning its slice of the record and alone writing its
// instructions, each where the printer holds another value: the window and
// clip (GPcl5eClipCell), the pen's line (GPcl5eLineCell), the pen's place
// and the figure under way (GPcl5ePenCell), the font (GPcl5eFontCell), the
// page transform (GPcl5eTransformCell), the raster operation and pattern
// transparency (GPcl5eOperationCell), the patterns downloaded
// (GPcl5ePatternCell, whose tiles the raster part defines through
// GPcl5ePatternTiles), the GL/2 pen, screen and fill type
// (GPcl5eFillCell) and the passes of a pen or a brush of two
// (GPcl5ePassCell). It holds itself the paints of the pen and the brush:
// colours by palette or as gray patterns, tiles as patterns, each
// selected in PCL or GL/2; the printer readied for an image's rows; the
// image palettes. Its piece, the mode part (GPcl5eMode), is made by it on
// the same record and reached through it (Mode) by the other parts and
// the generator; the drawers ask it and its cells what is in force and
// call their verbs. It hands the paints of a pen or brush to the base's
// painter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "model/GShortPoint.h"
#include "pdl/GImageRasterOperation.h"
#include "pdl/pcl5e/GPcl5eClipCell.h"
#include "pdl/pcl5e/GPcl5eGeometry.h"
#include "pdl/pcl5e/GPcl5eLineCell.h"
#include "pdl/pcl5e/GPcl5eFillCell.h"
#include "pdl/pcl5e/GPcl5eFontCell.h"
#include "pdl/pcl5e/GPcl5eMode.h"
#include "pdl/pcl5e/GPcl5eOperationCell.h"
#include "pdl/pcl5e/GPcl5ePatternCell.h"
#include "pdl/pcl5e/GPcl5ePassCell.h"
#include "pdl/pcl5e/GPcl5ePatternTiles.h"
#include "pdl/pcl5e/GPcl5ePenCell.h"
#include "pdl/pcl5e/GPcl5eTransformCell.h"
#include "rw/RWCString.h"

class GBrush;
class GCap;
class GColorPaint;
class GDashedPen;
class GFillMode;
class GJoint;
class GMiterJoint;
class GNoBrush;
class GNoPen;
class GPaint;
class GPaletteTable;
class GPatternSource;
class GPcl5eSentState;
struct GPcl5eSentValues;
class GPen;
class GRasterOperation;
class GPcl5eBase;
struct GPcl5eContext;
struct GRect;

class GPcl5eDrawingState {
 public:
  // The palettes whose colours images set (the record's, which the
  // drawing state's source checks).
  static constexpr int kFirstImagePalette = 3;
  static constexpr int kLastImagePalette = 9;

  // Makes its mode part, on the same record.
  GPcl5eDrawingState(GPcl5eContext& context, GPcl5eBase& base, GPcl5eSentState& sent, GPcl5ePatternTiles& tiles);

  // The mode part, this part's piece: the language switching, palette,
  // cursor, transparency, print direction and colour set-up, for the
  // other parts and the generator's own steps on the record.
  GPcl5eMode& Mode() { return mode_; }
  const GPcl5eMode& Mode() const { return mode_; }
  // The font cell: the font, text path and direction, simulations and
  // label rotation in force, each written where the printer holds another.
  GPcl5eFontCell& Font() { return font_; }
  // The transform cell: the page transform and its GL/2 scaling.
  GPcl5eTransformCell& Transform() { return transform_; }
  // The clip cell: the clip in force and the GL/2 input window.
  GPcl5eClipCell& Clip() { return clip_; }
  // The pass cell: the figures a pen or a brush draws in two passes.
  GPcl5ePassCell& Passes() { return passes_; }
  // The operation cell: the raster operation and the pattern transparency.
  GPcl5eOperationCell& Operation() { return ops_; }
  // The pattern cell: the gray and tile patterns downloaded, and where
  // each went.
  GPcl5ePatternCell& Patterns() { return patterns_; }
  // The line cell: the pen's width, line type, ends and joins.
  GPcl5eLineCell& Line() { return line_; }
  // The pen cell: the GL/2 pen's place, the figure under way and the
  // polygon cached, each move written by it.
  GPcl5ePenCell& Pen() { return pen_; }

  // ---- The receivers of the graphics state ----
  // Each latches a failure in the output, for the generator to answer.
  void SetBrush(GBrush* brush);
  void SetNoBrush(GNoBrush* brush);
  void SetFillMode(GFillMode* fillMode);
  void SetPenColor(GColorPaint* paint);
  void SetBrushColor(GColorPaint* paint);
  // A pattern paint's tile becomes a user-defined pattern (its id an entry
  // of the pen palette) that the pen edges with ("SV22") or the brush
  // fills with (selected at drawing time); kind 1, or 2 for a tile without
  // background. A paint without a tile edges or fills in black. In the
  // colour modes a pen's tile of two colours besides white becomes two
  // stencils, one for each colour's pixels, that the pen edges with in
  // turn (PenInTwoPasses); a brush's likewise, each fill drawn once with
  // each (BrushInTwoPasses).
  void SetPenPattern(GPaint* paint);
  void SetBrushPattern(GPaint* paint);

  // ---- What the other parts ask ----
  // After a shape drawn under the operation cell's paints
  // (GPcl5eOperationCell::BeginShapePaints): the pen's own colour again
  // where it drew in another.
  void EndShapePaints();
  // Selects the paint of a fill or an edge: kind 0 colour, 1 and 2 pattern,
  // 3 none; pen 1 edges, pen 2 fills; inGl2 says which language selects it.
  void SelectPaint(int32_t kind, int32_t pen, int32_t inGl2);
  // The same with the pattern transparency the paint asks for.
  void SelectPaintWithTransparency(int32_t kind, int32_t pen, int32_t inGl2);
  // Selects a colour as the paint of pen 1 (GL/2 edges) or pen 2 (fills;
  // in PCL the foreground): in the colour modes by the pen's entry of the
  // palette the colour chooses, in the monochrome mode as its fill.
  void SelectColour(const uint8_t rgb[3], int32_t pen, int32_t inGl2);
  // Selects a colour of the monochrome mode as the fill of PCL (inGl2 0)
  // or GL/2: black or white solid, any other gray its dither pattern.
  void SelectMonochromeColour(const uint8_t rgb[3], int32_t inGl2);

  // ---- What is in force, as the drawers ask it ----
  // The pen and the brush set for the figures drawn next: whether they
  // are edged (the pen) and filled (the brush), and the set as a whole
  // (DrawWith draws with one of them alone).
  bool Edges() const;
  bool Fills() const;
  int32_t PenAndBrush() const;
  // The fill rule of the brush set (0 even-odd).
  int32_t FillRule() const;
  // Selects the paint of the pen (1) or the brush (2) set, as SelectPaint
  // and SelectPaintWithTransparency select a kind's.
  void SelectPaintOf(int32_t pen, int32_t inGl2);
  void SelectPaintOfWithTransparency(int32_t pen, int32_t inGl2);
  // Selects the pen for an open figure stroked as it is drawn: opaque
  // where the pen alone draws with a paint that prints its paper pixels
  // white, else the pattern transparency in force.
  void SelectPenForOpenFigure();
  // Whether the printer reads GL/2 now (else PCL): to go back to after a
  // step in the other mode.
  int32_t InGl2() const;
  // The page's orientation code last sent, and whether the PCL foreground
  // is black.
  int Orientation() const;
  bool ForegroundBlack() const;
  // The print direction in force (degrees).
  int PrintDirection() const;

  // ---- Images ----
  // What an image's rows print: its own colours, opaque; or, as a stencil
  // under source transparency, a colour (the colour modes: the palette's
  // ink), a monochrome colour selected as the fill (also white in the
  // colour modes, whose palette's white the printer leaves out), or the
  // brush's pattern.
  enum class ImageInk { kOwnColours, kColourStencil, kMonochromeStencil, kPatternStencil };
  // Readies PCL for an image's rows: the transparencies and the fill the
  // ink asks for (a monochrome stencil's colour rgb), the rows' palette
  // (palette, 0 none) again after the brush's pattern, the raster
  // operation the rows combine by (the stored one goes again with the next
  // graphic), and the raster presentation.
  void PrepareImage(ImageInk ink, const uint8_t rgb[3], int palette, uint16_t operation);
  // After an image's rows: the cursor's place is unknown, and a stencil's
  // transparencies go back to those in force.
  void FinishImage(bool stencil);
  // Puts the colours into the image palette id (3 to 9) where it holds
  // others: the palette selected, PCL entered and each entry written (as
  // grays in colour mode 0); remembered as what the palette holds.
  void LoadImagePalette(int id, std::unique_ptr<GPaletteTable> colours);

  // ---- What the drawers wrote (the sent record's verbs) ----
  // Draws with the pen and the brush of flags (bit 0 the pen, bit 1 the
  // brush) in force, the set as it was after: a path filled and stroked
  // but not closed is drawn with the brush alone, then with the pen alone.
  void DrawWith(int32_t flags, const std::function<void()>& draw);

 private:
  int ChoosePalette(uint8_t red, uint8_t green, uint8_t blue) const;
  // Whether the image palette id (3 to 9) holds those colours already.
  bool ImagePaletteHolds(int id, const GPaletteTable& colours) const;

  GPcl5eContext& context_;
  GPcl5eBase& base_;
  GPcl5eSentValues& sent_;
  GPcl5eClipCell clip_;
  GPcl5eMode mode_;
  GPcl5eFontCell font_;
  GPcl5eTransformCell transform_;
  GPcl5eLineCell line_;
  GPcl5ePenCell pen_;
  GPcl5ePatternCell patterns_;
  GPcl5eOperationCell ops_;
  GPcl5eFillCell fill_;
  GPcl5ePassCell passes_;
  // The pass of a fill drawn in two (SelectBrushPass), and whether the
  // passes are mask passes (InMaskPasses).
  // Selects a colour pen's colour for the GL/2 lines (SetPenColor): in
  // the monochrome mode its screen, in the colour modes its palette, pen 1
  // and solid lines, and the pen's colour written where the printer holds
  // another.
  void SelectPenColour(const uint8_t rgb[3]);
};
