// GCheetahRaster: raster graphics cut to the page and the clip, raster
// patterns for pattern paints, and the one image writer behind both. The
// writer runs the bitmap through a raster pipeline into the row encoder of
// the job's render mode and writes the rows in blocks of at least 16 KB
// (or, for a photograph in the JPEG render mode, as one JPEG stream).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/GBitmapImp.h"
#include "graphics/GClip.h"
#include "graphics/GDitherMatrix.h"
#include "graphics/GGrayConversion.h"
#include "graphics/GPaint.h"
#include "graphics/GPaletteTable.h"
#include "graphics/GPatternPaint.h"
#include "graphics/GRasterGraphic.h"
#include "graphics/GRasterOperationCodes.h"
#include "graphics/GRasterPipelineBuilder.h"
#include "graphics/GRowEncoder.h"
#include "graphics/GTransformAttribute.h"
#include "model/GFeatureIds.h"
#include "model/GMedia.h"
#include "model/GState.h"
#include "pdl/GImageRasterOperation.h"
#include "pdl/GImagePlan.h"
#include "pdl/pclxl/GCheetahContext.h"
#include "pdl/pclxl/GCheetahDrawingState.h"
#include "pdl/pclxl/GCheetahOutput.h"
#include "pdl/pclxl/GCheetahRaster.h"
#include "pdl/pclxl/XLOperators.h"
#include "printpath/GJobContext.h"
#include "printpath/GRenderInstance.h"

namespace {

// Image data goes out in blocks of at least this many bytes.
constexpr uint32_t kImageBlockBytes = 16384;
// Uncompressed and run-length rows are padded to whole 32-bit words, as the
// printer reads them; delta rows carry their own length.
constexpr uint16_t kImageRowPadding = 4;
// Patterns are scaled by the vertical resolution over this.
constexpr uint16_t kPatternBaseResolution = 150;

// Render modes and their compressions.
constexpr uint8_t kCompressNone = 0;
constexpr uint8_t kCompressRunLength = 1;
constexpr uint8_t kCompressJpeg = 2;
constexpr uint8_t kCompressDeltaRow = 3;
constexpr uint8_t kCompressAdaptive = 5;

// ColorDepth of the pipeline's bits per pixel.
uint8_t XlColorDepth(uint8_t bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1:
      return 0;
    case 4:
      return 1;
    case 8:
    case 24:
      return 2;
    default:
      return bitsPerPixel;
  }
}

// The one column of a 1- or 4-bit image that a span one pixel wide draws,
// as an image of two equal columns, the rows of the span only: the printer
// reads every row of an image one pixel wide at those depths from its
// first row, while two columns scaled to the same width print the same
// pixels. Empty when the span cannot be read so.
GBitmap TwoColumnsOf(const GBitmap& given, const GRect& span) {
  const GBitmap bitmap = GImagePlan::Expanded(given);
  GRect bounds;
  bitmap.GetBounds(bounds);
  const GBitmapImp* body = bitmap.GetBody();
  const int32_t rows = span.bottom - span.top;
  if (body == nullptr || span.left < 0 || span.right > bounds.right - bounds.left || span.top < 0 ||
      span.bottom > bounds.bottom - bounds.top || rows <= 0)
    return GBitmap();
  const uint32_t bits = body->EffectiveBitsPerPixel();
  auto* out = new uint8_t[static_cast<size_t>(rows)]();
  for (int32_t y = 0; y < rows; ++y) {
    uint8_t pixel = 0;
    if (bitmap.GetRow(&pixel, span.left, static_cast<int16_t>(span.left + 1), static_cast<int16_t>(span.top + y),
                      kBitmapRowColor) < 1) {
      delete[] out;
      return GBitmap();
    }
    out[y] = bits == 1 ? static_cast<uint8_t>((pixel & 0x80) | (pixel & 0x80) >> 1)
                       : static_cast<uint8_t>((pixel & 0xF0) | pixel >> 4);
  }
  GBitmapDescription d;
  d.data = out;
  d.dataLength = static_cast<uint32_t>(rows);
  d.rowAlignment = 1;
  d.bounds = GRect(0, 0, 2, static_cast<int16_t>(rows));
  d.bitsPerPixel = static_cast<uint8_t>(bits);
  d.palette = bitmap.GetPalette() != nullptr ? new GPaletteTable(*bitmap.GetPalette()) : nullptr;
  return GBitmap(d);
}

}  // namespace

XLStream* GCheetahRaster::S() const { return context_.output.S(); }

// ---- Raster graphics ----

