// GCheetah's drawing: paths and shapes as PCL XL path operators, the
// compact relative encoding of polylines and Bezier curves, scan lines,
// clips, pens, brushes, raster operations and the page transform.
#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/GBrush.h"
#include "graphics/GCap.h"
#include "graphics/GClip.h"
#include "graphics/GFillMode.h"
#include "graphics/GPaint.h"
#include "graphics/GPathGraphic.h"
#include "graphics/GPen.h"
#include "graphics/GShapeGraphic.h"
#include "graphics/GTransformAttribute.h"
#include "model/GColorAttributes.h"
#include "model/GConfiguration.h"
#include "pdl/GDashPattern.h"
#include "pdl/XLOperators.h"
#include "pdl/cheetah.h"

namespace {

// VendorUnique extensions of the colour map and the halftone.
constexpr uint32_t kVUColorMap = 0x71761001;
constexpr uint32_t kVUHalftone = 0x71761002;
constexpr uint8_t kDrawOpVendorUnique = 0x46;
constexpr uint8_t kDrawAttrVUExtension = 0x91;
constexpr uint8_t kDrawAttrVUAttr1 = 0x93;

// Point types of the relative point lists.
constexpr uint8_t kPointsAsBytes = 1;
constexpr uint8_t kPointsAsWords = 3;
// Items of one run operator at most, so that its point count fits 16 bits.
constexpr size_t kMaxRunItems = 16000;

GShapeGraphic* ShapeOf(GGraphic* graphic) { return dynamic_cast<GShapeGraphic*>(graphic); }

bool SmallDelta(int16_t d) { return d >= -127 && d <= 127; }

// Writes a drawing setting only when the printer does not hold its value
// (held, -1 where unknown), and remembers the value sent.
template <typename Held, typename Value>
void SendChanged(XLStream* stream, Held& held, Value value, void (*write)(XLStream*, Value)) {
  if (held == value) return;
  write(stream, value);
  held = value;
}

// VendorUnique with the extension and VUAttr1 only.
void VendorByte(XLStream* s, uint32_t extension, uint8_t value) {
  XLWriteUInt32(s, extension);
  XLWriteAttributeId(s, kDrawAttrVUExtension);
  XLWriteUByte(s, value);
  XLWriteAttributeId(s, kDrawAttrVUAttr1);
  XLWriteOperator(s, kDrawOpVendorUnique);
}

}  // namespace

// ---- Paths ----

void GCheetah::OpenPath() {
  if (pathDepth_ <= 0) XLNewPath(S());
}

void GCheetah::Paint() {
  const bool solidish = SourceIsSolidOrTransparentPattern(brushSource_) ||
                        (brushSource_ == kSourceNone && SourceIsSolidOrTransparentPattern(penSource_));
  if (solidish && transparency_ == 1) {
    XLSetPatternTxMode(S(), 0);
    XLSetSourceTxMode(S(), 0);
    XLPaintPath(S());
    XLSetPatternTxMode(S(), 1);
    XLSetSourceTxMode(S(), 1);
  } else {
    XLPaintPath(S());
  }
}

void GCheetah::ClosePath() {
  if (pathDepth_ <= 0) Paint();
}

