// GPcl5ePenCell: the pen cell of the PCL 5e drawing state: where the GL/2
// pen stands, the figure under way (whether it closes, whether the polygon
// buffer is open) and the polygon last drawn, cached to be drawn again.
// It owns that slice of the sent record and alone writes the instructions
// that move the pen or open and close the polygon buffer: a move goes out
// where the pen stands elsewhere, and a run the path drawer writes (lines,
// curves, rectangles) goes through Trace, which takes the pen's place
// where the run leaves it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "model/GShortPoint.h"

class GPolygonGraphic;
struct GPcl5eContext;
struct GPcl5eSentValues;

class GPcl5ePenCell {
 public:
  GPcl5ePenCell(GPcl5eContext& context, GPcl5eSentValues& sent);

  // ---- Where the pen stands ----
  GShortPoint Position() const;
  // Moves the pen up to p ("PU") where it stands elsewhere, and always.
  void MovePenTo(GShortPoint p);
  void PenUpTo(GShortPoint p);
  // The same to a point in drawing units past the short ones (a corner
  // worked out from a box), its place kept as the short point it names.
  void PenUpTo(int32_t x, int32_t y);
  // Moves the pen up to from and on through each point of then, in one
  // "PU"; the pen stands at the last.
  void PenUpThrough(GShortPoint from, const std::vector<GShortPoint>& then);
  // Moves the pen up to a label's origin ("PU", closed by ";" where
  // closed), whatever the record holds. The place is not taken as the
  // pen's: the label carries the pen on by its own width.
  void PlaceLabel(int32_t x, int32_t y, bool closed);
  // Draws a line to p from where the pen stands ("PD").
  void PenDownTo(GShortPoint p);
  // Moves the pen up to p in an encoded polyline ("PE=<", absolute).
  void EncodedMoveTo(GShortPoint p);
  // The next point of an encoded polyline ("PE" written): p relative to
  // where the pen stands, the last one closing the instruction (";").
  void EncodedLineTo(GShortPoint p, bool last);
  // Writes a run of the pen's moves (write() writes them and answers where
  // they leave the pen).
  void Trace(const std::function<GShortPoint()>& write);

  // ---- The figure under way ----
  // Its flags (bit 0 it closes, bit 1 the polygon buffer is open), to
  // hand back to EndFigure; whether the buffer is open and the figure
  // closes.
  uint8_t PolygonFlags() const;
  bool InPolygon() const;
  bool FigureCloses() const;
  // The figures drawn from now on close (until EndFigure).
  void CloseFigures();
  // A closing figure begins: the polygon buffer opened ("PM0") where it
  // is not, the cached polygon dropped.
  void OpenPolygon();
  // A figure after another in the open buffer closes the subpath ("PM1").
  void CloseSubpath();
  // The figure ends: where it closed and the figures around it do not,
  // the buffer is closed ("PM2"), filled and edged (fillAndEdge) and the
  // flags are those of before; else the buffer stays as it is for the
  // pieces after it.
  void EndFigure(uint8_t saved, const std::function<void()>& fillAndEdge);

  // ---- The polygon cached ----
  // The polygon last drawn as an open figure, null when none; it is kept
  // and dropped here.
  GPolygonGraphic* CachedPolygon() const;
  void KeepPolygon(const GPolygonGraphic& polygon);
  void DropPolygon();

 private:
  void Stand(GShortPoint p);

  GPcl5eContext& context_;
  GPcl5eSentValues& sent_;
};
