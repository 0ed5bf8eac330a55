/*
 * Implements the Effects page's wrappers, each pairing dialog controls with an accessor over the
 * session's settings. Each wrapper follows one cycle. OnAttach binds and fills its control.
 * SetControlFromFeature repaints when forced or when HasChanged reports a watched setting changed.
 * ReadControlIntoFeature writes the control back, and RefreshAvailability shows, hides or enables
 * rows. The watermark list and "First Page Only" share the selected watermark. The fit and scaling
 * wrappers share the target paper, fit and scale-to-fit settings, which is why the scale watches
 * all of them.
 */
#include "ui/pages/GEffectsWrappers.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "driver/GSpoolerFormServices.h"
#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GMedia.h"
#include "model/GPaperHandlingDevice.h"
#include "model/GSettingQuery.h"
#include "model/GStringConversion.h"
#include "model/GValueAttribute.h"
#include "resources/StringIds.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIBitmapDrawing.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GCustomPaperAccessor.h"
#include "ui/pages/GPaperSizeAccessor.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

using namespace GFeatureIds;

namespace {

// This is the label of the list's first entry. Reads compare against it to turn that entry back
// into an empty watermark name.
constexpr int kNoneText = GWatermarkAccessor::kNoneText;
constexpr int kPrintDocumentOnText = StringIds::kPrintDocumentOnLabel;
// The thumb cannot reach the end of the scale's bar: a drop beyond this
// position means the user dragged it all the way.
constexpr int kThumbEnd = 390;

// False without a session. Otherwise the settings view is asked about this one id, passed by
// address.
bool EffectsChanged(GUISession* session, int32_t id) {
  return session != nullptr && session->GetSettingsView().HasChanged(&id) != 0;
}

bool IsButtonChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// A paper's extent at the orientation and the session's uniform
// resolution; false when the printer has no medium for it.
bool PaperExtent(GUISession* session, int16_t paper, int16_t orientation, int32_t* width, int32_t* height) {
  // The model's media are searched first and the settings view's second, both at the session's
  // uniform resolution.
  const int16_t resolution = session->GetUniformResolution();
  GMedia* medium = session->GetModelView().FindMediaForResolution(paper, orientation, resolution);
  if (medium == nullptr) medium = session->GetSettingsView().FindMediaForResolution(paper, orientation, resolution);
  if (medium == nullptr) return false;
  *width = medium->GetSize()->x;
  *height = medium->GetSize()->y;
  // A medium with a zero or negative extent also gives false, which keeps GetEffectiveScale from
  // dividing by zero.
  return *width > 0 && *height > 0;
}

}  // namespace

// ---- The watermark list ----

GWatermarkSelectAccessor::GWatermarkSelectAccessor(GUISession* session) : GWatermarkAccessor(session) {}

// The stored name is narrowed before the pool lookup, because FindByName takes a narrow string.
void GWatermarkSelectAccessor::GetCheckedSelectedName(RWWString* out) {
  GetSelectedName(out);
  RWCString narrow;
  ToNarrowString(*out, narrow);
  if (FindByName(narrow) != nullptr) return;
  SelectName(RWWString());
  *out = RWWString();
}

