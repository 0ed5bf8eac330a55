// The faces of the host's page text: the concrete font classes a print side
// supplies, over the TrueType files of the system. A page names a font
// ("Arial", "Times New Roman"); the host draws it with the Liberation or
// DejaVu file that stands for that name. HostFontFace keeps the file's
// bytes, a TrueType reader over them (for the generators' outline
// downloads) and a FreeType face at the face's size (glyph images and
// outlines for the bitmap and Type 1 paths); HostFaceHandle is the handle
// graphics hold. Stored, a face carries its file's path and opens the file
// again when read back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/GFontFace.h"
#include "graphics/GFontFaceHandle.h"

class GByteBuffer;
class GTTFontReader;
struct FT_FaceRec_;

namespace qvhost {

constexpr RWClassID HostFontFaceClassId = 1985;
constexpr RWClassID HostFaceHandleClassId = 1986;

// The font file that draws the named font: Liberation Serif for Times and
// serif names, Liberation Mono for Courier and mono names, Liberation Sans
// for the rest, each with its DejaVu relative where Liberation is missing
// or damaged, and DejaVu's own files for DejaVu names. A bold or italic
// font takes the family's bold, italic or bold italic file, else (bold
// italic) its bold or its italic file, else the regular one: a face draws
// the style its file lacks into the glyphs (MakeHostFace). A file serves when it reads, its glyph offsets place every
// glyph and FreeType opens it; the files are looked for under the folder
// QVHOST_FONTS names, else /usr/share/fonts/truetype. Empty when none
// serves.
std::string HostFontFile(const std::string& name, bool bold = false, bool italic = false);

// A face a page text's character can be drawn in: a font name that
// HostFontFile takes to the file, and the file.
struct HostGlyphFace {
  std::string name;
  std::string path;
};

// The faces a text in the named font draws its characters in, in the order
// they are tried: the named font's own file, then the files that stand for
// its family (Liberation's, then its DejaVu relative: the order in which a
// damaged file gives way), then the other families' (sans, serif, mono,
// each in the same order); each file once, only files that serve. A
// character is drawn in the first that has a glyph for it. Empty when no
// file serves the named font.
std::vector<HostGlyphFace> HostGlyphFaces(const std::string& name);

// Whether the font file maps the character to a glyph of its own, not to
// the missing-glyph glyph. None has a glyph beyond U+FFFF: page texts reach
// the faces and the printer languages as 16-bit codes, such a character as
// one code that prints the missing-glyph shape.
bool HostFontHasGlyph(const std::string& path, uint32_t code);

// The judgement of a font file's bytes that HostFontServes and
// HostFontHasGlyph give a file: whether it serves (its glyph offsets,
// headers and metrics sound, FreeType opens it, the glyphs of its letters
// and digits load as outlines within their boxes with advances and
// bearings that place them), and whether it has a sound glyph of its own
// for a character (mapped, and loading as that glyph must).
class HostFontCheck {
 public:
  explicit HostFontCheck(std::shared_ptr<const std::vector<uint8_t>> file);
  ~HostFontCheck();
  HostFontCheck(const HostFontCheck&) = delete;
  HostFontCheck& operator=(const HostFontCheck&) = delete;
  bool Serves() const;
  // False for every character of a file that does not serve.
  bool HasGlyph(uint32_t code);

 private:
  struct Open;
  std::unique_ptr<Open> open_;
};

// The glyph's outline, loaded unscaled from the FreeType face, in the
// outline layout the generators read (little-endian, font units: the
// advance record, then each contour with its lines and quadratic splines).
// Empty when the glyph has no outline.
std::vector<uint8_t> FreeTypeGlyphOutline(FT_FaceRec_* face, uint32_t glyph);

class HostFontFace : public GFontFace {
 public:
  // The factory's face, restored afterwards.
  HostFontFace();
  // The face of the file's bytes at metrics.height pixels; the path is
  // what a stored copy keeps.
  HostFontFace(const GFontMetrics& metrics, const GFontDownloadExtras& extras, const std::string& path,
               std::shared_ptr<const std::vector<uint8_t>> file);
  // Shares the other's opened file.
  HostFontFace(const HostFontFace& other);
  ~HostFontFace() override;

