/*
 * Reads a job's options into one GJobSetUp value. Read takes each option through OptionAt from the
 * job section, one of them from the current state. It derives a few values from others: the render
 * mode from the asked mode, the quality preset and the port kind; the dither matrix from
 * resolution, bit depth and halftone choices; and the listed matrix from the configuration's list
 * and an earlier set-up. These derivations read fields Read has already filled, so the order of
 * its steps matters.
 */
#include "pdl/GJobSetUp.h"

#include "driver/GDriverInstance.h"
#include "graphics/GDitherMatrix.h"
#include "model/GConfiguration.h"
#include "model/GCountedPtrVector.h"
#include "model/GFeatureIds.h"
#include "model/GSettingQuery.h"
#include "model/GState.h"
#include "model/GTintwrightAttribute.h"

namespace {

using namespace GFeatureIds;
namespace Q = GSettingQuery;

// Every option is read alike: any number class, an enumeration standing
// for its selection.
constexpr Q::Classes kOptionClasses = Q::kAnyNumber | Q::kEnumSelection;

// The flag set records whether NumberAt found the id, whether as any number class or as an
// enumeration's selection.
GJobSetUp::Option OptionAt(MPersistentObject* section, int32_t id) {
  GJobSetUp::Option option;
  option.set = Q::NumberAt(section, id, &option.value, kOptionClasses);
  return option;
}

// The render mode the quality preset decides: the printer's own quality
// (0) where its configuration overrides the preset, else delta rows (4);
// the photo mode (512) for preset 2, and for preset 0 on a local port;
// delta rows for preset 0 on a network port. Without a preset, the mode
// the job names.
int16_t RenderModeOf(const GJobSetUp& setUp, MPersistentObject* job, GDriverInstance* instance) {
  int16_t mode = setUp.renderModeAsked.ShortOr(GJobSetUp::kDefaultRenderMode);
  if (!setUp.qualityPreset.set) return mode;
  // A job without a port kind counts as port 3, so preset 0 then gives delta rows, 4, while a port
  // kind of 5 keeps the asked mode.
  const int16_t port = OptionAt(job, kPortKind).ShortOr(3);
  switch (setUp.qualityPreset.Short()) {
    case 1: {
      GConfiguration* printer = instance != nullptr ? instance->GetPrinterConfiguration() : nullptr;
      // Only whether the override setting exists counts, not its value.
      return Q::Find(printer, kQualityOverride1023) != nullptr ? 0 : 4;
    }
    case 0: return port == 1 || port == 2 ? 512 : port == 3 ? 4 : mode;
    case 2: return 512;
    default: return mode;
  }
}

GCountedPtr DitherMatrixOf(const GJobSetUp& setUp, MPersistentObject* job, GConfiguration* configuration) {
  MPersistentObject* list = Q::Find(configuration, kDitherMatrixList);
  // A configuration without a list gives an empty matrix before any option is read.
  if (list == nullptr) return GCountedPtr();
  GCountedPtrVector matrices;
  Q::ForEachChild(list, [&matrices](MPersistentObject* item) { matrices.Append(GCountedPtr(item)); });
  // Device-only matching needs both the device dither availability and spare tone to be 1.
  const int deviceOnly = OptionAt(job, kDeviceDitherAvailable).Is(1) && setUp.sparetone.Is(1);
  return FindDitherMatrix(setUp.xResolution, setUp.yResolution, static_cast<uint8_t>(setUp.bitsPerPixel.Short()),
                          static_cast<uint8_t>(OptionAt(job, kQualitySetting910).Short()),
                          OptionAt(job, kQualitySetting911).Short(), matrices, -1, deviceOnly);
}

// PostScript's matrix (GJobSetUp::listedDitherMatrix).
GCountedPtr ListedDitherMatrixOf(const GJobSetUp& setUp, GConfiguration* configuration, const GJobSetUp* earlier) {
  MPersistentObject* list = configuration != nullptr ? configuration->FindById(kDitherMatrixList) : nullptr;
  GDitherMatrix* match = nullptr;
  GDitherMatrix* last = nullptr;
  // Children that are not dither matrices are skipped. The first matching the x resolution wins,
  // and the last matrix is kept as a fallback. With matrices for 300 and 600 dpi, a 1200 dpi job
  // and no earlier set-up, the 600 dpi one is taken.
  Q::ForEachChild(list, [&](MPersistentObject* item) {
    auto* matrix = dynamic_cast<GDitherMatrix*>(item);
    if (matrix == nullptr) return;
    last = matrix;
    if (match == nullptr && matrix->GetResolution() == setUp.xResolution) match = matrix;
  });
  if (match != nullptr) return GCountedPtr(match);
  // An earlier job's matrix outranks the last listed one, so a job at an unlisted resolution keeps
  // what the generator used before.
  if (earlier != nullptr && earlier->listedDitherMatrix.Pointee() != nullptr) return earlier->listedDitherMatrix;
  return last != nullptr ? GCountedPtr(last) : GCountedPtr();
}

void ReadColourSettings(GJobSetUp& setUp, GState* job) {
  if (job == nullptr) return;
  const RWClassID forms[3] = {GTintwrightAttributeClassId, GTintwrightEnhancedAttributeClassId,
                              GTintwrightEnhancedAttributeVer2ClassId};
  // The forms are tried in this order and the first the job holds wins, with its index 0, 1 or 2
  // recorded. With none found, both fields keep their defaults.
  for (int form = 0; form < 3; ++form) {
    if (MPersistentObject* found = job->FindByClass(forms[form])) {
      setUp.colourTreatmentForm = GCountedPtr(found);
      setUp.colourTreatmentFormIndex = form;
      break;
    }
  }
  // Both are looked up by id whatever form was found.
  setUp.colourSettings = GCountedPtr(Q::Find(job, kTintwrightColorSettings));
  setUp.sideColourSettings = GCountedPtr(Q::Find(job, kTintwrightSideSettings));
}

}  // namespace

