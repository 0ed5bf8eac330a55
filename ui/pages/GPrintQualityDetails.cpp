#include "ui/pages/GPrintQualityDetails.h"

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GSettingQuery.h"
#include "resources/ControlIds.h"
#include "resources/HelpIds.h"
#include "resources/StringIds.h"
#include "ui/framework/GFeatureTipAccessor.h"
#include "ui/framework/GFeatureTipWrapper.h"
#include "ui/framework/GModalDialog.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GPrintQualityWrapper.h"
#include "ui/pages/UIProvider.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

using namespace GFeatureIds;

namespace {

using namespace ControlIds;
using namespace HelpIds;

// Zep choice value written for "On"; the wrapper shows "On" only for exactly this value.
constexpr int16_t kDetailsZepOn = 4;
// Written as the Zep choice by SetResolutionWithVariant for indexes 4 and 5; the Zep wrapper shows
// it as "Off".
constexpr int16_t kDetailsZepUnsupported = -1;

// One row of kDetailsResolutions, indexed by resolution index; x is written as both X and Y
// resolution, and variant is written only when the settings carry variants.
struct DetailsResolutionEntry {
  int16_t x;
  int16_t bits;
  int16_t variant;
};
// By index: 600/2, 1200, 600/1, 300, 1200 variants 141, 180, 212.
constexpr DetailsResolutionEntry kDetailsResolutions[] = {{600, 2, 0},    {1200, 1, 0},   {600, 1, 0},  {300, 1, 0},
                                                          {1200, 1, 141}, {1200, 1, 180}, {1200, 1, 212}};

// Model value of id, or 0 when there is no session; value starts at 0, so it stays 0 when GetInt
// sets nothing.
int DetailsModelInt(GUISession* session, int32_t id) {
  int value = 0;
  if (session != nullptr) session->GetModelView().GetInt(&id, &value);
  return value;
}

// False without a session, so nothing counts as changed then.
bool DetailsChanged(GUISession* session, int32_t id) {
  return session != nullptr && session->GetSettingsView().HasChanged(&id) != 0;
}

// The live resolution section, or a view over nothing.
GSettingsView DetailsResolutionView(GUISession* session) {
  // Both failure cases return an empty view, so DetailsReadIn falls back to its default on every
  // read.
  if (session == nullptr) return GSettingsView();
  GSettingsView view = session->GetSettingsView();
  if (view.Descend(&kResolution) == 0) return GSettingsView();
  return view;
}

// The fallback is restored whenever GetInt reports failure, even if GetInt wrote to value first.
int DetailsReadIn(const GSettingsView& view, int32_t id, int fallback) {
  int value = fallback;
  if (view.GetInt(&id, &value) == 0) value = fallback;
  return value;
}

// BN_CLICKED is notification code 0, so this matches plain button clicks on check boxes and
// radios.
bool IsDetailsClick(UINT message, WPARAM wParam) { return message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED; }

void CheckDetailsRow(HWND dialog, int id, bool checked) {
  CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool IsDetailsRowChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

}  // namespace

// ---- Resolution ----

GResolutionAccessor::GResolutionAccessor(GUISession* session) : GFeatureAccessor(session) {
  // Decided once per accessor: variants apply only when the live settings contain
  // kQualitySetting910; later changes to that are not seen.
  if (session_ != nullptr) withVariants_ = session_->GetSettingsView().Contains(&kQualitySetting910) != 0 ? 1 : 0;
}

// Maps a resolution to its index; bits are ignored at 1200 dpi and anything unmatched gives 2.
// Example: 1200, 1200, 1, 180 gives 5 with variants but 1 without; 600, 600, 2 gives 0; 300, 300,
// 2 gives 2.
int16_t GResolutionAccessor::ClassifyResolution(int x, int y, int bits, int variant, int withVariants) {
  if (x == 300 && y == 300 && bits == 1) return 3;
  if (x == 600 && y == 600) return bits == 2 ? 0 : bits == 1 ? 2 : 2;
  if (x == 1200 && y == 1200) {
    if (withVariants == 0 || variant == 0) return 1;
    if (variant == 141) return 4;
    if (variant == 180) return 5;
    if (variant == 212) return 6;
    return 2;
  }
  return 2;
}

// Missing values fall back to 600, 600, 1 and variant 0, which classify as index 2.
int16_t GResolutionAccessor::GetValue() {
  const GSettingsView view = DetailsResolutionView(session_);
  return ClassifyResolution(DetailsReadIn(view, kXResolution, 600), DetailsReadIn(view, kYResolution, 600),
                            DetailsReadIn(view, kBitsPerPixel, 1), DetailsReadIn(view, kQualitySetting911, 0),
                            withVariants_);
}

// The variant counts as a change only when this accessor uses variants.
int GResolutionAccessor::HasChanged() {
  if (DetailsChanged(session_, kXResolution) || DetailsChanged(session_, kYResolution) ||
      DetailsChanged(session_, kBitsPerPixel)) {
    return 1;
  }
  return withVariants_ != 0 && DetailsChanged(session_, kQualitySetting911) ? 1 : 0;
}

// Square resolutions only: x goes to both X and Y.
void GResolutionAccessor::Write(int16_t x, int16_t bits, int16_t variant) {
  GSettingsView view = DetailsResolutionView(session_);
  view.SetInt(&kXResolution, x);
  view.SetInt(&kYResolution, x);
  view.SetInt(&kBitsPerPixel, bits);
  if (withVariants_ != 0) view.SetInt(&kQualitySetting911, variant);
}

// Plain path for settings without variants: any index other than 0, 1 or 3, including 4 to 6, is
// written as entry 2 (600 dpi, 1 bit).
void GResolutionAccessor::SetResolution(int16_t index) {
  if (session_ == nullptr) return;
  const int16_t known = index == 0 || index == 1 || index == 3 ? index : 2;
  Write(kDetailsResolutions[known].x, kDetailsResolutions[known].bits, 0);
  // Only 1200 dpi touches Zep here, turning it off; other choices leave the Zep choice as it was.
  if (index == 1) session_->GetSettingsView().SetInt(&kZepChoice, 0);
}

// Out-of-range indexes fall back to entry 2, but the Zep choice below is decided from the raw
// index, so index 9 writes 600 dpi with Zep on.
void GResolutionAccessor::SetResolutionWithVariant(int16_t index) {
  if (session_ == nullptr) return;
  const int16_t known = index >= 0 && index <= 6 ? index : 2;
  Write(kDetailsResolutions[known].x, kDetailsResolutions[known].bits, kDetailsResolutions[known].variant);
  // Unlike SetResolution, the Zep choice is always written: 0 for 1 and 6, -1 for 4 and 5, and on
  // (4) for the rest.
  int16_t zep = kDetailsZepOn;
  if (index == 1 || index == 6) zep = 0;
  if (index == 4 || index == 5) zep = kDetailsZepUnsupported;
  session_->GetSettingsView().SetInt(&kZepChoice, zep);
}

// Empty without a session; entries are classified with fallbacks of 0, so an entry lacking a value
// classifies as 2 and the result can hold the same index more than once.
std::vector<int16_t> GResolutionAccessor::ListResolutions() {
  std::vector<int16_t> indexes;
  if (session_ == nullptr) return indexes;
  GAttributeComposite* list = session_->GetModelView().FindComposite(&kResolutionList);
  GSettingQuery::ForEachChild(list, [&](MPersistentObject* entry) {
    const GSettingsView view(entry);
    indexes.push_back(ClassifyResolution(DetailsReadIn(view, kXResolution, 0), DetailsReadIn(view, kYResolution, 0),
                                         DetailsReadIn(view, kBitsPerPixel, 0),
                                         DetailsReadIn(view, kQualitySetting911, 0), withVariants_));
    return true;
  });
  return indexes;
}

GResolutionWrapper::GResolutionWrapper(GResolutionAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

// The combo box must be bound to row 1's control before SetControlFromFeature can fill it.
void GResolutionWrapper::OnAttach() {
  list_.Attach(dialog_, static_cast<int16_t>(GetControlId(1)));
  SetControlFromFeature(1);
}

// Ignores force and rebuilds the whole list each time from the model's resolution list, so the
// list follows model changes.
void GResolutionWrapper::SetControlFromFeature(int) {
  if (Resolution() == nullptr || dialog_ == nullptr) return;
  list_.ResetContent();
  for (int16_t index : Resolution()->ListResolutions()) {
    RWWString label;
    // Indexes without a loadable label are left out of the list.
    if (LoadUIString(ResolutionNameId(index), &label) == 0) continue;
    if (list_.SelectByItemData(index) != 0) continue;  // listed already
    list_.AddStringWithData(label, index);
  }
  // Selects the live resolution's index.
  list_.SelectByItemData(Resolution()->GetValue());
}

void GResolutionWrapper::ReadControlIntoFeature() {
  // With nothing selected no setting is written.
  if (Resolution() == nullptr || list_.GetCurSel() < 0) return;
  const auto index = static_cast<int16_t>(list_.GetSelectedItemData());
  // The write path must match how the accessor classifies, so variant indexes 4 to 6 only survive
  // when the settings use variants.
  if (Resolution()->HasVariants() != 0) {
    Resolution()->SetResolutionWithVariant(index);
  } else {
    Resolution()->SetResolution(index);
  }
}

// Resolution has no availability rule; it is always shown and enabled.
void GResolutionWrapper::RefreshAvailability() { ApplyAvailability(kShownEnabled); }

int GResolutionWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  // Only a selection change in the list's own control is handled; everything else passes on
  // unconsumed.
  if (message != WM_COMMAND || LOWORD(wParam) != GetControlId(1) || HIWORD(wParam) != CBN_SELCHANGE) return 0;
  ReadControlIntoFeature();
  return 1;
}

// ---- Zep ----

GZepAccessor::GZepAccessor(GUISession* session) : GKeyedFeatureAccessor(session, &kZepChoice) {}

// Availability comes from the Zep rule's availability key.
int16_t GZepAccessor::GetAvailability() { return ReadValue(&GRuleKeys::kZep.availability); }

// Resolution changes count too, because the displayed state depends on whether the resolution is
// 1200 dpi.
int GZepAccessor::HasChanged() {
  return DetailsChanged(session_, kZepChoice) || DetailsChanged(session_, kXResolution) ||
                 DetailsChanged(session_, kYResolution) || DetailsChanged(session_, kBitsPerPixel)
             ? 1
             : 0;
}

// Classifies without variants, so every 1200 dpi setting yields 1 here regardless of variant.
int16_t GZepAccessor::GetResolutionIndex() const {
  const GSettingsView view = DetailsResolutionView(session_);
  return GResolutionAccessor::ClassifyResolution(DetailsReadIn(view, kXResolution, 600),
                                                 DetailsReadIn(view, kYResolution, 600),
                                                 DetailsReadIn(view, kBitsPerPixel, 1), 0, 0);
}

GZepWrapper::GZepWrapper(GZepAccessor* accessor, const GControlRow* table) : GWrapper(accessor, table) {}

void GZepWrapper::SetControlFromFeature(int force) {
  auto* zep = static_cast<GZepAccessor*>(accessor_);
  if (zep == nullptr || dialog_ == nullptr || (force == 0 && zep->HasChanged() == 0)) return;
  // "On" is shown only for choice 4 at a resolution other than 1200 dpi; at 1200 dpi, or for 0 or
  // -1, "Off" is shown.
  const bool on = zep->GetValue() == kDetailsZepOn && zep->GetResolutionIndex() != 1;
  CheckDetailsRow(dialog_, GetControlId(0), on);
  CheckDetailsRow(dialog_, GetControlId(1), !on);
}

void GZepWrapper::ReadControlIntoFeature() {
  auto* zep = static_cast<GZepAccessor*>(accessor_);
  // Writes only 4 or 0, never -1.
  if (zep != nullptr && dialog_ != nullptr) zep->SetValue(IsDetailsRowChecked(dialog_, GetControlId(0)) ? kDetailsZepOn : 0);
}

void GZepWrapper::RefreshAvailability() {
  if (accessor_ != nullptr) ApplyAvailability(accessor_->GetAvailability());
}

int GZepWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  // Accepts clicks on any control this wrapper owns; other messages and controls pass on.
  if (!IsDetailsClick(message, wParam) || OwnsControl(static_cast<int16_t>(LOWORD(wParam))) == 0) return 0;
  // "On" and "Off" act as radios.
  CheckDetailsRow(dialog_, GetControlId(0), LOWORD(wParam) == GetControlId(0));
  CheckDetailsRow(dialog_, GetControlId(1), LOWORD(wParam) == GetControlId(1));
  ReadControlIntoFeature();
  return 1;
}

