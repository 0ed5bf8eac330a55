// GPostScriptJob: the job around the pages of a PostScript job: the
// document start (the job's set-up framed in the writer, which writes the
// header with the first page), the document end
// with the trailer, the abort, the application's raw PostScript passed
// through, the procset a download header asks for, the rebuild of the
// generator's state. It writes through the
// context's output, fills the context's document values, resolution and
// colour mode, has the drawing state and the fonts forget or write what
// the job's frame needs, and makes the generator base forget what the
// printer forgets at each of these points; the base's job steps come
// through GPostScriptJobBase.
#pragma once

#include <cstdint>

class GDocumentEnd;
class GDocumentStart;
class GDownloadHeaderCommand;
class GJobAbort;
class GPassThroughCommand;
class GValueAttribute;
class GPostScriptDrawingState;
class GPostScriptFonts;
class GPostScriptJobBase;
struct GPostScriptContext;

class GPostScriptJob {
 public:
  GPostScriptJob(GPostScriptContext& context, GPostScriptJobBase& base, GPostScriptDrawingState& drawing,
                 GPostScriptFonts& fonts)
      : context_(context), base_(base), drawing_(drawing), fonts_(fonts) {}

  // A refused write stays latched in the output for the generator to
  // answer; a step that fails with a status of its own (the base's start,
  // the channel's close) latches that status, and a failed start skips
  // the rest.
  void DocumentStart(GDocumentStart* command);
  void DocumentEnd(GDocumentEnd* command);
  void JobAbort(GJobAbort* command);
  void PassThrough(GPassThroughCommand* command);
  // Procset 0 (kind 19: again, even when it was written).
  void DownloadHeader(GDownloadHeaderCommand* command);
  // Feature 601 says whether application data came first.
  void SetValue(GValueAttribute* value);
  // After the base's rebuild: nothing the generator sent is known to be in
  // the printer any more, the writer starts afresh and so does the
  // application-data state.
  void RebuildCurrentState();

 private:
  // Frames the job's set-up in the writer, its page device and the
  // document's values.
  void FrameJobSetUp();
  // Its halftone, TrueType download kind, second font option, resolution
  // and the page device's features.
  void FrameFontsAndDevice();

  GPostScriptContext& context_;
  GPostScriptJobBase& base_;
  GPostScriptDrawingState& drawing_;
  GPostScriptFonts& fonts_;
};
