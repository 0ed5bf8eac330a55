// The writer's drawing primitives (numbers, operators, the device
// transform) and its image data: the framing operators of images and
// patterns, and the data itself as hexadecimal digits, ASCII85 or bytes
// under the tagged binary protocol.
#include <cmath>
#include <cstdio>
#include <string>

#include "pdl/PSLIB.h"

namespace {

// The whole part of a non-negative real in the range of the given integer
// type: larger values (and values no integer holds) take its largest.
template <typename T>
T PsWholePart(float x, T largest) {
  // A negative value or NaN fails the comparison and yields 0.
  if (!(x >= 0.0f)) return 0;
  const float whole = std::floor(x);
  // For example, 12.9 gives 12, and 40000.7 with a largest value of 32767 gives 32767.
  return whole >= static_cast<float>(largest) ? largest : static_cast<T>(whole);
}

// The four truncated decimals of x after its whole part, computed in
// single precision as the writer's reals are.
int32_t PsFourDecimals(float x, float whole) {
  // For example, x = 2.5 with whole part 2 gives 5000, and x = 0.25 gives 2500.
  const float scaled = (x - whole) * 10000.0f;
  const float floored = std::floor(scaled);
  if (!(floored >= 0.0f)) return 0;
  // The clamp keeps single-precision rounding from ever producing five digits.
  return floored > 9999.0f ? 9999 : static_cast<int32_t>(floored);
}

// Pads the decimals to four digits. For example, f = 25 gives "00" before "25", so 0.0025 is
// written as ".0025".
const char* PsZeroPrefix(int32_t f) { return f < 10 ? "000" : f < 100 ? "00" : f < 1000 ? "0" : ""; }

constexpr uint8_t kPsRunLengthEnd = 128;
constexpr uint32_t kPsAscii85LineLength = 65;

}  // namespace

// ---- Numbers and operators ----

void PSLIB::WriteInteger(int32_t n) { WriteText(std::to_string(n) + " "); }

void PSLIB::WriteReal(float x) {
  std::string text;
  // The sign is written apart, so the whole part and the decimals are taken from the magnitude.
  if (x < 0.0f) {
    text += '-';
    x = -x;
  }
  // Traces: -0.5 gives "-.5000 ", 3.0 gives "3 ", and 0 gives "0 ", with no leading zero before
  // the point.
  const int16_t whole = PsWholePart<int16_t>(x, 32767);
  // A value beyond the 16-bit range is written as the largest one.
  const int32_t f = x >= 32768.0f ? 0 : PsFourDecimals(x, static_cast<float>(whole));
  if (whole != 0) text += std::to_string(whole);
  if (f != 0) {
    text += '.';
    text += PsZeroPrefix(f);
    text += std::to_string(f);
  } else if (whole == 0) {
    text += '0';
  }
  text += ' ';
  WriteText(text);
}

void PSLIB::WriteGReal(float x) {
  char sign = ' ';
  if (x < 0.0f) {
    sign = '-';
    x = -x;
  }
  // Traces: 12.25 gives " 12.2500 ", and -0.5 gives "-.5000 ". The leading character is the sign
  // or a blank.
  const int32_t whole = PsWholePart<int32_t>(x, 2147483647);
  const int32_t f = x >= 2147483648.0f ? 0 : PsFourDecimals(x, static_cast<float>(whole));
  char text[48];
  int length = 0;
  if (f == 0) {
    length = std::snprintf(text, sizeof text, "%c%ld ", sign, static_cast<long>(whole));
  } else if (whole == 0) {
    length = std::snprintf(text, sizeof text, "%c.%s%lu ", sign, PsZeroPrefix(f), static_cast<unsigned long>(f));
  } else {
    length = std::snprintf(text, sizeof text, "%c%ld.%s%lu ", sign, static_cast<long>(whole), PsZeroPrefix(f),
                           static_cast<unsigned long>(f));
  }
  // A failed or truncated conversion writes an error comment line in place of the number, so no
  // partial number goes out.
  if (length <= 0 || length >= static_cast<int>(sizeof text)) {
    WriteText("\r\n%% PSLIB error in converting GReal to asc\r\n");
    return;
  }
  WriteText(text);
}

