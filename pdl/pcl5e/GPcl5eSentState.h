// GPcl5eSentState: the printer state a PCL 5e job last wrote, as the
// generator knows it: the mode the printer reads (PCL or GL/2) and the
// GL/2 set-up of the page, the palette, pen, pen width, line type, fill
// type, screen of the lines, colours and rotation selected, the scaling and input window, the
// cursor, the paper, orientation and print direction, the colours of the
// image palettes and the font selected; and what is in force for the
// drawing operations: the raster operation and the transparencies (with
// the bits of what is still to go out in each mode), the clip, the page
// transform, the pen and brush set, the figure under way and the patterns
// downloaded. A setting goes out when it differs from what is here, and
// what goes out is written here. The record hangs on the generator's
// GSentMemory, whose Forget resets it where the printer forgets (Forget
// below says what each point takes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/GPaletteTable.h"
#include "graphics/GRasterOperationCodes.h"
#include "graphics/GRect.h"
#include "model/GCountedPtr.h"
#include "pdl/pcl5e/GPcl5eGeometry.h"
#include "pdl/pcl5e/GPenPalette.h"
#include "pdl/GSentMemory.h"
#include "rw/RWCString.h"

// The record's values and the kinds they are made of (GPcl5eSentState
// holds them; only the state part, GPcl5eDrawingState and the GPcl5eMode
// it holds, reaches them).
struct GPcl5eSentValues {
  // The palettes whose colours images set (3 to 9).
  static constexpr int kFirstImagePalette = 3;
  static constexpr int kLastImagePalette = 9;

  // Settings still to go out in each mode (bits): a bit says the printer
  // holds another value than the one in force here.
  enum PendingPcl : uint32_t { kPclSourceTransparency = 1, kPclPatternTransparency = 2, kPclRasterOperation = 4 };
  enum PendingGl2 : uint32_t { kGl2SourceTransparency = 1, kGl2Transparency = 2, kGl2MergeControl = 4,
                               kGl2InputWindow = 8 };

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

  // The table of the patterns downloaded (none until a job starts). The
  // patterns are the printer's, downloaded by one generator: a copy of the
  // record starts a new, empty table.
  class PenPalette {
   public:
    PenPalette() = default;
    PenPalette(const PenPalette&) { Renew(); }
    PenPalette& operator=(const PenPalette&) {
      Renew();
      return *this;
    }
    // A new, empty table in place of the one there.
    void Renew() { table_ = std::make_unique<GPenPalette>(); }
    // The table, made when there is none yet.
    GPenPalette& Made() {
      if (table_ == nullptr) Renew();
      return *table_;
    }
    // The table, null when there is none.
    GPenPalette* Get() const { return table_.get(); }

   private:
    std::unique_ptr<GPenPalette> table_;
  };

  // The clip: its kind (0 none, 1 a rectangle, 2 reset), its rectangle,
  // the rectangles of a several-rectangle clip and whether the clip is an
  // outside clip. A clip to a path is held as a clip of several rectangles:
  // the bands its inside covers (none when it covers nothing).
  struct Clip {
    int32_t kind = 0;
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    std::vector<GRect> rects;
    int32_t outside = 0;
    bool fromPath = false;
  };

  // The page transform last set (GPcl5eGeometry.h).
  using Transform = GPcl5ePageTransform;

  // The pen and the brush set: the flags (bit 0 pen, bit 1 brush), their
  // paint kinds (0 colour, 1 and 2 pattern, 3 none), the pen's width in
  // dots, the screen its lines go with (as screenType and screenOption
  // above), the fill rule and the brush's colour (white without one).
  struct Drawing {
    int32_t flags = 1;
    int32_t penKind = 3;
    int32_t brushKind = 3;
    int penWidth = 0;
    int32_t penScreenType = 0;
    int32_t penScreenOption = 0;
    int32_t fillRule = 0;
    int32_t hasBrushColor = 0;
    uint8_t brushColor[3] = {255, 255, 255};
    // The pen's own colour (a colour pen), as its paint gives it.
    uint8_t penRgb[3] = {0, 0, 0};
  };

