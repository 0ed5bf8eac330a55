// The PostScript generator's drawing: shapes and paths as the short
// operators of the standard procset (integers in device units, the device
// transform mapping them onto the page), scan-line spans, clips, pens,
// brushes, colours, raster operations and the page transform.
#include <cmath>
#include <vector>

#include "graphics/GBrush.h"
#include "graphics/GCap.h"
#include "graphics/GClip.h"
#include "graphics/GColor.h"
#include "graphics/GFillMode.h"
#include "graphics/GGrayConversion.h"
#include "graphics/GPaint.h"
#include "graphics/GPathGraphic.h"
#include "graphics/GPen.h"
#include "graphics/GShapeGraphic.h"
#include "graphics/GTransformAttribute.h"
#include "model/GFeatureIds.h"
#include "model/GColorAttributes.h"
#include "model/GEnumAttribute.h"
#include "model/GRangeAttribute.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "pdl/GDashPattern.h"
#include "pdl/GPostScript.h"
#include "printpath/GJobContext.h"

namespace {

// The graphic as a shape, or null for any other kind; every caller then writes nothing and only
// answers the sink status.
GShapeGraphic* PsShapeOf(GGraphic* graphic) { return dynamic_cast<GShapeGraphic*>(graphic); }

// The paint's colour as red, green and blue; black without one.
void PsRgbOf(GColorPaint* paint, uint8_t rgb[3]) {
  // Zeroed first, so a paint without a colour, or a colour whose conversion answers null, comes
  // out as black (0, 0, 0).
  rgb[0] = rgb[1] = rgb[2] = 0;
  GColor* color = paint != nullptr ? paint->GetColor() : nullptr;
  GRGBColor converted;
  if (color != nullptr && color->GetRGBColor(&converted) != nullptr) {
    rgb[0] = converted.GetRed();
    rgb[1] = converted.GetGreen();
    rgb[2] = converted.GetBlue();
  }
}

}  // namespace

uint8_t GPostScript::GrayOf(uint8_t red, uint8_t green, uint8_t blue) const {
  // The render instance's conversion, as every generator of the job grays
  // colours; without one the luminance.
  return GrayByte(GJobContext::GrayFunctionOf(jobContext_), red, green, blue);
}

// ---- Shapes ----

void GPostScript::BeginShape() {
  // At path depth 0 the shape is bracketed by "O" here and "P" in EndShape; inside a path or
  // polyline (depth above 0) neither is written, so the pieces add to the one open path.
  EnsureStreamStarted(1);
  if (pathDepth_ <= 0) writer_->WriteOperator("O", false);
}

void GPostScript::EndShape() {
  if (pathDepth_ <= 0) writer_->WriteOperator("P", true);
}

void GPostScript::WritePoint(const GShortPoint& p) {
  // x first, then y, as two integers in device units.
  writer_->WriteInteger(p.x);
  writer_->WriteInteger(p.y);
}

void GPostScript::PlaceAt(const GShortPoint& p, bool lineEnd) {
  // "Q" would draw a line to the point while a path without a pen is open
  // (its MOVE is 0 then), and fail without a current point after a clip.
  WritePoint(p);
  // The flag is passed on to the writer as the line end after "moveto".
  writer_->WriteOperator("moveto", lineEnd);
}

void GPostScript::WriteBox(const GRect& box) {
  // Edges in the order left, top, right, bottom, then "b"; each caller follows this with its own
  // shape operator.
  writer_->WriteInteger(box.left);
  writer_->WriteInteger(box.top);
  writer_->WriteInteger(box.right);
  writer_->WriteInteger(box.bottom);
  writer_->WriteOperator("b", false);
}

