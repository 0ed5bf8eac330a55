// GCheetahContext: what the parts of the PCL XL generator share. The
// generator owns it and every part, and hands it to each part at its
// construction: the output, the job's settings, the page's medium, the
// values the generator stores and the generator base's services (those of
// the drawing floor, GCheetahBase). No part is in it: each part is handed
// the parts of the floors below it that it calls, on their own (see
// cheetah.h), and the job and the page the services of their floor
// (GCheetahJobBase). The sent record is the drawing state's alone.
#pragma once

#include <cstdint>

#include "model/GCountedPtr.h"
#include "pdl/GJobSetUp.h"
#include "pdl/GPdlGeneratorServices.h"

class GMedia;
class GCheetahOutput;
class GState;

// The generator base's services that the drawing state and the drawers
// call: the shared ones (GPdlGeneratorServices) and the state in force.
class GCheetahBase : public GPdlGeneratorServices {
 public:
  virtual GState* CurrentState() const = 0;

 protected:
  ~GCheetahBase() = default;
};

// What the job and the page take of the base besides (GPdlJobServices:
// leaving the document after an abort also puts the second job flag and
// the font and use-stamp counters back to 0).
class GCheetahJobBase : public GPdlJobServices<GCheetahBase> {
 protected:
  ~GCheetahJobBase() = default;
};

// The page being printed: its medium (none outside a page) and copies.
struct GCheetahPageMedium {
  GCountedPtr media;  // GMedia
  int16_t copies = 1;
  GMedia* Media() const;
};

struct GCheetahContext {
  GCheetahBase& base;
  GCheetahOutput& output;
  // The job's options as the document start read them.
  const GJobSetUp& job;
  GCheetahPageMedium& page;
  // The values the generator stores: the resolution, the colour output
  // (RGB when non-zero, else gray) and the current point.
  uint16_t& xResolution;
  uint16_t& yResolution;
  int32_t& colourOutput;
  int16_t& currentX;
  int16_t& currentY;
};
