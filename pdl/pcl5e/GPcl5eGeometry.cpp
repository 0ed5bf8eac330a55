#include "pdl/pcl5e/GPcl5eGeometry.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// sin(i degrees) x 65536, rounded, for i = 0 to 90; the last entry is
// stored as 0 and read as 65536.
const uint16_t kPcl5eSines[91] = {
    0,     1144,  2287,  3430,  4572,  5712,  6850,  7987,  9121,  10252, 11380, 12505, 13626, 14742,
    15855, 16962, 18064, 19161, 20252, 21336, 22415, 23486, 24550, 25607, 26656, 27697, 28729, 29753,
    30767, 31772, 32768, 33754, 34729, 35693, 36647, 37590, 38521, 39441, 40348, 41243, 42126, 42995,
    43852, 44695, 45525, 46341, 47143, 47930, 48703, 49461, 50203, 50931, 51643, 52339, 53020, 53684,
    54332, 54963, 55578, 56175, 56756, 57319, 57865, 58393, 58903, 59396, 59870, 60326, 60764, 61183,
    61584, 61966, 62328, 62672, 62997, 63303, 63589, 63856, 64104, 64332, 64540, 64729, 64898, 65048,
    65177, 65287, 65376, 65446, 65496, 65526, 0};

int32_t Pcl5eSineEntry(int degree) { return degree >= 90 ? 65536 : kPcl5eSines[degree]; }

}  // namespace

int32_t GPcl5eGeometry::Sine(int32_t tenths) {
  int32_t a = tenths % 3600;
  if (a < 0) a += 3600;
  const bool negative = a >= 1800;
  if (negative) a -= 1800;
  if (a > 900) a = 1800 - a;
  const int degree = a / 10;
  const int fraction = a % 10;
  int32_t value = Pcl5eSineEntry(degree);
  if (fraction != 0) value += (Pcl5eSineEntry(degree + 1) - value) * fraction / 10;
  value /= 2;
  return negative ? -value : value;
}

int32_t GPcl5eGeometry::Cosine(int32_t tenths) { return Sine(tenths + 900); }

void GPcl5eGeometry::CurvePoint(GShortPoint from, GShortPoint a, GShortPoint b, GShortPoint to, double t, double& x,
                                double& y) {
  const double u = 1 - t;
  const double wf = u * u * u, wa = 3 * u * u * t, wb = 3 * u * t * t, wt = t * t * t;
  x = wf * from.x + wa * a.x + wb * b.x + wt * to.x;
  y = wf * from.y + wa * a.y + wb * b.y + wt * to.y;
}

