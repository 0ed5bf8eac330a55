/*
 * Works out the vertical position of the Document Options group box from what is installed and
 * from the model's manual-duplex flag.
 */
#include "ui/pages/GDocumentOptionsAccessor.h"

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GSettingQuery.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/PageControlHelpers.h"

using namespace GFeatureIds;

int GDocumentOptionsAccessor::GetGroupTop() const {
  if (session_ == nullptr) return kTopWithDuplex;
  const GSettingsView settings = session_->GetSettingsView();
  const bool manualDuplex = ModelInt(kManualDuplex) != 0;
  bool nothingInstalled = pages::SettingValue(session_, kDuplexUnit) == 0 && pages::SettingValue(session_, kStaplerInstalled) == 0;
  // Either of these settings, when present and nonzero, counts as an installed option.
  for (int32_t id : {kBinderUnit, kAccessoryFlag981}) {
    int value = 0;
    if (settings.GetInt(&id, &value) != 0 && value != 0) nothingInstalled = false;
  }
  // With nothing installed, manual duplex keeps the top at 46 unless the booklet availability in
  // the UI state is 2; otherwise the box drops to 157.
  if (nothingInstalled) {
    return manualDuplex && pages::UIStateValue(session_, GRuleKeys::kBooklet.availability) != 2 ? kTopWithDuplex : kTopAlone;
  }
  // With something installed, a duplex unit value of 1 or manual duplex gives 46, anything else
  // gives 118.
  return pages::SettingValue(session_, kDuplexUnit) == 1 || manualDuplex ? kTopWithDuplex : kTopWithoutDuplex;
}

int GDocumentOptionsAccessor::ModelInt(int32_t id) const {
  int value = 0;
  if (session_ != nullptr) session_->GetModelView().GetInt(&id, &value);
  return value;
}
