// The PCL 5e generator's vector output: rectangles, polygons, polylines,
// Bezier runs, arcs, ellipses and paths become GL/2 instructions. User
// units are device dots, so coordinates are written as integers; polylines
// and polygons use the polyline encoding relative to the pen position. A
// filled figure is collected in the GL/2 polygon buffer and then filled
// and edged with the paints the drawing state selects. Arcs are split into
// cubic Bezier curves with a small fixed-point geometry.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphics/GPathGraphic.h"
#include "graphics/GRect.h"
#include "graphics/GShapeGraphic.h"
#include "graphics/GTransformAttribute.h"
#include "model/GMedia.h"
#include "pdl/pcl5e/GPcl5eContext.h"
#include "pdl/pcl5e/GPcl5eDrawingState.h"
#include "pdl/pcl5e/GPcl5eGeometry.h"
#include "pdl/pcl5e/GPcl5eMode.h"
#include "pdl/pcl5e/GPcl5eOutput.h"
#include "pdl/pcl5e/GPcl5ePaths.h"

namespace {

// atan(k / 100) in hundredths of a degree, rounded, for k = 0 to 100,
// after one more zero entry.
const uint16_t kPcl5eArcTangents[102] = {
    0,    0,    57,   115,  172,  229,  286,  343,  400,  457,  514,  571,  628,  684,  741,  797,  853,
    909,  965,  1020, 1076, 1131, 1186, 1241, 1295, 1350, 1404, 1457, 1511, 1564, 1617, 1670, 1722, 1774,
    1826, 1878, 1929, 1980, 2030, 2081, 2131, 2180, 2229, 2278, 2327, 2375, 2423, 2470, 2517, 2564, 2610,
    2657, 2702, 2747, 2792, 2837, 2881, 2925, 2968, 3011, 3054, 3096, 3138, 3180, 3221, 3262, 3302, 3342,
    3382, 3422, 3461, 3499, 3537, 3575, 3613, 3650, 3687, 3723, 3760, 3795, 3831, 3866, 3901, 3935, 3969,
    4003, 4036, 4070, 4102, 4135, 4167, 4199, 4230, 4261, 4292, 4323, 4353, 4383, 4413, 4442, 4471, 4500};

// The direction of (dx, dy) in tenths of a degree, 0 to 3599, y up.
int32_t GPcl5eAngle(int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return 0;
  if (dy == 0) return dx > 0 ? 0 : 1800;
  if (dx == 0) return dy > 0 ? 900 : 2700;
  const int64_t ax = std::llabs(dx);
  const int64_t ay = std::llabs(dy);
  const bool steep = ay > ax;
  const int64_t ratio = (steep ? ax : ay) * 1000 / (steep ? ay : ax);  // thousandths, 0 to 1000
  const int index = static_cast<int>(ratio / 10);
  const int rest = static_cast<int>(ratio % 10);
  int32_t hundredths = kPcl5eArcTangents[index + 1];
  if (rest != 0 && index < 100) hundredths += (kPcl5eArcTangents[index + 2] - hundredths) * rest / 10;
  int32_t angle = (hundredths + 5) / 10;  // tenths of a degree, 0 to 450
  if (steep) angle = 900 - angle;
  if (dx < 0) angle = 1800 - angle;
  if (dy < 0) angle = 3600 - angle;
  return angle % 3600;
}

// The Bezier points of one arc: 3n + 1 points at most 4 x 3 + 1.
struct Pcl5eArc {
  GShortPoint points[50];
  int count = 0;
};

// Writes the points of the arc from the end angle back toward the start
// angle (tenths of a degree), on the ellipse of centre (cx, cy) and radii
// rx, ry, y pointing down.
void Pcl5eArcBezier(int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t start, int32_t end, bool full,
                    Pcl5eArc& arc) {
  int32_t sweep = end - start;
  if (sweep < 0) sweep += 3600;
  if (full || sweep == 0) sweep = 3600;
  const int n = (sweep + 899) / 900;
  const int32_t step = sweep / n;
  // k in 1/5000 of the radius.
  const int32_t k = GPcl5eGeometry::Sine(step / 4) * 20000 / GPcl5eGeometry::Cosine(step / 4) / 3;
  auto at = [&](int32_t angle, int32_t along) {
    // The point at angle, moved along the tangent toward smaller angles by
    // along / 5000 of the radius (negative: toward larger angles).
    const int64_t c = GPcl5eGeometry::Cosine(angle);
    const int64_t s = GPcl5eGeometry::Sine(angle);
    const int64_t x = cx + (rx * (c * 5000 + s * along)) / (32767LL * 5000);
    const int64_t y = cy - (ry * (s * 5000 - c * along)) / (32767LL * 5000);
    return GShortPoint(static_cast<int16_t>(x), static_cast<int16_t>(y));
  };
  int32_t angle = start + sweep;
  arc.count = 0;
  arc.points[arc.count++] = at(angle, 0);
  for (int i = 0; i < n; ++i) {
    const int32_t next = angle - step;
    arc.points[arc.count++] = at(angle, k);
    arc.points[arc.count++] = at(next, -k);
    arc.points[arc.count++] = at(next, 0);
    angle = next;
  }
}

// The Bezier points of the arc of the box from the direction of point a to
// the direction of point b; the same points make a full turn.
void Pcl5eArcPoints(const GRect& box, GShortPoint a, GShortPoint b, bool reversed, Pcl5eArc& arc) {
  const int32_t cx = (box.left + box.right) / 2;
  const int32_t cy = (box.top + box.bottom) / 2;
  const int32_t rx = std::abs(box.right - box.left) / 2;
  const int32_t ry = std::abs(box.bottom - box.top) / 2;
  // The offsets scaled to a circle, y up.
  auto direction = [&](GShortPoint p) {
    const int64_t dx = static_cast<int64_t>(p.x - cx) * (ry != 0 ? ry : 1);
    const int64_t dy = static_cast<int64_t>(cy - p.y) * (rx != 0 ? rx : 1);
    const int64_t scale = std::max<int64_t>(1, std::max(std::llabs(dx), std::llabs(dy)) / 30000 + 1);
    return GPcl5eAngle(static_cast<int32_t>(dx / scale), static_cast<int32_t>(dy / scale));
  };
  const int32_t start = direction(a);
  const int32_t end = direction(b);
  Pcl5eArcBezier(cx, cy, rx, ry, start, end, a == b, arc);
  if (reversed) {
    for (int i = 0, j = arc.count - 1; i < j; ++i, --j) std::swap(arc.points[i], arc.points[j]);
  }
}

}  // namespace

// ---- Polygon mode ----

void GPcl5ePaths::DropPolygonCache() { drawing_.Pen().DropPolygon(); }

void GPcl5ePaths::ClosePolygonSubpath() {
  drawing_.Pen().CloseSubpath();
}

