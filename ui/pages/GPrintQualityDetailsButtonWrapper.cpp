/*
 * Handles clicks on the Details button of the print-quality group. It opens a modal dialog holding
 * the details wrappers over the same session. When that dialog ends with OK and the accessor's
 * value is kCustom, it saves the current settings as the custom preset.
 */
#include "ui/pages/GPrintQualityDetailsButtonWrapper.h"

#include "model/GAttributeComposite.h"
#include "resources/DialogIds.h"
#include "resources/HelpIds.h"
#include "ui/framework/GModalDialog.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GPrintQualityAccessor.h"
#include "ui/pages/PrintQualityDetailsDialog.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

GPrintQualityDetailsButtonWrapper::GPrintQualityDetailsButtonWrapper(GPrintQualityAccessor* accessor,
                                                                     const GControlRow* table)
    : GWrapper(accessor, table) {}

int GPrintQualityDetailsButtonWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  // Only BN_CLICKED from the wrapper's first control is taken; any other message returns 0,
  // unhandled.
  if (message != WM_COMMAND || LOWORD(wParam) != GetControlId(0) || HIWORD(wParam) != BN_CLICKED) return 0;
  // Without an accessor there is no session to build the dialog on, so the click is ignored.
  if (Quality() == nullptr) return 0;
  constexpr int16_t kDetailsDialog = DialogIds::kPrintQualityDetailsDialog;
  constexpr int16_t kDetailsHelp = HelpIds::kDetailsDialogHelp;
  GUISession* session = Quality()->GetSession();
  GModalDialog dialog(kDetailsDialog, session, 1, kDetailsHelp);
  AddPrintQualityDetailsWrappers(dialog, session);
  dialog.BuildHelpTable();
  // Cancel or any result other than kOk saves nothing and returns 0; 1 is returned only after OK.
  if (dialog.DoModal(dialog_, 1) != GModalDialog::kOk) return 0;
  if (Quality()->GetValue() == GPrintQualityAccessor::kCustom) Quality()->SaveCustom();
  return 1;
}
