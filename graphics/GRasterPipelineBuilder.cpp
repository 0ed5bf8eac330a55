/*
 * Assembles the chain of stages through Link, which points each new stage at the previous end,
 * starts it when asked, and keeps it only when it starts. The builder owns the stages in stages_
 * and reads from source_, the last one kept. The first constructor picks stages from the scaling
 * mode, sizes, bit depth and clip; the second links whatever stages it is given.
 */
#include "graphics/GRasterPipelineBuilder.h"

#include "graphics/GClip.h"
#include "graphics/GClipStage.h"
#include "graphics/GDitherStage.h"
#include "graphics/GRectangleStage.h"
#include "graphics/GRowEncoder.h"

GRasterPipelineBuilder::GRasterPipelineBuilder(GRect destination, GRect* sourceRect, GClip* clip, GBitmap bitmap,
                                               int32_t mode, int32_t scalingMode, GDitherMatrix* matrix, GRowEncoder* encoder,
                                               int32_t force, GGrayFunction grayFunction) {
  // The builder itself counts as started; its own stages are started one by one in Link.
  started_ = 1;
  // Owned at once, so the encoder is destroyed on every path, including when Link drops it.
  std::unique_ptr<GRowEncoder> ownedEncoder(encoder);
  const GRect source = sourceRect != nullptr ? *sourceRect : GRect();
  bitmap.SetGrayFunction(grayFunction);

  uint64_t depth = bitmap.GetBitsPerPixel();
  // Gray modes deliver at most 8 bits per pixel, so a 24-bit image counts as 8 in the mode 2 test
  // below.
  if ((mode == kBitmapRowGray || mode == kBitmapRowGray1 || mode == kBitmapRowGray4) && depth > 8) depth = 8;

  // Linked without starting and always kept: it is the chain's first stage and has no source.
  Link(std::make_unique<GBitmapSource>(mode, source, bitmap), false);

  // Areas in 64 bits: a page at 600 dpi has tens of millions of pixels.
  auto area = [](const GRect& r) -> uint64_t {
    const int64_t a = static_cast<int64_t>(r.Width()) * r.Height();
    // A reversed or empty rectangle counts as area 0 rather than wrapping around as a huge
    // unsigned value.
    return a > 0 ? static_cast<uint64_t>(a) : 0;
  };
  GRect bounds = source;
  GRect clipBounds;
  // Only the source area is cropped to the clip; the stages are still built for the whole source
  // span.
  if (clip != nullptr && clip->GetBounds(clipBounds) != 0) bounds = source.Intersect(clipBounds);
  const uint64_t destinationArea = area(destination);
  const uint64_t sourceArea = area(bounds);

  auto sizeStage = [&](bool passThrough) -> std::unique_ptr<GRasterSource> {
    // Pass-through only when asked for and the sizes agree exactly; otherwise a GScaleStage to the
    // source span.
    if (passThrough && source.Width() == destination.Width() && source.Height() == destination.Height())
      return std::make_unique<GPassThroughStage>(source);
    return std::make_unique<GScaleStage>(source);
  };
  // The clip stage, when it starts, crops the rows: the caller's span
  // becomes its rectangle.
  GRect span = source;
  auto clipStage = [&]() {
    if (clip == nullptr) return;
    const size_t before = stages_.size();
    Link(std::make_unique<GClipStage>(clip), true);
    // Link drops a clip stage that fails to start without saying so, so a change in size is the
    // only sign that it was kept.
    if (stages_.size() != before) {
      stages_.back()->GetBounds(span);
      if (sourceRect != nullptr) *sourceRect = span;
    }
  };
  auto ditherStages = [&]() {
    Link(sizeStage(true), true);
    clipStage();
    Link(std::make_unique<GDitherStage>(span, matrix, grayFunction), true);
  };
  switch (scalingMode) {
    case 0:
      // Example: a 100x100 source drawn into 200x200 has areas 10000 and 40000, so the size stage
      // is added.
      if (destinationArea > sourceArea || force == 1) {
        Link(sizeStage(clip == nullptr), true);
        clipStage();
      }
      break;
    case 1:
      ditherStages();
      break;
    case 2:
      // Example: depth 8 into a 100x100 destination gives 80000, more than a 200x200 source's
      // 40000, so the image is dithered.
      if (depth * destinationArea > sourceArea) ditherStages();
      break;
    default:
      break;
  }
  // Linked last so it encodes the rows of whatever stage ended the chain.
  if (ownedEncoder != nullptr) Link(std::move(ownedEncoder), true);
}

GRasterPipelineBuilder::GRasterPipelineBuilder(GRasterSource* first, GRasterSource* second, GRasterSource* third,
                                               GRasterSource* fourth, GRasterSource* fifth, GRasterSource* last) {
  started_ = 1;
  // All six are owned before any is linked, so none is leaked when an earlier one is dropped.
  std::unique_ptr<GRasterSource> owned[] = {std::unique_ptr<GRasterSource>(first),
                                            std::unique_ptr<GRasterSource>(second),
                                            std::unique_ptr<GRasterSource>(third),
                                            std::unique_ptr<GRasterSource>(fourth),
                                            std::unique_ptr<GRasterSource>(fifth),
                                            std::unique_ptr<GRasterSource>(last)};
  for (auto& stage : owned) {
    if (stage != nullptr) Link(std::move(stage), true);
  }
}

// Popped from the back so that each stage goes before the stage it reads from.
GRasterPipelineBuilder::~GRasterPipelineBuilder() {
  while (!stages_.empty()) stages_.pop_back();
}

void GRasterPipelineBuilder::Link(std::unique_ptr<GRasterSource> stage, bool start) {
  // Set before Start, since a stage's Start may read from its source, and GScaleStage fails
  // without one.
  stage->SetSource(stages_.empty() ? nullptr : stages_.back().get());
  // The end of the chain stays where it was, so the next stage links to the one before the dropped
  // one.
  if (start && stage->Start() == 0) return;  // dropped: destroyed here
  stages_.push_back(std::move(stage));
  source_ = stages_.back().get();
}

int32_t GRasterPipelineBuilder::ReadRow(uint8_t* buffer, int16_t& row, uint32_t& length, uint8_t& repeat,
                                        uint8_t& rowsCovered) {
  // Happens only when every stage given to the second constructor was dropped.
  if (source_ == nullptr) {
    length = 0;
    return 0;
  }
  return source_->ReadRow(buffer, row, length, repeat, rowsCovered);
}

void GRasterPipelineBuilder::SkipRows(int16_t count) {
  if (source_ != nullptr) source_->SkipRows(count);
}