// Shared by arc ("A"), chord ("C") and pie ("AA"). With ordered set and direction 0, the start and
// end points are swapped: a chord from (10, 0) to (0, 10) goes out as "0 10 10 0". Only the closed
// shapes (chord and pie) move the current point, to the box's top-left corner.
int16_t GPostScript::DrawArcShape(GGraphic* graphic, const char* op, bool ordered) {
  GShapeGraphic* shape = PsShapeOf(graphic);
  if (shape == nullptr) return static_cast<int16_t>(TakeStatus());
  BeginShape();
  // Any non-zero arc direction is written as 1.
  const int32_t direction = shape->GetArcDirection() != 0 ? 1 : 0;
  writer_->WriteInteger(direction);
  writer_->WriteOperator("a", false);
  GShortPoint a = shape->GetStartPoint();
  GShortPoint b = shape->GetEndPoint();
  if (ordered && direction == 0) std::swap(a, b);
  WritePoint(a);
  WritePoint(b);
  const GRect box = shape->GetBounds();
  WriteBox(box);
  writer_->WriteOperator(op, true);
  EndShape();
  if (ordered) {
    sentState_.currentX = box.left;
    sentState_.currentY = box.top;
  }
  // TakeStatus answers the sink status and clears it, so each call reports only the failures since
  // the last take.
  return static_cast<int16_t>(TakeStatus());
}

int16_t GPostScript::DrawArc(GGraphic* graphic) { return DrawArcShape(graphic, "A", false); }
int16_t GPostScript::DrawChord(GGraphic* graphic) { return DrawArcShape(graphic, "C", true); }
int16_t GPostScript::DrawPie(GGraphic* graphic) { return DrawArcShape(graphic, "AA", true); }

// The box, then "D"; the current point becomes the box's top-left corner.
int16_t GPostScript::DrawEllipse(GGraphic* graphic) {
  GShapeGraphic* shape = PsShapeOf(graphic);
  if (shape == nullptr) return static_cast<int16_t>(TakeStatus());
  BeginShape();
  const GRect box = shape->GetBounds();
  WriteBox(box);
  writer_->WriteOperator("D", true);
  EndShape();
  sentState_.currentX = box.left;
  sentState_.currentY = box.top;
  return static_cast<int16_t>(TakeStatus());
}

// Width, height, left, top: a box from (10, 20) to (110, 70) goes out as "100 50 10 20". "B" draws
// on its own; inside a path "BP" adds it to the open path with no bracket.
int16_t GPostScript::DrawRectangle(GGraphic* graphic) {
  GShapeGraphic* shape = PsShapeOf(graphic);
  if (shape == nullptr) return static_cast<int16_t>(TakeStatus());
  EnsureStreamStarted(1);
  const GRect box = shape->GetBounds();
  writer_->WriteInteger(box.right - box.left);
  writer_->WriteInteger(box.bottom - box.top);
  writer_->WriteInteger(box.left);
  writer_->WriteInteger(box.top);
  writer_->WriteOperator(pathDepth_ <= 0 ? "B" : "BP", true);
  sentState_.currentX = box.left;
  sentState_.currentY = box.top;
  return static_cast<int16_t>(TakeStatus());
}

// The box, then the corner size written as an x y pair, then "d" and "AB".
int16_t GPostScript::DrawRoundRectangle(GGraphic* graphic) {
  GShapeGraphic* shape = PsShapeOf(graphic);
  if (shape == nullptr) return static_cast<int16_t>(TakeStatus());
  BeginShape();
  const GRect box = shape->GetBounds();
  WriteBox(box);
  WritePoint(shape->GetCornerSize());
  writer_->WriteOperator("d", false);
  writer_->WriteOperator("AB", true);
  EndShape();
  sentState_.currentX = box.left;
  sentState_.currentY = box.top;
  return static_cast<int16_t>(TakeStatus());
}

// The points as "x y" pairs, a line end after every eight.
void GPostScript::WritePoints(const GShortPoint* points, uint32_t count) {
  // A line break follows the 8th, 16th and later points and always the last: three points give one
  // break, after the third. Zero points write nothing and leave the current point alone.
  for (uint32_t i = 0; i < count; ++i) {
    WritePoint(points[i]);
    if (i % 8 == 7 || i + 1 == count) writer_->WriteText("\r\n");
  }
  if (count > 0) {
    // The last point becomes the current point, which DrawPolyBezierTo starts its runs from.
    sentState_.currentX = points[count - 1].x;
    sentState_.currentY = points[count - 1].y;
  }
}

