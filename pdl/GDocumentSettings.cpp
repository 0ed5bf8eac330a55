#include "pdl/GDocumentSettings.h"

#include <algorithm>
#include <utility>

#include "model/GAttribute.h"
#include "model/GCountedPtr.h"
#include "model/GState.h"

namespace {

// The direct members of the composite with the id (a search by id would
// reach into nested groups).
std::vector<GAttribute*> MembersOf(const GState& state, int32_t id) {
  std::vector<GAttribute*> found;
  for (size_t i = 0; i < state.Children().Count(); ++i)
    if (GAttribute* member = state.ChildAt(i); member != nullptr && member->FeatureId() == id) found.push_back(member);
  return found;
}

// A copy of the setting, marked to be applied.
GAttribute* CopyOf(const GAttribute& setting) {
  auto* copy = static_cast<GAttribute*>(setting.DeepCopy());
  copy->changed = 1;
  return copy;
}

}  // namespace

void GDocumentSettings::Start(GState* section, const GState* settings, const GState* defaultState) {
  if (section == nullptr) return;
  // Held for the work: the section may be its holder's last reference.
  GCountedPtr held(section);
  const std::vector<GAttribute*> defaults =
      defaultState != nullptr ? MembersOf(*defaultState, section->FeatureId()) : std::vector<GAttribute*>();
  const auto* initial = defaults.empty() ? nullptr : dynamic_cast<const GState*>(defaults.front());
  std::vector<int32_t> now;
  if (settings != nullptr) {
    for (size_t i = 0; i < settings->Children().Count(); ++i)
      if (const GAttribute* setting = settings->ChildAt(i)) now.push_back(setting->FeatureId());
  }
  auto takeOut = [&](int32_t id) {
    for (GAttribute* member : MembersOf(*section, id)) delete section->RemoveChild(member);
  };
  for (int32_t id : brought_) {
    if (std::find(now.begin(), now.end(), id) != now.end()) continue;
    takeOut(id);
    if (initial != nullptr)
      for (const GAttribute* setting : MembersOf(*initial, id)) section->AddChild(CopyOf(*setting));
  }
  for (int32_t id : now) takeOut(id);
  if (settings != nullptr) {
    for (size_t i = 0; i < settings->Children().Count(); ++i)
      if (const GAttribute* setting = settings->ChildAt(i)) section->AddChild(CopyOf(*setting));
  }
  brought_ = std::move(now);
}
