// PSLIB: the PostScript writer that the PostScript generator owns. It
// buffers the job's text in 8192 bytes and hands full buffers to the
// generator's output sink; it knows the fixed parts of a DSC job (header
// comments, prolog with the procsets, setup, page frames, trailer) and keeps
// the settings that go into them, among them the page-device features that
// become one setpagedevice block in the setup and in every page setup that
// changes one. What it wrote (the procsets and dictionaries begun, the
// page-device features and the marks of those still to be written) it
// keeps in the generator's sent state (GPostScriptSentState), which the
// printer's forgetting resets. Its writers answer nothing: every byte goes
// to the sink, which latches the first refused write for the generator to
// answer from the command that met it (GOutputSink), so there is no status
// here to drop.
#pragma once

#include <cstdint>
#include <string>

#include "pdl/GPostScriptSentState.h"
#include "rw/RWCString.h"

class GOutputSink;

class PSLIB {
 public:
  static constexpr uint32_t kCapacity = 8192;

  // The procsets the prolog carries; the forced standard procset is the
  // standard one, written again even when it was.
  enum ProcSet : int { kStandardProcSet = 0, kWin35ProcSet = 1, kForcedStandardProcSet = 2 };

  // The sink and the sent state outlive the writer.
  PSLIB(GOutputSink& sink, GPostScriptSentState& sent);
  PSLIB(const PSLIB&) = delete;
  PSLIB& operator=(const PSLIB&) = delete;

  // ---- Buffer and raw output ----
  // The text, kept in one piece when it fits the buffer (the buffer is
  // flushed first when the free space is too small); a text longer than the
  // buffer goes through in buffer-sized pieces.
  void WriteText(const char* text);
  void WriteString(const RWCString& text);
  void WriteText(const std::string& text);
  // Byte by byte, flushing when the buffer is full.
  void WriteBytes(const void* data, uint32_t count);
  // The bytes under the tagged binary protocol: 0x01, 0x03, 0x04, 0x05,
  // 0x11, 0x13, 0x14, 0x1B and 0x1C become 0x01 and the byte XOR 0x40.
  void WriteTbcpBytes(const uint8_t* data, uint32_t count);
  // Tagged when binary transfer is on, else as they are.
  void WritePassThrough(const uint8_t* data, uint32_t count);
  // Hands the buffered bytes to the sink (which keeps its own errors).
  void Flush();
  // Each byte as two upper-case hexadecimal digits, a line end after every
  // 78 digits. The continued form carries its column over between calls.
  void WriteHex(const uint8_t* data, uint32_t count);
  void WriteHexContinued(const uint8_t* data, uint32_t count);
  // "<" digits ">" and a blank: bytes (78 digits a line) or 16-bit values,
  // most significant digit first (76 digits a line).
  void WriteHexString(const uint8_t* data, uint32_t count);
  void WriteHexString16(const uint16_t* values, uint32_t count);

  // ---- Job structure ----
  // The header comments, the prolog (error handler and the two procsets)
  // and the setup, preceded by a control-D when asked and by the switch to
  // the tagged binary protocol when binary transfer is on. Page numbers
  // restart here.
  void WriteJobHeader(int controlD);
  // A procset's DSC resource, once a job (the forced standard procset:
  // again, even when written).
  void WriteProcSet(ProcSet procSet);
  // Writes the procset when needed and begins its dictionary once.
  void BeginProcSet(ProcSet procSet);
  // Ends the procset's dictionary when it is the one begun last.
  void EndProcSet(ProcSet procSet);
  // The procset's name (none for the forced standard procset).
  static void GetProcSetName(ProcSet procSet, RWCString& out);
  void WritePageSetup();
  void WritePageEnd();
  void WriteTrailer(int controlD);
  // Drops the buffered text and clears the job's settings (see the .cpp).
  void Reset();
  // Clears the settings Reset keeps that a document sets for itself: the
  // error handler, the two setup strings and keep-portrait.
  void ForgetDocumentSettings();

  // ---- Setup settings (recorded; written by the structure operations) ----
  // The document name for the title comment. Bytes below 32 (line ends,
  // control-D and the like) are replaced by blanks, so a name can neither
  // end the comment nor the job.
  void SetTitle(const RWCString& title);
  // Also arms the language-level check.
  void SetErrorHandler(int32_t on);
  void SetCmykProcessColour(int32_t on) { cmykProcessColour_ = on; }
  void SetSetupString1(const RWCString& text);
  void SetSetupString2(const RWCString& text);
  void SetBinaryTransfer(int32_t on) { binaryTransfer_ = on; }
  void SetAscii85(int32_t on) { ascii85_ = on; }
  void SetMirror(int32_t on) { mirror_ = on; }
  void SetNegative(int32_t on) { negative_ = on; }
  void SetColourStrings(const RWCString strings[6]);
  void SetJobTimeout(int16_t seconds);
  void SetWaitTimeout(int16_t seconds);

