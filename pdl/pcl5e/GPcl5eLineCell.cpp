// The line cell: the pen's width, line type, ends and joins, each written
// where the printer holds another.
#include "pdl/pcl5e/GPcl5eLineCell.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "graphics/GCap.h"
#include "graphics/GPaint.h"
#include "graphics/GPen.h"
#include "pdl/GDashPattern.h"
#include "pdl/pcl5e/GPcl5eContext.h"
#include "pdl/pcl5e/GPcl5eMode.h"
#include "pdl/pcl5e/GPcl5eOutput.h"
#include "pdl/pcl5e/GPcl5eSentState.h"

GPcl5eLineCell::GPcl5eLineCell(GPcl5eContext& context, GPcl5eBase& base, GPcl5eSentValues& sent, GPcl5eMode& mode)
    : context_(context), base_(base), sent_(sent), mode_(mode) {}

void GPcl5eLineCell::SetNoPen(GNoPen*) {
  sent_.drawing.flags &= ~1;
}

void GPcl5eLineCell::ApplyPaintAndWidth(GPen* pen) {
  sent_.drawing.flags |= 1;
  if (GPaint* paint = pen->GetPaint()) context_.output.Relatch(paint->ApplyAsPen(&base_.Painter()));
  sent_.drawing.penWidth = static_cast<int>(pen->GetWidth() * sent_.transform.scaleX);
  SetWidth(sent_.drawing.penWidth);
}

void GPcl5eLineCell::SetPen(GPen* pen) {
  if (pen == nullptr) return;
  if (sent_.lineType != 0) {
    mode_.SetMode(1);
    context_.output.Emit("LT");
    sent_.lineType = 0;
    sent_.dashLeadIn = 0;
    dashLengths_.clear();
  }
  ApplyPaintAndWidth(pen);
}

void GPcl5eLineCell::SetDashedPen(GDashedPen* pen) {
  if (pen == nullptr) return;
  const GDashPattern pattern(pen);
  if (pattern.Solid()) {
    SetPen(pen);
    return;
  }
  ApplyPaintAndWidth(pen);
  mode_.SetMode(1);
  // A line type has no phase: the pattern is sent as it runs from the
  // pen's phase on, so that the dashes fall where the other languages put
  // them.
  // A line type starts with a dash: one whose pattern starts in a gap
  // would put a dash of no length there (a dot, with round or square caps)
  // in every gap. The pattern goes from the dash after the gap instead, and
  // the figures move the pen up over the gap first (the printer starts
  // the pattern afresh where the pen goes down).
  std::vector<int32_t> lengths = pattern.LengthsFromPhase();
  sent_.dashLeadIn = 0;
  if (lengths.size() >= 4 && lengths[0] == 0) {
    sent_.dashLeadIn = lengths[1];
    lengths.back() += lengths[1];
    lengths.erase(lengths.begin(), lengths.begin() + 2);
  }
  context_.output.Emit("UL1");
  int64_t sum = 0;
  for (int32_t length : lengths) {
    context_.output.Emit(",%fA%A0", length);
    sum += length;
  }
  // The pattern length in millimetres (25.4 to the inch) on the sheet, in
  // ten-thousandths: the lengths are in drawing units, which the page's
  // scale (a page printed smaller, n-up) shrinks as it does the pen's
  // width; rounded, as two decimals cut short would let the dashes drift
  // along a long line.
  const int32_t resolution = (context_.xResolution + context_.yResolution) / 2;
  const double millimetres =
      static_cast<double>(sum) * std::fabs(sent_.transform.scaleX) * 25.4 / (resolution > 0 ? resolution : 600);
  const auto tenThousandths =
      static_cast<int32_t>(std::clamp<double>(std::round(millimetres * 10000), 0.0, static_cast<double>(INT32_MAX)));
  context_.output.Emit("LT1,%fA10000/0.00005+%F4,1", tenThousandths);
  sent_.lineType = 1;
  dashLengths_ = lengths;
}

