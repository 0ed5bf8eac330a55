/*
 * Maps the print quality settings to one of three presets (best, second, custom) through a table
 * of preset/live value pairs. GetValue compares the live settings with the model's best preset and
 * then its second, and falls back to custom. ApplyPreset copies a preset's values into the
 * settings, and SaveCustom copies the live values into the custom preset held in the settings.
 * Each pair takes part only when its condition holds, and compare-only pairs are left out whenever
 * values are copied.
 */
#include "ui/pages/GPrintQualityAccessor.h"

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "win32/Dialog.h"

namespace {

// When a pair of the preset table takes part.
enum class QualityPairWhen {
  kAlways,
  kHalftoneGroup,     // the model offers the halftone group
  kModelHoldsPreset,  // the model holds the preset value
  kCompareOnly,       // compared (not copied) when the model holds the preset value
  kEnhanced,          // the settings hold the enhanced resolution switch
};

// One row ties a value inside a preset to the live setting it stands for, with the condition under
// which the row is used.
struct QualityPresetPair {
  int32_t presetParent;  // the preset's section holding the value, 0 for none
  int32_t preset;
  int32_t live;
  QualityPairWhen when;
  // Used only when comparing, so that, for example, settings without an X resolution count as 600.
  int16_t missing;  // the live value when the settings lack it
};

using namespace GFeatureIds;

// Every positive kZepChoice value is folded to this before comparing.
constexpr int16_t kZepOn = 4;

// ApplyPreset and SaveCustom visit the rows in this order, one write per applying row.
const QualityPresetPair kQualityPairs[] = {
    {0, kPresetZepChoice, kZepChoice, QualityPairWhen::kAlways, 0},
    {0, kPresetKivChoice, kKivChoice, QualityPairWhen::kAlways, 1},
    {0, kPresetTTAsBitmapSetting, kTTAsBitmapSetting, QualityPairWhen::kAlways, 0},
    {0, kPresetPatternScalingChoice, kPatternScalingChoice, QualityPairWhen::kAlways, 1},
    {0, kPresetRasterizationChoice, kRasterizationChoice, QualityPairWhen::kAlways, 0},
    {0, kPresetEdgeToEdge, kEdgeToEdge, QualityPairWhen::kAlways, 0},
    {0, kPresetTextAsBlack, kTextAsBlack, QualityPairWhen::kAlways, 0},
    {kPresetResolution, kPresetXResolution, kXResolution, QualityPairWhen::kAlways, 600},
    {kPresetResolution, kPresetYResolution, kYResolution, QualityPairWhen::kAlways, 600},
    {kPresetResolution, kPresetBitsPerPixel, kBitsPerPixel, QualityPairWhen::kAlways, 1},
    {0, kPresetHalftoneMode, kQualitySetting582, QualityPairWhen::kHalftoneGroup, 1},
    {0, kPresetHalftoneFrequency, kQualitySetting583, QualityPairWhen::kHalftoneGroup, 1060},
    {0, kPresetHalftoneAngle, kQualitySetting584, QualityPairWhen::kHalftoneGroup, 450},
    {0, kPresetBackSidePrinting, kPrintOnBackSide, QualityPairWhen::kModelHoldsPreset, 0},
    {0, kPresetQualityChoice, kQualitySetting405, QualityPairWhen::kModelHoldsPreset, 0},
    {0, kPresetPclPrintQuality, kPclPrintQuality, QualityPairWhen::kModelHoldsPreset, 0},
    {0, kPresetCleaning, kCleaning, QualityPairWhen::kModelHoldsPreset, 0},
    {0, kPresetComparedQualitySetting, kComparedQualitySetting, QualityPairWhen::kCompareOnly, 0},
    {0, kPresetDitherChoice8Bit, kQualitySetting910, QualityPairWhen::kEnhanced, 0},
    {0, kPresetDitherChoice16Bit, kQualitySetting911, QualityPairWhen::kEnhanced, 0},
};

bool QualityPairApplies(GUISession* session, const QualityPresetPair& pair, bool copying) {
  switch (pair.when) {
    case QualityPairWhen::kAlways: return true;
    case QualityPairWhen::kHalftoneGroup: {
      int on = 0;
      // If the model lacks kPresetCondition, on stays 0 and the halftone rows drop out.
      session->GetModelView().GetInt(&kPresetCondition, &on);
      return on != 0;
    }
    case QualityPairWhen::kModelHoldsPreset: return session->GetModelView().Contains(&pair.preset) != 0;
    case QualityPairWhen::kCompareOnly: return !copying && session->GetModelView().Contains(&pair.preset) != 0;
    // Depends only on the settings, not on the row, so both dither rows rise or fall together.
    case QualityPairWhen::kEnhanced: return session->GetSettingsView().Contains(&kQualitySetting910) != 0;
  }
  return false;
}

// The view into a preset's section holding the pair's value.
GSettingsView QualityPresetHolder(GSettingsView preset, const QualityPresetPair& pair) {
  // The view arrives as a copy, so descending leaves the caller's view where it was. A missing
  // section gives an empty view, so the caller's GetInt fails and the row is skipped.
  if (pair.presetParent != 0 && preset.Descend(&pair.presetParent) == 0) return GSettingsView();
  return preset;
}

// A view into a preset: the model's best or second, or the custom one of
// the settings (writable). A view over nothing when it is missing.
GSettingsView QualityPreset(GUISession* session, int16_t preset) {
  // Only kCustom reads the settings. Any value other than kBest or kSecond selects the custom
  // section.
  GSettingsView view = preset == GPrintQualityAccessor::kCustom ? session->GetSettingsView() : session->GetModelView();
  const int32_t id = preset == GPrintQualityAccessor::kBest     ? kPrintQualityPresetBest
                     : preset == GPrintQualityAccessor::kSecond ? kPrintQualityPresetFast
                                                                : kPrintQualityPresetCustom;
  if (view.Descend(&id) == 0) return GSettingsView();
  return view;
}

int16_t NormalisedQualityValue(int32_t live, int value) {
  // For example, live 2 and preset 5 both become 4 and match, while 0 stays 0 and differs from
  // them.
  if (live == kZepChoice && value > 0) return kZepOn;
  return static_cast<int16_t>(value);
}

bool LiveEqualsPreset(GUISession* session, int16_t preset) {
  const GSettingsView values = QualityPreset(session, preset);
  // A missing preset never matches, so GetValue goes on to the next choice.
  if (values.GetComposite() == nullptr) return false;
  const GSettingsView settings = session->GetSettingsView();
  for (const QualityPresetPair& pair : kQualityPairs) {
    if (!QualityPairApplies(session, pair, false)) continue;
    int wanted = 0;
    // Values the preset lacks do not count against a match.
    if (QualityPresetHolder(values, pair).GetInt(&pair.preset, &wanted) == 0) continue;
    int live = pair.missing;
    if (settings.GetInt(&pair.live, &live) == 0) live = pair.missing;
    // A live edge-to-edge value of -1 matches any preset value.
    if (pair.live == kEdgeToEdge && live == -1) continue;
    if (NormalisedQualityValue(pair.live, live) != NormalisedQualityValue(pair.live, wanted)) return false;
  }
  return true;
}

}  // namespace

