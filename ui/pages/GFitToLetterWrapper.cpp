/*
 * Drives the "Print Document On" check box, a combo box of target papers and a "Scale to Fit" box
 * over a GFitToLetterAccessor. The combo is filled by enumerating papers through a static callback
 * that forwards each one to AddOfferedPaper. Only papers an installed tray offers are kept.
 * SetControlFromFeature pushes settings to the controls and refills the list only on force or when
 * custom papers change. ReadControlIntoFeature and combo selection changes push control state
 * back. RefreshAvailability enables the list and scale box only while fitting is on.
 */
#include "ui/pages/GFitToLetterWrapper.h"

#include <string>

#include "driver/GSpoolerFormServices.h"
#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GSettingQuery.h"
#include "model/GValueAttribute.h"
#include "resources/StringIds.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GCustomPaperAccessor.h"
#include "ui/pages/GFitToLetterAccessor.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

using namespace GFeatureIds;

namespace {

constexpr int kPrintDocumentOnText = StringIds::kPrintDocumentOnLabel;

}  // namespace

GFitToLetterWrapper::GFitToLetterWrapper(GFitToLetterAccessor* accessor, GCustomPaperAccessor* customPapers,
                                         const GControlRow* table)
    : GWrapper(accessor, table), customPapers_(customPapers) {
  // "Scale to Fit" keeps a setting of its own.
  SetRowFeature(2, kScalePageChoice);
}

GFitToLetterWrapper::~GFitToLetterWrapper() = default;

GFitToLetterAccessor* GFitToLetterWrapper::Fit() const { return static_cast<GFitToLetterAccessor*>(accessor_); }

// Returns 1 for every paper, whether or not it was added.
int GFitToLetterWrapper::MediaNameCallback(int, int16_t paperId, const RWWString& name, void* wrapper) {
  if (wrapper != nullptr) static_cast<GFitToLetterWrapper*>(wrapper)->AddOfferedPaper(paperId, name);
  return 1;
}

int GFitToLetterWrapper::AddOfferedPaper(int16_t paperId, const RWWString& name) {
  int resolved = paperId;
  // The filter sees the resolved paper id, but the combo item keeps the enumerated id. That keeps
  // selection by item data in step with what the settings store.
  ResolveCustomPaperId(&resolved, Fit()->GetSession());
  if (Fit()->IsPaperOffered(static_cast<int16_t>(resolved)) != 0) combo_.AddStringWithData(name, paperId);
  return 1;
}

void GFitToLetterWrapper::FillPaperList() {
  // Clearing first keeps a refill from duplicating entries.
  combo_.ResetContent();
  Fit()->EnumeratePapers(&GFitToLetterWrapper::MediaNameCallback, this);
}

void GFitToLetterWrapper::OnAttach() {
  combo_.Attach(dialog_, static_cast<int16_t>(GetControlId(1)));
  FillPaperList();
  // A paper the printer cannot print is printed on another.
  if (Fit()->IsOutsideLimits() != 0) Fit()->SetValue(1);
}

void GFitToLetterWrapper::ReadControlIntoFeature() {
  const int16_t selected = combo_.GetCurSel();
  // With no selection (-1), the current paper size becomes the target.
  Fit()->SetTargetSize(selected >= 0 ? static_cast<int16_t>(combo_.GetSelectedItemData()) : Fit()->GetPaperSize());
  Fit()->SetValue(pages::BoxChecked(dialog_, GetControlId(0)) ? 1 : 0);
  HWND scaleToFit = GetControl(2);
  // A disabled or absent scale box leaves the stored scale choice untouched.
  if (scaleToFit != nullptr && IsWindowEnabled(scaleToFit) != 0)
    Fit()->SetScaleToFit(pages::BoxChecked(dialog_, GetControlId(2)) ? 1 : 0);
}

void GFitToLetterWrapper::SetControlFromFeature(int force) {
  // A change in custom papers alone is enough to refresh, because the offered list may differ.
  const int customChanged = customPapers_ != nullptr && customPapers_->HasChanged() != 0;
  if (force == 0 && Fit()->HasChanged() == 0 && customChanged == 0) return;
  RWWString label;
  LoadUIString(kPrintDocumentOnText, &label);
  // A null label buffer yields an empty text rather than a read through null.
  const std::u16string text(label.Data() != nullptr ? label.Data() : u"", label.Length());
  SetDlgItemTextIfChanged(dialog_, GetControlId(0), text.c_str());
  const bool fit = Fit()->GetValue() == 1;
  CheckDlgButton(dialog_, GetControlId(0), fit ? BST_CHECKED : BST_UNCHECKED);
  if (force != 0 || customChanged != 0) FillPaperList();
  CheckDlgButton(dialog_, GetControlId(2), Fit()->GetScaleToFit() != 0 ? BST_CHECKED : BST_UNCHECKED);
  // While fitting, the list shows the target paper; otherwise it shows the current paper.
  const int16_t wanted = fit ? Fit()->GetTargetSize() : Fit()->GetPaperSize();
  // When that paper is not in the filtered list, the selection is cleared and the target falls
  // back to the current paper. For example, a target that no installed tray takes is reset to the
  // paper size.
  if (combo_.SelectByItemData(wanted) == 0) {
    combo_.SetCurSel(-1);
    Fit()->SetTargetSize(Fit()->GetPaperSize());
  }
}

void GFitToLetterWrapper::RefreshAvailability() {
  const int16_t availability = Fit()->GetAvailability();
  // Values outside 0 to 2 leave every control as it was.
  if (availability < 0 || availability > 2) return;
  if (availability == kHidden) {
    ApplyAvailability(kHidden);
    return;
  }
  // All controls are shown and enabled first, and the next steps only disable.
  ShowAll(1);
  EnableAll(1);
  const int16_t paper = Fit()->GetPaperSize();
  // The four listed ids form the set for which the scale-from-large-paper setting locks the check
  // box.
  const bool largePaper = paper == 21 || paper == 22 || paper == 39 || paper == 44;
  // The check box is enabled only at availability 0, and not when scale-from-large-paper is set
  // and the paper is one of the listed ids.
  EnableControl(0, availability == 0 && !(Fit()->GetScaleFromLargePaper() != 0 && largePaper) ? 1 : 0);
  const int fit = Fit()->GetValue() == 1 ? 1 : 0;
  EnableControl(1, fit);
  EnableControl(2, fit);
}

int GFitToLetterWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == GetControlId(1)) {
    // Other notifications from the combo are consumed with 0 and never reach the base class.
    if (HIWORD(wParam) != CBN_SELCHANGE) return 0;
    ReadControlIntoFeature();
    return 1;
  }
  return GWrapper::OnMessage(message, wParam, lParam);
}
