/*
 * Runs the Watermark Details dialog behind the Effects page's Edit button, and holds the wrappers
 * that drive its controls. RunDialog gives the list, font, size and angle wrappers each their own
 * GWatermarkAccessor on one session, so all of them edit the session's one shared working copy. On
 * OK it commits a new or changed record; on cancel it reselects the name it remembered before
 * opening. The list wrapper moves the edit state along as the user types, adds or deletes records.
 * The font, size and angle wrappers write single members of the working copy and redraw from it
 * whenever HasChanged reports a change.
 */
#include "ui/pages/GWatermarkDetails.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "model/GFeatureIds.h"
#include "model/GMedia.h"
#include "model/GStringConversion.h"
#include "resources/ControlIds.h"
#include "resources/HelpIds.h"
#include "resources/StringIds.h"
#include "ui/framework/GFeatureTipAccessor.h"
#include "ui/framework/GFeatureTipWrapper.h"
#include "ui/framework/GModalDialog.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GPreviewWrapper.h"
#include "ui/pages/GStaplePreviewWrapper.h"
#include "ui/pages/GWatermarkAccessor.h"
#include "win32/Dialog.h"
#include "win32/User.h"
#include "win32/Window.h"

namespace {

using namespace ControlIds;
using namespace HelpIds;

using namespace GFeatureIds;

constexpr int kGrayText = StringIds::kGrayColour;
constexpr int kFirstColourText = StringIds::kRedColour;  // "Red" .. "Magenta" (11088)
constexpr int kLastColourText = StringIds::kMagentaColour;
constexpr int kFirstShadeText = StringIds::kLightestShade;  // "Lightest" .. "Darkest" (11097)
constexpr int kLastShadeText = StringIds::kDarkestShade;
constexpr int kFirstStyleText = StringIds::kRegularStyle;  // "Regular" .. "Bold Italic" (11064)
constexpr int kLastStyleText = StringIds::kBoldItalicStyle;
constexpr int kSizeChars = 15;
constexpr int kKeyUp = 0x26;    // kKeyUp
constexpr int kKeyDown = 0x28;  // kKeyDown
constexpr int kHighlightColour = 13;  // kHighlightColour
constexpr int kAngleChars = 15;

// 16 bytes hold any int's digits, sign and terminator.
RWWString Decimal(int value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", value);
  return RWWString(digits);
}

// 1 and the value when the whole text is an unsigned decimal number.
int ParseUnsigned(const RWWString& text, long* value) {
  // Empty text fails and leaves *value untouched.
  if (text.IsEmpty()) return 0;
  long v = 0;
  for (size_t i = 0; i < text.Length(); ++i) {
    const char16_t c = text.Data()[i];
    if (c < u'0' || c > u'9') return 0;
    v = v * 10 + (c - u'0');
    // The running value is capped at 0xFFFF so a long run of digits cannot overflow; "70000"
    // yields 65535, which callers then check against their own limits.
    if (v > 0xFFFF) v = 0xFFFF;
  }
  *value = v;
  return 1;
}

// Drops only trailing spaces and tabs; leading blanks stay, so "abc \t" becomes "abc".
RWWString StripTrailingBlanks(const RWWString& text) {
  size_t n = text.Length();
  while (n > 0 && (text.Data()[n - 1] == u' ' || text.Data()[n - 1] == u'\t')) --n;
  return RWWString(text.Data(), n);
}

// Returns the index of the first item whose text matches by SameUIText, or -1 when nothing matches
// or the box is empty.
int16_t FindComboText(const GComboBox& box, const RWWString& text) {
  for (int16_t i = 0; i < box.GetCount(); ++i) {
    RWWString item;
    if (box.GetItemText(i, &item) != 0 && SameUIText(item, text)) return i;
  }
  return -1;
}

// Only BST_CHECKED counts; an indeterminate button reads as unchecked.
bool IsChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

}  // namespace

// ---- "Ed&it..." ----

GWatermarkEditButtonWrapper::GWatermarkEditButtonWrapper(GWatermarkAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

GWatermarkEditButtonWrapper::~GWatermarkEditButtonWrapper() = default;

// Only a click on this wrapper's own button (row 0) is handled; any other message returns 0 and is
// left to other handlers.
int GWatermarkEditButtonWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED || LOWORD(wParam) != GetControlId(0)) return 0;
  RunDialog();
  return 1;
}

