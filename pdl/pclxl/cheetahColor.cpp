// GCheetahDrawingState's colours: solid pen and brush sources in RGB or
// gray, pattern sources, and the colour space and palette of images.
#include <vector>

#include "graphics/GBitmap.h"
#include "graphics/GColor.h"
#include "graphics/GGrayConversion.h"
#include "graphics/GPaint.h"
#include "graphics/GPaletteTable.h"
#include "graphics/GPatternPaint.h"
#include "graphics/GRasterOperationCodes.h"
#include "pdl/GImageRasterOperation.h"
#include "pdl/pclxl/GCheetahContext.h"
#include "pdl/pclxl/GCheetahDrawingState.h"
#include "pdl/pclxl/GCheetahOutput.h"
#include "pdl/pclxl/XLOperators.h"
#include "printpath/GJobContext.h"

namespace {

constexpr uint8_t kColorSpaceGray = 1;
constexpr uint8_t kColorSpaceRGB = 2;
constexpr uint8_t kPaletteDepth8 = 2;
// Palettes are padded to 2^bits entries; no palette is larger than this.
constexpr uint32_t kMaxPaletteBits = 8;

// The colour of the paint as red, green and blue; false without one.
bool PaintRGB(GColorPaint* paint, GRGBColor& rgb) {
  GColor* color = paint != nullptr ? paint->GetColor() : nullptr;
  return color != nullptr && color->GetRGBColor(&rgb) != nullptr;
}

// The palette's entries, each as its bytes (three for RGB, one gray level
// under the gray function), padded with zero bytes to 2^bits entries.
std::vector<uint8_t> PaletteBytes(const GPaletteTable& palette, uint32_t bits, bool rgb, GGrayFunction gray) {
  const uint32_t entries = 1u << (bits > kMaxPaletteBits ? kMaxPaletteBits : bits);
  std::vector<uint8_t> bytes(static_cast<size_t>(entries) * (rgb ? 3 : 1), 0);
  const uint32_t count = palette.GetCount() < entries ? palette.GetCount() : entries;
  for (uint32_t i = 0; i < count; ++i) {
    GRGBColor color;
    GColor* entry = palette.GetEntry(i);
    if (entry == nullptr || entry->GetRGBColor(&color) == nullptr) continue;
    if (rgb) {
      bytes[i * 3] = color.GetRed();
      bytes[i * 3 + 1] = color.GetGreen();
      bytes[i * 3 + 2] = color.GetBlue();
    } else {
      bytes[i] = GrayByte(gray, color.GetRed(), color.GetGreen(), color.GetBlue());
    }
  }
  return bytes;
}

// Whether a pattern tile holds white as the printer takes its colours
// (grays through the job's conversion in a gray job): an entry of its
// palette that is white. A tile without a palette (its 0 black and its 1
// white, or colours of its own) is taken to hold white.
bool TileHoldsWhite(const GBitmap& tile, bool rgb, GGrayFunction gray) {
  const GPaletteTable* palette = tile.GetPalette();
  const uint32_t bits = tile.GetBitsPerPixel();
  if (palette == nullptr || bits == 0 || bits > kMaxPaletteBits) return true;
  const uint32_t entries = 1u << bits;
  const uint32_t count = palette->GetCount() < entries ? palette->GetCount() : entries;
  for (uint32_t i = 0; i < count; ++i) {
    GRGBColor color;
    GColor* entry = palette->GetEntry(i);
    // An entry without a colour goes as zero bytes (PaletteBytes): black.
    if (entry == nullptr || entry->GetRGBColor(&color) == nullptr) continue;
    const uint8_t r = color.GetRed(), g = color.GetGreen(), b = color.GetBlue();
    if (rgb ? r == 255 && g == 255 && b == 255 : GrayByte(gray, r, g, b) == 255) return true;
  }
  return false;
}

// The colour a value of a two-colour image prints in: its palette's, the
// job's gray of it in a job in grays.
void PrintedColour(const GPaletteTable* palette, uint32_t value, bool rgb, GGrayFunction gray, uint8_t* c) {
  if (GImageRasterOperation::ColourOf(palette, value, c) && !rgb) c[0] = c[1] = c[2] = GrayByte(gray, c[0], c[1], c[2]);
}

}  // namespace

