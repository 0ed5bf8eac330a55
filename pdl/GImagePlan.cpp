/*
 * Prepares a bitmap to be sent as a raster image. The plan expands a compressed bitmap and sets
 * its gray function. It judges by sampled rows whether the drawn part is photographic. It settles
 * a row coding by building a pipeline, falling back when JPEG compression yields nothing or when
 * delta or adaptive rows do not all fit. Settle must run before the pipeline is read: it records
 * the coding it ended with in coding_ and, for JPEG, the whole compressed image in jpeg_.
 * GImageRowBlocks then reads a pipeline row by row and packs rows into blocks of bounded size for
 * a sink.
 */
#include "pdl/GImagePlan.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/GBitmapImp.h"
#include "graphics/GJpegRowEncoder.h"
#include "graphics/GRowEncoder.h"
#include "graphics/GTransformAttribute.h"
#include "printpath/GJobContext.h"

namespace {

// The photograph test: images and their drawn span must exceed this in
// both directions, and the two sides together kPhotoMinPerimeter.
constexpr int32_t kPhotoMinSide = 40;
constexpr int32_t kPhotoMinPerimeter = 100;
// Rows sampled: every height / kPhotoSampleRows rows.
constexpr int32_t kPhotoSampleRows = 16;
// Neighbour differences from this up count as sharp edges; an image with
// kPhotoMaxSharpEdges of them is a chart, not a photograph.
constexpr uint32_t kPhotoSharpDifference = 224;
constexpr uint32_t kPhotoMaxSharpEdges = 230;

}  // namespace

GBitmap GImagePlan::Expanded(const GBitmap& given) {
  // An uncompressed bitmap is used as given. If the expansion comes back empty, the packed
  // original is kept instead.
  if (given.IsCompressed() == 0) return given;
  GBitmap expanded = given.ExpandPacked();
  return expanded.IsEmpty() == 0 ? expanded : given;
}

GImagePlan::GImagePlan(const GBitmap& given, const GJobContext* context)
    : GImagePlan(given, GJobContext::GrayFunctionOf(context)) {}

GImagePlan::GImagePlan(const GBitmap& given, GGrayFunction gray)
    : bitmap_(Expanded(given)), gray_(gray != nullptr ? gray : &LuminanceGray) {
  bitmap_.SetGrayFunction(gray_);
}

GRect GImagePlan::SheetInDrawing(const GTransformAttribute& transform, const GRect& area) {
  GShortPoint offset;
  GRealPair scale;
  transform.GetOffset(offset);
  transform.GetScale(scale);
  // A zero scale on either axis is replaced by 1 before the rebuilt transform (same rotation and
  // offset) maps the sheet area back into drawing space, so that axis is treated as unscaled.
  if (scale.x == 0.0f) scale.x = 1.0f;
  if (scale.y == 0.0f) scale.y = 1.0f;
  return UnmapRectangle(GTransformAttribute(static_cast<int16_t>(transform.GetRotation()), offset, scale), area, true);
}

bool GImagePlan::DithersGrayJob(bool colourOutput, bool twoBitRaster, int32_t xResolution, int32_t yResolution) {
  // Only monochrome, non-two-bit output is dithered, and only when neither axis is 1200; 600 by
  // 1200 returns false.
  return !colourOutput && !twoBitRaster && xResolution != 1200 && yResolution != 1200;
}

