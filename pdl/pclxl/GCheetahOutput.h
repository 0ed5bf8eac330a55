// GCheetahOutput: the way a PCL XL job's bytes leave its generator. It owns
// the stream encoder (XLStream) and its 8192-byte buffer, whose full buffers
// its sink hands to the job's output channel under the output rule
// (GOutputSink: the first failing write latched, writing switched off); it
// keeps the write status every operation of the generator answers, taken
// and cleared by the operation that answers it; and it writes the stream
// header with the protocol version the device reads. It reads the
// channel, progress flag, configuration, driver instance and job settings
// through GCheetahOutputHost, and writes the generator's stored write status
// and write-enabled flag; it touches nothing else.
#pragma once

#include <cstdint>

#include "pdl/GOutputSink.h"
#include "pdl/pclxl/XLStream.h"

class GAttribute;
class GConfiguration;
class GDriverInstance;
class GOutputChannel;
class GJobSetUp;

// What the output reads of the generator base: the job's channel and
// progress flag at each delivery, and what the stream header takes.
class GCheetahOutputHost {
 public:
  virtual GOutputChannel* OutputChannel() const = 0;
  virtual int32_t ProgressFlag() const = 0;
  virtual GConfiguration* Configuration() const = 0;
  virtual GDriverInstance* DriverInstance() const = 0;
  virtual const GJobSetUp& JobSetUp() const = 0;

 protected:
  ~GCheetahOutputHost() = default;
};

class GCheetahOutput {
 public:
  // Size of the stream buffer.
  static constexpr int32_t kStreamBufferSize = 8192;

  // The host's channel and progress flag are read at each delivery;
  // the status and the enabled flag are the generator's stored ones.
  GCheetahOutput(const GCheetahOutputHost& host, uint16_t& writeStatus, int32_t& writeEnabled);
  GCheetahOutput(const GCheetahOutput&) = delete;
  GCheetahOutput& operator=(const GCheetahOutput&) = delete;

  // The stream written to (null when its creation failed: the writers then
  // do nothing).
  XLStream* S() const { return stream_.get(); }
  // A new, empty stream; the old one is destroyed without being flushed.
  void NewStream();
  // Writes the buffered bytes out.
  void Flush();
  // Writes bytes straight to the channel, past the stream (raw inserts).
  void WriteToChannel(const uint8_t* data, uint32_t length);

  // The stream header; with flag 0 its comment names the product or the
  // driver version.
  void EnsureStreamStarted(int32_t flag);
  // The protocol class and revision the device reads: the configuration's
  // when it holds both and the application does not ask for the basic
  // one, else 2.0.
  void GetProtocolVersion(uint16_t* protocolClass, uint16_t* revision);
  // True when the device's protocol is at least the one asked.
  bool SupportsProtocol(uint16_t protocolClass, uint16_t revision);

  // The write status, taken and cleared.
  [[nodiscard]] int16_t TakeWriteStatus();
  // Clears the attribute's changed mark; the write status, taken.
  [[nodiscard]] int16_t ClearChangedMark(GAttribute* attribute);
  // The write status as it stands, left for the operation that runs.
  uint16_t WriteStatus() const { return writeStatus_; }
  // A nested operation answered: its status latched again for the
  // operation around it (GOutputSink::Relatched).
  void Relatch(int16_t answered) { writeStatus_ = GOutputSink::Relatched(writeStatus_, answered); }

 private:
  // Full buffers of the stream go to the channel.
  class StreamSink : public GOutputSink {
   public:
    explicit StreamSink(GCheetahOutput& owner) : owner_(owner) {}
    int16_t Flush(void* stream, uint32_t userValue, const uint8_t* data, int32_t length) override;

   private:
    GCheetahOutput& owner_;
  };

  const GCheetahOutputHost& host_;
  uint16_t& writeStatus_;
  int32_t& writeEnabled_;
  uint32_t lastTick_ = 0;
  StreamSink sink_{*this};
  XLStreamPtr stream_;
};