GWatermarkComboWrapper::GWatermarkComboWrapper(GWatermarkSelectAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

GWatermarkSelectAccessor* GWatermarkComboWrapper::Marks() const {
  return static_cast<GWatermarkSelectAccessor*>(accessor_);
}

void GWatermarkComboWrapper::OnAttach() {
  // The combo must be bound before FillWatermarkList writes into it.
  combo_.Attach(dialog_, static_cast<int16_t>(GetControlId(0)));
  // A sheet opened on an empty pool offers the default watermarks.
  if (Marks()->GetPool() != nullptr && Marks()->GetPoolCount() == 0) Marks()->SelectCurrent();
  // The list is filled once here; SetControlFromFeature refills it only when forced or when the
  // pool changes.
  FillWatermarkList();
}

void GWatermarkComboWrapper::FillWatermarkList() {
  combo_.ResetContent();
  RWWString none;
  LoadUIString(kNoneText, &none);
  combo_.AddStringWithData(none, 0);
  // The upper-cased copy is only the sort key; the stored spelling is what the list shows.
  std::vector<std::pair<RWWString, RWWString>> names;  // (upper-cased, as stored)
  Marks()->StartWalk();
  RWWString name;
  int flag = 0;
  while (Marks()->NextListEntry(&name, &flag) != 0) {
    // Empty names are skipped, so none of them can sit beside the "(none)" entry.
    if (!name.IsEmpty()) names.emplace_back(UpperCaseText(name), name);
  }
  // A stable sort keeps walk order among names equal once upper-cased, for example "Draft" and
  // "DRAFT".
  std::stable_sort(names.begin(), names.end(),
                   [](const auto& a, const auto& b) { return a.first.Compare(b.first, 0) < 0; });
  // Item data numbers the sorted names from 1 and leaves 0 to "(none)". Reads and selection still
  // go by text.
  int data = 1;
  for (const auto& entry : names) combo_.AddStringWithData(entry.second, data++);
}

void GWatermarkComboWrapper::SetControlFromFeature(int force) {
  // The list is refilled before the selection is set, so a name just added to the pool can be
  // found.
  if (force != 0 || Marks()->PoolChanged() != 0) FillWatermarkList();
  if (force == 0 && Marks()->SelectionChanged() == 0) return;
  RWWString selected;
  Marks()->GetCheckedSelectedName(&selected);
  // No watermark, or a name just cleared as unknown, selects "(none)" at index 0.
  if (selected.IsEmpty()) {
    combo_.SetCurSel(0);
    return;
  }
  // Items are matched by text through SameUIText. When none matches, the current selection is left
  // as it is.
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
  // With no selection, nothing is written.
  if (index < 0) return;
  RWWString text;
  combo_.GetItemText(index, &text);
  RWWString none;
  LoadUIString(kNoneText, &none);
  // The "(none)" label turns back into an empty name.
  const RWWString name = SameUIText(text, none) ? RWWString() : text;
  // No watermark means "&First Page Only" does not apply (2); choosing one
  // from none starts it on every page.
  Marks()->SetFirstPageByName(name);
  // SelectName comes after SetFirstPageByName, so the first-page update runs while the old
  // selection is still stored.
  Marks()->SelectName(name);
}

void GWatermarkComboWrapper::RefreshAvailability() { ApplyAvailability(Marks()->GetAvailability()); }

int GWatermarkComboWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  // Selection changes go through the shared combo handler; lParam is not used.
  return OnComboSelectionChange(message, wParam);
}

// ---- "&First Page Only" ----

GWMFirstPageAccessor::GWMFirstPageAccessor(GUISession* session) : GKeyedFeatureAccessor(session, &kWMFirstPageOnly) {}

int GWMFirstPageAccessor::HasChanged() {
  // A change of the selected watermark also counts, because the box's state depends on whether any
  // watermark is selected.
  return GKeyedFeatureAccessor::HasChanged() != 0 || EffectsChanged(session_, kSelectedWatermark) ? 1 : 0;
}

int GWMFirstPageAccessor::IsWatermarkSelected() {
  RWWString name;
  // Without a session the name stays empty, which reports no watermark.
  if (session_ != nullptr) session_->GetSettingsView().GetString(&kSelectedWatermark, &name);
  return name.IsEmpty() ? 0 : 1;
}

