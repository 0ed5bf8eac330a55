/*
 * Manages the session's pool of named quick sets, which are groups of settings that can be
 * captured from the current settings, stored, applied back as logged changes, renamed, deleted and
 * walked one at a time. All accessors of a session share one GQuickSetAccessorState through
 * GSessionSharedState, counted by shareCount, and the last one destroyed removes the default quick
 * set before releasing it. GetPool asks the session for the pool on every call and seeds an
 * unstored pool with the model's quick sets. Snapshot captures the current settings, Matches
 * compares a snapshot with a stored quick set, and IsApplicable runs a stored quick set through
 * seven rules.
 */
#include "ui/pages/GQuickSetAccessor.h"

#include <algorithm>
#include <memory>

#include "driver/GDriverInstance.h"
#include "driver/GUIServices.h"
#include "model/GAttributeComposite.h"
#include "model/GCustomMediaSize.h"
#include "model/GFeatureIds.h"
#include "model/GFormToTrayDatabase.h"
#include "model/GPaperIds.h"
#include "model/GSettingQuery.h"
#include "model/GStringConversion.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "rw/RWWString.h"
#include "model/GMediaTypeNames.h"
#include "ui/framework/GSessionSharedState.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GCustomPaperAccessor.h"
#include "ui/pages/GOutputBinAccessor.h"
#include "ui/pages/GWatermarkSelectAccessor.h"
#include "ui/pages/GPaperSizeAccessor.h"
#include "ui/pages/GQuickSetStore.h"
#include "win32/User.h"

// The state every quick-set accessor of one UI session shares.
struct GQuickSetAccessorState {
  // Counts the live accessors of the session; cleanup in the destructor runs only when this drops
  // to zero.
  int16_t shareCount = 0;
  RWCString defaultName;
  // Save refuses a new name once the pool holds more entries than this; an existing name can still
  // be overwritten.
  int16_t maximum = GQuickSetAccessor::kMaximum;
  std::unique_ptr<GCustomPaperAccessor> customPaper;
  // Not owned here: it is only stored and handed back through SetWrapperState and GetWrapperState.
  GQuickSetWrapperState* wrapperState = nullptr;
};

namespace QuickSetAccessorInternals {

// Inclusive range, so both kFirstCustomPaper and kLastCustomPaper count as custom.
bool IsCustomPaper(int paper) { return paper >= GPaperIds::kFirstCustomPaper && paper <= GPaperIds::kLastCustomPaper; }

RWCString NameOf(GAttributeComposite* quickSet) {
  RWCString name;
  // The result of TextAt is not checked, so a quick set without a readable name member yields a
  // default-constructed name.
  GSettingQuery::TextAt(quickSet, GQuickSetAccessor::kSelectedName, &name, GSettingQuery::kString);
  return name;
}

// A 16-bit member of a quick set takes the value; a member it lacks is not
// added.
void SetMember(GAttributeComposite* quickSet, int32_t id, int16_t value) {
  // A null quick set, or a member that is not a GValueAttribute, is skipped without any error.
  if (auto* member = dynamic_cast<GValueAttribute*>(quickSet != nullptr ? quickSet->FindById(id) : nullptr))
    member->SetValue(value);
}

void SetName(GAttributeComposite* quickSet, const RWCString& name) {
  // Unlike SetMember, a missing name member is added, so the quick set always ends up named;
  // quickSet must not be null.
  if (auto* member = dynamic_cast<GStringAttribute*>(quickSet->FindById(GQuickSetAccessor::kSelectedName))) {
    member->SetString(name);
  } else {
    quickSet->AddChild(new GStringAttribute(name, &GQuickSetAccessor::kSelectedName));
  }
}

// The paper the pages are printed on: the fit-to target when fit-to is on.
int PrintedPaper(GAttributeComposite* quickSet) {
  // If the fit-to choice is 0, the paper size member is returned; any other value returns the
  // target size. A missing member reads as 0.
  return GSettingQuery::ShortOr(quickSet, GFeatureIds::kFitToOtherSizeChoice, 0) != 0
             ? GSettingQuery::ShortOr(quickSet, GFeatureIds::kTargetSizeChoice, 0)
             : GSettingQuery::ShortOr(quickSet, GFeatureIds::kPaperSize, 0);
}

}  // namespace QuickSetAccessorInternals

GQuickSetAccessor::GQuickSetAccessor(GUISession* session)
    : GFeatureAccessor(session), watermarks_(std::make_unique<GWatermarkSelectAccessor>(session)) {
  // The factory builds the shared state with its own custom paper accessor; key_ receives the
  // handle that Release needs in the destructor.
  state_ = GSessionSharedState<GQuickSetAccessorState>::Attach(session_, kStateKeyLow, kStateKeyHigh, &key_, [&] {
    auto state = std::make_unique<GQuickSetAccessorState>();
    state->customPaper = std::make_unique<GCustomPaperAccessor>(session);
    return state;
  });
  // Counted after attaching, so the destructor can tell when the last sharer is going away.
  ++state_->shareCount;
}

