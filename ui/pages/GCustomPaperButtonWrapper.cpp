/*
 * Opens the custom paper dialog from the page's button. Before the dialog runs, the working record
 * is loaded from the current paper size. The name, height, width and unit wrappers each get their
 * own GCustomPaperAccessor over the same session, so they all edit that one template record.
 * Availability follows the paper-size rules, and the button is also disabled when the custom-size
 * rule says so.
 */
#include "ui/pages/GCustomPaperButtonWrapper.h"

#include "resources/ControlIds.h"
#include "resources/HelpIds.h"
#include "ui/framework/GModalDialog.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GCustomPaperAccessor.h"
#include "ui/pages/GCustomPaperHeightWrapper.h"
#include "ui/pages/GCustomPaperNameWrapper.h"
#include "ui/pages/GCustomPaperUnitWrapper.h"
#include "ui/pages/GCustomPaperWidthWrapper.h"
#include "win32/Dialog.h"
#include "win32/User.h"
#include "win32/Window.h"

namespace {

using namespace ControlIds;
using namespace HelpIds;

}  // namespace

GCustomPaperButtonWrapper::GCustomPaperButtonWrapper(GCustomPaperAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

GCustomPaperButtonWrapper::~GCustomPaperButtonWrapper() = default;

int GCustomPaperButtonWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  auto* papers = static_cast<GCustomPaperAccessor*>(accessor_);
  // Only a command from row 0, the button, is handled; everything else returns 0.
  if (papers == nullptr || message != WM_COMMAND || LOWORD(wParam) != GetControlId(0)) return 0;
  GUISession* session = papers->GetSession();
  // Loading first gives the dialog's controls the selected paper to start from.
  papers->LoadCurrent(papers->GetValue());
  GModalDialog dialog(kDialog, session, 1, kDialogHelp);
  // Each control table ends with a {0, 0} row.
  static const GControlRow kName[] = {{kCustomPaperNameList, kCustomPaperNameHelp},
                                      {kCustomPaperSaveButton, kCustomPaperSaveHelp},
                                      {IDCLOSE, -1},
                                      {0, 0}};
  static const GControlRow kHeight[] = {{kCustomPaperHeightEdit, kCustomPaperHeightHelp},
                                        {kCustomPaperHeightArrows, kCustomPaperHeightHelp},
                                        {kCustomPaperHeightInchesLabel, -1},
                                        {kCustomPaperHeightMillimetresLabel, -1},
                                        {0, 0}};
  static const GControlRow kWidth[] = {{kCustomPaperWidthEdit, kCustomPaperWidthHelp},
                                       {kCustomPaperWidthArrows, kCustomPaperWidthHelp},
                                       {kCustomPaperWidthInchesLabel, -1},
                                       {kCustomPaperWidthMillimetresLabel, -1},
                                       {0, 0}};
  static const GControlRow kUnit[] = {{kCustomPaperUnitsButton, kCustomPaperUnitsHelp}, {0, 0}};
  // Separate accessors keep each wrapper's list cursor and limits apart while they share the
  // session's record.
  dialog.AddWrapper(new GCustomPaperNameWrapper(new GCustomPaperAccessor(session), kName));
  dialog.AddWrapper(new GCustomPaperHeightWrapper(new GCustomPaperAccessor(session), kHeight));
  dialog.AddWrapper(new GCustomPaperWidthWrapper(new GCustomPaperAccessor(session), kWidth));
  dialog.AddWrapper(new GCustomPaperUnitWrapper(new GCustomPaperAccessor(session), kUnit));
  // Runs modally over the page's dialog. The click counts as handled whatever the dialog returns.
  dialog.DoModal(dialog_, 0);
  return 1;
}

void GCustomPaperButtonWrapper::SetControlFromFeature(int) {}

void GCustomPaperButtonWrapper::ReadControlIntoFeature() {}

void GCustomPaperButtonWrapper::RefreshAvailability() {
  auto* papers = static_cast<GCustomPaperAccessor*>(accessor_);
  if (papers == nullptr) return;
  ApplyAvailability(papers->GetAvailability());
  // The button is turned off, on top of the paper-size availability, when the custom-size rule
  // does not read 0.
  if (papers->IsCustomButtonEnabled() == 0) EnableControl(0, 0);
}
