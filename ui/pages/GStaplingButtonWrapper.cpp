/*
 * A push button that neither loads nor stores any value. Its StaplerChoice accessor is used only
 * to reach the session and to decide availability. A click opens the Stapling Options dialog,
 * which edits the Stapling setting through its own wrappers.
 */
#include "ui/pages/GStaplingButtonWrapper.h"

#include "model/GFeatureIds.h"
#include "rw/RWCString.h"
#include "ui/framework/GModalDialog.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/StaplingOptionsDialog.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

using namespace GFeatureIds;

GStaplingButtonWrapper::GStaplingButtonWrapper(GUISession* session, const GControlRow* table)
    : GWrapper(new GKeyedFeatureAccessor(session, &kStaplerChoice), table) {}

// Empty because the button shows no value, so there is nothing to load or store.
void GStaplingButtonWrapper::SetControlFromFeature(int) {}

void GStaplingButtonWrapper::ReadControlIntoFeature() {}

void GStaplingButtonWrapper::RefreshAvailability() {
  auto* stapler = static_cast<GKeyedFeatureAccessor*>(GetAccessor());
  GUISession* session = stapler != nullptr ? stapler->GetSession() : nullptr;
  RWCString accessory;
  if (session != nullptr) session->GetSettingsView().GetNarrowString(&kAccessoryOutputBins, &accessory);
  // Any accessory value other than K5206 hides the button, including the case of no session, where
  // nothing is read. A session-less wrapper therefore returns here before the stapler is
  // dereferenced.
  if (accessory != RWCString("K5206")) {
    ApplyAvailability(kHidden);
    return;
  }
  // Enabled only while StaplerChoice is 1; any other value leaves the button shown but greyed.
  ApplyAvailability(stapler->GetValue() == 1 ? kShownEnabled : kShownDisabled);
}

int GStaplingButtonWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND || LOWORD(wParam) != GetControlId(0) || HIWORD(wParam) != BN_CLICKED) return 0;
  if (GetAccessor() == nullptr) return 0;
  // Returns 1 only when the dialog closes with OK; returns 0 on cancel or when the click is not on
  // this button.
  return RunStaplingOptionsDialog(GetAccessor()->GetSession(), dialog_) == GModalDialog::kOk ? 1 : 0;
}
