// GPostScriptContext: what the parts of the PostScript generator share. The
// generator owns it and every part, and hands it to each part at its
// construction: the output (with the writer), the job's settings, the
// page, the values the generator stores and the generator base's services
// (those of the drawing floor, GPostScriptBase). No part is in it: each
// part is handed the parts of the floors below it that it calls, on their
// own (see GPostScript.h), and the job and the page the services of their
// floor (GPostScriptJobBase). The sent state is the drawing state's alone.
#pragma once

#include <cstdint>

#include "model/GCountedPtr.h"
#include "pdl/GJobSetUp.h"
#include "pdl/GPdlGeneratorServices.h"

class GMedia;
class GPostScriptOutput;
class GState;

// The generator base's services that the drawing state and the drawers
// call: the shared ones (GPdlGeneratorServices) and the clip-path flag.
class GPostScriptBase : public GPdlGeneratorServices {
 public:
  virtual int32_t ClipPathFlag() const = 0;

 protected:
  ~GPostScriptBase() = default;
};

// What the job and the page take of the base besides (GPdlJobServices:
// leaving the document after an abort of a job that was in a document also
// leaves no path or clip path under way and the use stamps back to 0).
class GPostScriptJobBase : public GPdlJobServices<GPostScriptBase> {
 protected:
  ~GPostScriptJobBase() = default;
};

// What the generator made of the job's set-up for the document, and what
// its fonts change of it: the job framed by the application (0 the
// generator writes the job; 1, 2 the application does) and the host
// application's asks (its data wrapped in gsave and grestore, its text as
// bitmap fonts), all three forgotten when the printer's state is rebuilt;
// the TrueType download kind and the second font option in force. (The
// dither matrix is the job set-up's, GJobSetUp::ListedDitherMatrix.)
struct GPostScriptDocumentState {
  int32_t wrapApplicationData = 0;
  int32_t forceBitmapFonts = 0;
  int32_t applicationMode = 0;
  int16_t trueTypeDownloadKind = 1;
  int16_t fontOption571 = 2;
};

// The pages of the document: the page's medium (GMedia, held for the page:
// a later page state merged into the state section may replace the one it
// came from), the pages started and whether the next is the first.
struct GPostScriptPageState {
  GCountedPtr media;
  uint32_t count = 0;
  int32_t firstPending = 0;
  GMedia* Media() const;
};

struct GPostScriptContext {
  GPostScriptBase& base;
  GPostScriptOutput& output;
  // The job's options as the document start read them, and what the
  // generator made of them.
  const GJobSetUp& job;
  GPostScriptDocumentState& document;
  GPostScriptPageState& page;
  // The values the generator stores: the resolution and the colour mode
  // (1 colour, 0 gray); and the path's current point, which it copies and
  // compares.
  uint16_t& xResolution;
  uint16_t& yResolution;
  int32_t& colourMode;
  int16_t& currentX;
  int16_t& currentY;

  // The section's settings count as applied.
  static void ClearChangedMarks(GState* section);
};