void PSLIB::WriteOperator(const char* name, bool lineEnd) {
  if (name == nullptr || *name == '\0') return;
  WriteText(std::string(name) + (lineEnd ? "\r\n" : " "));
}

void PSLIB::WriteIntegerArray(const int16_t* values, uint32_t count) {
  std::string text = "[";
  // A null array writes "[]".
  for (uint32_t i = 0; values != nullptr && i < count; ++i) text += std::to_string(values[i]) + " ";
  text += "]";
  WriteText(text);
}

void PSLIB::WriteDeviceTransform() {
  WriteOperator("AF", true);
  // Mirroring flips x around the page width before the orientation transform is applied.
  if (mirror_ != 0) WriteText("[-1 0 0 1 " + std::to_string(sent_.pageDevice.pageWidth) + " 0] concat\r\n");
  int32_t tx = 0;
  int32_t ty = 0;
  float rotation = 0.0f;
  // Orientation 0 and any unknown code translate by the page height. Together with the negative y
  // scale below, this puts the origin at the top left corner.
  switch (sent_.pageDevice.orientation) {
    case 1:
      if (keepPortrait_ != 0) {
        rotation = 90.0f;
      } else {
        ty = sent_.pageDevice.pageHeight;
      }
      break;
    case 2:
      tx = sent_.pageDevice.pageWidth;
      rotation = 180.0f;
      break;
    case 3:
      if (keepPortrait_ != 0) {
        // The turn by 270 degrees puts the drawing below and left of the
        // origin: moved by the page size it lands on the sheet again.
        tx = sent_.pageDevice.pageWidth;
        ty = sent_.pageDevice.pageHeight;
        rotation = 270.0f;
      } else {
        tx = sent_.pageDevice.pageWidth;
        rotation = 180.0f;
      }
      break;
    default:
      ty = sent_.pageDevice.pageHeight;
      break;
  }
  // The translation and the rotation are each written only when they are non-zero.
  if (tx != 0 || ty != 0) {
    WriteInteger(tx);
    WriteInteger(ty);
    WriteOperator("AE", true);
  }
  if (rotation != 0.0f) {
    WriteReal(rotation);
    WriteOperator("AD", true);
  }
  // For example, at 600 dpi sx = 72/600 and is written ".1200 ", and sy is written "-.1200 ". A
  // zero resolution gives a scale of 0, and AC is omitted when both scales are 0.
  const float sx = sent_.pageDevice.xResolution != 0 ? 72.0f / static_cast<float>(sent_.pageDevice.xResolution) : 0.0f;
  const float sy = sent_.pageDevice.yResolution != 0 ? -72.0f / static_cast<float>(sent_.pageDevice.yResolution) : 0.0f;
  if (sx != 0.0f || sy != 0.0f) {
    WriteReal(sx);
    WriteReal(sy);
    WriteOperator("AC", true);
  }
}

// ---- Image framing ----

void PSLIB::BeginImage(int32_t mapping, int32_t depth, int32_t srcWidth, int32_t srcHeight, int32_t dstWidth,
                          int32_t dstHeight) {
  // A null transparent pointer omits the "m" pair; only patterns carry it.
  WriteImageValues(mapping, depth, nullptr, srcWidth, srcHeight, dstWidth, dstHeight);
  WriteOperator("AP", true);
}

void PSLIB::BeginPatternImage(int32_t mapping, int32_t depth, int32_t transparent, int32_t srcWidth,
                                 int32_t srcHeight, int32_t dstWidth, int32_t dstHeight) {
  WriteImageValues(mapping, depth, &transparent, srcWidth, srcHeight, dstWidth, dstHeight);
  WriteOperator("AM", true);
}