GWMFirstPageWrapper::GWMFirstPageWrapper(GWMFirstPageAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

GWMFirstPageAccessor* GWMFirstPageWrapper::FirstPage() const { return static_cast<GWMFirstPageAccessor*>(accessor_); }

void GWMFirstPageWrapper::ReadControlIntoFeature() {
  // With no watermark, 2 is stored whatever the box shows.
  if (FirstPage()->IsWatermarkSelected() == 0) {
    FirstPage()->SetValue(2);
    return;
  }
  // A checked box stores 1 and an unchecked box stores 0.
  FirstPage()->SetValue(IsButtonChecked(dialog_, GetControlId(0)) ? 1 : 0);
}

void GWMFirstPageWrapper::SetControlFromFeature(int force) {
  if (force == 0 && FirstPage()->HasChanged() == 0) return;
  // Only value 1 checks the box; 0 and 2 both show unchecked.
  CheckDlgButton(dialog_, GetControlId(0), FirstPage()->GetValue() == 1 ? BST_CHECKED : BST_UNCHECKED);
}

void GWMFirstPageWrapper::RefreshAvailability() {
  // A forced repaint restores the box from the stored value before enabling it, undoing the
  // unchecking done below while no watermark was selected.
  if (FirstPage()->IsWatermarkSelected() != 0) {
    SetControlFromFeature(1);
    ApplyAvailability(kShownEnabled);
    return;
  }
  // The box is unchecked and disabled, but the stored value is not touched here.
  CheckDlgButton(dialog_, GetControlId(0), BST_UNCHECKED);
  ApplyAvailability(kShownDisabled);
}

// ---- "&Print Document On:" ----

GFitToLetterAccessor::GFitToLetterAccessor(GUISession* session)
    : GKeyedFeatureAccessor(session, &kFitToOtherSizeChoice), papers_(std::make_unique<GPaperSizeAccessor>(session)) {}

GFitToLetterAccessor::~GFitToLetterAccessor() = default;

// Availability comes from the "Print Document On" rule key, not from the fit setting itself.
int16_t GFitToLetterAccessor::GetAvailability() { return ReadValue(&GRuleKeys::kPrintDocumentOn.availability); }

// Changes to the target paper or the current paper also count, since the list's selection depends
// on both.
int GFitToLetterAccessor::HasChanged() {
  return GKeyedFeatureAccessor::HasChanged() != 0 || EffectsChanged(session_, kTargetSizeChoice) ||
                 EffectsChanged(session_, kPaperSize)
             ? 1
             : 0;
}

int16_t GFitToLetterAccessor::GetPaperSize() { return ReadValue(&kPaperSize); }
int16_t GFitToLetterAccessor::GetTargetSize() { return ReadValue(&kTargetSizeChoice); }
void GFitToLetterAccessor::SetTargetSize(int16_t paper) {
  if (session_ != nullptr) session_->GetSettingsView().SetInt(&kTargetSizeChoice, paper);
}
// Only a stored 1 counts as on.
int GFitToLetterAccessor::GetScaleToFit() { return ReadValue(&kScalePageChoice) == 1 ? 1 : 0; }
void GFitToLetterAccessor::SetScaleToFit(int on) {
  // Any nonzero argument is stored as 1. Without a session, nothing is written.
  if (session_ != nullptr) session_->GetSettingsView().SetInt(&kScalePageChoice, static_cast<int16_t>(on != 0));
}
int16_t GFitToLetterAccessor::GetScaleFromLargePaper() { return ReadValue(&kScaleFromLargePaper); }

int GFitToLetterAccessor::EnumeratePapers(GPaperNameCallback callback, void* wrapper) {
  // Returns 0 without a session.
  return session_ != nullptr ? session_->EnumeratePapers(callback, wrapper, 1) : 0;
}

int GFitToLetterAccessor::IsPaperOffered(int16_t paperId) {
  return GPaperSizeAccessor::IsPaperOffered(session_, paperId);
}

// The check uses the current paper, not the target paper.
int GFitToLetterAccessor::IsOutsideLimits() { return papers_->IsOutsidePrintableRange(GetPaperSize()); }

GFitToLetterWrapper::GFitToLetterWrapper(GFitToLetterAccessor* accessor, GCustomPaperAccessor* customPapers,
                                         const GControlRow* table)
    : GWrapper(accessor, table), customPapers_(customPapers) {
  // "Scale to Fit" keeps a setting of its own.
  SetRowFeature(2, kScalePageChoice);
}

GFitToLetterWrapper::~GFitToLetterWrapper() = default;

GFitToLetterAccessor* GFitToLetterWrapper::Fit() const { return static_cast<GFitToLetterAccessor*>(accessor_); }

// The void pointer is the wrapper that FillPaperList passes in. The ordinal is not used.
int GFitToLetterWrapper::MediaNameCallback(int, int16_t paperId, const RWWString& name, void* wrapper) {
  if (wrapper != nullptr) static_cast<GFitToLetterWrapper*>(wrapper)->AddOfferedPaper(paperId, name);
  return 1;
}

int GFitToLetterWrapper::AddOfferedPaper(int16_t paperId, const RWWString& name) {
  // Custom paper ids are resolved only for the offered check. The list keeps the id as enumerated,
  // and that id is what later selection and SetTargetSize use.
  int resolved = paperId;
  ResolveCustomPaperId(&resolved, Fit()->GetSession());
  if (Fit()->IsPaperOffered(static_cast<int16_t>(resolved)) != 0) combo_.AddStringWithData(name, paperId);
  return 1;
}

void GFitToLetterWrapper::FillPaperList() {
  // The list is cleared first so that a refill does not duplicate entries.
  combo_.ResetContent();
  Fit()->EnumeratePapers(&GFitToLetterWrapper::MediaNameCallback, this);
}

void GFitToLetterWrapper::OnAttach() {
  // The paper list is row 1; row 0 is the "Print Document On" check box.
  combo_.Attach(dialog_, static_cast<int16_t>(GetControlId(1)));
  FillPaperList();
  // A paper the printer cannot print is printed on another.
  if (Fit()->IsOutsideLimits() != 0) Fit()->SetValue(1);
}

void GFitToLetterWrapper::ReadControlIntoFeature() {
  const int16_t selected = combo_.GetCurSel();
  // With nothing selected, the target falls back to the current paper.
  Fit()->SetTargetSize(selected >= 0 ? static_cast<int16_t>(combo_.GetSelectedItemData()) : Fit()->GetPaperSize());
  Fit()->SetValue(IsButtonChecked(dialog_, GetControlId(0)) ? 1 : 0);
  HWND scaleToFit = GetControl(2);
  // "Scale to Fit" is stored only while its box is enabled. A disabled box leaves the stored
  // choice unchanged.
  if (scaleToFit != nullptr && IsWindowEnabled(scaleToFit) != 0)
    Fit()->SetScaleToFit(IsButtonChecked(dialog_, GetControlId(2)) ? 1 : 0);
}

void GFitToLetterWrapper::SetControlFromFeature(int force) {
  // Custom paper changes also trigger a repaint, because they alter which papers the list offers.
  const int customChanged = customPapers_ != nullptr && customPapers_->HasChanged() != 0;
  if (force == 0 && Fit()->HasChanged() == 0 && customChanged == 0) return;
  RWWString label;
  LoadUIString(kPrintDocumentOnText, &label);
  // The text is built from Data and Length; null Data gives empty text.
  const std::u16string text(label.Data() != nullptr ? label.Data() : u"", label.Length());
  // The label is reloaded on every pass, and the IfChanged call avoids rewriting identical text.
  SetDlgItemTextIfChanged(dialog_, GetControlId(0), text.c_str());
  const bool fit = Fit()->GetValue() == 1;
  CheckDlgButton(dialog_, GetControlId(0), fit ? BST_CHECKED : BST_UNCHECKED);
  if (force != 0 || customChanged != 0) FillPaperList();
  CheckDlgButton(dialog_, GetControlId(2), Fit()->GetScaleToFit() != 0 ? BST_CHECKED : BST_UNCHECKED);
  // With fit off, the list shows the current paper; with fit on, it shows the target.
  const int16_t wanted = fit ? Fit()->GetTargetSize() : Fit()->GetPaperSize();
  // When the wanted paper is not in the list, the selection is cleared and the target is reset to
  // the current paper. For example, a target of 44 that no installed tray offers becomes the
  // current paper size.
  if (combo_.SelectByItemData(wanted) == 0) {
    combo_.SetCurSel(-1);
    Fit()->SetTargetSize(Fit()->GetPaperSize());
  }
}

void GFitToLetterWrapper::RefreshAvailability() {
  const int16_t availability = Fit()->GetAvailability();
  // Availability values outside 0 to 2 leave the controls exactly as they are.
  if (availability < 0 || availability > 2) return;
  if (availability == kHidden) {
    ApplyAvailability(kHidden);
    return;
  }
  // All rows are shown and enabled first, then narrowed one by one.
  ShowAll(1);
  EnableAll(1);
  const int16_t paper = Fit()->GetPaperSize();
  const bool largePaper = paper == 21 || paper == 22 || paper == 39 || paper == 44;
  // The check box stays enabled only at availability 0, and only when scaling from large paper is
  // not set for one of the listed paper ids. At availability 1 the rows are shown, but the box is
  // disabled.
  EnableControl(0, availability == 0 && !(Fit()->GetScaleFromLargePaper() != 0 && largePaper) ? 1 : 0);
  const int fit = Fit()->GetValue() == 1 ? 1 : 0;
  // The paper list and "Scale to Fit" follow the stored fit choice, so ticking the box enables
  // them only after it is read and availability is refreshed.
  EnableControl(1, fit);
  EnableControl(2, fit);
}

int GFitToLetterWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Other notifications from the paper list return 0 without reaching GWrapper::OnMessage.
  if (message == WM_COMMAND && LOWORD(wParam) == GetControlId(1)) {
    if (HIWORD(wParam) != CBN_SELCHANGE) return 0;
    // All three rows are read, so a selection change also stores both check boxes.
    ReadControlIntoFeature();
    return 1;
  }
  return GWrapper::OnMessage(message, wParam, lParam);
}