GQuickSetAccessor::~GQuickSetAccessor() {
  // Earlier accessors only drop their count; the pool cleanup and the release belong to the last
  // one.
  if (--state_->shareCount > 0) return;
  // The default quick set is rebuilt at every sheet start: it is taken out
  // before the session stores the pool.
  if (session_ != nullptr && !state_->defaultName.IsEmpty()) {
    int loaded = 1;
    if (GAttributeComposite* pool = session_->GetQuickSetPool(nullptr, &loaded)) {
      // This loops because more than one quick set may carry the default name; a failed removal
      // ends the loop so it cannot find the same set forever.
      while (GAttributeComposite* set = Find(state_->defaultName, pool)) {
        GAttribute* removed = pool->RemoveChild(set);
        if (removed == nullptr) break;
        delete removed;
      }
    }
  }
  GSessionSharedState<GQuickSetAccessorState>::Release(session_, kStateKeyLow, kStateKeyHigh, key_);
}

int16_t GQuickSetAccessor::GetAvailability() { return 0; }

int GQuickSetAccessor::GetAccess() {
  int access = GFeatureAccessor::GetAccess();
  // In per-user mode, bit 0 of the base class's access mask is cleared and the other bits pass
  // through unchanged.
  if (IsPerUserMode() != 0) access &= ~1;
  return access;
}

GAttributeComposite* GQuickSetAccessor::GetPool() {
  if (session_ == nullptr) return nullptr;
  int loaded = 1;
  GAttributeComposite* pool = session_->GetQuickSetPool(this, &loaded);
  // Nothing stored yet: the printer starts with the model's quick sets.
  if (pool != nullptr && loaded == 0) AddModelQuickSets(pool);
  return pool;
}

// Each model entry is deep-copied, given feature id 0 unless it is the template, and given the
// session's default paper. It is named from the string resource its kNameStringId member refers
// to, and that member is then removed. An entry without that member gets an empty name.
void GQuickSetAccessor::AddModelQuickSets(GAttributeComposite* pool) {
  if (pool == nullptr || session_ == nullptr) return;
  const RWCString adminDefault = GetAdminDefaultName();
  GSettingQuery::ForEachChild(GSettingQuery::Find(session_->GetModel(), kModelList), [&](MPersistentObject* entry) {
    auto* copy = dynamic_cast<GAttributeComposite*>(entry != nullptr ? entry->DeepCopy() : nullptr);
    if (copy == nullptr) return;
    if (copy->FeatureId() != kTemplate) copy->SetFeatureId(0);
    QuickSetAccessorInternals::SetMember(copy, GFeatureIds::kPaperSize, session_->GetDefaultPaperSize());
    RWCString name;
    int32_t textId = 0;
    if (GSettingQuery::NumberAt(copy, kNameStringId, &textId)) {
      delete copy->RemoveChildById(kNameStringId);
      name = LoadedText(textId);
      // The administrator's default quick set also takes the default bin
      // (its paper is the default one already).
      if (!adminDefault.IsEmpty() && adminDefault == name)
        QuickSetAccessorInternals::SetMember(copy, GFeatureIds::kOutputBin, DefaultOutputBin());
    }
    QuickSetAccessorInternals::SetName(copy, name);
    pool->AddChild(copy);
  });
}

// The name is recorded in the shared state before anything else, so the last accessor's destructor
// can find and remove this quick set. Any quick set already holding the name is replaced.
void GQuickSetAccessor::CreateDefaultQuickSet(const RWCString& name) {
  state_->defaultName = name;
  GAttributeComposite* pool = GetPool();
  if (pool == nullptr) return;
  if (GAttributeComposite* old = Find(name, pool)) delete pool->RemoveChild(old);
  std::unique_ptr<MPersistentObject> templ = QuickSetTemplate();
  auto* quickSet = dynamic_cast<GAttributeComposite*>(templ.get());
  if (quickSet != nullptr) {
    // The pool takes the template object once it is added below, so the unique_ptr lets go of it;
    // a template that is not a composite is freed by the unique_ptr instead.
    templ.release();
  } else {
    quickSet = new GAttributeComposite();
  }
  quickSet->SetFeatureId(0);
  QuickSetAccessorInternals::SetMember(quickSet, GFeatureIds::kPaperSize, session_->GetDefaultPaperSize());
  QuickSetAccessorInternals::SetMember(quickSet, GFeatureIds::kOutputBin, DefaultOutputBin());
  ApplyAdminValues(quickSet);
  // TrueType as bitmaps would be switched on here when the platform asked
  // for it; this platform layer never does.
  FillMeasurementSystem(quickSet);
  QuickSetAccessorInternals::SetName(quickSet, name);
  pool->AddChild(quickSet);
}

