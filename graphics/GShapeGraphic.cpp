/*
 * Builds the geometric figures and gives them their shared behaviour: construction, copying,
 * comparison, a bounding box and persistence. Constructors store a rectangle as known bounds, and
 * take a point list by copying an owning holder or borrowing a borrowing one. GetBounds computes
 * the box once from the points when no bounds were given and keeps it. Members reads into locals
 * and assigns only after the whole record is read. The three figure classes add only their own
 * construction and a Dispatch that hands the figure to the matching GPeripheral draw call.
 */
#include "graphics/GShapeGraphic.h"

#include <algorithm>
#include <vector>

#include "model/GPeripheral.h"
#include "rw/RWMembers.h"

// ---- GShapeGraphic ----

GShapeGraphic::GShapeGraphic()
    : GGraphic(nullptr, nullptr), arcDirection_(2), boundsValid_(0) {}

GShapeGraphic::GShapeGraphic(const GRect& rect, GState* settings, const int32_t* id)
    : GShapeGraphic(rect, 2, settings, id) {}

GShapeGraphic::GShapeGraphic(const GRect& rect, int32_t arcDirection, GState* settings, const int32_t* id)
    : GGraphic(settings, id), arcDirection_(arcDirection), boundsValid_(1), bounds_(rect) {}

GShapeGraphic::GShapeGraphic(const GPointList& points, GState* settings, const int32_t* id)
    : GGraphic(settings, id), arcDirection_(2), boundsValid_(0) {
  TakePoints(points);
}

GShapeGraphic::GShapeGraphic(const GRect& rect, const GPointList& points, GState* settings, const int32_t* id)
    : GShapeGraphic(rect, points, 2, settings, id) {}

GShapeGraphic::GShapeGraphic(const GRect& rect, const GPointList& points, int32_t arcDirection, GState* settings,
                             const int32_t* id)
    : GGraphic(settings, id), arcDirection_(arcDirection), boundsValid_(1), bounds_(rect) {
  TakePoints(points);
}

GShapeGraphic::GShapeGraphic(const GShapeGraphic& other)
    : GGraphic(other),
      arcDirection_(other.arcDirection_),
      boundsValid_(0),
      bounds_(other.bounds_),
      start_(other.start_),
      end_(other.end_),
      corner_(other.corner_) {
  // Borrowing first and then making the list owned gives the copy a list of its own only when the
  // source owned its points. A borrowed list stays shared with whatever owns it.
  points_.BorrowFrom(other.points_);
  if (other.points_.Owns() != 0) points_.MakeOwned();
}

GShapeGraphic::~GShapeGraphic() = default;

QV_PERSISTENT_ID_DEFINE(GShapeGraphic, GGraphic, GShapeGraphicClassId)

// An owning holder is copied; a borrowing one is borrowed in turn. When the
// copy cannot be had the points are borrowed, as PinResources leaves them.
void GShapeGraphic::TakePoints(const GPointList& points) {
  if (points.Owns() == 0 || !points_.CopyFrom(points)) points_.BorrowFrom(points);
}

int GShapeGraphic::Matches(const MPersistentObject* other) const {
  if (other == this) return 1;
  auto* shape = dynamic_cast<const GShapeGraphic*>(other);
  // The class-id check keeps a rectangle from matching a polygon with the same fields, since the
  // dynamic_cast accepts any shape subclass.
  if (shape == nullptr || shape->ClassId() != ClassId() || !GGraphic::Matches(other)) return 0;
  // Bounds count only when both sides know them, so a shape whose bounds were never computed
  // matches regardless of bounds.
  if (boundsValid_ != 0 && shape->boundsValid_ != 0 && !bounds_.Equals(shape->bounds_)) return 0;
  if (arcDirection_ != shape->arcDirection_ || start_ != shape->start_ || end_ != shape->end_ ||
      corner_ != shape->corner_ || points_.Count() != shape->points_.Count())
    return 0;
  // The counts are already equal here, so std::equal reads the same number of points from both
  // lists.
  return std::equal(points_.Data(), points_.Data() + points_.Count(), shape->points_.Data()) ? 1 : 0;
}

