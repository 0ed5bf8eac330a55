// The PCL 5e generator's raster output. A raster graphic's bitmap, or the
// tile of a pattern paint, runs through a raster pipeline into a row
// encoder, and the encoded rows are collected band by band in one buffer
// and written as PCL raster graphics or as a user-defined pattern.
//
// In the monochrome colour mode the pipeline brings the image to its
// destination at device resolution and dithers it with the job's matrix to
// ink bits (run-length rows). In the colour modes the printer renders the
// image through the palettes of the colour set-up: direct by pixel for
// 24-bit rows, indexed for 1-, 4- and 8-bit rows, whose colours are sent
// before the image; the printer scales the image to its destination unless
// a clip cuts it, and the rows are adaptive blocks, or run-length and delta
// rows when rows are long or the job is rendered as raster.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <numeric>
#include <vector>

#include "graphics/GBitmap.h"
#include "graphics/GBitmapImp.h"
#include "graphics/GClip.h"
#include "graphics/GClipStage.h"
#include "graphics/GColor.h"
#include "graphics/GDitherMatrix.h"
#include "graphics/GDitherStage.h"
#include "graphics/GGrayConversion.h"
#include "graphics/GPaint.h"
#include "graphics/GPaletteTable.h"
#include "graphics/GPatternPaint.h"
#include "graphics/GRasterGraphic.h"
#include "graphics/GRasterOperationCodes.h"
#include "graphics/GRasterPipelineBuilder.h"
#include "graphics/GRasterSource.h"
#include "graphics/GRectangleStage.h"
#include "graphics/GStencilIndexStage.h"
#include "graphics/GRowEncoder.h"
#include "model/GMedia.h"
#include "pdl/GImagePlan.h"
#include "pdl/pcl5e/GPcl5eContext.h"
#include "pdl/pcl5e/GPcl5eDrawingState.h"
#include "pdl/pcl5e/GPcl5eMode.h"
#include "pdl/pcl5e/GPcl5eOutput.h"
#include "pdl/pcl5e/GPcl5eRaster.h"
#include "printpath/GJobContext.h"

