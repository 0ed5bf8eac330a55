// GCheetahJob: the job around the pages of a PCL XL stream: the document
// start (the stream header, the job's set-up framed, the session and its
// data source), the document end and break, the abort, raw data passed
// through and the raw inserts of the job's strings. It writes through the
// context's output, takes the job set-up the base read,
// starts the fonts afresh, and makes the generator base forget what the
// printer forgets at each of these points.
#pragma once

#include <cstdint>

class GCommand;
class GDocumentEnd;
class GDocumentStart;
class GJobAbort;
class GPassThroughCommand;
struct GCheetahContext;

class GCheetahJob {
 public:
  explicit GCheetahJob(GCheetahContext& context) : context_(context) {}

  // Every operation answers the write status, taken and cleared, unless a
  // step fails earlier with its own status.
  int16_t DocumentStart(GDocumentStart* command);
  int16_t DocumentEnd(GDocumentEnd* command);
  int16_t DocumentBreak(GCommand* command);
  int16_t JobAbort(GJobAbort* command);
  int16_t PassThrough(GPassThroughCommand* command);

 private:
  // The job settings' raw inserts, straight to the channel past the
  // stream (flushed first).
  void WriteRawInserts();

  GCheetahContext& context_;
};