namespace {

using TurnPoint = std::pair<double, double>;

constexpr double kSharp = 1.0;     // radians, about 57 degrees
constexpr double kFanTurn = 0.35;  // radians, about 20 degrees
constexpr double kPiece = 0.25;    // four sixteenths: enough to hold a direction
constexpr double kNear = 8.0;

// The turn from p-q onto q-r, in radians (0 where either has no length).
double TurnAt(const TurnPoint& p, const TurnPoint& q, const TurnPoint& r) {
  const double ax = q.first - p.first, ay = q.second - p.second;
  const double bx = r.first - q.first, by = r.second - q.second;
  if (std::hypot(ax, ay) == 0 || std::hypot(bx, by) == 0) return 0.0;
  return std::atan2(ax * by - ay * bx, ax * bx + ay * by);
}

double Apart(const TurnPoint& p, const TurnPoint& q) { return std::hypot(q.first - p.first, q.second - p.second); }

// The points of the chords rounded so far, and each fan laid between the
// ends: where its turn's point stands in `out`, and the points kept
// before it.
struct RoundedChords {
  std::vector<TurnPoint> out;
  size_t kept = 2;  // the points a fan into the last chord keeps
  std::vector<std::pair<size_t, size_t>> fans;
};

// The sharp turn at path[i] into the last chord, fanned back from the
// turn's point (see RoundSharpTurns).
void FanIntoTheLastChord(const std::vector<TurnPoint>& path, size_t i, RoundedChords& r) {
  const TurnPoint& v = path[i];
  const size_t last = path.size() - 1;
  std::vector<TurnPoint> fan;
  for (;;) {
    // The chords before the turn within kNear of it are left out, but
    // not the first point, the piece along the tangent at the curve's
    // start (the first two points) or a fan laid before.
    while (r.out.size() > r.kept && Apart(r.out.back(), v) < kNear) r.out.pop_back();
    const TurnPoint from = r.out.back();
    const double angle = TurnAt(from, v, path[last]);
    const double start = std::atan2(v.second - from.second, v.first - from.first);
    const int pieces = static_cast<int>(std::ceil(std::abs(angle) / kFanTurn));
    // The fan's pieces, laid back from the turn's point.
    fan.assign(1, v);
    for (int k = pieces - 1; k >= 1; --k) {
      const double direction = start + angle * k / pieces;
      fan.emplace_back(fan.back().first - kPiece * std::cos(direction),
                       fan.back().second - kPiece * std::sin(direction));
    }
    // The piece from the points kept to the fan's first point, and the
    // joins at its ends.
    const TurnPoint& first = fan.back();
    const TurnPoint& after = fan.size() > 1 ? fan[fan.size() - 2] : path[last];
    const bool fits = Apart(from, first) == 0 ||
                      (std::abs(TurnAt(from, first, after)) <= kSharp &&
                       (r.out.size() < 2 || std::abs(TurnAt(r.out[r.out.size() - 2], from, first)) <= kSharp));
    if (fits || r.fans.empty()) break;
    r.out.resize(r.fans.back().first);
    r.kept = r.fans.back().second;
    r.fans.pop_back();
  }
  r.out.insert(r.out.end(), fan.rbegin(), fan.rend());
}

// The sharp turn at path[i] between the ends, fanned forward from the
// turn's point; the index of the point the chords go on from.
size_t FanOnward(const std::vector<TurnPoint>& path, size_t i, RoundedChords& r) {
  const TurnPoint& v = path[i];
  const size_t last = path.size() - 1;
  size_t next = i + 1;
  // The point before the end stays: it may start the piece along the
  // curve's tangent there.
  while (next + 1 < last && Apart(v, path[next]) < kNear) ++next;
  const double angle = TurnAt(r.out.back(), v, path[next]);
  const double start = std::atan2(v.second - r.out.back().second, v.first - r.out.back().first);
  r.fans.emplace_back(r.out.size(), r.kept);
  r.out.push_back(v);
  const int pieces = static_cast<int>(std::ceil(std::abs(angle) / kFanTurn));
  TurnPoint at = v;
  for (int k = 1; k < pieces; ++k) {
    const double direction = start + angle * k / pieces;
    at = TurnPoint(at.first + kPiece * std::cos(direction), at.second + kPiece * std::sin(direction));
    r.out.push_back(at);
  }
  r.kept = r.out.size();
  return next;
}

constexpr int kLoopPieces = 18;                   // a loop's pieces: each turns by 20 degrees
constexpr double kTurnReach = 4.0;                // units either side of a turn that turns back
constexpr double kBareInside = 6.0;               // units of a turn's inside left bare
constexpr double kWholeTurn = 6.283185307179586;  // radians

// The pieces of a loop laid at a turn of `turn` radians into the pen's
// own path: a closed polygon of kLoopPieces sides of kPiece that turns a
// full turn, starting (turn + one piece's turn) / 2 beyond the direction
// `in` in the turn's sense, so that it meets the chords before and after
// it by equal joins. The points after its start, the last its start.
void LayLoop(const TurnPoint& at, double in, double turn, std::vector<TurnPoint>& out) {
  const double sense = turn < 0 ? -1.0 : 1.0;
  const double step = kWholeTurn / kLoopPieces;
  TurnPoint p = at;
  for (int k = 0; k + 1 < kLoopPieces; ++k) {
    const double direction = in + sense * ((std::abs(turn) + step) / 2 + k * step);
    p = TurnPoint(p.first + kPiece * std::cos(direction), p.second + kPiece * std::sin(direction));
    out.push_back(p);
  }
  out.push_back(at);
}

}  // namespace

