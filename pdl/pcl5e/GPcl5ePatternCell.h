// GPcl5ePatternCell: the pattern cell of the PCL 5e drawing state: the
// fill patterns downloaded into the pen palette (GPenPalette): the
// dither patterns of grays made from the job's dither matrix, the tiles
// of pattern paints (each downloaded by the pattern tiles, a part below
// it that the raster part implements: GPcl5ePatternTiles), the stencils
// of a tile's colours and the masks of the monochrome mode's tiles
// halftoned with white, which it keeps the tiles of. It owns that slice of
// the sent record and alone writes the patterns' headers; the paint
// selection and the drawers ask it where a pattern went.
#pragma once

#include <cstdint>
#include <memory>

class GPaint;
class GPaletteTable;
class GPatternSource;
class GPcl5eBase;
class GPcl5eMode;
class GPcl5ePatternTiles;
struct GPcl5eContext;
struct GPcl5eSentValues;

class GPcl5ePatternCell {
 public:
  GPcl5ePatternCell(GPcl5eContext& context, GPcl5eBase& base, GPcl5eSentValues& sent, GPcl5eMode& mode,
                    GPcl5ePatternTiles& tiles);

  // ---- Downloads ----
  // Downloads the paint's tile as the pattern of a new pen-palette entry
  // and answers its id (0 when the paint has no tile); with ink 0 or 1:
  // the stencil of that colour of a tile of two colours besides white (0
  // when it cannot be sent so). What the tile went out as is kept in the
  // record.
  int DefineRasterPattern(GPaint* paint, int ink = -1);
  // The colours besides white of the paint's tile that stencils at the
  // job's resolution can carry (GPcl5ePatternTiles::StencilInks).
  int StencilInks(GPaint* paint) const;
  // The dither pattern of a colour's gray, downloaded at its first use.
  int DefineGrayPattern(uint8_t red, uint8_t green, uint8_t blue);
  // The header of a one-bit pattern of width x height ink bits with id;
  // its rows follow, each padded to whole bytes.
  void WriteMonochromePatternHeader(int id, int width, int height);
  // Selects the palette the pattern's colours went into.
  void SelectPatternPalette(int patternId);

  // ---- The masks of tiles halftoned with white ----
  // Keeps the tile of a pattern paint set as the pen (1) or the brush (2)
  // (in the monochrome mode, for its mask), or forgets it (null); the
  // tile kept, null when none.
  void HoldTile(int32_t pen, GPaint* paint);
  const GPatternSource* HeldTile(int32_t pen) const;
  // The pattern id of the mask of the pen's or the brush's tile,
  // downloaded at its first use (0 when it cannot be: the tile is then
  // painted as it is).
  int MaskPatternId(int32_t pen);

  // ---- Where the patterns went ----
  // Whether the pattern id is a tile sent as a stencil of one colour, and
  // whether that colour (entry 1 of its palette) is black.
  bool StencilPattern(int id) const;
  bool StencilInkIsBlack(int id) const;
  // Where the pattern id went (the pen palette's entries): the palette its
  // colours went into and those colours (null: not kept); false before
  // any pattern of the job.
  bool PatternPalette(int patternId, int& palette, const GPaletteTable*& colours) const;
  // The gray of a colour, 0 black to 255 white, by the job's conversion
  // (luminance without a job context).
  uint8_t GrayOf(const uint8_t rgb[3]) const;

 private:
  GPcl5eContext& context_;
  GPcl5eBase& base_;
  GPcl5eSentValues& sent_;
  GPcl5eMode& mode_;
  GPcl5ePatternTiles& tiles_;
  // The tiles of the pattern paints set as the pen and the brush that are
  // halftoned with white (HoldTile).
  std::shared_ptr<const GPatternSource> penTile_, brushTile_;
};
