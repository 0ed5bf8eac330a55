// GPostScriptContext: what the parts of the PostScript generator share. The
// generator owns it and every part, and hands it to each part at its
// construction: the output (with the writer), the job's settings, the
// page, the values the generator stores, the parts that others call, and
// the generator base's services. The parts reach one another only through
// it; the sent state is the drawing state's alone.
#pragma once

#include <cstdint>
#include <functional>

#include "graphics/GRect.h"
#include "model/GCountedPtr.h"
#include "model/GShortPoint.h"
#include "pdl/GJobSetUp.h"
#include "pdl/GPdlGeneratorServices.h"
#include "pdl/postscript/GPostScriptSentState.h"
#include "pdl/GSentMemory.h"

class GDitherMatrix;
class GMedia;
class GPdlGenerator;
class GPostScriptDrawingState;
class GPostScriptFonts;
class GPostScriptOutput;
class GPostScriptPaths;
class GPostScriptPatternTiles;
class GState;
class GTransformAttribute;

// The generator base's services that the parts call (the shared ones in
// GPdlGeneratorServices) and what only this language grants: leaving the
// document, and ForgetDownloads (from GPostScriptSentState::Downloads),
// the downloaded-font records and their numbering gone, the counter back
// to 0, which the sent state calls where the printer forgets them.
class GPostScriptBase : public GPdlGeneratorServices, public GPostScriptSentState::Downloads {
 public:
  // The job is over: outside a document; after an abort (of a job that
  // was in a document) also no path or clip path under way and the use
  // stamps back to 0.
  virtual void LeaveDocument(bool aborted) = 0;

 protected:
  ~GPostScriptBase() = default;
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
  // The generator base's public services (configuration, state sections,
  // job context, channel, download cache, memory budget) and the
  // peripheral that paints, path pieces and text dispatch themselves to.
  GPdlGenerator& generator;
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
  // The parts the others call, each by the parts of the floors above it
  // (see GPostScript.h): the drawing state, the paths, the patterns the
  // raster part defines for the drawing state, the fonts.
  GPostScriptDrawingState& drawing;
  GPostScriptPaths& paths;
  GPostScriptPatternTiles& tiles;
  GPostScriptFonts& fonts;

  // The section's settings count as applied.
  static void ClearChangedMarks(GState* section);
};
