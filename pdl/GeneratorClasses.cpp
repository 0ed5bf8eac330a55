/*
 * Lists the generator classes in one table, each with a create function, a numeric class id and a
 * name. The same table drives registration with the RW factory, removal from it and the
 * GeneratorClasses query.
 */
#include "pdl/GeneratorClasses.h"

#include "pdl/GPJL.h"
#include "pdl/pcl5e/GPcl5e.h"
#include "pdl/postscript/GPostScript.h"
#include "pdl/pclxl/cheetah.h"
#include "rw/RWFactory.h"
#include "rw/RWStringID.h"

namespace {

// New classes are appended here.
const ModelClassEntry kGeneratorClasses[] = {
    {&GPJLCreate, GPJLClassId, "GPJL"},
    {&GCheetahCreate, GCheetahClassId, "GCheetah"},
    {&GPostScriptCreate, GPostScriptClassId, "GPostScript"},
    {&GPcl5eCreate, GPcl5eClassId, "GPcl5e"},
};

}  // namespace

const ModelClassEntry* GeneratorClasses(unsigned* count) {
  // The count follows the table's length, four entries as listed. A null count pointer just skips
  // it.
  if (count != nullptr) *count = sizeof(kGeneratorClasses) / sizeof(kGeneratorClasses[0]);
  return kGeneratorClasses;
}

void RegisterGeneratorClasses() {
  for (const ModelClassEntry& entry : kGeneratorClasses)
    RWFactoryAddClass(entry.create, entry.id, RWStringID(entry.name));
}

void UnregisterGeneratorClasses() {
  for (const ModelClassEntry& entry : kGeneratorClasses) {
    // Both keys are removed, the numeric id and the string id, because registration added the
    // class under both.
    RWFactoryRemoveClassId(entry.id);
    RWFactoryRemoveStringId(RWStringID(entry.name));
  }
}