void GCheetahRaster::DrawRaster(GGraphic* graphic) {
  auto* raster = dynamic_cast<GRasterGraphic*>(graphic);
  if (raster == nullptr) return;
  GState* graphics = context_.base.StateSection(GFeatureIds::kGraphicsState);

  // The page in drawing units: the imageable area from its origin, or,
  // under a page transform (n-up cells, scaling, fitting to another
  // paper), the sheet taken back through it.
  GMedia* media = context_.page.Media();
  // Without a medium of its own the page reaches as far as coordinates go.
  const GRect page = media != nullptr
                         ? context_.base.ImageableInDrawing(*media->GetImageableOrigin(), *media->GetImageableExtent())
                         : GRect(0, 0, 32767, 32767);

  // The visible rectangle: the clip's, inside the page.
  GRect visible = page;
  auto* clip = graphics != nullptr ? dynamic_cast<GClip*>(graphics->FindByKind(GClipClassId)) : nullptr;
  GRect clipBounds;
  if (clip != nullptr && clip->GetClipRegion() != kClipOutside && clip->GetBounds(clipBounds) != 0) {
    visible = clipBounds.Intersect(page);
    if (visible.IsEmpty()) return;
  }
  GClipToSingleRectangle cut(visible, kClipInside, kClipWinding, nullptr);
  GRect source;
  GRect destination;
  raster->ClipRects(&cut, source, destination);
  if (source.IsEmpty() || destination.IsEmpty()) return;
  // An indexed image of two colours is read as one bit a pixel where the
  // operation combines such an image with the page (see DrawImage).
  GBitmap bitmap = raster->GetBitmap();
  if (drawing_.ExtendedOperation() &&
      GImageRasterOperation::ChangesImage(drawing_.RasterOperation(), drawing_.Transparent())) {
    GBitmap reduced;
    bitmap.ReduceColorDepth(reduced);
    if (reduced.IsEmpty() == 0) bitmap = reduced;
  }
  DrawImage(bitmap, source, destination, 0, 0);
}

// ---- Patterns ----

bool GCheetahRaster::DefinePattern(GPaint* paint, int16_t patternId) {
  const auto* pattern = dynamic_cast<const GPatternSource*>(paint);
  return pattern != nullptr && DefineTile(*pattern, patternId, false);
}

bool GCheetahRaster::DefineMaskPattern(const GPatternSource& tile, int16_t patternId) {
  return DefineTile(tile, patternId, true);
}

bool GCheetahRaster::DefineTile(const GPatternSource& tile, int16_t patternId, bool mask) {
  const GPatternSource* pattern = &tile;
  const GBitmap bitmap = pattern->GetPatternBitmap();
  if (bitmap.IsEmpty() != 0) return false;
  GRect bounds;
  bitmap.GetBounds(bounds);
  if (bounds.Width() == 0 || bounds.Height() == 0) return false;
  uint8_t factor = 1;
  if (pattern->IsScaledPattern() != 0 || (context_.job.patternScaling && pattern->HasPatternBackground() == 0)) {
    factor = static_cast<uint8_t>(context_.yResolution / kPatternBaseResolution);
    if (factor == 0) factor = 1;
  }
  // Under a page transform (an n-up cell, a page fitted to another paper)
  // the tile is laid at whole dots a pixel of the sheet: the dots a
  // drawing unit covers, from the imageable area on the sheet and in
  // drawing units.
  const GMedia* media = context_.page.Media();
  const double scale =
      media != nullptr ? context_.base.DotsPerDrawingUnit(*media->GetImageableOrigin(), *media->GetImageableExtent())
                       : 1;
  const int32_t pixels = std::min(std::abs(bounds.Width()), std::abs(bounds.Height()));
  const int32_t side = PatternSideOnScaledPage(pixels, factor, scale);
  const auto clamped = static_cast<int16_t>(std::min<int32_t>(side, 32767));
  return DrawImage(bitmap, bounds, GRect(0, 0, clamped, clamped), 1, patternId, mask);
}

// ---- The photograph test ----

bool GCheetahRaster::IsPhotographic(const GBitmap& bitmap, const GRect& sourceRect) {
  return GImagePlan(bitmap, context_.base.JobContext())
      .IsPhotographic(sourceRect, context_.job.qualityPreset.ShortOr(0) != 0);
}

// ---- The image writer ----

