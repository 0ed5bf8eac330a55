/*
 * Builds the printer configuration controls and the More options dialog. Each accessor reads and
 * writes settings through the session's views, and each wrapper copies between its accessor and
 * its dialog controls. Several accessors change related settings as a side effect: the duplex unit
 * can clear duplexing, the hard disk sets the work space and collation, and the font DIMM option
 * resets the font devices. Update Now asks the session to read the printer, then names a bundle
 * entry and may copy a snapshot of the configuration into it.
 */
#include "ui/pages/GConfigureWrappers.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/MassStorageFonts.h"
#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GSettingQuery.h"
#include "model/GStringAttribute.h"
#include "model/GStringConversion.h"
#include "model/GValueAttribute.h"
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
#include "ui/pages/GFontDimmDialogs.h"
#include "ui/pages/GFontDimmInstaller.h"
#include "ui/pages/GPaperSizeAccessor.h"
#include "win32/Dialog.h"
#include "win32/User.h"
#include "win32/Window.h"

using namespace GFeatureIds;

namespace {

using namespace ControlIds;
using namespace HelpIds;

constexpr int kCommunicationError = StringIds::kCommunicationError;
constexpr int kModelMismatchError = StringIds::kModelMismatchError;
constexpr int kInformationTitle = StringIds::kInformationTitle;
// A bundle member already holding this value is left alone when a snapshot is written; see
// SetEntryValue.
constexpr int16_t kSnapshotSkipped = -101;
// The auto-configuration state for which Update Now takes a snapshot even when the bundle was
// already named.
constexpr int16_t kDiscoveredState = 2;
// The settings a bundle's snapshot holds, in this order, then the texts of
// the accessories.
constexpr int32_t kSnapshotValues[] = {kDuplexUnit,  kManualDuplex,           kCollationUnit,
                                       kPrinterHardDisk, kJobRetention,       kIgnoreCollationChoice,
                                       kMemory,      kDriverWorkSpace,        kScaleFromLargePaper,
                                       kIncludeTypesInSourceList, kFontDimmsInstalled};
constexpr int32_t kSnapshotTexts[] = {kAccessoryOutputBins, kOptionalPaperSources};

// The value, or the fallback when the settings lack it (a missing number
// leaves the view's caller's value in place).
int16_t SheetValue(GUISession* session, int32_t id, int fallback = 0) {
  int value = fallback;
  if (session != nullptr) session->GetSettingsView().GetInt(&id, &value);
  // The int read from the view is narrowed to int16_t.
  return static_cast<int16_t>(value);
}

// Like SheetValue, but reads the reference settings view instead of the working one.
int16_t ReferenceValue(GUISession* session, int32_t id, int fallback = 0) {
  int value = fallback;
  if (session != nullptr) session->GetReferenceSettingsView().GetInt(&id, &value);
  return static_cast<int16_t>(value);
}

// With no session nothing is written.
void SetSheetValue(GUISession* session, int32_t id, int16_t value) {
  if (session != nullptr) session->GetSettingsView().SetInt(&id, value);
}

// With no session nothing counts as changed.
bool SheetChanged(GUISession* session, int32_t id) {
  return session != nullptr && session->GetSettingsView().HasChanged(&id) != 0;
}

// The first object of that id in the settings outside the bundle list,
// whose entries hold the same ids.
MPersistentObject* FindOutsideBundles(MPersistentObject* root, int32_t id) {
  MPersistentObject* found = nullptr;
  GSettingQuery::ForEachChild(root, [&](MPersistentObject* child) {
    // Children of kBundleList are skipped whole, so a lookup never returns a member of a stored
    // bundle entry. Returning true keeps the walk going.
    if (child == nullptr || child->FeatureId() == kBundleList) return true;
    // Depth first: a child with a matching id wins; otherwise its subtree is searched.
    found = child->FeatureId() == id ? child : FindOutsideBundles(child, id);
    return found == nullptr;
  });
  return found;
}

bool BoxChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void SetBox(HWND dialog, int id, bool checked) { CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED); }

// A member of a bundle entry, added when the entry lacks it.
void SetEntryValue(GAttributeComposite* entry, int32_t id, int16_t value) {
  // An existing member that holds kSnapshotSkipped keeps it, so a snapshot never overwrites it.
  if (auto* member = dynamic_cast<GValueAttribute*>(entry->FindById(id))) {
    if (member->GetValue() != kSnapshotSkipped) member->SetValue(value);
    return;
  }
  // When no value member of that id exists, the value is added as a new child.
  entry->AddChild(new GValueAttribute(value, &id));
}

