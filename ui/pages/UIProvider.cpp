/*
 * Builds the printer driver's property-sheet pages and copies a discovered printer configuration
 * into the installable-options settings. UIInitialize counts the pages the sheet needs, loads the
 * UI resource library and creates one GUISession, stored in the record's providerData. It then
 * fills the page array in a fixed order through PageBuilder, where each page gets wrappers that
 * join control tables to accessors over that session. UIDestroy undoes this in reverse: it deletes
 * the page objects, then the session, then frees the library. The prompt modes take a separate
 * path that fills a single instruction page. UIConfigToSettings works on its own, reading the
 * auto-configuration result under the printer's configuration.
 */
#include "ui/pages/UIProvider.h"

#include <new>

#include "driver/GDriverInstance.h"
#include "driver/GUIServices.h"
#include "driver/osfactry.h"
#include "model/GAttributeComposite.h"
#include "model/GBin.h"
#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GPaperHandlingDevice.h"
#include "model/GPeripheral.h"
#include "model/GRangeAttribute.h"
#include "model/GResourceMapping.h"
#include "model/GResourceMappingList.h"
#include "model/GSettingQuery.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "resources/ControlIds.h"
#include "resources/DialogIds.h"
#include "resources/HelpIds.h"
#include "resources/StringIds.h"
#include "ui/framework/GAboutFeature.h"
#include "ui/framework/GCPSOSUI.h"
#include "ui/framework/GFeatureTipAccessor.h"
#include "ui/framework/GFeatureTipWrapper.h"
#include "ui/framework/GPagesPerSheetRule.h"
#include "ui/framework/GPaperSourceAccessor.h"
#include "ui/framework/GPropertyPage.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GRuleRegistry.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GAboutLinkWrapper.h"
#include "ui/pages/GBannerWrapper.h"
#include "ui/pages/GBookletAccessor.h"
#include "ui/pages/GBookletWrapper.h"
#include "ui/pages/GCompressionChoiceAccessor.h"
#include "ui/pages/GCompressionChoiceWrapper.h"
#include "ui/pages/GCopiesWrapper.h"
#include "ui/pages/GCustomPaperButtonWrapper.h"
#include "ui/pages/GDuplexWrapper.h"
#include "ui/pages/GFormToTrayLinkWrapper.h"
#include "ui/pages/GMediaTypeWrapper.h"
#include "ui/pages/GOutputAccessoryWrapper.h"
#include "ui/pages/GOutputBinWrapper.h"
#include "ui/pages/GPSOptionsWrapper.h"
#include "ui/pages/GPagesPerSheetWrapper.h"
#include "ui/pages/GPreviewWrapper.h"
#include "ui/pages/GPrintQualityWrapper.h"
#include "ui/pages/GStaplePreviewWrapper.h"
#include "ui/pages/GCopiesAccessor.h"
#include "ui/pages/GDiffFirstPageAccessor.h"
#include "ui/pages/GDiffFirstPageWrapper.h"
#include "ui/pages/GDiffFirstTabsAccessor.h"
#include "ui/pages/GDiffFirstTabsWrapper.h"
#include "ui/pages/GDocumentOptionsAccessor.h"
#include "ui/pages/GDocumentOptionsWrapper.h"
#include "ui/pages/GDuplexAccessor.h"
#include "ui/pages/GDuplexUnitAccessor.h"
#include "ui/pages/GDuplexUnitWrapper.h"
#include "ui/pages/GEnvelopeFeederAccessor.h"
#include "ui/pages/GEnvelopeFeederWrapper.h"
#include "ui/pages/GFitToLetterAccessor.h"
#include "ui/pages/GFitToLetterWrapper.h"
#include "ui/pages/GFormToTrayAccessor.h"
#include "ui/pages/GInputAccessoryAccessor.h"
#include "ui/pages/GInputAccessoryWrapper.h"
#include "ui/pages/GMediaTypeAccessor.h"
#include "ui/pages/GMoreOptionsWrapper.h"
#include "ui/pages/GOrientationAccessor.h"
#include "ui/pages/GOrientationWrapper.h"
#include "ui/pages/GOutputAccessoryAccessor.h"
#include "ui/pages/GOutputBinAccessor.h"
#include "ui/pages/GPSAdvancedButtonWrapper.h"
#include "ui/pages/GPSDebugAccessor.h"
#include "ui/pages/GPSDebugCheckWrapper.h"
#include "ui/pages/GPSFontOptionsAccessor.h"
#include "ui/pages/GPSFontOptionsWrapper.h"
#include "ui/pages/GPSOptionsAccessor.h"
#include "ui/pages/GPagesPerSheetAccessor.h"
#include "ui/pages/GPlurexAccessor.h"
#include "ui/pages/GPlurexWrapper.h"
#include "ui/pages/GPrintQualityAccessor.h"
#include "ui/pages/GPrintQualityDetailsButtonWrapper.h"
#include "ui/pages/GPrinterPictureAccessor.h"
#include "ui/pages/GScalingAccessor.h"
#include "ui/pages/GScalingWrapper.h"
#include "ui/pages/GSparetoneWrapper.h"
#include "ui/pages/GStaplePreviewModel.h"
#include "ui/pages/GStapleWrapper.h"
#include "ui/pages/GStaplingButtonWrapper.h"
#include "ui/pages/GUpdateNowAccessor.h"
#include "ui/pages/GUpdateNowWrapper.h"
#include "ui/pages/GWMFirstPageAccessor.h"
#include "ui/pages/GWMFirstPageWrapper.h"
#include "ui/pages/GWatermarkComboWrapper.h"
#include "ui/pages/GWatermarkEditButtonWrapper.h"
#include "ui/pages/GWatermarkSelectAccessor.h"
#include "ui/pages/GCustomPaperAccessor.h"
#include "ui/pages/GPaperSizeAccessor.h"
#include "ui/pages/GPaperSizeWrapper.h"
#include "ui/pages/GPaperSourceWrapper.h"
#include "ui/pages/GPrinterPictureWrapper.h"
#include "ui/pages/GQuickSetAccessor.h"
#include "ui/pages/GQuickSetWrapper.h"
#include "ui/pages/GWatermarkAccessor.h"
#include "win32/Dialog.h"
#include "win32/User.h"
#include "win32/Window.h"

