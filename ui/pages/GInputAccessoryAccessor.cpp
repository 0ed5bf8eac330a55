/*
 * Stores the input accessory as a narrow string under kOptionalPaperSources. Listing and labelling
 * plug into GAccessoryListAccessor through Listed and NameId. A change of name resets the
 * different-first-page choice and both input bins to one source, and applies the settings to the
 * model. Then it prunes the form-to-tray assignments.
 */
#include "ui/pages/GInputAccessoryAccessor.h"

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GPaperHandlingDevice.h"
#include "model/GSettingQuery.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GAccessoryListAccessor.h"
#include "ui/pages/GFormToTrayAccessor.h"
#include "ui/pages/ValueNameIds.h"
#include "win32/Dialog.h"

namespace {

using namespace GFeatureIds;

// Written to both kInputBin and kInputBinRest on each accessory change.
constexpr int16_t kAccessoryAutomaticSource = 19;

}  // namespace

GInputAccessoryAccessor::GInputAccessoryAccessor(GUISession* session)
    : GAccessoryListAccessor(session, GPaperHandlingDevice::kInputDevice) {}

GInputAccessoryAccessor::~GInputAccessoryAccessor() = default;

RWCString GInputAccessoryAccessor::GetAccessory() const { return Text(kOptionalPaperSources); }

bool GInputAccessoryAccessor::Listed(const RWCString& name) const {
  // The envelope feeder has its own check box; the K5208 unit is listed as
  // the K5201 one.
  return !(name == RWCString("K5208")) && !(name == RWCString("K5209"));
}

// The name is written even when unchanged, but the resets run only on a real change.
void GInputAccessoryAccessor::SetAccessory(const RWCString& name) {
  if (session_ == nullptr) return;
  const RWCString previous = GetAccessory();
  session_->GetSettingsView().SetNarrowString(&kOptionalPaperSources, name);
  if (name == previous) return;
  Write(kUseDiffFirstPageChoice, 0);
  Write(kInputBin, kAccessoryAutomaticSource);
  Write(kInputBinRest, kAccessoryAutomaticSource);
  // The model takes the new accessory before the assignments are pruned.
  session_->ApplySettingsToModel();
  GFormToTrayAccessor(session_).PruneAssignments(nullptr);
}

// Only the accessory string counts, not the bins it resets.
int GInputAccessoryAccessor::HasChanged() const {
  return session_ != nullptr && session_->GetSettingsView().HasChanged(&kOptionalPaperSources) != 0 ? 1 : 0;
}
