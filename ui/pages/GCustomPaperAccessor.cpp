/*
 * Edits custom paper sizes through a working record kept as a session UI-state attribute under
 * kCustomSizeTemplate, next to the saved papers in the settings view's custom paper list.
 * LoadCurrent fills the record from a saved paper or measures it from a standard one, the setters
 * change it, and SaveCurrent or DeleteCurrent commit to the list. Changes to the record or list
 * are first passed to the session's LogChange. Limits, record and saved papers convert together
 * when the unit changes. Paper-size selection and availability go through GPaperSizeAccessor.
 */
#include "ui/pages/GCustomPaperAccessor.h"


#include "model/GAttributeComposite.h"
#include "model/GEnumAttribute.h"
#include "model/GFeatureIds.h"
#include "model/GMedia.h"
#include "model/GPaperHandlingDevice.h"
#include "model/GPaperIds.h"
#include "model/GSettingQuery.h"
#include "model/GTray.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GPaperSizeAccessor.h"

namespace {

using namespace GFeatureIds;

// Starting tray value. The smaller limits apply only when the settings hold kCustomSizeLimitTray
// and that tray is not installed.
constexpr int16_t kDefaultLimitTray = 6;

// Ids from kFirstCustomPaper to kLastCustomPaper inclusive are custom, and everything else counts
// as standard.
bool IsStandardPaper(int16_t paperId) {
  return paperId < GSettingsView::kFirstCustomPaper || paperId > GSettingsView::kLastCustomPaper;
}

void ConvertPair(GCustomMediaSize::Pair* pair, int32_t from, int32_t to) {
  pair->width = GCustomMediaSize::ConvertValue(pair->width, from, to);
  pair->height = GCustomMediaSize::ConvertValue(pair->height, from, to);
}

}  // namespace

GCustomPaperAccessor::GCustomPaperAccessor(GUISession* session) : GKeyedFeatureAccessor(session, &kPaperSize) {
  // Limits are measured once, when the accessor is built.
  LoadLimits();
}

GCustomPaperAccessor::~GCustomPaperAccessor() = default;

int GCustomPaperAccessor::Changed(int32_t id) const {
  // 0 without a session. Otherwise it reports whether the settings view has the id as changed.
  return session_ != nullptr && session_->GetSettingsView().HasChanged(&id) != 0 ? 1 : 0;
}

int16_t GCustomPaperAccessor::GetAvailability() {
  GPaperSizeAccessor papers(session_);
  return papers.GetAvailability();
}

int GCustomPaperAccessor::HasChanged() {
  // The editor's state depends on four keys, so a change to any of them counts.
  return Changed(kPaperSize) || Changed(kCustomPaperList) || Changed(kUseDiffFirstPageChoice) ||
                 Changed(kCustomSizeTemplate)
             ? 1
             : 0;
}

int GCustomPaperAccessor::ListChanged() { return Changed(kCustomPaperList); }

int GCustomPaperAccessor::SetValue(int16_t paperId) {
  GPaperSizeAccessor papers(session_);
  // Goes through GPaperSizeAccessor's own SetValue, with whatever it does beyond storing the id.
  return papers.SetValue(paperId);
}

void GCustomPaperAccessor::SelectPaperSize(int16_t paperId) {
  GPaperSizeAccessor papers(session_);
  // Calls the base keyed SetValue directly, storing the id without GPaperSizeAccessor's override.
  papers.GKeyedFeatureAccessor::SetValue(paperId);
}

GAttributeComposite* GCustomPaperAccessor::GetCustomPaperList() const {
  return session_ != nullptr ? session_->GetSettingsView().FindCustomPaperList() : nullptr;
}

GCustomMediaSize* GCustomPaperAccessor::Current() const {
  // Null when there is no session, no template attribute, or the attribute is not a
  // GCustomMediaSize.
  return session_ != nullptr ? dynamic_cast<GCustomMediaSize*>(session_->FindUIStateAttribute(kCustomSizeTemplate))
                             : nullptr;
}

void GCustomPaperAccessor::LogCurrent() {
  // Logs the record before a change. With no record nothing is logged.
  if (GCustomMediaSize* current = Current()) session_->LogChange(current, std::unique_ptr<GChangePath>());
}

void GCustomPaperAccessor::PutCurrent(GCustomMediaSize* record) {
  // Takes ownership of record. It is deleted when there is no session; otherwise it replaces the
  // previous template, which is deleted.
  if (session_ == nullptr) {
    delete record;
    return;
  }
  delete session_->TakeUIStateAttribute(kCustomSizeTemplate);
  record->SetFeatureId(kCustomSizeTemplate);
  session_->AddUIStateAttribute(record);
}