void SetEntryText(GAttributeComposite* entry, int32_t id, const RWCString& text) {
  // An existing text member is always replaced; there is no skip marker for texts.
  if (auto* member = dynamic_cast<GStringAttribute*>(entry->FindById(id))) {
    member->SetString(text);
    return;
  }
  entry->AddChild(new GStringAttribute(text, &id));
}

}  // namespace

// ---- A check box over a keyed setting ----

GConfigureCheckWrapper::GConfigureCheckWrapper(GKeyedFeatureAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

int GConfigureCheckWrapper::IsBoxChecked() const { return BoxChecked(dialog_, GetControlId(0)) ? 1 : 0; }

void GConfigureCheckWrapper::SetControlFromFeature(int force) {
  if (force == 0 && Keyed()->HasChanged() == 0) return;
  SetBox(dialog_, GetControlId(0), Keyed()->GetValue() == 1);
}

void GConfigureCheckWrapper::ReadControlIntoFeature() { Keyed()->SetValue(static_cast<int16_t>(IsBoxChecked())); }

void GConfigureCheckWrapper::RefreshAvailability() { ApplyAvailability(Keyed()->GetAvailability()); }

// ---- "&Duplexing Unit" ----

GDuplexUnitAccessor::GDuplexUnitAccessor(GUISession* session) : GKeyedFeatureAccessor(session, &kDuplexUnit) {}

// The unit setting is written first. Turning the unit off also sets kDuplex to 0, but only when
// manual duplex is 0. The result of the unit write is returned either way.
int GDuplexUnitAccessor::SetValue(int16_t value) {
  const int result = GKeyedFeatureAccessor::SetValue(value);
  if (value == 0 && SheetValue(session_, kManualDuplex) == 0) SetSheetValue(session_, kDuplex, 0);
  return result;
}

GDuplexUnitWrapper::GDuplexUnitWrapper(GDuplexUnitAccessor* accessor, const GControlRow* table)
    : GConfigureCheckWrapper(accessor, table) {}

// ---- "&Update Now" ----

GUpdateNowAccessor::GUpdateNowAccessor(GUISession* session) : GFeatureAccessor(session) {}

int16_t GUpdateNowAccessor::GetAutoConfigurationState() { return SheetValue(session_, kAutoConfigurationState); }

// Prefers the model view. The settings view is read only when the model lacks the value, and with
// neither the result is 0.
int16_t GUpdateNowAccessor::GetBidiUpdateAvailable() {
  int value = 0;
  if (session_ != nullptr && session_->GetModelView().GetInt(&kBidiUpdateAvailable, &value) == 0)
    session_->GetSettingsView().GetInt(&kBidiUpdateAvailable, &value);
  return static_cast<int16_t>(value);
}

int16_t GUpdateNowAccessor::RunUpdate(HWND) {
  if (session_ == nullptr) return 0;
  // Shows the wait cursor during the printer query and restores the previous cursor before either
  // return below.
  HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  const int result = session_->UpdateFromPrinter();
  SetCursor(previous);
  // A nonzero result is a failure code passed straight back; the wrapper tells kModelMismatch
  // apart from every other code.
  if (result != 0) return static_cast<int16_t>(result);
  int recorded = 0;
  // On success the update bundle's entry is named if needed. It is made the current bundle through
  // kBundles only when a snapshot was written.
  RecordBundle(kUpdateBundle, &recorded);
  if (recorded != 0) SetSheetValue(session_, kBundles, kUpdateBundle);
  return 0;
}

// Finds the bundle entry whose kBundles member equals id, names it if it has no name, and copies a
// snapshot into it when the rule below calls for one. Returns 1 only when this call named the
// entry. *recorded is 1 only when a snapshot was written.
int GUpdateNowAccessor::RecordBundle(int id, int* recorded) {
  if (recorded != nullptr) *recorded = 0;
  if (session_ == nullptr) return 0;
  GAttributeComposite* bundles = session_->GetSettingsView().FindComposite(&kBundleList);
  if (bundles == nullptr) return 0;
  GAttributeComposite* entry = nullptr;
  // Stops at the first match; children that are not composites or that lack a kBundles value are
  // passed over.
  for (int i = 0; i < bundles->GetEntryCount() && entry == nullptr; ++i) {
    auto* candidate = dynamic_cast<GAttributeComposite*>(bundles->ChildAt(static_cast<size_t>(i)));
    auto* bundleId = candidate != nullptr ? dynamic_cast<GValueAttribute*>(candidate->FindById(kBundles)) : nullptr;
    if (bundleId != nullptr && bundleId->GetValue() == id) entry = candidate;
  }
  // Only an entry of that id is named or recorded.
  if (entry == nullptr) return 0;
  int namedNow = 0;
  auto* name = dynamic_cast<GStringAttribute*>(entry->FindById(kModelListEntry));
  if (name == nullptr || name->GetString().Length() == 0) {
    RWWString text = LoadedUIString(id);
    // The bundle's names come from the resource module; without one the
    // entry is named by its id so that it counts as named.
    if (text.IsEmpty()) {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%d", id);
      text = RWWString(digits);
    }
    RWCString narrow;
    ToNarrowString(text, narrow);
    SetEntryText(entry, kModelListEntry, narrow);
    namedNow = 1;
  }
  // Bundle A is snapshotted on every call that finds its entry, and bundle B only on the call that
  // names it. The update bundle is snapshotted when it is named or when the auto-configuration
  // state is kDiscoveredState. Example: an already named update bundle with state 0 gets no
  // snapshot, so *recorded stays 0.
  const bool snapshot = (id == kBundleB && namedNow != 0) || id == kBundleA ||
                        (id == kUpdateBundle && (namedNow != 0 || GetAutoConfigurationState() == kDiscoveredState));
  if (snapshot) {
    GAttributeComposite* settings = session_->GetSettings();
    for (int32_t member : kSnapshotValues) {
      int16_t value = 0;
      // Values come from the live settings outside the bundle list, so a snapshot never copies
      // another bundle's stored values.
      GSettingQuery::Short(FindOutsideBundles(settings, member), &value);
      SetEntryValue(entry, member, value);
    }
    for (int32_t member : kSnapshotTexts) {
      RWCString text;
      GSettingQuery::Text(FindOutsideBundles(settings, member), &text);
      SetEntryText(entry, member, text);
    }
    if (recorded != nullptr) *recorded = 1;
  }
  return namedNow;
}

GUpdateNowWrapper::GUpdateNowWrapper(GUpdateNowAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

// Runs the update on a button click. On failure it shows a stop message and returns 0: the
// model-mismatch text for kModelMismatch, the communication text for any other code.
int GUpdateNowWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND || LOWORD(wParam) != GetControlId(0) || HIWORD(wParam) != BN_CLICKED) return 0;
  const int16_t result = Update()->RunUpdate(dialog_);
  if (result != 0) {
    ShowMessageBox(dialog_, LoadedUIString(result == kModelMismatch ? kModelMismatchError : kCommunicationError),
                   LoadedUIString(kInformationTitle), MB_OK | MB_ICONSTOP);
    return 0;
  }
  // Success asks the session for a refresh so the page reflects the values read from the printer.
  if (GUISession* session = Update()->GetSession()) session->SetRefreshNeeded(1);
  return 1;
}

