/*
 * Implements four setting rules of a UI session: duplex, booklet, stapling and output bin. Each
 * OnChange reads the current settings, may rewrite dependent settings (after Ask for the changes
 * it watches), and then publishes an availability level and a reason string id under its key pair
 * in GRuleKeys, which Init resets. Level 2 is raised when the hardware setting rules the feature
 * out, level 1 when the current settings hold it back. The duplex and staple rules run defaults
 * and prompts only for watched changes or force, but run their holding tests on every pass.
 * Stapling and bin checks share accessory knowledge through GAccessoryStapling and size papers
 * with MeasurePaper.
 */
#include "ui/framework/GDuplexRule.h"

#include <algorithm>
#include <initializer_list>

#include "model/GAccessoryStapling.h"
#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GFinishingChoices.h"
#include "model/GMedia.h"
#include "model/GOutputBinChoice.h"
#include "model/GSettingQuery.h"
#include "model/GValueAttribute.h"
#include "resources/StringIds.h"
#include "rw/RWWString.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"

using namespace GFeatureIds;

namespace {

// Messages and reasons.
constexpr int kDuplexTypeAsk = StringIds::kDuplexTypeAsk;
constexpr int kDuplexSizeAsk = StringIds::kDuplexSizeAsk;
constexpr int kDuplexSizeReason = StringIds::kDuplexSizeReason;
constexpr int kDuplexTypeReason = StringIds::kDuplexTypeReason;
constexpr int kBookletOn = StringIds::kBookletOn;
constexpr int kLetterOrA4Only = StringIds::kLetterOrA4Only;
constexpr int kStapleSizeAsk = StringIds::kStapleSizeAsk;
constexpr int kStapleTypeAsk = StringIds::kStapleTypeAsk;
constexpr int kBinSizeAsk = StringIds::kBinSizeAsk;
constexpr int kBinTypeAsk = StringIds::kBinTypeAsk;
constexpr int kStapleTypeReason = StringIds::kStapleTypeReason;
constexpr int kStapleOrientationAsk = StringIds::kStapleOrientationAsk;
constexpr int kPjlJobCommandsOff = StringIds::kPjlJobCommandsOff;
constexpr int kStapler20Note = StringIds::kStapler20Note;
constexpr int kStapler50Note = StringIds::kStapler50Note;
constexpr int kDefaultQuickSetName = StringIds::kDefaultQuickSetName;

// Output accessories.
constexpr const char* kStapler20 = GAccessoryStapling::kStapler20;
constexpr const char* kStapler50 = GAccessoryStapling::kStapler50;
constexpr const char* kBookletMaker = GAccessoryStapling::kBookletMaker;
constexpr const char* kPlainStacker = "2500SHEET OUTPUT TRAY";

constexpr int16_t kNoStaple = 7;
constexpr int16_t kOneStaple = 1;
constexpr int16_t kAngledStaple = 2;

// Membership test over a brace list, e.g. In(21, {1, 6, 17, 21}) is true.
bool In(int value, std::initializer_list<int> values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// Exact, case-sensitive comparison against each name; an empty text matches none of them.
bool IsOneOf(const RWCString& text, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (text == RWCString(name)) return true;
  }
  return false;
}

bool RefusedForDuplex(const RWCString& media) { return GFinishingChoices::RefusesTwoSided(media); }
bool RefusedForFinishing(const RWCString& media) { return GFinishingChoices::RefusesFinishing(media); }
bool IsBuiltInBin(int bin) { return GOutputBinChoice::IsBuiltIn(bin); }

// The UI string is loaded wide and converted to multibyte so it can be compared with RWCString
// settings.
RWCString UIText(int id) {
  RWWString text;
  LoadUIString(id, &text);
  return text.ToMultibyte();
}

}  // namespace

// ---- GDuplexRule ----

void GDuplexRule::Init() { ResetKeys(GRuleKeys::kDuplex.availability, GRuleKeys::kDuplex.reason); }

