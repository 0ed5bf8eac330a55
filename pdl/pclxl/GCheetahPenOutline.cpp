#include "pdl/pclxl/GCheetahPenOutline.h"

#include <algorithm>
#include <cmath>

namespace {

using Point = GCheetahPenOutline::Point;
using Outline = GCheetahPenOutline::Outline;

constexpr double kPi = 3.14159265358979323846;
// A chord for about every 4 units of a curve or an ellipse.
constexpr double kChordLength = 4.0;
// Below this turn (in radians) a curve's bend between two chords is filled
// by its bevel alone: the round join would add less than a hundredth of a
// unit.
constexpr double kSmallTurn = 0.2;

Point Add(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point Sub(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point Scale(Point a, double k) { return {a.x * k, a.y * k}; }
double Dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
double Cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }
double Length(Point a) { return std::hypot(a.x, a.y); }
Point Unit(Point a) {
  const double l = Length(a);
  return l > 0 ? Scale(a, 1 / l) : Point{0, 0};
}
// The left normal of a unit direction.
Point Normal(Point d) { return {-d.y, d.x}; }

int16_t Clamp16(double v) { return static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L)); }

// The polygon in whole units, turned to run the positive way round (by the
// sign of its area); none when it has no area.
void Emit(std::vector<Outline>& out, const std::vector<Point>& polygon) {
  Outline o;
  for (const Point& p : polygon) {
    const GShortPoint q(Clamp16(p.x), Clamp16(p.y));
    if (o.empty() || o.back() != q) o.push_back(q);
  }
  while (o.size() > 1 && o.back() == o.front()) o.pop_back();
  if (o.size() < 3) return;
  double area = 0;
  for (size_t i = 0; i < o.size(); ++i) {
    const GShortPoint& a = o[i];
    const GShortPoint& b = o[(i + 1) % o.size()];
    area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  if (area == 0) return;
  if (area < 0) std::reverse(o.begin(), o.end());
  out.push_back(std::move(o));
}

void Disc(std::vector<Outline>& out, Point centre, double radius) {
  const int sides = std::clamp(static_cast<int>(std::ceil(2 * kPi * radius / kChordLength)), 12, 96);
  std::vector<Point> polygon;
  polygon.reserve(static_cast<size_t>(sides));
  for (int i = 0; i < sides; ++i) {
    const double a = 2 * kPi * i / sides;
    polygon.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
  }
  Emit(out, polygon);
}

// The join at v between a piece running along d1 and the next along d2
// (unit directions), half the pen's width h either side.
void Join(std::vector<Outline>& out, Point v, Point d1, Point d2, double h, int join, double miterLimit) {
  const double cross = Cross(d1, d2);
  const double dot = Dot(d1, d2);
  if (std::fabs(cross) < 1e-9 && dot > 0) return;  // straight on
  if (join == 3) return;
  if (join == 1) {
    Disc(out, v, h);
    return;
  }
  // The outer side of the turn.
  const double side = cross > 0 ? -1.0 : 1.0;
  const Point u1 = Normal(d1), u2 = Normal(d2);
  const Point a = Add(v, Scale(u1, side * h)), b = Add(v, Scale(u2, side * h));
  const Point sum = Add(u1, u2);
  const double s = Length(sum);
  if (join == 0 && s > 1e-9 && 2 / s <= miterLimit) {
    const Point tip = Add(v, Scale(sum, side * h / (1 + Dot(u1, u2))));
    Emit(out, {v, a, tip, b});
    return;
  }
  Emit(out, {v, a, b});
}

// The cap at the end e of a piece, d its unit direction out of the line.
void Cap(std::vector<Outline>& out, Point e, Point d, double h, int cap) {
  const Point u = Normal(d);
  switch (cap) {
    case 1:
      Disc(out, e, h);
      break;
    case 2: {
      const Point ahead = Scale(d, h);
      Emit(out, {Add(e, Scale(u, h)), Add(Add(e, Scale(u, h)), ahead), Add(Sub(e, Scale(u, h)), ahead),
                 Sub(e, Scale(u, h))});
      break;
    }
    case 3:
      Emit(out, {Add(e, Scale(u, h)), Add(e, Scale(d, h)), Sub(e, Scale(u, h))});
      break;
    default:
      break;
  }
}

// The dashes of the figures: each a figure of its own, open, from where the
// pattern turns on to where it turns off, with the corners it passes. The
// pattern starts afresh at each figure, `phase` into it.
std::vector<GCheetahPenOutline::Figure> Dashes(const std::vector<GCheetahPenOutline::Figure>& figures,
                                               const std::vector<double>& lengths, double phase) {
  std::vector<GCheetahPenOutline::Figure> out;
  double period = 0;
  for (double l : lengths) period += std::max(l, 0.0);
  if (period <= 0) return figures;
  for (const GCheetahPenOutline::Figure& f : figures) {
    const size_t n = f.points.size();
    if (n < 2) continue;
    size_t index = 0;
    bool on = true;
    double left = std::max(lengths[0], 0.0);
    // The phase within a whole number of periods (twice one of an odd
    // count, whose dashes and gaps change places each time round).
    double skip = std::fmod(std::max(phase, 0.0), lengths.size() % 2 == 1 ? 2 * period : period);
    while (skip > 0) {
      if (skip < left) {
        left -= skip;
        break;
      }
      skip -= left;
      index = (index + 1) % lengths.size();
      on = !on;
      left = std::max(lengths[index], 0.0);
    }
    GCheetahPenOutline::Figure dash;
    const auto startDash = [&](Point at) {
      dash = GCheetahPenOutline::Figure();
      dash.points.push_back(at);
      dash.inCurve.push_back(false);
    };
    if (on) startDash(f.points[0]);
    const size_t segments = f.closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
      const Point a = f.points[i], b = f.points[(i + 1) % n];
      const double length = Length(Sub(b, a));
      double along = 0;
      while (length - along > left) {
        along += left;
        const Point at = Add(a, Scale(Sub(b, a), along / length));
        if (on) {
          dash.points.push_back(at);
          dash.inCurve.push_back(false);
          out.push_back(dash);
        } else {
          startDash(at);
        }
        index = (index + 1) % lengths.size();
        on = !on;
        left = std::max(lengths[index], 0.0);
      }
      left -= length - along;
      if (on) {
        dash.points.push_back(b);
        dash.inCurve.push_back(f.inCurve[(i + 1) % n]);
      }
    }
    if (on && dash.points.size() > 1) {
      dash.inCurve.back() = false;
      out.push_back(dash);
    }
  }
  return out;
}

}  // namespace

