/*
 * Opens the Watermark Details dialog from the Effects page's edit button and settles the session's
 * watermark state once the dialog closes. A click runs RunDialog, which remembers the selected
 * watermark, fills a modal dialog with the list, font, size and angle groups, two feature tips and
 * a page preview, and runs it. On OK a pending edit is committed and the chosen name goes to the
 * first page; on cancel the remembered selection returns.
 */
#include "ui/pages/GWatermarkEditButtonWrapper.h"

#include "model/GFeatureIds.h"
#include "model/GStringConversion.h"
#include "resources/ControlIds.h"
#include "resources/HelpIds.h"
#include "rw/RWCString.h"
#include "rw/RWWString.h"
#include "ui/framework/GFeatureTipAccessor.h"
#include "ui/framework/GFeatureTipWrapper.h"
#include "ui/framework/GModalDialog.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GPreviewWrapper.h"
#include "ui/pages/GStaplePreviewModel.h"
#include "ui/pages/GStaplePreviewWrapper.h"
#include "ui/pages/GWMAngleWrapper.h"
#include "ui/pages/GWMFontWrapper.h"
#include "ui/pages/GWMSizeWrapper.h"
#include "ui/pages/GWatermarkAccessor.h"
#include "ui/pages/GWatermarkListWrapper.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

namespace {

using namespace ControlIds;
using namespace HelpIds;
using namespace GFeatureIds;

}  // namespace

GWatermarkEditButtonWrapper::GWatermarkEditButtonWrapper(GWatermarkAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

GWatermarkEditButtonWrapper::~GWatermarkEditButtonWrapper() = default;

// Only a click on row 0's control is handled, returning 1; every other message returns 0. The
// dialog's result is dropped because RunDialog has already acted on it.
int GWatermarkEditButtonWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED || LOWORD(wParam) != GetControlId(0)) return 0;
  RunDialog();
  return 1;
}

