// ControlIds: the ids of the controls of the module's dialog templates, by
// name. The templates (resources/DialogTemplates.cpp) place the controls
// under these ids and the pages and dialogs (ui/) find them by the same
// names; nowhere else is a control id written as a number. A control that
// several templates carry (the footer of the document pages, the printer
// picture, the about button) has one id in all of them. OK and Cancel are
// the platform's IDOK and IDCANCEL, Close its IDCLOSE.
#pragma once

namespace ControlIds {

// Shared by the document pages: the quick-set footer, the page preview, the
// printer picture and the about button.
inline constexpr int kQuickSetsLabel = 1010;
// The footer's ids form one run, 1010 to 1015. Every value in this header is 1010 or above, so
// none meets the platform's IDOK (1), IDCANCEL (2) or IDCLOSE (8), which the templates also use.
inline constexpr int kQuickSetsList = 1011;
inline constexpr int kQuickSetsSaveButton = 1012;
inline constexpr int kQuickSetsTip = 1013;
inline constexpr int kQuickSetsDeleteButton = 1014;
inline constexpr int kSecondQuickSetsTip = 1015;
// The preview (1070) and the printer picture (2021) fall inside other pages' number ranges. 2021
// sits between the Paper page's kPaperSourceList (2020) and kDiffFirstPageCheck (2022), so a new
// Paper control must not take 2021.
inline constexpr int kPreviewPicture = 1070;
inline constexpr int kPrinterPicture = 2021;
// The shared about button (11525) lies among the About dialog's own ids, between
// kAboutProductLabel2 (11524) and kAboutSecondVersionLabel (11526). It is a different control from
// the Basics page's kAboutLinkButton (1050).
inline constexpr int kAboutButton = 11525;

// Basics.
inline constexpr int kCopiesEdit = 1021;
// Most edits have their arrows one number on, as 1021 and 1022 here, 3015/3016, 5016/5017,
// 7041/7042, 11411/11412 and 11421/11422. The watermark angle (5022, 5025) and the halftone pairs
// (9028/9031, 9029/9032) do not follow this pattern.
inline constexpr int kCopiesArrows = 1022;
inline constexpr int kCopiesLabel = 1023;
inline constexpr int kCopiesUnitLabel = 1024;
inline constexpr int kPortraitCheck = 1031;
inline constexpr int kLandscapeCheck = 1032;
inline constexpr int kRotate180Check = 1033;
inline constexpr int kAboutLinkButton = 1050;

// Paper.
inline constexpr int kFirstPageTabs = 2010;
// The Paper page's ids run from 2010 to 2025. The shared printer picture takes 2021 within that
// run.
inline constexpr int kFirstPageTabsRule = 2011;
inline constexpr int kPaperSizeLabel = 2013;
inline constexpr int kPaperSizeDimensionsLabel = 2014;
inline constexpr int kPaperSizeList = 2015;
inline constexpr int kCustomPaperButton = 2016;
inline constexpr int kMediaTypeLabel = 2017;
inline constexpr int kMediaTypeList = 2018;
inline constexpr int kPaperSourceLabel = 2019;
inline constexpr int kPaperSourceList = 2020;
inline constexpr int kDiffFirstPageCheck = 2022;
inline constexpr int kDiffFirstPageRule = 2023;
inline constexpr int kPaperSizeTip = 2024;
inline constexpr int kCustomPaperTip = 2025;

// Custom Paper Size.
inline constexpr int kCustomPaperNameList = 2050;
inline constexpr int kCustomPaperSaveButton = 2051;
inline constexpr int kCustomPaperUnitsButton = 2052;
inline constexpr int kCustomPaperWidthEdit = 11411;
inline constexpr int kCustomPaperWidthArrows = 11412;
inline constexpr int kCustomPaperHeightEdit = 11421;
inline constexpr int kCustomPaperHeightArrows = 11422;
inline constexpr int kCustomPaperWidthInchesLabel = 11430;
inline constexpr int kCustomPaperHeightInchesLabel = 11431;
inline constexpr int kCustomPaperWidthMillimetresLabel = 11432;
inline constexpr int kCustomPaperHeightMillimetresLabel = 11433;
inline constexpr int kCustomPaperNameLabel = 11440;
inline constexpr int kCustomPaperWidthLabel = 11441;
inline constexpr int kCustomPaperHeightLabel = 11442;

// Finishing.
inline constexpr int kDocumentOptionsFrame = 3010;
// Finishing runs from 3010 to 3041 but skips 3014 and 3020 to 3023. The Print Quality Details
// dialog takes 3021 and 3023 from that gap.
inline constexpr int kDuplexCheck = 3011;
inline constexpr int kFlipPagesUpCheck = 3012;
inline constexpr int kDuplexTip = 3013;
inline constexpr int kPagesPerSheetEdit = 3015;
inline constexpr int kPagesPerSheetArrows = 3016;
inline constexpr int kPagesPerSheetLabel = 3017;
inline constexpr int kPagesPerSheetTip = 3018;
inline constexpr int kPageBordersCheck = 3019;
inline constexpr int kBookletLabel = 3024;
inline constexpr int kBookletChoiceList = 3025;
inline constexpr int kBookletTip = 3026;
inline constexpr int kStapleCheck = 3027;
inline constexpr int kStapleTip = 3028;
inline constexpr int kStaplingButton = 3029;
inline constexpr int kPrintQualityLabel = 3030;
inline constexpr int kBestQualityCheck = 3031;
inline constexpr int kSecondQualityCheck = 3032;
inline constexpr int kCustomQualityCheck = 3033;
inline constexpr int kQualityDetailsButton = 3034;
inline constexpr int kSparetoneCheck = 3035;
inline constexpr int kSparetoneTip = 3036;
inline constexpr int kPageOrderLabel = 3040;
inline constexpr int kPageOrderList = 3041;

// Stapling Options.
inline constexpr int kStaplePositionLabel = 3501;
// The Stapling Options ids start one above kStaplingOptionsDialog (3500). Several dialogs follow
// the same pattern: Watermark Details (5000, then 5001), Advanced PS (6700, then 6701) and Add
// Font DIMM (7200, then 7201).
inline constexpr int kOneStapleCheck = 3502;
inline constexpr int kAngledStapleCheck = 3503;
inline constexpr int kTwoStaplesCheck = 3504;
inline constexpr int kThreeStaplesCheck = 3505;
inline constexpr int kSixStaplesCheck = 3506;
inline constexpr int kCustomStaplesCheck = 3507;

// Destination.
inline constexpr int kOutputBinOptionsLabel = 4009;
// kOutputBinOptionsLabel (4009) is numbered below the rest of Destination's 4021 to 4025.
inline constexpr int kOutputBinLabel = 4021;
inline constexpr int kOutputBinList = 4022;
inline constexpr int kBinOptionsLabel = 4023;
inline constexpr int kBinOptionsList = 4024;
inline constexpr int kOutputBinTip = 4025;

// Watermark Details.
inline constexpr int kWatermarkListLabel = 5001;
// Watermark Details uses 5001 to 5025 with 5007 and 5010 unused. Its text tip (6533) sits in the
// PostScript page's range, one above kPsNegativeCheck (6532).
inline constexpr int kWatermarkList = 5002;
inline constexpr int kWatermarkNewButton = 5003;
inline constexpr int kWatermarkDeleteButton = 5004;
inline constexpr int kWatermarkTextLabel = 5005;
inline constexpr int kWatermarkTextEdit = 5006;
inline constexpr int kWatermarkDiagonalCheck = 5008;
inline constexpr int kWatermarkHorizontalCheck = 5009;
inline constexpr int kWatermarkFontLabel = 5011;
inline constexpr int kWatermarkFontList = 5012;
inline constexpr int kWatermarkShadingLabel = 5013;
inline constexpr int kWatermarkShadingList = 5014;
inline constexpr int kWatermarkSizeLabel = 5015;
inline constexpr int kWatermarkSizeEdit = 5016;
inline constexpr int kWatermarkSizeArrows = 5017;
inline constexpr int kWatermarkStyleLabel = 5018;
inline constexpr int kWatermarkStyleList = 5019;
inline constexpr int kWatermarkNewTip = 5020;
inline constexpr int kWatermarkAngleCheck = 5021;
inline constexpr int kWatermarkAngleEdit = 5022;
inline constexpr int kWatermarkColorLabel = 5023;
inline constexpr int kWatermarkColorList = 5024;
inline constexpr int kWatermarkAngleArrows = 5025;
inline constexpr int kWatermarkTextTip = 6533;

// Effects.
inline constexpr int kWatermarksLabel = 6010;
// Effects runs from 6010 to 6034 with gaps. Its highest id stays well below PostScript's lowest
// (6514).
inline constexpr int kWatermarksList = 6011;
inline constexpr int kWatermarkFirstPageCheck = 6012;
inline constexpr int kWatermarkEditButton = 6013;
inline constexpr int kEffectsBanner = 6019;
inline constexpr int kScalingEdit = 6021;
inline constexpr int kScalingLabel = 6022;
inline constexpr int kScalingBar = 6023;
inline constexpr int kPrintDocumentOnCheck = 6024;
inline constexpr int kScalingTip = 6025;
inline constexpr int kPrintDocumentOnTip = 6026;
inline constexpr int kPrintDocumentOnList = 6033;
inline constexpr int kScaleToFitCheck = 6034;

// PostScript.
inline constexpr int kTrueTypeDownloadList = 6514;
// PostScript runs from 6514 to 6532. The next number, 6533, already belongs to the watermark text
// tip, so new PostScript controls need a value that is not yet taken.
inline constexpr int kFontSubstitutionList = 6515;
inline constexpr int kPsLevel2FontsCheck = 6517;
inline constexpr int kPsOptimizeList = 6523;
inline constexpr int kPsReturnPassThroughCheck = 6525;
inline constexpr int kPsReportAsPsDriverCheck = 6526;
inline constexpr int kPsOptimizeLabel = 6527;
inline constexpr int kTrueTypeDownloadLabel = 6528;
inline constexpr int kFontSubstitutionLabel = 6529;
inline constexpr int kPsAdvancedButton = 6530;
inline constexpr int kPsMirrorCheck = 6531;
inline constexpr int kPsNegativeCheck = 6532;

// Advanced PS.
inline constexpr int kPsCompressBitmapsCheck = 6701;
inline constexpr int kPsErrorHandlerCheck = 6702;
// Advanced PS skips 6703. Its tip (6707) follows its check (6706).
inline constexpr int kPsControlDBeforeCheck = 6704;
inline constexpr int kPsControlDAfterCheck = 6705;
inline constexpr int kPsPjlJobCommandsCheck = 6706;
inline constexpr int kPsPjlJobCommandsTip = 6707;

// Configure.
inline constexpr int kPaperHandlingLabel = 7020;
// Configure and More Configuration Options interleave in 70xx. Configure holds 7020 to 7037, 7049,
// 7051 and 7052, while the other dialog holds 7040 to 7078, and no value repeats between them.
inline constexpr int kPaperHandlingTip = 7021;
inline constexpr int kEnvelopeFeederCheck = 7022;
inline constexpr int kDuplexUnitCheck = 7023;
inline constexpr int kPlurexCheck = 7024;
inline constexpr int kOutputAccessoryLabel = 7032;
inline constexpr int kOutputAccessoryList = 7033;
inline constexpr int kInputAccessoryLabel = 7034;
inline constexpr int kOperationModeList = 7035;
inline constexpr int kOperationModeLabel = 7036;
inline constexpr int kInputAccessoryList = 7037;
inline constexpr int kMoreOptionsButton = 7049;
inline constexpr int kUpdateNowTip = 7051;
inline constexpr int kUpdateNowButton = 7052;

// More Configuration Options.
inline constexpr int kWorkSpaceLabel = 7040;
inline constexpr int kWorkSpaceEdit = 7041;
// More Configuration Options fills 7040 to 7048 around Configure's 7049. Its work space edit and
// arrows (7041, 7042) keep the one-apart pairing.
inline constexpr int kWorkSpaceArrows = 7042;
inline constexpr int kHardDiskCheck = 7046;
inline constexpr int kFontDimmsCheck = 7047;
inline constexpr int kFontDimmsButton = 7048;
inline constexpr int kJobRetentionCheck = 7061;
inline constexpr int kIgnoreCollationCheck = 7062;
inline constexpr int kFontsLabel = 7071;
inline constexpr int kTypesInSourceListCheck = 7072;
inline constexpr int kTypesInSourceListTip = 7074;
inline constexpr int kAltLetterheadCheck = 7076;
inline constexpr int kAltLetterheadTip = 7078;

// Configure Font DIMMs, Add Font DIMM and Error Configuring DIMM Fonts.
inline constexpr int kDimmListLabel = 7101;
// The three DIMM dialogs take the hundreds of their own dialog ids (7100, 7200, 7300). The list
// dialog uses 7101 to 7110, Add Font DIMM uses 7201 to 7205, and the error dialog uses 7302 to
// 7309.
inline constexpr int kDimmList = 7105;
inline constexpr int kDimmEnableFontButton = 7106;
inline constexpr int kDimmRemoveButton = 7107;
inline constexpr int kDimmFontsLabel = 7108;
inline constexpr int kDimmFontList = 7109;
inline constexpr int kDimmAddButton = 7110;
inline constexpr int kDimmBrowseButton = 7201;
inline constexpr int kDimmLocationLabel = 7202;
inline constexpr int kDimmNameLabel = 7203;
inline constexpr int kDimmNameEdit = 7204;
inline constexpr int kDimmLocationText = 7205;
inline constexpr int kDimmInvalidLabel = 7302;
inline constexpr int kDimmInvalidList = 7303;
inline constexpr int kDimmUnsupportedLabel = 7305;
inline constexpr int kDimmUnsupportedList = 7306;
inline constexpr int kDimmNotInstalledLabel = 7308;
inline constexpr int kDimmNotInstalledList = 7309;

// Print Quality Details.
inline constexpr int kTrueTypeAsBitmapsCheck = 3021;
// Print Quality Details mixes 3021 and 3023 from the Finishing range with 9002 to 9037 above its
// dialog id (9000).
inline constexpr int kTrueTypeAsBitmapsTip = 3023;
inline constexpr int kQualityPresetText = 9002;
inline constexpr int kFontSettingsLabel = 9003;
inline constexpr int kKivCheck = 9005;
inline constexpr int kMoreMemoryCheck = 9006;
inline constexpr int kResolutionLabel = 9008;
inline constexpr int kResolutionChoiceList = 9009;
inline constexpr int kZepLabel = 9013;
inline constexpr int kZepOnCheck = 9014;
inline constexpr int kZepOffCheck = 9015;
inline constexpr int kScalePatternsCheck = 9016;
inline constexpr int kZepTip = 9019;
inline constexpr int kRenderingModeLabel = 9020;
inline constexpr int kRenderAutomaticCheck = 9021;
inline constexpr int kRenderVectorCheck = 9022;
// The four rendering choices are consecutive, 9021 to 9024, as are the compression choices below
// (10021, 10022).
inline constexpr int kRenderRasterCheck = 9023;
inline constexpr int kRenderPageAsRasterCheck = 9024;
inline constexpr int kComplexGraphicsLabel = 9025;
inline constexpr int kHalftoneFrequencyEdit = 9028;
inline constexpr int kHalftoneAngleEdit = 9029;
inline constexpr int kTextAsBlackCheck = 9030;
inline constexpr int kHalftoneFrequencyArrows = 9031;
inline constexpr int kHalftoneAngleArrows = 9032;
inline constexpr int kHalftoneFrequencyLabel = 9033;
inline constexpr int kHalftoneAngleLabel = 9034;
inline constexpr int kHalftonePrinterCheck = 9035;
inline constexpr int kHalftoneCustomCheck = 9036;
inline constexpr int kHalftoneLabel = 9037;

// Debug.
inline constexpr int kDitheringLabel = 10010;
// Debug numbers its controls from 10010, above kDebugPage (10000).
inline constexpr int kCompressionLabel = 10020;
inline constexpr int kNoCompressionCheck = 10021;
inline constexpr int kRleCompressionCheck = 10022;

// The quick sets' text entry.
inline constexpr int kGetStringPromptLabel = 11513;
// The text entry's prompt and edit (11513, 11514) sit two above kGetStringDialog (11511).
inline constexpr int kGetStringEdit = 11514;

// About.
inline constexpr int kAboutVersionLabel = 11521;
// About uses 11521 to 11527 and 11539. The Paper Source notice's 11530 and 11536 fall inside that
// span but are not About ids.
inline constexpr int kAboutExtensionList = 11522;
inline constexpr int kAboutProductLabel1 = 11523;
inline constexpr int kAboutProductLabel2 = 11524;
inline constexpr int kAboutSecondVersionLabel = 11526;
inline constexpr int kAboutLogoPicture = 11527;
inline constexpr int kAboutUpdateList = 11539;

// Paper Source notice.
inline constexpr int kDontShowAgainCheck = 11530;
// The notice's two ids straddle kSourceNoticeDialog (11535): 11530 below it and 11536 above.
inline constexpr int kSourceNoticeLabel = 11536;

// Manual Two-Sided Printing.
inline constexpr int kManualDuplexLabel1 = 11546;
// The four instruction labels (11546 to 11549) follow kManualDuplexDialog (11545) in order.
inline constexpr int kManualDuplexLabel2 = 11547;
inline constexpr int kManualDuplexLabel3 = 11548;
inline constexpr int kManualDuplexLabel4 = 11549;

// Forms (the device sheet).
inline constexpr int kFormsTrayLabel = 12002;
// Forms uses 12002 to 12009 just above kFormsPage (12000). 12004 is unused, so the tray pair
// (12002, 12003) and the size pair (12005, 12006) are not adjacent.
inline constexpr int kFormsTrayList = 12003;
inline constexpr int kFormsPaperSizeLabel = 12005;
inline constexpr int kFormsPaperSizeList = 12006;
inline constexpr int kFormsMediaTypeLabel = 12007;
inline constexpr int kFormsMediaTypeList = 12008;
inline constexpr int kFormsClearAllButton = 12009;

}  // namespace ControlIds
