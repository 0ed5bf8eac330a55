/*
 * Implements the Configure Font DIMMs dialog and the add and error dialogs it opens, all working
 * directly on the printer's font device registry. GFontDimmListAccessor builds one
 * GFontDeviceEntry per enabled DIMM device by reading its catalog. It keeps listed and removed
 * entries apart, and on apply writes the font switches through GFontDimm and deletes removed
 * files. GFontDimmsDialogWrapper turns list-box selections into entry changes. GAddFontDimmWrapper
 * collects picked files into a GFontDimmInstaller and runs its import, and GFontErrorsWrapper
 * shows the installer's problem lists. OnAttach must load and then apply at once, because
 * RevertDimms treats any name missing from that first apply as added during the dialog.
 */
#include "ui/pages/GFontDimmDialogs.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

#include "driver/GDriverInstance.h"
#include "driver/MassStorageFonts.h"
#include "driver/osfactry.h"
#include "model/GConfiguration.h"
#include "model/GDeviceFontListComposite.h"
#include "model/GFeatureIds.h"
#include "model/GSettingQuery.h"
#include "model/GStringConversion.h"
#include "resources/ControlIds.h"
#include "resources/HelpIds.h"
#include "resources/StringIds.h"
#include "ui/framework/GModalDialog.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/FontDescriptorFormat.h"
#include "ui/pages/GFontCatalogReader.h"
#include "ui/pages/GFontDimm.h"
#include "ui/pages/GFontDimmInstaller.h"
#include "win32/Dialog.h"
#include "win32/File.h"
#include "win32/User.h"
#include "win32/Window.h"

namespace {

using namespace ControlIds;
using namespace HelpIds;

// The two device states this file reads and writes: only devices in the enabled state are listed,
// and removed or reverted DIMMs are set to the disabled state.
constexpr int kDimmEnabledState = 1;
constexpr int kDimmDisabledState = 2;
// "DIMM Fonts 1" and the run after it, for the first DIMM device and the
// ones after it.
constexpr int kDimmNameBase = StringIds::kDimmFonts1 - GFontDimmInstaller::kFirstDimmDevice;
// Object name under which ApplyDimms stores an empty font list through GOSFactory after removing
// DIMMs.
const WCHAR kAddedFontsName[] = u"AddedFonts";

// Converts catalog text to the wide strings the lists and entries hold.
RWWString DimmWiden(const RWCString& text) {
  RWWString out;
  ToWideString(text, out);
  return out;
}

// Used to hand entry font names back to GFontDimm, which matches fonts by narrow name.
RWCString DimmNarrow(const RWWString& text) {
  RWCString out;
  ToNarrowString(text, out);
  return out;
}

// Falls back to the literal when the string cannot be loaded or loads empty, so the button texts
// and suffixes are never empty.
RWWString StringOr(int id, const WCHAR* fallback) {
  RWWString text;
  if (LoadUIString(id, &text) == 0 || text.IsEmpty()) return RWWString(fallback);
  return text;
}

// Compares the last suffix.Length() characters. For "Arial (Enable)" (14) and " (Enable)" (9) it
// compares from index 5. An empty suffix never matches.
bool DimmEndsWith(const RWWString& text, const RWWString& suffix) {
  if (suffix.IsEmpty() || text.Length() < suffix.Length()) return false;
  return std::equal(suffix.Data(), suffix.Data() + suffix.Length(), text.Data() + text.Length() - suffix.Length());
}

// ForEachFont callback: data is the GFontDeviceEntry being filled, and a font whose fixed part is
// disabled gets flag 0. Because AddFont inserts in front, the entry holds the catalog's fonts in
// reverse order.
int AddCatalogFont(const RWCString& name, const RWCString&, const GFontEntryFixedPart& fixed, void* data) {
  static_cast<GFontDeviceEntry*>(data)->AddFont(DimmWiden(name), fixed.IsDisabled() ? 0 : 1);
  return 1;
}

}  // namespace

// ---- GFontDeviceEntry ----