namespace {

// Compression methods of the raster transfer.
constexpr int32_t kPclRunLength = 2;
constexpr int32_t kPclDeltaRow = 3;
constexpr int32_t kPclAdaptive = 5;
// Rows of this many bytes or more are not sent in adaptive blocks.
constexpr uint32_t kAdaptiveRowLimit = 10837;
// Pattern tiles that are scaled count their pixels at this resolution.
constexpr int32_t kPatternBaseResolution = 150;
// The resolution the printer draws a pattern of palette indices at.
constexpr int32_t kFormatOneResolution = 300;

// The palettes of the colour set-up that images use: direct by pixel for
// 24-bit raster rows; indexed with 1, 4 and 8 bits for raster images (4 to
// 6) and for patterns, which vector graphics fill with (7 to 9).
constexpr int kDirectImagePalette = 3;
int IndexedPalette(uint32_t bits, bool pattern) {
  return (pattern ? 7 : 4) + (bits <= 1 ? 0 : bits <= 4 ? 1 : 2);
}
// The bits of an index of the indexed palette id (4 to 9).
uint32_t BitsOfIndexedPalette(int id) {
  const int step = (id - 4) % 3;
  return step == 0 ? 1 : step == 1 ? 4 : 8;
}

bool SameRect(const GRect& a, const GRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// 0 for a colour that is black, 255 for one that is white, else -1.
int LevelOfColour(const GRGBColor& rgb) {
  const uint8_t r = rgb.GetRed(), g = rgb.GetGreen(), b = rgb.GetBlue();
  if (r == 0 && g == 0 && b == 0) return 0;
  if (r == 255 && g == 255 && b == 255) return 255;
  return -1;
}

// 0 for a palette entry that is black, 255 for one that is white, else -1
// (another colour, or no entry).
int LevelOfEntry(const GPaletteTable& palette, uint32_t index) {
  GRGBColor rgb;
  GColor* entry = index < palette.GetCount() ? palette.GetEntry(index) : nullptr;
  if (entry == nullptr || entry->GetRGBColor(&rgb) == nullptr) return -1;
  return LevelOfColour(rgb);
}

// The colours an indexed image of bits per pixel stands for: its own
// palette, or for an image without one the gray ramp of its depth, from
// black at 0 to white at the highest value, as every language reads such
// an image (a 1-bit image: black, then white).
std::unique_ptr<GPaletteTable> ColoursOf(const GPaletteTable* own, uint32_t bits) {
  if (own != nullptr) return std::make_unique<GPaletteTable>(*own);
  const uint32_t count = 1u << std::clamp<uint32_t>(bits, 1, 8);
  std::vector<std::unique_ptr<GRGBColor>> held;
  std::vector<GColor*> colours;
  for (uint32_t i = 0; i < count; ++i) {
    const auto level = static_cast<uint8_t>(i * 255 / (count - 1));
    held.push_back(std::make_unique<GRGBColor>(level, level, level, 255));
    colours.push_back(held.back().get());
  }
  return std::make_unique<GPaletteTable>(colours);
}

// The bitmap turned by a quarter-turn multiple as the page transform turns
// the page (90: the image's rows become columns from left to right, its
// columns rows from the bottom up; 180: upside down; 270: the other way),
// in its own depth with its palette for 1-, 4- and 8-bit images, else as
// 24-bit colour in the order the colour rows are read in (blue, green,
// red, whatever order the image stores). Packed bitmaps are expanded
// first; an empty bitmap when the image cannot be read.
GBitmap Pcl5eTurnedBitmap(const GBitmap& given, int rotation) {
  GBitmap bitmap = given;
  if (given.IsCompressed() != 0) {
    GBitmap expanded = given.ExpandPacked();
    if (expanded.IsEmpty() == 0) bitmap = expanded;
  }
  GRect bounds;
  bitmap.GetBounds(bounds);
  const int32_t w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
  if (w <= 0 || h <= 0 || bitmap.GetBody() == nullptr) return GBitmap();
  const uint32_t depth = bitmap.GetBody()->EffectiveBitsPerPixel();
  const bool indexed = depth == 1 || depth == 4 || depth == 8;
  const uint32_t bits = indexed ? depth : 24;
  const bool quarter = rotation == 90 || rotation == 270;
  const int32_t nw = quarter ? h : w, nh = quarter ? w : h;
  const uint64_t inRow = (static_cast<uint64_t>(w) * bits + 7) / 8;
  const uint64_t outRow = (static_cast<uint64_t>(nw) * bits + 7) / 8;
  std::vector<uint8_t> source(static_cast<size_t>(inRow * h));
  for (int32_t y = 0; y < h; ++y)
    if (bitmap.GetRow(source.data() + inRow * y, 0, static_cast<int16_t>(w), static_cast<int16_t>(y),
                      kBitmapRowColor) < inRow)
      return GBitmap();
  auto* out = new uint8_t[outRow * nh]();
  const auto pixel = [&](int32_t x, int32_t y) -> uint32_t {
    const uint8_t* row = source.data() + inRow * y;
    if (bits == 24) return static_cast<uint32_t>(row[3 * x]) << 16 | row[3 * x + 1] << 8 | row[3 * x + 2];
    const uint32_t at = static_cast<uint32_t>(x) * bits;
    return (row[at / 8] >> (8 - bits - at % 8)) & ((1u << bits) - 1);
  };
  for (int32_t v = 0; v < nh; ++v) {
    uint8_t* row = out + outRow * v;
    for (int32_t u = 0; u < nw; ++u) {
      const uint32_t value = rotation == 90    ? pixel(w - 1 - v, u)
                             : rotation == 180 ? pixel(w - 1 - u, h - 1 - v)
                                               : pixel(v, h - 1 - u);
      if (bits == 24) {
        row[3 * u] = static_cast<uint8_t>(value >> 16);
        row[3 * u + 1] = static_cast<uint8_t>(value >> 8);
        row[3 * u + 2] = static_cast<uint8_t>(value);
      } else {
        const uint32_t at = static_cast<uint32_t>(u) * bits;
        row[at / 8] |= static_cast<uint8_t>(value << (8 - bits - at % 8));
      }
    }
  }
  GBitmapDescription d;
  d.data = out;
  d.dataLength = static_cast<uint32_t>(outRow * nh);
  d.bounds = GRect(0, 0, static_cast<int16_t>(nw), static_cast<int16_t>(nh));
  d.bitsPerPixel = static_cast<uint8_t>(bits);
  // The colour rows come blue first from an image stored either way.
  d.componentOrder = 0;
  d.palette = indexed && bitmap.GetPalette() != nullptr ? new GPaletteTable(*bitmap.GetPalette()) : nullptr;
  return GBitmap(d);
}

}  // namespace

// ---- Raster graphics ----

void GPcl5eRaster::DrawRaster(GGraphic* graphic) {
  auto* raster = dynamic_cast<GRasterGraphic*>(graphic);
  // An image goes with the source copy: one whose own operation keeps the
  // page draws nothing.
  if (raster == nullptr || drawing_.Operation().LeavesThePage(false)) return;
  std::vector<GRect> pieces;
  if (drawing_.Clip().ClipPieces(pieces)) {
    // Several clip rectangles or an outside clip: the image once inside
    // each visible piece it meets; past the most replays, once inside the
    // rectangle that bounds them.
    GRect destination;
    raster->GetDestRect(destination);
    std::vector<GRect> met;
    for (const GRect& piece : pieces) {
      const GRect common = piece.Intersect(destination);
      if (!common.IsEmpty() && common.right > common.left && common.bottom > common.top) met.push_back(piece);
    }
    if (met.size() > drawing_.Clip().MostClipReplays(GPcl5eClipCell::kMaxClipReplays)) {
      GRect bounds = met.front();
      for (const GRect& piece : met)
        bounds = GRect(std::min(bounds.left, piece.left), std::min(bounds.top, piece.top),
                       std::max(bounds.right, piece.right), std::max(bounds.bottom, piece.bottom));
      met.assign(1, bounds);
    }
    for (const GRect& piece : met) {
      GClipToSingleRectangle one(piece, kClipInside, 0, nullptr);
      DrawRasterClipped(raster, &one);
      if (context_.output.Status() != 0) return;
    }
    return;
  }
  if (GRect rect; drawing_.Clip().ClipRectangle(rect, false)) {
    GClipToSingleRectangle one(rect, kClipInside, 0, nullptr);
    DrawRasterClipped(raster, &one);
    return;
  }
  DrawRasterClipped(raster, nullptr);
}

void GPcl5eRaster::DrawRasterClipped(GRasterGraphic* raster, GClip* clip) {
  drawing_.Mode().EnterPclMode(0, false);
  GRect source;
  GRect destination;
  raster->GetSourceRect(source);
  raster->GetDestRect(destination);
  if (source.IsEmpty() || destination.IsEmpty()) return;
  const auto& transform = drawing_.Transform().Page();
  if (drawing_.Transform().Scaled() && (transform.rotation == 90 || transform.rotation == 180 || transform.rotation == 270))
    return DrawRasterTurned(raster, source, destination, clip);
  if (drawing_.Transform().Scaled() && transform.rotation == 0) {
    // The page's transform, as the GL/2 scaling applies it: drawing units
    // scaled, the offset taken from the page's corner to the imageable
    // origin.
    const GMedia& media = context_.page.Media();
    auto place = [](int32_t value, float scale, int32_t shift) -> int16_t {
      const double dots = static_cast<double>(value) * scale + shift;
      return static_cast<int16_t>(std::clamp(dots, -32768.0, 32767.0));
    };
    const int32_t dx = transform.offsetX - media.GetImageableOrigin()->x;
    const int32_t dy = transform.offsetY - media.GetImageableOrigin()->y;
    destination = GRect(place(destination.left, transform.scaleX, dx),
                        place(destination.top, transform.scaleY, dy),
                        place(destination.right, transform.scaleX, dx),
                        place(destination.bottom, transform.scaleY, dy));
    if (destination.IsEmpty() || destination.right <= destination.left || destination.bottom <= destination.top)
      return;
    // The clip is in drawing units as well.
    GRect cut;
    if (clip != nullptr && clip->GetBounds(cut) != 0) {
      const GRect placed(
          place(cut.left, transform.scaleX, dx), place(cut.top, transform.scaleY, dy),
          place(cut.right, transform.scaleX, dx), place(cut.bottom, transform.scaleY, dy));
      GClipToSingleRectangle scaled(placed, clip->GetClipRegion(), 0, nullptr);
      DrawClippedDevice(raster->GetBitmap(), source, destination, &scaled);
      return;
    }
  }
  DrawClippedDevice(raster->GetBitmap(), source, destination, clip);
}

void GPcl5eRaster::DrawRasterTurned(GRasterGraphic* raster, const GRect& given, const GRect& destination,
                                       GClip* clip) {
  // The page transform turns the drawing by a quarter-turn multiple about
  // its offset: a point (x, y) lands at the offset plus (c x sx + s y sy,
  // -s x sx + c y sy), with c and s the rotation's cosine and sine, as the
  // vectors' GL/2 scaling and rotation place it. PCL draws raster along the
  // logical page whatever the print direction, so the image is turned here,
  // placed in device dots from the imageable origin, and sent with the
  // print direction at 0; the page's print direction is restored after it.
  const auto& transform = drawing_.Transform().Page();
  const int rotation = transform.rotation;
  const double c = rotation == 180 ? -1.0 : 0.0;
  const double sn = rotation == 90 ? 1.0 : rotation == 270 ? -1.0 : 0.0;
  const GMedia& media = context_.page.Media();
  const double ox = transform.offsetX - media.GetImageableOrigin()->x;
  const double oy = transform.offsetY - media.GetImageableOrigin()->y;
  const auto clamp16 = [](double v) { return static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L)); };
  const auto place = [&](const GRect& r) {
    const double x0 = ox + c * transform.scaleX * r.left + sn * transform.scaleY * r.top;
    const double y0 = oy - sn * transform.scaleX * r.left + c * transform.scaleY * r.top;
    const double x1 =
        ox + c * transform.scaleX * r.right + sn * transform.scaleY * r.bottom;
    const double y1 =
        oy - sn * transform.scaleX * r.right + c * transform.scaleY * r.bottom;
    return GRect(clamp16(std::min(x0, x1)), clamp16(std::min(y0, y1)), clamp16(std::max(x0, x1)),
                 clamp16(std::max(y0, y1)));
  };
  const GRect placed = place(destination);
  if (placed.IsEmpty() || placed.right <= placed.left || placed.bottom <= placed.top)
    return;
  const GBitmap turned = Pcl5eTurnedBitmap(raster->GetBitmap(), rotation);
  if (turned.IsEmpty() != 0) return;
  GRect bounds;
  raster->GetBitmap().GetBounds(bounds);
  const int32_t w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
  // The turned image holds the picture as the rows deliver it, a mirrored
  // one turned round: the source's columns are taken there from the other
  // end.
  GRect source = given;
  if (raster->GetBitmap().IsMirrored() != 0) {
    source.left = static_cast<int16_t>(w - given.right);
    source.right = static_cast<int16_t>(w - given.left);
  }
  // The source rectangle in the turned image.
  GRect from;
  if (rotation == 90)
    from =
        GRect(source.top, static_cast<int16_t>(w - source.right), source.bottom, static_cast<int16_t>(w - source.left));
  else if (rotation == 180)
    from = GRect(static_cast<int16_t>(w - source.right), static_cast<int16_t>(h - source.bottom),
                 static_cast<int16_t>(w - source.left), static_cast<int16_t>(h - source.top));
  else
    from =
        GRect(static_cast<int16_t>(h - source.bottom), source.left, static_cast<int16_t>(h - source.top), source.right);
  std::unique_ptr<GClipToSingleRectangle> turnedClip;
  GRect cut;
  if (clip != nullptr && clip->GetBounds(cut) != 0)
    turnedClip = std::make_unique<GClipToSingleRectangle>(place(cut), clip->GetClipRegion(), 0, nullptr);
  drawing_.Mode().SetPrintDirection(0);
  DrawClippedDevice(turned, from, placed, turnedClip != nullptr ? turnedClip.get() : clip);
  drawing_.Mode().EnterPclMode(0, false);
  drawing_.Mode().SetPrintDirection(rotation);
}

