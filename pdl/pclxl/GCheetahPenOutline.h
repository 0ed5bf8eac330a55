// GCheetahPenOutline: the figures of a path as the paths part writes them,
// flattened to points, and the band a pen paints along them as outlines to
// fill. The printer strokes a pen without the raster operation in force
// (as the pattern copy) for every code but those that clear, keep or set
// the page and the plain copies; under any other code the pen goes as a
// fill of these outlines, which the printer combines with the page as the
// code says. The outlines all run one way round, so that filled by the
// winding rule in one painting they cover the band once, where pieces
// overlap too.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/GRect.h"
#include "model/GShortPoint.h"

class GCheetahPenOutline {
 public:
  struct Point {
    double x, y;
  };
  // One figure: its points, whether its end joins its start, and for each
  // point whether it lies within a curve (its join is the curve's own
  // bend, not a corner).
  struct Figure {
    std::vector<Point> points;
    std::vector<bool> inCurve;
    bool closed = false;
  };
  // How the pen ends and joins its pieces, as the printer's codes take
  // them: caps 0 flat, 1 round, 2 square, 3 triangular; joins 0 mitred
  // (up to miterLimit, then bevelled), 1 round, 2 bevelled, 3 none (each
  // piece ends as the caps say).
  struct Pen {
    double width = 0;
    int cap = 0;
    int join = 0;
    double miterLimit = 10;
    // A dashed pen: the lengths of its dashes and gaps in turn, a dash
    // first, and how far into them each figure starts; none for a solid
    // pen. Each dash is a piece of its own, ended as the caps say.
    std::vector<double> dashes;
    double dashPhase = 0;
  };
  using Outline = std::vector<GShortPoint>;

  // A new path: no figures.
  void Clear() { figures_.clear(); }
  // A new figure from the point.
  void MoveTo(double x, double y);
  // A line to the point; from the current point where no figure is open.
  void LineTo(double x, double y, double fromX, double fromY);
  // A cubic curve from the last point through the control points to the
  // end, flattened to chords.
  void CurveTo(const Point& c1, const Point& c2, const Point& end, double fromX, double fromY);
  // The figure open is closed.
  void Close();
  // A closed figure of the rectangle, from its top left corner along the
  // top edge.
  void Rectangle(const GRect& box);
  // Part of the ellipse in the box from the angle of the start point to
  // the angle of the end point (round its centre), counterclockwise on the
  // page (direction 1) or clockwise, as a figure of its own; `pie` first
  // adds the centre, `closed` closes it (a chord, a pie).
  void Arc(const GRect& box, Point start, Point end, bool counterclockwise, bool pie, bool closed);
  // The whole ellipse in the box, closed.
  void Ellipse(const GRect& box);
  // A rectangle with corners of the ellipse of the size given.
  void RoundRectangle(const GRect& box, double cornerWidth, double cornerHeight);

  bool Empty() const { return figures_.empty(); }
  const std::vector<Figure>& Figures() const { return figures_; }

  // The outlines of the band the pen paints along the figures, in whole
  // units, each running the same way round.
  std::vector<Outline> Stroke(const Pen& pen) const;

 private:
  Figure& Open(double fromX, double fromY);
  void AddEllipsePoints(Figure& figure, const GRect& box, double from, double sweep, bool first);

  std::vector<Figure> figures_;
  bool open_ = false;
};
