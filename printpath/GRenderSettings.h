// Small readers and writers of the document settings shared by the
// print-side instance and its rule sets (job name, page media): a direct
// child by id, a number with a fallback, a value set in place, and a
// capability group's bits.
#pragma once

#include <cstdint>

#include "model/GCapabilities.h"
#include "model/GSettingQuery.h"
#include "model/GValueAttribute.h"
#include "model/MPersistentObject.h"

namespace GRenderSettings {

// A direct child of the group with that id (borrowed), or null.
inline MPersistentObject* ChildWithId(MPersistentObject* group, int32_t id) {
  MPersistentObject* found = nullptr;
  GSettingQuery::ForEachChild(group, [&](MPersistentObject* child) {
    if (child != nullptr && child->FeatureId() == id) {
      found = child;
      return false;
    }
    return true;
  });
  return found;
}

inline int32_t ValueIn(MPersistentObject* group, int32_t id, int32_t fallback) {
  int32_t value = 0;
  return GSettingQuery::Number(ChildWithId(group, id), &value) ? value : fallback;
}

inline bool HasChild(MPersistentObject* group, int32_t id) { return ChildWithId(group, id) != nullptr; }

// The group that holds one of the job's options: the options group when it
// has it, else the job's own settings, where settings made from a DEVMODE
// keep the options.
inline MPersistentObject* OptionHolder(MPersistentObject* options, MPersistentObject* job, int32_t id) {
  return HasChild(options, id) ? options : job;
}

// The group's value id := value; a value attribute is set in place, any
// other entry gives way to a new one.
inline void SetValueIn(MPersistentObject* group, const int32_t& id, int16_t value) {
  if (group == nullptr) return;
  MPersistentObject* existing = ChildWithId(group, id);
  if (auto* attribute = dynamic_cast<GValueAttribute*>(existing)) {
    attribute->SetValue(value);
    return;
  }
  if (existing != nullptr) delete group->RemoveChildById(id);
  group->AddChild(new GValueAttribute(value, &id));
}

inline int HasBit(uint32_t flags, int bit) { return (flags >> bit) & 1u; }

// The capability group's entry as a number (a capability set counts by its
// bits: the low 32 bits are read).
inline bool CapabilityBits(MPersistentObject* group, int32_t id, uint32_t* bits) {
  MPersistentObject* entry = ChildWithId(group, id);
  if (entry == nullptr) entry = GSettingQuery::Find(group, id);
  if (entry == nullptr) return false;
  if (auto* set = dynamic_cast<GCapabilities*>(entry)) {
    uint32_t value = 0;
    for (uint32_t bit = 0; bit < 32; ++bit)
      if (set->Has(bit)) value |= 1u << bit;
    *bits = value;
    return true;
  }
  int32_t value = 0;
  if (!GSettingQuery::Number(entry, &value)) return false;
  *bits = static_cast<uint32_t>(value);
  return true;
}

}  // namespace GRenderSettings
