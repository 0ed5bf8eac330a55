// The writer's drawing primitives (numbers, operators, the device
// transform) and its image data: the framing operators of images and
// patterns, and the data itself as hexadecimal digits, ASCII85 or bytes
// under the tagged binary protocol.
#include "pdl/postscript/PSLIBDraw.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "pdl/postscript/PSLIBPageDevice.h"
#include "pdl/postscript/PSLIBStream.h"

namespace {

// The whole part of a non-negative real in the range of the given integer
// type: larger values (and values no integer holds) take its largest.
template <typename T>
T PsWholePart(float x, T largest) {
  // Negative values and NaN fail this test and give 0; with 32767 as largest, 40000.0 gives 32767
  // and 3.75 gives 3.
  if (!(x >= 0.0f)) return 0;
  const float whole = std::floor(x);
  return whole >= static_cast<float>(largest) ? largest : static_cast<T>(whole);
}

// The four truncated decimals of x after its whole part, computed in
// single precision as the writer's reals are.
int32_t PsFourDecimals(float x, float whole) {
  // For 2.5 with whole 2 the scaled part is 5000; floor truncates, so no digit is rounded up, and
  // the clamp keeps every result to four digits.
  const float scaled = (x - whole) * 10000.0f;
  const float floored = std::floor(scaled);
  if (!(floored >= 0.0f)) return 0;
  return floored > 9999.0f ? 9999 : static_cast<int32_t>(floored);
}

// Zeros that set f into the four places after the point: 5 gives 0005, so 1.0005 keeps its value,
// while 5000 gives none and 2.5 is written 2.5000.
const char* PsZeroPrefix(int32_t f) { return f < 10 ? "000" : f < 100 ? "00" : f < 1000 ? "0" : ""; }

// RunLengthDecode's end-of-data byte, written after run-length data under binary transfer.
constexpr uint8_t kPsRunLengthEnd = 128;
// ASCII85 characters on a line before a line end.
constexpr uint32_t kPsAscii85LineLength = 65;

}  // namespace

// ---- Numbers and operators ----

void PSLIBDraw::WriteInteger(int32_t n) { out_.WriteText(std::to_string(n) + " "); }

// Writes at most four truncated decimals and no leading zero: -0.25 gives -.2500, 3 gives 3 and 0
// gives 0, each followed by a blank.
void PSLIBDraw::WriteReal(float x) {
  std::string text;
  if (x < 0.0f) {
    text += '-';
    x = -x;
  }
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
  out_.WriteText(text);
}

void PSLIBDraw::WriteGReal(float x) {
  // The sign is a blank for non-negative values, so each number starts with a separator: 1.5 gives
  // " 1.5000 " and 0.25 gives " .2500 ".
  char sign = ' ';
  if (x < 0.0f) {
    sign = '-';
    x = -x;
  }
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
  // A failed or cut-off conversion writes an error comment on its own line instead of the number.
  if (length <= 0 || length >= static_cast<int>(sizeof text)) {
    out_.WriteText("\r\n%% PSLIB error in converting GReal to asc\r\n");
    return;
  }
  out_.WriteText(text);
}

void PSLIBDraw::WriteOperator(const char* name, bool lineEnd) {
  // A null or empty name writes nothing; lineEnd chooses a line end instead of a blank after the
  // name.
  if (name == nullptr || *name == '\0') return;
  out_.WriteText(std::string(name) + (lineEnd ? "\r\n" : " "));
}

void PSLIBDraw::WriteIntegerArray(const int16_t* values, uint32_t count) {
  std::string text = "[";
  // A null array gives []; no blank follows the closing bracket.
  for (uint32_t i = 0; values != nullptr && i < count; ++i) text += std::to_string(values[i]) + " ";
  text += "]";
  out_.WriteText(text);
}