int GWatermarkEditButtonWrapper::RunDialog() {
  auto* marks = static_cast<GWatermarkAccessor*>(accessor_);
  if (marks == nullptr) return 0;
  GUISession* session = marks->GetSession();
  // The working copy is reloaded before the selected name is remembered, so a cancel can put back
  // the selection the dialog started from.
  marks->SelectCurrent();
  RWWString remembered;
  marks->GetSelectedName(&remembered);

  GModalDialog dialog(kDialog, session, 1, kDialogHelp);
  static const GControlRow kList[] = {{kWatermarkList, kWatermarkListHelp},
                                      {kWatermarkNewButton, kWatermarkNewHelp},
                                      {kWatermarkDeleteButton, kWatermarkDeleteHelp},
                                      {kWatermarkTextEdit, kWatermarkTextHelp},
                                      {0, 0}};
  static const GControlRow kFont[] = {{kWatermarkFontList, kWatermarkFontHelp},
                                      {kWatermarkShadingList, kWatermarkShadingHelp},
                                      {kWatermarkStyleList, kWatermarkStyleHelp},
                                      {kWatermarkColorList, kWatermarkColorHelp},
                                      {0, 0}};
  static const GControlRow kSize[] = {{kWatermarkSizeEdit, kWatermarkSizeHelp},
                                      {kWatermarkSizeArrows, kWatermarkSizeHelp},
                                      {0, 0}};
  static const GControlRow kAngle[] = {{kWatermarkDiagonalCheck, kWatermarkDiagonalHelp},
                                       {kWatermarkHorizontalCheck, kWatermarkHorizontalHelp},
                                       {kWatermarkAngleCheck, kWatermarkAngleHelp},
                                       {kWatermarkAngleEdit, kWatermarkAngleEditHelp},
                                       {kWatermarkAngleArrows, kWatermarkAngleArrowsHelp},
                                       {0, 0}};
  static const GControlRow kEditTip[] = {{kWatermarkTextTip, -1}, {0, 0}};
  static const GControlRow kNewTip[] = {{kWatermarkNewTip, -1}, {0, 0}};
  // Each wrapper gets an accessor of its own, but all of them reach the session's shared edit
  // state, so a change made through one is seen by the others.
  dialog.AddWrapper(new GWatermarkListWrapper(new GWatermarkAccessor(session), kList));
  dialog.AddWrapper(new GWMFontWrapper(new GWatermarkAccessor(session), kFont));
  dialog.AddWrapper(new GWMSizeWrapper(new GWatermarkAccessor(session), kSize));
  dialog.AddWrapper(new GWMAngleWrapper(new GWatermarkAccessor(session), kAngle));
  // The edit tip takes its availability and reason from the rule keys for watermark editing; the
  // New tip reads the accessor's own UI-state keys.
  const GRuleKeyPair editKeys = GRuleKeys::kWatermarkEdit;
  const int32_t newAvailability = GWatermarkAccessor::kNewTipAvailability;
  const int32_t newReason = GWatermarkAccessor::kNewTipReason;
  dialog.AddWrapper(new GFeatureTipWrapper(
      new GFeatureTipAccessor(session, &editKeys.availability, &editKeys.reason), kEditTip, 0));
  dialog.AddWrapper(
      new GFeatureTipWrapper(new GFeatureTipAccessor(session, &newAvailability, &newReason), kNewTip, 0));
  // The page as it will print, beside the watermark's settings.
  static const GControlRow kPicture[] = {{GPreviewWrapper::kControl, kPreviewHelp}, {0, 0}};
  dialog.AddWrapper(new GStaplePreviewWrapper(new GStaplePreviewModel(session), kPicture));
  dialog.BuildHelpTable();
  const int result = dialog.DoModal(dialog_, 0);

  // The state is read after the dialog closes, because the list wrapper changes it while the user
  // works.
  const int16_t state = marks->GetState();
  if (result == GModalDialog::kOk) {
    // Only new, typed and changed records have something to add; kStoredUnchanged and
    // kNoneSelected commit nothing.
    if (state == GWatermarkAccessor::kNewRecord || state == GWatermarkAccessor::kNewTyped ||
        state == GWatermarkAccessor::kStoredChanged)
      marks->Commit();
    marks->SetEditable(0);
    RWWString selected;
    marks->GetSelectedName(&selected);
    // The first-page setting follows the name that ends up selected, the same way the Effects page
    // combo box applies it.
    marks->SetFirstPageByName(selected);
  } else {
    RWCString narrow;
    // FindByName compares narrow bytes, so the remembered wide name is converted first; the old
    // selection is restored only if the pool still holds a record of that name.
    ToNarrowString(remembered, narrow);
    if (marks->FindByName(narrow) != nullptr) marks->SelectByName(remembered);
    // Resetting the state keeps later code, which commits only in the new and changed states, from
    // storing edits left over from the cancelled dialog.
    marks->SetState(remembered.IsEmpty() ? GWatermarkAccessor::kNoneSelected : GWatermarkAccessor::kStoredUnchanged);
    marks->SetEditable(0);
  }
  // Both outcomes may change the selection or the pool, so the session is asked to refresh its
  // controls.
  if (session != nullptr) session->SetRefreshNeeded(1);
  return result;
}

