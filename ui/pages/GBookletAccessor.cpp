/*
 * Shows two settings, the booklet binding choice and its target paper size, as one list of items
 * through GBookletOffer. Item 0 is off, and every other item stands for a binding and a paper.
 * GetValue and SetValue translate between an item and that pair, and HasChanged watches both
 * settings. ListItems asks GBookletOffer which items fit the current paper size and the binding
 * count from the string table.
 */
#include "ui/pages/GBookletAccessor.h"

#include "driver/GBookletOffer.h"
#include "model/GFeatureIds.h"
#include "model/GSettingQuery.h"
#include "model/MPersistentObject.h"
#include "resources/StringIds.h"
#include "rw/RWWString.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/PageControlHelpers.h"

using namespace GFeatureIds;

namespace {

// The items' labels, by item (GBookletOffer gives their binding and paper).
// Items 11-14 (the JIS sizes) have no label in the string table and are not
// offered.
constexpr int kLabels[] = {StringIds::kBookletOff,         StringIds::kBookletLetterLeft,  StringIds::kBooklet11x17Left,
                           StringIds::kBookletA4Left,      StringIds::kBookletA3Left,      StringIds::kBookletLetterRight,
                           StringIds::kBooklet11x17Right,  StringIds::kBookletA4Right,     StringIds::kBookletA3Right,
                           StringIds::kBookletLegalLeft,   StringIds::kBookletLegalRight};
// Keeps the label table as long as the offer's item list, so LabelId can index it by item.
static_assert(sizeof(kLabels) / sizeof(kLabels[0]) == GBookletOffer::kItemCount);

// The number string 11051 gives (how many booklet bindings the printer
// offers per paper).
int BookletBindings() {
  RWWString text;
  LoadUIString(StringIds::kPageOrderCount, &text);
  return GBookletOffer::BindingsFrom(text);
}

}  // namespace

GBookletAccessor::GBookletAccessor(GUISession* session) : GKeyedFeatureAccessor(session, &kBookletPrintingChoice) {}

int16_t GBookletAccessor::GetAvailability() { return pages::UIStateValue(session_, GRuleKeys::kBooklet.availability); }

int GBookletAccessor::HasChanged() {
  return pages::SettingChanged(session_, kBookletPrintingChoice) || pages::SettingChanged(session_, kBookletTargetSize) ? 1 : 0;
}

int16_t GBookletAccessor::GetValue() {
  const int16_t binding = pages::SettingValue(session_, kBookletPrintingChoice);
  // A binding of 0 is off, whatever the target size holds.
  if (binding == 0) return 0;
  return GBookletOffer::ItemOf(binding, pages::SettingValue(session_, kBookletTargetSize));
}

int GBookletAccessor::SetValue(int16_t item) {
  if (session_ == nullptr) return 0;
  GSettingsView settings = session_->GetSettingsView();
  // Item 0 or an item out of range turns booklets off and leaves the target size as it was.
  if (item <= 0 || item >= GBookletOffer::kItemCount) return settings.SetInt(&kBookletPrintingChoice, 0);
  const GBookletOffer::Item chosen = GBookletOffer::ItemAt(item);
  // The paper is written before the binding, and the result returned is that of the binding write.
  settings.SetInt(&kBookletTargetSize, chosen.paper);
  return settings.SetInt(&kBookletPrintingChoice, chosen.binding);
}

// 0 for an item outside the table.
int GBookletAccessor::LabelId(int16_t item) { return item >= 0 && item < GBookletOffer::kItemCount ? kLabels[item] : 0; }

std::vector<int16_t> GBookletAccessor::ListItems() {
  // Without a session only the off item is listed.
  if (session_ == nullptr) return {0};
  return GBookletOffer::Offered(session_->GetModelView().GetComposite(), pages::SettingValue(session_, kPaperSize),
                                BookletBindings());
}
