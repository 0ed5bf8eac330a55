// The Configure page's output accessory list with its operation mode. A
// change applies the settings to the model at once, so that trays, bins and
// pictures follow, and resets the output bin and stapling.
#pragma once

#include <vector>

#include "rw/RWCString.h"
#include "rw/RWWString.h"
#include "ui/framework/GComboBox.h"
#include "ui/framework/GWrapper.h"
#include "ui/pages/GOutputAccessoryAccessor.h"

class GOutputAccessoryWrapper : public GWrapper {
 public:
  // Takes the accessor over. Rows: 0 accessory list, 1 mode label, 2 mode
  // list.
  GOutputAccessoryWrapper(GOutputAccessoryAccessor* accessor, const GControlRow* table);
  ~GOutputAccessoryWrapper() override;

  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnAttach() override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

 private:
  GOutputAccessoryAccessor* Accessories() const { return static_cast<GOutputAccessoryAccessor*>(accessor_); }
  void FillModes();
  bool ModeChangeable() const;

  GComboBox accessories_;
  GComboBox modes_;
  std::vector<RWCString> keys_;
};