void GPcl5eRaster::DrawClippedDevice(const GBitmap& bitmap, const GRect& source, const GRect& destination,
                                  GClip* clip) {
  // The PCL cursor reaches no further left than the logical page and no
  // higher than its top: an image that starts beyond them is cut there, so
  // that what remains prints in its place.
  const int16_t top = static_cast<int16_t>(-context_.page.Media().GetImageableOrigin()->y);
  std::unique_ptr<GClipToSingleRectangle> edge;
  if (destination.left < 0 || destination.top < top) {
    GRect reach(0, top, 32767, 32767);
    GRect given;
    const bool inside = clip == nullptr || clip->GetClipRegion() == kClipInside;
    if (inside && clip != nullptr && clip->GetBounds(given) != 0) reach = reach.Intersect(given);
    if (inside) {
      if (reach.IsEmpty() || reach.right <= reach.left || reach.bottom <= reach.top)
        return;
      edge = std::make_unique<GClipToSingleRectangle>(reach, kClipInside, 0, nullptr);
      clip = edge.get();
    }
  }
  GRect bounds;
  if (clip != nullptr && clip->GetClipRegion() == kClipInside && clip->GetBounds(bounds) != 0) {
    // What lies outside the clip is never sent: the pipeline crops the rows
    // at device resolution, which stays exact where trimming the source in
    // whole pixels would not.
    const GRect cut = destination.Intersect(bounds);
    if (cut.IsEmpty() || cut.right <= cut.left || cut.bottom <= cut.top) return;
    if (SameRect(cut, destination)) clip = nullptr;
  }
  DrawImage(bitmap, 0, 0, source, destination, clip, 0);
}

// ---- Palettes ----

void GPcl5eRaster::SetImagePalette(const GPaletteTable* own, uint32_t bits, int id) {
  if (id < kFirstImagePalette || id > kLastImagePalette) return;
  std::unique_ptr<GPaletteTable> colours = ColoursOf(own, bits);
  // Entries beyond the palette's size are not the image's: a 1-bit palette
  // keeps two, a 4-bit one sixteen.
  const uint32_t size = 1u << std::min<uint32_t>(bits, 8);
  if (colours->GetCount() > size) {
    std::vector<GColor*> first;
    for (uint32_t i = 0; i < size; ++i) first.push_back(colours->GetEntry(i));
    colours = std::make_unique<GPaletteTable>(first);
  }
  drawing_.LoadImagePalette(id, std::move(colours));
  drawing_.Mode().SelectPalette(id);
}

void GPcl5eRaster::SelectPatternPalette(int patternId) {
  int id = 0;
  const GPaletteTable* colours = nullptr;
  if (!drawing_.Patterns().PatternPalette(patternId, id, colours)) return;
  if (colours != nullptr && id >= IndexedPalette(1, false) && id <= kLastImagePalette) {
    const int wasGl2 = drawing_.InGl2();
    SetImagePalette(colours, BitsOfIndexedPalette(id), id);
    drawing_.Mode().SetMode(wasGl2);
  } else {
    drawing_.Mode().SelectPalette(id);
  }
}

std::unique_ptr<GPaletteTable> GPcl5eRaster::PatternStencilColours(StencilIndices* indices) const {
  // The brush pattern's colours as they went into its palette.
  int palette = 0;
  const GPaletteTable* held = nullptr;
  if (!drawing_.Patterns().PatternPalette(drawing_.Passes().BrushPatternId(), palette, held)) held = nullptr;
  std::vector<GRGBColor> colours;
  if (held != nullptr)
    for (uint32_t i = 0; i < held->GetCount() && i < 256; ++i) {
      GRGBColor rgb(0, 0, 0, 255);
      if (GColor* entry = held->GetEntry(i)) entry->GetRGBColor(&rgb);
      colours.push_back(rgb);
    }
  // White and black where the pattern has them, else past its colours (on
  // its last entries when it fills all 256).
  const auto place = [&](int level, int avoid) {
    for (size_t i = 0; i < colours.size(); ++i)
      if (LevelOfColour(colours[i]) == level) return static_cast<int>(i);
    const auto level8 = static_cast<uint8_t>(level);
    if (colours.size() < 256) {
      colours.emplace_back(level8, level8, level8, 255);
      return static_cast<int>(colours.size() - 1);
    }
    const int at = avoid == 255 ? 254 : 255;
    colours[static_cast<size_t>(at)] = GRGBColor(level8, level8, level8, 255);
    return at;
  };
  indices->paper = static_cast<uint8_t>(place(255, -1));
  indices->ink = static_cast<uint8_t>(place(0, indices->paper));
  // Two entries, white then black: the stencil's own bits.
  indices->bits = colours.size() <= 2 && indices->paper == 0 && indices->ink == 1 ? 1 : colours.size() <= 16 ? 4 : 8;
  std::vector<GColor*> pointers;
  for (GRGBColor& rgb : colours) pointers.push_back(&rgb);
  return std::make_unique<GPaletteTable>(pointers);
}

// ---- Patterns ----

bool GPcl5eRaster::TileOf(GPaint* paint, GBitmap& bitmap, GRect& bounds, int32_t& factor) const {
  return TileOf(dynamic_cast<const GPatternSource*>(paint), bitmap, bounds, factor);
}

bool GPcl5eRaster::TileOf(const GPatternSource* tile, GBitmap& bitmap, GRect& bounds, int32_t& factor) const {
  if (tile == nullptr) return false;
  bitmap = tile->GetPatternBitmap();
  if (bitmap.IsEmpty() != 0) return false;
  if (bitmap.GetBitsPerPixel() > 8) {
    // Pattern cells index a palette: a colour tile of few colours becomes
    // a palette tile.
    GBitmap reduced;
    bitmap.ReduceColorDepth(reduced);
    if (reduced.IsEmpty() == 0) bitmap = reduced;
  }
  bitmap.GetBounds(bounds);
  if (bounds.Width() <= 0 || bounds.Height() <= 0) return false;
  // A tile that asks for it, or one without a background in a job that
  // scales patterns, is enlarged with the device's resolution (its pixels
  // are taken as 150 dpi).
  factor = 1;
  if (tile->IsScaledPattern() != 0 || (context_.job.patternScaling && tile->HasPatternBackground() == 0))
    factor = std::max<int32_t>(1, (context_.yResolution != 0 ? context_.yResolution : 600) / kPatternBaseResolution);
  return true;
}

GPcl5eTileSent GPcl5eRaster::DefinePattern(GPaint* paint, int32_t id) {
  GPcl5eTileSent sent;
  GBitmap bitmap;
  GRect bounds;
  int32_t factor = 1;
  if (!TileOf(paint, bitmap, bounds, factor)) return sent;
  const GRect destination(0, 0, static_cast<int16_t>(std::min<int32_t>(bounds.Width() * factor, 32767)),
                          static_cast<int16_t>(std::min<int32_t>(bounds.Height() * factor, 32767)));
  bool white = true;
  tilePalette_ = 1;
  if (context_.colourMode == 2 && SendHalftonedTile(bitmap, factor, id, &white)) {
    sent.halftoned = !white;
    sent.halftonedWithWhite = white;
  } else if (SendStencilTile(bitmap, factor, id)) {
    sent.stencil = true;
  } else {
    DrawImage(bitmap, 1, id, bounds, destination, nullptr, 0);
  }
  sent.defined = true;
  // The palette the tile's indices were sent for.
  sent.palette = context_.colourMode == 0 || context_.colourMode == 1 ? tilePalette_ : 1;
  return sent;
}