std::vector<std::pair<double, double>> GPcl5eGeometry::SweepRoundTightTurns(
    const std::vector<std::pair<double, double>>& path, double halfWidth) {
  // The other languages stroke a curve as pieces joined round: at a turn
  // the pen's width sweeps round its point on both sides. The printer
  // joins the chords with the pen's own join, which fills the outside of
  // each turn alone; the inside is filled by the chords on either side,
  // each a band as long as the chord. Where a curve turns back (by a
  // quarter turn or more within kTurnReach either side of a point: a cusp,
  // a fan of short pieces) those are short and the inside lies bare in
  // spokes, out to the pen's edge, each about the pen's half width times
  // the turn at a point less the chords' lengths either side of it. Where
  // one is more than kBareInside (a hundredth of an inch on a page at 600
  // dpi; a thinner pen's turns, and wider bends, leave less), a small
  // closed loop of short pieces, turning a whole turn, is laid into the
  // path at the sharpest point of the turn: its joins sweep the pen's
  // width all round that point as a round join would, and it ends where it
  // started, so that the chords after it keep their directions. (It
  // lengthens the path by a little over 4 units, by which a dash pattern
  // after it runs late.)
  const size_t n = path.size();
  if (n < 3 || halfWidth <= 0) return path;
  std::vector<double> along(n, 0.0), turn(n, 0.0);
  for (size_t i = 1; i < n; ++i) along[i] = along[i - 1] + Apart(path[i - 1], path[i]);
  for (size_t i = 1; i + 1 < n; ++i) turn[i] = TurnAt(path[i - 1], path[i], path[i + 1]);
  // The points the loops go at: the sharpest of each stretch that turns
  // back, none within kTurnReach of the one before.
  std::vector<bool> loop(n, false);
  double after = -1;  // along the path, where the last loop's reach ends
  for (size_t i = 1, first = 1, last = 1; i + 1 < n; ++i) {
    while (along[i] - along[first] > kTurnReach) ++first;
    last = std::max(last, i);
    while (last + 2 < n && along[last + 1] - along[i] <= kTurnReach) ++last;
    if (along[i] <= after) continue;
    double total = 0, bare = 0;
    size_t sharpest = i;
    for (size_t j = first; j <= last; ++j) {
      total += turn[j];
      bare = std::max(bare, halfWidth * std::abs(turn[j]) - Apart(path[j - 1], path[j]) - Apart(path[j], path[j + 1]));
      if (std::abs(turn[j]) > std::abs(turn[sharpest])) sharpest = j;
    }
    if (std::abs(total) < kWholeTurn / 4 || bare <= kBareInside || along[sharpest] <= after) continue;
    loop[sharpest] = true;
    after = along[sharpest] + kTurnReach;
    i = std::max(i, sharpest);
  }
  std::vector<TurnPoint> out{path.front()};
  for (size_t i = 1; i + 1 < n; ++i) {
    out.push_back(path[i]);
    if (loop[i])
      LayLoop(path[i], std::atan2(path[i].second - path[i - 1].second, path[i].first - path[i - 1].first), turn[i],
              out);
  }
  out.push_back(path.back());
  return out;
}

std::vector<std::pair<double, double>> GPcl5eGeometry::RoundSharpTurns(
    const std::vector<std::pair<double, double>>& path) {
  // The printer joins every two chords of a curve with the pen's join.
  // Where the curve turns back at a cusp, or in a bend far tighter than
  // its chords, two chords meet at a wide angle and a mitre juts out of
  // the turn as a spike; the other languages pass round such a turn as a
  // round join would. There the chords near the turn are left out (those
  // within kNear of its point, so that the chord after it keeps its
  // direction) and the turn goes as a fan of short pieces, each turning
  // by at most kFanTurn: their joins are too shallow to jut out, and
  // together they round the turn within about a unit of its point. A turn
  // into the last chord (the piece along the curve's tangent at its end,
  // by which the pen's join meets the next segment) is fanned the other
  // way round: the chords before it within kNear are left out and the
  // fan ends at the turn's point, so that the last chord keeps its
  // direction and its length. Where a fan laid at a turn just before
  // leaves that fan no room (the curve's chords turn sharply onto the
  // piece along the tangent and again off its start, a hook shorter
  // than the fans), the piece from the fan before to the one laid back
  // runs crosswise and its joins jut out as a spike: the fan before is
  // then left out as well, and the one turn rounded from the chords
  // before it.
  if (path.size() < 3) return path;
  RoundedChords r;
  r.out.push_back(path.front());
  const size_t last = path.size() - 1;
  for (size_t i = 1; i < last;) {
    const TurnPoint& v = path[i];
    if (Apart(r.out.back(), v) == 0 || std::abs(TurnAt(r.out.back(), v, path[i + 1])) <= kSharp) {
      if (Apart(r.out.back(), v) != 0) r.out.push_back(v);
      ++i;
      continue;
    }
    if (i + 1 == last) {
      FanIntoTheLastChord(path, i, r);
      break;
    }
    i = FanOnward(path, i, r);
  }
  r.out.push_back(path.back());
  return r.out;
}