std::vector<uint8_t> GCheetahDrawingState::MaskPaletteBytes(const GPaletteTable* palette, uint32_t bits,
                                                            bool rgb) const {
  const size_t channels = rgb ? 3 : 1;
  if (palette == nullptr || palette->GetCount() == 0) {
    // 0 black, 1 white.
    if (bits != 1) return {};
    std::vector<uint8_t> bytes(2 * channels, 0);
    for (size_t c = 0; c < channels; ++c) bytes[c] = 255;
    return bytes;
  }
  if (bits == 0 || bits > kMaxPaletteBits) return {};
  std::vector<uint8_t> bytes =
      PaletteBytes(*palette, bits, rgb, GJobContext::GrayFunctionOf(context_.base.JobContext()));
  for (size_t at = 0; at + channels <= bytes.size(); at += channels) {
    bool white = true;
    for (size_t c = 0; c < channels; ++c) white = white && bytes[at + c] == 255;
    for (size_t c = 0; c < channels; ++c) bytes[at + c] = white ? 0 : 255;
  }
  return bytes;
}

void GCheetahDrawingState::SendColorSpace(uint8_t space) {
  GCheetahSentState::Drawing& drawn = sent_.drawing;
  if (drawn.colorSpace == space) return;
  XLSetColorSpace(context_.output.S(), space);
  drawn.colorSpace = space;
  // Sources are sent again in the space now in force.
  drawn.pen = Source();
  drawn.brush = Source();
}

void GCheetahDrawingState::SendSource(bool pen, const Source& source) {
  Source& held = pen ? sent_.drawing.pen : sent_.drawing.brush;
  if (source.kind != Source::kUnknown && held == source) return;
  XLStream* s = context_.output.S();
  const uint8_t* v = source.level;
  switch (source.kind) {
    case Source::kGray:
      if (pen) XLSetPenSourceGray(s, v[0]);
      else XLSetBrushSourceGray(s, v[0]);
      break;
    case Source::kRGB:
      if (pen) XLSetPenSourceRGB(s, v[0], v[1], v[2]);
      else XLSetBrushSourceRGB(s, v[0], v[1], v[2]);
      break;
    case Source::kNull:
      if (pen) XLSetPenSourceNull(s);
      else XLSetBrushSourceNull(s);
      break;
    case Source::kUnknown:
      break;
  }
  held = source;
}

void GCheetahDrawingState::SetColorSource(GColorPaint* paint, bool pen) {
  (pen ? sent_.penSource : sent_.brushSource) = GCheetahSentState::kSourceSolid;
  (pen ? penTile_ : brushTile_).reset();
  GRGBColor rgb;
  if (!PaintRGB(paint, rgb)) return;
  if (context_.colourOutput != 0) {
    SendColorSpace(kColorSpaceRGB);
    SendSource(pen, Source::Rgb(rgb.GetRed(), rgb.GetGreen(), rgb.GetBlue()));
  } else {
    SendColorSpace(kColorSpaceGray);
    SendSource(pen, Source::Gray(GrayByte(GJobContext::GrayFunctionOf(context_.base.JobContext()),
                                          rgb.GetRed(), rgb.GetGreen(), rgb.GetBlue())));
  }
}

bool GCheetahDrawingState::SendRGBPalette(const GPaletteTable* palette, uint32_t bitsPerPixel) {
  if (palette == nullptr || bitsPerPixel >= 24 || palette->GetCount() == 0) {
    SendColorSpace(kColorSpaceRGB);
    return false;
  }
  SendPaletteBytes(true, PaletteBytes(*palette, bitsPerPixel, true, nullptr));
  return true;
}

