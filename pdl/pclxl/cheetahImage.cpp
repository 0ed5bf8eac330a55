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
#include "pdl/pclxl/GCheetahSentState.h"
#include "pdl/GPdlGenerator.h"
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

// The gray colour space of SetColorSpace.
constexpr uint8_t kImageColorSpaceGray = 1;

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

int16_t GCheetahRaster::TakeWriteStatus() { return context_.output.TakeWriteStatus(); }

// ---- Raster graphics ----

int16_t GCheetahRaster::DrawRaster(GGraphic* graphic) {
  auto* raster = dynamic_cast<GRasterGraphic*>(graphic);
  if (raster == nullptr) return TakeWriteStatus();
  GState* graphics = context_.generator.GetStateSection(GFeatureIds::kGraphicsState);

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
    if (visible.IsEmpty()) return TakeWriteStatus();
  }
  GClipToSingleRectangle cut(visible, kClipInside, kClipWinding, nullptr);
  GRect source;
  GRect destination;
  raster->ClipRects(&cut, source, destination);
  if (source.IsEmpty() || destination.IsEmpty()) return TakeWriteStatus();
  // An indexed image of two colours is read as one bit a pixel where the
  // operation combines such an image with the page (see DrawImage).
  GBitmap bitmap = raster->GetBitmap();
  const GCheetahSentState& sent = context_.sent;
  if (sent.extendedOperation && GImageRasterOperation::ChangesImage(sent.rasterOperation, sent.transparency == 1)) {
    GBitmap reduced;
    bitmap.ReduceColorDepth(reduced);
    if (reduced.IsEmpty() == 0) bitmap = reduced;
  }
  DrawImage(bitmap, source, destination, 0, 0);
  return TakeWriteStatus();
}

// ---- Patterns ----

bool GCheetahRaster::DefinePattern(GPaint* paint, int16_t patternId) {
  const auto* pattern = dynamic_cast<const GPatternSource*>(paint);
  if (pattern == nullptr) return false;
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
  const int32_t side = std::min(std::abs(bounds.Width()) * factor, std::abs(bounds.Height()) * factor);
  const auto clamped = static_cast<int16_t>(std::min<int32_t>(side, 32767));
  return DrawImage(bitmap, bounds, GRect(0, 0, clamped, clamped), 1, patternId);
}

// ---- The photograph test ----

bool GCheetahRaster::IsPhotographic(const GBitmap& bitmap, const GRect& sourceRect) {
  return GImagePlan(bitmap, context_.generator.GetJobContext())
      .IsPhotographic(sourceRect, context_.job.qualityPreset.ShortOr(0) != 0);
}

// ---- The image writer ----

