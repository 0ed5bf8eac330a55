// The "Error Configuring DIMM Fonts" dialog (7300): the invalid and
// unsupported files and the fonts not installed.
#pragma once

#include <cstdint>

#include "resources/DialogIds.h"
#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"

class GFontDimmInstaller;

// Dialog 7300. Rows: 0 invalid files, 1 unsupported files, 2 fonts not
// installed, 3 OK.
class GFontErrorsWrapper : public GWrapper {
 public:
  static constexpr int16_t kDialog = DialogIds::kFontErrorsDialog;

  GFontErrorsWrapper(GFeatureAccessor* accessor, const GControlRow* table, GFontDimmInstaller* installer);
  ~GFontErrorsWrapper() override;

  void OnAttach() override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

 private:
  GFontDimmInstaller* installer_;
};
