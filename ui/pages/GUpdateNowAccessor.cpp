/*
 * Runs a printer update and records the resulting configuration into a bundle entry. RecordBundle
 * finds the entry whose Bundles member matches the id, names it if unnamed, and in some cases
 * copies a fixed set of settings and accessory texts into it. Those values are read from the
 * settings tree with the bundle list skipped, so entries' own members are never taken for live
 * settings.
 */
#include "ui/pages/GUpdateNowAccessor.h"

#include <cstdio>

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GSettingQuery.h"
#include "model/GStringAttribute.h"
#include "model/GStringConversion.h"
#include "model/GValueAttribute.h"
#include "model/MPersistentObject.h"
#include "resources/StringIds.h"
#include "rw/RWCString.h"
#include "rw/RWWString.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"
#include "win32/User.h"

using namespace GFeatureIds;

namespace {

// A snapshot member holding this value is never overwritten by a later snapshot.
constexpr int16_t kSnapshotSkipped = -101;
constexpr int16_t kDiscoveredState = 2;

// The settings a bundle's snapshot holds, in this order, then the texts of
// the accessories.
constexpr int32_t kSnapshotValues[] = {kDuplexUnit,  kManualDuplex,           kCollationUnit,
                                       kPrinterHardDisk, kJobRetention,       kIgnoreCollationChoice,
                                       kMemory,      kDriverWorkSpace,        kScaleFromLargePaper,
                                       kIncludeTypesInSourceList, kFontDimmsInstalled};

constexpr int32_t kSnapshotTexts[] = {kAccessoryOutputBins, kOptionalPaperSources};

// The first object of that id in the settings outside the bundle list,
// whose entries hold the same ids.
MPersistentObject* FindOutsideBundles(MPersistentObject* root, int32_t id) {
  MPersistentObject* found = nullptr;
  GSettingQuery::ForEachChild(root, [&](MPersistentObject* child) {
    if (child == nullptr || child->FeatureId() == kBundleList) return true;
    // Searches depth-first and skips each bundle-list subtree; the callback returns false once a
    // match is found.
    found = child->FeatureId() == id ? child : FindOutsideBundles(child, id);
    return found == nullptr;
  });
  return found;
}

// A member of a bundle entry, added when the entry lacks it.
void SetEntryValue(GAttributeComposite* entry, int32_t id, int16_t value) {
  // A member of another attribute type fails the cast, so a new value member is added beside it.
  if (auto* member = dynamic_cast<GValueAttribute*>(entry->FindById(id))) {
    if (member->GetValue() != kSnapshotSkipped) member->SetValue(value);
    return;
  }
  entry->AddChild(new GValueAttribute(value, &id));
}

void SetEntryText(GAttributeComposite* entry, int32_t id, const RWCString& text) {
  if (auto* member = dynamic_cast<GStringAttribute*>(entry->FindById(id))) {
    member->SetString(text);
    return;
  }
  entry->AddChild(new GStringAttribute(text, &id));
}

}  // namespace

GUpdateNowAccessor::GUpdateNowAccessor(GUISession* session) : GFeatureAccessor(session) {}

int16_t GUpdateNowAccessor::GetAutoConfigurationState() { return pages::SettingValue(session_, kAutoConfigurationState); }

int16_t GUpdateNowAccessor::GetBidiUpdateAvailable() {
  int value = 0;
  // The model view takes precedence; the settings view is read only when the model's GetInt
  // returns 0.
  if (session_ != nullptr && session_->GetModelView().GetInt(&kBidiUpdateAvailable, &value) == 0)
    session_->GetSettingsView().GetInt(&kBidiUpdateAvailable, &value);
  return static_cast<int16_t>(value);
}

int16_t GUpdateNowAccessor::RunUpdate(HWND) {
  if (session_ == nullptr) return 0;
  HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  const int result = session_->UpdateFromPrinter();
  SetCursor(previous);
  // A nonzero update result is returned as is, and nothing is recorded.
  if (result != 0) return static_cast<int16_t>(result);
  int recorded = 0;
  RecordBundle(kUpdateBundle, &recorded);
  // The Bundles setting becomes the update bundle only when a snapshot was actually taken.
  if (recorded != 0) pages::SetSettingValue(session_, kBundles, kUpdateBundle);
  return 0;
}

int GUpdateNowAccessor::RecordBundle(int id, int* recorded) {
  if (recorded != nullptr) *recorded = 0;
  if (session_ == nullptr) return 0;
  GAttributeComposite* bundles = session_->GetSettingsView().FindComposite(&kBundleList);
  if (bundles == nullptr) return 0;
  GAttributeComposite* entry = nullptr;
  // The first child whose Bundles member equals id wins; children that are not composites, or that
  // lack that member, are skipped.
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
  // Bundle A is always snapshotted, bundle B only when named just now, and the update bundle when
  // named now or when the auto-configuration state is kDiscoveredState. For example, an already
  // named update bundle in that state gets a snapshot, sets recorded to 1, and returns 0.
  const bool snapshot = (id == kBundleB && namedNow != 0) || id == kBundleA ||
                        (id == kUpdateBundle && (namedNow != 0 || GetAutoConfigurationState() == kDiscoveredState));
  if (snapshot) {
    GAttributeComposite* settings = session_->GetSettings();
    for (int32_t member : kSnapshotValues) {
      // Starts at 0, which is what gets stored unless Short writes a value.
      int16_t value = 0;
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
  // Returns whether the entry was named here, not whether a snapshot was taken; the snapshot is
  // reported through recorded.
  return namedNow;
}