// Cuts the items (deltasPerItem (dx, dy) pairs each) into runs of small
// deltas written as signed bytes and runs of larger ones written as words:
// a streak of small items goes into a byte run of its own once it is long
// enough to pay for the extra operator.
void GCheetah::WriteRelativeRuns(const std::vector<int16_t>& deltas, uint32_t deltasPerItem, bool bezier) {
  const size_t itemValues = static_cast<size_t>(deltasPerItem) * 2;
  const size_t items = itemValues != 0 ? deltas.size() / itemValues : 0;
  if (items == 0) return;
  const size_t threshold = bezier ? 2 : 6;
  auto isSmall = [&](size_t item) {
    for (size_t k = 0; k < itemValues; ++k)
      if (!SmallDelta(deltas[item * itemValues + k])) return false;
    return true;
  };
  auto write = [&](size_t first, size_t end, bool bytes) {
    while (first < end) {
      const size_t count = std::min(end - first, kMaxRunItems);
      const uint16_t points = static_cast<uint16_t>(count * deltasPerItem);
      if (bezier) {
        XLBezierRelPathPoints(S(), points, bytes ? kPointsAsBytes : kPointsAsWords);
      } else {
        XLLineRelPathPoints(S(), points, bytes ? kPointsAsBytes : kPointsAsWords);
      }
      const int16_t* values = deltas.data() + first * itemValues;
      const size_t valueCount = count * itemValues;
      XLWriteEmbeddedLength(S(), static_cast<uint32_t>(valueCount * (bytes ? 1 : 2)));
      for (size_t k = 0; k < valueCount; ++k) {
        if (bytes) {
          XLWriteRawByte(S(), static_cast<uint8_t>(static_cast<int8_t>(values[k])));
        } else {
          XLWriteRawUInt16(S(), static_cast<uint16_t>(values[k]));
        }
      }
      first += count;
    }
  };
  size_t runStart = 0;
  bool byteRun = false;
  bool streak = false;
  size_t streakStart = 0;
  for (size_t i = 0; i < items; ++i) {
    const bool small = isSmall(i);
    if (byteRun) {
      if (!small) {
        write(runStart, i, true);
        runStart = i;
        byteRun = false;
        streak = false;
      }
      continue;
    }
    if (!small) {
      streak = false;
      continue;
    }
    if (!streak) {
      streak = true;
      streakStart = i;
    }
    if (i - streakStart + 1 >= threshold) {
      write(runStart, streakStart, false);
      runStart = streakStart;
      byteRun = true;
      streak = false;
    }
  }
  const bool onlyOneStreak = !byteRun && streak && streakStart == 0 && runStart == 0;
  write(runStart, items, byteRun || onlyOneStreak);
}

// The points relative to the current point and then to each other; the
// current point becomes the last point.
void GCheetah::DrawRelativePoints(const GShortPoint* points, uint32_t count) {
  std::vector<int16_t> deltas;
  deltas.reserve(static_cast<size_t>(count) * 2);
  int16_t x = currentX_;
  int16_t y = currentY_;
  for (uint32_t i = 0; i < count; ++i) {
    deltas.push_back(static_cast<int16_t>(points[i].x - x));
    deltas.push_back(static_cast<int16_t>(points[i].y - y));
    x = points[i].x;
    y = points[i].y;
  }
  WriteRelativeRuns(deltas, 1, false);
  currentX_ = x;
  currentY_ = y;
}

int16_t GCheetah::DrawArc(GGraphic* graphic) {
  GShapeGraphic* shape = ShapeOf(graphic);
  if (shape == nullptr) return TakeWriteStatus();
  OpenPath();
  const GRect box = shape->GetBounds();
  const GShortPoint start = shape->GetStartPoint();
  const GShortPoint end = shape->GetEndPoint();
  XLArcPathS16(S(), box.left, box.top, box.right, box.bottom, start.x, start.y, end.x, end.y,
               static_cast<uint8_t>(shape->GetArcDirection() != 0 ? 1 : 0));
  ClosePath();
  // The printer's cursor ends on the ellipse at the angle of the end point.
  const float rx = static_cast<float>(box.Width()) / 2.0f;
  const float ry = static_cast<float>(box.Height()) / 2.0f;
  const float cx = static_cast<float>(box.left) + rx;
  const float cy = static_cast<float>(box.top) + ry;
  const float ex = end.x;
  const float ey = end.y;
  float degrees = 0;
  if (ex == cx) {
    degrees = ey >= cy ? 90.0f : -90.0f;
  } else {
    degrees = std::atan((ey - cy) / (ex - cx)) * 57.2958f;
    if (ex < cx) degrees += 180.0f;
  }
  if (ex == cx) {
    // Straight above or below the centre: the top or bottom of the ellipse
    // exactly (the cosine of the rounded right angle is a hair below 0 and
    // would cost the truncated x a pixel).
    currentX_ = static_cast<int16_t>(cx);
    currentY_ = static_cast<int16_t>(ey >= cy ? cy + ry : cy - ry);
  } else {
    const float radians = degrees * 0.0174533f;
    currentX_ = static_cast<int16_t>(cx + rx * std::cos(radians));
    currentY_ = static_cast<int16_t>(cy + ry * std::sin(radians));
  }
  return TakeWriteStatus();
}

