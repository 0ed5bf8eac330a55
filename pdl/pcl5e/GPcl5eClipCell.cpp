// The clip cell: the clip in force, cut into the pieces it leaves visible,
// and the GL/2 input window that the printer holds for it.
#include "pdl/pcl5e/GPcl5eClipCell.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdint>
#include <utility>
#include <vector>

#include "graphics/GClip.h"
#include "graphics/GPathGraphic.h"
#include "graphics/GRect.h"
#include "graphics/GShapeGraphic.h"
#include "graphics/GShortPoint.h"
#include "model/GMedia.h"
#include "pdl/pcl5e/GPcl5eContext.h"
#include "pdl/pcl5e/GPcl5eGeometry.h"
#include "pdl/pcl5e/GPcl5eOutput.h"
#include "pdl/pcl5e/GPcl5eSentState.h"

namespace {

// The region a clip of rectangles leaves visible within the universe (the
// rectangles' inside, or with `outside` what of the universe they leave),
// as disjoint rectangles: the rectangles' top and bottom edges cut the
// plane into bands; in each band the spans the rectangles cover are merged
// (and with `outside` their gaps taken instead), and a span continues the
// piece of equal extent that ends on the band's top.
std::vector<GRect> Pcl5eVisibleClipPieces(const std::vector<GRect>& given, bool outside, const GRect& universe) {
  std::vector<GRect> rects;
  for (const GRect& r : given) {
    GRect n(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom));
    if (outside) n = n.Intersect(universe);
    if (n.left < n.right && n.top < n.bottom) rects.push_back(n);
  }
  std::vector<int16_t> ys;
  if (outside) {
    if (universe.left >= universe.right || universe.top >= universe.bottom) return {};
    ys = {universe.top, universe.bottom};
  }
  for (const GRect& r : rects) {
    ys.push_back(r.top);
    ys.push_back(r.bottom);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<GRect> pieces;
  std::vector<size_t> open, nextOpen;  // pieces ending on the band's top
  std::vector<std::pair<int16_t, int16_t>> covered, spans;
  for (size_t j = 0; j + 1 < ys.size(); ++j) {
    const int16_t top = ys[j], bottom = ys[j + 1];
    covered.clear();
    for (const GRect& r : rects)
      if (r.top <= top && bottom <= r.bottom) covered.emplace_back(r.left, r.right);
    std::sort(covered.begin(), covered.end());
    spans.clear();
    for (const auto& c : covered) {
      if (!spans.empty() && c.first <= spans.back().second)
        spans.back().second = std::max(spans.back().second, c.second);
      else
        spans.push_back(c);
    }
    if (outside) {
      std::vector<std::pair<int16_t, int16_t>> gaps;
      int16_t from = universe.left;
      for (const auto& s : spans) {
        if (from < s.first) gaps.emplace_back(from, s.first);
        from = std::max(from, s.second);
      }
      if (from < universe.right) gaps.emplace_back(from, universe.right);
      spans = std::move(gaps);
    }
    nextOpen.clear();
    for (const auto& s : spans) {
      const auto above = std::find_if(open.begin(), open.end(), [&](size_t k) {
        return pieces[k].left == s.first && pieces[k].right == s.second && pieces[k].bottom == top;
      });
      if (above != open.end()) {
        pieces[*above].bottom = bottom;
        nextOpen.push_back(*above);
      } else {
        nextOpen.push_back(pieces.size());
        pieces.emplace_back(s.first, top, s.second, bottom);
      }
    }
    open.swap(nextOpen);
  }
  return pieces;
}

// A path's outline as closed polygons in drawing units, its curves
// flattened: each piece of the path (a rectangle, a polygon, a run of
// curves, or a path within it) is a figure of its own, as the path's
// drawing makes it one.
using Pcl5eOutline = std::vector<std::vector<std::pair<double, double>>>;

// Points the outline holds at most (a path read from a damaged spool file
// may hold any number): past them curves go as their chords, and a figure
// that would pass them as its bounding rectangle.
constexpr size_t kPcl5eMostOutlinePoints = 4096;
// Rows times edges read at most: a taller outline is read every few rows.
constexpr double kPcl5eMostCrossings = 1 << 24;

void Pcl5eFlatten(GGraphic* graphic, Pcl5eOutline& outline, size_t& points, int depth) {
  if (graphic == nullptr || depth > 8) return;
  if (auto* path = dynamic_cast<GPathGraphic*>(graphic)) {
    for (size_t i = 0; i < path->MemberCount(); ++i) Pcl5eFlatten(path->MemberAt(i), outline, points, depth + 1);
    return;
  }
  auto* shape = dynamic_cast<GShapeGraphic*>(graphic);
  if (shape == nullptr) return;
  std::vector<std::pair<double, double>> polygon;
  if (dynamic_cast<GRectangleGraphic*>(shape) != nullptr ||
      points + shape->GetPointCount() + 4 > kPcl5eMostOutlinePoints) {
    const GRect b = shape->GetBounds();
    polygon = {{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}};
  } else if (dynamic_cast<GPolyBezierGraphic*>(shape) != nullptr) {
    GShortPoint from = shape->GetStartPoint();
    polygon.emplace_back(from.x, from.y);
    for (uint32_t k = 0; k < shape->GetBezierCount(); ++k) {
      const GShortPoint* p = shape->GetPoint(k * 3);
      // A chord for every 4 units of the control polygon, at most 64.
      const double reach = std::hypot(p[0].x - from.x, p[0].y - from.y) + std::hypot(p[1].x - p[0].x, p[1].y - p[0].y) +
                           std::hypot(p[2].x - p[1].x, p[2].y - p[1].y);
      const int n = points + polygon.size() < kPcl5eMostOutlinePoints
                        ? static_cast<int>(std::clamp(reach / 4, 1.0, 64.0))
                        : 1;
      for (int i = 1; i <= n; ++i) {
        double x = 0, y = 0;
        GPcl5eGeometry::CurvePoint(from, p[0], p[1], p[2], static_cast<double>(i) / n, x, y);
        polygon.emplace_back(x, y);
      }
      from = p[2];
    }
  } else {
    for (uint32_t i = 0; i < shape->GetPointCount(); ++i)
      polygon.emplace_back(shape->GetPoint(i)->x, shape->GetPoint(i)->y);
  }
  // Fewer than three points enclose nothing.
  if (polygon.size() < 3) return;
  points += polygon.size();
  outline.push_back(std::move(polygon));
}

// The rows' spans (of step units each, from first to last) merged into
// bands: a span joins the band above while neither of its edges strays
// more than tolerance from the band's.
std::vector<GRect> Pcl5eMergedBands(const std::vector<std::vector<std::pair<double, double>>>& rows, int32_t first,
                                    int32_t last, int32_t step, double tolerance) {
  using Span = std::pair<double, double>;
  const auto clamp16 = [](double v) { return static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L)); };
  std::vector<GRect> bands;
  // The band under way: its first row and each span's least and most left
  // and right edges.
  int32_t from = first;
  std::vector<std::array<double, 4>> edgesOf;
  const auto close = [&](int32_t to) {
    for (const auto& e : edgesOf) {
      const GRect band(clamp16((e[0] + e[1]) / 2), static_cast<int16_t>(from), clamp16((e[2] + e[3]) / 2),
                       static_cast<int16_t>(to));
      if (band.left < band.right && band.top < band.bottom) bands.push_back(band);
    }
  };
  for (size_t r = 0; r < rows.size(); ++r) {
    const std::vector<Span>& spans = rows[r];
    bool fits = r > 0 && spans.size() == edgesOf.size();
    for (size_t k = 0; fits && k < spans.size(); ++k) {
      const auto& e = edgesOf[k];
      fits = std::max(e[1], spans[k].first) - std::min(e[0], spans[k].first) <= tolerance &&
             std::max(e[3], spans[k].second) - std::min(e[2], spans[k].second) <= tolerance;
    }
    const auto row = static_cast<int32_t>(first + static_cast<int32_t>(r) * step);
    if (!fits) {
      close(row);
      from = row;
      edgesOf.clear();
      for (const Span& s : spans) edgesOf.push_back({s.first, s.first, s.second, s.second});
    } else {
      for (size_t k = 0; k < spans.size(); ++k) {
        auto& e = edgesOf[k];
        e = {std::min(e[0], spans[k].first), std::max(e[1], spans[k].first), std::min(e[2], spans[k].second),
             std::max(e[3], spans[k].second)};
      }
    }
  }
  close(last);
  return bands;
}

