/*
 * Drives the Configure page's "Update Now" button through a GUpdateNowAccessor. A click runs the
 * update and either reports its failure in a message box or tells the session that the pages need
 * refreshing. The button is enabled only while the printer offers a bidirectional update or an
 * auto-configuration state.
 */
#include "ui/pages/GUpdateNowWrapper.h"

#include "model/GAttributeComposite.h"
#include "model/GSettingQuery.h"
#include "resources/StringIds.h"
#include "ui/framework/GFeatureTipWrapper.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GUpdateNowAccessor.h"
#include "win32/Dialog.h"
#include "win32/User.h"
#include "win32/Window.h"

namespace {

constexpr int kCommunicationError = StringIds::kCommunicationError;
constexpr int kModelMismatchError = StringIds::kModelMismatchError;
constexpr int kInformationTitle = StringIds::kInformationTitle;

}  // namespace

GUpdateNowWrapper::GUpdateNowWrapper(GUpdateNowAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

// Only a click on row 0's button is handled. On failure it returns 0 after the message box; on
// success it returns 1.
int GUpdateNowWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND || LOWORD(wParam) != GetControlId(0) || HIWORD(wParam) != BN_CLICKED) return 0;
  const int16_t result = Update()->RunUpdate(dialog_);
  if (result != 0) {
    // Only the result kModelMismatch (8) picks the model-mismatch text. Every other nonzero result
    // shows the communication error.
    ShowMessageBox(dialog_, LoadedUIString(result == kModelMismatch ? kModelMismatchError : kCommunicationError),
                   LoadedUIString(kInformationTitle), MB_OK | MB_ICONSTOP);
    return 0;
  }
  // Asks the session to refresh every page, since the printer's options may now differ.
  if (GUISession* session = Update()->GetSession()) session->SetRefreshNeeded(1);
  return 1;
}

// The row is first made shown and enabled. Then the button alone is greyed when neither source of
// an update is present.
void GUpdateNowWrapper::RefreshAvailability() {
  ApplyAvailability(kShownEnabled);
  const bool usable = Update()->GetBidiUpdateAvailable() != 0 || Update()->GetAutoConfigurationState() != 0;
  EnableControl(0, usable ? 1 : 0);
}