bool GImagePlan::IsPhotographic(const GRect& sourceRect, bool everyColourImage) const {
  GRect bounds;
  bitmap_.GetBounds(bounds);
  const int32_t width = bounds.Width();
  const int32_t height = bounds.Height();
  // The source rectangle and the whole bitmap must both exceed 40 on each side. A 45 by 50 bitmap
  // passes the side test but fails the perimeter test, since 95 is at most 100.
  if (sourceRect.Width() <= kPhotoMinSide || sourceRect.Height() <= kPhotoMinSide) return false;
  if (width <= kPhotoMinSide || height <= kPhotoMinSide || width + height <= kPhotoMinPerimeter) return false;
  // Only 24-bit pixels are examined, read three bytes per pixel below.
  if (bitmap_.GetBitsPerPixel() != 24) return false;
  // When every colour image counts as a photograph, the size tests alone decide.
  if (everyColourImage) return true;

  // The drawn span, inside the image.
  const GRect span = sourceRect.Intersect(bounds);
  if (span.IsEmpty()) return false;
  const uint32_t rowBytes = bitmap_.GetRowBytes(span.left, span.right);
  std::vector<uint8_t> row(rowBytes);
  uint32_t counters[256] = {};
  const int32_t rows = span.Height();
  // About 16 rows are sampled. A 200-row span steps by 12 and reads rows 0, 12, up to 192, 17 rows
  // in all. A span of fewer than 16 rows reads every row.
  const int32_t step = rows / kPhotoSampleRows > 0 ? rows / kPhotoSampleRows : 1;
  for (int32_t y = 0; y < rows; y += step) {
    const auto line = static_cast<int16_t>(span.top + y);
    // A read that returns a different byte count skips that row rather than ending the test.
    if (bitmap_.GetRow(row.data(), span.left, span.right, line, kBitmapRowSwapped) != rowBytes) continue;
    for (uint32_t at = 3; at + 2 < rowBytes; at += 3) {
      // Each channel is compared with the same channel of the pixel to its left, and the
      // difference, 0 to 255, is counted in the histogram.
      for (uint32_t c = 0; c < 3; ++c) ++counters[std::abs(row[at + c] - row[at + c - 3])];
    }
    // counters is never cleared between rows, so sharp edges add up over all sampled rows so far.
    // The test fails as soon as the running total reaches 230.
    uint32_t sharp = 0;
    for (uint32_t d = kPhotoSharpDifference; d < 256; ++d) sharp += counters[d];
    if (sharp >= kPhotoMaxSharpEdges) return false;
  }
  return true;
}

GRowEncoder* GImagePlan::NewEncoder(Coding coding, uint16_t rowPadding, int32_t deltaLengthPrefix) {
  // Only run-length and uncompressed coding take the row padding, and only delta rows take the
  // length prefix. A coding not listed falls to uncompressed rows.
  switch (coding) {
    case Coding::kRunLength:
      return new GRunLengthRowEncoder(rowPadding, 0);
    case Coding::kDeltaRow:
      return new GDeltaRowEncoder(1, 0, deltaLengthPrefix);
    case Coding::kAdaptive:
      return new GAdaptiveRowEncoder(1, 0);
    case Coding::kJpeg:
      return new GJpegRowEncoder(1, 0);
    default:
      return new GUncompressedRowEncoder(rowPadding, 0);
  }
}

bool GImagePlan::EveryRowFits(GRasterPipelineBuilder& pipeline) {
  // Only the last stage is asked: a delta or adaptive encoder reports whether every row fits. Any
  // other last stage, or an empty pipeline, counts as fitting.
  if (pipeline.GetStageCount() == 0) return true;
  GRasterSource* last = pipeline.GetStage(pipeline.GetStageCount() - 1);
  if (auto* delta = dynamic_cast<GDeltaRowEncoder*>(last)) return delta->EveryRowFits();
  if (auto* adaptive = dynamic_cast<GAdaptiveRowEncoder*>(last)) return adaptive->EveryRowFits();
  return true;
}

bool GImagePlan::CompressJpeg(GRasterPipelineBuilder& pipeline) {
  jpeg_.clear();
  GRect bounds;
  pipeline.GetBounds(bounds);
  // The buffer holds width times height times 3 bytes; 100 by 50 gives 15000. A zero area, or one
  // over kMaxDecodedBytes, gives up before allocating.
  const uint64_t capacity =
      static_cast<uint64_t>(std::abs(bounds.Width())) * static_cast<uint64_t>(std::abs(bounds.Height())) * 3;
  if (capacity == 0 || capacity > GBitmapImp::kMaxDecodedBytes) return false;
  jpeg_.resize(capacity);
  SetJpegOutput(jpeg_.data(), static_cast<uint32_t>(capacity));
  int16_t row = 0;
  uint32_t length = 0;
  uint8_t repeat = 1;
  uint8_t covered = 1;
  // A single ReadRow with no row buffer writes the compressed image into the attached buffer and
  // leaves its byte count in length. The buffer is detached before jpeg_ is cut to that length.
  pipeline.ReadRow(nullptr, row, length, repeat, covered);
  SetJpegOutput(nullptr, 0);
  jpeg_.resize(length);
  jpeg_.shrink_to_fit();
  // A zero length means JPEG yielded nothing, and Settle falls back.
  return length != 0;
}

