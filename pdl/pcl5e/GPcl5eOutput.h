// GPcl5eOutput: where the PCL 5e generator's bytes go. Every escape
// sequence and GL/2 instruction runs from an escape template through its
// formatter into its 8192-byte stream; the stream hands each full buffer to
// its sink, which sends it to the job's output channel under the shared
// rule (GOutputSink) and rewinds the stream. It keeps the sink's latched
// status and output-ok flag, which the generator stores.
// It touches nothing of the generator but the base's output channel and
// progress flag, read at each delivery through GPcl5eOutputHost.
#pragma once

#include <cstdint>

#include "pdl/pcl5e/GEscapeFormatter.h"
#include "pdl/GOutputSink.h"
#include "pdl/pcl5e/PclStream.h"

class GOutputChannel;

// What the output asks of the generator that owns it: the channel its
// bytes go to and the progress flag, at each delivery.
class GPcl5eOutputHost {
 public:
  virtual GOutputChannel* OutputChannel() const = 0;
  virtual int32_t ProgressFlag() const = 0;

 protected:
  ~GPcl5eOutputHost() = default;
};

class GPcl5eOutput {
 public:
  static constexpr int32_t kStreamSize = 8192;

  // Output ok, status 0, a new stream.
  explicit GPcl5eOutput(const GPcl5eOutputHost& host);
  // Destroys the stream without flushing it.
  ~GPcl5eOutput();
  GPcl5eOutput(const GPcl5eOutput&) = delete;
  GPcl5eOutput& operator=(const GPcl5eOutput&) = delete;

  // A new, empty stream in place of the one there (not flushed).
  void Restart();

  // Runs the template with the cells A to H into the stream; answers the
  // bytes written.
  uint32_t Emit(const char* text, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0, int32_t e = 0,
                int32_t f = 0, int32_t g = 0, int32_t h = 0);
  // Writes bytes as they are, through the stream.
  void EmitRaw(const void* data, int32_t length);
  // Sends what the stream holds (a failure latched).
  void Flush();
  // Bytes straight to the channel, without a progress tick: the caller
  // flushes the stream first.
  void Deliver(const uint8_t* data, uint32_t length);
  // The formatter, for templates run into a buffer or cells set one by
  // one.
  GEscapeFormatter& Formatter() { return formatter_; }

  // The latched status, reset to 0 (the output stays off).
  [[nodiscard]] int16_t TakeStatus();
  // A status a nested operation answered is latched again (GOutputSink).
  void Relatch(int16_t answered) { status_ = GOutputSink::Relatched(status_, answered); }
  uint16_t Status() const { return status_; }
  int32_t Ok() const { return ok_; }
  // The latch and the flag as stored, or back to a job's start (0, 1).
  void SetLatch(uint16_t status, int32_t ok) {
    status_ = status;
    ok_ = ok;
  }

 private:
  // The stream hands it full buffers; it sends them to the channel under
  // the shared rule and rewinds the stream.
  class Sink : public GOutputSink, public PclStreamCallback {
   public:
    explicit Sink(GPcl5eOutput* owner) : owner_(owner) {}
    using GOutputSink::Flush;
    int16_t Flush(PclStream* stream, uint32_t userValue, const uint8_t* data, int32_t length) override;

   private:
    GPcl5eOutput* owner_;
  };

  GOutputSink::State SinkState() { return {ok_, status_, lastTick_}; }

  const GPcl5eOutputHost& host_;
  Sink sink_{this};
  PclStream* stream_ = nullptr;
  GEscapeFormatter formatter_;
  uint32_t lastTick_ = 0;
  uint16_t status_ = 0;
  int32_t ok_ = 1;
};
