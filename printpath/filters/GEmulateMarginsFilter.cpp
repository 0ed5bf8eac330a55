/*
 * Replaces each page's medium with the printer's own (native) medium and, in emulation mode,
 * scales and shifts the page's printable area into the native one. Filter routes a document start
 * to StartDocument, which picks the mode and turns the filter on or off from the job settings.
 * While active, each page start goes to StartPage, and in emulate mode every other command goes
 * through PassTransform under the current filter transform. last_ and native_ cache the latest
 * mapping, so MapPageMedium recomputes only when the medium changes, and GetScale reads that cache
 * without writing it.
 */
#include "printpath/filters/GEmulateMarginsFilter.h"

#include <algorithm>
#include <memory>

#include "driver/GDriverInstance.h"
#include "model/GFeatureIds.h"
#include "model/GSettingQuery.h"
#include "model/GState.h"
#include "model/MStoredMembers.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GPageCommand.h"

GEmulateMarginsFilter::GEmulateMarginsFilter(const int32_t* id) : GGeometryFilter(id) {}
GEmulateMarginsFilter::GEmulateMarginsFilter(const GEmulateMarginsFilter& other) = default;
GEmulateMarginsFilter& GEmulateMarginsFilter::operator=(const GEmulateMarginsFilter& other) = default;
GEmulateMarginsFilter::~GEmulateMarginsFilter() = default;

QV_PERSISTENT_KIND_DEFINE(GEmulateMarginsFilter, GGeometryFilter, GEmulateMarginsFilterClassId)

template <typename Archive>
void GEmulateMarginsFilter::Members(Archive& archive) {
  archive.Version(ClassVersion());
  // Reading an archive drops any earlier mapping, so the next page start maps its medium from
  // scratch.
  if constexpr (Archive::kReading) {
    ResetTransform();
    mode_ = kEmulate;
    last_ = GMedia();
    native_ = GMedia();
  }
}

RW_STORED_MEMBERS_DEFINE(GEmulateMarginsFilter, GGeometryFilter)

RWCollectable* GEmulateMarginsFilterCreate() { return new GEmulateMarginsFilter; }

GTransformAttribute GEmulateMarginsFilter::EmulationTransform(const GMedia& page, const GMedia& native, bool equalise) {
  const GShortPoint size = *page.GetSize(), origin = *page.GetImageableOrigin();
  GShortPoint opposite;
  page.GetOppositeMargins(&opposite);
  GShortPoint nativeOrigin = *native.GetImageableOrigin();
  GShortPoint nativeOpposite;
  native.GetOppositeMargins(&nativeOpposite);
  if (equalise) {
    // With equalise, each axis uses the larger native margin on both sides: origin x 10 and
    // opposite x 30 both become 30.
    nativeOrigin.x = nativeOpposite.x = std::max(nativeOrigin.x, nativeOpposite.x);
    nativeOrigin.y = nativeOpposite.y = std::max(nativeOrigin.y, nativeOpposite.y);
  }
  // The page's printable area, and the native one on a sheet of the page's size.
  const int32_t aw = size.x - opposite.x - origin.x, ah = size.y - opposite.y - origin.y;
  const int32_t bw = size.x - nativeOpposite.x - nativeOrigin.x, bh = size.y - nativeOpposite.y - nativeOrigin.y;
  // A page with no printable area gets the default transform and is not scaled.
  if (aw <= 0 || ah <= 0) return GTransformAttribute();
  float s = 1.0f;
  int32_t x = 0, y = 0;
  // Along the spare side the area moves on by half of what the sheet
  // shrinks, within the spare room. A page scaled up shrinks nothing: its
  // area stays at the native origin rather than going into the margin.
  auto shift = [&](int32_t sheet, int32_t room, int32_t area) {
    // Half of what the sheet loses by scaling, capped by the room left beside the scaled area and
    // never below zero. Sheet 1000 at s 0.9 gives 50; room 800 with area 850 scaled to 765 leaves
    // 35, so the shift is 35.
    return std::max(0, std::min((sheet - static_cast<int32_t>(sheet * s)) >> 1, room - static_cast<int32_t>(area * s)));
  };
  // Compares aw/ah with bw/bh by cross-multiplying, with no division. Page 600x800 against native
  // 560x700 gives 420000 < 448000, so the height is fitted with s = 700/800 = 0.875.
  if (aw * bh < ah * bw) {
    // The native area is relatively wider: fit the height, centre across.
    s = static_cast<float>(bh) / static_cast<float>(ah);
    // Subtracting the scaled page origin puts the page's printable edge at the native origin plus
    // the centring shift.
    x = shift(size.x, bw, aw) - static_cast<int32_t>(origin.x * s) + nativeOrigin.x;
    y = nativeOrigin.y - static_cast<int32_t>(origin.y * s);
  } else {
    s = static_cast<float>(bw) / static_cast<float>(aw);
    x = nativeOrigin.x - static_cast<int32_t>(origin.x * s);
    y = nativeOrigin.y - static_cast<int32_t>(origin.y * s) + shift(size.y, bh, ah);
  }
  // The offsets are narrowed to int16_t; the scale is the same on both axes.
  return GTransformAttribute(0, GShortPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)}, GRealPair(s, s));
}

bool GEmulateMarginsFilter::FindNativeMedium(const GMedia& medium, GMedia* native) const {
  std::unique_ptr<GMedia> own(instance_ != nullptr ? instance_->CreatePrinterMedium(medium, medium.GetOrientation())
                                                   : nullptr);
  // Without a driver instance, or when it yields no medium, native is left untouched.
  if (own == nullptr) return false;
  *native = *own;
  // The native medium keeps the page medium's media type name.
  native->SetMediaTypeName(medium.GetMediaTypeName());
  return true;
}

