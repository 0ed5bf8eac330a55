// GPcl5eTileCover: a GL/2 figure whose pen or brush is a tile the printer
// cannot lay as it is, laid on the figure's dots by the generator itself.
// In a job in grays a tile of colours is halftoned into ink bits; under a
// transparent copy of the pattern (0xA0F0, 0xA0FC) its white is to leave
// the page and its colours to cover it, but the printer's pattern
// transparency leaves out the halftone's paper dots with the white, so
// that over black the colours printed black. A printer that takes raster
// operations paints such a figure in two mask passes
// (GPcl5ePassCell::InMaskPasses); one without them has no fill that
// paints white on the tile's colours alone. There the figure's dots are
// found here (GPcl5eCoverage: the fill's inside, the pen's band, cut to
// the clip), and the tile laid on them as two raster stencils under
// source transparency: white on each dot the tile paints, then black on
// each dot its halftone inks; the dots where the tile is white, and those
// outside the figure, keep the page. The rest of the figure (a pen or a
// brush of another paint) goes as GL/2 between the brush's stencils and
// the pen's; a dashed pen's band along its dashes, the line type run
// along each figure as the printer runs it. A figure of another kind, or
// inside a path, goes as before.
#pragma once

#include <cstdint>
#include <vector>

#include "pdl/pcl5e/GPcl5eCoverage.h"
#include "pdl/pcl5e/GPcl5eRaster.h"

class GGraphic;
class GPatternSource;
class GPcl5eDrawingState;
class GPcl5ePaths;
class GPcl5eRaster;
class GPcl5eBase;
struct GPcl5eContext;

class GPcl5eTileCover {
 public:
  GPcl5eTileCover(GPcl5eContext& context, GPcl5eBase& base, GPcl5eDrawingState& drawing,
                  GPcl5eRaster& raster, GPcl5ePaths& paths)
      : context_(context), base_(base), drawing_(drawing), raster_(raster), paths_(paths) {}

  // Draws the graphic through the paths part, a pen's or a brush's tile
  // that the printer cannot lay (GPcl5ePassCell::TileOverItsFigure)
  // laid here on the figure's dots where the graphic is a rectangle, a
  // polygon, a run of curves or a path of them.
  void Draw(GGraphic* graphic, void (GPcl5ePaths::*draw)(GGraphic*));

 private:
  using Figure = GPcl5eCoverage::Figure;
  // The graphic's figures in device dots (and, for each figure's points,
  // whether it joins two chords of a curve); false for a graphic of
  // another kind.
  bool FiguresOf(GGraphic* graphic, std::vector<Figure>& figures, std::vector<std::vector<bool>>& chords) const;
  GPcl5eCoverage::Point Device(double x, double y) const;
  GRect DeviceRect(const GRect& rect) const;
  // Lays the tile, halftoned with its white, on the covered dots.
  void Lay(const GPcl5eRaster::Halftone& halftone, const GPcl5eCoverage& cover);
  // The pen's band in device dots.
  double PenWidth() const;
  // The dots the figures may cover, `reach` dots round them, on the sheet;
  // false when none.
  bool Limit(const std::vector<Figure>& figures, double reach, GRect& limit) const;
  // The clip's visible rectangles in device dots; false without a clip.
  bool Visible(std::vector<GRect>& visible) const;
  // Whether the line type in force is one the cover runs along a figure.
  bool Dashable() const;
  // The dashes of the line type along a figure, each an open figure (the
  // points at which a dash turns keep their round joins).
  void Dashes(const Figure& figure, const std::vector<bool>& round, std::vector<Figure>& pieces,
              std::vector<std::vector<bool>>& piecesRound) const;
  // Covers the pen's band along the figures, or along their dashes.
  void StrokePen(GPcl5eCoverage& cover, const std::vector<Figure>& figures,
                 const std::vector<std::vector<bool>>& chords, double penWidth) const;

  GPcl5eContext& context_;
  GPcl5eBase& base_;
  GPcl5eDrawingState& drawing_;
  GPcl5eRaster& raster_;
  GPcl5ePaths& paths_;
};