// What the outline's inside covers (rule 1 non-zero winding, otherwise
// even-odd), as disjoint rectangles: each row of units is read across its
// middle, and neighbouring rows whose spans' edges stay within a tolerance
// make one band, whose edges stand in the middle of theirs. The tolerance
// starts at 4 units and doubles until the bands are at most `most`.
std::vector<GRect> Pcl5eInsideBands(const Pcl5eOutline& outline, int32_t rule, size_t most) {
  struct Edge {
    double x0, y0, x1, y1;
    int direction;
  };
  std::vector<Edge> edges;
  double top = 0, bottom = 0;
  for (const auto& polygon : outline)
    for (size_t i = 0; i < polygon.size(); ++i) {
      const auto& a = polygon[i];
      const auto& b = polygon[(i + 1) % polygon.size()];
      if (edges.empty()) top = bottom = a.second;
      top = std::min({top, a.second, b.second});
      bottom = std::max({bottom, a.second, b.second});
      if (a.second == b.second) continue;
      edges.push_back(a.second < b.second ? Edge{a.first, a.second, b.first, b.second, 1}
                                          : Edge{b.first, b.second, a.first, a.second, -1});
    }
  if (edges.empty()) return {};
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  const auto first = static_cast<int32_t>(std::max(-32768.0, std::floor(top)));
  const auto last = static_cast<int32_t>(std::min(32767.0, std::ceil(bottom)));
  // The spans of every row (of `step` units), the rows from `first` on.
  const auto step = static_cast<int32_t>(
      std::clamp(std::ceil(static_cast<double>(last - first) * static_cast<double>(edges.size()) / kPcl5eMostCrossings),
                 1.0, 65536.0));
  using Span = std::pair<double, double>;
  std::vector<std::vector<Span>> rows;
  std::vector<const Edge*> active;
  std::vector<std::pair<double, int>> crossings;
  size_t next = 0;
  for (int32_t row = first; row < last; row += step) {
    const double y = row + step / 2.0;
    while (next < edges.size() && edges[next].y0 <= y) active.push_back(&edges[next++]);
    active.erase(std::remove_if(active.begin(), active.end(), [&](const Edge* e) { return e->y1 <= y; }),
                 active.end());
    crossings.clear();
    for (const Edge* e : active)
      if (e->y0 <= y) crossings.emplace_back(e->x0 + (y - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0), e->direction);
    std::sort(crossings.begin(), crossings.end());
    std::vector<Span> spans;
    int winding = 0;
    for (size_t k = 0; k < crossings.size(); ++k) {
      const bool wasIn = rule == 1 ? winding != 0 : (winding & 1) != 0;
      winding += rule == 1 ? crossings[k].second : 1;
      const bool isIn = rule == 1 ? winding != 0 : (winding & 1) != 0;
      if (!wasIn && isIn) spans.emplace_back(crossings[k].first, crossings[k].first);
      if (wasIn && !isIn) spans.back().second = crossings[k].first;
    }
    rows.push_back(std::move(spans));
  }
  for (double tolerance = 4;; tolerance *= 2) {
    std::vector<GRect> bands = Pcl5eMergedBands(rows, first, last, step, tolerance);
    if (bands.size() <= most || tolerance > 65536) return bands;
  }
}

}  // namespace

