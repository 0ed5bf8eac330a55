// GCheetahText: the text of a PCL XL page. For each text graphic the font
// that prints it (a printer-resident font that stands in for the face, or
// the face downloaded through the fonts part), the text in that font's
// encoding, the font and character attributes written only where they
// differ from the font the sent state says is selected, and the text with
// its advances. Also the font and text queries the print path asks before
// it builds text. It writes through the context's output, reads the device
// fonts and the download cache of the generator base, and notes the font
// selected in the sent state.
#pragma once

#include <cstdint>

#include "model/GShortPoint.h"
#include "pdl/pclxl/GCheetahSentState.h"
#include "rw/RWCString.h"

class GDeviceFontDescription;
class GDownloadHandle;
class GFontFace;
class GFontFaceHandle;
class GGraphic;
class GScaledFont;
class GTextEscapements;
class GTextString;
struct GCheetahContext;
struct GFontMetrics;
struct XLStream;

class GCheetahText {
 public:
  using FontSelection = GCheetahSentState::FontSelection;

  explicit GCheetahText(GCheetahContext& context) : context_(context) {}

  // The font a face's text needs, its characters sent, the font selected
  // and the text written at the graphic's position with its advances; the
  // write status, taken.
  int16_t DrawText(GGraphic* graphic);
  // RemoveFont; the font selected, when it is the one removed, is selected
  // again by the next text. The write status stays for the operation that
  // runs.
  int16_t RemoveDownloadedFont(const RWCString& fontName);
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
  void SelectDeviceFont(GFontFaceHandle* face, const GDeviceFontDescription* description, int32_t encoding);
  void SelectTrueTypeFont(GFontFaceHandle* face, int32_t glyphEncoding);
  void SelectBitmapFont(GScaledFont& face, int32_t glyphEncoding);
  // Writes what differs from the font selected, and takes it.
  void ApplyFontSelection(const FontSelection& selection);
  void WriteText(GShortPoint position, const GTextString& text, const GTextEscapements* escapements);
  XLStream* S() const;

  GCheetahContext& context_;
};