  // The patterns: the last one defined, the pen's and the brush's, the
  // pen's second (a pen's tile of two colours besides white goes in the
  // colour modes as two stencils, the first colour's pixels at penId, the
  // second's here; 0 for a pen of one pattern), the brush's second (the
  // same for a brush's tile, its first stencil at brushId), whether
  // the last one defined was a tile of grays, none of them white,
  // halftoned to ink bits (monochrome: its paper dots are no white of its
  // own), whether it went as a stencil of one colour (the colour modes),
  // whether the pen's and the brush's pattern is a halftoned tile, and the
  // table of those downloaded.
  struct Patterns {
    int16_t id = 1;
    int16_t penId = 1;
    int16_t penSecondId = 0;
    int16_t brushId = 1;
    int16_t brushSecondId = 0;
    bool halftonedTile = false;
    bool stencilTile = false;
    bool penOpaque = false;
    bool brushOpaque = false;
    // The last tile defined was halftoned with white; the pen's and the
    // brush's masks (GPcl5ePassCell::InMaskPasses; 0 not downloaded).
    bool halftonedWithWhite = false;
    int16_t penMaskId = 0;
    int16_t brushMaskId = 0;
    PenPalette palette;
  };

  // The GL/2 figure under way: the pen's position, the polygon mode flags
  // and the polygon cached (GPolygonGraphic).
  struct Path {
    int16_t penX = 0;
    int16_t penY = 0;
    uint8_t polygonFlags = 0;
    GCountedPtr polygonCache;
  };

  // What the printer holds and what is in force: only the state part
  // (GPcl5eDrawingState, with its GPcl5eMode) holds the values; the
  // drawers ask it what is in force and tell it what they wrote, through
  // its verbs.
  //
  // Every point: the pen, its width, the fill type, the rotation, the
  // colours and the palette selected, the font and the cursor position,
  // the last pattern defined and the pen's and the brush's patterns (id 1,
  // no second pen or brush pattern),
  // and the colour set-up's solid print. Every point but a page start also
  // the colours of the image palettes, the patterns downloaded and the
  // foreground (black after a reset, unknown after raw data), and the
  // screen of the GL/2 lines (solid after a reset, unknown after raw
  // data): the printer keeps it from page to page. Every
  // point but a pass-through also the scaling, the figure under way, the
  // pen and brush set (the default pen, no brush, no brush colour, the
  // even-odd rule), the page transform (none) and opaque patterns; a page
  // start the raster operation back to the printer's own (an extended code
  // forgotten). A document start and an abort also the mode (PCL), the GL/2
  // set-up, the input window, the line type, the paper, the raster
  // presentation, the transparencies, the raster operation and the clip,
  // nothing pending. The orientation and the print direction are sent anew
  // on each page.
  void Forget(GSentMemory::Point point);
  // No font selected: the next text selects its own.
  void ForgetFont();
  // The image palettes hold what the colour set-up put there: a 1-bit
  // palette white and black, the others unknown.
  void ForgetImagePalettes();
  // No figure under way, the GL/2 pen at (0, 0).
  void ForgetPath();
  // The ternary code wanted in force: where it differs and the printer
  // takes operations it goes out before the next graphic (pending in both
  // modes, written as a mode is entered); else the drawers work out what
  // each paint prints under it (GPcl5eOperationCell::BeginShapePaints).
  void WantRasterOperation(uint16_t code);
  // A page's patterns paint their background until a raster operation
  // makes them transparent: opaque patterns pending in both modes.
  void WantOpaquePatterns();