std::vector<std::pair<double, double>> GPcl5eGeometry::CurveChords(GShortPoint from, GShortPoint a, GShortPoint b,
                                                                   GShortPoint to, double sweptHalfWidth) {
  const double reach = std::hypot(a.x - from.x, a.y - from.y) + std::hypot(b.x - a.x, b.y - a.y) +
                       std::hypot(to.x - b.x, to.y - b.y);
  const int n = static_cast<int>(std::clamp(reach / 4, 1.0, 64.0));
  std::vector<std::pair<double, double>> path{{from.x, from.y}};
  for (int i = 1; i < n; ++i) {
    double x = 0, y = 0;
    CurvePoint(from, a, b, to, static_cast<double>(i) / n, x, y);
    path.emplace_back(x, y);
  }
  path.emplace_back(to.x, to.y);
  // Sharp turns are rounded last, the pieces along the tangents in place:
  // a curve that turns back within a piece's reach of its end turns
  // sharply where the piece ends.
  const auto rounded = [&from, sweptHalfWidth](const std::vector<std::pair<double, double>>& points) {
    std::vector<std::pair<double, double>> whole{{from.x, from.y}};
    whole.insert(whole.end(), points.begin(), points.end());
    whole = SweepRoundTightTurns(RoundSharpTurns(whole), sweptHalfWidth);
    return std::vector<std::pair<double, double>>(whole.begin() + 1, whole.end());
  };
  const std::vector<std::pair<double, double>> points(path.begin() + 1, path.end());
  // The printer joins the curve to the segment before and after it by the
  // direction of its first and last chord, which on a bent curve is a few
  // degrees off the curve's tangent there, by which the other languages
  // join it: enough to tip a sharp corner's mitre past the limit to a
  // bevel, or to move its point. Each end goes instead as a piece of 4
  // units along the tangent (toward the next control point that differs
  // from the end; shorter on a short curve), long enough for its
  // direction to keep to a fraction of a degree in sixteenths of a unit;
  // the chord points within that reach of the end are left out.
  const double piece = std::min(4.0, reach / 8);
  double sx = 0, sy = 0, ex = 0, ey = 0;
  if (piece <= 0 || !CurveTangents(from, a, b, to, sx, sy, ex, ey)) return rounded(points);
  std::vector<std::pair<double, double>> ends;
  ends.emplace_back(from.x + sx * piece, from.y + sy * piece);
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const auto& [x, y] = points[i];
    if (std::hypot(x - from.x, y - from.y) > piece && std::hypot(x - to.x, y - to.y) > piece) ends.push_back(points[i]);
  }
  ends.emplace_back(to.x - ex * piece, to.y - ey * piece);
  ends.emplace_back(to.x, to.y);
  return rounded(ends);
}

bool GPcl5eGeometry::CurveTangents(GShortPoint from, GShortPoint a, GShortPoint b, GShortPoint to, double& startX,
                                   double& startY, double& endX, double& endY) {
  const auto toward = [](GShortPoint end, std::initializer_list<GShortPoint> points, double& ux, double& uy) {
    for (const GShortPoint& p : points) {
      const double length = std::hypot(p.x - end.x, p.y - end.y);
      if (length > 0) {
        ux = (p.x - end.x) / length;
        uy = (p.y - end.y) / length;
        return true;
      }
    }
    return false;
  };
  double ex = 0, ey = 0;
  if (!toward(from, {a, b, to}, startX, startY) || !toward(to, {b, a, from}, ex, ey)) return false;
  endX = -ex;
  endY = -ey;
  return true;
}

