/*
 * Gives the job's selected watermark name from the session's pool, clearing a selection whose name
 * matches no record.
 */
#include "ui/pages/GWatermarkSelectAccessor.h"

#include "model/GAttributeComposite.h"
#include "model/GStringConversion.h"
#include "rw/RWCString.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GWatermarkAccessor.h"
#include "win32/Dialog.h"

GWatermarkSelectAccessor::GWatermarkSelectAccessor(GUISession* session) : GWatermarkAccessor(session) {}

// The name is narrowed because FindByName looks records up by narrow string. A name with no record
// is cleared from the selection, so the caller gets an empty name rather than a stale one.
void GWatermarkSelectAccessor::GetCheckedSelectedName(RWWString* out) {
  GetSelectedName(out);
  RWCString narrow;
  ToNarrowString(*out, narrow);
  if (FindByName(narrow) != nullptr) return;
  SelectName(RWWString());
  *out = RWWString();
}