void PSLIBDraw::WriteDeviceTransform() {
  WriteOperator("AF", true);
  // Mirroring scales x by -1 and moves it back by the page width, so the mirrored drawing stays on
  // the sheet.
  if (mirror_ != 0) out_.WriteText("[-1 0 0 1 " + std::to_string(device_.GetPageWidth()) + " 0] concat\r\n");
  int32_t tx = 0;
  int32_t ty = 0;
  float rotation = 0.0f;
  // Orientation 0, and any value other than 1 to 3, only moves the origin up by the page height,
  // because the scale below points y downward. Orientation 1 does the same unless keep-portrait
  // turns it by 90 degrees. Orientation 2 moves by the page width and turns by 180 degrees, and 3
  // does likewise unless keep-portrait turns it by 270.
  switch (device_.GetOrientation()) {
    case 1:
      if (device_.GetKeepPortrait() != 0) {
        rotation = 90.0f;
      } else {
        ty = device_.GetPageHeight();
      }
      break;
    case 2:
      tx = device_.GetPageWidth();
      rotation = 180.0f;
      break;
    case 3:
      if (device_.GetKeepPortrait() != 0) {
        // The turn by 270 degrees puts the drawing below and left of the
        // origin: moved by the page size it lands on the sheet again.
        tx = device_.GetPageWidth();
        ty = device_.GetPageHeight();
        rotation = 270.0f;
      } else {
        tx = device_.GetPageWidth();
        rotation = 180.0f;
      }
      break;
    default:
      ty = device_.GetPageHeight();
      break;
  }
  // A zero translation or a zero rotation writes no operator at all.
  if (tx != 0 || ty != 0) {
    WriteInteger(tx);
    WriteInteger(ty);
    WriteOperator("AE", true);
  }
  if (rotation != 0.0f) {
    WriteReal(rotation);
    WriteOperator("AD", true);
  }
  // Device units become points, 72 per inch, with y pointing down: 144 dpi on both axes gives
  // .5000 -.5000 AC. A zero resolution gives a zero factor, and with both zero no scale is
  // written.
  const float sx = device_.GetXResolution() != 0 ? 72.0f / static_cast<float>(device_.GetXResolution()) : 0.0f;
  const float sy = device_.GetYResolution() != 0 ? -72.0f / static_cast<float>(device_.GetYResolution()) : 0.0f;
  if (sx != 0.0f || sy != 0.0f) {
    WriteReal(sx);
    WriteReal(sy);
    WriteOperator("AC", true);
  }
}

// ---- Image framing ----

void PSLIBDraw::BeginImage(int32_t mapping, int32_t depth, int32_t srcWidth, int32_t srcHeight, int32_t dstWidth,
                          int32_t dstHeight) {
  WriteImageValues(mapping, depth, nullptr, srcWidth, srcHeight, dstWidth, dstHeight);
  WriteOperator("AP", true);
}

void PSLIBDraw::BeginPatternImage(int32_t mapping, int32_t depth, int32_t transparent, int32_t srcWidth,
                                 int32_t srcHeight, int32_t dstWidth, int32_t dstHeight) {
  WriteImageValues(mapping, depth, &transparent, srcWidth, srcHeight, dstWidth, dstHeight);
  WriteOperator("AM", true);
}

// Each value is followed by the operator that takes it; the transparent value is written for
// patterns only, before the source size.
void PSLIBDraw::WriteImageValues(int32_t mapping, int32_t depth, const int32_t* transparent, int32_t srcWidth,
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
  WriteInteger(dstHeight);
  WriteOperator("g", false);
}

void PSLIBDraw::ImageBlockHeader(int32_t startLine, int32_t blockHeight, int32_t compression) {
  WriteInteger(startLine);
  WriteInteger(blockHeight);
  WriteInteger(compression);
  // The decoder number follows DataDecoder: binary transfer wins over ASCII85 and gives 0, ASCII85
  // gives 2, hexadecimal digits give 1.
  WriteInteger(DataDecoder());
  WriteOperator("AQ", true);
  WriteInteger(static_cast<int32_t>(pendingDataLength_));
  // Under binary transfer BeginData writes no line end of its own, so this one ends the header
  // line before the raw bytes.
  WriteOperator("l", out_.GetBinaryTransfer() != 0);
}

void PSLIBDraw::PatternBlockHeader(int32_t startLine, int32_t blockHeight, int32_t compression) {
  WriteInteger(startLine);
  WriteInteger(blockHeight);
  WriteInteger(compression);
  WriteInteger(DataDecoder());
  WriteOperator("AN", true);
  WriteInteger(static_cast<int32_t>(pendingDataLength_));
  WriteOperator("l", false);
}

void PSLIBDraw::EndImage() { WriteOperator("AR", true); }

void PSLIBDraw::EndPatternImage() { WriteOperator("AO", true); }

void PSLIBDraw::SetImageColourSpace(int32_t kind) {
  WriteInteger(kind);
  WriteOperator("AK", true);
}

void PSLIBDraw::SetImagePalette(int32_t kind, int32_t depth, const uint8_t* bytes, uint32_t count) {
  WriteInteger(kind);
  WriteInteger(depth);
  out_.WriteHexString(bytes, count);
  WriteOperator("AL", true);
}

// ---- Image data ----

int32_t PSLIBDraw::DataDecoder() const { return out_.GetBinaryTransfer() != 0 ? 0 : ascii85_ != 0 ? 2 : 1; }

// Mirroring and ASCII85 are turned off along with the data state.
void PSLIBDraw::Reset() {
  mirror_ = 0;
  ascii85_ = 0;
  pendingDataLength_ = 0;
  inImageData_ = 0;
  a85Count_ = 0;
  a85Value_ = 0;
  a85Column_ = 0;
}

