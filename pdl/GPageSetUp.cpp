#include "pdl/GPageSetUp.h"

#include "driver/GDriverInstance.h"
#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GMedia.h"
#include "model/GSettingQuery.h"
#include "model/GState.h"
#include "model/GValueAttribute.h"
#include "model/MAssociationList.h"
#include "printpath/GJobContext.h"

namespace {

namespace Q = GSettingQuery;

constexpr Q::Classes kPageNumber = Q::kAnyNumber | Q::kEnumSelection;

// The value a list of the configuration maps a number to; null when the
// list or the number is missing.
MPersistentObject* Mapped(GConfiguration* configuration, int32_t listId, int16_t key) {
  auto* list = dynamic_cast<MAssociationList*>(Q::Find(configuration, listId));
  if (list == nullptr) return nullptr;
  const int32_t keyId = 0;
  const GValueAttribute keyValue(key, &keyId);
  return list->GetValueFor(&keyValue);
}

// The medium turned to the orientation (degrees) by its geometry, as the
// printers lay a turned page on the sheet: a page turned a quarter has its
// top along the sheet's left edge and its left along the sheet's bottom,
// so the sheet's left margin comes to the top and its bottom margin to
// the left.
GMedia* TurnedMedium(const GMedia& upright, int32_t degrees) {
  const int turn = ((degrees - upright.GetOrientation()) % 360 + 360) % 360;
  const GShortPoint size = *upright.GetSize();
  const GShortPoint extent = *upright.GetImageableExtent();
  const GShortPoint origin = *upright.GetImageableOrigin();
  // The margins beyond the imageable area (right and bottom).
  const auto farX = static_cast<int16_t>(size.x - origin.x - extent.x);
  const auto farY = static_cast<int16_t>(size.y - origin.y - extent.y);
  GShortPoint turnedSize = size;
  GShortPoint turnedExtent = extent;
  GShortPoint turnedOrigin = origin;
  switch (turn) {
    case 90:
      turnedSize = GShortPoint(size.y, size.x);
      turnedExtent = GShortPoint(extent.y, extent.x);
      turnedOrigin = GShortPoint(farY, origin.x);
      break;
    case 180:
      turnedOrigin = GShortPoint(farX, farY);
      break;
    case 270:
      turnedSize = GShortPoint(size.y, size.x);
      turnedExtent = GShortPoint(extent.y, extent.x);
      turnedOrigin = GShortPoint(origin.y, farX);
      break;
    default:
      break;
  }
  const int32_t featureId = upright.FeatureId();
  return new GMedia(upright.GetPaperName().Data(), &turnedSize, &turnedExtent, &turnedOrigin, degrees,
                    upright.GetPaperId(), upright.GetXResolution(), upright.GetYResolution(), &featureId,
                    upright.GetExtraCode(), upright.GetSecondName().Data(), upright.GetMediaTypeName().Data());
}

}  // namespace

GPageSetUp::GPageSetUp(GState* page, GConfiguration* configuration, GDriverInstance* instance, GSentMemory& sent)
    : page_(page), configuration_(configuration), sent_(sent) {
  // The printer's manual duplex counts in a job that asks for duplex: a
  // simplex job's letterhead pages ask for it page by page.
  manual_ = (instance != nullptr && instance->ManualDuplexJob()) ||
            Q::NumberOr(configuration, GFeatureIds::kManualDuplex, 0, kPageNumber) != 0;
  if (sent_.duplex_ == 0 && (sent_.sides_ & 1) != 0) ++sent_.sides_;
}

bool GPageSetUp::CopiesOf(GState* page, int16_t* copies) {
  return Q::ShortAt(page, GFeatureIds::kPageCopies, copies, kPageNumber);
}

bool GPageSetUp::CopiesChange(int16_t* copies) {
  int16_t asked = 0;
  if (!Copies(&asked) || asked < 1 || (asked == 1 && sent_.copies_ <= 1)) return false;
  sent_.copies_ = asked;
  *copies = asked;
  return true;
}

int GPageSetUp::QuarterTurns() const {
  int16_t degrees = 0;
  if (!Q::ShortAt(page_, GFeatureIds::kOrientation, &degrees, kPageNumber)) return 0;
  return degrees == 90 ? 1 : degrees == 180 ? 2 : degrees == 270 ? 3 : 0;
}

GMedia* GPageSetUp::Medium() const { return dynamic_cast<GMedia*>(Q::Find(page_, GFeatureIds::kPageMedia)); }

std::unique_ptr<GMedia> GPageSetUp::Oriented(const GMedia& medium, int32_t degrees, GJobContext* context) {
  auto turned = std::make_unique<GMedia>(medium);
  if (turned->GetOrientation() != degrees && context != nullptr) context->OrientPrinterMedium(turned.get(), degrees);
  // No job context, or one whose print side has no such medium (a custom
  // size it does not list): the geometry turns it.
  if (turned->GetOrientation() != degrees) turned.reset(TurnedMedium(*turned, degrees));
  return turned;
}

int16_t GPageSetUp::DuplexChange(bool switchable) {
  int16_t duplex = 0;
  if (!switchable || manual_ || !Q::ShortAt(page_, GFeatureIds::kDuplex, &duplex, kPageNumber) ||
      duplex == sent_.duplex_)
    return -1;
  // Duplex starts, or changes, with a new sheet.
  if (duplex != 0 && (sent_.sides_ & 1) != 0) return -1;
  sent_.duplex_ = duplex;
  return duplex;
}

void GPageSetUp::StartSheet() {
  if (sent_.duplex_ != 0 && (sent_.sides_ & 1) == 0) ++sent_.sides_;
}

GPageSetUp::Tray GPageSetUp::TrayChange(int32_t fallback, bool again) {
  int16_t bin = 0;
  const bool named = Q::ShortAt(page_, GFeatureIds::kInputBin, &bin, kPageNumber);
  Tray tray;
  if (!again && (!named || bin == sent_.tray_)) return tray;
  sent_.tray_ = bin;
  tray.send = true;
  tray.mapped = Q::Number(Mapped(configuration_, GFeatureIds::kPdlTrayMap, bin), &tray.code);
  if (!tray.mapped) tray.code = fallback;
  return tray;
}

bool GPageSetUp::MediaTypeChange(const RWCString& type) {
  if (type.Length() == 0 || type == sent_.mediaType_) return false;
  sent_.mediaType_ = type;
  return true;
}

int16_t GPageSetUp::PaperKey(int16_t paperId) {
  return IsCustomPaper(paperId) ? kCustomPaperFirst : paperId;
}

MAssociationList* GPageSetUp::PaperList() const {
  return dynamic_cast<MAssociationList*>(Q::Find(configuration_, GFeatureIds::kPaperList));
}

MPersistentObject* GPageSetUp::PaperEntry(int16_t paperId) const {
  return Mapped(configuration_, GFeatureIds::kPaperList, PaperKey(paperId));
}
