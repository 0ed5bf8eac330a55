/*
 * Implements the shared machinery of the setting rules on top of the UI session. Reads and writes
 * of the sheet settings go through the session's settings view, and result keys go through its
 * UI-state view. Prompts use the session's remembered answers and its undo of the update cycle.
 * RaiseValue, ClearValue and SetReason ignore any id below the first UI session key. Ask and
 * Refuse both go through Prompt, and then into UndoUpdateCycle: Ask on Cancel, Refuse always. The
 * paper and capability helpers read the device model and the settings together to answer tests
 * that several rules share.
 */
#include "ui/framework/GUIRule.h"

#include <algorithm>
#include <memory>

#include "model/GAccessoryStapling.h"
#include "model/GAttributeComposite.h"
#include "model/GCapabilities.h"
#include "model/GFeatureIds.h"
#include "model/GFinishingChoices.h"
#include "model/GFormToTrayDatabase.h"
#include "model/GMedia.h"
#include "model/GSettingQuery.h"
#include "model/GValueAttribute.h"
#include "model/MPersistentIterator.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "win32/User.h"

using namespace GFeatureIds;

namespace {


}  // namespace

GUIRule::~GUIRule() = default;

void GUIRule::Init() {}

int GUIRule::Reserved() { return 0; }

int GUIRule::IsUISessionKey(int32_t id) { return id >= kFirstUISessionKey ? 1 : 0; }

void GUIRule::RaiseValue(const int32_t* id, int16_t level) {
  if (session_ == nullptr || id == nullptr || IsUISessionKey(*id) == 0) return;
  GSettingsView view = session_->GetUIStateView();
  int current = 0;
  // A key is only ever raised. With current 1, level 2 writes 2, while level 0 or 1 returns early.
  // When the key is missing, GetInt fails and SetInt creates it with level.
  if (view.GetInt(id, &current) != 0 && level <= current) return;
  view.SetInt(id, level);
}

void GUIRule::ClearValue(const int32_t* id) {
  if (session_ == nullptr || id == nullptr || IsUISessionKey(*id) == 0) return;
  GSettingsView view = session_->GetUIStateView();
  // Writing 0 over a key that is already 0 logs nothing, because SetInt treats an equal value as
  // no change.
  view.SetInt(id, 0);
}

int GUIRule::IsFeatureLocked(const int32_t* featureId) {
  if (session_ == nullptr || featureId == nullptr) return 0;
  GSettingsView view = session_->GetSettingsView();
  GAttributeComposite* locked = view.FindComposite(&kLockedFeatures);
  if (locked == nullptr) return 0;
  // Each entry of the locked list is compared by value with the feature id. Entries that are not
  // value attributes are skipped, and the first match answers 1.
  std::unique_ptr<MPersistentIterator> it(locked->CreateIterator());
  while (it != nullptr && it->Advance() != 0) {
    auto* entry = dynamic_cast<GValueAttribute*>(it->Current());
    if (entry != nullptr && entry->GetValue() == *featureId) return 1;
  }
  return 0;
}

int GUIRule::ShowMessageBox(HWND owner, const RWWString& text, const RWWString& caption, int flags) {
  return UIMessageBox(owner, text, caption, flags);
}

int GUIRule::Changed(const std::list<int32_t>& changedIds, int32_t id) {
  return std::find(changedIds.begin(), changedIds.end(), id) != changedIds.end() ? 1 : 0;
}

int GUIRule::Watched(const std::list<int32_t>& changedIds, int force, std::initializer_list<int32_t> ids) {
  // Force makes every watched step run, whatever the changed-id list holds.
  if (force != 0) return 1;
  for (int32_t id : ids) {
    if (Changed(changedIds, id) != 0) return 1;
  }
  return 0;
}

int GUIRule::PaperSizeIsEnvelope(int paperId) { return GAccessoryStapling::IsEnvelope(paperId) ? 1 : 0; }

