/*
 * Fills a static text of the details dialog with the tip for the current preset: the best-quality
 * tip, the second preset's own label, or the custom tip for any other value.
 */
#include "ui/pages/GPrintQualityTextWrapper.h"

#include "model/GAttributeComposite.h"
#include "resources/StringIds.h"
#include "rw/RWWString.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GPrintQualityAccessor.h"
#include "win32/Dialog.h"

GPrintQualityTextWrapper::GPrintQualityTextWrapper(GPrintQualityAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

void GPrintQualityTextWrapper::SetControlFromFeature(int force) {
  auto* quality = static_cast<GPrintQualityAccessor*>(accessor_);
  // The text is reloaded only when forced or when the accessor reports a change; without a dialog
  // there is no control to write.
  if (quality == nullptr || dialog_ == nullptr || (force == 0 && quality->HasChanged() == 0)) return;
  const int16_t value = quality->GetValue();
  const int id = value == GPrintQualityAccessor::kBest     ? StringIds::kBestQualityTip
                 : value == GPrintQualityAccessor::kSecond ? quality->GetPreset2LabelId()
                                                           : StringIds::kCustomQualityTip;
  RWWString text;
  LoadUIString(id, &text);
  // Texts over 127 characters are cut, so a 140-character string keeps its first 127.
  if (text.Length() > 127) text = RWWString(text.Data(), 127);
  SetDlgItemTextIfChanged(dialog_, GetControlId(0), text.Data());
}

void GPrintQualityTextWrapper::RefreshAvailability() { ApplyAvailability(kShownEnabled); }
