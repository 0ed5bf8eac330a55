// GPostScriptFonts: the fonts a PostScript job downloads: the records of
// downloaded fonts and their numbering, Type 3 fonts of 1-bit glyph images
// for faces with bitmaps only, Type 1 fonts synthesised from outlines, and
// Type 42 fonts that carry a TrueType face's own tables, each defined in
// sub-fonts of 256 codes (the high byte of a 16-bit code) and sent glyph by
// glyph the first time a text needs them; the font procsets they need, an
// explicit download of a whole face, and the lines that delete a font the
// cache releases. It writes through the context's output, notes the
// sub-fonts and font procsets written through the drawing state's verbs,
// and keeps its records in the generator base's download cache and memory
// budget.
#pragma once

#include <cstdint>
#include <string>

#include "rw/RWCString.h"

class GDownloadFace;
class GDownloadHandle;
class GFontFaceHandle;
class GTTFontReader;
class PSLIB;
struct PsType42Face;
class GPostScriptDrawingState;
struct GPostScriptContext;

class GPostScriptFonts {
 public:
  GPostScriptFonts(GPostScriptContext& context, GPostScriptDrawingState& drawing)
      : context_(context), drawing_(drawing) {}

  // Explicit download: a bitmap face as Type 3 sub-font 0 with all 256
  // codes, an outline face as a complete Type 42 sub-font 0; a refused
  // write stays latched in the output for the generator to answer.
  void DownloadFace(GDownloadFace* command);
  // The font number of a downloaded font: the leading digits of its name.
  static int32_t FontNumberOf(const RWCString& name);
  // The glyph encoding of a downloaded font for a text encoding: 2 for
  // glyph indices and double-byte texts, else the text's.
  static int32_t MapGlyphEncoding(int32_t encoding);
  // Writes the lines that replace each defined sub-font of the font (so
  // the printer can reclaim it) and forgets them.
  void DeleteDownloadedFont(int32_t font, int32_t kind);

  // The download cache, glyph-code allocator and sub-font table, made when
  // missing.
  void EnsureDownloadState();
  // A new record of the face in the cache, its copy attached to the face.
  GDownloadHandle* NewRecord(GFontFaceHandle* face, const RWCString& name, int32_t kind, int32_t glyphEncoding);
  // A new record for a face no printer font serves: Type 42 or Type 1 for
  // outlines, Type 3 for bitmaps; null for a face with neither.
  GDownloadHandle* ChooseFontFormat(GFontFaceHandle* face, int32_t glyphEncoding);
  // The glyphs of the codes not yet sent (text: the codes as the face
  // knows them), each sub-font defined before its first glyph.
  void AddBitmapGlyphs(GFontFaceHandle* face, GDownloadHandle* record, const uint16_t* text, const uint16_t* codes,
                       uint32_t count);
  void AddType1Glyphs(GFontFaceHandle* face, GDownloadHandle* record, const uint16_t* text, const uint16_t* codes,
                      uint32_t count, int32_t encoding);
  void AddType42Glyphs(GFontFaceHandle* face, GDownloadHandle* record, const uint16_t* codes, uint32_t count,
                       int32_t encoding);
  // The Type 3 and Type 42 procsets (and with mappings, the six glyph
  // mappings) inside the standard procset's dictionary, once a job: for
  // PostScript of the application's own that downloads fonts.
  void WriteFontProcSetsInStandardDictionary(bool withMappings);

  // Type 1 pieces: a charstring number (1, 2 or 5 bytes); the format's
  // encryption with a key (eexec 55665, charstrings 4330); the plain
  // charstring of a glyph outline (the face's outline layout), false for
  // an empty or damaged one.
  static std::string EncodeCharstringNumber(int32_t value);
  static std::string Type1Encrypt(const std::string& plain, uint16_t key);
  static bool BuildCharstring(const uint8_t* outline, uint32_t size, std::string& plain);

 private:
  int32_t WriteFontProcSet(int32_t which);
  // Releases the least recently used fonts until the bytes are available
  // or nothing more can be released.
  void FreeSpace(uint32_t need);
  void DefineBitmapSubFont(GFontFaceHandle* face, GDownloadHandle* record, int32_t subFont);
  // One glyph's AddImg (std: AddImgStd) entry and its rows; the bytes
  // written.
  uint32_t WriteBitmapGlyph(GFontFaceHandle* face, int32_t font, uint16_t lookup, uint16_t code, int32_t subFont,
                            bool standard);
  void DefineType1SubFont(GFontFaceHandle* face, GDownloadHandle* record, int32_t subFont);
  // The eexec section: "currentfile eexec", the encrypted text in lines of
  // 64 digits, 512 zeros and "cleartomark".
  void WriteEexecSection(const std::string& plain, bool withHeader);
  bool DefineType42SubFont(GFontFaceHandle* face, GDownloadHandle* record, int32_t subFont, bool explicitDownload);
  // Its strings (the bytes the printer keeps answered) and its dictionary.
  uint32_t WriteType42Strings(GTTFontReader* reader, uint32_t source, int32_t f, int32_t subFont,
                              const PsType42Face& map, bool explicitDownload);
  void WriteType42Font(int32_t f, int32_t subFont, const PsType42Face& map);
  PSLIB& W() const;

  GPostScriptContext& context_;
  GPostScriptDrawingState& drawing_;
};
