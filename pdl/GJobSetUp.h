// GJobSetUp: the job's options as one typed value, read once at the
// document start for every language (beside GPageSetUp, a page's set-up):
// from the job section the document start brought, the generator's
// configuration, the print side (its printer configuration and the host
// application's flags) and the generator's current state. The languages
// only frame it: none reads a job option itself.
#pragma once

#include <cstdint>
#include <vector>

#include "model/GCountedPtr.h"
#include "rw/RWCString.h"

class GConfiguration;
class GDitherMatrix;
class GDriverInstance;
class GState;

class GJobSetUp {
 public:
  // An option the job may leave out: whether it names it, and its number
  // (a 16-bit setting sign-extended, a 32-bit one whole; an enumeration
  // stands for its selection).
  struct Option {
    bool set = false;
    int32_t value = 0;
    int32_t Or(int32_t fallback) const { return set ? value : fallback; }
    bool Is(int32_t wanted) const { return set && value == wanted; }
    // The number as the settings that hold shorts store it (its low 16 bits).
    int16_t Short() const { return static_cast<int16_t>(value); }
    int16_t ShortOr(int16_t fallback) const { return set ? Short() : fallback; }
  };

  static constexpr uint16_t kDefaultResolution = 600;
  // The render mode of a job that names none.
  static constexpr int16_t kDefaultRenderMode = 1;
  // The host application's flags (GDriverInstance::GetAppFlags): its data
  // wrapped in gsave and grestore, its text as bitmap fonts.
  static constexpr uint32_t kWrapApplicationDataFlag = 1u << 0;
  static constexpr uint32_t kForceBitmapFontsFlag = 1u << 30;

  // The set-up of a job that names nothing.
  GJobSetUp() = default;
  // Reads the job section (its settings after the document start merged
  // them), the generator's configuration, the print side (null when the
  // document came without one) and the generator's current state.
  // `earlier` is the set-up of the generator's job before (null: none),
  // whose listed dither matrix stays where the list has none for this
  // job's resolution.
  static GJobSetUp Read(GState* job, GState* current, GConfiguration* configuration, GDriverInstance* instance,
                        const GJobSetUp* earlier = nullptr);

  // Resolution: both axes or neither (600 x 600 then).
  uint16_t xResolution = kDefaultResolution;
  uint16_t yResolution = kDefaultResolution;
  // Patterns scaled to the device (PatternScalingChoice 1).
  bool patternScaling = false;
  // Bits per pixel of the raster (2 asks for two-bit rendering).
  Option bitsPerPixel;
  bool TwoBitsPerPixel() const { return bitsPerPixel.Is(2); }
  // The render mode the job names (XLRenderMode), and the quality preset
  // (405) with the port kind (local 1 or 2, else 3) and whether the
  // printer configuration overrides the preset's quality (1023): the render
  // mode they decide (renderMode).
  Option renderModeAsked;
  Option qualityPreset;
  int16_t renderMode = kDefaultRenderMode;
  // Duplex (0 off, 1 long edge, 2 short edge).
  Option duplex;
  // Colour printed as gray (0 colour, 1 gray, 3 gray with inverted
  // dithering).
  Option printColorAsGray;
  // Which colour-treatment settings the job's pages take (QVTintwright),
  // and the settings themselves as the job holds them (empty where it holds
  // none): the first of the three forms of the colour settings by class
  // (colourTreatmentForm, its index 0 to 2 in colourTreatmentFormIndex,
  // the PCL 5e treatment), the colour settings by their id (PostScript's
  // colour control) and the settings for a later or first side that some
  // treatments take in their place.
  Option colourTreatment;
  GCountedPtr colourTreatmentForm;
  int colourTreatmentFormIndex = 0;
  GCountedPtr colourSettings;
  GCountedPtr sideColourSettings;
  // Edge-to-edge printing as the job names it (1 on).
  Option edgeToEdge;
  bool EdgeToEdge() const { return edgeToEdge.Is(1); }
  // The printer memory a download costs beyond its data, in KB.
  Option downloadOverheadKB;
  // The print quality (PrintQuality) and the PCL print quality.
  Option printQuality;
  Option pclPrintQuality;
  // The configuration's dither matrix for the resolution, the bit depth and
  // the halftone choice (910 kind, 911 matrix; device-only when the device
  // dither is available and spare tone is on); empty without one.
  GCountedPtr ditherMatrix;
  GDitherMatrix* DitherMatrix() const;
  // The matrix PostScript's images are dithered with: the first the
  // configuration's list holds for the job's x resolution; else the one an
  // earlier job of the generator took, which stays; else the last listed.
  // Empty when the list is empty and no earlier job took one.
  GCountedPtr listedDitherMatrix;
  GDitherMatrix* ListedDitherMatrix() const;
  Option sparetone;
  // The halftone (582: 1 the printer's own screen), its screen frequency
  // (583) and angle (584) in tenths.
  Option halftone;
  Option screenFrequency;
  Option screenAngle;
  // The job flags: the host application's (kWrapApplicationDataFlag,
  // kForceBitmapFontsFlag), whether the print side needs TrueType as
  // bitmaps, and the document count (0 the generator writes the job; 1, 2
  // the application does).
  uint32_t applicationFlags = 0;
  bool trueTypeBitmapRequired = false;
  int32_t documentCount = 0;
  bool WrapsApplicationData() const { return (applicationFlags & kWrapApplicationDataFlag) != 0; }
  bool ForcesBitmapFonts() const { return (applicationFlags & kForceBitmapFontsFlag) != 0; }

  // The job's strings (ExtensionPdlData), each as it is stored, and the
  // product's model number (a text; set when the job names it).
  std::vector<RWCString> pdlStrings;
  bool hasModelNumber = false;
  RWCString modelNumber;

  // What PostScript's writer and page device take: the error handler, the
  // two setup texts (codes into the configuration's lists), mirrored and
  // negative printing, binary transfer off, ASCII85 images, the TrueType
  // download and second font choices, the output bin, the output accessory
  // mode (the generator's current state), the post-rendering enhancement,
  // the control-D before and after the job, and pages kept portrait.
  Option errorHandler;
  Option setupText1;
  Option setupText2;
  Option mirror;
  Option negative;
  Option binaryTransferOff;
  Option ascii85;
  Option trueTypeDownload;
  Option secondFontChoice;
  Option outputBin;
  Option outputAccessoryMode;
  Option zepChoice;
  Option leadingControlD;
  Option trailingControlD;
  Option keepPortrait;
  // The job's medium (PageMedia), for a page whose own state names none.
  GCountedPtr medium;
};