void GPcl5ePaths::BeginFigure(bool closed) {
  if (closed) drawing_.Pen().CloseFigures();
  if (drawing_.Pen().FigureCloses()) drawing_.Pen().OpenPolygon();
  if (!drawing_.Pen().InPolygon() && drawing_.Passes().PenInTwoPasses()) {
    // An open figure is stroked as it is drawn: with a pen of two
    // stencils, with the pass's (DrawInPenPasses draws it again for the
    // other).
    drawing_.Passes().SelectPenPass(penPass_ == 1 ? 1 : 0);
    strokedInPasses_ = true;
  } else if (!drawing_.Pen().InPolygon()) {
    // An open figure is stroked as it is drawn.
    drawing_.SelectPenForOpenFigure();
  }
}

void GPcl5ePaths::EndFigure(uint8_t savedFlags) { drawing_.Pen().EndFigure(savedFlags, [this] { FillAndEdge(); }); }

void GPcl5ePaths::FillAndEdge() {
  // The second pass of a figure drawn in two (DrawInPenPasses) strokes its
  // open parts: the polygon buffer's were filled and edged in the first.
  if (penPass_ == 1) {
    drawing_.Line().RestoreJoin();
    return;
  }
  if (drawing_.Fills()) FillInBrushPasses("FP%fA%A0", drawing_.FillRule());
  if (drawing_.Edges() && drawing_.Passes().PenInTwoPasses()) {
    // A pen of two stencils edges the buffer's outline once with each.
    for (int pass = 0; pass < 2; ++pass) {
      drawing_.Passes().SelectPenPass(pass);
      context_.output.Emit("EP");
    }
    drawing_.Passes().EndPenPasses();
  } else if (drawing_.Edges()) {
    // The edge goes over the fill: it is as opaque as its paint, so that a
    // gray's halftone does not let the fill through between its dots.
    drawing_.SelectPaintOfWithTransparency(1, 1);
    context_.output.Emit("EP");
  }
  drawing_.Line().RestoreJoin();
}

void GPcl5ePaths::FillInBrushPasses(const char* fill, int32_t value) {
  // A brush of two stencils fills the same area once with each; any other
  // brush once.
  drawing_.Passes().InBrushPasses(
      [&] {
        drawing_.SelectPaintOfWithTransparency(2, 1);
        context_.output.Emit(fill, value);
      },
      true);
}

bool GPcl5ePaths::LeadsIn() const {
  return drawing_.Edges() && drawing_.Line().Dashed() && drawing_.Line().DashLeadIn() > 0;
}

GPcl5ePaths::LeadIn GPcl5ePaths::PlanLeadIn(GShortPoint start, const std::vector<Segment>& segments, double gap) {
  const auto point = [](double x, double y) {
    return GShortPoint(static_cast<int16_t>(std::clamp<long>(std::lround(x), -32768, 32767)),
                       static_cast<int16_t>(std::clamp<long>(std::lround(y), -32768, 32767)));
  };
  // The points a segment passes, a curve's by 16 chords.
  const auto chords = [](GShortPoint from, const Segment& s) {
    std::vector<std::pair<double, double>> out;
    const int n = s.curve ? 16 : 1;
    for (int i = 0; i <= n; ++i) {
      const double t = static_cast<double>(i) / n;
      double x = from.x + (s.to.x - from.x) * t, y = from.y + (s.to.y - from.y) * t;
      if (s.curve) GPcl5eGeometry::CurvePoint(from, s.first, s.second, s.to, t, x, y);
      out.emplace_back(x, y);
    }
    return out;
  };
  LeadIn plan;
  plan.at = start;
  double left = gap;
  GShortPoint at = start;
  size_t k = 0;
  for (; k < segments.size(); ++k) {
    const Segment& s = segments[k];
    const std::vector<std::pair<double, double>> p = chords(at, s);
    double length = 0;
    size_t i = 1;
    double within = 0;
    for (; i < p.size(); ++i) {
      const double piece = std::hypot(p[i].first - p[i - 1].first, p[i].second - p[i - 1].second);
      if (length + piece > left) {
        within = piece > 0 ? (left - length) / piece : 0;
        break;
      }
      length += piece;
    }
    if (i == p.size()) {
      // The whole segment lies in the gap.
      for (size_t j = 1; j < p.size(); ++j) plan.up.push_back(point(p[j].first, p[j].second));
      left -= length;
      at = s.to;
      plan.at = at;
      continue;
    }
    for (size_t j = 1; j < i; ++j) plan.up.push_back(point(p[j].first, p[j].second));
    const double t = (static_cast<double>(i - 1) + within) / static_cast<double>(p.size() - 1);
    if (!s.curve) {
      plan.at = point(at.x + (s.to.x - at.x) * t, at.y + (s.to.y - at.y) * t);
      plan.drawn.push_back(Segment{false, {}, {}, s.to});
    } else {
      // The curve's rest from t on (de Casteljau).
      const auto mix = [](double a, double b, double t) { return a + (b - a) * t; };
      const double x01 = mix(at.x, s.first.x, t), y01 = mix(at.y, s.first.y, t);
      const double x12 = mix(s.first.x, s.second.x, t), y12 = mix(s.first.y, s.second.y, t);
      const double x23 = mix(s.second.x, s.to.x, t), y23 = mix(s.second.y, s.to.y, t);
      const double xa = mix(x01, x12, t), ya = mix(y01, y12, t), xb = mix(x12, x23, t), yb = mix(y12, y23, t);
      plan.at = point(mix(xa, xb, t), mix(ya, yb, t));
      plan.drawn.push_back(Segment{true, point(xb, yb), point(x23, y23), s.to});
    }
    plan.up.push_back(plan.at);
    ++k;
    break;
  }
  for (; k < segments.size(); ++k) plan.drawn.push_back(segments[k]);
  return plan;
}

void GPcl5ePaths::EmitLeadIn(GShortPoint start, const LeadIn& plan) {
  if (StrokedWithLineType()) {
    drawing_.Pen().Trace([&] {
      EmitLineTyped(plan.at, plan.drawn);
      return plan.drawn.empty() ? plan.at : plan.drawn.back().to;
    });
    return;
  }
  drawing_.Pen().Trace([&] {
    const bool chords = CurvesAsChords();
    if (!chords && std::any_of(plan.drawn.begin(), plan.drawn.end(), [](const Segment& s) { return s.curve; }))
      drawing_.Line().JoinCurvesRound();
    GShortPoint last = plan.at;
    int previous = 0;  // 0 pen up, 1 a line, 2 a curve
    for (const Segment& s : plan.drawn) {
      if (!s.curve) {
        context_.output.Emit(previous == 1 ? ",%fA%A0,%fB%A0" : "PD%fA%A0,%fB%A0", s.to.x, s.to.y);
        previous = 1;
      } else {
        const GShortPoint curve[3] = {s.first, s.second, s.to};
        if (chords) {
          EmitCurveChords(last, curve, 1);
        } else {
          context_.output.Emit(previous == 0 ? "PDBZ" : "BZ");
          EmitCurvePoints(curve, 3);
        }
        previous = 2;
      }
      last = s.to;
    }
    // In the polygon buffer the outline closes over the lead-in, pen up,
    // after the segment that closes the figure, pen down (where the figure
    // does not end on its start), so that its edge strokes that segment.
    if (drawing_.Pen().InPolygon() && !plan.up.empty()) {
      if (!(last == start)) drawing_.Pen().PenDownTo(start);
      drawing_.Pen().PenUpThrough(start, plan.up);
      last = plan.at;
    }
    return last;
  });
}

