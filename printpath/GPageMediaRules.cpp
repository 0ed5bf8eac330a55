/*
 * Turns the job's paper settings into media for the print-side instance, and applies the page
 * rules that depend on them. Media come from the instance's overridable medium functions
 * (GPageMediaSource) or from the driver's media pool, and the caller owns each new medium.
 * ApplyPageMedia swaps a state's paper-size value for a medium stored under the page-media id,
 * where ApplyLetterhead later looks for it. ApplyLargePaper rewrites the job state's scaling from
 * the paper size. Orient, OrientPrinterMedium and AdjustMargins change a medium in place and keep
 * its feature id.
 */
#include "printpath/GPageMediaRules.h"

#include <memory>

#include "driver/GDriverInstance.h"
#include "model/GConfiguration.h"
#include "model/GCountedPtr.h"
#include "model/GCustomMediaSize.h"
#include "model/GFeatureIds.h"
#include "model/GMedia.h"
#include "model/GMediaPool.h"
#include "model/GPaperIds.h"
#include "model/GSettingQuery.h"
#include "model/GState.h"
#include "printpath/GRenderSettings.h"

using namespace GFeatureIds;
using GRenderSettings::CapabilityBits;
using GRenderSettings::ChildWithId;
using GRenderSettings::HasBit;
using GRenderSettings::HasChild;
using GRenderSettings::SetValueIn;
using GRenderSettings::ValueIn;

namespace {

// The medium takes the turned one's place, keeping its feature id; nothing
// changes without one.
void TakeTurned(GMedia* medium, std::unique_ptr<GMedia> turned) {
  // Without a turned medium the one given stays as it was; the turned one is deleted when the
  // unique_ptr goes out of scope.
  if (turned == nullptr) return;
  // The assignment also copies the turned medium's feature id, so the old id is saved first and
  // put back afterwards.
  const int32_t id = medium->FeatureId();
  *medium = *turned;
  medium->SetFeatureId(id);
}

}  // namespace

int GPageMediaRules::FirstSheetPages(MPersistentObject* job) {
  const int32_t duplex = ValueIn(job, kDuplex, 0);
  const int32_t booklet = ValueIn(job, kBookletPrintingChoice, 0);
  // A one-sided job, or a booklet, has one page on its first sheet. Two-sided, each side takes the
  // n-up count: 4-up gives 2 * 4 = 8 pages, and no n-up choice gives 2.
  if (duplex == 0 || booklet != 0) return 1;
  int32_t nUp = 0;
  if (GSettingQuery::Number(ChildWithId(ChildWithId(job, kNUpLayout), kNUpChoice), &nUp)) return 2 * nUp;
  return 2;
}

void GPageMediaRules::ApplyLargePaper(GState* jobState) const {
  MPersistentObject* resolution = ChildWithId(jobState, kResolution);
  const int32_t x = ValueIn(resolution, kXResolution, 600);
  const int32_t y = ValueIn(resolution, kYResolution, 600);
  const int32_t orientation = ValueIn(jobState, kOrientation, 0);
  const int32_t paper = ValueIn(jobState, kPaperSize, 1);
  // The paper must be known, and larger than the largest paper the printer
  // prints (the media pool's reference medium) in one of its sides.
  GCountedPtr medium(instance_.CreateMediaForPaperSize(static_cast<int16_t>(paper), static_cast<uint16_t>(x),
                                             static_cast<uint16_t>(y), orientation));
  GMediaPool* pool = driver_.GetMediaPool();
  auto* paperMedium = static_cast<GMedia*>(medium.Pointee());
  // The GCountedPtr releases the new medium on return. An unknown paper or a missing pool leaves
  // the job state unchanged.
  if (paperMedium == nullptr || pool == nullptr) return;
  GMedia* largest = pool->FindMedia(GPaperIds::kLargestPrintablePaper, orientation, static_cast<uint16_t>(x),
                                    static_cast<uint16_t>(y));
  if (largest == nullptr) return;
  const GShortPoint size = *paperMedium->GetSize();
  const GShortPoint limit = *largest->GetSize();
  // Exceeding the limit in either side is enough: 2000 x 3000 against 2400 x 2800 fits in width
  // but not in height, so the rule applies.
  if (size.x <= limit.x && size.y <= limit.y) return;
  // The page is printed scaled onto the paper that takes its place.
  const int32_t target = paper == 22 || paper == 39 ? 23 : paper == 44 ? 43 : 1;
  SetValueIn(jobState, kTargetSizeChoice, static_cast<int16_t>(target));
  SetValueIn(jobState, kScalePageChoice, 1);
  SetValueIn(jobState, kFitToOtherSizeChoice, 1);
  // Setting n-up to 1, scale to 100 and booklet off leaves fit-to-other-size as the only scaling
  // in the job state.
  SetValueIn(jobState, kNUpChoice, 1);
  SetValueIn(jobState, kScaleChoice, 100);
  SetValueIn(jobState, kBookletPrintingChoice, 0);
  MPersistentObject* capabilities = GSettingQuery::Find(driver_.GetPrinterConfiguration(), kPrinterCapabilityGroup);
  uint32_t bits = 0;
  // Unless the capabilities are found with bit 0 set, kTTAsBitmapSetting is set to 0.
  if (!(CapabilityBits(capabilities, kPrinterCapabilities, &bits) && HasBit(bits, 0)))
    SetValueIn(jobState, kTTAsBitmapSetting, 0);
}

