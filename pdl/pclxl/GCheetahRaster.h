// GCheetahRaster: the images of a PCL XL page: raster graphics cut to the
// page and the clip, raster patterns for pattern paints, and the one image
// writer behind both, which runs a bitmap through a raster pipeline into
// the compression of the job's render mode and writes its rows in blocks
// (or a photograph as one JPEG stream), combining it with the page by the
// raster operation in force where that changes it. It writes through the
// context's output, asks the drawing state for the operation,
// transparency and brush in force and has it set what an image is drawn
// under (colour spaces, sources, PrepareImage), reads the job's settings
// and the page's medium, and defines the drawing state's patterns for it
// (GCheetahPatternTiles).
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/GRect.h"
#include "pdl/GImagePlan.h"
#include "pdl/pclxl/GCheetahDrawingState.h"

class GBitmap;
class GPaletteTable;
class GRasterPipelineBuilder;
class GGraphic;
class GPaint;
struct GCheetahContext;
struct XLStream;

class GCheetahRaster : public GCheetahPatternTiles {
 public:
  GCheetahRaster(GCheetahContext& context, GCheetahDrawingState& drawing) : context_(context), drawing_(drawing) {}

  // A raster graphic cut to the page and the clip, then drawn; nothing when
  // nothing of it is visible. The write status, taken.
  void DrawRaster(GGraphic* graphic);
  // Defines the bitmap of a pattern paint (GPatternSource) as raster
  // pattern id, enlarged with the resolution when it asks to be or when
  // patterns are scaled and it has no background; false when the paint has
  // no bitmap or an empty one.
  bool DefinePattern(GPaint* paint, int16_t patternId) override;
  // Defines the tile's mask as raster pattern id, laid as DefinePattern
  // lays the tile.
  bool DefineMaskPattern(const GPatternSource& tile, int16_t patternId) override;
  // Draws the source rectangle of the bitmap into the destination, or with
  // the pattern flag defines it as raster pattern patternId (with the mask
  // flag its mask: GCheetahDrawingState::MaskPaletteBytes).
  bool DrawImage(const GBitmap& bitmap, const GRect& sourceRect, const GRect& destination, int32_t pattern,
                 int16_t patternId, bool mask = false);
  // Whether a 24-bit image is drawn as a photograph (the image plan's test
  // under the job's quality preset).
  bool IsPhotographic(const GBitmap& bitmap, const GRect& sourceRect);

 private:
  // What the operators around an image's rows take: its pipeline's bits and
  // palette, its size, where it goes, its compression (with the JPEG
  // stream), and whether it defines a raster pattern.
  struct ImageFrame {
    const GPaletteTable* palette = nullptr;
    uint8_t bits = 0;
    bool rgb = false;
    bool rgbSpace = false;
    uint8_t compression = 0;
    const std::vector<uint8_t>* jpeg = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
    GRect destination;
    bool pattern = false;
    int16_t patternId = 0;
  };
  using Coding = GImagePlan::Coding;
  Coding RenderCoding(GImagePlan& plan, const GRect& sourceRect, bool pattern) const;
  static uint8_t CompressionOf(Coding coding);
  // Defines the tile (or its mask) as raster pattern patternId.
  bool DefineTile(const GPatternSource& pattern, int16_t patternId, bool mask);
  // The frame of the image the pipeline's rows make, as the plan settled it.
  ImageFrame FrameOf(GRasterPipelineBuilder& rows, const GImagePlan& plan, const GRect& bounds,
                     const GRect& destination, bool pattern, int16_t patternId) const;
  // The image's colour space and palette (the pass's, in two passes), then
  // its rows in blocks, between the image's (or the pattern's) begin and end.
  void SendImage(const ImageFrame& frame, GRasterPipelineBuilder& rows, const std::vector<uint8_t>* passPalette);

  XLStream* S() const;

  GCheetahContext& context_;
  GCheetahDrawingState& drawing_;
};
