#include "ui/framework/GPaperSourceRule.h"

#include <algorithm>
#include <vector>

#include "driver/GTrayPapers.h"
#include "driver/GUIServices.h"
#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GFormToTrayDatabase.h"
#include "resources/StringIds.h"
#include "model/GMediaTypeNames.h"
#include "ui/framework/GPaperSourceAccessor.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GUISession.h"

namespace {

using GFeatureIds::kBackCoverMediaTypeSetting;
using GFeatureIds::kEnvFeeder;
using GFeatureIds::kBackCoverTrayChoice;
using GFeatureIds::kFitToOtherSizeChoice;
using GFeatureIds::kFormToTrayDatabase;
using GFeatureIds::kIncludeTypesInSourceList;
using GFeatureIds::kInputBin;
using GFeatureIds::kInputBinRest;
using GFeatureIds::kMediaType;
using GFeatureIds::kMediaTypeRest;
using GFeatureIds::kOptionalPaperSources;
using GFeatureIds::kPaperSize;
using GFeatureIds::kTargetSizeChoice;
using GFeatureIds::kUseDiffFirstPageChoice;

// Messages.
constexpr int kTypeRefused = StringIds::kTypeRefused;    // the tray cannot take the paper type
constexpr int kTypeMovesTray = StringIds::kTypeMovesTray;  // the paper type moves the source to Tray 1
constexpr int kSizeRefused = StringIds::kSizeRefused;
constexpr int kSizeMovesTray = StringIds::kSizeMovesTray;
constexpr int kOtherSizeNote = StringIds::kOtherSizeNote;
constexpr int kNoPermission = StringIds::kNoPermission;
constexpr int kFormsAssigned = StringIds::kFormsAssigned;
constexpr int kPaperNotInTray = StringIds::kPaperNotInTray;

// Sources.
constexpr int16_t kFirstTray = GRuleSources::kTray1;
constexpr int16_t kUpperTray = GTrayPapers::kUpperTray;
constexpr int16_t kLowerTray = GTrayPapers::kLowerTray;
constexpr int16_t kEnvelopeFeeder = GRuleSources::kEnvelopesOnly;
constexpr int16_t kOptionalTray = GTrayPapers::kOptionalTray;
constexpr int16_t kSecondOptionalTray = GTrayPapers::kSecondOptionalTray;

bool Is(const RWCString& text, const char* name) { return text == RWCString(name); }

// The settings' form-to-tray database, null without one.
GFormToTrayDatabase* FormToTray(GUISession* session) {
  GAttributeComposite* settings = session != nullptr ? session->GetSettings() : nullptr;
  return dynamic_cast<GFormToTrayDatabase*>(settings != nullptr ? settings->FindById(kFormToTrayDatabase) : nullptr);
}

}  // namespace

// ---- GPaperSourceRule ----

GPaperSourceRule::GPaperSourceRule(GUISession* session)
    : GUIRule(session), sources_(std::make_unique<GPaperSourceAccessor>(session)) {}

GPaperSourceRule::~GPaperSourceRule() = default;

void GPaperSourceRule::Init() {
  ClearValue(&GRuleKeys::kPaperSource.availability);
  ClearValue(&GRuleKeys::kPaperSourceRest.availability);
}

int GPaperSourceRule::PaperFitsSource(int16_t paperId, int16_t source) {
  // A paper outside the printer's paper list (the host's answer 2) goes in
  // the large trays.
  const bool unlisted = session_->QueryHost(paperId) == 2;
  return GTrayPapers::Takes(source, paperId, ReadText(kOptionalPaperSources), unlisted) ? 1 : 0;
}

int GPaperSourceRule::MediaFitsSource(const RWCString& media, int16_t source) {
  const bool transparency = Is(media, "Transparency");
  const bool labels = Is(media, "Labels");
  const bool card = Is(media, "Card Stock");
  switch (source) {
    case kUpperTray:
    case kLowerTray:
      return transparency || labels ? 0 : 1;
    case kEnvelopeFeeder:
      return transparency ? 0 : 1;
    case kOptionalTray:
    case kSecondOptionalTray:
      return transparency || labels || card ? 0 : 1;
    default:
      return 1;
  }
}

int16_t GPaperSourceRule::CurrentPaper() {
  return static_cast<int16_t>(ReadInt(kFitToOtherSizeChoice) != 0 ? ReadInt(kTargetSizeChoice) : ReadInt(kPaperSize));
}