namespace {

using namespace ControlIds;
using namespace HelpIds;

using namespace GFeatureIds;

// Auto-configuration state at which UIConfigToSettings goes on to copy the discovered values; any
// other state is only recorded.
constexpr int16_t kDiscovered = 2;
// Bins of an output accessor that become its named bins.
constexpr int16_t kFirstNamedBinType = 4;
// Both bounds are inclusive: a bin of type 4 or 17 is kept, and a bin of type 3 or 18 is skipped.
constexpr int16_t kLastNamedBinType = 17;

// Quick-set and tip keys of the common footer.
constexpr GRuleKeyPair kQuickSetTip = GRuleKeys::kQuickSets;
// Icon kind passed to Tip for the quick-set tips; every other tip uses the default 0.
constexpr int16_t kInfoIcon = 1;

using GSettingQuery::ForEachChild;

// ---- Page building ----

// One page under construction: the page object over the next page of the
// record, to which the builders add their wrappers.
class PageBuilder {
 public:
  // Fills the page at the given index of the record's page array; UIInitialize steps this index
  // once per page it builds.
  PageBuilder(GUIData* data, int16_t index, GUISession* session, const UIProvider::PageInfo& info)
      : PageBuilder(&data->pages[index], session, info) {}
  // The title is copied into a new null-terminated WCHAR buffer whose pointer goes into pszTitle.
  // A titleId of 0 leaves the page's title as it was. The GPropertyPage is built over this same
  // PROPSHEETPAGEW, from the dialog template and help context in info.
  PageBuilder(PROPSHEETPAGEW* page, GUISession* session, const UIProvider::PageInfo& info) : session_(session) {
    if (info.titleId != 0) {
      RWWString title;
      LoadUIString(info.titleId, &title);
      auto* copy = new WCHAR[title.Length() + 1];
      for (size_t i = 0; i < title.Length(); ++i) copy[i] = title.Data()[i];
      copy[title.Length()] = 0;
      page->pszTitle = copy;
    }
    page_ = new GPropertyPage(page, GetUIResourceInstance(), info.dialogId, session, 1, info.helpContext);
  }

  // The page object every builder adds its wrappers to. It exists from the constructor on, so it
  // is never null once a builder runs.
  GPropertyPage* Page() const { return page_; }
  GUISession* Session() const { return session_; }

  // Adds a tip whose accessor reads the pair's availability and reason keys. A non-zero iconKind,
  // such as kInfoIcon, changes the icon the wrapper shows.
  void Tip(const GControlRow* table, GRuleKeyPair keys, int16_t iconKind = 0) {
    page_->AddWrapper(new GFeatureTipWrapper(
        new GFeatureTipAccessor(session_, &keys.availability, &keys.reason), table, iconKind));
  }
  // The table holds one button row with help -1 (no help entry), then the {0, 0} row that ends
  // every control table in this file.
  void AboutButton() {
    static const GControlRow kTable[] = {{GAboutButtonWrapper::kButton, -1}, {0, 0}};
    page_->AddWrapper(new GAboutButtonWrapper(new GAboutFeature(session_), kTable));
  }
  // The about button, the preview, the quick-set group and its tip every
  // document page carries; the group's wrappers share one state per sheet.
  void Footer(GRuleKeyPair quickSetTip = kQuickSetTip) {
    // The footer adds its wrappers in a fixed order (about, preview, quick sets, tip), so pages
    // that call Footer add these last, after their own controls.
    AboutButton();
    Preview();
    static const GControlRow kQuickSets[] = {{kQuickSetsList, kQuickSetsListHelp},
                                             {kQuickSetsSaveButton, kQuickSetsSaveHelp},
                                             {kQuickSetsDeleteButton, kQuickSetsDeleteHelp},
                                             {kQuickSetsLabel, -1},
                                             {0, 0}};
    page_->AddWrapper(new GQuickSetWrapper(new GQuickSetAccessor(session_), kQuickSets));
    static const GControlRow kQuickSetTipTable[] = {{kQuickSetsTip, -1}, {0, 0}};
    // The quick-set tip uses the pair passed in: the common quick-set keys by default, or the
    // custom-paper pair on the PS page.
    Tip(kQuickSetTipTable, quickSetTip, kInfoIcon);
  }
  // The page preview with its staple marks.
  void Preview() {
    static const GControlRow kTable[] = {{GPreviewWrapper::kControl, kPreviewHelp}, {0, 0}};
    // The preview row uses the control id from GPreviewWrapper, but the wrapper added is the
    // staple variant over a GStaplePreviewModel.
    page_->AddWrapper(new GStaplePreviewWrapper(new GStaplePreviewModel(session_), kTable));
  }
  // The printer picture; interactive on the pages where a click chooses.
  template <class Accessor>
  void PrinterPicture(const GControlRow* table, int16_t interactive) {
    // Each picture gets a new accessor of the given type. The paper page passes 1 and the
    // configure page passes 0 for interactive.
    page_->AddWrapper(new GPrinterPictureWrapper(new Accessor(session_), table, interactive));
  }
  // Only pages whose controls carry help ids ask for the help table. The PS, forms and debug pages
  // pass false.
  void Finish(bool helpTable) {
    if (helpTable) page_->BuildHelpTable();
  }