GFontDeviceEntry::GFontDeviceEntry(const RWWString& name, const RWWString& path, int deviceIndex)
    : name_(name), path_(path), deviceIndex_(deviceIndex) {}

GFontDeviceEntry::~GFontDeviceEntry() = default;

// Duplicates are dropped, so each name appears once. The newest font is index 0, and the entry is
// marked modified even during loading.
void GFontDeviceEntry::AddFont(const RWWString& name, int enabled) {
  if (HasFont(name) != 0) return;
  fonts_.insert(fonts_.begin(), Font{name, enabled});
  modified_ = 1;
}

// Only the first match changes, and the entry is marked modified even when the flag already had
// that value.
int GFontDeviceEntry::SetFontEnabled(const RWWString& name, int enabled) {
  for (Font& font : fonts_) {
    if (font.name == name) {
      font.enabled = enabled;
      modified_ = 1;
      return 1;
    }
  }
  return 0;
}

// A name not listed reads as enabled, so callers check HasFont first.
int GFontDeviceEntry::IsFontEnabled(const RWWString& name) const {
  for (const Font& font : fonts_)
    if (font.name == name) return font.enabled;
  return 1;
}

int GFontDeviceEntry::HasFont(const RWWString& name) const {
  for (const Font& font : fonts_)
    if (font.name == name) return 1;
  return 0;
}

// A return of 0 means either a disabled font or an index outside the list; callers loop within
// GetFontCount. The name pointer may be null.
int GFontDeviceEntry::GetFontAt(int index, RWWString* name) const {
  if (index < 0 || index >= GetFontCount()) return 0;
  const Font& font = fonts_[static_cast<size_t>(index)];
  if (name != nullptr) *name = font.name;
  return font.enabled;
}

// ---- GFontDimmListAccessor ----

GFontDimmListAccessor::GFontDimmListAccessor(GUISession* session) : GFeatureAccessor(session) {}

// The accessor owns every entry in both lists.
GFontDimmListAccessor::~GFontDimmListAccessor() {
  for (GFontDeviceEntry* entry : dimms_) delete entry;
  for (GFontDeviceEntry* entry : removed_) delete entry;
}

GDriverInstance* GFontDimmListAccessor::Instance() const {
  return session_ != nullptr ? session_->GetHost() : nullptr;
}

// Walks the list from the front, so the cost grows with the index.
GFontDeviceEntry* GFontDimmListAccessor::GetDimm(int index) const {
  if (index < 0 || index >= GetDimmCount()) return nullptr;
  auto it = dimms_.begin();
  std::advance(it, index);
  return *it;
}

GFontDeviceEntry* GFontDimmListAccessor::FindDimm(const RWWString& name) const {
  for (GFontDeviceEntry* entry : dimms_)
    if (entry->GetName() == name) return entry;
  return nullptr;
}

// Returns kNoFontDevice when every DIMM device in the range is taken; the dialogs use that to
// disable their add controls.
int GFontDimmListAccessor::GetFreeDevice() {
  return FindFreeFontDevice(Instance(), GFontDimmInstaller::kFirstDimmDevice, GFontDimmInstaller::kLastDimmDevice);
}

