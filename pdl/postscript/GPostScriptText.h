// GPostScriptText: the text of a PostScript page. For each text graphic
// the font that prints it (a printer font re-encoded for the text's code
// page, or the face downloaded through the fonts part), the font selection
// and the string shows at the graphic's position with its advances, one
// pass per sub-font. Also the font and text queries the print path asks
// before it builds text. It writes through the context's output, places
// the shows through the paths, reads the device fonts and the download
// cache of the generator base, and notes the glyph mapping written in the
// sent state.
#pragma once

#include <cstdint>

#include "model/GShortPoint.h"

class GDeviceFontDescription;
class GDeviceFontList;
class GDownloadHandle;
class GFontFace;
class GFontFaceHandle;
class GGraphic;
struct GFontMetrics;
struct GPostScriptContext;

class GPostScriptText {
 public:
  explicit GPostScriptText(GPostScriptContext& context) : context_(context) {}

  // The text in a printer font re-encoded for its code page, or in a font
  // downloaded as Type 3, Type 1 or Type 42; the sink status, taken.
  int16_t DrawText(GGraphic* graphic);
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
  GDownloadHandle* FindDownloadRecord(GFontFaceHandle* face, int32_t encoding);
  GDownloadHandle* CreatePrinterFontRecord(GFontFaceHandle* face);
  void SelectTextFont(GFontFaceHandle* face, GDownloadHandle* record, int32_t encoding, int32_t subFont);
  void ShowTextRuns(GFontFaceHandle* face, GDownloadHandle* record, int32_t encoding, GShortPoint position,
                    const uint16_t* codes, uint32_t count, int32_t bytesPerCode, const int16_t* xAdvances,
                    const int16_t* yAdvances);

  GPostScriptContext& context_;
};
