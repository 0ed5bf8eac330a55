// GPostScriptDrawingState: the drawing state of a PostScript page as the
// standard procset takes it: the pen (width, dashes, colour or pattern),
// the brush (colour or pattern, or none), line caps, joins and the miter
// limit, the fill rule, the clip to the page or to rectangles, and the
// raster operation. Colours go out as RGB in a colour job, else as the
// job's grays. It writes through the context's output, notes the brush,
// fill rule and raster operation in force in the sent state, and has
// patterns defined by the raster part (GPostScriptPatternTiles); paints of a pen or brush dispatch
// themselves to the context's generator.
#pragma once

#include <cstdint>

#include "pdl/GImageRasterOperation.h"

class GAttribute;
class GBrush;
class GCap;
class GClip;
class GClipToPage;
class GClipToRectangle;
class GClipToSingleRectangle;
class GColorPaint;
class GDashedPen;
class GFillMode;
class GJoint;
class GMiterJoint;
class GNoBrush;
class GNoPen;
class GPaint;
class GPen;
class GRasterOperation;
class PSLIB;
class PSLIBDraw;
struct GPostScriptContext;
struct GRect;

// The patterns of pattern paints. The raster part defines them (it writes
// a pattern as an image, a floor above the drawing state) and the drawing
// state asks for a paint's pattern as it selects the paint.
class GPostScriptPatternTiles {
 public:
  // 1 when the paint's pattern was written (kind 1 brush, 2 pen), 0 when
  // it cannot be.
  virtual int32_t DefinePattern(GPaint* pattern, int32_t kind) = 0;

 protected:
  ~GPostScriptPatternTiles() = default;
};

class GPostScriptDrawingState {
 public:
  explicit GPostScriptDrawingState(GPostScriptContext& context) : context_(context) {}

  // Each clears the attribute's changed mark (where it has one), starts
  // driver drawing and answers the sink status, taken.
  int16_t SetBrush(GBrush* brush);
  int16_t SetNoBrush(GNoBrush* brush);
  int16_t SetBrushColor(GColorPaint* paint);
  int16_t SetBrushPattern(GPaint* pattern);
  int16_t SetPen(GPen* pen);
  int16_t SetNoPen(GNoPen* pen);
  int16_t SetDashedPen(GDashedPen* pen);
  int16_t SetPenColor(GColorPaint* paint);
  int16_t SetPenPattern(GPaint* pattern);
  int16_t SetLineCap(GCap* cap);
  int16_t SetLineJoin(GJoint* joint);
  int16_t SetMiterJoin(GMiterJoint* joint);
  int16_t SetFillMode(GFillMode* fillMode);
  int16_t ClipToPage(GClipToPage* clip);
  int16_t ClipToRectangles(GClipToRectangle* clip);
  int16_t ClipToRectangle(GClipToSingleRectangle* clip);
  int16_t SetRasterOperation(GRasterOperation* operation);

  // The rule ("U") when the clip has one; the region kind (0 or 1).
  int32_t WriteClipRule(GClip* clip);
  // Puts the operation (a whole extended code) in force in the procset.
  void WriteRasterOperation(uint16_t code);
  // The raster operation in force with the brush it may paint.
  GImageRasterOperation OperationInForce() const;
  // A colour's gray byte by the job's gray conversion.
  uint8_t GrayOf(uint8_t red, uint8_t green, uint8_t blue) const;

 private:
  void WriteRectangleOperands(const GRect& r);
  void WritePenWidthAndPaint(GPen* pen);
  PSLIB& W() const;
  PSLIBDraw& D() const;
  int16_t TakeWriteStatus();

  GPostScriptContext& context_;
};