  // ---- Page-device features (PSLIBPageDevice.cpp) ----
  void SetDeferredMediaSelection(int32_t on);
  void SetResolution(int16_t x, int16_t y);
  void SetPreRenderingEnhance(int16_t level);
  // Stores the pair in the orientation's order and marks it when it changed.
  void SetPageSize(int16_t width, int16_t height);
  void SetMediaType(const RWCString& name);
  void SetManualFeed(int32_t on);
  // Positions 254 and 255 are stored but not marked.
  void SetMediaPosition(int16_t position);
  void SetOutputBin(int16_t bin, int16_t kind);
  // Counts below 1 are ignored.
  void SetCopyCount(int16_t count);
  void SetCollate(int32_t on);
  void SetDuplex(int16_t duplex);
  void SetPostRenderingEnhance(int16_t level);
  void SetSparetone(int16_t on);
  void SetExtendedPrintArea(int32_t on);
  // 0 portrait, 1 landscape, 2 portrait turned, 3 landscape turned; a new
  // code turns the stored page size and marks it.
  void SetOrientation(uint8_t code);
  void SetKeepPortrait(int32_t on);
  void SetTumbleFlag();
  void SetHalftone(int32_t custom);
  void SetScreenFrequency(uint16_t tenths);
  void SetScreenAngle(uint16_t tenths);
  // The changed features as one setpagedevice block; clears their marks.
  void WritePageDeviceBlock();
  // The custom screen block, when armed with a custom screen.
  void WriteHalftoneBlock();

  // ---- Drawing primitives (PSLIBDraw.cpp) ----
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
  int16_t GetXResolution() const { return sent_.pageDevice.xResolution; }
  int16_t GetYResolution() const { return sent_.pageDevice.yResolution; }

  // ---- Image data (PSLIBDraw.cpp) ----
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
  // The decoder number of the block headers: 0 binary, 1 hexadecimal, 2
  // ASCII85.
  int32_t DataDecoder() const { return binaryTransfer_ != 0 ? 0 : ascii85_ != 0 ? 2 : 1; }
  // Opens the data that follows a block header (a line end unless binary;
  // the data's opening bracket when marker is set).
  void BeginData(int32_t mode, int32_t marker);
  // The bytes under binary transfer, in ASCII85 or as hexadecimal digits.
  void WriteData(const uint8_t* data, uint32_t count);
  // Ends the data: the partial ASCII85 group and "~>", or ">", or under
  // binary transfer the run-length end marker for mode 1; then a line end.
  void EndData(int32_t mode, int32_t final);
  int32_t IsInImageData() const { return inImageData_; }

  // ---- State read by the generator and the tests ----
  int32_t GetPageNumber() const { return pageNumber_; }
  uint32_t GetFill() const { return fill_; }
  int32_t GetFeaturesPending() const { return sent_.pageDevice.featuresPending; }
  int32_t GetBinaryTransfer() const { return binaryTransfer_; }
  int32_t GetAscii85() const { return ascii85_; }
  int32_t GetMirror() const { return mirror_; }
  int32_t GetNegative() const { return negative_; }
  int32_t GetKeepPortrait() const { return keepPortrait_; }
  uint8_t GetOrientation() const { return sent_.pageDevice.orientation; }
  int16_t GetPageWidth() const { return sent_.pageDevice.pageWidth; }
  int16_t GetPageHeight() const { return sent_.pageDevice.pageHeight; }
  const RWCString& GetTitle() const { return title_; }

 private:
  // The page-device features in the order of the block.
  enum Feature : int {
    kDeferredMediaSelection,
    kResolution,
    kPreRenderingEnhance,
    kPageSize,
    kMediaType,
    kManualFeed,
    kMediaPosition,
    kOutputBin,
    kNumCopies,
    kCollate,
    kDuplex,
    kPostRenderingEnhance,
    kSparetone,
    kExtendedPrintArea,
    kFeatureCount
  };
  void Mark(Feature feature);
  // Stores the value and marks its feature; 0.
  template <typename T, typename V>
  void Record(T& field, V value, Feature feature);
  // The duplex entry for the current orientation and tumble flag.
  std::string DuplexText() const;
  // One byte into the buffer, flushing a full buffer first.
  void PutByte(uint8_t byte);
  void WriteHexDigits(const uint8_t* data, uint32_t count, int32_t& column);
  // The image values before "AP" or "AM" (the transparent flag only for a
  // pattern).
  void WriteImageValues(int32_t mapping, int32_t depth, const int32_t* transparent, int32_t srcWidth,
                        int32_t srcHeight, int32_t dstWidth, int32_t dstHeight);

  GOutputSink& sink_;  // not owned
  // What the job wrote: procsets, dictionaries, page-device features.
  GPostScriptSentState& sent_;  // not owned
  uint8_t buffer_[kCapacity];
  uint32_t fill_ = 0;

  int32_t pageNumber_ = 0;
  RWCString title_;

  int32_t errorHandler_ = 0;
  int32_t levelCheckPending_ = 0;
  int32_t jobTimeoutPending_ = 0;
  int16_t jobTimeout_ = 0;
  int32_t waitTimeoutPending_ = 0;
  int16_t waitTimeout_ = 0;
  int32_t setupString1Set_ = 0;
  RWCString setupString1_;
  int32_t setupString2Set_ = 0;
  RWCString setupString2_;
  int32_t cmykProcessColour_ = 0;
  int32_t binaryTransfer_ = 0;
  int32_t ascii85_ = 0;
  int32_t mirror_ = 0;
  int32_t negative_ = 0;
  int32_t colourStringsSet_ = 0;
  RWCString colourStrings_[6];
  int32_t hexColumn_ = 0;
  // Image data state.
  uint32_t pendingDataLength_ = 0;
  int32_t inImageData_ = 0;
  uint32_t a85Count_ = 0;
  uint32_t a85Value_ = 0;
  uint32_t a85Column_ = 0;

  // Page-device settings the block does not write.
  int32_t keepPortrait_ = 0;
  int32_t halftoneArmed_ = 0;
  int32_t customScreen_ = 0;
  uint16_t screenFrequency_ = 1060;
  uint16_t screenAngle_ = 450;
};
