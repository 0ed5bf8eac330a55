/*
 * Builds, once, the table of configuration-library features the judge offers at the printer's
 * set-up. Each entry gives the driver setting's feature id, the value or media name each option
 * text stands for, and for some the control or job PJL variable where the user meets it. OffOn,
 * Numbers and MediaNames build option lists, and Shown marks a kind as read on a named control and
 * fills each option's shown text. LibraryFeatureKinds keeps the table in a static vector that is
 * never changed afterwards, so the pointers that FindLibraryFeature and FindLibraryOption hand out
 * stay valid for the whole run.
 */
#include "support/settingsjudge/SettingsLibraryFeatures.h"

#include "model/GFeatureIds.h"

namespace qvtest {

namespace {

using namespace GFeatureIds;

// A two-option switch: the off text is setting value 0 and the on text is value 1, with no name.
// For example, OffOn("NotInstalled", "Installed") maps "Installed" to 1.
std::vector<LibraryOption> OffOn(const char* off, const char* on) { return {{off, 0, ""}, {on, 1, ""}}; }
// Each number is both the option text and the setting value. For example, Numbers({16, 64}) gives
// "16"→16 and "64"→64.
std::vector<LibraryOption> Numbers(std::initializer_list<int> values) {
  std::vector<LibraryOption> options;
  for (int v : values) options.push_back({std::to_string(v), v, ""});
  return options;
}
// Media types are text settings, so every value is 0 and the name carries the meaning.
// CARDSTOCK_GP and CARDSTOCK both name "Card Stock" and show the same text, so the shown text
// alone cannot tell those two apart.
std::vector<LibraryOption> MediaNames() {
  return {{"PLAIN", 0, "Plain"},       {"LETTERHEAD", 0, "Letterhead"}, {"BOND", 0, "Bond"},
          {"RECYCLED", 0, "Recycled"}, {"LABELS", 0, "Labels"},         {"CARDSTOCK_GP", 0, "Card Stock"},
          {"CARDSTOCK", 0, "Card Stock"}};
}

// A feature read on a control of the sheets.
LibraryFeatureKind Shown(LibraryFeatureKind kind, const char* control, std::vector<std::string> shown,
                         std::string unknownShown = "") {
  // Shown texts pair with options by position. Extra texts are ignored, and options past the list
  // keep an empty shown text, which means the control is not read for them. The copies kind, for
  // example, pairs "1".."999" with its six numbers.
  for (size_t i = 0; i < kind.options.size() && i < shown.size(); ++i) kind.options[i].shown = shown[i];
  kind.meets = LibraryFeatureKind::Meets::kControl;
  kind.control = control;
  // An empty unknownShown means the control keeps what it showed when the handler meets an option
  // text the table does not list.
  kind.unknownShown = std::move(unknownShown);
  return kind;
}

// The positional initializers follow LibraryFeatureKind's field order: path, id, options, text,
// lockable, sub, exportPath. So a trailing "false, true" makes copies lockable, and "true, false,
// true" makes MediaTypeRest a text sub-feature, read when UseDiffFirstPageChoice's option is value
// 1 ("DifferentFirstPage"). The designated initializers further down set meets directly instead of
// going through Shown.
std::vector<LibraryFeatureKind> MakeKinds() {
  // Two paths, physical/CollationUnit and physical/DeviceIsPlurex, share the setting
  // kCollationUnit and the control "configure.plurex". Lookups go by path, so each path keeps its
  // own option texts.
  return {
      // The job's defaults ("printing").
      Shown({"printing/Copies", kCopies, Numbers({1, 2, 3, 7, 25, 999}), false, true}, "basics.copies",
            {"1", "2", "3", "7", "25", "999"}, "1"),
      Shown({"printing/Orientation", kOrientation, {{"Portrait", 0, ""}, {"Landscape", 90, ""}}}, "basics.landscape", {"0", "1"},
            "0"),
      {"printing/TTAsBitmapSetting", kTTAsBitmapSetting, OffOn("TTModeOutline", "TTModeBitmap")},
      Shown({"printing/IgnoreCollationChoice", kIgnoreCollationChoice, OffOn("OFF", "ON")}, "configure.ignore-collation",
            {"0", "1"}),
      {"printing/UseDiffFirstPageChoice", kUseDiffFirstPageChoice, OffOn("SameFirstPage", "DifferentFirstPage")},
      {"printing/UseDiffFirstPageChoice/MediaTypeRest", kMediaTypeRest, MediaNames(), true, false, true},
      {"printing/UseDiffFirstPageChoice/BackCoverChoice", kBackCoverChoice,
       {{"NoBackPage", 0, ""}, {"UseFirstPage", 1, ""}}, false, false, true},
      Shown({"printing/MediaType", kMediaType, MediaNames(), true, true}, "paper.type",
            {"Plain", "Letterhead", "Bond", "Recycled", "Labels", "Card Stock", "Card Stock"}),
      // The paper, the tray, the booklet and the watermark of the job's
      // defaults, on the Paper, Finishing and Effects pages.
      // The papers and trays the sample printer has (a tray's number is the
      // model's).
      Shown({"printing/PaperSize", kPaperSize, {{"LETTER", 1, ""}, {"LEGAL", 6, ""}, {"A4", 23, ""}}}, "paper.size",
            {"Letter", "Legal", "A4"}, "Letter"),
      Shown({"printing/InputBin", kInputBin, {{"PrinterSelect", 19, ""}, {"Tray1", 6, ""}, {"Tray2", 1, ""}, {"Tray3", 3, ""}},
             false, true},
            "paper.source", {"Auto Select", "Tray 1", "Tray 2", "Tray 3"}),
      [] {
        // The booklet control shows its paper before the binding, so the text read is matched only
        // on its end. LeftEdge, for example, must end with "(Left Binding)".
        LibraryFeatureKind booklet = Shown({"printing/BookletPrintingChoice", kBookletPrintingChoice,
                                            {{"OFF", 0, ""}, {"LeftEdge", 1, ""}, {"RightEdge", 2, ""}}},
                                           "finishing.booklet", {"Off", "(Left Binding)", "(Right Binding)"}, "Off");
        // Set after Shown returns, since Shown does not touch shownEnds.
        booklet.shownEnds = true;
        return booklet;
      }(),
      // Job retention, which no page shows: the job's PJL HOLD.
      [] {
        // Retention is read in the HOLD variable of a printed job. QuickCopy and PrivatePrint both
        // show "ON", so a job with "ON" does not tell which of the two the library asked for.
        LibraryFeatureKind retention =
            Shown({"printing/JobRetentionModeChoice", kJobRetentionModeChoice,
                   {{"OFF", 0, ""}, {"QuickCopy", 1, ""}, {"ProofNHold", 2, ""}, {"StoreJob", 3, ""}, {"PrivatePrint", 4, ""}}},
                  "HOLD", {"OFF", "ON", "PROOF", "STORE", "ON"});
        // Shown always sets kControl. Setting meets again here makes "HOLD" the name of a PJL
        // variable rather than a control.
        retention.meets = LibraryFeatureKind::Meets::kJobPjl;
        return retention;
      }(),
      Shown({"printing/Watermarks", kWatermarkBuiltIn, {{"None", 0, ""}, {"Confidential", 1, ""}, {"Draft", 2, ""}}},
            "effects.watermarks", {"(none)", "Confidential", "Draft"}),
      {"printing/TextAsBlack", kTextAsBlack, OffOn("FALSE", "TRUE")},
      {"printing/PatternScalingChoice", kPatternScalingChoice, OffOn("NeverScalePatterns", "AlwaysScalePatterns")},
      {"printing/RasterizationChoice", kRasterizationChoice,
       {{"RasterizationAuto", 0, ""}, {"RasterizationVector", 1, ""}, {"RasterizationRaster", 3, ""}}},
      {"printing/Sparetone", kSparetone, OffOn("FALSE", "TRUE")},
      {"printing/ScalePageChoice", kScalePageChoice, OffOn("FitWithoutScaling", "ScaleToFit")},
      {"printing/ScaleChoice", kScaleChoice, Numbers({25, 50, 100, 150, 400})},
      {"printing/PageOrder", kPageOrder, OffOn("FrontToBack", "BackToFront")},
      {"printing/BookletTargetSize", kBookletTargetSize, {{"LETTER", 1, ""}, {"LEGAL", 6, ""}, {"A4", 23, ""}}},
      Shown({"printing/FitToOtherSizeChoice", kFitToOtherSizeChoice, OffOn("PrintActualSize", "FitToOtherSize")},
            "effects.print-document-on", {"0", "1"}),
      Shown({"printing/FitToOtherSizeChoice/TargetSizeChoice", kTargetSizeChoice,
             {{"LETTER", 1, ""}, {"LEGAL", 6, ""}, {"A4", 23, ""}}, false, false, true},
            "effects.print-document-on-paper", {"Letter", "Legal", "A4"}),
      {"printing/QVSymmetricalMargins", kQVSymmetricalMargins, OffOn("FALSE", "TRUE")},
      {"printing/QVEmulateSTMargins", kQVEmulateSTMargins, OffOn("FALSE", "TRUE")},
      {"printing/DryTime", kDryTime, {{"-15", 1, ""}, {"5", 5, ""}, {"30", 10, ""}}},
      {"printing/ZepChoice", kZepChoice, {{"OFF", 0, ""}, {"Light", 1, ""}, {"Dark", 3, ""}}},
      {"printing/KivChoice", kKivChoice, {{"OFF", 0, ""}, {"ON", 1, ""}}},
      {"printing/EdgeToEdge", kEdgeToEdge, OffOn("OFF", "ON")},
      {"printing/BinderChoice", kBinderChoice, {{"DontBindThisJob", 0, ""}, {"BindThisJob", 1, ""}},
       false, false, false, "printing/BindChoice"},
      // The printer's installed options ("physical").
      Shown({"physical/DuplexUnit", kDuplexUnit, OffOn("NotInstalled", "Installed"), false, false, false, "physical/duplexunit"},
            "configure.duplex-unit", {"0", "1"}),
      Shown({"physical/EnvFeeder", kEnvFeeder, OffOn("NotInstalled", "Installed")}, "configure.envelope-feeder", {"0", "1"}),
      Shown({"physical/PrinterHardDisk", kPrinterHardDisk, OffOn("NotInstalled", "Installed")}, "configure.hard-disk", {"0", "1"}),
      Shown({"physical/JobRetention", kJobRetention, OffOn("Disabled", "Enabled")}, "configure.job-retention", {"0", "1"}),
      {"physical/JobRetentionAvailable", kJobRetentionAvailable, OffOn("FALSE", "TRUE")},
      {"physical/Memory", kMemory, Numbers({16, 64, 128})},
      Shown({"physical/CollationUnit", kCollationUnit, OffOn("FALSE", "TRUE"), false, false, false,
             "physical/CollationUnitSetting"},
            "configure.plurex", {"0", "1"}),
      Shown({"physical/DeviceIsPlurex", kCollationUnit, {{"NotInstalled", 0, ""}, {"Installed", 1, ""}}}, "configure.plurex",
            {"0", "1"}),
      {"physical/ManualDuplex", kManualDuplex, {{"Disabled", 0, ""}, {"Enabled", 3, ""}}},
      {"physical/MonoChromeChoice", kMonoChromeChoice, OffOn("OFF", "ON")},
      {"physical/ScannerChoice", kScannerChoice, OffOn("NotInstalled", "Installed")},
      {"physical/ScaleFromLargePaper", kScaleFromLargePaper, OffOn("FALSE", "TRUE")},
      {"physical/BinderUnit", kBinderUnit, OffOn("NotInstalled", "Installed"), false, false, false, "physical/binderunit"},
      // Read where the user meets them: the installed accessories on the
      // Configure page (the texts the library gives are the accessories'
      // model names; a text no accessory has installs none), the output
      // bin on the Destination page, pages per sheet on the Finishing page.
      {.path = "physical/AccessoryOutputBins",
       .id = kAccessoryOutputBins,
       .options = {{"NotInstalled", 0, "", "(None)"}, {"K5203", 0, "K5203", "5-Bin Mailbox with Stapler"}},
       .text = true,
       .meets = LibraryFeatureKind::Meets::kOutputAccessory,
       .unknownShown = "(None)"},
      {.path = "physical/OptionalPaperSources",
       .id = kOptionalPaperSources,
       .options = {{"None", 0, "", "(None)"}, {"K5201", 0, "K5201", "2000-Sheet Input Tray"}},
       .text = true,
       .meets = LibraryFeatureKind::Meets::kInputAccessory,
       .unknownShown = "(None)"},
      {.path = "printing/OutputBin",
       .id = kOutputBin,
       .options = {{"Top", 1, "", "Top Bin (Face-Down)"}, {"Left", 2, "", "Left Bin (Face-Up)"}},
       .meets = LibraryFeatureKind::Meets::kOutputBin},
      {.path = "printing/NUpChoice",
       .id = kNUpChoice,
       .options = {{"OneUp", 1, "", "1"}, {"TwoUp", 2, "", "2"}, {"FourUp", 4, "", "4"}, {"SixUp", 6, "", "6"},
                   {"NineUp", 9, "", "9"}, {"SixteenUp", 16, "", "16"}},
       .subsBesideOne = true,
       .meets = LibraryFeatureKind::Meets::kPagesPerSheet},
      {"printing/NUpChoice/NUpBordersChoice", kNUpBordersChoice, OffOn("NoBorders", "PrintBorders"), false, false, true},
      {"printing/NUpChoice/NUpPageOrderChoice", kNUpPageOrderChoice,
       {{"RightThenDown", 0, ""}, {"DownThenRight", 1, ""}, {"LeftThenDown", 2, ""}, {"DownThenLeft", 3, ""}}, false, false,
       true},
  };
}

}  // namespace

// MakeKinds runs only on the first call, and the language makes that one-time initialisation
// happen once even across threads.
const std::vector<LibraryFeatureKind>& LibraryFeatureKinds() {
  static const std::vector<LibraryFeatureKind> kinds = MakeKinds();
  return kinds;
}

// Linear search that returns the first kind with exactly this path, or null for a path the table
// does not hold.
const LibraryFeatureKind* FindLibraryFeature(const std::string& path) {
  for (const LibraryFeatureKind& k : LibraryFeatureKinds())
    if (k.path == path) return &k;
  return nullptr;
}

// Exact, case-sensitive match on the option text, first match wins. For an unlisted text the
// caller gets null, and the kind's unknownShown says what the control shows then.
const LibraryOption* FindLibraryOption(const LibraryFeatureKind& kind, const std::string& text) {
  for (const LibraryOption& o : kind.options)
    if (o.text == text) return &o;
  return nullptr;
}

}  // namespace qvtest