void GFontDimmListAccessor::LoadDimms() {
  // What was switched and not yet applied goes back onto the DIMM when it
  // is listed again.
  std::list<GFontDeviceEntry*> previous;
  // The old entries are moved aside, so dimms_ is rebuilt from the registry while their unapplied
  // switches stay readable.
  previous.swap(dimms_);
  for (int device = GFontDimmInstaller::kFirstDimmDevice; device <= GFontDimmInstaller::kLastDimmDevice; ++device) {
    if (GetFontDeviceState(Instance(), device) != kDimmEnabledState) continue;
    GFontCatalogReader reader(device, Instance());
    // A device whose file cannot be opened or whose header has no DIMM name is not listed.
    if (reader.Open(nullptr) == nullptr) continue;
    const GFontDescriptorHeader* header = reader.ReadHeader(nullptr);
    std::string name;
    if (header == nullptr || !header->DimmName(&name)) continue;
    auto* entry = new GFontDeviceEntry(DimmWiden(RWCString(name.c_str())), reader.GetPath(), device);
    reader.ForEachFont(&AddCatalogFont, entry);
    // Loading set the modified flag through AddFont, so it is cleared to mark the fresh state.
    entry->SetModified(0);
    // Copies each differing flag from a modified old entry of the same device. A font disabled but
    // not yet applied stays disabled after an Add reloads the list. SetFontEnabled marks the new
    // entry modified again, so ApplyDimms still writes it.
    for (GFontDeviceEntry* old : previous) {
      if (old->GetDeviceKind() != device || old->GetModified() == 0) continue;
      RWWString font;
      for (int i = 0; i < old->GetFontCount(); ++i) {
        const int enabled = old->GetFontAt(i, &font);
        if (entry->HasFont(font) != 0 && entry->IsFontEnabled(font) != enabled) entry->SetFontEnabled(font, enabled);
      }
    }
    // AddDimm may delete this entry when another listed DIMM already has the name.
    AddDimm(entry);
  }
  for (GFontDeviceEntry* old : previous) delete old;
}

// Names must stay unique because the dialog finds entries by their displayed text. A second entry
// with a listed name has its device file removed and is deleted, so the caller must not use the
// pointer afterwards.
void GFontDimmListAccessor::AddDimm(GFontDeviceEntry* entry) {
  if (entry == nullptr) return;
  if (FindDimm(entry->GetName()) != nullptr) {
    RemoveFontDeviceFile(Instance(), entry->GetDeviceKind(), entry->GetFileName());
    delete entry;
    return;
  }
  dimms_.push_back(entry);
}

// The device is disabled at once so a reload leaves it out. Its file is kept until ApplyDimms
// deletes it or RevertDimms enables the device again. Only the first match is removed.
void GFontDimmListAccessor::RemoveDimm(const RWWString& name) {
  for (auto it = dimms_.begin(); it != dimms_.end(); ++it) {
    if ((*it)->GetName() != name) continue;
    SetFontDeviceState(Instance(), (*it)->GetDeviceKind(), kDimmDisabledState);
    removed_.push_back(*it);
    dimms_.erase(it);
    return;
  }
}

// Looks up the protected file part first in the session's model, then in the printer
// configuration, and returns empty when neither has it.
RWWString GFontDimmListAccessor::ProtectedPart() const {
  RWCString text;
  MPersistentObject* model = session_ != nullptr ? session_->GetModel() : nullptr;
  if (model != nullptr && GSettingQuery::TextAt(model, GFeatureIds::kProtectedFontFilePart, &text))
    return DimmWiden(text);
  GDriverInstance* instance = Instance();
  MPersistentObject* configuration = instance != nullptr ? instance->GetPrinterConfiguration() : nullptr;
  if (configuration != nullptr && GSettingQuery::TextAt(configuration, GFeatureIds::kProtectedFontFilePart, &text))
    return DimmWiden(text);
  return RWWString();
}

void GFontDimmListAccessor::ApplyDimms() {
  // applied_ is rebuilt below with the name of every listed DIMM, modified or not.
  applied_.clear();
  if (!removed_.empty()) {
    const RWWString protectedPart = ProtectedPart();
    for (GFontDeviceEntry* entry : removed_) {
      // A removed DIMM whose file path contains the protected part keeps its file and is enabled
      // again, so the next load lists it once more. Any other removed DIMM has its file deleted.
      if (protectedPart.IsEmpty() || !entry->GetFileName().Contains(protectedPart.Data(), 0))
        RemoveFontDeviceFile(Instance(), entry->GetDeviceKind(), entry->GetFileName());
      else
        SetFontDeviceState(Instance(), entry->GetDeviceKind(), kDimmEnabledState);
      delete entry;
    }
    removed_.clear();
    // An empty list makes the driver core read the devices' fonts anew.
    GOSFactory* factory = GOSFactory::GetInstance();
    if (factory != nullptr) {
      const GDeviceFontListComposite empty;
      factory->StoreObject(Instance(), RWWString(kAddedFontsName), &empty);
    }
  }
  for (GFontDeviceEntry* entry : dimms_) {
    applied_.push_back(entry->GetName());
    if (entry->GetModified() == 0) continue;
    // Each modified DIMM opens its own GFontDimm. Names the file does not list make SetFontEnabled
    // return 0 and are skipped, and Flush writes only when a flag actually changed.
    GFontDimm dimm(entry->GetDeviceKind(), Instance());
    RWWString font;
    for (int i = 0; i < entry->GetFontCount(); ++i) {
      const int enabled = entry->GetFontAt(i, &font);
      dimm.SetFontEnabled(DimmNarrow(font), enabled);
    }
    dimm.Flush();
    entry->SetModified(0);
  }
}

