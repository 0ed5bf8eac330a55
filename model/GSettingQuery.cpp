/*
 * Reads settings out of a model tree by feature id. Find goes through the search index, FindPath
 * chains finds, and the "At" and "Or" variants pair a find with a read. Number, Short and Text
 * first pass the object through Resolve, which may replace an enumeration with its selected
 * object, and then take the value from the first class in a fixed order that is both matched and
 * accepted. FindSetting and FindJobOption look for a setting in an ordered list of groups.
 * QuickSetTemplateCopy deep-copies the template and strips the named variants out of the copy.
 */
#include "model/GSettingQuery.h"

#include "model/GEnumAttribute.h"
#include "model/GFeatureIds.h"
#include "model/GPersistableLong.h"
#include "model/GRangeAttribute.h"
#include "model/GSelectionString.h"
#include "model/GStringAttribute.h"
#include "model/GValue32Attribute.h"
#include "model/GValueAttribute.h"
#include "model/MPersistentObject.h"
#include "model/MSearchIndex.h"

#include <vector>

namespace GSettingQuery {

namespace {

// The object an enumeration stands for (its selection, followed through
// nested enumerations), or the object itself; null when the chain is too
// deep or ends without a selection.
const MPersistentObject* Resolve(const MPersistentObject* object, Classes accepted) {
  // Without kEnumSelection an enumeration is not followed; it is returned as it is.
  if ((accepted & kEnumSelection) == 0) return object;
  // Four nested enumerations are followed. If the object reached at depth 4 is still an
  // enumeration, the result is null. A null selection ends the loop and also gives null.
  for (int depth = 0; object != nullptr; ++depth) {
    auto* enumeration = dynamic_cast<const GEnumAttribute*>(object);
    if (enumeration == nullptr) return object;
    if (depth >= kEnumDepth) return nullptr;
    object = enumeration->GetSelected();
  }
  return nullptr;
}

}  // namespace

MPersistentObject* Find(MPersistentObject* root, int32_t id) { return MSearchIndex::Find(root, id); }

MPersistentObject* FindPath(MPersistentObject* root, std::initializer_list<int32_t> path) {
  // Find answers null for a null root, so one missing step makes every later step null as well.
  for (int32_t id : path) root = Find(root, id);
  return root;
}

bool Number(const MPersistentObject* object, int32_t* out, Classes accepted) {
  object = Resolve(object, accepted);
  if (object == nullptr) return false;
  // The order of the tests decides the result when an object matches more than one accepted class.
  // A value attribute is tried first and a selection string last.
  if (auto* value = dynamic_cast<const GValueAttribute*>(object); value != nullptr && (accepted & kValue) != 0) {
    *out = value->GetValue();
  } else if (auto* range = dynamic_cast<const GRangeAttribute*>(object); range != nullptr && (accepted & kRange) != 0) {
    *out = range->GetValue();
  } else if (auto* value32 = dynamic_cast<const GValue32Attribute*>(object);
             value32 != nullptr && (accepted & kValue32) != 0) {
    *out = value32->GetValue();
  } else if (auto* number = dynamic_cast<const GPersistableLong*>(object);
             number != nullptr && (accepted & kLong) != 0) {
    *out = number->GetValue();
  } else if (auto* selection = dynamic_cast<const GSelectionString*>(object);
             selection != nullptr && (accepted & kSelection) != 0) {
    *out = selection->GetValue();
  } else {
    return false;
  }
  return true;
}

bool NumberAt(MPersistentObject* root, int32_t id, int32_t* out, Classes accepted) {
  return Number(Find(root, id), out, accepted);
}

int32_t NumberOr(MPersistentObject* root, int32_t id, int32_t fallback, Classes accepted) {
  int32_t value = fallback;
  // NumberAt leaves value untouched when it fails, and the fallback is returned explicitly in that
  // case too.
  return NumberAt(root, id, &value, accepted) ? value : fallback;
}

bool Short(const MPersistentObject* object, int16_t* out, Classes accepted) {
  int32_t number = 0;
  if (!Number(object, &number, accepted)) return false;
  *out = static_cast<int16_t>(number);
  return true;
}

bool ShortAt(MPersistentObject* root, int32_t id, int16_t* out, Classes accepted) {
  return Short(Find(root, id), out, accepted);
}

int16_t ShortOr(MPersistentObject* root, int32_t id, int16_t fallback, Classes accepted) {
  int16_t value = fallback;
  return ShortAt(root, id, &value, accepted) ? value : fallback;
}

bool Text(const MPersistentObject* object, RWCString* out, Classes accepted) {
  object = Resolve(object, accepted);
  if (object == nullptr) return false;
  // A string attribute is preferred to a selection string when both classes match.
  if (auto* text = dynamic_cast<const GStringAttribute*>(object); text != nullptr && (accepted & kString) != 0) {
    *out = text->GetString();
  } else if (auto* selection = dynamic_cast<const GSelectionString*>(object);
             selection != nullptr && (accepted & kSelection) != 0) {
    *out = selection->GetText();
  } else {
    return false;
  }
  return true;
}

bool TextAt(MPersistentObject* root, int32_t id, RWCString* out, Classes accepted) {
  return Text(Find(root, id), out, accepted);
}

MPersistentObject* FindSetting(MPersistentObject* settings, int32_t group, int32_t id, MPersistentObject** holder) {
  // The groups are searched in this order: the given group, the job group, the options group, then
  // the installable options. A missing group gives null from Find and is simply skipped.
  for (const int32_t candidate : {group, GFeatureIds::kDocumentSettings, GFeatureIds::kDocumentSettings2,
                                  GFeatureIds::kInstallableOptions}) {
    MPersistentObject* found = Find(settings, candidate);
    if (MPersistentObject* setting = Find(found, id)) {
      if (holder != nullptr) *holder = found;
      return setting;
    }
  }
  // On failure *holder is cleared, so a stale group from an earlier call is not left behind.
  if (holder != nullptr) *holder = nullptr;
  return nullptr;
}

MPersistentObject* FindCopies(MPersistentObject* settings) {
  // Because the group passed in is the job group itself, the search order is job group, job group
  // again, options group, then installable options.
  return FindSetting(settings, GFeatureIds::kDocumentSettings, GFeatureIds::kCopies);
}

MPersistentObject* FindJobOption(MPersistentObject* settings, int32_t id) {
  // The options group is searched first, so when both groups hold the option, its entry is the one
  // returned.
  for (const int32_t group : {GFeatureIds::kDocumentSettings2, GFeatureIds::kDocumentSettings}) {
    if (MPersistentObject* option = Find(Find(settings, group), id)) return option;
  }
  return nullptr;
}

MPersistentObject* QuickSetTemplateCopy(MPersistentObject* configuration) {
  // Both readings of 375 live in one attribute: the driver core takes the
  // children that carry a name as named model variants, the quick sets take
  // the others as the settings they restore.
  MPersistentObject* source = Find(configuration, GFeatureIds::kModelEntryList);
  if (source == nullptr) return nullptr;
  // Only the copy is changed; the configuration's own template keeps its named variants.
  MPersistentObject* copy = source->DeepCopy();
  if (copy == nullptr) return nullptr;
  // The named children are collected first and removed after the walk, so the walk never runs over
  // a list that is being changed.
  std::vector<MPersistentObject*> variants;
  ForEachChild(copy, [&](MPersistentObject* child) {
    bool named = false;
    ForEachChild(child, [&](MPersistentObject* member) {
      // A child counts as named when any of its direct members carries the model-entry-name id.
      if (member != nullptr && member->FeatureId() == GFeatureIds::kModelEntryName) named = true;
    });
    if (named) variants.push_back(child);
  });
  // Each removed variant is deleted here; the caller owns the remaining copy.
  for (MPersistentObject* variant : variants) delete copy->RemoveChild(variant);
  return copy;
}

}  // namespace GSettingQuery