// Only members the quick set already has are overwritten with the administrator's values; admin
// values for other ids are ignored.
void GQuickSetAccessor::ApplyAdminValues(GAttributeComposite* quickSet) {
  if (quickSet == nullptr || session_ == nullptr) return;
  std::unique_ptr<MPersistentObject> admin(session_->LoadAdminQuickSets());
  GSettingQuery::ForEachChild(admin.get(), [&](MPersistentObject* value) {
    if (value == nullptr) return;
    const int32_t id = value->FeatureId();
    if (quickSet->FindById(id) != nullptr) quickSet->ReplaceChildById(id, value);
  });
  // Runs after the admin values are applied, so an admin paper that is an unknown custom size also
  // falls back to Letter.
  SetCustomPaperOrLetter(quickSet);
}

int16_t GQuickSetAccessor::DefaultOutputBin() {
  // With scanner choice 1 the bin comes from the default bin choice: choices 1 and 2 give 4, 3
  // gives 12 and anything else gives 2.
  if (ReadSetting(GFeatureIds::kScannerChoice) == 1) {
    switch (ReadSetting(kDefaultOutputBinChoice)) {
      case 1:
      case 2:
        return 4;
      case 3:
        return 12;
      default:
        return 2;
    }
  }
  if (session_ == nullptr) return 1;
  std::unique_ptr<MPersistentObject> admin(session_->LoadAdminQuickSets());
  // Without a scanner, the result is the administrator's output bin, or 1 when the admin quick
  // sets lack that member.
  return GSettingQuery::ShortOr(admin.get(), GFeatureIds::kOutputBin, 1);
}

GAttributeComposite* GQuickSetAccessor::Snapshot() {
  // The caller owns the returned composite; without a session it stays empty.
  auto* snapshot = new GAttributeComposite();
  if (session_ == nullptr) return snapshot;
  std::unique_ptr<MPersistentObject> templ = QuickSetTemplate();
  const GSettingsView settings = session_->GetSettingsView();
  GSettingQuery::ForEachChild(templ.get(), [&](MPersistentObject* named) {
    if (named == nullptr) return;
    const int32_t id = named->FeatureId();
    // Each feature id listed by the template is cloned from the current settings; ids the settings
    // do not hold are left out.
    if (GAttribute* copy = settings.CloneAttribute(&id)) snapshot->AddChild(copy);
  });
  SetCustomPaperOrLetter(snapshot);
  FillMeasurementSystem(snapshot);
  // An output bin of 1 becomes DefaultOutputBin, the same value CreateDefaultQuickSet and
  // RefreshOutputBin write.
  if (GSettingQuery::ShortOr(snapshot, GFeatureIds::kOutputBin, 0) == 1)
    QuickSetAccessorInternals::SetMember(snapshot, GFeatureIds::kOutputBin, DefaultOutputBin());
  // Without a duplex unit or manual duplex, the snapshot records duplex 0, whatever the settings
  // hold.
  if (ReadSetting(GFeatureIds::kDuplexUnit) == 0 && ReadSetting(GFeatureIds::kManualDuplex) == 0)
    QuickSetAccessorInternals::SetMember(snapshot, GFeatureIds::kDuplex, 0);
  return snapshot;
}

// Returns 0 when the name is not in the pool. Otherwise it compares a deep copy of the stored
// quick set, with its name and owner mark removed, against a fresh Snapshot of the current
// settings.
int GQuickSetAccessor::Matches(const RWCString& name) {
  GAttributeComposite* quickSet = Find(name, GetPool());
  if (quickSet == nullptr) return 0;
  std::unique_ptr<MPersistentObject> copy(quickSet->DeepCopy());
  for (int32_t id : {kSelectedName, GFeatureIds::kQuickSetValue}) {
    while (MPersistentObject* removed = copy->RemoveChildById(id)) delete removed;
  }
  std::unique_ptr<GAttributeComposite> snapshot(Snapshot());
  return copy->Matches(snapshot.get()) != 0 ? 1 : 0;
}

int GQuickSetAccessor::IsModified() {
  const RWCString selected = GetSelectedName();
  // With no quick set selected, the settings always count as modified; a selected name that has
  // left the pool also counts as modified, because Matches returns 0.
  if (selected.IsEmpty()) return 1;
  return Matches(selected) != 0 ? 0 : 1;
}

int GQuickSetAccessor::Exists(const RWCString& name) { return Find(name, GetPool()) != nullptr ? 1 : 0; }

// Linear scan returning the first composite child whose name equals name exactly; children that
// are not composites are skipped.
GAttributeComposite* GQuickSetAccessor::Find(const RWCString& name, GAttributeComposite* pool) {
  if (pool == nullptr) return nullptr;
  for (int i = 0; i < pool->GetEntryCount(); ++i) {
    auto* quickSet = dynamic_cast<GAttributeComposite*>(pool->ChildAt(static_cast<size_t>(i)));
    if (quickSet != nullptr && QuickSetAccessorInternals::NameOf(quickSet) == name)
      return quickSet;
  }
  return nullptr;
}