void PSLIB::WriteImageValues(int32_t mapping, int32_t depth, const int32_t* transparent, int32_t srcWidth,
                             int32_t srcHeight, int32_t dstWidth, int32_t dstHeight) {
  WriteInteger(mapping);
  WriteOperator("h", false);
  WriteInteger(depth);
  WriteOperator("i", false);
  if (transparent != nullptr) {
    WriteInteger(*transparent);
    WriteOperator("m", false);
  }
  WriteInteger(srcWidth);
  WriteOperator("j", false);
  WriteInteger(srcHeight);
  WriteOperator("k", false);
  WriteInteger(dstWidth);
  // The destination width and height share the single "g" operator.
  WriteInteger(dstHeight);
  WriteOperator("g", false);
}

void PSLIB::ImageBlockHeader(int32_t startLine, int32_t blockHeight, int32_t compression) {
  WriteInteger(startLine);
  WriteInteger(blockHeight);
  WriteInteger(compression);
  // The decoder number comes from DataDecoder: binary transfer wins over ASCII85, and hexadecimal
  // is the fallback.
  WriteInteger(DataDecoder());
  WriteOperator("AQ", true);
  WriteInteger(static_cast<int32_t>(pendingDataLength_));
  // Under binary transfer the length ends its own line, because BeginData adds no line end before
  // the raw bytes.
  WriteOperator("l", binaryTransfer_ != 0);
}

void PSLIB::PatternBlockHeader(int32_t startLine, int32_t blockHeight, int32_t compression) {
  WriteInteger(startLine);
  WriteInteger(blockHeight);
  WriteInteger(compression);
  WriteInteger(DataDecoder());
  WriteOperator("AN", true);
  WriteInteger(static_cast<int32_t>(pendingDataLength_));
  // The pattern header always ends with a blank, whatever the transfer mode.
  WriteOperator("l", false);
}

void PSLIB::EndImage() { WriteOperator("AR", true); }

void PSLIB::EndPatternImage() { WriteOperator("AO", true); }

void PSLIB::SetImageColourSpace(int32_t kind) {
  WriteInteger(kind);
  WriteOperator("AK", true);
}

void PSLIB::SetImagePalette(int32_t kind, int32_t depth, const uint8_t* bytes, uint32_t count) {
  WriteInteger(kind);
  WriteInteger(depth);
  WriteHexString(bytes, count);
  WriteOperator("AL", true);
}

// ---- Image data ----

void PSLIB::BeginData(int32_t, int32_t marker) {
  // Under binary transfer nothing is written, and the data follows the header directly.
  if (binaryTransfer_ == 0) {
    WriteText("\r\n");
    if (marker != 0) WriteText(ascii85_ != 0 ? "<~" : "<");
  }
  // Every block starts at an ASCII85 group boundary and at column 0.
  a85Count_ = 0;
  a85Value_ = 0;
  a85Column_ = 0;
  hexColumn_ = 0;
  inImageData_ = 1;
}

void PSLIB::WriteData(const uint8_t* data, uint32_t count) {
  if (data == nullptr || count == 0) return;
  // The order is binary transfer first, then hexadecimal when ASCII85 is off, then ASCII85.
  if (binaryTransfer_ != 0) return WriteTbcpBytes(data, count);
  if (ascii85_ == 0) return WriteHexContinued(data, count);
  for (uint32_t i = 0; i < count; ++i) {
    // Bytes are gathered big-endian into groups of four. A partial group carries over between
    // calls in a85Value_ and a85Count_.
    a85Value_ = (a85Value_ << 8) | data[i];
    if (++a85Count_ < 4) continue;
    char group[6];
    int length = 0;
    // A group of four zero bytes is written as the single character 'z'.
    if (a85Value_ == 0) {
      group[length++] = 'z';
    } else {
      uint32_t value = a85Value_;
      // The base-85 digits are written most significant first, offset by 33. For example, bytes 00
      // 00 00 01 give "!!!!\"".
      for (int k = 4; k >= 0; --k) {
        group[k] = static_cast<char>(value % 85 + 33);
        value /= 85;
      }
      length = 5;
    }
    WriteBytes(group, static_cast<uint32_t>(length));
    a85Column_ += static_cast<uint32_t>(length);
    // The line breaks after the group that brings the column to 65 or more. A line can therefore
    // run to 69 characters.
    if (a85Column_ >= kPsAscii85LineLength) {
      a85Column_ = 0;
      WriteText("\r\n");
    }
    a85Count_ = 0;
    a85Value_ = 0;
  }
}

