/*
 * Gives the page state typed access to its held medium and marks section attributes as applied.
 */
#include "pdl/postscript/GPostScriptContext.h"

#include "graphics/GDitherMatrix.h"
#include "model/GAttribute.h"
#include "model/GMedia.h"
#include "model/GSettingQuery.h"
#include "model/GState.h"

// Null when nothing is held or the pointee is not a GMedia.
GMedia* GPostScriptPageState::Media() const { return dynamic_cast<GMedia*>(media.Pointee()); }

void GPostScriptContext::ClearChangedMarks(GState* section) {
  GSettingQuery::ForEachChild(section, [](MPersistentObject* item) {
    // Only attribute items are touched; other items are skipped.
    if (auto* attribute = dynamic_cast<GAttribute*>(item)) attribute->changed = 0;
  });
}
