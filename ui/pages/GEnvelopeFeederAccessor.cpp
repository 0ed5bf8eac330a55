/*
 * Stores the envelope feeder setting. With a session, it then applies the settings to the model
 * and prunes form-to-tray assignments through a temporary accessor.
 */
#include "ui/pages/GEnvelopeFeederAccessor.h"

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GFormToTrayAccessor.h"

namespace {

using namespace GFeatureIds;

}  // namespace

GEnvelopeFeederAccessor::GEnvelopeFeederAccessor(GUISession* session) : GKeyedFeatureAccessor(session, &kEnvFeeder) {}

int GEnvelopeFeederAccessor::SetValue(int16_t value) {
  const int written = GKeyedFeatureAccessor::SetValue(value);
  if (session_ != nullptr) {
    // The model is updated before pruning, so pruning sees the new feeder state. Without a session
    // only the write happens, and the write's result is returned either way.
    session_->ApplySettingsToModel();
    GFormToTrayAccessor(session_).PruneAssignments(nullptr);
  }
  return written;
}
