#include "pdl/pcl5e/GPcl5eTileCover.h"

#include <algorithm>
#include <cmath>

#include "graphics/GGraphic.h"
#include "model/GMedia.h"
#include "graphics/GPathGraphic.h"
#include "graphics/GShapeGraphic.h"
#include "pdl/pcl5e/GPcl5eContext.h"
#include "pdl/pcl5e/GPcl5eDrawingState.h"
#include "pdl/pcl5e/GPcl5eOutput.h"
#include "pdl/pcl5e/GPcl5ePaths.h"
#include "pdl/pcl5e/GPcl5eRaster.h"

GPcl5eCoverage::Point GPcl5eTileCover::Device(double x, double y) const {
  // Drawing units as the GL/2 scaling places them (GPcl5ePaths::
  // SetTransform), in device dots from the imageable origin along the
  // logical page.
  if (!drawing_.Transform().Scaled()) return {x, y};
  const int rotation = drawing_.Transform().Page().rotation;
  const double c = rotation == 180 ? -1.0 : rotation == 0 ? 1.0 : 0.0;
  const double s = rotation == 90 ? 1.0 : rotation == 270 ? -1.0 : 0.0;
  const GMedia& media = context_.page.Media();
  const double ox = drawing_.Transform().Page().offsetX - media.GetImageableOrigin()->x;
  const double oy = drawing_.Transform().Page().offsetY - media.GetImageableOrigin()->y;
  const double sx = drawing_.Transform().Page().scaleX, sy = drawing_.Transform().Page().scaleY;
  return {ox + c * sx * x + s * sy * y, oy - s * sx * x + c * sy * y};
}

GRect GPcl5eTileCover::DeviceRect(const GRect& rect) const {
  const GPcl5eCoverage::Point a = Device(rect.left, rect.top), b = Device(rect.right, rect.bottom);
  const auto clamp16 = [](double v) { return static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L)); };
  return GRect(clamp16(std::min(a.x, b.x)), clamp16(std::min(a.y, b.y)), clamp16(std::max(a.x, b.x)),
               clamp16(std::max(a.y, b.y)));
}

bool GPcl5eTileCover::FiguresOf(GGraphic* graphic, std::vector<Figure>& figures,
                                std::vector<std::vector<bool>>& chords) const {
  const auto add = [&](const GShortPoint* points, uint32_t count, bool closed) {
    Figure figure;
    figure.closed = closed;
    for (uint32_t i = 0; i < count; ++i) figure.points.push_back(Device(points[i].x, points[i].y));
    figures.push_back(figure);
    chords.emplace_back(figure.points.size(), false);
  };
  if (auto* path = dynamic_cast<GPathGraphic*>(graphic)) {
    const size_t first = figures.size();
    for (size_t i = 0; i < path->MemberCount(); ++i)
      if (!FiguresOf(path->MemberAt(i), figures, chords)) return false;
    if (path->IsClosed() != 0)
      for (size_t i = first; i < figures.size(); ++i) figures[i].closed = true;
    return true;
  }
  if (auto* rectangle = dynamic_cast<GRectangleGraphic*>(graphic)) {
    const GRect r = rectangle->GetBounds();
    const GShortPoint corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    add(corners, 4, true);
    return true;
  }
  if (auto* polygon = dynamic_cast<GPolygonGraphic*>(graphic)) {
    add(polygon->GetPoint(0), polygon->GetPointCount(), true);
    return true;
  }
  if (auto* curves = dynamic_cast<GPolyBezierGraphic*>(graphic)) {
    // Each curve as chords of about 4 dots, a straight one (its control
    // points on its ends) as a line; the chords of a curve join round.
    Figure figure;
    std::vector<bool> round;
    GShortPoint from = curves->GetStartPoint();
    figure.points.push_back(Device(from.x, from.y));
    round.push_back(false);
    for (uint32_t k = 0; k < curves->GetBezierCount(); ++k) {
      const GShortPoint* p = curves->GetPoint(3 * k);
      const bool straight = p[0].x == from.x && p[0].y == from.y && p[1].x == p[2].x && p[1].y == p[2].y;
      if (!straight) {
        const GPcl5eCoverage::Point a = Device(from.x, from.y), b = Device(p[0].x, p[0].y),
                                    c = Device(p[1].x, p[1].y), d = Device(p[2].x, p[2].y);
        const double length = std::hypot(b.x - a.x, b.y - a.y) + std::hypot(c.x - b.x, c.y - b.y) +
                              std::hypot(d.x - c.x, d.y - c.y);
        const int steps = std::clamp(static_cast<int>(length / 4), 4, 512);
        for (int i = 1; i < steps; ++i) {
          const double t = static_cast<double>(i) / steps, u = 1 - t;
          figure.points.push_back({u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
                                   u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y});
          round.push_back(true);
        }
      }
      figure.points.push_back(Device(p[2].x, p[2].y));
      round.push_back(false);
      from = p[2];
    }
    figures.push_back(figure);
    chords.push_back(round);
    return true;
  }
  return false;
}

