/*
 * Holds the availability rules of the layout, PJL, retention, configuration and watermark
 * controls. Each rule clears or resets its UI-state keys in Init. In OnChange it publishes
 * availability 1 with a reason string id when its test fires. The layout rules share one walker
 * over a kEnd-terminated list of tests; the first test that fires supplies the reason. The
 * pages-per-sheet rule then also moves its group of controls on the finishing page. The PJL rules
 * compare the model's need for job commands, read once at construction, with the sheet's setting.
 */
#include "ui/framework/GPagesPerSheetRule.h"

#include "model/GFeatureIds.h"
#include "model/GOutputBinChoice.h"
#include "model/GSettingQuery.h"
#include "resources/ControlIds.h"
#include "resources/StringIds.h"
#include "ui/framework/GDialog.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

using namespace GFeatureIds;

namespace {

// Reasons.
constexpr int16_t kScaleNot100 = StringIds::kScaleNot100;
constexpr int16_t kPagesPerSheetNot1 = StringIds::kPagesPerSheetNot1;
constexpr int16_t kTrueTypeBitmaps = StringIds::kTrueTypeBitmapsOn;
constexpr int16_t kBookletOn = StringIds::kBookletOn;
constexpr int16_t kPrintDocumentOn = StringIds::kPrintDocumentOnOn;
constexpr int16_t kConfigurationDiscovered = StringIds::kConfigurationDiscovered;
constexpr int16_t kNoBidirectional = StringIds::kNoBidirectional;
constexpr int16_t kPageAsRaster = StringIds::kPageAsRasterOn;
constexpr int16_t kPjlJobCommandsOff = StringIds::kPjlJobCommandsOff;
constexpr int16_t kNoPermission = StringIds::kNoPermissionToSave;

constexpr int16_t kSendPageAsRaster = 3;
constexpr int16_t kDiscoveredConfiguration = 2;

using Link = GLayoutChainRule::Link;
// The order picks the reason shown. With scale 80 and booklet on, pages per sheet reports the
// scale, not the booklet.
constexpr Link kPagesPerSheetChain[] = {Link::kIfScaled, Link::kIfTrueTypeBitmaps, Link::kIfBooklet,
                                        Link::kIfOtherSize, Link::kEnd};
constexpr Link kScalingChain[] = {Link::kIfNUp, Link::kIfTrueTypeBitmaps, Link::kIfBooklet, Link::kIfOtherSize,
                                  Link::kEnd};
constexpr Link kPrintDocumentOnChain[] = {Link::kIfNUp, Link::kIfTrueTypeBitmaps, Link::kIfBooklet, Link::kIfScaled,
                                          Link::kEnd};

int16_t ReadModelShort(GUISession* session, int32_t id) {
  if (session == nullptr) return 0;
  int value = 0;
  session->GetModelView().GetInt(&id, &value);
  return static_cast<int16_t>(value);
}

}  // namespace

// ---- The layout chains ----

GLayoutChainRule::GLayoutChainRule(GUISession* session, GRuleKeyPair keys, const Link* chain)
    : GUIRule(session), keys_(keys), chain_(chain) {}

void GLayoutChainRule::Init() { ResetKeys(keys_.availability, keys_.reason); }

int16_t GLayoutChainRule::FirstReason() const {
  // Stops at kEnd or a null chain. When no link fires the answer is 0.
  for (const Link* link = chain_; link != nullptr && *link != kEnd; ++link) {
    switch (*link) {
      case kIfScaled:
        if (ReadInt(kScaleChoice) != 100) return kScaleNot100;
        break;
      case kIfTrueTypeBitmaps:
        if (TrueTypeBitmapsConflict() != 0) return kTrueTypeBitmaps;
        break;
      case kIfBooklet:
        if (ReadInt(kBookletPrintingChoice) != 0) return kBookletOn;
        break;
      case kIfOtherSize:
        if (ReadInt(kFitToOtherSizeChoice) == 1) return kPrintDocumentOn;
        break;
      case kIfNUp:
        if (ReadPagesPerSheet() != 1) return kPagesPerSheetNot1;
        break;
      case kEnd:
        break;
    }
  }
  return 0;
}

void GLayoutChainRule::OnChange(const std::list<int32_t>&, int) {
  const int16_t reason = FirstReason();
  // When no link fires nothing is published here.
  if (reason != 0) Publish(keys_.availability, 1, keys_.reason, reason);
}

GPagesPerSheetRule::GPagesPerSheetRule(GUISession* session, GDialog* finishingPage)
    : GLayoutChainRule(session, GRuleKeys::kPagesPerSheet, kPagesPerSheetChain), page_(finishingPage) {}

void GPagesPerSheetRule::OnChange(const std::list<int32_t>& changedIds, int force) {
  // The chain is published before the group is moved.
  GLayoutChainRule::OnChange(changedIds, force);
  LayOutGroup();
}