void GShapeGraphic::PinResources() { points_.MakeOwned(); }

GRect GShapeGraphic::GetBounds() {
  if (boundsValid_ != 0) return bounds_;
  // The box is seeded at the start point. For example, start (0, 0) with points (5, 2) and (-3, 7)
  // gives left -3, top 0, right 5, bottom 7. With fewer than two points, bounds_ is left as it
  // was: default, or copied from the source of a copy.
  if (points_.Count() > 1) {
    GRect box(start_.x, start_.y, start_.x, start_.y);
    for (uint32_t i = 0; i < points_.Count(); ++i) {
      const GShortPoint& p = points_.Data()[i];
      box.left = std::min(box.left, p.x);
      box.right = std::max(box.right, p.x);
      box.top = std::min(box.top, p.y);
      box.bottom = std::max(box.bottom, p.y);
    }
    bounds_ = box;
  }
  // The box is marked known even when it was not recomputed. Later changes to the points through
  // Points() do not update it.
  boundsValid_ = 1;
  return bounds_;
}

// ---- Persistence ----

namespace {
// One point of a shape's stored run: x, then y.
template <typename Archive>
void StorePoint(Archive& archive, GShortPoint& point) {
  archive(point.x, point.y);
}
}  // namespace

// The points are read one by one, so a damaged count allocates no more than
// the input holds; every field is taken only when the whole part was read.
template <typename Archive>
void GShapeGraphic::Members(Archive& archive) {
  // The version is the first field of this part, ahead of the arc direction.
  archive.Version(ClassVersion());
  if constexpr (Archive::kReading) {
    int32_t arcDirection = 0;
    archive(arcDirection);
    std::vector<GShortPoint> read;
    rwm::ReadCounted(archive, read, StorePoint<Archive>);
    int32_t boundsValid = 0;
    GRect bounds;
    GShortPoint start, end, corner;
    archive(boundsValid, bounds.left, bounds.top, bounds.right, bounds.bottom, start.x, start.y, end.x, end.y,
            corner.x, corner.y);
    // On a failed read, nothing is assigned and the object keeps its previous fields and points.
    if (!archive.Ok()) return;
    // An empty run gives a null array with count 0. In either case the holder is reset as the
    // owner of the new array.
    GShortPoint* points = read.empty() ? nullptr : new GShortPoint[read.size()];
    std::copy(read.begin(), read.end(), points);
    points_.Reset(points, static_cast<uint32_t>(read.size()), true);
    arcDirection_ = arcDirection;
    boundsValid_ = boundsValid;
    bounds_ = bounds;
    start_ = start;
    end_ = end;
    corner_ = corner;
  } else {
    // The field order here must stay in step with the reading branch above.
    archive(arcDirection_);
    rwm::WriteCounted(archive, points_.Data(), points_.Count(), StorePoint<Archive>);
    archive(boundsValid_, bounds_.left, bounds_.top, bounds_.right, bounds_.bottom, start_.x, start_.y, end_.x,
            end_.y, corner_.x, corner_.y);
  }
}

RW_STORED_MEMBERS_DEFINE(GShapeGraphic, GGraphic)

// ---- GRectangleGraphic ----

GRectangleGraphic::GRectangleGraphic() = default;
GRectangleGraphic::GRectangleGraphic(const GRect& rect, GState* settings, const int32_t* id)
    : GShapeGraphic(rect, settings, id) {}
GRectangleGraphic::GRectangleGraphic(const GRectangleGraphic& other) = default;
GRectangleGraphic::~GRectangleGraphic() = default;

QV_PERSISTENT_KIND_DEFINE(GRectangleGraphic, GShapeGraphic, GRectangleGraphicClassId)

int GRectangleGraphic::Matches(const MPersistentObject* other) const { return GShapeGraphic::Matches(other); }

