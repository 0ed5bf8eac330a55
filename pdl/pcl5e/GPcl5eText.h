// GPcl5eText: the text of a PCL 5e page. For each text graphic the font's
// download record (a printer font, a TrueType soft font or a bitmap soft
// font, made through the fonts part), its missing characters downloaded,
// the font selected and the characters printed: as one run that the
// printer spaces itself when that is safe, otherwise character by
// character at explicit cursor positions, and as GL/2 labels for rotated
// text and for characters that the page edge or the clip cuts. Also the
// print direction, the placing of text points under the page transform,
// and the font and text queries the print path asks before it builds
// text. It writes through the context's output, asks the drawing state
// what is in force (transform, clip, font), selects paints through it and
// modes through its mode part, and fonts through the fonts part.
#pragma once

#include <cstdint>

#include "rw/RWCString.h"

class GDeviceFontDescription;
class GFontFace;
class GFontFaceHandle;
class GGraphic;
class GPcl5eDownloadHandle;
class GPcl5eDrawingState;
class GPcl5eFonts;
class GTextString;
struct GFontMetrics;
class GPcl5eBase;
struct GPcl5eContext;
struct GRect;

class GPcl5eText {
 public:
  GPcl5eText(GPcl5eContext& context, GPcl5eBase& base, GPcl5eDrawingState& drawing,
             GPcl5eFonts& fonts)
      : context_(context), base_(base), drawing_(drawing), fonts_(fonts) {}

  // A text-string graphic: its font's download record found or made, the
  // missing characters downloaded, the font selected and the characters
  // printed; a failure latched in the output.
  void DrawText(GGraphic* graphic);
  // Handling bytes: 4, 8, 20, 32, 48, 72, or 128 for a font or text this
  // generator cannot print with the printer's fonts.
  int32_t QueryFontHandling(GFontFace* face);
  int32_t QueryTextHandling(const GFontMetrics* metrics, int32_t kind, int32_t selector, const char** outText,
                            int32_t italic, int32_t weight, GDeviceFontDescription** outDescription);
  // Non-zero when the text holds an ESC character.
  static int32_t CheckEscapeText(const RWCString& text);

 private:
  // What one call of PrintText prints.
  struct TextRun;
  // A box in text points (dots from the imageable origin).
  struct TextBox {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool Meets(const TextBox& other) const {
      return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    bool Within(const TextBox& other) const {
      return left >= other.left && right <= other.right && top >= other.top && bottom <= other.bottom;
    }
  };

  GPcl5eDownloadHandle* FindFontRecord(GFontFaceHandle* face);
  // The face's download record, found or made: a printer font where the
  // printer's fonts render the text, else a soft font (bitmaps where they
  // cannot); null when none can be made.
  GPcl5eDownloadHandle* FontRecordFor(GFontFaceHandle* face, int32_t encoding);
  TextBox GlyphCell(const TextRun& run, int32_t x, int32_t y, uint32_t index) const;
  // A rectangle in the page's units placed by the page transform as text is.
  TextBox ToTextBox(const GRect& rect) const;
  // The quarter turn of the page transform (0 for any other angle).
  int TextTurn() const;
  // The text point of a page point: dots from the imageable origin, the
  // page transform's turn, scale and offset applied as the vectors' GL/2
  // scaling applies them (truncated).
  void ToTextPoint(int32_t x, int32_t y, int32_t& tx, int32_t& ty) const;
  // The PCL cursor position of a text point in the frame of the print
  // direction last sent; false when the point lies left of or above the
  // imageable area or outside the frame.
  bool ToCursor(int32_t tx, int32_t ty, int16_t& cx, int16_t& cy) const;
  // The glyph's cell at the text point (x, y) against the imageable area
  // and the clip: 0 inside, 1 cut, 2 wholly outside.
  int ClassifyGlyph(const TextRun& run, int32_t x, int32_t y, uint32_t index) const;
  // ToTextPoint, each coordinate wrapped to 16 bits as the printer's are.
  void ToShortTextPoint(int32_t x, int32_t y, int32_t& tx, int32_t& ty) const;
  void PrintText(const TextRun& run);
  // PrintText once, or with a brush of two stencils once with each
  // (GPcl5ePassCell::BrushInTwoPasses).
  void PrintInBrushPasses(const TextRun& run);
  // Whether the run's characters go one by one at their own positions
  // (else the printer spaces the run): tx is its first text point's x, c0
  // its first glyph's class, advances the escapements it has.
  bool PrintsPerCharacter(const TextRun& run, int32_t tx, int c0, uint32_t advances) const;
  // A character the page edge or the clip cuts, as a GL/2 label cut by
  // each visible piece (px, py its text point).
  void PrintCutCharacter(const TextRun& run, uint32_t index, int32_t x, int32_t y, int32_t px, int32_t py,
                         bool& directionReset);
  // The run at an angle: a GL/2 label a character.
  void PrintTurnedText(const TextRun& run, bool beyondHeader, uint32_t advances);
  void PrintLabel(const TextRun& run, uint32_t index, int32_t x, int32_t y, bool rotatedPath);
  // The label of a character the clip cuts: once in each visible piece it
  // meets, each time cut by that piece's input window.
  void PrintCutLabel(const TextRun& run, uint32_t index, int32_t x, int32_t y, const TextBox& cell, bool rotatedPath);
  // The GL/2 label of one character of a bitmap soft font selected by id.
  void WriteBitmapLabel(uint16_t code, int32_t fontId);
  void WriteTextCodes(const GTextString& text, bool transparent);

  GPcl5eContext& context_;
  GPcl5eBase& base_;
  GPcl5eDrawingState& drawing_;
  GPcl5eFonts& fonts_;
};