// Decides in a fixed order, the first match winning: envelopes are refused, the first id list is
// accepted and the second refused before the host is asked, and only an answer of 2 from QueryHost
// lets the paper reach the source and size tests.
int GDuplexRule::PaperCanBeDuplexed(int16_t paperId, int16_t source) {
  if (PaperSizeIsEnvelope(paperId) != 0) return 0;
  if (In(paperId, {1, 6, 17, 21, 22, 23, 27, 39, 40})) return 1;
  if (In(paperId, {41, 42, 43, 44})) return 0;
  if (session_->QueryHost(paperId) != 2) return 0;
  if (source == 3) return 1;
  if (source == 20 && ReadText(kOptionalPaperSources) == RWCString("K5202")) return 1;
  double shortSide = 0;
  double longSide = 0;
  if (MeasurePaper(paperId, &shortSide, &longSide) == 0) return 0;
  // The measured sides decide last: 5.5 by 8.5 passes (5.5 >= 5.0, 8.5 >= 7.5), 4 by 6 fails, and
  // a paper that cannot be measured fails.
  return shortSide >= 5.0 && longSide >= 7.5 ? 1 : 0;
}

void GDuplexRule::OnChange(const std::list<int32_t>& changedIds, int force) {
  const GRuleKeyPair keys = GRuleKeys::kDuplex;
  int16_t reason = 0;
  // Without a duplex unit the control is raised to level 2 and the reason stays 0.
  if (ReadInt(kDuplexUnit) == 0) {
    RaiseValue(&keys.availability, 2);
  } else {
    // The user is asked only about a change this rule watches; whether the
    // paper holds two-sided printing back is decided on every pass, so that
    // an unrelated change leaves the control greyed.
    if (Watched(changedIds, force, {kDuplex, kPaperSize, kInputBin, kFitToOtherSizeChoice, kTargetSizeChoice}) != 0 &&
        ReadInt(kDuplex) != 0 && PaperCanBeDuplexed(PrintedPaper(true), static_cast<int16_t>(ReadInt(kInputBin))) == 0 &&
        Ask(kDuplexSizeAsk) != 0) {
      // Only a confirmed prompt turns duplex off; a declined one leaves it on, and the size test
      // below still holds the control back.
      WriteInt(kDuplex, 0);
    }
    // Recomputed after the possible write, and independent of kDuplex, so the control is held back
    // even while duplex is already off.
    const bool sizeHolds = PaperCanBeDuplexed(PrintedPaper(true), static_cast<int16_t>(ReadInt(kInputBin))) == 0;
    if (sizeHolds) {
      RaiseValue(&keys.availability, 1);
      reason = kDuplexSizeReason;
    } else {
      // The media type is weighed only when the size allows duplexing, so a size reason takes
      // precedence over a type reason.
      if (Watched(changedIds, force, {kDuplex, kMediaType}) != 0 && ReadInt(kDuplex) != 0 &&
          RefusedForDuplex(MediaTypeAsShown(kMediaType)) && Ask(kDuplexTypeAsk) != 0) {
        WriteInt(kDuplex, 0);
      }
      if (RefusedForDuplex(MediaTypeAsShown(kMediaType))) {
        RaiseValue(&keys.availability, 1);
        reason = kDuplexTypeReason;
      }
    }
  }
  // Runs on every path, so a pass with no reason replaces the previous reason with 0.
  SetReason(keys.reason, reason);
}

// ---- GBookletRule ----

void GBookletRule::Init() { ResetKeys(GRuleKeys::kBooklet.availability, GRuleKeys::kBooklet.reason); }

void GBookletRule::TurnBookletOff() {
  if (ReadInt(kBookletPrintingChoice) == 0) return;
  WriteInt(kBookletPrintingChoice, 0);
  // Turning booklet off also sets a nonzero duplex to 2; when booklet is already off nothing is
  // written.
  if (ReadInt(kDuplex) != 0) WriteInt(kDuplex, 2);
}

void GBookletRule::OnChange(const std::list<int32_t>&, int) {
  const GRuleKeyPair keys = GRuleKeys::kBooklet;
  // Booklet needs a duplex unit value of exactly 1; any other value raises level 2, turns booklet
  // off and returns before the sheet-order write.
  if (ReadInt(kDuplexUnit) != 1) {
    RaiseValue(&keys.availability, 2);
    TurnBookletOff();
    return;
  }
  const RWCString accessory = ReadText(kAccessoryOutputBins);
  // The reasons are the ones validation takes a DEVMODE's booklet back for.
  GFinishingChoices::BookletAsked asked;
  asked.duplex = ReadInt(kDuplex);
  asked.scale = ReadInt(kScaleChoice);
  asked.accessory = accessory;
  asked.staplerChoice = ReadInt(kStaplerChoice);
  asked.pagesPerSheet = ReadPagesPerSheet();
  asked.trueTypeBitmapsConflict = TrueTypeBitmapsConflict() != 0;
  asked.fitToOtherSize = ReadInt(kFitToOtherSizeChoice);
  asked.paperSize = ReadInt(kPaperSize);
  // A nonzero result is a string id naming why the gathered settings rule booklet out; it becomes
  // this rule's reason.
  const auto reason = static_cast<int16_t>(GFinishingChoices::BookletReason(asked));
  if (reason != 0) {
    RaiseValue(&keys.availability, 1);
    TurnBookletOff();
    SetReason(keys.reason, reason);
  } else {
    ClearValue(&keys.availability);
  }
  // Written on every pass that reaches here: 1 only when the booklet maker is the accessory and
  // its bin is the output bin.
  const bool bookletBin = accessory == RWCString(kBookletMaker) && ReadInt(kOutputBin) == GRuleBins::kBookletMaker;
  WriteInt(kBookletSheetOrder, bookletBin ? 1 : 0);
}

