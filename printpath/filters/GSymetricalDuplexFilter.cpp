/*
 * Lines up the printable areas of both sides of a duplex sheet. At document start the filter turns
 * itself on only when the printer configuration reports a duplex unit and the settings carry the
 * automatic-scaling choice. At each duplex page start it clears its transform, flips the side,
 * and, unless the printer scales, sets a shrink-and-centre transform from the page medium.
 * FoldIntoPage folds that transform into the page, and later drawing commands get it through
 * PassTransform. GetScale works out the same scale from the page settings alone.
 */
#include "printpath/filters/GSymetricalDuplexFilter.h"

#include <algorithm>
#include <cstdlib>

#include "driver/GDriverInstance.h"
#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GMedia.h"
#include "model/GSettingQuery.h"
#include "model/GState.h"
#include "model/MStoredMembers.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GPageCommand.h"

GSymetricalDuplexFilter::GSymetricalDuplexFilter(const int32_t* id) : GGeometryFilter(id) {}
GSymetricalDuplexFilter::GSymetricalDuplexFilter(const GSymetricalDuplexFilter& other) = default;
GSymetricalDuplexFilter& GSymetricalDuplexFilter::operator=(const GSymetricalDuplexFilter& other) = default;
GSymetricalDuplexFilter::~GSymetricalDuplexFilter() = default;

QV_PERSISTENT_KIND_DEFINE(GSymetricalDuplexFilter, GGeometryFilter, GSymetricalDuplexFilterClassId)

template <typename Archive>
void GSymetricalDuplexFilter::Members(Archive& archive) {
  archive.Version(ClassVersion());
  // Reading clears the transform, the duplex mode, the scaling choice and the side; placed_ is
  // left for StartDocument to clear.
  if constexpr (Archive::kReading) {
    ResetTransform();
    duplex_ = autoScaling_ = 0;
    backSide_ = 0;
  }
}

RW_STORED_MEMBERS_DEFINE(GSymetricalDuplexFilter, GGeometryFilter)

RWCollectable* GSymetricalDuplexFilterCreate() { return new GSymetricalDuplexFilter; }

GTransformAttribute GSymetricalDuplexFilter::EqualisingTransform(const GMedia& medium) {
  const GShortPoint size = *medium.GetSize(), origin = *medium.GetImageableOrigin(),
                    extent = *medium.GetImageableExtent();
  // Right margin minus left margin, and bottom minus top.
  const int32_t dx = size.x - 2 * origin.x - extent.x;
  const int32_t dy = size.y - 2 * origin.y - extent.y;
  // A zero difference or an empty extent keeps the scale at 1. Example: width 1000, origin 50 and
  // extent 850 give a right margin of 100, so dx is 50 and sx is 1 - 50/850 ≈ 0.941.
  const float sx = dx == 0 || extent.x == 0 ? 1.0f : 1.0f - static_cast<float>(std::abs(dx)) / extent.x;
  const float sy = dy == 0 || extent.y == 0 ? 1.0f : 1.0f - static_cast<float>(std::abs(dy)) / extent.y;
  // A single factor for both axes keeps the aspect ratio; the smaller one comes from the axis with
  // the larger margin difference.
  const float s = std::min(sx, sy);
  // Centres the scaled extent on the sheet, then subtracts the scaled origin. With the numbers
  // above, (1000 - 800) * 0.5 = 100, minus a truncated 47, gives x = 53.
  const auto x = static_cast<int32_t>((size.x - extent.x * s) * 0.5f) - static_cast<int32_t>(origin.x * s);
  const auto y = static_cast<int32_t>((size.y - extent.y * s) * 0.5f) - static_cast<int32_t>(origin.y * s);
  return GTransformAttribute(0, GShortPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)}, GRealPair(s, s));
}

GCountedPtr GSymetricalDuplexFilter::Filter(GCommand* command) {
  if (command == nullptr) return GCountedPtr(command);
  // Handled before the activity check, because StartDocument is where an inactive filter can turn
  // itself back on.
  if (command->ClassId() == GDocumentStartClassId) return StartDocument(command);
  if (!IsActive()) return GCountedPtr(command);
  if (command->ClassId() == GPageStartClassId) return StartPage(command);
  const GTransformAttribute identity;
  // Matches returns 0 when the transform differs from the identity, so only a duplex page that
  // actually got a placement rewrites later commands.
  if (duplex_ != 0 && GetFilterTransform().Matches(&identity) == 0) return PassTransform(command);
  return GCountedPtr(command);
}