// Because OnAttach applies right after loading, a name missing from applied_ belongs to a DIMM
// added since then, and its device is disabled. All listed entries are deleted, leaving dimms_
// empty, and removed DIMMs are enabled again.
void GFontDimmListAccessor::RevertDimms() {
  for (GFontDeviceEntry* entry : dimms_) {
    if (std::find(applied_.begin(), applied_.end(), entry->GetName()) == applied_.end())
      SetFontDeviceState(Instance(), entry->GetDeviceKind(), kDimmDisabledState);
    delete entry;
  }
  dimms_.clear();
  for (GFontDeviceEntry* entry : removed_) {
    SetFontDeviceState(Instance(), entry->GetDeviceKind(), kDimmEnabledState);
    delete entry;
  }
  removed_.clear();
}

// Flag 1 sets the hidden attribute and any other value clears it. Devices with no path or with
// unreadable attributes are skipped. OnAdd hides the files only while its dialog is open.
void GFontDimmListAccessor::HideDimmFiles(int flag) {
  for (int device = GFontDimmInstaller::kFirstDimmDevice; device <= GFontDimmInstaller::kLastDimmDevice; ++device) {
    if (GetFontDeviceState(Instance(), device) != kDimmEnabledState) continue;
    RWWString path;
    GetFontDeviceFilePath(&path, Instance(), device);
    if (path.IsEmpty()) continue;
    const DWORD attributes = GetFileAttributesW(path.Data());
    if (attributes == INVALID_FILE_ATTRIBUTES) continue;
    SetFileAttributesW(path.Data(), flag == 1 ? (attributes | FILE_ATTRIBUTE_HIDDEN)
                                              : (attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN)));
  }
}

// ---- GFontDimmsDialogWrapper ----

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
  // The row order must match the row numbers GetControlId and EnableControl are called with; the
  // zero row closes the table.
  static const GControlRow kRows[] = {{kDimmList, kDimmListHelp},
                                      {kDimmEnableFontButton, kDimmEnableFontHelp},
                                      {kDimmFontList, kDimmFontListHelp},
                                      {kDimmRemoveButton, kDimmRemoveHelp},
                                      {kDimmAddButton, kDimmAddHelp},
                                      {IDOK, -1},
                                      {IDCANCEL, -1},
                                      {0, 0}};
  dialog.AddWrapper(new GFontDimmsDialogWrapper(new GFontDimmListAccessor(session), kRows));
  return dialog.DoModal(owner, 0);
}

void GFontDimmsDialogWrapper::OnAttach() {
  enableText_ = StringOr(StringIds::kEnableFont, u"Enable Font");
  disableText_ = StringOr(StringIds::kDisableFont, u"Disable Font");
  enabledSuffix_ = StringOr(StringIds::kEnabledSuffix, u" (Enable)");
  disabledSuffix_ = StringOr(StringIds::kDisabledSuffix, u" (Disable)");
  // Add stays off while no DIMM device is free.
  if (Dimms()->GetFreeDevice() == kNoFontDevice) EnableControl(4, 0);
  dimmList_.Attach(dialog_, static_cast<int16_t>(GetControlId(0)));
  fontList_.Attach(dialog_, static_cast<int16_t>(GetControlId(2)));
  // Remove stays off until a DIMM is selected.
  EnableControl(3, 0);
  FillDimmList(1);
  // Nothing is modified right after loading, so this writes no file. It only records the names
  // present at open, which RevertDimms keeps.
  Dimms()->ApplyDimms();
  // Row 5 (OK) is enabled only while at least one DIMM is listed.
  EnableControl(5, Dimms()->GetDimmCount() > 0 ? 1 : 0);
}