// ---- GStapleRule ----

void GStapleRule::Init() { ResetKeys(GRuleKeys::kStaple.availability, GRuleKeys::kStaple.reason); }

// Reads through the session's settings view, so it needs no rule instance. The paper is the target
// size when fit-to-other-size is 1, else the paper size; legal never allows a diagonal staple.
int GStapleRule::DiagonalStapleAllowed(GUISession* session) {
  if (session == nullptr) return 0;
  GSettingsView settings = session->GetSettingsView();
  // The value starts at 0, so a setting that GetInt does not write reads as 0.
  auto read = [&](int32_t id) {
    int value = 0;
    settings.GetInt(&id, &value);
    return value;
  };
  const int paper = read(read(kFitToOtherSizeChoice) == 1 ? kTargetSizeChoice : kPaperSize);
  if (paper == GRulePapers::kLegal) return 0;
  int orientation = read(kOrientation);
  const int nup = read(kNUpChoice);
  // 2-up and 6-up turn the page: 0 becomes 90 and any other angle becomes 0. Example: letter at 90
  // with 2-up becomes 0 and returns 1.
  if (nup == 2 || nup == 6) orientation = orientation == 0 ? 90 : 0;
  const bool letterLike = paper == GRulePapers::kLetter || paper == GRulePapers::kA4;
  // At 0 only letter and A4 allow it; at 90 or 270 only other papers do; any other angle allows
  // none.
  if (orientation == 0) return letterLike ? 1 : 0;
  if (orientation == 90 || orientation == 270) return letterLike ? 0 : 1;
  return 0;
}

int GStapleRule::AccessoryStaples(const RWCString& accessory, int16_t paperId) {
  // The rule's MeasurePaper is handed over as the measuring callback, and the bool result becomes
  // 1 or 0.
  return GAccessoryStapling::StaplesPaper(accessory, paperId,
                                          [this](int16_t paper, double* shortSide, double* longSide) {
                                            return MeasurePaper(paper, shortSide, longSide) != 0;
                                          })
             ? 1
             : 0;
}

void GStapleRule::ApplyDefaultStapling(const RWCString& accessory) {
  int16_t stapling = kNoStaple;
  // With the 50-sheet stapler, no staple becomes one staple, and an angled staple falls back to
  // one staple when the diagonal test refuses it. With any other accessory stapling is set to
  // none.
  if (accessory == RWCString(kStapler50)) {
    if (ReadInt(kStapling) == kNoStaple) WriteInt(kStapling, kOneStaple);
    if (DiagonalStapleAllowed(session_) == 0 && ReadInt(kStapling) == kAngledStaple) WriteInt(kStapling, kOneStaple);
    stapling = kOneStaple;
  } else {
    WriteInt(kStapling, kNoStaple);
  }
  // The default quick set follows the accessory: one staple with the 50-sheet stapler, none
  // otherwise.
  AlignDefaultQuickSet(stapling);
}

void GStapleRule::AlignDefaultQuickSet(int16_t stapling) {
  // Only a pool the session already holds: this rule never loads it.
  int loaded = 0;
  GAttributeComposite* pool = session_->GetQuickSetPool(nullptr, &loaded);
  if (pool == nullptr) return;
  // The default quick set is recognised by its localized name, so the name is loaded from the UI
  // strings.
  const RWCString defaultName = UIText(kDefaultQuickSetName);
  GSettingQuery::ForEachChild(pool, [&](MPersistentObject* child) {
    RWCString name;
    auto* set = dynamic_cast<GAttributeComposite*>(child);
    if (set == nullptr || !GSettingQuery::TextAt(set, kModelEntryName, &name) || name != defaultName) return true;
    auto* value = dynamic_cast<GValueAttribute*>(GSettingQuery::Find(set, kStapling));
    // Written only when it differs from the stapling chosen for the accessory.
    if (value != nullptr && value->GetValue() != stapling) value->SetValue(stapling);
    return false;
  });
}