// ---- "% of &Normal Size" ----

GScalingAccessor::GScalingAccessor(GUISession* session) : GRangeFeatureAccessor(session, &kScaleChoice, &kScaleRange) {}

// Availability comes from the scaling rule key.
int16_t GScalingAccessor::GetAvailability() { return ReadValue(&GRuleKeys::kScaling.availability); }

int GScalingAccessor::HasChanged() {
  // The fit settings count as well, because they change the value the edit shows.
  for (int32_t id : {kScaleChoice, kTargetSizeChoice, kScalePageChoice, kFitToOtherSizeChoice}) {
    if (EffectsChanged(session_, id)) return 1;
  }
  return 0;
}

int GScalingAccessor::IsFitOn() { return ReadValue(&kFitToOtherSizeChoice) == 1 ? 1 : 0; }

int16_t GScalingAccessor::GetEffectiveScale() {
  // Without a session, or with "Scale to Fit" off, the scale is 100.
  if (session_ == nullptr || ReadValue(&kScalePageChoice) != 1) return 100;
  const int16_t orientation = ReadValue(&kOrientation);
  int32_t paperWidth = 0, paperHeight = 0, targetWidth = 0, targetHeight = 0;
  // Both papers are measured at the same orientation. If either has no usable medium, the scale is
  // 100.
  if (!PaperExtent(session_, ReadValue(&kPaperSize), orientation, &paperWidth, &paperHeight) ||
      !PaperExtent(session_, ReadValue(&kTargetSizeChoice), orientation, &targetWidth, &targetHeight))
    return 100;
  // The product is taken in 64 bits, and integer division truncates. For example, a 2000×3000
  // paper fitted to 1500×2000 gives height 66 and width 75, so the scale is 66.
  const int64_t heightPercent = static_cast<int64_t>(targetHeight) * 100 / paperHeight;
  const int64_t widthPercent = static_cast<int64_t>(targetWidth) * 100 / paperWidth;
  // The result is capped at 0x7FFF so it fits the int16_t return.
  return static_cast<int16_t>(std::min<int64_t>(std::min(heightPercent, widthPercent), 0x7FFF));
}

