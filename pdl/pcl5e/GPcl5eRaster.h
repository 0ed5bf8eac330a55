// GPcl5eRaster: the images of a PCL 5e page: raster graphics cut to the
// clip (once in each rectangle of a several-rectangle clip, turned with a
// turned page transform), pattern tiles defined as user-defined patterns
// (halftoned in the monochrome mode; in the colour modes a tile of one
// colour on white as a stencil at the job's resolution, and a pen's or a
// brush's tile of two colours besides white as a stencil of each), and the
// one image writer behind both, which sends the image's palette,
// compresses its rows into bands and combines it with the page by the
// raster operation in force (a two-colour image under an operation that
// changes it as stencil passes, those the brush paints once with each
// stencil of a brush of two).
// An image is written in three steps: planned (PlanImage: the rows, their
// reading and the wire), the printer readied (the palette here; the
// transparencies, fill, raster operation and presentation by the drawing
// state's PrepareImage) and framed (FrameImage). It writes through the
// context's output, asks the drawing state what is in force and tells it the
// image palettes and tiles it sent, reads the job's settings and the
// page's medium, and defines the drawing state's pattern tiles for it
// (GPcl5ePatternTiles).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/GColor.h"
#include "graphics/GRect.h"
#include "pdl/GImageRasterOperation.h"
#include "pdl/pcl5e/GPcl5eDrawingState.h"
#include "pdl/pcl5e/GPcl5ePatternTiles.h"

class GBitmap;
class GClip;
class GGraphic;
class GPaint;
class GPaletteTable;
class GImagePlan;
class GRasterGraphic;
class GRasterPipelineBuilder;
class GPcl5eBase;
struct GPcl5eContext;

class GPcl5eRaster : public GPcl5ePatternTiles {
 public:
  // The drawing state is given before it is made (it takes this part as
  // its pattern tiles): nothing of it, nor of the mode part it holds, is
  // used here until both are.
  GPcl5eRaster(GPcl5eContext& context, GPcl5eBase& base, GPcl5eDrawingState& drawing)
      : context_(context), base_(base), drawing_(drawing) {}

  // A raster graphic, written as PCL raster graphics: once inside each
  // rectangle of a several-rectangle clip, else once. Like every writer of
  // this part it latches a failure in the output, for the generator to
  // answer.
  void DrawRaster(GGraphic* graphic);
  // Writes one image (pattern 0) or defines the user-defined pattern id
  // (pattern 1): the source span of the bitmap drawn into the destination
  // (device dots, from the imageable origin), cut by an inside clip (may be
  // null). paletteFlag: a 1-bit image's bits are inverted, its palette
  // holding the dark colour at 0. Empty spans draw nothing.
  void DrawImage(const GBitmap& bitmap, int32_t pattern, int32_t patternId, GRect source, GRect destination,
                 GClip* clip, int32_t paletteFlag);
  // Defines the tile of a pattern paint as the pattern id, reduced in
  // colour depth when the paint asks to be scaled or carries colour rows;
  // answers how it went out and the palette its cells index (1 in the
  // monochrome mode); not defined when the paint has no tile.
  GPcl5eTileSent DefinePattern(GPaint* paint, int32_t id) override;
  // In the colour modes, the colours besides white of the paint's tile
  // where each can go as a stencil at the job's resolution; -1 where none
  // can (the monochrome mode, a job at 300 dpi, a tile too large).
  int StencilInks(GPaint* paint) const override;
  // Defines as the pattern id the stencil of one colour besides white of
  // the paint's tile (ink, from 0, as StencilInks counts them): its pixels
  // of that colour as 1 bits at the job's resolution, its palette white
  // and the colour (answered with it); not defined when it cannot.
  GPcl5eTileSent DefineInkStencil(GPaint* paint, int32_t id, int ink) override;
  // In the monochrome mode, defines as the pattern id the mask of a tile
  // that SendHalftonedTile sends with white: a one-bit pattern of the
  // tile's size (enlarged as it is), ink where a pixel is white, paper
  // where it paints; 0 when it cannot.
  int32_t DefineMaskPattern(const GPatternSource& tile, int32_t id) override;
  // In the monochrome mode, a tile that SendHalftonedTile sends with white
  // and with paint beside it, as the generator lays it itself: its
  // halftone's bits (ink where a dot inks), whether each dot of it paints
  // (not white), a period of width by height dots, rows padded to whole
  // bytes. False for any other tile.
  struct Halftone {
    int32_t width = 0, height = 0, rowBytes = 0;
    std::vector<uint8_t> ink, paints;
  };
  bool HalftoneWithWhite(const GPatternSource& tile, Halftone& out) const;
  // Sends one bit a dot (1 where it paints, rows padded to whole bytes) as
  // a stencil at the destination (device dots from the imageable origin,
  // along the logical page), printing the colour (black or white) under
  // source transparency and leaving the page under its 0 bits.
  void PaintDeviceStencil(const std::vector<uint8_t>& bits, const GRect& destination, bool white);

