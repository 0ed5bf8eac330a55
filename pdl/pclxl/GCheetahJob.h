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

  // A failure, a write's or an earlier step's own (the base's start, the
  // channel's), stays latched in the output for the shell to answer.
  void DocumentStart(GDocumentStart* command);
  void DocumentEnd(GDocumentEnd* command);
  void DocumentBreak(GCommand* command);
  void JobAbort(GJobAbort* command);
  void PassThrough(GPassThroughCommand* command);

 private:
  // The job settings' raw inserts, straight to the channel past the
  // stream (flushed first).
  void WriteRawInserts();

  GCheetahContext& context_;
};
