// GPcl5ePaths: the shapes of a PCL 5e page as GL/2 figures: arcs, chords,
// pies, ellipses, rectangles (PCL rectangles where the printer fills them
// alike), round rectangles, polylines, polygons and Bezier curves (a wide
// pen's as chords), paths of such pieces (in polygon mode, filled and
// edged at their end; one filled and stroked but not closed filled so,
// then stroked as an open path), scan lines, and the page transform as
// the GL/2 scaling. Under a clip of several rectangles or an outside clip a shape
// is drawn once under each visible piece; with a pen of two stencils (a
// tile of two colours besides white) each figure is edged once with each,
// and with a brush of two each fill is drawn once with each.
// It writes through the context's output, asks the drawing state what is
// in force and tells it the figure under way and the transform, selects
// paints through it and the modes through its mode part, and dispatches
// the pieces of a path to the base's painter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "graphics/GRect.h"
#include "model/GShortPoint.h"

class GGraphic;
class GPathGraphic;
class GPcl5eDrawingState;
class GShapeGraphic;
class GTransformAttribute;
class GPcl5eBase;
struct GPcl5eContext;

class GPcl5ePaths {
 public:
  GPcl5ePaths(GPcl5eContext& context, GPcl5eBase& base, GPcl5eDrawingState& drawing)
      : context_(context), base_(base), drawing_(drawing) {}

  // Each latches a failure in the output, for the generator to answer.
  void DrawArc(GGraphic* graphic);
  void DrawChord(GGraphic* graphic);
  void DrawEllipse(GGraphic* graphic);
  void DrawPie(GGraphic* graphic);
  void DrawPath(GGraphic* graphic);
  void DrawPolyBezier(GGraphic* graphic);
  void DrawPolyBezierTo(GGraphic* graphic);
  void DrawPolyline(GGraphic* graphic);
  void DrawPolylineTo(GGraphic* graphic);
  void DrawPolygon(GGraphic* graphic);
  void DrawRectangle(GGraphic* graphic);
  void DrawRoundRectangle(GGraphic* graphic);
  // Scan lines: a shape graphic whose point 0 carries the row (its y) and
  // whose further points are runs (x1, x2) of that row.
  void BeginScanLines(GGraphic* graphic);
  void ScanLines(GGraphic* graphic);
  void EndScanLines(GGraphic* graphic);
  void SetTransform(GTransformAttribute* transform);

