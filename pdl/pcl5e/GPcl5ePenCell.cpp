// The pen cell: the GL/2 pen's place, the figure under way and the
// polygon cached.
#include "pdl/pcl5e/GPcl5ePenCell.h"

#include "graphics/GShapeGraphic.h"
#include "pdl/pcl5e/GPcl5eContext.h"
#include "pdl/pcl5e/GPcl5eOutput.h"
#include "pdl/pcl5e/GPcl5eSentState.h"

GPcl5ePenCell::GPcl5ePenCell(GPcl5eContext& context, GPcl5eSentValues& sent) : context_(context), sent_(sent) {}

GShortPoint GPcl5ePenCell::Position() const { return GShortPoint(sent_.path.penX, sent_.path.penY); }

// Writes nothing when the recorded pen already stands at the point, so a repeated move to the same
// place costs no output.
void GPcl5ePenCell::MovePenTo(GShortPoint p) {
  if (Position() == p) return;
  PenUpTo(p);
}

void GPcl5ePenCell::PenUpTo(GShortPoint p) {
  context_.output.Emit("PU%fA%A0,%fB%A0", p.x, p.y);
  Stand(p);
}

void GPcl5ePenCell::PenUpTo(int32_t x, int32_t y) {
  context_.output.Emit("PU%fA%A0,%fB%A0", x, y);
  Stand(GShortPoint(static_cast<int16_t>(x), static_cast<int16_t>(y)));
}

// One PU carries the start and every following point; the pen is recorded at the last of them, or
// at the start when no points follow.
void GPcl5ePenCell::PenUpThrough(GShortPoint from, const std::vector<GShortPoint>& then) {
  context_.output.Emit("PU%fA%A0,%fB%A0", from.x, from.y);
  for (const GShortPoint& p : then) context_.output.Emit(",%fA%A0,%fB%A0", p.x, p.y);
  Stand(then.empty() ? from : then.back());
}

// Unlike the other moves it leaves the recorded pen place as it was, and with `closed` ends the
// instruction with a semicolon.
void GPcl5ePenCell::PlaceLabel(int32_t x, int32_t y, bool closed) {
  context_.output.Emit(closed ? "PU%fA%A0,%fB%A0;" : "PU%fA%A0,%fB%A0", x, y);
}

void GPcl5ePenCell::PenDownTo(GShortPoint p) {
  context_.output.Emit("PD%fA%A0,%fB%A0", p.x, p.y);
  Stand(p);
}

void GPcl5ePenCell::EncodedMoveTo(GShortPoint p) {
  context_.output.Emit("PE=<%fA%G0%fB%G0;", p.x, p.y);
  Stand(p);
}

// Writes the offset from the recorded pen place, so each call must follow the one for the point
// before: with the pen at (10,20), the point (15,18) goes as 5,-2. The last point ends the PE
// begun by EncodedMoveTo.
void GPcl5ePenCell::EncodedLineTo(GShortPoint p, bool last) {
  context_.output.Emit(last ? "%fA%G0%fB%G0;" : "%fA%G0%fB%G0", p.x - sent_.path.penX, p.y - sent_.path.penY);
  Stand(p);
}

// The callback writes the pen's way itself and answers where it left the pen, which is then
// recorded.
void GPcl5ePenCell::Trace(const std::function<GShortPoint()>& write) { Stand(write()); }

uint8_t GPcl5ePenCell::PolygonFlags() const { return sent_.path.polygonFlags; }
bool GPcl5ePenCell::InPolygon() const { return (sent_.path.polygonFlags & 2) != 0; }
bool GPcl5ePenCell::FigureCloses() const { return (sent_.path.polygonFlags & 1) != 0; }

void GPcl5ePenCell::CloseFigures() { sent_.path.polygonFlags |= 1; }

// Drops the cached polygon even when the buffer is already open, but writes PM0 only once.
void GPcl5ePenCell::OpenPolygon() {
  DropPolygon();
  if (InPolygon()) return;
  context_.output.Emit("PM0");
  sent_.path.polygonFlags |= 2;
}

void GPcl5ePenCell::CloseSubpath() {
  if (InPolygon()) context_.output.Emit("PM1");
}

// Saved 0 and flags now 3: bit 1 differs, so this figure opened the buffer; PM2 closes it, the
// fill and edge follow, and the flags go back to 0.
void GPcl5ePenCell::EndFigure(uint8_t saved, const std::function<void()>& fillAndEdge) {
  if ((saved & 1) != (sent_.path.polygonFlags & 1)) {
    context_.output.Emit("PM2");
    fillAndEdge();
    sent_.path.polygonFlags = saved;
    return;
  }
  // A figure inside an open polygon (a path's piece) leaves the polygon
  // buffer open for the pieces after it: the next one closes the subpath
  // (PM1) instead of opening the buffer afresh, which would drop what the
  // pieces before it put there.
  sent_.path.polygonFlags = static_cast<uint8_t>((saved & ~2) | (sent_.path.polygonFlags & 2));
}

GPolygonGraphic* GPcl5ePenCell::CachedPolygon() const {
  return dynamic_cast<GPolygonGraphic*>(sent_.path.polygonCache.Pointee());
}

void GPcl5ePenCell::KeepPolygon(const GPolygonGraphic& polygon) {
  sent_.path.polygonCache = GCountedPtr(new GPolygonGraphic(polygon));
}

void GPcl5ePenCell::DropPolygon() { sent_.path.polygonCache = GCountedPtr(); }

// Only records the place; nothing is written.
void GPcl5ePenCell::Stand(GShortPoint p) {
  sent_.path.penX = p.x;
  sent_.path.penY = p.y;
}