int GPcl5eRaster::StencilInks(GPaint* paint) const {
  GBitmap bitmap;
  GRect bounds;
  int32_t factor = 1;
  TileInks inks;
  if (!TileOf(paint, bitmap, bounds, factor) || !ReadTileInks(bitmap, factor, inks)) return -1;
  return static_cast<int>(inks.inks.size());
}

GPcl5eTileSent GPcl5eRaster::DefineInkStencil(GPaint* paint, int32_t id, int ink) {
  GPcl5eTileSent sent;
  GBitmap bitmap;
  GRect bounds;
  int32_t factor = 1;
  TileInks inks;
  if (!TileOf(paint, bitmap, bounds, factor) || !ReadTileInks(bitmap, factor, inks) || ink < 0 ||
      static_cast<size_t>(ink) >= inks.inks.size())
    return sent;
  SendInkStencil(inks, ink, id);
  sent.defined = sent.stencil = true;
  sent.palette = tilePalette_;
  return sent;
}

namespace {

// The ink bits of a tile of grays (columns wide, enlarged factor times to
// tileWidth x tileHeight) repeated over width x height pixels (a multiple
// of the tile and of the matrix): each gray inks as many of its pixels as a
// plain fill of that gray inks cells of the matrix, those of the highest
// thresholds first. Rows padded to whole bytes.
std::vector<uint8_t> HalftonedTileBits(const std::vector<uint8_t>& tile, int32_t columns, int32_t tileWidth,
                                       int32_t tileHeight, int32_t factor, const GDitherMatrix& matrix,
                                       int32_t width, int32_t height) {
  const int32_t matrixWidth = matrix.GetWidth(), matrixHeight = matrix.GetHeight();
  // How many cells of the matrix a plain fill of each gray inks.
  int32_t inked[256] = {};
  for (int32_t y = 0; y < matrixHeight; ++y)
    for (int32_t x = 0; x < matrixWidth; ++x) {
      const uint8_t t = matrix.GetThreshold(static_cast<uint8_t>(y), static_cast<uint8_t>(x));
      for (int g = 0; g < t; ++g) ++inked[g];
    }

  // The pattern's pixels by gray, each gray's pixels by falling threshold.
  struct Cell {
    uint8_t gray;
    uint8_t threshold;
    int32_t at;
  };
  std::vector<Cell> cells;
  cells.reserve(static_cast<size_t>(width) * height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t gray = tile[static_cast<size_t>(y % tileHeight / factor) * columns + x % tileWidth / factor];
      const uint8_t t =
          matrix.GetThreshold(static_cast<uint8_t>(y % matrixHeight), static_cast<uint8_t>(x % matrixWidth));
      cells.push_back({gray, t, y * width + x});
    }
  std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
    return a.gray != b.gray ? a.gray < b.gray : a.threshold > b.threshold;
  });
  const int32_t rowBytes = (width + 7) / 8;
  std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * height, 0);
  const int64_t matrixCells = static_cast<int64_t>(matrixWidth) * matrixHeight;
  for (size_t start = 0; start < cells.size();) {
    size_t end = start;
    while (end < cells.size() && cells[end].gray == cells[start].gray) ++end;
    const int64_t count = static_cast<int64_t>(end - start);
    const int64_t ink = (count * inked[cells[start].gray] * 2 + matrixCells) / (matrixCells * 2);
    for (size_t k = start; k < start + static_cast<size_t>(ink); ++k) {
      const int32_t x = cells[k].at % width, y = cells[k].at / width;
      bits[static_cast<size_t>(y) * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    start = end;
  }
  return bits;
}

}  // namespace

// A monochrome pattern holds ink bits only. A tile of grays (a two-colour
// tile whose colours are not black and white, or a deeper one) dithered
// cell by cell would meet only the thresholds of the matrix cells its
// pixels fall on, which for a tile as small as the matrix or smaller are a
// narrow band: its grays would print as ink or paper. Here the pattern
// spans whole periods of both the tile and the matrix, and the pixels of
// each gray are inked in the order of their thresholds, as many as the
// gray's share of the matrix inks in a plain fill of that gray. False
// where the tile is not of that kind or too large; the caller then sends
// it the ordinary way. *white says whether a pixel of the tile is white.
bool GPcl5eRaster::TileGrays(const GBitmap& given, std::vector<uint8_t>& tile, int32_t& columns,
                             int32_t& rows) const {
  GJobContext* instance = base_.JobContext();
  GImagePlan plan(given, instance != nullptr ? instance->GetGrayConversion() : nullptr);
  const GBitmap& bitmap = plan.Bitmap();
  const uint32_t depth = bitmap.GetBitsPerPixel();
  if (bitmap.IsCompressed() != 0 || (depth != 1 && depth != 4 && depth != 8)) return false;
  GPaletteTable* own = bitmap.GetPalette();
  if (depth == 1) {
    const int first = own != nullptr ? LevelOfEntry(*own, 0) : 0;
    const int second = own != nullptr ? LevelOfEntry(*own, 1) : 255;
    // Black and white is sent as its bits.
    if ((first == 0 && second == 255) || (first == 255 && second == 0)) return false;
  }
  GRect bounds;
  bitmap.GetBounds(bounds);
  if (bounds.Width() <= 0 || bounds.Height() <= 0) return false;
  // The gray of each tile pixel.
  const std::unique_ptr<GPaletteTable> colours = ColoursOf(own, depth);
  uint8_t grayOf[256] = {};
  for (uint32_t i = 0; i < colours->GetCount() && i < 256; ++i) {
    GRGBColor rgb;
    GColor* entry = colours->GetEntry(i);
    if (entry != nullptr && entry->GetRGBColor(&rgb) != nullptr)
      grayOf[i] = GrayByte(plan.Gray(), rgb.GetRed(), rgb.GetGreen(), rgb.GetBlue());
  }
  columns = bounds.Width();
  rows = bounds.Height();
  tile.assign(static_cast<size_t>(columns) * rows, 0);
  std::vector<uint8_t> row(bitmap.GetRowBytes(bounds.left, bounds.right) + 1);
  for (int32_t y = 0; y < rows; ++y) {
    if (bitmap.GetRow(row.data(), bounds.left, bounds.right, static_cast<int16_t>(bounds.top + y), kBitmapRowColor) ==
        0)
      return false;
    for (int32_t x = 0; x < columns; ++x) {
      const uint32_t bit = static_cast<uint32_t>(x) * depth;
      const uint32_t index = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
      tile[static_cast<size_t>(y) * columns + x] = grayOf[index];
    }
  }
  return true;
}

