/*
 * Reads and writes the pages-per-sheet choice, its page borders and its page order in the
 * session's settings; every read and write is skipped when there is no session.
 */
#include "ui/pages/GPagesPerSheetAccessor.h"

#include "model/GFeatureIds.h"
#include "resources/StringIds.h"
#include "rw/RWWString.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"

using namespace GFeatureIds;

GPagesPerSheetAccessor::GPagesPerSheetAccessor(GUISession* session) : GKeyedFeatureAccessor(session, &kNUpChoice) {}

int16_t GPagesPerSheetAccessor::GetAvailability() { return pages::UIStateValue(session_, GRuleKeys::kPagesPerSheet.availability); }

int GPagesPerSheetAccessor::HasChanged() {
  if (session_ == nullptr) return 0;
  GSettingsView settings = session_->GetSettingsView();
  // One flag covers all three features, so the wrapper redraws the whole group when any one of
  // them changes.
  return settings.HasChanged(&kNUpChoice) || settings.HasChanged(&kNUpBordersChoice) ||
                 settings.HasChanged(&kNUpPageOrderChoice)
             ? 1
             : 0;
}

int16_t GPagesPerSheetAccessor::GetValue() {
  // Starts at 1, so a missing NUpChoice or a missing session reads as one page per sheet.
  int value = 1;
  if (session_ != nullptr) session_->GetSettingsView().GetInt(&kNUpChoice, &value);
  return static_cast<int16_t>(value);
}

int16_t GPagesPerSheetAccessor::GetBorders() const { return ReadValue(&kNUpBordersChoice); }

void GPagesPerSheetAccessor::SetBorders(int16_t borders) {
  if (session_ != nullptr) session_->GetSettingsView().SetInt(&kNUpBordersChoice, borders);
}

int16_t GPagesPerSheetAccessor::GetOrder() const { return ReadValue(&kNUpPageOrderChoice); }

void GPagesPerSheetAccessor::SetOrder(int16_t order) {
  if (session_ != nullptr) session_->GetSettingsView().SetInt(&kNUpPageOrderChoice, order);
}

std::vector<int16_t> GPagesPerSheetAccessor::ListOrders() {
  RWWString text;
  LoadUIString(StringIds::kPageOrderCount, &text);
  // Only the first character counts. A digit from 3 to 9 offers four orders and anything else
  // offers two: "4" gives 0 to 3, and "2" gives 0 and 1.
  const bool four = text.Length() > 0 && text.Data()[0] > u'2' && text.Data()[0] <= u'9';
  return four ? std::vector<int16_t>{0, 1, 2, 3} : std::vector<int16_t>{0, 1};
}