void GWatermarkEditButtonWrapper::SetControlFromFeature(int) {}

void GWatermarkEditButtonWrapper::ReadControlIntoFeature() {}

// The button is shown enabled unless the kNoSystemSave value is nonzero and the session's flag 8
// is clear; in that case it is greyed.
void GWatermarkEditButtonWrapper::RefreshAvailability() {
  ApplyAvailability(kShownEnabled);
  auto* marks = static_cast<GWatermarkAccessor*>(accessor_);
  GUISession* session = marks != nullptr ? marks->GetSession() : nullptr;
  if (session != nullptr && marks->ReadValue(&kNoSystemSave) != 0 && session->IsFlag8Set() == 0)
    EnableControl(0, 0);
}

// ---- The list, "&New", "D&elete" and the message ----

int GWatermarkListWrapper::noneTyped_ = 0;

GWatermarkListWrapper::GWatermarkListWrapper(GWatermarkAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

GWatermarkListWrapper::~GWatermarkListWrapper() = default;

GWatermarkAccessor* GWatermarkListWrapper::Marks() const { return static_cast<GWatermarkAccessor*>(accessor_); }

void GWatermarkListWrapper::OnAttach() {
  list_.Attach(dialog_, static_cast<int16_t>(GetControlId(0)));
  SendDlgItemMessageW(dialog_, GetControlId(3), EM_LIMITTEXT, kTextLimit, 0);
  // noneTyped_ is static and shared by every list wrapper, so it is cleared here so a warning left
  // from an earlier dialog is not shown.
  noneTyped_ = 0;
}

// Reads the text edit (row 3) up to the same kTextLimit that OnAttach set on it.
RWWString GWatermarkListWrapper::EditText() const { return GetDlgItemTextLimited(dialog_, GetControlId(3), kTextLimit); }

// Lists each pool record plus, in the new and changed states, the working copy under its own name.
// An empty pool name becomes the none line with data 0; other lines carry the flag from
// NextListEntry (0 for the user's own record, 1 otherwise).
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
    // While a stored record is being changed, its pool entry is skipped, so the old and the edited
    // version do not both appear.
    if (state == GWatermarkAccessor::kStoredChanged && !selected.IsEmpty() && SameUIText(name, selected)) continue;
    if (name.IsEmpty())
      lines.emplace_back(none, 0);
    else
      lines.emplace_back(name, flag);
  }
  if (state == GWatermarkAccessor::kNewRecord || state == GWatermarkAccessor::kNewTyped ||
      state == GWatermarkAccessor::kStoredChanged) {
    marks->GetName(&name);
    if (!name.IsEmpty()) lines.emplace_back(name, 0);
  }
  // The list box shows its lines sorted, ignoring case.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const auto& a, const auto& b) { return UpperCaseText(a.first).Compare(UpperCaseText(b.first), 0) < 0; });
  for (const auto& [text, data] : lines) list_.AddStringWithData(text, data);
}

// A working copy with no name selects the none line.
void GWatermarkListWrapper::SelectWorkingLine() {
  RWWString name;
  Marks()->GetName(&name);
  list_.SelectByText(name.IsEmpty() ? LoadedUIString(GWatermarkAccessor::kNoneText) : name);
}

// The list is refilled only when forced; a selection change reselects the line and reloads the
// text.
void GWatermarkListWrapper::SetControlFromFeature(int force) {
  GWatermarkAccessor* marks = Marks();
  if (force != 0) FillList();
  if (force == 0 && marks->SelectionChanged() == 0) return;
  SelectWorkingLine();
  RWWString text;
  marks->GetText(&text);
  SetDlgItemTextIfChanged(dialog_, GetControlId(3), text);
  // Editing is switched off first, so it stays off for a foreign record and is turned back on only
  // at the end of the own-record path.
  marks->SetEditable(0);
  if (marks->IsForeign() != 0) {
    // For a foreign record, Delete and the text edit are greyed only when the session's flag 8 is
    // set; otherwise they keep their earlier state.
    if (marks->GetSession() != nullptr && marks->GetSession()->IsFlag8Set() != 0) {
      EnableControl(2, 0);
      EnableControl(3, 0);
    }
    return;
  }
  if (marks->GetState() != GWatermarkAccessor::kNoneSelected) EnableControl(2, 1);
  EnableControl(3, 1);
  // With a full list and nothing selected, typing would start a new record that the pool cannot
  // take, so the text edit is greyed.
  if (marks->IsListFull() != 0 && marks->GetState() == GWatermarkAccessor::kNoneSelected) EnableControl(3, 0);
  marks->SetEditable(1);
}