int GQuickSetAccessor::Save(const RWCString& name) {
  GAttributeComposite* pool = GetPool();
  if (pool == nullptr) return 0;
  // For example, with a maximum of 20, a pool of 21 refuses a new name but a pool of 20 accepts it
  // and grows to 21; overwriting a name already in the pool is never refused.
  if (pool->GetEntryCount() > state_->maximum && Find(name, pool) == nullptr) {
    UIMessageBox(session_->GetUpdateContext(), LoadedUIString(kTooManyText), LoadedUIString(kTitleText),
                 MB_ICONINFORMATION);
    return 0;
  }
  // The pool is logged as a change before any entry is removed or added.
  LogPool();
  if (GAttributeComposite* old = Find(name, pool)) delete pool->RemoveChild(old);
  GAttributeComposite* quickSet = Snapshot();
  quickSet->AddChild(new GStringAttribute(name, &kSelectedName));
  // The owner mark is 1 in per-user mode and 0 otherwise; IsUsersOwn and NextQuickSet read it
  // back.
  const int16_t owner = IsPerUserMode() != 0 ? 1 : 0;
  quickSet->AddChild(new GValueAttribute(owner, &GFeatureIds::kQuickSetValue));
  pool->AddChild(quickSet);
  return 1;
}

void GQuickSetAccessor::Apply(const RWCString& name) {
  if (session_ == nullptr) return;
  GAttributeComposite* quickSet = Find(name, GetPool());
  if (quickSet == nullptr) return;
  // The typed-not-saved flag is cleared and the name is selected before the values go into the
  // settings.
  SetTypedNotSaved(0);
  SetSelectedName(name);
  // Each value goes into the settings as a logged change, all of them in
  // one step; what only the pool keeps (the name, the owner mark and the
  // custom paper's name) stays out.
  GSettingsView settings = session_->GetSettingsView();
  GChangeList list;
  std::unique_ptr<GStringAttribute> paperName;
  GSettingQuery::ForEachChild(quickSet, [&](MPersistentObject* member) {
    auto* attribute = dynamic_cast<GAttribute*>(member);
    if (attribute == nullptr) return;
    const int32_t id = attribute->FeatureId();
    if (id == GFeatureIds::kQuickSetCustomPaperName) {
      paperName.reset(dynamic_cast<GStringAttribute*>(attribute->DeepCopy()));
      return;
    }
    if (id == kSelectedName || id == GFeatureIds::kQuickSetValue) return;
    GAttribute* current = settings.CloneAttribute(&id);
    if (current == nullptr) return;
    // Only differing values are logged and listed. The current value is logged first, then the
    // quick set's copy goes into the list.
    const bool same = current->Matches(attribute) != 0;
    if (!same) session_->LogChange(current, std::unique_ptr<GChangePath>());
    delete current;
    if (!same) list.push_back(new GChangeRecord(dynamic_cast<GAttribute*>(attribute->DeepCopy()), nullptr));
  });
  session_->ApplyAttributeList(list);
  // The records are deleted after ApplyAttributeList returns, so the list holds them only for that
  // call.
  for (GChangeRecord* record : list) delete record;
  // Runs after the values are applied, so it sees the paper size the quick set has just set.
  VerifyCustomPaper(paperName.get(), name);
  // A watermark the pool no longer has is cleared from the settings; the
  // quick set follows.
  RWCString mark;
  // Looked up again because VerifyCustomPaper may have saved under this name, which deletes the
  // quick set found earlier and adds a new one.
  GAttributeComposite* applied = Find(name, GetPool());
  if (applied != nullptr && GSettingQuery::TextAt(applied, GFeatureIds::kSelectedWatermark, &mark) && !mark.IsEmpty()) {
    RWWString checked;
    watermarks_->GetCheckedSelectedName(&checked);
    // An empty checked name saves the quick set again from the current settings, which now carry
    // the cleared watermark.
    if (checked.IsEmpty()) Save(name);
  }
}

// Returns early when the stored custom paper name still names a known paper whose id is the
// current paper, or when the current paper is not custom. Otherwise, for example a custom paper id
// whose stored name now finds another id or no paper, Letter is selected and the quick set is
// saved again.
void GQuickSetAccessor::VerifyCustomPaper(GStringAttribute* paperName, const RWCString& name) {
  const int16_t paper = static_cast<int16_t>(ReadSetting(GFeatureIds::kPaperSize));
  GCustomPaperAccessor* papers = GetCustomPaperAccessor();
  if (paperName != nullptr && papers != nullptr) {
    GCustomMediaSize* known = papers->FindByName(paperName->GetString());
    if (known != nullptr && known->GetPaperId() == paper) return;
  }
  if (!QuickSetAccessorInternals::IsCustomPaper(paper)) return;
  if (papers != nullptr) papers->SelectPaperSize(GSettingsView::kLetter);
  Save(name);
}

