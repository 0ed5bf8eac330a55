// GCheetahJob: the job around the pages of a PCL XL stream: the document
// start (the stream header, the job's set-up framed, the session and its
// data source), the document end and break, the abort, raw data passed
// through and the raw inserts of the job's strings. It writes through the
// context's output, takes the job set-up the base read, starts the fonts
// afresh, has the drawing state forget the font, and makes the generator
// base forget what the printer forgets at each of these points; the
// base's job steps come through GCheetahJobBase.
#pragma once

#include <cstdint>

class GCommand;
class GDocumentEnd;
class GDocumentStart;
class GJobAbort;
class GPassThroughCommand;
class GCheetahDrawingState;
class GCheetahFonts;
class GCheetahJobBase;
struct GCheetahContext;

class GCheetahJob {
 public:
  // ownColourOutput: the colour output of a document whose settings leave
  // it out, the generator's own as it was made, copied or restored.
  GCheetahJob(GCheetahContext& context, GCheetahJobBase& base, GCheetahDrawingState& drawing, GCheetahFonts& fonts,
              const int32_t& ownColourOutput)
      : context_(context), base_(base), drawing_(drawing), fonts_(fonts), ownColourOutput_(ownColourOutput) {}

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
  GCheetahJobBase& base_;
  GCheetahDrawingState& drawing_;
  GCheetahFonts& fonts_;
  const int32_t& ownColourOutput_;
};
