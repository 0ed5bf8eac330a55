// The Paper page's "Use different paper for first page" setting; with the
// same paper for every page the other pages follow the first.
#pragma once

#include <cstdint>

#include "ui/framework/GFeatureAccessor.h"
#include "win32/Gdi.h"

class GDiffFirstPageAccessor : public GKeyedFeatureAccessor {
 public:
  // With the same paper for every page the rest follows the first page.
  explicit GDiffFirstPageAccessor(GUISession* session);
  // Hidden on the later tabs of the tabbed layout.
  int16_t GetAvailability() override;
  // Writes the choice; turning it off returns to the first tab (outside the
  // tabbed layout); the rest's tray and type follow the first page's.
  int SetValue(int16_t value) override;

 private:
  void RestFollowsFirst();
};