// ---- Kiv ----

GKivAccessor::GKivAccessor(GUISession* session) : GKeyedFeatureAccessor(session, &kKivChoice) {}

// Hidden unless the model's kKivOption is nonzero.
int16_t GKivAccessor::GetAvailability() { return DetailsModelInt(session_, kKivOption) != 0 ? GWrapper::kShownEnabled : GWrapper::kHidden; }

GKivWrapper::GKivWrapper(GKivAccessor* accessor, const GControlRow* table) : GWrapper(accessor, table) {}

void GKivWrapper::SetControlFromFeature(int force) {
  auto* kiv = static_cast<GKivAccessor*>(accessor_);
  if (kiv == nullptr || dialog_ == nullptr || (force == 0 && kiv->HasChanged() == 0)) return;
  // The first box is checked only for value 1; any other value checks the second.
  CheckDetailsRow(dialog_, GetControlId(0), kiv->GetValue() == 1);
  CheckDetailsRow(dialog_, GetControlId(1), kiv->GetValue() != 1);
}

void GKivWrapper::ReadControlIntoFeature() {
  auto* kiv = static_cast<GKivAccessor*>(accessor_);
  if (kiv != nullptr && dialog_ != nullptr) kiv->SetValue(IsDetailsRowChecked(dialog_, GetControlId(0)) ? 1 : 0);
}

