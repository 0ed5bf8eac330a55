/*
 * Fills the Print Quality Details dialog with one wrapper per control group, each built over the
 * session and a static table of control rows. Each row pairs a control id with its help id, uses
 * -1 for a control without help, and a {0, 0} row ends the table. Most wrappers get an accessor
 * made here. The TrueType-as-bitmaps, text-as-black and pattern scaling wrappers take the session
 * directly. The two tip wrappers each read a rule's availability and reason keys.
 */
#include "ui/pages/PrintQualityDetailsDialog.h"

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "resources/ControlIds.h"
#include "resources/HelpIds.h"
#include "ui/framework/GFeatureTipAccessor.h"
#include "ui/framework/GFeatureTipWrapper.h"
#include "ui/framework/GModalDialog.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/GWrapper.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GHalftoneAccessor.h"
#include "ui/pages/GHalftoneWrapper.h"
#include "ui/pages/GKivAccessor.h"
#include "ui/pages/GKivWrapper.h"
#include "ui/pages/GPatternScalingWrapper.h"
#include "ui/pages/GPrintQualityAccessor.h"
#include "ui/pages/GPrintQualityTextWrapper.h"
#include "ui/pages/GRenderingModeAccessor.h"
#include "ui/pages/GRenderingModeWrapper.h"
#include "ui/pages/GResolutionAccessor.h"
#include "ui/pages/GResolutionWrapper.h"
#include "ui/pages/GTTAsBitmapWrapper.h"
#include "ui/pages/GTextAsBlackWrapper.h"
#include "ui/pages/GZepAccessor.h"
#include "ui/pages/GZepWrapper.h"
#include "win32/Dialog.h"

using namespace GFeatureIds;

namespace {

using namespace ControlIds;
using namespace HelpIds;

}  // namespace

void AddPrintQualityDetailsWrappers(GModalDialog& dialog, GUISession* session) {
  // The tables are static, so they outlive this call and a wrapper that keeps the pointer still
  // points at valid rows after the function returns.
  static const GControlRow kText[] = {{kQualityPresetText, -1}, {0, 0}};
  static const GControlRow kTrueType[] = {{kFontSettingsLabel, -1},
                                          {kTrueTypeAsBitmapsCheck, kTrueTypeAsBitmapsHelp},
                                          {0, 0}};
  static const GControlRow kTextAsBlack[] = {{kTextAsBlackCheck, kTextAsBlackHelp}, {0, 0}};
  // Halftone rows come in this order: the two choices, then frequency and angle, each as label,
  // edit and arrows sharing one help id, and last the group label without help.
  static const GControlRow kHalftone[] = {{kHalftonePrinterCheck, kHalftonePrinterHelp},
                                          {kHalftoneCustomCheck, kHalftoneCustomHelp},
                                          {kHalftoneFrequencyLabel, kHalftoneFrequencyHelp},
                                          {kHalftoneFrequencyEdit, kHalftoneFrequencyHelp},
                                          {kHalftoneFrequencyArrows, kHalftoneFrequencyHelp},
                                          {kHalftoneAngleLabel, kHalftoneAngleHelp},
                                          {kHalftoneAngleEdit, kHalftoneAngleHelp},
                                          {kHalftoneAngleArrows, kHalftoneAngleHelp},
                                          {kHalftoneLabel, -1},
                                          {0, 0}};
  static const GControlRow kTrueTypeTip[] = {{kTrueTypeAsBitmapsTip, -1}, {0, 0}};
  // The two check boxes come first, each with its own help id, and the label comes last.
  static const GControlRow kKiv[] = {{kKivCheck, kKivHelp},
                                     {kMoreMemoryCheck, kMoreMemoryHelp},
                                     {kComplexGraphicsLabel, -1},
                                     {0, 0}};
  // The label comes first, then the four mode check boxes, each with its own help id.
  static const GControlRow kRendering[] = {{kRenderingModeLabel, -1},
                                           {kRenderAutomaticCheck, kRenderAutomaticHelp},
                                           {kRenderVectorCheck, kRenderVectorHelp},
                                           {kRenderRasterCheck, kRenderRasterHelp},
                                           {kRenderPageAsRasterCheck, kRenderPageAsRasterHelp},
                                           {0, 0}};
  static const GControlRow kPatterns[] = {{kScalePatternsCheck, kScalePatternsHelp}, {0, 0}};
  // Label and choice list share the same resolution help id.
  static const GControlRow kResolutionRows[] = {{kResolutionLabel, kResolutionHelp},
                                                {kResolutionChoiceList, kResolutionHelp},
                                                {0, 0}};
  // Rows in the order GZepWrapper uses them: On as row 0, Off as row 1, and the label last.
  static const GControlRow kZep[] = {{kZepOnCheck, kZepOnHelp}, {kZepOffCheck, kZepOffHelp}, {kZepLabel, -1}, {0, 0}};
  static const GControlRow kZepTip[] = {{ControlIds::kZepTip, -1}, {0, 0}};
  dialog.AddWrapper(new GPrintQualityTextWrapper(new GPrintQualityAccessor(session), kText));
  dialog.AddWrapper(new GTTAsBitmapWrapper(session, kTrueType));
  dialog.AddWrapper(new GTextAsBlackWrapper(session, kTextAsBlack));
  dialog.AddWrapper(new GHalftoneWrapper(new GHalftoneAccessor(session), kHalftone));
  // The TrueType tip is driven by the TrueType-as-bitmaps rule's availability and reason keys,
  // separately from the check box wrapper above it.
  dialog.AddWrapper(new GFeatureTipWrapper(new GFeatureTipAccessor(session, &GRuleKeys::kTrueTypeAsBitmaps.availability,
                                                                   &GRuleKeys::kTrueTypeAsBitmaps.reason),
                                           kTrueTypeTip, 0));
  dialog.AddWrapper(new GKivWrapper(new GKivAccessor(session), kKiv));
  dialog.AddWrapper(new GRenderingModeWrapper(new GRenderingModeAccessor(session), kRendering));
  dialog.AddWrapper(new GPatternScalingWrapper(session, kPatterns));
  dialog.AddWrapper(new GResolutionWrapper(new GResolutionAccessor(session), kResolutionRows));
  // GZepAccessor reads the same kZep availability key as the tip below, so the switch and its tip
  // follow one rule.
  dialog.AddWrapper(new GZepWrapper(new GZepAccessor(session), kZep));
  dialog.AddWrapper(new GFeatureTipWrapper(
      new GFeatureTipAccessor(session, &GRuleKeys::kZep.availability, &GRuleKeys::kZep.reason), kZepTip, 0));
}