void GStapleRule::BinFollowsStapling(const std::list<int32_t>& changedIds, const RWCString& accessory) {
  const int16_t staplingBin = accessory == RWCString(kBookletMaker) ? GRuleBins::kBookletMaker : GRuleBins::kStapling;
  const int bin = ReadInt(kOutputBin);
  const bool stapling = ReadInt(kStaplerChoice) == 1;
  // A user change of the bin steers the stapler choice: stapling stops for any bin but the
  // stapling bin, and choosing the ordinary stapling bin turns stapling on. Otherwise the choice
  // steers the bin, and without stapling the stapling bin falls back to the top bin.
  if (Changed(changedIds, kOutputBin) != 0) {
    if (stapling && bin != staplingBin) WriteInt(kStaplerChoice, 0);
    if (!stapling && bin == GRuleBins::kStapling) WriteInt(kStaplerChoice, 1);
  } else if (stapling) {
    WriteInt(kOutputBin, staplingBin);
  } else if (bin == GRuleBins::kStapling) {
    WriteInt(kOutputBin, GRuleBins::kTopBin);
  }
}

void GStapleRule::OrientationWarning(const std::list<int32_t>& changedIds, const RWCString& accessory) {
  if (Watched(changedIds, 0, {kDuplex, kStaplerChoice, kPaperSize, kStapling}) == 0) return;
  const int duplex = ReadInt(kDuplex);
  // Only the 50-sheet stapler, with duplex on, the stapler chosen and a stapling value of 3 to 6,
  // can prompt.
  if (accessory != RWCString(kStapler50) || duplex == 0 || ReadInt(kStaplerChoice) != 1 ||
      !In(ReadInt(kStapling), {3, 4, 5, 6})) {
    return;
  }
  const int16_t resolution = session_->GetUniformResolution();
  // A non-positive resolution gives no limit and no prompt.
  if (resolution <= 0) return;
  const GMedia* medium = session_->GetModelView().FindMediaForResolution(
      static_cast<int16_t>(ReadInt(kPaperSize)), static_cast<int16_t>(ReadInt(kOrientation)), resolution);
  // Without a medium there is nothing to compare.
  if (medium == nullptr || medium->GetSize() == nullptr) return;
  // The limit is 11.7 inches in pixels; counted in 32 bits so that a large
  // or mixed resolution (0x7FFF) cannot wrap it.
  const int32_t limit = static_cast<int32_t>(resolution / 100) * 1170;
  // Example at 600: limit = 6 * 1170 = 7020, so 5100 by 6600 is small. Duplex 1 prompts for a
  // small medium, duplex 2 for a larger one.
  const bool small = medium->GetSize()->x < limit && medium->GetSize()->y < limit;
  if ((duplex == 2 && !small) || (duplex == 1 && small)) Ask(kStapleOrientationAsk);
}

int GStapleRule::SizeTestFails(const RWCString& accessory, bool ask) {
  // Tests the paper again after the prompt, so the second test sees whatever the prompt left in
  // the settings. Only if the paper still cannot be stapled is the stapler choice cleared and 1
  // returned.
  if (ReadInt(kStaplerChoice) != 1) return 0;
  if (AccessoryStaples(accessory, PrintedPaper(true)) != 0) return 0;
  if (ask) Ask(kStapleSizeAsk);
  if (AccessoryStaples(accessory, PrintedPaper(true)) != 0) return 0;
  WriteInt(kStaplerChoice, 0);
  return 1;
}

int GStapleRule::TypeTestFails(int32_t mediaId, bool ask) {
  // The prompt needs the stapler to be chosen, but a refusing media type clears the choice and
  // returns 1 either way.
  if (ask && ReadInt(kStaplerChoice) == 1 && RefusedForFinishing(MediaTypeAsShown(mediaId))) Ask(kStapleTypeAsk);
  if (!RefusedForFinishing(MediaTypeAsShown(mediaId))) return 0;
  WriteInt(kStaplerChoice, 0);
  return 1;
}

