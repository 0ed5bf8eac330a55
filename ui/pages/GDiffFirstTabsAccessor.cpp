/*
 * Keeps the Paper page's tab state: the constructor seeds the selected-tab key in the UI state and
 * reads the tab mode from the settings, HasChanged reports when the different-first-page choice or
 * the tab key moved, and ResetBackCover clears the back cover when the strip falls back to a
 * single tab.
 */
#include "ui/pages/GDiffFirstTabsAccessor.h"

#include "model/GFeatureIds.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "win32/Dialog.h"

using namespace GFeatureIds;

GDiffFirstTabsAccessor::GDiffFirstTabsAccessor(GUISession* session)
    : GKeyedFeatureAccessor(session, &kPaperPageTab), tabMode_(2) {
  if (session_ == nullptr) return;
  session_->GetUIStateView().AddIntIfMissing(0, &kPaperPageTab);
  int mode = 0;
  if (session_->GetSettingsView().GetInt(&kDiffFirstTabMode, &mode) != 0) tabMode_ = static_cast<int16_t>(mode);
}

int GDiffFirstTabsAccessor::HasChanged() {
  if (session_ == nullptr) return 0;
  // Either change counts, so the strip is rebuilt when the check box flips as well as when the tab
  // moves.
  return session_->GetSettingsView().HasChanged(&kUseDiffFirstPageChoice) != 0 ||
                 session_->GetSettingsView().HasChanged(&kPaperPageTab) != 0
             ? 1
             : 0;
}

int GDiffFirstTabsAccessor::IsDiffFirstPage() const { return ReadValue(&kUseDiffFirstPageChoice) == 1 ? 1 : 0; }

void GDiffFirstTabsAccessor::ResetBackCover() {
  if (session_ == nullptr) return;
  GSettingsView settings = session_->GetSettingsView();
  // Settings without a back-cover choice are left alone.
  if (settings.Contains(&kBackCoverChoice) == 0) return;
  settings.SetInt(&kBackCoverChoice, 0);
  settings.SetInt(&kBackCoverTrayChoice, ReadValue(&kInputBin));
}
