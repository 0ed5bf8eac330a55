// The PostScript generator's raster output: a raster graphic is cut to the
// page and its clip, read through the raster pipeline (dithered for gray
// jobs; when the job asks for compression, run-length encoded) and
// written as an image of the
// standard procset, its data in blocks; a brush or pen pattern is written
// the same way as a pattern the procset defines.
#include <algorithm>
#include <memory>
#include <vector>

#include "graphics/GClip.h"
#include "graphics/GColor.h"
#include "graphics/GDitherMatrix.h"
#include "graphics/GGrayConversion.h"
#include "graphics/GPaletteTable.h"
#include "graphics/GPaint.h"
#include "graphics/GPatternPaint.h"
#include "graphics/GRasterGraphic.h"
#include "graphics/GRasterPipelineBuilder.h"
#include "graphics/GRowEncoder.h"
#include "graphics/GTransformAttribute.h"
#include "model/GFeatureIds.h"
#include "model/GMedia.h"
#include "model/GState.h"
#include "pdl/GImagePlan.h"
#include "pdl/GPageSetUp.h"
#include "pdl/postscript/GPostScriptContext.h"
#include "pdl/postscript/GPostScriptDrawingState.h"
#include "pdl/postscript/GPostScriptOutput.h"
#include "pdl/postscript/GPostScriptPaths.h"
#include "pdl/postscript/GPostScriptRaster.h"
#include "printpath/GJobContext.h"
#include "printpath/GRenderInstance.h"

namespace {

constexpr uint32_t kPsImageBlock = 16384;
// The compression modes of the procset's image blocks that are written.
constexpr int32_t kPsCompressNone = 0;
constexpr int32_t kPsCompressRunLength = 1;
// The pipeline's scaling choice that adds no stage.
constexpr int32_t kPsNoScaling = 3;

// The palette's entries as red, green and blue bytes, or as gray bytes,
// padded with zeros to 2^depth entries.
std::vector<uint8_t> PsPaletteBytes(const GPaletteTable& palette, uint32_t depth, bool rgb, bool* allGray,
                                    const GPostScriptDrawingState& drawing) {
  const uint32_t entries = 1u << std::min<uint32_t>(depth, 8);
  std::vector<uint8_t> bytes(static_cast<size_t>(entries) * (rgb ? 3 : 1), 0);
  if (allGray != nullptr) *allGray = true;
  const uint32_t count = std::min<uint32_t>(palette.GetCount(), entries);
  for (uint32_t i = 0; i < count; ++i) {
    GRGBColor color;
    GColor* entry = palette.GetEntry(i);
    if (entry == nullptr || entry->GetRGBColor(&color) == nullptr) continue;
    if (allGray != nullptr && (color.GetRed() != color.GetGreen() || color.GetGreen() != color.GetBlue()))
      *allGray = false;
    if (rgb) {
      bytes[i * 3] = color.GetRed();
      bytes[i * 3 + 1] = color.GetGreen();
      bytes[i * 3 + 2] = color.GetBlue();
    } else {
      bytes[i] = drawing.GrayOf(color.GetRed(), color.GetGreen(), color.GetBlue());
    }
  }
  return bytes;
}

}  // namespace

// ---- Raster graphics ----

