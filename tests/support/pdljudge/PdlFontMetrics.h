// The glyph metrics the in-process judge lays texts out by, read from the
// font file with FreeType rather than the print path's own TrueType
// reader: whether a face has a character, its advance and its left side
// bearing (from the horizontal metrics table) in font units, and the
// face's units per em. One FreeType face a file, kept for the process.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace qvtest {

class PdlFontMetrics {
 public:
  struct Glyph {
    bool known = false;
    double advance = 0, bearing = 0, unitsPerEm = 0;
  };

  // The character's metrics in the file (false `known` when the file or
  // the character cannot be had).
  static Glyph Of(const std::string& path, char16_t code) {
    Glyph glyph;
    std::lock_guard<std::mutex> hold(Lock());
    FT_Face face = FaceOf(path);
    if (face == nullptr || face->units_per_EM == 0) return glyph;
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0) return glyph;
    // The advance and the left side bearing as the horizontal metrics
    // table states them: where the outline starts, without loading the
    // outline (a damaged face's outlines may not load, its metrics do).
    FT_Short bearing = 0;
    FT_UShort advance = 0;
    if (!HorizontalMetrics(face, index, bearing, advance)) return glyph;
    glyph.known = true;
    glyph.advance = advance;
    glyph.bearing = bearing;
    glyph.unitsPerEm = face->units_per_EM;
    return glyph;
  }
  // Whether the file's face has a glyph for the character.
  static bool Has(const std::string& path, char16_t code) {
    std::lock_guard<std::mutex> hold(Lock());
    FT_Face face = FaceOf(path);
    return face != nullptr && FT_Get_Char_Index(face, code) != 0;
  }

 private:
  static std::mutex& Lock() {
    static std::mutex lock;
    return lock;
  }
  static FT_Face FaceOf(const std::string& path) {
    static FT_Library library = nullptr;
    static std::map<std::string, FT_Face> faces;
    if (library == nullptr && FT_Init_FreeType(&library) != 0) return nullptr;
    auto found = faces.find(path);
    if (found != faces.end()) return found->second;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) face = nullptr;
    if (face != nullptr) FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    faces[path] = face;
    return face;
  }
  // The glyph's entry of the horizontal metrics table ("hmtx"), read from
  // the file's table with FreeType's table loader.
  static bool HorizontalMetrics(FT_Face face, FT_UInt index, FT_Short& bearing, FT_UShort& advance) {
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, FT_MAKE_TAG('h', 'm', 't', 'x'), 0, nullptr, &length) != 0) return false;
    auto* header = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (header == nullptr || header->number_Of_HMetrics == 0) return false;
    const FT_ULong longs = header->number_Of_HMetrics;
    const FT_ULong at = index < longs ? index * 4 + 2 : longs * 4 + (index - longs) * 2;
    unsigned char two[2];
    FT_ULong size = 2;
    if (at + 2 > length || FT_Load_Sfnt_Table(face, FT_MAKE_TAG('h', 'm', 't', 'x'), static_cast<FT_Long>(at), two, &size) != 0)
      return false;
    bearing = static_cast<FT_Short>(two[0] << 8 | two[1]);
    const FT_ULong advanceAt = (index < longs ? index : longs - 1) * 4;
    if (FT_Load_Sfnt_Table(face, FT_MAKE_TAG('h', 'm', 't', 'x'), static_cast<FT_Long>(advanceAt), two, &size) != 0)
      return false;
    advance = static_cast<FT_UShort>(two[0] << 8 | two[1]);
    return true;
  }
};

}  // namespace qvtest
