// GCheetahRaster: the images of a PCL XL page: raster graphics cut to the
// page and the clip, raster patterns for pattern paints, and the one image
// writer behind both, which runs a bitmap through a raster pipeline into
// the compression of the job's render mode and writes its rows in blocks
// (or a photograph as one JPEG stream), combining it with the page by the
// raster operation in force where that changes it. It writes through the
// context's output, sets colour spaces and sources through the drawing
// state, reads the job's settings, the page's medium and the sent state's
// operation, transparency and brush, and defines the drawing state's
// patterns for it (GCheetahPatternTiles).
#pragma once

#include <cstdint>

#include "graphics/GRasterOperationCodes.h"
#include "pdl/pclxl/GCheetahDrawingState.h"

class GBitmap;
class GGraphic;
class GPaint;
struct GCheetahContext;
struct GRect;
struct XLStream;

class GCheetahRaster : public GCheetahPatternTiles {
 public:
  // The source copy that images are drawn with.
  static constexpr uint8_t kSourceCopy = GRasterOperationCodes::kSourceCopy;

  explicit GCheetahRaster(GCheetahContext& context) : context_(context) {}

  // A raster graphic cut to the page and the clip, then drawn; nothing when
  // nothing of it is visible. The write status, taken.
  int16_t DrawRaster(GGraphic* graphic);
  // Defines the bitmap of a pattern paint (GPatternSource) as raster
  // pattern id, enlarged with the resolution when it asks to be or when
  // patterns are scaled and it has no background; false when the paint has
  // no bitmap or an empty one.
  bool DefinePattern(GPaint* paint, int16_t patternId) override;
  // Draws the source rectangle of the bitmap into the destination, or with
  // the pattern flag defines it as raster pattern patternId.
  bool DrawImage(const GBitmap& bitmap, const GRect& sourceRect, const GRect& destination, int32_t pattern,
                 int16_t patternId);
  // Whether a 24-bit image is drawn as a photograph (the image plan's test
  // under the job's quality preset).
  bool IsPhotographic(const GBitmap& bitmap, const GRect& sourceRect);

 private:
  XLStream* S() const;
  int16_t TakeWriteStatus();

  GCheetahContext& context_;
};
