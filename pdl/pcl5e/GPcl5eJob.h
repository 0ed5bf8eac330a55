// GPcl5eJob: the job around the pages of a PCL 5e stream: the document
// start (the job's set-up framed: the resolution, the dither matrix, the
// reset and the job's escapes, the colour set-up), the job's strings, the
// document end and break, the abort and raw data passed through. It
// writes through the context's output, takes the job set-up the base read,
// and makes the generator base forget what the printer forgets at each of
// these points.
#pragma once

#include <cstdint>

class GCommand;
class GDocumentEnd;
class GDocumentStart;
class GJobAbort;
class GPcl5eDrawingState;
class GPassThroughCommand;
class GPcl5eJobBase;
struct GPcl5eContext;

class GPcl5eJob {
 public:
  GPcl5eJob(GPcl5eContext& context, GPcl5eJobBase& base, GPcl5eDrawingState& drawing)
      : context_(context), base_(base), drawing_(drawing) {}

  // Each latches a failure (the output's, or a step's own status) in the
  // output, for the generator to answer.
  void DocumentStart(GDocumentStart* command);
  void DocumentEnd(GDocumentEnd* command);
  void DocumentBreak(GCommand* command);
  void JobAbort(GJobAbort* command);
  void PassThrough(GPassThroughCommand* command);

 private:
  // The job's strings of feature 986, unchanged, straight to the channel
  // after what the stream holds.
  void WriteJobStrings();
  // The job's own copy of the configuration's dither matrix for the job's
  // resolution and quality (a Bayer matrix without one).
  void ChooseDitherMatrix();

  GPcl5eContext& context_;
  GPcl5eJobBase& base_;
  GPcl5eDrawingState& drawing_;
};
