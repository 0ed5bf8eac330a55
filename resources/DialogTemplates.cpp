// The pages' dialog templates. A page is 360 x 400 pixels; the document
// pages share the footer at the bottom (the quick sets on the left, wide
// enough for the prompt to type a name, with Save and Delete below them;
// the page preview on the right, the about button below). Controls that the
// page draws itself (pictures, previews, tip buttons, the about button)
// carry no text.
#include "resources/DialogTemplates.h"

#include <iterator>

#include "resources/ControlIds.h"
#include "resources/DialogIds.h"
#include "win32/User.h"

namespace {

using namespace ControlIds;

// Short names for the control kinds keep each row on one line. Every row reads as id, kind, text,
// then left, top, width and height in the page's pixels, and a last flags value. The multi-select
// list kind used by the font DIMM dialog has no alias and is spelled out there.
constexpr DWORD S = IMAGE_CONTROL_STATIC;
// B rows include the tip buttons and the about button, which carry no text because the page draws
// them. They also include the Paper page's tab strip and its 2-pixel rule.
constexpr DWORD B = IMAGE_CONTROL_BUTTON;
// C serves every on/off and pick-one choice in these tables, including Portrait and Landscape, the
// quality presets and the staple counts; no row uses a separate radio kind.
constexpr DWORD C = IMAGE_CONTROL_CHECKBOX;
// Edit boxes carry their starting text in the row. It is "1" for copies and pages per sheet and
// "100" for scaling; every other edit box starts empty.
constexpr DWORD E = IMAGE_CONTROL_EDIT;
// Every list row is 22 tall, the same as the edit boxes, so a 16-pixel tip placed 3 below the
// list's top sits centred beside it. For example, the paper size list is at 84 and its tip at 87,
// since (22 - 16) / 2 = 3.
constexpr DWORD CB = IMAGE_CONTROL_COMBOBOX;
// Plain lists appear only in About, Watermark Details and the font error dialog, with heights from
// 70 to 120.
constexpr DWORD LB = IMAGE_CONTROL_LISTBOX;
// Arrows sit flush against their edit box. The copies box spans 16 to 66 and its arrows start at
// 66, and pages per sheet (16 plus 40) meets its arrows at 56.
constexpr DWORD UD = IMAGE_CONTROL_UPDOWN;
// The scroll bar kind is used once, as the scaling bar under the % of Normal Size box on the
// Effects page.
constexpr DWORD SB = IMAGE_CONTROL_SCROLLBAR;

// Page() gives 360 by 400 to every entry without an explicit size. The footer's about button, at
// top 370 and 22 tall, ends at 392, leaving the same 8-pixel margin as the left edge at 8.
constexpr INT kWidth = 360;
// The Configure page's printer picture reaches furthest down: its top of 212 plus its height of
// 186 ends at 398, just inside this height.
constexpr INT kHeight = 400;

// FOOTER expands to seven rows appended to a page's array; each use writes the trailing comma, so
// the last row has none. The rows form a grid: the list spans 8 to 222, Delete (162 plus 60) ends
// at the same 222, the tip sits 6 to the right at 228, and the preview ends at 352, 8 short of
// kWidth. A page's own rows stay above the label's top of 292, except the second quick-sets tip.
#define FOOTER                                                             \
  {kQuickSetsLabel, S, u"Print Task &Quick Sets", 8, 292, 230, 16, 0},     \
      {kQuickSetsList, CB, u"", 8, 310, 214, 22, 0},                       \
      {kQuickSetsSaveButton, B, u"Sa&ve", 96, 336, 60, 22, 0},             \
      {kQuickSetsDeleteButton, B, u"D&elete", 162, 336, 60, 22, 0},        \
      {kQuickSetsTip, B, u"", 228, 313, 16, 16, 0},                        \
      {kPreviewPicture, S, u"", 258, 236, 94, 126, 0},                     \
      {kAboutButton, B, u"", 8, 370, 40, 22, 0}

// The copies unit label sits at 38 against the edit box at 34, which centres 16-pixel text in the
// 22-pixel row. The second quick-sets tip at 228,339 stands level with the footer's Save and
// Delete row (336 to 358); only Basics and Paper carry it.
const IMAGE_RESOURCE_CONTROL kBasics[] = {
    {kCopiesLabel, S, u"&Copies", 16, 16, 80, 16, 0},
    {kCopiesEdit, E, u"1", 16, 34, 50, 22, 0},
    {kCopiesArrows, UD, u"", 66, 34, 16, 22, 0},
    {kCopiesUnitLabel, S, u"&Copy", 90, 38, 80, 16, 0},
    {kPortraitCheck, C, u"&Portrait", 16, 80, 200, 18, 0},
    {kLandscapeCheck, C, u"&Landscape", 16, 102, 200, 18, 0},
    {kRotate180Check, C, u"&Rotate by 180 degrees", 16, 124, 220, 18, 0},
    {kAboutLinkButton, B, u"A&bout...", 16, 160, 90, 24, 0},
    {kSecondQuickSetsTip, B, u"", 228, 339, 16, 16, 0},
    FOOTER,
};

// The tab strip and its rule span the full 344 width, 8 to 352. The lists are 128 wide (8 to 136)
// and their tips run 140 to 156, so the printer picture starts at 156. It ends at 234, just above
// the footer preview at 236. The dimensions label and the Custom button sit between the size and
// source lists.
const IMAGE_RESOURCE_CONTROL kPaper[] = {
    {kFirstPageTabs, B, u"", 8, 8, 344, 22, 0},
    {kFirstPageTabsRule, B, u"", 8, 30, 344, 2, 0},
    {kDiffFirstPageCheck, C, u"&Use different paper for first page", 16, 38, 300, 18, 0},
    {kDiffFirstPageRule, S, u"", 16, 58, 300, 2, 0},
    {kPaperSizeLabel, S, u"Si&ze is:", 8, 66, 80, 16, 0},
    {kPaperSizeList, CB, u"", 8, 84, 128, 22, 0},
    {kPaperSizeDimensionsLabel, S, u"", 8, 110, 144, 16, 0},
    {kPaperSizeTip, B, u"", 140, 87, 16, 16, 0},
    {kCustomPaperButton, B, u"Custo&m...", 8, 130, 90, 24, 0},
    {kPaperSourceLabel, S, u"&Source is:", 8, 162, 80, 16, 0},
    {kPaperSourceList, CB, u"", 8, 180, 128, 22, 0},
    {kCustomPaperTip, B, u"", 140, 183, 16, 16, 0},
    {kMediaTypeLabel, S, u"Type &is:", 8, 206, 80, 16, 0},
    {kMediaTypeList, CB, u"", 8, 224, 128, 22, 0},
    {kPrinterPicture, S, u"", 156, 58, 200, 176, 0},
    {kSecondQuickSetsTip, B, u"", 228, 339, 16, 16, 0},
    FOOTER,
};

// The quality checks are stacked 17 apart (238, 255, 272), so the custom check ends at 289, just
// above the footer's 292. The Details button, 264 to 288, spans the second and custom rows.
// Sparetone at 128,220 stands right of the Print Quality label.
const IMAGE_RESOURCE_CONTROL kFinishing[] = {
    // The Document Options frame: the page moves its top to the controls
    // the printer offers (the stand-in draws no frame, so it has no text).
    {kDocumentOptionsFrame, S, u"", 8, 8, 240, 210, 0},
    {kDuplexCheck, C, u"Print &on Both Sides", 16, 26, 200, 18, 0},
    {kFlipPagesUpCheck, C, u"Flip Pages &Up", 32, 44, 180, 18, 0},
    {kDuplexTip, B, u"", 222, 27, 16, 16, 0},
    {kBookletLabel, S, u"Booklet &Printing:", 16, 64, 200, 16, 0},
    {kBookletChoiceList, CB, u"", 16, 80, 200, 22, 0},
    {kBookletTip, B, u"", 222, 83, 16, 16, 0},
    // The Pages per Sheet group is placed below the Staple box when the
    // page opens (its rule lays it out).
    {kStapleCheck, C, u"Stap&le", 16, 106, 80, 18, 0},
    {kStapleTip, B, u"", 100, 107, 16, 16, 0},
    {kStaplingButton, B, u"Stapli&ng...", 122, 103, 90, 24, 0},
    {kPagesPerSheetEdit, E, u"1", 16, 135, 40, 22, 0},
    {kPagesPerSheetArrows, UD, u"", 56, 135, 16, 22, 0},
    {kPagesPerSheetLabel, S, u"Pages per &Sheet", 80, 137, 140, 16, 0},
    {kPagesPerSheetTip, B, u"", 222, 135, 16, 16, 0},
    {kPageBordersCheck, C, u"Print Page &Borders", 16, 161, 200, 18, 0},
    {kPageOrderLabel, S, u"Pa&ge Order:", 16, 181, 90, 16, 0},
    {kPageOrderList, CB, u"", 16, 197, 200, 22, 0},
    {kPrintQualityLabel, S, u"Print Quality", 8, 222, 110, 16, 0},
    {kBestQualityCheck, C, u"Best Qualit&y", 16, 238, 106, 17, 0},
    {kSecondQualityCheck, C, u"", 16, 255, 106, 17, 0},
    {kCustomQualityCheck, C, u"Custo&m", 16, 272, 106, 17, 0},
    {kQualityDetailsButton, B, u"De&tails...", 128, 264, 90, 24, 0},
    {kSparetoneCheck, C, u"S&paretone (Save Toner)", 128, 220, 160, 18, 0},
    {kSparetoneTip, B, u"", 292, 221, 16, 16, 0},
    FOOTER,
};

// The lists start at 80, so their 60-wide labels starting at 16 end 4 pixels before them. The
// printer picture below ends at 282, above the footer.
const IMAGE_RESOURCE_CONTROL kDestination[] = {
    {kOutputBinOptionsLabel, S, u"Output Bin Options", 8, 8, 240, 16, 0},
    {kOutputBinLabel, S, u"&Bin:", 16, 30, 60, 16, 0},
    {kOutputBinList, CB, u"", 80, 26, 200, 22, 0},
    {kOutputBinTip, B, u"", 286, 29, 16, 16, 0},
    {kBinOptionsLabel, S, u"&Options:", 16, 60, 60, 16, 0},
    {kBinOptionsList, CB, u"", 80, 56, 200, 22, 0},
    {kPrinterPicture, S, u"", 16, 92, 200, 190, 0},
    FOOTER,
};

// The scaling bar spans 16 to 216 like the other full-width rows. The Print Document On list is
// indented to 32 and narrowed to 184, so its right edge also lands at 216, and the tips sit at 222
// just after that edge.
const IMAGE_RESOURCE_CONTROL kEffects[] = {
    {kEffectsBanner, S, u"", 8, 8, 344, 20, 0},
    {kScalingEdit, E, u"100", 16, 36, 50, 22, 0},
    {kScalingLabel, S, u"% of &Normal Size", 72, 40, 140, 16, 0},
    {kScalingBar, SB, u"", 16, 62, 200, 16, 0},
    {kScalingTip, B, u"", 222, 39, 16, 16, 0},
    {kPrintDocumentOnCheck, C, u"&Print Document On:", 16, 90, 200, 18, 0},
    {kPrintDocumentOnList, CB, u"", 32, 110, 184, 22, 0},
    {kScaleToFitCheck, C, u"&Scale to Fit", 32, 136, 180, 18, 0},
    {kPrintDocumentOnTip, B, u"", 222, 113, 16, 16, 0},
    {kWatermarksLabel, S, u"&Watermarks", 16, 154, 200, 16, 0},
    {kWatermarksList, CB, u"", 16, 170, 200, 22, 0},
    {kWatermarkEditButton, B, u"Ed&it...", 222, 168, 80, 24, 0},
    {kWatermarkFirstPageCheck, C, u"&First Page Only", 16, 198, 200, 18, 0},
    FOOTER,
};

// The two DBG checks are the only rows in these tables whose last value is not 0; they carry
// IMAGE_CONTROL_HIDDEN. The Advanced button's top of 262 is fixed and does not depend on them.
const IMAGE_RESOURCE_CONTROL kPostScript[] = {
    {kTrueTypeDownloadLabel, S, u"Send TrueType Fonts as:", 16, 12, 200, 16, 0},
    {kTrueTypeDownloadList, CB, u"", 16, 30, 200, 22, 0},
    {kFontSubstitutionLabel, S, u"Font Substitution:", 16, 58, 200, 16, 0},
    {kFontSubstitutionList, CB, u"", 16, 76, 200, 22, 0},
    {kPsLevel2FontsCheck, C, u"PS Level 2 (35 fonts)", 16, 104, 200, 18, 0},
    {kPsOptimizeLabel, S, u"Optimize PS for:", 16, 132, 200, 16, 0},
    {kPsOptimizeList, CB, u"", 16, 150, 200, 22, 0},
    {kPsMirrorCheck, C, u"Mirror Image", 16, 178, 200, 18, 0},
    {kPsNegativeCheck, C, u"Negative Image", 16, 198, 200, 18, 0},
    {kPsReturnPassThroughCheck, C, u"DBG: Return PS Passthru Esc.", 16, 222, 230, 18, IMAGE_CONTROL_HIDDEN},
    {kPsReportAsPsDriverCheck, C, u"DBG: Report as PS Driver", 16, 242, 230, 18, IMAGE_CONTROL_HIDDEN},
    {kPsAdvancedButton, B, u"Advanced...", 16, 262, 90, 24, 0},
    FOOTER,
};

// This page takes no FOOTER, only the about button at the footer's 8,370. That leaves the printer
// picture free to run from 156 to 356 across and down to 398, where the other pages keep the
// preview.
const IMAGE_RESOURCE_CONTROL kConfigure[] = {
    {kPaperHandlingLabel, S, u"Paper Handling Options", 8, 6, 210, 16, 0},
    {kEnvelopeFeederCheck, C, u"Env&elope Feeder", 16, 26, 200, 18, 0},
    {kPlurexCheck, C, u"&Plurex Enabled", 16, 46, 200, 18, 0},
    {kDuplexUnitCheck, C, u"&Duplexing Unit", 16, 66, 200, 18, 0},
    {kPaperHandlingTip, B, u"", 222, 7, 16, 16, 0},
    // The accessories' lists are as wide as their longest names; the
    // picture stands below them.
    {kOutputAccessoryLabel, S, u"Paper Des&tination:", 16, 88, 220, 16, 0},
    {kOutputAccessoryList, CB, u"", 16, 104, 220, 22, 0},
    {kOperationModeLabel, S, u"Ope&ration Mode:", 16, 130, 220, 16, 0},
    {kOperationModeList, CB, u"", 16, 146, 220, 22, 0},
    {kInputAccessoryLabel, S, u"Paper Sour&ce:", 16, 172, 220, 16, 0},
    {kInputAccessoryList, CB, u"", 16, 188, 220, 22, 0},
    {kMoreOptionsButton, B, u"M&ore...", 16, 232, 90, 24, 0},
    {kUpdateNowButton, B, u"&Update Now", 16, 262, 100, 24, 0},
    {kUpdateNowTip, B, u"", 122, 266, 16, 16, 0},
    {kPrinterPicture, S, u"", 156, 212, 200, 186, 0},
    {kAboutButton, B, u"", 8, 370, 40, 22, 0},
};

// kDialogs gives this dialog 360 by 330. OK spans 272 to 352 across and 298 to 322 down, 8 from
// the right and bottom edges. The version and product labels stand 18 apart from 8 to 62 beside
// the 60-pixel logo and start empty. Both lists take the full 344 width.
const IMAGE_RESOURCE_CONTROL kAbout[] = {
    {kAboutLogoPicture, S, u"", 8, 8, 60, 60, 0},
    {kAboutVersionLabel, S, u"", 76, 8, 276, 16, 0},
    {kAboutSecondVersionLabel, S, u"", 76, 26, 276, 16, 0},
    {kAboutProductLabel1, S, u"", 76, 44, 276, 16, 0},
    {kAboutProductLabel2, S, u"", 76, 62, 276, 16, 0},
    {kAboutExtensionList, LB, u"", 8, 84, 344, 120, 0},
    {kAboutUpdateList, LB, u"", 8, 210, 344, 80, 0},
    {IDOK, B, u"OK", 272, 298, 80, 24, 0},
};

// Custom Paper Size: the name box with its action button, height and width
// with their arrows and unit labels, the unit button and Close.
const IMAGE_RESOURCE_CONTROL kCustomPaper[] = {
    {kCustomPaperNameLabel, S, u"&Name:", 12, 12, 60, 16, 0},
    {kCustomPaperNameList, CB, u"", 12, 30, 200, 22, 0},
    {kCustomPaperSaveButton, B, u"Sa&ve", 220, 30, 80, 24, 0},
    {kCustomPaperWidthLabel, S, u"&Width:", 12, 68, 60, 16, 0},
    {kCustomPaperWidthEdit, E, u"", 80, 64, 70, 22, 0},
    {kCustomPaperWidthArrows, UD, u"", 150, 64, 16, 22, 0},
    {kCustomPaperWidthInchesLabel, S, u"in.", 172, 68, 40, 16, 0},
    {kCustomPaperWidthMillimetresLabel, S, u"mm.", 172, 68, 40, 16, 0},
    {kCustomPaperHeightLabel, S, u"&Height:", 12, 100, 60, 16, 0},
    {kCustomPaperHeightEdit, E, u"", 80, 96, 70, 22, 0},
    {kCustomPaperHeightArrows, UD, u"", 150, 96, 16, 22, 0},
    {kCustomPaperHeightInchesLabel, S, u"in.", 172, 100, 40, 16, 0},
    {kCustomPaperHeightMillimetresLabel, S, u"mm.", 172, 100, 40, 16, 0},
    {kCustomPaperUnitsButton, B, u"&Use Millimeters", 12, 136, 140, 24, 0},
    {IDCLOSE, B, u"Close", 220, 136, 80, 24, 0},
};

// The notice shown when the source that asks for the paper at the printer
// is chosen, with the choice not to show it again.
const IMAGE_RESOURCE_CONTROL kSourceNotice[] = {
    {kSourceNoticeLabel, S, u"The printer will ask for the paper to be loaded before it prints the job.", 12, 12, 296, 40, 0},
    {kDontShowAgainCheck, C, u"&Do not show this message again", 12, 60, 296, 18, 0},
    {IDOK, B, u"OK", 228, 88, 80, 24, 0},
};

// Manual two-sided printing: what the user does while the printer waits.
const IMAGE_RESOURCE_CONTROL kManualDuplex[] = {
    {kManualDuplexLabel1, S, u"The first side of every sheet has been printed.", 12, 12, 336, 16, 0},
    {kManualDuplexLabel2, S, u"Take the printed stack from the output bin, turn it", 12, 36, 336, 16, 0},
    {kManualDuplexLabel3, S, u"over without changing its order and put it into", 12, 54, 336, 16, 0},
    {kManualDuplexLabel4, S, u"Tray 1. The printer then prints the other sides.", 12, 72, 336, 16, 0},
    {IDOK, B, u"OK", 268, 100, 80, 24, 0},
};

// Like Configure, this page takes only the about button from the footer's set, at the same place.
// Each list sits 16 below the top of its label: 12 and 28, 56 and 72, 100 and 116.
const IMAGE_RESOURCE_CONTROL kForms[] = {
    {kFormsTrayLabel, S, u"&Tray:", 16, 12, 200, 16, 0},
    {kFormsTrayList, CB, u"", 16, 28, 200, 22, 0},
    {kFormsPaperSizeLabel, S, u"Paper &Size:", 16, 56, 200, 16, 0},
    {kFormsPaperSizeList, CB, u"", 16, 72, 200, 22, 0},
    {kFormsMediaTypeLabel, S, u"Paper T&ype:", 16, 100, 200, 16, 0},
    {kFormsMediaTypeList, CB, u"", 16, 116, 200, 22, 0},
    {kFormsClearAllButton, B, u"&Clear All", 16, 148, 90, 24, 0},
    {kAboutButton, B, u"", 8, 370, 40, 22, 0},
};

// Advanced PS: the job-control options of the PostScript page.
const IMAGE_RESOURCE_CONTROL kAdvancedPostScript[] = {
    {kPsControlDBeforeCheck, C, u"Send Ctrl-D before Job", 16, 16, 220, 18, 0},
    {kPsControlDAfterCheck, C, u"Send Ctrl-D after Job", 16, 38, 220, 18, 0},
    {kPsPjlJobCommandsCheck, C, u"Send PJL - Job Commands", 16, 60, 220, 18, 0},
    {kPsPjlJobCommandsTip, B, u"", 240, 61, 16, 16, 0},
    {kPsCompressBitmapsCheck, C, u"Compress Bitmaps", 16, 82, 220, 18, 0},
    {kPsErrorHandlerCheck, C, u"Print PS Error Information", 16, 104, 220, 18, 0},
    {IDOK, B, u"OK", 96, 136, 80, 24, 0},
    {IDCANCEL, B, u"Cancel", 182, 136, 80, 24, 0},
};

// Watermark Details: the watermarks with New and Delete, the message, the
// font, shading, style and colour lists, the size and the angle.
const IMAGE_RESOURCE_CONTROL kWatermarkDetails[] = {
    {kWatermarkListLabel, S, u"&Select a Watermark", 12, 8, 200, 16, 0},
    {kWatermarkList, LB, u"", 12, 26, 200, 110, 0},
    {kWatermarkNewButton, B, u"&New", 220, 26, 80, 24, 0},
    {kWatermarkDeleteButton, B, u"D&elete", 220, 56, 80, 24, 0},
    {kWatermarkNewTip, B, u"", 304, 30, 16, 16, 0},
    {kWatermarkTextLabel, S, u"&Message Text", 12, 144, 200, 16, 0},
    {kWatermarkTextEdit, E, u"", 12, 162, 288, 22, 0},
    {kWatermarkTextTip, B, u"", 304, 165, 16, 16, 0},
    {kWatermarkFontLabel, S, u"&Font", 12, 194, 100, 16, 0},
    {kWatermarkFontList, CB, u"", 12, 212, 180, 22, 0},
    {kWatermarkShadingLabel, S, u"Shading", 200, 194, 100, 16, 0},
    {kWatermarkShadingList, CB, u"", 200, 212, 120, 22, 0},
    {kWatermarkStyleLabel, S, u"Style", 12, 242, 100, 16, 0},
    {kWatermarkStyleList, CB, u"", 12, 260, 120, 22, 0},
    {kWatermarkColorLabel, S, u"Color", 140, 242, 100, 16, 0},
    {kWatermarkColorList, CB, u"", 140, 260, 120, 22, 0},
    {kWatermarkSizeLabel, S, u"Size", 268, 242, 60, 16, 0},
    {kWatermarkSizeEdit, E, u"", 268, 260, 40, 22, 0},
    {kWatermarkSizeArrows, UD, u"", 308, 260, 16, 22, 0},
    {kWatermarkDiagonalCheck, C, u"Dia&gonal", 12, 292, 100, 18, 0},
    {kWatermarkHorizontalCheck, C, u"&Horizontal", 12, 312, 100, 18, 0},
    {kWatermarkAngleCheck, C, u"Ang&le:", 12, 332, 80, 18, 0},
    {kWatermarkAngleEdit, E, u"", 92, 330, 40, 22, 0},
    {kWatermarkAngleArrows, UD, u"", 132, 330, 16, 22, 0},
    {kPreviewPicture, S, u"", 200, 290, 94, 70, 0},
    {IDOK, B, u"OK", 160, 370, 80, 24, 0},
    {IDCANCEL, B, u"Cancel", 248, 370, 80, 24, 0},
};

// Configure Font DIMMs: the installed DIMMs with Remove and Add, the fonts
// of the selected DIMMs with the button that enables or disables one.
const IMAGE_RESOURCE_CONTROL kFontDimms[] = {
    {kDimmListLabel, S, u"&Installed Font DIMMs:", 12, 8, 220, 16, 0},
    {kDimmList, IMAGE_CONTROL_MULTILISTBOX, u"", 12, 26, 220, 96, 0},
    {kDimmRemoveButton, B, u"&Remove", 244, 26, 96, 24, 0},
    {kDimmAddButton, B, u"&Add", 244, 56, 96, 24, 0},
    {kDimmFontsLabel, S, u"&Fonts on the selected DIMMs:", 12, 132, 220, 16, 0},
    {kDimmFontList, IMAGE_CONTROL_MULTILISTBOX, u"", 12, 150, 220, 120, 0},
    {kDimmEnableFontButton, B, u"&Enable Font", 244, 150, 96, 24, 0},
    {IDOK, B, u"OK", 172, 282, 80, 24, 0},
    {IDCANCEL, B, u"Cancel", 260, 282, 80, 24, 0},
};

// Add Font DIMM: the DIMM's name, where its font files are and the button
// that picks them.
const IMAGE_RESOURCE_CONTROL kAddFontDimm[] = {
    {kDimmNameLabel, S, u"Font DIMM &Name", 12, 10, 120, 16, 0},
    {kDimmNameEdit, E, u"", 12, 28, 300, 22, 0},
    {kDimmLocationLabel, S, u"Location of the font files:", 12, 60, 200, 16, 0},
    {kDimmLocationText, S, u"", 12, 78, 300, 16, 0},
    {kDimmBrowseButton, B, u"&Browse...", 12, 100, 90, 24, 0},
    {IDOK, B, u"OK", 144, 136, 80, 24, 0},
    {IDCANCEL, B, u"Cancel", 232, 136, 80, 24, 0},
};

// Error Configuring DIMM Fonts: the three lists of files that failed, each
// under the text that says why.
const IMAGE_RESOURCE_CONTROL kFontErrors[] = {
    {kDimmInvalidLabel, S, u"The font file(s) listed below could not be added because the files were invalid or damaged", 12, 8,
     696, 32, 0},
    {kDimmInvalidList, LB, u"", 12, 42, 696, 70, 0},
    {kDimmUnsupportedLabel, S,
     u"The font file(s) listed below could not be added because this driver does not support the font file format.",
     12, 120, 696, 32, 0},
    {kDimmUnsupportedList, LB, u"", 12, 154, 696, 70, 0},
    {kDimmNotInstalledLabel, S,
     u"The TrueType font(s) listed below must be installed into Windows before the driver can select the font on "
     u"the DIMM.",
     12, 232, 696, 32, 0},
    {kDimmNotInstalledList, LB, u"", 12, 266, 696, 70, 0},
    {IDOK, B, u"OK", 628, 346, 80, 24, 0},
};

// Debug: dithering and image compression options; only the compression
// pair is bound.
const IMAGE_RESOURCE_CONTROL kDebug[] = {
    {kDitheringLabel, S, u"Dithering Options", 16, 16, 220, 16, 0},
    {kCompressionLabel, S, u"Image Compression Options", 16, 60, 220, 16, 0},
    {kNoCompressionCheck, C, u"No Compression", 24, 80, 200, 18, 0},
    {kRleCompressionCheck, C, u"RLE Compression", 24, 100, 200, 18, 0},
};

// Print Quality Details: the current preset's line, the resolution with the
// Zep switch, the rendering mode, the Kiv memory mode, the halftone screen,
// text as black, pattern scaling and TrueType as bitmaps.
const IMAGE_RESOURCE_CONTROL kPrintQualityDetails[] = {
    {kQualityPresetText, S, u"", 12, 8, 330, 16, 0},
    {kResolutionLabel, S, u"&Resolution:", 12, 32, 90, 16, 0},
    {kResolutionChoiceList, CB, u"", 104, 28, 150, 22, 0},
    {kZepLabel, S, u"Zep Resolution Enhancement", 12, 60, 200, 16, 0},
    {kZepOnCheck, C, u"&On", 24, 78, 60, 18, 0},
    {kZepOffCheck, C, u"O&ff", 90, 78, 60, 18, 0},
    {kZepTip, B, u"", 216, 60, 16, 16, 0},
    {kRenderingModeLabel, S, u"Rendering Mode:", 12, 104, 200, 16, 0},
    {kRenderAutomaticCheck, C, u"Automat&ic", 24, 122, 190, 18, 0},
    {kRenderVectorCheck, C, u"&Send Graphics as Vector", 24, 140, 190, 18, 0},
    {kRenderRasterCheck, C, u"S&end Graphics as Raster", 24, 158, 190, 18, 0},
    {kRenderPageAsRasterCheck, C, u"Se&nd Page as Raster", 24, 176, 190, 18, 0},
    {kComplexGraphicsLabel, S, u"Complex Graphics:", 220, 104, 132, 16, 0},
    {kKivCheck, C, u"&Use QV Kiv", 226, 122, 128, 18, 0},
    {kMoreMemoryCheck, C, u"Use &More Memory", 226, 140, 128, 18, 0},
    {kHalftoneLabel, S, u"Halftone:", 12, 202, 160, 16, 0},
    {kHalftonePrinterCheck, C, u"Use Printer Settings", 24, 220, 170, 18, 0},
    {kHalftoneCustomCheck, C, u"Custom Settings:", 24, 238, 170, 18, 0},
    {kHalftoneFrequencyLabel, S, u"Frequency:", 36, 260, 80, 16, 0},
    {kHalftoneFrequencyEdit, E, u"", 120, 256, 60, 22, 0},
    {kHalftoneFrequencyArrows, UD, u"", 180, 256, 16, 22, 0},
    {kHalftoneAngleLabel, S, u"Ang&le:", 36, 288, 80, 16, 0},
    {kHalftoneAngleEdit, E, u"", 120, 284, 60, 22, 0},
    {kHalftoneAngleArrows, UD, u"", 180, 284, 16, 22, 0},
    {kTextAsBlackCheck, C, u"Print all Text as &Black", 12, 312, 220, 18, 0},
    {kScalePatternsCheck, C, u"Scale &Patterns (WYSIWYG)", 12, 332, 220, 18, 0},
    {kFontSettingsLabel, S, u"Font Settings", 12, 356, 140, 16, 0},
    {kTrueTypeAsBitmapsCheck, C, u"Send &TrueType as Bitmaps", 24, 374, 220, 18, 0},
    {kTrueTypeAsBitmapsTip, B, u"", 250, 375, 16, 16, 0},
    {IDOK, B, u"OK", 180, 402, 80, 24, 0},
    {IDCANCEL, B, u"Cancel", 266, 402, 80, 24, 0},
};

// Stapling Options: one staple (with the angled choice), two, three or six
// staples, or the printer's custom pattern.
const IMAGE_RESOURCE_CONTROL kStaplingOptions[] = {
    {kStaplePositionLabel, S, u"Staple Position", 12, 8, 200, 16, 0},
    {kOneStapleCheck, C, u"&One Staple", 24, 28, 140, 18, 0},
    {kAngledStapleCheck, C, u"A&ngled", 44, 48, 120, 18, 0},
    {kTwoStaplesCheck, C, u"&Two Staples", 24, 70, 140, 18, 0},
    {kThreeStaplesCheck, C, u"T&hree Staples", 24, 92, 140, 18, 0},
    {kSixStaplesCheck, C, u"&Six Staples", 24, 114, 140, 18, 0},
    {kCustomStaplesCheck, C, u"Custom *", 24, 136, 140, 18, 0},
    {kPreviewPicture, S, u"", 176, 28, 94, 126, 0},
    {IDOK, B, u"OK", 104, 166, 80, 24, 0},
    {IDCANCEL, B, u"Cancel", 190, 166, 80, 24, 0},
};

// More Configuration Options: the hard disk with job retention, the font
// DIMMs, the driver work space and the collation, letterhead and source
// list choices.
const IMAGE_RESOURCE_CONTROL kMoreConfiguration[] = {
    {kHardDiskCheck, C, u"&Printer Hard Disk", 12, 12, 200, 18, 0},
    {kJobRetentionCheck, C, u"Job Retention Enabled", 28, 34, 200, 18, 0},
    {kFontsLabel, S, u"Fonts", 12, 62, 200, 16, 0},
    {kFontDimmsCheck, C, u"&Font DIMM(s)", 28, 80, 150, 18, 0},
    {kFontDimmsButton, B, u"&Configure...", 184, 77, 90, 24, 0},
    {kWorkSpaceLabel, S, u"&Driver Work Space (MB):", 12, 114, 170, 16, 0},
    {kWorkSpaceEdit, E, u"", 184, 110, 60, 22, 0},
    {kWorkSpaceArrows, UD, u"", 244, 110, 16, 22, 0},
    {kIgnoreCollationCheck, C, u"&Ignore Application Collation", 12, 142, 260, 18, 0},
    {kAltLetterheadCheck, C, u"&Alternative letterhead mode", 12, 164, 236, 18, 0},
    {kAltLetterheadTip, B, u"", 252, 165, 16, 16, 0},
    {kTypesInSourceListCheck, C, u"I&nclude Types in Application\nSource List", 12, 186, 270, 34, 0},
    {kTypesInSourceListTip, B, u"", 286, 187, 16, 16, 0},
    {IDOK, B, u"OK", 96, 232, 80, 24, 0},
    {IDCANCEL, B, u"Cancel", 184, 232, 80, 24, 0},
};

// The quick sets' text entry: the prompt, the name and the two buttons.
const IMAGE_RESOURCE_CONTROL kGetString[] = {
    {kGetStringPromptLabel, S, u"", 12, 12, 276, 16, 0},
    {kGetStringEdit, E, u"", 12, 34, 276, 22, 0},
    {IDOK, B, u"OK", 120, 68, 80, 24, 0},
    {IDCANCEL, B, u"Cancel", 208, 68, 80, 24, 0},
};

#undef FOOTER

// Page builds a dialog entry from a control array. N is deduced from the array, so adding or
// removing a row, or a whole FOOTER, changes the count with no number to keep in step. The caption
// defaults to empty and the size to kWidth by kHeight, which is what the document pages use.
template <size_t N>
constexpr IMAGE_RESOURCE_DIALOG Page(UINT id, const IMAGE_RESOURCE_CONTROL (&controls)[N], LPCWSTR caption = u"",
                                     INT width = kWidth, INT height = kHeight) {
  // The deduced row count is narrowed to DWORD. The controls array is passed on as it stands;
  // every array given here is a namespace-scope constant that lasts as long as the program.
  return IMAGE_RESOURCE_DIALOG{id, caption, width, height, static_cast<DWORD>(N), controls};
}

// There are 22 entries. The document pages keep the default caption and size, while each dialog
// passes its caption and a size fitted around its rows. For example, Custom Paper Size is 312 by
// 172 and its Close button spans 220 to 300 and 136 to 160. Debug takes the default size with its
// own caption.
const IMAGE_RESOURCE_DIALOG kDialogs[] = {
    Page(DialogIds::kBasicsPage, kBasics),
    Page(DialogIds::kPaperPage, kPaper),
    Page(DialogIds::kFinishingPage, kFinishing),
    Page(DialogIds::kDestinationPage, kDestination),
    Page(DialogIds::kEffectsPage, kEffects),
    Page(DialogIds::kPostScriptPage, kPostScript),
    Page(DialogIds::kConfigurePage, kConfigure),
    Page(DialogIds::kAboutDialog, kAbout, u"About This Driver", 360, 330),
    Page(DialogIds::kCustomPaperDialog, kCustomPaper, u"Custom Paper Size", 312, 172),
    Page(DialogIds::kSourceNoticeDialog, kSourceNotice, u"Paper Source", 320, 124),
    Page(DialogIds::kManualDuplexDialog, kManualDuplex, u"Manual Two-Sided Printing", 360, 136),
    Page(DialogIds::kFormsPage, kForms),
    Page(DialogIds::kAdvancedPostScriptDialog, kAdvancedPostScript, u"Advanced PS", 272, 172),
    Page(DialogIds::kWatermarkDetailsDialog, kWatermarkDetails, u"Watermark Details", 336, 404),
    Page(DialogIds::kFontDimmsDialog, kFontDimms, u"Configure Font DIMMs", 352, 316),
    Page(DialogIds::kAddFontDimmDialog, kAddFontDimm, u"Add Font DIMM", 324, 172),
    Page(DialogIds::kFontErrorsDialog, kFontErrors, u"Error Configuring DIMM Fonts", 720, 380),
    Page(DialogIds::kDebugPage, kDebug, u"Debug"),
    Page(DialogIds::kPrintQualityDetailsDialog, kPrintQualityDetails, u"Print Quality Details", 356, 434),
    Page(DialogIds::kStaplingOptionsDialog, kStaplingOptions, u"Stapling Options", 284, 200),
    Page(DialogIds::kMoreConfigurationDialog, kMoreConfiguration, u"More Configuration Options", 310, 268),
    Page(DialogIds::kGetStringDialog, kGetString, u"Print Task Quick Sets", 300, 104),
};

}  // namespace

// Returns the table and writes its length, 22, through count when count is not null; a null count
// only skips that write. The array is static, so the pointer stays valid, and the exported section
// below points at the same array with the same count.
const IMAGE_RESOURCE_DIALOG* DialogTemplateEntries(size_t* count) {
  // std::size of the array is fixed at compile time, so the count always matches the Page entries
  // listed above.
  if (count != nullptr) *count = std::size(kDialogs);
  return kDialogs;
}

// The dialog section of the module's image, where the platform's loader
// finds it.
extern "C" __attribute__((visibility("default"), used)) const IMAGE_DIALOG_SECTION w32_dialog_section = {
    IMAGE_DIALOG_SIGNATURE, IMAGE_DIALOG_VERSION, static_cast<DWORD>(std::size(kDialogs)), kDialogs};