  static RWClassID StaticClassId() { return HostFontFaceClassId; }
  static uint32_t ClassVersion() { return 1; }
  QV_PERSISTENT_KIND(HostFontFace);
  // Stored body after the face's: version 1, the font file's path.
  RW_STORED_MEMBERS();

  // Outlines only: the generators download the TrueType data, or glyph
  // images and outlines made from it.
  int32_t GetFaceKind() const override { return 2; }
  // The font's data is all at hand: nothing to prepare or fetch.
  int DownloadCharacter(uint16_t, int32_t) override { return 1; }
  int PrepareFace(int32_t, int32_t) override { return 1; }
  int PrepareCharacters(const GTextString*, int32_t) override { return 1; }

  // The reader over the file (opened again after a restore); null when the
  // file cannot be read.
  GTTFontReader* Reader();
  // The 1-bit image of a Unicode character at the face's height (rows
  // padded to 32 bits); box: x origin, y origin (above the baseline), width,
  // height. Its size, 0 for a character without an image.
  uint32_t GlyphBitmap(uint16_t code, int16_t box[4], GByteBuffer** out);
  // The glyph's outline in font units in the handle's outline layout.
  uint32_t GlyphOutline(uint16_t glyphOrCode, bool byGlyphIndex, GByteBuffer** out);
  // The advance of the character in font units, and the font's units per em.
  uint32_t AdvanceUnits(uint32_t code);
  uint32_t UnitsPerEm();

  const std::string& Path() const { return path_; }

  struct OpenFile;

 private:
  bool Open();

  std::string path_;
  std::shared_ptr<OpenFile> open_;
};

class HostFaceHandle : public GFontFaceHandle {
 public:
  HostFaceHandle() = default;
  HostFaceHandle(HostFontFace* face, uint32_t instance) : GFontFaceHandle(face, instance) {}
  HostFaceHandle(const HostFaceHandle&) = default;

  static RWClassID StaticClassId() { return HostFaceHandleClassId; }
  QV_PERSISTENT_KIND(HostFaceHandle);

  int32_t GetFaceKind() const override;
  uint32_t GetGlyphBitmap(uint16_t code, int32_t value, int16_t box[4], GByteBuffer** out) override;
  GTTFontReader* GetTrueTypeReader(uint32_t* source) const override;
  uint32_t GetGlyphOutline(uint16_t glyphOrCode, int byGlyphIndex, GByteBuffer** out) override;

  HostFontFace* HostFace() const;
};

// A handle on a new face for the named font at the size in points, at the
// resolutions in dots per inch, of the print-side instance with the given
// key, its glyphs turned by the angle (degrees, counter-clockwise), bold
// and italic when asked: drawn from the family's file of that style
// (HostFontFile), or from a file lacking the style with the style drawn
// into every glyph (its strokes widened, its glyphs leaned), so that every
// printer language prints the style alike; null when no font file can be
// read.
HostFaceHandle* MakeHostFace(const std::string& name, double points, int32_t xResolution, int32_t yResolution,
                             uint32_t instance, double angleDegrees = 0, bool bold = false, bool italic = false);

// The same for a font file's bytes at hand, which a stored face names by
// the path.
HostFaceHandle* MakeHostFaceOfFile(const std::string& name, const std::string& path,
                                   std::shared_ptr<const std::vector<uint8_t>> file, double points,
                                   int32_t xResolution, int32_t yResolution, uint32_t instance,
                                   double angleDegrees = 0, bool bold = false, bool italic = false);

// The classes in the persistence factory (stored pages name them).
void RegisterHostFaceClasses();
void UnregisterHostFaceClasses();

}  // namespace qvhost