GPcl5eClipCell::GPcl5eClipCell(GPcl5eContext& context, GPcl5eSentValues& sent) : context_(context), sent_(sent) {}

void GPcl5eClipCell::ClipToPage(GClipToPage*) {
  sent_.clip.kind = 0;
  sent_.clip.fromPath = false;
  sent_.clip.rects.clear();
  sent_.clip.outside = 0;
  sent_.pendingGl2 |= GPcl5eSentState::kGl2InputWindow;
}

void GPcl5eClipCell::ClipToPath(GClipToPath* clip) {
  // GL/2 clips to one rectangle at a time: the path's inside goes as the
  // bands it covers, each a visible piece that a graphic is drawn under in
  // turn, as for a clip of several rectangles; leaving the path out keeps
  // what of the page the bands do not cover.
  sent_.clip.kind = 2;
  sent_.clip.fromPath = true;
  sent_.clip.outside = clip != nullptr && clip->GetClipRegion() == kClipOutside ? 1 : 0;
  sent_.clip.rects.clear();
  if (clip != nullptr && clip->GetPath() != nullptr) {
    Pcl5eOutline outline;
    size_t points = 0;
    Pcl5eFlatten(clip->GetPath(), outline, points, 0);
    // Leaving the path out fills by the even-odd rule, as the print side
    // gives it.
    sent_.clip.rects = Pcl5eInsideBands(outline, clip->GetClipRule() == kClipEvenOdd ? 0 : 1,
                                                GPcl5eClipCell::kMostPathBands);
  }
  sent_.pendingGl2 |= GPcl5eSentState::kGl2InputWindow;
}

void GPcl5eClipCell::ClipToRectangles(GClipToRectangle* clip) {
  sent_.clip.rects.clear();
  sent_.clip.fromPath = false;
  sent_.clip.outside = clip != nullptr && clip->GetClipRegion() == kClipOutside ? 1 : 0;
  if (clip != nullptr && clip->GetCount() < 2) {
    GRect rect;
    if (clip->GetCount() == 1) clip->GetRectangle(0, rect);
    sent_.clip.kind = 1;
    sent_.clip.left = rect.left;
    sent_.clip.top = rect.top;
    sent_.clip.right = rect.right;
    sent_.clip.bottom = rect.bottom;
  } else {
    sent_.clip.kind = 2;
    if (clip != nullptr)
      sent_.clip.rects.assign(clip->Rectangles().Data(),
                                      clip->Rectangles().Data() + clip->Rectangles().Count());
  }
  sent_.pendingGl2 |= GPcl5eSentState::kGl2InputWindow;
}