void GWatermarkListWrapper::ReadControlIntoFeature() {}

// New is enabled only while the list has room. On a full list, the text edit stays enabled for a
// selected record so that record can still be changed.
void GWatermarkListWrapper::RefreshAvailability() {
  GWatermarkAccessor* marks = Marks();
  ApplyAvailability(marks->GetEditAvailability());
  const int16_t state = marks->GetState();
  EnableControl(2, state != GWatermarkAccessor::kNoneSelected ? 1 : 0);
  if (marks->IsListFull() == 0) {
    EnableControl(1, 1);
  } else {
    EnableControl(1, 0);
    if (state != GWatermarkAccessor::kNoneSelected) EnableControl(3, 1);
  }
}

int GWatermarkListWrapper::OnSelectionChange() {
  GWatermarkAccessor* marks = Marks();
  const int16_t state = marks->GetState();
  // A pending new or changed working copy is committed before the selection moves, unless its text
  // box is empty, so a blank text is never stored.
  if ((state == GWatermarkAccessor::kNewRecord || state == GWatermarkAccessor::kNewTyped ||
       state == GWatermarkAccessor::kStoredChanged) &&
      !EditText().IsEmpty())
    marks->Commit();
  RWWString line;
  const int16_t index = list_.GetCurSel();
  if (index >= 0) list_.GetItemText(index, &line);
  // The none line maps to the empty name, which selects no watermark.
  if (SameUIText(line, LoadedUIString(GWatermarkAccessor::kNoneText))) line = RWWString();
  marks->SelectByName(line);
  marks->SelectCurrent();
  if (marks->GetSession() != nullptr) marks->GetSession()->SetRefreshNeeded(1);
  return 1;
}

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

int GWatermarkListWrapper::OnNew() {
  GWatermarkAccessor* marks = Marks();
  // Whatever the current working copy holds is committed before it is replaced by the new record.
  marks->Commit();
  marks->SetState(GWatermarkAccessor::kNewRecord);
  marks->SetText(LoadedUIString(kUntitledText));
  // The name is taken from the untitled text and made unique in the pool, so several new records
  // do not clash.
  marks->SetNameFromText();
  marks->MarkOwn();
  FillList();
  if (marks->GetSession() != nullptr) marks->GetSession()->SetRefreshNeeded(1);
  return 1;
}

int GWatermarkListWrapper::OnDelete() {
  GWatermarkAccessor* marks = Marks();
  // Cancel returns 0 with the pool unchanged.
  if (UIMessageBox(dialog_, LoadedUIString(kDeleteQuestion), LoadedUIString(kWarningTitle), MB_OKCANCEL | MB_ICONEXCLAMATION) !=
      IDOK)
    return 0;
  marks->DeleteSelected();
  // After the delete, the state is set to none and SelectCurrent reloads the working copy for the
  // new selection.
  marks->SetState(GWatermarkAccessor::kNoneSelected);
  marks->SelectCurrent();
  if (marks->GetSession() != nullptr) marks->GetSession()->SetRefreshNeeded(1);
  return 1;
}

int GWatermarkListWrapper::TakeText(const RWWString& typed) {
  GWatermarkAccessor* marks = Marks();
  const RWWString text = StripTrailingBlanks(typed);
  // Text equal to the none line's text is refused and only flagged; the warning waits until the
  // edit loses focus.
  if (SameUIText(text, LoadedUIString(GWatermarkAccessor::kNoneText))) {
    noneTyped_ = 1;
    return 0;
  }
  marks->SetText(text);
  marks->SetNameFromText();
  marks->MarkOwn();
  const int16_t state = marks->GetState();
  // The state moves on: none or new becomes typed, stored unchanged becomes stored changed, and
  // typed or changed stays as it is.
  if (state == GWatermarkAccessor::kNoneSelected || state == GWatermarkAccessor::kNewRecord)
    marks->SetState(GWatermarkAccessor::kNewTyped);
  if (state == GWatermarkAccessor::kStoredUnchanged) marks->SetState(GWatermarkAccessor::kStoredChanged);
  FillList();
  SelectWorkingLine();
  return 1;
}

int GWatermarkListWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_VKEYTOITEM) {
    // Key messages from any other list box are ignored, and only Up and Down are handled.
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
  // The text limit is sent again on every notification from the edit.
  SendDlgItemMessageW(dialog_, id, EM_LIMITTEXT, kTextLimit, 0);
  RWWString current;
  marks->GetText(&current);
  if (code == EN_CHANGE) {
    const RWWString typed = EditText();
    // The comparison uses the untrimmed text, so adding only trailing blanks still goes through
    // TakeText, which strips them.
    if (!SameUIText(typed, current)) return TakeText(typed);
    // When the text matches a fresh new record, all of it is selected so the first keystroke
    // replaces the placeholder.
    if (marks->GetState() == GWatermarkAccessor::kNewRecord) SendDlgItemMessageW(dialog_, id, EM_SETSEL, 0, -1);
    return 0;
  }
  if (code == EN_KILLFOCUS) {
    const RWWString typed = StripTrailingBlanks(EditText());
    // The warning is shown once per refused entry; the flag is cleared and the text is not taken.
    if (noneTyped_ != 0) {
      UIMessageBox(dialog_, LoadedUIString(kNoneRefused), LoadedUIString(kWarningTitle), MB_OK | MB_ICONEXCLAMATION);
      noneTyped_ = 0;
      return 0;
    }
    if (!SameUIText(typed, current)) return TakeText(typed);
  }
  return 0;
}

// ---- Font name, shading, style and colour ----

GWMFontWrapper::GWMFontWrapper(GWatermarkAccessor* accessor, const GControlRow* table) : GWrapper(accessor, table) {}

GWMFontWrapper::~GWMFontWrapper() = default;

GWatermarkAccessor* GWMFontWrapper::Marks() const { return static_cast<GWatermarkAccessor*>(accessor_); }

// lParam carries the wrapper that started the enumeration; returning 1 keeps the enumeration
// going.
int GWMFontWrapper::EnumMethodWrapper(const LOGFONTW* font, const TEXTMETRICW*, DWORD fontType, LPARAM lParam) {
  auto* wrapper = reinterpret_cast<GWMFontWrapper*>(lParam);
  if (wrapper != nullptr && font != nullptr) wrapper->AddFace(*font, fontType);
  return 1;
}

void GWMFontWrapper::AddFace(const LOGFONTW& font, DWORD fontType) {
  // Only TrueType faces are listed. The name's length is bounded by LF_FACESIZE, and the item data
  // holds the face's character set.
  if ((fontType & TRUETYPE_FONTTYPE) == 0) return;
  size_t n = 0;
  while (n < LF_FACESIZE && font.lfFaceName[n] != 0) ++n;
  names_.AddStringWithData(RWWString(font.lfFaceName, n), font.lfCharSet);
}

void GWMFontWrapper::OnAttach() {
  names_.Attach(dialog_, static_cast<int16_t>(GetControlId(0)));
  shades_.Attach(dialog_, static_cast<int16_t>(GetControlId(1)));
  styles_.Attach(dialog_, static_cast<int16_t>(GetControlId(2)));
  colours_.Attach(dialog_, static_cast<int16_t>(GetControlId(3)));
  names_.ResetContent();
  // Fonts are enumerated on the font list control's own device context, which is then released.
  HWND screen = GetDlgItem(dialog_, GetControlId(0));
  if (HDC dc = GetDC(screen)) {
    EnumFontFamiliesW(dc, nullptr, &GWMFontWrapper::EnumMethodWrapper, reinterpret_cast<LPARAM>(this));
    ReleaseDC(screen, dc);
  }
  shades_.ResetContent();
  // Shades and styles come from consecutive string ids, and each id is also the item's data, which
  // the Set calls read back.
  for (int id = kFirstShadeText; id <= kLastShadeText; ++id) shades_.AddStringWithData(LoadedUIString(id), id);
  colours_.ResetContent();
  // Gray is always offered; the other colours are added only on a colour device.
  colours_.AddStringWithData(LoadedUIString(kGrayText), kGrayText);
  if (Marks()->IsColorDevice() != 0) {
    for (int id = kFirstColourText; id <= kLastColourText; ++id) colours_.AddStringWithData(LoadedUIString(id), id);
  }
  styles_.ResetContent();
  for (int id = kFirstStyleText; id <= kLastStyleText; ++id) styles_.AddStringWithData(LoadedUIString(id), id);
}

void GWMFontWrapper::SetControlFromFeature(int force) {
  GWatermarkAccessor* marks = Marks();
  if (force == 0 && marks->HasChanged() == 0) return;
  RWWString face;
  marks->GetFont(&face);
  int16_t index = FindComboText(names_, face);
  if (index < 0) {
    // A face the system lacks: "Arial", else the first face, which the
    // record then takes.
    index = FindComboText(names_, RWWString("Arial"));
    // An empty font list leaves index at -1 and changes nothing in the record.
    if (index < 0 && names_.GetCount() > 0) index = 0;
    if (index >= 0) {
      RWWString chosen;
      names_.GetItemText(index, &chosen);
      const int charSet = names_.GetItemData(index);
      marks->SetFont(chosen);
      // An item data value of -1 is stored as character set 1.
      marks->SetCharSet(static_cast<int16_t>(charSet == -1 ? 1 : charSet));
    }
  }
  names_.SetCurSel(index);
  styles_.SelectByItemData(marks->GetStyleTextId());
  shades_.SelectByItemData(marks->GetShadeTextId());
  // A device without colour always shows Gray, whatever the record holds.
  colours_.SelectByItemData(marks->IsColorDevice() != 0 ? marks->GetColorTextId() : kGrayText);
}

