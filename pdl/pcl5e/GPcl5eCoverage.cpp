/*
 * Marks which dots of a limit rectangle a drawing would ink, as one byte per dot in rows of
 * width_. Polygons are filled by sampling each dot row at its centre; strokes are built as the
 * union of a band per segment plus caps and joins, each filled on its own. Dots are only ever set
 * to 1 while drawing, so overlapping pieces need no merging. After drawing, KeepInside and Remove
 * cut the marked dots down, and Bounds reports the rectangle they span.
 */
#include "pdl/pcl5e/GPcl5eCoverage.h"

#include <algorithm>
#include <cmath>
#include <utility>

// A reversed or empty limit gives a width or height of 0, so no row or dot is ever written.
// Example: a limit of (10,20,30,25) gives 20 by 5, 100 dots.
GPcl5eCoverage::GPcl5eCoverage(const GRect& limit) : limit_(limit) {
  width_ = std::max<int32_t>(0, limit.right - limit.left);
  height_ = std::max<int32_t>(0, limit.bottom - limit.top);
  dots_.assign(static_cast<size_t>(width_) * height_, 0);
}

// Every edge is stored pointing down, with +1 for one drawn downward and -1 for one drawn upward,
// which non-zero winding sums. Horizontal edges cross no row centre and are dropped.
void GPcl5eCoverage::FillContours(const std::vector<std::vector<Point>>& contours, bool evenOdd) {
  struct Edge {
    double x0, y0, x1, y1;
    int direction;
  };
  std::vector<Edge> edges;
  double top = 1e30, bottom = -1e30;
  for (const std::vector<Point>& contour : contours) {
    if (contour.size() < 3) continue;
    for (size_t i = 0; i < contour.size(); ++i) {
      const Point a = contour[i], b = contour[(i + 1) % contour.size()];
      if (a.y == b.y) continue;
      edges.push_back(a.y < b.y ? Edge{a.x, a.y, b.x, b.y, 1} : Edge{b.x, b.y, a.x, a.y, -1});
      top = std::min(top, std::min(a.y, b.y));
      bottom = std::max(bottom, std::max(a.y, b.y));
    }
  }
  if (edges.empty()) return;
  // Rows whose centre lies within the outlines' span.
  const int32_t first = std::max<int32_t>(limit_.top, static_cast<int32_t>(std::ceil(top - 0.5)));
  // Row y counts when its centre y+0.5 lies in [top, bottom). Example: top 2.3 and bottom 7.5 give
  // rows 2 to 6, since row 7's centre 7.5 is not below 7.5.
  const int32_t last = std::min<int32_t>(limit_.bottom - 1, static_cast<int32_t>(std::ceil(bottom - 0.5)) - 1);
  std::vector<std::pair<double, int>> crossings;
  for (int32_t y = first; y <= last; ++y) {
    const double centre = y + 0.5;
    crossings.clear();
    // The half-open test counts a vertex shared by two edges only once.
    for (const Edge& e : edges)
      if (centre >= e.y0 && centre < e.y1)
        crossings.emplace_back(e.x0 + (centre - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.direction);
    std::sort(crossings.begin(), crossings.end());
    int winding = 0;
    uint8_t* row = dots_.data() + static_cast<size_t>(y - limit_.top) * width_;
    // The winding is updated before the test, so a span from crossing i to i+1 is inked when the
    // region just past crossing i is inside.
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
      winding += evenOdd ? 1 : crossings[i].second;
      const bool inside = evenOdd ? (winding & 1) != 0 : winding != 0;
      if (!inside) continue;
      // The dots whose centres lie from this crossing to the next.
      const int32_t from = std::max<int32_t>(limit_.left, static_cast<int32_t>(std::ceil(crossings[i].first - 0.5)));
      const int32_t to =
          std::min<int32_t>(limit_.right, static_cast<int32_t>(std::ceil(crossings[i + 1].first - 0.5)));
      for (int32_t x = from; x < to; ++x) row[x - limit_.left] = 1;
    }
  }
}

// Each figure is filled as a closed contour, last point back to first, whatever its closed flag
// says.
void GPcl5eCoverage::Fill(const std::vector<Figure>& figures, bool evenOdd) {
  std::vector<std::vector<Point>> contours;
  for (const Figure& figure : figures) contours.push_back(figure.points);
  FillContours(contours, evenOdd);
}