void GCheetahDrawingState::SendPaletteBytes(bool rgb, const std::vector<uint8_t>& bytes) {
  XLSetColorSpacePalette(context_.output.S(), rgb ? kColorSpaceRGB : kColorSpaceGray, kPaletteDepth8, bytes.data(),
                         static_cast<uint32_t>(bytes.size()));
  sent_.ForgetColorSpace();
}

bool GCheetahDrawingState::SendGrayPalette(const GPaletteTable* palette, uint32_t bitsPerPixel) {
  if (palette == nullptr || palette->GetCount() == 0) {
    SendColorSpace(kColorSpaceGray);
    return false;
  }
  SendPaletteBytes(false, PaletteBytes(*palette, bitsPerPixel, false,
                                       GJobContext::GrayFunctionOf(context_.base.JobContext())));
  return true;
}

// A pattern's kind says how a transparent operation takes it (GCheetahPaths::
// Paint): a tile without a background paints opaque, and so does one whose
// colours hold no white. A transparent operation leaves only a tile's white
// out and paints its other colours over the page; the printer's pattern
// transparency merges such a colour with the page bit by bit instead (a
// red over black printed black), so a tile with no white, which has
// nothing to leave out, is painted under opaque modes.
void GCheetahDrawingState::SetPatternSource(GPaint* pattern, bool pen) {
  const auto* tile = dynamic_cast<const GPatternSource*>(pattern);
  GCheetahSentState::SourceKind kind = GCheetahSentState::kSourcePatternWithBackground;
  if (tile != nullptr && tile->HasPatternBackground() == 0)
    kind = GCheetahSentState::kSourcePatternNoBackground;
  else if (tile != nullptr &&
           !TileHoldsWhite(tile->GetPatternBitmap(), context_.colourOutput != 0,
                           GJobContext::GrayFunctionOf(context_.base.JobContext())))
    kind = GCheetahSentState::kSourcePatternNoWhite;
  (pen ? sent_.penSource : sent_.brushSource) = kind;
  (pen ? penTile_ : brushTile_) = tile != nullptr ? std::make_unique<GHeldPatternSource>(*tile) : nullptr;
  if (tiles_.DefinePattern(pattern, 1)) {
    if (pen) {
      XLSetPenSourcePattern(context_.output.S(), 1);
    } else {
      XLSetBrushSourcePattern(context_.output.S(), 1);
    }
    // A pattern is defined anew each time: its source is not followed.
    (pen ? sent_.drawing.pen : sent_.drawing.brush) = Source();
  } else {
    SendSource(pen, Source::Null());
  }
}

// ---- Images ----

