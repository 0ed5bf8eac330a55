/*
 * Runs the modal dialog that lists the printer's font DIMMs from a GFontDimmListAccessor and shows
 * the fonts of the selected DIMMs, each with an enabled or disabled suffix. Selecting DIMMs
 * refills the font list, and that sets the switch button's text and mode_. Switching, removing and
 * adding each end by refilling the lists from the accessor. OK applies the accessor's DIMM state
 * and Cancel reverts it.
 */
#include "ui/pages/GFontDimmsDialogWrapper.h"

#include <algorithm>
#include <string>

#include "driver/GDriverInstance.h"
#include "driver/MassStorageFonts.h"
#include "driver/osfactry.h"
#include "model/GDeviceFontListComposite.h"
#include "model/GSettingQuery.h"
#include "resources/ControlIds.h"
#include "resources/HelpIds.h"
#include "resources/StringIds.h"
#include "ui/framework/GModalDialog.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GAddFontDimmWrapper.h"
#include "ui/pages/GFontDeviceEntry.h"
#include "ui/pages/GFontDimmInstaller.h"
#include "ui/pages/GFontDimmListAccessor.h"
#include "win32/Dialog.h"
#include "win32/User.h"
#include "win32/Window.h"

namespace {

using namespace ControlIds;
using namespace HelpIds;

// Gives the fallback when the string fails to load or loads empty, so the labels and suffixes set
// in OnAttach are never blank.
RWWString StringOr(int id, const WCHAR* fallback) {
  RWWString text;
  if (LoadUIString(id, &text) == 0 || text.IsEmpty()) return RWWString(fallback);
  return text;
}

// An empty suffix never matches. Example: the text "Arial (Enable)" has 14 units and the suffix "
// (Enable)" has 9, so the comparison covers the text's last 9 units, from index 5.
bool DimmEndsWith(const RWWString& text, const RWWString& suffix) {
  if (suffix.IsEmpty() || text.Length() < suffix.Length()) return false;
  return std::equal(suffix.Data(), suffix.Data() + suffix.Length(), text.Data() + text.Length() - suffix.Length());
}

}  // namespace

// These English defaults cover the time before OnAttach loads the resource strings.
GFontDimmsDialogWrapper::GFontDimmsDialogWrapper(GFontDimmListAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table),
      enableText_(u"Enable Font"),
      disableText_(u"Disable Font"),
      enabledSuffix_(u" (Enable)"),
      disabledSuffix_(u" (Disable)") {}

GFontDimmsDialogWrapper::~GFontDimmsDialogWrapper() = default;

GFontDimmListAccessor* GFontDimmsDialogWrapper::Dimms() const { return static_cast<GFontDimmListAccessor*>(accessor_); }

int GFontDimmsDialogWrapper::RunDialog(GUISession* session, HWND owner) {
  GModalDialog dialog(kDialog, session, 1, kDialogHelp);
  // The row order must match the indices this class passes to GetControlId and EnableControl, and
  // the {0, 0} row ends the table.
  static const GControlRow kRows[] = {{kDimmList, kDimmListHelp},
                                      {kDimmEnableFontButton, kDimmEnableFontHelp},
                                      {kDimmFontList, kDimmFontListHelp},
                                      {kDimmRemoveButton, kDimmRemoveHelp},
                                      {kDimmAddButton, kDimmAddHelp},
                                      {IDOK, -1},
                                      {IDCANCEL, -1},
                                      {0, 0}};
  // A new wrapper and accessor are created for each run and handed to the dialog. The return value
  // is whatever DoModal gives.
  dialog.AddWrapper(new GFontDimmsDialogWrapper(new GFontDimmListAccessor(session), kRows));
  return dialog.DoModal(owner, 0);
}