int GQuickSetAccessor::Rename(const RWCString& newName) {
  GAttributeComposite* pool = GetPool();
  if (pool == nullptr) return 0;
  // The pool is logged before the lookup, so it is logged even when no quick set is selected and 0
  // is returned.
  LogPool();
  GAttributeComposite* selected = Find(GetSelectedName(), pool);
  if (selected == nullptr) return 0;
  GAttributeComposite* other = Find(newName, pool);
  // Another quick set already called newName is deleted so the name stays unique; renaming to the
  // selected name itself deletes nothing.
  if (other != nullptr && other != selected) delete pool->RemoveChild(other);
  QuickSetAccessorInternals::SetName(selected, newName);
  SetSelectedName(newName);
  return 1;
}

int GQuickSetAccessor::DeleteByName(const RWCString& name) {
  GAttributeComposite* pool = GetPool();
  if (pool == nullptr) return 0;
  // Logged before the lookup, so a name that is not found still logs the pool.
  LogPool();
  GAttributeComposite* quickSet = Find(name, pool);
  if (quickSet == nullptr) return 0;
  delete pool->RemoveChild(quickSet);
  return 1;
}

int GQuickSetAccessor::NextQuickSet(RWCString* name, int* shared) {
  GAttributeComposite* pool = GetPool();
  // next_ is the only state between calls; ResetIterator sets it back to 0, and 0 is returned at
  // the end of the pool.
  if (pool == nullptr || next_ >= static_cast<size_t>(pool->GetEntryCount())) return 0;
  auto* quickSet = dynamic_cast<GAttributeComposite*>(pool->ChildAt(next_++));
  // Non-composite children are skipped by recursing to the next entry.
  if (quickSet == nullptr) return NextQuickSet(name, shared);
  // This fills the stored quick set itself, so walking the pool can change its members.
  FillMeasurementSystem(quickSet);
  if (name != nullptr) *name = QuickSetAccessorInternals::NameOf(quickSet);
  // shared is 0 only for a quick set with owner mark 1, which Save writes in per-user mode.
  if (shared != nullptr) *shared = GSettingQuery::ShortOr(quickSet, GFeatureIds::kQuickSetValue, 0) == 1 ? 0 : 1;
  return 1;
}

// The pool is found again on every step (undo may put another pool in its
// place): the walk keeps only its position.
void GQuickSetAccessor::ResetIterator(GAttributeComposite*) { next_ = 0; }

int GQuickSetAccessor::IsApplicable(const RWCString& name) {
  GAttributeComposite* quickSet = Find(name, GetPool());
  if (quickSet == nullptr || session_ == nullptr) return 0;
  // Returns 1 only when every rule passes; the && chain stops at the first rule that fails.
  return LockedValuesAgree(quickSet) != 0 && DuplexApplies(quickSet) != 0 && JobRetentionApplies(quickSet) != 0 &&
                 FormToTrayApplies(quickSet) != 0 && PaperApplies(quickSet) != 0 && BinsApply(quickSet) != 0 &&
                 StaplingApplies(quickSet) != 0
             ? 1
             : 0;
}

int GQuickSetAccessor::CanEdit() {
  if (session_ == nullptr) return 1;
  int locked = 0;
  session_->GetUIStateView().GetInt(&kGroupAvailability, &locked);
  // Editing is blocked only when the group availability value is nonzero and per-user mode is off;
  // without a session it is allowed.
  return locked != 0 && IsPerUserMode() == 0 ? 0 : 1;
}

int GQuickSetAccessor::HasDuplexAccessoryNames() {
  // Requires duplex unit setting 1 and an accessory output bins text equal to one of the two
  // names.
  if (ReadSetting(GFeatureIds::kDuplexUnit) != 1) return 0;
  const RWCString accessory = ReadSettingText(GFeatureIds::kAccessoryOutputBins);
  return accessory == RWCString("K5210A") || accessory == RWCString("K5210") ? 1 : 0;
}

// ---- The rules of IsApplicable ----

int GQuickSetAccessor::LockedValuesAgree(GAttributeComposite* quickSet) {
  // Without any locked features, every quick set agrees.
  GAttributeComposite* locked = session_->GetSettingsView().FindComposite(&GFeatureIds::kLockedFeatures);
  if (locked == nullptr) return 1;
  std::unique_ptr<MPersistentObject> admin;
  bool agree = true;
  GSettingQuery::ForEachChild(locked, [&](MPersistentObject* entry) {
    int32_t id = 0;
    // Entries without a numeric value name no feature and are skipped.
    if (!GSettingQuery::Number(entry, &id, GSettingQuery::kValue)) return true;
    MPersistentObject* own = quickSet->FindById(id);
    if (own == nullptr) return true;
    // The admin quick sets are loaded at most once, when the first locked id the quick set holds
    // needs them.
    if (admin == nullptr) admin.reset(session_->LoadAdminQuickSets());
    MPersistentObject* pinned = GSettingQuery::Find(admin.get(), id);
    if (pinned == nullptr) return true;
    int32_t a = 0, b = 0;
    RWCString x, y;
    // Numbers are compared as numbers and text as text; a number paired with text counts as a
    // disagreement.
    if (GSettingQuery::Number(own, &a) && GSettingQuery::Number(pinned, &b)) {
      agree = a == b;
    } else if (GSettingQuery::Text(own, &x) && GSettingQuery::Text(pinned, &y)) {
      agree = x == y;
    } else {
      agree = false;
    }
    return agree;
  });
  return agree ? 1 : 0;
}

