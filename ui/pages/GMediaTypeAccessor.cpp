/*
 * Serves the Paper page's media type list from the session's settings view. Callers can ask
 * whether form-to-tray assignments exist and which media ids the current paper permits. They walk
 * the printer-reported names through an owned iterator, which ResetReportedNames must create
 * first, read the stored name as shown text and write the chosen entry back. Whether MediaType or
 * MediaTypeRest is read and written depends on the paper page tab value. NeedsRefresh reports
 * whether anything the list depends on changed.
 */
#include "ui/pages/GMediaTypeAccessor.h"

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GFormToTrayDatabase.h"
#include "model/GStringAttribute.h"
#include "model/GStringConversion.h"
#include "model/MPersistentIterator.h"
#include "model/GMediaTypeNames.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "win32/Dialog.h"

using namespace GFeatureIds;

GMediaTypeAccessor::GMediaTypeAccessor(GUISession* session) : GFeatureAccessor(session) {}

// The name iterator belongs to this accessor and is freed with it.
GMediaTypeAccessor::~GMediaTypeAccessor() { delete names_; }

int16_t GMediaTypeAccessor::GetAvailability() { return 0; }

int GMediaTypeAccessor::GetAccess() { return GFeatureAccessor::GetAccess(); }

GFormToTrayDatabase* GMediaTypeAccessor::FindFormToTray() const {
  if (session_ == nullptr) return nullptr;
  return dynamic_cast<GFormToTrayDatabase*>(
      session_->GetSettingsView().FindOfClass(&kFormToTrayDatabase, GSettingsView::kFormToTrayClass));
}

int GMediaTypeAccessor::HasFormToTrayAssignments() const {
  const GFormToTrayDatabase* database = FindFormToTray();
  return database != nullptr && database->HasAssignments() ? 1 : 0;
}

int16_t GMediaTypeAccessor::CurrentPaper() const {
  // With fit-to-other-size on, the target size is the paper being checked; otherwise it is the
  // chosen paper size.
  return ReadValue(&kFitToOtherSizeChoice) != 0 ? ReadValue(&kTargetSizeChoice) : ReadValue(&kPaperSize);
}

int GMediaTypeAccessor::IsMediaAllowed(int16_t id) const {
  const GFormToTrayDatabase* database = FindFormToTray();
  return database != nullptr && database->IsPaperAndMediaAssigned(CurrentPaper(), id) ? 1 : 0;
}

void GMediaTypeAccessor::ResetReportedNames() {
  // Any earlier walk is discarded; if the session or the discovered names list is missing,
  // NextReportedName returns 0 at once.
  delete names_;
  names_ = nullptr;
  if (session_ == nullptr) return;
  GAttributeComposite* list = session_->GetSettingsView().FindComposite(&kDiscoveredMediaNames);
  if (list != nullptr) names_ = list->CreateIterator();
}

int GMediaTypeAccessor::NextReportedName(RWWString& out) {
  if (names_ == nullptr) return 0;
  // Members of another class than a string are passed over.
  while (names_->Advance() != 0) {
    const auto* name = dynamic_cast<const GStringAttribute*>(names_->Current());
    if (name == nullptr) continue;
    // The output is emptied first so the conversion starts from an empty string.
    out = RWWString();
    ToWideString(name->GetString(), out);
    return 1;
  }
  return 0;
}

void GMediaTypeAccessor::GetCurrentText(RWCString& out) const {
  out = RWCString();
  if (session_ == nullptr) return;
  // Tab value 0 reads MediaType and any other value reads MediaTypeRest, the same split SetMedia
  // uses when writing.
  const int32_t feature = ReadValue(&GFeatureIds::kPaperPageTab) == 0 ? kMediaType : kMediaTypeRest;
  session_->GetSettingsView().GetNarrowString(&feature, &out);
  const int16_t id = MediaTypeNameToStringId(out);
  // Only ids in the built-in table range are replaced by their loaded text; any other id keeps the
  // stored string unchanged.
  if (id >= kAutoSelectMediaId && id <= kLastTableMediaId) {
    RWWString shown;
    if (LoadUIString(id, &shown) != 0) ToNarrowString(shown, out);
  }
}

void GMediaTypeAccessor::SetMedia(const RWCString& text, int16_t id) {
  if (session_ == nullptr) return;
  RWCString name(text);
  // The name starts as the shown text and is passed with the id through MediaTypeStringIdToName,
  // the reverse of the mapping GetCurrentText applies.
  MediaTypeStringIdToName(id, name);
  GSettingsView view = session_->GetSettingsView();
  // On tab 0 the first-page type is set, and unless a different first page is chosen, the rest
  // pages get the same name.
  if (ReadValue(&GFeatureIds::kPaperPageTab) == 0) {
    view.SetNarrowString(&kMediaType, name);
    if (ReadValue(&kUseDiffFirstPageChoice) == 0) view.SetNarrowString(&kMediaTypeRest, name);
  } else {
    view.SetNarrowString(&kMediaTypeRest, name);
  }
}

int GMediaTypeAccessor::Changed(int32_t id) const {
  return session_ != nullptr && session_->GetSettingsView().HasChanged(&id) != 0 ? 1 : 0;
}

int GMediaTypeAccessor::NeedsRefresh() const {
  if (Changed(GFeatureIds::kPaperPageTab) || Changed(kMediaType) || Changed(kMediaTypeRest) || Changed(kUseDiffFirstPageChoice) ||
      Changed(kDiscoveredMediaNames)) {
    return 1;
  }
  // A paper size change counts only when assignments exist, because only then does the current
  // paper filter the list.
  return HasFormToTrayAssignments() != 0 && Changed(kPaperSize) ? 1 : 0;
}