int32_t GPcl5eRaster::DefineMaskPattern(const GPatternSource& source, int32_t id) {
  GBitmap bitmap;
  GRect bounds;
  int32_t factor = 1;
  std::vector<uint8_t> tile;
  int32_t columns = 0, rows = 0;
  if (context_.colourMode != 2 || !TileOf(&source, bitmap, bounds, factor) ||
      !TileGrays(bitmap, tile, columns, rows))
    return 0;
  // The mask spans what the halftone spans (SendHalftonedTile), so that
  // the printer lays both alike.
  auto* matrix = dynamic_cast<GDitherMatrix*>(context_.ditherMatrix.Pointee());
  if (matrix == nullptr || matrix->GetWidth() == 0 || matrix->GetHeight() == 0) return 0;
  const int32_t tileWidth = columns * factor, tileHeight = rows * factor;
  if (tileWidth <= 0 || tileHeight <= 0) return 0;
  const int32_t width = std::lcm(tileWidth, static_cast<int32_t>(matrix->GetWidth()));
  const int32_t height = std::lcm(tileHeight, static_cast<int32_t>(matrix->GetHeight()));
  const int32_t rowBytes = (width + 7) / 8;
  if (width > 1024 || height > 1024 || width * height > 256 * 1024) return 0;
  std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * height, 0);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      if (tile[static_cast<size_t>(y % tileHeight / factor) * columns + x % tileWidth / factor] == 255)
        bits[static_cast<size_t>(y) * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  drawing_.Mode().EnterPclMode(0, false);
  drawing_.Patterns().WriteMonochromePatternHeader(id, width, height);
  context_.output.EmitRaw(bits.data(), static_cast<int32_t>(bits.size()));
  return 1;
}

bool GPcl5eRaster::HalftoneWithWhite(const GPatternSource& source, Halftone& out) const {
  GBitmap bitmap;
  GRect bounds;
  int32_t factor = 1;
  std::vector<uint8_t> tile;
  int32_t columns = 0, rows = 0;
  auto* matrix = dynamic_cast<GDitherMatrix*>(context_.ditherMatrix.Pointee());
  if (context_.colourMode != 2 || matrix == nullptr || matrix->GetWidth() == 0 || matrix->GetHeight() == 0 ||
      !TileOf(&source, bitmap, bounds, factor) || !TileGrays(bitmap, tile, columns, rows))
    return false;
  // A tile all white, or without white, is no such tile.
  const auto white = std::count(tile.begin(), tile.end(), static_cast<uint8_t>(255));
  if (white == 0 || white == static_cast<long>(tile.size())) return false;
  // The period SendHalftonedTile sends.
  const int32_t tileWidth = columns * factor, tileHeight = rows * factor;
  if (tileWidth <= 0 || tileHeight <= 0) return false;
  const int32_t width = std::lcm(tileWidth, static_cast<int32_t>(matrix->GetWidth()));
  const int32_t height = std::lcm(tileHeight, static_cast<int32_t>(matrix->GetHeight()));
  if (width > 1024 || height > 1024 || width * height > 256 * 1024) return false;
  out.width = width;
  out.height = height;
  out.rowBytes = (width + 7) / 8;
  out.ink = HalftonedTileBits(tile, columns, tileWidth, tileHeight, factor, *matrix, width, height);
  out.paints.assign(static_cast<size_t>(out.rowBytes) * height, 0);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      if (tile[static_cast<size_t>(y % tileHeight / factor) * columns + x % tileWidth / factor] != 255)
        out.paints[static_cast<size_t>(y) * out.rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return true;
}

void GPcl5eRaster::PaintDeviceStencil(const std::vector<uint8_t>& bits, const GRect& destination, bool white) {
  const int32_t w = destination.Width(), h = destination.Height();
  const size_t rowBytes = static_cast<size_t>(w + 7) / 8;
  if (w <= 0 || h <= 0 || bits.size() < rowBytes * h) return;
  auto* data = new uint8_t[rowBytes * h];
  std::copy(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(rowBytes * h), data);
  GBitmapDescription d;
  d.data = data;
  d.dataLength = static_cast<uint32_t>(rowBytes * h);
  d.bounds = GRect(0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h));
  d.bitsPerPixel = 1;
  GRGBColor paper(255, 255, 255, 255), ink(0, 0, 0, 255);
  d.palette = new GPaletteTable(std::vector<GColor*>{&paper, &ink});
  const GBitmap bitmap(d);
  Stencil stencil{1, {}};
  stencil.paint.kind = GImageRasterOperation::Paint::Kind::kColour;
  std::fill(stencil.paint.rgb, stencil.paint.rgb + 3, static_cast<uint8_t>(white ? 255 : 0));
  // The PCL cursor reaches no further left than the logical page and no
  // higher than its top.
  const int16_t top = static_cast<int16_t>(-context_.page.Media().GetImageableOrigin()->y);
  GClipToSingleRectangle reach(GRect(0, top, 32767, 32767), kClipInside, 0, nullptr);
  const GRect cut = destination.Intersect(GRect(0, top, 32767, 32767));
  if (cut.IsEmpty() || cut.right <= cut.left || cut.bottom <= cut.top) return;
  const int rotation = drawing_.Transform().Scaled() ? drawing_.Transform().Page().rotation : 0;
  if (rotation != 0) {
    drawing_.Mode().EnterPclMode(0, false);
    drawing_.Mode().SetPrintDirection(0);
  }
  WriteImage(bitmap, 0, 0, GRect(0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h)), destination,
             SameRect(cut, destination) ? nullptr : &reach, 0, &stencil);
  if (rotation != 0) {
    drawing_.Mode().EnterPclMode(0, false);
    drawing_.Mode().SetPrintDirection(rotation);
  }
}

bool GPcl5eRaster::SendHalftonedTile(const GBitmap& given, int32_t factor, int32_t id, bool* white) {
  auto* matrix = dynamic_cast<GDitherMatrix*>(context_.ditherMatrix.Pointee());
  std::vector<uint8_t> tile;
  int32_t columns = 0, rows = 0;
  if (matrix == nullptr || matrix->GetWidth() == 0 || matrix->GetHeight() == 0 ||
      !TileGrays(given, tile, columns, rows))
    return false;
  const int32_t tileWidth = columns * factor, tileHeight = rows * factor;
  const int32_t matrixWidth = matrix->GetWidth(), matrixHeight = matrix->GetHeight();
  const int32_t width = std::lcm(tileWidth, matrixWidth), height = std::lcm(tileHeight, matrixHeight);
  constexpr int32_t kMostSide = 1024;
  constexpr int32_t kMostPixels = 256 * 1024;
  if (tileWidth <= 0 || tileHeight <= 0 || width > kMostSide || height > kMostSide || width * height > kMostPixels)
    return false;
  *white = std::find(tile.begin(), tile.end(), 255) != tile.end();

  const std::vector<uint8_t> bits =
      HalftonedTileBits(tile, columns, tileWidth, tileHeight, factor, *matrix, width, height);
  drawing_.Mode().EnterPclMode(0, false);
  drawing_.Patterns().WriteMonochromePatternHeader(id, width, height);
  context_.output.EmitRaw(bits.data(), static_cast<int32_t>(bits.size()));
  return true;
}

// In the colour modes a pattern whose pixels index the palette (format 1)
// carries no resolution: the printer draws it at 300 dpi, each pixel of a
// tile for a job at another resolution as many dots as 300 dpi makes it,
// the tile that much larger (or smaller) than the other languages print
// it. A pattern of one bit a pixel at a stated resolution (format 20) is
// drawn at its size, its 1 bits in the colour of the pen (GL/2) or of the
// foreground (PCL), its 0 bits white. A tile of one colour on white (or
// of one colour) goes so: its palette holds white and the colour, the
// colour at entry 1, which the drawing state selects as the pen or the
// foreground with the pattern. A tile of more colours besides white has
// no such form: it goes as format 1 (a pen's or a brush's tile of two
// colours goes as a stencil of each, DefineInkStencil); so does every
// tile of a job at 300 dpi, where format 1 is its size. False when the
// tile is not sent so.
bool GPcl5eRaster::SendStencilTile(const GBitmap& given, int32_t factor, int32_t id) {
  TileInks inks;
  if (!ReadTileInks(given, factor, inks) || inks.inks.size() > 1) return false;
  SendInkStencil(inks, inks.inks.empty() ? -1 : 0, id);
  return true;
}