void GPostScriptRaster::DrawRaster(GGraphic* graphic) {
  auto* raster = dynamic_cast<GRasterGraphic*>(graphic);
  if (raster == nullptr) return;
  GState* graphics = context_.base.StateSection(GFeatureIds::kGraphicsState);
  // The page in the drawing's units: the imageable area from its origin,
  // or, under a page transform (n-up cells, scaling, fitting to another
  // paper), the sheet taken back through it; without a medium the whole
  // range.
  GRect page(0, 0, 32767, 32767);
  if (const GMedia* media = context_.page.Media()) {
    // The imageable area as the page lies on the sheet: the page set-up's
    // turn of the medium to the page device's orientation (the page keeps
    // its medium so turned already; a page of the application's own page
    // device may still have it otherwise).
    const int32_t degrees = context_.output.Writer().PageDevice().GetOrientation() * 90;
    const std::unique_ptr<GMedia> turned = GPageSetUp::Oriented(*media, degrees, context_.base.JobContext());
    page = context_.base.ImageableInDrawing(*turned->GetImageableOrigin(), *turned->GetImageableExtent());
  }
  if (auto* clip = dynamic_cast<GClip*>(graphics != nullptr ? graphics->FindByKind(GClipClassId) : nullptr)) {
    GRect bounds;
    if (clip->GetClipRegion() != 1 && clip->GetBounds(bounds) != 0) {
      page = page.Intersect(bounds);
      if (page.IsEmpty() || page.right < page.left || page.bottom < page.top) return;
    }
  }
  // The source is cut to whole pixels and the destination to where those
  // pixels fall, which may reach a little past the clip: the job's own
  // clip cuts it there, and no pixel is stretched over the cut's width.
  const GClipToSingleRectangle cut(page, kClipInside, kClipWinding, nullptr);
  GRect source;
  GRect destination;
  raster->ClipRects(&cut, source, destination);
  if (source.IsEmpty() || destination.IsEmpty()) return;
  GBitmap bitmap = raster->GetBitmap();
  // An image that the operation changes is drawn by its two colours where
  // it has no more (see DrawImage): an indexed image of two colours is
  // read as one bit a pixel.
  if (drawing_.OperationInForce().ChangesImage()) {
    GBitmap reduced;
    bitmap.ReduceColorDepth(reduced);
    if (reduced.IsEmpty() == 0) bitmap = reduced;
  }
  context_.output.EnsureStreamStarted(1);
  DrawImage(bitmap, source, destination, false, 0);
}

// ---- Patterns ----

int32_t GPostScriptRaster::DefinePattern(GPaint* pattern, int32_t kind) {
  // A paint that tiles a bitmap tells its tile, its scaling and whether it
  // paints its own background; any other paint cannot be a pattern. A
  // tile with a background is the one a transparent raster operation makes
  // transparent (its white leaves the page), as in the other languages; a
  // tile without one paints opaque under it.
  const auto* tile = dynamic_cast<const GPatternSource*>(pattern);
  if (tile == nullptr) return 0;
  return DefinePatternBitmap(tile->GetPatternBitmap(), tile->HasPatternBackground() != 0 ? 1 : 0,
                             tile->IsScaledPattern(), kind);
}

int32_t GPostScriptRaster::DefinePatternBitmap(const GBitmap& bitmap, int32_t transparent, int32_t deviceScaling,
                                         int32_t kind) {
  if (bitmap.IsEmpty() != 0) return 0;
  GRect bounds;
  bitmap.GetBounds(bounds);
  if (bounds.Width() <= 0 || bounds.Height() <= 0) return 0;
  const int32_t factor =
      deviceScaling != 0 || (context_.job.patternScaling && transparent == 0)
          ? static_cast<uint8_t>(context_.yResolution / 150)
          : 1;
  // Under a page transform the tile is laid at whole dots a pixel of the
  // sheet (PatternSideOnScaledPage), as PCL XL lays it.
  const GMedia* media = context_.page.Media();
  const double scale =
      media != nullptr ? context_.base.DotsPerDrawingUnit(*media->GetImageableOrigin(), *media->GetImageableExtent())
                       : 1;
  const int32_t side = std::min<int32_t>(
      PatternSideOnScaledPage(std::min<int32_t>(bounds.Width(), bounds.Height()), factor, scale), 32767);
  const GRect destination(0, 0, static_cast<int16_t>(side), static_cast<int16_t>(side));
  context_.output.EnsureStreamStarted(1);
  DrawImage(bitmap, bounds, destination, true, transparent);
  return 1;
}

// ---- Image output ----

