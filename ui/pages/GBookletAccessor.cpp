#include "ui/pages/GBookletAccessor.h"

#include "model/GAttributeComposite.h"
#include "model/GBookletComposite.h"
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

// Booklet items: the binding (1 left, 2 right) and the paper.
struct BookletItem {
  int16_t binding;
  int16_t paper;
  int labelId;
};

// Items 11-14 (the JIS sizes) have no label in the string table and are not
// offered.
constexpr BookletItem kItems[] = {{0, 0, StringIds::kBookletOff},
                                  {1, 1, StringIds::kBookletLetterLeft},
                                  {1, 21, StringIds::kBooklet11x17Left},
                                  {1, 23, StringIds::kBookletA4Left},
                                  {1, 22, StringIds::kBookletA3Left},
                                  {2, 1, StringIds::kBookletLetterRight},
                                  {2, 21, StringIds::kBooklet11x17Right},
                                  {2, 23, StringIds::kBookletA4Right},
                                  {2, 22, StringIds::kBookletA3Right},
                                  {1, 6, StringIds::kBookletLegalLeft},
                                  {2, 6, StringIds::kBookletLegalRight}};

constexpr int16_t kItemCount = static_cast<int16_t>(sizeof(kItems) / sizeof(kItems[0]));

// The number string 11051 gives (how many booklet bindings the printer
// offers per paper).
int BookletBindings() {
  RWWString text;
  LoadUIString(StringIds::kPageOrderCount, &text);
  int n = 0;
  for (size_t i = 0; i < text.Length() && text.Data()[i] >= u'0' && text.Data()[i] <= u'9' && n < 1000; ++i)
    n = n * 10 + (text.Data()[i] - u'0');
  return n;
}

}  // namespace

GBookletAccessor::GBookletAccessor(GUISession* session) : GKeyedFeatureAccessor(session, &kBookletPrintingChoice) {}

int16_t GBookletAccessor::GetAvailability() { return pages::UIStateValue(session_, GRuleKeys::kBooklet.availability); }

int GBookletAccessor::HasChanged() {
  return pages::SettingChanged(session_, kBookletPrintingChoice) || pages::SettingChanged(session_, kBookletTargetSize) ? 1 : 0;
}

int16_t GBookletAccessor::GetValue() {
  const int16_t binding = pages::SettingValue(session_, kBookletPrintingChoice);
  if (binding == 0) return 0;
  const int16_t paper = pages::SettingValue(session_, kBookletTargetSize);
  for (int16_t i = 1; i < kItemCount; ++i) {
    if (kItems[i].binding == binding && kItems[i].paper == paper) return i;
  }
  return 0;
}

int GBookletAccessor::SetValue(int16_t item) {
  if (session_ == nullptr) return 0;
  GSettingsView settings = session_->GetSettingsView();
  if (item <= 0 || item >= kItemCount) return settings.SetInt(&kBookletPrintingChoice, 0);
  settings.SetInt(&kBookletTargetSize, kItems[item].paper);
  return settings.SetInt(&kBookletPrintingChoice, kItems[item].binding);
}

int GBookletAccessor::LabelId(int16_t item) { return item >= 0 && item < kItemCount ? kItems[item].labelId : 0; }

std::vector<int16_t> GBookletAccessor::ListItems() {
  std::vector<int16_t> items{0};
  if (session_ == nullptr) return items;
  const GSettingsView model = session_->GetModelView();
  const bool large = model.FindMediaForResolution(GRulePapers::k11x17, 0, 600) != nullptr &&
                     model.FindMediaForResolution(GRulePapers::kA3, 0, 600) != nullptr;
  const int n = BookletBindings();
  const int16_t paper = pages::SettingValue(session_, kPaperSize);
  // The model's own list: the items of the first record for the paper.
  if (GAttributeComposite* list = model.FindComposite(&kBookletList)) {
    GBookletComposite* record = nullptr;
    GSettingQuery::ForEachChild(list, [&](MPersistentObject* child) {
      auto* candidate = dynamic_cast<GBookletComposite*>(child);
      if (candidate != nullptr && candidate->GetKey() == paper) record = candidate;
      return record == nullptr;
    });
    for (int16_t i = 0; record != nullptr && i < record->GetOptionCount(); ++i) {
      const int16_t item = record->GetOption(i);
      if (item == -1) break;
      if (!large && (item == 2 || item == 4 || item == 6 || item == 8)) continue;
      items.push_back(item);
    }
    return items;
  }
  if (paper == GRulePapers::kLetter) {
    items.push_back(1);
    if (n > 2) {
      items.push_back(5);
      items.push_back(9);
      if (large) items.push_back(10);
    }
    if (large) {
      items.push_back(2);
      items.push_back(6);
    }
  } else if (paper == GRulePapers::kLegal) {
    items.push_back(9);
    if (large) items.push_back(10);
  } else {
    items.push_back(3);
    if (n > 2) items.push_back(7);
    if (large) {
      items.push_back(4);
      items.push_back(8);
    }
  }
  return items;
}