bool GPcl5eRaster::ReadTileInks(const GBitmap& given, int32_t factor, TileInks& out) const {
  if (context_.colourMode != 0 && context_.colourMode != 1) return false;
  const int32_t resolution = context_.xResolution != 0 ? context_.xResolution : 600;
  if (resolution == kFormatOneResolution) return false;
  const GBitmap bitmap = GImagePlan::Expanded(given);
  const uint32_t depth = bitmap.GetBitsPerPixel();
  if (bitmap.IsCompressed() != 0 || (depth != 1 && depth != 4 && depth != 8)) return false;
  GRect bounds;
  bitmap.GetBounds(bounds);
  const int32_t columns = bounds.Width(), rows = bounds.Height();
  const int32_t width = columns * factor, height = rows * factor;
  // The pattern's bytes and its 12-byte header are counted by a value the
  // printer reads up to 32767.
  if (columns <= 0 || rows <= 0 || static_cast<int64_t>((width + 7) / 8) * height > 32767 - 12) return false;
  // The colour of each index, and which indices the tile uses.
  const std::unique_ptr<GPaletteTable> colours = ColoursOf(bitmap.GetPalette(), depth);
  out.columns = columns;
  out.rows = rows;
  out.factor = factor;
  out.indices.assign(static_cast<size_t>(columns) * rows, 0);
  std::vector<uint8_t> row(bitmap.GetRowBytes(bounds.left, bounds.right) + 1);
  bool used[256] = {};
  for (int32_t y = 0; y < rows; ++y) {
    if (bitmap.GetRow(row.data(), bounds.left, bounds.right, static_cast<int16_t>(bounds.top + y), kBitmapRowColor) ==
        0)
      return false;
    for (int32_t x = 0; x < columns; ++x) {
      const uint32_t bit = static_cast<uint32_t>(x) * depth;
      const auto index = static_cast<uint8_t>((row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1));
      out.indices[static_cast<size_t>(y) * columns + x] = index;
      used[index] = true;
    }
  }
  // The colours besides white that the used indices print, each once, in
  // the order of their first index. In colour mode 0 the palette takes a
  // colour's gray: one that prints white is white (the printer leaves it
  // out under pattern transparency, as it does the stencil's 0 bits).
  out.inks.clear();
  std::fill(std::begin(out.inkOf), std::end(out.inkOf), -1);
  for (uint32_t i = 0; i < 256; ++i) {
    if (!used[i]) continue;
    GRGBColor rgb(0, 0, 0, 255);
    GColor* entry = i < colours->GetCount() ? colours->GetEntry(i) : nullptr;
    if (entry == nullptr || entry->GetRGBColor(&rgb) == nullptr) return false;
    const uint8_t components[3] = {rgb.GetRed(), rgb.GetGreen(), rgb.GetBlue()};
    if (LevelOfColour(rgb) == 255 || (context_.colourMode == 0 && drawing_.Patterns().GrayOf(components) == 255)) continue;
    size_t k = 0;
    while (k < out.inks.size() && (rgb.GetRed() != out.inks[k].GetRed() || rgb.GetGreen() != out.inks[k].GetGreen() ||
                                   rgb.GetBlue() != out.inks[k].GetBlue()))
      ++k;
    if (k == out.inks.size()) out.inks.push_back(rgb);
    out.inkOf[i] = static_cast<int16_t>(k);
  }
  return true;
}

void GPcl5eRaster::SendInkStencil(const TileInks& tile, int ink, int32_t id) {
  // The palette: white at 0, the colour at 1 (black for a tile all white,
  // whose bits are all 0).
  GRGBColor white(255, 255, 255, 255);
  GRGBColor colour = ink >= 0 ? tile.inks[static_cast<size_t>(ink)] : GRGBColor(0, 0, 0, 255);
  GPaletteTable twoColours(std::vector<GColor*>{&white, &colour});
  const int palette = IndexedPalette(1, true);
  SetImagePalette(&twoColours, 1, palette);
  tilePalette_ = palette;
  // The bits of the colour's pixels, each pixel factor times across and
  // down, rows padded to whole bytes.
  const int32_t width = tile.columns * tile.factor, height = tile.rows * tile.factor;
  const int32_t rowBytes = (width + 7) / 8;
  std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * height, 0);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      if (ink >= 0 && tile.inkOf[tile.indices[static_cast<size_t>(y / tile.factor) * tile.columns + x / tile.factor]] == ink)
        bits[static_cast<size_t>(y) * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  drawing_.Mode().EnterPclMode(0, false);
  drawing_.Patterns().WriteMonochromePatternHeader(id, width, height);
  context_.output.EmitRaw(bits.data(), static_cast<int32_t>(bits.size()));
}

// ---- The image writer ----

void GPcl5eRaster::PaintsOfTwoColours(const GBitmap& bitmap, GImageRasterOperation::Paint paints[2]) const {
  // The colours as the job prints them: their own in colour mode 1, else
  // through the job's gray conversion.
  const auto printed = [this](uint8_t rgb[3]) {
    if (context_.colourMode != 1) rgb[0] = rgb[1] = rgb[2] = drawing_.Patterns().GrayOf(rgb);
  };
  const GImageRasterOperation operation = drawing_.Operation().TwoColourOperation();
  for (uint32_t value = 0; value < 2; ++value) {
    uint8_t rgb[3];
    if (GImageRasterOperation::ColourOf(bitmap.GetPalette(), value, rgb)) printed(rgb);
    paints[value] = operation.PaintOf(rgb);
  }
}

void GPcl5eRaster::DrawImage(const GBitmap& given, int32_t pattern, int32_t patternId, GRect source,
                                GRect destination, GClip* clip, int32_t paletteFlag) {
  // A two-colour image under an extended operation that changes it (a
  // mask, a transparent copy) is combined with the page and the brush as
  // the other languages combine it: each colour that paints goes as a
  // stencil of its pixels, under source transparency, printing the colour
  // or the brush that the operation gives it; a colour that leaves the
  // page is not sent. A deeper image of two colours is read as one bit a
  // pixel first, as the other languages read it.
  if (pattern == 0 && drawing_.Operation().OperationChangesImages() && given.IsEmpty() == 0) {
    GBitmap two = given;
    if (given.GetBitsPerPixel() != 1) given.ReduceColorDepth(two);
    if (two.IsEmpty() == 0 && two.GetBitsPerPixel() == 1) return DrawTwoColours(two, source, destination, clip);
    // A deeper image goes as the picture the operation makes of it: the
    // printer cannot combine it with the page.
    const GImageRasterOperation operation = drawing_.Operation().TwoColourOperation();
    GBitmap mapped;
    if (operation.ChangesDeepImage() &&
        operation.MapDeepImage(given, GJobContext::GrayFunctionOf(base_.JobContext()), context_.colourMode != 1,
                               mapped))
      return WriteImage(mapped, pattern, patternId, source, destination, clip, paletteFlag, nullptr);
  }
  WriteImage(given, pattern, patternId, source, destination, clip, paletteFlag, nullptr);
}

void GPcl5eRaster::DrawTwoColours(const GBitmap& given, GRect source, GRect destination, GClip* clip) {
  GImageRasterOperation::Paint paints[2];
  PaintsOfTwoColours(given, paints);
  for (int32_t value = 0; value < 2; ++value) {
    if (paints[value].kind == GImageRasterOperation::Paint::Kind::kLeave) continue;
    const Stencil stencil{value, paints[value]};
    // A brush of two stencils prints such pixels once with each.
    const auto write = [&] { WriteImage(given, 0, 0, source, destination, clip, 0, &stencil); };
    if (paints[value].kind == GImageRasterOperation::Paint::Kind::kBrush)
      drawing_.Passes().InBrushPasses(write);
    else
      write();
    if (context_.output.Status() != 0) return;
  }
}

