// Fuzz target: arbitrary bytes as a PNG file that a page draws, read by the
// host's streaming row reader (its own chunk walker, inflater and row
// unfiltering), judged against libpng on the same bytes. When the reader
// takes the file as an 8-bit RGB image it streams, it must hand out every
// row and find the file sound exactly when libpng, told to refuse what the
// reader refuses (a wrong checksum of a critical chunk up to the image
// data's end, a damaged compressed stream, too little image data), decodes it, and then its
// rows must be libpng's. A file it refuses at the start must be one libpng
// refuses too, or one of a form it leaves to the whole-image reader.
// Nothing may crash, hang, over-read or allocate without bound.
#include <png.h>
#include <unistd.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/PngFile.h"
#include "host/PngRows.h"

namespace {

// The most pixels the judge decodes with libpng: a larger image is only
// read by the reader (which holds a few bands of it at a time).
constexpr uint64_t kMostJudgedPixels = 1u << 22;

struct Reference {
  bool decoded = false;   // libpng read the image's rows
  bool plainRgb = false;  // 8-bit RGB, not interlaced
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgb;  // the rows, top to bottom
};

struct Reading {
  const uint8_t* data;
  size_t size;
  size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reading = static_cast<Reading*>(png_get_io_ptr(png));
  if (length > reading->size - reading->at) png_error(png, "the file ends early");
  std::memcpy(out, reading->data + reading->at, length);
  reading->at += length;
}

void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// libpng, as strict as the reader: a wrong checksum of a critical chunk and
// what libpng would only warn of as benign (a compressed stream cut short
// or with data after its rows) are errors.
Reference Decode(const uint8_t* data, size_t size) {
  Reference ref;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &OnError, &OnWarning);
  if (png == nullptr) return ref;
  png_infop info = png_create_info_struct(png);
  Reading reading{data, size, 0};
  std::vector<png_bytep> rows;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, &reading, &ReadFromMemory);
    // A critical chunk with a wrong checksum is refused; an ancillary one
    // is passed over, as both readers do by default.
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_WARN_DISCARD);
    png_set_benign_errors(png, 0);
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_read_info(png, info);
    ref.width = png_get_image_width(png, info);
    ref.height = png_get_image_height(png, info);
    ref.plainRgb = png_get_bit_depth(png, info) == 8 && png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB &&
                   png_get_interlace_type(png, info) == PNG_INTERLACE_NONE;
    if (!ref.plainRgb || static_cast<uint64_t>(ref.width) * ref.height > kMostJudgedPixels) png_error(png, "not judged");
    ref.rgb.resize(static_cast<size_t>(ref.width) * ref.height * 3);
    rows.resize(ref.height);
    for (uint32_t y = 0; y < ref.height; ++y) rows[y] = ref.rgb.data() + static_cast<size_t>(y) * ref.width * 3;
    // The image's rows, to the end of their compressed stream; the chunks
    // after them change nothing that is printed, and neither reader reads
    // them.
    png_read_image(png, rows.data());
    ref.decoded = true;
  }
  png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  return ref;
}

std::string ScratchFile() {
  std::error_code error;
  std::filesystem::path directory = std::filesystem::temp_directory_path(error);
  if (error) directory = ".";
  return (directory / ("qv-fuzz-png-rows-" + std::to_string(getpid()) + ".png")).string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = ScratchFile();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::shared_ptr<PngRowSource> source;
  int32_t width = 0, height = 0;
  std::string why;
  const PngRowSource::Opened opened = PngRowSource::Open(path, source, width, height, &why);
  const Reference ref = Decode(data, size);
  if (opened == PngRowSource::Opened::kNotStreamed) {
    // Left to the whole-image reader: a PNG of another form, or with
    // chunks that change its colours, which libpng reads as it is.
    return 0;
  }
  if (opened == PngRowSource::Opened::kFailed) {
    // The host's limit on a side, which libpng does not have.
    const bool tooWide = ref.width > static_cast<uint32_t>(kMaxPngSide) || ref.height > static_cast<uint32_t>(kMaxPngSide);
    if (ref.decoded && !tooWide) __builtin_trap();
    return 0;
  }
  if (width <= 0 || height <= 0) __builtin_trap();
  // Every band, top to bottom, kept when the judge decodes the image too.
  const bool judged = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= kMostJudgedPixels;
  std::vector<uint8_t> rgb;
  int32_t next = 0;
  for (;;) {
    const GBitmapRowSource::Band band = source->NextBand();
    if (band.count == 0) break;
    if (band.first != next || band.count < 0 || band.first + band.count > height) __builtin_trap();
    for (int32_t i = 0; judged && i < band.count; ++i) {
      const uint8_t* row = band.rows + static_cast<size_t>(i) * band.pitch;
      rgb.insert(rgb.end(), row, row + static_cast<size_t>(width) * 3);
    }
    next += band.count;
  }
  const bool whole = next == height && source->Failure().empty();
  const bool sound = whole && source->Verify(&why);
  if (!judged) return 0;
  if (sound != ref.decoded) __builtin_trap();
  if (sound && (ref.width != static_cast<uint32_t>(width) || ref.height != static_cast<uint32_t>(height) ||
                rgb != ref.rgb))
    __builtin_trap();
  return 0;
}
