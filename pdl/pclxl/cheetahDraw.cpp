// GCheetahPaths: paths and shapes as PCL XL path operators, the compact
// relative encoding of polylines and Bezier curves, scan lines, the clip to
// a path and the page transform.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "graphics/GClip.h"
#include "graphics/GPathGraphic.h"
#include "graphics/GRasterOperationCodes.h"
#include "graphics/GShapeGraphic.h"
#include "graphics/GTransformAttribute.h"
#include "pdl/pclxl/GCheetahContext.h"
#include "pdl/pclxl/GCheetahDrawingState.h"
#include "pdl/pclxl/GCheetahOutput.h"
#include "pdl/pclxl/GCheetahPaths.h"
#include "pdl/GImageRasterOperation.h"
#include "pdl/pclxl/XLOperators.h"

namespace {

// Point types of the relative point lists.
constexpr uint8_t kPointsAsBytes = 1;
constexpr uint8_t kPointsAsWords = 3;
// Items of one run operator at most, so that its point count fits 16 bits.
constexpr size_t kMaxRunItems = 16000;

GShapeGraphic* ShapeOf(GGraphic* graphic) { return dynamic_cast<GShapeGraphic*>(graphic); }

bool SmallDelta(int16_t d) { return d >= -127 && d <= 127; }

// A relative point is two 16-bit deltas: a longer step is sent as several.
constexpr int32_t kLongestStep = 32767;

bool StepFits(double d) { return d >= -kLongestStep && d <= kLongestStep; }

// Appends the line from (x, y) to (px, py) as deltas: a step longer than
// 16 bits hold goes as equal shorter steps along the same line.
void AppendLineSteps(std::vector<int16_t>& deltas, int32_t x, int32_t y, int32_t px, int32_t py) {
  const int32_t dx = px - x, dy = py - y;
  const int32_t longest = std::max(std::abs(dx), std::abs(dy));
  const int32_t steps = std::max(1, (longest + kLongestStep - 1) / kLongestStep);
  int32_t atX = x, atY = y;
  for (int32_t k = 1; k <= steps; ++k) {
    const auto toX = static_cast<int32_t>(std::lround(x + static_cast<double>(dx) * k / steps));
    const auto toY = static_cast<int32_t>(std::lround(y + static_cast<double>(dy) * k / steps));
    deltas.push_back(static_cast<int16_t>(toX - atX));
    deltas.push_back(static_cast<int16_t>(toY - atY));
    atX = toX;
    atY = toY;
  }
}

struct CurvePoint {
  double x, y;
};

// Appends the cubic curve from p[0] through the control points p[1] and
// p[2] to p[3] as deltas of its control and end points from its start: a
// curve whose points lie further from its start than 16 bits hold is
// halved (the same curve, in two pieces) until each piece's do.
void AppendCurveSteps(std::vector<int16_t>& deltas, const CurvePoint p[4], int depth = 0) {
  const double sx = std::round(p[0].x), sy = std::round(p[0].y);
  bool fits = true;
  for (int i = 1; i <= 3; ++i) fits = fits && StepFits(std::round(p[i].x) - sx) && StepFits(std::round(p[i].y) - sy);
  if (!fits && depth < 16) {
    const auto mid = [](const CurvePoint& a, const CurvePoint& b) { return CurvePoint{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    const CurvePoint a = mid(p[0], p[1]), b = mid(p[1], p[2]), c = mid(p[2], p[3]);
    const CurvePoint ab = mid(a, b), bc = mid(b, c), centre = mid(ab, bc);
    const CurvePoint first[4] = {p[0], a, ab, centre}, second[4] = {centre, bc, c, p[3]};
    AppendCurveSteps(deltas, first, depth + 1);
    AppendCurveSteps(deltas, second, depth + 1);
    return;
  }
  for (int i = 1; i <= 3; ++i) {
    deltas.push_back(static_cast<int16_t>(std::round(p[i].x) - sx));
    deltas.push_back(static_cast<int16_t>(std::round(p[i].y) - sy));
  }
}

// Appends the cubic curve from p[0] through the control points p[1] and
// p[2] to p[3] as chords, the deltas of line points from (x, y): a chord
// for every 4 units of the control polygon, at most 64, each point rounded
// from the curve itself so that the chords do not drift, the last one the
// curve's end. A point that rounds onto the one before is left out.
void AppendCurveChords(std::vector<int16_t>& deltas, int32_t& x, int32_t& y, const CurvePoint p[4]) {
  const double reach = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y) + std::hypot(p[2].x - p[1].x, p[2].y - p[1].y) +
                       std::hypot(p[3].x - p[2].x, p[3].y - p[2].y);
  const int n = static_cast<int>(std::clamp(reach / 4, 1.0, 64.0));
  for (int i = 1; i <= n; ++i) {
    const double t = static_cast<double>(i) / n, u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    const auto px = static_cast<int32_t>(
        i == n ? std::lround(p[3].x) : std::lround(a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x));
    const auto py = static_cast<int32_t>(
        i == n ? std::lround(p[3].y) : std::lround(a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y));
    if (px == x && py == y) continue;
    AppendLineSteps(deltas, x, y, px, py);
    x = px;
    y = py;
  }
}

// The fill rule that fills where an outline winds round a point.
constexpr uint8_t kNonZeroWinding = 0;

// The raster pattern of a tile's mask, beside the pattern sources' (1).
constexpr int16_t kMaskPatternId = 2;

bool IsPattern(int32_t kind) {
  return kind == GCheetahDrawingState::kSourcePatternWithBackground ||
         kind == GCheetahDrawingState::kSourcePatternNoBackground || kind == GCheetahDrawingState::kSourcePatternNoWhite;
}

// The ternary code with its source taken as black: what the other
// languages apply to a shape, whose source is the shape's black mask. The
// operation run on the truth table of the page (the code that leaves the
// page) and the brush (the pattern copy) with a black source gives that
// code.
uint8_t WithBlackSource(uint8_t code) {
  return GImageRasterOperation::Ternary(code, GRasterOperationCodes::kLeaveThePage, 0x00,
                                        GRasterOperationCodes::kPatternCopy);
}

}  // namespace

XLStream* GCheetahPaths::S() const { return context_.output.S(); }

// ---- Paths ----

void GCheetahPaths::OpenPath() {
  if (context_.base.PathDepth() <= 0) {
    XLNewPath(S());
    outline_.Clear();
  }
}

void GCheetahPaths::Paint() {
  if (PenAsOutline())
    PaintPenAsOutline();
  else
    PaintSources(drawing_.PenSourceKind(), drawing_.BrushSourceKind());
  outline_.Clear();
}

// The printer strokes a pen as the pattern copy whatever code is in force,
// but for the codes that clear, keep or set the page, and those that AND
// or OR the pen with it; its fills follow the code. A pen of a colour
// (solid or dashed) under any other code goes as a fill of its band, but
// where the code gives the pen as it is with a shape's black source
// (WithBlackSource: the pattern copy), as the printer strokes it.
bool GCheetahPaths::PenAsOutline() const {
  using namespace GRasterOperationCodes;
  constexpr uint8_t kBlackness = 0x00, kWhiteness = 0xFF;
  const uint8_t code = drawing_.RasterOperation();
  const GCheetahDrawingState::Source& pen = drawing_.PenColour();
  return buildingClip_ == 0 && drawing_.PenSourceKind() == GCheetahDrawingState::kSourceSolid &&
         (pen.kind == GCheetahDrawingState::Source::kGray || pen.kind == GCheetahDrawingState::Source::kRGB) &&
         !outline_.Empty() && code != kBlackness && code != kPatternAndPage &&
         code != kLeaveThePage && code != kPatternOrPage && code != kWhiteness && WithBlackSource(code) != kPatternCopy;
}

void GCheetahPaths::PaintPenAsOutline() {
  const int32_t brush = drawing_.BrushSourceKind();
  if (brush != GCheetahDrawingState::kSourceNone) {
    XLPushGS(S());
    XLSetPenSourceNull(S());
    PaintSources(GCheetahDrawingState::kSourceNone, brush);
    XLPopGS(S());
  }
  const GCheetahDrawingState::Source& pen = drawing_.PenColour();
  const bool gray = pen.kind == GCheetahDrawingState::Source::kGray;
  const bool white = gray ? pen.level[0] == 255 : pen.level[0] == 255 && pen.level[1] == 255 && pen.level[2] == 255;
  // Under a transparent code a white pen leaves the page as it is.
  if (white && drawing_.Transparent()) return;
  GCheetahPenOutline::Pen band;
  band.width = drawing_.PenWidth() > 0 ? drawing_.PenWidth() : 0;
  band.cap = drawing_.LineCap() >= 0 ? drawing_.LineCap() : 0;
  band.join = drawing_.LineJoin() >= 0 ? drawing_.LineJoin() : 0;
  band.miterLimit = drawing_.MiterLength() >= 0 ? drawing_.MiterLength() : 10;
  if (drawing_.DashedPen()) {
    band.dashes = drawing_.DashLengths();
    band.dashPhase = drawing_.DashPhase();
  }
  const std::vector<GCheetahPenOutline::Outline> outlines = outline_.Stroke(band);
  if (outlines.empty()) return;
  XLPushGS(S());
  XLSetPenSourceNull(S());
  if (gray)
    XLSetBrushSourceGray(S(), pen.level[0]);
  else
    XLSetBrushSourceRGB(S(), pen.level[0], pen.level[1], pen.level[2]);
  // The outlines run one way round: by the winding rule they cover the
  // band once where they overlap.
  XLSetFillMode(S(), kNonZeroWinding);
  XLNewPath(S());
  for (const GCheetahPenOutline::Outline& outline : outlines) {
    XLSetCursorS16(S(), outline[0].x, outline[0].y);
    std::vector<int16_t> deltas;
    for (size_t i = 1; i < outline.size(); ++i)
      AppendLineSteps(deltas, outline[i - 1].x, outline[i - 1].y, outline[i].x, outline[i].y);
    WriteRelativeRuns(deltas, 1, false);
    XLCloseSubPath(S());
  }
  PaintUnderModes(drawing_.Transparent(), false);
  XLPopGS(S());
  // The printer's current point is the figure's again.
  XLSetCursorS16(S(), context_.currentX, context_.currentY);
}

void GCheetahPaths::PaintSources(int32_t pen, int32_t brush) {
  if (!drawing_.Transparent()) {
    XLPaintPath(S());
    return;
  }
  // Under transparent modes a colour, a pattern without a background and
  // one with no white paint all their pixels; a pattern with a background
  // leaves its white out.
  // The printer paints the fill and the outline under one pair of modes:
  // where the two ask for different ones, each is painted on its own, the
  // fill first, between a saved and a restored graphics state, so that the
  // path, the sources and the modes are the printer's again after it.
  const bool penPaints = pen != GCheetahDrawingState::kSourceNone;
  const bool brushPaints = brush != GCheetahDrawingState::kSourceNone;
  const bool penInPasses = penPaints && InTwoPasses(true);
  const bool brushInPasses = brushPaints && InTwoPasses(false);
  if (penInPasses || brushInPasses) {
    // A pattern painted in two passes goes on its own too, the fill first.
    if (brushPaints) {
      XLPushGS(S());
      if (penPaints) XLSetPenSourceNull(S());
      if (!brushInPasses || !PaintInTwoPasses(false))
        PaintUnderModes(GCheetahDrawingState::PaintsEveryPixel(brush), false);
      XLPopGS(S());
    }
    if (penPaints) {
      XLPushGS(S());
      if (brushPaints) XLSetBrushSourceNull(S());
      if (!penInPasses || !PaintInTwoPasses(true))
        PaintUnderModes(GCheetahDrawingState::PaintsEveryPixel(pen), IsPattern(pen));
      XLPopGS(S());
    }
    return;
  }
  if (penPaints && brushPaints &&
      GCheetahDrawingState::PaintsEveryPixel(pen) != GCheetahDrawingState::PaintsEveryPixel(brush)) {
    XLPushGS(S());
    XLSetPenSourceNull(S());
    PaintUnderModes(GCheetahDrawingState::PaintsEveryPixel(brush), false);
    XLPopGS(S());
    XLPushGS(S());
    XLSetBrushSourceNull(S());
    PaintUnderModes(GCheetahDrawingState::PaintsEveryPixel(pen), IsPattern(pen));
    XLPopGS(S());
    return;
  }
  PaintUnderModes(GCheetahDrawingState::PaintsEveryPixel(brushPaints ? brush : pen), penPaints && IsPattern(pen));
}

// A pattern with a background under a transparent operation that paints
// the pattern where it is not white (the pattern copy, or the source or
// the pattern, with the source black as the printer takes a fill's and as
// an outline goes out: WithBlackSource). Its white is to leave the page
// as it is and its other colours to cover it; the printer's pattern
// transparency merges such a colour with the page bit by bit instead (a
// red over black printed black).
bool GCheetahPaths::InTwoPasses(bool pen) const {
  const int32_t kind = pen ? drawing_.PenSourceKind() : drawing_.BrushSourceKind();
  const GPatternSource* tile = drawing_.HeldPattern(pen);
  if (kind != GCheetahDrawingState::kSourcePatternWithBackground || tile == nullptr ||
      WithBlackSource(drawing_.RasterOperation()) != GRasterOperationCodes::kPatternCopy)
    return false;
  const GBitmap bitmap = tile->GetPatternBitmap();
  return !drawing_.MaskPaletteBytes(bitmap.GetPalette(), bitmap.GetBitsPerPixel(), context_.colourOutput != 0)
              .empty();
}

// Paints the path with the pen's or the brush's pattern (the other source
// null) in two opaque passes that combine it with the page only: the
// tile's mask (white where it paints, black where it is white) or the page
// makes the painted pixels white, then the tile and the page lay its
// colours on them and leave the page under its white. Each pass between a
// saved and a restored graphics state, the mask defined in the first;
// false when the mask cannot be defined (InTwoPasses asks whether it can),
// with no more than an empty saved state written.
bool GCheetahPaths::PaintInTwoPasses(bool pen) {
  const GPatternSource* tile = drawing_.HeldPattern(pen);
  if (tile == nullptr) return false;
  XLPushGS(S());
  if (!tiles_.DefineMaskPattern(*tile, kMaskPatternId)) {
    XLPopGS(S());
    return false;
  }
  if (pen) XLSetPenSourcePattern(S(), kMaskPatternId);
  else XLSetBrushSourcePattern(S(), kMaskPatternId);
  XLSetROP(S(), GRasterOperationCodes::kPatternOrPage);
  XLSetPatternTxMode(S(), 0);
  XLSetSourceTxMode(S(), 0);
  XLPaintPath(S());
  XLPopGS(S());
  XLPushGS(S());
  XLSetROP(S(), GRasterOperationCodes::kPatternAndPage);
  XLSetPatternTxMode(S(), 0);
  XLSetSourceTxMode(S(), 0);
  XLPaintPath(S());
  XLPopGS(S());
  return true;
}

// Paints the path under opaque modes (then transparent again), or under
// the transparent modes in force. The printer takes the source of an
// outline drawn with a pattern as that pattern, where it takes a fill's as
// black: for such an outline (patternOutline) the operation goes out with
// the source as black for the painting.
void GCheetahPaths::PaintUnderModes(bool opaque, bool patternOutline) {
  const uint8_t code = drawing_.RasterOperation();
  const uint8_t painted = patternOutline ? WithBlackSource(code) : code;
  if (painted != code) XLSetROP(S(), painted);
  if (opaque) {
    XLSetPatternTxMode(S(), 0);
    XLSetSourceTxMode(S(), 0);
  }
  XLPaintPath(S());
  if (opaque) {
    XLSetPatternTxMode(S(), 1);
    XLSetSourceTxMode(S(), 1);
  }
  if (painted != code) XLSetROP(S(), code);
}

void GCheetahPaths::ClosePath() {
  if (context_.base.PathDepth() <= 0) Paint();
}

// Cuts the items (deltasPerItem (dx, dy) pairs each) into runs of small
// deltas written as signed bytes and runs of larger ones written as words:
// a streak of small items goes into a byte run of its own once it is long
// enough to pay for the extra operator.
void GCheetahPaths::WriteRelativeRuns(const std::vector<int16_t>& deltas, uint32_t deltasPerItem, bool bezier) {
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
void GCheetahPaths::DrawRelativePoints(const GShortPoint* points, uint32_t count) {
  std::vector<int16_t> deltas;
  deltas.reserve(static_cast<size_t>(count) * 2);
  int16_t x = context_.currentX;
  int16_t y = context_.currentY;
  for (uint32_t i = 0; i < count; ++i) {
    AppendLineSteps(deltas, x, y, points[i].x, points[i].y);
    outline_.LineTo(points[i].x, points[i].y, x, y);
    x = points[i].x;
    y = points[i].y;
  }
  WriteRelativeRuns(deltas, 1, false);
  context_.currentX = x;
  context_.currentY = y;
}

void GCheetahPaths::DrawArc(GGraphic* graphic) {
  GShapeGraphic* shape = ShapeOf(graphic);
  if (shape == nullptr) return;
  OpenPath();
  const GRect box = shape->GetBounds();
  const GShortPoint start = shape->GetStartPoint();
  const GShortPoint end = shape->GetEndPoint();
  XLArcPathS16(S(), box.left, box.top, box.right, box.bottom, start.x, start.y, end.x, end.y,
               static_cast<uint8_t>(shape->GetArcDirection() != 0 ? 1 : 0));
  outline_.Arc(box, {static_cast<double>(start.x), static_cast<double>(start.y)},
               {static_cast<double>(end.x), static_cast<double>(end.y)}, shape->GetArcDirection() != 0, false, false);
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
    context_.currentX = static_cast<int16_t>(cx);
    context_.currentY = static_cast<int16_t>(ey >= cy ? cy + ry : cy - ry);
  } else {
    const float radians = degrees * 0.0174533f;
    context_.currentX = static_cast<int16_t>(cx + rx * std::cos(radians));
    context_.currentY = static_cast<int16_t>(cy + ry * std::sin(radians));
  }
}

// A chord or a pie: the box and its two points, the start first when the
// arc runs in direction 1, else the end first.
void GCheetahPaths::DrawBoxWithEnds(GGraphic* graphic, BoxEndsWriter write, bool pie) {
  GShapeGraphic* shape = ShapeOf(graphic);
  if (shape == nullptr) return;
  OpenPath();
  const GRect box = shape->GetBounds();
  GShortPoint a = shape->GetStartPoint();
  GShortPoint b = shape->GetEndPoint();
  if (shape->GetArcDirection() == 0) std::swap(a, b);
  write(S(), box.left, box.top, box.right, box.bottom, a.x, a.y, b.x, b.y);
  outline_.Arc(box, {static_cast<double>(a.x), static_cast<double>(a.y)},
               {static_cast<double>(b.x), static_cast<double>(b.y)}, true, pie, true);
  ClosePath();
  context_.currentX = box.left;
  context_.currentY = box.top;
}

void GCheetahPaths::DrawChord(GGraphic* graphic) { DrawBoxWithEnds(graphic, XLChordPathS16, false); }

void GCheetahPaths::DrawPie(GGraphic* graphic) { DrawBoxWithEnds(graphic, XLPiePathS16, true); }

void GCheetahPaths::DrawEllipse(GGraphic* graphic) {
  GShapeGraphic* shape = ShapeOf(graphic);
  if (shape == nullptr) return;
  OpenPath();
  const GRect box = shape->GetBounds();
  XLEllipsePathS16(S(), box.left, box.top, box.right, box.bottom);
  outline_.Ellipse(box);
  ClosePath();
  context_.currentX = box.left;
  context_.currentY = box.top;
}

void GCheetahPaths::DrawRectangle(GGraphic* graphic) {
  GShapeGraphic* shape = ShapeOf(graphic);
  if (shape == nullptr) return;
  OpenPath();
  const GRect box = shape->GetBounds();
  if (box.left != box.right && box.top != box.bottom) {
    if (drawing_.DashedPen()) {
      // The printer's rectangle runs down its left side first; a dashed
      // outline runs from the top left corner along the top edge, as the
      // other languages draw it, so that its pattern falls alike.
      const GShortPoint corners[3] = {{box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}};
      XLSetCursorS16(S(), box.left, box.top);
      outline_.MoveTo(box.left, box.top);
      context_.currentX = box.left;
      context_.currentY = box.top;
      DrawRelativePoints(corners, 3);
      XLCloseSubPath(S());
      outline_.Close();
    } else {
      XLRectanglePathS16(S(), box.left, box.top, box.right, box.bottom);
      outline_.Rectangle(box);
    }
    ClosePath();
    context_.currentX = box.left;
    context_.currentY = box.top;
  }
}

void GCheetahPaths::DrawRoundRectangle(GGraphic* graphic) {
  GShapeGraphic* shape = ShapeOf(graphic);
  if (shape == nullptr) return;
  OpenPath();
  const GRect box = shape->GetBounds();
  const GShortPoint corner = shape->GetCornerSize();
  XLRoundRectanglePathS16(S(), box.left, box.top, box.right, box.bottom, static_cast<uint16_t>(corner.x),
                          static_cast<uint16_t>(corner.y));
  outline_.RoundRectangle(box, corner.x, corner.y);
  ClosePath();
  context_.currentX = box.left;
  context_.currentY = box.top;
}

void GCheetahPaths::DrawPath(GGraphic* graphic) {
  auto* path = dynamic_cast<GPathGraphic*>(graphic);
  if (path == nullptr) return;
  OpenPath();
  ++context_.base.PathDepth();
  // The pieces draw themselves as segments of this path, in order. In a
  // closed path each figure of curves is closed (every piece starts a
  // figure of its own), the outermost path's too: its pen strokes the
  // closing segment, as the other languages do, where an open figure's
  // pen would leave it out and end the figure with caps.
  bool figureClosed = false;
  for (size_t i = 0; i < path->MemberCount(); ++i) {
    GGraphic* piece = path->MemberAt(i);
    if (piece == nullptr) continue;
    context_.output.Relatch(piece->Dispatch(&context_.base.Painter()));
    auto* curves = dynamic_cast<GPolyBezierGraphic*>(piece);
    figureClosed = path->IsClosed() && curves != nullptr && curves->GetBezierCount() > 0;
    if (figureClosed) {
      XLCloseSubPath(S());
      outline_.Close();
    }
  }
  --context_.base.PathDepth();
  if (context_.base.PathDepth() > 0) {
    if (path->IsClosed() && !figureClosed) {
      XLCloseSubPath(S());
      outline_.Close();
    }
  } else if (buildingClip_ == 0) {
    Paint();
  }
}

void GCheetahPaths::DrawPolyBezier(GGraphic* graphic) {
  GShapeGraphic* shape = ShapeOf(graphic);
  if (shape == nullptr) return;
  OpenPath();
  if (shape->GetBezierCount() > 0) {
    // The run's first point is its start point; the points are the
    // segments' control and end points.
    const GShortPoint first = shape->GetStartPoint();
    XLSetCursorS16(S(), first.x, first.y);
    outline_.MoveTo(first.x, first.y);
    context_.currentX = first.x;
    context_.currentY = first.y;
    ++context_.base.PathDepth();
    DrawPolyBezierTo(graphic);
    --context_.base.PathDepth();
  }
  ClosePath();
}

void GCheetahPaths::DrawPolyBezierTo(GGraphic* graphic) {
  GShapeGraphic* shape = ShapeOf(graphic);
  if (shape == nullptr) return;
  const uint32_t segments = shape->GetBezierCount();
  // A segment whose control points lie on its ends is a straight line and
  // goes as one: a line delta instead of three curve deltas. A run of such
  // segments goes as lines, a run of curves as curves, each relative to
  // the end of the segment before (the current point for the first).
  // Under NoJoin the printer still joins the pieces it flattens a curve
  // into round, so that a wide pen's tight turn bulges where the other
  // languages end each piece square: the curves of an outline go as the
  // chords the generator computes, joined as the line join says.
  const bool chords = drawing_.NoJoin() && drawing_.PenSourceKind() != GCheetahDrawingState::kSourceNone;
  int16_t x = context_.currentX;
  int16_t y = context_.currentY;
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
    if ((straight || chords) != straightRun) flush();
    straightRun = straight || chords;
    // A line: its end point; a curve: both control points and the end point.
    const CurvePoint curve[4] = {{static_cast<double>(x), static_cast<double>(y)},
                                 {static_cast<double>(c1->x), static_cast<double>(c1->y)},
                                 {static_cast<double>(c2->x), static_cast<double>(c2->y)},
                                 {static_cast<double>(endPoint->x), static_cast<double>(endPoint->y)}};
    if (straight)
      outline_.LineTo(endPoint->x, endPoint->y, x, y);
    else
      outline_.CurveTo({curve[1].x, curve[1].y}, {curve[2].x, curve[2].y}, {curve[3].x, curve[3].y}, x, y);
    if (straight) {
      AppendLineSteps(deltas, x, y, endPoint->x, endPoint->y);
    } else if (chords) {
      int32_t atX = x, atY = y;
      AppendCurveChords(deltas, atX, atY, curve);
    } else {
      AppendCurveSteps(deltas, curve);
    }
    x = endPoint->x;
    y = endPoint->y;
  }
  flush();
  context_.currentX = x;
  context_.currentY = y;
  ClosePath();
}

