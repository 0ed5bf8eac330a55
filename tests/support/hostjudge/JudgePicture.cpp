/*
 * Builds the PNG test pictures of a 4 x 4 grid of dark and light cells in each listed form, and
 * the helpers that find a cell's edges and read a picture's size back from its file name. Png maps
 * the form name to a PNG colour type and bit depth, writes the signature and IHDR, then PLTE and
 * tRNS where the form needs them, then one unfiltered scanline per row. Each pixel's cell comes
 * from DarkAt and its shade from Colour. The chunk framing and the image data are left to the
 * PngChunks.h helpers.
 */
#include "support/hostjudge/JudgePicture.h"

#include <cstdint>
#include <stdexcept>

#include "support/hostjudge/PngChunks.h"

namespace qvtest {

namespace {

constexpr bool kPattern[4][4] = {
    {true, true, false, false},
    {true, false, false, false},
    {true, false, true, false},
    {true, false, false, false},
};

struct Rgb {
  uint8_t r, g, b;
};

// Dark cells in dark colours and light cells in light ones, two shades
// each in a checker of 2-pixel squares, so that the rows are not all alike.
Rgb Colour(bool dark, int x, int y, bool colourful, bool hues = false) {
  // Checker of 2-pixel squares: x = 3, y = 0 gives (1 + 0) % 2 = 1, so that pixel takes the second
  // shade.
  const bool other = ((x / 2) + (y / 2)) % 2 != 0;
  // Blue and orange: a language that swaps red and blue prints the dark
  // cells red and the light ones azure, which a printer without colour
  // prints as dark as the blue.
  if (hues) return dark ? (other ? Rgb{30, 0, 200} : Rgb{0, 0, 255}) : (other ? Rgb{255, 190, 60} : Rgb{255, 200, 0});
  if (!colourful) return dark ? (other ? Rgb{20, 20, 20} : Rgb{45, 45, 45}) : (other ? Rgb{235, 235, 235} : Rgb{250, 250, 250});
  if (dark) return other ? Rgb{0, 0, 128} : Rgb{90, 0, 30};
  return other ? Rgb{255, 250, 205} : Rgb{215, 235, 255};
}

// Integer luma with weights summing to 1000: pure blue {0, 0, 255} gives 255 * 114 / 1000 = 29.
uint8_t Gray(Rgb c) { return static_cast<uint8_t>((c.r * 299 + c.g * 587 + c.b * 114) / 1000); }

// Needs positive width and height. Width 6 puts pixels 0-1 in column 0, 2 in column 1, 3-4 in
// column 2 and 5 in column 3.
bool DarkAt(int x, int y, int width, int height) { return kPattern[y * 4 / height][x * 4 / width]; }

}  // namespace

const std::vector<std::string>& JudgePicture::Forms() {
  static const std::vector<std::string> forms = {"rgb8",    "gray8",       "palette8", "palette1", "gray1",
                                                 "rgba8",   "graya8",      "rgb16",    "gray16",   "palette-trns",
                                                 "rgb-trns", "hue8"};
  return forms;
}

bool JudgePicture::Dark(int row, int column) { return kPattern[row][column]; }

// With pixels = 6 and cell 1, (6 + 3) / 4 = 2 gives 2 / 6, which is DarkAt's first pixel of that
// column.
double JudgePicture::CellEdge(int cell, int pixels) {
  // The first pixel x with x * 4 / pixels == cell.
  return pixels <= 0 ? cell / 4.0 : static_cast<double>((cell * pixels + 3) / 4) / pixels;
}

bool JudgePicture::SizeOf(const std::string& file, int& width, int& height) {
  // "p-gray8-16x9.png": the last 'x' splits 16 from 9, and the last '-' before it starts the
  // width.
  const size_t x = file.rfind('x'), dash = file.rfind('-', x), dot = file.rfind(".png");
  if (file.rfind("p-", 0) != 0 || x == std::string::npos || dash == std::string::npos || dot == std::string::npos || dot < x)
    return false;
  try {
    width = std::stoi(file.substr(dash + 1, x - dash - 1));
    height = std::stoi(file.substr(x + 1, dot - x - 1));
  } catch (const std::exception&) {
    // A width or height that is not a number makes std::stoi throw, and this reports the name as
    // not a picture's.
    return false;
  }
  // A zero or negative size is refused as well.
  return width > 0 && height > 0;
}

std::string JudgePicture::Png(const std::string& form, int width, int height) {
  // Defaults to 8-bit RGB, which rgb8, hue8, rgb-trns and any unlisted name keep.
  int colourType = 2, depth = 8;
  if (form == "gray8") colourType = 0;
  else if (form == "palette8" || form == "palette-trns") colourType = 3;
  else if (form == "palette1") colourType = 3, depth = 1;
  else if (form == "gray1") colourType = 0, depth = 1;
  else if (form == "rgba8") colourType = 6;
  else if (form == "graya8") colourType = 4;
  else if (form == "rgb16") depth = 16;
  else if (form == "gray16") colourType = 0, depth = 16;
  // The gray forms draw in the colourless shades, whose Gray() then keeps dark cells dark.
  const bool colourful = colourType == 2 || colourType == 6 || colourType == 3;
  // Palette: the two shades of each kind; in the transparent forms the
  // light cells are drawn in a black that transparency hides, so a reader
  // that drops it prints them dark.
  const bool transparentLight = form == "rgba8" || form == "graya8" || form == "palette-trns" || form == "rgb-trns";
  std::string png("\x89PNG\r\n\x1a\n", 8), header;
  PngPut32(header, static_cast<uint32_t>(width));
  PngPut32(header, static_cast<uint32_t>(height));
  header.push_back(static_cast<char>(depth));
  header.push_back(static_cast<char>(colourType));
  // Compression, filter and interlace methods, all 0.
  header += std::string(3, '\0');
  PngChunk(png, "IHDR", header);
  if (colourType == 3) {
    std::string palette;
    const Rgb entries[4] = {Colour(true, 0, 0, true), Colour(true, 2, 0, true), transparentLight ? Rgb{0, 0, 0} : Colour(false, 0, 0, true),
                            transparentLight ? Rgb{0, 0, 0} : Colour(false, 2, 0, true)};
    // The 1-bit palette keeps entries 0 and 2, one dark and one light shade, so index bit 0 is
    // dark and 1 is light, as at the 1-bit rows below.
    const int count = depth == 1 ? 2 : 4;
    for (int i = 0; i < count; ++i) {
      const Rgb c = depth == 1 ? entries[i * 2] : entries[i];
      palette += static_cast<char>(c.r), palette += static_cast<char>(c.g), palette += static_cast<char>(c.b);
    }
    PngChunk(png, "PLTE", palette);
    // The PNG format puts tRNS after PLTE and before the image data.
    if (form == "palette-trns") PngChunk(png, "tRNS", std::string("\xff\xff\x00\x00", 4));
  } else if (form == "rgb-trns") {
    // The transparent colour is pure black; the light cells use it.
    PngChunk(png, "tRNS", std::string(6, '\0'));
  }
  std::string rows;
  for (int y = 0; y < height; ++y) {
    // Each scanline starts with its filter-type byte.
    rows.push_back('\0');  // no filter
    uint32_t bits = 0;
    int bitCount = 0;
    for (int x = 0; x < width; ++x) {
      const bool dark = DarkAt(x, y, width, height);
      const bool other = ((x / 2) + (y / 2)) % 2 != 0;
      const Rgb c = transparentLight && !dark ? Rgb{0, 0, 0} : Colour(dark, x, y, colourful, form == "hue8");
      switch (colourType) {
        case 0:
          if (depth == 1) {
            // Gray bits are packed first pixel in the high bit: dark writes 0 (black), light
            // writes 1 (white).
            bits = bits << 1 | (dark ? 0u : 1u);
            if (++bitCount == 8) rows.push_back(static_cast<char>(bits)), bits = 0, bitCount = 0;
          } else if (depth == 16) {
            const uint8_t g = Gray(c);
            // High byte carries the gray. The low byte alternates with the checker and never
            // changes the high byte.
            rows.push_back(static_cast<char>(g)), rows.push_back(static_cast<char>(other ? 0x3C : 0xC3));
          } else {
            rows.push_back(static_cast<char>(Gray(c)));
          }
          break;
        case 3:
          if (depth == 1) {
            bits = bits << 1 | (dark ? 0u : 1u);
            if (++bitCount == 8) rows.push_back(static_cast<char>(bits)), bits = 0, bitCount = 0;
          } else {
            // Indices 0-1 are the dark shades and 2-3 the light ones, matching the entries'
            // checker order.
            rows.push_back(static_cast<char>((dark ? 0 : 2) + (other ? 1 : 0)));
          }
          break;
        case 4:
          rows.push_back(static_cast<char>(Gray(c)));
          // Dark cells are opaque and light ones fully transparent.
          rows.push_back(static_cast<char>(dark ? 255 : 0));
          break;
        case 6:
          rows += static_cast<char>(c.r), rows += static_cast<char>(c.g), rows += static_cast<char>(c.b);
          rows.push_back(static_cast<char>(dark ? 255 : 0));
          break;
        default:
          for (uint8_t v : {c.r, c.g, c.b}) {
            rows.push_back(static_cast<char>(v));
            if (depth == 16) rows.push_back(static_cast<char>(other ? 0x5A : 0xA5));
          }
          break;
      }
    }
    // The row's last partial byte is shifted to its high bits: width 6 leaves 6 bits, shifted left
    // 2.
    if (bitCount > 0) rows.push_back(static_cast<char>(bits << (8 - bitCount)));
  }
  PngDataAndEnd(png, rows);
  return png;
}

}  // namespace qvtest