// The dialog edits the registry directly, so the feature hooks have nothing to do.
void GFontDimmsDialogWrapper::SetControlFromFeature(int) {}
void GFontDimmsDialogWrapper::ReadControlIntoFeature() {}
void GFontDimmsDialogWrapper::RefreshAvailability() {}

// Reload 0 redisplays the current entries, for example after a removal. Resetting the content
// clears the selection, so the handlers then empty the font list and disable the buttons.
void GFontDimmsDialogWrapper::FillDimmList(int reload) {
  dimmList_.ResetContent();
  if (reload != 0) Dimms()->LoadDimms();
  for (int i = 0; i < Dimms()->GetDimmCount(); ++i) dimmList_.AddString(Dimms()->GetDimm(i)->GetName());
  OnDimmSelection();
}

// Looks entries up by their displayed text, which AddDimm keeps unique. Items whose text cannot be
// read are skipped.
std::vector<GFontDeviceEntry*> GFontDimmsDialogWrapper::SelectedDimms() {
  std::vector<GFontDeviceEntry*> selected;
  const int16_t count = dimmList_.GetSelectedItems();
  for (int16_t i = count - 1; i >= 0; --i) {
    RWWString name;
    if (dimmList_.GetItemText(dimmList_.GetSelectedIndex(i), &name) == 0) continue;
    if (GFontDeviceEntry* entry = Dimms()->FindDimm(name)) selected.push_back(entry);
  }
  return selected;
}

// Fonts of every selected DIMM are shown, so a font on two DIMMs appears twice. Walking each entry
// from the back shows the fonts in the order they were read or added.
void GFontDimmsDialogWrapper::OnDimmSelection() {
  const std::vector<GFontDeviceEntry*> selected = SelectedDimms();
  EnableControl(3, dimmList_.GetCount() > 0 && !selected.empty() ? 1 : 0);
  fontList_.ResetContent();
  for (GFontDeviceEntry* entry : selected) {
    for (int i = entry->GetFontCount() - 1; i >= 0; --i) {
      RWWString line;
      const int enabled = entry->GetFontAt(i, &line);
      line.AppendText((enabled != 0 ? enabledSuffix_ : disabledSuffix_).Data());
      fontList_.AddString(line);
    }
  }
  // Sets a horizontal extent so lines wider than the box can be scrolled.
  SendDlgItemMessageW(dialog_, GetControlId(2), LB_SETHORIZONTALEXTENT, kFontsExtent, 0);
  OnFontSelection();
}

// The disabled suffix wins when it occurs anywhere in the line, and it is cut only at the end.
// "Arial Bold (Disable)" becomes "Arial Bold".
RWWString GFontDimmsDialogWrapper::StripState(const RWWString& line) const {
  const RWWString& suffix = line.Contains(disabledSuffix_.Data(), 0) ? disabledSuffix_ : enabledSuffix_;
  if (!DimmEndsWith(line, suffix)) return line;
  return RWWString(std::u16string(line.Data(), line.Length() - suffix.Length()).c_str());
}

// Only the first selected line decides the mode. If that font is enabled on any selected DIMM,
// mode_ becomes 0 and the button reads as disable; otherwise mode_ is 1 and it reads as enable.
void GFontDimmsDialogWrapper::OnFontSelection() {
  if (fontList_.GetCount() == 0 || fontList_.GetSelectedItems() == 0) {
    EnableControl(1, 0);
    return;
  }
  RWWString line;
  fontList_.GetItemText(fontList_.GetSelectedIndex(0), &line);
  const RWWString font = StripState(line);
  EnableControl(1, 1);
  mode_ = 1;
  for (GFontDeviceEntry* entry : SelectedDimms()) {
    if (entry->HasFont(font) != 0 && entry->IsFontEnabled(font) != 0) {
      mode_ = 0;
      break;
    }
  }
  SetDlgItemTextW(dialog_, GetControlId(1), (mode_ == 1 ? enableText_ : disableText_).Data());
}

