// mkmodel: writes the sample device model of the fictional "Quarrin 4700
// Series" printer family as the driver's data file. The model is built from
// the real classes and saved as one object graph through the framing, in
// the native binary stream form that the driver server reads:
//
//   root (MPersistentComposite)
//     353 DeviceModelRoot (GPeripheralComposite): the page filters that
//       every job passes before the printer, in the order they run (from
//       rectangle reducing, letterhead and watermark through fit to size,
//       scale, n-up, booklet, margins, symmetrical duplex, back cover and
//       the extension hooks to copy page, manual duplex and reverse order;
//       each takes part only in the jobs whose settings ask for it; the
//       list is printpath/README.md's), then
//       76 DeviceEntry (GPrinter): its own configuration holds the
//          device's values; children 106 (GPJL) and 101 (GPcl5e) with
//          their own. Each configuration as the print path reads it is the
//          own one followed by the children's.
//     191 PaperMappingList, 84 SourceMappingList,
//     194 DeviceCapabilityMappings (GResourceMappingList)
//
// The family has a duplex unit, printer collation, an optional hard disk
// that keeps jobs, three trays of its own and the automatic source, an
// optional 2000-sheet input tray ("K5201") and envelope feeder, a five-bin
// mailbox with stapler ("K5203"), named trays and bins, a watermark pool
// with the four default watermarks and the range of watermark sizes, a
// form-to-tray table and custom sizes from 3 x 5 to 8.5 x 14 inches.
//
// The imageable area of each paper starts where the printer's PCL logical
// page does (1/4 inch in on Letter and Legal in portrait, 1/5 inch in
// landscape), so that one page lands in the same place in every printer
// language.
//
// Sizes are device pixels: Letter is 5100 x 6600 at 600 dpi. Paper ids are
// the driver's own (1 Letter, 6 Legal, 23 A4).
//
// Usage: mkmodel [--help] [--] <output file>. Exit code 0 when the file was
// written whole (or the use printed), 2 for arguments it does not take.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "printpath/filters/GBookletFilter.h"
#include "printpath/filters/GEmulateMarginsFilter.h"
#include "printpath/filters/GFitToSizeFilter.h"
#include "printpath/filters/GNupFilter.h"
#include "printpath/filters/GReducingFilter.h"
#include "printpath/filters/GSymetricalDuplexFilter.h"
#include "printpath/filters/GScalePageFilter.h"
#include "model/GAttribute.h"
#include "model/GAttributeComposite.h"
#include "model/GBin.h"
#include "model/GCapabilities.h"
#include "model/GConfiguration.h"
#include "model/GCountedPtr.h"
#include "model/GCustomMediaSize.h"
#include "model/GEnumAttribute.h"
#include "model/GFeatureIds.h"
#include "model/GFormToTrayDatabase.h"
#include "model/GMedia.h"
#include "model/GMediaPool.h"
#include "model/GPaperIds.h"
#include "model/GPaperHandlingDevice.h"
#include "model/GRangeAttribute.h"
#include "model/GResourceMapping.h"
#include "model/GResourceMappingList.h"
#include "model/GSelectionString.h"
#include "model/GState.h"
#include "model/GStringAttribute.h"
#include "model/GTray.h"
#include "model/GValueAttribute.h"
#include "model/MAssociationList.h"
#include "model/MPersistentAssociation.h"
#include "model/MPersistentComposite.h"
#include "model/ModelClasses.h"
#include "pdl/GPJL.h"
#include "pdl/pcl5e/GPcl5e.h"
#include "pdl/postscript/GPostScript.h"
#include "pdl/pclxl/cheetah.h"
#include "pdl/GeneratorClasses.h"
#include "printpath/filters/GAAFilter1.h"
#include "printpath/filters/GBackCoverFilter.h"
#include "printpath/filters/GCopyPageFilter.h"
#include "printpath/filters/GLetterheadFilter.h"
#include "printpath/filters/GManualDuplexFilter.h"
#include "printpath/GPeripheralComposite.h"
#include "printpath/GPrinter.h"
#include "printpath/filters/GReverseFilter.h"
#include "printpath/filters/GWatermarkFilter.h"
#include "printpath/PrintPathClasses.h"
#include "resources/StringIds.h"
#include "rw/RWLibraryClasses.h"
#include "rw/RWPersistence.h"
#include "rw/RWBinaryStream.h"