// ---- The sheet settings ----

int GUIRule::ReadInt(int32_t id, int fallback) const {
  if (session_ == nullptr) return fallback;
  // The value starts at fallback because GetInt leaves it untouched when the feature is missing.
  int value = fallback;
  session_->GetSettingsView().GetInt(&id, &value);
  return value;
}

int GUIRule::ReadPagesPerSheet() const { return ReadInt(GFeatureIds::kNUpChoice, 1); }

RWCString GUIRule::ReadText(int32_t id) const {
  RWCString text;
  if (session_ != nullptr) session_->GetSettingsView().GetNarrowString(&id, &text);
  return text;
}

int GUIRule::WriteInt(int32_t id, int16_t value) {
  return session_ != nullptr ? session_->GetSettingsView().SetInt(&id, value) : 0;
}

int GUIRule::WriteText(int32_t id, const RWCString& text) {
  return session_ != nullptr ? session_->GetSettingsView().SetNarrowString(&id, text) : 0;
}

int GUIRule::HasChanged(int32_t id) const {
  return session_ != nullptr ? session_->GetSettingsView().HasChanged(&id) : 0;
}

// ---- Keys ----

void GUIRule::ResetKeys(int32_t availabilityKey, int32_t reasonKey) {
  // After ResetKeys both keys exist and are 0. Later Publish calls can only raise the
  // availability, so the highest level published in a revalidation is the one that stays.
  SetReason(reasonKey, 0);
  ClearValue(&availabilityKey);
}

void GUIRule::SetReason(int32_t reasonKey, int16_t reason) {
  if (session_ == nullptr || IsUISessionKey(reasonKey) == 0) return;
  session_->GetUIStateView().SetInt(&reasonKey, reason);
}

void GUIRule::Publish(int32_t availabilityKey, int16_t level, int32_t reasonKey, int16_t reason) {
  RaiseValue(&availabilityKey, level);
  SetReason(reasonKey, reason);
}

// ---- Prompts ----

int GUIRule::Prompt(int textId, int style) {
  if (session_ == nullptr || session_->IsUnattended() != 0) return IDOK;
  // Rules that keep finding the same conflict (settings that were already
  // inconsistent, or a Cancel that brings the conflict back) would ask the
  // same question in every round of the revalidation: the first answer
  // stands for the rest of it.
  int answer = session_->FindRulePromptAnswer(textId);
  // The code below turns a 0 from the message box into IDOK, so an answer of 0 here is taken to
  // mean the question has not been asked yet.
  if (answer != 0) return answer;
  RWWString text;
  RWWString caption;
  // A message the string table lacks is never shown as an empty box; the
  // rule goes on as if it had been acknowledged.
  if (LoadUIString(textId, &text) == 0) {
    answer = IDOK;
  } else {
    LoadUIString(kConflictCaption, &caption);
    answer = ShowMessageBox(session_->GetUpdateContext(), text, caption, style);
    // A box that could not be shown (0) is no Cancel.
    if (answer == 0) answer = IDOK;
  }
  // A missing text is remembered too, so later rounds also skip the string-table look-up.
  session_->RememberRulePromptAnswer(textId, answer);
  return answer;
}

int GUIRule::Ask(int textId) {
  // Any answer but Cancel lets the rule go on, so IDOK from a missing text or from an unattended
  // session counts as a yes.
  if (Prompt(textId, kAskStyle) != kCancelAnswer) return 1;
  UndoUpdateCycle();
  return 0;
}

void GUIRule::Refuse(int textId) {
  Prompt(textId, kNoticeStyle);
  // The update cycle is taken back whatever the answer, since a notice offers no choice.
  UndoUpdateCycle();
}

void GUIRule::UndoUpdateCycle() {
  // The change log outside an update cycle still holds the last finished
  // cycle, which the user has long accepted: a forced revalidation (a page
  // opening or coming to the front) has no change of the user's to take
  // back.
  if (session_ == nullptr || session_->GetUpdateNesting() <= 0) return;
  session_->UndoChanges();
}

