// GCheetahFonts: the fonts a PCL XL job downloads: a face's outlines as a
// TrueType soft font or its glyph images as a bitmap soft font, each with
// its header, its characters sent once per download, the downloaded-font
// cache and glyph-code allocator, and the printer's font memory (fonts used
// longest ago leave the printer when it runs short). It writes through the
// context's output and keeps its records in the generator base's download
// cache and memory budget.
#pragma once

#include <cstdint>

#include "rw/RWCString.h"

class GCheetahDownloadHandle;
class GDownloadHandle;
class GFontFaceHandle;
class GScaledFont;
class GTextString;
struct GCheetahContext;
struct XLStream;

class GCheetahFonts {
 public:
  explicit GCheetahFonts(GCheetahContext& context) : context_(context) {}

  // The PCL symbol set of a text encoding, and the glyph encoding a face
  // is downloaded in for a text of the encoding.
  static uint16_t GetSymbolSet(int32_t encoding);
  static int32_t GetDownloadEncoding(int32_t encoding);

  // New, empty downloaded-font cache and glyph-code allocator; the memory
  // the fonts held is given back.
  void NewDownloadState();
  // A new record for the face (TrueType when it has outlines, else bitmaps)
  // with its header sent, in the cache and attached to the face; null when
  // the face has neither.
  GDownloadHandle* DownloadFont(GFontFaceHandle* face, int32_t glyphEncoding, int32_t textEncoding);
  // The characters of the text not yet sent (sent: the text in the font's
  // glyph encoding).
  void DownloadTrueTypeChars(GFontFaceHandle* face, const GTextString& source, const GTextString& sent);
  void DownloadBitmapChars(GScaledFont& face, const GTextString& source, const GTextString& sent);
  // The page's scale (1.0 for a missing or zero factor), which bitmaps of
  // a face that asks for it are scaled by.
  void GetPageScale(float* x, float* y);
  // Header data in ReadFontHeader pieces of at most 65535 bytes, padded to
  // a multiple of 4 when asked.
  void WriteFontHeaderData(const uint8_t* bytes, uint32_t length, bool pad);

 private:
  void DownloadBitmapHeader(GScaledFont& face);
  // 1 when the header was written; 0 when the face lacks what it needs.
  int DownloadTrueTypeHeader(GFontFaceHandle* face, int32_t textEncoding);
  // The header's segments after the font's tables, the end segment last;
  // the bytes of those before it.
  uint32_t WriteTrueTypeSegments(int32_t faceEncoding, int32_t glyphEncoding, int32_t textEncoding, bool vertical,
                                 int16_t descender);
  void DownloadInitialGlyphs(GFontFaceHandle* face);
  // One glyph (and the components of a composite not yet sent) as
  // characters; the bytes written.
  uint32_t DownloadGlyph(GFontFaceHandle* face, GCheetahDownloadHandle* record, uint16_t glyph, uint16_t code,
                         int depth = 0);
  // Releases the least recently used fonts until bytes are available or
  // nothing more can be released.
  void MakeRoom(uint32_t bytes);
  // The font counter in decimal, the kind ("TT" or "BM") and the face's
  // name; the counter moves on.
  RWCString NextFontName(const char* kind, const RWCString& faceName);
  XLStream* S() const;

  GCheetahContext& context_;
};