void GPcl5ePaths::EmitCurvePoints(const GShortPoint* points, int count) {
  for (int i = 0; i < count; ++i)
    context_.output.Emit(i + 1 < count ? "%fA%A0,%fB%A0," : "%fA%A0,%fB%A0", points[i].x, points[i].y);
}

void GPcl5ePaths::EmitCurveRun(GShortPoint from, const GShortPoint* points, int curves) {
  // The printer joins two curves without the line join asked for (it
  // mitres them): straight curves go as lines. Runs of lines and runs of
  // curves each go as one instruction; the first one puts the pen down.
  if (curves <= 0) return;
  const bool chords = CurvesAsChords();
  bool bent = false, straightSeen = false;
  base_.ForEachCurveRun(from, points, static_cast<uint32_t>(curves), [&](bool straight, uint32_t, uint32_t) {
    bent = bent || !straight;
    straightSeen = straightSeen || straight;
  });
  // A wide pen's figure of curves and lines, stroked as it is drawn, goes
  // as one PD run too: the printer does not join the end of one
  // instruction to the start of the next (a PE of chords, then a PD of
  // lines), so that the pen's join at the corner between them was lost.
  const bool oneRun = chords && bent && straightSeen && !drawing_.Pen().InPolygon();
  if (StrokedWithLineType() || oneRun) {
    std::vector<Segment> segments;
    base_.ForEachCurveRun(from, points, static_cast<uint32_t>(curves), [&](bool straight, uint32_t i, uint32_t end) {
      for (uint32_t k = i; k < end; ++k)
        segments.push_back(Segment{!straight, points[k * 3], points[k * 3 + 1], points[k * 3 + 2]});
    });
    EmitLineTyped(from, segments);
    return;
  }
  if (bent && !chords) drawing_.Line().JoinCurvesRound();
  base_.ForEachCurveRun(from, points, static_cast<uint32_t>(curves),
                                [&](bool straight, uint32_t i, uint32_t end) {
                                  if (straight) {
                                    context_.output.Emit("PD");
                                    for (uint32_t k = i; k < end; ++k)
                                      context_.output.Emit(k + 1 < end ? "%fA%A0,%fB%A0," : "%fA%A0,%fB%A0",
                                                           points[k * 3 + 2].x, points[k * 3 + 2].y);
                                  } else if (chords) {
                                    // The run that ends a figure of the
                                    // polygon buffer back on its start
                                    // leaves its last chord to the
                                    // buffer's own closing.
                                    const bool closes = drawing_.Pen().InPolygon() && figureStartKnown_ &&
                                                        end == static_cast<uint32_t>(curves) &&
                                                        points[end * 3 - 1] == figureStart_;
                                    EmitCurveChords(i == 0 ? from : points[i * 3 - 1], points + i * 3,
                                                    static_cast<int>(end - i), closes);
                                  } else {
                                    context_.output.Emit(i == 0 ? "PDBZ" : "BZ");
                                    EmitCurvePoints(points + i * 3, static_cast<int>((end - i) * 3));
                                  }
                                });
}

bool GPcl5ePaths::CurvesAsChords() const {
  return drawing_.Edges() && drawing_.Line().PenWidth() >= kChordedPenWidth;
}

double GPcl5ePaths::SweptHalfWidth() const {
  // Round joins sweep the pen round each turn already; with no join the
  // printer fills neither side of a turn.
  if (drawing_.Line().Join() == 4 || drawing_.Line().Join() == 6) return 0;
  const float scale = std::fabs(drawing_.Transform().Page().scaleX);
  return (drawing_.Line().PenWidth() + 1) / 2.0 / (scale > 0 ? scale : 1.0f);
}

void GPcl5ePaths::EmitCurveChords(GShortPoint from, const GShortPoint* points, int curves, bool leaveLast) {
  // Polyline-encoded, pen down, in sixteenths of a unit (four fraction
  // bits): whole units would turn the short chords of a tight turn to the
  // nearest of a few directions, and a wide pen's mitres and ends with
  // them. Each point is rounded from the curve itself, so the chords do
  // not drift, and the last one is the curve's end.
  constexpr int kFractionBits = 4;
  constexpr double kScale = 1 << kFractionBits;
  // The points in sixteenths, the start first, and where each curve but
  // the last ends.
  const GShortPoint start = from;
  std::vector<std::pair<long, long>> at{{std::lround(from.x * kScale), std::lround(from.y * kScale)}};
  std::vector<size_t> ends;
  for (int k = 0; k < curves; ++k) {
    const GShortPoint* p = points + k * 3;
    for (const auto& [x, y] : GPcl5eGeometry::CurveChords(from, p[0], p[1], p[2], SweptHalfWidth()))
      at.emplace_back(std::lround(x * kScale), std::lround(y * kScale));
    if (k + 1 < curves) ends.push_back(at.size() - 1);
    from = p[2];
  }
  std::vector<Segment> segments;
  for (int k = 0; k < curves; ++k) segments.push_back(Segment{true, points[k * 3], points[k * 3 + 1], points[k * 3 + 2]});
  KeepCornerMitres(at, ends, start, segments);
  // The moves, in order, as (dx, dy) in sixteenths.
  std::vector<std::pair<int32_t, int32_t>> moves;
  for (size_t i = 1; i < at.size(); ++i)
    moves.emplace_back(static_cast<int32_t>(at[i].first - at[i - 1].first),
                       static_cast<int32_t>(at[i].second - at[i - 1].second));
  // Back on the figure's start, the closing of the polygon buffer draws the
  // last chord: the printer adds the fractions up in its own arithmetic, and
  // where they ended a hair off the start, a dash over that closing of next
  // to no length was mitred as a wide spike.
  if (leaveLast && !moves.empty()) moves.pop_back();
  if (moves.empty()) return;
  // Stroked as they are drawn, more chords than a PE takes unbroken go as
  // one PD run: the printer breaks a PE every 101 points and does not join
  // the pieces, so that a wide pen's stroke cracked across the outside of
  // its bend there (a dot or two on a gentle bend, more on a tight one).
  // (The polygon buffer's outline is stroked whole.)
  if (!drawing_.Pen().InPolygon() && moves.size() > kMostPolylinePoints) {
    EmitPenDownRun(at);
    return;
  }
  context_.output.Emit("PE>%f4%G0");
  for (const auto& [dx, dy] : moves) context_.output.Emit("%fA%G0%fB%G0", dx, dy);
  context_.output.Emit(";");
}

