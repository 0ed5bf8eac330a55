// HelpIds: the help contexts of the module's pages, dialogs and controls,
// by name: the topics of the driver's help file that a page's or dialog's
// Help button, and a control's "What's This?", open. The pages and dialogs
// (ui/) name them here, beside the templates' control and dialog ids; -1
// in a control table stands for a control without a topic.
#pragma once

namespace HelpIds {

// A dialog without a topic of its own.
inline constexpr int kNoHelpContext = -1;

// The pages.
inline constexpr int kBasicsPageHelp = 100;
// Page topics take the hundreds from 100 to 800, and each page's controls take numbers within that
// page's hundred. The hundred therefore tells which page's group a topic belongs to.
inline constexpr int kPaperPageHelp = 200;
inline constexpr int kFinishingPageHelp = 300;
inline constexpr int kDestinationPageHelp = 400;
inline constexpr int kEffectsPageHelp = 500;
inline constexpr int kConfigurePageHelp = 600;
inline constexpr int kFormsPageHelp = 700;
inline constexpr int kPostScriptPageHelp = 800;

// Basics.
inline constexpr int kCopiesHelp = 101;
// The Basics controls follow Copies at 101 in the order of the template's rows: portrait,
// landscape, rotate and the about link.
inline constexpr int kPortraitHelp = 102;
inline constexpr int kLandscapeHelp = 103;
inline constexpr int kRotate180Help = 104;
inline constexpr int kAboutLinkHelp = 105;

// Paper and Custom Paper Size.
inline constexpr int kPaperSizeHelp = 202;
// Numbers within a group need not be contiguous: 201, 204 and 207 to 209 are not used, and a
// constant only has to be distinct.
inline constexpr int kMediaTypeHelp = 203;
inline constexpr int kPaperSourceHelp = 205;
inline constexpr int kCustomPaperButtonHelp = 206;
inline constexpr int kPaperPictureHelp = 210;
inline constexpr int kCustomPaperHeightHelp = 211;
inline constexpr int kCustomPaperWidthHelp = 212;
inline constexpr int kCustomPaperUnitsHelp = 213;
inline constexpr int kDiffFirstPageHelp = 214;
inline constexpr int kPaperSizeDimensionsHelp = 215;
inline constexpr int kFirstPageTabsHelp = 216;
inline constexpr int kCustomPaperSaveHelp = 217;
inline constexpr int kCustomPaperNameHelp = 218;
// The Custom Paper Size dialog as a whole has its own topic, 219, apart from its controls' 211 to
// 218.
inline constexpr int kCustomPaperDialogHelp = 219;

// Finishing and Print Quality Details.
inline constexpr int kBookletHelp = 301;
// Print Quality Details shares the Finishing group's 300s: 321 is the Details button and 332 the
// dialog itself.
inline constexpr int kDuplexHelp = 302;
inline constexpr int kFlipPagesUpHelp = 303;
inline constexpr int kStapleHelp = 305;
inline constexpr int kStaplingButtonHelp = 306;
// Ignore Application Collation is numbered in the 300s although its check box is in the More
// Configuration Options rows.
inline constexpr int kIgnoreCollationHelp = 307;
inline constexpr int kBestQualityHelp = 310;
inline constexpr int kCustomQualityHelp = 312;
inline constexpr int kTrueTypeAsBitmapsHelp = 313;
inline constexpr int kSparetoneHelp = 314;
inline constexpr int kSecondQualityHelp = 315;
inline constexpr int kKivHelp = 316;
inline constexpr int kMoreMemoryHelp = 317;
inline constexpr int kDetailsButtonHelp = 321;
inline constexpr int kPagesPerSheetHelp = 323;
inline constexpr int kPageBordersHelp = 324;
inline constexpr int kPageOrderHelp = 325;
inline constexpr int kResolutionHelp = 326;
// Zep On and Off each get their own topic, as do the four rendering choices at 335 to 338, rather
// than one for the group.
inline constexpr int kZepOnHelp = 329;
inline constexpr int kZepOffHelp = 330;
inline constexpr int kScalePatternsHelp = 331;
inline constexpr int kDetailsDialogHelp = 332;
inline constexpr int kRenderAutomaticHelp = 335;
inline constexpr int kRenderVectorHelp = 336;
inline constexpr int kRenderRasterHelp = 337;
inline constexpr int kRenderPageAsRasterHelp = 338;
inline constexpr int kHalftonePrinterHelp = 339;
inline constexpr int kHalftoneCustomHelp = 340;
inline constexpr int kHalftoneFrequencyHelp = 341;
inline constexpr int kHalftoneAngleHelp = 342;
inline constexpr int kTextAsBlackHelp = 346;

// Destination.
inline constexpr int kDestinationPictureHelp = 401;
inline constexpr int kOutputBinHelp = 402;

// Effects and Watermark Details.
inline constexpr int kWatermarksHelp = 501;
inline constexpr int kWatermarkEditHelp = 502;
inline constexpr int kWatermarkFirstPageHelp = 503;
// The scaling box (505) and its bar (506) have separate topics, as do the Print Document On check
// (507) and its list (508).
inline constexpr int kScalingHelp = 505;
inline constexpr int kScalingBarHelp = 506;
inline constexpr int kPrintDocumentOnHelp = 507;
inline constexpr int kPrintDocumentOnListHelp = 508;
inline constexpr int kScaleToFitHelp = 509;
inline constexpr int kWatermarkListHelp = 510;
inline constexpr int kWatermarkNewHelp = 511;
inline constexpr int kWatermarkDeleteHelp = 512;
inline constexpr int kWatermarkDiagonalHelp = 513;
inline constexpr int kWatermarkHorizontalHelp = 514;
inline constexpr int kWatermarkFontHelp = 515;
inline constexpr int kWatermarkShadingHelp = 516;
inline constexpr int kWatermarkStyleHelp = 517;
inline constexpr int kWatermarkSizeHelp = 518;
inline constexpr int kWatermarkAngleHelp = 519;
// The angle check (519), its edit (520) and its arrows (524) each have their own number, so each
// part can open its own topic.
inline constexpr int kWatermarkAngleEditHelp = 520;
inline constexpr int kWatermarkTextHelp = 521;
inline constexpr int kWatermarkDetailsDialogHelp = 522;
inline constexpr int kWatermarkAngleArrowsHelp = 524;
inline constexpr int kWatermarkColorHelp = 5150;

// Configure, More Configuration Options and the font DIMM dialogs.
inline constexpr int kEnvelopeFeederHelp = 601;
inline constexpr int kOutputAccessoryHelp = 602;
inline constexpr int kOperationModeHelp = 603;
inline constexpr int kInputAccessoryHelp = 604;
inline constexpr int kUpdateNowHelp = 605;
inline constexpr int kConfigurePictureHelp = 606;
inline constexpr int kDuplexUnitHelp = 607;
inline constexpr int kWorkSpaceHelp = 608;
inline constexpr int kPlurexHelp = 609;
inline constexpr int kHardDiskHelp = 610;
inline constexpr int kFontDimmsHelp = 614;
inline constexpr int kFontDimmsButtonHelp = 615;
inline constexpr int kFontDimmsDialogHelp = 616;
inline constexpr int kJobRetentionHelp = 617;
inline constexpr int kMoreConfigurationDialogHelp = 618;
inline constexpr int kDimmAddHelp = 619;
inline constexpr int kDimmListHelp = 620;
inline constexpr int kDimmFontListHelp = 621;
inline constexpr int kDimmRemoveHelp = 622;
inline constexpr int kDimmEnableFontHelp = 623;
inline constexpr int kDimmLocationHelp = 624;
inline constexpr int kDimmBrowseHelp = 625;
inline constexpr int kDimmNameHelp = 626;
inline constexpr int kMoreOptionsHelp = 628;
inline constexpr int kAltLetterheadHelp = 634;
inline constexpr int kTypesInSourceListHelp = 635;

// Forms.
inline constexpr int kFormsTrayHelp = 701;
inline constexpr int kFormsPaperSizeHelp = 702;
inline constexpr int kFormsMediaTypeHelp = 703;
inline constexpr int kFormsClearAllHelp = 704;

// PostScript and Advanced PS.
inline constexpr int kTrueTypeDownloadHelp = 802;
inline constexpr int kFontSubstitutionHelp = 803;
inline constexpr int kPsLevel2FontsHelp = 804;
inline constexpr int kPsOptimizeHelp = 805;
inline constexpr int kPsMirrorHelp = 808;
inline constexpr int kPsNegativeHelp = 809;
inline constexpr int kPsCompressBitmapsHelp = 810;
inline constexpr int kPsErrorHandlerHelp = 811;
inline constexpr int kPsControlDBeforeHelp = 813;
inline constexpr int kPsControlDAfterHelp = 814;
inline constexpr int kPsPjlJobCommandsHelp = 815;

// The footer of the document pages.
inline constexpr int kPreviewHelp = 901;
inline constexpr int kQuickSetsListHelp = 902;
inline constexpr int kQuickSetsSaveHelp = 903;
inline constexpr int kQuickSetsDeleteHelp = 904;

}  // namespace HelpIds
