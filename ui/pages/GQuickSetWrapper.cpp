/*
 * Drives a page's quick-set controls, a combo of names with Save and Delete buttons, over
 * GQuickSetAccessor. All wrappers of a session share one reference-counted GQuickSetWrapperState,
 * reached through the accessor, which holds the state (default selected, saved selected, changed,
 * renaming, naming), the typed text, and the loaded prompt and default name. User actions arrive
 * through OnMessage: choosing a name applies that quick set, typing starts naming or renaming,
 * Save stores a new quick set or renames the selected one, and Delete removes it. Each EnterState
 * method sets the state, mirrors "typed but not saved" into the settings and re-enables the
 * buttons.
 */
#include "ui/pages/GQuickSetWrapper.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "model/GAttribute.h"
#include "model/GFeatureIds.h"
#include "model/GStringConversion.h"
#include "resources/StringIds.h"
#include "rw/RWWString.h"
#include "ui/framework/GGetStringDialog.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GQuickSetAccessor.h"
#include "win32/Dialog.h"
#include "win32/User.h"
#include "win32/Window.h"

namespace {

// Names of model quick sets that only printers with the duplex unit and the
// "K5210" output accessory offer.
constexpr int kDuplexAccessoryNames[] = {StringIds::kDuplexAccessory1Name, StringIds::kDuplexAccessory2Name, StringIds::kDuplexAccessory3Name, StringIds::kDuplexAccessory4Name};

// The text without blanks at either end.
RWWString TrimmedQuickSetName(const RWWString& text) {
  // Only spaces are trimmed; text of blanks alone gives an empty string because first meets last,
  // and "  A b " gives "A b".
  size_t first = 0;
  size_t last = text.Length();
  while (first < last && text.Data()[first] == u' ') ++first;
  while (last > first && text.Data()[last - 1] == u' ') --last;
  return RWWString(text.Data() + first, last - first);
}

}  // namespace

// The first wrapper makes the shared state and hands it to the accessor; later wrappers take it
// from there. Without an accessor a wrapper keeps a state of its own.
GQuickSetWrapper::GQuickSetWrapper(GQuickSetAccessor* accessor, const GControlRow* table) : GWrapper(accessor, table) {
  if (accessor != nullptr) shared_ = accessor->GetWrapperState();
  if (shared_ == nullptr) {
    shared_ = new GQuickSetWrapperState;
    if (accessor != nullptr) accessor->SetWrapperState(shared_);
  }
  ++shared_->referenceCount;
}

GQuickSetWrapper::~GQuickSetWrapper() {
  // Only the last wrapper frees the state, clearing the accessor's pointer first when it still
  // points here, so a wrapper made later starts a fresh state.
  if (--shared_->referenceCount > 0) return;
  if (QuickSets() != nullptr && QuickSets()->GetWrapperState() == shared_) QuickSets()->SetWrapperState(nullptr);
  delete shared_;
}

GQuickSetAccessor* GQuickSetWrapper::QuickSets() const { return static_cast<GQuickSetAccessor*>(accessor_); }

RWWString GQuickSetWrapper::Text(int id) const { return LoadedUIString(id); }

// ---- Attaching and refreshing ----

