#include "graphics/GDitherStage.h"

#include <algorithm>
#include <cstring>

#include "graphics/GColor.h"
#include "graphics/GDitherMatrix.h"
#include "graphics/GPaletteTable.h"

GDitherStage::GDitherStage(GRect rectangle, GDitherMatrix* matrix, GGrayFunction grayFunction)
    : GOriginStage(rectangle.left, rectangle.top),
      matrix_(matrix),
      grayFunction_(grayFunction != nullptr ? grayFunction : LuminanceGray) {
  GRGBColor black(0, 0, 0, 255);
  GRGBColor white(255, 255, 255, 255);
  palette_ = std::make_unique<GPaletteTable>(std::vector<GColor*>{&black, &white});
}

GDitherStage::~GDitherStage() = default;

void GDitherStage::LayOnTurnedPage(int quarterTurns, GShortPoint frameSize, GShortPoint frameOrigin,
                                   GShortPoint anchor) {
  turns_ = ((quarterTurns % 4) + 4) % 4;
  // A point (x, y) of the rectangle's coordinates lies at (u, v) = (x, y) +
  // frameOrigin in the page's frame, and the printer puts it on the sheet
  // at: upright (u, v); turned once (v, height - 1 - u); twice (width - 1 -
  // u, height - 1 - v); three times (width - 1 - v, u), the sheet's width
  // and height upright. Less the anchor, that is the upright threshold's
  // column and row; the shifts make the laid matrix give the same.
  const int32_t su = frameSize.x, sv = frameSize.y;
  const int32_t tx = frameOrigin.x, ty = frameOrigin.y;
  switch (turns_) {
    case 1:
      rowShift_ = ty - anchor.x;
      columnShift_ = -(su - tx - anchor.y);
      break;
    case 2:
      rowShift_ = -(sv - ty - anchor.y);
      columnShift_ = -(su - tx - anchor.x);
      break;
    case 3:
      rowShift_ = -(sv - ty - anchor.x);
      columnShift_ = tx - anchor.y;
      break;
    default:
      rowShift_ = ty - anchor.y;
      columnShift_ = tx - anchor.x;
      break;
  }
}

int32_t GDitherStage::Start() {
  started_ = 0;
  if (source_ == nullptr || matrix_ == nullptr) return 0;
  sourceBits_ = source_->GetBitsPerPixel();
  if (sourceBits_ != 1 && sourceBits_ != 4 && sourceBits_ != 8) return 0;
  if (matrix_->GetWidth() == 0 || matrix_->GetHeight() == 0) return 0;
  // On a turned page the matrix is turned back: threshold (r, c) of the
  // laid matrix is the upright one of the sheet dot it lands on (see
  // LayOnTurnedPage).
  laid_ = matrix_;
  if (turns_ != 0) {
    const int w = matrix_->GetWidth();
    const int h = matrix_->GetHeight();
    const bool quarter = turns_ % 2 != 0;
    const int laidWidth = quarter ? h : w;
    const int laidHeight = quarter ? w : h;
    std::vector<uint8_t> thresholds(static_cast<size_t>(laidWidth) * laidHeight);
    for (int r = 0; r < laidHeight; ++r) {
      for (int c = 0; c < laidWidth; ++c) {
        int row = h - 1 - r, column = w - 1 - c;  // a half turn
        if (turns_ == 1) row = h - 1 - c, column = r;
        if (turns_ == 3) row = c, column = w - 1 - r;
        thresholds[static_cast<size_t>(r) * laidWidth + c] =
            matrix_->GetThreshold(static_cast<uint8_t>(row), static_cast<uint8_t>(column));
      }
    }
    turned_ = std::make_unique<GDitherMatrix>(static_cast<uint8_t>(laidWidth), static_cast<uint8_t>(laidHeight),
                                              thresholds.data(), static_cast<int16_t>(matrix_->GetResolution()),
                                              nullptr);
    laid_ = turned_.get();
  }
  matrixWidth_ = laid_->GetWidth();
  matrixHeight_ = laid_->GetHeight();
  started_ = 1;

  GRect bounds;
  source_->GetBounds(bounds);
  sourceLeft_ = bounds.left;
  sourceTop_ = bounds.top;
  sourceRight_ = bounds.right;
  const int32_t width = std::max<int32_t>(bounds.Width(), 0);
  const uint32_t packed = static_cast<uint32_t>((static_cast<uint64_t>(sourceBits_) * width + 7) / 8);
  sourceRow_.assign(std::max(source_->GetRowBytes(), packed), 0);
  thresholds_.assign(matrixWidth_, 0);

  // Gray of every pixel value; a 1- or 4-bit value is looked up masked in
  // place, so each is entered at every position it can take in a byte.
  GPaletteTable* palette = source_->GetPalette();
  if (palette != nullptr) {
    std::memset(grayTable_, 0, sizeof grayTable_);
    const uint32_t count = std::min<uint32_t>(palette->GetCount(), 1u << sourceBits_);
    for (uint32_t i = 0; i < count; ++i) {
      GColor* entry = palette->GetEntry(i);
      if (entry == nullptr) continue;
      GRGBColor rgb;
      entry->GetRGBColor(&rgb);
      const uint8_t r = rgb.GetRed();
      const uint8_t g = rgb.GetGreen();
      const uint8_t b = rgb.GetBlue();
      const uint8_t gray = GrayByte(grayFunction_, r, g, b);
      for (uint32_t j = 0; j < 8u / sourceBits_; ++j) grayTable_[(i << (sourceBits_ * j)) & 0xFF] = gray;
    }
  } else {
    for (uint32_t i = 0; i < 256; ++i) grayTable_[i] = static_cast<uint8_t>(i);
  }
  grayIsValue_ = true;
  for (uint32_t i = 0; i < 256 && grayIsValue_; ++i) grayIsValue_ = grayTable_[i] == i;
  if (sourceBits_ == 8) {
    rowThresholds_.assign(static_cast<size_t>(width), 0);
    grays_.assign(grayIsValue_ ? 0 : static_cast<size_t>(width), 0);
  }
  rowBytes_ = static_cast<uint32_t>((width + 7) / 8);
  const int32_t left = left_ + columnShift_;
  const int32_t top = top_ + rowShift_;
  columnPhase_ = static_cast<uint8_t>(((left % matrixWidth_) + matrixWidth_) % matrixWidth_);
  rowPhase_ = ((top % matrixHeight_) + matrixHeight_) % matrixHeight_;
  return 1;
}