void GPostScriptRaster::DrawImage(const GBitmap& drawn, GRect source, GRect destination, bool pattern,
                                  int32_t transparent) {
  const GJobSetUp& job = context_.job;
  // A deeper image under an operation that changes its pixels goes as the
  // picture the operation makes of it (GImageRasterOperation::MapDeepImage).
  GBitmap mapped;
  const bool remapped = !pattern && drawn.GetBitsPerPixel() > 1 && drawing_.ExtendedOperationInForce() &&
                        drawing_.OperationInForce().ChangesDeepImage() &&
                        drawing_.OperationInForce().MapDeepImage(
                            drawn, GJobContext::GrayFunctionOf(context_.base.JobContext()), context_.colourMode != 1,
                            mapped);
  const GBitmap& given = remapped ? mapped : drawn;
  GImagePlan plan(given, context_.base.JobContext());
  const bool colour = context_.colourMode == 1;
  const bool dither =
      GImagePlan::DithersGrayJob(colour, job.TwoBitsPerPixel(), context_.xResolution, context_.yResolution);
  // Images of a job that compresses them go out as run-length rows (the
  // procset also knows DCT, which this generator never writes); patterns
  // are never compressed.
  using Coding = GImagePlan::Coding;
  const Coding coding = !pattern && job.ascii85.Or(0) != 0 ? Coding::kRunLength : Coding::kRaw;
  GRect span;
  const GImagePlan::Builder build = [&](Coding method) {
    span = source;
    return std::make_unique<GRasterPipelineBuilder>(
        destination, &span, nullptr, plan.Bitmap(), colour ? kBitmapRowSwapped : kBitmapRowGray,
        dither ? 1 : kPsNoScaling, dither ? context_.job.ListedDitherMatrix() : nullptr, GImagePlan::NewEncoder(method, 1, 0), 0,
        plan.Gray());
  };
  std::unique_ptr<GRasterPipelineBuilder> built = plan.Settle(coding, Coding::kRunLength, build);
  if (built == nullptr) return;
  GRect output;
  built->GetBounds(output);
  if (output.Width() <= 0 || output.Height() <= 0) return;

  // The language cannot combine an image with the page: under an operation
  // that changes it, an image of two colours goes once for each colour
  // that paints, as a stencil of that colour's pixels; a deeper image
  // (also one that a gray job dithers to one bit) prints its own pixels,
  // and nothing under an operation that leaves the page.
  const GImageRasterOperation operation = drawing_.OperationInForce();
  if (!pattern && operation.ChangesImage() && !remapped) {
    if (plan.Bitmap().GetBitsPerPixel() != 1 || built->GetBitsPerPixel() != 1) {
      if (!operation.LeavesPage()) WriteImage(plan, *built, destination, pattern, transparent, -1, nullptr);
      return;
    }
    GImageRasterOperation::Paint paints[2];
    PaintsOfTwoColours(operation, built->GetPalette(), paints);
    bool first = true;
    for (int32_t value = 0; value < 2; ++value) {
      if (paints[value].kind == GImageRasterOperation::Paint::Kind::kLeave) continue;
      if (!first) built = build(plan.GetCoding());
      if (built == nullptr) return;
      WriteImage(plan, *built, destination, pattern, transparent, value, &paints[value]);
      first = false;
    }
    return;
  }
  WriteImage(plan, *built, destination, pattern, transparent, -1, nullptr);
}

void GPostScriptRaster::PaintsOfTwoColours(const GImageRasterOperation& operation, const GPaletteTable* palette,
                                     GImageRasterOperation::Paint paints[2]) const {
  for (uint32_t value = 0; value < 2; ++value) {
    uint8_t rgb[3];
    // A palette's colours print as the job's grays; without one, 0 is
    // black and 1 white, as the other languages print them.
    if (GImageRasterOperation::ColourOf(palette, value, rgb) && context_.colourMode != 1)
      rgb[0] = rgb[1] = rgb[2] = drawing_.GrayOf(rgb[0], rgb[1], rgb[2]);
    paints[value] = operation.PaintOf(rgb);
  }
}