// The compression of the render mode; a photograph in the photo mode is one
// JPEG stream, or delta rows when it cannot be compressed. A raster pattern
// goes uncompressed.
GCheetahRaster::Coding GCheetahRaster::RenderCoding(GImagePlan& plan, const GRect& sourceRect, bool pattern) const {
  if (pattern) return Coding::kRaw;
  int16_t mode = context_.job.renderMode;
  if (mode != 0 && mode != 1 && !context_.output.SupportsProtocol(2, 1)) mode = 1;
  switch (mode) {
    case 1:
    case 2:
      return Coding::kRunLength;
    case 4:
      return Coding::kDeltaRow;
    case 8:
    case 16:
      return Coding::kAdaptive;
    case 512:
      return context_.colourOutput != 0 && plan.IsPhotographic(sourceRect, context_.job.qualityPreset.ShortOr(0) != 0)
                 ? Coding::kJpeg
                 : Coding::kDeltaRow;
    default:
      return Coding::kRaw;
  }
}

bool GCheetahRaster::DrawImage(const GBitmap& drawn, const GRect& drawnRect, const GRect& destination, int32_t pattern,
                               int16_t patternId, bool mask) {
  // An image without pixels, or a span without rows or columns, draws nothing.
  if (drawn.IsEmpty() != 0 || drawnRect.IsEmpty() || destination.IsEmpty()) return false;
  // A span one pixel wide at 1 or 4 bits a pixel goes as two equal columns
  // (TwoColumnsOf).
  GBitmap given = drawn;
  GRect sourceRect = drawnRect;
  if (pattern == 0 && drawnRect.right - drawnRect.left == 1 && drawn.GetBody() != nullptr &&
      drawn.GetBody()->GetPlanes() == 1 && (drawn.GetBitsPerPixel() == 1 || drawn.GetBitsPerPixel() == 4)) {
    const GBitmap widened = TwoColumnsOf(drawn, drawnRect);
    if (widened.IsEmpty() == 0) {
      given = widened;
      sourceRect = GRect(0, 0, 2, static_cast<int16_t>(drawnRect.bottom - drawnRect.top));
    }
  }

  // The plan: the rows run through a raster pipeline into the coding the
  // plan settles on. Colour rows go out red, green, blue whatever order the
  // image stores; uncompressed and run-length rows are padded to whole
  // 32-bit words, delta rows carry their own lengths.
  GImagePlan plan(given, context_.base.JobContext());
  const bool rgb = context_.colourOutput != 0;
  GDitherMatrix* matrix = nullptr;
  if (GImagePlan::DithersGrayJob(rgb, context_.job.TwoBitsPerPixel(), context_.xResolution, context_.yResolution))
    matrix = context_.job.DitherMatrix();
  const int32_t rowMode = rgb ? kBitmapRowSwapped : kBitmapRowGray;
  GRect span;
  const GImagePlan::Builder build = [&](Coding method) {
    span = sourceRect;
    return std::make_unique<GRasterPipelineBuilder>(destination, &span, nullptr, plan.Bitmap(), rowMode,
                                                    matrix != nullptr ? 1 : 0, matrix,
                                                    GImagePlan::NewEncoder(method, kImageRowPadding, 1), 0,
                                                    plan.Gray());
  };
  std::unique_ptr<GRasterPipelineBuilder> pipeline =
      plan.Settle(RenderCoding(plan, sourceRect, pattern != 0), Coding::kDeltaRow, build);
  if (pipeline == nullptr) return false;
  GRect bounds;
  pipeline->GetBounds(bounds);
  if (bounds.IsEmpty()) return false;

  // The state: the operation, transparency and brush the image is drawn
  // under (GCheetahDrawingState::PrepareImage); then the frame.
  const ImageFrame frame = FrameOf(*pipeline, plan, bounds, destination, pattern != 0, patternId);
  // A pattern's mask: its rows under a palette of its own.
  std::vector<uint8_t> maskPalette;
  if (mask) {
    if (pattern == 0) return false;
    maskPalette = drawing_.MaskPaletteBytes(frame.palette, frame.bits, frame.rgb);
    if (maskPalette.empty()) return false;
  }
  GCheetahDrawingState::ImageDrawing drawing;
  if (!drawing_.PrepareImage(frame.palette, frame.bits, plan.Bitmap().GetBitsPerPixel() == 1, pattern != 0,
                                     drawing))
    return false;
  if (drawing.TwoPasses()) {
    drawing_.PrepareImagePass(0);
    SendImage(frame, *pipeline, &drawing.passPalettes[0]);
    std::unique_ptr<GRasterPipelineBuilder> again = build(plan.GetCoding());
    drawing_.PrepareImagePass(1);
    if (again != nullptr) SendImage(frame, *again, &drawing.passPalettes[1]);
  } else {
    SendImage(frame, *pipeline, mask ? &maskPalette : nullptr);
    if (drawing.SetBitsPass()) {
      std::unique_ptr<GRasterPipelineBuilder> again = build(plan.GetCoding());
      drawing_.PrepareSetBitsPass(drawing);
      if (again != nullptr) SendImage(frame, *again, &drawing.setBitsPalette);
    }
  }
  drawing_.FinishImage(drawing);
  return true;
}

