// GPostScriptRaster: the images of a PostScript page: raster graphics cut
// to the page and the clip, the patterns of pattern paints, and the one
// image writer behind both, which reads a bitmap through the raster
// pipeline (dithered for gray jobs; run-length encoded when the job asks
// for compression) and writes it as an image or a pattern of the standard
// procset, its data in blocks. Under a raster operation that changes an
// image of two colours, each colour that paints goes as a stencil of its
// pixels. It writes through the context's output, places the image
// through the paths, reads the job's settings, the page's medium and the
// drawing state's operation and grays, and defines the drawing state's
// patterns for it (GPostScriptPatternTiles).
#pragma once

#include <cstdint>

#include "pdl/GImageRasterOperation.h"
#include "pdl/postscript/GPostScriptDrawingState.h"

class GBitmap;
class GGraphic;
class GImagePlan;
class GPaint;
class GPaletteTable;
class GRasterPipelineBuilder;
class GPostScriptPaths;
struct GPostScriptContext;
struct GRect;

class GPostScriptRaster : public GPostScriptPatternTiles {
 public:
  GPostScriptRaster(GPostScriptContext& context, GPostScriptDrawingState& drawing, GPostScriptPaths& paths)
      : context_(context), drawing_(drawing), paths_(paths) {}

  // The raster graphic cut to the page and to the graphics state's clip; a
  // refused write stays latched in the output for the generator to answer.
  void DrawRaster(GGraphic* graphic);
  // Writes the bitmap (source span) as an image at the destination, or as
  // a pattern the procset defines and leaves for "G" or "K".
  void DrawImage(const GBitmap& bitmap, GRect source, GRect destination, bool pattern, int32_t transparent);
  // 1 when the paint's pattern was written (kind 1 brush, 2 pen), 0 when
  // it cannot be.
  int32_t DefinePattern(GPaint* pattern, int32_t kind) override;
  // The pattern of a bitmap: a square cell, scaled to the device when
  // asked; 0 for an empty bitmap.
  int32_t DefinePatternBitmap(const GBitmap& bitmap, int32_t transparent, int32_t deviceScaling, int32_t kind);

 private:
  // Writes the image of the settled pipeline (the pattern's cell, or one
  // image whose data follows in blocks); with a mask paint, as the stencil
  // of the pixels of the value (0 or 1) in that paint.
  void WriteImage(const GImagePlan& plan, GRasterPipelineBuilder& pipeline, const GRect& destination, bool pattern,
                  int32_t transparent, int32_t maskValue, const GImageRasterOperation::Paint* maskPaint);
  // The steps of WriteImage: the image's colour space (gray or RGB, and
  // a palette as an indexed space: answers 1 then, else 0); a stencil
  // pass's pixel value and paint; the rows in blocks, each block of a
  // pattern's cell with its own header.
  int32_t WriteImageColourSpace(GRasterPipelineBuilder& pipeline, int32_t depth);
  void WriteMaskPaint(int32_t maskValue, const GImageRasterOperation::Paint& maskPaint);
  void WriteImageBlocks(GRasterPipelineBuilder& pipeline, int32_t height, bool pattern, int32_t compression);
  // What the image's two colours (of its 1-bit pixel values 0 and 1, from
  // the palette, gray in a gray job) print under the operation.
  void PaintsOfTwoColours(const GImageRasterOperation& operation, const GPaletteTable* palette,
                          GImageRasterOperation::Paint paints[2]) const;

  GPostScriptContext& context_;
  GPostScriptDrawingState& drawing_;
  GPostScriptPaths& paths_;
};