void GKivWrapper::RefreshAvailability() {
  if (accessor_ != nullptr) ApplyAvailability(accessor_->GetAvailability());
}

int GKivWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  const int id = LOWORD(wParam);
  // The group row (row 2) is not one of the two boxes, so clicks on it are ignored.
  if (!IsDetailsClick(message, wParam) || (id != GetControlId(0) && id != GetControlId(1))) return 0;
  CheckDetailsRow(dialog_, GetControlId(0), id == GetControlId(0));
  CheckDetailsRow(dialog_, GetControlId(1), id == GetControlId(1));
  ReadControlIntoFeature();
  return 1;
}

// ---- Rendering mode ----

GRenderingModeAccessor::GRenderingModeAccessor(GUISession* session)
    : GKeyedFeatureAccessor(session, &kRasterizationChoice) {}

// Nonzero model kRenderingModeOption offers the rendering mode group.
int GRenderingModeAccessor::IsOffered() const { return DetailsModelInt(session_, kRenderingModeOption) != 0 ? 1 : 0; }

GRenderingModeWrapper::GRenderingModeWrapper(GRenderingModeAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

void GRenderingModeWrapper::SetControlFromFeature(int force) {
  auto* mode = static_cast<GRenderingModeAccessor*>(accessor_);
  if (mode == nullptr || dialog_ == nullptr || (force == 0 && mode->HasChanged() == 0)) return;
  // When not offered, all five rows are hidden, but the radios are still set below so their state
  // matches the setting.
  if (mode->IsOffered() == 0) {
    for (int16_t row = 0; row < 5; ++row) ShowControl(row, 0);
  }
  int16_t value = mode->GetValue();
  // Rows 1 to 4 stand for values 0 to 3; out-of-range values select the last radio (page as
  // raster).
  if (value < 0 || value > 3) value = 3;
  for (int16_t radio = 0; radio < 4; ++radio) CheckDetailsRow(dialog_, GetControlId(static_cast<int16_t>(radio + 1)), radio == value);
}

void GRenderingModeWrapper::ReadControlIntoFeature() {
  auto* mode = static_cast<GRenderingModeAccessor*>(accessor_);
  if (mode == nullptr || dialog_ == nullptr) return;
  // Only rows 1 to 3 are tested; when none is checked the value is 3, so page as raster is the
  // default.
  int16_t value = 3;
  for (int16_t radio = 0; radio < 3; ++radio) {
    if (IsDetailsRowChecked(dialog_, GetControlId(static_cast<int16_t>(radio + 1)))) {
      value = radio;
      break;
    }
  }
  mode->SetValue(value);
}

void GRenderingModeWrapper::RefreshAvailability() {
  auto* mode = static_cast<GRenderingModeAccessor*>(accessor_);
  if (mode == nullptr) return;
  ApplyAvailability(mode->IsOffered() != 0 ? kShownEnabled : kHidden);
}

int GRenderingModeWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  const int id = LOWORD(wParam);
  // Row 0 is the group label and is not a radio.
  if (!IsDetailsClick(message, wParam) || id == GetControlId(0) || OwnsControl(static_cast<int16_t>(id)) == 0) return 0;
  // Checks only the clicked radio, making the four rows behave as one radio group.
  for (int16_t row = 1; row < 5; ++row) CheckDetailsRow(dialog_, GetControlId(row), GetControlId(row) == id);
  ReadControlIntoFeature();
  return 1;
}