void GPcl5eRaster::WriteImage(const GBitmap& given, int32_t pattern, int32_t patternId, GRect source,
                                 GRect destination, GClip* clip, int32_t paletteFlag, const Stencil* stencil) {
  if (given.IsEmpty() != 0 || source.IsEmpty() || destination.IsEmpty() || source.right <= source.left ||
      source.bottom <= source.top || destination.right <= destination.left || destination.bottom <= destination.top)
    return;
  drawing_.Mode().EnterPclMode(0, false);
  GJobContext* instance = base_.JobContext();
  GImagePlan plan(given, instance != nullptr ? instance->GetGrayConversion() : nullptr);
  const GBitmap& bitmap = plan.Bitmap();
  ImageWire wire;
  if (!PlanImage(bitmap, pattern, source, destination, clip, paletteFlag, stencil, wire))
    return;
  std::unique_ptr<GRasterPipelineBuilder> built = BuildImagePipeline(plan, wire, pattern, source, destination, clip);
  if (built == nullptr) return;
  GRasterPipelineBuilder& pipeline = *built;
  const int32_t compression = plan.GetCoding() == GImagePlan::Coding::kAdaptive   ? kPclAdaptive
                              : plan.GetCoding() == GImagePlan::Coding::kDeltaRow ? kPclDeltaRow
                                                                                  : kPclRunLength;
  const int imagePalette = SendImageColours(bitmap, pattern, wire);
  if (pattern == 0) {
    FrameImage(pipeline, compression, wire, destination, stencil, imagePalette);
    return;
  }
  if (!wire.colour)
    drawing_.Patterns().WriteMonochromePatternHeader(patternId, wire.width, wire.height);
  else
    context_.output.Emit("#1b*c%fA%A0G#1b*c%fBE*7+8/iC*8+%A0W#01#00%fE%H1#00%fC%I2%fB%I2", patternId, wire.width,
                         wire.height, 0, static_cast<int32_t>(wire.bits));
  // Exactly the rows the header counts: a row the pipeline does not
  // deliver is sent blank.
  GImageRowBlocks::Rules rules;
  rules.height = wire.height;
  rules.room = kBandLimit;
  rules.fixedRowBytes = wire.rowBytes;
  GImageRowBlocks::Send(pipeline, rules, [this](int32_t, int32_t, const uint8_t* data, uint32_t length) {
    context_.output.EmitRaw(data, static_cast<int32_t>(length));
  });
}

bool GPcl5eRaster::PlanImage(const GBitmap& bitmap, int32_t pattern, GRect source, GRect destination, GClip* clip,
                             int32_t paletteFlag, const Stencil* stencil, ImageWire& wire) const {
  const uint32_t depth = bitmap.GetBitsPerPixel();
  wire.colour = context_.colourMode == 0 || context_.colourMode == 1;
  // The rows sent: the destination, cut by an inside clip.
  wire.sent = destination;
  GRect clipBounds;
  const bool outside = clip != nullptr && clip->GetClipRegion() == kClipOutside;
  if (clip != nullptr && !outside && clip->GetBounds(clipBounds) != 0) {
    wire.sent = destination.Intersect(clipBounds);
    if (wire.sent.IsEmpty() || wire.sent.right <= wire.sent.left || wire.sent.bottom <= wire.sent.top) return false;
  }
  // In the colour modes the printer scales an image that nothing cuts.
  wire.printerScales = wire.colour && pattern == 0 && !outside && SameRect(wire.sent, destination);
  PlanRowReading(bitmap, pattern, paletteFlag, stencil, wire);
  // In the colour modes a stencil prints its colour itself (the source
  // copy); a stencil of the brush's pattern prints black, through the
  // pattern, as in the monochrome mode. The printer reads a pattern's
  // indices through the palette in force when it paints, which for that
  // stencil is the stencil's own: it holds the pattern's colours where the
  // pattern has them, and white and black beside them for the rows.
  wire.stencilOfPattern = stencil != nullptr && stencil->paint.kind == GImageRasterOperation::Paint::Kind::kBrush;
  if (wire.colour && wire.stencilOfPattern) {
    wire.stencilColours = PatternStencilColours(&wire.stencilIndices);
  } else if (wire.colour && stencil != nullptr) {
    // A stencil that paints white cannot carry white as its colour: the
    // printer leaves a raster's white pixels out under source
    // transparency, the stencil's paper and its paint alike. Its pixels go
    // black instead, and the white solid pattern paints them, as the
    // monochrome mode paints a stencil (FrameImage).
    const uint8_t* ink = stencil->paint.rgb;
    wire.whiteStencil = ink[0] == 255 && ink[1] == 255 && ink[2] == 255;
    const uint8_t level[3] = {0, 0, 0};
    const uint8_t* colour = wire.whiteStencil ? level : ink;
    GRGBColor paper(255, 255, 255, 255), paint(colour[0], colour[1], colour[2], 255);
    wire.stencilColours = std::make_unique<GPaletteTable>(std::vector<GColor*>{&paper, &paint});
  }
  // The wire's rows: their size and bits per pixel.
  wire.width = wire.printerScales ? source.Width() : wire.sent.Width();
  wire.height = wire.printerScales ? source.Height() : wire.sent.Height();
  wire.bits = wire.stencilColours != nullptr                   ? wire.stencilIndices.bits
              : !wire.colour                                   ? 1
              : wire.mode == kBitmapRowGray && depth > 8       ? 8
              : depth > 8                                      ? 24
                                                               : depth;
  wire.rowBytes = static_cast<uint32_t>((static_cast<uint64_t>(wire.width) * wire.bits + 7) / 8);
  return true;
}

void GPcl5eRaster::PlanRowReading(const GBitmap& bitmap, int32_t pattern, int32_t paletteFlag,
                                  const Stencil* stencil, ImageWire& wire) const {
  // Monochrome: ink bits, 1 black. A 1-bit image of black and white is
  // only brought to size: a palette that puts white at 0 makes its bits
  // ink already; one that puts black at 0 inverts them, and so does no
  // palette (0 is black, 1 white). A 1-bit palette of other colours, and
  // deeper images, are read as inverted gray and dithered, so that a gray
  // entry prints as that gray, not as ink.
  const uint32_t depth = bitmap.GetBitsPerPixel();
  wire.mode = context_.colourMode == 1 ? kBitmapRowSwapped : kBitmapRowGray;
  wire.dither = false;
  if (stencil != nullptr) {
    // One bit where the pixel has the stencil's value: ink in the
    // monochrome mode; in the colour modes an index into a palette of white
    // (left out under source transparency) and the paint.
    wire.mode = stencil->value == 1 ? kBitmapRowColor : kBitmapRowGray4;
  } else if (!wire.colour) {
    GPaletteTable* own = bitmap.GetPalette();
    const int first = own != nullptr ? LevelOfEntry(*own, 0) : 0;
    const int second = own != nullptr ? LevelOfEntry(*own, 1) : 255;
    const bool blackAndWhite = (first == 0 && second == 255) || (first == 255 && second == 0);
    if (depth == 1 && (paletteFlag != 0 || blackAndWhite)) {
      wire.mode = paletteFlag != 0 || first == 0 ? kBitmapRowGray4 : kBitmapRowColor;
    } else if (depth == 1) {
      wire.mode = kBitmapRowGray1;
      wire.dither = true;
    } else {
      wire.mode = own == nullptr && depth <= 8 ? kBitmapRowGray4 : kBitmapRowGray1;
      wire.dither = true;
    }
  } else if (pattern != 0 && depth > 8) {
    // Pattern cells index a palette: colour rows become gray.
    wire.mode = kBitmapRowGray;
  }
}

