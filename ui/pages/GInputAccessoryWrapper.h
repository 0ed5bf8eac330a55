// The Configure page's input accessory list. A change applies the settings
// to the model at once and resets the sources, the different first page and
// the assignments of vanished trays.
#pragma once

#include <vector>

#include "rw/RWCString.h"
#include "rw/RWWString.h"
#include "ui/framework/GComboBox.h"
#include "ui/framework/GWrapper.h"
#include "ui/pages/GInputAccessoryAccessor.h"

class GInputAccessoryWrapper : public GWrapper {
 public:
  // Takes the accessor over. Row 0: the accessory list.
  GInputAccessoryWrapper(GInputAccessoryAccessor* accessor, const GControlRow* table);
  ~GInputAccessoryWrapper() override;

  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnAttach() override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

 private:
  GInputAccessoryAccessor* Accessories() const { return static_cast<GInputAccessoryAccessor*>(accessor_); }

  GComboBox accessories_;
  std::vector<RWCString> keys_;
};