// The first point with "Q", then the count with "c" and "M", then all points (the first again
// among them), then "N". A shape without points writes nothing.
int16_t GPostScript::DrawPolygon(GGraphic* graphic) {
  GShapeGraphic* shape = PsShapeOf(graphic);
  if (shape == nullptr || shape->GetPointCount() == 0) return static_cast<int16_t>(TakeStatus());
  BeginShape();
  const uint32_t count = shape->GetPointCount();
  WritePoint(*shape->GetPoint(0));
  writer_->WriteOperator("Q", false);
  writer_->WriteInteger(static_cast<int32_t>(count));
  writer_->WriteOperator("c", false);
  writer_->WriteOperator("M", true);
  WritePoints(shape->GetPoint(0), count);
  writer_->WriteOperator("N", false);
  EndShape();
  return static_cast<int16_t>(TakeStatus());
}

// The move to the first point is written here; DrawPolylineTo then writes the lines with the depth
// raised, so its EndShape does not close the shape early.
int16_t GPostScript::DrawPolyline(GGraphic* graphic) {
  GShapeGraphic* shape = PsShapeOf(graphic);
  if (shape == nullptr || shape->GetPointCount() == 0) return static_cast<int16_t>(TakeStatus());
  BeginShape();
  WritePoint(*shape->GetPoint(0));
  writer_->WriteOperator("Q", false);
  ++pathDepth_;
  // The nested call takes (clears) the sink status before returning it, so its result is folded
  // back into sinkStatus_ for this call's own TakeStatus.
  sinkStatus_ = GOutputSink::Relatched(sinkStatus_, DrawPolylineTo(graphic));
  --pathDepth_;
  EndShape();
  return static_cast<int16_t>(TakeStatus());
}

// Continues from the current point: the count with "c" and "M", then every point of the shape.
int16_t GPostScript::DrawPolylineTo(GGraphic* graphic) {
  GShapeGraphic* shape = PsShapeOf(graphic);
  if (shape == nullptr || shape->GetPointCount() == 0) return static_cast<int16_t>(TakeStatus());
  EnsureStreamStarted(1);
  const uint32_t count = shape->GetPointCount();
  writer_->WriteInteger(static_cast<int32_t>(count));
  writer_->WriteOperator("c", false);
  writer_->WriteOperator("M", true);
  WritePoints(shape->GetPoint(0), count);
  EndShape();
  return static_cast<int16_t>(TakeStatus());
}

// The start point with "Q" is also stored as the current point, so the runs of DrawPolyBezierTo
// start from it.
int16_t GPostScript::DrawPolyBezier(GGraphic* graphic) {
  GShapeGraphic* shape = PsShapeOf(graphic);
  if (shape == nullptr || shape->GetBezierCount() == 0) return static_cast<int16_t>(TakeStatus());
  BeginShape();
  const GShortPoint first = shape->GetStartPoint();
  WritePoint(first);
  writer_->WriteOperator("Q", false);
  sentState_.currentX = first.x;
  sentState_.currentY = first.y;
  ++pathDepth_;
  sinkStatus_ = GOutputSink::Relatched(sinkStatus_, DrawPolyBezierTo(graphic));
  --pathDepth_;
  // When the last curve ends on the start point, the current point equals it again and "N" is
  // written: start (0, 0) with a last end point (0, 0) gives "N".
  if (sentState_.currentX == first.x && sentState_.currentY == first.y) writer_->WriteOperator("N", false);
  EndShape();
  return static_cast<int16_t>(TakeStatus());
}