void GUpdateNowWrapper::RefreshAvailability() {
  // The button is always shown. It is enabled only when kBidiUpdateAvailable is nonzero or the
  // auto-configuration state is nonzero.
  ApplyAvailability(kShownEnabled);
  const bool usable = Update()->GetBidiUpdateAvailable() != 0 || Update()->GetAutoConfigurationState() != 0;
  EnableControl(0, usable ? 1 : 0);
}

// ---- "M&ore..." ----

GMoreOptionsWrapper::GMoreOptionsWrapper(GFeatureAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

int GMoreOptionsWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND || LOWORD(wParam) != GetControlId(0) || HIWORD(wParam) != BN_CLICKED) return 0;
  // Returns 1 only when the dialog ended with OK.
  return RunDialog() == GModalDialog::kOk ? 1 : 0;
}

// Each run creates fresh accessors and wrappers for the dialog. The row tables are static and so
// outlive the call. Each row pairs a control id with a help id, -1 where the row has none, and {0,
// 0} ends a table.
int GMoreOptionsWrapper::RunDialog() {
  GUISession* session = accessor_ != nullptr ? accessor_->GetSession() : nullptr;
  GModalDialog dialog(kDialog, session, 1, kDialogHelp);
  static const GControlRow kWorkSpace[] = {{kWorkSpaceEdit, kWorkSpaceHelp},
                                           {kWorkSpaceArrows, kWorkSpaceHelp},
                                           {0, 0}};
  static const GControlRow kHardDisk[] = {{kHardDiskCheck, kHardDiskHelp},
                                          {kJobRetentionCheck, kJobRetentionHelp},
                                          {0, 0}};
  static const GControlRow kIgnoreCollation[] = {{kIgnoreCollationCheck, kIgnoreCollationHelp}, {0, 0}};
  static const GControlRow kLetterhead[] = {{kAltLetterheadCheck, kAltLetterheadHelp}, {0, 0}};
  static const GControlRow kLetterheadTip[] = {{kAltLetterheadTip, -1}, {0, 0}};
  static const GControlRow kTypes[] = {{kTypesInSourceListCheck, kTypesInSourceListHelp}, {0, 0}};
  static const GControlRow kTypesTip[] = {{kTypesInSourceListTip, -1}, {0, 0}};
  static const GControlRow kFontDimms[] = {{kFontsLabel, -1},
                                           {kFontDimmsCheck, kFontDimmsHelp},
                                           {kFontDimmsButton, kFontDimmsButtonHelp},
                                           {0, 0}};
  // Copied into static constants so the tip accessor gets addresses that stay valid after this
  // call.
  static constexpr int32_t kLetterheadTipAvailability = GAltLetterheadAccessor::kTipAvailability;
  static constexpr int32_t kLetterheadTipReason = GAltLetterheadAccessor::kTipReason;
  dialog.AddWrapper(new GDriverWorkSpaceWrapper(new GDriverWorkSpaceAccessor(session), kWorkSpace));
  dialog.AddWrapper(new GHardDiskWrapper(new GHardDiskAccessor(session), kHardDisk));
  dialog.AddWrapper(new GFontDimmOptionWrapper(new GFontDimmOptionAccessor(session), kFontDimms));
  dialog.AddWrapper(new GIgnoreCollationWrapper(new GIgnoreCollationAccessor(session), kIgnoreCollation));
  dialog.AddWrapper(new GAltLetterheadWrapper(new GAltLetterheadAccessor(session), kLetterhead));
  dialog.AddWrapper(new GFeatureTipWrapper(
      new GFeatureTipAccessor(session, &kLetterheadTipAvailability, &kLetterheadTipReason), kLetterheadTip, 0));
  dialog.AddWrapper(new GTypesInSourceListWrapper(new GTypesInSourceListAccessor(session), kTypes));
  dialog.AddWrapper(new GFeatureTipWrapper(new GFeatureTipAccessor(session, &GRuleKeys::kTypesInSourceList.availability,
                                                                   &GRuleKeys::kTypesInSourceList.reason),
                                           kTypesTip, 0));
  // Built after every wrapper has been added, so the help table covers all their rows.
  dialog.BuildHelpTable();
  return dialog.DoModal(dialog_, 1);
}

