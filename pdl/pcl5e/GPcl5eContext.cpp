/*
 * Small lookups shared by the PCL 5e parts: the dither matrix width, the members of a list
 * setting, and the page's medium, each falling back to a fixed value when the stored object is
 * missing or of another type.
 */
#include "pdl/pcl5e/GPcl5eContext.h"

#include "graphics/GDitherMatrix.h"
#include "model/GAttributeComposite.h"
#include "model/GMedia.h"
#include "model/MPersistentComposite.h"

int GPcl5eContext::DitherWidth() const {
  // A matrix whose width is not positive counts as missing, so callers always get a width of at
  // least 1.
  auto* matrix = dynamic_cast<GDitherMatrix*>(ditherMatrix.Pointee());
  return matrix != nullptr && matrix->GetWidth() > 0 ? matrix->GetWidth() : 8;
}

const GCountedPtrVector* Pcl5eMembers(MPersistentObject* list) {
  // The attribute composite is tried first; an object that is neither kind gives null.
  if (auto* attributes = dynamic_cast<GAttributeComposite*>(list)) return &attributes->Children();
  if (auto* objects = dynamic_cast<MPersistentComposite*>(list)) return &objects->Children();
  return nullptr;
}

const GMedia& GPcl5ePageMedium::Media() const {
  // Built once on first use and never freed, so the reference returned stays valid for the whole
  // run and is shared by every page without a medium.
  static const GMedia* const kDefault = new GMedia;  // 600 x 600 dpi
  auto* found = dynamic_cast<GMedia*>(media.Pointee());
  return found != nullptr ? *found : *kDefault;
}