// Every selected font gets mode_, but only on the first selected DIMM (the last one picked) that
// lists it, because of the break below.
void GFontDimmsDialogWrapper::OnSwitchFont() {
  const std::vector<GFontDeviceEntry*> dimms = SelectedDimms();
  const int16_t count = fontList_.GetSelectedItems();
  std::vector<RWWString> fonts;
  for (int16_t i = count - 1; i >= 0; --i) {
    RWWString line;
    if (fontList_.GetItemText(fontList_.GetSelectedIndex(i), &line) != 0) fonts.push_back(StripState(line));
  }
  for (const RWWString& font : fonts) {
    for (GFontDeviceEntry* entry : dimms) {
      if (entry->HasFont(font) == 0) continue;
      entry->SetFontEnabled(font, mode_);
      break;
    }
  }
  OnDimmSelection();
}

// RemoveDimm disabled the device, so Add is enabled again when that freed a slot. The list is
// redrawn without reloading, which would lose nothing but would list nothing new.
void GFontDimmsDialogWrapper::OnRemove() {
  for (GFontDeviceEntry* entry : SelectedDimms()) Dimms()->RemoveDimm(entry->GetName());
  if (Dimms()->GetFreeDevice() != kNoFontDevice) EnableControl(4, 1);
  EnableControl(3, 0);
  FillDimmList(0);
}

// The inner block destroys the add dialog before the files are shown again, whatever its result.
// Only OK reloads the list, keeping unapplied switches. The new DIMM is not in applied_, so Cancel
// disables it.
void GFontDimmsDialogWrapper::OnAdd() {
  GUISession* session = Dimms()->GetSession();
  Dimms()->HideDimmFiles(1);
  int result = 0;
  {
    GModalDialog add(GAddFontDimmWrapper::kDialog, session, 1, kNoHelpContext);
    static const GControlRow kRows[] = {{kDimmNameEdit, kDimmNameHelp},
                                        {kDimmLocationText, kDimmLocationHelp},
                                        {kDimmBrowseButton, kDimmBrowseHelp},
                                        {IDOK, -1},
                                        {0, 0}};
    add.AddWrapper(new GAddFontDimmWrapper(new GFontDimmInstaller(session), kRows));
    result = add.DoModal(dialog_, 0);
  }
  Dimms()->HideDimmFiles(0);
  if (result != GModalDialog::kOk) return;
  FillDimmList(1);
  EnableControl(5, Dimms()->GetDimmCount() > 0 ? 1 : 0);
  if (Dimms()->GetFreeDevice() == kNoFontDevice) EnableControl(4, 0);
}

// Routes commands by row index. List notifications refresh the dependent controls, OK applies, and
// Cancel reverts.
int GFontDimmsDialogWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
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
    Dimms()->ApplyDimms();
  } else if (id == GetControlId(6)) {
    Dimms()->RevertDimms();
  }
  return 0;
}

// ---- GAddFontDimmWrapper ----

GAddFontDimmWrapper::GAddFontDimmWrapper(GFontDimmInstaller* installer, const GControlRow* table)
    : GWrapper(installer, table), type_(u"*.pfm") {}

GAddFontDimmWrapper::~GAddFontDimmWrapper() = default;

GFontDimmInstaller* GAddFontDimmWrapper::Installer() const { return static_cast<GFontDimmInstaller*>(accessor_); }

// With no free device, the name edit and OK are disabled and the installer's current name is
// shown. Otherwise the default name is the string at kDimmNameBase + device: the first DIMM device
// gets kDimmFonts1, and the next one the id after it.
void GAddFontDimmWrapper::OnAttach() {
  const int device = Installer()->GetFreeDevice();
  if (device == kNoFontDevice) {
    EnableControl(0, 0);
    EnableControl(3, 0);
  } else {
    RWWString name;
    if (LoadUIString(kDimmNameBase + device, &name) != 0 && !name.IsEmpty()) Installer()->SetDimmName(name);
  }
  SetDlgItemTextW(dialog_, GetControlId(0), Installer()->GetDimmName().Data());
  SendDlgItemMessageW(dialog_, GetControlId(0), EM_LIMITTEXT, kNameLimit, 0);
  // Nothing to add before files are picked.
  if (Installer()->GetSelectedCount() == 0) EnableControl(3, 0);
}