void GPagesPerSheetRule::LayOutGroup() {
  HWND dialog = page_ != nullptr ? page_->GetHwnd() : nullptr;
  if (dialog == nullptr) return;
  struct Move {
    int control;
    int anchor;
    int offset;
  };
  // Offsets are in dialog units: 18 below the staple check when a stapler is installed, otherwise
  // 12.
  const int firstOffset = ReadInt(kStaplerInstalled) == 1 ? 18 : 12;
  using namespace ControlIds;
  // Order matters: later rows anchor on controls moved by earlier rows. Page borders follow the
  // moved edit, and page order follows page borders.
  const Move moves[] = {{kPagesPerSheetEdit, kStapleCheck, firstOffset},
                        {kPagesPerSheetArrows, kPagesPerSheetEdit, 0},
                        {kPagesPerSheetTip, kPagesPerSheetEdit, 0},
                        {kPagesPerSheetLabel, kPagesPerSheetEdit, 1},
                        {kPageBordersCheck, kPagesPerSheetEdit, 16},
                        {kPageOrderLabel, kPageBordersCheck, 12},
                        {kPageOrderList, kPageOrderLabel, 10}};
  for (const Move& move : moves) {
    HWND control = GetDlgItem(dialog, move.control);
    HWND anchor = GetDlgItem(dialog, move.anchor);
    RECT controlRect{};
    RECT anchorRect{};
    // A control or anchor that is absent or has no rectangle is skipped; the rest still move.
    if (control == nullptr || anchor == nullptr || GetWindowRect(control, &controlRect) == FALSE ||
        GetWindowRect(anchor, &anchorRect) == FALSE) {
      continue;
    }
    POINT topLeft{controlRect.left, controlRect.top};
    POINT anchorTop{anchorRect.left, anchorRect.top};
    // GetWindowRect gives screen coordinates. Both points are made client-relative so the control
    // keeps its x and takes the anchor's top plus the offset.
    ScreenToClient(dialog, &topLeft);
    ScreenToClient(dialog, &anchorTop);
    RECT offset{0, move.offset, 0, 0};
    // Converts the dialog-unit offset to pixels for this dialog's font.
    MapDialogRect(dialog, &offset);
    // Keeps the control's size. FALSE leaves repainting to later.
    MoveWindow(control, topLeft.x, anchorTop.y + offset.top, controlRect.right - controlRect.left,
               controlRect.bottom - controlRect.top, FALSE);
  }
}

GScalingRule::GScalingRule(GUISession* session) : GLayoutChainRule(session, GRuleKeys::kScaling, kScalingChain) {}

GPrintDocumentOnRule::GPrintDocumentOnRule(GUISession* session)
    : GLayoutChainRule(session, GRuleKeys::kPrintDocumentOn, kPrintDocumentOnChain) {}

// ---- GTrueTypeAsBitmapsRule ----

void GTrueTypeAsBitmapsRule::Init() {
  ResetKeys(GRuleKeys::kTrueTypeAsBitmaps.availability, GRuleKeys::kTrueTypeAsBitmaps.reason);
}

void GTrueTypeAsBitmapsRule::OnChange(const std::list<int32_t>&, int) {
  int16_t reason = 0;
  // With model capability 0, only the rasterization choice is tested, and the scale and layout
  // tests are skipped. For example, scale 80 with capability 0 and rasterization 1 gives no
  // reason.
  if (HasModelCapability(0) != 0) {
    if (ReadInt(kRasterizationChoice) == kSendPageAsRaster) reason = kPageAsRaster;
  } else if (ReadInt(kScaleChoice) != 100) {
    reason = kScaleNot100;
  } else if (ReadPagesPerSheet() != 1) {
    reason = kPagesPerSheetNot1;
  } else if (ReadInt(kFitToOtherSizeChoice) == 1) {
    reason = kPrintDocumentOn;
  } else if (ReadInt(kBookletPrintingChoice) != 0) {
    reason = kBookletOn;
  }
  if (reason == 0) return;
  const GRuleKeyPair keys = GRuleKeys::kTrueTypeAsBitmaps;
  Publish(keys.availability, 1, keys.reason, reason);
  // When a reason applies, the preset setting is also written to 0.
  WriteInt(kPresetTTAsBitmapSetting, 0);
}

// ---- The PJL-dependent rules ----

GPJLDependentRule::GPJLDependentRule(GUISession* session, GRuleKeyPair keys)
    : GUIRule(session), keys_(keys), pjlJobCommandsNeeded_(ReadModelShort(session, kPJLJobCommandsNeeded)) {}

// Only the availability key is cleared; the reason key is left as it was.
void GPJLDependentRule::Init() { ClearValue(&keys_.availability); }

int GPJLDependentRule::PJLJobCommandsMissing() const {
  // Missing only when the model needs job commands and the sheet has them off (0).
  return pjlJobCommandsNeeded_ != 0 && ReadInt(kPjlJobCommands) == 0 ? 1 : 0;
}

void GPJLDependentRule::OnChange(const std::list<int32_t>&, int) {
  if (PJLJobCommandsMissing() != 0) Publish(keys_.availability, 1, keys_.reason, kPjlJobCommandsOff);
}

