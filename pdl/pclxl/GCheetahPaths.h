// GCheetahPaths: the shapes of a PCL XL page as path operators: arcs,
// chords, pies, ellipses, rectangles, round rectangles, polylines, polygons
// and Bezier curves (the compact relative encoding of their points), paths
// of such pieces, scan lines, the clip to a path and the page transform. A
// shape outside a path is painted at once with the pen and brush in force;
// inside a path it is a piece of it. It writes through the context's
// output, keeps the generator's current point, asks the drawing state for
// the sources and transparency in force (and has it forget what a clip
// path or a transform leaves unknown), has the raster part define a
// pattern's mask (GCheetahPatternTiles), and dispatches the pieces of a
// path to the base's painter.
#pragma once

#include <cstdint>
#include <vector>

#include "model/GShortPoint.h"
#include "pdl/pclxl/GCheetahPenOutline.h"

class GClipToPath;
class GGraphic;
class GTransformAttribute;
class GCheetahDrawingState;
class GCheetahPatternTiles;
struct GCheetahContext;
struct XLStream;

class GCheetahPaths {
 public:
  GCheetahPaths(GCheetahContext& context, GCheetahDrawingState& drawing, GCheetahPatternTiles& tiles)
      : context_(context), drawing_(drawing), tiles_(tiles) {}

  // Each latches a failure in the output, for the shell to answer.
  void DrawArc(GGraphic* graphic);
  void DrawChord(GGraphic* graphic);
  void DrawPie(GGraphic* graphic);
  void DrawEllipse(GGraphic* graphic);
  void DrawRectangle(GGraphic* graphic);
  void DrawRoundRectangle(GGraphic* graphic);
  void DrawPath(GGraphic* graphic);
  void DrawPolyBezier(GGraphic* graphic);
  void DrawPolyBezierTo(GGraphic* graphic);
  void DrawPolyline(GGraphic* graphic);
  void DrawPolylineTo(GGraphic* graphic);
  void DrawPolygon(GGraphic* graphic);
  void BeginScanLines(GGraphic* graphic);
  void ScanLines(GGraphic* graphic);
  void EndScanLines(GGraphic* graphic);
  void ClipToPath(GClipToPath* clip);
  // Only inside a page: the page's default CTM, then origin, rotation and
  // scale; outside a page nothing is written and the mark stays.
  void SetTransform(GTransformAttribute* transform);

 private:
  using BoxEndsWriter = void (*)(XLStream*, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t);
  void DrawBoxWithEnds(GGraphic* graphic, BoxEndsWriter write, bool pie);
  // A new path, unless the shape is a piece of one.
  void OpenPath();
  // The shape painted, unless it is a piece of a path.
  void ClosePath();
  void Paint();
  // Paints the path with the sources of the kinds given (the pen's kind
  // none: the path is filled only, the printer's pen left as it is).
  void PaintSources(int32_t pen, int32_t brush);
  // Whether the pen goes as a fill of its band (GCheetahPenOutline): a
  // pen of a colour under a code the printer does not stroke by.
  bool PenAsOutline() const;
  // The path's fill, then the pen's band as a fill in the pen's colour.
  void PaintPenAsOutline();
  void PaintUnderModes(bool opaque, bool patternOutline);
  bool InTwoPasses(bool pen) const;
  bool PaintInTwoPasses(bool pen);
  void WriteRelativeRuns(const std::vector<int16_t>& deltas, uint32_t deltasPerItem, bool bezier);
  void DrawRelativePoints(const GShortPoint* points, uint32_t count);
  XLStream* S() const;

  GCheetahContext& context_;
  GCheetahDrawingState& drawing_;
  GCheetahPatternTiles& tiles_;
  // The figures of the path being written, for a pen painted as a fill.
  GCheetahPenOutline outline_;
  // A clip path is being built: its path is not painted.
  int32_t buildingClip_ = 0;
  int32_t inScanLines_ = 0;
};