GCheetahPenOutline::Figure& GCheetahPenOutline::Open(double fromX, double fromY) {
  if (!open_ || figures_.empty()) {
    figures_.emplace_back();
    figures_.back().points.push_back({fromX, fromY});
    figures_.back().inCurve.push_back(false);
    open_ = true;
  }
  return figures_.back();
}

void GCheetahPenOutline::MoveTo(double x, double y) {
  figures_.emplace_back();
  figures_.back().points.push_back({x, y});
  figures_.back().inCurve.push_back(false);
  open_ = true;
}

void GCheetahPenOutline::LineTo(double x, double y, double fromX, double fromY) {
  Figure& f = Open(fromX, fromY);
  f.points.push_back({x, y});
  f.inCurve.push_back(false);
}

void GCheetahPenOutline::CurveTo(const Point& c1, const Point& c2, const Point& end, double fromX, double fromY) {
  Figure& f = Open(fromX, fromY);
  const Point p0 = f.points.back();
  const double reach = Length(Sub(c1, p0)) + Length(Sub(c2, c1)) + Length(Sub(end, c2));
  const int n = std::clamp(static_cast<int>(std::ceil(reach / kChordLength)), 1, 256);
  for (int i = 1; i <= n; ++i) {
    const double t = static_cast<double>(i) / n, u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    f.points.push_back(i == n ? end
                              : Point{a * p0.x + b * c1.x + c * c2.x + d * end.x,
                                      a * p0.y + b * c1.y + c * c2.y + d * end.y});
    f.inCurve.push_back(i != n);
  }
}

void GCheetahPenOutline::Close() {
  if (open_ && !figures_.empty()) figures_.back().closed = true;
  open_ = false;
}

void GCheetahPenOutline::Rectangle(const GRect& box) {
  MoveTo(box.left, box.top);
  Figure& f = figures_.back();
  for (const Point p : {Point{static_cast<double>(box.right), static_cast<double>(box.top)},
                        Point{static_cast<double>(box.right), static_cast<double>(box.bottom)},
                        Point{static_cast<double>(box.left), static_cast<double>(box.bottom)}}) {
    f.points.push_back(p);
    f.inCurve.push_back(false);
  }
  Close();
}

// Points of the ellipse in the box from the parameter `from` over `sweep`
// (radians; positive runs clockwise on the page, whose y runs down); the
// first point too when `first`. The points within are a curve's.
void GCheetahPenOutline::AddEllipsePoints(Figure& figure, const GRect& box, double from, double sweep, bool first) {
  const double rx = std::fabs(box.right - box.left) / 2.0, ry = std::fabs(box.bottom - box.top) / 2.0;
  const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  const double reach = std::fabs(sweep) * std::max(rx, ry);
  const int n = std::clamp(static_cast<int>(std::ceil(reach / kChordLength)), 4, 512);
  for (int i = first ? 0 : 1; i <= n; ++i) {
    const double t = from + sweep * i / n;
    figure.points.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
    figure.inCurve.push_back(i != 0 && i != n);
  }
}