int16_t GRectangleGraphic::Dispatch(GPeripheral* peripheral) {
  // With no peripheral, nothing is drawn and kNoReceiver is the result.
  return peripheral != nullptr ? peripheral->DrawRectangle(this) : kNoReceiver;
}

template <typename Archive>
void GRectangleGraphic::Members(Archive& archive) {
  archive.AnyVersion(ClassVersion());
}

RW_STORED_MEMBERS_DEFINE(GRectangleGraphic, GShapeGraphic)

// ---- GPolygonGraphic ----

GPolygonGraphic::GPolygonGraphic() = default;

GPolygonGraphic::GPolygonGraphic(const GPointList& points, GState* settings, const int32_t* id)
    : GShapeGraphic(points, settings, id) {
  // An empty list has nothing to close.
  const uint32_t n = GetPointCount();
  // A single point equals itself, so it is never doubled.
  if (n == 0) return;
  const GShortPoint* p = GetPointList().Data();
  if (p[0] == p[n - 1]) return;
  // The first point again at the end, so that the outline starts where
  // the caller's does (a dashed pen's pattern starts there) and comes back
  // to it.
  auto* closed = new GShortPoint[n + 1];
  std::copy(p, p + n, closed);
  closed[n] = p[0];
  Points().Reset(closed, n + 1, true);
}

GPolygonGraphic::GPolygonGraphic(const GPolygonGraphic& other) = default;
GPolygonGraphic::~GPolygonGraphic() = default;

QV_PERSISTENT_KIND_DEFINE(GPolygonGraphic, GShapeGraphic, GPolygonGraphicClassId)

int GPolygonGraphic::Matches(const MPersistentObject* other) const { return GShapeGraphic::Matches(other); }

int16_t GPolygonGraphic::Dispatch(GPeripheral* peripheral) {
  return peripheral != nullptr ? peripheral->DrawPolygon(this) : kNoReceiver;
}

template <typename Archive>
void GPolygonGraphic::Members(Archive& archive) {
  archive.AnyVersion(ClassVersion());
}

RW_STORED_MEMBERS_DEFINE(GPolygonGraphic, GShapeGraphic)

// ---- GPolyBezierGraphic ----

GPolyBezierGraphic::GPolyBezierGraphic() = default;

GPolyBezierGraphic::GPolyBezierGraphic(const GPointList& points, GState* settings, const int32_t* id)
    : GShapeGraphic(points, settings, id) {
  if (GetPointCount() == 0) return;
  // Example: seven points give start = point 0 and six remaining points, which GetBezierCount
  // counts as two segments.
  SetStartPoint(*GetPoint(0));
  Points().DropFirst();
}

GPolyBezierGraphic::GPolyBezierGraphic(const GPolyBezierGraphic& other) = default;
GPolyBezierGraphic::~GPolyBezierGraphic() = default;

QV_PERSISTENT_KIND_DEFINE(GPolyBezierGraphic, GShapeGraphic, GPolyBezierGraphicClassId)

int GPolyBezierGraphic::Matches(const MPersistentObject* other) const { return GShapeGraphic::Matches(other); }

int16_t GPolyBezierGraphic::Dispatch(GPeripheral* peripheral) {
  return peripheral != nullptr ? peripheral->DrawPolyBezier(this) : kNoReceiver;
}

template <typename Archive>
void GPolyBezierGraphic::Members(Archive& archive) {
  // The flag is not in the stored body, so it is cleared first; an object being read into would
  // otherwise keep its old mode.
  if constexpr (Archive::kReading) polygonMode_ = 0;
  archive.AnyVersion(ClassVersion());
}

RW_STORED_MEMBERS_DEFINE(GPolyBezierGraphic, GShapeGraphic)

RWCollectable* GRectangleGraphicCreate() { return new GRectangleGraphic; }
// Like the rectangle factory, these return default-constructed figures: no points, bounds not
// known, arc direction 2.
RWCollectable* GPolygonGraphicCreate() { return new GPolygonGraphic; }
RWCollectable* GPolyBezierGraphicCreate() { return new GPolyBezierGraphic; }