 private:
  GUISession* session_;
  GPropertyPage* page_ = nullptr;
};

// The finishing page holds duplex, booklet, pages per sheet, staple, print quality and sparetone,
// each with its tip where it has one. It ends with the common footer and its help table.
void BuildFinishingPage(PageBuilder& b) {
  static const GControlRow kDuplexTip[] = {{ControlIds::kDuplexTip, -1}, {0, 0}};
  static const GControlRow kBookletTip[] = {{ControlIds::kBookletTip, -1}, {0, 0}};
  static const GControlRow kStapleTip[] = {{ControlIds::kStapleTip, -1}, {0, 0}};
  static const GControlRow kPagesPerSheetTip[] = {{ControlIds::kPagesPerSheetTip, -1}, {0, 0}};
  static const GControlRow kSparetoneTip[] = {{ControlIds::kSparetoneTip, -1}, {0, 0}};
  static const GControlRow kDuplex[] = {{kDuplexCheck, kDuplexHelp}, {kFlipPagesUpCheck, kFlipPagesUpHelp}, {0, 0}};
  static const GControlRow kBooklet[] = {{kBookletLabel, kBookletHelp}, {kBookletChoiceList, kBookletHelp}, {0, 0}};
  static const GControlRow kPagesPerSheet[] = {{kPagesPerSheetEdit, kPagesPerSheetHelp},
                                               {kPagesPerSheetArrows, kPagesPerSheetHelp},
                                               {kPagesPerSheetLabel, kPagesPerSheetHelp},
                                               {kPageBordersCheck, kPageBordersHelp},
                                               {kPageOrderLabel, -1},
                                               {kPageOrderList, kPageOrderHelp},
                                               {0, 0}};
  static const GControlRow kStaple[] = {{kStapleCheck, kStapleHelp}, {0, 0}};
  static const GControlRow kSparetone[] = {{kSparetoneCheck, kSparetoneHelp}, {0, 0}};
  static const GControlRow kDocumentOptions[] = {{kDocumentOptionsFrame, -1}, {kPrintQualityLabel, -1}, {0, 0}};
  // Taken once so that the accessors below share the builder's session.
  GUISession* session = b.Session();
  b.Page()->AddWrapper(new GDocumentOptionsWrapper(new GDocumentOptionsAccessor(session), kDocumentOptions));
  b.Page()->AddWrapper(new GDuplexWrapper(new GDuplexAccessor(session), kDuplex));
  b.Tip(kDuplexTip, GRuleKeys::kDuplex);
  b.Page()->AddWrapper(new GBookletWrapper(new GBookletAccessor(session), kBooklet));
  b.Tip(kBookletTip, GRuleKeys::kBooklet);
  // The staple tip is added here, ahead of the staple wrapper further down; the order of wrappers
  // on the page follows the order of these calls.
  b.Tip(kStapleTip, GRuleKeys::kStaple);
  b.Page()->AddWrapper(new GPagesPerSheetWrapper(new GPagesPerSheetAccessor(session), kPagesPerSheet));
  b.Tip(kPagesPerSheetTip, GRuleKeys::kPagesPerSheet);
  b.Page()->AddWrapper(new GStapleWrapper(session, kStaple));
  static const GControlRow kStaplingButton[] = {{ControlIds::kStaplingButton, kStaplingButtonHelp}, {0, 0}};
  b.Page()->AddWrapper(new GStaplingButtonWrapper(session, kStaplingButton));
  static const GControlRow kQuality[] = {{kBestQualityCheck, kBestQualityHelp},
                                         {kSecondQualityCheck, kSecondQualityHelp},
                                         {kCustomQualityCheck, kCustomQualityHelp},
                                         {0, 0}};
  static const GControlRow kQualityDetails[] = {{kQualityDetailsButton, kDetailsButtonHelp}, {0, 0}};
  // The quality choices and the details button each get their own GPrintQualityAccessor over the
  // same session.
  b.Page()->AddWrapper(new GPrintQualityWrapper(new GPrintQualityAccessor(session), kQuality));
  b.Page()->AddWrapper(new GPrintQualityDetailsButtonWrapper(new GPrintQualityAccessor(session), kQualityDetails));
  b.Page()->AddWrapper(new GSparetoneWrapper(session, kSparetone));
  b.Tip(kSparetoneTip, GRuleKeys::kSparetone);
  b.Footer();
  b.Finish(true);
  // The pages-per-sheet rule lays out this page's group: it comes right
  // after the page, ahead of the sheet's other rules.
  b.Session()->AddRule(new GPagesPerSheetRule(b.Session(), b.Page()));
}

// The effects page holds a banner, scaling, print-document-on fitting and the watermark controls.
// It ends with the common footer.
void BuildEffectsPage(PageBuilder& b) {
  static const GControlRow kScalingTip[] = {{ControlIds::kScalingTip, -1}, {0, 0}};
  static const GControlRow kFitTip[] = {{kPrintDocumentOnTip, -1}, {0, 0}};
  static const GControlRow kBanner[] = {{kEffectsBanner, -1}, {0, 0}};
  static const GControlRow kScaling[] = {{kScalingEdit, kScalingHelp},
                                         {kScalingLabel, kScalingHelp},
                                         {kScalingBar, kScalingBarHelp},
                                         {0, 0}};
  static const GControlRow kFit[] = {{kPrintDocumentOnCheck, kPrintDocumentOnHelp},
                                     {kPrintDocumentOnList, kPrintDocumentOnListHelp},
                                     {kScaleToFitCheck, kScaleToFitHelp},
                                     {0, 0}};
  static const GControlRow kFirstPage[] = {{kWatermarkFirstPageCheck, kWatermarkFirstPageHelp}, {0, 0}};
  static const GControlRow kWatermarks[] = {{kWatermarksList, kWatermarksHelp}, {0, 0}};
  GUISession* session = b.Session();
  b.Page()->AddWrapper(new GBannerWrapper(new GFeatureAccessor(session), kBanner));
  b.Page()->AddWrapper(new GScalingWrapper(new GScalingAccessor(session), kScaling));
  b.Tip(kScalingTip, GRuleKeys::kScaling);
  // The fit wrapper gets a second accessor for custom paper, separate from the one the paper page
  // creates.
  b.Page()->AddWrapper(
      new GFitToLetterWrapper(new GFitToLetterAccessor(session), new GCustomPaperAccessor(session), kFit));
  b.Tip(kFitTip, GRuleKeys::kPrintDocumentOn);
  b.Page()->AddWrapper(new GWMFirstPageWrapper(new GWMFirstPageAccessor(session), kFirstPage));
  b.Page()->AddWrapper(new GWatermarkComboWrapper(new GWatermarkSelectAccessor(session), kWatermarks));
  static const GControlRow kWatermarkEdit[] = {{kWatermarkEditButton, kWatermarkEditHelp}, {0, 0}};
  b.Page()->AddWrapper(new GWatermarkEditButtonWrapper(new GWatermarkAccessor(b.Session()), kWatermarkEdit));
  b.Footer();
  b.Finish(true);
}

// The paper page holds first-page tabs, different first page, paper size with its custom-size
// button, media type and paper source. It also has an interactive source picture, and after the
// footer a second quick-set tip on kSecondQuickSetsTip.
void BuildPaperPage(PageBuilder& b) {
  static const GControlRow kPaperSizeTip[] = {{ControlIds::kPaperSizeTip, -1}, {0, 0}};
  static const GControlRow kMediaType[] = {{kMediaTypeList, kMediaTypeHelp}, {0, 0}};
  static const GControlRow kCustomPaperTip[] = {{ControlIds::kCustomPaperTip, -1}, {0, 0}};
  static const GControlRow kSecondQuickSetTip[] = {{kSecondQuickSetsTip, -1}, {0, 0}};
  static const GControlRow kPaperSize[] = {{kPaperSizeList, kPaperSizeHelp},
                                           {kPaperSizeDimensionsLabel, kPaperSizeDimensionsHelp},
                                           {kPaperSizeLabel, -1},
                                           {0, 0}};
  static const GControlRow kCustomButton[] = {{kCustomPaperButton, kCustomPaperButtonHelp}, {0, 0}};
  static const GControlRow kFirstPageTabs[] = {{ControlIds::kFirstPageTabs, kFirstPageTabsHelp},
                                               {kFirstPageTabsRule, -1},
                                               {0, 0}};
  static const GControlRow kDiffFirstPage[] = {{kDiffFirstPageCheck, kDiffFirstPageHelp},
                                               {kDiffFirstPageRule, kDiffFirstPageHelp},
                                               {0, 0}};
  b.Page()->AddWrapper(new GDiffFirstTabsWrapper(new GDiffFirstTabsAccessor(b.Session()), kFirstPageTabs));
  b.Page()->AddWrapper(new GDiffFirstPageWrapper(new GDiffFirstPageAccessor(b.Session()), kDiffFirstPage));
  // Paper size and the custom-paper button each get their own GCustomPaperAccessor.
  b.Page()->AddWrapper(new GPaperSizeWrapper(new GPaperSizeAccessor(b.Session()),
                                             new GCustomPaperAccessor(b.Session()), kPaperSize));
  b.Tip(kPaperSizeTip, GRuleKeys::kPaperSize);
  b.Page()->AddWrapper(new GCustomPaperButtonWrapper(new GCustomPaperAccessor(b.Session()), kCustomButton));
  static const GControlRow kPicture[] = {{kPrinterPicture, kPaperPictureHelp}, {0, 0}};
  static const GControlRow kSource[] = {{kPaperSourceList, kPaperSourceHelp}, {kPaperSourceLabel, -1}, {0, 0}};
  b.Page()->AddWrapper(new GMediaTypeWrapper(new GMediaTypeAccessor(b.Session()), kMediaType));
  b.Page()->AddWrapper(new GPaperSourceWrapper(new GPaperSourceAccessor(b.Session()), kSource));
  // Interactive picture of the paper sources: 1 is passed here, while the configure page passes 0.
  b.PrinterPicture<GSourcePictureAccessor>(kPicture, 1);
  b.Tip(kCustomPaperTip, GRuleKeys::kCustomPaperSize);
  b.Footer();
  // Added after the footer, so this page carries two quick-set tips with the info icon: the
  // footer's own and this one.
  b.Tip(kSecondQuickSetTip, GRuleKeys::kQuickSets, kInfoIcon);
  b.Finish(true);
}

// The destination page holds the output bin list, its tip, an interactive destination picture and
// the footer.
void BuildDestinationPage(PageBuilder& b) {
  static const GControlRow kOutputBinTip[] = {{ControlIds::kOutputBinTip, -1}, {0, 0}};
  static const GControlRow kPicture[] = {{kPrinterPicture, kDestinationPictureHelp}, {0, 0}};
  static const GControlRow kOutputBin[] = {{kOutputBinOptionsLabel, -1},
                                           {kOutputBinLabel, -1},
                                           {kOutputBinList, kOutputBinHelp},
                                           {kBinOptionsLabel, -1},
                                           {kBinOptionsList, -1},
                                           {0, 0}};
  b.Page()->AddWrapper(new GOutputBinWrapper(new GOutputBinAccessor(b.Session()), kOutputBin));
  b.Tip(kOutputBinTip, GRuleKeys::kOutputBin);
  b.PrinterPicture<GDestinationPictureAccessor>(kPicture, 1);
  b.Footer();
  b.Finish(true);
}

// Built only when HasPostScriptPage holds. Its two debug check boxes share GPSDebugCheckWrapper
// and differ only in the setting id handed to their accessors.
void BuildPSPage(PageBuilder& b) {
  static const GControlRow kFonts[] = {{kTrueTypeDownloadLabel, kTrueTypeDownloadHelp},
                                       {kTrueTypeDownloadList, kTrueTypeDownloadHelp},
                                       {kFontSubstitutionLabel, kFontSubstitutionHelp},
                                       {kFontSubstitutionList, kFontSubstitutionHelp},
                                       {kPsLevel2FontsCheck, kPsLevel2FontsHelp},
                                       {0, 0}};
  static const GControlRow kOptions[] = {{kPsOptimizeLabel, kPsOptimizeHelp},
                                         {kPsOptimizeList, kPsOptimizeHelp},
                                         {kPsMirrorCheck, kPsMirrorHelp},
                                         {kPsNegativeCheck, kPsNegativeHelp},
                                         {0, 0}};
  static const GControlRow kPassThrough[] = {{kPsReturnPassThroughCheck, -1}, {0, 0}};
  static const GControlRow kReportAsPs[] = {{kPsReportAsPsDriverCheck, -1}, {0, 0}};
  static const GControlRow kAdvanced[] = {{kPsAdvancedButton, kDetailsButtonHelp}, {0, 0}};
  b.Page()->AddWrapper(new GPSFontOptionsWrapper(new GPSFontOptionsAccessor(b.Session()), kFonts));
  b.Page()->AddWrapper(new GPSOptionsWrapper(new GPSOptionsAccessor(b.Session()), kOptions));
  b.Page()->AddWrapper(new GPSDebugCheckWrapper(new GPSDebugAccessor(b.Session(), &kPsReturnPassThrough), kPassThrough));
  b.Page()->AddWrapper(new GPSDebugCheckWrapper(new GPSDebugAccessor(b.Session(), &kPsReportAsPsDriver), kReportAsPs));
  b.Page()->AddWrapper(new GPSAdvancedButtonWrapper(new GFeatureAccessor(b.Session()), kAdvanced));
  // The PS page's quick-set tip shows the custom-paper pair.
  b.Footer(GRuleKeys::kCustomPaperSize);
  // No help table is built here, although some of the rows above carry help ids.
  b.Finish(false);
}

// The basics page holds copies, orientation and the about link. Like the paper page, it adds a
// second quick-set tip after the footer.
void BuildBasicsPage(PageBuilder& b) {
  static const GControlRow kSecondQuickSetTip[] = {{kSecondQuickSetsTip, -1}, {0, 0}};
  static const GControlRow kCopies[] = {{kCopiesEdit, kCopiesHelp},
                                        {kCopiesArrows, kCopiesHelp},
                                        {kCopiesUnitLabel, kCopiesHelp},
                                        {kCopiesLabel, kCopiesHelp},
                                        {0, 0}};
  static const GControlRow kOrientation[] = {{kPortraitCheck, kPortraitHelp},
                                             {kLandscapeCheck, kLandscapeHelp},
                                             {kRotate180Check, kRotate180Help},
                                             {0, 0}};
  static const GControlRow kAboutLink[] = {{kAboutLinkButton, kAboutLinkHelp}, {0, 0}};
  b.Page()->AddWrapper(new GCopiesWrapper(new GCopiesAccessor(b.Session()), kCopies));
  b.Page()->AddWrapper(new GOrientationWrapper(new GOrientationAccessor(b.Session()), kOrientation));
  b.Page()->AddWrapper(new GAboutLinkWrapper(new GAboutFeature(b.Session()), kAboutLink));
  b.Footer();
  b.Tip(kSecondQuickSetTip, GRuleKeys::kQuickSets, kInfoIcon);
  b.Finish(true);
}

// The forms page is a device-sheet page: it has the form-to-tray table and an about button, but no
// footer, preview or quick sets.
void BuildNTFormsPage(PageBuilder& b) {
  static const GControlRow kForms[] = {{kFormsTrayList, kFormsTrayHelp},
                                       {kFormsPaperSizeList, kFormsPaperSizeHelp},
                                       {kFormsMediaTypeList, kFormsMediaTypeHelp},
                                       {kFormsClearAllButton, kFormsClearAllHelp},
                                       {0, 0}};
  b.Page()->AddWrapper(new GFormToTrayLinkWrapper(new GFormToTrayAccessor(b.Session()), kForms));
  b.AboutButton();
  b.Finish(false);
}

// The configure page holds the installable accessories, more options and update now. It has a
// non-interactive source picture and an about button, but no footer.
void BuildConfigurePage(PageBuilder& b) {
  static const GControlRow kHandlingTip[] = {{kPaperHandlingTip, -1}, {0, 0}};
  static const GControlRow kAutoConfigurationTip[] = {{kUpdateNowTip, -1}, {0, 0}};
  // The paper-handling tip is the first wrapper on this page, ahead of the accessory controls it
  // sits beside.
  b.Tip(kHandlingTip, GRuleKeys::kPaperHandlingOptions);
  static const GControlRow kEnvelopeFeeder[] = {{kEnvelopeFeederCheck, kEnvelopeFeederHelp}, {0, 0}};
  static const GControlRow kPlurex[] = {{kPlurexCheck, kPlurexHelp}, {0, 0}};
  static const GControlRow kOutputAccessory[] = {{kOutputAccessoryList, kOutputAccessoryHelp},
                                                 {kOperationModeLabel, kOperationModeHelp},
                                                 {kOperationModeList, kOperationModeHelp},
                                                 {0, 0}};
  static const GControlRow kInputAccessory[] = {{kInputAccessoryList, kInputAccessoryHelp}, {0, 0}};
  b.Page()->AddWrapper(new GEnvelopeFeederWrapper(new GEnvelopeFeederAccessor(b.Session()), kEnvelopeFeeder));
  b.Page()->AddWrapper(new GPlurexWrapper(new GPlurexAccessor(b.Session()), kPlurex));
  static const GControlRow kDuplexUnit[] = {{kDuplexUnitCheck, kDuplexUnitHelp}, {0, 0}};
  b.Page()->AddWrapper(new GDuplexUnitWrapper(new GDuplexUnitAccessor(b.Session()), kDuplexUnit));
  b.Page()->AddWrapper(new GOutputAccessoryWrapper(new GOutputAccessoryAccessor(b.Session()), kOutputAccessory));
  b.Page()->AddWrapper(new GInputAccessoryWrapper(new GInputAccessoryAccessor(b.Session()), kInputAccessory));
  static const GControlRow kPicture[] = {{kPrinterPicture, kConfigurePictureHelp}, {0, 0}};
  static const GControlRow kMore[] = {{kMoreOptionsButton, kMoreOptionsHelp}, {0, 0}};
  static const GControlRow kUpdateNow[] = {{kUpdateNowButton, kUpdateNowHelp}, {0, 0}};
  b.Page()->AddWrapper(new GMoreOptionsWrapper(new GFeatureAccessor(b.Session()), kMore));
  b.Tip(kAutoConfigurationTip, GRuleKeys::kAutomaticConfiguration);
  b.Page()->AddWrapper(new GUpdateNowWrapper(new GUpdateNowAccessor(b.Session()), kUpdateNow));
  // Passing 0 makes this picture display only, unlike the paper and destination pages.
  b.PrinterPicture<GSourcePictureAccessor>(kPicture, 0);
  b.AboutButton();
  b.Finish(true);
}

// Controls of the page that BuildDebugPage creates; it is never part of UIInitialize's page
// sequence.
void BuildDebugPageControls(PageBuilder& b) {
  static const GControlRow kCompression[] = {{kNoCompressionCheck, -1}, {kRleCompressionCheck, -1}, {0, 0}};
  b.Page()->AddWrapper(new GCompressionChoiceWrapper(new GCompressionChoiceAccessor(b.Session()), kCompression));
  b.Finish(false);
}

// The configuration is looked up in order: the printer object itself as a GPeripheral, then its
// kDeviceEntry child, then the host's printer configuration. The page exists only when
// kPostScriptPageEnabled reads non-zero, and the default of 0 leaves it out when the setting isn't
// found.
bool HasPostScriptPage(const GUIData* data) {
  auto* printer = data->printer;
  MPersistentObject* model = nullptr;
  if (auto* peripheral = dynamic_cast<GPeripheral*>(printer)) {
    model = peripheral->GetConfiguration();
  } else if (printer != nullptr) {
    if (auto* entry = dynamic_cast<GPeripheral*>(printer->FindById(kDeviceEntry))) model = entry->GetConfiguration();
  }
  if (model == nullptr && data->host != nullptr) model = data->host->GetPrinterConfiguration();
  return GSettingQuery::ShortOr(model, kPostScriptPageEnabled, 0) != 0;
}

// Either of the two low bits of sheetKind counts: sheetKind 1, 2 or 3 is true here, and 4 alone is
// false.
bool IsDocumentSheet(const GUIData* data) { return (data->sheetKind & 3) != 0; }
// Tested apart from IsDocumentSheet, so a sheetKind of 5 or 7 builds both groups of pages.
bool IsDeviceSheet(const GUIData* data) { return (data->sheetKind & 4) != 0; }

// ---- Taking the discovered configuration ----

GValueAttribute* ValueIn(GAttributeComposite* options, int32_t id) {
  // Gives null when no child has the id or when that child isn't a GValueAttribute.
  return dynamic_cast<GValueAttribute*>(options->FindById(id));
}
// Updates the existing value attribute in place; otherwise appends a new GValueAttribute under the
// id. A later call then finds and updates it.
void SetValueIn(GAttributeComposite* options, int32_t id, int16_t value) {
  if (GValueAttribute* attribute = ValueIn(options, id)) {
    attribute->SetValue(value);
  } else {
    options->AddChild(new GValueAttribute(value, &id));
  }
}
// Same pattern as SetValueIn, for string attributes.
void SetTextIn(GAttributeComposite* options, int32_t id, const RWCString& text) {
  if (auto* attribute = dynamic_cast<GStringAttribute*>(options->FindById(id))) {
    attribute->SetString(text);
  } else {
    options->AddChild(new GStringAttribute(text, &id));
  }
}
// The result stays default-constructed, so empty, unless TextAt fills it. Callers use IsEmpty to
// tell whether a value is already set.
RWCString TextIn(GAttributeComposite* options, int32_t id) {
  RWCString text;
  GSettingQuery::TextAt(options, id, &text);
  return text;
}

// The same lookup as HasPostScriptPage without the host fallback. It gives null when there is no
// printer or no GPeripheral is found.
MPersistentObject* PrinterConfiguration(GUIData* data) {
  MPersistentObject* printer = data->printer;
  if (printer == nullptr) return nullptr;
  auto* entry = dynamic_cast<GPeripheral*>(printer);
  if (entry == nullptr) entry = dynamic_cast<GPeripheral*>(printer->FindById(kDeviceEntry));
  return entry != nullptr ? entry->GetConfiguration() : nullptr;
}

// Records the output device's name and selected mode, then rebuilds the discovered bin-name list
// from scratch. RemoveAllChildren keeps an earlier run's names from piling up.
void TakeOutputDevice(GAttributeComposite* options, GPaperHandlingDevice* device) {
  SetTextIn(options, kAccessoryOutputBins, device->GetName());
  SetValueIn(options, kOutputAccessoryMode, device->GetSelectedOption());
  auto* bins = dynamic_cast<GAttributeComposite*>(options->FindById(kDiscoveredBinNames));
  if (bins == nullptr) {
    bins = new GAttributeComposite(&kDiscoveredBinNames);
    options->AddChild(bins);
  }
  bins->RemoveAllChildren();
  // Only GBin children whose type lies in the inclusive named range are kept. Each is added as a
  // string attribute with id 0, so the list is ordered by position and not by id.
  ForEachChild(device, [&](MPersistentObject* child) {
    if (auto* bin = dynamic_cast<GBin*>(child)) {
      if (bin->GetBinType() >= kFirstNamedBinType && bin->GetBinType() <= kLastNamedBinType) {
        const int32_t unnamed = 0;
        bins->AddChild(new GStringAttribute(bin->GetName(), &unnamed));
      }
    }
    return true;
  });
}

}  // namespace

