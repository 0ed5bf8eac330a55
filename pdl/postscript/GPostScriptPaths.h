// GPostScriptPaths: the shapes of a PostScript page as the short operators
// of the standard procset (integers in device units, the device transform
// mapping them onto the page): arcs, chords, pies, ellipses, rectangles,
// round rectangles, polylines, polygons and Bezier curves, paths of such
// pieces, scan-line spans, the clip to a path and the page transform. A
// shape outside a path is painted at once with the pen and brush in force;
// inside a path it is a piece of it. It writes through the context's
// output, keeps the path's current point in the context, reads the
// clip rule through the drawing state, and dispatches the pieces of a
// path to the base's painter.
#pragma once

#include <cstdint>

#include "model/GShortPoint.h"

class GClipToPath;
class GGraphic;
class GTransformAttribute;
class PSLIB;
class PSLIBDraw;
class GPostScriptDrawingState;
struct GPostScriptContext;
struct GRect;

class GPostScriptPaths {
 public:
  GPostScriptPaths(GPostScriptContext& context, GPostScriptDrawingState& drawing)
      : context_(context), drawing_(drawing) {}

  // Each starts driver drawing; a refused write stays latched in the
  // output for the generator to answer.
  void DrawArc(GGraphic* graphic);
  void DrawChord(GGraphic* graphic);
  void DrawPie(GGraphic* graphic);
  void DrawEllipse(GGraphic* graphic);
  void DrawRectangle(GGraphic* graphic);
  void DrawRoundRectangle(GGraphic* graphic);
  void DrawPolygon(GGraphic* graphic);
  void DrawPolyline(GGraphic* graphic);
  void DrawPolylineTo(GGraphic* graphic);
  void DrawPolyBezier(GGraphic* graphic);
  void DrawPolyBezierTo(GGraphic* graphic);
  void DrawPath(GGraphic* graphic);
  void BeginScanLines(GGraphic* graphic);
  void ScanLines(GGraphic* graphic);
  void EndScanLines(GGraphic* graphic);
  void ClipToPath(GClipToPath* clip);
  // Only inside a page: the device transform, then the attribute's offset,
  // rotation and scale.
  void SetTransform(GTransformAttribute* transform);

  // A plain move to the point, where an image or a text pass is placed:
  // it neither draws nor changes what the path's next point does.
  void PlaceAt(const GShortPoint& p, bool lineEnd);

 private:
  void BeginShape();
  void EndShape();
  void WritePoint(const GShortPoint& p);
  void WritePoints(const GShortPoint* points, uint32_t count);
  void WriteBox(const GRect& box);
  void DrawArcShape(GGraphic* graphic, const char* op, bool ordered);
  PSLIB& W() const;
  PSLIBDraw& D() const;
  void TakeWriteStatus();

  GPostScriptContext& context_;
  GPostScriptDrawingState& drawing_;
  int32_t inScanLines_ = 0;
};