void GPageMediaRules::ApplyPageMedia(GState* settings, int pageNumber, int firstPageOverride) const {
  GCountedPtr paper(settings->RemoveChildById(kPaperSize));
  auto* paperValue = dynamic_cast<GValueAttribute*>(paper.Pointee());
  GMedia* medium = paperValue != nullptr ? instance_.CreateMediaForPaper(paperValue->GetValue()) : nullptr;
  if (medium == nullptr) {
    // With no medium, a deep copy of the paper size is put back, because the removed original is
    // released with its handle.
    if (paper.Pointee() != nullptr) settings->AddChild(paper.Pointee()->DeepCopy());
    return;
  }
  medium->SetFeatureId(kPageMedia);
  MPersistentObject* job = instance_.Group(kDocumentSettings);
  MPersistentObject* options = instance_.Group(kDocumentSettings2);
  int firstSheet = 2;
  // This computes FirstSheetPages(job) + 1, and pages numbered below it are on the first sheet.
  // For example, two-sided 2-up gives 2 * 2 + 1 = 5.
  if (ValueIn(job, kDuplex, 0) != 0 && ValueIn(job, kBookletPrintingChoice, 0) == 0) {
    int32_t nUp = 0;
    firstSheet = GSettingQuery::Number(ChildWithId(ChildWithId(job, kNUpLayout), kNUpChoice), &nUp) ? 2 * nUp + 1 : 3;
  }
  // The media types are options of the job; settings made from a DEVMODE
  // keep them with the job's own settings.
  const auto holder = [&](int32_t id) { return HasChild(options, id) ? options : job; };
  RWCString typeName;
  // The rest's media type is used only past the first sheet, with no override, and with the
  // different-first-page choice exactly 1.
  const bool firstType = pageNumber < firstSheet || firstPageOverride != 0 ||
                         ValueIn(holder(kUseDiffFirstPageChoice), kUseDiffFirstPageChoice, 0) != 1;
  const int32_t typeId = firstType ? kMediaType : kMediaTypeRest;
  // Without a media-type text, the medium's type name is not set here.
  if (GSettingQuery::Text(ChildWithId(holder(typeId), typeId), &typeName))
    medium->SetMediaTypeName(typeName);
  // The page's offset (a transform of the imageable origin) is the
  // geometry filters' work; it is not added here.
  settings->AddChild(medium);
}

bool GPageMediaRules::ApplyLetterhead(GState* pageSettings) const {
  MPersistentObject* job = instance_.Group(kDocumentSettings);
  // A missing n-up choice reads as 0, so only an explicit one-per-sheet layout qualifies.
  if (ValueIn(ChildWithId(job, kNUpLayout), kNUpChoice, 0) != 1) return false;
  // A booklet's sheets are printed on both sides already: a blank back
  // after each of its pages would pad the booklet with blank pages.
  if (ValueIn(job, kBookletPrintingChoice, 0) != 0) return false;
  auto* medium = dynamic_cast<GMedia*>(ChildWithId(pageSettings, kPageMedia));
  if (medium == nullptr) return false;
  const RWCString& type = medium->GetMediaTypeName();
  if (type != RWCString("Letterhead") && type != RWCString("Preprinted")) return false;
  // A page that is already two-sided keeps its duplex value. Otherwise duplex becomes 2, and true
  // tells the caller that a blank back follows.
  if (ValueIn(pageSettings, kDuplex, 0) != 0) return false;
  SetValueIn(pageSettings, kDuplex, 2);
  return true;
}

