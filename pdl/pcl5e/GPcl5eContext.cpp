#include "pdl/pcl5e/GPcl5eContext.h"

#include "graphics/GDitherMatrix.h"
#include "model/GAttributeComposite.h"
#include "model/GMedia.h"
#include "model/MPersistentComposite.h"
#include "model/GValueAttribute.h"

int GPcl5eJobSettings::DitherWidth() const {
  auto* matrix = dynamic_cast<GDitherMatrix*>(ditherMatrix.Pointee());
  return matrix != nullptr && matrix->GetWidth() > 0 ? matrix->GetWidth() : 8;
}

GValueAttribute* GPcl5eJobSettings::Value(MPersistentObject* section, int32_t id) {
  return section != nullptr ? dynamic_cast<GValueAttribute*>(section->FindById(id)) : nullptr;
}

const GCountedPtrVector* GPcl5eJobSettings::Members(MPersistentObject* list) {
  if (auto* attributes = dynamic_cast<GAttributeComposite*>(list)) return &attributes->Children();
  if (auto* objects = dynamic_cast<MPersistentComposite*>(list)) return &objects->Children();
  return nullptr;
}

const GMedia& GPcl5ePageMedium::Media() const {
  static const GMedia* const kDefault = new GMedia;  // 600 x 600 dpi
  auto* found = dynamic_cast<GMedia*>(media.Pointee());
  return found != nullptr ? *found : *kDefault;
}
