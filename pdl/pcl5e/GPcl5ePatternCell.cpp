// The pattern cell: the gray and tile patterns downloaded into the pen
// palette, the stencils of a tile's colours and the masks of tiles
// halftoned with white.
#include "pdl/pcl5e/GPcl5ePatternCell.h"

#include <memory>

#include "graphics/GColor.h"
#include "graphics/GDitherMatrix.h"
#include "graphics/GPaint.h"
#include "graphics/GPaletteTable.h"
#include "graphics/GPatternPaint.h"
#include "pdl/pcl5e/GPcl5eContext.h"
#include "pdl/pcl5e/GPcl5eMode.h"
#include "pdl/pcl5e/GPcl5eOutput.h"
#include "pdl/pcl5e/GPcl5ePatternTiles.h"
#include "pdl/pcl5e/GPcl5eSentState.h"
#include "printpath/GJobContext.h"

namespace {

bool Pcl5eIsBlack(const uint8_t rgb[3]) { return rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0; }

}  // namespace

GPcl5ePatternCell::GPcl5ePatternCell(GPcl5eContext& context, GPcl5eBase& base, GPcl5eSentValues& sent,
                                     GPcl5eMode& mode, GPcl5ePatternTiles& tiles)
    : context_(context), base_(base), sent_(sent), mode_(mode), tiles_(tiles) {}

int GPcl5ePatternCell::StencilInks(GPaint* paint) const { return tiles_.StencilInks(paint); }

void GPcl5ePatternCell::SelectPatternPalette(int patternId) { tiles_.SelectPatternPalette(patternId); }

const GPatternSource* GPcl5ePatternCell::HeldTile(int32_t pen) const {
  return (pen == 1 ? penTile_ : brushTile_).get();
}

bool GPcl5ePatternCell::StencilPattern(int id) const {
  const GPenPalette* palette = sent_.patterns.palette.Get();
  return palette != nullptr && id >= 1 && id <= GPenPalette::kEntryCount && palette->At(id - 1).stencil &&
         palette->At(id - 1).kind == GPenPalette::kRasterPattern;
}

bool GPcl5ePatternCell::StencilInkIsBlack(int id) const {
  const GPaletteTable* colours = sent_.patterns.palette.Get() != nullptr
                                     ? sent_.patterns.palette.Get()->GetColours(id)
                                     : nullptr;
  GRGBColor rgb(255, 255, 255, 255);
  GColor* entry = colours != nullptr && colours->GetCount() > 1 ? colours->GetEntry(1) : nullptr;
  if (entry == nullptr || entry->GetRGBColor(&rgb) == nullptr) return false;
  const uint8_t ink[3] = {rgb.GetRed(), rgb.GetGreen(), rgb.GetBlue()};
  return Pcl5eIsBlack(ink);
}

void GPcl5ePatternCell::WriteMonochromePatternHeader(int id, int width, int height) {
  // Pattern id, byte count, then format 20 (one bit a pixel at a stated
  // resolution): height, width and the resolution twice, each 16 bits
  // most significant byte first.
  context_.output.Emit("#1b*c%fA%A0G#1b*c%fB7+8/iC*12+%A0W#14#00#01#00%fC%I2%fB%I2%fD%I2%fD%I2", id, width, height,
       context_.xResolution != 0 ? context_.xResolution : 600);
}

int GPcl5ePatternCell::DefineGrayPattern(uint8_t red, uint8_t green, uint8_t blue) {
  GPenPalette& palette = sent_.patterns.palette.Made();
  const uint8_t rgb[3] = {red, green, blue};
  const uint8_t gray = GrayOf(rgb);
  const int found = palette.FindGray(gray);
  if (found >= 0) return found + 1;
  const int index = palette.Allocate();
  const int id = index + 1;
  const int wasGl2 = sent_.inGl2;
  if (wasGl2 != 0) mode_.EnterPclMode(0, false);
  auto* matrix = dynamic_cast<GDitherMatrix*>(context_.ditherMatrix.Pointee());
  const int width = matrix != nullptr ? matrix->GetWidth() : 0;
  const int height = matrix != nullptr ? matrix->GetHeight() : 0;
  WriteMonochromePatternHeader(id, width, height);
  uint8_t low = 0;
  uint8_t high = 255;
  for (int row = 0; row < height; ++row) {
    uint8_t byte = 0;
    int bits = 0;
    for (int column = 0; column < width; ++column) {
      const uint8_t t = matrix->GetThreshold(static_cast<uint8_t>(row), static_cast<uint8_t>(column));
      byte = static_cast<uint8_t>(byte << 1 | (t > gray ? 1 : 0));
      if (t <= gray && t > low) low = t;
      if (t > gray && t < high) high = t;
      if (++bits == 8) {
        context_.output.EmitRaw(&byte, 1);
        byte = 0;
        bits = 0;
      }
    }
    if (bits != 0) {
      byte = static_cast<uint8_t>(byte << (8 - bits));
      context_.output.EmitRaw(&byte, 1);
    }
  }
  GPenPalette::Entry entry;
  entry.kind = GPenPalette::kGrayPattern;
  entry.low = low;
  entry.high = high;
  entry.palette = 2;
  palette.SetEntry(index, entry);
  if (wasGl2 != 0) mode_.EnterGl2Mode(0);
  return id;
}