void GPaperSourceRule::CheckMediaAgainstSource(const std::list<int32_t>& changedIds) {
  int32_t sourceId = 0;
  int32_t mediaId = 0;
  if (Changed(changedIds, kInputBin) || Changed(changedIds, kMediaType)) {
    sourceId = kInputBin;
    mediaId = kMediaType;
  } else if (Changed(changedIds, kInputBinRest) || Changed(changedIds, kMediaTypeRest)) {
    sourceId = kInputBinRest;
    mediaId = kMediaTypeRest;
  } else if (Changed(changedIds, kBackCoverTrayChoice) || Changed(changedIds, kBackCoverMediaTypeSetting)) {
    sourceId = kBackCoverTrayChoice;
    mediaId = kBackCoverMediaTypeSetting;
  } else {
    return;
  }
  const int16_t source = static_cast<int16_t>(ReadInt(sourceId));
  if (source == kFirstTray || MediaFitsSource(ReadText(mediaId), source) != 0) return;
  if (HasChanged(kInputBin) != 0) {
    Refuse(kTypeRefused);
  } else {
    Ask(kTypeMovesTray);
  }
  // Whatever was taken back, a type the source read before still refuses
  // moves the pair to Tray 1.
  if (MediaFitsSource(ReadText(mediaId), source) == 0) WriteInt(sourceId, kFirstTray);
}

void GPaperSourceRule::CheckSizeAgainstSources(const std::list<int32_t>& changedIds, int force) {
  if (Watched(changedIds, force, {kPaperSize, kInputBin, kInputBinRest, kFitToOtherSizeChoice, kTargetSizeChoice}) ==
      0) {
    return;
  }
  int16_t paper = CurrentPaper();
  int16_t first = static_cast<int16_t>(ReadInt(kInputBin));
  int16_t rest = static_cast<int16_t>(ReadInt(kInputBinRest));
  const bool differentFirst = ReadInt(kUseDiffFirstPageChoice) != 0;
  if (PaperFitsSource(paper, first) == 0 || (differentFirst && PaperFitsSource(paper, rest) == 0)) {
    if (HasChanged(kInputBin) != 0 || HasChanged(kInputBinRest) != 0) {
      Refuse(kSizeRefused);
    } else {
      Ask(kSizeMovesTray);
    }
    paper = CurrentPaper();
    first = static_cast<int16_t>(ReadInt(kInputBin));
    rest = static_cast<int16_t>(ReadInt(kInputBinRest));
    if (PaperFitsSource(paper, first) == 0) {
      WriteInt(kInputBin, kFirstTray);
      if (differentFirst && PaperFitsSource(paper, rest) == 0) WriteInt(kInputBinRest, kFirstTray);
    }
  }
  // The other pages' source always takes the paper, whether or not a
  // different first page is used.
  if (PaperFitsSource(CurrentPaper(), static_cast<int16_t>(ReadInt(kInputBinRest))) == 0) {
    WriteInt(kInputBinRest, kFirstTray);
  }
}

void GPaperSourceRule::CheckInstalledSources(const std::list<int32_t>& changedIds, int force) {
  if (Watched(changedIds, force, {kOptionalPaperSources, kInputBin, kInputBinRest, kEnvFeeder}) == 0) return;
  std::vector<int16_t> sources;
  if (sources_->EnumerateSources(&sources, nullptr) == 0) return;
  // A source the installed trays do not offer becomes the automatic one.
  const auto source = static_cast<int16_t>(ReadInt(kInputBin));
  if (std::find(sources.begin(), sources.end(), source) == sources.end()) {
    WriteInt(kInputBin, GRuleSources::kPrinterSelect);
  }
}

void GPaperSourceRule::OnChange(const std::list<int32_t>& changedIds, int force) {
  CheckInstalledSources(changedIds, force);
  CheckMediaAgainstSource(changedIds);
  CheckSizeAgainstSources(changedIds, force);
}

// ---- GPaperSizeRule ----

void GPaperSizeRule::Init() { ResetKeys(GRuleKeys::kPaperSize.availability, GRuleKeys::kPaperSize.reason); }

void GPaperSizeRule::OnChange(const std::list<int32_t>&, int) {
  int tab = 0;
  session_->GetUIStateView().GetInt(&GFeatureIds::kPaperPageTab, &tab);
  if (ReadInt(kFitToOtherSizeChoice) == 1 && ReadInt(kPaperSize) != ReadInt(kTargetSizeChoice) && tab == 0) {
    Publish(GRuleKeys::kPaperSize.availability, 1, GRuleKeys::kPaperSize.reason, kOtherSizeNote);
  }
}

// ---- GCustomPaperSizeRule ----

void GCustomPaperSizeRule::Init() {
  // The quick-set pair is not started afresh here.
  ResetKeys(GRuleKeys::kCustomPaperSize.availability, GRuleKeys::kCustomPaperSize.reason);
}