// ---- Limits and unit ----

int GCustomPaperAccessor::IsTrayInstalled(int16_t trayId) const {
  // Devices that can be installed but are not are skipped. Finding the tray makes both callbacks
  // return false, so both walks stop.
  int found = 0;
  GSettingQuery::ForEachChild(GSettingQuery::Find(session_->GetModel(), kPaperHandlingDevices),
                              [&](MPersistentObject* child) {
                                auto* device = dynamic_cast<GPaperHandlingDevice*>(child);
                                if (device == nullptr || (device->IsInstallable() != 0 && device->IsInstalled() == 0))
                                  return true;
                                GSettingQuery::ForEachChild(device, [&](MPersistentObject* item) {
                                  auto* tray = dynamic_cast<GTray*>(item);
                                  if (tray != nullptr && tray->GetTrayNumber() == trayId) found = 1;
                                  return found == 0;
                                });
                                return found == 0;
                              });
  return found;
}

void GCustomPaperAccessor::LoadLimits() {
  if (session_ == nullptr) return;
  int16_t largest = GPaperIds::kLargestPrintablePaper;
  int16_t smallest = GPaperIds::kSmallestPrintablePaper;
  int16_t tray = kDefaultLimitTray;
  if (GSettingQuery::ShortAt(session_->GetSettings(), kCustomSizeLimitTray, &tray) && IsTrayInstalled(tray) == 0) {
    largest = GPaperIds::kLargestPrintableWithoutTray;
    smallest = GPaperIds::kSmallestPrintableWithoutTray;
  }
  GCustomMediaSize record;
  // Each limit is measured on a fresh record, so the second measurement doesn't start from the
  // first one's size.
  SetSizeFromPaper(&record, largest);
  record.GetSize(maxSize_);
  record = GCustomMediaSize();
  SetSizeFromPaper(&record, smallest);
  record.GetSize(minSize_);
  // limitsUnit_ records the unit the limits are held in, the base for later conversions in
  // SetUnit.
  limitsUnit_ = GCustomMediaSize::kHundredthInch;
}

int32_t GCustomPaperAccessor::GetUnit() {
  int32_t unit = GCustomMediaSize::kMicrometre;
  // 1 means hundredths of an inch, 2 means micrometres, and any other value follows the locale.
  // SetUnit then writes 1 or 2 back, so any other value is replaced.
  switch (ReadValue(&kMeasurementSystem)) {
    case 1:
      unit = GCustomMediaSize::kHundredthInch;
      break;
    case 2:
      unit = GCustomMediaSize::kMicrometre;
      break;
    default:
      unit = GPaperSizeAccessor::LocaleUsesInches() ? GCustomMediaSize::kHundredthInch : GCustomMediaSize::kMicrometre;
      break;
  }
  SetUnit(unit);
  return unit;
}

void GCustomPaperAccessor::SetUnit(int32_t unit) {
  // Units outside kHundredthInch..kMicrometre, or no session, leave everything untouched.
  if (unit < GCustomMediaSize::kHundredthInch || unit > GCustomMediaSize::kMicrometre || session_ == nullptr) return;
  if (GCustomMediaSize* current = Current(); current != nullptr && current->GetUnit() != unit) {
    LogCurrent();
    current->ConvertToUnit(unit);
  }
  // Limits convert from limitsUnit_, which is then updated so the next change converts from here.
  ConvertPair(&minSize_, limitsUnit_, unit);
  ConvertPair(&maxSize_, limitsUnit_, unit);
  limitsUnit_ = unit;
  // Every saved paper is converted too, so list and record share one unit.
  GSettingQuery::ForEachChild(GetCustomPaperList(), [&](MPersistentObject* entry) {
    if (auto* paper = dynamic_cast<GCustomMediaSize*>(entry)) paper->ConvertToUnit(unit);
    return true;
  });
  // Stores 2 for micrometres and 1 for hundredths of an inch.
  session_->GetSettingsView().SetInt(&kMeasurementSystem, unit != GCustomMediaSize::kHundredthInch ? 2 : 1);
}

// ---- The edited paper ----

uint32_t GCustomPaperAccessor::GetCurrentWidth() {
  GCustomMediaSize::Pair size;
  if (GCustomMediaSize* current = Current()) current->GetSize(size);
  return size.width;
}

uint32_t GCustomPaperAccessor::GetCurrentHeight() {
  GCustomMediaSize::Pair size;
  if (GCustomMediaSize* current = Current()) current->GetSize(size);
  return size.height;
}

