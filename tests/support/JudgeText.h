// How far a run of a page file's text reaches along its baseline, as the
// host lays it out: each character one of its advances after the last, in
// the first of the faces the host draws the named font's characters in
// (qvhost::HostGlyphFaces: the system font that stands for the name, then
// the others in order) that has a glyph for it, six tenths of the size
// apart where no font file can be read. The judge measures each text so,
// to know where its glyphs lie: a band of a text that ends where its last
// glyph ends leaves the glyphs of another text beside it on the same line
// to that text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvtest {

class JudgeText {
 public:
  // The code points of a UTF-8 text (a malformed byte stands for itself).
  static std::vector<uint32_t> CodePoints(const std::string& utf8);
  // The advance of the UTF-8 text at `size` points, in points.
  static double Advance(const std::string& font, const std::string& utf8, double size);
  // Whether the font that draws `font` has a glyph of its own for every
  // character of the text (none drawn in another face).
  static bool Covers(const std::string& font, const std::string& utf8);
  // The font file that draws the character of a text in `font`: the first
  // of the host's faces for the font that has a glyph for it, else the
  // font's own; empty when no file serves the font.
  static std::string FaceFile(const std::string& font, uint32_t code);
};

}  // namespace qvtest
