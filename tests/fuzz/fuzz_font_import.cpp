// Fuzz target: arbitrary bytes as a font file a user imports onto a font
// DIMM, read both as a printer font metrics image and as a font cartridge
// whose images are read in turn. Whatever the bytes, the readers may only
// refuse: nothing may crash, over-read or hang, every text they give lies
// inside the input and every cartridge image lies whole inside the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/pages/FontImportFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fontimport;
  PfmFace face;
  if (ReadPfm(data, size, &face) != PfmRead::kInvalid && face.face.size() >= size) __builtin_trap();
  for (const std::string& escape : face.escapes) {
    if (escape.size() >= size) __builtin_trap();
    std::string selection;
    int form = 0;
    if (SelectionOfEscape(escape, &selection, &form)) {
      SymbolSetCodes(SymbolSetCodeOfEscape(escape, form), SymbolSetCodeOfCharSet(face.charSet), form);
    }
  }
  std::string title;
  std::vector<PcmImage> images;
  if (ReadPcm(data, size, &title, &images)) {
    for (const PcmImage& image : images) {
      if (image.size == 0 || image.offset > size || image.size > size - image.offset) __builtin_trap();
      PfmFace inner;
      ReadPfm(data + image.offset, image.size, &inner);
    }
  }
  return 0;
}