void GWMFontWrapper::ReadControlIntoFeature() {}

int GWMFontWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (message == WM_DRAWITEM) {
    // Only the colour list (row 3) is drawn here, and 0 is returned after drawing.
    if (id != GetControlId(3)) return 0;
    DrawColourItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return 0;
  }
  // Only selection changes in the lists write to the working copy; other messages are left
  // unhandled.
  if (message != WM_COMMAND || HIWORD(wParam) != CBN_SELCHANGE) return 0;
  GWatermarkAccessor* marks = Marks();
  if (id == GetControlId(0)) {
    const int16_t index = names_.GetCurSel();
    if (index < 0) return 0;
    RWWString face;
    names_.GetItemText(index, &face);
    marks->SetFont(face);
    const int charSet = names_.GetItemData(index);
    marks->SetCharSet(static_cast<int16_t>(charSet == -1 ? 1 : charSet));
    return 1;
  }
  if (id == GetControlId(1)) {
    marks->SetShade(shades_.GetSelectedItemData());
    return 1;
  }
  if (id == GetControlId(3)) {
    // On a device without colour, a colour choice is not stored.
    if (marks->IsColorDevice() == 0) return 0;
    marks->SetColor(colours_.GetSelectedItemData());
    return 1;
  }
  if (id == GetControlId(2)) {
    marks->SetStyle(styles_.GetSelectedItemData());
    return 1;
  }
  return 0;
}

// Any id other than the six colours, Gray included, gets a mid grey.
COLORREF GWMFontWrapper::SwatchColour(int textId) {
  switch (textId) {
    case StringIds::kRedColour: return RGB(255, 0, 0);
    case StringIds::kYellowColour: return RGB(255, 255, 0);
    case StringIds::kGreenColour: return RGB(0, 255, 0);
    case StringIds::kCyanColour: return RGB(0, 255, 255);
    case StringIds::kBlueColour: return RGB(0, 0, 255);
    case StringIds::kMagentaColour: return RGB(255, 0, 255);
    default: return RGB(0x7F, 0x7F, 0x7F);
  }
}

void GWMFontWrapper::DrawColourItem(const DRAWITEMSTRUCT* item) {
  // An item id of -1 marks an empty list, and there is nothing to draw.
  if (item == nullptr || item->hDC == nullptr || item->itemID == static_cast<UINT>(-1)) return;
  const RECT& r = item->rcItem;
  const int textId = colours_.GetItemData(static_cast<int16_t>(item->itemID));
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  // The rest of the item first, in the highlight or window colour.
  HBRUSH back = CreateSolidBrush(GetSysColor(selected ? kHighlightColour : COLOR_WINDOW));
  FillRect(item->hDC, &r, back);
  DeleteObject(back);
  // The swatch in the left quarter, inset 2 by 3 pixels, framed black one
  // pixel outside.
  const LONG quarter = (r.right - r.left) / 4;
  RECT swatch{r.left + 2, r.top + 3, r.left + quarter - 2, r.bottom - 3};
  RECT frame{swatch.left - 1, swatch.top - 1, swatch.right + 1, swatch.bottom + 1};
  HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
  // The black frame is filled first and the swatch drawn over it, which leaves a one-pixel black
  // border.
  FillRect(item->hDC, &frame, black);
  DeleteObject(black);
  HBRUSH fill = CreateSolidBrush(SwatchColour(textId));
  FillRect(item->hDC, &swatch, fill);
  DeleteObject(fill);
  RWWString text;
  colours_.GetItemText(static_cast<int16_t>(item->itemID), &text);
  const int oldMode = SetBkMode(item->hDC, TRANSPARENT);
  // The copy gives ExtTextOutW a buffer even when the string has no data.
  const std::u16string copy(text.Data() != nullptr ? text.Data() : u"", text.Length());
  // Text is centred for a 16-pixel height: an item 20 pixels high puts it 2 pixels below the top.
  ExtTextOutW(item->hDC, r.left + quarter, r.top + ((r.bottom - r.top) - 16) / 2, 0, nullptr, copy.c_str(),
              static_cast<UINT>(copy.size()), nullptr);
  SetBkMode(item->hDC, oldMode);
}

