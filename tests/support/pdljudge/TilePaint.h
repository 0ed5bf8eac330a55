// A tiled paint for the generators' pattern tests: its bitmap, whether it
// asks to be scaled and whether it has a background; it applies itself
// through the generator's pattern receivers. And a two-colour tile that
// shows whether its palette is followed.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/GBitmap.h"
#include "graphics/GColor.h"
#include "graphics/GPaletteTable.h"
#include "graphics/GPaint.h"
#include "graphics/GPatternPaint.h"
#include "pdl/GPdlGenerator.h"

namespace qvtest {

class TilePaint : public GPaint, public GPatternSource {
 public:
  TilePaint(GBitmap tile, int scaled, int background) : tile_(tile), scaled_(scaled), background_(background) {}
  TilePaint* CreateSameKind() const override { return new TilePaint(GBitmap(), 0, 1); }
  TilePaint* Clone() const override { return new TilePaint(*this); }
  int16_t ApplyAsPen(GPeripheral* target) override {
    auto* generator = dynamic_cast<GPdlGenerator*>(target);
    return generator != nullptr ? generator->SetPenPattern(this) : 0;
  }
  int16_t ApplyAsBrush(GPeripheral* target) override {
    auto* generator = dynamic_cast<GPdlGenerator*>(target);
    return generator != nullptr ? generator->SetBrushPattern(this) : 0;
  }
  // Another tile paint of the same tile and flags.
  int Matches(const MPersistentObject* other) const override {
    const auto* tile = dynamic_cast<const TilePaint*>(other);
    return tile != nullptr && tile->tile_.GetBody() == tile_.GetBody() && tile->scaled_ == scaled_ &&
                   tile->background_ == background_
               ? 1
               : 0;
  }
  GBitmap GetPatternBitmap() const override { return tile_; }
  int IsScaledPattern() const override { return scaled_; }
  int HasPatternBackground() const override { return background_; }

 private:
  GBitmap tile_;
  int scaled_;
  int background_;
};

// An 8 x 8 tile of one bit a pixel: a 2 x 2 block of 0 in its corner (a
// sixteenth of the tile), 1 everywhere else, with the palette given (none
// when null). Painted as its negative, it is plainly another tile.
inline GBitmap CornerTile(const GRGBColor* zero, const GRGBColor* one) {
  GBitmapDescription d;
  d.bounds = GRect(0, 0, 8, 8);
  d.bitsPerPixel = 1;
  d.rowAlignment = 1;
  d.dataLength = 8;
  d.data = new uint8_t[8]{0x3F, 0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  if (zero != nullptr && one != nullptr) {
    GRGBColor entries[2] = {*zero, *one};
    std::vector<GColor*> pointers = {&entries[0], &entries[1]};
    d.palette = new GPaletteTable(pointers);
  }
  return GBitmap(d);
}

}  // namespace qvtest