void GFontDimmsDialogWrapper::OnAttach() {
  enableText_ = StringOr(StringIds::kEnableFont, u"Enable Font");
  disableText_ = StringOr(StringIds::kDisableFont, u"Disable Font");
  enabledSuffix_ = StringOr(StringIds::kEnabledSuffix, u" (Enable)");
  disabledSuffix_ = StringOr(StringIds::kDisabledSuffix, u" (Disable)");
  // Add starts disabled when no free font device is left.
  if (Dimms()->GetFreeDevice() == kNoFontDevice) EnableControl(4, 0);
  dimmList_.Attach(dialog_, static_cast<int16_t>(GetControlId(0)));
  fontList_.Attach(dialog_, static_cast<int16_t>(GetControlId(2)));
  EnableControl(3, 0);
  // FillDimmList ends in OnDimmSelection, which sets Remove again from the selection. It reloads
  // the DIMMs before ApplyDimms runs.
  FillDimmList(1);
  Dimms()->ApplyDimms();
  // OK is enabled only when at least one DIMM is listed.
  EnableControl(5, Dimms()->GetDimmCount() > 0 ? 1 : 0);
}

void GFontDimmsDialogWrapper::SetControlFromFeature(int) {}

void GFontDimmsDialogWrapper::ReadControlIntoFeature() {}

void GFontDimmsDialogWrapper::RefreshAvailability() {}

void GFontDimmsDialogWrapper::FillDimmList(int reload) {
  dimmList_.ResetContent();
  // With reload 0 the list shows the accessor's current entries, as after a removal. With 1 it
  // calls LoadDimms first.
  if (reload != 0) Dimms()->LoadDimms();
  for (int i = 0; i < Dimms()->GetDimmCount(); ++i) dimmList_.AddString(Dimms()->GetDimm(i)->GetName());
  // After a refill nothing is selected, so this empties the font list and disables Remove and the
  // switch button.
  OnDimmSelection();
}

std::vector<GFontDeviceEntry*> GFontDimmsDialogWrapper::SelectedDimms() {
  std::vector<GFontDeviceEntry*> selected;
  const int16_t count = dimmList_.GetSelectedItems();
  // Walks the selection backwards and matches entries by item text. An entry whose text cannot be
  // read, or that names no DIMM, is skipped.
  for (int16_t i = count - 1; i >= 0; --i) {
    RWWString name;
    if (dimmList_.GetItemText(dimmList_.GetSelectedIndex(i), &name) == 0) continue;
    if (GFontDeviceEntry* entry = Dimms()->FindDimm(name)) selected.push_back(entry);
  }
  return selected;
}

void GFontDimmsDialogWrapper::OnDimmSelection() {
  const std::vector<GFontDeviceEntry*> selected = SelectedDimms();
  EnableControl(3, dimmList_.GetCount() > 0 && !selected.empty() ? 1 : 0);
  fontList_.ResetContent();
  for (GFontDeviceEntry* entry : selected) {
    // Each DIMM's fonts are added from the last index down, each with the suffix for its enabled
    // flag. For example, an enabled "Courier" becomes "Courier (Enable)" with the default suffix.
    for (int i = entry->GetFontCount() - 1; i >= 0; --i) {
      RWWString line;
      const int enabled = entry->GetFontAt(i, &line);
      line.AppendText((enabled != 0 ? enabledSuffix_ : disabledSuffix_).Data());
      fontList_.AddString(line);
    }
  }
  // A fixed horizontal extent lets long font lines scroll sideways.
  SendDlgItemMessageW(dialog_, GetControlId(2), LB_SETHORIZONTALEXTENT, kFontsExtent, 0);
  OnFontSelection();
}

RWWString GFontDimmsDialogWrapper::StripState(const RWWString& line) const {
  // The disabled suffix is chosen if it occurs anywhere in the line, and it is stripped only when
  // it ends the line. So "Courier (Disable)" gives "Courier", and a line with no suffix comes back
  // whole.
  const RWWString& suffix = line.Contains(disabledSuffix_.Data(), 0) ? disabledSuffix_ : enabledSuffix_;
  if (!DimmEndsWith(line, suffix)) return line;
  return RWWString(std::u16string(line.Data(), line.Length() - suffix.Length()).c_str());
}

void GFontDimmsDialogWrapper::OnFontSelection() {
  if (fontList_.GetCount() == 0 || fontList_.GetSelectedItems() == 0) {
    EnableControl(1, 0);
    return;
  }
  RWWString line;
  // Only the first selected font decides the button.
  fontList_.GetItemText(fontList_.GetSelectedIndex(0), &line);
  const RWWString font = StripState(line);
  EnableControl(1, 1);
  // mode_ 1 means Enable. It turns to 0, Disable, as soon as any selected DIMM holds this font
  // enabled, and OnSwitchFont then applies mode_ to every selected font.
  mode_ = 1;
  for (GFontDeviceEntry* entry : SelectedDimms()) {
    if (entry->HasFont(font) != 0 && entry->IsFontEnabled(font) != 0) {
      mode_ = 0;
      break;
    }
  }
  SetDlgItemTextW(dialog_, GetControlId(1), (mode_ == 1 ? enableText_ : disableText_).Data());
}