  // In the colour modes, the palette of a raster pattern holds the
  // pattern's colours (another pattern's tile may have been sent into it
  // since) and is selected; the mode stays as it was.
  void SelectPatternPalette(int patternId) override;

 private:
  // The size of the band buffer that collects encoded rows, and the fill
  // above which a band goes to the stream.
  static constexpr uint32_t kBandSize = 32528;
  static constexpr uint32_t kBandLimit = 32512;
  // The palettes whose colours images set (3 to 9).
  static constexpr int kFirstImagePalette = GPcl5eDrawingState::kFirstImagePalette;
  static constexpr int kLastImagePalette = GPcl5eDrawingState::kLastImagePalette;

  // One pass of a two-colour image under an operation that changes it: the
  // pixels of the value, as a stencil that prints the paint, the others
  // leaving the page as it is.
  struct Stencil {
    int32_t value;
    GImageRasterOperation::Paint paint;
  };
  // Where a stencil pass's rows stand in its palette: the index of its
  // paper (left out under source transparency) and of its ink, and the
  // bits an index takes (1, 4 or 8).
  struct StencilIndices {
    uint32_t bits = 1;
    uint8_t ink = 1;
    uint8_t paper = 0;
  };

  // The graphic drawn under one clip (null: none): an inside clip cuts
  // the destination.
  void DrawRasterClipped(GRasterGraphic* raster, GClip* clip);
  // The graphic under a page transform turned by 90, 180 or 270 degrees:
  // the image turned and placed in device dots, sent with the print
  // direction at 0.
  void DrawRasterTurned(GRasterGraphic* raster, const GRect& source, const GRect& destination, GClip* clip);
  // The same with the destination and the clip in device dots.
  void DrawClippedDevice(const GBitmap& bitmap, const GRect& source, const GRect& destination, GClip* clip);
  // The colours of an indexed image of bits per pixel (its own palette, or
  // the gray ramp of its depth when null) into the palette id, unless that
  // palette holds them already; the palette is then selected.
  void SetImagePalette(const GPaletteTable* own, uint32_t bits, int id);
  // The palette of a stencil pass that paints the current pattern in the
  // colour modes: the pattern's colours at their indices, with white and
  // black where the pattern has them or past them.
  std::unique_ptr<GPaletteTable> PatternStencilColours(StencilIndices* indices) const;
  // Sends the tile, enlarged factor times, as a monochrome pattern whose
  // grays print as their share of ink, saying whether a pixel of it is
  // white; false when it sends nothing.
  bool SendHalftonedTile(const GBitmap& bitmap, int32_t factor, int32_t id, bool* white);
  // The gray of each pixel of a tile (columns x rows, row by row) by the
  // job's gray conversion, as SendHalftonedTile reads it; false where it
  // does not read such a tile.
  bool TileGrays(const GBitmap& given, std::vector<uint8_t>& grays, int32_t& columns, int32_t& rows) const;
  // In the colour modes, sends a tile of one colour on white, enlarged
  // factor times, as a one-bit pattern at the job's resolution whose 1
  // bits print entry 1 of its palette (white and the colour); false when
  // it sends nothing (another tile, another mode, a job at 300 dpi).
  bool SendStencilTile(const GBitmap& bitmap, int32_t factor, int32_t id);
  // The tile of a pattern paint as it is sent: its bitmap (a colour tile
  // reduced to a palette tile where it can be), bounds and enlargement;
  // false when the paint has no tile.
  bool TileOf(GPaint* paint, GBitmap& bitmap, GRect& bounds, int32_t& factor) const;
  bool TileOf(const GPatternSource* tile, GBitmap& bitmap, GRect& bounds, int32_t& factor) const;
  // A tile's pixels by the colour they print, for stencils: each pixel's
  // index, the colours besides white (in the order of their first index)
  // and the colour each index prints (-1 white).
  struct TileInks {
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t factor = 1;
    std::vector<uint8_t> indices;
    std::vector<GRGBColor> inks;
    int16_t inkOf[256] = {};
  };
  // Reads the tile's inks where a stencil can carry them (the colour modes
  // at a resolution other than 300 dpi, a tile of 1, 4 or 8 bits small
  // enough for one pattern); false where it cannot.
  bool ReadTileInks(const GBitmap& bitmap, int32_t factor, TileInks& inks) const;
  // Sends the stencil of one ink (-1: none, all 0 bits) as the pattern id:
  // its palette white and the colour (black for none), selected; its 1
  // bits that colour's pixels, factor times across and down.
  void SendInkStencil(const TileInks& tile, int ink, int32_t id);
  // What each colour of a two-colour image prints under the extended
  // operation in force with the brush in force (GImageRasterOperation).
  void PaintsOfTwoColours(const GBitmap& bitmap, GImageRasterOperation::Paint paints[2]) const;
  // What one image sends, planned before anything goes out: the rows sent
  // (the destination cut by an inside clip), whether the printer scales
  // them, how they are read and whether dithered, a stencil's palette and
  // indices, and the wire's rows: their size and bits per pixel.
  struct ImageWire {
    GRect sent;
    bool colour = false;
    bool printerScales = false;
    bool stencilOfPattern = false;
    // In the colour modes, a stencil that paints white (its pixels sent
    // black, painted by the white pattern).
    bool whiteStencil = false;
    int32_t mode = 0;
    bool dither = false;
    std::unique_ptr<GPaletteTable> stencilColours;
    StencilIndices stencilIndices;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t bits = 1;
    uint32_t rowBytes = 0;
  };

