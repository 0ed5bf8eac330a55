// DialogIds: the ids of the module's dialog templates, by name. The
// templates (resources/DialogTemplates.cpp) are made under these ids and the
// pages and dialogs (ui/) load them by the same names; nowhere else is a
// dialog id written as a number.
#pragma once

namespace DialogIds {

// The pages of the document sheet.
inline constexpr int kBasicsPage = 1000;
inline constexpr int kPaperPage = 2000;
inline constexpr int kFinishingPage = 3000;
inline constexpr int kDestinationPage = 4000;
inline constexpr int kEffectsPage = 6000;
inline constexpr int kPostScriptPage = 6500;
// The pages of the device sheet.
inline constexpr int kConfigurePage = 7000;
inline constexpr int kFormsPage = 12000;
// The page of image options a debugging build adds.
inline constexpr int kDebugPage = 10000;

// The dialogs the pages open.
inline constexpr int kStaplingOptionsDialog = 3500;
inline constexpr int kWatermarkDetailsDialog = 5000;
inline constexpr int kAdvancedPostScriptDialog = 6700;
inline constexpr int kFontDimmsDialog = 7100;
inline constexpr int kAddFontDimmDialog = 7200;
inline constexpr int kFontErrorsDialog = 7300;
inline constexpr int kMoreConfigurationDialog = 7500;
inline constexpr int kCustomPaperDialog = 8000;
inline constexpr int kPrintQualityDetailsDialog = 9000;
inline constexpr int kGetStringDialog = 11511;
inline constexpr int kAboutDialog = 11520;
inline constexpr int kSourceNoticeDialog = 11535;
// Manual two-sided printing's instructions, also the single page of the
// driver core's prompt modes.
inline constexpr int kManualDuplexDialog = 11545;
// The notice a job shows on the printer's side while it prints: a timed
// dialog of the resource module with five texts.
inline constexpr int kJobNoticeDialog = 11540;

// The single-page modes of a sheet (given in place of a start page): the
// prompt page of manual two-sided printing, which the document events open,
// and its second form. The UI provider fills the one page with
// kManualDuplexDialog.
inline constexpr int kPromptPageMode = 30874;
inline constexpr int kSecondPromptPageMode = 30875;

}  // namespace DialogIds