void PSLIBDraw::BeginData(int32_t, int32_t marker) {
  if (out_.GetBinaryTransfer() == 0) {
    out_.WriteText("\r\n");
    // With marker set the data opens with <~ for ASCII85 or < for hexadecimal digits.
    if (marker != 0) out_.WriteText(ascii85_ != 0 ? "<~" : "<");
  }
  a85Count_ = 0;
  a85Value_ = 0;
  a85Column_ = 0;
  // Each block starts a fresh ASCII85 group and a fresh hexadecimal line.
  out_.RestartHexColumn();
  inImageData_ = 1;
}

void PSLIBDraw::WriteData(const uint8_t* data, uint32_t count) {
  if (data == nullptr || count == 0) return;
  // Raw data is escaped for the tagged binary protocol; hexadecimal data continues the column
  // BeginData restarted.
  if (out_.GetBinaryTransfer() != 0) return out_.WriteTbcpBytes(data, count);
  if (ascii85_ == 0) return out_.WriteHexContinued(data, count);
  for (uint32_t i = 0; i < count; ++i) {
    // Bytes are packed most significant first, four to a group.
    a85Value_ = (a85Value_ << 8) | data[i];
    if (++a85Count_ < 4) continue;
    char group[6];
    int length = 0;
    // An all-zero group is the single character z; any other is five base-85 digits, most
    // significant first, each plus 33, so bytes 0 0 0 1 give !!!!".
    if (a85Value_ == 0) {
      group[length++] = 'z';
    } else {
      uint32_t value = a85Value_;
      for (int k = 4; k >= 0; --k) {
        group[k] = static_cast<char>(value % 85 + 33);
        value /= 85;
      }
      length = 5;
    }
    out_.WriteBytes(group, static_cast<uint32_t>(length));
    a85Column_ += static_cast<uint32_t>(length);
    // The line ends once 65 characters are reached, after 13 five-character groups; a z counts as
    // one.
    if (a85Column_ >= kPsAscii85LineLength) {
      a85Column_ = 0;
      out_.WriteText("\r\n");
    }
    a85Count_ = 0;
    a85Value_ = 0;
  }
}

void PSLIBDraw::EndData(int32_t mode, int32_t final) {
  // Only the last call closes hexadecimal or ASCII85 data; under binary transfer the last call of
  // run-length data (mode 1) writes the end byte instead.
  if (final != 0 && out_.GetBinaryTransfer() == 0) {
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
        out_.WriteBytes(group, a85Count_ + 1);
      }
      out_.WriteText("~>");
    } else {
      out_.WriteText(">");
    }
  } else if (final != 0 && mode == 1) {
    const uint8_t end = kPsRunLengthEnd;
    out_.WriteBytes(&end, 1);
  }
  a85Count_ = 0;
  a85Value_ = 0;
  inImageData_ = 0;
  // Every call ends with a line end and leaves no group pending.
  out_.WriteText("\r\n");
}

void PSLIBDraw::SelectFont(const char* name, float size, float slant, float shear, float xScale, float yScale,
                          float angle) {
  // A size that is not positive (NaN included) and a zero scale become 0.01.
  if (!(size > 0.0f)) size = 0.01f;
  if (xScale == 0.0f) xScale = 0.01f;
  if (yScale == 0.0f) yScale = 0.01f;
  // The matrix is [a shear slant*a -d 0 0], y negated for the downward device space: size 12 with
  // both scales 1 and no slant gives 12 0 0 -12. The angle is written negated before the font
  // name.
  const float a = size * xScale;
  const float d = size * yScale;
  out_.WriteText("[ ");
  WriteGReal(a);
  WriteGReal(shear);
  WriteGReal(slant * a);
  WriteGReal(-d);
  out_.WriteText(" 0 0 ] ");
  WriteGReal(-angle);
  out_.WriteText(" ");
  out_.WriteText(name != nullptr ? name : "");
  out_.WriteText(" DF ");
}

void PSLIBDraw::ShowText(const uint8_t* codes, uint32_t count, const int16_t* xAdvances, const int16_t* yAdvances,
                        int32_t bytesPerCode, int32_t bold) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // Two-byte codes give four digits each and a line end every 76 digits, never after the last
  // code; one-byte codes start on a new line and run unbroken.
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
    text += "\r\n<";
    for (uint32_t i = 0; i < count; ++i) {
      text += kDigits[codes[i] >> 4];
      text += kDigits[codes[i] & 15];
    }
    text += "> ";
  }
  // Advances are written only with two or more codes, x before y for each code, and choose XYS, XS
  // or YS; otherwise SH shows the string, so codes 41 42 with no advances and bold 0 give <4142>
  // 0 SH.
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
    text += " " + std::to_string(bold) + " SH\r\n";
  }
  out_.WriteText(text);
}