void GPostScriptRaster::WriteImage(const GImagePlan& plan, GRasterPipelineBuilder& pipeline, const GRect& destination,
                             bool pattern, int32_t transparent, int32_t maskValue,
                             const GImageRasterOperation::Paint* maskPaint) {
  using Coding = GImagePlan::Coding;
  const int32_t compression = plan.GetCoding() == Coding::kRunLength ? kPsCompressRunLength : kPsCompressNone;
  GRect output;
  pipeline.GetBounds(output);
  const int32_t width = output.Width();
  const int32_t height = output.Height();
  if (width <= 0 || height <= 0) return;

  const uint8_t format = pipeline.GetBitsPerPixel();
  const int32_t depth = format == 1 ? 1 : format == 4 ? 4 : 8;
  const int32_t mapping = WriteImageColourSpace(pipeline, depth);
  paths_.PlaceAt(GShortPoint(destination.left, destination.top), true);
  PSLIBDraw& w = context_.output.Writer().Draw();
  if (pattern) {
    w.BeginPatternImage(mapping, depth, transparent, width, height, destination.Width(), destination.Height());
  } else {
    w.BeginImage(mapping, depth, width, height, destination.Width(), destination.Height());
    if (maskPaint != nullptr) WriteMaskPaint(maskValue, *maskPaint);
    w.SetPendingDataLength(0);
    w.ImageBlockHeader(0, height, compression);
    w.BeginData(compression, 0);
  }
  WriteImageBlocks(pipeline, height, pattern, compression);
  if (pattern) {
    w.EndPatternImage();
  } else {
    w.EndData(compression, 1);
    w.EndImage();
  }
}

int32_t GPostScriptRaster::WriteImageColourSpace(GRasterPipelineBuilder& pipeline, int32_t depth) {
  PSLIBDraw& w = context_.output.Writer().Draw();
  const bool colour = context_.colourMode == 1;
  const uint8_t format = pipeline.GetBitsPerPixel();
  GPaletteTable* palette = pipeline.GetPalette();
  bool grayPalette = false;
  if (colour && palette != nullptr && format <= 8) PsPaletteBytes(*palette, depth, true, &grayPalette, drawing_);
  // RGB for a colour job's 24-bit rows and colour palettes; gray rows and
  // palettes that hold only grays stay gray. A palette (of at most 8 bits)
  // makes an indexed space.
  const int32_t kind = colour && (format == 24 || (palette != nullptr && !grayPalette)) ? 1 : 0;
  if (palette == nullptr || format > 8) {
    w.SetImageColourSpace(kind);
    return 0;
  }
  const std::vector<uint8_t> bytes = PsPaletteBytes(*palette, depth, kind == 1, nullptr, drawing_);
  w.SetImagePalette(kind, 8, bytes.data(), static_cast<uint32_t>(bytes.size()));
  return 1;
}

void GPostScriptRaster::WriteMaskPaint(int32_t maskValue, const GImageRasterOperation::Paint& maskPaint) {
  PSLIBDraw& w = context_.output.Writer().Draw();
  // The pass's pixel value and its paint: a colour, or -1 for the brush.
  const bool brush = maskPaint.kind == GImageRasterOperation::Paint::Kind::kBrush;
  w.WriteInteger(maskValue);
  for (int i = 0; i < 3; ++i) w.WriteInteger(brush ? -1 : maskPaint.rgb[i]);
  w.WriteOperator("MK", true);
}

void GPostScriptRaster::WriteImageBlocks(GRasterPipelineBuilder& pipeline, int32_t height, bool pattern,
                                         int32_t compression) {
  PSLIBDraw& w = context_.output.Writer().Draw();
  // Rows into blocks of fewer than 16384 bytes; a row that alone reaches
  // that size makes a larger block of its own.
  GImageRowBlocks::Rules rules;
  rules.height = height;
  rules.room = kPsImageBlock - 1;
  GImageRowBlocks::Send(pipeline, rules, [&](int32_t first, int32_t rows, const uint8_t* data, uint32_t length) {
    if (pattern) {
      w.SetPendingDataLength(length);
      w.PatternBlockHeader(first, rows, compression);
      w.BeginData(compression, 0);
    }
    w.WriteData(data, length);
    if (pattern) w.EndData(compression, 1);
  });
}
