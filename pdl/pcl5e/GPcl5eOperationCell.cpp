// The operation cell: the raster operation and the pattern transparency
// in force, and what a shape's paints print under the operation where the
// printer cannot combine by it.
#include "pdl/pcl5e/GPcl5eOperationCell.h"

#include "graphics/GFillMode.h"
#include "graphics/GRasterOperationCodes.h"
#include "graphics/GShapeGraphic.h"
#include "pdl/pcl5e/GPcl5eContext.h"
#include "pdl/pcl5e/GPcl5eMode.h"
#include "pdl/pcl5e/GPcl5eOutput.h"
#include "pdl/pcl5e/GPcl5ePatternCell.h"
#include "pdl/pcl5e/GPcl5eSentState.h"

GPcl5eOperationCell::GPcl5eOperationCell(GPcl5eContext& context, GPcl5eSentValues& sent, GPcl5eMode& mode,
                                         GPcl5ePatternCell& patterns)
    : context_(context), sent_(sent), mode_(mode), patterns_(patterns) {}

void GPcl5eOperationCell::SetRasterOperation(GRasterOperation* operation) {
  if (operation == nullptr) return;
  uint16_t code = operation->GetCode();
  int32_t transparency = sent_.patternTransparency;
  sent_.extendedOperation = operation->GetKind() == 1 ? code : -1;
  if (operation->GetKind() == 1) {
    transparency = code >= 0xA000 && code <= 0xAFFF ? 1 : 0;
    // Opaque or not, the ternary code is the low byte.
    code = static_cast<uint16_t>(code & 0xFF);
  }
  if (sent_.sourceTransparency != 0) {
    sent_.sourceTransparency = 0;
    sent_.pendingPcl ^= GPcl5eSentState::kPclSourceTransparency;
  }
  if (transparency != sent_.patternTransparency) {
    sent_.pendingPcl ^= GPcl5eSentState::kPclPatternTransparency;
    sent_.pendingGl2 ^= GPcl5eSentState::kGl2Transparency;
    sent_.patternTransparency = transparency;
  }
  sent_.WantRasterOperation(code);
}

bool GPcl5eOperationCell::BeginShapePaints() {
  shapeFlags_ = -1;
  forced_[0].on = forced_[1].on = false;
  const auto code = static_cast<uint8_t>(sent_.rasterOperation & 0xFF);
  if ((context_.capabilities & GPcl5eCapability::kCapRasterOperations) != 0 ||
      GImageRasterOperation::ShapePrintsBrush(code) || code == GRasterOperationCodes::kLeaveThePage)
    return true;
  // The printer paints the shape as its paints say: each paint is worked
  // out under the operation (GImageRasterOperation::PaintOfShape) and
  // prints as it is, in the colour it gives, or not at all.
  shapeFlags_ = sent_.drawing.flags;
  const auto extended = static_cast<uint16_t>(code | (sent_.patternTransparency == 1 ? 0xA000 : 0xB000));
  for (int32_t pen : {1, 2}) {
    const int32_t bit = pen == 1 ? 1 : 2;
    const int32_t kind = pen == 1 ? sent_.drawing.penKind : sent_.drawing.brushKind;
    if ((sent_.drawing.flags & bit) == 0) continue;
    const GImageRasterOperation::Brush paint = kind == 0                 ? GImageRasterOperation::Brush::kColour
                                               : kind == 1 || kind == 2 ? GImageRasterOperation::Brush::kPattern
                                                                        : GImageRasterOperation::Brush::kNone;
    // The colour as the job prints it: its own in colour mode 1, else
    // through the job's gray conversion.
    uint8_t rgb[3];
    for (int i = 0; i < 3; ++i) rgb[i] = pen == 1 ? sent_.drawing.penRgb[i] : sent_.drawing.brushColor[i];
    if (context_.colourMode != 1) rgb[0] = rgb[1] = rgb[2] = patterns_.GrayOf(rgb);
    const GImageRasterOperation::Paint result = GImageRasterOperation(extended, paint, rgb).PaintOfShape();
    if (result.kind == GImageRasterOperation::Paint::Kind::kLeave) {
      sent_.drawing.flags &= ~bit;
    } else if (result.kind == GImageRasterOperation::Paint::Kind::kColour) {
      ForcedPaint& forced = forced_[pen == 1 ? 0 : 1];
      forced.on = true;
      for (int i = 0; i < 3; ++i) forced.rgb[i] = result.rgb[i];
    }
  }
  // The fill is selected afresh, in the colour given or its own after.
  sent_.fillPcl = sent_.fillGl2 = 0;
  return (sent_.drawing.flags & 3) != 0;
}