// ---- "&Printer Hard Disk" and "Job Retention Enabled" ----

GHardDiskAccessor::GHardDiskAccessor(GUISession* session) : GKeyedFeatureAccessor(session, &kPrinterHardDisk) {}

// Chooses the driver work space for the new disk state before writing it. It uses the kDwsWithDisk
// or kDwsWithoutDisk setting when both exist, otherwise the accessor's defaults. When
// kHardDiskCollation is 1, the collation unit, collate and ignore-collation settings follow the
// disk: 1 with it, 0 without. The disk value itself is written last.
int GHardDiskAccessor::SetValue(int16_t disk) {
  if (session_ == nullptr) return 0;
  GSettingsView settings = session_->GetSettingsView();
  int withoutDisk = 0;
  int withDisk = 0;
  int16_t space = disk != 0 ? GDriverWorkSpaceAccessor::kDefaultWithDisk : GDriverWorkSpaceAccessor::kDefaultWorkSpace;
  // Both values must be present; if only one is, the defaults are used.
  if (settings.GetInt(&kDwsWithoutDisk, &withoutDisk) != 0 && settings.GetInt(&kDwsWithDisk, &withDisk) != 0)
    space = static_cast<int16_t>(disk != 0 ? withDisk : withoutDisk);
  settings.SetInt(&kDriverWorkSpace, space);
  if (SheetValue(session_, kHardDiskCollation) == 1) {
    const int16_t collate = disk != 0 ? 1 : 0;
    for (int32_t id : {kCollationUnit, kCollate, kIgnoreCollationChoice}) settings.SetInt(&id, collate);
  }
  return GKeyedFeatureAccessor::SetValue(disk);
}