// The count must match the pages UIInitialize builds for the same record. For example, with
// sheetKind 5 and the PS page enabled the result is kDocumentPages + 1 + kDevicePages. A null
// record gives 0.
int16_t UIProvider::CountPages(const GUIData* data) {
  if (data == nullptr) return 0;
  int16_t count = 0;
  if (IsDocumentSheet(data)) count = static_cast<int16_t>(kDocumentPages + (HasPostScriptPage(data) ? 1 : 0));
  if (IsDeviceSheet(data)) count = static_cast<int16_t>(count + kDevicePages);
  return count;
}

// Builds the debug page over a caller-supplied PROPSHEETPAGEW and gives back its page object, or
// null when either argument is null.
GPropertyPage* BuildDebugPage(PROPSHEETPAGEW* page, GUISession* session) {
  if (page == nullptr || session == nullptr) return nullptr;
  PageBuilder builder(page, session, UIProvider::kDebugPage);
  BuildDebugPageControls(builder);
  return builder.Page();
}

int UIInterfaceVersion() { return UIProvider::kInterfaceVersion; }

// providerData holds the GUISession set by UIInitialize or FillInstructionPage; it is null before
// either call and after UIDestroy.
GUISession* UIProviderSession(const GUIData* data) {
  return data != nullptr ? static_cast<GUISession*>(data->providerData) : nullptr;
}

