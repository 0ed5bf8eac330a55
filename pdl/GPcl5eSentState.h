// GPcl5eSentState: the printer state a PCL 5e job last wrote, as the
// generator knows it: the mode the printer reads (PCL or GL/2) and the
// GL/2 set-up of the page, the palette, pen, pen width, line type, fill
// type, colours and rotation selected, the scaling and input window, the
// cursor, the paper, orientation and print direction, the colours of the
// image palettes and the font selected. A setting goes out when it differs
// from what is here, and what goes out is written here. The record hangs
// on the generator's GSentMemory, whose Forget resets it where the printer
// forgets (Forget below says what each point takes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/GPaletteTable.h"
#include "pdl/GSentMemory.h"
#include "rw/RWCString.h"

class GPcl5eSentState final : public GSentMemory::LanguageState {
 public:
  // The palettes whose colours images set (3 to 9).
  static constexpr int kFirstImagePalette = 3;
  static constexpr int kLastImagePalette = 9;

  // The colours last sent into each image palette (3 to 9, at the
  // palette id less kFirstImagePalette); null when they are not known. A
  // copy copies the colours.
  class ImagePalettes {
   public:
    static constexpr size_t kCount = kLastImagePalette - kFirstImagePalette + 1;
    ImagePalettes() = default;
    ImagePalettes(const ImagePalettes& other) { *this = other; }
    ImagePalettes& operator=(const ImagePalettes& other);
    std::unique_ptr<GPaletteTable>& operator[](size_t index) { return tables_[index]; }
    const std::unique_ptr<GPaletteTable>& operator[](size_t index) const { return tables_[index]; }
    std::unique_ptr<GPaletteTable>* begin() { return tables_; }
    std::unique_ptr<GPaletteTable>* end() { return tables_ + kCount; }

   private:
    std::unique_ptr<GPaletteTable> tables_[kCount];
  };

  // Every point: the pen, its width, the fill type, the rotation, the
  // colours and the palette selected, the font and the cursor position.
  // Every point but a page start also the colours of the image palettes;
  // every point but a pass-through also the scaling; a document start and
  // an abort also the mode (PCL), the GL/2 set-up, the input window, the
  // line type, the paper and the raster presentation. The orientation and
  // the print direction are sent anew on each page.
  void Forget(GSentMemory::Point point) override;
  // No font selected: the next text selects its own.
  void ForgetFont();
  // The image palettes hold what the colour set-up put there: a 1-bit
  // palette white and black, the others unknown.
  void ForgetImagePalettes();

  // ---- Mode ----
  // The printer reads GL/2 (else PCL), and GL/2 is set up for the page.
  int32_t inGl2 = 0;
  int32_t gl2SetUp = 0;
  // A scaling of the page transform went out (else the set-up writes the
  // identity).
  int32_t scaling = 0;
  // The input window in force: 0 none, 1 a clip rectangle's.
  int32_t clipKind = 0;
  // The palette selected (10: unknown).
  int palette = 10;

  // ---- Cursor (dots) ----
  // A set force flag makes the next move send that coordinate.
  int16_t cursorX = 0;
  int16_t cursorY = 0;
  int32_t forceX = 1;
  int32_t forceY = 1;

  // ---- Page ----
  // The paper id (its key in the paper list) last selected; -1 none.
  int16_t paper = -1;
  // The orientation code and the print direction (degrees) last sent.
  int orientation = 0;
  int printDirection = 0;
  // The raster presentation ("#1B*r0F") is still to be sent (non-zero).
  int32_t rasterPresentation = -1;

  // ---- Drawing ----
  // The GL/2 pen selected (10: unknown), its width (-1 unknown), the
  // label rotation (-1 unknown) and the fill type (0 unknown).
  int pen = 10;
  int penWidth = -1;
  int rotation = -1;
  int fillType = 0;
  // A line type of dashes is in force.
  int32_t lineType = 0;
  // The colour last set for the pen and for fills, with the palette it
  // went into (10: none).
  uint8_t penColour[3] = {0, 0, 0};
  int penPalette = 10;
  uint8_t fillColour[3] = {0, 0, 0};
  int fillPalette = 10;
  // The fill is selected in PCL and in GL/2.
  int32_t fillPcl = 0;
  int32_t fillGl2 = 0;
  // The palette the last pattern tile was sent for, in the colour modes.
  int patternPalette = 0;
  ImagePalettes imagePalettes;

  // ---- Font ----
  // The font selection text, soft-font id, height, symbol set, vertical
  // flag and angle of the font selected; the text path, the primary font
  // id (-1 none) and the simulated italic and bold in force.
  RWCString fontSelection;
  int32_t fontId = 0;
  float fontHeight = 0.0f;
  int16_t symbolSet = 0;
  int16_t verticalFont = 0;
  float textAngle = 0.0f;
  int8_t textPath = 0;
  int16_t primaryFontId = -1;
  int32_t italicSimulated = 0;
  int32_t boldSimulated = 0;
};
