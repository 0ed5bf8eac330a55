/*
 * Reads imported PFM images and PCM cartridge files from a raw byte run, and turns their selection
 * commands and character sets into the symbol-set codes a font entry carries. Every read goes
 * through OffsetAt and TextAt, which refuse an offset or a text that does not lie whole inside the
 * bytes, so a damaged file ends in an error result rather than a read past its end. ReadPfm fills
 * a PfmFace. SelectionOfEscape splits an accepted command, SymbolSetCodeOfEscape and
 * SymbolSetCodeOfCharSet each give a code, and SymbolSetCodes combines the two. ReadPcm only
 * locates the images of a cartridge and its title.
 */
#include "ui/pages/FontImportFormat.h"

#include <algorithm>
#include <cstring>

namespace fontimport {

namespace {

constexpr char kEsc = 0x1B;
constexpr size_t kPcmHeaderSize = 16;
constexpr size_t kPcmTitleLimit = 512;

// Little-endian, like every integer of these files; the caller keeps at + 1 inside the bytes.
int16_t Int16At(const uint8_t* bytes, size_t at) {
  return static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8));
}

uint32_t UInt32At(const uint8_t* bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

// The zero-terminated text at offset, looked for only up to limit (itself
// at most the size): false when the offset lies outside or no zero byte
// comes before the limit.
bool TextAt(const uint8_t* bytes, size_t limit, uint64_t offset, std::string* out) {
  // offset >= limit also covers an empty run, so memchr below always gets a length of at least
  // one.
  if (offset >= limit) return false;
  const auto* start = bytes + offset;
  const void* zero = std::memchr(start, 0, limit - static_cast<size_t>(offset));
  if (zero == nullptr) return false;
  out->assign(reinterpret_cast<const char*>(start), static_cast<const uint8_t*>(zero) - start);
  return true;
}

// A 32-bit offset field at `at` whose value plus `need` bytes lies inside.
bool OffsetAt(const uint8_t* bytes, size_t size, size_t at, size_t need, uint64_t* out) {
  // Written as subtractions so that at + 4 cannot overflow, and value + need is checked the same
  // way: size 200, value 190 and need 12 fail because 200 - 190 < 12.
  if (at > size || size - at < 4) return false;
  const uint64_t value = UInt32At(bytes, at);
  if (value > size || size - value < need) return false;
  *out = value;
  return true;
}

struct DesignationCode {
  int value;
  int16_t code;
};
// The PCL symbol-set designations: number * 32 + letter - 64.
constexpr DesignationCode kDesignations[] = {
    {180, 212}, {293, 208}, {295, 211}, {296, 213}, {306, 209}, {310, 214}, {460, 7},
    {579, 203}, {584, 216}, {590, 207}, {596, 206}, {616, 205}, {619, 202}, {620, 215},
    {621, 5},   {628, 201}, {629, 210}, {643, 204}, {18540, 6}, {18604, 8},
};

}  // namespace

PfmRead ReadPfm(const uint8_t* bytes, size_t size, PfmFace* out) {
  *out = PfmFace();
  // kFaceAt + 4 = 109 bytes keep every fixed field read below inside the image, the last being the
  // device offset at 101 to 104.
  if (bytes == nullptr || size < kFaceAt + 4) return PfmRead::kInvalid;
  uint64_t face = 0;
  // Only a missing face name makes the file invalid; every later failure returns kUnsupported with
  // the face already filled in.
  if (!OffsetAt(bytes, size, kFaceAt, 1, &face) || !TextAt(bytes, size, face, &out->face)) return PfmRead::kInvalid;

  out->typeHigh = bytes[kTypeHighAt];
  out->italic = bytes[kItalicAt];
  out->weight = Int16At(bytes, kWeightAt);
  out->charSet = bytes[kCharSetAt];
  out->pixelHeight = Int16At(bytes, kPixelHeightAt);
  out->pitchAndFamily = bytes[kPitchAndFamilyAt];

  // The device name: none at offset 0, else a text inside the file.
  const uint32_t deviceOffset = UInt32At(bytes, kDeviceAt);
  if (deviceOffset != 0) {
    std::string device;
    if (!TextAt(bytes, size, deviceOffset, &device)) return PfmRead::kUnsupported;
    // Any other device name leaves postScript false.
    out->postScript = device == "PostScript";
  }

  uint64_t extension = kExtensionAt;
  // A variable-pitch, non-PostScript font has two bytes per character before its extension table:
  // first 32 and last 255 put it at 121 + 2 * 223 = 567. A last character below the first gives a
  // negative offset, which is refused.
  if ((out->pitchAndFamily & 1) != 0 && !out->postScript) {
    const int64_t at = 121 + 2 * static_cast<int64_t>(bytes[kLastCharAt]) - 2 * static_cast<int64_t>(bytes[kFirstCharAt]);
    if (at < 0) return PfmRead::kUnsupported;
    extension = static_cast<uint64_t>(at);
  }
  if (extension > size) return PfmRead::kUnsupported;
  uint64_t driverInfo = 0;
  uint64_t escape = 0;
  // The driver info offset must leave room for its escape offset field (8 + 4 bytes), and the
  // escape offset must point at one byte or more inside the image.
  if (!OffsetAt(bytes, size, static_cast<size_t>(extension) + kDriverInfoInExtension, kEscapeInDriverInfo + 4,
                &driverInfo) ||
      !OffsetAt(bytes, size, static_cast<size_t>(driverInfo) + kEscapeInDriverInfo, 1, &escape))
    return PfmRead::kUnsupported;
  std::string first;
  if (!TextAt(bytes, size, escape, &first)) return PfmRead::kUnsupported;
  out->escapes.push_back(first);
  // More than four bytes after the zero, beginning with "~XL~": a second
  // command for the other printer language.
  const uint64_t after = escape + first.size() + 1;
  // after is at most size because TextAt found the zero inside, so the subtraction cannot wrap;
  // the second text is kept only when its own zero lies inside, else the first command stands
  // alone.
  if (size - after > 4 && std::memcmp(bytes + after, "~XL~", 4) == 0) {
    std::string second;
    if (TextAt(bytes, size, after + 4, &second)) out->escapes.push_back(second);
  }
  return PfmRead::kOk;
}

