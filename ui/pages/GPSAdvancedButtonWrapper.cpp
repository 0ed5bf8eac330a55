/*
 * Handles the button that opens the Advanced PS dialog. On the button's check command, it builds a
 * modal dialog with a tip wrapper for the PJL job commands rule and a GPSAdvancedWrapper over five
 * check boxes. It runs the dialog and returns 1 only when the dialog ends with kOk.
 */
#include "ui/pages/GPSAdvancedButtonWrapper.h"

#include "driver/GDriverInstance.h"
#include "resources/ControlIds.h"
#include "resources/HelpIds.h"
#include "ui/framework/GFeatureTipAccessor.h"
#include "ui/framework/GFeatureTipWrapper.h"
#include "ui/framework/GModalDialog.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GPSAdvancedAccessor.h"
#include "ui/pages/GPSAdvancedWrapper.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"

namespace {

using namespace ControlIds;
using namespace HelpIds;

}  // namespace

int GPSAdvancedButtonWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  // Any other message, or a missing accessor, returns 0 without reaching GWrapper.
  if (!pages::IsCheckCommand(message, wParam, GetControlId(0)) || accessor_ == nullptr) return 0;
  GUISession* session = accessor_->GetSession();
  GModalDialog dialog(kDialog, session, 1, kDialogHelp);
  static const GControlRow kTip[] = {{kPsPjlJobCommandsTip, -1}, {0, 0}};
  // Row order must match pages::kPSAdvancedFeatures, since GPSAdvancedWrapper pairs row i with
  // feature i.
  static const GControlRow kOptions[] = {{kPsControlDBeforeCheck, kPsControlDBeforeHelp},
                                         {kPsControlDAfterCheck, kPsControlDAfterHelp},
                                         {kPsPjlJobCommandsCheck, kPsPjlJobCommandsHelp},
                                         {kPsCompressBitmapsCheck, kPsCompressBitmapsHelp},
                                         {kPsErrorHandlerCheck, kPsErrorHandlerHelp},
                                         {0, 0}};
  dialog.AddWrapper(new GFeatureTipWrapper(new GFeatureTipAccessor(session, &GRuleKeys::kPJLJobCommands.availability,
                                                                   &GRuleKeys::kPJLJobCommands.reason),
                                           kTip, 0));
  dialog.AddWrapper(new GPSAdvancedWrapper(new GPSAdvancedAccessor(session), kOptions));
  return dialog.DoModal(dialog_, 1) == GModalDialog::kOk ? 1 : 0;
}
