/*
 * Backs the "Print Document On" group. The keyed feature is the fit-to-other-size choice, and the
 * target paper size, scale-to-fit choice and current paper size are read and written as
 * neighbouring settings through the same session. Paper checks are delegated to an owned
 * GPaperSizeAccessor. Every setter does nothing when there is no session.
 */
#include "ui/pages/GFitToLetterAccessor.h"

#include "driver/GSpoolerFormServices.h"
#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GPaperSizeAccessor.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"

using namespace GFeatureIds;

GFitToLetterAccessor::GFitToLetterAccessor(GUISession* session)
    : GKeyedFeatureAccessor(session, &kFitToOtherSizeChoice), papers_(std::make_unique<GPaperSizeAccessor>(session)) {}

GFitToLetterAccessor::~GFitToLetterAccessor() = default;

// Availability comes from the rule key of the group rather than from the keyed feature itself.
int16_t GFitToLetterAccessor::GetAvailability() { return ReadValue(&GRuleKeys::kPrintDocumentOn.availability); }

int GFitToLetterAccessor::HasChanged() {
  // Reports a change when any of three settings moves: the fit choice, the target size or the
  // paper size. This lets the wrapper redraw when only the paper changes.
  return GKeyedFeatureAccessor::HasChanged() != 0 || pages::SettingChanged(session_, kTargetSizeChoice) ||
                 pages::SettingChanged(session_, kPaperSize)
             ? 1
             : 0;
}

int16_t GFitToLetterAccessor::GetPaperSize() { return ReadValue(&kPaperSize); }

int16_t GFitToLetterAccessor::GetTargetSize() { return ReadValue(&kTargetSizeChoice); }

void GFitToLetterAccessor::SetTargetSize(int16_t paper) {
  if (session_ != nullptr) session_->GetSettingsView().SetInt(&kTargetSizeChoice, paper);
}

// Any stored value other than 1 counts as off.
int GFitToLetterAccessor::GetScaleToFit() { return ReadValue(&kScalePageChoice) == 1 ? 1 : 0; }

void GFitToLetterAccessor::SetScaleToFit(int on) {
  // Any nonzero argument is stored as 1.
  if (session_ != nullptr) session_->GetSettingsView().SetInt(&kScalePageChoice, static_cast<int16_t>(on != 0));
}

int16_t GFitToLetterAccessor::GetScaleFromLargePaper() { return ReadValue(&kScaleFromLargePaper); }

int GFitToLetterAccessor::EnumeratePapers(GPaperNameCallback callback, void* wrapper) {
  // Without a session nothing is enumerated and 0 is returned.
  return session_ != nullptr ? session_->EnumeratePapers(callback, wrapper, 1) : 0;
}

int GFitToLetterAccessor::IsPaperOffered(int16_t paperId) {
  return GPaperSizeAccessor::IsPaperOffered(session_, paperId);
}

// Tests the paper currently set, not the target paper.
int GFitToLetterAccessor::IsOutsideLimits() { return papers_->IsOutsidePrintableRange(GetPaperSize()); }
