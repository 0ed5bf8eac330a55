// GPcl5eFonts: the fonts of a PCL 5e job: printer-resident fonts matched
// against a face and selected by the command text their description
// carries (with a GL/2 form for labels); TrueType and bitmap soft fonts
// downloaded (headers, 256-code blocks, characters sent once per font) and
// selected by id, with bold and italic simulated by the printer; the text
// path and direction; the download records in the generator base's cache
// and the printer's font memory (soft fonts used longest ago are deleted
// when it runs short). It writes through the context's output, asks the
// drawing state the font in force, tells it the font it selected and switches
// modes through its mode part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rw/RWCString.h"

class GDeviceFontDescription;
class GDeviceFontList;
class GFontFaceHandle;
class GPcl5eDownloadHandle;
class GPcl5eDrawingState;
class GScaledFont;
class GTextString;
struct GFontMetrics;
class GPcl5eBase;
struct GPcl5eContext;

class GPcl5eFonts {
 public:
  // The longest font header that one header command carries.
  static constexpr uint32_t kMaxFontHeader = 32767;

  GPcl5eFonts(GPcl5eContext& context, GPcl5eBase& base, GPcl5eDrawingState& drawing)
      : context_(context), base_(base), drawing_(drawing) {}

  // The 16-bit symbol-set code of a text encoding (number x 32 + letter -
  // 64), 0 for an encoding without one.
  static uint16_t SymbolSetForEncoding(int32_t encoding);
  // Whether the printer font serves the face's metrics.
  static bool MatchesPrinterFont(const GDeviceFontDescription& font, const GFontMetrics& metrics);
  // The GL/2 font definition ("SD...") of a PCL font selection text.
  static RWCString ToLabelFontDefinition(const char* text, size_t length);
  // The byte that makes the bytes sum to 0 modulo 256.
  static uint8_t ComputeChecksum(const uint8_t* bytes, size_t count);

  // ---- Printer fonts ----
  // The first printer font of the device-font lists that serves the
  // metrics (and its list), or null.
  GDeviceFontDescription* FindPrinterFont(const GFontMetrics& metrics, GDeviceFontList** list) const;
  GPcl5eDownloadHandle* CreatePrinterFontRecord(GFontFaceHandle* face);
  int32_t PrinterEncodingOf(const GDeviceFontDescription& font, GFontFaceHandle* face, int32_t encoding) const;
  // The printer font for PCL text, or for a GL/2 label (forLabel).
  void SelectPrinterFont(GFontFaceHandle* face, const GDeviceFontDescription& font, int32_t encoding, bool forLabel);
  int32_t HeightCentipoints(int32_t height) const;

  // ---- Soft fonts ----
  // A bitmap soft font when bitmapsOnly, else a TrueType one where the
  // face has outlines whose header fits one command.
  GPcl5eDownloadHandle* CreateSoftFontRecord(GFontFaceHandle* face, int32_t glyphEncoding, bool bitmapsOnly);
  void SelectTrueTypeSoftFont(GFontFaceHandle* face, GPcl5eDownloadHandle* record, int32_t glyphEncoding);
  void SelectBitmapSoftFont(GScaledFont& scaled, GPcl5eDownloadHandle* record, int32_t glyphEncoding);
  void SelectFontById(int32_t id);
  void AddTrueTypeCharacters(GFontFaceHandle* face, GPcl5eDownloadHandle* record, const GTextString& text,
                             const GTextString& codes);
  void AddBitmapCharacters(GScaledFont& scaled, GPcl5eDownloadHandle* record, const GTextString& text,
                           const GTextString& codes);
  // The soft font that holds a soft font character's code, and the code in
  // it.
  int32_t BlockFontIdOf(GPcl5eDownloadHandle* record, uint16_t code, uint16_t* inFont);
  // Takes the soft-font id in decimal (what the download record passes
  // when the cache releases a font) and deletes that soft font in the
  // printer.
  void RemoveDownloadedFont(const RWCString& fontName);

 private:
  RWCString SelectionTemplate(const GDeviceFontDescription& font) const;
  void SetSelectionCells(GFontFaceHandle* face, const GDeviceFontDescription& font, int32_t rotated);
  // Runs the selection template set up into the label buffer and writes
  // its GL/2 font definition.
  void WriteLabelFontDefinition();
  GPcl5eDownloadHandle* NewRecord(GFontFaceHandle* face, const char* kindTag, int32_t kind, int32_t glyphEncoding);
  void ReleaseUntilAvailable(uint64_t needed);
  bool BuildTrueTypeHeader(GFontFaceHandle* face, int32_t id, std::vector<uint8_t>& header, bool& tooLarge);
  // The header of the record's font (id 0), or of one of its 256-code
  // blocks (id).
  int SendTrueTypeFontHeader(GFontFaceHandle* face, GPcl5eDownloadHandle* record, int32_t id);
  // The header of the record's font, or of one of its 256-code blocks (id).
  int SendBitmapFontHeader(GScaledFont& scaled, GPcl5eDownloadHandle* record, int32_t id);
  void SendInitialTrueTypeCharacters(GFontFaceHandle* face, GPcl5eDownloadHandle* record);
  // Sends the glyph (and a composite's components, each once per font) at
  // the code; key tells the font's glyphs apart in the record (GlyphKey).
  uint32_t SendTrueTypeGlyph(GFontFaceHandle* face, GPcl5eDownloadHandle* record, uint16_t glyph, uint16_t code,
                             int depth, uint32_t key);
  uint32_t GlyphKey(uint16_t code) const;
  void DeleteSoftFont(int32_t id);

  GPcl5eContext& context_;
  GPcl5eBase& base_;
  GPcl5eDrawingState& drawing_;
};