int16_t GPostScript::DrawPolyBezierTo(GGraphic* graphic) {
  GShapeGraphic* shape = PsShapeOf(graphic);
  if (shape == nullptr || shape->GetBezierCount() == 0) return static_cast<int16_t>(TakeStatus());
  EnsureStreamStarted(1);
  // The interpreter joins the flattened pieces of two curves with a join of
  // its own, not the pen's: straight curves go as lines, so that their
  // corners are joined (and their dashes turn them) as in the other
  // languages. Each run of lines goes as one "M", each run of curves as
  // one "BZ".
  const GShortPoint* points = shape->GetPoint(0);
  // Each curve takes three points, two control points and its end point, starting from the current
  // point.
  const GShortPoint from{sentState_.currentX, sentState_.currentY};
  ForEachCurveRun(from, points, shape->GetBezierCount(), [&](bool straight, uint32_t i, uint32_t end) {
    if (straight) {
      // A straight run writes only each curve's end point (index k * 3 + 2): straight curves 0 and
      // 1 give "2 c M", then points 2 and 5.
      writer_->WriteInteger(static_cast<int32_t>(end - i));
      writer_->WriteOperator("c", false);
      writer_->WriteOperator("M", true);
      for (uint32_t k = i; k < end; ++k) WritePoints(points + k * 3 + 2, 1);
    } else {
      // A curved run writes all three points of each curve: two curves give "6 c BZ" and six
      // points.
      writer_->WriteInteger(static_cast<int32_t>((end - i) * 3));
      writer_->WriteOperator("c", false);
      writer_->WriteOperator("BZ", true);
      WritePoints(points + i * 3, (end - i) * 3);
    }
  });
  EndShape();
  return static_cast<int16_t>(TakeStatus());
}

// The members are dispatched back into this generator with the depth raised, so their own O and P
// brackets are left out and they join one path.
int16_t GPostScript::DrawPath(GGraphic* graphic) {
  auto* path = dynamic_cast<GPathGraphic*>(graphic);
  if (path == nullptr) return static_cast<int16_t>(TakeStatus());
  EnsureStreamStarted(1);
  if (pathDepth_ <= 0) writer_->WriteOperator("O", false);
  ++pathDepth_;
  for (size_t i = 0; i < path->MemberCount(); ++i) {
    if (GGraphic* piece = path->MemberAt(i)) sinkStatus_ = GOutputSink::Relatched(sinkStatus_, piece->Dispatch(this));
  }
  --pathDepth_;
  // A nested path writes "N" only when closed. An outer path ends with "P" unless ClipToPath has
  // set clipPath_, which leaves the path open for its "e AG".
  if (pathDepth_ > 0) {
    if (path->IsClosed() != 0) writer_->WriteOperator("N", false);
  } else if (clipPath_ == 0) {
    writer_->WriteOperator("P", true);
  }
  return static_cast<int16_t>(TakeStatus());
}

// ---- Scan lines ----

int16_t GPostScript::BeginScanLines(GGraphic*) {
  EnsureStreamStarted(1);
  // Only sets the flag (after starting driver drawing); nothing else is written.
  inScanLines_ = 1;
  return static_cast<int16_t>(TakeStatus());
}

int16_t GPostScript::EndScanLines(GGraphic*) {
  EnsureStreamStarted(1);
  inScanLines_ = 0;
  return static_cast<int16_t>(TakeStatus());
}

// Point 0 gives the row (its y). Each later point is one span, with x as its start and y as its
// end.
int16_t GPostScript::ScanLines(GGraphic* graphic) {
  GShapeGraphic* shape = PsShapeOf(graphic);
  if (shape == nullptr || shape->GetPointCount() < 2) return static_cast<int16_t>(TakeStatus());
  EnsureStreamStarted(1);
  const uint32_t count = shape->GetPointCount();
  const int16_t y = shape->GetPoint(0)->y;
  const int16_t xStart = shape->GetPoint(1)->x;
  // Here the operator comes before its operands: "S", the first start x, the row and the span
  // count, then for each span the gap from the previous end and its length. Row 40 with spans (10,
  // 20) and (25, 30) gives "S 10 40 2", then "0 10" and "5 5".
  writer_->WriteOperator("S", true);
  writer_->WriteInteger(xStart);
  writer_->WriteInteger(y);
  writer_->WriteInteger(static_cast<int32_t>(count - 1));
  int16_t previousEnd = xStart;
  for (uint32_t i = 1; i < count; ++i) {
    const GShortPoint* span = shape->GetPoint(i);
    writer_->WriteInteger(static_cast<uint16_t>(span->x - previousEnd));
    writer_->WriteInteger(static_cast<uint16_t>(span->y - span->x));
    previousEnd = span->y;
    // A line break after every eighth span and once at the end.
    if (i % 8 == 0) writer_->WriteText("\r\n");
  }
  writer_->WriteText("\r\n");
  return static_cast<int16_t>(TakeStatus());
}