// Also reports a change when retention availability or memory changed, since the retention box is
// drawn from them.
int GHardDiskAccessor::HasChanged() {
  return SheetChanged(session_, kPrinterHardDisk) || SheetChanged(session_, kJobRetentionAvailable) ||
                 SheetChanged(session_, kMemory)
             ? 1
             : 0;
}

int16_t GHardDiskAccessor::GetRetentionAvailable() { return ReferenceValue(session_, kJobRetentionAvailable); }
int16_t GHardDiskAccessor::GetNeedsDisk() { return ReferenceValue(session_, kJobRetentionNeedsDisk); }
int16_t GHardDiskAccessor::GetMemory() { return SheetValue(session_, kMemory); }
// Auto job retention reads as 1 when the settings lack it.
int16_t GHardDiskAccessor::GetAutoJobRetention() { return SheetValue(session_, kAutoJobRetention, 1); }

// Reads 0 whenever retention is unavailable, whatever value is stored.
int16_t GHardDiskAccessor::GetJobRetention() {
  return GetRetentionAvailable() == 1 ? SheetValue(session_, kJobRetention) : 0;
}

// Writes nothing when retention is unavailable.
void GHardDiskAccessor::SetJobRetention(int16_t value) {
  if (GetRetentionAvailable() == 1) SetSheetValue(session_, kJobRetention, value);
}

GHardDiskWrapper::GHardDiskWrapper(GHardDiskAccessor* accessor, const GControlRow* table) : GWrapper(accessor, table) {}

// Sets the disk box and hides the retention box when retention is unavailable. Otherwise it
// decides whether retention may stay on and whether its box can be changed.
void GHardDiskWrapper::SetControlFromFeature(int force) {
  if (force == 0 && Disk()->HasChanged() == 0) return;
  const bool disk = Disk()->GetValue() == 1;
  SetBox(dialog_, GetControlId(0), disk);
  if (Disk()->GetRetentionAvailable() != 1) {
    ShowControl(1, 0);
    return;
  }
  ShowControl(1, 1);
  int16_t retention = Disk()->GetJobRetention();
  const bool enoughMemory = Disk()->GetMemory() >= kEnoughMemory;
  // Retention that needs the disk goes off without the disk or the memory
  // to stand in for it; retention that does not need it stays as set.
  const bool needsDisk = Disk()->GetNeedsDisk() != 0;
  // Example: retention that needs the disk, with no disk and memory below kEnoughMemory, is turned
  // off in the settings, not only in the box.
  if (needsDisk && !disk && !enoughMemory) {
    Disk()->SetJobRetention(0);
    retention = 0;
  }
  // In this case the retention box can be changed only while the disk box is checked, and it shows
  // checked only with the disk.
  if (needsDisk && !enoughMemory) {
    EnableControl(1, disk ? 1 : 0);
    SetBox(dialog_, GetControlId(1), retention != 0 && disk);
    return;
  }
  // With enough memory, or retention that does not need the disk, the box is enabled and shows the
  // stored value.
  EnableControl(1, 1);
  SetBox(dialog_, GetControlId(1), retention != 0);
}

// Handles clicks on either box. It writes the settings directly, then redraws both boxes with
// force.
int GHardDiskWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return 0;
  const int id = LOWORD(wParam);
  const bool needsDisk = Disk()->GetNeedsDisk() != 0;
  if (id == GetControlId(0)) {
    const bool disk = BoxChecked(dialog_, GetControlId(0));
    Disk()->SetValue(disk ? 1 : 0);
    // Checking the disk turns retention on when auto job retention is set. Retention that does not
    // need the disk is also turned on if its box is checked.
    if ((disk && Disk()->GetAutoJobRetention() != 0) || (!needsDisk && BoxChecked(dialog_, GetControlId(1))))
      Disk()->SetJobRetention(1);
    SetControlFromFeature(1);
    return 1;
  }
  if (id != GetControlId(1)) return 0;
  const int16_t checked = BoxChecked(dialog_, GetControlId(1)) ? 1 : 0;
  // The clicked state is kept when the disk is on for retention that needs it, or when memory
  // suffices. Otherwise retention that needs the disk is forced to 0, and retention that does not
  // need it keeps the clicked state.
  if ((needsDisk && Disk()->GetValue() == 1) || Disk()->GetMemory() >= kEnoughMemory)
    Disk()->SetJobRetention(checked);
  else
    Disk()->SetJobRetention(needsDisk ? 0 : checked);
  SetControlFromFeature(1);
  return 1;
}

