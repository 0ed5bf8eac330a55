// The Stapling Options dialog's setting: where the staples go (one,
// optionally angled, two, three, six or the printer's custom pattern). One
// angled staple fits only some papers in some orientations.
#pragma once

#include <cstdint>

#include "ui/framework/GFeatureAccessor.h"

class GStaplingOptionsAccessor : public GKeyedFeatureAccessor {
 public:
  // Stapling values.
  static constexpr int16_t kOneStaple = 1;
  static constexpr int16_t kAngled = 2;
  static constexpr int16_t kCustom = 6;

  explicit GStaplingOptionsAccessor(GUISession* session);
  // Stapling changed, or the orientation (which decides the angled staple).
  int HasChanged() override;
  // One angled staple fits the paper printed (the fitted-to paper when the
  // page is fitted) at the orientation the sheet is stapled in.
  int DiagonalStapleAllowed() const;
};
