/*
 * Runs the button that switches the custom paper dialog between millimetres and inches. A click
 * flips the accessor's unit between micrometres and hundredths of an inch. The caption always
 * names the unit the next click switches to.
 */
#include "ui/pages/GCustomPaperUnitWrapper.h"

#include "model/GCustomMediaSize.h"
#include "model/GFeatureIds.h"
#include "resources/StringIds.h"
#include "rw/RWWString.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GCustomPaperAccessor.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

GCustomPaperUnitWrapper::GCustomPaperUnitWrapper(GCustomPaperAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {
  // The unit the dialog edits in is the document's measurement system.
  SetRowFeature(0, GFeatureIds::kMeasurementSystem);
}

GCustomPaperUnitWrapper::~GCustomPaperUnitWrapper() = default;

int GCustomPaperUnitWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  auto* papers = static_cast<GCustomPaperAccessor*>(accessor_);
  // Clicks are ignored when row 0's feature, the measurement system, is reported missing. Any unit
  // other than micrometres switches to micrometres.
  if (papers == nullptr || message != WM_COMMAND || LOWORD(wParam) != GetControlId(0) || RowFeatureMissing(0) != 0)
    return 0;
  papers->SetUnit(papers->GetUnit() == GCustomMediaSize::kMicrometre ? GCustomMediaSize::kHundredthInch
                                                                     : GCustomMediaSize::kMicrometre);
  return 1;
}

void GCustomPaperUnitWrapper::SetControlFromFeature(int) {
  auto* papers = static_cast<GCustomPaperAccessor*>(accessor_);
  if (papers == nullptr || dialog_ == nullptr) return;
  // In millimetre mode the button offers inches, and in any other mode it offers millimetres.
  const RWWString text = pages::Text(papers->GetUnit() == GCustomMediaSize::kMicrometre ? StringIds::kUseInches : StringIds::kUseMillimeters);
  SetDlgItemTextIfChanged(dialog_, GetControlId(0), text.Data());
}

void GCustomPaperUnitWrapper::ReadControlIntoFeature() {}

void GCustomPaperUnitWrapper::RefreshAvailability() {
  if (accessor_ != nullptr) ApplyAvailability(accessor_->GetAvailability());
}
