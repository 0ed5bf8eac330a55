/*
 * Builds the modal Stapling Options dialog, with one wrapper over the six staple-pattern boxes and
 * one over the preview picture, runs it over the owner window and returns what DoModal returns.
 */
#include "ui/pages/StaplingOptionsDialog.h"

#include "resources/ControlIds.h"
#include "resources/DialogIds.h"
#include "resources/HelpIds.h"
#include "ui/framework/GModalDialog.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/GWrapper.h"
#include "ui/pages/GPreviewWrapper.h"
#include "ui/pages/GStaplePreviewModel.h"
#include "ui/pages/GStaplePreviewWrapper.h"
#include "ui/pages/GStaplingOptionsAccessor.h"
#include "ui/pages/GStaplingOptionsWrapper.h"

namespace {

using namespace ControlIds;
using namespace HelpIds;

}  // namespace

int RunStaplingOptionsDialog(GUISession* session, HWND owner) {
  constexpr int16_t kStaplingDialog = DialogIds::kStaplingOptionsDialog;
  // The dialog has no help context of its own; the page's help covers it.
  constexpr int16_t kStaplingHelp = -1;
  // Six pattern rows, none with a help id of its own.
  static const GControlRow kRows[] = {{kOneStapleCheck, -1},
                                      {kAngledStapleCheck, -1},
                                      {kTwoStaplesCheck, -1},
                                      {kThreeStaplesCheck, -1},
                                      {kSixStaplesCheck, -1},
                                      {kCustomStaplesCheck, -1},
                                      {0, 0}};
  // The dialog object lives on the stack, so it ends when this function returns DoModal's answer.
  GModalDialog dialog(kStaplingDialog, session, 1, kStaplingHelp);
  dialog.AddWrapper(new GStaplingOptionsWrapper(new GStaplingOptionsAccessor(session), kRows));
  // The page as it will print, with the staples where the chosen pattern
  // puts them.
  static const GControlRow kPicture[] = {{GPreviewWrapper::kControl, kPreviewHelp}, {0, 0}};
  // The preview is built from its own GStaplePreviewModel over the same session, and it is added
  // after the pattern wrapper.
  dialog.AddWrapper(new GStaplePreviewWrapper(new GStaplePreviewModel(session), kPicture));
  return dialog.DoModal(owner, 1);
}
