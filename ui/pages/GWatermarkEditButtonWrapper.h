// The Effects page's "Ed&it..." button, which runs the "Watermark Details"
// dialog (5000); every control group of the dialog is a wrapper over a
// GWatermarkAccessor of its own, all sharing the session's watermark edit
// state.
#pragma once

#include <cstdint>

#include "model/GFeatureIds.h"
#include "resources/DialogIds.h"
#include "resources/HelpIds.h"
#include "ui/framework/GWrapper.h"
#include "win32/Gdi.h"

class GWatermarkAccessor;

// The Effects page's "Ed&it..." button.
class GWatermarkEditButtonWrapper : public GWrapper {
 public:
  static constexpr int16_t kDialog = DialogIds::kWatermarkDetailsDialog;
  static constexpr int16_t kDialogHelp = HelpIds::kWatermarkDetailsDialogHelp;
  // UI-state value: non-zero when the user may not save system settings.
  static constexpr int32_t kNoSystemSave = GFeatureIds::kWatermarkNoSystemSave;

  GWatermarkEditButtonWrapper(GWatermarkAccessor* accessor, const GControlRow* table);
  ~GWatermarkEditButtonWrapper() override;

  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

  // Runs the dialog; its result.
  int RunDialog();
};
