/*
 * Binds the PS page's optimise list and its mirror and negative check boxes to their features
 * through GPSOptionsAccessor. OnAttach fills the list with two entries whose item data, 0 and 1,
 * is the value that gets stored. Each WM_COMMAND from a row writes its feature at once, so
 * ReadControlIntoFeature has nothing left to do, and SetControlFromFeature shows the stored values
 * again.
 */
#include "ui/pages/GPSOptionsWrapper.h"

#include "driver/GDriverInstance.h"
#include "model/GFeatureIds.h"
#include "resources/StringIds.h"
#include "ui/framework/GFeatureTipAccessor.h"
#include "ui/framework/GFeatureTipWrapper.h"
#include "ui/framework/GSettingsView.h"
#include "ui/pages/DisplayStringText.h"
#include "ui/pages/GPSOptionsAccessor.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"

namespace {

using namespace GFeatureIds;

constexpr int kFasterName = StringIds::kFasterName;
constexpr int kPortableName = StringIds::kPortableName;

}  // namespace

GPSOptionsWrapper::GPSOptionsWrapper(GPSOptionsAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

void GPSOptionsWrapper::OnAttach() {
  optimize_.Attach(dialog_, static_cast<int16_t>(GetControlId(1)));
  optimize_.ResetContent();
  optimize_.AddStringWithData(UIStringOrEmpty(kFasterName), 0);
  optimize_.AddStringWithData(UIStringOrEmpty(kPortableName), 1);
}

int GPSOptionsWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && Options() != nullptr) {
    if (LOWORD(wParam) == GetControlId(1)) {
      const int selected = optimize_.GetSelectedItemData();
      // A negative item-data result stores 0, the first entry's value.
      Options()->Set(kPsBinaryTransferOff, static_cast<int16_t>(selected >= 0 ? selected : 0));
      return 1;
    }
    if (pages::IsCheckCommand(message, wParam, GetControlId(2))) {
      Options()->Set(kPsMirror, pages::CheckedValue(dialog_, GetControlId(2)));
      return 1;
    }
    if (pages::IsCheckCommand(message, wParam, GetControlId(3))) {
      Options()->Set(kPsNegative, pages::CheckedValue(dialog_, GetControlId(3)));
      return 1;
    }
  }
  // Anything not handled above, including every message while no accessor is set, goes on to
  // GWrapper.
  return GWrapper::OnMessage(message, wParam, lParam);
}

void GPSOptionsWrapper::SetControlFromFeature(int force) {
  // Without force the controls are only redrawn when HasChanged reports a change.
  if (Options() == nullptr || (force == 0 && Options()->HasChanged() == 0)) return;
  optimize_.SelectByItemData(Options()->Get(kPsBinaryTransferOff));
  pages::CheckIfOne(dialog_, GetControlId(2), Options()->Get(kPsMirror));
  pages::CheckIfOne(dialog_, GetControlId(3), Options()->Get(kPsNegative));
}

void GPSOptionsWrapper::RefreshAvailability() {
  if (Options() != nullptr) ApplyAvailability(Options()->GetAvailability());
}
