#include "graphics/GTransformAttribute.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/GPeripheral.h"
#include "rw/RWMembers.h"

namespace {

// A coordinate as a 16-bit value: truncated toward zero; what lies beyond
// 16 bits (or is not a number) is held at the nearest end rather than
// wrapped to the other side of the page.
int16_t ToCoordinate(double value) {
  const double truncated = std::trunc(value);
  if (std::isnan(truncated)) return 0;
  if (truncated >= std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  if (truncated <= std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  return static_cast<int16_t>(truncated);
}

// A point turned as a transform of the rotation turns its drawing: a
// quarter turn takes (x, y) to (y, -x). Quarter turns are exact.
void Turn(int32_t degrees, double x, double y, double* outX, double* outY) {
  switch (GTransformAttribute::ReduceRotation(degrees)) {
    case 0: *outX = x, *outY = y; return;
    case 90: *outX = y, *outY = -x; return;
    case 180: *outX = -x, *outY = -y; return;
    case 270: *outX = -y, *outY = x; return;
    default: break;
  }
  const double radians = degrees * 3.14159265358979323846 / 180.0;
  const double c = std::cos(radians), s = std::sin(radians);
  *outX = x * c + y * s;
  *outY = -x * s + y * c;
}

}  // namespace

GTransformAttribute::GTransformAttribute() : rotation_(0), scale_(1.0f, 1.0f) {}

GTransformAttribute::GTransformAttribute(int16_t rotation, const GShortPoint& offset, const GRealPair& scale)
    : rotation_(rotation), offset_(offset), scale_(scale) {}

GTransformAttribute::GTransformAttribute(const GTransformAttribute& other) = default;
GTransformAttribute& GTransformAttribute::operator=(const GTransformAttribute& other) = default;
GTransformAttribute::~GTransformAttribute() = default;

QV_PERSISTENT_KIND_DEFINE(GTransformAttribute, GAttribute, GTransformAttributeClassId)

int GTransformAttribute::Matches(const MPersistentObject* other) const {
  if (other == this) return 1;
  auto* transform = dynamic_cast<const GTransformAttribute*>(other);
  if (transform == nullptr || transform->ClassId() != ClassId() || !GAttribute::Matches(other)) return 0;
  return transform->rotation_ == rotation_ && transform->scale_ == scale_ && transform->offset_ == offset_;
}

int16_t GTransformAttribute::ApplyTo(GPeripheral* receiver) {
  return receiver != nullptr ? receiver->SetTransform(this) : 0;
}

template <typename Archive>
void GTransformAttribute::Members(Archive& archive) {
  archive.Version(ClassVersion());
  archive(rotation_, offset_.x, offset_.y, scale_.x, scale_.y);
}

RW_STORED_MEMBERS_DEFINE(GTransformAttribute, GAttribute)

int16_t GTransformAttribute::ReduceRotation(int32_t degrees) {
  const int32_t reduced = degrees % 360;
  return static_cast<int16_t>(reduced < 0 ? reduced + 360 : reduced);
}

GTransformAttribute& ComposeTransforms(GTransformAttribute& result, const GTransformAttribute& outer,
                                       const GTransformAttribute& inner) {
  GShortPoint outerOffset, innerOffset;
  GRealPair outerScale, innerScale;
  outer.GetOffset(outerOffset);
  outer.GetScale(outerScale);
  inner.GetOffset(innerOffset);
  inner.GetScale(innerScale);
  // The inner offset goes where the outer transform takes that point: scaled
  // and turned by it, then moved by the outer offset.
  // The scaled offset is truncated toward zero before it is moved.
  double x = 0, y = 0;
  Turn(outer.GetRotation(), static_cast<float>(innerOffset.x) * outerScale.x,
       static_cast<float>(innerOffset.y) * outerScale.y, &x, &y);
  const GShortPoint offset(ToCoordinate(outerOffset.x + std::trunc(x)), ToCoordinate(outerOffset.y + std::trunc(y)));
  // An inner quarter turn lays the drawing's x along the outer y: each
  // axis of the drawing is scaled by the outer scale of the axis it lies on.
  const bool across = GTransformAttribute::ReduceRotation(inner.GetRotation()) % 180 == 90;
  const GRealPair scale(innerScale.x * (across ? outerScale.y : outerScale.x),
                        innerScale.y * (across ? outerScale.x : outerScale.y));
  const int16_t rotation = GTransformAttribute::ReduceRotation(int32_t{inner.GetRotation()} + outer.GetRotation());
  result = GTransformAttribute(rotation, offset, scale);
  return result;
}

GRect UnmapRectangle(const GTransformAttribute& transform, const GRect& rect, bool outward) {
  GShortPoint offset;
  GRealPair scale;
  transform.GetOffset(offset);
  transform.GetScale(scale);
  if (scale.x == 0.0f || scale.y == 0.0f || std::isnan(scale.x) || std::isnan(scale.y)) return rect;
  const int32_t rotation = transform.GetRotation();
  double left = 0, top = 0, right = 0, bottom = 0;
  bool first = true;
  for (const int16_t x : {rect.left, rect.right})
    for (const int16_t y : {rect.top, rect.bottom}) {
      // Moved back, turned back, then unscaled.
      double tx = 0, ty = 0;
      Turn(-rotation, static_cast<double>(x) - offset.x, static_cast<double>(y) - offset.y, &tx, &ty);
      tx /= scale.x;
      ty /= scale.y;
      left = first ? tx : std::min(left, tx);
      right = first ? tx : std::max(right, tx);
      top = first ? ty : std::min(top, ty);
      bottom = first ? ty : std::max(bottom, ty);
      first = false;
    }
  if (outward)
    return GRect(ToCoordinate(std::floor(left)), ToCoordinate(std::floor(top)), ToCoordinate(std::ceil(right)),
                 ToCoordinate(std::ceil(bottom)));
  return GRect(ToCoordinate(std::round(left)), ToCoordinate(std::round(top)), ToCoordinate(std::round(right)),
               ToCoordinate(std::round(bottom)));
}

RWCollectable* GTransformAttributeCreate() { return new GTransformAttribute; }
