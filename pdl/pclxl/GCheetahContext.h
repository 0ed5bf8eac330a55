// GCheetahContext: what the parts of the PCL XL generator share. The
// generator owns it and every part, and hands it to each part at its
// construction: the output, the job's settings, the page's
// medium, the values the generator stores, the parts that others call, and
// the generator base's services. The parts reach one another only through
// it.
#pragma once

#include <cstdint>

#include "graphics/GRect.h"
#include "model/GCountedPtr.h"
#include "model/GShortPoint.h"
#include "pdl/GJobSetUp.h"
#include "pdl/GPdlGeneratorServices.h"
#include "pdl/GSentMemory.h"

class GCheetahDrawingState;
class GCheetahFonts;
class GCheetahOutput;
class GCheetahPatternTiles;
class GDitherMatrix;
class GMedia;
class MPersistentObject;
class GPdlGenerator;
class GTransformAttribute;

// The generator base's services that the parts call (the shared ones in
// GPdlGeneratorServices) and what only this language grants.
class GCheetahBase : public GPdlGeneratorServices {
 public:
  // The job is over: outside a document; after an abort also the second
  // job flag and the font and use-stamp counters back to 0.
  virtual void LeaveDocument(bool aborted) = 0;

 protected:
  ~GCheetahBase() = default;
};

// The page being printed: its medium (none outside a page) and copies.
struct GCheetahPageMedium {
  GCountedPtr media;  // GMedia
  int16_t copies = 1;
  GMedia* Media() const;
};

struct GCheetahContext {
  // The generator base's public services (configuration, state sections,
  // job context, channel, download cache) and the peripheral that paints,
  // path pieces and text dispatch themselves to.
  GPdlGenerator& generator;
  GCheetahBase& base;
  GCheetahOutput& output;
  // The job's options as the document start read them, and the colour
  // output of a document whose settings leave it out: the generator's own,
  // as it was made, copied or restored.
  const GJobSetUp& job;
  int32_t& ownColourOutput;
  GCheetahPageMedium& page;
  // The values the generator stores: the resolution, the colour output
  // (RGB when non-zero, else gray) and the current point.
  uint16_t& xResolution;
  uint16_t& yResolution;
  int32_t& colourOutput;
  int16_t& currentX;
  int16_t& currentY;
  // The parts the others call, each by the parts of the floors above it
  // (see cheetah.h): the drawing state (the only holder of the sent state,
  // GCheetahSentState), the patterns the raster part defines for the
  // drawing state, the fonts.
  GCheetahDrawingState& drawing;
  GCheetahPatternTiles& tiles;
  GCheetahFonts& fonts;
};