void GFontDimmsDialogWrapper::OnSwitchFont() {
  const std::vector<GFontDeviceEntry*> dimms = SelectedDimms();
  const int16_t count = fontList_.GetSelectedItems();
  std::vector<RWWString> fonts;
  // The names are collected before any change, because OnDimmSelection at the end rebuilds the
  // list and clears its selection.
  for (int16_t i = count - 1; i >= 0; --i) {
    RWWString line;
    if (fontList_.GetItemText(fontList_.GetSelectedIndex(i), &line) != 0) fonts.push_back(StripState(line));
  }
  for (const RWWString& font : fonts) {
    // Each font is switched only on the first selected DIMM that has it. If DIMMs A and B both
    // hold "Courier", only the one that comes first in SelectedDimms changes.
    for (GFontDeviceEntry* entry : dimms) {
      if (entry->HasFont(font) == 0) continue;
      entry->SetFontEnabled(font, mode_);
      break;
    }
  }
  OnDimmSelection();
}

void GFontDimmsDialogWrapper::OnRemove() {
  // Removal goes by name through the accessor, and a freed device re-enables Add.
  for (GFontDeviceEntry* entry : SelectedDimms()) Dimms()->RemoveDimm(entry->GetName());
  if (Dimms()->GetFreeDevice() != kNoFontDevice) EnableControl(4, 1);
  EnableControl(3, 0);
  // Refills without LoadDimms, so the list shows the accessor's state after the removals.
  FillDimmList(0);
}

void GFontDimmsDialogWrapper::OnAdd() {
  GUISession* session = Dimms()->GetSession();
  // DIMM files are hidden while the add dialog is open and shown again afterwards, whatever its
  // result. The inner scope destroys the add dialog before that happens.
  Dimms()->HideDimmFiles(1);
  int result = 0;
  {
    GModalDialog add(GAddFontDimmWrapper::kDialog, session, 1, HelpIds::kNoHelpContext);
    static const GControlRow kRows[] = {{kDimmNameEdit, kDimmNameHelp},
                                        {kDimmLocationText, kDimmLocationHelp},
                                        {kDimmBrowseButton, kDimmBrowseHelp},
                                        {IDOK, -1},
                                        {0, 0}};
    add.AddWrapper(new GAddFontDimmWrapper(new GFontDimmInstaller(session), kRows));
    result = add.DoModal(dialog_, 0);
  }
  Dimms()->HideDimmFiles(0);
  // Only an OK result reloads the list and updates OK and Add.
  if (result != GModalDialog::kOk) return;
  FillDimmList(1);
  EnableControl(5, Dimms()->GetDimmCount() > 0 ? 1 : 0);
  if (Dimms()->GetFreeDevice() == kNoFontDevice) EnableControl(4, 0);
}

int GFontDimmsDialogWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  // Returns 0 for every message, including the buttons it acts on, so none is reported as handled
  // here.
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  // List notifications return before the BN_CLICKED test, because the list boxes send LBN codes
  // rather than button clicks.
  if (id == GetControlId(0)) {
    if (code == LBN_SELCHANGE || code == LBN_DBLCLK) OnDimmSelection();
    return 0;
  }
  if (id == GetControlId(2)) {
    if (code == LBN_SELCHANGE || code == LBN_DBLCLK) OnFontSelection();
    return 0;
  }
  if (code != BN_CLICKED) return 0;
  if (id == GetControlId(1)) {
    OnSwitchFont();
  } else if (id == GetControlId(3)) {
    OnRemove();
  } else if (id == GetControlId(4)) {
    OnAdd();
  } else if (id == GetControlId(5)) {
    // OK applies the accessor's DIMM state and Cancel reverts it.
    Dimms()->ApplyDimms();
  } else if (id == GetControlId(6)) {
    Dimms()->RevertDimms();
  }
  return 0;
}
