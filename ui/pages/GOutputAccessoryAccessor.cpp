/*
 * Edits the output accessory settings on top of the accessory list accessor, which finds the
 * device for a name. Choosing an accessory stores its name and the device's selected option as the
 * mode. When the name differs from before, it also resets the output bin, stapler, stapling rule
 * value and discovered mailbox names. Choosing a new mode resets the bin and the stapling rule
 * value. Both end by applying the settings to the model, and NeedsRefresh reports changes to the
 * accessory or the mode.
 */
#include "ui/pages/GOutputAccessoryAccessor.h"

#include <memory>

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GPaperHandlingDevice.h"
#include "model/GSettingQuery.h"
#include "resources/StringIds.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GAccessoryListAccessor.h"
#include "ui/pages/ValueNameIds.h"
#include "win32/Dialog.h"

namespace {

using namespace GFeatureIds;

// The rule value the Finishing page's stapling follows; reset with the
// output accessory.
// Option keys an output device may have.
constexpr int16_t kLastOptionKey = 32;

}  // namespace

GOutputAccessoryAccessor::GOutputAccessoryAccessor(GUISession* session)
    : GAccessoryListAccessor(session, GPaperHandlingDevice::kOutputDevice) {}

GOutputAccessoryAccessor::~GOutputAccessoryAccessor() = default;

int16_t GOutputAccessoryAccessor::GetMode() const { return ReadValue(&kOutputAccessoryMode); }

int GOutputAccessoryAccessor::HasOption(int16_t key) const {
  const GPaperHandlingDevice* device = Current();
  return device != nullptr && device->HasOption(key) != 0 ? 1 : 0;
}

void GOutputAccessoryAccessor::GetOptionKeys(std::vector<int16_t>* keys) const {
  keys->clear();
  const GPaperHandlingDevice* device = Current();
  // Keys 0 through 32 are checked in turn; with no current device the list stays empty.
  for (int16_t key = 0; device != nullptr && key <= kLastOptionKey; ++key) {
    if (device->HasOption(key) != 0) keys->push_back(key);
  }
}

int GOutputAccessoryAccessor::GetOptionCount() const {
  const GPaperHandlingDevice* device = Current();
  return device != nullptr ? static_cast<int>(device->GetOptionCount()) : 0;
}

void GOutputAccessoryAccessor::ClearMailboxNames() {
  GSettingsView view = session_->GetSettingsView();
  GAttributeComposite* names = view.FindComposite(&kDiscoveredBinNames);
  // Nothing is logged or replaced when there is no list or it is already empty.
  if (names == nullptr || names->GetEntryCount() == 0) return;
  // A deep copy with its children removed replaces the list; the unique_ptr frees the copy when
  // the method returns.
  std::unique_ptr<GAttributeComposite> empty(dynamic_cast<GAttributeComposite*>(names->DeepCopy()));
  if (empty == nullptr) return;
  empty->RemoveAllChildren();
  // The old list is logged as a change before it is replaced.
  view.LogChange(names, nullptr);
  view.ReplaceAttribute(&kDiscoveredBinNames, empty.get());
}

void GOutputAccessoryAccessor::SetAccessory(const RWCString& name) {
  if (session_ == nullptr) return;
  // The previous name is read before the write so that a real change can be detected.
  const RWCString previous = GetAccessory();
  GSettingsView view = session_->GetSettingsView();
  view.SetNarrowString(&kAccessoryOutputBins, name);
  const GPaperHandlingDevice* device = FindDevice(name);
  // A name with no matching device gives mode 0.
  Write(kOutputAccessoryMode, device != nullptr ? device->GetSelectedOption() : 0);
  // Choosing the same accessory again keeps the bin, stapling and mailbox names.
  if (!(name == previous)) {
    Write(kOutputBin, 1);
    Write(kStaplerChoice, 0);
    Write(kStaplingRuleValue, 0);
    ClearMailboxNames();
  }
  // The model is updated even when only the name was written.
  session_->ApplySettingsToModel();
}

void GOutputAccessoryAccessor::SetMode(int16_t mode) {
  // A mode the current device does not offer is ignored.
  if (session_ == nullptr || HasOption(mode) == 0) return;
  if (mode != GetMode()) {
    Write(kOutputBin, 1);
    Write(kStaplingRuleValue, 0);
  }
  Write(kOutputAccessoryMode, mode);
  session_->ApplySettingsToModel();
}

int GOutputAccessoryAccessor::NeedsRefresh() const {
  if (session_ == nullptr) return 0;
  GSettingsView view = session_->GetSettingsView();
  return view.HasChanged(&kAccessoryOutputBins) != 0 || view.HasChanged(&kOutputAccessoryMode) != 0 ? 1 : 0;
}