GZepRule::GZepRule(GUISession* session) : GPJLDependentRule(session, GRuleKeys::kZep) {}

void GZepRule::OnChange(const std::list<int32_t>& changedIds, int force) {
  GSettingsView resolution = session_->GetSettingsView();
  int x = 0;
  int y = 0;
  if (resolution.Descend(&kResolution) != 0) {
    resolution.GetInt(&kXResolution, &x);
    resolution.GetInt(&kYResolution, &y);
  }
  // If Descend fails, x and y stay 0 and this test does not fire. At 1200 by 1200 the availability
  // is raised to 1 whatever the PJL state; the base test may then add its reason.
  if (x == 1200 && y == 1200) RaiseValue(&keys_.availability, 1);
  GPJLDependentRule::OnChange(changedIds, force);
}

GSparetoneRule::GSparetoneRule(GUISession* session) : GPJLDependentRule(session, GRuleKeys::kSparetone) {}

GPJLRequiredRule::GPJLRequiredRule(GUISession* session) : GPJLDependentRule(session, GRuleKeys::kPJLRequired) {}

GPJLJobCommandsRule::GPJLJobCommandsRule(GUISession* session)
    : GPJLDependentRule(session, GRuleKeys::kPJLJobCommands) {}

void GPJLJobCommandsRule::OnChange(const std::list<int32_t>&, int) {
  const auto reason = static_cast<int16_t>(GOutputBinChoice::JobCommandsReason(
      ReadInt(kSparetone), ReadInt(kZepChoice), ReadInt(kJobRetentionModeChoice), ReadInt(kOutputBin)));
  if (reason == 0) return;
  // Job commands are forced on, and the control disabled, only when the model needs them. The
  // reason is set in either case.
  if (pjlJobCommandsNeeded_ != 0) {
    WriteInt(kPjlJobCommands, 1);
    RaiseValue(&keys_.availability, 1);
  }
  SetReason(keys_.reason, reason);
}

// ---- GJobRetentionRule ----

void GJobRetentionRule::OnChange(const std::list<int32_t>& changedIds, int force) {
  // Returns unless the disk or retention-availability settings are watched for this change or
  // force.
  if (Watched(changedIds, force, {kPrinterHardDisk, kJobRetentionAvailable}) == 0) return;
  const GSettingsView reference = session_->GetReferenceSettingsView();
  const int disk = ReadInt(kPrinterHardDisk);
  // With a disk, the reference's availability value is copied, and the mode choice is left alone.
  if (disk == 1) {
    int available = 0;
    if (reference.GetInt(&kJobRetentionAvailable, &available) != 0) {
      WriteInt(kJobRetentionAvailable, static_cast<int16_t>(available));
    }
    return;
  }
  int needsDisk = 0;
  reference.GetInt(&kJobRetentionNeedsDisk, &needsDisk);
  // A disk value other than 0 or 1 changes nothing.
  if (disk == 0 && needsDisk != 0) WriteInt(kJobRetentionModeChoice, 0);
}

// ---- GAutoConfigurationRule ----

void GAutoConfigurationRule::Init() {
  ResetKeys(GRuleKeys::kPaperHandlingOptions.availability, GRuleKeys::kPaperHandlingOptions.reason);
  ResetKeys(GRuleKeys::kAutomaticConfiguration.availability, GRuleKeys::kAutomaticConfiguration.reason);
}

void GAutoConfigurationRule::OnChange(const std::list<int32_t>&, int) {
  const int16_t state = session_->GetAutoConfigurationState();
  // State 2 only sets the paper-handling reason, without disabling. State 0 disables automatic
  // configuration. Other states publish nothing.
  if (state == kDiscoveredConfiguration) {
    SetReason(GRuleKeys::kPaperHandlingOptions.reason, kConfigurationDiscovered);
  } else if (state == 0) {
    const GRuleKeyPair keys = GRuleKeys::kAutomaticConfiguration;
    Publish(keys.availability, 1, keys.reason, kNoBidirectional);
  }
}

// ---- GWatermarkEditRule ----

void GWatermarkEditRule::Init() { ResetKeys(GRuleKeys::kWatermarkEdit.availability, GRuleKeys::kWatermarkEdit.reason); }

void GWatermarkEditRule::OnChange(const std::list<int32_t>&, int) {
  int32_t customKey = GRuleKeys::kCustomPaperSize.availability;
  int customLevel = 0;
  // If the UI state has no custom-paper availability key, nothing is published.
  if (session_->GetUIStateView().GetInt(&customKey, &customLevel) == 0) return;
  // Flag 8 or a nonzero custom-paper level disables watermark editing, but only while the sheet's
  // editable setting is 0.
  if ((session_->IsFlag8Set() != 0 || customLevel != 0) && ReadInt(kWatermarkEditable) == 0) {
    const GRuleKeyPair keys = GRuleKeys::kWatermarkEdit;
    Publish(keys.availability, 1, keys.reason, kNoPermission);
  }
}
