/*
 * Keeps the choice of a different paper for the first page in the settings. When the choice is off
 * at construction, and each time it is written, the first page's input bin and media type are
 * copied to the settings for the rest of the document.
 */
#include "ui/pages/GDiffFirstPageAccessor.h"

#include "model/GFeatureIds.h"
#include "rw/RWWString.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/GWrapper.h"
#include "ui/framework/UIResources.h"
#include "win32/Dialog.h"

using namespace GFeatureIds;

GDiffFirstPageAccessor::GDiffFirstPageAccessor(GUISession* session)
    : GKeyedFeatureAccessor(session, &kUseDiffFirstPageChoice) {
  if (session_ != nullptr && GetValue() == 0) RestFollowsFirst();
}

void GDiffFirstPageAccessor::RestFollowsFirst() {
  GSettingsView settings = session_->GetSettingsView();
  settings.SetInt(&kInputBinRest, ReadValue(&kInputBin));
  RWWString type;
  settings.GetString(&kMediaType, &type);
  settings.SetString(&kMediaTypeRest, type);
}

int16_t GDiffFirstPageAccessor::GetAvailability() {
  // Hidden only in the tabbed layout (value 1) while a tab other than 0 is shown.
  return ReadValue(&kTabbedPaperLayout) == 1 && ReadValue(&kPaperPageTab) != 0 ? GWrapper::kHidden
                                                                                : GWrapper::kShownEnabled;
}

int GDiffFirstPageAccessor::SetValue(int16_t value) {
  if (session_ == nullptr) return 0;
  const int result = GKeyedFeatureAccessor::SetValue(value);
  // Outside the tabbed layout, turning the choice off resets the stored page tab to 0.
  if (ReadValue(&kTabbedPaperLayout) != 1 && value == 0) session_->GetUIStateView().SetInt(&kPaperPageTab, 0);
  RestFollowsFirst();
  return result;
}