  // Whether the printer takes raster operations (the generator's
  // capabilities, which it mirrors here whenever it reads them).
  bool takesRasterOperations = false;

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
  // The settings still to go out in PCL and in GL/2 (PendingPcl,
  // PendingGl2).
  uint32_t pendingPcl = 0;
  uint32_t pendingGl2 = 0;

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
  // The screen of the GL/2 lines (SV): its type (0 solid, the printer's
  // own after a reset; 1 a shading, 22 a pattern; -1 unknown) and its
  // option (the level or the pattern id). It stays from page to page.
  int32_t screenType = 0;
  int32_t screenOption = 0;
  // A line type of dashes is in force, and how far into a gap its
  // pattern starts (drawing units; 0 when it starts in a dash).
  int32_t lineType = 0;
  int32_t dashLeadIn = 0;
  // The join the pen asks for (the GL/2 join: 1 mitre, 4 round, 5 bevel,
  // 6 none) with the mitre limit last sent, and whether the printer holds
  // round joins in its place for the curves of a figure.
  int32_t join = 1;
  int32_t miterLimit = 10;
  // The line ends the pen asks for (the GL/2 ends: 1 flat, 2 square, 4
  // round), each dash's as well.
  int32_t cap = 1;
  bool roundCurves = false;
  // The colour last set for the pen and for fills, with the palette it
  // went into (10: none).
  uint8_t penColour[3] = {0, 0, 0};
  int penPalette = 10;
  uint8_t fillColour[3] = {0, 0, 0};
  int fillPalette = 10;
  // The fill is selected in PCL and in GL/2.
  int32_t fillPcl = 0;
  int32_t fillGl2 = 0;
  // The PCL foreground is black (a text in colour sets its own, and the
  // printer combines colour raster with it; 0 also when unknown).
  int32_t foregroundBlack = 1;
  ImagePalettes imagePalettes;

  // ---- In force for the drawing operations ----
  // The raster operation (as far as known; after the printer's reset its
  // own, the source or the pattern) and the extended code a drawing
  // asked for (the ternary code in its low byte, 0xA000 to 0xAFFF
  // transparent; -1 under a plain ternary code).
  uint16_t rasterOperation = GRasterOperationCodes::kSourceOrPattern;
  int32_t extendedOperation = -1;
  int32_t patternTransparency = 1;
  int32_t sourceTransparency = 1;
  // The colour set-up renders every kind of object alike.
  int32_t solidPrint = 1;

  // The clip.
  Clip clip;

  // The page transform last set.
  Transform transform;

  // The pen and the brush set.
  Drawing drawing;

  // The patterns.
  Patterns patterns;

  // The GL/2 figure under way.
  Path path;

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

class GPcl5eSentState final : public GSentMemory::LanguageState {
 public:
  using Values = GPcl5eSentValues;
  static constexpr int kFirstImagePalette = Values::kFirstImagePalette;
  static constexpr int kLastImagePalette = Values::kLastImagePalette;
  static constexpr uint32_t kPclSourceTransparency = Values::kPclSourceTransparency;
  static constexpr uint32_t kPclPatternTransparency = Values::kPclPatternTransparency;
  static constexpr uint32_t kPclRasterOperation = Values::kPclRasterOperation;
  static constexpr uint32_t kGl2SourceTransparency = Values::kGl2SourceTransparency;
  static constexpr uint32_t kGl2Transparency = Values::kGl2Transparency;
  static constexpr uint32_t kGl2MergeControl = Values::kGl2MergeControl;
  static constexpr uint32_t kGl2InputWindow = Values::kGl2InputWindow;
  using ImagePalettes = Values::ImagePalettes;
  using Transform = Values::Transform;

  // Forgets the values as Values::Forget says.
  void Forget(GSentMemory::Point point) override { values_.Forget(point); }

 private:
  friend class GPcl5eMode;
  friend class GPcl5eDrawingState;

  // ---- What the generator that owns the record sets, through the mode ----
  // What a copy of the generator takes of the other's record: what the
  // other sent, but its own pen and brush set, figure under way, forced
  // black, colour set-up's rendering, text offset and kinds of the tiles,
  // and a new, empty table of patterns downloaded.
  void TakeSentFrom(const GPcl5eSentState& other);
  // The stored values: the current pattern id and the cursor cache; a new,
  // empty table of the patterns downloaded.
  void RestorePatternId(int16_t id) { values_.patterns.id = id; }
  void TakeCursor(int16_t x, int16_t y) {
    values_.cursorX = x;
    values_.cursorY = y;
  }
  void RenewPatternTable() { values_.patterns.palette.Renew(); }
  // Whether the printer takes raster operations, from the capabilities.
  void SetTakesRasterOperations(bool takes) { values_.takesRasterOperations = takes; }

  Values values_;
};
