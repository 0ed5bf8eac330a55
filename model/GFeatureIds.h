// GFeatureIds: the feature ids of the device and settings model, by name.
// A feature id names one setting or group of the model; pages, rules,
// handlers, codecs, filters and generators find settings by it. This is
// the one table of them: code names an id only through this header. The
// ids are ints with static storage, so an attribute constructor can take
// the address of one (GValueAttribute(value, &GFeatureIds::kPaperSize)).
#pragma once

#include <cstdint>

namespace GFeatureIds {

inline constexpr int32_t kUIProviders = 63;
inline constexpr int32_t kAddOnList = 64;
inline constexpr int32_t kDeviceEntry = 76;
inline constexpr int32_t kExtensionTray = 82;
inline constexpr int32_t kSourceMappingList = 84;
inline constexpr int32_t kPdlTrayMap = 85;
inline constexpr int32_t kPaperHandlingDevices = 90;
inline constexpr int32_t kExtensionBin = 91;
inline constexpr int32_t kPjlBinMap = 93;
inline constexpr int32_t kGeneratorPeripheral = 101;
inline constexpr int32_t kPjlPeripheral = 106;
inline constexpr int32_t kPrinterCapabilityGroup = 112;
inline constexpr int32_t kPrinterCapabilities = 135;
inline constexpr int32_t kGeneratorCapabilities = 136;
inline constexpr int32_t kDuplexUnitPaperSizes = 188;
inline constexpr int32_t kPrinterMediaPool = 189;
inline constexpr int32_t kCustomMedia = 190;
inline constexpr int32_t kPaperMappingList = 191;
inline constexpr int32_t kPaperList = 192;
inline constexpr int32_t kMediaTypeTrayMap = 193;
inline constexpr int32_t kDeviceCapabilityMappings = 194;
inline constexpr int32_t kEmulatedMarginsMediaPool = 195;
inline constexpr int32_t kMediaTypeCodes = 196;
inline constexpr int32_t kIncludeTypesInSourceList = 197;
inline constexpr int32_t kPeripheralConfiguration = 198;
inline constexpr int32_t kCopiesRange = 199;
inline constexpr int32_t kDiscoveredMemory = 201;
inline constexpr int32_t kDriverWorkSpaceSetting = 202;
inline constexpr int32_t kDuplexRange = 203;
inline constexpr int32_t kDiscoveredDuplexUnit = 204;
inline constexpr int32_t kSupportedOrientations = 205;
inline constexpr int32_t kResolutionList = 206;
// The colour-control settings that take the place of 295 on the side
// QVTintwright (304) names (9: sheets after the first, 10: the first).
inline constexpr int32_t kTintwrightSideSettings = 208;
inline constexpr int32_t kOutputAccessoryMode = 213;
// Model: the printer picture stands raised (on an input accessory).
inline constexpr int32_t kPictureRaised = 238;
inline constexpr int32_t kPresetZepChoice = 218;
inline constexpr int32_t kPresetKivChoice = 219;
inline constexpr int32_t kPresetTTAsBitmapSetting = 220;
inline constexpr int32_t kPresetPatternScalingChoice = 221;
inline constexpr int32_t kPresetResolution = 222;
inline constexpr int32_t kPresetXResolution = 223;
inline constexpr int32_t kPresetYResolution = 224;
inline constexpr int32_t kPresetBitsPerPixel = 225;
inline constexpr int32_t kDiscoveredHardDisk = 226;
inline constexpr int32_t kTintwrightShifted = 227;
inline constexpr int32_t kAutoConfiguration = 228;
inline constexpr int32_t kDiscoveredModelName = 229;
inline constexpr int32_t kSupportedModelNames = 230;
inline constexpr int32_t kDiscoveredPlurexMode = 231;
inline constexpr int32_t kPaperHandlingDeviceIndexRange = 232;
inline constexpr int32_t kInputTrayIndexRange = 233;
inline constexpr int32_t kOutputBinIndexRange = 234;
inline constexpr int32_t kDiskStorageIndexRange = 236;
inline constexpr int32_t kPrinterHardDisk = 239;
inline constexpr int32_t kCustomPJLCommands = 240;
inline constexpr int32_t kPresetRasterizationChoice = 242;
inline constexpr int32_t kPeripheralState = 243;
inline constexpr int32_t kGraphicsState = 244;
inline constexpr int32_t kManualDuplex = 245;
inline constexpr int32_t kJobSettings = 246;
inline constexpr int32_t kPrinterCopies = 247;
inline constexpr int32_t kOutputBin = 248;
inline constexpr int32_t kResolution = 249;
inline constexpr int32_t kZepChoice = 250;
inline constexpr int32_t kKivChoice = 251;
inline constexpr int32_t kSparetone = 252;
inline constexpr int32_t kDuplex = 253;
inline constexpr int32_t kRasterizationChoice = 255;
inline constexpr int32_t kPageState = 256;
inline constexpr int32_t kPageCopies = 257;
inline constexpr int32_t kInputBin = 258;
inline constexpr int32_t kPageMedia = 259;
inline constexpr int32_t kPaperSize = 260;
inline constexpr int32_t kMediaType = 261;
inline constexpr int32_t kMediaTypeRest = 262;
inline constexpr int32_t kInputBinRest = 263;
inline constexpr int32_t kUseDiffFirstPageChoice = 264;
inline constexpr int32_t kOrientation = 265;
inline constexpr int32_t kNUpChoice = 266;
inline constexpr int32_t kNUpBordersChoice = 267;
inline constexpr int32_t kNUpPageOrderChoice = 268;
inline constexpr int32_t kScaleChoice = 269;
inline constexpr int32_t kFitToOtherSizeChoice = 270;
inline constexpr int32_t kScalePageChoice = 271;
inline constexpr int32_t kTargetSizeChoice = 272;
inline constexpr int32_t kTray1Mode = 274;
inline constexpr int32_t kEnvFeeder = 275;
inline constexpr int32_t kCustomPaperList = 276;
inline constexpr int32_t kPatternScalingChoice = 277;
inline constexpr int32_t kStaplerChoice = 278;
inline constexpr int32_t kBookletPrintingChoice = 279;
inline constexpr int32_t kBookletTargetSize = 280;
inline constexpr int32_t kHoldJobName = 282;
inline constexpr int32_t kUIState = 283;
inline constexpr int32_t kHoldPin = 284;
// 0 unset (the user's locale decides), 1 inches, 2 millimetres.
inline constexpr int32_t kMeasurementSystem = 285;
inline constexpr int32_t kJobRetentionModeChoice = 287;
inline constexpr int32_t kBookletSheetOrder = 288;
inline constexpr int32_t kStapling = 289;
inline constexpr int32_t kPrivateStore = 290;
inline constexpr int32_t kCopies = 291;
inline constexpr int32_t kCollate = 292;
inline constexpr int32_t kTTAsBitmapSetting = 293;
inline constexpr int32_t kColorMode = 294;
inline constexpr int32_t kTintwrightColorSettings = 295;
inline constexpr int32_t kPrintColorAsGray = 296;
inline constexpr int32_t kXLRenderMode = 297;
inline constexpr int32_t kIcmEnable = 298;
inline constexpr int32_t kQVTintwright = 304;
inline constexpr int32_t kAutoConfigure = 306;
inline constexpr int32_t kDriverWorkSpace = 307;
inline constexpr int32_t kDuplexUnit = 308;
inline constexpr int32_t kCollationUnit = 310;
inline constexpr int32_t kStaplerInstalled = 311;
inline constexpr int32_t kAutoConfigurationState = 313;
inline constexpr int32_t kDiscoveredBinNames = 314;
inline constexpr int32_t kOptionalPaperSources = 315;
inline constexpr int32_t kAccessoryOutputBins = 316;
inline constexpr int32_t kFontDimmsInstalled = 317;
inline constexpr int32_t kPaperSourceOption = 318;
inline constexpr int32_t kXResolution = 323;
inline constexpr int32_t kYResolution = 324;
inline constexpr int32_t kBitsPerPixel = 325;
inline constexpr int32_t kPrintQualityPresetBest = 326;
inline constexpr int32_t kPrintQualityPresetFast = 327;
inline constexpr int32_t kNUpLayout = 329;
inline constexpr int32_t kDitherMatrixList = 330;
inline constexpr int32_t kCustomSizeMargins = 331;
inline constexpr int32_t kCustomSizeMarginLeft = 332;
inline constexpr int32_t kCustomSizeMarginTop = 333;
inline constexpr int32_t kCustomSizeMarginRight = 334;
inline constexpr int32_t kCustomSizeMarginBottom = 335;
inline constexpr int32_t kColorDevice = 339;
inline constexpr int32_t kIcmMethod = 350;
inline constexpr int32_t kIcmIntent = 351;
inline constexpr int32_t kDeviceModelRoot = 353;
inline constexpr int32_t kDriverConfiguration = 359;
inline constexpr int32_t kSettingsRoot = 360;
inline constexpr int32_t kDocumentSettings = 362;
inline constexpr int32_t kPageSettings = 363;
inline constexpr int32_t kDocumentSettings2 = 364;
inline constexpr int32_t kInstallableOptions = 365;
inline constexpr int32_t kDriverPreferences = 366;
inline constexpr int32_t kExtensionSettingsGroup = 367;
inline constexpr int32_t kExtensionRegistryGroup = 368;
inline constexpr int32_t kModelList = 369;
inline constexpr int32_t kModelListEntry = 370;
inline constexpr int32_t kPdlLanguageName = 373;
inline constexpr int32_t kHelpFileName = 374;
inline constexpr int32_t kModelEntryList = 375;
inline constexpr int32_t kModelEntryName = 376;
inline constexpr int32_t kWatermarkPool = 378;
inline constexpr int32_t kWatermarks = 379;
inline constexpr int32_t kWatermarkEntry = 380;
inline constexpr int32_t kWatermarkSource = 381;
inline constexpr int32_t kWMFirstPageOnly = 382;
inline constexpr int32_t kSelectedWatermark = 383;
inline constexpr int32_t kWatermarkName = 384;
inline constexpr int32_t kWatermarkText = 385;
inline constexpr int32_t kWMFont = 386;
inline constexpr int32_t kWMFontCharSet = 387;
inline constexpr int32_t kWMFontStyle = 388;
inline constexpr int32_t kWMIgnoredValue = 389;  // a watermark record member read and without effect
inline constexpr int32_t kWMFontSize = 390;
inline constexpr int32_t kWMFontWidth = 392;
inline constexpr int32_t kWMFontEscapement = 393;
inline constexpr int32_t kWMCustomAngle = 394;
inline constexpr int32_t kWMExtraValueFirst = 396;  // two watermark record members kept with the
inline constexpr int32_t kWMExtraValueSecond = 397;  // drawing record, not used for drawing
inline constexpr int32_t kWMRed = 398;
inline constexpr int32_t kWMGreen = 399;
inline constexpr int32_t kWMBlue = 400;
inline constexpr int32_t kResourceModuleName = 401;
inline constexpr int32_t kPresetBackSidePrinting = 402;  // a quality preset's back-side printing
inline constexpr int32_t kWMShadeLevel = 403;
inline constexpr int32_t kPresetPclPrintQuality = 404;  // a quality preset's kPclPrintQuality
inline constexpr int32_t kQualitySetting405 = 405;  // the quality preset the PCL XL render mode follows
inline constexpr int32_t kSpoolSettingsRecord = 406;
inline constexpr int32_t kSpoolCompanionFilePath = 407;
inline constexpr int32_t kSpoolInstanceHandle = 408;
inline constexpr int32_t kPresetQualityChoice = 409;  // a quality preset's kQualitySetting405
inline constexpr int32_t kPrintColorAsGrayOptions = 410;
inline constexpr int32_t kDeviceFontLists = 414;
// The font lists of the mass-storage font devices, one per device.
inline constexpr int32_t kROMAddOnFonts1List = 416;
inline constexpr int32_t kROMAddOnFonts2List = 417;
inline constexpr int32_t kFlashFonts1List = 418;
inline constexpr int32_t kFlashFonts2List = 419;
inline constexpr int32_t kDiskFonts1List = 420;
inline constexpr int32_t kDiskFonts2List = 421;
inline constexpr int32_t kDIMMFonts1List = 422;
inline constexpr int32_t kDIMMFonts2List = 423;
inline constexpr int32_t kDIMMFonts3List = 428;
inline constexpr int32_t kDIMMFonts4List = 429;
inline constexpr int32_t kAccountingValue = 434;
inline constexpr int32_t kAlternativeUserName = 440;
inline constexpr int32_t kJobRetentionAvailable = 441;
inline constexpr int32_t kEdgeToEdge = 442;
inline constexpr int32_t kPresetEdgeToEdge = 443;
inline constexpr int32_t kEdgeToEdgeCapability = 444;
inline constexpr int32_t kProtectedFontFilePart = 445;
inline constexpr int32_t kIgnoreCollationChoice = 451;
inline constexpr int32_t kFormToTrayDatabase = 510;
inline constexpr int32_t kFormToTraySelectedTray = 511;  // the tray the NT Forms page shows
inline constexpr int32_t kProductText1 = 515;
inline constexpr int32_t kProductText2 = 516;
inline constexpr int32_t kProductText3 = 517;
inline constexpr int32_t kMonoChromeChoice = 518;
inline constexpr int32_t kJobRetention = 520;
inline constexpr int32_t kHalftoneCodes = 533;
inline constexpr int32_t kColorMapCodes = 537;
inline constexpr int32_t kNeutralGraysCodes = 543;
inline constexpr int32_t kEdgeControlCodes = 545;
inline constexpr int32_t kSRGBCodes = 552;
inline constexpr int32_t kXLLanguageString = 560;
inline constexpr int32_t kXLProtocolClass = 561;
inline constexpr int32_t kXLProtocolRevision = 562;
inline constexpr int32_t kPjlJobCommands = 579;
inline constexpr int32_t kQualitySetting582 = 582;  // halftone mode (1: the printer's own screen)
inline constexpr int32_t kQualitySetting583 = 583;  // halftone frequency, tenths
inline constexpr int32_t kQualitySetting584 = 584;  // halftone angle, tenths of a degree
inline constexpr int32_t kTextAsBlack = 585;
inline constexpr int32_t kPresetHalftoneMode = 586;  // a quality preset's kQualitySetting582
inline constexpr int32_t kPresetHalftoneFrequency = 587;  // a quality preset's kQualitySetting583
inline constexpr int32_t kPresetHalftoneAngle = 588;  // a quality preset's kQualitySetting584
inline constexpr int32_t kPresetTextAsBlack = 589;
// The PostScript generator's job and page settings.
inline constexpr int32_t kTrueTypeDownloadChoice = 570;
inline constexpr int32_t kSecondFontChoice = 571;
inline constexpr int32_t kPsLevel2Fonts = 572;
inline constexpr int32_t kPsBinaryTransferOff = 574;     // 0: tagged binary transfer
inline constexpr int32_t kPsMirror = 575;
inline constexpr int32_t kPsNegative = 576;
inline constexpr int32_t kPsLeadingControlD = 577;
inline constexpr int32_t kPsTrailingControlD = 578;
inline constexpr int32_t kPsAscii85 = 580;
inline constexpr int32_t kPsErrorHandler = 581;
inline constexpr int32_t kPsReportAsPsDriver = 594;     // debugging only, never shown
inline constexpr int32_t kPsReturnPassThrough = 595;   // debugging only, never shown
inline constexpr int32_t kDocumentCount = 600;       // the job's document count; the PostScript generator takes 0 as a job of its own
inline constexpr int32_t kPsSetupText1 = 605;            // mapped through string list 607
inline constexpr int32_t kPsSetupText1Strings = 607;
inline constexpr int32_t kPsSetupText2 = 608;            // mapped through string list 609
inline constexpr int32_t kPsSetupText2Strings = 609;
inline constexpr int32_t kPsKeepPortrait = 954;
inline constexpr int32_t kPresetCondition = 593;
inline constexpr int32_t kJobTimeStampTemplate = 596;
inline constexpr int32_t kBinderChoice = 612;
inline constexpr int32_t kBinderUnit = 613;
inline constexpr int32_t kMediaNameIndexRange = 700;
inline constexpr int32_t kDiscoveredMediaNames = 701;
inline constexpr int32_t kCleaning = 703;
inline constexpr int32_t kPresetCleaning = 705;
inline constexpr int32_t kPageOrder = 710;
inline constexpr int32_t kQVEmulateSTMargins = 711;
inline constexpr int32_t kQVSymmetricalMargins = 713;
inline constexpr int32_t kDisplayMessageText = 800;
inline constexpr int32_t kDisplayMessageKind = 801;
inline constexpr int32_t kPclPrintQuality = 900;
inline constexpr int32_t kPrintQuality = 901;
inline constexpr int32_t kPrintQualityMode = 902;
inline constexpr int32_t kQualityModeTable = 903;
inline constexpr int32_t kStraightPaperPath = 905;
inline constexpr int32_t kQualitySetting910 = 910;  // dither choice for 8-bit rendering
inline constexpr int32_t kQualitySetting911 = 911;  // dither choice for 16-bit rendering
inline constexpr int32_t kPresetDitherChoice16Bit = 912;  // a quality preset's kQualitySetting911
inline constexpr int32_t kPresetDitherChoice8Bit = 913;  // a quality preset's kQualitySetting910
inline constexpr int32_t kScaleFromLargePaper = 915;
inline constexpr int32_t kScannerChoice = 918;
inline constexpr int32_t kBackCoverChoice = 920;
inline constexpr int32_t kBackCoverTrayChoice = 921;
inline constexpr int32_t kMediaTypesInSourceList = 922;
inline constexpr int32_t kSourceListChoice = 923;
inline constexpr int32_t kWMDefaultShade = 924;
inline constexpr int32_t kMemory = 925;
inline constexpr int32_t kSourceNoticeEnabled = 926;
inline constexpr int32_t kBundles = 927;
inline constexpr int32_t kOrientationFlipRule = 929;
inline constexpr int32_t kTray1Temp2 = 931;
inline constexpr int32_t kDownloadOverheadKB = 932;
inline constexpr int32_t kDevmodeCodecMode = 940;
inline constexpr int32_t kPrinterDataOptions = 950;
inline constexpr int32_t kPjlBitsPerPixel = 955;
inline constexpr int32_t kProductModelNumber = 956;
inline constexpr int32_t kTrueTypeAsBitmap = 958;
inline constexpr int32_t kMarginTable = 959;
inline constexpr int32_t kBackCoverMediaTypeSetting = 973;
inline constexpr int32_t kTray1 = 974;
inline constexpr int32_t kPjlJobUserName = 975;
inline constexpr int32_t kPrintRate = 976;
// The tray whose absence selects the second pair of custom-size limits.
inline constexpr int32_t kCustomSizeLimitTray = 977;
inline constexpr int32_t kTray1Capacity = 980;
inline constexpr int32_t kAccessoryFlag981 = 981;  // an output accessory's flag the duplex page reads
inline constexpr int32_t kStaplingMode = 982;
inline constexpr int32_t kQVAutoDuplexScaling = 983;
inline constexpr int32_t kDEKVersion2 = 984;
inline constexpr int32_t kExtensionPjlLines = 985;
inline constexpr int32_t kExtensionPdlData = 986;
inline constexpr int32_t kRegisteredExtensions = 987;
inline constexpr int32_t kExtensionVendor = 988;
inline constexpr int32_t kExtensionId = 989;
inline constexpr int32_t kExtensionVersion = 990;
inline constexpr int32_t kExtensionUIModuleName = 991;  // the extension's UI module, in the driver directory
inline constexpr int32_t kExtensionModuleName = 992;
inline constexpr int32_t kExtensionSupport = 993;
inline constexpr int32_t kExtensionNote = 994;
inline constexpr int32_t kExtensionIndex = 995;
inline constexpr int32_t kExtensionFlags = 996;
inline constexpr int32_t kExtensionSettingsList = 997;
inline constexpr int32_t kExtensionSettingsText = 998;
inline constexpr int32_t kJobAccountingField3 = 999;
inline constexpr int32_t kJobAccountingField2 = 1000;
inline constexpr int32_t kDeviceDitherAvailable = 1005;
inline constexpr int32_t kNoClosingUel = 1006;
inline constexpr int32_t kJobCommentText = 1007;
inline constexpr int32_t kSecondJobCommentText = 1008;
inline constexpr int32_t kTurboMode = 1009;
inline constexpr int32_t kDriverDecidesSheet = 1010;
// The same setting as the manual-duplex filter reads it: whether the user is
// prompted to turn the sheets (0 for a one-page document).
inline constexpr int32_t kManualDuplexPrompt = kDriverDecidesSheet;
inline constexpr int32_t kDiscoveredScanner = 1011;
inline constexpr int32_t kPortKind = 1012;  // 1 local port, 3 otherwise; the PCL XL render-mode rules read it
inline constexpr int32_t kUsageLineSwitch = 1021;
inline constexpr int32_t kUsageText = 1022;
inline constexpr int32_t kQualityOverride1023 = 1023;  // model: quality preset 1 keeps render mode 0
inline constexpr int32_t kGrayPrintRate = 1024;
inline constexpr int32_t kAgentUpdate = 1025;
inline constexpr int32_t kDisplayCharMap = 1026;
inline constexpr int32_t kUserNameByMap = 1027;
inline constexpr int32_t kPhotoPaper = 1029;
inline constexpr int32_t kPlanesInUseFlag = 1030;
inline constexpr int32_t kJobName = 1031;
inline constexpr int32_t kLocalJobStorage = 1033;
inline constexpr int32_t kUserNameSource = 1034;
inline constexpr int32_t kJobNameSource = 1035;
inline constexpr int32_t kJobUserName = 1036;
inline constexpr int32_t kConfigurationLibrary = 1100;
inline constexpr int32_t kChangeList = 1101;
inline constexpr int32_t kLockedFeatures = 1102;
inline constexpr int32_t kPaperChangedMarker = 1111;
inline constexpr int32_t kWatermarkBuiltIn = 1112;
inline constexpr int32_t kSourceOrder = 1114;
inline constexpr int32_t kReverseDuplexFlag = 1116;
inline constexpr int32_t kBidiUpdateAvailable = 1117;
inline constexpr int32_t kLastPageTitle = 1118;
inline constexpr int32_t kDeviceInfoRequest = 1121;
inline constexpr int32_t kModelVariantSwitch = 1122;
inline constexpr int32_t kManualDuplexPending = 1123;
inline constexpr int32_t kQuickSetValue = 1124;
inline constexpr int32_t kWatermarkOrigin = 1125;
inline constexpr int32_t kNoFinishing = 1127;
inline constexpr int32_t kPrintOnBackSide = 1128;
inline constexpr int32_t kTextEscapeCheck = 1130;
inline constexpr int32_t kJobAccountingField5 = 1131;
inline constexpr int32_t kMediaTypesNotAllowed = 1132;
inline constexpr int32_t kDryTime = 1133;
inline constexpr int32_t kImageShift = 1202;
inline constexpr int32_t kTransparencyInterleave = 1204;
inline constexpr int32_t kOptionModelToMatch = 1206;
inline constexpr int32_t kOptionTargetId = 1207;
inline constexpr int32_t kDeviceOptions = 1208;
// 1: the Paper page hides (rather than disables) what its other tabs lack.
inline constexpr int32_t kTabbedPaperLayout = 1211;
inline constexpr int32_t kJobStorageId = 1213;
inline constexpr int32_t kJobStorageOn = 1214;
inline constexpr int32_t kCustomPaperWidth = 1260;
inline constexpr int32_t kCustomPaperLength = 1261;
// The name of a quick set's custom paper size.
inline constexpr int32_t kQuickSetCustomPaperName = 0x40000018;
// The custom size over which a stored custom size is read.
inline constexpr int32_t kCustomSizeTemplate = 0x40000019;
// The medium of a custom paper size, made by the UI session in its UI state.
inline constexpr int32_t kCustomPaperMedium = 0x40000017;
// The Paper page's selected tab, in the UI state: 0 all or the first pages,
// 1 the other pages, 2 the third tab.
inline constexpr int32_t kPaperPageTab = 0x40000054;
// The shared pool of quick sets, stored as "QuicksetPool".
inline constexpr int32_t kQuickSetPool = 0x4000005C;
// The printer languages a printer of the family can be switched to: one
// generator each, kept in the printer configuration.
inline constexpr int32_t kPdlPersonalities = 0x4000005D;

// Finishing, layout and quality settings the pages and their rules read.
inline constexpr int32_t kPrintQualityPresetCustom = 328;
inline constexpr int32_t kJobRetentionNeedsDisk = 519;
inline constexpr int32_t kRenderingModeOption = 566;   // model: the rendering-mode group is offered
inline constexpr int32_t kTTBitmapOption = 567;        // model: the TrueType-as-bitmaps group is offered
inline constexpr int32_t kHalftoneFrequencyRange = 590;
inline constexpr int32_t kHalftoneAngleRange = 591;
inline constexpr int32_t kKivOption = 610;             // model: the Kiv switch is offered
inline constexpr int32_t kPJLJobCommandsNeeded = 611;  // model
inline constexpr int32_t kBookletList = 909;           // model: booklet items per paper size
inline constexpr int32_t kDiffFirstTabMode = 919;
inline constexpr int32_t kWatermarkEditable = 1126;

// The print-side instance's job and page settings.
inline constexpr int32_t kTargetMedia = 273;
inline constexpr int32_t kBookletMedia = 281;
inline constexpr int32_t kFirstCapabilityOptionBits = 113;  // bit 1: the first capability option
inline constexpr int32_t kSecondCapabilityOptionBits = 120;  // bit 9: the second capability option
inline constexpr int32_t kPassThroughCapability = 565;
inline constexpr int32_t kPassThroughSetting = 601;
inline constexpr int32_t kGrayConversionData = 970;
inline constexpr int32_t kGrayWeights = 971;
inline constexpr int32_t kGrayTables = 972;
inline constexpr int32_t kDefaultJobName = 1032;
inline constexpr int32_t kPassThroughMode = 1115;
inline constexpr int32_t kLetterheadDuplex = 1212;
// The PJL temperature lines: a map from a value to its text (906) keyed by
// 907, and a map from a value to PJL variable names (930) keyed by 931.
inline constexpr int32_t kCopyQualifierList = 906;
inline constexpr int32_t kCopyQualifierIndex = 907;
inline constexpr int32_t kTray1Temp = 930;
// Edge-to-edge margins in 1/10000 inch.
inline constexpr int32_t kEdgeToEdgeMarginX = 501;
inline constexpr int32_t kEdgeToEdgeMarginY = 502;

// The watermark editor's range of font sizes (model).
inline constexpr int32_t kWMFontSizeRange = 391;

// The Effects and Configure pages' own settings and model limits.
inline constexpr int32_t kScaleRange = 200;               // model: % of normal size
inline constexpr int32_t kTrayPaperLists = 978;           // model: the papers each tray takes, by tray id
inline constexpr int32_t kBundleList = 1120;              // named snapshots of the printer's options
inline constexpr int32_t kDwsWithoutDisk = 336;           // driver work space without a hard disk
inline constexpr int32_t kDwsWithDisk = 337;              // and with one
inline constexpr int32_t kHardDiskCollation = 855;        // the hard disk collates
inline constexpr int32_t kAutoJobRetention = 928;         // a new disk turns job retention on
inline constexpr int32_t kFontDimmSupport = 237;          // model
inline constexpr int32_t kFontDimmOption = 568;           // model: the Fonts group is shown

// The quick sets: the model's own quick sets (431) with the string id of
// each one's name (432).
inline constexpr int32_t kModelQuickSetList = 431;
inline constexpr int32_t kModelQuickSetName = 432;
// Whether a name typed into the quick-set box is not saved yet (a logged
// change of the settings, beside the name in 376).
inline constexpr int32_t kQuickSetTypedNotSaved = 377;
// The administrator's default quick set's name.
inline constexpr int32_t kAdminDefaultQuickSetName = 1003;
// The output bin a quick set takes when it names none.
inline constexpr int32_t kDefaultOutputBinChoice = 1004;

// The clips the graphics state and the n-up filter make.
inline constexpr int32_t kClip = 177;
// The printer's own font list the PostScript generator keeps to.
inline constexpr int32_t kPrinterFontList = 424;
// Model: the printer offers the PostScript page.
inline constexpr int32_t kPostScriptPageEnabled = 592;
// The print-quality presets' second label and the pair compared only.
inline constexpr int32_t kQualityPreset2Label = 550;
inline constexpr int32_t kComparedQualitySetting = 702;  // compared with a quality preset, never copied
inline constexpr int32_t kPresetComparedQualitySetting = 704;  // a quality preset's kComparedQualitySetting

// The pages' own values in the UI state.
inline constexpr int32_t kWatermarkNoSystemSave = 0x40000049;
inline constexpr int32_t kStaplingRuleValue = 0x4000005A;
inline constexpr int32_t kWatermarkNewTipAvailability = 0x4000005E;
inline constexpr int32_t kWatermarkNewTipReason = 0x4000005F;
inline constexpr int32_t kWatermarkEditAvailability = 0x400000E2;
inline constexpr int32_t kConfigureTipAvailability = 0x400000F9;
inline constexpr int32_t kConfigureTipReason = 0x400000FA;
// The keys (low and high half) under which the UI state holds the pages'
// shared states: the quick sets' and the watermark editor's.
inline constexpr int32_t kQuickSetStateKeyLow = 0x4000006A;
inline constexpr int32_t kQuickSetStateKeyHigh = 0x4000006B;
inline constexpr int32_t kWatermarkEditStateKeyLow = 0x4000006E;
inline constexpr int32_t kWatermarkEditStateKeyHigh = 0x4000006D;

}  // namespace GFeatureIds