// A chord or a pie: the box and its two points, the start first when the
// arc runs in direction 1, else the end first.
int16_t GCheetah::DrawBoxWithEnds(GGraphic* graphic, BoxEndsWriter write) {
  GShapeGraphic* shape = ShapeOf(graphic);
  if (shape == nullptr) return TakeWriteStatus();
  OpenPath();
  const GRect box = shape->GetBounds();
  GShortPoint a = shape->GetStartPoint();
  GShortPoint b = shape->GetEndPoint();
  if (shape->GetArcDirection() == 0) std::swap(a, b);
  write(S(), box.left, box.top, box.right, box.bottom, a.x, a.y, b.x, b.y);
  ClosePath();
  currentX_ = box.left;
  currentY_ = box.top;
  return TakeWriteStatus();
}

int16_t GCheetah::DrawChord(GGraphic* graphic) { return DrawBoxWithEnds(graphic, XLChordPathS16); }

int16_t GCheetah::DrawPie(GGraphic* graphic) { return DrawBoxWithEnds(graphic, XLPiePathS16); }

int16_t GCheetah::DrawEllipse(GGraphic* graphic) {
  GShapeGraphic* shape = ShapeOf(graphic);
  if (shape == nullptr) return TakeWriteStatus();
  OpenPath();
  const GRect box = shape->GetBounds();
  XLEllipsePathS16(S(), box.left, box.top, box.right, box.bottom);
  ClosePath();
  currentX_ = box.left;
  currentY_ = box.top;
  return TakeWriteStatus();
}

int16_t GCheetah::DrawRectangle(GGraphic* graphic) {
  GShapeGraphic* shape = ShapeOf(graphic);
  if (shape == nullptr) return TakeWriteStatus();
  OpenPath();
  const GRect box = shape->GetBounds();
  if (box.left != box.right && box.top != box.bottom) {
    if (dashedPen_) {
      // The printer's rectangle runs down its left side first; a dashed
      // outline runs from the top left corner along the top edge, as the
      // other languages draw it, so that its pattern falls alike.
      const GShortPoint corners[3] = {{box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}};
      XLSetCursorS16(S(), box.left, box.top);
      currentX_ = box.left;
      currentY_ = box.top;
      DrawRelativePoints(corners, 3);
      XLCloseSubPath(S());
    } else {
      XLRectanglePathS16(S(), box.left, box.top, box.right, box.bottom);
    }
    ClosePath();
    currentX_ = box.left;
    currentY_ = box.top;
  }
  return TakeWriteStatus();
}

int16_t GCheetah::DrawRoundRectangle(GGraphic* graphic) {
  GShapeGraphic* shape = ShapeOf(graphic);
  if (shape == nullptr) return TakeWriteStatus();
  OpenPath();
  const GRect box = shape->GetBounds();
  const GShortPoint corner = shape->GetCornerSize();
  XLRoundRectanglePathS16(S(), box.left, box.top, box.right, box.bottom, static_cast<uint16_t>(corner.x),
                          static_cast<uint16_t>(corner.y));
  ClosePath();
  currentX_ = box.left;
  currentY_ = box.top;
  return TakeWriteStatus();
}

int16_t GCheetah::DrawPath(GGraphic* graphic) {
  auto* path = dynamic_cast<GPathGraphic*>(graphic);
  if (path == nullptr) return TakeWriteStatus();
  OpenPath();
  ++pathDepth_;
  // The pieces draw themselves as segments of this path, in order.
  for (size_t i = 0; i < path->MemberCount(); ++i) {
    if (GGraphic* piece = path->MemberAt(i)) writeStatus_ = GOutputSink::Relatched(writeStatus_, piece->Dispatch(this));
  }
  --pathDepth_;
  if (pathDepth_ > 0) {
    if (path->IsClosed()) XLCloseSubPath(S());
  } else if (buildingClip_ == 0) {
    Paint();
  }
  return TakeWriteStatus();
}

