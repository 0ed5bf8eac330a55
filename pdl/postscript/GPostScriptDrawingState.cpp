// The PostScript generator's drawing state: pens, brushes, colours, line
// ends and joins, the fill rule, clips and raster operations as the
// setters of the standard procset.
#include "pdl/postscript/GPostScriptDrawingState.h"

#include <vector>

#include "graphics/GBrush.h"
#include "graphics/GCap.h"
#include "graphics/GClip.h"
#include "graphics/GColor.h"
#include "graphics/GFillMode.h"
#include "graphics/GGrayConversion.h"
#include "graphics/GPaint.h"
#include "graphics/GPen.h"
#include "graphics/GRasterOperationCodes.h"
#include "model/GColorAttributes.h"
#include "pdl/GDashPattern.h"
#include "pdl/postscript/GPostScriptContext.h"
#include "pdl/postscript/GPostScriptOutput.h"
#include "printpath/GJobContext.h"

namespace {

// The paint's colour as red, green and blue; black without one.
void PsRgbOf(GColorPaint* paint, uint8_t rgb[3]) {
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

PSLIB& GPostScriptDrawingState::W() const { return context_.output.Writer(); }

PSLIBDraw& GPostScriptDrawingState::D() const { return context_.output.Writer().Draw(); }

uint8_t GPostScriptDrawingState::GrayOf(uint8_t red, uint8_t green, uint8_t blue) const {
  // The render instance's conversion, as every generator of the job grays
  // colours; without one the luminance.
  return GrayByte(GJobContext::GrayFunctionOf(context_.base.JobContext()), red, green, blue);
}

GImageRasterOperation GPostScriptDrawingState::OperationInForce() const {
  return GImageRasterOperation(sent_.rasterOperation, sent_.brushKind, sent_.brushRgb);
}

// ---- Clips ----

int32_t GPostScriptDrawingState::WriteClipRule(GClip* clip) {
  const int32_t rule = clip->GetClipRule();
  if (rule == 0 || rule == 1) {
    D().WriteInteger(rule);
    D().WriteOperator("U", false);
  }
  return clip->GetClipRegion() == 1 ? 1 : 0;
}

void GPostScriptDrawingState::WriteRectangleOperands(const GRect& r) {
  D().WriteInteger(r.right - r.left);
  D().WriteInteger(r.bottom - r.top);
  D().WriteInteger(r.left);
  D().WriteInteger(r.top);
}

void GPostScriptDrawingState::ClipToPage(GClipToPage* clip) {
  if (clip != nullptr) clip->changed = 0;
  context_.output.EnsureStreamStarted(1);
  D().WriteOperator("Y", true);
}

void GPostScriptDrawingState::ClipToRectangle(GClipToSingleRectangle* clip) {
  if (clip == nullptr) return;
  clip->changed = 0;
  context_.output.EnsureStreamStarted(1);
  const int32_t region = WriteClipRule(clip);
  D().WriteInteger(region);
  D().WriteOperator("e", false);
  WriteRectangleOperands(clip->GetRectangle());
  D().WriteOperator("CB", true);
}

void GPostScriptDrawingState::ClipToRectangles(GClipToRectangle* clip) {
  if (clip == nullptr) return;
  clip->changed = 0;
  context_.output.EnsureStreamStarted(1);
  const int32_t region = WriteClipRule(clip);
  const uint32_t count = clip->GetCount();
  if (count == 1) {
    GRect r;
    clip->GetRectangle(0, r);
    D().WriteInteger(region);
    D().WriteOperator("e", false);
    WriteRectangleOperands(r);
    D().WriteOperator("CB", true);
  } else if (count > 1) {
    D().WriteOperator("O", true);
    for (uint32_t i = 0; i < count; ++i) {
      GRect r;
      clip->GetRectangle(i, r);
      WriteRectangleOperands(r);
      D().WriteOperator("BP", true);
    }
    D().WriteInteger(region);
    D().WriteOperator("e", false);
    D().WriteOperator("AG", true);
  }
}

// ---- Pens, brushes and colours ----

void GPostScriptDrawingState::SetBrush(GBrush* brush) {
  if (brush != nullptr) {
    brush->changed = 0;
    if (GPaint* paint = brush->GetPaint()) context_.output.Relatch(paint->ApplyAsBrush(&context_.base.Painter()));
  }
}

void GPostScriptDrawingState::SetNoBrush(GNoBrush* brush) {
  if (brush != nullptr) brush->changed = 0;
  context_.output.EnsureStreamStarted(1);
  D().WriteOperator("E", true);
  sent_.brushKind = GImageRasterOperation::Brush::kNone;
}

void GPostScriptDrawingState::SetNoPen(GNoPen* pen) {
  if (pen != nullptr) pen->changed = 0;
  context_.output.EnsureStreamStarted(1);
  D().WriteOperator("I", true);
  sent_.penKind = GImageRasterOperation::Brush::kNone;
}

void GPostScriptDrawingState::SetBrushColor(GColorPaint* paint) {
  context_.output.EnsureStreamStarted(1);
  uint8_t rgb[3];
  PsRgbOf(paint, rgb);
  if (context_.colourMode == 1) {
    D().SetImageColourSpace(1);
    for (uint8_t c : rgb) D().WriteInteger(c);
    D().WriteOperator("H", true);
    for (int i = 0; i < 3; ++i) sent_.brushRgb[i] = rgb[i];
  } else {
    D().SetImageColourSpace(0);
    const uint8_t gray = GrayOf(rgb[0], rgb[1], rgb[2]);
    D().WriteInteger(gray);
    D().WriteOperator("F", true);
    for (uint8_t& c : sent_.brushRgb) c = gray;
  }
  sent_.brushKind = GImageRasterOperation::Brush::kColour;
}

void GPostScriptDrawingState::SetPenColor(GColorPaint* paint) {
  context_.output.EnsureStreamStarted(1);
  uint8_t rgb[3];
  PsRgbOf(paint, rgb);
  D().SetImageColourSpace(1);
  if (context_.colourMode == 1) {
    for (uint8_t c : rgb) D().WriteInteger(c);
    D().WriteOperator("L", true);
    for (int i = 0; i < 3; ++i) sent_.penRgb[i] = rgb[i];
  } else {
    const uint8_t gray = GrayOf(rgb[0], rgb[1], rgb[2]);
    D().WriteInteger(gray);
    D().WriteOperator("J", true);
    for (uint8_t& c : sent_.penRgb) c = gray;
  }
  sent_.penKind = GImageRasterOperation::Brush::kColour;
}

void GPostScriptDrawingState::SetBrushPattern(GPaint* pattern) {
  context_.output.EnsureStreamStarted(1);
  const bool defined = tiles_.DefinePattern(pattern, 1) != 0;
  D().WriteOperator(defined ? "G" : "E", true);
  sent_.brushKind = defined ? GImageRasterOperation::Brush::kPattern : GImageRasterOperation::Brush::kNone;
}

void GPostScriptDrawingState::SetPenPattern(GPaint* pattern) {
  context_.output.EnsureStreamStarted(1);
  // "K" takes the pattern the definition left on the operand stack; an
  // operand in front of it would become the pen's pattern instead and
  // leave the pattern behind on the stack.
  if (tiles_.DefinePattern(pattern, 2) != 0) {
    D().WriteOperator("K", true);
    sent_.penKind = GImageRasterOperation::Brush::kPattern;
  } else {
    D().WriteOperator("I", true);
    sent_.penKind = GImageRasterOperation::Brush::kNone;
  }
}

void GPostScriptDrawingState::WritePenWidthAndPaint(GPen* pen) {
  D().WriteInteger(pen->GetWidth());
  D().WriteOperator("V", true);
  if (GPaint* paint = pen->GetPaint()) context_.output.Relatch(paint->ApplyAsPen(&context_.base.Painter()));
}

void GPostScriptDrawingState::SetPen(GPen* pen) {
  if (pen == nullptr) return;
  pen->changed = 0;
  context_.output.EnsureStreamStarted(1);
  W().WriteText("[] ");
  D().WriteOperator("W", false);
  WritePenWidthAndPaint(pen);
}

void GPostScriptDrawingState::SetDashedPen(GDashedPen* pen) {
  if (pen == nullptr) return;
  pen->changed = 0;
  context_.output.EnsureStreamStarted(1);
  const GDashPattern pattern(pen);
  std::vector<int16_t> dashes;
  for (int32_t length : pattern.Lengths()) dashes.push_back(static_cast<int16_t>(length));
  D().WriteIntegerArray(dashes.data(), static_cast<uint32_t>(dashes.size()));
  W().WriteText(" ");
  // The phase a dashed line starts at follows the array ("W" takes a
  // bare array as phase 0).
  if (!pattern.Solid()) D().WriteInteger(pattern.Phase());
  D().WriteOperator("W", false);
  WritePenWidthAndPaint(pen);
}

void GPostScriptDrawingState::SetLineCap(GCap* cap) {
  if (cap == nullptr) return;
  cap->changed = 0;
  context_.output.EnsureStreamStarted(1);
  static const int32_t kPsCaps[3] = {1, 2, 0};
  const int32_t kind = cap->GetCap();
  if (kind >= 0 && kind <= 2) {
    D().WriteInteger(kPsCaps[kind]);
    D().WriteOperator("AH", true);
  }
}

void GPostScriptDrawingState::SetLineJoin(GJoint* joint) {
  if (joint == nullptr) return;
  joint->changed = 0;
  context_.output.EnsureStreamStarted(1);
  const int32_t join = joint->GetJoin();
  if (join >= 0 && join <= 3) {
    D().WriteInteger(join);
    D().WriteOperator("AI", true);
  }
}

void GPostScriptDrawingState::SetMiterJoin(GMiterJoint* joint) {
  if (joint == nullptr) return;
  joint->changed = 0;
  context_.output.EnsureStreamStarted(1);
  const float limit = joint->GetMiterLimit();
  // Truncated into the 16-bit range; a negative or unreadable limit is 0.
  const uint16_t value = !(limit > 0) ? 0 : limit >= 65535.0f ? 65535 : static_cast<uint16_t>(limit);
  D().WriteInteger(value);
  D().WriteOperator("AJ", true);
  D().WriteInteger(0);
  D().WriteOperator("AI", true);
}

void GPostScriptDrawingState::SetFillMode(GFillMode* fillMode) {
  if (fillMode == nullptr) return;
  fillMode->changed = 0;
  context_.output.EnsureStreamStarted(1);
  if (fillMode->GetMode() == 0 || fillMode->GetMode() == 1) {
    D().WriteInteger(fillMode->GetMode() == 0 ? 1 : 0);
    D().WriteOperator("T", true);
    sent_.windingFill = fillMode->GetMode() == 1 ? 1 : 0;
  }
}

// ---- Raster operations ----

void GPostScriptDrawingState::SetRasterOperation(GRasterOperation* operation) {
  if (operation == nullptr) return;
  operation->changed = 0;
  if (operation->GetKind() == 1) {
    context_.output.EnsureStreamStarted(1);
    WriteRasterOperation(operation->GetCode());
  }
}

bool GPostScriptDrawingState::ShapePaints(GImageRasterOperation::Paint paints[2]) const {
  // The procset reads the operation only to drop a path under the code
  // that leaves the page: under any other that changes what a shape
  // prints, the pen and the brush are set for the painting to what the
  // operation gives them (GImageRasterOperation::PaintOfShape). The
  // procset's own code (no extended code given) paints as it is.
  const auto code = static_cast<uint8_t>(sent_.rasterOperation & 0xFF);
  if (!ExtendedOperationInForce() || GImageRasterOperation::ShapePrintsBrush(code) ||
      code == GRasterOperationCodes::kLeaveThePage)
    return false;
  paints[0] = GImageRasterOperation(sent_.rasterOperation, sent_.penKind, sent_.penRgb).PaintOfShape();
  paints[1] = GImageRasterOperation(sent_.rasterOperation, sent_.brushKind, sent_.brushRgb).PaintOfShape();
  return paints[0].kind != GImageRasterOperation::Paint::Kind::kBrush ||
         paints[1].kind != GImageRasterOperation::Paint::Kind::kBrush;
}

void GPostScriptDrawingState::WritePaint() {
  GImageRasterOperation::Paint paints[2];
  if (!ShapePaints(paints)) {
    D().WriteOperator("P", true);
    return;
  }
  // The procset's paints are put back after the painting.
  W().WriteText("xlattr aload pop ");
  for (int pen = 0; pen < 2; ++pen) {
    const GImageRasterOperation::Paint& paint = paints[pen];
    if (paint.kind == GImageRasterOperation::Paint::Kind::kLeave) {
      D().WriteOperator(pen == 0 ? "I" : "E", true);
    } else if (paint.kind == GImageRasterOperation::Paint::Kind::kColour) {
      if (context_.colourMode == 1) {
        for (uint8_t c : paint.rgb) D().WriteInteger(c);
        D().WriteOperator(pen == 0 ? "L" : "H", true);
      } else {
        D().WriteInteger(paint.rgb[0]);
        D().WriteOperator(pen == 0 ? "J" : "F", true);
      }
    }
  }
  D().WriteOperator("P", true);
  W().WriteText("xlattr astore pop\n");
}

void GPostScriptDrawingState::StartPage(bool write) {
  if (write) {
    if (sent_.windingFill != 0) {
      D().WriteInteger(1);
      D().WriteOperator("T", true);
    }
    // The procset keeps its raster operation from page to page: a page
    // starts with the procset's own source copy, whatever the page before
    // ended with (under kLeaveThePage every path of the page would be
    // dropped).
    if (sent_.rasterOperation != GRasterOperationCodes::kSourceCopy)
      WriteRasterOperation(GRasterOperationCodes::kSourceCopy);
  }
  sent_.windingFill = 0;
}

bool GPostScriptDrawingState::SelectGlyphMapping(int32_t mapping) {
  if (mapping == sent_.glyphMapping) return false;
  sent_.glyphMapping = mapping;
  return true;
}

void GPostScriptDrawingState::WriteRasterOperation(uint16_t code) {
  sent_.rasterOperation = code;
  D().WriteInteger(code & 0xFF);
  D().WriteOperator("R3", false);
  D().WriteInteger((code >> 12) == 0xA ? 1 : 0);
  D().WriteOperator("Z", true);
}
