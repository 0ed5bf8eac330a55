/*
 * Drives the type combo box. FillList rebuilds the items from the table ids and the reported
 * names, filtered by form-to-tray assignments. SetControlFromFeature refills the list and selects
 * the entry by text. ReadControlIntoFeature stores the selected entry's text and item data, where
 * the item data is the media id.
 */
#include "ui/pages/GMediaTypeWrapper.h"

#include "model/GAttributeComposite.h"
#include "rw/RWCString.h"
#include "rw/RWWString.h"
#include "model/GMediaTypeNames.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GMediaTypeAccessor.h"
#include "win32/Dialog.h"

GMediaTypeWrapper::GMediaTypeWrapper(GMediaTypeAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

GMediaTypeWrapper::~GMediaTypeWrapper() = default;

GMediaTypeAccessor* GMediaTypeWrapper::Media() const { return static_cast<GMediaTypeAccessor*>(accessor_); }

void GMediaTypeWrapper::FillList() {
  GMediaTypeAccessor* media = Media();
  // The list is emptied before the null check, so without an accessor it stays empty.
  combo_.ResetContent();
  if (media == nullptr) return;
  const int assigned = media->HasFormToTrayAssignments();
  for (int16_t id = kAutoSelectMediaId; id <= kLastTableMediaId; ++id) {
    RWWString shown;
    // A type whose name the string table lacks is not offered.
    if (LoadUIString(id, &shown) == 0 || shown.Length() == 0) continue;
    // Automatic selection is offered even when the assignments allow no other type.
    if (assigned == 0 || id == kAutoSelectMediaId || media->IsMediaAllowed(id) != 0) {
      combo_.AddStringWithData(shown, id);
    }
  }
  media->ResetReportedNames();
  RWWString name;
  // Reported names take ids counted from kFirstReportedMediaId by their position, and a skipped
  // empty name still uses its slot. Example: if the second name is empty, the third gets
  // kFirstReportedMediaId + 2.
  for (int i = 0; i < kMaxReportedMediaNames && media->NextReportedName(name) != 0; ++i) {
    const auto id = static_cast<int16_t>(kFirstReportedMediaId + i);
    // An empty reported name could not be told from automatic selection.
    if (name.Length() == 0) continue;
    if (assigned == 0 || media->IsMediaAllowed(id) != 0) combo_.AddStringWithData(name, id);
  }
}

void GMediaTypeWrapper::OnAttach() {
  // The control is attached first so that FillList fills the dialog's combo box.
  combo_.Attach(dialog_, static_cast<int16_t>(GetControlId(0)));
  FillList();
}

void GMediaTypeWrapper::SetControlFromFeature(int force) {
  GMediaTypeAccessor* media = Media();
  if (media == nullptr) return;
  if (force == 0 && media->NeedsRefresh() == 0) return;
  FillList();
  RWCString current;
  media->GetCurrentText(current);
  combo_.SelectByText(current);
}

void GMediaTypeWrapper::ReadControlIntoFeature() {
  GMediaTypeAccessor* media = Media();
  if (media == nullptr) return;
  RWCString text;
  if (combo_.GetSelectedText(&text) == 0) return;
  const int data = combo_.GetSelectedItemData();
  // Only the ids the list itself gives are stored.
  if (data < kAutoSelectMediaId || data >= kFirstReportedMediaId + kMaxReportedMediaNames ||
      (data > kLastTableMediaId && data < kFirstReportedMediaId)) {
    // Rejects ids below automatic selection, ids past the last reported slot and ids in the gap
    // between the table range and the reported range.
    return;
  }
  media->SetMedia(text, static_cast<int16_t>(data));
}

int GMediaTypeWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return OnComboSelectionChange(message, wParam);
}

void GMediaTypeWrapper::RefreshAvailability() {
  if (accessor_ != nullptr) ApplyAvailability(accessor_->GetAvailability());
}