// ---- Clips ----

// The rule ("U") when the clip has one, and the region kind (0 or 1).
int32_t GPostScript::WriteClipRule(GClip* clip) {
  // Rules 0 and 1 are written with "U"; any other value writes none, so the rule in force stays.
  // The region kind is 1 only when the clip's region is 1.
  const int32_t rule = clip->GetClipRule();
  if (rule == 0 || rule == 1) {
    writer_->WriteInteger(rule);
    writer_->WriteOperator("U", false);
  }
  return clip->GetClipRegion() == 1 ? 1 : 0;
}

void GPostScript::WriteRectangleOperands(const GRect& r) {
  // The same order as DrawRectangle: width, height, left, top.
  writer_->WriteInteger(r.right - r.left);
  writer_->WriteInteger(r.bottom - r.top);
  writer_->WriteInteger(r.left);
  writer_->WriteInteger(r.top);
}

int16_t GPostScript::ClipToPage(GClipToPage* clip) {
  if (clip != nullptr) clip->changed = 0;
  EnsureStreamStarted(1);
  writer_->WriteOperator("Y", true);
  return static_cast<int16_t>(TakeStatus());
}

int16_t GPostScript::ClipToPath(GClipToPath* clip) {
  if (clip == nullptr) return static_cast<int16_t>(TakeStatus());
  clip->changed = 0;
  EnsureStreamStarted(1);
  // Set while the path is dispatched, so its outer DrawPath leaves out "P" and the path is still
  // open for "e AG"; cleared afterwards.
  clipPath_ = 1;
  const int32_t region = WriteClipRule(clip);
  if (GPathGraphic* path = clip->GetPath()) sinkStatus_ = GOutputSink::Relatched(sinkStatus_, path->Dispatch(this));
  writer_->WriteInteger(region);
  writer_->WriteOperator("e", false);
  writer_->WriteOperator("AG", true);
  clipPath_ = 0;
  return static_cast<int16_t>(TakeStatus());
}

int16_t GPostScript::ClipToRectangle(GClipToSingleRectangle* clip) {
  if (clip == nullptr) return static_cast<int16_t>(TakeStatus());
  clip->changed = 0;
  EnsureStreamStarted(1);
  // The rule, then the region kind with "e", then the rectangle with "CB".
  const int32_t region = WriteClipRule(clip);
  writer_->WriteInteger(region);
  writer_->WriteOperator("e", false);
  WriteRectangleOperands(clip->GetRectangle());
  writer_->WriteOperator("CB", true);
  return static_cast<int16_t>(TakeStatus());
}

int16_t GPostScript::ClipToRectangles(GClipToRectangle* clip) {
  if (clip == nullptr) return static_cast<int16_t>(TakeStatus());
  clip->changed = 0;
  EnsureStreamStarted(1);
  const int32_t region = WriteClipRule(clip);
  const uint32_t count = clip->GetCount();
  // One rectangle goes like ClipToRectangle. Several are built into one path ("O", each with "BP")
  // and clipped with "e AG" like a path clip. Zero rectangles write only the rule.
  if (count == 1) {
    GRect r;
    clip->GetRectangle(0, r);
    writer_->WriteInteger(region);
    writer_->WriteOperator("e", false);
    WriteRectangleOperands(r);
    writer_->WriteOperator("CB", true);
  } else if (count > 1) {
    writer_->WriteOperator("O", true);
    for (uint32_t i = 0; i < count; ++i) {
      GRect r;
      clip->GetRectangle(i, r);
      WriteRectangleOperands(r);
      writer_->WriteOperator("BP", true);
    }
    writer_->WriteInteger(region);
    writer_->WriteOperator("e", false);
    writer_->WriteOperator("AG", true);
  }
  return static_cast<int16_t>(TakeStatus());
}