bool SelectionOfEscape(const std::string& accepted, std::string* selection, int* form) {
  const size_t bang = accepted.find('!');
  // Without '!' the whole command is the selection, but it must begin with ESC '(' and hold
  // something after that prefix.
  if (bang == std::string::npos) {
    if (accepted.size() < 4 || accepted[0] != kEsc || accepted[1] != '(') return false;
    *selection = accepted;
    *form = kEscapeForm;
    return true;
  }
  // The selection is the text between the second and third '!': "x!a!b!c" gives "b". With fewer
  // marks it is what follows the last one, so "x!a!b" gives "b" and "x!abc" gives "abc".
  std::string rest = accepted.substr(bang + 1);
  const size_t second = rest.find('!');
  if (second != std::string::npos) rest.erase(0, second + 1);
  const size_t third = rest.find('!');
  if (third != std::string::npos) rest.erase(third);
  *selection = rest;
  *form = kBangForm;
  return true;
}

int16_t SymbolSetCodeOfEscape(const std::string& accepted, int form) {
  // The escape form skips ESC '(' and ends at the next ESC; the '!' form skips one character and
  // ends at the next '!'.
  const size_t skip = form == kEscapeForm ? 2 : 1;
  if (accepted.size() <= skip) return 0;
  std::string rest = accepted.substr(skip);
  const size_t end = rest.find(form == kEscapeForm ? kEsc : '!');
  if (end != std::string::npos) rest.erase(end);
  if (rest.empty()) return 0;
  uint32_t number = 0;
  // Leading digits form the number, kept to 16 bits, and the last character of the cut text is the
  // letter. ESC "(8U" gives 8 * 32 + 85 - 64 = 277, which is not in the table, so 0. A text with
  // no digits uses the number 0.
  for (size_t i = 0; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i)
    number = (number * 10 + static_cast<uint32_t>(rest[i] - '0')) & 0xFFFFu;
  const auto value = static_cast<int16_t>(number * 32 + static_cast<uint8_t>(rest.back()) - 64);
  for (const DesignationCode& d : kDesignations)
    if (d.value == value) return d.code;
  return 0;
}

int16_t SymbolSetCodeOfCharSet(int charSet) {
  // Character sets not listed, 0 among them, all map to 210.
  switch (charSet) {
    case 2: return 5;
    case 128: return 202;
    case 129: return 205;
    case 130: return 216;
    case 134: return 204;
    case 136: return 206;
    case 161: return 211;
    case 162: return 212;
    case 177: return 213;
    case 178: return 214;
    case 186: return 215;
    case 204: return 209;
    case 222: return 201;
    case 238: return 208;
    default: return 210;
  }
}

std::vector<int16_t> SymbolSetCodes(int16_t ofEscape, int16_t ofCharSet, int form) {
  // A designation code that differs from the character set's code comes first. Otherwise only the
  // character set's code is used, with 207 added for a '!' command: (0, 5, kBangForm) gives {5,
  // 207} and (5, 5, kEscapeForm) gives {5}.
  if (ofEscape != 0 && ofEscape != ofCharSet) return {ofEscape, ofCharSet};
  if (form == kBangForm) return {ofCharSet, 207};
  return {ofCharSet};
}

bool ReadPcm(const uint8_t* bytes, size_t size, std::string* title, std::vector<PcmImage>* images) {
  title->clear();
  images->clear();
  if (bytes == nullptr || size < kPcmHeaderSize) return false;
  // Header: the end of the image area at 4 (cut to the file size), the title offset at 8 and the
  // first image's offset at 12.
  const size_t limit = std::min<uint64_t>(UInt32At(bytes, 4), size);
  const uint64_t titleAt = UInt32At(bytes, 8);
  if (titleAt >= size) return false;
  // The title's zero must come within 512 bytes of its start and inside the file.
  const size_t titleEnd = static_cast<size_t>(std::min<uint64_t>(titleAt + kPcmTitleLimit, size));
  if (!TextAt(bytes, titleEnd, titleAt, title)) return false;
  uint64_t at = UInt32At(bytes, 12);
  // Each image must leave more than kExtensionAt bytes before the limit, which also keeps its
  // 16-bit size field at at + 2 inside. A zero size would never advance and an oversized one would
  // run past the limit, so both end the walk, keeping the images already found.
  while (at < limit && limit - at > kExtensionAt) {
    const auto imageSize = static_cast<uint16_t>(Int16At(bytes, static_cast<size_t>(at) + 2));
    if (imageSize == 0 || imageSize > limit - at) break;
    images->push_back(PcmImage{static_cast<size_t>(at), imageSize});
    at += imageSize;
  }
  return true;
}

}  // namespace fontimport
