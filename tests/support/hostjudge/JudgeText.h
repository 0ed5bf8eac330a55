// How far a run of a page file's text reaches along its baseline: each
// character one of its advances after the last, in the first of the font
// files that stand for the named font (the font's own, then its family's,
// then the other families', as the host's documentation says) that has a
// glyph for it, six tenths of the size apart where no font file can be
// read. The files are read with FreeType here, not through the host. The
// judge measures each text so, to know where its glyphs lie: a band of a
// text that ends where its last glyph ends leaves the glyphs of another
// text beside it on the same line to that text.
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
  // of the font's files that has a glyph for it, else the font's own;
  // empty when no file serves the font.
  static std::string FaceFile(const std::string& font, uint32_t code);
};

}  // namespace qvtest
