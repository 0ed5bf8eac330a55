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

  // A face the host draws a font's characters in: its file and FreeType's
  // face over it (null when FreeType cannot open it).
  struct Face {
    std::string path;
    FT_Face face = nullptr;
  };

  // Calls `use` with the faces that draw the font's characters in the
  // host's order (the font's own first), none when no file serves it.
  template <typename Use>
  auto With(const std::string& font, Use use) {
    std::lock_guard<std::mutex> hold(lock_);
    auto found = byName_.find(font);
    if (found == byName_.end()) {
      std::vector<Face> faces;
      for (const qvhost::HostGlyphFace& face : qvhost::HostGlyphFaces(font)) faces.push_back({face.path, Open(face.path)});
      found = byName_.emplace(font, std::move(faces)).first;
    }
    return use(static_cast<const std::vector<Face>&>(found->second));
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
  std::map<std::string, std::vector<Face>> byName_;
};

// The face that draws the character: the first that has a glyph for it,
// else the font's own (which prints its missing-glyph shape; the host
// refuses such a text).
const Faces::Face* FaceFor(const std::vector<Faces::Face>& faces, uint32_t code) {
  if (faces.empty()) return nullptr;
  for (const Faces::Face& face : faces)
    if (qvhost::HostFontHasGlyph(face.path, code)) return &face;
  return &faces.front();
}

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
  return Faces::Get().With(font, [&](const std::vector<Faces::Face>& faces) {
    double along = 0;
    for (uint32_t code : codes) {
      const Faces::Face* face = FaceFor(faces, code);
      if (face == nullptr || face->face == nullptr || face->face->units_per_EM == 0) {
        along += 0.6 * size;
        continue;
      }
      FT_Fixed advance = 0;
      if (FT_Get_Advance(face->face, FT_Get_Char_Index(face->face, code), FT_LOAD_NO_SCALE, &advance) == 0 &&
          advance > 0)
        along += static_cast<double>(advance) * size / face->face->units_per_EM;
    }
    return along;
  });
}

bool JudgeText::Covers(const std::string& font, const std::string& utf8) {
  const std::vector<uint32_t> codes = CodePoints(utf8);
  return Faces::Get().With(font, [&](const std::vector<Faces::Face>& faces) {
    if (faces.empty() || faces.front().face == nullptr) return false;
    for (uint32_t code : codes)
      if (code != ' ' && FT_Get_Char_Index(faces.front().face, code) == 0) return false;
    return true;
  });
}

std::string JudgeText::FaceFile(const std::string& font, uint32_t code) {
  return Faces::Get().With(font, [&](const std::vector<Faces::Face>& faces) {
    const Faces::Face* face = FaceFor(faces, code);
    return face != nullptr ? face->path : std::string();
  });
}

}  // namespace qvtest
