// GPostScriptPage: the pages of a PostScript job: at a page's start its
// medium (a default Letter page without one), orientation, copies, duplex,
// input bin and colour-rendering texts into the writer, then the job's
// header (first page) and the page setup, the procset's fill rule and
// raster operation put back, and the page transform or the device
// transform to come; at its end the page's end. It writes through the
// context's output, keeps the context's page state, sets the raster
// operation through the drawing state and the transform through the
// paths, and asks the generator base to forget the last page's drawing
// state; the base's page steps come through GPostScriptJobBase.
#pragma once

#include <cstdint>

class GPageEnd;
class GPageSetUp;
class GPageStart;
class GPostScriptDrawingState;
class GPostScriptJobBase;
class GPostScriptPaths;
struct GPostScriptContext;

class GPostScriptPage {
 public:
  GPostScriptPage(GPostScriptContext& context, GPostScriptJobBase& base, GPostScriptDrawingState& drawing,
                  GPostScriptPaths& paths)
      : context_(context), base_(base), drawing_(drawing), paths_(paths) {}

  // A refused write stays latched in the output for the generator to
  // answer; a step that fails with a status of its own (the base's page
  // start, the channel's document) latches it and skips the rest.
  void PageStart(GPageStart* command);
  void PageEnd(GPageEnd* command);

 private:
  // The page's medium, orientation, copies and input bin into the writer.
  void ReadPageSettings(GPageSetUp& setUp);
  // The medium's size in points, and its media type.
  void TakeMedia(GPageSetUp& setUp);
  // The colour-control codes of the job as the writer's colour-rendering
  // texts, through the configuration's colour-map and halftone lists.
  void TakeColourControl();

  GPostScriptContext& context_;
  GPostScriptJobBase& base_;
  GPostScriptDrawingState& drawing_;
  GPostScriptPaths& paths_;
};
