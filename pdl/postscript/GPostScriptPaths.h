// GPostScriptPaths: the shapes of a PostScript page as the short operators
// of the standard procset (integers in device units, the device transform
// mapping them onto the page): arcs, chords, pies, ellipses, rectangles,
// round rectangles, polylines, polygons and Bezier curves, paths of such
// pieces, scan-line spans, the clip to a path and the page transform. A
// shape outside a path is painted at once with the pen and brush in force;
// inside a path it is a piece of it. It writes through the context's
// output, keeps the path's current point in the sent state, reads the
// clip rule through the drawing state, and dispatches the pieces of a
// path to the context's generator.
#pragma once

#include <cstdint>

#include "model/GShortPoint.h"

class GClipToPath;
class GGraphic;
class GTransformAttribute;
class PSLIB;
class PSLIBDraw;
struct GPostScriptContext;
struct GRect;

class GPostScriptPaths {
 public:
  explicit GPostScriptPaths(GPostScriptContext& context) : context_(context) {}

  // Each starts driver drawing and answers the sink status, taken.
  int16_t DrawArc(GGraphic* graphic);
  int16_t DrawChord(GGraphic* graphic);
  int16_t DrawPie(GGraphic* graphic);
  int16_t DrawEllipse(GGraphic* graphic);
  int16_t DrawRectangle(GGraphic* graphic);
  int16_t DrawRoundRectangle(GGraphic* graphic);
  int16_t DrawPolygon(GGraphic* graphic);
  int16_t DrawPolyline(GGraphic* graphic);
  int16_t DrawPolylineTo(GGraphic* graphic);
  int16_t DrawPolyBezier(GGraphic* graphic);
  int16_t DrawPolyBezierTo(GGraphic* graphic);
  int16_t DrawPath(GGraphic* graphic);
  int16_t BeginScanLines(GGraphic* graphic);
  int16_t ScanLines(GGraphic* graphic);
  int16_t EndScanLines(GGraphic* graphic);
  int16_t ClipToPath(GClipToPath* clip);
  // Only inside a page: the device transform, then the attribute's offset,
  // rotation and scale.
  int16_t SetTransform(GTransformAttribute* transform);

  // A plain move to the point, where an image or a text pass is placed:
  // it neither draws nor changes what the path's next point does.
  void PlaceAt(const GShortPoint& p, bool lineEnd);

 private:
  void BeginShape();
  void EndShape();
  void WritePoint(const GShortPoint& p);
  void WritePoints(const GShortPoint* points, uint32_t count);
  void WriteBox(const GRect& box);
  int16_t DrawArcShape(GGraphic* graphic, const char* op, bool ordered);
  PSLIB& W() const;
  PSLIBDraw& D() const;
  int16_t TakeWriteStatus();

  GPostScriptContext& context_;
  int32_t inScanLines_ = 0;
};