int GQuickSetAccessor::DuplexApplies(GAttributeComposite* quickSet) {
  if (GSettingQuery::ShortOr(quickSet, GFeatureIds::kDuplex, 0) == 0) return 1;
  const bool unit = ReadSetting(GFeatureIds::kDuplexUnit) != 0;
  const bool manual = ReadSetting(GFeatureIds::kManualDuplex) != 0;
  // If duplex is on in the quick set, it needs a duplex unit or manual duplex; manual duplex alone
  // is enough.
  if (!unit && !manual) return 0;
  if (manual) return 1;
  GDriverInstance* host = session_->GetHost();
  RWCString media;
  GSettingQuery::TextAt(quickSet, GFeatureIds::kMediaType, &media);
  // A named media type that the host rejects fails the rule.
  if (!media.IsEmpty() && host != nullptr && host->IsMediaTypeAllowed(media) == 0) return 0;
  int paper = QuickSetAccessorInternals::PrintedPaper(quickSet);
  ResolveCustomPaperId(&paper, session_);
  // Uses the lower of the two resolutions, so X 600 and Y 300 look up media at 300.
  const int16_t resolution = static_cast<int16_t>(
      std::min(ReadSetting(GFeatureIds::kXResolution), ReadSetting(GFeatureIds::kYResolution)));
  // A paper with no media entry at that resolution is not restricted here and passes.
  if (session_->GetModelView().FindMediaForResolution(static_cast<int16_t>(paper), 0, resolution) == nullptr) return 1;
  MPersistentObject* unitPapers = GSettingQuery::Find(session_->GetModel(), GFeatureIds::kDuplexUnitPaperSizes);
  if (unitPapers == nullptr) return 1;
  // Custom sizes are checked against the host's size limits instead of the unit's paper list.
  if (QuickSetAccessorInternals::IsCustomPaper(paper)) {
    auto* settings = session_->GetSettings();
    return host != nullptr && host->IsMediaSizeWithinLimits(static_cast<int16_t>(paper), settings) != 0 ? 1 : 0;
  }
  bool listed = false;
  GSettingQuery::ForEachChild(unitPapers, [&](MPersistentObject* entry) {
    int32_t value = 0;
    if (GSettingQuery::Number(entry, &value) && value == paper) listed = true;
  });
  return listed ? 1 : 0;
}

int GQuickSetAccessor::JobRetentionApplies(GAttributeComposite* quickSet) {
  const int16_t mode = GSettingQuery::ShortOr(quickSet, GFeatureIds::kJobRetentionModeChoice, 0);
  // Mode 0 always applies; any other mode needs job retention, and modes 1 and 3 also need a
  // printer hard disk.
  if (mode == 0) return 1;
  if (ReadSetting(GFeatureIds::kJobRetention) == 0) return 0;
  if ((mode == 1 || mode == 3) && ReadSetting(GFeatureIds::kPrinterHardDisk) == 0) return 0;
  return 1;
}

int GQuickSetAccessor::FormToTrayApplies(GAttributeComposite* quickSet) {
  auto* forms = dynamic_cast<GFormToTrayDatabase*>(
      session_->GetSettingsView().FindOfClass(&GFeatureIds::kFormToTrayDatabase, GSettingsView::kFormToTrayClass));
  // Without a form-to-tray database, or with no assignments in it, tray rules do not apply.
  if (forms == nullptr || forms->HasAssignments() == 0) return 1;
  // With forms assigned, only a quick set whose input bin is 19 can apply.
  if (GSettingQuery::ShortOr(quickSet, GFeatureIds::kInputBin, 0) != 19) return 0;
  RWCString media;
  GSettingQuery::TextAt(quickSet, GFeatureIds::kMediaType, &media);
  const int16_t paper = static_cast<int16_t>(QuickSetAccessorInternals::PrintedPaper(quickSet));
  const int16_t mediaId = MediaTypeNameToStringId(media);
  // A quick set that leaves the type to the printer (as the document does
  // while forms are assigned, and as one saved then does) needs only its
  // paper in a tray, as the paper rule has it.
  if (mediaId == kAutoSelectMediaId) return forms->IsPaperSizeAssigned(paper) != 0 ? 1 : 0;
  return forms->IsPaperAndMediaAssigned(paper, mediaId) != 0 ? 1 : 0;
}

