// The Configure page's "&Update Now": fetches the printer's options and
// records them as a named bundle with a snapshot of the options.
#pragma once

#include <cstdint>

#include "resources/StringIds.h"
#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"
#include "win32/Types.h"

class GUpdateNowAccessor : public GFeatureAccessor {
 public:
  // The bundle an update names.
  static constexpr int kUpdateBundle = StringIds::kAutomaticUpdate;
  static constexpr int kBundleA = StringIds::kUpdateKindUser;
  static constexpr int kBundleB = StringIds::kUpdateKindAdmin;

  explicit GUpdateNowAccessor(GUISession* session);
  // Asks the printer for its options with the wait cursor shown: 0 on
  // success, else the auto-configuration's result. On success the update's
  // bundle is recorded.
  int16_t RunUpdate(HWND dialog);
  // Names the first bundle of that id (when it has no name yet) and takes
  // the snapshot of the options when the id and the state ask for it. 1
  // when the bundle was named now; 0 without a bundle of that id.
  int RecordBundle(int id, int* recorded);
  int16_t GetAutoConfigurationState();
  int16_t GetBidiUpdateAvailable();
};