void GPcl5ePaths::KeepCornerMitres(std::vector<std::pair<long, long>>& at, const std::vector<size_t>& ends,
                                   GShortPoint from, const std::vector<Segment>& segments) const {
  // The printer mitres or bevels the corner at a curve's end by the piece
  // along its tangent there, rounded to sixteenths: a few tenths of a
  // degree off the tangent, by which the other languages choose. Where the
  // corner's mitre comes near the limit that can turn the choice over: the
  // pieces are moved to keep it (a point where a segment ends stays).
  if (!drawing_.Line().MitresCorners()) return;
  const auto movable = [&](size_t i) {
    return i > 0 && i + 1 < at.size() && std::find(ends.begin(), ends.end(), i) == ends.end();
  };
  // The directions a segment leaves its start and comes into its end by.
  const auto tangents = [](GShortPoint start, const Segment& s, double& sx, double& sy, double& ex, double& ey) {
    if (s.curve) return GPcl5eGeometry::CurveTangents(start, s.first, s.second, s.to, sx, sy, ex, ey);
    const double length = std::hypot(s.to.x - start.x, s.to.y - start.y);
    if (length <= 0) return false;
    sx = ex = (s.to.x - start.x) / length;
    sy = ey = (s.to.y - start.y) / length;
    return true;
  };
  GShortPoint start = from;
  for (size_t k = 0; k + 1 < segments.size() && k < ends.size(); ++k) {
    const size_t i = ends[k];
    double sx = 0, sy = 0, inX = 0, inY = 0, outX = 0, outY = 0, ex = 0, ey = 0;
    const bool known = tangents(start, segments[k], sx, sy, inX, inY) &&
                       tangents(segments[k].to, segments[k + 1], outX, outY, ex, ey);
    start = segments[k].to;
    if (!known || i == 0 || i + 1 >= at.size() || (!segments[k].curve && !segments[k + 1].curve)) continue;
    GPcl5eGeometry::KeepMitreChoice({&at[i - 1], at[i], &at[i + 1], movable(i - 1), movable(i + 1), inX, inY, outX, outY},
                                    drawing_.Line().MiterLimit());
  }
}

bool GPcl5ePaths::StrokedWithLineType() const {
  return drawing_.Edges() && drawing_.Line().Dashed() && !drawing_.Pen().InPolygon();
}

void GPcl5ePaths::EmitSixteenths(int32_t value) {
  // As few decimals as the value needs: a sixteenth takes four.
  static const char* const kFormats[5] = {"%fA16/%A0", "%fA16/%F1", "%fA16/%F2", "%fA16/%F3", "%fA16/%F4"};
  int decimals = 0;
  for (int32_t v = value; decimals < 4 && v % 16 != 0; v *= 2) ++decimals;
  context_.output.Emit(kFormats[decimals], value);
}

void GPcl5ePaths::EmitPenDownRun(const std::vector<std::pair<long, long>>& at) {
  for (size_t i = 1; i < at.size(); ++i) {
    context_.output.Emit(i == 1 ? "PD" : ",");
    EmitSixteenths(static_cast<int32_t>(at[i].first));
    context_.output.Emit(",");
    EmitSixteenths(static_cast<int32_t>(at[i].second));
  }
}

void GPcl5ePaths::EmitLineTyped(GShortPoint from, const std::vector<Segment>& segments) {
  // The printer starts the line type's pattern afresh after each BZ or PE
  // instruction (and within a PE every 101 points), where the other
  // languages run it on along the figure: the figure goes as one PD run of
  // lines and chords, or, where its curves come after all its lines and go
  // as curves, as lines and then one BZ of every curve.
  bool curveSeen = false, lineAfterCurve = false;
  for (const Segment& s : segments) {
    if (!s.curve && curveSeen) lineAfterCurve = true;
    curveSeen = curveSeen || s.curve;
  }
  const bool chords = CurvesAsChords() || lineAfterCurve;
  if (curveSeen && !chords) drawing_.Line().JoinCurvesRound();
  bool penDown = false;
  // A point of the PD run, in sixteenths of a unit (chords in whole units
  // would turn a tight turn's short chords to a few directions).
  const auto put = [&](long x16, long y16) {
    context_.output.Emit(penDown ? "," : "PD");
    penDown = true;
    EmitSixteenths(static_cast<int32_t>(x16));
    context_.output.Emit(",");
    EmitSixteenths(static_cast<int32_t>(y16));
  };
  if (chords) {
    // The lines' ends and the chords EmitCurveChords draws, in sixteenths,
    // and where each segment but the last ends.
    std::vector<std::pair<long, long>> at{{from.x * 16L, from.y * 16L}};
    std::vector<size_t> ends;
    GShortPoint start = from;
    for (const Segment& s : segments) {
      if (!s.curve) {
        at.emplace_back(s.to.x * 16L, s.to.y * 16L);
      } else {
        for (const auto& [x, y] : GPcl5eGeometry::CurveChords(start, s.first, s.second, s.to, SweptHalfWidth()))
          at.emplace_back(std::lround(x * 16), std::lround(y * 16));
      }
      ends.push_back(at.size() - 1);
      start = s.to;
    }
    if (!ends.empty()) ends.pop_back();
    KeepCornerMitres(at, ends, from, segments);
    EmitPenDownRun(at);
    return;
  }
  bool inCurves = false;
  for (const Segment& s : segments) {
    if (!s.curve) {
      put(s.to.x * 16L, s.to.y * 16L);
    } else {
      // The curves come after every line: one BZ holds them all.
      if (!inCurves) context_.output.Emit(penDown ? "BZ" : "PDBZ");
      else context_.output.Emit(",");
      penDown = inCurves = true;
      const GShortPoint curve[3] = {s.first, s.second, s.to};
      EmitCurvePoints(curve, 3);
    }
    from = s.to;
  }
}

// ---- Drawing operations ----

namespace {

constexpr uint32_t kPcl5eDrawPending = 1 | 4 | 8;  // source transparency, merge control, input window

GShapeGraphic* Pcl5eShape(GGraphic* graphic) { return dynamic_cast<GShapeGraphic*>(graphic); }

}  // namespace

bool GPcl5ePaths::DrawPiecewise(GGraphic* graphic, void (GPcl5ePaths::*draw)(GGraphic*)) {
  if (base_.PathDepth() > 0 || drawingPiecewise_) return false;
  std::vector<GRect> pieces;
  if (!drawing_.Clip().ClipPieces(pieces)) return false;
  // The graphic's extent, widened by what the pen draws beyond its line
  // (half the width, up to the miter limit at a join); a figure that goes
  // on from the pen position starts there.
  GRect box;
  if (auto* path = dynamic_cast<GPathGraphic*>(graphic))
    box = path->GetBounds();
  else if (GShapeGraphic* shape = Pcl5eShape(graphic))
    box = shape->GetBounds();
  const bool continues = draw == &GPcl5ePaths::DrawPolylineTo || draw == &GPcl5ePaths::DrawPolyBezierTo;
  int32_t left = std::min(box.left, box.right), right = std::max(box.left, box.right);
  int32_t top = std::min(box.top, box.bottom), bottom = std::max(box.top, box.bottom);
  if (continues) {
    const GShortPoint pen = drawing_.Pen().Position();
    left = std::min<int32_t>(left, pen.x);
    right = std::max<int32_t>(right, pen.x);
    top = std::min<int32_t>(top, pen.y);
    bottom = std::max<int32_t>(bottom, pen.y);
  }
  const float scale = std::min(drawing_.Transform().Page().scaleX, drawing_.Transform().Page().scaleY);
  const int32_t reach = (drawing_.Edges()
                             ? static_cast<int32_t>(drawing_.Line().PenWidth() * 3 / (scale > 0 ? scale : 1.0f))
                             : 0) +
                        2;
  std::vector<GRect> met;
  for (const GRect& piece : pieces)
    if (piece.left < right + reach && left - reach < piece.right && piece.top < bottom + reach &&
        top - reach < piece.bottom)
      met.push_back(piece);
  if (met.size() > drawing_.Clip().MostClipReplays(GPcl5eClipCell::kMaxClipReplays)) {
    // A clip of many rectangles: the graphic goes down once, under the
    // rectangle that bounds the pieces it meets.
    GRect all = met.front();
    for (const GRect& piece : met) {
      all.left = std::min(all.left, piece.left);
      all.top = std::min(all.top, piece.top);
      all.right = std::max(all.right, piece.right);
      all.bottom = std::max(all.bottom, piece.bottom);
    }
    met.assign(1, all);
  }
  // The input window holds one rectangle: the graphic goes down under each
  // piece in turn, from the same pen position, and the clip's own window
  // comes back after it. A graphic that meets no piece draws nothing.
  drawing_.Mode().EnterGl2Mode(kPcl5eDrawPending);
  const GShortPoint start = drawing_.Pen().Position();
  drawingPiecewise_ = true;
  for (size_t i = 0; i < met.size() && context_.output.Status() == 0; ++i) {
    if (continues) drawing_.Pen().MovePenTo(start);
    drawing_.Clip().SetWindow(met[i]);
    (this->*draw)(graphic);
  }
  drawingPiecewise_ = false;
  drawing_.Clip().RestoreClipWindow();
  return true;
}