GDitherMatrix* GJobSetUp::DitherMatrix() const { return dynamic_cast<GDitherMatrix*>(ditherMatrix.Pointee()); }
GDitherMatrix* GJobSetUp::ListedDitherMatrix() const {
  return dynamic_cast<GDitherMatrix*>(listedDitherMatrix.Pointee());
}

GJobSetUp GJobSetUp::Read(GState* job, GState* current, GConfiguration* configuration, GDriverInstance* instance,
                          const GJobSetUp* earlier) {
  GJobSetUp setUp;
  if (MPersistentObject* resolution = Q::Find(job, kResolution)) {
    const Option x = OptionAt(resolution, kXResolution);
    const Option y = OptionAt(resolution, kYResolution);
    // Both axes must be named and positive, otherwise both stay 600; x given alone is not taken.
    if (x.set && y.set && x.Short() > 0 && y.Short() > 0) {
      setUp.xResolution = static_cast<uint16_t>(x.Short());
      setUp.yResolution = static_cast<uint16_t>(y.Short());
    }
  }
  setUp.patternScaling = OptionAt(job, kPatternScalingChoice).Is(1);
  setUp.bitsPerPixel = OptionAt(job, kBitsPerPixel);
  setUp.renderModeAsked = OptionAt(job, kXLRenderMode);
  setUp.qualityPreset = OptionAt(job, kQualitySetting405);
  // RenderModeOf reads renderModeAsked and qualityPreset, so both must be read before this line.
  setUp.renderMode = RenderModeOf(setUp, job, instance);
  setUp.duplex = OptionAt(job, kDuplex);
  setUp.printColorAsGray = OptionAt(job, kPrintColorAsGray);
  setUp.colourTreatment = OptionAt(job, kQVTintwright);
  ReadColourSettings(setUp, job);
  setUp.edgeToEdge = OptionAt(job, kEdgeToEdge);
  setUp.downloadOverheadKB = OptionAt(job, kDownloadOverheadKB);
  setUp.printQuality = OptionAt(job, kPrintQuality);
  setUp.pclPrintQuality = OptionAt(job, kPclPrintQuality);
  setUp.sparetone = OptionAt(job, kSparetone);
  // DitherMatrixOf reads the resolution, bitsPerPixel and sparetone filled above; run any earlier,
  // it would search with defaults.
  setUp.ditherMatrix = DitherMatrixOf(setUp, job, configuration);
  // Depends only on the x resolution and the earlier set-up, not on the job's halftone options.
  setUp.listedDitherMatrix = ListedDitherMatrixOf(setUp, configuration, earlier);
  setUp.halftone = OptionAt(job, kQualitySetting582);
  setUp.screenFrequency = OptionAt(job, kQualitySetting583);
  setUp.screenAngle = OptionAt(job, kQualitySetting584);

  setUp.applicationFlags = instance != nullptr ? instance->GetAppFlags() : 0;
  setUp.trueTypeBitmapRequired = instance != nullptr && instance->IsTrueTypeBitmapRequired() != 0;
  setUp.documentCount = OptionAt(job, kDocumentCount).Or(0);

  // The job's strings: one text, or a list of them.
  if (MPersistentObject* strings = Q::Find(job, kExtensionPdlData)) {
    RWCString text;
    // A single text is taken whole. Otherwise each child that reads as a text is appended in
    // order, and other children are skipped.
    if (Q::Text(strings, &text)) {
      setUp.pdlStrings.push_back(text);
    } else {
      Q::ForEachChild(strings, [&setUp](MPersistentObject* item) {
        RWCString entry;
        if (Q::Text(item, &entry)) setUp.pdlStrings.push_back(entry);
      });
    }
  }
  setUp.hasModelNumber = Q::TextAt(job, kProductModelNumber, &setUp.modelNumber);

  setUp.errorHandler = OptionAt(job, kPsErrorHandler);
  setUp.setupText1 = OptionAt(job, kPsSetupText1);
  setUp.setupText2 = OptionAt(job, kPsSetupText2);
  setUp.mirror = OptionAt(job, kPsMirror);
  setUp.negative = OptionAt(job, kPsNegative);
  setUp.binaryTransferOff = OptionAt(job, kPsBinaryTransferOff);
  setUp.ascii85 = OptionAt(job, kPsAscii85);
  setUp.trueTypeDownload = OptionAt(job, kTrueTypeDownloadChoice);
  setUp.secondFontChoice = OptionAt(job, kSecondFontChoice);
  setUp.outputBin = OptionAt(job, kOutputBin);
  // The only option read from the current state rather than the job section.
  setUp.outputAccessoryMode = OptionAt(current, kOutputAccessoryMode);
  setUp.zepChoice = OptionAt(job, kZepChoice);
  setUp.leadingControlD = OptionAt(job, kPsLeadingControlD);
  setUp.trailingControlD = OptionAt(job, kPsTrailingControlD);
  setUp.keepPortrait = OptionAt(job, kPsKeepPortrait);
  setUp.medium = GCountedPtr(Q::Find(job, kPageMedia));
  return setUp;
}
