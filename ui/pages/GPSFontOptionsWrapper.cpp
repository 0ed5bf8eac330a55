/*
 * Binds the TrueType format and font substitution combo boxes to a GPSFontOptionsAccessor.
 * OnAttach fills both lists, using the format or substitution value as item data. A command from
 * either list writes straight to the accessor, so ReadControlIntoFeature has nothing to do.
 * SetControlFromFeature selects the items matching the stored values.
 */
#include "ui/pages/GPSFontOptionsWrapper.h"

#include "driver/GDriverInstance.h"
#include "resources/StringIds.h"
#include "rw/RWWString.h"
#include "ui/framework/GFeatureTipAccessor.h"
#include "ui/framework/GFeatureTipWrapper.h"
#include "ui/framework/GSettingsView.h"
#include "ui/pages/DisplayStringText.h"
#include "ui/pages/GPSFontOptionsAccessor.h"
#include "win32/Dialog.h"

namespace {

constexpr int kType42Name = StringIds::kType42Name;
constexpr int kBitmapsName = StringIds::kBitmapsName;
constexpr int kOutlinesName = StringIds::kOutlinesName;

}  // namespace

GPSFontOptionsWrapper::GPSFontOptionsWrapper(GPSFontOptionsAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

void GPSFontOptionsWrapper::OnAttach() {
  formats_.Attach(dialog_, static_cast<int16_t>(GetControlId(1)));
  substitutions_.Attach(dialog_, static_cast<int16_t>(GetControlId(3)));
  if (Fonts() == nullptr) return;
  const RWWString outlines = UIStringOrEmpty(kOutlinesName);
  // Without an outline string, outlines cannot be offered, so the stored format is forced to
  // bitmaps at attach time.
  if (outlines.Length() == 0) Fonts()->SetTrueTypeFormat(GPSFontOptionsAccessor::kBitmaps);
  formats_.ResetContent();
  // A host that requires bitmaps sees bitmaps as the only format.
  if (Fonts()->BitmapsRequired() == 0) {
    if (outlines.Length() != 0) formats_.AddStringWithData(outlines, GPSFontOptionsAccessor::kOutlines);
    const RWWString type42 = UIStringOrEmpty(kType42Name);
    if (type42.Length() != 0) formats_.AddStringWithData(type42, GPSFontOptionsAccessor::kType42);
  }
  // Bitmaps is always added, last, even when its name is empty.
  formats_.AddStringWithData(UIStringOrEmpty(kBitmapsName), GPSFontOptionsAccessor::kBitmaps);
  substitutions_.ResetContent();
  // Substitution strings are consecutive ids from kThisPrinterSubstitution, indexed by value, but
  // listed in the order 0, 2, 1. Value 2 loads kThisPrinterSubstitution + 2 and lands second.
  for (int16_t value : {0, 2, 1}) substitutions_.AddStringWithData(UIStringOrEmpty(StringIds::kThisPrinterSubstitution + value), value);
}

int GPSFontOptionsWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && Fonts() != nullptr) {
    // Any command from the format list, not only a selection change, stores the current selection.
    if (LOWORD(wParam) == GetControlId(1)) {
      const int selected = formats_.GetSelectedItemData();
      // With no selection, the fallback matches OnAttach: outlines when that string exists, else
      // bitmaps.
      const int16_t fallback = UIStringOrEmpty(kOutlinesName).Length() != 0 ? GPSFontOptionsAccessor::kOutlines
                                                                            : GPSFontOptionsAccessor::kBitmaps;
      Fonts()->SetTrueTypeFormat(selected >= 0 ? static_cast<int16_t>(selected) : fallback);
      return 1;
    }
    if (LOWORD(wParam) == GetControlId(3)) {
      const int selected = substitutions_.GetSelectedItemData();
      // With no selection, substitution 0 is stored.
      Fonts()->SetSubstitution(static_cast<int16_t>(selected >= 0 ? selected : 0));
      return 1;
    }
    // The Level 2 fonts box is shown only; nothing reads it.
    if (LOWORD(wParam) == GetControlId(4)) return 0;
  }
  return GWrapper::OnMessage(message, wParam, lParam);
}

void GPSFontOptionsWrapper::SetControlFromFeature(int force) {
  if (Fonts() == nullptr || (force == 0 && Fonts()->HasChanged() == 0)) return;
  formats_.SelectByItemData(Fonts()->GetTrueTypeFormat());
  substitutions_.SelectByItemData(Fonts()->GetSubstitution());
}

void GPSFontOptionsWrapper::RefreshAvailability() {
  if (Fonts() != nullptr) ApplyAvailability(Fonts()->GetAvailability());
}
