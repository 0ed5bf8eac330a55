// GCheetahDrawingState: the drawing state of a PCL XL page as the printer
// takes it: the colour space and its palettes, the pen's and the brush's
// sources, the pen's width, dashes, line ends, joins and miter limit, the
// fill rule, the clip mode and the clip to the page or to rectangles, and
// the raster operation with its transparency modes, and the font selected.
// Every graphic brings its whole bundle, so each operator is written only
// when the printer does not hold its value already, and what goes out is
// noted in the sent state. It is the only part that holds the sent state
// (GCheetahSentState): the drawers ask it what is in force and call its
// verbs, which write the record. It writes through the context's output;
// paints of a pen or brush dispatch themselves to the base's painter, and
// a pattern paint's pattern is defined by the raster part, which it is
// handed only as GCheetahPatternTiles.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/GPatternPaint.h"
#include "pdl/pclxl/GCheetahSentState.h"

class GBrush;
class GCap;
class GClipToPage;
class GClipToRectangle;
class GClipToSingleRectangle;
class GColorMap;
class GColorPaint;
class GDashedPen;
class GFillMode;
class GHalftone;
class GJoint;
class GMiterJoint;
class GNoBrush;
class GNoPen;
class GPaint;
class GPaletteTable;
class GPen;
class GRasterOperation;
struct GCheetahContext;
struct GRect;

// The raster patterns of pattern paints in the printer. The raster part
// defines them (it writes a pattern as an image, a floor above the drawing
// state) and the drawing state asks for a paint's pattern as it selects
// the paint.
class GCheetahPatternTiles {
 public:
  // Defines the paint's bitmap as raster pattern patternId; false when the
  // paint has no bitmap or an empty one.
  virtual bool DefinePattern(GPaint* paint, int16_t patternId) = 0;
  // Defines the tile's mask as raster pattern patternId, laid as the tile
  // itself is: white where the tile paints, black where it is white
  // (GCheetahDrawingState::MaskPaletteBytes); false when it cannot be
  // told, with nothing written.
  virtual bool DefineMaskPattern(const GPatternSource& tile, int16_t patternId) = 0;

 protected:
  ~GCheetahPatternTiles() = default;
};

class GCheetahDrawingState {
 public:
  using Source = GCheetahSentState::Source;
  // The kinds of a pen's or brush's source, as the drawers ask them.
  using SourceKind = GCheetahSentState::SourceKind;
  using enum GCheetahSentState::SourceKind;
  static bool PaintsEveryPixel(int32_t kind) { return GCheetahSentState::PaintsEveryPixel(kind); }
  using Clip = GCheetahSentState::Drawing::Clip;
  using FontSelection = GCheetahSentState::FontSelection;

  GCheetahDrawingState(GCheetahContext& context, GCheetahSentState& sent, GCheetahPatternTiles& tiles)
      : context_(context), sent_(sent), tiles_(tiles) {}

  // ---- The receivers of the graphics state ----
  // Each clears the attribute's changed mark; a failure stays latched in
  // the output, for the shell to answer.
  void SetPen(GPen* pen);
  void SetDashedPen(GDashedPen* pen);
  void SetNoPen(GNoPen* pen);
  void SetBrush(GBrush* brush);
  void SetNoBrush(GNoBrush* brush);
  void SetLineCap(GCap* cap);
  void SetLineJoin(GJoint* joint);
  void SetMiterJoin(GMiterJoint* joint);
  void SetFillMode(GFillMode* fillMode);
  void ClipToPage(GClipToPage* clip);
  void ClipToRectangles(GClipToRectangle* clip);
  void ClipToRectangle(GClipToSingleRectangle* clip);
  void SetColorMap(GColorMap* colorMap);
  void SetHalftone(GHalftone* halftone);
  void SetRasterOperation(GRasterOperation* operation);
  // A colour as the pen's or the brush's source: RGB with colour output,
  // else the gray level of the colour.
  void SetColorSource(GColorPaint* paint, bool pen);
  // A pattern as the pen's or the brush's source: its raster pattern when
  // it can be defined, else the null source.
  void SetPatternSource(GPaint* pattern, bool pen);

  // ---- Colour spaces ----
  // The colour space of an image, with its palette padded to 2^bits
  // entries when it has one (and, for RGB, fewer than 24 bits a pixel);
  // true when a palette was written.
  bool SendRGBPalette(const GPaletteTable* palette, uint32_t bitsPerPixel);
  bool SendGrayPalette(const GPaletteTable* palette, uint32_t bitsPerPixel);
  // The colour space with a palette given as its bytes (three a colour in
  // RGB, else one gray level), already as the printer takes them.
  void SendPaletteBytes(bool rgb, const std::vector<uint8_t>& bytes);

  // ---- The operators, each written only when the printer lacks it ----
  void SendColorSpace(uint8_t space);
  void SendSource(bool pen, const GCheetahSentState::Source& source);
  void SendPenWidth(uint16_t width);
  void SendSolidLine();
  void SendLineCap(uint8_t cap);
  void SendLineJoin(uint8_t join);
  void SendMiterLimit(uint16_t length);
  void SendFillMode(uint8_t mode);
  void SendClipMode(uint8_t mode);
  // The clip to one rectangle; the same rectangle and region again, with
  // no other clip between, changes nothing.
  void SendClipRectangle(const GRect& box, uint8_t region);
  // SetClipMode from the fill rule (even-odd for rule 1, non-zero winding
  // for rule 0); the region byte: 1 keeps the outside, 0 the inside.
  uint8_t ClipModeAndRegion(int32_t rule, int32_t region);