// ---- Halftone ----

GHalftoneAccessor::GHalftoneAccessor(GUISession* session) : GFeatureAccessor(session) {}

// Nonzero model kPresetCondition means the halftone group exists.
int GHalftoneAccessor::Exists() const { return DetailsModelInt(session_, kPresetCondition) != 0 ? 1 : 0; }

int16_t GHalftoneAccessor::GetAvailability() { return Exists() != 0 ? GWrapper::kShownEnabled : GWrapper::kHidden; }

int GHalftoneAccessor::HasChanged() {
  // Without the group, nothing counts as changed, so forced refreshes are the only ones that run.
  if (Exists() == 0) return 0;
  return DetailsChanged(session_, kQualitySetting582) || DetailsChanged(session_, kQualitySetting583) ||
                 DetailsChanged(session_, kQualitySetting584)
             ? 1
             : 0;
}

int16_t GHalftoneAccessor::GetMode() const { return ReadValue(&kQualitySetting582); }
int16_t GHalftoneAccessor::GetFrequency() const { return ReadValue(&kQualitySetting583); }
int16_t GHalftoneAccessor::GetAngle() const { return ReadValue(&kQualitySetting584); }

void GHalftoneAccessor::SetMode(int16_t mode) {
  if (session_ != nullptr) session_->GetSettingsView().SetInt(&kQualitySetting582, mode);
}