void GPcl5eTileCover::Lay(const GPcl5eRaster::Halftone& halftone, const GPcl5eCoverage& cover) {
  const GRect bounds = cover.Bounds();
  if (bounds.IsEmpty() || bounds.right <= bounds.left || bounds.bottom <= bounds.top) return;
  const int32_t w = bounds.Width(), h = bounds.Height();
  const size_t rowBytes = static_cast<size_t>(w + 7) / 8;
  std::vector<uint8_t> paints(rowBytes * h, 0), ink(rowBytes * h, 0);
  // The tile turns with the page: a dot's place in it is its place on the
  // logical page turned back.
  const int rotation = drawing_.Transform().Scaled() ? drawing_.Transform().Page().rotation : 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const int32_t dx = bounds.left + x, dy = bounds.top + y;
      if (!cover.At(dx, dy)) continue;
      const int32_t u = rotation == 90 ? -dy : rotation == 180 ? -dx : rotation == 270 ? dy : dx;
      const int32_t v = rotation == 90 ? dx : rotation == 180 ? -dy : rotation == 270 ? -dx : dy;
      const int32_t tx = ((u % halftone.width) + halftone.width) % halftone.width;
      const int32_t ty = ((v % halftone.height) + halftone.height) % halftone.height;
      const size_t at = static_cast<size_t>(ty) * halftone.rowBytes + tx / 8;
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (tx % 8));
      if ((halftone.paints[at] & bit) == 0) continue;
      const uint8_t mark = static_cast<uint8_t>(0x80 >> (x % 8));
      paints[static_cast<size_t>(y) * rowBytes + x / 8] |= mark;
      if ((halftone.ink[at] & bit) != 0) ink[static_cast<size_t>(y) * rowBytes + x / 8] |= mark;
    }
  raster_.PaintDeviceStencil(paints, bounds, true);
  if (context_.output.Status() == 0) raster_.PaintDeviceStencil(ink, bounds, false);
}

double GPcl5eTileCover::PenWidth() const {
  // The pen's band on the sheet as SetPenWidth sends it: in millimetres,
  // one 600-dpi dot added, at 24 dots a millimetre.
  const double resolution = (context_.xResolution + context_.yResolution) / 2 > 0
                                ? (context_.xResolution + context_.yResolution) / 2.0
                                : 600.0;
  const double dots = std::max(drawing_.Line().PenWidth() * 600.0 / resolution, 1.0);
  return (dots + 1) / 24.0 / 25.4 * resolution;
}

bool GPcl5eTileCover::Limit(const std::vector<Figure>& figures, double reach, GRect& limit) const {
  double left = 1e30, top = 1e30, right = -1e30, bottom = -1e30;
  for (const Figure& figure : figures)
    for (const GPcl5eCoverage::Point& p : figure.points) {
      left = std::min(left, p.x);
      top = std::min(top, p.y);
      right = std::max(right, p.x);
      bottom = std::max(bottom, p.y);
    }
  if (left > right) return false;
  // The dots the figure may cover on the sheet.
  const GShortPoint extent = *context_.page.Media().GetImageableExtent();
  const GShortPoint origin = *context_.page.Media().GetImageableOrigin();
  const GRect sheet(static_cast<int16_t>(-origin.x), static_cast<int16_t>(-origin.y),
                    static_cast<int16_t>(std::min<int32_t>(32767, extent.x + origin.x)),
                    static_cast<int16_t>(std::min<int32_t>(32767, extent.y + origin.y)));
  const auto clamp16 = [](double v) { return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0)); };
  limit = GRect(clamp16(std::floor(left - reach)), clamp16(std::floor(top - reach)), clamp16(std::ceil(right + reach)),
                clamp16(std::ceil(bottom + reach)))
              .Intersect(sheet);
  return !limit.IsEmpty() && limit.right > limit.left && limit.bottom > limit.top;
}

bool GPcl5eTileCover::Visible(std::vector<GRect>& visible) const {
  // The clip: its visible pieces, or its rectangle.
  std::vector<GRect> pieces;
  if (drawing_.Clip().ClipPieces(pieces)) {
    for (const GRect& piece : pieces) visible.push_back(DeviceRect(piece));
    return true;
  }
  if (GRect clip; drawing_.Clip().ClipRectangle(clip, true)) {
    visible.push_back(DeviceRect(clip));
    return true;
  }
  return false;
}

