// PSLIBDraw: the drawing part of the PostScript writer: numbers in the
// forms the procset's operators take, operators, the device transform
// that puts the page's origin at its top left corner in device units for
// the orientation (mirrored when the job asks), font selections and string
// shows, and images: the framing operators of images and patterns and
// their data as hexadecimal digits, ASCII85 or bytes under the tagged
// binary protocol. It writes through the writer's stream and reads the
// page device's orientation, page size and resolution.
#pragma once

#include <cstdint>

class PSLIBPageDevice;
class PSLIBStream;

class PSLIBDraw {
 public:
  // The stream and the page device outlive the part.
  PSLIBDraw(PSLIBStream& out, const PSLIBPageDevice& device) : out_(out), device_(device) {}
  PSLIBDraw(const PSLIBDraw&) = delete;
  PSLIBDraw& operator=(const PSLIBDraw&) = delete;

  // ---- Numbers and operators ----
  // n in decimal and one blank.
  void WriteInteger(int32_t n);
  // A 32-bit real with four truncated decimals ("2.5000", ".2500",
  // "-.5000", "3", "0") and one blank. The integer part is taken as a
  // 16-bit value, as the printer's operators expect.
  void WriteReal(float x);
  // The real form of the font operations: a sign character (a blank for
  // positive values), the number with four truncated decimals and a blank.
  void WriteGReal(float x);
  // The name followed by a line end or by one blank; nothing for an empty
  // name.
  void WriteOperator(const char* name, bool lineEnd);
  // "[" the values as integers "]".
  void WriteIntegerArray(const int16_t* values, uint32_t count);
  // The default matrix, the mirror, then the translation, rotation and
  // scale that put the page's origin at its top left corner in device
  // units for the orientation.
  void WriteDeviceTransform();
  void SetMirror(int32_t on) { mirror_ = on; }
  int32_t GetMirror() const { return mirror_; }

  // ---- Text ----
  // Selects a font: "[ a shear slant*a -d 0 0 ] -angle name DF " with
  // a = size * xScale and d = size * yScale (a size or scale of 0 or less
  // counts as 0.01). The name is a PostScript name ("/F000000") or a
  // string ("(Arial000)") that the procset turns into a re-encoded copy.
  void SelectFont(const char* name, float size, float slant, float shear, float xScale, float yScale, float angle);
  // Shows codes at the current point: a hexadecimal string (four digits a
  // code when two bytes per code), then the advances and "XYS", "XS" or
  // "YS" when there are advances and at least two codes, else "SH"; bold
  // is the pseudo-bold amount in device units.
  void ShowText(const uint8_t* codes, uint32_t count, const int16_t* xAdvances, const int16_t* yAdvances,
                int32_t bytesPerCode, int32_t bold);

  // ---- Images ----
  // The framing operators of images and patterns.
  void BeginImage(int32_t mapping, int32_t depth, int32_t srcWidth, int32_t srcHeight, int32_t dstWidth,
                  int32_t dstHeight);
  void BeginPatternImage(int32_t mapping, int32_t depth, int32_t transparent, int32_t srcWidth, int32_t srcHeight,
                         int32_t dstWidth, int32_t dstHeight);
  void ImageBlockHeader(int32_t startLine, int32_t blockHeight, int32_t compression);
  void PatternBlockHeader(int32_t startLine, int32_t blockHeight, int32_t compression);
  void EndImage();
  void EndPatternImage();
  // kind 0 gray, 1 RGB, and "AK"; with a palette, the kind, the depth, the
  // palette bytes as a hexadecimal string and "AL".
  void SetImageColourSpace(int32_t kind);
  void SetImagePalette(int32_t kind, int32_t depth, const uint8_t* bytes, uint32_t count);
  // The byte count the next block header announces.
  void SetPendingDataLength(uint32_t length) { pendingDataLength_ = length; }
  // Image data in ASCII85 rather than hexadecimal digits (when binary
  // transfer is off).
  void SetAscii85(int32_t on) { ascii85_ = on; }
  int32_t GetAscii85() const { return ascii85_; }
  // The decoder number of the block headers: 0 binary, 1 hexadecimal, 2
  // ASCII85.
  int32_t DataDecoder() const;
  // Opens the data that follows a block header (a line end unless binary;
  // the data's opening bracket when marker is set).
  void BeginData(int32_t mode, int32_t marker);
  // The bytes under binary transfer, in ASCII85 or as hexadecimal digits.
  void WriteData(const uint8_t* data, uint32_t count);
  // Ends the data: the partial ASCII85 group and "~>", or ">", or under
  // binary transfer the run-length end marker for mode 1; then a line end.
  void EndData(int32_t mode, int32_t final);
  int32_t IsInImageData() const { return inImageData_; }
  // A job's start: no mirror, hexadecimal data, and no image block the job
  // before left open.
  void Reset();

 private:
  // The image values before "AP" or "AM" (the transparent flag only for a
  // pattern).
  void WriteImageValues(int32_t mapping, int32_t depth, const int32_t* transparent, int32_t srcWidth,
                        int32_t srcHeight, int32_t dstWidth, int32_t dstHeight);

  PSLIBStream& out_;               // not owned
  const PSLIBPageDevice& device_;  // not owned
  int32_t mirror_ = 0;
  int32_t ascii85_ = 0;
  // Image data state.
  uint32_t pendingDataLength_ = 0;
  int32_t inImageData_ = 0;
  uint32_t a85Count_ = 0;
  uint32_t a85Value_ = 0;
  uint32_t a85Column_ = 0;
};