void GCheetahPenOutline::Arc(const GRect& box, Point start, Point end, bool counterclockwise, bool pie, bool closed) {
  const double rx = std::fabs(box.right - box.left) / 2.0, ry = std::fabs(box.bottom - box.top) / 2.0;
  const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  // The parameter of the point where the ray from the centre through a
  // point meets the ellipse.
  const auto parameter = [&](Point p) { return std::atan2((p.y - cy) * rx, (p.x - cx) * ry); };
  const double from = parameter(start), to = parameter(end);
  double sweep = to - from;
  if (counterclockwise) {
    while (sweep >= 0) sweep -= 2 * kPi;
  } else {
    while (sweep <= 0) sweep += 2 * kPi;
  }
  figures_.emplace_back();
  Figure& f = figures_.back();
  if (pie) {
    f.points.push_back({cx, cy});
    f.inCurve.push_back(false);
  }
  AddEllipsePoints(f, box, from, sweep, true);
  f.closed = closed;
  open_ = !closed;
}

void GCheetahPenOutline::Ellipse(const GRect& box) {
  figures_.emplace_back();
  Figure& f = figures_.back();
  AddEllipsePoints(f, box, 0, 2 * kPi, true);
  f.points.pop_back();
  f.inCurve.pop_back();
  f.inCurve.front() = true;
  f.closed = true;
  open_ = false;
}

void GCheetahPenOutline::RoundRectangle(const GRect& box, double cornerWidth, double cornerHeight) {
  const double l = std::min(box.left, box.right), r = std::max(box.left, box.right);
  const double t = std::min(box.top, box.bottom), b = std::max(box.top, box.bottom);
  const double w = std::min(std::fabs(cornerWidth), r - l), h = std::min(std::fabs(cornerHeight), b - t);
  figures_.emplace_back();
  Figure& f = figures_.back();
  // Each corner a quarter of an ellipse w by h, clockwise from the top
  // left one's end on the top edge.
  const auto corner = [&](double x, double y, double from) {
    const int n = std::clamp(static_cast<int>(std::ceil(kPi / 2 * std::max(w, h) / 2 / kChordLength)), 2, 128);
    for (int i = 0; i <= n; ++i) {
      const double a = from + kPi / 2 * i / n;
      f.points.push_back({x + w / 2 * std::cos(a), y + h / 2 * std::sin(a)});
      f.inCurve.push_back(i != 0 && i != n);
    }
  };
  corner(r - w / 2, t + h / 2, -kPi / 2);
  corner(r - w / 2, b - h / 2, 0);
  corner(l + w / 2, b - h / 2, kPi / 2);
  corner(l + w / 2, t + h / 2, kPi);
  f.closed = true;
  open_ = false;
}

std::vector<GCheetahPenOutline::Outline> GCheetahPenOutline::Stroke(const Pen& pen) const {
  std::vector<Outline> out;
  const double h = std::max(pen.width, 1.0) / 2;
  const std::vector<Figure> figures = pen.dashes.empty() ? figures_ : Dashes(figures_, pen.dashes, pen.dashPhase);
  for (const Figure& given : figures) {
    // The points without repeats.
    std::vector<Point> p;
    std::vector<bool> curve;
    for (size_t i = 0; i < given.points.size(); ++i) {
      if (!p.empty() && Length(Sub(given.points[i], p.back())) < 1e-9) continue;
      p.push_back(given.points[i]);
      curve.push_back(given.inCurve[i]);
    }
    if (given.closed && p.size() > 1 && Length(Sub(p.back(), p.front())) < 1e-9) {
      p.pop_back();
      curve.pop_back();
    }
    const size_t n = p.size();
    if (n == 0) continue;
    if (n == 1) {
      // A figure of one point: a dot where the ends are round or square.
      if (pen.cap == 1) Disc(out, p[0], h);
      if (pen.cap == 2) Emit(out, {{p[0].x - h, p[0].y - h}, {p[0].x + h, p[0].y - h}, {p[0].x + h, p[0].y + h},
                                   {p[0].x - h, p[0].y + h}});
      continue;
    }
    const bool closed = given.closed;
    const size_t segments = closed ? n : n - 1;
    std::vector<Point> direction(segments);
    for (size_t i = 0; i < segments; ++i) {
      const Point a = p[i], b = p[(i + 1) % n];
      const Point d = Unit(Sub(b, a));
      direction[i] = d;
      const Point u = Scale(Normal(d), h);
      Emit(out, {Add(a, u), Add(b, u), Sub(b, u), Sub(a, u)});
    }
    for (size_t v = closed ? 0 : 1; v < (closed ? n : n - 1); ++v) {
      const Point d1 = direction[(v + segments - 1) % segments], d2 = direction[v % segments];
      int join = pen.join;
      if (curve[v]) join = std::acos(std::clamp(Dot(d1, d2), -1.0, 1.0)) < kSmallTurn ? 2 : 1;
      if (join == 3) {
        // Without joins each piece ends as the caps say, as the printer
        // strokes it.
        Cap(out, p[v], d1, h, pen.cap);
        Cap(out, p[v], Scale(d2, -1), h, pen.cap);
        continue;
      }
      Join(out, p[v], d1, d2, h, join, pen.miterLimit);
    }
    if (!closed) {
      Cap(out, p[0], Scale(direction[0], -1), h, pen.cap);
      Cap(out, p[n - 1], direction[segments - 1], h, pen.cap);
    }
  }
  return out;
}
