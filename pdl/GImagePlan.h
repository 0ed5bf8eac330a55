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
// and hands GImageRowBlocks the rules its blocks follow; GImageRowBlocks
// reads the settled pipeline top to bottom and gives the language each
// block to frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "graphics/GBitmap.h"
#include "graphics/GGrayConversion.h"
#include "graphics/GRasterPipelineBuilder.h"
#include "graphics/GShortPoint.h"

class GDitherMatrix;
class GTransformAttribute;
class GJobContext;
class GRasterSource;
class GRowEncoder;

class GImagePlan {
 public:
  // How the image's rows go on the wire.
  enum class Coding { kRaw, kRunLength, kDeltaRow, kAdaptive, kJpeg };

  // The image as drawn in the job (its gray conversion; luminance without
  // a job context).
  GImagePlan(const GBitmap& given, const GJobContext* context);
  GImagePlan(const GBitmap& given, GGrayFunction gray);

  // The bitmap with its packed data expanded; itself when it holds none or
  // when the data does not expand (it is then read as it is).
  static GBitmap Expanded(const GBitmap& given);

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

  // Where an image can show, in drawing units, on a page that a page
  // transform places: area (the sheet's printable area, in dots from its
  // corner, as the drawing lies on it) taken back through the transform, as
  // the box of its corners widened to whole units and held within 16 bits;
  // an axis the transform scales by 0 counts as unscaled. A page that n-up
  // turns or shrinks reaches past its medium's extent in its own units:
  // cutting an image to that extent would cut off what the cell shows.
  static GRect SheetInDrawing(const GTransformAttribute& transform, const GRect& area);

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

// The rows of a settled pipeline, read from the top to the image's height
// and cut into the blocks a language sends them in. Every language reads
// rows the same way: a row delivered with a repeat count is sent that many
// times, a row that stands for several rows (an adaptive block that folds
// repeated rows) counts them all, and no more rows than the image has are
// sent. What differs is held in the rules: how much a block holds, when it
// closes, what goes before each row and whether rows have a fixed size.
class GImageRowBlocks {
 public:
  struct Rules {
    // The rows the image's header counts.
    int32_t height = 0;
    // Bytes a block holds: a row that would take it past them closes the
    // block first. A row larger on its own makes a block of its own.
    uint32_t room = 0;
    // After each row the block closes once fewer than this many bytes of
    // its room are left over (room - bytes used < reserve): for a block
    // that must keep room for the largest row the pipeline can deliver.
    uint32_t reserve = 0;
    // 0: rows as delivered. Else every row is cut or padded with zeros to
    // this many bytes and rows the pipeline does not deliver are sent
    // blank, so that exactly height rows go out.
    uint32_t fixedRowBytes = 0;
    // Whether a row of no bytes is a row (a delta row that changes
    // nothing); otherwise no bytes means no more rows.
    bool emptyRowIsRow = false;
    // Bytes written before every row (a row's own transfer command), given
    // the row's length; at most kMostPrefixBytes. None when not set.
    std::function<uint32_t(uint32_t length, uint8_t* prefix)> rowPrefix;
  };
  static constexpr uint32_t kMostPrefixBytes = 32;
  // Takes each block: the first image row it holds, how many rows, and its
  // bytes.
  using BlockSink = std::function<void(int32_t firstRow, int32_t rows, const uint8_t* data, uint32_t length)>;

  // Reads the pipeline's rows and hands every block to sink; answers the
  // rows sent.
  static int32_t Send(GRasterSource& pipeline, const Rules& rules, const BlockSink& sink);
};
