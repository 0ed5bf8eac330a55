#include "pdl/pclxl/GCheetahContext.h"

#include "graphics/GDitherMatrix.h"
#include "model/GMedia.h"
#include "model/GSettingQuery.h"

bool GCheetahJobSettings::ReadShort(MPersistentObject* section, int32_t id, int16_t* out) {
  namespace Q = GSettingQuery;
  return Q::ShortAt(section, id, out, Q::kAnyNumber | Q::kEnumSelection);
}

GDitherMatrix* GCheetahJobSettings::DitherMatrix() const { return static_cast<GDitherMatrix*>(ditherMatrix.Pointee()); }

GMedia* GCheetahPageMedium::Media() const { return static_cast<GMedia*>(media.Pointee()); }