void GPcl5eGeometry::KeepMitreChoice(const Corner& corner, int32_t limit) {
  // The ratio of a mitre's length to the pen's width at a corner where
  // the figure comes in along (ux, uy) and goes on along (vx, vy):
  // 1 / sin of half the angle between the two legs.
  const auto ratio = [](double ux, double uy, double vx, double vy) {
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    if (lu == 0 || lv == 0) return 1.0;
    const double cosine = std::clamp(-(ux * vx + uy * vy) / (lu * lv), -1.0, 1.0);
    const double half = std::sqrt((1 - cosine) / 2);
    return half > 0 ? 1 / half : HUGE_VAL;
  };
  if (limit < 1 || corner.before == nullptr || corner.after == nullptr) return;
  if (!corner.moveBefore && !corner.moveAfter) return;
  const bool mitred = ratio(corner.inX, corner.inY, corner.outX, corner.outY) <= limit;
  // The printer works the ratio out again in its own arithmetic, from
  // points it holds to a fraction of a dot: the pieces keep a margin of
  // half a percent from the limit.
  const double margin = limit * 0.005;
  const auto holds = [&](const std::pair<long, long>& p, const std::pair<long, long>& q) {
    const double r = ratio(static_cast<double>(corner.at.first - p.first), static_cast<double>(corner.at.second - p.second),
                           static_cast<double>(q.first - corner.at.first), static_cast<double>(q.second - corner.at.second));
    return mitred ? r <= limit - margin : r >= limit + margin;
  };
  if (holds(*corner.before, *corner.after)) return;
  // The nearest pair of far ends (by how far their directions turn from
  // the segments' own) within a few sixteenths that keeps the choice.
  constexpr long kReach = 4;
  const double inAngle = std::atan2(corner.inY, corner.inX), outAngle = std::atan2(corner.outY, corner.outX);
  constexpr double kTurn = 6.283185307179586;  // a whole turn in radians
  const auto off = [](double a, double b) { return std::abs(std::remainder(a - b, kTurn)); };
  double best = HUGE_VAL;
  std::pair<long, long> bestBefore = *corner.before, bestAfter = *corner.after;
  const long reachBefore = corner.moveBefore ? kReach : 0, reachAfter = corner.moveAfter ? kReach : 0;
  for (long bx = -reachBefore; bx <= reachBefore; ++bx)
    for (long by = -reachBefore; by <= reachBefore; ++by) {
      const std::pair<long, long> p(corner.before->first + bx, corner.before->second + by);
      if (p == corner.at) continue;
      const double turnIn =
          off(std::atan2(static_cast<double>(corner.at.second - p.second), static_cast<double>(corner.at.first - p.first)),
              inAngle);
      for (long ax = -reachAfter; ax <= reachAfter; ++ax)
        for (long ay = -reachAfter; ay <= reachAfter; ++ay) {
          const std::pair<long, long> q(corner.after->first + ax, corner.after->second + ay);
          if (q == corner.at || !holds(p, q)) continue;
          const double turnOut = off(
              std::atan2(static_cast<double>(q.second - corner.at.second), static_cast<double>(q.first - corner.at.first)),
              outAngle);
          const double cost = turnIn * turnIn + turnOut * turnOut;
          if (cost < best) {
            best = cost;
            bestBefore = p;
            bestAfter = q;
          }
        }
    }
  *corner.before = bestBefore;
  *corner.after = bestAfter;
}

void GPcl5ePageTransform::FromTextPoint(double tx, double ty, double& x, double& y) const {
  const double dx = tx - textOffsetX, dy = ty - textOffsetY;
  switch (QuarterTurn()) {
    case 90: x = -dy / scaleX, y = dx / scaleY; break;
    case 180: x = -dx / scaleX, y = -dy / scaleY; break;
    case 270: x = dy / scaleX, y = -dx / scaleY; break;
    default: x = dx / scaleX, y = dy / scaleY; break;
  }
}