void GCheetahPaths::DrawPolyline(GGraphic* graphic) {
  GShapeGraphic* shape = ShapeOf(graphic);
  if (shape == nullptr) return;
  OpenPath();
  if (shape->GetPointCount() > 0) {
    const GShortPoint* first = shape->GetPoint(0);
    XLSetCursorS16(S(), first->x, first->y);
    outline_.MoveTo(first->x, first->y);
    context_.currentX = first->x;
    context_.currentY = first->y;
    ++context_.base.PathDepth();
    DrawPolylineTo(graphic);
    --context_.base.PathDepth();
  }
  ClosePath();
}

void GCheetahPaths::DrawPolylineTo(GGraphic* graphic) {
  GShapeGraphic* shape = ShapeOf(graphic);
  if (shape == nullptr) return;
  if (shape->GetPointCount() > 0) DrawRelativePoints(shape->GetPoint(0), shape->GetPointCount());
  ClosePath();
}

void GCheetahPaths::DrawPolygon(GGraphic* graphic) {
  GShapeGraphic* shape = ShapeOf(graphic);
  if (shape == nullptr) return;
  OpenPath();
  if (shape->GetPointCount() == 0) return;
  const GShortPoint* first = shape->GetPoint(0);
  XLSetCursorS16(S(), first->x, first->y);
  outline_.MoveTo(first->x, first->y);
  context_.currentX = first->x;
  context_.currentY = first->y;
  DrawRelativePoints(first, shape->GetPointCount());
  XLCloseSubPath(S());
  outline_.Close();
  ClosePath();
}

