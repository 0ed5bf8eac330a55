#include "ui/pages/GQuickSetAccessor.h"

#include <map>
#include <memory>

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/pages/GCustomPaperAccessor.h"
#include "ui/pages/GEffectsWrappers.h"

// The state every quick-set accessor of one UI session shares.
struct GQuickSetAccessorState {
  int16_t shareCount = 0;
  RWCString defaultName;
  int16_t maximum = GQuickSetAccessor::kMaximum;
  std::unique_ptr<GCustomPaperAccessor> customPaper;
  GQuickSetWrapperState* wrapperState = nullptr;
};

namespace QuickSetAccessorInternals {

// The shared states, by the key the sessions' UI state holds.
std::map<uint32_t, std::unique_ptr<GQuickSetAccessorState>>& StateTable() {
  static std::map<uint32_t, std::unique_ptr<GQuickSetAccessorState>> table;
  return table;
}

uint32_t NewStateKey() {
  static uint32_t next = 1;
  auto& table = StateTable();
  while (next == 0 || table.count(next) != 0) ++next;
  return next++;
}

}  // namespace QuickSetAccessorInternals

GQuickSetAccessor::GQuickSetAccessor(GUISession* session)
    : GFeatureAccessor(session), watermarks_(std::make_unique<GWatermarkSelectAccessor>(session)) {
  auto& table = QuickSetAccessorInternals::StateTable();
  uint32_t key = 0;
  GValueAttribute* low = nullptr;
  GValueAttribute* high = nullptr;
  if (session_ != nullptr) {
    GSettingsView ui = session_->GetUIStateView();
    ui.AddIntIfMissing(0, &kStateKeyLow);
    ui.AddIntIfMissing(0, &kStateKeyHigh);
    low = ui.FindValueAttribute(&kStateKeyLow);
    high = ui.FindValueAttribute(&kStateKeyHigh);
    if (low != nullptr && high != nullptr)
      key = static_cast<uint16_t>(low->GetValue()) | static_cast<uint32_t>(static_cast<uint16_t>(high->GetValue())) << 16;
  }
  if (key == 0 || table.count(key) == 0) {
    key = QuickSetAccessorInternals::NewStateKey();
    auto state = std::make_unique<GQuickSetAccessorState>();
    state->customPaper = std::make_unique<GCustomPaperAccessor>(session);
    table[key] = std::move(state);
    // Bookkeeping, not a setting: written without logging so that undoing
    // the sheet never loses the shared state.
    if (low != nullptr && high != nullptr) {
      low->SetValue(static_cast<int16_t>(key & 0xFFFF));
      high->SetValue(static_cast<int16_t>(key >> 16));
    }
  }
  key_ = key;
  state_ = table[key].get();
  ++state_->shareCount;
}

GQuickSetAccessor::~GQuickSetAccessor() {
  if (--state_->shareCount > 0) return;
  // The default quick set is rebuilt at every sheet start: it is taken out
  // before the session stores the pool.
  if (session_ != nullptr && !state_->defaultName.IsEmpty()) {
    int loaded = 1;
    if (GAttributeComposite* pool = session_->GetQuickSetPool(nullptr, &loaded)) {
      while (GAttributeComposite* set = Find(state_->defaultName, pool)) delete pool->RemoveChild(set);
    }
  }
  QuickSetAccessorInternals::StateTable().erase(key_);
  if (session_ == nullptr) return;
  GSettingsView ui = session_->GetUIStateView();
  for (int32_t id : {kStateKeyLow, kStateKeyHigh}) {
    if (GValueAttribute* value = ui.FindValueAttribute(&id)) value->SetValue(0);
  }
}

int16_t GQuickSetAccessor::GetAvailability() { return 0; }

int GQuickSetAccessor::GetAccess() {
  int access = GFeatureAccessor::GetAccess();
  if (IsPerUserMode() != 0) access &= ~1;
  return access;
}

GAttributeComposite* GQuickSetAccessor::GetPool() { return nullptr; }
void GQuickSetAccessor::AddModelQuickSets(GAttributeComposite*) {}
void GQuickSetAccessor::CreateDefaultQuickSet(const RWCString&) {}
void GQuickSetAccessor::ApplyAdminValues(GAttributeComposite*) {}
int16_t GQuickSetAccessor::DefaultOutputBin() { return 1; }
GAttributeComposite* GQuickSetAccessor::Snapshot() { return new GAttributeComposite(); }
int GQuickSetAccessor::Matches(const RWCString&) { return 0; }
int GQuickSetAccessor::IsModified() { return 1; }
int GQuickSetAccessor::Exists(const RWCString&) { return 0; }
GAttributeComposite* GQuickSetAccessor::Find(const RWCString&, GAttributeComposite*) { return nullptr; }
int GQuickSetAccessor::Save(const RWCString&) { return 0; }
void GQuickSetAccessor::Apply(const RWCString&) {}
void GQuickSetAccessor::VerifyCustomPaper(GStringAttribute*, const RWCString&) {}
int GQuickSetAccessor::Rename(const RWCString&) { return 0; }
int GQuickSetAccessor::DeleteByName(const RWCString&) { return 0; }
int GQuickSetAccessor::NextQuickSet(RWCString*, int*) { return 0; }
void GQuickSetAccessor::ResetIterator(GAttributeComposite*) { next_ = 0; }
int GQuickSetAccessor::IsApplicable(const RWCString&) { return 1; }
int GQuickSetAccessor::CanEdit() { return 1; }
int GQuickSetAccessor::HasDuplexAccessoryNames() { return 0; }

RWCString GQuickSetAccessor::GetDefaultName() const { return state_->defaultName; }
void GQuickSetAccessor::SetDefaultName(const RWCString& name) { state_->defaultName = name; }
RWCString GQuickSetAccessor::GetAdminDefaultName() { return RWCString(); }
RWCString GQuickSetAccessor::GetSelectedName() { return RWCString(); }
void GQuickSetAccessor::SetSelectedName(const RWCString&) {}
void GQuickSetAccessor::SetTypedNotSaved(int16_t) {}
int16_t GQuickSetAccessor::GetTypedNotSaved() { return 0; }
int GQuickSetAccessor::RefreshOutputBin(const RWCString&) { return 0; }
int GQuickSetAccessor::IsUsersOwn(const RWCString&) { return 0; }
int GQuickSetAccessor::PoolChanged() { return 0; }
int GQuickSetAccessor::ScannerChoiceChanged() { return 0; }
int GQuickSetAccessor::IsPerUserMode() { return session_ != nullptr ? session_->IsPerUserMode() : 0; }
GQuickSetWrapperState* GQuickSetAccessor::GetWrapperState() const { return state_->wrapperState; }
void GQuickSetAccessor::SetWrapperState(GQuickSetWrapperState* state) { state_->wrapperState = state; }
GCustomPaperAccessor* GQuickSetAccessor::GetCustomPaperAccessor() const { return state_->customPaper.get(); }
GWatermarkSelectAccessor* GQuickSetAccessor::GetWatermarkAccessor() const { return watermarks_.get(); }
int16_t GQuickSetAccessor::GetShareCount() const { return state_->shareCount; }

GAttributeComposite* GQuickSetAccessor::QuickSetTemplate() { return nullptr; }
void GQuickSetAccessor::LogPool() {}
void GQuickSetAccessor::FillMeasurementSystem(GAttributeComposite*) {}
void GQuickSetAccessor::SetCustomPaperOrLetter(GAttributeComposite*) {}