// The 32-gon's corners lie on the circle, so the disc filled is slightly smaller than the true
// one.
void GPcl5eCoverage::Disc(Point centre, double radius) {
  constexpr int kSides = 32;
  std::vector<Point> outline;
  for (int i = 0; i < kSides; ++i) {
    const double angle = 2 * M_PI * i / kSides;
    outline.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
  }
  FillContours({outline}, false);
}

// Cap 4 puts a disc on the end, cap 2 a square end, and any other cap adds nothing. The direction
// runs from `from` to `end`.
void GPcl5eCoverage::Cap(Point from, Point end, double half, int cap) {
  if (cap == 4) {
    Disc(end, half);
    return;
  }
  const double length = std::hypot(end.x - from.x, end.y - from.y);
  if (cap != 2 || length <= 0) return;
  // A square end: the band run on half the pen's width past the end.
  const Point d{(end.x - from.x) / length * half, (end.y - from.y) / length * half};
  // Example: from (0,0), end (10,0), half 2 give d=(2,0) and n=(0,2), so the square end is
  // (10,2),(12,2),(12,-2),(10,-2).
  const Point n{-d.y, d.x};
  FillContours({{{end.x + n.x, end.y + n.y},
                 {end.x + d.x + n.x, end.y + d.y + n.y},
                 {end.x + d.x - n.x, end.y + d.y - n.y},
                 {end.x - n.x, end.y - n.y}}},
               false);
}

void GPcl5eCoverage::Stroke(const Figure& figure, double width, int cap, int join, double miterLimit,
                            const std::vector<bool>& roundAt) {
  // The outline without repeated points.
  std::vector<Point> points;
  std::vector<bool> round;
  for (size_t i = 0; i < figure.points.size(); ++i) {
    const Point p = figure.points[i];
    // Each kept point takes its own round flag, and a dropped repeat's flag is lost. This keeps
    // round aligned with points.
    if (!points.empty() && std::fabs(p.x - points.back().x) < 1e-9 && std::fabs(p.y - points.back().y) < 1e-9) continue;
    points.push_back(p);
    round.push_back(i < roundAt.size() && roundAt[i]);
  }
  // A closed figure repeating its first point at the end drops the repeat, so its closing segment
  // has length.
  if (figure.closed && points.size() > 1 && std::fabs(points.front().x - points.back().x) < 1e-9 &&
      std::fabs(points.front().y - points.back().y) < 1e-9) {
    points.pop_back();
    round.pop_back();
  }
  const double half = width / 2;
  if (points.empty() || half <= 0) return;
  if (points.size() == 1) return;
  const size_t count = points.size();
  const size_t segments = figure.closed ? count : count - 1;
  if (!figure.closed) {
    // The start's cap runs from the second point toward the first, so it extends behind the start.
    Cap(points[1], points[0], half, cap);
    Cap(points[count - 2], points[count - 1], half, cap);
  }
  // The unit normal of each segment.
  std::vector<Point> normals(segments);
  for (size_t i = 0; i < segments; ++i) {
    const Point a = points[i], b = points[(i + 1) % count];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    // The segment's direction turned a quarter: (-dy, dx) over its length.
    normals[i] = {-(b.y - a.y) / length, (b.x - a.x) / length};
  }
  // Each segment's band.
  for (size_t i = 0; i < segments; ++i) {
    const Point a = points[i], b = points[(i + 1) % count], n = normals[i];
    FillContours({{{a.x + n.x * half, a.y + n.y * half},
                   {b.x + n.x * half, b.y + n.y * half},
                   {b.x - n.x * half, b.y - n.y * half},
                   {a.x - n.x * half, a.y - n.y * half}}},
                 false);
  }
  // Each join between two segments: on the outer side of the turn, a
  // bevel's triangle, with a mitre its point, or a disc.
  for (size_t k = 0; k < count; ++k) {
    // An open figure's two ends take caps, not joins.
    if (!figure.closed && (k == 0 || k == count - 1)) continue;
    // At point k the incoming segment is k-1, wrapping to the last one for k 0 of a closed figure,
    // and the outgoing segment is k.
    const size_t before = (k + segments - 1) % segments, after = k % segments;
    const Point p = points[k], n0 = normals[before], n1 = normals[after];
    if (join == 4 || round[k]) {
      Disc(p, half);
      continue;
    }
    const double cross = n0.x * n1.y - n0.y * n1.x;
    // Segments running straight on need nothing, while a full reversal (opposite normals) still
    // takes a join.
    if (std::fabs(cross) < 1e-12 && n0.x * n1.x + n0.y * n1.y > 0) continue;
    // The outer side: where the bands' outer edges part.
    const double side = cross > 0 ? -1.0 : 1.0;
    const Point e0{p.x + side * n0.x * half, p.y + side * n0.y * half};
    const Point e1{p.x + side * n1.x * half, p.y + side * n1.y * half};
    const double cosine = std::clamp(n0.x * n1.x + n0.y * n1.y, -1.0, 1.0);
    // The mitre's length over the pen's width: 1 / sin(half the angle
    // between the segments).
    const double ratio = 1.0 / std::sqrt(std::max((1.0 + cosine) / 2.0, 1e-12));
    // Join 5 is always a bevel. Otherwise the tip sits on the normals' bisector at half times
    // ratio, which for a right angle with half 2 is 2.83, the meeting of the two outer edges.
    if (join != 5 && ratio <= miterLimit) {
      const double mx = n0.x + n1.x, my = n0.y + n1.y;
      const double ml = std::hypot(mx, my);
      if (ml > 1e-12) {
        const double reach = half * ratio;
        const Point tip{p.x + side * mx / ml * reach, p.y + side * my / ml * reach};
        FillContours({{p, e0, tip, e1}}, false);
        continue;
      }
    }
    FillContours({{p, e0, e1}}, false);
  }
}