void GCheetahPaths::BeginScanLines(GGraphic*) {
  inScanLines_ = 1;
  if (GCheetahDrawingState::PaintsEveryPixel(drawing_.BrushSourceKind()) && drawing_.Transparent()) {
    XLSetPatternTxMode(S(), 0);
    XLSetSourceTxMode(S(), 0);
  }
  XLBeginScan(S());
}

void GCheetahPaths::ScanLines(GGraphic* graphic) {
  GShapeGraphic* shape = ShapeOf(graphic);
  if (shape == nullptr || shape->GetPointCount() < 2) return;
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
}

void GCheetahPaths::EndScanLines(GGraphic*) {
  inScanLines_ = 0;
  XLEndScan(S());
  if (GCheetahDrawingState::PaintsEveryPixel(drawing_.BrushSourceKind()) && drawing_.Transparent()) {
    XLSetPatternTxMode(S(), 1);
    XLSetSourceTxMode(S(), 1);
  }
}

// ---- Clip and transform ----

void GCheetahPaths::ClipToPath(GClipToPath* clip) {
  if (clip == nullptr) return;
  clip->changed = 0;
  buildingClip_ = 1;
  context_.base.SetClipPathFlag(1);
  const uint8_t region = drawing_.ClipModeAndRegion(clip->GetClipRule(), clip->GetClipRegion());
  if (GPathGraphic* path = clip->GetPath()) context_.output.Relatch(path->Dispatch(&context_.base.Painter()));
  XLSetClipReplace(S(), region);
  drawing_.ForgetClip();
  outline_.Clear();
  buildingClip_ = 0;
}

void GCheetahPaths::SetTransform(GTransformAttribute* transform) {
  if (transform == nullptr || !context_.base.InPage()) return;
  GShortPoint offset;
  GRealPair scale;
  transform->GetOffset(offset);
  transform->GetScale(scale);
  XLSetPageDefaultCTM(S());
  XLSetPageOriginS16(S(), offset.x, offset.y);
  XLSetPageRotation(S(), transform->GetRotation());
  XLSetPageScale(S(), scale.x, scale.y);
  context_.base.NotePageTransform(*transform);
  // Widths and clip boxes are sent again in the new units.
  drawing_.ForgetScaledState();
  transform->changed = 0;
}
