// GPostScriptOutput: the way a PostScript job's bytes leave its generator.
// It owns the writer (PSLIB), whose full buffers it takes as the writer's
// output sink and hands to the job's output channel under the output rule
// (GOutputSink: the first failing write latched, writing switched off); it
// keeps the sink status every operation of the generator answers, taken
// and cleared by the operation that answers it; and it moves the stream
// between nothing started, driver drawing and the application's own data,
// writing what each change needs; the stream's mode, whether application
// data came first and whether the page still needs the device transform
// are its own. It reads the generator base's channel, progress flag and
// whether a page is under way (GPostScriptOutputHost), and the document's
// values, the page's medium and the resolution a mode change writes with
// (GPostScriptOutputFrame); it writes the generator's stored sink status
// and enabled flag, and touches nothing else.
#pragma once

#include <cstdint>
#include <memory>

#include "pdl/GOutputSink.h"
#include "pdl/postscript/PSLIB.h"

class GAttribute;
class GCountedPtr;
class GOutputChannel;

// What the output reads of the generator base.
class GPostScriptOutputHost {
 public:
  virtual GOutputChannel* OutputChannel() const = 0;
  virtual int32_t ProgressFlag() const = 0;
  virtual bool InPage() const = 0;

 protected:
  ~GPostScriptOutputHost() = default;
};

// What a change of the stream's mode writes with: the document's asks
// (its data wrapped in gsave and grestore; who frames the job:
// GPostScriptDocumentState), the page's medium (a GMedia, or none) and the
// resolution.
struct GPostScriptOutputFrame {
  const int32_t& wrapApplicationData;
  const int32_t& applicationMode;
  const GCountedPtr& pageMedia;
  const uint16_t& xResolution;
  const uint16_t& yResolution;
};

class GPostScriptOutput : public GOutputSink {
 public:
  // The generator's channel and progress flag are read at each delivery;
  // the status and the enabled flag are the generator's stored ones.
  GPostScriptOutput(const GPostScriptOutputHost& host, const GPostScriptOutputFrame& frame, uint16_t& sinkStatus,
                    int32_t& sinkEnabled);
  GPostScriptOutput(const GPostScriptOutput&) = delete;
  GPostScriptOutput& operator=(const GPostScriptOutput&) = delete;
  ~GPostScriptOutput() override;

  PSLIB& Writer() { return *writer_; }
  // A fresh writer: nothing of the job the old one wrote carries over.
  void NewWriter();

  // The writer form of the output sink: the bytes go to the channel; the
  // first failing write is kept and later output dropped.
  int16_t Write(const uint8_t* data, uint32_t length) override;
  // The sink status, taken and cleared.
  [[nodiscard]] int16_t TakeWriteStatus();
  // Clears the attribute's changed mark; the sink status, taken.
  [[nodiscard]] int16_t ClearChangedMark(GAttribute* attribute);
  // A nested operation answered, or a step failed with a status of its
  // own: the status latched (again) for the operation around it to answer
  // (GOutputSink::Relatched).
  void Relatch(int16_t answered) { sinkStatus_ = GOutputSink::Relatched(sinkStatus_, answered); }

  // Moves between nothing started (0), driver drawing (1) and application
  // data (2), writing what the change needs; driver drawing on a page
  // without a transform of its own first gets the device transform.
  void EnsureStreamStarted(int32_t mode);
  // 0 nothing started, 1 driver drawing, 2 application data.
  int32_t StreamMode() const { return streamMode_; }
  // The stream is in the mode without a change written: the job's header
  // has just gone out (1), or the application frames the job (2).
  void EnterStreamMode(int32_t mode) { streamMode_ = mode; }
  // Whether application data came first in the document (feature 601).
  void SetApplicationDataFirst(bool first) { applicationDataFirst_ = first ? 1 : 0; }
  // The page still needs the device transform before its first drawing
  // (a page without a transform of its own), or no longer does.
  void SetDeviceTransformPending(bool pending) { deviceTransformPending_ = pending ? 1 : 0; }
  // The document's stream is over: nothing started, and no application
  // data came first.
  void EndStream();

 private:
  // The stream mode change of EnsureStreamStarted.
  void SwitchStreamMode(int32_t mode);

  const GPostScriptOutputHost& host_;
  GPostScriptOutputFrame frame_;
  uint16_t& sinkStatus_;
  int32_t& sinkEnabled_;
  uint32_t progressMark_ = 0;
  int32_t streamMode_ = 0;
  int32_t applicationDataFirst_ = 0;
  int32_t deviceTransformPending_ = 0;
  std::unique_ptr<PSLIB> writer_;
};