 private:
  void ClosePolygonSubpath();
  // A path's pieces, dispatched to the generator in order: in the polygon
  // buffer, filled and edged at its end, where the path is closed or has
  // a brush; else each figure stroked as it is drawn.
  void DrawPathFigures(GPathGraphic* path);
  void BeginFigure(bool closed);
  void EndFigure(uint8_t savedFlags);
  void FillAndEdge();
  // Writes a fill with the brush (the instruction and its one value):
  // once, or with a brush of two stencils once with each
  // (GPcl5ePassCell::BrushInTwoPasses).
  void FillInBrushPasses(const char* fill, int32_t value);
  // A rectangle filled without an edge (GL/2 rectangle fills), in the
  // brush's passes.
  void FillRectangle(const GRect& rect);
  // The runs of a scan line's row, cut to the clip, as rectangles filled
  // with the paint selected.
  void EmitScanRuns(GShapeGraphic* shape, int16_t y, const std::vector<GRect>& rowPieces, bool clipped);
  void DropPolygonCache();
  void DrawOneRectangle(const GRect& rect);
  // Under a clip of several rectangles or an outside clip (and not inside
  // a path, nor already so drawing), draws the graphic once under the
  // input window of each visible piece its bounds meet, then puts the
  // clip's own window back (stopping at a failure). False when the
  // graphic is to be drawn as it is.
  bool DrawPiecewise(GGraphic* graphic, void (GPcl5ePaths::*draw)(GGraphic*));
  // With a pen of two stencils (GPcl5ePassCell::PenInTwoPasses; not
  // inside a path, nor already so drawing), draws the graphic in two
  // passes: the first whole, its strokes with the first stencil and its
  // polygon-buffer outlines with both; then, where it stroked a figure as
  // it drew it, again from the same pen position for those strokes alone,
  // with the second. False when the graphic is to be drawn as it is.
  bool DrawInPenPasses(GGraphic* graphic, void (GPcl5ePaths::*draw)(GGraphic*));
  // Writes the curve points after "BZ": "x,y," and the last "x,y".
  void EmitCurvePoints(const GShortPoint* points, int count);
  // Puts the pen down and writes `curves` curves (three points each) from
  // `from`: the straight ones as lines, the others as curves (as chords
  // where CurvesAsChords says).
  void EmitCurveRun(GShortPoint from, const GShortPoint* points, int curves);
  // The pen width on the sheet, in dots, from which an edge's curves go as
  // chords the generator computes, with the pen's own join: the printer
  // flattens a curve coarsely and strokes a figure with one join, so that
  // a wide pen's ends and tight turns stand elsewhere than in the other
  // languages, and its mitres where two curves meet at a corner are lost
  // under the round joins its curves need. (A narrower pen's curves go as
  // curves, with round joins: there the difference is under a dot or two,
  // but for the point of a mitre at a corner.)
  static constexpr int kChordedPenWidth = 12;
  bool CurvesAsChords() const;
  // Half the pen's width on the sheet, in drawing units, where its curves'
  // chords meet by a join that leaves the inside of a turn to them (any
  // but a round join, or none): GPcl5eGeometry::CurveChords sweeps the pen
  // round a turn they would leave bare. 0 for other joins.
  double SweptHalfWidth() const;
  // Writes `curves` curves (three points each) from `from` as chords, pen
  // down (a PE, or a PD run past kMostPolylinePoints chords stroked as
  // they are drawn); without the last chord when `leaveLast` (the closing
  // of the polygon buffer draws it).
  void EmitCurveChords(GShortPoint from, const GShortPoint* points, int curves, bool leaveLast = false);
  void DrawArcFigure(GGraphic* graphic, int kind);
  // Moves the GL/2 pen, up, to the point: what a figure that leaves the
  // page does.
  void MovePenUp(GShortPoint to);
  // A piece of a figure's outline: a line, or a curve with its two control
  // points, to a point.
  struct Segment {
    bool curve;
    GShortPoint first, second, to;
  };
  // For a mitred pen: moves the pieces at each corner at a curve's end
  // (`at` the points of the segments from `from` in sixteenths, `ends`
  // where each segment but the last ends) so that the printer mitres or
  // bevels the corner as the segments' own directions ask.
  void KeepCornerMitres(std::vector<std::pair<long, long>>& at, const std::vector<size_t>& ends, GShortPoint from,
                        const std::vector<Segment>& segments) const;
  // Whether a figure is edged with a line type whose pattern starts in a
  // gap (GL/2 starts a line type with a dash).
  bool LeadsIn() const;
  // A figure's outline from its start, split where the gap the pattern
  // starts in ends: the points the pen passes up to there (a curve's by
  // chords, the last one that point), and the segments drawn from it.
  struct LeadIn {
    std::vector<GShortPoint> up;
    GShortPoint at;
    std::vector<Segment> drawn;
  };
  static LeadIn PlanLeadIn(GShortPoint start, const std::vector<Segment>& segments, double gap);
  // Writes the segments drawn, the pen down from where the lead-in ends
  // (the figure starts there: a pen that went up over the gap with more
  // than one move would not start the pattern afresh before a curve); in
  // the polygon buffer the figure then closes from its start over the gap,
  // pen up, so that its fill keeps the whole outline.
  void EmitLeadIn(GShortPoint start, const LeadIn& plan);
  // Whether the figure is stroked as it is drawn (not collected in the
  // polygon buffer) with a line type.
  bool StrokedWithLineType() const;
  // Writes the segments of such a figure from `from`, the pen down, so
  // that the pattern runs on along the whole figure.
  void EmitLineTyped(GShortPoint from, const std::vector<Segment>& segments);
  // The most points after its start a polyline or a run of chords goes
  // with as one PE instruction, stroked as it is drawn: the printer breaks
  // a PE every 101 points, starting a line type's pattern afresh there and
  // joining the pieces with no join (a wide pen's stroke cracked across).
  // A longer one goes as one PD run.
  static constexpr uint32_t kMostPolylinePoints = 100;
  // Writes the points of `at` after its first, in sixteenths of a unit, as
  // one PD run.
  void EmitPenDownRun(const std::vector<std::pair<long, long>>& at);
  // Writes a coordinate given in sixteenths of a unit as a decimal number.
  void EmitSixteenths(int32_t value);

  GPcl5eContext& context_;
  GPcl5eBase& base_;
  GPcl5eDrawingState& drawing_;
  int32_t inScanLines_ = 0;
  // The visible rectangles of the clip while scan lines are drawn (known
  // when scanPiecewise_).
  std::vector<GRect> scanPieces_;
  bool scanPiecewise_ = false;
  // A graphic is being drawn once under each visible piece of the clip.
  bool drawingPiecewise_ = false;
  // The pass of a graphic drawn in two (DrawInPenPasses; -1 none), and
  // whether the pass stroked a figure as it drew it.
  int penPass_ = -1;
  bool strokedInPasses_ = false;
  // Where the run of curves being drawn started its figure (known while
  // DrawPolyBezier draws it).
  GShortPoint figureStart_;
  bool figureStartKnown_ = false;
};
