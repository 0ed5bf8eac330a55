/*
 * Tracks a channel's state through closed, open, in document and finished. The base steps only
 * move the state and answer kDone or kNotAllowed, while Write moves the bytes. WriteString begins
 * a document from the open state, and Close and Abort end an open document first. Abort leaves the
 * channel finished, which IsClosed counts as closed but Open refuses.
 */
#include "model/GOutputChannel.h"

GOutputChannel::GOutputChannel(const RWWString& name) : bytesWritten_(0), name_(name), state_(kClosed) {}

// The base's own steps only move the state, and the state is checked
// before each: nothing they answer is lost.
GOutputChannel::~GOutputChannel() {
  if (state_ == kInDocument) {
    // The qualified calls skip any override, since the derived part is already destroyed when the
    // base destructor runs.
    static_cast<void>(GOutputChannel::EndDocument());
  } else if (state_ == kOpen) {
    static_cast<void>(GOutputChannel::Close());
  }
}

int16_t GOutputChannel::Open(const RWWString&) {
  if (state_ != kClosed) return kNotAllowed;
  state_ = kOpen;
  // Each open clears the flag, so its value from a previous session does not carry over.
  outputStopped_ = false;
  return kDone;
}

int16_t GOutputChannel::BeginDocument() {
  if (state_ == kOpen) {
    state_ = kInDocument;
    return kDone;
  }
  // Beginning twice is allowed: in document answers kDone with no change.
  return state_ == kInDocument ? kDone : kNotAllowed;
}

int GOutputChannel::IsClosed() const { return state_ == kClosed || state_ == kFinished; }

int16_t GOutputChannel::WriteString(const RWCString& text, uint32_t* written) {
  if (state_ == kOpen) {
    const int16_t status = BeginDocument();
    if (status != kDone) return status;
  }
  if (state_ != kInDocument) return kNotAllowed;
  return Write(reinterpret_cast<const uint8_t*>(text.Data()), static_cast<uint32_t>(text.Length()), written);
}

int16_t GOutputChannel::EndDocument() {
  if (state_ == kInDocument) {
    state_ = kOpen;
    return kDone;
  }
  return state_ == kOpen ? kDone : kNotAllowed;
}

int16_t GOutputChannel::Close() {
  int16_t status = kDone;
  if (state_ == kInDocument) status = EndDocument();
  // From closed or finished, Close answers kNotAllowed and leaves the state as it is.
  if (state_ != kOpen) return kNotAllowed;
  state_ = kClosed;
  return status;
}

int16_t GOutputChannel::Abort() {
  int16_t status = kDone;
  if (state_ == kInDocument) status = EndDocument();
  // Abort answers the status of the last step it ran. From closed it answers kDone and still moves
  // to finished.
  if (state_ == kOpen) status = Close();
  state_ = kFinished;
  return status;
}