void GAddFontDimmWrapper::SetControlFromFeature(int) {}
void GAddFontDimmWrapper::ReadControlIntoFeature() {}
void GAddFontDimmWrapper::RefreshAvailability() {}

void GAddFontDimmWrapper::OnBrowse() {
  struct Filter {
    int text;
    const WCHAR* patterns;
  };
  static const Filter kFilters[] = {{StringIds::kAllFontFilesFilter, u"*.pfm;*.pcm;*.qvd"},
                                    {StringIds::kPfmFilesFilter, u"*.pfm"},
                                    {StringIds::kPcmFilesFilter, u"*.pcm"},
                                    {StringIds::kQvdFilesFilter, u"*.qvd"}};
  // Each filter adds its text and its patterns, each ending in a NUL, and a final NUL closes the
  // list as OPENFILENAMEW requires.
  std::u16string filter;
  for (const Filter& f : kFilters) {
    RWWString text;
    LoadUIString(f.text, &text);
    filter.append(text.Data(), text.Length());
    filter.push_back(u'\0');
    filter.append(f.patterns);
    filter.push_back(u'\0');
  }
  filter.push_back(u'\0');
  RWWString title;
  LoadUIString(StringIds::kDimmFilesTitle, &title);
  std::u16string buffer(kFileBufferSize, u'\0');

  OPENFILENAMEW info{};
  info.lStructSize = sizeof info;
  info.hwndOwner = dialog_;
  info.lpstrFilter = filter.c_str();
  info.nFilterIndex = 1;
  info.lpstrFile = buffer.data();
  info.nMaxFile = kFileBufferSize;
  info.lpstrInitialDir = location_.IsEmpty() ? nullptr : location_.Data();
  info.lpstrTitle = title.Data();
  info.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY;
  // The owner is disabled while the picker runs and enabled again afterwards.
  EnableWindow(dialog_, FALSE);
  const BOOL picked = GetOpenFileNameW(&info);
  EnableWindow(dialog_, TRUE);
  // Gives up on cancel, a filter index outside the four filters, or a file offset of zero or past
  // the buffer.
  if (!picked || info.nFilterIndex < 1 || info.nFilterIndex > 4 || info.nFileOffset == 0 ||
      info.nFileOffset >= kFileBufferSize)
    return;

  // One file: its full path; several: the directory, then each name.
  std::vector<std::u16string> names;
  std::u16string directory;
  // Forces a terminator so the reads below stop inside the buffer.
  buffer.back() = u'\0';
  // A NUL just before nFileOffset means several files: the directory, then names up to an empty
  // one. Otherwise the buffer holds one full path. For D:\fonts\a.pfm, offset 9 gives the
  // directory D:\fonts and the name a.pfm.
  if (buffer[info.nFileOffset - 1] == u'\0') {
    directory.assign(buffer.c_str());
    for (size_t at = info.nFileOffset; at < buffer.size() && buffer[at] != u'\0';) {
      names.emplace_back(buffer.c_str() + at);
      at += names.back().size() + 1;
    }
  } else {
    directory.assign(buffer.data(), info.nFileOffset - 1);
    names.emplace_back(buffer.c_str() + info.nFileOffset);
  }
  if (names.empty()) return;
  // A new pick replaces any earlier selection in the installer.
  Installer()->ClearSelection();
  for (const std::u16string& name : names) Installer()->AddSelectedFile(RWWString(name.c_str()));
  // The directory becomes the picker's next start and the location passed to RunImport.
  location_ = RWWString(directory.c_str());

  bool addAtOnce = false;
  // With the all-fonts filter, the type comes from a lowercase substring test on the first name
  // only. A .qvd or .pcm file imports at once; anything else is treated as .pfm and waits for OK.
  // The other filters take their own pattern.
  if (info.nFilterIndex == 1) {
    std::u16string first = names.front();
    for (char16_t& c : first) c = RWWStringTraits::Lower(c);
    if (first.find(u".qvd") != std::u16string::npos) {
      type_ = RWWString(u"*.qvd");
      addAtOnce = true;
    } else if (first.find(u".pcm") != std::u16string::npos) {
      type_ = RWWString(u"*.pcm");
      addAtOnce = true;
    } else {
      type_ = RWWString(u"*.pfm");
    }
  } else {
    type_ = RWWString(kFilters[info.nFilterIndex - 1].patterns);
  }
  SetDlgItemTextW(dialog_, GetControlId(1), location_.Data());
  EnableControl(3, 1);
  // Posting the click makes OnMessage run OnOk after this handler returns.
  if (addAtOnce)
    PostMessageW(dialog_, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog_, IDOK)));
}