void GWMFontWrapper::RefreshAvailability() {
  ApplyAvailability(Marks()->GetEditAvailability());
  // A printer without colours has "Gray" alone: shown, with nothing to
  // choose.
  if (Marks()->IsColorDevice() == 0) EnableControl(3, 0);
}

// ---- Size ----

GWMSizeWrapper::GWMSizeWrapper(GWatermarkAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table), minimum_(accessor->GetSizeMinimum()), maximum_(accessor->GetSizeMaximum()) {}

GWMSizeWrapper::~GWMSizeWrapper() = default;

GWatermarkAccessor* GWMSizeWrapper::Marks() const { return static_cast<GWatermarkAccessor*>(accessor_); }

void GWMSizeWrapper::OnAttach() {
  // The wrapper steps the value itself; the arrows only report a direction.
  SendDlgItemMessageW(dialog_, GetControlId(1), UDM_SETRANGE, 0, MAKELPARAM(1, 0));
}

void GWMSizeWrapper::Show() {
  // The cast to uint16_t shows a negative short as its unsigned value, so -1 shows as 65535.
  SetDlgItemTextIfChanged(dialog_, GetControlId(0), Decimal(static_cast<uint16_t>(Marks()->GetSize())));
}

void GWMSizeWrapper::SetControlFromFeature(int force) {
  if (force != 0 || Marks()->HasChanged() != 0) Show();
}

// A usable range needs a maximum of at least 1 and not below the minimum; minimum 0 with maximum 0
// has none.
int GWMSizeWrapper::HasRange() const { return maximum_ >= 1 && maximum_ >= minimum_ ? 1 : 0; }

void GWMSizeWrapper::ReadControlIntoFeature() {
  if (HasRange() == 0) {
    Show();
    return;
  }
  long value = 0;
  // Only values from 1 to the maximum are accepted, and a value below the minimum is raised to it.
  // With minimum 12 and maximum 200, "5" stores 12 while "300" is rejected. In every case Show
  // then rewrites the text from the stored size.
  if (ParseUnsigned(GetDlgItemTextLimited(dialog_, GetControlId(0), kSizeChars), &value) != 0 && value >= 1 &&
      value <= maximum_)
    Marks()->SetSize(static_cast<int16_t>(std::max<long>(value, minimum_)));
  Show();
}

void GWMSizeWrapper::Step(int delta) {
  // Typed text is read first so a step starts from what the user sees.
  ReadControlIntoFeature();
  if (HasRange() == 0) return;
  const int v = Marks()->GetSize() + delta;
  // The result is clamped: at maximum 200, a step of +1 from 200 stays at 200.
  Marks()->SetSize(static_cast<int16_t>(v < minimum_ ? minimum_ : std::min<int>(v, maximum_)));
  Show();
}

int GWMSizeWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == GetControlId(0)) {
    if (HIWORD(wParam) != EN_KILLFOCUS) return 0;
    ReadControlIntoFeature();
    return 1;
  }
  if (message == WM_VSCROLL) {
    const int request = LOWORD(wParam);
    // The line-up request raises the size and the line-down request lowers it.
    if (request == SB_LINEUP) Step(1);
    else if (request == SB_LINEDOWN) Step(-1);
    else return 0;
    return 1;
  }
  if (message == WM_NOTIFY) {
    const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
    if (change == nullptr || change->hdr.code != UDN_DELTAPOS) return 0;
    Step(change->iDelta > 0 ? 1 : -1);
    return 1;
  }
  return 0;
}

void GWMSizeWrapper::RefreshAvailability() {
  const int16_t availability = Marks()->GetEditAvailability();
  // Controls that would otherwise be enabled are greyed when there is no usable size range.
  ApplyAvailability(availability == kShownEnabled && HasRange() == 0 ? kShownDisabled : availability);
}

// ---- Escapement and angle ----

GWMAngleWrapper::GWMAngleWrapper(GWatermarkAccessor* accessor, const GControlRow* table) : GWrapper(accessor, table) {}

GWMAngleWrapper::~GWMAngleWrapper() = default;

GWatermarkAccessor* GWMAngleWrapper::Marks() const { return static_cast<GWatermarkAccessor*>(accessor_); }

// Returns the page diagonal's angle in whole degrees, truncated: 100 by 100 gives 45, and 1000 by
// 1414 gives 54. A width of 0 or less gives 0.
int16_t GWMAngleWrapper::DiagonalAngle(int width, int height) {
  if (width <= 0) return 0;
  constexpr double kPi = 3.14159265358979323846;
  return static_cast<int16_t>(std::atan(static_cast<double>(height) / width) * 180.0 / kPi);
}