void GPcl5eClipCell::ClipToRectangle(GClipToSingleRectangle* clip) {
  const GRect rect = clip != nullptr ? clip->GetRectangle() : GRect();
  sent_.clip.rects.clear();
  sent_.clip.fromPath = false;
  sent_.clip.outside = clip != nullptr && clip->GetClipRegion() == kClipOutside ? 1 : 0;
  sent_.clip.kind = 1;
  sent_.clip.left = rect.left;
  sent_.clip.top = rect.top;
  sent_.clip.right = rect.right;
  sent_.clip.bottom = rect.bottom;
  sent_.pendingGl2 |= GPcl5eSentState::kGl2InputWindow;
}

bool GPcl5eClipCell::ClipPieces(std::vector<GRect>& pieces) const {
  pieces.clear();
  std::vector<GRect> rects;
  // A path that covers nothing leaves nothing visible (or, left out, all).
  if (sent_.clip.kind == 2 && (!sent_.clip.rects.empty() || sent_.clip.fromPath))
    rects = sent_.clip.rects;
  else if (sent_.clip.kind == 1 && sent_.clip.outside != 0)
    rects.emplace_back(sent_.clip.left, sent_.clip.top, sent_.clip.right,
                       sent_.clip.bottom);
  else
    return false;
  // An outside clip leaves what of the imageable area (in the page's
  // units, the page's transform undone) its rectangles do not cover.
  const GShortPoint extent = *context_.page.Media().GetImageableExtent();
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  sent_.transform.FromTextPoint(0, 0, x0, y0);
  sent_.transform.FromTextPoint(extent.x, extent.y, x1, y1);
  const auto clamp16 = [](double v) { return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0)); };
  const GRect universe(clamp16(std::floor(std::min(x0, x1))), clamp16(std::floor(std::min(y0, y1))),
                       clamp16(std::ceil(std::max(x0, x1))), clamp16(std::ceil(std::max(y0, y1))));
  pieces = Pcl5eVisibleClipPieces(rects, sent_.clip.outside != 0, universe);
  return true;
}

size_t GPcl5eClipCell::MostClipReplays(size_t most) const {
  return sent_.clip.fromPath ? SIZE_MAX : most;
}

bool GPcl5eClipCell::ClipRectangle(GRect& rect, bool insideOnly) const {
  if (sent_.clip.kind != 1 || (insideOnly && sent_.clip.outside != 0)) return false;
  rect = GRect(sent_.clip.left, sent_.clip.top, sent_.clip.right, sent_.clip.bottom);
  return true;
}

bool GPcl5eClipCell::WindowInForce() const { return sent_.clipKind == 1; }

// ---- The input window ----

void GPcl5eClipCell::SendClipWindow() {
  if (sent_.clip.kind == 1)
    SetWindow(GRect(sent_.clip.left, sent_.clip.top, sent_.clip.right, sent_.clip.bottom));
  else
    context_.output.Emit("IW");
  sent_.clipKind = sent_.clip.kind;
}

void GPcl5eClipCell::SetWindow(const GRect& window) {
  int16_t right = window.right;
  const GMedia& media = context_.page.Media();
  const int x0 = media.GetImageableOrigin()->x;
  const int e = media.GetImageableExtent()->x;
  if (context_.job.EdgeToEdge() && e <= right && right <= x0 + e && x0 + e <= media.GetSize()->x - x0)
    right = static_cast<int16_t>(x0 + e);
  // The printer's window holds its corners and the dots that touch its
  // edges: one dot more on every side than the corners name. The clip
  // holds its left and top edges and stops before its right and bottom
  // ones, so the corners are its first dots plus one and its last dots
  // less one; otherwise figures and labels that the clip cuts would ink a
  // line of dots along each of its edges.
  const int32_t left = window.left + 1, top = window.top + 1;
  const int32_t last = std::max<int32_t>(left, right - 2), bottom = std::max<int32_t>(top, window.bottom - 2);
  context_.output.Emit("IW%fC%A0,%fD%A0,%fE%A0,%fF%A0", 0, 0, left, top, last, bottom);
}

void GPcl5eClipCell::RestoreClipWindow() {
  SendClipWindow();
  sent_.pendingGl2 &= ~GPcl5eSentState::kGl2InputWindow;
}

void GPcl5eClipCell::OpenWindow(bool settlesNone) {
  if (sent_.clipKind != 1) return;
  context_.output.Emit("IW");
  sent_.clipKind = 0;
  if (sent_.clip.kind == 1)
    sent_.pendingGl2 |= GPcl5eSentState::kGl2InputWindow;
  else if (settlesNone)
    sent_.pendingGl2 &= ~GPcl5eSentState::kGl2InputWindow;
}