void GPcl5eLineCell::SetLineCap(GCap* cap) {
  if (cap == nullptr) return;
  mode_.SetMode(1);
  int value = 0;
  switch (cap->GetCap()) {
    case 0: value = 4; break;
    case 1: value = 2; break;
    case 2: value = 1; break;
    default: break;
  }
  if (value == 0) return;
  context_.output.Emit("LA1,%fA%A0", value);
  sent_.cap = value;
}

void GPcl5eLineCell::SetLineJoin(GJoint* joint) {
  if (joint == nullptr) return;
  mode_.SetMode(1);
  int value = 0;
  switch (joint->GetJoin()) {
    case 0: value = 1; break;
    case 1: value = 4; break;
    case 2: value = 5; break;
    case 3: value = 6; break;
    default: break;
  }
  if (value != 0) {
    context_.output.Emit("LA2,%fA%A0", value);
    sent_.join = value;
    sent_.roundCurves = false;
  }
}

void GPcl5eLineCell::SetMiterJoin(GMiterJoint* joint) {
  if (joint == nullptr) return;
  mode_.SetMode(1);
  const float limit = joint->GetMiterLimit();
  const int16_t truncated = static_cast<int16_t>(std::isfinite(limit) && std::fabs(limit) < 32767.0f ? limit : 0);
  context_.output.Emit("LA2,1,3,%fA%A0", static_cast<int32_t>(truncated + 0.5));
  sent_.join = 1;
  sent_.miterLimit = static_cast<int32_t>(truncated + 0.5);
  sent_.roundCurves = false;
}

void GPcl5eLineCell::JoinCurvesRound() {
  // The printer draws a curve as short lines joined by the pen's join: a
  // mitre (or even a bevel) at a sharp turn of the curve juts out as a
  // spike, where the other languages join the pieces of a curve round. The
  // figure's curves go with round joins, the pen's join sent again once
  // the figure is stroked.
  // Only an edge has joins.
  if ((sent_.drawing.flags & 1) == 0 || sent_.join == 4 || sent_.roundCurves) return;
  mode_.SetMode(1);
  context_.output.Emit("LA2,4");
  sent_.roundCurves = true;
}

void GPcl5eLineCell::RestoreJoin() {
  if (!sent_.roundCurves) return;
  mode_.SetMode(1);
  if (sent_.join == 1)
    context_.output.Emit("LA2,1,3,%fA%A0", sent_.miterLimit);
  else
    context_.output.Emit("LA2,%fA%A0", sent_.join);
  sent_.roundCurves = false;
}

void GPcl5eLineCell::SetWidth(int width) {
  if (width == sent_.penWidth) return;
  mode_.SetMode(1);
  // Millimetres at 24 dots a millimetre, one dot added: the width is in
  // dots of the job's resolution, counted in 600-dpi dots (a 300-dpi
  // job's dot is two) so that a pen prints as wide at every resolution,
  // at least one of them (the thinnest pen is 0.084 mm at each); in
  // thousandths of a dot, so that a whole number of dots stays exact.
  const int32_t resolution = (context_.xResolution + context_.yResolution) / 2;
  const double dots = std::max(width * 600.0 / (resolution > 0 ? resolution : 600), 1.0);
  context_.output.Emit("PW%fA1000/1+24/1 1000/+%F3", static_cast<int32_t>(std::min(std::round(dots * 1000), 2.0e9)));
  sent_.penWidth = width;
}


void GPcl5eLineCell::SendWidth(bool always) {
  if (always) sent_.penWidth = -1;
  SetWidth(sent_.drawing.penWidth);
}

// ---- What is in force ----

bool GPcl5eLineCell::Edges() const { return (sent_.drawing.flags & 1) != 0; }
int GPcl5eLineCell::PenWidth() const { return sent_.drawing.penWidth; }
int32_t GPcl5eLineCell::Join() const { return sent_.join; }
int32_t GPcl5eLineCell::MiterLimit() const { return sent_.miterLimit; }
int32_t GPcl5eLineCell::Cap() const { return sent_.cap; }
bool GPcl5eLineCell::MitresCorners() const { return Edges() && sent_.join == 1 && !sent_.roundCurves; }
bool GPcl5eLineCell::Dashed() const { return sent_.lineType != 0; }
int32_t GPcl5eLineCell::DashLeadIn() const { return sent_.dashLeadIn; }