GScalingWrapper::GScalingWrapper(GScalingAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table),
      maximum_(accessor->GetMaximum()),
      minimum_(accessor->GetMinimum()),
      step_(accessor->GetStep()),
      page_(static_cast<int16_t>(accessor->GetStep() * 10)) {}

GScalingAccessor* GScalingWrapper::Scaling() const { return static_cast<GScalingAccessor*>(accessor_); }

void GScalingWrapper::OnAttach() {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  // The range comes from the accessor's minimum and maximum, read once at construction.
  info.nMin = minimum_;
  info.nMax = maximum_;
  info.nPage = static_cast<UINT>(page_);
  // The initial thumb position is the accessor's range value.
  info.nPos = Scaling()->GetRangeValue();
  SetScrollInfo(GetControl(2), SB_CTL, &info, TRUE);
}

void GScalingWrapper::SetControlFromFeature(int force) {
  if (force == 0 && Scaling()->HasChanged() == 0) return;
  // While fitting is on, the computed scale is shown instead of the stored one.
  const int value = Scaling()->IsFitOn() != 0 ? Scaling()->GetEffectiveScale() : Scaling()->GetValue();
  int64_t shown = -1;
  // The edit is rewritten only when it cannot be read as a number or differs from the value, so
  // matching text stays untouched.
  if (ReadDlgItemNumber(dialog_, GetControlId(0), kEditChars, &shown) == 0 || shown != value) {
    char digits[16];
    // The value is formatted as the unsigned decimal of its low 16 bits.
    std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(value) & 0xFFFFu);
    const RWWString text(digits);
    const std::u16string copy(text.Data(), text.Length());
    SetDlgItemTextW(dialog_, GetControlId(0), copy.c_str());
  }
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_POS;
  info.nPos = value;
  // The thumb is redrawn only at availability 0.
  SetScrollInfo(GetControl(2), SB_CTL, &info, Scaling()->GetAvailability() == 0 ? TRUE : FALSE);
}

