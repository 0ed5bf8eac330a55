/*
 * Keeps the Watermark Details dialog's list of watermarks, its New and Delete buttons and its
 * message edit in step with the GWatermarkAccessor's working copy. FillList rebuilds the list from
 * the accessor's walk plus the working record's name, and SetControlFromFeature selects that line
 * and copies its text into the edit. OnMessage routes list selections, arrow keys, button clicks
 * and edit notifications; each path commits or changes the working copy through the accessor and,
 * when the selection moved, asks the session for a refresh. The accessor's state (none selected,
 * new record, new typed, stored unchanged, stored changed) decides which lines are listed and
 * which controls are enabled.
 */
#include "ui/pages/GWatermarkListWrapper.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "model/GStringConversion.h"
#include "resources/StringIds.h"
#include "ui/framework/GFeatureTipWrapper.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GWatermarkAccessor.h"
#include "win32/Dialog.h"
#include "win32/User.h"
#include "win32/Window.h"

namespace {

// Compared with the virtual-key code that WM_VKEYTOITEM carries in the low word of wParam.
constexpr int kKeyUp = 0x26;    // kKeyUp

constexpr int kKeyDown = 0x28;  // kKeyDown

// Drops trailing spaces and tabs only, and leading blanks stay. For "Draft \t" n falls from 7 to 5
// and the result is "Draft"; an all-blank text gives an empty text.
RWWString StripTrailingBlanks(const RWWString& text) {
  size_t n = text.Length();
  while (n > 0 && (text.Data()[n - 1] == u' ' || text.Data()[n - 1] == u'\t')) --n;
  return RWWString(text.Data(), n);
}

}  // namespace

// Static, so every list wrapper sees the same flag; OnAttach clears it whenever a dialog attaches.
int GWatermarkListWrapper::noneTyped_ = 0;