namespace {
// Clamps value into the model's range; bounds start at 0, so without a session the result is 0.
// Upper bound first, then lower: range 10..200 turns 250 into 200 and 5 into 10.
int16_t ClampToDetailsRange(GUISession* session, int32_t rangeId, int value) {
  int16_t low = 0;
  int16_t high = 0;
  if (session != nullptr) {
    const GSettingsView model = session->GetModelView();
    model.GetRangeMinimum(&rangeId, &low);
    model.GetRangeMaximum(&rangeId, &high);
  }
  if (value > high) value = high;
  if (value < low) value = low;
  return static_cast<int16_t>(value);
}
// The range's step when step is true, otherwise its value; 0 without a session.
int16_t DetailsRangeMember(GUISession* session, int32_t rangeId, bool step) {
  int16_t value = 0;
  if (session != nullptr) {
    const GSettingsView model = session->GetModelView();
    if (step) {
      model.GetRangeStep(&rangeId, &value);
    } else {
      model.GetRangeValue(&rangeId, &value);
    }
  }
  return value;
}
}  // namespace

void GHalftoneAccessor::SetFrequency(int value) {
  if (session_ != nullptr) {
    // Value is clamped to the frequency range before being stored.
    session_->GetSettingsView().SetInt(&kQualitySetting583, ClampToDetailsRange(session_, kHalftoneFrequencyRange, value));
  }
}

void GHalftoneAccessor::SetAngle(int value) {
  if (session_ != nullptr) {
    session_->GetSettingsView().SetInt(&kQualitySetting584, ClampToDetailsRange(session_, kHalftoneAngleRange, value));
  }
}

// Stores each range's value for frequency and angle; the mode is left as it is.
void GHalftoneAccessor::Reset() {
  if (session_ == nullptr) return;
  GSettingsView settings = session_->GetSettingsView();
  settings.SetInt(&kQualitySetting583, DetailsRangeMember(session_, kHalftoneFrequencyRange, false));
  settings.SetInt(&kQualitySetting584, DetailsRangeMember(session_, kHalftoneAngleRange, false));
}

int16_t GHalftoneAccessor::FrequencyStep() const { return DetailsRangeMember(session_, kHalftoneFrequencyRange, true); }
int16_t GHalftoneAccessor::AngleStep() const { return DetailsRangeMember(session_, kHalftoneAngleRange, true); }

// Steps are read from the model once here and reused by every arrow click.
GHalftoneWrapper::GHalftoneWrapper(GHalftoneAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table),
      frequencyStep_(accessor != nullptr ? accessor->FrequencyStep() : 0),
      angleStep_(accessor != nullptr ? accessor->AngleStep() : 0) {}

// Validation pass first: only digits and points are allowed, and a point only in the last two
// positions. Examples: "85.5" gives 855, "60" gives 600, ".5" gives 5, "1.25" and "8a" give -1.
int GHalftoneWrapper::ParseTenths(const RWWString& text) {
  const size_t length = text.Length();
  if (length == 0) return -1;
  const WCHAR* chars = text.Data();
  size_t digits = 0;
  for (size_t i = 0; i < length; ++i) {
    if (chars[i] >= u'0' && chars[i] <= u'9') {
      ++digits;
      continue;
    }
    // The point may stand last or second to last only.
    if (chars[i] != u'.' || i + 2 < length) return -1;
  }
  // Empty text and text of points alone give -1.
  if (digits == 0) return -1;
  // The number of the first five characters, in tenths.
  int whole = 0;
  int tenths = 0;
  bool afterPoint = false;
  // Six digits "123456" pass validation, yet only "12345" is read, giving 123450.
  for (size_t i = 0; i < length && i < 5; ++i) {
    if (chars[i] == u'.') {
      afterPoint = true;
    } else if (afterPoint) {
      // The digit after the point becomes the tenths.
      tenths = chars[i] - u'0';
    } else {
      whole = whole * 10 + (chars[i] - u'0');
    }
  }
  return whole * 10 + tenths;
}