void GAddFontDimmWrapper::OnOk() {
  // Reads up to kNameReadLimit characters and trims to the count returned.
  std::u16string name(kNameReadLimit + 1, u'\0');
  const UINT got = GetDlgItemTextW(dialog_, GetControlId(0), name.data(), kNameReadLimit + 1);
  name.resize(got);
  Installer()->SetDimmName(RWWString(name.c_str()));
  const int result = Installer()->RunImport(location_, type_);
  // The error dialog appears only when the import returned 0 or left anything in one of the three
  // problem lists.
  if (result != 0 && Installer()->GetInvalidFiles().empty() && Installer()->GetUnsupportedFiles().empty() &&
      Installer()->GetUninstalledFonts().empty())
    return;
  GUISession* session = Installer()->GetSession();
  GModalDialog errors(GFontErrorsWrapper::kDialog, session, 1, GFontDimmsDialogWrapper::kNoHelpContext);
  static const GControlRow kRows[] = {{kDimmInvalidList, -1},
                                      {kDimmUnsupportedList, -1},
                                      {kDimmNotInstalledList, -1},
                                      {IDOK, -1},
                                      {0, 0}};
  errors.AddWrapper(new GFontErrorsWrapper(new GFeatureAccessor(session), kRows, Installer()));
  errors.DoModal(dialog_, 0);
}

int GAddFontDimmWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == GetControlId(0) && code == EN_CHANGE) {
    // The limit is applied again on each change of the name.
    SendDlgItemMessageW(dialog_, id, EM_LIMITTEXT, kNameLimit, 0);
  } else if (id == GetControlId(2) && code == BN_CLICKED) {
    OnBrowse();
  } else if (id == GetControlId(3) && code == BN_CLICKED) {
    OnOk();
  }
  return 0;
}

// ---- GFontErrorsWrapper ----

GFontErrorsWrapper::GFontErrorsWrapper(GFeatureAccessor* accessor, const GControlRow* table,
                                       GFontDimmInstaller* installer)
    : GWrapper(accessor, table), installer_(installer) {}

GFontErrorsWrapper::~GFontErrorsWrapper() = default;

void GFontErrorsWrapper::OnAttach() {
  // Row i shows the installer's list i: invalid files, unsupported files, then fonts not
  // installed. An empty list has its box disabled, and with no installer nothing is filled.
  if (installer_ == nullptr) return;
  const std::vector<RWWString>* lists[] = {&installer_->GetInvalidFiles(), &installer_->GetUnsupportedFiles(),
                                           &installer_->GetUninstalledFonts()};
  for (int16_t row = 0; row < 3; ++row) {
    GListBox list(dialog_, static_cast<int16_t>(GetControlId(row)));
    list.ResetContent();
    for (const RWWString& text : *lists[row]) list.AddString(text);
    if (lists[row]->empty()) EnableControl(row, 0);
  }
}

// The error dialog only displays lists, so the feature hooks do nothing.
void GFontErrorsWrapper::SetControlFromFeature(int) {}
void GFontErrorsWrapper::ReadControlIntoFeature() {}
void GFontErrorsWrapper::RefreshAvailability() {}