std::unique_ptr<GRasterPipelineBuilder> GImagePlan::Settle(Coding wanted, Coding jpegInstead, const Builder& build) {
  // At most three builds are made: the wanted coding, the JPEG fallback, and run-length when the
  // rows do not all fit. A JPEG that compresses returns at once without the fit test. A null build
  // ends in null, with coding_ left at the coding that was tried.
  coding_ = wanted;
  jpeg_.clear();
  std::unique_ptr<GRasterPipelineBuilder> pipeline = build(coding_);
  if (pipeline == nullptr) return nullptr;
  if (coding_ == Coding::kJpeg) {
    if (CompressJpeg(*pipeline)) return pipeline;
    coding_ = jpegInstead;
    pipeline = build(coding_);
    if (pipeline == nullptr) return nullptr;
  }
  if (!EveryRowFits(*pipeline)) {
    coding_ = Coding::kRunLength;
    pipeline = build(coding_);
    if (pipeline == nullptr || !EveryRowFits(*pipeline)) return nullptr;
  }
  return pipeline;
}

int32_t GImageRowBlocks::Send(GRasterSource& pipeline, const Rules& rules, const BlockSink& sink) {
  // The buffer holds at least 1 byte, so data() is usable even when the pipeline reports 0 row
  // bytes.
  std::vector<uint8_t> row(std::max<uint32_t>(pipeline.GetRowBytes(), 1));
  std::vector<uint8_t> block;
  block.reserve(rules.room);
  int32_t done = 0;
  int32_t blockFirst = 0;
  int32_t blockRows = 0;
  auto close = [&]() {
    // An empty block is not sent; blockFirst always moves on to the first row not yet sent.
    if (blockRows != 0) sink(blockFirst, blockRows, block.data(), static_cast<uint32_t>(block.size()));
    blockFirst += blockRows;
    blockRows = 0;
    block.clear();
  };
  // Adds one row's bytes (its prefix, then the row, cut or padded when rows
  // are fixed) standing for rows image rows.
  auto add = [&](const uint8_t* data, uint32_t length, int32_t rows) {
    uint8_t prefix[kMostPrefixBytes];
    const uint32_t prefixLength = rules.rowPrefix ? rules.rowPrefix(length, prefix) : 0;
    const uint32_t body = rules.fixedRowBytes != 0 ? rules.fixedRowBytes : length;
    const uint64_t need = static_cast<uint64_t>(prefixLength) + body;
    // A row that would overflow the room closes the current block first. A row larger than the
    // whole room still goes, alone, into a block over the room.
    if (block.size() + need > rules.room) close();
    block.insert(block.end(), prefix, prefix + prefixLength);
    // With fixed row bytes of 64, a 50-byte row is padded with 14 zero bytes and a 70-byte row is
    // cut to 64.
    const uint32_t copied = std::min(length, body);
    block.insert(block.end(), data, data + copied);
    block.resize(block.size() + (body - copied), 0);
    blockRows += rows;
    done += rows;
    // The block is closed once fewer than rules.reserve bytes of room remain; with room 4096 and
    // reserve 512, it closes at 3585 bytes or more.
    if (static_cast<uint64_t>(block.size()) + rules.reserve > rules.room) close();
  };
  while (done < rules.height) {
    int16_t number = 0;
    uint32_t length = 0;
    uint8_t repeat = 1;
    uint8_t covered = 1;
    int32_t status = pipeline.ReadRow(row.data(), number, length, repeat, covered);
    if (status == 1) {
      // The row needs a larger buffer: grow it and read the row again.
      const uint32_t wanted = pipeline.GetRowBytes();
      // If the pipeline wants no more than the buffer already holds, growing cannot help, so
      // reading stops.
      if (wanted <= row.size()) break;
      row.assign(wanted, 0);
      status = pipeline.ReadRow(row.data(), number, length, repeat, covered);
    }
    // Any other status, a length beyond the buffer, or an empty row where empty rows do not count
    // ends the reading with the rows done so far.
    if (status != 0 || length > row.size() || (length == 0 && !rules.emptyRowIsRow)) break;
    // Each repeat adds the row once, standing for covered rows (at least 1), clipped to the height
    // left; with height 10, done 8 and covered 4, it stands for 2 rows.
    for (int copy = 0; copy < std::max<int>(repeat, 1) && done < rules.height; ++copy)
      add(row.data(), length, std::min<int32_t>(std::max<int32_t>(covered, 1), rules.height - done));
  }
  // With fixed row bytes, rows the pipeline did not supply are sent as all-zero rows, so the
  // blocks cover the full height.
  if (rules.fixedRowBytes != 0)
    while (done < rules.height) add(nullptr, 0, 1);
  // The last partial block is sent. The result falls short of rules.height only when reading
  // stopped early and rows are not fixed.
  close();
  return done;
}