// ---- Pens, brushes and colours ----

int16_t GPostScript::SetBrush(GBrush* brush) {
  if (brush != nullptr) {
    brush->changed = 0;
    // The brush's paint is handed this generator to apply itself as the brush. A brush without a
    // paint only has its mark cleared, and driver drawing is not started.
    if (GPaint* paint = brush->GetPaint()) sinkStatus_ = GOutputSink::Relatched(sinkStatus_, paint->ApplyAsBrush(this));
  }
  return static_cast<int16_t>(TakeStatus());
}

int16_t GPostScript::SetNoBrush(GNoBrush* brush) {
  if (brush != nullptr) brush->changed = 0;
  EnsureStreamStarted(1);
  writer_->WriteOperator("E", true);
  // Recorded so that OperationInForce sees no brush for the raster operation.
  sentState_.brushKind = GImageRasterOperation::Brush::kNone;
  return static_cast<int16_t>(TakeStatus());
}

int16_t GPostScript::SetNoPen(GNoPen* pen) {
  if (pen != nullptr) pen->changed = 0;
  EnsureStreamStarted(1);
  writer_->WriteOperator("I", true);
  return static_cast<int16_t>(TakeStatus());
}

int16_t GPostScript::SetBrushColor(GColorPaint* paint) {
  EnsureStreamStarted(1);
  uint8_t rgb[3];
  PsRgbOf(paint, rgb);
  // Colour mode 1 writes the three bytes with "H" and keeps the colour. Gray mode writes one gray
  // byte with "F" and keeps it in all three entries, so the raster operation sees the gray that
  // was sent.
  if (colourMode_ == 1) {
    writer_->SetImageColourSpace(1);
    for (uint8_t c : rgb) writer_->WriteInteger(c);
    writer_->WriteOperator("H", true);
    for (int i = 0; i < 3; ++i) sentState_.brushRgb[i] = rgb[i];
  } else {
    writer_->SetImageColourSpace(0);
    const uint8_t gray = GrayOf(rgb[0], rgb[1], rgb[2]);
    writer_->WriteInteger(gray);
    writer_->WriteOperator("F", true);
    for (uint8_t& c : sentState_.brushRgb) c = gray;
  }
  sentState_.brushKind = GImageRasterOperation::Brush::kColour;
  return static_cast<int16_t>(TakeStatus());
}

int16_t GPostScript::SetPenColor(GColorPaint* paint) {
  EnsureStreamStarted(1);
  uint8_t rgb[3];
  PsRgbOf(paint, rgb);
  writer_->SetImageColourSpace(1);
  // Colour mode 1 writes the three bytes with "L", gray mode writes the gray byte with "J"; the
  // pen colour is not recorded in the sent state.
  if (colourMode_ == 1) {
    for (uint8_t c : rgb) writer_->WriteInteger(c);
    writer_->WriteOperator("L", true);
  } else {
    writer_->WriteInteger(GrayOf(rgb[0], rgb[1], rgb[2]));
    writer_->WriteOperator("J", true);
  }
  return static_cast<int16_t>(TakeStatus());
}

int16_t GPostScript::SetBrushPattern(GPaint* pattern) {
  EnsureStreamStarted(1);
  // A pattern that cannot be defined becomes no brush ("E"), and the brush kind follows whichever
  // was written.
  const bool defined = DefinePattern(pattern, 1) != 0;
  writer_->WriteOperator(defined ? "G" : "E", true);
  sentState_.brushKind = defined ? GImageRasterOperation::Brush::kPattern : GImageRasterOperation::Brush::kNone;
  return static_cast<int16_t>(TakeStatus());
}

int16_t GPostScript::SetPenPattern(GPaint* pattern) {
  EnsureStreamStarted(1);
  // "K" takes the pattern the definition left on the operand stack; an
  // operand in front of it would become the pen's pattern instead and
  // leave the pattern behind on the stack.
  if (DefinePattern(pattern, 2) != 0) {
    writer_->WriteOperator("K", true);
  } else {
    writer_->WriteOperator("I", true);
  }
  return static_cast<int16_t>(TakeStatus());
}