// An image of two colours (one bit a pixel, whatever a dither makes of
// deeper ones) is combined with the page and the brush by the operation a
// drawing asked for (an extended code) when it changes such an image (the
// masks, a transparent copy: GImageRasterOperation), as PostScript draws
// it. A deeper image is combined by an extended code other than the
// copies and the code that leaves the page, as the code's rule says. Any
// other image shows its own pixels whatever a graphic before it left in
// force (the pattern copy of a page filter's frame would paint it as a box
// of the brush): it is drawn opaque with the source copy, and the
// operation and transparency in force are sent again after it; under an
// extended operation that leaves the page it draws nothing.
bool GCheetahDrawingState::PrepareImage(const GPaletteTable* palette, uint8_t bits, bool monochrome, bool pattern,
                                        ImageDrawing& drawing) {
  drawing = ImageDrawing();
  if (pattern) return true;
  const bool transparent = Transparent();
  drawing.combined = sent_.extendedOperation &&
                     (monochrome ? GImageRasterOperation::ChangesImage(sent_.rasterOperation, transparent)
                                 : !GImageRasterOperation::IsCopy(sent_.rasterOperation) &&
                                       !GImageRasterOperation::LeavesPage(sent_.rasterOperation));
  if (!drawing.combined && sent_.extendedOperation && GImageRasterOperation::LeavesPage(sent_.rasterOperation))
    return false;
  if (drawing.combined && transparent && GImageRasterOperation::IsCopy(sent_.rasterOperation) && bits == 1 &&
      !TwoPassPalettes(palette, drawing))
    return false;
  const bool twoPasses = drawing.TwoPasses();

  // The printer paints an image through the brush (the raster operation
  // combines both): with no brush it would paint nothing at all. The image
  // is drawn with a black brush, which leaves its pixels as they are, and
  // the brush is none again after it.
  drawing.noBrush = sent_.brushSource == GCheetahSentState::kSourceNone;
  if (drawing.noBrush) {
    SendColorSpace(kColorSpaceGray);
    SendSource(false, Source::Gray(0));
  }
  drawing.otherOperation =
      (!drawing.combined || twoPasses) && sent_.rasterOperation != GRasterOperationCodes::kSourceCopy;
  drawing.transparentSource =
      (!drawing.combined || twoPasses || (monochrome && !PrintsWhite(palette))) && transparent;
  // Under a transparent operation only a white brush leaves the page; the
  // printer's pattern transparency leaves it bit by bit instead, where
  // each bit of the brush's level is set (a black pixel printed in a gray
  // brush over white paper). A brush of any other colour goes opaque.
  const Source& brush = sent_.drawing.brush;
  const bool whiteBrush = brush.kind == Source::kGray   ? brush.level[0] == 255
                          : brush.kind == Source::kRGB ? brush.level[0] == 255 && brush.level[1] == 255 &&
                                                             brush.level[2] == 255
                                                       : true;
  drawing.opaqueBrush = drawing.combined && !twoPasses && transparent && !whiteBrush &&
                        (drawing.noBrush || sent_.brushSource == GCheetahSentState::kSourceSolid);
  if (drawing.combined && !twoPasses && transparent && monochrome && bits == 1 &&
      !GImageRasterOperation::IsCopy(sent_.rasterOperation) && !drawing.transparentSource)
    SetBitsPass(palette, drawing);
  XLStream* s = context_.output.S();
  if (drawing.otherOperation && !twoPasses) XLSetROP(s, GRasterOperationCodes::kSourceCopy);
  if (drawing.transparentSource) XLSetSourceTxMode(s, 0);
  if (twoPasses || drawing.opaqueBrush) XLSetPatternTxMode(s, 0);
  return true;
}

// Whether a colour of a two-colour image prints white (its gray in a job
// in grays). Under a transparent operation only such pixels leave the
// page; the printer's source transparency leaves the page bit by bit
// where each bit of a pixel's level is set, so an image with no white goes
// with the source opaque.
bool GCheetahDrawingState::PrintsWhite(const GPaletteTable* palette) const {
  const bool rgb = context_.colourOutput != 0;
  const GGrayFunction gray = GJobContext::GrayFunctionOf(context_.base.JobContext());
  for (uint32_t value = 0; value < 2; ++value) {
    uint8_t c[3];
    PrintedColour(palette, value, rgb, gray, c);
    if (c[0] == 255 && c[1] == 255 && c[2] == 255) return true;
  }
  return false;
}

// A transparent copy of a two-colour image: the pixels of a colour that
// prints white leave the page as it is and the others cover it in their
// colour, as PostScript and PCL 5e print them. The printer's source
// transparency would merge such a colour with the page (a gray pixel over
// black printed black), so the image goes in two opaque passes that
// combine it with the page only: the painting pixels are made white (the
// image or the page), then the image's colours are laid on them (the image
// and the page), white where it leaves the page. False when no pixel
// paints; where every pixel paints, the image's own pixels go opaque.
bool GCheetahDrawingState::TwoPassPalettes(const GPaletteTable* palette, ImageDrawing& drawing) const {
  const bool rgb = context_.colourOutput != 0;
  const GGrayFunction gray = GJobContext::GrayFunctionOf(context_.base.JobContext());
  uint8_t printed[2][3];
  bool paints[2];
  for (uint32_t value = 0; value < 2; ++value) {
    uint8_t* c = printed[value];
    PrintedColour(palette, value, rgb, gray, c);
    paints[value] = !(c[0] == 255 && c[1] == 255 && c[2] == 255);
  }
  if (!paints[0] && !paints[1]) return false;
  if (paints[0] && paints[1]) {
    drawing.combined = false;
    return true;
  }
  for (uint32_t value = 0; value < 2; ++value)
    for (int channel = 0; channel < (rgb ? 3 : 1); ++channel) {
      drawing.passPalettes[0].push_back(paints[value] ? 255 : 0);
      drawing.passPalettes[1].push_back(paints[value] ? printed[value][channel] : 255);
    }
  return true;
}

