// GCheetahDrawingState: the drawing state of a PCL XL page as the printer
// takes it: the colour space and its palettes, the pen's and the brush's
// sources, the pen's width, dashes, line ends, joins and miter limit, the
// fill rule, the clip mode and the clip to the page or to rectangles, and
// the raster operation with its transparency modes. Every graphic brings
// its whole bundle, so each operator is written only when the printer does
// not hold its value already, and what goes out is noted in the sent
// state. It writes through the context's output and reads and writes the
// context's sent state; paints of a pen or brush dispatch themselves to
// the context's generator, and a pattern paint's pattern is defined by the
// raster part (GCheetahPatternTiles).
#pragma once

#include <cstdint>
#include <vector>

#include "pdl/pclxl/GCheetahSentState.h"

class GBrush;
class GCap;
class GClipToPage;
class GClipToRectangle;
class GClipToSingleRectangle;
class GColorMap;
class GColorPaint;
class GDashedPen;
class GFillMode;
class GHalftone;
class GJoint;
class GMiterJoint;
class GNoBrush;
class GNoPen;
class GPaint;
class GPaletteTable;
class GPen;
class GRasterOperation;
struct GCheetahContext;
struct GRect;

// The raster patterns of pattern paints in the printer. The raster part
// defines them (it writes a pattern as an image, a floor above the drawing
// state) and the drawing state asks for a paint's pattern as it selects
// the paint.
class GCheetahPatternTiles {
 public:
  // Defines the paint's bitmap as raster pattern patternId; false when the
  // paint has no bitmap or an empty one.
  virtual bool DefinePattern(GPaint* paint, int16_t patternId) = 0;

 protected:
  ~GCheetahPatternTiles() = default;
};

class GCheetahDrawingState {
 public:
  using Source = GCheetahSentState::Source;
  using Clip = GCheetahSentState::Drawing::Clip;

  explicit GCheetahDrawingState(GCheetahContext& context) : context_(context) {}

  // ---- The receivers of the graphics state ----
  // Each clears the attribute's changed mark and answers the write status,
  // taken.
  int16_t SetPen(GPen* pen);
  int16_t SetDashedPen(GDashedPen* pen);
  int16_t SetNoPen(GNoPen* pen);
  int16_t SetBrush(GBrush* brush);
  int16_t SetNoBrush(GNoBrush* brush);
  int16_t SetLineCap(GCap* cap);
  int16_t SetLineJoin(GJoint* joint);
  int16_t SetMiterJoin(GMiterJoint* joint);
  int16_t SetFillMode(GFillMode* fillMode);
  int16_t ClipToPage(GClipToPage* clip);
  int16_t ClipToRectangles(GClipToRectangle* clip);
  int16_t ClipToRectangle(GClipToSingleRectangle* clip);
  int16_t SetColorMap(GColorMap* colorMap);
  int16_t SetHalftone(GHalftone* halftone);
  int16_t SetRasterOperation(GRasterOperation* operation);
  // A colour as the pen's or the brush's source: RGB with colour output,
  // else the gray level of the colour.
  int16_t SetColorSource(GColorPaint* paint, bool pen);
  // A pattern as the pen's or the brush's source: its raster pattern when
  // it can be defined, else the null source.
  int16_t SetPatternSource(GPaint* pattern, bool pen);

  // ---- Colour spaces ----
  // The colour space of an image, with its palette padded to 2^bits
  // entries when it has one (and, for RGB, fewer than 24 bits a pixel);
  // true when a palette was written.
  bool SendRGBPalette(const GPaletteTable* palette, uint32_t bitsPerPixel);
  bool SendGrayPalette(const GPaletteTable* palette, uint32_t bitsPerPixel);
  // The colour space with a palette given as its bytes (three a colour in
  // RGB, else one gray level), already as the printer takes them.
  void SendPaletteBytes(bool rgb, const std::vector<uint8_t>& bytes);

  // ---- The operators, each written only when the printer lacks it ----
  void SendColorSpace(uint8_t space);
  void SendSource(bool pen, const GCheetahSentState::Source& source);
  void SendPenWidth(uint16_t width);
  void SendSolidLine();
  void SendLineCap(uint8_t cap);
  void SendLineJoin(uint8_t join);
  void SendMiterLimit(uint16_t length);
  void SendFillMode(uint8_t mode);
  void SendClipMode(uint8_t mode);
  // The clip to one rectangle; the same rectangle and region again, with
  // no other clip between, changes nothing.
  void SendClipRectangle(const GRect& box, uint8_t region);
  // SetClipMode from the fill rule (even-odd for rule 1, non-zero winding
  // for rule 0); the region byte: 1 keeps the outside, 0 the inside.
  uint8_t ClipModeAndRegion(int32_t rule, int32_t region);

  // Whether the pen in force is dashed (its pattern runs along the outline).
  bool DashedPen() const { return dashedPen_; }

 private:
  GCheetahContext& context_;
  bool dashedPen_ = false;
};
