// GPcl5eContext: what the parts of the PCL 5e generator share. The
// generator owns it and every part, and hands it to each part at its
// construction: the output, the job's settings, the page's medium and the
// values the generator stores; data only. The parts below a part's floor
// and the generator base's services it calls are handed to it on their
// own (see GPcl5e.h); the sent record only to the state part.
#pragma once

#include <cstdint>
#include <functional>

#include "model/GCountedPtr.h"
#include "model/GCountedPtrVector.h"
#include "model/GShortPoint.h"
#include "pdl/GJobSetUp.h"
#include "pdl/GPdlGeneratorServices.h"
#include "pdl/GSentMemory.h"

class GDitherMatrix;
class GMedia;
class GPcl5eOutput;
class MPersistentObject;

// The generator base's services that the state part and the drawers call
// (GPdlGeneratorServices); this language adds none.
class GPcl5eBase : public GPdlGeneratorServices {
 protected:
  ~GPcl5eBase() = default;
};

// What the job and the page call besides (GPdlJobServices: leaving the
// document after an abort also puts the font and use-stamp counters back
// to 0).
class GPcl5eJobBase : public GPdlJobServices<GPcl5eBase> {
 protected:
  ~GPcl5eJobBase() = default;
};

// Capability bits of the generator's configuration (112, then 136): what
// the printer takes, the generator's own and no option of a job.
struct GPcl5eCapability {
  enum Bit : uint32_t {
    kCapText = 1u << 0,
    kCapPixelPlacement = 1u << 1,
    kCapRasterOperations = 1u << 2,
    kCapSwapRotatedSizes = 1u << 3,
    kCapAlignToEdge = 1u << 4,
    // The top registration is written on every page (5), on landscape
    // pages (6), on portrait pages (7).
    kCapTopRegistration = 1u << 5,
    kCapTopRegistrationLandscape = 1u << 6,
    kCapTopRegistrationPortrait = 1u << 7,
    kCapRectangles = 1u << 8,
    kCapCustomCode101 = 1u << 9,
    kCapCustomDecipoints = 1u << 10,
    kCapNoDuplex = 1u << 11,
  };
};

// The members of a list setting, whichever kind of composite holds them;
// null when the object is no composite.
const GCountedPtrVector* Pcl5eMembers(MPersistentObject* list);

// The page being printed: its medium (the page state's, or the own copy;
// none outside a page), where the dither matrix of images starts and its
// copies.
struct GPcl5ePageMedium {
  GCountedPtr media;  // GMedia
  // The sheet dot (from the corner of the sheet upright) where the dither
  // matrix of images starts: the paper's imageable origin upright.
  GShortPoint ditherAnchor{};
  int16_t copies = 1;
  // The page's medium, or a default one (600 x 600 dpi).
  const GMedia& Media() const;
};

struct GPcl5eContext {
  GPcl5eOutput& output;
  // The job's options as the document start read them, the generator's
  // capability bits, and the job's own copy of the dither matrix
  // (GDitherMatrix; the configuration's, or a Bayer matrix).
  const GJobSetUp& job;
  uint32_t& capabilities;
  GCountedPtr& ditherMatrix;
  GPcl5ePageMedium& page;
  // The values the generator stores: the resolution, the colour mode and
  // the colour-treatment mode.
  uint16_t& xResolution;
  uint16_t& yResolution;
  int32_t& colourMode;
  int32_t& colourTreatmentMode;

  // The colour mode a document starts from, which its settings may change
  // (GPcl5eMode::ColourSetup): the generator's own, monochrome.
  static constexpr int32_t kOwnColourMode = 2;

  // The dither matrix width (8 without a matrix).
  int DitherWidth() const;
};