bool GCheetahRaster::DrawImage(const GBitmap& drawn, const GRect& drawnRect, const GRect& destination, int32_t pattern,
                         int16_t patternId) {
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
  GImagePlan plan(given, context_.generator.GetJobContext());
  const GCheetahSentState& sent = context_.sent;
  const GJobSetUp& job = context_.job;

  const bool rgb = context_.colourOutput != 0;
  GDitherMatrix* matrix = nullptr;
  if (GImagePlan::DithersGrayJob(rgb, job.TwoBitsPerPixel(), context_.xResolution, context_.yResolution))
    matrix = job.DitherMatrix();

  // The compression of the render mode; a photograph in the photo mode is
  // one JPEG stream, or delta rows when it cannot be compressed.
  using Coding = GImagePlan::Coding;
  Coding coding = Coding::kRaw;
  if (pattern == 0) {
    int16_t mode = job.renderMode;
    if (mode != 0 && mode != 1 && !context_.output.SupportsProtocol(2, 1)) mode = 1;
    switch (mode) {
      case 1:
      case 2:
        coding = Coding::kRunLength;
        break;
      case 4:
        coding = Coding::kDeltaRow;
        break;
      case 8:
      case 16:
        coding = Coding::kAdaptive;
        break;
      case 512:
        coding = rgb && plan.IsPhotographic(sourceRect, job.qualityPreset.ShortOr(0) != 0) ? Coding::kJpeg : Coding::kDeltaRow;
        break;
      default:
        coding = Coding::kRaw;
        break;
    }
  }

  // Colour rows go out red, green, blue whatever order the image stores.
  const int32_t rowMode = rgb ? kBitmapRowSwapped : kBitmapRowGray;
  const int32_t scalingMode = matrix != nullptr ? 1 : 0;
  GRect span;
  // Uncompressed and run-length rows are padded to whole 32-bit words;
  // delta rows carry their own lengths.
  const GImagePlan::Builder build = [&](Coding method) {
    span = sourceRect;
    return std::make_unique<GRasterPipelineBuilder>(destination, &span, nullptr, plan.Bitmap(), rowMode, scalingMode,
                                                    matrix, GImagePlan::NewEncoder(method, kImageRowPadding, 1), 0,
                                                    plan.Gray());
  };
  std::unique_ptr<GRasterPipelineBuilder> pipeline = plan.Settle(coding, Coding::kDeltaRow, build);
  if (pipeline == nullptr) return false;
  const Coding settled = plan.GetCoding();
  const uint8_t compression = settled == Coding::kRunLength ? kCompressRunLength
                              : settled == Coding::kJpeg    ? kCompressJpeg
                              : settled == Coding::kDeltaRow ? kCompressDeltaRow
                              : settled == Coding::kAdaptive ? kCompressAdaptive
                                                             : kCompressNone;

  GRect bounds;
  pipeline->GetBounds(bounds);
  if (bounds.IsEmpty()) return false;

  // An image of two colours (one bit a pixel, whatever a dither makes of
  // deeper ones) is combined with the page and the brush by the operation
  // a drawing asked for (an extended code) when it changes such an image
  // (the masks, a transparent copy: GImageRasterOperation), as PostScript
  // draws it. Any other image shows its own pixels whatever a graphic
  // before it left in force (the pattern copy of a page filter's frame
  // would paint it as a box of the brush): it is drawn opaque with the
  // source copy, and the operation and transparency in force are sent
  // again after it; under an extended operation that leaves the page it
  // draws nothing.
  const uint8_t bits = pipeline->GetBitsPerPixel();
  bool combined = pattern == 0 && sent.extendedOperation && plan.Bitmap().GetBitsPerPixel() == 1 &&
                  GImageRasterOperation::ChangesImage(sent.rasterOperation, sent.transparency == 1);
  if (pattern == 0 && !combined && sent.extendedOperation && GImageRasterOperation::LeavesPage(sent.rasterOperation))
    return false;

  // A transparent copy of a two-colour image: the pixels of a colour that
  // prints white leave the page as it is and the others cover it in their
  // colour, as PostScript and PCL 5e print them. The printer's source
  // transparency would merge such a colour with the page (a gray pixel
  // over black printed black), so the image goes in two opaque passes
  // that combine it with the page only: the painting pixels are made
  // white (the image or the page), then the image's colours are laid on
  // them (the image and the page), white where it leaves the page.
  const GPaletteTable* palette = pipeline->GetPalette();
  std::vector<uint8_t> passPalettes[2];
  if (combined && sent.transparency == 1 && GImageRasterOperation::IsCopy(sent.rasterOperation) && bits == 1) {
    const GGrayFunction gray = GJobContext::GrayFunctionOf(context_.generator.GetJobContext());
    uint8_t printed[2][3];
    bool paints[2];
    for (uint32_t value = 0; value < 2; ++value) {
      uint8_t* c = printed[value];
      if (GImageRasterOperation::ColourOf(palette, value, c) && !rgb)
        c[0] = c[1] = c[2] = GrayByte(gray, c[0], c[1], c[2]);
      paints[value] = !(c[0] == 255 && c[1] == 255 && c[2] == 255);
    }
    if (!paints[0] && !paints[1]) return false;
    if (paints[0] && paints[1]) {
      // Nothing is transparent: the image's own pixels, opaque.
      combined = false;
    } else {
      for (uint32_t value = 0; value < 2; ++value)
        for (int channel = 0; channel < (rgb ? 3 : 1); ++channel) {
          passPalettes[0].push_back(paints[value] ? 255 : 0);
          passPalettes[1].push_back(paints[value] ? printed[value][channel] : 255);
        }
    }
  }
  const bool twoPasses = !passPalettes[0].empty();

  // The printer paints an image through the brush (the raster operation
  // combines both): with no brush it would paint nothing at all. The image
  // is drawn with a black brush, which leaves its pixels as they are, and
  // the brush is none again after it.
  const bool noBrush = pattern == 0 && sent.brushSource == GCheetahSentState::kSourceNone;
  if (noBrush) {
    context_.drawing.SendColorSpace(kImageColorSpaceGray);
    context_.drawing.SendSource(false, GCheetahSentState::Source::Gray(0));
  }
  const bool otherOperation = pattern == 0 && (!combined || twoPasses) && sent.rasterOperation != kSourceCopy;
  const bool transparentSource = pattern == 0 && (!combined || twoPasses) && sent.transparency == 1;
  if (otherOperation && !twoPasses) XLSetROP(S(), kSourceCopy);
  if (transparentSource) XLSetSourceTxMode(S(), 0);
  if (twoPasses) XLSetPatternTxMode(S(), 0);

  const bool rgbSpace = rgb && (bits >= 24 || (palette != nullptr && palette->GetCount() != 0));
  const uint8_t depth = XlColorDepth(bits);
  const auto width = static_cast<uint16_t>(std::abs(bounds.Width()));
  const auto height = static_cast<uint16_t>(std::abs(bounds.Height()));
  const auto destWidth = static_cast<uint16_t>(std::abs(destination.Width()));
  const auto destHeight = static_cast<uint16_t>(std::abs(destination.Height()));

  // One image: its colour space and palette (the pass's, in two passes),
  // then its rows.
  const auto send = [&](GRasterPipelineBuilder& rows, const std::vector<uint8_t>* passPalette) {
    bool mapped = true;
    if (passPalette != nullptr)
      context_.drawing.SendPaletteBytes(rgb, *passPalette);
    else
      mapped =
          rgbSpace ? context_.drawing.SendRGBPalette(palette, bits) : context_.drawing.SendGrayPalette(palette, bits);
    const uint8_t colorMapping = mapped ? 1 : 0;
    XLSetCursorS16(S(), destination.left, destination.top);
    if (pattern != 0) {
      XLBeginRastPattern(S(), colorMapping, depth, width, height, destWidth, destHeight, patternId, 0);
    } else {
      XLBeginImage(S(), colorMapping, depth, width, height, destWidth, destHeight);
    }
    auto readBlock = [&](uint16_t first, uint16_t lines, uint8_t method, const uint8_t* data, uint32_t length) {
      if (pattern != 0) {
        XLReadRastPattern(S(), first, lines, method);
      } else {
        XLReadImage(S(), first, lines, method);
      }
      XLWriteEmbeddedBytes(S(), data, length);
    };

    if (compression == kCompressJpeg) {
      readBlock(0, height, kCompressJpeg, plan.Jpeg().data(), static_cast<uint32_t>(plan.Jpeg().size()));
    } else {
      if (auto* adaptive = dynamic_cast<GAdaptiveRowEncoder*>(rows.GetStage(rows.GetStageCount() - 1)))
        adaptive->ResetSeedRow();
      // Blocks of at least 16 KB, grown to hold the largest row; a block goes
      // out as soon as the largest row might not fit after it.
      const uint32_t largest = rows.GetRowBytes();
      GImageRowBlocks::Rules rules;
      rules.height = height;
      rules.room = kImageBlockBytes;
      while (rules.room < largest) rules.room *= 2;
      rules.reserve = largest + 1;
      GImageRowBlocks::Send(rows, rules, [&](int32_t first, int32_t count, const uint8_t* data, uint32_t length) {
        readBlock(static_cast<uint16_t>(first), static_cast<uint16_t>(count), compression, data, length);
      });
    }

    if (pattern != 0) {
      XLEndRastPattern(S());
    } else {
      XLEndImage(S());
    }
  };

  if (twoPasses) {
    // White where the image paints (S or D), then its colours there (S and D).
    XLSetROP(S(), GRasterOperationCodes::kSourceOrPage);
    send(*pipeline, &passPalettes[0]);
    std::unique_ptr<GRasterPipelineBuilder> again = build(settled);
    XLSetROP(S(), GRasterOperationCodes::kSourceAndPage);
    if (again != nullptr) send(*again, &passPalettes[1]);
    XLSetROP(S(), sent.rasterOperation);
    XLSetPatternTxMode(S(), 1);
  } else {
    send(*pipeline, nullptr);
    if (otherOperation) XLSetROP(S(), sent.rasterOperation);
  }
  if (transparentSource) XLSetSourceTxMode(S(), 1);
  if (noBrush) context_.drawing.SendSource(false, GCheetahSentState::Source::Null());
  return true;
}