bool GPcl5ePaths::DrawInPenPasses(GGraphic* graphic, void (GPcl5ePaths::*draw)(GGraphic*)) {
  if (base_.PathDepth() > 0 || penPass_ >= 0) return false;
  // The masks of a pen and a brush painted in mask passes go before the
  // figure.
  drawing_.Passes().ReadyMasks();
  if (!drawing_.Passes().PenInTwoPasses()) return false;
  // The first pass draws the graphic whole: what goes through the polygon
  // buffer is filled and edged with both stencils there (FillAndEdge); what
  // is stroked as it is drawn takes the first stencil, and the graphic is
  // drawn again for those strokes with the second, from the same pen
  // position, so that the dashes, caps and joins fall on the same dots.
  const bool continues = draw == &GPcl5ePaths::DrawPolylineTo || draw == &GPcl5ePaths::DrawPolyBezierTo;
  const GShortPoint start = drawing_.Pen().Position();
  strokedInPasses_ = false;
  penPass_ = 0;
  (this->*draw)(graphic);
  if (strokedInPasses_ && context_.output.Status() == 0) {
    penPass_ = 1;
    if (continues && !(drawing_.Pen().Position() == start)) {
      drawing_.Mode().EnterGl2Mode(0);
      drawing_.Pen().PenUpTo(start);
    }
    (this->*draw)(graphic);
  }
  penPass_ = -1;
  strokedInPasses_ = false;
  drawing_.Passes().EndPenPasses();
  return true;
}

void GPcl5ePaths::DrawArcFigure(GGraphic* graphic, int kind) {
  if (base_.PathDepth() == 0 && drawing_.Operation().LeavesThePage(true)) return;
  static constexpr void (GPcl5ePaths::*kDraws[4])(GGraphic*) = {&GPcl5ePaths::DrawArc, &GPcl5ePaths::DrawChord,
                                                              &GPcl5ePaths::DrawEllipse, &GPcl5ePaths::DrawPie};
  if (DrawInPenPasses(graphic, kDraws[kind])) return;
  if (DrawPiecewise(graphic, kDraws[kind])) return;
  GShapeGraphic* shape = Pcl5eShape(graphic);
  if (shape == nullptr) return;
  drawing_.Mode().EnterGl2Mode(kPcl5eDrawPending);
  const GRect box = shape->GetBounds();
  Pcl5eArc arc;
  const bool ellipse = kind == 2;
  const GShortPoint top(static_cast<int16_t>((box.left + box.right) / 2), box.top);
  Pcl5eArcPoints(box, ellipse ? top : shape->GetStartPoint(), ellipse ? top : shape->GetEndPoint(),
                 !ellipse && shape->GetArcDirection() != 0, arc);
  const uint8_t saved = drawing_.Pen().PolygonFlags();
  if (kind == 3) {
    // A pie: from the centre to the arc and back.
    const GShortPoint centre(static_cast<int16_t>((box.left + box.right) / 2),
                             static_cast<int16_t>((box.top + box.bottom) / 2));
    ClosePolygonSubpath();
    drawing_.Pen().PenUpTo(centre);
    BeginFigure(true);
    drawing_.Pen().Trace([&] {
      context_.output.Emit("PD%fA%A0,%fB%A0PD", arc.points[0].x, arc.points[0].y);
      context_.output.Emit("BZ");
      EmitCurvePoints(arc.points + 1, arc.count - 1);
      context_.output.Emit("PD%fA%A0,%fB%A0", centre.x, centre.y);
      return centre;
    });
    EndFigure(saved);
    return;
  }
  ClosePolygonSubpath();
  drawing_.Pen().PenUpTo(arc.points[0]);
  BeginFigure(kind != 0);
  drawing_.Pen().Trace([&] {
    context_.output.Emit("PDBZ");
    EmitCurvePoints(arc.points + 1, arc.count - 1);
    return arc.points[arc.count - 1];
  });
  // A chord closes on the arc's start.
  if (kind == 1) drawing_.Pen().PenDownTo(arc.points[0]);
  EndFigure(saved);
}

void GPcl5ePaths::DrawArc(GGraphic* graphic) { DrawArcFigure(graphic, 0); }
void GPcl5ePaths::DrawChord(GGraphic* graphic) { DrawArcFigure(graphic, 1); }
void GPcl5ePaths::DrawEllipse(GGraphic* graphic) { DrawArcFigure(graphic, 2); }
void GPcl5ePaths::DrawPie(GGraphic* graphic) { DrawArcFigure(graphic, 3); }