int16_t GCheetah::DrawPolyBezier(GGraphic* graphic) {
  GShapeGraphic* shape = ShapeOf(graphic);
  if (shape == nullptr) return TakeWriteStatus();
  OpenPath();
  if (shape->GetBezierCount() > 0) {
    // The run's first point is its start point; the points are the
    // segments' control and end points.
    const GShortPoint first = shape->GetStartPoint();
    XLSetCursorS16(S(), first.x, first.y);
    currentX_ = first.x;
    currentY_ = first.y;
    ++pathDepth_;
    writeStatus_ = GOutputSink::Relatched(writeStatus_, DrawPolyBezierTo(graphic));
    --pathDepth_;
  }
  ClosePath();
  return TakeWriteStatus();
}

int16_t GCheetah::DrawPolyBezierTo(GGraphic* graphic) {
  GShapeGraphic* shape = ShapeOf(graphic);
  if (shape == nullptr) return TakeWriteStatus();
  const uint32_t segments = shape->GetBezierCount();
  // A segment whose control points lie on its ends is a straight line and
  // goes as one: a line delta instead of three curve deltas. A run of such
  // segments goes as lines, a run of curves as curves, each relative to
  // the end of the segment before (the current point for the first).
  int16_t x = currentX_;
  int16_t y = currentY_;
  std::vector<int16_t> deltas;
  bool straightRun = false;
  auto flush = [&] {
    if (deltas.empty()) return;
    WriteRelativeRuns(deltas, straightRun ? 1 : 3, !straightRun);
    deltas.clear();
  };
  for (uint32_t i = 0; i < segments; ++i) {
    const GShortPoint* c1 = shape->GetPoint(i * 3);
    const GShortPoint* c2 = shape->GetPoint(i * 3 + 1);
    const GShortPoint* endPoint = shape->GetPoint(i * 3 + 2);
    const bool straight = c1->x == x && c1->y == y && c2->x == endPoint->x && c2->y == endPoint->y &&
                          (endPoint->x != x || endPoint->y != y);
    if (straight != straightRun) flush();
    straightRun = straight;
    // A line: its end point; a curve: both control points and the end point.
    for (const GShortPoint* p : {c1, c2, endPoint}) {
      if (straight && p != endPoint) continue;
      deltas.push_back(static_cast<int16_t>(p->x - x));
      deltas.push_back(static_cast<int16_t>(p->y - y));
    }
    x = endPoint->x;
    y = endPoint->y;
  }
  flush();
  currentX_ = x;
  currentY_ = y;
  ClosePath();
  return TakeWriteStatus();
}

int16_t GCheetah::DrawPolyline(GGraphic* graphic) {
  GShapeGraphic* shape = ShapeOf(graphic);
  if (shape == nullptr) return TakeWriteStatus();
  OpenPath();
  if (shape->GetPointCount() > 0) {
    const GShortPoint* first = shape->GetPoint(0);
    XLSetCursorS16(S(), first->x, first->y);
    currentX_ = first->x;
    currentY_ = first->y;
    ++pathDepth_;
    writeStatus_ = GOutputSink::Relatched(writeStatus_, DrawPolylineTo(graphic));
    --pathDepth_;
  }
  ClosePath();
  return TakeWriteStatus();
}

int16_t GCheetah::DrawPolylineTo(GGraphic* graphic) {
  GShapeGraphic* shape = ShapeOf(graphic);
  if (shape == nullptr) return TakeWriteStatus();
  if (shape->GetPointCount() > 0) DrawRelativePoints(shape->GetPoint(0), shape->GetPointCount());
  ClosePath();
  return TakeWriteStatus();
}

int16_t GCheetah::DrawPolygon(GGraphic* graphic) {
  GShapeGraphic* shape = ShapeOf(graphic);
  if (shape == nullptr) return TakeWriteStatus();
  OpenPath();
  if (shape->GetPointCount() == 0) return TakeWriteStatus();
  const GShortPoint* first = shape->GetPoint(0);
  XLSetCursorS16(S(), first->x, first->y);
  currentX_ = first->x;
  currentY_ = first->y;
  DrawRelativePoints(first, shape->GetPointCount());
  XLCloseSubPath(S());
  ClosePath();
  return TakeWriteStatus();
}