RWWString GHalftoneWrapper::FormatTenths(int value) {
  // Zero and negative values all format as "0.0".
  if (value <= 0) return RWWString("0.0");
  // Three places for the tens, the point and one tenths digit. Example: 855 gives tens 85, so the
  // text is " 85.5".
  char text[6] = {' ', ' ', ' ', '.', '0', 0};
  const int tens = value / 10;
  if (tens >= 100) text[0] = static_cast<char>('0' + (tens / 100) % 10);
  if (tens >= 10) text[1] = static_cast<char>('0' + (tens / 10) % 10);
  if (tens >= 1) text[2] = static_cast<char>('0' + tens % 10);
  text[4] = static_cast<char>('0' + value % 10);
  return RWWString(text);
}

int GHalftoneWrapper::ReadTenths(int16_t row) const {
  WCHAR buffer[10] = {};
  // Reads at most nine characters, the tenth slot keeping the terminator; text that does not parse
  // gives -1.
  GetDlgItemTextW(dialog_, GetControlId(row), buffer, 10);
  return ParseTenths(RWWString(buffer));
}

// Forced so the controls are filled even when nothing reports a change yet.
void GHalftoneWrapper::OnAttach() { SetControlFromFeature(1); }

void GHalftoneWrapper::SetControlFromFeature(int force) {
  if (Halftone() == nullptr || dialog_ == nullptr || (force == 0 && Halftone()->HasChanged() == 0)) return;
  if (Halftone()->Exists() == 0) {
    // All nine rows are hidden when the model has no halftone group.
    for (int16_t row = 0; row < 9; ++row) ShowControl(row, 0);
    return;
  }
  const bool printer = Halftone()->GetMode() == 1;
  CheckDetailsRow(dialog_, GetControlId(0), printer);
  CheckDetailsRow(dialog_, GetControlId(1), !printer);
  // Rows 2 to 7 (frequency and angle labels, edits and arrows) are enabled only in custom mode.
  for (int16_t row = 2; row < 8; ++row) EnableControl(row, printer ? 0 : 1);
  // Text is rewritten only when it does not parse to the stored value, so user text like "60"
  // stays while the value is 600.
  if (ReadTenths(3) != Halftone()->GetFrequency()) {
    SetDlgItemTextIfChanged(dialog_, GetControlId(3), FormatTenths(Halftone()->GetFrequency()).Data());
  }
  if (ReadTenths(6) != Halftone()->GetAngle()) {
    SetDlgItemTextIfChanged(dialog_, GetControlId(6), FormatTenths(Halftone()->GetAngle()).Data());
  }
}

void GHalftoneWrapper::ReadControlIntoFeature() {
  if (Halftone() == nullptr || dialog_ == nullptr || Halftone()->Exists() == 0) return;
  // Choosing the printer's mode resets frequency and angle to the model's values and refreshes the
  // edits first, so the reads below pick up those values rather than the old custom ones.
  if (IsDetailsRowChecked(dialog_, GetControlId(0))) {
    Halftone()->SetMode(1);
    Halftone()->Reset();
    SetControlFromFeature(1);
  } else {
    Halftone()->SetMode(0);
  }
  // Unparsable text returns -1 and leaves the stored value alone; valid values are clamped by the
  // setters.
  const int frequency = ReadTenths(3);
  if (frequency != -1) Halftone()->SetFrequency(frequency);
  const int angle = ReadTenths(6);
  if (angle != -1) Halftone()->SetAngle(angle);
}

void GHalftoneWrapper::RefreshAvailability() {
  if (Halftone() != nullptr) ApplyAvailability(Halftone()->GetAvailability());
}

void GHalftoneWrapper::StepFrequency(bool up) {
  // Commits typed text first so the step is applied to what the user sees. With a stored 600 and a
  // step of 10, up gives 610, shown as " 61.0".
  ReadControlIntoFeature();
  Halftone()->SetFrequency(Halftone()->GetFrequency() + (up ? frequencyStep_ : -frequencyStep_));
  SetControlFromFeature(1);
}

void GHalftoneWrapper::StepAngle(bool up) {
  ReadControlIntoFeature();
  Halftone()->SetAngle(Halftone()->GetAngle() + (up ? angleStep_ : -angleStep_));
  SetControlFromFeature(1);
}

int GHalftoneWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (Halftone() == nullptr || dialog_ == nullptr) return 0;
  // Row 4 holds the frequency arrows; a negative delta steps up.
  if (const NMUPDOWN* change = UpDownChange(message, lParam, 4)) {
    StepFrequency(change->iDelta < 0);
    return 1;
  }
  // Row 7 holds the angle arrows.
  if (const NMUPDOWN* change = UpDownChange(message, lParam, 7)) {
    StepAngle(change->iDelta < 0);
    return 1;
  }
  // Clears the selection in both edits and returns 0 so the scroll message is still handled
  // elsewhere.
  if (message == WM_VSCROLL) {
    SendMessageW(GetControl(3), EM_SETSEL, 0, 0);
    SendMessageW(GetControl(6), EM_SETSEL, 0, 0);
    return 0;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  const bool radio = id == GetControlId(0) || id == GetControlId(1);
  const bool edit = id == GetControlId(3) || id == GetControlId(6);
  if (!radio && !edit) return 0;
  // Radios report code 0 (BN_CLICKED); edits are committed only when they lose focus, not on each
  // keystroke.
  if (code != 0 && code != EN_KILLFOCUS) return 0;
  // Makes the two mode boxes exclusive on a click.
  if (radio && code == 0) {
    CheckDetailsRow(dialog_, GetControlId(0), id == GetControlId(0));
    CheckDetailsRow(dialog_, GetControlId(1), id == GetControlId(1));
  }
  ReadControlIntoFeature();
  // Forced refresh reformats the edits, since the stored values may have been clamped.
  SetControlFromFeature(1);
  return 1;
}

// ---- Check boxes ----

GQualityCheckWrapper::GQualityCheckWrapper(GKeyedFeatureAccessor* accessor, const GControlRow* table, int16_t checkRow)
    : GWrapper(accessor, table), checkRow_(checkRow) {}

void GQualityCheckWrapper::SetControlFromFeature(int force) {
  auto* keyed = static_cast<GKeyedFeatureAccessor*>(accessor_);
  // Checked only when the setting is exactly 1.
  if (keyed == nullptr || dialog_ == nullptr || (force == 0 && keyed->HasChanged() == 0)) return;
  CheckDetailsRow(dialog_, GetControlId(checkRow_), keyed->GetValue() == 1);
}

void GQualityCheckWrapper::ReadControlIntoFeature() {
  auto* keyed = static_cast<GKeyedFeatureAccessor*>(accessor_);
  if (keyed != nullptr && dialog_ != nullptr) keyed->SetValue(IsDetailsRowChecked(dialog_, GetControlId(checkRow_)) ? 1 : 0);
}

// These boxes have no availability rule and are always shown and enabled.
void GQualityCheckWrapper::RefreshAvailability() { ApplyAvailability(kShownEnabled); }

GTextAsBlackWrapper::GTextAsBlackWrapper(GUISession* session, const GControlRow* table)
    : GQualityCheckWrapper(new GKeyedFeatureAccessor(session, &kTextAsBlack), table) {}

GPatternScalingWrapper::GPatternScalingWrapper(GUISession* session, const GControlRow* table)
    : GQualityCheckWrapper(new GKeyedFeatureAccessor(session, &kPatternScalingChoice), table) {}

// Row 0 is the font settings label, so the box is row 1.
GTTAsBitmapWrapper::GTTAsBitmapWrapper(GUISession* session, const GControlRow* table)
    : GQualityCheckWrapper(new GKeyedFeatureAccessor(session, &kTTAsBitmapSetting), table, 1) {}

void GTTAsBitmapWrapper::SetControlFromFeature(int force) {
  if (accessor_ == nullptr || dialog_ == nullptr) return;
  // Without the model's kTTBitmapOption both rows are hidden; the check state is still refreshed
  // below.
  if (DetailsModelInt(accessor_->GetSession(), kTTBitmapOption) == 0) {
    ShowControl(0, 0);
    ShowControl(1, 0);
  }
  GQualityCheckWrapper::SetControlFromFeature(force);
}

void GTTAsBitmapWrapper::RefreshAvailability() {
  if (accessor_ == nullptr) return;
  // The TrueType rule decides availability, but a model without the option always hides the group.
  int16_t availability = accessor_->ReadValue(&GRuleKeys::kTrueTypeAsBitmaps.availability);
  if (DetailsModelInt(accessor_->GetSession(), kTTBitmapOption) == 0) availability = kHidden;
  ApplyAvailability(availability);
}