GCheetahRaster::ImageFrame GCheetahRaster::FrameOf(GRasterPipelineBuilder& rows, const GImagePlan& plan,
                                                   const GRect& bounds, const GRect& destination, bool pattern,
                                                   int16_t patternId) const {
  ImageFrame frame;
  frame.palette = rows.GetPalette();
  frame.bits = rows.GetBitsPerPixel();
  frame.rgb = context_.colourOutput != 0;
  frame.rgbSpace = frame.rgb && (frame.bits >= 24 || (frame.palette != nullptr && frame.palette->GetCount() != 0));
  frame.compression = CompressionOf(plan.GetCoding());
  frame.jpeg = &plan.Jpeg();
  frame.width = static_cast<uint16_t>(std::abs(bounds.Width()));
  frame.height = static_cast<uint16_t>(std::abs(bounds.Height()));
  frame.destination = destination;
  frame.pattern = pattern;
  frame.patternId = patternId;
  return frame;
}

uint8_t GCheetahRaster::CompressionOf(Coding coding) {
  switch (coding) {
    case Coding::kRunLength:
      return kCompressRunLength;
    case Coding::kJpeg:
      return kCompressJpeg;
    case Coding::kDeltaRow:
      return kCompressDeltaRow;
    case Coding::kAdaptive:
      return kCompressAdaptive;
    default:
      return kCompressNone;
  }
}

// One image: its colour space and palette (the pass's, in two passes), then
// its rows.
void GCheetahRaster::SendImage(const ImageFrame& frame, GRasterPipelineBuilder& rows,
                               const std::vector<uint8_t>* passPalette) {
  bool mapped = true;
  if (passPalette != nullptr)
    drawing_.SendPaletteBytes(frame.rgb, *passPalette);
  else
    mapped = frame.rgbSpace ? drawing_.SendRGBPalette(frame.palette, frame.bits)
                            : drawing_.SendGrayPalette(frame.palette, frame.bits);
  const uint8_t colorMapping = mapped ? 1 : 0;
  const uint8_t depth = XlColorDepth(frame.bits);
  const GRect& to = frame.destination;
  const auto destWidth = static_cast<uint16_t>(std::abs(to.Width()));
  const auto destHeight = static_cast<uint16_t>(std::abs(to.Height()));
  XLSetCursorS16(S(), to.left, to.top);
  if (frame.pattern)
    XLBeginRastPattern(S(), colorMapping, depth, frame.width, frame.height, destWidth, destHeight, frame.patternId, 0);
  else
    XLBeginImage(S(), colorMapping, depth, frame.width, frame.height, destWidth, destHeight);
  auto readBlock = [&](uint16_t first, uint16_t lines, uint8_t method, const uint8_t* data, uint32_t length) {
    if (frame.pattern)
      XLReadRastPattern(S(), first, lines, method);
    else
      XLReadImage(S(), first, lines, method);
    XLWriteEmbeddedBytes(S(), data, length);
  };
  if (frame.compression == kCompressJpeg) {
    readBlock(0, frame.height, kCompressJpeg, frame.jpeg->data(), static_cast<uint32_t>(frame.jpeg->size()));
  } else {
    if (auto* adaptive = dynamic_cast<GAdaptiveRowEncoder*>(rows.GetStage(rows.GetStageCount() - 1)))
      adaptive->ResetSeedRow();
    // Blocks of at least 16 KB, grown to hold the largest row; a block goes
    // out as soon as the largest row might not fit after it.
    const uint32_t largest = rows.GetRowBytes();
    GImageRowBlocks::Rules rules;
    rules.height = frame.height;
    rules.room = kImageBlockBytes;
    while (rules.room < largest) rules.room *= 2;
    rules.reserve = largest + 1;
    GImageRowBlocks::Send(rows, rules, [&](int32_t first, int32_t count, const uint8_t* data, uint32_t length) {
      readBlock(static_cast<uint16_t>(first), static_cast<uint16_t>(count), frame.compression, data, length);
    });
  }
  if (frame.pattern)
    XLEndRastPattern(S());
  else
    XLEndImage(S());
}
