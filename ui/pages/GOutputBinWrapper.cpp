/*
 * Binds the bin combo box and the options combo box to a GOutputBinAccessor. Bin items carry their
 * OutputBin codes as data and are rebuilt from ListBins. The options list has "none" at data 0,
 * plus offsetting at data 1 for a stacker with a bin other than the top bin. Picking a bin stores
 * its code, and picking the top bin also writes the offsetting-off PJL line. Picking an option
 * writes the matching PJL line, and SetControlFromFeature reads that line back to choose the
 * option.
 */
#include "ui/pages/GOutputBinWrapper.h"

#include "model/GAttributeComposite.h"
#include "model/GSettingQuery.h"
#include "resources/StringIds.h"
#include "rw/RWCString.h"
#include "rw/RWWString.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GOutputBinAccessor.h"
#include "win32/Dialog.h"

namespace {

constexpr int kBinNoneOption = StringIds::kNoAccessory;
constexpr int kBinOffsettingOption = StringIds::kOffsettingOption;

}  // namespace

GOutputBinWrapper::GOutputBinWrapper(GOutputBinAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

GOutputBinWrapper::~GOutputBinWrapper() = default;

void GOutputBinWrapper::FillBins() {
  bins_.ResetContent();
  std::vector<int16_t> codes;
  std::vector<RWWString> names;
  Bins()->ListBins(&codes, &names);
  for (size_t i = 0; i < codes.size(); ++i) bins_.AddStringWithData(names[i], codes[i]);
}

void GOutputBinWrapper::FillOptions() {
  options_.ResetContent();
  RWWString text;
  LoadUIString(kBinNoneOption, &text);
  options_.AddStringWithData(text, 0);
  // RefreshAvailability enables the options list with this same test.
  if (Bins()->IsStacker() && Bins()->GetValue() != GOutputBinAccessor::kTopBin) {
    LoadUIString(kBinOffsettingOption, &text);
    options_.AddStringWithData(text, 1);
  }
}

void GOutputBinWrapper::OnAttach() {
  bins_.Attach(dialog_, static_cast<int16_t>(GetControlId(2)));
  options_.Attach(dialog_, static_cast<int16_t>(GetControlId(4)));
  if (Bins() == nullptr) return;
  FillBins();
  FillOptions();
}

void GOutputBinWrapper::SetControlFromFeature(int force) {
  if (Bins() == nullptr || (force == 0 && Bins()->HasChanged() == 0)) return;
  FillBins();
  // A result of 0 means no item carries the stored code.
  if (bins_.SelectByItemData(Bins()->GetValue()) == 0) {
    // A bin no device offers any more falls back to the top bin.
    Bins()->SetValue(GOutputBinAccessor::kTopBin);
    bins_.SelectByItemData(GOutputBinAccessor::kTopBin);
  }
  // Options are refilled after the bin is settled, since offering offsetting depends on the chosen
  // bin.
  FillOptions();
  RWCString line;
  Bins()->GetPJLLine(line);
  // Offsetting shows only for a stacker whose stored line equals kOffsettingOn exactly; any other
  // line selects "none".
  options_.SetCurSel(Bins()->IsStacker() && line == RWCString(GOutputBinAccessor::kOffsettingOn) ? 1 : 0);
}

void GOutputBinWrapper::ReadControlIntoFeature() {
  if (Bins() == nullptr) return;
  const int16_t index = bins_.GetCurSel();
  // With no selection, the top bin is stored.
  const int16_t code = index >= 0 ? static_cast<int16_t>(bins_.GetItemData(index)) : GOutputBinAccessor::kTopBin;
  Bins()->SetValue(code);
  // The options list never offers offsetting for the top bin, so choosing it also writes the
  // offsetting-off line.
  if (code == GOutputBinAccessor::kTopBin) Bins()->SetPJLLine(RWCString(GOutputBinAccessor::kOffsettingOff));
}

void GOutputBinWrapper::ApplyOption() {
  if (Bins() == nullptr || !Bins()->IsStacker()) return;
  // Index 0 is "none" and index 1 is offsetting. A selection of 1 writes kOffsettingOn, while 0 or
  // -1 writes kOffsettingOff.
  Bins()->SetPJLLine(RWCString(options_.GetCurSel() > 0 ? GOutputBinAccessor::kOffsettingOn
                                                        : GOutputBinAccessor::kOffsettingOff));
}

int GOutputBinWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    const int id = LOWORD(wParam);
    if (id == GetControlId(2) || id == GetControlId(4)) {
      // Other notifications from these two lists return 0 without reaching GWrapper.
      if (HIWORD(wParam) != CBN_SELCHANGE) return 0;
      if (id == GetControlId(2)) {
        ReadControlIntoFeature();
      } else {
        ApplyOption();
      }
      return 1;
    }
  }
  return GWrapper::OnMessage(message, wParam, lParam);
}

void GOutputBinWrapper::RefreshAvailability() {
  if (Bins() == nullptr) return;
  ApplyAvailability(Bins()->GetAvailability());
  EnableControl(4, Bins()->IsStacker() && Bins()->GetValue() != GOutputBinAccessor::kTopBin ? 1 : 0);
}