// ---- The dialog ----

void AddPrintQualityDetailsWrappers(GModalDialog& dialog, GUISession* session) {
  // Each table ends with a {0, 0} row, and its row order is the row numbering each wrapper uses in
  // GetControlId, ShowControl and EnableControl.
  static const GControlRow kText[] = {{kQualityPresetText, -1}, {0, 0}};
  static const GControlRow kTrueType[] = {{kFontSettingsLabel, -1},
                                          {kTrueTypeAsBitmapsCheck, kTrueTypeAsBitmapsHelp},
                                          {0, 0}};
  static const GControlRow kTextAsBlack[] = {{kTextAsBlackCheck, kTextAsBlackHelp}, {0, 0}};
  static const GControlRow kHalftone[] = {{kHalftonePrinterCheck, kHalftonePrinterHelp},
                                          {kHalftoneCustomCheck, kHalftoneCustomHelp},
                                          {kHalftoneFrequencyLabel, kHalftoneFrequencyHelp},
                                          {kHalftoneFrequencyEdit, kHalftoneFrequencyHelp},
                                          {kHalftoneFrequencyArrows, kHalftoneFrequencyHelp},
                                          {kHalftoneAngleLabel, kHalftoneAngleHelp},
                                          {kHalftoneAngleEdit, kHalftoneAngleHelp},
                                          {kHalftoneAngleArrows, kHalftoneAngleHelp},
                                          {kHalftoneLabel, -1},
                                          {0, 0}};
  static const GControlRow kTrueTypeTip[] = {{kTrueTypeAsBitmapsTip, -1}, {0, 0}};
  static const GControlRow kKiv[] = {{kKivCheck, kKivHelp},
                                     {kMoreMemoryCheck, kMoreMemoryHelp},
                                     {kComplexGraphicsLabel, -1},
                                     {0, 0}};
  static const GControlRow kRendering[] = {{kRenderingModeLabel, -1},
                                           {kRenderAutomaticCheck, kRenderAutomaticHelp},
                                           {kRenderVectorCheck, kRenderVectorHelp},
                                           {kRenderRasterCheck, kRenderRasterHelp},
                                           {kRenderPageAsRasterCheck, kRenderPageAsRasterHelp},
                                           {0, 0}};
  static const GControlRow kPatterns[] = {{kScalePatternsCheck, kScalePatternsHelp}, {0, 0}};
  static const GControlRow kResolutionRows[] = {{kResolutionLabel, kResolutionHelp},
                                                {kResolutionChoiceList, kResolutionHelp},
                                                {0, 0}};
  static const GControlRow kZep[] = {{kZepOnCheck, kZepOnHelp}, {kZepOffCheck, kZepOffHelp}, {kZepLabel, -1}, {0, 0}};
  static const GControlRow kZepTip[] = {{ControlIds::kZepTip, -1}, {0, 0}};
  // The preset text wrapper gets its own GPrintQualityAccessor over the same session as the
  // others.
  dialog.AddWrapper(new GPrintQualityTextWrapper(new GPrintQualityAccessor(session), kText));
  dialog.AddWrapper(new GTTAsBitmapWrapper(session, kTrueType));
  dialog.AddWrapper(new GTextAsBlackWrapper(session, kTextAsBlack));
  dialog.AddWrapper(new GHalftoneWrapper(new GHalftoneAccessor(session), kHalftone));
  // The tip follows the TrueType rule's availability and shows its reason.
  dialog.AddWrapper(new GFeatureTipWrapper(new GFeatureTipAccessor(session, &GRuleKeys::kTrueTypeAsBitmaps.availability,
                                                                   &GRuleKeys::kTrueTypeAsBitmaps.reason),
                                           kTrueTypeTip, 0));
  dialog.AddWrapper(new GKivWrapper(new GKivAccessor(session), kKiv));
  dialog.AddWrapper(new GRenderingModeWrapper(new GRenderingModeAccessor(session), kRendering));
  dialog.AddWrapper(new GPatternScalingWrapper(session, kPatterns));
  dialog.AddWrapper(new GResolutionWrapper(new GResolutionAccessor(session), kResolutionRows));
  dialog.AddWrapper(new GZepWrapper(new GZepAccessor(session), kZep));
  // The Zep tip follows the Zep rule's availability and shows its reason.
  dialog.AddWrapper(new GFeatureTipWrapper(
      new GFeatureTipAccessor(session, &GRuleKeys::kZep.availability, &GRuleKeys::kZep.reason), kZepTip, 0));
}
