/*
 * Reads an attribute of a persistent object by id, as a 16-bit value or as text, and reports a
 * missing object or attribute as absence.
 */
#include "pdl/GPjlJob.h"

#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "model/MPersistentObject.h"

bool GPjlJob::FindValue(MPersistentObject* in, int32_t id, int16_t& value) {
  if (in == nullptr) return false;
  // An attribute of another type under the same id fails the cast and counts as absent.
  auto* attribute = dynamic_cast<GValueAttribute*>(in->FindById(id));
  if (attribute == nullptr) return false;
  value = attribute->GetValue();
  return true;
}

const RWCString* GPjlJob::FindText(MPersistentObject* in, int32_t id) {
  if (in == nullptr) return nullptr;
  auto* attribute = dynamic_cast<GStringAttribute*>(in->FindById(id));
  return attribute != nullptr ? &attribute->GetString() : nullptr;
}
