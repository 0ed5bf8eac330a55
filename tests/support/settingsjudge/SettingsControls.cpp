/*
 * Builds, once, the catalogue of sheet controls the settings judge can work. Each entry has a
 * name, a flag for whether the control belongs to the document sheet or the device sheet, and a
 * SheetControl giving the page, the control id, the kind of control, the dialog button that opens
 * it, and actions to run before and after it, with texts to type for edit controls. MakeControls
 * assembles the list, SettingsControls keeps it in a function-local static, and
 * FindSettingsControl searches that copy by name. Some controls are only shown or only matter
 * after another choice is made, so their entries carry prepare actions that make that choice
 * first.
 */
#include "support/settingsjudge/SettingsControls.h"

#include "resources/ControlIds.h"
#include "resources/DialogIds.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

namespace qvtest {

namespace {

using namespace ControlIds;
using Action = w32test::DialogAction;
using K = SheetControl::Kind;

// Short aliases for the property pages. The page field of each SheetControl below names one of
// these, which keeps the long table readable.
constexpr int kFinishing = DialogIds::kFinishingPage;
constexpr int kEffects = DialogIds::kEffectsPage;
constexpr int kPaper = DialogIds::kPaperPage;
constexpr int kDestination = DialogIds::kDestinationPage;
constexpr int kBasics = DialogIds::kBasicsPage;
constexpr int kForms = DialogIds::kFormsPage;
constexpr int kConfigure = DialogIds::kConfigurePage;

// Names typed by users of several scripts: what the code page holds and
// what it does not.
const std::vector<std::string> kNames = {"Flyer", "Menu A5", "Entwürfe", "Карта 1", "名片", "Секретно"};

// Makes a document-sheet entry, passing false as the flag, in the positional order name, flag,
// control, texts. The texts default to empty, and entries that type nothing leave them so.
SettingsControl Document(std::string name, SheetControl c, std::vector<std::string> texts = {}) {
  return {std::move(name), false, std::move(c), std::move(texts)};
}
// Makes a device-sheet entry, the same as Document except that the flag is true. It is used for
// the Configure and Forms pages, whose controls change the printer rather than the document.
SettingsControl Device(std::string name, SheetControl c, std::vector<std::string> texts = {}) {
  return {std::move(name), true, std::move(c), std::move(texts)};
}

// Entries that need members beyond the texts, such as quick-set-name, watermark.new and
// paper.custom-name, are written as braced initialisers because Document and Device fill only four
// members. The printer-picture click points come from integer arithmetic: (176 - 185) / 2
// truncates toward zero to -4 and (190 - 185) / 2 gives 2. That puts the tray click at (120, 96)
// and the bin click at (40, 102).
std::vector<SettingsControl> MakeControls() {
  // Sets the duplex check first. The flip-pages-up check and the booklet list are tried with
  // two-sided printing already on, so both use this as their prepare.
  const std::vector<Action> duplexOn = {Action::SetCheck(kDuplexCheck, true)};
  // Types 2 into pages per sheet, then calls LeaveEdit on the same control. Page borders and page
  // order are tried with two pages per sheet in place.
  const std::vector<Action> twoUp = {Action::Type(kPagesPerSheetEdit, u"2"), LeaveEdit(kPagesPerSheetEdit)};
  // Turns Print Document On on, which the paper list for it and the scale-to-fit check are
  // prepared with.
  const std::vector<Action> fitOn = {Action::SetCheck(kPrintDocumentOnCheck, true)};
  // The Watermark Details dialog's controls change the watermark its list
  // selects: "Draft", chosen again when the dialog is opened again.
  const std::vector<Action> draft = ChooseListLine(kWatermarkList, u"Draft");
  // Copies draft and then appends the angle radio. The angle-degrees edit and its arrows are
  // therefore tried on the Draft watermark with the angle choice already selected.
  std::vector<Action> draftAtAngle = draft;
  draftAtAngle.push_back(Action::SetCheck(kWatermarkAngleCheck, true));
  // The printer picture's regions, in the control (see the sheets' tests).
  constexpr int kPaperPictureTop = (176 - 185) / 2, kDestinationPictureTop = (190 - 185) / 2;

  // Designated initialisers follow the member order page, id, kind, opener, shows, prepare. The
  // positional forms put one member, given as nullptr, between kind and opener. Each texts list
  // pairs values with neighbours just past them, for example copies 999 with 1000 and 1 with 0, or
  // scaling 400 with 401. basics.rotate and basics.rotate-portrait act on the same kRotate180Check
  // but prepare different orientations, so the check is tried under both.
  std::vector<SettingsControl> controls = {
      // Finishing, with the Stapling Options and Print Quality Details dialogs.
      Document("finishing.duplex", {kFinishing, kDuplexCheck, K::kCheck}),
      Document("finishing.flip-pages-up", {.page = kFinishing, .id = kFlipPagesUpCheck, .kind = K::kCheck, .prepare = duplexOn}),
      Document("finishing.booklet", {.page = kFinishing, .id = kBookletChoiceList, .kind = K::kCombo, .prepare = duplexOn}),
      Document("finishing.staple", {kFinishing, kStapleCheck, K::kCheck}),
      Document("finishing.pages-per-sheet", {kFinishing, kPagesPerSheetEdit, K::kEdit}, {"1", "2", "3", "4", "6", "9", "16", "17"}),
      Document("finishing.pages-per-sheet-arrows",
               {.page = kFinishing, .id = kPagesPerSheetArrows, .kind = K::kArrows, .shows = kPagesPerSheetEdit}),
      Document("finishing.page-borders", {.page = kFinishing, .id = kPageBordersCheck, .kind = K::kCheck, .prepare = twoUp}),
      Document("finishing.page-order", {.page = kFinishing, .id = kPageOrderList, .kind = K::kCombo, .prepare = twoUp}),
      Document("finishing.second-quality", {kFinishing, kSecondQualityCheck, K::kRadio}),
      Document("finishing.sparetone", {kFinishing, kSparetoneCheck, K::kCheck}),
      Document("finishing.two-staples", {.page = kFinishing,
                                         .id = kTwoStaplesCheck,
                                         .kind = K::kRadio,
                                         .opener = kStaplingButton,
                                         .onPage = {Action::SetCheck(kStapleCheck, true)}}),
      Document("quality.resolution", {kFinishing, kResolutionChoiceList, K::kCombo, nullptr, kQualityDetailsButton}),
      Document("quality.vector", {kFinishing, kRenderVectorCheck, K::kRadio, nullptr, kQualityDetailsButton}),
      Document("quality.raster", {kFinishing, kRenderRasterCheck, K::kRadio, nullptr, kQualityDetailsButton}),
      Document("quality.page-as-raster", {kFinishing, kRenderPageAsRasterCheck, K::kRadio, nullptr, kQualityDetailsButton}),
      Document("quality.text-as-black", {kFinishing, kTextAsBlackCheck, K::kCheck, nullptr, kQualityDetailsButton}),
      Document("quality.scale-patterns", {kFinishing, kScalePatternsCheck, K::kCheck, nullptr, kQualityDetailsButton}),
      Document("quality.truetype-as-bitmaps", {kFinishing, kTrueTypeAsBitmapsCheck, K::kCheck, nullptr, kQualityDetailsButton}),
      Document("quality.automatic", {kFinishing, kRenderAutomaticCheck, K::kRadio, nullptr, kQualityDetailsButton}),
      Document("quality.kiv", {kFinishing, kKivCheck, K::kCheck, nullptr, kQualityDetailsButton}),
      Document("quality.more-memory", {kFinishing, kMoreMemoryCheck, K::kCheck, nullptr, kQualityDetailsButton}),
      Document("quality.zep-on", {kFinishing, kZepOnCheck, K::kRadio, nullptr, kQualityDetailsButton}),
      Document("quality.zep-off", {kFinishing, kZepOffCheck, K::kRadio, nullptr, kQualityDetailsButton}),
      Document("quality.halftone-printer", {kFinishing, kHalftonePrinterCheck, K::kRadio, nullptr, kQualityDetailsButton}),
      Document("quality.halftone-custom", {kFinishing, kHalftoneCustomCheck, K::kRadio, nullptr, kQualityDetailsButton}),
      Document("quality.halftone-frequency",
               {.page = kFinishing,
                .id = kHalftoneFrequencyEdit,
                .kind = K::kEdit,
                .opener = kQualityDetailsButton,
                .prepare = {Action::SetCheck(kHalftoneCustomCheck, true)}},
               {"60", "85", "106", "150", "1", "0", "1000"}),
      Document("quality.halftone-angle",
               {.page = kFinishing,
                .id = kHalftoneAngleEdit,
                .kind = K::kEdit,
                .opener = kQualityDetailsButton,
                .prepare = {Action::SetCheck(kHalftoneCustomCheck, true)}},
               {"45", "0", "90", "15", "-1", "360"}),
      Document("quality.halftone-frequency-arrows", {.page = kFinishing,
                                                      .id = kHalftoneFrequencyArrows,
                                                      .kind = K::kArrows,
                                                      .opener = kQualityDetailsButton,
                                                      .shows = kHalftoneFrequencyEdit,
                                                      .prepare = {Action::SetCheck(kHalftoneCustomCheck, true)}}),
      Document("quality.halftone-angle-arrows", {.page = kFinishing,
                                                  .id = kHalftoneAngleArrows,
                                                  .kind = K::kArrows,
                                                  .opener = kQualityDetailsButton,
                                                  .shows = kHalftoneAngleEdit,
                                                  .prepare = {Action::SetCheck(kHalftoneCustomCheck, true)}}),
      Document("finishing.quick-sets", {kFinishing, kQuickSetsList, K::kCombo}),
      // The quick set the list shows deleted (a saved one chosen first).
      Document("finishing.quick-set-delete",
               {.page = kFinishing, .id = kQuickSetsDeleteButton, .kind = K::kClick, .prepare = {Action::Select(kQuickSetsList, 1)}}),
      // A quick set saved under the name the user types.
      {"finishing.quick-set-name", false,
       {.page = kFinishing, .id = kQuickSetsList, .kind = K::kEdit, .then = {Action::Click(kQuickSetsSaveButton)}},
       kNames, true},
      // Effects, with the Watermark Details dialog.
      Document("effects.scaling", {kEffects, kScalingEdit, K::kEdit}, {"25", "50", "100", "150", "400", "10", "401"}),
      Document("effects.scaling-bar", {.page = kEffects, .id = kScalingBar, .kind = K::kScroll, .shows = kScalingEdit}),
      Document("effects.print-document-on", {kEffects, kPrintDocumentOnCheck, K::kCheck}),
      Document("effects.print-document-on-paper",
               {.page = kEffects, .id = kPrintDocumentOnList, .kind = K::kCombo, .prepare = fitOn}),
      Document("effects.scale-to-fit", {.page = kEffects, .id = kScaleToFitCheck, .kind = K::kCheck, .prepare = fitOn}),
      Document("effects.watermarks", {kEffects, kWatermarksList, K::kCombo}),
      Document("effects.watermark-first-page", {.page = kEffects,
                                                .id = kWatermarkFirstPageCheck,
                                                .kind = K::kCheck,
                                                .prepare = {Action::Select(kWatermarksList, 1)}}),
      Document("watermark.list", {kEffects, kWatermarkList, K::kList, nullptr, kWatermarkEditButton}),
      Document("watermark.text",
               {.page = kEffects, .id = kWatermarkTextEdit, .kind = K::kEdit, .opener = kWatermarkEditButton, .prepare = draft},
               kNames),
      // A new watermark of the text the user types, which the Effects
      // page's list then offers.
      {"watermark.new",
       false,
       {.page = kEffects,
        .id = kWatermarkTextEdit,
        .kind = K::kEdit,
        .opener = kWatermarkEditButton,
        .first = {Action::Click(kWatermarkNewButton)}},
       kNames,
       false,
       kWatermarksList},
      Document("watermark.font",
               {.page = kEffects, .id = kWatermarkFontList, .kind = K::kCombo, .opener = kWatermarkEditButton, .prepare = draft}),
      Document("watermark.shading",
               {.page = kEffects, .id = kWatermarkShadingList, .kind = K::kCombo, .opener = kWatermarkEditButton, .prepare = draft}),
      Document("watermark.style",
               {.page = kEffects, .id = kWatermarkStyleList, .kind = K::kCombo, .opener = kWatermarkEditButton, .prepare = draft}),
      Document("watermark.color",
               {.page = kEffects, .id = kWatermarkColorList, .kind = K::kCombo, .opener = kWatermarkEditButton, .prepare = draft}),
      Document("watermark.size",
               {.page = kEffects, .id = kWatermarkSizeEdit, .kind = K::kEdit, .opener = kWatermarkEditButton, .prepare = draft},
               {"10", "50", "100", "300", "5", "301"}),
      Document("watermark.size-arrows", {.page = kEffects,
                                         .id = kWatermarkSizeArrows,
                                         .kind = K::kArrows,
                                         .opener = kWatermarkEditButton,
                                         .shows = kWatermarkSizeEdit,
                                         .prepare = draft}),
      Document("watermark.horizontal",
               {.page = kEffects, .id = kWatermarkHorizontalCheck, .kind = K::kRadio, .opener = kWatermarkEditButton, .prepare = draft}),
      Document("watermark.diagonal",
               {.page = kEffects, .id = kWatermarkDiagonalCheck, .kind = K::kRadio, .opener = kWatermarkEditButton, .prepare = draft}),
      // The watermark the dialog's list selects deleted.
      Document("watermark.delete",
               {.page = kEffects, .id = kWatermarkDeleteButton, .kind = K::kClick, .opener = kWatermarkEditButton, .prepare = draft}),
      Document("watermark.angle",
               {.page = kEffects, .id = kWatermarkAngleCheck, .kind = K::kRadio, .opener = kWatermarkEditButton, .prepare = draft}),
      Document("watermark.angle-degrees", {.page = kEffects,
                                           .id = kWatermarkAngleEdit,
                                           .kind = K::kEdit,
                                           .opener = kWatermarkEditButton,
                                           .prepare = draftAtAngle},
               {"30", "-45", "90", "0", "180", "-90", "91"}),
      Document("watermark.angle-arrows", {.page = kEffects,
                                          .id = kWatermarkAngleArrows,
                                          .kind = K::kArrows,
                                          .opener = kWatermarkEditButton,
                                          .shows = kWatermarkAngleEdit,
                                          .prepare = draftAtAngle}),
      // Paper, with the Custom Paper Size dialog.
      Document("paper.different-first-page", {kPaper, kDiffFirstPageCheck, K::kCheck}),
      Document("paper.size", {kPaper, kPaperSizeList, K::kCombo}),
      Document("paper.dimensions", {kPaper, kPaperSizeDimensionsLabel, K::kPress}),
      Document("paper.type", {kPaper, kMediaTypeList, K::kCombo}),
      Document("paper.source", {kPaper, kPaperSourceList, K::kCombo}),
      Document("paper.picture-tray", {.page = kPaper,
                                      .id = kPrinterPicture,
                                      .kind = K::kClickAt,
                                      .shows = kPaperSourceList,
                                      .x = 120,
                                      .y = 100 + kPaperPictureTop}),
      // A custom size saved under the name the user types.
      {"paper.custom-name",
       false,
       {.page = kPaper,
        .id = kCustomPaperNameList,
        .kind = K::kEdit,
        .opener = kCustomPaperButton,
        .then = {Action::Click(kCustomPaperSaveButton)},
        .closeWith = IDCLOSE},
       kNames,
       true},
      Document("paper.custom-width", {.page = kPaper,
                                      .id = kCustomPaperWidthEdit,
                                      .kind = K::kEdit,
                                      .opener = kCustomPaperButton,
                                      .then = {Action::Type(kCustomPaperNameList, u"Flyer W"), Action::Click(kCustomPaperSaveButton)},
                                      .closeWith = IDCLOSE},
               {"200", "150", "76.2", "215.9", "50", "300"}),
      Document("paper.custom-height", {.page = kPaper,
                                       .id = kCustomPaperHeightEdit,
                                       .kind = K::kEdit,
                                       .opener = kCustomPaperButton,
                                       .then = {Action::Type(kCustomPaperNameList, u"Flyer H"), Action::Click(kCustomPaperSaveButton)},
                                       .closeWith = IDCLOSE},
               {"250", "127", "355.6", "100", "400"}),
      Document("paper.custom-units",
               {.page = kPaper, .id = kCustomPaperUnitsButton, .kind = K::kClick, .opener = kCustomPaperButton, .closeWith = IDCLOSE}),
      // Destination.
      Document("destination.bin", {kDestination, kOutputBinList, K::kCombo}),
      Document("destination.bin-options", {kDestination, kBinOptionsList, K::kCombo}),
      Document("destination.picture-bin", {.page = kDestination,
                                           .id = kPrinterPicture,
                                           .kind = K::kClickAt,
                                           .shows = kOutputBinList,
                                           .x = 40,
                                           .y = 100 + kDestinationPictureTop}),
      // Basics.
      Document("basics.copies", {kBasics, kCopiesEdit, K::kEdit}, {"1", "2", "3", "25", "999", "0", "1000"}),
      Document("basics.copies-arrows", {.page = kBasics, .id = kCopiesArrows, .kind = K::kArrows, .shows = kCopiesEdit}),
      Document("basics.landscape", {kBasics, kLandscapeCheck, K::kRadio}),
      Document("basics.portrait", {kBasics, kPortraitCheck, K::kRadio}),
      // Turned over, landscape (270 degrees) and portrait (180): each as
      // often as the radios of the two orientations.
      Document("basics.rotate", {.page = kBasics,
                                 .id = kRotate180Check,
                                 .kind = K::kCheck,
                                 .prepare = {Action::SetCheck(kLandscapeCheck, true)}}),
      Document("basics.rotate-portrait", {.page = kBasics,
                                          .id = kRotate180Check,
                                          .kind = K::kCheck,
                                          .prepare = {Action::SetCheck(kPortraitCheck, true)}}),
      Document("basics.preview", {.page = kBasics, .id = kPreviewPicture, .kind = K::kClickAt, .shows = kLandscapeCheck, .x = 47, .y = 50}),

      // The device sheet: the Configure page with its More dialog, and the
      // trays' forms and types.
      Device("configure.ignore-collation", {kConfigure, kIgnoreCollationCheck, K::kCheck, nullptr, kMoreOptionsButton}),
      Device("configure.alternate-letterhead", {kConfigure, kAltLetterheadCheck, K::kCheck, nullptr, kMoreOptionsButton}),
      Device("configure.types-in-source-list", {kConfigure, kTypesInSourceListCheck, K::kCheck, nullptr, kMoreOptionsButton}),
      Device("configure.work-space", {kConfigure, kWorkSpaceEdit, K::kEdit, nullptr, kMoreOptionsButton},
             {"20.00", "8.00", "64", "1", "200"}),
      Device("configure.work-space-arrows",
             {.page = kConfigure, .id = kWorkSpaceArrows, .kind = K::kArrows, .opener = kMoreOptionsButton, .shows = kWorkSpaceEdit}),
      Device("configure.hard-disk", {kConfigure, kHardDiskCheck, K::kCheck, nullptr, kMoreOptionsButton}),
      Device("configure.job-retention", {kConfigure, kJobRetentionCheck, K::kCheck, nullptr, kMoreOptionsButton}),
      Device("configure.envelope-feeder", {kConfigure, kEnvelopeFeederCheck, K::kCheck}),
      Device("configure.operation-mode", {kConfigure, kOperationModeList, K::kCombo}),
      Device("configure.output-accessory", {kConfigure, kOutputAccessoryList, K::kCombo}),
      Device("configure.input-accessory", {kConfigure, kInputAccessoryList, K::kCombo}),
      Device("configure.duplex-unit", {kConfigure, kDuplexUnitCheck, K::kCheck}),
      Device("configure.plurex", {kConfigure, kPlurexCheck, K::kCheck}),
  };
  // Every tray's form and type cleared at once.
  controls.push_back(Device("forms.clear-all", {kForms, kFormsClearAllButton, K::kClick}));
  // The form and the type of each tray the Forms page lists.
  for (int tray = 0; tray < 5; ++tray) {
    // Putting the tray index into the name keeps each name unique, and FindSettingsControl relies
    // on that because it returns the first match. For example, tray 3 gives "forms.paper-3" and
    // "forms.type-3".
    const std::string n = std::to_string(tray);
    // Both combos are on the Forms page itself, so 0 stands in the opener slot. The last two
    // values name the tray list and the line to select in it, 0 to 4, so each entry changes the
    // form or type of one tray only.
    controls.push_back(Device("forms.paper-" + n, {kForms, kFormsPaperSizeList, K::kCombo, nullptr, 0, kFormsTrayList, tray}));
    // The media type combo for the same tray line, so each tray gets a pair of entries: its form
    // and its type.
    controls.push_back(Device("forms.type-" + n, {kForms, kFormsMediaTypeList, K::kCombo, nullptr, 0, kFormsTrayList, tray}));
  }
  // Returned by value into the static in SettingsControls, which is the only caller shown. After
  // clear-all and the loop, the Forms page contributes eleven entries.
  return controls;
}

}  // namespace

// Builds the table on the first call only. C++ initialises a function-local static exactly once,
// even when calls race, and the reference returned stays valid until the program exits.
const std::vector<SettingsControl>& SettingsControls() {
  // Const after construction, so every caller sees the same entries in the same order as
  // MakeControls built them.
  static const std::vector<SettingsControl> controls = MakeControls();
  return controls;
}

// Searches the cached table linearly by exact name. The pointer it returns points into the static
// vector, so it stays valid for the program's life and must not be freed.
const SettingsControl* FindSettingsControl(const std::string& name) {
  // If two entries shared a name, the earlier one in the table would always win. The names built
  // above are distinct.
  for (const SettingsControl& c : SettingsControls())
    if (c.name == name) return &c;
  // An unknown name gives nullptr rather than throwing, so callers must check before
  // dereferencing.
  return nullptr;
}

}  // namespace qvtest