int GWatermarkEditButtonWrapper::RunDialog() {
  // Without an accessor no dialog is shown and 0 is returned.
  auto* marks = static_cast<GWatermarkAccessor*>(accessor_);
  if (marks == nullptr) return 0;
  GUISession* session = marks->GetSession();
  // The selection's name is taken before the dialog runs, so that a cancel can put it back.
  marks->SelectCurrent();
  RWWString remembered;
  marks->GetSelectedName(&remembered);

  GModalDialog dialog(kDialog, session, 1, kDialogHelp);
  // Each row pairs a control id with its help id, and {0, 0} ends a table; the row order must
  // match the row numbers each wrapper uses.
  static const GControlRow kList[] = {{kWatermarkList, kWatermarkListHelp},
                                      {kWatermarkNewButton, kWatermarkNewHelp},
                                      {kWatermarkDeleteButton, kWatermarkDeleteHelp},
                                      {kWatermarkTextEdit, kWatermarkTextHelp},
                                      {0, 0}};
  static const GControlRow kFont[] = {{kWatermarkFontList, kWatermarkFontHelp},
                                      {kWatermarkShadingList, kWatermarkShadingHelp},
                                      {kWatermarkStyleList, kWatermarkStyleHelp},
                                      {kWatermarkColorList, kWatermarkColorHelp},
                                      {0, 0}};
  static const GControlRow kSize[] = {{kWatermarkSizeEdit, kWatermarkSizeHelp},
                                      {kWatermarkSizeArrows, kWatermarkSizeHelp},
                                      {0, 0}};
  static const GControlRow kAngle[] = {{kWatermarkDiagonalCheck, kWatermarkDiagonalHelp},
                                       {kWatermarkHorizontalCheck, kWatermarkHorizontalHelp},
                                       {kWatermarkAngleCheck, kWatermarkAngleHelp},
                                       {kWatermarkAngleEdit, kWatermarkAngleEditHelp},
                                       {kWatermarkAngleArrows, kWatermarkAngleArrowsHelp},
                                       {0, 0}};
  static const GControlRow kEditTip[] = {{kWatermarkTextTip, -1}, {0, 0}};
  static const GControlRow kNewTip[] = {{kWatermarkNewTip, -1}, {0, 0}};
  // Each group gets its own accessor, but every accessor is built on the same session.
  dialog.AddWrapper(new GWatermarkListWrapper(new GWatermarkAccessor(session), kList));
  dialog.AddWrapper(new GWMFontWrapper(new GWatermarkAccessor(session), kFont));
  dialog.AddWrapper(new GWMSizeWrapper(new GWatermarkAccessor(session), kSize));
  dialog.AddWrapper(new GWMAngleWrapper(new GWatermarkAccessor(session), kAngle));
  const GRuleKeyPair editKeys = GRuleKeys::kWatermarkEdit;
  const int32_t newAvailability = GWatermarkAccessor::kNewTipAvailability;
  const int32_t newReason = GWatermarkAccessor::kNewTipReason;
  dialog.AddWrapper(new GFeatureTipWrapper(
      new GFeatureTipAccessor(session, &editKeys.availability, &editKeys.reason), kEditTip, 0));
  dialog.AddWrapper(
      new GFeatureTipWrapper(new GFeatureTipAccessor(session, &newAvailability, &newReason), kNewTip, 0));
  // The page as it will print, beside the watermark's settings.
  static const GControlRow kPicture[] = {{GPreviewWrapper::kControl, kPreviewHelp}, {0, 0}};
  dialog.AddWrapper(new GStaplePreviewWrapper(new GStaplePreviewModel(session), kPicture));
  dialog.BuildHelpTable();
  const int result = dialog.DoModal(dialog_, 0);

  const int16_t state = marks->GetState();
  // Only a new record, newly typed text or a changed stored watermark is committed; any other
  // state leaves the pool untouched.
  if (result == GModalDialog::kOk) {
    if (state == GWatermarkAccessor::kNewRecord || state == GWatermarkAccessor::kNewTyped ||
        state == GWatermarkAccessor::kStoredChanged)
      marks->Commit();
    marks->SetEditable(0);
    RWWString selected;
    marks->GetSelectedName(&selected);
    // The name selected when the dialog closed, not the one remembered on entry, becomes the first
    // page's watermark.
    marks->SetFirstPageByName(selected);
  } else {
    // The lookup takes a narrow name, so the wide name is converted first; if no watermark has
    // that name any more, the selection stays as the dialog left it.
    RWCString narrow;
    ToNarrowString(remembered, narrow);
    if (marks->FindByName(narrow) != nullptr) marks->SelectByName(remembered);
    // An empty remembered name means nothing was selected on entry, so the state returns to none
    // selected; otherwise it becomes stored and unchanged.
    marks->SetState(remembered.IsEmpty() ? GWatermarkAccessor::kNoneSelected : GWatermarkAccessor::kStoredUnchanged);
    marks->SetEditable(0);
  }
  // Both paths may have changed the session, so a refresh is requested either way.
  if (session != nullptr) session->SetRefreshNeeded(1);
  return result;
}

// The button holds no value, so there is nothing to load or to store.
void GWatermarkEditButtonWrapper::SetControlFromFeature(int) {}

void GWatermarkEditButtonWrapper::ReadControlIntoFeature() {}

// Each refresh first enables the button, then disables it when the kNoSystemSave value is non-zero
// and the session's flag 8 is clear; without a session it stays enabled.
void GWatermarkEditButtonWrapper::RefreshAvailability() {
  ApplyAvailability(kShownEnabled);
  auto* marks = static_cast<GWatermarkAccessor*>(accessor_);
  GUISession* session = marks != nullptr ? marks->GetSession() : nullptr;
  if (session != nullptr && marks->ReadValue(&kNoSystemSave) != 0 && session->IsFlag8Set() == 0)
    EnableControl(0, 0);
}
