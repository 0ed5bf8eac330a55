// A stand-in for the font converter module ("QVBFTM32.DLL" in the driver
// directory) that the font DIMM installer asks to install a screen font
// for each imported PFM: its "PFMToFont" reads the face name from the PFM
// (bounded by the file), reports it and makes the system's font list know
// that face. A test can make it fail with a result and detail of its
// choosing, or report a face without installing it.
#pragma once

#include <cstdio>
#include <cstring>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "win32/File.h"
#include "w32test/Testing.h"

namespace qvfont {

struct FakeFontToolState {
  int result = 0;               // what PFMToFont answers
  unsigned long detail = 0;     // the detail it reports with a failure
  bool install = true;          // adds the face to the system's font list
  std::vector<std::string> paths;  // the PFM paths it was given
  std::vector<w32test::FontFamilySpec> families;  // the faces the system knows
};

inline FakeFontToolState& FontTool() {
  static FakeFontToolState state;
  return state;
}

// The face name of a PFM file: the text at the offset stored at 105.
inline std::string FakeToolFaceOf(const char* path) {
  std::FILE* file = crt::fopen(path, "rb");
  if (file == nullptr) return std::string();
  std::string bytes;
  char chunk[4096];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
  std::fclose(file);
  if (bytes.size() < 109) return std::string();
  uint32_t at = 0;
  for (int i = 0; i < 4; ++i) at |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[105 + i])) << (8 * i);
  if (at >= bytes.size()) return std::string();
  const size_t end = bytes.find('\0', at);
  return end == std::string::npos ? std::string() : bytes.substr(at, end - at);
}

inline int FakePfmToFont(const char* path, char* face, int faceSize, unsigned long* detail, int) {
  FakeFontToolState& state = FontTool();
  state.paths.emplace_back(path != nullptr ? path : "");
  if (state.result != 0) {
    if (detail != nullptr) *detail = state.detail;
    return state.result;
  }
  const std::string name = FakeToolFaceOf(path);
  if (name.empty() || faceSize <= 0) return 2;
  std::snprintf(face, static_cast<size_t>(faceSize), "%s", name.c_str());
  if (state.install) {
    state.families.push_back(w32test::FontFamilySpec{std::u16string(name.begin(), name.end()), 0, TRUETYPE_FONTTYPE});
    w32test::SetFontFamilies(state.families);
  }
  return 0;
}

// Installs the module in the directory with a fresh state; the system knows
// the faces given.
inline void InstallFakeFontTool(const std::u16string& directory, std::vector<w32test::FontFamilySpec> known = {
                                                                      {u"Arial", 0, TRUETYPE_FONTTYPE}}) {
  FontTool() = FakeFontToolState();
  FontTool().families = std::move(known);
  w32test::SetFontFamilies(FontTool().families);
  w32test::ModuleSpec spec;
  spec.name = directory + u"\\QVBFTM32.DLL";
  spec.exports["PFMToFont"] = w32test::Export(&FakePfmToFont);
  w32test::InstallModule(spec);
}

}  // namespace qvfont