uint8_t GPcl5ePatternCell::GrayOf(const uint8_t rgb[3]) const {
  return GrayByte(GJobContext::GrayFunctionOf(base_.JobContext()), rgb[0], rgb[1], rgb[2]);
}

int GPcl5ePatternCell::DefineRasterPattern(GPaint* paint, int ink) {
  GPenPalette& palette = sent_.patterns.palette.Made();
  const int index = palette.Allocate();
  const int id = index + 1;
  const int wasGl2 = sent_.inGl2;
  const GPcl5eTileSent tile = ink < 0 ? tiles_.DefinePattern(paint, id) : tiles_.DefineInkStencil(paint, id, ink);
  // What the tile went out as: a stencil of one colour leaves whether the
  // last tile was halftoned with white as it was.
  sent_.patterns.halftonedTile = tile.halftoned;
  if (ink < 0) sent_.patterns.halftonedWithWhite = tile.halftonedWithWhite;
  sent_.patterns.stencilTile = tile.stencil;
  if (!tile.defined) {
    if (wasGl2 != 0) mode_.EnterGl2Mode(0);
    return 0;
  }
  const int32_t paletteId = tile.palette;
  GPenPalette::Entry entry;
  entry.kind = GPenPalette::kRasterPattern;
  entry.palette = static_cast<uint8_t>(paletteId);
  entry.stencil = tile.stencil;
  // The tile's colours as they went into its palette: the printer reads
  // them there when it paints, after other tiles may have used it.
  if ((context_.colourMode == 0 || context_.colourMode == 1) && paletteId >= GPcl5eSentState::kFirstImagePalette &&
      paletteId <= GPcl5eSentState::kLastImagePalette) {
    if (const GPaletteTable* sent = sent_.imagePalettes[paletteId - GPcl5eSentState::kFirstImagePalette].get())
      entry.colours = std::make_shared<const GPaletteTable>(*sent);
  }
  palette.SetEntry(index, entry);
  if (wasGl2 != 0) mode_.EnterGl2Mode(0);
  return id;
}

void GPcl5ePatternCell::HoldTile(int32_t pen, GPaint* paint) {
  (pen == 1 ? sent_.patterns.penMaskId : sent_.patterns.brushMaskId) = 0;
  std::shared_ptr<const GPatternSource>& held = pen == 1 ? penTile_ : brushTile_;
  held.reset();
  // A printer that takes raster operations paints a tile in mask passes;
  // one without them has its figure's dots laid by the generator
  // (TileOverItsFigure).
  const auto* tile = dynamic_cast<const GPatternSource*>(paint);
  if (tile != nullptr && context_.colourMode == 2) held = std::make_shared<GHeldPatternSource>(*tile);
}

int GPcl5ePatternCell::MaskPatternId(int32_t pen) {
  int16_t& id = pen == 1 ? sent_.patterns.penMaskId : sent_.patterns.brushMaskId;
  std::shared_ptr<const GPatternSource>& held = pen == 1 ? penTile_ : brushTile_;
  if (id != 0 || held == nullptr) return id;
  GPenPalette& palette = sent_.patterns.palette.Made();
  const int index = palette.Allocate();
  const int wasGl2 = sent_.inGl2;
  if (tiles_.DefineMaskPattern(*held, index + 1) == 0) {
    // A tile without a mask is painted as it was.
    held.reset();
  } else {
    GPenPalette::Entry entry;
    entry.kind = GPenPalette::kRasterPattern;
    entry.palette = 1;
    palette.SetEntry(index, entry);
    id = static_cast<int16_t>(index + 1);
  }
  if (wasGl2 != 0) mode_.EnterGl2Mode(0);
  return id;
}


bool GPcl5ePatternCell::PatternPalette(int patternId, int& palette, const GPaletteTable*& colours) const {
  const GPenPalette* table = sent_.patterns.palette.Get();
  if (table == nullptr) return false;
  palette = table->GetPalette(patternId);
  colours = table->GetColours(patternId);
  return true;
}
