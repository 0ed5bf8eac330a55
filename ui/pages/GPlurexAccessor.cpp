/*
 * Keys the Plurex accessor on the collation-unit feature. SetCollate writes collation through the
 * session's settings view as 1 for a value of 1 and 0 for any other value, and does nothing
 * without a session.
 */
#include "ui/pages/GPlurexAccessor.h"

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "win32/Dialog.h"

namespace {

using namespace GFeatureIds;

}  // namespace

GPlurexAccessor::GPlurexAccessor(GUISession* session) : GKeyedFeatureAccessor(session, &kCollationUnit) {}

void GPlurexAccessor::SetCollate(int16_t value) {
  if (session_ != nullptr) session_->GetSettingsView().SetInt(&kCollate, value == 1 ? 1 : 0);
}