namespace {

// The instruction page of manual two-sided printing: shown on its own, it
// ends with OK (or Esc).
INT_PTR InstructionPageProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  // Returning TRUE lets the dialog manager set the default focus.
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    // The dialog's result is the id of the button that closed it, IDOK or IDCANCEL.
    EndDialog(window, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

// The single page of the driver core's prompt modes: what the user does
// with the printed stack while the printer waits to print the other sides.
int16_t FillInstructionPage(GUIData* data) {
  // A null page array is a count query; this mode always needs exactly one page.
  if (data->pages == nullptr) return 1;
  // Fails when there is no room for the page or a session already exists, so a second fill never
  // replaces the first session.
  if (data->pageCount < 1 || data->providerData != nullptr) return 0;
  // The module handle is taken from the OS factory only when none is set yet. The same step is
  // repeated in UIInitialize.
  if (GetModuleInstance() == nullptr) {
    if (GOSFactory* factory = GOSFactory::GetInstance()) SetModuleInstance(factory->GetModuleHandle());
  }
  const RWWString library = data->host != nullptr ? data->host->GetResourceModulePath() : RWWString();
  // Nothing is created when the resource library fails to load, so providerData stays null and
  // UIDestroy has nothing to free.
  if (LoadUIResourceLibrary(library) == 0) return 0;
  // The session owns the resource library until UIDestroy.
  data->providerData = new GUISession(data);
  // The instruction page always goes in slot 0, whatever start was passed; no GPropertyPage is
  // made for it.
  PROPSHEETPAGEW& page = data->pages[0];
  page.hInstance = GetUIResourceInstance();
  page.pszTemplate = MAKEINTRESOURCEW(UIProvider::kInstructionPage);
  page.pfnDlgProc = &InstructionPageProc;
  return 1;
}

}  // namespace

// Returns the number of pages the sheet needs, filling them when data->pages is set. It returns 0
// on any failure, and also after filling one page in the prompt modes.
int16_t UIInitialize(GUIData* data, int16_t start) {
  if (data == nullptr) return 0;
  if (start == DialogIds::kPromptPageMode || start == DialogIds::kSecondPromptPageMode) return FillInstructionPage(data);
  const int16_t count = UIProvider::CountPages(data);
  // With no page array the caller only wants the count; no session or library is created.
  if (data->pages == nullptr) return count;
  if (count <= 0) return 0;
  // The pages go from start on; a page array without room for all of them
  // (the single-page modes give one page and a mode for the start) gets
  // none.
  if (start < 0 || static_cast<int>(start) + count > data->pageCount) return 0;
  // A second pass over the same pages would leave the first page objects
  // behind.
  if (data->providerData != nullptr) return 0;

  // As in FillInstructionPage, the resource library is loaded before the session exists. A failed
  // load returns 0 with providerData still null.
  if (GetModuleInstance() == nullptr) {
    if (GOSFactory* factory = GOSFactory::GetInstance()) SetModuleInstance(factory->GetModuleHandle());
  }
  const RWWString library = data->host != nullptr ? data->host->GetResourceModulePath() : RWWString();
  if (LoadUIResourceLibrary(library) == 0) return 0;

  auto* session = new GUISession(data);
  data->providerData = session;

  int16_t index = start;
  // Each call builds one page at the current index and moves it on. The pages sit contiguously
  // from start, in the order of the calls below.
  auto build = [&](const UIProvider::PageInfo& info, void (*builder)(PageBuilder&)) {
    PageBuilder page(data, index, session, info);
    builder(page);
    ++index;
  };
  if (IsDocumentSheet(data)) {
    build(UIProvider::kFinishingPage, &BuildFinishingPage);
    build(UIProvider::kEffectsPage, &BuildEffectsPage);
    build(UIProvider::kPaperPage, &BuildPaperPage);
    build(UIProvider::kDestinationPage, &BuildDestinationPage);
    // The same test CountPages uses, so the pages built always equal the count checked against
    // pageCount above.
    if (HasPostScriptPage(data)) build(UIProvider::kPSPage, &BuildPSPage);
    build(UIProvider::kBasicsPage, &BuildBasicsPage);
  }
  if (IsDeviceSheet(data)) {
    build(UIProvider::kNTFormsPage, &BuildNTFormsPage);
    build(UIProvider::kConfigurePage, &BuildConfigurePage);
  }
  // Runs after every page is built, so the rules each page added, such as the pages-per-sheet
  // rule, come before the sheet's rules.
  RegisterSheetRules(session);
  return count;
}

// Frees what UIInitialize and FillInstructionPage made. The resource instance is read first
// because FreeUIResourceLibrary at the end releases it. The call is harmless to repeat, since a
// null providerData skips the session step.
int16_t UIDestroy(GUIData* data) {
  if (data == nullptr) return 0;
  HINSTANCE resources = GetUIResourceInstance();
  for (int16_t i = 0; data->pages != nullptr && i < data->pageCount; ++i) {
    PROPSHEETPAGEW& page = data->pages[i];
    // Only pages built from this library's templates are touched; pages the caller filled from
    // other modules are left alone.
    if (resources == nullptr || page.hInstance != resources) continue;
    auto* link = reinterpret_cast<PageLink*>(page.lParam);
    // The size check makes sure lParam holds a PageLink before its page object is deleted.
    // Clearing the pointer keeps a second call from deleting it again.
    if (link == nullptr || link->size != static_cast<int>(sizeof(PageLink))) continue;
    delete link->pageObject;
    link->pageObject = nullptr;
  }
  // The session is deleted and the library freed only when one exists. The instruction-page path
  // also creates a session, so it ends here too.
  if (GUISession* session = UIProviderSession(data)) {
    delete session;
    data->providerData = nullptr;
    FreeUIResourceLibrary();
  }
  return 0;
}

// Copies the printer's discovered configuration into the installable-options settings. It gives 0
// on every path, including when the configuration, the options or the discovery result is missing.
int16_t UIConfigToSettings(GUIData* data) {
  if (data == nullptr) return 0;
  MPersistentObject* configuration = PrinterConfiguration(data);
  auto* options = dynamic_cast<GAttributeComposite*>(GSettingQuery::Find(data->settings, kInstallableOptions));
  MPersistentObject* discovered = GSettingQuery::Find(configuration, kAutoConfiguration);
  if (configuration == nullptr || options == nullptr || discovered == nullptr) return 0;

  const int16_t state = GSettingQuery::ShortOr(discovered, kAutoConfigurationState, 0);
  // The state is stored even when it isn't kDiscovered, so the settings always reflect the last
  // discovery state seen.
  SetValueIn(options, kAutoConfigurationState, state);
  if (state != kDiscovered) return 0;

  int16_t workSpace = 0;
  // The workspace is copied only when ShortAt succeeds with the kRange check; otherwise the
  // existing setting is kept.
  if (GSettingQuery::ShortAt(discovered, kDriverWorkSpaceSetting, &workSpace, GSettingQuery::kRange)) {
    SetValueIn(options, kDriverWorkSpace, workSpace);
  }
  SetValueIn(options, kDuplexUnit, GSettingQuery::ShortOr(discovered, kDiscoveredDuplexUnit, 0));
  SetValueIn(options, kCollationUnit, GSettingQuery::ShortOr(discovered, kDiscoveredPlurexMode, 0));
  if (MPersistentObject* media = GSettingQuery::Find(discovered, kDiscoveredMediaNames)) {
    // The discovered media names replace the existing child with the same id; if none exists, a
    // deep copy is appended instead.
    if (options->ReplaceChildById(kDiscoveredMediaNames, media) == 0) options->AddChild(media->DeepCopy());
  }
  // Any positive count becomes 1, so 3 gives 1 and 0 or -1 gives 0.
  SetValueIn(options, kPrinterHardDisk, GSettingQuery::ShortOr(discovered, kDiscoveredHardDisk, 0) > 0 ? 1 : 0);
  // These three are cleared before the device walk. Because of the IsEmpty checks below, the first
  // installed device of each kind wins, and a printer with no such devices ends with them empty or
  // 0.
  SetTextIn(options, kOptionalPaperSources, RWCString());
  SetValueIn(options, kEnvFeeder, 0);
  SetTextIn(options, kAccessoryOutputBins, RWCString());

  ForEachChild(GSettingQuery::Find(discovered, kPaperHandlingDevices), [&](MPersistentObject* child) {
    auto* device = dynamic_cast<GPaperHandlingDevice*>(child);
    // Devices that aren't installable or aren't installed are skipped.
    if (device == nullptr || device->IsInstallable() == 0 || device->IsInstalled() == 0) return true;
    if (device->GetKind() == GPaperHandlingDevice::kOutputDevice) {
      // Only the first installed output device sets the accessory bins; later ones find the text
      // already set.
      if (TextIn(options, kAccessoryOutputBins).IsEmpty()) TakeOutputDevice(options, device);
    } else if (device->GetKind() == GPaperHandlingDevice::kInputDevice) {
      // A device with this exact name sets the envelope-feeder flag and never becomes the optional
      // paper source.
      if (device->GetName() == RWCString("K5209")) {
        SetValueIn(options, kEnvFeeder, 1);
      } else if (TextIn(options, kOptionalPaperSources).IsEmpty()) {
        // The K5208 unit stands in for the K5201 one in the settings.
        SetTextIn(options, kOptionalPaperSources,
                  device->GetName() == RWCString("K5208") ? RWCString("K5201") : device->GetName());
      }
    }
    return true;
  });
  return 0;
}

// Settings are never written back to the configuration; the call does nothing and reports 0.
int16_t UISettingsToConfig(GUIData*) { return 0; }