void GEmulateMarginsFilter::MapPageMedium(const GMedia& medium) {
  if (medium.Matches(&last_)) return;
  last_ = medium;
  if (!FindNativeMedium(medium, &native_)) {
    // With no native medium the page keeps its own medium and gets an identity transform.
    native_ = medium;
    ResetTransform();
    return;
  }
  // Symmetrical mode changes only the medium and leaves the filter transform alone.
  if (mode_ == kSymmetrical) return;
  FilterTransform() = EmulationTransform(medium, native_, equalise_ != 0);
}

GCountedPtr GEmulateMarginsFilter::Filter(GCommand* command) {
  if (command == nullptr) return GCountedPtr(command);
  if (command->ClassId() == GDocumentStartClassId) return StartDocument(command);
  if (command->ClassId() == GDocumentEndClassId) {
    // A document end only restores the no-document flags; the filter stays active or inactive as
    // it was.
    effectFlags_ = kNoDocumentEffects;
    return GCountedPtr(command);
  }
  if (!IsActive()) return GCountedPtr(command);
  if (command->ClassId() == GPageStartClassId) return StartPage(command);
  // In symmetrical mode the drawing passes without the filter transform.
  if (mode_ == kEmulate) return PassTransform(command);
  return GCountedPtr(command);
}

GCountedPtr GEmulateMarginsFilter::StartDocument(GCommand* command) {
  GCountedPtr held(command);
  instance_ = static_cast<GDocumentStart*>(command)->GetDriverInstance();
  mode_ = kEmulate;
  ResetTransform();
  last_ = GMedia();
  native_ = GMedia();
  GState* settings = command->DetachSettings();
  int32_t emulate = 0, symmetrical = 0;
  GSettingQuery::NumberAt(settings, GFeatureIds::kQVEmulateSTMargins, &emulate);
  GSettingQuery::NumberAt(settings, GFeatureIds::kQVSymmetricalMargins, &symmetrical);
  // Emulation wins when both settings are 1; only emulation sets equalise_.
  if (emulate == 1) {
    effectFlags_ = kMarginEffects;
    equalise_ = 1;
    Activate();
  } else if (symmetrical == 1) {
    effectFlags_ = kMarginEffects;
    mode_ = kSymmetrical;
    Activate();
  } else {
    effectFlags_ = 0;
    Deactivate();
  }
  if (settings != nullptr) command->SetSettings(settings);
  return held;
}

GCountedPtr GEmulateMarginsFilter::StartPage(GCommand* command) {
  GCountedPtr held(command);
  GState* settings = command->DetachSettings();
  // The page medium is taken out of the settings, to be replaced by the native one below.
  GCountedPtr given(settings != nullptr ? settings->RemoveChildById(GFeatureIds::kPageMedia) : nullptr);
  auto* medium = dynamic_cast<GMedia*>(given.Pointee());
  if (medium == nullptr) {
    // Without a medium there is nothing to map: the page passes as it is,
    // its drawing too (not under the transform of the page before it).
    ResetTransform();
    last_ = GMedia();
    // A child found under that id that is not a GMedia is put back unchanged.
    if (given.Pointee() != nullptr) settings->AddChild(given.Pointee());
    if (settings != nullptr) command->SetSettings(settings);
    return held;
  }
  MapPageMedium(*medium);
  auto* native = new GMedia(native_);
  native->SetFeatureId(GFeatureIds::kPageMedia);
  settings->AddChild(native);
  GCountedPtr own(settings->RemoveChildByClass(GTransformAttributeClassId));
  // The default placement is last_'s imageable origin at scale 1; a transform the page already
  // carries replaces it.
  GTransformAttribute page(0, *last_.GetImageableOrigin(), GRealPair(1.0f, 1.0f));
  if (auto* transform = dynamic_cast<GTransformAttribute*>(own.Pointee())) page = *transform;
  auto* placed = new GTransformAttribute(page);
  // Emulation composes the filter transform with the page's placement; symmetrical mode keeps the
  // page's placement as it is.
  if (mode_ == kEmulate) ComposeTransforms(*placed, GetFilterTransform(), page);
  settings->AddChild(placed);
  command->SetSettings(settings);
  command->SetModified(1);
  return held;
}

GRealPair GEmulateMarginsFilter::GetScale(GState* jobState, GState* pageSettings, int32_t, int32_t* code) {
  // A scale already given by an earlier stage is reported as (0, 0).
  if (code != nullptr && *code == kScaleGiven) return GRealPair(0.0f, 0.0f);
  int32_t emulate = 0;
  auto* medium = dynamic_cast<GMedia*>(GSettingQuery::Find(pageSettings, GFeatureIds::kPageMedia));
  if (!GSettingQuery::NumberAt(jobState, GFeatureIds::kQVEmulateSTMargins, &emulate) || emulate != 1 ||
      medium == nullptr)
    return GRealPair(1.0f, 1.0f);
  // A question changes nothing: the mapping of the page in print stays in
  // force for the drawing still to come (the pages n-up puts on a sheet are
  // asked for with their own media while the sheet's mapping places them).
  GRealPair scale(1.0f, 1.0f);
  // The medium in print answers from the current mapping; any other medium gets a transform
  // computed on the spot and never stored.
  if (medium->Matches(&last_)) {
    GetFilterTransform().GetScale(scale);
  } else if (GMedia native; FindNativeMedium(*medium, &native)) {
    EmulationTransform(*medium, native, equalise_ != 0).GetScale(scale);
  }
  return scale;
}
