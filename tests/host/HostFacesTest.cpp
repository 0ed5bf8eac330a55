// The host's judgement of the system font files: the check that turns a
// damaged file or glyph away must take every glyph of a sound file.
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "host/HostFaces.h"

namespace {

// Every character a sound system font file maps has a glyph the host
// draws it with: the checks of outlines and metrics refuse none of them
// (a refused one would print in another face, or as a missing glyph);
// every Liberation and DejaVu file installed.
TEST(HostFaces, EveryGlyphOfASoundSystemFontServes) {
  std::vector<std::string> files;
  for (const char* folder : {"/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/truetype/dejavu"}) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
      if (entry.path().extension() == ".ttf") files.push_back(entry.path().string());
  }
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  int checked = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0);
    std::vector<unsigned long> refused;
    size_t mapped = 0;
    FT_UInt glyph = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0; c = FT_Get_Next_Char(face, c, &glyph)) {
      if (c > 0xFFFF) continue;
      ++mapped;
      if (!qvhost::HostFontHasGlyph(path, static_cast<uint32_t>(c))) refused.push_back(c);
    }
    FT_Done_Face(face);
    EXPECT_GT(mapped, 200u);
    if (!refused.empty()) ADD_FAILURE() << refused.size() << " refused, the first U+" << std::hex << refused.front();
    ++checked;
  }
  FT_Done_FreeType(library);
  if (checked == 0) GTEST_SKIP() << "no Liberation or DejaVu file is installed";
}

}  // namespace