// The printer's source transparency works bit by bit: it leaves the page
// wherever a bit of a pixel is set and applies the code elsewhere. White
// has every bit set and leaves the page, as it should; a colour's set bits
// are left too, where the code asks its own result for them. The image as
// it is under the code draws the clear bits; a second pass with the source
// opaque, the colour as it is and white as black, under the code that takes
// the code's result where the source bit is set and keeps the page where it
// is clear, draws the set bits. Each bit changes in one pass only.
void GCheetahDrawingState::SetBitsPass(const GPaletteTable* palette, ImageDrawing& drawing) const {
  // Bits 2, 3, 6 and 7 of a code are its results for a set source bit; the
  // others keep the page (0x22: the page bit where the source bit is clear).
  auto code = static_cast<uint8_t>((sent_.rasterOperation & 0xCC) | 0x22);
  // With the pattern transparent (a white brush, a pattern's) the brush's
  // white leaves the page: where the brush bit is set too (bits 6 and 7)
  // the page is kept (0x80); a white brush leaves it everywhere.
  if (!drawing.opaqueBrush) code = static_cast<uint8_t>((code & 0x3F) | 0x80);
  if (code == GRasterOperationCodes::kLeaveThePage) return;
  const bool rgb = context_.colourOutput != 0;
  const GGrayFunction gray = GJobContext::GrayFunctionOf(context_.base.JobContext());
  const int channels = rgb ? 3 : 1;
  std::vector<uint8_t> bytes;
  bool setBits = false;
  for (uint32_t value = 0; value < 2; ++value) {
    uint8_t c[3];
    PrintedColour(palette, value, rgb, gray, c);
    const bool white = c[0] == 255 && c[1] == 255 && c[2] == 255;
    for (int channel = 0; channel < channels; ++channel) {
      bytes.push_back(white ? 0 : c[channel]);
      setBits = setBits || bytes.back() != 0;
    }
  }
  if (!setBits) return;
  drawing.setBitsPalette = std::move(bytes);
  drawing.setBitsCode = code;
}

void GCheetahDrawingState::PrepareSetBitsPass(const ImageDrawing& drawing) {
  XLStream* s = context_.output.S();
  XLSetSourceTxMode(s, 0);
  XLSetROP(s, drawing.setBitsCode);
}

void GCheetahDrawingState::PrepareImagePass(int pass) {
  // White where the image paints (S or D), then its colours there (S and D).
  XLSetROP(context_.output.S(),
           pass == 0 ? GRasterOperationCodes::kSourceOrPage : GRasterOperationCodes::kSourceAndPage);
}

void GCheetahDrawingState::FinishImage(const ImageDrawing& drawing) {
  XLStream* s = context_.output.S();
  if (drawing.TwoPasses()) {
    XLSetROP(s, sent_.rasterOperation);
    XLSetPatternTxMode(s, 1);
  } else if (drawing.otherOperation) {
    XLSetROP(s, sent_.rasterOperation);
  }
  if (drawing.SetBitsPass()) {
    XLSetROP(s, sent_.rasterOperation);
    XLSetSourceTxMode(s, 1);
  }
  if (drawing.opaqueBrush) XLSetPatternTxMode(s, 1);
  if (drawing.transparentSource) XLSetSourceTxMode(s, 1);
  if (drawing.noBrush) SendSource(false, Source::Null());
}
