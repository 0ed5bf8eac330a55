/*
 * Runs escape templates through the formatter into an 8192-byte stream; each buffer the stream
 * flushes goes through the sink to the host's output channel, and the stream is rewound to refill.
 * Restart swaps in a new stream, Flush pushes out a partly filled one, and Deliver bypasses the
 * stream entirely.
 */
#include "pdl/pcl5e/GPcl5eOutput.h"


GPcl5eOutput::GPcl5eOutput(const GPcl5eOutputHost& host) : host_(host) { Restart(); }

GPcl5eOutput::~GPcl5eOutput() {
  // The formatter is detached first so it keeps no pointer to the destroyed stream.
  formatter_.SetStream(nullptr);
  PclStreamDestroy(stream_);
}

void GPcl5eOutput::Restart() {
  // The old stream is destroyed unflushed, so bytes it still held are dropped.
  if (stream_ != nullptr) PclStreamDestroy(stream_);
  stream_ = PclStreamCreate(kStreamSize, &sink_, 0);
  formatter_.SetStream(stream_);
}

int16_t GPcl5eOutput::Sink::Flush(PclStream* stream, uint32_t, const uint8_t* data, int32_t length) {
  if (length > 0) {
    GOutputSink::Deliver(owner_->host_.OutputChannel(), owner_->host_.ProgressFlag(),
                         owner_->SinkState(), data, static_cast<uint32_t>(length));
  }
  // Rewinding lets the stream refill its buffer from the start; the latched status goes back to
  // the stream as the answer.
  PclStreamRewind(stream);
  return static_cast<int16_t>(owner_->status_);
}

uint32_t GPcl5eOutput::Emit(const char* text, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f,
                            int32_t g, int32_t h) {
  const int32_t cells[8] = {a, b, c, d, e, f, g, h};
  // All eight cells are set on every call, so unused ones read 0 rather than a previous call's
  // values.
  for (int i = 0; i < 8; ++i) formatter_.SetCell(i, cells[i]);
  formatter_.SetTemplate(text);
  return formatter_.RunToStream();
}

void GPcl5eOutput::EmitRaw(const void* data, int32_t length) {
  if (stream_ != nullptr) PclStreamWrite(stream_, data, length);
}

void GPcl5eOutput::Flush() {
  // A failure is latched by the sink.
  if (stream_ != nullptr) static_cast<void>(PclStreamFlush(stream_));
}

void GPcl5eOutput::Deliver(const uint8_t* data, uint32_t length) {
  GOutputSink::Deliver(host_.OutputChannel(), 0, SinkState(), data, length);
}

int16_t GPcl5eOutput::TakeStatus() {
  const int16_t status = static_cast<int16_t>(status_);
  status_ = 0;
  return status;
}