int GQuickSetAccessor::PaperApplies(GAttributeComposite* quickSet) {
  // Scaling from large paper lets any paper pass. Otherwise the quick set's paper size, not its
  // fit-to target, is tested against the printable range.
  if (ReadSetting(GFeatureIds::kScaleFromLargePaper) != 0) return 1;
  const int16_t paper = GSettingQuery::ShortOr(quickSet, GFeatureIds::kPaperSize, 0);
  GPaperSizeAccessor papers(session_);
  return papers.IsOutsidePrintableRange(paper) != 0 ? 0 : 1;
}

int GQuickSetAccessor::BinsApply(GAttributeComposite* quickSet) {
  const int16_t bin = GSettingQuery::ShortOr(quickSet, GFeatureIds::kOutputBin, 0);
  // Output bin 1 is ruled out when scanner choice is 1.
  if (bin == 1 && ReadSetting(GFeatureIds::kScannerChoice) == 1) return 0;
  const RWCString accessory = ReadSettingText(GFeatureIds::kAccessoryOutputBins);
  const RWCString sources = ReadSettingText(GFeatureIds::kOptionalPaperSources);
  int allowed = IsOutputBinChoiceAllowed(bin, accessory, 1);
  const GSettingsView settings = session_->GetSettingsView();
  // The input bin is always checked against the optional sources, while the rest and back cover
  // choices are checked only when the settings hold them; any failure makes the result 0.
  for (int32_t id : {GFeatureIds::kInputBin, GFeatureIds::kInputBinRest, GFeatureIds::kBackCoverChoice}) {
    if (id != GFeatureIds::kInputBin && settings.Contains(&id) == 0) continue;
    if (IsOutputBinChoiceAllowed(GSettingQuery::ShortOr(quickSet, id, 0), sources, 0) == 0) allowed = 0;
  }
  return allowed;
}

int GQuickSetAccessor::StaplingApplies(GAttributeComposite* quickSet) {
  // A quick set with no stapler choice always applies; otherwise the model must report a stapler
  // installed.
  if (GSettingQuery::ShortOr(quickSet, GFeatureIds::kStaplerChoice, 0) == 0) return 1;
  if (GSettingQuery::ShortOr(session_->GetModel(), GFeatureIds::kStaplerInstalled, 0) == 0) return 0;
  const bool sevenPoints = GSettingQuery::ShortOr(quickSet, GFeatureIds::kStapling, 0) == 7;
  const bool k5206 = ReadSettingText(GFeatureIds::kAccessoryOutputBins) == RWCString("K5206");
  // Stapling value 7 must go with the K5206 accessory text and any other value without it; a
  // mismatch either way fails.
  return sevenPoints == k5206 ? 1 : 0;
}

RWCString GQuickSetAccessor::LoadedText(int id) {
  RWCString text;
  // Converts the wide UI resource string to the narrow form the pool's names use.
  ToNarrowString(LoadedUIString(id), text);
  return text;
}

RWCString GQuickSetAccessor::GetDefaultName() const { return state_->defaultName; }
void GQuickSetAccessor::SetDefaultName(const RWCString& name) { state_->defaultName = name; }
RWCString GQuickSetAccessor::GetAdminDefaultName() { return ReadSettingText(kAdminDefaultName); }
RWCString GQuickSetAccessor::GetSelectedName() { return ReadSettingText(kSelectedName); }

void GQuickSetAccessor::SetSelectedName(const RWCString& name) {
  if (session_ == nullptr) return;
  GSettingsView settings = session_->GetSettingsView();
  // The selection lives in the UI state unless the settings carry it.
  if (settings.Contains(&kSelectedName) == 0) session_->AddUIStateAttribute(new GStringAttribute("", &kSelectedName));
  settings.SetNarrowString(&kSelectedName, name);
}

void GQuickSetAccessor::SetTypedNotSaved(int16_t typed) {
  if (session_ == nullptr) return;
  GSettingsView settings = session_->GetSettingsView();
  // As with the selected name, the flag is created in the UI state with 0 before it is set.
  if (settings.Contains(&kTypedNotSaved) == 0) session_->AddUIStateAttribute(new GValueAttribute(0, &kTypedNotSaved));
  settings.SetInt(&kTypedNotSaved, typed);
}

int16_t GQuickSetAccessor::GetTypedNotSaved() { return static_cast<int16_t>(ReadSetting(kTypedNotSaved)); }

int GQuickSetAccessor::RefreshOutputBin(const RWCString& name) {
  GAttributeComposite* quickSet = Find(name, GetPool());
  if (quickSet == nullptr) return 0;
  // Rewrites the stored quick set's bin with the current default, for example after the scanner
  // choice changes.
  QuickSetAccessorInternals::SetMember(quickSet, GFeatureIds::kOutputBin, DefaultOutputBin());
  return 1;
}

int GQuickSetAccessor::IsUsersOwn(const RWCString& name) {
  GAttributeComposite* quickSet = Find(name, GetPool());
  // 1 only for a quick set Save marked as the user's own in per-user mode.
  return quickSet != nullptr && GSettingQuery::ShortOr(quickSet, GFeatureIds::kQuickSetValue, 0) == 1 ? 1 : 0;
}

