// GPostScriptJob: the job around the pages of a PostScript job: the
// document start (the job's set-up framed in the writer, which writes the
// header with the first page), the document end
// with the trailer, the abort, the application's raw PostScript passed
// through, the procset a download header asks for, the rebuild of the
// generator's state, and the job's dither matrix. It writes through the
// context's output, fills the context's document values, resolution and
// colour mode, and makes the generator base forget what the printer
// forgets at each of these points.
#pragma once

#include <cstdint>

class GDocumentEnd;
class GDocumentStart;
class GDownloadHeaderCommand;
class GJobAbort;
class GPassThroughCommand;
class GValueAttribute;
struct GPostScriptContext;

class GPostScriptJob {
 public:
  explicit GPostScriptJob(GPostScriptContext& context) : context_(context) {}

  // Each answers the sink status, taken, unless a step fails earlier with
  // its own status.
  int16_t DocumentStart(GDocumentStart* command);
  int16_t DocumentEnd(GDocumentEnd* command);
  int16_t JobAbort(GJobAbort* command);
  int16_t PassThrough(GPassThroughCommand* command);
  // Procset 0 (kind 19: again, even when it was written); 0.
  int16_t DownloadHeader(GDownloadHeaderCommand* command);
  // Feature 601 says whether application data came first.
  int16_t SetValue(GValueAttribute* value);
  // After the base's rebuild: nothing the generator sent is known to be in
  // the printer any more, the writer starts afresh and so does the
  // application-data state.
  void RebuildCurrentState();

 private:
  // Frames the job's set-up in the writer, its page device and the
  // document's values.
  void FrameJobSetUp();
  // Picks the job's dither matrix from the configuration's list.
  void ChooseDitherMatrix();

  GPostScriptContext& context_;
};