void GPostScript::WritePenWidthAndPaint(GPen* pen) {
  // The width with "V", then the pen's paint is applied as the pen through this generator.
  writer_->WriteInteger(pen->GetWidth());
  writer_->WriteOperator("V", true);
  if (GPaint* paint = pen->GetPaint()) sinkStatus_ = GOutputSink::Relatched(sinkStatus_, paint->ApplyAsPen(this));
}

int16_t GPostScript::SetPen(GPen* pen) {
  if (pen == nullptr) return static_cast<int16_t>(TakeStatus());
  pen->changed = 0;
  EnsureStreamStarted(1);
  // An empty dash array before "W" gives a solid pen.
  writer_->WriteText("[] ");
  writer_->WriteOperator("W", false);
  WritePenWidthAndPaint(pen);
  return static_cast<int16_t>(TakeStatus());
}

int16_t GPostScript::SetDashedPen(GDashedPen* pen) {
  if (pen == nullptr) return static_cast<int16_t>(TakeStatus());
  pen->changed = 0;
  EnsureStreamStarted(1);
  const GDashPattern pattern(pen);
  std::vector<int16_t> dashes;
  // Each dash length is narrowed to 16 bits for the integer array.
  for (int32_t length : pattern.Lengths()) dashes.push_back(static_cast<int16_t>(length));
  writer_->WriteIntegerArray(dashes.data(), static_cast<uint32_t>(dashes.size()));
  writer_->WriteText(" ");
  // The phase a dashed line starts at follows the array ("W" takes a
  // bare array as phase 0).
  if (!pattern.Solid()) writer_->WriteInteger(pattern.Phase());
  writer_->WriteOperator("W", false);
  WritePenWidthAndPaint(pen);
  return static_cast<int16_t>(TakeStatus());
}

int16_t GPostScript::SetLineCap(GCap* cap) {
  if (cap == nullptr) return static_cast<int16_t>(TakeStatus());
  cap->changed = 0;
  EnsureStreamStarted(1);
  // Cap kinds 0, 1 and 2 go out as 1, 2 and 0; any other kind writes nothing.
  static const int32_t kPsCaps[3] = {1, 2, 0};
  const int32_t kind = cap->GetCap();
  if (kind >= 0 && kind <= 2) {
    writer_->WriteInteger(kPsCaps[kind]);
    writer_->WriteOperator("AH", true);
  }
  return static_cast<int16_t>(TakeStatus());
}

int16_t GPostScript::SetLineJoin(GJoint* joint) {
  if (joint == nullptr) return static_cast<int16_t>(TakeStatus());
  joint->changed = 0;
  EnsureStreamStarted(1);
  const int32_t join = joint->GetJoin();
  // Joins 0 to 3 are written unchanged; others write nothing.
  if (join >= 0 && join <= 3) {
    writer_->WriteInteger(join);
    writer_->WriteOperator("AI", true);
  }
  return static_cast<int16_t>(TakeStatus());
}

int16_t GPostScript::SetMiterJoin(GMiterJoint* joint) {
  if (joint == nullptr) return static_cast<int16_t>(TakeStatus());
  joint->changed = 0;
  EnsureStreamStarted(1);
  const float limit = joint->GetMiterLimit();
  // Truncated into the 16-bit range; a negative or unreadable limit is 0.
  const uint16_t value = !(limit > 0) ? 0 : limit >= 65535.0f ? 65535 : static_cast<uint16_t>(limit);
  // A limit of 10.7 goes out as 10.
  writer_->WriteInteger(value);
  writer_->WriteOperator("AJ", true);
  // The miter limit is followed by join 0 through "AI", the operator SetLineJoin uses, so a miter
  // joint also selects that join.
  writer_->WriteInteger(0);
  writer_->WriteOperator("AI", true);
  return static_cast<int16_t>(TakeStatus());
}

