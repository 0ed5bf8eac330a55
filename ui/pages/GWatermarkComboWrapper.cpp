/*
 * Fills the Effects page's watermark combo box from the pool and keeps its selection in step with
 * the job's watermark. OnAttach binds the combo box, lets SelectCurrent make the default records
 * when a pool exists but is empty, and fills the list. SetControlFromFeature refills the list on a
 * forced refresh or a pool change, and reselects a line on a selection change.
 * ReadControlIntoFeature turns the chosen line back into a name, with the none line meaning the
 * empty name, and hands it to the accessor.
 */
#include "ui/pages/GWatermarkComboWrapper.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "driver/GSpoolerFormServices.h"
#include "model/GAttributeComposite.h"
#include "model/GSettingQuery.h"
#include "rw/RWWString.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GWatermarkAccessor.h"
#include "ui/pages/GWatermarkSelectAccessor.h"
#include "win32/Dialog.h"

namespace {

constexpr int kNoneText = GWatermarkAccessor::kNoneText;

}  // namespace

GWatermarkComboWrapper::GWatermarkComboWrapper(GWatermarkSelectAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

GWatermarkSelectAccessor* GWatermarkComboWrapper::Marks() const {
  return static_cast<GWatermarkSelectAccessor*>(accessor_);
}

void GWatermarkComboWrapper::OnAttach() {
  combo_.Attach(dialog_, static_cast<int16_t>(GetControlId(0)));
  // A sheet opened on an empty pool offers the default watermarks.
  if (Marks()->GetPool() != nullptr && Marks()->GetPoolCount() == 0) Marks()->SelectCurrent();
  FillWatermarkList();
}

void GWatermarkComboWrapper::FillWatermarkList() {
  combo_.ResetContent();
  RWWString none;
  LoadUIString(kNoneText, &none);
  combo_.AddStringWithData(none, 0);
  // Each pair keeps an upper-cased key for sorting that ignores case, beside the spelling as
  // stored, which is what the list shows.
  std::vector<std::pair<RWWString, RWWString>> names;  // (upper-cased, as stored)
  Marks()->StartWalk();
  RWWString name;
  int flag = 0;
  while (Marks()->NextListEntry(&name, &flag) != 0) {
    if (!name.IsEmpty()) names.emplace_back(UpperCaseText(name), name);
  }
  // A stable sort keeps names that differ only in case in the order the pool walk gave them.
  std::stable_sort(names.begin(), names.end(),
                   [](const auto& a, const auto& b) { return a.first.Compare(b.first, 0) < 0; });
  // Item data counts up from 1 because 0 belongs to the none line.
  int data = 1;
  for (const auto& entry : names) combo_.AddStringWithData(entry.second, data++);
}

void GWatermarkComboWrapper::SetControlFromFeature(int force) {
  if (force != 0 || Marks()->PoolChanged() != 0) FillWatermarkList();
  // Any refill has already happened, so an unforced pass with an unchanged selection has nothing
  // left to do.
  if (force == 0 && Marks()->SelectionChanged() == 0) return;
  RWWString selected;
  Marks()->GetCheckedSelectedName(&selected);
  // An empty name means no watermark, which is the none line at index 0.
  if (selected.IsEmpty()) {
    combo_.SetCurSel(0);
    return;
  }
  // When no line matches, the combo box keeps its previous selection.
  for (int16_t i = 0; i < combo_.GetCount(); ++i) {
    RWWString item;
    if (combo_.GetItemText(i, &item) != 0 && SameUIText(item, selected)) {
      combo_.SetCurSel(i);
      return;
    }
  }
}

void GWatermarkComboWrapper::ReadControlIntoFeature() {
  const int16_t index = combo_.GetCurSel();
  if (index < 0) return;
  RWWString text;
  combo_.GetItemText(index, &text);
  RWWString none;
  LoadUIString(kNoneText, &none);
  // The none line's text is never a record name, so it becomes the empty name.
  const RWWString name = SameUIText(text, none) ? RWWString() : text;
  // No watermark means "&First Page Only" does not apply (2); choosing one
  // from none starts it on every page.
  Marks()->SetFirstPageByName(name);
  Marks()->SelectName(name);
}

void GWatermarkComboWrapper::RefreshAvailability() { ApplyAvailability(Marks()->GetAvailability()); }

int GWatermarkComboWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  return OnComboSelectionChange(message, wParam);
}
