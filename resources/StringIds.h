// StringIds: the ids of the module's string table, by name. The table
// (resources/StringTable.cpp) holds each text under its id and the pages,
// dialogs and rules (ui/) load it by the same name, as do the settings
// model, the driver core, its NT 4.0 layer and the sample model's writer,
// which see this header alone of the resources; nowhere is a string id
// written as a number. Where a run of ids is read by offset (the mailbox
// bins, the page orders, the font substitutions, the extension trays, the
// DIMMs), the run is kept whole. The header holds constants only.
#pragma once

namespace StringIds {

// The pages' titles.
inline constexpr int kFinishingTitle = 1051;
// The five titles are consecutive, 1051 to 1055, in the order Finishing, Effects, Paper,
// Destination, Basics.
inline constexpr int kEffectsTitle = 1052;
inline constexpr int kPaperTitle = 1053;
inline constexpr int kDestinationTitle = 1054;
inline constexpr int kBasicsTitle = 1055;

// The rules' conflict messages: the caption, what a change does and why a control is unavailable.
inline constexpr int kConflictCaption = 5100;
inline constexpr int kDuplexTypeAsk = 5101;
inline constexpr int kDuplexSizeAsk = 5102;
inline constexpr int kTypeMovesTray = 5103;
inline constexpr int kSizeMovesTray = 5104;
inline constexpr int kTypeRefused = 5105;
inline constexpr int kSizeRefused = 5106;
// No constant takes 5107, so the messages jump from 5106 to 5108.
inline constexpr int kScaleNot100 = 5108;
inline constexpr int kPagesPerSheetNot1 = 5109;
inline constexpr int kTrueTypeBitmapsOn = 5110;
inline constexpr int kDuplexSizeReason = 5111;
inline constexpr int kDuplexTypeReason = 5112;
inline constexpr int kBookletOn = 5115;
inline constexpr int kLetterOrA4Only = 5116;
inline constexpr int kStapleOn = 5117;
inline constexpr int kStapleSizeAsk = 5118;
// The messages jump from 5118 to 5135.
inline constexpr int kPrintDocumentOnOn = 5135;
inline constexpr int kConfigurationDiscovered = 5136;
inline constexpr int kNoPermission = 5137;
inline constexpr int kStapleTypeAsk = 5138;
inline constexpr int kBinSizeAsk = 5140;
inline constexpr int kBinTypeAsk = 5141;
inline constexpr int kNoBidirectional = 5144;
inline constexpr int kStapleTypeReason = 5145;
inline constexpr int kStapleOrientationAsk = 5152;
inline constexpr int kPageAsRasterOn = 5153;
inline constexpr int kPjlJobCommandsOff = 5154;
inline constexpr int kZepOff = 5155;
inline constexpr int kBinNotTop = 5156;
inline constexpr int kRetentionOn = 5157;
inline constexpr int kSparetoneOn = 5158;
inline constexpr int kNoPermissionToSave = 5159;
inline constexpr int kFormsAssigned = 5166;
// A paper chosen while forms are assigned to trays that no tray holds.
inline constexpr int kPaperNotInTray = 5167;

// Notes.
inline constexpr int kOtherSizeNote = 5301;
inline constexpr int kStapler20Note = 5302;
inline constexpr int kStapler50Note = 5303;
inline constexpr int kAltLetterheadExplanation = 5310;

// Error Configuring DIMM Fonts.
inline constexpr int kDimmInvalidFiles = 7302;
// The DIMM errors are three apart: 7302, 7305, 7308.
inline constexpr int kDimmUnsupportedFiles = 7305;
inline constexpr int kDimmFontsNotInstalled = 7308;

// Paper names.
inline constexpr int k16KName = 10093;
// 16K stands apart at 10093; the other paper names are consecutive, 10120 to 10122.
inline constexpr int kCustomSizeName = 10120;
inline constexpr int kExecutiveJisName = 10121;
inline constexpr int k8KName = 10122;

// The extension trays' names.
inline constexpr int kExtensionTray1Name = 10550;
// The twenty tray names run without gaps from 10550 to 10569, so tray n is kExtensionTray1Name + n
// − 1; tray 7, for example, is 10550 + 6 = 10556.
inline constexpr int kExtensionTray2Name = 10551;
inline constexpr int kExtensionTray3Name = 10552;
inline constexpr int kExtensionTray4Name = 10553;
inline constexpr int kExtensionTray5Name = 10554;
inline constexpr int kExtensionTray6Name = 10555;
inline constexpr int kExtensionTray7Name = 10556;
inline constexpr int kExtensionTray8Name = 10557;
inline constexpr int kExtensionTray9Name = 10558;
inline constexpr int kExtensionTray10Name = 10559;
inline constexpr int kExtensionTray11Name = 10560;
inline constexpr int kExtensionTray12Name = 10561;
inline constexpr int kExtensionTray13Name = 10562;
inline constexpr int kExtensionTray14Name = 10563;
inline constexpr int kExtensionTray15Name = 10564;
inline constexpr int kExtensionTray16Name = 10565;
inline constexpr int kExtensionTray17Name = 10566;
inline constexpr int kExtensionTray18Name = 10567;
inline constexpr int kExtensionTray19Name = 10568;
inline constexpr int kExtensionTray20Name = 10569;

// Custom Paper Size.
inline constexpr int kUseInches = 11002;
inline constexpr int kUseMillimeters = 11003;
// Groups interleave by number: the custom-paper ids 11008–11011 are followed by quick sets at
// 11012 and About at 11015. Check a new id against the whole header, not only its own group.
inline constexpr int kReplaceCustomPaper = 11008;
inline constexpr int kCustomPaperNameTaken = 11009;
inline constexpr int kTooManyCustomPapers = 11010;
inline constexpr int kCustomPaperProblem = 11011;
// The buttons 11026–11028 come straight after the tabs at 11023–11025, and kUntitled follows at
// 11029.
inline constexpr int kSaveButton = 11026;
inline constexpr int kRenameButton = 11027;
inline constexpr int kDeleteButton = 11028;
inline constexpr int kUntitled = 11029;

// Quick sets.
inline constexpr int kTooManyQuickSets = 11012;
inline constexpr int kDefaultQuickSetName = 11052;
inline constexpr int kReplaceQuickSet = 11053;
inline constexpr int kCannotReplaceQuickSet = 11054;
inline constexpr int kQuickSetsTitle = 11056;
inline constexpr int kQuickSetNamePrompt = 11057;
// These two quick-set ids sit far from the rest of the group, at 14130 and 14131.
inline constexpr int kQuickSetTypePrompt = 14130;
inline constexpr int kTwoSidedPrintingQuickSet = 14131;

// About.
inline constexpr int kVersionPrefix = 11015;
// kVersionSuffix, 11017, is among the ids at the end that load as nothing.
inline constexpr int kVersionNumber = 11016;

// Paper size dimensions.
inline constexpr int kDimensionsBy = 11020;
// The three dimension texts are consecutive, 11020 to 11022; 11019 is kSecondVersionLine.
inline constexpr int kDimensionsMillimetres = 11021;
inline constexpr int kDimensionsInches = 11022;

// The Paper page's tabs.
inline constexpr int kAllPagesTab = 11023;
inline constexpr int kFirstPageTab = 11024;
inline constexpr int kOtherPagesTab = 11025;

// Booklet printing.
inline constexpr int kBookletOff = 11032;
// For each of these sizes, Right = Left + 4: Letter 11033 → 11037, 11x17 11034 → 11038, A4 11035 →
// 11039, A3 11036 → 11040.
inline constexpr int kBookletLetterLeft = 11033;
inline constexpr int kBooklet11x17Left = 11034;
inline constexpr int kBookletA4Left = 11035;
inline constexpr int kBookletA3Left = 11036;
inline constexpr int kBookletLetterRight = 11037;
inline constexpr int kBooklet11x17Right = 11038;
inline constexpr int kBookletA4Right = 11039;
inline constexpr int kBookletA3Right = 11040;
// Legal is outside that run, with Right = Left + 1 (13524 → 13525), so the +4 step does not apply
// to it.
inline constexpr int kBookletLegalLeft = 13524;
inline constexpr int kBookletLegalRight = 13525;

// Page orders, and how many the printer offers.
inline constexpr int kRightThenDown = 11047;
// The four orders run from 11047 to 11050. kPageOrderCount comes directly after at 11051, so the
// run cannot grow without moving it.
inline constexpr int kDownThenRight = 11048;
inline constexpr int kLeftThenDown = 11049;
inline constexpr int kDownThenLeft = 11050;
inline constexpr int kPageOrderCount = 11051;

// Configure.
inline constexpr int kCommunicationError = 11058;
inline constexpr int kModelMismatchError = 11059;

// Watermarks.
inline constexpr int kNoWatermark = 11060;
// The styles are consecutive: regular 11061, bold 11062, italic 11063, bold italic 11064.
inline constexpr int kRegularStyle = 11061;
inline constexpr int kBoldStyle = 11062;
inline constexpr int kItalicStyle = 11063;
inline constexpr int kBoldItalicStyle = 11064;
// Gray, at 11067, stands apart from the other colours at 11083–11088.
inline constexpr int kGrayColour = 11067;
inline constexpr int kNumberSeparator = 11072;
// The watermarks go Confidential, Draft, Sample (11074–11076), but their sizes go Confidential,
// Sample, Draft (11078–11080). The offsets are therefore +4, +5 and +3, and no single offset maps
// a watermark to its size.
inline constexpr int kConfidentialWatermark = 11074;
inline constexpr int kDraftWatermark = 11075;
inline constexpr int kSampleWatermark = 11076;
inline constexpr int kNoWatermarkSize = 11077;
inline constexpr int kConfidentialSize = 11078;
inline constexpr int kSampleSize = 11079;
inline constexpr int kDraftSize = 11080;
inline constexpr int kWatermarkListFull = 11081;
// The six colours are consecutive, from red 11083 to magenta 11088.
inline constexpr int kRedColour = 11083;
inline constexpr int kYellowColour = 11084;
inline constexpr int kGreenColour = 11085;
inline constexpr int kCyanColour = 11086;
inline constexpr int kBlueColour = 11087;
inline constexpr int kMagentaColour = 11088;
// Nine shades run from 11089 to 11097, lightest to darkest, so shade k (counting from 0 at the
// lightest) is 11089 + k; medium, k = 4, is 11093.
inline constexpr int kLightestShade = 11089;
inline constexpr int kVeryLightShade = 11090;
inline constexpr int kLightShade = 11091;
inline constexpr int kMediumLightShade = 11092;
inline constexpr int kMediumShade = 11093;
inline constexpr int kMediumDarkShade = 11094;
inline constexpr int kDarkShade = 11095;
inline constexpr int kVeryDarkShade = 11096;
inline constexpr int kDarkestShade = 11097;

// Paper types.
inline constexpr int kAutoSelectType = 11101;
// The twelve types run from 11101 (automatic selection) to 11112. kUnspecifiedType is outside this
// run, at 11913.
inline constexpr int kPlainType = 11102;
inline constexpr int kPreprintedType = 11103;
inline constexpr int kLetterheadType = 11104;
inline constexpr int kTransparencyType = 11105;
inline constexpr int kPrepunchedType = 11106;
inline constexpr int kLabelsType = 11107;
inline constexpr int kBondType = 11108;
inline constexpr int kRecycledType = 11109;
inline constexpr int kColorType = 11110;
inline constexpr int kCardstockType = 11111;
inline constexpr int kRoughType = 11112;
inline constexpr int kUnspecifiedType = 11913;

// Accessories, output modes and bins.
inline constexpr int kStacker3000Name = 11148;
inline constexpr int kStaplerStacker3000Name = 11149;
// kNoAccessory, 11150, sits between the stacker names and the mailbox names.
inline constexpr int kNoAccessory = 11150;
inline constexpr int kMailbox5BinStaplerName = 11151;
inline constexpr int kMailbox7BinName = 11152;
inline constexpr int kMailbox8BinName = 11153;
inline constexpr int kMailboxMode = 11155;
inline constexpr int kCollatorMode = 11157;
inline constexpr int kStackerMode = 11158;
inline constexpr int kJobSeparatorMode = 11159;
inline constexpr int kInputTray2000Name = 11160;
inline constexpr int kInputTray2x500Name = 11161;
inline constexpr int kStackerBin = 11162;
inline constexpr int kCollatorBin = 11163;
inline constexpr int kJobSeparatorBin = 11164;
inline constexpr int kMailbox1Bin = 11167;
// The twelve bins run from 11167 to 11178, so bin n is kMailbox1Bin + n − 1. 11179 is
// kSilotrak33Name, so the run cannot grow in place.
inline constexpr int kMailbox2Bin = 11168;
inline constexpr int kMailbox3Bin = 11169;
inline constexpr int kMailbox4Bin = 11170;
inline constexpr int kMailbox5Bin = 11171;
inline constexpr int kMailbox6Bin = 11172;
inline constexpr int kMailbox7Bin = 11173;
inline constexpr int kMailbox8Bin = 11174;
inline constexpr int kMailbox9Bin = 11175;
inline constexpr int kMailbox10Bin = 11176;
inline constexpr int kMailbox11Bin = 11177;
inline constexpr int kMailbox12Bin = 11178;
inline constexpr int kSilotrak33Name = 11179;
inline constexpr int kSilotrak44Name = 11180;
inline constexpr int kSilotrak66Name = 11181;
inline constexpr int kSilotrak77Name = 11182;
inline constexpr int kBookletMakerVxn62Name = 11183;
inline constexpr int kBookletMakerBin = 11184;
inline constexpr int kHeapford2500Name = 11185;
inline constexpr int kZorvaStacker2000Name = 11186;
inline constexpr int kZorvaStacker3000Name = 11187;
inline constexpr int kLeftBinFaceDown = 11190;
// The bin names jump from 11190 to 11200–11202, and the option follows at 11203.
inline constexpr int kTopBinFaceDown = 11200;
inline constexpr int kLeftBinFaceUp = 11201;
inline constexpr int kStaplerBin = 11202;
inline constexpr int kOffsettingOption = 11203;

// Effects.
inline constexpr int kPrintDocumentOnLabel = 11617;

// Feature tips and notices.
inline constexpr int kTipCaption = 11901;
inline constexpr int kBestQualityTip = 11903;
inline constexpr int kCustomQualityTip = 11908;
inline constexpr int kInformationTitle = 11909;

// The driver core's DEVMODE and printer events.
inline constexpr int kInvalidDevMode = 12001;
// The DEVMODE messages are consecutive, 12001 to 12006; kUntitledDocument is apart, at 12111.
inline constexpr int kInvalidResolution = 12002;
inline constexpr int kPaperSizeNotSupported = 12003;
inline constexpr int kTrayNotInstalled = 12004;
inline constexpr int kDuplexNotInstalled = 12005;
inline constexpr int kCollationNotEnabled = 12006;
inline constexpr int kUntitledDocument = 12111;

// Resolutions.
inline constexpr int kRapidot1200Resolution = 12120;
// The four resolutions run from 12120 to 12123. The names at 12130–12132 are in the group that
// loads as nothing.
inline constexpr int kCrispa1200Resolution = 12121;
inline constexpr int k600DpiResolution = 12122;
inline constexpr int k300DpiResolution = 12123;

// Font DIMMs.
inline constexpr int kEnableFont = 13100;
// Enable and disable (13100, 13101) are mirrored by the suffixes (13102, 13103).
inline constexpr int kDisableFont = 13101;
inline constexpr int kEnabledSuffix = 13102;
inline constexpr int kDisabledSuffix = 13103;
inline constexpr int kDimmFilesTitle = 13104;
inline constexpr int kAllFontFilesFilter = 13105;
inline constexpr int kPfmFilesFilter = 13106;
inline constexpr int kQvdFilesFilter = 13107;
// No constant takes 13108, so the filters jump from 13107 to 13109.
inline constexpr int kPcmFilesFilter = 13109;
inline constexpr int kFontToolName = 13110;
inline constexpr int kFontToolMissing = 13111;
inline constexpr int kFontToolMissingTitle = 13112;
// DIMM n is kDimmFonts1 + n − 1, with 13200–13203 for DIMMs 1 to 4.
inline constexpr int kDimmFonts1 = 13200;
inline constexpr int kDimmFonts2 = 13201;
inline constexpr int kDimmFonts3 = 13202;
inline constexpr int kDimmFonts4 = 13203;

// PostScript.
inline constexpr int kType42Name = 13501;
inline constexpr int kBitmapsName = 13502;
inline constexpr int kOutlinesName = 13503;
// The three substitutions are consecutive, 13504 to 13506; 13507 is unassigned and kFasterName is
// 13508.
inline constexpr int kThisPrinterSubstitution = 13504;
inline constexpr int kNoSubstitution = 13505;
inline constexpr int kLevel2Substitution = 13506;
inline constexpr int kFasterName = 13508;
inline constexpr int kPortableName = 13509;

// Confirmations.
inline constexpr int kDeleteQuestion = 13600;
inline constexpr int kWarningTitle = 13601;
// A name or text typed with characters the settings cannot keep.
inline constexpr int kTextNotKept = 13603;

// The sample family's names, which its resource library carries beside the
// module's table: its trays and bins.
inline constexpr int kTray1Name = 1301;
// Tray n is 1300 + n for trays 1 to 4, the envelope feeder follows at 1305, and the automatic
// source is apart at 1319.
inline constexpr int kTray2Name = 1302;
inline constexpr int kTray3Name = 1303;
inline constexpr int kTray4Name = 1304;
inline constexpr int kEnvelopeFeederName = 1305;
inline constexpr int kAutomaticSourceName = 1319;
// The two bins are consecutive, 1401 and 1402.
inline constexpr int kTopBinName = 1401;
inline constexpr int kRearBinName = 1402;
// The sample family's papers, whose names the library does not carry: they
// load as nothing.
inline constexpr int kLetterPaperName = 1201;
// These three paper ids are not a run, so none can be reached from another by offset.
inline constexpr int kLegalPaperName = 1206;
inline constexpr int kA4PaperName = 1223;

// Named by the pages but carried by no text of the table: they load as nothing.
inline constexpr int kBuiltInPaperName = 11007;
inline constexpr int kLayoutResetWarning = 11014;
inline constexpr int kVersionSuffix = 11017;
inline constexpr int kSecondVersionLine = 11019;
inline constexpr int kThirdTabLabel = 11098;
inline constexpr int kDisabledWithoutTip = 11902;
inline constexpr int kResolution4Name = 12130;
inline constexpr int kResolution5Name = 12131;
inline constexpr int kResolution6Name = 12132;
inline constexpr int kNoneWatermarkRefused = 13602;
inline constexpr int kSheetTitleSuffix = 13620;
// The booklet choices are numbered 13, 14, 11, 12 in id order, so choice number and id do not rise
// together.
inline constexpr int kBookletChoice13Name = 13623;
inline constexpr int kBookletChoice14Name = 13624;
inline constexpr int kBookletChoice11Name = 13625;
inline constexpr int kBookletChoice12Name = 13626;
// The four duplex accessory names are consecutive, 14001 to 14004.
inline constexpr int kDuplexAccessory1Name = 14001;
inline constexpr int kDuplexAccessory2Name = 14002;
inline constexpr int kDuplexAccessory3Name = 14003;
inline constexpr int kDuplexAccessory4Name = 14004;
// Library update texts take 14110–14112. The automatic update and agent texts follow at
// 14113–14115, then last updated at 14116.
inline constexpr int kLibraryUpdated = 14110;
inline constexpr int kLibraryUpdateFailed = 14111;
inline constexpr int kLibraryUpdateError = 14112;
inline constexpr int kAutomaticUpdate = 14113;
inline constexpr int kAgentUpdateFailed = 14114;
inline constexpr int kAgentUpdateError = 14115;
inline constexpr int kLastUpdated = 14116;
// The three update kinds are consecutive: unknown 14117, user 14118, admin 14119.
inline constexpr int kUpdateKindUnknown = 14117;
inline constexpr int kUpdateKindUser = 14118;
inline constexpr int kUpdateKindAdmin = 14119;

}  // namespace StringIds