namespace {

using namespace GFeatureIds;

constexpr int32_t kNoId = 0;

GValueAttribute* Value(int32_t id, int16_t value) { return new GValueAttribute(value, &id); }
GStringAttribute* Text(int32_t id, const char* text) { return new GStringAttribute(text, &id); }
GAttributeComposite* Group(int32_t id) { return new GAttributeComposite(&id); }
GRangeAttribute* Range(int32_t id, int16_t min, int16_t max, int16_t step, int16_t value) {
  return new GRangeAttribute(min, max, step, value, &id);
}

// ---- Media ----

struct Paper {
  const char* name;
  int16_t paperId;
  int16_t width;   // at 600 dpi, portrait
  int16_t height;
  // The printer's unprintable strips at 600 dpi: along the long edges (the
  // left and right in portrait) and along the short edges. They are the
  // offsets of the printer's PCL logical page from the sheet's left edge in
  // portrait and in landscape, so that the imageable area every generator
  // draws in starts where PCL 5e's frame starts.
  int16_t longEdges = 0;
  int16_t shortEdges = 0;
};

constexpr Paper kPapers[] = {
    {"Letter", GPaperIds::kLetter, 5100, 6600, 150, 120},
    {"Legal", GPaperIds::kLegal, 5100, 8400, 150, 120},
    {"A4", GPaperIds::kA4, 4960, 7016, 142, 118},
};

// Reference sheets of the pool: the largest and smallest custom sizes (also
// used for the limits without the large-capacity tray and for the custom
// size checks). 8.5 x 14 and 3 x 5 inches.
constexpr Paper kReferences[] = {
    {"Custom Maximum", GPaperIds::kLargestPrintablePaper, 5100, 8400},
    {"Custom Minimum", GPaperIds::kSmallestPrintablePaper, 1800, 3000},
    {"Custom Maximum", GPaperIds::kLargestPrintableWithoutTray, 5100, 8400},
    {"Custom Minimum", GPaperIds::kSmallestPrintableWithoutTray, 1800, 3000},
    {"Custom Maximum", GPaperIds::kLargestTwoSidedPaper, 5100, 8400},
    {"Custom Minimum", GPaperIds::kSmallestTwoSidedPaper, 1800, 3000},
};

constexpr uint16_t kResolutions[] = {600, 300};
// Every orientation the printer offers (its supported orientations below):
// a page turned half a turn is on the same paper, and the lookups by
// orientation (the page's medium, a sheet turned for n-up, the Paper
// page's measures) find it there.
constexpr int32_t kOrientations[] = {0, 90, 180, 270};

// One medium at a resolution and orientation with the given margins (in
// 600 dpi pixels) along its long and its short edges; the margins on
// opposite sides are equal, so that a half turn moves none of them.
GMedia* Medium(const Paper& paper, uint16_t dpi, int32_t orientation, int16_t longEdges600, int16_t shortEdges600) {
  const int scale = 600 / dpi;
  int16_t width = static_cast<int16_t>(paper.width / scale);
  int16_t height = static_cast<int16_t>(paper.height / scale);
  int16_t marginX = static_cast<int16_t>(longEdges600 / scale);
  int16_t marginY = static_cast<int16_t>(shortEdges600 / scale);
  if (orientation == 90 || orientation == 270) {
    std::swap(width, height);
    std::swap(marginX, marginY);
  }
  const GShortPoint size(width, height);
  const GShortPoint extent(static_cast<int16_t>(width - 2 * marginX), static_cast<int16_t>(height - 2 * marginY));
  const GShortPoint origin(marginX, marginY);
  return new GMedia(paper.name, &size, &extent, &origin, orientation, paper.paperId, dpi, dpi,
                    &kCustomMedia);
}

// The printer's own media (margin600 0: each paper's own margins) or those
// of another printer line with an equal margin on every side.
GMediaPool* MediaPool(int32_t id, int16_t margin600, bool withReferences) {
  auto* pool = new GMediaPool(&id);
  for (uint16_t dpi : kResolutions) {
    for (int32_t orientation : kOrientations) {
      for (const Paper& paper : kPapers) {
        pool->AddChild(margin600 != 0 ? Medium(paper, dpi, orientation, margin600, margin600)
                                      : Medium(paper, dpi, orientation, paper.longEdges, paper.shortEdges));
      }
      if (!withReferences) continue;
      for (const Paper& paper : kReferences) pool->AddChild(Medium(paper, dpi, orientation, 0, 0));
    }
  }
  return pool;
}

// ---- Paper handling ----

GAttributeComposite* Option(std::initializer_list<GAttribute*> items) {
  GAttributeComposite* option = Group(kNoId);
  for (GAttribute* item : items) option->AddChild(item);
  return option;
}

// A tray with its name as display text and its capacity in sheets.
GTray* Tray(const char* name, int16_t number, int32_t capacity) {
  return new GTray(0, name, number, 0, 0, capacity, -1, nullptr, name, nullptr, &kNoId);
}
// A bin of that bin type; the type decides the OutputBin code the bin
// stands for (1 the top bin, 2 the printer's second bin, 4 a stacker's bin
// with a bin of type 21, 16 and up the mailboxes of types 4 to 19).
GBin* Bin(const char* name, int16_t type) { return new GBin(RWCString(name), type, &kNoId); }

GPaperHandlingDevice* Device(const char* name, int32_t kind, int32_t installable) {
  return new GPaperHandlingDevice(RWCString(name), kind, installable, installable == 0 ? 1 : 0, 2, 0, &kNoId);
}

GAttributeComposite* PaperHandlingDevices() {
  GAttributeComposite* devices = Group(kPaperHandlingDevices);

  GPaperHandlingDevice* standard = Device("Quarrin 4700 Trays", GPaperHandlingDevice::kInputDevice, 0);
  // Tray numbers are the source codes the paper-source rules compare: Tray 1
  // (6, at the side) takes every paper and type, Tray 2 (1) the standard
  // sheets (Letter, Legal, A4, B4) and no transparencies or labels, Tray 3
  // (3) the large sheets as well; the printer's picture shows the three.
  // The automatic source (19) lets the printer choose the tray: the rules
  // and the Configure page choose it when a tray goes away, and so does the
  // form-to-tray assignment.
  standard->SetOption(1, GCountedPtr(Option({Tray("Tray 1", 6, 100), Tray("Tray 2", 1, 250), Tray("Tray 3", 3, 550),
                                              Tray("Auto Select", 19, 0)})));
  standard->SelectOption(1);
  devices->AddChild(standard);

  // The optional 2000-sheet input tray below the printer, named by the
  // accessory code that OptionalPaperSources holds: Tray 4 (13) takes the
  // standard and the large sheets, no transparencies, labels or card stock.
  GPaperHandlingDevice* feeder = Device("K5201", GPaperHandlingDevice::kInputDevice, 1);
  feeder->SetOption(1, GCountedPtr(Option({Tray("Tray 4", 13, 2000)})));
  feeder->SelectOption(1);
  devices->AddChild(feeder);

  // The envelope feeder has a check box of its own (EnvFeeder); its model
  // name keeps it out of the optional paper sources.
  auto* envelopes = new GPaperHandlingDevice(0, RWCString("K5209"), GPaperHandlingDevice::kInputDevice, 1, 0, 2, 0,
                                             "Quarrin Envelope Feeder", nullptr, &kNoId);
  envelopes->SetOption(1, GCountedPtr(Option({Tray("Envelope Feeder", 5, 75)})));
  envelopes->SelectOption(1);
  devices->AddChild(envelopes);

  GPaperHandlingDevice* bins = Device("Quarrin 4700 Bins", GPaperHandlingDevice::kOutputDevice, 0);
  bins->SetOption(1, GCountedPtr(Option({Bin("Top Bin", 1), Bin("Rear Bin", 2)})));
  bins->SelectOption(1);
  devices->AddChild(bins);

  // The five-bin mailbox with stapler, named by the accessory code that
  // AccessoryOutputBins holds. Each operation mode keeps the stapler's bin
  // (type 24, OutputBin 3); mode 4 stacks the five bins as one (type 21,
  // OutputBin 4), mode 2 is the mailbox mode (types 4 to 8, OutputBin 16 to
  // 20).
  GPaperHandlingDevice* mailbox = Device("K5203", GPaperHandlingDevice::kOutputDevice, 1);
  mailbox->SetOption(2, GCountedPtr(Option({Bin("Stapler Bin", 24), Bin("Mailbox 1", 4), Bin("Mailbox 2", 5),
                                            Bin("Mailbox 3", 6), Bin("Mailbox 4", 7), Bin("Mailbox 5", 8)})));
  mailbox->SetOption(4, GCountedPtr(Option({Bin("Stapler Bin", 24), Bin("Stacker", 21)})));
  mailbox->SelectOption(2);
  devices->AddChild(mailbox);
  return devices;
}

// ---- Configurations ----

// Defaults of the installable options, as the document settings start.
GAttributeComposite* InstallableOptions() {
  GAttributeComposite* options = Group(kInstallableOptions);
  options->AddChild(Value(kDriverWorkSpace, 800));  // work space, hundredths of a MB
  options->AddChild(Value(kMemory, 64));   // memory, MB
  options->AddChild(Value(kScannerChoice, 0));
  options->AddChild(Value(kDuplexUnit, 1));  // duplex unit, built in
  options->AddChild(Value(kManualDuplex, 0));  // manual duplex
  options->AddChild(Value(kCollationUnit, 1));  // collation in the printer
  options->AddChild(Value(kStaplerInstalled, 1));  // stapler
  options->AddChild(Value(kPrinterHardDisk, 0));  // hard disk
  options->AddChild(Value(kFontDimmsInstalled, 0));
  options->AddChild(Text(kAccessoryOutputBins, "K5203"));  // the five-bin mailbox with stapler
  options->AddChild(Text(kOptionalPaperSources, ""));  // optional paper sources
  options->AddChild(Value(kPaperSourceOption, 1));
  options->AddChild(Value(kOutputAccessoryMode, 2));  // the mailbox's mailbox mode
  options->AddChild(Value(kTray1Mode, 1));
  options->AddChild(Value(kEnvFeeder, 0));  // envelope feeder
  // The hard disk is an option; the printer keeps jobs on it.
  options->AddChild(Value(kJobRetentionAvailable, 1));
  options->AddChild(Value(kJobRetentionNeedsDisk, 1));
  options->AddChild(Value(kScaleFromLargePaper, 1));
  options->AddChild(Value(kPrintRate, 45));  // print rate, pages per minute
  options->AddChild(Value(kIgnoreCollationChoice, 0));
  options->AddChild(Value(kJobRetention, 0));
  options->AddChild(Value(kIncludeTypesInSourceList, 1));  // output bins are offered as sources of the bin list
  // Alternative letterhead mode: off until the user turns it on; the print
  // path then sends letterhead and preprinted pages through the duplex path.
  options->AddChild(Value(kLetterheadDuplex, 0));
  options->AddChild(Value(kBundles, StringIds::kAutomaticUpdate));  // the automatic update's bundle
  // The form-to-tray assignments of the printer's trays, none at first.
  const int32_t formsId = kFormToTrayDatabase;
  options->AddChild(new GFormToTrayDatabase(&formsId));
  // The tray whose assignment the NT Forms page shows: Tray 1 (source 6).
  options->AddChild(Value(kFormToTraySelectedTray, 6));
  return options;
}

// The four watermarks every printer starts with: none, "Confidential",
// "SAMPLE" and "Draft", diagonal, in the default shade (224, a light gray).
GAttributeComposite* WatermarkPool() {
  GAttributeComposite* pool = Group(kWatermarkPool);
  const struct {
    const char* name;
    const char* text;
    int16_t style, size, builtIn;
  } rows[] = {{"", " (none)", 0, 80, 0},
              {"Confidential", "Confidential", 1, 90, 1},
              {"SAMPLE", "SAMPLE", 1, 140, 3},
              {"Draft", "Draft", 1, 220, 2}};
  constexpr int16_t kShade = 224;
  for (const auto& row : rows) {
    GAttributeComposite* record = Group(kWatermarkEntry);
    record->AddChild(Text(kWatermarkName, row.name));
    record->AddChild(Text(kWatermarkText, row.text));
    record->AddChild(Text(kWMFont, "Arial"));
    record->AddChild(Value(kWMFontCharSet, 0));
    record->AddChild(Value(kWMFontStyle, row.style));
    record->AddChild(Value(kWMIgnoredValue, 0));
    record->AddChild(Value(kWMFontSize, row.size));
    record->AddChild(Value(kWMFontWidth, 0));
    record->AddChild(Value(kWMFontEscapement, 1));
    record->AddChild(Value(kWMCustomAngle, 0));
    record->AddChild(Value(kWMExtraValueFirst, 0));
    record->AddChild(Value(kWMExtraValueSecond, 0));
    record->AddChild(Value(kWMRed, kShade));
    record->AddChild(Value(kWMGreen, kShade));
    record->AddChild(Value(kWMBlue, kShade));
    record->AddChild(Value(kWMShadeLevel, kShade));
    record->AddChild(Value(kWatermarkBuiltIn, row.builtIn));
    pool->AddChild(record);
  }
  return pool;
}

GAttributeComposite* DriverConfiguration() {
  GAttributeComposite* driver = Group(kDriverConfiguration);
  driver->AddChild(InstallableOptions());
  GAttributeComposite* preferences = Group(kDriverPreferences);
  preferences->AddChild(Value(kDevmodeCodecMode, 0));
  preferences->AddChild(WatermarkPool());
  // The features an administrator locked through the configuration
  // library, empty until its update puts a marker per lock here; the quick
  // sets then offer only those that keep a locked feature's value.
  preferences->AddChild(Group(kLockedFeatures));
  driver->AddChild(preferences);
  const int32_t customListId = kCustomPaperList;
  driver->AddChild(new GEnumAttribute(&customListId));
  // The product lines of the about box.
  driver->AddChild(Text(kProductText1, "Quarrin 4700 Series"));
  driver->AddChild(Text(kProductText2, " Printer Driver"));
  driver->AddChild(Text(kProductText3, "For Windows NT 4.0"));
  // The UI providers whose pages the property sheets show: this module and
  // the built-in host of the driver extensions' pages.
  GAttributeComposite* providers = Group(kUIProviders);
  providers->AddChild(Text(kNoId, "QVUI.DLL"));
  providers->AddChild(Text(kNoId, "GExtensionUIManager"));
  driver->AddChild(providers);
  // The family works with the network registry agent: the printer set-up
  // starts the agent's installer (1025) and asks the agent (306). It takes
  // its defaults from the configuration library too (1100): the set-up and
  // a printer's first defaults run the library's update, and the device
  // sheet's OK from the printers folder gives the library back its factory
  // settings. The module reads the switch here, in the document settings.
  GAttributeComposite* setUp = Group(kDocumentSettings2);
  setUp->AddChild(Value(kAgentUpdate, 1));
  setUp->AddChild(Value(kConfigurationLibrary, 1));
  setUp->AddChild(Value(kAutoConfigure, 1));
  // The document's watermark: none selected, on every page once chosen,
  // editable by the user.
  GAttributeComposite* watermarks = Group(kWatermarks);
  watermarks->AddChild(Text(kSelectedWatermark, ""));
  watermarks->AddChild(Value(kWatermarkBuiltIn, 0));
  watermarks->AddChild(Value(kWMFirstPageOnly, 0));
  watermarks->AddChild(Value(kWatermarkSource, 0));
  setUp->AddChild(watermarks);
  setUp->AddChild(Value(kWatermarkEditable, 1));
  driver->AddChild(setUp);

  return driver;
}

// Installable options whose values the printer's data may set: option id
// to printer-data value name.
MAssociationList* PrinterDataOptions() {
  auto* list = new MAssociationList(kPrinterDataOptions);
  list->Add(new MPersistentAssociation(Value(kNoId, 308), new GSelectionString("DuplexUnitInstalled", 0, kNoId),
                                       kNoId));
  return list;
}

// A print-quality preset: the resolution, the rendering mode automatic,
// patterns unscaled, TrueType as outlines, text in its colours.
GAttributeComposite* QualityPreset(int32_t id, int16_t dpi, int16_t labelId) {
  GAttributeComposite* preset = Group(id);
  GAttributeComposite* resolution = Group(kPresetResolution);
  resolution->AddChild(Value(kPresetXResolution, dpi));
  resolution->AddChild(Value(kPresetYResolution, dpi));
  resolution->AddChild(Value(kPresetBitsPerPixel, 1));
  preset->AddChild(resolution);
  preset->AddChild(Value(kPresetTTAsBitmapSetting, 0));
  preset->AddChild(Value(kPresetPatternScalingChoice, 0));
  preset->AddChild(Value(kPresetRasterizationChoice, 0));
  preset->AddChild(Value(kPresetTextAsBlack, 0));
  if (labelId != 0) preset->AddChild(Value(kQualityPreset2Label, labelId));  // the label of the preset's radio
  return preset;
}

// The device's default state: the job settings and the page state the
// document settings start from.
GState* DefaultState() {
  const int32_t stateId = kPeripheralState, jobId = kJobSettings, pageId = kPageState;
  auto* job = new GState(&jobId);
  job->AddChild(Value(kPageMedia, 1));  // page medium
  job->AddChild(Value(kOrientation, 0));  // orientation
  job->AddChild(Value(kCopies, 1));  // copies
  // Resolution: 600 dpi, one bit per pixel, printed as it is.
  const int32_t resolutionId = kResolution;
  auto* resolution = new GEnumAttribute(&resolutionId);
  resolution->AddChild(Value(kXResolution, 600));
  resolution->AddChild(Value(kYResolution, 600));
  resolution->AddChild(Value(kBitsPerPixel, 1));
  resolution->AddChild(Value(kPrintQualityMode, 1));
  job->AddChild(resolution);
  job->AddChild(Value(kDuplex, 0));  // duplex off
  job->AddChild(Value(kInputBin, 6));  // Tray 1
  // The other pages of a document with a different first page: from Tray 1
  // as well, the different first page off.
  job->AddChild(Value(kUseDiffFirstPageChoice, 0));
  job->AddChild(Value(kInputBinRest, 6));
  // Destination and finishing: the top bin, no staple (the stapler's
  // choices start at "none"), job retention off.
  job->AddChild(Value(kOutputBin, 1));
  job->AddChild(Value(kStaplerChoice, 0));
  job->AddChild(Value(kStapling, 7));
  job->AddChild(Value(kJobRetentionModeChoice, 0));
  // Paper types of the first and the other pages: automatic selection.
  job->AddChild(Text(kMediaType, ""));
  job->AddChild(Text(kMediaTypeRest, ""));
  // The quick set the document's settings were taken from (none yet), and
  // whether its name was typed rather than saved.
  job->AddChild(Text(kModelEntryName, ""));
  job->AddChild(Value(kQuickSetTypedNotSaved, 0));
  job->AddChild(Value(kCollate, 0));  // collate off
  job->AddChild(Value(kPageOrder, 0));  // front to back
  // Finishing: one page per sheet, no booklet, no toner saving.
  GAttributeComposite* nup = Group(kNUpLayout);
  nup->AddChild(Value(kNUpChoice, 1));
  nup->AddChild(Value(kNUpBordersChoice, 0));
  nup->AddChild(Value(kNUpPageOrderChoice, 0));
  job->AddChild(nup);
  job->AddChild(Value(kBookletPrintingChoice, 0));
  job->AddChild(Value(kBookletTargetSize, 1));
  job->AddChild(Value(kSparetone, 0));
  // Print quality: the best preset's values, and the user's own preset.
  // The printer has neither Zep nor Kiv (no PJL lines for them).
  job->AddChild(Value(kTTAsBitmapSetting, 0));
  job->AddChild(Value(kPatternScalingChoice, 0));
  job->AddChild(Value(kRasterizationChoice, 0));
  job->AddChild(Value(kTextAsBlack, 0));
  job->AddChild(QualityPreset(kPrintQualityPresetCustom, 600, 0));
  // Layout: printed at its own size on its own paper.
  job->AddChild(Value(kScaleChoice, 100));
  job->AddChild(Value(kFitToOtherSizeChoice, 0));
  job->AddChild(Value(kTargetSizeChoice, 1));
  // Printed on another paper, the page is scaled to fit it.
  job->AddChild(Value(kScalePageChoice, 1));
  // Sizes are shown in the unit of the user's locale until the user picks
  // one.
  job->AddChild(Value(kMeasurementSystem, 0));
  // The custom size starts as Letter, in tenths of a millimetre.
  job->AddChild(Value(kCustomPaperWidth, 2159));
  job->AddChild(Value(kCustomPaperLength, 2794));
  // PostScript: the printer takes its job in the tagged binary protocol,
  // so image data goes as bytes; images are compressed (run-length rows,
  // a photograph as one DCT stream), and in ASCII85 where a job is sent
  // without the binary protocol.
  job->AddChild(Value(kPsBinaryTransferOff, 0));
  job->AddChild(Value(kPsAscii85, 1));
  auto* page = new GState(&pageId);
  page->AddChild(Value(kOrientation, 0));
  auto* state = new GState(&stateId);
  state->AddChild(job);
  state->AddChild(page);
  return state;
}

GAttributeComposite* AutoConfiguration() {
  GAttributeComposite* discovered = Group(kAutoConfiguration);
  discovered->AddChild(Text(kDiscoveredModelName, ""));
  discovered->AddChild(Value(kDiscoveredMemory, 64));
  discovered->AddChild(Range(kDriverWorkSpaceSetting, 100, 3200, 100, 800));
  discovered->AddChild(Value(kDiscoveredDuplexUnit, 0));
  discovered->AddChild(Value(kDiscoveredHardDisk, 0));
  discovered->AddChild(Value(kDiscoveredPlurexMode, 1));  // the printer collates copies
  discovered->AddChild(Value(kJobRetentionAvailable, 0));
  discovered->AddChild(Value(kPrintRate, 0));
  discovered->AddChild(Value(kDiscoveredScanner, 0));
  discovered->AddChild(PaperHandlingDevices());
  discovered->AddChild(Group(kDiscoveredMediaNames));
  discovered->AddChild(Value(kAutoConfigurationState, 0));  // not configured from the printer yet
  discovered->AddChild(Group(kDiscoveredBinNames));     // bin names the printer reports
  return discovered;
}

// The models the auto-configuration accepts, and the index ranges of the
// values it asks the agent for: accessories, input trays, output bins,
// storage media and media names.
void AddAgentQueries(GConfiguration* configuration) {
  GAttributeComposite* models = Group(kSupportedModelNames);
  models->AddChild(Text(kNoId, "Quarrin 4700 Series"));
  models->AddChild(Text(kNoId, "Quarrin 4700dn"));
  configuration->AddChild(models);
  configuration->AddChild(Range(kPaperHandlingDeviceIndexRange, 1, 3, 1, 1));
  configuration->AddChild(Range(kInputTrayIndexRange, 1, 5, 1, 1));
  configuration->AddChild(Range(kOutputBinIndexRange, 1, 5, 1, 1));
  configuration->AddChild(Range(kDiskStorageIndexRange, 1, 2, 1, 1));
  configuration->AddChild(Range(kMediaNameIndexRange, 1, 8, 1, 1));
}

GAttributeComposite* ResolutionList() {
  GAttributeComposite* list = Group(kResolutionList);
  for (uint16_t dpi : kResolutions) {
    GAttributeComposite* entry = Group(kNoId);
    entry->AddChild(Value(kXResolution, static_cast<int16_t>(dpi)));
    entry->AddChild(Value(kYResolution, static_cast<int16_t>(dpi)));
    entry->AddChild(Value(kBitsPerPixel, 1));
    list->AddChild(entry);
  }
  return list;
}

// Copy qualifier (907) to its text: the copy filter reads it from the
// printer's configuration, the PJL header's temperature lines from the PJL
// configuration.
MAssociationList* CopyQualifierList() {
  auto* qualifiers = new MAssociationList(kCopyQualifierList);
  qualifiers->Add(new MPersistentAssociation(Value(kNoId, 0), new GStringAttribute(RWCString("HIGH"), &kNoId), kNoId));
  qualifiers->Add(new MPersistentAssociation(Value(kNoId, 1), new GStringAttribute(RWCString("LOW"), &kNoId), kNoId));
  return qualifiers;
}

// Paper id to the printer's paper name.
MAssociationList* PaperList() {
  auto* list = new MAssociationList(kPaperList);
  const struct {
    int16_t paperId;
    const char* name;
  } names[] = {{1, "LETTER"}, {6, "LEGAL"}, {23, "A4"}};
  for (const auto& entry : names) {
    list->Add(new MPersistentAssociation(Value(kNoId, entry.paperId), new GSelectionString(entry.name, 0, kNoId),
                                         kNoId));
  }
  return list;
}

// The document settings of the quick-set template and the model's quick
// sets, at their starting values.
std::vector<GAttribute*> QuickSetSettings() {
  GAttributeComposite* nup = Group(kNUpLayout);
  nup->AddChild(Value(kNUpChoice, 1));
  nup->AddChild(Value(kNUpBordersChoice, 0));
  nup->AddChild(Value(kNUpPageOrderChoice, 0));
  return {Value(kPaperSize, 1),           Value(kInputBin, 6),          Text(kMediaType, ""),
          Text(kMediaTypeRest, ""),       Value(kOrientation, 0),       Value(kDuplex, 0),
          Value(kCollate, 0),             nup,                          Value(kBookletPrintingChoice, 0),
          Value(kScaleChoice, 100),       Value(kFitToOtherSizeChoice, 0), Value(kTargetSizeChoice, 1),
          Value(kSparetone, 0),           Value(kTTAsBitmapSetting, 0), Value(kPatternScalingChoice, 0),
          Value(kRasterizationChoice, 0), Value(kTextAsBlack, 0)};
}

// The named model variants and the settings each brings.
GAttributeComposite* ModelEntries() {
  GAttributeComposite* list = Group(kModelEntryList);
  GAttributeComposite* entry = Group(kNoId);
  entry->AddChild(Text(kModelEntryName, "quarrin 4700dn"));
  GAttributeComposite* settings = Group(kSettingsRoot);
  GAttributeComposite* options = Group(kInstallableOptions);
  options->AddChild(Value(kDuplexUnit, 1));
  settings->AddChild(options);
  entry->AddChild(settings);
  list->AddChild(entry);
  // A model without a duplex unit that prints two-sided by hand.
  entry = Group(kNoId);
  entry->AddChild(Text(kModelEntryName, "quarrin 4700m"));
  settings = Group(kSettingsRoot);
  options = Group(kInstallableOptions);
  options->AddChild(Value(kDuplexUnit, 0));
  options->AddChild(Value(kManualDuplex, 1));
  settings->AddChild(options);
  entry->AddChild(settings);
  list->AddChild(entry);
  // The quick-set template: the document settings a quick set restores,
  // with their values as a new document starts.
  for (GAttribute* setting : QuickSetSettings()) list->AddChild(setting);
  return list;
}

// The model's own quick sets, each named by a string of the module.
GAttributeComposite* ModelQuickSets() {
  GAttributeComposite* list = Group(kModelQuickSetList);
  GAttributeComposite* twoSided = Group(kNoId);
  for (GAttribute* setting : QuickSetSettings()) {
    if (setting->FeatureId() == kDuplex) {
      delete setting;
      setting = Value(kDuplex, 2);  // long edge
    }
    twoSided->AddChild(setting);
  }
  twoSided->AddChild(Value(kModelQuickSetName, StringIds::kTwoSidedPrintingQuickSet));
  list->AddChild(twoSided);
  return list;
}

GConfiguration* PrinterConfiguration() {
  auto* configuration = new GConfiguration(kPeripheralConfiguration);
  configuration->AddChild(DriverConfiguration());
  configuration->AddChild(AutoConfiguration());
  AddAgentQueries(configuration);
  configuration->AddChild(MediaPool(kPrinterMediaPool, 0, true));
  configuration->AddChild(MediaPool(kEmulatedMarginsMediaPool, 200, false));  // 1/3 inch
  // The capability sets are plain persistent objects, not attributes.
  auto* capabilities = new MPersistentComposite(kPrinterCapabilityGroup);
  capabilities->AddChild(new GCapabilities(kPrinterCapabilities, 8, 0));  // bit 0: TrueType as bitmap allowed
  configuration->AddChild(capabilities);
  configuration->AddChild(ResolutionList());
  // The quality presets: best at 600 dpi, fast at 300 dpi ("300 dpi" names
  // it); the rendering-mode and TrueType groups are offered.
  configuration->AddChild(QualityPreset(kPrintQualityPresetBest, 600, 0));
  configuration->AddChild(QualityPreset(kPrintQualityPresetFast, 300, StringIds::k300DpiResolution));
  configuration->AddChild(Value(kRenderingModeOption, 1));
  configuration->AddChild(Value(kTTBitmapOption, 1));
  configuration->AddChild(PaperList());
  GAttributeComposite* excludedTypes = Group(kMediaTypesNotAllowed);
  excludedTypes->AddChild(Text(kNoId, "Labels"));
  configuration->AddChild(excludedTypes);
  configuration->AddChild(ModelEntries());
  configuration->AddChild(ModelQuickSets());
  configuration->AddChild(Value(kColorDevice, 0));  // monochrome
  // Watermarks print from 10 to 300 points.
  configuration->AddChild(Range(kWMFontSizeRange, 10, 300, 1, 80));
  configuration->AddChild(Text(kResourceModuleName, "QVRS4700.DLL"));
  configuration->AddChild(Text(kHelpFileName, "QVHLP470.HLP"));
  configuration->AddChild(Text(kXLLanguageString, "PCL 5e"));  // the printer's personality
  configuration->AddChild(PrinterDataOptions());
  configuration->AddChild(Value(kTrueTypeAsBitmap, 0));
  configuration->AddChild(Value(kDEKVersion2, 2));  // driver extensions supported (any non-zero value)
  configuration->AddChild(Value(kAgentUpdate, 0));
  configuration->AddChild(Value(kManualDuplex, 0));
  // Copy qualifiers: the driver makes the copies itself for "LOW".
  configuration->AddChild(CopyQualifierList());
  configuration->AddChild(Value(kDriverDecidesSheet, 1));  // the PJL header may ask for manual duplex
  configuration->AddChild(Value(kDuplexUnit, 1));  // duplex unit
  configuration->AddChild(Value(kCollationUnit, 1));  // collation unit
  configuration->AddChild(Value(kStaplerInstalled, 1));  // stapler
  configuration->AddChild(Value(kScaleFromLargePaper, 1));
  configuration->AddChild(Range(kCopiesRange, 1, 999, 1, 1));  // copies
  configuration->AddChild(Range(kScaleRange, 25, 400, 1, 100));  // % of normal size
  configuration->AddChild(Range(kDuplexRange, 0, 2, 1, 0));    // duplex edges: off, short, long
  GAttributeComposite* orientations = Group(kSupportedOrientations);    // degrees
  for (int32_t degrees : kOrientations) orientations->AddChild(Value(kNoId, static_cast<int16_t>(degrees)));
  configuration->AddChild(orientations);
  return configuration;
}

GConfiguration* GeneratorConfiguration() {
  auto* configuration = new GConfiguration(kPeripheralConfiguration);
  // Tray number to the printer's paper-source code.
  auto* trays = new MAssociationList(kPdlTrayMap);
  const int16_t sources[][2] = {{6, 4}, {1, 1}, {3, 5}, {13, 8}, {5, 6}};
  for (const auto& source : sources) {
    trays->Add(new MPersistentAssociation(Value(kNoId, source[0]), Value(kNoId, source[1]), kNoId));
  }
  configuration->AddChild(trays);
  configuration->AddChild(Range(kDriverWorkSpaceSetting, 100, 3200, 100, 800));
  configuration->AddChild(Value(kFontDimmsInstalled, 0));
  return configuration;
}

GConfiguration* PjlConfiguration() {
  auto* configuration = new GConfiguration(kPeripheralConfiguration);
  // OutputBin value to the PJL bin name.
  auto* bins = new MAssociationList(kPjlBinMap);
  const struct {
    int16_t code;
    const char* name;
  } names[] = {{1, "UPPER"},           {2, "LOWER"},           {4, "OPTIONALOUTBIN1"},
               {16, "OPTIONALOUTBIN2"}, {17, "OPTIONALOUTBIN3"}, {18, "OPTIONALOUTBIN4"},
               {19, "OPTIONALOUTBIN5"}, {20, "OPTIONALOUTBIN6"}, {3, "OPTIONALOUTBIN7"}};
  for (const auto& entry : names) {
    bins->Add(
        new MPersistentAssociation(Value(kNoId, entry.code), new GSelectionString(entry.name, 0, kNoId), kNoId));
  }
  configuration->AddChild(bins);
  // Paper id to the PJL paper name.
  configuration->AddChild(PaperList());
  // The temperature lines: the copy qualifier's text, set into the PJL
  // variables of the tray temperature choice (931; 1 sets both trays).
  configuration->AddChild(CopyQualifierList());
  auto* temperatures = new MAssociationList(kTray1Temp);
  temperatures->Add(
      new MPersistentAssociation(Value(kNoId, 1), new GStringAttribute(RWCString("TRAY1TEMP,TRAY2TEMP"), &kNoId), kNoId));
  configuration->AddChild(temperatures);
  return configuration;
}

// Paper id to the PCL 5e page size: the PCL size code and the escape that
// selects it.
MAssociationList* Pcl5ePageSizes() {
  auto* list = new MAssociationList(kPaperList);
  const struct {
    int16_t paperId;
    int16_t code;
    const char* escape;
  } sizes[] = {{1, 2, "#1B&l2A"}, {6, 3, "#1B&l3A"}, {23, 26, "#1B&l26A"}};
  for (const auto& size : sizes) {
    list->Add(new MPersistentAssociation(Value(kNoId, size.paperId), new GSelectionString(size.escape, size.code, kNoId),
                                         kNoId));
  }
  return list;
}

// What the PCL 5e personality does beyond the language's base: its text
// and font handling (bit 0), so that a TrueType face goes down once as an
// outline soft font whatever its codes and sizes.
MPersistentComposite* Pcl5eCapabilities() {
  auto* group = new MPersistentComposite(kPrinterCapabilityGroup);
  group->AddChild(new GCapabilities(kGeneratorCapabilities, 32, 0));
  return group;
}

// A composite's configuration is derived: its own configuration followed by
// each child's, in child order. The file carries it as the composite keeps
// it once its children are in place.
void DeriveConfiguration(GPeripheralComposite* composite, GConfiguration* own,
                         std::initializer_list<GPeripheral*> children) {
  composite->SetConfiguration(own);
  auto* derived = new GConfiguration(kPeripheralConfiguration);
  derived->AddChild(own);
  for (GPeripheral* child : children) derived->AddChild(child->GetConfiguration());
  composite->GPeripheral::SetConfiguration(derived);
}

// The family speaks PCL 5e, PCL XL and PostScript: a generator for each,
// named as the PJL names the language, that a job can switch the printer to.
MPersistentComposite* Personalities() {
  auto* list = new MPersistentComposite(kPdlPersonalities);
  const int32_t generatorId = kGeneratorPeripheral;
  GPeripheralComposite* generators[] = {new GPcl5e(&generatorId), new GCheetah(&generatorId),
                                        new GPostScript(&generatorId)};
  const char* names[] = {"PCL", "PCLXL", "POSTSCRIPT"};
  for (size_t i = 0; i < 3; ++i) {
    generators[i]->SetName(RWCString(names[i]));
    GConfiguration* configuration = GeneratorConfiguration();
    // PCL XL names the standard sizes by the printer's paper names; a
    // size the list lacks goes out as a custom size.
    if (i == 1) configuration->AddChild(PaperList());
    // PCL 5e selects each page's size by its PCL size code.
    if (i == 0) {
      configuration->AddChild(Pcl5ePageSizes());
      configuration->AddChild(Pcl5eCapabilities());
    }
    DeriveConfiguration(generators[i], configuration, {});
    list->AddChild(generators[i]);
  }
  return list;
}

GPeripheral* Printer() {
  const int32_t pjlId = kPjlPeripheral;
  auto* pjl = new GPJL(&pjlId);
  DeriveConfiguration(pjl, PjlConfiguration(), {});
  const int32_t generatorId = kGeneratorPeripheral;
  auto* generator = new GPcl5e(&generatorId);
  generator->SetName(RWCString("PCL"));
  GConfiguration* generatorConfiguration = GeneratorConfiguration();
  generatorConfiguration->AddChild(Pcl5ePageSizes());
  generatorConfiguration->AddChild(Pcl5eCapabilities());
  DeriveConfiguration(generator, generatorConfiguration, {});

  const int32_t printerId = kDeviceEntry;
  auto* printer = new GPrinter(&printerId);
  printer->SetName(RWCString("Quarrin 4700 Series"));
  printer->SetDefaultState(DefaultState());
  printer->AddChild(pjl);
  printer->AddChild(generator);
  GConfiguration* configuration = PrinterConfiguration();
  configuration->AddChild(Personalities());
  DeriveConfiguration(printer, configuration, {pjl, generator});
  return printer;
}

// ---- Mapping lists ----

// Paper mappings: system code = the spooler's paper number, device code =
// the driver's paper id.
GResourceMappingList* PaperMappings() {
  auto* list = new GResourceMappingList(kPaperMappingList);
  list->AddIfNew(new GResourceMapping(StringIds::kLetterPaperName, 1, 1, kNoId));
  list->AddIfNew(new GResourceMapping(StringIds::kLegalPaperName, 5, 6, kNoId));
  list->AddIfNew(new GResourceMapping(StringIds::kA4PaperName, 9, 23, kNoId));
  return list;
}

// Source mappings: device code = tray number, system code = paper source.
// Each tray's paper source is its tray number, so that the source a DEVMODE
// names is a tray the printer has; the automatic source is the spooler's
// automatic bin (DMBIN_AUTO, 7).
GResourceMappingList* SourceMappings() {
  constexpr int16_t kAutomaticBin = 7;
  auto* list = new GResourceMappingList(kSourceMappingList);
  list->AddIfNew(new GResourceMapping(StringIds::kTray1Name, 6, 6, kNoId));
  list->AddIfNew(new GResourceMapping(StringIds::kTray2Name, 1, 1, kNoId));
  list->AddIfNew(new GResourceMapping(StringIds::kTray3Name, 3, 3, kNoId));
  list->AddIfNew(new GResourceMapping(StringIds::kTray4Name, 13, 13, kNoId));
  list->AddIfNew(new GResourceMapping(StringIds::kEnvelopeFeederName, 5, 5, kNoId));
  list->AddIfNew(new GResourceMapping(StringIds::kAutomaticSourceName, kAutomaticBin, 19, kNoId));
  return list;
}

// Output-bin mappings: device code = bin value.
GResourceMappingList* CapabilityMappings() {
  auto* list = new GResourceMappingList(kDeviceCapabilityMappings);
  // Each named by the module's string of its bin.
  const struct {
    int32_t nameId;
    int16_t systemCode, bin;
  } bins[] = {{StringIds::kTopBinFaceDown, 16680, 1}, {StringIds::kLeftBinFaceUp, 16681, 2},
              {StringIds::kStaplerBin, 16682, 3},     {StringIds::kStackerBin, 16683, 4},
              {StringIds::kMailbox1Bin, 16684, 16},   {StringIds::kMailbox2Bin, 16685, 17},
              {StringIds::kMailbox3Bin, 16686, 18},   {StringIds::kMailbox4Bin, 16687, 19},
              {StringIds::kMailbox5Bin, 16688, 20}};
  for (const auto& bin : bins) list->AddIfNew(new GResourceMapping(bin.nameId, bin.systemCode, bin.bin, kNoId));
  return list;
}

MPersistentObject* SampleModel() {
  auto* root = new MPersistentComposite(kNoId);
  const int32_t modelRootId = kDeviceModelRoot;
  auto* model = new GPeripheralComposite(&modelRootId);
  // Overlapping filled rectangles are resolved while they are still in the
  // page's own coordinates, before any filter places or records the page.
  model->AddChild(new GReducingFilter);
  model->AddChild(new GLetterheadFilter);
  // The watermark goes on each of the document's pages before they are
  // scaled or put several on a sheet, and is copied with them.
  model->AddChild(new GWatermarkFilter);
  // Another paper size and the page's own scale, then several pages a sheet, before the filters
  // that copy, split and reorder the sheets.
  model->AddChild(new GFitToSizeFilter);
  model->AddChild(new GScalePageFilter);
  model->AddChild(new GNupFilter);
  // A booklet after the n-up filter, so that a booklet's pages can each
  // hold several pages.
  model->AddChild(new GBookletFilter);
  // Pages laid out for another printer line's margins take this printer's
  // media, their printable area brought into the printer's whole sheets.
  model->AddChild(new GEmulateMarginsFilter);
  // The two sides of a duplex sheet line up: the sheet's pages are
  // equalised as a whole.
  model->AddChild(new GSymetricalDuplexFilter);
  // The back cover ends the document before its sheets are copied, split
  // or reordered.
  model->AddChild(new GBackCoverFilter);
  // Driver extensions see the sheets of the document at their first
  // pass, and again at their second after the sheets are copied, split
  // and reordered.
  model->AddChild(new GAAFilter1);
  model->AddChild(new GCopyPageFilter);
  model->AddChild(new GManualDuplexFilter);
  model->AddChild(new GReverseFilter);
  model->AddChild(new GAAFilter2);
  model->AddChild(Printer());
  root->AddChild(model);
  root->AddChild(PaperMappings());
  root->AddChild(SourceMappings());
  root->AddChild(CapabilityMappings());
  return root;
}

}  // namespace