int GQuickSetAccessor::PoolChanged() {
  return session_ != nullptr && session_->IsChangeLogged(&GFeatureIds::kQuickSetPool, nullptr) != 0 ? 1 : 0;
}

int GQuickSetAccessor::ScannerChoiceChanged() {
  return session_ != nullptr && session_->IsChangeLogged(&GFeatureIds::kScannerChoice, nullptr) != 0 ? 1 : 0;
}

int GQuickSetAccessor::IsPerUserMode() { return session_ != nullptr ? session_->IsPerUserMode() : 0; }
GQuickSetWrapperState* GQuickSetAccessor::GetWrapperState() const { return state_->wrapperState; }
void GQuickSetAccessor::SetWrapperState(GQuickSetWrapperState* state) { state_->wrapperState = state; }
GCustomPaperAccessor* GQuickSetAccessor::GetCustomPaperAccessor() const { return state_->customPaper.get(); }
GWatermarkSelectAccessor* GQuickSetAccessor::GetWatermarkAccessor() const { return watermarks_.get(); }
int16_t GQuickSetAccessor::GetShareCount() const { return state_->shareCount; }

GAttributeComposite* GQuickSetAccessor::LoadSessionPool(GQuickSetAccessor* accessor, int* loaded) {
  GUISession* session = accessor != nullptr ? accessor->GetSession() : nullptr;
  if (session == nullptr) return nullptr;
  GUIData* data = session->GetUIData();
  // The per-user flag comes from the session's access flags and picks which stored pool the host
  // loads.
  const int perUser = data != nullptr && (data->accessFlags & GUIAccess::kPerUser) != 0 ? 1 : 0;
  return GQuickSetStore::LoadQuickSetPool(session->GetHost(), perUser, loaded);
}

std::unique_ptr<MPersistentObject> GQuickSetAccessor::QuickSetTemplate() {
  return std::unique_ptr<MPersistentObject>(
      session_ != nullptr ? GSettingQuery::QuickSetTemplateCopy(session_->GetModel()) : nullptr);
}

void GQuickSetAccessor::LogPool() {
  if (session_ == nullptr) return;
  int loaded = 1;
  // Logs the pool as it stands, before the caller changes it.
  if (GAttributeComposite* pool = session_->GetQuickSetPool(nullptr, &loaded))
    session_->LogChange(pool, std::unique_ptr<GChangePath>());
}

void GQuickSetAccessor::FillMeasurementSystem(GAttributeComposite* quickSet) {
  // Only a member holding 0 is filled: a missing member reads -1 and any nonzero value is kept.
  // The locale gives 1 for inches and 2 otherwise.
  if (quickSet == nullptr || GSettingQuery::ShortOr(quickSet, GFeatureIds::kMeasurementSystem, -1) != 0) return;
  QuickSetAccessorInternals::SetMember(quickSet, GFeatureIds::kMeasurementSystem,
                                       GPaperSizeAccessor::LocaleUsesInches() != 0 ? 1 : 2);
}

void GQuickSetAccessor::SetCustomPaperOrLetter(GAttributeComposite* quickSet) {
  const int16_t paper = GSettingQuery::ShortOr(quickSet, GFeatureIds::kPaperSize, 0);
  // A custom paper that the custom paper accessor does not know becomes Letter. A known one gets
  // its name stored, replacing the old name member or adding one when none exists or the
  // replacement fails.
  if (!QuickSetAccessorInternals::IsCustomPaper(paper)) return;
  GCustomPaperAccessor* papers = GetCustomPaperAccessor();
  GCustomMediaSize* known = papers != nullptr ? papers->FindByPaperId(paper) : nullptr;
  if (known == nullptr) {
    QuickSetAccessorInternals::SetMember(quickSet, GFeatureIds::kPaperSize, GSettingsView::kLetter);
    return;
  }
  const GStringAttribute name(known->GetName(), &GFeatureIds::kQuickSetCustomPaperName);
  if (quickSet->FindById(GFeatureIds::kQuickSetCustomPaperName) == nullptr ||
      quickSet->ReplaceChildById(GFeatureIds::kQuickSetCustomPaperName, &name) == 0)
    quickSet->AddChild(new GStringAttribute(known->GetName(), &GFeatureIds::kQuickSetCustomPaperName));
}

int GQuickSetAccessor::ReadSetting(int32_t id) {
  if (session_ == nullptr) return 0;
  int value = 0;
  // A missing id or a missing session reads as 0, because value starts at 0.
  session_->GetSettingsView().GetInt(&id, &value);
  return value;
}

RWCString GQuickSetAccessor::ReadSettingText(int32_t id) {
  RWCString text;
  if (session_ != nullptr) session_->GetSettingsView().GetNarrowString(&id, &text);
  return text;
}
