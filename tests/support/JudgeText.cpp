#include "support/JudgeText.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <map>
#include <mutex>
#include <vector>

#include "host/HostFaces.h"

namespace qvtest {

namespace {

// The faces of the font files, opened once and kept for the run; the
// judge measures from several threads.
class Faces {
 public:
  static Faces& Get() {
    static Faces faces;
    return faces;
  }

  // Calls `use` with the face that draws the font, or null.
  template <typename Use>
  auto With(const std::string& font, Use use) {
    std::lock_guard<std::mutex> hold(lock_);
    auto found = byName_.find(font);
    if (found == byName_.end()) found = byName_.emplace(font, Open(qvhost::HostFontFile(font))).first;
    return use(found->second);
  }

 private:
  Faces() { FT_Init_FreeType(&library_); }
  ~Faces() {
    for (auto& [path, face] : byFile_)
      if (face != nullptr) FT_Done_Face(face);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }

  FT_Face Open(const std::string& path) {
    if (path.empty() || library_ == nullptr) return nullptr;
    auto found = byFile_.find(path);
    if (found != byFile_.end()) return found->second;
    FT_Face face = nullptr;
    if (FT_New_Face(library_, path.c_str(), 0, &face) != 0) face = nullptr;
    byFile_[path] = face;
    return face;
  }

  std::mutex lock_;
  FT_Library library_ = nullptr;
  std::map<std::string, FT_Face> byFile_;
  std::map<std::string, FT_Face> byName_;
};

}  // namespace

std::vector<uint32_t> JudgeText::CodePoints(const std::string& utf8) {
  std::vector<uint32_t> codes;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    uint32_t code = length == 1 ? b : b & (0xFFu >> (length + 1));
    for (int j = 1; j < length && i + j < utf8.size(); ++j) code = code << 6 | (utf8[i + j] & 0x3F);
    codes.push_back(code);
    i += static_cast<size_t>(length);
  }
  return codes;
}

double JudgeText::Advance(const std::string& font, const std::string& utf8, double size) {
  const std::vector<uint32_t> codes = CodePoints(utf8);
  return Faces::Get().With(font, [&](FT_Face face) {
    if (face == nullptr || face->units_per_EM == 0) return 0.6 * size * static_cast<double>(codes.size());
    double units = 0;
    for (uint32_t code : codes) {
      FT_Fixed advance = 0;
      if (FT_Get_Advance(face, FT_Get_Char_Index(face, code), FT_LOAD_NO_SCALE, &advance) == 0 && advance > 0)
        units += static_cast<double>(advance);
    }
    return units * size / face->units_per_EM;
  });
}

bool JudgeText::Covers(const std::string& font, const std::string& utf8) {
  const std::vector<uint32_t> codes = CodePoints(utf8);
  return Faces::Get().With(font, [&](FT_Face face) {
    if (face == nullptr) return false;
    for (uint32_t code : codes)
      if (code != ' ' && FT_Get_Char_Index(face, code) == 0) return false;
    return true;
  });
}

}  // namespace qvtest