void GPcl5ePaths::DrawPolyBezier(GGraphic* graphic) {
  if (base_.PathDepth() == 0 && drawing_.Operation().LeavesThePage(true)) return;
  if (DrawInPenPasses(graphic, &GPcl5ePaths::DrawPolyBezier)) return;
  if (DrawPiecewise(graphic, &GPcl5ePaths::DrawPolyBezier)) return;
  GShapeGraphic* shape = Pcl5eShape(graphic);
  if (shape == nullptr || shape->GetBezierCount() == 0) return;
  drawing_.Mode().EnterGl2Mode(kPcl5eDrawPending);
  ClosePolygonSubpath();
  const GShortPoint start = shape->GetStartPoint();
  const bool leads = LeadsIn();
  LeadIn plan;
  if (leads) {
    // Straight curves go as lines, as EmitCurveRun writes them.
    std::vector<Segment> segments;
    const GShortPoint* points = shape->GetPoint(0);
    base_.ForEachCurveRun(start, points, shape->GetBezierCount(), [&](bool straight, uint32_t i, uint32_t end) {
      for (uint32_t k = i; k < end; ++k)
        segments.push_back(Segment{!straight, points[k * 3], points[k * 3 + 1], points[k * 3 + 2]});
    });
    plan = PlanLeadIn(start, segments, drawing_.Line().DashLeadIn());
  }
  const GShortPoint from = leads ? plan.at : start;
  drawing_.Pen().PenUpTo(from);
  const uint8_t saved = drawing_.Pen().PolygonFlags();
  auto* bezier = dynamic_cast<GPolyBezierGraphic*>(shape);
  BeginFigure(bezier != nullptr && bezier->GetPolygonMode() != 0);
  if (leads) {
    BeginFigure(false);
    EmitLeadIn(start, plan);
    EndFigure(saved);
  } else {
    ++base_.PathDepth();
    figureStart_ = from;
    figureStartKnown_ = true;
    DrawPolyBezierTo(graphic);
    figureStartKnown_ = false;
    // A figure of the polygon buffer that does not end on its start is
    // closed by a line drawn to it: the printer may leave the buffer's own
    // closing after a curve ("BZ") unedged (it did for a page's first
    // figure).
    const GShortPoint end = *shape->GetPoint(shape->GetBezierCount() * 3 - 1);
    if (drawing_.Pen().InPolygon() && !(end == from) && context_.output.Status() == 0) drawing_.Pen().PenDownTo(from);
    --base_.PathDepth();
    EndFigure(saved);
  }
  if (!drawing_.Pen().InPolygon()) drawing_.Line().RestoreJoin();
}

void GPcl5ePaths::DrawPolyBezierTo(GGraphic* graphic) {
  if (DrawInPenPasses(graphic, &GPcl5ePaths::DrawPolyBezierTo)) return;
  if (DrawPiecewise(graphic, &GPcl5ePaths::DrawPolyBezierTo)) return;
  GShapeGraphic* shape = Pcl5eShape(graphic);
  if (shape == nullptr) return;
  // The start point is kept apart: every point is a curve point, three a
  // curve, after the pen position.
  const uint32_t first = 0;
  const uint32_t curves = shape->GetBezierCount();
  if (curves == 0) return;
  if (base_.PathDepth() == 0 && drawing_.Operation().LeavesThePage(true))
    return MovePenUp(*shape->GetPoint(first + curves * 3 - 1));
  drawing_.Mode().EnterGl2Mode(kPcl5eDrawPending);
  const uint8_t saved = drawing_.Pen().PolygonFlags();
  BeginFigure(false);
  drawing_.Pen().Trace([&] {
    EmitCurveRun(drawing_.Pen().Position(), shape->GetPoint(first), static_cast<int>(curves));
    return *shape->GetPoint(first + curves * 3 - 1);
  });
  EndFigure(saved);
  if (!drawing_.Pen().InPolygon()) drawing_.Line().RestoreJoin();
}

void GPcl5ePaths::MovePenUp(GShortPoint to) {
  // A figure that leaves the page draws nothing, yet the next one that goes
  // on from the pen position starts where it ended.
  drawing_.Mode().EnterGl2Mode(0);
  drawing_.Pen().PenUpTo(to);
}

void GPcl5ePaths::DrawPolyline(GGraphic* graphic) {
  if (base_.PathDepth() == 0 && drawing_.Operation().LeavesThePage(true)) return;
  if (DrawInPenPasses(graphic, &GPcl5ePaths::DrawPolyline)) return;
  if (DrawPiecewise(graphic, &GPcl5ePaths::DrawPolyline)) return;
  GShapeGraphic* shape = Pcl5eShape(graphic);
  if (shape == nullptr || shape->GetPointCount() == 0) return;
  drawing_.Mode().EnterGl2Mode(kPcl5eDrawPending);
  ClosePolygonSubpath();
  const GShortPoint start = *shape->GetPoint(0);
  drawing_.Pen().EncodedMoveTo(start);
  ++base_.PathDepth();
  DrawPolylineTo(graphic);
  --base_.PathDepth();
}

void GPcl5ePaths::DrawPolylineTo(GGraphic* graphic) {
  if (DrawInPenPasses(graphic, &GPcl5ePaths::DrawPolylineTo)) return;
  if (DrawPiecewise(graphic, &GPcl5ePaths::DrawPolylineTo)) return;
  GShapeGraphic* shape = Pcl5eShape(graphic);
  if (shape == nullptr) return;
  // Inside DrawPolyline the first point is the start already moved to.
  const uint32_t first = base_.PathDepth() > 0 ? 1 : 0;
  if (shape->GetPointCount() <= first) return;
  if (base_.PathDepth() == 0 && drawing_.Operation().LeavesThePage(true))
    return MovePenUp(*shape->GetPoint(shape->GetPointCount() - 1));
  drawing_.Mode().EnterGl2Mode(kPcl5eDrawPending);
  const uint8_t saved = drawing_.Pen().PolygonFlags();
  BeginFigure(false);
  if (shape->GetPointCount() - first > kMostPolylinePoints && drawing_.Edges() &&
      !drawing_.Pen().InPolygon()) {
    // A PE instruction of more points would be broken: the pattern started
    // afresh, and the corner there left without its join.
    std::vector<Segment> segments;
    for (uint32_t i = first; i < shape->GetPointCount(); ++i) segments.push_back(Segment{false, {}, {}, *shape->GetPoint(i)});
    drawing_.Pen().Trace([&] {
      EmitLineTyped(drawing_.Pen().Position(), segments);
      return segments.back().to;
    });
    EndFigure(saved);
    return;
  }
  context_.output.Emit("PE");
  for (uint32_t i = first; i < shape->GetPointCount(); ++i)
    drawing_.Pen().EncodedLineTo(*shape->GetPoint(i), i + 1 == shape->GetPointCount());
  EndFigure(saved);
}

void GPcl5ePaths::DrawPolygon(GGraphic* graphic) {
  if (base_.PathDepth() == 0 && drawing_.Operation().LeavesThePage(true)) return;
  if (DrawInPenPasses(graphic, &GPcl5ePaths::DrawPolygon)) return;
  if (DrawPiecewise(graphic, &GPcl5ePaths::DrawPolygon)) return;
  auto* polygon = dynamic_cast<GPolygonGraphic*>(graphic);
  if (polygon == nullptr || polygon->GetPointCount() == 0) return;
  drawing_.Mode().EnterGl2Mode(kPcl5eDrawPending);
  const uint32_t count = polygon->GetPointCount();
  if (auto* cached = drawing_.Pen().CachedPolygon();
      cached != nullptr && !drawing_.Pen().FigureCloses() && cached->GetPointCount() == count) {
    bool same = true;
    for (uint32_t i = 0; same && i < count; ++i) same = *cached->GetPoint(i) == *polygon->GetPoint(i);
    if (same) {
      // The printer's polygon buffer still holds it.
      FillAndEdge();
      return;
    }
  }
  DropPolygonCache();
  ClosePolygonSubpath();
  const GShortPoint start = *polygon->GetPoint(0);
  if (LeadsIn()) {
    std::vector<Segment> segments;
    for (uint32_t i = 1; i <= count; ++i) segments.push_back(Segment{false, {}, {}, *polygon->GetPoint(i % count)});
    const LeadIn plan = PlanLeadIn(start, segments, drawing_.Line().DashLeadIn());
    drawing_.Pen().EncodedMoveTo(plan.at);
    const uint8_t saved = drawing_.Pen().PolygonFlags();
    BeginFigure(true);
    EmitLeadIn(start, plan);
    // The buffer holds pen-up moves for this pen's pattern: not kept.
    EndFigure(saved);
    return;
  }
  drawing_.Pen().EncodedMoveTo(start);
  const uint8_t saved = drawing_.Pen().PolygonFlags();
  BeginFigure(true);
  context_.output.Emit("PE");
  for (uint32_t i = 0; i < count; ++i) drawing_.Pen().EncodedLineTo(*polygon->GetPoint(i), false);
  // The figure closes on its first point, where the pen now stands.
  drawing_.Pen().EncodedLineTo(start, true);
  EndFigure(saved);
  if (!drawing_.Pen().FigureCloses()) drawing_.Pen().KeepPolygon(*polygon);
}

