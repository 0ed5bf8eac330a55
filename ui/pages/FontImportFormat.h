// What the font DIMM installer reads of the font files a user imports:
// printer font metrics (".pfm") images and font cartridge metrics (".pcm")
// files holding several of them. These files come from outside: every
// field is read only where the file holds it, every text needs its zero
// byte inside the file, and a file that breaks a rule is refused rather
// than read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fontimport {

// Imported files must be smaller than this.
constexpr size_t kMaxFileSize = 64535;

// PFM fields, by byte offset.
constexpr size_t kTypeHighAt = 67;
constexpr size_t kItalicAt = 80;
constexpr size_t kWeightAt = 83;
constexpr size_t kCharSetAt = 85;
constexpr size_t kPixelHeightAt = 88;
constexpr size_t kPitchAndFamilyAt = 90;
constexpr size_t kFirstCharAt = 95;
constexpr size_t kLastCharAt = 96;
constexpr size_t kDeviceAt = 101;
constexpr size_t kFaceAt = 105;
// The extension table of a fixed-pitch font (or a PostScript one); a
// variable-pitch font's follows its width table.
constexpr size_t kExtensionAt = 117;
constexpr size_t kDriverInfoInExtension = 22;
constexpr size_t kEscapeInDriverInfo = 8;

// The fields of a PFM image an import uses.
struct PfmFace {
  std::string face;
  bool postScript = false;
  uint8_t typeHigh = 0;
  uint8_t italic = 0;
  int16_t weight = 0;
  uint8_t charSet = 0;
  int16_t pixelHeight = 0;
  uint8_t pitchAndFamily = 0;
  // The selection command at the escape offset, then (when the bytes after
  // its zero begin with "~XL~") the one after those four bytes.
  std::vector<std::string> escapes;
};

enum class PfmRead {
  kInvalid,      // no face name could be read: a damaged or foreign file
  kUnsupported,  // the face is known, the selection command is not there
  kOk,
};

// Reads a PFM image: the face (at dfFace) first, then the device name, the
// extension table, the driver info and the escape, each of which must lie
// inside the image with its zero byte.
PfmRead ReadPfm(const uint8_t* bytes, size_t size, PfmFace* out);

// The escape forms of a selection command.
constexpr int kEscapeForm = 0;  // ESC '(' ...
constexpr int kBangForm = 1;    // '!'-separated

// The selection string of an accepted command and its form; false when a
// command without '!' is shorter than 4 characters or does not start with
// ESC '('.
bool SelectionOfEscape(const std::string& accepted, std::string* selection, int* form);
// The symbol-set code of the command's PCL designation (0 when it names
// none this table knows), and of a PFM character set.
int16_t SymbolSetCodeOfEscape(const std::string& accepted, int form);
int16_t SymbolSetCodeOfCharSet(int charSet);
// The codes an imported font gets from both.
std::vector<int16_t> SymbolSetCodes(int16_t ofEscape, int16_t ofCharSet, int form);

// One PFM image of a cartridge file.
struct PcmImage {
  size_t offset = 0;
  size_t size = 0;
};

// Reads a cartridge file: its title and its images in order. The walk
// ends at the first image that does not lie whole inside the file; false
// when the header or the title cannot be read (nothing is taken then).
bool ReadPcm(const uint8_t* bytes, size_t size, std::string* title, std::vector<PcmImage>* images);

}  // namespace fontimport