// ---- "&Font DIMM(s)" and "&Configure..." ----

GFontDimmOptionAccessor::GFontDimmOptionAccessor(GUISession* session)
    : GKeyedFeatureAccessor(session, &kFontDimmsInstalled) {}

// Only a model value of exactly 1 counts as supported.
int GFontDimmOptionAccessor::IsSupported() {
  int value = 0;
  if (session_ != nullptr) session_->GetModelView().GetInt(&kFontDimmSupport, &value);
  return value == 1 ? 1 : 0;
}

// Any nonzero model value counts as shown.
int GFontDimmOptionAccessor::IsOptionShown() {
  int value = 0;
  if (session_ != nullptr) session_->GetModelView().GetInt(&kFontDimmOption, &value);
  return value != 0 ? 1 : 0;
}

int GFontDimmOptionAccessor::SetValue(int16_t value) {
  GDriverInstance* printer = session_ != nullptr ? session_->GetHost() : nullptr;
  // The device reset runs only on an off-to-on change with a host present; the setting itself is
  // written in every case.
  if (value != GetValue() && value == 1 && printer != nullptr) {
    // The DIMMs with a descriptor come back unless the user removed them.
    SetMassStorageFontsPresent(1, printer);
    for (int device = GFontDimmInstaller::kFirstDimmDevice; device <= GFontDimmInstaller::kLastDimmDevice; ++device) {
      RWWString path;
      GetFontDeviceFilePath(&path, printer, device);
      if (path.IsEmpty())
        SetFontDeviceState(printer, device, 0);
      else if (GetFontDeviceState(printer, device) != 2)
        SetFontDeviceState(printer, device, 1);
    }
  }
  return GKeyedFeatureAccessor::SetValue(value);
}

GFontDimmOptionWrapper::GFontDimmOptionWrapper(GFontDimmOptionAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

void GFontDimmOptionWrapper::OnAttach() {
  const bool supported = Dimms()->IsSupported() != 0;
  // Remembers whether the box started unchecked on a supported model, so the first check opens the
  // configure dialog once.
  configureAtFirstCheck_ = supported && Dimms()->GetValue() == 0 ? 1 : 0;
  ShowControl(0, supported ? 1 : 0);
  ShowControl(1, supported ? 1 : 0);
  ShowControl(2, supported ? 1 : 0);
}

void GFontDimmOptionWrapper::ReadControlIntoFeature() {
  const bool supported = Dimms()->IsSupported() != 0;
  Dimms()->SetValue(supported && BoxChecked(dialog_, GetControlId(1)) ? 1 : 0);
}

void GFontDimmOptionWrapper::SetControlFromFeature(int force) {
  if (force == 0 && Dimms()->HasChanged() == 0) return;
  if (Dimms()->IsOptionShown() == 0) {
    // When the model hides the option, all three rows are hidden and nothing else is drawn.
    for (int16_t row = 0; row < 3; ++row) ShowControl(row, 0);
    return;
  }
  // On an unsupported model the rows stay as OnAttach and RefreshAvailability left them.
  if (Dimms()->IsSupported() == 0) return;
  const bool installed = Dimms()->GetValue() == 1;
  SetBox(dialog_, GetControlId(1), installed);
  EnableControl(2, installed ? 1 : 0);
}

void GFontDimmOptionWrapper::RefreshAvailability() {
  if (Dimms()->IsSupported() == 0) {
    ApplyAvailability(kHidden);
    return;
  }
  ApplyAvailability(Dimms()->GetAvailability());
  // The Configure button is usable only while the DIMMs are marked installed.
  EnableControl(2, Dimms()->GetValue() == 1 ? 1 : 0);
}

void GFontDimmOptionWrapper::RunConfigureDialog() {
  GFontDimmsDialogWrapper::RunDialog(Dimms()->GetSession(), dialog_);
}

int GFontDimmOptionWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  // Every message first copies the box into the setting, before the message is filtered.
  ReadControlIntoFeature();
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return 0;
  const int id = LOWORD(wParam);
  if (id == GetControlId(1)) {
    const bool checked = BoxChecked(dialog_, GetControlId(1));
    EnableControl(2, checked ? 1 : 0);
    // Only the first check after attach, on a box that started unchecked, runs the dialog on its
    // own.
    if (checked && configureAtFirstCheck_ != 0) {
      configureAtFirstCheck_ = 0;
      RunConfigureDialog();
    }
  } else if (id == GetControlId(2)) {
    RunConfigureDialog();
  } else {
    return 0;
  }
  return 1;
}