int16_t GPostScript::SetFillMode(GFillMode* fillMode) {
  if (fillMode == nullptr) return static_cast<int16_t>(TakeStatus());
  fillMode->changed = 0;
  EnsureStreamStarted(1);
  if (fillMode->GetMode() == 0 || fillMode->GetMode() == 1) {
    // Mode 0 is written as 1 and mode 1 as 0; windingFill records mode 1. Other modes write
    // nothing and leave it as it was.
    writer_->WriteInteger(fillMode->GetMode() == 0 ? 1 : 0);
    writer_->WriteOperator("T", true);
    sentState_.windingFill = fillMode->GetMode() == 1 ? 1 : 0;
  }
  return static_cast<int16_t>(TakeStatus());
}

int16_t GPostScript::SetRasterOperation(GRasterOperation* operation) {
  if (operation == nullptr) return static_cast<int16_t>(TakeStatus());
  operation->changed = 0;
  // Only kind 1 is written; other kinds only have their mark cleared.
  if (operation->GetKind() == 1) {
    EnsureStreamStarted(1);
    WriteRasterOperation(operation->GetCode());
  }
  return static_cast<int16_t>(TakeStatus());
}

void GPostScript::WriteRasterOperation(uint16_t code) {
  // Recorded first, because OperationInForce builds the operation in force for images from it.
  sentState_.rasterOperation = code;
  // The low byte goes with "R3", and a top nibble of 0xA gives 1 with "Z": 0xA0CC gives "204 R3 1
  // Z", and 0x00CC gives "204 R3 0 Z".
  writer_->WriteInteger(code & 0xFF);
  writer_->WriteOperator("R3", false);
  writer_->WriteInteger((code >> 12) == 0xA ? 1 : 0);
  writer_->WriteOperator("Z", true);
}

int16_t GPostScript::SetValue(GValueAttribute* value) {
  if (value == nullptr) return static_cast<int16_t>(TakeStatus());
  value->changed = 0;
  // Only the pass-through setting is taken; any non-zero value counts as 1.
  if (value->FeatureId() == GFeatureIds::kPassThroughSetting)
    sentState_.applicationDataFirst = value->GetValue() != 0 ? 1 : 0;
  return static_cast<int16_t>(TakeStatus());
}

// ---- Page transform ----

int16_t GPostScript::SetTransform(GTransformAttribute* transform) {
  // Outside a page nothing is written and the mark stays set.
  if (transform == nullptr || !IsInPage()) return static_cast<int16_t>(TakeStatus());
  transform->changed = 0;
  // Cleared before EnsureStreamStarted, so the device transform is not written twice; it is
  // written once, just below, ahead of the attribute's own offset, rotation and scale.
  sentState_.deviceTransformPending = 0;
  EnsureStreamStarted(1);
  writer_->WriteDeviceTransform();
  GShortPoint offset;
  GRealPair scale;
  transform->GetOffset(offset);
  transform->GetScale(scale);
  writer_->WriteInteger(offset.x);
  writer_->WriteInteger(offset.y);
  writer_->WriteOperator("AE", true);
  // The rotation is written negated.
  writer_->WriteReal(-static_cast<float>(transform->GetRotation()));
  writer_->WriteOperator("AD", true);
  writer_->WriteReal(static_cast<float>(scale.x));
  writer_->WriteReal(static_cast<float>(scale.y));
  writer_->WriteOperator("AC", true);
  NotePageTransform(*transform);
  return static_cast<int16_t>(TakeStatus());
}

// ---- Attributes this generator only takes note of ----

int16_t GPostScript::ClearMark(GAttribute* attribute) {
  // Used by the attributes this generator takes no action on: only the changed mark is cleared,
  // and the status is taken.
  if (attribute != nullptr) attribute->changed = 0;
  return static_cast<int16_t>(TakeStatus());
}

int16_t GPostScript::SetColorMap(GColorMap* colorMap) { return ClearMark(colorMap); }
int16_t GPostScript::SetHalftone(GHalftone* halftone) { return ClearMark(halftone); }
int16_t GPostScript::SetString(GStringAttribute* text) { return ClearMark(text); }
int16_t GPostScript::SetEnum(GEnumAttribute* enumeration) { return ClearMark(enumeration); }
int16_t GPostScript::SetRange(GRangeAttribute* range) { return ClearMark(range); }