void GPcl5ePaths::DrawPath(GGraphic* graphic) {
  if (base_.PathDepth() == 0 && drawing_.Operation().LeavesThePage(true)) return;
  if (DrawInPenPasses(graphic, &GPcl5ePaths::DrawPath)) return;
  if (DrawPiecewise(graphic, &GPcl5ePaths::DrawPath)) return;
  auto* path = dynamic_cast<GPathGraphic*>(graphic);
  if (path == nullptr) return;
  drawing_.Mode().EnterGl2Mode(kPcl5eDrawPending);
  if (base_.PathDepth() == 0 && drawing_.PenAndBrush() == 3 && path->IsClosed() == 0) {
    // Filled and stroked but not closed: the fill closes each figure, the
    // pen strokes only the segments given. The polygon buffer's edge would
    // stroke each figure's closing too, so the path is filled with the
    // brush alone and then stroked as an open path with the pen alone (its
    // dashes, caps and joins as without a brush). The second pass of a pen
    // of two stencils strokes it again, the fill already drawn.
    const int32_t both = drawing_.PenAndBrush();
    if (penPass_ != 1) drawing_.DrawWith(both & 2, [&] { DrawPathFigures(path); });
    drawing_.DrawWith(both & 1, [&] {
      if (context_.output.Status() == 0) DrawPathFigures(path);
    });
    return;
  }
  DrawPathFigures(path);
}

void GPcl5ePaths::DrawPathFigures(GPathGraphic* path) {
  const uint8_t saved = drawing_.Pen().PolygonFlags();
  const bool closed = drawing_.PenAndBrush() == 2 || drawing_.PenAndBrush() == 3 || path->IsClosed() != 0;
  if (closed) drawing_.Pen().CloseFigures();
  ++base_.PathDepth();
  // Each piece goes through the generator, which answers what it met: a
  // failure is latched again for this path to answer, and ends the path.
  for (size_t i = 0; i < path->MemberCount() && context_.output.Status() == 0; ++i) {
    if (GGraphic* piece = path->MemberAt(i)) context_.output.Relatch(piece->Dispatch(&base_.Painter()));
  }
  --base_.PathDepth();
  EndFigure(saved);
}

void GPcl5ePaths::DrawOneRectangle(const GRect& given) {
  GRect rect = given;
  if (rect.IsEmpty()) return;
  if (base_.PathDepth() > 0 || drawing_.Edges()) {
    ClosePolygonSubpath();
    if (LeadsIn()) {
      const GShortPoint start(rect.left, rect.top);
      const LeadIn plan = PlanLeadIn(start,
                                     {Segment{false, {}, {}, GShortPoint(rect.right, rect.top)},
                                      Segment{false, {}, {}, GShortPoint(rect.right, rect.bottom)},
                                      Segment{false, {}, {}, GShortPoint(rect.left, rect.bottom)},
                                      Segment{false, {}, {}, start}},
                                     drawing_.Line().DashLeadIn());
      drawing_.Pen().EncodedMoveTo(plan.at);
      const uint8_t saved = drawing_.Pen().PolygonFlags();
      BeginFigure(true);
      EmitLeadIn(start, plan);
      // The pen stands where the lead-in left it.
      EndFigure(saved);
      return;
    }
    // The rectangle's outline goes round from its corner back to it.
    drawing_.Pen().EncodedMoveTo(GShortPoint(rect.left, rect.top));
    const uint8_t saved = drawing_.Pen().PolygonFlags();
    BeginFigure(true);
    context_.output.Emit("PE%fC%G0%f0%G0%f0%G0%fD%G0%f0C-%G0%f0%G0%f0%G0%f0D-%G0;", 0, 0, rect.Width(), rect.Height());
    EndFigure(saved);
    return;
  }
  if (GRect clip; drawing_.Clip().ClipRectangle(clip, true)) {
    rect = rect.Intersect(clip);
    if (rect.IsEmpty()) return;
  }
  // The fill moves the pen to the corner and leaves it there.
  drawing_.Pen().Trace([&] {
    FillRectangle(rect);
    return GShortPoint(rect.left, rect.top);
  });
}

void GPcl5ePaths::FillRectangle(const GRect& rect) {
  // A brush of two stencils fills the rectangle once with each (the window
  // is open after the first); so does a brush in mask passes.
  drawing_.Passes().InBrushPasses([&] {
    drawing_.SelectPaintOfWithTransparency(2, 1);
    const bool rectangles = (context_.capabilities & GPcl5eCapability::kCapRectangles) != 0;
    if (!rectangles) DropPolygonCache();
    // The window is opened for the rectangle: the clip is sent afresh
    // before the next drawing.
    drawing_.Clip().OpenWindow(false);
    drawing_.Pen().PenUpTo(rect.left, rect.top);
    context_.output.Emit(rectangles ? "RQ%fA%A0,%fB%A0" : "RR%fA%A0,%fB%F1", rect.Width(), rect.Height());
  }, true);
}

void GPcl5ePaths::DrawRectangle(GGraphic* graphic) {
  if (base_.PathDepth() == 0 && drawing_.Operation().LeavesThePage(true)) return;
  GShapeGraphic* shape = Pcl5eShape(graphic);
  if (shape == nullptr) return;
  // A filled rectangle without an edge is cut here, exactly: once in each
  // visible piece of the clip. Edged, it is drawn under each piece's window.
  const bool fillOnly = base_.PathDepth() == 0 && !drawing_.Edges();
  // Neither edge nor fill: nothing to draw (a figure of a path still is).
  if (fillOnly && !drawing_.Fills()) return;
  if (!fillOnly && DrawInPenPasses(graphic, &GPcl5ePaths::DrawRectangle)) return;
  if (!fillOnly && DrawPiecewise(graphic, &GPcl5ePaths::DrawRectangle)) return;
  drawing_.Mode().EnterGl2Mode(kPcl5eDrawPending);
  std::vector<GRect> pieces;
  if (fillOnly && drawing_.Clip().ClipPieces(pieces)) {
    const GRect bounds = shape->GetBounds();
    for (const GRect& piece : pieces) DrawOneRectangle(piece.Intersect(bounds));
  } else {
    DrawOneRectangle(shape->GetBounds());
  }
}