void GCustomPaperAccessor::SetCurrentWidth(uint32_t width) {
  GCustomMediaSize* current = Current();
  // No change and no log entry when the width is unchanged. The height is kept.
  if (current == nullptr || GetCurrentWidth() == width) return;
  LogCurrent();
  current->SetSize(width, GetCurrentHeight());
}

void GCustomPaperAccessor::SetCurrentHeight(uint32_t height) {
  GCustomMediaSize* current = Current();
  // As for width: no log entry when the height is unchanged.
  if (current == nullptr || GetCurrentHeight() == height) return;
  LogCurrent();
  current->SetSize(GetCurrentWidth(), height);
}

RWCString GCustomPaperAccessor::GetCurrentName() {
  GCustomMediaSize* current = Current();
  return current != nullptr ? current->GetName() : RWCString();
}

void GCustomPaperAccessor::SetCurrentName(const RWCString& name) {
  GCustomMediaSize* current = Current();
  if (current == nullptr || current->GetName() == name) return;
  LogCurrent();
  current->SetName(name);
}

int16_t GCustomPaperAccessor::GetCurrentPaperId() {
  GCustomMediaSize* current = Current();
  return current != nullptr ? current->GetPaperId() : 0;
}

// ---- The saved papers ----

int GCustomPaperAccessor::NextPaper(RWCString* name, int16_t* paperId) {
  GAttributeComposite* list = GetCustomPaperList();
  // next_ carries over between calls, so repeated calls walk the list once. Entries that are not
  // GCustomMediaSize are skipped, and 0 marks the end.
  while (list != nullptr && next_ < static_cast<size_t>(list->GetEntryCount())) {
    auto* paper = dynamic_cast<GCustomMediaSize*>(list->ChildAt(next_++));
    if (paper == nullptr) continue;
    if (name != nullptr) *name = paper->GetName();
    if (paperId != nullptr) *paperId = paper->GetPaperId();
    return 1;
  }
  return 0;
}

GCustomMediaSize* GCustomPaperAccessor::FindByName(const RWCString& name) const {
  GCustomMediaSize* found = nullptr;
  GSettingQuery::ForEachChild(GetCustomPaperList(), [&](MPersistentObject* entry) {
    auto* paper = dynamic_cast<GCustomMediaSize*>(entry);
    // The first matching paper stops the walk. Without a list the result is null.
    if (paper != nullptr && paper->GetName().Compare(name, 1) == 0) found = paper;
    return found == nullptr;
  });
  return found;
}

GCustomMediaSize* GCustomPaperAccessor::FindByPaperId(int16_t paperId) const {
  GCustomMediaSize* found = nullptr;
  GSettingQuery::ForEachChild(GetCustomPaperList(), [&](MPersistentObject* entry) {
    auto* paper = dynamic_cast<GCustomMediaSize*>(entry);
    if (paper != nullptr && paper->GetPaperId() == paperId) found = paper;
    return found == nullptr;
  });
  return found;
}

// Whether a saved paper already carries the working record's name.
int GCustomPaperAccessor::CurrentExists() { return FindByName(GetCurrentName()) != nullptr ? 1 : 0; }

int GCustomPaperAccessor::IsBuiltInFormName() {
  GCustomMediaSize* current = Current();
  return current != nullptr && session_->IsBuiltInFormName(current) != 0 ? 1 : 0;
}

int GCustomPaperAccessor::EnumerateStandardPapers(FormNameCallback callback, void* context) {
  return session_ != nullptr ? session_->EnumerateForms(callback, context, 0) : 0;
}

int GCustomPaperAccessor::IsCustomButtonEnabled() {
  // The Custom button is enabled when the rule's availability reads 0.
  return ReadValue(&GRuleKeys::kCustomPaperSize.availability) == 0 ? 1 : 0;
}

void GCustomPaperAccessor::SetSizeFromPaper(GCustomMediaSize* record, int16_t paperId) {
  if (record == nullptr || session_ == nullptr) return;
  const int32_t unit = record->GetUnit();
  // Measurement happens in hundredths of an inch, and the record's own unit is restored at the
  // end.
  record->ConvertToUnit(GCustomMediaSize::kHundredthInch);
  // 600 is used when the settings hold no kXResolution.
  const int16_t resolution = GSettingQuery::ShortOr(session_->GetSettings(), kXResolution, 600);
  const GMedia* medium = session_->GetModelView().FindMediaForResolution(paperId, 0, resolution);
  // A medium without a resolution measures nothing.
  if (medium != nullptr && medium->GetXResolution() != 0 && medium->GetYResolution() != 0) {
    // Dots over dots per inch gives inches, then times 100 and rounded: 5100 dots at 600 gives
    // 850.5, so 850.
    const double width = static_cast<double>(medium->GetSize()->x) / medium->GetXResolution() * 100 + 0.5;
    const double height = static_cast<double>(medium->GetSize()->y) / medium->GetYResolution() * 100 + 0.5;
    record->SetSize(width > 0 ? static_cast<uint32_t>(width) : 0, height > 0 ? static_cast<uint32_t>(height) : 0);
  }
  // Without a usable medium the size is kept and only converted back.
  record->ConvertToUnit(unit);
}