int32_t GDitherStage::ReadRow(uint8_t* buffer, int16_t& row, uint32_t& length, uint8_t& repeat,
                              uint8_t& rowsCovered) {
  if (pending_ > 0) {
    --pending_;
    row = nextReplayRow_++;
    repeat = 1;
    rowsCovered = 1;
    Dither(row, buffer);
    length = rowBytes_;
    return 0;
  }
  if (source_ == nullptr) {
    length = 0;
    return 0;
  }
  const int32_t status = source_->ReadRow(sourceRow_.data(), row, length, repeat, rowsCovered);
  if (length == 0) return status;
  if (repeat > 1) {
    pending_ = repeat - 1;
    nextReplayRow_ = static_cast<int16_t>(row + 1);
    repeat = 1;
  }
  Dither(row, buffer);
  length = rowBytes_;
  return status;
}

void GDitherStage::Dither(int16_t row, uint8_t* out) {
  const int32_t matrixRow = ((rowPhase_ + row) % matrixHeight_ + matrixHeight_) % matrixHeight_;
  laid_->CopyRow(thresholds_.data(), columnPhase_, static_cast<uint8_t>(matrixRow));
  const int32_t width = static_cast<int32_t>(sourceRight_) - sourceLeft_;
  const uint8_t* in = sourceRow_.data();
  if (sourceBits_ == 8 && width > 0) {
    DitherBytes(in, static_cast<size_t>(width), out);
    return;
  }
  uint8_t acc = 0;
  uint32_t column = 0;
  for (int32_t x = 0; x < width; ++x) {
    uint8_t value;
    switch (sourceBits_) {
      case 1:
        value = in[x / 8] & static_cast<uint8_t>(0x80 >> (x % 8));
        break;
      case 4:
        value = in[x / 2] & static_cast<uint8_t>(x % 2 == 0 ? 0xF0 : 0x0F);
        break;
      default:
        value = in[x];
        break;
    }
    acc = static_cast<uint8_t>(acc << 1);
    if (grayTable_[value] >= thresholds_[column]) acc |= 1;
    if (++column == matrixWidth_) column = 0;
    if (x % 8 == 7) out[x / 8] = acc;
  }
  if (width % 8 != 0) out[width / 8] = static_cast<uint8_t>(acc << (8 - width % 8));
}

// 8-bit rows, eight pixels to an output byte: each gray is compared with
// the threshold of its column, the matrix row laid across the whole row.
void GDitherStage::DitherBytes(const uint8_t* in, size_t width, uint8_t* out) {
  uint8_t* thresholds = rowThresholds_.data();
  const size_t period = std::min<size_t>(matrixWidth_, width);
  std::memcpy(thresholds, thresholds_.data(), period);
  for (size_t done = period; done < width;) {
    const size_t part = std::min(done, width - done);
    std::memcpy(thresholds + done, thresholds, part);
    done += part;
  }
  const uint8_t* grays = in;
  if (!grayIsValue_) {
    for (size_t x = 0; x < width; ++x) grays_[x] = grayTable_[in[x]];
    grays = grays_.data();
  }
  size_t x = 0;
  for (; x + 8 <= width; x += 8) {
    uint32_t acc = 0;
    for (size_t b = 0; b < 8; ++b) acc = (acc << 1) | (grays[x + b] >= thresholds[x + b] ? 1u : 0u);
    out[x / 8] = static_cast<uint8_t>(acc);
  }
  if (x < width) {
    uint32_t acc = 0;
    for (size_t b = 0; b < 8; ++b) acc = (acc << 1) | (x + b < width && grays[x + b] >= thresholds[x + b] ? 1u : 0u);
    out[x / 8] = static_cast<uint8_t>(acc);
  }
}