// ---- Paper ----

int GUIRule::MeasurePaper(int16_t paperId, double* shortSide, double* longSide) const {
  if (shortSide != nullptr) *shortSide = 0;
  if (longSide != nullptr) *longSide = 0;
  if (session_ == nullptr) return 0;
  GSettingsView settings = session_->GetSettingsView();
  // Only this local view moves into the resolution composite, where the x and y values are then
  // looked up.
  if (settings.Descend(&kResolution) == 0) return 0;
  int x = 0;
  int y = 0;
  settings.GetInt(&kXResolution, &x);
  settings.GetInt(&kYResolution, &y);
  // A damaged resolution measures nothing rather than dividing by zero.
  if (x <= 0 || y <= 0) return 0;
  const GSettingsView model = session_->GetModelView();
  // The medium is looked up at the smaller resolution, but each side is divided by its own axis.
  // For example, a size of 3300 by 2550 at x = y = 300 gives 11 and 8.5. These land as 8.5 in
  // shortSide and 11 in longSide, whatever the medium's orientation.
  const GMedia* medium = model.FindMediaForResolution(paperId, 0, static_cast<int16_t>(std::min(x, y)));
  if (medium == nullptr) return 0;
  const double width = static_cast<double>(medium->GetSize()->x) / x;
  const double height = static_cast<double>(medium->GetSize()->y) / y;
  if (shortSide != nullptr) *shortSide = std::min(width, height);
  if (longSide != nullptr) *longSide = std::max(width, height);
  return 1;
}

// ---- Shared tests ----

int GUIRule::TrueTypeBitmapsConflict() const {
  return GFinishingChoices::TrueTypeBitmapsConflict(ReadInt(GFeatureIds::kTTAsBitmapSetting), ModelCapabilities()) ? 1
                                                                                                                  : 0;
}

const GCapabilities* GUIRule::ModelCapabilities() const {
  if (session_ == nullptr) return nullptr;
  MPersistentObject* model = session_->GetModel();
  auto* set = dynamic_cast<GCapabilities*>(
      GSettingQuery::FindPath(model, {GFeatureIds::kPrinterCapabilityGroup, GFeatureIds::kPrinterCapabilities}));
  if (set == nullptr) set = dynamic_cast<GCapabilities*>(GSettingQuery::Find(model, GFeatureIds::kPrinterCapabilities));
  return set;
}

int GUIRule::HasModelCapability(uint32_t bit) const {
  const GCapabilities* set = ModelCapabilities();
  return set != nullptr ? set->Has(bit) : 0;
}

int16_t GUIRule::PrintedPaper(bool anyFit) const {
  const int fit = ReadInt(GFeatureIds::kFitToOtherSizeChoice);
  // With fit = 2, the target size is picked only when anyFit is set. With fit = 1 it is picked in
  // both cases, and with fit = 0 in neither.
  const bool target = anyFit ? fit != 0 : fit == 1;
  return static_cast<int16_t>(ReadInt(target ? GFeatureIds::kTargetSizeChoice : GFeatureIds::kPaperSize));
}

RWCString GUIRule::MediaTypeAsShown(int32_t mediaId) const {
  const RWCString type = ReadText(mediaId);
  GAttributeComposite* settings = session_ != nullptr ? session_->GetSettings() : nullptr;
  auto* forms = dynamic_cast<GFormToTrayDatabase*>(settings != nullptr ? settings->FindById(GFeatureIds::kFormToTrayDatabase)
                                                                        : nullptr);
  // Without a session, settings or form-to-tray database, the stored type is returned unchanged.
  // PrintedPaper(true) lets any non-zero fit choice count here.
  return forms != nullptr ? forms->TypeAsShown(type, PrintedPaper(true)) : type;
}
