// How far a run of a page file's text reaches along its baseline, as the
// host lays it out: each character one of its advances after the last, in
// the system font that draws the named font (qvhost::HostFontFile), six
// tenths of the size apart where no font file can be read. The judge
// measures each text so, to know where its glyphs lie: a band of a text
// that ends where its last glyph ends leaves the glyphs of another text
// beside it on the same line to that text.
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
  // character of the text.
  static bool Covers(const std::string& font, const std::string& utf8);
};

}  // namespace qvtest