GWatermarkListWrapper::GWatermarkListWrapper(GWatermarkAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

GWatermarkListWrapper::~GWatermarkListWrapper() = default;

GWatermarkAccessor* GWatermarkListWrapper::Marks() const { return static_cast<GWatermarkAccessor*>(accessor_); }

void GWatermarkListWrapper::OnAttach() {
  // Row 0 is the list, and later list_ calls act on that control.
  list_.Attach(dialog_, static_cast<int16_t>(GetControlId(0)));
  // The edit's limit is kTextLimit, the same bound EditText reads back with.
  SendDlgItemMessageW(dialog_, GetControlId(3), EM_LIMITTEXT, kTextLimit, 0);
  noneTyped_ = 0;
}

RWWString GWatermarkListWrapper::EditText() const { return GetDlgItemTextLimited(dialog_, GetControlId(3), kTextLimit); }

// Rebuilds the list from scratch. The walk gives one line per entry, with the entry's flag as item
// data. The working record's name is added when it is new or being changed, and then all lines are
// sorted.
void GWatermarkListWrapper::FillList() {
  GWatermarkAccessor* marks = Marks();
  list_.ResetContent();
  const RWWString none = LoadedUIString(GWatermarkAccessor::kNoneText);
  const int16_t state = marks->GetState();
  RWWString selected;
  marks->GetSelectedName(&selected);
  std::vector<std::pair<RWWString, int>> lines;
  marks->StartWalk();
  RWWString name;
  int flag = 0;
  while (marks->NextListEntry(&name, &flag) != 0) {
    // While a stored record is being changed, the line with its selected name is skipped, because
    // the working name added below stands for it. For example, a stored "Draft" whose text now
    // gives "Drafts" is listed only as "Drafts".
    if (state == GWatermarkAccessor::kStoredChanged && !selected.IsEmpty() && SameUIText(name, selected)) continue;
    // An entry with an empty name is listed as the none text, with data 0.
    if (name.IsEmpty())
      lines.emplace_back(none, 0);
    else
      lines.emplace_back(name, flag);
  }
  // The working name of a new, typed or changed record is added with data 0 so the list can show
  // and select it; an empty working name adds nothing.
  if (state == GWatermarkAccessor::kNewRecord || state == GWatermarkAccessor::kNewTyped ||
      state == GWatermarkAccessor::kStoredChanged) {
    marks->GetName(&name);
    if (!name.IsEmpty()) lines.emplace_back(name, 0);
  }
  // The list box shows its lines sorted, ignoring case.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const auto& a, const auto& b) { return UpperCaseText(a.first).Compare(UpperCaseText(b.first), 0) < 0; });
  // stable_sort keeps the walk order for names that are equal when case is ignored.
  for (const auto& [text, data] : lines) list_.AddStringWithData(text, data);
}

void GWatermarkListWrapper::SelectWorkingLine() {
  RWWString name;
  Marks()->GetName(&name);
  // An empty working name selects the none line, matching the way FillList writes empty names.
  list_.SelectByText(name.IsEmpty() ? LoadedUIString(GWatermarkAccessor::kNoneText) : name);
}

// A forced call refills the list first. An unforced call does nothing unless the accessor reports
// a selection change. The accessor is marked not editable while the edit's text is set, and it is
// marked editable again only at the end, so a foreign record leaves it not editable.
void GWatermarkListWrapper::SetControlFromFeature(int force) {
  GWatermarkAccessor* marks = Marks();
  if (force != 0) FillList();
  if (force == 0 && marks->SelectionChanged() == 0) return;
  SelectWorkingLine();
  RWWString text;
  marks->GetText(&text);
  SetDlgItemTextIfChanged(dialog_, GetControlId(3), text);
  marks->SetEditable(0);
  if (marks->IsForeign() != 0) {
    // For a foreign record, enabling is left alone, except that Delete and the edit are disabled
    // when the session's IsFlag8Set answers non-zero.
    if (marks->GetSession() != nullptr && marks->GetSession()->IsFlag8Set() != 0) {
      EnableControl(2, 0);
      EnableControl(3, 0);
    }
    return;
  }
  if (marks->GetState() != GWatermarkAccessor::kNoneSelected) EnableControl(2, 1);
  EnableControl(3, 1);
  // The edit is disabled only when the list is full and nothing is selected, because typing then
  // would start a new typed record.
  if (marks->IsListFull() != 0 && marks->GetState() == GWatermarkAccessor::kNoneSelected) EnableControl(3, 0);
  marks->SetEditable(1);
}

// Nothing to read back: the list and the edit write into the accessor as their notifications
// arrive in OnMessage.
void GWatermarkListWrapper::ReadControlIntoFeature() {}

void GWatermarkListWrapper::RefreshAvailability() {
  GWatermarkAccessor* marks = Marks();
  // The accessor's edit availability is applied first and then partly overridden. Delete follows
  // whether a record is selected, and New is enabled only while the list is not full.
  ApplyAvailability(marks->GetEditAvailability());
  const int16_t state = marks->GetState();
  EnableControl(2, state != GWatermarkAccessor::kNoneSelected ? 1 : 0);
  if (marks->IsListFull() == 0) {
    EnableControl(1, 1);
  } else {
    EnableControl(1, 0);
    // With a full list, an existing record's text can still be edited.
    if (state != GWatermarkAccessor::kNoneSelected) EnableControl(3, 1);
  }
}

int GWatermarkListWrapper::OnSelectionChange() {
  GWatermarkAccessor* marks = Marks();
  const int16_t state = marks->GetState();
  // A new, typed or changed working record with a non-empty edit is committed before the newly
  // chosen line is taken.
  if ((state == GWatermarkAccessor::kNewRecord || state == GWatermarkAccessor::kNewTyped ||
       state == GWatermarkAccessor::kStoredChanged) &&
      !EditText().IsEmpty())
    marks->Commit();
  RWWString line;
  const int16_t index = list_.GetCurSel();
  if (index >= 0) list_.GetItemText(index, &line);
  // No selection gives an empty name, and the none line maps back to an empty name, the reverse of
  // FillList's mapping.
  if (SameUIText(line, LoadedUIString(GWatermarkAccessor::kNoneText))) line = RWWString();
  marks->SelectByName(line);
  marks->SelectCurrent();
  if (marks->GetSession() != nullptr) marks->GetSession()->SetRefreshNeeded(1);
  return 1;
}

// Moves the selection itself and then runs OnSelectionChange. Up stops at index 0, while down
// wraps past the last index to 0. With 3 lines, down from 2 gives 0 and up from 0 stays at 0. With
// no selection, up picks index 2 and down picks index 1.
int GWatermarkListWrapper::OnKeyToItem(int key) {
  const int16_t count = list_.GetCount();
  if (count <= 0) return 0;
  const int16_t current = list_.GetCurSel();
  int16_t next = current;
  if (key == kKeyUp) next = current < 0 ? static_cast<int16_t>(count - 1) : static_cast<int16_t>(current > 0 ? current - 1 : 0);
  if (key == kKeyDown) {
    if (current < 0)
      next = static_cast<int16_t>(count > 1 ? 1 : 0);
    else
      next = static_cast<int16_t>(current + 1 < count ? current + 1 : 0);
  }
  list_.SetCurSel(next);
  return OnSelectionChange();
}

// Commits the current working record, then starts a new record titled with the untitled text and
// marked as own. It relists so the new name appears. While the state stays new record, EN_CHANGE
// selects the whole edit so typing replaces that title.
int GWatermarkListWrapper::OnNew() {
  GWatermarkAccessor* marks = Marks();
  marks->Commit();
  marks->SetState(GWatermarkAccessor::kNewRecord);
  marks->SetText(LoadedUIString(kUntitledText));
  marks->SetNameFromText();
  marks->MarkOwn();
  FillList();
  if (marks->GetSession() != nullptr) marks->GetSession()->SetRefreshNeeded(1);
  return 1;
}

int GWatermarkListWrapper::OnDelete() {
  GWatermarkAccessor* marks = Marks();
  // Only an OK answer deletes; Cancel returns 0 and leaves the pool untouched.
  if (UIMessageBox(dialog_, LoadedUIString(kDeleteQuestion), LoadedUIString(kWarningTitle), MB_OKCANCEL | MB_ICONEXCLAMATION) !=
      IDOK)
    return 0;
  marks->DeleteSelected();
  marks->SetState(GWatermarkAccessor::kNoneSelected);
  marks->SelectCurrent();
  if (marks->GetSession() != nullptr) marks->GetSession()->SetRefreshNeeded(1);
  return 1;
}

// Returns 1 only when the text went into the working copy. The none text and texts that
// IsNarrowable rejects only set a flag and return 0; leaving the edit then reports them.
int GWatermarkListWrapper::TakeText(const RWWString& typed) {
  GWatermarkAccessor* marks = Marks();
  const RWWString text = StripTrailingBlanks(typed);
  if (SameUIText(text, LoadedUIString(GWatermarkAccessor::kNoneText))) {
    noneTyped_ = 1;
    return 0;
  }
  // The pool keeps texts in the code page of non-Unicode programs: a text
  // with a character it lacks would become an empty text (and the
  // watermark none), so it is not taken.
  if (IsNarrowable(text) == 0) {
    textNotKept_ = 1;
    return 0;
  }
  textNotKept_ = 0;
  marks->SetText(text);
  marks->SetNameFromText();
  marks->MarkOwn();
  // State changes: none selected or new record becomes new typed, and stored unchanged becomes
  // stored changed. New typed and stored changed stay as they are.
  const int16_t state = marks->GetState();
  if (state == GWatermarkAccessor::kNoneSelected || state == GWatermarkAccessor::kNewRecord)
    marks->SetState(GWatermarkAccessor::kNewTyped);
  if (state == GWatermarkAccessor::kStoredUnchanged) marks->SetState(GWatermarkAccessor::kStoredChanged);
  // Relists because the working name was derived from the new text, then reselects that name.
  FillList();
  SelectWorkingLine();
  return 1;
}

int GWatermarkListWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_VKEYTOITEM) {
    // For WM_VKEYTOITEM, lParam is the list box's handle; only the up and down keys of this
    // wrapper's list are handled.
    if (reinterpret_cast<HWND>(lParam) != GetDlgItem(dialog_, GetControlId(0))) return 0;
    const int key = LOWORD(wParam);
    return key == kKeyUp || key == kKeyDown ? OnKeyToItem(key) : 0;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == GetControlId(0)) return code == LBN_SELCHANGE ? OnSelectionChange() : 0;
  if (id == GetControlId(1)) return code == BN_CLICKED ? OnNew() : 0;
  if (id == GetControlId(2)) return code == BN_CLICKED ? OnDelete() : 0;
  if (id != GetControlId(3)) return 0;
  GWatermarkAccessor* marks = Marks();
  SendDlgItemMessageW(dialog_, id, EM_LIMITTEXT, kTextLimit, 0);
  RWWString current;
  marks->GetText(&current);
  // EN_CHANGE also arrives when the edit is set from code. A text equal to the working one is not
  // taken again, and for a new record the whole edit is selected instead.
  if (code == EN_CHANGE) {
    const RWWString typed = EditText();
    if (!SameUIText(typed, current)) return TakeText(typed);
    if (marks->GetState() == GWatermarkAccessor::kNewRecord) SendDlgItemMessageW(dialog_, id, EM_SETSEL, 0, -1);
    return 0;
  }
  // On leaving the edit, the pending states are reported in order: a typed none text first, then a
  // text that could not be kept. Otherwise a text that still differs from the working one is
  // taken.
  if (code == EN_KILLFOCUS) {
    const RWWString typed = StripTrailingBlanks(EditText());
    if (noneTyped_ != 0) {
      UIMessageBox(dialog_, LoadedUIString(kNoneRefused), LoadedUIString(kWarningTitle), MB_OK | MB_ICONEXCLAMATION);
      noneTyped_ = 0;
      return 0;
    }
    if (textNotKept_ != 0 || (!SameUIText(typed, current) && IsNarrowable(typed) == 0)) {
      textNotKept_ = 0;
      UIMessageBox(dialog_, LoadedUIString(kTextNotKept), LoadedUIString(kWarningTitle), MB_OK | MB_ICONEXCLAMATION);
      // The edit shows the text the watermark keeps.
      SetDlgItemTextW(dialog_, id, current.Data());
      return 0;
    }
    if (!SameUIText(typed, current)) return TakeText(typed);
  }
  return 0;
}
