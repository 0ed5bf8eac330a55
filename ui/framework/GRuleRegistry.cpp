#include "ui/framework/GRuleRegistry.h"

#include <set>

#include "driver/GUIServices.h"
#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "ui/framework/GDuplexRule.h"
#include "ui/framework/GPagesPerSheetRule.h"
#include "ui/framework/GPaperSourceRule.h"
#include "ui/framework/GUIRule.h"
#include "ui/framework/GUISession.h"

namespace {

// Each rule class gives its row a creator when it joins the module:
// {"GDuplexRule", &CreateRule<GDuplexRule>}.
const GRuleRegistration kSheetRules[] = {
    {"GPaperSizeRule", &CreateRule<GPaperSizeRule>},
    {"GOutputBinRule", &CreateRule<GOutputBinRule>},
    {"GPaperSourceRule", &CreateRule<GPaperSourceRule>},
    {"GDuplexRule", &CreateRule<GDuplexRule>},
    {"GBookletRule", &CreateRule<GBookletRule>},
    {"GStapleRule", &CreateRule<GStapleRule>},
    {"GZepRule", &CreateRule<GZepRule>},
    {"GJobRetentionRule", &CreateRule<GJobRetentionRule>},
    {"GCustomPaperSizeRule", &CreateRule<GCustomPaperSizeRule>},
    {"GScalingRule", &CreateRule<GScalingRule>},
    {"GPrintDocumentOnRule", &CreateRule<GPrintDocumentOnRule>},
    {"GAutoConfigurationRule", &CreateRule<GAutoConfigurationRule>},
    {"GTrueTypeAsBitmapsRule", &CreateRule<GTrueTypeAsBitmapsRule>},
    {"GSparetoneRule", &CreateRule<GSparetoneRule>},
    {"GPJLRequiredRule", &CreateRule<GPJLRequiredRule>},
    {"GPJLJobCommandsRule", &CreateRule<GPJLJobCommandsRule>},
    {"GWatermarkEditRule", &CreateRule<GWatermarkEditRule>},
    {"GFormToTrayRule", &CreateRule<GFormToTrayRule>},
    {"GTypesInSourceListRule", &CreateRule<GTypesInSourceListRule>},
};

// The rules every DEVMODE handed out is held to, not only one a sheet made:
// the paper's tray, two-sided printing, the forms' trays, and the output
// bin that takes the paper (an accessory's bin that does not take it gives
// way to the top bin, as the Destination page shows it).
const GRuleRegistration kPaperRules[] = {
    {"GPaperSourceRule", &CreateRule<GPaperSourceRule>},
    {"GDuplexRule", &CreateRule<GDuplexRule>},
    {"GFormToTrayRule", &CreateRule<GFormToTrayRule>},
    {"GOutputBinRule", &CreateRule<GOutputBinRule>},
};

// Writes the value the attribute of the id holds in from into the
// attribute of the same id and kind in to; 1 when that changed it.
int CopyValue(GAttributeComposite* from, GAttributeComposite* to, int32_t id) {
  GAttribute* source = from->FindById(id);
  GAttribute* target = to->FindById(id);
  if (auto* value = dynamic_cast<GValueAttribute*>(source)) {
    auto* into = dynamic_cast<GValueAttribute*>(target);
    if (into == nullptr || into->GetValue() == value->GetValue()) return 0;
    into->SetValue(value->GetValue());
    return 1;
  }
  if (auto* text = dynamic_cast<GStringAttribute*>(source)) {
    auto* into = dynamic_cast<GStringAttribute*>(target);
    if (into == nullptr || into->GetString() == text->GetString()) return 0;
    into->SetString(text->GetString());
    return 1;
  }
  return 0;
}

}  // namespace

const GRuleRegistration* SheetRuleTable(size_t* count) {
  if (count != nullptr) *count = sizeof(kSheetRules) / sizeof(kSheetRules[0]);
  return kSheetRules;
}

int RegisterRules(GUISession* session, const GRuleRegistration* table, size_t count) {
  if (session == nullptr || table == nullptr) return 0;
  int added = 0;
  for (size_t i = 0; i < count; ++i) {
    if (table[i].create == nullptr) continue;
    GUIRule* rule = table[i].create(session);
    if (rule == nullptr) continue;
    session->AddRule(rule);
    ++added;
  }
  return added;
}

const GRuleRegistration* PaperRuleTable(size_t* count) {
  if (count != nullptr) *count = sizeof(kPaperRules) / sizeof(kPaperRules[0]);
  return kPaperRules;
}

int ApplyPaperRulesWithoutSheet(GDriverInstance* host, GAttributeComposite* sheetSettings,
                                GAttributeComposite* target) {
  if (sheetSettings == nullptr || target == nullptr) return 0;
  GUIData data;
  data.size = sizeof(GUIData);
  data.host = host;
  data.settings = sheetSettings;
  GUISession session(&data, 1);
  size_t count = 0;
  const GRuleRegistration* table = PaperRuleTable(&count);
  RegisterRules(&session, table, count);
  session.Revalidate(1);
  // Every feature a rule wrote is in the log (the session's own UI state
  // keys aside); its value now is what the target takes.
  std::set<int32_t> changed;
  for (const GChangeRecord* record : session.GetChangeLog()) {
    const int32_t id = record->GetFeatureId();
    if (id != GFeatureIds::kUIState && GUIRule::IsUISessionKey(id) == 0) changed.insert(id);
  }
  int written = 0;
  for (const int32_t id : changed) written += CopyValue(session.GetSettings(), target, id);
  return written;
}

int RegisterSheetRules(GUISession* session) {
  size_t count = 0;
  const GRuleRegistration* table = SheetRuleTable(&count);
  return RegisterRules(session, table, count);
}