// How the tool is run, for --help and with any error in its arguments.
constexpr const char* kUsage =
    "usage: mkmodel [--help] [--] <output file>\n"
    "Writes the sample printer family's device model (the driver's data file) to <output file>.\n"
    "  --help  print this text and write nothing\n"
    "  --      what follows is the output file, even when it starts with '-'\n";

int main(int argc, char** argv) {
  // One output file; --help prints the use. Any other argument that starts
  // with '-' is an option the tool does not know: an error, never a file
  // name (a mistyped option would otherwise become the model's file).
  const char* output = nullptr;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && argument == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      std::fprintf(stderr, "mkmodel: unknown option %s\n%s", argv[i], kUsage);
      return 2;
    } else if (output != nullptr) {
      std::fprintf(stderr, "mkmodel: one output file only (%s and %s)\n%s", output, argv[i], kUsage);
      return 2;
    } else {
      output = argv[i];
    }
  }
  if (output == nullptr || *output == 0) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  RWRegisterLibraryClasses();
  RegisterModelClasses();
  RegisterPrintPathClasses();
  RegisterGeneratorClasses();

  MPersistentObject* model = SampleModel();
  // A host file: the tool runs in the build, outside the platform stand-in.
  bool written = false;
  {
    std::filebuf file;
    if (file.open(output, std::ios_base::out | std::ios_base::trunc | std::ios_base::binary) != nullptr) {
      RWBinaryOutStream stream(&file);
      RWWriteObjectPointer(stream, model);
      stream.Flush();
      written = stream.Good() && file.close() != nullptr;
    }
  }
  delete model;
  if (!written) {
    std::remove(output);
    std::fprintf(stderr, "mkmodel: cannot write %s\n", output);
    return 1;
  }
  return 0;
}