// The angle is worked out from the current paper each time, so it follows changes of medium or
// orientation.
int16_t GWMAngleWrapper::CurrentDiagonal() const {
  // The page as the preview draws it: its medium at the orientation.
  const GPreviewModel preview(Marks()->GetSession());
  int32_t width = 0;
  int32_t height = 0;
  preview.GetPaperExtent(width, height);
  return DiagonalAngle(width, height);
}

void GWMAngleWrapper::OnAttach() {
  // The arrows run from kMinimum to kMaximum.
  SendDlgItemMessageW(dialog_, GetControlId(4), UDM_SETRANGE, 0, MAKELPARAM(kMaximum, kMinimum));
}

void GWMAngleWrapper::SetControlFromFeature(int force) {
  GWatermarkAccessor* marks = Marks();
  if (force == 0 && marks->HasChanged() == 0) return;
  // Escapement 1 is diagonal, 0 is horizontal, and any other value is a custom angle.
  const int16_t escapement = marks->GetEscapement();
  CheckDlgButton(dialog_, GetControlId(0), escapement == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog_, GetControlId(1), escapement == 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog_, GetControlId(2), escapement != 0 && escapement != 1 ? BST_CHECKED : BST_UNCHECKED);
  if (escapement == 1 || escapement == 0) {
    // For diagonal and horizontal, the angle edit and arrows are greyed and show the computed
    // angle or 0.
    EnableControl(3, 0);
    EnableControl(4, 0);
    SetDlgItemTextIfChanged(dialog_, GetControlId(3), Decimal(escapement == 1 ? CurrentDiagonal() : 0));
    return;
  }
  EnableControl(3, 1);
  EnableControl(4, 1);
  SendDlgItemMessageW(dialog_, GetControlId(4), UDM_SETPOS, 0, MAKELPARAM(marks->GetCustomAngle(), 0));
  SetDlgItemTextIfChanged(dialog_, GetControlId(3), Decimal(marks->GetCustomAngle()));
}

void GWMAngleWrapper::ReadControlIntoFeature() {
  GWatermarkAccessor* marks = Marks();
  // Custom is stored as 4. Text that does not parse keeps the current custom angle, and a parsed
  // value is capped at kMaximum.
  int16_t escapement = 4;
  int16_t angle = marks->GetCustomAngle();
  if (IsChecked(dialog_, GetControlId(0))) {
    escapement = 1;
    // The diagonal angle is recomputed from the current paper, not kept from an earlier time.
    angle = CurrentDiagonal();
  } else if (IsChecked(dialog_, GetControlId(1))) {
    escapement = 0;
    angle = 0;
  } else {
    long value = 0;
    if (ParseUnsigned(GetDlgItemTextLimited(dialog_, GetControlId(3), kAngleChars), &value) != 0)
      angle = static_cast<int16_t>(std::min<long>(value, kMaximum));
  }
  marks->SetEscapement(escapement);
  marks->SetCustomAngle(angle);
}

int GWMAngleWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_VSCROLL) {
    if (reinterpret_cast<HWND>(lParam) != GetDlgItem(dialog_, GetControlId(4))) return 0;
    // The edit's selection is removed before the arrow position is taken.
    SendDlgItemMessageW(dialog_, GetControlId(3), EM_SETSEL, static_cast<WPARAM>(-1), 0);
    const LRESULT position = SendDlgItemMessageW(dialog_, GetControlId(4), UDM_GETPOS, 0, 0);
    // The arrow position is read as a signed short and clamped to 0..360, and moving the arrows
    // always switches to a custom angle.
    const int angle = std::clamp(static_cast<int>(static_cast<int16_t>(LOWORD(position))), 0, 360);
    Marks()->SetCustomAngle(static_cast<int16_t>(angle));
    Marks()->SetEscapement(4);
    return 1;
  }
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Only notifications from the arrows (row 4) are handled; they reread every control.
    if (header == nullptr || static_cast<int>(header->idFrom) != GetControlId(4)) return 0;
    ReadControlIntoFeature();
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (code == BN_CLICKED && (id == GetControlId(0) || id == GetControlId(1) || id == GetControlId(2))) {
    // The three choices act as one group of radio buttons.
    for (int16_t row = 0; row < 3; ++row)
      CheckDlgButton(dialog_, GetControlId(row), GetControlId(row) == id ? BST_CHECKED : BST_UNCHECKED);
    ReadControlIntoFeature();
    return 1;
  }
  // A typed angle is taken only when the edit loses focus.
  if (id == GetControlId(3) && code == EN_KILLFOCUS) {
    ReadControlIntoFeature();
    return 1;
  }
  return 0;
}

void GWMAngleWrapper::RefreshAvailability() { ApplyAvailability(Marks()->GetEditAvailability()); }
