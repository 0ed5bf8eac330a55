#include "support/hostjudge/JudgeText.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace qvtest {

namespace {

// The font files that stand for the names a page file uses, as the host's
// documentation says it draws them (tests/host/README.md and the host's
// README): Liberation Sans for Arial and other names, Liberation Serif for
// Times and serif names, Liberation Mono for Courier and mono names, each
// with its DejaVu relative; DejaVu's own files for DejaVu names. A
// character the named font lacks is drawn in the first of the other files
// that has it: the font's family first (Liberation, then DejaVu), then the
// others (sans, serif, mono). The judge reads these files itself.
enum Family { kSans, kSerif, kMono };

const char* const kFamilyFiles[3][2] = {{"LiberationSans-Regular.ttf", "DejaVuSans.ttf"},
                                        {"LiberationSerif-Regular.ttf", "DejaVuSerif.ttf"},
                                        {"LiberationMono-Regular.ttf", "DejaVuSansMono.ttf"}};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

Family FamilyOf(const std::string& lower) {
  if (lower.find("courier") != std::string::npos || lower.find("mono") != std::string::npos) return kMono;
  if (lower.find("times") != std::string::npos || lower.find("serif") != std::string::npos) return kSerif;
  return kSans;
}

// Where a font file of that name lies: under the folder QVHOST_FONTS
// names, else the system's TrueType folder; empty when it is not there.
std::string FindFile(const std::string& name) {
  namespace fs = std::filesystem;
  const char* root = std::getenv("QVHOST_FONTS");
  const fs::path folder = root != nullptr && *root != '\0' ? fs::path(root) : fs::path("/usr/share/fonts/truetype");
  std::error_code ec;
  if (fs::exists(folder / name, ec)) return (folder / name).string();
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename() == name) return it->path().string();
  return std::string();
}

// The files, in the order tried, for a font name.
std::vector<std::string> FilesFor(const std::string& font) {
  const std::string lower = Lower(font);
  const Family family = FamilyOf(lower);
  std::vector<std::string> names;
  if (lower.rfind("dejavu", 0) == 0) names.push_back(kFamilyFiles[family][1]);
  std::vector<int> order = {family};
  for (int f = 0; f < 3; ++f)
    if (f != family) order.push_back(f);
  for (int f : order)
    for (const char* file : kFamilyFiles[f])
      if (std::find(names.begin(), names.end(), file) == names.end()) names.push_back(file);
  std::vector<std::string> files;
  for (const std::string& name : names)
    if (const std::string path = FindFile(name); !path.empty()) files.push_back(path);
  return files;
}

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
      for (const std::string& path : FilesFor(font))
        if (FT_Face face = Open(path); face != nullptr) faces.push_back({path, face});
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
// else the font's own (which prints its missing-glyph shape, and the
// command names the character).
const Faces::Face* FaceFor(const std::vector<Faces::Face>& faces, uint32_t code) {
  if (faces.empty()) return nullptr;
  for (const Faces::Face& face : faces)
    if (code <= 0xFFFF && FT_Get_Char_Index(face.face, code) != 0) return &face;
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
