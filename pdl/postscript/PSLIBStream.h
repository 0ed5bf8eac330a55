// PSLIBStream: the byte stream of the PostScript writer. It buffers the
// job's text in 8192 bytes and hands full buffers to the generator's
// output sink; it writes text, raw bytes, hexadecimal digits and strings,
// and, when binary transfer is on, passes bytes under the tagged binary
// protocol. It answers nothing: every byte goes to the sink, which latches
// the first refused write for the generator to answer from the command
// that met it (GOutputSink), so there is no status here to drop. Its code
// is in PSLIB.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "rw/RWCString.h"

class GOutputSink;

class PSLIBStream {
 public:
  static constexpr uint32_t kCapacity = 8192;

  // The sink outlives the stream.
  explicit PSLIBStream(GOutputSink& sink) : sink_(sink) {}
  PSLIBStream(const PSLIBStream&) = delete;
  PSLIBStream& operator=(const PSLIBStream&) = delete;

  // The text, kept in one piece when it fits the buffer (the buffer is
  // flushed first when the free space is too small); a text longer than the
  // buffer goes through in buffer-sized pieces.
  void WriteText(const char* text);
  void WriteString(const RWCString& text);
  void WriteText(const std::string& text);
  // Byte by byte, flushing when the buffer is full.
  void WriteBytes(const void* data, uint32_t count);
  // One byte, flushing a full buffer first.
  void PutByte(uint8_t byte);
  // The bytes under the tagged binary protocol: 0x01, 0x03, 0x04, 0x05,
  // 0x11, 0x13, 0x14, 0x1B and 0x1C become 0x01 and the byte XOR 0x40.
  void WriteTbcpBytes(const uint8_t* data, uint32_t count);
  // Tagged when binary transfer is on, else as they are.
  void WritePassThrough(const uint8_t* data, uint32_t count);
  // Hands the buffered bytes to the sink (which keeps its own errors).
  void Flush();
  // Each byte as two upper-case hexadecimal digits, a line end after every
  // 78 digits. The continued form carries its column over between calls
  // (from the last RestartHexColumn).
  void WriteHex(const uint8_t* data, uint32_t count);
  void WriteHexContinued(const uint8_t* data, uint32_t count);
  void RestartHexColumn() { hexColumn_ = 0; }
  // "<" digits ">" and a blank: bytes (78 digits a line) or 16-bit values,
  // most significant digit first (76 digits a line).
  void WriteHexString(const uint8_t* data, uint32_t count);
  void WriteHexString16(const uint16_t* values, uint32_t count);
  // Drops the buffered text and starts afresh: the hexadecimal column at
  // 0, binary transfer off.
  void Drop();

  // Binary transfer: image data and passed-through bytes go raw, under the
  // tagged binary protocol.
  void SetBinaryTransfer(int32_t on) { binaryTransfer_ = on; }
  int32_t GetBinaryTransfer() const { return binaryTransfer_; }
  uint32_t GetFill() const { return fill_; }

 private:
  void WriteHexDigits(const uint8_t* data, uint32_t count, int32_t& column);

  GOutputSink& sink_;  // not owned
  uint8_t buffer_[kCapacity];
  uint32_t fill_ = 0;
  int32_t hexColumn_ = 0;
  int32_t binaryTransfer_ = 0;
};
