// The "Add Font DIMM" dialog (7200): the DIMM's name and the location of
// its font files, read in through GFontDimmInstaller.
#pragma once

#include <cstdint>

#include "resources/DialogIds.h"
#include "rw/RWWString.h"
#include "ui/framework/GWrapper.h"

class GFontDimmInstaller;

// Dialog 7200. Rows: 0 the name edit, 1 the location, 2 "&Browse...", 3 OK.
class GAddFontDimmWrapper : public GWrapper {
 public:
  static constexpr int16_t kDialog = DialogIds::kAddFontDimmDialog;
  static constexpr int kNameLimit = 255;
  static constexpr int kNameReadLimit = 511;
  static constexpr int kFileBufferSize = 1024;

  GAddFontDimmWrapper(GFontDimmInstaller* installer, const GControlRow* table);
  ~GAddFontDimmWrapper() override;

  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnAttach() override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

  const RWWString& GetLocation() const { return location_; }
  const RWWString& GetFileType() const { return type_; }

 private:
  GFontDimmInstaller* Installer() const;
  void OnBrowse();
  void OnOk();

  RWWString location_;
  RWWString type_;
};