void GPcl5ePaths::DrawRoundRectangle(GGraphic* graphic) {
  if (base_.PathDepth() == 0 && drawing_.Operation().LeavesThePage(true)) return;
  if (DrawInPenPasses(graphic, &GPcl5ePaths::DrawRoundRectangle)) return;
  if (DrawPiecewise(graphic, &GPcl5ePaths::DrawRoundRectangle)) return;
  GShapeGraphic* shape = Pcl5eShape(graphic);
  if (shape == nullptr) return;
  drawing_.Mode().EnterGl2Mode(kPcl5eDrawPending);
  const GRect box = shape->GetBounds();
  const GShortPoint corner = shape->GetCornerSize();
  const int32_t e = corner.x / 2;
  const int32_t f = corner.y / 2;
  ClosePolygonSubpath();
  // The pen is taken to stand at the box's corner after the figure.
  drawing_.Pen().Trace([&] {
    drawing_.Pen().PenUpTo(box.left + e, box.top);
    const uint8_t saved = drawing_.Pen().PolygonFlags();
    BeginFigure(true);
    if (corner.x == corner.y) {
      context_.output.Emit(
          "PD%fCE-%A0,%fB%A0AA%fCE-%A0,%fBF+%A0,90PD%fC%A0,%fDF-%A0AA%fCE-%A0,%fDF-%A0,90PD%fAE+%A0,%fD%A0AA%fAE+%A0,"
          "%fDF-%A0,90PD%fA%A0,%fBF+%A0AA%fAE+%A0,%fBF+%A0,90PD%fCE-%A0,%fB%A0",
          box.left, box.top, box.right, box.bottom, e, f);
    } else {
      context_.output.Emit(
          "PD%fCE-%A0,%fB%A0BZ%fCE0.46*-%A0,%fB%A0,%fC%A0,%fBF0.46*+%A0,%fC%A0,%fBF+%A0PD%fC%A0,%fDF-%A0BZ%fC%A0,"
          "%fDF0.46*-%A0,%fCE0.46*-%A0,%fD%A0,%fCE-%A0,%fD%A0PD%fAE+%A0,%fD%A0BZ%fAE0.46*+%A0,%fD%A0,%fA%A0,%fDF0.46*-"
          "%A0,%fA%A0,%fDF-%A0PD%fA%A0,%fBF+%A0BZ%fA%A0,%fBF0.46*+%A0,%fAE0.46*+%A0,%fB%A0,%fAE+%A0,%fB%A0PD%fCE-%A0,"
          "%fB%A0",
          box.left, box.top, box.right, box.bottom, e, f);
    }
    EndFigure(saved);
    return GShortPoint(box.left, box.top);
  });
}

// ---- Scan lines ----

void GPcl5ePaths::BeginScanLines(GGraphic*) {
  inScanLines_ = 1;
  scanPiecewise_ = drawing_.Clip().ClipPieces(scanPieces_);
  drawing_.Mode().EnterGl2Mode(GPcl5eMode::kGl2SourceTransparency | GPcl5eMode::kGl2MergeControl);
  // The runs are GL/2 rectangles filled with the brush.
  drawing_.SelectPaintOf(2, 1);
}

void GPcl5ePaths::ScanLines(GGraphic* graphic) {
  GShapeGraphic* shape = Pcl5eShape(graphic);
  if (shape == nullptr || shape->GetPointCount() < 2 || drawing_.Operation().LeavesThePage(true))
    return;
  const int16_t y = shape->GetPoint(0)->y;
  // Several rectangles or an outside clip: each run is cut to the visible
  // rectangles that hold its row.
  if (inScanLines_ == 0) scanPiecewise_ = drawing_.Clip().ClipPieces(scanPieces_);
  std::vector<GRect> rowPieces;
  if (scanPiecewise_) {
    for (const GRect& piece : scanPieces_)
      if (piece.top <= y && y < piece.bottom) rowPieces.push_back(piece);
    if (rowPieces.empty()) return;
  }
  GRect clip;
  const bool clipped = drawing_.Clip().ClipRectangle(clip, true);
  if (clipped && (y < clip.top || y >= clip.bottom)) return;
  drawing_.Mode().SetMode(1);
  const bool twoPasses = drawing_.Passes().BrushInTwoPasses() || drawing_.Passes().InMaskPasses(2);
  if (!twoPasses) drawing_.Operation().SetPatternTransparency(drawing_.Passes().BrushTransparency());
  // The runs are clipped here: a window left from a clip would cut them
  // twice.
  drawing_.Clip().OpenWindow(true);
  // A brush of two stencils fills the row's runs once with each.
  drawing_.Passes().InBrushPasses(
      [&] {
        if (twoPasses) drawing_.SelectPaintOfWithTransparency(2, 1);
        EmitScanRuns(shape, y, rowPieces, clipped);
      },
      true);
}

void GPcl5ePaths::EmitScanRuns(GShapeGraphic* shape, int16_t y, const std::vector<GRect>& rowPieces, bool clipped) {
  GRect clip;
  if (clipped) drawing_.Clip().ClipRectangle(clip, true);
  // Each row is 1.9 dots high at scale 1, so that neighbouring rows overlap.
  const int32_t height = static_cast<int32_t>(drawing_.Transform().Page().scaleY * 100.0f);
  for (uint32_t i = 1; i < shape->GetPointCount(); ++i) {
    int32_t x1 = shape->GetPoint(i)->x;
    int32_t x2 = shape->GetPoint(i)->y;
    if (clipped) {
      if (x1 < clip.left) x1 = clip.left;
      if (x2 > clip.right) x2 = clip.right;
      if (x2 <= x1) continue;
    }
    const size_t parts = scanPiecewise_ ? rowPieces.size() : 1;
    for (size_t k = 0; k < parts; ++k) {
      int32_t from = x1, to = x2;
      if (scanPiecewise_) {
        from = std::max<int32_t>(from, rowPieces[k].left);
        to = std::min<int32_t>(to, rowPieces[k].right);
        if (to <= from) continue;
      }
      // 190 / D cut to tenths in whole numbers: the formatter's floats
      // would make 1.9 into 1.8999... and cut it to 1.8.
      const int32_t tenths = 1900 / (height != 0 ? height : 100);
      drawing_.Pen().Trace([&] {
        drawing_.Pen().PenUpTo(from, y);
        context_.output.Emit("RR%fA%A0,%fB%A0.%fC%A0", to - from, tenths / 10, tenths % 10);
        return GShortPoint(static_cast<int16_t>(from), y);
      });
    }
  }
}

void GPcl5ePaths::EndScanLines(GGraphic*) {
  inScanLines_ = 0;
  scanPiecewise_ = false;
  scanPieces_.clear();
}

// ---- Transform ----

void GPcl5ePaths::SetTransform(GTransformAttribute* transform) {
  if (transform == nullptr || !base_.InPage()) return;
  GRealPair scale;
  GShortPoint offset;
  transform->GetScale(scale);
  transform->GetOffset(offset);
  drawing_.Transform().Place(scale.x, scale.y, offset.x, offset.y, transform->GetRotation());
}
