#include "pdl/pcl5e/GPcl5eSentState.h"

GPcl5eSentValues::ImagePalettes& GPcl5eSentValues::ImagePalettes::operator=(const ImagePalettes& other) {
  if (&other == this) return *this;
  for (size_t i = 0; i < kCount; ++i)
    tables_[i] = other.tables_[i] != nullptr ? std::make_unique<GPaletteTable>(*other.tables_[i]) : nullptr;
  return *this;
}

void GPcl5eSentValues::Forget(GSentMemory::Point point) {
  // The pen, width, fill type, palette and font selected and the cursor
  // position are sent again before they are used; the patterns of the
  // page and the colour set-up's rendering start afresh.
  fillType = 0;
  penWidth = -1;
  rotation = -1;
  pen = 10;
  for (int i = 0; i < 3; ++i) penColour[i] = fillColour[i] = 0;
  penPalette = fillPalette = 10;
  fillPcl = fillGl2 = 0;
  ForgetFont();
  forceX = forceY = 1;
  palette = 10;
  patterns.id = patterns.penId = patterns.brushId = 1;
  patterns.penSecondId = patterns.brushSecondId = 0;
  patterns.penMaskId = patterns.brushMaskId = 0;
  solidPrint = 1;
  // The image palettes and the gray and raster patterns downloaded go
  // with a job's reset, and raw data may have replaced or deleted them.
  if (point != GSentMemory::Point::kPageStart) {
    ForgetImagePalettes();
    patterns.palette.Renew();
    foregroundBlack = point == GSentMemory::Point::kPassThrough ? 0 : 1;
    screenType = point == GSentMemory::Point::kPassThrough ? -1 : 0;
    screenOption = 0;
  }
  if (point == GSentMemory::Point::kPassThrough) return;
  // A page is drawn through its own transform, and through none until one
  // comes: the GL/2 scaling goes out again from the identity. A page or a
  // job starts without a figure under way, with the default pen and no
  // brush, filling by the even-odd rule, until its graphics say otherwise.
  scaling = 0;
  ForgetPath();
  drawing = Drawing();
  transform = Transform();
  // The printer keeps its raster operation from page to page, but a page
  // starts from the default graphics state: the operation that ended the
  // page before (one that leaves the page, say) is not the new page's.
  if (point == GSentMemory::Point::kPageStart) {
    WantRasterOperation(GRasterOperationCodes::kSourceOrPattern);
    extendedOperation = -1;
    WantOpaquePatterns();
    return;
  }
  // The reset at a job's start takes the printer back to PCL mode with its
  // default page size, line type, clip window, raster presentation,
  // transparency, raster operation and clip.
  paper = -1;
  inGl2 = 0;
  gl2SetUp = 0;
  clipKind = 0;
  lineType = 0;
  dashLeadIn = 0;
  rasterPresentation = -1;
  pendingPcl = pendingGl2 = 0;
  rasterOperation = GRasterOperationCodes::kSourceOrPattern;  // the printer's own
  extendedOperation = -1;
  patternTransparency = sourceTransparency = 1;
  clip = Clip();
  WantOpaquePatterns();
}

void GPcl5eSentValues::ForgetPath() {
  path.polygonFlags = 0;
  path.polygonCache = GCountedPtr();
  path.penX = path.penY = 0;
}

void GPcl5eSentValues::WantRasterOperation(uint16_t code) {
  if (code == rasterOperation) return;
  if (takesRasterOperations) {
    pendingPcl |= kPclRasterOperation;
    pendingGl2 |= kGl2MergeControl;
  }
  rasterOperation = code;
}

void GPcl5eSentValues::WantOpaquePatterns() {
  // The printer starts a job with transparent patterns, where the other
  // languages paint a pattern's background until a raster operation says
  // otherwise: a page wants them opaque, and the printer is told so at the
  // next paint that needs it (the pending bits).
  if (patternTransparency == 0) return;
  patternTransparency = 0;
  pendingPcl ^= kPclPatternTransparency;
  pendingGl2 ^= kGl2Transparency;
}

void GPcl5eSentValues::ForgetFont() {
  fontSelection = RWCString();
  fontId = 0;
  fontHeight = 0.0f;
  symbolSet = 0;
  verticalFont = 0;
  textAngle = 0.0f;
  textPath = 0;
  primaryFontId = -1;
  italicSimulated = 0;
  boldSimulated = 0;
}

void GPcl5eSentValues::ForgetImagePalettes() {
  for (auto& sent : imagePalettes) sent.reset();
  // After the colour set-up a 1-bit palette holds white and black.
  imagePalettes[4 - kFirstImagePalette] = std::make_unique<GPaletteTable>();
  imagePalettes[7 - kFirstImagePalette] = std::make_unique<GPaletteTable>();
}

void GPcl5eSentState::TakeSentFrom(const GPcl5eSentState& other) {
  const Values own = values_;
  values_ = other.values_;
  values_.drawing = own.drawing;
  values_.path = own.path;
  values_.solidPrint = own.solidPrint;
  values_.transform.textOffsetX = own.transform.textOffsetX;
  values_.transform.textOffsetY = own.transform.textOffsetY;
  values_.patterns.halftonedTile = own.patterns.halftonedTile;
  values_.patterns.penOpaque = own.patterns.penOpaque;
  values_.patterns.brushOpaque = own.patterns.brushOpaque;
  values_.patterns.halftonedWithWhite = own.patterns.halftonedWithWhite;
  // A mask goes again at its next use: the patterns downloaded are the
  // other record's.
  values_.patterns.penMaskId = values_.patterns.brushMaskId = 0;
}