int16_t GCheetah::BeginScanLines(GGraphic*) {
  inScanLines_ = 1;
  if (SourceIsSolidOrTransparentPattern(brushSource_) && transparency_ == 1) {
    XLSetPatternTxMode(S(), 0);
    XLSetSourceTxMode(S(), 0);
  }
  XLBeginScan(S());
  return TakeWriteStatus();
}

int16_t GCheetah::ScanLines(GGraphic* graphic) {
  GShapeGraphic* shape = ShapeOf(graphic);
  if (shape == nullptr || shape->GetPointCount() < 2) return TakeWriteStatus();
  const uint32_t count = shape->GetPointCount();
  // At most as many runs as the line record's 16-bit pair count holds.
  const uint32_t runs = std::min<uint32_t>(count - 1, 0xFFFF);
  const int16_t xStart = shape->GetPoint(1)->x;
  XLScanLineRelHeader(S(), static_cast<uint16_t>(shape->GetPoint(0)->y), static_cast<uint16_t>(xStart),
                      static_cast<uint16_t>(runs));
  int16_t previousEnd = xStart;
  for (uint32_t i = 1; i <= runs; ++i) {
    const GShortPoint* run = shape->GetPoint(i);
    XLWriteRawUInt16(S(), static_cast<uint16_t>(run->x - previousEnd));
    XLWriteRawUInt16(S(), static_cast<uint16_t>(run->y - run->x));
    previousEnd = run->y;
  }
  return TakeWriteStatus();
}

int16_t GCheetah::EndScanLines(GGraphic*) {
  inScanLines_ = 0;
  XLEndScan(S());
  if (SourceIsSolidOrTransparentPattern(brushSource_) && transparency_ == 1) {
    XLSetPatternTxMode(S(), 1);
    XLSetSourceTxMode(S(), 1);
  }
  return TakeWriteStatus();
}

// ---- Graphics state ----

void GCheetah::SendPenWidth(uint16_t width) { SendChanged(S(), drawn_.penWidth, width, XLSetPenWidth); }

void GCheetah::SendSolidLine() {
  if (drawn_.solidLine) return;
  XLSetLineDashSolid(S());
  drawn_.solidLine = true;
}

void GCheetah::SendLineCap(uint8_t cap) { SendChanged(S(), drawn_.lineCap, cap, XLSetLineCap); }

void GCheetah::SendLineJoin(uint8_t join) { SendChanged(S(), drawn_.lineJoin, join, XLSetLineJoin); }

void GCheetah::SendMiterLimit(uint16_t length) { SendChanged(S(), drawn_.miterLength, length, XLSetMiterLimit); }

void GCheetah::SendFillMode(uint8_t mode) { SendChanged(S(), drawn_.fillMode, mode, XLSetFillMode); }

void GCheetah::SendClipMode(uint8_t mode) { SendChanged(S(), drawn_.clipMode, mode, XLSetClipMode); }

int16_t GCheetah::SetBrush(GBrush* brush) {
  if (brush != nullptr) {
    brush->changed = 0;
    if (GPaint* paint = brush->GetPaint()) writeStatus_ = GOutputSink::Relatched(writeStatus_, paint->ApplyAsBrush(this));
  }
  return TakeWriteStatus();
}

int16_t GCheetah::SetLineCap(GCap* cap) {
  if (cap != nullptr) {
    cap->changed = 0;
    switch (cap->GetCap()) {
      case 0: SendLineCap(1); break;
      case 1: SendLineCap(2); break;
      case 2: SendLineCap(0); break;
      default: break;
    }
  }
  return TakeWriteStatus();
}

int16_t GCheetah::ClipToPage(GClipToPage* clip) {
  if (clip != nullptr) clip->changed = 0;
  if (drawn_.clip != SentDrawing::Clip::kPage) {
    XLSetClipToPage(S());
    drawn_.clip = SentDrawing::Clip::kPage;
  }
  return TakeWriteStatus();
}

// SetClipMode from the fill rule (even-odd for rule 1, non-zero winding for
// rule 0) and the region byte: 1 keeps the outside, 0 the inside.
uint8_t GCheetah::ClipModeAndRegion(int32_t rule, int32_t region) {
  if (rule == 0) SendClipMode(1);
  else if (rule == 1) SendClipMode(0);
  return region == 1 ? 1 : 0;
}