void GPcl5eTileCover::Dashes(const Figure& figure, const std::vector<bool>& round, std::vector<Figure>& pieces,
                             std::vector<std::vector<bool>>& piecesRound) const {
  // The line type as the printer runs it along a figure: from the pen's
  // going down, a gap of the lead-in, then the lengths from a dash, on
  // across the figure's corners (its closing side too); the lengths in
  // drawing units, in dots as the scaling stretches them.
  const std::vector<int32_t>& lengths = drawing_.Line().DashLengths();
  const double unit = drawing_.Transform().Scaled() ? std::fabs(drawing_.Transform().Page().scaleX) : 1.0;
  std::vector<GPcl5eCoverage::Point> points = figure.points;
  std::vector<bool> joins = round;
  joins.resize(points.size(), false);
  if (figure.closed && !points.empty()) {
    points.push_back(points.front());
    joins.push_back(false);
  }
  // The element of the pattern running (a dash at an even place, a gap at
  // an odd one) and how much of it is left; the lead-in goes first.
  size_t index = drawing_.Line().DashLeadIn() > 0 ? lengths.size() - 1 : 0;
  double left = (drawing_.Line().DashLeadIn() > 0 ? drawing_.Line().DashLeadIn() : lengths[0]) * unit;
  bool on = drawing_.Line().DashLeadIn() <= 0;
  const auto begin = [&](GPcl5eCoverage::Point p) {
    pieces.push_back(Figure{{p}, false});
    piecesRound.push_back({false});
  };
  if (on && !points.empty()) begin(points.front());
  for (size_t k = 0; k + 1 < points.size(); ++k) {
    const GPcl5eCoverage::Point a = points[k], b = points[k + 1];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    double at = 0;
    while (length - at > left) {
      at += left;
      const GPcl5eCoverage::Point p{a.x + (b.x - a.x) * at / length, a.y + (b.y - a.y) * at / length};
      if (on) {
        pieces.back().points.push_back(p);
        piecesRound.back().push_back(false);
      } else {
        begin(p);
      }
      index = (index + 1) % lengths.size();
      on = index % 2 == 0;
      left = lengths[index] * unit;
    }
    left -= length - at;
    if (on) {
      pieces.back().points.push_back(b);
      piecesRound.back().push_back(joins[k + 1]);
    }
  }
}

bool GPcl5eTileCover::Dashable() const {
  // A line type the cover can run: not all of no length. (Its elements
  // are dashes and gaps by their place in the pattern: where it has an odd
  // count its last dash runs on into its first.)
  const std::vector<int32_t>& lengths = drawing_.Line().DashLengths();
  int64_t sum = 0;
  for (int32_t length : lengths) {
    if (length < 0) return false;
    sum += length;
  }
  return !lengths.empty() && sum > 0;
}

void GPcl5eTileCover::StrokePen(GPcl5eCoverage& cover, const std::vector<Figure>& figures,
                                const std::vector<std::vector<bool>>& chords, double penWidth) const {
  // Each figure, or each dash along it, with the pen's ends.
  std::vector<Figure> pieces;
  std::vector<std::vector<bool>> round;
  if (drawing_.Line().Dashed()) {
    for (size_t i = 0; i < figures.size(); ++i) Dashes(figures[i], chords[i], pieces, round);
  } else {
    pieces = figures;
    round = chords;
  }
  for (size_t i = 0; i < pieces.size(); ++i)
    cover.Stroke(pieces[i], penWidth, drawing_.Line().Cap(), drawing_.Line().Join(), drawing_.Line().MiterLimit(), round[i]);
}

void GPcl5eTileCover::Draw(GGraphic* graphic, void (GPcl5ePaths::*draw)(GGraphic*)) {
  const GPatternSource* brush = drawing_.Passes().TileOverItsFigure(2);
  const GPatternSource* pen = !drawing_.Line().Dashed() || Dashable() ? drawing_.Passes().TileOverItsFigure(1) : nullptr;
  std::vector<Figure> figures;
  std::vector<std::vector<bool>> chords;
  if (base_.PathDepth() > 0 || drawing_.Operation().LeavesThePage(true) || (brush == nullptr && pen == nullptr) ||
      !FiguresOf(graphic, figures, chords)) {
    (paths_.*draw)(graphic);
    return;
  }
  // Each tile halftoned once, for the test here and for laying it.
  GPcl5eRaster::Halftone brushHalftone, penHalftone;
  if (brush != nullptr && !raster_.HalftoneWithWhite(*brush, brushHalftone)) brush = nullptr;
  if (pen != nullptr && !raster_.HalftoneWithWhite(*pen, penHalftone)) pen = nullptr;
  const double penWidth = PenWidth();
  GRect limit;
  if ((brush == nullptr && pen == nullptr) ||
      !Limit(figures, pen != nullptr ? penWidth * std::max(2, drawing_.Line().MiterLimit()) / 2 + 2 : 2, limit)) {
    (paths_.*draw)(graphic);
    return;
  }
  std::vector<GRect> visible;
  const bool clipped = Visible(visible);
  const auto cut = [&](GPcl5eCoverage& cover) {
    if (clipped) cover.KeepInside(visible);
  };
  const int32_t both = drawing_.PenAndBrush();
  if (brush != nullptr) {
    GPcl5eCoverage cover(limit);
    cover.Fill(figures, drawing_.FillRule() == 0);
    cut(cover);
    Lay(brushHalftone, cover);
  }
  // The rest of the figure in GL/2.
  const int32_t rest = both & ~(brush != nullptr ? 2 : 0) & ~(pen != nullptr ? 1 : 0);
  if (rest != 0 && context_.output.Status() == 0) {
    drawing_.DrawWith(rest, [&] { (paths_.*draw)(graphic); });
  }
  if (pen != nullptr && context_.output.Status() == 0) {
    GPcl5eCoverage cover(limit);
    StrokePen(cover, figures, chords, penWidth);
    cut(cover);
    Lay(penHalftone, cover);
  }
}
