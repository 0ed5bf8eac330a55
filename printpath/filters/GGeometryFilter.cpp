/*
 * Gives each geometry filter three ways to put its own transform onto the commands it passes.
 * PassTransform composes it over a drawing command's transform. FoldIntoPage folds it into a
 * page's settings, outside or inside as asked. WithTransform sends a copy of a transform after a
 * command. A subclass sets the transform through FilterTransform before calling these.
 */
#include "printpath/filters/GGeometryFilter.h"

#include "model/GCommandComposite.h"
#include "model/GFeatureIds.h"
#include "model/GGraphicBundle.h"
#include "model/GMedia.h"
#include "model/GSettingQuery.h"
#include "model/GState.h"
#include "printpath/GNoCommand.h"

GGeometryFilter::GGeometryFilter(const int32_t* id) : GPeripheral(id) {}
GGeometryFilter::GGeometryFilter(const GGeometryFilter& other) = default;
GGeometryFilter& GGeometryFilter::operator=(const GGeometryFilter& other) {
  if (this != &other) {
    GPeripheral::operator=(other);
    transform_ = other.transform_;
  }
  return *this;
}
GGeometryFilter::~GGeometryFilter() = default;

int32_t GGeometryFilter::ReduceDegrees(int32_t degrees) { return GTransformAttribute::ReduceRotation(degrees); }

GCountedPtr GGeometryFilter::PassTransform(GCommand* command) {
  GCountedPtr held(command);
  GState* settings = command != nullptr ? command->DetachSettings() : nullptr;
  // A command without settings has no transform to compose and goes on as it came.
  if (settings == nullptr) return held;
  if (auto* own = dynamic_cast<GTransformAttribute*>(settings->RemoveChildByClass(GTransformAttributeClassId))) {
    GTransformAttribute composed;
    ComposeTransforms(composed, transform_, *own);
    *own = composed;
    settings->AddChild(own);
    // A command read from a page file goes back to it changed.
    command->SetModified(1);
  }
  // The settings were detached above, so they go back whether or not they carried a transform.
  command->SetSettings(settings);
  return held;
}

GTransformAttribute GGeometryFilter::FoldIntoPage(GState* settings, bool filterOutside) {
  if (settings == nullptr) return transform_;
  auto* own = dynamic_cast<GTransformAttribute*>(settings->FindByClass(GTransformAttributeClassId));
  if (own == nullptr) {
    // A page without a transform of its own is placed at its medium's
    // imageable origin; a transform on it replaces that placement, so the
    // origin is made the page's transform before the filter's is folded in.
    GShortPoint origin(0, 0);
    if (auto* medium = dynamic_cast<GMedia*>(GSettingQuery::Find(settings, GFeatureIds::kPageMedia)))
      if (const GShortPoint* imageable = medium->GetImageableOrigin()) origin = *imageable;
    // An imageable origin of (50, 60) gives rotation 0, offset (50, 60) and scale 1. With no
    // medium or no origin the offset stays (0, 0).
    own = new GTransformAttribute(0, origin, GRealPair(1.0f, 1.0f));
    settings->AddChild(own);
  }
  GTransformAttribute composed;
  ComposeTransforms(composed, filterOutside ? transform_ : *own, filterOutside ? *own : transform_);
  GShortPoint offset;
  GRealPair scale;
  // The parts are copied into the attribute already in the settings, so the page keeps that same
  // child and the caller receives a copy.
  composed.GetOffset(offset);
  composed.GetScale(scale);
  own->SetRotation(composed.GetRotation());
  own->SetOffset(offset);
  own->SetScale(scale);
  return *own;
}

GCountedPtr GGeometryFilter::WithTransform(GCommand* command, const GTransformAttribute& transform) {
  auto* composite = new GCommandComposite;
  GCountedPtr result(composite);
  command->PinResources();
  composite->AddChild(command);
  auto* bundle = new GGraphicBundle;
  bundle->AddChild(new GTransformAttribute(transform));
  auto* carrier = new GNullCommand;
  carrier->SetSettings(bundle);
  composite->AddChild(carrier);
  return result;
}