// The clip to one rectangle; the same rectangle and region again, with no
// other clip between, changes nothing.
void GCheetah::SendClipRectangle(const GRect& box, uint8_t region) {
  const int16_t corners[4] = {box.left, box.top, box.right, box.bottom};
  if (drawn_.clip == SentDrawing::Clip::kRectangle && drawn_.clipRegion == region &&
      std::equal(corners, corners + 4, drawn_.clipBox))
    return;
  XLSetClipRectangleS16(S(), box.left, box.top, box.right, box.bottom, region);
  drawn_.clip = SentDrawing::Clip::kRectangle;
  std::copy(corners, corners + 4, drawn_.clipBox);
  drawn_.clipRegion = region;
}

int16_t GCheetah::ClipToPath(GClipToPath* clip) {
  if (clip == nullptr) return TakeWriteStatus();
  clip->changed = 0;
  buildingClip_ = 1;
  clipPath_ = 1;
  const uint8_t region = ClipModeAndRegion(clip->GetClipRule(), clip->GetClipRegion());
  if (GPathGraphic* path = clip->GetPath()) writeStatus_ = GOutputSink::Relatched(writeStatus_, path->Dispatch(this));
  XLSetClipReplace(S(), region);
  drawn_.clip = SentDrawing::Clip::kUnknown;
  buildingClip_ = 0;
  return TakeWriteStatus();
}

int16_t GCheetah::ClipToRectangles(GClipToRectangle* clip) {
  if (clip == nullptr) return TakeWriteStatus();
  clip->changed = 0;
  const uint8_t region = ClipModeAndRegion(clip->GetClipRule(), clip->GetClipRegion());
  const uint32_t count = clip->GetCount();
  if (count == 1) {
    GRect r;
    clip->GetRectangle(0, r);
    SendClipRectangle(r, region);
  } else if (count > 1) {
    XLNewPath(S());
    for (uint32_t i = 0; i < count; ++i) {
      GRect r;
      clip->GetRectangle(i, r);
      XLRectanglePathS16(S(), r.left, r.top, r.right, r.bottom);
    }
    XLSetClipReplace(S(), region);
    drawn_.clip = SentDrawing::Clip::kUnknown;
  }
  return TakeWriteStatus();
}

int16_t GCheetah::ClipToRectangle(GClipToSingleRectangle* clip) {
  if (clip == nullptr) return TakeWriteStatus();
  clip->changed = 0;
  const uint8_t region = ClipModeAndRegion(clip->GetClipRule(), clip->GetClipRegion());
  SendClipRectangle(clip->GetRectangle(), region);
  return TakeWriteStatus();
}

int16_t GCheetah::SetColorMap(GColorMap* colorMap) {
  if (colorMap != nullptr) {
    colorMap->changed = 0;
    VendorByte(S(), kVUColorMap,
               static_cast<uint8_t>(colorMap->GetDeviceValue(GCountedPtr(GetConfiguration()))));
  }
  return TakeWriteStatus();
}

int16_t GCheetah::SetHalftone(GHalftone* halftone) {
  if (halftone != nullptr) {
    halftone->changed = 0;
    VendorByte(S(), kVUHalftone,
               static_cast<uint8_t>(halftone->GetDeviceValue(GCountedPtr(GetConfiguration()))));
  }
  return TakeWriteStatus();
}

int16_t GCheetah::SetDashedPen(GDashedPen* pen) {
  if (pen == nullptr) return TakeWriteStatus();
  pen->changed = 0;
  const GDashPattern pattern(pen);
  // The offset is an unsigned 16-bit attribute: a phase past it (a long
  // pattern run from a negative offset) is brought within it by starting
  // the lengths at a later dash.
  int32_t phase = 0;
  std::vector<uint16_t> dashes;
  for (int32_t length : pattern.LengthsWithPhaseAtMost(0xFFFF, &phase)) dashes.push_back(static_cast<uint16_t>(length));
  dashedPen_ = !pattern.Solid();
  if (dashedPen_) {
    XLSetLineDashOffset(S(), dashes.data(), static_cast<uint32_t>(dashes.size()), static_cast<uint16_t>(phase));
    drawn_.solidLine = false;
  } else {
    SendSolidLine();
  }
  SendPenWidth(static_cast<uint16_t>(pen->GetWidth()));
  if (GPaint* paint = pen->GetPaint()) writeStatus_ = GOutputSink::Relatched(writeStatus_, paint->ApplyAsPen(this));
  return TakeWriteStatus();
}