// Dots outside every rectangle are cleared, so an empty list clears them all. Each rectangle is
// first cut to the limit.
void GPcl5eCoverage::KeepInside(const std::vector<GRect>& rects) {
  std::vector<uint8_t> keep(dots_.size(), 0);
  for (const GRect& r : rects) {
    const int32_t l = std::max<int32_t>(r.left, limit_.left), t = std::max<int32_t>(r.top, limit_.top);
    const int32_t rr = std::min<int32_t>(r.right, limit_.right), b = std::min<int32_t>(r.bottom, limit_.bottom);
    for (int32_t y = t; y < b; ++y)
      for (int32_t x = l; x < rr; ++x) keep[static_cast<size_t>(y - limit_.top) * width_ + (x - limit_.left)] = 1;
  }
  for (size_t i = 0; i < dots_.size(); ++i) dots_[i] = static_cast<uint8_t>(dots_[i] & keep[i]);
}

// Only dots in r and the limit are cleared; an empty or reversed r changes nothing.
void GPcl5eCoverage::Remove(const GRect& r) {
  const int32_t l = std::max<int32_t>(r.left, limit_.left), t = std::max<int32_t>(r.top, limit_.top);
  const int32_t rr = std::min<int32_t>(r.right, limit_.right), b = std::min<int32_t>(r.bottom, limit_.bottom);
  for (int32_t y = t; y < b; ++y)
    for (int32_t x = l; x < rr; ++x) dots_[static_cast<size_t>(y - limit_.top) * width_ + (x - limit_.left)] = 0;
}

GRect GPcl5eCoverage::Bounds() const {
  // The start values are inverted, so the first set dot sets all four. With no dots set the result
  // is (0,0,0,0). Right and bottom are exclusive.
  int32_t l = limit_.right, t = limit_.bottom, r = limit_.left, b = limit_.top;
  for (int32_t y = 0; y < height_; ++y) {
    const uint8_t* row = dots_.data() + static_cast<size_t>(y) * width_;
    for (int32_t x = 0; x < width_; ++x)
      if (row[x] != 0) {
        l = std::min(l, x + limit_.left);
        r = std::max(r, x + limit_.left + 1);
        t = std::min(t, y + limit_.top);
        b = std::max(b, y + limit_.top + 1);
      }
  }
  if (r <= l || b <= t) return GRect(0, 0, 0, 0);
  return GRect(static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b));
}
