// The PostScript generator's paths: shapes and paths as the short
// operators of the standard procset (integers in device units, the device
// transform mapping them onto the page), scan-line spans, the clip to a
// path and the page transform.
#include "pdl/postscript/GPostScriptPaths.h"

#include <utility>

#include "graphics/GClip.h"
#include "graphics/GPathGraphic.h"
#include "graphics/GShapeGraphic.h"
#include "graphics/GTransformAttribute.h"
#include "pdl/postscript/GPostScriptContext.h"
#include "pdl/postscript/GPostScriptDrawingState.h"
#include "pdl/postscript/GPostScriptOutput.h"

namespace {

GShapeGraphic* PsShapeOf(GGraphic* graphic) { return dynamic_cast<GShapeGraphic*>(graphic); }

}  // namespace

PSLIB& GPostScriptPaths::W() const { return context_.output.Writer(); }

PSLIBDraw& GPostScriptPaths::D() const { return context_.output.Writer().Draw(); }

// ---- Shapes ----

void GPostScriptPaths::BeginShape() {
  context_.output.EnsureStreamStarted(1);
  if (context_.base.PathDepth() <= 0) D().WriteOperator("O", false);
}

void GPostScriptPaths::EndShape() {
  if (context_.base.PathDepth() <= 0) drawing_.WritePaint();
}

void GPostScriptPaths::WritePoint(const GShortPoint& p) {
  D().WriteInteger(p.x);
  D().WriteInteger(p.y);
}

void GPostScriptPaths::PlaceAt(const GShortPoint& p, bool lineEnd) {
  // "Q" would draw a line to the point while a path without a pen is open
  // (its MOVE is 0 then), and fail without a current point after a clip.
  WritePoint(p);
  D().WriteOperator("moveto", lineEnd);
}

void GPostScriptPaths::WriteBox(const GRect& box) {
  D().WriteInteger(box.left);
  D().WriteInteger(box.top);
  D().WriteInteger(box.right);
  D().WriteInteger(box.bottom);
  D().WriteOperator("b", false);
}

void GPostScriptPaths::DrawArcShape(GGraphic* graphic, const char* op, bool ordered) {
  GShapeGraphic* shape = PsShapeOf(graphic);
  if (shape == nullptr) return;
  BeginShape();
  const int32_t direction = shape->GetArcDirection() != 0 ? 1 : 0;
  D().WriteInteger(direction);
  D().WriteOperator("a", false);
  GShortPoint a = shape->GetStartPoint();
  GShortPoint b = shape->GetEndPoint();
  if (ordered && direction == 0) std::swap(a, b);
  WritePoint(a);
  WritePoint(b);
  const GRect box = shape->GetBounds();
  WriteBox(box);
  D().WriteOperator(op, true);
  EndShape();
  if (ordered) {
    context_.currentX = box.left;
    context_.currentY = box.top;
  }
}

void GPostScriptPaths::DrawArc(GGraphic* graphic) { DrawArcShape(graphic, "A", false); }
void GPostScriptPaths::DrawChord(GGraphic* graphic) { DrawArcShape(graphic, "C", true); }
void GPostScriptPaths::DrawPie(GGraphic* graphic) { DrawArcShape(graphic, "AA", true); }

void GPostScriptPaths::DrawEllipse(GGraphic* graphic) {
  GShapeGraphic* shape = PsShapeOf(graphic);
  if (shape == nullptr) return;
  BeginShape();
  const GRect box = shape->GetBounds();
  WriteBox(box);
  D().WriteOperator("D", true);
  EndShape();
  context_.currentX = box.left;
  context_.currentY = box.top;
}

void GPostScriptPaths::DrawRectangle(GGraphic* graphic) {
  GShapeGraphic* shape = PsShapeOf(graphic);
  if (shape == nullptr) return;
  context_.output.EnsureStreamStarted(1);
  const GRect box = shape->GetBounds();
  D().WriteInteger(box.right - box.left);
  D().WriteInteger(box.bottom - box.top);
  D().WriteInteger(box.left);
  D().WriteInteger(box.top);
  // "B" paints the rectangle as it is ("BP P"); under an operation that
  // changes its paints the painting is the drawing state's.
  GImageRasterOperation::Paint paints[2];
  const bool alone = context_.base.PathDepth() <= 0;
  D().WriteOperator(alone && !drawing_.ShapePaints(paints) ? "B" : "BP", true);
  if (alone && drawing_.ShapePaints(paints)) drawing_.WritePaint();
  context_.currentX = box.left;
  context_.currentY = box.top;
}