GPrintQualityAccessor::GPrintQualityAccessor(GUISession* session) : GFeatureAccessor(session) {
  // Read once here; later changes to the settings do not update it.
  if (session_ != nullptr) enhanced_ = session_->GetSettingsView().Contains(&kQualitySetting910) != 0 ? 1 : 0;
}

int16_t GPrintQualityAccessor::GetValue() {
  if (session_ == nullptr) return kCustom;
  // Best is tried first, so when both presets equal the settings, best is reported.
  if (LiveEqualsPreset(session_, kBest)) return kBest;
  if (LiveEqualsPreset(session_, kSecond)) return kSecond;
  return kCustom;
}

void GPrintQualityAccessor::ApplyPreset(int16_t preset) {
  if (session_ == nullptr) return;
  const GSettingsView values = QualityPreset(session_, preset);
  if (values.GetComposite() == nullptr) return;
  GSettingsView settings = session_->GetSettingsView();
  for (const QualityPresetPair& pair : kQualityPairs) {
    if (!QualityPairApplies(session_, pair, true)) continue;
    int value = 0;
    if (QualityPresetHolder(values, pair).GetInt(&pair.preset, &value) == 0) continue;
    // The preset value is narrowed to 16 bits before it is written.
    settings.SetInt(&pair.live, static_cast<int16_t>(value));
  }
}

void GPrintQualityAccessor::SaveCustom() {
  if (session_ == nullptr) return;
  // The custom preset lies inside the settings, so the writes below change the settings
  // themselves.
  const GSettingsView custom = QualityPreset(session_, kCustom);
  if (custom.GetComposite() == nullptr) return;
  const GSettingsView settings = session_->GetSettingsView();
  for (const QualityPresetPair& pair : kQualityPairs) {
    if (!QualityPairApplies(session_, pair, true)) continue;
    int live = 0;
    // Unlike the comparison, a setting that is absent is not replaced by the row's missing value;
    // nothing is written for it.
    if (settings.GetInt(&pair.live, &live) == 0) continue;
    GSettingsView holder = QualityPresetHolder(custom, pair);
    holder.SetInt(&pair.preset, static_cast<int16_t>(live));
  }
}

int GPrintQualityAccessor::HasChanged() {
  if (session_ == nullptr) return 0;
  const GSettingsView settings = session_->GetSettingsView();
  for (const QualityPresetPair& pair : kQualityPairs) {
    // Every row is checked, whatever its condition, so a change to a row that is currently left
    // out still counts.
    if (settings.HasChanged(&pair.live) != 0) return 1;
  }
  return 0;
}

int GPrintQualityAccessor::GetPreset2LabelId() {
  if (session_ == nullptr) return 0;
  int id = 0;
  // Stays 0 when the model has no second preset or that preset has no label.
  QualityPreset(session_, kSecond).GetInt(&kQualityPreset2Label, &id);
  return id;
}