GCountedPtr GSymetricalDuplexFilter::StartDocument(GCommand* command) {
  placed_ = 0;
  GDriverInstance* instance = static_cast<GDocumentStart*>(command)->GetDriverInstance();
  int32_t unit = 0;
  if (instance != nullptr) GSettingQuery::NumberAt(instance->GetPrinterConfiguration(), GFeatureIds::kDiscoveredDuplexUnit, &unit);
  GState* settings = command->GetSettings();
  int32_t value = 0;
  // Without a discovered duplex unit or without settings, the filter stays off for the whole
  // document.
  if (unit != 0 && settings != nullptr) {
    if (GSettingQuery::NumberAt(settings, GFeatureIds::kDuplex, &value)) duplex_ = static_cast<int16_t>(value);
    // Activation depends on the automatic-scaling setting being present; its value only decides
    // whether the filter scales.
    if (GSettingQuery::NumberAt(settings, GFeatureIds::kQVAutoDuplexScaling, &value)) {
      autoScaling_ = static_cast<int16_t>(value);
      Activate();
      return GCountedPtr(command);
    }
  }
  Deactivate();
  return GCountedPtr(command);
}

GCountedPtr GSymetricalDuplexFilter::StartPage(GCommand* command) {
  GCountedPtr held(command);
  // Each page starts from the identity, so an earlier page's placement never carries into this
  // one.
  ResetTransform();
  GState* settings = command->GetSettings();
  if (settings == nullptr) {
    backSide_ = 0;
    return held;
  }
  int32_t duplex = 0;
  // While backSide_ is 1, only a zero duplex value is taken, so one nonzero mode cannot replace
  // another halfway through a sheet.
  if (GSettingQuery::NumberAt(settings, GFeatureIds::kDuplex, &duplex) && (duplex == 0 || backSide_ == 0))
    duplex_ = static_cast<int16_t>(duplex);
  if (duplex_ == 0) {
    // A one-sided page is printed as it is: after a duplex page the filter
    // placed, it is placed at its own imageable origin in so many words,
    // so that that placement does not stay in force further down.
    backSide_ = 0;
    if (placed_ != 0 && GSettingQuery::Find(settings, GFeatureIds::kPageMedia) != nullptr) FoldIntoPage(settings, true);
    return held;
  }
  auto* medium = dynamic_cast<GMedia*>(GSettingQuery::Find(settings, GFeatureIds::kPageMedia));
  // Without a medium there is nothing to equalise; the side still counts.
  if (autoScaling_ == 0 && medium != nullptr) FilterTransform() = EqualisingTransform(*medium);
  // Flips on each duplex page, from 0 to 1 on the first and back to 0 on the second.
  backSide_ = backSide_ != 0 ? 0 : 1;
  placed_ = 1;
  const GTransformAttribute page = FoldIntoPage(settings, true);
  return WithTransform(command, page);
}

GRealPair GSymetricalDuplexFilter::GetScale(GState*, GState* pageSettings, int32_t, int32_t* code) {
  if (code != nullptr && *code == kScaleGiven) return GRealPair(0.0f, 0.0f);
  if (pageSettings == nullptr || autoScaling_ != 0) return GRealPair(1.0f, 1.0f);
  int32_t duplex = duplex_;
  // A duplex value in the page settings overrides duplex_; when it is absent, duplex_ stands.
  GSettingQuery::NumberAt(pageSettings, GFeatureIds::kDuplex, &duplex);
  auto* medium = dynamic_cast<GMedia*>(GSettingQuery::Find(pageSettings, GFeatureIds::kPageMedia));
  if (duplex == 0 || medium == nullptr) return GRealPair(1.0f, 1.0f);
  GRealPair scale;
  // Uses the same computation as StartPage, so the reported scale matches the transform that page
  // receives.
  EqualisingTransform(*medium).GetScale(scale);
  return scale;
}
