// The Paper page's "Custom..." button, which runs the custom paper size
// dialog.
#pragma once

#include <cstdint>

#include "resources/DialogIds.h"
#include "resources/HelpIds.h"
#include "ui/framework/GWrapper.h"

class GCustomPaperAccessor;

// The page's "Custom..." button.
class GCustomPaperButtonWrapper : public GWrapper {
 public:
  static constexpr int16_t kDialog = DialogIds::kCustomPaperDialog;
  static constexpr int16_t kDialogHelp = HelpIds::kCustomPaperDialogHelp;

  GCustomPaperButtonWrapper(GCustomPaperAccessor* accessor, const GControlRow* table);
  ~GCustomPaperButtonWrapper() override;

  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
};
