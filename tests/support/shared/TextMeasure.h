// The width of a text as the stand-in draws dialogs: DejaVu Sans at 12
// pixels through FreeType, an accelerator "&" left out. The tests that check
// that no text is cut measure with it.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace qvtest {

class TextMeasure {
 public:
  TextMeasure() {
    if (FT_Init_FreeType(&library_) != 0) return;
    if (FT_New_Face(library_, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face_) != 0) face_ = nullptr;
    if (face_ != nullptr) FT_Set_Pixel_Sizes(face_, 0, 12);
  }
  ~TextMeasure() {
    if (face_ != nullptr) FT_Done_Face(face_);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  TextMeasure(const TextMeasure&) = delete;
  TextMeasure& operator=(const TextMeasure&) = delete;

  bool Ready() const { return face_ != nullptr; }
  int Width(const std::u16string& text) const {
    int width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'&' && i + 1 < text.size() && text[i + 1] != u'&') continue;
      if (FT_Load_Char(face_, text[i], FT_LOAD_DEFAULT) == 0) width += static_cast<int>(face_->glyph->advance.x >> 6);
    }
    return width;
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

}  // namespace qvtest