void GPostScriptPaths::DrawRoundRectangle(GGraphic* graphic) {
  GShapeGraphic* shape = PsShapeOf(graphic);
  if (shape == nullptr) return;
  BeginShape();
  const GRect box = shape->GetBounds();
  WriteBox(box);
  WritePoint(shape->GetCornerSize());
  D().WriteOperator("d", false);
  D().WriteOperator("AB", true);
  EndShape();
  context_.currentX = box.left;
  context_.currentY = box.top;
}

// The points as "x y" pairs, a line end after every eight.
void GPostScriptPaths::WritePoints(const GShortPoint* points, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    WritePoint(points[i]);
    if (i % 8 == 7 || i + 1 == count) W().WriteText("\r\n");
  }
  if (count > 0) {
    context_.currentX = points[count - 1].x;
    context_.currentY = points[count - 1].y;
  }
}

void GPostScriptPaths::DrawPolygon(GGraphic* graphic) {
  GShapeGraphic* shape = PsShapeOf(graphic);
  if (shape == nullptr || shape->GetPointCount() == 0) return;
  BeginShape();
  const uint32_t count = shape->GetPointCount();
  WritePoint(*shape->GetPoint(0));
  D().WriteOperator("Q", false);
  D().WriteInteger(static_cast<int32_t>(count));
  D().WriteOperator("c", false);
  D().WriteOperator("M", true);
  WritePoints(shape->GetPoint(0), count);
  D().WriteOperator("N", false);
  EndShape();
}

void GPostScriptPaths::DrawPolyline(GGraphic* graphic) {
  GShapeGraphic* shape = PsShapeOf(graphic);
  if (shape == nullptr || shape->GetPointCount() == 0) return;
  BeginShape();
  WritePoint(*shape->GetPoint(0));
  D().WriteOperator("Q", false);
  ++context_.base.PathDepth();
  DrawPolylineTo(graphic);
  --context_.base.PathDepth();
  EndShape();
}

void GPostScriptPaths::DrawPolylineTo(GGraphic* graphic) {
  GShapeGraphic* shape = PsShapeOf(graphic);
  if (shape == nullptr || shape->GetPointCount() == 0) return;
  context_.output.EnsureStreamStarted(1);
  const uint32_t count = shape->GetPointCount();
  D().WriteInteger(static_cast<int32_t>(count));
  D().WriteOperator("c", false);
  D().WriteOperator("M", true);
  WritePoints(shape->GetPoint(0), count);
  EndShape();
}

void GPostScriptPaths::DrawPolyBezier(GGraphic* graphic) {
  GShapeGraphic* shape = PsShapeOf(graphic);
  if (shape == nullptr || shape->GetBezierCount() == 0) return;
  BeginShape();
  const GShortPoint first = shape->GetStartPoint();
  WritePoint(first);
  D().WriteOperator("Q", false);
  context_.currentX = first.x;
  context_.currentY = first.y;
  ++context_.base.PathDepth();
  DrawPolyBezierTo(graphic);
  --context_.base.PathDepth();
  if (context_.currentX == first.x && context_.currentY == first.y) D().WriteOperator("N", false);
  EndShape();
}

void GPostScriptPaths::DrawPolyBezierTo(GGraphic* graphic) {
  GShapeGraphic* shape = PsShapeOf(graphic);
  if (shape == nullptr || shape->GetBezierCount() == 0) return;
  context_.output.EnsureStreamStarted(1);
  // The interpreter joins the flattened pieces of two curves with a join of
  // its own, not the pen's: straight curves go as lines, so that their
  // corners are joined (and their dashes turn them) as in the other
  // languages. Each run of lines goes as one "M", each run of curves as
  // one "BZ".
  const GShortPoint* points = shape->GetPoint(0);
  const GShortPoint from{context_.currentX, context_.currentY};
  context_.base.ForEachCurveRun(from, points, shape->GetBezierCount(), [&](bool straight, uint32_t i, uint32_t end) {
    if (straight) {
      D().WriteInteger(static_cast<int32_t>(end - i));
      D().WriteOperator("c", false);
      D().WriteOperator("M", true);
      for (uint32_t k = i; k < end; ++k) WritePoints(points + k * 3 + 2, 1);
    } else {
      D().WriteInteger(static_cast<int32_t>((end - i) * 3));
      D().WriteOperator("c", false);
      D().WriteOperator("BZ", true);
      WritePoints(points + i * 3, (end - i) * 3);
    }
  });
  EndShape();
}

