// GPostScriptText: the text of a PostScript page. For each text graphic
// the font that prints it (a printer font re-encoded for the text's code
// page, or the face downloaded through the fonts part), the font selection
// and the string shows at the graphic's position with its advances, one
// pass per sub-font. Also the font and text queries the print path asks
// before it builds text. It writes through the context's output, places
// the shows through the paths, reads the device fonts and the download
// cache of the generator base, and asks the drawing state which glyph
// mapping is in force and defined, noting there those it writes.
#pragma once

#include <cstdint>
#include <vector>

#include "model/GShortPoint.h"

class GDeviceFontDescription;
class GDeviceFontList;
class GDownloadHandle;
class GFontFace;
class GFontFaceHandle;
class GGraphic;
struct GFontMetrics;
class GPostScriptDrawingState;
class GPostScriptFonts;
class GPostScriptPaths;
struct GPostScriptContext;

class GPostScriptText {
 public:
  GPostScriptText(GPostScriptContext& context, GPostScriptDrawingState& drawing, GPostScriptPaths& paths,
                  GPostScriptFonts& fonts)
      : context_(context), drawing_(drawing), paths_(paths), fonts_(fonts) {}

  // The text in a printer font re-encoded for its code page, or in a font
  // downloaded as Type 3, Type 1 or Type 42; a refused write stays latched
  // in the output for the generator to answer.
  void DrawText(GGraphic* graphic);
  // 128 for double-byte faces and vertical faces with outlines; else 16
  // with outlines, then 32 with bitmaps (8 when a printer font matches),
  // 4 without.
  int32_t QueryFontHandling(GFontFace* face);
  int32_t QueryTextHandling(const GFontMetrics* metrics, int32_t kind, int32_t selector, const char** outText,
                            GDeviceFontDescription** outDescription);
  // The first description of the device-font lists that serves the
  // metrics (weight, style, encoding, name; size and scale for bitmaps).
  GDeviceFontDescription* FindPrinterFont(const GFontMetrics& metrics, GDeviceFontList** list = nullptr) const;
  static bool MatchesPrinterFont(const GDeviceFontDescription& description, const GFontMetrics& metrics);
  // The mapping that re-encodes printer fonts for the encoding, once a job.
  void WriteGlyphMapping(int32_t encoding);

 private:
  // One pass of a text in sub-fonts: the codes of one sub-font not yet
  // shown (their low bytes), each with its advance taking in the codes of
  // other sub-fonts that follow it; the first code of another sub-font
  // (the count when none) and the point it starts at.
  struct SubFontPass {
    std::vector<uint8_t> bytes;
    std::vector<int16_t> xs;
    std::vector<int16_t> ys;
    uint32_t next = 0;
    int64_t nextX = 0;
    int64_t nextY = 0;
  };
  // The pass of the sub-font of codes[start], from the point at; marks its
  // codes shown.
  static SubFontPass CollectSubFontPass(const uint16_t* codes, uint32_t count, uint32_t start, GShortPoint at,
                                        const int16_t* xAdvances, const int16_t* yAdvances, std::vector<bool>& shown);
  // The text in a printer font re-encoded for its code page: one byte a
  // code, or converted to the first code page of the font that takes every
  // character (nothing when none does).
  void ShowInPrinterFont(GFontFaceHandle* face, GDownloadHandle* record, int32_t e,
                         const std::vector<uint16_t>& codes, int32_t bytesPerCode, GShortPoint position,
                         const int16_t* xAdvances, const int16_t* yAdvances);
  GDownloadHandle* FindDownloadRecord(GFontFaceHandle* face, int32_t encoding);
  GDownloadHandle* CreatePrinterFontRecord(GFontFaceHandle* face);
  void SelectTextFont(GFontFaceHandle* face, GDownloadHandle* record, int32_t encoding, int32_t subFont);
  void ShowTextRuns(GFontFaceHandle* face, GDownloadHandle* record, int32_t encoding, GShortPoint position,
                    const uint16_t* codes, uint32_t count, int32_t bytesPerCode, const int16_t* xAdvances,
                    const int16_t* yAdvances);

  GPostScriptContext& context_;
  GPostScriptDrawingState& drawing_;
  GPostScriptPaths& paths_;
  GPostScriptFonts& fonts_;
};