void GScalingWrapper::Store(int value) {
  // Without the model's range the scale stays as it is.
  if (Scaling()->HasRange() == 0) return;
  // The value is clamped to the range captured at construction. For example, with a minimum of 25
  // and a maximum of 400, 500 is stored as 400.
  Scaling()->SetValue(static_cast<int16_t>(std::clamp(value, static_cast<int>(minimum_), static_cast<int>(maximum_))));
}

void GScalingWrapper::ReadControlIntoFeature() {
  HWND edit = GetControl(0);
  // A missing or disabled edit writes nothing.
  if (edit == nullptr || IsWindowEnabled(edit) == 0) return;
  int64_t value = 0;
  // Text that does not parse as a number writes nothing.
  if (ReadDlgItemNumber(dialog_, GetControlId(0), kEditChars, &value) == 0) return;
  // The value is capped before narrowing to int. For example, a typed 99999 becomes 32767, then
  // the maximum after clamping.
  Store(static_cast<int>(std::min<int64_t>(value, 0x7FFF)));
}

void GScalingWrapper::RefreshAvailability() {
  const int16_t availability = Scaling()->GetAvailability();
  // An enabled scale without a model range is shown disabled, since Store ignores writes then.
  ApplyAvailability(availability == kShownEnabled && Scaling()->HasRange() == 0 ? kShownDisabled : availability);
}

int GScalingWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == GetControlId(0)) {
    // Only leaving the edit commits the typed value; other edit notifications return 0.
    if (HIWORD(wParam) != EN_KILLFOCUS) return 0;
    ReadControlIntoFeature();
    // A forced repaint rewrites the edit with the value as stored, after clamping.
    Refresh(1);
    return 1;
  }
  if (message == WM_HSCROLL) {
    // Scroll messages from any other bar are ignored.
    if (reinterpret_cast<HWND>(lParam) != GetControl(2) || GetControl(2) == nullptr) return 0;
    // EM_SETSEL with a start of -1 removes the edit's text selection.
    SendDlgItemMessageW(dialog_, GetControlId(0), EM_SETSEL, static_cast<WPARAM>(-1), 0);
    // Line and page moves start from the stored value, not from the thumb.
    const int current = Scaling()->GetValue();
    // The thumb position is taken as a signed 16-bit value.
    const int thumb = static_cast<int16_t>(HIWORD(wParam));
    int value = current;
    switch (LOWORD(wParam)) {
      case SB_LINELEFT: value = current - step_; break;
      case SB_LINERIGHT: value = current + step_; break;
      case SB_PAGELEFT: value = current - page_; break;
      case SB_PAGERIGHT: value = current + page_; break;
      // For example, with a maximum of 400, a drop at 395 stores 400, while tracking at 395 stores
      // 395.
      case SB_THUMBPOSITION: value = thumb > kThumbEnd ? maximum_ : thumb; break;
      case SB_THUMBTRACK: value = thumb; break;
      // Other codes, such as SB_ENDSCROLL, return 0 without storing anything.
      default: return 0;
    }
    // Store clamps line and page moves that run past either end of the range.
    Store(value);
    Refresh(1);
    return 1;
  }
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Only notifications from this wrapper's own rows are handled; each one stores the edit's
    // value without a repaint.
    if (header == nullptr || !OwnsControl(static_cast<int16_t>(header->idFrom))) return 0;
    ReadControlIntoFeature();
    return 1;
  }
  return 0;
}

// ---- The banner ----

GBannerWrapper::GBannerWrapper(GFeatureAccessor* accessor, const GControlRow* table) : GWrapper(accessor, table) {}

int GBannerWrapper::OnMessage(UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_DRAWITEM) return 0;
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  // Only full redraws of row 0 are handled; other items and actions return 0.
  if (item == nullptr || static_cast<int>(item->CtlID) != GetControlId(0) || item->itemAction != ODA_DRAWENTIRE)
    return 0;
  // Drawing changes no setting: no rule pass follows.
  DrawControlBitmap(GetControl(0), kBitmap, kMask, 1, 2);
  // The handler returns 0 even after drawing.
  return 0;
}