// ---- The driver work space ----

GDriverWorkSpaceAccessor::GDriverWorkSpaceAccessor(GUISession* session)
    : GRangeFeatureAccessor(session, &kDriverWorkSpace, &kDriverWorkSpaceSetting) {}

// Falls back to kDefaultWorkSpace when there is no session or the settings lack kDwsWithoutDisk.
int16_t GDriverWorkSpaceAccessor::GetDefaultWorkSpace() {
  int value = 0;
  if (session_ == nullptr || session_->GetSettingsView().GetInt(&kDwsWithoutDisk, &value) == 0)
    return kDefaultWorkSpace;
  return static_cast<int16_t>(value);
}

int GDriverWorkSpaceAccessor::HardDiskChanged() { return SheetChanged(session_, kPrinterHardDisk) ? 1 : 0; }

// The value is in hundredths. A minimum of 0 from the accessor becomes 100, which Show draws as 1
// and 00 around the separator.
GDriverWorkSpaceWrapper::GDriverWorkSpaceWrapper(GDriverWorkSpaceAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table),
      maximum_(accessor->GetMaximum()),
      minimum_(accessor->GetMinimum() != 0 ? accessor->GetMinimum() : static_cast<int16_t>(100)),
      step_(accessor->GetStep()) {}

void GDriverWorkSpaceWrapper::OnAttach() {
  // UDM_SETRANGE takes the upper limit in the low word and the lower limit in the high word, so
  // the arrows run from minimum_ to maximum_. EM_LIMITTEXT caps the edit box at kEditChars
  // characters.
  SendDlgItemMessageW(dialog_, GetControlId(1), UDM_SETRANGE, 0, MAKELPARAM(maximum_, minimum_));
  SendDlgItemMessageW(dialog_, GetControlId(0), EM_LIMITTEXT, kEditChars, 0);
}

// Formats hundredths with the locale separator. Example: 1250 shows as 12.50 with a point
// separator, or 12,50 with a comma.
void GDriverWorkSpaceWrapper::Show() {
  const int value = Space()->GetValue();
  RWCString separator;
  ToNarrowString(GPaperSizeAccessor::LocaleDecimalSeparator(), separator);
  char text[48];
  std::snprintf(text, sizeof text, "%d%s%02d", value / 100, separator.Data(), value % 100);
  SetDlgItemTextIfChanged(dialog_, GetControlId(0), RWWString(text));
}

void GDriverWorkSpaceWrapper::SetControlFromFeature(int force) {
  // Also redraws when the hard disk setting changed, since GHardDiskAccessor::SetValue writes a
  // new work space then.
  if (force == 0 && Space()->HasChanged() == 0 && Space()->HardDiskChanged() == 0) return;
  Show();
}

void GDriverWorkSpaceWrapper::ReadControlIntoFeature() {
  RWCString text;
  ToNarrowString(GetDlgItemTextLimited(dialog_, GetControlId(0), kEditChars), text);
  RWCString separator;
  ToNarrowString(GPaperSizeAccessor::LocaleDecimalSeparator(), separator);
  // The locale separator is turned into a point before parsing. Example: 12,50 under a comma
  // locale reads as 12.5, and 12.5 * 100 + 0.5 = 1250.5 truncates to 1250.
  const std::string number = GPaperSizeAccessor::WithDecimalPoint(
      std::string(text.Data() != nullptr ? text.Data() : "", text.Length()),
      std::string(separator.Data() != nullptr ? separator.Data() : "", separator.Length()));
  const double x = std::strtod(number.c_str(), nullptr);
  const double scaled = x * 100.0 + 0.5;
  // Results scaling outside (0, 0x7FFF) become -1. A value outside minimum_..maximum_ is replaced
  // by the default work space, not clamped. Example: empty text parses as 0, scales to 0.5 and
  // truncates to 0, which is below the minimum, so the default is written.
  int value = scaled > 0 && scaled < 0x7FFF ? static_cast<int>(scaled) : -1;
  if (value < minimum_ || value > maximum_) value = Space()->GetDefaultWorkSpace();
  Space()->SetValue(static_cast<int16_t>(value));
}

int GDriverWorkSpaceWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Typed text is read only when the edit box loses focus, then redrawn in the canonical format.
  if (message == WM_COMMAND && LOWORD(wParam) == GetControlId(0)) {
    if (HIWORD(wParam) != EN_KILLFOCUS) return 0;
    ReadControlIntoFeature();
    Show();
    return 1;
  }
  if (const NMUPDOWN* change = UpDownChange(message, lParam, 1)) {
    ReadControlIntoFeature();
    // Any typed text is read first, then the value steps by step_, down for a delta below 1.
    // Stepping past either end wraps to the other end.
    int value = Space()->GetValue() + (change->iDelta < 1 ? -step_ : step_);
    if (value < minimum_) value = maximum_;
    else if (value > maximum_) value = minimum_;
    Space()->SetValue(static_cast<int16_t>(value));
    Show();
    return 1;
  }
  if (message == WM_VSCROLL) {
    // A vertical scroll clears the edit box's selection and still returns 0.
    SendDlgItemMessageW(dialog_, GetControlId(0), EM_SETSEL, static_cast<WPARAM>(-1), 0);
    return 0;
  }
  return 0;
}

// ---- "&Ignore Application Collation" ----

GIgnoreCollationAccessor::GIgnoreCollationAccessor(GUISession* session)
    : GKeyedFeatureAccessor(session, &kIgnoreCollationChoice) {}

// Also reports a change when the collation unit setting changed, because the box's enabled state
// depends on it.
int GIgnoreCollationAccessor::HasChanged() {
  return GKeyedFeatureAccessor::HasChanged() != 0 || SheetChanged(session_, kCollationUnit) ? 1 : 0;
}

int GIgnoreCollationAccessor::IsCollationUnitOn() { return SheetValue(session_, kCollationUnit) == 1 ? 1 : 0; }

GIgnoreCollationWrapper::GIgnoreCollationWrapper(GIgnoreCollationAccessor* accessor, const GControlRow* table)
    : GConfigureCheckWrapper(accessor, table) {}

void GIgnoreCollationWrapper::SetControlFromFeature(int force) {
  if (force == 0 && Keyed()->HasChanged() == 0) return;
  auto* ignore = static_cast<GIgnoreCollationAccessor*>(Keyed());
  // Without a collation unit the box is disabled and the setting is set to 0 before the box is
  // drawn.
  if (ignore->IsCollationUnitOn() != 0) {
    EnableControl(0, 1);
  } else {
    EnableControl(0, 0);
    ignore->SetValue(0);
  }
  SetBox(dialog_, GetControlId(0), ignore->GetValue() == 1);
}

// ---- "&Alternative letterhead mode" and "I&nclude Types in ..." ----

GAltLetterheadAccessor::GAltLetterheadAccessor(GUISession* session)
    : GKeyedFeatureAccessor(session, &kLetterheadDuplex) {}

int16_t GAltLetterheadAccessor::GetAvailability() {
  // Reports 0 and, as a side effect, stores kExplanation under kTipReason in the UI state view.
  // That key is the one the letterhead tip accessor is given as its reason.
  if (session_ != nullptr) session_->GetUIStateView().SetInt(&kTipReason, static_cast<int16_t>(kExplanation));
  return 0;
}

GTypesInSourceListAccessor::GTypesInSourceListAccessor(GUISession* session)
    : GKeyedFeatureAccessor(session, &kIncludeTypesInSourceList) {}

int16_t GTypesInSourceListAccessor::GetAvailability() {
  // Availability comes from the same rule key the types tip reads.
  return ReadValue(&GRuleKeys::kTypesInSourceList.availability);
}

GSettledCheckWrapper::GSettledCheckWrapper(GKeyedFeatureAccessor* accessor, const GControlRow* table)
    : GConfigureCheckWrapper(accessor, table) {}

void GSettledCheckWrapper::ReadControlIntoFeature() {
  const int checked = IsBoxChecked();
  Keyed()->SetValue(static_cast<int16_t>(checked));
  // If the accessor did not keep the clicked value, the box is reset to the stored one, so the box
  // does not show a value the setting refused.
  if ((Keyed()->GetValue() == 1 ? 1 : 0) != checked) SetBox(dialog_, GetControlId(0), Keyed()->GetValue() == 1);
}

GAltLetterheadWrapper::GAltLetterheadWrapper(GAltLetterheadAccessor* accessor, const GControlRow* table)
    : GSettledCheckWrapper(accessor, table) {}

GTypesInSourceListWrapper::GTypesInSourceListWrapper(GTypesInSourceListAccessor* accessor, const GControlRow* table)
    : GSettledCheckWrapper(accessor, table) {}
