// GCheetahText: the text of a PCL XL page. For each text graphic the font
// that prints it (a printer-resident font that stands in for the face, or
// the face downloaded through the fonts part), the text in that font's
// encoding, the font and character attributes written only where they
// differ from the font the drawing state says is selected, and the text with
// its advances. Also the font and text queries the print path asks before
// it builds text. It writes through the context's output, reads the device
// fonts and the download cache of the generator base, has the fonts part
// download a face, and notes the font selected with the drawing state
// (SelectFont).
#pragma once

#include <cstdint>

#include "model/GShortPoint.h"
#include "pdl/pclxl/GCheetahDrawingState.h"
#include "rw/RWCString.h"

class GDeviceFontDescription;
class GDownloadHandle;
class GFontFace;
class GFontFaceHandle;
class GGraphic;
class GScaledFont;
class GTextEscapements;
class GTextString;
class GTextStringGraphic;
class GCheetahDrawingState;
class GCheetahFonts;
struct GCheetahContext;
struct GFontMetrics;
struct XLStream;

class GCheetahText {
 public:
  using FontSelection = GCheetahDrawingState::FontSelection;

  GCheetahText(GCheetahContext& context, GCheetahDrawingState& drawing, GCheetahFonts& fonts)
      : context_(context), drawing_(drawing), fonts_(fonts) {}

  // The font a face's text needs, its characters sent, the font selected
  // and the text written at the graphic's position with its advances; the
  // write status, taken.
  void DrawText(GGraphic* graphic);
  // RemoveFont; the font selected, when it is the one removed, is selected
  // again by the next text. The write status stays for the operation that
  // runs.
  void RemoveDownloadedFont(const RWCString& fontName);
  int32_t QueryFontHandling(GFontFace* face);
  int32_t QueryTextHandling(const GFontMetrics* metrics, int32_t kind, int32_t selector, const char** outText,
                            GDeviceFontDescription** outDescription);
  static int16_t LookupStyleCode(int16_t n);
  // Whether the text is a font selection command the printer takes.
  int32_t CheckEscapeText(const RWCString& text);
  // 1 when the description stands for the requested metrics.
  static int MatchDeviceFont(const GDeviceFontDescription* description, const GFontMetrics* request);

 private:
  // A new printer-font handle for the first device font that matches the
  // face, or null.
  GDownloadHandle* FindDeviceFont(GFontFaceHandle* face);
  // The font a face's text in the encoding needs: the face's record, the
  // cache's, a printer-resident font, or the face downloaded; null when
  // none can be had.
  GDownloadHandle* FontFor(GFontFaceHandle* face, int32_t encoding);
  // The text in a printer-resident font, converted to the font's symbol set
  // where it is not in one the font holds.
  void WriteInPrinterFont(GTextStringGraphic& text, GDownloadHandle& record);
  // The text in a downloaded outline or bitmap font, its characters sent
  // first.
  void WriteInDownloadedFont(GTextStringGraphic& text, GDownloadHandle& record);
  void SelectDeviceFont(GFontFaceHandle* face, const GDeviceFontDescription* description, int32_t encoding);
  void SelectTrueTypeFont(GFontFaceHandle* face, int32_t glyphEncoding);
  void SelectBitmapFont(GScaledFont& face, int32_t glyphEncoding);
  // Writes what differs from the font selected, and takes it.
  void ApplyFontSelection(const FontSelection& selection);
  void WriteText(GShortPoint position, const GTextString& text, const GTextEscapements* escapements);
  XLStream* S() const;

  GCheetahContext& context_;
  GCheetahDrawingState& drawing_;
  GCheetahFonts& fonts_;
};