int16_t GCheetah::SetFillMode(GFillMode* fillMode) {
  if (fillMode != nullptr) {
    fillMode->changed = 0;
    if (fillMode->GetMode() == 0) SendFillMode(1);
    else if (fillMode->GetMode() == 1) SendFillMode(0);
  }
  return TakeWriteStatus();
}

int16_t GCheetah::SetLineJoin(GJoint* joint) {
  if (joint != nullptr) {
    joint->changed = 0;
    const int32_t join = joint->GetJoin();
    if (join >= 0 && join <= 3) SendLineJoin(static_cast<uint8_t>(join));
  }
  return TakeWriteStatus();
}

int16_t GCheetah::SetMiterJoin(GMiterJoint* joint) {
  if (joint != nullptr) {
    joint->changed = 0;
    const float limit = joint->GetMiterLimit();
    // Truncated into the 16-bit range; a negative or unreadable limit is 0.
    const uint16_t length = !(limit > 0) ? 0 : limit >= 65535.0f ? 65535 : static_cast<uint16_t>(limit);
    SendMiterLimit(length);
    SendLineJoin(0);
  }
  return TakeWriteStatus();
}

int16_t GCheetah::SetNoBrush(GNoBrush* brush) {
  if (brush != nullptr) brush->changed = 0;
  brushSource_ = kSourceNone;
  SendSource(false, SentSource::Null());
  return TakeWriteStatus();
}

int16_t GCheetah::SetNoPen(GNoPen* pen) {
  if (pen != nullptr) pen->changed = 0;
  penSource_ = kSourceNone;
  SendSource(true, SentSource::Null());
  return TakeWriteStatus();
}

int16_t GCheetah::SetPen(GPen* pen) {
  if (pen == nullptr) return TakeWriteStatus();
  pen->changed = 0;
  dashedPen_ = false;
  SendSolidLine();
  SendPenWidth(static_cast<uint16_t>(pen->GetWidth()));
  if (GPaint* paint = pen->GetPaint()) writeStatus_ = GOutputSink::Relatched(writeStatus_, paint->ApplyAsPen(this));
  return TakeWriteStatus();
}

int16_t GCheetah::SetRasterOperation(GRasterOperation* operation) {
  if (operation == nullptr) return TakeWriteStatus();
  operation->changed = 0;
  const uint16_t code = operation->GetCode();
  if (operation->GetKind() == 0) {
    rasterOperation_ = static_cast<uint8_t>(code);
    extendedOperation_ = false;
    XLSetROP(S(), rasterOperation_);
  } else if (operation->GetKind() == 1) {
    extendedOperation_ = true;
    transparency_ = (code >> 12) == 0xA ? 1 : 0;
    XLSetPatternTxMode(S(), static_cast<uint8_t>(transparency_));
    XLSetSourceTxMode(S(), static_cast<uint8_t>(transparency_));
    rasterOperation_ = static_cast<uint8_t>(code & 0xFF);
    XLSetROP(S(), rasterOperation_);
  }
  return TakeWriteStatus();
}

int16_t GCheetah::SetTransform(GTransformAttribute* transform) {
  if (transform == nullptr || !IsInPage()) return TakeWriteStatus();
  GShortPoint offset;
  GRealPair scale;
  transform->GetOffset(offset);
  transform->GetScale(scale);
  XLSetPageDefaultCTM(S());
  XLSetPageOriginS16(S(), offset.x, offset.y);
  XLSetPageRotation(S(), transform->GetRotation());
  XLSetPageScale(S(), scale.x, scale.y);
  NotePageTransform(*transform);
  // Widths and clip boxes are sent again in the new units.
  drawn_.penWidth = -1;
  drawn_.clip = SentDrawing::Clip::kUnknown;
  transform->changed = 0;
  return TakeWriteStatus();
}
