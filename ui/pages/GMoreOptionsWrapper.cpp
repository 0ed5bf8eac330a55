/*
 * Opens the More Configuration Options dialog when the page's button is clicked. RunDialog builds
 * a modal dialog on the session and adds one wrapper for each option: work space, hard disk, font
 * DIMMs, collation, alternate letterhead and types in source list. It also adds a tip wrapper for
 * the letterhead and for the types option, builds the help table and runs the dialog over the
 * page's window. The button row has no feature of its own, so setting and reading controls do
 * nothing and it is shown enabled.
 */
#include "ui/pages/GMoreOptionsWrapper.h"

#include "model/GAttributeComposite.h"
#include "model/GSettingQuery.h"
#include "resources/ControlIds.h"
#include "resources/HelpIds.h"
#include "ui/framework/GFeatureTipAccessor.h"
#include "ui/framework/GFeatureTipWrapper.h"
#include "ui/framework/GModalDialog.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GAltLetterheadAccessor.h"
#include "ui/pages/GAltLetterheadWrapper.h"
#include "ui/pages/GDriverWorkSpaceAccessor.h"
#include "ui/pages/GDriverWorkSpaceWrapper.h"
#include "ui/pages/GFontDimmOptionAccessor.h"
#include "ui/pages/GFontDimmOptionWrapper.h"
#include "ui/pages/GHardDiskAccessor.h"
#include "ui/pages/GHardDiskWrapper.h"
#include "ui/pages/GIgnoreCollationAccessor.h"
#include "ui/pages/GIgnoreCollationWrapper.h"
#include "ui/pages/GTypesInSourceListAccessor.h"
#include "ui/pages/GTypesInSourceListWrapper.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

namespace {

using namespace ControlIds;
using namespace HelpIds;

}  // namespace

GMoreOptionsWrapper::GMoreOptionsWrapper(GFeatureAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

int GMoreOptionsWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  // Only a BN_CLICKED on row 0's button opens the dialog; the result is 1 only when the dialog
  // ends with OK.
  if (message != WM_COMMAND || LOWORD(wParam) != GetControlId(0) || HIWORD(wParam) != BN_CLICKED) return 0;
  return RunDialog() == GModalDialog::kOk ? 1 : 0;
}

int GMoreOptionsWrapper::RunDialog() {
  // A missing accessor gives a null session, which every accessor below then receives as is.
  GUISession* session = accessor_ != nullptr ? accessor_->GetSession() : nullptr;
  GModalDialog dialog(kDialog, session, 1, kDialogHelp);
  // Each row table pairs a control id with a help id and ends with a {0, 0} row. Static storage
  // keeps every table valid beyond this call for whatever wrapper was built from it.
  static const GControlRow kWorkSpace[] = {{kWorkSpaceEdit, kWorkSpaceHelp},
                                           {kWorkSpaceArrows, kWorkSpaceHelp},
                                           {0, 0}};
  static const GControlRow kHardDisk[] = {{kHardDiskCheck, kHardDiskHelp},
                                          {kJobRetentionCheck, kJobRetentionHelp},
                                          {0, 0}};
  static const GControlRow kIgnoreCollation[] = {{kIgnoreCollationCheck, kIgnoreCollationHelp}, {0, 0}};
  static const GControlRow kLetterhead[] = {{kAltLetterheadCheck, kAltLetterheadHelp}, {0, 0}};
  static const GControlRow kLetterheadTip[] = {{kAltLetterheadTip, -1}, {0, 0}};
  static const GControlRow kTypes[] = {{kTypesInSourceListCheck, kTypesInSourceListHelp}, {0, 0}};
  static const GControlRow kTypesTip[] = {{kTypesInSourceListTip, -1}, {0, 0}};
  static const GControlRow kFontDimms[] = {{kFontsLabel, -1},
                                           {kFontDimmsCheck, kFontDimmsHelp},
                                           {kFontDimmsButton, kFontDimmsButtonHelp},
                                           {0, 0}};
  // Static constants are used here because GFeatureTipAccessor takes their addresses, which must
  // stay valid after RunDialog returns.
  static constexpr int32_t kLetterheadTipAvailability = GAltLetterheadAccessor::kTipAvailability;
  static constexpr int32_t kLetterheadTipReason = GAltLetterheadAccessor::kTipReason;
  dialog.AddWrapper(new GDriverWorkSpaceWrapper(new GDriverWorkSpaceAccessor(session), kWorkSpace));
  dialog.AddWrapper(new GHardDiskWrapper(new GHardDiskAccessor(session), kHardDisk));
  dialog.AddWrapper(new GFontDimmOptionWrapper(new GFontDimmOptionAccessor(session), kFontDimms));
  dialog.AddWrapper(new GIgnoreCollationWrapper(new GIgnoreCollationAccessor(session), kIgnoreCollation));
  dialog.AddWrapper(new GAltLetterheadWrapper(new GAltLetterheadAccessor(session), kLetterhead));
  // The tip wrapper follows the letterhead option and reads that option's tip availability and
  // reason keys.
  dialog.AddWrapper(new GFeatureTipWrapper(
      new GFeatureTipAccessor(session, &kLetterheadTipAvailability, &kLetterheadTipReason), kLetterheadTip, 0));
  dialog.AddWrapper(new GTypesInSourceListWrapper(new GTypesInSourceListAccessor(session), kTypes));
  // This second tip wrapper does the same for the types option, using the availability and reason
  // keys of its rule.
  dialog.AddWrapper(new GFeatureTipWrapper(new GFeatureTipAccessor(session, &GRuleKeys::kTypesInSourceList.availability,
                                                                   &GRuleKeys::kTypesInSourceList.reason),
                                           kTypesTip, 0));
  // The help table is built once all wrappers are added. The dialog then runs modally over the
  // page's window, and its end code is returned.
  dialog.BuildHelpTable();
  return dialog.DoModal(dialog_, 1);
}