void GPostScriptPaths::DrawPath(GGraphic* graphic) {
  auto* path = dynamic_cast<GPathGraphic*>(graphic);
  if (path == nullptr) return;
  int16_t& depth = context_.base.PathDepth();
  context_.output.EnsureStreamStarted(1);
  if (depth <= 0) D().WriteOperator("O", false);
  ++depth;
  // In a closed path each figure of curves is closed (every piece starts a
  // figure of its own), the outermost path's too: its pen strokes the
  // closing segment, as the other languages do. A figure that ends on its
  // start is closed already ("N" after its curves).
  bool figureClosed = false;
  for (size_t i = 0; i < path->MemberCount(); ++i) {
    GGraphic* piece = path->MemberAt(i);
    if (piece == nullptr) continue;
    context_.output.Relatch(piece->Dispatch(&context_.base.Painter()));
    auto* curves = dynamic_cast<GPolyBezierGraphic*>(piece);
    figureClosed = path->IsClosed() != 0 && curves != nullptr && curves->GetBezierCount() > 0;
    if (figureClosed && !(curves->GetStartPoint() == *curves->GetPoint(curves->GetBezierCount() * 3 - 1)))
      D().WriteOperator("N", false);
  }
  --depth;
  if (depth > 0) {
    if (path->IsClosed() != 0 && !figureClosed) D().WriteOperator("N", false);
  } else if (context_.base.ClipPathFlag() == 0) {
    drawing_.WritePaint();
  }
}

// ---- Scan lines ----

void GPostScriptPaths::BeginScanLines(GGraphic*) {
  context_.output.EnsureStreamStarted(1);
  inScanLines_ = 1;
}

void GPostScriptPaths::EndScanLines(GGraphic*) {
  context_.output.EnsureStreamStarted(1);
  inScanLines_ = 0;
}

void GPostScriptPaths::ScanLines(GGraphic* graphic) {
  GShapeGraphic* shape = PsShapeOf(graphic);
  if (shape == nullptr || shape->GetPointCount() < 2) return;
  context_.output.EnsureStreamStarted(1);
  const uint32_t count = shape->GetPointCount();
  const int16_t y = shape->GetPoint(0)->y;
  const int16_t xStart = shape->GetPoint(1)->x;
  D().WriteOperator("S", true);
  D().WriteInteger(xStart);
  D().WriteInteger(y);
  D().WriteInteger(static_cast<int32_t>(count - 1));
  int16_t previousEnd = xStart;
  for (uint32_t i = 1; i < count; ++i) {
    const GShortPoint* span = shape->GetPoint(i);
    D().WriteInteger(static_cast<uint16_t>(span->x - previousEnd));
    D().WriteInteger(static_cast<uint16_t>(span->y - span->x));
    previousEnd = span->y;
    if (i % 8 == 0) W().WriteText("\r\n");
  }
  W().WriteText("\r\n");
}

// ---- The clip to a path ----

void GPostScriptPaths::ClipToPath(GClipToPath* clip) {
  if (clip == nullptr) return;
  clip->changed = 0;
  context_.output.EnsureStreamStarted(1);
  context_.base.SetClipPathFlag(1);
  const int32_t region = drawing_.WriteClipRule(clip);
  if (GPathGraphic* path = clip->GetPath()) context_.output.Relatch(path->Dispatch(&context_.base.Painter()));
  D().WriteInteger(region);
  D().WriteOperator("e", false);
  D().WriteOperator("AG", true);
  context_.base.SetClipPathFlag(0);
}

// ---- Page transform ----

void GPostScriptPaths::SetTransform(GTransformAttribute* transform) {
  if (transform == nullptr || !context_.base.InPage()) return;
  transform->changed = 0;
  context_.output.SetDeviceTransformPending(false);
  context_.output.EnsureStreamStarted(1);
  D().WriteDeviceTransform();
  GShortPoint offset;
  GRealPair scale;
  transform->GetOffset(offset);
  transform->GetScale(scale);
  D().WriteInteger(offset.x);
  D().WriteInteger(offset.y);
  D().WriteOperator("AE", true);
  D().WriteReal(-static_cast<float>(transform->GetRotation()));
  D().WriteOperator("AD", true);
  D().WriteReal(static_cast<float>(scale.x));
  D().WriteReal(static_cast<float>(scale.y));
  D().WriteOperator("AC", true);
  context_.base.NotePageTransform(*transform);
}
