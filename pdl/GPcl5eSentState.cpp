#include "pdl/GPcl5eSentState.h"

GPcl5eSentState::ImagePalettes& GPcl5eSentState::ImagePalettes::operator=(const ImagePalettes& other) {
  if (&other == this) return *this;
  for (size_t i = 0; i < kCount; ++i)
    tables_[i] = other.tables_[i] != nullptr ? std::make_unique<GPaletteTable>(*other.tables_[i]) : nullptr;
  return *this;
}

void GPcl5eSentState::Forget(GSentMemory::Point point) {
  // The pen, width, fill type, palette and font selected and the cursor
  // position are sent again before they are used.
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
  // The image palettes go with a job's reset, and raw data may have
  // replaced them.
  if (point != GSentMemory::Point::kPageStart) ForgetImagePalettes();
  if (point == GSentMemory::Point::kPassThrough) return;
  // A page is drawn through its own transform: the GL/2 scaling goes out
  // again.
  scaling = 0;
  if (point == GSentMemory::Point::kPageStart) return;
  // The reset at a job's start takes the printer back to PCL mode with its
  // default page size, line type, clip window and raster presentation.
  paper = -1;
  inGl2 = 0;
  gl2SetUp = 0;
  clipKind = 0;
  lineType = 0;
  rasterPresentation = -1;
}

void GPcl5eSentState::ForgetFont() {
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

void GPcl5eSentState::ForgetImagePalettes() {
  for (auto& sent : imagePalettes) sent.reset();
  // After the colour set-up a 1-bit palette holds white and black.
  imagePalettes[4 - kFirstImagePalette] = std::make_unique<GPaletteTable>();
  imagePalettes[7 - kFirstImagePalette] = std::make_unique<GPaletteTable>();
}