bool GPcl5eOperationCell::EndShapePaints() {
  if (shapeFlags_ < 0) return false;
  sent_.drawing.flags = shapeFlags_;
  shapeFlags_ = -1;
  const bool penForced = forced_[0].on;
  forced_[0].on = forced_[1].on = false;
  sent_.fillPcl = sent_.fillGl2 = 0;
  return penForced;
}

bool GPcl5eOperationCell::LeavesThePage(bool printerCombines) const {
  return sent_.rasterOperation == GRasterOperationCodes::kLeaveThePage &&
         (!printerCombines || (context_.capabilities & GPcl5eCapability::kCapRasterOperations) == 0);
}

void GPcl5eOperationCell::SendOperation(int code) {
  mode_.SetMode(1);
  context_.output.Emit("MC1,%fA%A0", code);
  // The operation in force is the printer's again in GL/2.
  if (code == sent_.rasterOperation) sent_.pendingGl2 &= ~GPcl5eSentState::kGl2MergeControl;
}

void GPcl5eOperationCell::SetPatternTransparency(int32_t value) {
  const bool changed = value != sent_.patternTransparency;
  const bool gl2 = sent_.inGl2 != 0;
  uint32_t& pending = gl2 ? sent_.pendingGl2 : sent_.pendingPcl;
  const uint32_t bit = gl2 ? static_cast<uint32_t>(GPcl5eSentState::kGl2Transparency)
                           : static_cast<uint32_t>(GPcl5eSentState::kPclPatternTransparency);
  bool write = false;
  if ((pending & bit) != 0 && !changed) {
    pending &= ~bit;
    write = true;
  } else if ((pending & bit) == 0 && changed) {
    pending |= bit;
    write = true;
  }
  if (!write) return;
  if (gl2)
    context_.output.Emit(value == 1 ? "TR1" : "TR0");
  else
    context_.output.Emit(value == 1 ? "#1B*v0O" : "#1B*v1O");
}


bool GPcl5eOperationCell::Forced(int32_t pen) const { return forced_[pen == 1 ? 0 : 1].on; }

const uint8_t* GPcl5eOperationCell::ForcedColour(int32_t pen) const { return forced_[pen == 1 ? 0 : 1].rgb; }

void GPcl5eOperationCell::SendImageOperation(uint16_t operation) {
  if ((context_.capabilities & GPcl5eCapability::kCapRasterOperations) == 0 ||
      (sent_.rasterOperation == operation && (sent_.pendingPcl & GPcl5eSentState::kPclRasterOperation) == 0))
    return;
  context_.output.Emit("#1B*l%fA%A0O", operation);
  if (sent_.rasterOperation != operation)
    sent_.pendingPcl |= GPcl5eSentState::kPclRasterOperation;
  else
    sent_.pendingPcl &= ~GPcl5eSentState::kPclRasterOperation;
}

GImageRasterOperation GPcl5eOperationCell::TwoColourOperation() const {
  const int32_t kind = sent_.drawing.brushKind;
  const GImageRasterOperation::Brush brush = kind == 0               ? GImageRasterOperation::Brush::kColour
                                             : kind == 1 || kind == 2 ? GImageRasterOperation::Brush::kPattern
                                                                      : GImageRasterOperation::Brush::kNone;
  // The brush's colour as the job prints it: its own in colour mode 1,
  // else through the job's gray conversion.
  uint8_t rgb[3] = {sent_.drawing.brushColor[0], sent_.drawing.brushColor[1], sent_.drawing.brushColor[2]};
  if (context_.colourMode != 1) rgb[0] = rgb[1] = rgb[2] = patterns_.GrayOf(rgb);
  return GImageRasterOperation(static_cast<uint16_t>(sent_.extendedOperation), brush, rgb);
}

bool GPcl5eOperationCell::OperationChangesImages() const {
  return sent_.extendedOperation >= 0 &&
         GImageRasterOperation::ChangesImage(static_cast<uint8_t>(sent_.extendedOperation & 0xFF),
                                             (sent_.extendedOperation >> 12) == 0xA);
}