  // A one-bit image under an operation that changes it: a stencil of each
  // colour that paints, printing what the operation gives it.
  void DrawTwoColours(const GBitmap& given, GRect source, GRect destination, GClip* clip);
  // DrawImage's writer: the whole image, or (image mode, monochrome) one
  // stencil pass of it: planned, the state readied, the rows framed.
  void WriteImage(const GBitmap& given, int32_t pattern, int32_t patternId, GRect source, GRect destination,
                  GClip* clip, int32_t paletteFlag, const Stencil* stencil);
  // The plan of an image; false when the clip leaves nothing of it.
  bool PlanImage(const GBitmap& bitmap, int32_t pattern, GRect source, GRect destination, GClip* clip,
                 int32_t paletteFlag, const Stencil* stencil, ImageWire& wire) const;
  // How the bitmap's rows are read (a GBitmapSource mode), and whether
  // they are dithered.
  void PlanRowReading(const GBitmap& bitmap, int32_t pattern, int32_t paletteFlag, const Stencil* stencil,
                      ImageWire& wire) const;
  // The pipeline that brings the rows to the wire, in the coding the plan
  // settles on; null when none can be built.
  std::unique_ptr<GRasterPipelineBuilder> BuildImagePipeline(GImagePlan& plan, const ImageWire& wire,
                                                             int32_t pattern, GRect source, GRect destination,
                                                             GClip* clip);
  // The foreground and the palette the rows index, ready in PCL; answers
  // the palette (0 in the monochrome mode).
  int SendImageColours(const GBitmap& bitmap, int32_t pattern, const ImageWire& wire);
  // The raster graphics frame around the rows: the cursor at the rows'
  // corner, the printer readied, the raster start, the rows, the end.
  void FrameImage(GRasterPipelineBuilder& pipeline, int32_t compression, const ImageWire& wire,
                  GRect destination, const Stencil* stencil, int imagePalette);

  GPcl5eContext& context_;
  GPcl5eBase& base_;
  GPcl5eDrawingState& drawing_;
  // The palette the tile under way went into (a tile's image rows, or its
  // stencil's two colours).
  int32_t tilePalette_ = 1;
};
