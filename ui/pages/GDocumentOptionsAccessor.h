// The "Document Options" group box: its top moves up to the two-sided
// controls when the printer can print both sides, and down past the
// controls it hides otherwise.
#pragma once

#include <cstdint>

#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"

class GDocumentOptionsAccessor : public GFeatureAccessor {
 public:
  // Tops in dialog units.
  static constexpr int kTopWithDuplex = 46;
  static constexpr int kTopWithoutDuplex = 118;
  static constexpr int kTopAlone = 157;

  explicit GDocumentOptionsAccessor(GUISession* session) : GFeatureAccessor(session) {}
  int GetGroupTop() const;

 private:
  int ModelInt(int32_t id) const;
};
