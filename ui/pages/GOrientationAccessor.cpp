/*
 * Tells which orientation angles the model has media for. It also flips the duplex binding edge
 * when the page turns between portrait and landscape.
 */
#include "ui/pages/GOrientationAccessor.h"

#include "model/GFeatureIds.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "win32/Dialog.h"

using namespace GFeatureIds;

GOrientationAccessor::GOrientationAccessor(GUISession* session) : GKeyedFeatureAccessor(session, &kOrientation) {}

int16_t GOrientationAccessor::GetAvailability() { return 0; }

int GOrientationAccessor::IsOrientationAvailable(int16_t angle) {
  if (session_ == nullptr) return 0;
  const int16_t resolution = session_->GetUniformResolution();
  return session_->GetModelView().FindMediaForResolution(ReadValue(&kPaperSize), angle, resolution) != nullptr ? 1 : 0;
}

void GOrientationAccessor::SwapDuplexEdge() {
  if (session_ == nullptr) return;
  const int16_t duplex = ReadValue(&kDuplex);
  if (duplex != 1 && duplex != 2) return;
  // Duplex values 1 and 2 swap into each other (3 - 1 = 2, 3 - 2 = 1); any other value is left
  // unchanged.
  session_->GetSettingsView().SetInt(&kDuplex, static_cast<int16_t>(3 - duplex));
}
