// GPostScriptDrawingState: the drawing state of a PostScript page as the
// standard procset takes it: the pen (width, dashes, colour or pattern),
// the brush (colour or pattern, or none), line caps, joins and the miter
// limit, the fill rule, the clip to the page or to rectangles, and the
// raster operation. Colours go out as RGB in a colour job, else as the
// job's grays. It is the only part that holds the sent state
// (GPostScriptSentState): it notes there the brush, fill rule and raster
// operation in force, and the drawers ask it what the job's fonts and
// glyph mappings are and call its verbs to note what they wrote. It writes
// through the context's output and has patterns defined by the raster part
// (GPostScriptPatternTiles, the raster part handed to it only as that);
// paints of a pen or brush dispatch themselves to the base's painter.
#pragma once

#include <cstdint>

#include "pdl/GImageRasterOperation.h"
#include "pdl/GSentMemory.h"
#include "pdl/postscript/GPostScriptSentState.h"

class GAttribute;
class GBrush;
class GCap;
class GClip;
class GClipToPage;
class GClipToRectangle;
class GClipToSingleRectangle;
class GColorPaint;
class GDashedPen;
class GFillMode;
class GJoint;
class GMiterJoint;
class GNoBrush;
class GNoPen;
class GPaint;
class GPen;
class GRasterOperation;
class PSLIB;
class PSLIBDraw;
struct GPostScriptContext;
struct GRect;

// The patterns of pattern paints. The raster part defines them (it writes
// a pattern as an image, a floor above the drawing state) and the drawing
// state asks for a paint's pattern as it selects the paint.
class GPostScriptPatternTiles {
 public:
  // 1 when the paint's pattern was written (kind 1 brush, 2 pen), 0 when
  // it cannot be.
  virtual int32_t DefinePattern(GPaint* pattern, int32_t kind) = 0;

 protected:
  ~GPostScriptPatternTiles() = default;
};

class GPostScriptDrawingState {
 public:
  GPostScriptDrawingState(GPostScriptContext& context, GPostScriptSentState& sent, GPostScriptPatternTiles& tiles)
      : context_(context), sent_(sent), tiles_(tiles) {}

  // Each clears the attribute's changed mark (where it has one) and starts
  // driver drawing; a refused write stays latched in the output for the
  // generator to answer.
  void SetBrush(GBrush* brush);
  void SetNoBrush(GNoBrush* brush);
  void SetBrushColor(GColorPaint* paint);
  void SetBrushPattern(GPaint* pattern);
  void SetPen(GPen* pen);
  void SetNoPen(GNoPen* pen);
  void SetDashedPen(GDashedPen* pen);
  void SetPenColor(GColorPaint* paint);
  void SetPenPattern(GPaint* pattern);
  void SetLineCap(GCap* cap);
  void SetLineJoin(GJoint* joint);
  void SetMiterJoin(GMiterJoint* joint);
  void SetFillMode(GFillMode* fillMode);
  void ClipToPage(GClipToPage* clip);
  void ClipToRectangles(GClipToRectangle* clip);
  void ClipToRectangle(GClipToSingleRectangle* clip);
  void SetRasterOperation(GRasterOperation* operation);

  // The rule ("U") when the clip has one; the region kind (0 or 1).
  int32_t WriteClipRule(GClip* clip);
  // Puts the operation (a whole extended code) in force in the procset.
  void WriteRasterOperation(uint16_t code);
  // The raster operation in force with the brush it may paint.
  GImageRasterOperation OperationInForce() const;
  // Whether an extended code is in force (not the procset's own, nor one
  // raw data may have changed).
  bool ExtendedOperationInForce() const {
    return sent_.rasterOperation != GPostScriptSentState::kUnknownOperation && (sent_.rasterOperation >> 8) != 0;
  }
  // Paints the path under way ("P") as the operation in force asks of its
  // pen and its brush.
  void WritePaint();
  // Whether the operation in force changes what a shape's pen or brush
  // prints, and what each prints (pen first).
  bool ShapePaints(GImageRasterOperation::Paint paints[2]) const;
  // A colour's gray byte by the job's gray conversion.
  uint8_t GrayOf(uint8_t red, uint8_t green, uint8_t blue) const;
  // A page's start: the procset's fill rule and raster operation back to
  // its own, written in a job the generator frames (write) where the page
  // before left them otherwise, only noted in one the application frames.
  void StartPage(bool write);
  // The record forgets what the printer forgets at the point, as the sent
  // memory makes it at its own points.
  void ForgetSent(GSentMemory::Point point) { sent_.Forget(point); }

  // ---- The job's fonts (the flags are GPostScriptFonts') ----
  int32_t FontProcSets() const { return sent_.fontProcSets; }
  void NoteFontProcSets(int32_t which) { sent_.fontProcSets |= which; }
  // The first page of a job: the font procsets are written again.
  void ForgetFontProcSets() { sent_.fontProcSets = 0; }
  // The table of the sub-fonts downloaded, made when missing.
  void EnsureSubFonts() { sent_.subFonts.Ensure(); }
  bool SubFontDefined(int32_t font, int32_t subFont) const { return sent_.subFonts.IsDefined(font, subFont); }
  void NoteSubFontDefined(int32_t font, int32_t subFont) { sent_.subFonts.MarkDefined(font, subFont); }
  // A sub-font whose definition was refused: a text leaves its codes out.
  bool SubFontRefused(int32_t font, int32_t subFont) const { return sent_.subFonts.IsRefused(font, subFont); }
  void NoteSubFontRefused(int32_t font, int32_t subFont) { sent_.subFonts.MarkRefused(font, subFont); }
  // The font was deleted: none of its sub-fonts is defined.
  void ForgetSubFonts(int32_t font) { sent_.subFonts.ClearFont(font); }
  // The job's end: the printer forgets the job's fonts.
  void ForgetFonts() { sent_.ForgetFonts(); }

  // ---- Glyph mappings ----
  // The mapping printer fonts are re-encoded with on the page (-1 none).
  int32_t GlyphMapping() const { return sent_.glyphMapping; }
  // Puts the mapping in force; false when it already is.
  bool SelectGlyphMapping(int32_t mapping);
  // Whether the job wrote the mapping's definition (each goes once a job).
  bool GlyphMappingDefined(uint32_t mapping) const { return sent_.glyphMappings.Contains(mapping) != 0; }
  void NoteGlyphMappingDefined(uint32_t mapping) { sent_.glyphMappings.Add(mapping); }
  // The download state went with a copy's assignment: no mapping defined.
  void ForgetGlyphMappingsDefined() { sent_.glyphMappings.Clear(); }

 private:
  void WriteRectangleOperands(const GRect& r);
  void WritePenWidthAndPaint(GPen* pen);
  PSLIB& W() const;
  PSLIBDraw& D() const;

  GPostScriptContext& context_;
  GPostScriptSentState& sent_;
  GPostScriptPatternTiles& tiles_;
};
