// The Configure page's "&Printer Hard Disk" and "Job Retention Enabled"
// check boxes.
#pragma once

#include <cstdint>

#include "ui/framework/GWrapper.h"
#include "ui/pages/GHardDiskAccessor.h"
#include "win32/Types.h"

class GHardDiskWrapper : public GWrapper {
 public:
  static constexpr int16_t kEnoughMemory = 32;
  // Rows: 0 "&Printer Hard Disk", 1 "Job Retention Enabled".
  GHardDiskWrapper(GHardDiskAccessor* accessor, const GControlRow* table);
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override {}
  void RefreshAvailability() override { ApplyAvailability(kShownEnabled); }

 private:
  GHardDiskAccessor* Disk() const { return static_cast<GHardDiskAccessor*>(accessor_); }
};