int GStapleRule::TypeTestFails(bool ask) {
  // Both media ids are tested with no short circuit, so each can prompt and either can turn
  // stapling off.
  const int first = TypeTestFails(kMediaType, ask);
  const int rest = TypeTestFails(kMediaTypeRest, ask);
  return first != 0 || rest != 0 ? 1 : 0;
}

void GStapleRule::OnChange(const std::list<int32_t>& changedIds, int force) {
  const GRuleKeyPair keys = GRuleKeys::kStaple;
  const RWCString accessory = ReadText(kAccessoryOutputBins);
  // Without one of the three stapling accessories, the installed flag and stapling are reset only
  // when the stapler was installed. The control is raised to level 2, the stapler choice is
  // cleared and a stapling bin falls back to the top bin.
  if (!IsOneOf(accessory, {kStapler20, kStapler50, kBookletMaker})) {
    if (ReadInt(kStaplerInstalled) != 0) {
      WriteInt(kStaplerInstalled, 0);
      WriteInt(kStapling, kNoStaple);
    }
    RaiseValue(&keys.availability, 2);
    WriteInt(kStaplerChoice, 0);
    if (ReadInt(kOutputBin) == GRuleBins::kStapling) WriteInt(kOutputBin, GRuleBins::kTopBin);
    return;
  }
  if (ReadInt(kStaplerInstalled) != 1) WriteInt(kStaplerInstalled, 1);
  // The defaults, the bin and the prompts follow the changes this rule
  // watches; the tests that grey the control run on every pass, so that an
  // unrelated change does not bring it back.
  const bool watched =
      Watched(changedIds, force,
              {kStaplerInstalled, kStaplerChoice, kMediaType, kMediaTypeRest, kPaperSize, kFitToOtherSizeChoice,
               kOutputBin, kDuplex, kAccessoryOutputBins, kBookletPrintingChoice, kStapling, kOrientation,
               kTargetSizeChoice, kBookletTargetSize, kModelEntryName}) != 0;
  if (watched) {
    ApplyDefaultStapling(accessory);
    BinFollowsStapling(changedIds, accessory);
    OrientationWarning(changedIds, accessory);
  }

  int16_t reason = 0;
  // Reasons go in priority order: booklet printing with a stapler, then paper size, then media
  // type. A reason found earlier skips the later tests, which prompt only on a watched pass but
  // can clear stapling on any pass.
  if (IsOneOf(accessory, {kStapler50, kStapler20}) && ReadInt(kBookletPrintingChoice) != 0) {
    reason = kBookletOn;
  } else if (SizeTestFails(accessory, watched) != 0) {
    reason = kLetterOrA4Only;
  } else if (TypeTestFails(watched) != 0) {
    reason = kStapleTypeReason;
  }
  if (reason != 0) {
    // Level 1 and the reason are published together, and the return skips the PJL write and the
    // notes below.
    Publish(keys.availability, 1, keys.reason, reason);
    return;
  }
  const bool stapling = ReadInt(kStaplerChoice) == 1;
  if (accessory == RWCString(kBookletMaker)) {
    // With the booklet maker, the custom PJL commands are overwritten on every pass that reaches
    // here, matching the stapler choice.
    WriteText(kCustomPJLCommands, RWCString(stapling ? "@PJL SET OUTBINPROCESS =0 \r\n" : "@PJL SET OUTBINPROCESS =1 \r\n"));
  }
  // The notes keep the control enabled and show its tip.
  if (stapling && accessory == RWCString(kStapler20)) {
    SetReason(keys.reason, kStapler20Note);
  } else if (stapling && accessory == RWCString(kStapler50)) {
    SetReason(keys.reason, kStapler50Note);
  } else {
    ClearValue(&keys.availability);
    SetReason(keys.reason, 0);
  }
}

// ---- GOutputBinRule ----

GOutputBinRule::GOutputBinRule(GUISession* session) : GUIRule(session) {
  if (session == nullptr) return;
  // Read once from the model; without a session the member keeps its initial value.
  int needed = 0;
  session->GetModelView().GetInt(&kPJLJobCommandsNeeded, &needed);
  pjlJobCommandsNeeded_ = static_cast<int16_t>(needed);
}

void GOutputBinRule::Init() { ResetKeys(GRuleKeys::kOutputBin.availability, GRuleKeys::kOutputBin.reason); }