std::unique_ptr<GRasterPipelineBuilder> GPcl5eRaster::BuildImagePipeline(GImagePlan& plan, const ImageWire& wire,
                                                                         int32_t pattern, GRect source,
                                                                         GRect destination, GClip* clip) {
  // Pattern tiles go uncompressed; colour rows in adaptive blocks unless
  // they are long or the job is rendered as raster, then run-length (one
  // bit) or delta rows; ink bits in run-length rows.
  using Coding = GImagePlan::Coding;
  GJobContext* instance = base_.JobContext();
  Coding coding = Coding::kRunLength;
  if (pattern != 0) {
    coding = Coding::kRaw;
  } else if (wire.colour) {
    if (wire.rowBytes < kAdaptiveRowLimit && (instance == nullptr || instance->UsesAdaptiveCompression(0) == 0))
      coding = Coding::kAdaptive;
    else if (wire.bits != 1)
      coding = Coding::kDeltaRow;
  }
  const GBitmap& bitmap = plan.Bitmap();
  const GGrayFunction gray = plan.Gray();
  return plan.Settle(coding, Coding::kRunLength, [&](Coding method) {
    std::unique_ptr<GRasterSource> size;
    if (!wire.printerScales) size = std::make_unique<GScaleStage>(destination);
    std::unique_ptr<GRasterSource> crop;
    if (!SameRect(wire.sent, destination)) crop = std::make_unique<GClipStage>(clip);
    std::unique_ptr<GRasterSource> halftone;
    if (wire.dither) {
      auto stage = std::make_unique<GDitherStage>(wire.sent,
                                                  dynamic_cast<GDitherMatrix*>(context_.ditherMatrix.Pointee()), gray);
      // The printer turns an image with its page: the matrix is laid turned
      // with it, so that a turned page (a manual duplex back, letterhead in
      // duplex, landscape) prints the dots an upright one does.
      if (const int turn = drawing_.Orientation(); pattern == 0 && turn >= 1 && turn <= 3)
        stage->LayOnTurnedPage(turn, *context_.page.Media().GetSize(),
                               *context_.page.Media().GetImageableOrigin(), context_.page.ditherAnchor);
      halftone = std::move(stage);
    }
    // Stencil rows that index a palette of more than two entries.
    std::unique_ptr<GRasterSource> indices;
    if (wire.stencilIndices.bits > 1)
      indices = std::make_unique<GStencilIndexStage>(static_cast<uint8_t>(wire.stencilIndices.bits),
                                                     wire.stencilIndices.ink, wire.stencilIndices.paper);
    return std::make_unique<GRasterPipelineBuilder>(new GBitmapSource(wire.mode, source, bitmap), size.release(),
                                                    crop.release(), halftone.release(), indices.release(),
                                                    GImagePlan::NewEncoder(method, 1, 0));
  });
}

int GPcl5eRaster::SendImageColours(const GBitmap& bitmap, int32_t pattern, const ImageWire& wire) {
  // The printer combines colour raster with the foreground: a text's
  // colour (on this page or one before) would tint the image and print its
  // black in that colour. The foreground goes back to black first.
  if (wire.colour && pattern == 0 && !wire.stencilOfPattern && !drawing_.ForegroundBlack()) {
    static const uint8_t kBlack[3] = {0, 0, 0};
    drawing_.SelectColour(kBlack, 2, 0);
  }
  if (!wire.colour) return 0;
  // The palette the rows index.
  const int id = wire.bits == 24 ? kDirectImagePalette : IndexedPalette(wire.bits, pattern != 0);
  if (pattern != 0) tilePalette_ = id;
  if (wire.bits == 24)
    drawing_.Mode().SelectPalette(id);
  else
    SetImagePalette(wire.stencilColours != nullptr                             ? wire.stencilColours.get()
                    : wire.mode == kBitmapRowGray && bitmap.GetBitsPerPixel() > 8 ? nullptr
                                                                                  : bitmap.GetPalette(),
                    wire.bits, id);
  drawing_.Mode().EnterPclMode(0, false);
  return id;
}

void GPcl5eRaster::FrameImage(GRasterPipelineBuilder& pipeline, int32_t compression, const ImageWire& wire,
                              GRect destination, const Stencil* stencil, int imagePalette) {
  // Drawing coordinates start at the imageable origin; the PCL cursor's x
  // already does (the logical page), its y starts at the page's top.
  const GMedia& media = context_.page.Media();
  drawing_.Mode().MoveCursor(static_cast<int16_t>(wire.sent.left),
                             static_cast<int16_t>(wire.sent.top + media.GetImageableOrigin()->y), true, true);
  // An image goes with the source copy; a stencil with the pattern where
  // the source inks, unless it prints a colour of the colour modes itself
  // (white it cannot: PlanImage).
  using Ink = GPcl5eDrawingState::ImageInk;
  const Ink ink = stencil == nullptr                 ? Ink::kOwnColours
                  : wire.stencilOfPattern            ? Ink::kPatternStencil
                  : wire.colour && !wire.whiteStencil ? Ink::kColourStencil
                                                     : Ink::kMonochromeStencil;
  // A stencil draws under the printer's own operation.
  const uint16_t operation =
      ink == Ink::kMonochromeStencil || ink == Ink::kPatternStencil ? GRasterOperationCodes::kSourceOrPattern
                                                                    : GRasterOperationCodes::kSourceCopy;
  drawing_.PrepareImage(ink, stencil != nullptr ? stencil->paint.rgb : nullptr, imagePalette, operation);
  if (!wire.colour) {
    context_.output.Emit("#1B*r%fB%A0s1A", 0, wire.width);
  } else if (!wire.printerScales) {
    context_.output.Emit("#1B*r%fB%A0s%fC%A0t1A", 0, wire.width, wire.height);
  } else {
    context_.output.Emit("#1B*t%f720D*A/%F1h%f720E*A/%F1V#1B*r%fB%A0s%fC%A0t3A",
                         context_.xResolution != 0 ? context_.xResolution : 600, wire.width, wire.height,
                         destination.Width(), destination.Height());
  }
  context_.output.Emit("#1B*b%fA%A0M", compression);

  GImageRowBlocks::Rules rules;
  rules.height = wire.height;
  rules.room = kBandLimit;
  // Adaptive blocks share one transfer a band, which keeps room for the
  // largest row; the other methods have a transfer a row (a delta row that
  // changes nothing is empty: the printer repeats the row before).
  const auto transfer = [this](uint32_t length, uint8_t* prefix) {
    context_.output.Formatter().SetCell(0, static_cast<int32_t>(length));
    context_.output.Formatter().SetTemplate("#1B*b%fA%A0W");
    return context_.output.Formatter().RunToBuffer(prefix, GImageRowBlocks::kMostPrefixBytes);
  };
  if (compression == kPclAdaptive) {
    auto* adaptive = pipeline.GetStageCount() == 0
                         ? nullptr
                         : dynamic_cast<GAdaptiveRowEncoder*>(pipeline.GetStage(pipeline.GetStageCount() - 1));
    rules.reserve = std::max<uint32_t>(pipeline.GetRowBytes(), wire.rowBytes + wire.rowBytes / 8 + 16);
    GImageRowBlocks::Send(pipeline, rules, [&](int32_t, int32_t, const uint8_t* data, uint32_t length) {
      uint8_t prefix[GImageRowBlocks::kMostPrefixBytes];
      context_.output.EmitRaw(prefix, static_cast<int32_t>(transfer(length, prefix)));
      // The next band starts its own seed, so that no block leans on a row
      // of another transfer.
      adaptive->ResetSeedRow();
      context_.output.EmitRaw(data, static_cast<int32_t>(length));
    });
  } else {
    rules.emptyRowIsRow = compression == kPclDeltaRow;
    rules.rowPrefix = transfer;
    GImageRowBlocks::Send(pipeline, rules, [this](int32_t, int32_t, const uint8_t* data, uint32_t length) {
      context_.output.EmitRaw(data, static_cast<int32_t>(length));
    });
  }
  context_.output.Emit("#1B*rC");
  drawing_.FinishImage(stencil != nullptr);
}