void GQuickSetWrapper::OnAttach() {
  combo_.Attach(dialog_, static_cast<int16_t>(GetControlId(kComboRow)));
  HWND save = GetControl(kSaveRow);
  // The Save caption is read once, at most 64 characters, so SetSaveCaption can put it back later.
  if (save != nullptr && saveCaption_.Length() == 0) saveCaption_ = GetDlgItemTextLimited(dialog_, GetControlId(kSaveRow), 64);
  GQuickSetAccessor* quickSets = QuickSets();
  if (quickSets == nullptr) return;
  // The first page of a sheet works out where the settings stand; the
  // others take the shared state as it is.
  if (shared_->dirty != 0 || quickSets->ScannerChoiceChanged() != 0) {
    shared_->dirty = 0;
    shared_->promptText = GQuickSetAccessor::LoadedText(GQuickSetAccessor::kTypePromptText);
    shared_->defaultName = GQuickSetAccessor::LoadedText(GQuickSetAccessor::kDefaultNameText);
    // The default quick set is rebuilt from the model before any match, so the default name is
    // compared with fresh defaults.
    quickSets->CreateDefaultQuickSet(shared_->defaultName);
    // With a typed, unsaved name the default name is tried; otherwise the selected name is tried,
    // falling back to the default name when it no longer matches. If the default does not match
    // either, the state becomes changed.
    RWCString candidate = shared_->defaultName;
    if (quickSets->GetTypedNotSaved() == 0) {
      candidate = quickSets->GetSelectedName();
      if (quickSets->Matches(candidate) == 0) candidate = shared_->defaultName;
    }
    if (quickSets->Matches(candidate) != 0) {
      shared_->state = candidate == shared_->defaultName ? kDefaultSelected : kSavedSelected;
      quickSets->SetSelectedName(candidate);
      quickSets->SetTypedNotSaved(0);
    } else {
      EnterState2();
    }
  }
  FillList();
  combo_.LimitText(GQuickSetAccessor::kNameLimit);
}

void GQuickSetWrapper::SetControlFromFeature(int force) {
  GQuickSetAccessor* quickSets = QuickSets();
  if (quickSets == nullptr || dialog_ == nullptr) return;
  // The OutputBin of the default and admin-default quick sets is refreshed before the list is
  // rebuilt, so matching and listing see the current default bin.
  if (quickSets->PoolChanged() != 0 || force != 0 || quickSets->ScannerChoiceChanged() != 0) {
    quickSets->RefreshOutputBin(shared_->defaultName);
    const RWCString adminDefault = quickSets->GetAdminDefaultName();
    if (adminDefault.Length() != 0) quickSets->RefreshOutputBin(adminDefault);
    FillList();
  }
  const int16_t state = shared_->state;
  // Renaming falls back to naming and keeps the typed text; the two selected states fall back to
  // changed and show the prompt. Changed and naming stay as they are.
  if ((state == kDefaultSelected || state == kSavedSelected || state == kRenaming) && quickSets->IsModified() != 0) {
    if (state == kRenaming) EnterState4();
    else EnterState2();
  }
  // While the user types a name, Enter saves it; otherwise Enter is OK.
  const bool typing = shared_->state == kRenaming || shared_->state == kNaming;
  HWND comboWindow = GetControl(kComboRow);
  if (!(typing && force == 0 && comboWindow != nullptr && GetFocus() == comboWindow)) MakeOkDefault();
  ShowState();
}

// Nothing to read here: every change reaches the settings in OnMessage through the accessor.
void GQuickSetWrapper::ReadControlIntoFeature() {}

// 1 only in per-user mode with a saved quick set selected whose item data marks it shared; such a
// quick set can then be neither saved over, renamed nor deleted.
int GQuickSetWrapper::SharedSelectedForUser() {
  GQuickSetAccessor* quickSets = QuickSets();
  if (quickSets == nullptr || quickSets->IsPerUserMode() == 0 || shared_->state != kSavedSelected) return 0;
  return combo_.GetSelectedItemData() == kSharedItem ? 1 : 0;
}

void GQuickSetWrapper::RefreshAvailability() {
  GQuickSetAccessor* quickSets = QuickSets();
  if (quickSets == nullptr) return;
  ApplyAvailability(quickSets->GetAvailability());
  int save = 0;
  int remove = 0;
  // Delete only with a saved quick set selected; Save in the changed, renaming and naming states;
  // with the default selected, neither.
  switch (shared_->state) {
    case kSavedSelected: remove = 1; break;
    case kChanged:
    case kRenaming:
    case kNaming: save = 1; break;
    default: break;
  }
  if (quickSets->CanEdit() == 0 || SharedSelectedForUser() != 0) save = remove = 0;
  EnableControl(kSaveRow, save);
  EnableControl(kDeleteRow, remove);
}

