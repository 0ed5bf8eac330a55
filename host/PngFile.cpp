#include "host/PngFile.h"

#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdint>
#include <string>
#include <memory>
#include <vector>

bool WritePng(const std::string& path, const w32host::Picture& picture, std::string* why) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height) {
    *why = "the picture is empty";
    return false;
  }
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) {
    *why = "cannot create " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    *why = "libpng cannot start";
    return false;
  }
  std::vector<png_byte> row(static_cast<size_t>(picture.width) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    *why = "cannot write " + path;
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const COLORREF colour = picture.pixels[static_cast<size_t>(y) * picture.width + x];
      row[x * 3] = static_cast<png_byte>(colour & 0xFF);
      row[x * 3 + 1] = static_cast<png_byte>((colour >> 8) & 0xFF);
      row[x * 3 + 2] = static_cast<png_byte>((colour >> 16) & 0xFF);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

namespace {

// The size check of a PNG's header; false with the reason.
bool WithinLimits(uint32_t width, uint32_t height, std::string* why) {
  const uint64_t pixels = static_cast<uint64_t>(width) * height;
  if (width == 0 || height == 0 || width > static_cast<uint32_t>(kMaxPngSide) ||
      height > static_cast<uint32_t>(kMaxPngSide) || pixels > kMaxPngPixels) {
    *why = "PNG of " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels is larger than the host reads (" + std::to_string(kMaxPngSide) + " a side, " +
           std::to_string(kMaxPngPixels) + " pixels)";
    return false;
  }
  return true;
}

// Reads the PNG's header from the state libpng began on, checks its size
// and, when room is given, decodes the pixels as 8-bit RGB (transparency
// over white; 16-bit samples as the 8-bit samples they extend) into the
// bytes room gives for its width and height. libpng's
// state is freed in every case.
bool Finish(png_image& png, int32_t& width, int32_t& height, const PngRoom* room, std::string* why) {
  if (!WithinLimits(png.width, png.height, why)) {
    png_image_free(&png);
    return false;
  }
  width = static_cast<int32_t>(png.width);
  height = static_cast<int32_t>(png.height);
  if (room == nullptr) {
    png_image_free(&png);
    return true;
  }
  uint8_t* rows = (*room)(width, height);
  if (rows == nullptr) {
    *why = "no room for the image's pixels";
    png_image_free(&png);
    return false;
  }
  png.format = PNG_FORMAT_RGB;
  // 16-bit samples are sRGB-encoded like 8-bit ones unless the file says
  // otherwise (a gAMA, sRGB or iCCP chunk): libpng would take them for
  // linear light by default and print a 16-bit picture lighter than the
  // same picture in 8 bits.
  png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  png_color white{255, 255, 255};
  // The read frees libpng's state whether it succeeds or not.
  if (png_image_finish_read(&png, &white, rows, 0, nullptr) == 0) {
    *why = std::string("damaged PNG: ") + png.message;
    png_image_free(&png);
    return false;
  }
  return true;
}

// Reads a regular file of at most kMaxPngFileBytes through a stream, so
// that the file's bytes are never held whole; room as for Finish.
bool ReadFile(const std::string& path, int32_t& width, int32_t& height, const PngRoom* room, std::string* why) {
  // Only a regular file: a device or a pipe could give endless bytes or
  // none at all.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    *why = "cannot read " + path;
    return false;
  }
  if (static_cast<uint64_t>(status.st_size) > kMaxPngFileBytes) {
    *why = path + " is larger than " + std::to_string(kMaxPngFileBytes >> 20) + " MB";
    return false;
  }
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) {
    *why = "cannot read " + path;
    return false;
  }
  uint8_t signature[8] = {};
  if (std::fread(signature, 1, sizeof signature, file.get()) != sizeof signature ||
      png_sig_cmp(signature, 0, 8) != 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) {
    *why = path + ": not a PNG file";
    return false;
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_stdio(&png, file.get()) == 0) {
    *why = path + ": damaged PNG: " + png.message;
    png_image_free(&png);
    return false;
  }
  if (!Finish(png, width, height, room, why)) {
    *why = path + ": " + *why;
    return false;
  }
  return true;
}

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, PngImage& image, std::string* why) {
  image = PngImage();
  if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
    *why = "not a PNG file";
    return false;
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&png, data, size) == 0) {
    *why = std::string("damaged PNG: ") + png.message;
    png_image_free(&png);
    return false;
  }
  std::vector<uint8_t> rgb;
  const PngRoom room = [&rgb](int32_t width, int32_t height) {
    rgb.resize(static_cast<size_t>(width) * height * 3);
    return rgb.data();
  };
  if (!Finish(png, image.width, image.height, &room, why)) {
    image = PngImage();
    return false;
  }
  image.rgb = std::move(rgb);
  return true;
}

bool ReadPngInto(const std::string& path, const PngRoom& room, std::string* why) {
  int32_t width = 0, height = 0;
  return ReadFile(path, width, height, &room, why);
}

bool ReadPngHeader(const std::string& path, PngImage& image, std::string* why) {
  image = PngImage();
  if (!ReadFile(path, image.width, image.height, nullptr, why)) {
    image = PngImage();
    return false;
  }
  return true;
}