void GCustomPaperAccessor::LoadCurrent(int16_t paperId) {
  if (session_ == nullptr) return;
  LogCurrent();
  GCustomMediaSize* record = nullptr;
  // A standard id is measured into a fresh record. A saved custom id is copied, and an unknown
  // custom id starts from Letter.
  if (IsStandardPaper(paperId)) {
    record = new GCustomMediaSize(0, RWCString(""), GCustomMediaSize::kHundredthInch, 0, 0, &kCustomSizeTemplate);
    SetSizeFromPaper(record, paperId);
  } else if (GetCustomPaperList() != nullptr) {
    if (GCustomMediaSize* saved = FindByPaperId(paperId)) {
      record = new GCustomMediaSize(*saved);
    } else {
      record = new GCustomMediaSize(0, RWCString(""), GCustomMediaSize::kHundredthInch, 0, 0, &kCustomSizeTemplate);
      SetSizeFromPaper(record, GPaperIds::kLetter);
    }
  }
  if (record != nullptr) {
    PutCurrent(record);
  } else {
    // A custom id with no list leaves no working record at all.
    delete session_->TakeUIStateAttribute(kCustomSizeTemplate);
  }
}

int GCustomPaperAccessor::SaveCurrent() {
  GCustomMediaSize* current = Current();
  GAttributeComposite* list = GetCustomPaperList();
  if (current == nullptr || list == nullptr) return 0;
  GCustomMediaSize::Pair size;
  current->GetSize(size);
  // Custom papers are stored in portrait order.
  if (size.height < size.width) {
    LogCurrent();
    current->SetSize(size.height, size.width);
  }
  LogCurrent();
  // The record leaves the UI state and loses its feature id before the session's AddCustomPaper.
  auto* record = dynamic_cast<GCustomMediaSize*>(session_->TakeUIStateAttribute(kCustomSizeTemplate));
  session_->LogChange(list, std::unique_ptr<GChangePath>());
  record->SetFeatureId(0);
  const int result = session_->AddCustomPaper(record, list);
  if (result == 1) {
    // The host files the record in the list (or leaves it to us).
    bool filed = false;
    // Whether the record now sits in the list decides whether it is deleted here.
    for (size_t i = 0; i < static_cast<size_t>(list->GetEntryCount()); ++i) filed = filed || list->ChildAt(i) == record;
    // A copy becomes the new working record, so the record itself is never both in the list and in
    // the UI state.
    auto* copy = new GCustomMediaSize(*record);
    if (!filed) delete record;
    PutCurrent(copy);
  } else {
    // Any other result puts the record back as the working record unchanged.
    PutCurrent(record);
  }
  return result;
}

void GCustomPaperAccessor::DeleteCurrent() {
  if (session_ == nullptr) return;
  GCustomMediaSize* saved = FindByName(GetCurrentName());
  GAttributeComposite* list = GetCustomPaperList();
  if (saved == nullptr || list == nullptr) return;
  GAttributeComposite* reference = session_->GetReferenceSettings();
  // 1 when the reference settings hold no paper size.
  const int16_t referencePaper = GSettingQuery::ShortOr(reference, kPaperSize, 1);
  // A deleted paper that is selected as paper size or target size falls back to the reference
  // paper.
  if (saved->GetPaperId() == ReadValue(&kPaperSize)) SetValue(referencePaper);
  if (saved->GetPaperId() == ReadValue(&kTargetSizeChoice))
    session_->GetSettingsView().SetInt(&kTargetSizeChoice, referencePaper);
  session_->LogChange(list, std::unique_ptr<GChangePath>());
  // Read after the fallback above, so it may already be the reference paper.
  const int16_t paper = ReadValue(&kPaperSize);
  if (IsStandardPaper(paper)) {
    session_->DeleteCustomPaper(saved, list);
    return;
  }
  // Deleting a form renumbers the custom papers: the current one is found
  // again by its name.
  GCustomMediaSize* currentPaper = FindByPaperId(paper);
  const RWCString name = currentPaper != nullptr ? currentPaper->GetName() : RWCString();
  session_->DeleteCustomPaper(saved, list);
  // Selecting again by name keeps the same paper even if its id changed.
  if (GCustomMediaSize* again = FindByName(name)) SetValue(again->GetPaperId());
}