GMedia* GPageMediaRules::MediumForPaperSize(int16_t paperId, uint16_t xResolution, uint16_t yResolution,
                                            int32_t orientation) const {
  GMedia* medium = nullptr;
  // The walk stops at the first custom size with this id, so a later duplicate is never used.
  if (paperId >= GPaperIds::kFirstCustomPaper && paperId <= GPaperIds::kLastCustomPaper) {
    MPersistentObject* list = instance_.Group(kCustomPaperList);
    GSettingQuery::ForEachChild(list, [&](MPersistentObject* child) {
      auto* size = dynamic_cast<GCustomMediaSize*>(child);
      if (size == nullptr || size->GetPaperId() != paperId) return true;
      medium = CreateMediaForCustomSize(*size, driver_.GetPrinterConfiguration(), xResolution, yResolution, orientation);
      return false;
    });
  } else if (GMediaPool* pool = driver_.GetMediaPool()) {
    // The pool's medium is cloned, so the caller owns the result and the pool's copy stays
    // untouched.
    if (GMedia* found = pool->FindMedia(paperId, orientation, xResolution, yResolution))
      medium = static_cast<GMedia*>(found->Clone());
  }
  int32_t edgeToEdge = 0;
  // Margins are adjusted through the instance's overridable function, and only when the
  // edge-to-edge number is exactly 1.
  if (medium != nullptr && GSettingQuery::Number(instance_.Group(kEdgeToEdge), &edgeToEdge) && edgeToEdge == 1)
    instance_.AdjustMediaMargins(medium);
  return medium;
}

GMedia* GPageMediaRules::MediumForPaper(int16_t paperId) const {
  MPersistentObject* job = instance_.Group(kDocumentSettings);
  int32_t orientation = 0, x = 0, y = 0;
  // The orientation is the page's, as it asked for it.
  const bool known = instance_.PageNumber(job, kOrientation, &orientation) &&
                     GSettingQuery::NumberAt(job, kXResolution, &x) && GSettingQuery::NumberAt(job, kYResolution, &y);
  const bool custom = paperId >= GPaperIds::kFirstCustomPaper && paperId <= GPaperIds::kLastCustomPaper;
  if (!known && !custom) return nullptr;
  // A custom paper without these values is made upright at 600 x 600 dpi, overwriting any values
  // that were read only partly.
  if (!known) {
    orientation = 0;
    x = y = 600;
  }
  return instance_.CreateMediaForPaperSize(paperId, static_cast<uint16_t>(x), static_cast<uint16_t>(y), orientation);
}

void GPageMediaRules::AdjustMargins(GMedia* medium) const {
  if (medium == nullptr) return;
  GConfiguration* configuration = driver_.GetPrinterConfiguration();
  const int32_t marginX = GSettingQuery::NumberOr(configuration, kEdgeToEdgeMarginX, 0);
  const int32_t marginY = GSettingQuery::NumberOr(configuration, kEdgeToEdgeMarginY, 0);
  const int32_t o = NormalizeAngle(medium->GetOrientation());
  const bool turned = o == 90 || o == 270;
  // Margins are scaled by resolution / 10000 and swapped on a turned medium. At 600 dpi, turned,
  // with X 200 and Y 400: mx = 600 * 400 / 10000 = 24 and my = 600 * 200 / 10000 = 12.
  const int32_t mx = medium->GetXResolution() * (turned ? marginY : marginX) / 10000;
  const int32_t my = medium->GetYResolution() * (turned ? marginX : marginY) / 10000;
  const GShortPoint size = *medium->GetSize();
  const GShortPoint origin(static_cast<int16_t>(mx), static_cast<int16_t>(my));
  // Each side loses its margin, so a 5100 x 6600 medium gets extent 5052 x 6576 at origin (24,
  // 12).
  const GShortPoint extent(static_cast<int16_t>(size.x - 2 * mx), static_cast<int16_t>(size.y - 2 * my));
  const int32_t id = medium->FeatureId();
  GMedia adjusted(medium->GetPaperName().Data(), &size, &extent, &origin, medium->GetOrientation(),
                  medium->GetPaperId(), medium->GetXResolution(), medium->GetYResolution(), &kPageMedia,
                  medium->GetExtraCode(), medium->GetSecondName().Data(), medium->GetMediaTypeName().Data());
  *medium = adjusted;
  // The rebuilt medium carries the page-media id, so the medium's own id is restored after the
  // copy.
  medium->SetFeatureId(id);
}

void GPageMediaRules::Orient(GMedia* medium, int32_t orientation) const {
  // If the instance cannot make the turned medium, TakeTurned leaves this one unchanged.
  if (medium == nullptr || medium->GetOrientation() == orientation) return;
  TakeTurned(medium, std::unique_ptr<GMedia>(instance_.CreateMediaForPaperSize(
                         medium->GetPaperId(), medium->GetXResolution(), medium->GetYResolution(), orientation)));
}

void GPageMediaRules::OrientPrinterMedium(GMedia* medium, int32_t orientation) const {
  if (medium == nullptr || medium->GetOrientation() == orientation) return;
  // When the driver's media pool is the printer's own pool, Orient is used. Otherwise the driver
  // makes the turned printer medium.
  if (driver_.GetMediaPool() == driver_.GetPrinterMediaPool()) return Orient(medium, orientation);
  TakeTurned(medium, std::unique_ptr<GMedia>(driver_.CreatePrinterMedium(*medium, orientation)));
}

