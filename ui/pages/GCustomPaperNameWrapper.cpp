/*
 * Drives the custom paper dialog's name combo box and its one action button, whose caption and
 * default-button role follow a mode of save, rename or delete. OnAttach fills the list from the
 * accessor and picks the mode from whether the current paper id lies in the custom range. Picking
 * an entry loads that paper and switches to delete mode; typing over a shown saved name switches
 * to rename and remembers the old name in nameBeforeEdit_. The button first takes the edit text as
 * the accessor's current name, then saves, renames or deletes through the accessor.
 * SetControlFromFeature brings the mode, list and selection back in line after the accessor
 * reports a change.
 */
#include "ui/pages/GCustomPaperNameWrapper.h"

#include <cctype>

#include "model/GCustomMediaSize.h"
#include "model/GPaperIds.h"
#include "model/GStringConversion.h"
#include "resources/StringIds.h"
#include "ui/framework/GModalDialog.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GCustomPaperAccessor.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"
#include "win32/User.h"
#include "win32/Window.h"

namespace {

constexpr int kTitleUntitled = StringIds::kUntitled;

// Strips leading and trailing whitespace by moving two indexes inward: for "  A4 " begin stops at
// 2 and end at 4, giving "A4"; an all-blank text gives an empty string. Bytes are cast to unsigned
// char because isspace is undefined for negative values other than EOF.
RWCString Trimmed(const RWCString& text) {
  size_t begin = 0;
  size_t end = text.Length();
  while (begin < end && std::isspace(static_cast<unsigned char>(text.Data()[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text.Data()[end - 1]))) --end;
  return RWCString(text.Data() + begin, end - begin);
}

}  // namespace

GCustomPaperNameWrapper::GCustomPaperNameWrapper(GCustomPaperAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

GCustomPaperNameWrapper::~GCustomPaperNameWrapper() = default;

// The constructor takes a GCustomPaperAccessor, so the base's accessor pointer is cast back to
// that type.
GCustomPaperAccessor* GCustomPaperNameWrapper::Papers() const { return static_cast<GCustomPaperAccessor*>(accessor_); }

void GCustomPaperNameWrapper::OnAttach() {
  // The combo must be attached before FillList writes into it.
  combo_.Attach(dialog_, static_cast<int16_t>(GetControlId(0)));
  FillList();
  if (Papers() == nullptr) return;
  const int16_t paper = Papers()->GetValue();
  // A paper id outside the custom range starts a fresh untitled entry to be saved. An id inside
  // the range selects that saved entry and loads its size as the current one, so the button offers
  // to delete it.
  if (paper < GPaperIds::kFirstCustomPaper || paper > GPaperIds::kLastCustomPaper) {
    ResetToUntitled();
    SetMode(kSave);
  } else {
    SetMode(kDelete);
    combo_.SelectByItemData(paper);
    Papers()->LoadCurrent(paper);
  }
}

void GCustomPaperNameWrapper::FillList() {
  // The list is cleared and rebuilt from the start, so calling this again after the accessor's
  // list changes leaves no stale entries. Each entry's item data is its paper id, and later
  // selections look entries up by that id.
  combo_.ResetContent();
  if (Papers() == nullptr) return;
  Papers()->RewindList();
  RWCString name;
  int16_t paperId = 0;
  while (Papers()->NextPaper(&name, &paperId) != 0) combo_.AddStringWithData(ToWide(name), paperId);
}

void GCustomPaperNameWrapper::ResetToUntitled() {
  if (Papers() == nullptr) return;
  RWCString name;
  // The untitled caption comes from the string table as wide text and is narrowed to the form the
  // accessor stores.
  ToNarrowString(pages::Text(kTitleUntitled), name);
  Papers()->SetCurrentName(name);
  combo_.SetEditText(ToWide(name));
}

// Records the mode without changing the button caption. In delete mode Enter goes to the dialog's
// third button, which chooses the shown paper in OnMessage; in the other modes it goes to the
// action button.
void GCustomPaperNameWrapper::SetModeValue(int16_t mode) {
  mode_ = mode;
  if (dialog_ != nullptr) {
    SendMessageW(dialog_, DM_SETDEFID, static_cast<WPARAM>(mode == kDelete ? GModalDialog::kThirdButton : GetControlId(1)),
                 0);
  }
}

void GCustomPaperNameWrapper::SetMode(int16_t mode) {
  SetModeValue(mode);
  // The mode constants are themselves string ids, so the button caption is the text of the mode.
  if (dialog_ != nullptr) SetDlgItemTextIfChanged(dialog_, GetControlId(1), pages::Text(mode).Data());
}

void GCustomPaperNameWrapper::SetControlFromFeature(int force) {
  GCustomPaperAccessor* papers = Papers();
  // With force 0 the controls are refreshed only when the accessor reports a change.
  if (papers == nullptr || (force == 0 && papers->HasChanged() == 0)) return;
  // While the edited name is a built-in form name, the list, mode and selection stay as they are;
  // only the caption is rewritten below.
  if (papers->IsBuiltInFormName() == 0) {
    if (papers->ListChanged() != 0) FillList();
    // If the paper shown for deletion no longer exists, the dialog drops back to an untitled save.
    // A rename whose original entry has vanished becomes a plain save of the new name.
    if (mode_ == kDelete && papers->CurrentExists() == 0) {
      mode_ = kSave;
      ResetToUntitled();
    } else if (mode_ == kRename && papers->FindByName(nameBeforeEdit_) == nullptr) {
      mode_ = kSave;
    }
    // When the current name matches a saved size, the combo selection follows it by paper id.
    if (GCustomMediaSize* saved = papers->FindByName(papers->GetCurrentName())) {
      combo_.SelectByItemData(saved->GetPaperId());
    }
  }
  SetMode(mode_);
}

void GCustomPaperNameWrapper::ReadControlIntoFeature() {}

void GCustomPaperNameWrapper::RefreshAvailability() {
  if (accessor_ != nullptr) ApplyAvailability(accessor_->GetAvailability());
}

bool GCustomPaperNameWrapper::TakeEditedName(bool trim) {
  RWWString typed;
  combo_.GetEditText(&typed);
  // The custom sizes keep their names in the code page of non-Unicode
  // programs: a name with a character it lacks is not taken (it would
  // become "Untitled", or the name of another size).
  RWCString name;
  if (ToNarrowString(typed, name) == 0) return false;
  // An empty edit becomes the untitled caption. The name is then read back from the combo so that
  // it matches what ResetToUntitled wrote.
  if (name.Length() == 0) {
    ResetToUntitled();
    combo_.GetEditText(&name);
  }
  // The trimmed text is written back so that the edit shows the name actually stored. On kill
  // focus trim is false, so blanks stay until the button is pressed.
  if (trim) {
    name = Trimmed(name);
    combo_.SetEditText(ToWide(name));
  }
  Papers()->SetCurrentName(name);
  return true;
}

int GCustomPaperNameWrapper::RefuseBuiltInName() {
  if (Papers()->IsBuiltInFormName() == 0) return 0;
  UIMessageBox(dialog_, pages::Text(StringIds::kBuiltInPaperName), pages::Text(StringIds::kCustomPaperProblem), MB_OK | MB_ICONSTOP);
  // The name is reset to untitled so that the built-in name does not remain the edited one.
  ResetToUntitled();
  return 1;
}

void GCustomPaperNameWrapper::Save() {
  GCustomPaperAccessor* papers = Papers();
  if (RefuseBuiltInName() != 0) return;
  // Saving over an existing name needs Yes to the replace question, and the old entry is deleted
  // first.
  if (papers->CurrentExists() != 0) {
    if (UIMessageBox(dialog_, pages::Text(StringIds::kReplaceCustomPaper), pages::Text(StringIds::kCustomPaperProblem), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    papers->DeleteCurrent();
  }
  // Any result but 1 from SaveCurrent is reported as too many custom sizes, and the mode stays
  // unchanged.
  if (papers->SaveCurrent() == 1) {
    SetMode(kDelete);
  } else {
    UIMessageBox(dialog_, pages::Text(StringIds::kTooManyCustomPapers), pages::Text(StringIds::kCustomPaperProblem), MB_OK | MB_ICONSTOP);
  }
}

void GCustomPaperNameWrapper::Rename() {
  GCustomPaperAccessor* papers = Papers();
  if (RefuseBuiltInName() != 0) return;
  // The new name must not already belong to a saved size.
  if (papers->CurrentExists() != 0) {
    UIMessageBox(dialog_, pages::Text(StringIds::kCustomPaperNameTaken), pages::Text(StringIds::kCustomPaperProblem), MB_OK | MB_ICONSTOP);
    return;
  }
  // A rename is a delete followed by a save. The current name is briefly switched to the old one
  // so that DeleteCurrent removes the old entry, then the new name is restored before Save stores
  // the size under it. If the old entry no longer exists, nothing is deleted and the rename is
  // just a save.
  const RWCString newName = papers->GetCurrentName();
  papers->SetCurrentName(nameBeforeEdit_);
  if (papers->FindByName(nameBeforeEdit_) != nullptr) papers->DeleteCurrent();
  papers->SetCurrentName(newName);
  Save();
}

void GCustomPaperNameWrapper::Delete() {
  // The mode is not changed here; SetControlFromFeature moves delete mode back to save once
  // CurrentExists reports 0.
  Papers()->DeleteCurrent();
  ResetToUntitled();
}

int GCustomPaperNameWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  GCustomPaperAccessor* papers = Papers();
  if (papers == nullptr || message != WM_COMMAND) return 0;
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == GetControlId(0)) {
    switch (code) {
      case CBN_SELCHANGE: {
        const int16_t index = combo_.GetCurSel();
        // An index of -1 means nothing is selected and is ignored. Only the mode value and default
        // button change here; the caption is rewritten by the next SetMode call, such as the one
        // at the end of SetControlFromFeature.
        if (index < 0) return 0;
        SetModeValue(kDelete);
        papers->LoadCurrent(static_cast<int16_t>(combo_.GetItemData(index)));
        return 1;
      }
      case CBN_KILLFOCUS:
        // Leaving the box stores the typed name untrimmed; a name the code page cannot hold is
        // quietly not taken.
        TakeEditedName(false);
        return 1;
      case CBN_EDITCHANGE:
        // Only the first keystroke after a saved paper is shown records its name and enters rename
        // mode. Later keystrokes find the mode already set to rename and keep the name recorded
        // first.
        if (mode_ == kDelete) {
          nameBeforeEdit_ = papers->GetCurrentName();
          SetModeValue(kRename);
        }
        return 1;
      default:
        return 0;
    }
  }
  if (id == GetControlId(1) && code == BN_CLICKED) {
    // In delete mode the text is not trimmed, so the listed name is used exactly as shown. A name
    // that cannot be narrowed stops the action with a message.
    if (!TakeEditedName(mode_ != kDelete)) {
      UIMessageBox(dialog_, pages::Text(StringIds::kTextNotKept), pages::Text(StringIds::kCustomPaperProblem),
                   MB_OK | MB_ICONSTOP);
      return 1;
    }
    if (mode_ == kSave) {
      Save();
    } else if (mode_ == kRename) {
      Rename();
    } else if (UIMessageBox(dialog_, pages::Text(StringIds::kDeleteQuestion), pages::Text(StringIds::kWarningTitle), MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK) {
      Delete();
    }
    return 1;
  }
  if (id == GModalDialog::kThirdButton && mode_ == kDelete) {
    // Closing with a saved paper shown chooses it.
    const int16_t index = combo_.GetCurSel();
    // When nothing is selected, the paper value is left alone.
    if (index >= 0) papers->SetValue(static_cast<int16_t>(combo_.GetItemData(index)));
    return 1;
  }
  return 0;
}

int GCustomPaperNameWrapper::MediaNameCallback(const RWWString& name, void* wrapper) {
  auto* self = static_cast<GCustomPaperNameWrapper*>(wrapper);
  if (self == nullptr || self->Papers() == nullptr) return 0;
  // A form named outside the code page is no name the edited one can be.
  RWCString narrow;
  if (ToNarrowString(name, narrow) == 0) return 0;
  // Compare returns 0 for equal names, which becomes the callback's 1.
  return narrow.Compare(self->Papers()->GetCurrentName(), 1) == 0 ? 1 : 0;
}