GOutputBinChoice::BinAsked GOutputBinRule::Asked() const {
  GOutputBinChoice::BinAsked asked;
  // Gathered fresh from the settings on each call, so a test after a prompt sees the values the
  // prompt left.
  asked.bin = ReadInt(kOutputBin);
  asked.accessory = ReadText(kAccessoryOutputBins);
  // Custom papers named as the Asian sizes count as those sizes.
  asked.paper = GAccessoryStapling::SizeForBins(PrintedPaper(true),
                                                GSettingQuery::Find(session_->GetSettings(), kCustomPaperList), &UIText);
  asked.mediaType = MediaTypeAsShown(kMediaType);
  // Job commands count as off only when the model needs them and the setting is 0.
  asked.pjlJobCommandsOff = pjlJobCommandsNeeded_ != 0 && ReadInt(kPjlJobCommands) == 0;
  return asked;
}

GAccessoryStapling::PaperMeasure GOutputBinRule::Measure() const {
  // The lambda captures this, so the measure must not outlive the rule.
  return [this](int16_t id, double* shortSide, double* longSide) { return MeasurePaper(id, shortSide, longSide) != 0; };
}

int GOutputBinRule::PaperFitsAccessoryBin(int16_t paperId, const RWCString& accessory) {
  // Custom papers named as the Asian sizes count as those sizes.
  paperId = GAccessoryStapling::SizeForBins(paperId, GSettingQuery::Find(session_->GetSettings(), kCustomPaperList), &UIText);
  // 1 when the accessory's bins take the mapped paper under the rule's measure.
  return GAccessoryStapling::BinsTakePaper(accessory, paperId, Measure()) ? 1 : 0;
}

// The prompts before an accessory's bin gives way (none for the automatic
// bin and the built-in ones): first for the paper type, when it or the bin
// changed; for the paper only while the type leaves the bin. A Cancel undoes
// the cycle's changes, and what the bin gives way to is then weighed on
// the values restored.
void GOutputBinRule::AskBeforeTheBinGivesWay(const std::list<int32_t>& changedIds, int force) {
  const int bin = ReadInt(kOutputBin);
  // Only bins above 2 or below 0 lead to prompts.
  const bool prompted = bin > 2 || bin < 0;
  if (Watched(changedIds, force, {kMediaType, kOutputBin}) != 0 && prompted && GOutputBinChoice::RefusesType(Asked()))
    Ask(kBinTypeAsk);
  if (!IsBuiltInBin(bin) && GOutputBinChoice::RefusesType(Asked())) return;
  // Asked is read again, so the paper test weighs what the type prompt left.
  const GOutputBinChoice::BinAsked now = Asked();
  if ((now.bin > 2 || now.bin < 0) && GOutputBinChoice::RefusesPaper(now, Measure())) Ask(kBinSizeAsk);
}

void GOutputBinRule::OnChange(const std::list<int32_t>& changedIds, int force) {
  const GRuleKeyPair keys = GRuleKeys::kOutputBin;
  const RWCString accessory = ReadText(kAccessoryOutputBins);
  // On a watched change with no accessory or the plain stacker, a bin that is not built in falls
  // back to the top bin.
  if (Watched(changedIds, force, {kAccessoryOutputBins, kOutputBin}) != 0 &&
      (accessory.IsEmpty() || accessory == RWCString(kPlainStacker)) && !IsBuiltInBin(ReadInt(kOutputBin))) {
    WriteInt(kOutputBin, GRuleBins::kTopBin);
  }
  // On a watched change, retention choices 1 and 3 are reset to 0 while the hard disk setting is
  // 0.
  if (Watched(changedIds, force, {kPrinterHardDisk, kJobRetentionModeChoice}) != 0 && ReadInt(kPrinterHardDisk) == 0 &&
      In(ReadInt(kJobRetentionModeChoice), {1, 3})) {
    WriteInt(kJobRetentionModeChoice, 0);
  }
  if (GAccessoryStapling::LimitsBins(accessory)) AskBeforeTheBinGivesWay(changedIds, force);
  // The bin held is the one validation holds a DEVMODE to.
  const GOutputBinChoice::BinAsked asked = Asked();
  // Runs on every pass after any prompts; the held bin is written only when it differs from the
  // current one.
  const int held = GOutputBinChoice::BinHeld(asked, Measure());
  if (held != asked.bin) WriteInt(kOutputBin, held);
  // Level 1 with the PJL reason is published only while the model needs job commands and they are
  // off.
  if (asked.pjlJobCommandsOff) Publish(keys.availability, 1, keys.reason, kPjlJobCommandsOff);
}