  // Whether the pen in force is dashed (its pattern runs along the outline).
  bool DashedPen() const { return dashedPen_; }
  // Whether the line join in force is NoJoin (each segment ends square).
  bool NoJoin() const { return sent_.drawing.lineJoin == kNoJoin; }
  static constexpr int16_t kNoJoin = 3;

  // ---- What is in force for the drawing operations ----
  // The kinds of the pen's and the brush's source (GCheetahSentState::
  // SourceKind).
  int32_t PenSourceKind() const { return sent_.penSource; }
  int32_t BrushSourceKind() const { return sent_.brushSource; }
  // Both transparency modes transparent.
  bool Transparent() const { return sent_.transparency == 1; }
  // The tile of the pen's or the brush's pattern source as it was
  // selected; null when the source is no pattern.
  const GPatternSource* HeldPattern(bool pen) const { return (pen ? penTile_ : brushTile_).get(); }
  // The palette of a tile's mask (DefineMaskPattern) as SendPaletteBytes
  // takes it, for a tile of the bits and palette given (none: 0 black and
  // 1 white): white for each entry that paints, black for each that is
  // white as the printer takes it; empty when the tile has no palette of
  // at most 8 bits and is not of one bit.
  std::vector<uint8_t> MaskPaletteBytes(const GPaletteTable* palette, uint32_t bits, bool rgb) const;
  // The raster operation in force, and whether it came as an extended code
  // (as a drawing asks for it) rather than a page filter's plain one.
  uint8_t RasterOperation() const { return sent_.rasterOperation; }
  bool ExtendedOperation() const { return sent_.extendedOperation; }

  // ---- Images ----
  // How an image is drawn over the operation, the transparency and the
  // brush in force, and what is taken back after it.
  struct ImageDrawing {
    // The image is combined with the page and the brush by the extended
    // operation in force; else it shows its own pixels.
    bool combined = false;
    // The brush is none: a black brush paints the image, none again after.
    bool noBrush = false;
    // The operation and the source transparency in force are set aside.
    bool otherOperation = false;
    bool transparentSource = false;
    // A combined image under a transparent operation with a brush of a
    // colour other than white goes with the pattern opaque.
    bool opaqueBrush = false;
    // A transparent copy of a two-colour image goes in two opaque passes,
    // with these palettes (the bytes of SendPaletteBytes); none else.
    std::vector<uint8_t> passPalettes[2];
    bool TwoPasses() const { return !passPalettes[0].empty(); }
    // A two-colour image of white and a colour with bits set, combined
    // under a transparent code: the printer's source transparency leaves
    // the page wherever a bit of a pixel is set, the colour's too, so a
    // second pass, with the source opaque, lays the code's result on those
    // bits alone: the colour as it is and white as black, under the code
    // that keeps the page where the source bit is clear (setBitsCode).
    std::vector<uint8_t> setBitsPalette;
    uint8_t setBitsCode = 0;
    bool SetBitsPass() const { return !setBitsPalette.empty(); }
  };
  // Decides how an image of the pipeline's bits per pixel and palette is
  // drawn (monochrome: the image itself has one bit a pixel) and writes the
  // operators it needs before its rows; false when it draws nothing (the
  // operation leaves the page, or no pixel paints), with nothing written.
  // A raster pattern (pattern) takes nothing of what is in force.
  bool PrepareImage(const GPaletteTable* palette, uint8_t bits, bool monochrome, bool pattern, ImageDrawing& drawing);
  // The operation of pass 0 or 1 of a two-pass image.
  void PrepareImagePass(int pass);
  // The operation and the source transparency of the set-bits pass.
  void PrepareSetBitsPass(const ImageDrawing& drawing);
  // Takes back what PrepareImage (and the passes) set aside.
  void FinishImage(const ImageDrawing& drawing);

  // ---- What other operators leave unknown ----
  // A clip path went out: the clip is unknown.
  void ForgetClip() { sent_.drawing.clip = Clip::kUnknown; }
  // A page transform went out: the pen width and the clip box are sent
  // again in the new units.
  void ForgetScaledState() {
    sent_.drawing.penWidth = -1;
    sent_.drawing.clip = Clip::kUnknown;
  }

  // ---- The font ----
  // Which groups of a font selection differ from the one the printer
  // holds; the selection is noted as sent.
  struct FontChanges {
    bool bold = false;
    bool transform = false;  // shear, scale and angle
    bool subMode = false;
    bool writingMode = false;
    bool font = false;  // name, size and symbol set
  };
  FontChanges SelectFont(const FontSelection& selection);
  // No font selected: the next text selects its own.
  void ForgetFont() { sent_.ForgetFont(); }
  // The font named was removed: when it is the one selected, the record
  // holds a name no text selects, so the next text selects its own.
  void ForgetFontNamed(const RWCString& name, const RWCString& none) {
    if (name == sent_.font.name) sent_.font.name = none;
  }

 private:
  // The palettes of the two passes of a transparent copy of a two-colour
  // image (PrepareImage); false when no pixel paints.
  bool TwoPassPalettes(const GPaletteTable* palette, ImageDrawing& drawing) const;
  // Whether a colour of a two-colour image prints white.
  bool PrintsWhite(const GPaletteTable* palette) const;
  // The palette and code of the set-bits pass (ImageDrawing::SetBitsPass)
  // of a two-colour image under a transparent code that combines; none
  // where the pass would change nothing.
  void SetBitsPass(const GPaletteTable* palette, ImageDrawing& drawing) const;

  GCheetahContext& context_;
  GCheetahSentState& sent_;
  GCheetahPatternTiles& tiles_;
  bool dashedPen_ = false;
  // The tiles of the pattern sources selected (HeldPattern).
  std::unique_ptr<GPatternSource> penTile_;
  std::unique_ptr<GPatternSource> brushTile_;
};
