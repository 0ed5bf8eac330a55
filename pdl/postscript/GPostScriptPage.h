// GPostScriptPage: the pages of a PostScript job: at a page's start its
// medium (a default Letter page without one), orientation, copies, duplex,
// input bin and colour-rendering texts into the writer, then the job's
// header (first page) and the page setup, the procset's fill rule and
// raster operation put back, and the page transform or the device
// transform to come; at its end the page's end. It writes through the
// context's output, keeps the context's page state, sets the raster
// operation through the drawing state and the transform through the
// paths, and asks the generator base to forget the last page's drawing
// state.
#pragma once

#include <cstdint>

class GPageEnd;
class GPageSetUp;
class GPageStart;
class GState;
struct GPostScriptContext;

class GPostScriptPage {
 public:
  explicit GPostScriptPage(GPostScriptContext& context) : context_(context) {}

  // Each answers the sink status, taken, unless a step fails earlier.
  int16_t PageStart(GPageStart* command);
  int16_t PageEnd(GPageEnd* command);

 private:
  // The page's medium, orientation, copies and input bin into the writer.
  void ReadPageSettings(GPageSetUp& setUp, GState* job);
  // The medium's size in points, and its media type.
  void TakeMedia(GPageSetUp& setUp, GState* job);
  // The colour-control codes of the job as the writer's colour-rendering
  // texts, through the configuration's colour-map and halftone lists.
  void TakeColourControl(GState* job);

  GPostScriptContext& context_;
};