// Both selected states select by name; changed clears the selection and shows the prompt; renaming
// and naming show the typed text.
void GQuickSetWrapper::ShowState() {
  if (dialog_ == nullptr) return;
  switch (shared_->state) {
    case kDefaultSelected:
      combo_.SelectByText(shared_->defaultName);
      break;
    case kSavedSelected:
      if (QuickSets() != nullptr) combo_.SelectByText(QuickSets()->GetSelectedName());
      break;
    case kChanged:
      combo_.SetCurSel(-1);
      combo_.SetEditText(ToWide(shared_->promptText));
      break;
    default:
      combo_.SetEditText(shared_->typedText);
      break;
  }
}

// BM_SETSTYLE takes Save's default look and DM_SETDEFID makes OK the target of Enter;
// MakeSaveDefault does the reverse.
void GQuickSetWrapper::MakeOkDefault() {
  if (dialog_ == nullptr) return;
  if (HWND save = GetControl(kSaveRow)) SendMessageW(save, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  SendMessageW(dialog_, DM_SETDEFID, IDOK, 0);
}

void GQuickSetWrapper::MakeSaveDefault() {
  if (dialog_ == nullptr) return;
  if (HWND save = GetControl(kSaveRow)) SendMessageW(save, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  SendMessageW(dialog_, DM_SETDEFID, static_cast<WPARAM>(GetControlId(kSaveRow)), 0);
}

// ---- Messages ----

int GQuickSetWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  GQuickSetAccessor* quickSets = QuickSets();
  if (message != WM_COMMAND || quickSets == nullptr) return 0;
  // LOWORD is the control id and HIWORD the notification code.
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == GetControlId(kSaveRow) && code == BN_CLICKED) {
    // Other states do nothing here, but the default button and focus are still reset.
    if (shared_->state == kChanged || shared_->state == kNaming) SaveNew();
    else if (shared_->state == kRenaming) SaveTyped();
    MakeOkDefault();
    if (HWND comboWindow = GetControl(kComboRow)) SetFocus(comboWindow);
    return 1;
  }
  if (id == GetControlId(kDeleteRow) && code == BN_CLICKED) {
    // Delete only acts with a saved quick set selected; declining the question leaves everything
    // as it was.
    if (shared_->state != kSavedSelected) return 0;
    const int answer = ShowMessageBox(dialog_, Text(GQuickSetAccessor::kDeleteText),
                                      Text(GQuickSetAccessor::kDeleteTitleText), MB_OKCANCEL | MB_ICONEXCLAMATION);
    if (answer != IDOK) return 0;
    DeleteSelected();
    return 1;
  }
  if (id != GetControlId(kComboRow)) return 0;
  switch (code) {
    case CBN_SELCHANGE: {
      RWCString name;
      // A 0 from GetSelectedText means nothing is selected, and the message counts as not handled.
      if (combo_.GetSelectedText(&name) == 0) return 0;
      if (name == shared_->defaultName) {
        EnterState0();
      } else {
        EnterState1();
        // The admin default's OutputBin is refreshed before Apply writes it into the settings.
        if (name == quickSets->GetAdminDefaultName()) quickSets->RefreshOutputBin(name);
      }
      quickSets->Apply(name);
      return 1;
    }
    case CBN_KILLFOCUS:
      // The typed new name is kept in the shared state so a later Save or page can use it.
      if (shared_->state == kRenaming) combo_.GetEditText(&shared_->typedText);
      // The focus left the name: Save keeps its look and Enter goes to OK
      // (the dialog manager takes the default look from the button that
      // was the default one).
      if (HWND save = GetControl(kSaveRow)) SendMessageW(save, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      if (dialog_ != nullptr) SendMessageW(dialog_, DM_SETDEFID, IDOK, 0);
      return 0;
    case CBN_EDITCHANGE: {
      combo_.GetEditText(&shared_->typedText);
      const int16_t before = shared_->state;
      // Typing from the default or changed state starts naming a new quick set; from a saved quick
      // set it starts renaming, except for a shared one in per-user mode, where the state stays.
      if (before == kDefaultSelected || before == kChanged) {
        EnterState4();
      } else if (before == kSavedSelected && SharedSelectedForUser() == 0) {
        EnterState3();
      }
      if ((shared_->state == kRenaming || shared_->state == kNaming) && quickSets->CanEdit() != 0) MakeSaveDefault();
      // Handled only when the state changed.
      return shared_->state != before ? 1 : 0;
    }
    default:
      return 0;
  }
}

// ---- Saving and deleting ----

bool GQuickSetWrapper::AskForName(RWCString* name) {
  // The dialog takes at most kNameLimit characters, the same limit as the combo.
  GGetStringDialog ask(dialog_, GQuickSetAccessor::kNamePromptText, GQuickSetAccessor::kNameLimit);
  if (ask.DoModal() != IDOK) return false;
  // The name is taken as the user typed it in the dialog.
  return KeptName(ask.GetText(), name);
}

bool GQuickSetWrapper::KeptName(const RWWString& typed, RWCString* name) {
  // The quick sets keep their names in the code page of non-Unicode
  // programs: a name with a character it lacks would be saved as no name.
  if (ToNarrowString(typed, *name) != 0) return true;
  // On failure the name's content is not used: the user sees the message and the focus goes back
  // to the combo.
  ShowMessageBox(dialog_, Text(StringIds::kTextNotKept), Text(GQuickSetAccessor::kTitleText), MB_OK | MB_ICONSTOP);
  if (HWND comboWindow = GetControl(kComboRow)) SetFocus(comboWindow);
  return false;
}

bool GQuickSetWrapper::MayReplace(const RWCString& name) {
  // A new name passes without asking; the default name is refused and the state drops to changed;
  // any other existing name asks before replacing.
  if (QuickSets()->Exists(name) == 0) return true;
  if (name == shared_->defaultName) {
    ShowMessageBox(dialog_, Text(GQuickSetAccessor::kCannotReplaceText), Text(GQuickSetAccessor::kTitleText),
                   MB_ICONSTOP);
    if (HWND comboWindow = GetControl(kComboRow)) SetFocus(comboWindow);
    EnterState2();
    return false;
  }
  return ShowMessageBox(dialog_, Text(GQuickSetAccessor::kReplaceText), Text(GQuickSetAccessor::kTitleText),
                        MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void GQuickSetWrapper::SaveNew() {
  GQuickSetAccessor* quickSets = QuickSets();
  if (quickSets == nullptr || quickSets->GetSession() == nullptr) return;
  RWCString name;
  if (!KeptName(TrimmedQuickSetName(shared_->typedText), &name)) return;
  // A blank name or Save pressed on the prompt text starts naming and asks for the name in a
  // dialog; cancelling stops here.
  if (name.Length() == 0 || name == shared_->promptText) {
    EnterState4();
    if (!AskForName(&name)) return;
  }
  if (!MayReplace(name)) return;
  quickSets->SetSelectedName(name);
  // A colour state the printer's own colour settings stand for is saved as
  // the state that names them.
  GUISession* session = quickSets->GetSession();
  GSettingsView settings = session->GetSettingsView();
  int colourState = 0;
  bool corrected = false;
  // The colour state is rewritten only when the page's colour settings equal the model's, and
  // before Save takes its snapshot, so the quick set stores the rewritten value.
  if (settings.GetInt(&GFeatureIds::kQVTintwright, &colourState) != 0 && colourState == 6) {
    const std::unique_ptr<GAttribute> own(settings.CloneAttribute(&GFeatureIds::kTintwrightColorSettings));
    const std::unique_ptr<GAttribute> model(session->GetModelView().CloneAttribute(&GFeatureIds::kTintwrightColorSettings));
    if (own != nullptr && model != nullptr && own->Matches(model.get()) != 0) {
      settings.SetInt(&GFeatureIds::kQVTintwright, 7);
      corrected = true;
    }
  }
  if (quickSets->Save(name) == 0) return;
  // Applying the saved quick set brings the settings to the same colour state as the quick set, so
  // they match it.
  if (corrected) quickSets->Apply(name);
  Refresh(1);
  if (combo_.SelectByText(name) != 0) {
    // The new item's data follows FillList's marks: own in per-user mode, shared otherwise.
    combo_.SetItemData(combo_.GetCurSel(), quickSets->IsPerUserMode() != 0 ? kOwnItem : kSharedItem);
  }
  EnterState1();
  // The pool is stored right after the save.
  session->SaveQuickSetPool();
}

void GQuickSetWrapper::SaveTyped() {
  GQuickSetAccessor* quickSets = QuickSets();
  if (quickSets == nullptr) return;
  RWWString typed;
  combo_.GetEditText(&typed);
  RWCString name;
  if (!KeptName(TrimmedQuickSetName(typed), &name)) return;
  // An empty name asks through the dialog; cancelling leaves the state renaming.
  if (name.Length() == 0 && !AskForName(&name)) return;
  // Keeping the selected quick set's own name changes nothing but the state.
  if (name == quickSets->GetSelectedName()) {
    EnterState1();
    return;
  }
  if (!MayReplace(name)) return;
  // The state goes to saved whatever Rename returns.
  quickSets->Rename(name);
  EnterState1();
}

void GQuickSetWrapper::DeleteSelected() {
  GQuickSetAccessor* quickSets = QuickSets();
  if (quickSets == nullptr) return;
  quickSets->DeleteByName(quickSets->GetSelectedName());
  // No saved quick set is selected after deleting, so the state becomes changed and the prompt
  // shows.
  EnterState2();
}

// ---- The list ----

void GQuickSetWrapper::FillList() {
  GQuickSetAccessor* quickSets = QuickSets();
  if (quickSets == nullptr || dialog_ == nullptr) return;
  combo_.ResetContent();
  const bool accessoryNames = quickSets->HasDuplexAccessoryNames() != 0;
  quickSets->ResetIterator(quickSets->GetPool());
  // The names only printers with the accessory offer, loaded once.
  std::vector<RWCString> reserved;
  // Without the accessor, model quick sets with these names are left out of the list.
  if (!accessoryNames) {
    for (int id : kDuplexAccessoryNames) {
      RWCString text = GQuickSetAccessor::LoadedText(id);
      if (text.Length() != 0) reserved.push_back(text);
    }
  }
  RWCString name;
  int shared = 0;
  while (quickSets->NextQuickSet(&name, &shared) != 0) {
    // Only named quick sets the printer as configured can take are listed.
    if (name.Length() == 0 || quickSets->IsApplicable(name) == 0) continue;
    if (std::find(reserved.begin(), reserved.end(), name) != reserved.end()) continue;
    combo_.AddStringWithData(ToWide(name), shared != 0 ? kSharedItem : kOwnItem);
  }
}

void GQuickSetWrapper::SetSaveCaption() {
  // Does nothing until OnAttach has read a caption.
  if (dialog_ != nullptr && saveCaption_.Length() != 0)
    SetDlgItemTextIfChanged(dialog_, GetControlId(kSaveRow), saveCaption_);
}

// ---- States ----

void GQuickSetWrapper::EnterState0() {
  shared_->state = kDefaultSelected;
  // Both selected states clear the typed flag and restore the Save caption; the typing states set
  // the flag and leave the caption.
  if (QuickSets() != nullptr) QuickSets()->SetTypedNotSaved(0);
  SetSaveCaption();
  RefreshAvailability();
}

void GQuickSetWrapper::EnterState1() {
  shared_->state = kSavedSelected;
  if (QuickSets() != nullptr) QuickSets()->SetTypedNotSaved(0);
  SetSaveCaption();
  RefreshAvailability();
}

void GQuickSetWrapper::EnterState3() {
  shared_->state = kRenaming;
  if (QuickSets() != nullptr) QuickSets()->SetTypedNotSaved(1);
  RefreshAvailability();
}

void GQuickSetWrapper::EnterState4() {
  shared_->state = kNaming;
  if (QuickSets() != nullptr) QuickSets()->SetTypedNotSaved(1);
  RefreshAvailability();
}

void GQuickSetWrapper::EnterState2() {
  shared_->state = kChanged;
  // The prompt stands as both the typed text and the selected name, which SaveNew takes as "no
  // name yet" and answers by asking for one.
  shared_->typedText = ToWide(shared_->promptText);
  if (QuickSets() != nullptr) {
    QuickSets()->SetTypedNotSaved(1);
    QuickSets()->SetSelectedName(shared_->promptText);
  }
  SetSaveCaption();
  RefreshAvailability();
}