void PSLIB::EndData(int32_t mode, int32_t final) {
  // The closing marks are written only on the final call and only outside binary transfer.
  if (final != 0 && binaryTransfer_ == 0) {
    if (ascii85_ != 0) {
      if (a85Count_ != 0) {
        // The pending bytes as the high bytes of a group, count + 1
        // characters of it.
        uint32_t value = a85Value_ << (8 * (4 - a85Count_));
        char group[5];
        for (int k = 4; k >= 0; --k) {
          group[k] = static_cast<char>(value % 85 + 33);
          value /= 85;
        }
        WriteBytes(group, a85Count_ + 1);
      }
      WriteText("~>");
    } else {
      WriteText(">");
    }
  } else if (final != 0 && mode == 1) {
    const uint8_t end = kPsRunLengthEnd;
    WriteBytes(&end, 1);
  }
  a85Count_ = 0;
  a85Value_ = 0;
  inImageData_ = 0;
  WriteText("\r\n");
}

void PSLIB::SelectFont(const char* name, float size, float slant, float shear, float xScale, float yScale,
                          float angle) {
  // A size that is zero, negative or NaN becomes 0.01. Only scales that are exactly 0 are
  // replaced; negative scales are kept.
  if (!(size > 0.0f)) size = 0.01f;
  if (xScale == 0.0f) xScale = 0.01f;
  if (yScale == 0.0f) yScale = 0.01f;
  // For example, size 12 with scales 1 gives a = d = 12. The matrix is then " 12  0  0 -12  0 0
  // ]", given zero slant and shear.
  const float a = size * xScale;
  const float d = size * yScale;
  WriteText("[ ");
  WriteGReal(a);
  WriteGReal(shear);
  WriteGReal(slant * a);
  WriteGReal(-d);
  WriteText(" 0 0 ] ");
  WriteGReal(-angle);
  WriteText(" ");
  WriteText(name != nullptr ? name : "");
  WriteText(" DF ");
}

void PSLIB::ShowText(const uint8_t* codes, uint32_t count, const int16_t* xAdvances, const int16_t* yAdvances,
                        int32_t bytesPerCode, int32_t bold) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // Two-byte codes take four digits each, with a line end after every 76 digits (19 codes) but
  // never after the last code.
  if (bytesPerCode == 2) {
    text += "<";
    uint32_t column = 0;
    for (uint32_t i = 0; i < count; ++i) {
      for (uint32_t b = 0; b < 2; ++b) {
        text += kDigits[codes[2 * i + b] >> 4];
        text += kDigits[codes[2 * i + b] & 15];
      }
      column += 4;
      if (column >= 76 && i + 1 < count) {
        text += "\r\n";
        column = 0;
      }
    }
    text += "> ";
  } else {
    // Single-byte codes start on a new line and have no breaks inside the string.
    text += "\r\n<";
    for (uint32_t i = 0; i < count; ++i) {
      text += kDigits[codes[i] >> 4];
      text += kDigits[codes[i] & 15];
    }
    text += "> ";
  }
  // Advances are used only for two or more codes. They are written per code, x before y, so XYS
  // interleaves both arrays.
  if ((xAdvances != nullptr || yAdvances != nullptr) && count >= 2) {
    text += "[";
    for (uint32_t i = 0; i < count; ++i) {
      if (xAdvances != nullptr) text += std::to_string(xAdvances[i]) + " ";
      if (yAdvances != nullptr) text += std::to_string(yAdvances[i]) + " ";
    }
    text += "] " + std::to_string(bold) + "  ";
    text += xAdvances != nullptr && yAdvances != nullptr ? "XYS" : xAdvances != nullptr ? "XS" : "YS";
    text += "\r\n";
  } else {
    // Without advances, the bold amount and SH follow the string.
    text += " " + std::to_string(bold) + " SH\r\n";
  }
  WriteText(text);
}
