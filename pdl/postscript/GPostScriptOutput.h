// GPostScriptOutput: the way a PostScript job's bytes leave its generator.
// It owns the writer (PSLIB), whose full buffers it takes as the writer's
// output sink and hands to the job's output channel under the output rule
// (GOutputSink: the first failing write latched, writing switched off); it
// keeps the sink status every operation of the generator answers, taken
// and cleared by the operation that answers it; and it moves the stream
// between nothing started, driver drawing and the application's own data,
// writing what each change needs. It reads the generator base's channel
// and progress flag, the job's settings and the page's medium, writes the
// generator's stored sink status and enabled flag and the sent state's
// stream, and touches nothing else.
#pragma once

#include <cstdint>
#include <memory>

#include "pdl/GOutputSink.h"
#include "pdl/postscript/PSLIB.h"

class GAttribute;
class GPdlGenerator;
class GPostScriptSentState;
struct GPostScriptContext;

class GPostScriptOutput : public GOutputSink {
 public:
  // The generator's channel and progress flag are read at each delivery;
  // the status and the enabled flag are the generator's stored ones, and
  // the writer keeps what it wrote in the sent state.
  GPostScriptOutput(GPostScriptContext& context, GPdlGenerator& generator, uint16_t& sinkStatus,
                    int32_t& sinkEnabled, GPostScriptSentState& sent);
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
  int16_t TakeWriteStatus();
  // Clears the attribute's changed mark; the sink status, taken.
  int16_t ClearChangedMark(GAttribute* attribute);
  // A nested operation answered: its status latched again for the
  // operation around it (GOutputSink::Relatched).
  void Relatch(int16_t answered) { sinkStatus_ = GOutputSink::Relatched(sinkStatus_, answered); }

  // Moves between nothing started (0), driver drawing (1) and application
  // data (2), writing what the change needs; driver drawing on a page
  // without a transform of its own first gets the device transform.
  void EnsureStreamStarted(int32_t mode);

 private:
  // The stream mode change of EnsureStreamStarted.
  void SwitchStreamMode(int32_t mode);

  GPostScriptContext& context_;
  GPdlGenerator& generator_;
  uint16_t& sinkStatus_;
  int32_t& sinkEnabled_;
  GPostScriptSentState& sent_;
  uint32_t progressMark_ = 0;
  std::unique_ptr<PSLIB> writer_;
};
