// What every printer language decides about an image before the first byte
// of its header goes out: the bitmap as it will be read (packed data
// expanded), the gray conversion of the job it prints in, whether a gray
// job dithers it, whether it is a photograph, and how its rows are coded.
//
// The coding is settled once, ahead of the header: a photograph wanted as
// one JPEG stream is compressed first and falls back to rows when it cannot
// be; rows whose coding carries 16-bit lengths that some row could outgrow
// fall back to run-length rows, which have no such limit. Once the header
// is out, every row the header counts must follow, so nothing is left to
// fail after it.
//
// Each language keeps its own framing: it tells the plan how to build the
// raster pipeline for a coding (its row modes, stages and encoders differ)
// and then writes the rows the settled pipeline delivers, a band at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "graphics/GBitmap.h"
#include "graphics/GGrayConversion.h"
#include "graphics/GRasterPipelineBuilder.h"

class GDitherMatrix;
class GDriverInstance;
class GRowEncoder;

class GImagePlan {
 public:
  // How the image's rows go on the wire.
  enum class Coding { kRaw, kRunLength, kDeltaRow, kAdaptive, kJpeg };

  // The image as drawn, in the job of instance (its gray conversion;
  // luminance without a print-side instance).
  GImagePlan(const GBitmap& given, GDriverInstance* instance);
  GImagePlan(const GBitmap& given, GGrayFunction gray);

  // The bitmap the rows are read from: packed data expanded (what does not
  // expand is read as it is), the job's gray conversion set on it.
  const GBitmap& Bitmap() const { return bitmap_; }
  // The job's gray conversion; never null.
  GGrayFunction Gray() const { return gray_; }

  // Whether a gray job dithers the image with its matrix: not for colour
  // output, not when the printer takes two bits a pixel and not at 1200
  // dpi, where the printer's own gray levels serve.
  static bool DithersGrayJob(bool colourOutput, bool twoBitRaster, int32_t xResolution, int32_t yResolution);

  // Whether the span of the image is a photograph: a 24-bit image larger
  // than a small graphic both ways, and (unless every such image counts)
  // without the many sharp neighbour steps of a chart or a screenshot,
  // tested on sample rows.
  bool IsPhotographic(const GRect& source, bool everyColourImage) const;

  // The pipeline of the rows in a coding, built by the language.
  using Builder = std::function<std::unique_ptr<GRasterPipelineBuilder>(Coding)>;
  // Settles the coding before any header is written and answers the
  // pipeline that delivers it; null when no coding carries the image (an
  // empty pipeline, or rows that outgrow every length field). A JPEG
  // image is compressed here (see Jpeg()); one that cannot be goes out
  // in the jpegInstead coding.
  std::unique_ptr<GRasterPipelineBuilder> Settle(Coding wanted, Coding jpegInstead, const Builder& build);
  // The coding Settle chose.
  Coding GetCoding() const { return coding_; }
  // The compressed stream of a JPEG image (empty otherwise).
  const std::vector<uint8_t>& Jpeg() const { return jpeg_; }

  // The encoder a language puts last in the pipeline of a coding: its row
  // padding (bytes a row is padded to) and, for delta rows, whether each row
  // carries its own length.
  static GRowEncoder* NewEncoder(Coding coding, uint16_t rowPadding, int32_t deltaLengthPrefix);

 private:
  static bool EveryRowFits(GRasterPipelineBuilder& pipeline);
  bool CompressJpeg(GRasterPipelineBuilder& pipeline);

  GBitmap bitmap_;
  GGrayFunction gray_;
  Coding coding_ = Coding::kRaw;
  std::vector<uint8_t> jpeg_;
};
