// GPcl5ePatternTiles: the tiles of pattern paints in the PCL 5e printer,
// a part below the drawing state. The state's pattern cell asks for a
// paint's tile as it selects the pen or the brush and keeps what each
// download answers (GPcl5eTileSent) in the sent record; the raster part,
// which writes a tile as an image, implements it.
#pragma once

#include <cstdint>

class GPaint;
class GPatternSource;

// What a tile's download sent: whether the tile went out at all; whether
// it was halftoned to ink bits (a tile of grays none of them white: its
// paper dots are no white of its own), halftoned with white (the
// monochrome mode's mask passes need its tile), or sent as a stencil of
// one colour whose 1 bits print entry 1 of its palette (the colour
// modes); and the palette its indices went into.
struct GPcl5eTileSent {
  bool defined = false;
  bool halftoned = false;
  bool halftonedWithWhite = false;
  bool stencil = false;
  int32_t palette = 1;
};

class GPcl5ePatternTiles {
 public:
  // Downloads the paint's tile as the pattern id; not defined when the
  // paint has no tile.
  virtual GPcl5eTileSent DefinePattern(GPaint* paint, int32_t id) = 0;
  // Selects the palette the pattern's colours went into.
  virtual void SelectPatternPalette(int patternId) = 0;
  // The colours besides white of the paint's tile that stencils at the
  // job's resolution can carry, one each (-1: none can), and the stencil
  // of one of them (ink, from 0) downloaded as the pattern id (not defined
  // when it cannot be).
  virtual int StencilInks(GPaint* paint) const = 0;
  virtual GPcl5eTileSent DefineInkStencil(GPaint* paint, int32_t id, int ink) = 0;
  // In the monochrome mode, the mask of a tile halftoned with white
  // downloaded as the pattern id: ink where the tile is white, paper where
  // it paints (0 when it cannot be).
  virtual int32_t DefineMaskPattern(const GPatternSource& tile, int32_t id) = 0;

 protected:
  ~GPcl5ePatternTiles() = default;
};