void GCustomPaperSizeRule::OnChange(const std::list<int32_t>&, int) {
  // Custom sizes are stored as the printer's forms: without the right to
  // change the printer they cannot be defined.
  if ((session_->GetAccessFlags() & GUIAccess::kNoPrinterChanges) != 0) {
    Publish(GRuleKeys::kCustomPaperSize.availability, 1, GRuleKeys::kCustomPaperSize.reason, kNoPermission);
  } else {
    ClearValue(&GRuleKeys::kCustomPaperSize.availability);
  }
  if ((session_->GetEffectiveAccess() & GUIAccess::kNoPrinterChanges) != 0) {
    Publish(GRuleKeys::kQuickSets.availability, 1, GRuleKeys::kQuickSets.reason, kNoPermission);
  } else {
    ClearValue(&GRuleKeys::kQuickSets.availability);
  }
}

// ---- GFormToTrayRule ----

void GFormToTrayRule::Init() {
  GFormToTrayDatabase* forms = FormToTray(session_);
  active_ = forms != nullptr && forms->HasAssignments() != 0 ? 1 : 0;
}

void GFormToTrayRule::KeepMediaAssigned(int32_t mediaId, int16_t paper) {
  GFormToTrayDatabase* forms = FormToTray(session_);
  const int16_t media = MediaTypeNameToStringId(ReadText(mediaId));
  if (forms != nullptr && media != kAutoSelectMediaId && forms->IsPaperAndMediaAssigned(paper, media) == 0) {
    WriteText(mediaId, RWCString());
  }
}

void GFormToTrayRule::OnChange(const std::list<int32_t>& changedIds, int force) {
  if (active_ == 0) return;
  // With forms in the trays the printer picks the tray: the source is
  // automatic and the source lists are disabled.
  const bool differentFirst = ReadInt(kUseDiffFirstPageChoice) != 0;
  WriteInt(kInputBin, GRuleSources::kPrinterSelect);
  if (differentFirst) {
    WriteInt(kInputBinRest, GRuleSources::kPrinterSelect);
    RaiseValue(&GRuleKeys::kPaperSourceRest.availability, 1);
  }
  RaiseValue(&GRuleKeys::kPaperSource.availability, 1);

  if (Watched(changedIds, force,
              {kMediaType, kMediaTypeRest, kPaperSize, kFitToOtherSizeChoice, kTargetSizeChoice,
               kUseDiffFirstPageChoice}) == 0) {
    return;
  }
  GFormToTrayDatabase* forms = FormToTray(session_);
  if (forms == nullptr) return;
  auto printedPaper = [&] {
    return static_cast<int16_t>(ReadInt(kFitToOtherSizeChoice) != 0 ? ReadInt(kTargetSizeChoice) : ReadInt(kPaperSize));
  };
  int16_t paper = printedPaper();
  const bool chosen = session_->GetUpdateNesting() > 0 && (HasChanged(kPaperSize) != 0 ||
                                                           HasChanged(kTargetSizeChoice) != 0 ||
                                                           HasChanged(kFitToOtherSizeChoice) != 0);
  // The document's own size must be one a tray holds as well, with "Print
  // Document On" another paper: every DEVMODE, DC_PAPERS and DevQueryPrintEx
  // hold to the papers assigned.
  const auto documentHeld = [&] { return forms->IsPaperSizeAssigned(static_cast<int16_t>(ReadInt(kPaperSize))) != 0; };
  if ((forms->IsPaperSizeAssigned(paper) == 0 || !documentHeld()) && chosen) {
    // The user's own choice of a size no tray holds (a custom paper just
    // saved, say) is refused with a word, never swapped in silence.
    Refuse(kPaperNotInTray);
    forms = FormToTray(session_);
    if (forms == nullptr) return;
    paper = printedPaper();
  }
  if (forms->IsPaperSizeAssigned(paper) == 0) {
    // A size no tray holds that the user did not just choose (an
    // application's) gives way to the first size a tray holds.
    if (ReadInt(kFitToOtherSizeChoice) != 0) WriteInt(kFitToOtherSizeChoice, 0);
    WriteInt(kPaperSize, forms->GetFirstAssignedPaperSize());
  } else if (!documentHeld()) {
    WriteInt(kPaperSize, forms->GetFirstAssignedPaperSize());
  }
  KeepMediaAssigned(kMediaType, paper);
  if (differentFirst) KeepMediaAssigned(kMediaTypeRest, paper);
}

// ---- GTypesInSourceListRule ----

void GTypesInSourceListRule::Init() {
  ResetKeys(GRuleKeys::kTypesInSourceList.availability, GRuleKeys::kTypesInSourceList.reason);
}

void GTypesInSourceListRule::OnChange(const std::list<int32_t>&, int) {
  GFormToTrayDatabase* forms = FormToTray(session_);
  if (forms == nullptr || forms->HasAssignments() == 0) return;
  WriteInt(kIncludeTypesInSourceList, 0);
  Publish(GRuleKeys::kTypesInSourceList.availability, 1, GRuleKeys::kTypesInSourceList.reason, kFormsAssigned);
}
